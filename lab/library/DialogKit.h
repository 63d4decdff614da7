// What every dialog of the chemical libraries and the vessel shares without
// a widget: the string grid that the dialogs fill, read back and select in,
// the reading of typed numbers, and the message boxes they show through
// the platform's message sink.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora::lab {

// The cells of a grid with one fixed header row (row 0). Rows 1 ..
// row_count() - 1 hold data; a cell outside the grid reads empty and
// ignores writes. Rows dropped by a smaller row count come back empty.
class StringGrid {
public:
    StringGrid(int cols, int rows);

    int col_count() const { return cols_; }
    int row_count() const { return static_cast<int>(cells_.size()); }
    // At least 1 (the header).
    void set_row_count(int rows);

    const std::string& cell(int col, int row) const;
    void set_cell(int col, int row, std::string text);
    // Empties every cell, the header included; the row count stays.
    void clear_cells();
    // Empties one row.
    void clear_row(int row);

    // The selected row: 1 .. row_count() - 1, or 0 while there is no data
    // row. Selecting a row outside the grid selects the nearest one.
    int row() const { return row_; }
    void select(int row);
    // Selects the first data row whose cell in `col` reads `text`; false,
    // and the selection as it was, when none does.
    bool select_text(int col, std::string_view text);

    // Expires when this grid dies. A window's view of the cells checks it
    // before reading them: the rules that own the grid may die before the
    // window's widgets do.
    std::weak_ptr<const void> lifetime() const { return alive_.token; }

private:
    // A grid's own: a copy or an assignment does not share it.
    struct Lifetime {
        Lifetime() = default;
        Lifetime(const Lifetime&) {}
        Lifetime& operator=(const Lifetime&) { return *this; }
        std::shared_ptr<const int> token = std::make_shared<const int>(0);
    };

    int cols_;
    std::vector<std::vector<std::string>> cells_;
    int row_ = 0;
    Lifetime alive_;
};

// A typed number: the C notation with blanks around allowed; nothing for
// text that is no finite number ("inf" and "nan" are not numbers).
std::optional<double> read_real(std::string_view text);
// A typed whole number (decimal digits with an optional sign).
std::optional<int> read_int(std::string_view text);

// A number as the dialogs show it: the general format with 15 digits.
std::string real_text(double v);

// An information box with the text; the question box "提示" with OK and
// Cancel, answering true for OK.
void say(const std::string& text);
bool confirm(const std::string& text);

} // namespace tesmora::lab
