/*
 * Creates, resets and reloads the experiment and the libraries kept beside it. A new Experiment
 * takes its starting values from clear_lab. Objects and tubes enter either through create_rq and
 * create_dg, which name and number them, or through append_rq and append_dg, which leave the
 * numbering alone. Around a snapshot reload keep_rq_fcs has to run before and restore_rq_fcs
 * after, with myrq_fcs carrying the equation lists between them. The library functions fill
 * lab.lib and join the messages of their reads into one report.
 */
#include "lab/sim/Experiment.h"

#include <unordered_map>

#include "lab/sim/ReagentNames.h"

namespace tesmora::lab {

Experiment::Experiment()
{
    clear_lab(*this, LabFont{});
}
Experiment::Experiment(Experiment&&) noexcept = default;
Experiment& Experiment::operator=(Experiment&&) noexcept = default;
Experiment::~Experiment() = default;

int find_rq(const Experiment& exp, std::string_view name)
{
    return exp.myrq.find(name);
}

int find_dg(const Experiment& exp, std::string_view name)
{
    return exp.mydg.find(name);
}

int find_rq_yp(const Experiment& exp, int i, const std::string& name)
{
    return find_rq_yp(exp.myrq[i], name);
}

// Works on a record in place, whether or not it is in a table. A field not assigned here keeps its
// old value, so a new field of RONGQI that needs a default on reuse has to be added to this list.
void init_rq(RONGQI& r)
{
    r.used = 0;
    r.name.clear();
    r.kind = 0;
    r.variant = 0;
    r.x = 0;
    r.y = 0;
    r.pour_state = 0;
    r.clamp_angle = 0;
    r.capacity = 0;
    r.liquid_h = 0;
    r.capped = 0;
    r.mouth = {0, 0, 0, 0};
    r.stopper_color = rgb(100, 100, 100);
    r.capped2 = 0;
    r.mouth2 = {0, 0, 0, 0};
    r.stopper2_color = rgb(100, 100, 100);
    r.clamp = 0;
    r.ring = 0;
    r.rod_hit_x = 0;
    r.clamp_h = 0;
    r.spare_int = 0;
    r.ring_h = 0;
    r.parent.clear();
    r.attach = 0;
    r.wendu = kRoomTemperature;
    r.pic_file.clear();
    r.spare_text[0].clear();
    r.spare_text[1].clear();
    r.stream_color = 0;
    r.heated = 0;
    r.smart_fcs = 1;
    r.over_qiti = 0;
    r.spare_real = {0, 0};
    r.label.x = 0;
    r.label.y = 90;
    r.lizi_fcs = 0;
    r.int_spare = {};
    r.rongjie = 1;
    r.speed = 10;
    r.all_yeti_ml = 0;
    r.all_qiti_mol = 0;
    r.all_qiti_ml = 0;
    // The lists are emptied by their counts; the entries themselves are not cleared here.
    r.yp_count = 0;
    r.fcs_count = 0;
    // Comes after the settings and counts above are in place, just as restore_rq_fcs calls it
    // after replacing a list.
    changed_setting(r);
    for (std::string& s : r.yp_g_bl)
        s.clear();
    for (std::string& s : r.yp_mol_bl)
        s.clear();
    r.stream_phase = 0;
    r.pics.reset();
}

void init_rq(Experiment& exp, int i)
{
    init_rq(exp.myrq[i]);
}

// Names come from the counter, not from the number of objects: after 容器0 and 容器1 are made and 容器0
// is deleted, the next is 容器2, so it cannot clash with the one still there. A full table returns
// before the counter moves, so a refused creation uses up no number.
RONGQI* create_rq(Experiment& exp)
{
    if (exp.myrq.full())
        return nullptr;
    auto rq = std::make_unique<RONGQI>();
    init_rq(*rq);
    rq->used = 1;
    rq->name = kRqNamePrefix + std::to_string(exp.rq_next_id);
    // Taken before the move below, which leaves `rq` empty.
    RONGQI* p = rq.get();
    exp.myrq.append(std::move(rq));
    ++exp.rq_next_id;
    return p;
}

DAOGUAN* create_dg(Experiment& exp)
{
    if (exp.mydg.full())
        return nullptr;
    auto dg = std::make_unique<DAOGUAN>();
    dg->used = 1;
    dg->name = kDgNamePrefix + std::to_string(exp.dg_next_id);
    DAOGUAN* p = dg.get();
    exp.mydg.append(std::move(dg));
    ++exp.dg_next_id;
    return p;
}

int append_rq(Experiment& exp, std::unique_ptr<RONGQI> rq)
{
    return exp.myrq.append(std::move(rq));
}

int append_dg(Experiment& exp, std::unique_ptr<DAOGUAN> dg)
{
    return exp.mydg.append(std::move(dg));
}

// Positions above i drop by one, so a loop that deletes several objects should go from the highest
// index down. The selection fields are not adjusted here.
void delete_rq(Experiment& exp, int i)
{
    exp.myrq.remove(i);
}

void delete_dg(Experiment& exp, int i)
{
    exp.mydg.remove(i);
}

// The constructor runs this too, so a default changed here also changes what a new experiment
// starts with.
void clear_lab(Experiment& exp, const LabFont& font)
{
    // 1. Scalars.
    exp.rubber_band = {0, 0, 0, 0};
    exp.zoom = 1.0;
    exp.bl_digits = 3;
    exp.sim_time = 0;
    exp.sim_dt = 0;
    exp.run_state = kStopped;
    exp.clip_kind = 0;
    exp.tool_kind = 0;
    exp.tool_variant = 0;
    exp.sel_kind = 0;
    exp.sel_index = 0;
    exp.sel_part = 0;
    // 2.-4. Objects and tubes, with their pictures, particles and labels.
    exp.myrq.clear();
    // Numbering can start again at 0 only because the table has just been emptied; with objects
    // left in it, new names could repeat theirs.
    exp.rq_next_id = 0;
    exp.mydg.clear();
    exp.dg_next_id = 0;
    // 5. Annotations take the annotation font.
    for (ZHU_SHI_S& z : exp.myzhu_shi_s) {
        z.used = 0;
        z.set_font(font);
        z.lines.clear();
    }
    // 6. Buttons: the annotation font in black, and their default faces.
    for (BUTTON& b : exp.mybutton) {
        b.used = 0;
        b.font_charset = font.charset;
        b.font_height = font.height;
        b.font_pitch = font.pitch;
        b.font_size = font.size;
        b.font_style = font.style;
        b.font_name = font.name;
        b.font_color = kBlack;
        b.w = 0;
        b.h = 0;
        b.border_style = 1;
        b.color1 = rgb(150, 150, 150);
        b.color2 = rgb(150, 150, 150);
        b.color3 = rgb(191, 191, 191);
        b.color4 = rgb(220, 220, 220);
        b.spare = {0, 0, 0};
    }
    // 7. Curve slots.
    for (FUN_GRAPH& g : exp.myfun_graph) {
        g.fun_graph_bmp.reset();
        g.used = 0;
        g.x_scale = 1.0;
        g.y_scale = 1.0;
        g.x_org = 120.0;
        g.y_org = 120.0;
        g.back_color = kWhite;
        g.axis_color = 0;
        for (int s = 0; s < kFunGraphSeries; ++s) {
            g.series_color[s] = kNavy;
            g.x_var[s] = kNoVariable;
            g.y_var[s] = kNoVariable;
            g.last_x[s] = 0;
            g.cur_x[s] = 0;
            g.last_y[s] = 0;
            g.cur_y[s] = 0;
            g.spare_a[s] = 0;
            g.spare_b[s] = 0;
        }
    }
    // 8. Variables and programs.
    init_allbl(exp.allbl);
    clear_allcx(exp.allcx);
}

void clear_lab(Laboratory& lab)
{
    clear_lab(lab.exp, lab.annotation_font);
}

void keep_rq_fcs(Laboratory& lab)
{
    // Entries of an earlier call are dropped first, so the lists always match the objects as they
    // stand now.
    lab.myrq_fcs.clear();
    lab.myrq_fcs.reserve(static_cast<size_t>(lab.exp.myrq_count()));
    for (const RONGQI& r : lab.exp.myrq) {
        T_RONGQI_FCS& e = lab.myrq_fcs.emplace_back();
        e.used = 1;
        e.name = r.name;
        e.fcs = r.fcs;
        e.fcs_count = r.fcs_count;
    }
}

// Objects are matched by name, not by position, so the reload may change their order. An object
// without an entry of its name keeps the list it has.
void restore_rq_fcs(Laboratory& lab)
{
    // The keys are views into the names held by myrq_fcs, so the entries must stay unchanged until
    // the loop over the objects is done. try_emplace ignores a name already present, so of two
    // entries with the same name the first counts.
    std::unordered_map<std::string_view, const T_RONGQI_FCS*> first;
    for (const T_RONGQI_FCS& e : lab.myrq_fcs)
        first.try_emplace(e.name, &e);
    for (RONGQI& r : lab.exp.myrq) {
        if (r.smart_fcs != 1)
            continue;
        const auto it = first.find(r.name);
        if (it != first.end()) {
            r.fcs = it->second->fcs;
            r.fcs_count = it->second->fcs_count;
            changed_setting(r);
        }
    }
    lab.myrq_fcs.clear();
    // clear() alone would keep the vector's capacity; this asks for the memory back as well.
    lab.myrq_fcs.shrink_to_fit();
}

namespace {

// Reads the reagent table in lab.lib, so it has to run after that table is loaded or replaced.
void take_water_color(Laboratory& lab)
{
    const int water = find_yp(lab.lib, kWaterName);
    lab.water_color = water >= 0 ? lab.lib.allyp[water].color : kDefaultWaterColor;
}

} // namespace

LibReport load_libraries(Laboratory& lab)
{
    LibReport rep = load_yp_lib(lab.lib, lib_path(lab.app_dir, kYpLibRelPath));
    take_water_color(lab);
    LibReport fcs = load_fcs_lib(lab.lib, lib_path(lab.app_dir, kFcsLibRelPath));
    // The equation library is read even when the reagents failed, so the report holds the messages
    // of both. One failure is enough to make ok false.
    rep.ok = rep.ok && fcs.ok;
    rep.messages.insert(rep.messages.end(), fcs.messages.begin(), fcs.messages.end());
    const LibReport strengths = load_color_strengths(lab.lib, lib_path(lab.app_dir, kColorStrengthRelPath));
    rep.messages.insert(rep.messages.end(), strengths.messages.begin(), strengths.messages.end());
    return rep;
}

LibReport reload_library(Laboratory& lab, LibraryFile which)
{
    // Reading into a separate library means a failed read cannot damage the table in use.
    ChemLibrary aside;
    const bool reagents = which == LibraryFile::Reagents;
    const std::string path = lib_path(lab.app_dir, reagents ? kYpLibRelPath : kFcsLibRelPath);
    LibReport rep = reagents ? load_yp_lib(aside, path) : load_fcs_lib(aside, path);
    if (rep.ok) {
        ChemLibrary& lib = lab.lib;
        if (reagents) {
            // The flags and file data move together with the table, since they describe the file
            // it was read from.
            lib.allyp = std::move(aside.allyp);
            lib.yp_keep_backup = aside.yp_keep_backup;
            lib.yp_unread = aside.yp_unread;
            lib.yp_file = aside.yp_file;
            take_water_color(lab);
        } else {
            lib.allfcs = std::move(aside.allfcs);
            lib.fcs_keep_backup = aside.fcs_keep_backup;
            lib.fcs_unread = aside.fcs_unread;
            lib.fcs_file = aside.fcs_file;
        }
    }
    // Raised even when the read failed, because the colour strengths below are read into lab.lib
    // in either case. The number counts on from the library in use and is not taken from `aside`.
    ++lab.lib.revision;
    const LibReport strengths = load_color_strengths(lab.lib, lib_path(lab.app_dir, kColorStrengthRelPath));
    rep.messages.insert(rep.messages.end(), strengths.messages.begin(), strengths.messages.end());
    return rep;
}

} // namespace tesmora::lab
