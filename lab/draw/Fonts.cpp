/*
 * Keeps the size and height of a LabFont in step, turns it into a QFont and measures text with it.
 * Drawing and measuring agree because font_pixel_size alone decides the pixel size. QtTextMeasurer
 * holds the converted font and its metrics until another font is asked for, and leaves the widths
 * to LaidText.
 */
#include "lab/draw/Fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QString>
#include <QStringList>

#include "platform/FontNames.h"

namespace tesmora::lab {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kLargestPixelSize = 2000;

// a * b / c rounded half away from zero, as the Windows font object computes.
int mul_div(int a, int b, int c)
{
    // Computed in double, so a * b cannot overflow an int. 2.5 gives 3 and -2.5 gives -3.
    double v = static_cast<double>(a) * b / c;
    return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

LabFont default_canvas_font()
{
    LabFont f;
    f.charset = 1; // the default character set
    f.color = kBlack;
    // Agrees with size 8: 8 * 96 / 72 is 10.67, rounded to 11.
    f.height = -11;
    f.pitch = 0;
    f.size = 8;
    f.style = 0;
    f.name = "MS Sans Serif";
    return f;
}

void set_font_size(LabFont& f, int points)
{
    f.size = points;
    f.height = -mul_div(points, kScreenDpi, 72);
}

void set_font_height(LabFont& f, int height)
{
    f.height = height;
    // A positive height gives a negative size: 12 becomes -9, which makes font_pixel_size fall
    // through to the height.
    f.size = -mul_div(height, 72, kScreenDpi);
}

int font_pixel_size(const LabFont& f)
{
    // Wide enough to negate the lowest int.
    long long px;
    if (f.height < 0)
        px = -static_cast<long long>(f.height);
    else if (f.size > 0)
        px = mul_div(f.size, kScreenDpi, 72);
    else if (f.height > 0)
        px = f.height;
    else
        px = 11;
    return static_cast<int>(std::clamp<long long>(px, 1, kLargestPixelSize));
}

QFont to_qfont(const LabFont& f)
{
    bool bold = (f.style & kFontBold) != 0;
    platform::StandInFont stand_in = platform::StandInFor(f.name, bold);
    QFont q;
    QStringList families;
    if (!stand_in.family.empty())
        families << QString::fromStdString(stand_in.family);
    platform::StandInFont cjk = platform::CjkStandIn();
    if (!cjk.family.empty() && cjk.family != stand_in.family)
        families << QString::fromStdString(cjk.family); // Chinese text in a Latin font
    if (families.isEmpty())
        families << QString::fromStdString(f.name);
    q.setFamilies(families);
    q.setPixelSize(font_pixel_size(f));
    q.setBold(bold);
    q.setItalic((f.style & kFontItalic) != 0);
    q.setUnderline((f.style & kFontUnderline) != 0);
    q.setStrikeOut((f.style & kFontStrikeOut) != 0);
    return q;
}

const QFontMetrics& QtTextMeasurer::metrics(const LabFont& font)
{
    // The three members are set together; text_width relies on this call having filled qfont_.
    if (!font_ || !(*font_ == font)) {
        font_ = font;
        qfont_ = to_qfont(font);
        metrics_.emplace(*qfont_);
    }
    return *metrics_;
}

int QtTextMeasurer::text_width(const LabFont& font, std::string_view text)
{
    const QFontMetrics& m = metrics(font);
    return laid_.get(font, *qfont_, m, text, false).advance;
}

int QtTextMeasurer::text_height(const LabFont& font, std::string_view)
{
    // The height of a line in this font, the same for empty text.
    return metrics(font).height();
}

} // namespace tesmora::lab
