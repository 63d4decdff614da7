/*
 * Fills scene objects with plain values and derives from them what drawing needs, using GL
 * constants but making no GL calls. The constructor sets vertices and defaults, and SetShape and
 * SetOrientation then supply sizes and turn. The material calls copy values into a record the
 * caller owns, so the last call wins. The functions at the end leave the object unchanged and turn
 * its raw fields into limited steps, a usable axis, a bounding sphere and a colour.
 */
#include "scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesmora {

namespace {

constexpr float kPi = 3.1415927f;

int VerticesTaken(int kind, int count)
{
    switch (kind) {
    case kPointObject: return 1;
    case kLineObject: return 2;
    // A count of 130 gives 100, and -5 gives 0.
    case kPolygonObject: return std::clamp(count, 0, TOGLObject::kMaxVertices);
    // Two points are read whatever the count, so a stick's array must hold six floats.
    case kStickObject: return 2;
    default: return 1;
    }
}

void SetMaterialRecord(MaterialRecord& state, const MaterialValues& values)
{
    state.made = true;
    state.values = values;
    state.colorFace = values.face;
    ++state.calls;
}

} // namespace

// Non-const indexing from 2 up lands here even for a plain read, and allocates all 98 remaining
// vertices at once, each starting as (0, 0, 0, 1).
SceneVertex* VertexTable::More()
{
    if (!more_)
        more_ = std::make_unique<SceneVertex[]>(size_t(kCapacity - kInPlace));
    return more_.get();
}

// One constant shared by all tables, so reading an unwritten vertex of a const object allocates
// nothing.
const SceneVertex& VertexTable::Unwritten()
{
    static const SceneVertex unwritten;
    return unwritten;
}

// One block of 180 zeroed floats serves the three axes, each taking 60 in turn: y[5] is element
// 65.
float* RingOutline::Points()
{
    if (!points_)
        points_ = std::make_unique<float[]>(size_t(3 * kPoints));
    return points_.get();
}

TOGLObject::TOGLObject(int kind, int vertexCount, const float* points)
{
    Kind = uint8_t(kind);
    int taken = VerticesTaken(kind, vertexCount);
    // With null points the vertices keep their defaults, but the count is still recorded below.
    for (int i = 0; i < taken && points; ++i) {
        Vertices[i].x = points[3 * i];
        Vertices[i].y = points[3 * i + 1];
        Vertices[i].z = points[3 * i + 2];
        Vertices[i].w = 1;
    }
    // A stick keeps the count it was given (the builders pass 2), capped to the table.
    VertexCount = kind == kStickObject ? std::clamp(vertexCount, 0, kMaxVertices) : taken;
    Visible = 1;
    if (kind == kLineObject) {
        StipplePattern = 0xFFFF;
        StippleFactor = 1;
    }
    Size = 1.0f;
}

void TOGLObject::SetName(std::string_view name)
{
    // Clearing all 11 bytes first removes the tail of a longer old name and keeps the last byte as
    // terminator.
    std::memset(Name, 0, sizeof Name);
    std::memcpy(Name, name.data(), std::min<size_t>(name.size(), 10));
}

// The kind passed here only selects which fields are written; Kind itself is not changed, so the
// two should agree. Points, lines and polygons get Loops but no slices or stacks.
void TOGLObject::SetShape(int kind, float length, float radius, float secondRadius, float precision)
{
    Loops = 20;
    switch (kind) {
    case kSphereObject:
        Radius = radius;
        break;
    case kStickObject:
        Height = length;
        BaseRadius = radius;
        TopRadius = secondRadius;
        break;
    case kConeObject:
        Height = length;
        BaseRadius = radius;
        TopRadius = 0;
        break;
    case kDiskObject:
        OuterRadius = radius;
        InnerRadius = secondRadius;
        break;
    default:
        return;
    }
    Slices = Stacks = precision;
}

void TOGLObject::SetOrientation(float angleA, float angleB, float turn)
{
    OrientAngleA = angleA;
    OrientAngleB = angleB;
    OrientAngle = turn;
    // For 90 and 90 degrees both cosines come out near 4e-8 rather than exactly 0, which is why
    // TurnForDraw tests the axis length against a small threshold.
    OrientAxis = {std::cos(angleB * kPi / 180.0f), -std::cos(angleA * kPi / 180.0f), 0};
}

void TOGLObject::ApplyMaterial(MaterialRecord& state)
{
    // This also overwrites the object's own face, so a value set there beforehand does not survive
    // the call.
    Material.face = Kind <= kPolygonObject ? GL_FRONT_AND_BACK : GL_FRONT;
    SetMaterialRecord(state, Material);
}

void TOGLObject::ApplyDefaultMaterial(MaterialRecord& state) const
{
    // Unlike ApplyMaterial, this counts a disk as two-sided and leaves the object's own Material
    // alone.
    MaterialValues values{{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 50,
                          (Kind <= kPolygonObject || Kind == kDiskObject) ? GLenum(GL_FRONT_AND_BACK) : GLenum(GL_FRONT)};
    SetMaterialRecord(state, values);
}

DrawTurn TurnForDraw(const TOGLObject& obj, bool negative)
{
    DrawTurn t;
    float angle = obj.OrientAngle;
    if (!std::isfinite(angle) || angle == 0.0f)
        return t;
    t.turn = true;
    // Only the angle changes sign; the axis is the same for both directions.
    t.angle = negative ? -angle : angle;
    Float3 a = obj.OrientAxis;
    float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (std::isfinite(len) && len > 1e-6f) {
        t.axis = {a.x / len, a.y / len, a.z / len};
    } else {
        // The object's own axis is +Z and the stored axis lies in the XY
        // plane, so any axis there is perpendicular to it: X serves for the
        // half turn that a direction along -Z (or a disk facing +Z) needs.
        t.axis = {1, 0, 0};
    }
    return t;
}

QuadricSteps StepsForDraw(const TOGLObject& obj)
{
    // The limits come before the cast because converting an out-of-range float to int is
    // undefined. 20.9 gives 20, 0.5 gives 0 and 5000 gives 1000, while infinity fails the first
    // test and gives 0.
    auto steps = [](float v) {
        if (!std::isfinite(v) || v < 1.0f)
            return 0;
        if (v > 1000.0f)
            return 1000;
        return int(v); // truncation toward zero
    };
    return {steps(obj.Slices), steps(obj.Stacks), steps(obj.Loops)};
}

BoundingSphere BoundsForDraw(const TOGLObject& obj)
{
    BoundingSphere b;
    auto finite = [](float v) { return std::isfinite(v); };
    auto vertex = [&](int i, Float3& out) {
        const SceneVertex& v = obj.Vertices[i];
        out = {v.x, v.y, v.z};
        return v.w == 1.0f && finite(v.x) && finite(v.y) && finite(v.z);
    };
    auto distance = [](Float3 a, Float3 c) {
        // Doubles keep the squares of large float coordinates from overflowing.
        const double dx = double(a.x) - c.x, dy = double(a.y) - c.y, dz = double(a.z) - c.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    double radius = 0;
    switch (obj.Kind) {
    case kPointObject:
        if (!vertex(0, b.centre))
            return {};
        break;
    case kLineObject: {
        Float3 a, c;
        if (!vertex(0, a) || !vertex(1, c))
            return {};
        b.centre = {(a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2};
        // Rounding of the midpoint can make the two distances differ, so the larger is taken.
        radius = std::max(distance(a, b.centre), distance(c, b.centre));
        break;
    }
    case kPolygonObject: {
        // The centre is the first vertex, not the middle, so the sphere may be larger than the
        // tightest one: (0,0,0), (3,0,0), (3,4,0) give radius 5.
        if (!vertex(0, b.centre))
            return {};
        for (int i = 1; i < std::min(obj.VertexCount, int(TOGLObject::kMaxVertices)); ++i) {
            Float3 p;
            if (!vertex(i, p))
                return {};
            radius = std::max(radius, distance(p, b.centre));
        }
        break;
    }
    case kSphereObject:
        if (!vertex(0, b.centre))
            return {};
        radius = std::fabs(double(obj.Radius));
        break;
    case kStickObject:
        // The stick runs from vertex 0 for its height, whatever its turn.
        if (!vertex(0, b.centre))
            return {};
        // Height plus the larger end radius is a simple upper limit that holds for any turn:
        // height 4 with radii 1 and 0.5 gives 5, though the farthest rim point is about 4.12 away.
        radius = std::fabs(double(obj.Height)) + std::max(std::fabs(double(obj.BaseRadius)), std::fabs(double(obj.TopRadius)));
        break;
    case kConeObject:
        // The cone one way, the flat cone of height 1 the other.
        if (!vertex(0, b.centre))
            return {};
        radius = std::max(std::fabs(double(obj.Height)), 1.0) + std::fabs(double(obj.BaseRadius));
        break;
    case kDiskObject:
        if (!vertex(0, b.centre))
            return {};
        radius = std::max(std::fabs(double(obj.OuterRadius)), std::fabs(double(obj.InnerRadius)));
        break;
    default:
        return {};
    }
    if (!std::isfinite(radius))
        return {};
    // A little more than needed: rounding never makes a drawn part look outside.
    b.radius = float(radius * 1.001 + 0.001);
    // Checked again because a finite double can exceed the float range when narrowed. A radius of
    // 5 ends as 5.006, and a point gets 0.001.
    b.known = std::isfinite(b.radius);
    return b;
}

// Alpha is dropped. MarkRotatingSide sets Selected, so the side it marks takes the highlight
// colour.
Color3 DrawColor(const TOGLObject& obj)
{
    const Float4& c = obj.Selected ? obj.HighlightColor : obj.Color;
    return {c.r, c.g, c.b};
}

} // namespace tesmora
