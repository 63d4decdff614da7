/*
 * Holds the text cells and selection of a grid, and wraps the platform's number parsing, number
 * formatting and message boxes for the dialogs. Grid access checks its indexes, so callers may ask
 * for cells that do not exist. Every change of the row count goes through select(), which keeps
 * the selected row valid.
 */
#include "lab/library/DialogKit.h"

#include <algorithm>
#include <cmath>

#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {
// cell() returns a reference, so a read outside the grid needs an object that outlives the call.
const std::string kEmpty;
} // namespace

StringGrid::StringGrid(int cols, int rows) : cols_(std::max(cols, 1))
{
    set_row_count(rows);
}

void StringGrid::set_row_count(int rows)
{
    rows = std::max(rows, 1);
    cells_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols_)));
    // Reapplies the old selection to the new size; the first data row to appear becomes selected,
    // as row 0 is clamped to 1.
    select(row_);
}

const std::string& StringGrid::cell(int col, int row) const
{
    if (col < 0 || col >= cols_ || row < 0 || row >= row_count())
        return kEmpty;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void StringGrid::set_cell(int col, int row, std::string text)
{
    if (col < 0 || col >= cols_ || row < 0 || row >= row_count())
        return;
    cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = std::move(text);
}

void StringGrid::clear_cells()
{
    for (auto& r : cells_)
        for (auto& c : r)
            c.clear();
}

void StringGrid::clear_row(int row)
{
    if (row < 0 || row >= row_count())
        return;
    for (auto& c : cells_[static_cast<size_t>(row)])
        c.clear();
}

void StringGrid::select(int row)
{
    // With 4 rows, 9 selects row 3 and -1 selects row 1; with the header alone the result is 0.
    row_ = row_count() > 1 ? std::clamp(row, 1, row_count() - 1) : 0;
}

bool StringGrid::select_text(int col, std::string_view text)
{
    for (int r = 1; r < row_count(); ++r)
        if (cell(col, r) == text) {
            row_ = r;
            return true;
        }
    return false;
}

std::optional<double> read_real(std::string_view text)
{
    const std::optional<double> v = platform::ParseReal(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::optional<int> read_int(std::string_view text)
{
    const std::optional<int32_t> v = platform::ParseInt(text);
    if (!v)
        return std::nullopt;
    return *v;
}

std::string real_text(double v)
{
    return platform::FormatReal(v);
}

void say(const std::string& text)
{
    platform::CurrentMessageSink().Info(text, "");
}

bool confirm(const std::string& text)
{
    // Any answer other than Ok counts as a refusal.
    return platform::CurrentMessageSink().Ask(text, "提示", platform::AskButtons::OkCancel) == platform::Answer::Ok;
}

} // namespace tesmora::lab
