// Two reactbench programs whose users press 保存 in the equation editor at
// the same instant, round after round: each save finds the other's and
// merges with it, so that no equation either of them added is lost and no
// save asks.
#include "LibraryKit.h"
#include "lab/SaveRace.h"

#include <algorithm>

namespace tesmora {
namespace {

using namespace lab;

class SaveRace : public libkit::LabFixture {};

TEST_F(SaveRace, TwoProgramsSavingTheLibraryAtOnceLoseNoEquation)
{
    UseShippedLibraries();
    const int before = lab.lib.allfcs_count();
    constexpr int kRounds = 40;
    const std::vector<test::RaceRun> runs = test::RunTogether(
        {{TESMORA_SAVE_RACE, "equations", lab.app_dir, "A", std::to_string(kRounds)},
         {TESMORA_SAVE_RACE, "equations", lab.app_dir, "B", std::to_string(kRounds)}},
        dir.path().string());
    for (const test::RaceRun& run : runs)
        EXPECT_EQ(run.status, 0) << run.err;
    Laboratory reread;
    ASSERT_TRUE(load_fcs_lib(reread.lib, FcsFile()).empty());
    std::vector<std::string> missing;
    for (const char* name : {"A", "B"})
        for (int round = 0; round < kRounds; ++round) {
            const std::string reactant = std::string(name) + "R" + std::to_string(round) + "(固体)";
            if (std::none_of(reread.lib.allfcs.begin(), reread.lib.allfcs.end(),
                             [&](const FANGCHENGSHI& f) { return f.fyw[0] == reactant; }))
                missing.push_back(reactant);
        }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(reread.lib.allfcs_count(), before + 2 * kRounds);
}

} // namespace
} // namespace tesmora
