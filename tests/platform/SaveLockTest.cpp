// The lock a save holds from its look at the file to the rename: a second
// save of a file in the same folder waits for it, shows that it waits, and
// gives up after its wait; in a folder all its writers may list, the lock
// leaves nothing in it, elsewhere a lock file that stays; a missing folder
// does not stop a save (it says why itself); no box is shown while the
// lock is held.
#include "platform/SaveLock.h"

#include "platform/FileWrite.h"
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
// backups and the clean-up of interrupted saves leave it alone. A lock
// file that cannot be used (a link, a folder, one that cannot be read) is
// no lock: the save does not go on, and says why.
TEST(SaveLock, AFolderSomeOfItsWritersMayNotListIsLockedByAFileThatStays)
{
    ScratchDir dir{"savelockfile"};
    const struct {
        mode_t mode;
        bool lock_file;
    } folders[] = {
        {0300, true}, {0733, true}, {0703, true}, {0730, true},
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

    // What stands under its name must be a file this user may read.
    const struct {
        const char* what;
        std::function<void()> make;
        const char* why;
    } bad[] = {
        {"a link", [&] { std::filesystem::create_symlink("a.cem", lock); }, "这是一个链接"},
        {"a folder", [&] { std::filesystem::create_directory(lock); }, "不是一个普通的文件"},
        {"a file nobody may read", [&] { tesmora::test::WriteBytes(lock, ""); ::chmod(lock.c_str(), 0); },
         "没有访问权限"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        std::filesystem::remove(lock);
        b.make();
        const tesmora::test::WithFilePermissions as_a_user;
        SaveLock none(folder + "/a.cem", 0ms);
        EXPECT_FALSE(none.ok());
        EXPECT_FALSE(none.held());
        EXPECT_EQ(none.why().rfind("不能在文件夹“" + folder + "”中取得保存用的锁（锁文件“.~tesmora-save.lock”", 0), 0u)
            << none.why();
        EXPECT_NE(none.why().find(b.why), std::string::npos) << none.why();
        EXPECT_NE(none.why().find("所以这次没有保存，文件中什么也没有写入"), std::string::npos) << none.why();
        EXPECT_NE(none.why().find("您的修改仍在这个窗口中"), std::string::npos) << none.why();
    }
    std::filesystem::remove(lock);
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
