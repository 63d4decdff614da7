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

// RFC 4180 CSV: fields separated by commas, quoted fields may hold commas,
// quotes (doubled) and line ends. The first row names the columns; every row
// has as many fields as it. Throws std::runtime_error naming `name` on a
// malformed text.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text, const std::string& name);

// Reads and parses one CSV file (std::runtime_error when it cannot be read).
std::vector<std::vector<std::string>> ReadCsvFile(const std::string& path);

} // namespace tesmora::reference::db
