// The compile command: the template beside the program, the attached model,
// the messages, and a compiled model that starts as the real player.
#include "builder/CompileCommand.h"

#include "modelfile/ModelFile.h"
#include "modelfile/PictureDecode.h"
#include "molecule/NewMolecule.h"
#include "platform/FileResult.h"
#include "platform/Messages.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tesmora::builder {
namespace {

namespace fs = std::filesystem;
using picturetest::ReadFileBytes;
using platform::RecordingMessageSink;

uint32_t Le32(const std::string& b, size_t at) { return picturetest::Le(b, at, 4); }

// Each test gets its own temporary folder and a document with one methane. sink is declared before
// scoped, which refers to it, so it is also destroyed after it.
class CompileCommandTest : public ::testing::Test {
protected:
    fs::path dir;
    RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    ModelDocument doc;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tesmora-compile-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer; dir is set only once the real name is known.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Molecule& mol = doc.table().molecules[0];
        ASSERT_TRUE(NewMethane(0, 0, 0, mol.records, 0, 1));
        mol.recordCount = 1;
        doc.table().moleculeCount = 1;
    }
    void TearDown() override
    {
        // With an error code remove_all does not throw, so a failed clean-up cannot break the test
        // run.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string ModelBytes() const
    {
        std::string bytes;
        EXPECT_TRUE(ModelToBytes(doc, bytes).ok());
        return bytes;
    }
};

TEST_F(CompileCommandTest, TheTemplateGetsTheModelAttachedAndStaysExecutable)
{
    fs::create_directories(dir / "myres");
    // The literal is split because E is a hex digit: written together, the escape would swallow
    // it. With the 5000 fill bytes the player is 5004 bytes long.
    const std::string player = std::string("\x7f" "ELF", 4) + std::string(5000, 'p');
    std::ofstream(dir / "myres" / "data.obj", std::ios::binary) << player;
    const CompileCommand cmd(dir.string()); // a trailing '/' is added
    EXPECT_EQ(cmd.TemplatePath(), Path("myres/data.obj"));

    const std::string model = ModelBytes();
    for (int round = 0; round < 2; ++round) { // the second compile replaces the first whole
        const CompileResult r = cmd.Run(doc, Path("methane.exe"));
        ASSERT_TRUE(r.ok) << r.detail;
        const std::string out = ReadFileBytes(Path("methane.exe"));
        // The 8 extra bytes are two 32-bit numbers. With a player of 5004 bytes the model's length
        // stands at 5004, the model starts at 5008, and the last four bytes hold 5004, which leads
        // a reader from the end of the file back to the length.
        ASSERT_EQ(out.size(), player.size() + model.size() + 8);
        EXPECT_EQ(out.compare(0, player.size(), player), 0);
        EXPECT_EQ(Le32(out, player.size()), model.size());
        EXPECT_EQ(out.compare(player.size() + 4, model.size(), model), 0);
        EXPECT_EQ(Le32(out, out.size() - 4), player.size());
        struct stat st {};
        ASSERT_EQ(::stat(Path("methane.exe").c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "the copy is not executable";
    }
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"编译已经完成。", "编译已经完成。"}));
    EXPECT_EQ(sink.entries[0].kind, RecordingMessageSink::Kind::Info);
}

TEST_F(CompileCommandTest, FailuresAreReportedAndWriteNothing)
{
    // No template installed.
    const CompileCommand none(dir.string() + "/");
    EXPECT_FALSE(none.TemplateInstalled());
    EXPECT_FALSE(none.Run(doc, Path("a.exe")).ok);
    EXPECT_FALSE(fs::exists(Path("a.exe")));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgPlayerTemplateMissing});

    // A target that cannot be written: a missing folder, a name taken by a
    // folder. The message says why, as a save does.
    fs::create_directories(dir / "myres");
    std::ofstream(dir / "myres" / "data.obj", std::ios::binary) << "player";
    fs::create_directories(dir / "taken.exe");
    const CompileCommand cmd(dir.string() + "/");
    // A braced list needs one element type, so the second reason is spelled as a std::string to
    // match the first pair.
    for (const auto& [target, why] : {std::pair{"no/such/folder/a.exe", platform::SystemErrorText(ENOENT)},
                                      std::pair{"taken.exe", std::string("这是一个文件夹")}}) {
        sink.clear();
        EXPECT_FALSE(cmd.Run(doc, Path(target)).ok) << target;
        ASSERT_EQ(sink.texts().size(), 1u);
        // rfind from position 0 can match only at the start, so this checks the prefix: the full
        // target path, then a line break before the reason.
        EXPECT_EQ(sink.texts()[0].rfind("不能正常编译：" + Path(target) + "\n", 0), 0u) << sink.texts()[0];
        EXPECT_NE(sink.texts()[0].find(why), std::string::npos) << sink.texts()[0];
        EXPECT_EQ(sink.entries[0].kind, RecordingMessageSink::Kind::Error);
    }
    // The failed runs neither replaced the folder that holds the name nor created the missing
    // parent folders.
    EXPECT_TRUE(fs::is_directory(dir / "taken.exe"));
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// The built player, installed beside the programs as the template: a model
// compiled with it starts as a real molplayer that shows the model.
TEST_F(CompileCommandTest, ACompiledModelStartsAsThePlayer)
{
    const char* bin = std::getenv("TESMORA_BIN_DIR");
    // The environment variable wins over the folder compiled into the test, so the same test can
    // run against programs in another place.
    const std::string binDir = bin ? bin : TESMORA_TEST_BIN_DIR;
    const CompileCommand cmd(binDir + "/");
    ASSERT_TRUE(cmd.TemplateInstalled()) << cmd.TemplatePath();
    struct stat st {};
    ASSERT_EQ(::stat(cmd.TemplatePath().c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    // Compares every byte, so a template left from an earlier build fails here, before a model is
    // compiled with it.
    EXPECT_EQ(ReadFileBytes(cmd.TemplatePath()), ReadFileBytes(binDir + "/molplayer")) << "the template is not the player as built";

    const std::string exe = Path("methane.exe");
    // The compile is checked even without a display; only starting the result is skipped.
    ASSERT_TRUE(cmd.Run(doc, exe).ok);
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server to start the player on";

    const std::string report = Path("report.txt");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The report's path reaches the player through its environment, and the lines checked at the
    // end are read from that file.
    env.insert("TESMORA_PLAYER_SELFTEST", QString::fromStdString(report));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setWorkingDirectory(QString::fromStdString(dir.string()));
    p.start(QString::fromStdString(exe), {});
    // Waits up to two minutes. A player that never started also gives false, but one that crashed
    // gives true, so the exit status is checked separately.
    ASSERT_TRUE(p.waitForFinished(120000)) << "the compiled player did not quit";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const std::string text = ReadFileBytes(report);
    EXPECT_NE(text.find("start=read\n"), std::string::npos) << text;
    // One molecule with one record is the methane from SetUp, so the counts show that the attached
    // model was the one read.
    EXPECT_NE(text.find("molecules=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("records=1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("message="), std::string::npos) << text;
}

} // namespace
} // namespace tesmora::builder
