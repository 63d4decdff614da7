// Compiled model executables: the trailer layout, replacing an earlier
// result, rejecting damaged trailers, and the result being a runnable program.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "modelfile/AttachedModel.h"
#include "modelfile/ModelFile.h"
#include "platform/FileWrite.h"

namespace tesmora {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// Checks that a compiled program is the template, then the model's length, the model and the
// template's length, with both lengths as four little-endian bytes. The tests build their inputs
// from fixed byte patterns in a scratch folder, compile them with CompileModelBytesToExe or
// CompileToExe, and take the model out again with ExtractAttachedModel or its file variant. Le32
// builds trailers by hand and Le32At reads them back, so the layout is checked apart from the
// library's own reader.
uint32_t Le32At(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// Appends the lowest byte first, so 64 becomes 40 00 00 00 in hex, the order that Le32At folds
// together from the last byte down.
std::string Le32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// 251 is prime and 131 is no multiple of it, so 251 neighbouring bytes all differ before the run
// repeats. A shifted, lost or swapped block therefore shows up in a comparison, and seeds below
// 251 give patterns that differ from the first byte on.
std::string Pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + seed) % 251);
    return s;
}

using test::UmaskScope;
unsigned ModeOf(const std::string& path) { return test::FileMode(path); }

TEST(ModelFileAttached, TrailerHoldsBothLengthsWhereTheLayoutPutsThem)
{
    ScratchDir dir;
    const std::string templ = Pattern(1'000'000, 7);
    const std::string model = Pattern(5'000, 3);
    WriteBytes(dir / "data.obj", templ);
    const CompileResult res = CompileModelBytesToExe(dir / "data.obj", model, dir / "out.exe");
    ASSERT_TRUE(res.ok) << res.detail;
    EXPECT_EQ(res.message, "编译已经完成。");

    const std::string out = ReadBytes(dir / "out.exe");
    // 1,000,000 template bytes + 4 for the model length + 5,000 model bytes + 4 for the template
    // length, with no padding between them.
    ASSERT_EQ(out.size(), 1'005'008u);
    EXPECT_EQ(out.compare(0, templ.size(), templ), 0); // the template byte for byte
    EXPECT_EQ(Le32At(out, 1'000'000), 5000u);
    EXPECT_EQ(out.compare(1'000'004, model.size(), model), 0);
    EXPECT_EQ(Le32At(out, out.size() - 4), 1'000'000u);
    // 1,000,000 is 0x0F4240. The explicit length 4 keeps the closing zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(out.substr(out.size() - 4), std::string("\x40\x42\x0F\x00", 4)); // little-endian

    const AttachedModelResult back = ExtractAttachedModelFromFile(dir / "out.exe");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.model, model);
    EXPECT_EQ(ExtractAttachedModel(out).model, model);
    EXPECT_EQ(dir.FileCount(), 2); // template and result, no temporary
}

// The second model has 12 bytes against the first one's 900, so both leftovers of the longer
// result and a trailer appended behind the old one would change the size.
TEST(ModelFileAttached, CompilingTwiceOverOneTargetLeavesOneTrailer)
{
    ScratchDir dir;
    WriteBytes(dir / "data.obj", Pattern(4096, 1));
    ASSERT_TRUE(CompileModelBytesToExe(dir / "data.obj", Pattern(900, 2), dir / "m.exe").ok);
    ASSERT_TRUE(CompileModelBytesToExe(dir / "data.obj", "second model", dir / "m.exe").ok);
    const std::string out = ReadBytes(dir / "m.exe");
    EXPECT_EQ(out.size(), 4096u + 8 + 12);
    const AttachedModelResult back = ExtractAttachedModel(out);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.model, "second model");
}

TEST(ModelFileAttached, DocumentCompilesAndReadsBackFromTheExecutable)
{
    ScratchDir dir;
    WriteBytes(dir / "data.obj", Pattern(2048, 9));
    ModelDocument doc;
    doc.view.scale[0] = 6;
    doc.table().moleculeCount = 1;
    doc.table().molecules[0].recordCount = 1;
    doc.table().molecules[0].records[0].slotCount = 4;
    std::strcpy(doc.table().molecules[0].records[0].name, "C1AAA");
    ASSERT_TRUE(CompileToExe(doc, dir / "data.obj", dir / "doc.exe").ok);

    const AttachedModelResult attached = ExtractAttachedModelFromFile(dir / "doc.exe");
    ASSERT_TRUE(attached.ok());
    std::string expected;
    // The attachment has to be the very bytes ModelToBytes gives for the document, so a change to
    // one path without the other fails here.
    ASSERT_TRUE(ModelToBytes(doc, expected).ok());
    EXPECT_EQ(attached.model, expected);

    ModelDocument shown;
    const ModelReadResult res = ReadModelBytes(attached.model, shown, {"doc.exe", false});
    ASSERT_TRUE(res.ok()) << res.detail;
    EXPECT_TRUE(res.documentName.empty());
    EXPECT_EQ(res.zoom.zoomIn, ButtonChange::Disable);
    EXPECT_STREQ(shown.table().molecules[0].records[0].name, "C1AAA");
}

TEST(ModelFileAttached, DamagedOrMissingTrailersAreRejected)
{
    const std::string body = Pattern(64, 5);
    // A case passes when offset + 4 + length + 4 is exactly the file size: 64 + 4 + 3 + 4 = 75 for
    // the good one. There the offset can be at most 67, which rules out 71. Near 4 GB the sum
    // needs more than 32 bits, as 0xFFFFFFF8 + 8 would wrap to 0. With zeros at the end the offset
    // is 0, and the first four pattern bytes then give a length far above the 60 that would fit.
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
    } kCases[] = {
        {"good", body + Le32(3) + "abc" + Le32(64), true},
        {"empty model", body + Le32(0) + Le32(64), true},
        {"empty template", Le32(2) + "xy" + Le32(0), true},
        {"shorter than 8 bytes", std::string("\0\0\0\0\0\0\0", 7), false},
        {"nothing at all", "", false},
        {"offset beyond the file", body + Le32(3) + "abc" + Le32(1000), false},
        {"offset in the last 8 bytes", body + Le32(3) + "abc" + Le32(71), false},
        {"model length too long", body + Le32(4) + "abc" + Le32(64), false},
        {"model length too short", body + Le32(2) + "abc" + Le32(64), false},
        {"length near 4 GB", body + Le32(0xFFFFFFFF) + "abc" + Le32(64), false},
        {"offset near 4 GB", body + Le32(3) + "abc" + Le32(0xFFFFFFF8), false},
        {"program ending in zeros", body + Le32(0), false},
        {"two trailers, outer damaged", body + Le32(3) + "abc" + Le32(64) + Le32(9), false},
    };
    ScratchDir dir;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case goes through the reader for bytes in memory and the one for files, which have
        // to agree on the verdict and on the model, an empty one when refused.
        const AttachedModelResult fromBytes = ExtractAttachedModel(c.bytes);
        EXPECT_EQ(fromBytes.ok(), c.ok);
        const std::string path = dir / "case";
        WriteBytes(path, c.bytes);
        const AttachedModelResult fromFile = ExtractAttachedModelFromFile(path);
        EXPECT_EQ(fromFile.ok(), c.ok);
        EXPECT_EQ(fromFile.model, fromBytes.model);
        if (!c.ok) {
            EXPECT_EQ(fromBytes.status, AttachedModelStatus::NoModel);
            EXPECT_EQ(fromBytes.message, "不能打开文件");
            EXPECT_TRUE(fromBytes.model.empty());
        }
    }
    // A file that cannot be opened has its own status and message, apart from a file that opens
    // but holds no model.
    const AttachedModelResult missing = ExtractAttachedModelFromFile(dir / "absent");
    EXPECT_EQ(missing.status, AttachedModelStatus::CannotOpen);
    EXPECT_EQ(missing.message, "不能打开这个程序文件 ,请检查您的文件系统。");

    // A real program without an attachment is told apart by the check alone.
    EXPECT_EQ(ExtractAttachedModelFromFile("/bin/true").status, AttachedModelStatus::NoModel);
}

// An ELF program still runs with extra bytes behind it, since the system loads only what its
// headers describe. That lets the model ride at the end of a real program.
TEST(ModelFileAttached, ResultIsAnExecutableProgram)
{
    ScratchDir dir;
    const std::string program = ReadBytes("/bin/true");
    ASSERT_FALSE(program.empty());
    WriteBytes(dir / "data.obj", program);

    {
        // The mask has to be in force during the compile, as the result's mode depends on it: 0777
        // without 022 is 0755, and without 077 in the next block 0700.
        UmaskScope mask(022);
        EXPECT_EQ(ExecutableMode(), 0755u);
        ASSERT_TRUE(CompileModelBytesToExe(dir / "data.obj", "model", dir / "run.exe").ok);
        EXPECT_EQ(ModeOf(dir / "run.exe"), 0755u);
    }
    {
        UmaskScope mask(077);
        ASSERT_TRUE(CompileModelBytesToExe(dir / "data.obj", "model", dir / "private.exe").ok);
        EXPECT_EQ(ModeOf(dir / "private.exe"), 0700u);
    }
    // The quotes keep the shell from splitting the path at a blank.
    const std::string command = "'" + (dir / "run.exe") + "'";
    const int status = std::system(command.c_str());
    // The exit code means something only if the program ended by itself and not by a signal, so
    // this is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ExtractAttachedModelFromFile(dir / "run.exe").model, "model");
}

// A failed compile says why, as a save does: the file it could not read or
// the target's own reason, never a guess.
TEST(ModelFileAttached, FailuresSayWhyAndLeaveTheTargetAlone)
{
    ScratchDir dir;
    WriteBytes(dir / "data.obj", Pattern(100, 4));
    WriteBytes(dir / "old.exe", "previous result");

    // The target already exists here, so the test also shows that a missing template is noticed
    // before the old result is touched.
    const CompileResult noTemplate = CompileModelBytesToExe(dir / "absent.obj", "m", dir / "old.exe");
    EXPECT_FALSE(noTemplate.ok);
    EXPECT_EQ(noTemplate.message, "不能正常编译：" + (dir / "old.exe") + "\n" + (dir / "absent.obj") + "：" +
                                      platform::SystemErrorText(ENOENT) + "。");
    EXPECT_FALSE(noTemplate.detail.empty());
    EXPECT_EQ(ReadBytes(dir / "old.exe"), "previous result");

    const CompileResult noFolder = CompileModelBytesToExe(dir / "data.obj", "m", dir / "no/such/folder.exe");
    EXPECT_FALSE(noFolder.ok);
    // Only the start of the message and the system's reason are compared, which leaves the wording
    // between them free.
    EXPECT_EQ(noFolder.message.rfind("不能正常编译：" + (dir / "no/such/folder.exe") + "\n", 0), 0u);
    EXPECT_NE(noFolder.message.find(platform::SystemErrorText(ENOENT)), std::string::npos) << noFolder.message;

    // A target marked read-only is refused, root's compile too, with the
    // words of every save.
    WriteBytes(dir / "readonly.exe", "kept");
    // Without the read-only mode the compile would simply succeed, so a failing chmod ends the
    // test here.
    ASSERT_EQ(::chmod((dir / "readonly.exe").c_str(), 0444), 0);
    const CompileResult readOnly = CompileModelBytesToExe(dir / "data.obj", "m", dir / "readonly.exe");
    EXPECT_FALSE(readOnly.ok);
    EXPECT_EQ(readOnly.message, "不能正常编译：" + (dir / "readonly.exe") + "\n" + platform::kReadOnlyFileText + "。");
    EXPECT_EQ(ReadBytes(dir / "readonly.exe"), "kept");
    ::unlink((dir / "readonly.exe").c_str());

    // A model that cannot be written as code page 936 text compiles nothing.
    ModelDocument doc;
    doc.store().count = 1;
    // These four bytes are the UTF-8 form of U+1F600, a character code page 936 does not have. The
    // count of 1 puts the structure that carries it in use.
    doc.store().structures[0].name = "\xF0\x9F\x98\x80";
    const CompileResult badText = CompileToExe(doc, dir / "data.obj", dir / "old.exe");
    EXPECT_FALSE(badText.ok);
    EXPECT_EQ(badText.message, "不能正常编译：" + (dir / "old.exe") + "\n模型中有不能保存到文件里的字符。");
    EXPECT_EQ(ReadBytes(dir / "old.exe"), "previous result");
    // Just data.obj and old.exe remain: readonly.exe was removed above, and no refused compile
    // left a temporary file or a new folder behind.
    EXPECT_EQ(dir.FileCount(), 2);
}

} // namespace
} // namespace tesmora
