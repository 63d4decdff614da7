/*
 * Maps the cells of the periodic table to element numbers and picture pixels, and turns a click
 * into the element to select. The grid is listed in reading order and the numbers follow from list
 * position, so the order of the AddGridCell calls decides the result. A click passes through
 * HitTest to a cell, through CellElement to a number, and back through ElementCell to the cell to
 * frame.
 */
#include "reference/ElementGrid.h"

#include <cmath>

namespace tesmora::reference {

void ElementGridList::AddGridCell(int col, int row) { rectlist_.emplace_back(Key(col, row), GridCell{col, row, 0}); }

void ElementGridList::RemoveKey(const std::string& key)
{
    for (auto it = rectlist_.begin(); it != rectlist_.end(); ++it)
        if (it->first == key) {
            rectlist_.erase(it);
            return;
        }
}

void ElementGridList::BuildElementGrid()
{
    rectlist_.clear();
    AddGridCell(0, 0);
    AddGridCell(17, 0);
    for (int row = 1; row <= 2; ++row) {
        AddGridCell(0, row);
        AddGridCell(1, row);
        for (int col = 12; col <= 17; ++col)
            AddGridCell(col, row);
    }
    for (int row = 3; row <= 8; ++row)
        for (int col = 0; col <= 17; ++col)
            AddGridCell(col, row);
    // Period 7 is complete (104-118), so only the series rows lose their
    // last three columns.
    for (int row = 7; row <= 8; ++row)
        for (int col = 15; col <= 17; ++col)
            RemoveKey(Key(col, row));
    // Numbering must come last, since it counts list positions: 2 + 16 + 108 cells less the 6
    // removed leave 120.
    NumberGridCells();
}

void ElementGridList::NumberGridCells()
{
    for (size_t i = 0; i < rectlist_.size(); ++i) {
        GridCell& c = rectlist_[i].second;
        int n = static_cast<int>(i) + 1;
        // Rows 5 and 6 jump over the series elements. Position 58 at (3,5) becomes 72, position 73
        // at (0,6) becomes 87, and position 76 at (3,6) becomes 104.
        if (c.row == 5 && c.col > 2)
            n += 14;
        if (c.row == 6 && c.col < 2)
            n += 14;
        if (c.row == 6 && c.col > 2)
            n += 28;
        if (c.row == 5 && c.col == 2)
            n = 200;
        if (c.row == 6 && c.col == 2)
            n = 300;
        // The series rows ignore list position: columns 0-14 give 57-71 here and 89-103 in row 8.
        if (c.row == 7)
            n = c.col + 57;
        if (c.row == 8)
            n = c.col + 89;
        c.elenum = n;
    }
}

int ElementGridList::CellElement(int col, int row) const
{
    const std::string key = Key(col, row);
    for (const auto& [k, cell] : rectlist_)
        if (k == key)
            return cell.elenum;
    return 0;
}

bool ElementGridList::ElementCell(int elenum, int& col, int& row) const
{
    for (const auto& [k, cell] : rectlist_)
        if (cell.elenum == elenum) {
            col = cell.col;
            row = cell.row;
            return true;
        }
    return false;
}

CellRect GridCellRect(const SkinGeometry& g, int col, int row)
{
    CellRect r;
    // The step is one pixel less than the cell, so neighbours overlap by their border: with the
    // default skin column 0 spans 15 to 49 and column 1 starts at 48.
    r.left = g.fz_w + col * (g.rect_w - 1);
    r.top = g.fz_h - 1 + row * (g.rect_h - 1);
    if (row == 7 || row == 8) {
        r.left += g.fb_offx;
        r.top += g.fb_offy;
    }
    r.right = r.left + g.rect_w;
    r.bottom = r.top + g.rect_h;
    return r;
}

void HitTest(const SkinGeometry& g, int x, int y, int& col, int& row)
{
    // Integer division truncates toward zero, as the table's own test does.
    const int dx = x - g.fz_w;
    const int dy = y - g.fz_h - 1;
    col = dx < 0 ? -1 : dx / (g.rect_w - 1);
    row = dy < 0 ? -1 : dy / (g.rect_h - 1);
    // The series rows are drawn shifted, so the cell is worked out again with the offsets. With
    // the default skin, x = 50 is column 1 (35 / 33) in the upper rows but column 0 (25 / 33)
    // here.
    if (row > 6) {
        col = (x - g.fz_w - g.fb_offx) / (g.rect_w - 1);
        row = (y - g.fz_h - 1 - g.fb_offy) / (g.rect_h - 1);
    }
}

ClickResult ClickElement(const ElementGridList& grid, const SkinGeometry& g, int x, int y, int oldElenum)
{
    int col = 0, row = 0;
    HitTest(g, x, y, col, row);
    ClickResult r;
    bool known = false;
    for (const auto& [k, cell] : grid.rectlist())
        if (cell.col == col && cell.row == row)
            known = true;
    if (!known)
        return r;
    int n = grid.CellElement(col, row);
    // A placeholder selects the first element of its series, and the frame then goes to that
    // element's own cell: a click on (2,5) frames (0,7).
    if (n == 200)
        n = 57;
    else if (n == 300)
        n = 89;
    else if (n > kLastElement)
        n = oldElenum;
    r.elenum = n;
    if (n > 0 && grid.ElementCell(n, r.col, r.row))
        return r;
    r.col = r.row = -1;
    return r;
}

CellRect SummaryBoxRect(const SkinGeometry& g)
{
    CellRect r;
    r.left = 3 * g.rect_w;
    r.top = 10;
    r.right = 3 * g.rect_w + static_cast<int>(std::trunc(1.8 * g.rect_w));
    r.bottom = 10 + static_cast<int>(std::trunc(1.8 * g.rect_h));
    return r;
}

} // namespace tesmora::reference
