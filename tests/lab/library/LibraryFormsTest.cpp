// The library editors and the vessel dialogs as widgets on Qt's offscreen
// platform, with the shipped libraries: what the controls show and send to
// the rules, the dialogs each one opens (modal, as the program opens them),
// and a lesson's preparation from a new reagent and equation to a beaker
// whose equation list the automatic search fills. Each dialog's picture is
// kept in lab_library_pictures/ beside the test programs.
#include "lab/library/AddYpForm.h"
#include "lab/library/FcsEditForm.h"
#include "lab/library/LabDialogs.h"
#include "lab/library/VesselForm.h"
#include "lab/library/YpEditForm.h"
#include "lab/sim/Amounts.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LibraryText.h"
#include "lab/sim/ReagentNames.h"
#include "platform/NumberText.h"
#include "LibraryKit.h"
#include "support/FormDriving.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

namespace tesmora {
namespace {

using namespace lab;
using test::Child;
using test::Click;
using test::Type;
using test::TypeInto;

void Keep(QWidget& w, const std::string& name)
{
    std::filesystem::create_directories("lab_library_pictures");
    EXPECT_TRUE(w.grab().save(QString::fromStdString("lab_library_pictures/" + name + ".png"))) << name;
}

void TypeCombo(QWidget& root, const char* name, const char* text)
{
    if (auto* c = Child<QComboBox>(root, name))
        TypeInto(c->lineEdit(), text);
}

void ClickRow(StringGridView* grid, int row, int col = 1)
{
    grid->scrollTo(grid->model()->index(row - 1, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(col, row));
}

// Runs `drive` on the next modal dialog once it is shown.
void WhenModal(std::function<void(QDialog&)> drive)
{
    QTimer::singleShot(0, [drive = std::move(drive)] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        drive(*d);
    });
}

class Forms : public libkit::LabFixture {
protected:
    Forms() { UseShippedLibraries(); }
};

TEST_F(Forms, ReagentEditor)
{
    TForm_yp_edit form(lab);
    form.chooseColor = [](TColor& c) {
        c = rgb(200, 30, 30);
        return true;
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("药品编辑器"));
    EXPECT_EQ(form.grid()->model()->rowCount(), lab.lib.allyp_count());
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), QStringLiteral("H2O(液体)"));

    ClickRow(form.grid(), 2);
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), qtext(lab.lib.allyp[1].name));
    QTest::mouseClick(form.findChild<QWidget*>("Shape1"), Qt::LeftButton);
    EXPECT_EQ(form.rules().swatch, rgb(200, 30, 30));
    Type(form, "Edit2", "18.5");
    Click(form, "BitBtn5");
    EXPECT_EQ(LastSaid(), "修改完成。");
    EXPECT_EQ(form.rules().table()[1].mol_mass, 18.5);

    Type(form, "Edit1", "KCl");
    Click(form, "BitBtn4");
    EXPECT_EQ(LastSaid(), kMsgYpNamingRule);
    EXPECT_EQ(form.focusWidget(), form.findChild<QWidget*>("Edit1"));

    form.filterButton(3)->click();
    const int gases = form.grid()->model()->rowCount();
    EXPECT_LT(gases, lab.lib.allyp_count());
    Keep(form, "reagent-editor");

    Click(form, "BitBtn3");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(lab.lib.allyp[1].mol_mass, 18.5);
}

// The reagent editor's edit boxes always hold the reagent of the selected
// row: after a deletion (the next reagent takes the deleted one's row), a
// sort and a change of filter, and a click on the selected row fills them
// again. "修改" therefore changes the reagent the boxes show, never another.
TEST_F(Forms, TheReagentEditorsBoxesFollowTheSelectedRow)
{
    TForm_yp_edit form(lab);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    auto* name = Child<QLineEdit>(form, "Edit1");
    auto* mass = Child<QLineEdit>(form, "Edit2");
    const StringGrid& list = form.rules().StringGrid1;
    auto selected = [&] { return qtext(list.cell(1, list.row())); };
    const int count = lab.lib.allyp_count();

    ClickRow(form.grid(), 8);
    ASSERT_EQ(name->text(), QStringLiteral("H2CO3(溶解)"));
    sink.answers = {platform::Answer::Ok};
    Click(form, "BitBtn6");
    EXPECT_EQ(LastSaid(), "删除完成。");
    EXPECT_EQ(form.grid()->currentIndex().row(), 7) << "row 8 stays selected";
    EXPECT_EQ(selected(), QStringLiteral("NH3(气体)"));
    EXPECT_EQ(name->text(), QStringLiteral("NH3(气体)"));
    const QString nh3_mass = qtext(list.cell(2, 8));
    EXPECT_EQ(mass->text(), nh3_mass);

    Type(form, "Edit2", "99");
    ClickRow(form.grid(), 8); // the row already selected
    EXPECT_EQ(mass->text(), nh3_mass);

    Type(form, "Edit2", "17.5");
    Click(form, "BitBtn5");
    EXPECT_EQ(LastSaid(), "修改完成。");
    const YpTable& t = form.rules().table();
    EXPECT_EQ(t.count(), count - 1);
    EXPECT_LT(t.find("H2CO3(溶解)"), 0) << "the deleted reagent is not back";
    ASSERT_EQ(t.find("NH3(气体)"), 7);
    EXPECT_EQ(t[7].mol_mass, 17.5);

    // A filter that lists the reagent shown selects its row; one that does
    // not fills the boxes from the row it selects.
    ClickRow(form.grid(), 4);
    ASSERT_EQ(name->text(), QStringLiteral("H2(气体)"));
    form.filterButton(3)->click();
    EXPECT_EQ(selected(), QStringLiteral("H2(气体)"));
    EXPECT_EQ(name->text(), QStringLiteral("H2(气体)"));
    form.filterButton(1)->click();
    EXPECT_NE(name->text(), QStringLiteral("H2(气体)"));
    EXPECT_EQ(name->text(), selected());
    EXPECT_EQ(form.grid()->currentIndex().row() + 1, list.row());

    // A sort keeps the reagent shown selected.
    form.filterButton(0)->click();
    ClickRow(form.grid(), 5);
    const QString fifth = name->text();
    Click(form, "BitBtn8");
    EXPECT_EQ(LastSaid(), "排序完成。");
    EXPECT_EQ(selected(), fifth);
    EXPECT_EQ(name->text(), fifth);
    EXPECT_NE(list.row(), 5);
}

// The equation editor's edit area likewise holds the equation of the
// selected row after a list button, and a click on the selected row fills
// it again.
TEST_F(Forms, TheEquationEditorsEditAreaFollowsTheSelectedRow)
{
    TForm_fcs_edit form(lab);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    FcsEditRules& rules = form.rules();
    auto* speed = Child<QLineEdit>(form, "Edit2");
    const FcsTable before = rules.table().clone();
    auto shown = [&] { return rules.StringGrid2.cell(1, 1); };

    // The library's first equation of `reactant` whose condition holds
    // `condition` and whose type is `type` or, empty, any; as its row of
    // the list of all equations.
    auto rowOf = [&](const char* reactant, const char* condition, const char* type) {
        for (int i = 0; i < rules.table().count(); ++i) {
            const FANGCHENGSHI& f = rules.table()[i];
            if (f.fyw[0] == reactant && f.condition.find(condition) != std::string::npos &&
                (*type == 0 || f.type == type))
                return i + 1;
        }
        return 0;
    };
    // The acetic acid's ionisation, the second reversible equation.
    const int acetic = rowOf("CH3COOH(溶解)", "", "离子");
    ClickRow(form.list(), acetic);
    ASSERT_EQ(shown(), "CH3COOH(溶解)");
    Click(form, "BitBtn14");
    EXPECT_EQ(rules.StringGrid1.row(), 2);
    EXPECT_EQ(form.list()->currentIndex().row(), 1);
    Type(form, "Edit2", "3");
    Click(form, "BitBtn5");
    EXPECT_EQ(LastSaid(), "修改完成。");
    EXPECT_EQ(rules.table()[acetic - 1].speed, 3);
    for (int i = 0; i < rules.table().count(); ++i) {
        if (i != acetic - 1) {
            EXPECT_EQ(rules.table()[i], before[i]) << "equation " << i;
        }
    }

    // Burning magnesium is no ionic equation: the ionic list's row fills
    // the edit area.
    Click(form, "BitBtn9");
    const int burning = rowOf("Mg(固体)", "点燃", "普通");
    ClickRow(form.list(), burning);
    ASSERT_EQ(shown(), "Mg(固体)");
    Click(form, "BitBtn13");
    const int row = rules.StringGrid1.row();
    const int position = std::stoi(rules.StringGrid1.cell(2, row));
    EXPECT_EQ(rules.table()[position].type, "离子");
    EXPECT_EQ(shown(), rules.table()[position].fyw[0]);

    // A click on the selected row shows its equation again.
    Type(form, "Edit2", "77");
    ClickRow(form.list(), row);
    EXPECT_EQ(speed->text(), qtext(real_text(rules.table()[position].speed)));
}

// A click as a hand makes it: the pointer reports a motion at the same
// point between the press and the release.
void HandClick(StringGridView* grid, QPoint at)
{
    QWidget* port = grid->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, at);
}

// The upper part of the last row that shows only in part at the list's
// foot, with the list scrolled so that row `first` is on top; 0 and the
// point unset when every row shows whole.
int HalfShownRow(StringGridView* grid, int first, QPoint& at)
{
    grid->verticalScrollBar()->setValue(first - 1);
    const int height = grid->viewport()->height();
    const int row = grid->rowAt(height - 1);
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    if (row < 0 || cell.bottom() < height)
        return 0;
    at = QPoint(cell.center().x(), cell.top() + 2);
    return row + 1;
}

// A click on the row that shows only in part at the foot of an editor's
// list, at the top of the list and scrolled down, selects the record drawn
// under the pointer: the boxes, the highlight and the record 删除 removes
// (and names) are that one, and every other record stays.
TEST_F(Forms, AClickOnAHalfShownRowSelectsTheRecordUnderThePointer)
{
    TForm_yp_edit yp(lab);
    yp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&yp, test::kPatienceMs));
    const YpTable& reagents = yp.rules().table();
    for (const int first : {1, 48}) {
        SCOPED_TRACE(first);
        QPoint at;
        const int row = HalfShownRow(yp.grid(), first, at);
        ASSERT_GT(row, first);
        const std::string name = utext(yp.grid()->model()->index(row - 1, 1).data().toString());
        HandClick(yp.grid(), at);
        EXPECT_EQ(utext(Child<QLineEdit>(yp, "Edit1")->text()), name);
        EXPECT_EQ(yp.grid()->currentIndex().row(), row - 1);
        ASSERT_EQ(yp.grid()->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(yp.grid()->selectionModel()->selectedRows().front().row(), row - 1);
        EXPECT_EQ(yp.rules().StringGrid1.cell(1, yp.rules().StringGrid1.row()), name);
        if (first > 1)
            Keep(yp, "reagent-editor-half-shown-row-clicked");

        const std::string next = utext(yp.grid()->model()->index(row, 1).data().toString());
        const int count = reagents.count();
        sink.clear();
        sink.answers = {platform::Answer::Ok};
        Click(yp, "BitBtn6");
        ASSERT_FALSE(Said().empty());
        EXPECT_EQ(Said().front(), "您确定要删除药品“" + name + "”吗?");
        EXPECT_EQ(reagents.count(), count - 1);
        EXPECT_LT(reagents.find(name), 0);
        EXPECT_GE(reagents.find(next), 0);
    }

    TForm_fcs_edit fcs(lab);
    fcs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fcs, test::kPatienceMs));
    FcsEditRules& rules = fcs.rules();
    for (const int first : {1, 48}) {
        SCOPED_TRACE(first);
        QPoint at;
        const int row = HalfShownRow(fcs.list(), first, at);
        ASSERT_GT(row, first);
        const FANGCHENGSHI clicked = rules.table()[row - 1];
        const std::string text = utext(fcs.list()->model()->index(row - 1, 1).data().toString());
        HandClick(fcs.list(), at);
        EXPECT_EQ(rules.StringGrid2.cell(1, 1), clicked.fyw[0]);
        EXPECT_EQ(utext(Child<QLineEdit>(fcs, "Edit2")->text()), real_text(clicked.speed));
        EXPECT_EQ(fcs.list()->currentIndex().row(), row - 1);
        ASSERT_EQ(fcs.list()->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(fcs.list()->selectionModel()->selectedRows().front().row(), row - 1);
        EXPECT_EQ(rules.StringGrid1.row(), row);

        const FANGCHENGSHI before = rules.table()[row - 2];
        const FANGCHENGSHI next = rules.table()[row];
        const int count = rules.table().count();
        sink.clear();
        sink.answers = {platform::Answer::Ok};
        Click(fcs, "BitBtn6");
        ASSERT_FALSE(Said().empty());
        EXPECT_EQ(Said().front(), "您确定要删除方程式“" + text + "”吗?");
        ASSERT_EQ(rules.table().count(), count - 1);
        EXPECT_EQ(rules.table()[row - 2], before);
        EXPECT_EQ(rules.table()[row - 1], next) << "the next equation took the deleted one's place";
    }
}

// A save that takes in what another window saved keeps the highlight and
// the edit area on the equation being edited, wherever the merge put it,
// as the reagent editor keeps its reagent by name.
TEST_F(Forms, AfterAMergingSaveTheEquationEditorFollowsItsEquation)
{
    TForm_fcs_edit form(lab);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    FcsEditRules& rules = form.rules();
    const std::string lime = "1Ca(OH)2(溶解) == 1Ca2+(离子) + 2OH-(离子)";
    ASSERT_EQ(rules.StringGrid1.cell(1, 8), lime);
    ClickRow(form.list(), 8);
    Type(form, "Edit2", "3");
    Click(form, "BitBtn5");
    ASSERT_EQ(LastSaid(), "修改完成。");

    // Meanwhile another window deletes the first equation and saves.
    ASSERT_NO_FATAL_FAILURE(OtherWindowDeletesEquation(1));

    sink.clear();
    Click(form, "BitBtn1");
    ASSERT_EQ(LastSaid(), "保存完成。");
    EXPECT_EQ(rules.StringGrid1.row(), 7);
    EXPECT_EQ(rules.StringGrid1.cell(1, 7), lime);
    EXPECT_EQ(form.list()->currentIndex().row(), 6);
    EXPECT_EQ(rules.StringGrid2.cell(1, 1), "Ca(OH)2(溶解)");
    EXPECT_EQ(Child<QLineEdit>(form, "Edit2")->text(), QStringLiteral("3"));
}

// The editors closed with changes not saved, by "取消", by the close box and
// by Esc, ask "保存修改吗？" first: "取消" keeps the editor open with its
// changes, "否" closes it and the library stays as it was.
TEST_F(Forms, TheEditorsAskBeforeDroppingChanges)
{
    const std::string file = test::ReadBytes(YpFile());
    TForm_yp_edit yp(lab);
    yp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&yp, test::kPatienceMs));
    Type(yp, "Edit1", "RbF(固体)");
    Type(yp, "Edit2", "104.5");
    Type(yp, "Edit3", "1");
    Type(yp, "Edit4", "144");
    Click(yp, "BitBtn4");
    ASSERT_EQ(LastSaid(), "添加完成。");
    sink.clear();
    sink.answers = {platform::Answer::Cancel, platform::Answer::Cancel, platform::Answer::Cancel};
    Click(yp, "BitBtn2");
    EXPECT_TRUE(yp.isVisible());
    yp.close();
    EXPECT_TRUE(yp.isVisible());
    QTest::keyClick(&yp, Qt::Key_Escape);
    EXPECT_TRUE(yp.isVisible());
    EXPECT_EQ(Said(), (std::vector<std::string>(3, "保存修改吗？")));
    EXPECT_GE(yp.rules().table().find("RbF(固体)"), 0);
    sink.answers = {platform::Answer::No};
    yp.close();
    EXPECT_FALSE(yp.isVisible());
    EXPECT_EQ(yp.result(), QDialog::Rejected);
    EXPECT_EQ(test::ReadBytes(YpFile()), file);
    EXPECT_LT(find_yp(lab.lib, "RbF(固体)"), 0);

    TForm_fcs_edit fcs(lab);
    fcs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fcs, test::kPatienceMs));
    sink.clear();
    Click(fcs, "BitBtn2"); // nothing changed: closes unasked
    EXPECT_FALSE(fcs.isVisible());
    EXPECT_TRUE(Said().empty());
    fcs.show();
    const int equations = lab.lib.allfcs_count();
    ClickRow(fcs.list(), 1);
    sink.answers = {platform::Answer::Ok};
    Click(fcs, "BitBtn6"); // delete the first equation
    sink.clear();
    sink.answers = {platform::Answer::Yes};
    fcs.close();
    EXPECT_FALSE(fcs.isVisible()) << "saved and closed";
    ASSERT_FALSE(Said().empty());
    EXPECT_EQ(Said().front(), "保存修改吗？");
    EXPECT_EQ(lab.lib.allfcs_count(), equations - 1);
    Laboratory reread;
    ASSERT_TRUE(load_fcs_lib(reread.lib, FcsFile()).empty());
    EXPECT_EQ(reread.lib.allfcs_count(), equations - 1);
}

TEST_F(Forms, EquationEditorOpensTheReagentEditorModally)
{
    TForm_fcs_edit form(lab);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    EXPECT_FALSE(Child<QLineEdit>(form, "Edit3")->isVisible());
    EXPECT_EQ(form.list()->model()->rowCount(), lab.lib.allfcs_count());
    ClickRow(form.list(), 3);
    EXPECT_EQ(form.rules().StringGrid2.cell(1, 1), lab.lib.allfcs[2].fyw[0]);
    Click(form, "BitBtn13");
    for (int r = 1; r <= form.list()->model()->rowCount(); ++r)
        EXPECT_EQ(lab.lib.allfcs[std::stoi(form.rules().StringGrid1.cell(2, r))].type, "离子");
    Keep(form, "equation-editor");

    bool opened = false;
    WhenModal([&](QDialog& d) {
        opened = d.windowTitle() == QStringLiteral("药品编辑器");
        Click(d, "BitBtn2");
    });
    Click(form, "BitBtn7");
    EXPECT_TRUE(opened);
    Click(form, "BitBtn2");
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

class VesselForms : public Forms {
protected:
    VesselForms()
    {
        rq = Beaker({{"Zn(固体)", 0.1}, {"HCl(溶解)", 0.2}, {"H2O(液体)", 5}});
        RONGQI& r = lab.exp.myrq[rq];
        for (const FANGCHENGSHI& f : lab.lib.allfcs)
            if (r.fcs_count < 3 && f.fyw_count > 0 && f.fyw[0] == "Zn(固体)")
                r.fcs[static_cast<size_t>(r.fcs_count++)] = f;
        sink.clear();
    }
    int rq = -1;
};

// A view shows its grid's cells while the grid lives and nothing after; a
// copy of the grid neither keeps its view going nor ends it.
TEST(StringGridViews, ShowTheirGridOnlyWhileItLives)
{
    auto grid = std::make_unique<StringGrid>(2, 3);
    grid->set_cell(1, 0, "名称");
    grid->set_cell(1, 1, "H2O(液体)");
    StringGridView view(*grid, nullptr);
    const QAbstractItemModel* cells = view.model();
    {
        StringGrid copy = *grid;
        StringGrid assigned(1, 1);
        assigned = *grid;
    }
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("名称"));
    EXPECT_EQ(cells->index(0, 1).data().toString(), QStringLiteral("H2O(液体)"));

    const StringGrid copy = *grid;
    grid.reset();
    EXPECT_EQ(cells->rowCount(), 0);
    EXPECT_EQ(cells->columnCount(), 0);
    EXPECT_FALSE(cells->headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
    view.reload();
    EXPECT_FALSE(view.currentIndex().isValid());
    EXPECT_EQ(copy.cell(1, 1), "H2O(液体)");
}

// A form with a grid, and the grid a user clicks in it.
struct ShownForm {
    std::unique_ptr<QDialog> form;
    StringGridView* grid;
};

template <class F, class Pick>
ShownForm Shown(std::unique_ptr<F> form, Pick pick)
{
    StringGridView* grid = pick(*form);
    return {std::move(form), grid};
}

struct FreedForm {
    const char* name;
    // The form over the laboratory; `vessel` stands for the vessel dialog
    // that opens the equation add dialog.
    std::function<ShownForm(Laboratory& lab, VesselRules& vessel)> open;
};

void PrintTo(const FreedForm& f, std::ostream* os)
{
    *os << f.name;
}

class AFormFreedWhileShown : public VesselForms, public ::testing::WithParamInterface<FreedForm> {};

// Every form whose grids show cells of its own rules, freed while it is
// still shown after a click on a row (as at the end of a session), goes
// without reading the cells it freed.
TEST_P(AFormFreedWhileShown, GoesQuietly)
{
    VesselRules vessel(lab);
    ShownForm shown = GetParam().open(lab, vessel);
    shown.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.form.get(), test::kPatienceMs));
    ASSERT_TRUE(shown.grid->isVisible());
    ClickRow(shown.grid, 2);
    EXPECT_EQ(shown.grid->currentIndex().row(), 1);
    shown.form.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AFormFreedWhileShown,
    ::testing::Values(
        FreedForm{"ReagentEditor",
                  [](Laboratory& lab, VesselRules&) {
                      return Shown(std::make_unique<TForm_yp_edit>(lab), [](TForm_yp_edit& f) { return f.grid(); });
                  }},
        FreedForm{"EquationEditor",
                  [](Laboratory& lab, VesselRules&) {
                      return Shown(std::make_unique<TForm_fcs_edit>(lab), [](TForm_fcs_edit& f) { return f.list(); });
                  }},
        FreedForm{"VesselSpecies",
                  [](Laboratory& lab, VesselRules&) {
                      return Shown(std::make_unique<TForm4>(lab, nullptr, nullptr, 0),
                                   [](TForm4& f) { return f.speciesGrid(); });
                  }},
        FreedForm{"VesselEquations",
                  [](Laboratory& lab, VesselRules&) {
                      return Shown(std::make_unique<TForm4>(lab, nullptr, nullptr, 1),
                                   [](TForm4& f) { return f.equationGrid(); });
                  }},
        FreedForm{"AddReagent",
                  [](Laboratory& lab, VesselRules&) {
                      return Shown(std::make_unique<TForm5>(lab), [](TForm5& f) { return f.grid(0); });
                  }},
        FreedForm{"EquationAdd",
                  [](Laboratory&, VesselRules& vessel) {
                      return Shown(std::make_unique<TForm_fcs_add>(vessel, nullptr),
                                   [](TForm_fcs_add& f) { return f.grid(); });
                  }}),
    [](const ::testing::TestParamInfo<FreedForm>& info) { return std::string(info.param.name); });

TEST_F(VesselForms, SpeciesPageAndItsDialogs)
{
    TForm5 form5(lab);
    TForm4 form(lab, &form5);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(lab.form4_shown, 1);
    EXPECT_EQ(shown_vessel_dialog(), &form);
    EXPECT_EQ(form.speciesGrid()->model()->rowCount(), 3);
    Keep(form, "vessel-species");

    auto* mass = Child<QRadioButton>(form, "RadioButton2");
    mass->click();
    EXPECT_TRUE(Child<QLineEdit>(form, "Edit3")->isVisible());
    EXPECT_FALSE(Child<QLineEdit>(form, "Edit2")->isVisible());
    ClickRow(form.speciesGrid(), 2);
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), QStringLiteral("HCl(溶解)"));

    // "添加" opens the long-lived add-reagent dialog for the grid.
    WhenModal([&](QDialog& d) {
        EXPECT_EQ(form5.rules().add_yp_target, 1);
        form5.pages()->setCurrentIndex(static_cast<int>(AddYpPage::Gas));
        Type(d, "Edit14", "o2");
        QTest::keyClick(Child<QLineEdit>(d, "Edit14"), Qt::Key_Return);
        Type(d, "Edit6", "0.5");
        Click(d, "BitBtn1");
        Click(d, "BitBtn2");
    });
    Click(form, "BitBtn3");
    EXPECT_EQ(form5.rules().add_yp_target, 0);
    EXPECT_EQ(form.rules().form4_rq.yp_count, 4);
    EXPECT_EQ(form.rules().form4_rq.yp_name[3], "O2(气体)");
    EXPECT_EQ(form.speciesGrid()->model()->rowCount(), 4);

    // "定义变量" for the selected row.
    ClickRow(form.speciesGrid(), 1);
    WhenModal([&](QDialog& d) {
        EXPECT_EQ(Child<QLabel>(d, "Label5")->text(), QStringLiteral("Zn(固体)"));
        Type(d, "Edit1", "nzn");
        Keep(d, "species-variables");
        Click(d, "BitBtn1");
    });
    Click(form, "BitBtn8");
    EXPECT_EQ(form.rules().form4_rq.yp_mol_bl[0], "nzn");

    Click(form, "BitBtn1");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(lab.form4_shown, 0);
    EXPECT_EQ(shown_vessel_dialog(), nullptr);
    EXPECT_EQ(lab.exp.myrq[rq].yp_count, 4);
    EXPECT_GE(find_bl(lab.exp.allbl, "nzn"), 0);
}

TEST_F(VesselForms, EquationPageDragsCopiesAndSearches)
{
    TForm4 form(lab, nullptr, nullptr, 1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    EXPECT_EQ(form.pages()->currentIndex(), 1);
    StringGridView* grid = form.equationGrid();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    const std::string first = form.rules().StringGrid2.cell(1, 1);
    const std::string third = form.rules().StringGrid2.cell(1, 3);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(0, 3));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(1, 1));
    EXPECT_EQ(form.rules().StringGrid2.cell(1, 1), third);
    EXPECT_EQ(form.rules().StringGrid2.cell(1, 3), first);
    EXPECT_EQ(Child<QLineEdit>(form, "Edit6")->text(), qtext(real_text(form.rules().form4_rq.fcs[0].speed)));
    EXPECT_FALSE(Child<QLineEdit>(form, "Edit4")->isVisible());
    Keep(form, "vessel-equations");

    QApplication::clipboard()->clear();
    Click(form, "Button1");
    EXPECT_EQ(QApplication::clipboard()->text(), qtext(equation_copy_text(form.rules().form4_rq.fcs[0])));
    ClickRow(grid, 2);
    form.popupMenu()->findChild<QAction*>("N1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), qtext(equation_copy_text(form.rules().form4_rq.fcs[1])));

    Click(form, "BitBtn12");
    EXPECT_EQ(grid->model()->rowCount(), 1);
    WhenModal([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("搜索方程式"));
        Click(d, "CheckBox1"); // the ionisation of the acid
        Keep(d, "equation-search");
        Click(d, "BitBtn1");
    });
    Click(form, "BitBtn6");
    EXPECT_GT(form.rules().form4_rq.fcs_count, 0);
    EXPECT_EQ(grid->model()->rowCount(), form.rules().form4_rq.fcs_count);

    // The first library equation that the list does not hold yet.
    int fresh = 0;
    const RONGQI& copy = form.rules().form4_rq;
    auto listed = [&](int i) {
        for (int k = 0; k < copy.fcs_count; ++k)
            if (same_fcs(copy.fcs[static_cast<size_t>(k)], lab.lib.allfcs[i]))
                return true;
        return false;
    };
    while (listed(fresh))
        ++fresh;
    WhenModal([&](QDialog& d) {
        auto* add = dynamic_cast<TForm_fcs_add*>(&d);
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->grid()->model()->rowCount(), lab.lib.allfcs_count());
        ClickRow(add->grid(), fresh + 1);
        Keep(d, "equation-add");
        Click(d, "BitBtn1");
        Click(d, "BitBtn2");
    });
    const int before = form.rules().form4_rq.fcs_count;
    Click(form, "BitBtn11");
    EXPECT_EQ(form.rules().form4_rq.fcs_count, before + 1);

    form.reject();
    EXPECT_EQ(lab.exp.myrq[rq].fcs_count, 3);
    EXPECT_EQ(lab.form4_shown, 0);
}

TEST_F(VesselForms, SettingsPageAndLabel)
{
    lab.exp.myrq[rq].label.lines.clear();
    TForm4 form(lab, nullptr, nullptr, 2);
    form.chooseFont = [](LabFont& f) {
        f.name = "黑体";
        f.height = -20;
        f.color = rgb(0, 128, 0);
        return true;
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    auto* ionic = Child<QCheckBox>(form, "CheckBox2");
    Child<QCheckBox>(form, "CheckBox1")->click();
    EXPECT_FALSE(ionic->isEnabled());
    Child<QCheckBox>(form, "CheckBox1")->click();
    EXPECT_TRUE(ionic->isEnabled());
    form.memo()->setFocus();
    form.memo()->insertPlainText(QStringLiteral("锌 "));
    Click(form, "SpeedButton6");
    Click(form, "SpeedButton10");
    QTest::keyClicks(form.memo(), QStringLiteral("nzn"));
    EXPECT_EQ(form.memo()->toPlainText(), QStringLiteral("锌 ↑{nzn}"));
    Click(form, "BitBtn13");
    Keep(form, "vessel-settings");
    Click(form, "BitBtn1");
    const ZHU_SHI_S& label = lab.exp.myrq[rq].label;
    EXPECT_EQ(label.lines, std::vector<std::string>{"锌 ↑{nzn}"});
    EXPECT_EQ(label.font_name, "黑体");
    EXPECT_EQ(label.h, 22); // trunc(1 x 20 x 1.1)
    EXPECT_GT(label.w, 0);
    EXPECT_EQ(label.y, 35);
}

TEST_F(VesselForms, DuringARunTheDialogOnlyShowsAndFollowsTheRun)
{
    lab_begin_run(lab);
    TForm4 form(lab, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    for (const char* b : {"BitBtn1", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn10", "BitBtn8", "BitBtn6", "BitBtn7",
                          "BitBtn9", "BitBtn11", "BitBtn12"})
        EXPECT_FALSE(Child<QPushButton>(form, b)->isEnabled()) << b;
    EXPECT_TRUE(Child<QPushButton>(form, "Button1")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(form, "BitBtn2")->isEnabled());
    StepHooks hooks;
    hooks.vessel_dialog = refresh_vessel_dialog;
    lab_step(lab, 1.0, hooks);
    const RONGQI& live = lab.exp.myrq[rq];
    EXPECT_EQ(form.speciesGrid()->model()->rowCount(), live.yp_count);
    EXPECT_EQ(form.speciesGrid()->model()->index(0, 2).data().toString(),
              qtext(platform::FormatRealDigits(live.yp_mol[0], 4)));
    Keep(form, "vessel-during-run");
    Click(form, "BitBtn2");
    EXPECT_EQ(lab.form4_shown, 0);
}

TEST_F(Forms, AddReagentDialogPages)
{
    const int rq = Beaker();
    TForm5 form(lab);
    int prepared = 0;
    form.rules().prepar = [&] { ++prepared; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    Keep(form, "add-reagent-solids");

    form.pages()->setCurrentIndex(static_cast<int>(AddYpPage::Liquid));
    Child<QRadioButton>(form, "RadioButton5")->click();
    EXPECT_TRUE(Child<QLineEdit>(form, "Edit5")->isVisible());
    EXPECT_FALSE(Child<QLineEdit>(form, "Edit3")->isVisible());
    Type(form, "Edit13", "h2o");
    QTest::keyClick(Child<QLineEdit>(form, "Edit13"), Qt::Key_Return);
    EXPECT_EQ(Child<QLineEdit>(form, "Edit13")->text(), QStringLiteral("H2O(液体)"));
    EXPECT_EQ(form.rules().pages[1].grid.cell(1, form.rules().pages[1].grid.row()), "H2O(液体)");
    Type(form, "Edit5", "50");
    Click(form, "BitBtn1");
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(lab.exp.myrq[rq].yp_ml[0], 50);

    form.pages()->setCurrentIndex(static_cast<int>(AddYpPage::Solution));
    ClickRow(form.grid(static_cast<int>(AddYpPage::Solution)), 1);
    EXPECT_EQ(yp_state_view(utext(Child<QLineEdit>(form, "Edit17")->text())), "(溶液)");
    Type(form, "Edit19", "zz");
    QTest::keyClick(Child<QLineEdit>(form, "Edit19"), Qt::Key_Return); // Enter there does nothing
    EXPECT_TRUE(Said().empty());
    Keep(form, "add-reagent-solution");
    Click(form, "BitBtn2");
    EXPECT_FALSE(form.isVisible());

    // Shown again: the page and the typed name stay, the amounts are reset.
    form.show();
    EXPECT_EQ(form.pages()->currentIndex(), static_cast<int>(AddYpPage::Solution));
    EXPECT_EQ(Child<QLineEdit>(form, "Edit19")->text(), QStringLiteral("0.1"));
    EXPECT_EQ(Child<QLineEdit>(form, "Edit5")->text(), QStringLiteral("0"));
    form.close();
}

// The window's entry points open each dialog modally under the window: the
// editors, the long-lived add-reagent dialog beside the vessel with target
// 0, and the vessel dialog on the tab sheet the selection asks for.
TEST_F(Forms, EntryPointsOpenTheirDialogsModallyUnderTheWindow)
{
    QWidget window;
    window.setGeometry(0, 0, 700, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kPatienceMs));
    const int rq = Beaker();

    for (auto open : {exec_yp_editor, exec_fcs_editor}) {
        QString title;
        WhenModal([&](QDialog& d) {
            title = d.windowTitle();
            EXPECT_EQ(d.parentWidget(), &window);
            Click(d, "BitBtn2");
        });
        open(lab, &window);
        EXPECT_TRUE(title == QStringLiteral("药品编辑器") || title == QStringLiteral("方程式编辑器")) << title.toStdString();
    }

    int prepared = 0;
    std::unique_ptr<TForm5> form5 = create_add_reagent_dialog(lab, &window, [&] { ++prepared; });
    WhenModal([&](QDialog& d) {
        EXPECT_EQ(d.x(), window.mapToGlobal(QPoint(120, 0)).x());
        Type(d, "Edit12", "Zn(固体)");
        Type(d, "Edit1", "0.2");
        Click(d, "BitBtn1");
        Click(d, "BitBtn2");
    });
    exec_add_reagent(*form5, 120);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(lab.exp.myrq[rq].yp_name[0], "Zn(固体)");

    for (const auto& [sheet, page] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}, {0, 0}}) {
        int shownPage = -1;
        WhenModal([&](QDialog& d) {
            shownPage = static_cast<TForm4&>(d).pages()->currentIndex();
            Click(d, "BitBtn2");
        });
        EXPECT_FALSE(exec_vessel_dialog(lab, form5.get(), &window, sheet));
        EXPECT_EQ(shownPage, page) << sheet;
    }
    WhenModal([&](QDialog& d) { Click(d, "BitBtn1"); });
    EXPECT_TRUE(exec_vessel_dialog(lab, form5.get(), &window, 1));
    EXPECT_EQ(lab.form4_shown, 0);
}

// A teacher prepares magnesium and silver nitrate: the crystals of
// magnesium nitrate and the equation are added to the libraries and saved, a
// beaker is filled through "添加药品", the magnesium's amount is bound to a
// variable, and "自动搜索" finds the new equation.
TEST_F(Forms, ALessonFromNewLibraryEntriesToAFilledBeaker)
{
    {
        TForm_yp_edit editor(lab);
        editor.show();
        Type(editor, "Edit1", "Mg(NO3)2·6H2O(固体)");
        Type(editor, "Edit2", "256.41");
        Type(editor, "Edit3", "0");
        Type(editor, "Edit4", "0");
        Click(editor, "BitBtn4");
        EXPECT_EQ(LastSaid(), "添加完成。");
        Click(editor, "BitBtn1");
        EXPECT_EQ(LastSaid(), "保存完成。");
        Click(editor, "BitBtn2");
    }
    ASSERT_GE(find_yp(lab.lib, "Mg(NO3)2·6H2O(固体)"), 0);
    ASSERT_GE(find_yp(lab.lib, "Mg(NO3)2(溶解)"), 0);
    {
        TForm_fcs_edit editor(lab);
        editor.show();
        FcsEditRules& r = editor.rules();
        const char* species[2][2][2] = {{{"1", "Mg(固体)"}, {"2", "AgNO3(溶解)"}},
                                        {{"1", "Mg(NO3)2(溶解)"}, {"2", "Ag(固体)"}}};
        for (int side = 0; side < 2; ++side) {
            StringGridView* grid = side == 0 ? editor.reactants() : editor.products();
            for (int row = 0; row < kFcsSideMax; ++row)
                for (int col = 0; col < 2; ++col)
                    grid->model()->setData(grid->model()->index(row, col),
                                           row < 2 ? QString::fromUtf8(species[side][row][col]) : QString());
        }
        Type(editor, "Edit1", "");
        Type(editor, "Edit2", "0.01");
        Type(editor, "Edit5", "0");
        TypeCombo(editor, "ComboBox1", "单向");
        TypeCombo(editor, "ComboBox2", "普通");
        sink.answers.push_back(platform::Answer::Ok); // should it look like a library equation
        Click(editor, "BitBtn4");
        EXPECT_EQ(LastSaid(), "添加完成。");
        EXPECT_EQ(equation_text(r.table()[r.table().count() - 1]),
                  "1Mg(固体) + 2AgNO3(溶解) == 1Mg(NO3)2(溶解) + 2Ag(固体)");
        Click(editor, "BitBtn3");
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
    Laboratory reread;
    reread.app_dir = lab.app_dir;
    load_libraries(reread);
    EXPECT_EQ(reread.lib.allfcs_count(), lab.lib.allfcs_count());

    const int rq = Beaker();
    TForm5 form5(lab);
    form5.show();
    form5.pages()->setCurrentIndex(static_cast<int>(AddYpPage::Solid));
    Type(form5, "Edit12", "mg");
    QTest::keyClick(Child<QLineEdit>(form5, "Edit12"), Qt::Key_Return);
    Type(form5, "Edit1", "0.1");
    Click(form5, "BitBtn1");
    form5.pages()->setCurrentIndex(static_cast<int>(AddYpPage::Solution));
    Type(form5, "Edit17", "AgNO3(溶液)");
    Type(form5, "Edit19", "1");
    Type(form5, "Edit18", "50");
    Click(form5, "BitBtn1");
    form5.close();
    const RONGQI& beaker = lab.exp.myrq[rq];
    ASSERT_EQ(beaker.yp_count, 3);
    EXPECT_EQ(beaker.yp_name[0], "Mg(固体)");
    EXPECT_NEAR(beaker.yp_mol[2], 0.05, 1e-12);

    TForm4 form(lab, &form5);
    form.show();
    WhenModal([&](QDialog& d) {
        Type(d, "Edit1", "n_mg");
        Click(d, "BitBtn1");
    });
    Click(form, "BitBtn8");
    form.pages()->setCurrentIndex(1);
    WhenModal([&](QDialog& d) { Click(d, "BitBtn1"); });
    Click(form, "BitBtn6");
    Keep(form, "lesson-magnesium-equations");
    Click(form, "BitBtn1");
    std::vector<std::string> texts;
    for (int k = 0; k < beaker.fcs_count; ++k)
        texts.push_back(equation_text(beaker.fcs[static_cast<size_t>(k)]));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1Mg(固体) + 2AgNO3(溶解) == 1Mg(NO3)2(溶解) + 2Ag(固体)"),
              texts.end());
    EXPECT_EQ(beaker.yp_mol_bl[0], "n_mg");
    EXPECT_GE(find_bl(lab.exp.allbl, "n_mg"), 0);
    for (const std::string& s : Said()) // completions, and nothing refused
        EXPECT_TRUE(s == "添加完成。" || s == "保存完成。" || s.find("是否确定添加") != std::string::npos) << s;
}

} // namespace
} // namespace tesmora
