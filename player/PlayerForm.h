// molplayer's windows: the main window TPlayerForm (the 3D view, the
// special-rotation scroll bar, the pop-up menu that holds every command) and
// the dialogs it shows: the shared environment settings dialog TForm2 with the
// player's plain colour preview (no picture file), the shared precision dialog
// TForm9 and the about box TForm3. The main window only forwards to
// PlayerModel and shows its states.
#pragma once

#include "builder/ForwardingView.h"
#include "builder/IdleDriver.h"
#include "builder/SettingsDialog.h"
#include "player/PlayerModel.h"
#include "scene/PrecisionDialog.h"

#include <QDialog>
#include <QWidget>

#include <QCursor>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QSlider;
class QTimer;

namespace tesmora::player {

// The 3D view: forwards mouse and wheel events to the main window; it never
// takes the focus (the keys go to the hidden edit box).
using PlayerView = builder::ForwardingView;

// The about box ("关于Tesmora").
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

class TPlayerForm : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerForm(QWidget* parent = nullptr);
    ~TPlayerForm() override;

    PlayerModel& model() { return *model_; }
    PlayerView* view() const { return view_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    QMenu* popupMenu() const { return popup_; }
    // A pop-up item by its name ("N54", "N43", ...).
    QAction* item(const char* name) const;

    // The program's own file, where the attached model is looked for
    // (/proc/self/exe unless a test names another).
    std::string executablePath;
    // Runs once the start-up read is done (the window has been shown).
    std::function<void(StartResult)> afterStart;

    void SetDialogs(builder::TForm2* form2, TForm9* form9, TForm3* form3);

    // The pop-up handlers that need a dialog.
    void N61Click();
    void N7Click();
    void N1Click();
    void N2Click();
    // Shows the model's states in the menu, the scroll bar, the cursor and
    // the auto-rotation timer, and asks for a frame.
    void SyncControls();
    // Something may have changed what the view shows: the idle handler runs
    // until a frame is drawn and no other one is wanted; then no timer runs.
    void WantFrame();
    bool IdleHandlerRunning() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPopup();
    void FormShow();
    // One call of the idle handler; answers whether it drew a frame.
    bool IdleTick();
    void KeyDown(int qtKey);
    // Runs a command under the hourglass cursor, restoring the cursor also
    // when the command throws.
    void WithHourglass(const std::function<void()>& command);

    std::unique_ptr<PlayerModel> model_;
    PlayerView* view_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QMenu* popup_ = nullptr;
    QTimer* timer1_ = nullptr;
    builder::IdleDriver* idle_ = nullptr;
    builder::TForm2* form2_ = nullptr;
    TForm9* form9_ = nullptr;
    TForm3* form3_ = nullptr;
    bool showHandled_ = false;
    bool closed_ = false;
    // The items whose states SyncControls shows, and the view cursors
    // (registered when the window is first shown).
    QAction* n54_ = nullptr;
    QAction* n5_ = nullptr;
    QAction* n6_ = nullptr;
    QAction* n43_ = nullptr;
    QAction* n44_ = nullptr;
    QCursor flatCursor_;
    QCursor holdCursor_;
    std::optional<PlayerCursor> shownCursor_;
};

// The forms of the program, created in start-up order.
struct PlayerForms {
    std::unique_ptr<TPlayerForm> main;
    std::unique_ptr<builder::TForm2> form2;
    std::unique_ptr<TForm9> form9;
    std::unique_ptr<TForm3> form3;
};
PlayerForms CreatePlayerForms();

} // namespace tesmora::player
