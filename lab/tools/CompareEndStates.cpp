// The end states of a fixed list of vessels, one line per run, to compare
// two versions of the chemistry run by run (end_states.sh diffs two
// outputs). The list, from the reagent library of the data folder given:
//
// - every reagent a class puts in (lab::vessels::reagent_pool) alone, in
//   10 ml of water and without water;
// - every pair of them, in 10 ml of water and without water;
// - the iron(III) hydroxide sol at 0.002 to 0.1 mol/L (in 10 ml of water)
//   with every acid and salt of the library (the dissolved reagents whose
//   library dissociation gives no hydroxide ions) at 0.01, 0.1 and 1 mol/L,
//   and the sol alone;
//
// each cold (60 s), boiled (60 s from 100 °C) and boiled dry and heated on
// 300 s at 800 °C, with 考虑离子反应 unticked and ticked, in an open 100 ml
// beaker and, where a gas is put in, a stoppered one too. Amounts: a solid
// or a dissolved reagent 1 mmol, a liquid 1 ml, a gas 20 ml, an indicator
// 10 µmol.
//
// A line is the run's key, a tab, and its end state: the temperature, the
// liquid's colour ("none" without a liquid), a message box if one showed,
// and every species of at least 1e-9 mol with its amount to 4 significant
// digits, by name.
//
//   reactbench_end_states [--shard i/n] [--match text] [--list] <data folder>
//
// --shard i/n runs the i-th of n shares of the list (by a hash of the key);
// --match only those whose key holds the text; --list prints the keys
// without running them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lab/sim/Experiment.h"
#include "lab/sim/ReagentNames.h"
#include "lab/tools/VesselRuns.h"
#include "platform/Messages.h"

namespace {

using namespace tesmora;
using namespace tesmora::lab;
using namespace tesmora::lab::vessels;

constexpr double kWaterMl = 10;

struct Run {
    std::string key;
    Vessel vessel;
};

// The amount of reagent y that the list puts in.
double amount_of(const YAOPIN& y)
{
    switch (yp_phase(y.name)) {
    case YpPhase::Liquid: return y.density > 0 && y.mol_mass > 0 ? 1.0 * y.density / y.mol_mass : 0.001;
    case YpPhase::Gas: return 20.0 / 22400;
    case YpPhase::Solid:
    case YpPhase::Dissolved: return 0.001;
    default: return 1e-5;
    }
}

// The dissolved acids and salts: those whose library dissociation into
// ions gives no hydroxide ions.
std::vector<std::string> acids_and_salts(const ChemLibrary& lib)
{
    std::map<std::string, bool> base;
    for (const FANGCHENGSHI& f : lib.allfcs) {
        if (f.fyw_count != 1 || f.scw_count < 1 || yp_phase(f.fyw[0]) != YpPhase::Dissolved)
            continue;
        bool ions = true, hydroxide = false;
        for (int j = 0; j < side_count(f.scw_count); ++j) {
            ions = ions && yp_phase(f.scw[static_cast<size_t>(j)]) == YpPhase::Ion;
            hydroxide = hydroxide || f.scw[static_cast<size_t>(j)] == kHydroxideIonName;
        }
        if (ions)
            base[f.fyw[0]] = base[f.fyw[0]] || hydroxide;
    }
    std::vector<std::string> out;
    for (const YAOPIN& y : lib.allyp)
        if (const auto it = base.find(y.name); it != base.end() && !it->second)
            out.push_back(y.name);
    return out;
}

std::vector<Run> run_list(const ChemLibrary& lib)
{
    struct Program {
        const char* name;
        Heat heat;
        double seconds;
    };
    const Program programs[] = {{"cold", Heat::Cold, 60}, {"boiled", Heat::Boiled, 60}, {"dried 800", Heat::To800, 300}};
    std::vector<Run> runs;
    // Every program, mode and stopper for what a vessel holds.
    auto add = [&](const std::string& what, double water_ml, const std::vector<Put>& put) {
        bool gas = false;
        for (const Put& p : put)
            gas = gas || yp_phase(p.name) == YpPhase::Gas;
        for (const Program& p : programs)
            for (const Mode mode : {Mode::Plain, Mode::Ionic})
                for (const Stopper stopper : {Stopper::Open, Stopper::In}) {
                    if (stopper == Stopper::In && !gas)
                        continue;
                    Vessel v;
                    v.kind = RQ_SB;
                    v.variant = 100;
                    v.capacity = 100;
                    v.stopper = stopper;
                    v.mode = mode;
                    v.heat = p.heat;
                    v.seconds = p.seconds;
                    v.water_ml = water_ml;
                    v.put = put;
                    runs.push_back({what + "|" + p.name + "|" + (mode == Mode::Ionic ? "ionic" : "plain") + "|" +
                                        (stopper == Stopper::In ? "stoppered" : "open"),
                                    v});
                }
    };
    const std::vector<int> pool = reagent_pool(lib);
    for (const int y : pool) {
        const YAOPIN& r = lib.allyp[y];
        add("alone|" + r.name + "|water", kWaterMl, {{r.name, amount_of(r)}});
        add("alone|" + r.name + "|dry", 0, {{r.name, amount_of(r)}});
    }
    for (size_t a = 0; a < pool.size(); ++a)
        for (size_t b = a + 1; b < pool.size(); ++b) {
            const YAOPIN& ra = lib.allyp[pool[a]];
            const YAOPIN& rb = lib.allyp[pool[b]];
            const std::vector<Put> put = {{ra.name, amount_of(ra)}, {rb.name, amount_of(rb)}};
            add("pair|" + ra.name + "+" + rb.name + "|water", kWaterMl, put);
            add("pair|" + ra.name + "+" + rb.name + "|dry", 0, put);
        }
    const char* const sol = "Fe(OH)3胶体(溶解)";
    if (find_yp(lib, sol) >= 0) {
        const std::vector<std::string> partners = acids_and_salts(lib);
        for (const double level : {0.002, 0.005, 0.01, 0.02, 0.05, 0.1}) {
            char l[32];
            std::snprintf(l, sizeof l, "%g", level);
            const Put s{sol, level * kWaterMl / 1000};
            add(std::string("sol|") + l + "|alone", kWaterMl, {s});
            for (const std::string& p : partners)
                for (const double c : {0.01, 0.1, 1.0}) {
                    char k[32];
                    std::snprintf(k, sizeof k, "%g", c);
                    add(std::string("sol|") + l + "|" + p + " " + k, kWaterMl, {s, {p, c * kWaterMl / 1000}});
                }
        }
    }
    return runs;
}

// The end state of vessel 0 as one line.
std::string end_state(const Laboratory& lab, const platform::RecordingMessageSink& sink)
{
    const RONGQI& o = lab.exp.myrq[0];
    char b[96];
    // The liquid's colour as the last painting left it, while there is a
    // liquid to show it.
    if (o.liquid_h > 0)
        std::snprintf(b, sizeof b, "T=%.4g colour=#%02X%02X%02X", o.wendu, static_cast<unsigned>(o.liquid_color & 0xFF),
                      static_cast<unsigned>((o.liquid_color >> 8) & 0xFF),
                      static_cast<unsigned>((o.liquid_color >> 16) & 0xFF));
    else
        std::snprintf(b, sizeof b, "T=%.4g colour=none", o.wendu);
    std::string line = b;
    if (!sink.entries.empty())
        line += " message=\"" + sink.entries[0].text + "\"";
    std::map<std::string, double> amounts;
    for (int k = 0; k < species_count(o); ++k)
        amounts[o.yp_name[static_cast<size_t>(k)]] += o.yp_mol[static_cast<size_t>(k)];
    for (const auto& [name, mol] : amounts)
        if (!(std::fabs(mol) < 1e-9)) {
            std::snprintf(b, sizeof b, "%.4g", mol);
            line += " " + name + "=" + b;
        }
    return line;
}

// A run's shard by its key (FNV-1a), so that every shard takes its share of
// each program: the list's order repeats the programs with a short period.
uint64_t shard_of(const std::string& key)
{
    uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : key)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

int usage()
{
    std::fprintf(stderr, "usage: reactbench_end_states [--shard i/n] [--match text] [--list] <data folder>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    long shard = 0, shards = 1;
    std::string match, data;
    bool list = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--shard" && a + 1 < argc) {
            char* end = nullptr;
            shard = std::strtol(argv[++a], &end, 10);
            shards = *end == '/' ? std::strtol(end + 1, nullptr, 10) : 0;
            if (shards < 1 || shard < 0 || shard >= shards)
                return usage();
        } else if (arg == "--match" && a + 1 < argc) {
            match = argv[++a];
        } else if (arg == "--list") {
            list = true;
        } else if (data.empty() && arg.rfind("--", 0) != 0) {
            data = arg;
        } else {
            return usage();
        }
    }
    if (data.empty())
        return usage();
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    Laboratory lab;
    lab.app_dir = data;
    if (const LibReport rep = load_libraries(lab); !rep.empty() || lab.lib.allyp_count() == 0) {
        for (const std::string& m : rep.messages)
            std::fprintf(stderr, "%s\n", m.c_str());
        std::fprintf(stderr, "the libraries of %s could not be read\n", data.c_str());
        return 1;
    }
    const std::vector<Run> runs = run_list(lab.lib);
    for (size_t r = 0; r < runs.size(); ++r) {
        if (static_cast<long>(shard_of(runs[r].key) % static_cast<uint64_t>(shards)) != shard ||
            (!match.empty() && runs[r].key.find(match) == std::string::npos))
            continue;
        if (list) {
            std::printf("%s\n", runs[r].key.c_str());
            continue;
        }
        sink.clear();
        set_up(lab, runs[r].vessel);
        run(lab, runs[r].vessel, [](int) { return true; });
        std::printf("%s\t%s\n", runs[r].key.c_str(), end_state(lab, sink).c_str());
        std::fflush(stdout);
    }
    return 0;
}
