// Measuring text in a laboratory font, behind an interface so that the text
// layouts can be tested with fixed widths. The drawing layer's own measurer
// (QtTextMeasurer, lab/draw/Fonts.h) asks the installed fonts.
#pragma once

#include <string_view>

#include "lab/sim/Records.h"

namespace tesmora::lab {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Pixels the UTF-8 text advances in the font.
    virtual int text_width(const LabFont& font, std::string_view text) = 0;
    // Height of the text's cell (ascent and descent) in the font.
    virtual int text_height(const LabFont& font, std::string_view text) = 0;
};

} // namespace tesmora::lab
