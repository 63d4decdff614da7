/*
 * Opens the script dialogs modally, each through run(), which blocks until the dialog closes. The
 * program editor is one object reused for every opening, so callers set its program index first.
 * The other dialogs live on the stack for a single opening.
 */
#include "lab/script/ScriptForms.h"

#include <QTimer>

#include "lab/script/Bleform.h"
#include "lab/script/Fungraph.h"
#include "lab/script/Unit12.h"
#include "lab/script/ZhuShiForm.h"

namespace tesmora::lab {

ScriptForms::ScriptForms(ProgramRunner& runner, QWidget* owner, Choosers choosers)
    : runner_(runner), owner_(owner), choosers_(std::move(choosers)), gc_form_(std::make_unique<TGcForm>(runner, owner))
{
    // Parented to the program editor, from which it is opened, rather than to the owner window.
    gc_form_->open_variable_editor = [this] {
        TBlForm bl(runner_, gc_form_.get());
        run(bl);
    };
}

ScriptForms::~ScriptForms() = default;

int ScriptForms::run(QDialog& d)
{
    // Queued before exec() blocks, so the callback fires inside the dialog's own event loop.
    if (on_dialog_shown)
        QTimer::singleShot(0, &d, [this, &d] { on_dialog_shown(d); });
    return d.exec();
}

void ScriptForms::N20Click()
{
    TBlForm bl(runner_, owner_);
    run(bl);
}

void ScriptForms::N21Click()
{
    cx_table& programs = runner_.lab().exp.allcx;
    if (programs.count < 1)
        programs.count = 1;
    gc_form_->cx_index() = 0;
    run(*gc_form_);
}

int ScriptForms::show_program_editor(int cx_index, const std::string& err_text)
{
    gc_form_->cx_index() = cx_index;
    gc_form_->err_text() = err_text;
    run(*gc_form_);
    // Read after the modal run has ended, when the user's choice is known.
    return gc_form_->stop_run();
}

int ScriptForms::show_fun_graph(int slot)
{
    TF_fun_graph d(runner_.lab().exp, slot, owner_, choosers_);
    return run(d);
}

int ScriptForms::show_zhu_shi(int slot)
{
    TForm_zhu_shi d(runner_.lab().exp, slot, measurer_, owner_, choosers_);
    return run(d);
}

int ScriptForms::show_button(int slot)
{
    TForm_button d(runner_, slot, measurer_, owner_, choosers_);
    // Nested: the button dialog stays open beneath the program editor.
    d.edit_program = [this](int cx_index) {
        gc_form_->cx_index() = cx_index;
        run(*gc_form_);
    };
    return run(d);
}

} // namespace tesmora::lab
