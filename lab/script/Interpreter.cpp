/*
 * Runs the experiment's text programs line by line and handles their failures. A caller checks
 * busy(), takes a RunHold and calls exec_cx, which strips each line's blanks and hands it to
 * statement; that moves the line index itself, by one or across a block. Conditions and
 * expressions go to eval_, whose name index rebind must rebuild once the variable table is
 * replaced. A failure leaves code, program and line in zx, and the 0 from exec_cx sends the caller
 * to handle_failure.
 */
#include "lab/script/Interpreter.h"

#include <algorithm>

#include "lab/sim/Binding.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {

enum class Kind { If, Loop, EndIf, EndLoop, Comment, Sound, Open, Beep, Pause, Stop, Run, Quit, Assign };

struct Keyword {
    std::string_view text;
    Kind kind;
};

// Tested in this order on the line without blanks; a line is of the first
// kind whose keyword it begins with, so «注释x=1» is a comment and
// «停止时间=5» a stop statement.
constexpr Keyword kKeywords[] = {
    {"判断", Kind::If},       {"循环", Kind::Loop},     {"结束判断", Kind::EndIf}, {"结束循环", Kind::EndLoop},
    {"//", Kind::Comment},    {"注释", Kind::Comment},  {"播放声音", Kind::Sound}, {"打开", Kind::Open},
    {"简单发声", Kind::Beep}, {"暂停", Kind::Pause},    {"停止", Kind::Stop},      {"重新运行", Kind::Run},
    {"退出", Kind::Quit},
};

// Ties a block's end to its head by text: an end-loop line loses this prefix to give the label, so
// «结束循环2» looks for «循环2», while block_head puts it before the label to find the end.
constexpr std::string_view kEndWord = "结束";

Kind kind_of(std::string_view line)
{
    for (const Keyword& k : kKeywords)
        if (starts_with(line, k.text))
            return k.kind;
    return Kind::Assign;
}

// The text without leading and trailing blanks and control characters.
std::string_view trimmed(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

// Length of the UTF-8 character that begins with byte c.
size_t char_length(unsigned char c)
{
    // Lets argument_of skip an opening bracket of either width: the ASCII one takes 1 byte, the
    // full-width one begins with 0xEF and takes 3. A stray continuation byte counts as 1.
    return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// The argument of «keyword(argument)»: from the character after the
// keyword (its "(") up to the next ")"; false when no ")" follows.
bool argument_of(std::string_view line, std::string_view keyword, std::string& out)
{
    std::string_view rest = line.substr(keyword.size());
    if (rest.empty())
        return false;
    rest.remove_prefix(std::min(rest.size(), char_length(static_cast<unsigned char>(rest.front()))));
    const size_t close = rest.find(')');
    if (close == std::string_view::npos)
        return false;
    out.assign(rest.substr(0, close));
    return true;
}

// The pointer leads into the program table and holds only until a statement replaces the
// experiment, so it is fetched again after each one.
const cx* program_at(const Experiment& exp, int k)
{
    if (k < 0 || k >= kCxMax || static_cast<size_t>(k) >= exp.allcx.items.size())
        return nullptr;
    return &exp.allcx.items[static_cast<size_t>(k)];
}

int line_count_of(const cx& p) { return std::clamp(p.line_count, 0, kCxLines); }

} // namespace

void strip_blanks(std::string& text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
}

bool starts_with(std::string_view text, std::string_view keyword)
{
    return text.substr(0, keyword.size()) == keyword;
}

// Slots after the first unused one are not looked at. With x = 100 and w = 41 the half is 20, so
// px from 81 to 119 hits, while 80 and 120 do not. The 64-bit halves keep the sums from
// overflowing.
int hit_button(const Experiment& exp, int px, int py)
{
    for (int slot = 0; slot < kButtonUsable; ++slot) {
        const BUTTON& b = exp.mybutton[static_cast<size_t>(slot)];
        if (b.used == 0)
            break;
        const int64_t w2 = b.w / 2, h2 = b.h / 2;
        if (b.x - w2 < px && px < b.x + w2 && b.y - h2 < py && py < b.y + h2)
            return slot;
    }
    return -1;
}

std::string program_error_text(int line)
{
    return "(程序中第" + std::to_string(static_cast<int64_t>(line) + 1) + "行有误)";
}

// eval_ keeps a reference to zx, which is declared earlier in the class and so is initialised
// first.
ProgramRunner::ProgramRunner(Laboratory& lab, RunHost& host) : lab_(lab), host_(host), eval_(zx) {}

void ProgramRunner::rebind()
{
    eval_.set_table(lab_.exp.allbl);
}

void ProgramRunner::fail(int code, int k, int line)
{
    zx.error = code;
    zx.program = k;
    zx.line = line;
}

int ProgramRunner::exec_cx(int k)
{
    zx.error = 0;
    if (!program_at(lab_.exp, k))
        return 1;
    rebind();
    int i = 0;
    // executed counts passes, blank and comment lines included, so a loop around empty lines meets
    // the budget too. The end check comes first: a program may use up the whole budget and still
    // end with 1.
    for (int executed = 0;; ++executed) {
        // The table may have been replaced by the last statement.
        const cx* prog = program_at(lab_.exp, k);
        if (!prog || i >= line_count_of(*prog))
            return 1;
        if (executed >= kStatementBudget) {
            fail(kZxBudgetExceeded, k, i);
            return 0;
        }
        // A copy, because the statement may replace the table that holds the line while the text
        // is still in use.
        work_ = prog->line[static_cast<size_t>(i)];
        strip_blanks(work_);
        Flow flow;
        try {
            flow = statement(k, i, work_);
        } catch (...) {
            // Statements move i after their work is done, so i still names the line that threw.
            fail(kZxStatementFailed, k, i);
            return 0;
        }
        if (flow == Flow::Fail)
            return 0;
        if (flow == Flow::End)
            return 1;
    }
}

// Runs one line and leaves in i the line to go on with. Next continues there, End finishes the
// program as a success, and Fail means that zx has been filled.
ProgramRunner::Flow ProgramRunner::statement(int k, int& i, const std::string& line)
{
    if (line.empty()) {
        ++i;
        return Flow::Next;
    }
    const int count = line_count_of(*program_at(lab_.exp, k));
    switch (kind_of(line)) {
    case Kind::If:
        return block_head(k, i, line, count, kZxIfConditionInvalid, kZxIfWithoutEnd);
    case Kind::Loop:
        return block_head(k, i, line, count, kZxLoopConditionInvalid, kZxLoopWithoutEnd);
    case Kind::EndLoop: {
        // Back to the nearest line above that begins, exactly as typed,
        // with the loop's label; its head is evaluated again.
        const std::string_view label = std::string_view(line).substr(kEndWord.size());
        const cx& prog = *program_at(lab_.exp, k);
        for (int j = i; j >= 0; --j) {
            if (starts_with(prog.line[static_cast<size_t>(j)], label)) {
                i = j;
                return Flow::Next;
            }
        }
        fail(kZxLoopWithoutEnd, k, i);
        return Flow::Fail;
    }
    case Kind::EndIf:
    case Kind::Comment:
        ++i;
        return Flow::Next;
    case Kind::Sound:
        return sound_statement(k, i, line);
    case Kind::Open:
        return open_statement(k, i, line);
    case Kind::Beep:
        host_.beep();
        ++i;
        return Flow::Next;
    case Kind::Pause:
        host_.pause();
        ++i;
        return Flow::Next;
    case Kind::Stop:
        host_.stop();
        // The command may have put another table in place, and eval_ would otherwise go on with
        // the name index of the old one.
        rebind();
        ++i;
        return Flow::Next;
    case Kind::Run:
        host_.run();
        rebind();
        ++i;
        return Flow::Next;
    case Kind::Quit:
        quit_ = true;
        host_.quit();
        return Flow::End;
    case Kind::Assign:
        break;
    }
    if (!assign_bl(line)) {
        fail(kZxAssignFailed, k, i);
        return Flow::Fail;
    }
    ++i;
    return Flow::Next;
}

// Shared by if and loop heads: a true condition steps into the body, a false one jumps past the
// matching end line. A loop repeats because its end-loop line returns to the head, which comes
// through here again.
ProgramRunner::Flow ProgramRunner::block_head(int k, int& i, const std::string& line, int count, int invalid_code,
                                              int missing_end_code)
{
    // «判断1:如果(condition)则执行»: the label before the first ":", the
    // condition from the first "(" after it to the last ")"; a missing part
    // is empty, which the evaluator refuses.
    const size_t colon = line.find(':');
    const std::string_view label = std::string_view(line).substr(0, colon);
    std::string_view cond;
    if (colon != std::string::npos) {
        const size_t open = line.find('(', colon + 1);
        // The last bracket is taken so that brackets inside the condition survive:
        // «判断1:如果((a+b)*2>6)则执行» gives «(a+b)*2>6».
        const size_t close = line.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close > open)
            cond = std::string_view(line).substr(open + 1, close - open - 1);
    }
    const int r = eval_.eval_condition(cond);
    if (r < 0) {
        fail(invalid_code, k, i);
        return Flow::Fail;
    }
    if (r == 1) {
        ++i;
        return Flow::Next;
    }
    // Condition false: on after the first line below that begins with the
    // end label (blanks around the line do not count, blanks inside do).
    const std::string end_label = std::string(kEndWord) + std::string(label);
    const cx& prog = *program_at(lab_.exp, k);
    for (int j = i; j < count; ++j) {
        if (starts_with(trimmed(prog.line[static_cast<size_t>(j)]), end_label)) {
            i = j + 1;
            return Flow::Next;
        }
    }
    fail(missing_end_code, k, count);
    return Flow::Fail;
}

ProgramRunner::Flow ProgramRunner::sound_statement(int k, int& i, const std::string& line)
{
    const std::string doc = host_.doc_path();
    if (doc.empty()) {
        fail(kZxSoundUntitled, k, i);
        return Flow::Fail;
    }
    std::string name;
    if (!argument_of(line, "播放声音", name)) {
        fail(kZxStatementFailed, k, i);
        return Flow::Fail;
    }
    const ScriptTarget t = resolve_script_target(doc, name, TargetUse::Sound);
    // A refused sound is passed over silently and the program goes on; an untitled document or a
    // missing closing bracket has already failed the statement above.
    if (t.ok())
        host_.play_sound(t.where);
    ++i;
    return Flow::Next;
}

ProgramRunner::Flow ProgramRunner::open_statement(int k, int& i, const std::string& line)
{
    std::string target;
    if (!argument_of(line, "打开", target)) {
        fail(kZxStatementFailed, k, i);
        return Flow::Fail;
    }
    const std::string doc = host_.doc_path();
    const ScriptTarget t = resolve_script_target(doc, target, TargetUse::Open);
    // An experiment that is refused or cannot be opened fails the program, except in an untitled
    // document, where the refusal is reported and the next line runs. An outside target does not
    // fail it: a refusal is reported, and one that is not allowed is skipped.
    if (t.kind == TargetKind::Experiment) {
        if (t.refusal == TargetRefusal::Untitled) {
            permission_.report(doc, target_refusal_message(t));
        } else if (!t.ok() || !host_.open_experiment(t.where)) {
            fail(kZxStatementFailed, k, i);
            return Flow::Fail;
        } else {
            permission_.document_loaded();
            rebind();
        }
    } else if (!t.ok()) {
        permission_.report(doc, target_refusal_message(t));
    } else if (permission_.allowed(doc, target)) {
        host_.open_outside(t);
    }
    // After an experiment was opened this leads to the next line of program k in the new table,
    // not in the one that held the statement.
    ++i;
    return Flow::Next;
}

bool ProgramRunner::split_assign()
{
    const size_t eq = assign_text.find('=');
    assign_name = assign_text.substr(0, eq);
    assign_expr = eq == std::string::npos ? std::string() : assign_text.substr(eq + 1);
    assign_index = eval_.index_of(assign_name);
    return assign_index >= 0;
}

bool ProgramRunner::assign_bl(std::string_view statement)
{
    assign_text.assign(statement);
    if (!split_assign())
        return false;
    double v = 0;
    if (!eval_.eval_expr(assign_expr, v))
        return false;
    // Only the current value changes, no name, so the evaluator's index needs no rebuilding here.
    lab_.exp.allbl.items[static_cast<size_t>(assign_index)].current = platform::FormatReal(v);
    return true;
}

void ProgramRunner::handle_failure(int run_state_before)
{
    if (zx.error == kZxSoundUntitled) {
        lab_.exp.run_state = kStopped;
        platform::CurrentMessageSink().Info(kMsgSaveBeforeSound, "");
        host_.stop();
        return;
    }
    lab_.exp.run_state = kStopped;
    if (host_.show_program_editor(zx.program, program_error_text(zx.line)) == 1) {
        lab_.exp.run_state = kStopped;
        host_.stop();
    } else {
        lab_.exp.run_state = run_state_before;
    }
}

void ProgramRunner::run_clock_program()
{
    if (busy())
        return;
    // The hold lasts until the function returns, so it also covers the failure handling with its
    // modal editor; a call arriving meanwhile leaves at the check above.
    RunHold hold(*this);
    const int before = lab_.exp.run_state;
    if (exec_cx(0) == 0)
        handle_failure(before);
}

bool ProgramRunner::run_button_program(int slot)
{
    if (busy())
        return false;
    RunHold hold(*this);
    const int before = lab_.exp.run_state;
    put_rq_vars(lab_.exp);
    // Program 0 is the clock's, so buttons sit one above their slot: slot 2 runs program 3. The
    // variables are read back below even after a failure.
    if (exec_cx(slot + 1) == 0)
        handle_failure(before);
    const VarReadReport read = get_rq_vars(lab_);
    // When the run is already stopped, a bad binding gives no message of its own; found while
    // running, it stops the run and is reported.
    if (!read.ok && lab_.exp.run_state == kRunning) {
        lab_.exp.run_state = kStopped;
        platform::CurrentMessageSink().Info(bad_binding_message(read.first), "");
    }
    return true;
}

bool ProgramRunner::Image1DblClick(int px, int py)
{
    const int slot = hit_button(lab_.exp, px, py);
    return slot >= 0 && run_button_program(slot);
}

// Unlike the double click, a release acts only in the running state; past that check both take the
// same path.
bool ProgramRunner::button_click(int px, int py)
{
    if (lab_.exp.run_state != kRunning)
        return false;
    return Image1DblClick(px, py);
}

} // namespace tesmora::lab
