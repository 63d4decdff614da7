/*
 * Builds the Qt frames for editing stored texts in an HTML pane and connects them to their models.
 * A click or typed name goes to the model inside CatchDbError, and the frame then copies the
 * model's state back into its widgets. Before another record or field is loaded by a list click,
 * ConfirmLeave asks about unsaved edits and may call the frame's save. A successful save clears
 * the pane's modified flag and then calls the saved callback, if one is set. The db member is
 * dereferenced by the handlers, so it must be set before they run.
 */
#include "reference/EditorFrames.h"

#include "platform/Messages.h"
#include "reference/CategorySearch.h"
#include "reference/Controllers.h"
#include "reference/Frames.h"
#include "reference/Glyphs.h"
#include "reference/Writes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace tesmora::reference {

// Measures the text in CP936, where a Chinese character takes two bytes, and not in QString
// characters. Invalid, unlike Intermediate, makes the line edit refuse the keystroke that would
// exceed the limit.
QValidator::State Cp936LengthValidator::validate(QString& input, int&) const
{
    return Cp936Length(input.toStdString()) <= max_ ? Acceptable : Invalid;
}

// Reads the body from the pane at the time of the call. The frames hand this object to their
// models in place of the widget.
std::string PaneDocument::BodyInnerHtml() const
{
    std::string html;
    WebBGetBodyInnerHtml(pane_, html);
    return html;
}

EditorToolBar::EditorToolBar(HtmlPane& pane, std::function<void()> save, QWidget* parent) : QWidget(parent)
{
    setObjectName("Panel5");
    setFixedHeight(26);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    struct Button {
        int n;
        const char* glyph;
        const char* hint;
        const char* command;
    };
    // Listed in the order shown, while n gives the object name and the slot in buttons_, which is
    // why 4 comes last. A null command marks the save button: it calls the callback and is pushed
    // to the right by the stretch.
    static const Button kButtons[] = {
        {1, "bold", "粗体", "Bold"},          {2, "italic", "斜体", "Italic"},     {3, "underline", "下划线", "Underline"},
        {5, "superscript", "上标", "SuperScript"}, {6, "subscript", "下标", "SubScript"}, {7, "copy", "复制", "Copy"},
        {8, "paste", "粘贴", "Paste"},        {4, "save", "保存修改", nullptr}};
    for (const Button& b : kButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString("SpeedButton%1").arg(b.n));
        button->setAutoRaise(true);
        button->setIcon(GlyphIcon(b.glyph));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(23, 22);
        button->setToolTip(b.hint);
        // The selection stays in the pane while a button is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        if (b.command) {
            const std::string command = b.command;
            connect(button, &QToolButton::clicked, this, [&pane, command] { WebBExecCommand(pane, command); });
        } else {
            layout->addStretch(1);
            connect(button, &QToolButton::clicked, this, [save] { save(); });
        }
        layout->addWidget(button);
        buttons_[b.n] = button;
    }
}

namespace {

QListWidget* MakeList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setFont(SongFont(12));
    return list;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(SongFont(12));
    return label;
}

// The tool bar over the pane (or the panel that holds it).
QWidget* EditingPanel(QWidget* parent, const char* name, EditorToolBar* bar, QWidget* pane)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar was created as a child of the frame, because the panel did not exist yet; from here
    // the panel owns it.
    bar->setParent(panel);
    layout->addWidget(bar);
    layout->addWidget(pane, 1);
    return panel;
}

HtmlPane* MakePane(QWidget* parent)
{
    auto* pane = new HtmlPane(parent);
    pane->setObjectName("CppWebBrowser1");
    return pane;
}

} // namespace

// ---- The family ----

TFieldModiFrame::TFieldModiFrame(EditorKind kind, QWidget* parent) : QFrame(parent), model(kind)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedWidth(185);
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(6, 6, 6, 6);
    left->setSpacing(4);
    Label1 = MakeLabel(Panel1, "Label1", model.Label1Caption());
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName("Edit1");
    Edit1->setFont(SongFont(12));
    Edit1->setValidator(new Cp936LengthValidator(kNameBoxBytes, Edit1));
    Label2 = MakeLabel(Panel1, "Label2", model.Label2Caption());
    ListBox1 = MakeList(Panel1, "ListBox1");
    left->addWidget(Label1);
    left->addWidget(Edit1);
    left->addWidget(Label2);
    left->addWidget(ListBox1, 1);
    if (model.HasFieldList()) {
        Label3 = MakeLabel(Panel1, "Label3", model.Label3Caption());
        ListBox2 = MakeList(Panel1, "ListBox2");
        for (const EditorField& f : model.Fields())
            ListBox2->addItem(f.item);
        // Room for three rows: with a row hint of 18 and a frame width of 1 the height is 54 + 2 +
        // 4 = 60. The items must be added first, since the hint for row 0 is -1 in an empty list.
        ListBox2->setFixedHeight(ListBox2->sizeHintForRow(0) * 3 + 2 * ListBox2->frameWidth() + 4);
        left->addWidget(Label3);
        left->addWidget(ListBox2);
    }
    CppWebBrowser1 = MakePane(this);
    document_ = std::make_unique<PaneDocument>(*CppWebBrowser1);
    Panel5 = new EditorToolBar(*CppWebBrowser1, [this] { SpeedButton4Click(); }, this);
    layout->addWidget(Panel1);
    layout->addWidget(EditingPanel(this, "Panel2", Panel5, CppWebBrowser1), 1);

    // textChanged also fires when the program sets the text, not just when the user types, so Sync
    // has to block this signal while it writes to the box.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) { Edit1Change(text); });
    connect(ListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ListBox1Click(ListBox1->row(item)); });
    if (ListBox2)
        connect(ListBox2, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { ListBox2Click(ListBox2->row(item)); });
}

namespace {

// The number identifies the kind to CategoryTables and to the saved callback. The element editor
// reports 0 there, so 1 to 3 must stay distinct from it.
int CategoryOfKind(EditorKind kind)
{
    switch (kind) {
    case EditorKind::Chemicals: return 1;
    case EditorKind::Concepts: return 2;
    case EditorKind::Chemists:
    default: return 3;
    }
}

const char* TableOfKind(EditorKind kind) { return CategoryTables(CategoryOfKind(kind)); }

// The question before unsaved edits go; true to go on.
bool AskToSave(HtmlPane& pane, const std::string& field, const std::function<bool()>& save)
{
    // Yes lets the caller go on only if the save succeeds, so a failed save keeps the user on the
    // text. No clears the modified flag, which stops the same edits from raising the question
    // again; the text itself stays until something else is loaded. Any other answer means staying.
    switch (AskToSaveEdits({field})) {
    case platform::Answer::Yes: return save();
    case platform::Answer::No: pane.document()->setModified(false); return true;
    default: return false;
    }
}

} // namespace

void TFieldModiFrame::EnableDesignMode() { WebBSetDesignMode(*CppWebBrowser1, true); }

void TFieldModiFrame::FillNameList(const std::string& filter)
{
    // Sync stands outside the guarded call, so the widgets follow whatever state the model is in,
    // also after a database error.
    CatchDbError([&] { model.FillNameList(*db, filter); }, TableOfKind(model.kind()));
    Sync();
}

void TFieldModiFrame::LoadFieldValue()
{
    CatchDbError([&] { model.LoadFieldValue(*db, *document_); }, TableOfKind(model.kind()));
}

void TFieldModiFrame::Edit1Change(const QString& text)
{
    CatchDbError([&] { model.Edit1Change(*db, text.toStdString()); }, TableOfKind(model.kind()));
    Sync();
}

bool TFieldModiFrame::Modified() const
{
    // Without a column for the chosen item there is nowhere to save to, so text typed then raises
    // no question.
    return !model.FieldColumnOfItem().empty() && CppWebBrowser1->document()->isModified();
}

bool TFieldModiFrame::ConfirmLeave()
{
    if (!Modified())
        return true;
    const std::vector<EditorField>& fields = model.Fields();
    const std::string field = model.HasFieldList() ? fields[static_cast<size_t>(model.fieldIndex)].item
                                                   : fields.front().item;
    return AskToSave(*CppWebBrowser1, field, [this] { return SpeedButton4Click(); });
}

void TFieldModiFrame::ListBox1Click(int row)
{
    if (!ConfirmLeave()) {
        // Staying: the list marks the record still loaded.
        const auto at = std::find(model.items.begin(), model.items.end(), model.edit1);
        // The click has already moved the mark, so it is put back by looking up the loaded name:
        // with items A, B, C and B loaded, row 1 is marked again. A name no longer in the list
        // clears the mark.
        const QSignalBlocker block(ListBox1);
        ListBox1->setCurrentRow(at == model.items.end() ? -1 : static_cast<int>(at - model.items.begin()));
        return;
    }
    CatchDbError([&] { model.ListBox1Click(*db, *document_, row); }, TableOfKind(model.kind()));
    Sync();
}

void TFieldModiFrame::ListBox2Click(int row)
{
    if (!ConfirmLeave()) {
        const QSignalBlocker block(ListBox2);
        ListBox2->setCurrentRow(model.fieldIndex);
        return;
    }
    CatchDbError([&] { model.ListBox2Click(*db, *document_, row); }, TableOfKind(model.kind()));
}

bool TFieldModiFrame::SpeedButton4Click()
{
    bool written = false;
    // If an error is caught, written stays false and the pane stays modified, so the edits still
    // count as unsaved. ConfirmLeave relies on this result to decide whether the user may move on.
    CatchDbError([&] { written = model.Save(*db, *document_); }, TableOfKind(model.kind()));
    Sync();
    if (!written)
        return false;
    CppWebBrowser1->document()->setModified(false);
    if (saved)
        saved(CategoryOfKind(model.kind()), model.edit1);
    return true;
}

void TFieldModiFrame::Sync()
{
    // Written only when different, because setText moves the cursor and would disturb typing. The
    // blocker keeps the change from calling Edit1Change again.
    if (Edit1->text().toStdString() != model.edit1) {
        const QSignalBlocker block(Edit1);
        Edit1->setText(QString::fromStdString(model.edit1));
    }
    // Compares the count, then the names up to the first difference, and rebuilds only if
    // something differs. Rebuilding an unchanged list would lose its marked row and scroll
    // position.
    bool same = ListBox1->count() == static_cast<int>(model.items.size());
    for (int i = 0; same && i < ListBox1->count(); ++i)
        same = ListBox1->item(i)->text().toStdString() == model.items[static_cast<size_t>(i)];
    if (same)
        return;
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    for (const std::string& name : model.items)
        ListBox1->addItem(QString::fromStdString(name));
}

// ---- The element editor ----

TEleModiFrame::TEleModiFrame(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* panel1 = new QWidget(this);
    panel1->setObjectName("Panel1");
    panel1->setFixedHeight(41);
    auto* top = new QHBoxLayout(panel1);
    top->setContentsMargins(8, 4, 8, 4);
    Label1 = MakeLabel(panel1, "Label1", "元素序号");
    Edit1 = new QLineEdit(panel1);
    Edit1->setObjectName("Edit1");
    Edit1->setFont(SongFont(13));
    Edit1->setReadOnly(true);
    Edit1->setFixedWidth(220);
    top->addWidget(Label1);
    top->addWidget(Edit1);
    top->addStretch(1);
    layout->addWidget(panel1);

    auto* panel2 = new QWidget(this);
    panel2->setObjectName("Panel2");
    auto* body = new QHBoxLayout(panel2);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    auto* panel3 = new QWidget(panel2);
    panel3->setObjectName("Panel3");
    panel3->setFixedWidth(144);
    auto* left = new QVBoxLayout(panel3);
    left->setContentsMargins(6, 4, 6, 6);
    Label2 = MakeLabel(panel3, "Label2", "可选修改内容");
    ListBox1 = MakeList(panel3, "ListBox1");
    for (const EditorField& f : EleModiModel::Fields())
        ListBox1->addItem(f.item);
    left->addWidget(Label2);
    left->addWidget(ListBox1, 1);
    CppWebBrowser1 = MakePane(this);
    document_ = std::make_unique<PaneDocument>(*CppWebBrowser1);
    Panel5 = new EditorToolBar(*CppWebBrowser1, [this] { SpeedButton4Click(); }, this);
    auto* panel6 = new QWidget(panel2);
    panel6->setObjectName("Panel6");
    auto* p6 = new QVBoxLayout(panel6);
    p6->setContentsMargins(0, 0, 0, 0);
    p6->addWidget(CppWebBrowser1);
    body->addWidget(panel3);
    body->addWidget(EditingPanel(panel2, "Panel4", Panel5, panel6), 1);
    layout->addWidget(panel2, 1);

    connect(ListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ListBox1Click(ListBox1->row(item)); });
}

void TEleModiFrame::EditElement(int n)
{
    // Does not ask about unsaved edits; a caller that wants the question has to use ConfirmLeave
    // first.
    CatchDbError([&] { model.EditElement(*db, *document_, n); }, "elements、eleinfo");
    Edit1->setText(QString::fromStdString(model.header));
}

void TEleModiFrame::LoadSelectedField()
{
    CatchDbError([&] { model.LoadSelectedField(*db, *document_); }, "eleinfo");
}

bool TEleModiFrame::Modified() const
{
    // An element number of 0 means none is loaded. The range test also protects ConfirmLeave,
    // which uses fieldIndex as a subscript once this returns true; -1 cast to size_t would be far
    // out of range.
    return model.editelenum != 0 && model.fieldIndex >= 0 &&
           model.fieldIndex < static_cast<int>(EleModiModel::Fields().size()) &&
           CppWebBrowser1->document()->isModified();
}

bool TEleModiFrame::ConfirmLeave()
{
    if (!Modified())
        return true;
    return AskToSave(*CppWebBrowser1, EleModiModel::Fields()[static_cast<size_t>(model.fieldIndex)].item,
                     [this] { return SpeedButton4Click(); });
}

void TEleModiFrame::ListBox1Click(int row)
{
    if (!ConfirmLeave()) {
        const QSignalBlocker block(ListBox1);
        ListBox1->setCurrentRow(model.fieldIndex);
        return;
    }
    // Changed only after ConfirmLeave, whose question names the field by the old index, and before
    // the load, which is given no row of its own.
    model.fieldIndex = row;
    LoadSelectedField();
}

bool TEleModiFrame::SpeedButton4Click()
{
    bool written = false;
    CatchDbError([&] { written = model.Save(*db, *document_); }, "eleinfo");
    if (!written)
        return false;
    // Reached only after a successful write, so a failed one leaves the edits marked as unsaved.
    CppWebBrowser1->document()->setModified(false);
    if (saved)
        saved(0, std::to_string(model.editelenum));
    return true;
}

} // namespace tesmora::reference
