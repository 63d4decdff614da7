/*
 * Keeps the settings of flat and solid text labels and turns label text from UTF-8 into code page
 * 936 bytes. SetFont in both classes unpacks the packed colour into floats; the solid label also
 * derives its glyph scale there. A solid label's glyph lists belong to a GL resources object it
 * holds only weakly, so its destructor gives them back through ReleaseCache when that object still
 * lives.
 */
#include "scene/TextLabels.h"

#include "scene/SceneGl.h"

#include <algorithm>
#include <cmath>

namespace tesmora {

namespace {

Color3 FromColorRef(uint32_t colour)
{
    return {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
            float((colour >> 16) & 0xFF) / 255.0f};
}

} // namespace

int SceneFont::PixelHeight() const
{
    return int(std::lround(double(Size) * 96.0 / 72.0));
}

// ---- TBTexts ----

TBTexts::TBTexts(const SceneFont& font, uint32_t colour)
{
    SetFont(font, colour);
}

void TBTexts::SetFont(const SceneFont& font, uint32_t colour)
{
    Font = font;
    Colour = FromColorRef(colour);
}

// ---- TOTexts ----

TOTexts::TOTexts(const SceneFont& font, uint32_t colour, int size, MaterialRecord& material)
{
    ApplyMaterial(material);
    SetFont(font, colour, size);
}

TOTexts::~TOTexts()
{
    ReleaseCache();
}

void TOTexts::SetFont(const SceneFont& font, uint32_t colour, int size)
{
    Font = font;
    // The scale comes from the size argument, not from font.Size: a size of 8 gives 1.6 on each
    // axis.
    float s = float(size) * 0.2f;
    SetScale(s, s, s);
    Colour = FromColorRef(colour);
}

void TOTexts::SetScale(float x, float y, float z)
{
    GlyphScale = {x, y, z};
}

void TOTexts::ApplyMaterial(MaterialRecord& state) const
{
    state.made = true;
    state.values = Material;
    state.colorFace = Material.face;
    ++state.calls;
}

void TOTexts::ReleaseCache() const
{
    if (auto owner = cacheOwner_.lock()) {
        // After a new context the same list numbers may name other lists, so only lists of the
        // same generation are handed over. They are queued, not deleted here, so no GL context
        // needs to be current.
        if (owner->generation == cacheGeneration_) {
            for (GLuint list : glyphLists_) {
                owner->cachedLists.erase(list);
                owner->pendingDelete.push_back(list);
            }
        }
    }
    glyphCodes_.clear();
    glyphLists_.clear();
    cacheOwner_.reset();
}

} // namespace tesmora

#include "platform/TextLines.h"

namespace tesmora {

std::string LabelBytes(const std::string& utf8)
{
    std::string out;
    if (platform::Utf8ToCp936(utf8, out))
        return out;
    // Convert character by character so one unknown character costs only itself.
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A character cut off at the end of the text must not reach past it.
        len = std::min(len, utf8.size() - i);
        std::string one;
        if (len == 1 && c < 0x80)
            out += char(c);
        else if (platform::Utf8ToCp936(utf8.substr(i, len), one))
            out += one;
        else
            out += '?';
        i += len;
    }
    return out;
}

} // namespace tesmora
