// Text laid out once and kept: a running experiment's picture shows the
// same labels and annotations in every frame, and shaping them is the
// costly part of drawing text. A kept text holds its width (what
// QFontMetrics::horizontalAdvance gives) and, where that draws exactly the
// pixels QPainter::drawText draws, its glyph runs: for upright fonts without
// underline or strike-out, and texts without control characters. Other
// texts are drawn with drawText as before.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

#include "lab/sim/Records.h"

class QFontMetrics;
class QPainter;

namespace tesmora::lab {

class LaidText {
public:
    struct Text {
        QString utf16;
        int advance = 0;
        bool laid_out = false; // runs looked for
        bool has_runs = false;
        QList<QGlyphRun> runs;
        double line_ascent = 0; // of the laid-out line, whose glyph positions the runs hold
    };

    // The text in font `f` (drawn as `qf` = to_qfont(f), measured by `m`),
    // measured on first use, and laid out on the first use `to_draw`.
    const Text& get(const LabFont& f, const QFont& qf, const QFontMetrics& m, std::string_view text,
                    bool to_draw = true);
    // Draws it with its left end at x and its baseline at `baseline`, in the
    // painter's pen and font (which must be qf).
    static void draw(QPainter& p, const Text& t, int x, int baseline);

private:
    std::unordered_map<std::string, std::unique_ptr<Text>> kept_;
    std::string key_;
};

} // namespace tesmora::lab
