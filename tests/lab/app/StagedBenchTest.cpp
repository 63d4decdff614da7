// A staged workbench with every kind of apparatus, liquids, precipitate,
// bubbles, streams, tubes, labels, an annotation, a button and a curve,
// run for a few steps and painted at zoom 1 and 2:
// lab_bench_pictures/staged_bench_zoom1.png and staged_bench_zoom2.png.
#include "DrawnPictures.h"
#include "lab/draw/BenchState.h"
#include "lab/draw/CurvePictures.h"
#include "lab/draw/Redraw.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/Curves.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/Random.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace tesmora::lab {
namespace {

constexpr double kWater = 18.02;

struct Item {
    int kind, variant, x, y;
    double capacity;
    std::initializer_list<std::pair<const char*, double>> species;
    const char* label = nullptr;
};

void Stage(Laboratory& lab, double z)
{
    const double w = 1 / kWater;
    const Item items[] = {
        {RQ_SG, 0, 40, 110, 20, {{"H2O(液体)", 12 * w}, {"CuSO4(溶解)", 0.002}}, "CuSO4"},
        {RQ_SG, 45, 110, 110, 20, {{"H2O(液体)", 8 * w}, {"KMnO4(溶解)", 0.001}}},
        {RQ_SG, 97, 210, 90, 20, {{"CuO(固体)", 0.1}}},
        {RQ_SB, 100, 300, 120, 100,
         {{"H2O(液体)", 50 * w}, {"CuSO4(溶解)", 0.01}, {"NaOH(溶解)", 0.02}}, "Cu2+ + 2OH-"},
        {RQ_SB, 200, 380, 115, 200, {{"H2O(液体)", 80 * w}, {"HCl(溶解)", 0.2}, {"CaCO3(固体)", 0.2}}, "CaCO3"},
        {RQ_SB, 500, 480, 105, 500, {{"H2O(液体)", 200 * w}, {"KMnO4(溶解)", 0.02}}},
        {RQ_ZXP, 100, 580, 120, 100, {{"H2O(液体)", 40 * w}, {"FeCl3(溶解)", 0.02}}},
        {RQ_ZXP, 250, 660, 110, 250, {{"H2O(液体)", 100 * w}, {"石蕊(指示剂)", 1e-4}, {"HCl(溶解)", 0.01}}},
        {RQ_YDSP, 100, 745, 105, 100, {{"H2O(液体)", 50 * w}, {"酚酞(指示剂)", 1e-4}, {"NaOH(溶解)", 0.01}}},
        {RQ_PDSP, 100, 815, 105, 100, {{"H2O(液体)", 60 * w}, {"甲基橙(指示剂)", 1e-4}}},
        {RQ_UXG, 100, 885, 110, 20, {{"H2O(液体)", 10 * w}, {"CuSO4(溶解)", 0.005}}},
        {RQ_ZFM, 50, 960, 140, 50, {{"H2O(液体)", 5 * w}, {"NaCl(固体)", 0.2}}},
        {RQ_BLG, 100, 90, 300, 10, {{"CuSO4(固体)", 0.02}}},
        {RQ_JQP, 100, 190, 300, 250, {{"Cl2(气体)", 0.008}}},
        {RQ_GKP, 100, 250, 300, 125, {{"CaCO3(固体)", 0.3}}},
        {RQ_XKP, 1000, 300, 300, 125, {{"H2O(液体)", 60 * w}, {"CuSO4(溶解)", 0.03}}},
        {RQ_JTDG, 1, 350, 290, 2, {{"H2O(液体)", 1 * w}}},
        {RQ_SSDDG, 50, 424, 250, 50, {{"H2O(液体)", 40 * w}, {"HCl(溶解)", 0.01}}},
        {RQ_ZXP, 100, 420, 400, 100, {{"H2O(液体)", 30 * w}, {"NaOH(溶解)", 0.02}, {"酚酞(指示剂)", 1e-4}}},
        {RQ_JSDDG, 50, 490, 250, 50, {{"H2O(液体)", 30 * w}, {"NaOH(溶解)", 0.01}}},
        {RQ_LD, 50, 560, 290, 50, {}},
        {RQ_CJLD, 50, 620, 280, 50, {}},
        {RQ_FYLD, 50, 680, 270, 100, {{"H2O(液体)", 40 * w}}},
        {RQ_SHUIC, 1000, 850, 330, 3000, {{"H2O(液体)", 2000 * w}}},
        {RQ_TIEJT, 0, 90, 560, 0, {}},
        {RQ_TIEJT, 1, 220, 560, 0, {}},
        {RQ_JIUJD, 0, 330, 600, 0, {}},
        {RQ_SB, 100, 330, 550, 100, {{"H2O(液体)", 60 * w}}},
        {RQ_WENDJ, 0, 335, 490, 0, {}},
        {RQ_BOLB, 1, 420, 540, 0, {}},
        {RQ_BOLB, 2, 480, 540, 0, {}},
        {RQ_MUK, 0, 600, 650, 0, {}},
        {RQ_PICOBJ, 0, 620, 540, 0, {}},
        {RQ_SB, 100, 740, 470, 100, {{"H2O(液体)", 70 * w}, {"CuSO4(溶解)", 0.01}}},
        {RQ_SB, 100, 712, 550, 100, {{"H2O(液体)", 20 * w}}},
    };
    for (const Item& it : items) {
        RONGQI* r = create_rq(lab.exp);
        r->kind = it.kind;
        r->variant = it.variant;
        r->x = static_cast<int>(it.x * z);
        r->y = static_cast<int>(it.y * z);
        r->capacity = it.capacity;
        r->lizi_fcs = 1;
        for (const auto& [name, mol] : it.species)
            r->yp_mol[static_cast<size_t>(append_rq_yp(*r, name))] = mol;
        if (it.label) {
            r->label.set_font(lab.annotation_font);
            r->label.lines = {it.label};
            r->label.y = 40;
            r->label.x = -20;
        } else {
            r->label.lines.clear();
        }
        switch (it.kind) {
        case RQ_JTDG: case RQ_JSDDG: case RQ_FYLD: r->tap() = 1; break;
        case RQ_TIEJT: r->clamp = 1, r->clamp_h = 120, r->ring = 2, r->ring_h = 70; break;
        case RQ_MUK: r->mouth = {120, 30, 0, 0}; break;
        case RQ_PICOBJ: r->pic_file = "help/index.bmp", r->mouth = {120, 90, 0, 0}; break;
        default: break;
        }
    }
    RqTable& t = lab.exp.myrq;
    t[t.count() - 2].pour_state = 2; // the last beakers: one pours into the other
    t[15].capped = 1; // a stoppered bottle
    t[15].mouth = {-5, -33, 5, -27};
    t[15].stopper_color = rgb(160, 100, 60);

    DAOGUAN* a = create_dg(lab.exp);
    a->shape = 1, a->x1 = static_cast<int>(300 * z), a->y1 = static_cast<int>(395 * z);
    a->x2 = static_cast<int>(380 * z), a->y2 = static_cast<int>(430 * z);
    DAOGUAN* b = create_dg(lab.exp);
    b->shape = 5, b->x1 = static_cast<int>(900 * z), b->y1 = static_cast<int>(420 * z);
    b->x2 = static_cast<int>(1000 * z), b->y2 = static_cast<int>(470 * z);

    ZHU_SHI_S& note = lab.exp.myzhu_shi_s[0];
    note.used = 1;
    note.x = static_cast<int>(520 * z), note.y = static_cast<int>(440 * z);
    note.lines = {"2H2O2═MnO2 2H2O+O2", "Fe3+ + 3OH- ═ Fe(OH)3"};
    note.set_font(lab.annotation_font);

    BUTTON& btn = lab.exp.mybutton[0];
    btn.used = 1;
    btn.x = static_cast<int>(1020 * z), btn.y = static_cast<int>(390 * z);
    btn.w = 90, btn.h = 30, btn.text_w = 56, btn.text_h = 14;
    btn.caption = "开始加热";
    btn.font_name = "宋体", btn.font_size = 11, btn.font_color = kBlack, btn.font_charset = kGb2312Charset;
    btn.border_style = 1;
    btn.color1 = kBlack, btn.color3 = rgb(212, 208, 200), btn.color4 = rgb(230, 230, 180);

    bl time_var;
    time_var.name = "t";
    add_bl(lab.exp.allbl, time_var);
    FUN_GRAPH& g = lab.exp.myfun_graph[0];
    g.used = 1;
    g.x = static_cast<int>(900 * z), g.y = static_cast<int>(560 * z);
    g.x_scale = 0.5, g.y_scale = 0.5, g.x_org = 0, g.y_org = 13;
    g.back_color = rgb(255, 255, 240), g.axis_color = kNavy;
    g.series_color[0] = rgb(200, 0, 0);
    g.x_var[0] = "t", g.y_var[0] = "t";
    for (int s = 1; s < kFunGraphSeries; ++s)
        g.x_var[static_cast<size_t>(s)] = g.y_var[static_cast<size_t>(s)] = kNoVariable;
}

TEST(StagedBench, EveryKindAtZoomOneAndTwo)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    std::filesystem::create_directories("lab_bench_pictures");
    for (double z : {1.0, 2.0}) {
        Laboratory lab;
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        ASSERT_TRUE(load_libraries(lab).empty());
        lab.exp.zoom = z;
        Stage(lab, z);
        LabTextures textures = load_lab_textures(".");
        PictureStore store;
        DrawnPictures(lab.exp, store, textures);
        for (int i = 0; i < lab.exp.myrq_count(); ++i) {
            RONGQI& r = lab.exp.myrq[i];
            if (r.kind == RQ_BOLB) // the rod's two ends
                r.mouth = r.variant == 2 ? std::array<int32_t, 4>{1 - r.pic_w / 2, -(r.pic_h / 2), r.pic_w / 2 - 1, r.pic_h / 2}
                                         : std::array<int32_t, 4>{0, -(r.pic_h / 2), 0, r.pic_h / 2};
        }

        Bitmap canvas(static_cast<int>(1080 * z), static_cast<int>(700 * z));
        BenchView view;
        BenchPainter painter(lab, canvas, view);
        painter.set_textures(&textures.guti, &textures.wood);
        StepHooks hooks;
        hooks.write_back = painter.write_back_hook();
        hooks.clock_program = [](Laboratory& l) {
            l.exp.allbl.items[0].current = std::to_string(l.exp.sim_time * 10);
        };
        lab_begin_run(lab, hooks);
        lab.exp.myrq[17].tap() = 0; // the acid burette runs
        for (int step = 0; step < 12; ++step)
            lab_step(lab, 0.1, hooks);
        lab.exp.sel_kind = RQ_SSDDG;
        lab.exp.sel_index = 17;
        painter.redraw();
        const std::string name = z == 1.0 ? "staged_bench_zoom1" : "staged_bench_zoom2";
        ASSERT_TRUE(canvas.image().save(QString::fromStdString("lab_bench_pictures/" + name + ".png")));

        for (int i = 0; i < lab.exp.myrq_count(); ++i) {
            const RONGQI& r = lab.exp.myrq[i];
            if (has_amounts(r.kind) && r.all_yeti_ml > 1 && r.pour_state != 2) {
                EXPECT_GT(r.liquid_h, 1.0) << i;
            }
        }
    }
}

// --- What a repaint of a running experiment depends on ------------------------

// The leaves of a record, as visit_fields walks it: each number, text and
// list of lines; a nested record's leaves; of an array its first four
// elements (of the species arrays both species an object holds and entries
// beyond its count). Leaf n of every record of a type is the same field.
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

// Calls f(name, leaf) for every leaf of r, in a fixed order; the names are
// made only when `path` is given (f gets nullptr otherwise).
template <class R, class F>
void each_leaf(R& r, const std::string* path, F&& f);

template <class T, class F>
void leaf_of(T& v, const std::string* path, F&& f)
{
    if constexpr (IsStdArray<T>::value) {
        // Of an object's equations one stands for all (none is drawn).
        const size_t n = std::is_same_v<typename T::value_type, FANGCHENGSHI> ? 1 : 4;
        for (size_t k = 0; k < std::min(v.size(), n); ++k) {
            const std::string element = path ? *path + "[" + std::to_string(k) + "]" : std::string();
            leaf_of(v[k], path ? &element : nullptr, f);
        }
    } else if constexpr (std::is_same_v<T, ZHU_SHI_S> || std::is_same_v<T, FANGCHENGSHI>) {
        const std::string inner = path ? *path + "." : std::string();
        each_leaf(v, path ? &inner : nullptr, f);
    } else {
        f(path, v);
    }
}

template <class R, class F>
void each_leaf(R& r, const std::string* path, F&& f)
{
    visit_fields(r, [&](const char* name, auto& field) {
        const std::string here = path ? *path + name : std::string();
        leaf_of(field, path ? &here : nullptr, f);
    });
}

// The changes tried on one leaf: two or three other values of its type.
constexpr int kChanges = 3;

// Changes `v` by change c (0 .. kChanges - 1); false when the type has no
// such change.
template <class T>
bool change(T& v, int c)
{
    if constexpr (std::is_same_v<T, int32_t>) {
        v = c == 0 ? v + 1 : c == 1 ? v + 2 : (v == 0 ? -1 : 0);
        return true;
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        if (c == 2)
            return false;
        v = static_cast<uint8_t>(c == 0 ? v + 1 : v ^ 0x80);
        return true;
    } else if constexpr (std::is_same_v<T, double>) {
        if (c == 2)
            return false;
        v = c == 0 ? v * 1.5 + 1 : 0.0;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (c == 2)
            return false;
        v = c == 0 ? v + "x" : std::string();
        return true;
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        if (c == 2)
            return false;
        if (c == 0)
            v.push_back("x");
        else
            v.clear();
        return true;
    } else {
        static_assert(std::is_same_v<T, void>, "a leaf type without changes");
        return false;
    }
}

// The names of a record type's leaves, in their order.
template <class R>
std::vector<std::string> leaf_names()
{
    R r{};
    std::vector<std::string> names;
    const std::string root;
    each_leaf(r, &root, [&](const std::string* name, auto&) { names.push_back(*name); });
    return names;
}

// Changes leaf n of every record in `records` by change c; false when the
// change does not apply to that leaf's type.
template <class R>
bool change_leaf(const std::vector<R*>& records, int n, int c)
{
    bool changed = false;
    for (R* r : records) {
        int k = 0;
        each_leaf(*r, nullptr, [&](const std::string*, auto& leaf) {
            if (k++ == n)
                changed = change(leaf, c) || changed;
        });
    }
    return changed;
}

// The staged workbench running, its particles at rest and its lamp out, so
// that nothing on it moves by itself; its fields as they stand can be put
// back after each change.
class RunningBench {
public:
    RunningBench()
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
        Stage(lab, 1.0);
        textures = load_lab_textures(".");
        DrawnPictures(lab.exp, store, textures);
        RqTable& t = lab.exp.myrq;
        for (int i = 0; i < t.count(); ++i) {
            RONGQI& r = t[i];
            if (r.kind == RQ_JIUJD)
                r.capped = 1; // a lit flame moves by itself
            if (r.kind == RQ_BOLB)
                r.mouth = r.variant == 2 ? std::array<int32_t, 4>{1 - r.pic_w / 2, -(r.pic_h / 2), r.pic_w / 2 - 1, r.pic_h / 2}
                                         : std::array<int32_t, 4>{0, -(r.pic_h / 2), 0, r.pic_h / 2};
        }
        t[3].label.lines.push_back("t = {t}"); // a label that shows a variable
        painter.set_textures(&textures.guti, &textures.wood);
        StepHooks hooks;
        hooks.write_back = painter.write_back_hook();
        hooks.clock_program = [](Laboratory& l) { l.exp.allbl.items[0].current = std::to_string(l.exp.sim_time); };
        lab_begin_run(lab, hooks);
        t[17].tap() = 0; // the acid burette runs: a stream
        for (int step = 0; step < 12; ++step)
            lab_step(lab, 0.1, hooks);
        lab.exp.sel_kind = RQ_SSDDG;
        lab.exp.sel_index = 17;
        for (RONGQI& r : t) {
            r.qiti_new = 0;
            r.buble_acc = 0;
            r.guti_new.fill(0);
            if (r.rq_buble)
                for (Buble& b : r.rq_buble->bubles())
                    b.life = 0;
            if (r.rq_deposit)
                r.rq_deposit->clear_grains();
        }
        for (DAOGUAN& d : lab.exp.mydg)
            d.buble_acc = 0;
        painter.redraw(); // the picture shown no longer has them either
        keep();
    }

    void keep()
    {
        rq.clear();
        for (const RONGQI& r : lab.exp.myrq)
            rq.push_back(r);
        dg.clear();
        for (const DAOGUAN& d : lab.exp.mydg)
            dg.push_back(d);
        notes = lab.exp.myzhu_shi_s;
        buttons = lab.exp.mybutton;
        curves = lab.exp.myfun_graph;
        exp_scalars = Scalars::of(lab);
        variables = lab.exp.allbl;
        mouse = view.last_mouse;
    }
    // Every field back as kept (the pictures and particle systems stay).
    void put_back()
    {
        for (int i = 0; i < lab.exp.myrq_count(); ++i)
            lab.exp.myrq[i] = rq[static_cast<size_t>(i)];
        for (int j = 0; j < lab.exp.dg_count(); ++j)
            lab.exp.mydg[j] = dg[static_cast<size_t>(j)];
        for (size_t k = 0; k < notes.size(); ++k)
            lab.exp.myzhu_shi_s[k] = notes[k];
        for (size_t k = 0; k < buttons.size(); ++k)
            lab.exp.mybutton[k] = buttons[k];
        for (size_t k = 0; k < curves.size(); ++k)
            lab.exp.myfun_graph[k] = curves[k];
        exp_scalars.put(lab);
        lab.exp.allbl = variables;
        view.last_mouse = mouse;
    }
    QImage paint()
    {
        Random::seed(7);
        painter.redraw();
        return canvas.image().copy();
    }
    uint64_t digest() const { return drawn_state_digest(lab, view.last_mouse); }

    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    Laboratory lab;
    LabTextures textures;
    PictureStore store;
    Bitmap canvas{1080, 700};
    BenchView view;
    BenchPainter painter{lab, canvas, view};

    std::vector<RONGQI*> objects()
    {
        std::vector<RONGQI*> v;
        for (RONGQI& r : lab.exp.myrq)
            v.push_back(&r);
        return v;
    }
    std::vector<DAOGUAN*> tubes()
    {
        std::vector<DAOGUAN*> v;
        for (DAOGUAN& d : lab.exp.mydg)
            v.push_back(&d);
        return v;
    }
    template <class R, size_t N>
    static std::vector<R*> used(std::array<R, N>& table)
    {
        std::vector<R*> v;
        for (R& s : table)
            if (s.used)
                v.push_back(&s);
        return v;
    }

private:
    struct Scalars {
        double zoom;
        int32_t run_state, bl_digits, sel_kind, sel_index, sel_part;
        std::array<int32_t, 4> rubber_band;
        TColor ground, water;
        static Scalars of(const Laboratory& l)
        {
            const Experiment& e = l.exp;
            return {e.zoom, e.run_state, e.bl_digits, e.sel_kind, e.sel_index, e.sel_part, e.rubber_band,
                    l.ground_color, l.water_color};
        }
        void put(Laboratory& l) const
        {
            Experiment& e = l.exp;
            e.zoom = zoom, e.run_state = run_state, e.bl_digits = bl_digits;
            e.sel_kind = sel_kind, e.sel_index = sel_index, e.sel_part = sel_part, e.rubber_band = rubber_band;
            l.ground_color = ground, l.water_color = water;
        }
    };
    std::vector<RONGQI> rq;
    std::vector<DAOGUAN> dg;
    std::array<ZHU_SHI_S, kZhuShiSlots> notes;
    std::array<BUTTON, kButtonSlots> buttons;
    std::array<FUN_GRAPH, kFunGraphSlots> curves;
    Scalars exp_scalars{};
    bl_table variables;
    LabPoint mouse;
};

// A running experiment shows a new picture only when the digest of what its
// painters read changed, or when the picture moves by itself. So every change
// the class would see must change the digest: each field of every object,
// tube, annotation, button and curve is changed in turn on the staged bench
// (with two or three other values), and so are the bench's own settings,
// the mouse over the button and a variable a label shows. A change that
// leaves the digest as it was must leave the picture as it was.
TEST(StagedBench, EveryChangeTheClassWouldSeeChangesTheRepaintDigest)
{
    RunningBench b;
    ASSERT_FALSE(bench_animates(b.lab)) << "the bench at rest";
    QImage before = b.paint();
    b.put_back();
    ASSERT_EQ(b.paint(), before) << "the same fields paint the same picture";
    b.put_back();
    const uint64_t kept = b.digest();
    std::vector<std::string> missed;
    int unseen = 0; // changes the digest leaves alone: each painted, to see it changes nothing
    // One change: `make` changes the bench, and returns what it changed ("":
    // nothing).
    auto trial = [&](const std::function<std::string()>& make) {
        const std::string what = make();
        const bool repaint = b.digest() != kept || bench_animates(b.lab);
        if (what.empty() || repaint) {
            b.put_back(); // the run loop would show it anew
            return;
        }
        ++unseen;
        const QImage after = b.paint();
        b.put_back();
        if (after == before)
            return;
        missed.push_back(what);
        // The painters keep some state of their own (the settled precipitate
        // follows the liquid's colour): the picture as kept, afresh.
        b.paint();
        b.put_back();
        before = b.paint();
        b.put_back();
    };
    // The changes are seen at all: every object a pixel to the right.
    for (RONGQI* r : b.objects())
        ++r->x;
    EXPECT_NE(b.paint(), before);
    b.put_back();
    EXPECT_EQ(b.paint(), before);
    b.put_back();
    // An object whose species, equations or equation options change is
    // given a new revision, as every edit of them gives it.
    auto revised = [](const std::string& name) {
        for (const char* field : {"yp_count", "yp_name", "fcs", "smart_fcs", "lizi_fcs"})
            if (name.starts_with(field))
                return true;
        return false;
    };
    auto records = [&](const char* kind, auto list_of, const auto& names) {
        for (size_t n = 0; n < names.size(); ++n)
            for (int c = 0; c < kChanges; ++c)
                trial([&] {
                    if (!change_leaf(list_of(), static_cast<int>(n), c))
                        return std::string();
                    if constexpr (std::is_same_v<std::remove_pointer_t<typename decltype(list_of())::value_type>,
                                                 RONGQI>)
                        if (revised(names[n]))
                            for (RONGQI* r : list_of())
                                changed_setting(*r);
                    return std::string(kind) + " " + names[n] + " (change " + std::to_string(c) + ")";
                });
    };
    records("object", [&] { return b.objects(); }, leaf_names<RONGQI>());
    records("tube", [&] { return b.tubes(); }, leaf_names<DAOGUAN>());
    records("annotation", [&] { return RunningBench::used(b.lab.exp.myzhu_shi_s); }, leaf_names<ZHU_SHI_S>());
    records("button", [&] { return RunningBench::used(b.lab.exp.mybutton); }, leaf_names<BUTTON>());
    records("curve", [&] { return RunningBench::used(b.lab.exp.myfun_graph); }, leaf_names<FUN_GRAPH>());

    Experiment& e = b.lab.exp;
    const BUTTON& button = e.mybutton[0];
    const std::vector<std::pair<const char*, std::function<void()>>> settings = {
        {"zoom", [&] { e.zoom = 1.5; }},
        {"paused", [&] { e.run_state = kPaused; }},
        {"stopped", [&] { e.run_state = kStopped; }},
        {"digits", [&] { e.bl_digits = 6; }},
        {"selection", [&] { e.sel_index = 3; }},
        {"selected kind", [&] { e.sel_kind = RQ_SB; }},
        {"selected part", [&] { e.sel_part = 1; }},
        {"rubber band", [&] { e.rubber_band = {10, 10, 300, 200}; }},
        {"bench colour", [&] { b.lab.ground_color = rgb(230, 240, 250); }},
        {"water colour", [&] { b.lab.water_color = rgb(190, 220, 250); }},
        {"the mouse over the button", [&] { b.view.last_mouse = {button.x, button.y}; }},
        {"the variable a label shows", [&] { e.allbl.items[0].current = "12345"; }},
    };
    for (const auto& [what, make] : settings)
        trial([&] {
            make();
            return std::string(what);
        });

    EXPECT_EQ(missed, std::vector<std::string>{}) << "changes shown without a new digest";
    EXPECT_GT(unseen, 50) << "the fields the painters do not read were changed too";
}

} // namespace
} // namespace tesmora::lab
