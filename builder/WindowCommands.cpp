/*
 * Connects the main window's menu items and tool buttons to the document, view and help commands
 * and supplies the dialogs they need. A triggered control calls its handler, which in most cases
 * wraps the work in Run; Run ends by restoring the cursor and bringing the line width checks and
 * the controls in step with the model. Busy and EndBusy share one flag for the hourglass, and
 * handlers that show a dialog call Busy only after it has closed.
 */
#include "builder/WindowCommands.h"

#include "builder/Dialogs.h"
#include "builder/LibraryDialog.h"
#include "builder/MainWindow.h"
#include "builder/SettingsDialog.h"
#include "builder/ShellDialogs.h"
#include "platform/Messages.h"
#include "scene/PrecisionDialog.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QToolButton>
#include <QUrl>

namespace tesmora::builder {

// The form is the QObject parent and so deletes this object. Hooks are installed first, then the
// controls are connected, and last the check marks take the current line width.
WindowCommands::WindowCommands(TForm1& form, const MolforgeForms& forms) : QObject(&form), form_(form)
{
    setObjectName("WindowCommands");
    // A dialog pointer may be null; the commands that use it test it first and do nothing, or go
    // without its output.
    form2_ = forms.form2;
    form7_ = forms.form7;
    form8_ = forms.form8;
    form9_ = forms.form9;
    about_ = forms.about;

    runModal = [](QDialog& d) { return d.exec(); };
    chooseFile = [this](const FileDialogRequest& r) { return ChooseModelFile(&form_, r); };
    chooseFont = [this](const LabelFont& f) { return ChooseLabelFont(&form_, f); };
    desktopOpen = [](const std::string& url) { return OpenLink(url); };
    // openUrl goes through OpenAddress, which checks local files and reports failures, and that in
    // turn calls desktopOpen.
    openUrl = [this](const std::string& url) { OpenAddress(url); };

    MainWindowModel& m = model();
    MolforgeState& st = m.state();
    docs_ = std::make_unique<DocumentCommands>(m.document(),
                                               DocumentFields{st.currentFileName, st.lastCaption, st.editCount},
                                               st.programDir);
    BindToWindowModel(*docs_, m);
    docs_->hooks.chooseFile = [this](const FileDialogRequest& r) {
        // The member is read at each call, so a chooser assigned later takes effect; an empty one
        // counts as a cancel. The hourglass starts only once a path is chosen, not while the
        // dialog is up.
        std::optional<std::string> path = chooseFile ? chooseFile(r) : std::nullopt;
        if (path)
            Busy();
        return path;
    };
    // A copy of the hook as it stands after BindToWindowModel. The wrapper calls this copy;
    // calling the hook by name would make it call itself without end.
    auto store = docs_->hooks.storeWindowState;
    docs_->hooks.storeWindowState = [this, store](ModelDocument& doc) {
        Busy();
        store(doc);
    };
    // The start-up load reads through the document commands (one hyphen).
    m.loadModelFile = [this](const std::string& path) {
        const bool read = docs_->ReadFile(path, false);
        // This load does not pass through Run, so it has to end the hourglass itself; EndBusy does
        // nothing if none was started.
        EndBusy();
        return read;
    };
    // The save prompt's "是".
    if (forms.saveFileForm)
        forms.saveFileForm->saveDocument = [this] {
            // Every result other than Saved, a cancelled file dialog included, reaches the prompt
            // as false.
            const bool saved = docs_->SaveForPrompt() == SaveChoice::Saved;
            EndBusy();
            return saved;
        };
    if (form2_)
        form2_->controller().onAccepted = [this] { ++model().state().editCount; };
    if (form7_)
        m.libraryProgress = form7_->Reporter();

    // Looks the name up as an action first and as a tool button second; a name found as neither is
    // skipped silently. With this object as context, the connections end when it is destroyed.
    auto bind = [this](const char* name, void (WindowCommands::*handler)()) {
        if (QAction* a = form_.action(name))
            connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        else if (QToolButton* b = form_.button(name))
            connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    bind("N3", &WindowCommands::Open);
    bind("SpeedButton12", &WindowCommands::Open);
    bind("N4", &WindowCommands::Save);
    bind("SpeedButton13", &WindowCommands::Save);
    bind("N5", &WindowCommands::SaveAs);
    bind("N15", &WindowCommands::Settings);
    bind("N61", &WindowCommands::Settings);
    bind("N25", &WindowCommands::Font);
    bind("N94", &WindowCommands::Precision);
    bind("N62", &WindowCommands::ResetViewCommand);
    bind("N64", &WindowCommands::ResetViewCommand);
    bind("N20", &WindowCommands::Library);
    bind("SpeedButton25", &WindowCommands::Library);
    bind("N41", &WindowCommands::About);
    bind("N42", &WindowCommands::Help);
    bind("SpeedButton31", &WindowCommands::Help);
    bind("N92", &WindowCommands::WebPage);
    bind("SpeedButton29", &WindowCommands::WebPage);
    bind("N93", &WindowCommands::Mail);
    bind("SpeedButton30", &WindowCommands::Mail);
    // The index is captured by value because the loop variable is gone when the action fires.
    for (int i = 0; i < int(kLineWidthItems.size()); ++i)
        if (QAction* a = form_.action(kLineWidthItems[i].name))
            connect(a, &QAction::triggered, this, [this, i] { LineWidth(i); });
    SyncLineWidthChecks();
}

WindowCommands::~WindowCommands() = default;

MainWindowModel& WindowCommands::model() { return form_.model(); }

void WindowCommands::Busy()
{
    // Qt stacks override cursors, so a second push would need a second restore. The flag lets
    // nested steps call Busy freely while one EndBusy undoes it.
    if (busy_)
        return;
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void WindowCommands::EndBusy()
{
    if (!busy_)
        return;
    busy_ = false;
    QApplication::restoreOverrideCursor();
}

void WindowCommands::Run(const std::function<void()>& handler)
{
    // Done in a destructor so that it also happens when the handler returns early or throws. The
    // cursor comes back first, then the checks and controls are read from the changed state.
    struct Restore {
        WindowCommands* self;
        ~Restore()
        {
            self->EndBusy();
            self->SyncLineWidthChecks();
            self->form_.SyncControls();
        }
    } restore{this};
    handler();
}

void WindowCommands::SyncLineWidthChecks()
{
    // An unlisted width gives -1, which equals no index, so every item is unchecked.
    const int checked = LineWidthItemIndex(model().state().display.lineWidth);
    for (int i = 0; i < int(kLineWidthItems.size()); ++i)
        if (QAction* a = form_.action(kLineWidthItems[i].name))
            a->setChecked(i == checked);
}

// ---- Documents -----------------------------------------------------------------------

void WindowCommands::Open()
{
    Run([this] { docs_->Open(); });
}

void WindowCommands::Save()
{
    Run([this] { docs_->Save(); });
}

void WindowCommands::SaveAs()
{
    Run([this] { docs_->SaveAs(); });
}

// ---- View ----------------------------------------------------------------------------

void WindowCommands::Settings()
{
    if (!form2_)
        return;
    Run([this] {
        SettingsCommand(model(), [this] {
            form2_->Fill();
            // The hourglass waits until the dialog has closed and then covers the rebuild that
            // SettingsCommand does next.
            runModal(*form2_);
            Busy();
        });
    });
}

void WindowCommands::Font()
{
    // The choice is made before Run, so a cancel leaves without touching the scene or the
    // controls.
    const std::optional<LabelFont> chosen = chooseFont ? chooseFont(model().state().labelFont) : std::nullopt;
    if (!chosen)
        return;
    Run([this, &chosen] {
        Busy();
        SetLabelFont(model(), *chosen);
    });
}

void WindowCommands::Precision()
{
    if (!form9_)
        return;
    Run([this] {
        PrecisionCommand(model(), [this] {
            runModal(*form9_);
            Busy();
        });
    });
}

void WindowCommands::LineWidth(int item)
{
    // item indexes kLineWidthItems, so valid values are 0 to 6.
    if (item < 0 || item >= int(kLineWidthItems.size()))
        return;
    Run([this, item] {
        Busy();
        SetLineWidth(model(), kLineWidthItems[item].width);
    });
}

void WindowCommands::ResetViewCommand()
{
    Run([this] { ResetView(model()); });
}

void WindowCommands::Library()
{
    if (!form8_)
        return;
    Run([this] {
        RunLibraryCommand(
            model(),
            [this]() -> const LibraryChooser* {
                runModal(*form8_);
                // A null chooser tells RunLibraryCommand that nothing was picked. Otherwise the
                // pointer refers into form8_, which keeps ownership.
                if (!form8_->chooser().Accepted())
                    return nullptr;
                Busy();
                return &form8_->chooser();
            },
            [this](const std::string& text) {
                if (!form7_)
                    return;
                // The text is set before the form appears, so it never shows up with the previous
                // one.
                form7_->SetText(text);
                form7_->show();
            });
    });
}

void WindowCommands::About()
{
    if (about_)
        runModal(*about_);
}

// ---- Help and links ------------------------------------------------------------------

void WindowCommands::OpenAddress(const std::string& url)
{
    const QUrl address(QString::fromStdString(url));
    // A missing local page gets its own message with the path and is not handed to the desktop.
    // Other addresses skip this test.
    if (address.isLocalFile() && !QFileInfo::exists(address.toLocalFile())) {
        platform::CurrentMessageSink().Info(std::string(kMsgNoHelpPage) + "\n" + address.toLocalFile().toStdString(),
                                            "");
        return;
    }
    // An empty desktopOpen is treated like one that found no handler.
    if (!desktopOpen || !desktopOpen(url))
        platform::CurrentMessageSink().Info(NoHandlerMessage(url), "");
}

void WindowCommands::Help()
{
    Run([this] {
        Busy();
        const QString path = QString::fromStdString(HelpPagePath(model().state().programDir));
        // The path travels as a file URL, which OpenAddress turns back into a path for its
        // existence check.
        if (openUrl)
            openUrl(QUrl::fromLocalFile(path).toString().toStdString());
    });
}

void WindowCommands::WebPage()
{
    Run([this] {
        Busy();
        if (openUrl)
            openUrl(WebPageAddress());
    });
}

void WindowCommands::Mail()
{
    Run([this] {
        Busy();
        if (openUrl)
            openUrl(MailLink());
    });
}

} // namespace tesmora::builder
