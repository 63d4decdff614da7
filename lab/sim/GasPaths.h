// Gas leaving and travelling, in three stages of every step after the
// chemistry and a calc_all_rq: vent_rq lets gas out of open vessels (and air
// in), build_big_dg finds the gas paths (chains of joined tubes from a
// vessel to another vessel, an open end or a loop) and decides which way
// gas can move along each, and flow_big_dg moves each vessel's excess gas
// along its paths and feeds the bubbles where a tube end dips into a
// liquid. A vessel's excess gas is what does not fit into its free volume
// (`over_qiti`, left by the last calc_rq).
//
// Liquid surfaces and immersion tests scale the pictures' half heights, the
// liquid columns and the margins by the zoom, so gas behaves the same at
// every zoom.
#pragma once

#include <string>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

inline constexpr const char* kOpenEnd = "空";
inline constexpr const char* kClosedLoop = "导管封闭";
inline constexpr const char* kMsgTooManyTubes = "您使用了太多的导管.";
inline constexpr const char* kMsgBadGasPath = "大导管数据出错.";
inline constexpr const char* kMsgNegativeGas = "myrq[x]->all_qiti_mol<0";
inline constexpr const char* kMsgGasListFull = "容器中的药品已有100种！";

// Bubbles fed into a liquid per mol of gas arriving through a tube end.
inline constexpr double kBublesPerMol = 200000;

// Workbench y of object v's liquid surface: its picture's bottom (half the
// height as a whole number) less the liquid column. A point below it lies in
// the liquid.
double liquid_surface_y(const RONGQI& v, double zoom);

// No paths; the directions, ends, shares and the spare int of every slot
// cleared (the tubes' names and ends are kept until overwritten).
void clear_big_dg(Experiment& exp);

// Where a chain of tubes leads from end e of tube j, whose link name there
// is s: the vessel's name, "空" for an open end (or a join to a tube that is
// gone), "导管封闭" for a loop. Marks the tubes passed as visited; `last`
// is the last tube reached, and when a vessel ends the chain, `dst_tube` and
// `dst_end` name the tube end inside it.
struct TubeTrace {
    int last = -1;
    std::string dst_tube;
    int dst_end = 0;
};
std::string trace_dg(Experiment& exp, int j, int e, const std::string& s, TubeTrace& trace);

// Rebuilds the gas paths of the step (at most 100; "您使用了太多的导管."
// once per run when more are needed, and the build stops), with the
// direction of each and each flowing path's share of its source's excess.
void build_big_dg(Laboratory& lab);

// Moves gas along every flowing path: into the far vessel (what it can
// take: a full species list that lacks a gas takes none of it and stops the
// run with "容器中的药品已有100种！"), into the air through an open end, or
// nowhere around a loop. A tube end in the far vessel's liquid gathers
// bubbles.
void flow_big_dg(Laboratory& lab);

// The first other object whose liquid surface lies above the bottom edge of
// object i and which encloses its middle 16 pixels sideways, 3 pixels in
// from its sides; -1 if none. For a gas jar standing mouth down, the vessel
// whose water closes it.
int find_rq_immersed(const Experiment& exp, int i);

// Gas exchange of every open object of kinds 101..299: the lighter gases
// rise out of an upright one, the heavier fall out of one mouth down, air
// comes in to fill the free volume, and what exceeds it leaves; the steam
// that leaves takes with it the volatile acid its water holds
// (carry_off_with_steam). A gas jar mouth down over water instead pushes
// its liquid out into that water.
void vent_rq(Laboratory& lab);

} // namespace tesmora::lab
