// A whole run through the window-free run control on the workbench
// painters, the drawn pictures and the shipped libraries, with the run
// snapshot kept in the experiment document as the window keeps it: a beaker
// of hydrochloric acid and sodium hydroxide that finds its own equations is
// run, stopped and run again. Frames go to lab_bench_pictures/.
#include "PaintedRunKit.h"

#include <filesystem>
#include <map>


namespace tesmora::lab::test {
namespace {

// Drives beakers through the lab controller with simulated mouse clicks, a hand-advanced clock and
// explicit idle passes, then checks amounts, listed equations and pixels. The helpers read the
// same experiment that the controller changes, so what they return depends on when they are
// called. Both tests follow one order: show the form, place and fill the beakers, prepare, run,
// let idle passes advance the reaction, stop. The first compares amounts across two runs; the
// second compares the bitmap before and after each pass with the areas the host recorded.
class NeutralisationRun : public PaintedRun {
protected:
    // Slots holding exactly zero are dropped, so the size of the map counts the substances present
    // and not the slots in use. If two slots share a name, the later one wins.
    std::map<std::string, double> Amounts(int i) const
    {
        std::map<std::string, double> m;
        const RONGQI& r = lab_.exp.myrq[i];
        for (int k = 0; k < r.yp_count; ++k)
            if (r.yp_mol[static_cast<size_t>(k)] != 0)
                m[r.yp_name[static_cast<size_t>(k)]] = r.yp_mol[static_cast<size_t>(k)];
        return m;
    }
    double Mol(int i, const std::string& name) const
    {
        // The map is held in a local because the iterator must not outlive it. An absent name
        // reads as 0.0, so a substance that is used up and one that was never added look the same.
        const auto m = Amounts(i);
        const auto it = m.find(name);
        return it == m.end() ? 0.0 : it->second;
    }
    // The neutralisation among the equations the beaker lists.
    bool ListsNeutralisation(int i) const
    {
        const RONGQI& r = lab_.exp.myrq[i];
        for (int k = 0; k < r.fcs_count; ++k) {
            const FANGCHENGSHI& f = r.fcs[static_cast<size_t>(k)];
            // Both flags start afresh for each equation, so acid in one and base in another do not
            // count. The names must match exactly, with the state in brackets.
            bool acid = false, base = false;
            for (int j = 0; j < f.fyw_count; ++j) {
                acid = acid || f.fyw[static_cast<size_t>(j)] == "HCl(溶解)";
                base = base || f.fyw[static_cast<size_t>(j)] == "NaOH(溶解)";
            }
            if (acid && base)
                return true;
        }
        return false;
    }
    void RunFor(int passes)
    {
        for (int k = 0; k < passes; ++k) {
            // The clock moves before the idle call, so each pass sees 50 units of new time; 20
            // passes make 1000.
            clock_.advance(50);
            ctl_.app_idle();
        }
    }
    void Frame(const std::string& name)
    {
        ctl_.bench().image().save(QString::fromStdString("lab_bench_pictures/neutralisation_" + name + ".png"));
    }
};

TEST_F(NeutralisationRun, RunStopAndRunAgainFromTheSameAmountsKeepingTheFoundEquation)
{
    ctl_.form_show(ProgramFolder(), "");
    ASSERT_TRUE(sink_.entries.empty()) << sink_.entries[0].text;
    Experiment& exp = lab_.exp;
    exp.tool_kind = RQ_SB;
    exp.tool_variant = 200;
    ctl_.mouse_down(MouseButton::Left, 300, 300);
    ctl_.mouse_up(MouseButton::Left, 300, 300);
    ASSERT_EQ(exp.myrq_count(), 1);
    RONGQI& placed = exp.myrq[0];
    ASSERT_EQ(placed.smart_fcs, 1) << "a new beaker finds its own equations";
    placed.capacity = 200;
    for (const auto& [name, mol] : {std::pair<const char*, double>{"H2O(液体)", 60 / 18.02},
                                    {"HCl(溶解)", 0.003}, {"NaOH(溶解)", 0.002}})
        placed.yp_mol[static_cast<size_t>(append_rq_yp(placed, name))] = mol;
    // The list is emptied before the run, so an equation found in it afterwards was not left over
    // from placing the beaker.
    placed.fcs_count = 0;
    ctl_.prepar(); // as after "添加药品": the column shows what was poured in
    Frame("0_before");
    EXPECT_GT(exp.myrq[0].liquid_h, 10);
    // Taken after prepar() and before run(), this is the reference for both the stop and the
    // second start.
    const auto start = Amounts(0);

    ctl_.run();
    RunFor(20);
    ASSERT_EQ(exp.run_state, kRunning);
    EXPECT_TRUE(ListsNeutralisation(0));
    // NaOH runs out first: 0.002 mol takes 0.002 of the 0.003 mol HCl, leaving 0.001, and yields
    // 0.002 mol each of NaCl and water.
    EXPECT_NEAR(Mol(0, "NaOH(溶解)"), 0, 1e-9);
    EXPECT_NEAR(Mol(0, "HCl(溶解)"), 0.001, 1e-9);
    const double salt = Mol(0, "NaCl(溶解)");
    EXPECT_NEAR(salt, 0.002, 1e-9);
    EXPECT_NEAR(Mol(0, "H2O(液体)"), 60 / 18.02 + 0.002, 1e-9);
    Frame("1_run");

    ctl_.stop();
    ctl_.redraw();
    Frame("2_stopped");
    EXPECT_EQ(exp.run_state, kStopped);
    const auto back = Amounts(0);
    // Equal sizes rule out a leftover product such as NaCl. The tolerance below is relative to
    // each amount, which cannot be zero because Amounts() drops zeros.
    ASSERT_EQ(back.size(), start.size());
    for (const auto& [name, mol] : start)
        EXPECT_NEAR(back.at(name), mol, 1e-12 * mol) << name;
    EXPECT_TRUE(ListsNeutralisation(0)) << "what the beaker found stays listed";

    ctl_.run();
    // Checked before any idle pass, so run() itself must leave the starting amounts as they were.
    for (const auto& [name, mol] : start)
        EXPECT_NEAR(Mol(0, name), mol, 1e-12 * mol) << name << " at the second start";
    RunFor(20);
    EXPECT_NEAR(Mol(0, "NaCl(溶解)"), salt, 1e-9);
    EXPECT_NEAR(Mol(0, "NaOH(溶解)"), 0, 1e-9);
    Frame("3_run_again");
    ctl_.stop();
    EXPECT_TRUE(sink_.entries.empty()) << sink_.entries[0].text;
}

// A running experiment's picture is painted again only where something is
// drawn, and the window is told that part: every pixel that changed from one
// picture to the next lies in it, and outside what is drawn the workbench
// keeps its colour.
TEST_F(NeutralisationRun, ARunShowsAnewOnlyThePartOfTheBenchThatCanChange)
{
    ctl_.form_show(ProgramFolder(), "");
    Experiment& exp = lab_.exp;
    for (const auto& [x, y] : {std::pair{300, 300}, std::pair{420, 330}}) {
        exp.tool_kind = RQ_SB;
        exp.tool_variant = 200;
        ctl_.mouse_down(MouseButton::Left, x, y);
        ctl_.mouse_up(MouseButton::Left, x, y);
    }
    ASSERT_EQ(exp.myrq_count(), 2);
    // 0.05 mol CaCO3 needs 0.1 mol HCl, so the acid is in excess. The second beaker gets only
    // water.
    for (const auto& [name, mol] : {std::pair<const char*, double>{"H2O(液体)", 60 / 18.02},
                                    {"HCl(溶解)", 0.2}, {"CaCO3(固体)", 0.05}})
        exp.myrq[0].yp_mol[static_cast<size_t>(append_rq_yp(exp.myrq[0], name))] = mol;
    exp.myrq[1].yp_mol[static_cast<size_t>(append_rq_yp(exp.myrq[1], "H2O(液体)"))] = 3;
    exp.sel_kind = 0;
    ctl_.prepar();
    ctl_.run();
    host_.areas.clear();
    const Bitmap& bench = ctl_.bench();
    const LabRect whole{0, 0, bench.width(), bench.height()};
    int frames = 0;
    for (int pass = 0; pass < 60; ++pass) {
        // A deep copy is needed, as the picture is compared with the bench after the pass has
        // painted.
        const QImage before = bench.image().copy();
        const size_t shown = host_.areas.size();
        clock_.advance(17);
        ctl_.app_idle();
        const QImage after = bench.image();
        // No new area means nothing was shown, so the picture must be identical. Otherwise the
        // last recorded area is taken as the part shown in this pass.
        if (host_.areas.size() == shown) {
            EXPECT_EQ(after, before) << "pass " << pass << ": a picture not shown";
            continue;
        }
        ++frames;
        const LabRect a = host_.areas.back();
        EXPECT_LT(double(a.width()) * a.height(), 0.25 * whole.width() * whole.height()) << "pass " << pass;
        int outside = 0;
        // Right and bottom are exclusive: an area from 10 to 20 covers pixels 10 to 19.
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y) && !(x >= a.left && x < a.right && y >= a.top && y < a.bottom))
                    ++outside;
        EXPECT_EQ(outside, 0) << "pass " << pass << ": pixels changed outside the part shown";
        const LabRect drawn = bench.painted();
        int stray = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (!(x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom) &&
                    after.pixel(x, y) != QColor(Qt::white).rgb())
                    ++stray;
        EXPECT_EQ(stray, 0) << "pass " << pass << ": the bench outside what is drawn";
    }
    // At least 41 of the 60 passes must show a picture; without this the loop could pass with
    // nothing ever painted.
    EXPECT_GT(frames, 40) << "the beaker bubbles: a picture at every pass";
    ctl_.stop();
    EXPECT_TRUE(sink_.entries.empty()) << sink_.entries[0].text;
}

} // namespace
} // namespace tesmora::lab::test
