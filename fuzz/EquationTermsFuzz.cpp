// Random small equation libraries, each run twice: as written with
// coefficients ("2Na+(离子)") and with some of its terms written out as the
// species named again on its side ("Na+(离子) + Na+(离子)"), as a teacher may
// write them. The two are the same equations, so a beaker run on either,
// without ions and with them, lists as many equations, gives the drawing the
// same bubbles and precipitate in every step and ends with the same amounts,
// the same liquid colour and the same messages.
//
// The input: the first bytes say the beaker (water, temperature, a lamp,
// an indicator, what it holds), the rest the equations, each a few bytes
// (which species, coefficients, mode, pace, condition, which terms to write
// out). Bytes beyond the end read as 0.
#include "fuzz/FuzzCheck.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/Library.h"
#include "lab/sim/LiquidColumn.h"
#include "platform/Messages.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tesmora;
using namespace tesmora::lab;

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    uint8_t next()
    {
        if (n_ == 0)
            return 0;
        --n_;
        return *p_++;
    }
    int pick(int k) { return next() % k; }
    bool empty() const { return n_ == 0; }

private:
    const uint8_t* p_;
    size_t n_;
};

struct Reagent {
    const char* name;
    double mol_mass, density, solubility;
    TColor color;
};

// Water, a few salts with their solids and ions, an acid that leaves as its
// gas and one that is a liquid too, a gas that dissolves, plain species.
const Reagent kReagents[] = {
    {"H2O(液体)", 18, 1.0, 0, rgb(200, 225, 255)},
    {"H2O(气体)", 18, 0.0008, 0, rgb(250, 250, 250)},
    {"惰性气体(气体)", 29, 0.0013, 0, 0},
    {"NaCl(固体)", 58.5, 2.16, 36, rgb(240, 240, 240)},
    {"NaCl(溶解)", 58.5, 0, 36, 0},
    {"Na2SO4(固体)", 142, 2.68, 19.5, rgb(240, 240, 240)},
    {"Na2SO4(溶解)", 142, 0, 19.5, 0},
    {"CuSO4(固体)", 160, 3.6, 20, rgb(230, 230, 230)},
    {"CuSO4(溶解)", 160, 0, 20, rgb(0, 0, 255)},
    {"HCl(溶解)", 36.5, 0, 72, 0},
    {"HCl(气体)", 36.5, 0.0016, 72, 0},
    {"H2SO4(溶解)", 98, 0, 0, 0},
    {"H2SO4(液体)", 98, 1.84, 0, 0},
    {"G(溶解)", 44, 0, 0.17, 0},
    {"G(气体)", 44, 0.0018, 0.17, 0},
    {"A(溶解)", 10, 0, 1000, 0},
    {"B(溶解)", 10, 0, 1000, rgb(255, 255, 0)},
    {"D(固体)", 20, 2.0, 0, rgb(255, 0, 0)},
    {"H+(离子)", 1, 0, 0, 0},
    {"OH-(离子)", 17, 0, 0, 0},
    {"Na+(离子)", 23, 0, 0, 0},
    {"Cu2+(离子)", 64, 0, 0, rgb(0, 0, 255)},
    {"Cl-(离子)", 35.5, 0, 0, 0},
    {"SO42-(离子)", 96, 0, 0, 0},
    {"酚酞(指示剂)", 318, 0, 0, 0},
};
// The species beakers hold: all but water and its vapour, the inert gas and
// the indicator; equations draw on water too (a gas's hydrated form).
constexpr int kFirstSpecies = 3;
constexpr int kSpecies = static_cast<int>(std::size(kReagents)) - 1 - kFirstSpecies;
const char* species(int k) { return kReagents[kFirstSpecies + k].name; }
const char* equation_species(int k) { return k == kSpecies ? kReagents[0].name : species(k); }

// The dissociations a library of salts has, which the random equations
// meet as often as not.
struct Dissociation {
    const char* salt;
    std::vector<std::pair<const char*, int>> ions;
};
const Dissociation kDissociations[] = {
    {"NaCl(溶解)", {{"Na+(离子)", 1}, {"Cl-(离子)", 1}}},
    {"Na2SO4(溶解)", {{"Na+(离子)", 2}, {"SO42-(离子)", 1}}},
    {"CuSO4(溶解)", {{"Cu2+(离子)", 1}, {"SO42-(离子)", 1}}},
    {"HCl(溶解)", {{"H+(离子)", 1}, {"Cl-(离子)", 1}}},
    {"H2SO4(溶解)", {{"H+(离子)", 2}, {"SO42-(离子)", 1}}},
};

const char* const kConditions[] = {"", "", "", "温度>50", "温度<50", "加热", "浓度>0.5", "浓度Na+>0.2",
                                   "浓度H+<0.1", "无B", "无Na+", "无SO42-"};
const double kSpeeds[] = {0.001, 0.05, 1, 10, 1e8};
const double kBalances[] = {1e-8, 1e-3, 1, 100};

// A side of distinct species with coefficients from 1 to 4.
using Side = std::vector<std::pair<std::string, int>>;

void put_side(const Side& side, std::array<std::string, kFcsSideMax>& names, std::array<int32_t, kFcsSideMax>& coefs,
              int32_t& count)
{
    count = 0;
    for (const auto& [name, coef] : side) {
        names[static_cast<size_t>(count)] = name;
        coefs[static_cast<size_t>(count++)] = coef;
    }
}

// The side with the terms of coefficient 2 or more that `bytes` choose
// written out: the first keeps part of the coefficient, and what is left of
// it follows as the species named again at the end of the side, where the
// side has room.
Side written_out(const Side& side, Bytes& bytes)
{
    Side out = side, more;
    for (auto& [name, coef] : out) {
        if (coef < 2 || bytes.pick(3) == 0 || out.size() + more.size() >= static_cast<size_t>(kFcsSideMax))
            continue;
        const int keep = 1 + bytes.pick(coef - 1);
        if (bytes.pick(2) == 0 || coef - keep < 2) {
            more.emplace_back(name, coef - keep);
        } else {
            more.emplace_back(name, 1);
            more.emplace_back(name, coef - keep - 1);
        }
        coef = keep;
    }
    while (out.size() + more.size() > static_cast<size_t>(kFcsSideMax))
        more.pop_back();
    // What did not fit goes back to the first.
    for (auto& [name, coef] : out) {
        int written = coef;
        for (const auto& [m, c] : more)
            written += m == name ? c : 0;
        for (const auto& [s, c] : side)
            if (s == name)
                coef += c - written;
    }
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

struct Equations {
    std::vector<FANGCHENGSHI> as_written, written_out;
};

Equations read_equations(Bytes& bytes)
{
    Equations e;
    const int count = 1 + bytes.pick(6);
    for (int i = 0; i < count; ++i) {
        Side reactants, products;
        FANGCHENGSHI f;
        if (bytes.pick(3) == 0) {
            const Dissociation& d = kDissociations[bytes.pick(static_cast<int>(std::size(kDissociations)))];
            const int units = 1 + bytes.pick(2);
            reactants.emplace_back(d.salt, units);
            for (const auto& [ion, coef] : d.ions)
                products.emplace_back(ion, units * coef);
            f.mode = bytes.pick(4) == 0 ? kModeReversible : kModeOneWay;
            f.speed = 1e8;
            f.balance = kBalances[bytes.pick(static_cast<int>(std::size(kBalances)))];
        } else {
            auto side = [&](Side& s) {
                const int n = 1 + bytes.pick(3);
                for (int k = 0; k < n; ++k) {
                    const std::string name = equation_species(bytes.pick(kSpecies + 1));
                    bool named = false;
                    for (const auto& [m, c] : s)
                        named = named || m == name;
                    if (!named)
                        s.emplace_back(name, 1 + bytes.pick(4));
                }
            };
            side(reactants);
            side(products);
            f.mode = bytes.pick(3) == 0 ? kModeReversible : kModeOneWay;
            f.speed = kSpeeds[bytes.pick(static_cast<int>(std::size(kSpeeds)))];
            f.balance = kBalances[bytes.pick(static_cast<int>(std::size(kBalances)))];
        }
        f.condition = kConditions[bytes.pick(static_cast<int>(std::size(kConditions)))];
        FANGCHENGSHI g = f;
        put_side(reactants, f.fyw, f.fyw_xs, f.fyw_count);
        put_side(products, f.scw, f.scw_xs, f.scw_count);
        put_side(written_out(reactants, bytes), g.fyw, g.fyw_xs, g.fyw_count);
        put_side(written_out(products, bytes), g.scw, g.scw_xs, g.scw_count);
        e.as_written.push_back(f);
        e.written_out.push_back(g);
    }
    return e;
}

struct Beaker {
    double water_mol = 0;
    double start_c = 20;
    bool lamp = false;
    bool indicator = false;
    std::vector<std::pair<std::string, double>> holds;
};

Beaker read_beaker(Bytes& bytes)
{
    const double waters[] = {0, 0.05, 1.1, 2.8};
    const double temperatures[] = {20, 20, 60, 95};
    const double amounts[] = {0.0005, 0.002, 0.01, 0.05, 0.2};
    Beaker b;
    b.water_mol = waters[bytes.pick(4)];
    b.start_c = temperatures[bytes.pick(4)];
    b.lamp = bytes.pick(4) == 0;
    b.indicator = bytes.pick(4) == 0;
    const int n = 1 + bytes.pick(4);
    for (int k = 0; k < n; ++k) {
        const char* name = species(bytes.pick(kSpecies));
        b.holds.emplace_back(name, amounts[bytes.pick(5)]);
    }
    return b;
}

// What a run shows: in every step the bubbles and the precipitate given to
// the drawing and the equations listed; at its end the amounts by name, the
// liquid's colour, the run state and the messages.
struct Shown {
    std::vector<double> bubbles, precipitate;
    std::vector<int> listed;
    std::map<std::string, double> amounts;
    TColor liquid = 0;
    int run_state = 0;
    std::vector<std::string> messages;
};

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

Shown run(const std::vector<FANGCHENGSHI>& equations, const Beaker& beaker, bool ions)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    auto lab = std::make_unique<Laboratory>();
    for (const Reagent& r : kReagents) {
        auto y = std::make_unique<YAOPIN>();
        y->key_name = y->name = r.name;
        y->mol_mass = r.mol_mass;
        y->density = r.density;
        y->solubility = r.solubility;
        y->color = r.color;
        normalise_yp(*y);
        lab->lib.allyp.append(std::move(y));
    }
    std::vector<std::unique_ptr<FANGCHENGSHI>> recs;
    for (const FANGCHENGSHI& f : equations) {
        recs.push_back(std::make_unique<FANGCHENGSHI>(f));
        normalise_fcs(*recs.back(), static_cast<int>(recs.size()) - 1);
    }
    lab->lib.allfcs.assign(std::move(recs));
    ++lab->lib.revision;

    RONGQI* r = create_rq(lab->exp);
    r->kind = RQ_SB;
    r->capacity = 250;
    r->x = 100;
    r->y = 240;
    r->pic_w = 60;
    r->pic_h = 60;
    r->capped = 1;
    r->smart_fcs = 1;
    r->rongjie = 1;
    r->lizi_fcs = ions ? 1 : 0;
    r->wendu = beaker.start_c;
    if (beaker.water_mol > 0)
        r->yp_mol[static_cast<size_t>(append_rq_yp(*r, "H2O(液体)"))] = beaker.water_mol;
    for (const auto& [name, mol] : beaker.holds) {
        int k = find_rq_yp(*r, name);
        if (k < 0)
            k = append_rq_yp(*r, name);
        r->yp_mol[static_cast<size_t>(k)] += mol;
    }
    if (beaker.indicator)
        r->yp_mol[static_cast<size_t>(append_rq_yp(*r, "酚酞(指示剂)"))] = 1e-5;
    if (beaker.lamp) {
        RONGQI* lamp = create_rq(lab->exp);
        lamp->kind = RQ_JIUJD;
        lamp->x = 100;
        lamp->y = 300;
        lamp->pic_w = 40;
        lamp->pic_h = 60;
    }
    lab->exp.sim_dt = 0.1;
    lab_begin_run(*lab);
    Shown s;
    for (int step = 0; step < 20 && lab->exp.run_state == kRunning; ++step) {
        lab_step(*lab, 0.1);
        const RONGQI& o = lab->exp.myrq[0];
        double solid = 0;
        for (int k = 0; k < o.yp_count; ++k)
            solid += o.guti_all[static_cast<size_t>(k)];
        s.bubbles.push_back(o.qiti_new);
        s.precipitate.push_back(solid);
        s.listed.push_back(o.fcs_count);
    }
    const RONGQI& o = lab->exp.myrq[0];
    for (int k = 0; k < o.yp_count; ++k)
        s.amounts[o.yp_name[static_cast<size_t>(k)]] += o.yp_mol[static_cast<size_t>(k)];
    s.liquid = calc_liquid_color(*lab, 0, 1);
    s.run_state = lab->exp.run_state;
    s.messages = sink.texts();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes(data, size);
    const Beaker beaker = read_beaker(bytes);
    const Equations equations = read_equations(bytes);
    for (const bool ions : {false, true}) {
        const Shown a = run(equations.as_written, beaker, ions);
        const Shown b = run(equations.written_out, beaker, ions);
        TESMORA_FUZZ_CHECK(a.listed == b.listed, "as many equations listed in every step");
        TESMORA_FUZZ_CHECK(a.bubbles.size() == b.bubbles.size(), "as many steps");
        for (size_t k = 0; k < a.bubbles.size(); ++k) {
            TESMORA_FUZZ_CHECK(same(a.bubbles[k], b.bubbles[k]), "the same bubbles in every step");
            TESMORA_FUZZ_CHECK(same(a.precipitate[k], b.precipitate[k]), "the same precipitate in every step");
        }
        TESMORA_FUZZ_CHECK(a.amounts.size() == b.amounts.size(), "the same species");
        for (const auto& [name, mol] : a.amounts) {
            const auto it = b.amounts.find(name);
            TESMORA_FUZZ_CHECK(it != b.amounts.end(), "the same species");
            TESMORA_FUZZ_CHECK(same(mol, it->second), "the same amounts");
        }
        TESMORA_FUZZ_CHECK(a.liquid == b.liquid, "the same liquid colour");
        TESMORA_FUZZ_CHECK(a.run_state == b.run_state && a.messages == b.messages, "the same messages");
    }
    return 0;
}
