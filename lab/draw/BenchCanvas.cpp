/*
 * Shows a bitmap in a widget and hands Qt's mouse and hint events to the owner's handlers,
 * skipping a handler that is not set. What is shown is the owner's bitmap while one is set,
 * otherwise the widget's own, and the widget's fixed size has to be brought in line when the shown
 * bitmap changes. On a pointer move the owner's move handler runs before the hint check, so the
 * check sees the state that handler left.
 */
#include "lab/draw/BenchCanvas.h"

#include <algorithm>

#include <QHelpEvent>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace tesmora::lab {

MouseArgs mouse_args(const QMouseEvent& e)
{
    MouseArgs m;
    m.button = e.button();
    m.buttons = e.buttons();
    m.modifiers = e.modifiers();
    const QPoint p = e.position().toPoint();
    m.x = p.x();
    m.y = p.y();
    return m;
}

BenchCanvas::BenchCanvas(QWidget* parent) : QWidget(parent)
{
    // Qt reports moves without a held button only with tracking on; the hint check needs those
    // too.
    setMouseTracking(true);
    // paintEvent covers the whole requested area itself, so Qt can leave out erasing it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BenchCanvas::set_bench_size(int w, int h)
{
    // The brush comes first: set_size paints new pixels in its colour.
    picture_.canvas().brush = {kWhite, BrushStyle::Solid};
    picture_.set_size(w, h);
    setFixedSize(std::max(w, 0), std::max(h, 0));
    update();
}

void BenchCanvas::fit_source()
{
    if (!source_)
        return;
    const QSize s(std::max(source_->width(), 0), std::max(source_->height(), 0));
    // Both limits equal s once this size was fixed, so a repeated call causes no new layout.
    if (minimumSize() != s || maximumSize() != s)
        setFixedSize(s);
}

QSize BenchCanvas::sizeHint() const
{
    return {shown().width(), shown().height()};
}

bool BenchCanvas::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        CMHintShow(static_cast<QHelpEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

void BenchCanvas::CMHintShow(QHelpEvent* e)
{
    QString text = toolTip();
    if (OnGetHintStr)
        text = QString::fromStdString(OnGetHintStr(e->pos()));
    if (text.isEmpty()) {
        QToolTip::hideText();
        e->ignore();
        return;
    }
    QToolTip::showText(e->globalPos(), text, this);
}

void BenchCanvas::WMMouseMove(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(mouse_args(*e));
    if (OnHintChanged && OnHintChanged(e->position().toPoint()))
        QToolTip::hideText();
}

void BenchCanvas::paintEvent(QPaintEvent* e)
{
    Bitmap& pic = source_ ? *source_ : picture_;
    pic.canvas().end(); // the workbench's text painter closes with the repaint
    QPainter p(this);
    // Only the part asked for: the workbench beyond the picture is white.
    const QRect r = e->rect();
    const QRect covered = r.intersected(QRect(0, 0, pic.width(), pic.height()));
    if (covered != r)
        p.fillRect(r, Qt::white);
    if (!pic.empty() && !covered.isEmpty())
        p.drawImage(covered.topLeft(), pic.image(), covered);
}

void BenchCanvas::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown)
        OnMouseDown(mouse_args(*e));
}

void BenchCanvas::mouseMoveEvent(QMouseEvent* e)
{
    WMMouseMove(e);
}

void BenchCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp)
        OnMouseUp(mouse_args(*e));
}

void BenchCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (OnDblClick)
        OnDblClick();
    mousePressEvent(e); // and the second press
}

} // namespace tesmora::lab
