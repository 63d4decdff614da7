// Everything the laboratory window needs of the experiment programs, behind
// one object: the interpreter with its run host, the program editor and the
// other dialogs, and the desktop side of the outside statements. The window
// creates one LabScripting when it is first shown (after clearing the
// experiment) and hands it what only the window can do: its run commands,
// the document path and opening an experiment by name.
//
//   run loop     StepHooks::clock_program -> exec_cx(0, z); a failure goes to
//                handle_failure (or the window's own handling, which shows
//                program_editor_on_error)
//   workbench    double click -> double_click(x, y); left release while
//                running -> click(x, y)
//   idle         no step while holds_run() (a program or its editor is up)
//   menus        "变量编辑器" -> variable_editor(), "程序编辑器" -> program_editor()
//   properties   curve_dialog(slot), annotation_dialog(slot), button_dialog(slot)
//   documents    document_loaded() after every open, new or revert
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lab/script/DesktopTargets.h"
#include "lab/script/Interpreter.h"
#include "lab/script/ScriptForms.h"

class QWidget;

namespace tesmora::lab {

// What the window does when a program asks for it.
struct ScriptWindow {
    std::function<std::string()> doc_path;        // "" while untitled
    std::function<void()> run, stop, pause;       // the run commands
    // Opens the checked experiment document `path` in place of the current
    // one (reactbench's OpenFile_By_Name); false when it cannot be read.
    std::function<bool(const std::string&)> open_experiment;
    // "退出"; by default the event loop ends with exit code 1, unasked.
    std::function<void()> quit;
};

class LabScripting final : private RunHost {
public:
    LabScripting(Laboratory& lab, QWidget* window, ScriptWindow w, Choosers choosers = desktop_choosers());
    ~LabScripting() override;
    LabScripting(const LabScripting&) = delete;
    LabScripting& operator=(const LabScripting&) = delete;

    ProgramRunner& runner() { return runner_; }
    ScriptForms& forms() { return *forms_; }

    // Runs program k once without the failure handling: 1 at its end, or 0
    // with `state` naming the error and its line.
    int exec_cx(int k, zx& state);
    // The shared failure handling after exec_cx gave 0 (the "请先保存" box
    // and stop for 100, the program editor with the failed line otherwise),
    // `run_state_before` being the run state before the program ran.
    void handle_failure(int run_state_before) { runner_.handle_failure(run_state_before); }
    // The program editor on a failed program with "(程序中第n行有误)" after
    // its caption; true when the user left it with "停止运行" (which has run
    // the stop command already).
    bool program_editor_on_error(int cx_index, const std::string& err_text);

    // The clock program with its failure handling, for the run loop.
    void run_clock_program() { runner_.run_clock_program(); }
    // A double click on the workbench (any run state) and a left-button
    // release while running: the first button hit runs its program, framed
    // by the bound quantities, with the failure handling. True when one ran.
    bool double_click(int x, int y) { return runner_.Image1DblClick(x, y); }
    bool click(int x, int y) { return runner_.button_click(x, y); }
    // True while a program runs, its failure is shown, or the program or
    // variable editor is open: the run loop starts no step then.
    bool holds_run() const { return runner_.run_held(); }

    // The menu commands "变量编辑器" and "程序编辑器".
    void variable_editor() { forms_->N20Click(); }
    void program_editor() { forms_->N21Click(); }
    // The settings dialogs of the curve, annotation and button in `slot`
    // (the property command, and the tools after placing one); each returns
    // QDialog::Accepted when confirmed.
    int curve_dialog(int slot) { return forms_->show_fun_graph(slot); }
    int annotation_dialog(int slot) { return forms_->show_zhu_shi(slot); }
    int button_dialog(int slot) { return forms_->show_button(slot); }

    // After a document was opened or a new experiment started: the user is
    // asked again before a program opens anything outside.
    void document_loaded() { runner_.document_loaded(); }

private:
    std::string doc_path() const override;
    void run() override;
    void stop() override;
    void pause() override;
    bool open_experiment(const std::string& path) override;
    void open_outside(const ScriptTarget& target) override;
    void play_sound(const std::string& path) override;
    void beep() override;
    void quit() override;
    int show_program_editor(int cx_index, const std::string& err_text) override;

    ScriptWindow window_;
    ProgramRunner runner_;
    std::unique_ptr<ScriptForms> forms_;
    SoundPlayer sound_;
};

} // namespace tesmora::lab
