// The lock a save holds from its look at the file to the rename: a second
// save of a file in the same folder waits for it, shows that it waits, and
// gives up after its wait; in a folder all its writers may list, the lock
// leaves nothing in it, elsewhere a lock file that stays; a missing folder
// does not stop a save (it says why itself); no box is shown while the
// lock is held.
#include "platform/SaveLock.h"

#include "platform/FileWrite.h"
#include "support/AccessLists.h"
#include "support/OtherUser.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/stat.h>

using namespace tesmora::platform;
using tesmora::test::ScratchDir;
using namespace std::chrono_literals;

TEST(SaveLock, ASecondSaveInTheFolderWaitsForTheFirst)
{
    ScratchDir dir{"savelock"};
    ScratchDir other{"savelock2"};
    std::filesystem::create_directory(dir.path() / "sub");
    tesmora::test::WriteBytes(dir / "a.cem", "x");
    {
        SaveLock first(dir / "a.cem");
        ASSERT_TRUE(first.ok());
        EXPECT_TRUE(first.held());
        // Another file of the folder, also one not there yet: it waits, and
        // gives up after its wait.
        const auto start = std::chrono::steady_clock::now();
        SaveLock second(dir / "new.cem", 50ms);
        EXPECT_FALSE(second.ok());
        EXPECT_FALSE(second.held());
        EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
        // A link in another folder that leads here is the same folder.
        std::filesystem::create_symlink(dir / "a.cem", other / "link.cem");
        EXPECT_FALSE(SaveLock(other / "link.cem", 20ms).ok());
        // Other folders are not held up.
        EXPECT_TRUE(SaveLock(dir / "sub/a.cem", 0ms).held());
        EXPECT_TRUE(SaveLock(other / "a.cem", 0ms).held());
        // Let go while the user is asked: another save goes through; taken
        // again afterwards.
        first.Unlock();
        EXPECT_TRUE(SaveLock(dir / "a.cem", 0ms).held());
        EXPECT_TRUE(first.Relock());
        EXPECT_FALSE(SaveLock(dir / "a.cem", 0ms).ok());
        // One that waits gets it as soon as the first lets go.
        std::thread release([&] {
            std::this_thread::sleep_for(30ms);
            first.Unlock();
        });
        EXPECT_TRUE(SaveLock(dir / "a.cem", 5s).held());
        release.join();
    }
    EXPECT_EQ(dir.FileCount(), 2) << "the file and the folder in it only: no lock file";
    // No folder to lock: the save goes on and finds its own fault.
    SaveLock nowhere(dir / "missing/a.cem", 0ms);
    EXPECT_TRUE(nowhere.ok());
    EXPECT_FALSE(nowhere.held());
}

namespace {

// What a window is shown of a save that waits.
struct RecordedWaits : SaveWaitView {
    std::vector<std::string> texts;
    std::vector<std::chrono::milliseconds> waited, limits;
    int over = 0;
    void Waiting(const std::string& text, std::chrono::milliseconds w, std::chrono::milliseconds limit) override
    {
        texts.push_back(text);
        waited.push_back(w);
        limits.push_back(limit);
    }
    void WaitOver() override { ++over; }
};

class ScopedWaitView {
public:
    explicit ScopedWaitView(SaveWaitView& v) : previous_(SetSaveWaitView(&v)) {}
    ~ScopedWaitView() { SetSaveWaitView(previous_); }

private:
    SaveWaitView* previous_;
};

} // namespace

// A save that waits for another save of its folder tells the window, at
// once and then as it goes on, what it waits for; the wait is over when it
// has the lock, or when it gives up, and then it says why: nothing was
// written, the changes are still in the window. A save that need not wait
// shows nothing.
TEST(SaveLock, AWaitIsShownAndAGiveUpSaysWhy)
{
    ScratchDir dir{"savewait"};
    const std::string folder = dir.path().string();
    RecordedWaits view;
    ScopedWaitView shown(view);
    {
        SaveLock alone(dir / "a.cem");
        EXPECT_TRUE(alone.held());
    }
    EXPECT_TRUE(view.texts.empty());
    EXPECT_EQ(view.over, 0);

    SaveLock first(dir / "a.cem");
    {
        SaveLock second(dir / "b.cem", 300ms);
        EXPECT_FALSE(second.ok());
        EXPECT_EQ(second.why(), SaveBusyText(folder, 300ms));
    }
    ASSERT_FALSE(view.texts.empty());
    EXPECT_EQ(view.texts.front(), SaveWaitText(folder, 300ms));
    EXPECT_EQ(view.texts.front(), "另一个窗口正在文件夹“" + folder +
                                      "”中保存文件。\n这个窗口等它保存完就保存，最多等1秒……");
    EXPECT_EQ(SaveBusyText(folder, 30s), "另一个窗口正在文件夹“" + folder +
                                             "”中保存文件，等了30秒还没有完成，所以这次没有保存，文件中什么也没有写入。"
                                             "您的修改仍在这个窗口中，请稍后再保存。");
    EXPECT_TRUE(std::is_sorted(view.waited.begin(), view.waited.end()));
    EXPECT_LT(view.waited.back(), 300ms);
    EXPECT_EQ(view.limits.front(), 300ms);
    EXPECT_EQ(view.over, 1);

    view = RecordedWaits{};
    std::thread release([&] {
        std::this_thread::sleep_for(50ms);
        first.Unlock();
    });
    {
        SaveLock third(dir / "c.cem", 60s);
        EXPECT_TRUE(third.held());
    }
    release.join();
    EXPECT_FALSE(view.texts.empty());
    EXPECT_EQ(view.over, 1);
}

// The lock holds what every user who may write in the folder can open: the
// folder where all its writers may list it, else a hidden lock file in it,
// made whole (readable by all, written by nobody) and left there; saves,
// backups and the clean-up of interrupted saves leave it alone. Whatever
// else stands under its name (a link, a folder, a FIFO, a file of another
// mode or with a second link) is no lock file: every save passes over it to
// the next name, the lock file is made there, and the saves take turns on
// it. Where every name has something else, a user's saves take turns on a
// lock of his own.
TEST(SaveLock, AFolderSomeOfItsWritersMayNotListIsLockedByAFileThatStays)
{
    ScratchDir dir{"savelockfile"};
    const struct {
        mode_t mode;
        bool lock_file;
    } folders[] = {
        {0300, true}, {0733, true}, {01733, true}, {0703, true}, {0730, true},
        {0700, false}, {0755, false}, {0777, false}, {01777, false}, {0555, false},
    };
    auto octal = [](mode_t m) {
        char s[8];
        std::snprintf(s, sizeof s, "%o", static_cast<unsigned>(m));
        return std::string(s);
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(octal(f.mode));
        const std::string folder = dir / octal(f.mode);
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), f.mode), 0);
        const std::string lock = folder + "/" + kSaveLockFileName;
        {
            SaveLock held(folder + "/a.cem");
            EXPECT_TRUE(held.held());
            EXPECT_EQ(std::filesystem::exists(lock), f.lock_file);
            SaveLock other(folder + "/b.cem", 20ms);
            EXPECT_FALSE(other.ok());
            EXPECT_EQ(other.why(), SaveBusyText(folder, 20ms));
        }
        ::chmod(folder.c_str(), 0700); // to look inside
        if (f.lock_file) {
            EXPECT_EQ(tesmora::test::FolderNames(folder), std::set<std::string>{kSaveLockFileName});
            EXPECT_TRUE(std::filesystem::is_regular_file(lock));
            EXPECT_EQ(std::filesystem::file_size(lock), 0u);
            EXPECT_EQ(tesmora::test::FileMode(lock), 0444u);
        } else {
            EXPECT_TRUE(tesmora::test::FolderNames(folder).empty());
        }
    }

    // Saves and their clean-up leave the lock file; it stands for the
    // folder's saves, whatever is saved.
    const std::string folder = dir / "300";
    const std::string lock = folder + "/" + kSaveLockFileName;
    ASSERT_TRUE(WriteFileAtomically(folder + "/a.cem", "x").ok());
    RemoveStaleSaveTemporaries(folder + "/a.cem");
    EXPECT_EQ(tesmora::test::FolderNames(folder), (std::set<std::string>{kSaveLockFileName, "a.cem"}));
    ::chmod(folder.c_str(), 0300);

    // Passed over, whatever stands there, also as a user whom its mode
    // lets read it.
    const std::string second_link = dir / "second-link";
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } others[] = {
        {"a link", [](const std::string& n) { std::filesystem::create_symlink("a.cem", n); }},
        {"a folder", [](const std::string& n) { std::filesystem::create_directory(n); }},
        {"a FIFO", [](const std::string& n) { ASSERT_EQ(::mkfifo(n.c_str(), 0644), 0); }},
        {"a file nobody may read",
         [](const std::string& n) {
             tesmora::test::WriteBytes(n, "");
             ::chmod(n.c_str(), 0);
         }},
        {"a file anybody may write",
         [](const std::string& n) {
             tesmora::test::WriteBytes(n, "");
             ::chmod(n.c_str(), 0666);
         }},
        {"a file with a second link",
         [&](const std::string& n) {
             tesmora::test::WriteBytes(n, "");
             ::chmod(n.c_str(), 0444);
             ASSERT_EQ(::link(n.c_str(), second_link.c_str()), 0);
         }},
    };
    const std::string next = folder + "/" + SaveLockFileName(2);
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        std::filesystem::remove_all(lock);
        std::filesystem::remove(next);
        std::filesystem::remove(second_link);
        o.make(lock);
        const tesmora::test::WithFilePermissions as_a_user;
        SaveLock first(folder + "/a.cem", 0ms);
        EXPECT_TRUE(first.held()) << first.why();
        SaveLock second(folder + "/b.cem", 20ms);
        EXPECT_FALSE(second.ok());
        EXPECT_EQ(second.why(), SaveBusyText(folder, 20ms));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(next)));
        EXPECT_EQ(tesmora::test::FileMode(next), 0444u);
    }
    // Every name has something else: the saves still go through, and this
    // user's saves take turns; nothing is made in the folder.
    std::filesystem::remove_all(lock);
    std::filesystem::remove(next);
    std::set<std::string> names{"a.cem"};
    for (int n = 1; n <= kSaveLockNames; ++n) {
        std::filesystem::create_directory(folder + "/" + SaveLockFileName(n));
        names.insert(SaveLockFileName(n));
    }
    {
        SaveLock first(folder + "/a.cem", 0ms);
        EXPECT_TRUE(first.held()) << first.why();
        SaveLock second(folder + "/b.cem", 20ms);
        EXPECT_FALSE(second.ok());
        EXPECT_EQ(second.why(), SaveBusyText(folder, 20ms));
    }
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(tesmora::test::FolderNames(folder), names);
}

namespace {

// The teacher's folder "class" of mode `mode` in the scratch folder `dir`,
// which anybody may pass through.
std::string TeachersFolder(const ScratchDir& dir, mode_t mode)
{
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir / "class";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), tesmora::test::kTeacher, tesmora::test::kTeacherGroup), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
}

} // namespace

// A hand-in folder (mode 1733: pupils may add files, but neither list the
// folder nor remove what others put there) where one pupil put something
// of his own under the lock file's name, which nobody else may remove. It
// stops no save: another pupil's save and root's save go through, and they
// still take turns with each other, on the next name. Where he took every
// name, each user's own saves still take turns.
TEST(SaveLock, NothingAPupilPutsUnderTheLockNameInAHandInFolderStopsASave)
{
    using namespace tesmora::test;
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    ScratchDir dir{"handin"};
    const std::string folder = TeachersFolder(dir, 01733);
    // What the pupil (the stranger) puts there, his own.
    auto his = [](const std::string& n) { ASSERT_EQ(::lchown(n.c_str(), kStranger, kStrangerGroup), 0); };
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } planted[] = {
        {"a link",
         [&](const std::string& n) {
             std::filesystem::create_symlink("/dev/zero", n);
             his(n);
         }},
        {"a folder",
         [&](const std::string& n) {
             std::filesystem::create_directory(n);
             his(n);
         }},
        {"a FIFO",
         [&](const std::string& n) {
             ASSERT_EQ(::mkfifo(n.c_str(), 0600), 0);
             his(n);
         }},
        {"a file nobody may read",
         [&](const std::string& n) {
             WriteBytes(n, "");
             ::chmod(n.c_str(), 0);
             his(n);
         }},
    };
    const std::string pupils = folder + "/pupil.cem", roots = folder + "/root.cem";
    auto empty_folder = [&] {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(e.path());
    };
    for (const auto& p : planted) {
        SCOPED_TRACE(p.what);
        empty_folder();
        const std::string lock = folder + "/" + kSaveLockFileName;
        p.make(lock);
        struct stat made{};
        ASSERT_EQ(::lstat(lock.c_str(), &made), 0);
        // The other pupil's save holds the lock: root's waits for it.
        {
            RunningAsUser pupil(kColleagueUser, {{"lock", pupils, "30000", "pupil"}});
            ASSERT_TRUE(pupil.WaitFor("locked")) << pupil.Finish();
            SaveLock root(roots, 50ms);
            EXPECT_FALSE(root.ok());
            EXPECT_EQ(root.why(), SaveBusyText(folder, 50ms));
            pupil.Answer();
            EXPECT_EQ(pupil.Finish(), "locked\nok");
        }
        // Root's save holds it: the pupil's waits for it.
        {
            SaveLock root(roots, 0ms);
            ASSERT_TRUE(root.held()) << root.why();
            EXPECT_TRUE(WriteFileAtomically(roots, "root").ok());
            EXPECT_EQ(AsUser(kColleagueUser, {{"lock", pupils, "50", "late"}}), SaveBusyText(folder, 50ms));
        }
        EXPECT_EQ(ReadBytes(pupils), "pupil");
        EXPECT_EQ(ReadBytes(roots), "root");
        EXPECT_EQ(FolderNames(folder), (std::set<std::string>{kSaveLockFileName, SaveLockFileName(2), "pupil.cem",
                                                              "root.cem"}));
        // What he put there is as he left it.
        struct stat now{};
        ASSERT_EQ(::lstat(lock.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, made.st_ino);
        EXPECT_EQ(now.st_mode, made.st_mode);
        EXPECT_EQ(now.st_uid, kStranger);
    }
    // He took every name: each user's saves go through, and take turns
    // with his own.
    empty_folder();
    for (int n = 1; n <= kSaveLockNames; ++n)
        planted[n % 4].make(folder + "/" + SaveLockFileName(n));
    RunningAsUser pupil(kColleagueUser, {{"lock", pupils, "30000", "pupil"}});
    ASSERT_TRUE(pupil.WaitFor("locked")) << pupil.Finish();
    EXPECT_EQ(AsUser(kColleagueUser, {{"lock", folder + "/other.cem", "50", "late"}}), SaveBusyText(folder, 50ms));
    {
        SaveLock root(roots, 0ms);
        EXPECT_TRUE(root.held()) << root.why();
        SaveLock again(roots, 20ms);
        EXPECT_FALSE(again.ok());
    }
    pupil.Answer();
    EXPECT_EQ(pupil.Finish(), "locked\nok");
    EXPECT_EQ(ReadBytes(pupils), "pupil");
}

// A folder whose access list lets a colleague write in it and whose default
// list gives its new files one too: the lock file a save makes there gets
// none (it would keep it from being taken for a lock file), and the
// colleague's save and root's still take turns on it.
TEST(SaveLock, ALockFileInAFolderWithADefaultAccessListIsShared)
{
    using namespace tesmora::test;
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    ScratchDir dir{"acllock"};
    const std::string folder = TeachersFolder(dir, 0770);
    const std::string list = AccessList({{kAclUserObj, 7}, {kAclUser, 3, kColleague}, {kAclGroupObj, 5},
                                         {kAclMask, 7}, {kAclOther, 0}});
    for (const char* attribute : {"system.posix_acl_access", "system.posix_acl_default"})
        if (::setxattr(folder.c_str(), attribute, list.data(), list.size(), 0) != 0)
            GTEST_SKIP() << "the file system of " << dir.path() << " keeps no access lists";
    const std::string pupils = folder + "/pupil.cem";
    RunningAsUser pupil(kColleagueUser, {{"lock", pupils, "30000", "pupil"}});
    ASSERT_TRUE(pupil.WaitFor("locked")) << pupil.Finish();
    {
        SaveLock root(folder + "/root.cem", 50ms);
        EXPECT_FALSE(root.ok());
        EXPECT_EQ(root.why(), SaveBusyText(folder, 50ms));
    }
    pupil.Answer();
    EXPECT_EQ(pupil.Finish(), "locked\nok");
    const std::string lock = folder + "/" + kSaveLockFileName;
    EXPECT_EQ(FolderNames(folder), (std::set<std::string>{kSaveLockFileName, "pupil.cem"}));
    EXPECT_EQ(AccessListOf(lock), "");
    EXPECT_EQ(FileMode(lock), 0444u);
}

// No box is shown while a save holds its folder's lock, since every other
// save of the folder would wait for the user: a box asked for then is a
// fault that ends a test at once. Let go (as AskUnlocked does), the
// question is asked.
TEST(SaveLockDeathTest, NoBoxIsShownWhileTheLockIsHeld)
{
    ScratchDir dir{"savelockbox"};
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    const std::function<void()> boxes[] = {
        [] { CurrentMessageSink().Ask("保存吗？", "", AskButtons::YesNo); },
        [] { CurrentMessageSink().Info("保存完成。", ""); },
        [] { CurrentMessageSink().Error("不能保存", ""); },
    };
    for (const auto& box : boxes) {
        EXPECT_DEATH(
            {
                SaveLock lock(dir / "a.cem");
                box();
            },
            "while a save held its folder's lock");
    }
    SaveLock lock(dir / "a.cem");
    sink.answers = {Answer::Yes};
    EXPECT_EQ(AskUnlocked(lock, "保存吗？", "", AskButtons::YesNo), Answer::Yes);
    EXPECT_TRUE(lock.held());
    lock.Unlock();
    CurrentMessageSink().Info("保存完成。", "");
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"保存吗？", "保存完成。"}));
}
