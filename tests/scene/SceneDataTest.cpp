// Scene objects, lists, lights, labels and material state: all plain data,
// checked without any GL context.
#include "scene/GlyphSource.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tesmora {
namespace {

// Builds objects, labels and lights, then compares their fields with worked values, and asks
// StepsForDraw, TurnForDraw and DrawColor what a draw would use. SceneStore owns what it makes,
// while the TSence lists hold plain pointers to it, so a store's items are freed through the store
// with the scene passed in. Material calls overwrite one shared MaterialRecord, which makes their
// order matter. The orientation tests turn directions into angles with kDeg, the degrees in one
// radian, and replay the resulting turn with Rotate in place of OpenGL.
constexpr double kDeg = 180.0 / 3.14159265358979;

// Rotates v by angle degrees about the unit axis a (right-hand rule), as glRotatef does.
Float3 Rotate(Float3 v, float angle, Float3 a)
{
    // Dividing by kDeg gives radians: 90 becomes about 1.5708. The axis must have unit length,
    // because the formula below does not normalise it and would stretch the result.
    double t = angle / kDeg, c = std::cos(t), s = std::sin(t);
    double dot = a.x * v.x + a.y * v.y + a.z * v.z;
    // This is a × v, and the order of the factors sets the sense of the turn. With a = (0,1,0) and
    // v = (0,0,1) it is (1,0,0), so 90 degrees about Y carries +Z onto +X.
    Float3 cross{a.y * v.z - a.z * v.y, a.z * v.x - a.x * v.z, a.x * v.y - a.y * v.x};
    return {float(v.x * c + cross.x * s + a.x * dot * (1 - c)), float(v.y * c + cross.y * s + a.y * dot * (1 - c)),
            float(v.z * c + cross.z * s + a.z * dot * (1 - c))};
}

TEST(SceneObject, ConstructorTakesTheVerticesOfItsKind)
{
    // Room for 150 points, the largest count passed below, so the constructor never reads past the
    // end.
    float pts[3 * 150];
    for (int i = 0; i < 3 * 150; ++i)
        pts[i] = float(i);
    // Polygons take the given count up to 100, lines and sticks take two points, and the other
    // kinds one. Most counts given differ from the expected ones, so copying the argument through
    // would fail.
    struct Case { int kind, count, expected; } cases[] = {
        {kPointObject, 5, 1}, {kLineObject, 5, 2}, {kPolygonObject, 7, 7}, {kPolygonObject, 150, 100},
        {kSphereObject, 3, 1}, {kStickObject, 2, 2}, {kConeObject, 4, 1}, {kDiskObject, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TOGLObject obj(c.kind, c.count, pts);
        EXPECT_EQ(obj.VertexCount, c.expected);
        EXPECT_EQ(obj.Kind, c.kind);
        EXPECT_EQ(obj.Visible, 1);
        EXPECT_EQ(obj.Selected, 0);
        EXPECT_EQ(obj.ListIndex, -1);
        // Coordinates equal their index in pts, so vertex i has x = 3i. The polygon cut to 100
        // points must end at 3 * 99 = 297.
        EXPECT_FLOAT_EQ(obj.Vertices[c.expected - 1].x, float(3 * (c.expected - 1)));
        EXPECT_FLOAT_EQ(obj.Vertices[c.expected - 1].w, 1.0f);
        EXPECT_FLOAT_EQ(obj.Color.r, 1.0f);
        EXPECT_FLOAT_EQ(obj.HighlightColor.g, 0.9f);
        EXPECT_EQ(obj.StipplePattern, 0xFFFF);
        EXPECT_EQ(obj.StippleFactor, 1);
        EXPECT_FLOAT_EQ(obj.Size, 1.0f);
    }
    // A line built with a count of 5 leaves vertex 2 untouched.
    TOGLObject line(kLineObject, 5, pts);
    // The input holds 6 for this coordinate, so a zero shows that the third point was not copied.
    EXPECT_FLOAT_EQ(line.Vertices[2].x, 0.0f);
}

// The store keeps the objects a rebuild frees and makes them anew: what a
// kept object carried (selection, a turn, a polygon's or a ring's points)
// never shows through.
TEST(SceneObject, AKeptObjectIsMadeExactlyAsANewOne)
{
    float pts[3 * 8];
    // Starts at 1 so that no given coordinate is zero and could pass for a cleared one.
    for (int i = 0; i < 3 * 8; ++i)
        pts[i] = float(i + 1);
    TSence scene(100, 100);
    SceneStore store;
    // These kinds differ from those of the second round, apart from the polygon, so a kept object
    // can come back as another kind with other fields in use.
    for (int kind : {kPolygonObject, kDiskObject, kStickObject}) {
        TOGLObject* used = store.NewObject(kind, 8, pts);
        used->Selected = 1;
        used->RotatingSide = 1;
        used->HighlightColor = {0.1f, 0.2f, 0.3f, 1};
        used->SetName("C1AAA");
        used->SetShape(kind, 5, 2, 1, 25);
        used->SetOrientation(10, 20, 30);
        // Vertex 50 lies far beyond the eight points given, so clearing only the vertices in use
        // would leave this 7 behind.
        used->Vertices[50].x = 7;
        used->RingPoints.y[59] = 3;
        scene.AddObject(used);
    }
    store.FreeAll(scene);
    for (int kind : {kLineObject, kSphereObject, kPolygonObject}) {
        SCOPED_TRACE(kind);
        const TOGLObject* kept = store.NewObject(kind, 3, pts);
        // Constructed directly, without the store, to serve as the reference for the kept object.
        const TOGLObject fresh(kind, 3, pts);
        EXPECT_EQ(kept->Kind, fresh.Kind);
        EXPECT_EQ(kept->VertexCount, fresh.VertexCount);
        EXPECT_EQ(kept->Selected, 0);
        EXPECT_EQ(kept->RotatingSide, 0);
        EXPECT_EQ(kept->ListIndex, -1);
        EXPECT_EQ(kept->NameView(), "");
        EXPECT_FLOAT_EQ(kept->HighlightColor.r, fresh.HighlightColor.r);
        EXPECT_FLOAT_EQ(kept->OrientAngle, fresh.OrientAngle);
        EXPECT_FLOAT_EQ(kept->Slices, fresh.Slices);
        EXPECT_FLOAT_EQ(kept->Radius, fresh.Radius);
        // Runs over the whole array rather than up to VertexCount, since stale points would sit
        // past the three now in use.
        for (int i = 0; i < TOGLObject::kMaxVertices; ++i) {
            EXPECT_FLOAT_EQ(kept->Vertices[i].x, fresh.Vertices[i].x) << i;
            EXPECT_FLOAT_EQ(kept->Vertices[i].w, fresh.Vertices[i].w) << i;
        }
        for (int k = 0; k < TOGLObject::kRingPoints; ++k)
            EXPECT_FLOAT_EQ(kept->RingPoints.y[k], 0.0f) << k;
    }
    // Only the second round counts: the three objects freed before it are not included, even if
    // kept for reuse.
    EXPECT_EQ(store.ObjectCount(), 3);
}

TEST(SceneObject, SetShapeFillsTheFieldsOfItsKind)
{
    TOGLObject sphere(kSphereObject, 1, nullptr), stick(kStickObject, 2, nullptr), cone(kConeObject, 1, nullptr),
        disk(kDiskObject, 1, nullptr), line(kLineObject, 2, nullptr);
    // The numbers after the kind change meaning with it: a stick reads height, base radius, top
    // radius and precision, while a sphere takes its radius from the second and a disk its outer
    // and inner radius from the second and third.
    sphere.SetShape(kSphereObject, 9, 3.5f, 1, 25.9f);
    stick.SetShape(kStickObject, 15.3f, 0.5f, 0.6f, 25);
    cone.SetShape(kConeObject, 4, 2, 1, 12);
    disk.SetShape(kDiskObject, 0, 7.0f, 6.8f, 25);
    line.SetShape(kLineObject, 1, 2, 3, 25);
    EXPECT_FLOAT_EQ(sphere.Radius, 3.5f);
    EXPECT_EQ(StepsForDraw(sphere).slices, 25); // precision 25.9 draws 25 slices and stacks
    EXPECT_EQ(StepsForDraw(sphere).stacks, 25);
    EXPECT_EQ(StepsForDraw(sphere).loops, 20);
    EXPECT_FLOAT_EQ(stick.Height, 15.3f);
    EXPECT_FLOAT_EQ(stick.BaseRadius, 0.5f);
    EXPECT_FLOAT_EQ(stick.TopRadius, 0.6f);
    // The 1 passed as top radius is ignored, because a cone ends in a point.
    EXPECT_FLOAT_EQ(cone.TopRadius, 0.0f);
    EXPECT_FLOAT_EQ(disk.OuterRadius, 7.0f);
    EXPECT_FLOAT_EQ(disk.InnerRadius, 6.8f);
    // A line has no shape fields to fill, so Loops stays at 20 and Slices at 0 although a
    // precision of 25 was passed.
    EXPECT_FLOAT_EQ(line.Loops, 20.0f);
    EXPECT_FLOAT_EQ(line.Slices, 0.0f);
    TOGLObject bad(kSphereObject, 1, nullptr);
    // Converting a NaN to an integer is undefined in C++, so the NaN precision has to be caught
    // before the conversion and give 0 slices.
    bad.SetShape(kSphereObject, 0, 1, 0, std::nanf(""));
    EXPECT_EQ(StepsForDraw(bad).slices, 0);
}

TEST(SceneObject, NameKeepsAtMostTenCharacters)
{
    TOGLObject obj(kSphereObject, 1, nullptr);
    obj.SetName("X1AAA--Cl");
    EXPECT_EQ(obj.NameView(), "X1AAA--Cl");
    obj.SetName("ABCDEFGHIJKLMN");
    EXPECT_EQ(obj.NameView(), "ABCDEFGHIJ");
    // A control byte is stored as it is. The zero after it matters too, because the previous name
    // left a 'B' in that place.
    obj.SetName(std::string(1, '\x02'));
    EXPECT_EQ(obj.Name[0], 2);
    EXPECT_EQ(obj.Name[1], 0);
}

// The builders' angles for a stick along d; the drawn turn must carry the
// cylinder's own +Z onto d, also along -Z where the stored axis vanishes.
TEST(SceneObject, StickTurnCarriesZOntoItsDirection)
{
    const Float3 dirs[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0.57735027f, 0.57735027f, -0.57735027f},
                           {0.6f, 0, -0.8f}, {0, 0.0000001f, -1}};
    for (Float3 d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        TOGLObject stick(kStickObject, 2, nullptr);
        stick.SetShape(kStickObject, 10, 0.5f, 0.5f, 25);
        // The stored angles are those between the direction and the X, Y and Z axes. For (0.6, 0,
        // -0.8) they are about 53.13, 90 and 143.13 degrees.
        stick.SetOrientation(float(std::acos(d.x) * kDeg), float(std::acos(d.y) * kDeg), float(std::acos(d.z) * kDeg));
        DrawTurn t = TurnForDraw(stick, true);
        Float3 z{0, 0, 1};
        Float3 r = t.turn ? Rotate(z, t.angle, t.axis) : z;
        // The axis is checked even when no turn is made, a case in which Rotate would not bring a
        // NaN to light.
        EXPECT_FALSE(std::isnan(t.angle) || std::isnan(t.axis.x) || std::isnan(t.axis.y) || std::isnan(t.axis.z));
        EXPECT_NEAR(r.x, d.x, 1e-4);
        EXPECT_NEAR(r.y, d.y, 1e-4);
        EXPECT_NEAR(r.z, d.z, 1e-4);
    }
    // An orientation that never was set, or one of a NaN angle, turns nothing.
    TOGLObject plain(kSphereObject, 1, nullptr);
    EXPECT_FALSE(TurnForDraw(plain, false).turn);
    plain.SetOrientation(std::nanf(""), 90, std::nanf(""));
    EXPECT_FALSE(TurnForDraw(plain, false).turn);
}

TEST(SceneObject, DiskTurnLaysItIntoItsPlane)
{
    const Float3 normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 0.6f, 0.8f}};
    for (Float3 n : normals) {
        TOGLObject disk(kDiskObject, 1, nullptr);
        // The third angle is taken from -n.z, unlike the stick's. For the normal (0, 0.6, 0.8) the
        // angles are 90, about 53.13 and about 143.13 degrees.
        disk.SetOrientation(float(std::acos(n.x) * kDeg), float(std::acos(n.y) * kDeg), float(std::acos(-n.z) * kDeg));
        DrawTurn t = TurnForDraw(disk, false);
        Float3 r = t.turn ? Rotate({0, 0, 1}, t.angle, t.axis) : Float3{0, 0, 1};
        double dot = r.x * n.x + r.y * n.y + r.z * n.z;
        // Either face may point along the normal, since the disk lies in the same plane both ways,
        // so the sign of the product is dropped.
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-4) << n.x << "," << n.y << "," << n.z;
    }
}

TEST(SceneObject, SelectedObjectDrawsInItsHighlightColour)
{
    TOGLObject obj(kSphereObject, 1, nullptr);
    obj.Color = {0.2f, 0.3f, 0.4f, 1};
    EXPECT_FLOAT_EQ(DrawColor(obj).g, 0.3f);
    obj.Selected = 1;
    // 0.9 is the default green of HighlightColor. Color itself is not overwritten, which is why
    // its blue returns once the selection ends.
    EXPECT_FLOAT_EQ(DrawColor(obj).g, 0.9f);
    obj.Selected = 0;
    EXPECT_FLOAT_EQ(DrawColor(obj).b, 0.4f);
}

TEST(SceneMaterial, LastMaterialCallGovernsEveryItem)
{
    TSence scene(200, 100);
    EXPECT_FALSE(scene.LastMaterial.made);
    TOGLObject sphere(kSphereObject, 1, nullptr), line(kLineObject, 2, nullptr), disk(kDiskObject, 1, nullptr);

    sphere.ApplyDefaultMaterial(scene.LastMaterial);
    EXPECT_TRUE(scene.LastMaterial.made);
    EXPECT_EQ(scene.LastMaterial.values.face, GLenum(GL_FRONT));
    EXPECT_FLOAT_EQ(scene.LastMaterial.values.shininess, 50);
    EXPECT_FLOAT_EQ(scene.LastMaterial.values.emission[0], 0);

    line.ApplyMaterial(scene.LastMaterial); // the object's own fields
    EXPECT_EQ(scene.LastMaterial.values.face, GLenum(GL_FRONT_AND_BACK));
    EXPECT_FLOAT_EQ(scene.LastMaterial.values.shininess, 8);
    EXPECT_FLOAT_EQ(scene.LastMaterial.values.emission[0], 0.5f);

    disk.ApplyDefaultMaterial(scene.LastMaterial);
    EXPECT_EQ(scene.LastMaterial.colorFace, GLenum(GL_FRONT_AND_BACK));
    disk.ApplyMaterial(scene.LastMaterial);
    // Read from the disk's own field, not from the record.
    EXPECT_EQ(disk.Material.face, GLenum(GL_FRONT));

    // A solid label's constructor makes a material call too.
    SceneStore store;
    store.NewSolidText(SceneFont{}, kAqua, 8, scene.LastMaterial);
    // One call for the sphere, one for the line, two for the disk and one from the label's
    // constructor.
    EXPECT_EQ(scene.LastMaterial.calls, 5);
    EXPECT_FLOAT_EQ(scene.LastMaterial.values.shininess, 50);
    EXPECT_EQ(scene.LastMaterial.values.face, GLenum(GL_FRONT_AND_BACK));
}

TEST(SceneLight, NumberMapsToOneOfTheEightLights)
{
    struct Case { int n; GLenum light; } cases[] = {
        {-3, GL_LIGHT0}, {0, GL_LIGHT0}, {1, GL_LIGHT1}, {7, GL_LIGHT7}, {12, GL_LIGHT7}};
    // Numbers outside 0 to 7 go to the nearest end: -3 gives the first light and 12 the last.
    for (const Case& c : cases)
        EXPECT_EQ(TLight(c.n).LightNumber, c.light) << c.n;
    TLight light(0);
    // In OpenGL a fourth position component of 0 makes the light directional, so the other three
    // give a direction.
    EXPECT_FLOAT_EQ(light.Position[3], 0);
    EXPECT_FALSE(light.Applied());
    light.Apply();
    EXPECT_TRUE(light.Applied());
}

TEST(SceneLists, ViewFieldsStartAndResetAsGiven)
{
    TSence scene(640, 480);
    EXPECT_FLOAT_EQ(scene.ZoomDivisor, 20);
    EXPECT_FLOAT_EQ(scene.AngleStep, 2);
    EXPECT_FLOAT_EQ(scene.Ambient.r, 0.3f);
    EXPECT_FLOAT_EQ(scene.NearPlane, -80);
    scene.Rotation = {10, 20, 30};
    scene.Scale = {2, 2, 2};
    scene.AxisDirection = {0, 1, 0};
    scene.ResetView(300, 200);
    EXPECT_FLOAT_EQ(scene.Rotation.y, 0);
    EXPECT_FLOAT_EQ(scene.Scale.x, 1);
    EXPECT_FLOAT_EQ(scene.ViewWidth, 300);
    EXPECT_FLOAT_EQ(scene.AxisDirection.y, 1); // the axis stays
    // A height of 0 is raised to 1, which keeps a width-to-height ratio finite.
    scene.Resize(320, 0);
    EXPECT_FLOAT_EQ(scene.ViewHeight, 1.0f);
}

// The lists grow past any fixed capacity, keep the creation order, and
// freeing takes every item off the scene before the store destroys it.
TEST(SceneLists, StoreAndSceneKeepOrderAndFreeOnce)
{
    TSence scene(200, 100);
    SceneStore store;
    const int n = 16001;
    for (int i = 0; i < n; ++i) {
        float p[3] = {float(i), 0, 0};
        TOGLObject* obj = store.NewObject(kSphereObject, 1, p);
        scene.AddObject(obj);
    }
    TBTexts* flat = store.NewFlatText(SceneFont{}, kAqua);
    scene.AddFlatText(flat);
    TOTexts* solid = store.NewSolidText(SceneFont{}, kAqua, 8, scene.LastMaterial);
    scene.AddSolidText(solid);
    ASSERT_EQ(store.ObjectCount(), n);
    ASSERT_EQ(int(scene.ObjectList.size()), n);
    for (int i = 0; i < n; i += 997) {
        // Objects are added in the order they are made, so one index finds the same object in both
        // lists. The step of 997 samples 17 of them, from 0 to 15952.
        EXPECT_EQ(scene.ObjectList[size_t(i)], store.SceneObjects[size_t(i)].get());
        EXPECT_EQ(scene.ObjectList[size_t(i)]->ListIndex, i);
        EXPECT_FLOAT_EQ(scene.ObjectList[size_t(i)]->Vertices[0].x, float(i));
    }
    EXPECT_FLOAT_EQ(flat->ListIndex, 0);

    // Freeing an item that is not (or no longer) in the list changes nothing.
    TOGLObject stranger(kSphereObject, 1, nullptr);
    // Slot 3 belongs to another object. FreeObject therefore cannot rely on ListIndex alone, or it
    // would null that object's entry.
    stranger.ListIndex = 3;
    scene.FreeObject(&stranger);
    EXPECT_NE(scene.ObjectList[3], nullptr);

    store.FreeAll(scene);
    EXPECT_EQ(store.ObjectCount(), 0);
    EXPECT_EQ(store.SolidTextCount(), 0);
    EXPECT_EQ(store.FlatTextCount(), 0);
    ASSERT_EQ(int(scene.ObjectList.size()), n); // entries stay, nulled, until emptied
    for (TOGLObject* obj : scene.ObjectList)
        ASSERT_EQ(obj, nullptr);
    EXPECT_EQ(scene.FlatTextList[0], nullptr);
    EXPECT_EQ(scene.SolidTextList[0], nullptr);
    store.FreeAll(scene); // a second free finds nothing to free
    scene.EmptyLists();
    EXPECT_TRUE(scene.ObjectList.empty());
    // EmptyLists drops the entries, while ClearLists gives back the storage as well, so the
    // capacity falls to 0.
    scene.ClearLists();
    EXPECT_EQ(scene.ObjectList.capacity(), 0u);

    TLight light(0);
    scene.AddLight(&light);
    // The light is a local of this test, so freeing it may null the list entry but must not delete
    // the light.
    scene.FreeLight(&light);
    EXPECT_EQ(scene.LightList[0], nullptr);
}

TEST(SceneLabels, FontColourAndGlyphScale)
{
    SceneStore store;
    MaterialRecord material;
    TBTexts* flat = store.NewFlatText(SceneFont{}, ColorRef(255, 0, 51));
    EXPECT_FLOAT_EQ(flat->Colour.r, 1.0f);
    EXPECT_FLOAT_EQ(flat->Colour.g, 0.0f);
    // Channels are divided by 255, so 51 becomes 0.2.
    EXPECT_FLOAT_EQ(flat->Colour.b, 0.2f);
    EXPECT_EQ(flat->Text, "0");
    TOTexts* solid = store.NewSolidText(SceneFont{"宋体", 12}, kAqua, 12, material);
    EXPECT_FLOAT_EQ(solid->GlyphScale.x, 2.4f);
    EXPECT_FLOAT_EQ(solid->Extrusion, 0.1f);
    EXPECT_FLOAT_EQ(solid->Colour.g, 1.0f);
    // Glyphs are gathered when the label is drawn, so a new label has none.
    EXPECT_EQ(solid->GlyphCount(), 0);
    EXPECT_EQ(SceneFont{}.PixelHeight(), 11); // the label font: 8 points, 11 pixels
}

TEST(SceneLabels, TextBecomesCodePage936Bytes)
{
    EXPECT_EQ(LabelBytes("Cl"), "Cl");
    std::string h = LabelBytes("氢");
    ASSERT_EQ(h.size(), 2u);
    // The cast is needed because char may be signed, and a lead byte above 127 would then be
    // negative.
    EXPECT_TRUE(IsCp936LeadByte(uint8_t(h[0])));
    // The four UTF-8 bytes of the one character become a single question mark, not four.
    EXPECT_EQ(LabelBytes("C\xF0\x9F\x98\x80" "H"), "C?H"); // a character code page 936 lacks
}

TEST(SceneGlyphs, FreetypeSourceOutlinesAndRastersLabelGlyphs)
{
    auto source = MakeFreetypeGlyphSource();
    SceneFont narrow;
    EXPECT_NE(FontFileFor(narrow), "");
    EXPECT_NE(FontFileFor(SceneFont{"宋体", 9}).find("wqy"), std::string::npos);

    GlyphOutline c;
    ASSERT_TRUE(source->Outline(narrow, 'C', c));
    EXPECT_FALSE(c.contours.empty());
    EXPECT_GT(c.advance, 0.2f);
    EXPECT_LT(c.advance, 1.2f); // em units
    std::string h = LabelBytes("氢");
    GlyphOutline cjk;
    // A double-byte code is the lead byte times 256 plus the trail byte, which keeps it apart from
    // the single-byte codes below 256.
    ASSERT_TRUE(source->Outline(narrow, uint8_t(h[0]) * 256u + uint8_t(h[1]), cjk)); // falls back to the CJK font
    EXPECT_GE(cjk.contours.size(), 3u);
    GlyphOutline none;
    EXPECT_FALSE(source->Outline(narrow, 0xA0, none));

    GlyphBitmap bm;
    ASSERT_TRUE(source->Bitmap(narrow, 'H', bm));
    EXPECT_GT(bm.width, 2);
    EXPECT_GE(bm.height, 6);
    EXPECT_LE(bm.height, 12);
    // Rows hold one bit per pixel and are padded to whole bytes only: a width of 9 takes (9 + 7) /
    // 8 = 2 bytes per row.
    EXPECT_EQ(bm.bits.size(), size_t((bm.width + 7) / 8 * bm.height));
    EXPECT_FALSE(source->Bitmap(narrow, 127, bm));
}

} // namespace
} // namespace tesmora
