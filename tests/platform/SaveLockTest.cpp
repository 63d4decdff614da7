// The lock a save holds from its look at the file to the rename: it locks
// the file itself, so that a second save of the file waits for it, shows
// that it waits, and gives up after its wait, while saves of other files go
// on; nothing anybody puts in the folder lets two saves of one file hold it
// at once; the writer looks at the file again right before the rename; no
// box is shown while the lock is held.
#include "platform/SaveLock.h"

#include "platform/FileWrite.h"
#include "support/AccessLists.h"
#include "support/FileCallHooks.h"
#include "support/OtherUser.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/file.h>
#include <sys/stat.h>

using namespace tesmora::platform;
using tesmora::test::ReadBytes;
using tesmora::test::ScratchDir;
using tesmora::test::WriteBytes;
using namespace std::chrono_literals;

TEST(SaveLock, ASecondSaveOfTheFileWaitsForTheFirst)
{
    ScratchDir dir{"savelock"};
    ScratchDir other{"savelock2"};
    const std::string a = dir / "a.cem";
    WriteBytes(a, "x");
    WriteBytes(dir / "b.cem", "x");
    {
        SaveLock first(a);
        ASSERT_TRUE(first.ok());
        EXPECT_TRUE(first.held());
        // It waits, and gives up after its wait.
        const auto start = std::chrono::steady_clock::now();
        SaveLock second(a, 50ms);
        EXPECT_FALSE(second.ok());
        EXPECT_FALSE(second.held());
        EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
        // A link in another folder that leads to it is the same file.
        std::filesystem::create_symlink(a, other / "link.cem");
        EXPECT_FALSE(SaveLock(other / "link.cem", 20ms).ok());
        // Other files of the folder are not held up.
        EXPECT_TRUE(SaveLock(dir / "b.cem", 0ms).held());
        // Let go while the user is asked: another save goes through; taken
        // again afterwards.
        first.Unlock();
        EXPECT_TRUE(SaveLock(a, 0ms).held());
        EXPECT_TRUE(first.Relock());
        EXPECT_FALSE(SaveLock(a, 0ms).ok());
        // One that waits gets it as soon as the first lets go, also where
        // the first one's rename put a new file under the name: the new one.
        std::thread release([&] {
            std::this_thread::sleep_for(30ms);
            EXPECT_TRUE(WriteFileAtomically(a, "first").ok());
            first.Unlock();
        });
        SaveLock waited(a, 5s);
        release.join();
        EXPECT_TRUE(waited.held());
        EXPECT_FALSE(SaveLock(a, 0ms).ok());
    }
    EXPECT_EQ(tesmora::test::FolderNames(dir.path()), (std::set<std::string>{"a.cem", "b.cem"}))
        << "the lock leaves nothing in the folder";
}

// The lock holds only a regular file, opened without waiting: what else
// stands under the name (a FIFO, a folder, a device behind a link, a link
// that leads nowhere) is no file a save replaces, and the save goes on at
// once to say so itself; where no file has the name there is nothing to
// lock yet. A file the user may write but not read, and one on a file
// system that locks only files open for writing, are locked all the same.
TEST(SaveLock, OnlyARegularFileIsLockedAndOpenedWithoutWaiting)
{
    ScratchDir dir{"savelockkinds"};
    const std::string name = dir / "a.cem";
    const struct {
        const char* what;
        std::function<void()> make;
        bool locked;
    } kinds[] = {
        {"no file", [] {}, false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); }, false},
        {"a folder", [&] { std::filesystem::create_directory(name); }, false},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", name); }, false},
        {"a link to itself", [&] { std::filesystem::create_symlink("a.cem", name); }, false},
        {"a file", [&] { WriteBytes(name, "x"); }, true},
        {"a file the user may only write",
         [&] {
             WriteBytes(name, "x");
             ::chmod(name.c_str(), 0200);
         },
         true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        std::filesystem::remove_all(name);
        k.make();
        for (const bool network : {false, true}) {
            SCOPED_TRACE(network ? "on a file system that locks only files open for writing" : "");
            const tesmora::test::WithFilePermissions as_a_user;
            std::optional<tesmora::test::LocksOnlyForWriting> only_for_writing;
            if (network)
                only_for_writing.emplace();
            SaveLock first(name, 0ms);
            EXPECT_TRUE(first.ok()) << first.why();
            EXPECT_EQ(first.held(), k.locked);
            SaveLock second(name, 20ms);
            EXPECT_EQ(second.ok(), !k.locked);
        }
    }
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

// A save whose file is locked (by another save, or by anybody who may read
// the file, from outside) tells the window, at once and then as it goes on,
// what it waits for: that the file is locked, not who holds it, which a save
// cannot know. The wait is over when it has the lock, or when it gives up,
// and then it says why: nothing was written, the changes are still in the
// window. A save that need not wait shows nothing.
TEST(SaveLock, AWaitIsShownAndAGiveUpSaysWhy)
{
    ScratchDir dir{"savewait"};
    const std::string file = dir / "a.cem";
    WriteBytes(file, "x");
    RecordedWaits view;
    ScopedWaitView shown(view);
    {
        SaveLock alone(file);
        EXPECT_TRUE(alone.held());
    }
    EXPECT_TRUE(view.texts.empty());
    EXPECT_EQ(view.over, 0);

    const int outside = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(outside, LOCK_EX), 0);
    {
        SaveLock second(file, 300ms);
        EXPECT_FALSE(second.ok());
        EXPECT_EQ(second.why(), SaveBusyText(file, 300ms));
    }
    ASSERT_FALSE(view.texts.empty());
    EXPECT_EQ(view.texts.front(), SaveWaitText(file, 300ms));
    EXPECT_EQ(view.texts.front(), "文件“" + file +
                                      "”被锁住了：另一个窗口正在保存它，或者别的程序锁住了它。\n"
                                      "这个窗口等它解锁就保存，最多等1秒……");
    EXPECT_EQ(SaveBusyText(file, 30s), "文件“" + file +
                                           "”被锁住了（另一个窗口正在保存它，或者别的程序锁住了它），等了30秒还没有"
                                           "解锁，所以这次没有保存，文件中什么也没有写入。"
                                           "您的修改仍在这个窗口中，请稍后再保存。");
    EXPECT_TRUE(std::is_sorted(view.waited.begin(), view.waited.end()));
    EXPECT_LT(view.waited.back(), 300ms);
    EXPECT_EQ(view.limits.front(), 300ms);
    EXPECT_EQ(view.over, 1);

    view = RecordedWaits{};
    std::thread release([&] {
        std::this_thread::sleep_for(50ms);
        ::close(outside);
    });
    {
        SaveLock third(file, 60s);
        EXPECT_TRUE(third.held());
    }
    release.join();
    EXPECT_FALSE(view.texts.empty());
    EXPECT_EQ(view.over, 1);
}

// Nothing in the folder takes part in the lock, whatever its mode, and
// whatever somebody puts under the names earlier versions locked (a link, a
// folder, a FIFO, a file nobody may read, a look-alike of their lock file,
// all four names), changes there while a save holds the lock (the
// look-alike's mode flipped, renamed away, renamed away and back) or leaves
// standing: a second save of the file still waits, a save of another file
// goes through, and nothing is made or touched in the folder.
TEST(SaveLock, NothingInTheFolderLetsTwoSavesOfOneFileHoldTheLock)
{
    ScratchDir dir{"savelockfolder"};
    auto old_name = [](int n) {
        return n <= 1 ? std::string(".~tesmora-save.lock") : ".~tesmora-save." + std::to_string(n) + ".lock";
    };
    const auto look_alike = [](const std::string& n) {
        WriteBytes(n, "");
        ::chmod(n.c_str(), 0444);
    };
    const struct {
        const char* what;
        mode_t folder;
        std::function<void(const std::string&)> plant, meanwhile;
    } cases[] = {
        {"a folder of mode 0300", 0300, {}, {}},
        {"a folder of mode 0733", 0733, {}, {}},
        {"a folder of mode 0777", 0777, {}, {}},
        {"a link", 01733, [](const std::string& n) { std::filesystem::create_symlink("a.cem", n); }, {}},
        {"a folder", 01733, [](const std::string& n) { std::filesystem::create_directory(n); }, {}},
        {"a FIFO", 01733, [](const std::string& n) { ASSERT_EQ(::mkfifo(n.c_str(), 0644), 0); }, {}},
        {"a file nobody may read", 01733,
         [](const std::string& n) {
             WriteBytes(n, "");
             ::chmod(n.c_str(), 0);
         },
         {}},
        {"every name", 01733,
         [&](const std::string& n) {
             for (int k = 1; k <= 4; ++k)
                 std::filesystem::create_directory(std::filesystem::path(n).parent_path() / old_name(k));
         },
         {}},
        {"a look-alike whose mode flips", 01733, look_alike,
         [](const std::string& n) { ::chmod(n.c_str(), 0644); }},
        {"a look-alike renamed away", 01733, look_alike,
         [](const std::string& n) { std::filesystem::rename(n, n + ".away"); }},
        {"a look-alike renamed away and back", 01733, look_alike,
         [](const std::string& n) {
             std::filesystem::rename(n, n + ".away");
             std::filesystem::rename(n + ".away", n);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir / "folder";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        const std::string lock_name = folder + "/" + old_name(1), file = folder + "/a.cem";
        WriteBytes(file, "x");
        WriteBytes(folder + "/b.cem", "x");
        if (c.plant)
            c.plant(lock_name);
        const std::set<std::string> names = tesmora::test::FolderNames(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
        {
            SaveLock first(file, 0ms);
            ASSERT_TRUE(first.held()) << first.why();
            if (c.meanwhile)
                c.meanwhile(lock_name);
            SaveLock second(file, 20ms);
            EXPECT_FALSE(second.ok());
            EXPECT_EQ(second.why(), SaveBusyText(file, 20ms));
            EXPECT_TRUE(SaveLock(folder + "/b.cem", 0ms).held());
        }
        ::chmod(folder.c_str(), 0700);
        std::set<std::string> now = tesmora::test::FolderNames(folder);
        if (now.erase(old_name(1) + ".away"))
            now.insert(old_name(1));
        EXPECT_EQ(now, names);
    }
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
// folder nor remove what others put there) where a classmate (the stranger)
// put something of his own under the names earlier versions locked, or
// under all of them. A pupil's save of his file and root's save of it still
// take turns, and what the classmate left stays as he left it.
TEST(SaveLock, WhatAClassmatePutsInAHandInFolderKeepsNoSavesApart)
{
    using namespace tesmora::test;
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    ScratchDir dir{"handin"};
    const std::string folder = TeachersFolder(dir, 01733);
    // What the classmate puts there, his own.
    auto his = [](const std::string& n) { ASSERT_EQ(::lchown(n.c_str(), kStranger, kStrangerGroup), 0); };
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } planted[] = {
        {"a link to the pupil's file",
         [&](const std::string& n) {
             std::filesystem::create_symlink("pupil.cem", n);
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
    const std::string pupils = folder + "/pupil.cem";
    const std::string old_names[] = {"/.~tesmora-save.lock", "/.~tesmora-save.2.lock", "/.~tesmora-save.3.lock",
                                     "/.~tesmora-save.4.lock"};
    // Each thing under the first name, then one under each name.
    for (size_t k = 0; k <= std::size(planted); ++k) {
        const bool every = k == std::size(planted);
        SCOPED_TRACE(every ? "something under every name" : planted[k].what);
        for (const auto& e : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(e.path());
        WriteBytes(pupils, "handed in");
        ASSERT_EQ(::chown(pupils.c_str(), kColleague, kColleagueGroup), 0);
        for (size_t n = 0; n < (every ? std::size(old_names) : 1); ++n)
            planted[every ? n : k].make(folder + old_names[n]);
        const std::set<std::string> names = FolderNames(folder);
        // The pupil's save holds the lock: root's waits for it.
        {
            RunningAsUser pupil(kColleagueUser, {{"lock", pupils, "30000", "pupil"}});
            ASSERT_TRUE(pupil.WaitFor("locked")) << pupil.Finish();
            SaveLock root(pupils, 50ms);
            EXPECT_FALSE(root.ok());
            EXPECT_EQ(root.why(), SaveBusyText(pupils, 50ms));
            pupil.Answer();
            EXPECT_EQ(pupil.Finish(), "locked\nok");
        }
        // Root's save holds it: the pupil's waits for it.
        {
            SaveLock root(pupils, 0ms);
            ASSERT_TRUE(root.held()) << root.why();
            EXPECT_EQ(AsUser(kColleagueUser, {{"lock", pupils, "50", "late"}}), SaveBusyText(pupils, 50ms));
            EXPECT_TRUE(WriteFileAtomically(pupils, "root").ok());
        }
        EXPECT_EQ(ReadBytes(pupils), "root");
        EXPECT_EQ(OwnerAndGroup(pupils), std::to_string(kColleague) + ":" + std::to_string(kColleagueGroup));
        EXPECT_EQ(FolderNames(folder), names);
    }
}

// A classmate who may only read the teacher's file holds a lock on it
// ("flock -x", as long as he likes). He cannot keep the file's writers from
// saving it: where the system tells who holds the lock and he may not write
// the file (by its permission bits, or by an access list that lets nobody
// but its owner write it), a save does not wait for him and writes. Where
// it cannot be told (no list of the system's locks, or an access list that
// may let him write), the save waits and then asks whether to save anyway:
// "否" writes nothing and says nothing more; "是" goes on, and the look right
// before the rename still keeps what another program wrote meanwhile. A
// colleague who may write the file (of its group, mode 0664) is waited for,
// and the save gives up after its wait, asking nothing.
TEST(SaveLock, AReaderWhoHoldsTheLockKeepsNoWriterFromSaving)
{
    using namespace tesmora::test;
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    ScratchDir dir{"savelockreader"};
    const std::string file = TeachersFolder(dir, 0755) + "/lesson.cem";
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    const std::string only_the_owner = AccessList({{kAclUserObj, 6}, {kAclUser, 4, kColleague}, {kAclGroupObj, 4},
                                                    {kAclMask, 4}, {kAclOther, 4}}),
                      lets_him_write = AccessList({{kAclUserObj, 6}, {kAclUser, 6, kStranger}, {kAclGroupObj, 4},
                                                   {kAclMask, 6}, {kAclOther, 4}});
    enum class Then { Saves, GivesUp, Asks };
    const struct {
        const char* what;
        const TestUser& holder;
        mode_t mode;
        std::string access_list;
        bool listed; // the system's locks can be read
        Then then;
    } cases[] = {
        {"a classmate who may read it", kStrangerUser, 0644, "", true, Then::Saves},
        {"a classmate whom an access list lets read it", kStrangerUser, 0644, only_the_owner, true, Then::Saves},
        {"a classmate, where the holder cannot be told", kStrangerUser, 0644, "", false, Then::Asks},
        {"a classmate whom an access list may let write it", kStrangerUser, 0644, lets_him_write, true, Then::Asks},
        {"a colleague who may write it", kColleagueUser, 0664, "", true, Then::GivesUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        WriteBytes(file, "teacher's");
        ASSERT_TRUE(GiveToTeacher(file, c.mode));
        if (!c.access_list.empty()) {
            ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", c.access_list.data(),
                                 c.access_list.size(), 0),
                      0);
        }
        RunningAsUser holder(c.holder, {{"flock", file}});
        ASSERT_TRUE(holder.WaitFor("locked")) << holder.Finish();
        std::optional<WithoutLockList> unlisted;
        if (!c.listed)
            unlisted.emplace();
        for (const int answer : c.then == Then::Asks ? std::vector<int>{Answer::No, Answer::Yes}
                                                     : std::vector<int>{Answer::Yes}) {
            sink.clear();
            sink.answers = {answer};
            const bool goes_on = c.then == Then::Saves || (c.then == Then::Asks && answer == Answer::Yes);
            {
                SaveLock lock(file, c.then == Then::Saves ? 60s : 100ms);
                EXPECT_FALSE(lock.held());
                ASSERT_EQ(lock.ok(), goes_on) << lock.why();
                if (c.then == Then::GivesUp) {
                    EXPECT_EQ(lock.why(), SaveBusyText(file, 100ms));
                } else if (!goes_on) {
                    EXPECT_EQ(lock.why(), "");
                }
                if (goes_on) {
                    // Another program writes the file while the save writes
                    // its new one; it is still the file the classmate holds.
                    BeforeNextFsync([&](const std::string&, const std::string&) { WriteBytes(file, "other"); });
                    EXPECT_EQ(WriteFileAtomically(file, "saved").status, TextStatus::Moved);
                    EXPECT_EQ(ReadBytes(file), "other");
                    ASSERT_TRUE(lock.Retake());
                    EXPECT_FALSE(lock.held());
                    EXPECT_TRUE(WriteFileAtomically(file, "saved").ok());
                }
            }
            EXPECT_EQ(ReadBytes(file), goes_on ? "saved" : "teacher's");
            if (c.then == Then::Asks) {
                ASSERT_EQ(sink.entries.size(), 1u);
                EXPECT_EQ(sink.entries[0].text, SaveAnywayQuestion(file, 100ms));
                EXPECT_EQ(sink.entries[0].caption, kSaveAnywayCaption);
                EXPECT_EQ(sink.entries[0].buttons, AskButtons::YesNo);
            } else {
                EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
            }
        }
        holder.Answer();
        EXPECT_EQ(holder.Finish(), "locked\n");
    }
    EXPECT_EQ(SaveAnywayQuestion(file, 30s),
              "文件“" + file +
                  "”被锁住了（另一个窗口正在保存它，或者别的程序锁住了它），等了30秒还没有解锁。\n\n"
                  "是：不再等待，现在保存；另一个窗口或程序在这期间保存的内容不会被不声不响地替换。\n"
                  "否：这次不保存，文件中什么也没有写入，您的修改仍在这个窗口中。");
}

// Right before the rename the writer looks at the file again: where another
// program that takes no lock replaced it, wrote it in place, deleted it, led
// its link elsewhere, or made it where this save found none, nothing is
// written (Moved), and the save takes the lock of what is there now and goes
// again. A file that keeps changing stops the save after the wait.
TEST(SaveLock, TheFileIsLookedAtAgainRightBeforeTheRename)
{
    ScratchDir dir{"savelooks"};
    const std::string link = dir / "link.cem", a = dir / "a.cem", b = dir / "b.cem";
    const struct {
        const char* what;
        bool there; // a file was there when the save looked
        std::function<void()> meanwhile;
        const char* left; // what the other program left under the name
        bool appeared;
    } cases[] = {
        {"nothing", true, [] {}, nullptr, false},
        {"a new file renamed over it", true,
         [&] {
             WriteBytes(dir / "new", "other");
             std::filesystem::rename(dir / "new", a);
         },
         "other", false},
        {"written in place", true, [&] { std::ofstream(a, std::ios::app) << "other"; }, "oldother", false},
        {"deleted", true, [&] { std::filesystem::remove(a); }, nullptr, false},
        {"its link led elsewhere", true,
         [&] {
             std::filesystem::remove(link);
             std::filesystem::create_symlink(b, link);
         },
         "b", false},
        {"nothing, where none was", false, [] {}, nullptr, false},
        {"made where none was", false, [&] { WriteBytes(a, "other"); }, "other", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& f : {link, a, b})
            std::filesystem::remove(f);
        if (c.there)
            WriteBytes(a, "old");
        WriteBytes(b, "b");
        std::filesystem::create_symlink(a, link);
        SaveLock lock(link);
        ASSERT_TRUE(lock.ok());
        c.meanwhile();
        TextResult w = WriteFileAtomically(link, "mine");
        if (c.left) {
            EXPECT_EQ(w.status, TextStatus::Moved);
            EXPECT_EQ(ReadBytes(link), c.left);
            ASSERT_TRUE(lock.Retake());
            EXPECT_TRUE(lock.held());
            EXPECT_EQ(lock.Appeared(), c.appeared);
            w = WriteFileAtomically(link, "mine");
        } else if (std::string(c.what) == "deleted") {
            EXPECT_EQ(w.status, TextStatus::Moved);
            ASSERT_TRUE(lock.Retake());
            EXPECT_FALSE(lock.held());
            w = WriteFileAtomically(link, "mine");
        }
        EXPECT_TRUE(w.ok()) << w.detail;
        EXPECT_EQ(ReadBytes(link), "mine");
    }

    WriteBytes(a, "old");
    SaveLock lock(a, 50ms);
    int rounds = 0;
    for (TextResult w; lock.ok(); ++rounds) {
        WriteBytes(a, "other " + std::to_string(rounds));
        w = WriteFileAtomically(a, "mine");
        ASSERT_EQ(w.status, TextStatus::Moved);
        lock.Retake();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GT(rounds, 1);
    EXPECT_NE(lock.why().find("它一直在被别的程序改动"), std::string::npos) << lock.why();
    EXPECT_EQ(ReadBytes(a).rfind("other", 0), 0u);
}

// No box is shown while a save holds its file's lock, since every other
// save of the file would wait for the user: a box asked for then is a
// fault that ends a test at once. Let go (as AskUnlocked does), the
// question is asked.
TEST(SaveLockDeathTest, NoBoxIsShownWhileTheLockIsHeld)
{
    ScratchDir dir{"savelockbox"};
    WriteBytes(dir / "a.cem", "x");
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
            "while a save held its file's lock");
    }
    SaveLock lock(dir / "a.cem");
    sink.answers = {Answer::Yes};
    EXPECT_EQ(AskUnlocked(lock, "保存吗？", "", AskButtons::YesNo), Answer::Yes);
    EXPECT_TRUE(lock.held());
    lock.Unlock();
    CurrentMessageSink().Info("保存完成。", "");
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"保存吗？", "保存完成。"}));
}
