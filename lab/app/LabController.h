// The laboratory window's logic without a window: start-up, the run loop
// and run control, layout and zoom, the tool box, placing, the mouse on the
// workbench (press, drag, release), delete, properties, the pop-up menu's
// commands, the cursor and the hints. The window forwards its events here
// and shows what `state()` and the menu states say; whatever needs a real
// dialog, a picture on screen or an outside program goes through LabHost,
// which tests replace.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lab/app/ApparatusPictures.h"
#include "lab/app/WorkbenchPainter.h"
#include "lab/app/LabMenus.h"
#include "lab/app/LabTextures.h"
#include "lab/app/PictureStore.h"
#include "lab/sim/Dispensers.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/Receivers.h"
#include "lab/sim/Variables.h"
#include "lab/script/Recording.h"

namespace tesmora::lab {

inline constexpr const char* kLabTitle = "Tesmora";
// A message of the laboratory window: an information box with its title.
void Say(const std::string& text);
inline constexpr const char* kMsgAskSave = "您是否保存当前的实验？";
inline constexpr const char* kMsgSaveFirst = kMsgSaveBeforeSound;
inline constexpr const char* kMsgRqTableFull = "您已经使用完了1000个仪器。";
inline constexpr const char* kMsgDgTableFull = "您已经使用完了1000个导管。";
inline constexpr const char* kMsgZhuShiFull = "您已经使用完了100个注释。";
inline constexpr const char* kMsgButtonsFull = "您已经使用完了100个按钮对象。";
inline constexpr const char* kMsgFunGraphsFull = "您已经用完了实验室中的函数对象。";
inline constexpr const char* kMsgFrameNotWritten = "不能写入动画帧，录制已停止：";
// The status bar while a run is recorded: "正在录制动画：第 N 帧".
inline constexpr const char* kRecordingStatusHead = "正在录制动画：第 ";
inline constexpr const char* kRecordingStatusTail = " 帧";
// The end of a recording, with the frame count and the folder.
inline constexpr const char* kMsgRecordingEndedHead = "动画录制结束，共录制 ";
inline constexpr const char* kMsgRecordingDiskLowHead = "磁盘的剩余空间将不足 1 GB，动画录制已自动停止。已录制 ";
inline constexpr const char* kMsgRecordingFramesIn = " 帧，保存在文件夹：";
// Frames are taken at most this often (seconds of run time): 10 a second.
inline constexpr double kRecordFrameInterval = 0.1;
// A frame is not written when it would leave less than this free on the disk.
inline constexpr uintmax_t kRecordMinFreeBytes = uintmax_t{1} << 30;
inline constexpr int kIdleThrottleMs = 5;
// A running experiment shows at most this many pictures a second (the
// display's rate): one every this many milliseconds.
inline constexpr double kFrameIntervalMs = 1000.0 / 60;

enum class Cursor { Default, HandPoint, SizeNWSE, SizeNESW };
enum class MouseButton { Left, Right, Middle };

struct BenchSize {
    int w = 0, h = 0;
};

// What the window shows besides the workbench.
struct WindowState {
    bool hints_on = true;             // Image1's ShowHint
    Cursor cursor = Cursor::Default;
    bool stop_enabled = false;        // "停止"
    bool pause_enabled = false;       // "暂停"
    bool pause_down = false;
    bool doc_commands_enabled = true; // 新建, 打开, 浏览打开, 保存, 另存为..., 输出动画,
                                      // 编译成可执行文件, 生成网络课件, 实验室设置
    bool zoom_in_enabled = true, zoom_out_enabled = true;
    bool tools_bar = true, vessel_bar = true; // "工具栏", "器件箱" checked
    int panel1_h = 33, panel2_w = 62;
    bool image_aligned = true;        // the canvas fills the scroll area until the first prepar
    std::string status;               // the status bar's text ("" hides it)

    bool operator==(const WindowState&) const = default;
};

// One pop-up item as the window should show it.
struct ItemState {
    bool visible = true, enabled = true, checked = false;
    std::string caption;
};
using PopupStates = std::array<ItemState, static_cast<size_t>(PopupItem::Count)>;

// The edit menu's items that depend on the selection and the clipboard.
struct EditStates {
    bool copy = true, cut = true, paste = true, del = true, property = true;
};

// What the window does for the controller.
class LabHost {
public:
    virtual ~LabHost() = default;

    // The scroll area's size; the workbench is that times the zoom.
    virtual BenchSize scroll_area() { return {800, 600}; }
    // The workbench picture changed (painted or resized): show it.
    virtual void bench_changed() {}
    // Only `area` of the workbench picture changed (a run's picture): show
    // that; the whole picture by default.
    virtual void bench_area_changed(const LabRect& area)
    {
        (void)area;
        bench_changed();
    }
    // One frame of a falling drop is on the workbench: show that region at
    // once (and let it be seen).
    virtual void show_drop_frame(const DropFrame&) {}
    // Pops up the workbench menu (1) or the picture menu (2) at the cursor.
    virtual void popup(int /*menu*/) {}
    // The window's width, and the tool box's width, for placing dialogs.
    virtual int window_width() { return 1024; }

    // Dialogs. page: 1 "容器中的药品", 3 "容器相关设置", 0 the first page.
    virtual void vessel_dialog(int /*page*/) {}
    virtual void add_reagent_dialog(int /*left*/) {}
    virtual void annotation_editor() {}
    virtual void button_dialog() {}
    virtual void curve_dialog() {}
    virtual void library_editor(Cmd /*which*/) {}
    virtual std::string open_picture_file(const std::string& /*folder*/) { return {}; }
    virtual std::optional<TColor> choose_color(TColor /*current*/) { return std::nullopt; }

    // Refreshes the vessel-properties dialog's tables while it is shown.
    virtual void refresh_vessel_dialog(Laboratory& /*lab*/) {}

    // The experiment programs: runs program k (1 or 0 with `state` filled).
    virtual int exec_cx(Laboratory& /*lab*/, int /*k*/, zx& /*state*/) { return 1; }
    // Shows the program editor on a failed program; true when the user left
    // it with "停止运行".
    virtual bool program_editor_on_error(int /*cx_index*/, int /*err_line*/, const std::string& /*err_text*/)
    {
        return false;
    }

    // The run snapshot: the whole experiment kept aside, and put back. The
    // default keeps copies of the records (with the pictures reloaded by
    // `reload`); the window uses the experiment document.
    virtual void take_snapshot(Laboratory& lab);
    virtual void restore_snapshot(Laboratory& lab, const std::function<void()>& reload);
    // Whether a snapshot of the experiment as it stands could be put back;
    // when not, the host has said why and the run does not start.
    virtual bool snapshot_possible(Laboratory& /*lab*/) { return true; }

    // Commands whose handlers live elsewhere (documents, exports, settings,
    // help); the default says they are not available in this version.
    virtual void command(Cmd cmd);

    // Frames of a recorded run: writes the picture; false when it cannot,
    // with `why` saying why as a save says it ("磁盘空间不足").
    virtual bool save_frame(const Bitmap& picture, const std::string& path, std::string& why);
    // The free space, in bytes, of the disk that holds `folder`; nothing
    // when it cannot be told.
    virtual std::optional<uintmax_t> free_disk_space(const std::string& folder);
    // Starts the configured animation program once (without a shell).
    virtual void start_animation_command() {}

    // True while the experiment is what was last saved under, or opened
    // from, its document: closing asks nothing then.
    virtual bool document_unchanged() { return false; }
    // The document commands' save ("保存"); true when the experiment was saved.
    virtual bool save_document()
    {
        command(Cmd::Save);
        return false;
    }
    // The program's end ("退出"): status 0.
    virtual void end_program() {}

private:
    struct RecordCopy;
    std::shared_ptr<RecordCopy> snapshot_;
};

class LabController {
public:
    LabController(Laboratory& lab, LabHost& host, WorkbenchPainter& painter);
    ~LabController();

    Laboratory& lab() { return lab_; }
    Experiment& exp() { return lab_.exp; }
    const WindowState& state() const { return ui_; }
    Bitmap& bench() { return bench_; }
    const Bitmap& drag_back_bmp() const { return drag_back_bmp_; }
    const DragView& view() const { return view_; }
    void set_painter(WorkbenchPainter& p)
    {
        painter_ = &p;
        painter_->set_textures(&textures_.guti, &textures_.wood);
    }

    // --- Start-up --------------------------------------------------------
    // The first showing: an empty experiment, the shaded pictures, a white
    // bench, the libraries, textures and the start picture centred; then the
    // start-up document, if any (opened through `open_document`). Files that
    // could not be read are named in one message.
    void form_show(const std::string& app_dir, const std::string& startup_doc,
                   const std::function<bool(const std::string&)>& open_document = {});
    void form_resize();
    const std::string& doc_path() const { return doc_path_; }
    void set_doc_path(const std::string& p) { doc_path_ = p; }
    PictureContext picture_context();
    // After the experiment was replaced or cleared (a document opened):
    // forget the tube being laid and reload the pictures.
    void experiment_replaced();
    // After a document was opened or a new one begun: the workbench fills
    // the scroll area again, at once sized to it as at start-up.
    void align_image();
    // "放大" on, "缩小" off.
    void reset_zoom_buttons()
    {
        ui_.zoom_in_enabled = true;
        ui_.zoom_out_enabled = false;
    }

    // --- Commands ---------------------------------------------------------
    // Runs a command of the menus, tool bar or pop-ups; the menu states are
    // recomputed first, and a disabled item does nothing.
    void command(Cmd cmd);
    EditStates edit_states() const;
    PopupStates popup_states() const;
    bool enabled(Cmd cmd) const;

    // --- Run loop and run control --------------------------------------------
    // One idle pass (the window's timer calls it while running).
    void app_idle();
    bool wants_idle() const { return lab_.exp.run_state == kRunning; }
    // Milliseconds until an idle pass can next take a step (1 to 6).
    int idle_due_ms() const;
    bool run();   // SpeedButton19Click; true when the run is going
    void stop();  // SpeedButton20Click
    void pause(); // SpeedButton21Click
    int rec_on() const { return rec_on_; }
    int rec_frame_no() const { return rec_frame_no_; }
    void start_recording(); // "输出动画": a run that starts is recorded

    // --- Layout -----------------------------------------------------------
    void prepar();
    void zoom_in();
    void zoom_out();
    // Paints the whole workbench; the area of it that may have changed.
    LabRect redraw();
    void toggle_tools_bar();
    void toggle_vessel_bar();
    void set_ground_color();
    // Closing and "退出": a run is stopped (and put back), then, when the
    // experiment was touched or has a document, "您是否保存当前的实验？":
    // Yes saves (a cancelled or failed save keeps the program open), No
    // ends, Cancel stays. True when the program may end.
    bool close_query();
    void quit();

    // --- Tool box -----------------------------------------------------------
    void tool_button(int index);              // a click on tool button `index` of tool_buttons()
    void palette_button(int row, int index);  // a click in the palette
    // The one tool box button shown pressed: always the active tool's (the
    // select tool's while no tool is chosen).
    int pressed_tool() const;

    // --- Mouse on the workbench ---------------------------------------------
    void mouse_down(MouseButton b, int x, int y);
    void mouse_move(int x, int y);
    void mouse_up(MouseButton b, int x, int y);
    void double_click();
    std::string hint_text(int x, int y);      // Image1GetHintStr
    bool hint_changed(int x, int y);          // Image1HintChanged
    const std::array<int32_t, 3>& hint_key() const { return hint_key_; }
    int click_skip() const { return click_skip_; }
    int mouse_held() const { return view_.mouse_held; }
    int tube_laying() const { return tube_laying_; }
    bool bench_touched() const { return bench_touched_; }
    // Where the last press or release on the workbench was.
    std::array<int, 2> down_point() const { return {down_x_, down_y_}; }

    // The tube chain walk: the vessel at the far end of the chain from end
    // e of tube t, "空" when open, "导管封闭" when it closes on itself.
    std::string set_can_draw_dg(int t, int e);

    // --- Editing ------------------------------------------------------------
    void delete_selection(); // Menu_deleteClick
    void property();         // Menu_propertyClick
    void pour();             // N18Click
    void filter_paper();     // N40Click
    void stopper();          // N2Click
    void lamp();             // N9Click
    void clamp();            // N11Click
    void ring();             // N12Click
    void gauze();            // N14Click
    void add_reagent();      // N16Click
    int add_reagent_left() const; // the add-reagent dialog's left edge in the window
    // Loads the pictures of object i (just pasted), naming what cannot be read.
    void load_pictures(int i);

    // Paths, split at the last '/' or '\'.
    static std::string GetFilePath(const std::string& path);
    static std::string GetFileSinglename(const std::string& path);

private:
    struct Hit {
        int kind = 0, index = 0, part = 0;
    };
    void enable_run_controls(bool running);
    void restore_snapshot_keep_selection();
    void program_failed(const zx& z, int state_before);
    void run_button_program(int k);
    StepHooks step_hooks();
    void paint_step(Laboratory& lab);
    // Paints the workbench and remembers it as the picture of this step,
    // showing the state whose digest is `digest`; what changed on it is
    // added to `changed_`.
    void paint_frame(uint64_t digest);
    // Tells the host what changed on the workbench since it was last told.
    void show_changes();
    // The last mouse point on the workbench, which the button painter reads.
    LabPoint mouse_point() const { return {view_.last_x, view_.last_y}; }
    StepHooks prepare_hooks();
    void layout();
    void zoom_buttons();
    void draw_start_picture();
    RONGQI* selected_rq();
    void repaint_unless_running();
    void reload_pictures(RONGQI& r);
    void show_drop(const DropFrame& f);
    void record_frame();
    void end_recording(const char* head);
    void prepare_drag_layers();
    void paint_moving_layer();
    void paint_drag_step();
    bool place(int x, int y);
    bool place_apparatus(int x, int y);
    void select_at(int x, int y);
    void drag(int x, int y);
    // After a press that placed or moved the selection: back onto the
    // workbench past its left and top edges; a thermometer put into a
    // vessel stands on its bottom.
    void settle_drop();
    void corner_resize(int& w, int& h, int& cx, int& cy, int dx, int dy);
    void right_select(int x, int y);
    int dispenser_box(int x, int y) const;
    int stand_part(const RONGQI& r, int x, int y, bool wide_ring) const;
    bool body_hit(const RONGQI& r, int x, int y, int margin) const;
    bool label_hit(const RONGQI& r, int x, int y) const;
    bool rod_hit(const RONGQI& r, int x, int y) const;
    int corner_of(int x, int y, double l, double t, double r, double b) const;
    int laid_tube() const;
    Hit right_hit(int x, int y) const;
    Hit hint_target(int x, int y, std::string* text) const;
    void set_mouse_cursor(int x, int y);
    void resize_picture(RONGQI& r, int w, int h);
    void relink();
    void selection_kept_if_valid();

    Laboratory& lab_;
    LabHost& host_;
    WorkbenchPainter* painter_;
    WindowState ui_;
    Bitmap bench_;
    Bitmap drag_back_bmp_;
    DragView view_;
    PictureStore store_;
    LabTextures textures_;
    std::string doc_path_;

    int grab_w_ = 0, grab_h_ = 0, grab_x_ = 0, grab_y_ = 0;
    std::array<int32_t, 3> hint_key_{};
    int click_skip_ = 0;
    int down_x_ = 0, down_y_ = 0;
    int64_t idle_tick_ = 0;
    int grab_dx_ = 0, grab_dy_ = 0;
    int move_dx_ = 0, move_dy_ = 0;
    int tube_laying_ = 0;
    std::string laid_tube_name_; // the tube being laid, checked before use
    int rec_on_ = 0, rec_frame_no_ = 0;
    double next_frame_time_ = 0; // run time at which the next frame may be taken
    int saved_sel_kind_ = 0, saved_sel_index_ = 0;
    bool snapshot_held_ = false;
    bool bench_touched_ = false;
    bool put_down_ = false; // this press placed or moved the selection
    bool in_idle_ = false;
    bool showing_start_ = false;
    std::string lamp_caption_ = "点燃酒精灯";
    std::optional<zx> pending_failure_;
    // The run loop's pictures: the step's tick, the last picture's tick and
    // digest, whether this step painted.
    int64_t step_tick_ = 0;
    int64_t last_frame_tick_ = -1000000;
    uint64_t drawn_digest_ = 0;
    bool step_painted_ = false;
    LabRect changed_; // painted by the run loop, not shown yet
};

} // namespace tesmora::lab
