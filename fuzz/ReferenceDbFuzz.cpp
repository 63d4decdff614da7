// factshelf on a damaged or hostile database: a copy of the shipped
// chems.qdx in which the input changes cells (any type, text that is no
// UTF-8, long texts, NULL, numbers where names belong), adds and removes
// rows and then overwrites bytes of the file. The copy is opened and every
// page kind is built, the name lists are filled and clicked, every search
// runs, link targets are shown, the editors load their fields, the data
// entry and the resource library read their rows.
//
// Only the database's own error (DbError) may leave these; whatever else
// leaves is a finding. And what they give must hold: a page that was
// written is the page built, in code page 936; a search says how many it
// found and its hit lines carry their prefix; a filtered name list holds
// only names of the whole list; reading changes nothing in the file.
//
// The input: records one after the other, each starting with a kind byte.
//   0 cell:   table, column, row (2 bytes), value type, length (2), value
//   1 insert: table, column, value type, length (2), value - a copy of the
//             first row with that cell changed
//   2 delete: table, row (2)
//   3 patch:  offset (3 bytes), length (1), bytes - applied to the file last
// Value types: 0 text as given, 1 blob, 2 integer, 3 real (the 8 bytes as a
// double: NaN and infinities too), 4 NULL, 5 the text repeated to 64 times
// its length.
#include "fuzz/FuzzCheck.h"
#include "platform/HtmlText.h"
#include "platform/Messages.h"
#include "platform/TextLines.h"
#include "reference/CategorySearch.h"
#include "reference/Controllers.h"
#include "reference/DataEntry.h"
#include "reference/FieldEditors.h"
#include "reference/ResourceLibrary.h"
#include "reference/db/DataModule.h"

#include <QGuiApplication>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tesmora;
using namespace tesmora::reference;
namespace fs = std::filesystem;

namespace {

const char* const kProgramDir = "/nonexistent/factshelf/";

struct Fixture {
    std::string shipped; // the bytes of the shipped database
    std::string folder;  // a private scratch folder
    std::string file;    // the copy
    std::unique_ptr<PageDirectory> pages;
    platform::RecordingMessageSink sink;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

Fixture& TheFixture()
{
    static Fixture* f = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_reference_db";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv); // the visible texts of the searches
        auto* fx = new Fixture;
        fx->shipped = ReadAll(TESMORA_SHIPPED_DATABASE);
        if (fx->shipped.empty()) {
            std::fprintf(stderr, "cannot read %s\n", TESMORA_SHIPPED_DATABASE);
            std::abort();
        }
        std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string pattern = base + "/reference-db-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        fx->folder = pattern;
        fx->file = fx->folder + "/chems.qdx";
        fx->pages = std::make_unique<PageDirectory>(fx->folder);
        platform::SetMessageSink(&fx->sink);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(TheFixture().folder, ec);
        });
        return fx;
    }();
    return *f;
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    bool empty() const { return n_ == 0; }
    uint32_t Byte() { return Take(1); }
    uint32_t Word() { return Take(2); }
    uint32_t Triple() { return Take(3); }
    std::string Bytes(size_t count)
    {
        count = std::min(count, n_);
        std::string s(reinterpret_cast<const char*>(p_), count);
        p_ += count;
        n_ -= count;
        return s;
    }

private:
    uint32_t Take(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes && n_ > 0; ++i, ++p_, --n_)
            v |= uint32_t(*p_) << (8 * i);
        return v;
    }
    const uint8_t* p_;
    size_t n_;
};

struct Patch {
    uint32_t offset;
    std::string bytes;
};

std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& table)
{
    std::vector<std::string> columns;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("pragma table_info(" + table + ")").c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return columns;
}

void BindValue(sqlite3_stmt* st, int index, uint32_t type, const std::string& value)
{
    switch (type % 6) {
    case 0: sqlite3_bind_text(st, index, value.data(), int(value.size()), SQLITE_TRANSIENT); break;
    case 1: sqlite3_bind_blob(st, index, value.data(), int(value.size()), SQLITE_TRANSIENT); break;
    case 2: {
        int64_t v = 0;
        std::memcpy(&v, (value + std::string(8, '\0')).data(), 8);
        sqlite3_bind_int64(st, index, v);
        break;
    }
    case 3: {
        double v = 0;
        std::memcpy(&v, (value + std::string(8, '\0')).data(), 8);
        sqlite3_bind_double(st, index, v);
        break;
    }
    case 4: sqlite3_bind_null(st, index); break;
    default: {
        std::string longer;
        for (int i = 0; i < 64 && !value.empty(); ++i)
            longer += value;
        sqlite3_bind_text(st, index, longer.data(), int(longer.size()), SQLITE_TRANSIENT);
    }
    }
}

void Run(sqlite3* db, const std::string& sql, uint32_t type = 4, const std::string& value = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_bind_parameter_count(st) > 0)
            BindValue(st, 1, type, value);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

// Makes the copy: the shipped file with the input's cells, rows and bytes.
bool MakeCopy(Fixture& fx, Input& in)
{
    {
        std::ofstream out(fx.file, std::ios::binary | std::ios::trunc);
        out << fx.shipped;
        if (!out)
            return false;
    }
    std::vector<Patch> patches;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fx.file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // A hostile file keeps to no check of the shipped schema.
    Run(db, "pragma ignore_check_constraints = 1");
    Run(db, "pragma journal_mode = off");
    for (int records = 0; !in.empty() && records < 64; ++records) {
        const uint32_t kind = in.Byte() % 4;
        if (kind == 3) {
            Patch p;
            p.offset = in.Triple();
            p.bytes = in.Bytes(in.Byte() % 33);
            patches.push_back(p);
            continue;
        }
        const std::string table = db::kReferenceTables[in.Byte() % 9];
        const std::vector<std::string> columns = ColumnsOf(db, table);
        if (columns.empty())
            continue;
        if (kind == 2) {
            const uint32_t row = in.Word();
            Run(db, "delete from " + table + " where rowid = (select rowid from " + table + " order by rowid limit 1 offset " +
                        std::to_string(row) + " % max(1, (select count(*) from " + table + ")))");
            continue;
        }
        const std::string column = columns[in.Byte() % columns.size()];
        const uint32_t row = kind == 0 ? in.Word() : 0;
        const uint32_t type = in.Byte();
        const std::string value = in.Bytes(in.Word() % 2048);
        if (kind == 1)
            Run(db, "insert into " + table + " select * from " + table + " order by rowid limit 1");
        const std::string which = kind == 1 ? "(select max(rowid) from " + table + ")"
                                            : "(select rowid from " + table + " order by rowid limit 1 offset " +
                                                  std::to_string(row) + " % max(1, (select count(*) from " + table + ")))";
        Run(db, "update " + table + " set \"" + column + "\" = ? where rowid = " + which, type, value);
    }
    sqlite3_close(db);
    if (patches.empty())
        return true;
    std::string bytes = ReadAll(fx.file);
    for (const Patch& p : patches)
        for (size_t i = 0; i < p.bytes.size() && !bytes.empty(); ++i)
            bytes[(p.offset + i) % bytes.size()] = p.bytes[i];
    std::ofstream out(fx.file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

// Runs one reading command of the program; only a DbError may leave it.
template <typename F>
void Command(F&& f)
{
    try {
        f();
    } catch (const db::DbError& e) {
        TESMORA_FUZZ_CHECK(e.what()[0] != '\0', "a database error says what went wrong");
    }
}

struct Document : EditorDocument {
    std::string body;
    void PutBodyInnerHtml(const std::string& html) override { body = html; }
    std::string BodyInnerHtml() const override { return body; }
};

bool IsUtf8(const std::string& text)
{
    std::string unused;
    return platform::HtmlForCp936(text, unused);
}

// A page the program wrote: the page built, in code page 936.
void CheckPage(Fixture& fx, const std::string& html)
{
    std::string expected;
    TESMORA_FUZZ_CHECK(platform::Utf8ToCp936Html(html, expected), "only a page that is text is written");
    TESMORA_FUZZ_CHECK(ReadAll(fx.pages->pageFile()) == expected, "the page file holds the page built");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& fx = TheFixture();
    fx.sink.clear();
    Input in(data, size);
    if (!MakeCopy(fx, in))
        return 0;
    const std::string before = ReadAll(fx.file);
    std::unique_ptr<db::Connection> connection;
    try {
        connection = db::Connection::OpenExisting(fx.file);
    } catch (const db::DbError&) {
        return 0;
    }
    db::Connection& db = *connection;
    ReferenceContext ctx{db, *fx.pages, kProgramDir};

    // Elements: the page, the summary, the texts, hostile numbers too.
    for (int n : {1, 2, 8, 26, 103, 104, 118, 0, -1, 2147483647}) {
        Command([&] {
            db::Query q(db);
            db::EleInfo info;
            if (!db::GetEleInfo(q, n, info))
                return;
            const std::string html = ElementPageHtml(info, kProgramDir);
            bool written = false;
            const size_t said = fx.sink.entries.size();
            if (!ShowElementPage(ctx, n, &written)) {
                TESMORA_FUZZ_CHECK(fx.sink.entries.size() > said, "a page that is not written is said");
                TESMORA_FUZZ_CHECK(!IsUtf8(html), "only a page that is no text is not written");
            } else if (written) {
                CheckPage(fx, html);
            }
        });
        Command([&] {
            db::EleInfo brief;
            GetElementBrief(db, n, brief);
        });
    }

    // Name lists, a click on names, and the filter.
    std::vector<std::string> names[3];
    const NameListKind kinds[3] = {NameListKind::Chemicals, NameListKind::Concepts, NameListKind::Chemists};
    for (int k = 0; k < 3; ++k)
        Command([&] {
            NameListModel list(kinds[k]);
            list.Reset(db);
            names[k] = list.items;
            const std::set<std::string> all(list.items.begin(), list.items.end());
            for (size_t i : {size_t(0), list.items.size() / 2, list.items.size() - 1}) {
                if (i >= list.items.size())
                    continue;
                list.ListBox1Click(ctx, int(i));
                TESMORA_FUZZ_CHECK(list.edit1 == list.items[i] || list.items[i].empty(), "a click names the entry");
            }
            const std::string prefix = list.items.empty() ? std::string("氯") : list.items.back().substr(0, 3);
            list.Edit1Change(db, prefix);
            for (const std::string& name : list.items)
                TESMORA_FUZZ_CHECK(all.count(name) == 1, "a filtered list holds names of the whole list");
        });

    // Every search of every category and range (fuzzy and exact, texts in
    // turn), and a click on the first hit.
    const std::string texts[] = {"水", "1", names[0].empty() ? std::string("氯化钠") : names[0].front()};
    size_t turn = 0;
    for (int category = kElements; category <= kChemists; ++category)
        for (const std::string& range : RangeItems(category))
            Command([&, t = turn++] {
                SearchFrameModel search(category);
                search.range = range;
                search.matchKind = t % 2 ? kExactMatch : kFuzzyMatch;
                search.text = texts[t % std::size(texts)];
                search.Button1Click(db);
                TESMORA_FUZZ_CHECK(search.status == FoundText(search.hitlist.size()), "a search counts its hits");
                for (const std::string& hit : search.hitlist)
                    TESMORA_FUZZ_CHECK(hit.rfind(HitPrefix(category), 0) == 0, "a hit line carries its prefix");
                if (category != kElements && range == kAllRanges && !search.hitlist.empty())
                    RenderSearchHit(ctx, category, search.hitlist.front());
                if (category == kElements && !search.hitlist.empty())
                    HitNumberOf(search.hitlist.front());
            });

    // Links: their records, display texts and targets.
    Command([&] {
        db::Query q(db);
        q.SetSql("select id from linkslib order by rowid limit 12");
        q.Open();
        std::vector<std::string> ids;
        for (q.First(); !q.Eof(); q.Next())
            ids.push_back(q.Field("id"));
        for (const std::string& text : ids) {
            const std::optional<int> id = LinkIdOf("link:" + text);
            if (!id)
                continue;
            Command([&] {
                db::LinkRec rec;
                if (db::GetLinkRecord(db, *id, rec)) {
                    db::linksmastervalueGetText(rec);
                    db::linksslavervalueGetText(rec);
                }
                ShowLinkTarget(ctx, *id);
            });
        }
    });

    // The field editors load every field of a few records.
    const EditorKind editors[3] = {EditorKind::Chemicals, EditorKind::Concepts, EditorKind::Chemists};
    for (EditorKind kind : editors)
        Command([&] {
            FieldEditorModel ed(kind);
            Document doc;
            ed.Edit1Change(db, "");
            for (size_t field = 0; field < ed.Fields().size(); ++field)
                for (size_t i : {size_t(0), ed.items.size() - 1}) {
                    if (i >= ed.items.size())
                        continue;
                    ed.fieldIndex = int(field);
                    ed.ListBox1Click(db, doc, int(i));
                }
        });
    for (int n : {1, 26, 0}) {
        Command([&] {
            EleModiModel ed;
            Document doc;
            ed.fieldIndex = n % int(EleModiModel::Fields().size());
            ed.EditElement(db, doc, n);
            for (size_t field = 0; field < EleModiModel::Fields().size(); ++field) {
                ed.fieldIndex = int(field);
                ed.LoadSelectedField(db, doc);
            }
        });
    }

    // The data entry: element texts, a chemical, the link lists and manager.
    Command([&] {
        EleInfoEntryModel entry;
        entry.FillElementCombo(db);
        for (int i : {0, 25, int(entry.items.size()) - 1}) {
            if (i < 0 || i >= int(entry.items.size()))
                continue;
            entry.itemIndex = i;
            entry.ComboBox1Change(db);
        }
    });
    Command([&] {
        ChemInfoEntryModel entry;
        entry.Edit1 = names[0].empty() ? "氯化钠" : names[0].front();
        entry.Edit1Exit(db);
    });
    Command([&] {
        LinkBuilderModel links;
        links.InitLinkEntry(db);
        links.leftRow = 0;
        links.rightRow = 0;
        links.CheckSelectedLink(db);
    });
    Command([&] {
        LinksManagerModel manager;
        manager.Open(db);
    });

    // The resource library.
    Command([&] { ReadResourceRows(db); });
    Command([&] { NextDiyId(db); });
    Command([&] { SearchResources(db, "资源", false, false); });

    for (const auto& e : fx.sink.entries)
        TESMORA_FUZZ_CHECK(!e.text.empty(), "every message says something");
    connection.reset();
    TESMORA_FUZZ_CHECK(ReadAll(fx.file) == before, "reading changes nothing in the file");
    return 0;
}
