// A seeded random run of presses, moves, releases, double clicks, tool
// choices and menu commands on the controller: nothing reads or writes
// outside a table, and the selection always names something that exists.
#include "LabKit.h"

#include <random>

#include "lab/app/ToolBox.h"

namespace tesmora::lab::test {
namespace {

// The kind decides which table the index is checked against. For kinds 101 to 399 the entry must
// also still have the selected kind, so an index left over after a deletion fails even if another
// vessel now sits in that slot. Kinds 0 and -1 put no demand on the index.
void ExpectSelectionValid(const Experiment& exp)
{
    const int k = exp.sel_kind, i = exp.sel_index;
    if (k >= 101 && k <= 399)
        EXPECT_TRUE(exp.myrq.valid(i) && exp.myrq[i].kind == k) << k << " " << i;
    else if (k == OBJ_DG)
        EXPECT_TRUE(exp.mydg.valid(i));
    else if (k == OBJ_ZHU_SHI || k == OBJ_BUTTON)
        EXPECT_TRUE(i >= 0 && i < 100);
    else if (k == OBJ_FUN_GRAPH)
        EXPECT_TRUE(i >= 0 && i < kFunGraphSlots);
    else
        EXPECT_TRUE(k == 0 || k == -1) << k;
}

class RandomEvents : public LabFixture {};

TEST_F(RandomEvents, TenThousandEventsStayInsideTheTables)
{
    host_.area = {400, 300};
    Start();
    std::mt19937 rng(20261214);
    // Gives 0 to n-1, so n must be above zero. Plain modulo on a fixed seed repeats the same run
    // with any standard library, which a distribution class would not promise.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const Cmd commands[] = {Cmd::Run,    Cmd::Stop,  Cmd::Pause,  Cmd::Delete,     Cmd::Property,
                            Cmd::Pour,   Cmd::Stopper, Cmd::Lamp, Cmd::Clamp,      Cmd::Ring,
                            Cmd::Gauze,  Cmd::FilterPaper, Cmd::ZoomIn, Cmd::ZoomOut, Cmd::AddReagent,
                            Cmd::Cut,    Cmd::Copy,  Cmd::Paste,  Cmd::VesselBar,  Cmd::OutputAnimation};
    // Both callbacks run inside a controller event and draw from the same generator, so their
    // draws are part of the repeatable sequence. They index by the selection unchecked.
    host_.on_button_dialog = [&] {
        // The dialog's OK makes the button real now and then.
        if (pick(2) == 0) {
            BUTTON& b = exp().mybutton[static_cast<size_t>(exp().sel_index)];
            b.used = 1;
            b.w = 10 + pick(60);
            b.h = 10 + pick(30);
            // The count only grows: index 3 raises a count of 2 to 5 and leaves 9 alone.
            exp().allcx.count = std::max(exp().allcx.count, exp().sel_index + 2);
        }
    };
    host_.on_annotation_editor = [&] {
        ZHU_SHI_S& a = exp().myzhu_shi_s[static_cast<size_t>(exp().sel_index)];
        a.w = 20 + pick(80);
        a.h = 14;
    };
    const int tools = static_cast<int>(tool_buttons().size());
    int x = 200, y = 150;
    for (int n = 0; n < 10000; ++n) {
        // Each step is -40 to 40, and the limits lie outside the 400 by 300 area so that events
        // also land beyond its edges.
        x = std::clamp(x + pick(81) - 40, -20, 440);
        y = std::clamp(y + pick(81) - 40, -20, 340);
        // Eleven of the twelve values are named and 11 falls to the default. Presses and releases
        // are drawn independently, so a release may come without a press.
        switch (pick(12)) {
        case 0: case 1: ctl_.mouse_down(pick(5) == 0 ? MouseButton::Right : MouseButton::Left, x, y); break;
        case 2: case 3: case 4: ctl_.mouse_move(x, y); break;
        case 5: case 6: ctl_.mouse_up(pick(5) == 0 ? MouseButton::Right : MouseButton::Left, x, y); break;
        case 7: ctl_.double_click(); break;
        case 8: ctl_.tool_button(pick(tools)); break;
        case 9: {
            const int row = 1 + pick(9);
            ctl_.palette_button(row, pick(static_cast<int>(palette_row(row)->buttons.size())));
            break;
        }
        case 10: ctl_.command(commands[pick(static_cast<int>(std::size(commands)))]); break;
        default:
            Idle(1 + pick(30));
            (void)ctl_.hint_text(x, y);
            (void)ctl_.hint_changed(x, y);
            break;
        }
        ExpectSelectionValid(exp());
        ASSERT_LE(exp().myrq_count(), kMaxRq);
        // A failed EXPECT in the helper does not end the test; stopping here names the first event
        // that broke a rule.
        if (HasFailure())
            FAIL() << "after event " << n;
    }
    ctl_.stop();
    EXPECT_EQ(exp().run_state, kStopped);
}

} // namespace
} // namespace tesmora::lab::test
