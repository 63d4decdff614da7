#include "modelfile/VrmlExport.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tesmora {

using platform::FormatReal;

namespace {

constexpr double kWorldScale = 8.0; // model units per world unit

// A real of the world: the 32-bit value widened to double.
std::string F(double v) { return FormatReal(v); }
std::string Scaled(float v) { return FormatReal(double(v) / kWorldScale); }

std::string Triple(double a, double b, double c, const char* sep)
{
    return F(a) + sep + F(b) + sep + F(c);
}

std::string ScaledTriple(float x, float y, float z, const char* sep)
{
    return Scaled(x) + sep + Scaled(y) + sep + Scaled(z);
}

std::string ColourLine(float r, float g, float b)
{
    return Triple(r, g, b, " ");
}

// Length in bytes of the valid UTF-8 sequence at text[i], or 0 when the
// bytes there are not one (overlong forms, surrogates and values above
// U+10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > text.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Text that stays on one line of the world and is valid UTF-8; with `escape`
// also fit for a string literal.
std::string OneLine(std::string_view text, bool escape)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        if (n == 1) {
            const char c = text[i];
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                out += ' ';
            else if (escape && (c == '"' || c == '\\'))
                (out += '\\') += c;
            else
                out += c;
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::string Quoted(std::string_view text) { return "\"" + VrmlStringText(text) + "\""; }

using Lines = std::vector<std::string>;

void Add(Lines& out, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        out.emplace_back(line);
}

void WriteSphere(Lines& out, const TOGLObject& o)
{
    const SceneVertex& v = o.Vertices[0];
    out.push_back("Transform {");
    out.push_back("translation " + ScaledTriple(v.x, v.y, v.z, ","));
    Add(out, {"children [", "Shape {", "appearance Appearance {", "material Material {", "ambientIntensity 0.40"});
    out.push_back("diffuseColor " + ColourLine(o.Color.r, o.Color.g, o.Color.b));
    Add(out, {"shininess 0.20", "specularColor 0.8 0.8 0.9", "}", "}", "geometry Sphere {"});
    out.push_back("radius " + Scaled(o.Radius));
    Add(out, {"}", "}", "]", "}"});
}

// The placement of a stick: the cylinder (which stands on its own Y axis,
// centred at its origin) is turned onto the stick's direction u about the
// axis (u.z, 0, -u.x) and moved to the middle of the stick, measured with
// the stick's own height along u from vertex 0. Directions, the length and
// the angle are held in single precision as the scene holds them. A stick
// whose two vertices coincide has no direction: it is written unturned
// ("rotation 0 0 1 0") and centred on vertex 0.
void WriteStick(Lines& out, const TOGLObject& o)
{
    const SceneVertex& a = o.Vertices[0];
    const SceneVertex& b = o.Vertices[1];
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float len = static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
    float ux = 0, uy = 0, uz = 0;
    std::string rotation = "rotation 0 0 1 0";
    if (len > 0 && std::isfinite(len)) {
        ux = static_cast<float>(double(dx) / len);
        uy = static_cast<float>(double(dy) / len);
        uz = static_cast<float>(double(dz) / len);
        // Rounding can carry the cosine just past 1 in size.
        const float angle = static_cast<float>(std::acos(std::clamp(double(uy), -1.0, 1.0)));
        rotation = "rotation " + F(uz) + " 0 " + F(-double(ux)) + " " + F(angle);
    }
    const double half = 0.5 * double(o.Height);
    out.push_back("Transform {");
    out.push_back("translation " + F((ux * half + a.x) / kWorldScale) + "," + F((uy * half + a.y) / kWorldScale) +
                  "," + F((uz * half + a.z) / kWorldScale));
    out.push_back(rotation);
    Add(out, {"children [", "Shape {", "appearance Appearance {", "material Material {", "specularColor 0.8 0.8 0.9"});
    out.push_back("diffuseColor " + ColourLine(o.Color.r, o.Color.g, o.Color.b));
    Add(out, {"shininess 0.20", "ambientIntensity 0.40", "}", "}", "geometry Cylinder {"});
    out.push_back("radius " + Scaled(o.BaseRadius));
    out.push_back("height " + Scaled(o.Height));
    Add(out, {"}", "}", "]", "}"});
}

// The first eleven lines of a ring disk or a line: a white, self-lit
// indexed line set up to its point list.
void WriteLineSetHead(Lines& out)
{
    Add(out, {"Shape {", "appearance Appearance {", "material Material {", "specularColor 1.0 1.0 1.0",
              "diffuseColor 1.0 1.0 1.0", "emissiveColor 1.0 1.0 1.0", "}", "}", "geometry IndexedLineSet {",
              "coord Coordinate {", "point ["});
}

// The closing lines of a line set: its one colour, used for every line.
void WriteLineSetTail(Lines& out, const TOGLObject& o)
{
    Add(out, {"]", "color Color {", "color ["});
    out.push_back(ColourLine(o.Color.r, o.Color.g, o.Color.b));
    Add(out, {"]", "}", "colorIndex [", "0", "]", "colorPerVertex  FALSE", "}", "}"});
}

// A ring disk is written as its outline: the 60 ring points joined in a
// closed loop.
void WriteRing(Lines& out, const TOGLObject& o)
{
    WriteLineSetHead(out);
    const auto& p = o.RingPoints;
    for (int k = 0; k < TOGLObject::kRingPoints; ++k)
        out.push_back(ScaledTriple(p.x[k], p.y[k], p.z[k], " ") + ",");
    Add(out, {"]", "}", "coordIndex ["});
    for (int k = 0; k < TOGLObject::kRingPoints; ++k)
        out.push_back(std::to_string(k) + "," + std::to_string((k + 1) % TOGLObject::kRingPoints) + ", ");
    out.emplace_back("-1");
    WriteLineSetTail(out, o);
}

void WriteLine(Lines& out, const TOGLObject& o)
{
    WriteLineSetHead(out);
    const SceneVertex& a = o.Vertices[0];
    const SceneVertex& b = o.Vertices[1];
    out.push_back(ScaledTriple(a.x, a.y, a.z, " ") + ",");
    out.push_back(ScaledTriple(b.x, b.y, b.z, " "));
    Add(out, {"]", "}", "coordIndex [", "0, 1, -1"});
    WriteLineSetTail(out, o);
}

// A label: its text at its position in the label font's size. Flat labels
// carry the same material as the spheres; solid labels a white specular
// highlight only.
void WriteLabel(Lines& out, const Float3& at, const Color3& colour, const std::string& text, bool flat,
                const std::string& size)
{
    out.push_back("Transform {");
    out.push_back("translation " + ScaledTriple(at.x, at.y, at.z, " "));
    Add(out, {"children [", "Shape  {", "appearance Appearance {", "material Material {"});
    out.push_back(flat ? "specularColor 0.8 0.8 0.9" : "specularColor 1.0 1.0 1.0");
    out.push_back("diffuseColor " + ColourLine(colour.r, colour.g, colour.b));
    if (flat)
        Add(out, {"shininess 0.20", "ambientIntensity 0.40"});
    Add(out, {"}", "}", "geometry Text {", "string"});
    out.push_back(Quoted(text));
    Add(out, {"fontStyle FontStyle {"});
    out.push_back(size);
    Add(out, {"}", "}", "}", "]", "}"});
}

void WriteBanner(Lines& out, const std::string& webAddress)
{
    Add(out, {"Transform {", "translation 3,3,0", "children [", "Shape  {", "appearance Appearance {",
              "material Material {", "specularColor 1.0 1.0 1.0", "diffuseColor 1.0 1.0 0.0", "}", "}",
              "geometry Text {", "string"});
    out.push_back(Quoted(WithoutScheme(webAddress)));
    Add(out, {"fontStyle FontStyle {", "size 0.5", "}", "}", "}", "]", "}"});
}

} // namespace

std::string VrmlStringText(std::string_view text) { return OneLine(text, true); }

std::string WithoutScheme(std::string_view address)
{
    const size_t at = address.find("://");
    return std::string(at == std::string_view::npos ? address : address.substr(at + 3));
}

std::vector<std::string> VrmlWorldLines(const VrmlSource& source)
{
    Lines out;
    const Rgb& bg = source.background;
    out.emplace_back("#VRML V2.0 utf8");
    out.emplace_back("#Tesmora-Quintar-虚拟现实网页语言");
    out.push_back("#" + OneLine(source.webAddress, false));
    out.emplace_back("Background {");
    out.push_back("skyColor  [" + ColourLine(bg.r, bg.g, bg.b) + "]");
    out.push_back("groundColor  [" + ColourLine(bg.r, bg.g, bg.b) + "]");
    Add(out, {"}", "Group{", "children[", "DirectionalLight{"});
    const float* diffuse = source.light.Diffuse;
    const float* position = source.light.Position;
    out.push_back("color " + ColourLine(diffuse[0], diffuse[1], diffuse[2]));
    out.push_back("direction " + Triple(-double(position[0]), -double(position[1]), -double(position[2]), " "));
    out.emplace_back("},");

    for (const auto& obj : source.store.SceneObjects) {
        if (!obj)
            continue;
        switch (obj->Kind) {
        case kSphereObject: WriteSphere(out, *obj); break;
        case kStickObject: WriteStick(out, *obj); break;
        case kDiskObject: WriteRing(out, *obj); break;
        case kLineObject: WriteLine(out, *obj); break;
        default: break; // points, polygons and closed cones have no form in the world
        }
    }

    const std::string size = "size " + F(double(source.labelPointSize) / 30.0);
    for (const auto& text : source.store.FlatTexts)
        if (text)
            WriteLabel(out, text->Position, text->Colour, text->Text, true, size);
    for (const auto& text : source.store.SolidTexts)
        if (text)
            WriteLabel(out, text->Position, text->Colour, text->Text, false, size);

    WriteBanner(out, source.webAddress);
    Add(out, {"]", "}"});
    return out;
}

std::string VrmlWorldText(const VrmlSource& source)
{
    std::string bytes;
    for (const std::string& line : VrmlWorldLines(source))
        (bytes += line) += "\r\n";
    return bytes;
}

platform::TextResult ExportVrml(const VrmlSource& source, const std::string& path)
{
    return platform::WriteFileAtomically(path, VrmlWorldText(source));
}

} // namespace tesmora
