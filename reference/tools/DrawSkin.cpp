// Build tool: draws factshelf's periodic-table skin "default.ets" and the
// page background "background.bmp" from the element table.
//
//     factshelf_skin <elements.csv> <program folder>
#include "platform/TextLines.h"
#include "reference/ElementGrid.h"
#include "reference/Skin.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

using namespace tesmora::reference;

namespace {

struct Entry {
    std::string symbol, name, kind;
};

// Keys the entries by the number in the second column; a later row with the same number replaces
// the earlier one. Lines are split at every comma without regard to quotes, so the first six
// columns must hold no comma of their own.
std::map<int, Entry> ReadElements(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::map<int, Entry> entries;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            f.push_back(cell);
        // The sixth column, f[5], is the last one used, so shorter lines are skipped. std::stoi
        // throws if the second column is not a number.
        if (f.size() >= 6)
            entries[std::stoi(f[1])] = {f[2], f[3], f[5]};
    }
    return entries;
}

// Whether the named face itself, without help from fallback fonts, has a glyph for every character
// of the text.
bool Covers(const QString& family, const QString& text)
{
    QFont font(family);
    font.setPixelSize(11);
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    // Qt silently substitutes another face for one that is not installed; comparing the family
    // name catches that.
    if (!raw.isValid() || raw.familyName() != family)
        return false;
    // Goes by whole code points, because a character outside the Basic Multilingual Plane takes
    // two QChars that mean nothing singly.
    for (const uint c : text.toUcs4())
        if (!raw.supportsCharacter(c))
            return false;
    return true;
}

// The face of the element names: the "宋体" face when it holds every name
// (several of the newest lie outside the Basic Multilingual Plane), else the
// first Chinese face that does, so that all names share one style.
QString NameTypeface(const std::map<int, Entry>& elements)
{
    QString names;
    for (const auto& [n, e] : elements)
        names += QString::fromStdString(e.name);
    // Order is preference: the first face that covers all the names wins, and the installed
    // Chinese families are tried last.
    QStringList faces = {SongTypeface(), "Noto Serif CJK SC", "Noto Sans CJK SC"};
    faces += QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& face : faces)
        if (Covers(face, names))
            return face;
    std::cerr << "factshelf_skin: no installed font holds every element name; some names may not show\n";
    return SongTypeface();
}

// Paints the labels, then the cells, then the title onto one image, taking cell positions from
// GridCellRect.
QImage DrawTable(const std::map<int, Entry>& elements)
{
    // Default geometry, the same that main passes to SkinFileBytes; change both together or the
    // picture and the stored geometry part.
    const SkinGeometry g;
    QImage image(610, 610, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString face = SongTypeface();
    QFont symbolFont(face);
    symbolFont.setPixelSize(15);
    symbolFont.setBold(true);
    QFont smallFont(face);
    smallFont.setPixelSize(10);
    QFont nameFont(face);
    nameFont.setPixelSize(11);
    QFont elementNameFont(NameTypeface(elements));
    elementNameFont.setPixelSize(11);

    // Group numbers above the columns and period numbers beside the rows.
    p.setFont(smallFont);
    p.setPen(QColor(90, 90, 90));
    const char* groups[18] = {"IA", "IIA", "IIIB", "IVB", "VB", "VIB", "VIIB", "VIII", "VIII", "VIII",
                              "IB", "IIB", "IIIA", "IVA", "VA", "VIA", "VIIA", "0"};
    // The row whose top edge carries each column's label, counted from 0: IIA stands above row 1,
    // IIIB above row 3. The label box starts 13 pixels higher and is 12 tall, which leaves one
    // pixel free.
    const int groupRow[18] = {0, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1, 1, 0};
    for (int col = 0; col < 18; ++col) {
        const CellRect r = GridCellRect(g, col, groupRow[col]);
        p.drawText(QRect(r.left, r.top - 13, r.right - r.left, 12), Qt::AlignCenter, groups[col]);
    }
    for (int row = 0; row < 7; ++row) {
        const CellRect r = GridCellRect(g, 0, row);
        p.drawText(QRect(0, r.top, g.fz_w - 2, r.bottom - r.top), Qt::AlignCenter, QString::number(row + 1));
    }

    ElementGridList grid;
    for (const auto& [key, cell] : grid.rectlist()) {
        const CellRect r = GridCellRect(g, cell.col, cell.row);
        // drawRect paints an outline one pixel wider and taller than its rectangle, hence the 1
        // taken off. With left 10 and right 40 the width is 29 and the outline covers columns 10
        // to 39.
        const QRect box(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
        QColor fill(236, 236, 236);
        QString top, middle, bottom;
        // 200 and 300 are not element numbers but mark the two cells that stand for a whole
        // series, so they are handled before the lookup.
        if (cell.elenum == 200 || cell.elenum == 300) {
            const bool la = cell.elenum == 200;
            fill = LegendColour(la ? "镧系金属" : "锕系金属");
            middle = la ? "镧系" : "锕系";
            bottom = la ? "57-71" : "89-103";
        } else if (const auto it = elements.find(cell.elenum); it != elements.end()) {
            fill = LegendColour(it->second.kind);
            top = QString::number(cell.elenum);
            middle = QString::fromStdString(it->second.symbol);
            bottom = QString::fromStdString(it->second.name);
        } else {
            // An element missing from the table still gets its cell, with the number alone on the
            // grey fill.
            top = QString::number(cell.elenum);
        }
        // Fill, outline, text: each step paints over the one before, so the order matters.
        p.fillRect(box, fill);
        p.setPen(QColor(110, 110, 110));
        p.drawRect(box);
        p.setPen(QColor(30, 30, 30));
        p.setFont(smallFont);
        p.drawText(QRect(r.left + 2, r.top + 1, r.right - r.left - 4, 11), Qt::AlignLeft | Qt::AlignTop, top);
        p.setFont(symbolFont);
        p.drawText(QRect(r.left, r.top + 11, r.right - r.left, 17), Qt::AlignCenter, middle);
        // Element names need the face that covers them all; the series ranges are plain digits and
        // use a smaller size, as "89-103" is longer than a name.
        QFont bottomFont = elementNameFont;
        if (cell.elenum == 200 || cell.elenum == 300) {
            bottomFont = nameFont;
            bottomFont.setPixelSize(9);
        }
        p.setFont(bottomFont);
        // Reaches one pixel past the cell on both sides to give names a little more room.
        p.drawText(QRect(r.left - 1, r.top + 27, r.right - r.left + 2, 12), Qt::AlignCenter, bottom);
    }
    // Title and a note below the two series.
    QFont title(face);
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(40, 60, 110));
    // Title and note are placed from the bottom of row 8, so they move with the cell geometry.
    const CellRect last = GridCellRect(g, 0, 8);
    p.drawText(QRect(0, last.bottom + 24, 610, 30), Qt::AlignCenter, "元 素 周 期 表");
    p.setFont(nameFont);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(0, last.bottom + 60, 610, 16), Qt::AlignCenter,
               "单击元素查看资料；相对原子质量加方括号的是放射性元素最长寿命同位素的质量数");
    return image;
}

QImage DrawBackground()
{
    QImage tile(96, 96, QImage::Format_RGB32);
    tile.fill(QColor(253, 251, 242));
    QPainter p(&tile);
    p.setPen(QColor(248, 244, 232));
    // Lines fall at 0, 24, 48 and 72. As 96 is a multiple of 24, the next tile's line at 0
    // continues the spacing and no seam shows.
    for (int i = 0; i < 96; i += 24) {
        p.drawLine(0, i, 95, i);
        p.drawLine(i, 0, i, 95);
    }
    return tile;
}

} // namespace

// Exit status is 2 for wrong arguments, 1 when an output cannot be written and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: factshelf_skin <elements.csv> <program folder>\n";
        return 2;
    }
    // Must exist before the drawing: Qt's fonts and text painting need the application object even
    // for images in memory.
    QGuiApplication app(argc, argv);
    const std::string folder = std::string(argv[2]) + "/";
    const QImage table = DrawTable(ReadElements(argv[1]));
    const std::string skin = SkinFileBytes(SkinGeometry{}, table);
    // The background is drawn only once the skin has been written, so a failure there leaves the
    // new skin in place.
    if (!tesmora::platform::WriteFileAtomically(folder + kDefaultSkinName, skin).ok() ||
        !DrawBackground().save(QString::fromStdString(folder + "background.bmp"), "BMP")) {
        std::cerr << "factshelf_skin: cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
