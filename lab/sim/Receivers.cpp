/*
 * Decides which object on the workbench receives what leaves a pouring lip, a dispenser's outlet
 * or a dropper's tip. The source's kind gives the point and the table; the table's row for a
 * candidate's kind and variant gives the window the point must lie in and the line its depth is
 * measured from, and the greatest depth wins. Slanted glass rods under a pour are tested apart, by
 * their ends. ReceiverPlaces keeps positions, rows and boxes between searches, so it must be
 * gathered again once objects or the zoom change. The last functions turn a volume into the height
 * of the liquid's surface.
 */
#include "lab/sim/Receivers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>

#include "lab/sim/Extent.h"
#include "lab/sim/Kinds.h"
#include "lab/sim/SafeTrunc.h"

namespace tesmora::lab {

namespace {

// How the point must lie across the candidate.
enum class Across : uint8_t {
    Centre, // x - a z < px < x + a z
    Whole,  // left < px < right
    Inner,  // left + a z < px < right - b z
    RightOf // x + a z < px < x + b z
};
// How deep: from 50 z above the top down to 3 z above the bottom, or to c z
// below the top.
enum class Reach : uint8_t { ToBottom, ToTopPlus };
// An outline polygon, and what a point inside it is spared: every other
// test, or the test across only.
enum class Outline : uint8_t { None, A, B, G, K, T };
// InsteadOfWindow lets a point in the outline pass without any test of its height; InsteadOfAcross
// still leaves it to pass reach_ok.
enum class OutlineUse : uint8_t { None, InsteadOfWindow, InsteadOfAcross };

// One candidate kind's window in one table. Lengths are in picture pixels at zoom 1 and are
// multiplied by the zoom when tested. `b` counts only for Inner and RightOf, `c` only for
// ToTopPlus. Rows of one kind must stand together, because row_index stops at the first row of
// another kind.
struct Row {
    int16_t kind;
    int16_t variant;
    Across across;
    float a, b;
    Reach reach;
    float c;
    bool div_window; // the window's top and bottom from the picture height halved as a whole number
    bool div_depth;  // the same for the depth's reference line
    float ref;       // the reference line lies ref z below the top
    Outline outline = Outline::None;
    OutlineUse use = OutlineUse::None;
};

constexpr int16_t V(int v) { return static_cast<int16_t>(v); }
constexpr int16_t K(int k) { return static_cast<int16_t>(k); }

// From the lower end of a glass rod.
constexpr Row kRodRows[] = {
    {K(RQ_SG), V(0), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_SB), V(kAnyVariant), Across::Inner, 7, 1, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_ZXP), V(100), Across::Centre, 5, 0, Reach::ToBottom, 0, true, false, 0, Outline::A, OutlineUse::InsteadOfAcross},
    {K(RQ_ZXP), V(250), Across::Centre, 7, 0, Reach::ToBottom, 0, true, false, 0, Outline::B, OutlineUse::InsteadOfAcross},
    {K(RQ_YDSP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_PDSP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_JQP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, true, false, 0, Outline::G, OutlineUse::InsteadOfWindow},
    {K(RQ_ZFM), V(kAnyVariant), Across::Whole, 0, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_GKP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, true, false, 0, Outline::K, OutlineUse::InsteadOfWindow},
    {K(RQ_XKP), V(kAnyVariant), Across::Centre, 5, 0, Reach::ToBottom, 0, true, false, 0, Outline::K, OutlineUse::InsteadOfWindow},
    {K(RQ_LD), V(kAnyVariant), Across::Centre, 18, 0, Reach::ToTopPlus, 5, false, false, 25, Outline::T, OutlineUse::InsteadOfWindow},
    {K(RQ_CJLD), V(kAnyVariant), Across::Centre, 12, 0, Reach::ToTopPlus, 21, false, false, 21},
};

// From the outlet of every other dispenser.
constexpr Row kDispenserRows[] = {
    {K(RQ_SG), V(0), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_SB), V(kAnyVariant), Across::Inner, 7, 1, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_ZXP), V(100), Across::Centre, 5, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_ZXP), V(250), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_YDSP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_PDSP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_JQP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, true, true, 0},
    {K(RQ_ZFM), V(kAnyVariant), Across::Whole, 0, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_GKP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, true, true, 0},
    {K(RQ_XKP), V(kAnyVariant), Across::Centre, 5, 0, Reach::ToBottom, 0, true, true, 0},
    {K(RQ_LD), V(kAnyVariant), Across::Centre, 18, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_CJLD), V(kAnyVariant), Across::Centre, 10, 0, Reach::ToTopPlus, 5, false, false, 0},
};

// From the lip of a pouring source (slanted glass rods apart).
constexpr Row kPourRows[] = {
    {K(RQ_SG), V(0), Across::Centre, 7, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_SG), V(45), Across::RightOf, 24, 36, Reach::ToTopPlus, 13, false, false, 0},
    {K(RQ_SB), V(kAnyVariant), Across::Inner, 7, 2, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_ZXP), V(100), Across::Centre, 5, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_ZXP), V(250), Across::Centre, 7, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_YDSP), V(kAnyVariant), Across::Centre, 5, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_PDSP), V(kAnyVariant), Across::Centre, 5, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_JQP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_ZFM), V(kAnyVariant), Across::Whole, 0, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_GKP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_XKP), V(kAnyVariant), Across::Centre, 5, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_LD), V(kAnyVariant), Across::Centre, 18, 0, Reach::ToTopPlus, 5, false, false, 0},
    {K(RQ_CJLD), V(kAnyVariant), Across::Centre, 10, 0, Reach::ToTopPlus, 5, false, false, 0},
};

// A dispenser's tip on mouse release: where a drop falls, where a dropper
// draws up.
constexpr Row kDropRows[] = {
    {K(RQ_SG), V(0), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_SB), V(kAnyVariant), Across::Inner, 7, 2, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_ZXP), V(100), Across::Centre, 5, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_ZXP), V(250), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_YDSP), V(kAnyVariant), Across::Centre, 5, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_PDSP), V(kAnyVariant), Across::Centre, 5, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_JQP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_GKP), V(kAnyVariant), Across::Centre, 7, 0, Reach::ToBottom, 0, false, false, 0},
    {K(RQ_XKP), V(kAnyVariant), Across::Centre, 5, 0, Reach::ToBottom, 0, false, false, 0},
};

// A corner relative to the candidate's centre at zoom 1, y growing downwards. Corners are listed
// in order around the polygon, the last joining the first. An outline may have at most 8 of them,
// the room in_outline has.
struct Offset {
    int8_t dx, dy;
};
constexpr Offset kOutlineA[] = {{-5, -26}, {-5, -14}, {-19, 18}, {19, 18}, {5, -14}, {5, -26}};
constexpr Offset kOutlineB[] = {{-7, -33}, {-7, -20}, {-27, 29}, {27, 29}, {7, -20}, {7, -33}};
constexpr Offset kOutlineG[] = {{-8, -27}, {-8, -17}, {-17, -14}, {-17, 24}, {17, 24}, {17, -14}, {8, -17}, {8, -27}};
constexpr Offset kOutlineK[] = {{-7, -25}, {-7, -16}, {-14, -13}, {-14, 22}, {14, 22}, {14, -13}, {7, -16}, {7, -25}};
// A triangle standing on its tip: the tip is the candidate's centre, the base lies 28 above it and
// is 40 wide.
constexpr Offset kOutlineT[] = {{-20, -28}, {0, 0}, {20, -28}};

std::span<const Offset> outline_offsets(Outline o)
{
    switch (o) {
    case Outline::A: return kOutlineA;
    case Outline::B: return kOutlineB;
    case Outline::G: return kOutlineG;
    case Outline::K: return kOutlineK;
    case Outline::T: return kOutlineT;
    case Outline::None: break;
    }
    return {};
}

std::span<const Row> rows_of(ReceiverTable t)
{
    switch (t) {
    case ReceiverTable::Rod: return kRodRows;
    case ReceiverTable::Dispenser: return kDispenserRows;
    case ReceiverTable::Pour: return kPourRows;
    case ReceiverTable::Drop: return kDropRows;
    }
    return {};
}

// Per table, the first row of each kind 100..355 (kinds are listed
// together), -1 for none.
constexpr int kKindBase = 100;
constexpr int kKindSpan = 256;
// Spares row_index a walk over the whole table. A row's kind must lie in 100..355, since it is
// used as a position without a check, and a table may hold at most 128 rows, the range of int8_t.
struct KindIndex {
    std::array<std::array<int8_t, kKindSpan>, 4> first{};
    KindIndex()
    {
        for (size_t t = 0; t < first.size(); ++t) {
            first[t].fill(-1);
            const std::span<const Row> rows = rows_of(static_cast<ReceiverTable>(t));
            // Going backwards, an earlier row overwrites a later one of the same kind, so what
            // stays is the kind's first row.
            for (size_t r = rows.size(); r-- > 0;)
                first[t][static_cast<size_t>(rows[r].kind - kKindBase)] = static_cast<int8_t>(r);
        }
    }
};

// The position of the row for this kind and variant in table t, or -1.
int row_index(ReceiverTable t, int kind, int variant)
{
    static const KindIndex index;
    // Kinds outside the span would index past the array, so they are turned away as having no row.
    if (kind < kKindBase || kind >= kKindBase + kKindSpan)
        return -1;
    const int first = index.first[static_cast<size_t>(t)][static_cast<size_t>(kind - kKindBase)];
    if (first < 0)
        return -1;
    const std::span<const Row> rows = rows_of(t);
    // The first row that fits wins, so a row for any variant must come after the rows of the same
    // kind that name one. For RQ_SG of variant 45, the pour table passes over its variant 0 row
    // and gives row 1; the rod table meets RQ_SB next and gives -1.
    for (size_t r = static_cast<size_t>(first); r < rows.size() && rows[r].kind == kind; ++r)
        if (rows[r].variant == kAnyVariant || rows[r].variant == variant)
            return static_cast<int>(r);
    return -1;
}

// The outline's corners around the candidate's centre; a point on an edge
// is inside.
bool in_outline(Outline o, const Extent& e, LabPoint p)
{
    // Even-odd rule: the point is inside when a ray from it crosses an odd number of edges. An
    // outline without corners holds no point, as the loop does not run.
    const std::span<const Offset> offs = outline_offsets(o);
    std::array<int64_t, 8> xs{}, ys{};
    const size_t n = offs.size();
    for (size_t i = 0; i < n; ++i) {
        // The corners are cut to whole pixels first, so that everything after is exact integer
        // arithmetic and the test for a point on an edge can ask for zero.
        xs[i] = safe_trunc(e.x + offs[i].dx * e.z);
        ys[i] = safe_trunc(e.y + offs[i].dy * e.z);
    }
    const int64_t px = p.x, py = p.y;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const int64_t xi = xs[i], yi = ys[i], xj = xs[j], yj = ys[j];
        // Zero when the point is on the endless line through both corners; the range checks that
        // follow narrow this to the edge itself.
        const int64_t cross = (xi - xj) * (py - yj) - (yi - yj) * (px - xj);
        if (cross == 0 && std::min(xi, xj) <= px && px <= std::max(xi, xj) && std::min(yi, yj) <= py &&
            py <= std::max(yi, yj))
            return true;
        // One end counts as below only when strictly so, which makes a corner at the point's own
        // height count for one of two edges passing through it, not both. Horizontal edges never
        // count.
        if ((yi > py) != (yj > py)) {
            const int64_t lhs = (px - xi) * (yj - yi);
            const int64_t rhs = (py - yi) * (xj - xi);
            // Asks whether the point is left of the crossing without dividing; multiplying by a
            // negative yj - yi turns the comparison round. For outline T at (100, 100), zoom 1,
            // the point (100, 80) lies left of the right edge only (-560 < -160), one crossing, so
            // it is inside.
            if (yj > yi ? lhs < rhs : lhs > rhs)
                inside = !inside;
        }
    }
    return inside;
}

// All bounds are strict: a point exactly on a limit is out.
bool across_ok(const Row& row, const Extent& e, double px)
{
    const double z = e.z;
    switch (row.across) {
    case Across::Centre: return e.x - row.a * z < px && px < e.x + row.a * z;
    case Across::Whole: return e.left() < px && px < e.right();
    case Across::Inner: return e.left() + row.a * z < px && px < e.right() - row.b * z;
    case Across::RightOf: return e.x + row.a * z < px && px < e.x + row.b * z;
    }
    return false;
}

bool reach_ok(const Row& row, const Extent& e, double py)
{
    const double top = row.div_window ? e.top_div() : e.top();
    // Written as a negation so that a bound that is no number fails too. With the top at 200, zoom
    // 1 and c = 5, ToTopPlus takes heights between 150 and 205, both excluded.
    if (!(top - 50 * e.z < py))
        return false;
    if (row.reach == Reach::ToTopPlus)
        return py < top + row.c * e.z;
    const double bottom = row.div_window ? e.bottom_div() : e.bottom();
    return py < bottom - 3 * e.z;
}

// A point outside the outline is not lost: it still gets the row's ordinary tests.
bool window_holds(const Row& row, const Extent& e, LabPoint p)
{
    if (row.use == OutlineUse::InsteadOfWindow && in_outline(row.outline, e, p))
        return true;
    const bool across = (row.use == OutlineUse::InsteadOfAcross && in_outline(row.outline, e, p)) ||
                        across_ok(row, e, p.x);
    return across && reach_ok(row, e, p.y);
}

// Zero lies 50 z above the reference line, and search_receivers takes only depths above zero. A
// `ref` therefore also cuts the window from above: for RQ_LD in the rod table, with the top at 200
// and zoom 1, zero is at 175, so a point at 170 is in the window but has depth -5 and is not
// taken.
double depth_of(const Row& row, const Extent& e, LabPoint p)
{
    const double ref = (row.div_depth ? e.top_div() : e.top()) + row.ref * e.z;
    return p.y - (ref - 50 * e.z);
}

using Box = ReceiverPlaces::Box;

// The box around a candidate's windows: across, every window lies within
// half the picture width plus 40 z of the centre; down, between 50 z above
// the top and 33 z below the centre or the bottom. Two pixels spare the
// roundings; a zoom that is no number boxes nothing out.
Box window_box(const Extent& e)
{
    const double z = std::abs(e.z);
    if (!std::isfinite(z))
        return {-HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL};
    // These margins must cover every row and outline; one reaching farther would lose points here
    // before its own window is asked. A picture 40 wide at zoom 1 gets 20 + 40 + 2 = 62 pixels to
    // each side.
    const double across = (std::abs(e.w) / 2.0 + 40) * z + 2;
    const double half_h = std::abs(e.h) / 2.0;
    return {e.x - across, e.x + across, e.y - (half_h + 50) * z - 2, e.y + (half_h + 33) * z + 2};
}

// The ends of a glass rod on the workbench.
struct RodEnds {
    // The first end comes from mouth[0] and mouth[1], the second from mouth[2] and mouth[3]; the
    // second is also the outlet that dispenser_outlet gives for a rod.
    double x1, y1, x2, y2;
};
RodEnds rod_ends(const RONGQI& rod, double z)
{
    return {rod.x + rod.mouth[0] * z, rod.y + rod.mouth[1] * z, rod.x + rod.mouth[2] * z, rod.y + rod.mouth[3] * z};
}

// The points within a zoomed pixel of a rod lie in an ellipse around it, no
// farther from the rod's box than the ellipse's half width and the pixel.
Box rod_box(const RodEnds& r, double z)
{
    const double za = std::abs(z);
    const double l = std::sqrt((r.x2 - r.x1) * (r.x2 - r.x1) + (r.y2 - r.y1) * (r.y2 - r.y1));
    // The first term is the half width of the ellipse whose points have distances to both ends
    // adding up to l + z: sqrt((2 l + z) z) / 2. For l = 100 and z = 1 that is about 7.1, and the
    // reach about 9.1.
    const double reach = std::sqrt((2 * l + za) * za) / 2 + za + 1;
    if (!std::isfinite(reach))
        return {-HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL};
    return {std::min(r.x1, r.x2) - reach, std::max(r.x1, r.x2) + reach, std::min(r.y1, r.y2) - reach,
            std::max(r.y1, r.y2) + reach};
}

// A slanted glass rod that a pour lands on: p within one zoomed pixel of
// the segment between its ends.
bool rod_takes_pour(const RONGQI& rod, double z, LabPoint p)
{
    // Any other rod lets the pour pass, wherever the point lies.
    if (rod.variant != 2 || rod.capped != 1)
        return false;
    const RodEnds r = rod_ends(rod, z);
    // Comparing with the box first saves the three distances for points far from the rod.
    if (!rod_box(r, z).holds(p))
        return false;
    const double d1 = std::hypot(p.x - r.x1, p.y - r.y1);
    const double d2 = std::hypot(p.x - r.x2, p.y - r.y2);
    const double len = std::hypot(r.x2 - r.x1, r.y2 - r.y1);
    // The two distances add up to the rod's length exactly on the segment and to more anywhere
    // else; the zoom is how much more is let through.
    return std::abs(d1 + d2 - len) <= z;
}

// The search over the places that `place(j)` gives for j = 0 .. n - 1,
// passing over those for which `near(j)` is false.
template <typename PlaceOf, typename Near>
int search_receivers(Experiment& exp, int n, PlaceOf place, Near near, ReceiverTable table, LabPoint p)
{
    // `place` may give a kept or a fresh place, but rods are read and written in exp itself, so
    // position j must mean the same object in both. Returns -1 when nothing takes the point.
    const double z = exp.zoom;
    // Objects with pour_state 1 or 2 are no candidates, except for the drop table. This is also
    // the only thing that can keep a pouring source from being considered as its own receiver, as
    // no index is left out.
    const bool skip_turned = table != ReceiverTable::Drop;
    int best = -1;
    int64_t best_depth = 0;
    for (int j = 0; j < n; ++j) {
        if (!near(j))
            continue;
        const ReceiverPlaces::Place c = place(j);
        if (skip_turned && (c.pour_state == 1 || c.pour_state == 2))
            continue;
        if (table == ReceiverTable::Pour && c.kind == RQ_BOLB) {
            RONGQI& rod = exp.myrq[j];
            if (rod_takes_pour(rod, z, p)) {
                best = j;
                // A rod that is hit takes the lead whatever depth was found before, and a later
                // vessel beats it only with a depth over 1000. Of several rods hit, the last one
                // stays.
                best_depth = 1000;
                // The point of the hit is kept on the rod as soon as it is hit; a search that
                // misses the rod leaves the former values standing.
                rod.rod_hit_x = p.x;
                rod.rod_hit_y() = p.y;
            }
            continue;
        }
        const int r = c.row[static_cast<size_t>(table)];
        if (r < 0)
            continue;
        const Row& row = rows_of(table)[static_cast<size_t>(r)];
        const Extent e{static_cast<double>(c.x), static_cast<double>(c.y), c.w, c.h, z};
        // The box is only a quick refusal; window_holds has the last word.
        if (!window_box(e).holds(p) || !window_holds(row, e, p))
            continue;
        const double d = depth_of(row, e, p);
        // The leading depth is kept without its fraction. After 50.6 is stored as 50, a later
        // candidate at 50.3 still takes the lead, while one at exactly 50 leaves the earlier in
        // place.
        if (d > static_cast<double>(best_depth)) {
            best = j;
            best_depth = safe_trunc(d);
        }
    }
    return best;
}

// An object's place with its rows in the tables `tables` (the others -1).
ReceiverPlaces::Place place_of(const RONGQI& r, std::initializer_list<ReceiverTable> tables)
{
    // Rows start at -1, so a table left out of `tables` reads as one without a row for this
    // object, and a search in it would pass the object over.
    ReceiverPlaces::Place p{r.kind, r.variant, r.pour_state, r.x, r.y, r.pic_w, r.pic_h, {-1, -1, -1, -1}};
    for (const ReceiverTable t : tables)
        p.row[static_cast<size_t>(t)] = static_cast<int8_t>(row_index(t, r.kind, r.variant));
    return p;
}

constexpr std::initializer_list<ReceiverTable> kAllTables = {ReceiverTable::Rod, ReceiverTable::Dispenser,
                                                             ReceiverTable::Pour, ReceiverTable::Drop};

} // namespace

void ReceiverPlaces::gather(const Experiment& exp)
{
    // Both lists are rebuilt together, one entry per object in the order of exp.myrq, since the
    // searches use one index for all three. The boxes hold the zoom of this moment.
    places_.clear();
    boxes_.clear();
    const double z = exp.zoom;
    for (const RONGQI& r : exp.myrq) {
        const Place p = place_of(r, kAllTables);
        places_.push_back(p);
        // Rods have rows in no table, but the pour search still tests them, so they need a box of
        // their own; the inverted box below would hide them.
        if (r.kind == RQ_BOLB)
            boxes_.push_back(rod_box(rod_ends(r, z), z));
        else if (p.row != std::array<int8_t, 4>{-1, -1, -1, -1})
            boxes_.push_back(window_box(extent_of(r, z)));
        else
            boxes_.push_back({HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL});
    }
}

int find_receiver(Experiment& exp, ReceiverTable table, LabPoint p)
{
    // Works out each place afresh, with the row of the asked table alone, so it needs no gather
    // and sees the objects as they are now.
    return search_receivers(
        exp, exp.myrq_count(), [&exp, table](int j) { return place_of(exp.myrq[j], {table}); },
        [](int) { return true; }, table, p);
}

int find_receiver(Experiment& exp, const ReceiverPlaces& places, ReceiverTable table, LabPoint p)
{
    const std::vector<ReceiverPlaces::Place>& all = places.places();
    const std::vector<Box>& boxes = places.boxes();
    // The shorter of the two lists sets the range: objects added since the gather are not looked
    // at, and entries left over from removed ones are not used as indices.
    const int n = std::min(exp.myrq_count(), static_cast<int>(all.size()));
    return search_receivers(
        exp, n, [&all](int j) { return all[static_cast<size_t>(j)]; },
        [&boxes, p](int j) { return boxes[static_cast<size_t>(j)].holds(p); }, table, p);
}

int find_draw_up_source(const Experiment& exp, LabPoint tip)
{
    const double z = exp.zoom;
    const int n = exp.myrq_count();
    // The first object in list order that fits is taken; depths are not compared, and pour_state
    // plays no part.
    for (int j = 0; j < n; ++j) {
        const RONGQI& c = exp.myrq[j];
        const int r = row_index(ReceiverTable::Drop, c.kind, c.variant);
        if (r < 0)
            continue;
        const Extent e = extent_of(c, z);
        // Across, the drop table's window holds; down, the tip must be below the liquid's surface
        // and more than 3 z above the bottom. With the bottom at 300, liquid_h 40 and zoom 1 that
        // is between 260 and 297, so liquid no higher than 3 cannot be drawn up.
        if (across_ok(rows_of(ReceiverTable::Drop)[static_cast<size_t>(r)], e, tip.x) && e.bottom() - c.liquid_h * z < tip.y && tip.y < e.bottom() - 3 * z)
            return j;
    }
    return -1;
}

bool pour_lip(const RONGQI& r, double zoom, LabPoint& lip)
{
    // How far the lip lies right of the picture's left edge (a) and above its bottom edge (b), at
    // zoom 1. For RQ_ZXP of variant 250 with left 100, bottom 300 and zoom 1, the lip is (116,
    // 280). `lip` is left untouched when the result is false.
    double a = 0, b = 0;
    switch (r.kind) {
    case RQ_SG:
    case RQ_ZFM: a = 0; b = 0; break;
    case RQ_SB:
    case RQ_BLG: a = 1; b = 1; break;
    case RQ_ZXP:
        if (r.variant == 100) {
            a = 12; b = 14;
        } else if (r.variant == 250) {
            a = 16; b = 20;
        } else {
            return false;
        }
        break;
    case RQ_YDSP: a = 9; b = 15; break;
    case RQ_PDSP: a = 9; b = 14; break;
    case RQ_GKP:
    case RQ_XKP: a = 2; b = 7; break;
    default: return false;
    }
    const Extent e = extent_of(r, zoom);
    lip = {safe_trunc(e.left() + a * zoom), safe_trunc(e.bottom() - b * zoom)};
    return true;
}

bool dispenser_outlet(const RONGQI& r, double zoom, LabPoint& outlet)
{
    // Most outlets are at the middle of the bottom edge; RQ_SSDDG's is 4 z to the left, and a
    // rod's is its second end, wherever the picture's edges are. `outlet` is not written for other
    // kinds.
    const Extent e = extent_of(r, zoom);
    switch (r.kind) {
    case RQ_JTDG:
    case RQ_JSDDG:
    case RQ_LD:
    case RQ_CJLD:
    case RQ_FYLD: outlet = {r.x, safe_trunc(e.bottom())}; return true;
    case RQ_SSDDG: outlet = {safe_trunc(r.x - 4 * zoom), safe_trunc(e.bottom())}; return true;
    case RQ_BOLB: outlet = {safe_trunc(r.x + r.mouth[2] * zoom), safe_trunc(r.y + r.mouth[3] * zoom)}; return true;
    default: return false;
    }
}

ReceiverTable dispenser_table(int kind)
{
    return kind == RQ_BOLB ? ReceiverTable::Rod : ReceiverTable::Dispenser;
}

int find_pour_receiver(Experiment& exp, int source)
{
    LabPoint lip;
    // The index is checked before the object is read; a bad index and a kind without a lip both
    // give -1, the same as no receiver.
    if (!exp.myrq.valid(source) || !pour_lip(exp.myrq[source], exp.zoom, lip))
        return -1;
    return find_receiver(exp, ReceiverTable::Pour, lip);
}

int find_pour_receiver(Experiment& exp, const ReceiverPlaces& places, int source)
{
    LabPoint lip;
    // The lip comes from the source as it is now, the candidates from the last gather, so a source
    // that has moved since is followed without a new gather.
    if (!exp.myrq.valid(source) || !pour_lip(exp.myrq[source], exp.zoom, lip))
        return -1;
    return find_receiver(exp, places, ReceiverTable::Pour, lip);
}

int find_dispenser_receiver(Experiment& exp, int dispenser)
{
    LabPoint outlet;
    // The outlet must exist before the table is chosen, as dispenser_table answers for any kind.
    if (!exp.myrq.valid(dispenser) || !dispenser_outlet(exp.myrq[dispenser], exp.zoom, outlet))
        return -1;
    return find_receiver(exp, dispenser_table(exp.myrq[dispenser].kind), outlet);
}

int find_dispenser_receiver(Experiment& exp, const ReceiverPlaces& places, int dispenser)
{
    LabPoint outlet;
    if (!exp.myrq.valid(dispenser) || !dispenser_outlet(exp.myrq[dispenser], exp.zoom, outlet))
        return -1;
    return find_receiver(exp, places, dispenser_table(exp.myrq[dispenser].kind), outlet);
}

// Height of the liquid above the picture's bottom edge, in pixels at zoom 1. The volume is held to
// 0..capacity, so an overfull vessel shows as full; no capacity, or one that is no number, gives
// 0.
double receiver_liquid_h(const RONGQI& r)
{
    const double cap = r.capacity;
    if (!(cap > 0))
        return 0;
    const double v = std::max(0.0, std::min(r.all_yeti_ml, cap));
    const double H = r.pic_h;
    const auto cube_root = [](double x) { return std::cbrt(std::clamp(x, 0.0, 1.0)); };
    switch (r.kind) {
    case RQ_SG:
    case RQ_SB:
    case RQ_JQP:
    case RQ_ZFM:
    case RQ_GKP:
    case RQ_XKP: return H * v / cap;
    case RQ_ZXP:
    case RQ_YDSP:
    // Treats the vessel as a cone narrowing upwards: the empty part is a smaller cone of the same
    // shape, whose height goes with the cube root of its volume. With capacity 100, H = 80 and
    // 87.5 ml, the empty eighth takes half the height, leaving 40.
    case RQ_PDSP: return H - H * cube_root((cap - v) / cap);
    // A cone widening upwards from height 30, where the volume counts up to 50 ml. With capacity
    // 50 an empty one gives 30, 6.25 ml gives 0.5 * 25 + 30 = 42.5, and a full one 55.
    case RQ_LD: return cube_root((cap - (50 - std::min(v, 50.0))) / cap) * 25 + 30;
    // Straight sides above a fixed offset: an empty one gives 76, not 0, and 50 ml gives 96.
    case RQ_CJLD: return 0.4 * v + 76;
    default: return 0;
    }
}

double receiver_surface_y(const RONGQI& r, double zoom)
{
    // Half the picture height below the centre is the bottom edge, and the liquid is measured up
    // from there. A kind that receiver_liquid_h does not know has its surface on that edge.
    return r.y + r.pic_h / 2.0 * zoom - receiver_liquid_h(r) * zoom;
}

} // namespace tesmora::lab
