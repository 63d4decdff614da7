// The curve-object settings form `TF_fun_graph` ("函数对象设置") over
// FunGraphController, with a live preview of the empty plot in which the
// origin is dragged. Its controls are filled once when it is shown, so that
// coming back from the colour dialog keeps what the user chose.
#pragma once

#include <array>

#include <QDialog>

#include "lab/draw/Bitmap.h"
#include "lab/script/ObjectDialogs.h"
#include "lab/script/ScriptWidgets.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tesmora::lab {

class BenchCanvas;

// A curve picture on a bitmap: the frame's background, grid, axes and scale
// labels, and the series' segments.
class BitmapCurvePicture final : public CurvePicture {
public:
    explicit BitmapCurvePicture(Bitmap& bmp) : bmp_(bmp) {}
    void paint_frame(const FunGraphFrame& f) override;
    void draw_segment(const FunGraphSegment& s) override;
    // Called after every painting (the owner shows the picture again).
    std::function<void()> changed;

private:
    Bitmap& bmp_;
};

class TF_fun_graph : public QDialog {
public:
    TF_fun_graph(Experiment& exp, int slot, QWidget* owner, Choosers choosers = desktop_choosers());

    FunGraphController& controller() { return fg_; }
    int ShowModal() { return exec(); }

    BenchCanvas* Image1;
    QLineEdit* Edit3; // "横坐标比例："
    QLineEdit* Edit4; // "纵坐标比例："
    std::array<Swatch*, 7> Shape{}; // Shape1..Shape5 the series, Shape6 background, Shape7 axes
    std::array<QComboBox*, 10> ComboBox{}; // ComboBox1..ComboBox10: x and y of each series
    QCheckBox* CheckBox1;  // "坐标底色透明："
    QPushButton* BitBtn1;  // "确定"
    QPushButton* BitBtn2;  // "取消"

    void reject() override; // "取消", also by Esc or the title bar

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void BitBtn1Click();
    void series_swatch(int s);

    BitmapCurvePicture preview_picture_;
    FunGraphController fg_;
    Choosers choosers_;
    bool filled_ = false;
};

} // namespace tesmora::lab
