/*
 * Main window that joins Qt to the laboratory controller. Mouse events, menu actions and tool
 * buttons go to ctl_, which works on the shared lab_ and its own window state; sync() then copies
 * that state to the widgets and sets the run timer. A menu command makes a round trip:
 * run_command() gives it to the controller, which holds this window as its host and can hand it
 * back to command() for the document commands. The constructor builds the parts in order of
 * dependence, while the first showEvent() starts the controller's form and creates scripting_,
 * which is null until then.
 */
#include "lab/app/LabWindow.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "lab/app/LabForms.h"
#include "lab/app/RedrawPainter.h"
#include "lab/app/ToolBox.h"
#include "lab/library/AddYpForm.h"
#include "lab/library/LabDialogs.h"
#include "lab/script/LabScripting.h"
#include "lab/app/ToolGlyphs.h"
#include "lab/draw/BenchCanvas.h"
#include "modelfile/SuiteSettings.h"

namespace tesmora::lab {

// The apparatus-variant palette: one row of buttons beside the pressed tool
// button; clicking outside it hides it without changing the tool.
class VariantPalette : public QFrame {
public:
    // The rows are built once, as panels stacked in one popup, and open_row later brings one of
    // them to the top. Qt::Popup makes a click outside close the palette.
    VariantPalette(QWidget* owner, const std::string& app_dir, std::function<void(int, int)> chosen)
        : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint), chosen_(std::move(chosen))
    {
        setObjectName("Sub_Vessel_Form");
        const auto rows = palette_rows();
        for (size_t r = 0; r < rows.size(); ++r) {
            auto* panel = new QWidget(this);
            panel->setObjectName(QString("Panel%1").arg(r + 1));
            panel->setGeometry(0, static_cast<int>(r) * 30, rows[r].width(), kToolButtonSize);
            for (size_t k = 0; k < rows[r].buttons.size(); ++k) {
                const PaletteButton& pb = rows[r].buttons[k];
                auto* b = new QToolButton(panel);
                b->setObjectName(QString::fromUtf8(pb.name.data(), static_cast<int>(pb.name.size())));
                b->setGeometry(static_cast<int>(k) * kToolButtonSize, 0, kToolButtonSize, kToolButtonSize);
                b->setAutoRaise(true);
                b->setToolTip(QString::fromUtf8(pb.hint.data(), static_cast<int>(pb.hint.size())));
                b->setIcon(tool_glyph(pb.glyph, app_dir));
                b->setIconSize(QSize(21, 21));
                // The row is passed on counted from 1 and the index within the row from 0, so the
                // second button of the first row reports (1, 1).
                const int row = static_cast<int>(r) + 1, index = static_cast<int>(k);
                connect(b, &QToolButton::clicked, this, [this, row, index] {
                    // The popup is hidden before the callback, so it no longer holds the mouse and
                    // keyboard while the controller acts on the choice.
                    hide();
                    chosen_(row, index);
                });
                buttons_.push_back(b);
            }
            panels_.push_back(panel);
        }
    }

    // Shows row `row` (1..9) only, one button row high, at `place` (global).
    void open_row(int row, QPoint place)
    {
        // An unknown row leaves the palette as it was, whether open or hidden.
        const PaletteRow* r = palette_row(row);
        if (!r)
            return;
        // The wanted panel moves to the top and the others to y = 80, outside a window that is
        // only one button high. For row 3, panels_[2] gets y = 0.
        for (size_t k = 0; k < panels_.size(); ++k)
            panels_[k]->move(0, static_cast<int>(k) + 1 == row ? 0 : 80);
        shown_row_ = row;
        setFixedSize(r->width(), kToolButtonSize);
        move(place);
        show();
        raise();
    }
    // Gives 0 while the palette is hidden, although shown_row_ still holds the last row opened.
    int shown_row() const { return isVisible() ? shown_row_ : 0; }
    // The index runs through the buttons of all rows in building order, not within one row: if the
    // first row has 4 buttons, index 4 is the first button of the second row.
    QToolButton* button(int index) const { return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(index)] : nullptr; }

private:
    std::function<void(int, int)> chosen_;
    std::vector<QWidget*> panels_;
    std::vector<QToolButton*> buttons_;
    int shown_row_ = 0;
};

// The window as the document commands see it.
class WindowCommandHost : public LabCommandHost {
public:
    // Only references are kept, so the window, controller and document must outlive this object.
    WindowCommandHost(LabWindow& w, LabController& ctl, LabDocument& doc) : w_(w), ctl_(ctl), doc_(doc) {}
    bool bench_touched() const override { return ctl_.bench_touched(); }
    void stop_run() override { ctl_.stop(); }
    void prepar() override { ctl_.prepar(); }
    void redraw() override
    {
        // The controller paints into its bench bitmap first; bench_changed then makes the canvas
        // fit and show it. In the other order the screen could get the old picture.
        ctl_.redraw();
        w_.bench_changed();
    }
    void align_image() override { w_.align_bench(); }
    void reset_zoom_buttons() override { ctl_.reset_zoom_buttons(); }
    void experiment_replaced() override
    {
        // The pictures of a document are looked for beside it.
        ctl_.set_doc_path(doc_.doc_path);
        ctl_.experiment_replaced();
    }
    const QImage bench_picture() const override { return ctl_.bench().image(); }
    std::array<int, 2> down_point() const override { return ctl_.down_point(); }
    void delete_selection() override { ctl_.delete_selection(); }
    void load_pictures(int i) override { ctl_.load_pictures(i); }

private:
    LabWindow& w_;
    LabController& ctl_;
    LabDocument& doc_;
};

namespace {

// A string_view need not end in a null character, so the length is passed along.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

Qt::CursorShape Shape(Cursor c)
{
    switch (c) {
    case Cursor::HandPoint: return Qt::PointingHandCursor;
    case Cursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case Cursor::SizeNESW: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

MouseButton Button(Qt::MouseButton b)
{
    // Buttons other than left and right, such as the side buttons of a mouse, count as the middle
    // one.
    return b == Qt::LeftButton ? MouseButton::Left : (b == Qt::RightButton ? MouseButton::Right : MouseButton::Middle);
}

} // namespace

LabWindow::LabWindow(std::string app_dir, std::string startup_doc, QWidget* parent)
    : QMainWindow(parent), app_dir_(std::move(app_dir)), startup_doc_(std::move(startup_doc))
{
    setWindowTitle(kLabTitle);
    setObjectName("LabForm");
    // The controller is given a reference to the painter, so the painter exists first. The command
    // host in turn needs the controller and the document, and set_dialogs comes last because the
    // commands it builds take the document, host and desktop.
    painter_ = std::make_unique<RedrawPainter>(lab_);
    ctl_ = std::make_unique<LabController>(lab_, *this, *painter_);
    document_ = std::make_unique<LabDocument>(lab_);
    form5_ = create_add_reagent_dialog(lab_, this, [this] { ctl_->prepar(); });
    cmd_host_ = std::make_unique<WindowCommandHost>(*this, *ctl_, *document_);
    desktop_ = std::make_unique<QtLabDesktop>();
    set_dialogs(std::make_unique<QtLabDialogs>(this, app_dir_));

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    panel1_ = new QWidget(central);
    panel1_->setObjectName("Panel1");
    panel1_->setFixedHeight(kToolBarHeight);
    outer->addWidget(panel1_);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addLayout(row, 1);
    panel2_ = new QFrame(central);
    panel2_->setObjectName("Panel2");
    static_cast<QFrame*>(panel2_)->setFrameShape(QFrame::Box);
    panel2_->setFixedWidth(kToolBoxWidth);
    row->addWidget(panel2_);
    scroll_ = new QScrollArea(central);
    scroll_->setObjectName("ScrollBox1");
    scroll_->setWidgetResizable(false);
    canvas_ = new BenchCanvas();
    canvas_->setObjectName("Image1");
    // The canvas gets a pointer to the controller's own bitmap, so repainting the bench needs no
    // new call here, only a canvas update.
    canvas_->show_source(&ctl_->bench()); // the controller paints, the canvas shows it
    // The canvas was made without a parent; setWidget gives it to the scroll area, which then
    // deletes it.
    scroll_->setWidget(canvas_);
    row->addWidget(scroll_, 1);
    setCentralWidget(central);

    build_menus();
    build_tool_bar();
    build_tool_box();
    // The status bar shows only while a run is recorded.
    statusBar()->setObjectName("StatusBar1");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->hide();

    // The pattern of the input handlers: the controller acts first, then sync() shows what it
    // changed, including a run that has just started and needs the timer.
    canvas_->OnMouseDown = [this](const MouseArgs& a) {
        ctl_->mouse_down(Button(a.button), a.x, a.y);
        sync();
    };
    canvas_->OnMouseMove = [this](const MouseArgs& a) {
        ctl_->mouse_move(a.x, a.y);
        sync();
    };
    canvas_->OnMouseUp = [this](const MouseArgs& a) {
        ctl_->mouse_up(Button(a.button), a.x, a.y);
        sync();
    };
    canvas_->OnDblClick = [this] {
        ctl_->double_click();
        sync();
    };
    canvas_->OnGetHintStr = [this](QPoint p) {
        if (!ctl_->state().hints_on)
            return std::string();
        std::string text = ctl_->hint_text(p.x(), p.y());
        // The cursor is set after the hint query, so a shape chosen during that query shows at
        // once without a full sync().
        canvas_->setCursor(Shape(ctl_->state().cursor));
        return text;
    };
    canvas_->OnHintChanged = [this](QPoint p) { return ctl_->hint_changed(p.x(), p.y()); };

    // The run loop wakes when its next pass can take a step, not before.
    run_timer_.setTimerType(Qt::PreciseTimer);
    // Single shot, so each pass sets the delay to the next one anew and a slow pass cannot make
    // timeouts pile up.
    run_timer_.setSingleShot(true);
    connect(&run_timer_, &QTimer::timeout, this, [this] {
        // Most passes change nothing the widgets show (and many take no
        // step at all): the widgets are brought up to date only when
        // something they show changed.
        auto shown = [this] {
            // The tuple holds copies of the values, so the one taken before app_idle() keeps the
            // old state for the comparison.
            return std::tuple(ctl_->state(), lab_.exp.run_state, lab_.exp.zoom, ctl_->pressed_tool());
        };
        const auto before = shown();
        ctl_->app_idle();
        if (shown() != before)
            sync();
        // The sync() above may already have started the timer, and starting it again would restart
        // its delay. When the controller wants no more passes the chain ends here, and a later
        // sync() starts it again.
        if (ctl_->wants_idle() && !run_timer_.isActive())
            run_timer_.start(ctl_->idle_due_ms());
    });
    QPalette pal = QMainWindow::palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Midlight));
    setPalette(pal);
}

// Defined here, where WindowCommandHost and the included dialog types are complete, as a
// unique_ptr needs in order to delete its object.
LabWindow::~LabWindow() = default;

void LabWindow::set_dialogs(std::unique_ptr<LabDialogs> dialogs)
{
    // The commands work with the current dialogs, so they are destroyed before those dialogs are
    // replaced, then built again on the new ones. The document, command host and desktop must
    // exist by then.
    cmd_.reset();
    dialogs_ = std::move(dialogs);
    cmd_ = std::make_unique<LabCommands>(lab_, *document_, *cmd_host_, *dialogs_, *desktop_);
}

void LabWindow::set_painter(std::unique_ptr<WorkbenchPainter> painter)
{
    // The window owns the painter and the controller only borrows it, so the controller is given
    // the new one right after the old one is destroyed, with no painting in between.
    painter_ = std::move(painter);
    ctl_->set_painter(*painter_);
}

// Finds main menu actions only. A command that exists just in a pop-up or on the tool bar, such as
// Cmd::Pour or Cmd::ZoomIn, gives null.
QAction* LabWindow::action(Cmd cmd) const
{
    const auto it = actions_.find(cmd);
    return it == actions_.end() ? nullptr : it->second;
}

QToolButton* LabWindow::tool_button(int index) const
{
    return index >= 0 && index < static_cast<int>(tools_.size()) ? tools_[static_cast<size_t>(index)] : nullptr;
}

QToolButton* LabWindow::bar_button(Cmd cmd) const
{
    const auto it = bar_buttons_.find(cmd);
    return it == bar_buttons_.end() ? nullptr : it->second;
}

QWidget* LabWindow::variant_palette() const { return variant_palette_; }

QToolButton* LabWindow::palette_button(int index) const { return variant_palette_ ? variant_palette_->button(index) : nullptr; }

// Builds the main menu and both pop-ups from the tables of LabMenus. Only main menu actions enter
// actions_, so a command that also stands in a pop-up keeps its main menu action there.
void LabWindow::build_menus()
{
    for (const MenuDef& m : main_menu()) {
        QMenu* menu = menuBar()->addMenu(Q(m.caption));
        for (const MenuEntry& e : m.items) {
            if (e.separator) {
                QAction* s = menu->addSeparator();
                s->setVisible(!e.hidden);
                continue;
            }
            QAction* a = menu->addAction(Q(e.caption));
            if (!e.shortcut.empty())
                a->setShortcut(QKeySequence(Q(e.shortcut)));
            a->setCheckable(e.checkable);
            a->setChecked(e.checked);
            // The command is copied for the handler, since the loop variable is gone by the time
            // the action is triggered.
            const Cmd cmd = e.cmd;
            connect(a, &QAction::triggered, this, [this, cmd] { run_command(cmd); });
            actions_[cmd] = a;
            if (m.caption == "编辑(&E)")
                edit_actions_.push_back(a);
        }
        if (m.caption == "工具(&T)") {
            // Menu_toolClick: the library editors only while stopped.
            connect(menu, &QMenu::aboutToShow, this, [this] {
                for (Cmd c : {Cmd::ReagentEditor, Cmd::EquationEditor})
                    action(c)->setEnabled(ctl_->enabled(c));
            });
        }
        if (m.caption == "编辑(&E)") {
            // The states are set when the menu opens and put back after it
            // closes, so that a shortcut always reaches the command, which
            // decides again from the selection of that moment.
            connect(menu, &QMenu::aboutToShow, this, [this] {
                const EditStates s = ctl_->edit_states();
                action(Cmd::Copy)->setEnabled(s.copy);
                action(Cmd::Cut)->setEnabled(s.cut);
                action(Cmd::Paste)->setEnabled(s.paste);
                action(Cmd::Delete)->setEnabled(s.del);
                action(Cmd::Property)->setEnabled(s.property);
                // This one is not switched on again when the menu closes: sync() keeps its state,
                // whereas the five editing commands are set only by this menu's handlers.
                action(Cmd::LabSettings)->setEnabled(ctl_->state().doc_commands_enabled);
            });
            connect(menu, &QMenu::aboutToHide, this, [this] {
                for (Cmd c : {Cmd::Copy, Cmd::Cut, Cmd::Paste, Cmd::Delete, Cmd::Property})
                    action(c)->setEnabled(true);
            });
        }
    }
    popup1_ = new QMenu(this);
    popup1_->setObjectName("PopupMenu1");
    for (const MenuEntry& e : popup_menu1()) {
        // Separators are stored in popup1_items_ too, because apply_popup_states finds each item
        // by its position and a skipped one would shift those after it.
        QAction* a = e.separator ? popup1_->addSeparator() : popup1_->addAction(Q(e.caption));
        a->setCheckable(e.checkable);
        a->setVisible(!e.hidden);
        if (!e.separator) {
            const Cmd cmd = e.cmd;
            connect(a, &QAction::triggered, this, [this, cmd] { run_command(cmd); });
        }
        popup1_items_.push_back(a);
    }
    connect(popup1_, &QMenu::aboutToShow, this, [this] { apply_popup_states(); });
    popup2_ = new QMenu(this);
    popup2_->setObjectName("PopupMenu2");
    for (const MenuEntry& e : popup_menu2()) {
        QAction* a = popup2_->addAction(Q(e.caption));
        const Cmd cmd = e.cmd;
        connect(a, &QAction::triggered, this, [this, cmd] { run_command(cmd); });
    }
    connect(popup2_, &QMenu::aboutToShow, this, [this] { apply_popup_states(); });
}

void LabWindow::apply_popup_states()
{
    const PopupStates s = ctl_->popup_states();
    // The state at index i belongs to the action at index i; the double bound stops at the shorter
    // of the two lists.
    for (size_t i = 0; i < s.size() && i < popup1_items_.size(); ++i) {
        QAction* a = popup1_items_[i];
        a->setVisible(s[i].visible);
        a->setEnabled(s[i].enabled);
        if (a->isCheckable())
            a->setChecked(s[i].checked);
        // The caption comes from the controller as well, so the text in the menu table lasts only
        // until the pop-up first opens.
        if (!a->isSeparator())
            a->setText(QString::fromStdString(s[i].caption));
    }
}

// The buttons sit at fixed places, each 28 wide: those at 4, 32, 60 and 88 touch, then 88 + 28 =
// 116 leaves a gap of 8 before the next group at 124. A button placed between them means moving
// those to its right.
void LabWindow::build_tool_bar()
{
    struct BarButton {
        const char* name;
        const char* hint;
        Cmd cmd;
        int x;
    };
    static const BarButton kBar[] = {
        {"SpeedButton_new", "新建实验", Cmd::New, 4},     {"SpeedButton_open", "打开实验", Cmd::Open, 32},
        {"SpeedButton_save", "保存实验", Cmd::Save, 60},  {"SpeedButton_print", "打印", Cmd::Print, 88},
        {"SpeedButton19", "运行", Cmd::Run, 124},         {"SpeedButton20", "停止", Cmd::Stop, 152},
        {"SpeedButton21", "暂停", Cmd::Pause, 180},       {"SpeedButton28", "放大", Cmd::ZoomIn, 216},
        {"SpeedButton29", "缩小", Cmd::ZoomOut, 244},
    };
    for (const BarButton& bb : kBar) {
        auto* b = new QToolButton(panel1_);
        b->setObjectName(bb.name);
        b->setToolTip(QString::fromUtf8(bb.hint));
        b->setIcon(command_glyph(bb.cmd));
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(true);
        b->setGeometry(bb.x, 2, 28, 28);
        // A click toggles the pause button by itself; sync() then sets it from pause_down, so it
        // shows the controller's state even if the click had no effect.
        b->setCheckable(bb.cmd == Cmd::Pause);
        const Cmd cmd = bb.cmd;
        connect(b, &QToolButton::clicked, this, [this, cmd] { run_command(cmd); });
        bar_buttons_[bb.cmd] = b;
    }
}

// Makes the palette first, then one checkable button for each tool. A button's place in tools_,
// its id in the group and the index given to the controller are the same number, so pressed_tool()
// can be used directly as an index into tools_.
void LabWindow::build_tool_box()
{
    variant_palette_ = new VariantPalette(this, app_dir_, [this](int row, int index) {
        ctl_->palette_button(row, index);
        sync();
    });
    tool_group_ = new QButtonGroup(panel2_);
    tool_group_->setExclusive(true);
    const auto buttons = tool_buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ToolButton& tb = buttons[i];
        auto* b = new QToolButton(panel2_);
        b->setObjectName(Q(tb.name));
        b->setGeometry(tb.x, tb.y, i == 0 ? 50 : kToolButtonSize, kToolButtonSize);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setToolTip(Q(tb.hint));
        // The first button is the selection tool, which is also wider. A tool with neither a
        // picture nor a tube shape gets its glyph by its hint text, so changing that hint can
        // change the icon.
        b->setIcon(i == 0                                             ? select_glyph()
                  : tb.glyph.picture.empty() && !tb.glyph.tube_shape ? courseware_glyph(tb.hint)
                                                                     : tool_glyph(tb.glyph, app_dir_));
        b->setIconSize(QSize(21, 21));
        const int index = static_cast<int>(i);
        // A button with a palette row gets no clicked handler: eventFilter takes its press and
        // opens the row, and the tool is set only when a variant is chosen.
        if (tb.palette_row != 0) {
            const int row = tb.palette_row;
            // Any mouse button opens the row, on the press.
            b->installEventFilter(this);
            b->setProperty("palette_row", row);
        } else {
            connect(b, &QToolButton::clicked, this, [this, index] {
                ctl_->tool_button(index);
                sync();
            });
        }
        tools_.push_back(b);
        tool_group_->addButton(b, index);
    }
    tools_[0]->setChecked(true);
    // Whatever toggled a button, the pressed one is the active tool's.
    connect(tool_group_, &QButtonGroup::idClicked, this, [this] { sync(); });
}

bool LabWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        auto* b = qobject_cast<QToolButton*>(watched);
        // A button without the property gives an invalid QVariant, whose toInt() is 0, so its
        // press goes on to the normal handling.
        const int row = b ? b->property("palette_row").toInt() : 0;
        if (row > 0) {
            open_palette(row, b);
            // Swallowing the press keeps the button from becoming checked, which in an exclusive
            // group would release the active tool's button.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void LabWindow::open_palette(int row, QToolButton* b)
{
    // The opener sets no tool: the active tool's button stays pressed until
    // a variant is chosen.
    variant_palette_->open_row(row, b->mapToGlobal(QPoint(b->width(), 0)));
}

void LabWindow::run_command(Cmd cmd)
{
    if (cmd == Cmd::ToolsBar || cmd == Cmd::VesselBar) {
        ctl_->command(cmd);
        // Showing or hiding a bar changes the room left for the bench, so sync() applies the new
        // panel sizes before the controller lays out again.
        sync();
        ctl_->form_resize();
        return;
    }
    ctl_->command(cmd);
    sync();
}

// Brings the widgets in line with the controller and the run timer with its wishes. It can be
// called at any time after construction and as often as needed; callers run it after handing
// something to the controller.
void LabWindow::sync()
{
    const WindowState& s = ctl_->state();
    canvas_->setCursor(Shape(s.cursor));
    for (Cmd c : {Cmd::New, Cmd::Open, Cmd::BrowseOpen, Cmd::Save, Cmd::SaveAs, Cmd::OutputAnimation, Cmd::Compile,
                  Cmd::Courseware, Cmd::LabSettings})
        if (QAction* a = action(c))
            a->setEnabled(s.doc_commands_enabled);
    for (Cmd c : {Cmd::ReagentEditor, Cmd::EquationEditor})
        if (QAction* a = action(c))
            a->setEnabled(ctl_->enabled(c));
    // Indexing with [] would insert a null button for a command absent from the bar, so the
    // commands used here must also stand in kBar.
    for (Cmd c : {Cmd::New, Cmd::Open, Cmd::Save})
        bar_buttons_[c]->setEnabled(s.doc_commands_enabled);
    if (s.status.empty()) {
        if (!statusBar()->isHidden())
            statusBar()->hide();
    } else {
        statusBar()->showMessage(QString::fromStdString(s.status));
        statusBar()->show();
    }
    bar_buttons_[Cmd::Stop]->setEnabled(s.stop_enabled);
    bar_buttons_[Cmd::Pause]->setEnabled(s.pause_enabled);
    bar_buttons_[Cmd::Pause]->setChecked(s.pause_down);
    bar_buttons_[Cmd::ZoomIn]->setEnabled(s.zoom_in_enabled);
    bar_buttons_[Cmd::ZoomOut]->setEnabled(s.zoom_out_enabled);
    action(Cmd::ToolsBar)->setChecked(s.tools_bar);
    action(Cmd::VesselBar)->setChecked(s.vessel_bar);
    panel1_->setFixedHeight(s.panel1_h);
    // A size of 0 stands for a switched-off bar, which is also hidden.
    panel1_->setVisible(s.panel1_h > 0);
    panel2_->setFixedWidth(s.panel2_w);
    panel2_->setVisible(s.panel2_w > 0);
    // One exclusive group: checking the active tool's button releases the
    // one pressed before.
    const int down = ctl_->pressed_tool();
    if (down >= 0 && down < static_cast<int>(tools_.size()) && !tools_[static_cast<size_t>(down)]->isChecked())
        tools_[static_cast<size_t>(down)]->setChecked(true);
    // No scroll bars at normal size, with a tolerance for rounding: a zoom of 1.005 counts as 1,
    // while 1.1 gets bars when needed unless the image is aligned.
    fit_scroll_bars(s.image_aligned || std::fabs(lab_.exp.zoom - 1.0) < 0.01);
    if (ctl_->wants_idle()) {
        // A timer that is already running is left alone; otherwise frequent mouse moves, which
        // each end here, would keep pushing the next step of the run back.
        if (!run_timer_.isActive())
            run_timer_.start(ctl_->idle_due_ms());
    } else {
        run_timer_.stop();
    }
}

void LabWindow::fit_scroll_bars(bool fits)
{
    scroll_->setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void LabWindow::align_bench()
{
    // The scroll bars of a zoomed workbench go first, so that the workbench
    // takes the whole scroll area, as at start-up.
    fit_scroll_bars(true);
    ctl_->align_image();
}

BenchSize LabWindow::scroll_area()
{
    // The viewport, not the scroll area itself, gives the room the bench can really use, without
    // frame and scroll bars.
    const QSize s = scroll_->viewport()->size();
    return {s.width(), s.height()};
}

void LabWindow::bench_changed()
{
    canvas_->fit_source();
    canvas_->update();
}

void LabWindow::bench_area_changed(const LabRect& area)
{
    // A running experiment's picture changes only where something moves:
    // only those pixels go to the screen.
    canvas_->fit_source();
    if (!area.empty())
        canvas_->update(QRect(area.left, area.top, area.width(), area.height()));
}

void LabWindow::show_drop_frame(const DropFrame& f)
{
    // Only the few pixels of the drop (and of the last frame's, which the
    // controller has put back) reach the screen.
    const QRect box(f.box.left - 1, f.box.top - 1, f.box.right - f.box.left + 2, f.box.bottom - f.box.top + 2);
    // repaint() draws at once, where update() would merge several frames into one. Frame 0 has no
    // earlier frame of the same drop to wipe out, so last_drop_box_ is left aside.
    canvas_->repaint(f.frame == 0 ? box : box.united(last_drop_box_));
    last_drop_box_ = box;
    // The short pause paces the frames, and it blocks the user interface thread while it lasts.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void LabWindow::popup(int menu)
{
    QMenu* m = menu == 2 ? popup2_ : popup1_;
    // exec() returns only after the menu has closed, so sync() also covers changes made while it
    // was open.
    m->exec(QCursor::pos());
    sync();
}

std::string LabWindow::open_picture_file(const std::string& folder)
{
    // A cancelled dialog gives a null QString and so an empty path.
    const QString f = QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(folder),
                                                   "图片文件 (*.bmp);;图片文件(*.jpg)");
    return f.toStdString();
}

std::optional<TColor> LabWindow::choose_color(TColor current)
{
    const QColor c = QColorDialog::getColor(QColor(color_r(current), color_g(current), color_b(current)), this);
    if (!c.isValid())
        return std::nullopt;
    return rgb(c.red(), c.green(), c.blue());
}

void LabWindow::start_animation_command()
{
    const std::string command = LoadSuiteSettings().animationCommand;
    if (command.empty())
        return;
    // Splits at spaces but keeps quoted parts together, without a shell: tool -a "b c" becomes
    // tool, -a and b c. A command of blanks alone gives an empty list, hence the second check.
    QStringList parts = QProcess::splitCommand(QString::fromStdString(command));
    if (parts.isEmpty())
        return;
    const QString program = parts.takeFirst();
    // The program runs on its own, with the program folder as its working directory, and goes on
    // after the window closes.
    QProcess::startDetached(program, parts, QString::fromStdString(app_dir_));
}

// --- The experiment programs -----------------------------------------------------

void LabWindow::end_program()
{
    // Set before close(), so that closeEvent accepts at once and does not put the controller's
    // closing question.
    closing_ok_ = true;
    close();
    QApplication::exit(0);
}

void LabWindow::vessel_dialog(int page) { exec_vessel_dialog(lab_, form5_.get(), this, page); }

void LabWindow::add_reagent_dialog(int left) { exec_add_reagent(*form5_, left); }

// The qualifier is needed: the plain name would find this member function and call it without end.
void LabWindow::refresh_vessel_dialog(Laboratory& lab) { lab::refresh_vessel_dialog(lab); }

void LabWindow::annotation_editor()
{
    // There is no scripting object until the window has first been shown; a call before that does
    // nothing.
    if (scripting_)
        scripting_->annotation_dialog(lab_.exp.sel_index);
}

void LabWindow::button_dialog()
{
    if (scripting_)
        scripting_->button_dialog(lab_.exp.sel_index);
}

void LabWindow::curve_dialog()
{
    if (scripting_)
        scripting_->curve_dialog(lab_.exp.sel_index);
}

void LabWindow::library_editor(Cmd which)
{
    if (which == Cmd::ReagentEditor)
        exec_yp_editor(lab_, this);
    else
        exec_fcs_editor(lab_, this);
}

int LabWindow::exec_cx(Laboratory&, int k, zx& state)
{
    // The window's own laboratory is used, so the first argument is ignored. Without scripting the
    // result is 1.
    return scripting_ ? scripting_->exec_cx(k, state) : 1;
}

bool LabWindow::program_editor_on_error(int cx_index, int, const std::string& err_text)
{
    return scripting_ && scripting_->program_editor_on_error(cx_index, err_text);
}

// The run snapshot is kept by the document here, in place of the record copy in LabHost. Taking,
// checking and restoring must stay together on the document, since the two stores know nothing of
// each other.
void LabWindow::take_snapshot(Laboratory&) { document_->take_run_snapshot(); }

bool LabWindow::snapshot_possible(Laboratory&) { return document_->check_run_snapshot().ok(); }

void LabWindow::restore_snapshot(Laboratory&, const std::function<void()>& reload)
{
    document_->restore_run_snapshot(SnapshotAfter::Release);
    if (reload)
        reload();
}

// The host side of a command. The two program editors come first and repaint the bench when they
// close; if scripting_ is still null they fall through to the default branch and its message.
void LabWindow::command(Cmd cmd)
{
    if (scripting_ && (cmd == Cmd::VariableEditor || cmd == Cmd::ProgramEditor)) {
        if (cmd == Cmd::VariableEditor)
            scripting_->variable_editor();
        else
            scripting_->program_editor();
        ctl_->redraw();
        bench_changed();
        return;
    }
    LabCommands& c = *cmd_;
    switch (cmd) {
    case Cmd::New: c.new_experiment(); break;
    case Cmd::Open: c.open_experiment(); break;
    case Cmd::BrowseOpen: c.browse_open(); break;
    case Cmd::Save: c.save(); break;
    case Cmd::SaveAs: c.save_as(); break;
    case Cmd::SaveToPicture: c.save_bench_picture(); break;
    case Cmd::Compile: c.compile(); break;
    case Cmd::Courseware: c.courseware(); break;
    case Cmd::PrintSetup: c.print_setup(); break;
    case Cmd::Print: c.print(); break;
    case Cmd::LabSettings: c.lab_settings(); break;
    case Cmd::Copy: c.copy(); break;
    case Cmd::Cut: c.cut(); break;
    case Cmd::Paste: c.paste(); break;
    case Cmd::CopyPicture: c.copy_band_picture(); break;
    case Cmd::SavePicture: c.save_band_picture(); break;
    case Cmd::Calculator: c.calculator(); break;
    case Cmd::Help: c.show_help(); break;
    case Cmd::About: c.about(); break;
    case Cmd::HomePage: c.home_page(); break;
    case Cmd::UpdatePage: c.update_page(); break;
    case Cmd::MailToWorkGroup: c.mail_to_work_group(); break;
    // Returns at once, because a command that was not carried out cannot have changed the
    // document's path.
    default: LabHost::command(cmd); return;
    }
    after_document_command();
}

void LabWindow::after_document_command()
{
    // Compared before the controller takes over the new path; afterwards the two would be equal
    // and a replaced document would go unnoticed.
    const bool replaced = ctl_->doc_path() != document_->doc_path;
    ctl_->set_doc_path(document_->doc_path);
    // A program's outside-open question is asked again for another document.
    if (replaced && scripting_)
        scripting_->document_loaded();
}

bool LabWindow::save_document()
{
    const bool saved = cmd_->save();
    // Saving may give the document another path, so the controller is brought up to date whether
    // or not it succeeded.
    after_document_command();
    return saved;
}

bool LabWindow::document_unchanged() { return cmd_->unchanged_since_saved(); }

std::optional<uintmax_t> LabWindow::free_disk_space(const std::string& folder)
{
    // A probe that has been set replaces the real query, so the answer can be supplied from
    // outside.
    return free_space_probe_ ? free_space_probe_(folder) : LabHost::free_disk_space(folder);
}

bool LabWindow::open_experiment(const std::string& path)
{
    // A failed opening returns before the controller's path, the scripting and the widgets are
    // touched.
    if (!cmd_->open_experiment_file(path))
        return false;
    ctl_->set_doc_path(document_->doc_path);
    // Another document: a program's outside-open question is asked again.
    if (scripting_)
        scripting_->document_loaded();
    sync();
    return true;
}

void LabWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Qt sends a show event each time the window is shown again, but the start-up below must run
    // once only.
    if (shown_once_)
        return;
    shown_once_ = true;
    // The layout has given the viewport its real size only now, so the bench cannot be sized in
    // the constructor.
    canvas_->set_bench_size(scroll_area().w, scroll_area().h);
    ScriptWindow sw;
    // Through these functions a program works the window like a user: each run control is followed
    // by sync(), so buttons and timer keep up.
    sw.doc_path = [this] { return ctl_->doc_path(); };
    sw.run = [this] { ctl_->run(); sync(); };
    sw.stop = [this] { ctl_->stop(); sync(); };
    sw.pause = [this] { ctl_->pause(); sync(); };
    sw.open_experiment = [this](const std::string& p) { return open_experiment(p); };
    ctl_->form_show(app_dir_, startup_doc_, [this](const std::string& p) {
        // The path is taken over only after a successful opening, so a start document that cannot
        // be read leaves doc_path as it was.
        if (!document_->open_file(p, 1).ok())
            return false;
        document_->doc_path = p;
        return true;
    });
    // Created after form_show, so the start document is in place when document_loaded() is called.
    scripting_ = std::make_unique<LabScripting>(lab_, this, std::move(sw));
    scripting_->document_loaded();
    sync();
}

void LabWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Resize events before the first show are skipped, because the controller's form has not been
    // started yet.
    if (shown_once_) {
        ctl_->form_resize();
        sync();
    }
}

void LabWindow::closeEvent(QCloseEvent* e)
{
    if (closing_ok_ || ctl_->close_query()) {
        // Remembered, so that a second close event does not ask again; the timer is stopped so
        // that no further run step follows.
        closing_ok_ = true;
        run_timer_.stop();
        e->accept();
        return;
    }
    // The window stays open, and whatever the closing question changed is shown.
    sync();
    e->ignore();
}

} // namespace tesmora::lab
