/*
 * Turns variable values into pixels of the curve pictures and keeps the courseware tables packed.
 * check_fun_graph_vars repaints the frames and reads the starting values; sample_fun_graphs then
 * joins the last values of each live series to the current ones and makes these the next start.
 * Segments are kept nowhere but in the picture, so a repainted frame loses its curves. The loops
 * over slots stop at the first free one, which is why the del_ functions must close a gap once a
 * slot is freed.
 */
#include "lab/sim/Curves.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "lab/sim/SafeTrunc.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

bool fun_graph_point(const FUN_GRAPH& g, double vx, double vy, FunGraphPoint& p)
{
    if (g.x_scale == 0 || g.y_scale == 0)
        return false;
    const double x = vx / g.x_scale * kFunGraphCell + g.x_org + 0.5;
    // Screen y runs downwards, so origin and value are subtracted from 240: with y_org 40, y_scale
    // 5 and vy 10 this is 240 - 40 - 60 + 0.5 = 140.5, pixel 140.
    const double y = kFunGraphSize - g.y_org - vy / g.y_scale * kFunGraphCell + 0.5;
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    p = FunGraphPoint{safe_trunc(x), safe_trunc(y)};
    return true;
}

namespace {

// Calls f(k, v) for the steps k >= 1 whose value v = base + sign * 30 k
// lies in the range [lo, hi] (open at either end when asked). The first
// and last k come from arithmetic, so a far origin costs nothing. Beyond
// 1e15 pixels a step of 30 is lost in the rounding of the origin itself:
// such an origin has no steps inside.
template <class F>
void each_step(double base, int sign, double lo, double hi, bool open, F f)
{
    if (!std::isfinite(base) || std::fabs(base) > 1e15)
        return;
    const double from = (sign > 0 ? lo - base : base - hi) / kFunGraphCell;
    const double to = (sign > 0 ? hi - base : base - lo) / kFunGraphCell;
    // The origin lies at or past the edge the steps run towards, so none can fall inside.
    if (!(to > 0))
        return;
    // One step of slack at each end against rounding; the test below decides.
    const double k0 = std::max(1.0, std::ceil(from) - 1);
    // With base 200, sign +1 and the range 0 to 240, from is -6.67 and to is 1.33, so k runs from
    // 1 to 2: 230 passes the test below and 260 is dropped.
    const double k1 = std::floor(to) + 1;
    for (double k = k0; k <= k1; ++k) {
        const double v = base + sign * kFunGraphCell * k;
        const bool inside = open ? (v > lo && v < hi) : (v >= lo && v <= hi);
        if (inside)
            f(k, v);
    }
}

int channel_mix(int back, int axis)
{
    // About three parts background to one part axis. Dividing before multiplying keeps the sum
    // within a byte: 255 and 255 give 3 * 63 + 63 = 252, 255 and 0 give 189.
    return 3 * (back / 4) + axis / 4;
}

bool is_off(const FUN_GRAPH& g, int s)
{
    return g.x_var[static_cast<size_t>(s)] == kNoVariable && g.y_var[static_cast<size_t>(s)] == kNoVariable;
}

// The value a series axis reads: 0 for "数值0", for a name that is no
// variable and for a value that is no number (as the programs read it).
double series_value(const Experiment& exp, const std::string& name)
{
    if (name == kNoVariable)
        return 0;
    const int v = find_bl(exp.allbl, name);
    if (v < 0)
        return 0;
    return platform::ParseReal(exp.allbl.items[static_cast<size_t>(v)].current).value_or(0.0);
}

} // namespace

FunGraphFrame fun_graph_frame(const FUN_GRAPH& g)
{
    FunGraphFrame f;
    f.back_color = g.back_color;
    f.axis_color = g.axis_color;
    f.grid_color = rgb(channel_mix(color_r(g.back_color), color_r(g.axis_color)),
                       channel_mix(color_g(g.back_color), color_g(g.axis_color)),
                       channel_mix(color_b(g.back_color), color_b(g.axis_color)));
    const double x0 = g.x_org;
    const double y0 = kFunGraphSize - g.y_org;
    constexpr double size = kFunGraphSize;

    auto horizontal = [&](double, double y) {
        f.grid.push_back({{0, safe_trunc(y)}, {kFunGraphSize, safe_trunc(y)}});
    };
    auto vertical = [&](double, double x) {
        f.grid.push_back({{safe_trunc(x), 0}, {safe_trunc(x), kFunGraphSize}});
    };
    // Both directions are needed, as each_step starts at k = 1 and walks one way; the origin
    // itself is left to the axes.
    each_step(y0, +1, 0, size, false, horizontal);
    each_step(y0, -1, 0, size, false, horizontal);
    each_step(x0, +1, 0, size, false, vertical);
    each_step(x0, -1, 0, size, false, vertical);

    if (y0 >= 0 && y0 <= size)
        f.axes.push_back({{0, safe_trunc(y0)}, {kFunGraphSize, safe_trunc(y0)}});
    if (x0 >= 0 && x0 <= size)
        f.axes.push_back({{safe_trunc(x0), 0}, {safe_trunc(x0), kFunGraphSize}});

    // each_step and the axis tests have already passed over such an origin; the label at 0 has no
    // such test and would get coordinates that are no numbers.
    if (!std::isfinite(x0) || !std::isfinite(y0))
        return f;
    auto label = [&](double value, double x, double y, bool beside_y_axis = false) {
        f.labels.push_back({platform::FormatReal(value), {safe_trunc(x), safe_trunc(y)}, beside_y_axis});
    };
    label(0, x0 + 2, y0);
    each_step(x0, +1, 0, size, true, [&](double k, double x) { label(k * g.x_scale, x - 2, y0); });
    // Left of the origin every label from the left edge on; those that would
    // start beyond the right edge could not be seen.
    each_step(x0, -1, 0, size + 2, false, [&](double k, double x) {
        // A label starts 2 pixels left of its grid line, hence the range up to 242: a line at 241
        // is outside the picture, but its label starts at 239 and is kept.
        if (x - 2 < size)
            label(-k * g.x_scale, x - 2, y0);
    });
    // Steps with sign -1 go up the screen, so they carry the positive values.
    each_step(y0, -1, 0, size, true, [&](double k, double y) { label(k * g.y_scale, x0 + 3, y - 8, true); });
    each_step(y0, +1, 0, size, true, [&](double k, double y) { label(-k * g.y_scale, x0 + 3, y - 8, true); });
    return f;
}

void draw_fun_graph_frame(CurvePicture* pic, const Experiment& exp, int k)
{
    if (pic && k >= 0 && k < kFunGraphSlots)
        pic->paint_frame(fun_graph_frame(exp.myfun_graph[static_cast<size_t>(k)]));
}

void sample_fun_graphs(Experiment& exp)
{
    for (int k = 0; k < kFunGraphUsable; ++k) {
        FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(k)];
        if (g.used == 0)
            break;
        for (int s = 0; s < kFunGraphSeries; ++s) {
            if (is_off(g, s))
                continue;
            const size_t ss = static_cast<size_t>(s);
            g.cur_x[ss] = series_value(exp, g.x_var[ss]);
            g.cur_y[ss] = series_value(exp, g.y_var[ss]);
            FunGraphSegment seg;
            seg.color = g.series_color[ss];
            // Either end may have no pixel (a scale of 0, a value that is not finite); then
            // nothing is drawn for this step.
            if (g.fun_graph_bmp && fun_graph_point(g, g.last_x[ss], g.last_y[ss], seg.line.a) &&
                fun_graph_point(g, g.cur_x[ss], g.cur_y[ss], seg.line.b))
                g.fun_graph_bmp->draw_segment(seg);
            // Kept even when no segment was drawn, so the curve resumes from the newest values
            // instead of bridging the gap with a long line.
            g.last_x[ss] = g.cur_x[ss];
            g.last_y[ss] = g.cur_y[ss];
        }
    }
}

void check_fun_graph_vars(Experiment& exp)
{
    for (int k = 0; k < kFunGraphUsable; ++k) {
        FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(k)];
        if (g.used == 0)
            break;
        draw_fun_graph_frame(g.fun_graph_bmp.get(), exp, k);
        for (int s = 0; s < kFunGraphSeries; ++s) {
            const size_t ss = static_cast<size_t>(s);
            // Both names are settled before is_off is asked, so a series that has just lost both
            // its variables counts as off at once.
            for (std::string* name : {&g.x_var[ss], &g.y_var[ss]})
                if (*name != kNoVariable && find_bl(exp.allbl, *name) < 0)
                    *name = kNoVariable;
            if (is_off(g, s))
                continue;
            // Without this the first segment after the repaint would start at values read before
            // it.
            g.last_x[ss] = series_value(exp, g.x_var[ss]);
            g.last_y[ss] = series_value(exp, g.y_var[ss]);
        }
    }
}

namespace {

// The first slot of 0..last whose `used` is 0, or -1.
template <class Slot, size_t N>
int first_free(const std::array<Slot, N>& slots, int last)
{
    for (int i = 0; i <= last; ++i)
        if (slots[static_cast<size_t>(i)].used == 0)
            return i;
    return -1;
}

} // namespace

void del_zhu_shi(Experiment& exp)
{
    constexpr int last = kZhuShiUsable - 1;
    // The caller must have set `used` to 0 already; in a full table nothing is removed.
    const int i = first_free(exp.myzhu_shi_s, last);
    if (i < 0)
        return;
    exp.myzhu_shi_s[static_cast<size_t>(i)].lines.clear();
    for (int j = i; j < last; ++j) {
        ZHU_SHI_S& to = exp.myzhu_shi_s[static_cast<size_t>(j)];
        ZHU_SHI_S& from = exp.myzhu_shi_s[static_cast<size_t>(j + 1)];
        // The lines are taken out first, so that the assignment below copies an empty list instead
        // of every string.
        std::vector<std::string> lines = std::move(from.lines);
        to = from;
        to.lines = std::move(lines);
        from.lines.clear();
    }
    ZHU_SHI_S& end = exp.myzhu_shi_s[static_cast<size_t>(last)];
    // The last slot has just been copied into the one before it; left in use, it would show the
    // same annotation twice.
    end.used = 0;
    end.lines.clear();
}

void del_button(Experiment& exp)
{
    constexpr int last = kButtonUsable - 1;
    const int i = first_free(exp.mybutton, last);
    if (i < 0)
        return;
    for (int j = i; j < last; ++j)
        exp.mybutton[static_cast<size_t>(j)] = exp.mybutton[static_cast<size_t>(j + 1)];
    exp.mybutton[static_cast<size_t>(last)].used = 0;
}

void del_fun_graph(Experiment& exp)
{
    constexpr int last = kFunGraphSlots - 1;
    // The search leaves out the last slot, which only serves as a source for the shift and is
    // cleared at the end.
    const int i = first_free(exp.myfun_graph, last - 1);
    if (i < 0)
        return;
    exp.myfun_graph[static_cast<size_t>(i)].fun_graph_bmp.reset();
    for (int j = i; j < last; ++j) {
        FUN_GRAPH& to = exp.myfun_graph[static_cast<size_t>(j)];
        FUN_GRAPH& from = exp.myfun_graph[static_cast<size_t>(j + 1)];
        to = from; // the stored fields; the picture moves by itself
        // The picture has to travel with its slot, since the curve drawn so far could not be
        // rebuilt from the stored fields.
        to.fun_graph_bmp = std::move(from.fun_graph_bmp);
    }
    FUN_GRAPH& end = exp.myfun_graph[static_cast<size_t>(last)];
    end.used = 0;
    end.fun_graph_bmp.reset();
}

} // namespace tesmora::lab
