// factshelf's resource library and editor saves on large data. Goals, each on
// one core: a content search over 5,000 resource pages of about 10 KB within
// 10 s (every file read and its visible text compared), a title search of the
// same library within 50 ms, the tree of 5,000 resources loaded within 200 ms,
// and one editor save on a database of 10,000 chemicals within 20 ms.
#include "reference/FieldEditors.h"
#include "reference/ResourceLibrary.h"
#include "reference/UserDiy.h"
#include "reference/db/Database.h"

#include "bench/OffscreenBenchMain.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tesmora::reference;

namespace {

// With kFilesPerPackage this fixes the size of the library: each package takes one id and its 49
// pages take the next 49.
constexpr int kPackages = 100;
constexpr int kFilesPerPackage = 49; // 100 packages + 4,900 files = 5,000 resources

// Empties the directory first, so rows left by an interrupted run cannot mix with the new ones,
// then creates the database and runs the schema script from the source tree. The caller owns the
// connection.
std::unique_ptr<db::Connection> NewDatabase(const std::filesystem::path& dir)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto db = db::Connection::OpenOrCreate((dir / "chems.qdx").string());
    std::ifstream schema(std::string(TESMORA_SOURCE_DIR) + "/data/factshelf/source/schema.sql");
    db->ExecScript(std::string(std::istreambuf_iterator<char>(schema), std::istreambuf_iterator<char>()));
    return db;
}

// 100 packages under the root, each holding 49 pages of about 10 KB.
struct Library {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tesmora-resource-bench";
    // Must stay declared after dir: members are initialised in declaration order and NewDatabase
    // needs the finished path.
    std::unique_ptr<db::Connection> db = NewDatabase(dir);

    Library()
    {
        std::string paragraph;
        for (int i = 0; i < 8; ++i)
            paragraph += "酸碱中和反应是<b>放热</b>反应，滴定时用酚酞作指示剂；";
        std::string page = "<html><head><title>课件</title></head><body>";
        // The size is counted in bytes. In UTF-8 the sentence takes 76 bytes, so a wrapped
        // paragraph takes 616; with the 46-byte head the loop stops after 17 paragraphs, at 10,518
        // bytes. The body stays open so that each file can add its own ending.
        while (page.size() < 10 * 1024)
            page += "<p>" + paragraph + "</p>\n";
        // One transaction holds all the inserts, which spares the setup a commit for each row.
        db->ExecScript("BEGIN");
        db::Query q(*db);
        int id = 1;
        // Packages are stored with an empty path and type 0, pages with their file path and type
        // 1. The parent id is what builds the tree: the root for a package, the package for a
        // page.
        const auto add = [&](const std::string& resid, const std::string& parent, const std::string& title,
                             const std::string& path, int type) {
            q.SetSql("insert into resdiy (resid,parentid,titlename,resinfo,restype) values (:r,:p,:t,:i,:y)");
            q.SetParam("r", resid);
            q.SetParam("p", parent);
            q.SetParam("t", title);
            q.SetParam("i", path);
            q.SetParam("y", int64_t{type});
            q.ExecSql();
        };
        for (int p = 0; p < kPackages; ++p) {
            // Packages and pages draw ids from one counter, so no two rows share one. The first
            // package takes 1 and its pages 2 to 50; the second package takes 51.
            const std::string pkg = db::GetID(id++, 8);
            add(pkg, kRootResId, "第" + std::to_string(p + 1) + "单元", "", 0);
            for (int f = 0; f < kFilesPerPackage; ++f) {
                const std::string file = (dir / ("page" + std::to_string(id) + ".htm")).string();
                // The id makes each page's text different, and the temporary stream closes the
                // file at the end of the statement.
                std::ofstream(file, std::ios::binary) << page << "<p>页" << id << "</p></body></html>";
                add(db::GetID(id, 8), pkg, "课件" + std::to_string(id), file, 1);
                ++id;
            }
        }
        // The loop leaves id at 5001, one past the last id used, and that is stored as the diyid
        // counter.
        q.SetSql("update idlib set idvalue=:v where idname='diyid'");
        q.SetParam("v", db::GetID(id, 8));
        q.ExecSql();
        db->ExecScript("COMMIT");
    }
    ~Library() { std::filesystem::remove_all(dir); }
};

// Built on the first call and shared by the three resource benchmarks; its directory is removed
// when the program exits.
Library& Resources()
{
    static Library library;
    return library;
}

void BM_ResourceContentSearch(benchmark::State& state)
{
    for (auto _ : state) {
        // A text no page holds: every file is read and compared.
        const std::vector<diyrec> hits = SearchResources(*Resources().db, "没有这段文字", false, false);
        benchmark::DoNotOptimize(hits.size());
    }
}
BENCHMARK(BM_ResourceContentSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ResourceTitleSearch(benchmark::State& state)
{
    for (auto _ : state) {
        // The third argument is what separates this from the content search. At least one title
        // fits the text, since id 49 is a page of the first package.
        const std::vector<diyrec> hits = SearchResources(*Resources().db, "课件49", true, false);
        benchmark::DoNotOptimize(hits.size());
    }
}
BENCHMARK(BM_ResourceTitleSearch)->Unit(benchmark::kMillisecond);

void BM_ResourceTreeLoad(benchmark::State& state)
{
    Tuserdiy frame;
    // The frame only borrows the connection, which the static library owns and keeps open.
    // Fetching it here also builds the library before the timed loop if no earlier benchmark has
    // done so.
    frame.db = Resources().db.get();
    for (auto _ : state) {
        frame.LoadResourceTree();
        benchmark::DoNotOptimize(frame.TreeView1->topLevelItemCount());
    }
}
BENCHMARK(BM_ResourceTreeLoad)->Unit(benchmark::kMillisecond);

// Holds the body html in a string, so a save can be timed without a real editor view.
struct Document : EditorDocument {
    std::string body;
    void PutBodyInnerHtml(const std::string& html) override { body = html; }
    std::string BodyInnerHtml() const override { return body; }
};

void BM_EditorSaveAmongTenThousandChemicals(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tesmora-editor-bench";
    {
        auto db = NewDatabase(dir);
        db->ExecScript("BEGIN");
        db::Query q(*db);
        for (int i = 0; i < 10000; ++i) {
            q.SetSql("insert into chemicals (chemname, mf, describe1) values (:n, :m, :d)");
            q.SetParam("n", "化学品" + std::to_string(i));
            // The formulas run from C1 to C20 and start again, so 500 chemicals share each one.
            q.SetParam("m", "C" + std::to_string(i % 20 + 1));
            q.SetParam("d", std::string(600, 'x'));
            q.ExecSql();
        }
        db->ExecScript("COMMIT");
        FieldEditorModel ed(EditorKind::Chemicals);
        ed.Edit1Change(*db, "化学品5000");
        ed.fieldIndex = 2;
        Document doc;
        int n = 0;
        for (auto _ : state) {
            // The counter gives each save a text that differs from the one before.
            doc.body = "<b>白色</b>晶体，第" + std::to_string(++n) + "次修改";
            // A refused save marks the run as failed, so its time is not reported as that of a
            // real save.
            if (!ed.Save(*db, doc))
                state.SkipWithError("the save was refused");
        }
    }
    // The connection closed at the end of the inner block, before its files are removed.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EditorSaveAmongTenThousandChemicals)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tesmora::bench::RunOffscreenBenchmarks(argc, argv); }
