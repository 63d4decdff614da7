#include "lab/sim/Carrying.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "lab/sim/Extent.h"
#include "lab/sim/Kinds.h"
#include "lab/sim/SafeTrunc.h"

namespace tesmora::lab {

namespace {


int32_t clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void shift(int32_t& v, int64_t d)
{
    v = clamp32(v + d);
}

// ---------------------------------------------------------------------------
// Resting places on stands and blocks.

// The heights of an iron stand's clamp and ring on the bench.
struct Stand {
    const RONGQI& r;
    Extent e;
    double C() const { return e.y + (e.h / 2.0 - r.clamp_h) * e.z; }    // clamp line
    double Cdiv() const { return e.y + (e.h / 2 - r.clamp_h) * e.z; }   // the same, half height whole
    double R() const { return e.y + (e.h / 2.0 - r.ring_h + 6) * e.z; } // surface of the ring
};

enum class Axis : uint8_t { X, Y };

struct RestRule {
    std::array<int16_t, 10> kinds; // kinds of the resting object, 0 ends the list
    int variant;                   // of the resting object, or kAnyVariant
    int candidate_kind;            // stands or wooden blocks
    bool (*candidate_ok)(const RONGQI& s);
    bool (*fits)(const Extent& o, const Stand& s);
    int attach;
    Axis axis;
    double (*snap)(const Extent& o, const Stand& s);
};

bool any_stand(const RONGQI&) { return true; }
bool gauze(const RONGQI& s) { return s.ring == 2; }
bool bare_ring(const RONGQI& s) { return s.ring == 1; }
bool clamp_v0(const RONGQI& s) { return s.clamp == 1 && s.variant == 0; }
bool clamp_v1(const RONGQI& s) { return s.clamp == 1 && s.variant == 1; }

// Across a ring: the window of rules 2 to 4.
bool over_ring(const Extent& o, const Stand& s)
{
    const double z = s.e.z;
    return s.e.x - (s.e.w / 2.0 + 10) * z < o.left() && o.right() < s.e.x + (s.e.w / 2.0 + 6) * z;
}
// Beside a stand of variant 0 (rules 5 and 6) and of variant 1 (7 and 8).
bool beside_v0(const Extent& o, const Stand& s)
{
    const double z = s.e.z;
    return s.e.x - 4 * z < o.x - 7 * z && o.x + 7 * z < s.e.x + 17 * z;
}
bool beside_v1(const Extent& o, const Stand& s)
{
    const double z = s.e.z;
    return s.e.x - 15 * z < o.x - 7 * z && o.x + 7 * z < s.e.x + 12 * z;
}
// Lying across the pole (rules 9 to 11).
bool across_pole(const Extent& o, const Stand& s)
{
    const double z = s.e.z;
    return o.left() < s.e.x - 8 * z && o.right() > s.e.x + 4 * z;
}
// Something hanging in a bare ring, its bottom `drop` z below the ring's
// surface (rules 3 and 4): within 8 z of that, and snapped onto it.
template <int drop>
bool in_ring(const Extent& o, const Stand& s)
{
    const double z = s.e.z;
    return over_ring(o, s) && s.e.y + (s.e.h / 2.0 - s.r.ring_h + 6 - 8) * z + drop * z < o.bottom() &&
           o.bottom() < s.e.y + (s.e.h / 2.0 - s.r.ring_h + 6 + 8) * z + drop * z;
}
template <int drop>
double ring_snap(const Extent& o, const Stand& s)
{
    return s.e.y + (s.e.h / 2.0 - s.r.ring_h + 6 - o.h / 2.0) * s.e.z + drop * s.e.z;
}
// The horizontal distance of a tube's centre from 2 z left of the pole.
double from_pole(const Extent& o, const Stand& s)
{
    return o.x - (s.e.x - 2 * s.e.z);
}
double d45(const Extent& o, const Stand& s)
{
    return 1.38 * std::sin(std::numbers::pi / 4) * from_pole(o, s);
}

constexpr std::array<RestRule, 12> kRestRules = {{
    // 1: on a stand's base.
    {{RQ_SB, RQ_ZXP, RQ_PDSP, RQ_JQP, RQ_JIUJD}, kAnyVariant, RQ_TIEJT, any_stand,
     [](const Extent& o, const Stand& s) {
         const double z = s.e.z;
         return s.e.x - (s.e.w / 2.0 + 10) * z < o.left() && o.right() < s.e.x + (s.e.w / 2.0 + 10) * z &&
                s.e.y + (s.e.h / 2 - 15) * z < o.bottom() && o.bottom() < s.e.y + (s.e.h / 2 + 1) * z;
     },
     kOnStandBase, Axis::Y,
     [](const Extent& o, const Stand& s) { return s.e.y + (s.e.h / 2.0 - 7 - o.h / 2.0) * s.e.z; }},
    // 2: on the gauze of a ring.
    {{RQ_SB, RQ_ZXP}, kAnyVariant, RQ_TIEJT, gauze,
     [](const Extent& o, const Stand& s) {
         return over_ring(o, s) && s.R() - 8 * s.e.z < o.bottom() && o.bottom() < s.R() + 8 * s.e.z;
     },
     kOnRing, Axis::Y,
     [](const Extent& o, const Stand& s) {
         return s.e.y + (s.e.h / 2.0 - 2 - s.r.ring_h + 6 - o.h / 2.0) * s.e.z;
     }},
    // 3: a funnel hanging in a bare ring; 4: an evaporating dish in one.
    {{RQ_LD}, kAnyVariant, RQ_TIEJT, bare_ring, in_ring<48>, kOnRing, Axis::Y, ring_snap<48>},
    {{RQ_ZFM}, kAnyVariant, RQ_TIEJT, bare_ring, in_ring<12>, kOnRing, Axis::Y, ring_snap<12>},
    // 5: a flask in the clamp of a stand of variant 0.
    {{RQ_YDSP, RQ_PDSP}, kAnyVariant, RQ_TIEJT, clamp_v0,
     [](const Extent& o, const Stand& s) {
         return beside_v0(o, s) && s.C() - 26 * s.e.z < o.top() && o.top() < s.C() + 2 * s.e.z;
     },
     kInClamp, Axis::X, [](const Extent&, const Stand& s) { return s.e.x + 7 * s.e.z; }},
    // 6: an upright test tube in the clamp of a stand of variant 0.
    {{RQ_SG}, 0, RQ_TIEJT, clamp_v0,
     [](const Extent& o, const Stand& s) {
         return beside_v0(o, s) && o.top() < s.Cdiv() + 2 * s.e.z && o.bottom() > s.Cdiv() + 15 * s.e.z;
     },
     kInClamp, Axis::X, [](const Extent&, const Stand& s) { return s.e.x + 7 * s.e.z; }},
    // 7: a flask in the clamp of a stand of variant 1.
    {{RQ_YDSP, RQ_PDSP}, kAnyVariant, RQ_TIEJT, clamp_v1,
     [](const Extent& o, const Stand& s) {
         return beside_v1(o, s) && s.C() - 26 * s.e.z < o.top() && o.top() < s.C() + 2 * s.e.z;
     },
     kInClamp, Axis::X, [](const Extent&, const Stand& s) { return s.e.x - 2 * s.e.z; }},
    // 8: an upright test tube in the clamp of a stand of variant 1.
    {{RQ_SG}, 0, RQ_TIEJT, clamp_v1,
     [](const Extent& o, const Stand& s) {
         return beside_v1(o, s) && o.top() < s.C() + 2 * s.e.z && o.bottom() > s.C() + 15 * s.e.z;
     },
     kInClamp, Axis::X, [](const Extent&, const Stand& s) { return s.e.x - s.e.z; }},
    // 9: a hard glass tube lying in the clamp.
    {{RQ_BLG}, kAnyVariant, RQ_TIEJT, clamp_v1,
     [](const Extent& o, const Stand& s) {
         return across_pole(o, s) && o.top() < s.Cdiv() + 8 * s.e.z && o.bottom() > s.Cdiv() + 14 * s.e.z;
     },
     kInClamp, Axis::Y, [](const Extent&, const Stand& s) { return s.C() + 11 * s.e.z; }},
    // 10: a test tube lying at 97 degrees in the clamp.
    {{RQ_SG}, 97, RQ_TIEJT, clamp_v1,
     [](const Extent& o, const Stand& s) {
         return across_pole(o, s) && o.top() < s.C() + 8 * s.e.z && o.bottom() > s.C() + 14 * s.e.z;
     },
     kInClamp, Axis::Y,
     [](const Extent& o, const Stand& s) {
         return s.Cdiv() + 12 * s.e.z + std::sin(3 * std::numbers::pi / 180) * from_pole(o, s);
     }},
    // 11: a test tube slanted at 45 degrees in the clamp.
    {{RQ_SG}, 45, RQ_TIEJT, clamp_v1,
     [](const Extent& o, const Stand& s) {
         const double yd = o.y + d45(o, s) * s.e.z;
         return across_pole(o, s) && s.C() + 5 * s.e.z < yd && yd < s.C() + 21 * s.e.z;
     },
     kInClamp, Axis::Y, [](const Extent& o, const Stand& s) { return s.C() + 13 * s.e.z - d45(o, s); }},
    // 12: on a wooden block (a block too, itself among the candidates).
    {{RQ_SB, RQ_ZXP, RQ_PDSP, RQ_JQP, RQ_GKP, RQ_XKP, RQ_SHUIC, RQ_TIEJT, RQ_JIUJD, RQ_MUK}, kAnyVariant, RQ_MUK,
     any_stand,
     [](const Extent& o, const Stand& b) {
         const double z = b.e.z;
         return b.e.x - (b.e.w / 2.0 + 15) * z < o.left() && o.right() < b.e.x + (b.e.w / 2.0 + 15) * z &&
                b.e.y - (b.e.h / 2 + 10) * z < o.bottom() && o.bottom() < b.e.y - (b.e.h / 2 - 10) * z;
     },
     kOnBlock, Axis::Y, [](const Extent& o, const Stand& b) { return b.e.y - (b.e.h / 2.0 + o.h / 2.0) * b.e.z; }},
}};

bool rule_takes(const RestRule& rule, const RONGQI& o)
{
    if (rule.variant != kAnyVariant && o.variant != rule.variant)
        return false;
    for (int16_t k : rule.kinds) {
        if (k == 0)
            return false;
        if (k == o.kind)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Funnels set into a vessel's mouth.

// Per vessel: the window for the funnel's centre x (from x - left z to
// x + right z) and, per funnel, how deep its bottom may reach: `depth` z
// above the vessel's bottom edge.
struct MouthRow {
    int kind;
    int variant;
    double left, right;
    std::array<double, 3> depth; // funnel, long-neck funnel, separatory funnel
};

constexpr MouthRow kMouthRows[] = {
    {RQ_ZXP, 100, 4, 5, {25, 0, 0}},
    {RQ_ZXP, 250, 6, 6, {39, 0, 0}},
    {RQ_YDSP, kAnyVariant, 4, 5, {56, 9, 14}},
    {RQ_PDSP, kAnyVariant, 4, 5, {53, 6, 11}},
    {RQ_JQP, kAnyVariant, 7, 7, {28, 0, 0}},
    {RQ_SG, 0, 4, 4, {42, 0, 0}},
};

const MouthRow* mouth_row(const RONGQI& v)
{
    for (const MouthRow& m : kMouthRows)
        if (m.kind == v.kind && (m.variant == kAnyVariant || m.variant == v.variant))
            return &m;
    return nullptr;
}

int funnel_slot(int kind)
{
    switch (kind) {
    case RQ_LD: return 0;
    case RQ_CJLD: return 1;
    case RQ_FYLD: return 2;
    default: return -1;
    }
}

bool sits_in_mouth(const Extent& o, int slot, const RONGQI& v, const MouthRow& m, double z)
{
    const Extent ve = extent_of(v, z);
    if (!(ve.x - m.left * z < o.x && o.x < ve.x + m.right * z))
        return false;
    // The round-bottom flask takes the funnel's depth from its height halved as a whole number.
    if (v.kind == RQ_YDSP && slot == 0)
        return ve.y - (ve.h / 2 - 6) * z < o.bottom() && o.bottom() < ve.y + (ve.h / 2 - m.depth[0]) * z;
    return ve.top() + 6 * z < o.bottom() && o.bottom() < ve.y + (ve.h / 2.0 - m.depth[static_cast<size_t>(slot)]) * z;
}

// ---------------------------------------------------------------------------
// Carrying.

bool carried_by(const RONGQI& c, std::string_view name, int part)
{
    if (c.attach == 0 || c.parent != name)
        return false;
    switch (part) {
    case 0: return true;
    case 1:
    case 2: {
        const int own = part == 1 ? kInClamp : kOnRing;
        return c.attach == own ||
               (c.attach != kOnStandBase && c.attach != kInClamp && c.attach != kOnRing);
    }
    default: return false;
    }
}

void carry_children(Experiment& exp, std::string_view name, int dx, int dy, std::vector<uint8_t>& carried)
{
    const int part = exp.sel_part;
    if (part < 0 || part > 2)
        return;
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        RONGQI& c = exp.myrq[i];
        if (carried[static_cast<size_t>(i)] || !carried_by(c, name, part))
            continue;
        carried[static_cast<size_t>(i)] = 1;
        shift(c.x, dx);
        shift(c.y, dy);
        carry_children(exp, c.name, dx, dy, carried);
        move_dg_of(exp, c.name, dx, dy);
    }
}

// Keeps a straight tube straight after its end `moved` has moved.
void keep_shape(DAOGUAN& t, int moved)
{
    if (t.shape == 3)
        (moved == 1 ? t.y2 : t.y1) = (moved == 1 ? t.y1 : t.y2);
    else if (t.shape == 4)
        (moved == 1 ? t.x2 : t.x1) = (moved == 1 ? t.x1 : t.x2);
}

// One end of tube t, named by its number.
struct EndRef {
    int32_t& x;
    int32_t& y;
    int32_t& link;
    std::string& link_name;
    int32_t& moved;
};
EndRef end_of(DAOGUAN& t, int e)
{
    if (e == 1)
        return {t.x1, t.y1, t.link1, t.link1_name, t.moved1};
    return {t.x2, t.y2, t.link2, t.link2_name, t.moved2};
}

} // namespace

void move_linked_rq(Experiment& exp, std::string_view name, int dx, int dy)
{
    std::vector<uint8_t> carried(static_cast<size_t>(exp.myrq_count()), 0);
    const int self = find_rq(exp, name);
    if (self >= 0)
        carried[static_cast<size_t>(self)] = 1;
    carry_children(exp, name, dx, dy, carried);
}

void move_dg_of(Experiment& exp, std::string_view name, int dx, int dy)
{
    for (DAOGUAN& t : exp.mydg) {
        t.moved1 = 0;
        t.moved2 = 0;
    }
    const int n = exp.dg_count();
    for (int i = 0; i < n; ++i) {
        DAOGUAN& t = exp.mydg[i];
        for (int e = 1; e <= 2; ++e) {
            EndRef end = end_of(t, e);
            EndRef other = end_of(t, 3 - e);
            if (!in_vessel(end.link) || end.link_name != name)
                continue;
            shift(end.x, dx);
            shift(end.y, dy);
            end.moved = 1;
            if (other.link == 0) {
                shift(other.x, dx);
                shift(other.y, dy);
                keep_shape(t, e);
            } else {
                keep_shape(t, e);
                move_linked_dg(exp, t.name);
            }
        }
    }
}

void move_linked_dg(Experiment& exp, std::string_view name)
{
    const int p = find_dg(exp, name);
    if (p < 0)
        return;
    const int n = exp.dg_count();
    const int selected = exp.sel_kind == OBJ_DG ? exp.sel_index : -1;
    for (int i = 0; i < n; ++i) {
        if (i == p || i == selected)
            continue;
        DAOGUAN& t = exp.mydg[i];
        for (int e = 1; e <= 2; ++e) {
            EndRef end = end_of(t, e);
            EndRef other = end_of(t, 3 - e);
            if ((end.link != OBJ_DG && end.link != OBJ_DG_END2) || end.moved != 0 || end.link_name != name)
                continue;
            const DAOGUAN& partner = exp.mydg[p];
            const int32_t old_x = end.x, old_y = end.y;
            end.x = end.link == OBJ_DG ? partner.x1 : partner.x2;
            end.y = end.link == OBJ_DG ? partner.y1 : partner.y2;
            end.moved = 1;
            if (other.link == 0) {
                shift(other.x, static_cast<int64_t>(end.x) - old_x);
                shift(other.y, static_cast<int64_t>(end.y) - old_y);
                keep_shape(t, e);
            } else {
                keep_shape(t, e);
                move_linked_dg(exp, t.name);
            }
        }
    }
}

void link_rq(Experiment& exp)
{
    const double z = exp.zoom;
    const int n = exp.myrq_count();
    // Kinds never change here: the stands, blocks and funnel-taking vessels
    // are listed once.
    std::vector<int> stands, blocks, mouths;
    for (int i = 0; i < n; ++i) {
        const RONGQI& r = exp.myrq[i];
        if (r.kind == RQ_TIEJT)
            stands.push_back(i);
        else if (r.kind == RQ_MUK)
            blocks.push_back(i);
        else if (r.kind == RQ_SG || r.kind == RQ_ZXP || r.kind == RQ_YDSP || r.kind == RQ_PDSP || r.kind == RQ_JQP)
            mouths.push_back(i);
    }

    for (int i = 0; i < n; ++i) {
        RONGQI& o = exp.myrq[i];
        o.attach = 0;
        o.parent.clear();
        bool placed = false;
        for (const RestRule& rule : kRestRules) {
            if (!rule_takes(rule, o))
                continue;
            const std::vector<int>& candidates = rule.candidate_kind == RQ_TIEJT ? stands : blocks;
            for (int c : candidates) {
                const RONGQI& cand = exp.myrq[c];
                if (!rule.candidate_ok(cand))
                    continue;
                const Extent oe = extent_of(o, z);
                const Stand s{cand, extent_of(cand, z)};
                if (!rule.fits(oe, s))
                    continue;
                o.attach = rule.attach;
                o.parent = cand.name;
                int32_t& coord = rule.axis == Axis::X ? o.x : o.y;
                const int32_t before = coord;
                coord = safe_trunc(rule.snap(oe, s));
                const int32_t d = clamp32(static_cast<int64_t>(coord) - before);
                const int dx = rule.axis == Axis::X ? d : 0;
                const int dy = rule.axis == Axis::Y ? d : 0;
                move_linked_rq(exp, o.name, dx, dy);
                move_dg_of(exp, o.name, dx, dy);
                placed = true;
                break;
            }
            if (placed)
                break;
        }
        if (placed)
            continue;
        const int slot = funnel_slot(o.kind);
        if (slot < 0)
            continue;
        const Extent oe = extent_of(o, z);
        for (int c : mouths) {
            const RONGQI& v = exp.myrq[c];
            const MouthRow* m = mouth_row(v);
            if (m && sits_in_mouth(oe, slot, v, *m, z)) {
                o.attach = v.kind;
                o.parent = v.name;
                break;
            }
        }
    }
}

} // namespace tesmora::lab
