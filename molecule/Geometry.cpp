/*
 * Turns, measures and lays out points around bonds: float vectors are widened to double, worked on
 * there and narrowed back for the result. Rotations go through RotateQ, which carries the axis
 * onto +z, turns and carries it back; the three points on a circle reuse the second half of that
 * path. DihedralAngle chains the public functions, from plane normals over an unsigned angle to a
 * trial rotation that settles the sign. No state is kept between calls, and lengths are tested
 * before they divide, so degenerate input ends in a fixed value or the unchanged point.
 */
#include "molecule/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesmora {

namespace {

// The computations run in double and are stored as float at the end.
struct D3 {
    // Double keeps squared lengths in range: a float component of 1e30 squares to 1e60, beyond the
    // 32-bit limit of about 3.4e38, and one of 1e-30 would square to zero in float.
    double x, y, z;
};

D3 Wide(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 Narrow(D3 v) { return {float(v.x), float(v.y), float(v.z)}; }
D3 Add(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 Scale(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double DotD(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 CrossD(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double LengthD(D3 a) { return std::sqrt(DotD(a, a)); }
D3 Midpoint(D3 a, D3 b) { return Scale(Add(a, b), 0.5); }

// Below this y-z length a direction counts as lying along the x axis and the
// turn about the x axis is skipped.
constexpr double kAlongX = 0.00001;

// Rotation of q about the direction d (through the origin) by t. d must not be
// zero. The turns carry d onto +z, turn about z and carry it back.
D3 RotateQ(D3 d, D3 q, double t)
{
    const double len = LengthD(d);
    const double s = std::sqrt(d.y * d.y + d.z * d.z);
    // l and m act as sine and cosine of one turn, with l*l + m*m = 1. For d = (3, 0, 4) they are
    // -0.6 and 0.8: the first turn leaves d as it is, the second takes it to (0, 0, 5).
    const double l = -d.x / len;
    const double m = s / len;
    double x = q.x, y = q.y, z = q.z;
    // Turn about x that brings d into the x-z plane (its y becomes 0, its z becomes s). The terms
    // divide by s, hence the skip when s is close to zero.
    if (s > kAlongX) {
        const double y1 = y * d.z / s - z * d.y / s;
        const double z1 = y * d.y / s + z * d.z / s;
        y = y1;
        z = z1;
    }
    {
        const double x1 = x * m + z * l;
        const double z1 = z * m - x * l;
        x = x1;
        z = z1;
    }
    {
        // The turn proper, right-handed: with d = (0, 0, 1) and t = pi/2, q = (1, 0, 0) becomes
        // (0, 1, 0).
        const double c = std::cos(t), sn = std::sin(t);
        const double x1 = x * c - y * sn;
        const double y1 = x * sn + y * c;
        x = x1;
        y = y1;
    }
    {
        // From here the two carrying turns are undone in reverse order, each with the sign of its
        // sine flipped.
        const double x1 = x * m - z * l;
        const double z1 = z * m + x * l;
        x = x1;
        z = z1;
    }
    // Must use the same test as the first turn; applying one without the other would leave the
    // result tilted about x.
    if (s > kAlongX) {
        const double y1 = y * d.z / s + z * d.y / s;
        const double z1 = -y * d.y / s + z * d.z / s;
        y = y1;
        z = z1;
    }
    return {x, y, z};
}

} // namespace

float Dot(Vec3 a, Vec3 b) { return float(DotD(Wide(a), Wide(b))); }
Vec3 Cross(Vec3 a, Vec3 b) { return Narrow(CrossD(Wide(a), Wide(b))); }
float Length(Vec3 v) { return float(LengthD(Wide(v))); }

Vec3 UnitOrZero(Vec3 v)
{
    const D3 w = Wide(v);
    const double len = LengthD(w);
    // Written as a negated comparison so that a NaN length also takes the zero branch.
    if (!(len > 1e-12))
        return {0, 0, 0};
    return Narrow(Scale(w, 1.0 / len));
}

bool NearlyEqual(Vec3 a, Vec3 b, float tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

Vec3 PlaneAxis(Vec3 reference, Vec3 bond)
{
    const D3 u = Wide(bond);
    const double bondLength = LengthD(u);
    if (!(bondLength > 0))
        return {0, 0, 0};
    // Parallel when the cross product is tiny against the product of lengths.
    auto usable = [&](D3 r, D3* axis) {
        const D3 n = CrossD(r, u);
        const double scale = LengthD(r) * bondLength;
        // The cross product's length over the product of lengths is the sine of the angle, so the
        // test does not depend on scale; 1e-4 is about 0.006 degrees.
        if (scale > 0 && LengthD(n) > 1e-4 * scale) {
            *axis = n;
            return true;
        }
        return false;
    };
    D3 axis{};
    // The order matters: a bond along z defeats the second candidate, and the third then gives an
    // axis along x. The result is not normalised.
    if (usable(Wide(reference), &axis) || usable({0, 0, 1}, &axis) || usable({0, 1, 0}, &axis))
        return Narrow(axis);
    return {0, 0, 0};
}

std::array<Vec3, 3> ThreePointsAroundAxis(Vec3 direction, Vec3 centre, float radius)
{
    D3 d = Wide(direction);
    double len = LengthD(d);
    if (!(len > 0)) {
        d = {0, 0, 1};
        len = 1;
    }
    // These are the factors of RotateQ. The circle starts around +z, so just its two carrying-back
    // turns are needed. With direction (0, 0, 1), centre 0 and radius 2 nothing tilts, and the
    // points are (2, 0, 0), (-1, 1.73, 0) and (-1, -1.73, 0).
    const double s = std::sqrt(d.y * d.y + d.z * d.z);
    const double l = -d.x / len;
    const double m = s / len;
    const double a1 = 2.0 * std::numbers::pi / 3.0;
    const double a2 = 4.0 * std::numbers::pi / 3.0;
    const double r = radius;
    const D3 start[3] = {{r, 0, 0}, {r * std::cos(a1), r * std::sin(a1), 0}, {r * std::cos(a2), r * std::sin(a2), 0}};
    std::array<Vec3, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const D3 p = start[i];
        double x = p.x * m - p.z * l;
        double y = p.y;
        double z = p.x * l + p.z * m;
        if (s > kAlongX) {
            const double y1 = y * d.z / s + z * d.y / s;
            const double z1 = -y * d.y / s + z * d.z / s;
            y = y1;
            z = z1;
        }
        out[i] = Narrow(Add({x, y, z}, Wide(centre)));
    }
    return out;
}

Vec3 RotateAboutDirection(Vec3 direction, Vec3 axisPoint, Vec3 point, float angle)
{
    const D3 d = Wide(direction);
    // RotateQ divides by the axis length, so a zero direction has to leave here.
    if (!(LengthD(d) > 0))
        return point;
    const D3 a = Wide(axisPoint);
    return Narrow(Add(RotateQ(d, Sub(Wide(point), a), angle), a));
}

Vec3 RotateAboutAxis(Vec3 axisPoint, Vec3 direction, Vec3 point, float angle)
{
    return RotateAboutDirection(direction, axisPoint, point, angle);
}

Vec3 RotateVector(Vec3 direction, Vec3 base, Vec3 vector, float angle)
{
    // Turning the point base + vector about the line through base is the same
    // as turning the vector about the origin.
    (void)base;
    const D3 d = Wide(direction);
    if (!(LengthD(d) > 0))
        return vector;
    return Narrow(RotateQ(d, Wide(vector), angle));
}

Vec3 UnitFromMidpoint(Vec3 p1, Vec3 p2, Vec3 p3)
{
    const D3 w = Sub(Wide(p3), Midpoint(Wide(p1), Wide(p2)));
    const double len = LengthD(w);
    if (!(len > 0))
        return {0, 0, 0};
    return Narrow(Scale(w, 1.0 / len));
}

Vec3 PlaneNormal(Vec3 p1, Vec3 p2, Vec3 p3)
{
    const D3 a = Wide(p1);
    const D3 n = CrossD(Sub(Wide(p2), a), Sub(Wide(p3), a));
    const double q = DotD(n, n);
    // The negative factor turns (p2 - p1) x (p3 - p1) into the promised order: for (0,0,0),
    // (1,0,0), (0,1,0) the result is (0, 0, -1). Swapping p2 and p3 flips the normal, which
    // DihedralAngle relies on.
    if (q > 0.00001)
        return Narrow(Scale(n, -1.0 / std::sqrt(q)));
    return Narrow(Scale(n, -1.0));
}

float AngleBetween(Vec3 u, Vec3 v)
{
    const D3 a = Wide(u);
    const double q = DotD(a, a);
    if (!(q * q > 0.00001))
        return 0;
    // Rounding can push the quotient of two parallel unit vectors just past 1, where acos would
    // give NaN; the clamp prevents that. Since q is |u| squared, the result is the true angle when
    // both vectors have the same length.
    const double c = std::clamp(DotD(a, Wide(v)) / q, -1.0, 1.0);
    return float(std::acos(c));
}

DoubleBondSticks DoubleBondSegments(Vec3 p1, Vec3 p2, float width)
{
    const D3 a = Wide(p1);
    const D3 b = Wide(p2);
    D3 along = Sub(b, a);
    const double length = LengthD(along);
    D3 unit{1, 0, 0};
    if (length > 0)
        unit = Scale(along, 1.0 / length);
    else
        along = unit; // a bond of zero length: sticks of zero length beside it
    // The plane of the two sticks goes through a helper point beside the bond;
    // a bond parallel to the first helper offset takes the second.
    const D3 helpers[2] = {{5, 5, 5}, {5, -5, 5}};
    D3 normal{0, 0, 1};
    for (const D3& h : helpers) {
        const D3 m = Add(Midpoint(a, b), h);
        const D3 side = Sub(m, a);
        const D3 n = CrossD(along, side);
        const double nl = LengthD(n);
        // Fails for a bond along (1, 1, 1), and also when the first helper lands on p1, as with p2
        // - p1 = (-10, -10, -10); the second helper then decides the plane.
        if (nl > 1e-6 * LengthD(along) * LengthD(side)) {
            normal = Scale(n, 1.0 / nl);
            break;
        }
    }
    // A unit vector across the bond, within the helper's plane. For a bond from the origin to (10,
    // 0, 0) with width 2.5, k is 1 and s is (0, -0.71, -0.71), so F runs from (0, -0.71, -0.71) to
    // (10, -0.71, -0.71) and G on the opposite side.
    const D3 s = CrossD(unit, normal);
    const double k = 0.2 * double(width) + 0.5;
    const D3 f1 = Add(a, Scale(s, k));
    const D3 g1 = Sub(a, Scale(s, k));
    const D3 f2 = Add(f1, Scale(unit, length));
    const D3 g2 = Add(g1, Scale(unit, length));
    return {Narrow(f1), Narrow(g1), Narrow(f2), Narrow(g2)};
}

float DihedralAngle(Vec3 a1, Vec3 a2, Vec3 b, Vec3 c, Vec3 e1, Vec3 e2)
{
    const D3 bc = Sub(Wide(b), Wide(c));
    const double len = LengthD(bc);
    if (!(len > 0))
        return 0;
    const Vec3 midA = Narrow(Midpoint(Wide(a1), Wide(a2)));
    const Vec3 midE = Narrow(Midpoint(Wide(e1), Wide(e2)));
    // The second normal takes b and c in swapped order, so the two agree when the midpoints lie on
    // opposite sides of the bond. With b = (10,0,0), c = 0 and midA = (15,5,0), midE = (-5,-5,0)
    // gives angle 0 and midE = (-5,5,0) gives pi.
    const Vec3 n1 = PlaneNormal(midA, b, c);
    const Vec3 n2 = PlaneNormal(midE, c, b);
    const float angle = AngleBetween(n1, n2);
    const Vec3 x = Narrow(Scale(bc, 1.0 / len));
    // acos yields no sign, so the positive turn is tried on e1 and e2; if their plane does not
    // then match n1, the turn has to go the other way.
    const Vec3 r1 = RotateAboutAxis(c, x, e1, angle);
    const Vec3 r2 = RotateAboutAxis(c, x, e2, angle);
    const Vec3 n3 = PlaneNormal(Narrow(Midpoint(Wide(r1), Wide(r2))), c, b);
    if (NearlyEqual(n3, n1, 0.001f))
        return angle;
    return -angle;
}

bool IsOppositeDirection(Vec3 u, Vec3 v)
{
    return std::fabs(u.x + v.x) < 0.01f && std::fabs(u.y + v.y) < 0.01f && std::fabs(u.z + v.z) < 0.01f;
}

bool IsDoubleBondDirection(const AtomRecord& record, Vec3 direction)
{
    bool hasDouble = false;
    for (const NeighbourSlot& slot : record.slots)
        hasDouble = hasDouble || slot.bondOrder == kDouble;
    if (!hasDouble)
        return false;
    // The first match in this order fixes which slot is left out of the search for a single bond,
    // so changing the order can change the answer when two slots share a direction.
    static constexpr int kOrder[4] = {0, 2, 3, 1};
    int found = -1;
    for (int i : kOrder) {
        if (NearlyEqual(record.slots[i].direction, direction, 0.0001f)) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return false;
    // A record with two double bonds and no single bond ends in false here.
    for (int i = 0; i < kSlotsPerRecord; ++i)
        if (i != found && record.slots[i].bondOrder == kSingle)
            return true;
    return false;
}

} // namespace tesmora
