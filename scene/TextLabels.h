// Text labels of the symbol model: flat labels (TBTexts), screen-aligned
// bitmap text starting at the projected point, and solid labels (TOTexts),
// extruded outline glyphs that turn and scale with the model. Labels are
// plain data like scene objects; their GL glyph lists are made when a frame
// is drawn and released by the scene's drawing state.
#pragma once

#include "scene/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesmora {

class SceneGlResources;

// A font as the main window's label font describes it. Size is in points;
// the pixel height is Size × 96 / 72 rounded (11 pixels for 8 points).
struct SceneFont {
    std::string Name = "Arial Narrow";
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    int PixelHeight() const;
    bool operator==(const SceneFont&) const = default;
};

// A colour as the label font carries it: red in the lowest byte, green in
// the second, blue in the third (0x00BBGGRR).
constexpr uint32_t ColorRef(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
constexpr uint32_t kAqua = ColorRef(0, 255, 255);

class TBTexts {
public:
    TBTexts(const SceneFont& font, uint32_t colour);
    ~TBTexts() = default;
    TBTexts(const TBTexts&) = delete;
    TBTexts& operator=(const TBTexts&) = delete;

    SceneFont Font;
    Color3 Colour{1, 1, 1};
    std::string Text = "0";  // UTF-8; drawn as code-page-936 bytes
    Float3 Position;
    Float3 SceneRotation;
    Float3 SceneScale{1, 1, 1};
    float ListIndex = -1;

    void SetFont(const SceneFont& font, uint32_t colour);

    // Drawing; needs a current GL context.
    void DrawTransformed(SceneGl& gl) const;
    void Draw(SceneGl& gl) const;

private:
    mutable std::string bytesFrom_, bytes_; // Text as code-page-936 bytes, converted once
};

class TOTexts {
public:
    static constexpr int kMaxCachedGlyphs = 2000;

    // Applies the label material (recorded into material) and sets the font.
    TOTexts(const SceneFont& font, uint32_t colour, int size, MaterialRecord& material);
    ~TOTexts();
    TOTexts(const TOTexts&) = delete;
    TOTexts& operator=(const TOTexts&) = delete;

    SceneFont Font;
    std::string Text = "0";  // UTF-8; drawn as code-page-936 bytes
    Color3 Colour{1, 1, 1};
    float Deviation = 0;
    float Extrusion = 0.1f;  // depth of the glyphs in glyph units
    Float3 Position;
    Float3 SceneScale{1, 1, 1};
    Float3 GlyphScale;       // point size × 0.2 on all three axes
    Float3 SceneRotation;
    MaterialValues Material{{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 50, GL_FRONT_AND_BACK};
    int ListIndex = -1;

    void SetFont(const SceneFont& font, uint32_t colour, int size);
    void SetScale(float x, float y, float z);
    void ApplyMaterial(MaterialRecord& state) const;

    // Double-byte glyphs cached so far (code = lead byte × 256 + trail byte).
    int GlyphCount() const { return int(glyphCodes_.size()); }
    const std::vector<uint32_t>& GlyphCodes() const { return glyphCodes_; }

    // Drawing; needs a current GL context.
    void DrawTransformed(SceneGl& gl) const;
    void Draw(SceneGl& gl) const;

private:
    // The cache belongs to the GL context it was made in; a new context
    // (generation) starts it afresh. Mutable: filled while drawing.
    mutable std::vector<uint32_t> glyphCodes_;
    mutable std::vector<GLuint> glyphLists_;
    mutable std::weak_ptr<SceneGlResources> cacheOwner_;
    mutable uint64_t cacheGeneration_ = 0;
    mutable std::string bytesFrom_, bytes_;
    void ReleaseCache() const;
};

// The bytes a label draws for a UTF-8 text: code page 936; a character that
// code page cannot hold becomes '?'.
std::string LabelBytes(const std::string& utf8);

// Lead byte of a double-byte character in code page 936.
constexpr bool IsCp936LeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

} // namespace tesmora
