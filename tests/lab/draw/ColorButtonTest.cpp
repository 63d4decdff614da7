// The colour button: groups, pressing and releasing, its window, its sphere
// and caption.
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "lab/draw/ColorButton.h"
#include "lab/draw/DrawKit.h"

namespace tesmora::lab {
namespace {

using namespace tesmora::drawkit;

// A mouse event with the left button, held down until it is released.
void LeftMouse(QWidget& w, QEvent::Type type, QPoint p)
{
    // Qt's buttons() gives the state after the event, so a release of the only button carries
    // none, while button() still names the left one.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons{} : Qt::MouseButtons{Qt::LeftButton};
    QMouseEvent e(type, QPointF(p), QPointF(w.mapToGlobal(p)), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent handles the event before it returns, so the event can live on the stack and the
    // tests can check the button straight afterwards.
    QApplication::sendEvent(&w, &e);
}

void ClickAt(QWidget& w, QPoint press, QPoint release)
{
    // Both events go to the same widget even if the release point lies outside it, as when Qt
    // keeps the mouse with the pressed widget.
    LeftMouse(w, QEvent::MouseButtonPress, press);
    LeftMouse(w, QEvent::MouseButtonRelease, release);
}

void Click(QWidget& w)
{
    ClickAt(w, {50, 20}, {50, 20});
}

TEST(ColorButtonGroups, AtMostOneButtonOfAGroupStaysDown)
{
    // The parent is declared first and so destroyed last. Each button has then already left its
    // list of children, and none is deleted twice.
    QWidget parent;
    ColorButton a(&parent), b(&parent), c(&parent), other(&parent);
    for (ColorButton* x : {&a, &b, &c})
        x->SetGroupIndex(1);
    other.SetGroupIndex(2);
    // Set down before the clicks in group 1, so that the later check can show that they leave
    // group 2 alone.
    other.SetDown(true);

    Click(a);
    EXPECT_TRUE(a.Down());
    Click(b);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_FALSE(a.Pressed());
    EXPECT_TRUE(other.Down()); // another group is not touched

    Click(b); // the down button again: stays down without AllowAllUp
    EXPECT_TRUE(b.Down());
    b.SetAllowAllUp(true);
    Click(b);
    EXPECT_FALSE(b.Down());

    // Setting Down announces to the group.
    c.SetDown(true);
    a.SetDown(true);
    EXPECT_FALSE(c.Down());
    EXPECT_TRUE(a.Down());

    // Releasing outside a grouped button that is down releases it.
    ClickAt(a, {50, 20}, {300, 300});
    EXPECT_FALSE(a.Down());
    EXPECT_FALSE(a.Pressed());
}

TEST(ColorButtonGroups, APlainButtonNeverStaysDown)
{
    ColorButton plain;
    // No group index has been set here, and without one SetDown(true) has no effect.
    plain.SetDown(true);
    EXPECT_FALSE(plain.Down());
    EXPECT_FALSE(plain.Pressed());
    LeftMouse(plain, QEvent::MouseButtonPress, {50, 20});
    EXPECT_TRUE(plain.Pressed());
    LeftMouse(plain, QEvent::MouseButtonRelease, {50, 20});
    EXPECT_FALSE(plain.Pressed());
    EXPECT_FALSE(plain.Down());

    // Held down, the button shows pressed only while the pointer is over it.
    LeftMouse(plain, QEvent::MouseButtonPress, {50, 20});
    // Leaving is not releasing: no release has been sent yet, so the enter event below must show
    // the button pressed again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&plain, &leave);
    EXPECT_FALSE(plain.Pressed());
    QEnterEvent enter(QPointF(50, 20), QPointF(50, 20), QPointF(50, 20));
    QApplication::sendEvent(&plain, &enter);
    EXPECT_TRUE(plain.Pressed());
    LeftMouse(plain, QEvent::MouseButtonRelease, {50, 20});
    EXPECT_FALSE(plain.Pressed());
}

TEST(ColorButtonEvents, PressReleaseClickAndDoubleClickInOrder)
{
    ColorButton button;
    std::vector<std::string> calls;
    button.OnMouseDown = [&](const MouseArgs&) { calls.push_back("down"); };
    button.OnMouseUp = [&](const MouseArgs&) { calls.push_back("up"); };
    button.OnClick = [&] { calls.push_back("click"); };
    button.OnDblClick = [&] { calls.push_back("double"); };
    Click(button);
    ClickAt(button, {50, 20}, {300, 20}); // released outside: no click
    LeftMouse(button, QEvent::MouseButtonDblClick, {50, 20});
    LeftMouse(button, QEvent::MouseButtonRelease, {50, 20});
    // The click gives down, up, click, and the release outside gives only down, up. The double
    // click reports "double" before its own "down", and its release then counts as a further
    // click.
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "click", "down", "up", "double", "down", "up", "click"}));

    calls.clear();
    button.setEnabled(false);
    Click(button);
    EXPECT_FALSE(button.Pressed());
    // Only the click is ruled out for a disabled button. Whether "down" or "up" is reported is
    // left open.
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "click") == calls.end());
}

TEST(ColorButtonWindow, TheEllipseWhileVisibleAndNothingWhileNot)
{
    QWidget parent;
    ColorButton button(&parent);
    button.move(10, 10);
    // Without a shown parent, isVisible() would be false for the child whatever its own state, and
    // the check below would fail.
    parent.show();
    EXPECT_EQ(button.size(), QSize(100, 40));
    EXPECT_TRUE(button.mask().contains(QPoint(50, 20)));
    EXPECT_FALSE(button.mask().contains(QPoint(1, 1)));
    button.SetVisible(false);
    EXPECT_FALSE(button.Visible());
    EXPECT_TRUE(button.isVisible()); // the window stays in place
    EXPECT_EQ(button.geometry(), QRect(10, 10, 100, 40));
    EXPECT_FALSE(button.mask().contains(QPoint(50, 20)));
    // In Qt an empty mask means no mask at all, and contains() would be false for it too. This
    // check tells a window hidden by its mask from one that is fully shown.
    EXPECT_FALSE(button.mask().isEmpty());
    button.SetVisible(true);
    EXPECT_TRUE(button.mask().contains(QPoint(50, 20)));
}

TEST(ColorButtonPictures, ASphereLitFromTheUpperLeft)
{
    ColorButton white;
    // Matches half the diagonal: the root of 50² + 20² is 53.85, cut to 53.
    EXPECT_EQ(sphere_radius(100, 40), 53);
    const TColor base = rgb(153, 153, 153);
    EXPECT_EQ(sphere_color(base, 0, 53), base);
    EXPECT_EQ(sphere_color(base, 53, 53), rgb(238, 238, 238));
    const Bitmap& up = white.UpPicture();
    EXPECT_EQ(up.pixel(0, 0), base); // the rim starts from grey 153
    EXPECT_GE(color_r(up.pixel(20, 8)), 230);
    // The two points mirror each other through the centre (50, 20), so the shading alone makes
    // them differ.
    EXPECT_GT(color_r(up.pixel(20, 8)), color_r(up.pixel(80, 32))); // light upper left, dark lower right
    const Bitmap& down = white.DownPicture();
    EXPECT_GT(color_r(down.pixel(75, 30)), color_r(down.pixel(25, 12))); // the sunk sphere: lit lower right

    white.SetColor(rgb(255, 0, 0));
    // The picture is fetched anew after the colour change. The rim again has 0.6 of the colour:
    // 255 becomes 153 and 0 stays 0.
    EXPECT_EQ(white.UpPicture().pixel(0, 0), rgb(153, 0, 0));

    // Below 2 x 2 pixels: the base colour only.
    ColorButton tiny;
    // Qt puts off the resize event of a widget that has not been shown, so the pictures have to
    // follow the new size without it.
    tiny.resize(1, 1);
    EXPECT_EQ(tiny.UpPicture().width(), 1);
    EXPECT_EQ(tiny.UpPicture().pixel(0, 0), base);
    EXPECT_EQ(tiny.DownPicture().pixel(0, 0), base);
}

TEST(ColorButtonCaption, GlyphAndLinesArePlacedByTheLayout)
{
    // A glyph without a caption: no spacing, the glyph centred.
    CaptionPlaces p = caption_places(100, 40, 16, 16, 0, 0, dxfGlyphLeft, false);
    // (100 - 16) / 2 = 42 across and (40 - 16) / 2 = 12 down. With the spacing of 4 counted in,
    // the glyph would stand at 40.
    EXPECT_EQ(p.glyph_x, 42);
    EXPECT_EQ(p.glyph_y, 12);
    p = caption_places(100, 40, 16, 16, 30, 14, dxfGlyphLeft, true);
    EXPECT_EQ(p.glyph_x, 26); // (100 - 16 - 4 - 30) / 2, moved 1 when pressed
    EXPECT_EQ(p.text_x, 25 + 16 + 4 + 1);
    // (40 - 14) / 2 = 13, and 1 more because the button is pressed: the caption sinks in both
    // directions.
    EXPECT_EQ(p.text_y, 14);
    p = caption_places(100, 40, 16, 16, 30, 14, dxfGlyphRight, false);
    EXPECT_EQ(p.text_x, 25);
    EXPECT_EQ(p.glyph_x, 25 + 30 + 4);
    p = caption_places(100, 60, 16, 16, 30, 14, dxfGlyphTop, false);
    // Stacked, the glyph, spacing and text share the height: (60 - 16 - 4 - 14) / 2 = 13. Across,
    // each is centred by itself, the text at (100 - 30) / 2 = 35.
    EXPECT_EQ(p.glyph_y, 13);
    EXPECT_EQ(p.text_y, 13 + 16 + 4);
    EXPECT_EQ(p.text_x, 35);
    p = caption_places(100, 60, 16, 16, 30, 14, dxfGlyphBottom, false);
    EXPECT_EQ(p.text_y, 13);
    EXPECT_EQ(p.glyph_y, 13 + 14 + 4);

    // Buttons as they show, kept as a picture.
    QWidget parent;
    parent.resize(460, 60);
    ColorButton white(&parent), red(&parent), green(&parent), glyph(&parent);
    red.SetColor(rgb(230, 40, 40));
    green.SetColor(rgb(60, 200, 90));
    // The group index has to come before SetDown, which does nothing on a button without a group.
    green.SetGroupIndex(1);
    green.SetDown(true);
    white.SetCaption({"开始"});
    red.SetCaption({"停止", "实验"});
    green.SetCaption({"暂停"});
    Bitmap g = Filled(16, 16, rgb(0, 255, 0));
    g.canvas().brush.color = rgb(0, 0, 160);
    g.canvas().ellipse(2, 2, 14, 14);
    glyph.SetGlyph(g);
    int x = 10;
    // The buttons are 100 wide and 10 apart, so they start at 10, 120, 230 and 340. The pixel
    // check below relies on 340 for the glyph button.
    for (ColorButton* b : {&white, &red, &green, &glyph}) {
        b->move(x, 10);
        x += 110;
    }
    parent.show();
    QImage shown = parent.grab().toImage();
    EXPECT_EQ(shown.pixelColor(340 + 50, 10 + 20), QColor(0, 0, 160)); // the glyph, centred
    Bitmap sheet(shown);
    Keep(sheet, "colour_buttons", 2);
}

} // namespace
} // namespace tesmora::lab
