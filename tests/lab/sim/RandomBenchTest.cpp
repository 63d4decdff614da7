// Random workbenches as a damaged or odd document could hold them: any kind
// anywhere, odd picture sizes, stale parents and tube links, names that are
// gone, cycles. Relinking, dragging, the handle boxes and a hundred steps
// must run clean and keep every amount a finite number that is not
// negative.
#include "lab/sim/Carrying.h"
#include "lab/sim/Dispensers.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/TubeLinks.h"
#include "BenchKit.h"

#include <cmath>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using benchkit::Bench;

// Populate picks an entry by remainder, so adding, removing or reordering one changes the benches
// that the fixed seeds build.
constexpr int kKinds[] = {RQ_SG,   RQ_SB,   RQ_ZXP,   RQ_YDSP, RQ_PDSP, RQ_BLG,   RQ_JQP,   RQ_UXG,
                          RQ_ZFM,  RQ_GKP,  RQ_XKP,   RQ_JTDG, RQ_SSDDG, RQ_JSDDG, RQ_LD,   RQ_CJLD,
                          RQ_FYLD, RQ_SHUIC, RQ_TIEJT, RQ_JIUJD, RQ_WENDJ, RQ_BOLB, RQ_MUK,   RQ_PICOBJ};
constexpr const char* kSpecies[] = {"H2O(液体)", "HCl(溶解)",  "NaOH(溶解)", "CaCO3(固体)", "Zn(固体)",
                                    "H2SO4(溶解)", "CO2(气体)", "H2(气体)",   "O2(气体)",    "惰性气体(气体)",
                                    "酚酞(指示剂)", "H+(离子)", "Ca(OH)2(溶解)", "NaCl(固体)", "未知(固体)"};

// A repeated value weighs the draw: RQ_SG gets 0 in two draws of five. A kind without a case gets
// 0 and takes no number from rng.
int Variant(int kind, std::mt19937& rng)
{
    auto pick = [&](std::initializer_list<int> v) { return *(v.begin() + rng() % v.size()); };
    switch (kind) {
    case RQ_SG: return pick({0, 0, 45, 97, 3});
    case RQ_SB: return pick({100, 200, 500, 150});
    case RQ_ZXP: return pick({100, 250, 150});
    case RQ_JQP: return pick({100, -100});
    case RQ_TIEJT: return pick({0, 1, 2});
    case RQ_BOLB: return pick({1, 2});
    case RQ_JTDG: return pick({1, 2});
    default: return 0;
    }
}

// Vessels come first, because stale parents and tube links are drawn from the names already on the
// bench. Every choice comes from rng, so one more draw anywhere shifts all that follow.
void Populate(Bench& b, std::mt19937& rng)
{
    // Standard libraries may turn the same generator output into different reals, so a seed names
    // the same bench only under the same library.
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto chance = [&](double p) { return uni(0, 1) < p; };
    const double z = b.z();
    for (int n = 0; n < 200; ++n) {
        const int kind = kKinds[rng() % std::size(kKinds)];
        const int variant = Variant(kind, rng);
        // The second draw can give 0 again, so about 87 % of the vessels get 0 (0.8 + 0.2 / 3).
        const int pour = chance(0.8) ? 0 : static_cast<int>(rng() % 3);
        // Most objects go near an earlier one (on it, in it, above it), so
        // that resting places, receivers and tube ends are found.
        double x = uni(0, 800), y = uni(0, 600);
        // The test of n keeps the remainder below from dividing by zero for the first vessel.
        if (n > 0 && chance(0.7)) {
            const RONGQI& near = b.Rq(static_cast<int>(rng() % n));
            // Stored positions include the zoom and the drawn ones do not: at zoom 2 a neighbour
            // at 300 counts as 150 before the shift of up to 25.
            x = near.x / z + uni(-25, 25);
            y = near.y / z + uni(-160, 110);
        }
        const int i = b.Place(kind, variant, x, y, pour);
        RONGQI& r = b.Rq(i);
        // Either side may come out as 0, up to 11.
        if (chance(0.1)) { // odd picture sizes
            r.pic_w = static_cast<int>(rng() % 12);
            r.pic_h = static_cast<int>(rng() % 12);
        }
        r.capped = chance(0.3);
        r.clamp = static_cast<int>(rng() % 3);
        r.ring = static_cast<int>(rng() % 3);
        // The cast comes before the subtraction, since unsigned arithmetic would wrap: a draw of 5
        // gives -15. The range is -20 .. 239.
        r.clamp_h = static_cast<int>(rng() % 260) - 20;
        r.ring_h = static_cast<int>(rng() % 260) - 20;
        if (chance(0.1))
            r.capacity = chance(0.5) ? 0 : -5;
        r.liquid_h = uni(-10, 120);
        r.wendu = uni(0, 100);
        // Up to five draws, which may name the same species twice; about one in five has an amount
        // of 0, so a species can be listed with nothing of it there.
        for (int k = static_cast<int>(rng() % 6); k > 0; --k)
            b.Fill(i, {{kSpecies[rng() % std::size(kSpecies)], chance(0.2) ? 0.0 : uni(0, 0.2)}});
        // About 4 of the 200 vessels have their species list filled up towards 99 entries with
        // made-up names, which leaves reactions little room for new products.
        if (chance(0.02))
            for (int k = r.yp_count; k < 99; ++k)
                append_rq_yp(r, "X" + std::to_string(k) + "(溶解)");
        r.lizi_fcs = chance(0.5);
    }
    const int count = b.exp().myrq_count();
    // This waits until all vessels exist, so that a parent can also be a later vessel; two vessels
    // can then name each other. About 3 % of all vessels get a name that is not there.
    for (int i = 0; i < count; ++i) { // stale parents: anyone, itself, or gone
        RONGQI& r = b.Rq(i);
        if (chance(0.3)) {
            r.parent = chance(0.1) ? "容器9999" : b.Rq(static_cast<int>(rng() % count)).name;
            // The attachment is drawn without a look at the parent's kind, so the two need not
            // fit.
            r.attach = *(std::initializer_list<int>{kOnStandBase, kOnBlock, kInClamp, kOnRing, RQ_ZXP}.begin() + rng() % 5);
        }
    }
    for (int n = 0; n < 100; ++n) {
        const int t = b.Tube(static_cast<int>(rng() % 7), uni(0, 800), uni(0, 600), uni(0, 800), uni(0, 600));
        DAOGUAN& d = b.Dg(t);
        for (int e = 1; e <= 2; ++e) {
            int& link = e == 1 ? d.link1 : d.link2;
            std::string& name = e == 1 ? d.link1_name : d.link2_name;
            switch (rng() % 5) {
            case 0: break;
            case 1:
                // The kind is fixed while the name is that of any vessel, so the two can disagree.
                link = RQ_SB;
                name = b.Rq(static_cast<int>(rng() % count)).name;
                break;
            case 2:
                link = OBJ_DG + static_cast<int>(rng() % 2);
                // The remainder by t + 1 takes in the tube itself; tube 0 can only name itself or
                // the missing tube.
                name = chance(0.2) ? "导管999" : b.Dg(static_cast<int>(rng() % (t + 1))).name;
                break;
            case 3:
                link = RQ_JQP;
                name = "容器9999";
                break;
            default:
                link = static_cast<int>(rng() % 3000);
                name = "?";
            }
        }
        d.moved1 = static_cast<int>(rng() % 2);
        d.buble_acc = uni(0, 10);
    }
    // Most tubes reach into a vessel from above or below, and many start at
    // another tube's end, so that links, chains and joins form.
    for (int n = 0; n < 80; ++n) {
        // The 100 here, and in the draws below, must match the number of tubes placed above. A
        // tube may be drawn again, and its last placing holds.
        DAOGUAN& a = b.Dg(static_cast<int>(rng() % 100));
        const RONGQI& v = b.Rq(static_cast<int>(rng() % count));
        // The vessel's position is already zoomed, so only the offset is scaled: at zoom 2, up to
        // 4 becomes up to 8 pixels.
        a.x2 = v.x + static_cast<int>(uni(-4, 4) * z);
        a.y2 = v.y + static_cast<int>(uni(-10, 20) * z);
        a.x1 = a.shape == 4 || a.shape == 5 ? a.x2 : a.x2 + static_cast<int>(uni(-200, 200) * z);
        a.y1 = v.y + static_cast<int>(uni(-200, 150) * z);
        if (a.shape == 1) { // this shape goes into a vessel with its end 1
            std::swap(a.x1, a.x2);
            std::swap(a.y1, a.y2);
        } else if (chance(0.4)) {
            const DAOGUAN& c = b.Dg(static_cast<int>(rng() % 100));
            // End 1 lands within 4 pixels of the other tube's end 2, whatever the zoom.
            a.x1 = c.x2 + static_cast<int>(rng() % 9) - 4;
            a.y1 = c.y2 + static_cast<int>(rng() % 9) - 4;
        }
    }
    // The index stays below 100, within both the tubes and the vessels, but the kind need not be
    // that of the vessel at that index.
    b.exp().sel_kind = chance(0.5) ? OBJ_DG : b.Rq(0).kind;
    b.exp().sel_index = static_cast<int>(rng() % 100);
    b.exp().sel_part = static_cast<int>(rng() % 4);
}

// A failed ASSERT leaves only this function, so the caller wraps the call to stop the test as
// well.
void CheckAmounts(Bench& b, int step)
{
    for (int i = 0; i < b.exp().myrq_count(); ++i) {
        const RONGQI& r = b.Rq(i);
        // This comes before the loop, which would otherwise read past the end of the amounts.
        ASSERT_LE(r.yp_count, kRqYpMax);
        for (int k = 0; k < r.yp_count; ++k) {
            const double mol = r.yp_mol[static_cast<size_t>(k)];
            ASSERT_TRUE(std::isfinite(mol)) << r.name << " " << r.yp_name[static_cast<size_t>(k)] << " step " << step;
            // Amounts down to -1e-10 pass as rounding of the reals.
            ASSERT_GE(mol, -1e-10) << r.name << " " << r.yp_name[static_cast<size_t>(k)] << " step " << step;
        }
        ASSERT_TRUE(std::isfinite(r.all_yeti_ml) && std::isfinite(r.all_qiti_mol) && std::isfinite(r.wendu)) << r.name;
    }
    for (int t = 0; t < b.exp().dg_count(); ++t)
        ASSERT_TRUE(std::isfinite(b.Dg(t).buble_acc));
}

TEST(RandomBench, RelinksDragsAndStepsClean)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        // The zoom runs from 1.0 to 2.0 in tenths.
        const double zoom = 1.0 + 0.1 * static_cast<int>(rng() % 11);
        Bench b(zoom);
        b.lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        ASSERT_TRUE(load_libraries(b.lab).empty());
        Populate(b, rng);
        link_rq(b.exp());
        link_dg(b.exp());
        for (const RONGQI& r : b.exp().myrq)
            ASSERT_LE(r.parent.size(), 32u);
        lab_begin_run(b.lab);
        for (int step = 0; step < 100; ++step) {
            // Step lengths vary from 0.005 to 0.104.
            lab_step(b.lab, 0.005 + 0.001 * static_cast<int>(rng() % 100));
            ASSERT_NO_FATAL_FAILURE(CheckAmounts(b, step));
            // Steps 3, 13 .. 93 end with a drag, after the check, so its effects are checked from
            // the next step on.
            if (step % 10 == 3) { // the user drags something and lets go
                const int i = static_cast<int>(rng() % b.exp().myrq_count());
                b.exp().sel_kind = b.Rq(i).kind;
                b.exp().sel_index = i;
                b.exp().sel_part = static_cast<int>(rng() % 3);
                const int dx = static_cast<int>(rng() % 21) - 10, dy = static_cast<int>(rng() % 21) - 10;
                b.Rq(i).x += dx;
                b.Rq(i).y += dy;
                // The same shift goes to what is linked to the vessel and to its tubes; relinking
                // then works from the new positions.
                move_linked_rq(b.exp(), b.Rq(i).name, dx, dy);
                move_dg_of(b.exp(), b.Rq(i).name, dx, dy);
                link_rq(b.exp());
                link_dg(b.exp());
            }
            if (step % 10 == 7) { // and clicks a handle box
                const int i = static_cast<int>(rng() % b.exp().myrq_count());
                b.exp().sel_kind = b.Rq(i).kind;
                b.exp().sel_index = i;
                b.exp().sel_part = 1 + static_cast<int>(rng() % 3);
                int frames = 0;
                // The callback only counts the frames, which must stay within the limit for a drop
                // to end.
                dispenser_mouse_up(b.lab, [&](const DropFrame&) { ++frames; });
                ASSERT_LE(frames, kMaxDropFrames);
            }
            // Without this, one message would leave the remaining steps to a run that has stopped.
            if (b.exp().run_state != kRunning)
                b.exp().run_state = kRunning; // the user runs on after a message
        }
    }
}

} // namespace
} // namespace tesmora
