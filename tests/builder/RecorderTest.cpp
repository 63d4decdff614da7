// The animation recorder: the frame series on disk, the extra rotation step
// per frame, the one message for a frame that cannot be written, and the
// animation command started when recording stops.
#include "builder/Recorder.h"

#include "modelfile/PictureDecode.h"
#include "platform/Messages.h"
#include "support/Patience.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tesmora::builder {
namespace {

namespace fs = std::filesystem;
using platform::RecordingMessageSink;
using platform::ScopedMessageSink;

// Runs a real Recorder against a fresh temporary program folder, with hooks standing in for the
// window it would record. A test calls Start, then Tick for each frame, then Stop, and judges the
// outcome by the files on disk, the messages caught in `sink` and the order of entries in `log`.
// The hooks read the fixture's fields at the moment they are called, so a test can change
// `rotating` or `command` while a recorder is in use. The recorder must not outlive the fixture,
// because the hooks hold its `this`.
class RecorderTest : public ::testing::Test {
protected:
    fs::path dir;
    RecordingMessageSink sink;
    // Declared after `sink`, so it is built after the sink it refers to and destroyed before it.
    ScopedMessageSink scoped{sink};
    std::vector<std::string> log; // what the hooks were asked, in order
    bool rotating = false;
    int steps = 0;
    std::string command;

    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and `pattern` holds
        // the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "tesmora-recorder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string ProgramDir() const { return dir.string() + "/"; }
    fs::path Frame(int n) const { return dir / "picture" / (std::to_string(n) + ".bmp"); }
    // The content is no bitmap; the tests that use this care only whether the name is taken.
    void Touch(const fs::path& p) { std::ofstream(p) << "old"; }

    // A recorder whose view is a 3 x 2 picture whose first byte counts the
    // rotation steps taken so far.
    Recorder Make()
    {
        RecorderHooks h;
        h.autoRotating = [this] { return rotating; };
        h.rotateStep = [this] {
            ++steps;
            log.push_back("step");
        };
        h.captureView = [this] {
            log.push_back("capture");
            RgbImage img(3, 2);
            // Ties a frame to the moment of its capture: a picture taken after two steps starts
            // with byte 2. The cast wraps at 256 steps, far above what a test takes.
            img.pixels[0] = static_cast<uint8_t>(steps);
            return img;
        };
        h.stopped = [this] { log.push_back("stopped"); };
        h.animationCommand = [this] { return command; };
        return Recorder(ProgramDir(), std::move(h));
    }
};

TEST_F(RecorderTest, StartDeletesTheLastSeriesUpToTheFirstGap)
{
    const struct {
        std::vector<int> present;
        std::vector<int> kept;
    } cases[] = {
        {{0, 1, 2, 4}, {4}},       // 3 is missing: 4 stays
        {{1, 2}, {1, 2}},          // 0 is missing: nothing is deleted
        {{0, 1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder, so files kept by the case before cannot count as
        // its own.
        fs::remove_all(dir / "picture");
        fs::create_directory(dir / "picture");
        for (int n : c.present)
            Touch(Frame(n));
        Recorder r = Make();
        ASSERT_TRUE(r.Start());
        EXPECT_TRUE(r.recording());
        EXPECT_EQ(r.frameNumber(), 0);
        // Goes past the highest number used (4), which also shows that Start alone writes no
        // frame.
        for (int n = 0; n < 6; ++n) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), n) != c.kept.end();
            EXPECT_EQ(fs::exists(Frame(n)), kept) << "frame " << n;
        }
    }
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(RecorderTest, FramesAreNumberedFromZeroAndRestartAfterStop)
{
    Recorder r = Make();
    ASSERT_TRUE(r.Start()); // makes the missing "picture" folder
    for (int i = 0; i < 3; ++i)
        r.Tick();
    // The number is that of the next frame: after three ticks 0.bmp to 2.bmp exist and 3 is still
    // to come.
    EXPECT_EQ(r.frameNumber(), 3);
    for (int n = 0; n < 3; ++n) {
        const RgbImage img = picturetest::DecodeBmp(picturetest::ReadFileBytes(Frame(n)));
        EXPECT_EQ(img.width, 3) << "frame " << n << " is not the view's bitmap";
        EXPECT_EQ(img.height, 2);
    }
    EXPECT_FALSE(fs::exists(Frame(3)));

    EXPECT_EQ(r.Stop(), AnimationStart::NotSet); // no command: nothing more
    EXPECT_FALSE(r.recording());
    EXPECT_EQ(r.frameNumber(), 0);
    r.Tick(); // a late tick writes nothing
    EXPECT_FALSE(fs::exists(Frame(3)));

    // The next recording deletes the old series and writes frame 0 again.
    ASSERT_TRUE(r.Start());
    EXPECT_FALSE(fs::exists(Frame(0)));
    EXPECT_FALSE(fs::exists(Frame(2)));
    r.Tick();
    EXPECT_TRUE(fs::exists(Frame(0)));
    EXPECT_FALSE(fs::exists(Frame(1)));
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(RecorderTest, AutoRotationTurnsOneStepBeforeEachFrame)
{
    Recorder r = Make();
    ASSERT_TRUE(r.Start());
    r.Tick(); // not rotating: no step
    rotating = true;
    r.Tick();
    r.Tick();
    EXPECT_EQ(steps, 2);
    // The first tick adds only a capture; the two rotating ticks each add a step and then a
    // capture.
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "step", "capture", "step", "capture"}));
    // Each frame shows the view after its step.
    for (int n = 0; n < 3; ++n) {
        const RgbImage img = picturetest::DecodeBmp(picturetest::ReadFileBytes(Frame(n)));
        ASSERT_TRUE(img.valid());
        // Frames 0, 1 and 2 were captured after 0, 1 and 2 steps, so the byte equals the frame
        // number. Capturing before the step would leave 0 in frame 1.
        EXPECT_EQ(img.pixels[0], n);
    }
}

TEST_F(RecorderTest, TheFirstFrameThatCannotBeWrittenStopsWithOneMessage)
{
    // Start leaves this folder alone: frame 0 does not exist yet, so the deletion ends at once.
    fs::create_directories(dir / "picture" / "2.bmp"); // frame 2's name is taken by a folder
    Recorder r = Make();
    ASSERT_TRUE(r.Start());
    // Ticks one and two write frames 0 and 1, the third fails, and the remaining three must add
    // neither a frame nor a message.
    for (int i = 0; i < 6; ++i) // three seconds of ticks
        r.Tick();
    EXPECT_FALSE(r.recording());
    EXPECT_EQ(r.frameNumber(), 0);
    EXPECT_TRUE(fs::exists(Frame(0)));
    EXPECT_TRUE(fs::exists(Frame(1)));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, RecordingMessageSink::Kind::Error);
    // rfind with position 0 tests for a prefix, since the message goes on with details such as the
    // file name.
    EXPECT_EQ(sink.entries[0].text.rfind(kMsgFrameNotWritten, 0), 0u);
    EXPECT_NE(sink.entries[0].text.find("2.bmp"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), "stopped"), 1);

    // A view that cannot be read back stops the same way.
    sink.clear();
    RecorderHooks& h = r.hooks();
    h.captureView = [] { return RgbImage(); };
    // Starting again on the same recorder shows that a failed frame does not leave it unusable.
    // The second tick then checks that the message is not repeated.
    ASSERT_TRUE(r.Start());
    r.Tick();
    r.Tick();
    EXPECT_FALSE(r.recording());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgViewNotReadable});
}

TEST_F(RecorderTest, AFrameFolderThatCannotBeWrittenIsReportedAtStart)
{
    // "picture" is a file here: no folder can be made.
    Touch(dir / "picture");
    Recorder r = Make();
    EXPECT_FALSE(r.Start());
    EXPECT_FALSE(r.recording());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text.rfind(kMsgFrameFolderNotWritable, 0), 0u);

    if (::geteuid() != 0) { // a read-only program folder (root may write anyway)
        sink.clear();
        // The file has to go first, or Start would fail on the taken name again and not on the
        // folder's permissions.
        fs::remove(dir / "picture");
        ::chmod(dir.c_str(), 0555);
        Recorder ro = Make();
        EXPECT_FALSE(ro.Start());
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(sink.entries.size(), 1u);
    }
}

TEST(RecorderCommand, CommandLinesSplitLikeAShellWithoutExpansion)
{
    // Quoted and bare parts that touch form one word: x, "$HOME" and '*' give x$HOME*, with
    // nothing expanded. A pair of empty quotes is one empty word, while an empty line has no
    // words.
    const struct {
        const char* line;
        std::vector<std::string> words;
    } good[] = {
        {"enc -r 2", {"enc", "-r", "2"}},
        {"  'a b'  \"c d\" e\\ f ", {"a b", "c d", "e f"}},
        {"x\"$HOME\"'*' `y` ;z", {"x$HOME*", "`y`", ";z"}},
        {"\"q\\\"uote\\\\\" 'it''s'", {"q\"uote\\", "its"}},
        {"''", {""}},
        {"", {}},
    };
    for (const auto& c : good) {
        // The old entry must vanish even for the empty line, so the result replaces the vector's
        // content and is not appended to it.
        std::vector<std::string> words{"junk"};
        std::string why;
        EXPECT_TRUE(SplitCommandLine(c.line, words, why)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    // An unclosed single quote, an unclosed double quote and a backslash with nothing after it are
    // refused, each with a reason.
    for (const char* bad : {"a 'b", "a \"b", "a\\"}) {
        std::vector<std::string> words;
        std::string why;
        EXPECT_FALSE(SplitCommandLine(bad, words, why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(RecorderTest, StoppingStartsTheAnimationCommandWithoutAShell)
{
    // The program writes its folder and its arguments; shell characters in
    // the arguments reach it unchanged.
    const fs::path script = dir / "anim tool.sh";
    // The output is written under another name and then renamed, so the wait below cannot find
    // out.txt half written.
    std::ofstream(script) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > out.tmp\nmv out.tmp out.txt\n";
    fs::permissions(script, fs::perms::owner_all);
    // The program's path is relative and contains a space, so it is found only if the quotes are
    // honoured and the path is taken from the program folder.
    command = "'./anim tool.sh' \"two words\" '$(touch pwned)' picture";

    Recorder r = Make();
    ASSERT_TRUE(r.Start());
    r.Tick();
    EXPECT_EQ(r.Stop(), AnimationStart::Started);
    EXPECT_EQ(log.back(), "stopped");
    const fs::path out = dir / "out.txt";
    // Stop does not wait for the program to finish, so its result is polled for every 50 ms until
    // the patience runs out.
    for (int i = 0; i < test::kPatienceMs / 50 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(out)) << "the animation program did not run";
    // The temporary folder may be reached through a link; canonical gives the resolved path that
    // pwd prints.
    EXPECT_EQ(picturetest::ReadFileBytes(out.string()),
              fs::canonical(dir).string() + "\n[two words]\n[$(touch pwned)]\n[picture]\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(RecorderTest, AnAnimationCommandThatCannotRunIsReported)
{
    // "./picture" exists by the time Stop looks at it, because Start makes that folder, so
    // existing is not enough to count as a program.
    const struct {
        const char* command;
        AnimationStart result;
        const char* message;
    } cases[] = {
        {"", AnimationStart::NotSet, nullptr},
        {"   ", AnimationStart::NotSet, nullptr},
        {"/no/such/encoder -x", AnimationStart::Missing, kMsgAnimationProgramMissing},
        {"no-such-encoder-tesmora", AnimationStart::Missing, kMsgAnimationProgramMissing},
        {"./picture", AnimationStart::Missing, kMsgAnimationProgramMissing}, // a folder
        {"enc 'unclosed", AnimationStart::BadCommand, kMsgAnimationCommandBad},
    };
    // Stays 0 over all the cases: an unset, missing or malformed command is turned down before the
    // start hook is reached.
    int started = 0;
    for (const auto& c : cases) {
        sink.clear();
        command = c.command;
        Recorder r = Make();
        r.hooks().startDetached = [&](const std::string&, const std::vector<std::string>&, const std::string&) {
            ++started;
            return true;
        };
        ASSERT_TRUE(r.Start());
        EXPECT_EQ(r.Stop(), c.result) << c.command;
        if (c.message) {
            ASSERT_EQ(sink.entries.size(), 1u) << c.command;
            EXPECT_EQ(sink.entries[0].text.rfind(c.message, 0), 0u) << sink.entries[0].text;
        } else {
            EXPECT_TRUE(sink.entries.empty()) << c.command;
        }
    }
    EXPECT_EQ(started, 0);

    // A program found on PATH is started by its full path, from the program folder.
    command = "sh -c true";
    Recorder r = Make();
    std::string program, workingDir;
    std::vector<std::string> args;
    // Records what would be started and returns false, which Stop must turn into Failed and one
    // message.
    r.hooks().startDetached = [&](const std::string& p, const std::vector<std::string>& a, const std::string& d) {
        program = p, args = a, workingDir = d;
        return false;
    };
    sink.clear();
    ASSERT_TRUE(r.Start());
    EXPECT_EQ(r.Stop(), AnimationStart::Failed);
    // Where sh lies differs between systems, so only the leading slash and the file name are
    // checked.
    EXPECT_EQ(program.front(), '/');
    EXPECT_EQ(fs::path(program).filename(), "sh");
    EXPECT_EQ(args, (std::vector<std::string>{"-c", "true"}));
    EXPECT_EQ(workingDir, ProgramDir());
    EXPECT_EQ(sink.entries.size(), 1u);
}

} // namespace
} // namespace tesmora::builder
