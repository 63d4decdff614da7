// The one search for the object that receives liquid leaving a point: the
// pouring pass, the glass rods and the dispenser pass of the per-step flows,
// the dispenser actions on mouse release and the stream painter all call
// it, so that a stream is drawn exactly where liquid moves.
//
// Each table gives, per receiving kind (and variant), a window that the
// point must lie in. Of the candidates whose windows hold the point, the
// one whose reference line (mostly its top) lies highest wins: the depth
// d = py - (reference - 50 z) must exceed the integer part of the best depth
// so far, so exact integer ties keep the earlier object in the table.
// Windows, offsets and outlines are pixels at zoom 1 and scale with the zoom.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

enum class ReceiverTable : uint8_t {
    Rod,       // from the lower end of a glass rod
    Dispenser, // from the outlet of a burette, funnel, dropper or separatory funnel
    Pour,      // from the lip of a vessel tilted for pouring; also slanted glass rods
    Drop,      // a dispenser's tip on mouse release: drop targets and draw-up sources
};

struct LabPoint {
    int32_t x = 0, y = 0;
    bool operator==(const LabPoint&) const = default;
};

// Where every object lies, gathered into one small array for the many
// searches of one pass: an object's record is large and its place a few
// numbers, so a pass over a crowded workbench reads the places instead of
// the records. Valid while no object is added, removed, moved, resized or
// turned; what the objects hold may change.
class ReceiverPlaces {
public:
    void gather(const Experiment& exp);

    struct Place {
        int32_t kind, variant, pour_state;
        int32_t x, y, w, h;
        std::array<int8_t, 4> row; // per table, the object's row in it or -1
    };
    // Around an object, a box outside which none of its windows, outlines
    // or (a slanted glass rod) its body holds a point; empty for an object
    // that never receives.
    struct Box {
        double x0, x1, y0, y1;
        bool holds(LabPoint p) const { return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1; }
    };
    const std::vector<Place>& places() const { return places_; }
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    std::vector<Place> places_;
    std::vector<Box> boxes_;
};

// The receiver of liquid leaving at p, or -1. Objects inverted or tilted
// (pour state 1 or 2) never receive, except in the Drop table. In the Pour
// table a slanted glass rod with a receiver below it (`capped` 1) takes the
// pour when p lies on it (within one zoomed pixel); it wins over every
// vessel, a later such rod over an earlier one, and every rod that p lies
// on gets p as its hit point (`rod_hit_x`, `rod_hit_y`).
int find_receiver(Experiment& exp, ReceiverTable table, LabPoint p);
// The same, reading the objects' places from `places`, gathered from exp.
int find_receiver(Experiment& exp, const ReceiverPlaces& places, ReceiverTable table, LabPoint p);

// The first object (table order) of the Drop table's kinds whose window
// holds the tip and whose liquid the tip dips into, more than 3 pixels
// above its bottom: where a dropper draws up. -1 if none.
int find_draw_up_source(const Experiment& exp, LabPoint tip);

// The lip of a vessel tilted for pouring (near the lower left corner of its
// tilted picture); false for a kind that has none.
bool pour_lip(const RONGQI& r, double zoom, LabPoint& lip);
// The point where a dispenser lets liquid go: the bottom centre (the acid
// burette 4 pixels left of it), a glass rod's lower end. This is also a
// dispenser's tip on mouse release. False for other kinds.
bool dispenser_outlet(const RONGQI& r, double zoom, LabPoint& outlet);

// Which table a dispenser's outlet is searched with: Rod for a glass rod,
// Dispenser otherwise.
ReceiverTable dispenser_table(int kind);

// The receiver of a tilted source's pour (its lip through the Pour table),
// and of a dispenser's outflow; -1 when there is none or the object has no
// lip or outlet.
int find_pour_receiver(Experiment& exp, int source);
int find_dispenser_receiver(Experiment& exp, int dispenser);
int find_pour_receiver(Experiment& exp, const ReceiverPlaces& places, int source);
int find_dispenser_receiver(Experiment& exp, const ReceiverPlaces& places, int dispenser);

// Height of a receiver's liquid column in picture pixels at zoom 1, from
// its liquid volume clipped to its capacity: 0 for a capacity not above 0
// or a kind without a rule. And the workbench y of its liquid surface,
// y + (H/2 - h) z.
double receiver_liquid_h(const RONGQI& r);
double receiver_surface_y(const RONGQI& r, double zoom);

} // namespace tesmora::lab
