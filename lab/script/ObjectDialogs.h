// The dialogs of the curve, annotation and button objects without their
// windows. Each edits the record in one slot of its table; the window that
// opens it passes the slot (sel_index).
//
// FunGraphController (`TF_fun_graph`): the scales, the origin (dragged in a
// preview), the background and axis colours change the record at once and
// redraw the preview; the series colours and variables and the transparency
// only on "确定"; "取消" puts the record back as it was. Both ways leave the
// curve's picture an empty frame.
//
// ZhuShiController (`TForm_zhu_shi`): an annotation's text and font; the
// block size is measured with the chosen font on "确定".
//
// ButtonController (`TForm_button`): a button's caption, style, font and
// colours; "确定" measures the caption and confirms a new button, whose
// program then belongs to the document.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lab/draw/TextMeasurer.h"
#include "lab/script/Interpreter.h"
#include "lab/sim/Curves.h"

namespace tesmora::lab {

inline constexpr const char* kMsgXScaleNotReal = "横坐标的比例必须是个实数，请输入一个实数。";
inline constexpr const char* kMsgYScaleNotReal = "纵坐标的比例必须是个实数，请输入一个实数。";
inline constexpr const char* kMsgXScaleNotPositive = "横坐标的比例必须大于0，请输入一个正数。";
inline constexpr const char* kMsgYScaleNotPositive = "纵坐标的比例必须大于0，请输入一个正数。";
inline constexpr const char* kMsgXScaleTooLarge = "横坐标的比例不能大于1E15，请输入一个较小的数。";
inline constexpr const char* kMsgYScaleTooLarge = "纵坐标的比例不能大于1E15，请输入一个较小的数。";
inline constexpr const char* kMsgEnterAnnotation = "请填入注释。";
inline constexpr const char* kMsgEnterButtonText = "请输入按钮文字。";

// A scale as the curve dialog takes it: a finite real number above 0 (the
// curve divides by it; a scale of 0 or below draws nothing sensible) and at
// most kMaxCurveScale, beyond which its labels can no longer be written
// apart on the frame.
inline constexpr double kMaxCurveScale = 1e15;
enum class ScaleText { Ok, NotReal, NotPositive, TooLarge };
ScaleText check_scale_text(std::string_view text, double& value);

class FunGraphController {
public:
    // `preview` is the dialog's picture (may be null).
    FunGraphController(Experiment& exp, int slot, CurvePicture* preview);

    enum class Field { None, XScale, YScale };

    // The controls.
    std::string Edit3, Edit4; // x and y scale
    std::array<TColor, kFunGraphSeries> series_color{};
    TColor back_color = 0, axis_color = 0;
    bool CheckBox1 = false; // transparent background
    // Items of every variable list: "数值0", then each variable's name.
    std::vector<std::string> items;
    std::array<int, kFunGraphSeries> x_item{}, y_item{};

    FUN_GRAPH fun_graph_backup;
    int drag_on = 0, drag_x = 0, drag_y = 0;

    // Once per opening: the backup, every control filled from the record,
    // the preview drawn.
    void FormShow();
    // A changed scale text: an empty text does nothing; a real above 0 is
    // stored at once; anything else leaves the stored scale.
    void Edit3Change(const std::string& text);
    void Edit4Change(const std::string& text);
    void Image1MouseDown(int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp();
    // A colour chosen for a series swatch (stored by "确定").
    void set_series_color(int series, TColor c);
    // The background and axis swatches store their colour at once.
    void Shape6MouseDown(TColor c);
    void Shape7MouseDown(TColor c);
    // "确定": None when stored and closed; else the field to fix (with its message).
    Field BitBtn1Click();
    // "取消": the record as it was when shown.
    void BitBtn2Click();

    FUN_GRAPH& record() { return exp_.myfun_graph[static_cast<size_t>(slot_)]; }

private:
    void draw_preview();
    void scale_change(const std::string& text, double& scale);

    Experiment& exp_;
    int slot_;
    CurvePicture* preview_;
};

// The symbol buttons of the annotation editor: caption and inserted text.
struct SymbolButton {
    const char* name;
    const char* caption;
    const char* text;
};
const std::vector<SymbolButton>& annotation_symbols();

class ZhuShiController {
public:
    ZhuShiController(Experiment& exp, int slot, TextMeasurer& measurer);

    std::vector<std::string> lines; // the memo's lines when shown
    LabFont font;                   // the font dialog's font

    void FormShow();
    // The font chosen in the font dialog (stored by "确定").
    void BitBtn1Click(const LabFont& chosen) { font = chosen; }
    // "确定" with the memo's lines: false, with a message, for a memo with
    // no text or with text that cannot be stored.
    bool BitBtn2Click(const std::vector<std::string>& memo);

    ZHU_SHI_S& record() { return exp_.myzhu_shi_s[static_cast<size_t>(slot_)]; }

private:
    Experiment& exp_;
    int slot_;
    TextMeasurer& measurer_;
};

LabFont button_font(const BUTTON& b);
void set_button_font(BUTTON& b, const LabFont& f);

class ButtonController {
public:
    ButtonController(ProgramRunner& runner, int slot, TextMeasurer& measurer);

    std::string Edit1;       // caption
    int ComboBox1 = 0;       // style: 0 "无边框按钮", 1 "矩形按钮"
    LabFont font;
    TColor Shape1 = 0;       // colour
    TColor Shape2 = 0;       // border colour (hidden)
    TColor Shape3 = 0;       // hover colour
    TColor Shape4 = 0;       // hover border colour (hidden)

    // Showing: the controls from the record. A new button (used 0) starts
    // with an empty program in its slot.
    void FormShow();
    void BitBtn1Click(const LabFont& chosen) { font = chosen; }
    // The program that "编辑按钮程序" opens in the program editor.
    int program_index() const { return slot_ + 1; }
    // "确定": false, with a message, for an empty caption or one that cannot
    // be stored.
    bool BitBtn2Click();

    BUTTON& record() { return runner_.lab().exp.mybutton[static_cast<size_t>(slot_)]; }

private:
    ProgramRunner& runner_;
    int slot_;
    TextMeasurer& measurer_;
};

} // namespace tesmora::lab
