// Small pieces the program dialogs share: the colour swatch, the font and
// colour choices, and tables filled from a controller's grid rows.
#pragma once

#include "lab/draw/WidgetKit.h"

#include <functional>
#include <optional>
#include <vector>

#include <QFrame>
#include <QString>

#include "lab/script/Editors.h"
#include "lab/sim/Records.h"

class QFont;
class QPushButton;
class QTableWidget;
class QWidget;

namespace tesmora::lab {

// A shape filled with a colour that reports a press of the mouse.
class Swatch : public QFrame {
public:
    explicit Swatch(QWidget* parent, const char* name);
    TColor color() const { return color_; }
    void set_color(TColor c);
    std::function<void()> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    TColor color_ = kWhite;
};


// The laboratory font of a font chosen in a dialog that opened with
// `initial`: its family (the initial name when the family is the one that
// stood in for it), size, style bits and the initial colour.
LabFont lab_font_from(const QFont& chosen, const LabFont& initial);

// The choices the dialogs ask of the user; tests put their own in.
struct Choosers {
    // A colour dialog opening with `initial`; nullopt when cancelled.
    std::function<std::optional<TColor>(QWidget*, TColor)> color;
    // A font dialog opening with `initial`, then a colour dialog for the
    // text; nullopt when the font dialog is cancelled (a cancelled colour
    // keeps the colour).
    std::function<std::optional<LabFont>(QWidget*, const LabFont&)> font;
};
Choosers desktop_choosers();


// The variable grid of the program and variable editors: whole rows
// selected, nothing edited in place.
QTableWidget* make_variable_grid(QWidget* parent);
// Fills a table: the first row gives the headers, the others the cells.
void fill_table(QTableWidget* table, const std::vector<GridRow>& rows);

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace tesmora::lab
