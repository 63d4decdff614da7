// The add-reagent dialog's rules on the shipped libraries: the pages' lists,
// the find buttons, the amounts each page delivers, the solution page, and
// the two targets with their limits.
#include "lab/library/AddYpRules.h"
#include "lab/library/VesselRules.h"
#include "lab/sim/Binding.h"
#include "lab/sim/ReagentNames.h"
#include "platform/NumberText.h"
#include "LibraryKit.h"

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddReagent;
using labkit::Reagent;

// Fixture for the add-reagent tests: a beaker at index rq stands in a lab with the shipped
// libraries, and the dialog has been shown over it. A test types with Enter, presses BitBtn1Click,
// then reads the vessel through Live and Held and the messages through Said. The dialog keeps its
// fields between clicks, so whatever a test does not retype carries over to the next click.
class AddYp : public libkit::LabFixture {
protected:
    AddYp()
    {
        // The libraries must be loaded before FormShow, which fills the pages' lists from them.
        UseShippedLibraries();
        rq = Beaker();
        // Counts the dialog's call-backs: one for an add that reaches the vessel, none for a
        // refused entry or an add into the vessel dialog's grid.
        dialog.prepar = [this] { ++prepared; };
        dialog.FormShow();
        // Drops whatever setup reported, so that Said() starts empty in the tests.
        sink.clear();
    }
    // The result of find_yp is used as an index unchecked, so the name must be in the library,
    // spelled in full with its state suffix.
    const YAOPIN& Yp(const char* name) const { return lab.lib.allyp[find_yp(lab.lib, name)]; }
    // Looks the vessel up by index on every call. A test can therefore clear myrq, make a new
    // beaker and assign rq, and Live() follows; a kept reference would not.
    RONGQI& Live() { return lab.exp.myrq[rq]; }
    // Types into the active page: the name, the checked entry and its amount.
    void Enter(AddYpPage page, const std::string& name, int entry, const std::string& amount)
    {
        // BitBtn1Click works on the active page, so the page is switched along with its fields.
        dialog.active = static_cast<int>(page);
        AddYpPageState& p = dialog.pages[static_cast<size_t>(page)];
        p.name = name;
        p.checked = entry;
        // The entry is both the checked choice and the index of its amount, so it must be one the
        // page has: the solid page has two, 0 for mol and 1 for grams. The solution page's
        // concentration is separate, in Edit19, and is not set here.
        p.amount[static_cast<size_t>(entry)] = amount;
    }
    struct Species {
        // An absent species reads as -1, not 0, so a check for 0 ml also proves that the species
        // is in the vessel.
        double mol = -1, g = -1, ml = -1;
    };
    Species Held(const char* name)
    {
        const int k = find_rq_yp(Live(), name);
        if (k < 0)
            return {};
        const size_t kk = static_cast<size_t>(k);
        return {Live().yp_mol[kk], Live().yp_g[kk], Live().yp_ml[kk]};
    }

    int rq = -1;
    int prepared = 0;
    AddYpRules dialog{lab};
};

TEST_F(AddYp, PagesListTheirReagentsInLibraryOrder)
{
    // Row 0 of a page's grid holds the headings and column 1 the reagents' names, so the rows of
    // reagents start at 1.
    const StringGrid& solids = dialog.pages[0].grid;
    EXPECT_EQ(solids.cell(1, 0), "名称");
    EXPECT_EQ(solids.cell(2, 0), "分子量");
    for (int r = 1; r < solids.row_count(); ++r)
        EXPECT_EQ(yp_state_view(solids.cell(1, r)), kSolid);
    const StringGrid& solutions = dialog.pages[static_cast<size_t>(AddYpPage::Solution)].grid;
    EXPECT_EQ(solutions.cell(2, 0), "溶质分子量");
    // The solution page lists the same reagents as the solute page, under names that end in the
    // solution suffix instead.
    EXPECT_EQ(solutions.row_count(), dialog.pages[static_cast<size_t>(AddYpPage::Solute)].grid.row_count());
    EXPECT_EQ(yp_state_view(solutions.cell(1, 1)), "(溶液)");
    EXPECT_EQ(dialog.pages[0].name, solids.cell(1, 1));
    EXPECT_EQ(dialog.pages[0].amount, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(dialog.Edit19, "0.1");
    // Subtracting one per page leaves the heading rows out of the sum.
    int listed = 0;
    for (const AddYpPageState& p : dialog.pages)
        listed += p.grid.row_count() - 1;
    EXPECT_GT(listed, lab.lib.allyp_count()); // solutes twice, as solutes and as solutions
}

TEST_F(AddYp, EachPageDeliversMolGramsAndMillilitres)
{
    // The expected amounts come from yp_amounts, so the loop checks that page, entry and text
    // reach that conversion and that its result reaches the vessel. The conversion itself is
    // pinned by the fixed numbers after the loop.
    struct Case {
        AddYpPage page;
        const char* name;
        int entry;
        const char* amount;
    };
    const Case cases[] = {
        {AddYpPage::Gas, "H2(气体)", 0, "1"},
        {AddYpPage::Gas, "H2(气体)", 1, "1"},
        {AddYpPage::Solid, "Zn(固体)", 1, "6.538"},
        {AddYpPage::Solid, "Zn(固体)", 0, "0.5"},
        {AddYpPage::Liquid, "H2O(液体)", 2, "100"},
        {AddYpPage::Liquid, "H2O(液体)", 0, "2"},
        {AddYpPage::Solute, "HCl(溶解)", 0, "0.5"},
        {AddYpPage::Ion, "H+(离子)", 1, "1"},
    };
    for (const Case& c : cases) {
        // A fresh beaker for every case: in a shared one the two hydrogen cases would add up.
        lab.exp.myrq.clear();
        rq = Beaker();
        Enter(c.page, c.name, c.entry, c.amount);
        dialog.BitBtn1Click();
        ASSERT_TRUE(Said().empty()) << Said().front();
        const YAOPIN& y = Yp(c.name);
        // The checked index is only a position on the page; the page's field table says which
        // quantity it stands for.
        const AddYpField& f = add_yp_page_info(static_cast<int>(c.page)).fields[static_cast<size_t>(c.entry)];
        YpAmount expected;
        ASSERT_EQ(yp_amounts(c.page, f.entry, *platform::ParseReal(c.amount), y, expected), AmountFault::None);
        const Species got = Held(c.name);
        EXPECT_DOUBLE_EQ(got.mol, expected.mol) << c.name << c.entry;
        EXPECT_DOUBLE_EQ(got.g, expected.g) << c.name << c.entry;
        EXPECT_DOUBLE_EQ(got.ml, expected.ml) << c.name << c.entry;
    }
    // Eight cases with one successful click each.
    EXPECT_EQ(prepared, 8);
    // The two that the table of amounts names outright.
    lab.exp.myrq.clear();
    rq = Beaker();
    Enter(AddYpPage::Gas, "H2(气体)", 0, "1");
    dialog.BitBtn1Click();
    // One mol of gas at 22.4 litres per mol is 22400 ml.
    EXPECT_EQ(Held("H2(气体)").ml, 22400);
    Enter(AddYpPage::Solute, "NaCl(溶解)", 1, "5.85");
    dialog.BitBtn1Click();
    // A dissolved reagent takes up no volume, even when it is entered by mass.
    EXPECT_EQ(Held("NaCl(溶解)").ml, 0);
}

TEST_F(AddYp, AddingTwiceAccumulatesAndAnotherReagentAppends)
{
    Enter(AddYpPage::Solid, "Zn(固体)", 0, "0.1");
    dialog.BitBtn1Click();
    dialog.BitBtn1Click();
    Enter(AddYpPage::Solute, "HCl(溶解)", 0, "0.2");
    dialog.BitBtn1Click();
    // Three clicks leave two species, because the second zinc click found the zinc already there
    // and added to its amounts.
    EXPECT_EQ(Live().yp_count, 2);
    EXPECT_DOUBLE_EQ(Held("Zn(固体)").mol, 0.2);
    // The volume accumulates with the mol: 0.2 mol of 65.38 g/mol is 13.076 g, divided by the
    // density.
    EXPECT_DOUBLE_EQ(Held("Zn(固体)").ml, 2 * 0.1 * 65.38 / Yp("Zn(固体)").density);
}

TEST_F(AddYp, ASolutionIsWaterFirstThenTheSolute)
{
    // Entry 0 of the solution page is the volume in ml and Edit19 the concentration in mol per
    // litre, so 100 ml at 0.1 gives 0.1 * 100 / 1000 = 0.01 mol of solute.
    Enter(AddYpPage::Solution, "HCl(溶液)", 0, "100");
    dialog.Edit19 = "0.1";
    dialog.BitBtn1Click();
    ASSERT_TRUE(Said().empty());
    ASSERT_EQ(Live().yp_count, 2);
    // The solution's own name is never stored: the vessel gets water and the dissolved form as two
    // species.
    EXPECT_EQ(Live().yp_name[0], "H2O(液体)");
    EXPECT_EQ(Live().yp_name[1], "HCl(溶解)");
    const YAOPIN& w = Yp("H2O(液体)");
    // The entered volume is taken wholly as water, and its mass follows from water's density.
    EXPECT_DOUBLE_EQ(Held("H2O(液体)").g, w.density * 100);
    EXPECT_DOUBLE_EQ(Held("H2O(液体)").ml, 100);
    EXPECT_DOUBLE_EQ(Held("HCl(溶解)").mol, 0.01);
    EXPECT_DOUBLE_EQ(Held("HCl(溶解)").ml, 0);
}

TEST_F(AddYp, RefusedEntriesAddNothing)
{
    struct Case {
        AddYpPage page;
        const char* name;
        int entry;
        const char* amount;
        // Matters on the solution page alone; the other pages' cases leave it empty and still get
        // just their own message.
        const char* concentration;
        const char* message;
        // The field the dialog points the user back to; it is empty when the reagent's name is at
        // fault and not a number.
        const char* focus;
    };
    // Adding needs the library's exact spelling, so "zn" is unknown. A decimal comma, "nan" and an
    // empty text all fail as numbers. The message for a bad concentration ends without the full
    // stop that the one for a bad amount has, and the comparison is exact.
    for (const Case& c : {
             Case{AddYpPage::Solid, "zn(固体)", 0, "1", "", "在药品库中没有这种药品，请检查您的输入是否正确。", ""},
             Case{AddYpPage::Solid, "Zn(固体)", 1, "1,5", "", "您输入的不是一个有效的实数,请重新输入。", "Edit2"},
             Case{AddYpPage::Liquid, "H2O(液体)", 2, "nan", "", "您输入的不是一个有效的实数,请重新输入。", "Edit5"},
             Case{AddYpPage::Gas, "H2(气体)", 0, "-1", "", "药品的mol量不能为负数", "Edit6"},
             Case{AddYpPage::Ion, "H+(离子)", 1, "-1", "", "药品的质量不能为负数", "Edit11"},
             Case{AddYpPage::Liquid, "H2O(液体)", 2, "-5", "", "药品的体积不能为负数", "Edit5"},
             Case{AddYpPage::Solution, "HCl(溶液)", 0, "100", "x", "您输入的不是一个有效的实数,请重新输入", "Edit19"},
             Case{AddYpPage::Solution, "HCl(溶液)", 0, "", "0.1", "您输入的不是一个有效的实数,请重新输入。", "Edit18"},
             Case{AddYpPage::Solution, "HCl(溶液)", 0, "10", "-0.1", "溶液的浓度不能为负数", "Edit19"},
             Case{AddYpPage::Solution, "Qq(溶液)", 0, "10", "0.1", "在药品库中没有这种药品，请检查您的输入是否正确。", ""},
         }) {
        Enter(c.page, c.name, c.entry, c.amount);
        dialog.Edit19 = c.concentration;
        sink.clear();
        dialog.BitBtn1Click();
        EXPECT_EQ(Said(), std::vector<std::string>{c.message}) << c.name << " " << c.amount;
        EXPECT_EQ(dialog.focus, c.focus) << c.name << " " << c.amount;
        // The cases share one beaker, so this also shows that no earlier refusal left anything
        // behind.
        EXPECT_EQ(Live().yp_count, 0);
    }
    EXPECT_EQ(prepared, 0);
}

// A volume entry that would put nothing into the vessel adds nothing and
// says why: no volume on the liquid or the solution page, a liquid or the
// water of a solution whose density gives the volume no mass.
TEST_F(AddYp, AVolumeThatGivesNoAmountAddsNothing)
{
    // Molar mass 20 and density 0: 10 ml of it would weigh 0 g.
    AddReagent(lab.lib, Reagent("Thin(液体)", 20, 0));
    struct Case {
        AddYpPage page;
        const char* name;
        const char* volume;
        const char* message;
        const char* focus;
    };
    // 1e-400 is too small for a double and reads as 0, so it is refused like a typed zero.
    for (const Case& c : {
             Case{AddYpPage::Liquid, "H2O(液体)", "0", "体积为0，没有加入药品，请输入大于0的体积。", "Edit5"},
             Case{AddYpPage::Liquid, "H2O(液体)", "1e-400", "体积为0，没有加入药品，请输入大于0的体积。", "Edit5"},
             Case{AddYpPage::Solution, "HCl(溶液)", "0", "体积为0，没有加入药品，请输入大于0的体积。", "Edit18"},
             Case{AddYpPage::Liquid, "Thin(液体)", "10", "药品“Thin(液体)”的密度不是正数，不能换算，请用药品编辑器修改。", ""},
         }) {
        // The volume is the third entry on the liquid page, after mol and grams, but the first on
        // the solution page.
        Enter(c.page, c.name, c.page == AddYpPage::Liquid ? 2 : 0, c.volume);
        dialog.Edit19 = "0.1";
        sink.clear();
        dialog.BitBtn1Click();
        EXPECT_EQ(Said(), std::vector<std::string>{c.message}) << c.name << " " << c.volume;
        EXPECT_EQ(dialog.focus, c.focus) << c.name << " " << c.volume;
        EXPECT_EQ(Live().yp_count, 0) << c.name << " " << c.volume;
    }
    // The library is changed after the dialog was shown, and the click sees the new density. The
    // message names water, whose density is at fault, not the solute that was picked.
    lab.lib.allyp[find_yp(lab.lib, "H2O(液体)")].density = 0;
    Enter(AddYpPage::Solution, "HCl(溶液)", 0, "10");
    sink.clear();
    dialog.BitBtn1Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"药品“H2O(液体)”的密度不是正数，不能换算，请用药品编辑器修改。"});
    EXPECT_EQ(Live().yp_count, 0);
    EXPECT_EQ(prepared, 0);
}

// Amounts no vessel can hold are refused, naming the value: one whose mass
// or volume is not finite, solids and liquids beyond the vessel's capacity
// (the beaker holds 250 ml), any amount beyond the limit; nothing changes,
// also not when the vessel already holds some.
TEST_F(AddYp, AmountsAVesselCannotHoldAreRefusedNamingTheValue)
{
    // The vessel starts with 100 ml, so the capacity cases below must count what is held as well
    // as what is added.
    Enter(AddYpPage::Liquid, "H2O(液体)", 2, "100");
    dialog.BitBtn1Click();
    ASSERT_TRUE(Said().empty());
    const YAOPIN& water = Yp("H2O(液体)");
    const double held = 100;
    // Writes a volume the way the message does, for totals too long to spell out.
    auto ml = [](double v) { return platform::FormatRealDigits(v, 6); };
    struct Case {
        AddYpPage page;
        const char* name;
        int entry;
        const char* amount;
        std::string message;
        const char* focus;
    };
    // The cases also fix the order of the checks. 1e308 mol of oxygen is over the limit too, but
    // its mass overflows a double and that is reported first; 1e300 mol has a finite mass and
    // meets the limit. For solids and liquids the capacity comes before the limit, so 1e300 g of
    // water is reported as a spill. A solute has no volume and meets the limit alone.
    const Case cases[] = {
        {AddYpPage::Gas, "O2(气体)", 0, "1e308", "药品“O2(气体)”的质量（INF g）不是一个有限的数，不能加入。", "Edit6"},
        {AddYpPage::Gas, "O2(气体)", 0, "1e300",
         "药品“O2(气体)”的物质的量（1E300 mol）超过了一个容器能装的量（最多1000000000 mol），不能加入。", "Edit6"},
        {AddYpPage::Liquid, "H2O(液体)", 1, "1e300",
         "容器会溢出：加入后容器中的固体和液体共有" + ml(held + 1e300 / water.density) + " ml，而容器的容积只有250 ml。",
         "Edit4"},
        {AddYpPage::Liquid, "H2O(液体)", 2, "151",
         "容器会溢出：加入后容器中的固体和液体共有251 ml，而容器的容积只有250 ml。", "Edit5"},
        {AddYpPage::Solid, "Zn(固体)", 1, "1e308",
         "容器会溢出：加入后容器中的固体和液体共有" + ml(held + 1e308 / Yp("Zn(固体)").density) +
             " ml，而容器的容积只有250 ml。",
         "Edit2"},
        {AddYpPage::Solute, "HCl(溶解)", 0, "2e9",
         "药品“HCl(溶解)”的物质的量（2000000000 mol）超过了一个容器能装的量（最多1000000000 mol），不能加入。", "Edit8"},
        {AddYpPage::Solution, "HCl(溶液)", 0, "200",
         "容器会溢出：加入后容器中的固体和液体共有300 ml，而容器的容积只有250 ml。", "Edit18"},
    };
    // The whole record as text, so that a change to any part it prints shows up after a refusal.
    const std::string before = labkit::RecordText(Live());
    for (const Case& c : cases) {
        Enter(c.page, c.name, c.entry, c.amount);
        dialog.Edit19 = "0.1";
        sink.clear();
        dialog.BitBtn1Click();
        EXPECT_EQ(Said(), std::vector<std::string>{c.message}) << c.name << " " << c.amount;
        EXPECT_EQ(dialog.focus, c.focus) << c.name << " " << c.amount;
        EXPECT_EQ(labkit::RecordText(Live()), before) << c.name << " " << c.amount;
    }
    // Up to the brim is taken; a gas never fills the vessel's room.
    Enter(AddYpPage::Liquid, "H2O(液体)", 2, "150");
    // 100 ml held and 150 ml added make exactly the 250 ml capacity, which is still accepted; 151
    // ml was refused above.
    sink.clear();
    dialog.BitBtn1Click();
    EXPECT_TRUE(Said().empty());
    Enter(AddYpPage::Gas, "O2(气体)", 0, "2");
    dialog.BitBtn1Click();
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(Held("O2(气体)").ml, 44800);

    // The vessel dialog's grid: what it holds counts, and the vessel's capacity.
    VesselRules form4(lab);
    // Showing the form copies the vessel into its grid: water in row 1 and oxygen in row 2, with
    // the beaker already full.
    form4.FormShow();
    dialog.add_yp_target = 1;
    dialog.form4 = &form4;
    Enter(AddYpPage::Solid, "NaCl(固体)", 1, "1");
    sink.clear();
    dialog.BitBtn1Click();
    EXPECT_EQ(Said().size(), 1u);
    // Only the start of the message is compared, because the total after it depends on the density
    // of NaCl.
    EXPECT_EQ(Said().front().rfind("容器会溢出：", 0), 0u) << Said().front();
    // 44642 mol is 999980800 ml, just under the limit of 1000000000; the 44800 ml already in the
    // grid bring it to 1000025600.
    Enter(AddYpPage::Gas, "O2(气体)", 0, "44642");
    sink.clear();
    dialog.BitBtn1Click(); // fits alone, but 2 mol are held already
    EXPECT_EQ(Said(), std::vector<std::string>{"药品“O2(气体)”的体积（1000025600 ml）超过了一个容器能装的量（最多"
                                               "1000000000 ml），不能加入。"});
    EXPECT_EQ(form4.StringGrid1.cell(2, 2), "2");
}

TEST_F(AddYp, ConversionsThatWouldDivideByZeroAreRefusedNamingTheReagent)
{
    // Molar mass 0 and density 1. Entry 1 is grams, and turning grams into mol divides by the
    // molar mass.
    AddReagent(lab.lib, Reagent("Odd(固体)", 0, 1));
    Enter(AddYpPage::Solid, "Odd(固体)", 1, "1");
    dialog.BitBtn1Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"药品“Odd(固体)”的分子量不是正数，不能换算，请用药品编辑器修改。"});
    EXPECT_EQ(Live().yp_count, 0);

    // The solute's own data are sound here; it is the solution's water that cannot be turned into
    // mol.
    lab.lib.allyp[find_yp(lab.lib, "H2O(液体)")].mol_mass = 0;
    Enter(AddYpPage::Solution, "HCl(溶液)", 0, "10");
    dialog.Edit19 = "1";
    sink.clear();
    dialog.BitBtn1Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"药品“H2O(液体)”的分子量不是正数，不能换算，请用药品编辑器修改。"});
    // The page still holds the solution typed above, so the second click differs only in that
    // water is gone from the library.
    lab.lib.allyp.remove(find_yp(lab.lib, "H2O(液体)"));
    sink.clear();
    dialog.BitBtn1Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"药品库中没有“H2O(液体)”，不能配制溶液。"});
    EXPECT_EQ(Live().yp_count, 0);
}

TEST_F(AddYp, FindButtonsPutTheLibrarysNameInTheFieldAndSelectItsRow)
{
    // Unlike adding, the search takes a name without its state suffix and in the wrong case.
    Enter(AddYpPage::Liquid, "h2o", 0, "0");
    dialog.name_enter(static_cast<int>(AddYpPage::Liquid));
    const AddYpPageState& liquids = dialog.pages[static_cast<size_t>(AddYpPage::Liquid)];
    EXPECT_EQ(liquids.name, "H2O(液体)");
    EXPECT_EQ(liquids.grid.cell(1, liquids.grid.row()), "H2O(液体)");
    // Zero mol still gives the reagent its place in the vessel, whereas a zero volume is refused.
    dialog.BitBtn1Click();
    EXPECT_EQ(Live().yp_name[0], "H2O(液体)");

    Enter(AddYpPage::Gas, "nothing", 0, "0");
    dialog.find_button(static_cast<int>(AddYpPage::Gas));
    EXPECT_EQ(LastSaid(), "在药品库中没有查找到可以对应的药品。");
    // A failed search leaves the typed text as it was.
    EXPECT_EQ(dialog.pages[static_cast<size_t>(AddYpPage::Gas)].name, "nothing");
}

TEST_F(AddYp, ASoluteThatIsAlsoAnIndicatorIsFoundAsTheIndicatorButDissolvedAsTheSolute)
{
    // Gives litmus a dissolved form beside its indicator form. FormShow then runs again so that
    // the pages' lists include it.
    AddReagent(lab.lib, Reagent("石蕊(溶解)", 300, 0));
    dialog.FormShow();
    Enter(AddYpPage::Solute, "石蕊", 0, "0.001");
    dialog.find_button(static_cast<int>(AddYpPage::Solute));
    EXPECT_EQ(dialog.pages[static_cast<size_t>(AddYpPage::Solute)].name, "石蕊(指示剂)");
    Enter(AddYpPage::Solution, "石蕊", 0, "10");
    dialog.find_button(static_cast<int>(AddYpPage::Solution));
    EXPECT_EQ(dialog.pages[static_cast<size_t>(AddYpPage::Solution)].name, "石蕊(溶液)");
    dialog.Edit19 = "0.1";
    dialog.BitBtn1Click();
    // The solution suffix leads to the dissolved form, although the solute page's search prefers
    // the indicator.
    EXPECT_GE(find_rq_yp(Live(), "石蕊(溶解)"), 0);
    EXPECT_EQ(find_rq_yp(Live(), "石蕊(指示剂)"), -1);
}

TEST_F(AddYp, AFullVesselStillTakesMoreOfWhatItHolds)
{
    // Fills every slot but one directly, past the dialog, since these names are not in the
    // library; zinc takes the last slot.
    for (int k = 0; k < kRqYpMax - 1; ++k)
        append_rq_yp(Live(), "X" + std::to_string(k) + "(固体)");
    append_rq_yp(Live(), "Zn(固体)");
    Enter(AddYpPage::Solid, "Zn(固体)", 0, "1");
    dialog.BitBtn1Click();
    EXPECT_EQ(Held("Zn(固体)").mol, 1);
    Enter(AddYpPage::Solute, "HCl(溶解)", 0, "1");
    dialog.BitBtn1Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"容器中的药品已满。"});
    EXPECT_EQ(Live().yp_count, kRqYpMax);

    // A solution needs room for both its species before either goes in.
    Live().yp_count = kRqYpMax - 1;
    // Lowering the count dropped zinc and left one free slot, while water and HCl need two. The
    // count checked below shows that water was not put in alone.
    Enter(AddYpPage::Solution, "HCl(溶液)", 0, "10");
    dialog.Edit19 = "1";
    sink.clear();
    dialog.BitBtn1Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"容器中的药品已满。"});
    EXPECT_EQ(Live().yp_count, kRqYpMax - 1);
}

TEST_F(AddYp, TheVesselDialogsGridTakesNewRowsAndAccumulatesHeldOnes)
{
    VesselRules form4(lab);
    form4.FormShow();
    // Target 1 sends what is added to the grid of the form set in form4; with target 0 it goes
    // into the vessel.
    dialog.add_yp_target = 1;
    dialog.form4 = &form4;
    Enter(AddYpPage::Solid, "Zn(固体)", 0, "0.1");
    dialog.BitBtn1Click();
    // The grid of an empty vessel has its heading and one blank row. The first reagent fills the
    // blank, so the count stays at 2, and the second makes it 3.
    EXPECT_EQ(form4.StringGrid1.row_count(), 2); // the empty row taken
    EXPECT_EQ(form4.StringGrid1.cell(1, 1), "Zn(固体)");
    Enter(AddYpPage::Solute, "HCl(溶解)", 0, "0.2");
    dialog.BitBtn1Click();
    EXPECT_EQ(form4.StringGrid1.row_count(), 3);
    EXPECT_EQ(form4.StringGrid1.cell(0, 2), "2");
    // The new row becomes the selected one, and the form's edit fields show its name and mol.
    EXPECT_EQ(form4.StringGrid1.row(), 2);
    EXPECT_EQ(form4.Edit1, "HCl(溶解)");
    EXPECT_EQ(form4.Edit2, "0.2");
    Enter(AddYpPage::Solid, "Zn(固体)", 0, "0.1");
    dialog.BitBtn1Click();
    EXPECT_EQ(form4.StringGrid1.cell(2, 1), "0.2");
    // Column 2 holds mol and column 3 grams. Both are text, so the expected mass goes through the
    // same formatting.
    EXPECT_EQ(form4.StringGrid1.cell(3, 1), platform::FormatReal(0.1 * 65.38 + 0.1 * 65.38));
    EXPECT_EQ(Live().yp_count, 0); // only the dialog's grid
    EXPECT_EQ(prepared, 0);
    // The grid reaches the form's own vessel record only when it is read back.
    form4.read_back();
    EXPECT_EQ(form4.form4_rq.yp_count, 2);

    // Two reagents are there already, so filling goes on with species index 2 in row 3. After the
    // last one the grid has kRqYpMax rows below its heading.
    for (int k = 2; k < kRqYpMax; ++k) {
        form4.StringGrid1.set_row_count(k + 2);
        form4.StringGrid1.set_cell(1, k + 1, "X" + std::to_string(k) + "(固体)");
    }
    Enter(AddYpPage::Gas, "H2(气体)", 0, "1");
    sink.clear();
    dialog.BitBtn1Click();
    EXPECT_EQ(Said(), std::vector<std::string>{"容器中的药品已满。"});
    EXPECT_EQ(form4.StringGrid1.row_count(), kRqYpMax + 1);
}

// An indicator reads only ions: adding one turns the vessel's ionic
// reactions on, in the vessel itself or ticked in its dialog; other
// reagents leave the option as it is.
TEST_F(AddYp, AnIndicatorTurnsTheIonicReactionsOn)
{
    Enter(AddYpPage::Solution, "NaOH(溶液)", 0, "20");
    dialog.BitBtn1Click();
    EXPECT_EQ(Live().lizi_fcs, 0) << "a base alone";
    Enter(AddYpPage::Solute, "酚酞(指示剂)", 0, "0");
    dialog.BitBtn1Click();
    EXPECT_EQ(Live().lizi_fcs, 0) << "no indicator in it yet";
    // The zero amount entered before does not count as an indicator already held, so this one
    // still counts as new.
    Enter(AddYpPage::Solute, "酚酞(指示剂)", 0, "0.0001");
    dialog.BitBtn1Click();
    EXPECT_EQ(Live().lizi_fcs, 1);

    // Clears the option so that the form opens unticked. The vessel still holds phenolphthalein,
    // so methyl orange has to be used below as the new indicator.
    Live().lizi_fcs = 0;
    VesselRules form4(lab);
    form4.FormShow();
    EXPECT_FALSE(form4.CheckBox2);
    dialog.add_yp_target = 1;
    dialog.form4 = &form4;
    Enter(AddYpPage::Solid, "Zn(固体)", 0, "0.1");
    dialog.BitBtn1Click();
    EXPECT_FALSE(form4.CheckBox2);
    Enter(AddYpPage::Solute, "甲基橙(指示剂)", 0, "0.0001");
    dialog.BitBtn1Click();
    EXPECT_TRUE(form4.CheckBox2) << "ticked in the dialog";
    EXPECT_EQ(Live().lizi_fcs, 0) << "until the dialog's 确定";
}

// However an indicator comes into a vessel (the add-reagent dialog into
// the vessel or into its properties dialog, a program's bound amount), one
// rule decides whether its ionic reactions come on: a new indicator turns
// them on; more of one the vessel holds, a trace, or another reagent leaves
// them as its document stored them.
TEST_F(AddYp, EveryWayOfGivingAnIndicatorFollowsOneRule)
{
    struct Case {
        const char* what;
        // Put straight into the record before the add, without passing through the rule under
        // test.
        std::vector<std::pair<const char*, double>> held;
        const char* name;
        double mol;
        bool ionic;
    };
    // The two amounts lie on either side of what counts as a trace: 1e-4 mol turns the option on,
    // 1e-11 does not. Holding litmus does not make phenolphthalein any less new.
    const Case cases[] = {
        {"a new indicator", {}, "酚酞(指示剂)", 1e-4, true},
        {"more of one it holds", {{"酚酞(指示剂)", 1e-4}}, "酚酞(指示剂)", 1e-4, false},
        {"a trace", {}, "酚酞(指示剂)", 1e-11, false},
        {"another indicator", {{"石蕊(指示剂)", 1e-4}}, "酚酞(指示剂)", 1e-4, true},
        {"no indicator", {}, "NaOH(溶解)", 0.01, false},
    };
    auto vessel = [&](const Case& c) {
        const int i = Beaker();
        RONGQI& r = lab.exp.myrq[i];
        for (const auto& [name, mol] : c.held)
            r.yp_mol[static_cast<size_t>(append_rq_yp(r, name))] = mol;
        r.lizi_fcs = 0; // as its document stored it
        return i;
    };
    const std::string var = "amount";
    bl amount;
    amount.name = var;
    // One variable serves all the cases; its value is rewritten in each round.
    add_bl(lab.exp.allbl, amount);
    for (const Case& c : cases) {
        const std::string text = platform::FormatReal(c.mol);
        // The add-reagent dialog, into the vessel.
        rq = vessel(c);
        dialog.add_yp_target = 0;
        // The round before left the dialog aimed at a form that was destroyed at the end of that
        // round, so both the target and the pointer are reset first.
        dialog.form4 = nullptr;
        Enter(AddYpPage::Solute, c.name, 0, text);
        dialog.BitBtn1Click();
        EXPECT_EQ(Live().lizi_fcs == 1, c.ionic) << c.what << ", into the vessel";

        // The add-reagent dialog, into the vessel's properties dialog.
        rq = vessel(c);
        VesselRules form4(lab);
        form4.FormShow();
        dialog.add_yp_target = 1;
        dialog.form4 = &form4;
        Enter(AddYpPage::Solute, c.name, 0, text);
        dialog.BitBtn1Click();
        EXPECT_EQ(form4.CheckBox2, c.ionic) << c.what << ", in the properties dialog";

        // A program, through the amount bound to a variable.
        rq = vessel(c);
        // A variable is bound to a species' slot, so a reagent the vessel lacks gets its slot
        // first.
        int k = find_rq_yp(Live(), c.name);
        if (k < 0)
            k = append_rq_yp(Live(), c.name);
        const double held = Live().yp_mol[static_cast<size_t>(k)];
        Live().yp_mol_bl[static_cast<size_t>(k)] = var;
        // The variable stands for the slot's whole amount, not for an addition: 1e-4 held and 1e-4
        // more is written as 2e-4.
        lab.exp.allbl.items[static_cast<size_t>(find_bl(lab.exp.allbl, var))].current =
            platform::FormatReal(held + c.mol);
        EXPECT_TRUE(get_rq_vars(lab).ok);
        // Vessels from earlier rounds stay in the experiment, some still bound to the same
        // variable; the check looks at the newest one alone.
        EXPECT_EQ(Live().lizi_fcs == 1, c.ionic) << c.what << ", by a program";
    }
}

} // namespace
} // namespace tesmora
