/*
 * Shows the editor for an event program: a variable list, a text area and tools that insert
 * ready-made text. The tools and variable rows ask GcFormController for a string, and paste() puts
 * it at the cursor. FormShow() loads the program from the controller into Memo1, where it is
 * edited freely; the controller gets the text back only when "确定" is pressed. Closing in any way
 * ends in done(), which notifies the controller.
 */
#include "lab/script/Cxeform.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "lab/script/ScriptWidgets.h"

namespace tesmora::lab {

namespace {

QComboBox* insert_list(QWidget* parent, const char* name, const char* title, const std::vector<std::string>& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setPlaceholderText(title);
    for (const std::string& item : items)
        c->addItem(qs(item));
    // With index -1 no entry is chosen, and the box shows its title as placeholder text.
    c->setCurrentIndex(-1);
    c->setMinimumContentsLength(14);
    return c;
}

} // namespace

TGcForm::TGcForm(ProgramRunner& runner, QWidget* owner) : QDialog(owner), gc_(runner)
{
    setObjectName("GcForm");
    setWindowTitle("事件程序编辑器");
    setModal(true);
    resize(720, 540);

    StringGrid1 = make_variable_grid(this);
    StringGrid1->setMaximumHeight(170);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    SpeedButton1 = make_button(this, "SpeedButton1", "判断");
    SpeedButton3 = make_button(this, "SpeedButton3", "循环");
    ComboBox1 = insert_list(this, "ComboBox1", "数学函数", GcFormController::math_functions());
    ComboBox2 = insert_list(this, "ComboBox2", "内部函数", GcFormController::statements());
    BitBtn1 = make_button(this, "BitBtn1", "变量编辑器");
    SpeedButton2 = make_button(this, "SpeedButton2", "停止运行");
    SpeedButton4 = make_button(this, "SpeedButton4", "确定");
    SpeedButton5 = make_button(this, "SpeedButton5", "取消");

    auto* tools = new QHBoxLayout;
    tools->addWidget(SpeedButton1);
    tools->addWidget(SpeedButton3);
    tools->addWidget(ComboBox1);
    tools->addWidget(ComboBox2);
    tools->addStretch();
    tools->addWidget(BitBtn1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(SpeedButton2);
    bottom->addStretch();
    bottom->addWidget(SpeedButton4);
    bottom->addWidget(SpeedButton5);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1);
    layout->addLayout(tools);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { paste(GcFormController::SpeedButton1Click()); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { paste(GcFormController::SpeedButton3Click()); });
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) {
        paste(GcFormController::ComboBox1Click(ComboBox1->itemText(i).toStdString()));
        // Going back to -1 brings the title back, so the box works as a menu. activated is emitted
        // only for the user's own choice, so this reset does not paste again.
        ComboBox1->setCurrentIndex(-1);
    });
    connect(ComboBox2, &QComboBox::activated, this, [this](int i) {
        paste(GcFormController::ComboBox2Click(ComboBox2->itemText(i).toStdString()));
        ComboBox2->setCurrentIndex(-1);
    });
    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int) { paste(gc_.StringGrid1SelectCell(row + 1)); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (open_variable_editor)
            open_variable_editor();
        // The refill comes after the variable editor has returned, so that variables changed in it
        // appear in the list. It runs even when no opener is set, and it leaves the program text
        // alone.
        gc_.fill_grid();
        fill_table(StringGrid1, gc_.grid);
    });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] {
        // The controller is told before reject(), because reject() leads to done() and so to
        // FormClose(). "停止运行" follows the same order with its own handler, and both give the
        // dialog the Rejected result.
        gc_.SpeedButton5Click();
        reject();
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        gc_.SpeedButton2Click();
        reject();
    });
}

void TGcForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return; // shown again after being minimised
    // Loading again on a restore would overwrite the text being edited with the controller's
    // lines.
    FormShow();
}

void TGcForm::FormShow()
{
    // Must come first: the grid, lines and caption read below are taken from the controller after
    // this call. The caption replaces the title set in the constructor.
    gc_.FormShow();
    fill_table(StringGrid1, gc_.grid);
    Memo1->setPlainText(qs(join_memo_lines(gc_.lines)));
    setWindowTitle(qs(gc_.caption));
    Memo1->setFocus();
}

void TGcForm::paste(const std::string& text)
{
    // textCursor() returns a copy, but inserting through it edits the document itself. Selected
    // text is replaced; otherwise the string goes in at the cursor. The focus then returns to the
    // memo so that typing can go on there.
    Memo1->textCursor().insertText(qs(text));
    Memo1->setFocus();
}

void TGcForm::SpeedButton4Click()
{
    // The memo text is split back into lines, the reverse of the join in FormShow(). If the
    // controller returns false, the dialog stays open and the text remains as typed.
    if (gc_.SpeedButton4Click(split_memo_text(Memo1->toPlainText().toStdString())))
        accept();
}

void TGcForm::done(int r)
{
    // Esc and the close box get here without a button handler, so for them this is the only call
    // the controller receives on closing.
    gc_.FormClose();
    QDialog::done(r);
}

} // namespace tesmora::lab
