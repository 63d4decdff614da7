/*
 * Turns CSV text into rows of strings with a character-by-character scan that tracks whether it is
 * inside quotes. ReadCsvFile loads a whole file and hands it to ParseCsv, with the path as the
 * name used in errors. Field counts are checked once all rows are read.
 */
#include "reference/db/SourceTables.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tesmora::reference::db {

std::vector<std::vector<std::string>> ParseCsv(const std::string& text, const std::string& name)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // wasQuoted outlives the closing quote until the field ends, which tells a quoted empty field
    // from nothing at all.
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Must be tested before the lone quote: "a ""b""" in quotes reads as a "b".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (wasQuoted && c != ',' && c != '\n' && c != '\r') {
            // A quote inside a quoted field that was not doubled: what
            // follows it would be joined to the field unseen.
            throw std::runtime_error(name + " row " + std::to_string(rows.size() + 1) +
                                     ": text after the closing quote of a field");
        } else if (c == '"' && field.empty()) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            wasQuoted = false;
        } else if (c == '\n' || c == '\r') {
            // Consumes the LF of a CR LF pair, which would otherwise end a second, blank row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(std::move(field));
            field.clear();
            wasQuoted = false;
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
        }
    }
    if (quoted)
        throw std::runtime_error(name + " row " + std::to_string(rows.size() + 1) + ": unterminated quoted field");
    // Text ending in a line end adds no row here, while "a," still gains its empty second field.
    if (!field.empty() || !row.empty() || wasQuoted) { // a last row of one quoted empty field is a row
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    // Row numbers in errors count records from 1, header included, not lines of text.
    for (size_t r = 1; r < rows.size(); ++r)
        if (rows[r].size() != rows[0].size())
            throw std::runtime_error(name + " row " + std::to_string(r + 1) + ": " +
                                     std::to_string(rows[r].size()) + " fields, header has " +
                                     std::to_string(rows[0].size()));
    return rows;
}

std::vector<std::vector<std::string>> ReadCsvFile(const std::string& path)
{
    // Binary mode keeps line ends inside quoted fields as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return ParseCsv(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), path);
}

} // namespace tesmora::reference::db
