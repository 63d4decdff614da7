/*
 * Draws small icons in code: each function paints one picture on a fresh transparent pixmap and
 * returns it as a QIcon. The tool-button pictures are chosen by a string and put together from
 * shared lambdas, the tree pictures by an integer. All drawing in a call goes through a single
 * painter, so later shapes cover earlier ones and the pen and brush last set stay in force.
 * Nothing is cached, so each call paints anew. QPixmap needs a running QGuiApplication, so neither
 * function may be called before one exists.
 */
#include "reference/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tesmora::reference {

// Compares the name with each known glyph in turn, case-sensitively. A name that matches none
// draws nothing and yields a blank 16 × 16 icon, not a null one, so a misspelt name shows up only
// as an empty button.
QIcon GlyphIcon(const QString& glyph)
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it must be cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 70, 140), green(40, 130, 60), red(190, 40, 40), grey(150, 150, 150);
    QPen pen(ink, 1.6);
    p.setPen(pen);
    // The two shapes mirror each other about x = 8: the tip at 3 becomes 13 and the base at 10
    // becomes 6. fillPath takes its colour directly and ignores the painter's pen and brush.
    const auto arrow = [&](bool left, const QColor& c) {
        QPainterPath path;
        if (left) {
            path.moveTo(3, 8);
            path.lineTo(10, 2);
            path.lineTo(10, 14);
        } else {
            path.moveTo(13, 8);
            path.lineTo(6, 2);
            path.lineTo(6, 14);
        }
        path.closeSubpath();
        p.fillPath(path, c);
    };
    // Leaves its own pen and brush set on the shared painter, so a branch that draws on after it
    // must set what it needs.
    const auto page = [&](const QColor& fill) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(fill);
        // With antialiasing, a 1-pixel pen centred on a half coordinate fills whole pixels: the
        // left edge at 3.5 covers column 3 and the right edge at 3.5 + 9 = 12.5 covers column 12.
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(5, y, 11, y);
    };
    const auto folder = [&]() {
        p.setPen(QPen(QColor(150, 110, 30), 1));
        p.setBrush(QColor(245, 205, 100));
        p.drawRect(QRectF(1.5, 4.5, 12, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
    };
    // A badge centred on (12, 12), the lower right corner; it must be drawn after the folder or
    // page, whose opaque fill would hide it.
    const auto plus = [&]() {
        p.setPen(QPen(green, 2.2));
        p.drawLine(QPointF(12, 9), QPointF(12, 15));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
    };
    const auto cross = [&]() {
        p.setPen(QPen(red, 2.2));
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
    };
    if (glyph == "previous")
        arrow(true, ink);
    else if (glyph == "next")
        arrow(false, ink);
    else if (glyph == "unused")
        arrow(false, grey);
    else if (glyph == "search") {
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(220, 235, 255));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(QPen(QColor(120, 80, 30), 2.6));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    } else if (glyph == "close" || glyph == "open") {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 4, 10), QColor(180, 200, 230));
        // Comes after the pane strip so that the arrow lies over it; "close" points left and
        // "open" right.
        arrow(glyph == "close", ink);
    } else if (glyph == "newpkg") {
        folder();
        plus();
    } else if (glyph == "delpkg") {
        folder();
        cross();
    } else if (glyph == "addfile") {
        page(Qt::white);
        plus();
    } else if (glyph == "delfile") {
        page(Qt::white);
        cross();
    } else if (glyph == "modify") {
        // A pencil across a page.
        page(Qt::white);
        QPainterPath pencil;
        pencil.moveTo(5, 14.5);
        pencil.lineTo(6, 11);
        pencil.lineTo(13, 4);
        pencil.lineTo(15, 6);
        pencil.lineTo(8, 13);
        pencil.closeSubpath();
        p.setPen(QPen(QColor(120, 80, 30), 1));
        p.setBrush(QColor(240, 190, 70));
        p.drawPath(pencil);
        p.fillRect(QRectF(4.5, 13.5, 1.5, 1.5), QColor(40, 40, 40));
    } else if (glyph == "bold" || glyph == "italic" || glyph == "underline") {
        QFont f("DejaVu Serif");
        f.setPixelSize(14);
        f.setBold(glyph == "bold");
        f.setItalic(glyph == "italic");
        f.setUnderline(glyph == "underline");
        p.setFont(f);
        p.setPen(QColor(30, 30, 30));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, glyph == "bold" ? "B" : glyph == "italic" ? "I" : "U");
    } else if (glyph == "superscript" || glyph == "subscript") {
        QFont f("DejaVu Sans");
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(QColor(30, 30, 30));
        p.drawText(QRectF(0, 3, 10, 12), Qt::AlignCenter, "x");
        // The painter holds its own copy of the font, so the smaller size takes effect only with
        // the second setFont.
        f.setPixelSize(8);
        p.setFont(f);
        p.setPen(QColor(190, 40, 40));
        // The digit's box is 8 high and starts at 0 or 8, the upper or lower half of the icon.
        p.drawText(QRectF(9, glyph == "superscript" ? 0 : 8, 7, 8), Qt::AlignCenter, "2");
    } else if (glyph == "copy") {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        // The front sheet is filled opaquely, so it hides the part of the rear sheet that it
        // overlaps.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        for (int y = 7; y <= 12; y += 2)
            p.drawLine(8, y, 13, y);
    } else if (glyph == "paste") {
        p.setPen(QPen(QColor(120, 80, 30), 1));
        p.setBrush(QColor(210, 160, 90));
        p.drawRect(QRectF(1.5, 2.5, 10, 12));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 1.5, 4, 2));
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 6.5, 8, 8));
    } else if (glyph == "save") {
        // A diskette.
        p.setPen(QPen(QColor(30, 50, 100), 1));
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        p.fillRect(QRectF(9, 2.5, 1.5, 3), QColor(60, 90, 170));
    }
    return QIcon(pm);
}

// An index other than 1 or 2, negative ones included, gives the closed package.
QIcon ResourceNodeIcon(int index)
{
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 2) {
        // A page with a folded corner and lines of text.
        QPainterPath sheet;
        sheet.moveTo(5.5, 2.5);
        sheet.lineTo(13.5, 2.5);
        sheet.lineTo(17.5, 6.5);
        sheet.lineTo(17.5, 19.5);
        sheet.lineTo(5.5, 19.5);
        sheet.closeSubpath();
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setBrush(QColor(220, 220, 220));
        // The fold fills the triangle between the sheet's slanted edge, (13.5, 2.5) to (17.5,
        // 6.5), and the inner point (13.5, 6.5).
        QPainterPath corner;
        corner.moveTo(13.5, 2.5);
        corner.lineTo(13.5, 6.5);
        corner.lineTo(17.5, 6.5);
        corner.closeSubpath();
        p.drawPath(corner);
        p.setPen(QPen(QColor(70, 110, 190), 1));
        for (int y = 9; y <= 17; y += 2)
            p.drawLine(8, y, 15, y);
        return QIcon(pm);
    }
    // A package: a folder, lid raised when open.
    p.setPen(QPen(QColor(150, 110, 30), 1));
    p.setBrush(QColor(235, 190, 80));
    p.drawRect(QRectF(2.5, 5.5, 17, 13));
    p.drawRect(QRectF(2.5, 3.5, 7, 2));
    if (index == 1) {
        QPainterPath lid;
        lid.moveTo(5.5, 9.5);
        lid.lineTo(21.5, 9.5);
        // The lid's lower edge lies on the folder's, 5.5 + 13 = 18.5, while its upper right corner
        // at 21.5 reaches the last pixel column of the 22.
        lid.lineTo(18.5, 18.5);
        lid.lineTo(2.5, 18.5);
        lid.closeSubpath();
        p.setBrush(QColor(250, 220, 130));
        p.drawPath(lid);
    } else {
        p.fillRect(QRectF(3, 8, 16, 1), QColor(250, 220, 130));
    }
    return QIcon(pm);
}

} // namespace tesmora::reference
