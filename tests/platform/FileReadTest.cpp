// Every file the programs read goes through one reader that opens only a
// regular file of bounded size; whatever stands in a file's place is refused
// at once, for the reason it has.
#include "platform/FileRead.h"
#include "platform/TextLines.h"

#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tesmora::platform;
using tesmora::test::MakeSpecialFiles;
using tesmora::test::ScratchDir;
using tesmora::test::SpecialKind;

namespace {

FileProblem Expected(SpecialKind kind)
{
    switch (kind) {
    case SpecialKind::Fifo:
    case SpecialKind::EndlessDevice:
    case SpecialKind::Folder: return FileProblem::NotRegular;
    case SpecialKind::Unreadable:
    case SpecialKind::LinkLoop: return FileProblem::CannotOpen;
    case SpecialKind::Missing: return FileProblem::Missing;
    case SpecialKind::Oversized: return FileProblem::TooLarge;
    }
    return FileProblem::None;
}

TEST(FileRead, EverySpecialFileIsRefusedForItsReason)
{
    ScratchDir dir("fileread");
    const tesmora::test::WithFilePermissions asAUser;
    const auto files = MakeSpecialFiles(dir, "allyp.txt", 4097);
    // Even run as root, a file nobody may read is among them.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const auto& f) { return f.kind == SpecialKind::Unreadable; }));
    for (const auto& f : files) {
        std::string bytes = "old";
        const TextResult r = ReadFileBytes(f.path, bytes, 4096);
        EXPECT_EQ(r.status, TextStatus::CannotRead) << f.what;
        EXPECT_EQ(r.problem, Expected(f.kind)) << f.what << ": " << r.detail;
        EXPECT_TRUE(bytes.empty()) << f.what;
        EXPECT_NE(r.detail.find(f.path), std::string::npos) << r.detail;
        // The check without reading refuses it alike; its reason leaves out
        // the file's name.
        const TextResult checked = CheckReadableFile(f.path, 4096);
        EXPECT_EQ(checked.problem, Expected(f.kind)) << f.what;
        EXPECT_EQ(checked.detail, r.detail) << f.what;
        const std::string reason = RefusalReason(f.path, r);
        EXPECT_FALSE(reason.empty()) << f.what;
        EXPECT_EQ(f.path + "：" + reason, r.detail) << f.what;
    }
}

TEST(FileRead, ReasonsNameTheSystemsCause)
{
    ScratchDir dir("fileread");
    const tesmora::test::WithFilePermissions asAUser;
    for (const auto& f : MakeSpecialFiles(dir, "chems.qdx", 4097)) {
        std::string bytes;
        const TextResult r = ReadFileBytes(f.path, bytes, 4096);
        const char* reason = f.kind == SpecialKind::LinkLoop    ? "循环的链接"
                             : f.kind == SpecialKind::Missing   ? "不存在"
                             : f.kind == SpecialKind::Oversized ? "文件大于"
                                                                : "";
        EXPECT_NE(r.detail.find(reason), std::string::npos) << f.what << ": " << r.detail;
    }
}

TEST(FileRead, AFileAtTheBoundIsRead)
{
    ScratchDir dir("fileread");
    const std::string p = dir / "exact.txt";
    tesmora::test::WriteBytes(p, std::string(4096, 'a'));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(p, bytes, 4096).ok());
    EXPECT_EQ(bytes.size(), 4096u);
    EXPECT_TRUE(CheckReadableFile(p, 4096).ok());
    // A link to a regular file is followed.
    std::filesystem::create_symlink(p, dir / "link.txt");
    ASSERT_TRUE(ReadFileBytes(dir / "link.txt", bytes, 4096).ok());
    EXPECT_EQ(bytes.size(), 4096u);
}

} // namespace
