/*
 * Checks the vector helpers behind molecule drawing against hand-worked results, closed forms and
 * geometric properties such as length and right angles. Most tests walk a local table of cases,
 * then try degenerate input such as zero vectors, parallel vectors or coinciding points. The
 * expected values also pin down sign, turning sense and argument order. The rotation helpers serve
 * as a reference for the three points around an axis, so an error in them can show up in that test
 * too. Only the bond direction test needs real atom records, which it takes from a workbench.
 */
#include "molecule/Geometry.h"
#include "molecule/MoleculeTestKit.h"

#include <cmath>

namespace tesmora {
namespace {

using testkit::Near3;

constexpr float kPi = 3.14159265358979f;

// One NaN or infinite component is enough to reject the vector.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(MoleculeGeometry, ThreePointsAroundAxis)
{
    struct Case {
        Vec3 direction;
        Vec3 first; // expected first point, centre at the origin, radius 10
    };
    const Case cases[] = {
        {{0, 0, 1}, {10, 0, 0}},
        {{2, 0, 0}, {0, 0, -10}},  // along +x: only the first turn
        {{-1, 0, 0}, {0, 0, 10}},  // along -x
        {{1, 2, 3}, {0, 0, 0}},    // general: first point from the closed form below
    };
    for (const Case& c : cases) {
        // An off-origin centre shows that the helper adds it; subtracting it below brings the
        // points back to the table's frame.
        const Vec3 centre{1, -2, 3};
        const std::array<Vec3, 3> p = ThreePointsAroundAxis(c.direction, centre, 10);
        const Vec3 d = c.direction;
        const float len = Length(d);
        // s is the length of the direction's part across x. Along x it is 0 and the closed form
        // would divide by zero, so the table value stands. For (1, 2, 3), s = 3.606 and len =
        // 3.742 give a first point of about (9.64, -1.48, -2.22).
        const float s = std::sqrt(d.y * d.y + d.z * d.z);
        Vec3 first = c.first;
        if (s > 0.00001f)
            first = 10.0f * Vec3{s / len, -d.x * d.y / (s * len), -d.x * d.z / (s * len)};
        EXPECT_TRUE(Near3(p[0] - centre, first, 1e-4f));
        // With a unit direction the dot product below is the distance of a point from the plane
        // through the centre, whatever the length of d.
        const Vec3 unit = UnitOrZero(d);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Length(p[i] - centre), 10, 1e-4) << i;
            EXPECT_NEAR(Dot(p[i] - centre, unit), 0, 1e-4) << i;
        }
        // 120 degrees apart, counter-clockwise about the direction.
        EXPECT_TRUE(Near3(p[1] - centre, RotateVector(d, {}, p[0] - centre, 2 * kPi / 3), 1e-4f));
        EXPECT_TRUE(Near3(p[2] - centre, RotateVector(d, {}, p[0] - centre, 4 * kPi / 3), 1e-4f));
    }
    // Points two and three lie at 10 cos 120° = -5 and 10 sin 120° = ±8.660254, which fixes their
    // order without relying on RotateVector.
    const std::array<Vec3, 3> z = ThreePointsAroundAxis({0, 0, 1}, {}, 10);
    EXPECT_TRUE(Near3(z[1], {-5, 8.660254f, 0}, 1e-4f));
    EXPECT_TRUE(Near3(z[2], {-5, -8.660254f, 0}, 1e-4f));

    // A zero direction is taken as the z axis.
    const std::array<Vec3, 3> zero = ThreePointsAroundAxis({}, {}, 10);
    EXPECT_TRUE(Near3(zero[0], {10, 0, 0}, 1e-4f));
}

TEST(MoleculeGeometry, RotationsAreRightHandedInEitherArgumentOrder)
{
    struct Case {
        Vec3 direction, axisPoint, point;
        float angle;
        Vec3 expected;
    };
    // In the second case the offset from the axis is (1, 0, 7). A quarter turn makes it (0, 1, 7),
    // and adding the axis point gives (1, 2, 7); the axis length of 5 has no effect. A third of a
    // turn about (1, 1, 1) carries x to y.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, kPi / 2, {0, 1, 0}},
        {{0, 0, 5}, {1, 1, 0}, {2, 1, 7}, kPi / 2, {1, 2, 7}},
        {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, kPi / 2, {0, 0, 1}},   // along +x
        {{-3, 0, 0}, {0, 0, 0}, {0, 1, 0}, kPi / 2, {0, 0, -1}}, // along -x
        {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, kPi / 2, {1, 0, 0}},
        {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, 2 * kPi / 3, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near3(RotateAboutDirection(c.direction, c.axisPoint, c.point, c.angle), c.expected, 1e-4f));
        // The two functions take the direction and the axis point in opposite order. Both are
        // Vec3, so the compiler can't catch a swap.
        EXPECT_TRUE(Near3(RotateAboutAxis(c.axisPoint, c.direction, c.point, c.angle), c.expected, 1e-4f));
        // The vector form ignores its base.
        const Vec3 v = c.point - c.axisPoint;
        const Vec3 turned = c.expected - c.axisPoint;
        EXPECT_TRUE(Near3(RotateVector(c.direction, {}, v, c.angle), turned, 1e-4f));
        EXPECT_TRUE(Near3(RotateVector(c.direction, {40, -7, 3}, v, c.angle), turned, 1e-4f));
    }
    // A zero-length axis leaves the point unchanged.
    EXPECT_TRUE(Near3(RotateAboutDirection({}, {1, 2, 3}, {4, 5, 6}, 1.0f), {4, 5, 6}, 1e-6f));
    EXPECT_TRUE(Near3(RotateAboutAxis({1, 2, 3}, {}, {4, 5, 6}, 1.0f), {4, 5, 6}, 1e-6f));
    EXPECT_TRUE(Near3(RotateVector({}, {}, {4, 5, 6}, 1.0f), {4, 5, 6}, 1e-6f));
}

TEST(MoleculeGeometry, UnitFromMidpointAndPlaneNormal)
{
    // The midpoint is (1, 0, 0), and the step from it to (1, 5, 0) is (0, 5, 0), scaled to length
    // 1.
    EXPECT_TRUE(Near3(UnitFromMidpoint({0, 0, 0}, {2, 0, 0}, {1, 5, 0}), {0, 1, 0}, 1e-4f));
    // The third point is the midpoint itself, so there is no direction and the result is zero, not
    // NaN.
    EXPECT_TRUE(Near3(UnitFromMidpoint({0, 0, 0}, {2, 0, 0}, {1, 0, 0}), {0, 0, 0}, 1e-6f));

    // The sign is that of (third - first) x (second - first), so x then y gives -z.
    EXPECT_TRUE(Near3(PlaneNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {0, 0, -1}, 1e-4f));
    EXPECT_TRUE(Near3(PlaneNormal({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {0, 0, 1}, 1e-4f)); // swapped: reversed
    // Points on one line span no plane, which gives the zero vector.
    EXPECT_TRUE(Near3(PlaneNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), {0, 0, 0}, 1e-6f));
    EXPECT_TRUE(Near3(PlaneNormal({5, 5, 5}, {15, 5, 5}, {5, 5, 25}), {0, 1, 0}, 1e-4f));
}

TEST(MoleculeGeometry, AngleBetweenDividesByTheFirstLengthOnlyAndClamps)
{
    struct Case {
        Vec3 u, v;
        float expected;
    };
    // The expected values fit Dot(u, v) over the squared length of u. For (2, 0, 0) and (1, 0, 0)
    // that is 2 / 4 = 0.5, so parallel vectors of unequal length need not give 0. The tiny vector
    // gives 0.001 / 0.000001 = 1000, which has to be clamped to 1.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, -1}, kPi},
        {{1, 0, 0}, {0, 1, 0}, kPi / 2},
        {{2, 0, 0}, {1, 0, 0}, std::acos(0.5f)},
        {{0.001f, 0, 0}, {1, 0, 0}, 0},                // nearly zero first vector
        {{0.6f, 0.8f, 0}, {0.60006f, 0.80008f, 0}, 0}, // quotient just above 1
        {{0.6f, 0.8f, 0}, {-0.60006f, -0.80008f, 0}, kPi},
    };
    for (const Case& c : cases) {
        const float a = AngleBetween(c.u, c.v);
        // std::acos returns NaN for an argument outside -1 to 1, even when rounding alone pushed
        // it there.
        EXPECT_TRUE(std::isfinite(a));
        EXPECT_NEAR(a, c.expected, 1e-5);
    }
}

TEST(MoleculeGeometry, DoubleBondSegments)
{
    const DoubleBondSticks s = DoubleBondSegments({0, 0, 0}, {10, 0, 0}, 0);
    // Width 0 leaves an offset of 0.5, split evenly over y and z: 0.5 / sqrt(2) = 0.3535534.
    const float h = 0.3535534f;
    EXPECT_TRUE(Near3(s.f1, {0, -h, -h}, 1e-4f));
    EXPECT_TRUE(Near3(s.g1, {0, h, h}, 1e-4f));
    EXPECT_TRUE(Near3(s.f2, {10, -h, -h}, 1e-4f));
    EXPECT_TRUE(Near3(s.g2, {10, h, h}, 1e-4f));

    // A bond parallel to the default helper (1, 1, 1), a zero-length bond and a
    // wider stick: finite sticks as long as the bond, 0.2 w + 0.5 beside it.
    struct Case {
        Vec3 p1, p2;
        float width;
    };
    // The widths 0, 5 and 1 give offsets of 0.5, 1.5 and 0.7. The second bond runs against the
    // helper instead of along it.
    const Case cases[] = {{{1, 1, 1}, {11, 11, 11}, 0}, {{-2, -2, -2}, {-12, -12, -12}, 5}, {{3, 4, 5}, {3, 4, 5}, 1}};
    for (const Case& c : cases) {
        const DoubleBondSticks t = DoubleBondSegments(c.p1, c.p2, c.width);
        for (Vec3 v : {t.f1, t.g1, t.f2, t.g2})
            ASSERT_TRUE(Finite(v));
        const float k = 0.2f * c.width + 0.5f;
        EXPECT_NEAR(Length(t.f1 - c.p1), k, 1e-4);
        EXPECT_NEAR(Length(t.g1 - c.p1), k, 1e-4);
        // Both ends of a stick are shifted by the same offset, so it stays parallel to the bond;
        // for the zero-length bond its ends coincide.
        EXPECT_TRUE(Near3(t.f2 - t.f1, c.p2 - c.p1, 1e-4f));
        EXPECT_TRUE(Near3(t.g2 - t.g1, c.p2 - c.p1, 1e-4f));
        EXPECT_NEAR(Dot(t.f1 - c.p1, c.p2 - c.p1), 0, 1e-3);
    }
}

TEST(MoleculeGeometry, DihedralAngle)
{
    const Vec3 b{0, 0, 0}, c{1, 0, 0}, a{0.5f, 1, 0};
    struct Case {
        Vec3 e;
        float expected;
    };
    // Zero means that a and e lie on opposite sides of the bond, and pi that they lie on the same
    // side. That flat case must come out as +pi, because -pi would fail the plain comparison.
    const Case cases[] = {
        {{0.5f, -1, 0}, 0},
        {{0.5f, 1, 0}, kPi},
        {{0.5f, 0, 1}, -kPi / 2},
        {{0.5f, 0, -1}, kPi / 2},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(DihedralAngle(a, a, b, c, k.e, k.e), k.expected, 1e-4);
    // Coinciding bond ends give 0.
    EXPECT_EQ(DihedralAngle(a, a, b, b, {0.5f, 0, 1}, {0.5f, 0, 1}), 0.0f);
}

TEST(MoleculeGeometry, OppositeAndDoubleBondDirections)
{
    // A deviation of 0.005 from the exact opposite still counts, while 0.02 does not.
    EXPECT_TRUE(IsOppositeDirection({1, 0, 0}, {-0.995f, 0, 0}));
    EXPECT_FALSE(IsOppositeDirection({1, 0, 0}, {-0.98f, 0, 0}));
    EXPECT_FALSE(IsOppositeDirection({1, 0, 0}, {1, 0, 0}));

    testkit::MoleculeWorkbench bench;
    const int ring = bench.PlaceBenzene(0, 0);
    const int methane = bench.PlaceMethane(100, 0);
    const AtomRecord& r0 = bench.record(ring, 0); // slot 3 double, slots 1 and 2 single
    EXPECT_TRUE(IsDoubleBondDirection(r0, r0.slots[0].direction));
    EXPECT_TRUE(IsDoubleBondDirection(r0, r0.slots[2].direction));
    EXPECT_FALSE(IsDoubleBondDirection(r0, {0, 0, 1}));
    const AtomRecord& ch4 = bench.record(methane, 0);
    EXPECT_FALSE(IsDoubleBondDirection(ch4, ch4.slots[0].direction)); // no double bond

    // A double bond with no single bond beside the matched slot.
    AtomRecord allene = r0;
    // Only the bond orders of the copy change, so the differing answers below come from the orders
    // and not from the directions. The bench's own record stays intact.
    for (NeighbourSlot& slot : allene.slots)
        slot.bondOrder = kDouble;
    EXPECT_FALSE(IsDoubleBondDirection(allene, allene.slots[0].direction));
    allene.slots[3].bondOrder = kSingle;
    EXPECT_TRUE(IsDoubleBondDirection(allene, allene.slots[0].direction));
    EXPECT_FALSE(IsDoubleBondDirection(allene, allene.slots[3].direction + Vec3{0.0002f, 0, 0}));
}

TEST(MoleculeGeometry, PlaneAxisFallsBackWhenThePlaneIsUndefined)
{
    EXPECT_TRUE(Near3(PlaneAxis({0, 1, 0}, {1, 0, 0}), {0, 0, -1}, 1e-4f));
    struct Case {
        Vec3 reference, bond;
    };
    // Each reference is parallel to its bond or zero, so their cross product vanishes and can't
    // supply the axis.
    const Case cases[] = {{{1, 0, 0}, {-2, 0, 0}}, {{0, 0, 1}, {0, 0, 3}}, {{0, 0, 0}, {0, 0, -1}}, {{1, 1, 0}, {1, 1, 0}}};
    for (const Case& c : cases) {
        const Vec3 axis = PlaneAxis(c.reference, c.bond);
        // The fallback may point anywhere across the bond; it only has to be clearly non-zero and
        // perpendicular.
        EXPECT_GT(Length(axis), 0.1f);
        EXPECT_NEAR(Dot(axis, c.bond), 0, 1e-5);
    }
    // Without a bond direction there is nothing to be perpendicular to, so callers can still get a
    // zero axis.
    EXPECT_TRUE(Near3(PlaneAxis({1, 0, 0}, {}), {0, 0, 0}, 1e-6f));
}

} // namespace
} // namespace tesmora
