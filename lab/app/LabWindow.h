// reactbench's main window: the menus, the tool bar, the tool box with its
// variant palette, and the workbench canvas in a scroll area. It forwards
// every event to the LabController and shows the controller's state; as the
// controller's host it opens the dialogs and runs the outside programs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include "lab/app/LabController.h"
#include "lab/script/LabScripting.h"
#include "lab/app/LabCommands.h"
#include "lab/app/LabDocument.h"

class QAction;
class QButtonGroup;
class QMenu;
class QScrollArea;
class QToolButton;
class QWidget;

namespace tesmora::lab {

class BenchCanvas;
class LabScripting;
class TForm5;
class VariantPalette;

class LabWindow : public QMainWindow, public LabHost {
public:
    // `app_dir`: the program folder (no trailing '/'); `startup_doc`: the
    // document to open when first shown ("" none).
    LabWindow(std::string app_dir, std::string startup_doc, QWidget* parent = nullptr);
    ~LabWindow() override;

    LabController& controller() { return *ctl_; }
    Laboratory& laboratory() { return lab_; }
    BenchCanvas& canvas() { return *canvas_; }
    QAction* action(Cmd cmd) const;
    QMenu* popup1() const { return popup1_; }
    QToolButton* tool_button(int index) const;
    QToolButton* bar_button(Cmd cmd) const;
    QToolButton* palette_button(int index) const;
    QWidget* variant_palette() const;
    bool shown_once() const { return shown_once_; }
    // Applies the controller's state to the widgets and the run timer.
    void sync();
    // The workbench fills the scroll area again (new, open): sized to it
    // without scroll bars.
    void align_bench();
    // Replaces the painters (the real workbench painters when they exist).
    void set_painter(std::unique_ptr<WorkbenchPainter> painter);
    // The exit status "退出" asks for (the event loop is ended with it).
    int exit_status() const { return 0; }

    // LabHost.
    BenchSize scroll_area() override;
    void bench_changed() override;
    void bench_area_changed(const LabRect& area) override;
    void show_drop_frame(const DropFrame& f) override;
    void popup(int menu) override;
    int window_width() override { return width(); }
    std::string open_picture_file(const std::string& folder) override;
    std::optional<TColor> choose_color(TColor current) override;
    void start_animation_command() override;
    void end_program() override;
    void vessel_dialog(int page) override;
    void add_reagent_dialog(int left) override;
    void refresh_vessel_dialog(Laboratory& lab) override;
    void annotation_editor() override;
    void button_dialog() override;
    void curve_dialog() override;
    void library_editor(Cmd which) override;
    int exec_cx(Laboratory& lab, int k, zx& state) override;
    bool program_editor_on_error(int cx_index, int err_line, const std::string& err_text) override;
    void take_snapshot(Laboratory& lab) override;
    void restore_snapshot(Laboratory& lab, const std::function<void()>& reload) override;
    bool snapshot_possible(Laboratory& lab) override;
    void command(Cmd cmd) override;
    bool save_document() override;
    bool document_unchanged() override;
    std::optional<uintmax_t> free_disk_space(const std::string& folder) override;
    // Replaces the probe of the disk's free space (tests stand in a small disk).
    using FreeSpaceProbe = std::function<std::optional<uintmax_t>(const std::string&)>;
    void set_free_space_probe(FreeSpaceProbe probe) { free_space_probe_ = std::move(probe); }

    // A program's "打开" of an experiment (found inside the document's folder
    // by the programs' own checks): the file at `path` in place of the
    // current one, the run stopped; false, with nothing changed, when it
    // cannot be read.
    bool open_experiment(const std::string& path);
    LabDocument& document() { return *document_; }
    LabCommands& commands() { return *cmd_; }
    // Replaces the file and settings dialogs (tests show none).
    void set_dialogs(std::unique_ptr<LabDialogs> dialogs);
    LabScripting* scripting() { return scripting_.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build_menus();
    void build_tool_bar();
    void build_tool_box();
    void run_command(Cmd cmd);
    void apply_popup_states();
    void fit_scroll_bars(bool fits);
    void open_palette(int row, QToolButton* b);
    // The document commands: doc_path is the document's; the controller
    // keeps a copy for the pictures' folder and the closing question.
    void after_document_command();

    Laboratory lab_;
    std::unique_ptr<WorkbenchPainter> painter_;
    std::unique_ptr<LabController> ctl_;
    std::unique_ptr<LabDocument> document_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<LabCommandHost> cmd_host_;
    std::unique_ptr<LabDialogs> dialogs_;
    std::unique_ptr<LabDesktop> desktop_;
    std::unique_ptr<LabCommands> cmd_;
    std::unique_ptr<LabScripting> scripting_;
    std::string app_dir_, startup_doc_;
    std::map<Cmd, QAction*> actions_;
    std::vector<QAction*> edit_actions_;
    QMenu* popup1_ = nullptr;
    QMenu* popup2_ = nullptr;
    std::vector<QAction*> popup1_items_;
    QWidget* panel1_ = nullptr;
    QWidget* panel2_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    BenchCanvas* canvas_ = nullptr;
    std::vector<QToolButton*> tools_;
    QButtonGroup* tool_group_ = nullptr; // the tool box: one button pressed
    std::map<Cmd, QToolButton*> bar_buttons_;
    VariantPalette* variant_palette_ = nullptr;
    QTimer run_timer_;
    FreeSpaceProbe free_space_probe_;
    QRect last_drop_box_; // the falling drop's last frame, shown again without it
    bool shown_once_ = false;
    bool closing_ok_ = false;
};

} // namespace tesmora::lab
