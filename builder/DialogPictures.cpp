/*
 * Draws one ball-and-stick molecule for two uses: the small settings preview and the larger about
 * box. DrawMolecule places the atoms in fixed model coordinates, and each caller supplies a scale
 * and an origin. Depth comes from paint order alone, with sticks first and then balls from back to
 * front. The preview is a QImage and can also be written to disk, while the about picture is a
 * pixmap with text.
 */
#include "builder/DialogPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace tesmora::builder {

namespace {

// Centre and radius are in the painter's coordinates, already scaled; colour is the middle tone
// that the shading starts from.
struct Ball {
    double x, y, r;
    QColor colour;
};

void DrawBall(QPainter& p, const Ball& b)
{
    // The highlight is shifted towards the upper left. The opposite rim lies about 1.49 radii away
    // from it, past the gradient's 1.3, so it gets the full dark tone.
    QRadialGradient g(QPointF(b.x - b.r * 0.35, b.y - b.r * 0.35), b.r * 1.3);
    g.setColorAt(0, b.colour.lighter(190));
    g.setColorAt(0.45, b.colour);
    // Never pure black: black is transparent in the preview.
    g.setColorAt(1, b.colour.darker(260));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(b.x, b.y), b.r, b.r);
}

void DrawStick(QPainter& p, QPointF a, QPointF b, double width, QColor colour)
{
    QLinearGradient g(a, b);
    g.setColorAt(0, colour.lighter(130));
    g.setColorAt(1, colour);
    p.setPen(QPen(QBrush(g), width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
}

// An ethanol-like ball-and-stick model: two carbons, an oxygen, hydrogens.
void DrawMolecule(QPainter& p, double scale, QPointF origin)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor carbon(92, 84, 70), hydrogen(120, 225, 190), oxygen(240, 70, 70), bond(150, 190, 60);
    // Maps model coordinates to the picture. In the about box, with scale 2.6 and origin (190,
    // 40), the first carbon at (32, 44) lands at (273.2, 154.4).
    auto at = [&](double x, double y) { return origin + QPointF(x * scale, y * scale); };
    const QPointF c1 = at(32, 44), c2 = at(56, 36), o = at(78, 48);
    const QPointF h[] = {at(18, 30), at(22, 60), at(36, 64), at(54, 16), at(62, 56), at(92, 38)};
    // Runs parallel to h: entry i is the atom that hydrogen i is bonded to, so both arrays must
    // change together.
    const QPointF hOwner[] = {c1, c1, c1, c2, c2, o};
    for (int i = 0; i < 6; ++i)
        DrawStick(p, hOwner[i], h[i], 3.0 * scale, bond);
    DrawStick(p, c1, c2, 4.0 * scale, bond);
    DrawStick(p, c2, o, 4.0 * scale, bond);
    // Far atoms first.
    DrawBall(p, {h[3].x(), h[3].y(), 5.5 * scale, hydrogen});
    DrawBall(p, {h[0].x(), h[0].y(), 5.5 * scale, hydrogen});
    DrawBall(p, {c2.x(), c2.y(), 10.0 * scale, carbon});
    DrawBall(p, {o.x(), o.y(), 9.5 * scale, oxygen});
    DrawBall(p, {c1.x(), c1.y(), 10.0 * scale, carbon});
    // These four are painted after the heavy atoms and so appear in front of them, unlike
    // hydrogens 3 and 0.
    for (int i : {1, 2, 4, 5})
        DrawBall(p, {h[i].x(), h[i].y(), 5.5 * scale, hydrogen});
}

} // namespace

QImage SettingsPreviewPicture()
{
    QImage image(105, 81, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    DrawMolecule(p, 1.0, QPointF(0, 0));
    // Painting must end before the image is handed out.
    p.end();
    return image;
}

bool WriteSettingsPreviewPicture(const QString& path)
{
    // The format is named outright, so the extension of the path has no say in it.
    return SettingsPreviewPicture().save(path, "BMP");
}

QPixmap AboutPicture()
{
    QPixmap pm(454, 342);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 342);
    sky.setColorAt(0, QColor(18, 34, 78));
    sky.setColorAt(1, QColor(6, 10, 26));
    p.fillRect(pm.rect(), sky);
    // This scale and origin keep the molecule between the title on the left and the bottom line:
    // its lowest ball ends near y 221, above the text at 250.
    DrawMolecule(p, 2.6, QPointF(190, 40));
    QFont title("DejaVu Sans");
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(235, 240, 255));
    p.drawText(QRect(24, 40, 200, 44), Qt::AlignLeft | Qt::AlignVCenter, "Quintar");
    QFont sub("Noto Sans CJK SC");
    sub.setPixelSize(18);
    p.setFont(sub);
    p.setPen(QColor(170, 200, 255));
    p.drawText(QRect(24, 88, 240, 28), Qt::AlignLeft | Qt::AlignVCenter, "有机分子三维结构");
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(QColor(150, 170, 210));
    p.drawText(QRect(24, 250, 400, 22), Qt::AlignLeft | Qt::AlignVCenter, "Tesmora 化学教学软件");
    p.end();
    return pm;
}

} // namespace tesmora::builder
