// The laboratory's geometry with the pictures the build draws: set-ups a
// teacher makes by placing apparatus where it naturally goes snap together,
// heat and pour as they should.
#include "lab/app/ApparatusPictures.h"
#include "lab/sim/Carrying.h"
#include "lab/sim/Heating.h"
#include "lab/sim/Receivers.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

namespace tesmora::lab {
namespace {

class SimulationWithPictures : public ::testing::Test {
protected:
    SimulationWithPictures() : scope_(sink_) {}

    // The tests hold the returned references while adding more, so entries must stay where they
    // are in the table.
    RONGQI& Add(int kind, int variant, int x, int y)
    {
        RONGQI* r = create_rq(lab_.exp);
        r->kind = kind;
        r->variant = variant;
        r->x = x;
        r->y = y;
        return *r;
    }
    RONGQI& Stand(int variant, int x, int clampH, int ringKind, int ringH = 72)
    {
        // The centre goes 115 above the bench top, at y 300.
        RONGQI& s = Add(RQ_TIEJT, variant, x, kBenchY - 115);
        s.clamp = 1;
        s.clamp_h = clampH;
        s.ring = ringKind;
        s.ring_h = ringH;
        return s;
    }
    // The lamp starts at y 375, while resting on the base plate means 372, so linking has to lift
    // it by 3.
    RONGQI& LitLamp(int x)
    {
        // Put down on the stand's base by hand, a little too low.
        RONGQI& lamp = Add(RQ_JIUJD, 0, x, kBenchY - 7 - 36 + 3);
        lamp.capped = 0;
        return lamp;
    }
    // The order matters: linking needs the pictures' sizes, and heating is looked for once
    // everything has its final place. A failed ASSERT leaves only this helper, and the test body
    // goes on.
    void Settle()
    {
        PictureStore store;
        PictureContext ctx;
        ctx.store = &store;
        ctx.app_dir = ".";
        set_rq_bitmap(lab_.exp, ctx);
        ASSERT_TRUE(sink_.entries.empty());
        link_rq(lab_.exp);
        find_heated(lab_);
    }

    static constexpr int kBenchY = 415; // the bench's top, where stands stand
    Laboratory lab_;
    // Declared before the scope that refers to it, so it is built first and destroyed last.
    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink scope_;
};

TEST_F(SimulationWithPictures, ALampOnTheBaseHeatsABeakerOnTheGauze)
{
    RONGQI& stand = Stand(0, 200, 140, 2);
    RONGQI& lamp = LitLamp(200);
    // The centre is at y 316 and 3 to the right of the stand's, near its resting place but not
    // exactly on it.
    RONGQI& beaker = Add(RQ_SB, 200, 203, kBenchY - 72 + 4 - 29 - 2);
    Settle();
    EXPECT_EQ(lamp.attach, kOnStandBase);
    EXPECT_EQ(lamp.y + 36, kBenchY - 7) << "standing on the base plate";
    EXPECT_EQ(beaker.attach, kOnRing);
    EXPECT_EQ(beaker.parent, stand.name);
    EXPECT_EQ(stand.heated, 1);
    EXPECT_EQ(beaker.heated, 1);
    EXPECT_EQ(lamp.flame_state(), 0) << "the flame spreads under the gauze";
}

TEST_F(SimulationWithPictures, ALampOnASideViewStandHeatsTheTubesInItsClamp)
{
    RONGQI& stand = Stand(1, 400, 100, 0);
    // The clamp is 100 above the bench, at y 315; the tube's centre lies 12 below that and 2 to
    // the left of the stand.
    RONGQI& tube = Add(RQ_SG, 97, 398, kBenchY - 100 + 12);
    RONGQI& lamp = LitLamp(388);
    Settle();
    EXPECT_EQ(tube.attach, kInClamp);
    EXPECT_EQ(tube.parent, stand.name);
    EXPECT_EQ(lamp.attach, kOnStandBase);
    EXPECT_EQ(tube.heated, 1);
    EXPECT_EQ(lamp.flame_state(), 2);

    Laboratory other;
    // Replaces the whole laboratory, so the references taken above must not be used from here on.
    // The message sink is kept, and Settle still expects it to be empty.
    lab_ = std::move(other);
    Stand(1, 600, 100, 0);
    RONGQI& glass = Add(RQ_BLG, 100, 598, kBenchY - 100 + 11);
    LitLamp(598);
    Settle();
    EXPECT_EQ(glass.attach, kInClamp);
    EXPECT_EQ(glass.heated, 1);
}

TEST_F(SimulationWithPictures, AFlaskInTheClampAndAFunnelInAFlask)
{
    RONGQI& stand = Stand(0, 200, 140, 0);
    // A round-bottom flask whose neck is put into the jaws.
    RONGQI& flask = Add(RQ_YDSP, 100, 206, kBenchY - 140 - 10 + 45);
    RONGQI& conical = Add(RQ_ZXP, 100, 400, kBenchY - 29);
    // The flask's mouth is at 415 - 58 = 357. Taking 29 as half the funnel's height, its centre at
    // 338 puts the lower end at 367, which is 10 inside the neck.
    RONGQI& funnel = Add(RQ_LD, 50, 401, kBenchY - 58 - 29 + 10);
    Settle();
    EXPECT_EQ(flask.attach, kInClamp);
    EXPECT_EQ(flask.parent, stand.name);
    // Placed at 206, so linking itself must have moved it by 1.
    EXPECT_EQ(flask.x, 207) << "held 7 right of the stand's centre, where the jaws are";
    EXPECT_EQ(funnel.attach, RQ_ZXP);
    EXPECT_EQ(funnel.parent, conical.name);
}

TEST_F(SimulationWithPictures, TiltedVesselsAndBurettesPourIntoWhatStandsBelow)
{
    RONGQI& pouring = Add(RQ_SB, 100, 300, 150);
    pouring.pour_state = 2;
    RONGQI& below = Add(RQ_SB, 200, 290, 180 + 29);
    RONGQI& burette = Add(RQ_SSDDG, 50, 500, 100);
    RONGQI& beaker = Add(RQ_SB, 100, 500, 216 + 30);
    RONGQI& base = Add(RQ_JSDDG, 50, 700, 100);
    RONGQI& tube = Add(RQ_SG, 0, 700, 216 + 60);
    Settle();
    // The numbers passed and expected here are table indexes in the order of the Add calls: 0 is
    // the tilted beaker and 5 the test tube. Adding a vessel in between shifts them.
    EXPECT_EQ(find_pour_receiver(lab_.exp, 0), 1) << "the tilted beaker's lip is over the other";
    EXPECT_EQ(find_dispenser_receiver(lab_.exp, 2), 3) << "the acid burette's tip is over the beaker";
    EXPECT_EQ(find_dispenser_receiver(lab_.exp, 4), 5) << "the base burette's tip is over the test tube";
    (void)pouring, (void)below, (void)burette, (void)beaker, (void)base, (void)tube;
}

} // namespace
} // namespace tesmora::lab
