// A window remembers the file it read or saved; its next save asks when
// another window or program changed the file since, and only then.
#include "platform/FileRead.h"
#include "platform/FileStamp.h"
#include "platform/FileWrite.h"

#include "support/FileCallHooks.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace tesmora::platform;
using tesmora::test::ReadBytes;
using tesmora::test::ScratchDir;
using tesmora::test::WriteBytes;

namespace {

// What may happen to the file after the window read or saved it, and whether
// the window's next save must take it for another's save.
struct Meanwhile {
    const char* what;
    std::function<void(const std::string&)> happen;
    bool changed;
};
const Meanwhile kMeanwhile[] = {
    {"nothing", [](const std::string&) {}, false},
    {"a chmod", [](const std::string& p) { ::chmod(p.c_str(), 0600); }, false},
    {"a link made to it", [](const std::string& p) { ::link(p.c_str(), (p + ".link").c_str()); }, false},
    {"the same bytes written in place, the time put back",
     [](const std::string& p) { tesmora::test::RewriteByteKeepingTimes(p, 0, 'l'); }, false},
    {"a byte rewritten in place, the time put back",
     [](const std::string& p) { tesmora::test::RewriteByteKeepingTimes(p, 3, 'X'); }, true},
    {"text added in place", [](const std::string& p) { std::ofstream(p, std::ios::app) << "\r\n"; }, true},
    {"another save", [](const std::string& p) { ASSERT_TRUE(WriteFileAtomically(p, "another lesson").ok()); }, true},
    {"deleted", [](const std::string& p) { std::filesystem::remove(p); }, false},
};

TEST(FileStamp, ASaveAsksOnlyWhenTheBytesOrTheFileChanged)
{
    for (const bool fromSave : {true, false})
        for (const Meanwhile& m : kMeanwhile) {
            SCOPED_TRACE(std::string(fromSave ? "saved, then " : "read, then ") + m.what);
            ScratchDir dir("filestamp");
            const std::string path = dir / "lesson.cem";
            KnownFile known;
            if (fromSave) {
                const TextResult saved = WriteFileAtomically(path, "lesson one");
                ASSERT_TRUE(saved.ok());
                known.Remember(path, saved.stamp);
            } else {
                WriteBytes(path, "lesson one");
                std::string bytes;
                const TextResult read = ReadFileBytes(path, bytes);
                ASSERT_TRUE(read.ok());
                known.Remember(path, read.stamp);
            }
            m.happen(path);
            EXPECT_EQ(known.ChangedOnDisk(path), m.changed);
            EXPECT_FALSE(known.ChangedOnDisk(dir / "other.cem")) << "only the file remembered";
        }
}

// Where no file had the name when the window looked (a library missing when
// it was read, a name chosen in the save dialog), a file another window or
// program made there since is another's save; still none is no change. What
// the save dialog found there is what the user agreed to replace: only
// another save over it since is a change.
TEST(FileStamp, AFileMadeWhereNoneWasIsAnothersSave)
{
    ScratchDir dir("filestamp");
    const std::string path = dir / "lesson.cem";
    KnownFile missing;
    std::string bytes;
    ASSERT_FALSE(ReadFileBytes(path, bytes).ok());
    missing.Remember(path, StampOf(path));
    const KnownFile chosen = ChosenFile(path);
    EXPECT_FALSE(missing.ChangedOnDisk(path));
    EXPECT_FALSE(chosen.ChangedOnDisk(path));
    ASSERT_TRUE(WriteFileAtomically(path, "another window's").ok());
    EXPECT_TRUE(missing.ChangedOnDisk(path));
    EXPECT_TRUE(chosen.ChangedOnDisk(path));
    EXPECT_FALSE(KnownFile().ChangedOnDisk(path)) << "a name never looked at";

    const KnownFile agreed = ChosenFile(path);
    EXPECT_FALSE(agreed.ChangedOnDisk(path));
    ASSERT_TRUE(WriteFileAtomically(path, "yet another window's").ok());
    EXPECT_TRUE(agreed.ChangedOnDisk(path));
}

// The stamp of a save is the file it wrote: another window's save that lands
// right after its rename, before the saver could look at the path, is no
// save of its own; nor is text another program adds to it in place then.
TEST(FileStamp, ASaveThatLandsRightAfterThisOneIsAnothers)
{
    ScratchDir dir("filestamp");
    const std::string path = dir / "lesson.cem";
    tesmora::test::AfterNextRename(
        [&](const std::string&, const std::string&) { ASSERT_TRUE(WriteFileAtomically(path, "theirs").ok()); });
    const TextResult saved = WriteFileAtomically(path, "mine");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(ReadBytes(path), "theirs");
    KnownFile known;
    known.Remember(path, saved.stamp);
    EXPECT_TRUE(known.ChangedOnDisk(path));

    tesmora::test::AfterNextRename(
        [&](const std::string&, const std::string&) { std::ofstream(path, std::ios::app) << "\r\n"; });
    const TextResult again = WriteFileAtomically(path, "mine again");
    ASSERT_TRUE(again.ok());
    known.Remember(path, again.stamp);
    EXPECT_TRUE(known.ChangedOnDisk(path));
}

// The check before the next save looks at the file's status and reads none
// of its bytes where it is the file this window read or saved, untouched;
// only where nothing but its change time moved does it read them.
TEST(FileStamp, TheCheckAfterThisWindowsOwnSaveOrReadReadsNothing)
{
    ScratchDir dir("filestamp");
    const std::string path = dir / "lesson.cem";
    WriteBytes(path, "lesson one");
    KnownFile known;
    for (const char* step : {"read", "saved over", "saved again"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "read") {
            std::string bytes;
            const TextResult read = ReadFileBytes(path, bytes);
            ASSERT_TRUE(read.ok());
            known.Remember(path, read.stamp);
        } else {
            const TextResult saved = WriteFileAtomically(path, step);
            ASSERT_TRUE(saved.ok());
            known.Remember(path, saved.stamp);
        }
        tesmora::test::OpensForReading opens(path);
        EXPECT_FALSE(known.ChangedOnDisk(path));
        EXPECT_FALSE(known.ChangedOnDisk(path));
        EXPECT_EQ(opens.count(), 0);
    }
    ::chmod(path.c_str(), 0600);
    tesmora::test::OpensForReading opens(path);
    EXPECT_FALSE(known.ChangedOnDisk(path));
    EXPECT_EQ(opens.count(), 1) << "the change time moved: the bytes tell";
}

} // namespace
