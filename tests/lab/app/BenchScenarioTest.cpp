// Whole runs on the drawn apparatus pictures and the shipped libraries, with
// the workbench repaint as the step's write-back: what the chemistry does
// and what the teacher sees of it. Frames are kept in lab_bench_pictures/
// beside the test programs.
#include "DrawnPictures.h"
#include "lab/draw/Fonts.h"
#include "lab/draw/Redraw.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/ReagentNames.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tesmora::lab {
namespace {

constexpr double kWaterMolarMass = 18.02;

class BenchScenario : public ::testing::Test {
protected:
    BenchScenario() : scoped_(sink)
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
        textures = load_lab_textures(".");
        painter.set_textures(&textures.guti, &textures.wood);
        hooks.write_back = painter.write_back_hook();
        std::filesystem::create_directories("lab_bench_pictures");
    }

    int Place(int kind, int variant, int x, int y, double capacity,
              std::initializer_list<std::pair<const char*, double>> species = {})
    {
        RONGQI* r = create_rq(lab.exp);
        r->kind = kind;
        r->variant = variant;
        r->x = x;
        r->y = y;
        r->capacity = capacity;
        for (const auto& [name, mol] : species)
            r->yp_mol[static_cast<size_t>(append_rq_yp(*r, name))] = mol;
        return lab.exp.myrq_count() - 1;
    }
    // The pictures of every object and the particle systems of the vessels.
    void Pictures() { DrawnPictures(lab.exp, store, textures); }
    RONGQI& Rq(int i) { return lab.exp.myrq[i]; }
    double Mol(int i, const char* name)
    {
        const int k = find_rq_yp(Rq(i), name);
        return k < 0 ? 0.0 : Rq(i).yp_mol[static_cast<size_t>(k)];
    }
    void Save(const std::string& name) { canvas.image().save(QString::fromStdString("lab_bench_pictures/" + name + ".png")); }
    TColor At(int x, int y) const { return canvas.pixel(x, y); }

    platform::RecordingMessageSink sink;
    Laboratory lab;
    LabTextures textures;
    PictureStore store;
    Bitmap canvas{640, 480};
    BenchView view;
    BenchPainter painter{lab, canvas, view};
    StepHooks hooks;

private:
    platform::ScopedMessageSink scoped_;
};

// Hydrochloric acid from an open burette into sodium hydroxide coloured
// by phenolphthalein: the beaker turns from pink to the colour of water
// while a stream runs from the burette's tip to the liquid.
TEST_F(BenchScenario, ATitrationLosesItsPinkWhileTheBuretteStreams)
{
    const int beaker = Place(RQ_SB, 100, 200, 300, 100,
                             {{"H2O(液体)", 50 / kWaterMolarMass}, {"NaOH(溶解)", 0.005}, {"酚酞(指示剂)", 1e-4}});
    Rq(beaker).lizi_fcs = 1;
    const int burette = Place(RQ_SSDDG, 50, 204, 140, 50, {{"H2O(液体)", 40 / kWaterMolarMass}, {"HCl(溶解)", 0.02}});
    Rq(burette).tap() = 1;
    Pictures();
    lab_begin_run(lab, hooks);
    lab_step(lab, 0.05, hooks); // the hydroxide ionises: pink
    Rq(burette).tap() = 0;
    ASSERT_GT(Rq(beaker).liquid_h, 10.0) << "the real picture's column";
    const int tip_x = 200, below_tip = 265;
    auto pink = [](TColor c) { return color_r(c) - color_g(c) > 60; };
    const int inside_y = 300 + 23 - 6;
    EXPECT_TRUE(pink(At(tip_x + 6, inside_y))) << std::hex << At(tip_x + 6, inside_y);
    Save("titration_0");
    bool streamed = false;
    for (int step = 1; step <= 20; ++step) {
        lab_step(lab, 0.05, hooks);
        streamed = streamed || At(tip_x, below_tip) == calc_liquid_color(lab, burette, 1);
        if (step % 5 == 0)
            Save("titration_" + std::to_string(step));
    }
    EXPECT_TRUE(streamed);
    EXPECT_NEAR(Rq(burette).all_yeti_ml, 20, 1.5);
    EXPECT_NEAR(Mol(beaker, "NaOH(溶解)") + Mol(beaker, "OH-(离子)"), 0, 1e-9);
    EXPECT_EQ(Rq(beaker).liquid_color, lab.water_color);
    const TColor after = At(tip_x + 6, inside_y);
    EXPECT_FALSE(pink(after));
    EXPECT_LT(color_r(after), color_b(after)) << "the plain liquid colour";

    Rq(burette).tap() = 1;
    lab_step(lab, 0.05, hooks);
    EXPECT_NE(At(tip_x, below_tip), calc_liquid_color(lab, burette, 1)) << "closed: no stream";
    EXPECT_TRUE(sink.texts().empty());
}

// A lamp under a beaker of water with a thermometer in it: the water boils,
// the thermometer's column stands 115 pixels over its bottom and reads 100,
// and the flame spreads flat under the beaker.
TEST_F(BenchScenario, AThermometerInBoilingWaterReadsAHundred)
{
    const int beaker = Place(RQ_SB, 100, 200, 260, 100, {{"H2O(液体)", 60 / kWaterMolarMass}});
    const int lamp = Place(RQ_JIUJD, 0, 200, 310, 0);
    const int t = Place(RQ_WENDJ, 0, 205, 0, 0);
    Pictures();
    Rq(t).y = 260 + 23 - 5 - Rq(t).pic_h / 2; // the bulb just over the bottom
    lab_begin_run(lab, hooks);
    for (int step = 0; step < 400 && Rq(beaker).wendu < 100; ++step)
        lab_step(lab, 0.1, hooks);
    lab_step(lab, 0.1, hooks);
    Save("heating");
    EXPECT_EQ(Rq(beaker).heated, 1);
    EXPECT_EQ(Rq(beaker).wendu, 100.0);
    EXPECT_EQ(Rq(t).wendu, 100.0);
    EXPECT_EQ(Rq(lamp).flame_state(), 0) << "flattened under the beaker";
    const int bottom = Rq(t).y + Rq(t).pic_h / 2;
    EXPECT_EQ(At(Rq(t).x, bottom - 114), rgb(255, 0, 0));
    EXPECT_NE(At(Rq(t).x, bottom - 116), rgb(255, 0, 0));

    // The reading, drawn alone in the same place, matches inside its box.
    Bitmap alone(canvas.width(), canvas.height());
    Canvas& c = alone.canvas();
    c.brush = {rgb(250, 250, 200), BrushStyle::Solid};
    c.set_font(thermometer_font());
    const int x = Rq(t).x + 10, y = Rq(t).y - Rq(t).pic_h / 2 + 1;
    c.text_out(x, y, "100");
    const int w = c.text_width("100"), h = c.text_height("100");
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            ASSERT_EQ(At(xx, yy), alone.pixel(xx, yy)) << xx << "," << yy;
    EXPECT_TRUE(sink.texts().empty());
}

// Marble in acid in a stoppered flask; the gas runs through a tube into a
// gas jar standing mouth down in a trough of water: bubbles rise in the jar
// and its water column falls.
TEST_F(BenchScenario, GasCollectedOverWaterBubblesAndPushesTheWaterDown)
{
    const int flask = Place(RQ_ZXP, 250, 150, 360, 250,
                            {{"H2O(液体)", 50 / kWaterMolarMass}, {"HCl(溶解)", 0.1}, {"CaCO3(固体)", 0.1}});
    Rq(flask).capped = 1;
    const int trough = Place(RQ_SHUIC, 1000, 420, 420, 3000, {{"H2O(液体)", 2000 / kWaterMolarMass}});
    const int jar = Place(RQ_JQP, 100, 420, 400, 250, {{"H2O(液体)", 250 / kWaterMolarMass}});
    Rq(jar).pour_state = 1;
    DAOGUAN* tube = create_dg(lab.exp);
    tube->shape = 2;
    tube->x1 = 150, tube->y1 = 330, tube->x2 = 420, tube->y2 = 420;
    Pictures();
    lab_begin_run(lab, hooks);
    auto link = [&](int end, int v) {
        (end == 1 ? tube->link1 : tube->link2) = Rq(v).kind;
        (end == 1 ? tube->link1_name : tube->link2_name) = Rq(v).name;
    };
    link(1, flask);
    link(2, jar);
    const double start_h = Rq(jar).liquid_h;
    int most_bubbles = 0;
    for (int step = 1; step <= 200; ++step) {
        lab_step(lab, 0.1, hooks);
        most_bubbles = std::max(most_bubbles, Rq(jar).rq_buble->count());
        if (step % 50 == 0)
            Save("gas_over_water_" + std::to_string(step));
    }
    EXPECT_GT(most_bubbles, 0);
    EXPECT_GT(Mol(jar, "CO2(气体)"), 0.0);
    EXPECT_LT(Rq(jar).liquid_h, start_h - 5);
    EXPECT_GT(Mol(trough, "H2O(液体)"), 2000 / kWaterMolarMass);
    EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
}

} // namespace
} // namespace tesmora::lab
