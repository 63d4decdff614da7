// Two reactbench programs whose users press 保存 in the equation editor at
// the same instant, round after round: each save finds the other's and
// merges with it, so that no equation either of them added is lost and no
// save asks.
#include "LibraryKit.h"
#include "lab/SaveRace.h"
#include "platform/SaveLock.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace tesmora {
namespace {

using namespace lab;

class SaveRace : public libkit::LabFixture {
protected:
    // Runs two programs that each add `rounds` equations to the library of
    // the program folder `app_dir` and save it, each as its user (none:
    // this one), and checks that no equation is lost.
    void ExpectNoLoss(const std::string& app_dir, int rounds,
                      const std::vector<std::optional<test::RaceUser>>& users = {})
    {
        Laboratory before;
        EXPECT_TRUE(load_fcs_lib(before.lib, lib_path(app_dir, kFcsLibRelPath)).empty());
        const std::vector<test::RaceRun> runs = test::RunTogether(
            {{TESMORA_SAVE_RACE, "equations", app_dir, "A", std::to_string(rounds)},
             {TESMORA_SAVE_RACE, "equations", app_dir, "B", std::to_string(rounds)}},
            dir.path().string(), users);
        for (const test::RaceRun& run : runs)
            EXPECT_EQ(run.status, 0) << run.err;
        Laboratory reread;
        EXPECT_TRUE(load_fcs_lib(reread.lib, lib_path(app_dir, kFcsLibRelPath)).empty());
        std::vector<std::string> missing;
        for (const char* name : {"A", "B"})
            for (int round = 0; round < rounds; ++round) {
                const std::string reactant = std::string(name) + "R" + std::to_string(round) + "(固体)";
                if (std::none_of(reread.lib.allfcs.begin(), reread.lib.allfcs.end(),
                                 [&](const FANGCHENGSHI& f) { return f.fyw[0] == reactant; }))
                    missing.push_back(reactant);
            }
        EXPECT_EQ(reread.lib.allfcs_count(), before.lib.allfcs_count() + 2 * rounds - static_cast<int>(missing.size()));
        EXPECT_TRUE(missing.empty()) << missing.size() << " of " << 2 * rounds << " lost, the first "
                                     << missing.front();
    }
};

TEST_F(SaveRace, TwoProgramsSavingTheLibraryAtOnceLoseNoEquation)
{
    UseShippedLibraries();
    ExpectNoLoss(lab.app_dir, 40);
}

// Saves take turns in every folder their users may write in, also in one
// they may not list: the user's own folder of mode 0300 (write and pass
// through only), and a folder of mode 0733 whose owner lists it while
// everybody else may only write in it, with one program its owner's and the
// other another user's. Both sides of a folder agree on what they lock: its
// lock file, which stays.
TEST_F(SaveRace, SavesTakeTurnsInAFolderTheirUsersMayNotList)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    UseShippedLibraries();
    const test::RaceUser nobody = test::Nobody(), root{0, 0};
    const struct {
        mode_t mode;
        test::RaceUser owner, a, b;
    } folders[] = {
        {0300, nobody, nobody, nobody},
        {0733, root, root, nobody},
    };
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    for (const auto& f : folders) {
        SCOPED_TRACE(std::to_string(f.mode >> 6) + std::to_string((f.mode >> 3) & 7) + std::to_string(f.mode & 7));
        const std::string app_dir = dir / ("folder" + std::to_string(f.mode));
        const std::string res = app_dir + "/res";
        std::filesystem::create_directories(res);
        ASSERT_EQ(::chmod(app_dir.c_str(), 0755), 0);
        for (const char* name : {"allyp.txt", "allfcs.txt"}) {
            const std::string file = res + "/" + name;
            std::filesystem::copy_file(dir / ("res/" + std::string(name)), file);
            // The library is the user's: no question who it belongs to.
            ASSERT_EQ(::chown(file.c_str(), nobody.uid, nobody.gid), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        }
        ASSERT_EQ(::chown(res.c_str(), f.owner.uid, f.owner.gid), 0);
        ASSERT_EQ(::chmod(res.c_str(), f.mode), 0);
        ExpectNoLoss(app_dir, 25, {f.a, f.b});
        ::chmod(res.c_str(), 0755);
        // The lock file both sides took turns on stays, and nothing else.
        EXPECT_EQ(test::FolderNames(res), (std::set<std::string>{"allyp.txt", "allfcs.txt", platform::kSaveLockFileName}));
    }
}

} // namespace
} // namespace tesmora
