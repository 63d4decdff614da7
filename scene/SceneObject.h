// One drawable item of the 3D scene: an atom sphere, a bond stick, a line of
// the wireframe or symbol model, a ring disk. Scene objects are plain data:
// the builders, the model code and the VRML export create, read and change
// them without any OpenGL context. GL resources (quadrics) belong to the
// scene's drawing state and are made when a frame is drawn.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace tesmora {

class SceneGl;

struct Float3 {
    float x = 0, y = 0, z = 0;
};

struct Color3 {
    float r = 0, g = 0, b = 0;
};

struct Float4 {
    float r = 0, g = 0, b = 0, a = 0;
};

struct SceneVertex {
    float x = 0, y = 0, z = 0, w = 1;
};

// ObjectKind: what a TOGLObject draws.
enum ObjectKind : uint8_t {
    kPointObject = 0,
    kLineObject = 1,
    kPolygonObject = 2,
    kSphereObject = 3,
    kStickObject = 4,  // cylinder or truncated cone from vertex 0
    kConeObject = 5,   // closed cone
    kDiskObject = 6,
};

struct MaterialValues {
    float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    float diffuse[4] = {0.1f, 0.1f, 0.1f, 1};
    float specular[4] = {0.1f, 0.1f, 0.1f, 1};
    float emission[4] = {0.5f, 0.5f, 0.5f, 1};
    float shininess = 8;
    GLenum face = GL_FRONT_AND_BACK;
};

// The material state that the builders' material calls leave behind. A
// material call changes shared drawing state at the moment it is made, not
// per item: every frame is drawn with the values of the last call (ambient
// and diffuse follow each item's colour through colour tracking). The scene
// keeps one record (TSence::LastMaterial) and applies it at every frame.
struct MaterialRecord {
    bool made = false;        // a material call has been made (shading is smooth from then on)
    MaterialValues values;    // values of the last call
    GLenum colorFace = GL_FRONT_AND_BACK; // face of glColorMaterial of the last call
    int calls = 0;            // number of material calls so far
};

// The vertices of a scene object. Points, lines, spheres, sticks, cones and
// disks use at most two, which are held in place; a polygon's others (up to
// 100 in all) go to the heap when first written. A vertex never written
// reads as (0, 0, 0, 1).
class VertexTable {
public:
    static constexpr int kCapacity = 100;
    static constexpr int kInPlace = 2;

    VertexTable() = default;
    VertexTable(const VertexTable&) = delete;
    VertexTable& operator=(const VertexTable&) = delete;

    SceneVertex& operator[](int i) { return i < kInPlace ? inPlace_[i] : More()[i - kInPlace]; }
    const SceneVertex& operator[](int i) const
    {
        return i < kInPlace ? inPlace_[i] : more_ ? more_[size_t(i - kInPlace)] : Unwritten();
    }

private:
    SceneVertex* More();
    static const SceneVertex& Unwritten();

    SceneVertex inPlace_[kInPlace];
    std::unique_ptr<SceneVertex[]> more_;
};

// The 60 outline points of a ring disk, x, y and z apart (RingPoints.x[k]).
// Only ring disks have them: they go to the heap when first written, and an
// object that has none reads zeros.
class RingOutline {
public:
    static constexpr int kPoints = 60;

    class Axis {
    public:
        float& operator[](int k) { return owner_->Points()[axis_ * kPoints + k]; }
        float operator[](int k) const { return owner_->points_ ? owner_->points_[size_t(axis_ * kPoints + k)] : 0.0f; }

    private:
        friend class RingOutline;
        Axis(RingOutline* owner, int axis) : owner_(owner), axis_(axis) {}
        RingOutline* owner_;
        int axis_;
    };

    RingOutline() = default;
    RingOutline(const RingOutline&) = delete;
    RingOutline& operator=(const RingOutline&) = delete;

    Axis x{this, 0};
    Axis y{this, 1};
    Axis z{this, 2};

private:
    float* Points();

    std::unique_ptr<float[]> points_;
};

class TOGLObject {
public:
    static constexpr int kMaxVertices = VertexTable::kCapacity;
    static constexpr int kRingPoints = RingOutline::kPoints;

    // points holds x, y, z triples. Points and lines take 1 and 2 vertices
    // whatever the count; a polygon takes count vertices, cut to 100; a
    // stick takes two vertices and records the count given.
    TOGLObject(int kind, int vertexCount, const float* points);
    ~TOGLObject() = default;
    TOGLObject(const TOGLObject&) = delete;
    TOGLObject& operator=(const TOGLObject&) = delete;

    uint8_t RotatingSide = 0;
    RingOutline RingPoints;
    float Height = 0;
    float BaseRadius = 0;
    float TopRadius = 0;
    float Slices = 0;
    float Stacks = 0;
    float InnerRadius = 0;
    float OuterRadius = 0;
    float Loops = 0;
    float Radius = 0;
    char Name[11] = {};   // up to 10 characters of an AtomName or BondName, NUL-terminated
    Float3 SceneRotation;
    Float3 SceneScale{1, 1, 1};
    GLenum PolygonMode = GL_FILL;
    uint8_t Visible = 1;
    uint8_t Selected = 0;
    Float4 HighlightColor{0.9f, 0.9f, 0.9f, 1};
    MaterialValues Material;
    int ListIndex = -1;
    VertexTable Vertices;
    int VertexCount = 0;
    uint8_t Kind = kPointObject;
    Float4 Color{1, 0, 0, 1};
    float OrientAngleA = 90;
    float OrientAngleB = 90;
    float OrientAngle = 0;
    Float3 OrientAxis;
    float Size = 1.0f;
    uint16_t StipplePattern = 0xFFFF;
    int StippleFactor = 1;

    // Copies the first 10 bytes of name (fewer when it is shorter).
    void SetName(std::string_view name);
    std::string_view NameView() const { return Name; }

    void SetShape(int kind, float length, float radius, float secondRadius, float precision);
    // Angles in degrees: angleA and angleB give the axis (cos angleB, -cos angleA, 0).
    void SetOrientation(float angleA, float angleB, float turn);

    // The two material calls; they record into the scene's material state.
    void ApplyMaterial(MaterialRecord& state);
    void ApplyDefaultMaterial(MaterialRecord& state) const;

    // Drawing; needs a current GL context (the scene's drawing state).
    // A sphere is drawn inside first, then outside; the inside shows only
    // where a depth plane cuts the sphere, so a caller that knows no plane
    // can may leave it out (OutsideOnly; other kinds ignore it).
    enum class Passes { Both, OutsideOnly };
    void DrawTransformed(SceneGl& gl, Passes passes = Passes::Both) const;
    void Draw(SceneGl& gl, Passes passes = Passes::Both) const;
    void DrawPrimitive(SceneGl& gl, Passes passes = Passes::Both) const;
};

// A sphere in an object's own coordinates (before the scene's scale and
// turn) that holds everything the object draws. `known` is false when no
// such sphere can be told (values that are not finite, a vertex with w not
// 1): such an object is always drawn.
struct BoundingSphere {
    bool known = false;
    Float3 centre;
    float radius = 0;
};
BoundingSphere BoundsForDraw(const TOGLObject& obj);

// The turn that Draw applies to a sphere, stick, cone or disk. The axis is
// always a usable unit vector: when the stored axis is (nearly) zero, as for
// a stick along -Z, a perpendicular axis (X) is used, so a 180° turn still
// carries +Z onto -Z. A non-finite angle is treated as no turn.
struct DrawTurn {
    bool turn = false;
    float angle = 0;  // degrees
    Float3 axis{1, 0, 0};
};
DrawTurn TurnForDraw(const TOGLObject& obj, bool negative);

// Quadric subdivisions as drawn: the float fields truncated toward zero
// (negative or not a number: 0, which draws nothing; at most 1000).
struct QuadricSteps {
    int slices = 0, stacks = 0, loops = 0;
};
QuadricSteps StepsForDraw(const TOGLObject& obj);

// The colour an object is drawn in: the highlight colour while selected.
Color3 DrawColor(const TOGLObject& obj);

} // namespace tesmora
