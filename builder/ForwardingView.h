// The 3D view of both main windows: the scene's GL widget, passing its mouse,
// wheel, key and resize events on to the window that owns it.
#pragma once

#include "scene/SceneView.h"

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QWheelEvent;

namespace tesmora::builder {

class ForwardingView : public SceneView {
    Q_OBJECT
public:
    // How the view takes part in keyboard input: TakesFocus (molforge) has
    // strong focus, takes it on every press and tracks the mouse without a
    // button held; NoFocus (the player, whose keys go elsewhere) does neither.
    enum class Focus { TakesFocus, NoFocus };

    ForwardingView(TSence* scene, Focus focus, QWidget* parent = nullptr);

    std::function<void(QMouseEvent*)> onPress, onMove, onRelease;
    std::function<void(int delta)> onWheel;
    // Keys the view receives (unset: the widget's own handling).
    std::function<void(QKeyEvent*)> onKey;
    // After the scene view has taken the new size.
    std::function<void()> onResized;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Focus focus_;
};

} // namespace tesmora::builder
