// The lock a save holds from its look at the file to the rename: a second
// save of a file in the same folder waits for it, and gives up after its
// wait; the lock leaves nothing in the folder; a folder that cannot be
// locked does not stop a save.
#include "platform/SaveLock.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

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
