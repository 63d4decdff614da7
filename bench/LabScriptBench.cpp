// The experiment programs: one typical expression, and a clock program of
// 500 assignments over 300 variables, as the run loop runs it in every
// simulation step.
#include "lab/script/Interpreter.h"

#include <benchmark/benchmark.h>

#include <string>

#include "platform/Messages.h"

namespace tesmora {
namespace {

using namespace lab;

// Names and lines built piece by piece: assigning joined temporaries draws a
// false overlap warning from GCC 12 in optimised builds.
std::string Numbered(const char* stem, int n)
{
    std::string s(stem);
    s += std::to_string(n);
    return s;
}

void BM_TypicalExpression(benchmark::State& state)
{
    Experiment exp;
    bl a, b;
    a.name.assign(1, 'a');
    a.current.assign("1.25");
    b.name.assign(1, 'b');
    b.current.assign("0.5");
    add_bl(exp.allbl, a);
    add_bl(exp.allbl, b);
    zx z;
    Evaluator ev(z);
    ev.set_table(exp.allbl);
    double v = 0;
    for (auto _ : state) {
        if (!ev.eval_expr("a*2+sin(b)/3", v))
            state.SkipWithError("the expression failed");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_TypicalExpression)->Unit(benchmark::kMicrosecond);

// 299 variables besides "t"; line i sets one of them from two others.
void BM_ClockProgram500Lines(benchmark::State& state)
{
    Laboratory lab;
    clear_lab(lab);
    for (int i = 1; i < kBlMax; ++i) {
        bl v;
        v.name = Numbered("v", i);
        v.current = std::to_string(i % 7 + 1);
        add_bl(lab.exp.allbl, v);
    }
    cx& p = lab.exp.allcx.items[0];
    p.line_count = kCxLines;
    for (int i = 0; i < kCxLines; ++i) {
        const int a = i % 299 + 1, b = (i * 7) % 299 + 1, c = (i * 13) % 299 + 1;
        std::string& line = p.line[static_cast<size_t>(i)];
        line = Numbered("v", a);
        line += Numbered(" = v", b);
        line += Numbered(" * 0.5 + v", c);
        line += " / 4";
    }
    QuietRunHost host;
    ProgramRunner runner(lab, host);
    for (auto _ : state) {
        if (runner.exec_cx(0) != 1)
            state.SkipWithError("the program failed");
    }
}
BENCHMARK(BM_ClockProgram500Lines)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmora
