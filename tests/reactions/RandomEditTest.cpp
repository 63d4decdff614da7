// Random editing through the engine's public functions, as a user of molforge
// edits: every edit keeps the edited molecule consistent (bonds at both ends,
// unique names, carbons with four bonds, hydrogens and halogens with one),
// a refused edit changes nothing, and no target mark is left behind. The
// benchmark runs the same edits for far longer (bench/EngineEditBench.cpp).
#include "fuzz/EngineEdits.h"

#include <gtest/gtest.h>

#include <memory>

namespace tesmora {
namespace {

TEST(RandomEdits, EveryEditKeepsTheMoleculeConsistent)
{
    constexpr int kSteps = 10000;
    for (const uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        auto table = std::make_unique<MoleculeTable>();
        fuzz::EngineEditRun run(*table);
        fuzz::RandomChoices choices(seed);
        for (int i = 0; i < kSteps; ++i)
            ASSERT_TRUE(run.Step(choices)) << run.fault();

        // The run went down every road, the faulty ones included.
        const fuzz::EditCounts& c = run.counts();
        for (int k = 0; k < fuzz::EditCounts::kKinds; ++k)
            EXPECT_GT(c.changed[k], 0) << "edit kind " << k;
        EXPECT_GT(c.triplesDeleted, 0);
    }
}

} // namespace
} // namespace tesmora
