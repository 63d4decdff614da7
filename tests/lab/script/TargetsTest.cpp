// What the statements "打开" and "播放声音" may open, the question before the
// first outside open of a document, and the frames of a recorded run.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/script/Recording.h"
#include "lab/script/Targets.h"
#include "platform/Messages.h"
#include "ScriptKit.h"
#include "support/TestFiles.h"

namespace {

using namespace tesmora::lab;
using namespace tesmora::scriptkit;
namespace Answer = tesmora::platform::Answer;
using tesmora::platform::RecordingMessageSink;
using tesmora::platform::ScopedMessageSink;
using tesmora::test::ScratchDir;
using tesmora::test::WriteBytes;
namespace fs = std::filesystem;

// A lesson folder with the document, files of several kinds, a link leading
// out, a sub folder, and a file beside the folder.
class LessonFolder {
public:
    LessonFolder()
    {
        // create_directories makes the missing parents too, so this line also creates the lesson
        // folder that the files below are written into.
        fs::create_directories(dir / "sub");
        // A folder whose name ends like a text file: the table expects Missing for it, so an
        // accepted ending is not enough and the target must be a file.
        fs::create_directories(dir / "folder.txt");
        // Mixed case in pic.PNG and sub/Page.htm is deliberate: the table asks for the latter as
        // SUB/page.HTM and expects the name as it stands on disk. One byte of content is enough,
        // as no expectation reads it.
        for (const char* f : {"lesson1.cem", "lesson2.cem", "notes.txt", "pic.PNG", "ding.wav", "song.mp3", "run.sh",
                              "tool.txt", "app.desktop", "sub/Page.htm"})
            WriteBytes((dir / f).string(), "x");
        WriteBytes(scratch / "outside.txt", "x");
        WriteBytes(scratch / "outside.wav", "x");
        // perm_options::add keeps the permissions the file has and adds the execute bit. The
        // ending stays .txt, so the table can tell a refusal for that bit (Executable) from one
        // for the ending (Kind).
        fs::permissions(dir / "tool.txt", fs::perms::owner_exec, fs::perm_options::add);
        // Both links lie inside the folder and differ only in where they lead. The table refuses
        // this one as Outside and resolves link-in.txt to notes.txt, so the place a link leads to
        // decides, not the place of the link.
        fs::create_symlink(scratch.path() / "outside.txt", dir / "link-out.txt");
        fs::create_symlink(dir / "notes.txt", dir / "link-in.txt");
    }
    std::string doc() const { return (dir / "lesson1.cem").string(); }
    // canonical follows links and throws when the path does not exist, so ask only for names the
    // constructor has created.
    std::string real(const std::string& name) const { return fs::canonical(dir / name).string(); }

    // Members are initialised in the order of declaration: scratch has to stand before dir, which
    // is built from its path, and both are ready before the constructor body writes files.
    ScratchDir scratch{"lesson"};
    fs::path dir = scratch.path() / "第一课";
};

TEST(ScriptTargets, ResolverTable)
{
    LessonFolder lesson;
    using K = TargetKind;
    using R = TargetRefusal;
    struct Case {
        const char* target;
        TargetUse use;
        K kind;
        R refusal;
        // Empty for a refused target: a refusal must not hand back a path that could still be
        // opened.
        std::string where; // a file of the folder, or the address
    };
    // Experiment rows expect the folder's path as the document gives it with the name found on
    // disk appended, while the File rows expect the canonical path from real().
    const std::string dir = lesson.dir.string() + "/";
    const Case cases[] = {
        {"notes.txt", TargetUse::Open, K::File, R::None, lesson.real("notes.txt")},
        {"pic.PNG", TargetUse::Open, K::File, R::None, lesson.real("pic.PNG")},
        {"sub\\Page.htm", TargetUse::Open, K::File, R::None, lesson.real("sub/Page.htm")},
        {"SUB/page.HTM", TargetUse::Open, K::File, R::None, lesson.real("sub/Page.htm")},
        {"./sub/./Page.htm", TargetUse::Open, K::File, R::None, lesson.real("sub/Page.htm")},
        {"link-in.txt", TargetUse::Open, K::File, R::None, lesson.real("notes.txt")},
        {"../outside.txt", TargetUse::Open, K::File, R::Outside, ""},
        {"sub/../../outside.txt", TargetUse::Open, K::File, R::Outside, ""},
        {"sub\\..\\..\\outside.txt", TargetUse::Open, K::File, R::Outside, ""},
        {"/etc/hostname", TargetUse::Open, K::File, R::Outside, ""},
        {"link-out.txt", TargetUse::Open, K::File, R::Outside, ""},
        {"tool.txt", TargetUse::Open, K::File, R::Executable, ""},
        {"app.desktop", TargetUse::Open, K::File, R::Kind, ""},
        {"run.sh", TargetUse::Open, K::File, R::Kind, ""},
        {"missing.txt", TargetUse::Open, K::File, R::Missing, ""},
        {"folder.txt", TargetUse::Open, K::File, R::Missing, ""},
        {"sub/..", TargetUse::Open, K::File, R::Missing, ""},
        {"", TargetUse::Open, K::File, R::Missing, ""},
        {"lesson2.cem", TargetUse::Open, K::Experiment, R::None, dir + "lesson2.cem"},
        {"LESSON2.CEM", TargetUse::Open, K::Experiment, R::None, dir + "lesson2.cem"},
        {"nothere.cem", TargetUse::Open, K::Experiment, R::Missing, ""},
        {"../lesson2.cem", TargetUse::Open, K::Experiment, R::Outside, ""},
        {"https://example.org/a?b=1", TargetUse::Open, K::Address, R::None, "https://example.org/a?b=1"},
        {"http:example", TargetUse::Open, K::Address, R::None, "http:example"},
        {"mailto:teacher@example.org", TargetUse::Open, K::Address, R::None, "mailto:teacher@example.org"},
        {"HTTP://example.org", TargetUse::Open, K::File, R::Missing, ""},
        {"ftp://example.org/x.txt", TargetUse::Open, K::File, R::Missing, ""},
        {"C:\\lessons\\notes.txt", TargetUse::Open, K::File, R::Missing, ""},
        {"ding.wav", TargetUse::Sound, K::File, R::None, lesson.real("ding.wav")},
        {"DING.WAV", TargetUse::Sound, K::File, R::None, lesson.real("ding.wav")},
        {"song.mp3", TargetUse::Sound, K::File, R::Kind, ""},
        {"../outside.wav", TargetUse::Sound, K::File, R::Outside, ""},
        {"https://example.org/x.wav", TargetUse::Sound, K::File, R::Missing, ""},
    };
    for (const Case& c : cases) {
        const ScriptTarget t = resolve_script_target(lesson.doc(), c.target, c.use);
        EXPECT_EQ(t.kind, c.kind) << c.target;
        EXPECT_EQ(t.refusal, c.refusal) << c.target;
        EXPECT_EQ(t.where, c.where) << c.target;
        // The target is kept as the program wrote it, in refused rows too; the refusal message
        // below quotes it in that form.
        EXPECT_EQ(t.text, c.target);
    }
    // Without a document only addresses open.
    EXPECT_EQ(resolve_script_target("", "notes.txt", TargetUse::Open).refusal, R::Untitled);
    // The kind is settled even though the document is missing, so a caller can tell an experiment
    // from a file in a refused target.
    EXPECT_EQ(resolve_script_target("", "lesson2.cem", TargetUse::Open).kind, K::Experiment);
    EXPECT_EQ(resolve_script_target("", "lesson2.cem", TargetUse::Open).refusal, R::Untitled);
    EXPECT_TRUE(resolve_script_target("", "https://example.org", TargetUse::Open).ok());
    EXPECT_EQ(target_refusal_message(resolve_script_target("", "notes.txt", TargetUse::Open)), "请先保存当前的实验。");
    EXPECT_EQ(target_refusal_message(resolve_script_target(lesson.doc(), "../outside.txt", TargetUse::Open)),
              "实验程序不能打开“../outside.txt”：只能打开实验文件所在文件夹里的文件。");
}

class OpenStatementTest : public ScriptTest {
protected:
    // The body runs after all members are initialised, so lesson may be used here although it is
    // declared last.
    OpenStatementTest() { host.doc = lesson.doc(); }
    // Overwrites program 0 and runs it from its first line. The result is 1 when the program got
    // through and 0 when a statement failed, with the details left in runner.zx.
    int Run(const std::vector<std::string>& program)
    {
        SetProgram(lab.exp, 0, program);
        return runner.exec_cx(0);
    }

    LessonFolder lesson;
};

TEST_F(OpenStatementTest, ExperimentsOpenInPlaceAndTheProgramGoesOnInTheNewOne)
{
    const std::string lesson2 = lesson.dir.string() + "/lesson2.cem";
    // Stands in for loading a document: the laboratory is cleared and program 0 replaced while the
    // interpreter is still inside a statement of the old program 0. Nothing read from the old
    // program may be relied on after the host returns.
    host.on_open = [&] {
        clear_lab(lab);
        SetVar(lab.exp, "opened", "0");
        SetProgram(lab.exp, 0, {"x=1", "opened=1"});
    };
    EXPECT_EQ(Run({"打开(lesson2.cem)", "nosuch=1"}), 1);
    EXPECT_EQ(Var(lab.exp, "opened"), "1") << "line 1 of the opened experiment's program ran";
    EXPECT_EQ(host.calls, std::vector<std::string>{"open_experiment " + lesson2});

    host.calls.clear();
    // Without the callback the host only reports success and the laboratory stays as it was; what
    // is checked now is that the upper-case name reaches the host as the name on disk.
    host.on_open = nullptr;
    EXPECT_EQ(Run({"打开(LESSON2.CEM)"}), 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"open_experiment " + lesson2});

    host.calls.clear();
    for (const char* missing : {"打开(nothere.cem)", "打开(../lesson2.cem)"}) {
        EXPECT_EQ(Run({"t=1", missing}), 0) << missing;
        EXPECT_EQ(runner.zx.error, kZxStatementFailed);
        EXPECT_EQ(runner.zx.line, 1);
    }
    host.open_ok = false; // the document cannot be read
    EXPECT_EQ(Run({"打开(lesson2.cem)"}), 0);
    EXPECT_EQ(runner.zx.error, kZxStatementFailed);
    // Holds for the whole test: opening an experiment asks nothing, and its failures show only in
    // runner.zx, not as messages.
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(OpenStatementTest, OutsideTargetsAskOnceAndRefusalsAreReportedOnce)
{
    // One answer for three outside targets: the Yes given for the first covers the file and the
    // mail address after it.
    sink.answers = {Answer::Yes};
    EXPECT_EQ(Run({"打开(https://example.org/x)", "打开(notes.txt)", "打开(mailto:t@example.org)"}), 1);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(sink.entries[0].text, "实验程序要打开“https://example.org/x”，是否允许？");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open_outside https://example.org/x",
                                                    "open_outside " + lesson.real("notes.txt"),
                                                    "open_outside mailto:t@example.org"}));
    // Refused targets: one report for the document, and the program goes on.
    sink.clear();
    host.calls.clear();
    // The permission from the run above still holds, so no question appears. Four targets are
    // refused for different reasons, yet only the first is reported, and the result stays 1.
    EXPECT_EQ(Run({"打开(../outside.txt)", "打开(app.desktop)", "打开(tool.txt)", "打开(HTTP://example.org)"}), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"实验程序不能打开“../outside.txt”：只能打开实验文件所在文件夹里的文件。"});
    EXPECT_TRUE(host.calls.empty());

    // Another document: asked again; "否" holds for the rest of it.
    sink.clear();
    // Forgets both the answer and the fact that a refusal was reported, so the next run asks again
    // and reports again.
    runner.document_loaded();
    sink.answers = {Answer::No};
    // The first target brings the question; the second is dropped without a word because of the
    // No. The refused third still gets its report, so the answer does not silence refusals.
    EXPECT_EQ(Run({"打开(notes.txt)", "打开(https://example.org)", "打开(../outside.txt)"}), 1);
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].kind, RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(sink.entries[1].kind, RecordingMessageSink::Kind::Info);
    EXPECT_TRUE(host.calls.empty());

    // Untitled: the message once, nothing opens, nothing fails.
    sink.clear();
    // document_loaded() is not called here, yet the untitled message appears although the run
    // before has already reported a refusal. lesson2.cem does not fail its statement either,
    // unlike a missing experiment in a saved document.
    host.doc.clear();
    EXPECT_EQ(Run({"打开(notes.txt)", "打开(lesson2.cem)", "打开(notes.txt)"}), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"请先保存当前的实验。"});
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(OpenStatementTest, SoundsPlayOnlyWavFilesOfTheFolderAndFailSilently)
{
    // A wrong kind, a file outside and a missing file are skipped without a message or an error,
    // so the result is 1 and the host hears of ding.wav alone.
    EXPECT_EQ(Run({"播放声音(ding.wav)", "播放声音(song.mp3)", "播放声音(../outside.wav)", "播放声音(nothere.wav)"}), 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"play_sound " + lesson.real("ding.wav")});
    EXPECT_TRUE(sink.entries.empty());
    host.doc.clear();
    // An untitled document is the exception for sounds: the statement fails with an error of its
    // own, where "打开" shows a message and goes on.
    EXPECT_EQ(Run({"t=1", "播放声音(ding.wav)"}), 0);
    EXPECT_EQ(runner.zx.error, kZxSoundUntitled);
    EXPECT_EQ(runner.zx.line, 1);
}

TEST(ScriptRecording, OutputAnimationDeletesTheLastRecordingUpToItsFirstGap)
{
    ScratchDir app("app");
    fs::create_directories(app.path() / "labpicture");
    fs::create_directories(app.path() / "picture");
    // Frames 5 and 6 are left out on purpose. Deleting counts up from 0 and ends at the first
    // missing number, 5, so frame 7 survives.
    for (int n : {0, 1, 2, 3, 4, 7})
        WriteBytes(frame_file_path(app.path().string(), n), "BM");
    WriteBytes(app / "picture/0.bmp", "BM"); // molforge's frames
    EXPECT_EQ(frame_file_path("/opt/lab", 12), "/opt/lab/labpicture/12.bmp");

    Laboratory lab;
    lab.app_dir = app.path().string();
    FakeHost host(lab);
    int32_t rec_on = 0;
    N34Click(lab, host, rec_on);
    for (int n : {0, 1, 2, 3, 4})
        EXPECT_FALSE(fs::exists(frame_file_path(lab.app_dir, n))) << n;
    EXPECT_TRUE(fs::exists(frame_file_path(lab.app_dir, 7)));
    EXPECT_TRUE(fs::exists(app / "picture/0.bmp"));
    EXPECT_EQ(rec_on, 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"run"});
    // With frame 0 gone a second delete ends at once and returns 0, although frame 7 is still
    // there.
    EXPECT_EQ(delete_frame_files(lab.app_dir), 0);
}

// A run that does not start (its snapshot refused) is not recorded: the
// last recording's frames stay and recording stays off.
TEST(ScriptRecording, ARefusedRunRecordsNothing)
{
    ScratchDir app("app");
    fs::create_directories(app.path() / "labpicture");
    Laboratory lab;
    lab.app_dir = app.path().string();
    WriteBytes(frame_file_path(lab.app_dir, 0), "BM");
    FakeHost host(lab);
    // FakeHost::run sets kRunning before it calls on_run, so this leaves the run stopped by the
    // time run() returns. N34Click therefore has to look at run_state after the call, before it
    // deletes frames or turns recording on.
    host.on_run = [&] { lab.exp.run_state = kStopped; };
    int32_t rec_on = 0;
    N34Click(lab, host, rec_on);
    EXPECT_EQ(rec_on, 0);
    EXPECT_TRUE(fs::exists(frame_file_path(lab.app_dir, 0)));
}

} // namespace
