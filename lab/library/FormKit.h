// Widgets the library and vessel dialogs share: a table view over a
// StringGrid (the cells are the rules' own; the view only shows them and
// reports selections, edits, row drags and right clicks, and once the grid
// is gone it reads and reports nothing: a form's rules die before its child
// widgets, which a form freed while shown still hides), the binding of line
// edits and combo boxes to the rules' text fields, and colour and font
// conversions. Every control carries the name the rules use for it as its
// object name, so that the focus a rule asks for finds its control.
#pragma once

#include "lab/draw/WidgetKit.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include "lab/library/DialogKit.h"
#include "lab/sim/Kinds.h"
#include "lab/sim/Records.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tesmora::lab {

class StringGridModel : public QAbstractTableModel {
public:
    // Cells of rows 1 .. are model rows 0 ..; row 0 is the header. With
    // `editable` the data cells take typed text.
    StringGridModel(StringGrid& grid, bool editable, int fixed_cols, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void reload();

    // The grid, or null once it is gone.
    StringGrid* grid() const { return alive_.expired() ? nullptr : &grid_; }

private:
    StringGrid& grid_;
    std::weak_ptr<const void> alive_;
    bool editable_;
    int fixed_cols_;
};

class StringGridView : public QTableView {
public:
    StringGridView(StringGrid& grid, QWidget* parent, bool editable = false, int fixed_cols = 0);

    void setColumnWidths(std::initializer_list<int> widths);
    // Shows the cells and the grid's selected row again.
    void reload();
    // Selects the grid's row in the view without reporting it.
    void showSelectedRow();

    // A row chosen by the user (1-based, as the grid counts).
    std::function<void(int row)> onSelectCell;
    // Set: a click on the row already selected reports it again (a list
    // whose row fills edit boxes: the click shows that row's data again).
    bool clickReselects = false;
    // Set: rows can be dragged onto another row; reports (from, to).
    std::function<void(int from, int to)> onRowMoved;
    // The right mouse button released over the grid, at this global point.
    std::function<void(const QPoint& global)> onRightButtonUp;

    // The centre of a cell in view coordinates (tests drive the mouse with it).
    QPoint cellCentre(int col, int row) const;

    // While the left button is down the rows stay put under the pointer; a
    // scroll asked for meanwhile comes after the release.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void fitColumns();

    StringGridModel* model_;
    std::vector<int> widths_; // as the form asked for them
    bool syncing_ = false;
    int drag_from_ = 0;
    int pressed_selected_ = 0; // the selected row, when the left button went down on it
    bool left_held_ = false;   // the left button went down in the view and is not up yet
    bool scroll_held_ = false; // a scroll waits for the left button's release
    void releaseLeft();
};

// Keeps widgets and the rules' text fields together: typing writes the
// field, pull() writes every field back into its widget.
class FieldBinder {
public:
    void bind(QLineEdit* edit, std::string& field);
    void bind(QComboBox* combo, std::string& field);
    void pull() const;

private:
    std::vector<std::pair<QLineEdit*, std::string*>> edits_;
    std::vector<std::pair<QComboBox*, std::string*>> combos_;
};

// Gives the focus to the child named `focus` and empties it.
void apply_focus(QWidget* root, std::string& focus);


QString qtext(const std::string& s);
std::string utext(const QString& s);


// The colour dialog preset to `color`; true and `color` changed when confirmed.
bool choose_color(QWidget* parent, TColor& color);
// The font dialog (face, size, style and colour) preset to `font`; true and
// `font` changed when confirmed. The charset and pitch stay.
bool choose_lab_font(QWidget* parent, LabFont& font);

} // namespace tesmora::lab
