// Where label glyphs come from: outlines for solid labels and bitmaps for
// flat labels. The scene asks its glyph source; tests inject their own to
// count how often a glyph is outlined.
#pragma once

#include "scene/TextLabels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesmora {

// One glyph's outline in em units (the font's em square is 1 high), origin
// at the pen position on the base line. Contours are closed polygons after
// flattening; advance is how far the pen moves along X.
struct GlyphOutline {
    std::vector<std::vector<std::pair<double, double>>> contours;
    float advance = 0;
};

// One glyph as a glBitmap: rows bottom-up, each row padded to whole bytes,
// most significant bit leftmost. xorig/yorig place the bitmap relative to the
// raster position; xmove advances it.
struct GlyphBitmap {
    int width = 0, height = 0;
    float xorig = 0, yorig = 0, xmove = 0;
    std::vector<uint8_t> bits;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // code: a single byte (0..255) or a code-page-936 double-byte code
    // (lead byte × 256 + trail byte). False when the font has no such glyph;
    // out then holds at most an advance.
    virtual bool Outline(const SceneFont& font, uint32_t code, GlyphOutline& out) = 0;
    // code 0..126 only.
    virtual bool Bitmap(const SceneFont& font, uint8_t code, GlyphBitmap& out) = 0;
};

// Glyphs from the installed TrueType fonts through FreeType.
std::shared_ptr<GlyphSource> MakeFreetypeGlyphSource();

// The font file that stands in for a font name (platform/FontNames.h): a CJK
// font for the Chinese font names ("宋体" and its kin), a narrow sans for
// "Arial Narrow", a plain sans otherwise. Empty when none of the known files
// exists.
std::string FontFileFor(const SceneFont& font);

} // namespace tesmora
