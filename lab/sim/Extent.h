// Where an apparatus object lies on the workbench. Its centre is stored in
// workbench pixels at the current zoom; its picture size is at zoom 1, so
// the extent is the centre plus or minus half the picture times the zoom.
// Tests are computed in double precision. Some tests halve the picture
// height as a whole number (the remainder dropped): the *_div edges.
#pragma once

#include "lab/sim/Records.h"

namespace tesmora::lab {

struct Extent {
    double x = 0, y = 0; // centre, workbench pixels
    int w = 0, h = 0;    // picture size at zoom 1
    double z = 1;        // zoom

    double left() const { return x - w / 2.0 * z; }
    double right() const { return x + w / 2.0 * z; }
    double top() const { return y - h / 2.0 * z; }
    double bottom() const { return y + h / 2.0 * z; }
    double top_div() const { return y - (h / 2) * z; }
    double bottom_div() const { return y + (h / 2) * z; }
    double left_div() const { return x - (w / 2) * z; }
    double right_div() const { return x + (w / 2) * z; }
};

inline Extent extent_of(const RONGQI& r, double zoom)
{
    return Extent{static_cast<double>(r.x), static_cast<double>(r.y), r.pic_w, r.pic_h, zoom};
}

} // namespace tesmora::lab
