// Helpers of the program tests: a laboratory with variables and programs
// set from lists, and a run host that records what the interpreter asks of
// the window.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lab/draw/TextMeasurer.h"
#include "lab/script/Interpreter.h"
#include "lab/sim/Experiment.h"
#include "platform/Messages.h"

namespace tesmora::scriptkit {

using namespace tesmora::lab;

// Variable `name` with the current (and initial) value; appended when the
// table has no such name.
inline void SetVar(Experiment& exp, const std::string& name, const std::string& value)
{
    int k = find_bl(exp.allbl, name);
    if (k < 0) {
        bl v;
        v.name = name;
        k = add_bl(exp.allbl, v);
        ASSERT_GE(k, 0);
    }
    exp.allbl.items[static_cast<size_t>(k)].current = value;
    exp.allbl.items[static_cast<size_t>(k)].initial = value;
}

inline std::string Var(const Experiment& exp, const std::string& name)
{
    const int k = find_bl(exp.allbl, name);
    return k < 0 ? "<none>" : exp.allbl.items[static_cast<size_t>(k)].current;
}

inline void SetProgram(Experiment& exp, int k, const std::vector<std::string>& lines)
{
    cx& p = exp.allcx.items[static_cast<size_t>(k)];
    p.line_count = static_cast<int32_t>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        p.line[i] = lines[i];
    if (exp.allcx.count <= k)
        exp.allcx.count = k + 1;
}

inline std::vector<std::string> ProgramLines(const Experiment& exp, int k)
{
    const cx& p = exp.allcx.items[static_cast<size_t>(k)];
    return std::vector<std::string>(p.line.begin(), p.line.begin() + p.line_count);
}

// A button in `slot` centred at (x, y), w x h.
inline void PlaceButton(Experiment& exp, int slot, int x, int y, int w, int h)
{
    BUTTON& b = exp.mybutton[static_cast<size_t>(slot)];
    b.used = 1;
    b.x = x;
    b.y = y;
    b.w = w;
    b.h = h;
    b.caption = "按钮";
}

// Records every call; the run commands set run_state as the window does,
// and each can be given more to do.
struct FakeHost : RunHost {
    explicit FakeHost(Laboratory& l) : lab(l) {}

    Laboratory& lab;
    std::string doc;
    std::vector<std::string> calls;
    struct EditorCall {
        int cx_index;
        std::string err_text;
        int run_state; // while the editor was shown
    };
    std::vector<EditorCall> editor_calls;
    int editor_stop_run = 0;
    bool open_ok = true;
    std::function<void()> on_stop, on_run, on_open;

    std::string doc_path() const override { return doc; }
    void run() override
    {
        calls.push_back("run");
        lab.exp.run_state = kRunning;
        if (on_run)
            on_run();
    }
    void stop() override
    {
        calls.push_back("stop");
        lab.exp.run_state = kStopped;
        if (on_stop)
            on_stop();
    }
    void pause() override
    {
        calls.push_back("pause");
        if (lab.exp.run_state != kStopped)
            lab.exp.run_state = lab.exp.run_state == kRunning ? kPaused : kRunning;
    }
    bool open_experiment(const std::string& path) override
    {
        calls.push_back("open_experiment " + path);
        if (open_ok && on_open)
            on_open();
        return open_ok;
    }
    void open_outside(const ScriptTarget& t) override { calls.push_back("open_outside " + t.where); }
    void play_sound(const std::string& path) override { calls.push_back("play_sound " + path); }
    void beep() override { calls.push_back("beep"); }
    void quit() override { calls.push_back("quit"); }
    int show_program_editor(int cx_index, const std::string& err_text) override
    {
        editor_calls.push_back({cx_index, err_text, lab.exp.run_state});
        if (editor_stop_run)
            stop();
        return editor_stop_run;
    }
};

// Every character 7 pixels wide; the cell 2 pixels taller than the font.
struct FixedMeasurer : TextMeasurer {
    int text_width(const LabFont&, std::string_view text) override
    {
        int n = 0;
        for (unsigned char c : text)
            n += (c & 0xC0) != 0x80;
        return 7 * n;
    }
    int text_height(const LabFont& f, std::string_view) override { return (f.height < 0 ? -f.height : f.height) + 2; }
};

// A cleared laboratory, a recording host, the runner over both and a
// message sink that records.
class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() { clear_lab(lab); }

    Laboratory lab;
    FakeHost host{lab};
    ProgramRunner runner{lab, host};
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
};

} // namespace tesmora::scriptkit
