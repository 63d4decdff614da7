// The chemical text layout of one line of a label or an annotation: digits
// after an element symbol are lowered and small (H2SO4), charges after a
// formula raised and small (Fe3+), and the equation sign "═" is drawn double
// in 宋体 with its reaction condition small above it. The layout only
// measures (through a TextMeasurer); the painter draws the pieces.
//
// The text is scanned by characters: the rules look at ASCII characters,
// "═" is the sign, every other character is plain text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lab/draw/TextMeasurer.h"
#include "lab/sim/Records.h"

namespace tesmora::lab {

enum class ChemPlace { Plain, Normal, Raised, Lowered, Sign, Condition };

// One piece of text at its top-left corner, in its font.
struct ChemPiece {
    std::string text;
    LabFont font;
    int x = 0, y = 0;
    ChemPlace place = ChemPlace::Plain;
};

struct ChemLine {
    std::vector<ChemPiece> pieces;
    int width = 0; // end of the line minus its start
};

// Lays out `text` from (cx, cy) in `font` (its size the record's size in
// points at zoom 1) at `zoom`.
ChemLine layout_chem_line(std::string_view text, const LabFont& font, double zoom, int cx, int cy,
                          TextMeasurer& measurer);

// The top of line k of a block starting at `top`: lines are 1.1 font
// heights apart at the zoom.
int chem_line_top(int font_height, int k, double zoom, double top);

} // namespace tesmora::lab
