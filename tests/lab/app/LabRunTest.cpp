// Start-up, the run loop with a fake clock, run, pause and stop with the
// snapshot, recording, program failures, zoom and closing.
#include "LabKit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <utility>

#include <QImage>

#include "lab/sim/Binding.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/app/UserPictures.h"
#include "lab/script/Recording.h"
#include "platform/TextLines.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"

namespace tesmora::lab::test {
namespace {

using LabRun = LabFixture;

// The frame folder of a program folder, holding frames 0 and 1 of an
// earlier recording.
std::string OldFrames(const tesmora::test::ScratchDir& dir)
{
    const std::string frames = dir / kFrameFolder;
    std::filesystem::create_directories(frames);
    tesmora::test::WriteBytes(frames + "/0.bmp", "old");
    tesmora::test::WriteBytes(frames + "/1.bmp", "old");
    return frames;
}

TEST_F(LabRun, StartsWithoutDocumentShowingTheStartPictureCentred)
{
    Start();
    EXPECT_EQ(ctl_.doc_path(), "");
    EXPECT_TRUE(sink_.entries.empty());
    EXPECT_TRUE(ctl_.enabled(Cmd::Run));
    EXPECT_FALSE(ctl_.enabled(Cmd::Stop));
    EXPECT_FALSE(ctl_.enabled(Cmd::Pause));
    EXPECT_TRUE(ctl_.state().image_aligned);
    const QImage start(QString::fromStdString(ProgramFolder() + "/help/index.bmp"));
    ASSERT_FALSE(start.isNull());
    const Bitmap& b = ctl_.bench();
    ASSERT_EQ(b.width(), 800);
    const int left = (800 - start.width()) / 2, top = (600 - start.height()) / 2;
    for (const QPoint p : {QPoint(0, 0), QPoint(start.width() / 2, start.height() / 2),
                           QPoint(start.width() - 1, start.height() - 1)}) {
        const QRgb c = start.pixel(p);
        EXPECT_EQ(b.pixel(left + p.x(), top + p.y()), rgb(qRed(c), qGreen(c), qBlue(c))) << p.x() << "," << p.y();
    }
}

// A run steps every 6 ms but repaints at most at the display's rate (60 a
// second of the clock), and not at all while nothing drawn changes; the
// steps in between still write the liquid columns back for the simulation.
TEST_F(LabRun, ARunRepaintsAtTheDisplaysRateAndOnlyWhenSomethingChanges)
{
    Start();
    const int a = Place(RQ_SB, 200, 300, 300);
    Place(RQ_SB, 200, 500, 300);
    for (int i : {0, 1})
        Rq(i).yp_mol[static_cast<size_t>(append_rq_yp(Rq(i), "H2O(液体)"))] = 3;
    ctl_.prepar();
    ctl_.run();
    Idle(6);
    // Each step runs the clock program once.
    const auto steps = [&] { return std::count(host_.executed.begin(), host_.executed.end(), 0); };
    const auto redraws = [&] { return std::count(painter_.log.begin(), painter_.log.end(), "redraw"); };
    painter_.log.clear();
    host_.executed.clear();
    for (int k = 0; k < 500; ++k)
        Idle(6);
    EXPECT_EQ(steps(), 500);
    EXPECT_EQ(redraws(), 0) << "three seconds of still water";

    bool written_back = true;
    for (int k = 0; k < 500; ++k) {
        Rq(a).yp_mol[0] += 0.01; // as if poured in
        Idle(6);
        written_back = written_back && Rq(a).liquid_h == liquid_column(lab_, a).height;
    }
    EXPECT_EQ(steps(), 1000);
    EXPECT_TRUE(written_back) << "every step stores the column";
    EXPECT_LE(redraws(), 3 * 60) << "at most 60 a second";
    EXPECT_GE(redraws(), 3 * 50) << "a changing bench is shown at the display's rate";
}

TEST_F(LabRun, MissingStartUpFilesAreNamedInOneMessageAndTheBenchWorks)
{
    tesmora::test::ScratchDir dir("labstart");
    ctl_.form_show(dir.path().string(), "");
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].kind, platform::RecordingMessageSink::Kind::Error);
    EXPECT_NE(sink_.entries[0].text.find("allyp.txt"), std::string::npos);
    EXPECT_NE(sink_.entries[0].text.find("allfcs.txt"), std::string::npos);
    EXPECT_EQ(lab_.water_color, kDefaultWaterColor);
    Place(RQ_SB, 200, 300, 300);
    EXPECT_EQ(exp().myrq_count(), 1);
    EXPECT_EQ(exp().sel_kind, RQ_SB);
}

// A program folder whose library or texture is a FIFO, a link to an endless
// device, a folder, a loop, unreadable or oversized: start-up neither waits
// nor fills the memory, and its one message says that file cannot be opened
// and why.
TEST_F(LabRun, StartUpSaysWhichProgramFileCannotBeOpenedAndWhy)
{
    const char* const files[] = {"res/allyp.txt", "res/allfcs.txt", "res/guti.bmp", "res/muwen.jpg", "help/index.bmp"};
    Start(); // the first start-up's memory is no part of what is measured
    const tesmora::test::WithFilePermissions asAUser;
    for (const char* special : {"res/allyp.txt", "res/allfcs.txt", "res/guti.bmp"}) {
        tesmora::test::ScratchDir dir("labstart");
        for (const auto& f : tesmora::test::MakeSpecialFiles(dir, special)) {
            SCOPED_TRACE(std::string(special) + ": " + f.what);
            const std::string program = f.path.substr(0, f.path.size() - std::strlen(special) - 1);
            for (const char* file : files) {
                if (std::strcmp(file, special) == 0)
                    continue;
                std::filesystem::create_directories(std::filesystem::path(program + "/" + file).parent_path());
                std::filesystem::copy_file(std::filesystem::path(ProgramFolder()) / file, program + "/" + file);
            }
            sink_.clear();
            {
                tesmora::test::BoundedRead bound(f.what);
                ctl_.form_show(program, "");
                EXPECT_LT(bound.PeakGrowth(), tesmora::test::kRefusalPeakBytes);
            }
            std::string scratch;
            const std::string reason = platform::ReadFileBytes(f.path, scratch).reason;
            const std::string said = std::string(special) == "res/allyp.txt"    ? "不能打开药品库文件："
                                     : std::string(special) == "res/allfcs.txt" ? "不能打开方程式库文件："
                                     : f.kind == tesmora::test::SpecialKind::Missing ? kMsgMissingPicture
                                                                                     : kMsgCannotOpenPicture;
            const std::string why = said == kMsgMissingPicture ? "" : "\n" + reason + "。";
            ASSERT_EQ(sink_.entries.size(), 1u);
            EXPECT_EQ(sink_.entries[0].text, said + f.path + why);
        }
    }
}

// A program folder of its own holding copies of the shipped libraries.
void CopyLibraries(const tesmora::test::ScratchDir& dir)
{
    std::filesystem::create_directories(dir.path() / "res");
    for (const char* f : {"res/allyp.txt", "res/allfcs.txt"})
        std::filesystem::copy_file(std::filesystem::path(ProgramFolder()) / f, dir.path() / f);
}

TEST_F(LabRun, ALibraryThatCannotBeReadAfterItsEditorKeepsWhatIsInMemory)
{
    tesmora::test::ScratchDir dir("labreread");
    CopyLibraries(dir);
    Start(dir.path().string());
    const int reagents = lab_.lib.allyp_count();
    ASSERT_GT(reagents, 10);
    std::filesystem::remove(dir.path() / "res/allyp.txt");
    ctl_.command(Cmd::ReagentEditor);
    EXPECT_EQ(lab_.lib.allyp_count(), reagents);
    ASSERT_FALSE(sink_.entries.empty());
    EXPECT_NE(sink_.entries[0].text.find("allyp.txt"), std::string::npos);
}

// With both libraries gone, closing one editor reads again only its own
// library: one error box, about that library alone.
TEST_F(LabRun, AnEditorThatClosesReadsOnlyItsOwnLibraryAgain)
{
    tesmora::test::ScratchDir dir("labreread");
    CopyLibraries(dir);
    Start(dir.path().string());
    const int equations = lab_.lib.allfcs_count();
    for (const char* f : {"res/allyp.txt", "res/allfcs.txt"})
        std::filesystem::remove(dir.path() / f);
    for (const auto& [cmd, file, other] : {std::tuple{Cmd::ReagentEditor, "allyp.txt", "allfcs.txt"},
                                           std::tuple{Cmd::EquationEditor, "allfcs.txt", "allyp.txt"}}) {
        SCOPED_TRACE(file);
        sink_.clear();
        ctl_.command(cmd);
        ASSERT_EQ(sink_.entries.size(), 1u);
        EXPECT_EQ(sink_.entries[0].kind, platform::RecordingMessageSink::Kind::Error);
        EXPECT_NE(sink_.entries[0].text.find(file), std::string::npos);
        EXPECT_EQ(sink_.entries[0].text.find(other), std::string::npos) << sink_.entries[0].text;
    }
    EXPECT_EQ(lab_.lib.allfcs_count(), equations);
}

TEST_F(LabRun, IdlePassesThrottleAndHoldWhileTheButtonIsDown)
{
    Start();
    EXPECT_FALSE(ctl_.wants_idle());
    Idle(100);
    EXPECT_EQ(exp().sim_time, 0.0); // stopped: no step
    ctl_.run();
    EXPECT_TRUE(ctl_.wants_idle());
    EXPECT_FALSE(ctl_.enabled(Cmd::New));
    Idle(10);
    EXPECT_NEAR(exp().sim_time, 0.010, 1e-9);
    Idle(5); // not more than 5 ms since the last pass
    EXPECT_NEAR(exp().sim_time, 0.010, 1e-9);
    Idle(1);
    EXPECT_NEAR(exp().sim_dt, 0.006, 1e-9);
    // Held button: no step, and the held time does not count.
    ctl_.mouse_down(MouseButton::Left, 700, 500);
    Idle(500);
    EXPECT_NEAR(exp().sim_time, 0.016, 1e-9);
    ctl_.mouse_up(MouseButton::Left, 700, 500);
    Idle(8);
    EXPECT_NEAR(exp().sim_dt, 0.008, 1e-9);
    // Every step runs the clock program.
    EXPECT_EQ(std::count(host_.executed.begin(), host_.executed.end(), 0), 3);
}

TEST_F(LabRun, VesselDialogIsRefreshedAfterTheClockProgramWhileShown)
{
    Start();
    Place(RQ_SB, 200, 300, 300);
    ctl_.run();
    lab_.form4_shown = 1;
    host_.calls.clear();
    Idle(10);
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"exec0", "refresh"}));
    exp().sel_kind = 0;
    host_.calls.clear();
    Idle(10);
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"exec0"}));
}

TEST_F(LabRun, PausedTimeDoesNotCount)
{
    Start();
    ctl_.run();
    Idle(10);
    ctl_.command(Cmd::Pause);
    EXPECT_EQ(exp().run_state, kPaused);
    EXPECT_TRUE(ctl_.state().pause_down);
    EXPECT_FALSE(ctl_.wants_idle());
    clock_.advance(10000);
    ctl_.command(Cmd::Pause);
    EXPECT_EQ(exp().run_state, kRunning);
    Idle(7);
    EXPECT_NEAR(exp().sim_dt, 0.007, 1e-9);
}

TEST_F(LabRun, RunAgainAndStopPutTheBenchBackKeepingFoundEquations)
{
    Start();
    const int a = Place(RQ_SB, 200, 300, 300);
    const int b = Place(RQ_SB, 100, 500, 300);
    Rq(b).smart_fcs = 0;
    ctl_.run();
    Idle(10);
    Rq(a).x = 350;
    Rq(a).fcs_count = 1;
    Rq(a).fcs[0].name = "found";
    Rq(b).fcs_count = 1;
    ctl_.run(); // restart: back to the first run's start
    EXPECT_EQ(Rq(a).x, 300);
    EXPECT_EQ(exp().sim_time, 0.0);
    EXPECT_EQ(Rq(a).fcs_count, 1); // searched by itself: keeps what it found
    EXPECT_EQ(Rq(b).fcs_count, 0);
    EXPECT_EQ(exp().run_state, kRunning);
    Rq(a).y = 10;
    ctl_.stop();
    EXPECT_EQ(Rq(a).y, 300);
    EXPECT_EQ(Rq(a).fcs[0].name, "found");
    EXPECT_EQ(exp().run_state, kStopped);
    EXPECT_TRUE(ctl_.enabled(Cmd::Save));
    EXPECT_FALSE(ctl_.enabled(Cmd::Stop));
    EXPECT_EQ(host_.animation_starts, 0);
}

TEST_F(LabRun, SelectionSurvivesARestoreOnlyWhereItStillNamesAnObject)
{
    Start();
    Place(RQ_SB, 200, 300, 300);
    ctl_.run();
    Place(RQ_SB, 200, 500, 300); // placed during the run, selected at index 1
    ASSERT_EQ(exp().sel_index, 1);
    ctl_.run();
    EXPECT_EQ(exp().myrq_count(), 1);
    EXPECT_EQ(exp().sel_kind, 0);
    Click(300, 300);
    ctl_.run();
    EXPECT_EQ(exp().sel_kind, RQ_SB);
    EXPECT_EQ(exp().sel_index, 0);
}

TEST_F(LabRun, ClockProgramFailures)
{
    struct Case {
        int error, line;
        bool stop_run;
        const char* message;
        const char* editor_text;
        int state_after;
    };
    const Case cases[] = {
        {kZxSoundUntitled, 3, false, kMsgSaveFirst, "", kStopped},
        {kZxAssignFailed, 0, false, "", "(程序中第1行有误)", kRunning},
        {kZxIfWithoutEnd, 7, true, "", "(程序中第8行有误)", kStopped},
    };
    for (const Case& c : cases) {
        Start();
        ctl_.run();
        host_.exec_result = 0;
        host_.exec_error = zx{c.error, 0, c.line, 0};
        host_.editor_stop_run = c.stop_run;
        host_.editor_texts.clear();
        Idle(10);
        EXPECT_EQ(exp().run_state, c.state_after) << c.error;
        if (*c.message) {
            ASSERT_EQ(sink_.entries.size(), 1u);
            EXPECT_EQ(sink_.entries[0].text, c.message);
        } else {
            ASSERT_EQ(host_.editor_texts.size(), 1u);
            EXPECT_EQ(host_.editor_texts[0], c.editor_text);
        }
        if (c.state_after == kRunning) {
            EXPECT_EQ(lab_.last_step_tick, clock_.now_ms()); // the editing time does not count
            host_.exec_result = 1;
            Idle(6);
            EXPECT_NEAR(exp().sim_dt, 0.006, 1e-9);
        } else {
            EXPECT_FALSE(ctl_.enabled(Cmd::Stop));
        }
        host_.exec_result = 1;
        ctl_.stop();
        sink_.clear();
    }
}

// A box or dialog that holds the run never counts towards the next step:
// a box the clock program shows, a box the run loop shows (a frame that
// cannot be written), the program editor on a failed clock program. Each
// stays open for ten seconds.
TEST_F(LabRun, TheTimeABoxOrDialogHoldsTheRunDoesNotCount)
{
    struct TenSecondBoxes : platform::RecordingMessageSink {
        FakeClock* clock = nullptr;
        void ShowInfo(const std::string& text, const std::string& caption) override
        {
            clock->advance(10000);
            RecordingMessageSink::ShowInfo(text, caption);
        }
    } boxes;
    boxes.clock = &clock_;
    platform::ScopedMessageSink shown(boxes);
    enum class Holder { ClockProgramBox, RunLoopBox, ProgramEditor };
    for (const Holder h : {Holder::ClockProgramBox, Holder::RunLoopBox, Holder::ProgramEditor}) {
        tesmora::test::ScratchDir dir("labhold");
        tesmora::test::WriteBytes(dir / kFrameFolder, "a file where the folder should be");
        ctl_.form_show(dir.path().string(), "");
        ctl_.run();
        Idle(10);
        bool once = true;
        if (h == Holder::ClockProgramBox) {
            host_.on_exec = [&](int k) {
                if (k == 0 && std::exchange(once, false))
                    platform::CurrentMessageSink().Info("盒子", "");
            };
        } else if (h == Holder::RunLoopBox) {
            ctl_.stop();
            ctl_.start_recording(); // its first frame cannot be written
        } else {
            host_.exec_result = 0;
            host_.exec_error = zx{kZxAssignFailed, 0, 0, 0};
            host_.on_editor = [&] { clock_.advance(10000); };
        }
        Idle(10); // the box or the editor opens in this step
        host_.exec_result = 1;
        host_.on_exec = nullptr;
        host_.on_editor = nullptr;
        ASSERT_EQ(exp().run_state, kRunning) << static_cast<int>(h);
        const double before = exp().sim_time;
        Idle(6);
        EXPECT_NEAR(exp().sim_dt, 0.006, 1e-9) << static_cast<int>(h);
        EXPECT_NEAR(exp().sim_time, before + 0.006, 1e-9) << static_cast<int>(h);
        ctl_.stop();
    }
}

// "输出动画" on an experiment whose run is refused records nothing: the
// recording stays off, the last recording's frames stay, the status bar
// says nothing, and the next ordinary run is not recorded.
TEST_F(LabRun, ARefusedRunIsNotRecorded)
{
    tesmora::test::ScratchDir dir("labrec");
    const std::string frames = OldFrames(dir);
    ctl_.form_show(dir.path().string(), "");
    host_.snapshot_ok = false;
    ctl_.command(Cmd::OutputAnimation);
    EXPECT_EQ(exp().run_state, kStopped);
    EXPECT_EQ(ctl_.rec_on(), 0);
    EXPECT_EQ(ctl_.state().status, "");
    EXPECT_TRUE(std::filesystem::exists(frames + "/0.bmp"));
    EXPECT_TRUE(std::filesystem::exists(frames + "/1.bmp"));
    host_.snapshot_ok = true;
    ctl_.command(Cmd::Run);
    Idle(10);
    Idle(100);
    EXPECT_EQ(ctl_.rec_on(), 0);
    EXPECT_EQ(tesmora::test::ReadBytes(frames + "/0.bmp"), "old") << "no frame written";
    ctl_.stop();
    EXPECT_EQ(host_.animation_starts, 0);
}

TEST_F(LabRun, RecordingWritesFramesBesideTheProgramAndStartsTheAnimationOnce)
{
    tesmora::test::ScratchDir dir("labrec");
    const std::string frames = OldFrames(dir);
    ctl_.form_show(dir.path().string(), "");
    sink_.clear();
    ctl_.command(Cmd::OutputAnimation);
    EXPECT_FALSE(std::filesystem::exists(frames + "/1.bmp"));
    Idle(10);
    Idle(100); // frames a tenth of a second of run time apart
    EXPECT_EQ(ctl_.rec_frame_no(), 2);
    EXPECT_FALSE(QImage(QString::fromStdString(frames + "/1.bmp")).isNull());
    ctl_.stop();
    EXPECT_EQ(host_.animation_starts, 1);
    EXPECT_EQ(ctl_.rec_on(), 0);
    EXPECT_EQ(ctl_.rec_frame_no(), 0);
    ctl_.run();
    ctl_.stop();
    EXPECT_EQ(host_.animation_starts, 1);
}

// "输出动画" takes at most 10 frames a second of run time and says so in the
// status bar; at the end a message names the count and the folder. When a
// frame would leave less than 1 GB free, the recording stops itself with a
// message naming the folder, and the run goes on.
TEST_F(LabRun, RecordingTakesTenFramesASecondAndKeepsTheDiskFree)
{
    tesmora::test::ScratchDir dir("labrec");
    const std::string frames = dir / kFrameFolder;
    ctl_.form_show(dir.path().string(), "");
    sink_.clear();
    ctl_.command(Cmd::OutputAnimation);
    EXPECT_EQ(ctl_.state().status, "正在录制动画：第 0 帧");
    painter_.log.clear();
    for (int i = 0; i < 100; ++i)
        Idle(10); // one second of run time in steps of 10 ms
    EXPECT_EQ(ctl_.rec_frame_no(), 10);
    // Every frame shows its own step, also on a bench the display's rate
    // would not have repainted.
    EXPECT_EQ(std::count(painter_.log.begin(), painter_.log.end(), "redraw"), 10);
    EXPECT_TRUE(std::filesystem::exists(frames + "/9.bmp"));
    EXPECT_FALSE(std::filesystem::exists(frames + "/10.bmp"));
    EXPECT_EQ(ctl_.state().status, "正在录制动画：第 10 帧");
    EXPECT_TRUE(sink_.entries.empty());
    ASSERT_FALSE(host_.space_folders.empty());
    EXPECT_EQ(host_.space_folders.back(), frames);
    ctl_.command(Cmd::Stop);
    EXPECT_EQ(sink_.texts(), std::vector<std::string>{"动画录制结束，共录制 10 帧，保存在文件夹：" + frames});
    EXPECT_EQ(ctl_.state().status, "");
    EXPECT_EQ(host_.animation_starts, 1);

    // A disk with 1 GB and a little more free than one frame needs: the
    // second frame is not written.
    sink_.clear();
    ctl_.command(Cmd::OutputAnimation);
    Idle(10);
    ASSERT_EQ(ctl_.rec_frame_no(), 1);
    const uintmax_t frame = 54 + 4u * static_cast<uintmax_t>(ctl_.bench().width() * ctl_.bench().height());
    host_.free_space = kRecordMinFreeBytes + frame - 1;
    Idle(100);
    EXPECT_EQ(ctl_.rec_on(), 0);
    EXPECT_FALSE(std::filesystem::exists(frames + "/1.bmp"));
    EXPECT_EQ(sink_.texts(), std::vector<std::string>{"磁盘的剩余空间将不足 1 GB，动画录制已自动停止。已录制 1 帧，保存在文件夹：" + frames});
    EXPECT_EQ(ctl_.state().status, "");
    EXPECT_EQ(exp().run_state, kRunning);
    Idle(10);
    ctl_.command(Cmd::Stop);
    EXPECT_EQ(sink_.entries.size(), 1u) << "said once";
    EXPECT_EQ(host_.animation_starts, 1);
}

// The message names the frame and says why, as a save does.
TEST_F(LabRun, AFrameThatCannotBeWrittenEndsTheRecordingWithOneMessage)
{
    tesmora::test::ScratchDir dir("labrec");
    tesmora::test::WriteBytes(dir / kFrameFolder, "a file where the folder should be");
    ctl_.form_show(dir.path().string(), "");
    sink_.clear();
    ctl_.start_recording();
    Idle(10);
    Idle(10);
    EXPECT_EQ(ctl_.rec_on(), 0);
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].kind, platform::RecordingMessageSink::Kind::Error) << "a failure, in an error box";
    const std::string& said = sink_.entries[0].text;
    EXPECT_EQ(said.rfind(kMsgFrameNotWritten + frame_file_path(dir.path().string(), 0) + "\n", 0), 0u) << said;
    EXPECT_NE(said.find(platform::SystemErrorText(ENOTDIR)), std::string::npos) << said;
    EXPECT_EQ(exp().run_state, kRunning);
    EXPECT_NEAR(exp().sim_time, 0.020, 1e-9);
    ctl_.stop();
    EXPECT_EQ(host_.animation_starts, 0);
}

TEST_F(LabRun, ZoomStepsRescaleAboutTheOrigin)
{
    Start();
    ctl_.prepar();
    EXPECT_FALSE(ctl_.state().zoom_out_enabled);
    const int a = Place(RQ_SB, 200, 101, 300);
    exp().mydg.append(std::make_unique<DAOGUAN>());
    exp().mydg[0].x1 = -3;
    exp().myzhu_shi_s[0].used = 1;
    exp().myzhu_shi_s[0].x = 50;
    exp().myzhu_shi_s[2].used = 1; // after a gap: not rescaled
    exp().myzhu_shi_s[2].x = 50;
    ctl_.zoom_out();
    EXPECT_EQ(Rq(a).x, 101);
    ctl_.zoom_in();
    EXPECT_EQ(Rq(a).x, 111);
    EXPECT_EQ(exp().mydg[0].x1, -3); // -3.3 rounds half away from zero, as +3.3 does
    EXPECT_EQ(exp().myzhu_shi_s[0].x, 55);
    EXPECT_EQ(exp().myzhu_shi_s[2].x, 50);
    EXPECT_EQ(ctl_.bench().width(), static_cast<int>(800 * 1.1));
    ctl_.zoom_out();
    EXPECT_EQ(Rq(a).x, 101);
    EXPECT_EQ(exp().mydg[0].x1, -3); // back where it was, not crept towards zero
    for (int k = 0; k < 10; ++k)
        ctl_.zoom_in();
    EXPECT_NEAR(exp().zoom, 2.0, 1e-9);
    EXPECT_FALSE(ctl_.state().zoom_in_enabled);
    const int x = Rq(a).x;
    ctl_.command(Cmd::ZoomIn);
    EXPECT_EQ(Rq(a).x, x);
    for (int k = 0; k < 10; ++k)
        ctl_.zoom_out();
    EXPECT_NEAR(exp().zoom, 1.0, 1e-9);
    EXPECT_FALSE(ctl_.state().zoom_out_enabled);
}

TEST_F(LabRun, ClosingStopsTheRunAndAsksToSaveATouchedExperiment)
{
    struct Case {
        bool touched;
        int answer;
        bool save_ok;
        bool ends;
    };
    const Case cases[] = {
        {false, 0, false, true},
        {true, platform::Answer::No, false, true},
        {true, platform::Answer::Cancel, false, false},
        {true, platform::Answer::Yes, false, false},
        {true, platform::Answer::Yes, true, true},
    };
    for (const Case& c : cases) {
        Laboratory lab;
        FakeHost host;
        LabController ctl(lab, host, painter_);
        ctl.form_show(ProgramFolder(), "");
        if (c.touched)
            ctl.mouse_up(MouseButton::Left, 5, 5);
        ctl.run();
        sink_.clear();
        if (c.answer)
            sink_.answers.push_back(c.answer);
        host.saved = c.save_ok;
        ctl.command(Cmd::Quit);
        EXPECT_EQ(lab.exp.run_state, kStopped);
        EXPECT_EQ(sink_.entries.size(), c.touched ? 1u : 0u);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "quit"), c.ends ? 1 : 0) << c.answer;
    }
}

TEST_F(LabRun, AtZoomOneTheBenchFollowsTheScrollArea)
{
    Start();
    ctl_.prepar();
    host_.area = {900, 700};
    ctl_.form_resize();
    EXPECT_EQ(ctl_.bench().width(), 900);
    ctl_.zoom_in();
    EXPECT_EQ(ctl_.bench().width(), 990);
    host_.area = {1000, 700};
    ctl_.form_resize(); // beyond zoom 1 only the next prepar sizes it
    EXPECT_EQ(ctl_.bench().width(), 990);
}

TEST_F(LabRun, PanelsAndPathHelpers)
{
    Start();
    ctl_.command(Cmd::VesselBar);
    EXPECT_EQ(ctl_.state().panel2_w, 0);
    ctl_.command(Cmd::VesselBar);
    EXPECT_EQ(ctl_.state().panel2_w, 63);
    ctl_.command(Cmd::ToolsBar);
    EXPECT_EQ(ctl_.state().panel1_h, 0);
    EXPECT_FALSE(ctl_.state().tools_bar);
    ctl_.command(Cmd::ToolsBar);
    EXPECT_EQ(ctl_.state().panel1_h, 33);
    struct Case {
        const char *path, *dir, *name;
    };
    for (const Case& c : {Case{"/a/b/c.cem", "/a/b", "c.cem"}, Case{"a\\b.cem", "a", "b.cem"},
                          Case{"plain.cem", "", "plain.cem"}, Case{"x/y\\z", "x/y", "z"}}) {
        EXPECT_EQ(LabController::GetFilePath(c.path), c.dir);
        EXPECT_EQ(LabController::GetFileSinglename(c.path), c.name);
    }
}

} // namespace
} // namespace tesmora::lab::test
