/*
 * Hands the mouse, wheel, key and resize events of a scene view to callbacks set by its owner.
 * Without a callback, mouse and wheel events have no further effect, while keys go to SceneView.
 */
#include "builder/ForwardingView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

namespace tesmora::builder {

ForwardingView::ForwardingView(TSence* scene, Focus focus, QWidget* parent) : SceneView(scene, parent), focus_(focus)
{
    const bool takes = focus_ == Focus::TakesFocus;
    setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
    // Tracking delivers moves with no button held, so a focus-taking view also reports hovering.
    setMouseTracking(takes);
}

void ForwardingView::mousePressEvent(QMouseEvent* e)
{
    if (focus_ == Focus::TakesFocus)
        setFocus();
    if (onPress)
        onPress(e);
}

void ForwardingView::mouseMoveEvent(QMouseEvent* e)
{
    if (onMove)
        onMove(e);
}

void ForwardingView::mouseReleaseEvent(QMouseEvent* e)
{
    if (onRelease)
        onRelease(e);
}

void ForwardingView::wheelEvent(QWheelEvent* e)
{
    if (onWheel)
        onWheel(e->angleDelta().y());
    e->accept();
}

void ForwardingView::keyPressEvent(QKeyEvent* e)
{
    if (onKey)
        onKey(e);
    else
        SceneView::keyPressEvent(e);
}

void ForwardingView::resizeEvent(QResizeEvent* e)
{
    SceneView::resizeEvent(e);
    // Called after the base class has handled the new size.
    if (onResized)
        onResized();
}

} // namespace tesmora::builder
