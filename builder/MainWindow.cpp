#include "builder/MainWindow.h"

#include "builder/Artwork.h"
#include "builder/Dialogs.h"
#include "builder/ExportCommands.h"
#include "builder/WindowCommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace tesmora::builder {

// ---- Main window -----------------------------------------------------------------

namespace {

class HourglassCursor {
public:
    explicit HourglassCursor(bool on) : on_(on)
    {
        if (on_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~HourglassCursor()
    {
        if (on_)
            QApplication::restoreOverrideCursor();
    }

private:
    bool on_;
};

QAction* Add(QMenu* menu, QAction* action)
{
    menu->addAction(action);
    return action;
}

MouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    default: return MouseButton::Middle;
    }
}

} // namespace

TForm1::TForm1(std::string commandLine, QWidget* parent)
    : QMainWindow(parent), commandLine_(std::move(commandLine)), flat_(FlatCursor()), hold_(HoldCursor())
{
    setObjectName("Form1");
    setWindowTitle("Tesmora-Quintar");
    setContextMenuPolicy(Qt::NoContextMenu); // the tool bars are shown by the view menu only
    resize(812, 576);

    model_ = std::make_unique<MainWindowModel>(812.0f, 576.0f);
    MainWindowModel& m = *model_;

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new MolforgeView(&m.scene(), ForwardingView::Focus::TakesFocus, central);
    view_->setObjectName("View");
    layout->addWidget(view_, 1);
    scrollBar_ = new QScrollBar(Qt::Vertical, central);
    scrollBar_->setObjectName("ScrollBar1");
    scrollBar_->setRange(0, 360);
    scrollBar_->setEnabled(false);
    scrollBar_->setVisible(false);
    layout->addWidget(scrollBar_);
    setCentralWidget(central);

    BuildMenus();
    BuildToolBars();
    BuildPopup();

    // Picking runs GL selection in the view; the model works in device
    // pixels, the view takes widget coordinates.
    m.pickAt = [this](int x, int y) {
        const double r = view_->devicePixelRatioF();
        view_->PickAt(QPoint(int(x / r), int(y / r)));
    };
    m.askSave = [this] { return saveForm_ ? saveForm_->Ask() : SaveChoice::Cancelled; };

    auto devicePos = [this](QMouseEvent* e) { return view_->DevicePos(e->position()); };
    view_->onPress = [this, devicePos](QMouseEvent* e) {
        const QPoint p = devicePos(e);
        PressResult r = PressResult::None;
        Run([&] { r = model_->MouseDown(ButtonOf(e->button()), p.x(), p.y()); });
        if (r == PressResult::OpenPopup)
            popup_->exec(e->globalPosition().toPoint());
    };
    view_->onMove = [this, devicePos](QMouseEvent* e) {
        const QPoint p = devicePos(e);
        model_->MouseMove(p.x(), p.y());
        ApplyCursor();
        if (model_->state().redrawPending)
            WantFrame();
    };
    view_->onResized = [this] { WantFrame(); };
    view_->onRelease = [this](QMouseEvent* e) { Run([&] { model_->MouseUp(ButtonOf(e->button())); }); };
    view_->onWheel = [this](int delta) {
        if (delta > 0)
            Run([this] { model_->ZoomIn(); });
        else if (delta < 0)
            Run([this] { model_->ZoomOut(); });
    };
    view_->onKey = [this](QKeyEvent* e) {
        ViewKey k = ViewKey::Other;
        switch (e->key()) {
        case Qt::Key_A: k = ViewKey::A; break;
        case Qt::Key_S: k = ViewKey::S; break;
        case Qt::Key_Space: k = ViewKey::Space; break;
        case Qt::Key_Up: k = ViewKey::Up; break;
        case Qt::Key_Down: k = ViewKey::Down; break;
        case Qt::Key_Left: k = ViewKey::Left; break;
        case Qt::Key_Right: k = ViewKey::Right; break;
        default: break;
        }
        Run([&] { model_->KeyDown(k); });
    };

    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncing_)
            Run([&] { model_->ScrollChanged(v); });
    });

    // The idle handler runs while a frame is wanted and renders by its call
    // count; a window that sits still runs no timer.
    idle_ = new IdleDriver(this, [this] { return IdleTick(); }, [this] { return model_->FrameWanted(); });
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(50);
    connect(timer1_, &QTimer::timeout, this, [this] {
        model_->RotateStep();
        view_->RenderNow();
    });
    timer2_ = new QTimer(this);
    timer2_->setObjectName("Timer2");
    timer2_->setInterval(500);

    // Picture export, printing, the animation recorder and the compile
    // command attach themselves to their items, buttons and Timer2.
    new ExportCommands(*this);

    SyncControls();
}

TForm1::~TForm1()
{
    idle_->Stop();
    timer1_->stop();
    timer2_->stop();
    // The view refers to the model's scene: it goes first.
    delete view_;
    view_ = nullptr;
}

QAction* TForm1::MakeAction(const QString& name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    actions_.insert(name, a);
    return a;
}

void TForm1::Run(const std::function<void()>& handler, bool hourglass)
{
    {
        HourglassCursor wait(hourglass);
        handler();
    }
    SyncControls();
}

void TForm1::BuildMenus()
{
    MainWindowModel& m = *model_;
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu("文件(&F)");
    connect(Add(file, MakeAction("N2", "新建(&N)", QKeySequence("Ctrl+N"))), &QAction::triggered, this,
            [this] { Run([this] { model_->NewDocument(); }); });
    Add(file, MakeAction("N3", "打开(&O)", QKeySequence("Ctrl+O")));
    Add(file, MakeAction("N4", "保存(&S)", QKeySequence("Ctrl+S")));
    Add(file, MakeAction("N5", "另存为...(&A)"));
    file->addSeparator();
    Add(file, MakeAction("N6", "导出为图片(&D)", QKeySequence("Ctrl+B")));
    Add(file, MakeAction("N7", "打印设置(&V)"));
    Add(file, MakeAction("N8", "打印(&P)", QKeySequence("Ctrl+P")));
    file->addSeparator();
    Add(file, MakeAction("C1", "编译成可执行文件(&C)"));
    Add(file, MakeAction("VRML1", "生成VRML文件"));
    action("C1")->setEnabled(false);
    action("VRML1")->setEnabled(false);
    file->addSeparator();
    connect(Add(file, MakeAction("N9", "退出(&X)", QKeySequence("Ctrl+Q"))), &QAction::triggered, this,
            &QWidget::close);

    QMenu* edit = bar->addMenu("编辑(&E)");
    editMenu_ = edit;
    Add(edit, MakeAction("N15", "环境设置(&S)", QKeySequence("Ctrl+E")));
    Add(edit, MakeAction("N25", "字体(&F)", QKeySequence("Ctrl+F")));
    edit->addSeparator();
    connect(Add(edit, MakeAction("N16", "缩小(&I)")), &QAction::triggered, this,
            [this] { Run([this] { model_->ZoomOut(); }); });
    connect(Add(edit, MakeAction("N17", "放大(&O)")), &QAction::triggered, this,
            [this] { Run([this] { model_->ZoomIn(); }); });
    Add(edit, MakeAction("N62", "恢复初始状态(&B)", QKeySequence("Ctrl+H")));
    connect(Add(edit, MakeAction("N18", "水平旋转(&V)")), &QAction::triggered, this,
            [this] { Run([this] { model_->StartAutoRotation(RotateAxis::Y); }); });
    connect(Add(edit, MakeAction("N19", "竖直旋转(&H)")), &QAction::triggered, this,
            [this] { Run([this] { model_->StartAutoRotation(RotateAxis::X); }); });
    Add(edit, MakeAction("N20", "显示已有结构(&E)", QKeySequence("Ctrl+D")));
    edit->addSeparator();
    connect(Add(edit, MakeAction("N13", "苯环")), &QAction::triggered, this,
            [this] { Run([this] { model_->BenzeneTool(); }); });
    connect(Add(edit, MakeAction("CH41", "甲烷分子")), &QAction::triggered, this,
            [this] { Run([this] { model_->MethaneTool(); }); });
    QMenu* attach = edit->addMenu("连接");
    attach->menuAction()->setObjectName("CC1");
    actions_.insert("CC1", attach->menuAction());
    struct AttachItem {
        const char* name;
        const char* text;
        GroupKind group;
    };
    const AttachItem attachItems[] = {
        {"N96", "单键", kGroupMethyl},   {"N97", "双键", kGroupVinyl},     {"N98", "叁键", kGroupEthynyl},
        {"N99", "羟基", kGroupHydroxyl}, {"N100", "醛基", kGroupAldehyde}, {"N103", "氨基", kGroupAmino},
        {"N104", "硝基", kGroupNitro},   {"N105", "磺酸基", kGroupSulfo},
    };
    for (const AttachItem& it : attachItems) {
        const GroupKind g = it.group;
        connect(Add(attach, MakeAction(it.name, it.text)), &QAction::triggered, this,
                [this, g] { Run([this, g] { model_->AttachTool(g); }, true); });
    }
    QMenu* halogens = attach->addMenu("卤素原子");
    halogens->menuAction()->setObjectName("N83");
    actions_.insert("N83", halogens->menuAction());
    const AttachItem halogenItems[] = {
        {"N84", "氟原子", kGroupF}, {"N85", "氯原子", kGroupCl}, {"N86", "溴原子", kGroupBr}, {"N87", "碘原子", kGroupI}};
    for (const AttachItem& it : halogenItems) {
        const GroupKind g = it.group;
        connect(Add(halogens, MakeAction(it.name, it.text)), &QAction::triggered, this,
                [this, g] { Run([this, g] { model_->AttachHalogenTool(g); }, true); });
    }
    connect(Add(attach, MakeAction("N102", "氰基")), &QAction::triggered, this,
            [this] { Run([this] { model_->AttachTool(kGroupCyano); }, true); });
    connect(Add(edit, MakeAction("N33", "删除碳原子")), &QAction::triggered, this,
            [this] { Run([this] { model_->DeleteCarbonTool(); }, true); });
    edit->addSeparator();
    // The reactions on the selected bond.
    QMenu* addition = nullptr;
    for (const ReactionMenuItem& item : kReactionMenuItems) {
        if (item.inAdditionMenu && !addition) {
            addition = edit->addMenu(kAdditionMenuCaption);
            addition->menuAction()->setObjectName("N66");
            actions_.insert("N66", addition->menuAction());
        }
        const AdditionKind kind = item.kind;
        connect(Add(item.inAdditionMenu ? addition : edit, MakeAction(item.objectName, item.caption)),
                &QAction::triggered, this, [this, kind] { Run([this, kind] { model_->RunAddition(kind); }, true); });
    }
    QMenu* elimination = nullptr;
    for (const EliminationMenuItem& item : kEliminationMenuItems) {
        if (item.inEliminationMenu && !elimination) {
            elimination = edit->addMenu(kEliminationMenuCaption);
            elimination->menuAction()->setObjectName("N68");
            actions_.insert("N68", elimination->menuAction());
        }
        const EliminationKind kind = item.kind;
        connect(Add(item.inEliminationMenu ? elimination : edit, MakeAction(item.objectName, item.caption)),
                &QAction::triggered, this, [this, kind] { Run([this, kind] { model_->RunElimination(kind); }, true); });
    }

    QMenu* viewMenu = bar->addMenu("视图(&V)");
    QAction* n27 = MakeAction("N27", "显示工具栏(&T)");
    n27->setCheckable(true);
    n27->setChecked(true);
    viewMenu->addAction(n27);
    connect(n27, &QAction::triggered, this, [this](bool on) {
        model_->controls().toolBarsShown = on;
        SyncControls();
    });
    QAction* n28 = MakeAction("N28", "显示模板(&L)");
    n28->setCheckable(true);
    n28->setChecked(true);
    viewMenu->addAction(n28);
    connect(n28, &QAction::triggered, this, [this](bool on) {
        ControlStates& c = model_->controls();
        c.templateShown = on;
        if (on)
            c.buildToolsEnabled = true;
        SyncControls();
    });
    // Ctrl+E belongs to the environment settings, the first item that
    // carries it; this one only shows it.
    Add(viewMenu, MakeAction("N94", "精度设置(&S)\tCtrl+E"));

    QMenu* models = bar->addMenu("模型(&M)");
    auto displayModel = [this](QAction* a, int item) {
        connect(a, &QAction::triggered, this, [this, item] { Run([this, item] { model_->SetDisplayModel(item); }, true); });
    };
    QMenu* ballStick = models->addMenu("球棍模型(&I)");
    ballStick->menuAction()->setObjectName("N36");
    actions_.insert("N36", ballStick->menuAction());
    displayModel(Add(ballStick, MakeAction("N89", "Ⅰ型")), 0);
    displayModel(Add(ballStick, MakeAction("N106", "Ⅱ型")), 1);
    displayModel(Add(models, MakeAction("N37", "比例模型(&C)")), 2);
    displayModel(Add(models, MakeAction("N75", "框架模型(&F)")), 5);
    QMenu* symbol = models->addMenu("符号模型");
    symbol->menuAction()->setObjectName("N38");
    actions_.insert("N38", symbol->menuAction());
    displayModel(Add(symbol, MakeAction("N34", "三维字符(&D)")), 3);
    displayModel(Add(symbol, MakeAction("N39", "平面字符(&P)")), 4);
    QMenu* widths = symbol->addMenu("线宽");
    widths->menuAction()->setObjectName("N74");
    actions_.insert("N74", widths->menuAction());
    const std::pair<const char*, const char*> widthItems[] = {{"N110", "1"}, {"N210", "2"}, {"N310", "3"}, {"N410", "4"},
                                                               {"N510", "5"}, {"N81", "8"},  {"N101", "10"}};
    for (const auto& [name, text] : widthItems) {
        QAction* a = MakeAction(name, text);
        a->setCheckable(true);
        a->setChecked(QString(name) == "N110");
        widths->addAction(a);
    }

    QMenu* help = bar->addMenu("帮助(&H)");
    Add(help, MakeAction("N41", "关于...(&A)"));
    Add(help, MakeAction("N42", "帮助(&H)"));

    QMenu* net = bar->addMenu("网络(&N)");
    Add(net, MakeAction("N92", "访问公司网页(&V)"));
    Add(net, MakeAction("N93", "写信给开发组(&M)"));
    (void)m;
}

QToolButton* TForm1::MakeButton(QToolBar* bar, const QString& name, const QString& glyph, const QString& hint,
                                bool checkable)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setIcon(ToolGlyph(glyph));
    b->setText(hint);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addWidget(b);
    buttons_.insert(name, b);
    return b;
}

void TForm1::TemplateButton(const QString& name, const QString& glyph, const QString& hint, TemplateTool tool,
                            const std::function<void()>& handler)
{
    QToolButton* b = MakeButton(templateBar_, name, glyph, hint, true);
    b->setFixedSize(40, 40);
    b->setIconSize(QSize(34, 34));
    templateTools_.insert(b, tool);
    connect(b, &QToolButton::clicked, this, [this, tool, handler](bool checked) {
        Run(
            [&] {
                // One group: pressing a tool releases the others.
                model_->controls().toolDown = checked ? tool : TemplateTool::None;
                handler();
            },
            true);
    });
}

void TForm1::BuildToolBars()
{
    auto makeBar = [this](const char* name, const char* title) {
        QToolBar* bar = addToolBar(title);
        bar->setObjectName(name);
        bar->setMovable(false);
        bar->setIconSize(QSize(24, 24));
        return bar;
    };
    QToolBar* bar2 = toolBars_[0] = makeBar("ToolBar2", "文件");
    QToolBar* bar1 = toolBars_[1] = makeBar("ToolBar1", "视图");
    QToolBar* bar4 = toolBars_[2] = makeBar("ToolBar4", "特殊旋转");
    QToolBar* bar3 = toolBars_[3] = makeBar("ToolBar3", "帮助");

    connect(MakeButton(bar2, "SpeedButton11", "新", "新建", false), &QToolButton::clicked, this,
            [this] { Run([this] { model_->NewDocument(); }); });
    MakeButton(bar2, "SpeedButton12", "开", "打开", false);
    MakeButton(bar2, "SpeedButton13", "存", "保存", false);
    MakeButton(bar2, "SpeedButton9", "印", "打印", false);
    MakeButton(bar2, "SpeedButton17", "图", "保存为图片", false);

    connect(MakeButton(bar1, "SpeedButton18", "↻Y", "绕Y旋转", false), &QToolButton::clicked, this,
            [this] { Run([this] { model_->StartAutoRotation(RotateAxis::Y); }); });
    connect(MakeButton(bar1, "SpeedButton16", "↻X", "绕X旋转", false), &QToolButton::clicked, this,
            [this] { Run([this] { model_->StartAutoRotation(RotateAxis::X); }); });
    connect(MakeButton(bar1, "SpeedButton19", "↻Z", "绕Z旋转", false), &QToolButton::clicked, this,
            [this] { Run([this] { model_->StartAutoRotation(RotateAxis::Z); }); });
    connect(MakeButton(bar1, "SpeedButton20", "−C", "删除碳原子", false), &QToolButton::clicked, this,
            [this] { Run([this] { model_->DeleteCarbonTool(); }, true); });
    connect(MakeButton(bar1, "SpeedButton10", "+", "放大", false), &QToolButton::clicked, this,
            [this] { Run([this] { model_->ZoomIn(); }); });
    connect(MakeButton(bar1, "SpeedButton15", "−", "缩小", false), &QToolButton::clicked, this,
            [this] { Run([this] { model_->ZoomOut(); }); });
    combo_ = new QComboBox(bar1);
    combo_->setObjectName("ComboBox1");
    combo_->addItems({"球棍模型Ⅰ型", "球棍模型Ⅱ型", "比例模型", "三维字符模型", "平面字符模型", "框架模型"});
    combo_->setCurrentIndex(0);
    bar1->addWidget(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int item) {
        Run([this, item] { model_->SetDisplayModel(item); }, true);
        view_->setFocus();
    });
    connect(MakeButton(bar1, "SpeedButton1", "选", "选取", true), &QToolButton::clicked, this, [this](bool down) {
        Run([this, down] {
            model_->controls().selectDown = down;
            model_->SelectClicked();
        });
    });
    MakeButton(bar1, "SpeedButton25", "库", "分子模型库", false);

    connect(MakeButton(bar4, "SpeedButtonTurn", "⟲", "进入特殊旋转模式", true), &QToolButton::clicked, this,
            [this](bool down) {
                Run([this, down] {
                    model_->controls().turnDown = down;
                    model_->TurnClicked();
                });
            });
    connect(MakeButton(bar4, "SpeedButton14", "✥", "分子拖动", true), &QToolButton::clicked, this,
            [this](bool down) {
                Run([this, down] {
                    model_->controls().dragDown = down;
                    model_->DragClicked();
                });
            });
    MakeButton(bar4, "SpeedButton28", "●", "录制动画", false);
    MakeButton(bar4, "SpeedButton27", "■", "停止录制", false)->setEnabled(false);

    MakeButton(bar3, "SpeedButton29", "网", "访问软件主页", false);
    MakeButton(bar3, "SpeedButton30", "信", "写信给作者", false);
    MakeButton(bar3, "SpeedButton31", "?", "帮助", false);
    label3_ = new QLabel("0.0°", bar3);
    label3_->setObjectName("Label3");
    label3Action_ = bar3->addWidget(label3_);
    label3Action_->setVisible(false);

    // The template bar on the left.
    templateBar_ = new QToolBar("模板", this);
    templateBar_->setObjectName("CoolBar2");
    templateBar_->setOrientation(Qt::Vertical);
    templateBar_->setMovable(false);
    templateBar_->setFixedWidth(46);
    templateBar_->setIconSize(QSize(34, 34));
    addToolBar(Qt::LeftToolBarArea, templateBar_);
    auto attach = [this](GroupKind g) { return [this, g] { model_->AttachTool(g); }; };
    TemplateButton("SpeedButton2", "CH4", "新建甲烷分子", TemplateTool::Methane, [this] { model_->MethaneTool(); });
    TemplateButton("SpeedButton3", "-CH3", "连接甲基", TemplateTool::Methyl, attach(kGroupMethyl));
    TemplateButton("SpeedButton4", "=CH2", "连接烯基", TemplateTool::Vinyl, attach(kGroupVinyl));
    TemplateButton("SpeedButton5", "≡CH", "连接炔基", TemplateTool::Ethynyl, attach(kGroupEthynyl));
    TemplateButton("SpeedButton6", "⌬", "苯环", TemplateTool::Benzene, [this] { model_->BenzeneTool(); });
    TemplateButton("SpeedButton7", "-OH", "连接羟基", TemplateTool::Hydroxyl, attach(kGroupHydroxyl));
    TemplateButton("SpeedButton8", "-CHO", "连接醛基", TemplateTool::Aldehyde, attach(kGroupAldehyde));
    TemplateButton("SpeedButton21", "-NH2", "连接氨基", TemplateTool::Amino, attach(kGroupAmino));
    TemplateButton("SpeedButton22", "-NO2", "连接硝基", TemplateTool::Nitro, attach(kGroupNitro));
    TemplateButton("SpeedButton23", "-SO3H", "连接磺酸基", TemplateTool::Sulfo, attach(kGroupSulfo));
    TemplateButton("SpeedButton24", "X", "连接卤素原子", TemplateTool::Halogen, [this] { OpenHalogenPicker(); });
    TemplateButton("SpeedButton26", "-CN", "连接氰基", TemplateTool::Cyano, attach(kGroupCyano));
}

void TForm1::BuildPopup()
{
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu1");
    connect(Add(popup_, MakeAction("N54", "选取")), &QAction::triggered, this,
            [this] { Run([this] { model_->ToggleSelect(); }); });
    connect(Add(popup_, MakeAction("N43", "放大")), &QAction::triggered, this,
            [this] { Run([this] { model_->ZoomIn(); }); });
    connect(Add(popup_, MakeAction("N44", "缩小")), &QAction::triggered, this,
            [this] { Run([this] { model_->ZoomOut(); }); });
    QMenu* rotate = popup_->addMenu("旋转");
    rotate->menuAction()->setObjectName("Z1");
    actions_.insert("Z1", rotate->menuAction());
    connect(Add(rotate, MakeAction("Y1", "绕Y轴")), &QAction::triggered, this,
            [this] { Run([this] { model_->StartAutoRotation(RotateAxis::Y); }); });
    connect(Add(rotate, MakeAction("X1", "绕X轴")), &QAction::triggered, this,
            [this] { Run([this] { model_->StartAutoRotation(RotateAxis::X); }); });
    connect(Add(rotate, MakeAction("Z2", "绕Z轴")), &QAction::triggered, this,
            [this] { Run([this] { model_->StartAutoRotation(RotateAxis::Z); }); });
    connect(Add(rotate, MakeAction("N65", "停止")), &QAction::triggered, this,
            [this] { Run([this] { model_->StopAutoRotation(); }); });
    Add(popup_, MakeAction("N64", "恢复初始状态"));
    QMenu* models = popup_->addMenu("模型");
    models->menuAction()->setObjectName("N49");
    actions_.insert("N49", models->menuAction());
    auto displayModel = [this](QAction* a, int item) {
        connect(a, &QAction::triggered, this, [this, item] { Run([this, item] { model_->SetDisplayModel(item); }, true); });
    };
    QMenu* ballStick = models->addMenu("球棍模型");
    ballStick->menuAction()->setObjectName("N50");
    actions_.insert("N50", ballStick->menuAction());
    displayModel(Add(ballStick, MakeAction("N107", "Ⅰ型")), 0);
    displayModel(Add(ballStick, MakeAction("N108", "Ⅱ型")), 1);
    displayModel(Add(models, MakeAction("N51", "比例模型")), 2);
    displayModel(Add(models, MakeAction("N76", "框架模型")), 5);
    QMenu* symbol = models->addMenu("字符模型");
    symbol->menuAction()->setObjectName("N47");
    actions_.insert("N47", symbol->menuAction());
    displayModel(Add(symbol, MakeAction("N48", "三维字符")), 3);
    displayModel(Add(symbol, MakeAction("N58", "平面字符")), 4);
    QMenu* attach = popup_->addMenu("连接");
    attach->menuAction()->setObjectName("N59");
    actions_.insert("N59", attach->menuAction());
    struct Item {
        const char* name;
        const char* text;
        GroupKind group;
    };
    const Item items[] = {{"CC3", "接甲基", kGroupMethyl},   {"CC4", "接烯基", kGroupVinyl},
                          {"CC5", "接炔基", kGroupEthynyl},  {"N70", "接羟基", kGroupHydroxyl},
                          {"N71", "接醛基", kGroupAldehyde}, {"N72", "接氨基", kGroupAmino},
                          {"N73", "接硝基", kGroupNitro},    {"N21", "接磺酸基", kGroupSulfo},
                          {"N90", "接氰基", kGroupCyano}};
    for (const Item& it : items) {
        const GroupKind g = it.group;
        connect(Add(attach, MakeAction(it.name, it.text)), &QAction::triggered, this,
                [this, g] { Run([this, g] { model_->AttachTool(g); }, true); });
    }
    QMenu* halogens = attach->addMenu("接卤素原子");
    halogens->menuAction()->setObjectName("N77");
    actions_.insert("N77", halogens->menuAction());
    const Item halogenItems[] = {
        {"N78", "氟原子", kGroupF}, {"N79", "氯原子", kGroupCl}, {"N80", "溴原子", kGroupBr}, {"N88", "碘原子", kGroupI}};
    for (const Item& it : halogenItems) {
        const GroupKind g = it.group;
        connect(Add(halogens, MakeAction(it.name, it.text)), &QAction::triggered, this,
                [this, g] { Run([this, g] { model_->AttachHalogenTool(g); }, true); });
    }
    connect(Add(popup_, MakeAction("N55", "删除碳原子")), &QAction::triggered, this,
            [this] { Run([this] { model_->DeleteCarbonTool(); }, true); });
    Add(popup_, MakeAction("N57", "保存为图片"));
    Add(popup_, MakeAction("N61", "环境设置"));
}

void TForm1::SetSaveForm(TSaveFileForm* form)
{
    saveForm_ = form;
    if (saveForm_)
        saveForm_->saveDocument = [this] { return SaveForPrompt(); };
}

void TForm1::SetHalogenPicker(TForm6* form)
{
    picker_ = form;
    if (!picker_)
        return;
    picker_->onChoose = [this](GroupKind g) { Run([this, g] { model_->AttachHalogenTool(g); }, true); };
    picker_->onClosed = [this] {
        model_->state().cursor = ViewCursor::Flat;
        ApplyCursor();
    };
}

void TForm1::OpenHalogenPicker()
{
    model_->HalogenPickerOpened();
    if (!picker_)
        return;
    QToolButton* b = button("SpeedButton24");
    const QPoint at = b->mapToGlobal(QPoint(b->width() + 3, 0));
    picker_->move(at);
    picker_->show();
    picker_->raise();
}

bool TForm1::SaveForPrompt()
{
    MolforgeState& st = model_->state();
    if (!st.currentFileName.empty())
        return model_->SaveDocument(st.currentFileName);
    const QString folder = QString::fromStdString(st.programDir) + "三维例子";
    QString path = QFileDialog::getSaveFileName(this, "保存", folder, "*.mq3 (*.mq3)");
    if (path.isEmpty())
        return false;
    if (!path.endsWith(".mq3", Qt::CaseInsensitive))
        path += ".mq3";
    if (!model_->SaveDocument(path.toStdString()))
        return false;
    st.currentFileName = path.toStdString();
    return true;
}

void TForm1::ApplyCursor()
{
    switch (model_->state().cursor) {
    case ViewCursor::Default: view_->unsetCursor(); break;
    case ViewCursor::Flat: view_->setCursor(flat_); break;
    case ViewCursor::Hold: view_->setCursor(hold_); break;
    }
}

void TForm1::SyncControls()
{
    if (!model_)
        return;
    model_->UpdateIdleStates();
    WantFrame();
    syncing_ = true;
    const ControlStates& c = model_->state().controls;
    button("SpeedButton1")->setChecked(c.selectDown);
    button("SpeedButtonTurn")->setChecked(c.turnDown);
    button("SpeedButton14")->setChecked(c.dragDown);
    button("SpeedButton14")->setEnabled(c.dragEnabled);
    button("SpeedButton20")->setEnabled(c.deleteEnabled && c.buildToolsEnabled);
    button("SpeedButton10")->setEnabled(c.zoom.zoomInEnabled);
    button("SpeedButton15")->setEnabled(c.zoom.zoomOutEnabled);
    for (auto it = templateTools_.cbegin(); it != templateTools_.cend(); ++it) {
        it.key()->setChecked(c.toolDown == it.value() && c.toolDown != TemplateTool::None);
        it.key()->setEnabled(c.buildToolsEnabled);
    }
    action("C1")->setEnabled(c.compileEnabled);
    action("VRML1")->setEnabled(c.vrmlEnabled);
    action("N27")->setChecked(c.toolBarsShown);
    action("N28")->setChecked(c.templateShown);
    for (QToolBar* bar : toolBars_)
        bar->setVisible(c.toolBarsShown);
    templateBar_->setVisible(c.templateShown);
    scrollBar_->setRange(0, 360);
    if (scrollBar_->value() != c.scrollPosition)
        scrollBar_->setValue(c.scrollPosition);
    scrollBar_->setEnabled(c.scrollEnabled);
    scrollBar_->setVisible(c.scrollVisible);
    label3_->setText(QString::fromStdString(c.angleLabel));
    label3Action_->setVisible(c.angleLabelVisible);
    if (combo_->currentIndex() != model_->DisplayModelItem())
        combo_->setCurrentIndex(model_->DisplayModelItem());
    if (c.autoRotateTimer && !timer1_->isActive())
        timer1_->start();
    else if (!c.autoRotateTimer && timer1_->isActive())
        timer1_->stop();
    const QString title = QString::fromStdString(model_->caption());
    if (windowTitle() != title)
        setWindowTitle(title);
    ApplyCursor();
    synced_ = c;
    syncedCursor_ = model_->state().cursor;
    syncedCaption_ = model_->caption();
    syncing_ = false;
}

bool TForm1::IdleTick()
{
    const bool render = model_->Idle();
    // Most idle calls change nothing: the widgets are only touched when the
    // model's states moved.
    if (!(model_->state().controls == synced_) || model_->state().cursor != syncedCursor_ ||
        model_->caption() != syncedCaption_)
        SyncControls();
    if (render)
        view_->RenderNow();
    return render;
}

void TForm1::WantFrame()
{
    if (shown_ && idle_ && !model_->state().shutDownDone)
        idle_->Want();
}

bool TForm1::IdleHandlerRunning() const { return idle_->Running(); }

void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (shown_)
        return;
    shown_ = true;
    view_->setFocus();
    Run([this] { model_->Show(commandLine_); }, true);
    WantFrame();
}

// FormResize: the main window's own size changed (not the view's: showing
// the special-rotation bar narrows the view and rebuilds nothing).
void TForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (shown_)
        Run([this] { model_->RebuildScene(); });
}

void TForm1::closeEvent(QCloseEvent* e)
{
    if (!model_->Close()) {
        e->ignore();
        SyncControls();
        return;
    }
    idle_->Stop();
    timer1_->stop();
    timer2_->stop();
    if (picker_)
        picker_->hide();
    e->accept();
}

// ---- Start-up ------------------------------------------------------------------

MolforgeForms CreateForms(const std::string& commandLine)
{
    MolforgeForms f;
    f.form1 = std::make_unique<TForm1>(commandLine);
    QWidget* owner = f.form1.get();
    MolforgeState& st = f.form1->model().state();
    f.form2 = new TForm2(st.display, std::make_unique<PicturePreview>(st.programDir + kPreviewPicturePath), owner);
    f.saveFileForm = new TSaveFileForm(owner);
    f.about = new TAbout(owner);
    f.form7 = new TForm7(owner);
    f.form8 = new TForm8(st.programDir, owner);
    f.form6 = new TForm6(owner);
    f.form9 = new TForm9(st.display, owner);
    f.form1->SetSaveForm(f.saveFileForm);
    f.form1->SetHalogenPicker(f.form6);
    // The document and view commands attach themselves to their items and
    // buttons and use these forms.
    new WindowCommands(*f.form1, f);
    return f;
}

std::string CommandLineFile(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace tesmora::builder
