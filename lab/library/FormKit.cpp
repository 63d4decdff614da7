/*
 * Connects plain data to Qt widgets: a StringGrid to a table view, string fields to edit boxes,
 * and colours and fonts to their dialogs. The data stays outside the widgets; the model reads
 * cells on demand and writes edits straight back, while changes made in the grid itself are shown
 * by reload(). Grid row 0 is the caption row, so view row r is grid row r + 1, and callbacks use
 * grid rows. Selections made by the program are muted with syncing_, so onSelectCell reports the
 * user's. FieldBinder stores typing at once, and pull() brings the fields back to the screen.
 */
#include "lab/library/FormKit.h"

#include <algorithm>

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "lab/draw/Fonts.h"

namespace tesmora::lab {

// --- The grid --------------------------------------------------------------------

StringGridModel::StringGridModel(StringGrid& grid, bool editable, int fixed_cols, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), alive_(grid.lifetime()), editable_(editable), fixed_cols_(fixed_cols)
{
}

// A grid of 11 rows gives 10, the caption row left out. A valid parent gives 0 because table cells
// have no children, and a missing grid shows as an empty table.
int StringGridModel::rowCount(const QModelIndex& parent) const
{
    const StringGrid* g = grid();
    return parent.isValid() || !g ? 0 : g->row_count() - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    const StringGrid* g = grid();
    return parent.isValid() || !g ? 0 : g->col_count();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    const StringGrid* g = grid();
    if (!index.isValid() || !g)
        return {};
    // The edit role returns the same text, so an editor opens with the cell's present content.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return qtext(g->cell(index.column(), index.row() + 1));
    if (role == Qt::BackgroundRole && index.column() < fixed_cols_)
        return QPalette().button();
    return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const StringGrid* g = grid();
    if (role != Qt::DisplayRole || !g)
        return {};
    if (orientation == Qt::Horizontal)
        return qtext(g->cell(section, 0));
    // Rows are numbered from 1, which is also their row in the grid.
    return section + 1;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Fixed columns never get the editable flag, so the view opens no editor on them even in an
    // editable grid.
    if (editable_ && index.column() >= fixed_cols_)
        f |= Qt::ItemIsEditable;
    return f;
}

// Returning false tells Qt that nothing was stored. The text goes directly into the grid, so no
// later step is needed to apply it.
bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    StringGrid* g = grid();
    if (!editable_ || role != Qt::EditRole || !index.isValid() || !g)
        return false;
    g->set_cell(index.column(), index.row() + 1, utext(value.toString()));
    emit dataChanged(index, index);
    return true;
}

// A reset makes the view forget its current cell and selection, which is why
// StringGridView::reload selects the row again afterwards.
void StringGridModel::reload()
{
    beginResetModel();
    endResetModel();
}

StringGridView::StringGridView(StringGrid& grid, QWidget* parent, bool editable, int fixed_cols)
    : QTableView(parent), model_(new StringGridModel(grid, editable, fixed_cols, this))
{
    setModel(model_);
    // An editable grid selects single cells for typing; a list selects whole rows.
    setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                   QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(16);
    setWordWrap(false);
    setAlternatingRowColors(false);
    // Connected after setModel, which gives the view a new selection model. The signal comes only
    // when the row changes, so a click on the row already current is dealt with in
    // mouseReleaseEvent.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (syncing_ || !current.isValid() || !model_->grid())
                    return;
                if (onSelectCell)
                    onSelectCell(current.row() + 1);
            });
}

void StringGridView::setColumnWidths(std::initializer_list<int> widths)
{
    // Kept because fitColumns works out the minimum width from the widths asked for, not from the
    // present ones.
    widths_.assign(widths);
    for (size_t c = 0; c < widths_.size(); ++c)
        setColumnWidth(static_cast<int>(c), widths_[c]);
    fitColumns();
}

void StringGridView::fitColumns()
{
    // At least as wide as the header's caption in the font on screen; a
    // column the user widened stays as it is. The view is wide enough for
    // every column so that no caption hides behind a scroll bar.
    const StringGrid* g = model_->grid();
    if (!g)
        return;
    const QFontMetrics fm = horizontalHeader()->fontMetrics();
    int total = 0;
    for (int c = 0; c < g->col_count(); ++c) {
        // Ten pixels are added to the text: a caption 50 wide needs 60, so a column set to 40 is
        // widened to 60.
        const int caption = fm.horizontalAdvance(qtext(g->cell(c, 0))) + 10;
        if (columnWidth(c) < caption)
            setColumnWidth(c, caption);
        // A column without a given width counts by its caption alone. A column the user drags
        // wider does not raise the view's minimum width.
        const int given = static_cast<size_t>(c) < widths_.size() ? widths_[static_cast<size_t>(c)] : 0;
        total += std::max(given, caption);
    }
    setMinimumWidth(total + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
}

// The row shown afterwards comes from the grid, since the reset has dropped the view's own.
// syncing_ keeps the reset from reaching onSelectCell.
void StringGridView::reload()
{
    syncing_ = true;
    model_->reload();
    syncing_ = false;
    fitColumns();
    showSelectedRow();
}

void StringGridView::showSelectedRow()
{
    // Without this, setCurrentIndex would call onSelectCell as if the user had chosen the row.
    syncing_ = true;
    const StringGrid* g = model_->grid();
    const int r = g ? g->row() - 1 : -1;
    if (r >= 0 && r < model_->rowCount()) {
        // Keeps the current column; with no current cell column() is -1 and the first column is
        // taken.
        const int col = std::max(0, currentIndex().column());
        const QModelIndex idx = model_->index(r, col);
        // In a list the whole row must be named for selection, or only one cell would be
        // highlighted.
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                   (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                      : QItemSelectionModel::NoUpdate));
        scrollTo(idx);
    } else {
        // Reached when the grid is gone or its row lies outside the model, as with a list that has
        // only captions.
        selectionModel()->clearSelection();
    }
    syncing_ = false;
}

// row is a grid row, so 1 means the first line below the header; the point is in viewport
// coordinates.
QPoint StringGridView::cellCentre(int col, int row) const
{
    const QRect r = visualRect(model_->index(row - 1, col));
    return r.center();
}

void StringGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A click selects the row under the pointer, and the form that fills its
    // boxes from that row shows it again. Were the view to scroll that row
    // into full sight before the button is up, the pointer would stand over
    // the next row, and the slightest motion of a hand's click would select
    // that one instead.
    if (left_held_) {
        // Only the wish to scroll is noted, not the index: releaseLeft goes to whatever cell is
        // current by then.
        scroll_held_ = true;
        return;
    }
    QTableView::scrollTo(index, hint);
}

void StringGridView::releaseLeft()
{
    // Cleared before scrollTo is called, which would otherwise put the scroll off again.
    left_held_ = false;
    if (scroll_held_) {
        scroll_held_ = false;
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    }
}

void StringGridView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        left_held_ = true;
    // Left over from an earlier press, these would make this one look like a drag or a repeated
    // click. Both hold grid rows, so 0 can mean none.
    drag_from_ = 0;
    pressed_selected_ = 0;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && idx.isValid()) {
        // Read before the base class handles the press, because that moves the current cell to the
        // clicked row.
        if (idx.row() == currentIndex().row())
            pressed_selected_ = idx.row() + 1;
        // Drags start only where a handler for moved rows is set; other views keep the usual mouse
        // behaviour.
        if (onRowMoved)
            drag_from_ = idx.row() + 1;
    }
    // Comes last: it may change the row and so run onSelectCell, and left_held_ must be set by
    // then to hold back scrolling.
    QTableView::mousePressEvent(e);
}

void StringGridView::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton) && left_held_)
        releaseLeft(); // the release went elsewhere
    if (drag_from_ > 0 && (e->buttons() & Qt::LeftButton)) {
        setCursor(Qt::SizeVerCursor);
        return; // a row drag: the selection stays on the dragged row
    }
    QTableView::mouseMoveEvent(e);
}

void StringGridView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && drag_from_ > 0) {
        unsetCursor();
        const int from = drag_from_;
        // Cleared before the callback runs, so the drag is over whatever onRowMoved does to the
        // list.
        drag_from_ = 0;
        const QModelIndex idx = indexAt(e->position().toPoint());
        QTableView::mouseReleaseEvent(e);
        // Dropping on the same row or outside the rows moves nothing. Dragging row 2 onto row 5
        // calls onRowMoved(2, 5).
        if (idx.isValid() && idx.row() + 1 != from && onRowMoved)
            onRowMoved(from, idx.row() + 1);
        releaseLeft();
        return;
    }
    const QModelIndex idx = indexAt(e->position().toPoint());
    QTableView::mouseReleaseEvent(e);
    // Pressing and releasing on row 3 when it was already current changes no row, so the selection
    // signal stays silent and the call is made here. After a press on another row
    // pressed_selected_ is 0, which avoids a second call.
    if (e->button() == Qt::LeftButton && clickReselects && onSelectCell && pressed_selected_ > 0 &&
        idx.isValid() && idx.row() + 1 == pressed_selected_)
        onSelectCell(pressed_selected_);
    if (e->button() == Qt::LeftButton)
        releaseLeft();
    if (e->button() == Qt::RightButton && onRightButtonUp)
        onRightButtonUp(e->globalPosition().toPoint());
}

// A release this view will not see (a window that took the focus, the view
// hidden) ends the hold all the same.
void StringGridView::focusOutEvent(QFocusEvent* e)
{
    // Runs the held scroll now, since the release that would have done so may never arrive.
    if (left_held_)
        releaseLeft();
    QTableView::focusOutEvent(e);
}

void StringGridView::hideEvent(QHideEvent* e)
{
    if (left_held_)
        releaseLeft();
    QTableView::hideEvent(e);
}

// --- Fields --------------------------------------------------------------------------

void FieldBinder::bind(QLineEdit* edit, std::string& field)
{
    // The address of the field is stored and the handler holds a reference to it, so the field
    // must outlive both the binder's use and the edit box.
    edits_.emplace_back(edit, &field);
    // textEdited reports the user's typing and not setText, so filling the box from the field does
    // not write back.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&field](const QString& t) { field = utext(t); });
}

void FieldBinder::bind(QComboBox* combo, std::string& field)
{
    combos_.emplace_back(combo, &field);
    // Unlike textEdited, this signal also follows changes made by the program, so pull() has to
    // block it. The combo box must be editable for it to come.
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [&field](const QString& t) { field = utext(t); });
}

// Writes only where the text differs, so a box that is already right keeps its cursor and
// selection.
void FieldBinder::pull() const
{
    for (const auto& [edit, field] : edits_) {
        const QString t = qtext(*field);
        if (edit->text() != t) {
            QSignalBlocker block(edit);
            edit->setText(t);
        }
    }
    for (const auto& [combo, field] : combos_) {
        const QString t = qtext(*field);
        if (combo->currentText() != t) {
            QSignalBlocker block(combo);
            combo->setEditText(t);
        }
    }
}

// Looks for the widget whose object name equals the text, such as "Edit2". The request is cleared
// even when no widget is found, so it is used once and does not return at the next refresh.
void apply_focus(QWidget* root, std::string& focus)
{
    if (focus.empty())
        return;
    if (QWidget* w = root->findChild<QWidget*>(qtext(focus)))
        w->setFocus(Qt::OtherFocusReason);
    focus.clear();
}


QString qtext(const std::string& s)
{
    // The size is passed along, so the text is not cut at a zero byte; the bytes are read as
    // UTF-8.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utext(const QString& s)
{
    // toStdString gives UTF-8, the encoding qtext reads, so text passes both ways unchanged.
    return s.toStdString();
}


bool choose_color(QWidget* parent, TColor& color)
{
    const QColor chosen = QColorDialog::getColor(to_qcolor(color), parent, QStringLiteral("颜色"));
    // Cancelling the dialog gives an invalid colour; the caller's colour then stays as it was.
    if (!chosen.isValid())
        return false;
    color = from_qcolor(chosen);
    return true;
}

namespace {

// The swatch beside the font choice: its colour, clicked to change.
class ColourSwatch : public QPushButton {
public:
    // Works on its own copy of the colour, so cancelling the font dialog afterwards leaves the
    // caller's font unchanged.
    ColourSwatch(TColor c, QWidget* parent) : QPushButton(parent), color_(c)
    {
        setFixedSize(48, 22);
        paint();
        connect(this, &QPushButton::clicked, this, [this] {
            if (choose_color(this, color_))
                paint();
        });
    }
    TColor color() const { return color_; }

private:
    // Called again after each accepted choice, since the button shows the colour only through its
    // style sheet.
    void paint() { setStyleSheet(QStringLiteral("background-color: %1;").arg(to_qcolor(color_).name())); }
    TColor color_;
};

} // namespace

// Puts Qt's font dialog and a colour button into one dialog with a single pair of buttons. The
// font is written only after it is accepted.
bool choose_lab_font(QWidget* parent, LabFont& font)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("字体"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(&dialog);
    // The inner dialog must be Qt's own and without buttons, as a native one cannot be embedded
    // and the outer dialog has the buttons.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Takes away the window flag, so the font dialog sits in the layout instead of opening as a
    // separate window.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setCurrentFont(to_qfont(font));
    layout->addWidget(fonts);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("颜色："), &dialog));
    auto* swatch = new ColourSwatch(font.color, &dialog);
    row->addWidget(swatch);
    row->addStretch(1);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Qt reports a pixel size of -1 for a font set in points. A size of 16 pixels is stored as
    // height -16; otherwise the point size is rounded, so 10.5 becomes 11.
    const QFont q = fonts->currentFont();
    font.name = utext(q.family());
    if (q.pixelSize() > 0)
        set_font_height(font, -q.pixelSize());
    else
        set_font_size(font, qRound(q.pointSizeF()));
    // Each style has its own flag: bold and italic together store kFontBold | kFontItalic, and a
    // plain font stores 0.
    font.style = static_cast<uint8_t>((q.bold() ? kFontBold : 0) | (q.italic() ? kFontItalic : 0) |
                                      (q.underline() ? kFontUnderline : 0) | (q.strikeOut() ? kFontStrikeOut : 0));
    font.color = swatch->color();
    return true;
}

} // namespace tesmora::lab
