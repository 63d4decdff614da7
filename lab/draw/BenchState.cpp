/*
 * Decides whether the workbench has to be painted again. One function folds what the painters show
 * into a single number to compare with that of the last picture; another looks for things that
 * move by themselves while that state stands still. The digest walks the records through
 * visit_fields, with add_record and add_field calling each other down to plain values. The order
 * of the additions is part of the result.
 */
#include "lab/draw/BenchState.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "lab/draw/RqDrawing.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/Particles.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SafeTrunc.h"
#include "platform/Digest.h"

namespace tesmora::lab {

namespace {

using platform::Digest;

// Tells arrays from the other class types, which add_field would hand to visit_fields.
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

bool left_out(std::string_view name)
{
    return std::find(std::begin(kRqFieldsNotDrawn), std::end(kRqFieldsNotDrawn), name) != std::end(kRqFieldsNotDrawn);
}

// Feeds one field: a value, a text, the lines of a text, an array (a
// species array of an object only as far as `species`), or a nested
// record with all its fields.
template <class T>
void add_field(Digest& d, const T& f, int species);

template <class R>
void add_record(Digest& d, const R& r, int species = -1)
{
    visit_fields(r, [&](std::string_view name, const auto& field) {
        // The list applies to apparatus objects alone; a field of the same name in another record
        // still counts.
        if constexpr (std::is_same_v<R, RONGQI>) {
            if (left_out(name))
                return;
        }
        add_field(d, field, species);
    });
}

template <class T>
void add_field(Digest& d, const T& f, int species)
{
    if constexpr (std::is_same_v<T, std::string>) {
        d.add(f);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        // The count goes in first, so that where one list ends and the next field begins stays
        // part of the input.
        d.add(f.size());
        for (const std::string& s : f)
            d.add(s);
    } else if constexpr (IsArray<T>::value) {
        // A species array is known by its length kRqYpMax, not by its name. With species 3,
        // entries 0 to 2 go in; with -1 the whole array does.
        const size_t n = species >= 0 && f.size() == static_cast<size_t>(kRqYpMax) ? static_cast<size_t>(species)
                                                                                   : f.size();
        for (size_t k = 0; k < n; ++k)
            add_field(d, f[k], -1);
    } else if constexpr (std::is_class_v<T>) {
        add_record(d, f);
    } else {
        d.add(f);
    }
}

bool names_a_variable(const std::vector<std::string>& lines)
{
    // A brace that names no variable merely brings the variables' values into the digest and costs
    // some extra repaints.
    for (const std::string& l : lines)
        if (l.find('{') != std::string::npos)
            return true;
    return false;
}

} // namespace

bool mouse_over_button(const BUTTON& b, LabPoint m)
{
    // The button's x and y are its centre. For x 100 and w 40 the sides are 80 and 120, and as the
    // edges do not count, columns 81 to 119 hit.
    const int L = safe_trunc(1.0 * b.x - b.w / 2), R = safe_trunc(1.0 * b.x + b.w / 2),
              T = safe_trunc(1.0 * b.y - b.h / 2), B = safe_trunc(1.0 * b.y + b.h / 2);
    return L < m.x && m.x < R && T < m.y && m.y < B;
}

uint64_t drawn_state_digest(const Laboratory& lab, LabPoint mouse)
{
    const Experiment& exp = lab.exp;
    Digest d;
    d.add(exp.zoom);
    d.add(exp.run_state);
    d.add(exp.bl_digits);
    d.add(exp.sel_kind);
    d.add(exp.sel_index);
    d.add(exp.sel_part);
    for (int32_t v : exp.rubber_band)
        d.add(v);
    d.add(lab.ground_color);
    d.add(lab.water_color);
    d.add(lab.lib.revision);
    bool variables_shown = false;
    const int n = exp.myrq_count();
    d.add(n);
    for (int i = 0; i < n; ++i) {
        const RONGQI& r = exp.myrq[i];
        add_record(d, r, species_count(r));
        // What the painters take from the object's listed equations (left
        // out above): an indicator shows the pH its vessel's equilibria
        // settle to as they apply them, and a solid one of them forms on
        // another coats it. They are as they were while it keeps its
        // revision.
        d.add(r.revision);
        d.add(r.pic_w);
        d.add(r.pic_h);
        variables_shown = variables_shown || names_a_variable(r.label.lines);
    }
    const int m = exp.dg_count();
    d.add(m);
    for (int j = 0; j < m; ++j)
        add_record(d, exp.mydg[j]);
    for (const ZHU_SHI_S& z : exp.myzhu_shi_s) {
        // The flag goes in even for an unused slot, so that emptying a slot changes the digest
        // while its leftover contents do not.
        d.add(z.used);
        if (!z.used)
            continue;
        add_record(d, z);
        variables_shown = variables_shown || names_a_variable(z.lines);
    }
    for (const BUTTON& b : exp.mybutton) {
        d.add(b.used);
        if (!b.used)
            continue;
        add_record(d, b);
        // Only the yes or no goes in, so moving the mouse across the empty bench leaves the digest
        // as it was.
        d.add(mouse_over_button(b, mouse));
        variables_shown = variables_shown || b.caption.find('{') != std::string::npos;
    }
    for (const FUN_GRAPH& g : exp.myfun_graph) {
        d.add(g.used);
        if (g.used)
            add_record(d, g);
    }
    // Comes after the loops that set variables_shown; without a text naming a variable, changing
    // values cause no repaint.
    if (variables_shown)
        for (int v = 0; v < exp.allbl.count; ++v)
            d.add(exp.allbl.items[static_cast<size_t>(v)].current);
    return d.value();
}

bool bench_animates(const Laboratory& lab)
{
    const Experiment& exp = lab.exp;
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        const RONGQI& r = exp.myrq[i];
        if (r.kind == RQ_JIUJD && r.capped != 1)
            return true; // the flame flickers
        if (r.qiti_new > 0 || r.buble_acc >= 1.0 || r.escape_acc >= 1.0)
            return true;
        // Without this the last particles would stay on screen after they are gone, since no
        // further picture would wipe them.
        if (const RqDrawing* d = rq_drawing(r); d && d->particles_shown)
            return true; // the picture still shows them where they were
        if (const TBuble* b = r.rq_buble.get()) {
            for (const Buble& u : b->bubles())
                if (u.life > 0)
                    return true;
        }
        if (const TDeposit* dep = r.rq_deposit.get(); dep && dep->count() > 0)
            return true;
        for (int k = 0; k < species_count(r); ++k)
            if (r.guti_new[static_cast<size_t>(k)] != 0)
                return true;
    }
    const int m = exp.dg_count();
    for (int j = 0; j < m; ++j)
        if (exp.mydg[j].buble_acc >= 1.0)
            return true;
    return false;
}

} // namespace tesmora::lab
