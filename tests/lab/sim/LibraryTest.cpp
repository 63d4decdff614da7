// The reagent and equation library files: what the readers take from small
// code page 936 files, what they report, and what the writers make.
#include "lab/sim/Library.h"
#include "LabKit.h"
#include "platform/BackupFile.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "support/InterruptedSave.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"
#include "support/TextFileLines.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <random>
#include <tuple>

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddEquation;
using labkit::AddReagent;
using labkit::WriteLines;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;
using Lines = std::vector<std::string>;

Lines YpRecord(const std::string& name, const std::string& molMass = "58.44", const std::string& density = "2.165",
               const std::string& solubility = "36")
{
    return {"</next>", name, name, molMass, "0", "固体", "固体", "16119285", density, "100", "1000", "", solubility};
}

Lines FcsRecord(Lines reactants, Lines products, Lines coefs, const std::string& speed = "1",
                const std::string& balance = "0")
{
    Lines l{"</next>", "方程式", std::to_string(reactants.size()), std::to_string(products.size())};
    l.insert(l.end(), reactants.begin(), reactants.end());
    l.insert(l.end(), products.begin(), products.end());
    l.insert(l.end(), coefs.begin(), coefs.end());
    for (const char* v : {"0", "", speed.c_str(), balance.c_str(), "单向", "普通", "", "", ""})
        l.emplace_back(v);
    return l;
}

Lines Join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<std::string> YpNames(const ChemLibrary& lib)
{
    std::vector<std::string> n;
    for (const YAOPIN& y : lib.allyp)
        n.push_back(y.name);
    return n;
}

class LabLibraryFiles : public ::testing::Test {
protected:
    ScratchDir dir{"lablib"};
    std::string yp = dir / "allyp.txt";
    std::string fcs = dir / "allfcs.txt";
    ChemLibrary lib;
};

TEST_F(LabLibraryFiles, ReaderTakesRecordsAndSkipsWhatLiesBetween)
{
    WriteLines(yp, Join({{"任意的标题"}, YpRecord("NaCl(固体)"), {"", "// 注释"}, YpRecord("NaCl(固体)", "1"),
                         YpRecord("H2O(液体)", "18.02", "1", "0"), {"</over>"}, YpRecord("后面(固体)")}));
    LibReport r = load_yp_lib(lib, yp);
    EXPECT_TRUE(r.ok);
    // The record after the end is not read, and is said.
    EXPECT_EQ(r.messages,
              std::vector<std::string>{"药品库文件" + yp + "第43行的结束标记</over>之后还有1条记录没有读入。"});
    EXPECT_EQ(YpNames(lib), (std::vector<std::string>{"NaCl(固体)", "NaCl(固体)", "H2O(液体)"}));
    EXPECT_EQ(find_yp(lib, "NaCl(固体)"), 0); // the earlier of two equal names
    EXPECT_EQ(find_yp(lib, "H2O(液体)"), 2);
    const YAOPIN& y = lib.allyp[0];
    EXPECT_EQ(y.flag, 0);
    EXPECT_EQ(y.key_name, "NaCl(固体)");
    EXPECT_EQ(y.mol_mass, 58.44);
    EXPECT_EQ(y.state2, "固体");
    EXPECT_EQ(y.color, 16119285);
    EXPECT_EQ(y.density, 2.165);
    EXPECT_EQ(y.spare_real, (std::array<double, 2>{100, 1000}));
    EXPECT_EQ(y.solubility, 36);

    // Blank and comment lines inside a record are values; reading again
    // gives the same table.
    WriteLines(yp, {"h", "</next>", "", "// 注释", "58.44", "0", "", "", "0", "2", "100", "1000", "", "0", "</over>"});
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(load_yp_lib(lib, yp).empty());
        ASSERT_EQ(lib.allyp_count(), 1);
        EXPECT_EQ(lib.allyp[0].key_name, "");
        EXPECT_EQ(lib.allyp[0].name, "// 注释");
    }

    // A file of the header and "</over>" only, and an empty file.
    WriteLines(yp, {"h", "</over>"});
    EXPECT_TRUE(load_yp_lib(lib, yp).empty());
    EXPECT_EQ(lib.allyp_count(), 0);
    WriteBytes(yp, "");
    EXPECT_TRUE(load_yp_lib(lib, yp).empty());
}

// A marker line may end in blanks. A file with lines but no record that
// could be read is damaged, not empty: it is said, naming the file, and it
// could not be read at all, so a save does not replace it.
TEST_F(LabLibraryFiles, MarkersMayEndInBlanksAndAFileWithoutARecordIsDamaged)
{
    auto blanks_after_markers = [](Lines lines) {
        for (std::string& l : lines)
            if (l == "</next>")
                l += " ";
            else if (l == "</over>")
                l += " \t";
        return lines;
    };
    WriteLines(yp, blanks_after_markers(Join({{"h"}, YpRecord("NaCl(固体)"), YpRecord("KCl(固体)"), {"</over>"},
                                              YpRecord("后面(固体)")})));
    EXPECT_EQ(load_yp_lib(lib, yp).messages,
              std::vector<std::string>{"药品库文件" + yp + "第28行的结束标记</over>之后还有1条记录没有读入。"});
    EXPECT_EQ(YpNames(lib), (std::vector<std::string>{"NaCl(固体)", "KCl(固体)"}));
    WriteLines(fcs, blanks_after_markers(
                        Join({{"h"}, FcsRecord({"A(固体)"}, {"B(气体)"}, {"1", "1"}), {"</over>"}})));
    EXPECT_TRUE(load_fcs_lib(lib, fcs).empty());
    EXPECT_EQ(lib.allfcs_count(), 1);

    // The header, blank lines and the end: an empty library, nothing said.
    WriteLines(yp, {"h", "", "  ", "</over>"});
    EXPECT_TRUE(load_yp_lib(lib, yp).empty());
    EXPECT_FALSE(lib.yp_keep_backup);

    WriteLines(yp, {"h", "NaCl(固体)", "58.44", "</over>"});
    const std::string damaged = ReadBytes(yp);
    LibReport r = load_yp_lib(lib, yp);
    EXPECT_EQ(r.messages, std::vector<std::string>{"药品库文件" + yp + "已损坏，其中没有一种药品可以读入。"});
    EXPECT_EQ(lib.allyp_count(), 0);
    AddReagent(lib, labkit::Reagent("B(固体)", 1));
    EXPECT_FALSE(save_yp_lib(lib, yp).ok);
    EXPECT_EQ(ReadBytes(yp), damaged);
    EXPECT_FALSE(std::filesystem::exists(yp + ".bak"));

    WriteLines(fcs, {"h", "方程式0", "x"});
    r = load_fcs_lib(lib, fcs);
    EXPECT_EQ(r.messages, std::vector<std::string>{"方程式库文件" + fcs + "已损坏，其中没有一个方程式可以读入。"});
    EXPECT_TRUE(lib.fcs_unread);
}

TEST_F(LabLibraryFiles, EquationRecordsFollowTheirCounts)
{
    WriteLines(fcs, Join({{"h"}, FcsRecord({}, {"H2(气体)"}, {"2"}), FcsRecord({"A(溶解)", "B(溶解)"}, {"C(固体)"},
                                                                          {"1", "2", "3"}, "0.5", "1.8E-16"),
                          {"</over>"}}));
    ASSERT_TRUE(load_fcs_lib(lib, fcs).empty());
    ASSERT_EQ(lib.allfcs_count(), 2);
    const FANGCHENGSHI& none = lib.allfcs[0]; // 0 reactants: 3 + 2 + 9 lines
    EXPECT_EQ(none.fyw_count, 0);
    EXPECT_EQ(none.scw_count, 1);
    EXPECT_EQ(none.scw[0], "H2(气体)");
    EXPECT_EQ(none.scw_xs[0], 2);
    const FANGCHENGSHI& f = lib.allfcs[1];
    EXPECT_EQ(f.fyw[1], "B(溶解)");
    EXPECT_EQ(f.fyw_xs, (std::array<int32_t, 10>{1, 2}));
    EXPECT_EQ(f.scw_xs[0], 3);
    EXPECT_EQ(f.speed, 0.5);
    EXPECT_EQ(f.balance, 1.8e-16);
    EXPECT_EQ(f.mode, "单向");
    EXPECT_EQ(f.flag, 0);
}

TEST_F(LabLibraryFiles, MissingFilesGiveEmptyTablesAndSaySo)
{
    AddReagent(lib, labkit::Reagent("旧(固体)", 1));
    LibReport r = load_yp_lib(lib, dir / "none.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"不能打开药品库文件：" + dir / "none.txt" + "\n文件或文件夹不存在。"});
    EXPECT_EQ(lib.allyp_count(), 0);
    r = load_fcs_lib(lib, dir / "none.txt");
    EXPECT_EQ(r.messages, std::vector<std::string>{"不能打开方程式库文件：" + dir / "none.txt" + "\n文件或文件夹不存在。"});
}

// Whatever stands in a library's place is refused at once, for its reason,
// without reading an endless device or an oversized file; the table is
// empty and nothing is taken for a damaged library.
TEST_F(LabLibraryFiles, EverySpecialFileIsSaidWithItsReasonAndReadsNothing)
{
    const test::WithFilePermissions asAUser;
    for (const auto& f : test::MakeSpecialFiles(dir, "allyp.txt")) {
        for (int which = 0; which < 2; ++which) {
            ChemLibrary fresh;
            AddReagent(fresh, labkit::Reagent("旧(固体)", 1));
            AddEquation(fresh, labkit::Equation({{"旧(固体)", 1}}, {{"新(固体)", 1}}));
            LibReport r;
            {
                test::BoundedRead bound(f.what);
                r = which == 0 ? load_yp_lib(fresh, f.path) : load_fcs_lib(fresh, f.path);
                EXPECT_LT(bound.PeakGrowth(), test::kRefusalPeakBytes) << f.what;
            }
            std::string scratch;
            const std::string reason = platform::ReadFileBytes(f.path, scratch).reason;
            ASSERT_FALSE(reason.empty()) << f.what;
            EXPECT_FALSE(r.ok) << f.what;
            EXPECT_EQ(r.messages, std::vector<std::string>{(which == 0 ? "不能打开药品库文件：" : "不能打开方程式库文件：") +
                                                           f.path + "\n" + reason + "。"})
                << f.what;
            EXPECT_EQ(which == 0 ? fresh.allyp_count() : fresh.allfcs_count(), 0) << f.what;
            EXPECT_FALSE(fresh.yp_keep_backup || fresh.fcs_keep_backup) << f.what;
        }
    }
}

// A library from which no record can be read is damaged whatever its shape:
// zero-filled after a crash, its line breaks lost so that it is one line,
// bare CRs for line ends. Each is said, and it could not be read at all: the
// next save does not replace it. Only an empty file, or a header with blank
// lines and the end marker, is an empty library.
TEST_F(LabLibraryFiles, ANonEmptyLibraryWithoutARecordIsDamagedWhateverItsShape)
{
    ChemLibrary good;
    AddReagent(good, labkit::Reagent("NaCl(固体)", 58.44, 2.165, 36));
    AddEquation(good, labkit::Equation({{"H2(气体)", 2}, {"O2(气体)", 1}}, {{"H2O(液体)", 2}}));
    ASSERT_TRUE(save_yp_lib(good, yp).ok);
    ASSERT_TRUE(save_fcs_lib(good, fcs).ok);
    const std::string files[2] = {ReadBytes(yp), ReadBytes(fcs)};
    std::string headers[2]; // as the files hold them, in code page 936
    ASSERT_TRUE(platform::Utf8ToCp936(kYpLibHeader, headers[0]));
    ASSERT_TRUE(platform::Utf8ToCp936(kFcsLibHeader, headers[1]));
    auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        return s;
    };
    struct Shape {
        const char* what;
        std::function<std::string(int)> bytes; // of library 0 (reagents) or 1 (equations)
        bool damaged;
    };
    const Shape shapes[] = {
        {"zero-filled", [&](int k) { return std::string(files[k].size(), '\0'); }, true},
        {"its line breaks lost", [&](int k) { return replaced(files[k], "\r\n", ""); }, true},
        {"bare CRs for line ends", [&](int k) { return replaced(files[k], "\r\n", "\r"); }, true},
        {"the header and the end on one line", [&](int k) { return headers[k] + "</over>\r\n"; }, true},
        {"a header of control bytes", [&](int) { return std::string("\x01\x02\r\n</over>\r\n"); }, true},
        {"empty", [&](int) { return std::string(); }, false},
        {"the header alone", [&](int k) { return headers[k] + "\r\n"; }, false},
        {"the header without its line end", [&](int k) { return headers[k]; }, false},
        {"the header, a blank line and the end", [&](int k) { return headers[k] + "\r\n\r\n</over>\r\n"; }, false},
    };
    for (const Shape& shape : shapes) {
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(std::string(shape.what) + (k == 0 ? ", reagents" : ", equations"));
            const std::string path = k == 0 ? yp : fcs;
            const std::string bytes = shape.bytes(k);
            WriteBytes(path, bytes);
            std::filesystem::remove(path + ".bak");
            ChemLibrary read;
            const LibReport r = k == 0 ? load_yp_lib(read, path) : load_fcs_lib(read, path);
            EXPECT_EQ(read.allyp_count() + read.allfcs_count(), 0);
            EXPECT_FALSE(read.yp_keep_backup || read.fcs_keep_backup);
            const bool unread = k == 0 ? read.yp_unread : read.fcs_unread;
            EXPECT_EQ(unread, shape.damaged);
            if (shape.damaged)
                EXPECT_EQ(r.messages, std::vector<std::string>{
                                          k == 0 ? "药品库文件" + path + "已损坏，其中没有一种药品可以读入。"
                                                 : "方程式库文件" + path + "已损坏，其中没有一个方程式可以读入。"});
            else
                EXPECT_TRUE(r.empty()) << r.messages.front();
            // The next save: the damaged file stays as it is.
            (k == 0 ? good.yp_unread : good.fcs_unread) = unread;
            const LibReport saved = k == 0 ? save_yp_lib(good, path) : save_fcs_lib(good, path);
            EXPECT_EQ(saved.ok, !shape.damaged);
            if (shape.damaged) {
                EXPECT_EQ(ReadBytes(path), bytes);
            }
            EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
        }
    }
}

// Records after "</over>" (another program appended them to the file) are
// not read: the file is damaged, said with their count, and the next save
// keeps it as the backup, records and all. Blank lines or other text after
// the end lose no record.
TEST_F(LabLibraryFiles, RecordsAfterTheEndMakeTheFileDamaged)
{
    const Lines reagents = Join({{"h"}, YpRecord("A(固体)"), {"</over>"}});
    const Lines equations = Join({{"h"}, FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"}), {"</over>"}});
    const struct {
        const char* what;
        Lines yp_tail, fcs_tail;
        int lost;
    } cases[] = {
        {"blank lines", {"", " "}, {""}, 0},
        {"a note", {"// 以上是全部药品"}, {"备注"}, 0},
        {"one record", YpRecord("后(固体)"), FcsRecord({"C(溶解)"}, {"D(固体)"}, {"1", "1"}), 1},
        {"two records after a blank line", Join({{""}, YpRecord("后(固体)"), YpRecord("再(固体)")}),
         Join({{""}, FcsRecord({"C(溶解)"}, {"D(固体)"}, {"1", "1"}), FcsRecord({}, {"E(气体)"}, {"2"})}), 2},
        {"a record cut short and a second end", Join({{"</next>", "后(固体)"}, {"</over>"}}),
         Join({{"</next>", "方程式"}, {"</over>"}}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 2; ++k) {
            const std::string& path = k == 0 ? yp : fcs;
            const Lines& head = k == 0 ? reagents : equations;
            WriteLines(path, Join({head, k == 0 ? c.yp_tail : c.fcs_tail}));
            const std::string bytes = ReadBytes(path);
            std::filesystem::remove(path + ".bak");
            ChemLibrary read;
            const LibReport r = k == 0 ? load_yp_lib(read, path) : load_fcs_lib(read, path);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(read.allyp_count() + read.allfcs_count(), 1);
            EXPECT_EQ(k == 0 ? read.yp_keep_backup : read.fcs_keep_backup, c.lost > 0);
            if (c.lost == 0) {
                EXPECT_TRUE(r.empty()) << r.messages.front();
                continue;
            }
            EXPECT_EQ(r.messages, std::vector<std::string>{(k == 0 ? "药品库文件" : "方程式库文件") + path + "第" +
                                                           std::to_string(head.size()) + "行的结束标记</over>之后还有" +
                                                           std::to_string(c.lost) + "条记录没有读入。"});
            ASSERT_TRUE((k == 0 ? save_yp_lib(read, path) : save_fcs_lib(read, path)).ok);
            EXPECT_EQ(ReadBytes(path + ".bak"), bytes) << "the records after the end are kept in the backup";
        }
    }
}

// Each damaged record is dropped, reading goes on at the next "</next>", and
// one message names the first bad line and the count of lost records.
TEST_F(LabLibraryFiles, DamagedRecordsAreDroppedAndReported)
{
    Lines bad1 = YpRecord("坏1(固体)", "五十八"); // not a number: line 6 of the file
    Lines bad2 = YpRecord("坏2(固体)", "58", "INF");
    Lines cut = YpRecord("断(固体)");
    cut.resize(7); // the next marker is swallowed as a value, then a number fails
    WriteLines(yp, Join({{"h"}, YpRecord("A(固体)"), bad1, YpRecord("B(固体)"), bad2, cut, YpRecord("C(固体)"),
                         YpRecord("D(固体)")}));
    // No "</over>": the file ends early, which is said too.
    LibReport r = load_yp_lib(lib, yp);
    EXPECT_EQ(YpNames(lib), (std::vector<std::string>{"A(固体)", "B(固体)", "C(固体)", "D(固体)"}));
    EXPECT_EQ(r.messages,
              (std::vector<std::string>{"药品库文件" + yp + "第18行格式不正确，有3条记录没有读入。",
                                        "药品库文件" + yp + "在第86行就结束了，没有结束标记</over>，文件不完整。"}));
    EXPECT_TRUE(lib.yp_keep_backup);

    // A record cut off by the end of the file (AFileCutShortIsSaidToEndEarly);
    // a negative count.
    Lines tail = YpRecord("E(固体)");
    tail.resize(9);
    WriteLines(yp, Join({{"h"}, YpRecord("A(固体)"), tail}));
    r = load_yp_lib(lib, yp);
    EXPECT_EQ(YpNames(lib), std::vector<std::string>{"A(固体)"});
    EXPECT_EQ(r.messages, std::vector<std::string>{"药品库文件" + yp +
                                                   "在第23行就结束了，没有结束标记</over>，文件不完整：最后一种药品只有"
                                                   "一部分，没有读入。"});

    Lines negative = FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"});
    negative[2] = "-1";
    Lines huge = FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"});
    huge[3] = "2000000000";
    WriteLines(fcs, Join({{"h"}, negative, huge, FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"}), {"</over>"}}));
    r = load_fcs_lib(lib, fcs);
    EXPECT_EQ(lib.allfcs_count(), 1);
    EXPECT_EQ(r.messages, std::vector<std::string>{"方程式库文件" + fcs + "第4行格式不正确，有2条记录没有读入。"});
    EXPECT_TRUE(lib.fcs_keep_backup);
    WriteLines(fcs, Join({{"h"}, FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"}), {"</over>"}}));
    EXPECT_TRUE(load_fcs_lib(lib, fcs).empty());
    EXPECT_FALSE(lib.fcs_keep_backup);
}

// A library cut short (a copy that stopped, a disk that was full) ends
// before its end marker: that is said with the line it ends at, and the
// next save keeps it as the backup. Where the end falls inside a record,
// its last line included (the writer ends every line with CR LF), that
// record is not read: a number cut there would read as another number.
TEST_F(LabLibraryFiles, AFileCutShortIsSaidToEndEarly)
{
    WriteLines(yp, Join({{"h"}, YpRecord("A(固体)"), YpRecord("B(固体)", "58.44", "2.165", "36"), {"</over>"}}));
    const std::string whole = ReadBytes(yp);
    const size_t second = whole.find("</next>", whole.find("</next>") + 1);
    const size_t last_line = whole.rfind("36\r\n");
    const std::string ended = "药品库文件" + yp + "在第";
    const struct {
        const char* what;
        size_t length;
        std::vector<std::string> names;
        std::string said; // after "药品库文件<file>在第"
    } cuts[] = {
        {"inside the second record", second + 30, {"A(固体)"},
         "18行就结束了，没有结束标记</over>，文件不完整：最后一种药品只有一部分，没有读入。"},
        {"inside the second record's last line", last_line + 1, {"A(固体)"},
         "27行就结束了，没有结束标记</over>，文件不完整：最后一种药品只有一部分，没有读入。"},
        {"after the second record's last line", last_line + 4, {"A(固体)", "B(固体)"},
         "27行就结束了，没有结束标记</over>，文件不完整。"},
        {"inside the end marker", whole.size() - 4, {"A(固体)", "B(固体)"},
         "28行就结束了，没有结束标记</over>，文件不完整。"},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        WriteBytes(yp, whole.substr(0, cut.length));
        ChemLibrary read;
        const LibReport r = load_yp_lib(read, yp);
        EXPECT_EQ(YpNames(read), cut.names);
        EXPECT_EQ(r.messages, std::vector<std::string>{ended + cut.said});
        EXPECT_TRUE(read.yp_keep_backup);
        EXPECT_FALSE(read.yp_unread);
    }
    WriteBytes(yp, whole);
    EXPECT_TRUE(load_yp_lib(lib, yp).empty());
    EXPECT_EQ(lib.allyp_count(), 2);
}

TEST_F(LabLibraryFiles, BytesThatAreNotCodePage936DamageOnlyTheirRecord)
{
    WriteLines(yp, Join({{"h"}, YpRecord("A(固体)"), YpRecord("REMARK(固体)"), YpRecord("B(固体)"), {"</over>"}}));
    std::string bytes = ReadBytes(yp);
    const size_t at = bytes.find("REMARK");
    bytes.replace(at, 6, "\xff\xff");
    WriteBytes(yp, bytes);
    const LibReport r = load_yp_lib(lib, yp);
    EXPECT_EQ(YpNames(lib), (std::vector<std::string>{"A(固体)", "B(固体)"}));
    EXPECT_EQ(r.messages, std::vector<std::string>{"药品库文件" + yp + "第16行格式不正确，有1条记录没有读入。"});
}

TEST_F(LabLibraryFiles, SidesBeyondTenAreReadPast)
{
    Lines reactants, products, coefs;
    for (int i = 0; i < 12; ++i)
        reactants.push_back("R" + std::to_string(i) + "(溶解)");
    for (int i = 0; i < 11; ++i)
        products.push_back("P" + std::to_string(i) + "(固体)");
    for (int i = 0; i < 23; ++i)
        coefs.push_back(std::to_string(i + 1));
    WriteLines(fcs, Join({{"h"}, FcsRecord(reactants, products, coefs), FcsRecord({"A(溶解)"}, {}, {"1"}),
                          {"</over>"}}));
    ASSERT_TRUE(load_fcs_lib(lib, fcs).empty());
    ASSERT_EQ(lib.allfcs_count(), 2);
    const FANGCHENGSHI& f = lib.allfcs[0];
    EXPECT_EQ(f.fyw_count, 10);
    EXPECT_EQ(f.scw_count, 10);
    EXPECT_EQ(f.fyw[9], "R9(溶解)");
    EXPECT_EQ(f.scw[9], "P9(固体)");
    EXPECT_EQ(f.fyw_xs[9], 10);
    EXPECT_EQ(f.scw_xs[0], 13); // the reactants' eleventh and twelfth coefficients were read past
    EXPECT_EQ(f.scw_xs[9], 22);
    EXPECT_EQ(lib.allfcs[1].fyw[0], "A(溶解)");
}

// A side that claims far more species than the writer ever writes (ten
// times its ten) is damage at its count line, found before the names are
// read: the records its claim would run over are read as they stand. A
// claim of a hundred is still read past.
TEST_F(LabLibraryFiles, ASideClaimedFarBeyondTheWriterIsDamageAtItsCount)
{
    Lines good;
    for (int i = 0; i < 30; ++i) {
        const Lines r = FcsRecord({"A" + std::to_string(i) + "(溶解)"}, {"B(固体)"}, {"1", "1"});
        good.insert(good.end(), r.begin(), r.end());
    }
    for (const auto& [reactants, products, line] :
         {std::tuple{"101", "0", 4}, std::tuple{"0", "101", 5}, std::tuple{"2147483647", "1", 4}}) {
        SCOPED_TRACE(std::string(reactants) + " " + products);
        WriteLines(fcs, Join({{"h", "</next>", "方程式", reactants, products}, good, {"</over>"}}));
        const LibReport r = load_fcs_lib(lib, fcs);
        ASSERT_EQ(lib.allfcs_count(), 30);
        EXPECT_EQ(lib.allfcs[0].fyw[0], "A0(溶解)");
        EXPECT_EQ(r.messages, std::vector<std::string>{"方程式库文件" + fcs + "第" + std::to_string(line) +
                                                       "行格式不正确，有1条记录没有读入。"});
    }
    Lines names, coefs;
    for (int i = 0; i < 100; ++i) {
        names.push_back("R" + std::to_string(i) + "(溶解)");
        coefs.push_back("1");
    }
    WriteLines(fcs, Join({{"h"}, FcsRecord(names, {}, coefs), good, {"</over>"}}));
    ASSERT_TRUE(load_fcs_lib(lib, fcs).empty());
    ASSERT_EQ(lib.allfcs_count(), 31);
    EXPECT_EQ(lib.allfcs[0].fyw_count, 10);
    EXPECT_EQ(lib.allfcs[1].fyw[0], "A0(溶解)");
}

TEST_F(LabLibraryFiles, OnlyTheFirst5000RecordsAreRead)
{
    Lines all{"h"};
    for (int i = 0; i < kMaxYp + 2; ++i) {
        Lines r = YpRecord("X" + std::to_string(i) + "(固体)");
        all.insert(all.end(), r.begin(), r.end());
    }
    all.push_back("</over>");
    WriteLines(yp, all);
    LibReport r = load_yp_lib(lib, yp);
    EXPECT_EQ(lib.allyp_count(), kMaxYp);
    EXPECT_EQ(lib.allyp[kMaxYp - 1].name, "X4999(固体)");
    EXPECT_EQ(r.messages, std::vector<std::string>{"药品库中的药品超过5000种，只读入了前5000种。"});
    EXPECT_TRUE(lib.yp_keep_backup);
}

TEST_F(LabLibraryFiles, NumbersTheSimulationCannotUseAreKeptAndReportedOnce)
{
    WriteLines(yp, Join({{"h"}, YpRecord("A(固体)"), YpRecord("B(固体)", "0"), YpRecord("C(液体)", "18", "0"),
                         YpRecord("D(气体)", "2", "0"), YpRecord("E(固体)", "1", "1", "-1"), {"</over>"}}));
    LibReport r = load_yp_lib(lib, yp);
    EXPECT_EQ(lib.allyp_count(), 5);
    EXPECT_EQ(lib.allyp[1].mol_mass, 0);
    EXPECT_EQ(r.messages, std::vector<std::string>{"药品库中有3种药品的数据不合理（第一种在第15行），请用药品编辑器检查。"});
    EXPECT_FALSE(lib.yp_keep_backup);

    WriteLines(fcs, Join({{"h"}, FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"}),
                          FcsRecord({"A(溶解)"}, {"B(固体)"}, {"0", "1"}),
                          FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "-2"}),
                          FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"}, "0"),
                          FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"}, "1", "101"),
                          FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"}, "1", "-0.5"),
                          FcsRecord({"A(溶解)"}, {"B(固体)"}, {"1", "1"}, "1", "100"), {"</over>"}}));
    r = load_fcs_lib(lib, fcs);
    EXPECT_EQ(lib.allfcs_count(), 7);
    EXPECT_EQ(r.messages,
              std::vector<std::string>{"方程式库中有5个方程式的数据不合理（第一个在第19行），请用方程式编辑器检查。"});
}

// --- Writers --------------------------------------------------------------

TEST_F(LabLibraryFiles, WritersNormaliseAndWriteTheLayout)
{
    // An empty table: the header and "</over>".
    ASSERT_TRUE(save_yp_lib(lib, yp).ok);
    EXPECT_EQ(ReadBytes(yp), "//-----Tesmora\xd2\xa9\xc6\xb7\xbf\xe2-----\r\n</over>\r\n");

    YAOPIN indicator = labkit::Reagent("酚酞(指示剂)", 318.32, 0.5);
    indicator.state = "指示剂";
    AddReagent(lib, indicator);
    AddReagent(lib, labkit::Reagent("A(气体)", 2, 0.00001));
    AddReagent(lib, labkit::Reagent("B(气体)", 2, 0.000009));
    AddReagent(lib, labkit::Reagent("C(固体)", 2, 0.001));
    AddReagent(lib, labkit::Reagent("D(液体)", 2, 0.0009));
    AddReagent(lib, labkit::Reagent("E(溶解)", 2, 3));
    AddReagent(lib, labkit::Reagent("F(离子)", 2, 3));
    YAOPIN remark = labkit::Reagent("G(固体)", 1.5);
    remark.remark = "第一行\r\n第二行";
    AddReagent(lib, remark);
    LibReport r = save_yp_lib(lib, yp);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.empty());
    auto density = [&](int i) { return lib.allyp[i].density; };
    EXPECT_EQ(lib.allyp[0].state, "指示剂"); // other suffixes keep state and density
    EXPECT_EQ(density(0), 0.5);
    EXPECT_EQ(density(1), 0.00001);
    EXPECT_EQ(density(2), 0.0013);
    EXPECT_EQ(density(3), 0.001);
    EXPECT_EQ(density(4), 1.0);
    EXPECT_EQ(density(5), 0);
    EXPECT_EQ(density(6), 0);
    EXPECT_EQ(lib.allyp[1].state, "气体");
    EXPECT_EQ(lib.allyp[5].state2, "溶解");
    EXPECT_EQ(lib.allyp[3].spare_real, (std::array<double, 2>{100, 1000}));

    const Lines back = test::FileLines(yp);
    ASSERT_EQ(back.size(), 2u + 13 * 8);
    const Lines g(back.begin() + 1 + 13 * 7, back.begin() + 1 + 13 * 8);
    EXPECT_EQ(g, (Lines{"</next>", "G(固体)", "G(固体)", "1.5", "0", "固体", "固体", "0", "1", "100", "1000",
                        "第一行  第二行", "0"}));
    EXPECT_EQ(back.back(), "</over>");
}

TEST_F(LabLibraryFiles, ReagentNamesAreCheckedFromTheEnd)
{
    struct Case {
        const char* typed;
        const char* saved;
        bool fault;
    };
    for (const Case& c : {Case{"NaCl(固体)  ", "NaCl(固体)", false}, Case{"NaCl(固体) x", "NaCl(固体)", true},
                          Case{"NaCl(固体)x", "NaCl(固体)x", true}, Case{"NaCl(固体)", "NaCl(固体)", false},
                          Case{"NaCl  ", "NaCl  ", true}, Case{"a", "a", false}, Case{")", ")", false}}) {
        std::string name = c.typed;
        EXPECT_EQ(normalise_yp_name(name), !c.fault) << c.typed;
        EXPECT_EQ(name, c.saved) << c.typed;
    }
    AddReagent(lib, labkit::Reagent("NaCl(固体) x", 58.44));
    AddReagent(lib, labkit::Reagent("KCl(固体)", 74.55));
    AddReagent(lib, labkit::Reagent("K(固体)x", 39.1));
    const LibReport r = save_yp_lib(lib, yp);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"药品名称输入错误", "药品名称输入错误"}));
    EXPECT_EQ(find_yp(lib, "NaCl(固体)"), 0); // the lookup follows the new name
    EXPECT_EQ(find_yp(lib, "K(固体)x"), 2);

    // A line break in a name is saved as a blank, and the name is checked
    // as it will read back: a second save gives the same file.
    ChemLibrary broken;
    AddReagent(broken, labkit::Reagent("O2(气体)\r\x01", 32));
    save_yp_lib(broken, yp);
    EXPECT_EQ(broken.allyp[0].name, "O2(气体)");
    const std::string first = ReadBytes(yp);
    ChemLibrary again;
    load_yp_lib(again, yp);
    save_yp_lib(again, yp);
    EXPECT_EQ(ReadBytes(yp), first);
}

TEST_F(LabLibraryFiles, EquationWriterNamesByPositionAndSettlesModeAndType)
{
    auto add = [&](FANGCHENGSHI f) { AddEquation(lib, std::move(f)); };
    add(labkit::Equation({{"A(溶解)", 1}}, {{"B(固体)", 1}}, "可逆"));
    FANGCHENGSHI noReactants = labkit::Equation({}, {{"H2(气体)", 2}}, "单向 ");
    add(noReactants);
    FANGCHENGSHI extended = labkit::Equation({{"Ag+(离子)", 1}, {"Cl-(离子)", 1}}, {{"AgCl(固体)", 1}}, "随便");
    extended.type = "扩展";
    add(extended);
    FANGCHENGSHI plain = labkit::Equation({{"A(溶解)", 1}}, {{"C(固体)", 1}});
    plain.type = "别的";
    add(plain);
    FANGCHENGSHI keepExtended = labkit::Equation({{"A(溶解)", 1}}, {{"D(固体)", 1}});
    keepExtended.type = "扩展";
    add(keepExtended);
    lib.allfcs.remove(0); // delete the first equation, then save
    ASSERT_TRUE(save_fcs_lib(lib, fcs).ok);
    ASSERT_EQ(lib.allfcs_count(), 4);
    EXPECT_EQ(lib.allfcs[0].name, "方程式0");
    EXPECT_EQ(lib.allfcs[3].name, "方程式3");
    EXPECT_EQ(lib.allfcs[0].mode, "单向");
    EXPECT_EQ(lib.allfcs[1].mode, "单向");
    EXPECT_EQ(lib.allfcs[1].type, "离子");
    EXPECT_EQ(lib.allfcs[2].type, "普通");
    EXPECT_EQ(lib.allfcs[3].type, "扩展");

    const Lines back = test::FileLines(fcs);
    ASSERT_GE(back.size(), 16u);
    const Lines first(back.begin() + 1, back.begin() + 1 + 15);
    EXPECT_EQ(first, (Lines{"</next>", "方程式0", "0", "1", "H2(气体)", "2", "0", "", "1", "1", "单向", "普通", "",
                            "", ""}));

    // Saving twice writes the same file.
    const std::string once = ReadBytes(fcs);
    ASSERT_TRUE(save_fcs_lib(lib, fcs).ok);
    EXPECT_EQ(ReadBytes(fcs), once);
}

TEST_F(LabLibraryFiles, AFailedSaveKeepsTheOldFile)
{
    AddReagent(lib, labkit::Reagent("NaCl(固体)", 58.44));
    ASSERT_TRUE(save_yp_lib(lib, yp).ok);
    const std::string good = ReadBytes(yp);

    AddReagent(lib, labkit::Reagent("笑\xF0\x9F\x98\x80(固体)", 1)); // not in code page 936
    LibReport r = save_yp_lib(lib, yp);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"不能保存药品库文件：" + yp + "\n药品“笑\xF0\x9F\x98\x80(固体)”中有不能保存到文件里的字符。"});
    EXPECT_EQ(ReadBytes(yp), good);
    EXPECT_EQ(dir.FileCount(), 1); // no temporary left behind

    lib.allyp.remove(1);
    std::filesystem::create_directory(dir / "folder");
    r = save_yp_lib(lib, dir / "folder");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"不能保存药品库文件：" + dir / "folder" + "\n这是一个文件夹。"});
    r = save_fcs_lib(lib, dir / "folder");
    EXPECT_EQ(r.messages, std::vector<std::string>{"不能保存方程式库文件：" + dir / "folder" + "\n这是一个文件夹。"});
}

TEST_F(LabLibraryFiles, TheFirstSaveAfterADamagedReadKeepsABackup)
{
    WriteLines(yp, Join({{"h"}, YpRecord("A(固体)"), YpRecord("坏(固体)", "x"), {"</over>"}}));
    const std::string damaged = ReadBytes(yp);
    ASSERT_FALSE(load_yp_lib(lib, yp).empty());
    ASSERT_TRUE(save_yp_lib(lib, yp).ok);
    EXPECT_EQ(ReadBytes(yp + ".bak"), damaged);
    AddReagent(lib, labkit::Reagent("B(固体)", 1));
    ASSERT_TRUE(save_yp_lib(lib, yp).ok); // the second save leaves the backup alone
    EXPECT_EQ(ReadBytes(yp + ".bak"), damaged);
    ASSERT_TRUE(load_yp_lib(lib, yp).empty());
    EXPECT_EQ(lib.allyp_count(), 2);
}

// A backup that is already there is the teacher's own good copy: the save
// after a damaged read leaves it byte for byte and keeps the damaged file
// under the next free name, which it says. When no backup can be written the
// save stops, and its message names the backup, not the library.
TEST_F(LabLibraryFiles, ABackupNeverReplacesAFileAndItsFailureNamesTheBackup)
{
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "reagents" : "equations");
        const std::string path = k == 0 ? yp : fcs;
        const std::string word = k == 0 ? "药品库" : "方程式库";
        auto damage = [&] {
            WriteLines(path, k == 0 ? Join({{"h"}, YpRecord("A(固体)"), YpRecord("坏(固体)", "x"), {"</over>"}})
                                    : Join({{"h"}, FcsRecord({"A(固体)"}, {"B(气体)"}, {"1", "1"}),
                                            FcsRecord({"A(固体)"}, {"B(气体)"}, {"x", "1"}), {"</over>"}}));
            ChemLibrary read;
            EXPECT_FALSE((k == 0 ? load_yp_lib(read, path) : load_fcs_lib(read, path)).empty());
            return read;
        };
        auto save = [&](ChemLibrary& l) { return k == 0 ? save_yp_lib(l, path) : save_fcs_lib(l, path); };
        WriteBytes(path + ".bak", "老师自己保存的好文件");
        WriteBytes(path + ".2.bak", "another copy");

        ChemLibrary read = damage();
        const std::string damaged = ReadBytes(path);
        LibReport r = save(read);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(ReadBytes(path + ".bak"), "老师自己保存的好文件");
        EXPECT_EQ(ReadBytes(path + ".2.bak"), "another copy");
        EXPECT_EQ(ReadBytes(path + ".3.bak"), damaged);
        EXPECT_EQ(r.notes, Lines{word + "文件读入时有损坏的数据，原来的文件已经另存为：" + path + ".3.bak"});
        EXPECT_TRUE(r.messages.empty());

        // No folder to write the backup in: the save stops before the library.
        read = damage();
        const auto names_before = test::FolderNames(dir.path().string());
        {
            test::WithFilePermissions as_a_user;
            ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
            r = save(read);
            ::chmod(dir.path().c_str(), 0755);
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, Lines{"不能建立" + word + "文件的备份：" + path + ".4.bak\n无法建立文件：没有访问权限。\n" +
                                    word + "没有保存，" + word + "文件没有改变。"});
        EXPECT_EQ(ReadBytes(path), damaged);
        EXPECT_EQ(test::FolderNames(dir.path().string()), names_before);
        for (const char* n : {".bak", ".2.bak", ".3.bak", ".4.bak"})
            std::filesystem::remove(path + n);
    }
}

// When every name a backup may take is taken, the save stops and says so; it
// does not name the last of them as if that could not be made.
TEST_F(LabLibraryFiles, WhenEveryBackupNameIsTakenTheSaveSaysSo)
{
    WriteLines(yp, Join({{"h"}, YpRecord("A(固体)"), YpRecord("坏(固体)", "x"), {"</over>"}}));
    ChemLibrary read;
    EXPECT_FALSE(load_yp_lib(read, yp).empty());
    const std::string damaged = ReadBytes(yp);
    for (int n = 1; n <= platform::kBackupNames; ++n)
        WriteBytes(platform::BackupName(yp, n), "a teacher's copy");
    const LibReport r = save_yp_lib(read, yp);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, Lines{"不能建立药品库文件的备份：" + yp +
                                "\n备份文件“allyp.txt.bak”到“allyp.txt.999.bak”都已经存在，请删除一些旧的备份。\n"
                                "药品库没有保存，药品库文件没有改变。"});
    EXPECT_EQ(ReadBytes(yp), damaged);
    EXPECT_EQ(dir.FileCount(), 1 + platform::kBackupNames);
}

std::string RandomText(std::mt19937& rng)
{
    static const std::vector<std::string> pieces{"a", "Z", "9", " ", "(", ")", "化", "学", "·", "-", "+", "</next>",
                                                 "</over>", "，", "Ⅱ"};
    std::string s;
    const int n = static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i)
        s += pieces[rng() % pieces.size()];
    return s;
}

double RandomReal(std::mt19937& rng)
{
    std::uniform_real_distribution<double> mant(-10, 10);
    std::uniform_int_distribution<int> exp10(-20, 20);
    return rng() % 5 == 0 ? static_cast<double>(static_cast<int>(rng() % 2000) - 1000)
                          : mant(rng) * std::pow(10.0, exp10(rng));
}

// Random tables written and read back are what the writer left in memory
// (reals to their 15 significant digits); a second save is byte-identical.
TEST_F(LabLibraryFiles, RandomTablesComeBackAsWritten)
{
    std::mt19937 rng(2024);
    const char* suffixes[] = {"(固体)", "(液体)", "(气体)", "(溶解)", "(离子)", "(指示剂)", ""};
    for (int i = 0; i < 300; ++i) {
        YAOPIN y;
        y.key_name = RandomText(rng);
        y.name = RandomText(rng) + suffixes[rng() % 7] + (rng() % 4 == 0 ? RandomText(rng) : "");
        y.mol_mass = RandomReal(rng);
        y.valence = RandomReal(rng);
        y.state = RandomText(rng);
        y.color = static_cast<TColor>(rng());
        y.density = RandomReal(rng);
        y.remark = RandomText(rng);
        y.solubility = RandomReal(rng);
        AddReagent(lib, y);
        FANGCHENGSHI f;
        f.fyw_count = static_cast<int32_t>(rng() % 11);
        f.scw_count = static_cast<int32_t>(rng() % 11);
        for (int j = 0; j < f.fyw_count; ++j) {
            f.fyw[j] = RandomText(rng) + suffixes[rng() % 7];
            f.fyw_xs[j] = static_cast<int32_t>(rng() % 7) - 1;
        }
        for (int j = 0; j < f.scw_count; ++j) {
            f.scw[j] = RandomText(rng) + suffixes[rng() % 7];
            f.scw_xs[j] = static_cast<int32_t>(rng() % 7) - 1;
        }
        f.heat = RandomReal(rng);
        f.condition = RandomText(rng);
        f.speed = RandomReal(rng);
        f.balance = RandomReal(rng);
        f.mode = rng() % 2 ? "可逆" : RandomText(rng);
        f.type = RandomText(rng);
        for (std::string& e : f.extra)
            e = RandomText(rng);
        AddEquation(lib, f);
    }
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope(sink);
    ASSERT_TRUE(save_yp_lib(lib, yp).ok);
    ASSERT_TRUE(save_fcs_lib(lib, fcs).ok);
    ChemLibrary back;
    load_yp_lib(back, yp);
    load_fcs_lib(back, fcs);
    ASSERT_EQ(back.allyp_count(), lib.allyp_count());
    ASSERT_EQ(back.allfcs_count(), lib.allfcs_count());
    for (int i = 0; i < lib.allyp_count(); ++i) {
        EXPECT_EQ(labkit::RecordText(back.allyp[i]), labkit::RecordText(lib.allyp[i])) << i;
        EXPECT_EQ(find_yp(back, lib.allyp[i].name), find_yp(lib, lib.allyp[i].name));
    }
    for (int i = 0; i < lib.allfcs_count(); ++i)
        EXPECT_EQ(labkit::RecordText(back.allfcs[i]), labkit::RecordText(lib.allfcs[i])) << i;
    const std::string ypBytes = ReadBytes(yp);
    const std::string fcsBytes = ReadBytes(fcs);
    ASSERT_TRUE(save_yp_lib(back, yp).ok);
    ASSERT_TRUE(save_fcs_lib(back, fcs).ok);
    EXPECT_TRUE(ReadBytes(yp) == ypBytes);
    EXPECT_TRUE(ReadBytes(fcs) == fcsBytes);
}

// The colour strengths beside the libraries: one reagent a line, its name
// (which may hold blanks) and a concentration. Comment and blank lines say
// nothing; a damaged line is skipped, and all of them are said in one
// message naming the first; the first line of a name counts.
TEST_F(LabLibraryFiles, ColourStrengthsAreReadLineByLineAndDamagedLinesSaid)
{
    const std::string path = dir / "ypyanse.txt";
    WriteLines(path, {"//-----颜色-----", "", "Fe(SCN)3(溶解) 0.001", "  Cu2+(离子)\t 0.1  ", "Fe(SCN)3(溶解) 0.3",
                      "Two words(溶解) 2", "Alone(溶解)", "0.1", "D(溶解) 0.1x", "E(溶解) 0", "F(溶解) -1",
                      "G(溶解) 1e-12", "H(溶解) 5000", "I(溶解) nan", "NOTCP936(溶解) 0.1", "   // 注释"});
    std::string bytes = ReadBytes(path);
    bytes.replace(bytes.find("NOTCP936"), 8, "\xff\xff");
    WriteBytes(path, bytes);
    lib.strengths.full["旧(溶解)"] = 1;
    const uint32_t revision = lib.revision;
    const LibReport r = load_color_strengths(lib, path);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"药品颜色浓度文件" + path + "第7行格式不正确，有9行没有读入。"});
    EXPECT_EQ(lib.strengths.full.size(), 3u);
    EXPECT_EQ(lib.strengths.full_at("Fe(SCN)3(溶解)"), 0.001);
    EXPECT_EQ(lib.strengths.full_at("Cu2+(离子)"), 0.1);
    EXPECT_EQ(lib.strengths.full_at("Two words(溶解)"), 2.0);
    EXPECT_EQ(lib.strengths.full_at("旧(溶解)"), kDefaultColorFull) << "a new read replaces the old strengths";
    EXPECT_EQ(lib.strengths.full_at("Alone(溶解)"), kDefaultColorFull);
    EXPECT_NE(lib.revision, revision) << "what was derived from the library is derived again";

    // No file is no strengths and nothing to say; anything else in its
    // place is said, and leaves no strengths either.
    const test::WithFilePermissions asAUser;
    for (const auto& f : test::MakeSpecialFiles(dir, "ypyanse.txt")) {
        lib.strengths.full["旧(溶解)"] = 1;
        LibReport special;
        {
            test::BoundedRead bound(f.what);
            special = load_color_strengths(lib, f.path);
            EXPECT_LT(bound.PeakGrowth(), test::kRefusalPeakBytes) << f.what;
        }
        EXPECT_TRUE(special.ok) << f.what;
        EXPECT_TRUE(lib.strengths.full.empty()) << f.what;
        std::string scratch;
        const std::string reason = platform::ReadFileBytes(f.path, scratch).reason;
        EXPECT_EQ(special.messages, f.kind == test::SpecialKind::Missing
                                        ? std::vector<std::string>{}
                                        : std::vector<std::string>{"不能打开药品颜色浓度文件：" + f.path + "\n" + reason + "。"})
            << f.what;
    }
}

} // namespace
} // namespace tesmora
