// The reagent library editor's rules: the checks of Add and Modify in their
// order, the filters, the name query, delete and sort, and what a save, a
// failed save and leaving without saving do to the table and the file.
#include "lab/library/FcsEditRules.h"
#include "lab/library/YpEditRules.h"
#include "lab/sim/ReagentNames.h"
#include "LibraryKit.h"
#include "lab/SaveRace.h"
#include "platform/FileStamp.h"
#include "platform/NumberText.h"
#include "support/FileCallHooks.h"
#include "support/OtherUser.h"
#include "support/SpecialFiles.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddReagent;
using labkit::Reagent;
using labkit::RecordText;

class YpEdit : public libkit::LabFixture {
protected:
    // A small library: two solids, a liquid, a gas and an indicator.
    void Small()
    {
        for (const char* n : {"NaCl(固体)", "H2O(液体)", "CO2(气体)", "Zn(固体)", "酚酞(指示剂)"})
            AddReagent(lab.lib, Reagent(n, 10));
    }
    void Show()
    {
        editor.FormShow("");
        sink.clear();
    }
    void Type(const char* name, const char* mol_mass, const char* valence, const char* solubility)
    {
        editor.Edit1 = name;
        editor.Edit2 = mol_mass;
        editor.Edit3 = valence;
        editor.Edit4 = solubility;
    }
    // The shipped libraries in the staff's shared folder, which anybody may
    // write in (StaffFolder), as the program folder; returns it.
    std::string SharedProgramFolder()
    {
        UseShippedLibraries();
        const std::string folder = test::StaffFolder(dir.path());
        std::filesystem::rename(dir.path() / "res", folder + "/res");
        ::chmod((folder + "/res").c_str(), 0777);
        return folder;
    }
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (int r = 1; r < editor.StringGrid1.row_count(); ++r)
            names.push_back(editor.StringGrid1.cell(1, r));
        return names;
    }

    YpEditRules editor{lab};
};

TEST_F(YpEdit, AddChecksInOrderAndAddsOnlyWhenAllPass)
{
    Small();
    const std::string long_name = std::string(94, 'X') + "(固体)"; // 100 bytes
    struct Case {
        const char* name;
        const char* mol_mass;
        const char* valence;
        const char* solubility;
        std::string message;
        const char* focus;
    };
    const Case cases[] = {
        {"", "", "", "", "请输入药品名称", ""},
        {"KCl(固体)", "", "", "", "请输入分子量", ""},
        {"KCl(固体)", "74.5", "", "", "请输入化合价", ""},
        {"KCl(固体)", "74.5", "1", "", "请输入此药品在20℃时的溶解度。没有溶解度的药品请输入0", ""},
        // The message says what the rule is.
        {"KCl", "74.5", "1", "34",
         "您输入的药品名称不符合Tesmora的命名规范：药品名称是化学式后面紧跟(固体)、(液体)、(气体)、(溶解)、(离子)"
         "中的一个（指示剂用(指示剂)），例如“NaCl(固体)”、“Cu2+(离子)”。请重新输入。",
         "Edit1"},
        {"KCl(固体)x", "74.5", "1", "34", kMsgYpNamingRule, "Edit1"},
        {"KCl(粉末)", "74.5", "1", "34", kMsgYpNamingRule, "Edit1"},
        {long_name.c_str(), "74.5", "1", "34", "药品名称太长，最多99个字节（一个汉字占两个字节），请重新输入。", "Edit1"},
        {"H2O(液体)", "18", "0", "0", "您输入的药品名称与药品库中的药品名称有重复，请检查输入是否正确。", "Edit1"},
        {"KCl(固体)", "abc", "1", "34", "请输入一个实数", "Edit2"},
        {"KCl(固体)", "inf", "1", "34", "请输入一个实数", "Edit2"},
        {"KCl(固体)", "0", "1", "34", "分子量必须是大于零的实数，请重新输入。", "Edit2"},
        {"KCl(固体)", "74.5", "nan", "34", "请输入一个实数", "Edit3"},
        {"KCl(固体)", "74.5", "1", "-1", "溶解度不能小于零，请重新输入。", "Edit4"},
        {"H2O(液体) x", "18", "0", "0", "添加完成。", ""}, // the suffix ends at the blank
        {"KCl(固体)", " 74.5 ", "-1", "0", "添加完成。", ""},
    };
    for (const Case& c : cases) {
        lab.lib.allyp.clear();
        Small();
        Show();
        Type(c.name, c.mol_mass, c.valence, c.solubility);
        editor.BitBtn4Click();
        EXPECT_EQ(Said(), std::vector<std::string>{c.message}) << c.name << " " << c.mol_mass;
        EXPECT_EQ(editor.focus, c.focus) << c.name;
        EXPECT_EQ(editor.table().count(), c.message == "添加完成。" ? 6 : 5) << c.name;
    }
    // The record added last, as typed, its normalised name from formula and suffix.
    const YAOPIN& added = editor.table()[5];
    EXPECT_EQ(added.name, "KCl(固体)");
    EXPECT_EQ(added.key_name, "KCl(固体)");
    EXPECT_EQ(added.mol_mass, 74.5);
    EXPECT_EQ(added.valence, -1);
    EXPECT_EQ(added.density, 0);
    EXPECT_EQ(lab.lib.allyp_count(), 5); // the laboratory's table waits for a save
}

TEST_F(YpEdit, ModifyKeepsItsOwnNameRefusesAnotherAndLeavesABadRecordAlone)
{
    Small();
    Show();
    editor.StringGrid1SelectCell(4); // Zn(固体)
    const std::string before = RecordText(editor.table()[3]);

    editor.Edit1 = "NaCl(固体)";
    editor.BitBtn5Click();
    EXPECT_EQ(LastSaid(), "您输入的药品名称与药品库中的药品名称有重复，请检查输入是否正确。");

    editor.Edit1 = "Zn(固体)";
    editor.Edit2 = "65.4x";
    editor.BitBtn5Click();
    EXPECT_EQ(LastSaid(), "请输入一个实数");
    EXPECT_EQ(editor.focus, "Edit2");
    editor.Edit2 = "65.4";
    editor.Edit4 = "-0.5";
    editor.BitBtn5Click();
    EXPECT_EQ(RecordText(editor.table()[3]), before); // nothing half-written

    editor.Edit4 = "0";
    editor.swatch = rgb(1, 2, 3);
    editor.BitBtn5Click();
    EXPECT_EQ(LastSaid(), "修改完成。");
    EXPECT_EQ(editor.table()[3].mol_mass, 65.4);
    EXPECT_EQ(editor.table()[3].color, rgb(1, 2, 3));
    EXPECT_EQ(editor.StringGrid1.row(), 4);

    editor.Edit1 = "Zn(液体)"; // renamed: found by its new name only
    editor.BitBtn5Click();
    EXPECT_EQ(editor.table().find("Zn(液体)"), 3);
    EXPECT_EQ(editor.table().find("Zn(固体)"), -1);
    EXPECT_EQ(editor.table().count(), 5);
}

TEST_F(YpEdit, QueryInEitherCaseSelectsTheFirstMatchUnderAllReagents)
{
    Small();
    AddReagent(lab.lib, Reagent("nacl(溶解)", 58.44));
    Show();
    editor.RadioButton1Click(3); // gases
    editor.Edit1 = "NACL";
    editor.BitBtn7Click();
    EXPECT_EQ(editor.filter, 0);
    EXPECT_EQ(editor.StringGrid1.row(), 1);
    EXPECT_EQ(editor.Edit1, "NaCl(固体)");
    editor.Edit1 = "z";
    editor.BitBtn7Click();
    EXPECT_EQ(editor.StringGrid1.row(), 4);
    editor.Edit1 = "Q";
    editor.BitBtn7Click();
    EXPECT_EQ(LastSaid(), "没有查找到此种药品。");
    EXPECT_EQ(editor.StringGrid1.row(), 4);
}

TEST_F(YpEdit, FiltersAndAddingUnderAFilterSelectsTheLastRow)
{
    Small();
    Show();
    editor.RadioButton1Click(1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"NaCl(固体)", "Zn(固体)"}));
    editor.RadioButton1Click(5);
    EXPECT_EQ(editor.StringGrid1.row_count(), 1); // only the header
    EXPECT_EQ(editor.StringGrid1.row(), 0);
    editor.RadioButton1Click(0);
    EXPECT_EQ(Listed().back(), "酚酞(指示剂)"); // indicators only under all reagents

    editor.RadioButton1Click(1);
    Type("O2(气体)", "32", "0", "0");
    editor.BitBtn4Click();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"NaCl(固体)", "Zn(固体)"}));
    EXPECT_EQ(editor.StringGrid1.row(), 2);
    EXPECT_EQ(editor.Edit1, "Zn(固体)"); // the edit row follows the selected row
}

TEST_F(YpEdit, EmptyTableShowsOnlyTheHeaderAndAnEmptyWhiteEditRow)
{
    editor.Edit1 = "left over";
    editor.swatch = 5;
    Show();
    EXPECT_EQ(editor.StringGrid1.row_count(), 1);
    EXPECT_EQ(editor.StringGrid1.cell(1, 0), "药品名称");
    EXPECT_EQ(editor.StringGrid1.row(), 0);
    EXPECT_EQ(editor.Edit1, "");
    EXPECT_EQ(editor.swatch, kWhite);
    sink.answers.push_back(platform::Answer::Ok);
    editor.BitBtn6Click(); // nothing to delete: nothing asked
    EXPECT_TRUE(Said().empty());
}

TEST_F(YpEdit, DeleteAsksFirstAndSortOrdersTheWholeTable)
{
    Small();
    Show();
    editor.StringGrid1SelectCell(2);
    sink.answers.push_back(platform::Answer::Cancel);
    editor.BitBtn6Click();
    EXPECT_EQ(editor.table().count(), 5);
    EXPECT_EQ(sink.entries.back().caption, "提示");
    sink.answers.push_back(platform::Answer::Ok);
    editor.BitBtn6Click();
    EXPECT_EQ(LastSaid(), "删除完成。");
    EXPECT_EQ(editor.table().find("H2O(液体)"), -1);

    editor.RadioButton1Click(1);
    editor.BitBtn8Click();
    EXPECT_EQ(LastSaid(), "排序完成。");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"NaCl(固体)", "Zn(固体)"}));
    std::vector<std::string> all;
    for (const YAOPIN& y : editor.table())
        all.push_back(y.name);
    EXPECT_EQ(all, (std::vector<std::string>{"CO2(气体)", "NaCl(固体)", "Zn(固体)", "酚酞(指示剂)"}));
}

TEST_F(YpEdit, AFullTableRefusesAnotherReagent)
{
    for (int i = 0; i < kMaxYp; ++i)
        AddReagent(lab.lib, Reagent("R" + std::to_string(i) + "(固体)", 10));
    Show();
    Type("KCl(固体)", "74.5", "1", "34");
    editor.BitBtn4Click();
    EXPECT_EQ(LastSaid(), "药品库中已经有5000种药品，不能再添加。");
    EXPECT_EQ(editor.table().count(), kMaxYp);
}

TEST_F(YpEdit, SaveWritesTheFileAndThenReplacesTheLaboratorysTable)
{
    Small();
    Show();
    const uint32_t revision = lab.lib.revision;
    Type("KCl(固体)  ", "74.5", "1", "34");
    editor.BitBtn4Click();
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(LastSaid(), "保存完成。");
    ASSERT_EQ(lab.lib.allyp_count(), 6);
    const YAOPIN& saved = lab.lib.allyp[5];
    EXPECT_EQ(saved.name, "KCl(固体)"); // blanks after the suffix cut by the save
    EXPECT_EQ(saved.state, "固体");
    EXPECT_EQ(saved.density, 1.0);
    EXPECT_EQ(find_yp(lab.lib, "KCl(固体)"), 5);
    EXPECT_GT(lab.lib.revision, revision);
    EXPECT_EQ(editor.StringGrid1.cell(1, 6), "KCl(固体)");

    Laboratory reread;
    EXPECT_TRUE(load_yp_lib(reread.lib, YpFile()).empty());
    YAOPIN expected = saved;
    expected.flag = 0; // the editor's mark is not stored
    EXPECT_EQ(RecordText(reread.lib.allyp[5]), RecordText(expected));
}

TEST_F(YpEdit, LeavingWithoutSavingKeepsTableAndFileByteForByte)
{
    UseShippedLibraries();
    const std::string file = test::ReadBytes(YpFile());
    const std::string table = RecordText(lab.lib.allyp[0]);
    const int count = lab.lib.allyp_count();
    Show();
    editor.StringGrid1SelectCell(1);
    editor.Edit2 = "19";
    editor.BitBtn5Click();
    editor.BitBtn8Click();
    sink.answers.push_back(platform::Answer::Ok);
    editor.BitBtn6Click();
    EXPECT_EQ(lab.lib.allyp_count(), count);
    EXPECT_EQ(RecordText(lab.lib.allyp[0]), table);
    EXPECT_EQ(test::ReadBytes(YpFile()), file);
}

// Closing the editor (its close box, "取消", Esc) with changes that were not
// saved asks "保存修改吗？": "是" saves and closes (not when the save fails),
// "否" closes and drops them, "取消" keeps the editor open. Without unsaved
// changes, also right after a save, nothing is asked.
TEST_F(YpEdit, ClosingWithUnsavedChangesAsksWhetherToSave)
{
    const struct {
        const char* what;
        bool change;
        int answer; // 0: no question expected
        bool closes;
        bool saved;
    } cases[] = {
        {"nothing changed", false, 0, true, false},
        {"是", true, platform::Answer::Yes, true, true},
        {"否", true, platform::Answer::No, true, false},
        {"取消", true, platform::Answer::Cancel, false, false},
    };
    UseShippedLibraries();
    const std::string file = test::ReadBytes(YpFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(YpFile(), file);
        ASSERT_TRUE(load_yp_lib(lab.lib, YpFile()).empty());
        Show();
        if (c.change) {
            Type("RbF(固体)", "104.5", "1", "300");
            editor.BitBtn4Click();
            ASSERT_EQ(LastSaid(), "添加完成。");
            sink.clear();
        }
        if (c.answer)
            sink.answers = {c.answer};
        EXPECT_EQ(editor.FormCloseQuery(), c.closes);
        ASSERT_EQ(sink.entries.empty(), c.answer == 0);
        if (c.answer) {
            EXPECT_EQ(sink.entries[0].text, "保存修改吗？");
            EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::YesNoCancel);
        }
        EXPECT_EQ(test::ReadBytes(YpFile()) != file, c.saved);
        EXPECT_EQ(find_yp(lab.lib, "RbF(固体)") >= 0, c.saved);
        EXPECT_EQ(editor.table().find("RbF(固体)") >= 0, c.change) << "the editor keeps what it holds";
    }
    // After "保存" the changes are saved: nothing to ask.
    Show();
    Type("CsI(固体)", "259.8", "1", "85");
    editor.BitBtn4Click();
    ASSERT_EQ(LastSaid(), "添加完成。");
    ASSERT_TRUE(editor.BitBtn1Click());
    sink.clear();
    EXPECT_TRUE(editor.FormCloseQuery());
    EXPECT_TRUE(sink.entries.empty());
}

// Two reactbench windows on one reagent library. Each editor's save keeps
// what the other window saved meanwhile (its new, changed and deleted
// reagents) with its own changes on top, and says so; where both changed one
// reagent it asks, and "否" leaves the file as the other window saved it. A
// file that another program damaged meanwhile is asked about too, saying it
// is damaged, and kept as a backup when replaced.
TEST_F(YpEdit, ASaveKeepsWhatAnotherWindowSavedMeanwhile)
{
    Small();
    Show();
    ASSERT_TRUE(editor.BitBtn1Click());
    Laboratory other_lab;
    other_lab.app_dir = lab.app_dir;
    ASSERT_TRUE(load_yp_lib(other_lab.lib, YpFile()).empty());
    YpEditRules other(other_lab);
    other.FormShow("");
    auto select = [](YpEditRules& e, const char* name) {
        for (int r = 1; r < e.StringGrid1.row_count(); ++r)
            if (e.StringGrid1.cell(1, r) == name)
                e.StringGrid1SelectCell(r);
        ASSERT_EQ(e.Edit1, name);
    };
    auto file_names = [&] {
        Laboratory reread;
        EXPECT_TRUE(load_yp_lib(reread.lib, YpFile()).empty());
        std::vector<std::string> names;
        for (const YAOPIN& y : reread.lib.allyp)
            names.push_back(y.name + " " + platform::FormatReal(y.mol_mass));
        return names;
    };

    // The other window adds KCl, changes Zn and deletes CO2, and saves.
    other.Edit1 = "KCl(固体)", other.Edit2 = "74.5", other.Edit3 = "1", other.Edit4 = "34";
    other.BitBtn4Click();
    select(other, "Zn(固体)");
    other.Edit2 = "65.4";
    other.BitBtn5Click();
    select(other, "CO2(气体)");
    sink.answers = {platform::Answer::Ok};
    other.BitBtn6Click();
    ASSERT_TRUE(other.BitBtn1Click());

    // This window, open all along, adds NaOH and changes water.
    Type("NaOH(固体)", "40", "1", "109");
    editor.BitBtn4Click();
    select(editor, "H2O(液体)");
    editor.Edit2 = "18";
    editor.BitBtn5Click();
    sink.clear();
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(Said(), (std::vector<std::string>{"药品库文件在这个窗口读入之后，已被另一个窗口保存过。那里保存的药品已经"
                                                 "和您的修改合并，一起保存了。",
                                                 "保存完成。"}));
    const std::vector<std::string> merged{"NaCl(固体) 10", "H2O(液体) 18", "Zn(固体) 65.4", "酚酞(指示剂) 10",
                                          "NaOH(固体) 40", "KCl(固体) 74.5"};
    EXPECT_EQ(file_names(), merged);
    EXPECT_EQ(editor.StringGrid1.row_count(), 7) << "the list shows the merged library";
    EXPECT_EQ(lab.lib.allyp_count(), 6);

    // Both change NaCl, the other window first.
    select(other, "NaCl(固体)");
    other.Edit2 = "58.44";
    other.BitBtn5Click();
    ASSERT_TRUE(other.BitBtn1Click());
    select(editor, "NaCl(固体)");
    editor.Edit2 = "60";
    editor.BitBtn5Click();
    sink.clear();
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(editor.BitBtn1Click());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::YesNo);
    EXPECT_NE(sink.entries[0].text.find("1种药品两边都作了不同的修改（第一种是“NaCl(固体)”）"), std::string::npos)
        << sink.entries[0].text;
    EXPECT_EQ(file_names()[0], "NaCl(固体) 58.44");
    sink.answers = {platform::Answer::Yes};
    EXPECT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(file_names()[0], "NaCl(固体) 60");

    // Only this window saved: no question.
    sink.clear();
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(Said(), std::vector<std::string>{"保存完成。"});

    // Another program leaves a file that holds no record: it could not be
    // read at all, and is not replaced.
    const std::string saved = test::ReadBytes(YpFile());
    test::WriteBytes(YpFile(), "h\r\nNaCl(固体)\r\n");
    sink.clear();
    EXPECT_FALSE(editor.BitBtn1Click());
    EXPECT_EQ(Said(), std::vector<std::string>{"药品库文件" + YpFile() +
                                               "没有读入，保存会替换其中的全部药品，所以没有保存。"
                                               "请检查这个文件，然后重新打开药品编辑器。"});
    EXPECT_EQ(test::ReadBytes(YpFile()), "h\r\nNaCl(固体)\r\n");

    // Or one cut short, which cannot be read whole: asked.
    const std::string cut = saved.substr(0, saved.size() / 2);
    test::WriteBytes(YpFile(), cut);
    sink.clear();
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(editor.BitBtn1Click());
    ASSERT_EQ(sink.entries.size(), 1u);
    const std::string damaged = "药品库文件“" + YpFile() +
                                "”在这个窗口读入或上次保存之后，已被另一个窗口或程序换成了一个损坏的文件，"
                                "不能和这个窗口的修改合并：\n药品库文件" +
                                YpFile() + "在第";
    EXPECT_EQ(sink.entries[0].text.rfind(damaged, 0), 0u) << sink.entries[0].text;
    EXPECT_TRUE(sink.entries[0].text.ends_with("就结束了，没有结束标记</over>，文件不完整：最后一种药品只有一部分，"
                                               "没有读入。\n\n是：用这个窗口的药品库替换它，"
                                               "损坏的文件另存为备份。\n否：不保存，药品库文件保持现在的样子。"))
        << sink.entries[0].text;
    EXPECT_EQ(test::ReadBytes(YpFile()), cut);
    sink.answers = {platform::Answer::Yes};
    EXPECT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(test::ReadBytes(YpFile() + ".bak"), cut);
    EXPECT_EQ(file_names().size(), 6u);

    // A window that opens its editor after another saved starts from the file.
    YpEditRules later(other_lab);
    later.FormShow("");
    EXPECT_EQ(later.table().count(), 6);
    EXPECT_EQ(later.table()[0].mol_mass, 60);
}

// Both windows add one reagent; the other saves first. A reagent added here
// is compared as a save writes it (its state word, default density and
// fixed numbers), so the same numbers are one reagent, kept once without a
// question; other numbers are asked about, and "是" keeps this window's.
TEST_F(YpEdit, ReagentsAddedInBothWindowsAreComparedAsASaveWritesThem)
{
    struct Case {
        const char* what;
        const char* here_name;
        const char* there_mass; // of KCl(固体), 74.5 here
        bool asked;
    };
    const Case cases[] = {
        {"the same numbers", "KCl(固体)", "74.5", false},
        {"the same, typed with blanks after the name", "KCl(固体)  ", "74.5", false},
        {"other numbers", "KCl(固体)", "74.6", true},
    };
    Small();
    const std::string file = [&] {
        Show();
        EXPECT_TRUE(editor.BitBtn1Click());
        return test::ReadBytes(YpFile());
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(YpFile(), file);
        Laboratory other_lab;
        other_lab.app_dir = lab.app_dir;
        for (Laboratory* l : {&lab, &other_lab})
            ASSERT_TRUE(load_yp_lib(l->lib, YpFile()).empty());
        YpEditRules other(other_lab);
        other.FormShow("");
        Show();
        other.Edit1 = "KCl(固体)", other.Edit2 = c.there_mass, other.Edit3 = "1", other.Edit4 = "34";
        other.BitBtn4Click();
        ASSERT_TRUE(other.BitBtn1Click());
        Type(c.here_name, "74.5", "1", "34");
        editor.BitBtn4Click();
        sink.clear();
        sink.answers = {platform::Answer::Yes};
        ASSERT_TRUE(editor.BitBtn1Click());
        EXPECT_EQ(sink.entries.front().kind == platform::RecordingMessageSink::Kind::Ask, c.asked)
            << sink.entries.front().text;
        Laboratory reread;
        ASSERT_TRUE(load_yp_lib(reread.lib, YpFile()).empty());
        std::vector<std::string> names;
        for (const YAOPIN& y : reread.lib.allyp)
            names.push_back(y.name + " " + platform::FormatReal(y.mol_mass));
        EXPECT_EQ(names, (std::vector<std::string>{"NaCl(固体) 10", "H2O(液体) 10", "CO2(气体) 10", "Zn(固体) 10",
                                                    "酚酞(指示剂) 10", "KCl(固体) 74.5"}));
    }
}

// Another reactbench that takes no lock puts its library under the name
// while this window's save writes its own: over the file this window saved,
// or where there was none. The save looks at the file again right before
// its rename and merges with that one.
TEST_F(YpEdit, ALibrarySavedWhileThisSaveWritesIsMergedWith)
{
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "over the file this window saved" : "where there was none");
        std::filesystem::remove(YpFile());
        lab.lib.yp_file.Forget();
        lab.lib.allyp.clear();
        Small();
        Show();
        if (there) {
            ASSERT_TRUE(editor.BitBtn1Click());
        }
        // The other program's library: this one's with KCl added.
        test::ScratchDir elsewhere("otherlib");
        std::filesystem::create_directory(elsewhere / "res");
        Laboratory other_lab;
        other_lab.app_dir = elsewhere.path().string();
        other_lab.lib.allyp = lab.lib.allyp.clone();
        YpEditRules other(other_lab);
        other.FormShow("");
        other.Edit1 = "KCl(固体)", other.Edit2 = "74.5", other.Edit3 = "1", other.Edit4 = "34";
        other.BitBtn4Click();
        ASSERT_TRUE(other.BitBtn1Click());

        Type("NaOH(固体)", "40", "1", "109");
        editor.BitBtn4Click();
        test::BeforeNextFsync([&](const std::string&, const std::string&) {
            std::filesystem::rename(elsewhere / "res/allyp.txt", YpFile());
        });
        sink.clear();
        ASSERT_TRUE(editor.BitBtn1Click());
        EXPECT_EQ(Said(), (std::vector<std::string>{"药品库文件在这个窗口读入之后，已被另一个窗口保存过。那里保存的药品"
                                                     "已经和您的修改合并，一起保存了。",
                                                     "保存完成。"}));
        Laboratory reread;
        ASSERT_TRUE(load_yp_lib(reread.lib, YpFile()).empty());
        EXPECT_EQ(reread.lib.allyp_count(), 7);
        EXPECT_GE(find_yp(reread.lib, "KCl(固体)"), 0);
        EXPECT_GE(find_yp(reread.lib, "NaOH(固体)"), 0);
    }
}

// Makes every write of this process fail for a scope: a read-only folder,
// or for root (who writes there anyway) a file size limit of nothing.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const std::string& folder) : folder_(folder)
    {
        if (::geteuid() != 0) {
            ::chmod(folder_.c_str(), 0555);
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~UnwritableFolder()
    {
        if (::geteuid() != 0) {
            ::chmod(folder_.c_str(), 0755);
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    std::string folder_;
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(YpEdit, ASaveIntoAReadOnlyFolderKeepsTheOldFileAndSaysSo)
{
    UseShippedLibraries();
    const std::string file = test::ReadBytes(YpFile());
    Show();
    editor.StringGrid1SelectCell(1);
    editor.Edit2 = "19";
    editor.BitBtn5Click();
    bool saved = true;
    {
        UnwritableFolder guard(dir / "res");
        saved = editor.BitBtn3Click();
    }
    EXPECT_FALSE(saved);
    // The file, then why (as root a full disk stands in for the folder).
    const std::string said = LastSaid(), named = "不能保存药品库文件：" + YpFile() + "\n";
    EXPECT_EQ(said.rfind(named, 0), 0u) << said;
    EXPECT_EQ(sink.entries.back().kind, platform::RecordingMessageSink::Kind::Error) << "an error, not a note";
    EXPECT_GT(said.size(), named.size() + std::string("。").size()) << said;
    EXPECT_TRUE(said.ends_with("。")) << said;
    EXPECT_EQ(test::ReadBytes(YpFile()), file);
    const auto res = std::filesystem::directory_iterator(dir.path() / "res");
    EXPECT_EQ(std::distance(begin(res), end(res)), 2); // no temporary file left beside it
    EXPECT_EQ(lab.lib.allyp[0].mol_mass, 18.02);
    EXPECT_EQ(editor.table()[0].mol_mass, 19); // the edits stay in the dialog
}

// The reagent library is the teacher's, in the staff group: the editor's save
// by a colleague asks before it makes the library the colleague's.
TEST_F(YpEdit, ASaveThatWouldTakeAColleaguesLibraryAsksFirst)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const std::string folder = SharedProgramFolder();
    const std::string file = folder + "/res/allyp.txt";
    ASSERT_TRUE(test::GiveToTeacher(file));
    test::ExpectAColleagueIsAskedBeforeTakingIt(file, {"reagents", folder}, "|info:保存完成。");
}

// A user (nobody) saves the reagent library that root owns (0666, in a
// folder anybody may write in): the save asks whether the library may
// become his, and the question stays open. Meanwhile root saves the same
// library: it goes through at once, since no save holds the lock of its
// file while it waits for its user. Then 是: the user's save finds root's
// and goes through, and the reagent library is his.
TEST_F(YpEdit, AnotherSaveGoesThroughWhileASaveAsksItsUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const std::string folder = SharedProgramFolder();
    const std::string yp = folder + "/res/allyp.txt";
    ASSERT_EQ(::chmod(yp.c_str(), 0666), 0);
    const test::RaceUser nobody = test::Nobody();
    test::RunningAsUser asking({nobody.uid, nobody.gid, {nobody.gid}}, {{"reagents", folder}, {"hold"}});
    ASSERT_TRUE(asking.WaitFor("asking")) << asking.Finish();

    EXPECT_EQ(test::AsUser(test::kRootUser, {{"reagents", folder}}), "saved|info:保存完成。");
    EXPECT_EQ(test::OwnerAndGroup(yp), "0:0") << "the question is still open";

    asking.Answer();
    const std::string said = asking.Finish();
    EXPECT_EQ(said.rfind("asking\nsaved|ask:" + platform::TakeFileQuestion(yp, 0) + "|", 0), 0u) << said;
    EXPECT_TRUE(said.ends_with("|info:保存完成。")) << said;
    EXPECT_EQ(test::OwnerAndGroup(yp), std::to_string(nobody.uid) + ":" + std::to_string(nobody.gid));
}

// A library that is there but could not be read at start-up reached the
// editors as an empty table; a save must not replace the teacher's file with
// it. Each cause is said when read, the save is refused with its reason, and
// the file stays as it was. Only a library that is missing is written afresh.
// A library that another editor saved as UTF-8 reads no record (or only
// garbled ones): it is said to be in the wrong code page, and not saved over,
// also when it was cut in a character or holds a code page 936 character.
TEST_F(YpEdit, ALibraryThatCouldNotBeReadIsNeverSavedOver)
{
    namespace fs = std::filesystem;
    const std::string shipped[2] = {
        test::ReadBytes(std::string(TESMORA_SHIPPED_DATA_DIR) + "/res/allyp.txt"),
        test::ReadBytes(std::string(TESMORA_SHIPPED_DATA_DIR) + "/res/allfcs.txt")};
    // The file as the test leaves it: its length and a hash of its bytes, or
    // what a folder holds.
    auto state = [](const std::string& path) {
        if (fs::is_directory(path))
            return "folder:" + test::ReadBytes(path + "/inside.txt");
        if (!fs::exists(path))
            return std::string("missing");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); // as root: whatever its mode
        std::string bytes(static_cast<size_t>(fs::file_size(path)), '\0');
        const bool read = fd >= 0 && ::pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0)
            ::close(fd);
        if (!read)
            return std::string("unreadable");
        return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
    };
    struct Cause {
        const char* what;
        std::function<void(const std::string& path, const std::string& bytes)> make;
        bool refused;
        bool other_code_page = false;
    };
    const Cause causes[] = {
        {"no read permission",
         [](const std::string& p, const std::string& bytes) {
             test::WriteBytes(p, bytes);
             ::chmod(p.c_str(), 0200);
         },
         true},
        {"larger than 64 MB",
         [](const std::string& p, const std::string& bytes) {
             test::WriteBytes(p, bytes);
             fs::resize_file(p, (64ull << 20) + 1); // sparse
         },
         true},
        {"a folder in its place",
         [](const std::string& p, const std::string&) {
             fs::create_directories(p);
             test::WriteBytes(p + "/inside.txt", "kept");
         },
         true},
        {"missing", [](const std::string&, const std::string&) {}, false},
        {"saved as UTF-8 by another editor",
         [](const std::string& p, const std::string& bytes) {
             std::string utf8;
             ASSERT_TRUE(platform::Cp936ToUtf8(bytes, utf8));
             test::WriteBytes(p, utf8);
         },
         true, true},
        {"saved as UTF-8 by another editor and cut in a character",
         [](const std::string& p, const std::string& bytes) {
             std::string utf8;
             ASSERT_TRUE(platform::Cp936ToUtf8(bytes, utf8));
             size_t lead = utf8.size() / 2;
             while (lead > 0 && (static_cast<unsigned char>(utf8[lead]) & 0xC0) != 0xC0)
                 --lead;
             test::WriteBytes(p, utf8.substr(0, lead + 1));
         },
         true, true},
        {"saved as UTF-8 by another editor, with one code page 936 character",
         [](const std::string& p, const std::string& bytes) {
             std::string utf8, gbk;
             ASSERT_TRUE(platform::Cp936ToUtf8(bytes, utf8));
             ASSERT_TRUE(platform::Utf8ToCp936("钠", gbk));
             const size_t record = utf8.find("</next>\r\n", utf8.size() / 2) + 9;
             test::WriteBytes(p, utf8.insert(record, gbk));
         },
         true, true},
    };
    int folder = 0;
    for (const Cause& cause : causes) {
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(std::string(cause.what) + (k == 0 ? ", reagent editor" : ", equation editor"));
            Laboratory lab2;
            lab2.app_dir = dir / ("case" + std::to_string(folder++));
            fs::create_directories(lab2.app_dir + "/res");
            const std::string paths[2] = {lib_path(lab2.app_dir, kYpLibRelPath), lib_path(lab2.app_dir, kFcsLibRelPath)};
            test::WriteBytes(paths[1 - k], shipped[1 - k]); // the other library reads
            cause.make(paths[k], shipped[k]);
            const std::string before = state(paths[k]);
            sink.clear();
            bool saved = false, saved_and_closed = false;
            LibReport read;
            {
                test::WithFilePermissions as_a_user;
                read = load_libraries(lab2);
                EXPECT_FALSE(read.ok);
                if (k == 0) {
                    YpEditRules yp(lab2);
                    yp.FormShow("");
                    saved = yp.BitBtn1Click();        // 保存
                    saved_and_closed = yp.BitBtn3Click(); // 确定
                } else {
                    FcsEditRules fcs(lab2);
                    fcs.FormShow("");
                    saved = fcs.BitBtn1Click();
                    saved_and_closed = fcs.BitBtn3Click();
                }
            }
            const std::vector<std::string> said = Said();
            EXPECT_EQ(saved, !cause.refused);
            EXPECT_EQ(saved_and_closed, !cause.refused);
            const std::string refusal =
                k == 0 ? "药品库文件" + paths[0] +
                             "没有读入，保存会替换其中的全部药品，所以没有保存。请检查这个文件，然后重新打开药品编辑器。"
                       : "方程式库文件" + paths[1] +
                             "没有读入，保存会替换其中的全部方程式，所以没有保存。请检查这个文件，然后重新打开方程式编辑器。";
            if (cause.other_code_page) {
                EXPECT_EQ(read.messages, std::vector<std::string>{(k == 0 ? "药品库文件" : "方程式库文件") + paths[k] +
                                            "不是代码页936（GBK）的文本，看来是用UTF-8保存的，其中没有" +
                                            (k == 0 ? "一种药品" : "一个方程式") +
                                            "可以读入。请用文本编辑器把它另存为GBK编码。"});
            }
            if (cause.refused) {
                EXPECT_EQ(state(paths[k]), before);
                EXPECT_EQ(std::count(said.begin(), said.end(), refusal), 2);
                EXPECT_EQ(std::count(said.begin(), said.end(), "保存完成。"), 0);
                EXPECT_FALSE(fs::exists(paths[k] + ".bak"));
            } else {
                EXPECT_NE(state(paths[k]), before);
                EXPECT_EQ(std::count(said.begin(), said.end(), "保存完成。"), 1);
            }
            EXPECT_EQ(test::ReadBytes(paths[1 - k]), shipped[1 - k]);
        }
    }
}

// A library that was missing when the laboratory read it, and that is there
// by the time its editor saves (another window saved one there, or somebody
// copied the shipped one back), was never read here: the save does not
// replace it unasked with this window's few records, but takes what is
// there into its own, keeping this window's addition, and says so.
TEST_F(YpEdit, ALibraryMissingAtStartAndThereAtTheSaveIsMergedWith)
{
    namespace fs = std::filesystem;
    const std::string shipped_dir = std::string(TESMORA_SHIPPED_DATA_DIR) + "/res/";
    const char* names[2] = {"allyp.txt", "allfcs.txt"};
    Laboratory shipped;
    ASSERT_TRUE(load_yp_lib(shipped.lib, shipped_dir + names[0]).empty());
    ASSERT_TRUE(load_fcs_lib(shipped.lib, shipped_dir + names[1]).empty());
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "reagent editor" : "equation editor");
        Laboratory lab2;
        lab2.app_dir = dir / ("missing" + std::to_string(k));
        fs::create_directories(lab2.app_dir + "/res");
        const std::string path = lab2.app_dir + "/res/" + names[k];
        fs::copy_file(shipped_dir + names[1 - k], lab2.app_dir + "/res/" + names[1 - k]);
        EXPECT_FALSE(load_libraries(lab2).ok);
        sink.clear();
        bool saved = false;
        if (k == 0) {
            YpEditRules yp(lab2);
            yp.FormShow("");
            yp.Edit1 = "X9Q(固体)", yp.Edit2 = "10", yp.Edit3 = "1", yp.Edit4 = "0";
            yp.BitBtn4Click();
            fs::copy_file(shipped_dir + names[k], path); // copied back meanwhile
            saved = yp.BitBtn1Click();
        } else {
            FcsEditRules fcs(lab2);
            fcs.FormShow("");
            fcs.StringGrid2.set_cell(0, 1, "3");
            fcs.StringGrid2.set_cell(1, 1, "Zn(固体)");
            fcs.StringGrid3.set_cell(0, 1, "7");
            fcs.StringGrid3.set_cell(1, 1, "NaCl(固体)");
            fcs.Edit1 = "", fcs.Edit2 = "1", fcs.Edit3 = "0", fcs.ComboBox1 = "单向", fcs.Edit5 = "0";
            fcs.ComboBox2 = "普通";
            sink.answers = {platform::Answer::Ok}; // added although it does not balance
            fcs.BitBtn4Click();
            fs::copy_file(shipped_dir + names[k], path);
            saved = fcs.BitBtn1Click();
        }
        EXPECT_TRUE(saved);
        std::vector<std::string> said = Said();
        if (k == 1 && !said.empty() && said.front() == "方程式两边各元素的原子数不相等，仍然添加吗？")
            said.erase(said.begin());
        EXPECT_EQ(said, (std::vector<std::string>{
                              "添加完成。",
                              k == 0 ? "药品库文件在这个窗口读入之后，已被另一个窗口保存过。那里保存的药品已经和"
                                       "您的修改合并，一起保存了。"
                                     : "方程式库文件在这个窗口读入之后，已被另一个窗口保存过。那里保存的方程式已经"
                                       "和您的修改合并，一起保存了。",
                              "保存完成。"}));
        Laboratory reread;
        if (k == 0) {
            ASSERT_TRUE(load_yp_lib(reread.lib, path).empty());
            EXPECT_EQ(reread.lib.allyp_count(), shipped.lib.allyp_count() + 1);
            EXPECT_GE(find_yp(reread.lib, "X9Q(固体)"), 0);
        } else {
            ASSERT_TRUE(load_fcs_lib(reread.lib, path).empty());
            EXPECT_EQ(reread.lib.allfcs_count(), shipped.lib.allfcs_count() + 1);
            EXPECT_TRUE(std::any_of(reread.lib.allfcs.begin(), reread.lib.allfcs.end(), [](const FANGCHENGSHI& f) {
                return f.fyw_count == 1 && f.fyw[0] == "Zn(固体)" && f.fyw_xs[0] == 3 && f.scw_xs[0] == 7;
            }));
        }
    }
}

// Opens the reagent editor (k 0) or the equation editor (k 1) on the
// laboratory's libraries and presses "保存" without a change: whether it saved.
bool SaveInEditor(Laboratory& lab, int k)
{
    if (k == 0) {
        YpEditRules editor(lab);
        editor.FormShow("");
        return editor.BitBtn1Click();
    }
    FcsEditRules editor(lab);
    editor.FormShow("");
    return editor.BitBtn1Click();
}

// The shipped libraries cut in half (a copy that stopped, a disk that was
// full), inside the record there: the read says that the file ends early,
// at which line, and that the record cut there is not read. The editor's
// save, with no change, keeps the cut file as the backup and writes the
// records that were read.
TEST_F(YpEdit, AShippedLibraryCutInHalfIsSaidToEndEarly)
{
    UseShippedLibraries();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "reagents" : "equations");
        const std::string path = k == 0 ? YpFile() : FcsFile();
        const std::string whole = test::ReadBytes(path);
        const size_t record = whole.find("</next>", whole.size() / 2);
        ASSERT_NE(record, std::string::npos);
        const std::string cut = whole.substr(0, (record + whole.find("</next>", record + 1)) / 2);
        test::WriteBytes(path, cut);
        const size_t lines = static_cast<size_t>(std::count(cut.begin(), cut.end(), '\n')) + (cut.ends_with('\n') ? 0 : 1);
        size_t records = 0; // begun in the cut file, the last one cut
        for (size_t at = cut.find("</next>"); at != std::string::npos; at = cut.find("</next>", at + 1))
            ++records;
        Laboratory half;
        half.app_dir = lab.app_dir;
        const LibReport read = load_libraries(half);
        EXPECT_EQ(read.messages, std::vector<std::string>{(k == 0 ? "药品库文件" : "方程式库文件") + path + "在第" +
                                                          std::to_string(lines) +
                                                          "行就结束了，没有结束标记</over>，文件不完整：最后" +
                                                          (k == 0 ? "一种药品" : "一个方程式") + "只有一部分，没有读入。"});
        const int kept = k == 0 ? half.lib.allyp_count() : half.lib.allfcs_count();
        EXPECT_EQ(static_cast<size_t>(kept), records - 1);
        sink.clear();
        EXPECT_TRUE(SaveInEditor(half, k));
        EXPECT_EQ(test::ReadBytes(path + ".bak"), cut);
        ChemLibrary saved;
        EXPECT_TRUE((k == 0 ? load_yp_lib(saved, path) : load_fcs_lib(saved, path)).empty());
        EXPECT_EQ(k == 0 ? saved.allyp_count() : saved.allfcs_count(), kept);
        test::WriteBytes(path, whole);
        std::filesystem::remove(path + ".bak");
    }
}

// A shipped library whose only fault is that its last line, the end marker
// "</over>", lost its line break (an editor that ends the last line with
// nothing, or with a bare CR) is whole: every record is read, nothing is
// said, and the editor's next save keeps no backup.
TEST_F(YpEdit, AShippedLibraryWhoseEndMarkerLostItsLineBreakIsWhole)
{
    UseShippedLibraries();
    const int counts[2] = {lab.lib.allyp_count(), lab.lib.allfcs_count()};
    EXPECT_EQ(counts[0], 371);
    for (int k = 0; k < 2; ++k) {
        for (const std::string end : {"", "\r"}) {
            SCOPED_TRACE(std::string(k == 0 ? "reagents" : "equations") + (end.empty() ? ", no line end" : ", CR"));
            const std::string path = k == 0 ? YpFile() : FcsFile();
            const std::string whole = test::ReadBytes(path);
            ASSERT_TRUE(whole.ends_with("</over>\r\n"));
            test::WriteBytes(path, whole.substr(0, whole.size() - 2) + end);
            Laboratory lost;
            lost.app_dir = lab.app_dir;
            EXPECT_EQ(load_libraries(lost).messages, std::vector<std::string>{});
            EXPECT_EQ(k == 0 ? lost.lib.allyp_count() : lost.lib.allfcs_count(), counts[k]);
            sink.clear();
            EXPECT_TRUE(SaveInEditor(lost, k));
            EXPECT_EQ(Said(), std::vector<std::string>{"保存完成。"});
            EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
            EXPECT_EQ(test::ReadBytes(path), whole);
            test::WriteBytes(path, whole);
        }
    }
}

} // namespace
} // namespace tesmora
