/*
 * Does the arithmetic behind the view controls on values the caller owns, keeping no state of its
 * own. Key, drag and timer rotation let the upright rule pick the sign of the Y turn and finish in
 * WrapXY. The zoom pair changes the scale and the button flags together and takes scale.x as the
 * measure for all three components.
 */
#include "builder/Navigation.h"

namespace tesmora::builder {

bool IsUpright(float xAngle)
{
    return (xAngle >= 0 && xAngle < 90) || (xAngle > 270 && xAngle < 360);
}

static void WrapOne(float& a)
{
    // One turn at most is added or taken: 370 becomes 10 and -5 becomes 355, but 800 would only
    // drop to 440.
    if (a > 360)
        a -= 360;
    if (a < 0)
        a += 360;
}

void WrapXY(Float3& rotation)
{
    WrapOne(rotation.y);
    WrapOne(rotation.x);
}

void KeyRotate(Float3& rotation, ArrowKey key, float step)
{
    const bool upright = IsUpright(rotation.x);
    switch (key) {
    case ArrowKey::Up: rotation.x -= step; break;
    case ArrowKey::Down: rotation.x += step; break;
    case ArrowKey::Left: rotation.y += upright ? -step : step; break;
    case ArrowKey::Right: rotation.y += upright ? step : -step; break;
    }
    WrapXY(rotation);
}

void DragRotate(Float3& rotation, int dx, int dy)
{
    const float ax = static_cast<float>(dx * 0.2);
    const float ay = static_cast<float>(dy * 0.2);
    if (IsUpright(rotation.x))
        rotation.y += ax;
    else
        rotation.y -= ax;
    rotation.x += ay;
    WrapXY(rotation);
}

void AutoRotateStep(Float3& rotation, AutoRotateAxes axes, float step)
{
    // X moves before the upright test for Y: from X = 90 with step 1 the test sees 89, so Y
    // already decreases.
    if (axes.x)
        rotation.x -= step;
    if (axes.y) {
        if (IsUpright(rotation.x))
            rotation.y -= step;
        else
            rotation.y += step;
    }
    if (axes.z)
        rotation.z -= step;
    WrapXY(rotation);
}

bool ZoomIn(Float3& scale, ZoomEnabled& buttons)
{
    // The button goes off on the press that finds the limit reached, not on the one that reaches
    // it.
    if (static_cast<double>(scale.x) >= kZoomMax) {
        buttons.zoomInEnabled = false;
        return false;
    }
    scale.x = static_cast<float>(scale.x + kZoomStep);
    scale.y = static_cast<float>(scale.y + kZoomStep);
    scale.z = static_cast<float>(scale.z + kZoomStep);
    buttons.zoomOutEnabled = true;
    return true;
}

bool ZoomOut(Float3& scale, ZoomEnabled& buttons)
{
    if (static_cast<double>(scale.x) > kZoomMin) {
        scale.x = static_cast<float>(scale.x - kZoomStep);
        scale.y = static_cast<float>(scale.y - kZoomStep);
        scale.z = static_cast<float>(scale.z - kZoomStep);
        buttons.zoomInEnabled = true;
        return true;
    }
    buttons.zoomOutEnabled = false;
    return false;
}

void ApplyZoomButtons(const ZoomButtons& read, bool& zoomInEnabled, bool& zoomOutEnabled)
{
    auto apply = [](ButtonChange c, bool& enabled) {
        if (c == ButtonChange::Enable)
            enabled = true;
        else if (c == ButtonChange::Disable)
            enabled = false;
    };
    apply(read.zoomIn, zoomInEnabled);
    apply(read.zoomOut, zoomOutEnabled);
}

Float3 NewMoleculePoint(int w, int h, float divisor, int x, int y)
{
    Float3 p;
    if (w <= 0 || h <= 0 || divisor == 0)
        return p;
    const float d = divisor;
    const int hh = h - 20;
    p.x = (static_cast<float>(w) / d * 2) * static_cast<float>(x - w / 2) / static_cast<float>(w);
    // hh - y turns the downward window axis upward. With w 400, h 420 and divisor 100, a click at
    // (300, 100) gives x = 8 * 100 / 400 = 2 and y = 8 * 100 / 420, about 1.9.
    p.y = (static_cast<float>(hh) / d * 2) * static_cast<float>(hh - y - hh / 2) / static_cast<float>(h);
    p.z = 0;
    return p;
}

} // namespace tesmora::builder
