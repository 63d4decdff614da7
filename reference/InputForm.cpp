/*
 * Builds the data entry dialog: pages for elements, for chemicals, for creating links and for
 * managing them. Each page is a frame paired with a model; a handler pulls the fields into the
 * model, lets the model work on the database, mostly within CatchDbError, and pushes the result
 * back into the fields. While a text frame is filled, pushing_ keeps the filling from being
 * reported as the user's edits. Before texts are replaced or the dialog is closed, the two text
 * frames ask their model for changed fields and, if there are some, the user whether to save them.
 */
#include "reference/InputForm.h"

#include "reference/EditorFrames.h"
#include "reference/Frames.h"
#include "reference/Writes.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tesmora::reference {

namespace {

QLabel* Caption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(SongFont(12));
    return label;
}

// The height is fixed to `lines` rows of the memo's font plus 10 pixels; at a line spacing of 17,
// three lines give 61. Tab moves on to the next field and cannot be typed.
QPlainTextEdit* Memo(const char* name, QWidget* parent, int lines)
{
    auto* memo = Named(new QPlainTextEdit(parent), name);
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * lines + 10);
    return memo;
}

// The flat symbol buttons; they never take the focus from the memo.
std::vector<QToolButton*> SymbolButtons(const std::vector<const char*>& captions, QWidget* parent, QLayout* row)
{
    std::vector<QToolButton*> buttons;
    int n = 0;
    for (const char* caption : captions) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString("SpeedButton%1").arg(++n));
        b->setText(caption);
        b->setFont(SongFont(13));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(24, 22);
        row->addWidget(b);
        buttons.push_back(b);
    }
    return buttons;
}

void SetMemo(QPlainTextEdit* memo, const std::string& text)
{
    // setPlainText moves the cursor to the start and drops the undo history, so a memo that
    // already holds the text is left alone.
    if (memo->toPlainText().toStdString() != text)
        memo->setPlainText(QString::fromStdString(text));
}

void SetEdit(QLineEdit* edit, const std::string& text)
{
    if (edit->text().toStdString() != text)
        edit->setText(QString::fromStdString(text));
}

// Calls `edited` whenever the user changes one of the fields (not while
// the frame fills them itself).
void ReportEdits(QObject* owner, const std::vector<QWidget*>& fields, const bool& pushing,
                 const std::function<void()>& edited)
{
    // The addresses are captured, not the values: the lambda sees `pushing` as it is at each
    // change, and an `edited` assigned long after the constructor ran. Both must therefore live as
    // long as `owner`, whose destruction ends the connections.
    const auto report = [pushing = &pushing, edited = &edited] {
        if (!*pushing && *edited)
            (*edited)();
    };
    for (QWidget* w : fields) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            QObject::connect(line, &QLineEdit::textChanged, owner, report);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            QObject::connect(memo, &QPlainTextEdit::textChanged, owner, report);
    }
}

// The end of a store in an entry frame: a refusal puts the focus into the
// field it needs, a store is told to `stored`.
StoreResult AfterStore(StoreResult result, QWidget* refusedFocus,
                       const std::function<void(const std::string&, bool)>& stored, const std::string& key, bool adding)
{
    // Refused and Stored each have their own consequence; Failed, the result after a database
    // error, has none here.
    if (result == StoreResult::Refused)
        refusedFocus->setFocus();
    if (result == StoreResult::Stored && stored)
        stored(key, adding);
    return result;
}

bool IsTypedCharacter(const QKeyEvent* key)
{
    const QString text = key->text();
    // Arrow keys bring no text, and Backspace or Enter bring a control character, so none of them
    // counts; "a" or a blank does.
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

// ---- TeleinfoFrame ----

TeleinfoFrame::TeleinfoFrame(db::Connection& db, QWidget* parent) : QFrame(parent), db_(db)
{
    setObjectName("eleinfoFrame1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(Caption("元素序号", this));
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    ComboBox1->setMinimumWidth(140);
    top->addWidget(ComboBox1);
    top->addStretch(1);
    layout->addLayout(top);

    auto* basic = new QGroupBox("元素的基本信息", this);
    basic->setFont(SongFont(12));
    auto* b = new QGridLayout(basic);
    Memo4 = Memo("Memo4", basic, 3);
    Memo1 = Memo("Memo1", basic, 2);
    Memo2 = Memo("Memo2", basic, 2);
    b->addWidget(Caption("描述", basic), 0, 0, Qt::AlignTop);
    b->addWidget(Memo4, 0, 1);
    b->addWidget(Caption("元素来源", basic), 1, 0, Qt::AlignTop);
    b->addWidget(Memo1, 1, 1);
    b->addWidget(Caption("元素用途", basic), 2, 0, Qt::AlignTop);
    b->addWidget(Memo2, 2, 1);
    layout->addWidget(basic);

    auto* found = new QGroupBox("元素的发现", this);
    found->setFont(SongFont(12));
    auto* f = new QGridLayout(found);
    Edit1 = Named(new QLineEdit(found), "Edit1");
    Edit1->setMaxLength(80);
    Edit2 = Named(new QLineEdit(found), "Edit2");
    Edit2->setMaxLength(40);
    Memo3 = Memo("Memo3", found, 2);
    Edit3 = Named(new QLineEdit(found), "Edit3");
    Edit3->setMaxLength(80);
    f->addWidget(Caption("发现人", found), 0, 0);
    f->addWidget(Edit1, 0, 1);
    f->addWidget(Caption("发现时间", found), 0, 2);
    f->addWidget(Edit2, 0, 3);
    f->addWidget(Caption("发现过程", found), 1, 0, Qt::AlignTop);
    f->addWidget(Memo3, 1, 1, 1, 3);
    f->addWidget(Caption("命名由来", found), 2, 0);
    f->addWidget(Edit3, 2, 1, 1, 3);
    layout->addWidget(found);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    symbolButtons = SymbolButtons({"±", "℃", "α", "β", "γ", "δ", "σ", "↑", "↓", "·", "×", "p"}, this, bottom);
    bottom->addStretch(1);
    Button1 = Named(new QPushButton(kAddCaption, this), "Button1");
    bottom->addWidget(Button1);
    layout->addLayout(bottom);
    layout->addStretch(1);

    // The list, the line edits and the button are watched too, because focus arriving there has to
    // end the memo's claim on the symbols.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Edit1, Edit2, Edit3, Button1, Memo1, Memo2, Memo3, Memo4})
        w->installEventFilter(this);
    for (QToolButton* button : symbolButtons)
        connect(button, &QToolButton::clicked, this, [this, button] { MySpeedButtonClick(button->text()); });
    // activated comes only from the user's choice, so Push can set the index without starting a
    // change of element.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ReportEdits(this, {Edit1, Edit2, Edit3, Memo1, Memo2, Memo3, Memo4}, pushing_, edited);
}

bool TeleinfoFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Memo4Enter and ComboBox1Enter: the memos take symbols, the others
        // end that.
        auto* memo = qobject_cast<QPlainTextEdit*>(watched);
        // A watched widget that is not a memo makes the cast null, and the symbol buttons then do
        // nothing. The buttons take no focus themselves, so a click on one leaves the target as it
        // was.
        target_ = memo;
    }
    return QFrame::eventFilter(watched, event);
}

void TeleinfoFrame::MySpeedButtonClick(const QString& symbol)
{
    if (!target_)
        return;
    pending_ = symbol;
    // MyMemoKeyPress: a pending symbol takes the place of the selection.
    target_->insertPlainText(pending_);
    pending_.clear();
}

void TeleinfoFrame::Pull()
{
    // The list's index is not taken along: model.itemIndex must go on naming the element whose
    // texts are shown until ComboBox1Change or Button1Click sets it.
    model.Edit1 = Edit1->text().toStdString();
    model.Edit2 = Edit2->text().toStdString();
    model.Edit3 = Edit3->text().toStdString();
    model.Memo1 = Memo1->toPlainText().toStdString();
    model.Memo2 = Memo2->toPlainText().toStdString();
    model.Memo3 = Memo3->toPlainText().toStdString();
    model.Memo4 = Memo4->toPlainText().toStdString();
}

void TeleinfoFrame::Push()
{
    // Set back when the scope ends, however it is left, so changes reported after the push are the
    // user's again.
    const QScopedValueRollback<bool> filling(pushing_, true);
    {
        const QSignalBlocker block(ComboBox1);
        bool same = ComboBox1->count() == static_cast<int>(model.items.size());
        for (int i = 0; same && i < ComboBox1->count(); ++i)
            same = ComboBox1->itemText(i).toStdString() == model.items[static_cast<size_t>(i)];
        if (!same) {
            ComboBox1->clear();
            for (const std::string& item : model.items)
                ComboBox1->addItem(QString::fromStdString(item));
        }
        ComboBox1->setCurrentIndex(model.itemIndex);
    }
    SetEdit(Edit1, model.Edit1);
    SetEdit(Edit2, model.Edit2);
    SetEdit(Edit3, model.Edit3);
    SetMemo(Memo1, model.Memo1);
    SetMemo(Memo2, model.Memo2);
    SetMemo(Memo3, model.Memo3);
    SetMemo(Memo4, model.Memo4);
    Button1->setText(QString::fromStdString(model.caption));
}

void TeleinfoFrame::ResetElementEntry()
{
    model.ResetElementEntry(db_);
    Push();
}

bool TeleinfoFrame::Modified()
{
    // The model compares its own copies, so the fields have to be pulled first or recent typing
    // would be missed.
    Pull();
    return !model.ChangedFields().empty();
}

void TeleinfoFrame::ComboBox1Change()
{
    // Read first, because a save inside ConfirmLeave ends in Push, which sets the list back to the
    // model's element. With row 3 shown and row 7 picked, `chosen` keeps 7 while model.itemIndex
    // still says 3 for the save.
    const int chosen = ComboBox1->currentIndex();
    Pull();
    if (chosen != model.itemIndex && !ConfirmLeave()) {
        // Staying: the list shows the element whose texts are kept.
        Push();
        return;
    }
    // Only now, with the old texts saved or discarded, may the index move on.
    model.itemIndex = chosen;
    CatchDbError([this] { model.ComboBox1Change(db_); }, "eleinfo");
    Push();
}

StoreResult TeleinfoFrame::StoreShown(bool advance)
{
    // Key and caption are read before the store, since the model may change both while storing,
    // and `stored` must be told what was saved, not what is shown next.
    const std::string key = EleInfoEntryModel::LeadingKey(model.text());
    const bool adding = model.caption == kAddCaption;
    // Failed stands unless the model gets to return a result, so a database error caught below
    // cannot pass for a store.
    StoreResult result = StoreResult::Failed;
    CatchDbError([&] { result = advance ? model.Button1Click(db_) : model.Store(db_); }, "eleinfo");
    Push();
    return AfterStore(result, ComboBox1, stored, key, adding);
}

void TeleinfoFrame::Button1Click()
{
    Pull();
    model.itemIndex = ComboBox1->currentIndex();
    StoreShown(true);
}

bool TeleinfoFrame::ConfirmLeave()
{
    // Works on the model as last pulled; ComboBox1Change and Modified pull before this is called.
    // True means that the frame may be left.
    const std::vector<std::string> changed = model.ChangedFields();
    if (changed.empty())
        return true;
    switch (AskToSaveEdits(changed)) {
    // A refused or failed store answers false, so the user stays with the unsaved texts.
    case platform::Answer::Yes: return StoreShown(false) == StoreResult::Stored;
    case platform::Answer::No:
        model.DiscardChanges();
        Push();
        return true;
    default: return false;
    }
}

// ---- TcheminfoFrame ----

TcheminfoFrame::TcheminfoFrame(db::Connection& db, QWidget* parent) : QFrame(parent), db_(db)
{
    setObjectName("cheminfoFrame1");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit1->setValidator(new Cp936LengthValidator(80, Edit1));
    Edit2 = Named(new QLineEdit(this), "Edit2");
    Edit2->setMaxLength(255);
    Memo1 = Memo("Memo1", this, 12);
    // Memo fixed the height to 12 lines. This sets minimum and maximum to the largest size, and
    // the next line lowers the minimum to 160, which leaves the memo free to grow with the frame.
    Memo1->setFixedHeight(QWIDGETSIZE_MAX);
    Memo1->setMinimumHeight(160);
    layout->addWidget(Caption("化学药品名", this), 0, 0);
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(Caption("分子表达式", this), 1, 0);
    layout->addWidget(Edit2, 1, 1);
    layout->addWidget(Caption("药品资料", this), 2, 0, Qt::AlignTop);
    layout->addWidget(Memo1, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    symbolButtons = SymbolButtons({"±", "℃", "α", "β", "γ", "δ", "σ", "↑", "↓", "·", "×"}, this, bottom);
    bottom->addStretch(1);
    Button1 = Named(new QPushButton(kAddCaption, this), "Button1");
    bottom->addWidget(Button1);
    layout->addLayout(bottom, 3, 0, 1, 2);

    for (QToolButton* button : symbolButtons) {
        // Unlike in the element frame, a symbol here stays pressed and is typed by the next keys,
        // not inserted by the click.
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, button] { MySpeedButtonClick(button); });
    }
    Edit1->installEventFilter(this);
    Memo1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ReportEdits(this, {Edit1, Edit2, Memo1}, pushing_, edited);
}

bool TcheminfoFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the name field looks the name up. Focus is also lost when a dialog opens or another
    // window comes to the front, so Edit1Exit can run while the name is unchanged.
    if (watched == Edit1 && event->type() == QEvent::FocusOut)
        Edit1Exit();
    // Only keys that would type something are exchanged; with "α" down, pressing a, b and then
    // Backspace inserts αα and deletes one of them. Returning true keeps the key itself from the
    // memo.
    if (watched == Memo1 && event->type() == QEvent::KeyPress && !pending_.isEmpty() &&
        IsTypedCharacter(static_cast<QKeyEvent*>(event))) {
        // MyMemoKeyPress: the key gives way to the symbol pressed down.
        Memo1->insertPlainText(pending_);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TcheminfoFrame::MySpeedButtonClick(QToolButton* button)
{
    // One group: at most one symbol stays down, and all may be up.
    for (QToolButton* other : symbolButtons)
        if (other != button)
            other->setChecked(false);
    // Clicking the pressed button again raises it, and the empty text gives the keyboard back its
    // own characters.
    pending_ = button->isChecked() ? button->text() : QString();
}

void TcheminfoFrame::Pull()
{
    model.Edit1 = Edit1->text().toStdString();
    model.Edit2 = Edit2->text().toStdString();
    model.Memo1 = Memo1->toPlainText().toStdString();
}

void TcheminfoFrame::Push()
{
    const QScopedValueRollback<bool> filling(pushing_, true);
    SetEdit(Edit1, model.Edit1);
    SetEdit(Edit2, model.Edit2);
    SetMemo(Memo1, model.Memo1);
    Button1->setText(QString::fromStdString(model.caption));
}

void TcheminfoFrame::Edit1Exit()
{
    Pull();
    const std::string named = model.Edit1;
    bool replaces = false; // the lookup would put another chemical's texts over unsaved edits
    // The database is asked only if another name was typed while there are unsaved edits. If the
    // lookup fails, nothing is replaced and the frame stays as it is.
    if (!named.empty() && named != model.shownName() && !model.ChangedFields().empty() &&
        !CatchDbError([&] { replaces = ChemInfoEntryModel::Exists(db_, named); }, "chemicals"))
        return;
    if (replaces) {
        switch (AskToSaveEdits(model.ChangedFields())) {
        case platform::Answer::Yes:
            // The edits belong to the chemical shown, not to the name just typed. With NaCl shown
            // and edited and an existing KCl typed, Yes stores under NaCl, then puts KCl back into
            // the model for the lookup below. Without a shown name the typed one is used.
            if (StoreAs(model.shownName().empty() ? named : model.shownName()) != StoreResult::Stored)
                return;
            model.Edit1 = named;
            break;
        case platform::Answer::No: model.DiscardChanges(); break;
        default:
            // Neither saved nor discarded: the old name returns, so name and texts belong together
            // again.
            model.Edit1 = model.shownName();
            Push();
            return;
        }
    }
    CatchDbError([this] { model.Edit1Exit(db_); }, "chemicals");
    Push();
}

StoreResult TcheminfoFrame::StoreAs(const std::string& name)
{
    StoreResult result = StoreResult::Failed;
    bool adding = false;
    // Lookup and store share one guard: if the lookup fails, the store is not tried and the result
    // stays Failed. The lookup must come first, since after a store the name would be found in
    // either case.
    CatchDbError(
        [&] {
            adding = name.empty() || !ChemInfoEntryModel::Exists(db_, name);
            result = model.StoreAs(db_, name);
        },
        "chemicals");
    Push();
    return AfterStore(result, Edit1, stored, name, adding);
}

void TcheminfoFrame::Button1Click()
{
    Pull();
    const std::string name = model.Edit1;
    const bool adding = model.caption == kAddCaption;
    StoreResult result = StoreResult::Failed;
    CatchDbError([&] { result = model.Button1Click(db_); }, "chemicals");
    Push();
    AfterStore(result, Edit1, stored, name, adding);
}

bool TcheminfoFrame::Modified()
{
    Pull();
    return !model.ChangedFields().empty();
}

bool TcheminfoFrame::ConfirmLeave()
{
    // Pulled here as well, so the answer does not depend on Modified having been called.
    Pull();
    const std::vector<std::string> changed = model.ChangedFields();
    if (changed.empty())
        return true;
    switch (AskToSaveEdits(changed)) {
    case platform::Answer::Yes:
        // An emptied name field falls back on the name shown, so the texts still have a key to go
        // under.
        return StoreAs(model.Edit1.empty() ? model.shownName() : model.Edit1) == StoreResult::Stored;
    case platform::Answer::No:
        model.DiscardChanges();
        Push();
        return true;
    default: return false;
    }
}

// ---- Tlinksname ----

Tlinksname::Tlinksname(QWidget* parent) : QDialog(parent)
{
    setObjectName("linksname");
    setWindowTitle("常用链接名称设置");
    auto* layout = new QVBoxLayout(this);
    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    layout->addWidget(Memo1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = Named(new QPushButton("确定", this), "Button1");
    Button2 = Named(new QPushButton("取消", this), "Button2");
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    // The buttons only close the dialog; the caller reads Memo1 after an accept.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 280);
}

// ---- Tele2chemFrame ----

Tele2chemFrame::Tele2chemFrame(db::Connection& db, QWidget* parent) : QFrame(parent), db_(db)
{
    setObjectName("ele2chemFrame1");
    // The dialog is run through this function object, so a caller can replace how it is shown, for
    // instance to answer without a window.
    runModal = [](QDialog& d) { return d.exec(); };
    linksname = new Tlinksname(this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    const auto kindBox = [&](const char* name) {
        auto* box = Named(new QComboBox(this), name);
        // Being editable, the box reports each typed character as a text change, and each one
        // refills its list. Any text other than kElementListKind selects the chemicals.
        box->setEditable(true);
        box->addItems({kElementListKind, kChemicalListKind});
        return box;
    };
    ComboBox2 = kindBox("ComboBox2");
    ComboBox3 = kindBox("ComboBox3");
    StringGrid1 = Named(new QListWidget(this), "StringGrid1");
    StringGrid2 = Named(new QListWidget(this), "StringGrid2");
    layout->addWidget(Named(Caption("被链接字", this), "Label1"), 0, 0);
    layout->addWidget(Named(Caption("链接字", this), "Label2"), 0, 1);
    layout->addWidget(ComboBox2, 1, 0);
    layout->addWidget(ComboBox3, 1, 1);
    layout->addWidget(StringGrid1, 2, 0);
    layout->addWidget(StringGrid2, 2, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Named(Caption("链接名称", this), "Label3"));
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    nameRow->addWidget(ComboBox1, 1);
    SpeedButton3 = Named(new QPushButton("常用链接名称", this), "SpeedButton3");
    SpeedButton3->setFlat(true);
    nameRow->addWidget(SpeedButton3);
    layout->addLayout(nameRow, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = Named(new QPushButton("建立单向链接", this), "SpeedButton1");
    SpeedButton2 = Named(new QPushButton("建立双向链接", this), "SpeedButton2");
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons, 4, 0, 1, 2);
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1, 5, 0, 1, 2);

    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] { ComboBox2Change(); });
    connect(ComboBox3, &QComboBox::currentTextChanged, this, [this] { ComboBox3Change(); });
    connect(StringGrid1, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { StringGrid1Click(StringGrid1->row(i)); });
    connect(StringGrid2, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { StringGrid2Click(StringGrid2->row(i)); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    ShowLinkNames();
}

void Tele2chemFrame::ShowGrids()
{
    const auto fill = [](QListWidget* grid, const std::vector<std::string>& cells, int row) {
        const QSignalBlocker block(grid);
        grid->clear();
        for (const std::string& cell : cells)
            grid->addItem(QString::fromStdString(cell));
        grid->setCurrentRow(row);
    };
    fill(StringGrid1, model.leftCells, model.leftRow);
    fill(StringGrid2, model.rightCells, model.rightRow);
    StatusBar1->showMessage(QString::fromStdString(model.status));
}

void Tele2chemFrame::ShowLinkNames()
{
    // clear() also empties the edit line, so a name half typed is kept here and put back after the
    // refill.
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    for (const std::string& name : model.linkNames)
        ComboBox1->addItem(QString::fromStdString(name));
    ComboBox1->setCurrentText(text);
}

void Tele2chemFrame::InitLinkEntry()
{
    {
        // Unblocked, each setCurrentText could run its change handler and query the database for
        // one side, before InitLinkEntry fills both.
        const QSignalBlocker b2(ComboBox2), b3(ComboBox3);
        ComboBox2->setCurrentText(kElementListKind);
        ComboBox3->setCurrentText(kChemicalListKind);
    }
    // Not guarded here, as in ResetElementEntry: a database error goes on to the caller, and
    // showEvent catches it for both.
    model.InitLinkEntry(db_);
    ShowGrids();
}

namespace {
constexpr const char* kLinkTables = "linkslib、elements、chemicals";

// One side of the link builder filled with the elements or the chemicals
// (`kind`), its first row chosen, and the link between the chosen rows
// looked up.
void FillLinkSide(LinkBuilderModel& model, db::Connection& db, const std::string& kind,
                  std::vector<std::string>& cells, int& row)
{
    CatchDbError(
        [&] {
            // `cells` and `row` are fields of `model`, which is how CheckSelectedLink sees them,
            // so they are set before it is called. Ten cells give row 0, none give -1. If the
            // query fails, the old cells and row stay.
            cells = kind == kElementListKind ? LinkBuilderModel::FillElementGrid(db)
                                             : LinkBuilderModel::FillChemicalGrid(db);
            row = cells.empty() ? -1 : 0;
            model.CheckSelectedLink(db);
        },
        kLinkTables);
}
} // namespace

void Tele2chemFrame::ComboBox2Change()
{
    model.leftKind = ComboBox2->currentText().toStdString();
    FillLinkSide(model, db_, model.leftKind, model.leftCells, model.leftRow);
    ShowGrids();
}

void Tele2chemFrame::ComboBox3Change()
{
    model.rightKind = ComboBox3->currentText().toStdString();
    FillLinkSide(model, db_, model.rightKind, model.rightCells, model.rightRow);
    ShowGrids();
}

void Tele2chemFrame::StringGrid1Click(int row)
{
    model.leftRow = row;
    CatchDbError([this] { model.CheckSelectedLink(db_); }, kLinkTables);
    StatusBar1->showMessage(QString::fromStdString(model.status));
}

void Tele2chemFrame::StringGrid2Click(int row)
{
    model.rightRow = row;
    CatchDbError([this] { model.CheckSelectedLink(db_); }, kLinkTables);
    StatusBar1->showMessage(QString::fromStdString(model.status));
}

void Tele2chemFrame::SpeedButton1Click()
{
    model.linkName = ComboBox1->currentText().toStdString();
    // The name is cleared only after a link was made; after a refusal or an error it stays for
    // another try.
    bool made = false;
    CatchDbError([&] { made = model.SpeedButton1Click(db_); }, kLinkTables);
    if (made)
        ComboBox1->setCurrentText("");
}

void Tele2chemFrame::SpeedButton2Click()
{
    model.linkName = ComboBox1->currentText().toStdString();
    bool made = false;
    CatchDbError([&] { made = model.SpeedButton2Click(db_); }, kLinkTables);
    if (made)
        ComboBox1->setCurrentText("");
}

void Tele2chemFrame::SpeedButton3Click()
{
    QStringList lines;
    for (const std::string& name : model.linkNames)
        lines << QString::fromStdString(name);
    linksname->Memo1->setPlainText(lines.join('\n'));
    if (runModal(*linksname) != QDialog::Accepted)
        return;
    std::vector<std::string> memo;
    // An empty memo still yields one empty line, which goes to SetLinkNames like any other.
    for (const QString& line : linksname->Memo1->toPlainText().split('\n'))
        memo.push_back(line.toStdString());
    model.SetLinkNames(memo);
    ShowLinkNames();
}

// ---- The link manager ----

int LinksTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below its cells, so a valid parent answers 0.
    return parent.isValid() ? 0 : static_cast<int>(links_.rows.size());
}

int LinksTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant LinksTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the rows held now, as a view may still ask with an index from
    // before a change.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(links_.rows.size()))
        return {};
    const db::LinkRec& r = links_.rows[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case 0: return QString::fromStdString(r.linkname);
    case 1: return QString::fromStdString(db::linksmastervalueGetText(r));
    default: return QString::fromStdString(db::linksslavervalueGetText(r));
    }
}

QVariant LinksTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const char* const captions[3] = {"链接名称", "被链接字", "链接字"};
    return section >= 0 && section < 3 ? QString(captions[section]) : QVariant();
}

void LinksTableModel::Reload()
{
    // Nothing is read here: by now the rows in links_ have changed already, and the empty reset
    // only makes the views ask again. It also drops the current cell and the selection.
    beginResetModel();
    endResetModel();
}

TlinksmanagerFrame::TlinksmanagerFrame(db::Connection& db, QWidget* parent) : QFrame(parent), db_(db)
{
    setObjectName("linksmanagerFrame1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    row->addWidget(Named(Caption("链接名称", this), "Label1"));
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit1->setMaxLength(20);
    row->addWidget(Edit1, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    Button1 = Named(new QPushButton("修改链接名称", this), "Button1");
    Button2 = Named(new QPushButton("删除当前记录", this), "Button2");
    Button3 = Named(new QPushButton("检索链接名称", this), "Button3");
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    layout->addLayout(buttons);
    DBGrid1 = Named(new QTableView(this), "DBGrid1");
    table_ = new LinksTableModel(model, DBGrid1);
    DBGrid1->setModel(table_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place, which leaves the double click free for DBGrid1DblClick.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    for (int c = 0; c < 3; ++c)
        DBGrid1->setColumnWidth(c, 120);
    layout->addWidget(DBGrid1, 1);

    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TlinksmanagerFrame::Show()
{
    // Reload first: the reset would clear a row selected before it.
    table_->Reload();
    if (model.current >= 0)
        DBGrid1->selectRow(model.current);
}

void TlinksmanagerFrame::Reopen()
{
    CatchDbError([this] { model.Open(db_); }, "linkslib");
    Show();
}

namespace {
int CurrentRow(const QTableView* grid)
{
    // After a reset the grid has no current cell; the first row then stands in, and -1 tells the
    // model that the table is empty.
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : (grid->model()->rowCount() > 0 ? 0 : -1);
}
} // namespace

void TlinksmanagerFrame::DBGrid1DblClick()
{
    model.current = CurrentRow(DBGrid1);
    model.DBGrid1DblClick();
    Edit1->setText(QString::fromStdString(model.edit1));
}

void TlinksmanagerFrame::Button1Click()
{
    // The model's method is given nothing but the database, so row and name have to be in the
    // model before the call.
    model.current = CurrentRow(DBGrid1);
    model.edit1 = Edit1->text().toStdString();
    CatchDbError([this] { model.Button1Click(db_); }, "linkslib");
    Show();
}

void TlinksmanagerFrame::Button2Click()
{
    model.current = CurrentRow(DBGrid1);
    CatchDbError([this] { model.Button2Click(db_); }, "linkslib");
    Show();
}

void TlinksmanagerFrame::Button3Click()
{
    model.edit1 = Edit1->text().toStdString();
    CatchDbError([this] { model.Button3Click(db_); }, "linkslib");
    Show();
}

// ---- TinputForm ----

TinputForm::TinputForm(db::Connection& db, QWidget* parent) : QDialog(parent)
{
    setObjectName("inputForm");
    setWindowTitle("inputForm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->setDocumentMode(true);
    // The frames are made without a parent; addTab puts them into the tab widget, which owns them
    // from then on.
    eleinfoFrame1 = new TeleinfoFrame(db);
    cheminfoFrame1 = new TcheminfoFrame(db);
    PageControl1->addTab(eleinfoFrame1, "元素信息");
    PageControl1->addTab(cheminfoFrame1, "化学药品");
    PageControl2 = Named(new QTabWidget, "PageControl2");
    PageControl2->setTabPosition(QTabWidget::South);
    ele2chemFrame1 = new Tele2chemFrame(db);
    linksmanagerFrame1 = new TlinksmanagerFrame(db);
    PageControl2->addTab(ele2chemFrame1, "创建关联");
    PageControl2->addTab(linksmanagerFrame1, "管理关联");
    PageControl1->addTab(PageControl2, "关联设置");
    layout->addWidget(PageControl1);
    resize(447, 466);
    // Connected after the pages were added, because adding the first page already changes the
    // current one.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
    FormShow();
}

void TinputForm::FormShow()
{
    eleinfoFrame1->ResetElementEntry();
    ele2chemFrame1->InitLinkEntry();
}

void TinputForm::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event; a database error is caught, and the dialog
    // still opens.
    CatchDbError([this] { FormShow(); }, "elements、chemicals");
    QDialog::showEvent(event);
}

void TinputForm::reject()
{
    // Each question is asked with the page it is about shown.
    if (eleinfoFrame1->Modified()) {
        PageControl1->setCurrentWidget(eleinfoFrame1);
        // Escape and the window's close button both arrive at reject(), so returning early keeps
        // the dialog open. What was saved for the elements stays saved even if the question about
        // the chemicals is then cancelled.
        if (!eleinfoFrame1->ConfirmLeave())
            return;
    }
    if (cheminfoFrame1->Modified()) {
        PageControl1->setCurrentWidget(cheminfoFrame1);
        if (!cheminfoFrame1->ConfirmLeave())
            return;
    }
    QDialog::reject();
}

void TinputForm::PageControl2Change()
{
    // Links may have been made on the neighbouring page since the list was last read, so it is
    // read again each time this page comes up.
    if (PageControl2->currentWidget() == linksmanagerFrame1)
        linksmanagerFrame1->Reopen();
}

} // namespace tesmora::reference
