/*
 * Joins the program runner to the window, its dialogs and the desktop. Requests from the runner
 * come in through the host methods and go on to a window callback, the forms, the sound player or
 * a desktop function. A callback left unset makes its request do nothing, or yield an empty path
 * or false, while quit falls back to quit_program.
 */
#include "lab/script/LabScripting.h"

namespace tesmora::lab {

// forms_ is built from runner_, so runner_ must stay declared before it; the runner gets this
// object while forms_ is still null.
LabScripting::LabScripting(Laboratory& lab, QWidget* window, ScriptWindow w, Choosers choosers)
    : window_(std::move(w)), runner_(lab, *this),
      forms_(std::make_unique<ScriptForms>(runner_, window, std::move(choosers)))
{
}

LabScripting::~LabScripting() = default;

int LabScripting::exec_cx(int k, zx& state)
{
    const int r = runner_.exec_cx(k);
    // Copied whatever the result, so the caller must look at r first.
    state = runner_.zx;
    return r;
}

bool LabScripting::program_editor_on_error(int cx_index, const std::string& err_text)
{
    return forms_->show_program_editor(cx_index, err_text) == 1;
}

std::string LabScripting::doc_path() const
{
    return window_.doc_path ? window_.doc_path() : std::string();
}

void LabScripting::run()
{
    if (window_.run)
        window_.run();
}

void LabScripting::stop()
{
    if (window_.stop)
        window_.stop();
}

void LabScripting::pause()
{
    if (window_.pause)
        window_.pause();
}

bool LabScripting::open_experiment(const std::string& path)
{
    return window_.open_experiment && window_.open_experiment(path);
}

void LabScripting::open_outside(const ScriptTarget& target)
{
    open_outside_target(target);
}

void LabScripting::play_sound(const std::string& path)
{
    sound_.play(path);
}

void LabScripting::beep()
{
    desktop_beep();
}

void LabScripting::quit()
{
    if (window_.quit)
        window_.quit();
    else
        quit_program();
}

int LabScripting::show_program_editor(int cx_index, const std::string& err_text)
{
    return forms_->show_program_editor(cx_index, err_text);
}

} // namespace tesmora::lab
