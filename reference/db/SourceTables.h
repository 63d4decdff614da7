// The source tables of the reference database: the CSV files under
// data/factshelf/source from which the build makes "chems.qdx". They are the
// one place where the shipped texts are kept and edited.
#pragma once

#include <string>
#include <vector>

namespace tesmora::reference::db {

// The CSV files and the tables the build fills from them, in the order it
// fills them. `sortByName`: the rows go in in the name lists' order.
struct SourceTable {
    const char* file;
    const char* table;
    bool sortByName;
};
inline constexpr SourceTable kSourceTables[] = {
    {"elements.csv", "elements", false}, {"eleinfo.csv", "eleinfo", false},  {"chemicals.csv", "chemicals", true},
    {"concepts.csv", "concepts", true},  {"chemists.csv", "chemics", true},  {"links.csv", "linkslib", false},
};

// RFC 4180 CSV: fields separated by commas and rows by CR LF, LF or CR (the
// last row's line end may be left out); quoted fields may hold commas,
// quotes (doubled) and line ends, kept as written; a quote inside an
// unquoted field is kept as it stands. The first row names the columns;
// every row has as many fields as it, so a blank line among rows of more
// than one field is an error. Throws std::runtime_error naming `name` and
// the row on a malformed text: an unterminated quoted field, anything but a
// comma or a line end after a closing quote, a row of another field count.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text, const std::string& name);

// Reads and parses one CSV file (std::runtime_error when it cannot be read).
std::vector<std::vector<std::string>> ReadCsvFile(const std::string& path);

} // namespace tesmora::reference::db
