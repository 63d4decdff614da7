// Labels, annotations, buttons and curve objects on the workbench, and the
// curve picture that the run samples into.
#include "PaintKit.h"
#include "DrawKit.h"

#include "lab/draw/CurvePictures.h"
#include "lab/draw/Fonts.h"
#include "lab/sim/Curves.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace paintkit;
using drawkit::Filled;
using drawkit::InkBox;
using drawkit::kRed;

class WidthPerByte final : public TextMeasurer {
public:
    int text_width(const LabFont&, std::string_view t) override { return 7 * static_cast<int>(t.size()); }
    int text_height(const LabFont&, std::string_view) override { return 12; }
};

TEST(CourseLayersTest, LabelsAndAnnotationsStoreTheirWidestLine)
{
    Bench b;
    WidthPerByte m;
    b.painter.set_measurer(&m);
    b.exp().zoom = 2.0;
    const int v = b.Object(RQ_SB, 100, 100);
    ZHU_SHI_S& label = b.rq(v).label;
    label.set_font(LabFont{});
    label.x = 3; // 6 pixels at zoom 2
    label.lines = {"ab", "abcd"};
    const int bare = b.Object(RQ_SB, 200, 100);
    b.rq(bare).label.w = 55;
    ZHU_SHI_S& note = b.exp().myzhu_shi_s[0];
    note.used = 1;
    note.set_font(LabFont{});
    note.lines = {"H2O"};
    b.painter.redraw();
    EXPECT_EQ(label.w, 28);
    EXPECT_EQ(b.rq(bare).label.w, 0) << "no lines";
    EXPECT_EQ(note.w, 21);
}

TEST(CourseLayersTest, AButtonIsFramedOnlyWhileStoppedAndItsCaptionSinksWhenPressed)
{
    auto paint = [](int style, int run_state, bool held) {
        Bench b;
        BUTTON& btn = b.exp().mybutton[0];
        btn.used = 1;
        btn.x = 200, btn.y = 150, btn.w = 80, btn.h = 30;
        btn.caption = "Run";
        btn.text_w = 24, btn.text_h = 14;
        btn.font_color = kBlack;
        btn.font_size = 9;
        btn.font_name = "Arial";
        btn.border_style = style;
        btn.color1 = kBlack, btn.color3 = rgb(200, 200, 200), btn.color4 = rgb(150, 200, 150);
        b.exp().sel_kind = OBJ_BUTTON;
        b.exp().run_state = run_state;
        b.view.last_mouse = {200, 150};
        b.view.mouse_held = held ? 1 : 0;
        b.painter.draw_mybutton();
        return b.canvas;
    };
    // Caption only: no face; pressed, one pixel right and down.
    const Bitmap plain = paint(0, kRunning, false), pressed = paint(0, kRunning, true);
    const LabRect a = InkBox(plain), p = InkBox(pressed);
    EXPECT_LT(a.width(), 40);
    EXPECT_EQ(p.left, a.left + 1);
    EXPECT_EQ(p.top, a.top + 1);
    // The face fill follows the pointer while running; the frame shows only when stopped.
    EXPECT_EQ(paint(1, kRunning, false).pixel(170, 140), rgb(150, 200, 150));
    for (int state : {kStopped, kRunning, kPaused})
        EXPECT_EQ(paint(1, state, false).pixel(200, 150 - 15) == kRed, state == kStopped) << state;
}

// The bench's first curve at (200, 150), drawing `y` over the time "t"
// (both variables at "0"), its pictures made.
FUN_GRAPH& OneCurve(Bench& b, const char* y, double x_scale, double y_scale, double x_org, double y_org, TColor back,
                    TColor series)
{
    for (const char* name : {"t", y}) {
        bl var;
        var.name = name;
        var.current = "0";
        add_bl(b.exp().allbl, var);
    }
    FUN_GRAPH& g = b.exp().myfun_graph[0];
    g.used = 1;
    g.x = 200, g.y = 150;
    g.x_scale = x_scale, g.y_scale = y_scale;
    g.x_org = x_org, g.y_org = y_org;
    g.back_color = back;
    g.axis_color = kBlack;
    g.series_color[0] = series;
    g.x_var[0] = "t";
    g.y_var[0] = y;
    for (int s = 1; s < kFunGraphSeries; ++s)
        g.x_var[static_cast<size_t>(s)] = g.y_var[static_cast<size_t>(s)] = kNoVariable;
    make_fun_graph_pictures(b.exp());
    check_fun_graph_vars(b.exp());
    return g;
}

TEST(CourseLayersTest, ASampledSegmentLandsWhereTheCurvesFrameSaysAndTheBackgroundCanBeSeenThrough)
{
    Bench b;
    FUN_GRAPH& g = OneCurve(b, "v", 1.0, 1.0, 0, 13, rgb(255, 255, 230), rgb(0, 160, 0));
    for (int k = 0; k < b.exp().allbl.count; ++k)
        b.exp().allbl.items[static_cast<size_t>(k)].current = "1";
    sample_fun_graphs(b.exp());
    const Bitmap& pic = curve_bitmap(g)->bmp;
    EXPECT_EQ(pic.pixel(30, 197), rgb(0, 160, 0));
    EXPECT_EQ(pic.pixel(120, 227), kBlack) << "the x axis 13 pixels above the bottom";

    b.canvas.fill(rgb(10, 20, 30));
    b.painter.draw_fun_graph();
    EXPECT_EQ(b.canvas.pixel(80 + 30, 30 + 197), rgb(0, 160, 0));
    EXPECT_EQ(b.canvas.pixel(80 + 200, 30 + 20), rgb(255, 255, 230));
    g.transparent = 1;
    b.canvas.fill(rgb(10, 20, 30));
    b.painter.draw_fun_graph();
    EXPECT_EQ(b.canvas.pixel(80 + 200, 30 + 20), rgb(10, 20, 30));
}

// A curve whose origin leaves room to the left of its y axis (the zinc
// example's: 44 pixels in, the hydrogen in steps of 0.004 mol, 10 s a
// cell) has its y labels there, so that a curve rising steeply from the
// origin crosses none of them; its "-10" left of the origin lies whole
// inside the picture. Without that room the labels stay right of the axis.
TEST(CourseLayersTest, ScaleLabelsLieWholeInsideAndBesideTheCurves)
{
    Bench b;
    FUN_GRAPH& g = OneCurve(b, "h2", 10, 0.004, 44, 30, kWhite, kRed);
    // The hydrogen of a brisk start: 0.024 mol within 5 s.
    for (int k = 1; k <= 5; ++k) {
        b.exp().allbl.items[0].current = std::to_string(k);
        b.exp().allbl.items[1].current = std::to_string(0.0048 * k);
        sample_fun_graphs(b.exp());
    }
    Bitmap& pic = curve_bitmap(g)->bmp;
    const FunGraphFrame frame = fun_graph_frame(g);
    const std::vector<CurveLabelBox> boxes = curve_label_boxes(pic.canvas(), frame);
    ASSERT_EQ(boxes.size(), frame.labels.size());
    // Each label's ink alone, where the picture has it.
    Bitmap ink(kFunGraphSize, kFunGraphSize);
    ink.fill(kWhite);
    LabFont font = curve_label_font();
    font.color = kBlack;
    ink.canvas().set_font(font);
    ink.canvas().brush.style = BrushStyle::Clear;
    int beside = 0;
    for (size_t k = 0; k < boxes.size(); ++k) {
        const CurveLabelBox& box = boxes[k];
        const std::string& text = frame.labels[k].text;
        EXPECT_TRUE(box.x >= 0 && box.x + box.w <= kFunGraphSize) << text << " at " << box.x;
        if (frame.labels[k].beside_y_axis) {
            ++beside;
            EXPECT_LE(box.x + box.w, 44 - 3) << text << ": left of the y axis";
        }
        ink.fill(kWhite);
        ink.canvas().text_out(box.x, box.y, text);
        int crossed = 0;
        for (int y = std::max(0, box.y); y < std::min(kFunGraphSize, box.y + box.h); ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                crossed += ink.pixel(x, y) != kWhite && pic.pixel(x, y) == kRed;
        EXPECT_EQ(crossed, 0) << text << ": the curve does not cross it";
    }
    EXPECT_EQ(beside, 6);

    // The iron example's: 28 pixels in, 20 s a cell. The 140 s at the
    // right edge could only be moved in over the 120 s: it is left out;
    // nothing is drawn cut or over another label.
    g.x_org = 28;
    g.x_scale = 20;
    const FunGraphFrame iron = fun_graph_frame(g);
    const std::vector<CurveLabelBox> placed = curve_label_boxes(pic.canvas(), iron);
    for (size_t k = 0; k < placed.size(); ++k) {
        const std::string& text = iron.labels[k].text;
        EXPECT_EQ(placed[k].shown, text != "140") << text;
        if (!placed[k].shown)
            continue;
        EXPECT_TRUE(placed[k].x >= 0 && placed[k].x + placed[k].w <= kFunGraphSize) << text;
        for (size_t j = 0; j < k; ++j)
            EXPECT_FALSE(placed[j].shown && placed[k].x < placed[j].x + placed[j].w &&
                         placed[j].x < placed[k].x + placed[k].w && placed[k].y < placed[j].y + placed[j].h &&
                         placed[j].y < placed[k].y + placed[k].h)
                << text << " over " << iron.labels[j].text;
    }

    // No room: an origin 10 pixels in keeps the labels right of the axis.
    g.x_org = 10;
    const FunGraphFrame tight = fun_graph_frame(g);
    const std::vector<CurveLabelBox> right = curve_label_boxes(pic.canvas(), tight);
    for (size_t k = 0; k < right.size(); ++k) {
        if (tight.labels[k].beside_y_axis) {
            EXPECT_EQ(right[k].x, 13) << tight.labels[k].text;
        }
    }
}

TEST(CourseLayersTest, TheRubberBandNeedsWidthAndHeight)
{
    for (auto band : {std::array<int32_t, 4>{10, 10, 10, 90}, std::array<int32_t, 4>{10, 10, 90, 90}}) {
        Bench b;
        b.exp().rubber_band = band;
        b.painter.redraw();
        EXPECT_EQ(InkBox(b.canvas).width() > 0, band[0] != band[2]);
    }
}

} // namespace
} // namespace tesmora
