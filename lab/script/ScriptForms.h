// The laboratory window's side of the experiment programs' dialogs: the
// long-lived program editor, the two menu commands "变量编辑器" and
// "程序编辑器", the editor shown when a program fails, and the curve,
// annotation and button dialogs that the property command and the object
// tools open. The window creates one ScriptForms when it is first shown.
#pragma once

#include <memory>
#include <string>

#include "lab/draw/Fonts.h"
#include "lab/script/Cxeform.h"
#include "lab/script/ScriptWidgets.h"

class QWidget;

namespace tesmora::lab {

class ScriptForms {
public:
    ScriptForms(ProgramRunner& runner, QWidget* owner, Choosers choosers = desktop_choosers());
    ~ScriptForms();

    TGcForm& GcForm() { return *gc_form_; }

    // Menu "变量编辑器": the variable editor, modal, freed afterwards.
    void N20Click();
    // Menu "程序编辑器": the program count raised to 1 when below, the clock
    // program in the program editor, modal.
    void N21Click();

    // The program editor on a failed program (RunHost::show_program_editor).
    int show_program_editor(int cx_index, const std::string& err_text);

    // The dialogs of the selected object (the property command, and the
    // annotation and button tools after placing one); each modal, freed
    // afterwards. They return the dialog's result (QDialog::Accepted when
    // confirmed).
    int show_fun_graph(int slot);
    int show_zhu_shi(int slot);
    int show_button(int slot);

    // Dialogs opened from here can be watched by tests.
    std::function<void(QDialog&)> on_dialog_shown;

private:
    int run(QDialog& d);

    ProgramRunner& runner_;
    QWidget* owner_;
    Choosers choosers_;
    QtTextMeasurer measurer_;
    std::unique_ptr<TGcForm> gc_form_;
};

} // namespace tesmora::lab
