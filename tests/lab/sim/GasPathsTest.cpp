// Gas paths through tubes, gas flow, bubbles and venting.
#include "lab/sim/GasPaths.h"
#include "BenchKit.h"
#include "lab/sim/Amounts.h"
#include "lab/sim/Dissolution.h"
#include "lab/sim/Library.h"
#include "lab/sim/SimCache.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using benchkit::At;
using benchkit::Bench;

constexpr double kMl = 1.0 / 22400; // mol of gas per ml

class GasPaths : public ::testing::TestWithParam<double> {
protected:
    GasPaths() : b(GetParam()) {}
    double z() const { return GetParam(); }

    // End e of tube t put into vessel v (as link_dg leaves it).
    void Link(int t, int e, int v)
    {
        (e == 1 ? b.Dg(t).link1 : b.Dg(t).link2) = b.Rq(v).kind;
        (e == 1 ? b.Dg(t).link1_name : b.Dg(t).link2_name) = b.Rq(v).name;
    }
    // End ea of tube a joined to end eb of tube c, recorded at both.
    void Join(int a, int ea, int c, int eb)
    {
        (ea == 1 ? b.Dg(a).link1 : b.Dg(a).link2) = eb == 1 ? OBJ_DG : OBJ_DG_END2;
        (ea == 1 ? b.Dg(a).link1_name : b.Dg(a).link2_name) = b.Dg(c).name;
        (eb == 1 ? b.Dg(c).link1 : b.Dg(c).link2) = ea == 1 ? OBJ_DG : OBJ_DG_END2;
        (eb == 1 ? b.Dg(c).link1_name : b.Dg(c).link2_name) = b.Dg(a).name;
    }
    // A stoppered flat-bottom flask of 100 ml at (x, 300) holding `ml` of gas G.
    int Flask(double x, double ml)
    {
        const int f = b.Place(RQ_PDSP, 100, x, 300);
        b.Rq(f).capped = 1;
        b.Fill(f, {{"G(气体)", ml * kMl}});
        return f;
    }
    void Build() { build_big_dg(b.lab); }
    void Flow() { flow_big_dg(b.lab); }
    const BIG_DG& Path(int p) { return b.exp().big_dg[static_cast<size_t>(p)]; }
    double TotalGas()
    {
        double sum = 0;
        for (int i = 0; i < b.exp().myrq_count(); ++i)
            sum += b.Mol(i, "G(气体)");
        return sum;
    }

    Bench b;
};

// One tube from a stoppered flask into an open test tube: both paths run
// from the flask, each with half its excess.
TEST_P(GasPaths, AStopperedFlaskDrivesItsExcessIntoAnOpenTube)
{
    const int flask = Flask(100, 224);
    const int tube = b.Place(RQ_SG, 0, 300, 300);
    b.Calc(tube);
    const int t = b.Tube(5, 100, 270, 300, 270); // both tips above any liquid
    Link(t, 1, flask);
    Link(t, 2, tube);
    Build();
    ASSERT_EQ(b.exp().big_dg_count, 2);
    const double over = (224 - 100) * kMl;
    for (int p : {0, 1}) {
        EXPECT_EQ(Path(p).flow, 1) << p;
        EXPECT_EQ(Path(p).src, b.Rq(flask).name) << p;
        EXPECT_EQ(Path(p).dst, b.Rq(tube).name) << p;
        EXPECT_NEAR(Path(p).share, over / 2, 1e-15) << p;
    }
    // The second was built from the open test tube (-1) and turned round.
    EXPECT_EQ(Path(1).src_end, 1);
    EXPECT_EQ(Path(1).dst_end, 2);
    EXPECT_EQ(Path(1).dst_tube, b.Dg(t).name);

    const double before = TotalGas();
    Flow();
    const double r = over / 2 / (224 * kMl);
    const double moved = 224 * kMl * r + 224 * kMl * (1 - r) * r;
    EXPECT_NEAR(b.Mol(tube, "G(气体)"), moved, 1e-15);
    EXPECT_NEAR(TotalGas(), before, 1e-15);
}

// A chain of two tubes from flask A to flask B is one path, built from A;
// its direction follows the end states (1: no stopper) and the excesses.
TEST_P(GasPaths, DirectionsFromBothEndStates)
{
    struct Case {
        int s1, s2;
        bool b_less; // B's excess below A's
        int moves;   // 1 A to B, -1 B to A, 0 nothing
    };
    const Case cases[] = {
        {0, 0, true, 1}, {0, 0, false, -1}, {0, 1, true, 1}, {0, 1, false, 0},
        {1, 0, true, 0}, {1, 0, false, -1}, {1, 1, true, 0}, {1, 1, false, 0},
    };
    for (const Case& c : cases) {
        b.Clear();
        const int fa = Flask(100, c.b_less ? 150 : 120);
        const int fb = Flask(300, c.b_less ? 120 : 150);
        b.Rq(fa).capped = c.s1 == 0;
        b.Rq(fb).capped = c.s2 == 0;
        const int t0 = b.Tube(3, 100, 270, 200, 270);
        const int t1 = b.Tube(3, 200, 270, 300, 270);
        Link(t0, 1, fa);
        Join(t0, 2, t1, 1);
        Link(t1, 2, fb);
        Build();
        ASSERT_EQ(b.exp().big_dg_count, 1);
        SCOPED_TRACE(std::to_string(c.s1) + std::to_string(c.s2) + (c.b_less ? " B less" : " B more"));
        EXPECT_EQ(Path(0).flow, c.moves == 0 ? 2 : 1);
        EXPECT_EQ(Path(0).src, b.Rq(c.moves < 0 ? fb : fa).name);
    }
    // Towards an open end or a loop: gas leaves a stoppered source only.
    for (int s1 : {0, 1}) {
        b.Clear();
        const int f = Flask(100, 150);
        b.Rq(f).capped = s1 == 0;
        Link(b.Tube(4, 100, 270, 100, 200), 1, f);
        Build();
        EXPECT_EQ(Path(0).flow, s1 == 0 ? 1 : 2) << s1;
    }
}

TEST_P(GasPaths, ChainsToOpenEndsSplitTheExcessAndLoopsHoldIt)
{
    const int flask = Flask(100, 300);
    // Two chains of two tubes each end in the air.
    for (int k = 0; k < 2; ++k) {
        const int t0 = b.Tube(4, 100, 270, 100, 200);
        const int t1 = b.Tube(3, 100, 200, 200 + 100 * k, 200);
        Link(t0, 1, flask);
        Join(t0, 2, t1, 1);
    }
    Build();
    ASSERT_EQ(b.exp().big_dg_count, 2);
    for (int p : {0, 1}) {
        EXPECT_EQ(Path(p).dst, kOpenEnd);
        EXPECT_EQ(Path(p).flow, 1);
        EXPECT_NEAR(Path(p).share, 200 * kMl / 2, 1e-15);
    }
    Flow();
    // Into the air, each path takes what exceeds the free volume at that
    // moment: the first vents all of the excess.
    EXPECT_NEAR(b.Mol(flask, "G(气体)"), 100 * kMl, 1e-15);

    // A chain that comes back onto itself (links a damaged document can
    // hold) is a loop: nothing moves.
    b.Clear();
    const int f2 = Flask(100, 300);
    const int a = b.Tube(4, 100, 270, 100, 200), c = b.Tube(3, 100, 200, 200, 200), d = b.Tube(4, 200, 200, 200, 100);
    Link(a, 1, f2);
    Join(a, 2, c, 1);
    Join(c, 2, d, 1);
    b.Dg(d).link2 = OBJ_DG;
    b.Dg(d).link2_name = b.Dg(c).name;
    Build();
    ASSERT_EQ(b.exp().big_dg_count, 1);
    EXPECT_EQ(Path(0).dst, kClosedLoop);
    EXPECT_EQ(Path(0).flow, 1);
    Flow();
    EXPECT_NEAR(b.Mol(f2, "G(气体)"), 300 * kMl, 1e-18);
}

// A chain is one path, from its end tube with the lower index; the far end
// is judged through its last tube.
TEST_P(GasPaths, AChainOfTubesIsOnePathJudgedAtItsFarEnd)
{
    const int flask = Flask(100, 150);
    const int beaker = b.Place(RQ_SB, 200, 400, 300); // 54 x 58: bottom 29 below the centre
    b.Water(beaker, 100);
    b.Rq(beaker).liquid_h = 20; // surface 9 below the centre
    const int t2 = b.Tube(4, 400, 300 + 15, 400, 200); // into the water
    const int t1 = b.Tube(3, 100, 200, 400, 200);
    const int t0 = b.Tube(4, 100, 270, 100, 200);
    Link(t2, 1, beaker);
    Join(t2, 2, t1, 2);
    Join(t1, 1, t0, 2);
    Link(t0, 1, flask);
    b.Calc(beaker);
    Build();
    ASSERT_EQ(b.exp().big_dg_count, 1);
    // From the beaker's tube (index 0): open and immersed (1), the far end
    // a stoppered flask (0): -1, turned round.
    EXPECT_EQ(Path(0).flow, 1);
    EXPECT_EQ(Path(0).src, b.Rq(flask).name);
    EXPECT_EQ(Path(0).dst_tube, b.Dg(t2).name);
    EXPECT_EQ(Path(0).dst_end, 1);
    b.Dg(t2).buble_acc = 0;
    const double before = b.Mol(flask, "G(气体)");
    Flow();
    const double moved = before - b.Mol(flask, "G(气体)");
    EXPECT_GT(moved, 0);
    EXPECT_NEAR(b.Mol(beaker, "G(气体)"), moved, 1e-18);
    EXPECT_NEAR(b.Dg(t2).buble_acc, moved * kBublesPerMol, 1e-9);
    EXPECT_EQ(b.Dg(t2).buble_end, 1);

    // With the tip above the water the bubbles stop.
    b.Dg(t2).y1 = b.Rq(beaker).y + static_cast<int>(8 * z());
    b.Fill(flask, {{"G(气体)", 150 * kMl}});
    Build();
    Flow();
    EXPECT_EQ(b.Dg(t2).buble_acc, 0);
}

// A destination with 99 species takes the first gas it lacks as its 100th
// and stops the run; a further gas it lacks stays in the source.
TEST_P(GasPaths, AFullDestinationLosesNoGas)
{
    const int flask = Flask(100, 300);
    b.Fill(flask, {{"CO2(气体)", 100 * kMl}});
    const int dst = b.Place(RQ_PDSP, 100, 300, 300);
    b.Rq(dst).capped = 1;
    for (int k = 0; k < 99; ++k)
        append_rq_yp(b.Rq(dst), "X" + std::to_string(k) + "(溶解)");
    const int t = b.Tube(5, 100, 270, 300, 270);
    Link(t, 1, flask);
    Link(t, 2, dst);
    b.Calc(dst);
    b.exp().run_state = kRunning;
    const double g = b.Mol(flask, "G(气体)"), co2 = b.Mol(flask, "CO2(气体)");
    Build();
    Flow();
    EXPECT_EQ(b.exp().run_state, kStopped);
    EXPECT_EQ(b.sink.texts(), std::vector<std::string>{"容器中的药品已有100种！"});
    EXPECT_EQ(b.Rq(dst).yp_count, 100);
    EXPECT_NEAR(b.Mol(flask, "G(气体)") + b.Mol(dst, "G(气体)"), g, 1e-15 * g);
    EXPECT_GT(b.Mol(dst, "G(气体)"), 0);
    EXPECT_EQ(b.Mol(flask, "CO2(气体)"), co2);
}

// Exactly 100 paths build quietly; the 101st stops the build with one
// message per run.
TEST_P(GasPaths, AHundredPathsAtMost)
{
    const int flask = Flask(100, 300);
    for (int k = 0; k < 100; ++k)
        Link(b.Tube(4, 100, 270, 100, 200), 1, flask);
    Build();
    EXPECT_EQ(b.exp().big_dg_count, 100);
    EXPECT_TRUE(b.sink.entries.empty());
    Link(b.Tube(4, 100, 270, 100, 200), 1, flask);
    for (int step = 0; step < 3; ++step) {
        Build();
        EXPECT_EQ(b.exp().big_dg_count, 100);
        EXPECT_EQ(Path(99).share, 0); // the shares were never given out
    }
    EXPECT_EQ(b.sink.texts(), std::vector<std::string>{"您使用了太多的导管."});
    ++lab_sim_state(b.lab).run_serial; // the next run
    Build();
    EXPECT_EQ(b.sink.texts().size(), 2u);
}

TEST_P(GasPaths, NamesThatAreGone)
{
    const int flask = Flask(100, 300);
    const int t = b.Tube(4, 100, 270, 100, 200);
    Link(t, 1, flask);
    b.Dg(t).link2 = OBJ_DG;
    b.Dg(t).link2_name = "导管99"; // joined to a tube that is gone: open
    const int u = b.Tube(4, 100, 270, 100, 200);
    b.Dg(u).link1 = RQ_PDSP;
    b.Dg(u).link1_name = "容器99"; // in a vessel that is gone: no path
    const int w = b.Tube(5, 100, 270, 300, 270);
    Link(w, 1, flask);
    b.Dg(w).link2 = RQ_SB;
    b.Dg(w).link2_name = "容器77";
    Build();
    ASSERT_EQ(b.exp().big_dg_count, 1);
    EXPECT_EQ(Path(0).dst, kOpenEnd);
    Flow();
    EXPECT_NEAR(b.Mol(flask, "G(气体)"), 100 * kMl, 1e-15);
}

TEST_P(GasPaths, OpenVesselsVentByMolarMass)
{
    // Upright: the light gas rises out; inverted: the heavy one falls out.
    for (int state : {0, 1}) {
        b.Clear();
        const int v = b.Place(RQ_SB, 100, 300, 300);
        b.Rq(v).pour_state = state;
        b.Fill(v, {{"H2(气体)", 22.4 * kMl}, {"CO2(气体)", 22.4 * kMl}});
        vent_rq(b.lab);
        EXPECT_EQ(b.Mol(v, "H2(气体)"), state == 0 ? 0 : 22.4 * kMl) << state;
        EXPECT_EQ(b.Mol(v, "CO2(气体)"), state == 0 ? 22.4 * kMl : 0) << state;
    }
    // Air flows in up to the free volume; what exceeds it leaves.
    b.Clear();
    const int v = b.Place(RQ_SB, 100, 300, 300);
    b.Water(v, 40);
    b.Fill(v, {{"H2(气体)", 22.4 * kMl}, {"CO2(气体)", 22.4 * kMl}, {"惰性气体(气体)", 0}});
    vent_rq(b.lab);
    EXPECT_EQ(b.Mol(v, "H2(气体)"), 0);
    EXPECT_NEAR(b.Rq(v).all_qiti_ml, 60, 1e-9);
    EXPECT_NEAR(b.Mol(v, "惰性气体(气体)"), (60 - 22.4) * kMl, 1e-15);
    // Heavy gas poured in: the air, now lighter than the mean, leaves, and
    // the overflow beyond the free volume.
    b.Fill(v, {{"CO2(气体)", 80 * kMl}});
    vent_rq(b.lab);
    EXPECT_EQ(b.Mol(v, "惰性气体(气体)"), 0);
    EXPECT_NEAR(b.Mol(v, "CO2(气体)"), 60 * kMl, 1e-15);
    // Stoppered vessels keep theirs.
    b.Rq(v).capped = 1;
    b.Fill(v, {{"H2(气体)", 10 * kMl}});
    vent_rq(b.lab);
    EXPECT_EQ(b.Mol(v, "H2(气体)"), 10 * kMl);
}

// The steam that rises out of a boiling open beaker (2 mol of water, 36 ml,
// a quarter of a percent of it boiled away as steam) carries off a strong
// acid as the acid's vapour goes with its ions: for each mol of its anion,
// at the product of the free hydrogen ions' and the anion's concentrations
// over the square of the acid's steam level, the concentration at which the
// library lets the boiling acid give off its gas (here 0.5 mol/L). Below
// that level the steam takes less of the acid than of the water, at it as
// much; the acid's ions go as the acid does. A dissolved gas held as its
// molecules (a weak acid with a gas) leaves at kSteamAcidShare times its
// concentration, whatever salt stands beside it. The water's own hydrogen
// ions beside a neutral salt's chloride are no acid, and neither are those
// a sulfate holds; a stoppered beaker keeps its steam and its acid, and
// without steam nothing leaves.
TEST_P(GasPaths, TheSteamOfAnOpenVesselCarriesOffItsVolatileAcid)
{
    for (YAOPIN y : {labkit::Reagent("H2O(气体)", 18, 0.0008), labkit::Reagent("HCl(溶解)", 36.5, 0, 72),
                     labkit::Reagent("HCl(气体)", 36.5, 0.0016, 72), labkit::Reagent("H+(离子)", 1, 0),
                     labkit::Reagent("OH-(离子)", 17, 0), labkit::Reagent("Na+(离子)", 23, 0),
                     labkit::Reagent("Cl-(离子)", 35.5, 0), labkit::Reagent("SO42-(离子)", 96, 0),
                     labkit::Reagent("H2SO4(溶解)", 98, 0, 1000000), labkit::Reagent("Na2SO4(溶解)", 142, 0, 19.5),
                     labkit::Reagent("Na2SO4(固体)", 142, 2.68, 19.5), labkit::Reagent("HS-(离子)", 33, 0),
                     labkit::Reagent("H2S(溶解)", 34, 0, 0.4), labkit::Reagent("H2S(气体)", 34, 0.0015, 0.4)})
        labkit::AddReagent(b.lab.lib, y);
    auto dissociation = [&](const char* salt, std::initializer_list<std::pair<const char*, int>> ions,
                            const char* mode = "单向") {
        FANGCHENGSHI f = labkit::Equation({{salt, 1}}, ions, mode);
        f.type = kTypeIonic;
        labkit::AddEquation(b.lab.lib, f);
    };
    dissociation("HCl(溶解)", {{"H+(离子)", 1}, {"Cl-(离子)", 1}});
    dissociation("NaCl(溶解)", {{"Na+(离子)", 1}, {"Cl-(离子)", 1}});
    dissociation("H2SO4(溶解)", {{"H+(离子)", 2}, {"SO42-(离子)", 1}});
    dissociation("Na2SO4(溶解)", {{"Na+(离子)", 2}, {"SO42-(离子)", 1}});
    dissociation("H2S(溶解)", {{"H+(离子)", 1}, {"HS-(离子)", 1}}, "可逆");
    constexpr double kLevel = 0.5; // mol/L
    labkit::AddEquation(b.lab.lib, labkit::Equation({{"HCl(溶解)", 1}}, {{"HCl(气体)", 1}}, "单向", "温度>99 浓度>0.5"));
    constexpr double kSteam = 0.005, kWater = 2, kLiquidMl = kWater * benchkit::kWaterMolarMass;
    const double share = kSteam / (kSteam + kWater);
    const double at_level = kLevel * kLiquidMl / 1000; // mol of acid at its steam level
    auto below = [&](double mol) { // what is left of `mol` of the acid alone below its level
        const double c = mol / kLiquidMl * 1000;
        return mol - share * mol * c * c / (kLevel * kLevel);
    };
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> put; // mol, besides the water
        bool stoppered, steam;
        std::vector<std::pair<const char*, double>> left; // mol after venting
    } const cases[] = {
        {"dilute hydrochloric acid", {{"HCl(溶解)", 0.004}}, false, true, {{"HCl(溶解)", below(0.004)}}},
        {"its ions",
         {{"H+(离子)", 0.004}, {"Cl-(离子)", 0.004}},
         false,
         true,
         {{"H+(离子)", below(0.004)}, {"Cl-(离子)", below(0.004)}}},
        {"the acid at its steam level", {{"HCl(溶解)", at_level}}, false, true, {{"HCl(溶解)", at_level * (1 - share)}}},
        {"brine",
         {{"Na+(离子)", 0.01}, {"Cl-(离子)", 0.01}, {"H+(离子)", 1e-9}, {"OH-(离子)", 1e-9}},
         false,
         true,
         {{"Cl-(离子)", 0.01}, {"H+(离子)", 1e-9}}},
        {"hydrochloric acid beside sodium sulfate", {{"HCl(溶解)", 0.01}, {"Na2SO4(溶解)", 0.005}}, false, true,
         {{"HCl(溶解)", 0.01}}},
        {"hydrogen sulfide alone", {{"H2S(溶解)", 0.001}}, false, true,
         {{"H2S(溶解)", 0.001 * (1 - kSteamAcidShare * share)}}},
        {"hydrogen sulfide beside sodium sulfate", {{"H2S(溶解)", 0.001}, {"Na+(离子)", 0.01}, {"SO42-(离子)", 0.005}},
         false, true, {{"H2S(溶解)", 0.001 * (1 - kSteamAcidShare * share)}, {"SO42-(离子)", 0.005}}},
        {"stoppered", {{"HCl(溶解)", at_level}}, true, true, {{"HCl(溶解)", at_level}, {"H2O(气体)", kSteam}}},
        {"no steam", {{"HCl(溶解)", at_level}}, false, false, {{"HCl(溶解)", at_level}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.Clear();
        const int v = b.Place(RQ_SB, 300, 300, 300);
        b.Rq(v).capped = c.stoppered ? 1 : 0;
        b.Water(v, kLiquidMl);
        for (const auto& [name, mol] : c.put)
            b.Fill(v, {{name, mol}});
        b.Fill(v, {{"惰性气体(气体)", kSteam}, {"H2O(气体)", c.steam ? kSteam : 0}});
        vent_rq(b.lab);
        for (const auto& [name, mol] : c.left)
            EXPECT_NEAR(b.Mol(v, name), mol, 1e-15) << name;
        EXPECT_EQ(b.Mol(v, "HCl(气体)"), 0) << "it leaves the vessel";
        EXPECT_NEAR(b.Mol(v, "H2O(液体)"), kWater, 1e-12);
    }
}

// A gas jar standing mouth down in a trough of water: gas beyond its free
// volume pushes its water out into the trough, step by step.
TEST_P(GasPaths, AJarOverWaterGivesItsWaterUpToTheGas)
{
    const int trough = b.Place(RQ_SHUIC, 0, 300, 400); // 160 x 64
    b.Water(trough, 2000);
    b.Rq(trough).liquid_h = 50; // surface 18 above its centre
    const int jar = b.Place(RQ_JQP, -100, 300, 390, 1); // mouth at 421, under water
    b.Water(jar, 250);
    b.Rq(jar).liquid_h = 62;
    EXPECT_EQ(find_rq_immersed(b.exp(), jar), trough);
    double jar_water = 250;
    for (int step = 1; step <= 4; ++step) {
        b.Fill(jar, {{"G(气体)", step * 20 * kMl}});
        vent_rq(b.lab);
        jar_water -= 20;
        EXPECT_NEAR(b.Rq(jar).all_yeti_ml, jar_water, 1e-9) << step;
        EXPECT_NEAR(b.Mol(jar, "G(气体)"), step * 20 * kMl, 1e-15) << step;
        EXPECT_NEAR(b.Mol(jar, "H2O(液体)") + b.Mol(trough, "H2O(液体)"), 2250 / benchkit::kWaterMolarMass, 1e-9);
    }
    // Out of the water the jar vents like any inverted vessel.
    b.Rq(trough).liquid_h = 5;
    EXPECT_EQ(find_rq_immersed(b.exp(), jar), -1);
}

// The same layout moves the same gas at zoom 1 and 2.
TEST(GasPathsZoom, TheSameLayoutFlowsAlikeAtEveryZoom)
{
    auto run = [](double z, double tip_below_centre) {
        Bench b(z);
        const int flask = b.Place(RQ_PDSP, 100, 100, 300);
        b.Rq(flask).capped = 1;
        b.Fill(flask, {{"G(气体)", 300 * kMl}});
        const int beaker = b.Place(RQ_SB, 200, 400, 300);
        b.Water(beaker, 100);
        b.Rq(beaker).liquid_h = 20;
        const int t = b.Tube(5, 100, 270, 400, 300 + tip_below_centre);
        b.Dg(t).link1 = RQ_PDSP;
        b.Dg(t).link1_name = b.Rq(flask).name;
        b.Dg(t).link2 = RQ_SB;
        b.Dg(t).link2_name = b.Rq(beaker).name;
        build_big_dg(b.lab);
        flow_big_dg(b.lab);
        return std::make_pair(b.Mol(beaker, "G(气体)"), b.Dg(t).buble_acc);
    };
    for (double tip : {5.0, 12.0}) {
        const auto one = run(1, tip), two = run(2, tip);
        EXPECT_NEAR(one.first, two.first, 1e-18) << tip;
        EXPECT_NEAR(one.second, two.second, 1e-9) << tip;
        EXPECT_EQ(one.second > 0, tip > 9) << tip;
    }
}

INSTANTIATE_TEST_SUITE_P(Zoom, GasPaths, ::testing::Values(1.0, 2.0));

} // namespace
} // namespace tesmora
