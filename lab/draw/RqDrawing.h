// The drawing handle of one apparatus object (its RONGQI::pics): what the
// drawing layer keeps for the object between repaints. Deleting or
// compacting objects moves the handle with its record, so a vessel is never
// paired with another's pictures or layers.
//
// It holds the object's four pictures and the picture set they came from,
// and the two layers of an open vessel's precipitate.
#pragma once

#include "lab/draw/Bitmap.h"
#include "lab/sim/Records.h"

#include <memory>

namespace tesmora::lab {

// The two layers of a TDeposit, each the size of the liquid column: the
// scratch layer A, refilled with the liquid colour S on every repaint and
// painted with the grains, and the settled layer B, which takes on the
// grains' colour where they pass and is what is shown.
class DepositLayers {
public:
    Bitmap a, b;

    // Sizes both layers to the deposit's rectangle, black (a new deposit).
    void reset(const TDeposit& d);
    // S := c; A's pen and brush take S and A is filled with it; B's pen and
    // brush take S, and B is filled with it only while the run is stopped.
    void set_color(TDeposit& d, TColor c, int run_state);
    // Stores the rectangle; both layers take its size (|width| x |height|),
    // keeping their pixels at the top left, new ones in S; while the run is
    // stopped both are filled with S.
    void set_rect(TDeposit& d, const LabRect& r, int run_state);
    // Paints the grains into A, lets B take on their colour (2 % per repaint,
    // or what `steps` repaints of 2 % give, while the experiment runs or is
    // paused, at once while it is stopped) and draws B onto the canvas at
    // the rectangle's top left.
    void draw_grains(TDeposit& d, Canvas& canvas, int run_state, int steps = 1);
    // The grains themselves over the finished column: a speck of 2 x 2
    // pixels each, lit at the top left in its colour and shaded elsewhere (a
    // pale grain's clearly), so that falling precipitate shows even in a
    // clouded liquid on a white bench.
    void draw_specks(const TDeposit& d, Canvas& canvas) const;
    // Pulls B towards S by the factor r (inside a one-pixel border): r = 0
    // gives S plus one in each channel below 255.
    void blend_settled(const TDeposit& d, double r);
};

class RqDrawing final : public RqPictures {
public:
    // The picture as loaded (pic_src), its mask (pic_mask) and the fourth
    // picture (pic_extra: a stand's gauze, a picture object's picture as
    // read). Pictures of the picture folders are shared by every object that
    // shows them; null where the object has no such picture.
    std::shared_ptr<const Bitmap> pic_src, pic_mask, pic_extra;
    // The working picture, the object's own: a vessel's copy of pic_src on
    // which its contents are painted, or the object's picture; null when it
    // has none. Its size at zoom 1 is the object's RONGQI::pic_w, pic_h.
    std::unique_ptr<Bitmap> pic;
    // The picture set the pictures came from (the laboratory's pic_style: 1
    // shaded, 0 black and white); -1 when they come from no set.
    int pic_set = -1;

    DepositLayers deposit;
    // Steps whose grains moved without the layers being drawn (keep_up).
    int fed_steps = 0;
    // How many of the bubbles an open vessel's liquid owes may rise by now:
    // they rise at a pace of their own in simulated time.
    double bubble_credit = 0;
    // The share of a pixel its bubbles have risen towards their next
    // motion step: they rise at kBubbleRisePerSecond of simulated time.
    double bubble_rise = 0;
    // The last picture of the vessel shows bubbles or falling grains: it
    // must be painted again even once they have gone, or they would stay
    // on the screen where they were last seen.
    bool particles_shown = false;
    // Wooden blocks and picture objects: the size the working picture's
    // pixels were made for (-1: as loaded). A new size refills them.
    int made_w = -1, made_h = -1;
};

// The object's drawing handle, or nullptr.
RqDrawing* rq_drawing(RONGQI& r);
const RqDrawing* rq_drawing(const RONGQI& r);
// The object's drawing handle, made empty when it has none.
RqDrawing& ensure_rq_drawing(RONGQI& r);

// Gives an open vessel (kinds 101 to 199) new particle systems over the
// rectangle (0, 0, w, h) of its picture, with black bubbles (100, 100, 100
// when pasted), and sizes its deposit layers; other kinds get none.
void make_rq_particles(RONGQI& r, int w, int h, TColor buble_color);

} // namespace tesmora::lab
