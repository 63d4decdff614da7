// The variable editor form `TBlForm` ("变量编辑器") over BlFormController.
// Every command works on the experiment's table at once; "关闭" only closes.
#pragma once

#include <QDialog>

#include "lab/script/Editors.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tesmora::lab {

class TBlForm : public QDialog {
public:
    TBlForm(ProgramRunner& runner, QWidget* owner);

    BlFormController& controller() { return bf_; }
    int ShowModal() { return exec(); }

    QLineEdit* Edit1; // "变量名称："
    QLineEdit* Edit2; // "初始值："
    QLineEdit* Edit3; // "说明："
    QTableWidget* StringGrid1;
    QPushButton* SpeedButton1; // "添加"
    QPushButton* SpeedButton2; // "删除"
    QPushButton* SpeedButton4; // "修改"
    QPushButton* SpeedButton3; // "关闭"

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void to_controller();
    void from_controller();
    void focus(BlFormController::Field f);

    BlFormController bf_;
};

} // namespace tesmora::lab
