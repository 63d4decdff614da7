// How far equations move their species, alone: the one rule of a one-way
// equation, and the solver that settles equilibria together.
#include "lab/sim/EquationExtent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

ResolvedSide SideOf(std::initializer_list<SideEntry> terms)
{
    ResolvedSide s;
    for (const SideEntry& t : terms)
        s.push_back(t);
    return s;
}

// A step's extent where every reactant holds enough for it; else the
// limiting reactant's amount over its coefficient, used up; nothing where a
// reactant holds none or less, or where nothing bounds it.
TEST(LabEquationExtent, AOneWayEquationRunsByTheStepOrUsesUpItsLimitingReactant)
{
    const ResolvedSide r = SideOf({{0, 2, YpPhase::Dissolved}, {1, 1, YpPhase::Dissolved}});
    const ResolvedSide p = SideOf({{2, 3, YpPhase::Dissolved}});
    struct Case {
        std::vector<double> mol;
        double xi;
        double extent;
    } const cases[] = {
        {{1, 1, 0}, 0.1, 0.1},    // enough of both
        {{0.1, 1, 0}, 0.1, 0.05}, // A limits: 0.1 / 2
        {{1, 0.02, 0}, 0.1, 0.02},
        {{1, 0.5, 0}, kUnbounded, 0.5}, // as far as it goes
        {{0, 1, 0}, 0.1, 0},
        {{-1e-12, 1, 0}, 0.1, 0},
        {{1, 1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> mol = c.mol;
        auto at = [&](int k) -> double& { return mol[static_cast<size_t>(k)]; };
        int taken = 0, formed = 0;
        const double ext = run_one_way(
            r, p, c.xi, at, [&](const SideEntry&, double) { ++taken; }, [&](const SideEntry&, double) { ++formed; });
        EXPECT_DOUBLE_EQ(ext, c.extent) << c.mol[0] << ", " << c.mol[1] << " at " << c.xi;
        EXPECT_DOUBLE_EQ(mol[0], c.mol[0] - 2 * ext);
        EXPECT_DOUBLE_EQ(mol[1], c.mol[1] - ext);
        EXPECT_DOUBLE_EQ(mol[2], 3 * ext);
        EXPECT_EQ(taken, ext > 0 ? 2 : 0);
        EXPECT_EQ(formed, ext > 0 ? 1 : 0);
    }
    EXPECT_EQ(one_way_extent(ResolvedSide{}, 0.1, [](int) { return 0.0; }), 0.1) << "no reactant: the step";
    EXPECT_EQ(one_way_extent(ResolvedSide{}, kUnbounded, [](int) { return 0.0; }), 0) << "nothing bounds it";
}

// A weak acid in a litre of water settles to its degree, its total kept,
// from either end of its reach: all acid, or all ions.
TEST(LabEquationExtent, EquilibriaSettleToTheirDegreeFromEitherEnd)
{
    auto acid = std::make_shared<std::vector<EquilibriumEquation>>();
    EquilibriumEquation e;
    e.reactants = SideOf({{0, 1, YpPhase::Dissolved}});
    e.products = SideOf({{1, 1, YpPhase::Ion}, {2, 1, YpPhase::Ion}});
    e.log_balance = std::log(1.8e-5);
    e.ionic = true;
    acid->push_back(e);
    const std::vector<YpPhase> phase = {YpPhase::Dissolved, YpPhase::Ion, YpPhase::Ion};
    Phases v;
    v.liquid = 1000;
    const double x = (-1.8e-5 + std::sqrt(1.8e-5 * 1.8e-5 + 4 * 1.8e-5 * 0.1)) / 2; // x^2 / (0.1 - x) = Ka
    for (const std::vector<double>& from : {std::vector<double>{0.1, 0, 0}, std::vector<double>{0, 0.1, 0.1}}) {
        std::vector<double> mol = from;
        EquilibriumWork work;
        ASSERT_TRUE(settle_equilibria(acid, phase, v, mol, work)) << from[0];
        EXPECT_NEAR(mol[1], x, 1e-12 * x) << from[0];
        EXPECT_NEAR(mol[0] + mol[2], 0.1, 1e-15);
        EXPECT_NEAR(mol[1] * mol[2] / mol[0], 1.8e-5, 1e-9 * 1.8e-5);
    }
    // Without liquid nothing settles in solution, and the amounts stay.
    std::vector<double> dry = {0.1, 0, 0};
    EquilibriumWork work;
    EXPECT_TRUE(settle_equilibria(acid, phase, Phases{}, dry, work));
    EXPECT_EQ(dry, (std::vector<double>{0.1, 0, 0}));
}

} // namespace
} // namespace tesmora
