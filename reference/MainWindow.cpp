/*
 * Runs the main window of a chemistry reference program: five category tabs above a left side that
 * picks a record and a right side that shows its page or an editor. The constructor builds the
 * widgets; Start then opens the page directory, database and skin and wires the editors to them,
 * and until it succeeds tab changes are merely recorded. A choice on the left reads a record,
 * writes its page to one shared page file and loads that file in the pane, while pageCategory_ and
 * pageKey_ remember whose page it is so that a save can refresh it. Buttons and menu items are
 * found by name in buttons_ and actions_, and kTabs ties those names to a tab number that doubles
 * as the category number. An editor is left through its toggle's handler, which may refuse and
 * press the toggle down again.
 */
#include "reference/MainWindow.h"
#include "platform/CodePage.h"

#include "modelfile/SuiteSettings.h"
#include "platform/DesktopLinks.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TextLines.h"
#include "reference/CategorySearch.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tesmora::reference {

namespace {

// The sink is asked for at each message and not kept, so a sink put in place later is used from
// then on.
platform::MessageSink& Sink() { return platform::CurrentMessageSink(); }

void Say(const std::string& text) { Sink().Info(text, kProductTitle); }
void Complain(const std::string& text) { Sink().Error(text, kProductTitle); }

// The status bar's note after a save or an add.
constexpr const char* kSavedNote = "已保存。";
// EditsPending recognises this note and the one above by their text, so a note shown after a save
// has to be one of these two constants to be cleared by the next edit.
constexpr const char* kAddedNote = "已添加。";

// Tabs: caption and the category menu item of each.
struct TabInfo {
    const char* sheet;
    const char* caption;
    const char* item;
    // The next three fields name buttons in buttons_: "close" folds the left side away, "open"
    // brings it back, and "search" is the toggle between the tab's list and its search frame. The
    // close and open buttons take turns, one hidden while the other shows.
    const char* close;
    const char* open;
    const char* search;
    const char* modify;      // the data-modify toggle ("" none)
    const char* maintenance; // its item of "数据维护"
    const char* maintenanceCaption;
};
// The row number is the tab index and also the category passed to the database helpers: 0
// elements, 1 chemicals, 2 concepts, 3 chemists, 4 the user's resources. The sheet and item names
// do not follow that order (TabSheet4 is row 2, TabSheet3 is row 3), so code has to go by the row
// and not by the number in a name. Row 4 has no modify toggle, which is why loops over the toggles
// stop at 4.
constexpr TabInfo kTabs[5] = {
    {"TabSheet1", "元素周期表", "N13", "SpeedButton1", "SpeedButton2", "SpeedButton7", "sbDIY1", "Ndm1", "元素资料"},
    {"TabSheet2", "化学药品", "N14", "SpeedButton4", "SpeedButton3", "SpeedButton10", "sbDIY2", "Ndm2", "化学药品资料"},
    {"TabSheet4", "概念常识", "N16", "SpeedButton17", "SpeedButton16", "SpeedButton20", "sbDIY3", "Ndm3", "概念常识资料"},
    {"TabSheet3", "化学家", "N17", "SpeedButton12", "SpeedButton11", "SpeedButton15", "sbDIY4", "Ndm4", "化学家资料"},
    {"TabSheet5", "用户DIY", "N28", "SpeedButton22", "SpeedButton21", "SpeedButton25", "", "Ndm5", "用户DIY"},
};

} // namespace

// Turns the compile date into a sortable number with a two-digit month and day. The date is that
// of this source file's compilation, so a build that does not recompile it keeps the older number.
std::string BuildText()
{
    // __DATE__ is "Mmm dd yyyy".
    static const char* months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string date = __DATE__;
    int month = 1;
    // The month's position in the table plus one is its number: "Mar" stands at index 2 and gives
    // 3, printed as 03.
    for (int i = 0; i < 12; ++i)
        if (date.compare(0, 3, months[i]) == 0)
            month = i + 1;
    // __DATE__ pads a one-digit day with a space, and std::stoi skips leading blanks, so " 5"
    // reads as 5 and is printed as 05.
    const int day = std::stoi(date.substr(4, 2));
    const std::string year = date.substr(7, 4);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%s%02d%02d", year.c_str(), month, day);
    return std::string("（Build ") + digits + "）";
}

// Builds the dialog from code, emblem on the left and texts on the right. Label4 is left empty
// here; N26Click fills it with the build text before the dialog runs.
TAbout::TAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName("about");
    setWindowTitle(QString("关于") + kProductTitle);
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    QPixmap pm(96, 112);
    // A new pixmap holds undefined pixels, so it is cleared first; what lies outside the rounded
    // cell then stays transparent. The painter lives in its own block because it has to be
    // finished before the pixmap is handed to the label.
    pm.fill(Qt::transparent);
    {
        // An element cell as the program's emblem.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 80, 130), 2));
        p.setBrush(QColor(255, 255, 198));
        // The cell spans 4 to 92 across and 4 to 108 down in a pixmap of 96 by 112, which leaves 4
        // pixels on each side, room enough for the 2 pixel pen.
        p.drawRoundedRect(QRectF(4, 4, 88, 104), 6, 6);
        QFont f = SongFont(14);
        p.setFont(f);
        p.setPen(QColor(40, 40, 40));
        p.drawText(QRectF(10, 8, 70, 18), Qt::AlignLeft, "26");
        // The painter keeps its own copy of the font, so a changed size or weight takes effect
        // with the next setFont and not before.
        f.setPixelSize(40);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4, 26, 88, 46), Qt::AlignCenter, "Fe");
        f.setPixelSize(18);
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRectF(4, 70, 88, 20), Qt::AlignCenter, "铁");
        f.setPixelSize(12);
        p.setFont(f);
        p.drawText(QRectF(4, 89, 88, 16), Qt::AlignCenter, "55.85");
    }
    picture->setPixmap(pm);
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    Label1 = new QLabel(kProductTitle, this);
    Label1->setObjectName("Label1");
    QFont title = SongFont(22);
    title.setBold(true);
    Label1->setFont(title);
    texts->addWidget(Label1);
    auto* line = new QLabel("中学化学资料库：元素周期表、化学药品、\n概念常识和化学家，供课堂与自学使用。", this);
    line->setFont(SongFont(13));
    texts->addWidget(line);
    Label4 = new QLabel(this);
    Label4->setObjectName("Label4");
    Label4->setFont(SongFont(12));
    texts->addWidget(Label4);
    auto* suite = new QLabel("Tesmora 化学教学软件", this);
    suite->setFont(SongFont(12));
    texts->addWidget(suite);
    texts->addStretch(1);
    auto* ok = new QPushButton("确定", this);
    ok->setObjectName("Button1");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    texts->addWidget(ok, 0, Qt::AlignRight);
    layout->addLayout(texts);
    setFixedSize(sizeHint());
}

// ---- The window ----

TMainForm::TMainForm(Options options, QWidget* parent) : QMainWindow(parent), options_(std::move(options))
{
    // An empty directory is replaced before back() is called below, since back() on an empty
    // string is undefined.
    if (options_.programDir.empty())
        options_.programDir = platform::ProgramDir();
    // File names are joined to programDir by plain concatenation, so it must end in a slash:
    // "/opt/app" becomes "/opt/app/".
    if (options_.programDir.back() != '/')
        options_.programDir += '/';
    setObjectName("MainForm");
    setWindowTitle(kProductTitle);
    // The dialogs, the link opener and the modal runner are held as replaceable functions, so a
    // caller can answer in the user's place. The choosers return nullopt when the user cancels,
    // and their callers then do nothing.
    chooseOpenFile = [this](const QString& caption, const QString& filter) -> std::optional<std::string> {
        const QString path = QFileDialog::getOpenFileName(this, caption, QString::fromStdString(options_.programDir), filter);
        if (path.isEmpty())
            return std::nullopt;
        return path.toStdString();
    };
    chooseSaveFile = [this](const QString& caption, const QString& filter) -> std::optional<std::string> {
        QString path = QFileDialog::getSaveFileName(this, caption, QString(), filter);
        if (path.isEmpty())
            return std::nullopt;
        // A name without a web page ending gets one: "report" is saved as "report.htm", while
        // "report.html" is kept as typed.
        if (!path.endsWith(".htm") && !path.endsWith(".html"))
            path += ".htm";
        return path.toStdString();
    };
    chooseFolder = [this](const QString& caption) -> std::optional<std::string> {
        const QString path = QFileDialog::getExistingDirectory(this, caption);
        if (path.isEmpty())
            return std::nullopt;
        return path.toStdString();
    };
    desktopOpen = [](const std::string& url) { return platform::OpenLink(url); };
    openUrl = [this](const std::string& url) { OpenAddress(url); };
    runModal = [](QDialog& d) { return d.exec(); };

    // The order matters: BuildPanes adds its widgets to the central widget that BuildTabs creates.
    // The steps are wired last because they draw into the panes.
    BuildMenus();
    BuildTabs();
    BuildPanes();
    steps_.select = [this](int n) { return SelectElement(n); };
    // The result of ShowChosenElement is dropped here, so a failed step is reported through
    // pageFailed_, which StepElement clears beforehand and reads afterwards.
    steps_.show = [this](int n) { ShowChosenElement(n); };
}

TMainForm::~TMainForm() = default;

// Opens what the window needs, in order of dependence: page directory, database, context, skin,
// then the editors that share the connection. Each failure shows its own message and returns false
// with started_ still false, so the window must not be used as if it were ready.
bool TMainForm::Start()
{
    pages_ = std::make_unique<PageDirectory>(options_.pageParent);
    if (!pages_->ok()) {
        Complain(kInitErrorMessage);
        return false;
    }
    const SuiteSettings settings = LoadSuiteSettings();
    const std::string database = options_.programDir + db::kDatabaseFileName;
    dataModule_ = std::make_unique<db::TDataModule1>(database, settings.factshelfDatabasePassword);
    if (!dataModule_->DataModuleCreate()) {
        Complain(DatabaseStartMessage(database, dataModule_->fileCheck(), dataModule_->lastError()));
        return false;
    }
    // The context is made from the connection and the page directory, so both have to exist and be
    // open by now. The page-writing calls below take it through context().
    ctx_ = std::make_unique<ReferenceContext>(ReferenceContext{dataModule_->ADOConnection1(), *pages_, options_.programDir});
    const std::string skinFile = options_.programDir + kDefaultSkinName;
    std::string why;
    platform::TextResult file;
    SkinFault fault = SkinFault::None;
    // Three outputs describe a refusal: the plain reason goes to the log, while the file result
    // and the fault select the message the user sees.
    std::optional<Skin> skin = ReadSkinFile(skinFile, &why, &file, &fault);
    if (!skin) {
        LogProblem(skinFile + ": " + why);
        Complain(SkinStartMessage(skinFile, file, fault));
        return false;
    }
    LoadEtsFile(*skin);
    // The editors, the data entry and the resource library write through
    // the same connection. Making them ready reads the database: a damaged
    // page met here ends the start as a damaged file.
    db::Connection& db = dataModule_->ADOConnection1();
    try {
        EleModiFrame1->db = &db;
        for (TFieldModiFrame* f : std::initializer_list<TFieldModiFrame*>{ChemModiFrame1, ConceptModiFrame1, chemicModiFrame1})
            f->db = &db;
        inputForm = new TinputForm(db, this);
        ressetup = new Tressetup(this);
        respsetup = new Trespsetup(this);
        userdiy1->db = &db;
        userdiy1->ressetup = ressetup;
        userdiy1->respsetup = respsetup;
        userdiy1->navigate = [this](const std::string& path) { OpenResourceFile(path); };
        userdiy1->removed = [this](const std::vector<std::string>& paths) { ResourcesRemoved(paths); };
        // The tree frame is given the toolbar buttons of its tab, since those are made in
        // BuildTabs and live outside the frame. The resource tree is loaded after this wiring.
        userdiy1->SpeedButton23 = buttons_.value("SpeedButton23");
        userdiy1->SpeedButton24 = buttons_.value("SpeedButton24");
        userdiy1->SpeedButton27 = buttons_.value("SpeedButton27");
        userdiy1->SpeedButton28 = buttons_.value("SpeedButton28");
        userdiy1->runModal = [this](QDialog& d) { return runModal(d); };
        inputForm->ele2chemFrame1->runModal = [this](QDialog& d) { return runModal(d); };
        userdiy1->LoadResourceTree();
    } catch (const db::DbError& e) {
        // The data file itself opened, so no file check is passed; the error met while reading
        // decides the text.
        Complain(DatabaseStartMessage(database, {}, &e));
        return false;
    }
    // The editors report a save by category and key. The data entry frames below also say whether
    // the record was added, which selects the other status note.
    const auto saved = [this](int category, const std::string& key) { EditorSaved(category, key); };
    EleModiFrame1->saved = saved;
    for (TFieldModiFrame* f : std::initializer_list<TFieldModiFrame*>{ChemModiFrame1, ConceptModiFrame1, chemicModiFrame1})
        f->saved = saved;
    inputForm->eleinfoFrame1->stored = [this](const std::string& key, bool added) { EditorSaved(0, key, added); };
    inputForm->cheminfoFrame1->stored = [this](const std::string& key, bool added) { EditorSaved(1, key, added); };
    // An edit made after a save is not saved: the save's note goes.
    inputForm->eleinfoFrame1->edited = [this] { EditsPending(); };
    inputForm->cheminfoFrame1->edited = [this] { EditsPending(); };
    // A field the editor loads passes through "modified" on its way in: only
    // an edit the document still holds once the events are done counts.
    for (HtmlPane* p : {EleModiFrame1->CppWebBrowser1, ChemModiFrame1->CppWebBrowser1,
                        ConceptModiFrame1->CppWebBrowser1, chemicModiFrame1->CppWebBrowser1})
        connect(p->document(), &QTextDocument::modificationChanged, this, [this, doc = p->document()](bool changed) {
            if (changed)
                QTimer::singleShot(0, this, [this, doc] {
                    if (doc->isModified())
                        EditsPending();
                });
        });
    // This start state is the element tab with its table open and no element chosen: the table
    // needs 620 pixels, while lists and search frames use 200.
    SetLeftWidth(620);
    ShowNamedFrames(leftframes, "Frame31");
    ShowNamedFrames(rightframes, "Frame11");
    pane().EmptyPage();
    // The tab is recorded before started_ is set, so the first real change of tab has a valid tab
    // to go back to.
    shownTab_ = CurrentTab();
    started_ = true;
    return true;
}

// Creates a menu item, owned by the window, and files it in actions_ under its object name. Names
// must be unique, since a second insert under the same name would replace the first and lookups
// elsewhere would reach the wrong item.
QAction* TMainForm::MakeAction(QMenu* menu, const QString& name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    menu->addAction(a);
    actions_.insert(name, a);
    return a;
}

void TMainForm::BuildMenus()
{
    QMenu* file = menuBar()->addMenu("文件");
    file->setObjectName("N1");
    connect(MakeAction(file, "N11", "打印设置"), &QAction::triggered, this, [this] { N11Click(); });
    connect(MakeAction(file, "N12", "打印当前资料", QKeySequence::Print), &QAction::triggered, this, [this] { N12Click(); });
    connect(MakeAction(file, "N5", "导出当前资料"), &QAction::triggered, this, [this] { N5Click(); });
    connect(MakeAction(file, "N6", "导出全部元素资料…"), &QAction::triggered, this, [this] { Button1Click(); });
    file->addSeparator();
    connect(MakeAction(file, "N2", "界面设置…"), &QAction::triggered, this, [this] { N2Click(); });
    file->addSeparator();
    QAction* quit = MakeAction(file, "N18", "退出");
    quit->setStatusTip("退出本系统");
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu("编辑");
    connect(MakeAction(edit, "N19", "撤消", QKeySequence("Ctrl+Z")), &QAction::triggered, this, [this] { EditAction("undo"); });
    edit->addSeparator();
    connect(MakeAction(edit, "N23", "剪切", QKeySequence("Ctrl+X")), &QAction::triggered, this, [this] { EditAction("cut"); });
    connect(MakeAction(edit, "N22", "复制", QKeySequence("Ctrl+C")), &QAction::triggered, this, [this] { EditAction("copy"); });
    connect(MakeAction(edit, "N21", "粘贴", QKeySequence("Ctrl+V")), &QAction::triggered, this, [this] { EditAction("paste"); });
    connect(MakeAction(edit, "N24", "删除", QKeySequence("Ctrl+Del")), &QAction::triggered, this, [this] { EditAction("delete"); });
    edit->addSeparator();
    connect(MakeAction(edit, "SelectAll1", "全选", QKeySequence("Ctrl+A")), &QAction::triggered, this,
            [this] { EditAction("selectAll"); });

    QMenu* category = menuBar()->addMenu("分类检索");
    // The group is exclusive by default, so checking one category item unchecks the others. Items
    // are checked from code with setChecked, which does not emit triggered and so does not start
    // another change of tab.
    categoryGroup_ = new QActionGroup(this);
    for (int tab = 0; tab < 5; ++tab) {
        QAction* a = MakeAction(category, kTabs[tab].item, kTabs[tab].caption);
        a->setCheckable(true);
        categoryGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, tab] { CategoryItemClick(tab); });
    }
    actions_.value("N13")->setChecked(true);

    QMenu* maintenance = menuBar()->addMenu("数据维护");
    maintenance->setObjectName("Ndm");
    maintenanceGroup_ = new QActionGroup(this);
    // ExclusiveOptional lets the checked item be unchecked by choosing it again; that is how
    // NdmClick learns that the user wants to leave the editor.
    maintenanceGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int tab = 0; tab < 5; ++tab) {
        QAction* a = MakeAction(maintenance, kTabs[tab].maintenance, kTabs[tab].maintenanceCaption);
        a->setCheckable(true);
        maintenanceGroup_->addAction(a);
        // The fifth tab has no editor, so its item is hidden and left unconnected. It is still
        // created because PageControl1Change looks up the maintenance item of every row in kTabs.
        if (tab == 4)
            a->setVisible(false);
        else
            connect(a, &QAction::triggered, this, [this, tab] { NdmClick(tab); });
    }
    maintenance->addSeparator();
    connect(MakeAction(maintenance, "N4", "数据录入…"), &QAction::triggered, this, [this] { N4Click(); });

    QMenu* net = menuBar()->addMenu("网络");
    connect(MakeAction(net, "N8", "访问软件主页"), &QAction::triggered, this, [this] { N8Click(); });
    connect(MakeAction(net, "N15", "写信给项目组"), &QAction::triggered, this, [this] { N15Click(); });
    QMenu* help = menuBar()->addMenu("帮助");
    connect(MakeAction(help, "N25", "使用说明", QKeySequence::HelpContents), &QAction::triggered, this, [this] { N25Click(); });
    connect(MakeAction(help, "N26", "关于..."), &QAction::triggered, this, [this] { N26Click(); });
}

// Makes a toolbar button, adds it at the end of the bar and files it in buttons_ under its name.
// The bar must already have a layout. The returned pointer lets the caller connect or disable the
// button in the same statement.
QToolButton* TMainForm::MakeButton(QWidget* bar, const QString& name, const QString& glyph, const QString& hint,
                                   bool checkable)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(GlyphIcon(glyph));
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(25, 24);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    bar->layout()->addWidget(b);
    buttons_.insert(name, b);
    return b;
}

void TMainForm::BuildTabs()
{
    auto* panel3 = new QWidget(this);
    panel3->setObjectName("Panel3");
    PageControl1 = new QTabWidget(panel3);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);
    auto* p3 = new QVBoxLayout(panel3);
    p3->setContentsMargins(2, 2, 2, 0);
    p3->addWidget(PageControl1);
    panel3->setFixedHeight(58);
    // Makes an empty tab page named and captioned from kTabs. Pages must be added in row order,
    // because the tab index is used directly as the index into kTabs.
    const auto sheet = [&](int tab) {
        auto* w = new QWidget;
        w->setObjectName(kTabs[tab].sheet);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(4, 1, 4, 1);
        l->setSpacing(2);
        PageControl1->addTab(w, kTabs[tab].caption);
        return w;
    };
    QWidget* t0 = sheet(0);
    connect(MakeButton(t0, "SpeedButton5", "previous", "前一个元素"), &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(MakeButton(t0, "SpeedButton6", "next", "后一个元素"), &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(MakeButton(t0, "SpeedButton7", "search", "查找元素", true), &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(MakeButton(t0, "SpeedButton1", "close", "关闭元素周期表"), &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(MakeButton(t0, "SpeedButton2", "open", "打开元素周期表"), &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    QWidget* t1 = sheet(1);
    MakeButton(t1, "SpeedButton8", "unused", "未使用功能")->setEnabled(false);
    MakeButton(t1, "SpeedButton9", "unused", "未使用功能")->setEnabled(false);
    connect(MakeButton(t1, "SpeedButton10", "search", "查找化学药品", true), &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    connect(MakeButton(t1, "SpeedButton4", "close", "关闭化学品拣选列表"), &QToolButton::clicked, this, [this] { CloseListClick(1); });
    connect(MakeButton(t1, "SpeedButton3", "open", "打开化学品拣选表"), &QToolButton::clicked, this, [this] { OpenListClick(1); });
    QWidget* t2 = sheet(2);
    MakeButton(t2, "SpeedButton18", "unused", "未使用功能")->setEnabled(false);
    MakeButton(t2, "SpeedButton19", "unused", "未使用功能")->setEnabled(false);
    connect(MakeButton(t2, "SpeedButton20", "search", "查找概念定义", true), &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
    connect(MakeButton(t2, "SpeedButton17", "close", "关闭概念常识拣选列表"), &QToolButton::clicked, this, [this] { CloseListClick(2); });
    connect(MakeButton(t2, "SpeedButton16", "open", "打开概念常识拣选列表"), &QToolButton::clicked, this, [this] { OpenListClick(2); });
    QWidget* t3 = sheet(3);
    MakeButton(t3, "SpeedButton13", "unused", "未使用功能")->setEnabled(false);
    MakeButton(t3, "SpeedButton14", "unused", "未使用功能")->setEnabled(false);
    connect(MakeButton(t3, "SpeedButton15", "search", "查找化学家", true), &QToolButton::clicked, this, [this] { SpeedButton15Click(); });
    connect(MakeButton(t3, "SpeedButton12", "close", "关闭化学家拣选列表"), &QToolButton::clicked, this, [this] { CloseListClick(3); });
    connect(MakeButton(t3, "SpeedButton11", "open", "打开化学家拣选列表"), &QToolButton::clicked, this, [this] { OpenListClick(3); });
    QWidget* t4 = sheet(4);
    // These four buttons are connected further down. Start also hands them to the resource frame,
    // which needs them while it works on the tree.
    MakeButton(t4, "SpeedButton23", "newpkg", "新建资源包");
    MakeButton(t4, "SpeedButton24", "delpkg", "删除资源包");
    MakeButton(t4, "SpeedButton27", "addfile", "增加资源文件");
    MakeButton(t4, "SpeedButton28", "delfile", "删除资源文件")->setEnabled(false);
    connect(MakeButton(t4, "SpeedButton25", "search", "查找资料", true), &QToolButton::clicked, this, [this] { SpeedButton25Click(); });
    connect(MakeButton(t4, "SpeedButton22", "close", "关闭DIY资源树"), &QToolButton::clicked, this, [this] { CloseListClick(4); });
    connect(MakeButton(t4, "SpeedButton21", "open", "打开DIY资源树"), &QToolButton::clicked, this, [this] { OpenListClick(4); });
    // The data-modify toggles; each is grouped with its tab's search toggle.
    const std::function<void()> modifyHandlers[4] = {[this] { sbDIY1Click(); }, [this] { sbDIY2Click(); },
                                                     [this] { sbDIY3Click(); }, [this] { sbDIY4Click(); }};
    for (int tab = 0; tab < 4; ++tab) {
        QToolButton* toggle = MakeButton(PageControl1->widget(tab), kTabs[tab].modify, "modify", "数据修改", true);
        modifyToggles.push_back({toggle, modifyHandlers[tab]});
        // The two toggles of a tab exclude each other, yet both may be up, which an exclusive
        // button group would not allow. The search toggle is released before the handler runs, so
        // the handler finds the tab's toggles in their final state.
        connect(toggle, &QToolButton::clicked, this, [this, tab](bool down) {
            if (down) {
                const QSignalBlocker block(buttons_.value(kTabs[tab].search));
                buttons_.value(kTabs[tab].search)->setChecked(false);
            }
            modifyToggles[static_cast<size_t>(tab)].handler();
        });
        // This is connected after the search toggle's own click handler and therefore runs after
        // it. Releasing the modify toggle here changes its look alone; its handler is not called.
        connect(buttons_.value(kTabs[tab].search), &QToolButton::clicked, this, [toggle](bool down) {
            if (down) {
                const QSignalBlocker block(toggle);
                toggle->setChecked(false);
            }
        });
    }
    connect(buttons_.value("SpeedButton23"), &QToolButton::clicked, this, [this] { SpeedButton23Click(); });
    connect(buttons_.value("SpeedButton24"), &QToolButton::clicked, this, [this] { SpeedButton24Click(); });
    connect(buttons_.value("SpeedButton27"), &QToolButton::clicked, this, [this] { SpeedButton27Click(); });
    connect(buttons_.value("SpeedButton28"), &QToolButton::clicked, this, [this] { SpeedButton28Click(); });
    for (int tab = 0; tab < 5; ++tab) {
        static_cast<QHBoxLayout*>(PageControl1->widget(tab)->layout())->addStretch(1);
        // The left side starts open, so the button that would open it starts hidden.
        // PageControl1Change later reads the hidden state of the close button to tell whether the
        // side is open.
        buttons_.value(kTabs[tab].open)->hide();
    }
    // Every change of tab, by mouse, wheel, keyboard or program, passes
    // PageControl1Changing first.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(panel3);
    setCentralWidget(top);
}

// Creates every left and right frame once and keeps them stacked in two layouts; changing a view
// means showing one and hiding the rest. Frames are found by object name, so Frame31, Frame11 and
// userdiy1, which get no name here, have to bring theirs along.
void TMainForm::BuildPanes()
{
    auto* body = new QWidget(centralWidget());
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    Panel1 = new QWidget(body);
    Panel1->setObjectName("Panel1");
    // Panel1 has a fixed width that SetLeftWidth changes, and Panel2 has the stretch, so what the
    // left side gives up goes to the page.
    Panel1->setFixedWidth(200);
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QWidget(body);
    Panel2->setObjectName("Panel2");
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Panel1);
    h->addWidget(Panel2, 1);
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(body, 1);

    Frame31 = new TFrame3(Panel1);
    Frame61 = new SearchFrame(kElements, Panel1);
    Frame61->setObjectName("Frame61");
    ChemicalSort1 = new NameListFrame(NameListKind::Chemicals, Panel1);
    ChemicalSort1->setObjectName("ChemicalSort1");
    conceptsort1 = new NameListFrame(NameListKind::Concepts, Panel1);
    conceptsort1->setObjectName("conceptsort1");
    lookupChemicals1 = new SearchFrame(kChemicals, Panel1);
    lookupChemicals1->setObjectName("lookupChemicals1");
    lookupConcepts1 = new SearchFrame(kConcepts, Panel1);
    lookupConcepts1->setObjectName("lookupConcepts1");
    chemicsort1 = new NameListFrame(NameListKind::Chemists, Panel1);
    chemicsort1->setObjectName("chemicsort1");
    lookupchemics1 = new SearchFrame(kChemists, Panel1);
    lookupchemics1->setObjectName("lookupchemics1");
    userdiy1 = new Tuserdiy(Panel1);
    leftframes = {Frame31, Frame61, ChemicalSort1, conceptsort1, lookupChemicals1, lookupConcepts1, chemicsort1,
                  lookupchemics1, userdiy1};
    for (QWidget* f : leftframes)
        left->addWidget(f);
    Frame11 = new TFrame1(Panel2);
    EleModiFrame1 = new TEleModiFrame(Panel2);
    EleModiFrame1->setObjectName("EleModiFrame1");
    ChemModiFrame1 = new TChemModiFrame(Panel2);
    ChemModiFrame1->setObjectName("ChemModiFrame1");
    ConceptModiFrame1 = new TConceptModiFrame(Panel2);
    ConceptModiFrame1->setObjectName("ConceptModiFrame1");
    chemicModiFrame1 = new TchemicModiFrame(Panel2);
    chemicModiFrame1->setObjectName("chemicModiFrame1");
    rightframes = {Frame11, EleModiFrame1, ChemModiFrame1, ConceptModiFrame1, chemicModiFrame1};
    for (QWidget* f : rightframes)
        right->addWidget(f);
    ShowNamedFrames(rightframes, "Frame11");
    ShowNamedFrames(leftframes, "Frame31");

    Frame31->Image1->mouseDown = [this](int x, int y) { Frame31Image1MouseDown(x, y); };
    // DataModule1() is called inside the handler, at the click, because the database is not open
    // yet while the window is being built.
    connect(Frame61->Button1, &QPushButton::clicked, this, [this] { Frame61->Button1Click(DataModule1().ADOConnection1()); });
    connect(Frame61->ListBox1, &QListWidget::itemClicked, this, [this] { Frame61ListBox1Click(); });
    SearchFrame* lookups[3] = {lookupChemicals1, lookupConcepts1, lookupchemics1};
    for (SearchFrame* f : lookups) {
        connect(f->Button1, &QPushButton::clicked, this, [this, f] { f->Button1Click(DataModule1().ADOConnection1()); });
        connect(f->ListBox1, &QListWidget::itemClicked, this, [this, f] { LookupListBoxClick(f->model.category()); });
    }
    for (NameListFrame* f : {ChemicalSort1, conceptsort1, chemicsort1}) {
        // textEdited fires for typing but not for setText, so text put into the box from code does
        // not start another lookup. The list is synced even when the read failed, which keeps the
        // box and the list in line with the model.
        connect(f->Edit1, &QLineEdit::textEdited, this, [this, f](const QString& text) {
            Reading([&] { f->model.Edit1Change(DataModule1().ADOConnection1(), text.toStdString()); },
                    CategoryTables(NameListCategory(*f)));
            f->Sync();
        });
        connect(f->Edit1, &QLineEdit::returnPressed, this, [this, f] { NameListEnter(*f); });
        connect(f->ListBox1, &QListWidget::itemClicked, this, [this, f] { NameListClick(*f); });
    }
    pane().beforeNavigate = [this](const std::string& url, bool& cancel) { CppWebBrowser1BeforeNavigate2(url, cancel); };
    statusBar()->setObjectName("StatusBar1");
}

int TMainForm::CurrentTab() const { return PageControl1->currentIndex(); }

// Shows the frame with this object name and hides the others in the list. A name that matches none
// hides them all, so a misspelt name shows up as an empty side.
void TMainForm::ShowNamedFrames(std::vector<QWidget*>& frames, const QString& name)
{
    for (QWidget* f : frames)
        f->setVisible(f->objectName() == name);
}

// Puts away open editors and returns false if the user chose to keep one. setChecked does not emit
// clicked, so the handler is called by hand. The loop goes on after a refusal, so the other
// toggles are still released.
bool TMainForm::ReleaseModifyButtons()
{
    bool released = true;
    for (const ModifyToggle& t : modifyToggles)
        if (t.button->isChecked()) {
            t.button->setChecked(false);
            if (t.handler)
                t.handler();
            // The handler puts the toggle down again when the user keeps
            // the editor's unsaved edits.
            if (t.button->isChecked())
                released = false;
        }
    return released;
}

// The left side is folded to a width of 1 and not hidden, so its frames keep their shown or hidden
// state, which other methods read. Smaller widths are raised to 1.
void TMainForm::SetLeftWidth(int width) { Panel1->setFixedWidth(std::max(1, width)); }

bool TMainForm::PageControl1Changing() { return ReleaseModifyButtons(); }

// Takes a switch from tab 0 to tab 2 in three moves: back to 0 with signals blocked, the question
// about edits, then on to 2, again blocked. Without the blockers both moves would call this method
// again. Before Start has finished, or when the index is the shown tab, the index is merely
// recorded.
void TMainForm::TabChanged(int index)
{
    if (!started_ || index == shownTab_) {
        shownTab_ = index;
        return;
    }
    // The question about unsaved edits is asked with the old tab shown; a
    // "取消" keeps it.
    {
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(shownTab_);
    }
    if (!PageControl1Changing())
        return;
    {
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(index);
    }
    PageControl1Change();
}

// Rebuilds both sides for the tab now current. It asks nothing about edits, so its callers must
// have dealt with open editors first.
void TMainForm::PageControl1Change()
{
    shownTab_ = CurrentTab();
    if (!started_)
        return;
    const int tab = CurrentTab();
    // The checks are cleared for all rows, so a caller that opens an editor afterwards, as
    // NdmClick does, relies on the editor's handler to check its item again.
    for (const TabInfo& t : kTabs)
        actions_.value(t.maintenance)->setChecked(false);
    // isHidden tells whether the pane itself was hidden, regardless of whether its parents are on
    // screen. While an editor covers the pane, the old page is left alone.
    if (!Frame11->isHidden())
        pane().Navigate("about:blank");
    actions_.value(kTabs[tab].item)->setChecked(true);
    bool modifyDown = false;
    // A toggle counts if it is down and sits on this tab's page; the parent widget is that page
    // because MakeButton creates the button on its bar.
    for (const ModifyToggle& t : modifyToggles)
        if (t.button->isChecked() && t.button->parentWidget() == PageControl1->widget(tab))
            modifyDown = true;
    // TabLayout decides from the tab, whether its side is open, its two toggles and the current
    // element; the lines below merely carry out its answer.
    const PaneLayout l = TabLayout(tab, !buttons_.value(kTabs[tab].close)->isHidden(),
                                   buttons_.value(kTabs[tab].search)->isChecked(), modifyDown, nowelenum());
    SetLeftWidth(l.leftWidth);
    if (!l.leftFrame.empty())
        ShowNamedFrames(leftframes, QString::fromStdString(l.leftFrame));
    ShowNamedFrames(rightframes, QString::fromStdString(l.rightFrame));
    if (l.navigatePageFile) {
        // The element's page is written afresh: the page file may hold
        // another category's page by now.
        SelectElement(nowelenum());
        ShowElementInfo(nowelenum());
    }
    if (l.userPage >= 0)
        userdiy1->PageControl1->setCurrentIndex(l.userPage);
    if (l.resetNameList) {
        // The array is indexed by category, with no list for elements and no slot for tab 4, so
        // resetNameList may be set for tabs 1 to 3 alone.
        NameListFrame* lists[4] = {nullptr, ChemicalSort1, conceptsort1, chemicsort1};
        Reading([&] { lists[tab]->model.Reset(DataModule1().ADOConnection1()); }, CategoryTables(tab));
        lists[tab]->Sync();
    }
}

// The group has already moved the check mark when this runs. If the user keeps unsaved edits, the
// mark is put back on the current tab's item; otherwise the tab is switched with signals blocked,
// because the question has been asked already.
void TMainForm::CategoryItemClick(int tab)
{
    if (tab == CurrentTab())
        return;
    if (!ReleaseModifyButtons()) {
        actions_.value(kTabs[CurrentTab()].item)->setChecked(true);
        return;
    }
    actions_.value(kTabs[tab].item)->setChecked(true);
    {
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(tab);
    }
    PageControl1Change();
}

// Folds the left side of the element tab away. It also enables the open button, so sbDIY1Click has
// to disable that button after this call and not before.
void TMainForm::SpeedButton1Click()
{
    QToolButton* b2 = buttons_.value("SpeedButton2");
    b2->setVisible(true);
    b2->setEnabled(true);
    buttons_.value("SpeedButton1")->hide();
    SetLeftWidth(1);
}

void TMainForm::SpeedButton2Click()
{
    buttons_.value("SpeedButton2")->hide();
    buttons_.value("SpeedButton1")->show();
    // With the search toggle down, the side that comes back is the search frame at 200 pixels; the
    // table and the page are left as they are.
    if (buttons_.value("SpeedButton7")->isChecked()) {
        SetLeftWidth(200);
        ShowNamedFrames(leftframes, "Frame61");
        return;
    }
    SetLeftWidth(620);
    ShowNamedFrames(leftframes, "Frame31");
    ShowNamedFrames(rightframes, "Frame11");
    // The plain table is drawn first, which removes an old selection; then the current element, if
    // there is one, is selected and its page written again.
    DrawTable(skin_.picture);
    if (nowelenum() > 0) {
        SelectElement(nowelenum());
        ShowElementInfo(nowelenum());
    }
}

// Switching between table and search frame also unfolds the side, so the close button has to show
// in both cases. The hints change with the frame because the same two buttons fold either one.
void TMainForm::SpeedButton7Click()
{
    QToolButton* b1 = buttons_.value("SpeedButton1");
    QToolButton* b2 = buttons_.value("SpeedButton2");
    b1->show();
    b2->hide();
    if (buttons_.value("SpeedButton7")->isChecked()) {
        Frame31->hide();
        Frame61->show();
        SetLeftWidth(200);
        b1->setToolTip("关闭查找页");
        b2->setToolTip("打开查找页");
    } else {
        Frame31->show();
        Frame61->hide();
        SetLeftWidth(620);
        b1->setToolTip("关闭元素周期表");
        b2->setToolTip("打开元素周期表");
    }
}

void TMainForm::SpeedButton10Click()
{
    QToolButton* b4 = buttons_.value("SpeedButton4");
    QToolButton* b3 = buttons_.value("SpeedButton3");
    b4->show();
    b3->hide();
    SetLeftWidth(200);
    if (buttons_.value("SpeedButton10")->isChecked()) {
        ChemicalSort1->hide();
        lookupChemicals1->show();
        b4->setToolTip("关闭查找页");
        b3->setToolTip("打开查找页");
    } else {
        ChemicalSort1->show();
        lookupChemicals1->hide();
        b4->setToolTip("关闭化学品列表");
        b3->setToolTip("打开化学品列表");
    }
}

void TMainForm::SpeedButton20Click()
{
    ShowNamedFrames(leftframes, buttons_.value("SpeedButton20")->isChecked() ? "lookupConcepts1" : "conceptsort1");
    SetLeftWidth(200);
}

void TMainForm::SpeedButton15Click()
{
    ShowNamedFrames(leftframes, buttons_.value("SpeedButton15")->isChecked() ? "lookupchemics1" : "chemicsort1");
    SetLeftWidth(200);
}

void TMainForm::SpeedButton25Click()
{
    ShowNamedFrames(leftframes, "userdiy1");
    userdiy1->PageControl1->setCurrentIndex(buttons_.value("SpeedButton25")->isChecked() ? 1 : 0);
    SetLeftWidth(200);
}

// Unfolds the left side of tabs 1 to 4. Tabs 2 and 4 also choose their frame anew from the search
// toggle; for tabs 1 and 3 the frame last shown there simply reappears.
void TMainForm::OpenListClick(int tab)
{
    buttons_.value(kTabs[tab].open)->hide();
    buttons_.value(kTabs[tab].close)->show();
    SetLeftWidth(200);
    if (tab == 2)
        ShowNamedFrames(leftframes, buttons_.value("SpeedButton20")->isChecked() ? "lookupConcepts1" : "conceptsort1");
    if (tab == 4) {
        ShowNamedFrames(leftframes, "userdiy1");
        const bool search = buttons_.value("SpeedButton25")->isChecked();
        userdiy1->PageControl1->setCurrentIndex(search ? 1 : 0);
        if (!search)
            ShowNamedFrames(rightframes, "Frame11");
    }
}

// Folds the side and leaves the open button enabled. Editor handlers that want it disabled must do
// so after this call.
void TMainForm::CloseListClick(int tab)
{
    QToolButton* open = buttons_.value(kTabs[tab].open);
    open->show();
    open->setEnabled(true);
    buttons_.value(kTabs[tab].close)->hide();
    SetLeftWidth(1);
}

void TMainForm::DrawTable(const QImage& image) { Frame31->Image1->SetPicture(image); }

// Runs database work and returns false when it failed, with the message already shown; callers
// just stop. The tables name what was being read, and page selects the wording for a page that
// cannot be shown over the one for damaged data.
bool TMainForm::Reading(const std::function<void()>& work, const std::string& tables, bool page)
{
    return CatchDbError(work, tables, page ? kDamagedPageMessage : kDamagedDataMessage);
}

// Records whose page the pane holds, for EditorSaved. Category -1 with an empty key stands for a
// page that belongs to no record, such as a resource or the target of a link.
void TMainForm::SetPageShown(int category, const std::string& key)
{
    pageCategory_ = category;
    pageKey_ = key;
}

// Marks an element in the table without touching the page. The current element changes after both
// its cell and its data were found, so on false the old number and the old picture are still in
// force.
bool TMainForm::SelectElement(int elenum)
{
    int col = 0, row = 0;
    if (!rectlist_.ElementCell(elenum, col, row))
        return false;
    db::EleInfo info;
    if (!Reading([&] { GetElementBrief(DataModule1().ADOConnection1(), elenum, info); }, "elements"))
        return false;
    steps_.nowelenum = elenum;
    ElementBrief brief{elenum, info.elesymbol, info.eletitle, info.elewt, info.eletype};
    DrawTable(DrawSelection(skin_, col, row, brief, SongTypeface()));
    return true;
}

void TMainForm::ShowPageFile() { pane().Navigate(pages_->pageFile()); }

bool TMainForm::ShowElementInfo(int elenum)
{
    bool written = false;
    return WriteElementPage(elenum, written);
}

// Two results are kept apart: false means that reading or showing failed, and true with written
// still false means that the call went through but produced no page. The pane and the page record
// change in the written case alone.
bool TMainForm::WriteElementPage(int elenum, bool& written)
{
    bool shown = false;
    if (!Reading([&] { shown = ShowElementPage(context(), elenum, &written); }, CategoryTables(0), true) || !shown) {
        pageFailed_ = true;
        return false;
    }
    if (written) {
        ShowPageFile();
        SetPageShown(0, std::to_string(elenum));
    }
    return true;
}

// Stricter than ShowElementInfo: an element without data counts as a failure here, with a message,
// because the user asked for that element. pageFailed_ carries the failure to StepElement.
bool TMainForm::ShowChosenElement(int elenum)
{
    bool written = false;
    if (!WriteElementPage(elenum, written))
        return false;
    if (!written) {
        // Without the element's data no page can be shown: the caller puts
        // the table and the element shown before back.
        Complain("资料库中没有" + db::ElementNumberText(std::to_string(elenum)) + "的资料，不能显示它的页面。");
        pageFailed_ = true;
        return false;
    }
    return true;
}

// The plain table is drawn first so that a click which selects nothing leaves no frame behind. A
// number above 0 with a valid column selects that cell; a number of 0 ends with an empty
// selection, which counts as success.
void TMainForm::Frame31Image1MouseDown(int x, int y)
{
    const ClickResult r = ClickElement(rectlist_, skin_.geometry, x, y, nowelenum());
    ShowOtherElement([&] {
        DrawTable(skin_.picture);
        steps_.nowelenum = r.elenum;
        if (r.elenum > 0 && r.col >= 0 && !SelectElement(r.elenum))
            return false;
        return nowelenum() <= 0 || ShowChosenElement(nowelenum());
    });
}

// Runs a change of element as one unit. Picture and number are saved first and put back if show
// returns false, so the table and the page cannot end up on different elements. For example, if 26
// is shown and 27 has no data, the table returns to 26.
void TMainForm::ShowOtherElement(const std::function<bool()>& show)
{
    const QImage before = Frame31->Image1->picture();
    const int previous = nowelenum();
    if (!show()) {
        // The page shown before stays, and so does its element.
        steps_.nowelenum = previous;
        DrawTable(before);
    }
}

void TMainForm::Frame61ListBox1Click()
{
    const std::optional<int32_t> n = platform::ParseInt(HitNumberOf(Frame61->CurrentLine()));
    if (!n || Frame61->model.GetBusy())
        return;
    // The guard clears the busy flag on each way out. Until then a second click is turned away by
    // the check above, for instance one that arrives while a message is open.
    struct Release {
        SearchFrame* f;
        ~Release() { f->model.SetBusy(false); }
    } release{Frame61};
    Frame61->model.SetBusy(true);
    ShowOtherElement([&] { return SelectElement(*n) && ShowChosenElement(nowelenum()); });
}

// Shows the record behind a search hit of categories 1 to 3; slot 0 is null, since element hits
// have their own handler. The target says what became of the hit: a page written, a blank pane, or
// no change.
void TMainForm::LookupListBoxClick(int category)
{
    SearchFrame* frames[4] = {nullptr, lookupChemicals1, lookupConcepts1, lookupchemics1};
    SearchFrame* f = frames[category];
    if (f->model.GetBusy())
        return;
    struct Release {
        SearchFrame* f;
        ~Release() { f->model.SetBusy(false); }
    } release{f};
    f->model.SetBusy(true);
    PaneTarget target = PaneTarget::Stay;
    if (!Reading([&] { target = RenderSearchHit(context(), category, f->CurrentLine()); }, CategoryTables(category), true))
        return;
    switch (target) {
    case PaneTarget::PageFile:
        ShowPageFile();
        // A hit line carries a prefix before the name. It is stripped because EditorSaved compares
        // this key with the bare name an editor reports.
        SetPageShown(category, StripHitPrefix(f->CurrentLine(), HitPrefix(category)));
        break;
    case PaneTarget::Blank: pane().Navigate(""); break;
    case PaneTarget::Stay: break;
    }
}

// Maps a list's kind to its category number; kinds other than the two named count as chemists.
int TMainForm::NameListCategory(const NameListFrame& frame)
{
    switch (frame.model.kind()) {
    case NameListKind::Chemicals: return 1;
    case NameListKind::Concepts: return 2;
    default: return 3;
    }
}

void TMainForm::NameListClick(NameListFrame& frame)
{
    const int category = NameListCategory(frame);
    Reading([&] { frame.model.ListBox1Click(context(), frame.ListBox1->currentRow()); }, CategoryTables(category), true);
    frame.Sync();
    // The model raises PageReady when it has written a page, and the flag is taken down here at
    // once so that a later click that writes none does not load the file again.
    if (frame.model.PageReady) {
        frame.model.PageReady = false;
        ShowPageFile();
        SetPageShown(category, frame.model.edit1);
    }
}

// Enter acts like a click on the row that fits the typed text; a negative row means there is none.
// setCurrentRow does not emit itemClicked, so the click is carried out by a direct call.
void TMainForm::NameListEnter(NameListFrame& frame)
{
    frame.model.edit1 = frame.Edit1->text().toStdString();
    const int row = frame.model.ItemForEnter();
    if (row < 0)
        return;
    frame.ListBox1->setCurrentRow(row);
    NameListClick(frame);
}

// Brings the window up to date after a save or an add. For categories 1 to 3 the list is read
// again and the record chosen in it; if list and pane are both in view on that tab, this goes on
// as a click and the work is done. Otherwise the page is rewritten if the pane still shows this
// very record.
void TMainForm::EditorSaved(int category, const std::string& key, bool added)
{
    statusBar()->showMessage(added ? kAddedNote : kSavedNote);
    NameListFrame* lists[4] = {nullptr, ChemicalSort1, conceptsort1, chemicsort1};
    if (category >= 1 && category <= 3) {
        // The list shows every name again, in its order, with this one chosen.
        NameListFrame* list = lists[category];
        Reading([&] { list->model.Reset(DataModule1().ADOConnection1()); }, CategoryTables(category));
        list->Sync();
        const auto at = std::find(list->model.items.begin(), list->model.items.end(), key);
        if (at != list->model.items.end()) {
            // The iterator's distance from the start is the row, because Sync has just filled the
            // list box from the same items.
            list->ListBox1->setCurrentRow(static_cast<int>(at - list->model.items.begin()));
            list->ListBox1->scrollToItem(list->ListBox1->currentItem());
            // The pane beside the list shows the entry chosen in it, as
            // after a click on it.
            if (!list->isHidden() && !Frame11->isHidden() && CurrentTab() == category) {
                NameListClick(*list);
                return;
            }
        }
    }
    // Category and key alone are not enough: a change of tab blanks the pane without clearing
    // them, so the pane's address must also still be the page file.
    if (category != pageCategory_ || key != pageKey_ || pane().address() != pages_->pageFile())
        return;
    // The pane shows the record just written: its page is written again.
    if (category == 0) {
        if (const std::optional<int32_t> n = platform::ParseInt(key))
            ShowElementInfo(*n);
        return;
    }
    PaneTarget target = PaneTarget::Stay;
    if (Reading([&] { target = RenderEntryPage(context(), category, key); }, CategoryTables(category), true) &&
        target == PaneTarget::PageFile)
        ShowPageFile();
}

void TMainForm::EditsPending()
{
    // Other texts in the status bar are left alone; just the two notes that an edit makes untrue
    // are removed.
    const QString note = statusBar()->currentMessage();
    if (note == kSavedNote || note == kAddedNote)
        statusBar()->clearMessage();
}

// Empties the pane if it shows a file that was just removed. An address is compared both as given
// and in its local form, and one match ends the search, as the pane holds one page.
void TMainForm::ResourcesRemoved(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        std::string local;
        ClassifyAddress(path, &local);
        // An empty pane address is ruled out first, since local stays empty when an address has no
        // local form and the two would then match.
        if (!pane().address().empty() && (pane().address() == path || pane().address() == local)) {
            pane().EmptyPage();
            SetPageShown(-1, {});
            return;
        }
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing asks about unsaved edits the same way a change of tab does; a refusal keeps the
    // window open with the editor in place.
    if (started_ && !ReleaseModifyButtons()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Decides what happens when the pane is asked to go somewhere. Setting cancel stops the pane's own
// navigation, and the branch does the work itself. The order of tests counts: internal link and
// chemical addresses are taken out before the general sorting sees them.
void TMainForm::CppWebBrowser1BeforeNavigate2(const std::string& url, bool& cancel)
{
    if (IsLinkUrl(url)) {
        cancel = true;
        const std::optional<int> id = LinkIdOf(url);
        PaneTarget target = PaneTarget::Stay;
        if (id && Reading([&] { target = ShowLinkTarget(context(), *id); }, "linkslib、chemicals", true) &&
            target == PaneTarget::PageFile) {
            pane().Load(pages_->pageFile());
            SetPageShown(-1, {});
        }
        return;
    }
    if (IsChemFileUrl(url)) {
        cancel = true;
        if (const std::optional<std::string> file = ResolveChemFile(pages_->path(), ChemFileOf(url))) {
            pane().Load(*file);
            SetPageShown(-1, {});
        }
        return;
    }
    if (IsRelativeAddress(url)) {
        // A link of the page shown that leads to a file beside it: followed
        // while it stays inside the folder the page may lead into (the page
        // folder for written pages, the resource's own folder for a user's
        // resource).
        cancel = true;
        const std::string current = pane().address();
        // The slash keeps similar folder names apart: with the pages in "/tmp/p1", a page in
        // "/tmp/p10" does not begin with "/tmp/p1/" and so falls under the resource's folder.
        const std::string pageDir = pages_->path() + "/";
        const std::string root = current.compare(0, pageDir.size(), pageDir) == 0 ? pages_->path() : resourceRoot_;
        const std::optional<ResolvedAddress> target = ResolveRelativeAddress(current, root, url);
        if (!target) {
            Complain("不能从资料页面打开此类文件或地址。");
            return;
        }
        // When the target cannot be loaded, the reason is told and the method returns before
        // SetPageShown, so the record of the page shown stays valid.
        if (!pane().Navigate(target->path)) {
            if (pane().loadFailure() == HtmlPane::LoadFailure::Missing)
                Complain("找不到链接的文件：" + platform::ShownName(target->path));
            else if (pane().loadFailure() == HtmlPane::LoadFailure::Damaged)
                Complain("链接的图片已损坏，不能显示：" + platform::ShownName(target->path));
            else if (pane().loadFailure() == HtmlPane::LoadFailure::Unreadable)
                Complain("无法打开链接的文件：" + platform::ShownName(target->path) + "（" + pane().failureReason() +
                         "）");
            return;
        }
        SetPageShown(-1, {});
        // The anchor is applied after the file has been loaded, because it has to exist in the new
        // document to be scrolled to.
        if (!target->anchor.empty())
            pane().scrollToAnchor(QString::fromStdString(target->anchor));
        return;
    }
    std::string local;
    switch (ClassifyAddress(url, &local)) {
    case AddressKind::Blank:
    case AddressKind::Page:
    case AddressKind::Picture: return;
    case AddressKind::LocalFile:
        cancel = true;
        // A file outside the pane's own kinds goes to the desktop, and just after the user agrees.
        // The path is made into a file URL because openUrl takes addresses.
        if (Sink().Ask("是否用默认程序打开此文件？\n" + local, kProductTitle, platform::AskButtons::YesNo) ==
            platform::Answer::Yes)
            openUrl(QUrl::fromLocalFile(QString::fromStdString(local)).toString().toStdString());
        return;
    case AddressKind::Outside:
        cancel = true;
        if (Sink().Ask("是否在浏览器中打开此地址？\n" + url, kProductTitle, platform::AskButtons::YesNo) ==
            platform::Answer::Yes)
            openUrl(url);
        return;
    case AddressKind::Refused:
        cancel = true;
        Complain("不能从资料页面打开此类文件或地址。");
        return;
    }
}

// Moves to the neighbouring element, -1 back and +1 forward. When the element editor is open it
// follows, but just after its edits were dealt with and the move has succeeded; after a failed
// move it stays on the element it had.
void TMainForm::StepElement(int delta)
{
    const bool editing = buttons_.value("sbDIY1")->isChecked();
    // The element edited changes too: its unsaved edits are asked about first.
    if (editing && nowelenum() > 0 && !EleModiFrame1->ConfirmLeave())
        return;
    bool moved = false;
    ShowOtherElement([&] {
        pageFailed_ = false;
        if (delta < 0)
            steps_.Previous();
        else
            steps_.Next();
        // steps_ reports nothing itself, so the flag cleared before the step and raised by the
        // page methods tells whether it went well.
        moved = !pageFailed_;
        return moved;
    });
    if (moved && editing)
        EleModiFrame1->EditElement(nowelenum());
}

void TMainForm::SpeedButton5Click() { StepElement(-1); }
void TMainForm::SpeedButton6Click() { StepElement(+1); }

// ---- Data modify ----

namespace {
void SetEnabled(std::initializer_list<QToolButton*> buttons, bool on)
{
    for (QToolButton* b : buttons)
        b->setEnabled(on);
}
} // namespace

// Used when the user refuses to leave an editor: toggle and menu item go back to the pressed state
// that their release had already undone. ReleaseModifyButtons sees the toggle down and reports the
// refusal.
void TMainForm::KeepDown(QToolButton* toggle, const char* item)
{
    const QSignalBlocker block(toggle);
    toggle->setChecked(true);
    actions_.value(item)->setChecked(true);
}

// Opens or closes the element editor, depending on the toggle's state. Unlike the other editors it
// needs a current element.
void TMainForm::sbDIY1Click()
{
    QToolButton* toggle = buttons_.value("sbDIY1");
    QToolButton* b1 = buttons_.value("SpeedButton1");
    QToolButton* b2 = buttons_.value("SpeedButton2");
    QToolButton* b7 = buttons_.value("SpeedButton7");
    if (toggle->isChecked()) {
        actions_.value("Ndm1")->setChecked(true);
        if (nowelenum() <= 0) {
            // No element to edit: the toggle springs back, and the search
            // toggle it released is pressed again when its frame shows.
            const QSignalBlocker blockToggle(toggle);
            toggle->setChecked(false);
            if (!Frame61->isHidden()) {
                const QSignalBlocker blockSearch(b7);
                b7->setChecked(true);
            }
            return;
        }
        SpeedButton1Click();
        // This must come after SpeedButton1Click, which enables the open button. With the three
        // buttons disabled, the table cannot be brought back beside the open editor.
        SetEnabled({b1, b2, b7}, false);
        Frame11->hide();
        EleModiFrame1->EditElement(nowelenum());
        WebBSetDesignMode(*EleModiFrame1->CppWebBrowser1, true);
        EleModiFrame1->show();
        return;
    }
    if (!EleModiFrame1->ConfirmLeave()) {
        KeepDown(toggle, "Ndm1");
        return;
    }
    actions_.value("Ndm1")->setChecked(false);
    // Brings back the table and writes the current element's page again, so what was just saved
    // shows as soon as the editor is gone.
    SpeedButton2Click();
    b1->show();
    b2->hide();
    SetEnabled({b1, b7}, true);
    // The open button is hidden at this point; SpeedButton1Click enables it when it is shown the
    // next time.
    b2->setEnabled(false);
    Frame11->show();
    EleModiFrame1->hide();
}

namespace {
// Steps 5 to 8 of a field editor's toggle: design mode, the name box seeded
// from the tab's name list, every name, the selected field.
void StartFieldEditor(TFieldModiFrame* editor, NameListFrame* names)
{
    editor->EnableDesignMode();
    editor->Edit1->setText(names->Edit1->text());
    editor->FillNameList("");
    editor->LoadFieldValue();
}
} // namespace

// The chemical editor's toggle. On the way in, CloseListClick has to run before the buttons are
// disabled, because it enables the open button; on the way out the list returns at its usual width
// with its buttons usable.
void TMainForm::sbDIY2Click()
{
    QToolButton* b3 = buttons_.value("SpeedButton3");
    QToolButton* b4 = buttons_.value("SpeedButton4");
    QToolButton* b10 = buttons_.value("SpeedButton10");
    if (buttons_.value("sbDIY2")->isChecked()) {
        actions_.value("Ndm2")->setChecked(true);
        CloseListClick(1);
        SetEnabled({b4, b3, b10}, false);
        Frame11->hide();
        EleModiFrame1->hide();
        ChemModiFrame1->show();
        StartFieldEditor(ChemModiFrame1, ChemicalSort1);
        return;
    }
    if (!ChemModiFrame1->ConfirmLeave()) {
        // Refusal leaves before anything was changed, so frames and buttons still match the open
        // editor.
        KeepDown(buttons_.value("sbDIY2"), "Ndm2");
        return;
    }
    actions_.value("Ndm2")->setChecked(false);
    OpenListClick(1);
    b3->hide();
    b4->show();
    SetEnabled({b4, b3, b10}, true);
    Frame11->show();
    EleModiFrame1->hide();
    ChemModiFrame1->hide();
}

void TMainForm::sbDIY3Click()
{
    QToolButton* b16 = buttons_.value("SpeedButton16");
    QToolButton* b20 = buttons_.value("SpeedButton20");
    if (buttons_.value("sbDIY3")->isChecked()) {
        actions_.value("Ndm3")->setChecked(true);
        // The close button needs no disabling here, as CloseListClick has hidden it; the open
        // button it enabled is disabled on the next line.
        CloseListClick(2);
        SetEnabled({b16, b20}, false);
        ShowNamedFrames(rightframes, "ConceptModiFrame1");
        StartFieldEditor(ConceptModiFrame1, conceptsort1);
        return;
    }
    if (!ConceptModiFrame1->ConfirmLeave()) {
        KeepDown(buttons_.value("sbDIY3"), "Ndm3");
        return;
    }
    actions_.value("Ndm3")->setChecked(false);
    b16->setEnabled(true);
    OpenListClick(2);
    b20->setEnabled(true);
    ShowNamedFrames(rightframes, "Frame11");
    // OpenListClick picks a left frame from the search toggle; this line settles on the name list
    // in either case.
    ShowNamedFrames(leftframes, "conceptsort1");
}

void TMainForm::sbDIY4Click()
{
    QToolButton* b11 = buttons_.value("SpeedButton11");
    QToolButton* b12 = buttons_.value("SpeedButton12");
    QToolButton* b15 = buttons_.value("SpeedButton15");
    if (buttons_.value("sbDIY4")->isChecked()) {
        actions_.value("Ndm4")->setChecked(true);
        CloseListClick(3);
        SetEnabled({b12, b11, b15}, false);
        Frame11->hide();
        ShowNamedFrames(rightframes, "chemicModiFrame1");
        StartFieldEditor(chemicModiFrame1, chemicsort1);
        return;
    }
    if (!chemicModiFrame1->ConfirmLeave()) {
        KeepDown(buttons_.value("sbDIY4"), "Ndm4");
        return;
    }
    actions_.value("Ndm4")->setChecked(false);
    OpenListClick(3);
    b11->hide();
    b12->show();
    SetEnabled({b12, b15}, true);
    // The open button is hidden while the list shows; CloseListClick enables it again when it
    // takes its turn.
    b11->setEnabled(false);
    ShowNamedFrames(rightframes, "Frame11");
}

// Does from code what a click on the toggle does: releases the search toggle without signals,
// presses this one and calls the handler. setChecked by itself would change the look and open no
// editor.
void TMainForm::PressModifyToggle(int tab)
{
    QToolButton* toggle = buttons_.value(kTabs[tab].modify);
    {
        const QSignalBlocker block(buttons_.value(kTabs[tab].search));
        buttons_.value(kTabs[tab].search)->setChecked(false);
    }
    toggle->setChecked(true);
    modifyToggles[static_cast<size_t>(tab)].handler();
}

// Opens a tab's editor from the menu, or closes it when its item is chosen a second time. In the
// end the item's mark follows the toggle, whose handler has the last word.
void TMainForm::NdmClick(int tab)
{
    // The item's check mark has already been inverted.
    QAction* item = actions_.value(kTabs[tab].maintenance);
    QToolButton* toggle = buttons_.value(kTabs[tab].modify);
    if (item->isChecked()) {
        // Another tab's editor is put away as by any change of tab.
        if (tab != CurrentTab() && !ReleaseModifyButtons()) {
            item->setChecked(false);
            return;
        }
        {
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(tab);
        }
        // The layout is rebuilt before the editor opens, since this call clears the maintenance
        // marks and shows the tab's normal frames.
        PageControl1Change();
        PressModifyToggle(tab);
        // The handler may have let the toggle spring back, as the element editor does when no
        // element is chosen; the mark must not then claim an open editor.
        if (!toggle->isChecked())
            item->setChecked(false);
        return;
    }
    toggle->setChecked(false);
    modifyToggles[static_cast<size_t>(tab)].handler();
    // If the user kept unsaved edits, the handler has pressed the toggle down again, and the mark
    // returns with it.
    item->setChecked(toggle->isChecked());
}

void TMainForm::N4Click()
{
    // Showing the dialog reads the element list and the link lists.
    if (Reading([this] { inputForm->FormShow(); }, "elements、chemicals"))
        runModal(*inputForm);
}

// Opens a resource chosen in the tree. Pages and pictures are loaded in the pane, while local
// files of other kinds are checked here for being present and readable and then go through the
// pane's navigation, which asks before handing them on.
void TMainForm::OpenResourceFile(const std::string& path)
{
    std::string local;
    const AddressKind kind = ClassifyAddress(path, &local);
    const auto cannotOpen = [&](const std::string& reason) {
        Complain("无法打开资源文件：" + platform::ShownName(path) + "（" + reason + "）");
    };
    if (kind == AddressKind::LocalFile) {
        // The desktop's program opens it: only a regular file, of any size.
        if (const platform::TextResult file = platform::CheckReadableFile(local, UINT64_MAX); !file.ok()) {
            if (file.problem == platform::FileProblem::Missing)
                Complain("找不到资源文件：" + platform::ShownName(path));
            else
                cannotOpen(platform::RefusalReason(local, file));
            return;
        }
    }
    if (kind == AddressKind::Page || kind == AddressKind::Picture) {
        if (!pane().Load(local)) {
            if (pane().loadFailure() == HtmlPane::LoadFailure::Damaged)
                Complain("资源文件已损坏，不能显示：" + platform::ShownName(path));
            else if (pane().loadFailure() == HtmlPane::LoadFailure::Missing)
                Complain("找不到资源文件：" + platform::ShownName(path));
            else
                cannotOpen(pane().failureReason());
            return;
        }
        // Its relative links may lead anywhere inside its own folder.
        resourceRoot_ = std::filesystem::path(local).parent_path().string();
        SetPageShown(-1, {});
        return;
    }
    // Other files and addresses: the pane's own questions and refusals.
    pane().Navigate(path);
}

void TMainForm::SetLegendVisible(bool visible) { Frame31->SetLegendVisible(visible); }

// Takes over a skin and redraws the plain table. The current element's number is kept, so stepping
// goes on from it although no cell is marked.
void TMainForm::LoadEtsFile(const Skin& skin)
{
    skin_ = skin;
    // The selected element's frame and box are gone until the next selection.
    DrawTable(skin_.picture);
}

void TMainForm::N2Click()
{
    const std::optional<std::string> path = chooseOpenFile("界面设置", "元素周期表配置文件 (*.ets)");
    if (!path)
        return;
    std::string why;
    platform::TextResult file;
    const std::optional<Skin> skin = ReadSkinFile(*path, &why, &file);
    if (!skin) {
        // Two kinds of failure are told apart: a file that was read but is not a valid skin, and
        // one that could not be read at all. In both cases the skin in use stays.
        Complain(file.ok() ? std::string(kSkinRejectedMessage)
                           : "无法打开界面设置文件：" + platform::ShownName(*path) + "（" +
                                 platform::RefusalReason(*path, file) +
                                 "），仍使用原来的界面。");
        return;
    }
    // The legend belongs to the default skin, recognised by its file name without the folder, so a
    // file of that name in another folder counts as well.
    SetLegendVisible(std::filesystem::path(*path).filename() == kDefaultSkinName);
    LoadEtsFile(*skin);
}

void TMainForm::N5Click()
{
    const std::optional<std::string> path = chooseSaveFile("导出当前资料", "网页文件 (*.htm *.html)");
    if (!path)
        return;
    std::string error;
    // What is saved is the body the pane holds at this moment, whether it is a record's page or a
    // user's resource.
    if (!WritePageFile(*path, pane().BodyInnerHtml(), &error))
        Complain("导出失败：" + platform::ShownName(*path) + "\n" + error);
}

// Writes the pages of all elements to a chosen folder and sums up the outcome. A declined or
// refused export ends without a further message from here.
void TMainForm::Button1Click()
{
    const std::optional<std::string> folder = chooseFolder("导出全部元素资料到文件夹");
    if (!folder)
        return;
    ElementExport done;
    if (!Reading([&] { done = ExportElementPages(context(), *folder); }, CategoryTables(0)) || done.declined ||
        done.refused)
        return;
    const std::string pages = std::to_string(done.exported.size()) + "个元素页面";
    if (done.stoppedAt > 0)
        Complain(ElementExportStoppedMessage(done));
    else if (done.written == 0 && !done.exported.empty())
        Say("文件夹 " + platform::ShownName(*folder) + " 中的" + pages + "已经与现在的资料相同，没有改写任何文件。");
    else
        Say("已把" + pages + "导出到 " + platform::ShownName(*folder) + "。");
}

void TMainForm::N11Click() { pane().PageSetup(); }
void TMainForm::N12Click() { pane().PrintWithDialog(); }

void TMainForm::N25Click()
{
    const std::string page = options_.programDir + "使用说明/index.htm";
    // The page is checked before it is handed over, so a missing or unreadable manual gets its own
    // message here and not a general one from the desktop.
    if (const platform::TextResult file = platform::CheckReadableFile(page, kMaxPageFileBytes); !file.ok()) {
        Complain(file.problem == platform::FileProblem::Missing
                     ? "找不到使用说明文件：" + page
                     : "无法打开使用说明文件：" + page + "（" + platform::RefusalReason(page, file) + "）");
        return;
    }
    openUrl(QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString());
}

void TMainForm::N26Click()
{
    TAbout about(this);
    about.Label1->setText(kProductTitle);
    about.Label4->setText(QString::fromStdString(BuildText()));
    runModal(about);
}

void TMainForm::N8Click() { openUrl(ProductWebAddress()); }
void TMainForm::N15Click() { openUrl(ContactMailAddress()); }

void TMainForm::OpenAddress(const std::string& url)
{
    // An unset opener and one that reports failure end alike: the user is told that nothing could
    // open the address.
    if (!desktopOpen || !desktopOpen(url))
        Say(platform::NoHandlerMessage(url));
}

// Sends an edit command to the widget that has the focus, so one menu serves name boxes, editors
// and the pane. Widgets other than line and text edits are ignored.
void TMainForm::EditAction(const char* slot)
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return;
    // Deleting has no slot of that name in either class, so it is done by hand. A line edit
    // without a selection loses the character after the cursor, while a text edit loses selected
    // text alone, and none if it is read-only.
    if (std::string(slot) == "delete") {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->del();
        else if (auto* text = qobject_cast<QTextEdit*>(w); text && !text->isReadOnly())
            text->textCursor().removeSelectedText();
        return;
    }
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w))
        QMetaObject::invokeMethod(w, slot);
}

} // namespace tesmora::reference
