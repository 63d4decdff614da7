// Whole runs through lab_begin_run and lab_step with the libraries
// reactbench ships: heating water until it boils away, a titration seen
// through phenolphthalein, gas from marble and acid, a precipitate, salt
// dissolving and crystallising again, and the conservation of every element
// in random mixtures.
#include "lab/sim/Amounts.h"
#include "lab/sim/Heating.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/SimCache.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "Formulas.h"
#include "LabKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tesmora {
namespace {

using namespace lab;

using labkit::kWaterMolarMass;

class ShippedRun : public ::testing::Test {
protected:
    ShippedRun() : scoped_(sink)
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
    }

    // A beaker of 250 ml with a 60 x 60 picture centred at (100, 240).
    int Beaker(std::initializer_list<std::pair<const char*, double>> species, int kind = RQ_SB)
    {
        return labkit::AddBenchBeaker(lab.exp, kind, 100, species);
    }
    // A lit alcohol lamp at (100, 300), right under the beaker.
    void Lamp() { labkit::AddLampUnderBenchBeaker(lab.exp); }
    RONGQI& Rq(int i) { return lab.exp.myrq[i]; }
    double Mol(int i, const char* name)
    {
        const int k = find_rq_yp(Rq(i), name);
        return k < 0 ? 0.0 : Rq(i).yp_mol[static_cast<size_t>(k)];
    }
    int Species(int i, const char* name) { return find_rq_yp(Rq(i), name); }

    platform::RecordingMessageSink sink;
    Laboratory lab;
    StepHooks hooks;

private:
    platform::ScopedMessageSink scoped_;
};

// A lamp boils the water of a beaker away in minutes, about a thousandth
// of a mole a second as in a classroom; the dry beaker then heats to 800.
TEST_F(ShippedRun, ALampBoilsAWaterBeakerDryInMinutesAndHeatsItTo800)
{
    const double water = 5 / kWaterMolarMass;
    const int b = Beaker({{"H2O(液体)", water}});
    Lamp();
    lab_begin_run(lab, hooks);
    constexpr double dt = 0.25;
    double boiling_s = 0;
    int dry_steps = 0;
    double hottest_wet = 0;
    for (int step = 0; step < 2000 && Rq(b).wendu < 800; ++step) {
        lab_step(lab, dt, hooks);
        ASSERT_EQ(Rq(b).heated, 1);
        if (Rq(b).all_yeti_ml > 0.001) {
            hottest_wet = std::max(hottest_wet, Rq(b).wendu);
            boiling_s += Rq(b).wendu == 100.0 ? dt : 0;
        } else {
            ++dry_steps;
        }
    }
    EXPECT_EQ(hottest_wet, 100.0);
    EXPECT_NEAR(boiling_s, water / 0.001, 2); // 4.6 minutes at 0.001 mol/s
    EXPECT_EQ(Rq(b).wendu, 800.0);
    EXPECT_NEAR(dry_steps, 700 / (50 * dt), 2);
    EXPECT_NEAR(Mol(b, "H2O(液体)"), 0, 1e-12);
    EXPECT_NEAR(Mol(b, "H2O(气体)"), 0, 1e-12); // lighter than air, the steam left the open beaker
    EXPECT_EQ(Rq(b).fcs[0].condition, "温度>100"); // held at 100.0, the boil starts
    EXPECT_EQ(Rq(b).liquid_h, 0.0);
    EXPECT_TRUE(sink.texts().empty());
}

// Phenolphthalein in sodium hydroxide is pink; hydrochloric acid added by
// the clock program through a bound amount turns it back to the colour of
// water once the equivalent amount is in.
TEST_F(ShippedRun, ATitrationLosesItsPinkAtTheEquivalentAmount)
{
    bl hcl;
    hcl.name = "hcl";
    add_bl(lab.exp.allbl, hcl);
    const int b = Beaker({{"H2O(液体)", 100 / kWaterMolarMass}, {"NaOH(溶解)", 0.01}, {"酚酞(指示剂)", 1e-4},
                          {"HCl(溶解)", 0}});
    Rq(b).lizi_fcs = 1;
    Rq(b).yp_mol_bl[3] = "hcl";
    const double dose = 0.0004;
    double added = 0;
    hooks.clock_program = [&](Laboratory& l) {
        std::string& v = l.exp.allbl.items[static_cast<size_t>(find_bl(l.exp.allbl, "hcl"))].current;
        v = platform::FormatReal(platform::ParseReal(v).value_or(0) + dose);
        added += dose;
    };
    lab_begin_run(lab, hooks);
    double turned_at = -1;
    for (int step = 0; step < 40; ++step) {
        lab_step(lab, 0.1, hooks);
        const TColor c = Rq(b).liquid_color;
        if (step == 0) {
            EXPECT_EQ(c, rgb(240, 127, 157)) << "pH 13";
        }
        if (c == lab.water_color && turned_at < 0)
            turned_at = added; // the acid in the beaker as the step leaves it
        if (turned_at < 0)
            EXPECT_NE(c, lab.water_color);
        else
            EXPECT_EQ(c, lab.water_color) << "stays clear once neutralised";
    }
    EXPECT_GE(turned_at, 0.01 - 1e-12);
    EXPECT_LE(turned_at, 0.01 + 2 * dose);
    EXPECT_EQ(calc_liquid_color(lab, b, 1), lab.water_color);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_LT(lab_sim_state(lab).stats.most_iterations, 1000);
}

// While the experiment is stopped, a prepared solution shows the colour its
// ions give once formed, as the first step of a run forms them; the amounts
// stay as they are. A vessel that leaves ionic equations out shows none.
TEST_F(ShippedRun, StoppedSolutionsShowTheColourTheirIonsWillGive)
{
    const TColor pink = rgb(240, 127, 157), red = rgb(255, 127, 127);
    struct Case {
        const char* what;
        const char* solute;
        const char* indicator;
        int lizi;
        TColor stopped;
    };
    const Case cases[] = {
        {"base with phenolphthalein", "NaOH(溶解)", "酚酞(指示剂)", 1, pink},
        {"acid with phenolphthalein", "HCl(溶解)", "酚酞(指示剂)", 1, kDefaultWaterColor},
        {"acid with methyl orange", "HCl(溶解)", "甲基橙(指示剂)", 1, red},
        {"base without the ionic option", "NaOH(溶解)", "酚酞(指示剂)", 0, kDefaultWaterColor},
    };
    for (const Case& c : cases) {
        lab.exp.myrq.clear();
        const int b = Beaker({{"H2O(液体)", 20 / kWaterMolarMass}, {c.solute, 0.002}, {c.indicator, 1e-4}});
        Rq(b).lizi_fcs = c.lizi;
        calc_all_rq(lab);
        const auto before = Rq(b).yp_mol;
        EXPECT_EQ(calc_liquid_color(lab, b, 1), c.stopped) << c.what;
        EXPECT_EQ(Rq(b).yp_mol, before) << c.what;
        EXPECT_EQ(Rq(b).yp_count, 3) << c.what;
        lab_begin_run(lab, hooks);
        lab_step(lab, 0.005, hooks);
        EXPECT_EQ(calc_liquid_color(lab, b, 1), c.stopped) << c.what << ": the run's first step gives the same";
        lab.exp.run_state = kStopped;
    }
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(ShippedRun, MarbleInDiluteAcidBubblesUntilTheAcidIsUsedUp)
{
    const int b = Beaker({{"H2O(液体)", 100 / kWaterMolarMass}, {"HCl(溶解)", 0.02}, {"CaCO3(固体)", 0.05}});
    lab_begin_run(lab, hooks);
    int bubbling = 0;
    for (int step = 0; step < 400; ++step) {
        const double acid = Mol(b, "HCl(溶解)");
        lab_step(lab, 0.1, hooks);
        if (acid > 1e-10) {
            EXPECT_GT(Rq(b).qiti_new, 0) << step;
            ++bubbling;
        } else {
            EXPECT_EQ(Rq(b).qiti_new, 0.0) << step;
        }
    }
    // 0.00006 mol of acid a step, about half a minute; the hydrogencarbonate
    // that forms meanwhile takes a little of the acid too.
    EXPECT_LE(bubbling, 334);
    EXPECT_GE(bubbling, 300);
    // The carbon dioxide that stays over the marble slowly dissolves a
    // little of it as calcium hydrogencarbonate.
    const double hydrogencarbonate = Mol(b, "Ca(HCO3)2(溶解)");
    EXPECT_LT(hydrogencarbonate, 0.001);
    EXPECT_NEAR(Mol(b, "CaCO3(固体)") + hydrogencarbonate, 0.04, 1e-12);
    // (The beaker is full to its brim: a trace of the first gas overflows.)
    EXPECT_NEAR(Mol(b, "CO2(气体)") + Mol(b, "CO2(溶解)") + Mol(b, "H2CO3(溶解)") + hydrogencarbonate, 0.01, 1e-10);
    EXPECT_NEAR(Mol(b, "CaCl2(溶解)"), 0.01, 1e-12);
    EXPECT_EQ(Rq(b).guti_all[static_cast<size_t>(Species(b, "CaCO3(固体)"))], 0.0);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(ShippedRun, SilverNitrateAndSaltGiveAPrecipitate)
{
    const int b = Beaker({{"H2O(液体)", 100 / kWaterMolarMass}, {"AgNO3(溶解)", 0.01}, {"NaCl(溶解)", 0.02}});
    lab_begin_run(lab, hooks);
    EXPECT_GT(Rq(b).liquid_h, 1.0);
    lab_step(lab, 0.1, hooks);
    const int agcl = Species(b, "AgCl(固体)");
    ASSERT_GE(agcl, 0);
    EXPECT_NEAR(Rq(b).yp_mol[static_cast<size_t>(agcl)], 0.01, 1e-12);
    EXPECT_NEAR(Rq(b).guti_all[static_cast<size_t>(agcl)], 0.01, 1e-12);
    EXPECT_NEAR(Rq(b).guti_new[static_cast<size_t>(agcl)], 0.01, 1e-12);
    EXPECT_NEAR(Rq(b).guti_peak, 0.01, 1e-12);
    EXPECT_NEAR(Mol(b, "NaCl(溶解)"), 0.01, 1e-12);
    EXPECT_TRUE(sink.texts().empty());
}

// 5 g of salt in 10 g of water: 3.6 g dissolve and the rest stays; as the
// water boils away the salt crystallises again, as ions as well as without,
// and no water is left once the crystals heat on.
TEST_F(ShippedRun, SaltDissolvesToItsSolubilityAndCrystallisesAsTheWaterBoilsOff)
{
    constexpr double kNaCl = 58.44;
    for (const int lizi : {0, 1}) {
        SCOPED_TRACE(lizi);
        clear_lab(lab);
        const int b = Beaker({{"H2O(液体)", 10 / kWaterMolarMass}, {"NaCl(固体)", 5 / kNaCl}});
        Rq(b).lizi_fcs = lizi;
        Lamp();
        lab_begin_run(lab, hooks);
        auto grams = [&](const char* name) { return Mol(b, name) * kNaCl; };
        auto dissolved = [&] { return grams("NaCl(溶解)") + grams("Na+(离子)"); };
        for (int step = 0; step < 150; ++step)
            lab_step(lab, 0.1, hooks);
        EXPECT_LT(Rq(b).wendu, 99); // not boiling yet
        // As ions, the water's own ionisation takes a trace of water.
        EXPECT_NEAR(dissolved(), 3.6, 1e-7);
        EXPECT_NEAR(grams("NaCl(固体)"), 1.4, 1e-7);
        double solid = grams("NaCl(固体)");
        int crystallising = 0;
        for (int step = 0; step < 1200; ++step) {
            lab_step(lab, 0.5, hooks);
            const double water = Mol(b, "H2O(液体)") * kWaterMolarMass;
            EXPECT_LE(dissolved(), 0.36 * water + 1e-9) << step;
            EXPECT_GE(grams("NaCl(固体)"), solid - 1e-12) << step;
            crystallising += grams("NaCl(固体)") > solid + 1e-9;
            solid = grams("NaCl(固体)");
        }
        // 8 minutes to boil 10 g down to the little that only moistens
        // the crystals, which boils off at once as the heap heats past
        // 100 °C.
        EXPECT_GT(crystallising, 900);
        EXPECT_NEAR(dissolved(), 0, 1e-9);
        EXPECT_EQ(Mol(b, "H2O(液体)"), 0);
        EXPECT_NEAR(Mol(b, "Cl-(离子)"), 0, 1e-12);
        EXPECT_NEAR(grams("NaCl(固体)"), 5, 1e-9);
        EXPECT_TRUE(sink.texts().empty());
    }
}

// Random mixtures of the shipped reagents in a stoppered vessel, some over
// a lamp, some dry solids heated to where "高温" reacts: 200 steps change no
// element's amount and no charge. A dye has no formula (its equations
// balance in mass: the colourless fuchsin holds the sulfur dioxide it gives
// back when warmed), so none is drawn.
TEST_F(ShippedRun, RandomMixturesKeepEveryElement)
{
    std::vector<std::string> pool, solids;
    for (const YAOPIN& y : lab.lib.allyp) {
        std::map<std::string, double> atoms;
        int charge = 0;
        if (!labkit::SpeciesAtomsWithWater(y.name, atoms, charge))
            continue;
        if (y.name != "H2O(液体)" && y.name != "惰性气体(气体)")
            pool.push_back(y.name);
        if (yp_phase(y.name) == YpPhase::Solid)
            solids.push_back(y.name);
    }
    std::mt19937 rng(20);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };

    auto totals = [&](const RONGQI& r) {
        std::map<std::string, double> t;
        for (int k = 0; k < r.yp_count; ++k) {
            std::map<std::string, double> atoms;
            int charge = 0;
            if (!labkit::SpeciesAtomsWithWater(r.yp_name[k], atoms, charge)) // indicators
                continue;
            for (const auto& [el, n] : atoms)
                t[el] += n * r.yp_mol[k];
            t["charge"] += charge * r.yp_mol[k];
        }
        return t;
    };

    int reacting = 0, hot = 0;
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        const bool dry = trial % 4 == 1;
        clear_lab(lab);
        lab_sim_state(lab).stats = {};
        sink.clear();
        const int b = Beaker({}, trial % 3 == 0 ? RQ_ZXP : RQ_SB);
        RONGQI& r = Rq(b);
        r.capped = 1;
        r.lizi_fcs = static_cast<int>(rng() % 2);
        if (!dry && rng() % 4 != 0) {
            append_rq_yp(r, "H2O(液体)");
            r.yp_mol[0] = uniform(0.5, 6);
        }
        const std::vector<std::string>& from = dry ? solids : pool;
        const int extra = 2 + static_cast<int>(rng() % 5);
        for (int k = 0; k < extra; ++k) {
            const std::string& name = from[rng() % from.size()];
            if (find_rq_yp(r, name) >= 0)
                continue;
            const int at = append_rq_yp(r, name);
            r.yp_mol[static_cast<size_t>(at)] = uniform(0.001, 0.2);
        }
        if (dry || rng() % 2)
            Lamp();
        lab_begin_run(lab, hooks);
        const auto start = totals(r);
        for (int step = 0; step < 200; ++step)
            lab_step(lab, 0.1, hooks);
        const auto end = totals(r);
        for (const auto& [el, amount] : start)
            EXPECT_NEAR(end.at(el), amount, 1e-9 * std::max(1.0, std::fabs(amount))) << el;
        for (int k = 0; k < r.yp_count; ++k) {
            EXPECT_TRUE(std::isfinite(r.yp_mol[k])) << r.yp_name[k];
            EXPECT_GE(r.yp_mol[k], -1e-10) << r.yp_name[k];
        }
        EXPECT_EQ(lab.exp.run_state, kRunning);
        EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
        EXPECT_EQ(lab_sim_state(lab).stats.capped, 0);
        reacting += r.fcs_count > 0;
        hot += r.wendu >= 200;
    }
    EXPECT_GE(reacting, 8);
    EXPECT_GE(hot, 3);
}

} // namespace
} // namespace tesmora
