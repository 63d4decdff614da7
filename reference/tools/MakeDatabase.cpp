// Build tool: makes factshelf's database "chems.qdx" from the sources in
// data/factshelf/source (schema.sql and the CSV tables).
//
//     factshelf_makedb <source folder> <database> <stamp file>
//
// The database is replaced only while it still equals the file this tool made
// last (its hash is kept in the stamp file): a database the program has
// changed since (entries edited, resources added) is left alone.
#include "platform/TextLines.h"
#include "reference/db/DataModule.h"
#include "reference/db/Database.h"
#include "reference/db/SourceTables.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace {

using tesmora::reference::db::Connection;
using tesmora::reference::db::Query;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Texts are UTF-8. They may hold characters that code page 936 lacks (the
// names of several of the newest elements, "ö" in a chemist's name): the
// pages write those as character references.
bool ValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t len = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (len == 0 || i + len > text.size())
            return false;
        uint32_t code = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (b & 0x3F);
        }
        const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[len] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Inserts the rows of a CSV file whose header names the table's columns; with
// `sortByFirst`, in the order of the first column's code page 936 bytes, so
// that the name lists come in pinyin order.
void LoadTable(Connection& db, const std::string& folder, const std::string& file, const std::string& table,
               bool sortByFirst)
{
    auto rows = tesmora::reference::db::ParseCsv(ReadFile(folder + "/" + file), file);
    if (rows.empty())
        throw std::runtime_error(file + " is empty");
    const std::vector<std::string> header = rows.front();
    rows.erase(rows.begin());
    if (sortByFirst) {
        std::vector<std::string> names;
        std::map<std::string, std::vector<std::string>> byName;
        for (auto& r : rows) {
            names.push_back(r[0]);
            if (!byName.emplace(r[0], r).second)
                throw std::runtime_error(file + ": \"" + r[0] + "\" appears twice");
        }
        tesmora::reference::db::SortNamesCp936(names);
        rows.clear();
        for (const auto& n : names)
            rows.push_back(byName[n]);
    }
    std::string columns, values;
    for (const auto& h : header) {
        columns += (columns.empty() ? "" : ", ") + h;
        values += (values.empty() ? ":" : ", :") + h;
    }
    Query q(db);
    for (const auto& r : rows) {
        q.SetSql("insert into " + table + " (" + columns + ") values (" + values + ")");
        for (size_t c = 0; c < header.size(); ++c) {
            if (!ValidUtf8(r[c]))
                throw std::runtime_error(file + ": \"" + r[c] + "\" is not UTF-8 text");
            q.SetParam(header[c], r[c]);
        }
        q.ExecSql();
    }
}

uint64_t Hash(const std::string& bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: factshelf_makedb <source folder> <database> <stamp file>\n";
        return 2;
    }
    const std::string folder = argv[1], target = argv[2], stampPath = argv[3];
    try {
        const std::string scratch = target + ".new";
        std::filesystem::remove(scratch);
        {
            auto db = Connection::OpenOrCreate(scratch);
            db->ExecScript("PRAGMA journal_mode = DELETE; PRAGMA page_size = 4096;");
            db->ExecScript("BEGIN");
            db->ExecScript(ReadFile(folder + "/schema.sql"));
            for (const tesmora::reference::db::SourceTable& t : tesmora::reference::db::kSourceTables)
                LoadTable(*db, folder, t.file, t.table, t.sortByName);
            db->ExecScript("COMMIT");
            db->ExecScript("VACUUM");
        }
        const std::string made = ReadFile(scratch);
        const std::string madeHash = std::to_string(Hash(made));
        if (std::filesystem::exists(target)) {
            const std::string current = ReadFile(target);
            std::string lastHash;
            if (std::filesystem::exists(stampPath))
                lastHash = ReadFile(stampPath);
            if (current == made) {
                std::filesystem::remove(scratch);
                tesmora::platform::WriteFileAtomically(stampPath, madeHash);
                return 0;
            }
            if (std::to_string(Hash(current)) != lastHash) {
                std::filesystem::remove(scratch);
                std::cerr << "factshelf_makedb: " << target
                          << " was changed since it was made; it is kept (delete it to get the shipped data)\n";
                return 0;
            }
        }
        std::filesystem::rename(scratch, target);
        if (!tesmora::platform::WriteFileAtomically(stampPath, madeHash).ok())
            throw std::runtime_error("cannot write " + stampPath);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "factshelf_makedb: " << e.what() << "\n";
        return 1;
    }
}
