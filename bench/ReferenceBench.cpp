// factshelf on a large database: 10,000 chemicals with descriptions of about
// 1 KB of HTML and 5,000 concepts. Goals: a name list or an exact lookup
// within 50 ms, a search of a name range within 50 ms, a search of all ranges
// within 3 s the first time and 200 ms repeated, an element page written and
// shown within 20 ms; a page of tables nested 40 deep (flattened below the
// bound) or of twelve pictures of 5500 by 5500 pixels (bounded in pixels)
// shown and laid out within 1 s. With another program holding the shipped
// database locked, a start ends with its message within 3 s and a click on
// the periodic table is answered within 1.5 s: the window does not hang.
#include "platform/Messages.h"
#include "reference/CategorySearch.h"
#include "reference/Controllers.h"
#include "reference/HtmlPane.h"
#include "reference/HtmlText.h"
#include "reference/MainWindow.h"
#include "reference/db/Database.h"

#include "bench/OffscreenBenchMain.h"

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tesmora::reference;

namespace {

// The rows and files the benchmarks below share. ctx is built from the objects that db and pages
// own, so it is declared last and destroyed first.
struct BigDatabase {
    std::filesystem::path dir;
    std::unique_ptr<db::Connection> db;
    std::unique_ptr<PageDirectory> pages;
    std::unique_ptr<ReferenceContext> ctx;

    // Deletes what a broken run may have left in the folder, so the row counts start from an empty
    // database.
    BigDatabase()
    {
        dir = std::filesystem::temp_directory_path() / "tesmora-reference-bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        db = db::Connection::OpenOrCreate((dir / "chems.qdx").string());
        std::ifstream schema(std::string(TESMORA_SOURCE_DIR) + "/data/factshelf/source/schema.sql");
        db->ExecScript(std::string(std::istreambuf_iterator<char>(schema), std::istreambuf_iterator<char>()));
        // One transaction spans all 15,002 inserts up to the COMMIT; without it each insert would
        // be a transaction of its own and the filling far slower.
        db->ExecScript("BEGIN");
        db::Query q(*db);
        // Twelve repeats of 108 bytes in UTF-8 give 1296 bytes, with tags and an entity in among
        // the text.
        std::string body;
        for (int i = 0; i < 12; ++i)
            body += "该物质是<b>常见</b>的化学试剂，H<sub>2</sub>O中溶解度较大；使用时注意&nbsp;安全。";
        // Row i can be told apart by its name and by the number closing its description: "编号9999"
        // stands in the last row only. The formula's carbon count runs from 1 to 20, so row 25
        // gets C6.
        for (int i = 0; i < 10000; ++i) {
            q.SetSql("insert into chemicals (chemname, mf, cheminfo, popularname, describe1) values (:n, :m, :c, :p, :d)");
            q.SetParam("n", "化学品" + std::to_string(i));
            q.SetParam("m", "C<sub>" + std::to_string(i % 20 + 1) + "</sub>H<sub>4</sub>");
            q.SetParam("c", std::string("说明"));
            q.SetParam("p", "别名" + std::to_string(i));
            q.SetParam("d", body + "<i>编号" + std::to_string(i) + "</i>");
            q.ExecSql();
        }
        for (int i = 0; i < 5000; ++i) {
            q.SetSql("insert into concepts (conceptname, conceptcontent) values (:n, :c)");
            q.SetParam("n", "概念" + std::to_string(i));
            q.SetParam("c", body + std::to_string(i));
            q.ExecSql();
        }
        // The one element in the database; the element page benchmark asks for this number, 26.
        db->ExecScript("insert into elements (id, elenum, elesymbol, eletitle, elewt, eletype) values (26, 26, 'Fe', '铁', '55.85', '过渡金属')");
        q.SetSql("insert into eleinfo (elenum, finder, findtime, describe1, source, use, excontent) values (26, '古代已知', '古代', :d, :d, :d, :d)");
        // One bound value fills all four columns that name :d.
        q.SetParam("d", body);
        q.ExecSql();
        db->ExecScript("COMMIT");
        pages = std::make_unique<PageDirectory>(dir.string());
        ctx = std::make_unique<ReferenceContext>(ReferenceContext{*db, *pages, dir.string() + "/"});
    }
    // This body runs before the members are destroyed, so the files are unlinked while db still
    // has its database open.
    ~BigDatabase() { std::filesystem::remove_all(dir); }
};

// Built on the first call and kept until after main returns, so the filling is paid for once.
// Pages that benchmarks write into dir are deleted with it.
BigDatabase& Big()
{
    static BigDatabase big;
    return big;
}

void BM_NameListAll(benchmark::State& state)
{
    NameListModel list(NameListKind::Chemicals);
    for (auto _ : state) {
        list.FillNameList(*Big().db, "");
        benchmark::DoNotOptimize(list.items.size());
    }
}
BENCHMARK(BM_NameListAll)->Unit(benchmark::kMillisecond);

void BM_ExactLookup(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderSearchHit(*Big().ctx, kChemicals, "化学品：化学品5000"));
}
BENCHMARK(BM_ExactLookup)->Unit(benchmark::kMillisecond);

// The text looked for begins 111 of the names: 99, 990 to 999 and 9900 to 9999.
void BM_FindStrNameRange(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::string> hits;
        FindStr(*Big().db, kChemicals, "化学品名称", "化学品99", false, hits);
        benchmark::DoNotOptimize(hits.size());
    }
}
BENCHMARK(BM_FindStrNameRange)->Unit(benchmark::kMillisecond);

// Clearing the shared HtmlText inside the loop makes a pass start without the texts of earlier
// searches. The first text stands at the end of the last chemical's description, the second in no
// row at all, so neither search can end early on a match near the start.
void BM_FindStrAllRangesFirstTime(benchmark::State& state)
{
    for (auto _ : state) {
        HtmlText::Shared().Clear();
        std::vector<std::string> hits;
        FindStr(*Big().db, kChemicals, kAllRanges, "编号9999", false, hits);
        FindStr(*Big().db, kConcepts, kAllRanges, "不存在的文字", false, hits);
        benchmark::DoNotOptimize(hits.size());
    }
}
BENCHMARK(BM_FindStrAllRangesFirstTime)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same two searches run once before the timing starts, so that what they leave in the shared
// HtmlText is there for the first timed pass too.
void BM_FindStrAllRangesRepeated(benchmark::State& state)
{
    std::vector<std::string> warm;
    FindStr(*Big().db, kChemicals, kAllRanges, "编号9999", false, warm);
    FindStr(*Big().db, kConcepts, kAllRanges, "不存在的文字", false, warm);
    for (auto _ : state) {
        std::vector<std::string> hits;
        FindStr(*Big().db, kChemicals, kAllRanges, "编号9999", false, hits);
        FindStr(*Big().db, kConcepts, kAllRanges, "不存在的文字", false, hits);
        benchmark::DoNotOptimize(hits.size());
    }
}
BENCHMARK(BM_FindStrAllRangesRepeated)->Unit(benchmark::kMillisecond);

void BM_ElementPageWrittenAndShown(benchmark::State& state)
{
    HtmlPane pane;
    for (auto _ : state) {
        bool written = false;
        ShowElementPage(*Big().ctx, 26, &written);
        // Must follow ShowElementPage, which writes the page that the pane loads here.
        pane.Navigate(Big().pages->pageFile());
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_ElementPageWrittenAndShown)->Unit(benchmark::kMillisecond);

// A pane of 800 by 600 pixels showing a page and laying it out.
void ShowAndLayOut(HtmlPane& pane, const std::string& page)
{
    pane.Navigate(page);
    // Asking for the size forces the layout, and grab() paints the pane without a visible window.
    // Without these two calls, work that Qt puts off could fall outside the measured time.
    pane.document()->size();
    pane.grab();
}

void BM_TablesNestedFortyDeep(benchmark::State& state)
{
    // Each table sits in the second cell of the one around it, beside a first cell that carries
    // its level, 0 to 39.
    std::string html = "<html><body>";
    for (int i = 0; i < 40; ++i)
        html += "<table border=1><tr><td>第" + std::to_string(i) + "层</td><td>";
    html += "最深处";
    for (int i = 0; i < 40; ++i)
        html += "</td></tr></table>";
    const std::string page = (Big().dir / "nested.htm").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // pane reads it.
    std::ofstream(page, std::ios::binary) << html << "</body></html>";
    HtmlPane pane;
    pane.resize(800, 600);
    for (auto _ : state)
        ShowAndLayOut(pane, page);
}
BENCHMARK(BM_TablesNestedFortyDeep)->Unit(benchmark::kMillisecond);

void BM_TwelveHugePictures(benchmark::State& state)
{
    // At 4 bytes a pixel one decoded picture takes 121,000,000 bytes, and twelve about 1.45 GB,
    // though a plain white PNG stays small in the file.
    QImage huge(5500, 5500, QImage::Format_RGB32);
    huge.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    huge.save(&buffer, "PNG");
    // The number in each data address makes the twelve addresses differ, so they cannot be taken
    // for one picture used twelve times. The width and height of 50 set only the size shown, not
    // the pixels stored.
    std::string html = "<html><body>";
    for (int i = 0; i < 12; ++i)
        html += "<img width=50 height=50 src='data:image/png;name=" + std::to_string(i) + ";base64," +
                png.toBase64().toStdString() + "'>";
    const std::string page = (Big().dir / "pictures.htm").string();
    std::ofstream(page, std::ios::binary) << html << "</body></html>";
    HtmlPane pane;
    pane.resize(800, 600);
    for (auto _ : state)
        ShowAndLayOut(pane, page);
}
BENCHMARK(BM_TwelveHugePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

// A program folder with the shipped database, skin and background, whose
// database another program holds locked while the object lives.
struct LockedProgramFolder {
    // Not the folder of BigDatabase, as both delete theirs whole. temp is derived from dir and
    // scoped from sink, so each must stay declared after its source.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tesmora-reference-bench-locked";
    std::filesystem::path temp = dir / "temp";
    std::unique_ptr<db::Connection> other;
    tesmora::platform::RecordingMessageSink sink;
    tesmora::platform::ScopedMessageSink scoped{sink};

    LockedProgramFolder()
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(temp);
        // Works on copies, so the lock never touches the database in the program's own folder.
        for (const char* f : {"chems.qdx", "default.ets", "background.bmp"})
            std::filesystem::copy_file(std::filesystem::path(TESMORA_BIN_DIR) / f, dir / f);
    }
    ~LockedProgramFolder()
    {
        // Closing the connection ends its open transaction, and with it the lock, before the files
        // go.
        other.reset();
        std::filesystem::remove_all(dir);
    }
    TMainForm::Options options() const { return {dir.string() + "/", temp.string()}; }
    // Kept apart from the constructor because the click benchmark must first start its form on an
    // unlocked database. No COMMIT follows, so the lock holds until the destructor closes the
    // connection.
    void Lock()
    {
        other = db::Connection::OpenExisting((dir / "chems.qdx").string());
        other->ExecScript("BEGIN EXCLUSIVE");
    }
};

// Every pass builds a new form, since a start is what is measured; the expected result is that
// Start() returns false.
void BM_StartWhileTheDatabaseIsLocked(benchmark::State& state)
{
    LockedProgramFolder folder;
    folder.Lock();
    for (auto _ : state) {
        TMainForm form(folder.options());
        if (form.Start())
            state.SkipWithError("started although the database is locked");
    }
}
BENCHMARK(BM_StartWhileTheDatabaseIsLocked)->Unit(benchmark::kMillisecond);

void BM_TableClickWhileTheDatabaseIsLocked(benchmark::State& state)
{
    LockedProgramFolder folder;
    // Declared after folder, so the form is destroyed before its files are deleted.
    TMainForm form(folder.options());
    if (!form.Start()) {
        state.SkipWithError("factshelf did not start");
        return;
    }
    folder.Lock();
    for (auto _ : state) {
        // Emptied before each click, so the count below belongs to that click alone: 0 means it
        // went unanswered, 2 that the user was told twice.
        folder.sink.clear();
        form.Frame31->Image1->mouseDown(30, 40); // hydrogen
        if (folder.sink.entries.size() != 1)
            state.SkipWithError("the click was not answered with one message");
    }
}
BENCHMARK(BM_TableClickWhileTheDatabaseIsLocked)->Unit(benchmark::kMillisecond);

} // namespace

// The panes and forms above are widgets, which need the application object this call creates
// before any benchmark runs.
int main(int argc, char** argv) { return tesmora::bench::RunOffscreenBenchmarks(argc, argv); }
