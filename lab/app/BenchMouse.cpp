// The mouse on the workbench: the press (placing, the selection in its
// fixed order, the drag layers), the drag, the release (dispenser boxes and
// button programs while running, relinking, the right-button selection and
// the pop-ups), the double click, the cursor and the hints.
#include "lab/app/LabController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lab/app/LabTextures.h"
#include "lab/app/UserPictures.h"
#include "lab/draw/PixelOps.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/Binding.h"
#include "lab/sim/Carrying.h"
#include "lab/sim/Curves.h"
#include "lab/sim/RunHold.h"
#include "lab/sim/Thermometers.h"
#include "lab/sim/TubeLinks.h"
#include "platform/Messages.h"

namespace tesmora::lab {

namespace {

// These kinds show handle boxes beside them while they are selected. A press on a box operates the
// dispenser, so mouse_move does not drag it then.
bool IsDispenser(int k) { return k == RQ_JTDG || k == RQ_SSDDG || k == RQ_JSDDG || k == RQ_FYLD; }
// A slanted rod is hit along its line and not in its box, because the box around a diagonal is
// mostly empty. For that reason PlainBody leaves it out.
bool IsSlantedRod(const RONGQI& r) { return r.kind == RQ_BOLB && r.variant == 2; }
// Kinds whose body is tested in the common body test (and that have labels).
bool PlainBody(const RONGQI& r)
{
    return r.kind != RQ_TIEJT && r.kind != RQ_MUK && r.kind != RQ_PICOBJ && !IsSlantedRod(r);
}
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// Hint names of the kinds, with their trailing blanks.
const char* KindName(int kind)
{
    // A kind that is not listed gives an empty name, and hint_target then shows the capacity
    // alone.
    switch (kind) {
    case 101: return "试管 ";
    case 102: return "烧杯 ";
    case 103: return "锥型瓶 ";
    case 104: return "圆底烧瓶 ";
    case 105: return "平底烧瓶 ";
    case 106: return "硬质玻璃管 ";
    case 107: return "集气瓶 ";
    case 108: return "U型管  ";
    case 201: return "广口瓶 ";
    case 202: return "细口瓶 ";
    case 204: return "胶头滴管";
    case 207: return "酸式滴定管 ";
    case 208: return "碱式滴定管 ";
    case 209: return "漏斗 ";
    case 210: return "长颈漏斗 ";
    case 211: return "分液漏斗 ";
    case 212: return "水槽 ";
    case 302: return "酒精灯";
    case 303: return "温度计 ";
    case 311: return "玻璃棒";
    case 316: return "木块";
    case 318: return "图片";
    default: return "";
    }
}

bool PlacesApparatus(int k)
{
    switch (k) {
    case 101: case 102: case 103: case 104: case 105: case 106: case 107: case 108: case 121:
    case 201: case 202: case 204: case 207: case 208: case 209: case 210: case 211: case 212:
    case 301: case 302: case 303: case 311: case 316: case 318:
        return true;
    default:
        return false;
    }
}


// The first slot of `table` below `limit` not in use, or `limit`.
template <class Table>
int FirstFree(const Table& table, int limit)
{
    // Gives `limit` when there is no free slot, which the callers test for. The hit tests below
    // stop at the first unused slot, so a new object has to fill the first gap; one placed behind
    // a gap could not be clicked.
    int k = 0;
    while (k < limit && table[static_cast<size_t>(k)].used)
        ++k;
    return k;
}

// The courseware objects under a point: slots from 0 while in use.
int AnnotationAt(const Experiment& exp, int X, int Y)
{
    // x and y are the top left corner in bench pixels, and the zoom applies to the size alone. At
    // zoom 2 an annotation at x 100 with w 50 is hit from 101 to 199.
    const double z = exp.zoom;
    for (int k = 0; k < kZhuShiUsable && exp.myzhu_shi_s[static_cast<size_t>(k)].used; ++k) {
        const ZHU_SHI_S& a = exp.myzhu_shi_s[static_cast<size_t>(k)];
        if (a.x < X && X < a.x + a.w * z && a.y < Y && Y < a.y + a.h * z)
            return k;
    }
    return -1;
}
int CurveAt(const Experiment& exp, int X, int Y)
{
    // A curve is hit up to 119 pixels from its centre in both directions, whatever the zoom.
    for (int k = 0; k < kFunGraphSlots && exp.myfun_graph[static_cast<size_t>(k)].used; ++k) {
        const FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(k)];
        if (std::abs(X - g.x) < 120 && std::abs(Y - g.y) < 120)
            return k;
    }
    return -1;
}
// A button's box (integer halves) grown by `margin` on every side.
int ButtonAt(const Experiment& exp, int X, int Y, int margin)
{
    // Selecting and the cursor use a margin of 4, so that corners can be gripped from just
    // outside; running a program uses 0. A button at x 200 with w 75 has an integer half of 37, so
    // with margin 4 it is hit from 160 to 240.
    for (int k = 0; k < kButtonUsable && exp.mybutton[static_cast<size_t>(k)].used; ++k) {
        const BUTTON& b = exp.mybutton[static_cast<size_t>(k)];
        const int hw = b.w / 2 + margin, hh = b.h / 2 + margin;
        if (b.x - hw < X && X < b.x + hw && b.y - hh < Y && Y < b.y + hh)
            return k;
    }
    return -1;
}
// The tube with an end within 4 pixels of the point; `end` 1 or 2.
int TubeEndAt(const Experiment& exp, int X, int Y, int& end)
{
    // The first tube in the table wins, and on one tube end 1 wins over end 2. `end` is rewritten
    // for each tube looked at, so it means something only when the result is not -1.
    for (int i = 0; i < exp.dg_count(); ++i) {
        const DAOGUAN& d = exp.mydg[i];
        end = std::abs(X - d.x1) < 4 && std::abs(Y - d.y1) < 4 ? 1
              : std::abs(X - d.x2) < 4 && std::abs(Y - d.y2) < 4 ? 2 : 0;
        if (end)
            return i;
    }
    return -1;
}

// A tube moved by hand: a horizontal or vertical one keeps its shape, and
// the tubes chained to it follow.
void tube_moved(Experiment& exp, DAOGUAN& d)
{
    // End 1 decides: a horizontal tube takes its height from it and a vertical one its x. This has
    // to be done before the chain is moved, so that the neighbours follow the final ends.
    if (d.shape == 3)
        d.y2 = d.y1;
    else if (d.shape == 4)
        d.x2 = d.x1;
    // The marks of an earlier move are cleared first, so that the walk along the chain starts with
    // none set.
    for (DAOGUAN& o : exp.mydg)
        o.moved1 = o.moved2 = 0;
    const std::string name = d.name;
    move_linked_dg(exp, name);
}

} // namespace

// --- Hit tests ------------------------------------------------------------------

int LabController::dispenser_box(int X, int Y) const
{
    // Gives the number of the handle box under the point, or 0. It works from the current
    // selection, so a caller that clears the selection must ask first.
    const Experiment& exp = lab_.exp;
    const int k = exp.sel_kind;
    if (!IsDispenser(k) || !exp.myrq.valid(exp.sel_index))
        return 0;
    const RONGQI& r = exp.myrq[exp.sel_index];
    const int W = r.pic_w, H = r.pic_h, x = r.x, y = r.y;
    // The boxes stand in one column from 10 to 45 pixels right of the picture's right edge.
    // Neither the column nor the boxes grow with the zoom.
    if (!(x + W / 2 + 10 < X && X < x + W / 2 + 45))
        return 0;
    auto in = [&](int a, int b) { return a < Y && Y < b; };
    if (k == RQ_JTDG) {
        // Measured from the top edge, with boxes 20 pixels high and gaps of 3 that belong to none.
        // With y 300 and H 100, box 1 lies between 250 and 270 and box 2 between 273 and 293.
        if (in(y - H / 2, y - H / 2 + 20)) return 1;
        if (in(y - H / 2 + 23, y - H / 2 + 43)) return 2;
        return 0;
    }
    if (k == RQ_FYLD) {
        if (in(y - H / 2, y - H / 2 + 20)) return 1;
        if (in(y - H / 2 + 23, y - H / 2 + 43)) return 2;
        if (in(y - H / 2 + 46, y - H / 2 + 66)) return 3;
        return 0;
    }
    // The two remaining kinds have their boxes measured from the bottom edge. With y 200 and H 300
    // the bottom is 350, and the boxes lie between 280 and 300, 303 and 323, and 326 and 346.
    if (in(y + H / 2 - 70, y + H / 2 - 50)) return 1;
    if (in(y + H / 2 - 47, y + H / 2 - 27)) return 2;
    if (in(y + H / 2 - 24, y + H / 2 - 4)) return 3;
    return 0;
}

// 1 on the clamp, 2 on the ring (the narrow zone, or the wide one of the
// hints), 0 elsewhere.
int LabController::stand_part(const RONGQI& r, int X, int Y, bool wide_ring) const
{
    const double z = lab_.exp.zoom;
    const int W = r.pic_w, H = r.pic_h;
    const double x = r.x, y = r.y;
    if (r.clamp != 0) {
        // clamp_h and ring_h count upwards from the bottom of the picture, while y grows
        // downwards. With H 300 and clamp_h 140 at zoom 1, the clamp's zone begins 150 - 140 = 10
        // pixels below the centre.
        const double top = y + (H / 2 - r.clamp_h) * z;
        if (r.variant == 0 && x - (W / 2) * z < X && X < x + (W / 2 - 24) * z && top < Y &&
            Y < y + (H / 2 - r.clamp_h + 15) * z)
            return 1;
        if (r.variant == 1 && x - (W / 2 - 14) * z < X && X < x - (W / 2 - 36) * z && top < Y &&
            Y < y + (H / 2 - r.clamp_h + 22) * z)
            return 1;
    }
    if (r.ring != 0 && x - W * 0.5 * z < X && X < x + (W * 0.5 - 4) * z) {
        // The narrow zone is the middle 8 of the ring's 16 pixels. The press, the right button and
        // the cursor use it, and the hints answer on the full 16.
        const double a = wide_ring ? 0 : 4, b = wide_ring ? 16 : 12;
        if (y + (H * 0.5 - r.ring_h + a) * z < Y && Y < y + (H * 0.5 - r.ring_h + b) * z)
            return 2;
    }
    return 0;
}

bool LabController::body_hit(const RONGQI& r, int X, int Y, int margin) const
{
    // The margin is added after the zoom, so the grip around a body is equally wide on the bench
    // at every zoom.
    const double z = lab_.exp.zoom;
    const double hw = r.pic_w * 0.5 * z, hh = r.pic_h * 0.5 * z;
    return r.x - hw - margin < X && X < r.x + hw + margin && r.y - hh - margin < Y && Y < r.y + hh + margin;
}

bool LabController::label_hit(const RONGQI& r, int X, int Y) const
{
    // The label's place is kept as an unzoomed offset from the object's centre. It therefore
    // follows the object and the zoom without being changed itself.
    const double z = lab_.exp.zoom;
    const double lx = r.x + r.label.x * z, ly = r.y + r.label.y * z;
    return lx < X && X < lx + r.label.w && ly < Y && Y < ly + r.label.h * z;
}

bool LabController::rod_hit(const RONGQI& r, int X, int Y) const
{
    // mouth holds the rod's two ends relative to its centre. A point is on the rod when its
    // distances to the ends add up to at most 2 pixels more than the rod's length. On a rod of 100
    // pixels that allows about 10 pixels beside the middle and 1 pixel beyond an end.
    const double x1 = r.x + r.mouth[0], y1 = r.y + r.mouth[1];
    const double x2 = r.x + r.mouth[2], y2 = r.y + r.mouth[3];
    const double d1 = std::hypot(X - x1, Y - y1), d2 = std::hypot(X - x2, Y - y2);
    return std::fabs(d1 + d2 - std::hypot(x2 - x1, y2 - y1)) <= 2.0;
}

// The corner (1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right) within
// 4 pixels of the point; 0 when none. A later corner replaces an earlier one.
int LabController::corner_of(int X, int Y, double l, double t, double r, double b) const
{
    int part = 0;
    auto near = [&](double cx, double cy) { return std::fabs(X - cx) < 4 && std::fabs(Y - cy) < 4; };
    if (near(l, t)) part = 1;
    if (near(r, t)) part = 2;
    if (near(l, b)) part = 3;
    if (near(r, b)) part = 4;
    return part;
}

// --- Press ----------------------------------------------------------------------

void LabController::mouse_down(MouseButton b, int x, int y)
{
    // double_click sets this to 2. The presses and releases after it count it down and do nothing
    // else, and mouse_move ignores the mouse until it is 0 again.
    if (click_skip_ > 0) {
        --click_skip_;
        return;
    }
    Experiment& exp = lab_.exp;
    down_x_ = x;
    down_y_ = y;
    view_.last_x = x;
    view_.last_y = y;
    ui_.hints_on = false;
    // Other buttons select nothing on the press; the right button does its selecting on release,
    // in right_select. While a tube is being laid, a right press gives it up instead and puts the
    // tool away.
    if (b != MouseButton::Left) {
        if (b == MouseButton::Right && tube_laying_ == 1 && exp.tool_kind == OBJ_DG) {
            const int t = laid_tube();
            // The unfinished tube is deleted, and its id given back, only while it is still the
            // last in the table. With a later tube behind it, giving back the id would hand out
            // that tube's id again.
            if (t >= 0 && t == exp.dg_count() - 1) {
                delete_dg(exp, t);
                --exp.dg_next_id;
            }
            tube_laying_ = 0;
            laid_tube_name_.clear();
            exp.tool_kind = 0;
        }
        prepare_drag_layers();
        return;
    }
    view_.mouse_held = 1;
    // Placing an apparatus and dragging set this again. After a plain click it stays false, and
    // the release has nothing to settle.
    put_down_ = false;
    // Without a tool the press selects, and with one it places. When place() gives false, the drag
    // layers are left as they were.
    if (exp.tool_kind == 0)
        select_at(x, y);
    else if (!place(x, y))
        return;
    prepare_drag_layers();
}

void LabController::select_at(int X, int Y)
{
    // Tries the targets in the numbered order and stops at the first hit, so that small or thin
    // things such as tube ends and clamps can be reached even where a large body covers them.
    // set_mouse_cursor goes through the same order and has to be changed together with this.
    Experiment& exp = lab_.exp;
    const double z = exp.zoom;
    auto select = [&](int kind, int index, int part) {
        exp.sel_kind = kind;
        exp.sel_index = index;
        exp.sel_part = part;
    };
    // Keeps the distance from the reference point to the pointer, so that the object does not jump
    // on the first move. A press at 105 on an object at 100 stores 5; with the pointer at 130,
    // drag() then puts the object at 125.
    auto grab = [&](int gx, int gy) {
        grab_dx_ = X - gx;
        grab_dy_ = Y - gy;
    };
    // 1. The handle boxes of the selected dispenser.
    if (const int box = dispenser_box(X, Y)) {
        const RONGQI& r = exp.myrq[exp.sel_index];
        exp.sel_part = box;
        grab(r.x, r.y);
        return;
    }
    // Cleared only after the handle boxes were tested, because dispenser_box needs the old
    // selection.
    select(0, 0, 0);
    // 3. Tube ends, 4. tube bodies.
    int end = 0;
    if (const int t = TubeEndAt(exp, X, Y, end); t >= 0) {
        const DAOGUAN& d = exp.mydg[t];
        select(OBJ_DG, t, end);
        grab(end == 1 ? d.x1 : d.x2, end == 1 ? d.y1 : d.y2);
        return;
    }
    if (const int t = find_dg_at(exp, X, Y); t >= 0) {
        select(OBJ_DG, t, 0);
        grab(exp.mydg[t].x1, exp.mydg[t].y1);
        return;
    }
    // 5. Clamps and rings.
    for (int i = 0; i < exp.myrq_count(); ++i) {
        const RONGQI& r = exp.myrq[i];
        if (r.kind != RQ_TIEJT)
            continue;
        const int part = stand_part(r, X, Y, false);
        if (part == 0)
            continue;
        select(RQ_TIEJT, i, part);
        const int h = part == 1 ? r.clamp_h : r.ring_h;
        // Heights count upwards, so this offset has the opposite sign to the one grab() stores.
        // Put into drag()'s formula with the pointer unmoved, it gives back h, apart from
        // rounding.
        grab_dy_ = Trunc(r.y + (r.pic_h * 0.5 - h) * z - Y);
        return;
    }
    // 6. Slanted glass rods.
    for (int i = 0; i < exp.myrq_count(); ++i) {
        const RONGQI& r = exp.myrq[i];
        if (IsSlantedRod(r) && rod_hit(r, X, Y)) {
            select(RQ_BOLB, i, 0);
            grab(r.x, r.y);
            return;
        }
    }
    // 7. Button objects and their corners.
    if (const int k = ButtonAt(exp, X, Y, 4); k >= 0) {
        const BUTTON& bt = exp.mybutton[static_cast<size_t>(k)];
        const int hw = bt.w / 2, hh = bt.h / 2;
        select(OBJ_BUTTON, k, corner_of(X, Y, bt.x - hw, bt.y - hh, bt.x + hw, bt.y + hh));
        // The size and centre at the press are kept for the whole drag. corner_resize works out
        // each new centre from them, so rounding does not add up from step to step.
        grab_w_ = bt.w;
        grab_h_ = bt.h;
        grab_x_ = bt.x;
        grab_y_ = bt.y;
        grab(bt.x, bt.y);
        return;
    }
    // 8. Apparatus bodies.
    for (int i = 0; i < exp.myrq_count(); ++i) {
        const RONGQI& r = exp.myrq[i];
        if (PlainBody(r) && body_hit(r, X, Y, 0)) {
            select(r.kind, i, 0);
            grab(r.x, r.y);
            return;
        }
    }
    // 9. Wooden blocks and 14. picture objects, with their corners.
    auto sized = [&](int kind) {
        // One search serves blocks and picture objects, called at two places. Blocks come before
        // the stands, and picture objects come last, so they give way to whatever else is under
        // the pointer.
        for (int i = 0; i < exp.myrq_count(); ++i) {
            const RONGQI& r = exp.myrq[i];
            if (r.kind != kind || !body_hit(r, X, Y, 4))
                continue;
            const double hw = r.pic_w * 0.5 * z, hh = r.pic_h * 0.5 * z;
            select(kind, i, corner_of(X, Y, r.x - hw, r.y - hh, r.x + hw, r.y + hh));
            grab_w_ = r.pic_w;
            grab_h_ = r.pic_h;
            grab_x_ = r.x;
            grab_y_ = r.y;
            grab(r.x, r.y);
            return true;
        }
        return false;
    };
    if (sized(RQ_MUK))
        return;
    // 10. Stands.
    for (int i = 0; i < exp.myrq_count(); ++i) {
        const RONGQI& r = exp.myrq[i];
        if (r.kind == RQ_TIEJT && body_hit(r, X, Y, 0)) {
            select(RQ_TIEJT, i, 0);
            grab(r.x, r.y);
            return;
        }
    }
    // 11. Labels.
    for (int i = 0; i < exp.myrq_count(); ++i) {
        const RONGQI& r = exp.myrq[i];
        if (PlainBody(r) && label_hit(r, X, Y)) {
            select(r.kind, i, 1);
            // drag() takes the offset back as (X - grab_dx_) / z. At zoom 2 with label.x 10, a
            // press at X 300 stores 280, and moving to 310 makes label.x 15.
            grab_dx_ = Trunc(X - r.label.x * z);
            grab_dy_ = Trunc(Y - r.label.y * z);
            return;
        }
    }
    // 12. Annotations, 13. curve objects.
    if (const int k = AnnotationAt(exp, X, Y); k >= 0) {
        select(OBJ_ZHU_SHI, k, 0);
        grab(exp.myzhu_shi_s[static_cast<size_t>(k)].x, exp.myzhu_shi_s[static_cast<size_t>(k)].y);
        return;
    }
    if (const int k = CurveAt(exp, X, Y); k >= 0) {
        select(OBJ_FUN_GRAPH, k, 0);
        grab(exp.myfun_graph[static_cast<size_t>(k)].x, exp.myfun_graph[static_cast<size_t>(k)].y);
        return;
    }
    if (sized(RQ_PICOBJ))
        return;
    // 15. Nothing: a rubber band.
    exp.sel_kind = -1;
    exp.rubber_band = {X, Y, X, Y};
}

// --- Placing ----------------------------------------------------------------------

bool LabController::place(int X, int Y)
{
    // False means that the object could not be created, and mouse_down then stops. Giving up the
    // file dialogue and an unknown tool count as handled and give true.
    Experiment& exp = lab_.exp;
    exp.sel_kind = exp.sel_index = exp.sel_part = 0;
    const int tool = exp.tool_kind;
    if (PlacesApparatus(tool))
        return place_apparatus(X, Y);
    if (tool == OBJ_DG) {
        // A tube takes two presses. The first creates it with both ends at the point, mouse_move
        // then pulls end 2 along, and the second press fixes end 2 and puts the tool away. The
        // tube is looked up by name between the presses, and if it is gone, a new one is begun.
        const int t = tube_laying_ == 1 ? laid_tube() : -1;
        if (t < 0) {
            DAOGUAN* d = create_dg(exp);
            if (!d) {
                Say(kMsgDgTableFull);
                return false;
            }
            d->shape = exp.tool_variant;
            d->x1 = d->x2 = X;
            d->y1 = d->y2 = Y;
            d->path_flag = 1;
            tube_laying_ = 1;
            laid_tube_name_ = d->name;
            return true;
        }
        DAOGUAN& d = exp.mydg[t];
        d.x2 = X;
        d.y2 = Y;
        if (d.shape == 3)
            d.y2 = d.y1;
        else if (d.shape == 4)
            d.x2 = d.x1;
        tube_laying_ = 0;
        laid_tube_name_.clear();
        exp.sel_kind = exp.sel_index = 0;
        exp.tool_kind = 0;
        return true;
    }
    if (tool == OBJ_ZHU_SHI) {
        const int k = FirstFree(exp.myzhu_shi_s, kZhuShiUsable);
        if (k == kZhuShiUsable) {
            Say(kMsgZhuShiFull);
            return false;
        }
        ZHU_SHI_S& a = exp.myzhu_shi_s[static_cast<size_t>(k)];
        // The slot is in use and selected before the editor opens, so the editor can find the new
        // annotation through the selection.
        a.used = 1;
        a.lines.clear();
        a.x = X;
        a.y = Y;
        exp.sel_kind = OBJ_ZHU_SHI;
        exp.sel_index = k;
        host_.annotation_editor();
        lab_.exp.tool_kind = 0;
        view_.mouse_held = 0; // the release went to the editor
        return true;
    }
    if (tool == OBJ_BUTTON) {
        const int k = FirstFree(exp.mybutton, kButtonUsable);
        if (k == kButtonUsable) {
            Say(kMsgButtonsFull);
            return false;
        }
        BUTTON& bt = exp.mybutton[static_cast<size_t>(k)];
        // The button goes to the dialogue still marked as unused. Unless `used` is set there, the
        // slot stays free, and the next new button takes it.
        bt.used = 0;
        bt.caption = "按钮";
        bt.x = X;
        bt.y = Y;
        exp.sel_kind = OBJ_BUTTON;
        exp.sel_index = k;
        host_.button_dialog();
        lab_.exp.tool_kind = 0;
        view_.mouse_held = 0;
        return true;
    }
    if (tool == OBJ_FUN_GRAPH) {
        const int k = FirstFree(exp.myfun_graph, kFunGraphSlots);
        // The search runs over the whole table, but the slots from kFunGraphUsable up are not
        // given to new curves. The same test catches a full table.
        if (k >= kFunGraphUsable) {
            Say(kMsgFunGraphsFull);
            return false;
        }
        FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(k)];
        g.used = 1;
        g.x = X;
        g.y = Y;
        g.x_org = 0.0;
        g.y_org = 13.0;
        // The picture must exist before the frame is drawn into it. reset() releases the one the
        // slot held before.
        g.fun_graph_bmp.reset(painter_->new_curve_picture());
        exp.sel_kind = OBJ_FUN_GRAPH;
        exp.sel_index = k;
        draw_fun_graph_frame(g.fun_graph_bmp.get(), exp, k);
        exp.tool_kind = 0;
        return true;
    }
    return true; // no such tool: the press only clears the selection
}

bool LabController::place_apparatus(int X, int Y)
{
    Experiment& exp = lab_.exp;
    // Tested before the file dialogue opens, so nobody chooses a picture that then finds no room.
    if (exp.myrq.full()) {
        Say(kMsgRqTableFull);
        return false;
    }
    const int tool = exp.tool_kind, variant = exp.tool_variant;
    std::string picture_file;
    if (tool == RQ_PICOBJ) {
        // The dialogue starts in the document's folder, or in the examples folder under the
        // program while the experiment is untitled.
        const std::string folder =
            doc_path_.empty() ? lab_.app_dir + "/例子" : GetFilePath(doc_path_);
        picture_file = host_.open_picture_file(folder);
        if (picture_file.empty()) {
            exp.tool_kind = 0;
            return true;
        }
    }
    // The count before creation is the new object's index, which relies on create_rq adding at the
    // end of the table. The renaming and the selection below both use it.
    const int i = exp.myrq_count();
    RONGQI* p = create_rq(exp);
    if (!p)
        return false;
    RONGQI& r = *p;
    if (tool == RQ_PICOBJ)
        exp.myrq.rename(i, "图片" + std::to_string(exp.rq_next_id - 1));
    r.kind = tool;
    // For RQ_JQP the sign of the tool's variant tells which way up it is placed. -100 is stored as
    // variant 100 with pour_state 1 and the mouth below the centre instead of above it.
    r.variant = tool == RQ_JQP ? std::abs(variant) : variant;
    r.x = X;
    r.y = Y;
    constexpr TColor kStopper = 0x6E6E6E, kBottleStopper = 0x969696;
    // For vessels these are offsets from the object's centre, with negative y above it. For blocks
    // and picture objects the first two numbers are a width and a height instead.
    auto mouth = [&](int l, int t, int rr, int b) { r.mouth = {l, t, rr, b}; };
    switch (tool) {
    case RQ_SG:
        r.capacity = 100.0;
        if (variant == 0) {
            mouth(-7, -38, 7, -48);
            r.stopper_color = kStopper;
        }
        break;
    case RQ_SB: r.capacity = variant; break;
    case RQ_ZXP:
        r.capacity = variant;
        if (variant == 100) mouth(-6, -29, 7, -20);
        if (variant == 250) mouth(-8, -36, 8, -27);
        r.stopper_color = kStopper;
        break;
    case RQ_YDSP: r.capacity = variant; mouth(-6, -45, 7, -35); r.stopper_color = kStopper; break;
    case RQ_PDSP: r.capacity = variant; mouth(-6, -43, 8, -33); r.stopper_color = kStopper; break;
    case RQ_BLG:
        r.capacity = variant;
        mouth(-53, -8, -42, 8);
        r.stopper_color = kStopper;
        r.mouth2 = {54, -8, 43, 8};
        r.stopper2_color = kStopper;
        break;
    case RQ_JQP:
        r.capacity = 100.0;
        if (variant == 100) mouth(-9, -31, 9, -21);
        if (variant == -100) {
            mouth(-9, 31, 9, 21);
            r.pour_state = 1;
        }
        r.stopper_color = kStopper;
        break;
    case RQ_UXG:
        r.capacity = variant;
        mouth(-23, -43, -10, -33);
        r.stopper_color = kStopper;
        r.mouth2 = {23, -43, 10, -33};
        r.stopper2_color = kStopper;
        break;
    case RQ_ZFM: r.capacity = variant; break;
    case RQ_GKP: r.capacity = 100.0; mouth(-8, -28, 8, -16); r.stopper_color = kBottleStopper; r.tap() = 1; break;
    case RQ_XKP: r.capacity = 100.0; mouth(-6, -29, 6, -18); r.stopper_color = kBottleStopper; r.tap() = 1; break;
    case RQ_JTDG: case RQ_SSDDG: case RQ_JSDDG: case RQ_FYLD: case RQ_SHUIC:
        r.capacity = variant;
        r.tap() = 1;
        break;
    case RQ_LD: case RQ_CJLD: r.capacity = variant; r.tap() = 0; break;
    case RQ_TIEJT:
        r.capacity = variant;
        r.clamp = 1;
        // Both starting heights, like the ring's, lie inside the 30 to 200 that drag() allows.
        r.clamp_h = variant == 0 ? 140 : 100;
        r.ring = variant == 0 ? 2 : 0;
        r.ring_h = 72;
        break;
    case RQ_JIUJD: case RQ_WENDJ: r.capacity = variant; r.capped = 1; break;
    case RQ_BOLB: r.capacity = 0.0; break;
    case RQ_MUK: r.capacity = 0.0; mouth(35, 30, 0, 0); break;
    case RQ_PICOBJ: r.capacity = 0.0; r.pic_file = picture_file; break;
    default: break;
    }
    // The pictures: a glass rod placed with the tool comes from the shaded set.
    PictureContext ctx = picture_context();
    if (tool == RQ_BOLB)
        ctx.pic_style = 1;
    std::vector<std::string> unreadable;
    load_rq_pictures(r, ctx, unreadable);
    report_missing_pictures(store_);
    report_unreadable_pictures(unreadable);
    // The picture size is known only now, so the rods get their ends here, and blocks and picture
    // objects their stored size. A slanted rod with W 60 and H 80 runs from (-29, -40) to (29,
    // 40).
    const int W = r.pic_w, H = r.pic_h;
    if (tool == RQ_BOLB) {
        if (variant == 1)
            mouth(0, -(H / 2), 0, H / 2);
        else if (variant == 2)
            mouth(1 - W / 2, -(H / 2), W / 2 - 1, H / 2);
        else
            mouth(0, 0, 0, 0);
    } else if (tool == RQ_PICOBJ) {
        mouth(W, H, W, H);
    } else if (tool == RQ_MUK) {
        mouth(W, H, 0, 0);
    }
    // The particles are spread over the picture's rectangle, so this has to wait until the picture
    // is loaded.
    if (has_bubbles(tool))
        make_rq_particles(r, W, H, kBlack);
    if (tool == RQ_SHUIC) {
        const int s = append_rq_yp(r, "H2O(液体)");
        // A negative slot means that nothing was added, and the trough then stays without water.
        if (s >= 0) {
            // The three amounts describe the same water and have to agree: 33.3 mol at 18.016 g
            // per mol is 599.9328 g, and at 1 g per ml the same number of ml.
            r.yp_mol[static_cast<size_t>(s)] = 33.3;
            r.yp_g[static_cast<size_t>(s)] = 599.9328;
            r.yp_ml[static_cast<size_t>(s)] = 599.9328;
        }
    }
    // The new object is selected with its centre under the pointer, so it can be dragged on with
    // the button still held. put_down_ makes the release settle it even when the mouse did not
    // move.
    grab_dx_ = grab_dy_ = 0;
    exp.sel_kind = tool;
    exp.sel_index = i;
    exp.tool_kind = 0;
    put_down_ = true;
    return true;
}

int LabController::laid_tube() const
{
    if (laid_tube_name_.empty())
        return -1;
    return find_dg(lab_.exp, laid_tube_name_);
}

// --- Drag layers -------------------------------------------------------------------

void LabController::prepare_drag_layers()
{
    // Splits the bench for the drag. rq_marks and dg_marks tell the painter which objects and
    // tubes go with the selection; the rest is painted once and kept as a background, over which
    // each drag step paints the moving parts again.
    Experiment& exp = lab_.exp;
    const int n = exp.myrq_count();
    auto& rm = view_.rq_marks;
    auto& dm = view_.dg_marks;
    rm.fill(0);
    const int k = exp.sel_kind, s = exp.sel_index;
    const bool sel_rq = k >= 101 && k <= 399 && exp.myrq.valid(s);
    auto mark_children = [&](const std::string& name) {
        for (int i = 0; i < n; ++i)
            if (exp.myrq[i].parent == name)
                rm[static_cast<size_t>(i)] = 1;
    };
    if (sel_rq && k == RQ_TIEJT)
        mark_children(exp.myrq[s].name);
    if (sel_rq && k == RQ_MUK) {
        const std::string& name = exp.myrq[s].name;
        // A block carries what stands on it, and a stand on the block carries what it holds in
        // turn, so two levels of parents are followed here.
        for (int i = 0; i < n; ++i) {
            if (exp.myrq[i].parent != name)
                continue;
            rm[static_cast<size_t>(i)] = 1;
            if (exp.myrq[i].kind == RQ_TIEJT)
                mark_children(exp.myrq[i].name);
        }
    }
    if (sel_rq && k > 100 && k < 300)
        rm[static_cast<size_t>(s)] = 1;
    // Carries the marks on from a marked vessel to those whose parent it is. Kinds from 300 up
    // neither pass a mark on here nor receive one.
    for (int i = 0; i < n; ++i) {
        const RONGQI& a = exp.myrq[i];
        if (!rm[static_cast<size_t>(i)] || !(a.kind >= 101 && a.kind <= 299))
            continue;
        for (int j = 0; j < n; ++j) {
            const RONGQI& b = exp.myrq[j];
            if (j != i && !rm[static_cast<size_t>(j)] && b.kind >= 101 && b.kind <= 299 && b.parent == a.name)
                rm[static_cast<size_t>(j)] = 1;
        }
    }
    dm.fill(0);
    if (k == OBJ_DG && exp.mydg.valid(s))
        dm[static_cast<size_t>(s)] = 1;
    // A tube joined to something that moves has to be drawn with it at either end, or its old
    // picture would stay in the background.
    for (int i = 0; i < n; ++i) {
        if (!rm[static_cast<size_t>(i)])
            continue;
        const std::string& name = exp.myrq[i].name;
        for (int t = 0; t < exp.dg_count(); ++t)
            if (exp.mydg[t].link1_name == name || exp.mydg[t].link2_name == name)
                dm[static_cast<size_t>(t)] = 1;
    }
    // The visited flags are cleared once for all the walks below. set_can_draw_dg stops at a
    // visited tube, so flags left from an earlier press would cut a chain short.
    for (DAOGUAN& d : exp.mydg)
        d.visited = 0;
    for (int t = 0; t < exp.dg_count(); ++t) {
        if (!dm[static_cast<size_t>(t)])
            continue;
        // Both ends are followed, so the tubes joined on either side are drawn as moving too.
        set_can_draw_dg(t, 1);
        set_can_draw_dg(t, 2);
    }
    // The selected object of these kinds is marked after the loops above, so that they do not
    // start from it.
    if (sel_rq && (k == RQ_TIEJT || k == RQ_JIUJD || k == RQ_WENDJ || k == RQ_BOLB || k == RQ_MUK || k == RQ_PICOBJ))
        rm[static_cast<size_t>(s)] = 1;
    // The order matters: redraw() paints the resting things under pass 1, the result is kept as
    // the background, and only then are the moving things painted on top under pass 0. Keeping the
    // background later would leave a second image of them behind the drag.
    view_.set_passes(1);
    redraw();
    drag_back_bmp_ = bench_;
    view_.set_passes(0);
    paint_moving_layer();
    host_.bench_changed();
}

void LabController::paint_moving_layer()
{
    // Curves and annotations join the moving layers only while one of them is selected. The other
    // layers are painted in a fixed order, so overlapping things keep their depth during a drag.
    const int k = lab_.exp.sel_kind;
    if (k == OBJ_FUN_GRAPH)
        painter_->paint(Layer::FunGraph, lab_, view_, bench_);
    if (k == OBJ_ZHU_SHI)
        painter_->paint(Layer::ZhuShi, lab_, view_, bench_);
    for (Layer l : {Layer::PicObj, Layer::Tiejt1, Layer::Dg, Layer::Wendj, Layer::Bolb, Layer::Rq, Layer::RqZhuShi,
                    Layer::Muk, Layer::Jiujd, Layer::Tiejt2, Layer::MyButton})
        painter_->paint(l, lab_, view_, bench_);
}

std::string LabController::set_can_draw_dg(int t, int e)
{
    // Walks from end e of tube t along the chain and marks the tubes it passes as moving. The
    // result is the name of the vessel where the chain ends, "空" when it ends free or the next
    // tube is not found, or "导管封闭" when it comes back to a visited tube.
    Experiment& exp = lab_.exp;
    while (exp.mydg.valid(t)) {
        DAOGUAN& d = exp.mydg[t];
        view_.dg_marks[static_cast<size_t>(t)] = 1;
        d.visited = 1;
        const int link = e == 1 ? d.link1 : d.link2;
        const std::string& name = e == 1 ? d.link1_name : d.link2_name;
        if (link > 100 && link < 300)
            return name;
        if (link != OBJ_DG && link != OBJ_DG_END2)
            return "空";
        const int u = find_dg(exp, name);
        if (u < 0)
            return "空";
        // Without this test a closed ring of tubes would be walked without end.
        if (exp.mydg[u].visited == 1)
            return "导管封闭";
        // OBJ_DG means a join to end 1 of the next tube, so the walk leaves by its end 2.
        // OBJ_DG_END2 means a join to end 2, and the walk leaves by end 1.
        e = link == OBJ_DG ? 2 : 1;
        t = u;
    }
    return "空";
}

// --- Drag ---------------------------------------------------------------------------

void LabController::mouse_move(int X, int Y)
{
    if (click_skip_ > 0)
        return;
    Experiment& exp = lab_.exp;
    // In spite of their names these follow the pointer on moves and releases too. double_click
    // gets no position of its own and reads it from here.
    down_x_ = X;
    down_y_ = Y;
    view_.last_x = X;
    view_.last_y = Y;
    if (exp.sel_kind == -1) {
        exp.rubber_band[2] = X;
        exp.rubber_band[3] = Y;
    }
    ui_.cursor = Cursor::Default;
    if (exp.tool_kind == 0)
        set_mouse_cursor(X, Y);
    if (tube_laying_ == 1 && exp.tool_kind == OBJ_DG) {
        const int t = laid_tube();
        if (t >= 0) {
            DAOGUAN& d = exp.mydg[t];
            d.x2 = X;
            d.y2 = Y;
            if (d.shape == 3)
                d.y2 = d.y1;
            else if (d.shape == 4)
                d.x2 = d.x1;
            // The tube is laid with the button up, so for this painting the view is told that the
            // button is held and that this tube alone moves. mouse_held is put back afterwards, or
            // the next move would look like a drag.
            view_.rq_marks.fill(0);
            view_.dg_marks[static_cast<size_t>(t)] = 1;
            const int held = view_.mouse_held;
            view_.mouse_held = 1;
            bench_ = drag_back_bmp_;
            view_.pass_rq = view_.pass_dg = 0;
            for (Layer l : {Layer::PicObj, Layer::Tiejt1, Layer::Dg, Layer::Wendj, Layer::Bolb, Layer::Rq,
                            Layer::RqZhuShi, Layer::Muk, Layer::Jiujd, Layer::Tiejt2, Layer::MyButton})
                painter_->paint(l, lab_, view_, bench_);
            view_.dg_marks[static_cast<size_t>(t)] = 0;
            view_.mouse_held = held;
            host_.bench_changed();
        }
    }
    // From here on something is held and no tool is in hand. The rubber band, kind -1, passes too:
    // drag() moves no object for it, and paint_drag_step draws the frame.
    if (exp.tool_kind != 0 || exp.sel_kind == 0 || view_.mouse_held != 1)
        return;
    if (IsDispenser(exp.sel_kind) && exp.sel_part != 0)
        return;
    drag(X, Y);
    paint_drag_step();
}

void LabController::corner_resize(int& w, int& h, int& cx, int& cy, int dx, int dy)
{
    // Corners 1 and 3 are on the left, where a move to the left widens the object, and corners 1
    // and 2 are at the top, where a move upwards makes it taller.
    const int part = lab_.exp.sel_part;
    const int nw = (part == 1 || part == 3) ? w - dx : w + dx;
    const int nh = (part == 1 || part == 2) ? h - dy : h + dy;
    // Below 10 pixels in either direction the whole step is dropped, so size and centre stay as
    // they are.
    if (nw >= 10 && nh >= 10) {
        // The centre moves by half the growth, which keeps the opposite corner in place. With
        // width 100 and centre 200 at the press, pulling corner 4 to width 120 gives ddx -10 and
        // centre 210, and the left edge stays at 150.
        const double ddx = (grab_w_ - nw) * 0.5, ddy = (grab_h_ - nh) * 0.5;
        cx = Trunc((part == 1 || part == 3) ? grab_x_ + ddx : grab_x_ - ddx);
        cy = Trunc((part == 1 || part == 2) ? grab_y_ + ddy : grab_y_ - ddy);
        w = nw;
        h = nh;
    }
}

void LabController::drag(int X, int Y)
{
    Experiment& exp = lab_.exp;
    put_down_ = true;
    const int k = exp.sel_kind, part = exp.sel_part, i = exp.sel_index;
    const double z = exp.zoom;
    if (k >= 101 && k <= 399) {
        if (!exp.myrq.valid(i))
            return;
        RONGQI& r = exp.myrq[i];
        const std::string name = r.name;
        if (part == 0) {
            // The way the object still has to go to bring the grabbed point under the pointer.
            // What is linked to it moves by the same amounts, so the group keeps its arrangement.
            const int dx = X - grab_dx_ - r.x, dy = Y - grab_dy_ - r.y;
            move_dx_ = dx;
            move_dy_ = dy;
            r.x += dx;
            r.y += dy;
            move_linked_rq(exp, name, dx, dy);
            move_dg_of(exp, name, dx, dy);
        } else if (k == RQ_TIEJT && (part == 1 || part == 2)) {
            int& hgt = part == 1 ? r.clamp_h : r.ring_h;
            const int old = hgt;
            int nh = Trunc((r.pic_h * 0.5 * z - Y + r.y - grab_dy_) / z);
            // The height is limited before dy is taken from it, so linked objects stop where the
            // clamp or ring stops. Raising it from 100 to 120 at zoom 1 gives dy -20, which is
            // upwards.
            nh = nh < 30 ? 30 : (nh > 200 ? 200 : nh);
            hgt = nh;
            const int dy = Trunc((old - nh) * z);
            move_dx_ = 0;
            move_dy_ = dy;
            move_linked_rq(exp, name, 0, dy);
        } else if ((k == RQ_MUK || k == RQ_PICOBJ) && part >= 1 && part <= 4) {
            const int dx = X - grab_dx_ - r.x, dy = Y - grab_dy_ - r.y;
            move_dx_ = dx;
            move_dy_ = dy;
            int w = r.pic_w, h = r.pic_h, cx = r.x, cy = r.y;
            corner_resize(w, h, cx, cy, dx, dy);
            // When corner_resize refused the step, the picture need not be built again.
            if (w != r.pic_w || h != r.pic_h)
                resize_picture(r, w, h);
            r.x = cx;
            r.y = cy;
            // Taken anew from the moved centre, so the next step measures only the further
            // movement of the mouse.
            grab_dx_ = X - r.x;
            grab_dy_ = Y - r.y;
            move_linked_rq(exp, name, dx, dy);
            move_dg_of(exp, name, dx, dy);
        } else if (part == 1 && k != RQ_TIEJT && k != RQ_MUK && k != RQ_PICOBJ) {
            r.label.x = Trunc((X - grab_dx_) / z);
            r.label.y = Trunc((Y - grab_dy_) / z);
        }
        return;
    }
    if (k == OBJ_DG) {
        if (!exp.mydg.valid(i))
            return;
        DAOGUAN& d = exp.mydg[i];
        if (part == 0) {
            const int dx = X - grab_dx_ - d.x1, dy = Y - grab_dy_ - d.y1;
            move_dx_ = dx;
            move_dy_ = dy;
            d.x1 += dx;
            d.y1 += dy;
            d.x2 += dx;
            d.y2 += dy;
        } else if (part == 1 || part == 2) {
            int& ex = part == 1 ? d.x1 : d.x2;
            int& ey = part == 1 ? d.y1 : d.y2;
            // An end of a horizontal tube slides sideways and one of a vertical tube up and down,
            // while other shapes follow the pointer freely. tube_moved then lines up end 2 and
            // brings the chain along.
            if (d.shape == 3)
                ex = X - grab_dx_;
            else if (d.shape == 4)
                ey = Y - grab_dy_;
            else {
                ex = X - grab_dx_;
                ey = Y - grab_dy_;
            }
        }
        tube_moved(exp, d);
        return;
    }
    if (k == OBJ_BUTTON && i >= 0 && i < kButtonSlots) {
        BUTTON& b = exp.mybutton[static_cast<size_t>(i)];
        if (part >= 1 && part <= 4) {
            const int dx = X - grab_dx_ - b.x, dy = Y - grab_dy_ - b.y;
            // The button's own fields are passed by reference, so the new size and centre are
            // written straight into it.
            corner_resize(b.w, b.h, b.x, b.y, dx, dy);
            grab_dx_ = X - b.x;
            grab_dy_ = Y - b.y;
        } else {
            b.x = X - grab_dx_;
            b.y = Y - grab_dy_;
        }
        return;
    }
    if (k == OBJ_ZHU_SHI && i >= 0 && i < kZhuShiSlots) {
        exp.myzhu_shi_s[static_cast<size_t>(i)].x = X - grab_dx_;
        exp.myzhu_shi_s[static_cast<size_t>(i)].y = Y - grab_dy_;
        return;
    }
    if (k == OBJ_FUN_GRAPH && i >= 0 && i < kFunGraphSlots) {
        exp.myfun_graph[static_cast<size_t>(i)].x = X - grab_dx_;
        exp.myfun_graph[static_cast<size_t>(i)].y = Y - grab_dy_;
    }
}

void LabController::resize_picture(RONGQI& r, int w, int h)
{
    r.pic_w = w;
    r.pic_h = h;
    // The size is kept twice. pic_w and pic_h serve drawing and hit tests, and mouth is what
    // load_rq_pictures reads, so a reload brings the object back at this size.
    r.mouth[0] = w;
    r.mouth[1] = h;
    if (r.kind == RQ_PICOBJ) {
        r.mouth[2] = w;
        r.mouth[3] = h;
    }
    // Without a drawing there is no bitmap to change, but the new size is already stored for the
    // next load.
    RqDrawing* d = rq_drawing(r);
    if (!d)
        return;
    if (r.kind == RQ_MUK) {
        d->pic = std::make_unique<Bitmap>(block_picture(textures_.wood, w, h));
    } else if (d->pic_extra && !d->pic_extra->empty()) {
        auto pic = std::make_unique<Bitmap>();
        // Scaled from the kept original each time, so the many small steps of a drag do not blur
        // the picture further and further. The scaled size may fall a pixel short, and set_size
        // then makes it exact.
        zoom_bitmap_xy(*d->pic_extra, *pic, static_cast<float>(w) / d->pic_extra->width(),
                       static_cast<float>(h) / d->pic_extra->height());
        pic->set_size(w, h);
        d->pic = std::move(pic);
    }
}

void LabController::paint_drag_step()
{
    // Starting from the background wipes out the previous step, so no trail is left behind.
    bench_ = drag_back_bmp_;
    view_.set_passes(0);
    const int k = lab_.exp.sel_kind;
    if (k == OBJ_FUN_GRAPH)
        painter_->paint(Layer::FunGraph, lab_, view_, bench_);
    if (k == OBJ_BUTTON)
        painter_->paint(Layer::MyButton, lab_, view_, bench_);
    if (k == OBJ_ZHU_SHI)
        painter_->paint(Layer::ZhuShi, lab_, view_, bench_);
    for (Layer l : {Layer::PicObj, Layer::Tiejt1, Layer::Dg, Layer::Wendj, Layer::Bolb, Layer::Rq, Layer::RqZhuShi,
                    Layer::Muk, Layer::Jiujd, Layer::Tiejt2, Layer::MyButton})
        painter_->paint(l, lab_, view_, bench_);
    // The frame goes on top of the layers. The pen and brush styles are set back to solid
    // afterwards, since other painting uses the same canvas.
    if (k == -1) {
        const auto& rb = lab_.exp.rubber_band;
        Canvas& c = bench_.canvas();
        c.pen.color = 0x800000;
        c.pen.style = PenStyle::Dot;
        c.brush.style = BrushStyle::Clear;
        c.rectangle(rb[0], rb[1], rb[2], rb[3]);
        c.pen.style = PenStyle::Solid;
        c.brush.style = BrushStyle::Solid;
    }
    host_.bench_changed();
}

// --- Release ---------------------------------------------------------------------------

void LabController::mouse_up(MouseButton b, int X, int Y)
{
    // Set before the skip test, so a release that is skipped after a double click counts as well.
    bench_touched_ = true;
    if (click_skip_ > 0) {
        --click_skip_;
        return;
    }
    Experiment& exp = lab_.exp;
    view_.mouse_held = 0;
    down_x_ = X;
    down_y_ = Y;
    view_.last_x = X;
    view_.last_y = Y;
    if (exp.run_state != kRunning)
        ui_.hints_on = true;
    // The band is finished, but its rectangle stays, because right_select looks at it later to
    // open its pop-up.
    if (exp.sel_kind == -1)
        exp.sel_kind = 0;
    // A band without width or height is only a click and is cleared, so it opens no pop-up.
    auto& rb = exp.rubber_band;
    if (rb[2] == rb[0] || rb[3] == rb[1])
        rb = {0, 0, 0, 0};
    if (exp.run_state == kRunning)
        restart_step_clock(lab_); // the time the button was held does not count
    if (b == MouseButton::Left) {
        // While the experiment runs, a release on a handle box works the dispenser and one on a
        // button runs its program. Both return without settling or linking anything.
        if (exp.run_state == kRunning) {
            if (const int box = dispenser_box(X, Y)) {
                exp.sel_part = box;
                dispenser_mouse_up(lab_, [this](const DropFrame& f) { show_drop(f); });
                return;
            }
            if (const int k = ButtonAt(lab_.exp, X, Y, 0); k >= 0) {
                run_button_program(k);
                return;
            }
        }
        // Settling comes first, so that relink() works with the corrected positions.
        if (put_down_)
            settle_drop();
        relink();
        if (lab_.exp.run_state != kRunning)
            redraw();
        host_.bench_changed();
        return;
    }
    if (b == MouseButton::Right && exp.tool_kind == 0)
        right_select(X, Y);
}

void LabController::settle_drop()
{
    put_down_ = false;
    Experiment& exp = lab_.exp;
    const int k = exp.sel_kind, i = exp.sel_index;
    // What is dropped past the left or top edge of the workbench comes back
    // onto it, so that it can still be reached and clicked: an object's
    // centre, a tube's ends, an annotation's, a button's or a curve's place.
    auto back = [](int32_t v) { return v < 0 ? -v : 0; };
    // `back` gives the distance to shift by, so that linked things can be moved the same way, and
    // `onto` corrects a single coordinate. An x of -30 gives a shift of 30 and ends at 0.
    auto onto = [](int32_t& v) { v = std::max(v, 0); };
    if (k >= 101 && k <= 399 && exp.myrq.valid(i)) {
        if (exp.sel_part != 0 && k != RQ_MUK && k != RQ_PICOBJ)
            return; // a handle or a label moved, not the object
        RONGQI& r = exp.myrq[i];
        const int dx = back(r.x), dy = back(r.y);
        if (dx != 0 || dy != 0) {
            r.x += dx;
            r.y += dy;
            const std::string name = r.name;
            move_linked_rq(exp, name, dx, dy);
            move_dg_of(exp, name, dx, dy);
        }
        // A thermometer put into a vessel stands on its bottom.
        stand_thermometer(exp, i);
    } else if (k == OBJ_DG && exp.mydg.valid(i)) {
        DAOGUAN& d = exp.mydg[i];
        if (exp.sel_part == 1 || exp.sel_part == 2) {
            onto(exp.sel_part == 1 ? d.x1 : d.x2);
            onto(exp.sel_part == 1 ? d.y1 : d.y2);
        } else {
            // The whole tube is shifted by its leftmost and topmost end, so it keeps its length
            // and slope. Ends at x -20 and 30 become 0 and 50.
            const int dx = back(std::min(d.x1, d.x2)), dy = back(std::min(d.y1, d.y2));
            d.x1 += dx;
            d.x2 += dx;
            d.y1 += dy;
            d.y2 += dy;
        }
        // Correcting a coordinate may have moved an end, so the shape is lined up and the chain
        // brought along once more.
        tube_moved(exp, d);
    } else if (k == OBJ_ZHU_SHI && i >= 0 && i < kZhuShiSlots) {
        onto(exp.myzhu_shi_s[static_cast<size_t>(i)].x);
        onto(exp.myzhu_shi_s[static_cast<size_t>(i)].y);
    } else if (k == OBJ_BUTTON && i >= 0 && i < kButtonSlots) {
        onto(exp.mybutton[static_cast<size_t>(i)].x);
        onto(exp.mybutton[static_cast<size_t>(i)].y);
    } else if (k == OBJ_FUN_GRAPH && i >= 0 && i < kFunGraphSlots) {
        onto(exp.myfun_graph[static_cast<size_t>(i)].x);
        onto(exp.myfun_graph[static_cast<size_t>(i)].y);
    }
}

void LabController::show_drop(const DropFrame& f)
{
    const LabRect& box = f.box;
    const int w = box.right - box.left, h = box.bottom - box.top;
    // A box without width or height has nothing to show, and no bitmap of that size is made.
    if (w <= 0 || h <= 0)
        return;
    // The pixels under the drop are saved, the drop is drawn and shown, and the pixels are put
    // back, so a frame leaves no trace on the bench. The host has to show the frame in between,
    // while the drop is still there.
    Bitmap under(w, h);
    under.canvas().copy_rect(LabRect{0, 0, w, h}, bench_, box);
    Canvas& c = bench_.canvas();
    c.brush.color = f.fill;
    c.brush.style = BrushStyle::Solid;
    c.pen.color = f.outline;
    c.ellipse(box.left, box.top, box.right, box.bottom);
    host_.show_drop_frame(f);
    bench_.canvas().copy_rect(box, under, LabRect{0, 0, w, h});
}

void LabController::run_button_program(int k)
{
    // One program at a time: none starts while another runs or shows a box.
    if (run_held(lab_) || in_idle_)
        return;
    // While the program runs, and while a message box or question it shows
    // is open (their own event loops call the run loop), no step is taken,
    // and that time does not count.
    RunHold hold(lab_);
    // The program may replace the experiment: nothing is held across it.
    const int state_before = lab_.exp.run_state;
    // The variables are written out before the program runs and read back after it, even when it
    // failed.
    put_rq_vars(lab_.exp);
    zx z;
    // Programs are numbered from 1 and button slots from 0. A result of 0 means failure, with the
    // details in z.
    if (host_.exec_cx(lab_, k + 1, z) == 0)
        program_failed(z, state_before);
    const VarReadReport rep = get_rq_vars(lab_);
    // When a binding cannot be read back the experiment is stopped, and the message names the
    // first one that failed.
    if (!rep.ok) {
        lab_.exp.run_state = kStopped;
        Say(bad_binding_message(rep.first));
    }
}

void LabController::double_click()
{
    // The position comes from the last mouse event. Unlike mouse_up, this does not ask whether the
    // experiment runs, so a button's program can be started while it is stopped too.
    click_skip_ = 2;
    if (const int k = ButtonAt(lab_.exp, down_x_, down_y_, 0); k >= 0)
        run_button_program(k);
}

void LabController::right_select(int X, int Y)
{
    Experiment& exp = lab_.exp;
    // The old selection goes first, so a right click on empty bench leaves nothing selected.
    exp.sel_kind = exp.sel_index = exp.sel_part = 0;
    const Hit h = right_hit(X, Y);
    if (h.kind != 0) {
        exp.sel_kind = h.kind;
        exp.sel_index = h.index;
        exp.sel_part = h.part;
        redraw();
        host_.bench_changed();
        host_.popup(1);
        return;
    }
    // With nothing hit, a rubber band that has an area opens its own pop-up. Something on the
    // clipboard opens the object pop-up even without a selection.
    const auto& rb = exp.rubber_band;
    if (rb[0] != rb[2] && rb[1] != rb[3])
        host_.popup(2);
    if (lab_.exp.clip_kind != 0)
        host_.popup(1);
}

LabController::Hit LabController::right_hit(int X, int Y) const
{
    // Much like select_at, but without handle boxes, tube ends, corners or margins, since nothing
    // is dragged from here. The part is 0 except on a clamp, a ring or a label, and kind 0 means
    // that nothing was hit.
    const Experiment& exp = lab_.exp;
    if (const int t = find_dg_at(exp, X, Y); t >= 0)
        return {OBJ_DG, t, 0};
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (exp.myrq[i].kind == RQ_TIEJT)
            if (const int p = stand_part(exp.myrq[i], X, Y, false))
                return {RQ_TIEJT, i, p};
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (IsSlantedRod(exp.myrq[i]) && rod_hit(exp.myrq[i], X, Y))
            return {RQ_BOLB, i, 0};
    if (const int k = ButtonAt(exp, X, Y, 0); k >= 0)
        return {OBJ_BUTTON, k, 0};
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (PlainBody(exp.myrq[i]) && body_hit(exp.myrq[i], X, Y, 0))
            return {exp.myrq[i].kind, i, 0};
    // The blocks are searched completely before the stands, so a block wins where both lie under
    // the pointer.
    for (int kind : {RQ_MUK, RQ_TIEJT})
        for (int i = 0; i < exp.myrq_count(); ++i)
            if (exp.myrq[i].kind == kind && body_hit(exp.myrq[i], X, Y, 0))
                return {kind, i, 0};
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (PlainBody(exp.myrq[i]) && label_hit(exp.myrq[i], X, Y))
            return {exp.myrq[i].kind, i, 1};
    if (const int k = AnnotationAt(exp, X, Y); k >= 0)
        return {OBJ_ZHU_SHI, k, 0};
    if (const int k = CurveAt(exp, X, Y); k >= 0)
        return {OBJ_FUN_GRAPH, k, 0};
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (exp.myrq[i].kind == RQ_PICOBJ && body_hit(exp.myrq[i], X, Y, 0))
            return {RQ_PICOBJ, i, 0};
    return {};
}

// --- Cursor and hints ---------------------------------------------------------------------

void LabController::set_mouse_cursor(int X, int Y)
{
    // Tests the targets in select_at's order without touching the selection, so that the cursor
    // tells what a press would take. mouse_move has set the default cursor before, and it stays
    // when nothing is hit.
    const Experiment& exp = lab_.exp;
    const double z = exp.zoom;
    Cursor& c = ui_.cursor;
    auto corner_cursor = [&](int part) {
        // Corners 1 and 4 lie on one diagonal and 2 and 3 on the other, which decides the arrow.
        // Part 0 is the body away from the corners and gets the hand.
        return part == 1 || part == 4 ? Cursor::SizeNWSE : (part == 2 || part == 3 ? Cursor::SizeNESW : Cursor::HandPoint);
    };
    auto first_corner = [&](double l, double t, double r, double b) {
        auto near = [&](double cx, double cy) { return std::fabs(X - cx) < 4 && std::fabs(Y - cy) < 4; };
        if (near(l, t)) return 1;
        if (near(r, t)) return 2;
        if (near(l, b)) return 3;
        if (near(r, b)) return 4;
        return 0;
    };
    if (dispenser_box(X, Y)) {
        c = Cursor::HandPoint;
        return;
    }
    int end = 0;
    if (TubeEndAt(exp, X, Y, end) >= 0 || find_dg_at(exp, X, Y) >= 0) {
        c = Cursor::HandPoint;
        return;
    }
    // Clamps, rings and slanted rods share one loop, because they give the same cursor and their
    // order among themselves does not show.
    for (const RONGQI& r : exp.myrq)
        if ((r.kind == RQ_TIEJT && stand_part(r, X, Y, false)) || (IsSlantedRod(r) && rod_hit(r, X, Y))) {
            c = Cursor::HandPoint;
            return;
        }
    if (const int k = ButtonAt(exp, X, Y, 4); k >= 0) {
        const BUTTON& bt = exp.mybutton[static_cast<size_t>(k)];
        const int hw = bt.w / 2, hh = bt.h / 2;
        c = corner_cursor(first_corner(bt.x - hw, bt.y - hh, bt.x + hw, bt.y + hh));
        return;
    }
    for (const RONGQI& r : exp.myrq)
        if (PlainBody(r) && body_hit(r, X, Y, 0)) {
            c = Cursor::HandPoint;
            return;
        }
    auto sized = [&](int kind) {
        for (const RONGQI& r : exp.myrq)
            if (r.kind == kind && body_hit(r, X, Y, 4)) {
                const double hw = r.pic_w * 0.5 * z, hh = r.pic_h * 0.5 * z;
                c = corner_cursor(first_corner(r.x - hw, r.y - hh, r.x + hw, r.y + hh));
                return true;
            }
        return false;
    };
    if (sized(RQ_MUK))
        return;
    for (const RONGQI& r : exp.myrq)
        if ((r.kind == RQ_TIEJT && body_hit(r, X, Y, 0)) || (PlainBody(r) && label_hit(r, X, Y))) {
            c = Cursor::HandPoint;
            return;
        }
    if (AnnotationAt(exp, X, Y) >= 0 || CurveAt(exp, X, Y) >= 0) {
        c = Cursor::HandPoint;
        return;
    }
    // The last target, so whether it was hit no longer matters.
    sized(RQ_PICOBJ);
}

LabController::Hit LabController::hint_target(int X, int Y, std::string* text) const
{
    // Finds what the pointer is on, for the hint. `text` may be null when the caller wants the
    // target alone, as hint_changed does, so it is tested before each use.
    const Experiment& exp = lab_.exp;
    if (const int t = find_dg_at(exp, X, Y); t >= 0) {
        if (text)
            *text = "导管";
        return {OBJ_DG, t, 0};
    }
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (exp.myrq[i].kind == RQ_TIEJT)
            if (const int p = stand_part(exp.myrq[i], X, Y, true)) {
                if (text)
                    *text = p == 1 ? "铁夹" : "铁圈";
                return {RQ_TIEJT, i, p};
            }
    for (int i = 0; i < exp.myrq_count(); ++i) {
        const RONGQI& r = exp.myrq[i];
        // Everything but the stands is tested by its box here, slanted rods, blocks and picture
        // objects included. Stands come afterwards, so what they hold is named first.
        if (r.kind != RQ_TIEJT && body_hit(r, X, Y, 0)) {
            if (text) {
                *text = KindName(r.kind);
                // The kinds listed here show their name alone. Others get the capacity without its
                // fraction, so kind 102 with 250.0 reads "烧杯 250ml".
                if (r.kind != 204 && r.kind != 302 && r.kind != 311 && r.kind != 316 && r.kind != 318)
                    *text += std::to_string(static_cast<long long>(std::trunc(r.capacity))) + "ml";
            }
            return {r.kind, i, 0};
        }
    }
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (exp.myrq[i].kind == RQ_TIEJT && body_hit(exp.myrq[i], X, Y, 0)) {
            if (text)
                *text = "铁架台";
            return {RQ_TIEJT, i, 0};
        }
    if (const int k = AnnotationAt(exp, X, Y); k >= 0) {
        if (text)
            *text = "注释";
        return {OBJ_ZHU_SHI, k, 0};
    }
    if (const int k = CurveAt(exp, X, Y); k >= 0) {
        if (text)
            *text = "曲线对象";
        return {OBJ_FUN_GRAPH, k, 0};
    }
    return {};
}

std::string LabController::hint_text(int X, int Y)
{
    // The handle boxes get no hint, and the cursor is left as it is.
    if (dispenser_box(X, Y))
        return {};
    std::string text;
    int end = 0;
    // The ends are asked for separately, because they answer up to 3 pixels to each side of the
    // end point and hint_target does not test them.
    if (TubeEndAt(lab_.exp, X, Y, end) >= 0) {
        ui_.cursor = Cursor::HandPoint;
        return "导管";
    }
    // hint_target fills in the text as it finds the target. With nothing under the pointer the
    // text stays empty and the cursor unchanged.
    if (hint_target(X, Y, &text).kind != 0)
        ui_.cursor = Cursor::HandPoint;
    return text;
}

bool LabController::hint_changed(int X, int Y)
{
    // True when the pointer has passed to another target, or from one to empty bench, so the hint
    // need not be renewed while it stays on the same thing. Kind, index and part are compared, so
    // going from a stand's clamp to its ring counts as a change.
    const Hit h = hint_target(X, Y, nullptr);
    const std::array<int32_t, 3> target{h.kind, h.index, h.part};
    if (target == hint_key_)
        return false;
    hint_key_ = target;
    return true;
}

} // namespace tesmora::lab
