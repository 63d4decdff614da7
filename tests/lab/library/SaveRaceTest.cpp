// Two reactbench programs whose users press 保存 in the equation editor at
// the same instant, round after round: each save finds the other's and
// merges with it, so that no equation either of them added is lost and no
// save asks.
#include "LibraryKit.h"
#include "lab/SaveRace.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace tesmora {
namespace {

using namespace lab;

class SaveRace : public libkit::LabFixture {
protected:
    // The shipped equation library cut to its first equations, so that a
    // round of saves takes a moment only.
    void ShortenEquationLibrary()
    {
        while (lab.lib.allfcs_count() > 150)
            lab.lib.allfcs.remove(lab.lib.allfcs_count() - 1);
        ASSERT_TRUE(save_fcs_lib(lab.lib, FcsFile()).ok);
    }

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
        EXPECT_EQ(test::FolderNames(res), (std::set<std::string>{"allyp.txt", "allfcs.txt"})) << "nothing left";
    }
}

// A hand-in folder (mode 1733, the teacher's) holding a pupil's library,
// which the teacher and the pupil save in a loop, or the pupil in two
// programs, while a classmate fills the names earlier versions locked (a
// link to the library, a folder, a FIFO, a file nobody may read), takes
// the pupil's private temporary folder's name where XDG_RUNTIME_DIR is
// unset, or keeps flipping the mode of a look-alike of the old lock file or
// renaming it away and back. No equation is lost, and nothing is left in
// the temporary folder.
TEST_F(SaveRace, NothingAClassmateDoesInAHandInFolderLosesASave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    UseShippedLibraries();
    ShortenEquationLibrary();
    const test::RaceUser pupil = test::Nobody(), teacher{0, 0};
    constexpr uid_t classmate = 41003;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string tmp = dir / "tmp";
    std::filesystem::create_directory(tmp);
    ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
    test::EnvOverride runtime("XDG_RUNTIME_DIR", std::nullopt), tmpdir("TMPDIR", tmp);
    auto his = [&](const std::string& n) { ASSERT_EQ(::lchown(n.c_str(), classmate, classmate), 0); };
    auto old_name = [](const std::string& res, int n) {
        return res + (n <= 1 ? std::string("/.~tesmora-save.lock") : "/.~tesmora-save." + std::to_string(n) + ".lock");
    };
    auto fill_every_name = [&](const std::string& res) {
        std::filesystem::create_symlink("allfcs.txt", old_name(res, 1));
        std::filesystem::create_directory(old_name(res, 2));
        ASSERT_EQ(::mkfifo(old_name(res, 3).c_str(), 0600), 0);
        test::WriteBytes(old_name(res, 4), "");
        ::chmod(old_name(res, 4).c_str(), 0);
        for (int n = 1; n <= 4; ++n)
            his(old_name(res, n));
    };
    auto look_alike = [&](const std::string& res) {
        test::WriteBytes(old_name(res, 1), "");
        ::chmod(old_name(res, 1).c_str(), 0444);
        his(old_name(res, 1));
    };
    const struct {
        const char* what;
        test::RaceUser a, b;
        std::function<void(const std::string&)> plant, meanwhile;
    } cases[] = {
        {"every old lock name filled", teacher, pupil, fill_every_name, {}},
        {"one pupil's two programs, his private folder's name taken too", pupil, pupil,
         [&](const std::string& res) {
             fill_every_name(res);
             const std::string taken = tmp + "/tesmora-" + std::to_string(pupil.uid);
             std::filesystem::create_directory(taken);
             his(taken);
         },
         {}},
        {"a look-alike whose mode flips", teacher, pupil, look_alike,
         [&](const std::string& res) {
             for (const mode_t m : {0644, 0444})
                 ::chmod(old_name(res, 1).c_str(), m);
         }},
        {"a look-alike renamed away and back", teacher, pupil, look_alike,
         [&](const std::string& res) {
             std::filesystem::rename(old_name(res, 1), res + "/away");
             std::this_thread::sleep_for(std::chrono::milliseconds(1));
             std::filesystem::rename(res + "/away", old_name(res, 1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string app_dir = dir / "handin", res = app_dir + "/res";
        std::filesystem::remove_all(app_dir);
        std::filesystem::create_directories(res);
        for (const char* name : {"allyp.txt", "allfcs.txt"}) {
            const std::string file = res + "/" + name;
            std::filesystem::copy_file(dir / ("res/" + std::string(name)), file);
            ASSERT_EQ(::chown(file.c_str(), pupil.uid, pupil.gid), 0);
        }
        c.plant(res);
        const std::set<std::string> in_tmp = test::FolderNames(tmp);
        ASSERT_EQ(::chmod(res.c_str(), 01733), 0);
        std::atomic<bool> racing{true};
        std::thread classmate_acts([&] {
            while (c.meanwhile && racing) {
                c.meanwhile(res);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        ExpectNoLoss(app_dir, 20, {c.a, c.b});
        racing = false;
        classmate_acts.join();
        EXPECT_EQ(test::FolderNames(tmp), in_tmp);
        std::filesystem::remove_all(tmp + "/tesmora-" + std::to_string(pupil.uid));
    }
}

} // namespace
} // namespace tesmora
