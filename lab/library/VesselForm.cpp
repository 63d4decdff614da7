/*
 * Shows the vessel properties dialog and the smaller dialogs it opens, as widgets over rule
 * objects that hold the state. A click or selection goes through run(), which calls a handler of
 * rules_ and then pull(), which copies the resulting state back into the widgets; typed fields
 * reach rules_ through their binder. While pull() writes, pulling_ is set so that the signals it
 * causes are not taken for user input. showEvent() must have run FormShow() before the first
 * pull(). From then until the dialog is accepted, rejected or destroyed, g_shown points to it,
 * which lets a run refresh what it shows.
 */
#include "lab/library/VesselForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "lab/draw/Fonts.h"
#include "lab/library/AddYpForm.h"

namespace tesmora::lab {

namespace {

// Set in showEvent() and cleared by accept(), reject() and the destructor, but only while it still
// points to the dialog that is closing. One dialog going away therefore cannot unregister another
// that was shown after it.
TForm4* g_shown = nullptr;

// The field is rewritten by edits and read again at each later fields.pull(), so it has to live as
// long as the binder. The edit itself belongs to `parent`, and its object name is what other code
// can find it by.
QLineEdit* bound_edit(QWidget* parent, const char* name, std::string& field, FieldBinder& fields)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    fields.bind(e, field);
    return e;
}

// Buttons that edit the working copies: disabled when the dialog was
// opened during a run.
const char* const kEditingButtons[] = {"BitBtn1", "BitBtn3", "BitBtn4", "BitBtn5", "BitBtn10", "BitBtn8",
                                       "BitBtn6", "BitBtn7", "BitBtn9", "BitBtn11", "BitBtn12"};

// Splitting an empty QString would give one empty line, so empty text is handled first and gives
// no lines. A trailing break does count: "a\n" gives "a" and "".
std::vector<std::string> split_lines(const QString& text)
{
    std::vector<std::string> lines;
    if (text.isEmpty())
        return lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        lines.push_back(utext(l));
    return lines;
}

// Undoes split_lines(), except that a list holding one empty line and an empty list both become
// "", which splits back into an empty list.
QString join_lines(const std::vector<std::string>& lines)
{
    QStringList l;
    for (const std::string& s : lines)
        l << qtext(s);
    return l.join(QLatin1Char('\n'));
}

} // namespace

TForm4* shown_vessel_dialog()
{
    return g_shown;
}

// Does nothing unless a dialog is registered and the laboratory also has it marked as shown, so a
// caller need not know whether one is open.
void refresh_vessel_dialog(Laboratory& lab)
{
    if (g_shown != nullptr && lab.form4_shown == 1)
        g_shown->refreshFromRun();
}

TForm4::TForm4(Laboratory& lab, TForm5* form5, QWidget* parent, int page)
    : QDialog(parent), lab_(lab), form5_(form5), rules_(lab), first_page_(page)
{
    setWindowTitle(QStringLiteral("容器属性"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    resize(632, 327);

    // These members are what really opens each dialog. The hooks given to rules_ further down look
    // the member up at each call, so assigning another function to one of them later takes effect
    // without touching rules_. With no form5_, asking to add a reagent does nothing.
    showAddReagent = [this] {
        if (form5_)
            form5_->execForVessel(rules_);
    };
    // exec() returns only when the small dialog has closed. The rules_ handler that asked for it
    // is still inside run() until then, so the pull() that follows shows what the dialog changed.
    showSpeciesVariables = [this] {
        TForm4_sub_bl dialog(rules_, this);
        dialog.exec();
    };
    showFcsSearch = [this] {
        TForm_fcs_search dialog(rules_, this);
        dialog.exec();
    };
    // This dialog stays open from one addition to the next, with the outer run() still waiting on
    // it. It is therefore given its own way to call pull(), or the equations behind it would stay
    // stale until it closed.
    showFcsAdd = [this] {
        TForm_fcs_add dialog(rules_, [this] { pull(); }, this);
        dialog.exec();
    };
    chooseFont = [this](LabFont& f) { return choose_lab_font(this, f); };
    rules_.show_add_reagent = [this] { showAddReagent(); };
    rules_.show_species_variables = [this] { showSpeciesVariables(); };
    rules_.show_fcs_search = [this] { showFcsSearch(); };
    rules_.show_fcs_add = [this] { showFcsAdd(); };
    // The chooser works on a copy, so cancelling leaves the current font as it was.
    rules_.choose_font = [this] {
        LabFont f = rules_.FontDialog1;
        if (chooseFont && chooseFont(f))
            rules_.FontDialog1 = f;
    };

    // The order of the tabs is the numbering of first_page_: 0 for the species, 1 for the
    // equations, 2 for the settings. All three pages have to be built before any pull(), which
    // writes to widgets of each.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    tabs_->addTab(buildSpeciesPage(), QStringLiteral("容器中的药品"));
    tabs_->addTab(buildEquationPage(), QStringLiteral("容器中的反应"));
    tabs_->addTab(buildSettingsPage(), QStringLiteral("容器相关设置"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = make_button(this, "BitBtn1", "确定");
    QPushButton* cancel = make_button(this, "BitBtn2", "取消");
    connect(ok, &QPushButton::clicked, this, &TForm4::accept);
    connect(cancel, &QPushButton::clicked, this, &TForm4::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
}

// Covers a dialog destroyed while still on screen, without accept() or reject(): closed_ is then
// false and the rules have yet to be told. The registration goes first, so that
// refresh_vessel_dialog() cannot reach a dialog that is being destroyed.
TForm4::~TForm4()
{
    if (g_shown == this)
        g_shown = nullptr;
    if (!closed_ && rules_.lab().form4_shown == 1 && isVisible())
        rules_.FormClose();
}

// Fills two columns row by row: the fifth command has k = 4 and lands in row 2, column 0. The
// handler pointer is copied into the lambda because the command list is gone by the time a button
// is clicked.
QGridLayout* TForm4::commandGrid(QWidget* page, std::initializer_list<Command> commands)
{
    auto* grid = new QGridLayout;
    int k = 0;
    for (const Command& c : commands) {
        QPushButton* b = make_button(page, c.name, c.caption);
        connect(b, &QPushButton::clicked, this, [this, h = c.handler] { run([this, h] { (rules_.*h)(); }); });
        grid->addWidget(b, k / 2, k % 2);
        ++k;
    }
    return grid;
}

QWidget* TForm4::buildSpeciesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("TabSheet1");
    species_ = new StringGridView(rules_.StringGrid1, page);
    species_->setObjectName("StringGrid1");
    species_->setColumnWidths({28, 130, 76, 75});
    species_->onSelectCell = [this](int row) { run([this, row] { rules_.StringGrid1SelectCell(row); }); };

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("药品名称"), page));
    side->addWidget(bound_edit(page, "Edit1", rules_.Edit1, fields_));
    molEntry_ = new QRadioButton(QStringLiteral("物质的量"), page);
    molEntry_->setObjectName("RadioButton1");
    massEntry_ = new QRadioButton(QStringLiteral("质量"), page);
    massEntry_->setObjectName("RadioButton2");
    // Switching the pair makes both buttons emit toggled, one with false and one with true. Acting
    // on true alone runs one handler per switch, and the pulling_ test keeps pull() from starting
    // a handler that would call pull() again.
    connect(molEntry_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !pulling_)
            run([this] { rules_.RadioButton1Click(); });
    });
    connect(massEntry_, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !pulling_)
            run([this] { rules_.RadioButton2Click(); });
    });
    auto* radios = new QHBoxLayout;
    radios->addWidget(molEntry_);
    radios->addWidget(massEntry_);
    side->addLayout(radios);
    auto* amount = new QHBoxLayout;
    // Both amounts have an edit and a unit label in the same row. pull() shows one pair and hides
    // the other according to mass_entry.
    molEdit_ = bound_edit(page, "Edit2", rules_.Edit2, fields_);
    massEdit_ = bound_edit(page, "Edit3", rules_.Edit3, fields_);
    molUnit_ = new QLabel(QStringLiteral("mol"), page);
    massUnit_ = new QLabel(QStringLiteral("g"), page);
    amount->addWidget(molEdit_);
    amount->addWidget(massEdit_);
    amount->addWidget(molUnit_);
    amount->addWidget(massUnit_);
    side->addLayout(amount);
    QGridLayout* commands = commandGrid(page, {{"BitBtn3", "添加", &VesselRules::BitBtn3Click},
                                               {"BitBtn4", "修改", &VesselRules::BitBtn4Click},
                                               {"BitBtn5", "删除", &VesselRules::BitBtn5Click},
                                               {"BitBtn10", "全部删除", &VesselRules::BitBtn10Click},
                                               {"BitBtn8", "定义变量", &VesselRules::BitBtn8Click}});
    side->addLayout(commands);
    side->addStretch(1);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(species_, 1);
    layout->addLayout(side);
    return page;
}

QWidget* TForm4::buildEquationPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("TabSheet2");
    equations_ = new StringGridView(rules_.StringGrid2, page);
    equations_->setObjectName("StringGrid2");
    equations_->setColumnWidths({28, 407});
    equations_->setToolTip(QStringLiteral("拖动一行到另一行上可以交换这两个方程式的次序"));
    equations_->onSelectCell = [this](int row) { run([this, row] { rules_.StringGrid2SelectCell(row); }); };
    equations_->onRowMoved = [this](int from, int to) {
        run([this, from, to] { rules_.StringGrid2RowMoved(from, to); });
    };
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu1");
    QAction* copy = popup_->addAction(QStringLiteral("复制方程式"));
    copy->setObjectName("N1");
    connect(copy, &QAction::triggered, this, [this] { copyEquation(); });
    equations_->onRightButtonUp = [this](const QPoint& at) { popup_->popup(at); };

    auto* details = new QFormLayout;
    details->setVerticalSpacing(3);
    QLineEdit* heat = bound_edit(page, "Edit4", rules_.Edit4, fields_);
    heat->hide(); // the heat is kept, not shown
    details->addRow(QStringLiteral("反应条件:"), bound_edit(page, "Edit5", rules_.Edit5, fields_));
    details->addRow(QStringLiteral("反应速度:"), bound_edit(page, "Edit6", rules_.Edit6, fields_));
    details->addRow(QStringLiteral("平衡常数:"), bound_edit(page, "Edit7", rules_.Edit7, fields_));
    details->addRow(QStringLiteral("平衡方式:"), bound_edit(page, "Edit8", rules_.Edit8, fields_));

    QGridLayout* commands = commandGrid(page, {{"BitBtn11", "添加", &VesselRules::BitBtn11Click},
                                               {"BitBtn9", "删除", &VesselRules::BitBtn9Click},
                                               {"BitBtn12", "全部删除", &VesselRules::BitBtn12Click},
                                               {"BitBtn6", "自动搜索", &VesselRules::BitBtn6Click},
                                               {"BitBtn7", "修改", &VesselRules::BitBtn7Click}});
    QPushButton* copyButton = make_button(page, "Button1", "复制方程式");
    connect(copyButton, &QPushButton::clicked, this, [this] { copyEquation(); });
    // The five commands above end at row 2, column 0, which leaves this cell free. A sixth entry
    // in that list would be put in the same cell, so this position has to move with the length of
    // the list.
    commands->addWidget(copyButton, 2, 1); // beside the fifth

    auto* side = new QVBoxLayout;
    side->addLayout(details);
    side->addLayout(commands);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(equations_, 1);
    layout->addLayout(side);
    return page;
}

QWidget* TForm4::buildSettingsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("TabSheet3");
    const char* captions[3] = {"智能处理反应", "考虑离子反应", "计算物质的溶解与析出"};
    // Matched by index with the captions and with checks_. Each lambda keeps the pointer to the
    // field, not the array, which is local to this function.
    bool* fields[3] = {&rules_.CheckBox1, &rules_.CheckBox2, &rules_.CheckBox3};
    auto* left = new QVBoxLayout;
    for (int k = 0; k < 3; ++k) {
        checks_[k] = new QCheckBox(qtext(captions[k]), page);
        checks_[k]->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
        // Goes through run() so that pull() asks CheckBox2Enabled() again after each change.
        connect(checks_[k], &QCheckBox::toggled, this, [this, field = fields[k]](bool on) {
            if (!pulling_)
                run([field, on] { *field = on; });
        });
        left->addWidget(checks_[k]);
    }
    left->addWidget(new QLabel(QStringLiteral("反应速度调节："), page));
    speed_ = new QSlider(Qt::Horizontal, page);
    speed_->setObjectName("TrackBar1");
    speed_->setRange(0, 20);
    speed_->setSingleStep(1);
    speed_->setPageStep(1);
    speed_->setTickInterval(1);
    speed_->setTickPosition(QSlider::TicksBelow);
    // pull() sets the slider with setValue(), which clamps to 0..20. Because of the pulling_ test,
    // a TrackBar1 outside that range, say 25, is drawn at 20 but not overwritten by being shown.
    connect(speed_, &QSlider::valueChanged, this, [this](int v) {
        if (!pulling_)
            rules_.TrackBar1 = v;
    });
    left->addWidget(speed_);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("*0.1"), page));
    ends->addStretch(1);
    ends->addWidget(new QLabel(QStringLiteral("*10"), page));
    left->addLayout(ends);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("容器标签："), page));
    memo_ = new QPlainTextEdit(page);
    memo_->setObjectName("Memo1");
    // Stores the whole label again at each change of the text, including what insertSymbol() puts
    // in. No pull() follows, as the memo already shows what was stored.
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        if (!pulling_)
            rules_.Memo1 = split_lines(memo_->toPlainText());
    });
    right->addWidget(memo_, 1);
    auto* symbols = new QHBoxLayout;
    symbols->setSpacing(1);
    for (int k = 0; k < kLabelSymbols; ++k) {
        auto* b = new QToolButton(page);
        b->setObjectName(kLabelSymbolButtons[k].control);
        b->setText(qtext(kLabelSymbolButtons[k].caption));
        // Clicking a symbol leaves the keyboard focus in the memo, so typing can go on where the
        // symbol went in.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, k] { insertSymbol(k); });
        symbols->addWidget(b);
    }
    symbols->addStretch(1);
    right->addLayout(symbols);
    QPushButton* font = make_button(page, "BitBtn13", "选择字体");
    connect(font, &QPushButton::clicked, this, [this] { run([this] { rules_.BitBtn13Click(); }); });
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(font);
    fontRow->addStretch(1);
    right->addLayout(fontRow);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    return page;
}

// Inserts at the cursor, replacing any selected text. insertPlainText() leaves the cursor behind
// what it inserted, so for a pair of braces it is moved back by one: "H" becomes "H{}" with the
// cursor before "}", ready for the content.
void TForm4::insertSymbol(int k)
{
    const LabelSymbol& s = kLabelSymbolButtons[k];
    memo_->insertPlainText(qtext(s.inserted));
    if (std::string_view(s.inserted) == "{}")
        memo_->moveCursor(QTextCursor::PreviousCharacter);
    memo_->setFocus(Qt::OtherFocusReason);
}

void TForm4::copyEquation()
{
    // With no text to copy, the function returns before the clipboard is cleared, so what was
    // there stays.
    const std::optional<std::string> text = rules_.Button1Click();
    if (!text)
        return;
    QClipboard* clip = QApplication::clipboard();
    clip->clear();
    clip->setText(qtext(*text));
}

// Handlers change only the state in rules_ and leave the widgets to pull(). The dialog must still
// exist when the handler returns.
void TForm4::run(const std::function<void()>& handler)
{
    handler();
    pull();
}

void TForm4::pull()
{
    pulling_ = true;
    fields_.pull();
    // Qt ignores setChecked(false) on the checked button of an exclusive pair. It is the call with
    // true that switches both, so the pair comes out right in either order.
    molEntry_->setChecked(!rules_.mass_entry);
    massEntry_->setChecked(rules_.mass_entry);
    molEdit_->setVisible(!rules_.mass_entry);
    molUnit_->setVisible(!rules_.mass_entry);
    massEdit_->setVisible(rules_.mass_entry);
    massUnit_->setVisible(rules_.mass_entry);
    checks_[0]->setChecked(rules_.CheckBox1);
    checks_[1]->setChecked(rules_.CheckBox2);
    checks_[1]->setEnabled(rules_.CheckBox2Enabled());
    checks_[2]->setChecked(rules_.CheckBox3);
    speed_->setValue(rules_.TrackBar1);
    const QString memo = join_lines(rules_.Memo1);
    // setPlainText() moves the cursor to the start and drops the undo history. The text is
    // replaced only when it differs, or each pull() would disturb someone writing a label.
    if (memo_->toPlainText() != memo)
        memo_->setPlainText(memo);
    // Looked up by object name, so a button renamed on its page has to be renamed in the list too;
    // a name that is not found is skipped. Cancel, copying an equation and the font button are not
    // in the list and stay enabled during a run.
    for (const char* name : kEditingButtons)
        if (auto* b = findChild<QPushButton*>(name))
            b->setEnabled(rules_.editing);
    species_->reload();
    equations_->reload();
    pulling_ = false;
    // Comes last because the lines above decide which widgets are visible and enabled, and so
    // which can take the focus.
    apply_focus(this, rules_.focus);
}

// A smaller pull() for use during a run: it rewrites the edits and the two grids, and leaves the
// settings, the label text and the focus alone, so a refresh does not interrupt work on those.
void TForm4::refreshFromRun()
{
    rules_.refresh_from_live();
    pulling_ = true;
    fields_.pull();
    species_->reload();
    equations_->reload();
    pulling_ = false;
}

void TForm4::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // Running FormShow() again then would start the dialog over in the middle of editing.
    if (e->spontaneous())
        return;
    rules_.FormShow();
    // Arms the closing code again, so a dialog object that is shown a second time also reports its
    // second closing.
    closed_ = false;
    g_shown = this;
    tabs_->setCurrentIndex(first_page_);
    pull();
}

// When BitBtn1Click() returns false the dialog stays open and registered, and pull() shows the
// state and focus the rules left. On success closed_ is set before the window closes, so neither
// reject() nor the destructor reports a second closing.
void TForm4::accept()
{
    QtTextMeasurer measurer;
    if (!rules_.BitBtn1Click(measurer)) {
        pull();
        return;
    }
    closed_ = true;
    if (g_shown == this)
        g_shown = nullptr;
    QDialog::accept();
}

// Reached from the cancel button, the Escape key and the window's close button, which Qt turns
// into reject(). The closed_ test keeps the rules from being told twice.
void TForm4::reject()
{
    if (!closed_)
        rules_.BitBtn2Click();
    closed_ = true;
    if (g_shown == this)
        g_shown = nullptr;
    QDialog::reject();
}

// --- The species variables dialog ------------------------------------------------

TForm4_sub_bl::TForm4_sub_bl(VesselRules& form4, QWidget* parent) : QDialog(parent), rules_(form4)
{
    setWindowTitle(QStringLiteral("为实验数据定义变量"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("药品名称："), this), 0, 0);
    name_ = new QLabel(this);
    name_->setObjectName("Label5");
    grid->addWidget(name_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("物质的量(mol) 变量名:"), this), 1, 0);
    auto* mol = new QLineEdit(this);
    mol->setObjectName("Edit1");
    fields_.bind(mol, rules_.Edit1);
    grid->addWidget(mol, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("质  量  (g)  变量名："), this), 2, 0);
    auto* g = new QLineEdit(this);
    g->setObjectName("Edit2");
    fields_.bind(g, rules_.Edit2);
    grid->addWidget(g, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = make_button(this, "BitBtn1", "确定");
    QPushButton* cancel = make_button(this, "BitBtn2", "取消");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // The fields and the focus are brought up to date whether or not the input was taken; the
    // dialog closes only if it was.
    connect(ok, &QPushButton::clicked, this, [this] {
        const bool done = rules_.BitBtn1Click();
        fields_.pull();
        apply_focus(this, rules_.focus);
        if (done)
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm4_sub_bl::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // FormShow() has to come first, since it prepares the name and the two fields that are then
    // copied into the widgets.
    rules_.FormShow();
    name_->setText(qtext(rules_.Label5));
    fields_.pull();
}

// --- Equation search and add ------------------------------------------------------------

TForm_fcs_search::TForm_fcs_search(VesselRules& form4, QWidget* parent) : QDialog(parent), form4_(form4)
{
    setWindowTitle(QStringLiteral("搜索方程式"));
    resize(199, 238);
    auto* box = new QGroupBox(QStringLiteral("搜索条件设置"), this);
    auto* inner = new QVBoxLayout(box);
    auto* ionic = new QCheckBox(QStringLiteral("考虑离子反应"), box);
    ionic->setObjectName("CheckBox1");
    auto* extended = new QCheckBox(QStringLiteral("考虑扩展方程式"), box);
    extended->setObjectName("CheckBox2");
    auto* byReactants = new QRadioButton(QStringLiteral("根据反应物搜索"), box);
    byReactants->setObjectName("RadioButton1");
    byReactants->setChecked(true);
    auto* byBoth = new QRadioButton(QStringLiteral("根据反应物和生成物搜索"), box);
    byBoth->setObjectName("RadioButton2");
    for (QWidget* w : {static_cast<QWidget*>(ionic), static_cast<QWidget*>(extended),
                       static_cast<QWidget*>(byReactants), static_cast<QWidget*>(byBoth)})
        inner->addWidget(w);
    // The rules hear only of changes, and the widgets are not filled from them. The starting state
    // here, both boxes off and the search by reactants, must therefore agree with how rules_
    // starts. Listening to one radio button is enough, as it reports being switched off as well as
    // on.
    connect(ionic, &QCheckBox::toggled, this, [this](bool on) { rules_.CheckBox1 = on; });
    connect(extended, &QCheckBox::toggled, this, [this](bool on) { rules_.CheckBox2 = on; });
    connect(byBoth, &QRadioButton::toggled, this, [this](bool on) { rules_.RadioButton2 = on; });
    auto* buttons = new QHBoxLayout;
    QPushButton* search = make_button(this, "BitBtn1", "搜索");
    QPushButton* cancel = make_button(this, "BitBtn2", "取消");
    buttons->addWidget(search);
    buttons->addWidget(cancel);
    // Closes whatever the search gives. The results go to form4_, and the vessel dialog shows them
    // once exec() has returned and its own run() calls pull().
    connect(search, &QPushButton::clicked, this, [this] {
        rules_.BitBtn1Click(form4_);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
}

TForm_fcs_add::TForm_fcs_add(VesselRules& form4, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), form4_(form4), changed_(std::move(changed))
{
    setWindowTitle(QStringLiteral("添加方程式"));
    resize(466, 283);
    grid_ = new StringGridView(rules_.StringGrid1, this);
    grid_->setObjectName("StringGrid1");
    grid_->setColumnWidths({28, 407});
    // Only records the selected row, which the add button's handler can then use; nothing else in
    // this dialog depends on it.
    grid_->onSelectCell = [this](int row) { rules_.StringGrid1.select(row); };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* add = make_button(this, "BitBtn1", "添加");
    QPushButton* close = make_button(this, "BitBtn2", "关闭");
    buttons->addWidget(add);
    buttons->addWidget(close);
    connect(add, &QPushButton::clicked, this, [this] {
        rules_.BitBtn1Click(form4_);
        if (changed_)
            changed_();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
}

void TForm_fcs_add::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // Reads the laboratory's library each time the dialog is shown, before the grid is drawn from
    // it.
    rules_.FormShow(form4_.lab().lib);
    grid_->reload();
}

} // namespace tesmora::lab
