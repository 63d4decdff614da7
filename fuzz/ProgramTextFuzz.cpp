// The experiment programs on any text: every line evaluated as an expression
// and as a condition, then the whole text run as the clock program. Whatever
// the text, a run ends (the statement budget), fails only with a known code
// at a line of the program, every variable keeps a number, and an
// expression that evaluates gives a finite number.
#include "fuzz/FuzzCheck.h"
#include "lab/script/Interpreter.h"
#include "platform/Messages.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tesmora;
using namespace tesmora::lab;

namespace {

// A host with no effects of its own: most calls do nothing, and open_experiment reports success
// without loading. Two overrides are checks in themselves. The document path lies in a folder that
// does not exist, so a target or sound named relative to it has no file to find.
struct QuietHost final : RunHost {
    std::string doc_path() const override { return "/nonexistent/lesson/x.cem"; }
    void run() override {}
    void stop() override {}
    void pause() override {}
    bool open_experiment(const std::string&) override { return true; }
    void open_outside(const ScriptTarget& t) override
    {
        TESMORA_FUZZ_CHECK(t.kind == TargetKind::Address, "only addresses open outside a missing folder");
    }
    void play_sound(const std::string&) override { TESMORA_FUZZ_CHECK(false, "no sound file exists"); }
    void beep() override {}
    void quit() override {}
    int show_program_editor(int, const std::string&) override { return 0; }
};

// The codes a failed run may report. A new failure code of the interpreter must be added here, or
// the check after exec_cx stops on it.
bool known_code(int e)
{
    switch (e) {
    case kZxStatementFailed: case kZxAssignFailed: case kZxIfConditionInvalid: case kZxIfWithoutEnd:
    case kZxLoopConditionInvalid: case kZxLoopWithoutEnd: case kZxBudgetExceeded: case kZxSoundUntitled:
        return true;
    default:
        return false;
    }
}

// Current and initial value start as the same text, which must be a number for the closing check
// on the variables to hold.
void add_var(Experiment& exp, const char* name, const char* value)
{
    bl v;
    v.name = name;
    v.current = value;
    v.initial = value;
    add_bl(exp.allbl, v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // These live across inputs, and the order matters: the scoped sink refers to sink, and the
    // runner to lab and host. What an input leaves behind is cleared below.
    static platform::RecordingMessageSink sink;
    static platform::ScopedMessageSink scoped(sink);
    static Laboratory lab;
    static QuietHost host;
    static ProgramRunner runner(lab, host);
    sink.clear();
    clear_lab(lab);
    add_var(lab.exp, "x", "2");
    add_var(lab.exp, "n", "-0.5");
    // The name is also the tail of the number 1E15, so a text can bring a name and an exponent
    // close together.
    add_var(lab.exp, "E15", "1E15");

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    cx& prog = lab.exp.allcx.items[0];
    prog.line_count = 0;
    // With <=, an empty text still gives one empty line, and "a\n" gives two, "a" and an empty
    // one. Without a further newline start becomes size + 1, which ends the loop. Lines beyond
    // kCxLines are dropped.
    for (size_t start = 0; start <= text.size() && prog.line_count < kCxLines;) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        prog.line[static_cast<size_t>(prog.line_count++)] = std::string(text.substr(start, end - start));
        start = end + 1;
    }

    Evaluator& ev = runner.evaluator();
    ev.set_table(lab.exp.allbl);
    for (int i = 0; i < prog.line_count; ++i) {
        const std::string line = prog.line[static_cast<size_t>(i)];
        double v = 0;
        if (ev.eval_expr(line, v))
            TESMORA_FUZZ_CHECK(std::isfinite(v), "an expression gives a finite number");
        // Checked whether or not the expression evaluated.
        TESMORA_FUZZ_CHECK(ev.token_count() >= 0 && ev.token_count() <= kTokenMax, "the token table holds");
        const int c = ev.eval_condition(line);
        TESMORA_FUZZ_CHECK(c >= -1 && c <= 1, "a condition is -1, 0 or 1");
    }

    const int count = prog.line_count;
    const int r = runner.exec_cx(0);
    TESMORA_FUZZ_CHECK(r == 0 || r == 1, "a run ends with 0 or 1");
    if (r == 0) {
        TESMORA_FUZZ_CHECK(known_code(runner.zx.error), "a failure has a known code");
        TESMORA_FUZZ_CHECK(runner.zx.program == 0, "the failed program is named");
        // The bound includes count itself: for three lines, 0 to 3 pass.
        TESMORA_FUZZ_CHECK(runner.zx.line >= 0 && runner.zx.line <= count, "the failed line is in the program");
    }
    // Runs after failed programs too, since a run may stop halfway through its assignments.
    for (int i = 0; i < lab.exp.allbl.count; ++i)
        TESMORA_FUZZ_CHECK(is_number_text(lab.exp.allbl.items[static_cast<size_t>(i)].current),
                           "every variable keeps a number");
    return 0;
}
