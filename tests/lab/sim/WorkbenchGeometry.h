// Apparatus placed as reactbench's window places it, without its pictures:
// the working picture sizes by kind, variant and pour state come from a
// table (the sizes of the shipped pictures, but set here), positions are
// given at zoom 1 and scaled by the workbench's zoom, and new objects get
// the window's creation defaults (capacities, taps, glass rod ends, stand
// heights). Shared by the geometry tests and the benchmarks, with a way to
// put species into what was placed.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "lab/sim/Experiment.h"
#include "lab/sim/Kinds.h"

namespace tesmora::benchkit {

using namespace tesmora::lab;

struct PictureRow {
    int kind;
    int variant; // kAny: every variant
    int pour_state;
    int w, h;
};
inline constexpr int kAny = -1;

// Working picture sizes at zoom 1 by kind, variant and pour state (2: the
// tilted picture).
inline constexpr PictureRow kPictureSizes[] = {
    {RQ_SG, 0, 0, 16, 96},      {RQ_SG, 45, 0, 80, 80},     {RQ_SG, 97, 0, 98, 26},    {RQ_SG, kAny, 2, 98, 15},
    {RQ_SB, 100, 0, 40, 46},    {RQ_SB, 200, 0, 54, 58},    {RQ_SB, 500, 0, 74, 82},   {RQ_SB, 100, 2, 48, 36},
    {RQ_SB, 200, 2, 60, 47},    {RQ_SB, 500, 2, 84, 69},    {RQ_ZXP, 100, 0, 42, 58},  {RQ_ZXP, 250, 0, 58, 76},
    {RQ_ZXP, 100, 2, 72, 55},   {RQ_ZXP, 250, 2, 94, 75},   {RQ_YDSP, kAny, 0, 46, 90}, {RQ_YDSP, kAny, 2, 100, 61},
    {RQ_PDSP, kAny, 0, 44, 86}, {RQ_PDSP, kAny, 2, 96, 60}, {RQ_BLG, kAny, 0, 108, 16}, {RQ_BLG, kAny, 2, 17, 97},
    {RQ_JQP, kAny, kAny, 40, 62}, {RQ_UXG, kAny, 0, 46, 86}, {RQ_ZFM, kAny, 0, 40, 16}, {RQ_ZFM, kAny, 2, 23, 39},
    {RQ_GKP, kAny, 0, 32, 56},  {RQ_GKP, kAny, 2, 59, 36},  {RQ_XKP, kAny, 0, 32, 58}, {RQ_XKP, kAny, 2, 62, 36},
    {RQ_JTDG, 1, 0, 14, 88},    {RQ_JTDG, kAny, 0, 16, 92}, {RQ_SSDDG, kAny, 0, 24, 232},
    {RQ_JSDDG, kAny, 0, 24, 232}, {RQ_LD, kAny, 0, 44, 58}, {RQ_CJLD, kAny, 0, 28, 100}, {RQ_FYLD, kAny, 0, 36, 120},
    {RQ_SHUIC, kAny, 0, 160, 64}, {RQ_TIEJT, 0, 0, 110, 230}, {RQ_TIEJT, 1, 0, 56, 230}, {RQ_JIUJD, kAny, 0, 48, 70},
    {RQ_WENDJ, kAny, 0, 14, 132}, {RQ_BOLB, 1, 0, 6, 124},   {RQ_BOLB, 2, 0, 44, 116}, {RQ_MUK, kAny, 0, 35, 30},
    {RQ_PICOBJ, kAny, 0, 100, 100},
};

inline bool has_picture(int kind)
{
    for (const PictureRow& r : kPictureSizes)
        if (r.kind == kind)
            return true;
    return false;
}

// A variant or pour state without a picture of its own takes the kind's
// first picture; a kind without any, 10 x 10.
inline std::pair<int, int> PictureSize(int kind, int variant, int pour_state)
{
    for (const PictureRow& r : kPictureSizes)
        if (r.kind == kind && (r.variant == kAny || r.variant == variant) &&
            (r.pour_state == kAny || r.pour_state == (pour_state == 2 ? 2 : 0)))
            return {r.w, r.h};
    for (const PictureRow& r : kPictureSizes)
        if (r.kind == kind)
            return {r.w, r.h};
    return {10, 10};
}

// A coordinate at zoom 1 on a bench at zoom z.
inline int32_t At(double v, double z)
{
    return static_cast<int32_t>(std::trunc(v * z));
}

// The capacity of a new object, in ml; the variant for the vessels sized by
// it.
inline double DefaultCapacity(int kind, int variant)
{
    switch (kind) {
    case RQ_SG: return 20;
    case RQ_SB: case RQ_ZXP: return variant;
    case RQ_YDSP: case RQ_PDSP: return 100;
    case RQ_BLG: return 10;
    case RQ_JQP: return 250;
    case RQ_UXG: return 50;
    case RQ_ZFM: return 50;
    case RQ_GKP: case RQ_XKP: return 250;
    case RQ_JTDG: return 5;
    case RQ_SSDDG: case RQ_JSDDG: return 50;
    case RQ_LD: case RQ_CJLD: return 50;
    case RQ_FYLD: return 100;
    case RQ_SHUIC: return 3000;
    default: return 0;
    }
}

// A new object of this kind and variant centred at (x, y) at zoom 1, with
// the window's creation defaults; null when the table of objects is full.
inline RONGQI* place_object(Experiment& exp, int kind, int variant, double x, double y, int pour_state = 0)
{
    RONGQI* r = create_rq(exp);
    if (!r)
        return nullptr;
    const double z = exp.zoom;
    r->kind = kind;
    r->variant = variant;
    r->pour_state = pour_state;
    r->x = At(x, z);
    r->y = At(y, z);
    const auto [w, h] = PictureSize(kind, variant, pour_state);
    r->pic_w = w;
    r->pic_h = h;
    r->capacity = DefaultCapacity(kind, variant);
    switch (kind) {
    case RQ_GKP: case RQ_XKP: case RQ_JTDG: case RQ_SSDDG: case RQ_JSDDG: case RQ_FYLD: case RQ_SHUIC:
        r->tap() = 1;
        break;
    case RQ_TIEJT:
        r->clamp = 1;
        r->clamp_h = 120;
        r->ring_h = 80;
        break;
    case RQ_BOLB:
        if (variant == 2)
            r->mouth = {1 - w / 2, -(h / 2), w / 2 - 1, h / 2};
        else
            r->mouth = {0, -(h / 2), 0, h / 2};
        break;
    default: break;
    }
    return r;
}

// A tube of this shape between two points at zoom 1; null when the table
// of tubes is full.
inline DAOGUAN* place_tube(Experiment& exp, int shape, double x1, double y1, double x2, double y2)
{
    DAOGUAN* d = create_dg(exp);
    if (!d)
        return nullptr;
    const double z = exp.zoom;
    d->shape = shape;
    d->x1 = At(x1, z);
    d->y1 = At(y1, z);
    d->x2 = At(x2, z);
    d->y2 = At(y2, z);
    return d;
}

// Sets object r's amount of a species in mol, appending the species when r
// lacks it; nothing when r's list is full.
inline void put_species(RONGQI& r, const std::string& name, double mol)
{
    int k = find_rq_yp(r, name);
    if (k < 0)
        k = append_rq_yp(r, name);
    if (k >= 0)
        r.yp_mol[static_cast<size_t>(k)] = mol;
}

} // namespace tesmora::benchkit
