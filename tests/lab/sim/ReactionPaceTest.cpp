// The pace a class watches: the reactions of solids the school examples and
// a teacher show take of the order of ten seconds to two minutes with the
// shipped libraries, counted from the start, or from the moment the vessel
// reaches the temperature the reaction needs, until the solid (or, where it
// is in excess, the other reactant) is used up. Each runs in a new stoppered
// 250 ml beaker, a lit lamp under it where it is heated, in steps of 0.1 s.
#include "lab/sim/LabStep.h"
#include "platform/Messages.h"
#include "LabKit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;

using labkit::kWaterMolarMass;

struct Pace {
    const char* what;
    bool ionic, heated;
    double water_ml;
    std::vector<std::pair<const char*, double>> put; // mol
    double from_c;          // the temperature the reaction needs; 0: from the start
    const char* used_up;    // the reactant whose end is the reaction's end
    double shortest, longest; // seconds
};

// Vigorous sodium at least 8 s; everything else at least 15 s, gradual
// enough to be watched; nothing over two minutes.
const std::vector<Pace>& Paces()
{
    static const std::vector<Pace> paces = {
        // 1.3 g of zinc in 50 ml of 2 mol/L hydrochloric acid.
        {"zinc in hydrochloric acid", false, false, 50, {{"Zn(固体)", 0.02}, {"HCl(溶解)", 0.1}}, 0, "Zn(固体)", 15, 120},
        {"zinc in hydrochloric acid, as ions", true, false, 50, {{"Zn(固体)", 0.02}, {"HCl(溶解)", 0.1}}, 0, "Zn(固体)",
         15, 120},
        // 0.2 g of sodium in water.
        {"sodium in water", false, false, 50, {{"Na(固体)", 0.2 / 22.99}}, 0, "Na(固体)", 8, 60},
        {"sodium in water, as ions", true, false, 50, {{"Na(固体)", 0.2 / 22.99}}, 0, "Na(固体)", 8, 60},
        // The permanganate of the oxygen example, once it is at 220 °C.
        {"potassium permanganate heated", false, true, 0, {{"KMnO4(固体)", 0.03}}, 220, "KMnO4(固体)", 15, 120},
        // The copper powder and the oxygen of its example, once at 300 °C:
        // it blackens gradually.
        {"copper heated in air", false, true, 0, {{"Cu(固体)", 0.004}, {"O2(气体)", 0.0023}}, 300, "Cu(固体)", 15, 120},
        // The iron nail of its example; the copper sulfate runs out.
        {"iron nail in copper sulfate", false, false, 100, {{"Fe(固体)", 0.05}, {"CuSO4(溶解)", 0.02}}, 0,
         "CuSO4(溶解)", 15, 120},
        // The marble and acid of the carbon dioxide example; the acid runs out.
        {"marble in hydrochloric acid", false, false, 30, {{"CaCO3(固体)", 0.05}, {"HCl(溶解)", 0.06}}, 0, "HCl(溶解)",
         15, 120},
    };
    return paces;
}

class ReactionPace : public ::testing::TestWithParam<size_t> {
protected:
    ReactionPace() : scoped_(sink)
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
    }
    double Mol(const RONGQI& r, const char* name) const
    {
        const int k = find_rq_yp(r, name);
        return k < 0 ? 0.0 : r.yp_mol[static_cast<size_t>(k)];
    }

    platform::RecordingMessageSink sink;
    Laboratory lab;

private:
    platform::ScopedMessageSink scoped_;
};

TEST_P(ReactionPace, TakesTheTimeAClassCanWatch)
{
    const Pace& p = Paces()[GetParam()];
    SCOPED_TRACE(p.what);
    const int b = labkit::AddBenchBeaker(lab.exp, RQ_SB, 250);
    RONGQI& r = lab.exp.myrq[b];
    r.capped = 1;
    r.lizi_fcs = p.ionic ? 1 : 0;
    if (p.water_ml > 0)
        r.yp_mol[static_cast<size_t>(append_rq_yp(r, "H2O(液体)"))] = p.water_ml / kWaterMolarMass;
    for (const auto& [name, mol] : p.put)
        r.yp_mol[static_cast<size_t>(append_rq_yp(r, name))] = mol;
    if (p.heated)
        labkit::AddLampUnderBenchBeaker(lab.exp);

    lab_begin_run(lab, {});
    double from = p.from_c > 0 ? -1 : 0, until = -1;
    for (int step = 1; step <= 3000 && until < 0; ++step) {
        lab_step(lab, 0.1, {});
        const RONGQI& o = lab.exp.myrq[b];
        if (from < 0 && o.wendu >= p.from_c)
            from = step * 0.1;
        if (from >= 0 && Mol(o, p.used_up) <= 1e-10)
            until = step * 0.1;
    }
    ASSERT_EQ(lab.exp.run_state, kRunning);
    EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
    ASSERT_GE(from, 0) << "the temperature is reached";
    ASSERT_GE(until, 0) << "the reaction ends within five minutes";
    EXPECT_GE(until - from, p.shortest);
    EXPECT_LE(until - from, p.longest);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ReactionPace, ::testing::Range<size_t>(0, Paces().size()));

} // namespace
} // namespace tesmora
