// The equation library editor's rules: the checks of the edit area in their
// order, the duplicate question, the lists and species queries, modify,
// delete and sort, and a save that reports undefined species.
#include "lab/library/FcsEditRules.h"
#include "LibraryKit.h"

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddEquation;
using labkit::AddReagent;
using labkit::Equation;
using labkit::Reagent;

class FcsEdit : public libkit::LabFixture {
public: // the case tables reach in
    FcsEdit()
    {
        for (const char* n : {"Zn(固体)", "HCl(溶解)", "ZnCl2(溶解)", "H2(气体)", "O2(气体)", "H2O(液体)",
                              "H+(离子)", "Cl-(离子)"})
            AddReagent(lab.lib, Reagent(n, 10));
    }
    // Three equations: burning hydrogen, zinc and acid, and the ionisation
    // of hydrochloric acid (ionic, reversible).
    void ThreeEquations()
    {
        AddEquation(lab.lib, Equation({{"H2(气体)", 2}, {"O2(气体)", 1}}, {{"H2O(液体)", 2}}));
        AddEquation(lab.lib, Equation({{"Zn(固体)", 1}, {"HCl(溶解)", 2}}, {{"ZnCl2(溶解)", 1}, {"H2(气体)", 1}}));
        FANGCHENGSHI ionic = Equation({{"HCl(溶解)", 1}}, {{"H+(离子)", 1}, {"Cl-(离子)", 1}}, "可逆");
        ionic.type = "离子";
        AddEquation(lab.lib, ionic);
    }
    void Show()
    {
        editor.FormShow("");
        sink.clear();
    }
    void Side(StringGrid& g, std::initializer_list<std::pair<const char*, const char*>> rows)
    {
        for (int r = 1; r <= kFcsSideMax; ++r)
            g.clear_row(r);
        int r = 1;
        for (const auto& [coef, name] : rows) {
            g.set_cell(0, r, coef);
            g.set_cell(1, r++, name);
        }
    }
    // A valid edit area: 2 H2 + O2 = 2 H2O, speed 1, degree 0.
    void Valid()
    {
        Side(editor.StringGrid2, {{"2", "H2(气体)"}, {"1", "O2(气体)"}});
        Side(editor.StringGrid3, {{"2", "H2O(液体)"}});
        editor.Edit1 = "点燃";
        editor.Edit2 = "1";
        editor.Edit3 = "0";
        editor.ComboBox1 = "单向";
        editor.Edit5 = "0";
        editor.ComboBox2 = "普通";
    }
    std::vector<std::string> ListedPositions() const
    {
        std::vector<std::string> p;
        for (int r = 1; r < editor.StringGrid1.row_count(); ++r)
            p.push_back(editor.StringGrid1.cell(2, r));
        return p;
    }

    FcsEditRules editor{lab};
};

TEST_F(FcsEdit, EditAreaChecksInOrderWithTheirFocus)
{
    struct Case {
        std::function<void(FcsEdit&)> change;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {[](FcsEdit& t) { t.editor.StringGrid2.set_cell(0, 1, "2x"); }, "反应物的系数必须是整数，请检查输入是否正确。",
         "StringGrid2"},
        {[](FcsEdit& t) { t.editor.StringGrid2.set_cell(0, 2, "0"); },
         "反应物的系数必须是大于零的整数，请检查输入是否正确。", "StringGrid2"},
        {[](FcsEdit& t) { t.editor.StringGrid2.set_cell(1, 2, ""); }, "请输入对应的反应物。", "StringGrid2"},
        {[](FcsEdit& t) { t.editor.StringGrid2.set_cell(1, 1, "H2(液体)"); },
         "您输入的药品名称不存在，请检查输入是否正确。", "StringGrid2"},
        {[](FcsEdit& t) { t.editor.StringGrid3.set_cell(0, 1, "two"); }, "生成物的系数必须是整数，请检查输入是否正确。",
         "StringGrid3"},
        {[](FcsEdit& t) { t.editor.StringGrid3.set_cell(1, 1, ""); }, "请输入对应的生成物。", "StringGrid3"},
        {[](FcsEdit& t) { t.editor.Edit2 = ""; }, "请输入反应速度。", "Edit2"},
        {[](FcsEdit& t) { t.editor.Edit2 = "fast"; }, "反应速度必须是大于零的实数，请重新输入。", "Edit2"},
        {[](FcsEdit& t) { t.editor.Edit2 = "0"; }, "反应速度必须大于零，请重新输入。", "Edit2"},
        {[](FcsEdit& t) { t.editor.Edit3 = "hot"; }, "反应热必须是个实数，请重新输入。", "Edit3"},
        {[](FcsEdit& t) { t.editor.Edit5 = ""; }, "请输入反应平衡度。", "Edit5"},
        {[](FcsEdit& t) { t.editor.Edit5 = "100.5"; }, "反应平衡度是[0,100]之间的实数，请重新输入。", "Edit5"},
        {[](FcsEdit& t) { t.editor.Edit5 = "-1"; }, "反应平衡度是[0,100]之间的实数，请重新输入。", "Edit5"},
        {[](FcsEdit& t) { t.editor.ComboBox1 = ""; }, "请输入平衡方式。", "ComboBox1"},
        {[](FcsEdit& t) { t.editor.ComboBox2 = ""; }, "请输入方程式类型。", "ComboBox2"},
        // Accepted: degree 100, an empty hidden heat, any mode text, no reactants at all.
        {[](FcsEdit& t) { t.editor.Edit5 = "100"; }, "添加完成。", ""},
        {[](FcsEdit& t) { t.editor.Edit3 = ""; }, "添加完成。", ""},
        {[](FcsEdit& t) { t.editor.ComboBox1 = "慢慢"; }, "添加完成。", ""},
        {[](FcsEdit& t) { t.Side(t.editor.StringGrid2, {}); }, "添加完成。", ""},
    };
    int added = 0;
    for (const Case& c : cases) {
        Show();
        Valid();
        c.change(*this);
        editor.BitBtn4Click();
        EXPECT_EQ(Said(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_EQ(editor.focus, c.focus) << c.message;
        const bool accepted = std::string(c.message) == "添加完成。";
        added += accepted ? 1 : 0;
        EXPECT_EQ(editor.table().count(), accepted ? 1 : 0) << c.message;
        if (accepted) {
            EXPECT_EQ(editor.StringGrid1.row(), 1);
            EXPECT_EQ(editor.StringGrid1.row_count(), 2);
        }
    }
    EXPECT_EQ(added, 4);
}

TEST_F(FcsEdit, AddedEquationTakesTheEditArea)
{
    Show();
    Valid();
    editor.Edit3 = "-241.8";
    editor.BitBtn4Click();
    ASSERT_EQ(editor.table().count(), 1);
    const FANGCHENGSHI& f = editor.table()[0];
    EXPECT_EQ(equation_text(f), "2H2(气体) + 1O2(气体) == 2H2O(液体)");
    EXPECT_EQ(f.condition, "点燃");
    EXPECT_EQ(f.heat, -241.8);
    EXPECT_EQ(f.name, "");
    EXPECT_EQ(editor.StringGrid1.cell(1, 1), "2H2(气体) + 1O2(气体) == 2H2O(液体)");
    EXPECT_EQ(editor.StringGrid1.cell(2, 1), "0");
}

TEST_F(FcsEdit, ADuplicateWhateverTheOrderAndCoefficientsIsAskedAbout)
{
    ThreeEquations();
    Show();
    Valid();
    Side(editor.StringGrid2, {{"1", "HCl(溶解)"}, {"7", "Zn(固体)"}, {"1", "O2(气体)"}});
    Side(editor.StringGrid3, {{"1", "H2(气体)"}, {"3", "ZnCl2(溶解)"}});
    EXPECT_EQ(editor.find_chong_fu(-1), 1);
    EXPECT_EQ(editor.find_chong_fu(1), -1);
    // These coefficients do not balance: that is asked first.
    sink.answers = {platform::Answer::Ok, platform::Answer::Cancel};
    editor.BitBtn4Click();
    EXPECT_EQ(Said(), (std::vector<std::string>{kMsgAtomsUnbalancedAdd,
                                                "您输入的方程式可能与方程式库中的方程式重复，是否确定添加？"}));
    EXPECT_EQ(editor.table().count(), 3);
    sink.answers = {platform::Answer::Ok, platform::Answer::Ok};
    editor.BitBtn4Click();
    EXPECT_EQ(editor.table().count(), 4);

    // An equation modified in place is no duplicate of itself.
    editor.StringGrid1SelectCell(2);
    sink.clear();
    editor.Edit2 = "0.5";
    editor.BitBtn5Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"修改完成。"});
    EXPECT_EQ(editor.table()[1].speed, 0.5);
}

// Add and modify ask before they take an equation whose sides do not hold
// the same atoms, and do as the user says; a balanced one, and one whose
// formulas cannot be counted, are taken without a question.
TEST_F(FcsEdit, AnEquationWhoseAtomsDoNotBalanceIsAskedAbout)
{
    Show();
    Valid();
    editor.StringGrid3.set_cell(0, 1, "3"); // 2 H2 + O2 == 3 H2O
    sink.answers = {platform::Answer::Cancel};
    editor.BitBtn4Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"方程式两边各元素的原子数不相等，仍然添加吗？"});
    EXPECT_EQ(editor.table().count(), 0);
    sink.clear();
    sink.answers = {platform::Answer::Ok};
    editor.BitBtn4Click();
    EXPECT_EQ(Said(), (std::vector<std::string>{"方程式两边各元素的原子数不相等，仍然添加吗？", "添加完成。"}));
    ASSERT_EQ(editor.table().count(), 1);
    EXPECT_EQ(editor.table()[0].scw_xs[0], 3);

    // Modify asks too; Cancel keeps the equation as it was.
    editor.StringGrid1SelectCell(1);
    editor.StringGrid2.set_cell(0, 1, "5");
    sink.clear();
    sink.answers = {platform::Answer::Cancel};
    editor.BitBtn5Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"方程式两边各元素的原子数不相等，仍然修改吗？"});
    EXPECT_EQ(editor.table()[0].fyw_xs[0], 2);
    // Balanced again: no question.
    editor.StringGrid2.set_cell(0, 1, "2");
    editor.StringGrid3.set_cell(0, 1, "2");
    sink.clear();
    editor.BitBtn5Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"修改完成。"});
    EXPECT_EQ(editor.table()[0].scw_xs[0], 2);

    // An ionic equation whose formulas carry charges balances.
    Side(editor.StringGrid2, {{"1", "HCl(溶解)"}});
    Side(editor.StringGrid3, {{"1", "H+(离子)"}, {"1", "Cl-(离子)"}});
    sink.clear();
    editor.BitBtn4Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"添加完成。"});
}

TEST_F(FcsEdit, ListsAndSpeciesQueries)
{
    ThreeEquations();
    Show();
    EXPECT_EQ(ListedPositions(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(editor.Edit1, ""); // equation 0 loaded
    EXPECT_EQ(editor.StringGrid2.cell(1, 2), "O2(气体)");
    editor.BitBtn13Click();
    EXPECT_EQ(ListedPositions(), std::vector<std::string>{"2"});
    EXPECT_EQ(editor.StringGrid1.cell(0, 1), "1");
    editor.BitBtn14Click();
    EXPECT_EQ(ListedPositions(), std::vector<std::string>{"2"});

    Side(editor.StringGrid2, {});
    Side(editor.StringGrid3, {});
    editor.BitBtn10Click(); // nothing typed: every equation
    EXPECT_EQ(ListedPositions(), (std::vector<std::string>{"0", "1", "2"}));
    Side(editor.StringGrid2, {{"1", "HCl(溶解)"}});
    editor.BitBtn10Click();
    EXPECT_EQ(ListedPositions(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(editor.StringGrid2.cell(1, 1), "HCl(溶解)"); // the query loads nothing
    Side(editor.StringGrid3, {{"1", "H2(气体)"}});
    editor.BitBtn12Click();
    EXPECT_EQ(ListedPositions(), std::vector<std::string>{"1"});
    Side(editor.StringGrid3, {{"1", "O2(气体)"}});
    editor.BitBtn11Click(); // no match: one empty row
    EXPECT_EQ(editor.StringGrid1.row_count(), 2);
    EXPECT_EQ(ListedPositions(), std::vector<std::string>{""});
    editor.StringGrid1SelectCell(1); // an empty row empties the edit area
    EXPECT_EQ(editor.StringGrid2.cell(1, 1), "");
    EXPECT_EQ(editor.ComboBox1, "");
}

TEST_F(FcsEdit, ModifyingAnEquationOutOfTheIonicListRemovesItsRow)
{
    ThreeEquations();
    Show();
    editor.BitBtn13Click();
    editor.StringGrid1SelectCell(1);
    EXPECT_EQ(editor.ComboBox2, "离子");
    editor.ComboBox2 = "普通";
    editor.BitBtn5Click();
    EXPECT_EQ(LastSaid(), "修改完成。");
    EXPECT_EQ(editor.StringGrid1.row_count(), 1);
    EXPECT_EQ(editor.table()[2].type, "普通");
    EXPECT_EQ(editor.table()[2].mode, "可逆");
}

TEST_F(FcsEdit, DeleteAndSort)
{
    ThreeEquations();
    Show();
    editor.StringGrid1SelectCell(1);
    sink.answers.push_back(platform::Answer::Ok);
    editor.BitBtn6Click();
    EXPECT_EQ(LastSaid(), "删除完成。");
    ASSERT_EQ(editor.table().count(), 2);
    EXPECT_EQ(editor.StringGrid1.row(), 1);
    EXPECT_EQ(editor.StringGrid2.cell(1, 1), "Zn(固体)");

    AddEquation(lab.lib, Equation({}, {{"O2(气体)", 1}}));
    Show();
    editor.BitBtn8Click();
    EXPECT_EQ(LastSaid(), "排序完成。");
    // No reactants sort first (an empty key); "H2" comes before "HCl" as '2' is below 'C'.
    std::vector<std::string> first;
    for (const FANGCHENGSHI& f : editor.table())
        first.push_back(f.fyw_count > 0 ? f.fyw[0] : "");
    EXPECT_EQ(first, (std::vector<std::string>{"", "H2(气体)", "HCl(溶解)", "Zn(固体)"}));
    EXPECT_EQ(editor.StringGrid1.row(), 1);
}

TEST_F(FcsEdit, EmptyTableAndAFullOne)
{
    Show();
    EXPECT_EQ(editor.StringGrid1.row_count(), 1);
    editor.StringGrid1SelectCell(1);
    EXPECT_EQ(editor.StringGrid2.cell(1, 1), "");
    for (int i = 0; i < kMaxFcs; ++i)
        AddEquation(lab.lib, Equation({{"Zn(固体)", 1}}, {}));
    Show();
    Valid();
    editor.BitBtn4Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"方程式库中已经有5000个方程式，不能再添加。"});
}

TEST_F(FcsEdit, SaveReportsEachUndefinedSpeciesAndStillSaves)
{
    ThreeEquations();
    AddEquation(lab.lib, Equation({{"Fe(固体)", 1}, {"HCl(溶解)", 2}}, {{"FeCl2(溶解)", 1}, {"H2(气体)", 1}}));
    Show();
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(Said(), (std::vector<std::string>{"方程式中存在没有定义的药品名称: Fe(固体)",
                                                 "方程式中存在没有定义的药品名称: FeCl2(溶解)", "保存完成。"}));
    ASSERT_EQ(lab.lib.allfcs_count(), 4);
    EXPECT_EQ(lab.lib.allfcs[3].name, "方程式3");
    Laboratory reread;
    EXPECT_TRUE(load_fcs_lib(reread.lib, FcsFile()).ok);
    EXPECT_EQ(reread.lib.allfcs_count(), 4);

    // "确定" saves without the check.
    sink.clear();
    EXPECT_TRUE(editor.BitBtn3Click());
    EXPECT_TRUE(Said().empty());
}

// Two windows on one equation library: a save keeps the equations that the
// other window added and deleted meanwhile, with its own on top, and an
// editor closed with changes it did not save asks first.
TEST_F(FcsEdit, ASaveKeepsWhatAnotherWindowSavedAndClosingAsks)
{
    ThreeEquations();
    Show();
    ASSERT_TRUE(editor.BitBtn1Click());
    Laboratory other_lab;
    other_lab.app_dir = lab.app_dir;
    other_lab.lib.allyp = lab.lib.allyp.clone();
    ASSERT_TRUE(load_fcs_lib(other_lab.lib, FcsFile()).empty());
    FcsEditRules other(other_lab);
    other.FormShow("");

    // The other window deletes the burning of hydrogen and saves.
    other.StringGrid1SelectCell(1);
    sink.answers = {platform::Answer::Ok};
    other.BitBtn6Click();
    ASSERT_TRUE(other.BitBtn1Click());

    // This window adds zinc burning in oxygen, and may not close unasked.
    Valid();
    Side(editor.StringGrid2, {{"2", "Zn(固体)"}, {"1", "O2(气体)"}});
    Side(editor.StringGrid3, {{"2", "ZnCl2(溶解)"}});
    sink.answers = {platform::Answer::Ok}; // the atoms do not balance: add all the same
    editor.BitBtn4Click();
    ASSERT_EQ(editor.table().count(), 4);
    sink.clear();
    sink.answers = {platform::Answer::Cancel};
    EXPECT_FALSE(editor.FormCloseQuery());
    EXPECT_EQ(Said(), std::vector<std::string>{"保存修改吗？"});

    sink.clear();
    sink.answers = {platform::Answer::Yes};
    EXPECT_TRUE(editor.FormCloseQuery());
    Laboratory reread;
    ASSERT_TRUE(load_fcs_lib(reread.lib, FcsFile()).empty());
    std::vector<std::string> texts;
    for (const FANGCHENGSHI& f : reread.lib.allfcs)
        texts.push_back(equation_text(f));
    EXPECT_EQ(texts, (std::vector<std::string>{"1Zn(固体) + 2HCl(溶解) == 1ZnCl2(溶解) + 1H2(气体)",
                                                "1HCl(溶解) == 1H+(离子) + 1Cl-(离子)",
                                                "2Zn(固体) + 1O2(气体) == 2ZnCl2(溶解)"}));
    EXPECT_EQ(Said().size(), 2u) << "the question, then the merge said";
    EXPECT_EQ(lab.lib.allfcs_count(), 3);
}

TEST_F(FcsEdit, OpeningTheReagentEditorReadsTheReagentsAgain)
{
    UseShippedLibraries();
    Show();
    bool opened = false;
    editor.open_yp_editor = [&] {
        opened = true;
        lab.lib.allyp.clear(); // as if changed behind the editor's back
    };
    editor.BitBtn7Click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(find_yp(lab.lib, "H2O(液体)"), 0);
}

} // namespace
} // namespace tesmora
