// What the library editors and the vessel dialogs read from the libraries:
// reagents found from typed text, the two forms of an equation (the copied
// one as code page 936 bytes), the duplicate test, the sort order of the
// editors, and the amounts the add-reagent dialog delivers.
#include "lab/sim/AddAmounts.h"
#include "lab/sim/LibraryText.h"
#include "lab/sim/ReagentNames.h"
#include "platform/TextLines.h"
#include "LabKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddEquation;
using labkit::AddReagent;
using labkit::Equation;
using labkit::Reagent;

// The position of a name in the list is the index the searches below are expected to return, so
// inserting or reordering names shifts the expected numbers. The molar mass of 10 is a filler,
// since the searches go by name.
ChemLibrary Library(std::initializer_list<const char*> names)
{
    ChemLibrary lib;
    for (const char* n : names)
        AddReagent(lib, Reagent(n, 10));
    return lib;
}

TEST(LibraryText, PrefixQueryFindsTheFirstAgreeingNameInEitherCase)
{
    // Two names start with H so that order matters: "h" stops at H2O, index 2, and it takes the
    // second letter of "HC" to reach index 3. A query longer than the name still matches when the
    // whole name agrees with its start, as "H2O(液体) and more" does.
    const ChemLibrary lib = Library({"NaCl(固体)", "naOH(溶解)", "H2O(液体)", "HCl(溶解)"});
    struct Case {
        const char* query;
        int expected;
    };
    for (const Case& c : {Case{"nacl", 0}, Case{"NAOH", 1}, Case{"h", 2}, Case{"HC", 3},
                          Case{"H2O(液体) and more", 2}, Case{"X", -1}})
        EXPECT_EQ(find_yp_prefix(lib.allyp, c.query), c.expected) << c.query;
}

TEST(LibraryText, SymbolSearchPrefersAFormulaWithATwoCharacterSuffix)
{
    // The suffix acts as a filter and the length decides among what is left. "(气体)" takes six
    // bytes in code page 936, so for "h2" the name H2(气体) fits exactly while H2S(气体) is seven
    // longer. In the same way "惰性气体" passes over the entry with the extra X at index 3 and takes
    // index 4. A state typed in brackets need not match the stored one: "NaCl(溶液)" still finds the
    // dissolved entry.
    const ChemLibrary lib = Library({"H2S(气体)", "H2(气体)", "H2O(液体)", "惰性气体X(气体)", "惰性气体(气体)",
                                     "NaCl(溶解)", "酚酞(指示剂)", "NaCl(固体)"});
    struct Case {
        const char* typed;
        const char* suffix;
        int expected;
    };
    for (const Case& c : {
             Case{"h2", kGas, 1},          // exactly six bytes longer wins over the earlier H2S
             Case{"H", kGas, 0},           // no such length: the first agreeing gas
             Case{"h2o", kLiquid, 2},      //
             Case{"h2o", kGas, -1},        // no gas agrees with "H2O"
             Case{"惰性气体", kGas, 4},    // Chinese characters count two bytes
             Case{"NaCl(溶液)", kDissolved, 5},
             Case{"酚酞(溶液)", kIndicator, 6},
             Case{"酚酞", kIndicator, 6},  // eight bytes longer: found on the second pass
             Case{"nacl", kIon, -1},
         })
        EXPECT_EQ(find_yp_symbol(lib.allyp, c.typed, c.suffix), c.expected) << c.typed << " " << c.suffix;
}

TEST(LibraryText, Cp936LengthCountsTwoBytesForChineseAndOneForTheEuro)
{
    // Three letters and digits, two brackets and two Chinese characters of two bytes: 3 + 2 + 4 =
    // 9. In the next line the euro counts one byte and the other two signs two each, giving 5.
    EXPECT_EQ(cp936_length("H2O(液体)"), 9);
    EXPECT_EQ(cp936_length("€═·"), 5);
    // Compares the computed length with a real conversion, so the two cannot drift apart for these
    // strings. The euro is not among them; its single byte rests on the literal 5 above.
    for (const char* s : {"H2O(液体)", "惰性气体(气体)", "α═↑"}) {
        std::string bytes;
        ASSERT_TRUE(platform::Utf8ToCp936(s, bytes));
        EXPECT_EQ(cp936_length(s), static_cast<int>(bytes.size())) << s;
    }
}

TEST(LibraryText, EquationTextWritesEveryCoefficient)
{
    // A coefficient of 1 is written out here, unlike in the copied form. The two empty sides
    // differ: without reactants the "==" is dropped too, while without products it stays, with its
    // trailing space.
    EXPECT_EQ(equation_text(Equation({{"Zn(固体)", 1}, {"HCl(溶解)", 2}}, {{"ZnCl2(溶解)", 1}, {"H2(气体)", 1}})),
              "1Zn(固体) + 2HCl(溶解) == 1ZnCl2(溶解) + 1H2(气体)");
    EXPECT_EQ(equation_text(Equation({}, {{"O2(气体)", 3}})), "3O2(气体)");
    EXPECT_EQ(equation_text(Equation({{"C(固体)", 1}}, {})), "1C(固体) == ");
}

TEST(LibraryText, CopiedEquationAsCodePage936Bytes)
{
    struct Case {
        FANGCHENGSHI f;
        const char* bytes;
    };
    // The copied form drops the state suffixes and coefficients of 1. A1 FC is the up arrow after
    // a gas and A1 FD the down arrow after a solid. A hex escape in a C++ literal takes in every
    // hex digit that follows, so text starting with 0-9 or A-F directly after one needs a split
    // literal.
    const Case cases[] = {
        {Equation({{"Zn(固体)", 1}, {"HCl(溶解)", 2}}, {{"ZnCl2(溶解)", 1}, {"H2(气体)", 1}}),
         "Zn + 2HCl \xA8\x54  ZnCl2 + H2\xA1\xFC"},
        // A solid formed from a solid reactant gets no arrow.
        {Equation({{"CuO(固体)", 1}, {"H2(气体)", 1}}, {{"Cu(固体)", 1}, {"H2O(液体)", 1}}),
         "CuO + H2 \xA8\x54  Cu + H2O"},
        {Equation({{"CuSO4(溶解)", 1}, {"NaOH(溶解)", 2}}, {{"Cu(OH)2(固体)", 1}, {"Na2SO4(溶解)", 1}}),
         "CuSO4 + 2NaOH \xA8\x54  Cu(OH)2\xA1\xFD + Na2SO4"},
        // A gas formed from a gaseous reactant gets none either.
        {Equation({{"H2(气体)", 2}, {"O2(气体)", 1}}, {{"H2O(气体)", 2}}), "2H2 + O2 \xA8\x54  2H2O"},
    };
    for (const Case& c : cases) {
        std::string bytes;
        ASSERT_TRUE(platform::Utf8ToCp936(equation_copy_text(c.f), bytes));
        EXPECT_EQ(bytes, c.bytes) << equation_copy_text(c.f);
    }
}

TEST(LibraryText, DuplicateTestComparesNamesOnlyOverTheLibraryEquationsCounts)
{
    // The equation sought comes second, so a hit must return 1 and cannot be confused with a
    // result of 0.
    ChemLibrary lib;
    AddEquation(lib, Equation({{"D(固体)", 1}}, {{"E(气体)", 1}}));
    AddEquation(lib, Equation({{"A(固体)", 1}, {"B(溶解)", 2}}, {{"C(溶解)", 1}}));
    // Fills the rows from the first slot without gaps, because the position of a name matters to
    // the search. The list must fit into SpeciesRows; k is not checked.
    auto rows = [](std::initializer_list<const char*> names) {
        SpeciesRows r;
        size_t k = 0;
        for (const char* n : names)
            r[k++] = n;
        return r;
    };
    // Order within a side does not matter, and the rows carry no coefficients, so the 2 before B
    // plays no part. The last argument is the index of an equation to leave out, with -1 for none.
    EXPECT_EQ(find_chong_fu(lib.allfcs, rows({"B(溶解)", "A(固体)"}), rows({"C(溶解)"}), -1), 1);
    EXPECT_EQ(find_chong_fu(lib.allfcs, rows({"B(溶解)", "A(固体)", "X(固体)"}), rows({"C(溶解)", "Y(气体)"}), -1),
              1);
    // Leaving out equation 1 hides the one match, so an equation is not reported as a duplicate of
    // itself.
    EXPECT_EQ(find_chong_fu(lib.allfcs, rows({"B(溶解)", "A(固体)"}), rows({"C(溶解)"}), 1), -1);
    // The library equation has two reactants, so just the first two rows, A and X, are compared. B
    // in the third row is not seen, whereas the extra X in third place above did no harm.
    EXPECT_EQ(find_chong_fu(lib.allfcs, rows({"A(固体)", "X(固体)", "B(溶解)"}), rows({"C(溶解)"}), -1), -1);
    EXPECT_EQ(find_chong_fu(lib.allfcs, rows({"A(固体)"}), rows({"C(溶解)"}), -1), -1);
}

TEST(LibraryText, AtomsBalanceCountsFormulasWithTheirGroupsHydratesAndCharges)
{
    using labkit::Side;
    const struct {
        Side reactants, products;
        // Three outcomes: true, false, and nullopt when a formula cannot be read or a side is
        // empty. An unclosed bracket, as in "(OH", also gives nullopt. Comparing optionals keeps
        // false apart from nullopt.
        std::optional<bool> balanced;
    } cases[] = {
        {{{"H2(气体)", 2}, {"O2(气体)", 1}}, {{"H2O(液体)", 2}}, true},
        {{{"H2(气体)", 2}, {"O2(气体)", 1}}, {{"H2O(液体)", 3}}, false},
        {{{"Ca(OH)2(溶解)", 1}, {"CO2(气体)", 1}}, {{"CaCO3(固体)", 1}, {"H2O(液体)", 1}}, true},
        {{{"Ca(OH)2(溶解)", 1}, {"CO2(气体)", 1}}, {{"CaCO3(固体)", 1}}, false},
        {{{"CuSO4·5H2O(固体)", 1}}, {{"CuSO4(固体)", 1}, {"H2O(气体)", 5}}, true},
        {{{"CH3COOH(溶解)", 1}}, {{"CH3COO-(离子)", 1}, {"H+(离子)", 1}}, true},
        // A digit before the sign may be the charge or a subscript.
        {{{"H2SO4(溶解)", 1}}, {{"H+(离子)", 2}, {"SO42-(离子)", 1}}, true},
        {{{"NH4Cl(溶解)", 1}}, {{"NH4+(离子)", 1}, {"Cl-(离子)", 1}}, true},
        {{{"Fe(固体)", 1}, {"Cu2+(离子)", 1}}, {{"Fe2+(离子)", 1}, {"Cu(固体)", 1}}, true},
        {{{"Zn(固体)", 1}, {"Cu2+(离子)", 1}}, {{"Zn2+(离子)", 1}, {"Cu(固体)", 3}}, false},
        // Balanced in one reading ("Fe2" as two atoms): not reported.
        {{{"Fe(固体)", 2}, {"Cu2+(离子)", 1}}, {{"Fe2+(离子)", 1}, {"Cu(固体)", 1}}, true},
        // Nothing to say: an empty side, a name in words, a suffix missing.
        {{}, {{"O2(气体)", 1}}, std::nullopt},
        {{{"酚酞(指示剂)", 1}}, {{"H2O(液体)", 1}}, std::nullopt},
        {{{"H2", 1}}, {{"H2(气体)", 1}}, std::nullopt},
        {{{"(OH(溶解)", 1}}, {{"OH(溶解)", 1}}, std::nullopt},
    };
    // The reading is chosen per ion, and one fitting combination is enough for true. In 2Fe + Cu2+
    // = Fe2+ + Cu, Fe2 counts as two atoms but Cu2+ as one, and the charges left over are not
    // weighed. With three Cu as product neither reading fits, one or two atoms against three, so
    // the result is false.
    for (const auto& c : cases) {
        const FANGCHENGSHI f = Equation(c.reactants, c.products);
        EXPECT_EQ(atoms_balance(f), c.balanced) << equation_text(f);
    }
}

// The result lists original indices in sorted order. Al is exchanged with the first NaCl, which
// lands behind its equal: 2, 1, 0. A stable sort would give 2, 0, 1, so replacing the algorithm
// changes the order shown.
TEST(LibraryText, ExchangeSortOrderShowsItsTieOrderAndPinyin)
{
    // Equal keys: the exchange sort passes the later one forward.
    EXPECT_EQ(exchange_sort_order(sort_keys({"NaCl(固体)", "nacl(固体)", "Al(固体)"})), (std::vector<int>{2, 1, 0}));
    // Code page 936 puts common characters in pinyin order: 硫 (liu) before 氯 (lü).
    EXPECT_EQ(exchange_sort_order(sort_keys({"氯化钠(固体)", "硫酸(溶解)", "H2O(液体)"})),
              (std::vector<int>{2, 1, 0}));
    // A name code page 936 cannot hold still gets a key.
    EXPECT_EQ(sort_keys({"b\xF0\x9F\x98\x80", "A"}).size(), 2u);
    EXPECT_TRUE(exchange_sort_order({}).empty());
}

TEST(AddAmounts, PageEntryAndAmountGiveMolGramsAndMillilitres)
{
    struct Case {
        AddYpPage page;
        AddYpEntry entry;
        double value, M, rho;
        double mol, g, ml;
    };
    // The entry says what the value measures; the other amounts are derived from it. Gas volume is
    // 22400 ml per mol and ignores the density given. Liquid by volume runs backwards: 100 ml ×
    // 1.2 = 120 g, then 120 / 18 mol. Solutes and ions take up no volume.
    const Case cases[] = {
        {AddYpPage::Gas, AddYpEntry::Mol, 1, 2, 0.0009, 1, 2, 22400},
        {AddYpPage::Gas, AddYpEntry::Mass, 1, 2, 0.0009, 0.5, 1, 11200},
        {AddYpPage::Solid, AddYpEntry::Mol, 2, 65, 7.0, 2, 130, 130 / 7.0},
        {AddYpPage::Solid, AddYpEntry::Mass, 13, 65, 7.0, 0.2, 13, 13 / 7.0},
        {AddYpPage::Liquid, AddYpEntry::Mol, 1, 18, 1, 1, 18, 18},
        {AddYpPage::Liquid, AddYpEntry::Volume, 100, 18, 1.2, 120 / 18.0, 120, 100},
        {AddYpPage::Solute, AddYpEntry::Mol, 0.5, 36.5, 0, 0.5, 18.25, 0},
        {AddYpPage::Ion, AddYpEntry::Mass, 1, 2, 0, 0.5, 1, 0},
    };
    for (const Case& c : cases) {
        YAOPIN y = Reagent("X", c.M, c.rho);
        YpAmount a;
        ASSERT_EQ(yp_amounts(c.page, c.entry, c.value, y, a), AmountFault::None);
        EXPECT_DOUBLE_EQ(a.mol, c.mol);
        EXPECT_DOUBLE_EQ(a.g, c.g);
        EXPECT_DOUBLE_EQ(a.ml, c.ml);
    }
}

TEST(AddAmounts, ADivisionByAMolarMassOrDensityNotAboveZeroIsRefused)
{
    struct Case {
        AddYpPage page;
        AddYpEntry entry;
        double M, rho;
        AmountFault fault;
    };
    // A bad figure is refused just where it would be a divisor. A solid entered in mol divides by
    // density alone, so 0 there is a density fault; a gas entered in mol divides by neither and
    // passes with both at 0.
    for (const Case& c : {Case{AddYpPage::Solid, AddYpEntry::Mol, 10, 0, AmountFault::Density},
                          Case{AddYpPage::Solid, AddYpEntry::Mass, 0, 1, AmountFault::MolarMass},
                          Case{AddYpPage::Liquid, AddYpEntry::Volume, -1, 1, AmountFault::MolarMass},
                          Case{AddYpPage::Gas, AddYpEntry::Mass, 0, 1, AmountFault::MolarMass},
                          Case{AddYpPage::Gas, AddYpEntry::Mol, 0, 0, AmountFault::None},
                          Case{AddYpPage::Solute, AddYpEntry::Mol, 0, 0, AmountFault::None}}) {
        // The sevens make a write visible: after a fault mol must still be 7.
        YpAmount a{7, 7, 7};
        EXPECT_EQ(yp_amounts(c.page, c.entry, 1, Reagent("X", c.M, c.rho), a), c.fault);
        if (c.fault != AmountFault::None) {
            EXPECT_EQ(a.mol, 7); // nothing written
        }
    }
    EXPECT_EQ(amount_fault_message(AmountFault::Density, "Zn(固体)"),
              "药品“Zn(固体)”的密度不是正数，不能换算，请用药品编辑器修改。");
}

// What a vessel holds of a species, and the two limits of an addition: each
// amount finite and within kAmountLimit, the solids and liquids within the
// vessel's capacity.
TEST(AddAmounts, AmountsBeyondWhatAVesselCanHoldAreNamed)
{
    ChemLibrary lib;
    AddReagent(lib, Reagent("O2(气体)", 32));
    AddReagent(lib, Reagent("H2O(液体)", 18, 1));
    AddReagent(lib, Reagent("NaCl(溶解)", 58.5));
    const YpAmount gas = amounts_of(lib, "O2(气体)", 2);
    EXPECT_EQ(gas.g, 64);
    EXPECT_EQ(gas.ml, 44800);
    EXPECT_EQ(amounts_of(lib, "H2O(液体)", 10).ml, 180);
    EXPECT_EQ(amounts_of(lib, "NaCl(溶解)", 1).ml, 0);
    EXPECT_EQ(amounts_of(lib, "Xx(固体)", 1).g, 0); // not in the library

    EXPECT_EQ(amount_limit_fault("O2(气体)", gas), "");
    // 1e308 mol is itself finite and far over the limit, yet the mass is named, because 1e308 × 32
    // overflows to infinity and finiteness is tested for the amounts before any limit.
    EXPECT_EQ(amount_limit_fault("O2(气体)", amounts_of(lib, "O2(气体)", 1e308)),
              "药品“O2(气体)”的质量（INF g）不是一个有限的数");
    EXPECT_EQ(amount_limit_fault("O2(气体)", amounts_of(lib, "O2(气体)", 1e300)),
              "药品“O2(气体)”的物质的量（1E300 mol）超过了一个容器能装的量（最多1000000000 mol）");
    // 1e5 mol and 3.2e6 g are within the limit; 1e5 × 22400 = 2.24e9 ml is not.
    EXPECT_EQ(amount_limit_fault("O2(气体)", amounts_of(lib, "O2(气体)", 1e5)),
              "药品“O2(气体)”的体积（2240000000 ml）超过了一个容器能装的量（最多1000000000 ml）");
    EXPECT_EQ(amount_limit_fault("H2O(液体)", YpAmount{std::nan(""), 0, 0}),
              "药品“H2O(液体)”的物质的量（NAN mol）不是一个有限的数");

    EXPECT_EQ(condensed_ml("H2O(液体)", YpAmount{1, 18, 18}), 18);
    EXPECT_EQ(condensed_ml("O2(气体)", gas), 0);
    // Filling the vessel exactly is allowed: 150 + 50 = 200 passes, 200.5 does not.
    EXPECT_EQ(overflow_message(150, 50, 200), "");
    EXPECT_EQ(overflow_message(150, 50.5, 200), "容器会溢出：加入后容器中的固体和液体共有200.5 ml，而容器的容积只有200 ml。");
    EXPECT_EQ(overflow_message(0, 1e300, 200), "容器会溢出：加入后容器中的固体和液体共有1E300 ml，而容器的容积只有200 ml。");
    // An addition without volume passes even into a vessel already over its capacity, so gases and
    // solutes can still be added there.
    EXPECT_EQ(overflow_message(300, 0, 200), ""); // adds no room
    EXPECT_EQ(overflow_message(0, 10, 0), "");    // no vessel
}

TEST(AddAmounts, ASolutionIsItsWaterByVolumeAndTheSoluteByConcentration)
{
    SolutionAmounts s;
    // The whole 100 ml counts as water: 100 × 0.998 = 99.8 g. The concentration is per litre, so
    // the solute is 0.1 × 100 / 1000 = 0.01 mol, or 0.365 g.
    ASSERT_EQ(solution_amounts(100, 0.1, Reagent("H2O(液体)", 18, 0.998), Reagent("HCl(溶解)", 36.5, 0), s),
              AmountFault::None);
    EXPECT_DOUBLE_EQ(s.water.g, 99.8);
    EXPECT_DOUBLE_EQ(s.water.mol, 99.8 / 18);
    EXPECT_DOUBLE_EQ(s.water.ml, 100);
    EXPECT_DOUBLE_EQ(s.solute.mol, 0.01);
    EXPECT_DOUBLE_EQ(s.solute.g, 0.365);
    EXPECT_DOUBLE_EQ(s.solute.ml, 0);
    // The water's molar mass is a divisor as well, so 0 there refuses the whole solution although
    // the solute is usable.
    EXPECT_EQ(solution_amounts(100, 0.1, Reagent("H2O(液体)", 0), Reagent("HCl(溶解)", 36.5), s),
              AmountFault::MolarMass);
}

} // namespace
} // namespace tesmora
