// The document state of the laboratory window: saving and opening files,
// what a refused open leaves (nothing changed), the pictures hook and the
// marks, the run snapshot, and damaged or mutated documents.
#include "lab/app/LabDocument.h"
#include "DocKit.h"
#include "platform/FileStamp.h"
#include "platform/Messages.h"
#include "support/FileCallHooks.h"
#include "support/InterruptedSave.h"
#include "support/OtherUser.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"
#include "lab/SaveRace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace tesmora {
namespace {

using namespace lab;
using dockit::StoredText;

struct FakePictures : DocumentPictures {
    std::vector<std::string> calls;
    void set_rq_bitmap(Laboratory& lab) override { calls.push_back("bitmap " + std::to_string(lab.exp.myrq_count())); }
    void set_rq_buble_and_deposit(Laboratory& lab) override
    {
        calls.push_back("particles " + std::to_string(lab.exp.myrq_count()));
    }
};

// A laboratory window's document state over a laboratory holding a random
// experiment, with fake pictures, marks and a recording message sink.
struct Bench {
    Laboratory lab;
    FakePictures pictures;
    std::array<uint8_t, kMaxRq> marks{};
    LabDocument doc{lab, &pictures};
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};

    explicit Bench(unsigned seed = 7)
    {
        dockit::RandomExperiment(seed, lab.exp);
        doc.rq_marks = marks;
        doc.doc_lines = {"earlier text"};
        doc.doc_path = "/school/lesson.cem";
    }
};

// ---- A rich document, written out by hand with a label on the lines the
// damage cases change. Version 3 at zoom 1.25 using every section.

struct Line {
    std::string label;
    std::string value;
};

std::vector<Line> RichDocument()
{
    std::vector<Line> d;
    auto add = [&](std::string label, std::string value) { d.push_back({std::move(label), std::move(value)}); };
    auto values = [&](std::initializer_list<const char*> vs) {
        for (const char* v : vs)
            add("", v);
    };
    auto font = [&](const std::string& prefix, const char* name) {
        add(prefix + "charset", "134");
        values({"8388608", "-14"});
        add(prefix + "pitch", "0");
        values({"11", "0", "0", "0", "0", name});
    };
    add("header", kCemHeader);
    add("rq_count", "2");
    add("rq_next_id", "5");
    add("dg_count", "1");
    values({"3"});
    // Object 0: a conical flask with two species and one equation.
    values({"1", "容器0"});
    add("rq0.kind", "103");
    values({"250"});
    add("rq0.x", "160");
    values({"200", "0", "0"});
    add("rq0.capacity", "250");
    values({"18.5", "1", "-8", "-36", "8", "-27", "7237230", "0", "0", "0", "0", "0", "6579300", "0", "0", "0", "0",
            "0", "0", "容器1", "1"});
    add("rq0.wendu", "20");
    values({"", "", "", "0", "0", "1", "0", "0", "0"});
    add("rq0.yp_count", "2");
    values({"CuSO4(溶解)", "1.6", "0.01", "H2O(液体)", "90", "5"});
    add("rq0.fcs_count", "1");
    values({"0", "铁置换铜"});
    add("rq0.fcs0.fyw_count", "2");
    add("rq0.fcs0.scw_count", "2");
    values({"Fe(固体)", "1", "CuSO4(溶解)", "1", "Cu(固体)", "1", "FeSO4(溶解)", "1", "-150.5", "", "0.5", "100",
            "单向", "0", "1", "10"});
    for (int i = 0; i < 17; ++i)
        values({"0"});
    // Object 1: an iron stand.
    values({"1", "容器1", "301", "0", "160", "240", "0", "0"});
    add("rq1.capacity", "0");
    values({"0", "0", "0", "0", "0", "0", "6579300", "0", "0", "0", "0", "0", "6579300", "1", "2", "0", "140", "0",
            "72", "", "0", "20", "", "", "", "0", "0", "1", "0", "0", "0", "0", "0", "0", "1", "10"});
    for (int i = 0; i < 17; ++i)
        values({"0"});
    // The tube.
    values({"1", "导管2"});
    add("dg0.x1", "100");
    values({"120", "200", "80", "0", "0", "0", "0", "3", "容器0", "103", "0", "", "0", "0", "0", "0", "0", "0", "0"});
    add("dg0.reserved_d", "0");
    values({"0", "0"});
    // Species bindings of object 0.
    values({"铜离子", "", "", ""});
    add("bl_count", "2");
    values({"0", "0", "0", "t", "时间变量", "0", "0", "0", "1", "1", "铜离子", "", "0.01", "0.01"});
    add("curve_count", "1");
    values({"1", "400", "160", "1", "0.01", "20", "200", "16777215", "0", "0"});
    values({"255", "0", "0", "0", "0", "0", "0", "t", "铜离子"});
    for (int s = 1; s < 5; ++s)
        values({"8388608", "0", "0", "0", "0", "0", "0", "数值0", "数值0"});
    add("note_count", "1");
    values({"1"});
    add("note0.x", "40");
    values({"30", "120", "40"});
    font("note0.", "宋体");
    add("note0.lines", "2");
    values({"蓝色溶液", "变成浅绿色"});
    add("cx_count", "2");
    add("cx0.line_count", "2");
    values({"3", "0", "0", "// 时钟", "x=1", "1", "0", "0", "0", "停止"});
    add("zoom", "1.25");
    add("button_count", "1");
    values({"1", "320", "40", "40", "16"});
    font("button0.", "宋体");
    values({"停止", "60", "24", "1", "9868950", "9868950", "12566463", "14474460", "0", "0", "0"});
    // Labels.
    values({"0", "0", "90", "60", "16"});
    font("label0.", "宋体");
    values({"1", "锥形瓶"});
    values({"0", "0", "90", "0", "0"});
    font("label1.", "宋体");
    add("rq1.label", "1");
    values({"铁架台"});
    return d;
}

std::vector<std::string> Values(const std::vector<Line>& d)
{
    std::vector<std::string> v;
    for (const Line& l : d)
        v.push_back(l.value);
    return v;
}

size_t IndexOf(const std::vector<Line>& d, const std::string& label)
{
    for (size_t i = 0; i < d.size(); ++i)
        if (d[i].label == label)
            return i;
    ADD_FAILURE() << "no line " << label;
    return 0;
}

std::string Bytes(const std::vector<std::string>& lines)
{
    std::string b;
    EXPECT_TRUE(document_bytes(lines, b).ok());
    return b;
}

TEST(LabDocumentFile, RichDocumentOpensScaledAndSavesBackByteForByte)
{
    test::ScratchDir dir("labdoc");
    const std::string bytes = Bytes(Values(RichDocument()));
    test::WriteBytes(dir / "rich.cem", bytes);
    Bench b;
    const DocResult r = b.doc.open_file(dir / "rich.cem", 1);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_TRUE(b.sink.entries.empty());
    const Experiment& exp = b.lab.exp;
    EXPECT_EQ(exp.zoom, 1.25);
    ASSERT_EQ(exp.myrq_count(), 2);
    EXPECT_EQ(exp.myrq[0].x, 200);
    EXPECT_EQ(exp.myrq[0].y, 250);
    EXPECT_EQ(exp.myrq[0].parent, "容器1");
    EXPECT_EQ(exp.myrq[0].fcs[0].scw[1], "FeSO4(溶解)");
    EXPECT_EQ(exp.myrq[0].fcs[0].heat, -150.5);
    EXPECT_EQ(exp.myrq[0].yp_mol_bl[0], "铜离子");
    EXPECT_EQ(exp.myrq[1].ring_h, 72);
    EXPECT_EQ(exp.myrq[1].label.lines, std::vector<std::string>{"铁架台"});
    EXPECT_EQ(exp.mydg[0].x1, 125);
    EXPECT_EQ(exp.mydg[0].link1_name, "容器0");
    EXPECT_EQ(exp.myzhu_shi_s[0].x, 50);
    EXPECT_EQ(exp.myzhu_shi_s[0].y, 38);
    EXPECT_EQ(exp.myfun_graph[0].x, 500);
    EXPECT_EQ(exp.mybutton[0].x, 400);
    EXPECT_EQ(exp.mybutton[1].used, 0);
    EXPECT_EQ(exp.allcx.items[1].line[0], "停止");
    EXPECT_EQ(exp.rq_next_id, 5);
    EXPECT_EQ(exp.dg_next_id, 3);
    // Everything a clear resets is reset.
    EXPECT_EQ(exp.run_state, kStopped);
    EXPECT_EQ(exp.sel_kind, 0);
    EXPECT_EQ(exp.tool_kind, 0);

    // After the commit: pictures, then particles, then the marks.
    EXPECT_EQ(b.pictures.calls, (std::vector<std::string>{"bitmap 2", "particles 2"}));
    EXPECT_EQ(b.marks[0], 1);
    EXPECT_EQ(b.marks[1], 1);
    EXPECT_EQ(b.marks[2], 0);
    EXPECT_EQ(b.doc.doc_lines, Values(RichDocument()));
    EXPECT_EQ(b.doc.doc_path, "/school/lesson.cem"); // the commands name the document

    ASSERT_TRUE(b.doc.save_file(dir / "again.cem", 1).ok());
    EXPECT_EQ(test::ReadBytes(dir / "again.cem"), bytes);
    std::string embedded;
    ASSERT_TRUE(b.doc.document_bytes(embedded).ok());
    EXPECT_EQ(embedded, bytes);
}

struct Damage {
    const char* label;
    const char* value;
};

// Each count one past its limit and negative, bad numbers, values outside
// what the tables and painters can use: refused, naming the line, and
// nothing changed: not the experiment, not doc_lines, not doc_path.
TEST(LabDocumentFile, DamagedDocumentsAreRefusedAndChangeNothing)
{
    const Damage cases[] = {
        {"rq_count", "1001"},       {"rq_count", "-1"},          {"dg_count", "1001"},
        {"dg_count", "-1"},         {"rq_next_id", "-1"},        {"rq_next_id", "2147483647"},
        {"rq0.yp_count", "101"},    {"rq0.yp_count", "-1"},      {"rq0.fcs_count", "51"},
        {"rq0.fcs_count", "-1"},    {"rq0.fcs0.fyw_count", "11"}, {"rq0.fcs0.fyw_count", "-1"},
        {"rq0.fcs0.scw_count", "11"}, {"rq0.fcs0.scw_count", "-1"}, {"bl_count", "301"},
        {"bl_count", "-1"},         {"curve_count", "11"},       {"curve_count", "-1"},
        {"note_count", "103"},      {"note_count", "-1"},        {"note0.lines", "1000000"},
        {"note0.lines", "-1"},      {"rq1.label", "2"},          {"cx_count", "111"},
        {"cx_count", "-1"},         {"cx0.line_count", "501"},   {"cx0.line_count", "-1"},
        {"button_count", "103"},    {"button_count", "-1"},      {"rq0.x", "1000001"},
        {"rq0.x", "-1000001"},      {"dg0.x1", "2000000"},       {"note0.x", "-1000001"},
        {"rq0.capacity", "0"},      {"rq0.capacity", "-250"},    {"rq0.wendu", "NAN"},
        {"rq0.wendu", "INF"},       {"rq0.wendu", "1e999"},      {"rq0.wendu", "二十"},
        {"rq0.wendu", "1.7976931348623157e308"}, // its 15 digits would read back as infinity
        {"rq0.kind", "1.5"},        {"rq0.kind", ""},            {"dg0.reserved_d", "NAN"},
        {"zoom", "3"},              {"zoom", "0.5"},             {"zoom", "NAN"},
        {"note0.charset", "256"},   {"button0.pitch", "-1"},     {"label1.charset", "x"},
    };
    test::ScratchDir dir("labdoc");
    const std::string path = dir / "damaged.cem";
    Bench b;
    const std::string before = StoredText(b.lab.exp);
    for (const Damage& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " = " + c.value);
        std::vector<Line> d = RichDocument();
        const size_t at = IndexOf(d, c.label);
        d[at].value = c.value;
        test::WriteBytes(path, Bytes(Values(d)));
        b.sink.clear();
        const DocResult r = b.doc.open_file(path, 1);
        EXPECT_EQ(r.status, DocStatus::Damaged);
        EXPECT_EQ(r.line, at + 1) << r.detail;
        EXPECT_EQ(b.sink.texts(),
                  std::vector<std::string>{kMsgDocDamaged + path + "，第" + std::to_string(at + 1) + "行。"});
        EXPECT_EQ(StoredText(b.lab.exp), before);
        EXPECT_EQ(b.doc.doc_lines, std::vector<std::string>{"earlier text"});
        EXPECT_EQ(b.doc.doc_path, "/school/lesson.cem");
    }
    EXPECT_TRUE(b.pictures.calls.empty());
    EXPECT_EQ(b.marks[0], 0);

    // The bounds themselves are good values, and a stand needs no capacity.
    const Damage good[] = {{"rq1.capacity", "0"}, {"zoom", "1"},       {"zoom", "2"},
                           {"rq0.x", "1000000"},  {"rq0.x", "-1000000"}, {"rq0.wendu", " 25 "}};
    for (const Damage& c : good) {
        std::vector<Line> d = RichDocument();
        d[IndexOf(d, c.label)].value = c.value;
        Experiment exp;
        EXPECT_TRUE(read_experiment_lines(Values(d), exp, "good").ok()) << c.label << " = " << c.value;
    }
}

TEST(LabDocumentFile, EveryPrefixAndForeignBytesAreRefused)
{
    const std::vector<std::string> lines = Values(RichDocument());
    const std::string bytes = Bytes(lines);
    // Byte prefixes up to the start of the last line (a cut inside the last
    // line leaves a shorter last value, which is a good document).
    const size_t last_line = Bytes({lines.begin(), lines.end() - 1}).size();
    std::vector<std::string> split;
    Experiment exp;
    for (size_t n = 0; n <= last_line; ++n) {
        clear_lab(exp, LabFont{});
        // A cut inside a double-byte character is refused by the split.
        ASSERT_FALSE(split_document_bytes(std::string_view(bytes).substr(0, n), split, "p").ok() &&
                     read_experiment_lines(split, exp, "p").ok())
            << n << " bytes";
    }

    test::ScratchDir dir("labdoc");
    Bench b;
    const std::string before = StoredText(b.lab.exp);
    std::string foreign = bytes;
    const size_t at = Bytes({lines.begin(), lines.begin() + 40}).size(); // the start of line 41
    foreign.insert(at, "\xFF");
    test::WriteBytes(dir / "foreign.cem", foreign);
    const DocResult r = b.doc.open_file(dir / "foreign.cem", 1);
    EXPECT_EQ(r.status, DocStatus::Damaged);
    EXPECT_EQ(r.line, 41u);
    EXPECT_EQ(StoredText(b.lab.exp), before);
    EXPECT_EQ(b.doc.doc_lines, std::vector<std::string>{"earlier text"});

    // A file that cannot be read, and one of another version.
    b.sink.clear();
    EXPECT_EQ(b.doc.open_file(dir / "missing.cem", 1).status, DocStatus::CannotRead);
    test::WriteBytes(dir / "v4.cem", "Tesmora Ardenvik V4.0\r\n0\r\n");
    EXPECT_EQ(b.doc.open_file(dir / "v4.cem", 1).status, DocStatus::WrongVersion);
    EXPECT_EQ(b.sink.texts(), (std::vector<std::string>{kMsgCannotOpenDoc + (dir / "missing.cem"), kMsgWrongDocVersion}));
    EXPECT_EQ(StoredText(b.lab.exp), before);
    EXPECT_EQ(b.doc.doc_lines, std::vector<std::string>{"earlier text"});
    // Silent: the browse-open preview shows nothing.
    b.sink.clear();
    EXPECT_FALSE(b.doc.open_file(dir / "v4.cem", 1, DocMessages::Silent).ok());
    EXPECT_TRUE(b.sink.entries.empty());
}

// Seeded mutations of good documents, read clean under the sanitizers: each
// is refused or gives a document whose text reads back (a refused open
// changes nothing: the damage cases above show it for the window's state).
TEST(LabDocumentFile, TenThousandMutationsAreRefusedOrTakenWhole)
{
    std::vector<std::vector<std::string>> corpus = {Values(RichDocument()), experiment_lines(Experiment{})};
    for (const char* name : {"version1.cem", "version2.cem", "orvalet-v3.cem"}) {
        std::vector<std::string> lines;
        ASSERT_TRUE(split_document_bytes(test::ReadBytes(dockit::FixturePath(name)), lines, name).ok());
        corpus.push_back(lines);
    }
    // The shipped school experiments.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TESMORA_LAB_APP_TEST_DIR) + "/../../../data/reactbench/例子")) {
        std::vector<std::string> lines;
        ASSERT_TRUE(split_document_bytes(test::ReadBytes(entry.path().string()), lines, "example").ok());
        corpus.push_back(lines);
    }
    for (unsigned seed : {3u, 11u, 29u, 41u}) {
        Experiment exp;
        dockit::RandomExperiment(seed, exp, 1.5);
        if (exp.allcx.count < kCxMax) // not one of the experiments filled to the limits
            corpus.push_back(experiment_lines(exp));
    }
    static const char* const kOdd[] = {"",    "-1",  "0",   "1",      "3",      "101",        "1001",
                                       "1.5", "NAN", "INF", "1e400",  "abc",    "2147483647", "-2147483648",
                                       " 7 ", "+2",  "1000001", "500", "Tesmora Ardenvik V3.0"};

    // Scratch experiments are cleared and reused: building a fresh one for
    // every read is what makes a sanitized build slow.
    Experiment read;
    Experiment again;
    std::mt19937 rng(2024);
    int taken = 0;
    for (int round = 0; round < 10000; ++round) {
        std::vector<std::string> lines = corpus[rng() % corpus.size()];
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits && !lines.empty(); ++e) {
            const size_t i = rng() % lines.size();
            switch (rng() % 7) {
            case 0: lines[i] = kOdd[rng() % std::size(kOdd)]; break;
            case 1: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i)); break;
            case 2: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]); break;
            case 3: std::swap(lines[i], lines[rng() % lines.size()]); break;
            case 4: lines.resize(i); break;
            case 5: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), kOdd[rng() % std::size(kOdd)]); break;
            default: {
                std::string bytes = Bytes(lines);
                if (!bytes.empty())
                    bytes[rng() % bytes.size()] = static_cast<char>(rng());
                std::vector<std::string> split;
                if (split_document_bytes(bytes, split, "m").ok())
                    lines = split;
            }
            }
        }
        clear_lab(read, LabFont{});
        if (!read_experiment_lines(lines, read, "m").ok())
            continue;
        ++taken;
        const std::vector<std::string> written = experiment_lines(read);
        clear_lab(again, LabFont{});
        const DocResult r = read_experiment_lines(written, again, "again");
        ASSERT_TRUE(r.ok()) << "round " << round << ": " << r.detail;
        ASSERT_EQ(experiment_lines(again).size(), written.size()) << "round " << round;
    }
    EXPECT_GT(taken, 100); // the mutations reach both outcomes
    EXPECT_LT(taken, 9000);
}

// ---- Saving ---------------------------------------------------------------------

TEST(LabDocumentFile, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    test::ScratchDir dir("labdoc");
    const std::string path = dir / "lesson.cem";
    Bench b;
    ASSERT_TRUE(b.doc.save_file(path, 1).ok());
    const std::string good = test::ReadBytes(path);

    b.lab.exp.myrq[0].name = "笑\xF0\x9F\x98\x80";
    const DocResult r = b.doc.save_file(path, 1);
    EXPECT_EQ(r.status, DocStatus::CannotSave);
    EXPECT_EQ(b.sink.texts(), std::vector<std::string>{kMsgCannotSaveDoc + path +
                                                       "\n“笑\xF0\x9F\x98\x80”中有不能保存到文件里的字符。"});
    EXPECT_EQ(test::ReadBytes(path), good);
    EXPECT_EQ(b.doc.doc_lines[6], "笑\xF0\x9F\x98\x80"); // doc_lines holds the document all the same
    EXPECT_EQ(dir.FileCount(), 1);

    b.sink.clear();
    b.lab.exp.myrq[0].name = "容器0";
    EXPECT_EQ(b.doc.save_file(dir / "no/such/folder.cem", 1).status, DocStatus::CannotSave);
    EXPECT_EQ(b.sink.texts(), std::vector<std::string>{kMsgCannotSaveDoc + (dir / "no/such/folder.cem") +
                                                       "\n无法写入：文件或文件夹不存在。"});
    EXPECT_EQ(dir.FileCount(), 1);
}

// A save the file system refuses says why, in the words the file layer has
// for every save, and changes nothing. A folder the user may not write is
// named, in plain words.
TEST(LabDocumentFile, ASaveThatCannotBeWrittenSaysWhy)
{
    static constexpr const char* kFolderNotWritable = "”不能写入；要保存，这个文件夹必须能写入，或者另存到别的文件夹";
    const struct {
        const char* what;
        const char* name;
        unsigned fileMode;   // 0: no file there yet
        unsigned folderMode;
        const char* why; // after the folder's name, when it begins with "”"
    } cases[] = {
        {"a read-only document", "lesson.cem", 0444, 0755, "文件是只读的"},
        {"a new document in a read-only folder", "lesson.cem", 0, 0555, kFolderNotWritable},
        {"a document in a read-only folder", "lesson.cem", 0644, 0555, kFolderNotWritable},
        {"a document in a missing folder", "missing/lesson.cem", 0, 0755, "无法写入：文件或文件夹不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir scratch("labdoc");
        const std::string folder = scratch / "folder", path = folder + "/" + c.name;
        std::filesystem::create_directory(folder);
        if (c.fileMode) {
            test::WriteBytes(path, "the old lesson");
            ::chmod(path.c_str(), c.fileMode);
        }
        ::chmod(folder.c_str(), c.folderMode);
        Bench b;
        DocResult r;
        {
            test::WithFilePermissions asAUser; // root would write in a read-only folder
            r = b.doc.save_file(path, 1);
        }
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(r.status, DocStatus::CannotSave);
        const std::string why = c.why == kFolderNotWritable ? "文件所在的文件夹“" + folder + c.why : c.why;
        EXPECT_EQ(b.sink.texts(), std::vector<std::string>{kMsgCannotSaveDoc + path + "\n" + why + "。"});
        EXPECT_EQ(test::FolderNames(folder), c.fileMode ? std::set<std::string>{"lesson.cem"} : std::set<std::string>{});
        if (c.fileMode) {
            EXPECT_EQ(test::ReadBytes(path), "the old lesson");
        }
    }
}

// Two windows on one experiment file, with one message sink: `a` holds one
// random experiment, `b` another.
struct TwoWindows {
    test::ScratchDir dir{"labtwo"};
    std::string path = dir / "lesson.cem";
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    Laboratory lab_a, lab_b;
    LabDocument a{lab_a}, b{lab_b};

    TwoWindows()
    {
        dockit::RandomExperiment(3, lab_a.exp);
        dockit::RandomExperiment(4, lab_b.exp);
    }
    // The save of `doc` asks whether to replace another's save; "否" leaves
    // the file as `theirs`.
    void ExpectAskedAndKept(LabDocument& doc, const std::string& theirs, const platform::KnownFile* chosen = nullptr)
    {
        sink.clear();
        sink.answers = {platform::Answer::No};
        EXPECT_EQ(doc.save_file(path, 1, DocMessages::Show, chosen).status, DocStatus::CannotSave);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, platform::ChangedOnDiskQuestion(path));
        EXPECT_EQ(test::ReadBytes(path), theirs);
        sink.clear();
    }
};

// Two programs save one experiment at the same instant, round after round,
// each answering 否 when asked and then reading the file again. Every
// version written is built on the one written before it: none replaced
// another window's save without a question.
TEST(LabDocumentFile, TwoProgramsSavingAtOnceReplaceNoSaveUnasked)
{
    TwoWindows w;
    bl v;
    v.name = "v";
    v.description = "base";
    ASSERT_GE(add_bl(w.lab_a.exp.allbl, v), 0);
    // A document of some size, so that each save takes a while to write.
    for (int k = 0; k < 200; ++k) {
        bl more;
        more.name = "w" + std::to_string(k);
        more.description = std::string(200, 'x');
        ASSERT_GE(add_bl(w.lab_a.exp.allbl, more), 0);
    }
    ASSERT_TRUE(w.a.save_file(w.path, 1).ok());
    constexpr int kRounds = 200;
    const std::vector<test::RaceRun> runs =
        test::RunTogether({{TESMORA_SAVE_RACE, "experiment", w.path, "A", std::to_string(kRounds)},
                           {TESMORA_SAVE_RACE, "experiment", w.path, "B", std::to_string(kRounds)}},
                          w.dir.path().string());
    std::map<std::string, std::string> made_from; // each version written: the one it was made from
    std::map<std::string, int> built_on;          // how many versions were made from each
    for (const test::RaceRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.err;
        std::istringstream lines(run.out);
        for (std::string version, from; lines >> version >> from;) {
            made_from[version] = from;
            ++built_on[from];
        }
    }
    ASSERT_TRUE(w.b.open_file(w.path, 1).ok());
    const std::string last = w.lab_b.exp.allbl.items[static_cast<size_t>(find_bl(w.lab_b.exp.allbl, "v"))].description;
    EXPECT_EQ(made_from.count(last), 1u) << last;
    EXPECT_GE(made_from.size(), static_cast<size_t>(kRounds));
    std::vector<std::string> lost, built_on_twice;
    for (const auto& [version, from] : made_from)
        if (version != last && built_on[version] == 0)
            lost.push_back(version);
    for (const auto& [from, times] : built_on)
        if (times > 1)
            built_on_twice.push_back(from);
    EXPECT_EQ(lost, std::vector<std::string>{}) << "replaced without a question";
    EXPECT_EQ(built_on_twice, std::vector<std::string>{});
}

// Two windows of one pupil save a new experiment under the same name at the
// same instant, round after round: each chose the name in the save dialog
// while no file had it, and a few milliseconds pass before it saves (the
// dialog closes). A save that finds the other window's file asks, and 否
// keeps it: never do both say they saved, the later replacing the earlier.
TEST(LabDocumentFile, TwoWindowsSavingANewFileUnderOneNameReplaceNoSaveUnasked)
{
    test::ScratchDir dir{"labnew"};
    constexpr int kRounds = 60;
    test::RunningProgram a({TESMORA_SAVE_RACE, "new", dir.path().string(), "A"}),
        b({TESMORA_SAVE_RACE, "new", dir.path().string(), "B"});
    for (int round = 0; round < kRounds; ++round) {
        a.Answer();
        b.Answer();
        const std::string done = "round " + std::to_string(round) + ":";
        ASSERT_TRUE(a.WaitFor(done)) << a.Finish();
        ASSERT_TRUE(b.WaitFor(done)) << b.Finish();
    }
    std::map<int, std::string> came[2];
    int k = 0;
    for (const std::string& out : {a.Finish(), b.Finish()}) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (int round = 0; std::sscanf(line.c_str(), "round %d:", &round) == 1)
                came[k][round] = line.substr(line.find(':') + 2);
        ++k;
    }
    std::vector<int> lost;
    std::map<std::string, int> counts;
    for (int round = 0; round < kRounds; ++round) {
        ++counts[came[0][round] + "/" + came[1][round]];
        if (came[0][round] == "saved" && came[1][round] == "saved")
            lost.push_back(round);
    }
    std::string seen;
    for (const auto& [what, n] : counts)
        seen += " " + what + " " + std::to_string(n);
    EXPECT_EQ(lost, std::vector<int>{}) << "both saved, the later replacing the earlier:" << seen;
    EXPECT_EQ(counts.count("saved/saved"), 0u);
}

// A save under a name chosen in the save dialog replaces, without a
// question, what the dialog found there: nothing, or the file the user agreed
// to replace. A file another window saved or made there since is asked
// about, and 否 keeps it; one deleted meanwhile is saved again unasked.
TEST(LabDocumentFile, ASaveUnderAChosenNameAsksAboutAFileSavedThereSince)
{
    const struct {
        const char* what;
        bool there; // when the dialog looked
        std::function<void(TwoWindows&)> meanwhile;
        bool asks;
    } cases[] = {
        {"nothing there, nothing meanwhile", false, [](TwoWindows&) {}, false},
        {"nothing there, another window saves", false, [](TwoWindows& w) { ASSERT_TRUE(w.b.save_file(w.path, 1).ok()); },
         true},
        {"a file there, nothing meanwhile", true, [](TwoWindows&) {}, false},
        {"a file there, another window saves", true, [](TwoWindows& w) { ASSERT_TRUE(w.b.save_file(w.path, 1).ok()); },
         true},
        {"a file there, deleted", true, [](TwoWindows& w) { std::filesystem::remove(w.path); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoWindows w;
        if (c.there)
            test::WriteBytes(w.path, "the file the user agreed to replace");
        const platform::KnownFile chosen = platform::ChosenFile(w.path);
        c.meanwhile(w);
        const std::string before = test::ReadBytes(w.path);
        if (c.asks) {
            w.ExpectAskedAndKept(w.a, before, &chosen);
            w.sink.answers = {platform::Answer::Yes};
        }
        ASSERT_TRUE(w.a.save_file(w.path, 1, DocMessages::Show, &chosen).ok());
        EXPECT_EQ(w.sink.entries.size(), c.asks ? 1u : 0u);
        EXPECT_NE(test::ReadBytes(w.path), before);
    }
}

// Two windows on one experiment. Each save of a file that the other window
// saved since this one read or last saved it asks first: "否" keeps the other
// window's save (the save fails, nothing more is said), "是" replaces it. No
// question when only this window saved, after it opened the file again, or
// when the file was deleted meanwhile.
TEST(LabDocumentFile, ASaveOverAnotherWindowsSaveAsksFirst)
{
    TwoWindows w;
    const std::string& path = w.path;
    platform::RecordingMessageSink& sink = w.sink;
    LabDocument &a = w.a, &b = w.b;
    ASSERT_TRUE(a.save_file(path, 1).ok());
    ASSERT_TRUE(b.open_file(path, 1).ok());
    auto asks = [&] {
        return std::count_if(sink.entries.begin(), sink.entries.end(),
                             [](const auto& e) { return e.kind == platform::RecordingMessageSink::Kind::Ask; });
    };

    dockit::RandomExperiment(4, w.lab_a.exp); // the first window moves things and saves
    ASSERT_TRUE(a.save_file(path, 1).ok());
    ASSERT_TRUE(a.save_file(path, 1).ok());
    const std::string first = test::ReadBytes(path);
    EXPECT_EQ(asks(), 0) << "only this window saved";

    dockit::RandomExperiment(5, w.lab_b.exp); // the second moves others and saves
    sink.answers = {platform::Answer::No};
    const DocResult kept = b.save_file(path, 1);
    EXPECT_EQ(kept.status, DocStatus::CannotSave);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, platform::RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(sink.entries[0].text, platform::ChangedOnDiskQuestion(path));
    EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::YesNo);
    EXPECT_EQ(test::ReadBytes(path), first);
    EXPECT_EQ(w.dir.FileCount(), 1);

    sink.answers = {platform::Answer::Yes};
    ASSERT_TRUE(b.save_file(path, 1).ok());
    EXPECT_EQ(asks(), 2);
    const std::string second = test::ReadBytes(path);
    EXPECT_NE(second, first);

    // The first window still shows its own change: its next save asks.
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(a.save_file(path, 1).ok());
    EXPECT_EQ(asks(), 3);
    EXPECT_EQ(test::ReadBytes(path), second);

    // Opened again, it holds the file as it is: no question.
    ASSERT_TRUE(a.open_file(path, 1).ok());
    ASSERT_TRUE(a.save_file(path, 1).ok());
    // A program that writes the file in place, keeping its inode.
    { std::ofstream(path, std::ios::app) << "\r\n"; }
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(a.save_file(path, 1).ok());
    EXPECT_EQ(asks(), 4);
    // A file deleted meanwhile is saved again without a question.
    std::filesystem::remove(path);
    EXPECT_TRUE(b.save_file(path, 1).ok());
    EXPECT_EQ(asks(), 4);
    EXPECT_EQ(sink.unscriptedAsks, 0);
}

// Another program that rewrites a byte in place and puts the modification
// time back (cp -p, rsync -t, an archive unpacked over the file) leaves its
// size and times as they were; the bytes tell, and the save asks. A chmod
// alone asks nothing. So after a save and after an open.
TEST(LabDocumentFile, AChangeInPlaceThatPutsTheTimeBackIsSeen)
{
    TwoWindows w;
    const std::string& path = w.path;
    LabDocument& doc = w.a;
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened" : "saved");
        std::filesystem::remove(path);
        ASSERT_TRUE(doc.save_file(path, 1).ok());
        if (opened) {
            ASSERT_TRUE(doc.open_file(path, 1).ok());
        }
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        ASSERT_TRUE(doc.save_file(path, 1).ok());
        EXPECT_TRUE(w.sink.entries.empty()) << "a chmod alone asks nothing";
        if (opened) {
            ASSERT_TRUE(doc.open_file(path, 1).ok());
        }
        const std::string saved = test::ReadBytes(path);
        const size_t at = saved.size() / 2;
        ASSERT_TRUE(test::RewriteByteKeepingTimes(path, static_cast<off_t>(at), saved[at] == '7' ? '8' : '7'));
        w.ExpectAskedAndKept(doc, test::ReadBytes(path));
    }
}

// What a save remembers is the file it wrote: another window's save that
// lands right after its rename is not taken for its own, and the next save
// asks before replacing it. (The other window's save starts at the rename.)
TEST(LabDocumentFile, ASaveRightAfterThisOneIsStillAnothers)
{
    TwoWindows w;
    std::thread other;
    test::AfterNextRename([&](const std::string&, const std::string&) {
        other = std::thread([&] { EXPECT_TRUE(w.b.save_file(w.path, 1).ok()); });
    });
    ASSERT_TRUE(w.a.save_file(w.path, 1).ok());
    other.join();
    ASSERT_TRUE(w.sink.entries.empty());
    w.ExpectAskedAndKept(w.a, test::ReadBytes(w.path));
}

// Another program that takes no lock puts its file under the name while
// this window's save writes its own: over the file this window saved, or
// where there was none. The save looks at the file again right before its
// rename and asks before replacing that one; "否" keeps it.
TEST(LabDocumentFile, AFileSavedWhileThisSaveWritesIsAskedAbout)
{
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "over the file this window saved" : "where there was none");
        TwoWindows w;
        if (there) {
            ASSERT_TRUE(w.a.save_file(w.path, 1).ok());
            dockit::RandomExperiment(5, w.lab_a.exp);
        }
        const std::string aside = w.dir / "aside.cem";
        ASSERT_TRUE(w.b.save_file(aside, 1).ok());
        const std::string theirs = test::ReadBytes(aside);
        test::BeforeNextFsync([&](const std::string&, const std::string&) { std::filesystem::rename(aside, w.path); });
        w.ExpectAskedAndKept(w.a, theirs);
    }
}

// A file whose name is not UTF-8 is named in the messages as code page 936
// reads it (a Windows computer's name on a USB stick), or else with the
// bytes that are no UTF-8 written out.
TEST(LabDocumentFile, ANameThatIsNotUtf8IsShownReadably)
{
    test::ScratchDir dir("labdoc");
    const std::string folder = dir / "\xBB\xAF\xD1\xA7"; // 化学
    std::filesystem::create_directory(folder);
    Bench b;
    const std::string path = folder + "/\xCB\xE1.cem"; // 酸.cem
    ASSERT_TRUE(b.doc.save_file(path, 1).ok());
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(b.doc.save_file(path, 1).ok());
    ASSERT_TRUE(b.doc.open_file(path, 1).ok());
    EXPECT_FALSE(b.doc.open_file(folder + "/\xFF.cem", 1).ok());
    EXPECT_EQ(b.sink.texts(), (std::vector<std::string>{
                                  kMsgCannotSaveDoc + (dir / "化学/酸.cem") + "\n" + platform::kReadOnlyFileText + "。",
                                  kMsgCannotOpenDoc + (dir / "化学/\\xFF.cem"),
                              }));
}

// A document in a folder whose name is not UTF-8 (code page 936, as a Windows
// computer writes it on a USB stick), which the open dialog cannot show, is
// opened by its name, as the command line gives it, and saved under it.
TEST(LabDocumentFile, ADocumentInAFolderWhoseNameIsNotUtf8OpensAndSavesByItsName)
{
    test::ScratchDir dir("labdoc");
    const std::string folder = dir / "\xBB\xAF\xD1\xA7"; // 化学
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/\xCB\xE1.cem";     // 酸.cem
    Bench b;
    ASSERT_TRUE(b.doc.save_file(path, 1).ok());
    const std::string saved = test::ReadBytes(path);
    Bench other(8);
    ASSERT_TRUE(other.doc.open_file(path, 1).ok());
    ASSERT_TRUE(other.doc.save_file(path, 1).ok());
    EXPECT_EQ(test::ReadBytes(path), saved);
    EXPECT_EQ(test::FolderNames(folder), std::set<std::string>{"\xCB\xE1.cem"});
    EXPECT_TRUE(other.sink.entries.empty());
}

// A teacher's experiment in the staff's shared folder: a colleague's save
// asks before it makes the file the colleague's.
TEST(LabDocumentFile, ASaveThatWouldTakeAColleaguesFileAsksFirst)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    test::ScratchDir dir("labdoc");
    const std::string path = test::StaffFolder(dir.path()) + "/lesson.cem";
    Bench b;
    ASSERT_TRUE(b.doc.save_file(path, 1).ok());
    ASSERT_TRUE(test::GiveToTeacher(path));
    test::ExpectAColleagueIsAskedBeforeTakingIt(path, {"experiment", path});
}

// 1e308 mol of a gas has a mass of infinity: such an experiment is not saved
// (the old file stays), and a run of it is refused, since Stop could not
// read its snapshot back.
TEST(LabDocumentFile, AValueTheReaderWouldRefuseIsNeverSaved)
{
    test::ScratchDir dir("labdoc");
    const std::string path = dir / "lesson.cem";
    Bench b;
    clear_lab(b.lab.exp, LabFont{});
    labkit::AddVessel(b.lab.exp, RQ_ZXP, 250, {{"O2(气体)", 0.01}});
    ASSERT_TRUE(b.doc.save_file(path, 1).ok());
    const std::string good = test::ReadBytes(path);
    EXPECT_TRUE(b.doc.check_run_snapshot().ok());

    b.lab.exp.myrq[0].yp_mol[0] = 1e308;
    b.lab.exp.myrq[0].yp_g[0] = 1e308 * 32;
    const std::string what = "仪器“容器0”中的药品“O2(气体)”有一个值“INF”超出了实验文件能保存的范围。";
    DocResult r = b.doc.save_file(path, 1);
    EXPECT_EQ(r.status, DocStatus::CannotSave);
    EXPECT_EQ(b.sink.texts(), std::vector<std::string>{kMsgCannotSaveDoc + path + "\n" + what});
    EXPECT_EQ(test::ReadBytes(path), good);
    EXPECT_EQ(dir.FileCount(), 1);

    b.sink.clear();
    std::string embedded = "old";
    EXPECT_FALSE(b.doc.document_bytes(embedded).ok());
    EXPECT_TRUE(embedded.empty());
    b.sink.clear();
    const std::vector<std::string> before = b.doc.doc_lines;
    r = b.doc.check_run_snapshot();
    EXPECT_EQ(r.status, DocStatus::CannotSave);
    EXPECT_EQ(b.sink.texts(), std::vector<std::string>{kMsgCannotRun + what});
    EXPECT_EQ(b.doc.doc_lines, before);
}

// An object at a negative position stays where it is, however often the
// experiment is saved and opened and run and stopped, at any zoom. (At zoom
// 2 an odd position has no place at zoom 1: it moves once, away from zero
// as a positive one does, and stays there.)
TEST(LabDocumentFile, NegativePositionsStayPutThroughSavesOpensAndRuns)
{
    test::ScratchDir dir("labdoc");
    const std::string path = dir / "lesson.cem";
    const struct {
        double zoom;
        int x, y;             // where the objects are put
        int kept_x, kept_y;   // where they are found after ten rounds
    } cases[] = {
        {1.0, -27, -41, -27, -41}, {1.5, -27, -41, -27, -41}, {1.7, -27, -41, -27, -41},
        {2.0, -27, -41, -28, -42}, {2.0, 27, 41, 28, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " at " + std::to_string(c.x));
        Bench b;
        Experiment& exp = b.lab.exp;
        clear_lab(exp, LabFont{});
        exp.zoom = c.zoom;
        labkit::AddVessel(exp, RQ_SB, 200, {{"H2O(液体)", 5}});
        exp.myrq[0].x = c.x;
        exp.myrq[0].y = c.y;
        DAOGUAN* d = create_dg(exp);
        d->x1 = c.x;
        d->y2 = c.y;
        exp.myzhu_shi_s[0].used = 1;
        exp.myzhu_shi_s[0].x = c.x;
        exp.myzhu_shi_s[0].y = c.y;
        for (int round = 0; round < 10; ++round) {
            ASSERT_TRUE(b.doc.save_file(path, 1).ok());
            ASSERT_TRUE(b.doc.open_file(path, 1).ok());
            ASSERT_TRUE(b.doc.take_run_snapshot().ok());
            exp.run_state = kRunning;
            ASSERT_TRUE(b.doc.restore_run_snapshot(SnapshotAfter::Release).ok());
        }
        EXPECT_EQ(exp.myrq[0].x, c.kept_x);
        EXPECT_EQ(exp.myrq[0].y, c.kept_y);
        EXPECT_EQ(exp.mydg[0].x1, c.kept_x);
        EXPECT_EQ(exp.mydg[0].y2, c.kept_y);
        EXPECT_EQ(exp.myzhu_shi_s[0].x, c.kept_x);
        EXPECT_EQ(exp.myzhu_shi_s[0].y, c.kept_y);
        EXPECT_EQ(exp.zoom, c.zoom);
    }
}

// Only regular files of at most 64 MB are opened: a FIFO is refused at once
// (it would block), a device or a folder too, and a huge file is not read.
TEST(LabDocumentFile, OnlyRegularFilesOfAtMost64MbAreOpened)
{
    test::ScratchDir dir("labdoc");
    const std::string fifo = dir / "pipe.cem";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir / "huge.cem";
    {
        std::ofstream(huge, std::ios::binary) << kCemHeader << "\r\n";
        std::filesystem::resize_file(huge, kDocMaxBytes + 1);
    }
    const std::string folder = dir / "folder.cem";
    std::filesystem::create_directory(folder);
    const struct {
        std::string path;
        const char* second_line;
    } cases[] = {
        {fifo, kMsgDocNotRegular},
        {"/dev/zero", kMsgDocNotRegular},
        {folder, kMsgDocNotRegular},
        {huge, kMsgDocTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Bench b;
        const std::string before = StoredText(b.lab.exp);
        const DocResult r = b.doc.open_file(c.path, 1);
        EXPECT_EQ(r.status, DocStatus::CannotRead);
        EXPECT_EQ(b.sink.texts(), std::vector<std::string>{kMsgCannotOpenDoc + c.path + "\n" + c.second_line});
        EXPECT_EQ(StoredText(b.lab.exp), before);
        EXPECT_EQ(b.doc.doc_lines, std::vector<std::string>{"earlier text"});
    }
    // Just within the bound is read (and refused for what it holds).
    std::filesystem::resize_file(huge, kDocMaxBytes);
    Bench b;
    EXPECT_EQ(b.doc.open_file(huge, 1, DocMessages::Silent).status, DocStatus::Damaged);
}

// A document of nothing but empty lines, or a header and then empty lines, is
// refused from its first lines: the reader holds little beside the file's
// bytes, where splitting it into strings first took some 36 times its size.
TEST(LabDocumentFile, AHugeDocumentOfEmptyLinesIsRefusedWithinTheMemoryOfItsBytes)
{
    test::ScratchDir dir("labdoc");
    constexpr size_t kSize = 32u << 20;
    std::string empty_lines;
    empty_lines.reserve(kSize);
    while (empty_lines.size() < kSize)
        empty_lines += "\r\n";
    const struct {
        std::string bytes;
        DocStatus status;
    } cases[] = {
        {empty_lines, DocStatus::WrongVersion},
        {std::string(kCemHeader) + empty_lines, DocStatus::Damaged},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "empty-lines.cem";
        test::WriteBytes(path, c.bytes);
        Bench b;
        DocResult r;
        {
            test::BoundedRead bound("a document of empty lines");
            r = b.doc.open_file(path, 1, DocMessages::Silent);
            EXPECT_LT(bound.PeakGrowth(), 3 * kSize) << "file of " << kSize << " bytes";
        }
        EXPECT_EQ(r.status, c.status);
        EXPECT_LE(r.line, 2u);
        EXPECT_EQ(b.doc.doc_lines, std::vector<std::string>{"earlier text"});
    }
}

// What an interrupted save of the document left beside it goes when the
// document is opened again (once it has lain for a minute); nothing else
// beside it does.
TEST(LabDocumentFile, OpeningRemovesWhatAnInterruptedSaveLeft)
{
    test::ScratchDir dir("labdoc");
    const std::string path = dir / "lesson.cem";
    Bench b;
    ASSERT_TRUE(b.doc.save_file(path, 1).ok());
    const std::string saved = test::ReadBytes(path);
    const std::vector<std::string> left =
        test::LeaveInterruptedSave(dir.path().string(), [&] { b.doc.save_file(path, 1, DocMessages::Silent); });
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(test::ReadBytes(path), saved);
    test::Age(left[0], 61);
    std::set<std::string> users = {"lesson.cem"}; // the user's own hidden files beside it stay
    for (const std::string& name : test::kUsersHiddenNames) {
        test::WriteBytes(dir / (".lesson.cem" + name), "the user's");
        test::Age(dir / (".lesson.cem" + name), 120);
        users.insert(".lesson.cem" + name);
    }
    Bench other(8);
    ASSERT_TRUE(other.doc.open_file(path, 1).ok());
    EXPECT_EQ(test::FolderNames(dir.path().string()), users);
}

// ---- Run snapshot -------------------------------------------------------------

TEST(LabRunSnapshot, RestoreKeepsOnlyTheEquationsFoundDuringTheRun)
{
    Bench b;
    Experiment& exp = b.lab.exp;
    clear_lab(exp, LabFont{});
    exp.zoom = 1.5;
    labkit::AddVessel(exp, RQ_SB, 200, {{"H2O(液体)", 5}});
    labkit::AddVessel(exp, RQ_SG, 100, {{"HCl(溶解)", 0.1}});
    labkit::AddVessel(exp, RQ_SB, 100);
    exp.myrq[2].name = "容器0"; // documents may repeat a name
    exp.myrq.reindex();
    exp.myrq[0].smart_fcs = 1;
    exp.myrq[1].smart_fcs = 0;
    exp.myrq[0].x = 300;
    exp.myrq[1].fcs_count = 1;
    exp.myrq[1].fcs[0] = labkit::Equation({{"HCl(溶解)", 1}}, {{"Cl2(气体)", 1}});

    ASSERT_TRUE(b.doc.take_run_snapshot().ok());
    EXPECT_EQ(b.doc.snapshot_held, 1);
    // The run changes things, and both objects pick up an equation.
    exp.run_state = kRunning;
    exp.myrq[0].x = 50;
    exp.myrq[0].yp_mol[0] = 1;
    for (RONGQI& r : exp.myrq) {
        r.fcs[static_cast<size_t>(r.fcs_count)] = labkit::Equation({{"Zn(固体)", 1}}, {{"Zn2+(离子)", 1}});
        ++r.fcs_count;
    }
    create_rq(exp);

    ASSERT_TRUE(b.doc.restore_run_snapshot(SnapshotAfter::KeepHeld).ok());
    EXPECT_EQ(b.doc.snapshot_held, 1);
    EXPECT_EQ(exp.myrq_count(), 3);
    EXPECT_EQ(exp.run_state, kStopped);
    EXPECT_EQ(exp.myrq[0].x, 300);
    EXPECT_EQ(exp.myrq[0].yp_mol[0], 5);
    EXPECT_EQ(exp.myrq[0].fcs_count, 1); // found by itself: kept
    EXPECT_EQ(exp.myrq[0].fcs[0].fyw[0], "Zn(固体)");
    EXPECT_EQ(exp.myrq[1].fcs_count, 1); // its own list comes back
    EXPECT_EQ(exp.myrq[1].fcs[0].scw[0], "Cl2(气体)");
    EXPECT_EQ(exp.myrq[2].fcs_count, 1); // the first running object of its name
    EXPECT_EQ(exp.myrq[2].fcs[0].fyw[0], "Zn(固体)");
    EXPECT_EQ(b.pictures.calls, (std::vector<std::string>{"bitmap 3", "particles 3"}));

    // Stop restores once more and lets the snapshot go.
    exp.myrq[0].fcs_count = 0;
    exp.myrq[1].fcs_count = 0;
    b.sink.clear();
    ASSERT_TRUE(b.doc.restore_run_snapshot(SnapshotAfter::Release).ok());
    EXPECT_EQ(b.doc.snapshot_held, 0);
    EXPECT_EQ(exp.myrq[0].fcs_count, 0);
    EXPECT_EQ(exp.myrq[1].fcs_count, 1);
    EXPECT_EQ(exp.zoom, 1.5);

    // Without a snapshot a restore does nothing.
    exp.myrq[0].x = 7;
    EXPECT_TRUE(b.doc.restore_run_snapshot(SnapshotAfter::Release).ok());
    EXPECT_EQ(exp.myrq[0].x, 7);
    EXPECT_EQ(b.pictures.calls.size(), 4u);
}

} // namespace
} // namespace tesmora
