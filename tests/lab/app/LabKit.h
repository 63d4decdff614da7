// A laboratory controller without a window: a host that records what the
// window would show or open, a painter that records the layers it is asked
// for (and paints as the stand-in does), and a fake clock.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/app/LabController.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/Clock.h"
#include "platform/Messages.h"

namespace tesmora::lab::test {

struct FakeHost : LabHost {
    BenchSize area{800, 600};
    std::vector<std::string> calls;
    std::vector<int> popups;
    int exec_result = 1;
    zx exec_error;
    std::vector<int> executed; // programs run, in order
    bool editor_stop_run = false;
    std::vector<std::string> editor_texts;
    std::string picture_file;
    int animation_starts = 0;
    int vessel_page = -1;
    int add_reagent_left = -1;
    int window_w = 1024;
    std::function<void()> on_button_dialog, on_annotation_editor;
    std::function<void(int)> on_exec; // runs inside program k (a box it shows)
    int drop_frames = 0;
    bool saved = false;

    BenchSize scroll_area() override { return area; }
    void popup(int menu) override { popups.push_back(menu); }
    int window_width() override { return window_w; }
    void vessel_dialog(int page) override { vessel_page = page; calls.push_back("vessel"); }
    void add_reagent_dialog(int left) override { add_reagent_left = left; calls.push_back("add_reagent"); }
    void annotation_editor() override { calls.push_back("annotation"); if (on_annotation_editor) on_annotation_editor(); }
    void button_dialog() override { calls.push_back("button"); if (on_button_dialog) on_button_dialog(); }
    void curve_dialog() override { calls.push_back("curve"); }
    void refresh_vessel_dialog(Laboratory&) override { calls.push_back("refresh"); }
    std::string open_picture_file(const std::string&) override { return picture_file; }
    int exec_cx(Laboratory&, int k, zx& state) override
    {
        executed.push_back(k);
        calls.push_back("exec" + std::to_string(k));
        if (on_exec)
            on_exec(k);
        if (exec_result == 0)
            state = exec_error;
        return exec_result;
    }
    bool program_editor_on_error(int, int, const std::string& text) override
    {
        editor_texts.push_back(text);
        if (on_editor)
            on_editor();
        return editor_stop_run;
    }
    std::function<void()> on_editor; // runs while the program editor is open
    // Whether a run's snapshot could be put back (a run starts only then).
    bool snapshot_ok = true;
    bool snapshot_possible(Laboratory&) override { return snapshot_ok; }
    void start_animation_command() override { ++animation_starts; }
    // The disk under the frames: plenty, unless a test says otherwise.
    uintmax_t free_space = uintmax_t{1} << 40;
    std::vector<std::string> space_folders;
    std::optional<uintmax_t> free_disk_space(const std::string& folder) override
    {
        space_folders.push_back(folder);
        return free_space;
    }
    void show_drop_frame(const DropFrame&) override { ++drop_frames; }
    // The parts of the workbench a run showed anew.
    std::vector<LabRect> areas;
    void bench_area_changed(const LabRect& area) override { areas.push_back(area); }
    void command(Cmd) override { calls.push_back("command"); }
    bool save_document() override { calls.push_back("save"); return saved; }
    void end_program() override { calls.push_back("quit"); }
};

// Paints as the stand-in does and notes every layer asked for.
struct RecordingPainter : WorkbenchPainter {
    StandInPainter inner;
    std::vector<std::string> log;
    void redraw(Laboratory& lab, const DragView& v, Bitmap& b) override
    {
        log.push_back("redraw");
        inner.redraw(lab, v, b);
    }
    void paint(Layer l, Laboratory& lab, const DragView& v, Bitmap& b) override
    {
        log.push_back("layer" + std::to_string(static_cast<int>(l)));
        inner.paint(l, lab, v, b);
    }
};

// Places tool (kind, variant) at (x, y) with a click; the new object is
// selected. Its index.
inline int PlaceWithTool(LabController& ctl, int kind, int variant, int x, int y)
{
    ctl.exp().tool_kind = kind;
    ctl.exp().tool_variant = variant;
    ctl.mouse_down(MouseButton::Left, x, y);
    ctl.mouse_up(MouseButton::Left, x, y);
    return ctl.exp().myrq_count() - 1;
}

// The folder the build made the program in (pictures, libraries, textures).
inline std::string ProgramFolder()
{
    const char* d = std::getenv("TESMORA_BIN_DIR");
    return d ? d : ".";
}

class LabFixture : public ::testing::Test {
protected:
    LabFixture() : sink_scope_(sink_), clock_scope_(clock_), ctl_(lab_, host_, painter_)
    {
        clock_.set(100000);
    }
    void Start(const std::string& dir = ProgramFolder()) { ctl_.form_show(dir, ""); sink_.clear(); }
    Experiment& exp() { return lab_.exp; }
    // Places tool (kind, variant) at (x, y) with a click.
    int Place(int kind, int variant, int x, int y) { return PlaceWithTool(ctl_, kind, variant, x, y); }
    void Click(int x, int y, MouseButton b = MouseButton::Left)
    {
        ctl_.mouse_down(b, x, y);
        ctl_.mouse_up(b, x, y);
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        ctl_.mouse_down(MouseButton::Left, x0, y0);
        ctl_.mouse_move(x1, y1);
        ctl_.mouse_up(MouseButton::Left, x1, y1);
    }
    // Advances the clock and runs one idle pass.
    void Idle(int ms)
    {
        clock_.advance(ms);
        ctl_.app_idle();
    }
    RONGQI& Rq(int i) { return exp().myrq[i]; }

    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink sink_scope_;
    FakeClock clock_;
    ScopedClock clock_scope_;
    Laboratory lab_;
    FakeHost host_;
    RecordingPainter painter_;
    LabController ctl_;
};

} // namespace tesmora::lab::test
