// The program interpreter and the three callers that run programs: the run
// loop's clock program (program 0, once in every simulation step), a click
// on a button object during a run and a double click on it at any time
// (program slot + 1).
//
// A program is run one line at a time from line 0. The line's blanks are
// removed and its kind is the first keyword of kKeywords it begins with:
// block heads and ends matched by their labels ("判断1" ... "结束判断1",
// "循环1" ... "结束循环1"), comments, "播放声音(...)", "打开(...)",
// "简单发声", "暂停", "停止", "重新运行", "退出", or else an assignment
// «name=expression». The line count and each line are read from the table
// afresh on every pass: "停止", "重新运行" and "打开" replace the experiment
// while the program runs, and interpretation goes on in the new table.
//
// A run ends with 1 at its last line, or with 0 and the interpreter state
// `zx` naming the error and its line. Besides the codes of Variables.h a run
// fails with kZxBudgetExceeded when it has executed kStatementBudget
// statements (a loop whose condition stays true), and an end-loop line that
// no loop head above it matches fails with kZxLoopWithoutEnd at that line.
//
// The run-host interface is what the laboratory window does for the
// interpreter; ProgramRunner holds no reference into the experiment's
// tables across a statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lab/script/Evaluator.h"
#include "lab/script/Targets.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/RunHold.h"

namespace tesmora::lab {

inline constexpr int kZxBudgetExceeded = 50;
inline constexpr int kStatementBudget = 100000;

inline constexpr const char* kMsgSaveBeforeSound = "请先保存,当前的实验。";

// What the laboratory window does for running programs. reactbench's main
// window implements it; tests record the calls.
class RunHost {
public:
    virtual ~RunHost() = default;

    // Path of the current experiment document, "" while it is untitled.
    virtual std::string doc_path() const = 0;

    // The run commands: "运行" starts a run afresh (from the run snapshot
    // when one is held), "停止" stops it and restores the snapshot, "暂停"
    // turns running into paused and paused into running. Each may replace
    // the experiment's tables.
    virtual void run() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;

    // Opens the experiment document at `path` (checked: inside the current
    // document's folder, an existing file) in place of the current one: the
    // experiment cleared, the run stopped, the document read, the workbench
    // prepared, and `path` the new document path. False when the document
    // cannot be read; the statement then fails with code 1.
    virtual bool open_experiment(const std::string& path) = 0;

    // Hands a checked outside target (an address, or a file inside the
    // document's folder) to the desktop; the user has allowed it. Failures
    // are not reported. lab/script/DesktopTargets.h does it.
    virtual void open_outside(const ScriptTarget& target) = 0;
    // Starts playing a checked WAV file and returns at once; failures are
    // not reported.
    virtual void play_sound(const std::string& path) = 0;
    virtual void beep() = 0;
    // Ends the program with exit code 1 once control returns to the event
    // loop, without asking to save.
    virtual void quit() = 0;

    // Shows the program editor modally on program `cx_index` with `err_text`
    // after its caption; returns the editor's stop_run (1 when it was closed
    // with "停止运行", which has already run the stop command).
    virtual int show_program_editor(int cx_index, const std::string& err_text) = 0;
};

// The host of programs run without a window (the examples program, the
// benchmarks): nothing is asked of it, an experiment never opens and no
// editor is shown.
class QuietRunHost final : public RunHost {
public:
    std::string doc_path() const override { return {}; }
    void run() override {}
    void stop() override {}
    void pause() override {}
    bool open_experiment(const std::string&) override { return false; }
    void open_outside(const ScriptTarget&) override {}
    void play_sound(const std::string&) override {}
    void beep() override {}
    void quit() override {}
    int show_program_editor(int, const std::string&) override { return 0; }
};

// Removes every blank (code 32); tabs and other characters stay.
void strip_blanks(std::string& text);
// Whether `text` begins with the bytes of `keyword`.
bool starts_with(std::string_view text, std::string_view keyword);

// The first button (slots 0, 1, ... while used) whose box holds the point
// strictly inside: x - w/2 < px < x + w/2 and y - h/2 < py < y + h/2, the
// halves truncated toward zero. -1 when none does.
int hit_button(const Experiment& exp, int px, int py);

// "(程序中第" + line + "行有误)" for the line index `line` (from 0).
std::string program_error_text(int line);

class ProgramRunner {
public:
    ProgramRunner(Laboratory& lab, RunHost& host);
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    Laboratory& lab() { return lab_; }
    RunHost& host() { return host_; }

    // --- The interpreter ---------------------------------------------------

    // Runs program k: 1 when its end is reached, 0 after a failure (zx set).
    // An index outside the program table runs nothing and gives 1.
    int exec_cx(int k);
    // One assignment «name=expression» (blank-free).
    bool assign_bl(std::string_view statement);
    // Splits assign_text at its first "=" into assign_name and assign_expr
    // and finds the target variable (assign_index); false when none.
    bool split_assign();

    lab::zx zx{};
    int32_t assign_index = 0;
    std::string assign_text, assign_name, assign_expr;
    Evaluator& evaluator() { return eval_; }

    // --- The callers ---------------------------------------------------------

    // The clock program for the run loop's step (StepHooks::clock_program):
    // program 0 with the failure handling. The step frames it with
    // put_rq_vars and get_rq_vars.
    void run_clock_program();
    // A button's program, framed by put_rq_vars and get_rq_vars, with the
    // failure handling. False when it did not run (a program is running).
    bool run_button_program(int slot);
    // The workbench's double click at the point of the last mouse-down: the
    // first button hit runs its program, whatever the run state. (The window
    // sets its click-suppress counter to 2 before.) True when a button was hit.
    bool Image1DblClick(int px, int py);
    // A left-button release on the workbench: while the experiment runs,
    // the first button hit runs its program. True when one ran.
    bool button_click(int px, int py);

    // The failure handling that every caller shares, after exec_cx gave 0.
    // Code 100: run_state 0, "请先保存,当前的实验。", the stop command. Any
    // other code: run_state 0 while the program editor is shown on the
    // failed program with "(程序中第n行有误)"; closed with "停止运行" the stop
    // command runs once more, otherwise run_state returns to
    // `run_state_before`, the state held before the program ran.
    void handle_failure(int run_state_before);

    // A program running, its failure handling and the editors of programs
    // and variables all hold the run (lab/sim/RunHold.h): the run loop
    // starts no step and no other program runs while one of them is up.
    bool busy() const { return ::tesmora::lab::run_held(lab_); }
    bool run_held() const { return ::tesmora::lab::run_held(lab_); }
    class RunHold : public ::tesmora::lab::RunHold {
    public:
        explicit RunHold(ProgramRunner& r) : ::tesmora::lab::RunHold(r.lab_) {}
    };

    // The window calls this whenever a document is loaded or a new
    // experiment started: the user is asked again before a program opens
    // anything outside, and refusals are reported again.
    void document_loaded() { permission_.document_loaded(); }

    // True once "退出" asked the host to end the program.
    bool quit_requested() const { return quit_; }

private:
    enum class Flow { Next, Jump, Fail, End };
    Flow statement(int k, int& i, const std::string& line);
    Flow block_head(int k, int& i, const std::string& line, int line_count, int invalid_code, int missing_end_code);
    Flow open_statement(int k, int& i, const std::string& line);
    Flow sound_statement(int k, int& i, const std::string& line);
    void fail(int code, int k, int line);
    void rebind();

    Laboratory& lab_;
    RunHost& host_;
    Evaluator eval_;
    OutsidePermission permission_;
    bool quit_ = false;
    std::string work_; // the current line without blanks
};

} // namespace tesmora::lab
