// End to end: models built with the structure engine are compiled into
// copies of the built molplayer ("myres/data.obj" beside the programs), and
// the copies are started as processes. The player's test hook
// (TESMORA_PLAYER_SELFTEST) makes each copy report what it shows, save a
// picture of its view and quit.
#include "player/SelfTest.h"

#include "PlayerTestKit.h"
#include "molecule/Names.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace tesmora::player {
namespace {

using playertest::AddEthanol;
using playertest::AddMethylamine;
using playertest::ReadAll;
using playertest::ScratchDir;

using Report = std::multimap<std::string, std::string>;

std::string BinDir()
{
    // The environment variable wins over the directory compiled into the test, so the same test
    // program can be pointed at players built elsewhere.
    const char* dir = std::getenv("TESMORA_BIN_DIR");
    return dir ? dir : TESMORA_TEST_BIN_DIR;
}

std::string Template() { return BinDir() + "/myres/data.obj"; }

std::string Value(const Report& r, const std::string& key)
{
    auto it = r.find(key);
    return it == r.end() ? std::string("<none>") : it->second;
}

std::vector<std::string> Messages(const Report& r)
{
    // A multimap keeps entries with equal keys in the order they were inserted, so the messages
    // come out in the order of the report's lines.
    std::vector<std::string> out;
    auto [a, b] = r.equal_range("message");
    for (auto it = a; it != b; ++it)
        out.push_back(it->second);
    return out;
}

// Starts a program with the test hook; the caller waits.
std::unique_ptr<QProcess> Start(const std::string& program, const std::string& report)
{
    auto p = std::make_unique<QProcess>();
    // The hook's variable goes into a copy of the environment and reaches only this child. Each
    // process thus has its own report path, which lets two players run at the same time.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kSelfTestVariable, QString::fromStdString(report));
    p->setProcessEnvironment(env);
    // The child's error output goes straight to the test's own, so a player that fails to start or
    // crashes leaves its last words in the test log.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setWorkingDirectory(QString::fromStdString(std::filesystem::path(program).parent_path().string()));
    p->start(QString::fromStdString(program), {});
    return p;
}

Report Finish(QProcess& p, const std::string& report)
{
    // The report is read only after the process has ended, since before that it may be half
    // written. The limit is 120000 ms, two minutes; running into it is a recorded failure, not an
    // endless wait.
    EXPECT_TRUE(p.waitForFinished(120000)) << "the player did not quit";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    Report r;
    std::istringstream in(ReadAll(report));
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so a value may itself contain one: "first=a=b" gives the key
        // "first" and the value "a=b". Lines without '=' are dropped.
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            r.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    EXPECT_FALSE(r.empty()) << "no report written";
    return r;
}

Report RunPlayer(const std::string& program, const std::string& report)
{
    auto p = Start(program, report);
    return Finish(*p, report);
}

// Needs a document whose first molecule has at least one record; the name is copied out, so it
// does not depend on the document afterwards.
std::string FirstName(const ModelDocument& doc) { return std::string(NameView(doc.table().molecules[0].records[0].name)); }

// Expects the report of a copy that shows `doc`.
void ExpectShows(const Report& r, const ModelDocument& doc, int records)
{
    EXPECT_EQ(Value(r, "start"), "read");
    EXPECT_EQ(Value(r, "molecules"), std::to_string(doc.table().moleculeCount));
    EXPECT_EQ(Value(r, "records"), std::to_string(records));
    EXPECT_EQ(Value(r, "first"), FirstName(doc));
    EXPECT_NE(Value(r, "objects"), "0");
    EXPECT_EQ(Value(r, "caption"), "Quintar");
    EXPECT_EQ(Value(r, "gl"), "1");
    EXPECT_NE(Value(r, "lit"), "0") << "nothing was drawn";
    EXPECT_TRUE(Messages(r).empty());
}

class PlayerEndToEnd : public ::testing::Test {
protected:
    ScratchDir dir;
    ModelDocument two; // ethanol and methylamine side by side

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing template is
        // reported once by its path and not as a string of process errors.
        ASSERT_TRUE(std::filesystem::exists(Template())) << Template();
        AddEthanol(two.table(), 1, {-12, 0, 0});
        AddMethylamine(two.table(), 2, {12, 0, 0});
    }

    std::string Compile(const ModelDocument& doc, const std::string& name)
    {
        const CompileResult c = CompileToExe(doc, Template(), dir / name);
        EXPECT_TRUE(c.ok) << c.detail;
        return dir / name;
    }
};

TEST_F(PlayerEndToEnd, TheInstalledTemplateIsThePlayerAsLinked)
{
    // The comparison is byte by byte over both whole files, so even a stripped or otherwise
    // rewritten template would fail.
    EXPECT_EQ(ReadAll(Template()), ReadAll(BinDir() + "/molplayer"));
    // Without an attachment it says so once and stays open with an empty view.
    const Report r = RunPlayer(Template(), dir / "template.txt");
    EXPECT_EQ(Value(r, "start"), "no-attachment");
    // Comparing the whole list also proves that there was exactly one message.
    EXPECT_EQ(Messages(r), std::vector<std::string>{kMsgOpenError});
    EXPECT_EQ(Value(r, "molecules"), "0");
    EXPECT_EQ(Value(r, "objects"), "0");
}

TEST_F(PlayerEndToEnd, CompiledCopyShowsItsModel)
{
    const std::string exe = Compile(two, "model.exe");
    const Report r = RunPlayer(exe, dir / "model.txt");
    // Ethanol takes three records and methylamine two; the hydrogens on the carbons are kept in
    // slots and do not add records.
    ExpectShows(r, two, 3 + 2);
    // Keep one picture of the view for a look by eye.
    std::error_code ec;
    // The player saves its picture under the report's path with ".png" added, so "model.txt" gives
    // "model.txt.png". With the error code argument a failed copy becomes a test failure and not
    // an exception.
    std::filesystem::copy_file(dir / "model.txt.png",
                               std::string(TESMORA_PLAYER_SCREENSHOT_DIR) + "/player-end-to-end.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
}

TEST_F(PlayerEndToEnd, RenamedAndMovedCopyStillFindsItsModel)
{
    const std::string exe = Compile(two, "model.exe");
    std::filesystem::create_directory(dir / "别处 folder");
    // The new path has a space and Chinese characters in both the folder and the file name, so
    // finding the model depends neither on the old name nor on plain ASCII.
    const std::string moved = dir / "别处 folder/分子 副本.bin";
    std::filesystem::rename(exe, moved);
    ExpectShows(RunPlayer(moved, dir / "moved.txt"), two, 5);
}

TEST_F(PlayerEndToEnd, TwoCopiesStartedTogetherShowTheirOwnModels)
{
    ModelDocument one;
    AddMethylamine(one.table(), 1, {0, 0, 0});
    const std::string a = Compile(two, "a.exe");
    const std::string b = Compile(one, "b.exe");
    // Both processes are started before either is waited for; calling RunPlayer twice would run
    // them one after the other and prove nothing about copies that overlap.
    auto pa = Start(a, dir / "a.txt");
    auto pb = Start(b, dir / "b.txt");
    const Report ra = Finish(*pa, dir / "a.txt");
    const Report rb = Finish(*pb, dir / "b.txt");
    ExpectShows(ra, two, 5);
    EXPECT_EQ(Value(rb, "molecules"), "1");
    EXPECT_EQ(Value(rb, "records"), "2");
    EXPECT_EQ(Value(rb, "first"), FirstName(one));
    EXPECT_NE(Value(rb, "objects"), Value(ra, "objects"));
}

} // namespace
} // namespace tesmora::player
