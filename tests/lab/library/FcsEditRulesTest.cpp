// The equation library editor's rules: the checks of the edit area in their
// order, the duplicate question, the lists and species queries, modify,
// delete and sort, and a save that reports undefined species.
#include "lab/library/FcsEditRules.h"
#include "lab/library/LibraryCommit.h"
#include "platform/CodePage.h"
#include "platform/FileStamp.h"
#include "platform/NumberText.h"
#include "LibraryKit.h"

#include <algorithm>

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

// Two reactbench windows with the equation editor open on the first
// equations of the shipped library: this one (`editor`) and another
// (`other`). The other window saves first; this window's save then meets
// its changes.
class TwoWindows : public FcsEdit {
public: // the case tables reach in
    static constexpr const char* kHcl = "1HCl(溶解) == 1H+(离子) + 1Cl-(离子)"; // row 3
    static constexpr const char* kHclGas = "1HCl(气体) == 1H+(离子) + 1Cl-(离子)";
    static constexpr const char* kZnS = "1Zn(固体) + 1S(固体) == 1ZnS(固体)";
    static constexpr const char* kAg2S = "2Ag(固体) + 1S(固体) == 1Ag2S(固体)";

    static constexpr int kCount = 30;

    void SetUp() override
    {
        UseShippedLibraries();
        std::vector<std::unique_ptr<FANGCHENGSHI>> first;
        for (int i = 0; i < kCount; ++i)
            first.push_back(std::make_unique<FANGCHENGSHI>(lab.lib.allfcs[i]));
        lab.lib.allfcs.assign(std::move(first));
        ASSERT_TRUE(save_fcs_lib(lab.lib, FcsFile()).ok);
        library = test::ReadBytes(FcsFile());
        other_lab.app_dir = lab.app_dir;
        other_lab.lib.allyp = lab.lib.allyp.clone();
        for (Laboratory* l : {&lab, &other_lab})
            for (const char* n : {"ZnS(固体)", "Ag2S(固体)"})
                AddReagent(l->lib, Reagent(n, 100));
    }
    // Both windows open the editor on the library as `file` holds it.
    void Open(const std::string& file)
    {
        test::WriteBytes(FcsFile(), file);
        for (Laboratory* l : {&lab, &other_lab})
            ASSERT_TRUE(load_fcs_lib(l->lib, FcsFile()).empty());
        editor.FormShow("");
        other.FormShow("");
        sink.clear();
    }

    static void Select(FcsEditRules& e, const std::string& text)
    {
        for (int r = 1; r < e.StringGrid1.row_count(); ++r)
            if (e.StringGrid1.cell(1, r) == text) {
                e.StringGrid1SelectCell(r);
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }
    void Speed(FcsEditRules& e, const char* text, const char* speed)
    {
        Select(e, text);
        e.Edit2 = speed;
        e.BitBtn5Click();
        EXPECT_EQ(LastSaid(), "修改完成。");
    }
    void Delete(FcsEditRules& e, const char* text)
    {
        Select(e, text);
        sink.answers = {platform::Answer::Ok};
        e.BitBtn6Click();
        EXPECT_EQ(LastSaid(), "删除完成。");
    }
    // The acid's ionisation rewritten in place with the gas as reactant.
    void FromGas(FcsEditRules& e)
    {
        Select(e, kHcl);
        e.StringGrid2.set_cell(1, 1, "HCl(气体)");
        e.BitBtn5Click();
        EXPECT_EQ(LastSaid(), "修改完成。");
    }
    void Add(FcsEditRules& e, const char* metal, const char* coef, const char* sulfide, const char* speed)
    {
        Side(e.StringGrid2, {{coef, metal}, {"1", "S(固体)"}});
        Side(e.StringGrid3, {{"1", sulfide}});
        e.Edit1 = "加热", e.Edit2 = speed, e.Edit3 = "0", e.Edit5 = "0";
        e.ComboBox1 = "单向", e.ComboBox2 = "普通";
        e.BitBtn4Click();
        EXPECT_EQ(LastSaid(), "添加完成。");
    }

    // The equations of the file, each "text @ speed".
    std::vector<std::string> FileEquations() const
    {
        Laboratory reread;
        EXPECT_TRUE(load_fcs_lib(reread.lib, FcsFile()).empty());
        std::vector<std::string> all;
        for (const FANGCHENGSHI& f : reread.lib.allfcs)
            all.push_back(equation_text(f) + " @ " + platform::FormatReal(f.speed));
        return all;
    }
    // Those of the equations the cases touch.
    static std::vector<std::string> Touched(const std::vector<std::string>& equations)
    {
        std::vector<std::string> touched;
        for (const std::string& e : equations)
            for (const char* t : {kHcl, kHclGas, kZnS, kAg2S})
                if (e.rfind(std::string(t) + " @ ", 0) == 0)
                    touched.push_back(e);
        return touched;
    }
    bool Asked() const
    {
        return std::any_of(sink.entries.begin(), sink.entries.end(),
                           [](const auto& e) { return e.caption == platform::kChangedOnDiskCaption; });
    }

    std::string library; // the file: the shipped library's first kCount equations
    Laboratory other_lab;
    FcsEditRules other{other_lab};
};

// Both windows change, delete or add equations; the other saves first, then
// this window saves. Where both changed or deleted one equation differently
// the save asks: "否" writes nothing, "是" keeps this window's version. One
// equation is never kept in two versions.
TEST_F(TwoWindows, OneEquationChangedInBothWindowsIsAskedAboutAndKeptOnce)
{
    const std::string hcl = std::string(kHcl) + " @ ", gas = std::string(kHclGas) + " @ ";
    const std::string zns = std::string(kZnS) + " @ ";
    struct Case {
        const char* what;
        std::function<void(TwoWindows&, FcsEditRules&)> here, there;
        bool asked;
        std::vector<std::string> touched; // after "是" where asked
        int count; // of the library's equations, kCount before
    };
    using T = TwoWindows;
    constexpr int n = kCount;
    const Case cases[] = {
        {"both changed one equation differently", [](T& t, auto& e) { t.Speed(e, kHcl, "5"); },
         [](T& t, auto& e) { t.Speed(e, kHcl, "7"); }, true, {hcl + "5"}, n},
        {"changed here, deleted there", [](T& t, auto& e) { t.Speed(e, kHcl, "5"); },
         [](T& t, auto& e) { t.Delete(e, kHcl); }, true, {hcl + "5"}, n},
        {"deleted here, changed there", [](T& t, auto& e) { t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.Speed(e, kHcl, "7"); }, true, {}, n - 1},
        {"both made the same change", [](T& t, auto& e) { t.Speed(e, kHcl, "5"); },
         [](T& t, auto& e) { t.Speed(e, kHcl, "5"); }, false, {hcl + "5"}, n},
        {"both added the same equation", [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "1"); },
         [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "1"); }, false,
         {hcl + "100000000", zns + "1"}, n + 1},
        {"both added one reaction differently", [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "1"); },
         [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "2"); }, true,
         {hcl + "100000000", zns + "1"}, n + 1},
        {"both deleted one equation", [](T& t, auto& e) { t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.Delete(e, kHcl); }, false, {}, n - 1},
        {"changed here, its species rewritten there", [](T& t, auto& e) { t.Speed(e, kHcl, "5"); },
         [](T& t, auto& e) { t.FromGas(e); }, true, {hcl + "5"}, n},
        {"deleted here, its species rewritten there", [](T& t, auto& e) { t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.FromGas(e); }, true, {}, n - 1},
        {"its species rewritten here, changed there", [](T& t, auto& e) { t.FromGas(e); },
         [](T& t, auto& e) { t.Speed(e, kHcl, "7"); }, true, {gas + "100000000"}, n},
        {"changed here only, the other added one", [](T& t, auto& e) { t.Speed(e, kHcl, "5"); },
         [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "1"); }, false, {hcl + "5", zns + "1"},
         n + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(library);
        c.there(*this, other);
        ASSERT_TRUE(other.BitBtn1Click());
        c.here(*this, editor);
        const std::string theirs = test::ReadBytes(FcsFile());
        const FcsTable mine = editor.table().clone();
        sink.clear();
        sink.answers = {platform::Answer::No};
        const bool saved = editor.BitBtn1Click();
        EXPECT_EQ(Asked(), c.asked);
        if (c.asked) {
            ASSERT_EQ(sink.entries.size(), 1u) << "the question alone";
            EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::YesNo);
            EXPECT_FALSE(saved);
            EXPECT_EQ(test::ReadBytes(FcsFile()), theirs) << "否 writes nothing";
            EXPECT_EQ(lab.lib.allfcs_count(), kCount);
            EXPECT_FALSE(differs(editor.table(), mine)) << "the editor keeps its changes";
            sink.clear();
            sink.answers = {platform::Answer::Yes};
            EXPECT_TRUE(editor.BitBtn1Click());
        } else {
            EXPECT_TRUE(saved);
        }
        const std::vector<std::string> file = FileEquations();
        EXPECT_EQ(Touched(file), c.touched);
        EXPECT_EQ(file.size(), static_cast<size_t>(c.count));
        EXPECT_EQ(lab.lib.allfcs_count(), c.count);
        EXPECT_FALSE(differs(editor.table(), lab.lib.allfcs)) << "the editor shows what was saved";
    }
}

// The question names how many equations both windows changed and the first.
TEST_F(TwoWindows, TheQuestionNamesTheEquation)
{
    Open(library);
    Speed(other, kHcl, "7");
    ASSERT_TRUE(other.BitBtn1Click());
    Speed(editor, kHcl, "5");
    Delete(editor, "1HNO3(溶解) == 1H+(离子) + 1NO3-(离子)");
    Speed(other, "1HNO3(溶解) == 1H+(离子) + 1NO3-(离子)", "3");
    ASSERT_TRUE(other.BitBtn1Click());
    sink.clear();
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(editor.BitBtn1Click());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text,
              "方程式库文件在这个窗口读入之后，已被另一个窗口保存过，那里保存的方程式已经合并进来；但有2个方程式两边"
              "都作了不同的修改或删除（第一个是“1HCl(溶解) == 1H+(离子) + 1Cl-(离子)”）。\n\n"
              "是：这些方程式用这个窗口的修改，保存方程式库。\n否：不保存，方程式库文件保持另一个窗口保存的样子。");
}

// The order decides which equation takes shared reactants first: an edited
// equation stays at its place, and what the other window added follows its
// neighbours there, before what this window added after the same one.
TEST_F(TwoWindows, TheMergeKeepsTheLibrarysOrder)
{
    Open(library);
    const std::vector<std::string> before = FileEquations();
    Delete(other, "1H2O(液体) == 1H+(离子) + 1OH-(离子)");
    Add(other, "Zn(固体)", "1", "ZnS(固体)", "1");
    ASSERT_TRUE(other.BitBtn1Click());
    Speed(editor, kHcl, "5");
    Add(editor, "Ag(固体)", "2", "Ag2S(固体)", "1");
    sink.clear();
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_FALSE(Asked());
    std::vector<std::string> expected(before.begin() + 1, before.end());
    expected[1] = std::string(kHcl) + " @ 5";
    expected.push_back(std::string(kZnS) + " @ 1");
    expected.push_back(std::string(kAg2S) + " @ 1");
    EXPECT_EQ(FileEquations(), expected);

    // Another program put an equation between two others: it stays there.
    Open(library);
    {
        Laboratory elsewhere;
        ASSERT_TRUE(load_fcs_lib(elsewhere.lib, FcsFile()).empty());
        std::vector<std::unique_ptr<FANGCHENGSHI>> recs;
        for (int i = 0; i < elsewhere.lib.allfcs_count(); ++i) {
            recs.push_back(std::make_unique<FANGCHENGSHI>(elsewhere.lib.allfcs[i]));
            if (i == 2)
                recs.push_back(std::make_unique<FANGCHENGSHI>(
                    Equation({{"Zn(固体)", 1}, {"S(固体)", 1}}, {{"ZnS(固体)", 1}}, "单向", "加热")));
        }
        elsewhere.lib.allfcs.assign(std::move(recs));
        ASSERT_TRUE(save_fcs_lib(elsewhere.lib, FcsFile()).ok);
    }
    Speed(editor, "1H2SO4(溶解) == 2H+(离子) + 1SO42-(离子)", "5");
    sink.clear();
    ASSERT_TRUE(editor.BitBtn1Click());
    const std::vector<std::string> merged = FileEquations();
    ASSERT_EQ(merged.size(), kCount + 1u);
    EXPECT_EQ(merged[2], std::string(kHcl) + " @ 100000000");
    EXPECT_EQ(merged[3].rfind(kZnS, 0), 0u);
    EXPECT_EQ(merged[4], "1H2SO4(溶解) == 2H+(离子) + 1SO42-(离子) @ 5");

    // The other window sorted: this window's change takes the new order.
    Open(library);
    other.BitBtn8Click();
    ASSERT_TRUE(other.BitBtn1Click());
    std::vector<std::string> sorted = FileEquations();
    ASSERT_NE(sorted, before);
    Speed(editor, kHcl, "5");
    sink.clear();
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_FALSE(Asked());
    std::replace(sorted.begin(), sorted.end(), std::string(kHcl) + " @ 100000000", std::string(kHcl) + " @ 5");
    EXPECT_EQ(FileEquations(), sorted);
}

// What only a save would change is no change: another program wrote the
// library again with the acid's ionisation typed "普通", which a save writes
// as "离子". This window's change of that equation is then no conflict.
TEST_F(TwoWindows, AFormOnlyASaveWouldChangeIsNoChangeThere)
{
    Open(library);
    Speed(editor, kHcl, "5");
    std::string text, bytes;
    ASSERT_TRUE(platform::Cp936ToUtf8(library, text));
    const size_t type = text.find("单向\r\n离子", text.find("HCl(溶解)")) + std::string("单向\r\n").size();
    text.replace(type, std::string("离子").size(), "普通");
    ASSERT_TRUE(platform::Utf8ToCp936(text, bytes));
    test::WriteBytes(FcsFile(), bytes);
    sink.clear();
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_FALSE(Asked());
    EXPECT_EQ(Touched(FileEquations()), std::vector<std::string>{std::string(kHcl) + " @ 5"});
}

// Of two identical equations, each is the one at its place: the one the
// other window deleted is not the one it left.
TEST_F(TwoWindows, OfTwoIdenticalEquationsEachIsTheOneAtItsPlace)
{
    Laboratory twice;
    test::WriteBytes(FcsFile(), library);
    ASSERT_TRUE(load_fcs_lib(twice.lib, FcsFile()).empty());
    twice.lib.allfcs.append(std::make_unique<FANGCHENGSHI>(twice.lib.allfcs[2])); // the acid again, last
    ASSERT_TRUE(save_fcs_lib(twice.lib, FcsFile()).ok);
    const std::string file = test::ReadBytes(FcsFile());

    // The other window deletes the copy in `row` and saves; this window
    // changes the first copy's pace to 5.
    const auto deletedThereChangedHere = [&](int row) {
        Open(file);
        other.StringGrid1SelectCell(row);
        sink.answers = {platform::Answer::Ok};
        other.BitBtn6Click();
        ASSERT_TRUE(other.BitBtn1Click());
        editor.StringGrid1SelectCell(3);
        editor.Edit2 = "5";
        sink.answers = {platform::Answer::Ok}; // a duplicate: change it all the same
        editor.BitBtn5Click();
        sink.clear();
    };

    // The other deletes the first copy, this window changes it: asked.
    deletedThereChangedHere(3);
    sink.answers = {platform::Answer::Yes};
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_TRUE(Asked());
    std::vector<std::string> all = FileEquations();
    ASSERT_EQ(all.size(), kCount + 1u);
    EXPECT_EQ(all[2], std::string(kHcl) + " @ 5");
    EXPECT_EQ(all.back(), std::string(kHcl) + " @ 100000000");

    // The other deletes the last copy, this window changes the first: no
    // question, both changes.
    deletedThereChangedHere(kCount + 1);
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_FALSE(Asked());
    all = FileEquations();
    ASSERT_EQ(all.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(all[2], std::string(kHcl) + " @ 5");
    EXPECT_EQ(std::count(all.begin(), all.end(), std::string(kHcl) + " @ 5"), 1);
}

// A file another program left damaged cannot be merged with: the question
// says it is damaged and what the reader found, "否" leaves it, "是"
// replaces it and keeps it as a backup. One that cannot be read is kept.
TEST_F(TwoWindows, AFileLeftDamagedIsSaidToBeDamaged)
{
    Open(library);
    Speed(editor, kHcl, "5");
    std::string damaged = library;
    damaged.insert(damaged.find("</next>"), "</next>\r\nx\r\nzwei\r\n"); // a count that is no number
    test::WriteBytes(FcsFile(), damaged);
    sink.clear();
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(editor.BitBtn1Click());
    ASSERT_EQ(sink.entries.size(), 1u);
    const std::string& q = sink.entries[0].text;
    EXPECT_EQ(q.rfind("方程式库文件“" + FcsFile() + "”在这个窗口读入或上次保存之后，已被另一个窗口或程序换成了一个损坏的文件", 0), 0u) << q;
    EXPECT_NE(q.find("方程式库文件" + FcsFile() + "第"), std::string::npos) << "what the reader found: " << q;
    EXPECT_NE(q.find("是：用这个窗口的方程式库替换它，损坏的文件另存为备份。"), std::string::npos) << q;
    EXPECT_EQ(test::ReadBytes(FcsFile()), damaged);
    sink.answers = {platform::Answer::Yes};
    EXPECT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(test::ReadBytes(FcsFile() + ".bak"), damaged);
    EXPECT_EQ(Touched(FileEquations()), std::vector<std::string>{std::string(kHcl) + " @ 5"});

    // One that cannot be read at all is not offered for replacing: the save
    // says why it does not save.
    Speed(editor, kHcl, "6");
    std::filesystem::remove(FcsFile());
    std::filesystem::create_directory(FcsFile());
    sink.clear();
    EXPECT_FALSE(editor.BitBtn1Click());
    EXPECT_FALSE(Asked());
    EXPECT_EQ(Said(), std::vector<std::string>{"方程式库文件" + FcsFile() +
                                                "没有读入，保存会替换其中的全部方程式，所以没有保存。"
                                                "请检查这个文件，然后重新打开方程式编辑器。"});
    EXPECT_TRUE(std::filesystem::is_directory(FcsFile()));

    // In a program folder whose name is no UTF-8 the question names the
    // file as the reader's message does.
    const std::filesystem::path odd = dir.path() / "化\xFF";
    const std::string file = odd / "res/allfcs.txt";
    std::filesystem::create_directories(odd / "res");
    test::WriteBytes(file, library);
    lab.app_dir = odd;
    ASSERT_TRUE(load_fcs_lib(lab.lib, file).empty());
    editor.FormShow("");
    Speed(editor, kHcl, "5");
    test::WriteBytes(file, damaged);
    sink.clear();
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(editor.BitBtn1Click());
    ASSERT_EQ(sink.entries.size(), 1u);
    const std::string shown = dir.path() / "化\\xFF/res/allfcs.txt";
    EXPECT_EQ(sink.entries[0].text.rfind("方程式库文件“" + shown + "”", 0), 0u) << sink.entries[0].text;
    EXPECT_NE(sink.entries[0].text.find("方程式库文件" + shown + "第"), std::string::npos);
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
