// The window on an X server, driven by clicks: a titration is built from
// the tool box and its palette (an iron stand, a base burette beside its
// clamp, a 200 ml beaker on the stand's base under the burette's tip), the
// vessels are filled in the add-reagent dialog their pop-up menus open (the
// indicator ticks the beaker's ionic reactions, as its properties dialog
// shows), the run is
// started, the tap opened with its "打开" box, the run paused, continued and
// stopped. The
// tables are checked after each step and screenshots are kept in
// lab_window_artefacts/.
#include <algorithm>
#include <filesystem>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QPaintEvent>
#include <QStatusBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "lab/app/LabDocument.h"
#include "lab/app/LabWindow.h"
#include "lab/app/ToolBox.h"
#include "lab/draw/BenchCanvas.h"
#include "lab/library/AddYpForm.h"
#include "lab/sim/ReagentNames.h"
#include "lab/library/VesselForm.h"
#include "lab/script/Cxeform.h"
#include "lab/script/ZincExample.h"
#include "lab/sim/Receivers.h"
#include "platform/FileStamp.h"
#include "platform/NumberText.h"
#include "platform/SaveLock.h"
#include "CommandKit.h"
#include "support/FormDriving.h"
#include "support/Patience.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "LabKit.h"

namespace tesmora::lab::test {
namespace {

using tesmora::test::Child;
using tesmora::test::Click;
using tesmora::test::Type;

// Calls `act` every 10 ms from whatever event loop runs (a pop-up menu's,
// a modal dialog's) until it returns true; stops when it goes out of
// scope. Polling, so a loaded X server only makes it later.
class Watcher {
public:
    explicit Watcher(std::function<bool()> act) : act_(std::move(act))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            timer_.stop(); // `act` may open a nested event loop
            if (!act_())
                timer_.start();
        });
        timer_.start();
    }

private:
    std::function<bool()> act_;
    QTimer timer_;
};

void ClickTab(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    EXPECT_EQ(tabs->currentIndex(), index);
}

// Clicks the row of the grid whose name column reads `name`.
void ClickName(StringGridView* grid, const char* name)
{
    QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 1).data().toString() == QString::fromUtf8(name)) {
            grid->scrollTo(m->index(r, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->cellCentre(1, r + 1));
            return;
        }
    ADD_FAILURE() << name << " is not listed";
}

class LabWindowTest : public ::testing::Test {
protected:
    LabWindowTest() : scope_(sink_)
    {
        std::filesystem::create_directories(kArtefacts);
        w_.resize(1100, 820);
        w_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w_, tesmora::test::kPatienceMs));
        QTest::qWait(100);
    }
    Experiment& exp() { return w_.laboratory().exp; }
    QPoint Bench(int x, int y) { return QPoint(x, y); }
    void ClickBench(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(&w_.canvas(), b, Qt::NoModifier, QPoint(x, y));
        QApplication::processEvents();
    }
    void ClickTool(std::string_view name)
    {
        const auto tools = tool_buttons();
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i].name == name)
                QTest::mouseClick(w_.tool_button(static_cast<int>(i)), Qt::LeftButton);
    }
    // Presses a palette opener and clicks button `index` of the palette.
    void ClickPalette(std::string_view opener, int row, int index)
    {
        const auto tools = tool_buttons();
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i].name == opener)
                QTest::mousePress(w_.tool_button(static_cast<int>(i)), Qt::LeftButton);
        ASSERT_TRUE(w_.variant_palette()->isVisible());
        int flat = index;
        for (int r = 1; r < row; ++r)
            flat += static_cast<int>(palette_row(r)->buttons.size());
        QTest::mouseClick(w_.palette_button(flat), Qt::LeftButton);
        EXPECT_FALSE(w_.variant_palette()->isVisible());
    }
    // A right click on the bench and the pop-up item `caption`.
    void PopupItem(int x, int y, const QString& caption)
    {
        bool chosen = false;
        Watcher menu([&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!m || !m->isVisible())
                return false;
            for (QAction* a : m->actions())
                if (a->text() == caption && a->isVisible() && a->isEnabled()) {
                    chosen = true;
                    m->close();
                    a->trigger();
                    return true;
                }
            m->close();
            return true;
        });
        ClickBench(x, y, Qt::RightButton); // the pop-up runs its own loop
        EXPECT_TRUE(chosen) << caption.toStdString();
    }
    // The pop-up item `caption`, which opens the modal dialog D: `fill`
    // works its controls and closes it.
    template <class D>
    void PopupDialog(int x, int y, const QString& caption, const std::function<void(D&)>& fill)
    {
        bool filled = false;
        Watcher dialog([&] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget()); // the forms carry no meta-object of their own
            if (!d || !d->isVisible())
                return false;
            fill(*d);
            if (d->isVisible()) {
                ADD_FAILURE() << caption.toStdString() << ": the dialog was left open";
                d->reject();
            }
            filled = true;
            return true;
        });
        PopupItem(x, y, caption);
        EXPECT_TRUE(filled) << caption.toStdString();
    }
    void ClickBar(Cmd cmd)
    {
        QToolButton* b = w_.bar_button(cmd);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Opens the menu `title` on the menu bar with a click and clicks its item
    // `item`; false, with the menu closed again, when the item is disabled.
    // `shot` names a picture of the open menu to keep.
    bool MenuBarItem(const char* title, const char* item, const char* shot = nullptr)
    {
        QMenuBar* bar = w_.menuBar();
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == QString::fromUtf8(title))
                top = a;
        if (!top || !top->menu()) {
            ADD_FAILURE() << "no menu " << title;
            return false;
        }
        QMenu* m = top->menu();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
        if (!QTest::qWaitFor([&] { return m->isVisible(); }, kPatience)) {
            ADD_FAILURE() << "menu " << title << " did not open";
            return false;
        }
        if (shot) {
            EXPECT_TRUE(m->grab().save(QString("%1/%2.png").arg(kArtefacts, shot)));
        }
        for (QAction* a : m->actions()) {
            if (a->text() != QString::fromUtf8(item))
                continue;
            if (!a->isEnabled()) {
                m->close();
                return false;
            }
            QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
            QApplication::processEvents();
            return true;
        }
        m->close();
        ADD_FAILURE() << "no item " << item;
        return false;
    }
    // A change on the bench (a beaker), then "新建": the save question comes,
    // and is answered "否".
    void ChangeThenNewAsks()
    {
        ClickPalette("SpeedButton1", 1, 0);
        ClickBench(60, 650);
        sink_.answers = {platform::Answer::No};
        ASSERT_TRUE(MenuBarItem("文件(&F)", "新建"));
        ASSERT_EQ(sink_.entries.size(), 1u);
        EXPECT_EQ(sink_.entries[0].text, "您是否保存当前的实验？");
    }
    // A copy of the titration example in `dir`, which the file dialogs
    // choose from now on.
    std::string TitrationCopy(const cmdkit::ScratchDir& dir)
    {
        const std::string copy = dir / "滴定.cem";
        std::filesystem::copy_file(ProgramFolder() + "/例子/酸碱中和滴定.cem", copy);
        auto owned = std::make_unique<cmdkit::FakeDialogs>();
        owned->files = {copy};
        w_.set_dialogs(std::move(owned));
        return copy;
    }
    // Opens an experiment of the examples folder with "打开" of the file menu.
    void OpenExample(const char* name)
    {
        auto owned = std::make_unique<cmdkit::FakeDialogs>();
        owned->files = {ProgramFolder() + "/例子/" + name};
        w_.set_dialogs(std::move(owned));
        ASSERT_TRUE(MenuBarItem("文件(&F)", "打开"));
        ASSERT_EQ(w_.controller().doc_path(), ProgramFolder() + "/例子/" + name);
    }
    // The index of the first object of `kind`, -1 when none.
    int First(int kind)
    {
        for (int i = 0; i < exp().myrq_count(); ++i)
            if (exp().myrq[i].kind == kind)
                return i;
        return -1;
    }
    // The tool box buttons shown pressed.
    std::vector<int> Pressed()
    {
        std::vector<int> down;
        for (int i = 0; w_.tool_button(i); ++i)
            if (w_.tool_button(i)->isChecked())
                down.push_back(i);
        return down;
    }
    void Shot(const char* name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(w_.grab().save(QString("%1/%2.png").arg(kArtefacts, name)));
    }
    double Liquid(int i) { return exp().myrq[i].all_yeti_ml; }

    static constexpr const char* kArtefacts = "lab_window_artefacts";
    static constexpr int kPatience = tesmora::test::kPatienceMs; // a loaded X server is slow, not wrong
    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink scope_;
    LabWindow w_{ProgramFolder(), ""};
};

TEST_F(LabWindowTest, StartsWithTheStartPictureAndRunEnabled)
{
    EXPECT_TRUE(w_.shown_once());
    EXPECT_EQ(w_.controller().doc_path(), "");
    EXPECT_TRUE(sink_.entries.empty());
    EXPECT_TRUE(w_.bar_button(Cmd::Run)->isEnabled());
    EXPECT_FALSE(w_.bar_button(Cmd::Stop)->isEnabled());
    EXPECT_FALSE(w_.bar_button(Cmd::Pause)->isEnabled());
    Shot("start");
}

TEST_F(LabWindowTest, ThePaletteShowsOneRowBesideItsButton)
{
    QToolButton* beakers = w_.tool_button(1);
    QToolButton* rods = w_.tool_button(23);
    ASSERT_EQ(rods->objectName(), "SpeedButton32");
    QWidget* palette = w_.variant_palette();
    QTest::mousePress(beakers, Qt::LeftButton);
    ASSERT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->size(), QSize(75, 25));
    EXPECT_EQ(palette->pos(), beakers->mapToGlobal(QPoint(beakers->width(), 0)));
    palette->hide();
    QTest::mousePress(rods, Qt::RightButton); // any button opens it
    ASSERT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->size(), QSize(50, 25));
    // Only the rods' row lies in the visible strip.
    for (QToolButton* b : palette->findChildren<QToolButton*>())
        EXPECT_EQ(b->mapTo(palette, QPoint(0, 0)).y() == 0, b->toolTip().contains("玻璃棒")) << b->objectName().toStdString();
    palette->hide(); // a click elsewhere closes it without a tool
    EXPECT_EQ(exp().tool_kind, 0);
    ClickBench(500, 400);
    EXPECT_EQ(exp().myrq_count(), 0);
}

TEST_F(LabWindowTest, TitrationByClicks)
{
    constexpr int sx = 420, sy = 330; // the stand's centre
    ClickPalette("SpeedButton14", 4, 0);
    EXPECT_EQ(exp().tool_kind, RQ_TIEJT);
    ClickBench(sx, sy);
    PopupItem(sx, sy + 115 - 72 + 8, "铁圈"); // no ring over the beaker
    EXPECT_EQ(exp().myrq[0].ring, 0);
    ClickTool("SpeedButton13");
    ClickBench(sx + 7, sy - 76);
    ClickPalette("SpeedButton1", 1, 1);
    EXPECT_EQ(exp().tool_variant, 200);
    ClickBench(sx + 7, sy + 76);
    ASSERT_EQ(exp().myrq_count(), 3);
    const int stand = 0, burette = 1, beaker = 2;
    EXPECT_EQ(exp().myrq[burette].kind, RQ_JSDDG);
    EXPECT_EQ(exp().myrq[beaker].parent, exp().myrq[stand].name); // on the stand's base
    EXPECT_EQ(exp().myrq[beaker].attach, 301);
    EXPECT_EQ(find_dispenser_receiver(exp(), burette), beaker);
    const auto solute = static_cast<int>(AddYpPage::Solute);
    // The "溶液" page: the formula typed and found with Enter, then the
    // concentration (mol/L) and the volume (ml), then "添加".
    auto AddSolution = [](TForm5& d, const char* typed, const char* found, const char* c, const char* ml) {
        ClickTab(d.pages(), static_cast<int>(AddYpPage::Solution));
        Type(d, "Edit17", typed);
        QTest::keyClick(Child<QLineEdit>(d, "Edit17"), Qt::Key_Return);
        EXPECT_EQ(Child<QLineEdit>(d, "Edit17")->text(), QString::fromUtf8(found));
        Type(d, "Edit19", c);
        Type(d, "Edit18", ml);
        Click(d, "BitBtn1");
    };
    // The beaker: 40 ml of 0.1 mol/L hydrochloric acid from the "溶液" page
    // (the formula typed and found), a little phenolphthalein chosen from
    // the "溶质" page's list; the dialog opens beside the beaker.
    PopupDialog<TForm5>(sx + 7, sy + 76, "添加药品", [&](TForm5& d) {
        EXPECT_EQ(d.windowTitle(), "添加药品");
        EXPECT_EQ(d.rules().add_yp_target, 0);
        EXPECT_GT(d.x(), w_.mapToGlobal(QPoint(exp().myrq[beaker].x, 0)).x());
        AddSolution(d, "hcl", "HCl(溶液)", "0.1", "40");
        ClickTab(d.pages(), solute);
        ClickName(d.grid(solute), "酚酞(指示剂)");
        EXPECT_EQ(Child<QLineEdit>(d, "Edit15")->text(), "酚酞(指示剂)");
        Type(d, "Edit8", "0.0001"); // mol, the page's first choice
        Click(d, "BitBtn1");
        d.grab().save(QString("%1/titration-add-reagent.png").arg(kArtefacts));
        Click(d, "BitBtn2"); // 关闭
    });
    // The burette: 45 ml of 0.5 mol/L sodium hydroxide solution; the
    // dialog opens again on the page it was left on.
    PopupDialog<TForm5>(sx + 7, sy - 120, "添加药品", [&](TForm5& d) {
        EXPECT_EQ(d.pages()->currentIndex(), solute);
        AddSolution(d, "naoh", "NaOH(溶液)", "0.5", "45");
        Click(d, "BitBtn2");
    });
    const std::vector<std::pair<const char*, double>> beaker_species{
        {"H2O(液体)", 40 / 18.02}, {"HCl(溶解)", 0.004}, {"酚酞(指示剂)", 1e-4}};
    const std::vector<std::pair<const char*, double>> burette_species{{"H2O(液体)", 45 / 18.02},
                                                                     {"NaOH(溶解)", 0.0225}};
    for (const auto& [vessel, species] : {std::pair{beaker, beaker_species}, std::pair{burette, burette_species}}) {
        const RONGQI& r = exp().myrq[vessel];
        ASSERT_EQ(r.yp_count, static_cast<int>(species.size())) << vessel;
        for (size_t k = 0; k < species.size(); ++k) {
            EXPECT_EQ(r.yp_name[k], species[k].first);
            EXPECT_NEAR(r.yp_mol[k], species[k].second, 0.01 * species[k].second) << species[k].first;
        }
    }
    // "属性" on the beaker: the acid and the base react as their ions; the
    // indicator added has ticked "考虑离子反应" already.
    PopupDialog<TForm4>(sx + 7, sy + 76, "属性", [&](TForm4& d) {
        ClickTab(d.pages(), 2); // "容器相关设置"
        EXPECT_TRUE(Child<QCheckBox>(d, "CheckBox1")->isChecked()); // "智能处理反应"
        EXPECT_TRUE(Child<QCheckBox>(d, "CheckBox2")->isChecked()); // "考虑离子反应"
        Click(d, "BitBtn1");                                         // 确定
    });
    EXPECT_EQ(exp().myrq[beaker].lizi_fcs, 1);
    EXPECT_EQ(exp().myrq[beaker].yp_count, 3);
    const double beaker0 = Liquid(beaker), burette0 = Liquid(burette);
    EXPECT_GT(beaker0, 30);
    EXPECT_GT(burette0, 30);
    ClickBench(700, 600); // nothing selected for the picture
    Shot("titration-built");

    ClickBar(Cmd::Run);
    EXPECT_EQ(exp().run_state, kRunning);
    EXPECT_FALSE(w_.action(Cmd::Save)->isEnabled());
    // Select the burette, then its "打开" box.
    const RONGQI& b = exp().myrq[burette];
    ClickBench(b.x, b.y - 60);
    ASSERT_EQ(exp().sel_kind, RQ_JSDDG);
    ClickBench(b.x + b.pic_w / 2 + 25, b.y + b.pic_h / 2 - 60);
    EXPECT_EQ(b.tap(), 0);
    // The base runs in until it is in excess and the beaker turns pink.
    const bool pink = QTest::qWaitFor(
        [&] {
            return Liquid(beaker) > beaker0 + 1 && Liquid(burette) < burette0 - 1 &&
                   exp().myrq[beaker].liquid_color != w_.laboratory().water_color;
        },
        kPatience);
    EXPECT_TRUE(pink) << Liquid(beaker) << " ml in the beaker, " << Liquid(burette) << " ml in the burette";
    Shot("titration-running");

    ClickBar(Cmd::Pause);
    EXPECT_EQ(exp().run_state, kPaused);
    const double paused_beaker = Liquid(beaker), paused_time = exp().sim_time;
    QTest::qWait(400);
    EXPECT_EQ(Liquid(beaker), paused_beaker);
    EXPECT_EQ(exp().sim_time, paused_time);
    Shot("titration-paused");
    ClickBar(Cmd::Pause);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Liquid(beaker) > paused_beaker; }, kPatience));

    ClickBar(Cmd::Stop);
    EXPECT_EQ(exp().run_state, kStopped);
    EXPECT_NEAR(Liquid(beaker), beaker0, 1e-9);
    EXPECT_NEAR(Liquid(burette), burette0, 1e-9);
    EXPECT_EQ(exp().myrq[burette].tap(), 1);
    EXPECT_TRUE(w_.action(Cmd::Save)->isEnabled());
    Shot("titration-stopped");
    for (const auto& e : sink_.entries)
        ADD_FAILURE() << "message: " << e.text;
}

// The programs' example, opened from the examples folder with "打开": its
// clock program follows the hydrogen while the run goes on, a click on its
// button adds zinc, and a faulty line brings up the program editor on that
// line.
TEST_F(LabWindowTest, TheZincExampleRunsItsPrograms)
{
    ASSERT_NE(w_.scripting(), nullptr);
    auto owned = std::make_unique<cmdkit::FakeDialogs>();
    owned->files = {ProgramFolder() + "/例子/锌与盐酸反应.cem"};
    w_.set_dialogs(std::move(owned));
    w_.action(Cmd::Open)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w_.controller().doc_path(), ProgramFolder() + "/例子/锌与盐酸反应.cem");
    ASSERT_EQ(exp().allcx.items[0].line[2], "h2=zn0-zn");
    ASSERT_EQ(exp().mybutton[0].used, 1);
    Shot("zinc-opened");
    auto value = [&](const char* name) {
        const int k = find_bl(exp().allbl, name);
        return k < 0 ? -1.0 : platform::ParseReal(exp().allbl.items[static_cast<size_t>(k)].current).value_or(-1);
    };

    ClickBar(Cmd::Run);
    // The first thousandth of a mole takes about three seconds.
    const bool made = QTest::qWaitFor([&] { return value("h2") > 0.001; }, kPatience);
    ASSERT_EQ(exp().run_state, kRunning);
    EXPECT_TRUE(made) << value("h2") << " mol of hydrogen";
    EXPECT_GE(value("fen"), 1);
    Shot("zinc-running");

    const BUTTON& button = exp().mybutton[0];
    ClickBench(button.x, button.y);
    EXPECT_NEAR(value("zn0"), 0.02 + kZincGrain, 1e-12);

    std::string caption;
    w_.scripting()->forms().on_dialog_shown = [&](QDialog& d) {
        caption = d.windowTitle().toStdString();
        EXPECT_TRUE(w_.scripting()->holds_run());
        EXPECT_TRUE(d.grab().save(QString("%1/zinc-faulty-line.png").arg(kArtefacts)));
        static_cast<TGcForm&>(d).SpeedButton5->click(); // 取消
    };
    exp().allcx.items[0].line[2] = "h2=zn0-nosuch";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !caption.empty(); }, kPatience)) << "the program editor did not open";
    EXPECT_EQ(caption, "程序编辑器-系统时钟事件(程序中第3行有误)");
    EXPECT_EQ(exp().run_state, kRunning) << "取消: the run goes on";

    ClickBar(Cmd::Stop);
    EXPECT_EQ(exp().run_state, kStopped);
    for (const auto& e : sink_.entries)
        ADD_FAILURE() << "message: " << e.text;
}

// The document commands through the window's menus with stand-in file
// dialogs: an example opened, saved under another name, a new experiment,
// the copy opened again; then "属性" on a vessel opens its dialog.
TEST_F(LabWindowTest, SavesAndReopensAnExperimentAndOpensTheVesselDialog)
{
    auto owned = std::make_unique<cmdkit::FakeDialogs>();
    cmdkit::FakeDialogs& dialogs = *owned;
    w_.set_dialogs(std::move(owned));
    cmdkit::ScratchDir dir("labwindow");
    const std::string example = ProgramFolder() + "/例子/酸碱中和滴定.cem";
    const std::string copy = dir / "滴定副本.cem";
    auto menu = [&](Cmd c) {
        w_.action(c)->trigger();
        QApplication::processEvents();
    };

    dialogs.files = {example, copy};
    menu(Cmd::Open);
    ASSERT_EQ(w_.document().doc_path, example);
    EXPECT_EQ(w_.controller().doc_path(), example);
    const int objects = exp().myrq_count();
    ASSERT_GT(objects, 0);
    menu(Cmd::SaveAs);
    EXPECT_EQ(w_.controller().doc_path(), copy);
    ASSERT_TRUE(std::filesystem::exists(copy));

    sink_.answers = {platform::Answer::No}; // "您是否保存当前的实验？"
    menu(Cmd::New);
    EXPECT_EQ(exp().myrq_count(), 0);
    EXPECT_EQ(w_.controller().doc_path(), "");

    dialogs.files = {copy};
    menu(Cmd::Open);
    EXPECT_EQ(w_.controller().doc_path(), copy);
    EXPECT_EQ(exp().myrq_count(), objects);
    Shot("reopened");

    int vessel = -1;
    for (int i = 0; i < exp().myrq_count() && vessel < 0; ++i)
        if (exp().myrq[i].kind > 100 && exp().myrq[i].kind < 300)
            vessel = i;
    ASSERT_GE(vessel, 0);
    exp().sel_kind = exp().myrq[vessel].kind;
    exp().sel_index = vessel;
    exp().sel_part = 0;
    QString title;
    QTimer::singleShot(200, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->grab().save(QString("%1/vessel-dialog.png").arg(kArtefacts));
            d->reject();
        }
    });
    menu(Cmd::Property);
    EXPECT_EQ(title, "容器属性");
    EXPECT_EQ(sink_.unscriptedAsks, 0);
    for (const auto& e : sink_.entries)
        if (e.kind != platform::RecordingMessageSink::Kind::Ask)
            ADD_FAILURE() << "message: " << e.text;
}


// A vessel holding 1e308 mol of oxygen (its mass is infinite): "保存" says
// which value cannot be stored and keeps the file, and Run does not start
// (Stop could not put the state back). Once the amount is sane, Run and
// Stop give back the experiment as it was.
TEST_F(LabWindowTest, AnExperimentThatCannotBeStoredIsNeitherSavedNorRun)
{
    cmdkit::ScratchDir dir("labunstorable");
    const std::string copy = TitrationCopy(dir);
    w_.action(Cmd::Open)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w_.controller().doc_path(), copy);
    const std::string file = tesmora::test::ReadBytes(copy);
    int vessel = -1;
    for (int i = 0; i < exp().myrq_count() && vessel < 0; ++i)
        if (has_amounts(exp().myrq[i].kind))
            vessel = i;
    ASSERT_GE(vessel, 0);
    RONGQI& r = exp().myrq[vessel];
    const int k = append_rq_yp(r, "O2(气体)");
    r.yp_mol[static_cast<size_t>(k)] = 1e308;
    w_.controller().prepar(); // as after an addition: the mass and the gas beyond the room are infinite
    const std::string what = "仪器“" + r.name + "”中的药品“O2(气体)”有一个值“INF”超出了实验文件能保存的范围。";

    w_.action(Cmd::Save)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(sink_.texts(), std::vector<std::string>{kMsgCannotSaveDoc + copy + "\n" + what});
    EXPECT_EQ(tesmora::test::ReadBytes(copy), file);

    sink_.clear();
    ClickBar(Cmd::Run);
    EXPECT_EQ(sink_.texts(), std::vector<std::string>{kMsgCannotRun + what});
    EXPECT_EQ(exp().run_state, kStopped);
    EXPECT_FALSE(w_.bar_button(Cmd::Stop)->isEnabled());

    sink_.clear();
    exp().myrq[vessel].yp_mol[static_cast<size_t>(k)] = 0.01;
    const int x = exp().myrq[vessel].x;
    ClickBar(Cmd::Run);
    EXPECT_EQ(exp().run_state, kRunning);
    QTest::qWait(200);
    ClickBar(Cmd::Stop);
    EXPECT_EQ(exp().run_state, kStopped);
    EXPECT_EQ(exp().myrq[vessel].x, x);
    EXPECT_DOUBLE_EQ(exp().myrq[vessel].yp_mol[static_cast<size_t>(k)], 0.01);
    EXPECT_TRUE(sink_.entries.empty());
}

// A clock program that opens another experiment of its folder: a damaged
// file changes nothing and the program editor shows the line; a good file
// takes the place of the running experiment.
TEST_F(LabWindowTest, AProgramOpensAnotherExperimentOfItsFolder)
{
    cmdkit::ScratchDir dir("labprogramopen");
    const std::string first = dir / "甲.cem", second = dir / "乙.cem";
    std::filesystem::copy_file(ProgramFolder() + "/例子/酸碱中和滴定.cem", first);
    std::filesystem::copy_file(ProgramFolder() + "/例子/硫酸铜与氢氧化钠.cem", second);
    tesmora::test::WriteBytes(dir / "坏.cem", "not an experiment\r\n");
    auto owned = std::make_unique<cmdkit::FakeDialogs>();
    owned->files = {first};
    w_.set_dialogs(std::move(owned));
    w_.action(Cmd::Open)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w_.controller().doc_path(), first);
    const int objects = exp().myrq_count();
    cx& clock = exp().allcx.items[0];
    exp().allcx.count = std::max(exp().allcx.count, 1);
    clock.line_count = 1;
    clock.line[0] = "打开(坏.cem)";

    std::string caption;
    w_.scripting()->forms().on_dialog_shown = [&](QDialog& d) {
        caption = d.windowTitle().toStdString();
        EXPECT_EQ(w_.controller().doc_path(), first) << "the damaged file changed nothing";
        EXPECT_EQ(exp().myrq_count(), objects);
        exp().allcx.items[0].line[0] = "打开(乙.cem)";
        static_cast<TGcForm&>(d).SpeedButton5->click(); // 取消
    };
    ClickBar(Cmd::Run);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w_.controller().doc_path() == second; }, kPatience));
    EXPECT_EQ(caption, "程序编辑器-系统时钟事件(程序中第1行有误)");
    ASSERT_EQ(w_.controller().doc_path(), second);
    EXPECT_EQ(w_.document().doc_path, second);
    EXPECT_EQ(exp().run_state, kStopped);
    bool mixture = false;
    for (int i = 0; i < exp().myrq_count(); ++i)
        mixture = mixture || (!exp().myrq[i].label.lines.empty() && exp().myrq[i].label.lines[0] == "反应后的混合物");
    EXPECT_TRUE(mixture) << "the second experiment's objects";
    EXPECT_FALSE(w_.bar_button(Cmd::Stop)->isEnabled());
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].text, "不能打开这个版本的文件。");
}


// The index of the tool box button named `name`.
int ToolIndex(std::string_view name)
{
    const auto tools = tool_buttons();
    for (size_t i = 0; i < tools.size(); ++i)
        if (tools[i].name == name)
            return static_cast<int>(i);
    ADD_FAILURE() << "no tool button " << name;
    return -1;
}

double Amount(const RONGQI& r, const char* species)
{
    const int k = find_rq_yp(r, species);
    return k < 0 ? -1 : r.yp_mol[static_cast<size_t>(k)];
}

// The zinc example's beaker copied and pasted from the pop-up menu reacts
// as its original does: the copy keeps its ionic reactions.
TEST_F(LabWindowTest, APastedBeakerReactsAsItsOriginal)
{
    OpenExample("锌与盐酸反应.cem");
    const int beaker = First(RQ_SB);
    ASSERT_GE(beaker, 0);
    PopupItem(exp().myrq[beaker].x, exp().myrq[beaker].y, "复制");
    PopupItem(120, 620, "粘贴");
    ASSERT_EQ(exp().myrq_count(), beaker + 2);
    const int copy = exp().myrq_count() - 1;
    EXPECT_EQ(exp().myrq[copy].x, 120);
    EXPECT_EQ(exp().myrq[copy].lizi_fcs, 1);
    const double zinc = Amount(exp().myrq[copy], "Zn(固体)");
    ASSERT_NEAR(zinc, 0.02, 1e-12);

    ClickBar(Cmd::Run);
    const bool both = QTest::qWaitFor(
        [&] {
            return Amount(exp().myrq[beaker], "Zn(固体)") < zinc - 0.0005 &&
                   Amount(exp().myrq[copy], "Zn(固体)") < zinc - 0.0005;
        },
        kPatience);
    EXPECT_TRUE(both) << "original " << Amount(exp().myrq[beaker], "Zn(固体)") << " mol zinc, copy "
                      << Amount(exp().myrq[copy], "Zn(固体)");
    QTest::qWait(500); // bubbles in both
    Shot("zinc-pasted-running");
    ClickBar(Cmd::Stop);
    for (const auto& e : sink_.entries)
        ADD_FAILURE() << "message: " << e.text;
}

// A running experiment sends only the part of the workbench that can change
// to the screen; what the screen shows is still the workbench as painted:
// the zinc example runs with its beaker bubbling and is paused, and the
// screen's pixels of the workbench are those of the painted picture.
TEST_F(LabWindowTest, TheScreenShowsTheRunningBenchAsPainted)
{
    OpenExample("锌与盐酸反应.cem");
    struct Painted : QObject {
        std::vector<QRect> rects;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                rects.push_back(static_cast<QPaintEvent*>(e)->rect());
            return false;
        }
    } painted;
    w_.canvas().installEventFilter(&painted);
    ClickBar(Cmd::Run);
    QTest::qWait(1500);
    // A busy machine paints fewer pictures in that time: a few more then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted.rects.size() >= 10; }, kPatience))
        << painted.rects.size() << " pictures";
    ClickBar(Cmd::Pause);
    QTest::qWait(300);
    w_.canvas().removeEventFilter(&painted);
    ASSERT_FALSE(painted.rects.empty());
    const QRect whole(QPoint(0, 0), w_.canvas().size());
    int partial = 0;
    for (const QRect& r : painted.rects)
        partial += r != whole;
    EXPECT_GT(partial, int(painted.rects.size()) / 2) << "most pictures repaint a part of the workbench";

    // The pixels the screen shows otherwise than painted (all of them when
    // the sizes differ), once the last pictures have reached the screen.
    const QRect seen = w_.canvas().visibleRegion().boundingRect();
    const QPoint at = w_.canvas().mapTo(&w_, seen.topLeft());
    const auto stale = [&] {
        const QImage bench = w_.controller().bench().image().copy(seen);
        const QImage screen = w_.screen()
                                  ->grabWindow(w_.winId(), at.x(), at.y(), seen.width(), seen.height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        if (screen.size() != bench.size())
            return bench.width() * bench.height();
        int differ = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                differ += (screen.pixel(x, y) & 0xFFFFFF) != (bench.pixel(x, y) & 0xFFFFFF);
        return differ;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return stale() == 0; }, kPatience))
        << stale() << " pixels the screen shows otherwise than painted";
    Shot("zinc-running-partial-repaints");
    ClickBar(Cmd::Stop);
    for (const auto& e : sink_.entries)
        ADD_FAILURE() << "message: " << e.text;
}

// "药品编辑器" and "方程式编辑器" of the tool menu are disabled while the
// experiment runs or is paused, and nothing else opens them then.
TEST_F(LabWindowTest, TheLibraryEditorsWaitForTheRunToStop)
{
    int editors = 0;
    Watcher any_editor([&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            ++editors;
            d->reject();
        }
        return false; // keeps watching
    });
    ClickBar(Cmd::Run);
    EXPECT_FALSE(MenuBarItem("工具(&T)", "药品编辑器", "tools-menu-running"));
    EXPECT_FALSE(MenuBarItem("工具(&T)", "方程式编辑器"));
    EXPECT_FALSE(w_.action(Cmd::ReagentEditor)->isEnabled()) << "no shortcut reaches it either";
    w_.controller().command(Cmd::EquationEditor);
    ClickBar(Cmd::Pause);
    ASSERT_EQ(exp().run_state, kPaused);
    EXPECT_FALSE(MenuBarItem("工具(&T)", "方程式编辑器"));
    QTest::qWait(100);
    EXPECT_EQ(editors, 0);
    ClickBar(Cmd::Stop);
    EXPECT_TRUE(MenuBarItem("工具(&T)", "方程式编辑器", "tools-menu-stopped"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editors == 1; }, kPatience));
    EXPECT_TRUE(w_.action(Cmd::ReagentEditor)->isEnabled());
}

// While a button's program asks a question, the run is held: no step, no
// clock program; afterwards the program and the run go on.
class SlowAnswers : public platform::RecordingMessageSink {
public:
    std::function<void()> while_open; // the box is on screen
    int ShowQuestion(const std::string& text, const std::string& caption, platform::AskButtons b) override
    {
        if (while_open)
            while_open();
        return RecordingMessageSink::ShowQuestion(text, caption, b);
    }
};

TEST_F(LabWindowTest, AProgramsQuestionHoldsTheRun)
{
    OpenExample("锌与盐酸反应.cem");
    cx& program = exp().allcx.items[1];
    ASSERT_GE(program.line_count, 1);
    for (int i = program.line_count; i > 0; --i)
        program.line[static_cast<size_t>(i)] = program.line[static_cast<size_t>(i - 1)];
    program.line[0] = "打开(http://www.example.org/)";
    ++program.line_count;
    SlowAnswers slow;
    slow.answers = {platform::Answer::No};
    double stepped = -1;
    slow.while_open = [&] {
        const double t0 = exp().sim_time;
        QTest::qWait(500); // the run timer fires meanwhile
        stepped = exp().sim_time - t0;
    };
    platform::ScopedMessageSink scope(slow);
    ClickBar(Cmd::Run);
    QTest::qWait(200);
    const int zn0 = find_bl(exp().allbl, kZincAddedVar);
    ASSERT_GE(zn0, 0);
    const BUTTON& button = exp().mybutton[0];
    ClickBench(button.x, button.y);
    ASSERT_EQ(slow.entries.size(), 1u);
    EXPECT_EQ(slow.entries[0].kind, platform::RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(stepped, 0.0) << "steps went on behind the question";
    EXPECT_NEAR(platform::ParseReal(exp().allbl.items[static_cast<size_t>(zn0)].current).value_or(0), 0.02 + kZincGrain,
                1e-12)
        << "the program went on after the question";
    const double after = exp().sim_time;
    EXPECT_TRUE(QTest::qWaitFor([&] { return exp().sim_time > after + 0.1; }, kPatience)) << "the run goes on";
    ClickBar(Cmd::Stop);
}

// Exactly one tool box button shows pressed, always the active tool's:
// after a palette choice, a placing, a second click and a palette left
// without a choice.
TEST_F(LabWindowTest, TheToolBoxShowsExactlyTheActiveTool)
{
    const std::vector<int> select{0};
    EXPECT_EQ(Pressed(), select);
    ClickPalette("SpeedButton1", 1, 1);
    EXPECT_EQ(Pressed(), std::vector<int>{ToolIndex("SpeedButton1")}) << "the beakers' button, not the select tool";
    EXPECT_TRUE(w_.findChild<QWidget*>("Panel2")->grab().save(QString("%1/toolbox-beaker.png").arg(kArtefacts)));
    ClickBench(300, 300);
    ASSERT_EQ(exp().myrq_count(), 1);
    EXPECT_EQ(Pressed(), select) << "placed: the select tool again";

    const std::vector<int> lamp{ToolIndex("SpeedButton15")};
    ClickTool("SpeedButton15");
    EXPECT_EQ(Pressed(), lamp);
    ClickTool("SpeedButton15"); // a second click does not release the active tool
    EXPECT_EQ(Pressed(), lamp);
    EXPECT_EQ(exp().tool_kind, RQ_JIUJD);
    QTest::mousePress(w_.tool_button(ToolIndex("SpeedButton2")), Qt::LeftButton); // 锥形瓶
    ASSERT_TRUE(w_.variant_palette()->isVisible());
    EXPECT_EQ(Pressed(), lamp) << "an open palette chose nothing yet";
    w_.variant_palette()->hide(); // left without a choice
    QApplication::processEvents();
    EXPECT_EQ(Pressed(), lamp);
    EXPECT_EQ(exp().tool_kind, RQ_JIUJD);
    EXPECT_TRUE(w_.findChild<QWidget*>("Panel2")->grab().save(QString("%1/toolbox-lamp.png").arg(kArtefacts)));
    ClickTool("SpeedButton0");
    EXPECT_EQ(Pressed(), select);
    EXPECT_EQ(exp().tool_kind, 0);
}

// "新建" after zooming in sizes the workbench to the window as start-up
// does: a saved picture is the window's size, not the zoomed one.
TEST_F(LabWindowTest, NewFitsTheWorkbenchToTheWindow)
{
    cmdkit::ScratchDir dir("labnew");
    auto owned = std::make_unique<cmdkit::FakeDialogs>();
    owned->files = {dir / "bench.bmp"};
    w_.set_dialogs(std::move(owned));
    const QSize start = w_.canvas().size();
    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(300, 300);
    for (int i = 0; i < 3; ++i)
        ClickBar(Cmd::ZoomIn);
    EXPECT_GT(w_.canvas().width(), start.width() + 100);
    sink_.answers = {platform::Answer::No};
    ASSERT_TRUE(MenuBarItem("文件(&F)", "新建"));
    EXPECT_EQ(exp().myrq_count(), 0);
    EXPECT_EQ(w_.canvas().size(), start);
    // A beaker near the window's bottom right corner is near the picture's.
    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(start.width() - 60, start.height() - 60);
    ASSERT_TRUE(MenuBarItem("文件(&F)", "另存为图片"));
    const QImage picture(QString::fromStdString(dir / "bench.bmp"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), start);
    int drawn = 0;
    for (int y = start.height() - 80; y < start.height() - 40; ++y)
        for (int x = start.width() - 80; x < start.width() - 40; ++x)
            drawn += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 100) << "the beaker";
    EXPECT_TRUE(picture.save(QString("%1/new-bench-picture.png").arg(kArtefacts)));
}

// The save-picture dialog gives a name without an extension the extension
// of the filter chosen in it: ".jpg" under the JPEG filter.
TEST_F(LabWindowTest, TheSavePictureDialogTakesTheChosenFiltersExtension)
{
    cmdkit::ScratchDir dir("labjpeg");
    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(300, 300);
    bool accepted = false;
    Watcher dialog([&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return false;
        auto* types = d->findChild<QComboBox*>("fileTypeCombo");
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        if (!types || !name) {
            ADD_FAILURE() << "the dialog's controls";
            d->reject();
            return true;
        }
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        EXPECT_EQ(types->currentText(), "图片文件 (*.jpg)");
        name->setFocus();
        name->setText(QString::fromStdString(dir / "bench"));
        d->grab().save(QString("%1/save-picture-jpeg.png").arg(kArtefacts));
        QTest::keyClick(name, Qt::Key_Return);
        accepted = !d->isVisible();
        return true;
    });
    ASSERT_TRUE(MenuBarItem("文件(&F)", "另存为图片"));
    EXPECT_TRUE(accepted);
    const std::string bytes = tesmora::test::ReadBytes(dir / "bench.jpg");
    ASSERT_GE(bytes.size(), 2u) << "bench.jpg";
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8) << "JPEG data";
    EXPECT_FALSE(std::filesystem::exists(dir / "bench.bmp"));
    EXPECT_TRUE(sink_.entries.empty());
}

// The open dialog lists a folder as the window toolkit lists it, and the
// toolkit leaves out every name that is not UTF-8 (a folder a Windows
// computer wrote on a USB stick, in code page 936): the README's list of what
// the system does not do says so. Should a toolkit show such names, this
// fails, and the line can go.
TEST_F(LabWindowTest, TheOpenDialogLeavesOutNamesThatAreNotUtf8)
{
    cmdkit::ScratchDir dir("labnames");
    std::filesystem::create_directory(dir / "化学");
    std::filesystem::create_directory(dir / "\xBB\xAF\xD1\xA7"); // 化学 in code page 936
    tesmora::test::WriteBytes(dir / "甲.cem", "");
    QStringList listed;
    QElapsedTimer settled;
    Watcher dialog([&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* model = d ? d->findChild<QFileSystemModel*>() : nullptr;
        if (!d || !d->isVisible() || !model)
            return false;
        const QString folder = QString::fromStdString(dir.str());
        if (d->directory().absolutePath() != folder) {
            d->setDirectory(folder);
            return false;
        }
        const QModelIndex at = model->index(folder);
        if (model->rowCount(at) < 2)
            return false; // still reading the folder
        if (!settled.isValid())
            settled.start();
        if (settled.elapsed() < 500)
            return false; // time for a late name to come
        listed.clear();
        for (int r = 0; r < model->rowCount(at); ++r)
            listed << model->index(r, 0, at).data().toString();
        d->grab().save(QString("%1/open-dialog-names.png").arg(kArtefacts));
        d->reject();
        return true;
    });
    ASSERT_TRUE(MenuBarItem("文件(&F)", "打开"));
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"化学", "甲.cem"}));
    EXPECT_EQ(w_.controller().doc_path(), "");
}

// A save leaves the document unchanged: "打开" right after "保存" asks
// nothing; a change afterwards brings the question back.
TEST_F(LabWindowTest, NoSaveQuestionRightAfterASave)
{
    cmdkit::ScratchDir dir("labsaved");
    auto owned = std::make_unique<cmdkit::FakeDialogs>();
    cmdkit::FakeDialogs& dialogs = *owned;
    w_.set_dialogs(std::move(owned));
    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(300, 300); // the bench was touched
    dialogs.files = {dir / "mine.cem"};
    ASSERT_TRUE(MenuBarItem("文件(&F)", "保存"));
    ASSERT_TRUE(std::filesystem::exists(dir / "mine.cem"));
    ClickBench(700, 600); // a click that changes nothing

    const std::string example = ProgramFolder() + "/例子/酸碱中和滴定.cem";
    dialogs.files = {example};
    ASSERT_TRUE(MenuBarItem("文件(&F)", "打开"));
    EXPECT_TRUE(sink_.entries.empty()) << sink_.entries.front().text;
    ASSERT_EQ(w_.controller().doc_path(), example);

    ChangeThenNewAsks();
    EXPECT_EQ(w_.controller().doc_path(), "");
}

// "查找" in "添加药品", opened from a beaker's pop-up menu: on every page, for
// names from the end, the middle and the top of the page's list, the found
// reagent's row is selected and scrolled into view.
TEST_F(LabWindowTest, FindInAddReagentShowsTheFoundRow)
{
    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(400, 400);
    ASSERT_EQ(exp().myrq_count(), 1);
    PopupDialog<TForm5>(400, 400, "添加药品", [&](TForm5& d) {
        for (int p = 0; p < kAddYpPages; ++p) {
            const AddYpPageInfo& info = add_yp_page_info(p);
            ClickTab(d.pages(), p);
            StringGridView* grid = d.grid(p);
            const StringGrid& cells = d.rules().pages[static_cast<size_t>(p)].grid;
            const int rows = cells.row_count() - 1;
            for (const int row : {rows, rows / 2 + 1, 1, rows - 1}) {
                const std::string name = cells.cell(1, row);
                SCOPED_TRACE(std::string(info.caption) + ": " + name);
                Type(d, info.name_field, QString::fromStdString(get_yp_formula(name)).toLower().toUtf8().constData());
                QTest::mouseClick(Child<QWidget>(d, QStringLiteral("SpeedButton%1").arg(p + 1).toUtf8().constData()),
                                  Qt::LeftButton);
                QApplication::processEvents();
                if (!sink_.entries.empty()) {
                    sink_.clear();
                    continue;
                }
                const std::string found = d.rules().pages[static_cast<size_t>(p)].name;
                const QModelIndexList selected = grid->selectionModel()->selectedRows();
                ASSERT_EQ(selected.size(), 1);
                const QModelIndex shown = grid->model()->index(selected.front().row(), 1);
                EXPECT_EQ(shown.data().toString().toStdString(), found);
                EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(shown)))
                    << "row " << selected.front().row() + 1 << " of " << rows;
            }
        }
        d.grab().save(QString("%1/add-reagent-found.png").arg(kArtefacts));
        Click(d, "BitBtn2");
    });
}

// "新建" gives an empty bench: left as it is, the next "新建" or "打开" asks
// nothing (a click that changes nothing included); a change brings the
// question back.
TEST_F(LabWindowTest, AnUntouchedNewBenchIsNotWorthAQuestion)
{
    auto owned = std::make_unique<cmdkit::FakeDialogs>();
    cmdkit::FakeDialogs& dialogs = *owned;
    w_.set_dialogs(std::move(owned));
    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(300, 300); // the bench was touched
    sink_.answers = {platform::Answer::No};
    ASSERT_TRUE(MenuBarItem("文件(&F)", "新建"));
    ASSERT_EQ(sink_.entries.size(), 1u);
    sink_.clear();

    ClickBench(700, 600);
    ASSERT_TRUE(MenuBarItem("文件(&F)", "新建"));
    const std::string example = ProgramFolder() + "/例子/酸碱中和滴定.cem";
    dialogs.files = {example};
    ASSERT_TRUE(MenuBarItem("文件(&F)", "打开"));
    EXPECT_TRUE(sink_.entries.empty()) << sink_.entries.front().text;
    ASSERT_EQ(w_.controller().doc_path(), example);

    ASSERT_TRUE(MenuBarItem("文件(&F)", "新建"));
    ChangeThenNewAsks();
}

// Two windows on one experiment. Another window opens the file this window
// opened, moves a vessel and saves; this window places a beaker and chooses
// "保存" in its file menu: it asks before replacing the other save, "否"
// keeps it, "是" replaces it, and the next "保存" asks nothing.
TEST_F(LabWindowTest, SavingOverAnotherWindowsSaveAsksFirst)
{
    cmdkit::ScratchDir dir("labtwo");
    const std::string path = TitrationCopy(dir);
    ASSERT_TRUE(MenuBarItem("文件(&F)", "打开"));
    ASSERT_EQ(w_.controller().doc_path(), path);

    Laboratory other;
    LabDocument other_doc(other);
    ASSERT_TRUE(other_doc.open_file(path, 1).ok());
    ASSERT_GT(other.exp.myrq_count(), 0);
    other.exp.myrq[0].x += 40;
    ASSERT_TRUE(other_doc.save_file(path, 1).ok());
    const std::string theirs = tesmora::test::ReadBytes(path);

    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(700, 600);
    const int objects = exp().myrq_count();
    sink_.answers = {platform::Answer::No};
    ASSERT_TRUE(MenuBarItem("文件(&F)", "保存"));
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].kind, platform::RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(sink_.entries[0].text, platform::ChangedOnDiskQuestion(path));
    EXPECT_EQ(tesmora::test::ReadBytes(path), theirs);
    EXPECT_EQ(exp().myrq_count(), objects) << "the window keeps its own change";

    sink_.answers = {platform::Answer::Yes};
    ASSERT_TRUE(MenuBarItem("文件(&F)", "保存"));
    EXPECT_EQ(sink_.entries.size(), 2u);
    EXPECT_NE(tesmora::test::ReadBytes(path), theirs);
    LabDocument reread(other);
    ASSERT_TRUE(reread.open_file(path, 1).ok());
    EXPECT_EQ(other.exp.myrq_count(), objects);

    ASSERT_TRUE(MenuBarItem("文件(&F)", "保存"));
    EXPECT_EQ(sink_.entries.size(), 2u);
    EXPECT_EQ(sink_.unscriptedAsks, 0);
}

// Counts the paint events a widget gets.
class Paints : public QObject {
public:
    explicit Paints(QWidget& w) { w.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
};

// Another program's save holds the lock of the experiment (it takes long)
// while the teacher chooses "保存" in the file menu. The save waits, and
// the window shows it: a box naming the file and that it is locked, a bar
// of the time waited, a busy cursor; the window is still painted, but a
// click on it is not taken. The save gives up after
// its wait (shortened here): the message says that nothing was written and
// that the changes are still in the window, which holds them. Once the
// other save is done, "保存" goes through.
TEST_F(LabWindowTest, ASaveThatWaitsForAnotherSaysWhatItWaitsFor)
{
    cmdkit::ScratchDir dir("labwait");
    const std::string path = TitrationCopy(dir);
    ASSERT_TRUE(MenuBarItem("文件(&F)", "打开"));
    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(700, 600);
    const int objects = exp().myrq_count();
    const std::string file = tesmora::test::ReadBytes(path);

    tesmora::test::RunningProgram other({TESMORA_SAVE_RACE, "hold", path});
    ASSERT_TRUE(other.WaitFor("held")) << other.Finish();
    platform::QtSaveWaitView view; // as the program's application sets it
    platform::SaveWaitView* const program_view = platform::SetSaveWaitView(&view);
    const auto program_wait = platform::SetSaveLockWait(std::chrono::seconds(5));

    QString said;
    bool busy = false, taken = true, painted = false;
    Paints paints(w_.canvas());
    int paints_before = -1;
    Watcher waiting([&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != "saveWaitBox" || !box->isVisible())
            return false;
        if (paints_before < 0) {
            if (auto* text = box->findChild<QLabel*>("saveWaitText"))
                said = text->text();
            busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QPixmap shot = w_.grab();
            QPainter painter(&shot);
            painter.drawPixmap(w_.mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->grab());
            painter.end();
            EXPECT_TRUE(shot.save(QString("%1/save-waiting.png").arg(kArtefacts)));
            // "新建" would ask whether to save the changed bench. The click
            // comes as the window system brings it, to the window.
            QToolButton* make_new = w_.bar_button(Cmd::New);
            QTest::mouseClick(w_.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              make_new->mapTo(&w_, make_new->rect().center()));
            QApplication::processEvents();
            taken = !sink_.entries.empty() || exp().myrq_count() != objects;
            paints_before = paints.count;
            w_.canvas().update();
            return false;
        }
        painted = paints.count > paints_before;
        return painted;
    });
    const bool saved = MenuBarItem("文件(&F)", "保存");
    platform::SetSaveLockWait(program_wait);
    platform::SetSaveWaitView(program_view);
    ASSERT_TRUE(saved);

    EXPECT_EQ(said.toStdString(), platform::SaveWaitText(path, std::chrono::seconds(5)));
    EXPECT_TRUE(busy);
    EXPECT_FALSE(taken) << "a click while the save waits";
    EXPECT_TRUE(painted);
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].kind, platform::RecordingMessageSink::Kind::Error);
    EXPECT_EQ(sink_.entries[0].text,
              kMsgCannotSaveDoc + path + "\n" + platform::SaveBusyText(path, std::chrono::seconds(5)));
    EXPECT_EQ(sink_.entries[0].text, kMsgCannotSaveDoc + path + "\n文件“" + path +
                                         "”被锁住了（另一个窗口正在保存它，或者别的程序锁住了它），等了5秒还没有"
                                         "解锁，所以这次没有保存，文件中什么也没有写入。"
                                         "您的修改仍在这个窗口中，请稍后再保存。");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(tesmora::test::ReadBytes(path), file);
    EXPECT_EQ(exp().myrq_count(), objects);

    EXPECT_NE(other.Finish().find("held"), std::string::npos);
    sink_.clear();
    ASSERT_TRUE(MenuBarItem("文件(&F)", "保存"));
    EXPECT_TRUE(sink_.entries.empty());
    EXPECT_NE(tesmora::test::ReadBytes(path), file);
}

// "输出动画": the status bar counts the frames, taken at most 10 a second of
// run time; "停止" says how many went where. A disk about to fall under
// 1 GB free ends the recording with a message naming the folder.
TEST_F(LabWindowTest, RecordingCountsItsFramesAndKeepsTheDiskFree)
{
    const std::string folder = ProgramFolder() + "/" + kFrameFolder;
    ClickPalette("SpeedButton1", 1, 1);
    ClickBench(300, 300);
    ASSERT_TRUE(MenuBarItem("文件(&F)", "输出动画"));
    ASSERT_EQ(exp().run_state, kRunning);
    QStatusBar* status = w_.statusBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w_.controller().rec_frame_no() >= 3; }, kPatience));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->currentMessage(), QString("正在录制动画：第 %1 帧").arg(w_.controller().rec_frame_no()));
    Shot("recording");
    QTest::qWait(300);
    const double run_time = exp().sim_time;
    ClickBar(Cmd::Stop);
    ASSERT_EQ(sink_.entries.size(), 1u);
    const std::string& said = sink_.entries[0].text;
    const std::string head = "动画录制结束，共录制 ", tail = " 帧，保存在文件夹：" + folder;
    ASSERT_EQ(said.rfind(head, 0), 0u) << said;
    ASSERT_GT(said.size(), head.size() + tail.size());
    EXPECT_EQ(said.substr(said.size() - tail.size()), tail);
    const int frames = std::stoi(said.substr(head.size()));
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, static_cast<int>(run_time * 10) + 2) << run_time << " s";
    // (The frame files themselves are checked in a folder of their own by the
    // controller's tests: other tests record into the program folder too.)
    EXPECT_FALSE(status->isVisible());

    w_.set_free_space_probe([](const std::string&) -> std::optional<uintmax_t> { return kRecordMinFreeBytes; });
    sink_.clear();
    ASSERT_TRUE(MenuBarItem("文件(&F)", "输出动画"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink_.entries.empty(); }, kPatience));
    EXPECT_EQ(sink_.entries[0].text, "磁盘的剩余空间将不足 1 GB，动画录制已自动停止。已录制 0 帧，保存在文件夹：" + folder);
    EXPECT_EQ(w_.controller().rec_on(), 0);
    EXPECT_EQ(exp().run_state, kRunning) << "the run goes on";
    QApplication::processEvents();
    EXPECT_FALSE(status->isVisible());
    ClickBar(Cmd::Stop);
    EXPECT_EQ(sink_.entries.size(), 1u);
}

} // namespace
} // namespace tesmora::lab::test
