/*
 * Shows a button's settings over the controller `bc_`, which holds the values while the widgets
 * display and collect them. Values move in two batches: showEvent loads the controller and copies
 * its fields out, and the confirm button copies the widgets back and lets the controller decide
 * whether the dialog closes. A chosen colour waits in its swatch until then, but a chosen font
 * goes straight to the controller.
 */
#include "lab/script/Unit12.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tesmora::lab {

TForm_button::TForm_button(ProgramRunner& runner, int slot, TextMeasurer& measurer, QWidget* owner, Choosers choosers)
    : QDialog(owner), bc_(runner, slot, measurer), choosers_(std::move(choosers))
{
    setObjectName("Form_button");
    setWindowTitle("按钮对象设置");
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    BitBtn1 = make_button(this, "BitBtn1", "选择字体");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({"无边框按钮", "矩形按钮"});
    static const char* const kNames[] = {"Shape1", "Shape2", "Shape3", "Shape4"};
    for (size_t i = 0; i < Shape.size(); ++i) {
        Swatch* s = Shape[i] = new Swatch(this, kNames[i]);
        // The pointer is captured by value, because `s` ends with each turn of the loop while the
        // handler lives on with the swatch.
        s->OnMouseDown = [this, s] {
            if (const std::optional<TColor> c = choosers_.color(this, s->color()))
                s->set_color(*c);
        };
    }
    BitBtn4 = make_button(this, "BitBtn4", "编辑按钮程序");
    BitBtn2 = make_button(this, "BitBtn2", "确定");
    BitBtn3 = make_button(this, "BitBtn3", "取消");

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (const std::optional<LabFont> f = choosers_.font(this, bc_.font))
            bc_.BitBtn1Click(*f);
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        // Until the owner sets the callback, this button does nothing.
        if (edit_program)
            edit_program(bc_.program_index());
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { reject(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("按钮文字：", this), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(BitBtn1, 0, 3);
    grid->addWidget(new QLabel("按钮样式：", this), 1, 0);
    grid->addWidget(ComboBox1, 1, 1, 1, 2);
    grid->addWidget(new QLabel("按钮颜色：", this), 2, 0);
    grid->addWidget(Shape[0], 2, 1);
    grid->addWidget(new QLabel("鼠标悬停时按钮颜色：", this), 3, 0);
    grid->addWidget(Shape[2], 3, 1);
    // The border colours keep their values; their controls stay hidden.
    auto* border = new QLabel("边框颜色：", this);
    auto* hover_border = new QLabel("鼠标悬停时边框颜色：", this);
    // These four are in no layout but are still children of the dialog, so without hide() they
    // would appear with it, unplaced.
    for (QWidget* w : {static_cast<QWidget*>(border), static_cast<QWidget*>(hover_border),
                       static_cast<QWidget*>(Shape[1]), static_cast<QWidget*>(Shape[3])})
        w->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn4);
    bottom->addStretch();
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
}

void TForm_button::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The window system sends such an event when, for instance, a minimized window is restored.
    // Loading again would throw away what the user has entered.
    if (e->spontaneous())
        return;
    // Must run before the copies below, which read the fields it prepares.
    bc_.FormShow();
    Edit1->setText(qs(bc_.Edit1));
    ComboBox1->setCurrentIndex(bc_.ComboBox1);
    Shape[0]->set_color(bc_.Shape1);
    // The hidden swatches are loaded as well, because confirming reads all four back; unloaded,
    // they would hand white to the controller as the border colours.
    Shape[1]->set_color(bc_.Shape2);
    Shape[2]->set_color(bc_.Shape3);
    Shape[3]->set_color(bc_.Shape4);
}

void TForm_button::BitBtn2Click()
{
    bc_.Edit1 = Edit1->text().toStdString();
    // A combo box without a selection reports -1, which becomes the first style, 0.
    bc_.ComboBox1 = ComboBox1->currentIndex() < 0 ? 0 : ComboBox1->currentIndex();
    bc_.Shape1 = Shape[0]->color();
    bc_.Shape2 = Shape[1]->color();
    bc_.Shape3 = Shape[2]->color();
    bc_.Shape4 = Shape[3]->color();
    // When the controller declines, the dialog stays open with the entries intact and the caret in
    // the caption field.
    if (bc_.BitBtn2Click())
        accept();
    else
        Edit1->setFocus();
}

} // namespace tesmora::lab
