/*
 * Paints vessels, materials and marks onto a borrowed image, giving the same call a different
 * result for the shaded, line-art and mask passes. The public methods choose by pass, then build
 * on a few private fills: lit gradient, outline, edge, hatching and plain white. Painting is
 * strictly in call order, and the painter keeps its transform and pen between calls. Order matters
 * most in the mask: a vessel blackens its cavity, and parts, glass and marks drawn later whiten
 * what they cover. The free path functions at the end supply shapes in the drawing's own
 * coordinates.
 */
#include "lab/draw/art/Sketch.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QPainterPathStroker>

#include <array>
#include <cmath>

namespace tesmora::lab::art {

namespace {

// Shaded colours: gradient stops from the lit side to the shadow side.
constexpr std::array<QRgb, 5> kClearInside = {qRgb(221, 232, 240), qRgb(241, 246, 250), qRgb(232, 240, 246),
                                              qRgb(218, 229, 238), qRgb(203, 217, 229)};
// Walls and solid glass have four stops, cavities five. Vessel, Glass and Channel copy them with
// fixed loop counts, so a change in length here needs the same change there.
constexpr std::array<QRgb, 4> kClearWall = {qRgb(156, 180, 198), qRgb(172, 194, 211), qRgb(132, 158, 179),
                                            qRgb(92, 117, 141)};
constexpr std::array<QRgb, 4> kClearSolid = {qRgb(198, 214, 227), qRgb(228, 237, 244), qRgb(182, 201, 217),
                                             qRgb(136, 160, 181)};
constexpr QRgb kClearEdge = qRgb(62, 84, 106);

constexpr std::array<QRgb, 5> kAmberInside = {qRgb(196, 134, 70), qRgb(222, 170, 104), qRgb(188, 122, 58),
                                              qRgb(166, 102, 44), qRgb(140, 80, 32)};
constexpr std::array<QRgb, 4> kAmberWall = {qRgb(140, 82, 36), qRgb(162, 100, 48), qRgb(114, 64, 26),
                                            qRgb(78, 42, 16)};
constexpr std::array<QRgb, 4> kAmberSolid = {qRgb(170, 108, 52), qRgb(200, 142, 80), qRgb(142, 86, 38),
                                             qRgb(100, 58, 22)};
constexpr QRgb kAmberEdge = qRgb(58, 30, 10);

// Ink of the marks.
constexpr QRgb kShadedInk = qRgb(44, 56, 72);

// Part copies exactly four stops and passes spacing and cross on to Hatch. A hatch of 0 works as
// "none" because qRgb sets the alpha byte, so even black ink would be nonzero.
struct StuffLook {
    std::array<QRgb, 4> stops;
    QRgb edge;
    QRgb hatch;       // line-art hatching; 0 for none
    double spacing;   // of the hatching
    bool cross;
};

StuffLook LookOf(Stuff s)
{
    switch (s) {
    case Stuff::Iron:
        return {{qRgb(178, 180, 186), qRgb(140, 142, 150), qRgb(94, 96, 104), qRgb(54, 56, 62)},
                qRgb(30, 31, 36), qRgb(120, 120, 120), 3.0, false};
    case Stuff::Rubber:
        return {{qRgb(112, 112, 114), qRgb(72, 72, 74), qRgb(44, 44, 46), qRgb(24, 24, 26)},
                qRgb(10, 10, 10), qRgb(70, 70, 70), 2.0, true};
    case Stuff::RedRubber:
        return {{qRgb(238, 124, 104), qRgb(208, 68, 54), qRgb(162, 36, 30), qRgb(108, 20, 18)},
                qRgb(78, 14, 12), qRgb(100, 100, 100), 2.5, false};
    case Stuff::Porcelain:
        return {{qRgb(253, 252, 247), qRgb(244, 241, 232), qRgb(226, 221, 208), qRgb(196, 188, 172)},
                qRgb(136, 124, 106), 0, 0, false};
    case Stuff::Wick:
        return {{qRgb(244, 238, 222), qRgb(226, 216, 194), qRgb(200, 188, 160), qRgb(168, 154, 126)},
                qRgb(118, 106, 84), qRgb(150, 150, 150), 2.0, false};
    case Stuff::Paper:
        return {{qRgb(250, 249, 242), qRgb(243, 241, 232), qRgb(236, 233, 222), qRgb(224, 220, 206)},
                qRgb(172, 164, 146), 0, 0, false};
    case Stuff::Ceramic:
        return {{qRgb(242, 238, 230), qRgb(228, 222, 210), qRgb(212, 204, 190), qRgb(188, 180, 164)},
                qRgb(146, 136, 122), qRgb(170, 170, 170), 3.0, true};
    case Stuff::Cork:
        return {{qRgb(224, 186, 134), qRgb(204, 160, 104), qRgb(176, 128, 76), qRgb(138, 96, 54)},
                qRgb(96, 64, 34), qRgb(130, 130, 130), 3.0, false};
    case Stuff::RedLiquid:
        return {{qRgb(250, 112, 98), qRgb(228, 54, 46), qRgb(188, 26, 24), qRgb(140, 14, 14)},
                qRgb(100, 10, 10), qRgb(60, 60, 60), 1.5, false};
    case Stuff::Alcohol:
        return {{qRgb(220, 233, 242), qRgb(206, 223, 236), qRgb(190, 210, 226), qRgb(172, 194, 214)},
                qRgb(120, 146, 170), qRgb(190, 190, 190), 4.0, false};
    case Stuff::Brass:
        return {{qRgb(240, 216, 136), qRgb(212, 178, 86), qRgb(170, 132, 50), qRgb(118, 88, 30)},
                qRgb(78, 58, 18), qRgb(130, 130, 130), 3.0, false};
    }
    // Reached only by a value without a case above. A material added to Stuff but not here gets
    // all-zero fields: solid black when shaded, and a white shape with an outline but no hatching
    // in line art.
    return {};
}

// Runs along one axis of the shape's own rectangle, in drawing coordinates, so on a turned
// placement the light and shadow sides turn with the part.
QLinearGradient GradientAcross(const QRectF& r, Across across)
{
    return across == Across::Width ? QLinearGradient(r.left(), 0, r.right(), 0)
                                   : QLinearGradient(0, r.top(), 0, r.bottom());
}

} // namespace

// Holds the image by reference, so the image must outlive the sketch. A placement counts as
// upright up to TxScale, the last QTransform type before rotation, shear and projection.
Sketch::Sketch(QImage& image, Pass pass, const QTransform& place)
    : image_(image), pass_(pass), upright_(place.type() <= QTransform::TxScale)
{
    painter_.begin(&image_);
    // Smoothing would leave grey pixels along the mask's edges, where only pure black and pure
    // white may appear.
    painter_.setRenderHint(QPainter::Antialiasing, pass != Pass::Mask);
    painter_.setWorldTransform(place);
    // Shapes are filled without a border by default. Hatch sets a pen for its lines and restores
    // this state afterwards, which Glint's ellipse relies on.
    painter_.setPen(Qt::NoPen);
}

Sketch::~Sketch() { painter_.end(); }

// Spaces the stops evenly over the shape's bounding rectangle: five stops land at 0, 0.25, 0.5,
// 0.75 and 1. The count must be at least 2, or the division by count - 1 fails. For the walls of a
// vessel the rectangle spans both sides, so the left wall takes the first colours and the right
// wall the last.
void Sketch::FillLit(const QPainterPath& shape, const QColor* stops, int count, enum Across across)
{
    QLinearGradient g = GradientAcross(shape.boundingRect(), across);
    for (int i = 0; i < count; ++i)
        g.setColorAt(double(i) / (count - 1), stops[i]);
    painter_.fillPath(shape, g);
}

void Sketch::Outline(const QPainterPath& region, QColor ink)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2.0);
    stroker.setJoinStyle(Qt::MiterJoin);
    const QPainterPath band = region.intersected(stroker.createStroke(region));
    painter_.fillPath(band, ink);
}

void Sketch::Edge(const QPainterPath& shape, QColor ink)
{
    // A fine dark line just inside the shape, so that nothing spills over
    // the shape's bounds.
    QPainterPathStroker stroker;
    // Only the inner half survives the intersection, so the visible line is 0.65 units wide. The
    // alpha set next replaces whatever alpha the caller's ink had.
    stroker.setWidth(1.3);
    ink.setAlpha(200);
    painter_.fillPath(shape.intersected(stroker.createStroke(shape)), ink);
}

// Draws 45-degree lines clipped to the region, stepping along its top edge. The steps run over
// width plus height because each line slants left by the full height, and the lower right corner
// would otherwise stay empty. A region 10 wide and 20 high grows to 12 by 22, so at spacing 4 d
// runs from 0 to 32, giving nine lines. With cross set, mirrored lines are added.
void Sketch::Hatch(const QPainterPath& region, double spacing, QColor ink, bool cross)
{
    // Materials without hatching carry spacing 0, with which the loop below would never advance.
    if (spacing <= 0)
        return;
    // The clip and the pen are temporary; without the matching restore, later shapes would be cut
    // to this region.
    painter_.save();
    painter_.setClipPath(region, Qt::IntersectClip);
    painter_.setPen(QPen(ink, 0.7));
    const QRectF r = region.boundingRect().adjusted(-1, -1, 1, 1);
    const double span = r.width() + r.height();
    for (double d = 0; d <= span; d += spacing) {
        painter_.drawLine(QPointF(r.left() + d, r.top()), QPointF(r.left() + d - r.height(), r.bottom()));
        if (cross)
            painter_.drawLine(QPointF(r.right() - d, r.top()), QPointF(r.right() - d + r.height(), r.bottom()));
    }
    painter_.restore();
}

// In the mask this takes an area away from the contents, so it has to come after the Vessel or
// Bowl whose cavity it covers.
void Sketch::Hide(const QPainterPath& shape) { painter_.fillPath(shape, Qt::white); }

void Sketch::Vessel(const QPainterPath& outer, const QPainterPath& cavity, GlassTint tint, enum Across across)
{
    // The walls are whatever the cavity leaves of the outer shape, so outlining them in line art
    // traces the inner and the outer contour together.
    const QPainterPath walls = outer.subtracted(cavity);
    switch (pass_) {
    case Pass::Mask:
        painter_.fillPath(cavity, Qt::black);
        return;
    case Pass::LineArt: {
        Outline(walls, Qt::black);
        // A little hatching along the shadow side of the inside.
        const QRectF r = cavity.boundingRect();
        // The strip is the right fifth of the cavity's rectangle for an upright vessel, or the
        // bottom quarter for a lying one: a cavity 50 wide is hatched over its last 10.
        // Intersecting with the cavity follows its curved side.
        QPainterPath side;
        if (across == Across::Width)
            side.addRect(QRectF(r.right() - r.width() * 0.2, r.top(), r.width() * 0.2, r.height()));
        else
            side.addRect(QRectF(r.left(), r.bottom() - r.height() * 0.25, r.width(), r.height() * 0.25));
        Hatch(cavity.intersected(side), 4.0, QColor(185, 185, 185), false);
        if (tint == GlassTint::Amber)
            Hatch(cavity, 3.0, QColor(200, 200, 200), true);
        return;
    }
    case Pass::Shaded: break;
    }
    const bool amber = tint == GlassTint::Amber;
    QColor inside[5], wall[4];
    for (int i = 0; i < 5; ++i)
        inside[i] = QColor(amber ? kAmberInside[i] : kClearInside[i]);
    for (int i = 0; i < 4; ++i)
        wall[i] = QColor(amber ? kAmberWall[i] : kClearWall[i]);
    FillLit(walls, wall, 4, across);
    FillLit(cavity, inside, 5, across);
    // The highlight: a soft light stripe down the lit side of the inside.
    const QRectF r = cavity.boundingRect();
    // Starts 12% in from the lit side and is 9% wide, but at least 1 unit so that narrow tubes
    // keep it. A cavity 50 wide has its stripe from 6 to 10.5; one 8 wide would get 0.72 and is
    // raised to 1.
    QRectF stripe = across == Across::Width
                        ? QRectF(r.left() + r.width() * 0.12, r.top(), std::max(1.0, r.width() * 0.09), r.height())
                        : QRectF(r.left(), r.top() + r.height() * 0.12, r.width(), std::max(1.0, r.height() * 0.09));
    QPainterPath stripePath;
    stripePath.addRect(stripe);
    painter_.fillPath(cavity.intersected(stripePath), QColor(amber ? qRgba(240, 206, 156, 170) : qRgba(250, 252, 254, 190)));
    // Comes last, since the fills above would cover the line.
    Edge(outer, QColor(amber ? kAmberEdge : kClearEdge));
}

void Sketch::Bowl(const QPainterPath& outer, const QPainterPath& cavity)
{
    const QPainterPath walls = outer.subtracted(cavity);
    switch (pass_) {
    case Pass::Mask: painter_.fillPath(cavity, Qt::black); return;
    case Pass::LineArt:
        Outline(walls, Qt::black);
        // Hatches the walls from three quarters of the bowl's width to its right side: for a bowl
        // from 0 to 100 that is from 75 on. The extra unit to the right and below keeps the border
        // itself inside the rectangle.
        Hatch(walls.intersected(RectPath(outer.boundingRect().center().x() + outer.boundingRect().width() * 0.25,
                                         outer.boundingRect().top(), outer.boundingRect().right() + 1,
                                         outer.boundingRect().bottom() + 1)),
              3.0, QColor(150, 150, 150), false);
        return;
    case Pass::Shaded: break;
    }
    Part(walls, Stuff::Porcelain);
    // The glazed inside: lit on the far (right) side, as a concave surface is.
    const QColor inside[4] = {QColor(212, 206, 192), QColor(234, 230, 219), QColor(247, 244, 236),
                              QColor(236, 231, 220)};
    FillLit(cavity, inside, 4, Across::Width);
    // Follows the whole outer shape, including any stretch where the cavity reaches the border and
    // the walls have no edge of their own. The colour matches the porcelain edge that Part has
    // already drawn around the walls.
    Edge(outer, QColor(136, 124, 106));
}

void Sketch::Glass(const QPainterPath& shape, GlassTint tint, enum Across across)
{
    switch (pass_) {
    case Pass::Mask: Hide(shape); return;
    // Only the outline is drawn, without a white fill, so lines already drawn behind solid glass
    // stay visible in line art.
    case Pass::LineArt: Outline(shape, Qt::black); return;
    case Pass::Shaded: break;
    }
    const bool amber = tint == GlassTint::Amber;
    QColor stops[4];
    for (int i = 0; i < 4; ++i)
        stops[i] = QColor(amber ? kAmberSolid[i] : kClearSolid[i]);
    FillLit(shape, stops, 4, across);
    Edge(shape, QColor(amber ? kAmberEdge : kClearEdge));
}

// Has no edge or outline in any pass; in line art the surrounding glass alone shows the bore.
void Sketch::Channel(const QPainterPath& shape, enum Across across)
{
    switch (pass_) {
    case Pass::Mask: Hide(shape); return;
    case Pass::LineArt: return;
    case Pass::Shaded: break;
    }
    QColor inside[5];
    for (int i = 0; i < 5; ++i)
        inside[i] = QColor(kClearInside[i]);
    FillLit(shape, inside, 5, across);
}

void Sketch::Glint(const QRectF& spot)
{
    if (pass_ != Pass::Shaded)
        return;
    // The radius is half the longer side, so the glow fades out fully at the ends of the longer
    // axis.
    QRadialGradient g(spot.center(), std::max(spot.width(), spot.height()) / 2);
    g.setColorAt(0, QColor(252, 253, 255, 220));
    g.setColorAt(0.6, QColor(250, 252, 254, 120));
    g.setColorAt(1, QColor(250, 252, 254, 0));
    painter_.setBrush(g);
    painter_.drawEllipse(spot);
    painter_.setBrush(Qt::NoBrush);
}

void Sketch::Mesh(const QPainterPath& region, double spacing)
{
    // The mask stays untouched, so contents behind the wires are not blocked.
    if (pass_ == Pass::Mask)
        return;
    Hatch(region, spacing, pass_ == Pass::Shaded ? QColor(104, 106, 110) : QColor(90, 90, 90), true);
}

void Sketch::Part(const QPainterPath& shape, Stuff stuff, enum Across across)
{
    const StuffLook look = LookOf(stuff);
    switch (pass_) {
    case Pass::Mask:
        // Paper leaves the cavity black, so contents show through it; other materials whiten their
        // shape.
        if (stuff != Stuff::Paper)
            Hide(shape);
        return;
    case Pass::LineArt:
        // Fuel gets hatching alone, with no white fill and no outline, so the lamp's lines drawn
        // before it are kept.
        if (stuff == Stuff::Alcohol) {
            Hatch(shape, look.spacing, QColor(look.hatch), false);
            return;
        }
        painter_.fillPath(shape, Qt::white);
        if (look.hatch != 0)
            Hatch(shape, look.spacing, QColor(look.hatch), look.cross);
        Outline(shape, Qt::black);
        return;
    case Pass::Shaded: break;
    }
    QColor stops[4];
    for (int i = 0; i < 4; ++i)
        stops[i] = QColor(look.stops[i]);
    FillLit(shape, stops, 4, across);
    if (stuff != Stuff::Alcohol)
        Edge(shape, QColor(look.edge));
}

// Whitening the mask keeps contents from covering the ink, which works only if marks follow the
// vessel they lie on.
void Sketch::Mark(const QPainterPath& shape)
{
    switch (pass_) {
    case Pass::Mask: Hide(shape); return;
    case Pass::LineArt: painter_.fillPath(shape, Qt::black); return;
    case Pass::Shaded: painter_.fillPath(shape, QColor(kShadedInk)); return;
    }
}

// Flat ends make the mark exactly as long as the distance from a to b.
void Sketch::MarkLine(QPointF a, QPointF b, double width) { Mark(SegmentPath(a, b, width, false)); }

void Sketch::Digits(QPointF topLeft, std::string_view digits)
{
    // 3 x 5 digits, one row of three bits per line, top line first.
    static constexpr unsigned char kFont[10][5] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    };
    // Tested before the pass matters, so a turned drawing lacks its digits in the mask as well as
    // in the picture.
    if (!upright_)
        return;
    QPainterPath path;
    double x = topLeft.x();
    // The value 4 shifted by the column picks the bits from left to right: row value 6 is binary
    // 110 and fills the left and middle squares. Each character advances 4 units, 3 for the digit
    // and 1 for the gap. Other characters draw nothing but still advance, so a space leaves a
    // blank place.
    for (char c : digits) {
        if (c >= '0' && c <= '9')
            for (int r = 0; r < 5; ++r)
                for (int col = 0; col < 3; ++col)
                    if (kFont[c - '0'][r] & (4 >> col))
                        path.addRect(QRectF(x + col, topLeft.y() + r, 1, 1));
        x += 4;
    }
    path.setFillRule(Qt::WindingFill);
    Mark(path);
}

void Sketch::Wire(const QPainterPath& path, double width, QColor shaded, QColor lineArt)
{
    if (pass_ == Pass::Mask)
        return;
    painter_.strokePath(path, QPen(pass_ == Pass::Shaded ? shaded : lineArt, width, Qt::SolidLine, Qt::RoundCap));
}

// The corners may come in either order, since normalizing swaps negative widths and heights.
QPainterPath RectPath(double left, double top, double right, double bottom)
{
    QPainterPath p;
    p.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    return p;
}

QPainterPath RoundRectPath(double left, double top, double right, double bottom, double radius)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(), radius, radius);
    return p;
}

QPainterPath EllipsePath(double left, double top, double right, double bottom)
{
    QPainterPath p;
    p.addEllipse(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    return p;
}

// Closing the path adds the last side, so callers need not repeat the first point.
QPainterPath PolygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    p.closeSubpath();
    return p;
}

// Round ends reach half the width past a and b: from x = 0 to 10 at width 4, the shape covers -2
// to 12, and with flat ends just 0 to 10. Simplifying merges overlapping parts of the stroke into
// one clean outline.
QPainterPath SegmentPath(QPointF a, QPointF b, double width, bool round)
{
    QPainterPath line;
    line.moveTo(a);
    line.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(round ? Qt::RoundCap : Qt::FlatCap);
    return stroker.createStroke(line).simplified();
}

} // namespace tesmora::lab::art
