// molforge's main window: menus, the four tool bars, the vertical template
// bar, the display-model box, the special-rotation scroll bar, the 3D view and
// the pop-up menu. It forwards every event to MainWindowModel and then shows
// the control states the model decided.
#pragma once

#include "builder/ForwardingView.h"
#include "builder/IdleDriver.h"
#include "builder/MainWindowModel.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace tesmora {
class TForm9;
}

namespace tesmora::builder {

class TSaveFileForm;
class TForm6;
class TForm2;
class TForm7;
class TForm8;
class TAbout;

// The 3D view: the scene's GL widget, passing its input on (it takes the
// keyboard focus).
using MolforgeView = ForwardingView;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // commandLine: the model file to read when the window is first shown.
    explicit TForm1(std::string commandLine, QWidget* parent = nullptr);
    ~TForm1() override;

    MainWindowModel& model() { return *model_; }
    MolforgeView* view() const { return view_; }

    // Menu items, pop-up items and tool buttons by their names ("N2",
    // "CH41", "SpeedButton3", "SpeedButtonTurn", ...); nullptr when unknown.
    // Commands that are added later connect to these.
    QAction* action(const QString& name) const { return actions_.value(name); }
    QToolButton* button(const QString& name) const { return buttons_.value(name); }
    QMenu* popupMenu() const { return popup_; }
    QMenu* editMenu() const { return editMenu_; }
    QComboBox* modelBox() const { return combo_; }
    QScrollBar* rotationBar() const { return scrollBar_; }
    QLabel* angleLabel() const { return label3_; }
    QToolBar* templateBar() const { return templateBar_; }
    QTimer* autoRotationTimer() const { return timer1_; }
    QTimer* recordingTimer() const { return timer2_; }

    // The forms the window uses; created by the start-up.
    void SetSaveForm(TSaveFileForm* form);
    void SetHalogenPicker(TForm6* form);

    // Brings the idle handler's states up to date, shows the model's control
    // states in the widgets and asks for a frame.
    void SyncControls();
    // One call of the idle handler, made while a frame is wanted; answers
    // whether it drew one.
    bool IdleTick();
    // Something may have changed what the view shows: the idle handler runs
    // (and counts its calls to the next frame) until a frame is drawn and no
    // other one is wanted; then no timer runs and the program sleeps.
    void WantFrame();
    bool IdleHandlerRunning() const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildMenus();
    void BuildToolBars();
    void BuildPopup();
    QAction* MakeAction(const QString& name, const QString& text, const QKeySequence& key = {});
    QToolButton* MakeButton(QToolBar* bar, const QString& name, const QString& glyph, const QString& hint,
                            bool checkable);
    // Runs a handler of the model, then shows the result.
    void Run(const std::function<void()>& handler, bool hourglass = false);
    void TemplateButton(const QString& name, const QString& glyph, const QString& hint, TemplateTool tool,
                        const std::function<void()>& handler);
    void OpenHalogenPicker();
    bool SaveForPrompt();
    void ApplyCursor();

    std::unique_ptr<MainWindowModel> model_;
    std::string commandLine_;
    bool shown_ = false;
    bool syncing_ = false;
    MolforgeView* view_ = nullptr;
    QHash<QString, QAction*> actions_;
    QHash<QString, QToolButton*> buttons_;
    QHash<QToolButton*, TemplateTool> templateTools_;
    QMenu* popup_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QComboBox* combo_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    QLabel* label3_ = nullptr;
    QAction* label3Action_ = nullptr;
    QToolBar* toolBars_[4] = {};
    QToolBar* templateBar_ = nullptr;
    IdleDriver* idle_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    TSaveFileForm* saveForm_ = nullptr;
    TForm6* picker_ = nullptr;
    QCursor flat_, hold_;
    ControlStates synced_;
    ViewCursor syncedCursor_ = ViewCursor::Default;
    std::string syncedCaption_;
};

// Everything the start-up creates, in its order: the main window, the
// environment settings, the save prompt, the about box, the progress window,
// the model library dialog, the halogen picker and the precision dialog.
struct MolforgeForms {
    std::unique_ptr<TForm1> form1;
    TForm2* form2 = nullptr;
    TSaveFileForm* saveFileForm = nullptr;
    TAbout* about = nullptr;
    TForm7* form7 = nullptr;
    TForm8* form8 = nullptr;
    TForm6* form6 = nullptr;
    TForm9* form9 = nullptr;
};
MolforgeForms CreateForms(const std::string& commandLine);

// The command line as one path: the arguments joined by single blanks.
std::string CommandLineFile(int argc, char** argv);

} // namespace tesmora::builder
