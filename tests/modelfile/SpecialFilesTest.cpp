// Every file molforge and molplayer read, when a FIFO, a link to an endless
// device, a folder, a loop, an unreadable or an oversized file stands in its
// place: refused at once, for its reason, without reading it.
#include "modelfile/AttachedModel.h"
#include "modelfile/LibraryFiles.h"
#include "modelfile/ModelFile.h"
#include "modelfile/SuiteSettings.h"

#include "support/InterruptedSave.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tesmora {
namespace {

using test::MakeSpecialFiles;
using test::ScratchDir;
using test::SpecialKind;

// Why the reader refuses the file with the given bound.
std::string ReasonFor(const std::string& path, uint64_t max_bytes = platform::kMaxFileBytes)
{
    std::string scratch;
    return platform::ReadFileBytes(path, scratch, max_bytes).reason;
}

TEST(ModelFileSpecialFiles, EveryReaderRefusesThemAtOnceForTheirReason)
{
    ScratchDir dir("modelspecial");
    const test::WithFilePermissions asAUser;
    // Oversized for the player template too, which may be larger than a model.
    for (const auto& f : MakeSpecialFiles(dir, "model.mq3", kMaxTemplateBytes + 1)) {
        SCOPED_TRACE(f.what);
        const std::string reason = ReasonFor(f.path);
        ASSERT_FALSE(reason.empty());
        ModelDocument doc;
        auto store = std::make_unique<LibraryStore>();
        test::BoundedRead bound(f.what);

        const ModelReadResult model = ReadModelFile(f.path, doc);
        EXPECT_EQ(model.status, ModelReadStatus::Unreadable);
        EXPECT_EQ(model.detail, f.path + "：" + reason);
        EXPECT_TRUE(model.documentName.empty());

        int32_t items = 0;
        const LibraryLoadResult library = LoadLibraryStructures({f.path}, *store, items);
        EXPECT_EQ(library.status, LibraryLoadStatus::Unreadable);
        EXPECT_EQ(library.message, kMsgCannotOpenFile);
        EXPECT_EQ(library.detail, f.path + "：" + reason);
        EXPECT_EQ(store->count, 0);
        EXPECT_FALSE(LibraryStructureFileHasMagic(f.path));

        const SuiteSettings settings = LoadSuiteSettings(f.path);
        EXPECT_EQ(settings.productWebAddress, kDefaultProductWebAddress);
        if (f.kind == SpecialKind::Missing)
            EXPECT_TRUE(settings.problems.empty());
        else
            EXPECT_EQ(settings.problems, std::vector<std::string>{f.path + ": " + ReasonFor(f.path, 64 * 1024)});

        const CompileResult compiled = CompileModelBytesToExe(f.path, "model", dir / "out.exe");
        EXPECT_FALSE(compiled.ok);
        EXPECT_EQ(compiled.detail, f.path + "：" + ReasonFor(f.path, kMaxTemplateBytes));
        EXPECT_FALSE(std::filesystem::exists(dir / "out.exe"));

        const AttachedModelResult attached = ExtractAttachedModelFromFile(f.path);
        EXPECT_FALSE(attached.ok());
        EXPECT_EQ(attached.status, f.kind == SpecialKind::Missing || f.kind == SpecialKind::Unreadable ||
                                           f.kind == SpecialKind::LinkLoop
                                       ? AttachedModelStatus::CannotOpen
                                       : AttachedModelStatus::NoModel);
        EXPECT_LT(bound.PeakGrowth(), test::kRefusalPeakBytes);
    }
}

// A settings file is a few lines: one of more than 64 KB is not read.
TEST(ModelFileSpecialFiles, ASettingsFileOver64KbIsNotRead)
{
    ScratchDir dir("modelspecial");
    const std::string conf = dir / "tesmora.conf";
    test::WriteBytes(conf, "product_web_address = https://school.example/\n" + std::string(64 * 1024, '#'));
    const SuiteSettings s = LoadSuiteSettings(conf);
    EXPECT_EQ(s.productWebAddress, kDefaultProductWebAddress);
    EXPECT_EQ(s.problems, std::vector<std::string>{conf + ": 文件大于 64 KB"});
}

// An attachment larger than any model file that can be read is no model.
TEST(ModelFileSpecialFiles, AnAttachmentLargerThanAModelFileIsNoModel)
{
    ScratchDir dir("modelspecial");
    const std::string exe = dir / "big.exe";
    const uint64_t model = platform::kMaxFileBytes + 1;
    {
        test::WriteBytes(exe, "");
        std::filesystem::resize_file(exe, 8 + model); // sparse
        std::fstream f(exe, std::ios::in | std::ios::out | std::ios::binary);
        const uint32_t l = static_cast<uint32_t>(model), l0 = 0;
        f.seekp(0);
        f.write(reinterpret_cast<const char*>(&l), 4);
        f.seekp(static_cast<std::streamoff>(4 + model));
        f.write(reinterpret_cast<const char*>(&l0), 4);
    }
    test::BoundedRead bound("a large attachment");
    EXPECT_EQ(ExtractAttachedModelFromFile(exe).status, AttachedModelStatus::NoModel);
    EXPECT_LT(bound.PeakGrowth(), test::kRefusalPeakBytes);
}

// Opening a model removes what an interrupted save of it left beside it,
// and nothing else.
TEST(ModelFileSpecialFiles, OpeningAModelRemovesWhatAnInterruptedSaveLeft)
{
    ScratchDir dir("modelspecial");
    const std::string path = dir / "甲烷.mq3";
    ModelDocument doc;
    ASSERT_TRUE(SaveModelFile(doc, path).ok());
    const std::vector<std::string> left =
        test::LeaveInterruptedSave(dir.path().string(), [&] { SaveModelFile(doc, path); });
    ASSERT_EQ(left.size(), 1u);
    test::Age(left[0], 61);
    std::set<std::string> users = {"甲烷.mq3"}; // the user's own hidden files beside it stay
    for (const std::string& name : test::kUsersHiddenNames) {
        test::WriteBytes(dir / (".甲烷.mq3" + name), "the user's");
        test::Age(dir / (".甲烷.mq3" + name), 120);
        users.insert(".甲烷.mq3" + name);
    }
    ModelDocument read;
    ASSERT_TRUE(ReadModelFile(path, read).ok());
    EXPECT_EQ(test::FolderNames(dir.path().string()), users);
}

} // namespace
} // namespace tesmora
