/*
 * Edits an annotation's text and font over the controller `zs_`. When the dialog is shown, the
 * controller's lines are joined into one text for the memo; confirming splits that text into lines
 * again, and the dialog closes only if the controller takes them. The symbol buttons write into
 * the memo, while a chosen font goes directly to the controller.
 */
#include "lab/script/ZhuShiForm.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tesmora::lab {

TForm_zhu_shi::TForm_zhu_shi(Experiment& exp, int slot, TextMeasurer& measurer, QWidget* owner, Choosers choosers)
    : QDialog(owner), zs_(exp, slot, measurer), choosers_(std::move(choosers))
{
    setObjectName("Form_zhu_shi");
    setWindowTitle("注释编辑");
    setModal(true);
    resize(460, 320);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* symbols = new QHBoxLayout;
    symbols->setSpacing(2);
    for (const SymbolButton& s : annotation_symbols()) {
        QPushButton* b = make_button(this, s.name, s.caption);
        b->setFlat(true);
        // A click must not take the focus from the memo, where the user is typing.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(28);
        // The string_view makes this a comparison of characters, even where the text is a plain
        // pointer.
        b->setMaximumWidth(s.text == std::string_view("{}") ? 48 : 30);
        // `s` is captured by reference and refers to the list's own element, so the list from
        // annotation_symbols() must outlive the form.
        connect(b, &QPushButton::clicked, this, [this, &s] { symbol(s); });
        symbol_buttons.push_back(b);
        symbols->addWidget(b);
    }
    symbols->addStretch();

    BitBtn1 = make_button(this, "BitBtn1", "选择字体");
    BitBtn2 = make_button(this, "BitBtn2", "确定");
    BitBtn3 = make_button(this, "BitBtn3", "取消");
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (const std::optional<LabFont> f = choosers_.font(this, zs_.font))
            zs_.BitBtn1Click(*f);
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        if (zs_.BitBtn2Click(split_memo_text(Memo1->toPlainText().toStdString())))
            accept();
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { reject(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn1);
    bottom->addStretch();
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(symbols);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);
}

void TForm_zhu_shi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Restoring a minimized window also arrives here; loading again would replace text not yet
    // confirmed.
    if (e->spontaneous())
        return;
    zs_.FormShow();
    Memo1->setPlainText(qs(join_memo_lines(zs_.lines)));
    Memo1->setFocus();
}

void TForm_zhu_shi::symbol(const SymbolButton& s)
{
    // textCursor() returns a copy, so the memo's caret moves only once setTextCursor() puts it
    // back. Inserting replaces any selected text.
    QTextCursor c = Memo1->textCursor();
    c.insertText(QString::fromUtf8(s.text));
    // With the caret at 5, inserting "{}" takes it to 7 and this step back to 6.
    if (s.text == std::string_view("{}"))
        c.movePosition(QTextCursor::Left);
    Memo1->setTextCursor(c);
    Memo1->setFocus();
}

} // namespace tesmora::lab
