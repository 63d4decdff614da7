// Laboratory fonts as Qt fonts. A LabFont keeps what the documents store
// (charset, colour, height, pitch, size, style, name); only the drawing
// turns it into a QFont:
// - a negative height is the character height in pixels; otherwise the size
//   in points at 96 dpi decides (9 points are 12 pixels), and a positive
//   height stands for the cell height when there is no size;
// - the style bits give bold, italic, underline and strike-out;
// - the name goes through the table of installed stand-ins
//   (platform/FontNames.h): Chinese names to the CJK font, Latin names to a
//   sans; charset and pitch stay values of the LabFont.
// Fonts need the application object (QGuiApplication).
#pragma once

#include <optional>
#include <string_view>

#include <QFont>
#include <QFontMetrics>

#include "lab/draw/LaidText.h"
#include "lab/draw/TextMeasurer.h"
#include "lab/sim/Records.h"

namespace tesmora::lab {

// The font of a new canvas: "MS Sans Serif", black, 8 points (-11 pixels).
LabFont default_canvas_font();

// Size and height are two views of one value: setting one sets the other,
// as the Windows font object does (at 96 dpi, rounded).
void set_font_size(LabFont& f, int points);
void set_font_height(LabFont& f, int height);

// The pixel size the font is drawn at (1 .. 2000).
int font_pixel_size(const LabFont& f);
QFont to_qfont(const LabFont& f);

// Measures with the installed fonts; keeps the metrics of the last font and
// the widths measured.
class QtTextMeasurer final : public TextMeasurer {
public:
    int text_width(const LabFont& font, std::string_view text) override;
    int text_height(const LabFont& font, std::string_view text) override;

private:
    const QFontMetrics& metrics(const LabFont& font);
    std::optional<LabFont> font_;
    std::optional<QFont> qfont_;
    std::optional<QFontMetrics> metrics_;
    LaidText laid_; // the widths measured, kept
};

} // namespace tesmora::lab
