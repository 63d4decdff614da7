// The equation library editor's rules: the checks of the edit area in their
// order, the duplicate question, the lists and species queries, modify,
// delete and sort, and a save that reports undefined species.
#include "lab/library/FcsEditRules.h"
#include "lab/library/LibraryCommit.h"
#include "lab/library/LibraryIdentity.h"
#include "platform/CodePage.h"
#include "platform/FileStamp.h"
#include "platform/NumberText.h"
#include "LibraryKit.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_set>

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

    // Another window deletes the burning of hydrogen and saves.
    ASSERT_NO_FATAL_FAILURE(OtherWindowDeletesEquation(1));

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
    // Rows 11 and 12, and the last equation (row 30) with its rewrites.
    static constexpr const char* kNaCl = "1NaCl(溶解) == 1Na+(离子) + 1Cl-(离子)";
    static constexpr const char* kNaClSolid = "1NaCl(固体) == 1Na+(离子) + 1Cl-(离子)";
    static constexpr const char* kKCl = "1KCl(溶解) == 1K+(离子) + 1Cl-(离子)";
    static constexpr const char* kKClSolid = "1KCl(固体) == 1K+(离子) + 1Cl-(离子)";
    static constexpr const char* kLast = "1Na2SO3(溶解) == 2Na+(离子) + 1SO32-(离子)";
    static constexpr const char* kLastSolid = "1Na2SO3(固体) == 2Na+(离子) + 1SO32-(离子)";
    static constexpr const char* kLastCarbonate = "1Na2CO3(溶解) == 2Na+(离子) + 1SO32-(离子)";
    static constexpr const char* kWater = "1H2O(液体) == 1H+(离子) + 1OH-(离子)"; // row 1
    // More dissociations, rows 5 to 9.
    static constexpr const char* kHno3 = "1HNO3(溶解) == 1H+(离子) + 1NO3-(离子)";
    static constexpr const char* kNaOH = "1NaOH(溶解) == 1Na+(离子) + 1OH-(离子)";
    static constexpr const char* kKOH = "1KOH(溶解) == 1K+(离子) + 1OH-(离子)";
    static constexpr const char* kHAc = "1CH3COOH(溶解) == 1H+(离子) + 1CH3COO-(离子)";
    static constexpr const char* kNeutral = "1H+(离子) + 1OH-(离子) == 1H2O(液体)"; // row 2
    // Equations further on in the shipped library: double decompositions,
    // the carbonate's reaction with acid, quicklime slaking, water boiling
    // (above 100 degrees) and sal ammoniac breaking up (above 340), with
    // that one's reactant rewritten.
    static constexpr const char* kSilver = "1AgNO3(溶解) + 1KCl(溶解) == 1AgCl(固体) + 1KNO3(溶解)";
    static constexpr const char* kAmmoniumAcetate = "1CH3COOH(溶解) + 1NH3·H2O(溶解) == 1CH3COONH4(溶解) + 1H2O(液体)";
    static constexpr const char* kCarbonate = "1CO32-(离子) + 2H+(离子) == 1H2O(液体) + 1CO2(气体)";
    static constexpr const char* kLime = "1CaO(固体) + 1H2O(液体) == 1Ca(OH)2(固体)";
    static constexpr const char* kBoil = "1H2O(液体) == 1H2O(气体)";
    static constexpr const char* kSalAmmoniac = "1NH4Cl(固体) == 1NH3(气体) + 1HCl(气体)";
    static constexpr const char* kSalFromAcid = "1CH3COOH(溶解) == 1NH3(气体) + 1HCl(气体)";
    // A salt's reaction with acid and an ion's hydrolysis, far on.
    static constexpr const char* kMagnesite =
        "1MgCO3(溶解) + 2CH3COOH(溶解) == 1(CH3COO)2Mg(溶解) + 1H2O(液体) + 1CO2(气体)";
    static constexpr const char* kIronHydrolysis = "1Fe3+(离子) + 1H2O(液体) == 1Fe(OH)2+(离子) + 1H+(离子)";

    static constexpr int kCount = 30;

    void SetUp() override
    {
        UseShippedLibraries();
        shipped = lab.lib.allfcs.clone();
        std::vector<std::unique_ptr<FANGCHENGSHI>> recs;
        for (int i = 0; i < kCount; ++i)
            recs.push_back(std::make_unique<FANGCHENGSHI>(lab.lib.allfcs[i]));
        lab.lib.allfcs.assign(std::move(recs));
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
        Sulfide(e, metal, coef, sulfide, speed);
        e.BitBtn4Click();
        EXPECT_EQ(LastSaid(), "添加完成。");
    }
    // The acid's ionisation rewritten in place into zinc and sulfur, with
    // the numbers Add gives them.
    void AcidInto(FcsEditRules& e, const char* speed)
    {
        Select(e, kHcl);
        Sulfide(e, "Zn(固体)", "1", "ZnS(固体)", speed);
        e.BitBtn5Click();
        EXPECT_EQ(LastSaid(), "修改完成。");
    }
    void Sulfide(FcsEditRules& e, const char* metal, const char* coef, const char* sulfide, const char* speed)
    {
        Side(e.StringGrid2, {{coef, metal}, {"1", "S(固体)"}});
        Side(e.StringGrid3, {{"1", sulfide}});
        e.Edit1 = "加热", e.Edit2 = speed, e.Edit3 = "0", e.Edit5 = "0";
        e.ComboBox1 = "单向", e.ComboBox2 = "普通";
    }
    // The last equation rewritten into the species of the first.
    void LastIntoWater(FcsEditRules& e)
    {
        e.StringGrid1SelectCell(e.StringGrid1.row_count() - 1);
        Side(e.StringGrid2, {{"1", "H2O(液体)"}});
        Side(e.StringGrid3, {{"1", "H+(离子)"}, {"1", "OH-(离子)"}});
        e.BitBtn5Click();
        EXPECT_EQ(LastSaid(), "修改完成。");
    }
    // By row, as a teacher picks one of two identical equations; a change
    // that makes it a duplicate, or leaves the atoms unbalanced, is made
    // all the same.
    void PaceAt(FcsEditRules& e, int row, const char* speed)
    {
        e.StringGrid1SelectCell(row);
        e.Edit2 = speed;
        sink.answers = {platform::Answer::Ok};
        e.BitBtn5Click();
        EXPECT_EQ(LastSaid(), "修改完成。");
        sink.answers.clear();
    }
    void DeleteAt(FcsEditRules& e, int row)
    {
        e.StringGrid1SelectCell(row);
        sink.answers = {platform::Answer::Ok};
        e.BitBtn6Click();
        EXPECT_EQ(LastSaid(), "删除完成。");
    }
    // The reactant of the equation in `row` rewritten.
    void ReactantAt(FcsEditRules& e, int row, const char* reactant)
    {
        e.StringGrid1SelectCell(row);
        e.StringGrid2.set_cell(1, 1, reactant);
        sink.answers = {platform::Answer::Ok, platform::Answer::Ok};
        e.BitBtn5Click();
        EXPECT_EQ(LastSaid(), "修改完成。");
        sink.answers.clear();
    }

    // The first product of the equation in `row` rewritten.
    void ProductAt(FcsEditRules& e, int row, const char* product)
    {
        e.StringGrid1SelectCell(row);
        e.StringGrid3.set_cell(1, 1, product);
        sink.answers = {platform::Answer::Ok, platform::Answer::Ok};
        e.BitBtn5Click();
        EXPECT_EQ(LastSaid(), "修改完成。");
        sink.answers.clear();
    }

    // The edit area filled with equation `f`: its species and its pace.
    static void Fill(FcsEditRules& e, const FANGCHENGSHI& f)
    {
        for (auto [grid, names, coefs, count] : {std::tuple{&e.StringGrid2, &f.fyw, &f.fyw_xs, f.fyw_count},
                                                 std::tuple{&e.StringGrid3, &f.scw, &f.scw_xs, f.scw_count}})
            for (int r = 1; r <= kFcsSideMax; ++r) {
                grid->set_cell(0, r, r <= count ? std::to_string((*coefs)[static_cast<size_t>(r - 1)]) : "");
                grid->set_cell(1, r, r <= count ? (*names)[static_cast<size_t>(r - 1)] : "");
            }
        e.Edit2 = platform::FormatReal(f.speed);
    }
    // The shipped equation whose text is `text`.
    FANGCHENGSHI Shipped(const std::string& text) const
    {
        for (const FANGCHENGSHI& f : shipped)
            if (equation_text(f) == text)
                return f;
        ADD_FAILURE() << "not shipped: " << text;
        return {};
    }
    // The shipped equation `text` added at the end, under `condition`.
    void Append(FcsEditRules& e, const char* text, const char* condition = "")
    {
        Fill(e, Shipped(text));
        e.Edit1 = condition;
        AddEditArea(e);
    }
    // An exact copy of the equation in `row` added at the end (with a
    // deletion of that row, how a teacher moves an equation there).
    void CopyToEnd(FcsEditRules& e, int row)
    {
        Exactly(e, FANGCHENGSHI(e.table()[row - 1]));
        AddEditArea(e);
    }
    void AddEditArea(FcsEditRules& e)
    {
        sink.answers = {platform::Answer::Ok, platform::Answer::Ok};
        e.BitBtn4Click();
        EXPECT_EQ(LastSaid(), "添加完成。");
        sink.answers.clear();
    }
    // The edit area filled with every field of equation `f`.
    static void Exactly(FcsEditRules& e, const FANGCHENGSHI& f)
    {
        Fill(e, f);
        e.Edit1 = f.condition;
        e.Edit3 = platform::FormatReal(f.heat);
        e.Edit5 = platform::FormatReal(f.balance);
        e.ComboBox1 = f.mode;
        e.ComboBox2 = f.type;
    }
    // The equation in `row` rewritten into the shipped equation `text`;
    // `exactly` into a copy of it, the other fields too.
    void RewriteAt(FcsEditRules& e, int row, const char* text, bool exactly = false)
    {
        RewriteAt(e, row, Shipped(text), exactly);
    }
    void RewriteAt(FcsEditRules& e, int row, const FANGCHENGSHI& into, bool exactly)
    {
        e.StringGrid1SelectCell(row);
        exactly ? Exactly(e, into) : Fill(e, into);
        sink.answers = {platform::Answer::Ok, platform::Answer::Ok};
        e.BitBtn5Click();
        EXPECT_EQ(LastSaid(), "修改完成。");
        sink.answers.clear();
    }
    // The equation in row `to` rewritten into an exact copy of the one in
    // row `from`.
    void CopyRowAt(FcsEditRules& e, int from, int to)
    {
        RewriteAt(e, to, FANGCHENGSHI(e.table()[from - 1]), true);
    }
    // The shipped equation `text` at pace `pace`.
    FANGCHENGSHI Paced(const char* text, const char* pace) const
    {
        FANGCHENGSHI f = Shipped(text);
        f.speed = platform::ParseReal(pace).value_or(0);
        return f;
    }
    // The equation in `row` rewritten into an exact copy of `text` at
    // `pace`; the same added at the end.
    void RewriteAt(FcsEditRules& e, int row, const char* text, const char* pace)
    {
        RewriteAt(e, row, Paced(text, pace), true);
    }
    void AppendAt(FcsEditRules& e, const char* text, const char* pace)
    {
        Exactly(e, Paced(text, pace));
        AddEditArea(e);
    }
    // A library of the shipped equations `texts`, in this order; a text
    // may end in " @ " and the pace to give it.
    std::string LibraryOf(const std::vector<std::string>& texts)
    {
        ChemLibrary l;
        for (const std::string& t : texts) {
            const size_t pace = t.find(" @ ");
            auto f = std::make_unique<FANGCHENGSHI>(Shipped(t.substr(0, pace)));
            if (pace != std::string::npos)
                f->speed = platform::ParseReal(t.substr(pace + 3)).value_or(0);
            l.allfcs.append(std::move(f));
        }
        EXPECT_TRUE(save_fcs_lib(l, FcsFile()).ok);
        return test::ReadBytes(FcsFile());
    }

    // Where the library holds the acid's ionisation twice: once only, a
    // second copy right after it (rows 3 and 4), or a second copy after the
    // next equation (rows 3 and 5, the sulfuric acid between).
    enum class Copies { kOnce, kBeside, kApart };
    std::string LibraryWith(Copies copies) const
    {
        if (copies == Copies::kOnce)
            return library;
        Laboratory twice;
        test::WriteBytes(FcsFile(), library);
        EXPECT_TRUE(load_fcs_lib(twice.lib, FcsFile()).empty());
        std::vector<std::unique_ptr<FANGCHENGSHI>> recs;
        for (int i = 0; i < twice.lib.allfcs_count(); ++i) {
            recs.push_back(std::make_unique<FANGCHENGSHI>(twice.lib.allfcs[i]));
            if (i == (copies == Copies::kBeside ? 2 : 3))
                recs.push_back(std::make_unique<FANGCHENGSHI>(twice.lib.allfcs[2]));
        }
        twice.lib.allfcs.assign(std::move(recs));
        EXPECT_TRUE(save_fcs_lib(twice.lib, FcsFile()).ok);
        return test::ReadBytes(FcsFile());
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
    // The same, each followed by its condition where it has one.
    std::vector<std::string> FileRecords() const
    {
        Laboratory reread;
        EXPECT_TRUE(load_fcs_lib(reread.lib, FcsFile()).empty());
        std::vector<std::string> all;
        for (const FANGCHENGSHI& f : reread.lib.allfcs)
            all.push_back(equation_text(f) + " @ " + platform::FormatReal(f.speed) +
                          (f.condition.empty() ? "" : " " + f.condition));
        return all;
    }
    // Those of the equations the cases touch, and of `also`.
    static std::vector<std::string> Touched(const std::vector<std::string>& equations,
                                            const std::vector<const char*>& also = {})
    {
        std::vector<const char*> watched{kHcl, kHclGas, kZnS, kAg2S};
        watched.insert(watched.end(), also.begin(), also.end());
        std::vector<std::string> touched;
        for (const std::string& e : equations)
            for (const char* t : watched)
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
    FcsTable shipped;    // every shipped equation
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
        int count; // of the library's equations, kCount before (one more with a copy)
        Copies copies = Copies::kOnce;
        std::vector<const char*> also = {}; // touched equations beyond the acid's and the sulfides
        // A library of these shipped equations in place of the first kCount;
        // `touched` is then the whole file after "是", with the conditions.
        std::vector<std::string> base = {};
    };
    using T = TwoWindows;
    constexpr int n = kCount;
    const std::string last = std::string(kLast) + " @ ", solid = std::string(kLastSolid) + " @ ";
    const std::string nacl = std::string(kNaClSolid) + " @ ", kcl = std::string(kKCl) + " @ ";
    const std::string water = std::string(kWater) + " @ ";
    constexpr Copies beside = Copies::kBeside, apart = Copies::kApart;
    // With the copies apart the other window changes the sulfuric acid
    // between them too.
    const auto between = [](T& t, FcsEditRules& e) { t.PaceAt(e, 4, "9"); };
    // The small libraries: each equation at the shipped pace, or at `pace`.
    const auto at = [](const char* text, const char* pace = "100000000") { return std::string(text) + " @ " + pace; };
    const std::vector<std::string> acids = {kWater, kHcl, kHno3}, five = {kWater, kHcl, kHno3, kNaOH, kKOH};
    std::vector<std::string> hundred(100, kHcl), hundred_merged(90, at(kHcl));
    hundred.insert(hundred.begin(), kWater);
    hundred.push_back(kNaOH);
    hundred_merged.insert(hundred_merged.begin() + 49, at(kHcl, "5"));
    hundred_merged.insert(hundred_merged.begin(), at(kWater));
    hundred_merged.push_back(at(kNaOH));
    std::vector<std::string> ab(5, kHcl);
    ab.resize(10, kNaOH);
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
        {"both added one reaction differently: two equations", [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "1"); },
         [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "2"); }, false,
         {hcl + "100000000", zns + "2", zns + "1"}, n + 2},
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

        // Two identical equations: each copy is the one at its place.
        {"copies beside: both changed the first differently", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [](T& t, auto& e) { t.PaceAt(e, 3, "7"); }, true, {hcl + "5", hcl + "100000000"}, n + 1, beside},
        {"copies apart: both changed the first differently", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [&](T& t, auto& e) { t.PaceAt(e, 3, "7"), between(t, e); }, true, {hcl + "5", hcl + "100000000"}, n + 1,
         apart},
        {"copies beside: the second changed here, the first there", [](T& t, auto& e) { t.PaceAt(e, 4, "5"); },
         [](T& t, auto& e) { t.PaceAt(e, 3, "7"); }, false, {hcl + "7", hcl + "5"}, n + 1, beside},
        {"copies apart: the second changed here, the first there", [](T& t, auto& e) { t.PaceAt(e, 5, "5"); },
         [&](T& t, auto& e) { t.PaceAt(e, 3, "7"), between(t, e); }, false, {hcl + "7", hcl + "5"}, n + 1, apart},
        {"copies beside: both made the same change to the first", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [](T& t, auto& e) { t.PaceAt(e, 3, "5"); }, false, {hcl + "5", hcl + "100000000"}, n + 1, beside},
        {"copies apart: both made the same change to the first", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [&](T& t, auto& e) { t.PaceAt(e, 3, "5"), between(t, e); }, false, {hcl + "5", hcl + "100000000"}, n + 1,
         apart},
        // Side by side the file cannot tell which copy the other window
        // deleted: one reading has the deletion meet this window's change,
        // the other not, so nothing is asked and the file keeps what either
        // keeps.
        {"copies beside: the first changed here, deleted there", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [](T& t, auto& e) { t.DeleteAt(e, 3); }, false, {hcl + "5", hcl + "100000000"}, n + 1, beside},
        {"copies apart: the first changed here, deleted there", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [&](T& t, auto& e) { t.DeleteAt(e, 3), t.PaceAt(e, 3, "9"); }, true, {hcl + "5", hcl + "100000000"},
         n + 1, apart},
        {"copies beside: the first changed here, the second deleted there", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [](T& t, auto& e) { t.DeleteAt(e, 4); }, false, {hcl + "5", hcl + "100000000"}, n + 1, beside},
        {"copies beside: each window deleted another copy", [](T& t, auto& e) { t.DeleteAt(e, 3); },
         [](T& t, auto& e) { t.DeleteAt(e, 4); }, false, {hcl + "100000000"}, n, beside},
        // Apart, the equation between tells the copies: both are gone.
        {"copies apart: each window deleted another copy", [](T& t, auto& e) { t.DeleteAt(e, 3); },
         [&](T& t, auto& e) { t.DeleteAt(e, 5), between(t, e); }, false, {}, n - 1, apart},

        // Equations rewritten in place (new species) are the ones they were.
        {"both made the same rewrite of the last equation", [](T& t, auto& e) { t.ReactantAt(e, n, "Na2SO3(固体)"); },
         [](T& t, auto& e) { t.ReactantAt(e, n, "Na2SO3(固体)"); }, false, {hcl + "100000000", solid + "100000000"},
         n, Copies::kOnce, {kLast, kLastSolid, kLastCarbonate}},
        {"both rewrote the last equation differently", [](T& t, auto& e) { t.ReactantAt(e, n, "Na2SO3(固体)"); },
         [](T& t, auto& e) { t.ReactantAt(e, n, "Na2CO3(溶解)"); }, true, {hcl + "100000000", solid + "100000000"},
         n, Copies::kOnce, {kLast, kLastSolid, kLastCarbonate}},
        {"the last equation rewritten here, changed there", [](T& t, auto& e) { t.ReactantAt(e, n, "Na2SO3(固体)"); },
         [](T& t, auto& e) { t.PaceAt(e, n, "7"); }, true, {hcl + "100000000", solid + "100000000"}, n,
         Copies::kOnce, {kLast, kLastSolid}},
        {"two neighbours rewritten there, the second's pace changed here", [](T& t, auto& e) { t.PaceAt(e, 12, "5"); },
         [](T& t, auto& e) { t.ReactantAt(e, 11, "NaCl(固体)"), t.ReactantAt(e, 12, "KCl(固体)"); }, true,
         {hcl + "100000000", nacl + "100000000", kcl + "5"}, n, Copies::kOnce, {kNaCl, kNaClSolid, kKCl, kKClSolid}},
        {"the last two rewritten there, the last's pace changed here", [](T& t, auto& e) { t.PaceAt(e, n, "5"); },
         [](T& t, auto& e) { t.ReactantAt(e, n - 1, "K2CO3(固体)"), t.ReactantAt(e, n, "Na2SO3(固体)"); }, true,
         {hcl + "100000000", last + "5"}, n, Copies::kOnce, {kLast, kLastSolid}},
        {"rewritten here into the equation the other added", [](T& t, auto& e) { t.AcidInto(e, "1"); },
         [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "1"); }, false, {zns + "1"}, n},
        {"rewritten here into the reaction the other added with other numbers: two equations",
         [](T& t, auto& e) { t.AcidInto(e, "1"); },
         [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "2"); }, false, {zns + "1", zns + "2"}, n + 1},
        {"added here, the other rewrote one into it",
         [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "1"); }, [](T& t, auto& e) { t.AcidInto(e, "1"); },
         false, {zns + "1"}, n},

        // The order decides which equation takes shared reactants first.
        {"added here after the last, which the other rewrote into the first it deleted",
         [](T& t, auto& e) { t.Add(e, "Zn(固体)", "1", "ZnS(固体)", "1"); },
         [](T& t, auto& e) { t.DeleteAt(e, 1), t.LastIntoWater(e); }, false,
         {hcl + "100000000", water + "100000000", zns + "1"}, n, Copies::kOnce, {kLast, kWater}},
        // The other window's new equations are no rewrites of what it
        // deleted: a rewrite shares a side with what it was.
        {"deleted here; deleted there, one added at the end", [](T& t, auto& e) { t.DeleteAt(e, 3); },
         [](T& t, auto& e) { t.DeleteAt(e, 3), t.Append(e, kHAc); }, false, {at(kWater), at(kHcl), at(kHAc)}, 0,
         Copies::kOnce, {}, acids},
        {"changed here; deleted there, one added at the end", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [](T& t, auto& e) { t.DeleteAt(e, 3), t.Append(e, kHAc); }, true,
         {at(kWater), at(kHcl), at(kHno3, "5"), at(kHAc)}, 0, Copies::kOnce, {}, acids},
        {"changed here; deleted there, two added at the end", [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [](T& t, auto& e) { t.DeleteAt(e, 3), t.Append(e, kHAc), t.Append(e, kKOH); }, true,
         {at(kWater), at(kHcl), at(kHno3, "5"), at(kHAc), at(kKOH)}, 0, Copies::kOnce, {}, acids},
        {"changed here; its neighbour's reactant rewritten there and it deleted",
         [](T& t, auto& e) { t.PaceAt(e, 3, "5"); },
         [](T& t, auto& e) { t.ReactantAt(e, 2, "HCl(气体)"), t.DeleteAt(e, 3); }, true,
         {at(kWater), at(kHclGas), at(kHno3, "5"), at(kNaOH), at(kKOH)}, 0, Copies::kOnce, {}, five},
        {"changed here; its neighbour rewritten into another reaction there and it deleted",
         [](T& t, auto& e) { t.PaceAt(e, 2, "5"); },
         [](T& t, auto& e) { t.RewriteAt(e, 2, kKOH), t.DeleteAt(e, 3); }, true,
         {at(kWater), at(kHcl, "5"), at(kKOH), at(kNaOH)}, 0, Copies::kOnce, {}, {kWater, kHcl, kHno3, kNaOH}},
        // Of identical copies the other window's edit may fall on the one
        // this window changed or on another: not every reading has the
        // edits meet, so nothing is asked and the file keeps what some
        // reading keeps.
        {"three copies: the first changed here, the third deleted there", [](T& t, auto& e) { t.PaceAt(e, 2, "5"); },
         [](T& t, auto& e) { t.DeleteAt(e, 4); }, false,
         {at(kWater), at(kHcl, "5"), at(kHcl), at(kHcl), at(kNaOH)}, 0,
         Copies::kOnce, {}, {kWater, kHcl, kHcl, kHcl, kNaOH}},
        {"two copies: the first changed here, the second there, which sorted them the other way round",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, [](T& t, auto& e) { t.PaceAt(e, 2, "7"), e.BitBtn8Click(); },
         false, {at(kHcl, "5"), at(kWater), at(kHcl, "7"), at(kHcl), at(kNaOH)}, 0, Copies::kOnce, {},
         {kHcl, kHcl, kWater, kNaOH}},
        {"a hundred copies: one changed here, the last ten deleted there",
         [](T& t, auto& e) { t.PaceAt(e, 51, "5"); },
         [](T& t, auto& e) {
             for (int k = 0; k < 10; ++k)
                 t.DeleteAt(e, 92);
         },
         false, hundred_merged, 0, Copies::kOnce, {}, hundred},
        // Two additions of one reaction are two equations.
        {"one reaction added in both windows under other conditions",
         [](T& t, auto& e) { t.Append(e, kHcl, "加热"); }, [](T& t, auto& e) { t.Append(e, kHcl, "点燃"); }, false,
         {at(kWater), at(kHcl), at(kHno3), at(kHcl) + " 点燃", at(kHcl) + " 加热"}, 0, Copies::kOnce, {}, acids},

        // An equation rewritten here into an exact copy of another: the
        // other window's copy of it is that other one, as it was.
        {"rewritten here into a copy of the next, deleted there", [](T& t, auto& e) { t.RewriteAt(e, 1, kHcl, true); },
         [](T& t, auto& e) { t.DeleteAt(e, 1); }, true, {at(kHcl), at(kHcl)}, 0, Copies::kOnce, {}, {kNaOH, kHcl}},
        {"rewritten here into a copy of the next, which is deleted there",
         [](T& t, auto& e) { t.RewriteAt(e, 1, kHcl, true); }, [](T& t, auto& e) { t.DeleteAt(e, 2); }, false,
         {at(kHcl)}, 0, Copies::kOnce, {}, {kNaOH, kHcl}},
        {"rewritten into a copy of the next in both windows", [](T& t, auto& e) { t.RewriteAt(e, 1, kHcl, true); },
         [](T& t, auto& e) { t.RewriteAt(e, 1, kHcl, true); }, false, {at(kHcl), at(kHcl)}, 0, Copies::kOnce, {},
         {kNaOH, kHcl}},
        {"the second of two copies rewritten here into a copy of the third, both deleted there",
         [](T& t, auto& e) { t.RewriteAt(e, 2, kHcl, true); },
         [](T& t, auto& e) { t.DeleteAt(e, 1), t.DeleteAt(e, 1); }, true, {at(kHcl), at(kHcl)}, 0, Copies::kOnce, {},
         {kNaOH, kNaOH, kHcl}},
        {"the first of two copies rewritten here into a copy of the third, sorted there",
         [](T& t, auto& e) { t.RewriteAt(e, 1, kHcl, true); }, [](T&, auto& e) { e.BitBtn8Click(); }, false,
         {at(kHcl), at(kHcl), at(kNaOH)}, 0, Copies::kOnce, {}, {kNaOH, kNaOH, kHcl}},
        // Both windows brought the same equation in: it stands once.
        {"one of three copies rewritten here into the equation the other appended",
         [](T& t, auto& e) { t.RewriteAt(e, 2, kNaOH, true); }, [](T& t, auto& e) { t.Append(e, kNaOH); }, false,
         {at(kHcl), at(kNaOH), at(kHcl)}, 0, Copies::kOnce, {}, {kHcl, kHcl, kHcl}},

        // What stands in sort order by chance is no sort: places tell.
        {"of two copies one deleted here, the other's pace changed there and an equation before deleted",
         [](T& t, auto& e) { t.DeleteAt(e, 3); }, [](T& t, auto& e) { t.DeleteAt(e, 1), t.PaceAt(e, 1, "7"); }, false,
         {at(kHcl, "7"), at(kKOH)}, 0, Copies::kOnce, {},
         {kNaOH, std::string(kHcl) + " @ 2", std::string(kHcl) + " @ 2", kKOH}},
        {"changed here, its reactant rewritten there, the rest in sort order",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, [](T& t, auto& e) { t.ReactantAt(e, 1, "HBr(溶解)"); }, true,
         {at(kHno3, "5"), at(kHcl), at(kNaOH)}, 0, Copies::kOnce, {}, {kHno3, kHcl, kNaOH}},
        // After a sort places say nothing of copies: the other window's
        // change may fall on the copy this window deleted or on the other,
        // and the file keeps what either reading keeps.
        {"of two copies one deleted here, sorted there and a copy's pace changed",
         [](T& t, auto& e) { t.DeleteAt(e, 3); }, [](T& t, auto& e) { e.BitBtn8Click(), t.PaceAt(e, 1, "7"); }, false,
         {at(kHcl, "7"), at(kHcl, "2"), at(kNaOH)}, 0, Copies::kOnce, {},
         {kNaOH, std::string(kHcl) + " @ 2", std::string(kHcl) + " @ 2"}},
        {"of two copies one deleted here, sorted there and the other copy's pace changed",
         [](T& t, auto& e) { t.DeleteAt(e, 3); }, [](T& t, auto& e) { e.BitBtn8Click(), t.PaceAt(e, 2, "7"); }, false,
         {at(kHcl, "2"), at(kHcl, "7"), at(kNaOH)}, 0, Copies::kOnce, {},
         {kNaOH, std::string(kHcl) + " @ 2", std::string(kHcl) + " @ 2"}},
        // Copies with another equation between them are told apart by place.
        {"copies apart: the first changed in both windows, the one between there",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, [](T& t, auto& e) { t.PaceAt(e, 1, "7"), t.PaceAt(e, 2, "9"); },
         true, {at(kHcl, "5"), at(kNeutral, "9"), at(kHcl), at(kHno3)}, 0, Copies::kOnce, {},
         {kHcl, kNeutral, kHcl, kHno3}},
        {"copies apart, an equation after: the first changed in both windows, the one between there",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, [](T& t, auto& e) { t.PaceAt(e, 1, "7"), t.PaceAt(e, 2, "9"); },
         true, {at(kHcl, "5"), at(kNeutral, "9"), at(kHcl), at(kHno3), at(kWater)}, 0, Copies::kOnce, {},
         {kHcl, kNeutral, kHcl, kHno3, kWater}},
        // A copy the other window made of one equation is no sort of the
        // rest: the copies it kept tell, and places tell the two copies of
        // the salt's dissociation apart.
        {"the first rewritten there into a copy of the third, the first of two copies changed in both windows",
         [](T& t, auto& e) { t.PaceAt(e, 4, "5"); },
         [](T& t, auto& e) { t.RewriteAt(e, 1, kSilver, true), t.PaceAt(e, 4, "7"); }, true,
         {at(kSilver, "10"), at(kAmmoniumAcetate, "10"), at(kSilver, "10"), at(kNaCl, "5"),
          at(kBoil, "0.001") + " 温度>100", at(kNaCl, "1")},
         0, Copies::kOnce, {}, {kLime, kAmmoniumAcetate, kSilver, at(kNaCl, "1"), kBoil, at(kNaCl, "1")}},
        // Copies side by side: the other window's change falls on the copy
        // this window left alone, its deletion on the one this window
        // changed.
        {"copies beside, two more after: the first changed here; deleted there, the second changed",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, [](T& t, auto& e) { t.DeleteAt(e, 1), t.PaceAt(e, 1, "161"); },
         true, {at(kCarbonate, "5"), at(kCarbonate, "161"), at(kAmmoniumAcetate, "10"), at(kAmmoniumAcetate, "10")},
         0, Copies::kOnce, {}, {kCarbonate, kCarbonate, kAmmoniumAcetate, kAmmoniumAcetate}},
        {"copies beside, two more after: the first rewritten here; deleted there, the second changed",
         [](T& t, auto& e) { t.RewriteAt(e, 1, kLime); }, [](T& t, auto& e) { t.DeleteAt(e, 1), t.PaceAt(e, 1, "161"); },
         true, {at(kLime, "0.001"), at(kCarbonate, "161"), at(kAmmoniumAcetate, "10"), at(kAmmoniumAcetate, "10")},
         0, Copies::kOnce, {}, {kCarbonate, kCarbonate, kAmmoniumAcetate, kAmmoniumAcetate}},
        {"copies beside, one more after: the first changed here; deleted there, the second changed",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, [](T& t, auto& e) { t.DeleteAt(e, 1), t.PaceAt(e, 1, "161"); },
         true, {at(kCarbonate, "5"), at(kCarbonate, "161"), at(kAmmoniumAcetate, "10")}, 0, Copies::kOnce, {},
         {kCarbonate, kCarbonate, kAmmoniumAcetate}},
        {"copies beside alone: the first changed here; deleted there, the second changed",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, [](T& t, auto& e) { t.DeleteAt(e, 1), t.PaceAt(e, 1, "161"); },
         true, {at(kCarbonate, "5"), at(kCarbonate, "161")}, 0, Copies::kOnce, {}, {kCarbonate, kCarbonate}},
        // The other window's change of one of two copies beside, and an
        // exact copy of it it made elsewhere, leave the other copy to the
        // deletion both windows made.
        {"copies beside, deleted here and there; the first rewritten there, the one before into a copy of it",
         [](T& t, auto& e) { t.DeleteAt(e, 5); },
         [](T& t, auto& e) { t.ReactantAt(e, 4, "CH3COOH(溶解)"), t.CopyRowAt(e, 4, 3), t.DeleteAt(e, 5); }, false,
         {at(kSilver, "10"), at(kAmmoniumAcetate, "10"), at(kSalFromAcid, "0.0003") + " 温度>340",
          at(kSalFromAcid, "0.0003") + " 温度>340"},
         0, Copies::kOnce, {}, {kSilver, kAmmoniumAcetate, kLime, kSalAmmoniac, kSalAmmoniac}},
        {"copies beside after one, deleted here and there; the first rewritten there, the one before into a copy of it",
         [](T& t, auto& e) { t.DeleteAt(e, 3); },
         [](T& t, auto& e) { t.ReactantAt(e, 2, "CH3COOH(溶解)"), t.CopyRowAt(e, 2, 1), t.DeleteAt(e, 3); }, false,
         {at(kSalFromAcid, "0.0003") + " 温度>340", at(kSalFromAcid, "0.0003") + " 温度>340"}, 0, Copies::kOnce,
         {}, {kLime, kSalAmmoniac, kSalAmmoniac}},
        // Two copies each changed alike by one window are two equations,
        // also where the change keeps nothing of the equation.
        {"copies beside: the second changed here, the first there alike", [](T& t, auto& e) { t.PaceAt(e, 2, "5"); },
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, false, {at(kHcl, "5"), at(kHcl, "5"), at(kNaOH)}, 0,
         Copies::kOnce, {}, {kHcl, kHcl, kNaOH}},
        {"copies apart: the second rewritten here into another reaction, the first there alike",
         [](T& t, auto& e) { t.RewriteAt(e, 3, kKOH, true); }, [](T& t, auto& e) { t.RewriteAt(e, 1, kKOH, true); },
         false, {at(kKOH), at(kHno3), at(kKOH)}, 0, Copies::kOnce, {}, {kWater, kHno3, kWater}},
        // Two equations each changed by one window into the same one: both
        // changes stand.
        {"two equations: the first changed here, the last there alike",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"); }, [](T& t, auto& e) { t.PaceAt(e, 3, "5"); }, false,
         {at(kHcl, "5"), at(kHno3), at(kHcl, "5")}, 0, Copies::kOnce, {},
         {at(kHcl, "1"), kHno3, at(kHcl, "2")}},
        // An equation rewritten there into an exact copy of another, which
        // it deleted, is a change of the equation at its place: no copy of
        // the one deleted, which this window changed or deleted too.
        {"three copies deleted in both windows; the equation between two others rewritten there into a copy",
         [](T& t, auto& e) { t.DeleteAt(e, 1), t.DeleteAt(e, 1), t.DeleteAt(e, 1); },
         [](T& t, auto& e) { t.DeleteAt(e, 1), t.DeleteAt(e, 1), t.DeleteAt(e, 1), t.RewriteAt(e, 2, kHcl, true); },
         false, {at(kHno3), at(kHcl), at(kKOH)}, 0, Copies::kOnce, {}, {kHcl, kHcl, kHcl, kHno3, kNaOH, kKOH}},
        {"of two copies one changed here, both deleted there; the equation between two others rewritten there "
         "into a copy",
         [](T& t, auto& e) { t.PaceAt(e, 4, "5"); },
         [](T& t, auto& e) { t.DeleteAt(e, 5), t.DeleteAt(e, 4), t.RewriteAt(e, 2, kHcl, true); }, true,
         {at(kHno3), at(kHcl), at(kKOH), at(kHcl, "5")}, 0, Copies::kOnce, {}, {kHno3, kNaOH, kKOH, kHcl, kHcl}},
        // A copy the other window made of an equation, read first as that
        // equation as it was: the other window's change then falls on the
        // copy this window deleted, which the question counts.
        {"rewritten there into a copy of the next, which it changed, the one after deleted; that changed here, the "
         "last deleted in both windows",
         [](T& t, auto& e) { t.PaceAt(e, 3, "5"), t.DeleteAt(e, 4); },
         [](T& t, auto& e) { t.RewriteAt(e, 1, kHcl, true), t.PaceAt(e, 2, "7"), t.DeleteAt(e, 4), t.DeleteAt(e, 3); },
         true, {at(kHcl), at(kHno3, "5")}, 0, Copies::kOnce, {}, {kNaOH, kHcl, kHno3, kHcl}},
        // An exact copy the other window made of an equation it then
        // deleted holds that equation's text, not its place: the equations
        // it kept between stay where they were, none taken for a change of
        // the last one, which both windows deleted.
        {"the first rewritten there into a copy of the one after two copies, which it deleted; the last deleted in "
         "both windows",
         [](T& t, auto& e) { t.DeleteAt(e, 5); },
         [](T& t, auto& e) { t.DeleteAt(e, 5), t.CopyRowAt(e, 4, 1), t.DeleteAt(e, 4); }, false,
         {at(kNaOH, "2"), at(kKCl, "1"), at(kKCl, "1")}, 0, Copies::kOnce, {},
         {kHcl, at(kKCl, "1"), at(kKCl, "1"), at(kNaOH, "2"), at(kKCl, "3")}},
        // Copies side by side deleted in both windows: an exact copy the
        // other window appended, read as the change of the equation at its
        // place, would push its change of a copy it kept onto one this
        // window deleted; it is an addition.
        {"five copies, then five of another: two of those deleted in both windows; there one of the first "
         "deleted, one appended and the pace of a copy of the other changed",
         [](T& t, auto& e) { t.DeleteAt(e, 6), t.DeleteAt(e, 6); },
         [](T& t, auto& e) { t.DeleteAt(e, 6), t.DeleteAt(e, 6), t.DeleteAt(e, 1), t.CopyToEnd(e, 1), t.PaceAt(e, 5, "7"); },
         false, {at(kHcl), at(kHcl), at(kHcl), at(kHcl), at(kNaOH, "7"), at(kNaOH), at(kNaOH), at(kHcl)}, 0,
         Copies::kOnce, {}, ab},
        // A change there into a copy of an equation the base holds, beside
        // it: the copy beside is that equation, and the copy this window
        // deleted stays deleted.
        {"copies beside, one more at another pace after: the first deleted here, the second changed there to "
         "that pace",
         [](T& t, auto& e) { t.DeleteAt(e, 1); }, [](T& t, auto& e) { t.PaceAt(e, 2, "1"); }, false,
         {at(kNaOH, "1"), at(kNaOH, "1")}, 0, Copies::kOnce, {}, {at(kNaOH, "2"), at(kNaOH, "2"), at(kNaOH, "1")}},
        {"five copies, then five of another: two of those deleted in both windows; there one of the first "
         "deleted, one appended and the pace of the last copy of the other changed",
         [](T& t, auto& e) { t.DeleteAt(e, 6), t.DeleteAt(e, 6); },
         [](T& t, auto& e) { t.DeleteAt(e, 6), t.DeleteAt(e, 6), t.DeleteAt(e, 1), t.CopyToEnd(e, 1), t.PaceAt(e, 7, "7"); },
         false, {at(kHcl), at(kHcl), at(kHcl), at(kHcl), at(kNaOH), at(kNaOH), at(kNaOH, "7"), at(kHcl)}, 0,
         Copies::kOnce, {}, ab},
        // An exact copy the other window appended of an equation it deleted
        // is that equation moved to the end, not the change of the one
        // before it.
        {"two copies deleted here; there the second moved to the end and one of two others deleted",
         [](T& t, auto& e) { t.DeleteAt(e, 1), t.DeleteAt(e, 1); },
         [](T& t, auto& e) { t.CopyToEnd(e, 2), t.DeleteAt(e, 2), t.DeleteAt(e, 3); }, false, {at(kHno3)}, 0,
         Copies::kOnce, {}, {kHcl, kHcl, kHno3, kHno3}},
        {"two copies deleted after a sort here; there the second moved to the end and one of two others deleted",
         [](T& t, auto& e) { e.BitBtn8Click(), t.Delete(e, kHcl), t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.CopyToEnd(e, 2), t.DeleteAt(e, 2), t.DeleteAt(e, 3); }, false, {at(kHno3)}, 0,
         Copies::kOnce, {}, {kHcl, kHcl, kHno3, kHno3}},
        // Copies at the end, one of them held as it was, stand in place:
        // none is an equation moved there.
        {"of two copies before the last equation the second changed into a copy of it in both windows; there one "
         "of three copies before deleted",
         [](T& t, auto& e) { t.CopyRowAt(e, 1, 5); }, [](T& t, auto& e) { t.CopyRowAt(e, 3, 5), t.DeleteAt(e, 3); },
         false, {at(kHno3), at(kHno3), at(kNaOH, "2"), at(kHno3), at(kHno3)}, 0, Copies::kOnce, {},
         {kHno3, kHno3, kHno3, at(kNaOH, "2"), at(kNaOH, "2"), kHno3}},
        {"two copies apart, two of another between, all but the last two deleted here; there the first moved to "
         "the end and the first between deleted",
         [](T& t, auto& e) { t.DeleteAt(e, 1), t.DeleteAt(e, 1); },
         [](T& t, auto& e) { t.CopyToEnd(e, 1), t.DeleteAt(e, 1), t.DeleteAt(e, 1); }, false, {at(kNaOH), at(kHcl)},
         0, Copies::kOnce, {}, {kHcl, kNaOH, kNaOH, kHcl}},
        {"one equation at two paces, two others between: the first's products changed here; there the second "
         "deleted and the first moved to the end",
         [](T& t, auto& e) { t.ProductAt(e, 1, "Na+(离子)"); },
         [](T& t, auto& e) { t.DeleteAt(e, 4), t.CopyToEnd(e, 1), t.DeleteAt(e, 1); }, false,
         {at(kNaOH), at(kKOH), "1HCl(溶解) == 1Na+(离子) + 1Cl-(离子) @ 4"}, 0, Copies::kOnce, {},
         {at(kHcl, "4"), kNaOH, kKOH, at(kHcl, "3")}},
        // A rewrite into an exact copy in each window: the other window's
        // copy stands in the place of the equation it was, and is its change.
        // A rewrite into an exact copy here, the equation deleted there:
        // asked about, and "是" keeps the rewrite.
        {"rewritten into a copy of the next here, deleted there",
         [](T& t, auto& e) { t.CopyRowAt(e, 3, 2); }, [](T& t, auto& e) { t.DeleteAt(e, 2); }, true,
         {at(kWater), at(kHno3), at(kHno3), at(kNaOH), at(kKOH)}, 0, Copies::kOnce, {}, five},
        {"one of two copies after two others rewritten into a copy of the first here, of the second there",
         [](T& t, auto& e) { t.CopyRowAt(e, 1, 3); }, [](T& t, auto& e) { t.CopyRowAt(e, 2, 3); }, true,
         {at(kKOH), at(kHcl, "2"), at(kKOH), at(kHcl)}, 0, Copies::kOnce, {}, {kKOH, at(kHcl, "2"), kHcl, kHcl}},
        // Copies side by side that the other window changed alike, keeping
        // their species, are each the change of the copy at its place: where
        // this window changed or deleted those copies otherwise, each is
        // asked about.
        {"three copies: the second changed in both windows, deleted here after it; there that one changed into "
         "a copy of the second",
         [](T& t, auto& e) { t.PaceAt(e, 2, "5"), t.DeleteAt(e, 3); },
         [](T& t, auto& e) { t.PaceAt(e, 2, "7"), t.CopyRowAt(e, 2, 3); }, true, {at(kHno3), at(kHno3, "5")}, 0,
         Copies::kOnce, {}, {kHno3, kHno3, kHno3}},
        {"two copies after two others: the first changed in both windows, deleted here after it; there that one "
         "changed into a copy of the first",
         [](T& t, auto& e) { t.PaceAt(e, 3, "5"), t.DeleteAt(e, 4); },
         [](T& t, auto& e) { t.PaceAt(e, 3, "7"), t.CopyRowAt(e, 3, 4); }, true,
         {at(kNaOH), at(kKOH), at(kHcl, "5")}, 0, Copies::kOnce, {}, {kNaOH, kKOH, kHcl, kHcl}},

        // A copy this window deleted stays deleted where the other window
        // kept it beside copies it left, rewrote the equation between and
        // appended that one again.
        {"three copies, two of them last: the first deleted here; there the last deleted, the one after the first "
         "rewritten into another reaction and appended again",
         [](T& t, auto& e) { t.DeleteAt(e, 1); },
         [](T& t, auto& e) { t.DeleteAt(e, 5), t.RewriteAt(e, 2, kKOH, "1"), t.AppendAt(e, kNaOH, "1"); }, false,
         {at(kKOH, "1"), at(kHno3, "1"), at(kHcl, "1"), at(kNaOH, "1")}, 0, Copies::kOnce, {},
         {at(kHcl, "1"), at(kNaOH, "1"), at(kHno3, "1"), at(kHcl, "1"), at(kHcl, "1")}},
        // An equation the other window rewrote into an exact copy of
        // another, which this window deleted, is its change: kept, and no
        // question about an equation this window never touched.
        {"rewritten there into a copy of the one before, which is deleted here with the two copies after; one of "
         "those deleted there, the first rewritten here",
         [](T& t, auto& e) { t.RewriteAt(e, 1, kKOH, "2"), t.DeleteAt(e, 2), t.DeleteAt(e, 3), t.DeleteAt(e, 3); },
         [](T& t, auto& e) { t.DeleteAt(e, 4), t.CopyRowAt(e, 2, 3); }, false, {at(kKOH, "2"), at(kNaOH, "2")}, 0,
         Copies::kOnce, {}, {at(kHcl, "2"), at(kNaOH, "2"), at(kMagnesite, "1"), at(kNaOH, "1"), at(kNaOH, "1")}},
        {"rewritten there into a copy of the one before, the last deleted there; both of those deleted here",
         [](T& t, auto& e) { t.DeleteAt(e, 3), t.DeleteAt(e, 1); },
         [](T& t, auto& e) { t.CopyRowAt(e, 1, 2), t.DeleteAt(e, 3); }, false, {at(kHcl, "2")}, 0, Copies::kOnce,
         {}, {at(kHcl, "2"), at(kNaOH, "1"), at(kHcl, "1")}},
        // An exact copy of an equation of the library is that equation
        // before it is the change of another with the same species.
        {"one equation at two paces, another between: the second rewritten here; there the first two deleted and "
         "the one between appended again",
         [](T& t, auto& e) { t.RewriteAt(e, 3, kKOH, "2"); },
         [](T& t, auto& e) { t.DeleteAt(e, 1), t.DeleteAt(e, 1), t.AppendAt(e, kWater, "1"); }, false,
         {at(kKOH, "2"), at(kWater, "1")}, 0, Copies::kOnce, {},
         {at(kIronHydrolysis, "2"), at(kWater, "1"), at(kIronHydrolysis, "1")}},
        // Both copies deleted here after a sort; the other window rewrote
        // one into another reaction and appended one: no copy comes back.
        {"two copies deleted after a sort here; there the first rewritten into another reaction and one appended",
         [](T& t, auto& e) { e.BitBtn8Click(), t.Delete(e, kHcl), t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.RewriteAt(e, 2, kHno3), t.Append(e, kWater); }, false,
         {at(kKOH), at(kWater), at(kNaOH), at(kHno3)}, 0,
         Copies::kOnce, {}, {kNaOH, kHcl, kHcl, kKOH}},
        {"two copies deleted after a sort here; there the second rewritten into another reaction and one appended",
         [](T& t, auto& e) { e.BitBtn8Click(), t.Delete(e, kHcl), t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.RewriteAt(e, 3, kHno3), t.Append(e, kWater); }, false,
         {at(kKOH), at(kWater), at(kNaOH), at(kHno3)}, 0,
         Copies::kOnce, {}, {kNaOH, kHcl, kHcl, kKOH}},
        {"two copies deleted after a sort here; there the first rewritten into another reaction and a copy appended",
         [](T& t, auto& e) { e.BitBtn8Click(), t.Delete(e, kHcl), t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.RewriteAt(e, 2, kHno3), t.Append(e, kHcl); }, false,
         {at(kKOH), at(kNaOH), at(kHno3)}, 0,
         Copies::kOnce, {}, {kNaOH, kHcl, kHcl, kKOH}},
        {"two copies deleted after a sort here; there the second exchanged with the last and a copy appended",
         [](T& t, auto& e) { e.BitBtn8Click(), t.Delete(e, kHcl), t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.CopyRowAt(e, 4, 3), t.RewriteAt(e, 4, kHcl, true), t.Append(e, kHcl); }, false,
         {at(kKOH), at(kHcl), at(kNaOH)}, 0,
         Copies::kOnce, {}, {kNaOH, kHcl, kHcl, kKOH}},
        {"two copies deleted after a sort here; there the second exchanged with the last and one appended",
         [](T& t, auto& e) { e.BitBtn8Click(), t.Delete(e, kHcl), t.Delete(e, kHcl); },
         [](T& t, auto& e) { t.CopyRowAt(e, 4, 3), t.RewriteAt(e, 4, kHcl, true), t.Append(e, kWater); }, false,
         {at(kKOH), at(kWater), at(kNaOH)}, 0,
         Copies::kOnce, {}, {kNaOH, kHcl, kHcl, kKOH}},
        // Both windows changed one equation; the other window rewrote the
        // next, which this window deleted, into an exact copy of it: both
        // asked about, and nothing of the other window's kept after 是.
        {"changed in both windows; the next deleted here, rewritten there into a copy of the first as it was",
         [](T& t, auto& e) { t.PaceAt(e, 3, "5"), t.DeleteAt(e, 4); },
         [](T& t, auto& e) { t.PaceAt(e, 3, "7"), t.RewriteAt(e, 4, kHno3); }, true,
         {at(kWater), at(kHcl), at(kHno3, "5"), at(kKOH)}, 0, Copies::kOnce, {}, five},
        // What the other window appended stays, beside the copy both
        // windows changed.
        {"two copies: the first changed in both windows, the second deleted here; a copy appended there",
         [](T& t, auto& e) { t.PaceAt(e, 1, "5"), t.DeleteAt(e, 2); },
         [](T& t, auto& e) { t.PaceAt(e, 1, "7"), t.AppendAt(e, kHcl, "2"); }, true, {at(kHcl, "5"), at(kHcl, "2")},
         0, Copies::kOnce, {}, {at(kHcl, "2"), at(kHcl, "2")}},
        // One equation rewritten into copies of different equations: one
        // version stands after 是, this window's.
        {"rewritten here into a copy of the next, there into a copy of the last", [](T& t, auto& e) { t.CopyRowAt(e, 3, 2); },
         [](T& t, auto& e) { t.CopyRowAt(e, 5, 2); }, true, {at(kWater), at(kHno3), at(kHno3), at(kNaOH), at(kKOH)}, 0,
         Copies::kOnce, {}, five},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.base.empty() ? LibraryWith(c.copies) : LibraryOf(c.base));
        const int opened = lab.lib.allfcs_count();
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
            EXPECT_EQ(sink.entries.size(), 1u) << "the question alone";
            EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::YesNo);
            EXPECT_FALSE(saved);
            EXPECT_EQ(test::ReadBytes(FcsFile()), theirs) << "否 writes nothing";
            EXPECT_EQ(lab.lib.allfcs_count(), opened);
            EXPECT_FALSE(differs(editor.table(), mine)) << "the editor keeps its changes";
            sink.clear();
            sink.answers = {platform::Answer::Yes};
            EXPECT_TRUE(editor.BitBtn1Click());
        } else {
            EXPECT_TRUE(saved);
        }
        if (!c.base.empty()) {
            EXPECT_EQ(FileRecords(), c.touched);
        } else {
            const std::vector<std::string> file = FileEquations();
            EXPECT_EQ(Touched(file, c.also), c.touched);
            EXPECT_EQ(file.size(), static_cast<size_t>(c.count));
            EXPECT_EQ(lab.lib.allfcs_count(), c.count);
        }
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
// replaces it and keeps it as a backup. Records another program appended
// after the end marker are no other window's save to merge with either: they
// make the file damaged, and the backup keeps them. One that cannot be read
// is kept.
TEST_F(TwoWindows, AFileLeftDamagedIsSaidToBeDamaged)
{
    std::string damaged = library;
    damaged.insert(damaged.find("</next>"), "</next>\r\nx\r\nzwei\r\n"); // a count that is no number
    std::string appended = library; // two of its own records again, after "</over>"
    const size_t second = appended.find("</next>", appended.find("</next>") + 1);
    appended += appended.substr(second, appended.find("</next>", appended.find("</next>", second + 1) + 1) - second);
    const struct {
        const std::string& file;
        std::string found; // what the question says the reader found
    } cases[] = {
        {damaged, "方程式库文件" + FcsFile() + "第"},
        {appended, "的结束标记</over>之后还有2条记录没有读入。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        std::filesystem::remove(FcsFile() + ".bak");
        Open(library);
        Speed(editor, kHcl, "5");
        test::WriteBytes(FcsFile(), c.file);
        sink.clear();
        sink.answers = {platform::Answer::No};
        EXPECT_FALSE(editor.BitBtn1Click());
        ASSERT_EQ(sink.entries.size(), 1u);
        const std::string& q = sink.entries[0].text;
        EXPECT_EQ(q.rfind("方程式库文件“" + FcsFile() + "”在这个窗口读入或上次保存之后，已被另一个窗口或程序换成了一个损坏的文件", 0), 0u) << q;
        EXPECT_NE(q.find(c.found), std::string::npos) << "what the reader found: " << q;
        EXPECT_NE(q.find("是：用这个窗口的方程式库替换它，损坏的文件另存为备份。"), std::string::npos) << q;
        EXPECT_EQ(test::ReadBytes(FcsFile()), c.file);
        sink.answers = {platform::Answer::Yes};
        EXPECT_TRUE(editor.BitBtn1Click());
        EXPECT_EQ(test::ReadBytes(FcsFile() + ".bak"), c.file);
        EXPECT_EQ(Touched(FileEquations()), std::vector<std::string>{std::string(kHcl) + " @ 5"});
    }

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

// Generated rounds of edits in both windows, on small libraries full of
// identical equations (copies side by side and apart): deletions of the
// last equation, of another and of every copy of one, additions at the
// end, paces new and reused, rewrites into other reactions, into exact
// copies of other equations and with one species swapped, and sorts. The
// other window saves first, then this window saves, answering "否" and then
// "是" where it is asked. The rounds are made with the editor's own
// commands, or (many more) on the tables the editors hand to the save.
class MergeRounds : public TwoWindows {
public:
    // An equation of one window, the base equation it was (-1: added) and
    // its form (below).
    struct Rec {
        Rec(const FANGCHENGSHI& equation, int from) : f(equation), origin(from), form(Form(f)) {}
        FANGCHENGSHI f;
        int origin;
        std::string form;
    };
    using Window = std::vector<Rec>;
    using Counts = std::map<std::string, int>;

    void SetUp() override
    {
        TwoWindows::SetUp();
        // The acid from its gas shares its products with the acid.
        for (const char* text : {kWater, kHcl, kHno3, kNaOH, kKOH, kHAc, kNeutral, kNaCl, kKCl})
            kinds.push_back(Shipped(text));
        kinds.push_back(kinds[1]);
        kinds.back().fyw[0] = "HCl(气体)";
        std::set<std::string> names;
        for (const FANGCHENGSHI& f : kinds) {
            names.insert(f.fyw.begin(), f.fyw.begin() + f.fyw_count);
            names.insert(f.scw.begin(), f.scw.begin() + f.scw_count);
        }
        species.assign(names.begin(), names.end());
    }

    // An equation as the file holds it: its text and pace, and the other
    // fields where they are not those of most equations here.
    static std::string Form(const FANGCHENGSHI& written)
    {
        FANGCHENGSHI f = written;
        normalise_fcs(f, 0);
        const std::string more = f.condition + '|' + platform::FormatReal(f.heat) + '|' +
                                 platform::FormatReal(f.balance) + '|' + f.mode + '|' + f.type + '|' + f.extra[0] +
                                 '|' + f.extra[1] + '|' + f.extra[2];
        return equation_text(f) + " @ " + platform::FormatReal(f.speed) +
               (more == "|0|0|单向|离子|||" ? std::string() : " [" + more + "]");
    }
    static std::vector<std::string> Forms(const Window& w)
    {
        std::vector<std::string> forms;
        for (const Rec& r : w)
            forms.push_back(r.form);
        return forms;
    }
    static FcsTable TableOf(const Window& w)
    {
        FcsTable t;
        for (const Rec& r : w)
            t.append(std::make_unique<FANGCHENGSHI>(r.f));
        return t;
    }
    static std::vector<int> OriginsOf(const Window& w)
    {
        std::vector<int> o;
        for (const Rec& r : w)
            o.push_back(r.origin);
        return o;
    }

    // A round's base: 3 to 40 equations drawn from 2 to 8 kinds, each at
    // pace 1 or 2, saved, and read by both windows (opened in their editors
    // where the round is made with them).
    void Begin(bool editors)
    {
        std::vector<size_t> order(kinds.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        order.resize(2 + Below(7));
        base.clear();
        for (size_t b = 0, n = 3 + Below(38); b < n; ++b) {
            FANGCHENGSHI f = kinds[order[Below(order.size())]];
            f.speed = Below(3) == 0 ? 2 : 1;
            base.emplace_back(f, static_cast<int>(b));
        }
        lab.lib.allfcs = TableOf(base);
        ASSERT_TRUE(save_fcs_lib(lab.lib, FcsFile()).ok);
        if (editors) {
            ASSERT_NO_FATAL_FAILURE(Open(test::ReadBytes(FcsFile())));
        } else { // both as the save left this one
            other_lab.lib.allfcs = lab.lib.allfcs.clone();
            other_lab.lib.fcs_file = lab.lib.fcs_file;
        }
        ours = base;
        theirs = base;
        there_sorted = false;
        fresh = 100;
        story.str("");
    }

    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); }

    // One edit of window `w`, made with the editor's commands in `e` where
    // it is given; every question of the editor (a duplicate, unbalanced
    // atoms) answered OK.
    void Edit(FcsEditRules* e, Window& w, const char* who)
    {
        const size_t what = w.empty() ? 6 : Below(23);
        const int row = static_cast<int>(Below(std::max<size_t>(w.size(), 1))) + 1;
        sink.answers = {platform::Answer::Ok, platform::Answer::Ok, platform::Answer::Ok};
        // A new pace, or (one time in three) one the base or this window
        // already gives an equation.
        auto pace = [&] {
            if (Below(3) > 0 || w.empty())
                return ++fresh;
            return Below(2) == 0 ? static_cast<double>(1 + Below(2)) : w[Below(w.size())].f.speed;
        };
        FANGCHENGSHI f = kinds[Below(kinds.size())];
        f.speed = pace();
        // The equation in `row` changed in place into `into`; a change keeps
        // the equation's name and extra fields.
        auto change = [&](const FANGCHENGSHI& into) {
            Rec& r = w[static_cast<size_t>(row - 1)];
            if (e) {
                e->StringGrid1SelectCell(row);
                Exactly(*e, into);
                e->BitBtn5Click();
            }
            FANGCHENGSHI now = into;
            now.name = r.f.name;
            now.extra = r.f.extra;
            r = Rec(now, r.origin);
            story << ' ' << who << " row " << row << "=" << r.form;
        };
        auto erase = [&](int at) {
            if (e) {
                e->StringGrid1SelectCell(at);
                sink.answers = {platform::Answer::Ok};
                e->BitBtn6Click();
            }
            w.erase(w.begin() + (at - 1));
        };
        if (what < 6) { // delete the last
            erase(static_cast<int>(w.size()));
            story << ' ' << who << " -last";
        } else if (what < 12) { // add at the end
            if (e) {
                e->StringGrid1SelectCell(1);
                Exactly(*e, f);
                e->BitBtn4Click();
            }
            f.extra = {}; // what the edit area does not show
            w.emplace_back(f, -1);
            story << ' ' << who << " +" << w.back().form;
        } else if (what < 15) { // a new pace, or one that is there
            FANGCHENGSHI paced = w[static_cast<size_t>(row - 1)].f;
            paced.speed = pace();
            change(paced);
        } else if (what < 16) { // another reaction
            change(f);
        } else if (what < 17) { // an exact copy of another equation
            change(Below(2) == 0 ? w[Below(w.size())].f : base[Below(base.size())].f);
        } else if (what < 18) { // one species swapped for another
            FANGCHENGSHI swapped = w[static_cast<size_t>(row - 1)].f;
            const bool reactant = swapped.scw_count == 0 || (swapped.fyw_count > 0 && Below(2) == 0);
            auto& names = reactant ? swapped.fyw : swapped.scw;
            const int count = reactant ? swapped.fyw_count : swapped.scw_count;
            std::string name;
            do
                name = species[Below(species.size())];
            while (std::find(swapped.fyw.begin(), swapped.fyw.begin() + swapped.fyw_count, name) !=
                       swapped.fyw.begin() + swapped.fyw_count ||
                   std::find(swapped.scw.begin(), swapped.scw.begin() + swapped.scw_count, name) !=
                       swapped.scw.begin() + swapped.scw_count);
            names[Below(static_cast<size_t>(count))] = name;
            change(swapped);
        } else if (what < 20) { // delete another one
            erase(row);
            story << ' ' << who << " -row " << row;
        } else if (what < 21) { // delete every copy of one
            const std::string gone = w[static_cast<size_t>(row - 1)].form;
            for (int r = static_cast<int>(w.size()); r >= 1; --r)
                if (w[static_cast<size_t>(r - 1)].form == gone)
                    erase(r);
            story << ' ' << who << " -every " << gone;
        } else { // sort
            if (e)
                e->BitBtn8Click();
            std::vector<std::string> keys;
            for (const Rec& r : w)
                keys.push_back(r.f.fyw_count > 0 ? r.f.fyw[0] : std::string());
            Window sorted;
            for (int i : exchange_sort_order(sort_keys(keys)))
                sorted.push_back(w[static_cast<size_t>(i)]);
            w = std::move(sorted);
            story << ' ' << who << " sort";
            there_sorted = there_sorted || &w == &theirs;
        }
        sink.answers.clear();
        if (e) {
            std::vector<std::string> held;
            for (const FANGCHENGSHI& x : e->table())
                held.push_back(Form(x));
            ASSERT_EQ(held, Forms(w)) << story.str();
        }
    }

    // 1 to 6 edits in each window.
    void EditBoth(bool editors)
    {
        for (size_t k = 1 + Below(6); k-- > 0;)
            ASSERT_NO_FATAL_FAILURE(Edit(editors ? &other : nullptr, theirs, "there"));
        for (size_t k = 1 + Below(6); k-- > 0;)
            ASSERT_NO_FATAL_FAILURE(Edit(editors ? &editor : nullptr, ours, "here"));
    }

    // The round as a story, for a failure: the edits, and the three tables.
    std::string Story() const
    {
        std::ostringstream all;
        all << story.str();
        for (const auto& [name, w] : {std::pair{"base", &base}, {"here", &ours}, {"there", &theirs}}) {
            all << "\n" << name << ":";
            for (const Rec& r : *w)
                all << " [" << r.form << "]";
        }
        return all.str();
    }

    // What a save answered: whether it asked, how many equations the
    // question counts, and the one it names.
    struct Question {
        bool asked = false;
        int counted = 0;
        std::string named;
    };
    Question Heard() const
    {
        Question q;
        q.asked = Asked();
        if (q.asked) {
            const std::string& text = sink.entries[0].text;
            const std::string lead = "（第一个是“";
            const size_t n = text.find("但有") + std::string("但有").size(), name = text.find(lead);
            q.counted = std::stoi(text.substr(n));
            q.named = text.substr(name + lead.size(), text.find("”）") - name - lead.size());
        }
        return q;
    }

    // What a save promises, by record: each record takes the version of the
    // window that changed it, this window's where both changed or deleted it
    // differently ("是"), and the question counts those. Identical copies
    // are told apart by places only: where the other window's equations
    // may fall on other copies, the file keeps every equation some of those
    // readings keeps (as many of each as the reading that keeps the most)
    // and asks only where every one of them has edits meeting.
    static std::string Taken(const std::string& was, const std::string& mine, const std::string& other)
    {
        return other != was && mine == was ? other : mine;
    }
    static bool Meet(const std::string& was, const std::string& mine, const std::string& other)
    {
        return mine != was && other != was && mine != other;
    }
    static std::string TextOf(const std::string& form) { return form.substr(0, form.find(" @ ")); }

    // One reading of the other window's equations: the one on each base
    // equation (-1: none, deleted there), and for each of its equations
    // whether it stands in order among those it holds in order.
    struct Reading {
        std::vector<int> on;
        std::vector<char> in_order;
        bool sorted = false;
    };
    struct Promise {
        Counts result;
        int meeting = 0;             // in every reading of the copies
        std::set<std::string> named; // what a question may name
    };
    Promise Promised(const Reading& r, const std::vector<std::string>& mine) const
    {
        const size_t nb = base.size();
        Promise p;
        // For the rule of records both brought in: the other window's
        // additions and changes taken, this window's changes of records the
        // other kept, by what they became.
        Counts added_there, changed_there, alike, in_ours, in_theirs;
        for (const Rec& x : ours) {
            ++in_ours[x.form];
            if (x.origin < 0)
                ++p.result[x.form];
        }
        for (const Rec& x : theirs)
            ++in_theirs[x.form];
        std::vector<char> on_base(theirs.size(), 0);
        for (int j : r.on)
            if (j >= 0)
                on_base[static_cast<size_t>(j)] = 1;
        for (size_t j = 0; j < theirs.size(); ++j)
            if (!on_base[j]) {
                ++p.result[theirs[j].form];
                ++added_there[theirs[j].form];
            }
        std::map<std::string, std::vector<size_t>> of_form;
        for (size_t b = 0; b < nb; ++b)
            of_form[base[b].form].push_back(b);
        for (const auto& [f, all] : of_form) {
            // Copies whose equation there stands out of order and is no
            // copy of them keep it; the others may take each other's.
            std::vector<size_t> copies;
            std::vector<std::vector<int>> stretches(1); // in-order equations there, by stretch
            std::vector<size_t> stretch_end;
            std::vector<int> free;
            for (size_t b : all) {
                const int j = r.on[b];
                const bool in_order = j >= 0 && r.in_order[static_cast<size_t>(j)] && !r.sorted;
                if (j >= 0 && !in_order && theirs[static_cast<size_t>(j)].form != f && !r.sorted) {
                    const std::string& other = theirs[static_cast<size_t>(j)].form;
                    if (const std::string t = Taken(f, mine[b], other); !t.empty())
                        ++p.result[t];
                    changed_there[other] += mine[b] == f ? 1 : 0;
                    if (Meet(f, mine[b], other)) {
                        ++p.meeting;
                        p.named.insert({TextOf(mine[b].empty() ? other : mine[b])});
                    }
                    continue;
                }
                if (!copies.empty())
                    for (size_t x = copies.back() + 1; x < b; ++x)
                        if (r.on[x] >= 0 && r.in_order[static_cast<size_t>(r.on[x])] && !r.sorted) {
                            stretch_end.push_back(copies.size());
                            stretches.emplace_back();
                            break;
                        }
                copies.push_back(b);
                if (j >= 0)
                    (in_order ? stretches.back() : free).push_back(j);
            }
            stretch_end.push_back(copies.size());
            // Every reading of the copies: each stretch's equations in
            // order on its copies, the free ones, by what they hold, on any
            // copy left, the rest deleted there.
            std::map<std::string, int> most, most_there, most_alike;
            int least = INT_MAX;
            std::set<std::string> meeting_texts;
            std::vector<std::string> version(copies.size()); // the other window's on each copy
            std::vector<char> given(copies.size(), 0);
            std::map<std::string, int> left; // free ones by form
            for (int j : free)
                ++left[theirs[static_cast<size_t>(j)].form];
            int deleted = static_cast<int>(copies.size() - free.size());
            for (const std::vector<int>& g : stretches)
                deleted -= static_cast<int>(g.size());
            auto tally = [&] {
                Counts counts, there, alikes;
                int meets = 0;
                std::set<std::string> texts;
                for (size_t i = 0; i < copies.size(); ++i) {
                    const std::string& h = mine[copies[i]];
                    if (const std::string t = Taken(f, h, version[i]); !t.empty())
                        ++counts[t];
                    if (h == f && !version[i].empty() && version[i] != f)
                        ++there[version[i]];
                    if (h != f && !h.empty() && version[i] == f)
                        ++alikes[h];
                    if (Meet(f, h, version[i])) {
                        ++meets;
                        texts.insert(TextOf(h.empty() ? version[i] : h));
                    }
                }
                for (const auto& [t, n] : counts)
                    most[t] = std::max(most[t], n);
                for (const auto& [t, n] : there)
                    most_there[t] = std::max(most_there[t], n);
                for (const auto& [t, n] : alikes)
                    most_alike[t] = std::max(most_alike[t], n);
                if (meets < least)
                    meeting_texts.clear();
                if (meets <= least)
                    meeting_texts.insert(texts.begin(), texts.end());
                least = std::min(least, meets);
            };
            std::function<void(size_t)> loose = [&](size_t i) {
                while (i < copies.size() && given[i])
                    ++i;
                if (i == copies.size())
                    return tally();
                if (deleted > 0) {
                    --deleted;
                    version[i] = "";
                    loose(i + 1);
                    ++deleted;
                }
                for (auto& [form, n] : left)
                    if (n > 0) {
                        --n;
                        version[i] = form;
                        loose(i + 1);
                        ++n;
                    }
            };
            std::function<void(size_t, size_t, size_t)> fill = [&](size_t g, size_t k, size_t from) {
                if (g == stretches.size())
                    return loose(0);
                const size_t end = stretch_end[g];
                if (k == stretches[g].size())
                    return fill(g + 1, 0, end);
                for (size_t i = from; i + (stretches[g].size() - k) <= end; ++i) {
                    version[i] = theirs[static_cast<size_t>(stretches[g][k])].form;
                    given[i] = 1;
                    fill(g, k + 1, i + 1);
                    given[i] = 0;
                }
            };
            fill(0, 0, 0);
            for (const auto& [t, n] : most)
                p.result[t] += n;
            p.meeting += least;
            p.named.insert(meeting_texts.begin(), meeting_texts.end());
            for (const auto& [t, n] : most_there)
                changed_there[t] += n;
            for (const auto& [t, n] : most_alike)
                alike[t] += n;
        }
        // A record both windows brought in stands no more often than in
        // either window: the other window's additions and changes give way,
        // but for as many of its changes as this window's changes alike.
        for (auto& [f, n] : p.result)
            if (const int over = n - std::max(At(in_ours, f), At(in_theirs, f)); over > 0)
                n -= std::min(over, At(added_there, f) + std::max(0, At(changed_there, f) - At(alike, f)));
        for (auto it = p.result.begin(); it != p.result.end();)
            it = it->second == 0 ? p.result.erase(it) : std::next(it);
        return p;
    }

    // The file after the save (`merged`, after "是" where asked) is what the
    // merge promises for one reading of the other window's equations that
    // the file cannot tell from the generator's, and the question counts
    // and names the edits meeting in it. The readings: the other window's
    // equation may be the one it was, another copy of it, one it shares a
    // side with, one this window changed (into it or another copy into it),
    // or, an exact copy of an equation of the base or of another of its
    // own, the change of any equation, where the equations it holds in order
    // stand in the base's order (anywhere after it sorted, and, where the
    // sort left those in the base's order, also as without a sort); an
    // exact copy of an equation of the base, or one as this window changed
    // one, may stand anywhere (moved); any it changed or added may be an
    // addition.
    void Judge(const std::vector<std::string>& merged, const Question& q)
    {
        const size_t nb = base.size(), ns = theirs.size();
        std::vector<std::string> mine(nb);
        for (const Rec& r : ours)
            if (r.origin >= 0)
                mine[static_cast<size_t>(r.origin)] = r.form;
        Counts in_base, in_side, got;
        for (const Rec& r : base)
            ++in_base[r.form];
        for (const Rec& r : theirs)
            ++in_side[r.form];
        for (const std::string& m : merged)
            ++got[m];
        struct Options {
            std::set<std::string> in_order, anywhere;
            bool added = false;
        };
        std::vector<Options> options(ns);
        // The search tries the identity unit's reading first (only the
        // order of the search: what is accepted is the judge's own).
        std::vector<int> guide;
        {
            FcsTable b_table = TableOf(base), t_table = TableOf(theirs);
            std::vector<const std::string*> here(nb, nullptr);
            for (size_t b = 0; b < nb; ++b)
                if (!mine[b].empty())
                    here[b] = &mine[b];
            guide = match_equations(b_table, Forms(base), t_table, Forms(theirs), here).theirs;
        }
        auto read_theirs = [&](bool sorted) {
            for (size_t j = 0; j < ns; ++j) {
                const Rec& r = theirs[j];
                Options& o = options[j];
                o = {};
                // Read without the sort it made, where it kept an equation
                // the file cannot tell.
                const bool kept = r.origin >= 0 && r.form == base[static_cast<size_t>(r.origin)].form &&
                                  sorted == there_sorted;
                const bool copy = At(in_base, r.form) > 0 || At(in_side, r.form) > 1;
                for (size_t b = 0; b < nb; ++b) {
                    bool made = mine[b] == r.form;
                    for (size_t x = 0; x < nb && !made; ++x)
                        made = base[x].form == base[b].form && mine[x] == r.form;
                    if (r.form == base[b].form || (!kept && (made || copy || ShareASide(base[b].f, r.f))))
                        (sorted ? o.anywhere : o.in_order).insert(base[b].form);
                    if (!sorted && (r.form == base[b].form || mine[b] == r.form))
                        o.anywhere.insert(base[b].form);
                }
                o.added = true;
            }
            // Identical equations of the other window are read alike: the
            // file cannot tell the one it kept from a copy it made.
            std::map<std::string, Options> alike;
            for (size_t j = 0; j < ns; ++j) {
                Options& o = alike[theirs[j].form];
                o.in_order.insert(options[j].in_order.begin(), options[j].in_order.end());
                o.anywhere.insert(options[j].anywhere.begin(), options[j].anywhere.end());
                o.added = o.added || options[j].added;
            }
            for (size_t j = 0; j < ns; ++j)
                options[j] = alike[theirs[j].form];
        };
        Reading reading;
        std::set<std::vector<int>> seen;
        bool found = false;
        std::string tried_last;
        // The search gives up after so many steps (a round it cannot judge
        // breaks the promise).
        long steps = 0;
        bool gave_up = false;
        auto judge = [&] {
            if (!seen.insert(reading.on).second)
                return;
            const Promise p = Promised(reading, mine);
            if (p.result != got || (p.meeting > 0) != q.asked || (q.asked && p.meeting != q.counted))
                return;
            found = !q.asked || p.named.count(q.named) > 0;
        };
        // The equations that keep their places, each on an equation after
        // the last one's, then the rest on any equation left.
        std::vector<char> placed(ns, 0);
        std::function<void(size_t)> float_rest = [&](size_t j) {
            if (++steps > 200000)
                found = gave_up = true;
            if (found)
                return;
            while (j < ns && placed[j])
                ++j;
            if (j == ns)
                return judge();
            const int g = guide[j];
            if (options[j].added && g < 0)
                float_rest(j + 1);
            std::set<std::pair<std::string, std::string>> alike;
            for (int k = -1; k < static_cast<int>(nb) && !found; ++k) {
                const int b = k < 0 ? g : k;
                if (b >= 0 && reading.on[static_cast<size_t>(b)] < 0 &&
                    options[j].anywhere.count(base[static_cast<size_t>(b)].form) &&
                    alike.emplace(base[static_cast<size_t>(b)].form, mine[static_cast<size_t>(b)]).second) {
                    reading.on[static_cast<size_t>(b)] = static_cast<int>(j);
                    reading.in_order[j] = 0;
                    float_rest(j + 1);
                    reading.on[static_cast<size_t>(b)] = -1;
                }
            }
            if (options[j].added && g >= 0 && !found)
                float_rest(j + 1);
        };
        std::unordered_set<size_t> tried; // hashes of the states tried
        std::function<void(size_t, int)> place = [&](size_t j, int last) {
            while (j < ns && options[j].in_order.empty())
                ++j;
            std::string lined_up = std::to_string(last) + '\3';
            for (size_t x = 0; x < j; ++x)
                lined_up += placed[x] ? '1' : '0';
            for (size_t b = 0; static_cast<int>(b) <= last; ++b)
                lined_up += '\2' + base[b].form + '\1' + mine[b] + '\1' +
                            (reading.on[b] < 0 ? "" : theirs[static_cast<size_t>(reading.on[b])].form);
            if (++steps > 200000)
                found = gave_up = true;
            if (found || !tried.insert(std::hash<std::string>()(std::to_string(j) + '\4' + lined_up)).second)
                return;
            if (j == ns)
                return float_rest(0);
            const int g = guide[j];
            if (g <= last)
                place(j + 1, last);
            placed[j] = 1;
            for (int k = -1; k < static_cast<int>(nb) && !found; ++k) {
                const int b = k < 0 ? g : k;
                if (b > last && (k < 0 || b != g) && options[j].in_order.count(base[static_cast<size_t>(b)].form)) {
                    reading.on[static_cast<size_t>(b)] = static_cast<int>(j);
                    reading.in_order[j] = 1;
                    place(j + 1, b);
                    reading.on[static_cast<size_t>(b)] = -1;
                }
            }
            placed[j] = 0;
            if (g > last)
                place(j + 1, last);
        };
        // The generator's own reading first.
        reading = {std::vector<int>(nb, -1), std::vector<char>(ns, 1), there_sorted};
        for (size_t j = 0; j < ns; ++j)
            if (theirs[j].origin >= 0)
                reading.on[static_cast<size_t>(theirs[j].origin)] = static_cast<int>(j);
        judge();
        if (found)
            return;
        for (const bool sorted : {there_sorted, !there_sorted}) {
            read_theirs(sorted);
            reading = {std::vector<int>(nb, -1), std::vector<char>(ns, 0), sorted};
            seen.clear();
            tried.clear();
            place(0, -1);
            if (found && !gave_up)
                return;
            if (gave_up)
                break;
        }
        ADD_FAILURE() << (gave_up ? "too many readings" : "the file is no reading of the three-way result by identity");
    }

    // This window saves after the other window (`save`), answering "否"
    // and then, where it is asked, "是"; after "否" the file is the other
    // window's save byte for byte and this window's copy (`copy`) is still
    // `mine`. The file is then judged. Answers the round's story and the
    // file's equations.
    struct Saved {
        std::string told;
        std::vector<std::string> merged;
    };
    Saved SaveHere(const std::string& round, const std::function<bool()>& save, const FcsTable& copy,
                   const FcsTable& mine)
    {
        const std::string their_file = test::ReadBytes(FcsFile());
        sink.clear();
        sink.answers = {platform::Answer::No};
        const bool saved = save();
        const Question q = Heard();
        std::string told = round + ":" +
                           (q.asked ? " (asked about " + std::to_string(q.counted) + ", " + q.named + ")" : "") +
                           Story();
        SCOPED_TRACE(told);
        if (q.asked) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(test::ReadBytes(FcsFile()), their_file) << "否 writes nothing";
            EXPECT_FALSE(differs(copy, mine)) << "this window keeps its changes";
            sink.clear();
            sink.answers = {platform::Answer::Yes};
            EXPECT_TRUE(save());
        } else {
            EXPECT_TRUE(saved);
        }
        const std::vector<std::string> merged = FileForms();
        told += "\nmerged:";
        for (const std::string& m : merged)
            told += " [" + m + "]";
        SCOPED_TRACE(told.substr(told.rfind('\n')));
        Judge(merged, q);
        return {told, merged};
    }

    static int At(const Counts& c, const std::string& f)
    {
        const auto it = c.find(f);
        return it == c.end() ? 0 : it->second;
    }
    // Whether two equations share their reactants or their products (the
    // names, whatever the coefficients).
    // `both`: whether they share both.
    static bool ShareASide(const FANGCHENGSHI& a, const FANGCHENGSHI& b, bool both = false)
    {
        auto names = [](const auto& side, int count) {
            std::vector<std::string> n(side.begin(), side.begin() + count);
            std::sort(n.begin(), n.end());
            return n;
        };
        const bool reactants = names(a.fyw, a.fyw_count) == names(b.fyw, b.fyw_count),
                   products = names(a.scw, a.scw_count) == names(b.scw, b.scw_count);
        return both ? reactants && products : reactants || products;
    }

    // The file's equations, each as Form gives it.
    std::vector<std::string> FileForms() const
    {
        ChemLibrary reread;
        EXPECT_TRUE(load_fcs_lib(reread, FcsFile()).empty());
        std::vector<std::string> forms;
        for (const FANGCHENGSHI& f : reread.allfcs)
            forms.push_back(Form(f));
        return forms;
    }

    std::mt19937 random;
    std::vector<FANGCHENGSHI> kinds; // the equations the rounds draw from
    std::vector<std::string> species; // their species, for swaps
    Window base, ours, theirs;
    bool there_sorted = false; // places say nothing of the other window's copies
    double fresh = 100; // a pace not seen before
    std::ostringstream story;
};

// The rounds made with the editor's commands: the save of each window is
// its "保存", and the edit area still shows the equation this window added
// or changed, wherever the merge put it.
TEST_F(MergeRounds, GeneratedEditsInBothWindowsKeepTheMergesPromise)
{
    random.seed(72);
    for (int round = 0; round < 300; ++round) {
        ASSERT_NO_FATAL_FAILURE(Begin(true));
        ASSERT_NO_FATAL_FAILURE(EditBoth(true));
        sink.clear();
        ASSERT_TRUE(other.BitBtn1Click());
        const FcsTable mine = editor.table().clone();
        const int shown = editor.StringGrid1.row() >= 1 && !editor.StringGrid1.cell(2, editor.StringGrid1.row()).empty()
                              ? std::stoi(editor.StringGrid1.cell(2, editor.StringGrid1.row()))
                              : -1;
        auto edit_area = [](const FcsEditRules& e) {
            auto side = [](const StringGrid& g) {
                std::string s;
                for (int r = 1; r <= kFcsSideMax && !g.cell(0, r).empty(); ++r)
                    s += (r > 1 ? " + " : "") + g.cell(0, r) + g.cell(1, r);
                return s;
            };
            return side(e.StringGrid2) + " == " + side(e.StringGrid3) + " @ " + e.Edit2;
        };
        const std::string shown_area = edit_area(editor);
        const Saved saved = SaveHere(
            "round " + std::to_string(round), [&] { return editor.BitBtn1Click(); }, editor.table(), mine);
        SCOPED_TRACE(saved.told);
        EXPECT_FALSE(differs(editor.table(), lab.lib.allfcs)) << "the editor shows what was saved";
        if (shown >= 0) {
            const Rec& r = ours[static_cast<size_t>(shown)];
            if (r.origin < 0 || r.form != base[static_cast<size_t>(r.origin)].form) {
                EXPECT_EQ(edit_area(editor), shown_area) << "the edit area follows its equation";
            }
        }
        if (HasFailure())
            break;
    }
}

// Many more rounds on the tables the editors hand to the save, each seed
// a test of its own: where the merge put each equation this window added
// or changed, it stands as this window left it.
class MergeSeeds : public MergeRounds, public ::testing::WithParamInterface<unsigned> {
public:
    void RoundOnTables(int round);
    unsigned seed = 0;
};

// A larger sweep runs by hand: with TESMORA_MERGE_ROUNDS=3000 in the
// environment each seed runs that many rounds (12,000 in all), goes on past
// the rounds that break the promise and says how many did, with the first
// one's story, and the story of each on the standard output, e.g.
//   TESMORA_MERGE_ROUNDS=3000 build-tests/tests/lab_library_rules_tests --gtest_filter='Seeds/MergeSeeds*'
// TESMORA_MERGE_SEED=n runs seed n in place of each.
TEST_P(MergeSeeds, GeneratedEditsOnTheTablesKeepTheMergesPromise)
{
    const char* chosen = std::getenv("TESMORA_MERGE_SEED");
    seed = chosen ? static_cast<unsigned>(std::atoi(chosen)) : GetParam();
    random.seed(seed);
    const char* sweep = std::getenv("TESMORA_MERGE_ROUNDS");
    const int rounds = sweep ? std::atoi(sweep) : 500;
    int broken = 0;
    std::map<std::string, int> by_fault;
    std::string first;
    for (int round = 0; round < rounds; ++round) {
        ::testing::TestPartResultArray faults;
        std::optional<::testing::ScopedFakeTestPartResultReporter> counted;
        if (sweep)
            counted.emplace(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &faults);
        RoundOnTables(round);
        counted.reset();
        if (faults.size() > 0) {
            ++broken;
            const std::string said = faults.GetTestPartResult(0).message();
            ++by_fault[said.substr(0, said.find('\n'))];
            if (first.empty())
                first = said;
            std::cout << "broken round " << round << " of seed " << seed << ":\n" << said << "\n";
        }
        if (HasFailure())
            break;
    }
    if (sweep) {
        std::ostringstream kinds;
        for (const auto& [fault, n] : by_fault)
            kinds << "\n  " << n << ": " << fault;
        EXPECT_EQ(broken, 0) << "of " << rounds << " rounds, by first fault:" << kinds.str() << "\nthe first:\n" << first;
    }
}

void MergeSeeds::RoundOnTables(int round)
{
    ASSERT_NO_FATAL_FAILURE(Begin(false));
    ASSERT_NO_FATAL_FAILURE(EditBoth(false));
    sink.clear();
    FcsTable there = TableOf(theirs);
    std::vector<int> there_origin = OriginsOf(theirs);
    ASSERT_TRUE(commit_fcs_table(other_lab, there, there_origin));
    const FcsTable mine = TableOf(ours);
    FcsTable here = mine.clone();
    std::vector<int> origin = OriginsOf(ours), now_at;
    const Saved saved =
        SaveHere("seed " + std::to_string(seed) + " round " + std::to_string(round),
                 [&] { return commit_fcs_table(lab, here, origin, &now_at); }, here, mine);
    SCOPED_TRACE(saved.told);
    EXPECT_FALSE(differs(here, lab.lib.allfcs)) << "the copy is what was saved";
    const std::vector<std::string>& merged = saved.merged;
    ASSERT_EQ(now_at.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const Rec& r = ours[i];
        if (r.origin >= 0 && r.form == base[static_cast<size_t>(r.origin)].form)
            continue;
        const int at = now_at[i];
        EXPECT_TRUE(at >= 0 && static_cast<size_t>(at) < merged.size() &&
                    merged[static_cast<size_t>(at)] == r.form)
            << "this window's equation " << i << " went to " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MergeSeeds, ::testing::Values(1u, 2u, 3u, 4u));

// What a merge counts to tell a sort from ordinary edits: the longest run
// that stands in order in two sequences, against the plain table of
// prefixes, on sequences short and longer than a machine word, with few
// values (many copies) and many.
TEST(LibraryIdentity, TheLongestRunInOrderInTwoSequences)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n)(random); };
        const int values = 1 + any(round % 2 == 0 ? 3 : 200);
        std::vector<int> a(static_cast<size_t>(any(200))), b(static_cast<size_t>(any(200)));
        for (std::vector<int>* v : {&a, &b})
            for (int& x : *v)
                x = any(values);
        std::vector<std::vector<size_t>> run(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
        for (size_t i = 1; i <= a.size(); ++i)
            for (size_t j = 1; j <= b.size(); ++j)
                run[i][j] = a[i - 1] == b[j - 1] ? run[i - 1][j - 1] + 1 : std::max(run[i - 1][j], run[i][j - 1]);
        ASSERT_EQ(common_length(a, b), run[a.size()][b.size()]) << "round " << round;
    }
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
