/*
 * Makes the button icons, either from picture files or with painter calls. tool_glyph chooses
 * between a hand-drawn tube, no icon at all, and a picture that is loaded, cleared of white,
 * scaled and centred. The courseware objects, the select arrow and the commands are drawn from
 * fixed coordinates on a transparent pixmap, with y growing downwards. The functions keep no state
 * between calls, so each call builds its icon anew.
 */
#include "lab/app/ToolGlyphs.h"

#include "platform/ImageFile.h"

#include <algorithm>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tesmora::lab {

namespace {

// The hand-drawn coordinates below assume this side and do not scale with it.
constexpr int kSide = 21;
constexpr int kMinSide = 8;

QPixmap Blank()
{
    QPixmap p(kSide, kSide);
    p.fill(Qt::transparent);
    return p;
}

// White becomes clear, so the glyph sits on the button's face.
QImage Clear(QImage img)
{
    // The 32-bit format gives each pixel one QRgb with alpha, which the loop needs to rewrite
    // pixels in place. Only exact white matches, whatever its alpha; a near white such as 0xFEFEFE
    // stays opaque.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                row[x] = 0;
    }
    return img;
}

// Shapes 1 to 4 are the four corners, 5 is level and 6 upright; 7, like any other number, gives
// the rising diagonal.
QIcon TubeGlyph(int shape)
{
    QPixmap p = Blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    switch (shape) {
    case 1: path.moveTo(5, 18); path.lineTo(5, 5); path.lineTo(18, 5); break;   // ┌
    case 2: path.moveTo(3, 5); path.lineTo(16, 5); path.lineTo(16, 18); break;  // ┐
    case 3: path.moveTo(5, 3); path.lineTo(5, 16); path.lineTo(18, 16); break;  // └
    case 4: path.moveTo(3, 16); path.lineTo(16, 16); path.lineTo(16, 3); break; // ┘
    case 5: path.moveTo(2, 10); path.lineTo(19, 10); break;
    case 6: path.moveTo(10, 2); path.lineTo(10, 19); break;
    default: path.moveTo(3, 18); path.lineTo(18, 3); break;
    }
    g.drawPath(path);
    return QIcon(p);
}

// Picks the drawing by comparing the text with the hints of the last four buttons in kTools. A
// text that matches none leaves the pixmap transparent, so the result is a blank icon rather than
// a null one.
QIcon Drawn(std::string_view what)
{
    QPixmap p = Blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0, 0, 128);
    if (what == "注释对象") {
        g.setPen(navy);
        QFont f = g.font();
        f.setPixelSize(15);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, "A");
    } else if (what == "曲线对象") {
        // The two axes come first, so that the red curve lies over them.
        g.setPen(QPen(Qt::black, 1));
        g.drawLine(3, 18, 19, 18);
        g.drawLine(3, 18, 3, 2);
        g.setPen(QPen(QColor(200, 0, 0), 2));
        QPainterPath c;
        c.moveTo(4, 17);
        c.cubicTo(9, 16, 11, 4, 18, 4);
        g.drawPath(c);
    } else if (what == "图片对象") {
        g.setPen(QPen(QColor(80, 80, 80), 1));
        g.setBrush(QColor(210, 235, 255));
        g.drawRect(2, 4, 16, 13);
        g.setBrush(QColor(90, 160, 80));
        g.setPen(Qt::NoPen);
        g.drawPolygon(QPolygon({QPoint(3, 16), QPoint(9, 9), QPoint(13, 13), QPoint(15, 11), QPoint(18, 16)}));
        g.setBrush(QColor(240, 200, 40));
        g.drawEllipse(13, 6, 3, 3);
    } else if (what == "按钮对象") {
        g.setPen(QPen(QColor(90, 90, 90), 1));
        g.setBrush(QColor(225, 225, 225));
        g.drawRoundedRect(2, 6, 17, 10, 2, 2);
        // The light line along the upper edge makes the button look raised.
        g.setPen(Qt::white);
        g.drawLine(3, 7, 17, 7);
    }
    return QIcon(p);
}

} // namespace

QIcon tool_glyph(const ToolGlyph& glyph, const std::string& app_dir)
{
    // The shape decides first, because a tube glyph has an empty picture name and would otherwise
    // end in the null icon below.
    if (glyph.tube_shape)
        return TubeGlyph(glyph.tube_shape);
    if (glyph.picture.empty())
        return {};
    const std::string path = app_dir + "/res/" + std::string(glyph.picture);
    QImage img;
    if (!platform::ReadImageFile(path, img).ok())
        return {};
    // White must be cleared before scaling, since smooth scaling blends it with its neighbours and
    // exact white would be lost at the edges. A .jpg, such as the wood texture, keeps its white
    // and stays opaque.
    if (!path.ends_with(".jpg"))
        img = Clear(img);
    // A picture of 20 x 200 becomes 2 x 21 here and is then widened to 8 x 21, giving up its
    // proportions; centring puts it at x = 6.
    img = img.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Burettes, rods and troughs would shrink to a line: widened to be seen.
    if (img.width() < kMinSide || img.height() < kMinSide)
        img = img.scaled(std::max(img.width(), kMinSide), std::max(img.height(), kMinSide), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    QPixmap p = Blank();
    QPainter g(&p);
    g.drawImage((kSide - img.width()) / 2, (kSide - img.height()) / 2, img);
    return QIcon(p);
}

QIcon courseware_glyph(std::string_view hint) { return Drawn(hint); }

QIcon select_glyph()
{
    QPixmap p = Blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    g.drawPolygon(QPolygon({QPoint(6, 2), QPoint(6, 17), QPoint(10, 13), QPoint(13, 19), QPoint(15, 18),
                            QPoint(12, 12), QPoint(17, 12)}));
    return QIcon(p);
}

// These icons are 22 x 22, not kSide, and their coordinates are made for that size. Later shapes
// cover earlier ones, so the white label of Save and the sheets of Print must follow the body. A
// command without a case gets a blank icon.
QIcon command_glyph(Cmd cmd)
{
    QPixmap p(22, 22);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 1));
    switch (cmd) {
    case Cmd::New:
        g.setBrush(Qt::white);
        g.drawPolygon(QPolygon({QPoint(5, 2), QPoint(13, 2), QPoint(17, 6), QPoint(17, 20), QPoint(5, 20)}));
        break;
    case Cmd::Open:
        g.setBrush(QColor(240, 210, 110));
        g.drawRect(2, 6, 17, 12);
        g.drawLine(2, 6, 7, 3);
        break;
    case Cmd::Save:
        g.setBrush(QColor(70, 90, 170));
        g.drawRect(3, 3, 16, 16);
        g.setBrush(Qt::white);
        g.drawRect(6, 3, 10, 6);
        break;
    case Cmd::Print:
        g.setBrush(QColor(200, 200, 200));
        g.drawRect(2, 9, 18, 8);
        g.setBrush(Qt::white);
        g.drawRect(6, 3, 10, 6);
        g.drawRect(6, 15, 10, 5);
        break;
    case Cmd::Run:
        g.setBrush(QColor(40, 160, 60));
        g.drawPolygon(QPolygon({QPoint(6, 3), QPoint(18, 11), QPoint(6, 19)}));
        break;
    case Cmd::Stop:
        g.setBrush(QColor(200, 40, 40));
        g.drawRect(5, 5, 12, 12);
        break;
    case Cmd::Pause:
        g.setBrush(QColor(60, 60, 200));
        g.drawRect(5, 4, 4, 14);
        g.drawRect(13, 4, 4, 14);
        break;
    case Cmd::ZoomIn:
    case Cmd::ZoomOut:
        g.setBrush(QColor(230, 240, 255));
        g.drawEllipse(3, 3, 12, 12);
        // The thicker pen serves the handle and the sign; both zoom commands share the level
        // stroke, and ZoomIn adds the upright one that makes it a plus.
        g.setPen(QPen(QColor(40, 40, 40), 2));
        g.drawLine(14, 14, 19, 19);
        g.drawLine(6, 9, 12, 9);
        if (cmd == Cmd::ZoomIn)
            g.drawLine(9, 6, 9, 12);
        break;
    default: break;
    }
    return QIcon(p);
}

} // namespace tesmora::lab
