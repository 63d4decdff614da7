/*
 * Builds the player's main window and its About box, and joins the window's widgets to a
 * PlayerModel that holds the state. Mouse, wheel, key, menu and timer events are passed to the
 * model; SyncControls() then copies the model's state back to the menu, scroll bar, cursor and
 * timer, and the view is repainted where needed. An idle driver steps the model while it wants
 * frames. The start-up work waits until the window is first shown, and closing stops the timer and
 * the idle driver before the model is closed. CreatePlayerForms() makes the window and its dialogs
 * and connects them.
 */
#include "player/PlayerForm.h"

#include "builder/Artwork.h"
#include "platform/SafeApplication.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace tesmora::player {

namespace {

PlayerButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return PlayerButton::Left;
    case Qt::RightButton: return PlayerButton::Right;
    // Any button other than left and right, side buttons included, counts as the middle one.
    default: return PlayerButton::Middle;
    }
}

} // namespace

// ---- About -------------------------------------------------------------------------

TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    setObjectName("Form3");
    setWindowTitle("关于Tesmora");
    setModal(true);
    auto* picture = new QLabel(this);
    picture->setPixmap(builder::SplashPicture().scaledToWidth(300, Qt::SmoothTransformation));
    auto* text = new QLabel("Tesmora 三维分子模型演示\nQuintar", this);
    text->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton("确定", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    // accept() closes the dialog and so ends the exec() call in N2Click().
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* all = new QVBoxLayout(this);
    all->addWidget(picture, 0, Qt::AlignCenter);
    all->addWidget(text);
    all->addWidget(ok, 0, Qt::AlignCenter);
}

// ---- Main window --------------------------------------------------------------------

TPlayerForm::TPlayerForm(QWidget* parent) : QWidget(parent)
{
    setObjectName("PlayerForm");
    setWindowTitle(kPlayerTitle);
    move(169, 146);
    resize(606, 395);
    // On Linux this link leads to the running program's own file. FormShow() hands the path to the
    // model.
    executablePath = "/proc/self/exe";

    model_ = std::make_unique<PlayerModel>(606.0f, 395.0f - 10.0f);
    PlayerModel& m = *model_;

    // The view draws a scene that belongs to the model, so the model is made first and the
    // destructor detaches the view again.
    view_ = new PlayerView(&m.Scene(), builder::ForwardingView::Focus::NoFocus, this);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName("ScrollBar1");
    scrollBar_->setRange(0, 360);
    scrollBar_->setPageStep(1);
    // Disabled and hidden until SyncControls() takes over the state the model gives for the bar.
    scrollBar_->setEnabled(false);
    scrollBar_->setVisible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(scrollBar_);

    // The keyboard focus sits in an edit box outside the visible area; it
    // passes every key to the window. Nobody types into it, so it is
    // read-only and shows no caret: a blinking one would wake the program
    // twice a second and repaint the whole window with its 3D view.
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName("Edit1");
    edit1_->setGeometry(-30, 344, 25, 21);
    edit1_->setReadOnly(true);
    edit1_->installEventFilter(this);

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(50);
    // At 50 ms this is up to 20 ticks a second. SyncControls() after the tick also stops the timer
    // if the model no longer wants it.
    connect(timer1_, &QTimer::timeout, this, [this] {
        model_->TimerTick();
        SyncControls();
    });
    // The idle handler runs while a frame is wanted; a window that sits
    // still runs no timer.
    idle_ = new builder::IdleDriver(this, [this] { return IdleTick(); }, [this] { return model_->FrameWanted(); });

    // Needs model_, which the menu handlers refer to, and must come before the first
    // SyncControls(), which uses the actions found here.
    BuildPopup();

    // These three callbacks let the model act on the window without knowing its widgets. renderNow
    // only schedules a repaint, so several requests in a row can end in one paint.
    m.pickAt = [this](int x, int y) { view_->PickAt(QPoint(x, y)); };
    m.renderNow = [this] { view_->update(); };
    // Closing waits for the event loop, so the model's method that asked for it has returned
    // before closeEvent() calls model_->Close().
    m.closeWindow = [this] { QTimer::singleShot(0, this, &QWidget::close); };

    view_->onPress = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        // The model decides whether this press opens the menu. The controls are synchronised
        // before exec(), so the menu opens with current check marks and enabled items; exec()
        // returns when the menu has closed.
        const bool popup = model_->MouseDown(ButtonOf(e->button()), p.x(), p.y());
        SyncControls();
        view_->update();
        if (popup)
            popup_->exec(e->globalPosition().toPoint()); // the menu opens at the cursor
    };
    view_->onMove = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        model_->MouseMove(p.x(), p.y());
        // Moves can arrive in great numbers, so the controls are not synchronised here; a frame is
        // requested when the model wants one.
        if (model_->FrameWanted())
            WantFrame();
    };
    view_->onResized = [this] { WantFrame(); };
    view_->onRelease = [this](QMouseEvent* e) {
        model_->MouseUp(ButtonOf(e->button()));
        SyncControls();
        view_->update();
    };
    // Only the sign of delta counts: one event is one step however large the delta, and 0 makes no
    // step.
    view_->onWheel = [this](int delta) {
        if (delta > 0)
            model_->WheelUp();
        else if (delta < 0)
            model_->WheelDown();
        SyncControls();
    };
    // Reached when the user moves the bar. SyncControls() writes the position back with signals
    // blocked, so the two do not call each other in a loop.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int v) {
        model_->SetScrollPosition(v);
        SyncControls();
        view_->update();
    });
    WantFrame();
}

void TPlayerForm::WantFrame()
{
    // Once closeEvent() has set closed_, requests are dropped. Otherwise a SyncControls() that
    // runs late would start the idle driver again.
    if (!closed_)
        idle_->Want();
}

bool TPlayerForm::IdleHandlerRunning() const { return idle_->Running(); }

// The view is a child widget, deleted by the QWidget destructor, which runs after model_ is gone.
// Without detaching the scene here, the view would hold a pointer to a destroyed object in
// between.
TPlayerForm::~TPlayerForm()
{
    idle_->Stop();
    timer1_->stop();
    // The view lets go of the scene before the model destroys it.
    view_->SetScene(nullptr);
}

// Finds items in submenus too: add() makes popup_ the parent of each action, whichever menu shows
// it. An unknown name gives null.
QAction* TPlayerForm::item(const char* name) const { return popup_->findChild<QAction*>(name); }

// The pointers are borrowed, so the dialogs must live as long as the window may open them. Null is
// allowed; the click handlers test for it.
void TPlayerForm::SetDialogs(builder::TForm2* form2, TForm9* form9, TForm3* form3)
{
    form2_ = form2;
    form9_ = form9;
    form3_ = form3;
}

void TPlayerForm::BuildPopup()
{
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu1");
    auto add = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> handler,
                      bool checkable = false) {
        auto* a = new QAction(caption, popup_);
        a->setObjectName(name);
        a->setCheckable(checkable);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] {
            // Qt has already toggled a checkable item when `triggered` arrives. SyncControls()
            // then sets the mark to what the model says, so a command the model did not carry out
            // leaves no wrong mark.
            handler();
            SyncControls();
            view_->update();
        });
        return a;
    };
    auto separator = [this](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(name); };
    PlayerModel& m = *model_;
    // Makes the handler for one display model, 0 to 5 in the items below, run under the wait
    // cursor. Capturing the reference `m` refers to the model itself, not to this local name, so
    // the handlers stay valid after BuildPopup() returns.
    auto model = [this, &m](int item) { return [this, &m, item] { WithHourglass([&m, item] { m.SetDisplayModel(item); }); }; };

    add(popup_, "N54", "选取", [&m] { m.N54Click(); }, true);
    separator(popup_, "N53");
    add(popup_, "N43", "放大", [&m] { m.N43Click(); });
    add(popup_, "N44", "缩小", [&m] { m.N44Click(); });
    separator(popup_, "N45");
    QMenu* rotate = popup_->addMenu("旋转");
    rotate->menuAction()->setObjectName("Z1");
    add(rotate, "Y1", "绕Y轴", [&m] { m.StartAutoRotation(PlayerAxis::Y); });
    add(rotate, "X1", "绕X轴", [&m] { m.StartAutoRotation(PlayerAxis::X); });
    add(rotate, "Z2", "绕Z轴", [&m] { m.StartAutoRotation(PlayerAxis::Z); });
    add(rotate, "N65", "停止", [&m] { m.N65Click(); });
    add(popup_, "N5", "特殊旋转", [&m] { m.N5Click(); }, true);
    add(popup_, "N6", "整体移动", [&m] { m.N6Click(); }, true);
    separator(popup_, "N46");
    add(popup_, "N64", "恢复初始状态", [&m] { m.N64Click(); });
    separator(popup_, "N29");
    QMenu* models = popup_->addMenu("模型");
    models->menuAction()->setObjectName("N49");
    QMenu* ballStick = models->addMenu("球棍模型");
    ballStick->menuAction()->setObjectName("N50");
    add(ballStick, "N3", "Ⅰ型", model(0));
    add(ballStick, "N4", "Ⅱ型", model(1));
    add(models, "N51", "比例模型", model(2));
    add(models, "N76", "框架模型", model(3));
    QMenu* symbols = models->addMenu("字符模型");
    symbols->menuAction()->setObjectName("N47");
    add(symbols, "N48", "三维字符", model(4));
    add(symbols, "N58", "平面字符", model(5));
    separator(popup_, "N52");
    add(popup_, "N55", "删除碳原子", [&m] { m.N55Click(); });
    separator(popup_, "N56");
    add(popup_, "N61", "环境设置", [this] { N61Click(); });
    add(popup_, "N7", "字体设置", [this] { N7Click(); });
    add(popup_, "N1", "精度设置", [this] { N1Click(); });
    add(popup_, "N2", "关于Tesmora", [this] { N2Click(); });
    add(popup_, "N95", "退出", [this] { close(); });
    // Looked up after the items are added, since SyncControls() uses these pointers without a null
    // test.
    n54_ = item("N54");
    n5_ = item("N5");
    n6_ = item("N6");
    n43_ = item("N43");
    n44_ = item("N44");
}

void TPlayerForm::WithHourglass(const std::function<void()>& command)
{
    // The destructor brings the old cursor back on leaving the function, even when the command
    // throws. Override cursors are stacked, so each set needs its own restore.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Restore restore;
    // Returns the focus to the hidden edit box, whose event filter passes keys on to the model.
    edit1_->setFocus();
    command();
}

void TPlayerForm::N61Click()
{
    if (form2_) {
        form2_->Fill();
        form2_->exec();
    }
    // Runs however the dialog was closed, as the result of exec() is not used, and also when there
    // is no dialog.
    model_->ApplySettings();
}

void TPlayerForm::N7Click()
{
    const SceneFont current = model_->LabelFontRef().font;
    QFont font(QString::fromStdString(current.Name));
    font.setPointSize(current.Size);
    font.setBold(current.Bold);
    font.setItalic(current.Italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this, "字体设置");
    // On cancel the label font stays as it was and the scene is not rebuilt.
    if (!ok)
        return;
    SceneFont f;
    f.Name = chosen.family().toStdString();
    // Qt gives a point size of -1 for a font whose size is set in pixels; the current size is kept
    // then. With 12 as the current size, a chosen font reporting -1 stays at 12.
    f.Size = chosen.pointSize() > 0 ? chosen.pointSize() : current.Size;
    f.Bold = chosen.bold();
    f.Italic = chosen.italic();
    // Stored before the rebuild, so the scene is made again with the new font already in place.
    model_->LabelFontRef().font = f;
    WithHourglass([this] { model_->RebuildScene(); });
}

void TPlayerForm::N1Click()
{
    // Hands over the display settings and two callbacks: one shows the dialog, if there is one,
    // and the other passes the model change to RebuildScene() so that it is made as part of the
    // rebuild.
    RunPrecisionCommand(
        model_->Display(), [this] { if (form9_) form9_->exec(); },
        [this](const std::function<void()>& changeModel) { model_->RebuildScene(changeModel); });
}

void TPlayerForm::N2Click()
{
    if (form3_)
        form3_->exec();
}

// Copies state one way, from the model to the widgets, and may be called at any time after the
// constructor. UpdateIdleStates() comes before the menu states are read.
void TPlayerForm::SyncControls()
{
    model_->UpdateIdleStates();
    WantFrame();
    const MenuStates& s = model_->Menu();
    n54_->setChecked(s.selectChecked);
    n5_->setChecked(s.turnChecked);
    n6_->setChecked(s.moveChecked);
    n43_->setEnabled(s.zoomInEnabled);
    n44_->setEnabled(s.zoomOutEnabled);

    const ScrollBarState& bar = model_->Scroll();
    {
        // setValue() would otherwise emit valueChanged, whose handler sets the model's scroll
        // position and calls this method again. The inner block ends the blocking right after the
        // value is set.
        QSignalBlocker block(scrollBar_);
        scrollBar_->setValue(bar.position);
    }
    scrollBar_->setEnabled(bar.enabled);
    scrollBar_->setVisible(bar.visible);

    // The cursor is set on the view only when it differs from the one shown last, as this method
    // runs on each idle tick.
    if (shownCursor_ != model_->Cursor()) {
        shownCursor_ = model_->Cursor();
        switch (*shownCursor_) {
        case PlayerCursor::Default: view_->unsetCursor(); break;
        case PlayerCursor::Flat: view_->setCursor(flatCursor_); break;
        case PlayerCursor::Hold: view_->setCursor(holdCursor_); break;
        }
    }
    // start() on a running QTimer begins its interval anew. Without the isActive() test, calls
    // that come faster than every 50 ms would keep putting off the tick.
    if (model_->TimerRunning() && !timer1_->isActive())
        timer1_->start();
    else if (!model_->TimerRunning() && timer1_->isActive())
        timer1_->stop();
}

bool TPlayerForm::IdleTick()
{
    // Lets the model take one step, then shows its new state. The view is repainted only if the
    // step asks for it, and the driver gets the same answer.
    const bool render = model_->Idle();
    SyncControls();
    if (render)
        view_->update();
    return render;
}

void TPlayerForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt shows a window again after it was minimised: the start-up work
    // runs for the first showing only.
    if (showHandled_)
        return;
    showHandled_ = true;
    // Deferred to the event loop, so the show event is finished before the start-up work begins.
    QTimer::singleShot(0, this, &TPlayerForm::FormShow);
}

void TPlayerForm::FormShow()
{
    // Loaded before SyncControls(), which sets a cursor once per change: one loaded later would
    // not reach the view until the model's cursor changed again.
    flatCursor_ = builder::FlatCursor();
    holdCursor_ = builder::HoldCursor();
    edit1_->setFocus();
    const StartResult r = model_->Show(executablePath);
    SyncControls();
    view_->update();
    // The optional callback gets the start result after the controls already show the state Show()
    // left.
    if (afterStart)
        afterStart(r);
}

void TPlayerForm::closeEvent(QCloseEvent* e)
{
    // Set first, so no frame request gets through from here on. The timer and the idle driver are
    // stopped before the model is closed, so neither steps a closed model.
    closed_ = true;
    idle_->Stop();
    timer1_->stop();
    model_->Close();
    QWidget::closeEvent(e);
}

void TPlayerForm::KeyDown(int qtKey)
{
    // Keys without a case below still reach the model, as Other. No repaint is asked for directly;
    // SyncControls() requests a frame through WantFrame().
    PlayerKey key = PlayerKey::Other;
    switch (qtKey) {
    case Qt::Key_A: key = PlayerKey::A; break;
    case Qt::Key_S: key = PlayerKey::S; break;
    case Qt::Key_Space: key = PlayerKey::Space; break;
    case Qt::Key_Up: key = PlayerKey::Up; break;
    case Qt::Key_Down: key = PlayerKey::Down; break;
    case Qt::Key_Left: key = PlayerKey::Left; break;
    case Qt::Key_Right: key = PlayerKey::Right; break;
    default: break;
    }
    model_->KeyDown(key);
    SyncControls();
}

void TPlayerForm::keyPressEvent(QKeyEvent* e) { KeyDown(e->key()); }

bool TPlayerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit1_ && event->type() == QEvent::KeyPress) {
        KeyDown(static_cast<QKeyEvent*>(event)->key());
        // Returning true keeps the key from the edit box. Otherwise a key the box ignores would
        // travel on to this window, and keyPressEvent() would handle it a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

PlayerForms CreatePlayerForms()
{
    PlayerForms forms;
    // The main window comes first because two of the dialogs are built on its model's Display().
    // The returned struct owns all four forms, while the window receives plain pointers to the
    // dialogs.
    forms.main = std::make_unique<TPlayerForm>();
    forms.form2 = std::make_unique<builder::TForm2>(forms.main->model().Display(),
                                                    std::make_unique<builder::PlainColourPreview>());
    forms.form9 = std::make_unique<TForm9>(forms.main->model().Display());
    forms.form3 = std::make_unique<TForm3>();
    forms.main->SetDialogs(forms.form2.get(), forms.form9.get(), forms.form3.get());
    return forms;
}

} // namespace tesmora::player
