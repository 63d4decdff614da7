// Species bound to variables, curve objects (frame layout, samples, the
// restart after an edit) and the closing of courseware slots.
#include "lab/sim/Amounts.h"
#include "lab/sim/Binding.h"
#include "lab/sim/Curves.h"
#include "SimKit.h"
#include "support/BoundedCall.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using simkit::AddVar;
using simkit::Current;
using simkit::SimLab;

// --- Bindings ----------------------------------------------------------------------

TEST(LabBinding, AmountsAndMassesPassThroughTheirVariables)
{
    SimLab s;
    Experiment& exp = s.lab.exp;
    AddVar(exp, "n");
    AddVar(exp, "m");
    AddVar(exp, "both");
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1.0 / 3}, {"C(溶解)", 0.25}, {"E(溶解)", 2}});
    RONGQI& r = s.Rq(v);
    r.yp_mol_bl[0] = "n";
    r.yp_g_bl[1] = "m";
    r.yp_mol_bl[2] = "both";
    r.yp_g_bl[2] = "both";
    r.yp_mol_bl[1] = "无此变量"; // passed over
    calc_all_rq(s.lab);
    exp.sim_time = 1.5;
    put_rq_vars(exp);
    EXPECT_EQ(Current(exp, "t"), "1.5");
    EXPECT_EQ(Current(exp, "n"), "0.333333333333333");
    EXPECT_EQ(exp.allbl.items[static_cast<size_t>(find_bl(exp.allbl, "n"))].initial, "0.333333333333333");
    EXPECT_EQ(Current(exp, "m"), "5");
    EXPECT_EQ(Current(exp, "both"), "20"); // the mass, visited last

    // Unchanged values come back to 15 significant digits.
    EXPECT_TRUE(get_rq_vars(s.lab).ok);
    EXPECT_EQ(r.yp_mol[0], 0.333333333333333);
    EXPECT_EQ(r.yp_mol[1], 0.25);
    EXPECT_EQ(r.yp_mol[2], 2.0);

    // A program sets a mass and a negative amount; a variable bound both
    // ways gives the amount from the mass.
    Current(exp, "m") = "2";
    Current(exp, "n") = "-1";
    Current(exp, "both") = "5";
    EXPECT_TRUE(get_rq_vars(s.lab).ok);
    EXPECT_EQ(r.yp_mol[0], 0.0);
    EXPECT_DOUBLE_EQ(r.yp_mol[1], 0.1);
    EXPECT_DOUBLE_EQ(r.yp_mol[2], 0.5);
    EXPECT_DOUBLE_EQ(r.yp_g[1], 2.0); // recomputed
}

// A program that puts an indicator into a vessel through its bound amount
// turns the vessel's ionic reactions on; one that changes an indicator
// already there, or another species, leaves the option as it is.
TEST(LabBinding, AProgramThatAddsAnIndicatorTurnsTheIonicReactionsOn)
{
    SimLab s;
    Experiment& exp = s.lab.exp;
    AddVar(exp, "ind");
    AddVar(exp, "more", "0.0003");
    AddVar(exp, "a");
    const int empty = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 2}, {"酚酞(指示剂)", 0}, {"A(溶解)", 0}});
    const int held = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 2}, {"石蕊(指示剂)", 1e-4}});
    s.Rq(empty).yp_mol_bl[1] = "ind";
    s.Rq(empty).yp_mol_bl[2] = "a";
    s.Rq(held).yp_mol_bl[1] = "more";
    Current(exp, "ind") = "0";
    Current(exp, "a") = "0.1";
    EXPECT_TRUE(get_rq_vars(s.lab).ok);
    EXPECT_EQ(s.Rq(empty).lizi_fcs, 0) << "no indicator yet";
    EXPECT_EQ(s.Rq(held).lizi_fcs, 0) << "what the document stored";
    Current(exp, "ind") = "0.0002";
    EXPECT_TRUE(get_rq_vars(s.lab).ok);
    EXPECT_EQ(s.Rq(empty).lizi_fcs, 1);
    EXPECT_EQ(s.Rq(held).lizi_fcs, 0) << "it held one already";
    EXPECT_EQ(s.Rq(held).yp_mol[1], 0.0003);
}

TEST(LabBinding, WithoutBindingsOnlyTheClockIsWrittenAndEveryVesselRecomputed)
{
    SimLab s;
    Experiment& exp = s.lab.exp;
    AddVar(exp, "x", "7");
    const int v = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 2}});
    exp.sim_time = 3;
    put_rq_vars(exp);
    EXPECT_EQ(Current(exp, "t"), "3");
    EXPECT_EQ(Current(exp, "x"), "7");
    s.Rq(v).yp_mol[0] = 3;
    EXPECT_TRUE(get_rq_vars(s.lab).ok);
    EXPECT_EQ(s.Rq(v).yp_mol[0], 3.0);
    EXPECT_DOUBLE_EQ(s.Rq(v).yp_g[0], 54.0);
    EXPECT_DOUBLE_EQ(s.Rq(v).all_yeti_ml, 54.0);
}

TEST(LabBinding, ValuesThatAreNoNumberArePassedOverAndReported)
{
    SimLab s;
    Experiment& exp = s.lab.exp;
    AddVar(exp, "bad", "abc");
    AddVar(exp, "inf", "INF");
    AddVar(exp, "good", "0.5");
    AddVar(exp, "zero_mass", "3");
    AddVar(exp, "unknown", "3");
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"C(溶解)", 1}, {"E(溶解)", 1}, {"X(溶解)", 1}, {"Zz(溶解)", 1}});
    RONGQI& r = s.Rq(v);
    r.yp_mol_bl[0] = "bad";
    r.yp_g_bl[1] = "inf";
    r.yp_mol_bl[2] = "good";
    r.yp_g_bl[3] = "zero_mass"; // molar mass 0
    r.yp_g_bl[4] = "unknown";   // not in the library
    const VarReadReport rep = get_rq_vars(s.lab);
    EXPECT_FALSE(rep.ok);
    EXPECT_EQ(rep.first.name, "bad");
    EXPECT_EQ(bad_binding_message(rep.first), "变量“bad”的值“abc”不是一个数，实验已停止。");
    EXPECT_EQ(r.yp_mol[0], 1.0);
    EXPECT_EQ(r.yp_mol[1], 1.0);
    EXPECT_EQ(r.yp_mol[2], 0.5);
    EXPECT_EQ(r.yp_mol[3], 1.0);
    EXPECT_EQ(r.yp_mol[4], 1.0);
    EXPECT_TRUE(s.Messages().empty()); // the caller decides what to show
}

// A program may set a bound variable to any number: an amount whose mol, g
// or ml no vessel can hold is passed over and reported, naming the value.
TEST(LabBinding, AmountsNoVesselCanHoldAreRefusedNamingTheValue)
{
    SimLab s;
    Experiment& exp = s.lab.exp;
    AddVar(exp, "gas", "1e308");
    AddVar(exp, "salt", "0.5");
    AddVar(exp, "mass", "2e9");
    const int v = s.Vessel(RQ_SB, 100, {{"G(气体)", 0.01}, {"NaCl(溶解)", 0.1}, {"A(溶解)", 0.1}});
    RONGQI& r = s.Rq(v);
    r.yp_mol_bl[0] = "gas";
    r.yp_mol_bl[1] = "salt";
    r.yp_g_bl[2] = "mass";
    const VarReadReport rep = get_rq_vars(s.lab);
    EXPECT_FALSE(rep.ok);
    EXPECT_EQ(bad_binding_message(rep.first),
              "变量“gas”的值“1e308”不能用：药品“G(气体)”的质量（INF g）不是一个有限的数，实验已停止。");
    EXPECT_EQ(r.yp_mol[0], 0.01);
    EXPECT_EQ(r.yp_mol[1], 0.5); // the others are read as ever
    EXPECT_EQ(r.yp_mol[2], 0.1);

    Current(exp, "gas") = "0.02";
    const VarReadReport second = get_rq_vars(s.lab);
    EXPECT_EQ(bad_binding_message(second.first),
              "变量“mass”的值“2e9”不能用：药品“A(溶解)”的质量（2000000000 g）超过了一个容器能装的量（最多1000000000 g），"
              "实验已停止。");
    EXPECT_EQ(r.yp_mol[0], 0.02);
}

TEST(LabBinding, RenamingFollowsCurvesBeforeTheFirstFreeSlotAndBindingsOnRequest)
{
    SimLab s;
    Experiment& exp = s.lab.exp;
    FUN_GRAPH* g = exp.myfun_graph.data();
    g[0].used = 1;
    g[0].x_var[0] = "x";
    g[0].y_var[3] = "x";
    g[1].used = 1;
    g[1].y_var[4] = "x";
    g[3].used = 1; // after the free slot 2: not looked at
    g[3].x_var[0] = "x";
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}, {"C(溶解)", 1}});
    s.Rq(v).yp_mol_bl[0] = "x";
    s.Rq(v).yp_g_bl[1] = "x";

    rename_bl(exp, "x", "y", 0);
    EXPECT_EQ(g[0].x_var[0], "y");
    EXPECT_EQ(g[0].y_var[3], "y");
    EXPECT_EQ(g[1].y_var[4], "y");
    EXPECT_EQ(g[3].x_var[0], "x");
    EXPECT_EQ(s.Rq(v).yp_mol_bl[0], "x");

    rename_bl(exp, "x", "y", 1);
    EXPECT_EQ(s.Rq(v).yp_mol_bl[0], "y");
    EXPECT_EQ(s.Rq(v).yp_g_bl[1], "y");

    rename_bl(exp, "y", "", 1); // the variable deleted
    EXPECT_EQ(g[0].x_var[0], kNoVariable);
    EXPECT_EQ(g[1].y_var[4], kNoVariable);
    EXPECT_EQ(s.Rq(v).yp_mol_bl[0], "");
    EXPECT_EQ(s.Rq(v).yp_g_bl[1], "");

    rename_bl(exp, "", "z", 1); // an empty old name binds nothing
    EXPECT_EQ(s.Rq(v).yp_mol_bl[0], "");
    EXPECT_EQ(g[0].x_var[1], kNoVariable);
}

// --- Curves ---------------------------------------------------------------------

// Records what the laboratory hands a curve picture.
struct RecordingCurve : CurvePicture {
    std::vector<FunGraphFrame> frames;
    std::vector<FunGraphSegment> segments;
    void paint_frame(const FunGraphFrame& f) override { frames.push_back(f); }
    void draw_segment(const FunGraphSegment& s) override { segments.push_back(s); }
};

// A curve as a new one is made: scales 1, origin 0 across and 13 up.
RecordingCurve* NewCurve(Experiment& exp, int k)
{
    FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(k)];
    g.used = 1;
    g.x_org = 0;
    g.y_org = 13;
    auto pic = std::make_unique<RecordingCurve>();
    RecordingCurve* p = pic.get();
    g.fun_graph_bmp.reset(std::move(pic));
    return p;
}

FUN_GRAPH Scaled(double x_scale, double y_scale, double x_org, double y_org)
{
    FUN_GRAPH g;
    g.x_scale = x_scale;
    g.y_scale = y_scale;
    g.x_org = x_org;
    g.y_org = y_org;
    return g;
}

TEST(LabCurves, ValuesMapToPixelsOfTheCurvePicture)
{
    FUN_GRAPH g = Scaled(1, 1, 0, 13);
    struct Case {
        double vx, vy;
        bool drawn;
        FunGraphPoint p;
    };
    const Case cases[] = {
        {1, 1, true, {30, 197}},
        {0, 0, true, {0, 227}},
        {-1, -0.5, true, {-29, 242}},
        {1e12, -1e12, true, {1000000, 1000000}},
        {std::nan(""), 0, false, {}},
        {std::numeric_limits<double>::infinity(), 0, false, {}},
    };
    for (const Case& c : cases) {
        FunGraphPoint p;
        EXPECT_EQ(fun_graph_point(g, c.vx, c.vy, p), c.drawn) << c.vx << ',' << c.vy;
        if (c.drawn) {
            EXPECT_EQ(p, c.p) << c.vx << ',' << c.vy;
        }
    }
    g.y_scale = 0;
    FunGraphPoint p;
    EXPECT_FALSE(fun_graph_point(g, 1, 1, p));
}

TEST(LabCurves, TheFrameOfANewCurve)
{
    Experiment exp;
    NewCurve(exp, 0);
    FUN_GRAPH& g = exp.myfun_graph[0];
    g.back_color = rgb(255, 255, 255);
    g.axis_color = rgb(0, 0, 128);
    const FunGraphFrame f = fun_graph_frame(g);
    EXPECT_EQ(f.grid_color, rgb(3 * 63, 3 * 63, 3 * 63 + 32));
    // Horizontal lines every 30 pixels above the x axis at 227, vertical
    // ones every 30 to the right of the y axis, the right edge included.
    std::vector<FunGraphLine> want;
    for (int k = 1; k <= 7; ++k)
        want.push_back({{0, 227 - 30 * k}, {240, 227 - 30 * k}});
    for (int k = 1; k <= 8; ++k)
        want.push_back({{30 * k, 0}, {30 * k, 240}});
    EXPECT_EQ(f.grid, want);
    EXPECT_EQ(f.axes, (std::vector<FunGraphLine>{{{0, 227}, {240, 227}}, {{0, 0}, {0, 240}}}));
    std::vector<FunGraphLabel> labels{{"0", {2, 227}}};
    for (int k = 1; k <= 7; ++k)
        labels.push_back({std::to_string(k), {30 * k - 2, 227}});
    for (int k = 1; k <= 7; ++k)
        labels.push_back({std::to_string(k), {3, 227 - 30 * k - 8}, true});
    EXPECT_EQ(f.labels, labels);
}

TEST(LabCurves, TheFrameAroundACentredOriginAndFarAway)
{
    FUN_GRAPH g = Scaled(0.1, 2, 120, 120);
    const FunGraphFrame f = fun_graph_frame(g);
    EXPECT_EQ(f.grid.size(), 16u); // 4 + 4 each way, none through the origin
    std::vector<std::string> texts;
    for (const FunGraphLabel& l : f.labels)
        texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "0.1", "0.2", "0.3", "-0.1", "-0.2", "-0.3", "-0.4", "2", "4",
                                               "6", "-2", "-4", "-6"}));
    EXPECT_EQ(f.labels[7].at, (FunGraphPoint{-2, 120})); // -0.4 on the left edge

    // An origin far off the picture is not walked to (its cost is measured by
    // bench/lab_draw_bench): the grid goes on through the picture, no axis,
    // and the labels that fall inside along one axis lie far off along the
    // other.
    g.x_org = -1e12;
    g.y_org = 1e12;
    FunGraphFrame far;
    {
        test::BoundedCall call("the frame of a curve far from its origin");
        far = fun_graph_frame(g);
    }
    EXPECT_EQ(far.grid.size(), 16u);
    EXPECT_EQ(far.grid[0], (FunGraphLine{{0, 20}, {240, 20}}));
    EXPECT_TRUE(far.axes.empty());
    EXPECT_EQ(far.labels.size(), 1u + 8u + 8u);
    for (const FunGraphLabel& l : far.labels)
        EXPECT_TRUE(l.at.x == -1000000 || l.at.y == -1000000) << l.text;
    // Right of the picture: the labels left of the origin from the left
    // edge on, eight of them.
    g.x_org = 1e12;
    g.y_org = 120;
    int on_axis = 0;
    for (const FunGraphLabel& l : fun_graph_frame(g).labels)
        on_axis += l.at.y == 120 && l.at.x >= -2 && l.at.x < 240;
    EXPECT_EQ(on_axis, 8);
    g.x_org = std::nan("");
    EXPECT_TRUE(fun_graph_frame(g).labels.empty());
    // Farther than the rounding of a double can count steps.
    for (const double org : {1e300, -1e300, 1e16}) {
        g.x_org = g.y_org = org;
        const FunGraphFrame f = fun_graph_frame(g);
        EXPECT_TRUE(f.grid.empty()) << org;
        EXPECT_EQ(f.labels.size(), 1u) << org;
    }
}

TEST(LabCurves, EachStepAddsOneSegmentPerSeries)
{
    Experiment exp;
    AddVar(exp, "x", "1");
    AddVar(exp, "y", "1");
    RecordingCurve* pic = NewCurve(exp, 0);
    FUN_GRAPH& g = exp.myfun_graph[0];
    g.x_scale = g.y_scale = 1;
    g.series_color[0] = rgb(255, 0, 0);
    g.x_var[0] = "x";
    g.y_var[0] = "y";
    g.series_color[1] = rgb(0, 255, 0);
    g.y_var[1] = "y"; // x is the constant 0: a vertical trace on the y axis
    g.x_var[2] = "无此变量"; // reads 0
    g.y_var[2] = "y";
    sample_fun_graphs(exp);
    ASSERT_EQ(pic->segments.size(), 3u);
    EXPECT_EQ(pic->segments[0].color, rgb(255, 0, 0));
    EXPECT_EQ(pic->segments[0].pen_width, 2);
    EXPECT_EQ(pic->segments[0].line, (FunGraphLine{{0, 227}, {30, 197}}));
    EXPECT_EQ(pic->segments[1].line, (FunGraphLine{{0, 227}, {0, 197}}));
    EXPECT_EQ(pic->segments[2].line, (FunGraphLine{{0, 227}, {0, 197}}));
    EXPECT_EQ(g.last_x[0], 1.0);
    EXPECT_EQ(g.cur_y[0], 1.0);
    EXPECT_EQ(g.last_x[3], 0.0); // both constant: off, nothing kept

    // A scale of 0 draws nothing but the values move on.
    Current(exp, "x") = "2";
    g.x_scale = 0;
    sample_fun_graphs(exp);
    EXPECT_EQ(pic->segments.size(), 3u);
    EXPECT_EQ(g.last_x[0], 2.0);
    g.x_scale = 1;
    Current(exp, "x") = "INF";
    sample_fun_graphs(exp);
    EXPECT_EQ(pic->segments.size(), 5u); // the two traces on the y axis only
}

TEST(LabCurves, SamplingStopsAtTheFirstFreeSlotAndBeforeSlotEight)
{
    Experiment exp;
    AddVar(exp, "y", "1");
    std::vector<RecordingCurve*> pics;
    for (int k = 0; k < kFunGraphSlots; ++k) {
        pics.push_back(NewCurve(exp, k));
        exp.myfun_graph[static_cast<size_t>(k)].y_var[0] = "y";
    }
    sample_fun_graphs(exp);
    for (int k = 0; k < kFunGraphSlots; ++k)
        EXPECT_EQ(pics[static_cast<size_t>(k)]->segments.size(), k < 8 ? 1u : 0u) << k;
    exp.myfun_graph[2].used = 0;
    sample_fun_graphs(exp);
    EXPECT_EQ(pics[1]->segments.size(), 2u);
    EXPECT_EQ(pics[3]->segments.size(), 1u);
}

TEST(LabCurves, ACheckWipesTheCurvesAndForgetsNamesThatAreNoVariable)
{
    Experiment exp;
    AddVar(exp, "y", "4");
    RecordingCurve* pic = NewCurve(exp, 0);
    FUN_GRAPH& g = exp.myfun_graph[0];
    g.x_var[0] = "gone";
    g.y_var[0] = "y";
    g.x_var[1] = "gone";
    g.last_y[1] = 9;
    check_fun_graph_vars(exp);
    EXPECT_EQ(pic->frames.size(), 1u);
    EXPECT_EQ(g.x_var[0], kNoVariable);
    EXPECT_EQ(g.x_var[1], kNoVariable);
    EXPECT_EQ(g.last_x[0], 0.0);
    EXPECT_EQ(g.last_y[0], 4.0);
    EXPECT_EQ(g.last_y[1], 9.0); // now off: kept
}

// --- Closing slots ------------------------------------------------------------------

TEST(LabSlots, DeletingAnAnnotationMovesTheLaterOnesDown)
{
    Experiment exp;
    for (int k = 0; k < 5; ++k) {
        exp.myzhu_shi_s[static_cast<size_t>(k)].used = 1;
        exp.myzhu_shi_s[static_cast<size_t>(k)].x = k;
        exp.myzhu_shi_s[static_cast<size_t>(k)].lines = {"注释" + std::to_string(k)};
    }
    exp.myzhu_shi_s[2].used = 0;
    del_zhu_shi(exp);
    EXPECT_EQ(exp.myzhu_shi_s[2].x, 3);
    EXPECT_EQ(exp.myzhu_shi_s[2].lines, std::vector<std::string>{"注释3"});
    EXPECT_EQ(exp.myzhu_shi_s[3].lines, std::vector<std::string>{"注释4"});
    EXPECT_EQ(exp.myzhu_shi_s[4].used, 0);
    EXPECT_TRUE(exp.myzhu_shi_s[4].lines.empty());

    for (ZHU_SHI_S& z : exp.myzhu_shi_s) {
        z.used = 1;
        z.lines = {"x"};
    }
    exp.myzhu_shi_s[100].used = 0;
    exp.myzhu_shi_s[101].used = 0;
    exp.myzhu_shi_s[40].used = 0;
    del_zhu_shi(exp);
    for (int k = 0; k < 99; ++k)
        EXPECT_EQ(exp.myzhu_shi_s[static_cast<size_t>(k)].used, 1) << k;
    EXPECT_EQ(exp.myzhu_shi_s[99].used, 0);
    EXPECT_TRUE(exp.myzhu_shi_s[99].lines.empty());
}

TEST(LabSlots, DeletingAButtonMovesTheLaterOnesDown)
{
    Experiment exp;
    for (int k = 0; k < 100; ++k) {
        exp.mybutton[static_cast<size_t>(k)].used = 1;
        exp.mybutton[static_cast<size_t>(k)].caption = "按钮" + std::to_string(k);
    }
    exp.mybutton[99].used = 0; // the last one: nothing moves
    del_button(exp);
    EXPECT_EQ(exp.mybutton[98].caption, "按钮98");
    exp.mybutton[0].used = 0;
    del_button(exp);
    EXPECT_EQ(exp.mybutton[0].caption, "按钮1");
    EXPECT_EQ(exp.mybutton[97].caption, "按钮98");
    EXPECT_EQ(exp.mybutton[98].used, 0);
    EXPECT_EQ(exp.mybutton[99].used, 0);
}

TEST(LabSlots, DeletingACurveFreesItsPictureAndMovesTheOthersWithTheirs)
{
    Experiment exp;
    int freed = 0;
    std::vector<CurvePicture*> pics;
    for (int k = 0; k < 3; ++k) {
        FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(k)];
        g.used = 1;
        g.x_var[0] = "v" + std::to_string(k);
        g.fun_graph_bmp.reset(std::make_unique<labkit::CountingCurve>(&freed));
        pics.push_back(g.fun_graph_bmp.get());
    }
    exp.myfun_graph[0].used = 0;
    del_fun_graph(exp);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(exp.myfun_graph[0].x_var[0], "v1");
    EXPECT_EQ(exp.myfun_graph[0].fun_graph_bmp.get(), pics[1]);
    EXPECT_EQ(exp.myfun_graph[1].fun_graph_bmp.get(), pics[2]);
    EXPECT_EQ(exp.myfun_graph[2].used, 0);
    EXPECT_FALSE(exp.myfun_graph[2].fun_graph_bmp);

    Experiment only;
    only.myfun_graph[0].used = 1;
    only.myfun_graph[0].fun_graph_bmp.reset(std::make_unique<labkit::CountingCurve>(&freed));
    only.myfun_graph[0].used = 0;
    del_fun_graph(only);
    EXPECT_EQ(freed, 2);
    for (const FUN_GRAPH& g : only.myfun_graph) {
        EXPECT_EQ(g.used, 0);
        EXPECT_FALSE(g.fun_graph_bmp);
    }
}

} // namespace
} // namespace tesmora
