// Vector geometry shared by the structure engine, the scene builders, the
// rotation about a bond and the reactions. Points and vectors are Vec3 (three
// 32-bit floats); angles are in radians. Vector arguments keep a fixed order
// that matters: RotateAboutDirection and RotateAboutAxis take the same
// arguments with the first two swapped. No function produces NaN from finite
// input: degenerate cases have defined results (see each function).
#pragma once

#include "molecule/MoleculeTypes.h"

#include <array>

namespace tesmora {

// ---- Small vector helpers -------------------------------------------------

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 v);
// v / |v|, or (0, 0, 0) when v has (nearly) zero length.
Vec3 UnitOrZero(Vec3 v);
// Componentwise |a - b| < tolerance on each axis.
bool NearlyEqual(Vec3 a, Vec3 b, float tolerance);

// An axis perpendicular to the plane of `reference` and `bond`: reference x bond.
// When the two are (nearly) parallel or one is zero the plane is undefined, and
// a fixed fallback is used instead: (0, 0, 1) x bond, or (0, 1, 0) x bond when
// the bond lies along z. Zero only when `bond` is zero.
Vec3 PlaneAxis(Vec3 reference, Vec3 bond);

// ---- The geometry of the model ---------------------------------------------

// Three points on the circle of radius r around `centre` in the plane
// perpendicular to `direction`, 120 degrees apart. The z axis is carried onto
// the direction by a turn in the x-z plane and then (unless the direction lies
// along x) one in the y-z plane; the points start at 0, 120 and 240 degrees in
// the x-y plane. A zero direction is taken as (0, 0, 1).
std::array<Vec3, 3> ThreePointsAroundAxis(Vec3 direction, Vec3 centre, float radius);

// `point` turned by `angle` about the line through `axisPoint` along
// `direction` (right-handed). A zero direction leaves the point unchanged.
Vec3 RotateAboutDirection(Vec3 direction, Vec3 axisPoint, Vec3 point, float angle);

// The same rotation with the first two arguments swapped.
Vec3 RotateAboutAxis(Vec3 axisPoint, Vec3 direction, Vec3 point, float angle);

// `vector` turned by `angle` about `direction` through the origin; the base
// takes no part in the result.
Vec3 RotateVector(Vec3 direction, Vec3 base, Vec3 vector, float angle);

// Unit vector from the midpoint of p1 and p2 to p3; (0, 0, 0) when p3 is the
// midpoint.
Vec3 UnitFromMidpoint(Vec3 p1, Vec3 p2, Vec3 p3);

// Unit normal (p3 - p1) x (p2 - p1) of the plane through the points; when the
// squared length of the cross product is at most 0.00001 it is returned
// without normalisation (zero for three points on a line).
Vec3 PlaneNormal(Vec3 p1, Vec3 p2, Vec3 p3);

// acos((u . v) / |u|^2), the quotient clamped to -1..1; 0 when |u|^4 is at
// most 0.00001. Only the first vector's length divides.
float AngleBetween(Vec3 u, Vec3 v);

// The two parallel sticks drawing a double bond from p1 to p2: F1-F2 and
// G1-G2, each 0.2 width + 0.5 away from the bond. Laid out as twelve floats
// F1, G1, F2, G2.
struct DoubleBondSticks {
    Vec3 f1, g1, f2, g2;
};
static_assert(sizeof(DoubleBondSticks) == 12 * sizeof(float));
DoubleBondSticks DoubleBondSegments(Vec3 p1, Vec3 p2, float width);

// Signed angle that turns the pair e1, e2 about the axis through c along
// b - c into the plane of the bond b-c and the midpoint of a1 and a2, on the
// far side of the bond. 0 when b and c coincide.
float DihedralAngle(Vec3 a1, Vec3 a2, Vec3 b, Vec3 c, Vec3 e1, Vec3 e2);

// True when |u + v| < 0.01 on each axis.
bool IsOppositeDirection(Vec3 u, Vec3 v);

// True when the record has a double bond, `direction` matches (within 0.0001
// per axis) one of its slot directions, first in the order slot 1, 3, 4, 2,
// and one of the other three slots holds a single bond.
bool IsDoubleBondDirection(const AtomRecord& record, Vec3 direction);

} // namespace tesmora
