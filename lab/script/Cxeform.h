// The program editor form `TGcForm` over GcFormController: the variable
// grid, the program text and the insert controls. One instance lives as long
// as the laboratory window and is shown modally each time; its inserts go to
// the caret without touching the clipboard.
#pragma once

#include <functional>

#include <QDialog>

#include "lab/script/Editors.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tesmora::lab {

class TGcForm : public QDialog {
public:
    TGcForm(ProgramRunner& runner, QWidget* owner);

    GcFormController& controller() { return gc_; }
    // Callers set cx_index (and err_text), then ShowModal; afterwards they
    // may read stop_run.
    int32_t& cx_index() { return gc_.cx_index; }
    std::string& err_text() { return gc_.err_text; }
    uint8_t stop_run() const { return gc_.stop_run; }
    int ShowModal() { return exec(); }

    // "变量编辑器": the variable editor, shown modally (set by the owner).
    std::function<void()> open_variable_editor;

    QTableWidget* StringGrid1;
    QPlainTextEdit* Memo1;
    QPushButton* SpeedButton1; // "判断"
    QPushButton* SpeedButton3; // "循环"
    QComboBox* ComboBox1;      // "数学函数"
    QComboBox* ComboBox2;      // "内部函数"
    QPushButton* BitBtn1;      // "变量编辑器"
    QPushButton* SpeedButton2; // "停止运行"
    QPushButton* SpeedButton4; // "确定"
    QPushButton* SpeedButton5; // "取消"

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void paste(const std::string& text);
    void SpeedButton4Click();

    GcFormController gc_;
};

} // namespace tesmora::lab
