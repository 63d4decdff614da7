// The cell grid of the periodic table and its hit test: which element stands
// in which cell of the skin picture, and which cell a click falls in.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tesmora::reference {

// The last element of the table: period 7 ends with 118.
inline constexpr int kLastElement = 118;

// One cell: column 0-17, row 0-8 (7 and 8 are the two series) and the number
// it stands for (200 and 300 are the series placeholders).
struct GridCell {
    int col = 0;
    int row = 0;
    int elenum = 0;
};

// The skin's geometry, as the skin file gives it.
struct SkinGeometry {
    int rect_w = 34, rect_h = 41; // cell size; neighbours share their border line
    int fz_w = 15, fz_h = 26;     // left of column 0; top of row 0 is fz_h - 1
    int fb_offx = 10, fb_offy = 10; // extra shift of rows 7 and 8
};

struct CellRect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
};

// The 120 cells in list order, keyed "col,row": the 118 elements and the
// two series placeholders.
class ElementGridList {
public:
    ElementGridList() { BuildElementGrid(); }

    void BuildElementGrid();
    void AddGridCell(int col, int row);
    void NumberGridCells();

    // The number of the cell (col, row); 0 when there is none.
    int CellElement(int col, int row) const;
    // The first cell that carries the number.
    bool ElementCell(int elenum, int& col, int& row) const;

    const std::vector<std::pair<std::string, GridCell>>& rectlist() const { return rectlist_; }
    static std::string Key(int col, int row) { return std::to_string(col) + "," + std::to_string(row); }

private:
    void RemoveKey(const std::string& key);
    std::vector<std::pair<std::string, GridCell>> rectlist_;
};

CellRect GridCellRect(const SkinGeometry& g, int col, int row);

// The cell a click at (x, y) of the picture falls in (it need not exist).
void HitTest(const SkinGeometry& g, int x, int y, int& col, int& row);

// A click on the table: the element it selects given the one selected
// before, and the cell to frame. elenum 0 selects nothing.
struct ClickResult {
    int elenum = 0;
    int col = -1, row = -1; // the cell framed; -1 when none
};
ClickResult ClickElement(const ElementGridList& grid, const SkinGeometry& g, int x, int y, int oldElenum);

// The summary box of the selected element, in picture pixels.
CellRect SummaryBoxRect(const SkinGeometry& g);

} // namespace tesmora::reference
