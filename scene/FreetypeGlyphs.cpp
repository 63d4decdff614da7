// Label glyphs from the installed TrueType fonts: outlines flattened into
// polygons in em units for solid labels, one-bit bitmaps for flat labels.
#include "scene/GlyphSource.h"

#include "platform/FontNames.h"
#include "platform/TextLines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <cmath>
#include <map>

namespace tesmora {

namespace {

std::string CjkFontFile()
{
    return platform::CjkStandIn().file;
}

// Unicode code point of a label code: a single byte (ASCII only) or a
// code-page-936 double-byte code. 0 when there is none.
uint32_t CodePoint(uint32_t code)
{
    // ASCII codes are their own code points, so "C" (0x43) returns 0x43 without any conversion.
    if (code < 0x80)
        return code;
    // A lone byte from 0x80 to 0xFF is only half of a double-byte code and names no character by
    // itself.
    if (code < 0x100)
        return 0;
    // The lead byte goes first, as code page 936 stores it. 0xCBCE becomes the bytes CB CE, whose
    // UTF-8 form is E5 AE 8B. The three-byte branch below joins 0x5000, 0xB80 and 0x0B into
    // U+5B8B.
    std::string bytes{char(code >> 8), char(code & 0xFF)}, utf8;
    if (!platform::Cp936ToUtf8(bytes, utf8) || utf8.empty())
        return 0;
    auto u = reinterpret_cast<const unsigned char*>(utf8.data());
    if (u[0] < 0x80)
        return u[0];
    // Each shift isolates the marker bits of a UTF-8 first byte: 110 for two bytes, 1110 for
    // three, 11110 for four. The size test keeps a cut-off sequence from being read past its end;
    // such a sequence falls through to 0.
    if ((u[0] >> 5) == 6 && utf8.size() >= 2)
        return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
    if ((u[0] >> 4) == 14 && utf8.size() >= 3)
        return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
    if ((u[0] >> 3) == 30 && utf8.size() >= 4)
        return ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
    return 0;
}

// Receives the callbacks of FT_Outline_Decompose, which hands this object back as the user
// pointer; the callbacks are static because FreeType takes plain C functions. Point appends to the
// newest contour, so MoveTo has to open one first. `last` stays in unscaled font units, since the
// curve formulas mix it with FreeType's own points and Point scales the result.
struct Flattener {
    GlyphOutline* out;
    double scale;  // font units -> em
    FT_Vector last{};

    void Point(double x, double y) { out->contours.back().emplace_back(x * scale, y * scale); }

    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* f = static_cast<Flattener*>(user);
        f->out->contours.emplace_back();
        f->Point(to->x, to->y);
        f->last = *to;
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        auto* f = static_cast<Flattener*>(user);
        f->Point(to->x, to->y);
        f->last = *to;
        return 0;
    }
    static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
    {
        auto* f = static_cast<Flattener*>(user);
        const int n = 8;
        // Starts at 1 because the curve's first point is already in the contour. With last (0,0),
        // control (100,200) and end (200,0), step 4 has t = 0.5 and gives (100,100) before
        // scaling.
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            f->Point(u * u * f->last.x + 2 * u * t * c->x + t * t * to->x,
                     u * u * f->last.y + 2 * u * t * c->y + t * t * to->y);
        }
        f->last = *to;
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* f = static_cast<Flattener*>(user);
        const int n = 10;
        // Same scheme with two control points and ten chords; the last step has t = 1 and lands
        // exactly on the end point.
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            f->Point(u * u * u * f->last.x + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x,
                     u * u * u * f->last.y + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y);
        }
        f->last = *to;
        return 0;
    }
};

// Holds one FreeType library and a cache of opened faces. Both glyph methods load into the face's
// single glyph slot, so a result must be copied into `out` before the next load on that face
// replaces it.
class FreetypeGlyphSource : public GlyphSource {
public:
    FreetypeGlyphSource() { ok_ = FT_Init_FreeType(&library_) == 0; }
    ~FreetypeGlyphSource() override
    {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces still open
        // and would leave these pointers dangling. Null entries stand for files that failed to
        // open.
        for (auto& [path, face] : faces_)
            if (face)
                FT_Done_Face(face);
        if (ok_)
            FT_Done_FreeType(library_);
    }

    bool Outline(const SceneFont& font, uint32_t code, GlyphOutline& out) override
    {
        out = {};
        uint32_t cp = CodePoint(code);
        if (cp == 0)
            return false;
        FT_Face face = FaceWithGlyph(font, cp);
        if (!face)
            return false;
        if (FT_Load_Char(face, cp, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0)
            return false;
        // FT_LOAD_NO_SCALE leaves the advance and points in font units, so one factor converts
        // both: with 1000 units per em, an advance of 500 becomes 0.5. The 2048 avoids a division
        // by zero.
        double scale = 1.0 / double(face->units_per_EM ? face->units_per_EM : 2048);
        out.advance = float(double(face->glyph->advance.x) * scale);
        // A glyph without an outline still counts as found; the caller gets its advance and no
        // contours.
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return true;
        // Works on the slot's copy of the outline, which the next load replaces. The advance was
        // read above and keeps its value.
        if (font.Bold)
            FT_Outline_Embolden(&face->glyph->outline, face->units_per_EM / 24);
        if (font.Italic) {
            // Entries are 16.16 fixed point, so 0x366A is about 0.2126: x grows by that share of
            // y, a slant of roughly 12 degrees. A point 1000 units up moves about 213 to the
            // right, while the base line stays put.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&face->glyph->outline, &shear);
        }
        Flattener f{&out, scale};
        FT_Outline_Funcs funcs{&Flattener::MoveTo, &Flattener::LineTo, &Flattener::ConicTo, &Flattener::CubicTo, 0, 0};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &f);
        return true;
    }

    bool Bitmap(const SceneFont& font, uint8_t code, GlyphBitmap& out) override
    {
        out = {};
        if (code >= 127)
            return false;
        FT_Face face = FaceWithGlyph(font, code);
        if (!face)
            return false;
        // The height is cast to unsigned below, so zero and negative values are raised to 1 first.
        int px = std::max(1, font.PixelHeight());
        // The cached face is shared between font sizes, so the size is set again on each call.
        // Outline is unaffected because it loads unscaled.
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0)
            return false;
        FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
        if (FT_Load_Char(face, code, flags) != 0)
            return false;
        FT_GlyphSlot g = face->glyph;
        if (font.Bold)
            FT_Bitmap_Embolden(library_, &g->bitmap, 64, 0);
        const FT_Bitmap& bm = g->bitmap;
        // Advances are in 26.6 fixed point here: 448 means 7 pixels.
        out.xmove = float(g->advance.x) / 64.0f;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0)
            return true; // a blank such as the space: only the advance
        out.width = int(bm.width);
        out.height = int(bm.rows);
        // glBitmap subtracts the origin from the raster position, hence the sign change. A bitmap
        // 10 rows high whose top is 8 above the base line gets yorig 2, which puts two rows below
        // it.
        out.xorig = float(-g->bitmap_left);
        out.yorig = float(out.height - g->bitmap_top);
        // Rounds up to whole bytes: 10 pixels need 2. FreeType's pitch may be larger, so only this
        // many bytes of each row are copied.
        int rowBytes = (out.width + 7) / 8;
        out.bits.resize(size_t(rowBytes) * size_t(out.height));
        for (int r = 0; r < out.height; ++r) {
            // FreeType rows run top-down, glBitmap rows bottom-up.
            const unsigned char* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
            // With a negative pitch the buffer is read as starting at the bottom row, so top row 0
            // of 10 is found at row 9.
            if (bm.pitch < 0)
                src = bm.buffer + std::ptrdiff_t(out.height - 1 - r) * -bm.pitch;
            std::copy(src, src + rowBytes, out.bits.begin() + std::ptrdiff_t(out.height - 1 - r) * rowBytes);
        }
        return true;
    }

private:
    FT_Face Face(const std::string& path)
    {
        if (path.empty() || !ok_)
            return nullptr;
        auto it = faces_.find(path);
        if (it != faces_.end())
            return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, path.c_str(), 0, &face) != 0)
            face = nullptr;
        // Failures are stored as null too, so a file that can't be opened is tried only once.
        faces_[path] = face;
        return face;
    }

    // The font's own face, or the CJK face when the font has no such glyph.
    FT_Face FaceWithGlyph(const SceneFont& font, uint32_t cp)
    {
        FT_Face face = Face(FontFileFor(font));
        if (face && FT_Get_Char_Index(face, cp) != 0)
            return face;
        FT_Face cjk = Face(CjkFontFile());
        if (cjk && FT_Get_Char_Index(cjk, cp) != 0)
            return cjk;
        // Neither face has the character. Loading it from the font's own face then gives glyph 0,
        // the missing-glyph shape; the result is null if that face never opened.
        return face;
    }

    FT_Library library_ = nullptr;
    bool ok_ = false;
    std::map<std::string, FT_Face> faces_;
};

} // namespace

std::string FontFileFor(const SceneFont& font)
{
    return platform::StandInFor(font.Name, font.Bold).file;
}

std::shared_ptr<GlyphSource> MakeFreetypeGlyphSource()
{
    return std::make_shared<FreetypeGlyphSource>();
}

} // namespace tesmora
