// The equation library's source: the lines of its text files, their order,
// and the molecular forms derived for the pairs of reagents the ionic
// equations make react, on small libraries built here.
#include "lab/tools/EquationSource.h"
#include "lab/sim/LibraryText.h"
#include "lab/sim/ReagentNames.h"
#include "support/TestFiles.h"
#include "lab/sim/LabKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddReagent;
using labkit::Reagent;

TEST(LabEquationSource, ReadsAnEquationWithItsFields)
{
    FANGCHENGSHI f;
    std::string fault;
    ASSERT_TRUE(parse_equation_line("Zn(固体) + 2H+(离子) + 2Cl-(离子) == Zn2+(离子) + H2(气体) + 2Cl-(离子) | 速度 3E-4 | "
                                    "条件 无NO3- 无HNO3",
                                    f, fault))
        << fault;
    EXPECT_EQ(equation_text(f), "1Zn(固体) + 2H+(离子) + 2Cl-(离子) == 1Zn2+(离子) + 1H2(气体) + 2Cl-(离子)");
    EXPECT_EQ(f.speed, 3e-4);
    EXPECT_EQ(f.condition, "无NO3- 无HNO3");
    EXPECT_EQ(f.mode, kModeOneWay);
    EXPECT_EQ(f.balance, 0);

    ASSERT_TRUE(parse_equation_line("H2O(液体) == H+(离子) + OH-(离子) | 速度 100000000 | 可逆 1.8E-16 | 标记 水的电离", f,
                                    fault));
    EXPECT_EQ(f.mode, kModeReversible);
    EXPECT_EQ(f.balance, 1.8e-16);
    EXPECT_EQ(f.extra[2], kWaterIonisationTag);
}

TEST(LabEquationSource, SaysWhatIsWrongWithALine)
{
    const char* bad[] = {
        "Zn(固体) + 2HCl(溶解) = ZnCl2(溶解) + H2(气体) | 速度 1",       // no " == "
        "Zn(固体) + 2HCl(溶解) == ZnCl2(溶解) + H2(气体)",               // no speed
        "Zn(固体) + 2HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 0",      // a speed that is nothing
        "Zn(固体) + 2HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 x",
        "Zn(固体) + 2HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 1 | 速度 2",
        "Zn(固体) + 2HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 1 | 温度 20",
        "Zn(固体) + 2HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 1 | 可逆 200",
        "Zn + 2HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 1",             // no state
        "Zn(固体) + 0HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 1",       // a coefficient of 0
        "Zn(固体) +2HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 1",        // "+" without its blanks
        "A(固体) + B(固体) + C(固体) + D(固体) + E(固体) + F(固体) + G(固体) + H(固体) + I(固体) + J(固体) + K(固体) == "
        "L(固体) | 速度 1",
    };
    for (const char* line : bad) {
        FANGCHENGSHI f;
        std::string fault;
        EXPECT_FALSE(parse_equation_line(line, f, fault)) << line;
        EXPECT_FALSE(fault.empty()) << line;
    }
}

TEST(LabEquationSource, ReadsItsFilesInTheOrderOfTheirNamesAndNamesAFaultyLine)
{
    const test::ScratchDir dir("eqsource");
    test::WriteBytes(dir / "20-后.txt", "# 后\nB(固体) == C(固体) | 速度 1\r\n");
    test::WriteBytes(dir / "10-前.txt", "# 前\n\nA(固体) == B(固体) | 速度 1\n");
    test::WriteBytes(dir / "说明.md", "D(固体) == E(固体) | 速度 1\n");
    SourceFaults faults;
    std::vector<FANGCHENGSHI> eqs = read_equation_source(dir.path().string(), faults);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults.lines);
    ASSERT_EQ(eqs.size(), 2u);
    EXPECT_EQ(eqs[0].fyw[0], "A(固体)");
    EXPECT_EQ(eqs[1].fyw[0], "B(固体)");

    test::WriteBytes(dir / "30-错.txt", "C(固体) == D(固体) | 速度 1\n\nC(固体) == D(固体)\n");
    eqs = read_equation_source(dir.path().string(), faults);
    ASSERT_EQ(faults.lines.size(), 1u);
    EXPECT_EQ(faults.lines[0].rfind("30-错.txt 第3行", 0), 0u) << faults.lines[0];
}

// A small course: silver nitrate, potassium bromide and nitrate, barium
// hydroxide and aluminium hydroxide, with their dissociations and the
// ionic equations that make them react.
class LabMolecularForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [name, solubility] : std::initializer_list<std::pair<const char*, double>>{
                 {"AgNO3(固体)", 222}, {"AgNO3(溶解)", 222}, {"KBr(固体)", 65}, {"KBr(溶解)", 65},
                 {"KNO3(固体)", 31.6}, {"KNO3(溶解)", 31.6}, {"AgBr(固体)", 0}, {"Ba(OH)2(固体)", 3.9},
                 {"Ba(OH)2(溶解)", 3.9}, {"Ba(NO3)2(固体)", 9}, {"Ba(NO3)2(溶解)", 9}, {"Al(OH)3(固体)", 0},
                 {"Ba(AlO2)2(溶解)", 0}, {"NH4NO3(固体)", 190}, {"NH4NO3(溶解)", 190}, {"NH3(气体)", 70},
                 {"NH3·H2O(溶解)", 0}, {"H2O(液体)", 0}})
            AddReagent(lib, Reagent(name, 1, 1, solubility));
        Ions();
        Source("10-电离.txt", {"AgNO3(溶解) == Ag+(离子) + NO3-(离子) | 速度 100000000",
                               "KBr(溶解) == K+(离子) + Br-(离子) | 速度 100000000",
                               "KNO3(溶解) == K+(离子) + NO3-(离子) | 速度 100000000",
                               "Ba(OH)2(溶解) == Ba2+(离子) + 2OH-(离子) | 速度 100000000",
                               "Ba(NO3)2(溶解) == Ba2+(离子) + 2NO3-(离子) | 速度 100000000",
                               "Ba(AlO2)2(溶解) == Ba2+(离子) + 2AlO2-(离子) | 速度 100000000",
                               "NH4NO3(溶解) == NH4+(离子) + NO3-(离子) | 速度 100000000",
                               "NH3·H2O(溶解) == NH4+(离子) + OH-(离子) | 速度 100000000 | 可逆 1.8E-5"});
        Source("20-反应.txt", {"Ag+(离子) + Br-(离子) == AgBr(固体) | 速度 10",
                               "Al(OH)3(固体) + OH-(离子) == AlO2-(离子) + 2H2O(液体) | 速度 0.0004 | 条件 无NH4+",
                               "NH4+(离子) + OH-(离子) == NH3(气体) + H2O(液体) | 速度 0.002 | 条件 加热"});
    }
    void Ions()
    {
        for (const char* ion : {"Ag+(离子)", "K+(离子)", "Ba2+(离子)", "NH4+(离子)", "NO3-(离子)", "Br-(离子)", "OH-(离子)",
                                "AlO2-(离子)"})
            AddReagent(lib, Reagent(ion, 1, 0, 0));
    }
    void Source(const std::string& file, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        test::WriteBytes(dir / file, text);
    }
    // The library made from the source, as one line per equation.
    std::vector<std::string> Made()
    {
        SourceFaults faults;
        EXPECT_TRUE(make_equation_library(lib, dir.path().string(), faults)) << ::testing::PrintToString(faults.lines);
        std::vector<std::string> out;
        for (const FANGCHENGSHI& f : lib.allfcs)
            out.push_back(f.name + ": " + equation_text(f) + " " + f.type + " " + f.condition + " " +
                          platform::FormatReal(f.speed));
        return out;
    }

    test::ScratchDir dir{"molforms"};
    ChemLibrary lib;
};

TEST_F(LabMolecularForms, EachPairGetsItsMolecularFormAtThePaceAndUnderTheConditionOfItsIonicForm)
{
    const std::vector<std::string> made = Made();
    ASSERT_EQ(made.size(), 14u) << ::testing::PrintToString(made);
    // The hand-written equations first, in the order of the files.
    EXPECT_EQ(made[8], "方程式8: 1Ag+(离子) + 1Br-(离子) == 1AgBr(固体) 离子  10");
    // Then what asks nothing, by pair: a salt that hardly dissolves falls as
    // its solid, the rest of the ions stay as a salt; a solid is used up at
    // the rate of its ionic form (two units at half the speed); the ion the
    // ionic form must not meet is not met as its salts either.
    EXPECT_EQ(made[11], "方程式11: 1AgNO3(溶解) + 1KBr(溶解) == 1AgBr(固体) + 1KNO3(溶解) 普通  10");
    EXPECT_EQ(made[12], "方程式12: 2Al(OH)3(固体) + 1Ba(OH)2(溶解) == 1Ba(AlO2)2(溶解) + 4H2O(液体) 普通 无NH4+ 0.0002");
    // Then what asks something, in the ratio in which the pair reacts
    // completely.
    EXPECT_EQ(made[13], "方程式13: 1Ba(OH)2(溶解) + 2NH4NO3(溶解) == 2NH3(气体) + 1Ba(NO3)2(溶解) + 2H2O(液体) 普通 加热 0.002");
}

TEST_F(LabMolecularForms, AHandWrittenMolecularFormStandsForItsPair)
{
    Source("30-手写.txt", {"AgNO3(溶解) + KBr(溶解) == AgBr(固体) + KNO3(溶解) | 速度 10"});
    const std::vector<std::string> made = Made();
    int silver = 0;
    for (const std::string& m : made)
        silver += m.find("AgNO3(溶解) + 1KBr") != std::string::npos;
    EXPECT_EQ(silver, 1) << ::testing::PrintToString(made);
}

// What runs only without water (what the ions left in a dried vessel
// become: ammonium and hydroxide ions as ammonia and steam) makes no pair
// of the salts that bring those ions, and no molecular form is derived or
// asked for: the library is made as without it.
TEST_F(LabMolecularForms, WhatRunsOnlyWithoutWaterMakesNoPair)
{
    AddReagent(lib, Reagent("H2O(气体)", 1, 0, 0));
    Source("30-蒸干.txt", {"NH4+(离子) + OH-(离子) == NH3(气体) + H2O(气体) | 速度 1 | 条件 无H2O(液体)"});
    const std::vector<std::string> made = Made();
    ASSERT_EQ(made.size(), 15u) << ::testing::PrintToString(made);
    EXPECT_EQ(made[14], "方程式14: 1Ba(OH)2(溶解) + 2NH4NO3(溶解) == 2NH3(气体) + 1Ba(NO3)2(溶解) + 2H2O(液体) 普通 加热 0.002");
}

// Every form of one reaction obeys the same conditions at one pace: a
// hand-written molecular equation of a pair that does not is said.
TEST_F(LabMolecularForms, AHandWrittenFormThatDisagreesWithItsIonicFormIsSaid)
{
    struct Row {
        const char* line;
        const char* says;
    };
    const Row rows[] = {
        {"AgNO3(溶解) + KBr(溶解) == AgBr(固体) + KNO3(溶解) | 速度 1", "速度应当是离子方程式的10，不是1"},
        // Taken over by the derived form that asks nothing.
        {"AgNO3(溶解) + KBr(溶解) == AgBr(固体) + KNO3(溶解) | 速度 10 | 条件 加热", "永远不会进行"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        Source("30-手写.txt", {r.line});
        SourceFaults faults;
        EXPECT_FALSE(make_equation_library(lib, dir.path().string(), faults));
        ASSERT_EQ(faults.lines.size(), 1u) << ::testing::PrintToString(faults.lines);
        EXPECT_NE(faults.lines[0].find(r.says), std::string::npos) << faults.lines[0];
    }
    // The ionic form's absence of a substance holds without ions too, and
    // so does that of an ion's formula, which names its salts as well; an
    // absence of the ion alone does not.
    Source("20-反应.txt", {"Ag+(离子) + Br-(离子) == AgBr(固体) | 速度 10 | 条件 无AgI(固体) 无I-(离子) 无I-"});
    Source("30-手写.txt", {"AgNO3(溶解) + KBr(溶解) == AgBr(固体) + KNO3(溶解) | 速度 10"});
    SourceFaults faults;
    EXPECT_FALSE(make_equation_library(lib, dir.path().string(), faults));
    EXPECT_EQ(faults.lines, (std::vector<std::string>{
                                "方程式9（AgNO3(溶解) + KBr(溶解)）：缺少离子方程式方程式8的条件“无AgI(固体)”",
                                "方程式9（AgNO3(溶解) + KBr(溶解)）：缺少离子方程式方程式8的条件“无I-”"}));
    Source("30-手写.txt", {"AgNO3(溶解) + KBr(溶解) == AgBr(固体) + KNO3(溶解) | 速度 10 | 条件 无AgI(固体) 无I-"});
    faults = {};
    EXPECT_TRUE(make_equation_library(lib, dir.path().string(), faults)) << ::testing::PrintToString(faults.lines);
}

// An ionic equation without ions among its reactants that makes what the
// molecular one of the same reactants makes runs beside it with an
// indicator: it is said, unless one bars the other.
TEST_F(LabMolecularForms, AnIonicTwinOfAMolecularEquationIsSaid)
{
    lib.allyp.clear();
    for (const char* name : {"Na(固体)", "NaOH(固体)", "NaOH(溶解)", "H2(气体)", "H2O(液体)", "Na+(离子)", "OH-(离子)"})
        AddReagent(lib, Reagent(name, 1, 1, 100));
    Source("20-反应.txt", {});
    Source("10-电离.txt", {"NaOH(溶解) == Na+(离子) + OH-(离子) | 速度 100000000",
                           "2Na(固体) + 2H2O(液体) == 2NaOH(溶解) + H2(气体) | 速度 0.0002",
                           "2Na(固体) + 2H2O(液体) == 2Na+(离子) + 2OH-(离子) + H2(气体) | 速度 0.0002"});
    SourceFaults faults;
    EXPECT_FALSE(make_equation_library(lib, dir.path().string(), faults));
    EXPECT_EQ(faults.lines, std::vector<std::string>{
                                "方程式2与方程式1是同一个反应：有指示剂时两个都进行，反应快了一倍，只写分子方程式"});

    Source("10-电离.txt", {"NaOH(溶解) == Na+(离子) + OH-(离子) | 速度 100000000",
                         "2Na(固体) + 2H2O(液体) == 2NaOH(溶解) + H2(气体) | 速度 0.0002 | 条件 无OH-(离子)",
                         "2Na(固体) + 2H2O(液体) == 2Na+(离子) + 2OH-(离子) + H2(气体) | 速度 0.0002"});
    faults = {};
    EXPECT_TRUE(make_equation_library(lib, dir.path().string(), faults)) << ::testing::PrintToString(faults.lines);
}

// A dissociation tagged as a hydrolysis only decides what an indicator
// shows and never runs: dissolved magnesium hydroxide meets nitric acid
// whole and gives the nitrate, no precipitate of itself.
TEST_F(LabMolecularForms, AHydrolysisDissociationLeavesItsSpeciesWhole)
{
    lib.allyp.clear();
    for (const auto& [name, solubility] : std::initializer_list<std::pair<const char*, double>>{
             {"Mg(OH)2(固体)", 0.0009}, {"Mg(OH)2(溶解)", 0.0009}, {"HNO3(溶解)", 100}, {"Mg(NO3)2(固体)", 70},
             {"Mg(NO3)2(溶解)", 70}, {"H2O(液体)", 0}, {"Mg2+(离子)", 0}, {"H+(离子)", 0}, {"OH-(离子)", 0},
             {"NO3-(离子)", 0}})
        AddReagent(lib, Reagent(name, 1, 1, solubility));
    Source("10-电离.txt", {"HNO3(溶解) == H+(离子) + NO3-(离子) | 速度 100000000",
                           "Mg(NO3)2(溶解) == Mg2+(离子) + 2NO3-(离子) | 速度 100000000",
                           "Mg(OH)2(溶解) == Mg2+(离子) + 2OH-(离子) | 速度 100000000 | 标记 水解"});
    Source("20-反应.txt", {"Mg2+(离子) + 2OH-(离子) == Mg(OH)2(固体) | 速度 10",
                           "Mg(OH)2(溶解) + 2H+(离子) == Mg2+(离子) + 2H2O(液体) | 速度 10"});
    const std::vector<std::string> made = Made();
    ASSERT_EQ(made.size(), 6u) << ::testing::PrintToString(made);
    EXPECT_EQ(made[5], "方程式5: 1Mg(OH)2(溶解) + 2HNO3(溶解) == 1Mg(NO3)2(溶解) + 2H2O(液体) 普通  10");
}

// A pair whose ions would leave ions that form no salt of the library has
// no molecular form: without ions the two stay the salts they came from;
// the maker says which pairs those are, and makes the library.
TEST_F(LabMolecularForms, APairWhoseIonsFormNoSaltOfTheLibraryIsSaid)
{
    // Potassium nitrate gone: the potassium and nitrate left over form
    // nothing the library holds.
    lib.allyp.clear();
    for (const char* name : {"AgNO3(固体)", "AgNO3(溶解)", "KBr(固体)", "KBr(溶解)", "AgBr(固体)"})
        AddReagent(lib, Reagent(name, 1, 1, 50));
    Ions();
    Source("10-电离.txt", {"AgNO3(溶解) == Ag+(离子) + NO3-(离子) | 速度 100000000",
                           "KBr(溶解) == K+(离子) + Br-(离子) | 速度 100000000"});
    Source("20-反应.txt", {"Ag+(离子) + Br-(离子) == AgBr(固体) | 速度 10"});
    SourceFaults faults;
    EXPECT_TRUE(make_equation_library(lib, dir.path().string(), faults)) << ::testing::PrintToString(faults.lines);
    EXPECT_TRUE(faults.lines.empty());
    ASSERT_EQ(faults.notes.size(), 1u);
    EXPECT_EQ(faults.notes[0], std::string("AgNO3(溶解) + KBr(溶解)：") + kLeftUnsalted);
    EXPECT_EQ(lib.allfcs_count(), 3) << "no molecular form of the pair";

    // A reagent the library lacks is said before anything is derived.
    Source("30-新.txt", {"KBr(溶解) == KBr(固体) | 速度 1", "AgBr(固体) == AgBr(气体) | 速度 1"});
    faults = {};
    EXPECT_FALSE(make_equation_library(lib, dir.path().string(), faults));
    EXPECT_EQ(faults.lines, std::vector<std::string>{"药品库中没有AgBr(气体)"});
}

} // namespace
} // namespace tesmora
