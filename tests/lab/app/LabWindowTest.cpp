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
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "lab/app/LabWindow.h"
#include "lab/app/ToolBox.h"
#include "lab/draw/BenchCanvas.h"
#include "lab/library/AddYpForm.h"
#include "lab/library/VesselForm.h"
#include "lab/script/Cxeform.h"
#include "lab/script/ZincExample.h"
#include "lab/sim/Receivers.h"
#include "platform/NumberText.h"
#include "CommandKit.h"
#include "support/FormDriving.h"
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
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w_));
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
    void Shot(const char* name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(w_.grab().save(QString("%1/%2.png").arg(kArtefacts, name)));
    }
    double Liquid(int i) { return exp().myrq[i].all_yeti_ml; }

    static constexpr const char* kArtefacts = "lab_window_artefacts";
    static constexpr int kPatience = 30000; // ms; a loaded X server is slow, not wrong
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
    QTest::qWait(1500);
    ASSERT_EQ(exp().run_state, kRunning);
    EXPECT_GT(value("h2"), 0.001);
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
    for (int i = 0; i < 50 && caption.empty(); ++i)
        QTest::qWait(20);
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
    for (int i = 0; i < 100 && w_.controller().doc_path() != second; ++i)
        QTest::qWait(20);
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

} // namespace
} // namespace tesmora::lab::test
