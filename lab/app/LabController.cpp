// Start-up, commands and menu states, the run loop and run control, layout
// and zoom, the tool box, delete, properties and the pop-up's commands.
// The mouse on the workbench is in BenchMouse.cpp.
#include "lab/app/LabController.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "lab/app/ToolBox.h"
#include "lab/draw/BenchState.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/Binding.h"
#include "lab/sim/Carrying.h"
#include "lab/sim/Clock.h"
#include "lab/sim/Curves.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/Random.h"
#include "lab/sim/RunHold.h"
#include "lab/sim/SafeTrunc.h"
#include "lab/sim/TubeLinks.h"
#include "platform/CodePage.h"
#include "platform/Messages.h"

namespace tesmora::lab {

// Drives one experiment on a workbench bitmap: command() lets through what enabled() allows, the
// handlers change the shared experiment in lab_ or the window state in ui_, the painter draws into
// bench_, and the host is told what to show. While a run is on, app_idle() advances it step by
// step, and the hooks from step_hooks() run the clock program, refresh the vessel dialog and
// paint. run() has a snapshot taken once the bench is prepared, and stop() puts it back.
// form_show() must come first, since it sets up the folders, libraries, textures and bench size
// that the rest relies on.
void Say(const std::string& text) { platform::CurrentMessageSink().Info(text, kLabTitle); }

namespace {

// What could not be read or written, in an error box.
void SayFault(const std::string& text) { platform::CurrentMessageSink().Error(text, kLabTitle); }

// The message sink that start-up collects its reports with.
class Collect final : public platform::MessageSink {
public:
    // Kept in order of arrival; form_show() adds the library report's own messages to them and
    // joins the whole with line breaks.
    std::vector<std::string> texts;

protected:
    void ShowInfo(const std::string& t, const std::string&) override { texts.push_back(t); }
    void ShowError(const std::string& t, const std::string&) override { texts.push_back(t); }
    // A question asked while loading is not shown: it gets the answer of a dismissed box, so
    // start-up never waits on one.
    int ShowQuestion(const std::string&, const std::string&, platform::AskButtons b) override
    {
        return platform::DismissAnswer(b);
    }
};

// The kinds whose sel_index points into exp.myrq. The vessel dialogs use the narrower range 101 to
// 299, so the two tests are not interchangeable.
bool IsApparatus(int k) { return k >= 101 && k <= 399; }

} // namespace

// The painter is kept by address and has to outlive the controller.
LabController::LabController(Laboratory& lab, LabHost& host, WorkbenchPainter& painter)
    : lab_(lab), host_(host), painter_(&painter)
{
}

LabController::~LabController() = default;

// --- Start-up ---------------------------------------------------------------

PictureContext LabController::picture_context()
{
    // Built anew for each use, so a changed document path or picture style is picked up. It points
    // at store_ and textures_ in this controller and must not be kept beyond its life.
    PictureContext ctx;
    ctx.store = &store_;
    ctx.app_dir = lab_.app_dir;
    ctx.pic_style = lab_.pic_style;
    ctx.wood = &textures_.wood;
    ctx.doc_path = doc_path_;
    return ctx;
}

// The laboratory is cleared before the libraries are loaded, and startup_doc is opened last, when
// textures, bench size and window state are in place. An empty startup_doc or a missing
// open_document leaves the start picture showing.
void LabController::form_show(const std::string& app_dir, const std::string& startup_doc,
                              const std::function<bool(const std::string&)>& open_document)
{
    lab_.form4_shown = 0;
    lab_.app_dir = app_dir;
    doc_path_.clear();
    lab_.pic_style = 1;
    lab_.pic_dir = app_dir + "/res";
    snapshot_held_ = false;
    tube_laying_ = 0;
    laid_tube_name_.clear();
    clear_lab(lab_);
    Random::seed(static_cast<uint32_t>(std::time(nullptr)));

    // Everything start-up cannot read is said in one message.
    Collect collect;
    {
        // The inner block ends before SayFault() below; with the collecting sink still in place,
        // the joined message would be collected too instead of shown.
        platform::ScopedMessageSink scope(collect);
        const LibReport rep = load_libraries(lab_);
        // The library messages come back in the report, so they are added by hand.
        collect.texts.insert(collect.texts.end(), rep.messages.begin(), rep.messages.end());
        textures_ = load_lab_textures(app_dir);
    }
    painter_->set_textures(&textures_.guti, &textures_.wood);
    if (!collect.texts.empty()) {
        std::string text;
        for (const std::string& t : collect.texts)
            text += (text.empty() ? "" : "\n") + t;
        SayFault(text);
    }

    lab_.ground_color = kWhite;
    const BenchSize area = host_.scroll_area();
    bench_.set_size(area.w, area.h);
    redraw();
    // Copied before draw_start_picture(), so this copy holds the plain bench without the start
    // picture.
    drag_back_bmp_ = bench_;
    click_skip_ = 0;
    ui_ = WindowState{};
    draw_start_picture();

    if (!startup_doc.empty() && open_document) {
        // The path is set before opening because experiment_replaced() hands it on through
        // picture_context(); a failed open takes it back.
        doc_path_ = startup_doc;
        if (open_document(startup_doc)) {
            experiment_replaced();
            prepar();
        } else {
            doc_path_.clear();
        }
    }
    host_.bench_changed();
}

// Centres the picture: a 600 wide one on an 800 wide bench starts at x = 100, and one larger than
// the bench gets a negative start and loses its edges. The flag is set even when there is no
// picture, and lets form_resize() draw it again.
void LabController::draw_start_picture()
{
    showing_start_ = true;
    const Bitmap& s = textures_.start;
    if (s.empty())
        return;
    bench_.canvas().draw((bench_.width() - s.width()) / 2, (bench_.height() - s.height()) / 2, s);
}

void LabController::form_resize()
{
    // At zoom 1 the workbench is the scroll area itself, without scroll bars.
    if (ui_.image_aligned || std::fabs(lab_.exp.zoom - 1.0) < 0.01) {
        const BenchSize area = host_.scroll_area();
        bench_.set_size(area.w, area.h);
    }
    // Read before redraw(), which clears showing_start_.
    const bool start = showing_start_;
    redraw();
    if (start)
        draw_start_picture();
    host_.bench_changed();
}

// Sets the size without painting or telling the host, so a caller has to follow with a repaint.
// layout() is the counterpart: it clears the flag and applies the zoom.
void LabController::align_image()
{
    ui_.image_aligned = true;
    const BenchSize area = host_.scroll_area();
    bench_.set_size(area.w, area.h);
}

// Rebuilds what hangs on the objects of the new experiment: pictures, particles and the curves'
// own bitmaps. A tube being laid belonged to the old experiment, so it is forgotten. Nothing is
// painted on the bench here; form_show() and stop() call prepar() afterwards, and run() goes on to
// lab_begin_run().
void LabController::experiment_replaced()
{
    tube_laying_ = 0;
    laid_tube_name_.clear();
    set_rq_bitmap(lab_.exp, picture_context());
    set_rq_buble_and_deposit(lab_.exp);
    Experiment& exp = lab_.exp;
    for (size_t k = 0; k < exp.myfun_graph.size(); ++k) {
        FUN_GRAPH& g = exp.myfun_graph[k];
        // A curve that already has a picture keeps it; the new one is owned by the curve's slot.
        if (g.used && !g.fun_graph_bmp) {
            g.fun_graph_bmp.reset(painter_->new_curve_picture());
            draw_fun_graph_frame(g.fun_graph_bmp.get(), exp, static_cast<int>(k));
        }
    }
}

// Accepts both separators: "C:\lab\a.cem" gives "C:\lab". A name without a folder and a file
// directly under "/" both give an empty string.
std::string LabController::GetFilePath(const std::string& path)
{
    const size_t k = path.find_last_of("/\\");
    return k == std::string::npos ? std::string() : path.substr(0, k);
}

// The part after the last separator, so a path ending in one gives an empty name. The limit of 255
// counts bytes, not characters.
std::string LabController::GetFileSinglename(const std::string& path)
{
    const size_t k = path.find_last_of("/\\");
    std::string name = k == std::string::npos ? path : path.substr(k + 1);
    if (name.size() > 255)
        name.resize(255);
    return name;
}

// --- Menu states and commands -------------------------------------------------

EditStates LabController::edit_states() const
{
    const Experiment& exp = lab_.exp;
    const int k = exp.sel_kind;
    EditStates s;
    // Tubes, buttons and curves can be deleted but not copied or cut.
    s.copy = s.cut = k != 0 && k != OBJ_DG && k != OBJ_BUTTON && k != OBJ_FUN_GRAPH;
    s.paste = exp.clip_kind != 0;
    s.del = k != 0;
    // property() does not check this list of excluded kinds itself; it relies on command() having
    // asked enabled() first.
    s.property = k != 0 && k != OBJ_DG && k != RQ_TIEJT && k != RQ_JIUJD && k != RQ_WENDJ && k != RQ_MUK &&
                 k != RQ_PICOBJ;
    return s;
}

PopupStates LabController::popup_states() const
{
    PopupStates s;
    const auto items = popup_menu1();
    for (size_t i = 0; i < s.size(); ++i) {
        s[i].caption = std::string(items[i].caption);
        s[i].visible = !items[i].hidden;
    }
    // The enum value serves as the index into the menu table, so the order of PopupItem and of
    // popup_menu1() must agree.
    auto at = [&](PopupItem p) -> ItemState& { return s[static_cast<size_t>(p)]; };
    const Experiment& exp = lab_.exp;
    const int k = exp.sel_kind;
    // Everything that depends on the selection is hidden first; the blocks below then show what
    // fits the selected object.
    for (PopupItem p : {PopupItem::N11, PopupItem::N12, PopupItem::N14, PopupItem::N10, PopupItem::N1,
                        PopupItem::N2, PopupItem::N5, PopupItem::N7, PopupItem::N9, PopupItem::N15,
                        PopupItem::N16, PopupItem::N39, PopupItem::N40})
        at(p).visible = false;
    // Null for annotations, buttons, curves, tubes and a stale index, so the apparatus blocks
    // below are skipped for them.
    const RONGQI* o = IsApparatus(k) && exp.myrq.valid(exp.sel_index) ? &exp.myrq[exp.sel_index] : nullptr;
    if (o && has_amounts(k)) {
        at(PopupItem::N15).visible = at(PopupItem::N16).visible = true;
        const bool stopperable = k == 101 || k == 103 || k == 104 || k == 105 || k == 106 || k == 107 ||
                                 k == 108 || k == 201 || k == 202;
        // The stopper is not offered while the vessel is tilted for pouring, and further down
        // pouring is not offered while it is stoppered.
        if (stopperable && o->pour_state == 0) {
            at(PopupItem::N2).visible = at(PopupItem::N1).visible = true;
            at(PopupItem::N2).checked = o->capped != 0;
        }
    }
    if (o && k == RQ_JIUJD) {
        at(PopupItem::N7).visible = at(PopupItem::N9).visible = true;
        // capped is 0 for a burning lamp, which is offered to be put out, and 1 for one that is
        // out, which is offered to be lit. Another value shows the caption lamp() last stored.
        if (o->capped == 0)
            at(PopupItem::N9).caption = "熄灭酒精灯";
        else if (o->capped == 1)
            at(PopupItem::N9).caption = "点燃酒精灯";
        else
            at(PopupItem::N9).caption = lamp_caption_;
    }
    if (o && k == RQ_TIEJT) {
        for (PopupItem p : {PopupItem::N11, PopupItem::N12, PopupItem::N14, PopupItem::N10})
            at(p).visible = true;
        at(PopupItem::N11).checked = o->clamp == 1;
        at(PopupItem::N12).checked = o->ring == 1 || o->ring == 2;
        at(PopupItem::N14).checked = o->ring == 2;
    }
    // N15 may have been shown by the amounts block above. It is hidden again here, so in the end
    // it appears together with N18, for an open vessel that can pour.
    at(PopupItem::N15).visible = at(PopupItem::N18).visible = false;
    // Kind 101 pours in variants 0 and 45; the other kinds listed pour in any variant.
    const bool pourable = k == 102 || k == 103 || k == 104 || k == 105 || k == 106 || k == 121 || k == 201 ||
                          k == 202 || (k == 101 && o && (o->variant == 0 || o->variant == 45));
    if (o && pourable && o->capped == 0) {
        at(PopupItem::N15).visible = at(PopupItem::N18).visible = true;
        if (o->pour_state == 0)
            at(PopupItem::N18).checked = false;
        else if (o->pour_state == 2)
            at(PopupItem::N18).checked = true;
    }
    if (o && k == RQ_LD) {
        at(PopupItem::N40).visible = at(PopupItem::N39).visible = true;
        at(PopupItem::N40).checked = o->filter_paper() == 1;
    }
    const EditStates e = edit_states();
    at(PopupItem::Copy).enabled = e.copy;
    at(PopupItem::Cut).enabled = e.cut;
    at(PopupItem::Paste).enabled = e.paste;
    at(PopupItem::Delete).enabled = e.del;
    at(PopupItem::Property).enabled = at(PopupItem::N61).enabled = e.property;
    return s;
}

bool LabController::enabled(Cmd cmd) const
{
    const EditStates e = edit_states();
    // Asks the pop-up menu itself, so a command on the selected object is allowed exactly when its
    // menu item is visible. The states are worked out only when one of those cases is reached.
    auto shown = [&](PopupItem p) { return popup_states()[static_cast<size_t>(p)].visible; };
    switch (cmd) {
    case Cmd::New: case Cmd::Open: case Cmd::BrowseOpen: case Cmd::Save: case Cmd::SaveAs:
    case Cmd::OutputAnimation: case Cmd::Compile: case Cmd::Courseware: case Cmd::LabSettings:
        // enable_run_controls() switches these off for the length of a run, paused or not, because
        // they replace, save or export the document.
        return ui_.doc_commands_enabled;
    case Cmd::Copy: return e.copy;
    case Cmd::Cut: return e.cut;
    case Cmd::Paste: return e.paste;
    case Cmd::Delete: return e.del;
    case Cmd::Property: return e.property;
    case Cmd::ReagentEditor: case Cmd::EquationEditor:
        // A library saved under a running experiment would change what it
        // reacts by: the editors wait until the run is stopped.
        return lab_.exp.run_state == kStopped;
    case Cmd::Stop: return ui_.stop_enabled;
    case Cmd::Pause: return ui_.pause_enabled;
    case Cmd::ZoomIn: return ui_.zoom_in_enabled;
    case Cmd::ZoomOut: return ui_.zoom_out_enabled;
    case Cmd::Pour: return shown(PopupItem::N18);
    case Cmd::Clamp: return shown(PopupItem::N11);
    case Cmd::Ring: return shown(PopupItem::N12);
    case Cmd::Gauze: return shown(PopupItem::N14);
    case Cmd::FilterPaper: return shown(PopupItem::N40);
    case Cmd::Lamp: return shown(PopupItem::N9);
    case Cmd::Stopper: return shown(PopupItem::N2);
    case Cmd::AddReagent: return shown(PopupItem::N16);
    case Cmd::GlassSheet: return false;
    // Whatever is not listed stays available, among them Run, which during a run or a pause starts
    // again from the snapshot.
    default: return true;
    }
}

// Checks enabled() itself, so a caller need not, and a disabled command is dropped silently.
// Commands without a case here are passed to the host.
void LabController::command(Cmd cmd)
{
    if (!enabled(cmd))
        return;
    switch (cmd) {
    case Cmd::Run: run(); break;
    case Cmd::Stop: stop(); break;
    case Cmd::Pause: pause(); break;
    case Cmd::OutputAnimation: start_recording(); break;
    case Cmd::ZoomIn: zoom_in(); break;
    case Cmd::ZoomOut: zoom_out(); break;
    case Cmd::Delete: delete_selection(); break;
    case Cmd::Property: property(); break;
    case Cmd::Pour: pour(); break;
    case Cmd::FilterPaper: filter_paper(); break;
    case Cmd::Stopper: stopper(); break;
    case Cmd::Lamp: lamp(); break;
    case Cmd::Clamp: clamp(); break;
    case Cmd::Ring: ring(); break;
    case Cmd::Gauze: gauze(); break;
    case Cmd::AddReagent: add_reagent(); break;
    case Cmd::ToolsBar: toggle_tools_bar(); break;
    case Cmd::VesselBar: toggle_vessel_bar(); break;
    case Cmd::SetGroundColor: set_ground_color(); break;
    case Cmd::ReagentEditor:
    case Cmd::EquationEditor: {
        // The reload follows directly, so library_editor() must not return before the editor has
        // been closed.
        host_.library_editor(cmd);
        // The library of this editor is read again whether or not the editor
        // saved; one that cannot be read keeps what is in memory.
        const LibReport rep =
            reload_library(lab_, cmd == Cmd::ReagentEditor ? LibraryFile::Reagents : LibraryFile::Equations);
        for (const std::string& t : rep.messages)
            SayFault(t);
        break;
    }
    case Cmd::Quit: quit(); break;
    case Cmd::None:
    case Cmd::GlassSheet: break;
    default: host_.command(cmd); break;
    }
}

// Returns true when the window may close. The run is stopped first, so that the document compared
// and saved is the experiment as it was before the run.
bool LabController::close_query()
{
    // The snapshot can outlast the running state: a step or a failed program may set kStopped
    // without going through stop().
    if (lab_.exp.run_state != kStopped || snapshot_held_)
        stop();
    // A bench never touched and without a document has nothing to save.
    if (!bench_touched_ && doc_path_.empty())
        return true;
    if (host_.document_unchanged())
        return true;
    // A Yes passes on the result of saving, so a save that fails or is cancelled keeps the window
    // open, as Cancel does.
    const int answer = platform::CurrentMessageSink().Ask(kMsgAskSave, "提示", platform::AskButtons::YesNoCancel);
    if (answer == platform::Answer::Yes)
        return host_.save_document();
    return answer == platform::Answer::No;
}

void LabController::quit()
{
    if (close_query())
        host_.end_program();
}

// --- Run loop -----------------------------------------------------------------

StepHooks LabController::step_hooks()
{
    StepHooks h;
    h.clock_program = [this](Laboratory& lab) {
        zx z;
        int r = 1;
        {
            // The boxes the program shows hold the run.
            RunHold hold(lab);
            // Program 0 is the clock program; the programs of the buttons start at 1. A result of
            // 0 means failure, with the place of the error in z.
            r = host_.exec_cx(lab, 0, z);
        }
        // The first failure of a step is kept and shown by app_idle() after lab_step() has
        // returned, so no box opens in the middle of the calculation on account of it.
        if (r == 0 && !pending_failure_) {
            lab.exp.run_state = kStopped; // no step while the failure is shown
            pending_failure_ = z;
        }
    };
    h.vessel_dialog = [this](Laboratory& lab) {
        const int k = lab.exp.sel_kind;
        if (lab.form4_shown == 1 && k > 100 && k < 300 && lab.exp.myrq.valid(lab.exp.sel_index))
            host_.refresh_vessel_dialog(lab);
    };
    h.write_back = [this](Laboratory& lab) { paint_step(lab); };
    return h;
}

void LabController::paint_step(Laboratory& lab)
{
    // A new picture at most at the display's rate, and only when something
    // drawn has changed or moves by itself; the steps in between keep the
    // simulation's columns and the particle systems going. A step that
    // stopped the run shows where it stopped.
    const bool due = step_tick_ - last_frame_tick_ >= kFrameIntervalMs || lab.exp.run_state != kRunning;
    if (due) {
        // Worked out even when the bench animates, because paint_frame() stores it and pause()
        // later compares against it to see whether the last steps were shown.
        const uint64_t digest = drawn_state_digest(lab, mouse_point());
        if (bench_animates(lab) || digest != drawn_digest_) {
            paint_frame(digest);
            return;
        }
    }
    painter_->keep_up(lab);
}

// Paints into bench_ and adds to changed_, but does not tell the host. The caller's show_changes()
// does that, guided by step_painted_.
void LabController::paint_frame(uint64_t digest)
{
    changed_ = united(changed_, redraw());
    drawn_digest_ = digest;
    last_frame_tick_ = step_tick_;
    step_painted_ = true;
}

// While preparing, the write-back is a full layout() instead of a frame, so each prepar() also
// resizes the bench to the zoom and repaints it.
StepHooks LabController::prepare_hooks()
{
    StepHooks h;
    h.write_back = [this](Laboratory&) { layout(); };
    return h;
}

// How long the window may wait before calling app_idle() again. The added 1 matches the strict
// comparison there: 4 ms after the last step, kIdleThrottleMs - 3 ms remain. The result is at
// least 1, and a clock set back cannot stretch the wait beyond kIdleThrottleMs + 1.
int LabController::idle_due_ms() const
{
    const int64_t due = idle_tick_ + kIdleThrottleMs + 1 - Clock::now_ms();
    return static_cast<int>(std::clamp<int64_t>(due, 1, kIdleThrottleMs + 1));
}

void LabController::app_idle()
{
    if (in_idle_)
        return; // a dialog opened by a step runs its own loop: no second step
    const int64_t t = Clock::now_ms();
    if (t - idle_tick_ <= kIdleThrottleMs)
        return;
    in_idle_ = true;
    Experiment& exp = lab_.exp;
    // No step while the mouse is held on the bench or a box holds the run, so objects do not
    // change under the user's hand.
    if (exp.run_state == kRunning && view_.mouse_held == 0 && !run_held(lab_)) {
        // A box the step shows holds the run while it is open.
        HeldMessages boxes(lab_);
        platform::ScopedMessageSink shown(boxes);
        // Milliseconds to seconds: 250 ms since the last step gives dt = 0.25. The new tick is
        // stored before lab_step(), so a clock restarted during the step is not overwritten
        // afterwards.
        const double dt = (static_cast<int32_t>(t) - lab_.last_step_tick) * 0.001;
        lab_.last_step_tick = static_cast<int32_t>(t);
        pending_failure_.reset();
        step_tick_ = t;
        step_painted_ = false;
        lab_step(lab_, dt, step_hooks());
        if (step_painted_)
            show_changes();
        if (pending_failure_) {
            // Copied and cleared before the box opens, so that one failure is reported once.
            const zx z = *pending_failure_;
            pending_failure_.reset();
            program_failed(z, kRunning);
        }
        // Comes after the failure: if that ended the run, stop() has already closed the recording
        // and rec_on_ is 0.
        if (rec_on_ == 1)
            record_frame();
    }
    // The time at which the step began, so its own duration counts towards the wait.
    idle_tick_ = t;
    in_idle_ = false;
}

// The run state was already set to kStopped by whoever met the failure, so the state to return to
// is passed in: kRunning from app_idle().
void LabController::program_failed(const zx& z, int state_before)
{
    // The box or the editor holds the run: the time it is open does not count.
    RunHold hold(lab_);
    Experiment& exp = lab_.exp;
    // A sound that needs a saved document is not a mistake in the program text: the user is asked
    // to save, and the run ends without the editor.
    if (z.error == kZxSoundUntitled) {
        exp.run_state = kStopped;
        Say(kMsgSaveFirst);
        stop();
        return;
    }
    const std::string err_text = program_error_text(z.line);
    // Stays stopped while the editor is open, so no step can run behind it.
    exp.run_state = kStopped;
    const bool stop_run = host_.program_editor_on_error(z.program, z.line, err_text);
    if (stop_run) {
        exp.run_state = kStopped;
        stop();
        return;
    }
    // The run goes on (a program run while stopped or paused stays so).
    exp.run_state = state_before;
}

namespace {

std::string RecordingStatus(int frames)
{
    return kRecordingStatusHead + std::to_string(frames) + kRecordingStatusTail;
}

// Taken from the path of frame 0, so the folder created, measured and named in messages is the one
// the frames are written to.
std::string FrameFolder(const std::string& app_dir)
{
    return std::filesystem::path(frame_file_path(app_dir, 0)).parent_path().string();
}

} // namespace

void LabController::record_frame()
{
    // At most 10 frames a second of run time, the first at the first step.
    if (rec_frame_no_ > 0 && lab_.exp.sim_time < next_frame_time_ - 1e-9)
        return;
    // A frame shows this step, also when the display's rate passed it over.
    if (!step_painted_) {
        paint_frame(drawn_state_digest(lab_, mouse_point()));
        show_changes();
    }
    const std::string path = frame_file_path(lab_.app_dir, rec_frame_no_);
    const std::string folder = FrameFolder(lab_.app_dir);
    std::error_code ec;
    // The error code is not examined here; without a folder, save_frame() fails and gives its
    // reason below.
    std::filesystem::create_directories(folder, ec);
    // The disk keeps 1 GB free: the recording ends before a frame would take
    // it below (a bitmap file of at most 4 bytes a pixel).
    const uintmax_t frame_bytes = 54 + uintmax_t{4} * static_cast<uintmax_t>(bench_.width()) *
                                           static_cast<uintmax_t>(bench_.height());
    const std::optional<uintmax_t> free = host_.free_disk_space(folder);
    // When the free space cannot be found out, the recording goes on.
    if (free && *free < kRecordMinFreeBytes + frame_bytes) {
        end_recording(kMsgRecordingDiskLowHead);
        return;
    }
    // A frame that cannot be written ends the recording but not the run. Frames already written
    // stay, and with rec_on_ at 0 a later stop() does not start the animation command.
    if (std::string why; !host_.save_frame(bench_, path, why)) {
        rec_on_ = 0;
        rec_frame_no_ = 0;
        ui_.status.clear();
        SayFault(std::string(kMsgFrameNotWritten) + platform::ShownName(path) + "\n" + why + "。");
        return;
    }
    ++rec_frame_no_;
    // Counted from this step, not from the time the frame was due: a frame due at 0.1 but taken at
    // 0.13 puts the next at 0.23, so slow steps cause no burst of catching up.
    next_frame_time_ = lab_.exp.sim_time + kRecordFrameInterval;
    ui_.status = RecordingStatus(rec_frame_no_);
}

// The count is copied and the recording closed before the box opens, so nothing is recorded while
// it shows. The run itself is left alone.
void LabController::end_recording(const char* head)
{
    const int frames = rec_frame_no_;
    rec_on_ = 0;
    rec_frame_no_ = 0;
    ui_.status.clear();
    Say(head + std::to_string(frames) + kMsgRecordingFramesIn + platform::ShownName(FrameFolder(lab_.app_dir)));
}

void LabController::start_recording()
{
    // Only a run that really starts is recorded: a refused one leaves the
    // last recording's frames in place.
    if (!run())
        return;
    // Old frames are removed only now that the run has started, and before rec_on_ lets app_idle()
    // write frame 0.
    delete_frame_files(lab_.app_dir);
    rec_on_ = 1;
    rec_frame_no_ = 0;
    ui_.status = RecordingStatus(0);
}

// Stop and Pause are on exactly when the document commands and hints are off. A pause is taken
// back too, which matters when Run is chosen while paused.
void LabController::enable_run_controls(bool running)
{
    ui_.hints_on = !running;
    ui_.doc_commands_enabled = !running;
    ui_.stop_enabled = running;
    ui_.pause_enabled = running;
    ui_.pause_down = false;
}

// Drops a selection that no longer points at a used object, for example one made during the run
// and gone with the snapshot.
void LabController::selection_kept_if_valid()
{
    Experiment& exp = lab_.exp;
    const int k = exp.sel_kind, i = exp.sel_index;
    bool ok = true;
    // The kind must match as well, since the same index may now hold a different object.
    if (IsApparatus(k))
        ok = exp.myrq.valid(i) && exp.myrq[i].kind == k;
    else if (k == OBJ_DG)
        ok = exp.mydg.valid(i);
    else if (k == OBJ_ZHU_SHI)
        ok = i >= 0 && i < kZhuShiSlots && exp.myzhu_shi_s[static_cast<size_t>(i)].used;
    else if (k == OBJ_BUTTON)
        ok = i >= 0 && i < kButtonSlots && exp.mybutton[static_cast<size_t>(i)].used;
    else if (k == OBJ_FUN_GRAPH)
        ok = i >= 0 && i < kFunGraphSlots && exp.myfun_graph[static_cast<size_t>(i)].used;
    else
        ok = k == 0;
    // A selection that fails is cleared in all three fields; one that holds keeps its sel_part.
    if (!ok)
        exp.sel_kind = exp.sel_index = exp.sel_part = 0;
}

// The snapshot brings its own selection along, so the one saved by run() is written over it.
// stop() therefore returns to the selection the run began with, not to one made during it.
void LabController::restore_snapshot_keep_selection()
{
    host_.restore_snapshot(lab_, [this] { experiment_replaced(); });
    lab_.exp.sel_kind = saved_sel_kind_;
    lab_.exp.sel_index = saved_sel_index_;
    selection_kept_if_valid();
}

// Without a snapshot this is a first start; with one it is a restart from the state before the
// run, whether running or paused. Returns false when the run was refused or ended while starting,
// which start_recording() relies on.
bool LabController::run()
{
    if (!snapshot_held_) {
        // A run that Stop could not undo does not start.
        prepar();
        // Refused before any control is switched, so the window stays in its stopped state.
        if (!host_.snapshot_possible(lab_))
            return false;
    }
    enable_run_controls(true);
    // Has to precede the restore, which replaces the selection in the experiment.
    saved_sel_kind_ = lab_.exp.sel_kind;
    saved_sel_index_ = lab_.exp.sel_index;
    if (snapshot_held_)
        restore_snapshot_keep_selection();
    StepHooks h = prepare_hooks();
    // Called from within lab_begin_run(), so the snapshot holds the prepared experiment before its
    // first step. A restart takes it anew.
    h.prepared = [this](Laboratory& lab) {
        host_.take_snapshot(lab);
        snapshot_held_ = true;
    };
    lab_begin_run(lab_, h);
    // Otherwise the time spent on preparing and on the snapshot would enter the first step's dt.
    restart_step_clock(lab_);
    next_frame_time_ = 0; // a recording takes its next frame at the first step
    host_.bench_changed();
    return lab_.exp.run_state == kRunning;
}

// Can also be called with nothing running: without a snapshot it resets state and time and
// prepares the bench again.
void LabController::stop()
{
    enable_run_controls(false);
    Experiment& exp = lab_.exp;
    exp.run_state = kStopped;
    exp.sim_time = 0;
    if (snapshot_held_)
        restore_snapshot_keep_selection();
    // Dropped so that edits made from now on go into a fresh snapshot at the next run() instead of
    // being undone.
    snapshot_held_ = false;
    prepar();
    if (rec_on_ == 1) {
        // The recording closes after the bench is back in its old state; then the host goes on to
        // make the animation from the frames.
        end_recording(kMsgRecordingEndedHead);
        host_.start_animation_command();
    }
}

// Switches between running and paused; a stopped experiment is left as it is.
void LabController::pause()
{
    Experiment& exp = lab_.exp;
    if (exp.run_state == kPaused) {
        restart_step_clock(lab_); // the paused time does not count
        exp.run_state = kRunning;
        ui_.pause_down = false;
        ui_.hints_on = false;
    } else if (exp.run_state == kRunning) {
        exp.run_state = kPaused;
        ui_.pause_down = true;
        ui_.hints_on = true;
        // The last steps may not have been shown yet.
        if (const uint64_t digest = drawn_state_digest(lab_, mouse_point()); digest != drawn_digest_) {
            paint_frame(digest);
            show_changes();
        }
    }
}

// --- Layout and zoom -------------------------------------------------------------

LabRect LabController::redraw()
{
    // Any repaint wipes the start picture, so form_show() and form_resize() draw it after calling
    // this.
    showing_start_ = false;
    // The counter before painting tells afterwards how often the bench was grounded; exactly one
    // more allows the smaller area to be returned.
    const uint64_t grounds = bench_.grounds();
    painter_->redraw(lab_, view_, bench_);
    // Painters that ground the bench once changed it only where it was
    // grounded and drawn on; for any other, the whole bench.
    if (bench_.grounds() == grounds + 1)
        return united(bench_.last_ground(), bench_.painted());
    return {0, 0, bench_.width(), bench_.height()};
}

void LabController::show_changes()
{
    // Emptied before the host is called, so an area painted during that call is not lost.
    const LabRect area = changed_;
    changed_ = {};
    host_.bench_area_changed(area);
}

void LabController::layout()
{
    ui_.image_aligned = false;
    const BenchSize area = host_.scroll_area();
    const double z = lab_.exp.zoom;
    // The size is truncated: 801 × 1.1 gives 881. It is set before redraw(), which paints the
    // whole bench at the new size.
    bench_.set_size(static_cast<int>(area.w * z), static_cast<int>(area.h * z));
    redraw();
    zoom_buttons();
    host_.bench_changed();
}

// The limits lie 0.01 inside 1 and 2 because repeated steps of 0.1 are inexact. A zoom a hair
// under 2.0 would still pass the test in zoom_in(), but here its button is already off.
void LabController::zoom_buttons()
{
    const double z = lab_.exp.zoom;
    ui_.zoom_in_enabled = z < 1.99;
    ui_.zoom_out_enabled = z > 1.01;
}

void LabController::prepar() { lab_prepare(lab_, prepare_hooks()); }

namespace {

// Converts pixel positions from zoom z to z2 by way of zoom 1: x = 100 at 1.0 becomes 110 at 1.1.
// Positions are rounded to whole pixels, so zooming in and out again may leave an object a pixel
// off.
void Rescale(Experiment& exp, double z, double z2)
{
    auto s = [&](int32_t& c) { c = round_to_int32(static_cast<double>(c) / z * z2); };
    for (RONGQI& r : exp.myrq) {
        s(r.x);
        s(r.y);
    }
    for (DAOGUAN& d : exp.mydg) {
        s(d.x1);
        s(d.y1);
        s(d.x2);
        s(d.y2);
    }
    // This loop and the two below end at the first free slot, so used slots must lie without gaps
    // from 0. The delete routines are called after a slot is freed for that reason.
    for (int k = 0; k < kZhuShiUsable && exp.myzhu_shi_s[static_cast<size_t>(k)].used; ++k) {
        s(exp.myzhu_shi_s[static_cast<size_t>(k)].x);
        s(exp.myzhu_shi_s[static_cast<size_t>(k)].y);
    }
    for (int k = 0; k < kButtonUsable && exp.mybutton[static_cast<size_t>(k)].used; ++k) {
        s(exp.mybutton[static_cast<size_t>(k)].x);
        s(exp.mybutton[static_cast<size_t>(k)].y);
    }
    for (int k = 0; k < kFunGraphSlots && exp.myfun_graph[static_cast<size_t>(k)].used; ++k) {
        s(exp.myfun_graph[static_cast<size_t>(k)].x);
        s(exp.myfun_graph[static_cast<size_t>(k)].y);
    }
}

} // namespace

void LabController::zoom_in()
{
    Experiment& exp = lab_.exp;
    if (exp.zoom < 2.0) {
        // The band is not rescaled and would mark a different region, so it is cleared.
        exp.rubber_band = {0, 0, 0, 0};
        // Must run before exp.zoom changes, since it divides by the old factor. prepar() then
        // resizes and repaints through layout().
        Rescale(exp, exp.zoom, exp.zoom + 0.1);
        exp.zoom += 0.1;
        prepar();
    }
    zoom_buttons();
}

void LabController::zoom_out()
{
    Experiment& exp = lab_.exp;
    // The margin stops at 1.0 despite rounding: from about 1.1 one more step is allowed, from
    // about 1.0 none.
    if (exp.zoom > 1.05) {
        exp.rubber_band = {0, 0, 0, 0};
        Rescale(exp, exp.zoom, exp.zoom - 0.1);
        exp.zoom -= 0.1;
        prepar();
    }
    zoom_buttons();
}

void LabController::toggle_tools_bar()
{
    ui_.tools_bar = !ui_.tools_bar;
    ui_.panel1_h = ui_.tools_bar ? kToolBarHeight : 0;
}

void LabController::toggle_vessel_bar()
{
    ui_.vessel_bar = !ui_.vessel_bar;
    // add_reagent_left() reads this width to turn bench positions into window positions.
    ui_.panel2_w = ui_.vessel_bar ? kToolBoxShownWidth : 0;
}

void LabController::set_ground_color()
{
    if (const std::optional<TColor> c = host_.choose_color(lab_.ground_color)) {
        lab_.ground_color = *c;
        redraw();
        host_.bench_changed();
    }
}

// --- Tool box ----------------------------------------------------------------

void LabController::tool_button(int index)
{
    const auto tools = tool_buttons();
    if (index < 0 || index >= static_cast<int>(tools.size()))
        return;
    const ToolButton& b = tools[static_cast<size_t>(index)];
    // A button with a palette row chooses no tool by itself; the choice is made in
    // palette_button().
    if (b.palette_row == 0)
        choose_tool(lab_.exp, b.tool_kind, b.tool_variant);
}

// Derived from the chosen tool on each call, so there is no separate pressed state to keep in
// step.
int LabController::pressed_tool() const { return tool_button_for(lab_.exp.tool_kind); }

void LabController::palette_button(int row, int index)
{
    const PaletteRow* r = palette_row(row);
    if (!r || index < 0 || index >= static_cast<int>(r->buttons.size()))
        return;
    const PaletteButton& b = r->buttons[static_cast<size_t>(index)];
    choose_tool(lab_.exp, b.tool_kind, b.tool_variant);
}

// --- Delete and properties ------------------------------------------------------------

void LabController::relink()
{
    link_rq(lab_.exp);
    link_dg(lab_.exp);
}

void LabController::delete_selection()
{
    Experiment& exp = lab_.exp;
    const int k = exp.sel_kind, i = exp.sel_index;
    if (IsApparatus(k) && exp.myrq.valid(i)) {
        const RONGQI& r = exp.myrq[i];
        // r refers into exp.myrq, so the variables bound to its reagents are removed before
        // delete_rq() takes the vessel away.
        for (int j = 0; j < species_count(r); ++j) {
            for (const std::string* bound : {&r.yp_g_bl[static_cast<size_t>(j)], &r.yp_mol_bl[static_cast<size_t>(j)]}) {
                if (bound->empty())
                    continue;
                // Searched for each name anew, because the deletion before may have moved the
                // entries.
                const int v = find_bl(exp.allbl, *bound);
                if (v > 0) // the clock "t" stays whatever is bound to it
                    delete_bl(exp.allbl, v);
            }
        }
        delete_rq(exp, i);
    } else if (k == OBJ_DG && exp.mydg.valid(i)) {
        // Deleting the tube that is being laid ends the laying; the name has to be compared while
        // the tube still exists.
        if (exp.mydg[i].name == laid_tube_name_) {
            tube_laying_ = 0;
            laid_tube_name_.clear();
        }
        delete_dg(exp, i);
    } else if (k == OBJ_ZHU_SHI && i >= 0 && i < kZhuShiSlots) {
        exp.myzhu_shi_s[static_cast<size_t>(i)].used = 0;
        del_zhu_shi(exp);
    } else if (k == OBJ_BUTTON && i >= 0 && i < kButtonSlots) {
        exp.mybutton[static_cast<size_t>(i)].used = 0;
        // The program of button i is number i + 1, as 0 is the clock program. Both must go
        // together, or the buttons after it would be paired with the wrong programs.
        delete_cx(exp.allcx, i + 1);
        del_button(exp);
    } else if (k == OBJ_FUN_GRAPH && i >= 0 && i < kFunGraphSlots) {
        exp.myfun_graph[static_cast<size_t>(i)].used = 0;
        del_fun_graph(exp);
    }
    relink();
    // The index may by now belong to another object, so the selection is cleared before
    // repainting.
    exp.sel_kind = exp.sel_index = exp.sel_part = 0;
    redraw();
    host_.bench_changed();
}

void LabController::property()
{
    Experiment& exp = lab_.exp;
    const int k = exp.sel_kind;
    if (k > 100 && k < 300 && exp.myrq.valid(exp.sel_index))
        host_.vessel_dialog(exp.sel_part == 0 ? 1 : (exp.sel_part == 1 ? 3 : 0));
    else if (k == OBJ_FUN_GRAPH)
        host_.curve_dialog();
    else if (k == OBJ_BUTTON)
        host_.button_dialog();
    else if (k == OBJ_ZHU_SHI)
        host_.annotation_editor();
    else
        return;
    // Changes are prepared at once on a stopped bench; a running or paused experiment is not
    // prepared again in mid-run.
    if (lab_.exp.run_state == kStopped)
        prepar();
}

// --- Pop-up commands ---------------------------------------------------------------

RONGQI* LabController::selected_rq()
{
    // The pointer leads into exp.myrq and is meant for immediate use, not for keeping across a
    // deletion or a restored snapshot.
    Experiment& exp = lab_.exp;
    return IsApparatus(exp.sel_kind) && exp.myrq.valid(exp.sel_index) ? &exp.myrq[exp.sel_index] : nullptr;
}

// A running experiment is repainted by paint_step() when its drawn state has changed.
void LabController::repaint_unless_running()
{
    if (lab_.exp.run_state != kRunning) {
        redraw();
        host_.bench_changed();
    }
}

void LabController::reload_pictures(RONGQI& r)
{
    std::vector<std::string> unreadable;
    load_rq_pictures(r, picture_context(), unreadable);
    report_missing_pictures(store_);
    report_unreadable_pictures(unreadable);
}

void LabController::load_pictures(int i)
{
    if (lab_.exp.myrq.valid(i))
        reload_pictures(lab_.exp.myrq[i]);
}

void LabController::pour()
{
    RONGQI* o = selected_rq();
    if (!o)
        return;
    // Toggles between 0 and 2; a vessel in any other pouring state is left untouched, without a
    // reload.
    if (o->pour_state == 0)
        o->pour_state = 2;
    else if (o->pour_state == 2)
        o->pour_state = 0;
    else
        return;
    // The old picture size is noted because the bubbles are made for a given size: they are made
    // anew only when the reloaded picture differs in width or height.
    const int w = o->pic_w, h = o->pic_h;
    reload_pictures(*o);
    if (has_bubbles(o->kind) && (o->pic_w != w || o->pic_h != h))
        make_rq_particles(*o, o->pic_w, o->pic_h, kBlack);
    repaint_unless_running();
}

void LabController::filter_paper()
{
    RONGQI* o = selected_rq();
    if (o && o->kind == RQ_LD) {
        o->filter_paper() = o->filter_paper() == 0 ? 1 : 0;
        reload_pictures(*o);
    }
    repaint_unless_running();
}

void LabController::stopper()
{
    if (RONGQI* o = selected_rq()) {
        const int v = o->capped != 0 ? 0 : 1;
        // Both fields are set together so that they do not disagree after a change by hand.
        o->capped = o->capped2 = v;
    }
    relink();
    redraw();
    host_.bench_changed();
}

void LabController::lamp()
{
    if (RONGQI* o = selected_rq()) {
        // Chosen before the switch, so it names the action being carried out; popup_states() falls
        // back on it for a capped value other than 0 or 1.
        lamp_caption_ = o->capped == 0 ? "熄灭酒精灯" : "点燃酒精灯";
        o->capped = o->capped != 0 ? 0 : 1;
    }
    redraw();
    host_.bench_changed();
}

void LabController::clamp()
{
    if (RONGQI* o = selected_rq())
        o->clamp = o->clamp == 1 ? 0 : 1;
    relink();
    redraw();
    host_.bench_changed();
}

void LabController::ring()
{
    // ring is 0 for none, 1 for the ring alone and 2 for the ring with gauze. Taking the ring off
    // from 2 gives 0, so the gauze goes with it.
    if (RONGQI* o = selected_rq())
        o->ring = (o->ring == 1 || o->ring == 2) ? 0 : 1;
    relink();
    redraw();
    host_.bench_changed();
}

void LabController::gauze()
{
    // From 0 this goes straight to 2, putting ring and gauze on together; from 2 it goes to 1 and
    // the ring stays.
    if (RONGQI* o = selected_rq())
        o->ring = o->ring == 2 ? 1 : 2;
    relink();
    redraw();
    host_.bench_changed();
}

// Places the dialog 5 pixels right of the vessel if 290 pixels fit there, otherwise to its left.
// With a 100 wide tool box, x = 300 and a picture width of 80, the right edge is 440: in an 800
// wide window 730 fits and the result is 445; in a 700 wide one it is 360 - 295 = 65.
int LabController::add_reagent_left() const
{
    const Experiment& exp = lab_.exp;
    if (!exp.myrq.valid(exp.sel_index))
        return 0;
    const RONGQI& o = exp.myrq[exp.sel_index];
    const int p = ui_.panel2_w, w = o.pic_w;
    const int r = p + o.x + w / 2;
    return r + 290 <= host_.window_width() ? r + 5 : p + o.x - w / 2 - 295;
}

void LabController::add_reagent()
{
    if (!selected_rq())
        return;
    host_.add_reagent_dialog(add_reagent_left());
    // As in property(), the new contents are prepared at once only on a stopped bench.
    if (lab_.exp.run_state == kStopped)
        prepar();
}

} // namespace tesmora::lab
