// The experiment and the laboratory that holds it.
//
// `Experiment` is everything an experiment document describes, with the run
// and editing state that clearing resets: the apparatus objects, tubes,
// courseware slots, variables and programs, the clock, zoom, tool and
// selection. It is one value: a document reader can fill a fresh one aside
// and swap it in whole.
//
// `Laboratory` holds the experiment together with what outlives it: the
// reagent and equation libraries (a document open never replaces them), the
// equation lists kept across a run snapshot's reload, and the settings of
// the laboratory window. The simulation takes a Laboratory.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/Library.h"
#include "lab/sim/RecordTable.h"
#include "lab/sim/Records.h"
#include "lab/sim/Variables.h"

namespace tesmora::lab {

inline constexpr const char* kRqNamePrefix = "容器";
inline constexpr const char* kDgNamePrefix = "导管";
inline constexpr const char* kNoVariable = "数值0"; // a curve axis bound to the constant 0

using RqTable = RecordTable<RONGQI, kMaxRq, true>;
using DgTable = RecordTable<DAOGUAN, kMaxDg, true>;

struct Experiment {
    RqTable myrq;
    int32_t rq_next_id = 0; // number of the next object's name, never reused until a clear
    DgTable mydg;
    int32_t dg_next_id = 0;
    std::array<BIG_DG, kMaxBigDg> big_dg; // gas paths of the current step
    int32_t big_dg_count = 0;
    std::array<ZHU_SHI_S, kZhuShiSlots> myzhu_shi_s;
    std::array<BUTTON, kButtonSlots> mybutton;
    std::array<FUN_GRAPH, kFunGraphSlots> myfun_graph;
    bl_table allbl;
    cx_table allcx;

    int32_t run_state = kStopped;
    double sim_time = 0;
    double sim_dt = 0;
    double zoom = 1.0;
    int32_t bl_digits = 3;
    int32_t tool_kind = 0, tool_variant = 0;
    int32_t sel_kind = 0, sel_index = 0, sel_part = 0;
    int32_t clip_kind = 0;
    std::array<int32_t, 4> rubber_band{};

    // A new experiment is what clear_lab leaves, with the default annotation font.
    Experiment();
    Experiment(Experiment&&) noexcept;
    Experiment& operator=(Experiment&&) noexcept;
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;
    ~Experiment();

    int myrq_count() const { return myrq.count(); }
    int dg_count() const { return mydg.count(); }
};

struct Laboratory {
    Experiment exp;
    ChemLibrary lib;
    // Equation lists kept across the reload of a run snapshot (keep_rq_fcs,
    // restore_rq_fcs); empty otherwise.
    std::vector<T_RONGQI_FCS> myrq_fcs;
    // The simulation's indices and run memory (lab/sim/SimCache.h), derived
    // on demand.
    mutable Owned<LabSimCache> sim_cache;

    // Settings of the laboratory window, kept by clear_lab.
    int32_t last_step_tick = 0;
    // The holds on the run (lab/sim/RunHold.h) and when the first began.
    int32_t run_holds = 0;
    int64_t run_held_since = 0;
    std::string app_dir;  // program folder, without a trailing '/'
    std::string pic_dir;  // folder of the apparatus pictures
    int32_t pic_style = 1; // 1 shaded, 0 black-and-white
    int32_t form4_shown = 0;
    TColor ground_color = kWhite;
    TColor water_color = kDefaultWaterColor;
    LabFont annotation_font; // the font new annotations and buttons take

    int myrq_fcs_count() const { return static_cast<int>(myrq_fcs.size()); }
};

// --- Lookups (first match in table order, or -1) --------------------------

int find_rq(const Experiment& exp, std::string_view name);
int find_dg(const Experiment& exp, std::string_view name);
// Species `name` of object i (which must exist).
int find_rq_yp(const Experiment& exp, int i, const std::string& name);

// --- Objects and tubes ----------------------------------------------------

// The defaults of a new apparatus object (everything else keeps what it
// holds): used 0, no name, kind, variant, position and pour state 0,
// stoppers (100, 100, 100), 20 °C, smart equation search on, dissolution
// on, speed 10, the label 90 pixels below the centre, no species, no
// equations, no bindings, no pictures.
void init_rq(RONGQI& r);
void init_rq(Experiment& exp, int i);

// Creates an object with init_rq's defaults, used 1 and the name "容器"
// followed by rq_next_id, appends it and counts rq_next_id on. The caller
// sets the kind and what goes with it. nullptr when 1000 objects exist.
RONGQI* create_rq(Experiment& exp);
// The same for a tube, "导管" followed by dg_next_id.
DAOGUAN* create_dg(Experiment& exp);

// Appends a record as it stands (a document reader, paste); the next-id
// counters are not touched. -1 when the table is full.
int append_rq(Experiment& exp, std::unique_ptr<RONGQI> rq);
int append_dg(Experiment& exp, std::unique_ptr<DAOGUAN> dg);

// Destroys object (tube) i with everything it owns and shifts the later ones
// down; the next-id counters stay. An index outside the table does nothing.
void delete_rq(Experiment& exp, int i);
void delete_dg(Experiment& exp, int i);

// --- Reset ----------------------------------------------------------------

// Empties the experiment: scalars back to zoom 1, stopped, select tool, no
// selection; every object and tube destroyed and numbering from 0 again;
// annotation and button slots unused with `font` (buttons black, with their
// default colours); curve slots unused with their defaults and no picture
// (`transparent` untouched); variables and programs reset.
void clear_lab(Experiment& exp, const LabFont& font);
// The same with the laboratory's annotation font. The libraries, the kept
// equation lists and the window settings are not touched.
void clear_lab(Laboratory& lab);

// --- Equation lists across a snapshot reload --------------------------------

// Copies every object's equation list into myrq_fcs, one entry per object.
void keep_rq_fcs(Laboratory& lab);
// Gives every object whose smart_fcs is 1 the kept list of the entry with
// its name (others keep theirs), then frees the entries.
void restore_rq_fcs(Laboratory& lab);

// --- Start-up -------------------------------------------------------------

// Reads the reagent library, takes water_color from "H2O(液体)" (the
// shipped light blue when the library lacks it), then reads the equation
// library and the colour strengths beside them; one report for all three
// (whether the strengths could be read does not change `ok`).
LibReport load_libraries(Laboratory& lab);

// After a library editor closed: reads that one library file again aside
// and, when it could be read, makes it the laboratory's table (with its
// backup and read flags, and for the reagents water_color); a file that
// cannot be read leaves the table in memory as it was (`ok` false). The
// colour strengths are read again too. The other library is not touched.
enum class LibraryFile { Reagents, Equations };
LibReport reload_library(Laboratory& lab, LibraryFile which);

} // namespace tesmora::lab
