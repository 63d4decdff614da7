/*
 * Works out from pixel coordinates what each tube end is connected to. link_dg first opens every
 * end, then sorts the vessels into passes and tries every tube against them, and at last joins
 * ends that are still open to one another. The vessel tests share one pattern: one end must lie in
 * the vessel and the other outside it, and the tube's shape tells which end can be which. A vessel
 * link is simply written over an earlier one, whereas a join is made only between open ends.
 */
#include "lab/sim/TubeLinks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "lab/sim/Carrying.h"
#include "lab/sim/Extent.h"
#include "lab/sim/Kinds.h"

namespace tesmora::lab {

namespace {

struct Ends {
    double x1, y1, x2, y2;
};

// The window across an upright vessel that a tube end's x must lie in:
// one or two open intervals, as offsets from the centre times the zoom.
struct Window {
    // With a count of 0 holds is false for every x, which is how a vessel that takes no tube is
    // expressed.
    int count = 0;
    std::array<double, 2> lo{}, hi{};
    bool holds(double x, double cx, double z) const
    {
        for (int i = 0; i < count; ++i)
            if (cx + lo[static_cast<size_t>(i)] * z < x && x < cx + hi[static_cast<size_t>(i)] * z)
                return true;
        return false;
    }
};

// Test tubes of a variant other than 0 and jars not standing mouth up get the empty window here;
// link_dg sends the lying and slanted tubes and the inverted jars to tests of their own.
Window upright_window(const RONGQI& v)
{
    auto one = [](double lo, double hi) { return Window{1, {lo, 0}, {hi, 0}}; };
    switch (v.kind) {
    case RQ_SG: return v.variant == 0 ? one(-5, 5) : Window{};
    case RQ_SB:
        switch (v.variant) {
        case 100: return one(-14, 18);
        case 200: return one(-19, 25);
        case 500: return one(-30, 35);
        default: return {};
        }
    case RQ_ZXP:
        if (v.variant == 100)
            return one(-5, 5);
        return v.variant == 250 ? one(-7, 7) : Window{};
    case RQ_YDSP:
    case RQ_PDSP: return one(-6, 6);
    case RQ_JQP: return v.pour_state == 0 ? one(-8, 8) : Window{};
    // Two limbs, two intervals: with the centre at 100 and zoom 2, an x in 56 to 78 or in 122 to
    // 144 fits, and the bend between them does not.
    case RQ_UXG: return Window{2, {-22, 11}, {-11, 22}};
    default: return {};
    }
}

// Overwrites whatever the end held, so the order in which link_dg runs its tests decides between
// overlapping vessels.
void set_link(DAOGUAN& t, int end, const RONGQI& v)
{
    (end == 1 ? t.link1 : t.link2) = v.kind;
    (end == 1 ? t.link1_name : t.link2_name) = v.name;
}

// An upright vessel, mouth up: the end inside, the other end above it.
void test_upright(DAOGUAN& t, const Ends& p, const RONGQI& v, double z)
{
    const Window w = upright_window(v);
    if (w.count == 0)
        return;
    const Extent e = extent_of(v, z);
    const double top = e.top(), bottom = e.bottom();
    // y grows downward, so top is the smaller number and "above the vessel" means y below top.
    auto deep = [&](double y) { return top < y && y < bottom; };
    switch (t.shape) {
    // Shape 1 runs upright from end 1 and then level to end 2, so only end 1 can dip into the
    // vessel; shape 2 is its mirror, with end 2 on the upright run.
    case 1:
        if (w.holds(p.x1, e.x, z) && deep(p.y1) && p.y2 < top)
            set_link(t, 1, v);
        break;
    case 2:
        if (w.holds(p.x2, e.x, z) && deep(p.y2) && p.y1 < top)
            set_link(t, 2, v);
        break;
    case 4:
    case 5:
        // Shape 4 is drawn upright at x1, so x1 speaks for both ends. Shape 5 may slope, and both
        // its ends must lie within the window.
        if (!w.holds(p.x1, e.x, z) || (t.shape == 5 && !w.holds(p.x2, e.x, z)))
            break;
        if (deep(p.y1) && p.y2 < top)
            set_link(t, 1, v);
        else if (deep(p.y2) && p.y1 < top)
            set_link(t, 2, v);
        break;
    default: break;
    }
}

// A gas jar standing mouth down: the end inside, the other end below it.
void test_inverted_jar(DAOGUAN& t, const Ends& p, const RONGQI& v, double z)
{
    const Extent e = extent_of(v, z);
    const double top = e.top(), bottom = e.bottom();
    // One window serves every inverted jar: 8 pixels times the zoom to either side, the same width
    // upright_window gives a jar standing mouth up.
    auto across = [&](double x) { return e.x - 8 * z < x && x < e.x + 8 * z; };
    auto deep = [&](double y) { return top < y && y < bottom; };
    switch (t.shape) {
    case 1:
        if (across(p.x1) && deep(p.y1) && p.y2 > bottom)
            set_link(t, 1, v);
        break;
    case 2:
        if (across(p.x2) && deep(p.y2) && p.y1 > bottom)
            set_link(t, 2, v);
        break;
    case 4:
    case 5:
        if (!across(p.x1) || (t.shape == 5 && !across(p.x2)))
            break;
        // At most one branch can hold, since an end below the bottom is not deep; the order of the
        // two does not matter.
        if (deep(p.y2) && p.y1 > bottom)
            set_link(t, 2, v);
        else if (deep(p.y1) && p.y2 > bottom)
            set_link(t, 1, v);
        break;
    default: break;
    }
}

// The hard glass tube, lying, open at both sides.
void test_glass_tube(DAOGUAN& t, const Ends& p, const RONGQI& v, double z)
{
    const Extent e = extent_of(v, z);
    auto level = [&](double y) { return e.y - 7 * z < y && y < e.y + 7 * z; };
    auto inside = [&](double x, double y) { return level(y) && e.left() < x && x < e.right(); };
    // Either side will do, as both are open. An x exactly on an edge is neither inside nor outside
    // and links nothing.
    auto outside = [&](double x) { return x < e.left() || x > e.right(); };
    switch (t.shape) {
    // Here the level run must enter, so the roles are swapped against the upright vessels: end 2
    // for shape 1, end 1 for shape 2.
    case 1:
        if (inside(p.x2, p.y2) && outside(p.x1))
            set_link(t, 2, v);
        break;
    case 2:
        if (inside(p.x1, p.y1) && outside(p.x2))
            set_link(t, 1, v);
        break;
    case 3:
    case 5:
        if (!level(p.y1) || !level(p.y2))
            break;
        if (inside(p.x1, p.y1) && outside(p.x2))
            set_link(t, 1, v);
        if (inside(p.x2, p.y2) && outside(p.x1))
            set_link(t, 2, v);
        break;
    default: break;
    }
}

// A test tube lying at 97 degrees, mouth to the right.
void test_tube_97(DAOGUAN& t, const Ends& p, const RONGQI& v, double z)
{
    const double vx = v.x, vy = v.y;
    auto level = [&](double y) { return vy - 6 * z < y && y < vy + 6 * z; };
    auto along = [&](double x) { return vx - 45 * z < x && x < vx + 40 * z; };
    auto inside = [&](double x, double y) { return level(y) && along(x); };
    // Between the reach of along and this limit lies a dead strip: at zoom 1 and centre 100, an
    // end inside lies between 55 and 140 and the other past 143, while one at 141 counts as
    // neither.
    auto beyond = [&](double x) { return x > vx + 43 * z; };
    auto on_axis = [&](double x, double y) {
        return std::abs(y - (vy + std::tan(4 * std::numbers::pi / 180) * (x - vx) * z)) < 12 * z;
    };
    switch (t.shape) {
    case 1:
        if (inside(p.x2, p.y2) && beyond(p.x1))
            set_link(t, 2, v);
        break;
    case 2:
        if (inside(p.x1, p.y1) && beyond(p.x2))
            set_link(t, 1, v);
        break;
    case 3:
        if (!level(p.y1) || !level(p.y2))
            break;
        if (along(p.x1) && beyond(p.x2))
            set_link(t, 1, v);
        if (along(p.x2) && beyond(p.x1))
            set_link(t, 2, v);
        break;
    // A straight tube may slope, so its outer end must also lie near the axis of the test tube;
    // the level shape 3 needs only the height check.
    case 5:
        if (inside(p.x1, p.y1) && beyond(p.x2) && on_axis(p.x2, p.y2))
            set_link(t, 1, v);
        if (inside(p.x2, p.y2) && beyond(p.x1) && on_axis(p.x1, p.y1))
            set_link(t, 2, v);
        break;
    default: break;
    }
}

// A test tube slanted at 45 degrees: straight tubes along its axis only.
void test_tube_45(DAOGUAN& t, const Ends& p, const RONGQI& v, double z)
{
    if (t.shape != 5)
        return;
    const double vx = v.x, vy = v.y;
    // Takes the inner end first and the outer end second, so the two calls below try the tube both
    // ways round. At zoom 1 with the centre at (100, 100), an inner end at (90, 110) and an outer
    // one at (150, 50) both lie on the axis and fit.
    auto fits = [&](double xa, double ya, double xb, double yb) {
        return vx - 30 * z < xa && xa < vx + 29 * z && xb > vx + 32 * z &&
               std::abs(ya - (vy - (xa - vx) * z)) < 8 * z && std::abs(yb - (vy - (xb - vx) * z)) < 10 * z;
    };
    if (fits(p.x1, p.y1, p.x2, p.y2))
        set_link(t, 1, v);
    if (fits(p.x2, p.y2, p.x1, p.y1))
        set_link(t, 2, v);
}

// Compares the two directions separately, so the reach is a square and not a circle: at zoom 1,
// offsets of 4 and 4 are near, 5 and 0 are not.
bool near(double xa, double ya, double xb, double yb, double z)
{
    return std::abs(xa - xb) < 5 * z && std::abs(ya - yb) < 5 * z;
}

// Records a join of end `te` of t with end `re` of r at both ends.
void join(DAOGUAN& t, int te, DAOGUAN& r, int re)
{
    (te == 1 ? t.link1 : t.link2) = re == 1 ? OBJ_DG : OBJ_DG_END2;
    (te == 1 ? t.link1_name : t.link2_name) = r.name;
    (re == 1 ? r.link1 : r.link2) = te == 1 ? OBJ_DG : OBJ_DG_END2;
    (re == 1 ? r.link1_name : r.link2_name) = t.name;
}

// Joins end te of tube ti, while it is open, to the first open end re of
// another tube lying on it. Once joined it takes no other.
void join_pass(Experiment& exp, int ti, int te, int re)
{
    const double z = exp.zoom;
    const int n = exp.dg_count();
    DAOGUAN& t = exp.mydg[ti];
    // Any link but 0 closes the end, a vessel's as well as a join's. This also makes link_dg's
    // second call for an end do nothing once the first has joined it.
    if ((te == 1 ? t.link1 : t.link2) != 0)
        return;
    // Read afresh on each call, because an earlier join may have moved the tube.
    const double tx = te == 1 ? t.x1 : t.x2, ty = te == 1 ? t.y1 : t.y2;
    for (int ri = 0; ri < n; ++ri) {
        if (ri == ti)
            continue;
        DAOGUAN& r = exp.mydg[ri];
        if ((re == 1 ? r.link1 : r.link2) != 0)
            continue;
        const double rx = re == 1 ? r.x1 : r.x2, ry = re == 1 ? r.y1 : r.y2;
        if (!near(tx, ty, rx, ry, z))
            continue;
        // Each side's code tells which end of the partner it meets, OBJ_DG for end 1 and
        // OBJ_DG_END2 for end 2. Both tubes carry the join before move_linked_dg is called, which
        // is given only a name.
        join(t, te, r, re);
        move_linked_dg(exp, r.name);
        return;
    }
}

// The ends may come in either order, hence min and max: 160 and 100 accept values between 95 and
// 165.
bool between5(double p, double a, double b)
{
    return std::min(a, b) - 5 < p && p < std::max(a, b) + 5;
}

} // namespace

void link_dg(Experiment& exp)
{
    // Every tube is cleared before any test runs: the tests write only on a match, so an old link
    // would otherwise outlive a tube that was moved away, and a join writes into two tubes at
    // once.
    for (DAOGUAN& t : exp.mydg) {
        t.link1 = 0;
        t.link2 = 0;
        t.link1_name.clear();
        t.link2_name.clear();
        t.moved1 = 0;
        t.moved2 = 0;
    }

    // The seven vessel passes, each over its kinds in table order.
    enum Pass { TestTubes, Beakers, Conical, Flasks, GlassTubes, UprightJars, InvertedJars, UTubes, PassCount };
    // The order of the passes is a ranking, as the last match stays: an end inside both a beaker
    // and an upright jar is linked to the jar, wherever the two stand in the table.
    std::array<std::vector<int>, PassCount> pass;
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        const RONGQI& v = exp.myrq[i];
        switch (v.kind) {
        case RQ_SG: pass[TestTubes].push_back(i); break;
        case RQ_SB: pass[Beakers].push_back(i); break;
        case RQ_ZXP: pass[Conical].push_back(i); break;
        case RQ_YDSP:
        case RQ_PDSP: pass[Flasks].push_back(i); break;
        case RQ_BLG: pass[GlassTubes].push_back(i); break;
        case RQ_JQP:
            if (v.pour_state == 0)
                pass[UprightJars].push_back(i);
            else if (v.pour_state == 1)
                pass[InvertedJars].push_back(i);
            break;
        case RQ_UXG: pass[UTubes].push_back(i); break;
        default: break;
        }
    }
    const double z = exp.zoom;
    for (DAOGUAN& t : exp.mydg) {
        // One copy serves all passes, since the vessel tests write links and move no tube.
        const Ends p{static_cast<double>(t.x1), static_cast<double>(t.y1), static_cast<double>(t.x2),
                     static_cast<double>(t.y2)};
        for (int k = 0; k < PassCount; ++k) {
            for (int i : pass[static_cast<size_t>(k)]) {
                const RONGQI& v = exp.myrq[i];
                if (k == TestTubes && v.variant == 97)
                    test_tube_97(t, p, v, z);
                else if (k == TestTubes && v.variant == 45)
                    test_tube_45(t, p, v, z);
                else if (k == GlassTubes)
                    test_glass_tube(t, p, v, z);
                else if (k == InvertedJars)
                    test_inverted_jar(t, p, v, z);
                else
                    test_upright(t, p, v, z);
            }
        }
    }

    // Joins: ends 1 first (with ends 1, then ends 2 of the others), then ends 2.
    const int m = exp.dg_count();
    for (int ti = 0; ti < m; ++ti) {
        join_pass(exp, ti, 1, 1);
        join_pass(exp, ti, 1, 2);
    }
    for (int ti = 0; ti < m; ++ti) {
        // The loop above may have taken this end already, as the partner of another tube's end 1.
        if (exp.mydg[ti].link2 != 0)
            continue;
        join_pass(exp, ti, 2, 1);
        join_pass(exp, ti, 2, 2);
    }
}

int find_dg_at(const Experiment& exp, int x, int y)
{
    const double px = x, py = y;
    const int n = exp.dg_count();
    for (int i = 0; i < n; ++i) {
        const DAOGUAN& t = exp.mydg[i];
        const double x1 = t.x1, y1 = t.y1, x2 = t.x2, y2 = t.y2;
        bool hit = false;
        switch (t.shape) {
        case 1:
            // From (100, 200) to (160, 120) the upright run lies at x 100 and the level run at y
            // 120, so (103, 150) hits the first and (130, 118) the second.
            hit = (x1 - 5 < px && px < x1 + 5 && between5(py, y1, y2)) ||
                  (between5(px, x1, x2) && y2 - 5 < py && py < y2 + 5);
            break;
        case 2:
            hit = (between5(px, x1, x2) && y1 - 5 < py && py < y1 + 5) ||
                  (x2 - 5 < px && px < x2 + 5 && between5(py, y1, y2));
            break;
        case 3: hit = between5(px, x1, x2) && y1 - 5 < py && py < y1 + 5; break;
        case 4: hit = x1 - 5 < px && px < x1 + 5 && between5(py, y1, y2); break;
        case 5:
            // The ellipse is widest at the middle: with the ends 100 pixels apart it reaches about
            // 7 pixels to the side there, but only half a pixel past either end.
            hit = std::hypot(px - x1, py - y1) + std::hypot(px - x2, py - y2) - std::hypot(x2 - x1, y2 - y1) < 1;
            break;
        default: break;
        }
        if (hit)
            return i;
    }
    return -1;
}

} // namespace tesmora::lab
