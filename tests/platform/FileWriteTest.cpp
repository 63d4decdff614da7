// Saves replace the file a name stands for: through a link to its target,
// keeping its permissions, never over something that is not a regular file;
// and what an interrupted save left beside the file goes at the next save.
#include "platform/BackupFile.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"
#include "platform/SaveLock.h"
#include "platform/TextLines.h"

#include "support/AccessLists.h"
#include "support/FileCallHooks.h"
#include "support/InterruptedSave.h"
#include "support/OtherUser.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <filesystem>
#include <functional>

using namespace tesmora::platform;
using tesmora::test::AsUser;
using tesmora::test::ReadBytes;
using tesmora::test::ScratchDir;
using tesmora::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

using tesmora::test::UmaskScope;
unsigned ModeOf(const std::string& path) { return tesmora::test::FileMode(path); }

// Both writers, each saving one file (and the helper's action for it, when
// another user saves).
struct Writer {
    const char* name;
    std::function<TextResult(const std::string&, const std::string&)> save;
    const char* action;
};
const Writer kWriters[] = {
    {"WriteFileAtomically", [](const std::string& p, const std::string& b) { return WriteFileAtomically(p, b); },
     "write"},
    {"WriteFilesTogether", [](const std::string& p, const std::string& b) { return WriteFilesTogether({{p, b}}); },
     "write-together"},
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

        // A folder on the path may be a link too, and ".." after it leads up
        // from where it points, as the system reads the path.
        fs::create_directories(dir / "deep/inner");
        fs::create_symlink("deep/inner", dir / "jump");
        ASSERT_TRUE(w.save(dir / "jump/inside.cem", "inside").ok());
        EXPECT_EQ(ReadBytes(dir / "deep/inner/inside.cem"), "inside");
        ASSERT_TRUE(w.save(dir / "jump/../beside.cem", "beside").ok());
        EXPECT_EQ(ReadBytes(dir / "deep/beside.cem"), "beside");
        EXPECT_TRUE(fs::is_symlink(dir / "jump"));
        EXPECT_EQ(tesmora::test::FolderNames(dir / "deep"), (std::set<std::string>{"inner", "beside.cem"}));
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

// A writer that must not change a file elsewhere replaces a link under the
// name itself: the new file takes the link's place and the file it led to
// stays as it was; a link that leads nowhere or to itself is replaced too.
// The links of the folders are followed as ever.
TEST(FileWrite, ALinkUnderTheNameMayBeReplacedItself)
{
    ScratchDir dir("filewrite");
    fs::create_directories(dir.path() / "notes");
    fs::create_directories(dir.path() / "real");
    WriteBytes(dir / "notes/plan.htm", "the plan");
    ::chmod((dir / "notes/plan.htm").c_str(), 0600);
    fs::create_symlink(dir / "real", dir / "pages");
    fs::create_symlink(dir / "notes/plan.htm", dir / "real/7.htm");
    fs::create_symlink("../notes/gone.htm", dir / "real/8.htm");
    fs::create_symlink("9.htm", dir / "real/9.htm");
    for (const char* name : {"7.htm", "8.htm", "9.htm"}) {
        const std::string path = dir / "pages" + "/" + name;
        EXPECT_TRUE(CheckSave(path, LinkAtName::Replace).ok()) << name;
        ASSERT_TRUE(WriteFileAtomically(path, std::string("page ") + name, kUsualFileMode, LinkAtName::Replace).ok())
            << name;
        EXPECT_FALSE(fs::is_symlink(dir / "real" + "/" + name)) << name;
        EXPECT_EQ(ReadBytes(dir / "real" + "/" + name), std::string("page ") + name);
        EXPECT_EQ(ModeOf(dir / "real" + "/" + name), UserFileMode()) << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "pages"));
    EXPECT_EQ(ReadBytes(dir / "notes/plan.htm"), "the plan");
    EXPECT_EQ(ModeOf(dir / "notes/plan.htm"), 0600u);
    EXPECT_EQ(tesmora::test::FolderNames(dir / "notes"), std::set<std::string>{"plan.htm"});
}

// CheckSave finds, writing nothing, what a save would refuse, for the same
// reason, and a folder that takes no new file.
TEST(FileWrite, ACheckFindsWhatASaveWouldRefuse)
{
    ScratchDir dir("filewrite");
    WriteBytes(dir / "plain.htm", "plain");
    WriteBytes(dir / "locked.htm", "locked");
    ::chmod((dir / "locked.htm").c_str(), 0444);
    fs::create_directory(dir / "folder.htm");
    ASSERT_EQ(::mkfifo((dir / "pipe.htm").c_str(), 0600), 0);
    fs::create_symlink("locked.htm", dir / "link.htm");
    const struct {
        std::string path;
        LinkAtName link;
        const char* reason; // "" when the save goes ahead
    } cases[] = {
        {dir / "plain.htm", LinkAtName::Follow, ""},
        {dir / "new.htm", LinkAtName::Follow, ""},
        {dir / "locked.htm", LinkAtName::Follow, kReadOnlyFileText},
        {dir / "link.htm", LinkAtName::Follow, kReadOnlyFileText},
        {dir / "link.htm", LinkAtName::Replace, ""},
        {dir / "folder.htm", LinkAtName::Replace, "这是一个文件夹"},
        {dir / "pipe.htm", LinkAtName::Replace, "不是一个普通的文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const TextResult checked = CheckSave(c.path, c.link);
        EXPECT_EQ(checked.reason, c.reason);
        EXPECT_EQ(dir.FileCount(), 5) << "the check writes nothing";
        const TextResult saved = WriteFileAtomically(c.path, "new", kUsualFileMode, c.link);
        EXPECT_EQ(saved.ok(), checked.ok());
        EXPECT_EQ(saved.reason, checked.reason);
        std::error_code ec;
        if (saved.ok() && c.path == dir / "new.htm")
            fs::remove(c.path, ec);
    }
    const TextResult missing = CheckSave(dir / "missing/page.htm");
    EXPECT_EQ(missing.detail, dir / "missing/page.htm" + "：无法写入：" + SystemErrorText(ENOENT));
    EXPECT_EQ(WriteFileAtomically(dir / "missing/page.htm", "new").detail, missing.detail);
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
    for (const std::string& stale : {stem + "Ab3dE9", stem + "000000"}) {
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
// under the name a user is about to save, or under a folder on the way to it.
// A link there is followed only when the saver or the folder's owner made it;
// elsewhere any link is followed. Every link of a chain is judged, and every
// link of the path: a planted folder link sends the save nowhere, neither to
// replace a file nor to make one.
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
    enum class Planted { AsTheFile, AsItsFolder, AsItsFolderForANewFile };
    const std::pair<Planted, const char*> planted[] = {
        {Planted::AsTheFile, "the file's name"},
        {Planted::AsItsFolder, "a folder on its path"},
        {Planted::AsItsFolderForANewFile, "a folder on the path of a new file"},
    };
    for (const Writer& w : kWriters)
        for (const auto& c : cases)
            for (const auto& [how, where] : planted)
                for (const bool chained : {false, true}) {
                    SCOPED_TRACE(std::string(w.name) + ": " + c.what + " as " + where +
                                 (chained ? ", behind a link of the saver" : ""));
                    ScratchDir dir("filewrite");
                    const std::string root = dir / "root";
                    fs::create_directory(root);
                    const std::string target = root + "/作业.cem";
                    if (how != Planted::AsItsFolderForANewFile)
                        WriteBytes(target, "the marks");
                    const std::string shared = dir / "shared";
                    fs::create_directory(shared);
                    ASSERT_EQ(::chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
                    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
                    const std::string link = shared + (how == Planted::AsTheFile ? "/作业.cem" : "/class");
                    fs::create_symlink(how == Planted::AsTheFile ? target : root, link);
                    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
                    std::string saved = shared + (how == Planted::AsTheFile ? "/作业.cem" : "/class/作业.cem");
                    if (chained) { // the saver's own link, in the saver's folder, to the planted one
                        fs::create_symlink(saved, dir / "mine.cem");
                        saved = dir / "mine.cem";
                    }
                    const TextResult r = w.save(saved, "new");
                    EXPECT_EQ(r.ok(), c.followed) << r.detail;
                    if (c.followed)
                        EXPECT_EQ(ReadBytes(target), "new");
                    else if (how == Planted::AsItsFolderForANewFile)
                        EXPECT_FALSE(fs::exists(target));
                    else
                        EXPECT_EQ(ReadBytes(target), "the marks");
                    EXPECT_TRUE(fs::is_symlink(link));
                    if (!c.followed) {
                        EXPECT_EQ(r.reason, kUntrustedLinkText);
                        EXPECT_EQ(r.detail, saved + "：" + kUntrustedLinkText);
                    }
                    EXPECT_EQ(dir.FileCount(), chained ? 3 : 2) << "no temporary left behind";
                    EXPECT_EQ(tesmora::test::FolderNames(root).size(), c.followed || how != Planted::AsItsFolderForANewFile ? 1u : 0u);
                }
}

// A save writes a new file and renames it over the name, so it never leaves
// a half-written file; the name then stands for a new inode, and another
// hard link to the old file keeps the old contents whole.
// Where the file system has hard links but no rename that refuses to
// replace, a new file (a save's, where no file had the name, or a backup's)
// is put in place by a link, and its temporary name is removed after. Where
// that removal fails, nothing is lost: the file is in place whole, the
// writer says it went, and which name was left on it and that it may be
// deleted.
TEST(FileWrite, ANameALinkedNewFileCouldNotShedIsSaid)
{
    const struct {
        const char* what;
        std::function<TextResult(const std::string&, std::string&)> write; // the file it made
    } writers[] = {
        {"a save of a new file",
         [](const std::string& path, std::string& made) {
             SaveLock lock(path); // found no file: made as a new one
             made = path;
             return WriteFileAtomically(path, "new");
         }},
        {"a backup",
         [](const std::string& path, std::string& made) {
             WriteBytes(path, "damaged");
             return WriteBackup(path, "new", made);
         }},
    };
    for (const auto& w : writers)
        for (const int unlink_error : {0, EIO}) {
            SCOPED_TRACE(std::string(w.what) + (unlink_error ? ", its temporary not removed" : ""));
            ScratchDir dir{"leftname"};
            const std::string path = dir / "allfcs.txt";
            std::string made;
            TextResult r;
            {
                tesmora::test::WithoutRefusingRename links_only(unlink_error);
                r = w.write(path, made);
            }
            ASSERT_TRUE(r.ok()) << r.detail;
            EXPECT_EQ(ReadBytes(made), "new");
            std::set<std::string> names = tesmora::test::FolderNames(dir.path());
            names.erase("allfcs.txt");
            names.erase(fs::path(made).filename().string());
            if (unlink_error == 0) {
                EXPECT_TRUE(names.empty()) << *names.begin();
                EXPECT_TRUE(r.left_names.empty());
                EXPECT_EQ(OwnerChangeText(r), "");
                continue;
            }
            ASSERT_EQ(names.size(), 1u);
            const std::string left = dir / *names.begin();
            EXPECT_EQ(ReadBytes(left), "new");
            EXPECT_EQ(fs::hard_link_count(made), 2u) << "the same file";
            ASSERT_EQ(r.left_names.size(), 1u);
            EXPECT_EQ(r.left_names[0].path, made);
            EXPECT_EQ(r.left_names[0].left, left);
            EXPECT_EQ(r.left_names[0].error, EIO);
            EXPECT_EQ(OwnerChangeText(r), "已保存：" + made + "\n保存时用的临时文件“" + left + "”没能删除（" +
                                              SystemErrorText(EIO) +
                                              "）。它和保存好的文件是同一个文件的两个名字，可以删除它。");
        }
}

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

    // A name longer than a folder entry may have: root is not stopped by
    // permissions, but this fails for everybody.
    TextLines good;
    good.Add("new");
    r = good.Save((dir / std::string(256, 'm')).string());
    EXPECT_EQ(r.status, TextStatus::CannotWrite);

    // The rename cannot replace a folder of that name: the temporary goes.
    fs::create_directory(dir / "folder");
    WriteBytes(dir / "folder" / "inside", "x");
    r = good.Save((dir / "folder").string());
    EXPECT_EQ(r.status, TextStatus::CannotWrite);
    EXPECT_NE(r.detail.find("folder"), std::string::npos) << r.detail;
    EXPECT_EQ(tesmora::test::FolderNames(dir.string()), (std::set<std::string>{"model.mq3", "folder"}));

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

// ---- Files of a class: other users, long names, locked folders ----------------

// A save as `user`, by the helper: "ok" and the owner changes it reported,
// or why it failed.
std::string SaveAs(const tesmora::test::TestUser& user, const Writer& w, const std::string& path, const std::string& bytes)
{
    return AsUser(user, {{w.action, path, bytes}});
}

// A save keeps the owner and group of the file it replaces where the saver
// may give them: root both, a user the group he belongs to. Where the saver
// may not, the file belongs to the saver and the result says so, naming the
// file and who it belonged to.
TEST(FileWrite, ASaveKeepsTheOwnerAndGroupWhereTheSaverMayGiveThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    using namespace tesmora::test;
    const struct {
        const char* what;
        TestUser saver;
        unsigned mode;
        uid_t owner;
        gid_t group;
        bool reported;
    } cases[] = {
        {"root saves a teacher's file", kRootUser, 0664, kTeacher, kStaff, false},
        {"the teacher saves his file of the shared group", kTeacherUser, 0664, kTeacher, kStaff, false},
        {"a colleague of the group saves it", kColleagueUser, 0664, kColleague, kStaff, true},
        {"a stranger saves a file anybody may write", kStrangerUser, 0666, kStranger, kStrangerGroup, true},
    };
    for (const Writer& w : kWriters)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ": " + c.what);
            ScratchDir dir("filewrite");
            const std::string shared = StaffFolder(dir.path()), file = shared + "/lesson.cem";
            WriteBytes(file, "the teacher's lesson");
            ASSERT_TRUE(GiveToTeacher(file, c.mode));
            std::string expected = "ok";
            if (c.reported)
                expected += " " + file + " " + std::to_string(kTeacher) + ":" + std::to_string(kStaff) + "->" +
                            std::to_string(c.owner) + ":" + std::to_string(c.group);
            EXPECT_EQ(SaveAs(c.saver, w, file, "saved"), expected);
            EXPECT_EQ(ReadBytes(file), "saved");
            EXPECT_EQ(OwnerAndGroup(file), std::to_string(c.owner) + ":" + std::to_string(c.group));
            EXPECT_EQ(ModeOf(file), c.mode);
            EXPECT_EQ(tesmora::test::FolderNames(shared), std::set<std::string>{"lesson.cem"});
        }

    // What the callers tell the saver, for each change.
    TextResult saved;
    saved.owner_changes = {{"/class/a.cem", kTeacher, kStaff, kColleague, kStaff},
                           {"/class/b.cem", kTeacher, kStaff, kStranger, kStrangerGroup}};
    EXPECT_EQ(OwnerChangeText(saved), "已保存：/class/a.cem\n这个文件原来属于用户“41001”，现在属于保存它的您（用户“41002”）；它的组“41050”没有变。"
                                      "\n\n已保存：/class/b.cem\n这个文件原来属于用户“41001”和组“41050”，现在属于保存它的您（用户“41003”）和组“41003”。");
    EXPECT_EQ(OwnerChangeText(saved, true), "已保存：/class/b.cem\n这个文件原来属于组“41050”，现在属于组“41003”。")
        << "the saver was asked before he took them, not about b.cem's group";
    saved.owner_changes.resize(1);
    EXPECT_EQ(OwnerChangeText(saved, true), "") << "the saver was asked before he took it";
    saved.owner_changes = {{"/mine/c.cem", kTeacher, kStaff, kTeacher, kTeacherGroup}};
    EXPECT_EQ(OwnerChangeText(saved), "已保存：/mine/c.cem\n这个文件原来属于组“41050”，现在属于组“41001”。");
    EXPECT_EQ(OwnerChangeText(saved, true), OwnerChangeText(saved)) << "nobody asked about the group";
    EXPECT_EQ(OwnerChangeText(TextResult{}), "");
}

// A save asks before it takes another user's file: only where the save would
// go ahead and the file could not stay its owner's. Root gives it back, the
// owner keeps it, and a save that is refused anyway asks nothing.
TEST(FileWrite, ASaveAsksBeforeItTakesAnotherUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    using namespace tesmora::test;
    const struct {
        const char* what;
        TestUser saver;
        unsigned mode;
        unsigned folderMode;
        const char* answer;
        const char* got;
    } cases[] = {
        {"root", kRootUser, 0664, 0777, "no", "may save"},
        {"the teacher, his own file", kTeacherUser, 0664, 0777, "no", "may save"},
        {"a colleague who may write it, yes", kColleagueUser, 0664, 0777, "yes", "asked, may save"},
        {"a colleague who may write it, no", kColleagueUser, 0664, 0777, "no", "asked, may not save"},
        {"a colleague who may not write it", kColleagueUser, 0644, 0777, "no", "may save"},
        {"a colleague in a folder he may not write", kColleagueUser, 0664, 0755, "no", "may save"},
        {"a colleague in a shared sticky folder", kColleagueUser, 0664, 01777, "no", "may save"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir("filewrite");
        const std::string folder = StaffFolder(dir.path()), file = folder + "/lesson.cem";
        WriteBytes(file, "the teacher's lesson");
        ASSERT_TRUE(GiveToTeacher(file, c.mode));
        ::chmod(folder.c_str(), c.folderMode);
        EXPECT_EQ(AsUser(c.saver, {{"take", file}, {c.answer}}), c.got);
        EXPECT_EQ(ReadBytes(file), "the teacher's lesson");
    }
}

// A name as long as a folder entry may be (255 bytes, about 85 Chinese
// characters) is saved under its own name: the temporary's name is cut to
// fit. What an interrupted save of such a name left goes at its next save,
// and only that: not what a save of another long name that begins alike left.
TEST(FileWrite, ALongNameIsSavedUnderItsOwnName)
{
    std::string hydrogen;
    for (int i = 0; i < 83; ++i)
        hydrogen += "氢";
    const std::string names[] = {
        std::string(231, 'a') + ".cem", std::string(236, 'b') + ".cem", std::string(251, 'c') + ".cem",
        hydrogen + ".cem", hydrogen.substr(0, 78 * 3) + ".cem", hydrogen.substr(0, 249) + "x.cem",
    };
    for (const Writer& w : kWriters)
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(w.name) + ": a name of " + std::to_string(name.size()) + " bytes");
            ScratchDir dir("filewrite");
            const std::string path = dir / name;
            TextResult r = w.save(path, "first");
            ASSERT_TRUE(r.ok()) << r.detail;
            r = w.save(path, "second");
            ASSERT_TRUE(r.ok()) << r.detail;
            EXPECT_EQ(ReadBytes(path), "second");
            EXPECT_EQ(tesmora::test::FolderNames(dir.path()), std::set<std::string>{name});
        }

    ScratchDir dir("filewrite");
    const std::string mine = dir / (hydrogen + ".cem"), other = dir / (hydrogen + ".txt");
    WriteBytes(mine, "mine");
    WriteBytes(other, "other");
    std::vector<std::string> left;
    for (const std::string& path : {mine, other}) {
        const auto cut = tesmora::test::LeaveInterruptedSave(dir.path().string(), [&] { WriteFileAtomically(path, std::string(4096, 'x')); });
        ASSERT_EQ(cut.size(), 1u) << path;
        const std::string temp = fs::path(cut[0]).filename().string();
        EXPECT_LE(temp.size(), 255u);
        EXPECT_EQ(temp.rfind("." + hydrogen.substr(0, 150), 0), 0u) << "recognisable: " << temp;
        tesmora::test::Age(cut[0], 120);
        left.push_back(temp);
    }
    ASSERT_NE(left[0], left[1]);
    ASSERT_TRUE(WriteFileAtomically(mine, "saved").ok());
    EXPECT_EQ(tesmora::test::FolderNames(dir.path()),
              (std::set<std::string>{hydrogen + ".cem", hydrogen + ".txt", left[1]}));

    // A name longer than any a folder entry may have is no name.
    const TextResult r = WriteFileAtomically(dir / (std::string(256, 'n')), "text");
    EXPECT_EQ(r.status, TextStatus::CannotWrite);
    EXPECT_EQ(r.reason, "文件名太长");
}

// A file the user may write, in a folder he may not write, cannot be saved: a
// save makes the new file beside the old one and never writes over the file
// itself, which a crash or a full disk would leave half-written. The refusal
// names the folder in plain words (no temporary file the user never asked
// for), and the file stays as it was.
TEST(FileWrite, AFileInAFolderTheUserMayNotWriteIsRefusedNamingTheFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    for (const Writer& w : kWriters)
        for (const bool exists : {true, false}) {
            SCOPED_TRACE(std::string(w.name) + (exists ? ": a writable file" : ": a new file"));
            ScratchDir dir("filewrite");
            ::chmod(dir.path().c_str(), 0755);
            const std::string folder = dir / "作业", file = folder + "/lesson.cem";
            fs::create_directory(folder);
            if (exists) {
                WriteBytes(file, "the lesson");
                ASSERT_EQ(::chown(file.c_str(), tesmora::test::kTeacher, tesmora::test::kTeacherGroup), 0);
                ::chmod(file.c_str(), 0644);
            }
            ASSERT_EQ(::chown(folder.c_str(), tesmora::test::kTeacher, tesmora::test::kTeacherGroup), 0);
            ::chmod(folder.c_str(), 0555);
            EXPECT_EQ(SaveAs(tesmora::test::kTeacherUser, w, file, "new"),
                      "文件所在的文件夹“" + folder + "”不能写入；要保存，这个文件夹必须能写入，或者另存到别的文件夹");
            EXPECT_EQ(tesmora::test::FolderNames(folder), exists ? std::set<std::string>{"lesson.cem"} : std::set<std::string>{});
            if (exists) {
                EXPECT_EQ(ReadBytes(file), "the lesson");
            }
        }
}

// Whether a user may write a file is the system's judgement, access lists
// included: a file an access list lets the user write is saved, and keeps
// the list; one the list (or its mask) keeps from him is refused as
// read-only. Root keeps the rule of the permission bits.
TEST(FileWrite, AFileAnAccessListLetsTheUserWriteIsSaved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    using namespace tesmora::test;
    const uint32_t colleague = kColleague, staff = kStaff;
    const struct {
        const char* what;
        unsigned mode;
        std::vector<AclEntry> list; // empty: none
        bool saved;
    } cases[] = {
        {"the list lets the colleague write", 0664,
         {{kAclUserObj, 6}, {kAclUser, 6, colleague}, {kAclGroupObj, 4}, {kAclMask, 6}, {kAclOther, 4}}, true},
        {"the list lets the colleague's group write", 0664,
         {{kAclUserObj, 6}, {kAclGroupObj, 4}, {kAclGroup, 6, staff}, {kAclMask, 6}, {kAclOther, 4}}, true},
        {"the list lets the colleague read only", 0644,
         {{kAclUserObj, 6}, {kAclUser, 4, colleague}, {kAclGroupObj, 4}, {kAclMask, 4}, {kAclOther, 4}}, false},
        {"the mask takes away the colleague's write", 0644,
         {{kAclUserObj, 6}, {kAclUser, 6, colleague}, {kAclGroupObj, 4}, {kAclMask, 4}, {kAclOther, 4}}, false},
        {"no list, bits that let others read", 0644, {}, false},
        {"no list, bits that let others write", 0646, {}, true},
    };
    for (const Writer& w : kWriters)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ": " + c.what);
            ScratchDir dir("filewrite");
            ::chmod(dir.path().c_str(), 0755);
            const std::string folder = dir / "class", file = folder + "/lesson.cem";
            fs::create_directory(folder);
            ::chmod(folder.c_str(), 0777);
            WriteBytes(file, "the lesson");
            ASSERT_EQ(::chown(file.c_str(), kTeacher, kTeacherGroup), 0);
            ::chmod(file.c_str(), c.mode);
            if (!c.list.empty()) {
                const std::string list = AccessList(c.list);
                if (::setxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
                    if (errno == ENOTSUP)
                        GTEST_SKIP() << "the file system of " << dir.path() << " keeps no access lists";
                    FAIL() << "cannot set the access list: " << std::strerror(errno);
                }
            }
            const std::string before = AccessListOf(file);
            const std::string got = SaveAs(kColleagueUser, w, file, "new");
            if (!c.saved) {
                EXPECT_EQ(got, kReadOnlyFileText);
                EXPECT_EQ(ReadBytes(file), "the lesson");
                continue;
            }
            EXPECT_EQ(got.substr(0, 2), "ok") << got;
            EXPECT_EQ(ReadBytes(file), "new");
            EXPECT_EQ(AccessListOf(file), before) << "the access list is kept";
            EXPECT_EQ(ModeOf(file), c.mode);
            EXPECT_EQ(tesmora::test::FolderNames(folder), std::set<std::string>{"lesson.cem"});
        }

    // Root keeps the rule of the bits: a file whose bits and list let nobody
    // write it is refused.
    ScratchDir dir("filewrite");
    const std::string file = dir / "lesson.cem";
    WriteBytes(file, "the lesson");
    ::chmod(file.c_str(), 0444);
    const std::string list = AccessList({{kAclUserObj, 4}, {kAclUser, 6, colleague}, {kAclGroupObj, 4}, {kAclMask, 4}, {kAclOther, 4}});
    if (::setxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0) {
        EXPECT_EQ(WriteFileAtomically(file, "new").reason, kReadOnlyFileText);
    }
}

} // namespace
