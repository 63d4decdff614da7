// Every pair of reagents that the shipped ionic equations make react reacts
// the same way without an indicator: mixed in the ratio of its molecular
// equation in a new stoppered vessel, with the ionic option on and off, the
// same solids and gases form. The pairs come from the library itself
// (lab/sim/IonPairs.h), so a reagent added later is checked too.
#include "lab/sim/Amounts.h"
#include "lab/sim/Heating.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/IonPairs.h"
#include "lab/sim/LiquidColumn.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "LabKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace tesmora {
namespace {

using namespace lab;

// One unit of an equation's coefficient, in 50 ml of water: dilute enough
// that slaked lime stays dissolved at three units.
constexpr double kUnit = 0.0002;
constexpr double kWaterMl = 50;
constexpr double kStep = 0.5;     // coarse steps: only the outcome counts
constexpr double kLongest = 120;  // seconds a pair may take to settle
using labkit::kWaterMolarMass;
// The most one colour channel of the liquid may differ between the modes
// (a rounding of the drawing).
constexpr int kColourGap = 2;

using Tally = std::map<std::string, double>;

// What the helpers below read of the library's equations, read once for
// the library rather than for every species of every vessel.
struct LibraryReading {
    // The dissolved species that turn into ions of their own accord (a
    // strong acid such as "HCl(溶解)"): such a species is no dissolved gas
    // but an acid.
    std::set<std::string> dissociates;
    // Per dissolved species, the library position of the first one-way
    // equation that splits it into ions: what LiquidAsIons puts in its
    // place.
    std::map<std::string, int> splits;
};

LibraryReading ReadLibrary(const ChemLibrary& lib)
{
    LibraryReading out;
    for (int i = 0; i < lib.allfcs_count(); ++i) {
        const FANGCHENGSHI& f = lib.allfcs[i];
        if (f.type == kTypeIonic && f.mode == kModeOneWay && f.fyw_count == 1)
            out.dissociates.insert(f.fyw[0]);
        if (f.mode == kModeOneWay && splits_into_ions(f, equation_terms(f)))
            out.splits.emplace(f.fyw[0], i); // the first keeps its place
    }
    return out;
}

// Ammonia in water is partly ammonium hydroxide, as ions or not; what
// ammonia and ammonium a vessel holds in all (its ammonium salts too) is
// told as one, beside the ammonia gas itself.
constexpr const char* kAmmonia = "NH3 and NH4+";
double Ammonium(const std::string& name)
{
    const std::string formula = get_yp_formula(name);
    const YpPhase ph = yp_phase(name);
    if (formula == "NH3" || formula == "NH3·H2O" || (ph == YpPhase::Ion && formula == "NH4+"))
        return 1;
    if (ph != YpPhase::Dissolved)
        return 0;
    if (formula.find("(NH4)2") != std::string::npos)
        return 2;
    return formula.find("NH4") != std::string::npos ? 1 : 0;
}

// What a vessel holds as solids and gases, by formula; a gas counts with
// what of it is dissolved (its "(溶解)" form, unless that is a strong acid
// or a liquid's own, as acetic acid is of its vapour, and its acid in water, carbonic and sulfurous acid, this one also as the
// hydrogensulfite ion it mostly is in a dilute solution with ions, as far
// as hydrogen ions other than carbonic acid's stand beside it: the rest of
// that ion is the salt's, NaHSO3's). Water and the air are left out.
Tally SolidsAndGases(const Laboratory& lab, const LibraryReading& reading, const RONGQI& o)
{
    static const std::map<std::string, std::string> kInWater = {
        {"H2CO3", "CO2"}, {"H2SO3", "SO2"}, {"HSO3-", "SO2"}};
    auto held = [&](const char* name) {
        const int k = find_rq_yp(o, name);
        return k < 0 ? 0.0 : o.yp_mol[static_cast<size_t>(k)];
    };
    const double hydrogen = std::max(0.0, held("H+(离子)") - held("HCO3-(离子)"));
    Tally t;
    for (int k = 0; k < o.yp_count; ++k) {
        const std::string& name = o.yp_name[static_cast<size_t>(k)];
        double mol = o.yp_mol[static_cast<size_t>(k)];
        if (name == "HSO3-(离子)")
            mol = std::min(mol, hydrogen);
        std::string formula = get_yp_formula(name);
        const YpPhase ph = yp_phase(name);
        if (const double n = Ammonium(name); n > 0) {
            t[kAmmonia] += n * mol;
            if (ph == YpPhase::Gas)
                t[name] += mol;
            continue;
        }
        if (formula == "H2O" || name == kInertGasName)
            continue;
        if (ph == YpPhase::Dissolved || ph == YpPhase::Ion) {
            if (const auto it = kInWater.find(formula); it != kInWater.end())
                formula = it->second;
            else if (ph == YpPhase::Ion || find_yp(lab.lib, formula + kGas) < 0 || reading.dissociates.count(name) ||
                     find_yp(lab.lib, formula + kLiquid) >= 0)
                continue;
        } else if (ph != YpPhase::Solid && ph != YpPhase::Gas) {
            continue;
        }
        t[formula + (ph == YpPhase::Solid ? kSolid : kGas)] += mol;
    }
    return t;
}

std::string Show(const Tally& t)
{
    std::ostringstream s;
    for (const auto& [name, mol] : t)
        if (std::fabs(mol) > 1e-9)
            s << name << " " << mol << "; ";
    return s.str();
}

bool Same(const Tally& a, const Tally& b, double tolerance)
{
    Tally all = a;
    for (const auto& [name, mol] : b)
        all[name] += 0;
    for (const auto& [name, unused] : all) {
        const double x = a.count(name) ? a.at(name) : 0.0;
        const double y = b.count(name) ? b.at(name) : 0.0;
        if (std::fabs(x - y) > tolerance + 0.01 * std::max(std::fabs(x), std::fabs(y)))
            return false;
    }
    return true;
}

// What a class sees of a settled vessel: its solids and gases, and the
// colour of its liquid as it would be drawn with every dissolved salt, acid
// or base as its ions (a copy in a vessel of its own), so that the two
// modes compare what is dissolved, not how a salt and its ions are drawn.
struct Seen {
    Tally tally;
    TColor liquid = kWhite;
};

TColor LiquidAsIons(Laboratory& lab, const LibraryReading& reading, int b)
{
    const int copy = labkit::AddBenchBeaker(lab.exp, RQ_SB, 250);
    const RONGQI o = lab.exp.myrq[b];
    RONGQI& c = lab.exp.myrq[copy];
    auto add = [&](const std::string& name, double mol) {
        int k = find_rq_yp(c, name);
        if (k < 0)
            k = append_rq_yp(c, name);
        c.yp_mol[static_cast<size_t>(k)] += mol;
    };
    for (int k = 0; k < o.yp_count; ++k) {
        const std::string& name = o.yp_name[static_cast<size_t>(k)];
        const double mol = o.yp_mol[static_cast<size_t>(k)];
        const auto it = reading.splits.find(name);
        if (it == reading.splits.end()) {
            add(name, mol);
            continue;
        }
        const FANGCHENGSHI* split = &lab.lib.allfcs[it->second];
        for (int p = 0; p < split->scw_count; ++p)
            add(split->scw[static_cast<size_t>(p)],
                mol * split->scw_xs[static_cast<size_t>(p)] / split->fyw_xs[0]);
    }
    calc_all_rq(lab);
    return calc_liquid_color(lab, copy, 1);
}

std::string Rgb(TColor c)
{
    return "(" + std::to_string(color_r(c)) + ", " + std::to_string(color_g(c)) + ", " + std::to_string(color_b(c)) +
           ")";
}

// The pair's molecular equation mixed in a new vessel of a cleared
// laboratory and run until what it holds as solids and gases settles.
Seen RunPair(Laboratory& lab, const LibraryReading& reading, const FANGCHENGSHI& eq, const std::string& requirement,
             bool ionic, double& took)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    clear_lab(lab);
    // What the condition asks: a lamp for heat or a temperature (the vessel
    // already that warm), little water for a concentration.
    double water = kWaterMl, start = kRoomTemperature;
    bool lamp = false;
    const CondTokens t = split_condition(requirement);
    for (int k = 0; k < t.count; ++k) {
        const std::string_view w = t.token[static_cast<size_t>(k)];
        if (w == kCondHeat) {
            lamp = true;
        } else if (w.starts_with(kCondAbove)) {
            lamp = true;
            start = std::min(kMaxLiquidTemperature, platform::ParseReal(w.substr(std::strlen(kCondAbove))).value() + 5);
        } else if (w.starts_with(kCondConcAbove)) {
            const double x = platform::ParseReal(w.substr(std::strlen(kCondConcAbove))).value();
            const std::string* c = concentration_species(eq);
            double mol = 0;
            for (int j = 0; j < eq.fyw_count; ++j)
                if (c && eq.fyw[static_cast<size_t>(j)] == *c)
                    mol = eq.fyw_xs[static_cast<size_t>(j)] * kUnit;
            water = mol * 1000 / (1.5 * x);
        }
    }
    const int b = labkit::AddBenchBeaker(lab.exp, RQ_SB, 250);
    RONGQI& r = lab.exp.myrq[b];
    r.capped = 1;
    r.wendu = start;
    r.lizi_fcs = ionic ? 1 : 0;
    r.yp_mol[static_cast<size_t>(append_rq_yp(r, kWaterName))] = water / kWaterMolarMass;
    for (int j = 0; j < eq.fyw_count; ++j) {
        const std::string& name = eq.fyw[static_cast<size_t>(j)];
        if (name != kWaterName)
            r.yp_mol[static_cast<size_t>(append_rq_yp(r, name))] = eq.fyw_xs[static_cast<size_t>(j)] * kUnit;
    }
    if (lamp)
        labkit::AddLampUnderBenchBeaker(lab.exp);
    lab_begin_run(lab, {});
    Tally last;
    took = 0;
    // A heated vessel settles once its liquid boils.
    const double earliest = lamp ? (kMaxLiquidTemperature - start) / 5 + 4 : 2;
    for (double s = 0; s < kLongest; s += 2) {
        for (int i = 0; i < static_cast<int>(2 / kStep); ++i)
            lab_step(lab, kStep, {});
        const Tally now = SolidsAndGases(lab, reading, lab.exp.myrq[b]);
        took = s + 2;
        if (took > earliest && Same(now, last, 1e-9))
            break;
        last = now;
    }
    EXPECT_EQ(lab.exp.run_state, kRunning);
    EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
    return {SolidsAndGases(lab, reading, lab.exp.myrq[b]), LiquidAsIons(lab, reading, b)};
}

TEST(LabIonPairs, EveryPairReactsAlikeWithTheIonicOptionOnAndOff)
{
    Laboratory lab;
    lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
    ASSERT_TRUE(load_libraries(lab).empty());
    const ChemLibrary& lib = lab.lib;
    const std::vector<IonPair> pairs = derive_ion_pairs(lib);
    ASSERT_GT(pairs.size(), 300u);
    const LibraryReading reading = ReadLibrary(lib);
    double slowest = 0;
    for (const IonPair& p : pairs) {
        const int m = molecular_for(lib, p);
        if (m < 0)
            continue; // the library test reports it
        const FANGCHENGSHI& eq = lib.allfcs[m];
        SCOPED_TRACE(p.first + " + " + p.second + (p.requirement.empty() ? "" : " (" + p.requirement + ")") +
                     " as " + eq.name);
        double on_took = 0, off_took = 0;
        const Seen on = RunPair(lab, reading, eq, p.requirement, true, on_took);
        const Seen off = RunPair(lab, reading, eq, p.requirement, false, off_took);
        slowest = std::max({slowest, on_took, off_took});
        EXPECT_TRUE(on_took < kLongest && off_took < kLongest) << "does not settle";
        EXPECT_TRUE(Same(on.tally, off.tally, 1e-6)) << "ions on: " << Show(on.tally) << "\nions off: " << Show(off.tally);
        EXPECT_LE(labkit::ChannelGap(on.liquid, off.liquid), kColourGap)
            << "liquid with ions on " << Rgb(on.liquid) << ", off " << Rgb(off.liquid);
    }
    RecordProperty("slowest_settling_seconds", std::to_string(slowest));
}

} // namespace
} // namespace tesmora
