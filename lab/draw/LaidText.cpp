/*
 * Keeps texts with their widths and, once they are to be drawn, their laid out glyphs, so that
 * repeated painting skips the layout. get finds or makes the entry, and draw paints it from the
 * glyph runs or, without them, as ordinary text.
 */
#include "lab/draw/LaidText.h"

#include <string>

#include <QFontMetrics>
#include <QPainter>
#include <QPointF>
#include <QTextLayout>

#include "lab/draw/Fonts.h"

namespace tesmora::lab {

namespace {

// More texts than a bench shows at once: the kept ones are dropped and the
// count starts again.
constexpr size_t kMostKept = 512;

// Bytes of 0x80 and above, as in UTF-8 Chinese text, count as plain; tabs and line breaks do not.
bool is_plain_text(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

// The reference holds until a later call empties the full store.
const LaidText::Text& LaidText::get(const LabFont& f, const QFont& qf, const QFontMetrics& m, std::string_view text,
                                    bool to_draw)
{
    // The font as to_qfont makes it: its name, pixel size and style.
    key_.assign(f.name);
    // Ends the name, so that "A1" at 2 pixels and "A" at 12 get different keys.
    key_.push_back('\0');
    key_.append(std::to_string(font_pixel_size(f)));
    key_.push_back(static_cast<char>(f.style));
    key_.push_back('\0');
    key_.append(text);
    auto it = kept_.find(key_);
    if (it == kept_.end()) {
        if (kept_.size() >= kMostKept)
            kept_.clear();
        auto t = std::make_unique<Text>();
        t->utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        t->advance = m.horizontalAdvance(t->utf16);
        it = kept_.emplace(key_, std::move(t)).first;
    }
    Text& t = *it->second;
    if (to_draw && !t.laid_out) {
        // Set before the attempt, so a text that yields no runs is not tried again.
        t.laid_out = true;
        if (!qf.italic() && !qf.underline() && !qf.strikeOut() && !qf.overline() && is_plain_text(text)) {
            QTextLayout layout(t.utf16, qf);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            if (line.isValid()) {
                t.runs = layout.glyphRuns();
                t.line_ascent = line.ascent();
                t.has_runs = true;
            }
        }
    }
    return t;
}

void LaidText::draw(QPainter& p, const Text& t, int x, int baseline)
{
    if (!t.has_runs) {
        p.drawText(QPoint(x, baseline), t.utf16);
        return;
    }
    // Run positions count from the top of the line: baseline 50 with ascent 12 puts the origin at
    // 38.
    const QPointF origin(x, baseline - t.line_ascent);
    for (const QGlyphRun& r : t.runs)
        p.drawGlyphRun(origin, r);
}

} // namespace tesmora::lab
