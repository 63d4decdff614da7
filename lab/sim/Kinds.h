// Kind codes, table capacities and colour values of the laboratory.
#pragma once

#include <cstdint>

namespace tesmora::lab {

// A colour as the laboratory stores it: 0x00BBGGRR (red in the low byte,
// top byte 0). Pure white is the transparent colour wherever pictures are
// combined or drawn.
using TColor = int32_t;

// In a table of rules by kind and variant: the rule holds for every variant.
inline constexpr int kAnyVariant = -32768;

constexpr TColor rgb(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int color_r(TColor c) { return c & 0xFF; }
constexpr int color_g(TColor c) { return (c >> 8) & 0xFF; }
constexpr int color_b(TColor c) { return (c >> 16) & 0xFF; }
// Each channel of c times num / den (integer division): num < den darkens.
constexpr TColor scaled_color(TColor c, int num, int den)
{
    return rgb(num * color_r(c) / den, num * color_g(c) / den, num * color_b(c) / den);
}

inline constexpr TColor kWhite = rgb(255, 255, 255);
inline constexpr TColor kBlack = 0;
inline constexpr TColor kNavy = rgb(0, 0, 128);
// The base colour of liquids when the reagent library has no "H2O(液体)":
// the light blue that the shipped library gives water.
inline constexpr TColor kDefaultWaterColor = rgb(200, 225, 255);

// Apparatus kinds (`RONGQI::kind`). 101..199 are open vessels (they own a
// bubble and a precipitate system), 101..299 the objects whose amounts are
// recomputed and that can be vented and joined by gas paths, 301 and above
// the other apparatus.
inline constexpr int RQ_SG = 101;     // test tube
inline constexpr int RQ_SB = 102;     // beaker
inline constexpr int RQ_ZXP = 103;    // conical flask
inline constexpr int RQ_YDSP = 104;   // round-bottom flask
inline constexpr int RQ_PDSP = 105;   // flat-bottom flask
inline constexpr int RQ_BLG = 106;    // hard glass tube
inline constexpr int RQ_JQP = 107;    // gas jar
inline constexpr int RQ_UXG = 108;    // U tube
inline constexpr int RQ_ZFM = 121;    // evaporating dish
inline constexpr int RQ_GKP = 201;    // wide-mouth bottle
inline constexpr int RQ_XKP = 202;    // narrow-mouth bottle
inline constexpr int RQ_JTDG = 204;   // dropper
inline constexpr int RQ_SSDDG = 207;  // acid burette
inline constexpr int RQ_JSDDG = 208;  // base burette
inline constexpr int RQ_LD = 209;     // funnel
inline constexpr int RQ_CJLD = 210;   // long-neck funnel
inline constexpr int RQ_FYLD = 211;   // separatory funnel
inline constexpr int RQ_SHUIC = 212;  // water trough
inline constexpr int RQ_TIEJT = 301;  // iron stand with clamp, ring and gauze
inline constexpr int RQ_JIUJD = 302;  // alcohol lamp
inline constexpr int RQ_WENDJ = 303;  // thermometer
inline constexpr int RQ_BOLB = 311;   // glass rod
inline constexpr int RQ_MUK = 316;    // wooden block
inline constexpr int RQ_PICOBJ = 318; // picture object

// Codes used only by the current tool and the selection, and as tube links.
inline constexpr int OBJ_ZHU_SHI = 1000;   // annotation
inline constexpr int OBJ_DG = 1001;        // tube; as a link: end 1 of another tube
inline constexpr int OBJ_DG_END2 = 1002;   // as a link: end 2 of another tube
inline constexpr int OBJ_BUTTON = 2000;    // button object
inline constexpr int OBJ_FUN_GRAPH = 3000; // curve object

constexpr bool is_open_vessel(int kind) { return kind > 100 && kind < 200; }
// Has a bubble system: the open vessels, and the water trough, in whose
// water the gas a full jar standing in it cannot hold escapes round the
// jar's mouth.
constexpr bool has_bubbles(int kind) { return is_open_vessel(kind) || kind == RQ_SHUIC; }
constexpr bool has_amounts(int kind) { return kind > 100 && kind < 300; }
// A tube end's link: the end is in the vessel of that kind.
constexpr bool in_vessel(int link) { return link > 100 && link < 300; }

// Capacities.
inline constexpr int kMaxRq = 1000;          // apparatus objects
inline constexpr int kMaxDg = 1000;          // tubes
inline constexpr int kMaxYp = 5000;          // library reagents
inline constexpr int kMaxFcs = 5000;         // library equations
inline constexpr int kMaxBigDg = 100;        // gas paths per step
inline constexpr int kZhuShiSlots = 102;     // annotation slots
inline constexpr int kZhuShiUsable = 100;    // annotations in use at most
inline constexpr int kButtonSlots = 102;     // button slots
inline constexpr int kButtonUsable = 100;    // buttons in use at most
inline constexpr int kFunGraphSlots = 10;    // curve slots
inline constexpr int kFunGraphUsable = 8;    // creation refuses from slot 8 on
inline constexpr int kFunGraphSeries = 5;    // series per curve object
inline constexpr int kRqYpMax = 100;         // species per object
inline constexpr int kRqFcsMax = 50;         // equations per object
inline constexpr int kFcsSideMax = 10;       // reactants, and products, per equation
inline constexpr int kBlMax = 300;           // experiment variables
inline constexpr int kCxMax = 110;           // programs
inline constexpr int kCxLines = 500;         // lines per program

// Run states (`Experiment::run_state`).
inline constexpr int kStopped = 0;
inline constexpr int kRunning = 1;
inline constexpr int kPaused = 2;

// Molar volume of every gas, ml per mol, whatever the temperature.
inline constexpr double kGasMlPerMol = 22.4 * 1000;
inline constexpr double kRoomTemperature = 20.0;

} // namespace tesmora::lab
