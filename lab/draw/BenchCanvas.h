// The workbench canvas: a widget that shows the workbench bitmap, passes
// the mouse to its owner, and asks its owner for the hint at the pointer
// every time a hint is about to show:
// - OnGetHintStr(point) gives the hint text there (an empty text: no hint);
//   without it the widget shows its fixed tool tip;
// - after every pointer move the owner's move handler runs, then
//   OnHintChanged(point) tells whether the thing under the pointer changed;
//   true hides the current hint, so that the next one asks again.
// A double click reaches the owner as OnDblClick followed by a second
// OnMouseDown, the order in which the main window handles them.
// The owner paints on picture() and calls update() to show it, or paints on
// a bitmap of its own that the widget shows (show_source); update(rect)
// then shows that part of it alone.
#pragma once

#include <functional>
#include <string>

#include <QPoint>
#include <QWidget>

#include "lab/draw/Bitmap.h"

class QHelpEvent;

namespace tesmora::lab {

// A mouse event as the owner's handlers take it: the button that changed
// (none for a move), the buttons and keys held, the point in widget pixels.
struct MouseArgs {
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    int x = 0, y = 0;
};

class BenchCanvas : public QWidget {
public:
    explicit BenchCanvas(QWidget* parent = nullptr);

    Bitmap& picture() { return picture_; }
    const Bitmap& picture() const { return picture_; }
    // Sizes the bitmap (new pixels white) and the widget to w x h.
    void set_bench_size(int w, int h);
    // Shows `source` (kept by reference, its owner paints on it) in place of
    // picture(), without a copy; the widget takes its size with fit_source().
    // Null shows picture() again.
    void show_source(Bitmap* source) { source_ = source; }
    void fit_source();
    // What the widget shows.
    const Bitmap& shown() const { return source_ ? *source_ : picture_; }

    std::function<std::string(QPoint)> OnGetHintStr;
    std::function<bool(QPoint)> OnHintChanged;
    std::function<void(const MouseArgs&)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void()> OnDblClick;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void CMHintShow(QHelpEvent* e);
    void WMMouseMove(QMouseEvent* e);

    Bitmap picture_;
    Bitmap* source_ = nullptr;
};

MouseArgs mouse_args(const QMouseEvent& e);

} // namespace tesmora::lab
