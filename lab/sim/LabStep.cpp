#include "lab/sim/LabStep.h"

#include <cmath>

#include "lab/sim/Amounts.h"
#include "lab/sim/Binding.h"
#include "lab/sim/Carrying.h"
#include "lab/sim/Curves.h"
#include "lab/sim/Dispensers.h"
#include "lab/sim/Dissolution.h"
#include "lab/sim/GasPaths.h"
#include "lab/sim/Heating.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/SimCache.h"
#include "lab/sim/TubeLinks.h"
#include "platform/Messages.h"

namespace tesmora::lab {

namespace {

void write_back(Laboratory& lab, const StepHooks& hooks)
{
    if (hooks.write_back)
        hooks.write_back(lab);
    else
        store_liquid_columns(lab);
}

// Whether the object passes its contents on in the flows of a step: a
// tilted vessel pours, an upright dispenser with its tap open drains.
bool passes_on(const RONGQI& r)
{
    return r.pour_state == 2 || (r.pour_state == 0 && drains(r.kind) && r.tap() != 1);
}

// Marks the laboratory as inside a step for the lifetime of the guard.
class StepGuard {
public:
    explicit StepGuard(LabSimState& st) : st_(st)
    {
        st_.in_step = true;
        ++st_.step_number;
    }
    ~StepGuard() { st_.in_step = false; }
    StepGuard(const StepGuard&) = delete;
    StepGuard& operator=(const StepGuard&) = delete;

private:
    LabSimState& st_;
};

} // namespace

void lab_prepare(Laboratory& lab, const StepHooks& hooks)
{
    calc_all_rq(lab);
    put_rq_vars(lab.exp);
    check_fun_graph_vars(lab.exp);
    link_rq(lab.exp);
    link_dg(lab.exp);
    write_back(lab, hooks);
}

void lab_begin_run(Laboratory& lab, const StepHooks& hooks)
{
    Experiment& exp = lab.exp;
    for (RONGQI& r : exp.myrq) {
        r.buble_acc = 0;
        r.escape_acc = 0;
        r.guti_peak = 0;
        for (int k = 0; k < species_count(r); ++k) {
            r.guti_all[static_cast<size_t>(k)] = 0;
            r.guti_new[static_cast<size_t>(k)] = 0;
        }
    }
    for (DAOGUAN& d : exp.mydg) {
        d.buble_acc = 0;
        d.buble_end = 0;
    }
    ++lab_sim_state(lab).run_serial;
    lab_prepare(lab, hooks);
    exp.sim_time = 0;
    if (hooks.prepared)
        hooks.prepared(lab);
    complete_rq_species(exp);
    fill_inert_gas(lab);
    exp.run_state = kRunning;
}

void lab_step(Laboratory& lab, double dt, const StepHooks& hooks)
{
    Experiment& exp = lab.exp;
    LabSimState& st = lab_sim_state(lab);
    if (exp.run_state != kRunning || st.in_step)
        return;
    StepGuard guard(st);
    exp.sim_dt = std::isfinite(dt) && dt > 0 ? dt : 0.0;
    exp.sim_time += exp.sim_dt;

    find_heated(lab);
    heat_rq(lab);
    // What a tilted vessel pours and an open dispenser drains has reacted:
    // their chemistry comes before the flows, everyone else's after.
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i)
        if (passes_on(exp.myrq[i])) {
            step_rq(lab, i);
            calc_rq(lab, i);
        }
    flow_dispensers(lab);
    for (int i = 0; i < n; ++i)
        if (exp.myrq[i].pour_state == 0 && !passes_on(exp.myrq[i]))
            step_rq(lab, i);
    calc_all_rq(lab);
    vent_rq(lab);
    build_big_dg(lab);
    flow_big_dg(lab);
    calc_all_rq(lab);

    put_rq_vars(exp);
    if (hooks.clock_program)
        hooks.clock_program(lab);
    // Every vessel was recomputed just before the clock program.
    const VarReadReport read = get_rq_vars(lab, Recompute::Changed);
    if (!read.ok && exp.run_state == kRunning) {
        exp.run_state = kStopped;
        platform::CurrentMessageSink().Info(bad_binding_message(read.first), "");
    }
    if (hooks.vessel_dialog)
        hooks.vessel_dialog(lab);
    put_rq_vars(exp);
    sample_fun_graphs(exp);
    write_back(lab, hooks);
}

} // namespace tesmora::lab
