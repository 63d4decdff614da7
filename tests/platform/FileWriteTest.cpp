// Saves replace the file a name stands for: through a link to its target,
// keeping its permissions, never over something that is not a regular file;
// and what an interrupted save left beside the file goes at the next save.
#include "platform/FileWrite.h"
#include "platform/TextLines.h"

#include "support/InterruptedSave.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using namespace tesmora::platform;
using tesmora::test::ReadBytes;
using tesmora::test::ScratchDir;
using tesmora::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

using tesmora::test::UmaskScope;
unsigned ModeOf(const std::string& path) { return tesmora::test::FileMode(path); }

// Both writers, each saving one file.
struct Writer {
    const char* name;
    std::function<TextResult(const std::string&, const std::string&)> save;
};
const Writer kWriters[] = {
    {"WriteFileAtomically", [](const std::string& p, const std::string& b) { return WriteFileAtomically(p, b); }},
    {"WriteFilesTogether", [](const std::string& p, const std::string& b) { return WriteFilesTogether({{p, b}}); }},
};

TEST(FileWrite, ALinkIsSavedThroughToItsTargetAndStays)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        ScratchDir dir("filewrite");
        fs::create_directory(dir.path() / "lessons");
        const std::string real = dir / "lessons/real.cem";
        WriteBytes(real, "old");
        ::chmod(real.c_str(), 0600);
        fs::create_symlink("lessons/real.cem", dir / "link.cem");   // relative
        fs::create_symlink(dir / "link.cem", dir / "chain.cem");      // a link to a link
        for (const char* name : {"link.cem", "chain.cem"}) {
            ASSERT_TRUE(w.save(dir / name, std::string("new ") + name).ok());
            EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
            EXPECT_EQ(ReadBytes(real), std::string("new ") + name);
            EXPECT_EQ(ModeOf(real), 0600u) << name;
        }
        EXPECT_EQ(tesmora::test::FolderNames(dir / "lessons"), std::set<std::string>{"real.cem"});

        // A link to a file not there yet makes the file.
        fs::create_symlink("lessons/later.cem", dir / "ahead.cem");
        ASSERT_TRUE(w.save(dir / "ahead.cem", "first").ok());
        EXPECT_TRUE(fs::is_symlink(dir / "ahead.cem"));
        EXPECT_EQ(ReadBytes(dir / "lessons/later.cem"), "first");
    }
}

// Something that is not a regular file is never replaced, through a link or
// not; a link that leads nowhere is refused.
TEST(FileWrite, OnlyARegularFileIsReplaced)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        ScratchDir dir("filewrite");
        ASSERT_EQ(::mkfifo((dir / "pipe.cem").c_str(), 0600), 0);
        fs::create_symlink("/dev/null", dir / "null.cem");
        fs::create_symlink("loop.cem", dir / "loop.cem");
        fs::create_directory(dir / "folder.cem");
        for (const char* name : {"pipe.cem", "null.cem", "loop.cem", "folder.cem"}) {
            const TextResult r = w.save(dir / name, "text");
            EXPECT_EQ(r.status, TextStatus::CannotWrite) << name;
            EXPECT_NE(r.detail.find(name), std::string::npos) << r.detail;
        }
        struct stat st{};
        ASSERT_EQ(::stat("/dev/null", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_TRUE(fs::is_fifo(dir / "pipe.cem"));
        EXPECT_TRUE(fs::is_symlink(dir / "null.cem"));
        EXPECT_EQ(dir.FileCount(), 4) << "no temporary left behind";
    }
}

// A replaced file keeps its permissions; a new one gets what the umask
// leaves of rw-rw-rw-; a mode the caller names is given as it is.
TEST(FileWrite, ModesOfReplacedAndNewFiles)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        ScratchDir dir("filewrite");
        for (const unsigned mode : {0600u, 0640u, 0664u, 0660u}) {
            const std::string p = dir / ("kept" + std::to_string(mode) + ".cem");
            WriteBytes(p, "old");
            ::chmod(p.c_str(), mode);
            ASSERT_TRUE(w.save(p, "new").ok());
            EXPECT_EQ(ModeOf(p), mode);
            EXPECT_EQ(ReadBytes(p), "new");
        }
        const struct {
            mode_t umask;
            unsigned mode;
        } fresh[] = {{022, 0644}, {077, 0600}, {002, 0664}};
        for (const auto& f : fresh) {
            UmaskScope scope(f.umask);
            const std::string p = dir / ("new" + std::to_string(f.umask) + ".cem");
            ASSERT_TRUE(w.save(p, "new").ok());
            EXPECT_EQ(ModeOf(p), f.mode) << "umask " << f.umask;
        }
    }
    ScratchDir dir("filewrite");
    WriteBytes(dir / "page.htm", "old");
    ::chmod((dir / "page.htm").c_str(), 0644);
    ASSERT_TRUE(WriteFilesTogether({{dir / "page.htm", "new", 0600}}).ok());
    EXPECT_EQ(ModeOf(dir / "page.htm"), 0600u);
}

// Only the writers' own temporaries of the file, regular, this user's and
// left alone for a minute, are taken away; a user's own hidden files beside
// the file stay, whatever they are named.
TEST(FileWrite, ASaveRemovesWhatInterruptedSavesOfTheFileLeft)
{
    ScratchDir dir("filewrite");
    const std::string doc = dir / "doc.cem";
    WriteBytes(doc, "old");
    // The writers' naming, as an interrupted save leaves it: the name of the
    // temporary less its six random characters.
    const std::vector<std::string> cut =
        tesmora::test::LeaveInterruptedSave(dir.path().string(), [&] { WriteFileAtomically(doc, std::string(4096, 'x')); });
    ASSERT_EQ(cut.size(), 1u);
    const std::string ours = fs::path(cut[0]).filename().string();
    const std::string stem = ours.substr(0, ours.size() - 6);
    ASSERT_EQ(stem.rfind(".doc.cem", 0), 0u) << ours;
    tesmora::test::Age(cut[0], 120);

    std::set<std::string> kept = {
        "doc.cem",
        stem + "Zz9ZZ0",     // written a moment ago: a save may still be at it
        stem + "abc",        // not the writers' naming
        stem + "Ab3d-9",
        stem + "Ab3dE9x",
        stem + "Qw1234",     // a folder
        stem + "Li1234",     // a link
        ".other.cem" + stem.substr(8) + "Ab3dE9", // another file's
    };
    for (const std::string& name : tesmora::test::kUsersHiddenNames)
        kept.insert(".doc.cem" + name);
    for (const std::string& name : kept) {
        if (name == "doc.cem")
            continue;
        const std::string p = dir / name;
        if (name == stem + "Qw1234")
            fs::create_directory(p);
        else if (name == stem + "Li1234")
            fs::create_symlink("doc.cem", p);
        else
            WriteBytes(p, "temporary");
        if (name != stem + "Zz9ZZ0")
            tesmora::test::Age(p, 120);
    }
    std::set<std::string> all = kept;
    all.insert(ours);
    for (const std::string stale : {stem + "Ab3dE9", stem + "000000"}) {
        WriteBytes(dir / stale, "temporary");
        tesmora::test::Age(dir / stale, 61);
        all.insert(stale);
    }
    if (::geteuid() == 0) { // another user's is not ours to remove
        WriteBytes(dir / (stem + "Us1234"), "temporary");
        ASSERT_EQ(::chown((dir / (stem + "Us1234")).c_str(), 65534, 65534), 0);
        tesmora::test::Age(dir / (stem + "Us1234"), 120);
        all.insert(stem + "Us1234");
        kept.insert(stem + "Us1234");
    }
    // Reading changes nothing; a failed save neither.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(doc, bytes).ok());
    EXPECT_EQ(tesmora::test::FolderNames(dir.path()), all);
    TextLines bad;
    bad.Add("\xF0\x9F\x98\x80");
    EXPECT_FALSE(bad.Save(doc).ok());
    EXPECT_EQ(tesmora::test::FolderNames(dir.path()), all);

    ASSERT_TRUE(WriteFileAtomically(dir / (stem + "Li1234"), "new").ok()); // through the link
    EXPECT_EQ(tesmora::test::FolderNames(dir.path()), kept);
    EXPECT_EQ(ReadBytes(doc), "new");
}

// A file whose permission bits say it may not be written is never replaced,
// by root neither (who passes over them in the kernel): the save is refused
// with the reason and the file stays as it was. Through a link too, and in a
// save of several files none is written.
TEST(FileWrite, AReadOnlyFileIsRefusedAndKept)
{
    const struct {
        unsigned mode;
        bool saved;
    } cases[] = {{0444, false}, {0400, false}, {0555, false}, {0644, true}, {0600, true}, {0200, true}};
    for (const Writer& w : kWriters)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + " mode " + std::to_string(c.mode));
            ScratchDir dir("filewrite");
            const std::string doc = dir / "lesson.cem";
            WriteBytes(doc, "the lesson");
            ::chmod(doc.c_str(), c.mode);
            fs::create_symlink("lesson.cem", dir / "link.cem");
            for (const char* name : {"lesson.cem", "link.cem"}) {
                const TextResult r = w.save(dir / name, "new");
                EXPECT_EQ(r.ok(), c.saved) << name << ": " << r.detail;
                if (c.saved)
                    continue;
                EXPECT_EQ(r.status, TextStatus::CannotWrite);
                EXPECT_EQ(r.reason, kReadOnlyFileText);
                EXPECT_EQ(r.detail, dir / name + "：" + kReadOnlyFileText);
                EXPECT_EQ(ReadBytes(doc), "the lesson");
                EXPECT_EQ(ModeOf(doc), c.mode);
            }
            EXPECT_EQ(dir.FileCount(), 2) << "no temporary left behind";
        }
    ScratchDir dir("filewrite");
    WriteBytes(dir / "page.htm", "old page");
    ::chmod((dir / "page.htm").c_str(), 0444);
    const TextResult r = WriteFilesTogether({{dir / "lesson.nem", "data"}, {dir / "page.htm", "page"}});
    EXPECT_EQ(r.reason, kReadOnlyFileText);
    EXPECT_EQ(tesmora::test::FolderNames(dir.path()), std::set<std::string>{"page.htm"});
    EXPECT_EQ(ReadBytes(dir / "page.htm"), "old page");
}

// In a shared sticky folder (mode 1777, like /tmp) anybody may plant a link
// under the name a user is about to save. A link there is followed only when
// the saver or the folder's owner made it; elsewhere any link is followed.
// Every link of a chain is judged.
TEST(FileWrite, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of other users needs root";
    constexpr uid_t kFolderOwner = 65533, kStranger = 65534;
    const struct {
        const char* what;
        unsigned folderMode;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"the saver's link in a shared folder", 01777, 0, true},
        {"the folder owner's link in a shared folder", 01777, kFolderOwner, true},
        {"a stranger's link in a shared folder", 01777, kStranger, false},
        {"a stranger's link in a sticky folder only its owner may write in", 01755, kStranger, true},
        {"a stranger's link in a shared folder that is not sticky", 0777, kStranger, true},
        {"a stranger's link in an ordinary folder", 0755, kStranger, true},
    };
    for (const Writer& w : kWriters)
        for (const auto& c : cases)
            for (const bool chained : {false, true}) {
                SCOPED_TRACE(std::string(w.name) + ": " + c.what + (chained ? ", behind a link of the saver" : ""));
                ScratchDir dir("filewrite");
                const std::string target = dir / "marks.txt";
                WriteBytes(target, "the marks");
                const std::string shared = dir / "shared";
                fs::create_directory(shared);
                ASSERT_EQ(::chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
                ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
                fs::create_symlink(target, shared + "/作业.cem");
                ASSERT_EQ(::lchown((shared + "/作业.cem").c_str(), c.linkOwner, c.linkOwner), 0);
                std::string saved = shared + "/作业.cem";
                if (chained) { // the saver's own link, in the saver's folder, to the planted one
                    fs::create_symlink(saved, dir / "mine.cem");
                    saved = dir / "mine.cem";
                }
                const TextResult r = w.save(saved, "new");
                EXPECT_EQ(r.ok(), c.followed) << r.detail;
                EXPECT_EQ(ReadBytes(target), c.followed ? "new" : "the marks");
                EXPECT_TRUE(fs::is_symlink(shared + "/作业.cem"));
                if (!c.followed) {
                    EXPECT_EQ(r.reason, kUntrustedLinkText);
                    EXPECT_EQ(r.detail, saved + "：" + kUntrustedLinkText);
                }
                EXPECT_EQ(dir.FileCount(), chained ? 3 : 2) << "no temporary left behind";
            }
}

// A save writes a new file and renames it over the name, so it never leaves
// a half-written file; the name then stands for a new inode, and another
// hard link to the old file keeps the old contents whole.
TEST(FileWrite, ASaveGivesTheNameANewFileAndOtherHardLinksKeepTheOld)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        ScratchDir dir("filewrite");
        const std::string doc = dir / "lesson.cem", other = dir / "copy.cem";
        const std::string old(50000, 'o');
        WriteBytes(doc, old);
        fs::create_hard_link(doc, other);
        ASSERT_TRUE(w.save(doc, "new").ok());
        EXPECT_EQ(ReadBytes(doc), "new");
        EXPECT_EQ(ReadBytes(other), old);
        EXPECT_EQ(fs::hard_link_count(doc), 1u);
        EXPECT_EQ(fs::hard_link_count(other), 1u);
    }
}

// A save cut off while it writes leaves its temporary; once it has lain for
// a minute the next save of the file takes it away.
TEST(FileWrite, TheTemporaryOfASaveCutOffGoesAtTheNextSave)
{
    ScratchDir dir("filewrite");
    const std::string doc = dir / "lesson.cem";
    WriteBytes(doc, "the lesson as it was");
    const std::string big(100000, 'x');
    for (int kill = 0; kill < 3; ++kill) {
        const std::vector<std::string> left =
            tesmora::test::LeaveInterruptedSave(dir.path().string(), [&] { WriteFileAtomically(doc, big); });
        ASSERT_EQ(left.size(), 1u) << "one hidden temporary per cut";
        EXPECT_EQ(fs::path(left[0]).filename().string().rfind(".lesson.cem", 0), 0u) << left[0];
        EXPECT_EQ(ReadBytes(doc), "the lesson as it was");
    }
    ASSERT_EQ(dir.FileCount(), 4);
    ASSERT_TRUE(WriteFileAtomically(doc, "saved").ok());
    EXPECT_EQ(dir.FileCount(), 4) << "just cut off: a save may still be writing them";
    for (const std::string& name : tesmora::test::FolderNames(dir.path().string()))
        tesmora::test::Age(dir / name, 90);
    ASSERT_TRUE(WriteFileAtomically(doc, "saved again").ok());
    EXPECT_EQ(tesmora::test::FolderNames(dir.path().string()), std::set<std::string>{"lesson.cem"});
}

// A failed save reports and leaves the old file exactly as it was, with no
// temporary left beside it.
TEST(FileWrite, FailedSaveKeepsTheOldFile)
{
    ScratchDir scratch("filewrite");
    const fs::path dir = scratch.path();
    const std::string old = "2107\r\n\xBE\xC9\r\n"; // "旧"
    const fs::path target = dir / "model.mq3";
    WriteBytes(target, old);

    // A character code page 936 cannot hold is an error, never dropped.
    TextLines emoji;
    emoji.Add("2107");
    emoji.Add("新 😀");
    TextResult r = emoji.Save(target.string());
    EXPECT_EQ(r.status, TextStatus::CannotConvert);
    EXPECT_NE(r.detail.find("第 2 行"), std::string::npos) << r.detail;
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(tesmora::test::FolderNames(dir.string()), std::set<std::string>{"model.mq3"});
    std::string bytes;
    EXPECT_FALSE(Utf8ToCp936("\xC3", bytes)); // cut-off UTF-8 is no text either

    // The temporary's name cannot be made (the target's name is already the
    // longest a folder entry may have): root is not stopped by permissions,
    // but this fails for everybody.
    const fs::path longTarget = dir / std::string(250, 'm');
    WriteBytes(longTarget, old);
    TextLines good;
    good.Add("new");
    r = good.Save(longTarget.string());
    EXPECT_EQ(r.status, TextStatus::CannotWrite);
    EXPECT_EQ(ReadBytes(longTarget), old);

    // The rename cannot replace a folder of that name: the temporary goes.
    fs::create_directory(dir / "folder");
    WriteBytes(dir / "folder" / "inside", "x");
    r = good.Save((dir / "folder").string());
    EXPECT_EQ(r.status, TextStatus::CannotWrite);
    EXPECT_NE(r.detail.find("folder"), std::string::npos) << r.detail;
    EXPECT_EQ(tesmora::test::FolderNames(dir.string()), (std::set<std::string>{"model.mq3", longTarget.filename().string(), "folder"}));

    // A missing folder.
    EXPECT_EQ(good.Save((dir / "nofolder" / "a.txt").string()).status, TextStatus::CannotWrite);
}

TEST(FileWrite, AtomicWriteReplacesContentAndSetsMode)
{
    ScratchDir scratch("filewrite");
    const fs::path dir = scratch.path();
    const fs::path target = dir / "data.obj";
    WriteBytes(target, "old and longer than the new content");
    ASSERT_TRUE(WriteFileAtomically(target.string(), std::string("\0\x01new", 5), 0755).ok());
    EXPECT_EQ(ReadBytes(target), std::string("\0\x01new", 5));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(tesmora::test::FolderNames(dir.string()), std::set<std::string>{"data.obj"});
}

} // namespace
