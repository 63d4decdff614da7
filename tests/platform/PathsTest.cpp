#include "platform/Paths.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tesmora::platform;
namespace fs = std::filesystem;
using tesmora::test::EnvOverride;

namespace {

TEST(PlatformPaths, ProgramDirHoldsTheRunningExecutable)
{
    const std::string exe = ExecutablePath();
    const std::string dir = ProgramDir();
    ASSERT_FALSE(exe.empty());
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(exe.rfind(dir, 0), 0u);
    EXPECT_EQ(exe.find('/', dir.size()), std::string::npos);
    EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
}

void ExpectPrivate(const std::string& dir)
{
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    struct stat st {};
    ASSERT_EQ(lstat(dir.c_str(), &st), 0) << dir;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << dir;
    EXPECT_EQ(st.st_uid, geteuid()) << dir;
}

class PlatformTempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "paths-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        ASSERT_EQ(chmod(root.c_str(), 0700), 0);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(PlatformTempDir, UsesTheRuntimeFolderOrAPerUserFolderWithMode0700)
{
    {
        EnvOverride xdg("XDG_RUNTIME_DIR", root.string());
        const std::string dir = PrivateTempDir();
        EXPECT_EQ(dir, root.string() + "/tesmora/");
        ExpectPrivate(dir);
        EXPECT_EQ(PrivateTempDir(), dir); // the same folder every time
    }
    {
        fs::create_directory(root / "tmp");
        chmod((root / "tmp").c_str(), 01777); // shared and sticky, like /tmp
        EnvOverride xdg("XDG_RUNTIME_DIR", std::nullopt);
        EnvOverride tmp("TMPDIR", (root / "tmp").string());
        const std::string dir = PrivateTempDir();
        EXPECT_EQ(dir, (root / "tmp").string() + "/tesmora-" + std::to_string(geteuid()) + "/");
        ExpectPrivate(dir);
    }
}

// A folder of the expected name that is not private (someone prepared it)
// is never used, loosened or taken over: the user's own cache folder is
// used instead, the same one for all his programs, and nothing is left in
// the temporary folder.
TEST_F(PlatformTempDir, RefusesAFolderPreparedBySomeoneElse)
{
    const std::string name = "tesmora-" + std::to_string(geteuid());
    fs::create_directory(root / "cache");
    EnvOverride cache("XDG_CACHE_HOME", (root / "cache").string());
    enum class Setup { OpenMode, OtherOwner, Symlink };
    for (Setup setup : {Setup::OpenMode, Setup::OtherOwner, Setup::Symlink}) {
        const fs::path tmp = root / ("tmp" + std::to_string(static_cast<int>(setup)));
        fs::create_directory(tmp);
        chmod(tmp.c_str(), 01777);
        const fs::path planted = tmp / name;
        switch (setup) {
        case Setup::OpenMode:
            fs::create_directory(planted);
            chmod(planted.c_str(), 0777);
            break;
        case Setup::OtherOwner:
            fs::create_directory(planted);
            chmod(planted.c_str(), 0700);
            if (geteuid() != 0 || chown(planted.c_str(), 65534, 65534) != 0)
                continue; // only root can give a folder away
            break;
        case Setup::Symlink:
            fs::create_directory(tmp / "target");
            chmod((tmp / "target").c_str(), 0700);
            fs::create_directory_symlink(tmp / "target", planted);
            break;
        }
        const std::set<std::string> left = tesmora::test::FolderNames(tmp);
        EnvOverride xdg("XDG_RUNTIME_DIR", std::nullopt);
        EnvOverride tmpdir("TMPDIR", tmp.string());
        const std::string dir = PrivateTempDir();
        SCOPED_TRACE(static_cast<int>(setup));
        ExpectPrivate(dir);
        EXPECT_EQ(dir, (root / "cache/tesmora/").string());
        EXPECT_EQ(PrivateTempDir(), dir);
        EXPECT_EQ(tesmora::test::FolderNames(tmp), left);
    }

    // A runtime folder that others may write into is not trusted either.
    fs::create_directory(root / "run");
    chmod((root / "run").c_str(), 0777);
    EnvOverride xdg("XDG_RUNTIME_DIR", (root / "run").string());
    EXPECT_NE(PrivateTempDir().rfind((root / "run").string(), 0), 0u);
}

// The per-user name taken by a classmate, and no cache folder to be had: one
// others may write in (as a umask of 002 makes ~/.cache), no home, or a home
// that is not the user's. The program still gets a private folder: a fresh
// one of its own that mkdtemp made in the temporary folder, the same at each
// call, and nothing else is made there (the program removes it when it ends).
TEST_F(PlatformTempDir, WithoutACacheFolderAFreshFolderOfItsOwn)
{
    const std::string name = "tesmora-" + std::to_string(geteuid());
    const fs::path tmp = root / "tmp", home = root / "home", cache = root / "cache", theirs = root / "theirs";
    for (const fs::path& d : {tmp, home / ".cache", cache, theirs})
        fs::create_directories(d);
    chmod(tmp.c_str(), 01777);
    fs::create_directory(tmp / name);
    chmod((tmp / name).c_str(), 0755); // not private: someone else's doing
    chmod((home / ".cache").c_str(), 0775);
    chmod(cache.c_str(), 0777);
    const bool root_user = geteuid() == 0 && chown(theirs.c_str(), 65534, 65534) == 0;
    const struct {
        const char* what;
        std::optional<std::string> home, xdg_cache;
    } cases[] = {
        {"a cache folder others may write in", home.string(), cache.string()},
        {"a group-writable ~/.cache", home.string(), std::nullopt},
        {"no home", std::nullopt, std::nullopt},
        {"a home that is not the user's", theirs.string(), std::nullopt},
    };
    EnvOverride xdg("XDG_RUNTIME_DIR", std::nullopt);
    EnvOverride tmpdir("TMPDIR", tmp.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.home == theirs.string() && !root_user)
            continue; // only root can give a folder away
        EnvOverride home_var("HOME", c.home), cache_var("XDG_CACHE_HOME", c.xdg_cache);
        const std::string dir = PrivateTempDir();
        ExpectPrivate(dir);
        const std::string fresh = fs::path(dir).parent_path().filename().string();
        EXPECT_EQ(fs::path(dir).parent_path().parent_path(), tmp);
        EXPECT_EQ(fresh.rfind(name + "-", 0), 0u) << fresh;
        EXPECT_EQ(fresh.size(), name.size() + 7) << fresh;
        EXPECT_EQ(PrivateTempDir(), dir);
        EXPECT_EQ(tesmora::test::FolderNames(tmp), (std::set<std::string>{name, fresh}));
        EXPECT_EQ(tesmora::test::FolderNames(home / ".cache"), std::set<std::string>{});
    }
}

} // namespace
