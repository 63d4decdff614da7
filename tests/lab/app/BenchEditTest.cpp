// Delete, the property dialogs, the menu states and the pop-up commands.
#include "LabKit.h"

namespace tesmora::lab::test {
namespace {

using BenchEdit = LabFixture;

// The variable list starts with the clock "t" at index 0, followed by "m" at 1 and "n" at 2.
// Deleting the first beaker removes the variables its reagents are bound to, except the clock, and
// leaves the other beaker's variable in the list.
TEST_F(BenchEdit, DeletingAnObjectTakesItsBoundVariablesButNeverTheClock)
{
    Start();
    const int a = Place(RQ_SB, 100, 200, 200);
    const int b = Place(RQ_SB, 100, 400, 200);
    bl v;
    v.name = "m";
    add_bl(exp().allbl, v);
    v.name = "n";
    add_bl(exp().allbl, v);
    append_rq_yp(Rq(a), "H2O(液体)");
    Rq(a).yp_g_bl[0] = "m";
    Rq(a).yp_mol_bl[0] = "t"; // a crafted document binds the clock
    append_rq_yp(Rq(b), "H2O(液体)");
    Rq(b).yp_g_bl[0] = "n";
    // Selects beaker a by its position, which the Delete command then acts on.
    Click(200, 200);
    ctl_.command(Cmd::Delete);
    EXPECT_EQ(exp().myrq_count(), 1);
    EXPECT_EQ(find_bl(exp().allbl, "m"), -1);
    EXPECT_EQ(find_bl(exp().allbl, "t"), 0);
    // "n" moves from index 2 to 1 because "m" in front of it was removed.
    EXPECT_EQ(find_bl(exp().allbl, "n"), 2 - 1);
    EXPECT_EQ(exp().sel_kind, 0);
}

// Button k belongs to program k + 1, because program 0 belongs to no button; three buttons
// therefore give a count of 4. Deleting button 1 must also remove program 2 and move both lists up
// together, or button "b2" would run the wrong program.
TEST_F(BenchEdit, DeletingTheSecondOfThreeButtonsKeepsProgramsPaired)
{
    Start();
    for (int k = 0; k < 3; ++k) {
        exp().mybutton[static_cast<size_t>(k)].used = 1;
        exp().mybutton[static_cast<size_t>(k)].caption = "b" + std::to_string(k);
        exp().allcx.items[static_cast<size_t>(k + 1)].line_count = 1;
        exp().allcx.items[static_cast<size_t>(k + 1)].line[0] = "p" + std::to_string(k);
    }
    exp().allcx.count = 4;
    exp().sel_kind = OBJ_BUTTON;
    exp().sel_index = 1;
    ctl_.delete_selection();
    EXPECT_EQ(exp().mybutton[1].caption, "b2");
    // The remaining buttons close the gap, so the slot that becomes free is the last one and not
    // the deleted one.
    EXPECT_EQ(exp().mybutton[2].used, 0);
    EXPECT_EQ(exp().allcx.items[2].line[0], "p2");
    EXPECT_EQ(exp().allcx.count, 3);
}

// Deleting an object must clear the names others hold to it, while those others stay. The flask
// loses its parent but keeps its place, and later the tube loses its link but is not deleted with
// the flask.
TEST_F(BenchEdit, DeletingRelinksWhatWasAttached)
{
    Start();
    const int s = Place(RQ_TIEJT, 0, 300, 300);
    const int f = Place(RQ_ZXP, 100, 600, 300);
    Rq(f).parent = Rq(s).name;
    Rq(f).attach = 3011;
    DAOGUAN* d = create_dg(exp());
    d->x1 = 600, d->y1 = 300, d->x2 = 700, d->y2 = 300, d->shape = 3;
    // A tube end is linked by two values, the kind of the object and its name. Both are set here
    // as relinking would leave them.
    d->link1 = RQ_ZXP;
    d->link1_name = Rq(f).name;
    exp().sel_kind = RQ_TIEJT;
    exp().sel_index = s;
    ctl_.delete_selection();
    ASSERT_EQ(exp().myrq_count(), 1);
    // The flask has moved from index 1 to 0 now that the stand is gone, which is why the next
    // selection uses index 0.
    EXPECT_EQ(Rq(0).parent, "");
    EXPECT_EQ(Rq(0).x, 600);
    exp().sel_kind = RQ_ZXP;
    exp().sel_index = 0;
    ctl_.delete_selection();
    EXPECT_EQ(exp().dg_count(), 1);
    EXPECT_EQ(exp().mydg[0].link1, 0);
    exp().sel_kind = 0;
    // Cleared so that the log holds only what the next call causes.
    painter_.log.clear();
    ctl_.delete_selection(); // nothing selected: relink and repaint only
    EXPECT_EQ(exp().dg_count(), 1);
    EXPECT_EQ(painter_.log, std::vector<std::string>{"redraw"});
}

TEST_F(BenchEdit, EditMenuStatesAndProperties)
{
    Start();
    struct Case {
        int kind;
        bool copy, del, property;
    };
    // Cut has no column of its own because it must equal copy. A tube, a button and a curve can be
    // deleted but not copied. The rod has an enabled property item although the command opens
    // nothing for it.
    const Case cases[] = {
        {0, false, false, false},       {RQ_SB, true, true, true},    {OBJ_DG, false, true, false},
        {OBJ_BUTTON, false, true, true}, {OBJ_FUN_GRAPH, false, true, true}, {OBJ_ZHU_SHI, true, true, true},
        {RQ_TIEJT, true, true, false},   {RQ_JIUJD, true, true, false}, {RQ_WENDJ, true, true, false},
        {RQ_MUK, true, true, false},     {RQ_PICOBJ, true, true, false}, {RQ_BOLB, true, true, true},
    };
    for (const Case& c : cases) {
        // Only the kind is set, with no matching object in the tables, so edit_states must judge
        // by kind alone.
        exp().sel_kind = c.kind;
        const EditStates s = ctl_.edit_states();
        EXPECT_EQ(s.copy, c.copy) << c.kind;
        EXPECT_EQ(s.cut, c.copy) << c.kind;
        EXPECT_EQ(s.del, c.del) << c.kind;
        EXPECT_EQ(s.property, c.property) << c.kind;
        EXPECT_FALSE(s.paste);
    }
    exp().clip_kind = RQ_SB;
    EXPECT_TRUE(ctl_.edit_states().paste);
    // The vessel dialog opens on the page of what was picked.
    const int a = Place(RQ_SB, 100, 200, 200);
    // The picked part selects the dialog page: part 0 opens page 1, part 1 page 3 and part 2 page
    // 0.
    for (const auto& [part, page] : {std::pair{0, 1}, std::pair{1, 3}, std::pair{2, 0}}) {
        exp().sel_kind = RQ_SB;
        exp().sel_index = a;
        exp().sel_part = part;
        ctl_.command(Cmd::Property);
        EXPECT_EQ(host_.vessel_page, page);
    }
    host_.calls.clear();
    exp().sel_kind = RQ_BOLB; // enabled, opens nothing
    ctl_.command(Cmd::Property);
    EXPECT_TRUE(host_.calls.empty());
}

// With a beaker selected, Cut is enabled, and the click then selects a tube, for which it is not.
// The command has to work out the states anew; using those of the last opened menu would cut the
// tube.
TEST_F(BenchEdit, AShortcutActsOnTheStatesOfItsMoment)
{
    Start();
    DAOGUAN* d = create_dg(exp());
    d->x1 = 100, d->y1 = 100, d->x2 = 200, d->y2 = 100, d->shape = 3;
    exp().sel_kind = RQ_SB; // the menu last opened with a beaker selected
    (void)ctl_.edit_states();
    Click(150, 100);
    ASSERT_EQ(exp().sel_kind, OBJ_DG);
    ctl_.command(Cmd::Cut); // Ctrl+X on a tube: disabled, nothing happens
    EXPECT_EQ(exp().dg_count(), 1);
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(BenchEdit, PopupItemsBySelection)
{
    Start();
    // Asks for the states on each call, so the same helper can be used before and after a command
    // and sees the change.
    auto shown = [&](PopupItem p) { return ctl_.popup_states()[static_cast<size_t>(p)].visible; };
    auto checked = [&](PopupItem p) { return ctl_.popup_states()[static_cast<size_t>(p)].checked; };
    auto select = [&](int i) {
        exp().sel_kind = Rq(i).kind;
        exp().sel_index = i;
    };
    // A lamp: its caption follows the cap.
    const int lamp = Place(RQ_JIUJD, 0, 100, 100);
    select(lamp);
    // The caption names what the command will do, not the present state: a capped lamp offers
    // lighting, an uncapped one offers putting out.
    EXPECT_EQ(ctl_.popup_states()[static_cast<size_t>(PopupItem::N9)].caption, "点燃酒精灯");
    ctl_.command(Cmd::Lamp);
    EXPECT_EQ(Rq(lamp).capped, 0);
    EXPECT_EQ(ctl_.popup_states()[static_cast<size_t>(PopupItem::N9)].caption, "熄灭酒精灯");
    EXPECT_FALSE(shown(PopupItem::N16));
    // A stand with ring and gauze.
    const int s = Place(RQ_TIEJT, 0, 300, 300);
    select(s);
    EXPECT_TRUE(checked(PopupItem::N11) && checked(PopupItem::N12) && checked(PopupItem::N14));
    ctl_.command(Cmd::Ring);
    EXPECT_EQ(Rq(s).ring, 0);
    ctl_.command(Cmd::Gauze);
    // The ring value is 0 for none, 1 for the ring alone and 2 for ring with gauze. Gauze needs
    // the ring, so switching it on from 0 goes straight to 2, and switching it off goes back to 1
    // and not to 0.
    EXPECT_EQ(Rq(s).ring, 2);
    ctl_.command(Cmd::Gauze);
    EXPECT_EQ(Rq(s).ring, 1);
    ctl_.command(Cmd::Clamp);
    EXPECT_EQ(Rq(s).clamp, 0);
    // A flask: stopper and pour exclude each other.
    const int f = Place(RQ_ZXP, 100, 500, 100);
    select(f);
    EXPECT_TRUE(shown(PopupItem::N18) && shown(PopupItem::N2) && shown(PopupItem::N16));
    ctl_.command(Cmd::Stopper);
    EXPECT_EQ(Rq(f).capped, 1);
    // One command sets both stopper fields, so code that reads either of them sees the flask as
    // closed.
    EXPECT_EQ(Rq(f).capped2, 1);
    EXPECT_FALSE(shown(PopupItem::N18));
    EXPECT_TRUE(checked(PopupItem::N2));
    ctl_.command(Cmd::Pour); // not offered: nothing
    EXPECT_EQ(Rq(f).pour_state, 0);
    ctl_.command(Cmd::Stopper);
    ctl_.command(Cmd::Pour);
    EXPECT_EQ(Rq(f).pour_state, 2);
    EXPECT_TRUE(checked(PopupItem::N18));
    EXPECT_FALSE(shown(PopupItem::N2));
    // The 97 test tube and a funnel.
    select(Place(RQ_SG, 97, 600, 100));
    // Variant 97 offers no pouring but can still take a stopper.
    EXPECT_FALSE(shown(PopupItem::N18));
    EXPECT_TRUE(shown(PopupItem::N2));
    const int fun = Place(RQ_LD, 50, 650, 100);
    select(fun);
    EXPECT_TRUE(shown(PopupItem::N40));
    ctl_.command(Cmd::FilterPaper);
    EXPECT_EQ(Rq(fun).filter_paper(), 1);
    EXPECT_TRUE(checked(PopupItem::N40));
    // Nothing selected: only the clipboard, delete and property items.
    exp().sel_kind = 0;
    // One copy is enough here, as nothing changes between the checks.
    const PopupStates st = ctl_.popup_states();
    for (PopupItem p : {PopupItem::N18, PopupItem::N11, PopupItem::N2, PopupItem::N9, PopupItem::N16, PopupItem::N40, PopupItem::N5})
        EXPECT_FALSE(st[static_cast<size_t>(p)].visible);
    EXPECT_FALSE(st[static_cast<size_t>(PopupItem::Copy)].enabled);
    EXPECT_FALSE(st[static_cast<size_t>(PopupItem::Delete)].enabled);
}

// Pouring turns a beaker between states 0 and 2 and loads the picture for the new state, so the
// width changes and comes back. An empty sink shows that both pictures were found.
TEST_F(BenchEdit, PouringSwapsThePictures)
{
    Start();
    const int b = Place(RQ_SB, 500, 300, 300);
    const int w0 = Rq(b).pic_w;
    exp().sel_kind = RQ_SB;
    exp().sel_index = b;
    ctl_.pour();
    EXPECT_EQ(Rq(b).pour_state, 2);
    EXPECT_NE(Rq(b).pic_w, w0); // the tilted picture
    ctl_.pour();
    EXPECT_EQ(Rq(b).pour_state, 0);
    EXPECT_EQ(Rq(b).pic_w, w0);
    // The negative variant places the jar with pour_state 1 already, and pour() leaves it at 1.
    const int jar = Place(RQ_JQP, -100, 500, 300);
    exp().sel_kind = RQ_JQP;
    exp().sel_index = jar;
    ctl_.pour();
    EXPECT_EQ(Rq(jar).pour_state, 1);
    EXPECT_TRUE(sink_.entries.empty());
}

TEST_F(BenchEdit, AddReagentOpensBesideTheObject)
{
    Start();
    const int b = Place(RQ_SB, 100, 300, 300);
    exp().sel_kind = RQ_SB;
    exp().sel_index = b;
    const int w = Rq(b).pic_w;
    ctl_.command(Cmd::AddReagent);
    // The dialog opens 5 pixels past the object's right side. At x = 900 it goes to the other
    // side, with its left edge 295 pixels before the object's left side. Both positions carry the
    // same offset of 62.
    EXPECT_EQ(host_.add_reagent_left, 62 + 300 + w / 2 + 5);
    Rq(b).x = 900;
    ctl_.command(Cmd::AddReagent);
    EXPECT_EQ(host_.add_reagent_left, 62 + 900 - w / 2 - 295);
}

} // namespace
} // namespace tesmora::lab::test
