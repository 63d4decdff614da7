/*
 * Holds the state and rules of the curve, annotation and button dialogs, apart from their widgets.
 * FormShow copies a slot's record into the control fields, the widgets change those fields, and
 * confirming checks them before writing the record back. The curve dialog also writes some changes
 * straight into the record, so it relies on the backup taken in FormShow to cancel. The annotation
 * and button dialogs leave the record's own fields alone until confirmed, and measure the text
 * with the chosen font at that point.
 */
#include "lab/script/ObjectDialogs.h"

#include <algorithm>
#include <cmath>

#include "lab/script/Editors.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {

// A scale field's text read for "确定"; a refused one is said with the
// axis's message.
bool scale_ok(std::string_view text, double& value, const char* not_real, const char* not_positive,
              const char* too_large)
{
    switch (check_scale_text(text, value)) {
    case ScaleText::Ok: return true;
    case ScaleText::NotReal: tell(not_real); return false;
    case ScaleText::NotPositive: tell(not_positive); return false;
    case ScaleText::TooLarge: tell(too_large); return false;
    }
    return false;
}

} // namespace

// Writes value on Ok alone, so a caller's number survives a refused text.
ScaleText check_scale_text(std::string_view text, double& value)
{
    const std::optional<double> v = number_text_value(text);
    if (!v)
        return ScaleText::NotReal;
    // Written as a negated comparison so that a NaN would be refused too, which a plain test for
    // <= 0 would let through.
    if (!(*v > 0))
        return ScaleText::NotPositive;
    if (*v > kMaxCurveScale)
        return ScaleText::TooLarge;
    value = *v;
    return ScaleText::Ok;
}

// --- Curve object ------------------------------------------------------------

FunGraphController::FunGraphController(Experiment& exp, int slot, CurvePicture* preview)
    : exp_(exp), slot_(std::clamp(slot, 0, kFunGraphSlots - 1)), preview_(preview)
{
}

void FunGraphController::draw_preview()
{
    draw_fun_graph_frame(preview_, exp_, slot_);
}

void FunGraphController::FormShow()
{
    FUN_GRAPH& g = record();
    // Must come before any edit: scales, origin and two of the colours go into the record while
    // the dialog is open, and BitBtn2Click can restore no more than this copy holds.
    fun_graph_backup = g;
    Edit3 = platform::FormatReal(g.x_scale);
    Edit4 = platform::FormatReal(g.y_scale);
    series_color = g.series_color;
    back_color = g.back_color;
    axis_color = g.axis_color;
    CheckBox1 = g.transparent != 0;
    // Item 0 stands for no variable, which shifts the list by one against the variable table: the
    // variable at table index 2 is list item 3. The + 1 below follows from this, and BitBtn1Click
    // turns items back into names through the same list.
    items.assign(1, kNoVariable);
    const int n = std::clamp(exp_.allbl.count, 0, kBlMax);
    for (int i = 0; i < n; ++i)
        items.push_back(exp_.allbl.items[static_cast<size_t>(i)].name);
    for (int s = 0; s < kFunGraphSeries; ++s) {
        const size_t ss = static_cast<size_t>(s);
        x_item[ss] = find_bl(exp_.allbl, g.x_var[ss]) + 1;
        y_item[ss] = find_bl(exp_.allbl, g.y_var[ss]) + 1;
    }
    drag_on = 0;
    draw_preview();
}

void FunGraphController::scale_change(const std::string& text, double& scale)
{
    // A field is often empty for a moment while a new number is typed; the stored scale and the
    // preview stay as they are.
    if (text.empty())
        return;
    double v = 0;
    // A refused text is passed over without a message here, since it may be half typed;
    // BitBtn1Click checks the field again and reports it.
    if (check_scale_text(text, v) == ScaleText::Ok)
        scale = v;
    draw_preview();
}

void FunGraphController::Edit3Change(const std::string& text)
{
    Edit3 = text;
    scale_change(text, record().x_scale);
}

void FunGraphController::Edit4Change(const std::string& text)
{
    Edit4 = text;
    scale_change(text, record().y_scale);
}

void FunGraphController::Image1MouseDown(int x, int y)
{
    drag_on = 1;
    drag_x = x;
    drag_y = y;
}

void FunGraphController::Image1MouseMove(int x, int y)
{
    if (drag_on != 1)
        return;
    FUN_GRAPH& g = record();
    // Adds just the step since the last move, which is why drag_x and drag_y advance below.
    // Dragging from (100, 50) to (110, 45) adds 10 to x_org and 5 to y_org; without the advance,
    // the next move would count that step again.
    g.x_org += x - drag_x;
    g.y_org -= y - drag_y; // the origin counts upwards
    drag_x = x;
    drag_y = y;
    draw_preview();
}

void FunGraphController::Image1MouseUp()
{
    drag_on = 0;
}

void FunGraphController::set_series_color(int series, TColor c)
{
    if (series >= 0 && series < kFunGraphSeries)
        series_color[static_cast<size_t>(series)] = c;
}

void FunGraphController::Shape6MouseDown(TColor c)
{
    back_color = c;
    record().back_color = c;
    draw_preview();
}

void FunGraphController::Shape7MouseDown(TColor c)
{
    axis_color = c;
    record().axis_color = c;
    draw_preview();
}

FunGraphController::Field FunGraphController::BitBtn1Click()
{
    // Both fields are checked before anything is stored. The texts are read again because the
    // record may hold an older scale: typing "abc" leaves the last good one there while Edit3
    // keeps "abc".
    double xs = 0, ys = 0;
    if (!scale_ok(Edit3, xs, kMsgXScaleNotReal, kMsgXScaleNotPositive, kMsgXScaleTooLarge))
        return Field::XScale;
    if (!scale_ok(Edit4, ys, kMsgYScaleNotReal, kMsgYScaleNotPositive, kMsgYScaleTooLarge))
        return Field::YScale;
    FUN_GRAPH& g = record();
    g.x_scale = xs;
    g.y_scale = ys;
    g.series_color = series_color;
    g.back_color = back_color;
    g.axis_color = axis_color;
    // An index outside the list, such as -1 for no selection, becomes kNoVariable instead of
    // reading past the items.
    auto item = [&](int k) {
        return k >= 0 && static_cast<size_t>(k) < items.size() ? items[static_cast<size_t>(k)] : std::string(kNoVariable);
    };
    for (int s = 0; s < kFunGraphSeries; ++s) {
        const size_t ss = static_cast<size_t>(s);
        g.x_var[ss] = item(x_item[ss]);
        g.y_var[ss] = item(y_item[ss]);
    }
    g.transparent = CheckBox1 ? 1 : 0;
    draw_preview();
    draw_fun_graph_frame(g.fun_graph_bmp.get(), exp_, slot_);
    return Field::None;
}

void FunGraphController::BitBtn2Click()
{
    FUN_GRAPH& g = record();
    g = fun_graph_backup; // the slot keeps its own picture
    draw_preview();
    draw_fun_graph_frame(g.fun_graph_bmp.get(), exp_, slot_);
}

// --- Annotation -----------------------------------------------------------------

const std::vector<SymbolButton>& annotation_symbols()
{
    // Built once on the first call, so the returned reference stays valid. In the last entry
    // caption and text differ: its button inserts "{}".
    static const std::vector<SymbolButton> symbols = {
        {"SpeedButton11", "·", "·"}, {"SpeedButton6", "↑", "↑"}, {"SpeedButton7", "↓", "↓"},
        {"SpeedButton12", "═", "═"}, {"SpeedButton9", "→", "→"}, {"SpeedButton8", "△", "△"},
        {"SpeedButton1", "±", "±"},  {"SpeedButton2", "℃", "℃"}, {"SpeedButton3", "α", "α"},
        {"SpeedButton4", "β", "β"},  {"SpeedButton5", "γ", "γ"}, {"SpeedButton10", "变量", "{}"},
    };
    return symbols;
}

ZhuShiController::ZhuShiController(Experiment& exp, int slot, TextMeasurer& measurer)
    : exp_(exp), slot_(std::clamp(slot, 0, kZhuShiSlots - 1)), measurer_(measurer)
{
}

void ZhuShiController::FormShow()
{
    lines = record().lines;
    font = record().font();
}

bool ZhuShiController::BitBtn2Click(const std::vector<std::string>& memo)
{
    // Also true for a memo with no lines at all. A line of spaces counts as text.
    if (std::all_of(memo.begin(), memo.end(), [](const std::string& l) { return l.empty(); })) {
        tell(kMsgEnterAnnotation);
        return false;
    }
    // Every line is checked before the record is touched, so a refusal leaves the old annotation
    // whole.
    for (const std::string& l : memo) {
        if (!savable_text(l)) {
            tell(unsavable_text_message("注释"));
            return false;
        }
    }
    ZHU_SHI_S& z = record();
    z.used = 1;
    z.set_font(font);
    z.lines = memo;
    int widest = 0;
    for (const std::string& l : memo)
        widest = std::max(widest, measurer_.text_width(font, l));
    z.w = widest;
    // Line count times font height plus a tenth for spacing, cut to a whole number. The height may
    // be negative, hence fabs: 3 lines at -16 give -52.8 and so a block height of 52.
    z.h = static_cast<int32_t>(std::trunc(std::fabs(static_cast<double>(memo.size()) * font.height * 1.1)));
    return true;
}

// --- Button object -------------------------------------------------------------

LabFont button_font(const BUTTON& b)
{
    LabFont f;
    f.charset = b.font_charset;
    f.color = b.font_color;
    f.height = b.font_height;
    f.pitch = b.font_pitch;
    f.size = b.font_size;
    f.style = b.font_style;
    f.name = b.font_name;
    return f;
}

void set_button_font(BUTTON& b, const LabFont& f)
{
    b.font_charset = f.charset;
    b.font_color = f.color;
    b.font_height = f.height;
    b.font_pitch = f.pitch;
    b.font_size = f.size;
    b.font_style = f.style;
    b.font_name = f.name;
}

ButtonController::ButtonController(ProgramRunner& runner, int slot, TextMeasurer& measurer)
    : runner_(runner), slot_(std::clamp(slot, 0, kButtonUsable - 1)), measurer_(measurer)
{
}

void ButtonController::FormShow()
{
    const BUTTON& b = record();
    Edit1 = b.caption;
    ComboBox1 = std::clamp(b.border_style, 0, 1);
    font = button_font(b);
    // The shape and colour numbers do not match: 1 to 3, 2 to 1, 3 to 4, 4 to 2. BitBtn2Click has
    // to use the same pairs, or confirming an unchanged dialog would swap colours.
    Shape1 = b.color3;
    Shape2 = b.color1;
    Shape3 = b.color4;
    Shape4 = b.color2;
    if (b.used == 0) {
        // A slot taken over from an earlier button, or from a new one that
        // was never confirmed, may still hold its program.
        cx& p = runner_.lab().exp.allcx.items[static_cast<size_t>(program_index())];
        p.line_count = 0;
        p.extra = {};
        for (std::string& l : p.line)
            l.clear();
    }
}

bool ButtonController::BitBtn2Click()
{
    if (Edit1.empty()) {
        tell(kMsgEnterButtonText);
        return false;
    }
    if (!savable_text(Edit1)) {
        tell(unsavable_text_message("按钮文字"));
        return false;
    }
    BUTTON& b = record();
    b.caption = Edit1;
    b.color3 = Shape1;
    b.color1 = Shape2;
    b.color4 = Shape3;
    b.color2 = Shape4;
    set_button_font(b, font);
    b.text_w = measurer_.text_width(font, b.caption);
    b.text_h = measurer_.text_height(font, b.caption);
    // Only a new button gets its size from the caption: text of 40 by 16 makes it 80 by 32. A
    // button already in use keeps its size even when the caption changes. This test must run
    // before used is set to 1 below.
    if (b.used == 0) {
        b.w = 2 * b.text_w;
        b.h = 2 * b.text_h;
        runner_.lab().exp.allcx.count = slot_ + 2;
    }
    b.border_style = ComboBox1;
    b.used = 1;
    return true;
}

} // namespace tesmora::lab
