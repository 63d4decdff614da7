// What a class must see on the workbench, on the drawn pictures and the
// shipped libraries and examples: limewater turning milky, the precipitate
// left on the filter paper, a prepared solution showing its indicator's
// colour before Run and after Stop, and a titration flask that a teacher
// fills through the add-reagent dialog turning its ionic reactions on.
// Frames are kept in lab_bench_pictures/ beside the test programs.
#include "DrawnPictures.h"
#include "LabKit.h"
#include "PaintedRunKit.h"
#include "lab/app/LabDocument.h"
#include "lab/app/RedrawPainter.h"
#include "lab/app/SchoolExamples.h"
#include "lab/draw/Redraw.h"
#include "lab/library/AddYpRules.h"
#include "lab/library/VesselRules.h"
#include "lab/sim/GasPaths.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/ReagentNames.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tesmora::lab {
namespace {

struct Mean {
    int r = 0, g = 0, b = 0;
};

// The mean colour of a box of the picture, centred at (x, y).
Mean MeanAround(const Bitmap& pic, int x, int y, int half_w, int half_h)
{
    long sum[3] = {0, 0, 0}, n = 0;
    for (int yy = y - half_h; yy <= y + half_h; ++yy)
        for (int xx = x - half_w; xx <= x + half_w; ++xx) {
            const TColor c = pic.pixel(xx, yy);
            sum[0] += color_r(c);
            sum[1] += color_g(c);
            sum[2] += color_b(c);
            ++n;
        }
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
}

// The typical colour of the middle third of an upright vessel's liquid
// column on the bench (zoom 1), its inner width: the median of each channel,
// whatever bubbles, grains or tubes lie in it.
Mean LiquidMedian(const Bitmap& bench, const RONGQI& r)
{
    const int bottom = r.y + r.pic_h / 2, h = static_cast<int>(r.liquid_h);
    std::vector<int> ch[3];
    for (int y = bottom - 2 * h / 3; y < bottom - h / 3; ++y)
        for (int x = r.x - r.pic_w / 2 + 3; x < r.x + r.pic_w / 2 - 3; ++x) {
            const TColor c = bench.pixel(x, y);
            ch[0].push_back(color_r(c));
            ch[1].push_back(color_g(c));
            ch[2].push_back(color_b(c));
        }
    for (auto& v : ch)
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return {ch[0][ch[0].size() / 2], ch[1][ch[1].size() / 2], ch[2][ch[2].size() / 2]};
}

std::string ExamplePath(const char* file)
{
    return std::string(TESMORA_SHIPPED_DATA_DIR) + "/例子/" + file;
}

double Mol(const RONGQI& r, const char* name)
{
    const int k = find_rq_yp(r, name);
    return k < 0 ? 0.0 : r.yp_mol[static_cast<size_t>(k)];
}

// A shipped example opened and run on the workbench painters.
class ExampleOnTheBench : public ::testing::Test {
protected:
    ExampleOnTheBench() : scoped_(sink), doc(lab)
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
        textures = load_lab_textures(".");
        painter.set_textures(&textures.guti, &textures.wood);
        hooks.write_back = painter.write_back_hook();
        std::filesystem::create_directories("lab_bench_pictures");
    }
    void Open(const char* file)
    {
        ASSERT_TRUE(doc.open_file(ExamplePath(file), 1).ok()) << file;
        DrawnPictures(lab.exp, store, textures);
        lab_prepare(lab, hooks);
    }
    int Labelled(const char* label)
    {
        const int i = find_labelled(lab.exp, label);
        EXPECT_GE(i, 0) << label;
        return i;
    }
    void Save(const std::string& name) { canvas.image().save(QString::fromStdString("lab_bench_pictures/" + name + ".png")); }
    // The typical colour of vessel i's liquid on the bench.
    Mean Liquid(int i)
    {
        return LiquidMedian(canvas, lab.exp.myrq[i]);
    }

    platform::RecordingMessageSink sink;
    Laboratory lab;

private:
    platform::ScopedMessageSink scoped_;

protected:
    LabDocument doc;
    LabTextures textures;
    PictureStore store;
    Bitmap canvas{800, 500};
    BenchView view;
    BenchPainter painter{lab, canvas, view};
    StepHooks hooks;
};

// Carbon dioxide bubbling into limewater: the clear, slightly blue liquid
// turns a milky grey-white that stands out from the white bench, and the
// grains falling through it show. The example as shipped, and with the
// tube holding only 0.0002 mol of calcium hydroxide (a saturated 10 ml).
TEST_F(ExampleOnTheBench, TheLimewaterOfTheCarbonDioxideExampleTurnsMilky)
{
    for (const double hydroxide : {-1.0, 0.0002}) {
        const std::string name = hydroxide < 0 ? "limewater" : "limewater_saturated";
        Open("制取二氧化碳.cem");
        const int tube = Labelled(kLimewaterTube);
        if (hydroxide > 0) {
            RONGQI& t = lab.exp.myrq[tube];
            t.yp_mol[static_cast<size_t>(find_rq_yp(t, "Ca(OH)2(溶解)"))] = hydroxide;
            lab_prepare(lab, hooks);
        }
        ASSERT_GT(lab.exp.myrq[tube].liquid_h, 10.0);
        const Mean clear = Liquid(tube);
        Save(name + "_0_clear");
        EXPECT_GT(clear.b - clear.r, 30) << name << ": clear limewater, the colour of water";

        lab_begin_run(lab, hooks);
        for (int step = 0; step < 300 && Mol(lab.exp.myrq[tube], "CaCO3(固体)") < 1e-4; ++step)
            lab_step(lab, 0.1, hooks);
        ASSERT_GE(Mol(lab.exp.myrq[tube], "CaCO3(固体)"), 1e-4) << name << ": the gas reaches the limewater";
        for (int step = 0; step < 10; ++step)
            lab_step(lab, 0.1, hooks);
        Save(name + "_1_milky");
        const Mean milky = Liquid(tube);
        EXPECT_LT(std::abs(milky.b - milky.r), 15)
            << name << ": milky, no longer blue, " << milky.r << "," << milky.g << "," << milky.b;
        EXPECT_LT(milky.g, 236) << name << ": grey-white, seen on the white bench";
        EXPECT_GT(milky.g, 150) << name << ": white, not dark";
    }
    EXPECT_TRUE(sink.texts().empty());
}

// After the filtration the funnel holds the blue copper hydroxide: it shows
// on the filter paper in its own colour.
TEST_F(ExampleOnTheBench, TheFilterPaperShowsTheCopperHydroxideItHolds)
{
    Open("硫酸铜与氢氧化钠.cem");
    const int funnel = Labelled(kFilterFunnel);
    lab_begin_run(lab, hooks);
    for (int step = 0; step < 100; ++step)
        lab_step(lab, 0.1, hooks);
    const RONGQI& f = lab.exp.myrq[funnel];
    ASSERT_NEAR(Mol(f, "Cu(OH)2(固体)"), 0.002, 1e-9);
    Save("filter_paper_precipitate");
    // Just above the paper's tip, in the middle of the cone.
    const Mean tip = MeanAround(canvas, f.x, f.y - 7, 1, 1);
    EXPECT_LT(tip.r, 150) << tip.r << "," << tip.g << "," << tip.b;
    EXPECT_GT(tip.b - tip.r, 70) << "copper hydroxide blue";
    EXPECT_TRUE(sink.texts().empty());
}

// The filtrate the flask receives, some 20 ml in a 100 ml conical flask,
// stands as a layer of liquid on the flask's floor, several pixels deep.
TEST_F(ExampleOnTheBench, TheFiltrateStandsInTheFlaskAsALayer)
{
    Open("硫酸铜与氢氧化钠.cem");
    const int flask = Labelled(kFilterFlask);
    const RONGQI& f = lab.exp.myrq[flask];
    // Up the middle of the flask from its floor: the rows that show the
    // liquid, rows that differ from the empty flask's.
    auto middle = [&] {
        std::vector<TColor> column;
        for (int y = f.y + f.pic_h / 2 - 1; y > f.y; --y)
            column.push_back(canvas.pixel(f.x, y));
        return column;
    };
    const std::vector<TColor> empty = middle();
    lab_begin_run(lab, hooks);
    for (int step = 0; step < 100; ++step)
        lab_step(lab, 0.1, hooks);
    ASSERT_NEAR(f.all_yeti_ml, 20, 2);
    Save("filtrate_in_the_flask");
    const std::vector<TColor> filled = middle();
    int rows = 0;
    for (size_t k = 0; k < filled.size(); ++k)
        rows += std::abs(color_r(filled[k]) - color_r(empty[k])) + std::abs(color_g(filled[k]) - color_g(empty[k])) +
                    std::abs(color_b(filled[k]) - color_b(empty[k])) >
                20;
    EXPECT_GE(rows, 4) << "the filtrate, not a line";
    EXPECT_TRUE(sink.texts().empty());
}

// Iron in copper sulfate solution: the heap of iron, grey at first, turns
// the red of the copper that forms on it.
TEST_F(ExampleOnTheBench, CopperFormsRedOnTheIron)
{
    Open("铁与硫酸铜溶液.cem");
    const int beaker = Labelled(kIronBeaker);
    const RONGQI& r = lab.exp.myrq[beaker];
    auto heap = [&] { return MeanAround(canvas, r.x, r.y + r.pic_h / 2 - 4, 5, 1); };
    const Mean grey = heap();
    Save("iron_in_copper_sulfate_0");
    EXPECT_GE(grey.b, grey.r) << grey.r << "," << grey.g << "," << grey.b << ": grey iron in the blue solution";
    lab_begin_run(lab, hooks);
    for (int step = 0; step < 1200 && Mol(r, "Cu(固体)") < 0.5 / 63.55; ++step)
        lab_step(lab, 0.1, hooks);
    ASSERT_GE(Mol(r, "Cu(固体)"), 0.5 / 63.55) << "half a gram of copper";
    Save("iron_in_copper_sulfate_1");
    const Mean red = heap();
    EXPECT_TRUE(red.r > red.g + 20 && red.r - red.b > grey.r - grey.b + 50)
        << red.r << "," << red.g << "," << red.b << ": copper red";
    EXPECT_TRUE(sink.texts().empty());
}

// Oxygen from heated potassium permanganate collected over water: the gas
// bubbles out of the delivery tube's end just inside the jar's mouth and
// rises through the water in the jar, and the jar's picture shows its gas
// space growing, brighter than the water, as the water is pushed out.
TEST_F(ExampleOnTheBench, TheGasJarFillsWithOxygenAsTheClassWatches)
{
    Open("高锰酸钾制取氧气.cem");
    const int jar = Labelled(kGasJar);
    const RONGQI& r = lab.exp.myrq[jar];
    const int top = r.y - r.pic_h / 2, bottom = r.y + r.pic_h / 2;
    // The tube's end in the jar, in the jar's picture.
    int end_x = 0, end_y = 0;
    for (const DAOGUAN& g : lab.exp.mydg)
        for (int e = 1; e <= 2; ++e)
            if ((e == 1 ? g.link1_name : g.link2_name) == r.name) {
                end_x = (e == 1 ? g.x1 : g.x2) - (r.x - r.pic_w / 2);
                end_y = (e == 1 ? g.y1 : g.y2) - top;
            }
    ASSERT_GT(end_y, r.pic_h * 3 / 4) << "the tube ends at the jar's mouth";
    ASSERT_TRUE(end_x > 0 && end_x < r.pic_w) << end_x << ": the tube ends inside the jar, not beside it";
    // The rows of the jar, down its middle beside the tube, that show gas:
    // clearly brighter than the trough's water beside the jar, which the
    // gas hides.
    auto gas_rows = [&] {
        const Mean water = MeanAround(canvas, r.x + r.pic_w / 2 + 12, bottom - 6, 2, 2);
        int rows = 0;
        for (int y = top; y < bottom; ++y)
            rows += color_r(canvas.pixel(r.x - 8, y)) > water.r + 25;
        return rows;
    };
    // The dark bubble pixels in the jar above the tube's end, below its
    // shoulder.
    auto bubble_pixels = [&] {
        int n = 0;
        for (int y = top + 10; y < top + end_y - 2; ++y)
            for (int x = r.x - 5; x <= r.x + 5; ++x)
                n += color_r(canvas.pixel(x, y)) < 150;
        return n;
    };
    Save("oxygen_over_water_0");
    const int before = gas_rows();
    EXPECT_EQ(bubble_pixels(), 0) << "no bubble before the run";
    lab_begin_run(lab, hooks);
    std::vector<int> rows{before};
    int stepped_with_bubbles = 0, steps = 0;
    for (int at = 5; at <= 25; at += 5) {
        while (lab.exp.sim_time < at - 1e-9) {
            lab_step(lab, 0.1, hooks);
            if (lab.exp.sim_time > 3 && r.liquid_h > r.pic_h - end_y + 4) {
                ++steps;
                int live = 0;
                for (const Buble& u : r.rq_buble->bubles()) {
                    if (!(u.life > 0))
                        continue;
                    ++live;
                    EXPECT_LE(u.y, end_y + 12) << "from the tube's end";
                }
                stepped_with_bubbles += live > 0 && bubble_pixels() > 0;
            }
        }
        Save("oxygen_over_water_" + std::to_string(at));
        rows.push_back(gas_rows());
    }
    EXPECT_GT(Mol(r, "O2(气体)"), 0.003);
    // The oxygen reaches the jar after the air of the tube, from about 8 s.
    for (size_t k = 2; k + 1 < rows.size(); ++k)
        EXPECT_GT(rows[k + 1], rows[k] + 5) << "the gas space grows, " << 5 * k << " s to " << 5 * (k + 1) << " s";
    EXPECT_GT(rows.back(), before + r.pic_h / 2) << "the jar is mostly gas";
    ASSERT_GT(steps, 50);
    EXPECT_GT(stepped_with_bubbles, steps * 3 / 4) << "bubbles rise from the tube's end while gas comes";
    EXPECT_TRUE(sink.texts().empty());
}

// Once the jar is full of gas the oxygen that still comes escapes round
// its mouth: bubbles rise in the trough's water beside the jar, and stop
// when the oxygen stops.
TEST_F(ExampleOnTheBench, OnceTheJarIsFullTheOxygenBubblesUpBesideIt)
{
    Open("高锰酸钾制取氧气.cem");
    const int jar = Labelled(kGasJar);
    const RONGQI& r = lab.exp.myrq[jar];
    const int trough = find_rq_immersed(lab.exp, jar);
    ASSERT_GE(trough, 0) << "the jar stands in the trough's water";
    const RONGQI& t = lab.exp.myrq[trough];
    // Dark bubble pixels in the water beside the jar, right of it.
    auto bubble_pixels = [&] {
        int n = 0;
        for (int y = t.y + t.pic_h / 2 - static_cast<int>(t.liquid_h) + 4; y < r.y + r.pic_h / 2; ++y)
            for (int x = r.x + r.pic_w / 2 + 1; x <= r.x + r.pic_w / 2 + 8; ++x)
                n += color_r(canvas.pixel(x, y)) < 150;
        return n;
    };
    lab_begin_run(lab, hooks);
    int full_steps = 0, shown = 0, after = 0;
    while (lab.exp.sim_time < 100) {
        const double o2 = Mol(r, "O2(气体)");
        lab_step(lab, 0.1, hooks);
        if (r.liquid_h > 1.0)
            continue;
        const bool coming = Mol(r, "O2(气体)") > o2 + 1e-7;
        if (coming) {
            ++full_steps;
            shown += bubble_pixels() > 0;
            if (full_steps == 100)
                Save("oxygen_over_water_full");
        } else if (lab.exp.sim_time > 90) {
            after += bubble_pixels();
        }
    }
    ASSERT_GT(full_steps, 200) << "oxygen still comes for long after the jar is full";
    EXPECT_GT(shown, full_steps * 3 / 4) << "bubbles rise beside the jar while it comes";
    EXPECT_EQ(after, 0) << "none once it has stopped";
    EXPECT_TRUE(sink.texts().empty());
}

// Through the add-reagent dialog into the selected vessel: `ml` of a
// solution of `solute` ("CuSO4(溶液)") at `mol_per_l`.
void AddSolution(AddYpRules& dialog, const char* solute, const char* ml, const char* mol_per_l)
{
    dialog.FormShow();
    dialog.active = static_cast<int>(AddYpPage::Solution);
    AddYpPageState& s = dialog.pages[static_cast<size_t>(AddYpPage::Solution)];
    s.name = solute;
    s.amount[0] = ml;
    dialog.Edit19 = mol_per_l;
    dialog.BitBtn1Click();
}

// Through the add-reagent dialog's page `page` into the selected vessel:
// `name`, `amount` in the unit of the page's choice `checked` (0 mol, 2 ml).
void AddOnPage(AddYpRules& dialog, AddYpPage page, const char* name, int checked, const char* amount)
{
    dialog.active = static_cast<int>(page);
    AddYpPageState& p = dialog.pages[static_cast<size_t>(page)];
    p.name = name;
    p.checked = checked;
    p.amount[static_cast<size_t>(checked)] = amount;
    dialog.BitBtn1Click();
}

// The window's controller on the workbench painters, driven as a teacher
// drives it: apparatus placed with the tool box, commands on the selected
// object, reagents through the add-reagent dialog's rules, the run loop on
// a fake clock.
class AtTheBench : public test::PaintedRun {
protected:
    AtTheBench()
    {
        ctl_.form_show(test::ProgramFolder(), "");
        sink_.clear();
        dialog.prepar = [this] { ctl_.prepar(); };
    }
    Experiment& exp() { return lab_.exp; }
    RONGQI& Rq(int i) { return exp().myrq[i]; }
    void Save(const std::string& name)
    {
        ctl_.bench().image().save(QString::fromStdString("lab_bench_pictures/" + name + ".png"));
    }
    void Idle(int passes, int ms = 20)
    {
        for (int k = 0; k < passes; ++k) {
            clock_.advance(ms);
            ctl_.app_idle();
        }
    }
    // Placed with the tool box at (x, y); the new object is selected.
    int Place(int kind, int variant, int x, int y) { return test::PlaceWithTool(ctl_, kind, variant, x, y); }
    void Select(int i)
    {
        exp().sel_kind = Rq(i).kind;
        exp().sel_index = i;
        exp().sel_part = 0;
    }
    void Solution(const char* solute, const char* ml, const char* mol_per_l)
    {
        AddSolution(dialog, solute, ml, mol_per_l);
    }
    // The bubbles rising in vessel i's liquid.
    int LiveBubbles(int i)
    {
        int n = 0;
        for (const Buble& u : Rq(i).rq_buble->bubles())
            n += u.life > 0;
        return n;
    }
    // The typical colour of vessel i's liquid on the bench.
    Mean MeanOfLiquid(int i)
    {
        return LiquidMedian(ctl_.bench(), Rq(i));
    }

    AddYpRules dialog{lab_};
};

// A titration flask and its indicator, filled through the dialog.
class PreparedSolutions : public AtTheBench {
protected:
    // The pink pixels of a vessel's picture on the bench (zoom 1).
    int PinkPixels(int i)
    {
        const RONGQI& r = exp().myrq[i];
        int n = 0;
        for (int y = r.y - r.pic_h / 2; y < r.y + r.pic_h / 2; ++y)
            for (int x = r.x - r.pic_w / 2; x < r.x + r.pic_w / 2; ++x) {
                const TColor c = ctl_.bench().pixel(x, y);
                n += color_r(c) > 200 && color_r(c) - color_g(c) > 60 && color_b(c) < 220;
            }
        return n;
    }
    // A conical flask placed with the tool box and selected.
    int PlaceFlask(int x, int y) { return Place(RQ_ZXP, 100, x, y); }
    // Through the add-reagent dialog's rules, into the selected vessel: a
    // solution of `solute` (ml at mol/L), then `indicator` in mol.
    void Fill(AddYpRules& dialog, const char* solute, const char* indicator)
    {
        AddSolution(dialog, solute, "50", "0.1");
        AddOnPage(dialog, AddYpPage::Solute, indicator, 0, "0.0001");
    }
};

// The titration example's flask of sodium hydroxide with phenolphthalein is
// pink as soon as it is opened, while it runs, and again after Stop.
TEST_F(PreparedSolutions, TheTitrationFlaskIsPinkBeforeRunAndAfterStop)
{
    ASSERT_TRUE(host_.doc.open_file(ExamplePath("酸碱中和滴定.cem"), 1).ok());
    ctl_.experiment_replaced();
    ctl_.prepar();
    const int flask = find_labelled(exp(), kTitrationBeaker);
    ASSERT_GE(flask, 0);
    const auto before = exp().myrq[flask].yp_mol;
    Save("prepared_titration_0_opened");
    const int pink = PinkPixels(flask);
    EXPECT_GT(pink, 40) << "pink before Run";

    ctl_.run();
    Idle(5);
    EXPECT_GT(PinkPixels(flask), 40) << "pink while running";
    ctl_.stop();
    Save("prepared_titration_1_stopped");
    EXPECT_EQ(PinkPixels(flask), pink) << "pink after Stop, as before Run";
    EXPECT_EQ(exp().myrq[flask].yp_mol, before) << "the amounts are put back as they were";
    EXPECT_TRUE(sink_.texts().empty());
}

// A teacher builds a titration from scratch: a flask of acid and a flask of
// base, each with phenolphthalein, filled through the add-reagent dialog.
// Adding the indicator ticks "考虑离子反应"; before Run the base is pink and
// the acid colourless.
TEST_F(PreparedSolutions, FlasksFilledThroughTheDialogShowTheirIndicatorBeforeRun)
{
    AddYpRules dialog(lab_);
    dialog.prepar = [this] { ctl_.prepar(); };
    const int acid = PlaceFlask(200, 300);
    EXPECT_EQ(exp().myrq[acid].lizi_fcs, 0) << "a new flask";
    Fill(dialog, "HCl(溶液)", "酚酞(指示剂)");
    const int base = PlaceFlask(400, 300);
    Fill(dialog, "NaOH(溶液)", "酚酞(指示剂)");
    ASSERT_EQ(exp().myrq[base].yp_count, 3);
    Save("prepared_flasks_acid_and_base");

    EXPECT_EQ(exp().myrq[acid].lizi_fcs, 1) << "the indicator turned the ions on";
    EXPECT_EQ(exp().myrq[base].lizi_fcs, 1);
    EXPECT_EQ(PinkPixels(acid), 0) << "the acid stays colourless";
    EXPECT_GT(PinkPixels(base), 100) << "the base is pink before Run";
    EXPECT_EQ(exp().myrq[base].yp_count, 3) << "nothing is added to the flask";

    // The vessel dialog shows the option ticked.
    VesselRules form4(lab_);
    exp().sel_kind = RQ_ZXP;
    exp().sel_index = base;
    form4.FormShow();
    EXPECT_TRUE(form4.CheckBox2);
    EXPECT_TRUE(sink_.texts().empty());
}

// Copper sulphate and sodium hydroxide filtered through a funnel with
// filter paper over a beaker, mixed while stopped in the funnel itself or
// in a beaker that pours into it once tilted: they react before they pass
// on, the blue hydroxide stays on the paper in its own colour, and the
// filtrate runs through colourless.
TEST_F(AtTheBench, FiltrationLeavesTheBlueHydroxideOnThePaper)
{
    for (const bool poured : {false, true}) {
        exp().myrq.clear();
        const int filtrate = Place(RQ_SB, 100, 300, 420);
        const int funnel = Place(RQ_LD, 50, 300, 380);
        ctl_.command(Cmd::FilterPaper);
        ASSERT_EQ(Rq(funnel).filter_paper(), 1);
        if (poured)
            Place(RQ_SB, 100, 323, 313); // its lip, once tilted, over the funnel
        Solution("CuSO4(溶液)", "20", "0.5");
        Solution("NaOH(溶液)", "20", "1");
        if (poured) {
            ctl_.command(Cmd::Pour);
            ASSERT_EQ(Rq(exp().sel_index).pour_state, 2);
        }
        const std::string name = poured ? "filtration_poured" : "filtration_in_funnel";
        Save(name + "_0");
        ctl_.run();
        Idle(160, 50);
        Save(name + "_1");
        const RONGQI& f = Rq(funnel);
        EXPECT_GT(Mol(f, "Cu(OH)2(固体)"), 0.009) << name;
        EXPECT_LT(f.all_yeti_ml, 1e-6) << name << ": the liquid ran through";
        // Just above the paper's tip, in the middle of the cone.
        const Mean tip = MeanAround(ctl_.bench(), f.x, f.y - 7, 1, 1);
        EXPECT_LT(tip.r, 150) << name << ": " << tip.r << "," << tip.g << "," << tip.b;
        EXPECT_GT(tip.b - tip.r, 70) << name << ": copper hydroxide blue, not black";
        const RONGQI& b = Rq(filtrate);
        EXPECT_GT(b.all_yeti_ml, 30) << name;
        EXPECT_EQ(Mol(b, "Cu(OH)2(固体)"), 0.0) << name << ": nothing passed the paper";
        EXPECT_EQ(Mol(b, "CuSO4(溶解)"), 0.0) << name;
        EXPECT_EQ(b.liquid_color, lab_.water_color) << name << ": a colourless filtrate";
        ctl_.stop();
    }
    EXPECT_TRUE(sink_.texts().empty());
}

// Three beakers a teacher fills through the dialog: the test for iron(III)
// (iron chloride, then a little and then more thiocyanate), dilute
// permanganate, and a piece of sodium dropped on water with phenolphthalein.
// The first two show their own colours, the sodium floats on the water as
// it reacts, and the water turns pink.
TEST_F(AtTheBench, StrongColoursShowAndSodiumFloatsAsItReacts)
{
    const int iron = Place(RQ_SB, 100, 200, 300);
    Solution("FeCl3(溶液)", "20", "0.1");
    Solution("KSCN(溶液)", "10", "0.1");
    Solution("KSCN(溶液)", "10", "1");
    const int permanganate = Place(RQ_SB, 100, 350, 300);
    Solution("KMnO4(溶液)", "50", "0.001");
    const int sodium = Place(RQ_SB, 100, 500, 300);
    dialog.FormShow();
    AddOnPage(dialog, AddYpPage::Liquid, "H2O(液体)", 2, "50");
    AddOnPage(dialog, AddYpPage::Solute, "酚酞(指示剂)", 0, "0.0001");
    AddOnPage(dialog, AddYpPage::Solid, "Na(固体)", 0, "0.005");
    ASSERT_GT(Mol(Rq(sodium), "Na(固体)"), 0.0049);
    exp().sel_kind = 0;

    // The middle of the vessel at its liquid's surface shows the metal, pale
    // and shaded grey, not the blue or pink of the liquid below it.
    auto metal_at_surface = [&](int i) {
        const RONGQI& r = Rq(i);
        const int surface = r.y + r.pic_h / 2 - static_cast<int>(r.liquid_h);
        const Mean m = MeanAround(ctl_.bench(), r.x, surface + 1, 2, 1);
        const Mean below = MeanAround(ctl_.bench(), r.x, surface + 7, 2, 1);
        auto saturation = [](const Mean& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
        return saturation(m) < 25 && saturation(m) * 2 < saturation(below);
    };
    Save("strong_colours_and_sodium_0s");
    EXPECT_TRUE(metal_at_surface(sodium)) << "before Run";
    ctl_.run();
    Idle(5, 100);
    if (Mol(Rq(sodium), "Na(固体)") > 0.001) {
        Save("strong_colours_and_sodium_0.5s");
        EXPECT_TRUE(metal_at_surface(sodium)) << "running";
    }
    for (const int at : {3, 30}) {
        while (exp().sim_time < at - 1e-9)
            Idle(1, 100);
        Save("strong_colours_and_sodium_" + std::to_string(at) + "s");
        const Mean red = MeanOfLiquid(iron), purple = MeanOfLiquid(permanganate);
        EXPECT_TRUE(red.r > red.g + 40 && red.r > red.b + 30) << at << " s: " << red.r << "," << red.g << "," << red.b;
        EXPECT_TRUE(purple.g + 40 < purple.r && purple.g + 40 < purple.b)
            << at << " s: " << purple.r << "," << purple.g << "," << purple.b;
    }
    EXPECT_LT(Mol(Rq(sodium), "Na(固体)"), 0.0049) << "the floating sodium reacts";
    EXPECT_GT(Mol(Rq(sodium), "OH-(离子)") + Mol(Rq(sodium), "NaOH(溶解)"), 0.0001);
    EXPECT_EQ(Rq(sodium).liquid_color, rgb(240, 127, 157)) << "phenolphthalein pink";
    EXPECT_TRUE(sink_.texts().empty());
}

// A row of beakers a teacher fills through the dialog, each with 50 ml of a
// solution: permanganate at 0.001, 0.01 and 0.1 mol/L, copper sulfate at
// 0.1 and 1 mol/L, iron(III) chloride at 0.01, 0.1 and 1 mol/L. On the
// bench each stronger one is darker than the weaker one of its salt, and
// the weakest iron chloride is a pale yellow.
TEST_F(AtTheBench, StrongerSolutionsAreDarkerOnTheBench)
{
    struct Beaker {
        const char* solute;
        const char* mol_per_l;
        int i = -1;
    };
    Beaker row[] = {{"KMnO4(溶液)", "0.001"}, {"KMnO4(溶液)", "0.01"}, {"KMnO4(溶液)", "0.1"},
                    {"CuSO4(溶液)", "0.1"},   {"CuSO4(溶液)", "1"},     {"FeCl3(溶液)", "0.01"},
                    {"FeCl3(溶液)", "0.1"},   {"FeCl3(溶液)", "1"}};
    int x = 60;
    for (Beaker& b : row) {
        b.i = Place(RQ_SB, 100, x, 300);
        Solution(b.solute, "50", b.mol_per_l);
        x += 70;
    }
    exp().sel_kind = 0;
    ctl_.prepar();
    Save("solution_strengths");

    auto brightness = [](const Mean& m) { return m.r + m.g + m.b; };
    for (size_t k = 1; k < std::size(row); ++k) {
        if (std::string(row[k].solute) != row[k - 1].solute)
            continue;
        const Mean weak = MeanOfLiquid(row[k - 1].i), strong = MeanOfLiquid(row[k].i);
        EXPECT_LT(brightness(strong), brightness(weak) - 40)
            << row[k].solute << " " << row[k].mol_per_l << ": " << strong.r << "," << strong.g << "," << strong.b
            << " after " << weak.r << "," << weak.g << "," << weak.b;
    }
    const Mean pale = MeanOfLiquid(row[5].i);
    EXPECT_TRUE(pale.r - pale.b >= 30 && pale.g - pale.b >= 20 && pale.r >= 190)
        << "iron(III) chloride 0.01 mol/L: " << pale.r << "," << pale.g << "," << pale.b << ", pale yellow";
    EXPECT_TRUE(sink_.texts().empty());
}

// Gas formed in a liquid rises as brisk bubbles for as long as it forms:
// hydrochloric acid added to sodium carbonate solution in a test tube and in
// a beaker while the experiment runs (the carbon dioxide forms at once and
// fizzes for a while), and 1 g of barium carbonate in hydrochloric acid,
// which gives its gas off for many seconds. Once no more gas forms, the
// bubbles are gone.
TEST_F(AtTheBench, CarbonatesAndAcidFizz)
{
    const int tube = Place(RQ_SG, 0, 100, 340);
    Solution("Na2CO3(溶液)", "5", "1");
    const int beaker = Place(RQ_SB, 100, 250, 330);
    Solution("Na2CO3(溶液)", "20", "0.25");
    const int barium = Place(RQ_SB, 100, 400, 330);
    Solution("HCl(溶液)", "30", "1");
    dialog.FormShow();
    AddOnPage(dialog, AddYpPage::Solid, "BaCO3(固体)", 0, "0.005");
    exp().sel_kind = 0;
    ctl_.run();
    Idle(5);
    Select(tube);
    Solution("HCl(溶液)", "5", "2");
    Select(beaker);
    Solution("HCl(溶液)", "10", "1");
    exp().sel_kind = 0;
    // The most bubbles seen in each tenth of a second, over two seconds.
    std::vector<int> most[3];
    const int vessels[3] = {tube, beaker, barium};
    for (int tenth = 0; tenth < 20; ++tenth) {
        for (auto& m : most)
            m.push_back(0);
        for (int step = 0; step < 5; ++step) {
            Idle(1);
            for (int v = 0; v < 3; ++v)
                most[v].back() = std::max(most[v].back(), LiveBubbles(vessels[v]));
        }
        if (tenth == 2)
            Save("carbonates_and_acid_fizz");
    }
    ASSERT_LT(Mol(Rq(tube), "Na2CO3(溶解)") + Mol(Rq(tube), "CO32-(离子)"), 1e-6) << "the carbonate has reacted";
    for (int v = 0; v < 2; ++v)
        for (int tenth = 0; tenth < 6; ++tenth)
            EXPECT_GE(most[v][static_cast<size_t>(tenth)], 8)
                << (v == 0 ? "test tube" : "beaker") << ", " << tenth << " tenths of a second after the acid";
    ASSERT_GT(Mol(Rq(barium), "BaCO3(固体)"), 0.001) << "the barium carbonate is still reacting";
    for (int tenth = 0; tenth < 20; ++tenth)
        EXPECT_GE(most[2][static_cast<size_t>(tenth)], 6) << "barium carbonate, " << tenth << " tenths of a second";

    Idle(50);
    EXPECT_EQ(LiveBubbles(tube), 0) << "no gas forms any more";
    EXPECT_EQ(LiveBubbles(beaker), 0);
    EXPECT_GT(LiveBubbles(barium), 0);
    EXPECT_TRUE(sink_.texts().empty());
}

// The same in the program's own pace, a step every few milliseconds: 5 ml
// of sodium carbonate solution with 5 ml of hydrochloric acid in a test
// tube, and in a beaker, make 0.0022 mol of carbon dioxide at once, and
// the gas rises as bubbles for a second and more, in the tube as in the
// beaker, not only in the first half second.
TEST_F(AtTheBench, ATestTubeFizzesAtTheProgramsPaceToo)
{
    const int tube = Place(RQ_SG, 0, 100, 340);
    Solution("Na2CO3(溶液)", "5", "0.5");
    const int beaker = Place(RQ_SB, 100, 250, 330);
    Solution("Na2CO3(溶液)", "5", "0.5");
    exp().sel_kind = 0;
    ctl_.run();
    Idle(5);
    for (const int v : {tube, beaker}) {
        Select(v);
        Solution("HCl(溶液)", "5", "1");
    }
    exp().sel_kind = 0;
    const double start = exp().sim_time;
    // The most bubbles seen in each tenth of a second of the run.
    std::vector<int> most[2];
    while (exp().sim_time - start < 4) {
        const size_t tenth = static_cast<size_t>((exp().sim_time - start) * 10);
        for (auto& m : most)
            if (m.size() <= tenth)
                m.resize(tenth + 1, 0);
        Idle(1, 6);
        most[0][tenth] = std::max(most[0][tenth], LiveBubbles(tube));
        most[1][tenth] = std::max(most[1][tenth], LiveBubbles(beaker));
        if (tenth == 10)
            Save("tube_fizz_1s");
    }
    ASSERT_LT(Mol(Rq(tube), "Na2CO3(溶解)") + Mol(Rq(tube), "CO32-(离子)"), 1e-6) << "the carbonate has reacted";
    // (The tube's 10 ml stand 10 pixels high, the beaker's 5: a bubble
    // crosses them in a few steps.)
    for (int v = 0; v < 2; ++v)
        for (size_t tenth = 0; tenth < 15; ++tenth)
            EXPECT_GE(most[v][tenth], v == 0 ? 4 : 2) << (v == 0 ? "test tube, " : "beaker, ") << tenth
                                                      << " tenths of a second after the acid";
    EXPECT_EQ(LiveBubbles(tube), 0) << "no gas forms any more";
    EXPECT_EQ(LiveBubbles(beaker), 0);
    EXPECT_TRUE(sink_.texts().empty());
}

// Sodium carbonate solution (5 ml, 0.5 mol/L) and hydrochloric acid (3 ml,
// 2 mol/L) in a test tube, a beaker and a conical flask, at the program's
// own pace (a step every 6 ms, a picture at most 60 times a second), the
// acid added before 运行 or while it runs: in the pictures the class sees,
// the vessel's bubbles rise through its liquid from one picture to the
// next for as long as gas comes off, not a flicker that each picture shows
// somewhere else; once it stops, no bubble is drawn.
TEST_F(AtTheBench, GasRisesThroughThePicturesAtTheProgramsPace)
{
    struct Vessel {
        const char* what;
        int kind, variant, x, y;
        // The fewest bubbles a picture of every fifth of a second shows that
        // have risen through the two pictures before it (its 8 ml stand 8
        // pixels deep in the test tube, 3 to 4 in the others).
        int least;
    } const vessels[] = {{"test tube", RQ_SG, 0, 100, 340, 4}, {"beaker", RQ_SB, 100, 250, 330, 1},
                         {"conical flask", RQ_ZXP, 100, 400, 320, 1}};
    struct Seen {
        float x, y;
        int size, pictures;
    };
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "acid added while running" : "acid added before 运行");
        std::vector<int> at;
        for (const Vessel& v : vessels) {
            at.push_back(Place(v.kind, v.variant, v.x, v.y));
            Solution("Na2CO3(溶液)", "5", "0.5");
            if (!running)
                Solution("HCl(溶液)", "3", "2");
        }
        exp().sel_kind = 0;
        ctl_.run();
        if (running) {
            Idle(5, 6);
            for (const int i : at) {
                Select(i);
                Solution("HCl(溶液)", "3", "2");
            }
            exp().sel_kind = 0;
        }
        const double start = exp().sim_time;
        std::vector<std::vector<Seen>> last(at.size());
        std::vector<std::vector<int>> most(at.size());
        size_t pictures = host_.areas.size();
        while (exp().sim_time - start < 1.5) {
            Idle(1, 6);
            if (host_.areas.size() == pictures)
                continue; // no new picture
            pictures = host_.areas.size();
            const size_t fifth = static_cast<size_t>((exp().sim_time - start) * 5);
            for (size_t v = 0; v < at.size(); ++v) {
                // Each bubble drawn now, matched with one of the last
                // picture that it has risen from.
                std::vector<Seen> now;
                int risen = 0;
                for (const Buble& u : Rq(at[v]).rq_buble->bubles()) {
                    if (!(u.life > 0))
                        continue;
                    Seen s{u.x, u.y, u.size, 1};
                    for (Seen& b : last[v])
                        if (b.pictures > 0 && b.size == u.size && std::fabs(b.x - u.x) <= 1 && b.y - u.y >= 0 &&
                            b.y - u.y <= 2) {
                            s.pictures = b.pictures + 1;
                            b.pictures = 0; // matched once
                            break;
                        }
                    risen += s.pictures >= 3;
                    now.push_back(s);
                }
                last[v] = now;
                if (most[v].size() <= fifth)
                    most[v].resize(fifth + 1, 0);
                most[v][fifth] = std::max(most[v][fifth], risen);
            }
        }
        Save(running ? "fizz_at_the_programs_pace_running" : "fizz_at_the_programs_pace_before_run");
        for (size_t v = 0; v < at.size(); ++v) {
            ASSERT_LT(Mol(Rq(at[v]), "Na2CO3(溶解)") + Mol(Rq(at[v]), "CO32-(离子)"), 1e-6) << vessels[v].what;
            for (size_t fifth = 0; fifth < 7; ++fifth)
                EXPECT_GE(fifth < most[v].size() ? most[v][fifth] : 0, vessels[v].least)
                    << vessels[v].what << ", " << fifth << " fifths of a second after the acid";
        }
        // Once no more gas comes off, no bubble is drawn.
        while (exp().sim_time - start < 5)
            Idle(1, 6);
        for (size_t v = 0; v < at.size(); ++v) {
            EXPECT_DOUBLE_EQ(Rq(at[v]).buble_acc, 0.0) << vessels[v].what;
            int live = 0;
            for (const Buble& u : Rq(at[v]).rq_buble->bubles())
                live += u.life > 0;
            EXPECT_EQ(live, 0) << vessels[v].what;
        }
        ctl_.stop();
        exp().myrq.clear();
    }
    EXPECT_TRUE(sink_.texts().empty());
}

// A metal or marble in 50 ml of acid at 1 mol/L, at the program's own pace
// (a step every 6 ms), with ions as without: zinc and magnesium give their
// hydrogen in acetic acid at a small fraction of their pace in
// hydrochloric or sulfuric acid, and the class sees it: at most a third of
// the bubbles and of the dark bubble pixels drawn in the liquid, and of the
// solid used, over ten seconds, though they do bubble. Zinc in acetic acid
// bubbles far less than a marble chip in hydrochloric acid; vinegar on the
// marble fizzes from the first second.
TEST_F(AtTheBench, AWeakAcidFizzesSlowlyOnAMetal)
{
    struct Beaker {
        const char* what;
        const char* acid;
        const char* solid;
        const char* amount; // mol: 1 g of zinc or marble, 0.5 g of magnesium
        // At most a third of the bubbles, bubble pixels and solid used of
        // each of these.
        std::vector<const char*> slower_than = {};
    } const beakers[] = {
        {"Zn + HCl", "HCl(溶液)", "Zn(固体)", "0.0153"},
        {"Zn + H2SO4", "H2SO4(溶液)", "Zn(固体)", "0.0153"},
        {"Zn + CH3COOH", "CH3COOH(溶液)", "Zn(固体)", "0.0153", {"Zn + HCl", "Zn + H2SO4", "CaCO3 + HCl"}},
        {"Mg + HCl", "HCl(溶液)", "Mg(固体)", "0.0206"},
        {"Mg + CH3COOH", "CH3COOH(溶液)", "Mg(固体)", "0.0206", {"Mg + HCl"}},
        {"CaCO3 + HCl", "HCl(溶液)", "CaCO3(固体)", "0.01"},
        {"CaCO3 + CH3COOH", "CH3COOH(溶液)", "CaCO3(固体)", "0.01"},
    };
    constexpr size_t n = std::size(beakers);
    // A row of the beakers with the ionic option off, and one with it on.
    std::vector<int> at[2];
    for (const int ions : {0, 1})
        for (size_t k = 0; k < n; ++k) {
            at[ions].push_back(Place(RQ_SB, 100, 70 + 100 * static_cast<int>(k), ions ? 330 : 170));
            Solution(beakers[k].acid, "50", "1");
            dialog.FormShow();
            AddOnPage(dialog, AddYpPage::Solid, beakers[k].solid, 0, beakers[k].amount);
            Rq(at[ions].back()).lizi_fcs = ions;
        }
    exp().sel_kind = 0;
    // Which pixels of beaker i's picture on the bench are dark; those dark
    // that were not before the run are its bubbles (not its scale).
    auto dark_pixels = [&](int i) {
        const RONGQI& r = Rq(i);
        std::vector<char> d;
        for (int y = r.y - r.pic_h / 2; y < r.y + r.pic_h / 2; ++y)
            for (int x = r.x - r.pic_w / 2; x < r.x + r.pic_w / 2; ++x) {
                const TColor c = ctl_.bench().pixel(x, y);
                d.push_back(color_r(c) < 100 && color_g(c) < 100 && color_b(c) < 100);
            }
        return d;
    };
    std::map<int, std::vector<char>> still;
    for (const int ions : {0, 1})
        for (const int i : at[ions])
            still[i] = dark_pixels(i);
    ctl_.run();
    auto dark = [&](int i) {
        const std::vector<char> now = dark_pixels(i);
        int d = 0;
        for (size_t p = 0; p < now.size(); ++p)
            d += now[p] && !still[i][p];
        return d;
    };
    std::vector<double> bubbles[2], pixels[2], first_second[2];
    for (int ions : {0, 1})
        bubbles[ions] = pixels[ions] = first_second[ions] = std::vector<double>(n, 0);
    const double start = exp().sim_time;
    int steps = 0;
    while (exp().sim_time - start < 10) {
        Idle(1, 6);
        const bool picture = ++steps % 25 == 0;
        for (const int ions : {0, 1})
            for (size_t k = 0; k < n; ++k) {
                const int i = at[ions][k];
                bubbles[ions][k] += LiveBubbles(i);
                if (exp().sim_time - start < 1)
                    first_second[ions][k] += LiveBubbles(i);
                if (picture)
                    pixels[ions][k] += dark(i);
            }
        if (steps == 500)
            Save("a_weak_acid_fizzes_slowly");
    }
    auto row = [&](const char* what) {
        for (size_t k = 0; k < n; ++k)
            if (std::string(beakers[k].what) == what)
                return k;
        return n;
    };
    for (const int ions : {0, 1}) {
        SCOPED_TRACE(ions ? "ionic" : "plain");
        std::vector<double> used(n);
        for (size_t k = 0; k < n; ++k)
            used[k] = platform::ParseReal(beakers[k].amount).value_or(0) - Mol(Rq(at[ions][k]), beakers[k].solid);
        for (size_t k = 0; k < n; ++k) {
            SCOPED_TRACE(beakers[k].what);
            EXPECT_GT(first_second[ions][k], 0) << "it bubbles from the first second";
            for (const char* other : beakers[k].slower_than) {
                const size_t o = row(other);
                EXPECT_LE(bubbles[ions][k], bubbles[ions][o] / 3) << "bubbles against " << other;
                EXPECT_LE(pixels[ions][k], pixels[ions][o] / 3) << "bubble pixels against " << other;
                EXPECT_LE(used[k], used[o] / 3) << "solid used against " << other;
            }
        }
    }
    EXPECT_TRUE(sink_.texts().empty());
}

// Sodium on water gives its hydrogen off where it floats: the bubbles come
// up under and beside the lump at the surface, not from the bottom.
TEST_F(AtTheBench, SodiumsBubblesRiseFromTheFloatingLump)
{
    const int sodium = Place(RQ_SB, 100, 300, 330);
    dialog.FormShow();
    AddOnPage(dialog, AddYpPage::Liquid, "H2O(液体)", 2, "50");
    AddOnPage(dialog, AddYpPage::Solid, "Na(固体)", 0, "0.005");
    exp().sel_kind = 0;
    ctl_.run();
    const RONGQI& r = Rq(sodium);
    int seen = 0;
    for (int step = 0; step < 100 && Mol(r, "Na(固体)") > 0.001; ++step) {
        Idle(1);
        if (step == 30)
            Save("sodium_bubbles");
        const int surface = r.pic_h - static_cast<int>(r.liquid_h);
        for (const Buble& u : r.rq_buble->bubles()) {
            if (!(u.life > 0))
                continue;
            ++seen;
            EXPECT_LE(u.y, surface + 10) << "at the lump, below the surface at row " << surface;
            EXPECT_NEAR(u.x, r.pic_w / 2.0, 9.0) << "under or beside the lump in the middle";
        }
    }
    EXPECT_GT(seen, 30) << "it fizzes";
    EXPECT_TRUE(sink_.texts().empty());
}

// A stand with its gauze over a lit lamp, a 100 ml beaker with 50 ml of
// water on the gauze, a thermometer clicked into the middle of the beaker:
// it stands on the beaker's bottom and reads the water's temperature as it
// rises.
TEST_F(AtTheBench, AThermometerInAHeatedBeakerReadsTheWater)
{
    const int stand = Place(RQ_TIEJT, 0, 300, 300);
    const int lamp = Place(RQ_JIUJD, 0, 300, 379);
    ASSERT_EQ(Rq(lamp).parent, Rq(stand).name) << "on the stand's base";
    ctl_.command(Cmd::Lamp);
    ASSERT_EQ(Rq(lamp).capped, 0) << "lit";
    const int beaker = Place(RQ_SB, 100, 300, 326);
    ASSERT_EQ(Rq(beaker).parent, Rq(stand).name) << "on the gauze";
    dialog.FormShow();
    AddOnPage(dialog, AddYpPage::Liquid, "H2O(液体)", 2, "50");
    const int t = Place(RQ_WENDJ, 100, Rq(beaker).x, Rq(beaker).y);
    ctl_.run();
    double last = 20;
    for (const int at : {10, 30, 60}) {
        while (exp().sim_time < at - 1e-9)
            Idle(1, 100);
        Save("thermometer_in_heated_beaker_" + std::to_string(at) + "s");
        const double reading = Rq(t).wendu;
        EXPECT_GT(reading, 20.0) << at << " s";
        EXPECT_GE(reading, last) << at << " s";
        EXPECT_EQ(reading, Rq(beaker).wendu) << at << " s: the water's temperature";
        last = reading;
    }
    EXPECT_GT(last, 90.0);
    EXPECT_TRUE(sink_.texts().empty());
}

} // namespace
} // namespace tesmora::lab

