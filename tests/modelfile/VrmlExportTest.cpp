// The VRML world export: the layout of every kind of scene item, the header,
// labels and banner, the text rules of the world (UTF-8, escaped strings,
// CR LF), the atomic write, whole worlds of small molecules in each display
// model against golden files, and the suite settings that give the export its
// web address.
#include "modelfile/SuiteSettings.h"
#include "modelfile/VrmlExport.h"

#include "molecule/MoleculeTestKit.h"
#include "scene/BuildScene.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace tesmora {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// A scene made by hand: items are added to the store the way the builders add them.
struct HandScene {
    // Add, Sphere, Stick, Flat and Solid return references to items made by this store, so a test
    // can go on setting their colour or shape before it asks for the lines.
    SceneStore store;
    // Tests that say nothing about light use it as constructed; the frame test shows that its
    // untouched diffuse parts are 1.
    TLight light{0};
    MaterialRecord material;
    Rgb background{0, 0, 0};
    // The point size of the label font. The world writes a thirtieth of it as the text size, so 12
    // gives 0.4.
    int pointSize = 8;
    std::string address = kDefaultProductWebAddress;

    // The points are a flat run of x, y, z, so the vertex count is a third of their number: six
    // floats make two vertices. The alpha is fixed at 1, and the shape is left to the caller.
    TOGLObject& Add(int kind, std::initializer_list<float> points, Color3 colour = {1, 1, 1})
    {
        std::vector<float> p(points);
        TOGLObject* obj = store.NewObject(kind, int(p.size() / 3), p.data());
        obj->Color = {colour.r, colour.g, colour.b, 1};
        return *obj;
    }
    // The single vertex is the centre. Lengths here are in scene units, which the world divides by
    // 8: a radius of 3.5 is written as 0.4375.
    TOGLObject& Sphere(float x, float y, float z, float radius)
    {
        TOGLObject& o = Add(kSphereObject, {x, y, z});
        o.SetShape(kSphereObject, 0, radius, 0, 25);
        return o;
    }
    // The height is passed separately from the two ends, so a test can make it disagree with the
    // distance between them.
    TOGLObject& Stick(std::array<float, 3> a, std::array<float, 3> b, float height, float radius)
    {
        TOGLObject& o = Add(kStickObject, {a[0], a[1], a[2], b[0], b[1], b[2]});
        o.SetShape(kStickObject, height, radius, radius, 25);
        return o;
    }
    // The label is created with a default font and kAqua; tests that care about the colour
    // overwrite it through the returned reference.
    TBTexts& Flat(const std::string& text, Float3 at)
    {
        TBTexts* t = store.NewFlatText(SceneFont{}, kAqua);
        t->Text = text;
        t->Position = at;
        return *t;
    }
    TOTexts& Solid(const std::string& text, Float3 at)
    {
        TOTexts* t = store.NewSolidText(SceneFont{}, kAqua, 8, material);
        t->Text = text;
        t->Position = at;
        return *t;
    }

    // Built afresh on each call from the current members, so set the address, light and point size
    // before calling this or Lines().
    VrmlSource Source() const { return VrmlSource{store, background, light, pointSize, address}; }
    std::vector<std::string> Lines() const { return VrmlWorldLines(Source()); }
};

// These counts must follow the exporter: Body() cuts by them, and the golden test adds them to its
// expected line total.
constexpr int kHeaderLines = 13;
constexpr int kBannerLines = 20;
// The "]" and "}" that close the "children [" and "Group{" opened at the end of the header.
constexpr int kClosingLines = 2;
// 13 + 20 + 2 = 35 lines, which is also the whole output of a scene with no items.
constexpr int kFrameLines = kHeaderLines + kBannerLines + kClosingLines;

// The lines an item wrote: those between the header and the banner.
std::vector<std::string> Body(const std::vector<std::string>& lines)
{
    // Output shorter than the frame would turn the iterator range below inside out; an empty body
    // makes the caller's comparison fail instead.
    if (lines.size() < size_t(kFrameLines))
        return {};
    return {lines.begin() + kHeaderLines, lines.end() - kBannerLines - kClosingLines};
}

// ---- Frame: header, banner, closing lines -----------------------------------

TEST(VrmlWorld, TwoSpheresGiveTheWholeFrame)
{
    // 0.21 has no exact float, so the header shows the float's value to 15 significant digits,
    // 0.209999993443489, while 0.5 and 0.25 are exact and stay short.
    HandScene s;
    s.background = {0.5f, 0.25f, 0.21f};
    // Just the first diffuse part is changed, so the "1 1" after it in the colour line comes from
    // the light's own defaults.
    s.light.Diffuse[0] = 0.9f;
    // The light shines from its position towards the origin, so the direction is the position
    // negated: (2, -1, 0) becomes "-2 1 0", with no "-0" for the zero.
    s.light.Position[0] = 2;
    s.light.Position[1] = -1;
    s.light.Position[2] = 0;
    s.Sphere(8, 0, -16, 3.5f);
    s.Sphere(0, 0, 0, 2);
    const auto lines = s.Lines();
    // 35 frame lines and 18 for each of the two spheres.
    ASSERT_EQ(lines.size(), 71u);

    const std::vector<std::string> header = {
        "#VRML V2.0 utf8",
        "#Tesmora-Quintar-虚拟现实网页语言",
        "#https://tesmora.example/",
        "Background {",
        "skyColor  [0.5 0.25 0.209999993443489]",
        "groundColor  [0.5 0.25 0.209999993443489]",
        "}",
        "Group{",
        "children[",
        "DirectionalLight{",
        "color 0.899999976158142 1 1",
        "direction -2 1 0",
        "},",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + kHeaderLines), header);

    const std::vector<std::string> banner = {
        "Transform {", "translation 3,3,0", "children [", "Shape  {", "appearance Appearance {",
        "material Material {", "specularColor 1.0 1.0 1.0", "diffuseColor 1.0 1.0 0.0", "}", "}",
        "geometry Text {", "string", "\"tesmora.example/\"", "fontStyle FontStyle {", "size 0.5", "}", "}", "}",
        "]", "}", "]", "}",
    };
    // The banner sits in a fixed place after the items, and the two closing lines are compared
    // along with it.
    EXPECT_EQ(std::vector<std::string>(lines.end() - kBannerLines - kClosingLines, lines.end()), banner);

    // Every line ends CR LF in the file's bytes.
    const std::string text = VrmlWorldText(s.Source());
    // Joining the lines again by hand ties VrmlWorldText to VrmlWorldLines: the same lines in the
    // same order, the last one ended by CR LF too.
    std::string joined;
    for (const auto& line : lines)
        joined += line + "\r\n";
    EXPECT_EQ(text, joined);
}

// The address appears twice under different rules. The comment line keeps the scheme and leaves
// quotes as they are; the banner string drops the scheme and escapes quotes. In both a line break
// becomes a space, because a raw one would end the comment early or split the string.
TEST(VrmlWorld, BannerWritesTheAddressWithoutItsScheme)
{
    struct Case {
        const char* address;
        const char* comment;
        const char* banner;
    } cases[] = {
        {"https://tesmora.example/", "#https://tesmora.example/", "\"tesmora.example/\""},
        {"http://school.example/chem?a=\"1\"", "#http://school.example/chem?a=\"1\"",
         "\"school.example/chem?a=\\\"1\\\"\""},
        {"tesmora.example", "#tesmora.example", "\"tesmora.example\""},
        {"https://a.example/\nb", "#https://a.example/ b", "\"a.example/ b\""},
    };
    for (const Case& c : cases) {
        HandScene s;
        s.address = c.address;
        const auto lines = s.Lines();
        // The scene is empty, so exactly the frame is left; an address with a line break must not
        // add a line to it.
        ASSERT_EQ(lines.size(), size_t(kFrameLines)) << c.address;
        EXPECT_EQ(lines[2], c.comment);
        // The string literal is the thirteenth line of the banner, after "geometry Text {" and
        // "string".
        EXPECT_EQ(lines[kHeaderLines + 12], c.banner);
    }
}

// ---- Scene objects ----------------------------------------------------------

TEST(VrmlObjects, SphereBlock)
{
    // The centre (8, 0, -16) divided by 8 gives 1,0,-2. Just the diffuse colour comes from the
    // object; the other material lines are the same fixed text as in a stick.
    HandScene s;
    s.Add(kSphereObject, {8, 0, -16}, {0.25f, 0.21f, 0.15f}).SetShape(kSphereObject, 0, 3.5f, 0, 25);
    const std::vector<std::string> expected = {
        "Transform {", "translation 1,0,-2", "children [", "Shape {", "appearance Appearance {",
        "material Material {", "ambientIntensity 0.40", "diffuseColor 0.25 0.209999993443489 0.150000005960464",
        "shininess 0.20", "specularColor 0.8 0.8 0.9", "}", "}", "geometry Sphere {", "radius 0.4375", "}", "}",
        "]", "}",
    };
    EXPECT_EQ(Body(s.Lines()), expected);
}

TEST(VrmlObjects, StickBlock)
{
    // The stick runs from the origin along +X. Its middle is 15.3 / 2 / 8 = 0.95625 and its height
    // 15.3 / 8 = 1.9125, both printed with their float rounding. A VRML cylinder stands along Y,
    // so a quarter turn about -Z lays it along +X.
    HandScene s;
    s.Add(kStickObject, {0, 0, 0, 15.3f, 0, 0}, {0.55f, 0.73f, 0.15f})
        .SetShape(kStickObject, 15.3f, 1.2f, 1.2f, 25);
    const std::vector<std::string> expected = {
        "Transform {", "translation 0.956250011920929,0,0", "rotation 0 0 -1 1.57079637050629", "children [",
        "Shape {", "appearance Appearance {", "material Material {", "specularColor 0.8 0.8 0.9",
        "diffuseColor 0.550000011920929 0.730000019073486 0.150000005960464", "shininess 0.20",
        "ambientIntensity 0.40", "}", "}", "geometry Cylinder {", "radius 0.150000005960464",
        "height 1.91250002384186", "}", "}", "]", "}",
    };
    EXPECT_EQ(Body(s.Lines()), expected);
}

// Translation and rotation of sticks in other directions, including sticks
// with no direction and sticks whose height differs from their vertex span.
TEST(VrmlObjects, StickPlacement)
{
    // Each case gives the two ends, the stick's own height and the two lines that place it. In the
    // third case half the height of 4 is 2, and 2 / 8 puts the centre at -0.25; the middle of the
    // vertices would have been -0.625. A stick along +Y and one with no direction both have angle
    // 0 but write different axes.
    struct Case {
        std::array<float, 3> a, b;
        float height;
        const char* translation;
        const char* rotation;
    } cases[] = {
        // Along +Y: the cylinder's own axis, no turn.
        {{0, 0, 0}, {0, 8, 0}, 8, "translation 0,0.5,0", "rotation 0 0 0 0"},
        // Along +Z from (8, 8, 8): turned a quarter about +X.
        {{8, 8, 8}, {8, 8, 24}, 16, "translation 1,1,2", "rotation 1 0 0 1.57079637050629"},
        // The middle is measured with the stick's own height, not the vertex span.
        {{0, 0, 0}, {0, 0, -10}, 4, "translation 0,0,-0.25", "rotation -1 0 0 1.57079637050629"},
        // Coinciding vertices: unturned, centred on vertex 0.
        {{8, -8, 16}, {8, -8, 16}, 0, "translation 1,-1,2", "rotation 0 0 1 0"},
        {{0, 0, 0}, {0, 0, 0}, 15.3f, "translation 0,0,0", "rotation 0 0 1 0"},
    };
    for (const Case& c : cases) {
        HandScene s;
        s.Stick(c.a, c.b, c.height, 1);
        const auto body = Body(s.Lines());
        // A stick takes 20 lines; the translation and rotation directly follow "Transform {".
        ASSERT_EQ(body.size(), 20u);
        EXPECT_EQ(body[1], c.translation) << c.rotation;
        EXPECT_EQ(body[2], c.rotation) << c.translation;
    }
}

TEST(VrmlObjects, RingDiskIsItsClosedOutline)
{
    // The vertex given to Add does not show up in the output: the outline is read from RingPoints.
    HandScene s;
    TOGLObject& ring = s.Add(kDiskObject, {0, 0, 0}, {0.75f, 0.5f, 0.125f});
    // The values differ from point to point and from axis to axis, so a swapped coordinate or a
    // point out of order changes the text.
    for (int k = 0; k < TOGLObject::kRingPoints; ++k) {
        ring.RingPoints.x[k] = float(k);
        ring.RingPoints.y[k] = -2.0f * k;
        ring.RingPoints.z[k] = 4;
    }
    const auto body = Body(s.Lines());
    // 11 opening lines, 60 points, 3 lines between, 60 index pairs and 13 closing lines make 147.
    ASSERT_EQ(body.size(), 147u);
    const std::vector<std::string> head = {
        "Shape {", "appearance Appearance {", "material Material {", "specularColor 1.0 1.0 1.0",
        "diffuseColor 1.0 1.0 1.0", "emissiveColor 1.0 1.0 1.0", "}", "}", "geometry IndexedLineSet {",
        "coord Coordinate {", "point [",
    };
    EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + 11), head);
    EXPECT_EQ(body[11], "0 0 0.5,");
    EXPECT_EQ(body[12], "0.125 -0.25 0.5,");
    // The last point, k = 59: 59 / 8 = 7.375 and -118 / 8 = -14.75.
    EXPECT_EQ(body[70], "7.375 -14.75 0.5,");
    EXPECT_EQ(std::vector<std::string>(body.begin() + 71, body.begin() + 75),
              (std::vector<std::string>{"]", "}", "coordIndex [", "0,1, "}));
    // The pair "59,0, " joins the last point back to the first, which closes the ring. The space
    // after the last comma is part of the expected text.
    const std::vector<std::string> tail = {
        "58,59, ", "59,0, ", "-1", "]", "color Color {", "color [", "0.75 0.5 0.125", "]", "}", "colorIndex [",
        "0", "]", "colorPerVertex  FALSE", "}", "}",
    };
    EXPECT_EQ(std::vector<std::string>(body.end() - 15, body.end()), tail);
}

TEST(VrmlObjects, LineBlock)
{
    // The material is plain white for a line; the object's own colour goes into the Color node,
    // and colorPerVertex FALSE applies it to the whole line.
    HandScene s;
    s.Add(kLineObject, {8, 16, -4, 0, 2, 0}, {1, 0.5f, 0});
    const std::vector<std::string> expected = {
        "Shape {", "appearance Appearance {", "material Material {", "specularColor 1.0 1.0 1.0",
        "diffuseColor 1.0 1.0 1.0", "emissiveColor 1.0 1.0 1.0", "}", "}", "geometry IndexedLineSet {",
        "coord Coordinate {", "point [", "1 2 -0.5,", "0 0.25 0", "]", "}", "coordIndex [", "0, 1, -1", "]",
        "color Color {", "color [", "1 0.5 0", "]", "}", "colorIndex [", "0", "]", "colorPerVertex  FALSE", "}",
        "}",
    };
    EXPECT_EQ(Body(s.Lines()), expected);
}

TEST(VrmlObjects, PointsPolygonsAndConesWriteNothing)
{
    // The sphere stands between skipped kinds, which shows that they are passed over one by one
    // and do not end the export. The second cone has no shape set and is skipped as well.
    HandScene s;
    s.Add(kPointObject, {1, 2, 3});
    s.Add(kPolygonObject, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    s.Add(kConeObject, {0, 0, 0}).SetShape(kConeObject, 5, 1, 0, 25);
    s.Sphere(0, 0, 0, 1);
    s.Add(kConeObject, {0, 0, 0});
    const auto body = Body(s.Lines());
    // Exactly one sphere block of 18 lines, with its geometry on the thirteenth.
    ASSERT_EQ(body.size(), 18u);
    EXPECT_EQ(body[12], "geometry Sphere {");
}

// ---- Labels -----------------------------------------------------------------

TEST(VrmlLabels, FlatAndSolidBlocksFollowTheObjects)
{
    // Items are added in the reverse of the order expected in the file: objects come first, then
    // flat labels, then solid ones, whatever the order of creation.
    HandScene s;
    s.pointSize = 12;
    s.Solid("Cl", {0, 8, 0}).Colour = {0, 1, 0};
    s.Flat("C", {8, 4, -2}).Colour = {0, 1, 1};
    s.Sphere(0, 0, 0, 1);
    const auto body = Body(s.Lines());
    // Sphere 18, flat label 22, solid label 20. The flat block is two lines longer because it also
    // writes shininess and ambientIntensity.
    ASSERT_EQ(body.size(), 18u + 22u + 20u);
    const std::vector<std::string> flat = {
        "Transform {", "translation 1 0.5 -0.25", "children [", "Shape  {", "appearance Appearance {",
        "material Material {", "specularColor 0.8 0.8 0.9", "diffuseColor 0 1 1", "shininess 0.20",
        "ambientIntensity 0.40", "}", "}", "geometry Text {", "string", "\"C\"", "fontStyle FontStyle {",
        "size 0.4", "}", "}", "}", "]", "}",
    };
    EXPECT_EQ(std::vector<std::string>(body.begin() + 18, body.begin() + 40), flat);
    const std::vector<std::string> solid = {
        "Transform {", "translation 0 1 0", "children [", "Shape  {", "appearance Appearance {",
        "material Material {", "specularColor 1.0 1.0 1.0", "diffuseColor 0 1 0", "}", "}", "geometry Text {",
        "string", "\"Cl\"", "fontStyle FontStyle {", "size 0.4", "}", "}", "}", "]", "}",
    };
    EXPECT_EQ(std::vector<std::string>(body.begin() + 40, body.end()), solid);
}

TEST(VrmlLabels, SizeFollowsTheLabelFont)
{
    // The size is points / 30. For 8 the result has to be worked out in double: a float would show
    // its rounding within the 15 digits, as the coordinates do.
    const std::pair<int, const char*> cases[] = {{12, "size 0.4"}, {9, "size 0.3"}, {8, "size 0.266666666666667"}};
    for (const auto& [points, line] : cases) {
        HandScene s;
        s.pointSize = points;
        s.Flat("H", {});
        s.Solid("H", {});
        const auto body = Body(s.Lines());
        ASSERT_EQ(body.size(), 42u);
        EXPECT_EQ(body[16], line) << points;
        EXPECT_EQ(body[22 + 14], line) << points;
    }
}

TEST(VrmlLabels, TextIsAnEscapedUtf8String)
{
    // Each byte that is not part of valid UTF-8 becomes one '?', and CR, LF and tab each become
    // one space, so "\r\n" gives two. "end" is joined on separately because a hex escape would
    // otherwise take in its first letter.
    struct Case {
        std::string text, literal;
    } cases[] = {
        {"Br", "Br"},
        {"甲烷", "甲烷"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\x\\", "C:\\\\x\\\\"},
        {"a\r\nb\tc", "a  b c"},
        {std::string("bad\xB1\xBD") + "end", "bad??end"},   // code-page bytes, not UTF-8
        {std::string("\xE7\x94"), "??"},                    // cut-off sequence
        {std::string("\xC0\xAF"), "??"},                    // overlong '/'
        {std::string("\xED\xA0\x80"), "???"},               // surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VrmlStringText(c.text), c.literal) << c.text;
        HandScene s;
        s.Flat(c.text, {});
        EXPECT_EQ(Body(s.Lines())[14], "\"" + c.literal + "\"");
    }
}

// ---- Writing the file ---------------------------------------------------------

// Chlorobenzene in both symbol models: the ring chlorine's name carries '*'
// where its symbol's second letter stands, the world's text is still "Cl".
TEST(VrmlLabels, RingChlorineIsWrittenAsCl)
{
    for (const SymbolStyle style : {SymbolStyle{true, false}, SymbolStyle{false, true}}) {
        testkit::MoleculeWorkbench bench;
        ASSERT_EQ(bench.PlaceBenzene(0, 0), 1);
        int slot = 0;
        // Finds the first hydrogen of the ring's first record, the place where the chlorine goes.
        // The bound is tested before the slot is read.
        while (slot < kSlotsPerRecord && bench.molecule(1).records[0].slots[slot].element != kHydrogen)
            ++slot;
        ASSERT_TRUE(bench.Attach(1, kGroupCl, testkit::SlotRef{0, slot}));
        // The scene context needs a library even when no library structure is shown, so an empty
        // one is passed.
        auto library = std::make_unique<LibraryStore>();
        SceneStore store;
        TSence scene(800, 600);
        DisplaySettings settings;
        LabelFont labelFont;
        RebuildScene(SceneBuildContext{store, scene, bench.table(), *library, settings, kSymbolModel,
                                       kBallStickTypeI, style, labelFont, 0, {}});
        // No colour is checked here, so the light stays at its defaults.
        const TLight light(0);
        const std::string text =
            VrmlWorldText(VrmlSource{store, settings.background, light, labelFont.font.Size, kDefaultProductWebAddress});
        // The search includes the quotes, so it matches a label that is exactly Cl and not those
        // letters inside another word.
        EXPECT_NE(text.find("\"Cl\""), std::string::npos);
        EXPECT_EQ(text.find("C*"), std::string::npos);
    }
}

TEST(VrmlFile, WritesUtf8WithCrLf)
{
    ScratchDir dir("vrml");
    ASSERT_FALSE(dir.path().empty());
    HandScene s;
    s.Sphere(8, 0, -16, 3.5f);
    s.Flat("碳", {});
    const fs::path path = dir.path() / "世界.wrl";
    // The target exists beforehand, so the test also covers replacing a file: none of the older
    // text may remain.
    WriteBytes(path, "an older world");
    const platform::TextResult r = ExportVrml(s.Source(), path.string());
    ASSERT_TRUE(r.ok()) << r.detail;
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes, VrmlWorldText(s.Source()));
    EXPECT_EQ(bytes.substr(0, 17), "#VRML V2.0 utf8\r\n");
    // Line 2 in UTF-8: "虚" is E8 99 9A (code page 936 would be D0 E9).
    EXPECT_NE(bytes.find("\xE8\x99\x9A\xE6\x8B\x9F"), std::string::npos);
    EXPECT_NE(bytes.find("\"\xE7\xA2\xB3\""), std::string::npos);
    // Equal counts catch a lone LF or CR slipping in from the text of an item or of the header.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
    // The folder holds one entry, the world itself, so the temporary file of the atomic write is
    // gone.
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator())), 1u);
}

// A write that fails part-way leaves the old world in place and no stray file.
TEST(VrmlFile, FailedExportKeepsTheOldFile)
{
    ScratchDir dir("vrml");
    ASSERT_FALSE(dir.path().empty());
    HandScene s;
    // 20 spheres give 35 + 20 * 18 = 395 lines, far more than fits under the limit set below.
    for (int i = 0; i < 20; ++i)
        s.Sphere(float(i), 0, 0, 1);
    const fs::path path = dir.path() / "model.wrl";
    WriteBytes(path, "old world");

    // Files may grow to 1 KiB only: writing the world (several KiB) fails.
    platform::TextResult r;
    {
        // The limit holds until the end of this block, so it is lifted before the results are read
        // and before the second export.
        const tesmora::test::FileSizeLimit small(1024);
        r = ExportVrml(s.Source(), path.string());
    }

    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.detail.empty());
    EXPECT_EQ(ReadBytes(path), "old world");
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator())), 1u);

    // The parent folders do not exist, and the export is expected to fail there and not to create
    // them.
    const platform::TextResult missing = ExportVrml(s.Source(), (dir.path() / "no/such/folder.wrl").string());
    EXPECT_FALSE(missing.ok());
}

// ---- Whole worlds against golden files ------------------------------------------

// A small reader of the world's syntax: comments, strings, numbers, words and
// the brackets. It checks that braces and brackets pair up, that every node
// is one the export writes, and counts nodes and the values of point lists.
struct WorldShape {
    // The first fault found with its byte position, or empty when the text is well formed. The
    // counts below mean something only when this is empty.
    std::string error;
    std::map<std::string, int> nodes; // node type -> count
    std::vector<int> pointLists;      // numbers in each "point [ ]" list
    int strings = 0;
};

// Makes one pass over the text, choosing by the first character of each token. The last word read
// gives a bracket its meaning: before '{' it must be a known node type, and "point" before '['
// starts a count of numbers. Reading stops at the first fault.
WorldShape ReadWorldShape(const std::string& text)
{
    static const std::vector<std::string> kNodes = {
        "Background", "Group", "DirectionalLight", "Transform", "Shape",  "Appearance", "Material",
        "Sphere",     "Cylinder", "IndexedLineSet", "Coordinate", "Color", "Text",      "FontStyle",
    };
    WorldShape shape;
    // The brackets still open, innermost last.
    std::vector<char> open;
    std::string lastWord, prevWord;
    // -1 means outside a point list; zero or more is the count so far, so an empty list is still
    // recorded as 0.
    int pointNumbers = -1; // counting inside a point list
    size_t i = 0;
    // Keeps the first message, since later ones may just follow from it; a set error also ends the
    // main loop.
    const auto fail = [&](const std::string& why) {
        if (shape.error.empty())
            shape.error = why + " at byte " + std::to_string(i);
    };
    while (i < text.size() && shape.error.empty()) {
        const char c = text[i];
        // A '#' inside a string never gets here, because the string branch consumes the whole
        // literal. The line feed that ends the comment is left for the next turn.
        if (c == '#') {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == ',') {
            // Commas count as white space in VRML, so "58,59, " reads as two numbers.
            ++i;
        } else if (c == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\n' || text[i] == '\r')
                    fail("line break in a string");
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. After a backslash at the very end this steps past the text, which
                // the check below reports as unterminated.
                i += text[i] == '\\' ? 2 : 1;
            }
            if (i >= text.size())
                fail("unterminated string");
            ++i;
            ++shape.strings;
        } else if (c == '{' || c == '[') {
            // Only '{' opens a node; '[' opens the values of a field, so the word before it is not
            // looked up.
            if (c == '{' && std::find(kNodes.begin(), kNodes.end(), lastWord) == kNodes.end())
                fail("unknown node \"" + lastWord + "\"");
            if (c == '{')
                ++shape.nodes[lastWord];
            if (c == '[' && lastWord == "point")
                pointNumbers = 0;
            open.push_back(c);
            // Without this a second bracket with no word of its own would be taken for the same
            // node or list again.
            lastWord.clear();
            ++i;
        } else if (c == '}' || c == ']') {
            // The empty stack is tested first, as back() on it would be undefined.
            if (open.empty() || open.back() != (c == '}' ? '{' : '['))
                fail(std::string("unpaired '") + c + "'");
            else
                open.pop_back();
            // No bracket nests inside a point list in these worlds, so the next ']' is the end of
            // it.
            if (c == ']' && pointNumbers >= 0) {
                shape.pointLists.push_back(pointNumbers);
                pointNumbers = -1;
            }
            ++i;
        } else {
            // The set holds the characters that the other branches handle, so the word has at
            // least one character and the loop moves on. At the end of the text find_first_of
            // gives npos and substr takes the rest.
            const size_t end = text.find_first_of(" \r\n\t,{}[]\"#", i);
            const std::string word = text.substr(i, end - i);
            i = end == std::string::npos ? text.size() : end;
            const bool number = (word[0] >= '0' && word[0] <= '9') || word[0] == '-' || word[0] == '.';
            if (number) {
                char* stop = nullptr;
                std::strtod(word.c_str(), &stop);
                // strtod must use up the whole word: "1.5x" stops at the 'x', and a lone "-" is
                // not converted at all, so both are faults.
                if (*stop != 0)
                    fail("not a number: " + word);
                if (pointNumbers >= 0)
                    ++pointNumbers;
            } else {
                // Numbers leave lastWord alone; only names can give a following bracket its
                // meaning.
                lastWord = word;
            }
        }
    }
    if (shape.error.empty() && !open.empty())
        fail("unclosed brackets");
    return shape;
}

enum class Molecules { Methane, Ethene, Benzene };

// One world to build and compare. The file name is also what the test's own name is made from, so
// it must stay unique after its dashes are removed.
struct GoldenCase {
    const char* file;
    Molecules molecules;
    int modelKind;
    uint8_t ballStickType;
    SymbolStyle symbolStyle;
};

// googletest finds this by argument-dependent lookup and prints the file name in place of the
// struct's raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.file; }

class VrmlGolden : public ::testing::TestWithParam<GoldenCase> {};

// Builds a molecule, its scene and its world, then checks in two steps: first the syntax and item
// counts against the scene, which tell what kind of thing went wrong, then the exact bytes against
// the stored file.
TEST_P(VrmlGolden, WorldMatchesGoldenFile)
{
    const GoldenCase& c = GetParam();
    testkit::MoleculeWorkbench bench;
    switch (c.molecules) {
    case Molecules::Methane: ASSERT_EQ(bench.PlaceMethane(0, 0), 1); break;
    case Molecules::Ethene:
        // Ethene has no placing call of its own here: it is made by attaching a vinyl group at the
        // first slot of a methane.
        ASSERT_EQ(bench.PlaceMethane(0, 0), 1);
        ASSERT_TRUE(bench.Attach(1, kGroupVinyl, testkit::SlotRef{0, 0}));
        break;
    case Molecules::Benzene: ASSERT_EQ(bench.PlaceBenzene(0, 0), 1); break;
    }
    auto library = std::make_unique<LibraryStore>();
    SceneStore store;
    TSence scene(800, 600);
    DisplaySettings settings;
    LabelFont labelFont;
    RebuildScene(SceneBuildContext{store, scene, bench.table(), *library, settings, c.modelKind, c.ballStickType,
                                   c.symbolStyle, labelFont, 0, {}});
    TLight light(0);
    // The light takes its values from the display settings, so the header's colour and direction
    // lines depend on their defaults, and changing those changes the golden files.
    for (int k = 0; k < 4; ++k) {
        light.Diffuse[k] = settings.diffuse[k];
        light.Position[k] = settings.lightPosition[k];
    }
    const VrmlSource source{store, settings.background, light, labelFont.font.Size, kDefaultProductWebAddress};
    const std::string text = VrmlWorldText(source);

    // The world's structure against the scene it came from.
    const WorldShape shape = ReadWorldShape(text);
    // A world that does not parse has incomplete counts, so the test ends here instead of
    // reporting each of them as wrong.
    ASSERT_EQ(shape.error, "");
    std::map<int, int> kinds;
    for (const auto& obj : store.SceneObjects)
        ++kinds[obj->Kind];
    const int labels = store.FlatTextCount() + store.SolidTextCount();
    // The shape is const, so a node type that never occurred has to be looked for before at(),
    // which would throw.
    const auto count = [&](const char* node) { return shape.nodes.count(node) ? shape.nodes.at(node) : 0; };
    EXPECT_EQ(count("Sphere"), kinds[kSphereObject]);
    EXPECT_EQ(count("Cylinder"), kinds[kStickObject]);
    // Straight lines and ring outlines are written as the same node; the point lists further down
    // tell them apart.
    EXPECT_EQ(count("IndexedLineSet"), kinds[kLineObject] + kinds[kDiskObject]);
    // The extra one here, and among the transforms and strings below, is the banner.
    EXPECT_EQ(count("Text"), labels + 1);
    EXPECT_EQ(count("Transform"), kinds[kSphereObject] + kinds[kStickObject] + labels + 1);
    EXPECT_EQ(shape.strings, labels + 1);
    EXPECT_EQ(count("Group"), 1);
    EXPECT_EQ(count("DirectionalLight"), 1);
    int rings = 0;
    for (int n : shape.pointLists) {
        // A line has 2 points of 3 numbers, a ring 60 points of 3.
        EXPECT_TRUE(n == 6 || n == 180) << n;
        rings += n == 180;
    }
    EXPECT_EQ(rings, kinds[kDiskObject]);
    // Each line ends in one line feed, so the total follows from the block lengths tested above. A
    // change in the length of a block has to be made here as well.
    EXPECT_EQ(int(std::count(text.begin(), text.end(), '\n')),
              kFrameLines + 18 * kinds[kSphereObject] + 20 * kinds[kStickObject] + 29 * kinds[kLineObject] +
                  147 * kinds[kDiskObject] + 22 * store.FlatTextCount() + 20 * store.SolidTextCount());

    const fs::path golden = fs::path(TESMORA_VRML_GOLDEN) / c.file;
    // In this mode the file is written and the test is marked skipped, so that a run which
    // compared nothing does not count as a pass. The structure checks above have already run.
    if (std::getenv("TESMORA_UPDATE_GOLDEN")) {
        WriteBytes(golden, text);
        GTEST_SKIP() << "wrote " << golden;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " (set TESMORA_UPDATE_GOLDEN=1 to write it)";
    // Comparing inside EXPECT_TRUE keeps two whole worlds out of the failure message.
    EXPECT_TRUE(ReadBytes(golden) == text) << "world differs from " << golden;
}

INSTANTIATE_TEST_SUITE_P(
    DisplayModels, VrmlGolden,
    ::testing::Values(GoldenCase{"ethene-ball-and-stick.wrl", Molecules::Ethene, kBallAndStick, kBallStickTypeII, {}},
                      GoldenCase{"methane-space-filling.wrl", Molecules::Methane, kSpaceFilling, kBallStickTypeI, {}},
                      GoldenCase{"benzene-symbol-flat.wrl", Molecules::Benzene, kSymbolModel, kBallStickTypeI,
                                 SymbolStyle{false, true}},
                      GoldenCase{"ethene-symbol-solid.wrl", Molecules::Ethene, kSymbolModel, kBallStickTypeI,
                                 SymbolStyle{true, false}},
                      GoldenCase{"benzene-wireframe.wrl", Molecules::Benzene, kWireframe, kBallStickTypeI, {}}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
        // googletest takes only letters, digits and underscores in a parameter name, so the dashes
        // go and the name ends at the dot: "benzene-wireframe.wrl" becomes benzenewireframe.
        std::string name;
        for (const char* p = info.param.file; *p && *p != '.'; ++p)
            if (*p != '-')
                name += *p;
        return name;
    });

// ---- Suite settings -------------------------------------------------------------

TEST(VrmlSuiteSettings, ParsesKeysAndKeepsDefaultsForBadValues)
{
    // An empty text is valid: it gives the defaults and no problem.
    const SuiteSettings none = ParseSuiteSettings("");
    EXPECT_EQ(none.productWebAddress, "https://tesmora.example/");
    EXPECT_EQ(none.contactMailAddress, "mailto:support@tesmora.example");
    EXPECT_EQ(none.animationCommand, "");
    EXPECT_TRUE(none.problems.empty());

    // One text covers what is accepted: a byte order mark, both kinds of line end, blank lines,
    // '#' and ';' comments, and spaces around keys and values. The last line repeats a key: the
    // later value wins, and its scheme may be in capitals.
    const SuiteSettings s = ParseSuiteSettings("\xEF\xBB\xBF# school settings\r\n"
                                               "\r\n"
                                               "  product_web_address =  https://school.example/chem/  \r\n"
                                               "contact_mail_address=mailto:teacher@school.example\n"
                                               "animation_command = /usr/bin/frames-to-movie --fps 10\n"
                                               "; another comment\n"
                                               "product_web_address = HTTP://later.example/\n");
    EXPECT_EQ(s.productWebAddress, "HTTP://later.example/");
    EXPECT_EQ(s.contactMailAddress, "mailto:teacher@school.example");
    EXPECT_EQ(s.animationCommand, "/usr/bin/frames-to-movie --fps 10");
    EXPECT_TRUE(s.problems.empty());

    // Each entry is a single faulty line: a wrong scheme, a space in the address, no host, a
    // control character, an unknown key, or no '=' at all.
    struct Bad {
        const char* line;
        const char* reported;
    } bad[] = {
        {"product_web_address = file:///etc/passwd", "line 1: product_web_address"},
        {"product_web_address = https://a.example/ x", "line 1: product_web_address"},
        {"product_web_address = https://", "line 1: product_web_address"},
        {"contact_mail_address = https://a.example/", "line 1: contact_mail_address"},
        {"animation_command = run\x01me", "line 1: animation_command"},
        {"web = https://a.example/", "unknown key \"web\""},
        {"just words", "not a \"key = value\" line"},
    };
    for (const Bad& b : bad) {
        const SuiteSettings r = ParseSuiteSettings(b.line, "test.conf");
        // The default stays for the faulty key, and the other keys are untouched by it.
        EXPECT_EQ(r.productWebAddress, kDefaultProductWebAddress) << b.line;
        EXPECT_EQ(r.contactMailAddress, kDefaultContactMailAddress) << b.line;
        EXPECT_EQ(r.animationCommand, "") << b.line;
        ASSERT_EQ(r.problems.size(), 1u) << b.line;
        // The message names the fault somewhere in its text, while the next check, rfind from
        // position 0, requires it to begin with the source name given to the parser.
        EXPECT_NE(r.problems[0].find(b.reported), std::string::npos) << r.problems[0];
        EXPECT_EQ(r.problems[0].rfind("test.conf", 0), 0u) << r.problems[0];
    }
}

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // A null value removes the variable for the guard's lifetime. The old value is copied before
    // the change, because setenv may invalidate the pointer that getenv returned. The name is kept
    // as a pointer and must outlive the guard; string literals do.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was not set before is removed again, not left as an empty string.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    // Empty when the variable was not set, which is different from being set to "".
    std::optional<std::string> old_;
};

TEST(VrmlSuiteSettings, FileInTheUserConfigFolder)
{
    ScratchDir dir("vrml");
    ASSERT_FALSE(dir.path().empty());
    {
        // With no XDG_CONFIG_HOME the path falls back to .config under HOME.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", dir.path().c_str());
        EXPECT_EQ(SuiteSettingsPath(), (dir.path() / ".config/tesmora/tesmora.conf").string());
        // This guard covers a variable that another guard already changed. Destructors run in
        // reverse order, so this one puts back the unset state first and the outer one then
        // restores the original value. A relative folder is ignored, and the path stays the same
        // as before.
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/folder");
        EXPECT_EQ(SuiteSettingsPath(), (dir.path() / ".config/tesmora/tesmora.conf").string());
    }
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
    const fs::path file = dir.path() / "tesmora/tesmora.conf";
    EXPECT_EQ(SuiteSettingsPath(), file.string());

    // No file yet: the defaults, nothing to report.
    EXPECT_EQ(ProductWebAddress(), kDefaultProductWebAddress);
    // A file that does not exist is the normal case, not a problem to report.
    EXPECT_TRUE(LoadSuiteSettings().problems.empty());

    fs::create_directories(file.parent_path());
    WriteBytes(file, "product_web_address = https://school.example/\ncontact_mail_address = mailto:a@school.example\n");
    EXPECT_EQ(ProductWebAddress(), "https://school.example/");
    EXPECT_EQ(ContactMailAddress(), "mailto:a@school.example");

    // A changed file takes effect at the next read, and so does the export.
    WriteBytes(file, "product_web_address = https://other.example/x\n");
    // The export does not look up the settings here; it writes the address it is handed, so the
    // caller has to read it again to pick up a change.
    HandScene s;
    s.address = ProductWebAddress();
    const auto lines = s.Lines();
    EXPECT_EQ(lines[2], "#https://other.example/x");
    EXPECT_EQ(lines[kHeaderLines + 12], "\"other.example/x\"");

    // A folder in place of the file: defaults, and the reason reported.
    fs::remove(file);
    // The file has to be removed first, since a folder cannot be created under a name already in
    // use.
    fs::create_directory(file);
    const SuiteSettings unreadable = LoadSuiteSettings();
    EXPECT_EQ(unreadable.productWebAddress, kDefaultProductWebAddress);
    EXPECT_EQ(unreadable.problems.size(), 1u);
}

} // namespace
} // namespace tesmora
