/*
 * Draws the apparatus pictures, their masks and the start picture, and writes them into the
 * program's folders. A table of recipes ties each picture name to a drawing, a mask name and a
 * placement; the size table gives the pixels. Rendering looks up both, builds the drawing, asks
 * the placement for a transform and runs the drawing through a Sketch in the wanted pass. A name
 * without a recipe or a size gives a null image, which the folder writer reports as an error. The
 * contact sheet works from the written files instead, so the folders must be filled first.
 */
#include "lab/draw/art/Pictures.h"

#include "lab/draw/PixelOps.h"
#include "lab/draw/art/Apparatus.h"
#include "modelfile/PictureFile.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace tesmora::lab::art {

namespace {

// Where a drawing goes in its picture of w x h pixels.
using Place = std::function<QTransform(int w, int h, const Drawing&)>;

// Upright: the drawing's origin on the picture's centre point.
Place Centred()
{
    // The halves are whole-number divisions, so the origin lands on a whole pixel: a width of 45
    // puts it at x = 22.
    return [](int w, int h, const Drawing&) { return QTransform::fromTranslate(w / 2, h / 2); };
}

// The drawing's origin at the top-left corner (stand parts).
Place TopLeft(double x = 0, double y = 0)
{
    return [x, y](int, int, const Drawing&) { return QTransform::fromTranslate(x, y); };
}

// Turned clockwise by `degrees` about the origin, which goes `dy` below the
// picture's centre point.
Place Turned(double degrees, double dy = 0)
{
    return [degrees, dy](int w, int h, const Drawing&) {
        QTransform t;
        // Qt applies the last call to a point first: the drawing is turned about its own origin
        // and then moved into the picture.
        t.translate(w / 2, h / 2 + dy);
        t.rotate(degrees);
        return t;
    };
}

// Standing on its mouth: the upright drawing mirrored top to bottom.
Place Inverted()
{
    return [](int w, int h, const Drawing&) {
        QTransform t;
        t.translate(w / 2, h / 2);
        // y changes sign about the origin, so a point 10 below it in the drawing ends up 10 above
        // the picture's centre.
        t.scale(1, -1);
        return t;
    };
}

// Tilted for pouring to the left: turned by 90 + `past` degrees, with the lip
// at (a, H - b), where the pouring stream and the tilted contents start.
// `across` narrows a vessel that would not fit the picture's height.
Place Pouring(double a, double b, double past, double across = 1.0)
{
    return [=](int, int h, const Drawing& d) {
        QTransform t;
        // Read from the bottom up: the lip goes to the origin, the vessel is narrowed across its
        // own width, turned anticlockwise, and the lip is put at (a, h - b). The narrowing has to
        // act before the turn, because the vessel's width becomes the picture's height. With past
        // = 8 the turn is 98 degrees and the mouth dips below level; with -12 it is 78 and the
        // mouth stays a little raised.
        t.translate(a, h - b);
        t.rotate(-(90 + past));
        t.scale(across, 1.0);
        t.translate(-d.lip.x(), -d.lip.y());
        return t;
    };
}

// The mask name in `picture` is the picture's own name when it has a mask of its own, another
// picture's name when it shares that one, and empty when it has none. `drawing` is a factory, so
// nothing is built until a picture is rendered.
struct Recipe {
    ApparatusPicture picture;
    std::function<Drawing()> drawing;
    Place place;
};

// The order here is also the order in which pictures are written and laid out on the contact
// sheet. The list is built once and not changed afterwards, so references and the pointers from
// FindRecipe stay valid.
const std::vector<Recipe>& Recipes()
{
    static const std::vector<Recipe> recipes = [] {
        // Each helper returns another function: beaker(100) draws nothing yet but gives a factory
        // that remembers 100 by value.
        auto beaker = [](int ml) { return [ml] { return Beaker(ml); }; };
        auto flask = [](int ml) { return [ml] { return ConicalFlask(ml); }; };
        auto wide = [](GlassTint t) { return [t] { return WideBottle(t); }; };
        auto narrow = [](GlassTint t) { return [t] { return NarrowBottle(t); }; };
        const auto amber = GlassTint::Amber, clear = GlassTint::Clear;
        return std::vector<Recipe>{
            {{"sg0", "sg0"}, TestTube, Centred()},
            {{"dsg", "dsg"}, TestTube, Pouring(1, 0, 0)},
            {{"sg45", "sg45"}, TestTube, Turned(45)},
            {{"sg97", "sg97"}, TestTube, Turned(94, -1)},
            {{"sb100", "sb100"}, beaker(100), Centred()},
            {{"sb200", "sb200"}, beaker(200), Centred()},
            {{"sb500", "sb500"}, beaker(500), Centred()},
            {{"dsb100", "dsb100"}, beaker(100), Pouring(1, 1, 0, 0.93)},
            {{"dsb200", "dsb200"}, beaker(200), Pouring(1, 1, 0, 0.9)},
            {{"dsb500", "dsb500"}, beaker(500), Pouring(1, 1, 0, 0.95)},
            {{"zxp100", "zxp100"}, flask(100), Centred()},
            {{"zxp250", "zxp250"}, flask(250), Centred()},
            {{"dzxp100", "dzxp100"}, flask(100), Pouring(12, 14, 8)},
            {{"dzxp250", "dzxp250"}, flask(250), Pouring(16, 20, 8)},
            {{"ydsp100", "ydsp100"}, RoundFlask, Centred()},
            {{"dydsp100", "dydsp100"}, RoundFlask, Pouring(9, 15, 4)},
            {{"pdsp100", "pdsp100"}, FlatFlask, Centred()},
            {{"dpdsp100", "dpdsp100"}, FlatFlask, Pouring(9, 14, 4)},
            {{"blg", "blg"}, [] { return HardGlassTube(108); }, Centred()},
            {{"dblg", "dblg"}, [] { return HardGlassTube(96); }, Pouring(1, 1, 0)},
            {{"jqp", "jqp"}, GasJar, Centred()},
            {{"d_jqp", "d_jqp"}, GasJar, Inverted()},
            {{"uxg", "uxg"}, UTube, Centred()},
            {{"zfm_50", "zfm_50"}, EvaporatingDish, Centred()},
            {{"dzfm_50", "dzfm_50"}, EvaporatingDish, Pouring(1, 0.5, -12)},
            {{"gkp", "gkp"}, wide(clear), Centred()},
            {{"dgkp", "dgkp"}, wide(clear), Pouring(2, 7, 2)},
            {{"gkp_z", "gkp"}, wide(amber), Centred()},
            {{"dgkp_z", "dgkp"}, wide(amber), Pouring(2, 7, 2)},
            {{"xkp", "xkp"}, narrow(clear), Centred()},
            {{"dxkp", "dxkp"}, narrow(clear), Pouring(2, 7, 6)},
            {{"xkp_z", "xkp"}, narrow(amber), Centred()},
            {{"dxkp_z", "dxkp"}, narrow(amber), Pouring(2, 7, 6)},
            {{"jtdg_1", "jtdg_1"}, [] { return Dropper(1); }, Centred()},
            {{"jtdg_2", "jtdg_2"}, [] { return Dropper(4); }, Centred()},
            {{"ssddg", "ssddg"}, AcidBurette, Centred()},
            {{"jsddg", "jsddg"}, BaseBurette, Centred()},
            {{"ld", "ld"}, [] { return Funnel(false); }, Centred()},
            {{"ld_lz", "ld"}, [] { return Funnel(true); }, Centred()},
            {{"cjld", "cjld"}, LongFunnel, Centred()},
            {{"fyld", "fyld"}, SeparatoryFunnel, Centred()},
            {{"shuic", "shuic"}, Trough, Centred()},
            {{"tiejt0", ""}, [] { return Stand(0); }, Centred()},
            {{"tiejt1", ""}, [] { return Stand(1); }, Centred()},
            {{"tiej0", ""}, [] { return StandClamp(0); }, TopLeft()},
            {{"tiej1", ""}, [] { return StandClamp(1); }, TopLeft()},
            {{"tieq0", ""}, [] { return StandRing(0); }, TopLeft()},
            {{"tieq1", ""}, [] { return StandRing(1); }, TopLeft()},
            {{"shimm", ""}, [] { return Gauze(0); }, TopLeft()},
            {{"shimm1", ""}, [] { return Gauze(1); }, TopLeft()},
            {{"jjd", ""}, Lamp, Centred()},
            {{"jjd_g", ""}, LampCap, TopLeft(8, 0)},
            {{"wendj", ""}, Thermometer, Centred()},
            {{"bolb", ""}, Rod, Centred()},
            {{"bolb_x", ""}, SlantedRod, Centred()},
        };
    }();
    return recipes;
}

// The name must match exactly; nullptr means that no recipe has it.
const Recipe* FindRecipe(const std::string& name)
{
    for (const Recipe& r : Recipes())
        if (r.picture.name == name)
            return &r;
    return nullptr;
}

QImage Render(const Recipe& r, int w, int h, Pass pass)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the white background must be laid down before the
    // drawing.
    image.fill(Qt::white);
    const Drawing d = r.drawing();
    {
        // The placement gets the drawing as well as the size, because Pouring needs its lip. The
        // inner block ends the sketch before the image is handed out.
        Sketch sketch(image, pass, r.place(w, h, d));
        d.draw(sketch);
    }
    return image;
}

// The inside of shaded glass is never pure white, which is the transparent
// colour: where the mask lets contents show, a pure white pixel (a corner
// the smoothing missed) takes the glass's inside colour.
void FillCavityGaps(QImage& picture, const QImage& mask)
{
    // Both images are read as 32-bit pixels at the same coordinates, so the mask must be at least
    // as large as the picture. A grey value below 128 in the mask marks the cavity, and the top
    // byte is left out of the white test.
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(m[x]) < 128 && (p[x] & 0xFFFFFF) == 0xFFFFFF)
                p[x] = qRgb(232, 240, 246);
    }
}

// Rows are copied one at a time because QImage pads each to a multiple of four bytes: a row 45
// pixels wide holds 135 bytes but takes up 136.
RgbImage ToRgb(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbImage out(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), size_t(rgb.width()) * 3, out.at(0, y));
    return out;
}

// When the name has no size, w and h keep the values they had.
bool Size(const PictureSizes& sizes, const std::string& name, int& w, int& h)
{
    const auto s = sizes.find(name);
    if (!s)
        return false;
    w = s->width;
    h = s->height;
    return true;
}

} // namespace

const std::vector<ApparatusPicture>& ApparatusPictures()
{
    static const std::vector<ApparatusPicture> pictures = [] {
        std::vector<ApparatusPicture> out;
        for (const Recipe& r : Recipes())
            out.push_back(r.picture);
        return out;
    }();
    return pictures;
}

// A shared mask is listed once, under its owner: "gkp" is in the list, while "gkp_z", which uses
// the mask of "gkp", is not.
std::vector<std::string> MaskOwners()
{
    std::vector<std::string> out;
    for (const Recipe& r : Recipes())
        if (r.picture.mask == r.picture.name)
            out.push_back(r.picture.name);
    return out;
}

QImage DrawApparatus(const std::string& name, PictureSet set, const PictureSizes& sizes)
{
    const Recipe* r = FindRecipe(name);
    int w = 0, h = 0;
    // The recipe and the size are separate tables, and a picture needs an entry in both.
    if (!r || !Size(sizes, name, w, h))
        return {};
    QImage picture = Render(*r, w, h, set == PictureSet::Shaded ? Pass::Shaded : Pass::LineArt);
    // Only the shaded set is patched; line art keeps its pure white inside. The mask is drawn at
    // its owner's size, so for "gkp_z" the entry of "gkp" is needed too.
    if (set == PictureSet::Shaded && !r->picture.mask.empty())
        FillCavityGaps(picture, DrawMask(r->picture.mask, sizes));
    return picture;
}

// Measures where the drawing leaves ink, in the picture's coordinates, including ink that would
// fall outside the picture. A negative left or top, or a right or bottom beyond the size, shows
// that the picture would cut the drawing off.
QRect DrawingBounds(const std::string& name, PictureSet set, const PictureSizes& sizes)
{
    const Recipe* r = FindRecipe(name);
    int w = 0, h = 0;
    if (!r || !Size(sizes, name, w, h))
        return {};
    // The border on each side catches what sticks out; ink further out than this is not seen.
    constexpr int kMargin = 64;
    QImage canvas(w + 2 * kMargin, h + 2 * kMargin, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const Drawing d = r->drawing();
    {
        // In a Qt product the left transform acts first, so the drawing is placed as in the real
        // picture and then shifted by the margin.
        Sketch sketch(canvas, set == PictureSet::Shaded ? Pass::Shaded : Pass::LineArt,
                      r->place(w, h, d) * QTransform::fromTranslate(kMargin, kMargin));
        d.draw(sketch);
    }
    QRect bounds;
    // A pixel counts once any channel is below 250, so the faintest smoothing is ignored. Canvas
    // column 60 is reported as x = -4. With no ink the rectangle stays null.
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qRed(row[x]) < 250 || qGreen(row[x]) < 250 || qBlue(row[x]) < 250)
                bounds |= QRect(x - kMargin, y - kMargin, 1, 1);
    }
    return bounds;
}

QImage DrawMask(const std::string& name, const PictureSizes& sizes)
{
    const Recipe* r = FindRecipe(name);
    int w = 0, h = 0;
    // Answers only for a mask's owner; a picture that borrows a mask gets a null image and has to
    // be asked for by its mask name.
    if (!r || r->picture.mask != name || !Size(sizes, name, w, h))
        return {};
    return Render(*r, w, h, Pass::Mask);
}

// Stops at the first failure with the reason in `error`; files written before that stay on disk.
bool WritePictureFolders(const std::string& programDir, const PictureSizes& sizes, std::string& error)
{
    const std::string res = programDir + "/res", white = res + "/white", help = programDir + "/help";
    // Folders that already exist count as success, so the tool can run again over its own output.
    for (const std::string& dir : {res, white, help})
        if (!QDir().mkpath(QString::fromStdString(dir))) {
            error = "cannot create " + dir;
            return false;
        }
    // The drawing functions return a null image for a missing size, and here that becomes an error
    // message. Setting `error` in one place lets the callers below just return false.
    auto write = [&error](const std::string& path, const QImage& image) {
        if (image.isNull()) {
            error = "no size for " + path;
            return false;
        }
        const PictureResult r = WritePicture(path, ToRgb(image));
        if (!r.ok())
            error = "cannot write " + r.detail;
        return r.ok();
    };
    for (const ApparatusPicture& p : ApparatusPictures()) {
        if (!write(res + "/" + p.name + ".bmp", DrawApparatus(p.name, PictureSet::Shaded, sizes)) ||
            !write(white + "/" + p.name + ".bmp", DrawApparatus(p.name, PictureSet::BlackAndWhite, sizes)))
            return false;
    }
    // Both sets get the same mask, because the upright shapes and sizes do not differ between
    // them; the leading underscore keeps it apart from the picture of the same name.
    for (const std::string& owner : MaskOwners()) {
        const QImage mask = DrawMask(owner, sizes);
        if (!write(res + "/_" + owner + ".bmp", mask) || !write(white + "/_" + owner + ".bmp", mask))
            return false;
    }
    return write(res + "/guti.bmp", SolidTexture(sizes)) && write(res + "/muwen.jpg", WoodTexture(sizes)) &&
           write(help + "/index.bmp", StartPicture(sizes));
}

namespace {

// A catalogue drawing enlarged by `scale` for the start picture, its cavity
// filled up to `fill` (a fraction of its height) with `liquid`, mixed with
// the glass as the vessel painter mixes contents.
QImage Illustration(const std::string& name, const PictureSizes& sizes, double scale, double fill = 0,
                    QColor liquid = QColor())
{
    const Recipe* r = FindRecipe(name);
    int w = 0, h = 0;
    if (!r || !Size(sizes, name, w, h))
        return {};
    // Rounded up so that the enlarged drawing is not cut: 45 pixels at 1.25 make 56.25, which gets
    // 57.
    const int sw = int(std::ceil(w * scale)), sh = int(std::ceil(h * scale));
    const Drawing d = r->drawing();
    // The scale acts after the placement, so the drawing is drawn anew at the larger size and its
    // edges stay sharp, unlike an enlarged bitmap.
    const QTransform place = r->place(w, h, d) * QTransform::fromScale(scale, scale);
    QImage picture(sw, sh, QImage::Format_RGB32), mask(sw, sh, QImage::Format_RGB32);
    picture.fill(Qt::white);
    mask.fill(Qt::white);
    {
        Sketch s(picture, Pass::Shaded, place);
        d.draw(s);
    }
    // Without a fill the mask is not drawn and the liquid colour is not used.
    if (fill > 0) {
        {
            Sketch s(mask, Pass::Mask, place);
            d.draw(s);
        }
        // The level is counted from the bottom of the whole picture: with 100 rows and a fill of
        // 0.5 the surface is row 50. The visible depth thus also depends on where the cavity sits
        // in the picture.
        const int from = int(sh * (1 - fill));
        for (int y = std::max(0, from); y < sh; ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(picture.scanLine(y));
            const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < sw; ++x)
                if (qGray(m[x]) < 128) {
                    const double k = y == from ? 0.55 : 0.72;  // the surface a little darker
                    // The surface row takes 85 percent of the liquid and the rows below 72. A
                    // liquid red of 64 over a glass red of 232 gives 89 on the surface and 111
                    // beneath it.
                    const double a = y == from ? 0.85 : k;
                    p[x] = qRgb(int(liquid.red() * a + qRed(p[x]) * (1 - a)),
                                int(liquid.green() * a + qGreen(p[x]) * (1 - a)),
                                int(liquid.blue() * a + qBlue(p[x]) * (1 - a)));
                }
        }
    }
    return picture;
}

// Draws a picture with white as its transparent colour, its bottom centre at
// (x, bottom).
void Stand(QPainter& p, const QImage& picture, double x, double bottom)
{
    // Works on a copy with an alpha channel, in which pure white becomes fully transparent. This
    // is an overload beside the apparatus function Stand(int); the arguments tell them apart. A
    // null picture draws nothing.
    QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int i = 0; i < argb.width(); ++i)
            if ((row[i] & 0xFFFFFF) == 0xFFFFFF)
                row[i] = 0;
    }
    // Whole-pixel positions keep the picture from being resampled and blurred.
    p.drawImage(QPointF(std::round(x - argb.width() / 2.0), std::round(bottom - argb.height())), argb);
}

} // namespace

QImage StartPicture(const PictureSizes& sizes)
{
    // Without an "index" entry there is no start picture, and the null image makes the folder
    // writer fail.
    const auto size = sizes.find("index");
    if (!size)
        return {};
    const int w = size->width, h = size->height;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A pale wall and a wooden bench.
    QLinearGradient wall(0, 0, 0, h);
    wall.setColorAt(0, QColor(246, 248, 251));
    wall.setColorAt(1, QColor(220, 228, 236));
    // Covers the whole image, which has undefined pixels until here.
    p.fillRect(image.rect(), wall);
    const int benchTop = int(h * 0.74);
    const QImage wood = WoodTexture(sizes);
    // Source and target have the same size, so the wood is copied unscaled, starting at row 40 of
    // the texture.
    if (!wood.isNull())
        p.drawImage(QRect(0, benchTop, w, h - benchTop), wood, QRect(0, 40, w, h - benchTop));
    p.fillRect(QRect(0, benchTop, w, 2), QColor(112, 72, 40));
    QLinearGradient front(0, h - 18, 0, h);
    front.setColorAt(0, QColor(96, 60, 32, 120));
    front.setColorAt(1, QColor(64, 38, 18, 230));
    p.fillRect(QRect(0, h - 18, w, 18), front);

    // An iron stand heating a beaker of blue solution on its gauze, the ring
    // set a little higher than usual so that the flame shows.
    const double s = 1.25, base = benchTop + 12, standX = 118, ringHeight = 86;
    // Lengths in the apparatus drawings are multiplied by s, while standX and base are already
    // start-picture pixels. The stand is 110 wide, so its left edge is 118 - 68.75 = 49.25, and
    // the ring is 107.5 above the base.
    const double standLeft = standX - kStandWidth[0] * s / 2, ringTop = base - ringHeight * s;
    // From here the order is back to front: stand, flame, lamp, beaker, ring, gauze. The lamp
    // covers the foot of the flame, and the ring and gauze lie over the beaker's bottom edge.
    Stand(p, Illustration("tiejt0", sizes, s), standX, base);
    const QImage lamp = Illustration("jjd", sizes, s);
    // The lamp stands on top of the base plate, not on the bench.
    const double lampBottom = base - kStandBase * s;
    // The lamp's origin is its picture's centre, so the wick's top is found by going up from the
    // middle, in scaled drawing units.
    const double wickTop = lampBottom - lamp.height() / 2.0 - 17 * s;
    {
        // The flame, spreading under the gauze: a pale blue cone round the
        // wick in a yellow-orange body.
        const double top = ringTop + 4 * s, x = standX;
        // The outline is 8 pixels wide at the wick and spreads to 48 just under the gauze line; it
        // follows `top` and `wickTop`, so moving the ring or the lamp stretches it.
        QPainterPath outer;
        outer.moveTo(x - 4, wickTop + 2);
        outer.cubicTo(x - 14, wickTop - 8, x - 12, top + 8, x - 24, top + 1);
        outer.lineTo(x + 24, top + 1);
        outer.cubicTo(x + 12, top + 8, x + 14, wickTop - 8, x + 4, wickTop + 2);
        outer.closeSubpath();
        QLinearGradient glow(0, top, 0, wickTop);
        glow.setColorAt(0, QColor(246, 160, 96, 200));
        glow.setColorAt(0.5, QColor(255, 214, 110));
        glow.setColorAt(1, QColor(255, 236, 170));
        p.fillPath(outer, glow);
        QPainterPath core;
        core.moveTo(x - 3, wickTop + 1);
        core.cubicTo(x - 6, wickTop - 8, x - 2, wickTop - 16, x, wickTop - 19);
        core.cubicTo(x + 2, wickTop - 16, x + 6, wickTop - 8, x + 3, wickTop + 1);
        core.closeSubpath();
        p.fillPath(core, QColor(150, 176, 255, 200));
    }
    Stand(p, lamp, standX, lampBottom);
    const QImage beaker = Illustration("sb200", sizes, s, 0.5, QColor(64, 132, 224));
    // The beaker's bottom is level with the top edge of the gauze drawn below, so the two offsets
    // of 4 * s must change together.
    Stand(p, beaker, standX + 2, ringTop + 4 * s);
    const QImage ring = Illustration("tieq0", sizes, s), gauze = Illustration("shimm", sizes, s);
    // Stand wants the bottom centre; adding half the width and the full height lets the other
    // terms give the left and top edges. The ring thus starts s to the right of the stand's left
    // edge, and the gauze 25 * s.
    Stand(p, ring, standLeft + s + ring.width() / 2.0, ringTop + ring.height());
    Stand(p, gauze, standLeft + 25 * s + gauze.width() / 2.0, ringTop + 4 * s + gauze.height());

    // Glassware on the bench.
    Stand(p, Illustration("zxp250", sizes, s, 0.3, QColor(232, 92, 168)), 292, base - 2);
    // These positions are plain start-picture pixels and do not follow s. The bottoms differ by a
    // few pixels so that the glassware seems to stand at different depths on the bench.
    Stand(p, Illustration("sb100", sizes, s, 0.55, QColor(236, 196, 60)), 366, base - 4);
    Stand(p, Illustration("xkp_z", sizes, s), 428, base - 7);
    Stand(p, Illustration("gkp", sizes, s, 0.3, QColor(238, 238, 232)), 478, base - 3);
    Stand(p, Illustration("jtdg_2", sizes, s), 522, base - 16);
    Stand(p, Illustration("sg0", sizes, s, 0.35, QColor(84, 190, 112)), 560, base - 6);
    Stand(p, Illustration("sg0", sizes, s, 0.25, QColor(200, 60, 60)), 584, base - 8);

    // The title and how to begin.
    QFont title(QStringLiteral("WenQuanYi Zen Hei"));
    // A size in pixels, not points, keeps the text the same whatever the screen resolution.
    title.setPixelSize(36);
    title.setBold(true);
    p.setFont(title);
    const QRect titleBox(210, 34, w - 220, 48);
    p.setPen(QColor(255, 255, 255));
    // The white copy, two pixels down and right, has to come first so that the blue title lies
    // over it.
    p.drawText(titleBox.translated(2, 2), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8("Tesmora 化学实验室"));
    p.setPen(QColor(30, 62, 112));
    p.drawText(titleBox, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8("Tesmora 化学实验室"));
    QFont hint(QStringLiteral("WenQuanYi Zen Hei"));
    hint.setPixelSize(14);
    p.setFont(hint);
    const QString text = QString::fromUtf8("从左边的器件箱选取仪器，单击实验台放置；或从“文件”菜单打开一个实验。");
    const QRect band(24, h - 46, w - 48, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 30, 14, 150));
    p.drawRoundedRect(band, 8, 8);
    // The text is drawn with the pen, which was switched off for the borderless band.
    p.setPen(QColor(252, 244, 226));
    p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, text);
    // Painting has to end before the image is returned, as p would otherwise still be active on
    // it.
    p.end();
    return image;
}

// Shows each set as a section with every picture at its own size and at zoom 2, the cavity tinted.
// It first loads all cells, then fixes their places, and paints last, because the sheet's height
// is known only after the layout.
QImage ContactSheet(const std::string& programDir)
{
    constexpr int kWidth = 1500, kGap = 10, kLabel = 14;
    struct Cell {
        QImage one, two;
        QString name;
    };
    std::vector<std::pair<QString, std::vector<Cell>>> sections;
    for (PictureSet set : {PictureSet::Shaded, PictureSet::BlackAndWhite}) {
        const QString folder = QString::fromStdString(programDir) +
                               (set == PictureSet::Shaded ? QStringLiteral("/res/") : QStringLiteral("/res/white/"));
        std::vector<Cell> cells;
        for (const ApparatusPicture& p : ApparatusPictures()) {
            Cell c;
            c.one = QImage(folder + QString::fromStdString(p.name) + ".bmp").convertToFormat(QImage::Format_RGB32);
            // A picture that cannot be loaded is left out of the sheet without an error.
            if (c.one.isNull())
                continue;
            // Zoom 2 as the workbench shows it.
            Bitmap two;
            zoom_bitmap(Bitmap(c.one), two, 2.0f);
            // A copy of its own, because `two` ends with this round of the loop and the tint below
            // writes into the pixels.
            c.two = two.image().copy();
            const QImage mask = p.mask.empty() ? QImage() : QImage(folder + "_" + QString::fromStdString(p.mask) + ".bmp");
            // A mask of another size would not line up with the picture, so the cell then stays
            // untinted.
            if (!mask.isNull() && mask.size() == c.one.size()) {
                // Fast scaling takes the nearest pixel, so the enlarged mask gets no new grey edge
                // values.
                const QImage big = mask.convertToFormat(QImage::Format_RGB32)
                                       .scaled(c.two.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
                // The tint is seven parts picture to three parts pink: white becomes (255, 205,
                // 229).
                for (int y = 0; y < c.two.height(); ++y) {
                    QRgb* row = reinterpret_cast<QRgb*>(c.two.scanLine(y));
                    const QRgb* m = reinterpret_cast<const QRgb*>(big.constScanLine(y));
                    for (int x = 0; x < c.two.width(); ++x)
                        if (qGray(m[x]) < 128)
                            row[x] = qRgb((qRed(row[x]) * 7 + 255 * 3) / 10, (qGreen(row[x]) * 7 + 90 * 3) / 10,
                                          (qBlue(row[x]) * 7 + 170 * 3) / 10);
                }
            }
            // A borrowed mask is named in the label, as in "gkp_z  (_gkp)"; a picture with its own
            // mask or none shows just its name.
            c.name = QString::fromStdString(p.name + (p.mask.empty() || p.mask == p.name ? "" : "  (_" + p.mask + ")"));
            cells.push_back(std::move(c));
        }
        sections.emplace_back(set == PictureSet::Shaded ? QStringLiteral("shaded set (res)")
                                                        : QStringLiteral("black-and-white set (res/white)"),
                              std::move(cells));
    }
    // Lay the cells out in rows.
    struct Spot {
        // Points into `sections`, which must not change any more once the layout has begun.
        const Cell* cell;
        int x, y;
    };
    std::vector<Spot> spots;
    std::vector<std::pair<QString, int>> titles;
    int y = kGap;
    for (const auto& [title, cells] : sections) {
        titles.emplace_back(title, y);
        y += 24;
        int x = kGap, rowHeight = 0;
        for (const Cell& c : cells) {
            // At least 90 wide, to leave room for the label under narrow pictures: 45 and 90
            // pixels with the gap make 145.
            const int w = std::max(c.one.width() + kGap + c.two.width(), 90);
            const int h = std::max(c.one.height(), c.two.height()) + kLabel + 4;
            // The second test keeps a cell that is too wide for the sheet from starting a new row
            // when it is already first in one.
            if (x + w > kWidth - kGap && x > kGap) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            spots.push_back({&c, x, y});
            x += w + 2 * kGap;
            rowHeight = std::max(rowHeight, h);
        }
        // The last row has not been added by the loop, which only counts a row when the next one
        // starts.
        y += rowHeight + 2 * kGap;
    }
    QImage sheet(kWidth, y, QImage::Format_RGB32);
    sheet.fill(QColor(236, 238, 240));
    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    for (const auto& [title, ty] : titles) {
        QFont bold = font;
        bold.setPixelSize(15);
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(QColor(30, 40, 60));
        p.drawText(QPoint(kGap, ty + 16), title);
        p.setFont(font);
    }
    for (const Spot& s : spots) {
        p.fillRect(QRect(s.x - 2, s.y - 2, s.cell->one.width() + kGap + s.cell->two.width() + 4,
                         std::max(s.cell->one.height(), s.cell->two.height()) + 4),
                   Qt::white);
        p.drawImage(s.x, s.y, s.cell->one);
        p.drawImage(s.x + s.cell->one.width() + kGap, s.y, s.cell->two);
        p.setPen(QColor(20, 20, 20));
        // The y given is the text's baseline; the 4 extra pixels in the cell's height leave room
        // for the parts of letters below it.
        p.drawText(QPoint(s.x, s.y + std::max(s.cell->one.height(), s.cell->two.height()) + kLabel),
                   s.cell->name);
    }
    return sheet;
}

} // namespace tesmora::lab::art
