/*
 * Paints the live bubbles of a vessel onto a canvas in list order, skipping those whose centre
 * lies 3 pixels or more outside it.
 */
#include "lab/draw/ParticleDraw.h"

#include <algorithm>

#include "lab/draw/Bitmap.h"

namespace tesmora::lab {

namespace {

TColor lighter(TColor c)
{
    return rgb(std::min(color_r(c) + 30, 255), std::min(color_g(c) + 30, 255), std::min(color_b(c) + 30, 255));
}

} // namespace

void draw_buble(const TBuble& bubles, Canvas& canvas)
{
    const float w = static_cast<float>(bubles.width()), h = static_cast<float>(bubles.height());
    for (const Buble& u : bubles.bubles()) {
        if (!(u.life > 0))
            continue;
        if (!(u.x - 3 < w && u.y - 3 < h && u.x + 3 > 0 && u.y + 3 > 0))
            continue;
        canvas.pen.color = u.size < 4 ? lighter(u.color) : u.color;
        if (u.size == 1) {
            canvas.set_pixel(static_cast<int>(u.x), static_cast<int>(u.y), canvas.pen.color);
            continue;
        }
        canvas.brush = {kWhite, BrushStyle::Solid};
        // The box is not centred on the bubble: size 3 at (10, 10) runs from 8 to 14 across and
        // from 8 to 13 down. Positions are cut to whole pixels only here.
        canvas.ellipse(static_cast<int>(u.x - u.size * 0.5f), static_cast<int>(u.y - u.size * 0.5f),
                       static_cast<int>(u.x + static_cast<float>(u.size) + 1), static_cast<int>(u.y + static_cast<float>(u.size)));
    }
}

} // namespace tesmora::lab
