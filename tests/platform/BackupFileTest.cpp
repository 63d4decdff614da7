// A backup never replaces a file, also on a file system without hard links
// and without a rename that refuses to replace, where it is made by an
// exclusive create.
#include "platform/BackupFile.h"

#include "support/FileCallHooks.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tesmora::platform;
using tesmora::test::ReadBytes;
using tesmora::test::ScratchDir;
using tesmora::test::WriteBytes;

namespace {

// Another program makes "allyp.txt.bak" at the moment the backup could take
// that name: when the backup's link is refused, or just before a rename onto
// it, if one is made. A file made then stays as it is, and the backup goes
// under the next name.
TEST(BackupFile, WithoutLinksABackupNeverReplacesAFileMadeMeanwhile)
{
    enum class When { Never, LinkRefused, BeforeRename };
    for (const When when : {When::Never, When::LinkRefused, When::BeforeRename}) {
        SCOPED_TRACE(when == When::Never ? "nobody makes the name" : when == When::LinkRefused
                                                                          ? "made when the link is refused"
                                                                          : "made just before a rename");
        ScratchDir dir("backup");
        const std::string path = dir / "allyp.txt";
        WriteBytes(path, "the damaged library");
        bool made = false;
        const auto make = [&](const std::string&, const std::string&) {
            WriteBytes(path + ".bak", "made meanwhile");
            made = true;
        };
        tesmora::test::WithoutLinks no_links(when == When::LinkRefused ? make : tesmora::test::FileCallHook{});
        if (when == When::BeforeRename)
            tesmora::test::BeforeNextRename(make);
        std::string kept;
        const TextResult r = WriteBackup(path, "the damaged library", kept);
        tesmora::test::BeforeNextRename({});
        ASSERT_TRUE(r.ok()) << r.detail;
        if (when != When::BeforeRename) {
            EXPECT_EQ(made, when == When::LinkRefused);
        }
        EXPECT_EQ(kept, path + (made ? ".2.bak" : ".bak"));
        EXPECT_EQ(ReadBytes(kept), "the damaged library");
        std::set<std::string> names{"allyp.txt", "allyp.txt.bak"};
        if (made) {
            EXPECT_EQ(ReadBytes(path + ".bak"), "made meanwhile");
            names.insert("allyp.txt.2.bak");
        }
        EXPECT_EQ(tesmora::test::FolderNames(dir.path()), names) << "no temporary is left";
    }
}

} // namespace
