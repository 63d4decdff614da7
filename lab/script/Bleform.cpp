/*
 * Shows the variable editor and passes its input to BlFormController, which holds the grid, the
 * selected row and the field texts. A command button first copies the edits in with
 * to_controller(), runs the controller's handler, then redraws from the result with
 * from_controller(). Adding and changing also return the field that should get the focus. Showing
 * and closing the dialog are reported to the controller too.
 */
#include "lab/script/Bleform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "lab/script/ScriptWidgets.h"

namespace tesmora::lab {

namespace {

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

TBlForm::TBlForm(ProgramRunner& runner, QWidget* owner) : QDialog(owner), bf_(runner)
{
    setObjectName("BlForm");
    setWindowTitle("变量编辑器");
    setModal(true);
    resize(640, 460);

    Edit1 = edit(this, "Edit1");
    Edit2 = edit(this, "Edit2");
    Edit3 = edit(this, "Edit3");
    StringGrid1 = make_variable_grid(this);
    SpeedButton1 = make_button(this, "SpeedButton1", "添加");
    SpeedButton2 = make_button(this, "SpeedButton2", "删除");
    SpeedButton4 = make_button(this, "SpeedButton4", "修改");
    SpeedButton3 = make_button(this, "SpeedButton3", "关闭");

    auto* fields = new QFormLayout;
    fields->addRow("变量名称：", Edit1);
    fields->addRow("初始值：", Edit2);
    fields->addRow("说明：", Edit3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton4);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch();
    buttons->addWidget(SpeedButton3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(StringGrid1, 1);

    // The table counts its rows from 0 and the controller from 1, so a click on the first line
    // passes 1. The edits are not copied in first, because the click replaces them with the
    // controller's texts. cellClicked comes only from the mouse, so selectRow() in
    // from_controller() does not lead back here.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int) {
        bf_.StringGrid1Click(row + 1);
        from_controller();
    });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        to_controller();
        // The field is kept until the widgets are redrawn, then focused as the last step.
        const BlFormController::Field f = bf_.SpeedButton1Click();
        from_controller();
        focus(f);
    });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] {
        to_controller();
        const BlFormController::Field f = bf_.SpeedButton4Click();
        from_controller();
        focus(f);
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        to_controller();
        bf_.SpeedButton2Click();
        from_controller();
    });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { accept(); });
}

void TBlForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return; // shown again after being minimised
    // Runs before from_controller(), which displays the state that this call prepares.
    bf_.FormShow();
    from_controller();
}

void TBlForm::to_controller()
{
    // Only the three texts go in; the grid and the selected row already belong to the controller.
    // toStdString() gives UTF-8.
    bf_.Edit1 = Edit1->text().toStdString();
    bf_.Edit2 = Edit2->text().toStdString();
    bf_.Edit3 = Edit3->text().toStdString();
}

void TBlForm::from_controller()
{
    // The table is filled before the selection, since selectRow() needs the row to exist.
    // Controller row 1 becomes table row 0; a selected_row of 0 would give -1, which selects
    // nothing.
    fill_table(StringGrid1, bf_.grid);
    StringGrid1->selectRow(bf_.selected_row - 1);
    Edit1->setText(qs(bf_.Edit1));
    Edit2->setText(qs(bf_.Edit2));
    Edit3->setText(qs(bf_.Edit3));
    SpeedButton4->setEnabled(bf_.modify_enabled());
}

void TBlForm::focus(BlFormController::Field f)
{
    switch (f) {
    case BlFormController::Field::Name: Edit1->setFocus(); break;
    case BlFormController::Field::Value: Edit2->setFocus(); break;
    case BlFormController::Field::Description: Edit3->setFocus(); break;
    // With None the focus stays where it is.
    case BlFormController::Field::None: break;
    }
}

// "关闭", Esc and the close box all end here, through accept() or reject(). The controller is
// therefore told about the closing whichever way is taken, before the base class hides the dialog
// and ends exec().
void TBlForm::done(int r)
{
    bf_.FormClose();
    QDialog::done(r);
}

} // namespace tesmora::lab
