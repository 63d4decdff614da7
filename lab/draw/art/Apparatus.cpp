#include "lab/draw/art/Apparatus.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tesmora::lab::art {

namespace {

// A symmetric outline from its left half: an open path from the top of the
// centre line round the left side to the bottom of the centre line.
QPainterPath Mirror(const QPainterPath& half)
{
    QPainterPath full = half;
    full.connectPath(QTransform::fromScale(-1, 1).map(half).toReversed());
    full.closeSubpath();
    return full;
}

// A 1-pixel graduation mark on the row where the liquid's surface stands when
// its column is `column` pixels high in a picture `height` pixels high.
double MarkRow(double column, int height)
{
    return std::floor(height - column) - height / 2;
}

} // namespace

// ---------------------------------------------------------------- test tube

Drawing TestTube()
{
    // 96 long, 14 across, walls 1.5, a thickened rim. The mouth is the
    // stopper rectangle (-7, -48, 7, -38).
    constexpr double top = -48, bottom = 48, half = 7, bore = 5.5, rim = 7;
    Drawing d;
    d.lip = {-rim, top};
    d.draw = [](Sketch& s) {
        QPainterPath outer;
        outer.moveTo(-half, top + 1.5);
        outer.lineTo(-half, bottom - half);
        outer.arcTo(QRectF(-half, bottom - 2 * half, 2 * half, 2 * half), 180, 180);
        outer.lineTo(half, top + 1.5);
        outer.closeSubpath();
        outer = outer.united(RoundRectPath(-rim, top, rim, top + 2, 0.8));
        QPainterPath cavity;
        cavity.moveTo(-bore + 0.5, top);
        cavity.lineTo(-bore, top + 2);
        cavity.lineTo(-bore, bottom - half);
        cavity.arcTo(QRectF(-bore, bottom - half - bore, 2 * bore, 2 * bore), 180, 180);
        cavity.lineTo(bore, top + 2);
        cavity.lineTo(bore - 0.5, top);
        cavity.closeSubpath();
        s.Vessel(outer, cavity);
    };
    return d;
}

// ------------------------------------------------------------------- beaker

namespace {

struct BeakerShape {
    int height;                  // picture height; the mouth is its top row
    double left, right;          // outer walls
    double spout;                // x of the spout's tip
    int marks;                   // graduation steps between bottom and brim
    int step;                    // millilitres per labelled step
};

BeakerShape BeakerOf(int ml)
{
    switch (ml) {
    case 200: return {58, -21, 26, -24, 4, 50};
    case 500: return {82, -32, 36, -35, 5, 100};
    default: return {46, -15, 19, -18, 5, 20};
    }
}

} // namespace

Drawing Beaker(int ml)
{
    const BeakerShape b = BeakerOf(ml);
    const double top = -b.height / 2.0, bottom = b.height / 2.0, wall = 2, r = 4;
    Drawing d;
    d.lip = {b.spout, top};
    d.draw = [b, top, bottom, wall, r](Sketch& s) {
        QPainterPath outer;
        outer.moveTo(b.spout, top);
        outer.lineTo(b.right - 0.8, top);
        outer.quadTo(b.right, top, b.right, top + 1);
        outer.lineTo(b.right, bottom - r);
        outer.quadTo(b.right, bottom, b.right - r, bottom);
        outer.lineTo(b.left + r, bottom);
        outer.quadTo(b.left, bottom, b.left, bottom - r);
        outer.lineTo(b.left, top + 7);
        outer.quadTo(b.left - 0.3, top + 2.5, b.spout, top + 1.3);
        outer.closeSubpath();
        QPainterPath cavity;
        const double l = b.left + wall, rt = b.right - wall, bt = bottom - wall;
        cavity.moveTo(l, top + 7.5);
        cavity.quadTo(l - 0.3, top + 2.2, b.spout + 2.4, top);
        cavity.lineTo(rt, top);
        cavity.lineTo(rt, bt - r + 1);
        cavity.quadTo(rt, bt, rt - r + 1, bt);
        cavity.lineTo(l + r - 1, bt);
        cavity.quadTo(l, bt, l, bt - r + 1);
        cavity.closeSubpath();
        s.Vessel(outer, cavity);
        // Graduations on the right: a long mark with its number at every
        // step, a short one halfway.
        for (int i = 1; i < 2 * b.marks; ++i) {
            const double y = MarkRow(b.height * double(i) / (2 * b.marks) + 0.5, b.height);
            const bool major = i % 2 == 0;
            s.MarkLine({rt - (major ? 8 : 4), y + 0.5}, {rt - 1, y + 0.5}, 1.0);
            if (major) {
                const std::string n = std::to_string(b.step * i / 2);
                s.Digits({rt - 10 - 4.0 * n.size(), y - 2}, n);
            }
        }
    };
    return d;
}

// ----------------------------------------------------------- conical flask

Drawing ConicalFlask(int ml)
{
    struct Shape {
        int height;
        double rim, neck, bore, shoulder, flare, widest;
    };
    const Shape f = ml == 250 ? Shape{76, 10, 9, 7, -20, 29, 28.5} : Shape{58, 8, 7, 5, -14, 21, 21};
    const double top = -f.height / 2.0, bottom = f.height / 2.0;
    Drawing d;
    d.lip = {-f.rim, top};
    d.draw = [f, top, bottom, ml](Sketch& s) {
        const double corner = f.height * 0.11;
        QPainterPath half;
        half.moveTo(0, top + 1);
        half.lineTo(-f.neck, top + 1);
        half.lineTo(-f.neck, f.shoulder);
        half.lineTo(-f.widest, f.flare);
        half.quadTo(-f.widest - 0.4, bottom, -f.widest + corner, bottom);
        half.lineTo(0, bottom);
        QPainterPath outer = Mirror(half).united(RoundRectPath(-f.rim, top, f.rim, top + 2.5, 1));
        QPainterPath in;
        in.moveTo(0, top);
        in.lineTo(-f.bore, top);
        in.lineTo(-f.bore, f.shoulder + 1);
        in.lineTo(-(f.widest - 2), f.flare + 0.5);
        in.quadTo(-(f.widest - 2.3), bottom - 2, -(f.widest - 2) + corner - 1, bottom - 2);
        in.lineTo(0, bottom - 2);
        s.Vessel(outer, Mirror(in));
        // Approximate volume marks at a quarter, a half and three quarters,
        // the half labelled, where the liquid's cone standing on the floor
        // (2 thick) reaches.
        const double x0 = f.bore * 0.2, major = f.bore * 1.3, minor = f.bore * 0.8;
        for (int q = 1; q <= 3; ++q) {
            const double y = MarkRow(2 + (f.height - 2) * (1 - std::cbrt(1.0 - q / 4.0)), f.height);
            s.MarkLine({x0, y + 0.5}, {x0 + (q == 2 ? major : minor), y + 0.5}, 1.0);
            if (q == 2) {
                const std::string n = std::to_string(ml / 2);
                s.Digits({x0 - 2 - 4.0 * n.size(), y - 2}, n);
            }
        }
    };
    return d;
}

// ------------------------------------------------------------ round flasks

Drawing RoundFlask()
{
    // 46 x 90: mouth (-6, -45, 7, -35); a bulb of 45 on a long neck.
    Drawing d;
    d.lip = {-7.5, -45};
    d.draw = [](Sketch& s) {
        const QPainterPath outer = RoundRectPath(-7.5, -45, 7.5, -42.5, 1)
                                       .united(RectPath(-6.5, -43, 6.5, 5))
                                       .united(EllipsePath(-22.5, 0, 22.5, 45));
        const QPainterPath cavity = RectPath(-4.5, -45, 4.5, 5).united(EllipsePath(-20.5, 2, 20.5, 43));
        s.Vessel(outer, cavity);
        s.Glint(QRectF(-15, 7, 9, 9));
    };
    return d;
}

Drawing FlatFlask()
{
    // 44 x 86: mouth (-6, -43, 8, -33); a bulb flattened into a base.
    Drawing d;
    d.lip = {-7.5, -43};
    d.draw = [](Sketch& s) {
        const QPainterPath outer = RoundRectPath(-7.5, -43, 7.5, -40.5, 1)
                                       .united(RectPath(-6.5, -41, 6.5, 6))
                                       .united(EllipsePath(-21.5, 1.5, 21.5, 44.5).intersected(RectPath(-30, -50, 30, 43)));
        const QPainterPath cavity = RectPath(-4.5, -43, 4.5, 6).united(
            EllipsePath(-19.5, 3.5, 19.5, 42.5).intersected(RectPath(-30, -50, 30, 41)));
        s.Vessel(outer, cavity);
        s.Glint(QRectF(-14, 8, 9, 9));
    };
    return d;
}

// ---------------------------------------------------------- hard glass tube

Drawing HardGlassTube(double length)
{
    const double half = length / 2;
    Drawing d;
    d.lip = {-half, -8};
    d.draw = [half](Sketch& s) {
        // 16 across with walls of 1: the bore is 14.
        // Fire-polished ends, a little rounded.
        const QPainterPath outer = RoundRectPath(-half, -8, half, 8, 3.5);
        s.Vessel(outer, RectPath(-half, -7, half, 7), GlassTint::Clear, Across::Height);
    };
    return d;
}

// ------------------------------------------------------------------ gas jar

Drawing GasJar()
{
    // 40 x 62: ground rim, short neck, thick base; mouth (-9, -31, 9, -21).
    Drawing d;
    d.lip = {-11, -31};
    d.draw = [](Sketch& s) {
        QPainterPath half;
        half.moveTo(0, -29);
        half.lineTo(-10, -29);
        half.lineTo(-10, -17.5);
        half.cubicTo(-10, -14.5, -19.5, -16, -19.5, -12);
        half.lineTo(-19.5, 28);
        half.quadTo(-19.5, 31, -16.5, 31);
        half.lineTo(0, 31);
        const QPainterPath outer = Mirror(half).united(RoundRectPath(-11, -31, 11, -28, 0.8));
        QPainterPath in;
        in.moveTo(0, -31);
        in.lineTo(-8, -31);
        in.lineTo(-8, -17.5);
        in.cubicTo(-8, -15.5, -17.5, -15.5, -17.5, -12);
        in.lineTo(-17.5, 22.5);
        in.quadTo(-17.5, 24, -16, 24);
        in.lineTo(0, 24);
        s.Vessel(outer, Mirror(in));
    };
    return d;
}

// ------------------------------------------------------------------- U tube

Drawing UTube()
{
    // 46 x 86: arms 13 across (bores 11) at -23..-10 and 10..23, their tops
    // fire-polished round.
    Drawing d;
    d.lip = {-23, -43};
    d.draw = [](Sketch& s) {
        const QPainterPath upper = RectPath(-30, -50, 30, 20), lower = RectPath(-30, 20, 30, 50);
        const QPainterPath outer =
            RoundRectPath(-23, -43, -10, 24, 3.5)
                .united(RoundRectPath(10, -43, 23, 24, 3.5))
                .intersected(upper)
                .united(EllipsePath(-23, -3, 23, 43).subtracted(EllipsePath(-10, 10, 10, 30)).intersected(lower));
        const QPainterPath cavity =
            RectPath(-22, -43, -11, 20)
                .united(RectPath(11, -43, 22, 20))
                .united(EllipsePath(-22, -2, 22, 42).subtracted(EllipsePath(-11, 9, 11, 31)).intersected(lower));
        s.Vessel(outer, cavity);
    };
    return d;
}

// ------------------------------------------------------- evaporating dish

Drawing EvaporatingDish()
{
    // 40 x 16: a glazed porcelain bowl with a rolled rim.
    Drawing d;
    d.lip = {-19, -8};
    d.draw = [](Sketch& s) {
        const QPainterPath outer = EllipsePath(-19, -22, 19, 8)
                                       .intersected(RectPath(-21, -7, 21, 9))
                                       .united(RoundRectPath(-19, -8, 19, -5.5, 1.2));
        const QPainterPath cavity = EllipsePath(-16.5, -19.5, 16.5, 5.5).intersected(RectPath(-18, -8, 18, 6));
        s.Bowl(outer, cavity);
    };
    return d;
}

// ------------------------------------------------------------- reagent bottles

namespace {

// A reagent bottle 32 wide: a neck with a ground rim, shoulders falling from
// the neck's foot to the body, a thick base.
struct BottleShape {
    double top;                       // picture top (the rim's top)
    double rim, neck, bore;           // half widths
    double neckFoot;                  // where the shoulders start
    double shoulder, innerShoulder;   // where the body's straight sides start
    double pull;                      // how far down the shoulder's curve reaches from the neck
};

Drawing Bottle(const BottleShape& b, GlassTint tint)
{
    Drawing d;
    d.lip = {-b.rim, b.top};
    d.draw = [b, tint](Sketch& s) {
        const double bottom = -b.top;
        QPainterPath half;
        half.moveTo(0, b.top + 1);
        half.lineTo(-b.neck, b.top + 1);
        half.lineTo(-b.neck, b.neckFoot);
        half.cubicTo(-b.neck, b.neckFoot + b.pull, -15.5, b.shoulder - b.pull / 2, -15.5, b.shoulder);
        half.lineTo(-15.5, bottom - 4);
        half.quadTo(-15.5, bottom, -11.5, bottom);
        half.lineTo(0, bottom);
        const QPainterPath outer = Mirror(half).united(RoundRectPath(-b.rim, b.top, b.rim, b.top + 2, 0.8));
        QPainterPath in;
        in.moveTo(0, b.top);
        in.lineTo(-b.bore, b.top);
        in.lineTo(-b.bore, b.neckFoot);
        in.cubicTo(-b.bore, b.neckFoot + b.pull, -13.5, b.innerShoulder - b.pull / 2, -13.5, b.innerShoulder);
        in.lineTo(-13.5, bottom - 5);
        in.quadTo(-13.5, bottom - 3, -11.5, bottom - 3);
        in.lineTo(0, bottom - 3);
        s.Vessel(outer, Mirror(in), tint);
    };
    return d;
}

} // namespace

Drawing WideBottle(GlassTint tint)
{
    // 32 x 56: a wide, short neck and round shoulders; mouth (-8, -28, 8, -16).
    return Bottle({-28, 10, 9.5, 7.5, -17.5, -9.5, -8.5, 3.5}, tint);
}

Drawing NarrowBottle(GlassTint tint)
{
    // 32 x 58: a narrow neck and long sloping shoulders; mouth (-6, -29, 6, -18).
    return Bottle({-29, 7, 6.5, 5, -19.5, -4, -3, 7.5}, tint);
}

// ------------------------------------------------------------------ dropper

Drawing Dropper(int variant)
{
    // The glass holds a column of 54 rows below the bulb (rows H-54 .. H-1).
    struct Shape {
        double half;       // picture height / 2
        double glass, bore, bulb, collarTop;
    };
    const Shape p = variant == 1 ? Shape{44, 2.5, 1.0, 6, -14} : Shape{46, 3, 1.5, 7, -12};
    Drawing d;
    d.lip = {0, p.half};
    d.draw = [p](Sketch& s) {
        const double bottom = p.half, glassTop = p.collarTop + 1, shown = bottom - 54;
        QPainterPath glass;
        glass.moveTo(-p.glass, glassTop);
        glass.lineTo(-p.glass, bottom - 16);
        glass.cubicTo(-p.glass, bottom - 9, -1, bottom - 6, -1, bottom);
        glass.lineTo(1, bottom);
        glass.cubicTo(1, bottom - 6, p.glass, bottom - 9, p.glass, bottom - 16);
        glass.lineTo(p.glass, glassTop);
        glass.closeSubpath();
        QPainterPath bore;
        bore.moveTo(-p.bore, glassTop);
        bore.lineTo(-p.bore, bottom - 15);
        bore.cubicTo(-p.bore, bottom - 8, -0.6, bottom - 5, -0.6, bottom);
        bore.lineTo(0.6, bottom);
        bore.cubicTo(0.6, bottom - 5, p.bore, bottom - 8, p.bore, bottom - 15);
        bore.lineTo(p.bore, glassTop);
        bore.closeSubpath();
        s.Vessel(glass, bore);
        // The rubber bulb with its collar round the top of the glass.
        const double bulbTop = -p.half + 0.5;
        QPainterPath bulb = EllipsePath(-p.bulb, bulbTop, p.bulb, p.collarTop - 7)
                                .united(RoundRectPath(-p.bulb + 2.5, (bulbTop + p.collarTop) / 2, p.bulb - 2.5,
                                                      p.collarTop + 1, 2));
        s.Part(bulb, Stuff::RedRubber);
        s.Part(RoundRectPath(-p.bulb + 2, p.collarTop, p.bulb - 2, shown, 1.5), Stuff::RedRubber);
    };
    return d;
}

// ----------------------------------------------------------------- burettes

namespace {

// Graduations of a burette whose bore runs from `left` to `right`: one mark
// per millilitre, 4 rows apart, "0" at the top and "50" at the bottom.
void BuretteScale(Sketch& s, double left, double right, double digitsX)
{
    for (int k = 0; k <= 50; ++k) {
        const double y = 94 - 4.0 * k;
        const double len = k % 10 == 0 ? right - left : k % 5 == 0 ? (right - left) * 0.66 : (right - left) * 0.4;
        s.MarkLine({left, y + 0.5}, {left + len, y + 0.5}, 1.0);
        if (k % 10 == 0)
            s.Digits({digitsX, y - 2}, std::to_string(50 - k));
    }
}

} // namespace

Drawing AcidBurette()
{
    // 24 x 232. The tube stands 4 pixels left of the centre, where the tip
    // lets the liquid out; the stopcock's key sticks out to the right.
    Drawing d;
    d.lip = {-4, 116};
    d.draw = [](Sketch& s) {
        const QPainterPath outer =
            RectPath(-9, -114, 1, 97).united(RoundRectPath(-9.5, -116, 1.5, -113.5, 0.8));
        s.Vessel(outer, RectPath(-7, -116, -1, 94));
        QPainterPath tip;
        tip.moveTo(-7, 102);
        tip.lineTo(-7, 106);
        tip.cubicTo(-7, 110, -5.2, 112, -5.2, 116);
        tip.lineTo(-2.8, 116);
        tip.cubicTo(-2.8, 112, -1, 110, -1, 106);
        tip.lineTo(-1, 102);
        tip.closeSubpath();
        s.Glass(tip);
        s.Channel(RectPath(-4.6, 103, -3.4, 115.5));
        s.Glass(RoundRectPath(-11, 95, 3, 103, 3.5), GlassTint::Clear, Across::Height);
        s.Glass(PolygonPath({{2.5, 97}, {11.5, 95.5}, {11.5, 102.5}, {2.5, 101}}), GlassTint::Clear, Across::Height);
        s.MarkLine({-10, 99}, {2, 99}, 0.8);
        BuretteScale(s, -7, -1, 3);
    };
    return d;
}

Drawing BaseBurette()
{
    // 24 x 232: the glass tube ends in a rubber tube with a glass bead and a
    // glass jet, on the centre line.
    Drawing d;
    d.lip = {0, 116};
    d.draw = [](Sketch& s) {
        const QPainterPath outer = RectPath(-5, -114, 5, 98).united(RoundRectPath(-5.5, -116, 5.5, -113.5, 0.8));
        s.Vessel(outer, RectPath(-3, -116, 3, 94));
        QPainterPath jet;
        jet.moveTo(-2.5, 105);
        jet.lineTo(-2.5, 109);
        jet.cubicTo(-2.5, 112, -1.2, 113, -1.2, 116);
        jet.lineTo(1.2, 116);
        jet.cubicTo(1.2, 113, 2.5, 112, 2.5, 109);
        jet.lineTo(2.5, 105);
        jet.closeSubpath();
        s.Glass(jet);
        s.Channel(RectPath(-0.6, 108, 0.6, 115.5));
        s.Part(RoundRectPath(-3.5, 96, 3.5, 109, 1.5).united(EllipsePath(-5, 98, 5, 106)), Stuff::Rubber);
        s.Glass(EllipsePath(-2.8, 99.5, 2.8, 104.5));
        BuretteScale(s, -3, 3, 5);
    };
    return d;
}

// ------------------------------------------------------------------ funnels

Drawing Funnel(bool filterPaper)
{
    // 44 x 58: the cone's apex at the centre, a stem of 30 rows cut slant.
    Drawing d;
    d.lip = {0, 29};
    d.draw = [filterPaper](Sketch& s) {
        const QPainterPath outer = PolygonPath({{-21, -28}, {21, -28}, {3, -1}, {3, 26}, {-3, 29}, {-3, -1}})
                                       .united(RoundRectPath(-21, -29, 21, -26.5, 1));
        const QPainterPath cone = PolygonPath({{-19.3, -29}, {19.3, -29}, {1.2, -1.5}, {-1.2, -1.5}});
        s.Vessel(outer, cone);
        s.Channel(PolygonPath({{-1.1, -1.5}, {1.1, -1.5}, {1.1, 26.5}, {-1.1, 27.6}}));
        if (filterPaper) {
            s.Part(PolygonPath({{-17.5, -27.2}, {17.5, -27.2}, {0.9, -3.5}, {-0.9, -3.5}}), Stuff::Paper);
            s.Wire(PolygonPath({{-6.5, -27}, {-0.4, -4}}), 0.7, QColor(196, 190, 172), QColor(150, 150, 150));
        }
    };
    return d;
}

Drawing LongFunnel()
{
    // 28 x 100: a cone over a stem of 77 rows.
    Drawing d;
    d.lip = {0, 50};
    d.draw = [](Sketch& s) {
        const QPainterPath outer = PolygonPath({{-12.8, -48}, {12.8, -48}, {2.5, -27}, {2.5, 48.5}, {-2.5, 50}, {-2.5, -27}})
                                       .united(RoundRectPath(-13, -50, 13, -47.5, 1));
        s.Vessel(outer, PolygonPath({{-11, -50}, {11, -50}, {1, -27.5}, {-1, -27.5}}));
        s.Channel(PolygonPath({{-1, -27.5}, {1, -27.5}, {1, 48.6}, {-1, 49.2}}));
    };
    return d;
}

Drawing SeparatoryFunnel()
{
    // 36 x 120: stopper, pear-shaped bulb, stopcock 77 rows above the
    // bottom, stem of 71 rows.
    Drawing d;
    d.lip = {0, 60};
    d.draw = [](Sketch& s) {
        QPainterPath half;
        half.moveTo(0, -17);
        half.lineTo(-3, -17);
        half.cubicTo(-9, -21, -16.5, -28, -16.5, -35);
        half.cubicTo(-16.5, -41, -11, -45.5, -5.5, -46.5);
        half.lineTo(-5.5, -52);
        half.lineTo(0, -52);
        const QPainterPath outer = Mirror(half).united(RoundRectPath(-6.5, -53.5, 6.5, -51, 0.8));
        QPainterPath in;
        in.moveTo(0, -17);
        in.lineTo(-1.5, -17);
        in.cubicTo(-7.5, -21.5, -14.5, -28, -14.5, -35);
        in.cubicTo(-14.5, -40, -9.5, -43.5, -3.5, -44.5);
        in.lineTo(-3.5, -53.5);
        in.lineTo(0, -53.5);
        s.Vessel(outer, Mirror(in));
        s.Glint(QRectF(-12, -41, 7, 8));
        // Stem, stopcock and key.
        s.Glass(PolygonPath({{-2.5, -12}, {2.5, -12}, {2.5, 57}, {-2.5, 60}}));
        s.Channel(PolygonPath({{-0.8, -12}, {0.8, -12}, {0.8, 57.5}, {-0.8, 58.5}}));
        s.Glass(RoundRectPath(-7, -17, 7, -10.5, 3), GlassTint::Clear, Across::Height);
        s.Glass(PolygonPath({{6.5, -15.5}, {16, -17}, {16, -10.5}, {6.5, -12}}), GlassTint::Clear, Across::Height);
        s.MarkLine({-8, -13.75}, {6, -13.75}, 0.8);
        // The ground stopper.
        s.Glass(RoundRectPath(-4, -56, 4, -49, 1));
        s.Glass(EllipsePath(-5.5, -60, 5.5, -54.5));
    };
    return d;
}

// -------------------------------------------------------------- water trough

Drawing Trough()
{
    // 160 x 64: a glass tank with a thick base.
    Drawing d;
    d.lip = {-79, -32};
    d.draw = [](Sketch& s) {
        QPainterPath outer;
        outer.moveTo(-78.5, -29);
        outer.lineTo(-78.5, 28);
        outer.quadTo(-78.5, 32, -74.5, 32);
        outer.lineTo(74.5, 32);
        outer.quadTo(78.5, 32, 78.5, 28);
        outer.lineTo(78.5, -29);
        outer.closeSubpath();
        outer = outer.united(RoundRectPath(-79, -32, 79, -28.5, 1));
        s.Vessel(outer, RoundRectPath(-75.5, -32, 75.5, 28.5, 2));
    };
    return d;
}

// ------------------------------------------------------------------ stands

Drawing Stand(int variant)
{
    const double half = kStandWidth[variant] / 2.0;
    // The rod: at the left of the front-view stand (variant 0), behind the
    // clamp of the side-view stand (variant 1).
    const double rodLeft = variant == 0 ? -48 : -1;
    Drawing d;
    d.draw = [half, rodLeft](Sketch& s) {
        s.Part(RoundRectPath(rodLeft, -113, rodLeft + 5, 109, 2.5), Stuff::Iron);
        s.Part(RoundRectPath(rodLeft - 3, 103, rodLeft + 8, 108.5, 1), Stuff::Iron, Across::Height);
        const double bottom = kStandHeight / 2.0;
        s.Part(RoundRectPath(-half + 1, bottom - kStandBase, half - 1, bottom, 2), Stuff::Iron, Across::Height);
        s.Wire(PolygonPath({{-half + 2.5, bottom - kStandBase + 1.5}, {half - 2.5, bottom - kStandBase + 1.5}}), 0.8,
               QColor(196, 198, 204), QColor(255, 255, 255));
    };
    return d;
}

Drawing StandClamp(int variant)
{
    Drawing d;
    if (variant == 0) {
        // 78 x 16, placed 1 pixel right of the stand's left edge: a boss on
        // the rod, an arm, and two cork-lined jaws round a neck at column 61.
        d.draw = [](Sketch& s) {
            s.Part(RectPath(15, 6.5, 52, 9.5), Stuff::Iron, Across::Height);
            s.Part(RoundRectPath(3, 1, 15.5, 15, 2), Stuff::Iron);
            s.Part(RoundRectPath(0, 6, 3.5, 10, 1), Stuff::Brass, Across::Height);
            s.Part(EllipsePath(7, 6, 11, 10), Stuff::Brass);
            const QPainterPath u = EllipsePath(50, 3, 72, 15.5)
                                       .subtracted(EllipsePath(52.5, 2, 69.5, 13.3))
                                       .intersected(RectPath(49, 9, 73, 16));
            s.Part(u, Stuff::Iron, Across::Height);
            s.Part(RoundRectPath(50, 1, 54.5, 12, 1.5), Stuff::Iron);
            s.Part(RoundRectPath(67.5, 1, 72, 12, 1.5), Stuff::Iron);
            s.Part(RectPath(53, 2, 54.5, 11), Stuff::Cork);
            s.Part(RectPath(67.5, 2, 69, 11), Stuff::Cork);
            s.Part(RectPath(72, 5.5, 75.5, 7.5), Stuff::Iron, Across::Height);
            s.Part(RoundRectPath(75, 3, 77.5, 10, 1), Stuff::Brass);
        };
    } else {
        // 18 x 23, seen end on: the jaws close above and below a lying tube
        // whose axis is row 11.5, column 9.
        d.draw = [](Sketch& s) {
            s.Part(RoundRectPath(0.5, 0.5, 17, 22.5, 2.5).subtracted(RectPath(3.5, 3, 20, 20)), Stuff::Iron);
            s.Part(RectPath(3.5, 3, 15.5, 4), Stuff::Cork, Across::Height);
            s.Part(RectPath(3.5, 19, 15.5, 20), Stuff::Cork, Across::Height);
            s.Part(EllipsePath(0.4, 9.5, 3.1, 13.5), Stuff::Brass);
        };
    }
    return d;
}

Drawing StandRing(int variant)
{
    Drawing d;
    if (variant == 0) {
        // 88 x 12, placed like the clamp: a boss on the rod, an arm, and the
        // ring seen nearly edge on, centred on the stand with its surface on
        // row 6.
        d.draw = [](Sketch& s) {
            s.Part(RectPath(14, 5, 31, 7.5), Stuff::Iron, Across::Height);
            s.Part(RoundRectPath(3, 0.5, 14.5, 11.5, 2), Stuff::Iron);
            s.Part(RoundRectPath(0, 5, 3.5, 7.5, 0.8), Stuff::Brass, Across::Height);
            const double c = 54, r = kRingRadius[0];
            s.Part(EllipsePath(c - r, 3, c + r, 9.5).subtracted(EllipsePath(c - r + 2.5, 4.6, c + r - 2.5, 8)),
                   Stuff::Iron, Across::Height);
        };
    } else {
        // 48 x 12, 4 pixels right of the stand's left edge: the ring points
        // at the viewer, its boss behind it on the rod.
        d.draw = [](Sketch& s) {
            s.Part(RoundRectPath(20.5, 0.5, 29.5, 5, 1.2), Stuff::Iron);
            const double c = 24, r = kRingRadius[1];
            s.Part(EllipsePath(c - r, 3, c + r, 9.5).subtracted(EllipsePath(c - r + 2.5, 4.6, c + r - 2.5, 8)),
                   Stuff::Iron, Across::Height);
        };
    }
    return d;
}

Drawing Gauze(int variant)
{
    // A square of wire gauze seen nearly edge on; what stands on it rests on
    // its top row. 60 x 5 (variant 0) or 44 x 5.
    const double w = variant == 0 ? 60 : 44;
    Drawing d;
    d.draw = [w](Sketch& s) {
        const QPainterPath slab = PolygonPath({{2.5, 0}, {w - 2.5, 0}, {w - 1, 3.5}, {1, 3.5}});
        s.Part(slab, Stuff::Ceramic, Across::Height);
        s.Mesh(slab, 2.0);
        s.Part(EllipsePath(w * 0.27, 0.4, w * 0.73, 3.2), Stuff::Ceramic, Across::Height);
        s.Part(RectPath(1, 3.5, w - 1, 4.6), Stuff::Iron, Across::Height);
    };
    return d;
}

// ---------------------------------------------------------------------- lamp

Drawing Lamp()
{
    // 48 x 72: a squat glass body with a short neck, a porcelain wick holder
    // and the wick, whose top is 17 rows above the centre where the flame
    // stands; the cap sits over the neck (see LampCap). Standing on an iron
    // stand's base, its flame reaches the gauze and a tube in the clamp at
    // their usual heights.
    Drawing d;
    d.draw = [](Sketch& s) {
        QPainterPath half;
        half.moveTo(0, -8);
        half.lineTo(-6.5, -8);
        half.lineTo(-6.5, -5);
        half.cubicTo(-15, -4.5, -22.5, 2, -22.5, 13);
        half.cubicTo(-22.5, 24, -21, 32, -17.5, 36);
        half.lineTo(0, 36);
        QPainterPath in;
        in.moveTo(0, -8);
        in.lineTo(-4.5, -8);
        in.lineTo(-4.5, -3.5);
        in.cubicTo(-14, -3, -20.5, 3, -20.5, 13);
        in.cubicTo(-20.5, 23, -19.2, 30.5, -16.5, 33.5);
        in.lineTo(0, 33.5);
        const QPainterPath inside = Mirror(in);
        s.Vessel(Mirror(half), inside);
        s.Part(inside.intersected(RectPath(-30, 14, 30, 40)), Stuff::Alcohol);
        s.Wire(PolygonPath({{-20.2, 14}, {20.2, 14}}), 0.8, QColor(140, 168, 192), QColor(120, 120, 120));
        s.Glint(QRectF(-17, 1, 8, 11));
        // The wick holder: a porcelain tube with a flange on the neck.
        s.Part(RectPath(-3.5, -13, 3.5, -6), Stuff::Porcelain);
        s.Part(RoundRectPath(-7, -9, 7, -6.5, 1), Stuff::Porcelain, Across::Height);
        s.Part(RoundRectPath(-2.2, -17.5, 2.2, -12.5, 1.2), Stuff::Wick);
        s.Part(EllipsePath(-1.8, -18, 1.8, -16), Stuff::Rubber);
    };
    return d;
}

Drawing LampCap()
{
    // 16 x 28: a glass hood, drawn at the lamp's top 16 pixels in from its
    // left edge; it rests on the collar's flange.
    Drawing d;
    d.draw = [](Sketch& s) {
        QPainterPath outer;
        outer.moveTo(-7, 27.5);
        outer.lineTo(-6.5, 10);
        outer.cubicTo(-6.5, 2, -4, 0.5, 0, 0.5);
        outer.cubicTo(4, 0.5, 6.5, 2, 6.5, 10);
        outer.lineTo(7, 27.5);
        outer.closeSubpath();
        QPainterPath in;
        in.moveTo(-5.5, 27.5);
        in.lineTo(-5, 10);
        in.cubicTo(-5, 3.5, -3, 2, 0, 2);
        in.cubicTo(3, 2, 5, 3.5, 5, 10);
        in.lineTo(5.5, 27.5);
        in.closeSubpath();
        s.Vessel(outer, in);
        s.Glint(QRectF(-5, 3, 4, 9));
    };
    return d;
}

// ------------------------------------------------------------- thermometer

Drawing Thermometer()
{
    // 14 x 132: the bulb at the bottom; the column rises from 8 rows above
    // the bottom on the centre column, 0 degrees 15 rows and 100 degrees
    // 115 rows above the bottom.
    Drawing d;
    d.draw = [](Sketch& s) {
        const QPainterPath glass = RoundRectPath(-3, -65, 4, 60, 3.5).united(EllipsePath(-3.5, 55.5, 4.5, 66));
        s.Glass(glass);
        s.Channel(RectPath(0, -60, 1, 57));
        s.Part(EllipsePath(-2.5, 56.5, 3.5, 65), Stuff::RedLiquid);
        s.Part(RectPath(0, 55, 1, 58), Stuff::RedLiquid);
        for (int t = 0; t <= 110; t += 5) {
            const double y = 66 - 15 - t;
            s.MarkLine({1.5, y + 0.5}, {t % 10 == 0 ? (t % 50 == 0 ? 4.5 : 3.8) : 2.8, y + 0.5}, 1.0);
        }
    };
    return d;
}

// ---------------------------------------------------------------- glass rods

Drawing Rod()
{
    // 6 x 124: an upright rod from the top row to the bottom row.
    Drawing d;
    d.draw = [](Sketch& s) { s.Glass(RoundRectPath(-2, -61.5, 2, 61.5, 2)); };
    return d;
}

Drawing SlantedRod()
{
    // 44 x 116: the rod leans 20 degrees from the vertical, its upper end at
    // the top left, its lower end at the bottom right.
    Drawing d;
    d.draw = [](Sketch& s) { s.Glass(SegmentPath({-19.6, -55.5}, {19.6, 55.5}, 4.0)); };
    return d;
}

} // namespace tesmora::lab::art
