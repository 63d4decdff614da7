/*
 * Paints the program's pictures at run time with QPainter, so no image files are loaded. The tool
 * glyph is a tinted tile with either a drawn benzene ring or text shrunk to fit. Both view cursors
 * come from one hand routine that differs only in finger length and thumb angle. The pictures are
 * layered by paint order, later shapes covering earlier ones. All of them are pixmaps, so the
 * application object must exist first.
 */
#include "builder/Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace tesmora::builder {

QIcon ToolGlyph(const QString& text, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(236, 242, 250));
    g.setColorAt(1, QColor(196, 210, 228));
    p.setBrush(g);
    p.setPen(QColor(120, 136, 160));
    // The tile is inset by one pixel so that its outline is not cut off at the edge.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 4, 4);
    if (text == "⌬") {
        // A benzene ring: a hexagon with its aromatic circle.
        const QPointF c(size / 2.0, size / 2.0);
        const double r = size * 0.34;
        QPolygonF hexagon;
        for (int k = 0; k < 6; ++k) {
            // Starts at 90 degrees and negates the sine because y grows downwards, which puts a
            // corner at the top. For size 32 the radius is 10.88 and the first corner lies at (16,
            // 5.12).
            const double a = (90 + 60 * k) * 3.14159265358979 / 180;
            hexagon << c + QPointF(r * std::cos(a), -r * std::sin(a));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(30, 40, 90), 2));
        p.drawPolygon(hexagon);
        p.drawEllipse(c, r * 0.55, r * 0.55);
        return QIcon(pm);
    }
    QFont f("DejaVu Sans");
    f.setBold(true);
    int px = size / 2;
    f.setPixelSize(px);
    // Shrinks the text until it fits with two pixels free on each side. Size 32 starts at 16
    // pixels and allows a width of 28. The font stops at 6 pixels even if the text is still wider.
    while (px > 6 && QFontMetrics(f).horizontalAdvance(text) > size - 4) {
        --px;
        f.setPixelSize(px);
    }
    p.setFont(f);
    p.setPen(QColor(30, 40, 90));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return QIcon(pm);
}

namespace {

// A hand seen from the front: four fingers over a palm; closed when `grip`.
QPixmap HandPicture(bool grip)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    const double fingerLength = grip ? 5 : 11;
    for (int i = 0; i < 4; ++i) {
        const double x = 8 + i * 4.2;
        // The top moves with the finger length, at y 4 when open and 10 when gripping, while the
        // bottom stays at 19, inside the palm.
        p.drawRoundedRect(QRectF(x, 15 - fingerLength, 4, fingerLength + 4), 2, 2);
    }
    QPainterPath palm;
    palm.addRoundedRect(QRectF(7, 13, 18, 13), 5, 5);
    // Drawn after the fingers to cover their lower ends.
    p.drawPath(palm);
    // Thumb.
    p.save();
    // Moving the origin first makes the thumb turn about its base at (8, 20) rather than about the
    // corner of the picture.
    p.translate(8, 20);
    p.rotate(grip ? -20 : -45);
    p.drawRoundedRect(QRectF(-9, -2, 10, 4.5), 2, 2);
    p.restore();
    return pm;
}

} // namespace

// Both cursors share the centre as hot spot, so the pointed position does not jump when one
// replaces the other.
QCursor FlatCursor() { return QCursor(HandPicture(false), 16, 16); }
QCursor HoldCursor() { return QCursor(HandPicture(true), 16, 16); }

QPixmap SplashPicture()
{
    QPixmap pm(420, 260);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 260);
    g.setColorAt(0, QColor(18, 32, 64));
    g.setColorAt(1, QColor(6, 10, 24));
    p.fillRect(pm.rect(), g);
    // A small molecule: a carbon with four hydrogens.
    const QPointF c(300, 130);
    const QPointF hs[4] = {{300, 60}, {240, 170}, {360, 170}, {330, 120}};
    p.setPen(QPen(QColor(140, 186, 38), 6, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF& h : hs)
        p.drawLine(c, h);
    auto ball = [&](QPointF at, double r, QColor col) {
        // The light centre sits up and to the left of the middle, which makes the flat circle look
        // round.
        QRadialGradient rg(at - QPointF(r / 3, r / 3), r * 1.4);
        rg.setColorAt(0, col.lighter(190));
        rg.setColorAt(1, col.darker(140));
        p.setPen(Qt::NoPen);
        p.setBrush(rg);
        p.drawEllipse(at, r, r);
    };
    // The balls cover the ends of the bonds, and the carbon comes last: the hydrogen at (330, 120)
    // is about 32 pixels from its centre, less than the two radii together, so it appears partly
    // behind.
    for (const QPointF& h : hs)
        ball(h, 14, QColor(69, 222, 173));
    ball(c, 24, QColor(96, 80, 60));
    QFont f("DejaVu Sans");
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(230, 236, 250));
    p.drawText(QRect(24, 70, 220, 60), Qt::AlignLeft | Qt::AlignVCenter, "Quintar");
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(170, 186, 220));
    p.drawText(QRect(26, 130, 240, 30), Qt::AlignLeft | Qt::AlignVCenter, "Tesmora 三维分子结构");
    return pm;
}

QPixmap PromptPicture()
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A diskette.
    p.setPen(QPen(QColor(30, 50, 110), 1.5));
    p.setBrush(QColor(70, 110, 200));
    p.drawRoundedRect(QRectF(4, 4, 32, 32), 3, 3);
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(10, 4, 20, 12));
    p.setBrush(QColor(30, 50, 110));
    p.drawRect(QRectF(24, 6, 4, 8));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(9, 22, 22, 14));
    return pm;
}

} // namespace tesmora::builder
