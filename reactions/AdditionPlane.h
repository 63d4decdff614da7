// The turning axis of the additions that reshape an atom within the plane of
// the reacting bond and a reference point: the plane's normal, with a defined
// axis when the three points give no plane.
#pragma once

#include "molecule/Geometry.h"

#include <cmath>

namespace tesmora {

// The unit normal of the plane through p1, p2 and p3, oriented as PlaneNormal
// orients it ((p3 - p1) x (p2 - p1)). When the three points lie on one line
// (or nearly: the sine of the angle at p1 below 0.001), or two of them
// coincide, the plane is undefined and a unit vector perpendicular to the line
// p2 -> p3 serves instead, chosen from the coordinate axis least aligned with
// that line; so a reference point on the bond line never gives a zero or NaN
// axis. Zero only when p2 and p3 coincide as well as lying on p1's line.
inline Vec3 SteadyPlaneNormal(Vec3 p1, Vec3 p2, Vec3 p3)
{
    const Vec3 u = p2 - p1;
    const Vec3 v = p3 - p1;
    const Vec3 c = Cross(v, u);
    const float cross = Length(c);
    const float scale = Length(u) * Length(v);
    if (std::isfinite(cross) && cross * cross > 0.00001f && cross > 0.001f * scale)
        return PlaneNormal(p1, p2, p3);

    Vec3 line = p3 - p2;
    if (Length(line) <= 0.0001f)
        line = Length(u) > Length(v) ? u : v;
    const float ax = std::fabs(line.x), ay = std::fabs(line.y), az = std::fabs(line.z);
    Vec3 axis{0, 0, 1};
    if (ax <= ay && ax <= az)
        axis = Vec3{1, 0, 0};
    else if (ay <= az)
        axis = Vec3{0, 1, 0};
    return UnitOrZero(Cross(line, axis));
}

} // namespace tesmora
