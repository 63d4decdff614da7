// The whole simulation step without a window, as reactbench's run loop,
// its run command and the tests drive it. What a window adds comes in
// through hooks: the clock program, the vessel dialog's tables and the
// painter, which writes the liquid columns back into the objects (without
// a painter the pure write-back of LiquidColumn.h does it).
#pragma once

#include <functional>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

struct StepHooks {
    // Runs the clock program (program 0) between the two writings of the
    // bound quantities.
    std::function<void(Laboratory&)> clock_program;
    // Refreshes the vessel dialog's tables while it is shown.
    std::function<void(Laboratory&)> vessel_dialog;
    // Paints the workbench, storing liquid_h, liquid_color and the clipped
    // all_yeti_ml of every upright object; empty: store_liquid_columns.
    std::function<void(Laboratory&)> write_back;
    // Runs in lab_begin_run after lab_prepare, before the species and the
    // inert gas that a run adds: the window takes its run snapshot here.
    std::function<void(Laboratory&)> prepared;
};

// What the window does after a load or an edit, without the canvas:
// derived amounts, bound quantities, curves restarted, the attachments and
// tube ends relinked, and the write-back.
void lab_prepare(Laboratory& lab, const StepHooks& hooks = {});

// Starts a run: the particle accumulators to 0, lab_prepare, the clock to
// 0, the `prepared` hook (the window's snapshot), every object's species
// completed from its equations, the free volumes filled with inert gas, and
// run_state 1. Messages that show once per run may show again.
void lab_begin_run(Laboratory& lab, const StepHooks& hooks = {});

// One step of `dt` seconds while run_state is 1 (otherwise nothing): the
// clock, heating and temperatures, the chemistry of every tilted object
// and every open dispenser (before they pass their contents on), the flows,
// the chemistry of every other upright object,
// derived amounts, the bound quantities around the clock program, curve
// sampling and the write-back. A call made during a step (a message box's
// event loop) returns at once. A bound variable whose value is no number
// stops the run with one message.
void lab_step(Laboratory& lab, double dt, const StepHooks& hooks = {});

} // namespace tesmora::lab
