// The button-object settings form `TForm_button` ("按钮对象设置") over
// ButtonController: caption, style, font, colours, and the button's program
// in the program editor.
#pragma once

#include <array>
#include <functional>

#include <QDialog>

#include "lab/script/ObjectDialogs.h"
#include "lab/script/ScriptWidgets.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tesmora::lab {

class TForm_button : public QDialog {
public:
    TForm_button(ProgramRunner& runner, int slot, TextMeasurer& measurer, QWidget* owner,
                 Choosers choosers = desktop_choosers());

    ButtonController& controller() { return bc_; }
    int ShowModal() { return exec(); }

    // "编辑按钮程序": shows the program editor on the given program (set by
    // the owner).
    std::function<void(int cx_index)> edit_program;

    QLineEdit* Edit1;     // "按钮文字："
    QPushButton* BitBtn1; // "选择字体"
    QComboBox* ComboBox1; // "按钮样式："
    std::array<Swatch*, 4> Shape{}; // Shape1 colour, Shape2 border (hidden), Shape3 hover, Shape4 hover border (hidden)
    QPushButton* BitBtn4; // "编辑按钮程序"
    QPushButton* BitBtn2; // "确定"
    QPushButton* BitBtn3; // "取消"

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BitBtn2Click();

    ButtonController bc_;
    Choosers choosers_;
};

} // namespace tesmora::lab
