// The vessel-properties dialog's rules on the shipped libraries: the working
// copies and what "确定" and "取消" do with them, the species page, the
// label, the species variables dialog, the equation page, the equation
// search and add dialogs, and the dialog opened during a run.
#include "lab/library/AddYpRules.h"
#include "lab/library/VesselRules.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LibraryText.h"
#include "platform/NumberText.h"
#include "LibraryKit.h"

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddEquation;
using labkit::AddReagent;
using labkit::Equation;
using labkit::Reagent;
using labkit::RecordText;

// Every character 7 pixels wide.
class FixedMeasurer : public TextMeasurer {
public:
    // With this fixed width the tests can work out label sizes by hand: "{nz} mol" has 8
    // characters, so it is 7 x 8 = 56 pixels wide.
    int text_width(const LabFont&, std::string_view text) override { return 7 * cp936_length(text); }
    int text_height(const LabFont& f, std::string_view) override { return -f.height; }
};

// Flattens a variable table into one string, so that a test can take a copy before an action and
// compare afterwards. The count comes first, then name, description, type and current value in
// table order, so a reordered table also counts as changed.
std::string VariablesText(const bl_table& t)
{
    std::string s = std::to_string(t.count) + ";";
    for (int i = 0; i < t.count; ++i) {
        const bl& v = t.items[static_cast<size_t>(i)];
        s += v.name + "," + v.description + "," + std::to_string(v.var_type) + "," + v.current + ";";
    }
    return s;
}

// Fixture with one selected beaker and the dialog on it. Live() is the experiment's side;
// dialog.form4_rq and dialog.form4_allbl are the working copies. Show() fills the copies from the
// experiment and BitBtn1Click writes them back, so a test prepares Live() before Show() and looks
// at the copies until "确定".
class Vessel : public libkit::LabFixture {
protected:
    Vessel()
    {
        UseShippedLibraries();
        // The order matters: species k stands in grid row k + 1, so the tests address Zn as row 1,
        // HCl as row 2 and water as row 3. Five mol of water are about 90 ml in a 250 ml beaker.
        rq = Beaker({{"Zn(固体)", 0.1}, {"HCl(溶解)", 0.2}, {"H2O(液体)", 5}});
        // The first pair of the curve names "nz", the variable that tests create with Bind, so
        // that renames and deletions can be followed into the curve. "数值0" is also what a curve
        // falls back to when its variable is deleted.
        FUN_GRAPH& g = lab.exp.myfun_graph[0];
        g.used = 1;
        g.x_var[0] = "t";
        g.y_var[0] = "nz";
        g.x_var[1] = "数值0";
        g.y_var[1] = "数值0";
        // Drops what the setup may have recorded, so that Said() holds just the messages of the
        // test.
        sink.clear();
    }
    // Looks the vessel up by index at every call, so it stays right when a test rebuilds the
    // vessel list and sets rq anew.
    RONGQI& Live() { return lab.exp.myrq[rq]; }
    // Binds species k's amount (mass) to a new variable of the experiment.
    void Bind(int k, const char* mol, const char* g)
    {
        // An empty name means no binding: no variable is made for it, while the empty text is
        // still stored in the species below.
        for (const char* name : {mol, g}) {
            if (*name == 0)
                continue;
            bl v;
            v.name = name;
            v.var_type = 1;
            add_bl(lab.exp.allbl, v);
        }
        // This writes to the experiment's vessel, so Bind has to come before Show(); a dialog
        // already open would not have the binding in its copy.
        Live().yp_mol_bl[static_cast<size_t>(k)] = mol;
        Live().yp_g_bl[static_cast<size_t>(k)] = g;
    }
    void Show()
    {
        // FormShow takes the vessel that is selected in the experiment, which is the last one made
        // by Beaker and not necessarily rq.
        dialog.FormShow();
        sink.clear();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> n;
        // Row 0 is the header, so the species start at row 1. An empty vessel gives one empty
        // name, because the grid keeps an empty row.
        for (int r = 1; r < dialog.StringGrid1.row_count(); ++r)
            n.push_back(dialog.StringGrid1.cell(1, r));
        return n;
    }

    int rq = -1;
    // Member initialisers run before the constructor body, so the dialog is built while lab has
    // neither libraries nor vessel; it has to read them when it is shown.
    VesselRules dialog{lab};
    FixedMeasurer measurer;
};

TEST_F(Vessel, ShowingCopiesTheVesselAndGivesANewLabelItsPlace)
{
    // Without lines the label counts as new and gets the default place (-30, 35) and the
    // laboratory's annotation font. The second half of the test gives it a line, and then its own
    // place and font are kept.
    Live().label.lines.clear();
    Show();
    EXPECT_EQ(lab.form4_shown, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Zn(固体)", "HCl(溶解)", "H2O(液体)"}));
    EXPECT_EQ(dialog.StringGrid1.cell(0, 3), "3");
    EXPECT_EQ(dialog.StringGrid1.cell(2, 1), "0.1");
    // 0.1 mol of zinc at 65.38 g/mol is 6.538 g, the mass Beaker worked out from the library's
    // molar mass.
    EXPECT_EQ(dialog.StringGrid1.cell(3, 1), platform::FormatReal(0.1 * 65.38));
    EXPECT_EQ(dialog.Edit1, "Zn(固体)");
    EXPECT_FALSE(dialog.mass_entry);
    EXPECT_TRUE(dialog.editing);
    EXPECT_EQ(dialog.form4_rq.label.x, -30);
    EXPECT_EQ(dialog.form4_rq.label.y, 35);
    EXPECT_EQ(dialog.FontDialog1, lab.annotation_font);
    EXPECT_EQ(dialog.TrackBar1, 10);
    EXPECT_TRUE(dialog.CheckBox1);
    EXPECT_EQ(dialog.StringGrid2.row_count(), 2); // no equations: header and an empty row

    Live().label.lines = {"锌"};
    Live().label.x = 4;
    Live().label.set_font(LabFont{kGb2312Charset, 255, -20, 0, 15, kFontBold, "黑体"});
    Show();
    EXPECT_EQ(dialog.form4_rq.label.x, 4);
    EXPECT_EQ(dialog.FontDialog1.name, "黑体");
    EXPECT_EQ(dialog.Memo1, std::vector<std::string>{"锌"});
}

TEST_F(Vessel, EmptyVesselShowsOneEmptyRowThatDeleteLeavesAlone)
{
    // Beaker also selects the new vessel, so the dialog opens on this one while rq still means the
    // vessel of the fixture.
    const int empty = Beaker();
    Show();
    EXPECT_EQ(dialog.StringGrid1.row_count(), 2);
    EXPECT_EQ(dialog.StringGrid1.cell(1, 1), "");
    // The selected row exists in the grid but has no species behind it; deleting there must not
    // take the count below zero.
    dialog.BitBtn5Click();
    EXPECT_EQ(dialog.StringGrid1.row_count(), 2);
    EXPECT_EQ(dialog.form4_rq.yp_count, 0);
    EXPECT_TRUE(dialog.BitBtn1Click(measurer));
    EXPECT_EQ(lab.exp.myrq[empty].yp_count, 0);
}

TEST_F(Vessel, CancelAfterEditsLeavesVesselVariablesAndCurvesAsTheyWere)
{
    Bind(0, "nz", "");
    // Both texts are taken before the dialog opens, so the comparison at the end covers opening
    // it, the edits and the cancel together.
    const std::string vessel = RecordText(Live());
    const std::string variables = VariablesText(lab.exp.allbl);
    Show();
    dialog.StringGrid1SelectCell(2);
    dialog.Edit2 = "3";
    dialog.BitBtn4Click();
    dialog.StringGrid1SelectCell(1);
    SubBlRules vars(dialog);
    vars.FormShow();
    // With "nz" bound to the amount, this renames one variable and adds another, so the cancel has
    // to undo both kinds of change to the table.
    vars.Edit1 = "nzn";
    vars.Edit2 = "mzn";
    ASSERT_TRUE(vars.BitBtn1Click());
    dialog.BitBtn10Click();
    dialog.CheckBox3 = !dialog.CheckBox3;
    dialog.Memo1 = {"new"};
    dialog.BitBtn12Click();
    dialog.BitBtn2Click();
    EXPECT_EQ(lab.form4_shown, 0);
    EXPECT_EQ(RecordText(Live()), vessel);
    EXPECT_EQ(VariablesText(lab.exp.allbl), variables);
    EXPECT_EQ(lab.exp.myfun_graph[0].y_var[0], "nz");
}

TEST_F(Vessel, ModifyConvertsWithTheMolarMassAndRefusesBadEntries)
{
    Show();
    dialog.StringGrid1SelectCell(1);
    dialog.Edit2 = "2";
    dialog.BitBtn4Click();
    EXPECT_EQ(dialog.StringGrid1.cell(3, 1), platform::FormatReal(65.38 * 2));
    EXPECT_EQ(dialog.Edit3, dialog.StringGrid1.cell(3, 1));
    EXPECT_EQ(dialog.form4_rq.yp_mol[0], 2);
    // From here the mass is the entry and the amount is derived from it: 6.538 g / 65.38 g/mol =
    // 0.1 mol.
    dialog.RadioButton2Click();
    dialog.Edit3 = "6.538";
    dialog.BitBtn4Click();
    EXPECT_EQ(dialog.StringGrid1.cell(2, 1), platform::FormatReal(6.538 / 65.38));
    EXPECT_EQ(dialog.form4_rq.yp_g[0], 6.538);
    EXPECT_TRUE(Said().empty());

    struct Case {
        const char* name;
        bool mass;
        const char* amount;
        const char* message;
        const char* focus;
    };
    // The large numbers fail at different stages: 1e999 does not fit a double and is refused as no
    // real number, 1e308 fits but becomes infinite when multiplied by 65.38, and 2e9 gives a
    // finite mass but exceeds the limit of 1e9 mol. "HCl(溶解)" is refused because another row
    // already holds it.
    for (const Case& c : {
             Case{"Zn(粉末)", false, "1", "在药品库中没有这种药品，请检查输入的药品名称是否正确。", "Edit1"},
             Case{"Zn(固体)", false, "-1", "药品的mol量不能为负数", "Edit2"},
             Case{"Zn(固体)", true, "-0.1", "药品的质量不能为负数", "Edit3"},
             Case{"Zn(固体)", false, "1e999", "请输入一个实数", "Edit2"},
             Case{"Zn(固体)", true, "", "请输入一个实数", "Edit3"},
             Case{"HCl(溶解)", false, "1", "容器中已经存在这种药品。", "Edit1"},
             Case{"Zn(固体)", false, "1e308", "药品“Zn(固体)”的质量（INF g）不是一个有限的数。", "Edit2"},
             Case{"Zn(固体)", false, "2e9",
                  "药品“Zn(固体)”的物质的量（2000000000 mol）超过了一个容器能装的量（最多1000000000 mol）。", "Edit2"},
         }) {
        const std::string before = RecordText(dialog.form4_rq);
        // Selecting the row again reloads the entry fields from the working copy, so what one
        // refused case typed does not reach the next. The case's own entries therefore have to
        // follow it.
        dialog.StringGrid1SelectCell(1);
        dialog.Edit1 = c.name;
        dialog.mass_entry = c.mass;
        (c.mass ? dialog.Edit3 : dialog.Edit2) = c.amount;
        sink.clear();
        dialog.BitBtn4Click();
        EXPECT_EQ(Said(), std::vector<std::string>{c.message}) << c.name << c.amount;
        EXPECT_EQ(dialog.focus, c.focus);
        EXPECT_EQ(RecordText(dialog.form4_rq), before);
        EXPECT_EQ(dialog.StringGrid1.cell(1, 1), "Zn(固体)");
    }

    // More than the 250 ml beaker holds beside its water; less is taken,
    // and so is less of an overfull vessel's water.
    dialog.StringGrid1SelectCell(1);
    dialog.Edit1 = "Zn(固体)";
    dialog.mass_entry = true;
    // At roughly 7.1 g/ml, 2000 g of zinc fill about 280 ml, more than the beaker even without its
    // water; the 100 g tried next need only some 14 ml.
    dialog.Edit3 = "2000";
    sink.clear();
    dialog.BitBtn4Click();
    ASSERT_EQ(Said().size(), 1u);
    // Only the beginning and the end of the message are compared, since the total volume between
    // them depends on the library's densities.
    EXPECT_EQ(Said()[0].rfind("容器会溢出：加入后容器中的固体和液体共有", 0), 0u) << Said()[0];
    EXPECT_NE(Said()[0].find("而容器的容积只有250 ml。"), std::string::npos) << Said()[0];
    EXPECT_EQ(dialog.focus, "Edit3");
    dialog.Edit3 = "100";
    sink.clear();
    dialog.BitBtn4Click();
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(dialog.form4_rq.yp_g[0], 100);
    // Going from 5 to 4 mol leaves about 72 ml of water, still more than 50 ml. It is accepted
    // because the change lowers the content; otherwise an overfull vessel could not be emptied
    // step by step.
    dialog.form4_rq.capacity = 50; // holds some 90 ml of water
    dialog.StringGrid1SelectCell(3);
    dialog.mass_entry = false;
    dialog.Edit2 = "4";
    dialog.BitBtn4Click();
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(dialog.form4_rq.yp_mol[2], 4);
}

TEST_F(Vessel, ADeletedSpeciesTakesItsVariablesOnOkAndTheOthersKeepTheirs)
{
    Bind(0, "nz", "mz");
    Bind(1, "", "mh");
    // Gives HCl a volume of its own, so that the test can see whether this field moves along when
    // the species moves from index 1 to index 0.
    Live().yp_ml[1] = 4;
    Show();
    dialog.StringGrid1SelectCell(1);
    dialog.BitBtn5Click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"HCl(溶解)", "H2O(液体)"}));
    EXPECT_EQ(find_bl(lab.exp.allbl, "nz"), 1); // nothing reaches the experiment yet
    ASSERT_TRUE(dialog.BitBtn1Click(measurer));
    // Both variables of the deleted zinc go, while "mh" stays, as its species is still in the
    // vessel.
    EXPECT_EQ(find_bl(lab.exp.allbl, "nz"), -1);
    EXPECT_EQ(find_bl(lab.exp.allbl, "mz"), -1);
    EXPECT_GE(find_bl(lab.exp.allbl, "mh"), 0);
    EXPECT_EQ(Live().yp_count, 2);
    EXPECT_EQ(Live().yp_name[0], "HCl(溶解)");
    EXPECT_EQ(Live().yp_g_bl[0], "mh");
    EXPECT_EQ(Live().yp_mol_bl[0], "");
    EXPECT_EQ(Live().yp_ml[0], 4); // the volume goes with its species
    // Water moved from index 1 to index 0 + 1 after the deletion and must not inherit the "mh"
    // that HCl had at this index.
    EXPECT_EQ(Live().yp_g_bl[1], "");

    Show();
    dialog.BitBtn10Click();
    EXPECT_EQ(dialog.StringGrid1.row_count(), 2);
    ASSERT_TRUE(dialog.BitBtn1Click(measurer));
    EXPECT_EQ(Live().yp_count, 0);
    EXPECT_EQ(find_bl(lab.exp.allbl, "mh"), -1);
}

TEST_F(Vessel, OkWritesSettingsAndMeasuresTheLabelInItsFont)
{
    Live().label.lines.clear();
    Show();
    dialog.CheckBox1 = false;
    dialog.CheckBox2 = true;
    dialog.TrackBar1 = 3;
    // The empty middle line counts for the height, which makes three lines, and the longest line
    // sets the width.
    dialog.Memo1 = {"锌粒", "", "{nz} mol"};
    ASSERT_TRUE(dialog.BitBtn1Click(measurer));
    EXPECT_EQ(lab.form4_shown, 0);
    const ZHU_SHI_S& label = Live().label;
    EXPECT_EQ(label.lines, (std::vector<std::string>{"锌粒", "", "{nz} mol"}));
    EXPECT_EQ(label.h, 46); // trunc(3 x 14 x 1.1)
    EXPECT_EQ(label.w, 7 * 8);
    EXPECT_EQ(label.y, 35);
    EXPECT_EQ(label.font(), lab.annotation_font);
    // CheckBox1, CheckBox2 and TrackBar1 end up in smart_fcs, lizi_fcs and speed; the values
    // chosen differ from the ones shown for a fresh vessel where the first test checks them.
    EXPECT_EQ(Live().smart_fcs, 0);
    EXPECT_EQ(Live().lizi_fcs, 1);
    EXPECT_EQ(Live().speed, 3);
}

TEST_F(Vessel, OpenedDuringARunItOnlyShowsAndFollowsTheSteps)
{
    // Removes the fixture's beaker, so that the new one with sulfuric acid is the only vessel in
    // the run; rq must be set again because the old index no longer applies.
    lab.exp.myrq.clear();
    rq = Beaker({{"Zn(固体)", 0.1}, {"H2SO4(溶解)", 0.05}, {"H2O(液体)", 5}});
    Live().smart_fcs = 0;
    // The loop does not stop at a match, so the last library equation with exactly these two
    // reactants in this order is the one used.
    for (const FANGCHENGSHI& f : lab.lib.allfcs)
        if (f.fyw_count == 2 && f.fyw[0] == "Zn(固体)" && f.fyw[1] == "H2SO4(溶解)")
            Live().fcs[0] = f;
    Live().fcs_count = 1;
    // The run has to begin before Show(), since the dialog decides on opening whether it allows
    // edits.
    lab_begin_run(lab);
    Show();
    EXPECT_FALSE(dialog.editing);
    const std::string before = RecordText(Live());
    // These are the editing actions of both pages. Each must leave the vessel alone during a run,
    // and "确定" must return false and keep the dialog open.
    dialog.Edit2 = "9";
    dialog.BitBtn4Click();
    dialog.BitBtn5Click();
    dialog.BitBtn10Click();
    dialog.BitBtn9Click();
    dialog.BitBtn12Click();
    EXPECT_FALSE(dialog.BitBtn1Click(measurer));
    EXPECT_EQ(lab.form4_shown, 1);
    EXPECT_EQ(RecordText(Live()), before);

    StepHooks hooks;
    // Connects the dialog to the step, so that its pages are refreshed from the live vessel when
    // the step calls the hook; the test does not refresh them itself.
    hooks.vessel_dialog = [this](Laboratory&) { dialog.refresh_from_live(); };
    lab_step(lab, 2.0, hooks);
    const int zn = find_rq_yp(Live(), "Zn(固体)");
    ASSERT_GE(zn, 0);
    EXPECT_LT(Live().yp_mol[static_cast<size_t>(zn)], 0.1);
    // One header row plus one row per species; the count is read after the step because a reaction
    // can add products to the vessel.
    EXPECT_EQ(dialog.StringGrid1.row_count(), Live().yp_count + 1);
    // During a run the amounts are shown with FormatRealDigits and 4 as its digits argument, not
    // with the FormatReal used for the editable grid.
    EXPECT_EQ(dialog.StringGrid1.cell(2, zn + 1), platform::FormatRealDigits(Live().yp_mol[static_cast<size_t>(zn)], 4));
    EXPECT_EQ(dialog.StringGrid2.cell(1, 1), equation_text(Live().fcs[0]));
    EXPECT_EQ(dialog.Edit6, "0.0003");
    EXPECT_EQ(dialog.Button1Click(), std::optional<std::string>("Zn + H2SO4 ═  ZnSO4 + H2↑"));
    dialog.BitBtn2Click();
    EXPECT_EQ(lab.form4_shown, 0);
}

// When the vessel has no equation left, the live refresh empties the
// details of the equation page instead of leaving the last one showing.
TEST_F(Vessel, TheLiveRefreshEmptiesTheDetailsWhenNoEquationIsLeft)
{
    Live().smart_fcs = 0;
    for (const FANGCHENGSHI& f : lab.lib.allfcs)
        if (f.fyw_count == 2 && f.fyw[0] == "Zn(固体)" && f.fyw[1] == "H+(离子)")
            Live().fcs[0] = f;
    Live().fcs_count = 1;
    lab_begin_run(lab);
    Show();
    StepHooks hooks;
    hooks.vessel_dialog = [this](Laboratory&) { dialog.refresh_from_live(); };
    lab_step(lab, 0.1, hooks);
    // Makes sure the details were filled first; otherwise finding them empty at the end would
    // prove nothing.
    ASSERT_FALSE(dialog.Edit6.empty());
    Live().fcs_count = 0;
    changed_setting(Live()); // (as every edit of its equations gives it a new revision)
    lab_step(lab, 0.1, hooks);
    // Two rows are the smallest grid: the header and an empty row.
    EXPECT_EQ(dialog.StringGrid2.row_count(), 2);
    EXPECT_EQ(dialog.StringGrid2.cell(1, 1), "");
    for (const std::string* e : {&dialog.Edit4, &dialog.Edit5, &dialog.Edit6, &dialog.Edit7, &dialog.Edit8})
        EXPECT_EQ(*e, "");
    dialog.BitBtn2Click();
}

// --- Species variables --------------------------------------------------------------

class SpeciesVariables : public Vessel {
protected:
    // Opens the variables dialog on grid row `row` with the two names typed.
    bool Define(int row, const char* mol, const char* g)
    {
        // The order is needed: the variables dialog takes its species from the selected row when
        // it is shown, and the names must be typed after FormShow, which sets up its fields. The
        // sink is cleared last, so that just the messages of the click remain.
        dialog.StringGrid1SelectCell(row);
        vars.FormShow();
        vars.Edit1 = mol;
        vars.Edit2 = g;
        sink.clear();
        return vars.BitBtn1Click();
    }
    // Searches the working table, not the experiment's. The pointer leads into that table, so look
    // the variable up again after a change instead of keeping it.
    const bl* Var(const char* name) const
    {
        const int i = find_form4_bl(dialog.form4_allbl, name);
        return i >= 0 ? &dialog.form4_allbl.items[static_cast<size_t>(i)] : nullptr;
    }
    SubBlRules vars{dialog};
};

TEST_F(SpeciesVariables, NewBindingsMakeVariablesInTheWorkingTable)
{
    Show();
    // The empty second name asks for no mass variable, so a single variable is made.
    ASSERT_TRUE(Define(1, "nzn", ""));
    EXPECT_EQ(vars.Label5, "Zn(固体)");
    EXPECT_EQ(dialog.form4_rq.yp_mol_bl[0], "nzn");
    ASSERT_NE(Var("nzn"), nullptr);
    EXPECT_EQ(Var("nzn")->description, "药品Zn(固体) 的摩尔量");
    EXPECT_EQ(Var("nzn")->var_type, 1);
    ASSERT_TRUE(Define(1, "nzn", "mzn")); // the mass beside the kept amount
    EXPECT_EQ(Var("mzn")->description, "药品Zn(固体) 的质量");
    EXPECT_EQ(find_bl(lab.exp.allbl, "nzn"), -1); // the experiment waits for "确定"
}

TEST_F(SpeciesVariables, RefusalsChangeNothingAndBothNamesAreCheckedFirst)
{
    Bind(0, "nz", "");
    Show();
    // Puts a name into the working table that the experiment does not know yet; the "nh" case
    // below shows that such names are taken as well.
    ASSERT_TRUE(Define(2, "nh", "")); // "nh" is now in the working table
    struct Case {
        int row;
        const char* mol;
        const char* g;
        const char* message;
        const char* focus;
    };
    // In the "fresh"/"nz" and "nzn"/"m zn" cases the first name is good and the second is refused.
    // The first must not be stored either, which holds because both are checked before anything is
    // written. "nz" is refused as the mass although it is this species' own amount variable.
    for (const Case& c : {Case{1, "a", "a", "变量名称不能同名,请重新输入。", "Edit1"},
                          Case{1, "t", "", "已经有此名称的变量,请用另外一个名称。", "Edit1"},
                          Case{1, "nh", "", "已经有此名称的变量,请用另外一个名称。", "Edit1"},
                          Case{1, "fresh", "nz", "已经有此名称的变量,请用另外一个名称。", "Edit2"},
                          Case{1, "", "t", "已经有此名称的变量,请用另外一个名称。", "Edit2"},
                          Case{1, "n zn", "", kMsgVariableNameBlank, "Edit1"},
                          Case{1, "nzn", "m zn", kMsgVariableNameBlank, "Edit2"}}) {
        const std::string rq_before = RecordText(dialog.form4_rq);
        const std::string vars_before = VariablesText(dialog.form4_allbl);
        EXPECT_FALSE(Define(c.row, c.mol, c.g)) << c.mol << "/" << c.g;
        EXPECT_EQ(Said(), std::vector<std::string>{c.message});
        EXPECT_EQ(vars.focus, c.focus);
        EXPECT_EQ(RecordText(dialog.form4_rq), rq_before);
        EXPECT_EQ(VariablesText(dialog.form4_allbl), vars_before);
    }
    EXPECT_TRUE(Define(1, "nz", "")); // kept as it was: no check
    EXPECT_TRUE(Said().empty());
}

TEST_F(SpeciesVariables, RenamesReachTheCurvesOnlyOnOk)
{
    Bind(0, "nz", "mz");
    Show();
    // Only the amount gets a new name. The working table changes at once, but the curve keeps "nz"
    // until "确定" carries the rename over.
    ASSERT_TRUE(Define(1, "n2", "mz"));
    EXPECT_EQ(Var("nz"), nullptr);
    ASSERT_NE(Var("n2"), nullptr);
    EXPECT_EQ(dialog.form4_rq.yp_g_bl[0], "mz");
    EXPECT_EQ(lab.exp.myfun_graph[0].y_var[0], "nz");
    ASSERT_TRUE(dialog.BitBtn1Click(measurer));
    EXPECT_EQ(lab.exp.myfun_graph[0].y_var[0], "n2");
    EXPECT_EQ(Live().yp_mol_bl[0], "n2");
    EXPECT_GE(find_bl(lab.exp.allbl, "n2"), 0);

    Show();
    // Two empty names remove both bindings and their variables. After "确定" the curve has nothing
    // left to follow, so its name goes back to "数值0".
    ASSERT_TRUE(Define(1, "", ""));
    EXPECT_EQ(Var("n2"), nullptr);
    EXPECT_EQ(Var("mz"), nullptr);
    ASSERT_TRUE(dialog.BitBtn1Click(measurer));
    EXPECT_EQ(lab.exp.myfun_graph[0].y_var[0], "数值0");
    EXPECT_EQ(Live().yp_mol_bl[0], "");
    EXPECT_EQ(Live().yp_g_bl[0], "");
}

TEST_F(SpeciesVariables, AMissingOldVariableIsMadeUnderTheNewName)
{
    Live().yp_mol_bl[0] = "gone"; // bound to a variable that does not exist
    Show();
    // There is no old entry to rename, so the dialog has to create one, with the same description
    // as for a new binding.
    ASSERT_TRUE(Define(1, "back", ""));
    ASSERT_NE(Var("back"), nullptr);
    EXPECT_EQ(Var("back")->description, "药品Zn(固体) 的摩尔量");
}

TEST_F(SpeciesVariables, AFullTableRefusesANewVariableButTakesARename)
{
    Bind(0, "nz", "");
    // The count is part of the name, so the fillers differ from one another and the table ends up
    // exactly full.
    while (lab.exp.allbl.count < kBlMax) {
        bl v;
        v.name = "v" + std::to_string(lab.exp.allbl.count);
        add_bl(lab.exp.allbl, v);
    }
    Show();
    // Keeping "nz" needs no room, but "mz" would need one more entry than the table has, so the
    // whole change is refused.
    EXPECT_FALSE(Define(1, "nz", "mz"));
    EXPECT_EQ(Said(), std::vector<std::string>{"您已经使用完了300个变量。"});
    EXPECT_EQ(dialog.form4_rq.yp_g_bl[0], "");
    // A rename reuses the entry of the old name, so it works in a full table and the count stays
    // the same.
    EXPECT_TRUE(Define(1, "renamed", ""));
    EXPECT_EQ(dialog.form4_allbl.count, kBlMax);
}

// --- Equation page ---------------------------------------------------------------------

class EquationPage : public Vessel {
protected:
    // Fills the vessel with equations whose speeds and H2 coefficients are 1, 2 and 3, so that
    // each can be recognised after a move or a deletion by its speed as well as by its text.
    void ThreeEquations()
    {
        for (int k = 0; k < 3; ++k) {
            FANGCHENGSHI f = Equation({{"Zn(固体)", 1}}, {{"H2(气体)", k + 1}});
            f.speed = k + 1;
            Live().fcs[static_cast<size_t>(k)] = f;
        }
        Live().fcs_count = 3;
    }
    std::vector<std::string> Speeds() const
    {
        std::vector<std::string> s;
        for (int k = 0; k < dialog.form4_rq.fcs_count; ++k)
            s.push_back(platform::FormatReal(dialog.form4_rq.fcs[static_cast<size_t>(k)].speed));
        return s;
    }
};

TEST_F(EquationPage, DraggingRowThreeOntoRowOneExchangesThem)
{
    ThreeEquations();
    Show();
    dialog.StringGrid2SelectCell(2);
    // The two rows are exchanged and those between stay: 1, 2, 3 becomes 3, 2, 1, where moving the
    // row up would have given 3, 1, 2. The selection goes to row 1, so the details show speed 3.
    dialog.StringGrid2RowMoved(3, 1);
    EXPECT_EQ(Speeds(), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(dialog.StringGrid2.row(), 1);
    EXPECT_EQ(dialog.Edit6, "3");
    EXPECT_EQ(dialog.StringGrid2.cell(1, 1), "1Zn(固体) == 3H2(气体)");
}

TEST_F(EquationPage, DeletingTheOnlyEquationLeavesTwoRowsAndEmptyDetails)
{
    ThreeEquations();
    // Lowering the count is enough to shorten the list; the entries behind it stay in the array
    // but are no longer part of the vessel.
    Live().fcs_count = 1;
    Show();
    EXPECT_EQ(dialog.Edit6, "1");
    dialog.BitBtn9Click();
    EXPECT_EQ(dialog.form4_rq.fcs_count, 0);
    EXPECT_EQ(dialog.StringGrid2.row_count(), 2);
    EXPECT_EQ(dialog.StringGrid2.cell(1, 1), "");
    EXPECT_EQ(dialog.Edit6, "");
    EXPECT_EQ(dialog.Button1Click(), std::nullopt); // nothing to copy
    dialog.BitBtn9Click();                          // an empty row: nothing happens
    EXPECT_EQ(dialog.StringGrid2.row_count(), 2);
}

TEST_F(EquationPage, DeletingTheMiddleOneKeepsTheOrder)
{
    ThreeEquations();
    Show();
    dialog.StringGrid2SelectCell(2);
    dialog.BitBtn9Click();
    EXPECT_EQ(Speeds(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(dialog.StringGrid2.row_count(), 3);
    // Row 2 stays selected and now holds the former third equation, so the details must be loaded
    // anew.
    EXPECT_EQ(dialog.Edit6, "3");
}

TEST_F(EquationPage, ModifyChecksEveryDetailBeforeChangingAny)
{
    ThreeEquations();
    Show();
    dialog.StringGrid2SelectCell(2);
    const std::string before = RecordText(dialog.form4_rq.fcs[1]);
    struct Case {
        const char* speed;
        const char* heat;
        const char* degree;
        const char* message;
        const char* focus;
    };
    // Each case has one bad detail and a new condition in Edit5 beside it, so an unchanged record
    // shows that nothing was stored ahead of the failing check. "inf" can be read as a number but
    // is not finite, and 100.5 lies just outside the range whose upper end, 100, is accepted
    // below.
    for (const Case& c : {Case{"0", "0", "0", "反应速度必须大于零，请重新输入。", "Edit6"},
                          Case{"", "0", "0", "请输入反应速度。", "Edit6"},
                          Case{"inf", "0", "0", "反应速度必须是大于零的实数，请重新输入。", "Edit6"},
                          Case{"2", "x", "0", "反应热必须是个实数，请重新输入。", "Edit4"},
                          Case{"2", "0", "100.5", "反应平衡度是[0,100]之间的实数，请重新输入。", "Edit7"},
                          Case{"2", "0", "", "请输入反应平衡度。", "Edit7"}}) {
        dialog.Edit5 = "加热";
        dialog.Edit6 = c.speed;
        dialog.Edit4 = c.heat;
        dialog.Edit7 = c.degree;
        sink.clear();
        dialog.BitBtn7Click();
        EXPECT_EQ(Said(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialog.focus, c.focus);
        EXPECT_EQ(RecordText(dialog.form4_rq.fcs[1]), before);
    }
    // Edit4 and Edit5 still hold "0" and "加热" from the last refused case, which is why the
    // condition is expected to change here too.
    dialog.Edit6 = "0.25";
    dialog.Edit7 = "100";
    dialog.Edit8 = "可逆";
    dialog.BitBtn7Click();
    const FANGCHENGSHI& f = dialog.form4_rq.fcs[1];
    EXPECT_EQ(f.speed, 0.25);
    EXPECT_EQ(f.balance, 100);
    EXPECT_EQ(f.condition, "加热");
    EXPECT_EQ(f.mode, "可逆");

    // A row beyond the list shows no details, and "修改" there does nothing.
    dialog.BitBtn12Click();
    dialog.StringGrid2SelectCell(1);
    EXPECT_EQ(dialog.Edit6, "");
    dialog.Edit6 = "5";
    dialog.Edit7 = "5";
    dialog.BitBtn7Click();
    EXPECT_EQ(dialog.form4_rq.fcs_count, 0);
    // Deleting all equations left the old entry in the array behind the count. Its speed is still
    // 1 and not the 5 typed, so "修改" wrote nothing there either.
    EXPECT_EQ(dialog.form4_rq.fcs[0].speed, 1);
}

TEST_F(EquationPage, DeleteAllThenCancelKeepsTheVesselsEquations)
{
    ThreeEquations();
    Show();
    dialog.BitBtn12Click();
    EXPECT_EQ(dialog.StringGrid2.row_count(), 2);
    EXPECT_EQ(dialog.Edit6, "1"); // the details keep their texts
    dialog.BitBtn2Click();
    EXPECT_EQ(Live().fcs_count, 3);
}

// --- Equation search and add -------------------------------------------------------------

class FcsSearch : public Vessel {
protected:
    // Replaces the shipped equations by seven chosen ones. For a vessel with Zn, HCl and H2O, the
    // first, sixth and seventh fit by reactants; the second and third fit too but are ionic and
    // extended; the fourth and fifth need Cu, which is absent. The sixth has no reactants, so any
    // vessel meets its condition.
    FcsSearch()
    {
        lab.lib.allfcs.clear();
        AddEquation(lab.lib, Equation({{"Zn(固体)", 1}, {"HCl(溶解)", 2}}, {{"ZnCl2(溶解)", 1}, {"H2(气体)", 1}}));
        FANGCHENGSHI ionic = Equation({{"HCl(溶解)", 1}}, {{"H+(离子)", 1}, {"Cl-(离子)", 1}});
        ionic.type = "离子";
        AddEquation(lab.lib, ionic);
        FANGCHENGSHI extended = Equation({{"H2O(液体)", 1}}, {{"H2O(气体)", 1}});
        extended.type = "扩展";
        AddEquation(lab.lib, extended);
        AddEquation(lab.lib, Equation({{"Cu(固体)", 1}, {"HCl(溶解)", 1}}, {{"H2(气体)", 1}}));
        AddEquation(lab.lib, Equation({{"HCl(溶解)", 1}, {"Cu(固体)", 1}}, {{"H2(气体)", 1}}));
        AddEquation(lab.lib, Equation({}, {{"N2(气体)", 1}}));
        AddEquation(lab.lib, Equation({{"H2O(液体)", 1}}, {{"H2(气体)", 2}, {"O2(气体)", 1}}));
        Show();
    }
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> l;
        for (int k = 0; k < dialog.form4_rq.fcs_count; ++k)
            l.push_back(equation_text(dialog.form4_rq.fcs[static_cast<size_t>(k)]));
        return l;
    }
    FcsSearchRules search;
};

TEST_F(FcsSearch, ByReactantsTwiceAppendsNothingTheSecondTime)
{
    EXPECT_EQ(search.BitBtn1Click(dialog), 3);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1Zn(固体) + 2HCl(溶解) == 1ZnCl2(溶解) + 1H2(气体)",
                                                   "1N2(气体)", "1H2O(液体) == 2H2(气体) + 1O2(气体)"}));
    EXPECT_EQ(dialog.StringGrid2.row_count(), 4);
    EXPECT_EQ(dialog.StringGrid2.row(), 1);
    // The return value counts the equations appended, not those found: the same three fit again
    // but are already in the list.
    EXPECT_EQ(search.BitBtn1Click(dialog), 0);
    EXPECT_EQ(dialog.form4_rq.fcs_count, 3);
    EXPECT_TRUE(Said().empty());
}

TEST_F(FcsSearch, IonicAndExtendedOnlyWhenChecked)
{
    search.CheckBox1 = true;
    search.CheckBox2 = true;
    // The three ordinary ones plus one ionic and one extended. They are appended in library order,
    // so these two stand at indexes 1 and 2.
    EXPECT_EQ(search.BitBtn1Click(dialog), 5);
    EXPECT_EQ(Listed()[1], "1HCl(溶解) == 1H+(离子) + 1Cl-(离子)");
    EXPECT_EQ(Listed()[2], "1H2O(液体) == 1H2O(气体)");
}

TEST_F(FcsSearch, ByReactantsAndProductsNeedsBoth)
{
    search.RadioButton2 = true;
    // The vessel holds none of the products H2, O2, N2 and ZnCl2, so no equation passes until they
    // are added below; then the same three pass as by reactants alone.
    EXPECT_EQ(search.BitBtn1Click(dialog), 0);
    dialog.form4_rq.yp_name[3] = "ZnCl2(溶解)";
    dialog.form4_rq.yp_name[4] = "H2(气体)";
    dialog.form4_rq.yp_name[5] = "O2(气体)";
    dialog.form4_rq.yp_name[6] = "N2(气体)";
    dialog.form4_rq.yp_count = 7;
    EXPECT_EQ(search.BitBtn1Click(dialog), 3);
}

TEST_F(FcsSearch, AFullListTakesNothingMoreAndSaysHowManyWereLeftOut)
{
    // Fills all places but one. The product names Y0, Y1 and so on make the equations differ from
    // each other and from the library's, so none is taken for a duplicate.
    for (int k = 0; k < kRqFcsMax - 1; ++k) {
        FANGCHENGSHI& f = dialog.form4_rq.fcs[static_cast<size_t>(k)];
        f = Equation({{"X(固体)", 1}}, {});
        f.scw[0] = "Y" + std::to_string(k) + "(固体)";
        f.scw_xs[0] = 1;
        f.scw_count = 1;
    }
    dialog.form4_rq.fcs_count = kRqFcsMax - 1;
    // Of the three equations that fit, the first takes the last place and the other two are
    // reported as left out.
    EXPECT_EQ(search.BitBtn1Click(dialog), 1);
    EXPECT_EQ(dialog.form4_rq.fcs_count, kRqFcsMax);
    EXPECT_EQ(Said(), std::vector<std::string>{"容器中的方程式已满（50个），还有2个找到的方程式没有添加。"});

    FcsAddRules add;
    add.FormShow(lab.lib);
    // Row 3 is the extended equation, which is not in the vessel yet, so the full list is the
    // reason for refusing it. Row 1 is the one the search has just added: the duplicate check
    // comes before the one for room.
    add.StringGrid1.select(3);
    sink.clear();
    add.BitBtn1Click(dialog);
    EXPECT_EQ(Said(), std::vector<std::string>{kMsgFcsListFull});
    add.StringGrid1.select(1); // already listed: silent
    sink.clear();
    add.BitBtn1Click(dialog);
    EXPECT_TRUE(Said().empty());
}

TEST_F(FcsSearch, AddingTheSameRowTwiceAppendsItOnce)
{
    FcsAddRules add;
    add.FormShow(lab.lib);
    // A header and the seven library equations; this dialog lists them whatever their type and
    // whether or not the vessel has the reactants.
    EXPECT_EQ(add.StringGrid1.row_count(), 8);
    EXPECT_EQ(add.StringGrid1.cell(1, 4), "1Cu(固体) + 1HCl(溶解) == 1H2(气体)");
    add.StringGrid1.select(4);
    add.BitBtn1Click(dialog);
    add.BitBtn1Click(dialog);
    // Row 5 has the reactants of row 4 exchanged. Equations are compared without regard to the
    // order of their species, so it counts as already listed.
    add.StringGrid1.select(5); // the same species in another order: the same equation
    add.BitBtn1Click(dialog);
    EXPECT_EQ(Listed(), std::vector<std::string>{"1Cu(固体) + 1HCl(溶解) == 1H2(气体)"});
    EXPECT_EQ(dialog.Edit6, "1");

    lab.lib.allfcs.clear();
    add.FormShow(lab.lib);
    // With an empty library just the header is left, unlike the vessel dialog's grids, which keep
    // an empty row below it.
    EXPECT_EQ(add.StringGrid1.row_count(), 1);
    add.BitBtn1Click(dialog); // no row to take
    EXPECT_EQ(dialog.form4_rq.fcs_count, 1);
}

} // namespace
} // namespace tesmora
