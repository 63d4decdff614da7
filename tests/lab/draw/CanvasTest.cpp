// The canvas conventions the painters rely on, the font sizes, text and
// copies.
#include <array>
#include <climits>
#include <cmath>
#include <functional>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include "lab/draw/Fonts.h"
#include "lab/draw/DrawKit.h"

namespace tesmora::lab {
namespace {

using namespace tesmora::drawkit;

constexpr TColor kGreen = rgb(0, 160, 0);

// The small ground of most conventions. It starts out white, which the checks of untouched pixels
// rely on.
Bitmap Blank(int w = 12, int h = 12)
{
    return Bitmap(w, h);
}

// One row of the table: what names the rule in a failure message, and check builds its own
// bitmaps, so the rows do not depend on one another.
struct Convention {
    const char* what;
    std::function<void()> check;
};

TEST(CanvasConventions, HoldForEveryShapeCopyAndFont)
{
    const Convention table[] = {
        {"a rectangle covers [l, r) x [t, b), the pen on its outer ring",
         [] {
             Bitmap b = Blank();
             Canvas& c = b.canvas();
             c.brush.color = kRed;
             c.rectangle(2, 3, 8, 7);
             // Right and bottom are exclusive: the last column drawn is 7 and the last row 6. The
             // box of 6 x 4 = 24 pixels splits into a ring of 16 and an inside of 4 x 2 = 8.
             EXPECT_EQ(InkBox(b), (LabRect{2, 3, 8, 7})) << Map(b);
             EXPECT_EQ(Count(b, kBlack), 16) << Map(b); // the ring of a 6 x 4 box
             EXPECT_EQ(Count(b, kRed), 8) << Map(b);
             for (auto [x, y] : {std::pair{2, 3}, {7, 3}, {2, 6}, {7, 6}})
                 EXPECT_EQ(b.pixel(x, y), kBlack) << x << "," << y;
             EXPECT_EQ(b.pixel(3, 4), kRed);
         }},
        {"swapped corners cover the same box",
         [] {
             Bitmap a = Blank(), b = Blank();
             a.canvas().rectangle(2, 3, 8, 7);
             b.canvas().rectangle(8, 7, 2, 3);
             EXPECT_EQ(Map(a), Map(b));
             a.canvas().ellipse(1, 1, 10, 8);
             b.canvas().ellipse(10, 8, 1, 1);
             EXPECT_EQ(Map(a), Map(b));
         }},
        {"a hollow brush leaves the inside",
         [] {
             // The green ground differs from pen, brush and white, so a fill of the inside would
             // show.
             Bitmap b = Filled(12, 12, kGreen);
             Canvas& c = b.canvas();
             c.brush.style = BrushStyle::Clear;
             c.rectangle(2, 3, 8, 7);
             EXPECT_EQ(b.pixel(3, 4), kGreen);
             EXPECT_EQ(b.pixel(2, 4), kBlack);
             EXPECT_EQ(Count(b, kBlack), 16);
         }},
        {"an ellipse stays in its box and touches every side",
         [] {
             Bitmap b = Blank();
             Canvas& c = b.canvas();
             c.brush.color = kRed;
             c.ellipse(1, 2, 11, 9);
             EXPECT_EQ(InkBox(b), (LabRect{1, 2, 11, 9})) << Map(b);
             EXPECT_EQ(b.pixel(6, 5), kRed) << Map(b);
             // Opposite corners of the box, (1, 2) and (10, 8), lie outside the curve and must
             // keep the ground.
             EXPECT_EQ(b.pixel(1, 2), kWhite);
             EXPECT_EQ(b.pixel(10, 8), kWhite);
         }},
        {"a line leaves its end pixel",
         [] {
             Bitmap b = Blank();
             Canvas& c = b.canvas();
             c.move_to(1, 1);
             c.line_to(9, 5);
             EXPECT_EQ(b.pixel(1, 1), kBlack);
             EXPECT_EQ(b.pixel(9, 5), kWhite);
             // From x = 1 to 9 the line is flatter than 45 degrees, so it sets one pixel in each
             // of the columns 1 to 8. The pen still moves on to (9, 5), so a following line_to
             // starts with the pixel left out here.
             EXPECT_EQ(Count(b, kBlack), 8) << Map(b);
             EXPECT_EQ(c.pen_pos(), QPoint(9, 5));
         }},
        {"a five-point star keeps its centre empty (alternate fill)",
         [] {
             Bitmap b = Blank(41, 41);
             Canvas& c = b.canvas();
             c.brush.color = kRed;
             std::array<QPoint, 5> star;
             for (int i = 0; i < 5; ++i) {
                 // The first point is straight up, at (20, 1), and each step turns by 144 degrees,
                 // so the edges cross and enclose the centre twice. Alternate filling leaves such
                 // a doubly enclosed area empty.
                 double a = -M_PI / 2 + i * 4 * M_PI / 5; // every second point of a pentagon
                 star[static_cast<size_t>(i)] = QPoint(static_cast<int>(std::lround(20 + 19 * std::cos(a))),
                                                       static_cast<int>(std::lround(20 + 19 * std::sin(a))));
             }
             c.polygon(star);
             EXPECT_EQ(b.pixel(20, 21), kWhite) << Map(b);
             EXPECT_EQ(b.pixel(20, 6), kRed) << Map(b); // inside the top point
             EXPECT_GT(Count(b, kRed), 150);
         }},
        {"OR copy keeps the picture under black and whitens it under white",
         [] {
             const TColor under = rgb(10, 120, 200);
             Bitmap b = Filled(6, 6, under);
             // Black has no colour bits set, so OR leaves the ground as it was; white has them all
             // set, so OR gives white whatever was below.
             Bitmap src = FromRows({{kBlack, kWhite}});
             b.canvas().copy_mode = CopyMode::Paint;
             b.canvas().draw(3, 3, src);
             EXPECT_EQ(b.pixel(3, 3), under);
             EXPECT_EQ(b.pixel(4, 3), kWhite);
             // copy_rect has to obey the copy mode just as draw does; the sizes are equal, so
             // nothing is stretched.
             b.canvas().copy_rect({0, 0, 2, 1}, src, {0, 0, 2, 1});
             EXPECT_EQ(b.pixel(0, 0), under);
             EXPECT_EQ(b.pixel(1, 0), kWhite);
             EXPECT_TRUE(FourthBytesOpaque(b));
         }},
        {"a transparent draw skips exactly (255, 255, 255)",
         [] {
             Bitmap b = Filled(4, 2, kBlack);
             // The two neighbours of white differ from it by one step in one channel, so a
             // comparison with any tolerance would wrongly skip them.
             Bitmap src = FromRows({{kWhite, rgb(254, 255, 255), rgb(255, 255, 254)}});
             src.transparent = true;
             b.canvas().draw(0, 0, src);
             EXPECT_EQ(b.pixel(0, 0), kBlack);
             EXPECT_EQ(b.pixel(1, 0), rgb(254, 255, 255));
             EXPECT_EQ(b.pixel(2, 0), rgb(255, 255, 254));
             // With another key colour the roles change: white is now drawn, and (254, 255, 255)
             // is skipped and leaves the black ground.
             src.transparent_color = rgb(254, 255, 255);
             b.canvas().draw(0, 1, src);
             EXPECT_EQ(b.pixel(0, 1), kWhite);
             EXPECT_EQ(b.pixel(1, 1), kBlack);
         }},
        {"set_size keeps the top left and fills with the brush colour",
         [] {
             Bitmap b = Filled(2, 2, kBlack);
             b.canvas().brush.color = rgb(1, 2, 3);
             // The old 2 x 2 pixels stay at the top left. The new columns and the new row take the
             // brush colour, which therefore has to be set before the call.
             b.set_size(4, 3);
             EXPECT_EQ(b.width(), 4);
             EXPECT_EQ(b.height(), 3);
             EXPECT_EQ(b.pixel(1, 1), kBlack);
             EXPECT_EQ(b.pixel(3, 0), rgb(1, 2, 3));
             EXPECT_EQ(b.pixel(0, 2), rgb(1, 2, 3));
             // A negative side gives an empty bitmap, not an error.
             b.set_size(-5, 2);
             EXPECT_TRUE(b.empty());
         }},
        {"colours round-trip through the 32-bit pixel",
         [] {
             for (TColor c : {rgb(1, 2, 3), rgb(255, 0, 0), rgb(0, 0, 255), kWhite, kBlack}) {
                 EXPECT_EQ(to_color(to_pixel(c)), c);
                 Bitmap b(1, 1);
                 b.set_pixel(0, 0, c);
                 EXPECT_EQ(b.image().pixel(0, 0), qRgb(color_r(c), color_g(c), color_b(c)));
             }
             // The pixel holds an opaque fourth byte on top, then red, green and blue, the same
             // order as Qt's qRgb.
             EXPECT_EQ(to_pixel(rgb(1, 2, 3)), 0xFF010203u);
         }},
        {"height -14 is a 14-pixel font, 9 points are 12 pixels",
         [] {
             LabFont f; // the annotation font
             EXPECT_EQ(font_pixel_size(f), 14);
             EXPECT_EQ(to_qfont(f).pixelSize(), 14);
             set_font_size(f, 9);
             // Negative heights are pixel sizes. At 96 dots per inch 9 points are 9 * 96 / 72 = 12
             // pixels.
             EXPECT_EQ(f.height, -12);
             EXPECT_EQ(font_pixel_size(f), 12);
             LabFont points_only;
             // A height of 0 leaves the point size to decide.
             points_only.height = 0;
             points_only.size = 9;
             EXPECT_EQ(font_pixel_size(points_only), 12);
             set_font_height(f, -11);
             // The other way round, 11 * 72 / 96 = 8.25 points, kept as the whole number 8.
             EXPECT_EQ(f.size, 8);
             // 96 dots per inch are 96 / 0.0254 = 3779.5 dots per metre, rounded up.
             EXPECT_EQ(Bitmap(1, 1).image().dotsPerMeterX(), 3780);
         }},
    };
    for (const Convention& c : table) {
        // Adds the rule's name to every failure reported inside its check, since the checks
        // themselves do not say which row they belong to.
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST(CanvasFonts, StyleBitsAndStandInFamilies)
{
    LabFont f;
    f.style = kFontBold | kFontItalic | kFontUnderline | kFontStrikeOut;
    // Each style bit must reach the Qt font separately, so all four are set together and looked up
    // one by one.
    QFont q = to_qfont(f);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_TRUE(q.strikeOut());
    // 宋体 is drawn with the installed CJK font, "Arial" with a sans.
    EXPECT_TRUE(QFontInfo(q).family().contains("WenQuanYi")) << QFontInfo(q).family().toStdString();
    LabFont arial = default_canvas_font();
    arial.name = "Arial";
    EXPECT_FALSE(QFontInfo(to_qfont(arial)).family().contains("WenQuanYi"));
    // An absurd height from a document is capped at 2000 pixels, so it cannot ask for a gigantic
    // font.
    f.height = -100000;
    EXPECT_EQ(font_pixel_size(f), 2000);
}

TEST(CanvasText, SitsInItsCellFromTheTopLeftCorner)
{
    Bitmap b(120, 40);
    Canvas& c = b.canvas();
    LabFont f;
    f.color = kBlack;
    c.set_font(f);
    // The measured cell is the yardstick for the checks below: the ink must stay inside w x h from
    // the point given to text_out.
    const int w = c.text_width("H2O 水"), h = c.text_height("H2O 水");
    EXPECT_GT(w, 20);
    EXPECT_GE(h, 14);

    c.brush.style = BrushStyle::Clear;
    c.text_out(10, 5, "H2O 水");
    LabRect ink = InkBox(b);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 10 + w);
    EXPECT_LE(ink.bottom, 5 + h);
    // Everything that is not white counts as ink. Without this lower bound, a text of which hardly
    // anything was drawn could still pass the box checks.
    EXPECT_GT(b.width() * b.height() - Count(b, kWhite), 40);
    Keep(b, "canvas_text", 4);

    // A solid brush fills the cell behind the text.
    b.fill(kWhite);
    c.brush = {rgb(250, 250, 200), BrushStyle::Solid};
    c.text_out(10, 5, "H2O 水");
    // The brush colour is not white, so the ink box is now the whole cell, exactly as wide and
    // high as measured.
    EXPECT_EQ(InkBox(b), (LabRect{10, 5, 10 + w, 5 + h}));

    // Text in a rectangle is cut at its edges.
    b.fill(kWhite);
    c.brush.style = BrushStyle::Clear;
    // The rectangle is 10 x 7 while the text is more than 20 wide and at least 14 high, so both
    // its right and its bottom edge have to cut.
    c.text_rect({10, 5, 20, 12}, 10, 5, "H2O 水");
    ink = InkBox(b);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 20);
    EXPECT_LE(ink.bottom, 12);
}

TEST(CanvasText, ACopyKeepsItsPixelsWhileTheOriginalGoesOnWriting)
{
    Bitmap a(60, 20);
    LabFont f;
    f.color = kBlack;
    a.canvas().set_font(f);
    a.canvas().brush.style = BrushStyle::Clear;
    a.canvas().text_out(0, 0, "A");
    // The copy is taken while the original's canvas is in use, with its font and brush set.
    // Neither the later letter nor the rectangle may show up in it.
    Bitmap copy = a;
    const int before = Count(copy, kWhite);
    a.canvas().text_out(30, 0, "B");
    a.canvas().rectangle(0, 15, 60, 20);
    EXPECT_EQ(Count(copy, kWhite), before);
    EXPECT_LT(Count(a, kWhite), before);
    // Moving a bitmap carries its pixels; the text drawn later lands in it.
    Bitmap moved = std::move(a);
    moved.canvas().text_out(45, 0, "C");
    EXPECT_LT(Count(moved, kWhite), Count(copy, kWhite));
}

// Texts are laid out once and kept; what is drawn from the kept layout is
// pixel for pixel what drawing the text afresh gives, in every font the
// documents can ask for, the first time and every time after.
TEST(CanvasText, KeptTextDrawsWhatDrawingAfreshDraws)
{
    // The texts mix Latin and Chinese, include letter pairs that fonts may join or move closer,
    // and end with the empty string, which must have no width and draw nothing. With 3 names, 4
    // heights and 6 styles that makes 432 cases.
    const char* texts[] = {"H2O 水", "NaOH(溶液) 0.1mol/L", "用酚酞作指示剂，盐酸滴定氢氧化钠溶液", "t = 12.345 s",
                           "fi ffi AV To", ""};
    const uint8_t styles[] = {0, kFontBold, kFontItalic, kFontUnderline, kFontStrikeOut, kFontBold | kFontUnderline};
    for (const char* name : {"宋体", "Arial", "黑体"})
        for (const int height : {-9, -12, -16, -21})
            for (const uint8_t style : styles)
                for (const char* text : texts) {
                    LabFont f;
                    f.name = name;
                    f.height = height;
                    f.style = style;
                    f.color = rgb(20, 30, 200);
                    const std::string what = std::string(name) + " " + std::to_string(height) + " style " +
                                             std::to_string(style) + " \"" + text + "\"";
                    // A coloured ground makes the comparison stricter: glyph edges blended with it
                    // have to match as well.
                    Bitmap b = Filled(400, 60, rgb(224, 240, 208));
                    Canvas& c = b.canvas();
                    c.set_font(f);
                    c.brush.style = BrushStyle::Clear;
                    // A deep copy of the still empty ground, so that the reference has the same
                    // format, size and resolution as the bitmap it is compared with.
                    QImage fresh = b.image().copy();
                    const QFont q = to_qfont(f);
                    const QFontMetrics m(q);
                    {
                        // The inner block ends the painter, and with it the drawing on the
                        // reference image, before the comparison.
                        QPainter p(&fresh);
                        p.setFont(q);
                        p.setPen(QColor(20, 30, 200));
                        // Qt places text by its baseline but text_out by the top of its cell, so
                        // the font's ascent is added to y.
                        p.drawText(QPoint(7, 10 + m.ascent()), QString::fromUtf8(text));
                    }
                    EXPECT_EQ(c.text_width(text), m.horizontalAdvance(QString::fromUtf8(text))) << what;
                    // The first pass may have to lay the text out, the second finds it kept. The
                    // ground is filled again in between, or the second text would be drawn over
                    // the first.
                    for (int time = 0; time < 2; ++time) {
                        b.fill(rgb(224, 240, 208));
                        c.text_out(7, 10, text);
                        c.end();
                        EXPECT_TRUE(b.image() == fresh) << what << (time == 0 ? ", laid out" : ", kept");
                    }
                }
}

TEST(CanvasShapes, ArcsDotsWidePensAndStretchedCopies)
{
    // The upper half of an ellipse's outline: the arc from its right end over
    // the top to its left end.
    Bitmap b(20, 12);
    // The box comes first, then the start point (20, 6) and the end point (0, 6). The arc runs
    // counter-clockwise on screen, so the order of the two points decides which half is drawn.
    b.canvas().arc(0, 0, 20, 12, 20, 6, 0, 6);
    EXPECT_EQ(InkBox(b).top, 0);
    EXPECT_LE(InkBox(b).bottom, 6) << Map(b);
    EXPECT_EQ(b.pixel(10, 0), kBlack);

    // A dotted frame: two pixels on, two off, round the box.
    Bitmap d(10, 10);
    d.canvas().pen.style = PenStyle::Dot;
    d.canvas().brush.style = BrushStyle::Clear;
    d.canvas().rectangle(0, 0, 10, 10);
    // The ring has 4 * 9 = 36 pixels, nine full rounds of the pattern of four, so the dots also
    // meet evenly where the frame closes.
    EXPECT_EQ(Count(d, kBlack), 18) << Map(d); // half of the 36 ring pixels
    EXPECT_EQ(d.pixel(0, 0), kBlack);
    EXPECT_EQ(d.pixel(2, 0), kWhite);

    // A wide pen draws a round-ended band across its width.
    Bitmap w(12, 9);
    w.canvas().pen.width = 3;
    w.canvas().move_to(2, 4);
    w.canvas().line_to(9, 4);
    // A width of 3 adds one pixel on each side of row 4, giving rows 3 to 5. The round ends reach
    // one pixel past both points, so columns 1 to 10 are covered, including the end pixel a thin
    // line leaves out.
    EXPECT_EQ(InkBox(w), (LabRect{1, 3, 11, 6})) << Map(w);

    // A copied rectangle of another size is stretched to the nearest pixel.
    Bitmap src = FromRows({{kBlack, kWhite}, {kWhite, kBlack}});
    Bitmap big(4, 4);
    // Each source pixel becomes a block of 2 x 2.
    big.canvas().copy_rect({0, 0, 4, 4}, src, {0, 0, 2, 2});
    EXPECT_EQ(Map(big), "\n##..\n##..\n..##\n..##\n");
}

TEST(CanvasShapes, NothingIsWrittenOutsideTheBitmap)
{
    // The bitmap is only 8 x 8, and the shapes below cross its edges on different sides, so each
    // has to be clipped before it writes.
    Bitmap b(8, 8);
    Canvas& c = b.canvas();
    c.brush.color = kRed;
    c.pen.width = 5;
    c.rectangle(-50, -50, 4, 100);
    c.ellipse(-20, 3, 30, 40);
    std::array<QPoint, 3> tri{QPoint(-100, -100), QPoint(200, 4), QPoint(4, 300)};
    c.polygon(tri);
    c.move_to(-1000, -1000);
    c.line_to(1000, 1000);
    // Source and target are the same bitmap and both rectangles reach beyond it, so the copy has
    // to cope with overlap and with source pixels that do not exist.
    c.copy_rect({-3, -3, 20, 20}, b, {-10, -10, 30, 30});
    // Covers columns 0 to 7 of rows 5 to 7, which is why (0, 7) is expected to be green at the
    // end.
    c.draw(-4, 5, Filled(20, 20, kGreen));
    c.set_pixel(8, 0, kGreen);
    // Column 8 is the first one outside: writing there is ignored, and reading gives -1, which is
    // no colour.
    EXPECT_EQ(c.pixel(8, 0), -1);

    // Coordinates at the ends of the int range: clipped quickly, no overflow.
    Bitmap far(8, 8);
    Canvas& f = far.canvas();
    f.pen.style = PenStyle::Dot;
    f.brush.style = BrushStyle::Clear;
    // The width INT_MAX - INT_MIN does not fit an int, so sizes need wider arithmetic. The dots
    // along such an edge must not be walked one by one either.
    f.rectangle(INT_MIN, INT_MIN, INT_MAX, 4);
    f.pen.style = PenStyle::Solid;
    f.move_to(INT_MIN / 2, 2);
    f.line_to(INT_MAX / 2, 2);
    f.ellipse(INT_MIN, 6, INT_MAX, 8);
    // Eight source pixels spread over almost 2^32 columns. Column 3 lies 2^31 + 3 from the left,
    // and that times 8 / 2^32 gives source column 4; the rows work the same way. Being drawn last,
    // this copy covers the shapes above.
    f.copy_rect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, b, {0, 0, 8, 8});
    EXPECT_EQ(far.pixel(3, 3), b.pixel(4, 4)); // the middle of the source at the middle of the range
    EXPECT_EQ(b.pixel(0, 7), kGreen);
    EXPECT_TRUE(FourthBytesOpaque(b));
}

// A bitmap counts where it was drawn on since it was last grounded: every
// drawing of the canvas, and every writable pixel access, lies within what
// it counts, so a picture drawn again over the same ground needs only that
// part of it painted afresh.
TEST(CanvasShapes, EveryDrawingLiesWithinWhatTheBitmapCountsAsDrawn)
{
    const Bitmap pic = Filled(9, 7, kGreen);
    const std::array<QPoint, 4> quad{QPoint(30, 20), QPoint(70, 25), QPoint(60, 70), QPoint(25, 50)};
    // One way of drawing. It receives a freshly grounded white bitmap with a black pen and a red
    // brush already set, so a case changes only what it is about.
    struct Drawing {
        const char* what;
        std::function<void(Bitmap&)> draw;
    };
    const Drawing cases[] = {
        {"a pixel", [](Bitmap& b) { b.canvas().set_pixel(40, 30, kRed); }},
        {"a pixel of the bitmap", [](Bitmap& b) { b.set_pixel(41, 31, kRed); }},
        {"a line", [](Bitmap& b) { b.canvas().move_to(10, 60); b.canvas().line_to(90, 5); }},
        {"a wide line", [](Bitmap& b) { b.canvas().pen.width = 9; b.canvas().move_to(20, 20); b.canvas().line_to(70, 60); }},
        {"a dotted line", [](Bitmap& b) { b.canvas().pen.style = PenStyle::Dot; b.canvas().move_to(5, 5); b.canvas().line_to(95, 75); }},
        {"a line from far off", [](Bitmap& b) { b.canvas().pen.width = 3; b.canvas().move_to(-100000, 40); b.canvas().line_to(50, 40); }},
        {"a filled box", [](Bitmap& b) { b.canvas().fill_rect({30, 20, 60, 50}); }},
        {"a box with a wide pen", [](Bitmap& b) { b.canvas().pen.width = 7; b.canvas().rectangle(30, 20, 60, 50); }},
        {"a hollow dotted box", [](Bitmap& b) {
             b.canvas().pen.style = PenStyle::Dot;
             b.canvas().brush.style = BrushStyle::Clear;
             b.canvas().rectangle(10, 10, 80, 60);
         }},
        {"an ellipse", [](Bitmap& b) { b.canvas().pen.width = 4; b.canvas().ellipse(15, 10, 85, 70); }},
        {"an arc", [](Bitmap& b) { b.canvas().arc(15, 10, 85, 70, 85, 40, 15, 40); }},
        {"a polygon", [&](Bitmap& b) { b.canvas().pen.width = 5; b.canvas().polygon(quad); }},
        {"a polyline", [&](Bitmap& b) { b.canvas().polyline(quad); }},
        {"text", [](Bitmap& b) { b.canvas().text_out(20, 30, "滴定管 Ag+ Wj"); }},
        {"clipped text", [](Bitmap& b) { b.canvas().text_rect({20, 20, 60, 40}, 10, 15, "锥形瓶 Wg"); }},
        {"a picture", [&](Bitmap& b) { b.canvas().draw(50, 40, pic); }},
        {"a picture without white", [&](Bitmap& b) { b.canvas().draw_transparent(-3, -2, pic, kWhite); }},
        {"a stretched copy", [&](Bitmap& b) { b.canvas().copy_rect({40, 30, 70, 50}, pic, {0, 0, 9, 7}); }},
        {"a copy within itself", [](Bitmap& b) {
             b.canvas().fill_rect({0, 0, 5, 5});
             // The small block filled first is red as well, so the counted area has to take in
             // both the block and its enlarged copy.
             b.canvas().copy_rect({60, 60, 70, 70}, b, {0, 0, 5, 5});
         }},
        {"rows written directly", [](Bitmap& b) { b.row(70)[90] = to_pixel(kRed); }},
    };
    for (const Drawing& d : cases) {
        Bitmap b(100, 80);
        // Grounding comes first so that the count starts empty and holds nothing but the drawing
        // under test.
        b.ground(kWhite);
        EXPECT_TRUE(b.painted().empty()) << d.what;
        b.canvas().pen.color = kBlack;
        b.canvas().brush.color = kRed;
        d.draw(b);
        const LabRect p = b.painted();
        int outside = 0, inside = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                // Only pixels that changed colour are judged. The counted area may be larger than
                // the ink, but no ink may lie outside it.
                if (b.pixel(x, y) == kWhite)
                    continue;
                const bool in = x >= p.left && x < p.right && y >= p.top && y < p.bottom;
                ++(in ? inside : outside);
            }
        // Guards against a case that draws nothing and would pass the outside check for that
        // reason alone.
        EXPECT_GT(inside, 0) << d.what;
        EXPECT_EQ(outside, 0) << d.what << ": drawn outside " << p.left << "," << p.top << " " << p.right << "," << p.bottom;

        // Grounded again: that part painted, the whole bitmap white.
        EXPECT_EQ(b.ground(kWhite), p) << d.what;
        EXPECT_EQ(Count(b, kWhite), 100 * 80) << d.what;
        EXPECT_TRUE(b.ground(kWhite).empty()) << d.what << ": nothing drawn since";
        // A new colour cannot reuse the old ground, so the whole bitmap is painted although
        // nothing was drawn since. This check has to come last, because it leaves the bitmap red.
        EXPECT_EQ(b.ground(kRed), (LabRect{0, 0, 100, 80})) << d.what << ": another colour, the whole";
    }
}

} // namespace
} // namespace tesmora::lab
