// The liquid of an object as the vessel painter shows it: the mixed colour
// (liquids, solutes, and the indicators by the pH), the height of the
// column in the object's picture, and the three values that painting
// stores back into the object for the simulation: the column height, the
// colour and the liquid volume clipped to the capacity.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

inline constexpr const char* kMethylOrange = "甲基橙(指示剂)";
inline constexpr const char* kLitmus = "石蕊(指示剂)";
inline constexpr const char* kPhenolphthalein = "酚酞(指示剂)";

// A solid this pale (every channel at least kPaleChannel) is shown shaded
// by kPaleShade, a grey-white that shows on the white bench and glass.
inline constexpr int kPaleChannel = 200;
inline constexpr double kPaleShade = 0.86;
TColor shown_on_white(TColor c);

// The precipitate that a run formed in an object's liquid (the guti_all of
// its solid species) hangs in it and clouds it: the vessel painter lets
// `share` of the liquid column's colour (up to 0.85, growing with the
// precipitate's mol per litre of the `liquid_ml`) give way to `color`, the
// precipitate's, shaded to a grey-white when it is white or pale, so that
// it shows on a white bench. False without such precipitate. The liquid's
// own colour (calc_liquid_color, liquid_color) stays that of the liquid.
struct LiquidCloud {
    double share = 0;
    TColor color = kWhite;
};
bool liquid_cloud(const Laboratory& lab, const RONGQI& o, double liquid_ml, LiquidCloud& out);

// Colour of object i's liquid: mode 2 the outline (liquid_outline), any
// other mode the fill. White when it holds no liquid. Its indicators show
// the pH of shown_ph.
TColor calc_liquid_color(const Laboratory& lab, int i, int mode);
// The outline of a liquid of colour `fill`: (6 c) div 7 per channel.
TColor liquid_outline(TColor fill);
// The pH object i's indicators read, stopped and running alike: the
// hydrogen ions its ionic equilibria settle to (SettledIons.h), per litre
// of its water; where none applies, those it holds; with those its liquid
// acids give. A liquid without water (counted per litre of itself) shows
// its ions and acids alone, never alkaline. 7 without liquid.
double shown_ph(const Laboratory& lab, int i);

// The column of one kind: height h in picture pixels (unrounded) for the
// liquid volume v (already clipped to the capacity) in a picture H rows
// high, and the rows at the bottom it stands on unfilled (the foot of a
// burette or funnel). False for a kind without a column or a capacity not
// above 0. A conical flask's liquid fills a cone standing on its glass
// floor, kConicalFlaskFloor rows thick, up to the top of the picture.
inline constexpr double kConicalFlaskFloor = 2;
bool liquid_column_height(int kind, double v, double capacity, double picture_h, double& h, int& foot);

struct LiquidColumn {
    bool has_liquid = false;  // some liquid, 1e-10 ml or more
    TColor fill = kWhite;
    TColor outline = kWhite;
    double volume = 0;        // clipped to the capacity (a funnel: to 50 ml)
    bool has_column = false;
    double height = 0;        // picture pixels at zoom 1
    int foot = 0;
};
// Object i's liquid column, from its amounts and picture height `pic_h`.
LiquidColumn liquid_column(const Laboratory& lab, int i);

// What the vessel painter stores, for object i: liquid_h := 0, then, when
// it holds liquid, its colour, clipped volume and column height.
void store_liquid_column(Laboratory& lab, int i);
// The same with the column already worked out (liquid_column(lab, i)).
void store_liquid_column(Laboratory& lab, int i, const LiquidColumn& col);
// The same for every object of kinds 101..299 that is not tilted and open
// (the pure write-back of a step without a painter).
void store_liquid_columns(Laboratory& lab);

} // namespace tesmora::lab
