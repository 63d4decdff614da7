// The reaction step: the speed factor, the condition tokens, the automatic
// equation search and the three passes over an object's equation list, with
// the guards that keep odd library data from hanging or poisoning a run.
#include "lab/sim/Amounts.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/SimCache.h"
#include "SimKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace tesmora {
namespace {

using namespace lab;
using simkit::Equation;
using simkit::Reversible;
using simkit::SimLab;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(LabReaction, SpeedFactorOfTheSlider)
{
    const std::pair<int, double> cases[] = {{-3, 0.1}, {0, 0.1}, {1, 0.1}, {5, 0.5},  {9, 0.9},
                                            {10, 1},   {11, 2},  {15, 6},  {19, 10}, {20, 10}};
    for (const auto& [s, f] : cases)
        EXPECT_DOUBLE_EQ(speed_factor(s), f) << s;
}

TEST(LabReaction, ConditionTokensInTheSearchAndTheApplication)
{
    struct Case {
        const char* token;
        int heated;
        double wendu;
        CondResult search, apply;
        double concentration = 0;
    };
    using R = CondResult;
    const Case cases[] = {
        {"加热", 0, 500, R::Fail, R::Fail},
        {"加热", 1, 20, R::Pass, R::Pass},
        {"加强热", 1, 199.9, R::Fail, R::Fail},
        {"加强热", 1, 200, R::Pass, R::Pass},
        {"加强热", 0, 300, R::Fail, R::Fail},
        {"高温", 0, 300, R::Fail, R::Pass},
        {"高温", 1, 199, R::Fail, R::Pass},
        {"高温", 1, 200, R::Pass, R::Pass},
        {"点燃", 1, 800, R::Fail, R::Fail},
        {"温度>99", 0, 99, R::Pass, R::Pass},
        {"温度>99", 0, 98.9, R::Fail, R::Fail},
        {"温度<50", 0, 50, R::Pass, R::Pass},
        {"温度<50", 0, 50.1, R::Fail, R::Fail},
        {"温度>-5.5e1", 0, -55, R::Pass, R::Pass},
        {"温度>abc", 1, 20, R::NoNumber, R::NoNumber},
        {"温度>", 1, 20, R::NoNumber, R::NoNumber},
        {"温度<1e999", 1, 20, R::NoNumber, R::NoNumber},
        {"温度>NAN", 1, 20, R::NoNumber, R::NoNumber},
        {"", 0, 20, R::Pass, R::Pass},
        {"搅拌", 0, 20, R::Pass, R::Pass},
        {"温度", 0, 20, R::Pass, R::Pass},
        // As one whole text, several words match no row.
        {"加热 温度>300", 0, 20, R::Pass, R::Pass},
        // A concentration in mol per litre.
        {"浓度>8", 0, 20, R::Pass, R::Pass, 8},
        {"浓度>8", 1, 500, R::Fail, R::Fail, 7.99},
        {"浓度<8", 0, 20, R::Pass, R::Pass, 8},
        {"浓度<8", 0, 20, R::Fail, R::Fail, 8.01},
        {"浓度>abc", 0, 20, R::NoConcentration, R::NoConcentration, 9},
        {"浓度<", 0, 20, R::NoConcentration, R::NoConcentration, 9},
        {"浓度", 0, 20, R::Pass, R::Pass},
    };
    for (const Case& c : cases) {
        RONGQI o;
        o.heated = c.heated;
        o.wendu = c.wendu;
        EXPECT_EQ(test_condition_token(c.token, o, true, c.concentration), c.search) << c.token << " at " << c.wendu;
        EXPECT_EQ(test_condition_token(c.token, o, false, c.concentration), c.apply) << c.token << " at " << c.wendu;
    }
}

TEST(LabReaction, TheSearchSplitsAtBlanksIntoAtMostTenTokens)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"", {}},
        {"加热", {"加热"}},
        {"加热 ", {"加热", ""}},
        {"  加热   温度>300", {"加热", "温度>300"}},
        {"温度> 300", {"温度>", "300"}},
        {" ", {""}},
        {"1 2 3 4 5 6 7 8 9 10 11 12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases) {
        const CondTokens t = split_condition(c.text);
        std::vector<std::string> got;
        for (int k = 0; k < t.count; ++k)
            got.emplace_back(t.token[static_cast<size_t>(k)]);
        EXPECT_EQ(got, c.tokens) << '"' << c.text << '"';
    }
    RONGQI o;
    o.heated = 1;
    o.wendu = 300;
    EXPECT_EQ(test_search_condition("加热 温度>300", o), CondResult::Pass);
    o.wendu = 299;
    EXPECT_EQ(test_search_condition("加热 温度>300", o), CondResult::Fail);
    // The first failing token ends the test before a faulty one is read.
    o.heated = 0;
    EXPECT_EQ(test_search_condition("加热 温度>abc", o), CondResult::Fail);
    EXPECT_EQ(test_search_condition("温度> 99", o), CondResult::NoNumber);
    EXPECT_EQ(test_search_condition("1 2 3 4 5 6 7 8 9 10 点燃", o), CondResult::Pass);
}

// --- The automatic search ------------------------------------------------------

struct SearchCase {
    const char* what;
    std::vector<FANGCHENGSHI> library;
    std::vector<std::pair<const char*, double>> species;
    std::vector<FANGCHENGSHI> listed;
    int lizi = 0, heated = 0;
    double wendu = 20;
    int smart = 1;
    std::vector<int> appended;           // library positions appended, in order
    std::vector<std::string> species_after;
};

FANGCHENGSHI With(FANGCHENGSHI f, const char* condition, const char* type = "普通")
{
    f.condition = condition;
    f.type = type;
    return f;
}

TEST(LabReaction, TheSearchAppendsWhatFitsTheSpeciesAndConditions)
{
    const FANGCHENGSHI ab_c = Equation({{"A(溶解)", 1}, {"B(溶解)", 1}}, {{"C(溶解)", 1}});
    const FANGCHENGSHI ab_cd = Equation({{"A(溶解)", 1}, {"B(溶解)", 1}}, {{"C(溶解)", 1}, {"D(固体)", 1}});
    const FANGCHENGSHI e_ab = Reversible({{"E(溶解)", 1}}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, 1);
    const FANGCHENGSHI c_e = Equation({{"C(溶解)", 1}}, {{"E(溶解)", 1}});
    const FANGCHENGSHI e_g = Equation({{"E(溶解)", 1}}, {{"G(气体)", 1}});
    const SearchCase cases[] = {
        {"presence by name, amounts 0", {ab_c}, {{"A(溶解)", 0}, {"B(溶解)", 0}}, {}, 0, 0, 20, 1, {0},
         {"A(溶解)", "B(溶解)", "C(溶解)"}},
        {"only smart mode 1 searches", {ab_c}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 0, 20, 2, {},
         {"A(溶解)", "B(溶解)"}},
        {"a missing reactant", {ab_c}, {{"A(溶解)", 1}}, {}, 0, 0, 20, 1, {}, {"A(溶解)"}},
        {"listed A+B=C keeps A+B=C+D out", {ab_cd}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {ab_c}, 0, 0, 20, 1, {},
         {"A(溶解)", "B(溶解)"}},
        {"listed A+B=C+D lets A+B=C in", {ab_c}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {ab_cd}, 0, 0, 20, 1, {0},
         {"A(溶解)", "B(溶解)", "C(溶解)"}},
        {"reversible by its products, stored unchanged", {e_ab}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 0, 20, 1,
         {0}, {"A(溶解)", "B(溶解)", "E(溶解)"}},
        {"one-way never by its products", {c_e}, {{"E(溶解)", 1}}, {}, 0, 0, 20, 1, {}, {"E(溶解)"}},
        {"ionic stays out without the option", {With(ab_c, "", "离子")}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 0,
         20, 1, {}, {"A(溶解)", "B(溶解)"}},
        {"ionic comes in with it", {With(ab_c, "", "离子")}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 1, 0, 20, 1, {0},
         {"A(溶解)", "B(溶解)", "C(溶解)"}},
        {"点燃 never", {With(ab_c, "点燃")}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 1, 800, 1, {},
         {"A(溶解)", "B(溶解)"}},
        {"高温 needs heat", {With(ab_c, "高温")}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 0, 300, 1, {},
         {"A(溶解)", "B(溶解)"}},
        {"高温 heated at 200", {With(ab_c, "高温")}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 1, 200, 1, {0},
         {"A(溶解)", "B(溶解)", "C(溶解)"}},
        {"温度<50 at 50", {With(ab_c, "温度<50")}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 0, 50, 1, {0},
         {"A(溶解)", "B(溶解)", "C(溶解)"}},
        {"温度<50 at 50.5", {With(ab_c, "温度<50")}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 0, 50.5, 1, {},
         {"A(溶解)", "B(溶解)"}},
        {"two tokens: heat and 300", {With(ab_c, "加热 温度>300")}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 1, 299,
         1, {}, {"A(溶解)", "B(溶解)"}},
        // C appears through the first equation: the later one that needs it
        // qualifies in the same pass, the earlier one only in the next.
        {"species appended earlier in the pass", {e_g, ab_c, c_e}, {{"A(溶解)", 1}, {"B(溶解)", 1}}, {}, 0, 0, 20, 1,
         {1, 2}, {"A(溶解)", "B(溶解)", "C(溶解)", "E(溶解)"}},
    };
    SimLab s;
    for (const SearchCase& c : cases) {
        s.Reset(c.library);
        const int v = s.Vessel(RQ_SB, 100);
        for (const auto& [name, mol] : c.species)
            s.SetMol(v, name, mol);
        for (const FANGCHENGSHI& f : c.listed)
            s.List(v, f);
        RONGQI& r = s.Rq(v);
        r.smart_fcs = c.smart;
        r.lizi_fcs = c.lizi;
        r.heated = c.heated;
        r.wendu = c.wendu;
        const int listed = r.fcs_count;
        react_rq(s.lab, v);
        ASSERT_EQ(r.fcs_count - listed, static_cast<int>(c.appended.size())) << c.what;
        for (size_t k = 0; k < c.appended.size(); ++k) {
            const FANGCHENGSHI& want = s.lab.lib.allfcs[c.appended[k]];
            const FANGCHENGSHI& got = r.fcs[static_cast<size_t>(listed) + k];
            EXPECT_EQ(got.fyw, want.fyw) << c.what;
            EXPECT_EQ(got.scw, want.scw) << c.what;
            EXPECT_EQ(got.mode, want.mode) << c.what;
        }
        std::vector<std::string> names(r.yp_name.begin(), r.yp_name.begin() + r.yp_count);
        EXPECT_EQ(names, c.species_after) << c.what;
        EXPECT_TRUE(s.Messages().empty()) << c.what;
    }
}

TEST(LabReaction, TheNextStepFindsWhatEarlierEquationsNeededFromLaterOnes)
{
    SimLab s({Equation({{"C(溶解)", 1}}, {{"E(溶解)", 1}}), Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}})});
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 0}});
    s.Rq(v).smart_fcs = 1;
    react_rq(s.lab, v);
    EXPECT_EQ(s.Rq(v).fcs_count, 1);
    react_rq(s.lab, v);
    EXPECT_EQ(s.Rq(v).fcs_count, 2);
    EXPECT_EQ(s.Rq(v).fcs[1].fyw[0], "C(溶解)");
    react_rq(s.lab, v); // nothing new: the search rests until something changes
    EXPECT_EQ(s.Rq(v).fcs_count, 2);
    s.lab.lib.allfcs[0].scw[0] = "G(气体)"; // edited in place, then reread
    ++s.lab.lib.revision;
    react_rq(s.lab, v);
    EXPECT_EQ(s.Rq(v).fcs_count, 3);
}

TEST(LabReaction, AFullListTakesNoMoreEquationsButTheirSpecies)
{
    std::vector<FANGCHENGSHI> lib;
    for (int k = 0; k < 48; ++k) {
        FANGCHENGSHI f = Equation({{"A(溶解)", 1}}, {{"B(溶解)", 1}});
        f.scw[0] = "B" + std::to_string(k) + "(溶解)";
        lib.push_back(f);
    }
    lib.push_back(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}));
    lib.push_back(Equation({{"A(溶解)", 1}}, {{"E(溶解)", 1}}));
    SimLab s(lib);
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 0}});
    RONGQI& r = s.Rq(v);
    r.smart_fcs = 1;
    s.List(v, Equation({{"S(固体)", 1}}, {{"G(气体)", 1}}));
    react_rq(s.lab, v);
    EXPECT_EQ(r.fcs_count, kRqFcsMax);
    EXPECT_EQ(r.fcs[49].scw[0], "C(溶解)");
    EXPECT_GE(find_rq_yp(r, "E(溶解)"), 0); // not listed, yet its species came
    EXPECT_EQ(find_rq_yp(r, "S(固体)"), -1); // the hand-listed one is not completed here
}

TEST(LabReaction, ATemperatureThatIsNoNumberStopsTheRunInTheSearch)
{
    for (const char* cond : {"温度>abc", "温度> 99"}) {
        SimLab s({Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}),
                  With(Equation({{"A(溶解)", 1}}, {{"E(溶解)", 1}}), cond),
                  Equation({{"A(溶解)", 1}}, {{"B(溶解)", 1}})});
        const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"D(固体)", 0.5}});
        RONGQI& r = s.Rq(v);
        r.smart_fcs = 1;
        r.guti_all[1] = 0.5;
        r.guti_peak = 0.7;
        s.List(v, Equation({{"A(溶解)", 1}}, {{"G(气体)", 1}}));
        react_rq(s.lab, v);
        EXPECT_EQ(s.Messages(), std::vector<std::string>{kMsgTemperatureNotNumber}) << cond;
        EXPECT_EQ(s.lab.exp.run_state, kStopped);
        EXPECT_EQ(r.fcs_count, 2); // the equation met before it stays
        EXPECT_GE(find_rq_yp(r, "C(溶解)"), 0);
        EXPECT_EQ(s.Mol(v, "A(溶解)"), 1.0); // nothing applied
        EXPECT_EQ(r.guti_peak, 0.7);
    }
}

TEST(LabReaction, ATemperatureThatIsNoNumberInAListedEquationShowsOncePerRun)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"C(溶解)", 0}});
    s.List(v, With(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}), "温度>abc"));
    s.List(v, With(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}), "温度<?"));
    for (int step = 0; step < 5; ++step)
        react_rq(s.lab, v);
    EXPECT_EQ(s.Messages().size(), 2u);
    EXPECT_EQ(s.lab.exp.run_state, kRunning);
    EXPECT_EQ(s.Mol(v, "A(溶解)"), 1.0);
    ++lab_sim_state(s.lab).run_serial; // a new run tells again
    react_rq(s.lab, v);
    EXPECT_EQ(s.Messages().size(), 4u);
}

// A concentration changes as the reaction runs: a listed equation whose
// condition names one is tested in every step, word by word, and the
// search looks again at such an equation as the amounts change. It reads
// the equation's first reactant in solution.
TEST(LabReaction, AConcentrationIsTestedInEveryStep)
{
    SimLab s;
    s.lab.exp.sim_dt = 0.1;
    FANGCHENGSHI f = With(Equation({{"D(固体)", 1}, {"A(溶解)", 1}}, {{"C(溶解)", 1}}), "浓度>8");
    f.speed = 1; // 0.1 mol a step
    const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"D(固体)", 5}, {"A(溶解)", 1}, {"C(溶解)", 0}});
    s.Rq(v).yp_ml[0] = 100;
    s.List(v, f);
    for (int step = 0; step < 6; ++step)
        react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "A(溶解)"), 0.7, 1e-12); // 10, 9 and 8 mol/l react; 7 does not

    // Several words: each must pass in every step once a concentration is
    // among them; otherwise the whole text is one word, which passes.
    FANGCHENGSHI g = With(Equation({{"A(溶解)", 1}}, {{"E(溶解)", 1}}), "加热 浓度>1");
    g.speed = 1;
    FANGCHENGSHI h = With(Equation({{"A(溶解)", 1}}, {{"B(溶解)", 1}}), "加热 温度>300");
    h.speed = 1;
    const int w = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"A(溶解)", 1}, {"E(溶解)", 0}, {"B(溶解)", 0}});
    s.Rq(w).yp_ml[0] = 100;
    s.List(w, g);
    s.List(w, h);
    react_rq(s.lab, w);
    EXPECT_EQ(s.Mol(w, "E(溶解)"), 0.0);
    EXPECT_NEAR(s.Mol(w, "B(溶解)"), 0.1, 1e-12);
    s.Rq(w).heated = 1;
    react_rq(s.lab, w);
    EXPECT_NEAR(s.Mol(w, "E(溶解)"), 0.1, 1e-12);

    // The search: held back at 5 mol/l, found once more is poured in.
    s.Reset({With(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}), "浓度>8")});
    const int x = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"A(溶解)", 0.5}, {"C(溶解)", 0}});
    s.Rq(x).yp_ml[0] = 100;
    s.Rq(x).smart_fcs = 1;
    react_rq(s.lab, x);
    react_rq(s.lab, x);
    EXPECT_EQ(s.Rq(x).fcs_count, 0);
    s.SetMol(x, "A(溶解)", 1);
    react_rq(s.lab, x);
    EXPECT_EQ(s.Rq(x).fcs_count, 1);

    // Water, the solvent, has no concentration to read: an equation whose
    // only reactant in solution is water reads the solution it makes.
    FANGCHENGSHI gw = With(Equation({{"G(气体)", 1}, {"H2O(液体)", 1}}, {{"Q(气体)", 1}, {"P(溶解)", 1}}), "浓度<8");
    gw.speed = 1;
    EXPECT_EQ(*concentration_species(gw), "P(溶解)");
    const int y = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"G(气体)", 1}, {"Q(气体)", 0}, {"P(溶解)", 0.7}});
    s.Rq(y).yp_ml[0] = 100;
    s.List(y, gw);
    for (int step = 0; step < 3; ++step)
        react_rq(s.lab, y);
    EXPECT_NEAR(s.Mol(y, "P(溶解)"), 0.9, 1e-12); // at 7 and 8 mol/l it reacts, at 9 not
    EXPECT_EQ(concentration_species(Equation({{"H2O(液体)", 1}}, {{"H2O(气体)", 1}})), nullptr);
}

// "无" and a name: the equation waits while the object holds more than a
// trace of the species so named, or of any state of the formula so named,
// in the search and, word by word, in every step. A name the object has no
// species of passes, as does "无" alone.
TEST(LabReaction, AnAbsenceIsTestedInEveryStep)
{
    SimLab s;
    s.lab.exp.sim_dt = 0.1;
    const int v = s.Vessel(RQ_SB, 200,
                           {{"H2O(液体)", 5}, {"A(溶解)", 1}, {"N(离子)", 0}, {"N(液体)", 0}, {"C(溶解)", 0}});
    struct Case {
        const char* condition;
        std::vector<std::pair<const char*, double>> held;
        CondResult result;
    } const cases[] = {
        {"无N(离子)", {}, CondResult::Pass},
        {"无N(离子)", {{"N(离子)", 1e-10}}, CondResult::Pass},
        {"无N(离子)", {{"N(离子)", 2e-10}}, CondResult::Fail},
        {"无N(离子)", {{"N(液体)", 1}}, CondResult::Pass},
        {"无N", {{"N(液体)", 1}}, CondResult::Fail},
        {"无N", {{"N(离子)", 1}}, CondResult::Fail},
        {"无N(", {{"N(离子)", 1}}, CondResult::Pass},
        {"无水", {{"N(离子)", 1}}, CondResult::Pass},
        {"无", {{"N(离子)", 1}}, CondResult::Pass},
        {"加热 无N", {{"N(离子)", 1}}, CondResult::Fail},
        {"无A 浓度>1", {}, CondResult::Fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        s.SetMol(v, "N(离子)", 0);
        s.SetMol(v, "N(液体)", 0);
        for (const auto& [name, mol] : c.held)
            s.SetMol(v, name, mol);
        s.Rq(v).heated = 1;
        EXPECT_EQ(test_search_condition(c.condition, s.Rq(v), 20), c.result);
        EXPECT_EQ(test_step_condition(parse_step_condition(c.condition), s.Rq(v), 20), c.result);
    }

    // Listed: the equation stops once the species it must not meet forms,
    // and goes on when it is gone again.
    FANGCHENGSHI f = With(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}), "无N(离子)");
    f.speed = 1; // 0.1 mol a step
    s.SetMol(v, "N(离子)", 0);
    s.SetMol(v, "N(液体)", 0);
    s.List(v, f);
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "C(溶解)"), 0.1, 1e-12);
    s.SetMol(v, "N(离子)", 0.01);
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "C(溶解)"), 0.1, 1e-12);
    s.SetMol(v, "N(离子)", 0);
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "C(溶解)"), 0.2, 1e-12);

    // The search holds it back while the species is there and finds it
    // once the species is gone, the species list unchanged.
    s.Reset({With(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}), "无N")});
    const int x = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"A(溶解)", 1}, {"N(液体)", 1}, {"C(溶解)", 0}});
    s.Rq(x).smart_fcs = 1;
    react_rq(s.lab, x);
    react_rq(s.lab, x);
    EXPECT_EQ(s.Rq(x).fcs_count, 0);
    s.SetMol(x, "N(液体)", 0);
    react_rq(s.lab, x);
    EXPECT_EQ(s.Rq(x).fcs_count, 1);
}

// A concentration may name what it reads before its sign, as "无" does: a
// species name that species alone, a formula every state of it in
// solution, an ion's formula also the dissolved species the library splits
// into it, each counted as many times as it gives the ion. One that names
// nothing reads the first reactant, as it always did. Its level may add
// other species so many times each, whatever their state; a level that is
// neither a number nor a number and species is a bad condition, and so is
// one whose species could not be a species' name: a number that is none, a
// stray "+", a state with no formula.
TEST(LabReaction, AConcentrationMayNameWhatItReads)
{
    FANGCHENGSHI split = Equation({{"E(溶解)", 1}}, {{"H+(离子)", 2}, {"OH-(离子)", 1}});
    split.type = "离子";
    SimLab s({split});
    const CondResult pass = CondResult::Pass, fail = CondResult::Fail;
    struct Case {
        const char* condition;
        std::vector<std::pair<const char*, double>> held; // mol in 1000 ml of liquid
        CondResult result;
    } const cases[] = {
        {"浓度H+<0.08", {}, pass},
        {"浓度H+<0.08", {{"H+(离子)", 0.1}}, fail},
        {"浓度H+(离子)<0.08", {{"H+(离子)", 0.1}}, fail},
        {"浓度H+<0.08", {{"E(溶解)", 0.05}}, fail}, // twice 0.05 mol/L
        {"浓度H+<0.08", {{"E(溶解)", 0.03}}, pass},
        {"浓度H+(离子)<0.08", {{"E(溶解)", 0.05}}, pass},
        {"浓度H+>0.08", {{"E(溶解)", 0.03}, {"H+(离子)", 0.03}}, pass},
        {"浓度E>0.04", {{"E(溶解)", 0.05}}, pass},
        {"浓度E(溶解)<0.04", {{"E(溶解)", 0.05}}, fail},
        {"浓度H+>abc", {}, CondResult::NoConcentration},
        // A name and no sign compares nothing: a bad condition, not none.
        {"浓度H+", {{"H+(离子)", 1}}, CondResult::NoConcentration},
        {"浓度H+=0.08", {{"H+(离子)", 1}}, CondResult::NoConcentration},
        {"浓度>0.5", {{"H+(离子)", 1}}, fail}, // the first reactant, none here
        // Beyond three times C and three times the solid S.
        {"浓度H+>0.01+3C(溶解)", {{"H+(离子)", 0.045}, {"C(溶解)", 0.01}}, pass},
        {"浓度H+>0.01+3C(溶解)", {{"H+(离子)", 0.035}, {"C(溶解)", 0.01}}, fail},
        {"浓度H+>0.01+3C(溶解)", {{"E(溶解)", 0.02}, {"C(溶解)", 0.01}}, pass}, // twice 0.02 mol/L
        {"浓度H+<3C(溶解)+3S(固体)", {{"H+(离子)", 0.05}, {"C(溶解)", 0.01}, {"S(固体)", 0.01}}, pass},
        {"浓度H+<3C(溶解)+3S(固体)", {{"H+(离子)", 0.07}, {"C(溶解)", 0.01}, {"S(固体)", 0.01}}, fail},
        {"浓度H+>2Cu(OH)+(离子)", {{"H+(离子)", 0.05}, {"Cu(OH)+(离子)", 0.02}}, pass},
        {"浓度H+>0.01+2Cu(OH)+(离子)", {{"H+(离子)", 0.045}, {"Cu(OH)+(离子)", 0.02}}, fail},
        {"浓度H+>0.01+3C", {{"H+(离子)", 1}}, CondResult::NoConcentration}, // a formula with no state
        {"浓度H+>0.01+", {{"H+(离子)", 1}}, CondResult::NoConcentration},
        {"浓度H+>0.01+0.02", {{"H+(离子)", 1}}, CondResult::NoConcentration},
        {"浓度H+>1.5C(溶解)", {{"H+(离子)", 1}}, CondResult::NoConcentration}, // whole numbers, as in equations
        {"浓度H+>-0.005+3C(溶解)", {{"H+(离子)", 0.026}, {"C(溶解)", 0.01}}, pass},
        {"浓度H+>-0.005+3C(溶解)", {{"H+(离子)", 0.024}, {"C(溶解)", 0.01}}, fail},
        {"浓度H+<3淀粉(溶解)", {{"H+(离子)", 0.02}, {"淀粉(溶解)", 0.01}}, pass}, // a name in characters
        // A letter O for the nought: no species of that name, but no level.
        {"浓度H+>O.1+3Fe(OH)3胶体(溶解)", {}, CondResult::NoConcentration},
        {"浓度H+>nan+3C(溶解)", {}, CondResult::NoConcentration},
        {"浓度H+>1e999+3C(溶解)", {}, CondResult::NoConcentration},
        {"浓度H+>inf+3C(溶解)", {}, CondResult::NoConcentration},
        {"浓度H+>0.1++3C(溶解)", {}, CondResult::NoConcentration},
        {"浓度H+>0.1+3(溶解)", {}, CondResult::NoConcentration},
        {"浓度H+>0.1+3C-1(溶解)", {}, CondResult::NoConcentration},
        {"浓度H+>0.1+3.C(溶解)", {}, CondResult::NoConcentration},
    };
    const int v = s.Vessel(RQ_SB, 2000, {{"H2O(液体)", 1000 / 18.02}, {"E(溶解)", 0}, {"H+(离子)", 0}});
    calc_rq(s.lab, v);
    const IonCarriers& carriers = lib_index(s.lab).ion_carriers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        for (int k = 0; k < s.Rq(v).yp_count; ++k)
            if (s.Rq(v).yp_name[static_cast<size_t>(k)] != "H2O(液体)")
                s.Rq(v).yp_mol[static_cast<size_t>(k)] = 0;
        for (const auto& [name, mol] : c.held)
            s.SetMol(v, name, mol);
        const double liquid = phase_totals(s.lab, s.Rq(v)).liquid;
        ASSERT_NEAR(liquid, 1000, 2);
        EXPECT_EQ(test_step_condition(parse_step_condition(c.condition), s.Rq(v), 0, &carriers, liquid), c.result);
        EXPECT_EQ(test_search_condition(parse_search_condition(With(Equation({}, {}), c.condition)), s.Rq(v), 0,
                                        &carriers, liquid),
                  c.result);
    }
}

// Runs of tokens joined by "或": the condition passes when every token of
// one run passes, in the search as in every step (a condition with "或" is
// tested token by token, as one with a concentration is). A token that fails
// ends its run, and the tokens after it up to the next "或" are not looked
// at; a bad number looked at is a bad condition; an empty run passes.
TEST(LabReaction, RunsOfTokensJoinedByOrPassWhenOneRunPasses)
{
    SimLab s;
    const CondResult pass = CondResult::Pass, fail = CondResult::Fail;
    struct Case {
        const char* condition;
        int heated;
        double wendu;
        double h; // mol of H+ in 1000 ml
        CondResult result;
    } const cases[] = {
        {"浓度H+>0.1 或 浓度H+<0.01", 0, 20, 0.05, fail},
        {"浓度H+>0.1 或 浓度H+<0.01", 0, 20, 0.2, pass},
        {"浓度H+>0.1 或 浓度H+<0.01", 0, 20, 0.005, pass},
        {"加热 浓度H+>0.1 或 温度>50", 0, 60, 0, pass},
        {"加热 浓度H+>0.1 或 温度>50", 1, 20, 0.2, pass},
        {"加热 浓度H+>0.1 或 温度>50", 1, 20, 0.05, fail},
        {"加热 或 温度>50", 0, 20, 0, fail},
        {"浓度H+>0.1 或 浓度H+>abc", 0, 20, 0.2, pass},
        {"浓度H+>0.1 或 浓度H+>abc", 0, 20, 0.05, CondResult::NoConcentration},
        {"浓度H+>abc 或 浓度H+>0.1", 0, 20, 0.2, CondResult::NoConcentration},
        {"浓度H+<0.01 浓度H+>abc 或 浓度H+>0.1", 0, 20, 0.2, pass},
        {"温度>abc 或 加热", 1, 20, 0, CondResult::NoNumber},
        {"浓度H+>0.1 或", 0, 20, 0, pass},
        {"或", 0, 20, 0, pass},
    };
    const int v = s.Vessel(RQ_SB, 2000, {{"H2O(液体)", 1000 / 18.02}, {"H+(离子)", 0}});
    calc_rq(s.lab, v);
    const IonCarriers& carriers = lib_index(s.lab).ion_carriers;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " heated " + std::to_string(c.heated) + " at " +
                     std::to_string(c.wendu) + ", H+ " + std::to_string(c.h));
        s.Rq(v).heated = c.heated;
        s.Rq(v).wendu = c.wendu;
        s.SetMol(v, "H+(离子)", c.h);
        const double liquid = phase_totals(s.lab, s.Rq(v)).liquid;
        EXPECT_TRUE(parse_step_condition(c.condition).by_tokens);
        EXPECT_EQ(test_step_condition(parse_step_condition(c.condition), s.Rq(v), 0, &carriers, liquid), c.result);
        EXPECT_EQ(test_search_condition(parse_search_condition(With(Equation({}, {}), c.condition)), s.Rq(v), 0,
                                        &carriers, liquid),
                  c.result);
    }
}

// An ion's formula after "无" names the ion in every form: also the
// dissolved species the library splits into it one way, so that a vessel
// without ions can wait for its absence too; the ion's species name names
// the ion alone. In the search as in every step.
TEST(LabReaction, AnIonsAbsenceNamesTheSaltsThatGiveIt)
{
    FANGCHENGSHI split = Equation({{"E(溶解)", 1}}, {{"H+(离子)", 1}, {"OH-(离子)", 1}});
    split.type = "离子";
    const FANGCHENGSHI waits = With(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}), "无OH-");
    SimLab s({split, waits});
    const CondResult pass = CondResult::Pass, fail = CondResult::Fail;
    struct Case {
        const char* condition;
        std::vector<std::pair<const char*, double>> held;
        CondResult result;
        CondResult without_carriers; // tested without the library's carriers
    } const cases[] = {
        {"无OH-", {}, pass, pass},
        {"无OH-", {{"OH-(离子)", 1}}, fail, fail},
        {"无OH-", {{"E(溶解)", 1}}, fail, pass},
        {"无OH-", {{"E(溶解)", 1e-10}}, pass, pass},
        {"无OH-(离子)", {{"E(溶解)", 1}}, pass, pass},
        {"无H+", {{"E(溶解)", 1}}, fail, pass},
        {"无E", {{"E(溶解)", 1}}, fail, fail},
    };
    const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"E(溶解)", 0}, {"OH-(离子)", 0}});
    const IonCarriers& carriers = lib_index(s.lab).ion_carriers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        s.SetMol(v, "E(溶解)", 0);
        s.SetMol(v, "OH-(离子)", 0);
        for (const auto& [name, mol] : c.held)
            s.SetMol(v, name, mol);
        EXPECT_EQ(test_search_condition(parse_search_condition(With(Equation({}, {}), c.condition)), s.Rq(v), 0,
                                        &carriers),
                  c.result);
        EXPECT_EQ(test_step_condition(parse_step_condition(c.condition), s.Rq(v), 0, &carriers), c.result);
        EXPECT_EQ(test_step_condition(parse_step_condition(c.condition), s.Rq(v), 0), c.without_carriers);
    }

    // A vessel without ions: the salt holds the equation back in the search
    // and, listed, in every step.
    const int x = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"A(溶解)", 1}, {"E(溶解)", 1}, {"C(溶解)", 0}});
    s.Rq(x).smart_fcs = 1;
    s.Rq(x).lizi_fcs = 0;
    react_rq(s.lab, x);
    EXPECT_EQ(s.Rq(x).fcs_count, 0);
    EXPECT_EQ(s.Mol(x, "C(溶解)"), 0.0);
    s.SetMol(x, "E(溶解)", 0);
    react_rq(s.lab, x);
    EXPECT_EQ(s.Rq(x).fcs_count, 1);
    EXPECT_GT(s.Mol(x, "C(溶解)"), 0.0);
    const double c = s.Mol(x, "C(溶解)");
    s.SetMol(x, "E(溶解)", 1);
    react_rq(s.lab, x);
    EXPECT_EQ(s.Mol(x, "C(溶解)"), c);
}

// A hydrolysis (tagged "水解") only decides what an indicator shows: the
// search never lists it, and listed by hand it moves nothing.
TEST(LabReaction, AHydrolysisIsNeitherListedNorApplied)
{
    FANGCHENGSHI hydrolysis = Reversible({{"A(溶解)", 1}, {"H2O(液体)", 1}}, {{"C(溶解)", 1}, {"OH-(离子)", 1}}, 1);
    hydrolysis.type = "离子";
    hydrolysis.extra[2] = "水解";
    SimLab s({hydrolysis});
    const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"A(溶解)", 1}});
    s.Rq(v).smart_fcs = 1;
    s.Rq(v).lizi_fcs = 1;
    react_rq(s.lab, v);
    EXPECT_EQ(s.Rq(v).fcs_count, 0);
    EXPECT_EQ(s.Rq(v).yp_count, 2) << "no species appended";
    const int w = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 5}, {"A(溶解)", 1}, {"C(溶解)", 0}, {"OH-(离子)", 0}});
    s.List(w, hydrolysis);
    react_rq(s.lab, w);
    EXPECT_EQ(s.Mol(w, "A(溶解)"), 1.0);
    EXPECT_EQ(s.Mol(w, "C(溶解)"), 0.0);
}

// A concentration whose number is no number, or that names what it reads
// and has no sign, is told once per listed equation and stops the run in
// the search; the equation never reacts.
TEST(LabReaction, AConcentrationThatIsNoNumberIsToldAsSuch)
{
    for (const char* cond : {"浓度>x", "浓度H+=0.08", "浓度H+>O.1+3Fe(OH)3胶体(溶解)"}) {
        SCOPED_TRACE(cond);
        SimLab s({With(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}), cond)});
        const int listed = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"C(溶解)", 0}});
        s.List(listed, s.lab.lib.allfcs[0]);
        react_rq(s.lab, listed);
        react_rq(s.lab, listed);
        EXPECT_EQ(s.Messages(), std::vector<std::string>{kMsgConcentrationNotNumber});
        EXPECT_EQ(s.lab.exp.run_state, kRunning);
        EXPECT_EQ(s.Mol(listed, "A(溶解)"), 1.0);
        const int searched = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}});
        s.Rq(searched).smart_fcs = 1;
        react_rq(s.lab, searched);
        ASSERT_EQ(s.Messages().size(), 2u);
        EXPECT_EQ(s.Messages().back(), kMsgConcentrationNotNumber);
        EXPECT_EQ(s.lab.exp.run_state, kStopped);
        EXPECT_EQ(s.Rq(searched).fcs_count, 0);
    }
}

// --- Pass 1 ------------------------------------------------------------------

// An equation that names a species twice on one side ("NaCl + NaCl", as a
// teacher may write it) is the equation written with a coefficient
// ("2NaCl") to the search and to the step: listed once however many steps
// search again, and taking two NaCl for each Y, also where the NaCl runs
// short (none left, never less than none). With ions or without.
TEST(LabReaction, ASpeciesNamedTwiceOnASideIsOneTermWithTheCoefficientsAdded)
{
    const FANGCHENGSHI twice = Equation({{"NaCl(溶解)", 1}, {"NaCl(溶解)", 1}}, {{"Y(溶解)", 1}});
    const FANGCHENGSHI once = Equation({{"NaCl(溶解)", 2}}, {{"Y(溶解)", 1}});
    for (const int lizi : {0, 1})
        for (const double nacl : {2.0, 0.3}) { // plenty for 8 steps of 0.1 mol; short
            SCOPED_TRACE("ions " + std::to_string(lizi) + ", NaCl " + std::to_string(nacl));
            std::vector<double> left, made;
            for (const FANGCHENGSHI& f : {twice, once}) {
                SimLab s({f});
                s.lab.exp.sim_dt = 0.1; // xi 0.1 mol
                const int v = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 3}, {"NaCl(溶解)", nacl}});
                s.Rq(v).smart_fcs = 1;
                s.Rq(v).lizi_fcs = lizi;
                for (int step = 0; step < 8; ++step)
                    react_rq(s.lab, v);
                EXPECT_EQ(s.Rq(v).fcs_count, 1) << "listed once";
                left.push_back(s.Mol(v, "NaCl(溶解)"));
                made.push_back(s.Mol(v, "Y(溶解)"));
            }
            EXPECT_NEAR(made[0], std::min(0.8, nacl / 2), 1e-12);
            EXPECT_NEAR(left[0], nacl - 2 * made[0], 1e-12);
            EXPECT_GE(left[0], 0);
            EXPECT_EQ(left[0], left[1]) << "as written with a coefficient";
            EXPECT_EQ(made[0], made[1]);
        }
}

TEST(LabReaction, OneWayEquationsTakeTheStepExtentOrUseUpTheLimitingReactant)
{
    SimLab s;
    s.lab.exp.sim_dt = 0.1;
    FANGCHENGSHI f = Equation({{"A(溶解)", 2}, {"B(溶解)", 1}}, {{"C(溶解)", 3}});
    f.speed = 1; // xi = 1 * 0.1 * f(speed 10) = 0.1
    const int plenty = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"B(溶解)", 1}, {"C(溶解)", 0}});
    const int short_a = s.Vessel(RQ_SB, 100, {{"A(溶解)", 0.1}, {"B(溶解)", 1}, {"C(溶解)", 0}});
    s.List(plenty, f);
    s.List(short_a, f);
    react_rq(s.lab, plenty);
    react_rq(s.lab, short_a);
    EXPECT_NEAR(s.Mol(plenty, "A(溶解)"), 0.8, 1e-12);
    EXPECT_NEAR(s.Mol(plenty, "B(溶解)"), 0.9, 1e-12);
    EXPECT_NEAR(s.Mol(plenty, "C(溶解)"), 0.3, 1e-12);
    EXPECT_NEAR(s.Mol(short_a, "A(溶解)"), 0.0, 1e-15);
    EXPECT_NEAR(s.Mol(short_a, "B(溶解)"), 0.95, 1e-12);
    EXPECT_NEAR(s.Mol(short_a, "C(溶解)"), 0.15, 1e-12);
    // Speed 20 multiplies by 10, speed 0 by 0.1.
    s.Rq(plenty).speed = 20;
    react_rq(s.lab, plenty);
    EXPECT_NEAR(s.Mol(plenty, "A(溶解)"), 0.0, 1e-12);
    EXPECT_NEAR(s.Mol(plenty, "B(溶解)"), 0.5, 1e-12);
}

TEST(LabReaction, PrecipitateAndBubblesFollowTheLiquidAndTheReactantFlags)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> reactants;
        std::vector<std::pair<const char*, double>> species;
        double liquid_h;
        bool precipitate, bubbles;
    };
    const Case cases[] = {
        {"dissolved reactants", {{"A(溶解)", 1}}, {{"A(溶解)", 1}}, 1.5, true, true},
        {"a column of exactly 1.0", {{"A(溶解)", 1}}, {{"A(溶解)", 1}}, 1.0, false, true},
        {"a solid reactant first", {{"S(固体)", 1}, {"A(溶解)", 1}}, {{"S(固体)", 1}, {"A(溶解)", 1}}, 5, false, true},
        {"a gaseous reactant first", {{"G(气体)", 1}, {"A(溶解)", 1}}, {{"G(气体)", 1}, {"A(溶解)", 1}}, 5, true,
         false},
        {"a solid after a dissolved one", {{"A(溶解)", 1}, {"S(固体)", 1}}, {{"S(固体)", 1}, {"A(溶解)", 1}}, 5,
         false, true},
        {"a liquid, then a gas", {{"L(液体)", 1}, {"G(气体)", 1}}, {{"L(液体)", 1}, {"G(气体)", 1}}, 5, true, false},
    };
    SimLab s;
    for (const Case& c : cases) {
        s.Reset({});
        const int v = s.Vessel(RQ_SB, 100);
        for (const auto& [name, mol] : c.species)
            s.SetMol(v, name, mol);
        s.SetMol(v, "D(固体)", 0);
        s.SetMol(v, "E(溶解)", 0);
        FANGCHENGSHI f = Equation({}, {{"D(固体)", 1}, {"E(溶解)", 1}, {"H2O(气体)", 1}});
        for (const auto& [name, coef] : c.reactants) {
            f.fyw[static_cast<size_t>(f.fyw_count)] = name;
            f.fyw_xs[static_cast<size_t>(f.fyw_count++)] = coef;
        }
        f.speed = 0.01;
        s.SetMol(v, "H2O(气体)", 0);
        s.List(v, f);
        s.Rq(v).liquid_h = c.liquid_h;
        react_rq(s.lab, v);
        const double formed = s.Mol(v, "D(固体)");
        EXPECT_GT(formed, 0) << c.what;
        EXPECT_EQ(s.Guti(v, "D(固体)") > 0, c.precipitate) << c.what;
        EXPECT_EQ(s.Guti(v, "D(固体)", false) > 0, c.precipitate) << c.what;
        EXPECT_EQ(s.Rq(v).qiti_new > 0, c.bubbles) << c.what;
    }
}

// Iron in copper sulphate forms copper without falling grains, whichever
// reactant the equation lists first.
TEST(LabReaction, IronDisplacesCopperWithoutGrainsInEitherOrder)
{
    for (bool iron_first : {true, false}) {
        SimLab s;
        const int v = s.Vessel(RQ_SB, 100, {{"Fe(固体)", 0.1}, {"CuSO4(溶解)", 0.1}, {"Cu(固体)", 0}, {"FeSO4(溶解)", 0}});
        FANGCHENGSHI f = iron_first ? Equation({{"Fe(固体)", 1}, {"CuSO4(溶解)", 1}}, {{"Cu(固体)", 1}, {"FeSO4(溶解)", 1}})
                                    : Equation({{"CuSO4(溶解)", 1}, {"Fe(固体)", 1}}, {{"Cu(固体)", 1}, {"FeSO4(溶解)", 1}});
        f.speed = 0.1;
        s.List(v, f);
        s.Rq(v).liquid_h = 30;
        react_rq(s.lab, v);
        EXPECT_NEAR(s.Mol(v, "Cu(固体)"), 0.01, 1e-12);
        EXPECT_EQ(s.Guti(v, "Cu(固体)"), 0.0);
    }
}

TEST(LabReaction, ConsumingASolidTakesBackItsPrecipitate)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"D(固体)", 1}, {"C(溶解)", 0}});
    FANGCHENGSHI f = Equation({{"D(固体)", 1}}, {{"C(溶解)", 1}});
    f.speed = 1; // 0.1 mol in the step
    s.List(v, f);
    s.Guti(v, "D(固体)") = 0.3;
    s.Guti(v, "D(固体)", false) = 0.05;
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Guti(v, "D(固体)"), 0.2, 1e-12);
    EXPECT_NEAR(s.Guti(v, "D(固体)", false), -0.05, 1e-12);
    s.Guti(v, "D(固体)") = 0.04; // not more than what is consumed: all of it goes
    s.Guti(v, "D(固体)", false) = 0;
    react_rq(s.lab, v);
    EXPECT_EQ(s.Guti(v, "D(固体)"), 0.0);
    EXPECT_NEAR(s.Guti(v, "D(固体)", false), -0.04, 1e-12);
}

TEST(LabReaction, ThePeakOfPrecipitateFollowsTheTotalUpAndFallsOnlyToZero)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"D(固体)", 1}, {"S(固体)", 1}});
    s.Guti(v, "D(固体)") = 0.2;
    s.Guti(v, "S(固体)") = 0.1;
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Rq(v).guti_peak, 0.3, 1e-15);
    s.Guti(v, "D(固体)") = 0.1;
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Rq(v).guti_peak, 0.3, 1e-15);
    s.Guti(v, "D(固体)") = 0;
    s.Guti(v, "S(固体)") = 5e-11;
    react_rq(s.lab, v);
    EXPECT_EQ(s.Rq(v).guti_peak, 0.0);
}

// --- The passes ----------------------------------------------------------------

TEST(LabReaction, PassesRunOneWayThenReversibleThenTheWaterIonisation)
{
    // A one-way equation listed after a reversible one still comes first:
    // it forms the C that the reversible one then shares with E.
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 5}, {"A(溶解)", 0.01}, {"C(溶解)", 0}, {"E(溶解)", 0}});
    s.Rq(v).yp_ml[0] = 90;
    s.List(v, Reversible({{"C(溶解)", 1}}, {{"E(溶解)", 1}}, 1, 1e6));
    s.List(v, Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}));
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "A(溶解)"), 0, 1e-15);
    EXPECT_NEAR(s.Mol(v, "E(溶解)"), 0.005, 1e-6);

    // The water ionisation is settled after the other reversible equations:
    // listed first, it still sees the H+ that the other one forms.
    SimLab w;
    const int u = w.Vessel(RQ_SB, 100, {{"H2O(液体)", 5}, {"H+(离子)", 0}, {"OH-(离子)", 0}, {"A(溶解)", 0.01}});
    w.Rq(u).yp_ml[0] = 90;
    FANGCHENGSHI water = Reversible({{"H2O(液体)", 1}}, {{"H+(离子)", 1}, {"OH-(离子)", 1}}, 1.8e-16, 1e6);
    water.extra[2] = "水的电离";
    w.List(u, water);
    w.List(u, Reversible({{"A(溶解)", 1}}, {{"H+(离子)", 1}}, 1e9, 1e6)); // a strong acid
    FANGCHENGSHI tagged_one_way = Equation({{"A(溶解)", 1}}, {{"E(溶解)", 1}});
    tagged_one_way.extra[2] = "水的电离";
    tagged_one_way.speed = 1e6;
    w.List(u, tagged_one_way);
    w.SetMol(u, "E(溶解)", 0);
    react_rq(w.lab, u);
    const double h = w.Mol(u, "H+(离子)") / 90 * 1000, oh = w.Mol(u, "OH-(离子)") / 90 * 1000;
    EXPECT_NEAR(h, 0.01 / 90 * 1000, 1e-6);
    EXPECT_NEAR(h * oh / (w.Mol(u, "H2O(液体)") / 90 * 1000), 1.8e-16, 1.8e-16 * 2e-4);
    EXPECT_EQ(w.Mol(u, "E(溶解)"), 0.0); // a one-way equation with the tag never reacts
}

TEST(LabReaction, ReversibleEquationsSettleAtTheirDegreeOrMoveByTheStepExtent)
{
    SimLab s;
    s.lab.exp.sim_dt = 0.1;
    // Fast: settled within the tolerance in one call.
    const int fast = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 5}, {"A(溶解)", 1}, {"B(溶解)", 0}});
    s.Rq(fast).yp_ml[0] = 100;
    s.List(fast, Reversible({{"A(溶解)", 1}}, {{"B(溶解)", 1}}, 2, 1e6));
    react_rq(s.lab, fast);
    EXPECT_NEAR(s.Mol(fast, "B(溶解)") / s.Mol(fast, "A(溶解)"), 2, 2 * 1e-4);
    EXPECT_NEAR(s.Mol(fast, "A(溶解)") + s.Mol(fast, "B(溶解)"), 1, 1e-12);
    // Slow: moves by the step extent only.
    const int slow = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 5}, {"A(溶解)", 1}, {"B(溶解)", 0}});
    s.Rq(slow).yp_ml[0] = 100;
    s.List(slow, Reversible({{"A(溶解)", 1}}, {{"B(溶解)", 1}}, 2, 0.05));
    react_rq(s.lab, slow);
    EXPECT_NEAR(s.Mol(slow, "B(溶解)"), 0.005, 1e-15);
    // Both sides gone: nothing moves. Reactants at 0 in a liquid with the
    // products present: backwards.
    const int none = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 5}, {"A(溶解)", 0}, {"B(溶解)", 0}});
    s.Rq(none).yp_ml[0] = 100;
    s.List(none, Reversible({{"A(溶解)", 1}}, {{"B(溶解)", 1}}, 2, 1e6));
    react_rq(s.lab, none);
    EXPECT_EQ(s.Mol(none, "A(溶解)"), 0.0);
    const int back = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 5}, {"A(溶解)", 0}, {"B(溶解)", 0.3}});
    s.Rq(back).yp_ml[0] = 100;
    s.List(back, Reversible({{"A(溶解)", 1}}, {{"B(溶解)", 1}}, 2, 1e6));
    react_rq(s.lab, back);
    EXPECT_NEAR(s.Mol(back, "A(溶解)"), 0.1, 1e-5);
}

// A solid takes part in an equilibrium as a pure solid: it counts 1,
// however much of it there is and whatever else is solid, so the gases
// alone set where the equilibrium lies (G over H2O at 2). A side whose solid
// is used up moves no further.
TEST(LabReaction, ASolidCountsOneInAnEquilibrium)
{
    struct Case {
        const char* what;
        double s, d, g, steam; // mol of S(固体), D(固体), G(气体), H2O(气体)
        double steam_after;
    };
    const Case cases[] = {
        {"little solid", 0.5, 0.001, 0.3, 0, 0.1},
        {"much solid, its product too", 5, 3, 0.3, 0, 0.1},
        {"from the other side", 5, 3, 0, 0.3, 0.1},
        {"the solid runs out", 0.05, 0, 0.3, 0, 0.05},
        {"nothing of the product to go back", 0.5, 0, 0.1, 0.2, 0.2},
    };
    for (const Case& c : cases) {
        SimLab s;
        const int v = s.Vessel(RQ_SB, 100,
                               {{"S(固体)", c.s}, {"G(气体)", c.g}, {"D(固体)", c.d}, {"H2O(气体)", c.steam}});
        calc_all_rq(s.lab);
        s.List(v, Reversible({{"S(固体)", 1}, {"G(气体)", 1}}, {{"D(固体)", 1}, {"H2O(气体)", 1}}, 0.5, 1e6));
        react_rq(s.lab, v);
        EXPECT_NEAR(s.Mol(v, "H2O(气体)"), c.steam_after, 1e-4 * c.steam_after) << c.what;
        EXPECT_NEAR(s.Mol(v, "G(气体)") + s.Mol(v, "H2O(气体)"), c.g + c.steam, 1e-12) << c.what;
        EXPECT_GE(s.Mol(v, "S(固体)"), 0) << c.what;
        EXPECT_GE(s.Mol(v, "D(固体)"), 0) << c.what;
    }
}

// Amounts of about 1e-99 mol cannot be settled to the tolerance: the
// halving ends once its size has run down to 1e-100, long before the cap.
TEST(LabReaction, AReversibleEquationEndsAtTheResolutionOfItsAmounts)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 5}, {"A(溶解)", 1e-99}, {"B(溶解)", 3e-99}});
    s.Rq(v).yp_ml[0] = 100;
    s.List(v, Reversible({{"A(溶解)", 1}}, {{"B(溶解)", 1}}, 1, 1e6));
    react_rq(s.lab, v);
    const ReactStats& stats = lab_sim_state(s.lab).stats;
    EXPECT_EQ(stats.capped, 0);
    EXPECT_LT(stats.most_iterations, 1000);
    EXPECT_NEAR(s.Mol(v, "B(溶解)") / s.Mol(v, "A(溶解)"), 1, 0.1);
    EXPECT_NEAR(s.Mol(v, "A(溶解)") + s.Mol(v, "B(溶解)"), 4e-99, 1e-110);
}

TEST(LabReaction, ListedEquationsApplyWhateverTheSearchWouldSay)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"C(溶解)", 0}, {"E(溶解)", 0}, {"B(溶解)", 0}});
    s.List(v, With(Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}), "", "离子")); // ionic, option off
    s.List(v, With(Equation({{"A(溶解)", 1}}, {{"E(溶解)", 1}}), "高温"));      // cold
    s.List(v, With(Equation({{"A(溶解)", 1}}, {{"B(溶解)", 1}}), "点燃"));
    s.List(v, Equation({{"A(溶解)", 1}}, {{"G(气体)", 1}})); // G is not in the list: skipped, not appended
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "C(溶解)"), 0.1, 1e-12);
    EXPECT_NEAR(s.Mol(v, "E(溶解)"), 0.1, 1e-12);
    EXPECT_EQ(s.Mol(v, "B(溶解)"), 0.0);
    EXPECT_EQ(find_rq_yp(s.Rq(v), "G(气体)"), -1);
    EXPECT_EQ(s.Rq(v).wendu, 20.0); // the heat of reaction is not applied
}

// The vessel dialog edits lists and species between steps; the next step
// applies what the object holds then.
TEST(LabReaction, EditsBetweenStepsAreReadAfresh)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"C(溶解)", 0}, {"E(溶解)", 0}});
    RONGQI& r = s.Rq(v);
    s.List(v, Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}));
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "C(溶解)"), 0.1, 1e-12);
    // Each edit gives the vessel a new revision, as the vessel dialog does.
    r.fcs[0].scw[0] = "E(溶解)"; // another product
    changed_setting(r);
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "E(溶解)"), 0.1, 1e-12);
    std::swap(r.yp_name[1], r.yp_name[2]); // the same species in another order
    std::swap(r.yp_mol[1], r.yp_mol[2]);
    r.fcs[0].fyw_xs[0] = 2;
    changed_setting(r);
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "A(溶解)"), 0.6, 1e-12);
    EXPECT_NEAR(s.Mol(v, "E(溶解)"), 0.2, 1e-12);
    r.fcs[0].condition = "点燃";
    changed_setting(r);
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "A(溶解)"), 0.6, 1e-12);
    r.fcs[0].condition = "";
    r.fcs[0].mode = "可逆";
    r.fcs[0].balance = 1e-9;
    changed_setting(r);
    react_rq(s.lab, v); // no liquid: no concentrations, nothing moves
    EXPECT_NEAR(s.Mol(v, "A(溶解)"), 0.6, 1e-12);
    r.fcs_count = 0;
    changed_setting(r);
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "A(溶解)"), 0.6, 1e-12);
}

#ifndef NDEBUG
// What the simulation derives for an object's revision stands for its
// species names, its listed equations, whole, and its two equation
// options: the test build catches an edit of any of them that gives the
// object no new revision.
TEST(LabReaction, AnEditWithoutANewRevisionIsCaughtInTheTestBuild)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"C(溶解)", 0}});
    RONGQI& r = s.Rq(v);
    s.List(v, Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}}));
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"智能 toggled", [&] { r.smart_fcs = 1 - r.smart_fcs; }},
        {"离子 toggled", [&] { r.lizi_fcs = 1 - r.lizi_fcs; }},
        {"a species renamed", [&] { r.yp_name[1] = "E(溶解)"; }},
        {"an equation's degree", [&] { r.fcs[0].balance += 1; }},
        {"an equation's type", [&] { r.fcs[0].type = "离子"; }},
        {"an equation's speed", [&] { r.fcs[0].speed *= 2; }},
        {"an amount, which the revision does not stand for", [&] { r.yp_mol[0] = 0.5; }},
    };
    for (const auto& [what, edit] : edits) {
        const RqSimState& st = rq_layout(s.lab, r);
        ASSERT_TRUE(revision_holds(st, r)) << what;
        edit();
        EXPECT_EQ(revision_holds(st, r), std::string(what).starts_with("an amount")) << what;
        changed_setting(r);
        EXPECT_TRUE(revision_holds(rq_layout(s.lab, r), r)) << what << ": derived afresh";
    }
}
#endif

TEST(LabReaction, AnEquationOfNeitherModeIsAppliedByBothPasses)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 5}, {"A(溶解)", 1}, {"B(溶解)", 0}});
    s.Rq(v).yp_ml[0] = 100;
    FANGCHENGSHI f = Reversible({{"A(溶解)", 1}}, {{"B(溶解)", 1}}, 1e6, 1);
    f.mode = "其他";
    s.List(v, f);
    react_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "B(溶解)"), 0.2, 1e-12);
}

// Odd library data: each call ends within the iteration cap and leaves
// finite amounts that calc_rq accepts.
TEST(LabReaction, OddEquationsEndWithFiniteAmounts)
{
    struct Case {
        const char* what;
        FANGCHENGSHI eq;
        double liquid_ml = 100;
    };
    auto rev = [](double balance, double speed) { return Reversible({{"A(溶解)", 1}}, {{"B(溶解)", 1}}, balance, speed); };
    FANGCHENGSHI coef0 = rev(2, 1e6);
    coef0.fyw_xs[0] = 0;
    FANGCHENGSHI coef_neg = rev(2, 1e6);
    coef_neg.scw_xs[0] = -1;
    FANGCHENGSHI one_way0 = Equation({{"A(溶解)", 0}, {"E(溶解)", 1}}, {{"B(溶解)", -1}});
    one_way0.speed = 1e6;
    FANGCHENGSHI empty_r = Reversible({}, {{"B(溶解)", 1}}, 2, 1e6);
    FANGCHENGSHI empty_p = Reversible({{"A(溶解)", 1}}, {}, 2, 1e6);
    FANGCHENGSHI empty_one_way = Equation({}, {{"B(溶解)", 1}});
    empty_one_way.speed = 1;
    FANGCHENGSHI water_solid = Reversible({{"A(溶解)", 1}}, {{"S(固体)", 1}}, 2, 1e6);
    FANGCHENGSHI other_state = Reversible({{"A(溶解)", 1}}, {{"酚酞(指示剂)", 1}}, 2, 1e6);
    const Case cases[] = {
        {"coefficient 0", coef0},
        {"coefficient -1", coef_neg},
        {"one-way with 0 and -1", one_way0},
        {"no reactants", empty_r},
        {"no products", empty_p},
        {"one-way without reactants", empty_one_way},
        {"balance 0", rev(0, 1e6)},
        {"balance NaN", rev(kNaN, 1e6)},
        {"balance +inf", rev(kInf, 1e6)},
        {"balance -1", rev(-1, 1e6)},
        {"speed 0", rev(2, 0)},
        {"speed NaN", rev(2, kNaN)},
        {"speed +inf", rev(2, kInf)},
        {"speed -5", rev(2, -5)},
        {"a phase of 0 ml", rev(2, 1e6), 0},
        {"an empty solid phase", water_solid},
        {"a species of no named state", other_state},
    };
    SimLab s;
    for (const Case& c : cases) {
        s.Reset({});
        const int v = s.Vessel(RQ_SB, 100,
                               {{"H2O(液体)", 5}, {"A(溶解)", 0.5}, {"B(溶解)", 0.5}, {"E(溶解)", 0.5}, {"S(固体)", 0},
                                {"酚酞(指示剂)", 0.1}});
        s.Rq(v).yp_ml[0] = c.liquid_ml;
        s.List(v, c.eq);
        for (int step = 0; step < 20; ++step)
            react_rq(s.lab, v);
        const ReactStats& stats = lab_sim_state(s.lab).stats;
        EXPECT_LE(stats.most_iterations, kMaxHalvingIterations) << c.what;
        // Even an infinite degree ends when the halving runs down to 1e-100.
        EXPECT_EQ(stats.capped, 0) << c.what;
        const RONGQI& r = s.Rq(v);
        for (int k = 0; k < r.yp_count; ++k) {
            EXPECT_TRUE(std::isfinite(r.yp_mol[k])) << c.what << ' ' << r.yp_name[k];
            EXPECT_GE(r.yp_mol[k], -1e-10) << c.what << ' ' << r.yp_name[k];
        }
        if (std::string(c.what).starts_with("speed")) {
            EXPECT_EQ(s.Mol(v, "A(溶解)"), 0.5) << c.what; // a speed that is no positive number moves nothing
        }
    }
}

} // namespace
} // namespace tesmora
