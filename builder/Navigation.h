// View arithmetic of the main window: rotation by keys, drags and the
// auto-rotation timer, the zoom steps and limits, and the model point of a
// click that places a new molecule. Plain functions over the view values.
#pragma once

#include "modelfile/ModelDocument.h"
#include "scene/SceneObject.h"

namespace tesmora::builder {

// The model counts as upright when 0 <= X < 90 or 270 < X < 360 (X the view
// rotation about X in degrees); horizontal turns change direction otherwise.
bool IsUpright(float xAngle);

// Wraps Y and then X into 0..360: above 360 loses 360, below 0 gains 360.
void WrapXY(Float3& rotation);

enum class ArrowKey { Up, Down, Left, Right };

// One arrow-key step of `step` degrees, wrapped.
void KeyRotate(Float3& rotation, ArrowKey key, float step);

// A rotation drag by (dx, dy) pixels: 0.2 degrees a pixel, wrapped.
void DragRotate(Float3& rotation, int dx, int dy);

// Which axes the auto-rotation turns.
struct AutoRotateAxes {
    bool y = false, x = false, z = false;
};

// One auto-rotation step: X and Z decrease by `step`, Y turns by the upright
// rule; Y and X wrap, Z does not.
void AutoRotateStep(Float3& rotation, AutoRotateAxes axes, float step);

// The zoom buttons' enabled states.
struct ZoomEnabled {
    bool zoomInEnabled = true;
    bool zoomOutEnabled = true;
    bool operator==(const ZoomEnabled&) const = default;
};

constexpr double kZoomStep = 0.05;
constexpr double kZoomMax = 5.0;
constexpr double kZoomMin = 0.1;

// Zoom in: at scale 5 or more only the zoom-in button is disabled; otherwise
// every component grows by 0.05 and zoom out is enabled. True when the scale
// changed.
bool ZoomIn(Float3& scale, ZoomEnabled& buttons);
// Zoom out: above 0.1 every component shrinks by 0.05 and zoom in is enabled;
// otherwise zoom out is disabled. True when the scale changed.
bool ZoomOut(Float3& scale, ZoomEnabled& buttons);

// The zoom buttons (or items) after a model was read: each is enabled,
// disabled or left as it is, as the read result says.
void ApplyZoomButtons(const ZoomButtons& read, bool& zoomInEnabled, bool& zoomOutEnabled);

// Model point of a click at (x, y) that places a new molecule, with w and h
// the size the formula is given in and `divisor` the scene's zoom divisor:
//   x = (w / d * 2) * (X - w div 2) / w
//   y = ((h - 20) / d * 2) * ((h - 20) - Y - (h - 20) div 2) / h, z = 0.
// The view's rotation and scale do not enter.
Float3 NewMoleculePoint(int w, int h, float divisor, int x, int y);

} // namespace tesmora::builder
