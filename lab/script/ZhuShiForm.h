// The annotation editor form `TForm_zhu_shi` ("注释编辑") over
// ZhuShiController: the text, a row of symbol buttons that insert at the
// caret ("变量" inserts "{}" with the caret between the braces), and the font.
#pragma once

#include <vector>

#include <QDialog>

#include "lab/script/ObjectDialogs.h"
#include "lab/script/ScriptWidgets.h"

class QPlainTextEdit;
class QPushButton;

namespace tesmora::lab {

class TForm_zhu_shi : public QDialog {
public:
    TForm_zhu_shi(Experiment& exp, int slot, TextMeasurer& measurer, QWidget* owner,
                  Choosers choosers = desktop_choosers());

    ZhuShiController& controller() { return zs_; }
    int ShowModal() { return exec(); }

    QPlainTextEdit* Memo1;
    QPushButton* BitBtn1; // "选择字体"
    QPushButton* BitBtn2; // "确定"
    QPushButton* BitBtn3; // "取消"
    std::vector<QPushButton*> symbol_buttons; // in the order of annotation_symbols()

protected:
    void showEvent(QShowEvent* e) override;

private:
    void symbol(const SymbolButton& s);

    ZhuShiController zs_;
    Choosers choosers_;
};

} // namespace tesmora::lab
