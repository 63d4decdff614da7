// The colours of the solutions a class uses, with the shipped libraries and
// colour strengths: each shows its own colour at the concentration a
// lesson has it, a strong colour shows over an excess of a weak one, and
// water, colourless salts, indicators and a user's own reagents look as
// they always did.
#include "lab/sim/Amounts.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LiquidColumn.h"
#include "platform/Messages.h"
#include "LabKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;

using labkit::kWaterMolarMass;

double Distance(TColor a, TColor b)
{
    const double dr = color_r(a) - color_r(b), dg = color_g(a) - color_g(b), db = color_b(a) - color_b(b);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

int Brightness(TColor c)
{
    return color_r(c) + color_g(c) + color_b(c);
}

std::string Rgb(TColor c)
{
    return "(" + std::to_string(color_r(c)) + ", " + std::to_string(color_g(c)) + ", " + std::to_string(color_b(c)) +
           ")";
}

class ShippedColours : public ::testing::Test {
protected:
    ShippedColours() : scoped_(sink)
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
    }
    RONGQI& Rq(int i) { return lab.exp.myrq[i]; }
    // A 250 ml beaker with `ml` of water and the species in mol.
    int Beaker(double ml, const std::vector<std::pair<const char*, double>>& species)
    {
        const int i = labkit::AddBenchBeaker(lab.exp, RQ_SB, 250, {{"H2O(液体)", ml / kWaterMolarMass}});
        for (const auto& [name, mol] : species)
            Add(i, name, mol);
        calc_all_rq(lab);
        return i;
    }
    void Add(int i, const char* name, double mol)
    {
        int k = find_rq_yp(Rq(i), name);
        if (k < 0)
            k = append_rq_yp(Rq(i), name);
        Rq(i).yp_mol[static_cast<size_t>(k)] += mol;
        calc_all_rq(lab);
    }
    double Mol(int i, const char* name)
    {
        const int k = find_rq_yp(Rq(i), name);
        return k < 0 ? 0.0 : Rq(i).yp_mol[static_cast<size_t>(k)];
    }
    TColor Library(const char* name)
    {
        const int y = find_yp(lab.lib, name);
        EXPECT_GE(y, 0) << name;
        return y < 0 ? kBlack : lab.lib.allyp[y].color;
    }
    // The colour a beaker of `ml` of water with the species alone is drawn.
    TColor Alone(double ml, const std::vector<std::pair<const char*, double>>& species)
    {
        const int i = Beaker(ml, species);
        const TColor c = calc_liquid_color(lab, i, 1);
        delete_rq(lab.exp, i);
        return c;
    }
    // Runs until `done` or ten simulated minutes have passed.
    void RunUntil(const std::function<bool()>& done)
    {
        for (int step = 0; step < 6000 && !done(); ++step)
            lab_step(lab, 0.1, hooks);
    }

    platform::RecordingMessageSink sink;
    Laboratory lab;
    StepHooks hooks;

private:
    platform::ScopedMessageSink scoped_;
};

// The test for iron(III): 20 ml of 0.1 mol/L FeCl3 and 10 ml of 0.1 mol/L
// KSCN turn blood-red over the iron chloride still in excess; 10 ml of
// 1 mol/L KSCN more turn all the iron into Fe(SCN)3 at 0.05 mol/L, red.
TEST_F(ShippedColours, TheThiocyanateTestForIronShowsBloodRed)
{
    const int b = Beaker(30, {{"FeCl3(溶解)", 0.002}, {"KSCN(溶解)", 0.001}});
    lab_begin_run(lab, hooks);
    RunUntil([&] { return Mol(b, "KSCN(溶解)") < 1e-7; });
    ASSERT_NEAR(Mol(b, "Fe(SCN)3(溶解)"), 0.001 / 3, 1e-6);
    const TColor over_excess = calc_liquid_color(lab, b, 1);
    const TColor red = Alone(30, {{"Fe(SCN)3(溶解)", Mol(b, "Fe(SCN)3(溶解)")}});
    const TColor yellow = Alone(30, {{"FeCl3(溶解)", Mol(b, "FeCl3(溶解)")}});
    EXPECT_LT(Distance(over_excess, red), Distance(over_excess, yellow))
        << Rgb(over_excess) << ": red, not the yellow of the excess iron chloride " << Rgb(yellow);
    EXPECT_LT(Distance(over_excess, Library("Fe(SCN)3(溶解)")), Distance(over_excess, lab.water_color))
        << Rgb(over_excess);

    Add(b, "H2O(液体)", 10 / kWaterMolarMass);
    Add(b, "KSCN(溶解)", 0.01);
    RunUntil([&] { return Mol(b, "FeCl3(溶解)") < 1e-7; });
    ASSERT_NEAR(Mol(b, "Fe(SCN)3(溶解)"), 0.002, 1e-6) << "0.05 mol/L in 40 ml";
    const TColor all_red = calc_liquid_color(lab, b, 1);
    EXPECT_LT(Distance(all_red, Library("Fe(SCN)3(溶解)")), Distance(all_red, lab.water_color)) << Rgb(all_red);
    EXPECT_LT(color_g(all_red), 100) << Rgb(all_red);
    EXPECT_TRUE(sink.texts().empty());
}

// Each solution at the strength a lesson uses is drawn nearer its own
// colour than that of water.
TEST_F(ShippedColours, SolutionsAtClassStrengthShowTheirColour)
{
    struct Case {
        const char* what;
        const char* coloured; // whose library colour it shows
        std::vector<std::pair<const char*, double>> species; // mol in 100 ml of water
    };
    const Case cases[] = {
        {"KMnO4 0.001 mol/L", "KMnO4(溶解)", {{"KMnO4(溶解)", 0.0001}}},
        {"KMnO4 0.01 mol/L", "KMnO4(溶解)", {{"KMnO4(溶解)", 0.001}}},
        {"permanganate ions 0.001 mol/L", "MnO4-(离子)", {{"K+(离子)", 0.0001}, {"MnO4-(离子)", 0.0001}}},
        {"K2MnO4 0.01 mol/L", "K2MnO4(溶解)", {{"K2MnO4(溶解)", 0.001}}},
        {"manganate ions 0.01 mol/L", "MnO42-(离子)", {{"K+(离子)", 0.002}, {"MnO42-(离子)", 0.001}}},
        {"iodine water 0.001 mol/L", "I2(溶解)", {{"I2(溶解)", 0.0001}}},
        {"iodine in KI solution", "KI3(溶解)", {{"KI(溶解)", 0.01}, {"KI3(溶解)", 0.0005}}},
        {"triiodide ions 0.005 mol/L", "I3-(离子)", {{"K+(离子)", 0.0005}, {"I3-(离子)", 0.0005}}},
        {"starch with iodine 0.001 mol/L", "淀粉碘(溶解)", {{"淀粉碘(溶解)", 0.0001}}},
        {"magenta 0.001 mol/L", "品红(溶解)", {{"品红(溶解)", 0.0001}}},
        {"bromine water 0.02 mol/L", "Br2(溶解)", {{"Br2(溶解)", 0.002}}},
        {"Fe(NO3)3 0.05 mol/L", "Fe(NO3)3(溶解)", {{"Fe(NO3)3(溶解)", 0.005}}},
        {"FeCl3 0.05 mol/L", "FeCl3(溶解)", {{"FeCl3(溶解)", 0.005}}},
        {"iron(III) ions 0.05 mol/L", "Fe3+(离子)", {{"Fe3+(离子)", 0.005}, {"Cl-(离子)", 0.015}}},
        {"Fe2(SO4)3 0.05 mol/L", "Fe2(SO4)3(溶解)", {{"Fe2(SO4)3(溶解)", 0.005}}},
        {"CuSO4 0.1 mol/L", "CuSO4(溶解)", {{"CuSO4(溶解)", 0.01}}},
        {"CuSO4 0.5 mol/L", "CuSO4(溶解)", {{"CuSO4(溶解)", 0.05}}},
        {"copper ions 0.1 mol/L", "Cu2+(离子)", {{"Cu2+(离子)", 0.01}, {"SO42-(离子)", 0.01}}},
        {"CuCl2 0.1 mol/L", "CuCl2(溶解)", {{"CuCl2(溶解)", 0.01}}},
        {"Fe(SCN)3 0.05 mol/L", "Fe(SCN)3(溶解)", {{"Fe(SCN)3(溶解)", 0.005}, {"KCl(溶解)", 0.015}}},
    };
    for (const Case& c : cases) {
        const int b = Beaker(100, c.species);
        const TColor drawn = calc_liquid_color(lab, b, 1);
        EXPECT_LT(Distance(drawn, Library(c.coloured)), Distance(drawn, lab.water_color))
            << c.what << ": drawn " << Rgb(drawn) << ", its colour " << Rgb(Library(c.coloured));
    }

    // Water, a colourless salt and the indicators look as they always did.
    EXPECT_EQ(calc_liquid_color(lab, Beaker(100, {}), 1), lab.water_color);
    EXPECT_EQ(calc_liquid_color(lab, Beaker(100, {{"NaCl(溶解)", 0.1}}), 1), lab.water_color);
    EXPECT_EQ(calc_liquid_color(lab, Beaker(100, {{"酚酞(指示剂)", 0.0001}}), 1), lab.water_color);
    EXPECT_EQ(calc_liquid_color(lab, Beaker(100, {{"石蕊(指示剂)", 0.0001}}), 1), rgb(195, 127, 195));
}

// A reagent the teacher added to the library has no strength of its own: it
// shows its colour from 0.5 mol/L, as every solute did, paler below that
// and deeper above, like the shipped ones.
TEST_F(ShippedColours, AUsersOwnReagentShowsItsColourFromHalfAMolePerLitre)
{
    labkit::AddReagent(lab.lib, labkit::Reagent("紫色(溶解)", 100, 0, 100, rgb(120, 0, 160)));
    ++lab.lib.revision;
    // 0.5 mol/L: mixed with the water, one part in three.
    const TColor w = lab.water_color;
    const TColor full = Alone(90, {{"紫色(溶解)", 0.045}});
    EXPECT_EQ(full, rgb((color_r(w) + 2 * 120) / 3, (color_g(w) + 2 * 0) / 3, (color_b(w) + 2 * 160) / 3));
    const TColor pale = Alone(90, {{"紫色(溶解)", 0.009}}), deep = Alone(90, {{"紫色(溶解)", 0.45}});
    EXPECT_GT(Brightness(pale), Brightness(full) + 60) << Rgb(pale);
    EXPECT_LT(Brightness(deep), Brightness(full) - 60) << Rgb(deep);
    for (const TColor c : {pale, deep})
        EXPECT_TRUE(color_g(c) + 20 < color_r(c) && color_r(c) < color_b(c)) << Rgb(c) << ": purple";
}

// A stronger solution is drawn darker, up to a darkest shade of its colour:
// permanganate at 0.001, 0.01 and 0.1 mol/L, copper sulfate at 0.1 and
// 1 mol/L. A weaker one is paler in the same hue: iron(III) salts at
// 0.01 mol/L are pale yellow, a little copper sulfate a pale blue.
TEST_F(ShippedColours, AStrongerSolutionIsDrawnDarkerUpToItsDarkestShade)
{
    // mol in 100 ml of water
    const std::vector<std::vector<std::pair<const char*, double>>> permanganate = {
        {{"KMnO4(溶解)", 0.0001}}, {{"KMnO4(溶解)", 0.001}}, {{"KMnO4(溶解)", 0.01}}, {{"KMnO4(溶解)", 0.1}}};
    std::vector<TColor> seen;
    for (const auto& species : permanganate)
        seen.push_back(Alone(100, species));
    for (size_t k = 1; k < 3; ++k)
        EXPECT_LT(Brightness(seen[k]), Brightness(seen[k - 1]) - 100)
            << Rgb(seen[k]) << " after " << Rgb(seen[k - 1]) << ": ten times as strong, clearly darker";
    EXPECT_EQ(seen[3], seen[2]) << "1 mol/L as dark as 0.1 mol/L: its darkest shade";
    for (const TColor c : seen)
        EXPECT_TRUE(color_g(c) + 40 < color_r(c) && color_g(c) + 40 < color_b(c)) << Rgb(c) << ": purple, not black";

    const TColor copper = Alone(100, {{"CuSO4(溶解)", 0.01}}), strong = Alone(100, {{"CuSO4(溶解)", 0.1}});
    EXPECT_LT(Brightness(strong), Brightness(copper) - 60) << Rgb(strong) << " after " << Rgb(copper);
    EXPECT_GT(color_b(strong), color_r(strong) + 100) << Rgb(strong) << ": blue";
    const TColor dilute = Alone(100, {{"CuSO4(溶解)", 0.002}});
    const TColor w = lab.water_color;
    EXPECT_GT(color_b(dilute) - color_r(dilute), color_b(w) - color_r(w)) << Rgb(dilute) << ": bluer than water";
    EXPECT_GT(Brightness(dilute), Brightness(copper)) << Rgb(dilute);

    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, double>>>> iron = {
        {"FeCl3", {{"FeCl3(溶解)", 0.001}}},
        {"Fe2(SO4)3", {{"Fe2(SO4)3(溶解)", 0.001}}},
        {"Fe(NO3)3", {{"Fe(NO3)3(溶解)", 0.001}}},
        {"iron(III) ions", {{"Fe3+(离子)", 0.001}, {"Cl-(离子)", 0.003}}},
    };
    for (const auto& [what, species] : iron) {
        const TColor c = Alone(100, species);
        EXPECT_TRUE(color_r(c) >= 205 && color_r(c) - color_b(c) >= 40 && color_g(c) - color_b(c) >= 25)
            << what << " 0.01 mol/L: " << Rgb(c) << ", pale yellow, not grey-white";
    }
}

// Iodine in potassium iodide solution with starch: 5 ml of 0.01 mol/L
// starch, or a few drops of it, take up far less iodine than there is,
// yet the starch-iodine colour shows over the brown of the rest.
TEST_F(ShippedColours, AFewDropsOfStarchTurnTheIodineBlueBlack)
{
    for (const double starch_ml : {5.0, 0.2}) {
        const int b = Beaker(10, {{"KI(溶解)", 0.005}, {"KI3(溶解)", 0.001}});
        const TColor brown = calc_liquid_color(lab, b, 1);
        ASSERT_GT(color_r(brown), color_b(brown) + 40) << Rgb(brown);
        Add(b, "H2O(液体)", starch_ml / kWaterMolarMass);
        Add(b, "淀粉(溶解)", starch_ml * 0.01 / 1000);
        lab_begin_run(lab, hooks);
        RunUntil([&] { return Mol(b, "淀粉(溶解)") < 1e-9; });
        ASSERT_NEAR(Mol(b, "淀粉碘(溶解)"), starch_ml * 0.01 / 1000, 1e-9) << "the starch takes its iodine";
        ASSERT_GT(Mol(b, "KI3(溶解)"), 0.0009) << "most of the iodine stays as it was";
        const TColor c = calc_liquid_color(lab, b, 1);
        EXPECT_TRUE(color_b(c) > color_r(c) + 20 && color_b(c) > color_g(c) + 20 && color_b(c) < 120)
            << starch_ml << " ml of starch: " << Rgb(c) << ", blue-black";
        lab.exp.run_state = kStopped;
        delete_rq(lab.exp, b);
    }
    EXPECT_TRUE(sink.texts().empty());
}

} // namespace
} // namespace tesmora
