// The interpreter on small programs, with a host that records what it is
// asked to do, and the failure handling that the three callers share.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/script/Interpreter.h"
#include "lab/sim/LabStep.h"
#include "platform/Messages.h"
#include "ScriptKit.h"

namespace {

using namespace tesmora::lab;
using namespace tesmora::scriptkit;
using tesmora::platform::RecordingMessageSink;
using tesmora::platform::ScopedMessageSink;

using InterpreterTest = ScriptTest;

// One row of the table: the variables and program to set up, then what must hold after the run.
// Rows that succeed leave error and line at 0, and these two are compared only when result is 0.
struct ProgramCase {
    const char* what;
    std::vector<std::string> program;
    std::vector<std::pair<std::string, std::string>> vars; // before the run
    int result;
    int error = 0; // zx.error after a failure
    // Counted from 0. A missing end line is reported one past the last line, so a program of two
    // lines gives 2.
    int line = 0;  // zx.line after a failure
    std::vector<std::pair<std::string, std::string>> after = {};
    // The requests the host must have received, in order. The empty default demands that there
    // were none.
    std::vector<std::string> calls = {};
};

TEST_F(InterpreterTest, ProgramTable)
{
    // In the nested case i runs through 1, 2 and 3: s gains 1 each time and 10 once at i = 2,
    // which gives 13. Statements are recognised by how the line begins, so 停止时间=5 stops the run
    // and is not read as an assignment.
    const ProgramCase cases[] = {
        {"blanks anywhere", {"x = x + 1"}, {{"x", "1"}}, 1, 0, 0, {{"x", "2"}}},
        {"the stored value is 15-digit text", {"x=1/3"}, {{"x", "0"}}, 1, 0, 0, {{"x", "0.333333333333333"}}},
        {"if true runs the block",
         {"判断1:如果(x>1)则执行", "y=1", "结束判断1", "z=1"}, {{"x", "2"}, {"y", "0"}, {"z", "0"}}, 1, 0, 0,
         {{"y", "1"}, {"z", "1"}}},
        {"if false skips past its end line",
         {"判断1:如果(x>1)则执行", "y=1", "结束判断1", "z=1"}, {{"x", "0"}, {"y", "0"}, {"z", "0"}}, 1, 0, 0,
         {{"y", "0"}, {"z", "1"}}},
        {"the words around the condition may be left out", {"判断1:(x>1)", "y=1", "结束判断1"}, {{"x", "2"}, {"y", "0"}},
         1, 0, 0, {{"y", "1"}}},
        {"a loop runs until its condition fails",
         {"循环1:当(n<3)成立", "n=n+1", "结束循环1", "m=1"}, {{"n", "0"}, {"m", "0"}}, 1, 0, 0, {{"n", "3"}, {"m", "1"}}},
        {"nested blocks with their own labels",
         {"循环1:当(i<3)成立", "i=i+1", "判断2:如果(i=2)则执行", "s=s+10", "结束判断2", "s=s+1", "结束循环1"},
         {{"i", "0"}, {"s", "0"}}, 1, 0, 0, {{"s", "13"}}},
        {"if false without its end line", {"判断1:如果(x>1)则执行", "y=1"}, {{"x", "0"}}, 0, kZxIfWithoutEnd, 2},
        {"loop false without its end line", {"x=5", "循环1:当(x<1)成立", "y=1"}, {{"x", "0"}}, 0, kZxLoopWithoutEnd, 3},
        {"a condition the evaluator refuses", {"x=1", "判断1:如果(nosuch>1)则执行", "结束判断1"}, {{"x", "0"}}, 0,
         kZxIfConditionInvalid, 1},
        {"a loop condition the evaluator refuses", {"循环1:当(n<)成立", "结束循环1"}, {}, 0, kZxLoopConditionInvalid, 0},
        {"an if line without ':'", {"判断1如果(x>1)则执行", "结束判断1"}, {{"x", "2"}}, 0, kZxIfConditionInvalid, 0},
        {"an if line without ')'", {"判断1:如果(x>1则执行", "结束判断1"}, {{"x", "2"}}, 0, kZxIfConditionInvalid, 0},
        {"an end line with blanks around it ends the block",
         {"判断1:如果(x>1)则执行", "y=1", "  结束判断1  ", "z=1"}, {{"x", "0"}, {"y", "0"}, {"z", "0"}}, 1, 0, 0,
         {{"y", "0"}, {"z", "1"}}},
        {"an end line with a blank inside does not",
         {"判断1:如果(x>1)则执行", "y=1", "结束 判断1"}, {{"x", "0"}, {"y", "0"}}, 0, kZxIfWithoutEnd, 3},
        {"a loop head typed with a leading blank is not found going back",
         {" 循环1:当(n<3)成立", "n=n+1", "结束循环1"}, {{"n", "0"}}, 0, kZxLoopWithoutEnd, 2, {{"n", "1"}}},
        {"an end-loop line without a head", {"x=1", "结束循环1"}, {{"x", "0"}}, 0, kZxLoopWithoutEnd, 1},
        {"a loop whose condition stays true", {"x=0", "循环1:当(1=1)成立", "x=x+1", "结束循环1"}, {{"x", "0"}}, 0,
         kZxBudgetExceeded, 1},
        {"a label that begins another matches it: 结束判断10 ends 判断1",
         {"判断1:如果(x>1)则执行", "y=1", "结束判断10", "z=1"}, {{"x", "0"}, {"y", "0"}, {"z", "0"}}, 1, 0, 0,
         {{"y", "0"}, {"z", "1"}}},
        {"comments and empty lines do nothing",
         {"注释 this is a comment", "// x=1", "", "   ", "注释x=1"}, {{"x", "5"}}, 1, 0, 0, {{"x", "5"}}},
        {"x=y=2 is no assignment", {"x=y=2"}, {{"x", "0"}, {"y", "0"}}, 0, kZxAssignFailed, 0},
        {"no variable of that name", {"x=1", "nosuch=1"}, {{"x", "0"}}, 0, kZxAssignFailed, 1, {{"x", "1"}}},
        {"a line without '='", {"x"}, {{"x", "0"}}, 0, kZxAssignFailed, 0},
        {"the statements of the window",
         {"简单发声", "暂停", "重新运行", "停止时间=5"}, {}, 1, 0, 0, {}, {"beep", "pause", "run", "stop"}},
        {"a sound without ')'", {"播放声音(ding.wav"}, {}, 0, kZxStatementFailed, 0},
        {"an open without ')'", {"打开(notes.txt"}, {}, 0, kZxStatementFailed, 0},
        {"退出 ends the run at once", {"x=1", "退出", "x=2"}, {{"x", "0"}}, 1, 0, 0, {{"x", "1"}}, {"quit"}},
    };
    for (const ProgramCase& c : cases) {
        // Each row starts from an empty laboratory, so values and programs of an earlier row
        // cannot help or disturb it.
        clear_lab(lab);
        host.calls.clear();
        // A document path has to be present, because an empty one makes a sound statement fail
        // with a code of its own.
        host.doc = "/nowhere/lesson.cem";
        for (const auto& [name, value] : c.vars)
            SetVar(lab.exp, name, value);
        SetProgram(lab.exp, 0, c.program);
        EXPECT_EQ(runner.exec_cx(0), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(runner.zx.error, c.error) << c.what;
            EXPECT_EQ(runner.zx.line, c.line) << c.what;
            EXPECT_EQ(runner.zx.program, 0) << c.what;
        }
        for (const auto& [name, value] : c.after)
            EXPECT_EQ(Var(lab.exp, name), value) << c.what << ": " << name;
        EXPECT_EQ(host.calls, c.calls) << c.what;
    }
    // Running a program reports failures through its result and zx alone; message boxes belong to
    // the callers.
    EXPECT_TRUE(sink.entries.empty());
}

// The stop replaces variables and program while the program is running. The run keeps its line
// number and goes on with index 2 of the new text: 5 * 2 + 1 = 11. The old lines would have given
// a different value.
TEST_F(InterpreterTest, StopInMidProgramGoesOnInTheRestoredTable)
{
    SetVar(lab.exp, "x", "0");
    SetProgram(lab.exp, 0, {"x=1", "停止", "x=x+10", "x=x+100"});
    // Called in the middle of exec_cx, when the second line asks the host to stop.
    host.on_stop = [&] {
        // The snapshot: x back to 5 and a program of its own.
        clear_lab(lab);
        SetVar(lab.exp, "x", "5");
        SetProgram(lab.exp, 0, {"x=0", "x=0", "x=x*2", "x=x+1"});
    };
    EXPECT_EQ(runner.exec_cx(0), 1);
    EXPECT_EQ(Var(lab.exp, "x"), "11") << "lines 2 and 3 of the restored program ran";
}

// The first run fails because y does not exist yet. The second succeeds without a new runner, so
// the variable table must be taken afresh for each run.
TEST_F(InterpreterTest, ARunSeesVariablesAddedSinceTheLastRun)
{
    SetProgram(lab.exp, 0, {"y=1"});
    EXPECT_EQ(runner.exec_cx(0), 0);
    SetVar(lab.exp, "y", "0");
    EXPECT_EQ(runner.exec_cx(0), 1);
    EXPECT_EQ(Var(lab.exp, "y"), "1");
    EXPECT_EQ(runner.exec_cx(kCxMax), 1) << "no such program: nothing runs";
}

// Three failures pass through the clock program one after the other. The calls are cleared and the
// run state is set again in between, since each part depends on how the one before ended.
TEST_F(InterpreterTest, FailureHandlingOfEveryCode)
{
    // Code 100: halted, told and stopped; no editor.
    SetProgram(lab.exp, 0, {"播放声音(ding.wav)"});
    // Without a document path the sound file cannot be looked up, which is the failure with code
    // 100.
    host.doc.clear();
    lab.exp.run_state = kRunning;
    runner.run_clock_program();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"请先保存,当前的实验。"});
    EXPECT_EQ(host.calls, std::vector<std::string>{"stop"});
    EXPECT_TRUE(host.editor_calls.empty());
    EXPECT_EQ(lab.exp.run_state, kStopped);

    // Any other code: the editor on the failed line with the run held at 0,
    // then the run goes on; "停止运行" stops it for good.
    SetProgram(lab.exp, 0, {"x=1", "", "", "nosuch=2"});
    SetVar(lab.exp, "x", "0");
    host.calls.clear();
    lab.exp.run_state = kRunning;
    runner.run_clock_program();
    ASSERT_EQ(host.editor_calls.size(), 1u);
    EXPECT_EQ(host.editor_calls[0].cx_index, 0);
    EXPECT_EQ(host.editor_calls[0].err_text, "(程序中第4行有误)");
    // The state is recorded while the editor is up. It has to be stopped there and running again
    // afterwards.
    EXPECT_EQ(host.editor_calls[0].run_state, kStopped);
    EXPECT_EQ(lab.exp.run_state, kRunning);
    EXPECT_EQ(Var(lab.exp, "x"), "1") << "assignments before the failure stay";
    // Makes the fake editor answer as if 停止运行 had been pressed.
    host.editor_stop_run = 1;
    runner.run_clock_program();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "stop"})) << "the editor's stop, then the caller's";
    EXPECT_EQ(lab.exp.run_state, kStopped);

    // Errors 31 and 41 name the line after the last.
    SetProgram(lab.exp, 0, {"判断1:如果(1>2)则执行", "x=1"});
    host.editor_stop_run = 0;
    lab.exp.run_state = kRunning;
    runner.run_clock_program();
    EXPECT_EQ(host.editor_calls.back().err_text, "(程序中第3行有误)");
}

// Covers which button a point hits and when the hit runs a program. The program of a button stands
// at its slot + 1, because entry 0 is the clock program.
TEST_F(InterpreterTest, ButtonProgramsRunOnADoubleClickOrAClickDuringARun)
{
    PlaceButton(lab.exp, 0, 100, 100, 40, 20);
    PlaceButton(lab.exp, 1, 110, 100, 41, 21); // overlaps button 0
    SetVar(lab.exp, "hits", "0");
    SetProgram(lab.exp, 1, {"hits=hits+1"});
    SetProgram(lab.exp, 2, {"hits=hits+100"});
    struct Hit {
        int x, y, slot;
    };
    // Positions are centres and the edges do not count. Button 0 reaches from 80 to 120, so 81 and
    // 119 hit while 80 misses. The odd width 41 is halved to 20, so button 1 ends at 130 and 129
    // is its last hit. Where both cover a point, the lower slot wins.
    const Hit hits[] = {
        {100, 100, 0}, {81, 91, 0},    {80, 100, -1},  {119, 109, 0}, {120, 100, 1},
        {129, 109, 1}, {130, 100, -1}, {110, 110, -1}, {60, 100, -1},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(hit_button(lab.exp, h.x, h.y), h.slot) << h.x << "," << h.y;
    lab.exp.mybutton[0].used = 0; // the walk stops at the first unused slot
    EXPECT_EQ(hit_button(lab.exp, 120, 100), -1);
    lab.exp.mybutton[0].used = 1;

    lab.exp.run_state = kStopped;
    EXPECT_FALSE(runner.button_click(100, 100)) << "a click runs nothing while stopped";
    // Both buttons cover this point. The counter becomes 1 and not 100, so the program of slot 0
    // ran.
    EXPECT_TRUE(runner.Image1DblClick(100, 100));
    EXPECT_EQ(Var(lab.exp, "hits"), "1");
    EXPECT_FALSE(runner.Image1DblClick(10, 10));
    lab.exp.run_state = kRunning;
    // Only button 1 reaches 125, so 100 is added to the 1 from before.
    EXPECT_TRUE(runner.button_click(125, 100));
    EXPECT_EQ(Var(lab.exp, "hits"), "101");
}

// After the editor closes, the state from before the failure comes back, whether it was stopped or
// paused. A failure must not start a run.
TEST_F(InterpreterTest, AFailingDoubleClickWhileStoppedLeavesTheRunStopped)
{
    PlaceButton(lab.exp, 0, 50, 50, 30, 30);
    SetProgram(lab.exp, 1, {"nosuch=1"});
    lab.exp.run_state = kStopped;
    EXPECT_TRUE(runner.Image1DblClick(50, 50));
    ASSERT_EQ(host.editor_calls.size(), 1u);
    EXPECT_EQ(host.editor_calls[0].cx_index, 1);
    EXPECT_EQ(host.editor_calls[0].err_text, "(程序中第1行有误)");
    EXPECT_EQ(lab.exp.run_state, kStopped);
    lab.exp.run_state = kPaused;
    runner.Image1DblClick(50, 50);
    EXPECT_EQ(lab.exp.run_state, kPaused);
}

// An amount bound to a variable is copied into it before the program and back afterwards. h starts
// as 0, so seen = 0.5 proves the first copy, and the amount 2 in the vessel proves the second.
TEST_F(InterpreterTest, ButtonProgramsAreFramedByTheBoundQuantities)
{
    // Taken before the vessel is created, so it is the index the new one will get.
    const int i = lab.exp.myrq_count();
    RONGQI* r = create_rq(lab.exp);
    ASSERT_NE(r, nullptr);
    r->kind = RQ_SB;
    const int k = append_rq_yp(*r, "H2(气体)");
    r->yp_mol[static_cast<size_t>(k)] = 0.5;
    r->yp_mol_bl[static_cast<size_t>(k)] = "h";
    SetVar(lab.exp, "h", "0");
    SetVar(lab.exp, "seen", "0");
    PlaceButton(lab.exp, 0, 10, 10, 10, 10);
    SetProgram(lab.exp, 1, {"seen=h", "h=2"});
    runner.Image1DblClick(10, 10);
    EXPECT_EQ(Var(lab.exp, "seen"), "0.5");
    EXPECT_EQ(lab.exp.myrq[i].yp_mol[static_cast<size_t>(k)], 2.0);
}

// Steps of 1 bring t to 5 after five steps, which is not yet more than 5. The condition first
// holds in the sixth.
TEST_F(InterpreterTest, TheClockProgramStopsTheRunOnceTheTimePassesFive)
{
    SetProgram(lab.exp, 0, {"判断1:如果(t>5)则执行", "停止", "结束判断1"});
    StepHooks hooks;
    hooks.clock_program = [&](Laboratory&) { runner.run_clock_program(); };
    lab_begin_run(lab, hooks);
    int steps = 0;
    // The limit of 100 steps ends the loop if the program never stops the run; the count below
    // then fails instead of the test hanging.
    while (lab.exp.run_state == kRunning && steps < 100) {
        lab_step(lab, 1.0, hooks);
        ++steps;
    }
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(host.calls, std::vector<std::string>{"stop"});
}

TEST_F(InterpreterTest, NoProgramRunsWhileAnotherOneOrItsEditorIsShown)
{
    PlaceButton(lab.exp, 0, 10, 10, 10, 10);
    SetVar(lab.exp, "n", "0");
    SetProgram(lab.exp, 0, {"nosuch=1"});
    SetProgram(lab.exp, 1, {"n=n+1"});
    // Starts as false, so the test also fails if the editor is never shown.
    bool ran_inside = false;
    lab.exp.run_state = kRunning;
    // While the failure's editor is shown, a double click and the next step do nothing.
    struct Reentering : FakeHost {
        using FakeHost::FakeHost;
        // Filled in after construction, because the runner needs its host first and the host needs
        // the runner.
        ProgramRunner* r = nullptr;
        bool* inside = nullptr;
        int show_program_editor(int, const std::string&) override
        {
            *inside = r->busy() && !r->Image1DblClick(10, 10);
            // The clock program fails each time it runs. If this call were not refused, it would
            // open the editor again and recurse without end.
            r->run_clock_program();
            return 0;
        }
    } reentering(lab);
    ProgramRunner r2(lab, reentering);
    reentering.r = &r2;
    reentering.inside = &ran_inside;
    r2.run_clock_program();
    EXPECT_TRUE(ran_inside);
    EXPECT_EQ(Var(lab.exp, "n"), "0");
    EXPECT_FALSE(r2.busy());
    {
        // The hold lasts as long as this object; the inner block ends it before the check below.
        ProgramRunner::RunHold hold(r2);
        EXPECT_TRUE(r2.run_held());
    }
    EXPECT_FALSE(r2.run_held());
}

} // namespace
