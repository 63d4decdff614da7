// A staged workbench with every kind of apparatus, liquids, precipitate,
// bubbles, streams, tubes, labels, an annotation, a button and a curve,
// run for a few steps and painted at zoom 1 and 2:
// lab_bench_pictures/staged_bench_zoom1.png and staged_bench_zoom2.png.
#include "DrawnPictures.h"
#include "lab/draw/CurvePictures.h"
#include "lab/draw/Redraw.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/Curves.h"
#include "lab/sim/LabStep.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

} // namespace
} // namespace tesmora::lab
