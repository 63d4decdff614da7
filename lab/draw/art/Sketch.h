// Drawing primitives of the apparatus pictures. Every apparatus is drawn by
// one function in its own upright coordinates (pixels, origin at the
// picture's centre point, y downwards); the same function is run in three
// passes:
//   Shaded  - the shaded picture set: glass lit from the upper left, pale
//             blue-grey with darker walls and a highlight; iron, rubber,
//             porcelain and the rest in their own colours;
//   LineArt - the black-and-white set: black outlines, light hatching, no
//             gradients;
//   Mask    - the mask: black where contents may show (the cavities), white
//             elsewhere, without smoothing.
// Because picture and mask come from the same paths they cannot disagree, and
// a turned picture (a tilted vessel) is the same drawing under a turned
// placement.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <string_view>

namespace tesmora::lab::art {

enum class Pass { Shaded, LineArt, Mask };

enum class GlassTint { Clear, Amber };

// Opaque (and a few see-through) materials of the apparatus.
enum class Stuff {
    Iron,
    Rubber,     // black rubber: tubing, stoppers
    RedRubber,  // the dropper's bulb
    Porcelain,  // evaporating dish, lamp collar
    Wick,
    Paper,      // filter paper: see-through for the contents
    Ceramic,    // the gauze's centre
    Cork,       // clamp linings
    RedLiquid,  // thermometer liquid
    Alcohol,    // lamp fuel, seen through the glass
    Brass,      // screws of the stand's bosses
};

// Which way a part is lit across: across its width (an upright part) or
// across its height (a lying part).
enum class Across { Width, Height };

class Sketch {
public:
    // Draws into `image` (which keeps its contents) through `place`, which
    // maps the drawing's coordinates to the picture's.
    Sketch(QImage& image, Pass pass, const QTransform& place);
    ~Sketch();
    Sketch(const Sketch&) = delete;
    Sketch& operator=(const Sketch&) = delete;

    Pass pass() const { return pass_; }
    // True when the placement only moves (and scales) the drawing: pixel
    // digits are drawn only then.
    bool upright() const { return upright_; }

    // A glass vessel: glass between `outer` and `cavity`; the cavity is where
    // contents may show.
    void Vessel(const QPainterPath& outer, const QPainterPath& cavity, GlassTint tint = GlassTint::Clear,
                Across across = Across::Width);
    // A glazed porcelain bowl: porcelain between `outer` and `cavity`.
    void Bowl(const QPainterPath& outer, const QPainterPath& cavity);
    // Solid glass (a rod, a tip, a stopcock); hides the contents behind it.
    void Glass(const QPainterPath& shape, GlassTint tint = GlassTint::Clear, Across across = Across::Width);
    // An empty glass bore that contents never fill (a stem, a tip): drawn as
    // the inside of the glass, kept out of the mask.
    void Channel(const QPainterPath& shape, Across across = Across::Width);
    // A soft highlight spot on curved glass (shaded pictures only).
    void Glint(const QRectF& spot);
    // Wire mesh over a region: crossing thin wires.
    void Mesh(const QPainterPath& region, double spacing);
    // A part of some material; hides the contents behind it unless it is
    // paper.
    void Part(const QPainterPath& shape, Stuff stuff, Across across = Across::Width);
    // Ink marks over the glass (graduations, scale marks): they stay visible
    // over the contents.
    void Mark(const QPainterPath& shape);
    void MarkLine(QPointF a, QPointF b, double width = 1.0);
    // Small 3 x 5 pixel digits with their top-left corner at `topLeft`
    // (drawn only on upright pictures).
    void Digits(QPointF topLeft, std::string_view digits);
    // A thin line in a material colour (wires, lines on iron); not in the mask.
    void Wire(const QPainterPath& path, double width, QColor shaded, QColor lineArt);

    QPainter& painter() { return painter_; }

private:
    void FillLit(const QPainterPath& shape, const QColor* stops, int count, Across across);
    void Outline(const QPainterPath& region, QColor ink);
    void Edge(const QPainterPath& shape, QColor ink);
    void Hatch(const QPainterPath& region, double spacing, QColor ink, bool cross);
    void Hide(const QPainterPath& shape);

    QImage& image_;
    QPainter painter_;
    Pass pass_;
    bool upright_;
};

// Paths used by several apparatus drawings.
QPainterPath RectPath(double left, double top, double right, double bottom);
QPainterPath RoundRectPath(double left, double top, double right, double bottom, double radius);
QPainterPath EllipsePath(double left, double top, double right, double bottom);
// A polygon through the given points, closed.
QPainterPath PolygonPath(std::initializer_list<QPointF> points);
// A thick straight segment with round (`round` true) or flat ends.
QPainterPath SegmentPath(QPointF a, QPointF b, double width, bool round = true);

} // namespace tesmora::lab::art
