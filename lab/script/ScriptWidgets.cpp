/*
 * Shared parts for the dialogs: a clickable colour swatch, the way back from a desktop font to the
 * laboratory's record, the choosers, and a read-only table with its filler. The choosers are plain
 * callables, so a form follows the same path whoever answers. An empty optional means nothing was
 * chosen, and the caller then keeps its value.
 */
#include "lab/script/ScriptWidgets.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include "lab/draw/Fonts.h"

namespace tesmora::lab {

Swatch::Swatch(QWidget* parent, const char* name) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::Box);
    setFixedSize(36, 18);
    setCursor(Qt::PointingHandCursor);
}

void Swatch::set_color(TColor c)
{
    color_ = c;
    update();
}

void Swatch::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(rect(), to_qcolor(color_));
    // Only one painter may be active on a widget. The base class opens its own to draw the box
    // over the fill, so this one ends first.
    p.end();
    QFrame::paintEvent(e);
}

void Swatch::mousePressEvent(QMouseEvent* e)
{
    // Calling an empty std::function throws, so a swatch without a handler ignores the press.
    if (OnMouseDown && e->button() == Qt::LeftButton)
        OnMouseDown();
}


LabFont lab_font_from(const QFont& chosen, const LabFont& initial)
{
    LabFont f = initial;
    // Compared with the family that `initial` maps to, not with its name. If name A is displayed
    // as family B and the user leaves B, the record still says A.
    if (chosen.family() != to_qfont(initial).family())
        f.name = chosen.family().toStdString();
    // A QFont sized in pixels returns -1 from pointSize(); 16 pixels is then stored as height -16.
    if (chosen.pointSize() > 0)
        set_font_size(f, chosen.pointSize());
    else if (chosen.pixelSize() > 0)
        set_font_height(f, -chosen.pixelSize());
    f.style = static_cast<uint8_t>((chosen.bold() ? kFontBold : 0) | (chosen.italic() ? kFontItalic : 0) |
                                   (chosen.underline() ? kFontUnderline : 0) |
                                   (chosen.strikeOut() ? kFontStrikeOut : 0));
    return f;
}

Choosers desktop_choosers()
{
    Choosers c;
    c.color = [](QWidget* parent, TColor initial) -> std::optional<TColor> {
        const QColor q = QColorDialog::getColor(to_qcolor(initial), parent);
        if (!q.isValid())
            return std::nullopt;
        return from_qcolor(q);
    };
    c.font = [](QWidget* parent, const LabFont& initial) -> std::optional<LabFont> {
        bool ok = false;
        const QFont q = QFontDialog::getFont(&ok, to_qfont(initial), parent);
        if (!ok)
            return std::nullopt;
        LabFont f = lab_font_from(q, initial);
        const QColor colour = QColorDialog::getColor(to_qcolor(initial.color), parent, "字体颜色");
        if (colour.isValid())
            f.color = from_qcolor(colour);
        return f;
    };
    return c;
}


QTableWidget* make_variable_grid(QWidget* parent)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName("StringGrid1");
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void fill_table(QTableWidget* table, const std::vector<GridRow>& rows)
{
    table->clearContents();
    table->setColumnCount(6);
    // The header row is not counted, so five entries give four table rows. Without the empty case
    // the count would be -1.
    table->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
    if (rows.empty())
        return;
    QStringList headers;
    for (const std::string& h : rows[0])
        headers << qs(h);
    table->setHorizontalHeaderLabels(headers);
    // Entry r lands in table row r - 1. Each entry must have six cells, and the table owns the
    // items it is given.
    for (size_t r = 1; r < rows.size(); ++r)
        for (int c = 0; c < 6; ++c)
            table->setItem(static_cast<int>(r) - 1, c, new QTableWidgetItem(qs(rows[r][static_cast<size_t>(c)])));
}

} // namespace tesmora::lab
