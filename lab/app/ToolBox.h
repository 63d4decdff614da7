// The tool box at the window's left edge and the apparatus-variant palette
// beside it, as data: each tool button's place, hint and tool (or the
// palette row it opens), and each palette row's buttons. The window lays
// out its buttons from these tables; choosing a tool only sets the
// experiment's tool_kind and tool_variant.
#pragma once

#include <span>
#include <string_view>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// How a glyph is drawn: the picture file of the shaded set (with its
// mask), or a tube shape drawn by hand.
struct ToolGlyph {
    std::string_view picture; // "" when drawn by hand
    int tube_shape = 0;       // 1..7 for the seven tube buttons of the palette
};

struct ToolButton {
    std::string_view name;  // "SpeedButton14"
    int x = 0, y = 0;       // place in the tool box
    std::string_view hint;
    int palette_row = 0;    // 1..9: opens that row, sets no tool
    int tool_kind = 0, tool_variant = 0;
    ToolGlyph glyph;
};

struct PaletteButton {
    std::string_view name;
    std::string_view hint;
    int tool_kind = 0, tool_variant = 0;
    ToolGlyph glyph;
};

struct PaletteRow {
    std::string_view label; // the row's name
    std::span<const PaletteButton> buttons;
    int width() const { return 25 * static_cast<int>(buttons.size()); }
};

inline constexpr int kToolButtonSize = 25;
inline constexpr int kToolBoxWidth = 62;      // the panel's width in the form
inline constexpr int kToolBoxShownWidth = 63; // its width when shown again
inline constexpr int kToolBarHeight = 33;

std::span<const ToolButton> tool_buttons();     // SpeedButton0 first
std::span<const PaletteRow> palette_rows();     // rows 1..9 at 0..8
const PaletteRow* palette_row(int row);         // nullptr outside 1..9

// A tool button's or palette button's choice.
void choose_tool(Experiment& exp, int tool_kind, int tool_variant);

// The tool box button that shows the tool `tool_kind` as pressed: the button
// that gives it, or the opener of the palette row whose buttons give it; 0
// (the select tool) for 0 and for a kind that no button gives.
int tool_button_for(int tool_kind);

// Where the palette opens for the tool button at (bx, by) of the tool box,
// in tool-box coordinates: one row high, its left against the button's
// right edge, level with the button, whether the tool bar shows or not.
struct PalettePlace {
    int left = 0, top = 0, width = 0, height = 0;
};
PalettePlace palette_place(int row, int bx, int by);

} // namespace tesmora::lab
