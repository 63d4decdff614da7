// The particle systems of one open vessel (kinds 101 to 199): rising
// bubbles (TBuble) and falling precipitate (TDeposit). Each is created with
// the vessel from the rectangle (0, 0, W, H) of its picture, owned by the
// vessel's record and freed with it. Coordinates are pixels of the vessel's
// picture at zoom 1, y downwards; time is counted in repaints.
//
// Here is their state and how it steps, without any drawing: the drawing
// layer paints the bubbles (lab/draw/ParticleDraw.h) and keeps the
// precipitate's two bitmap layers in the vessel's drawing handle.
//
// Random choices go through Random::below; the order of the calls is given
// with each operation, so that tests can script them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "lab/sim/Kinds.h"
#include "lab/sim/LabRect.h"
#include "lab/sim/Pixels.h"

namespace tesmora::lab {

// pi as the particle systems take it.
inline constexpr double kParticlePi = 3.14159266;

struct Buble {
    float x = 0, y = 0;
    float angle = 0;  // direction, radians from +x
    float speed = 0;  // pixels per step
    float wobble = 0; // radians added to the angle on half the steps
    float life = 0;   // 1 alive, -1 dead
    TColor color = 0;
    int32_t size = 1; // 1 .. 4
    bool from_point = false; // still sinking below the tube mouth it came from
};

class TBuble {
public:
    static constexpr int kMaxBubles = 400;

    // bounds: (0, 0, W, H) of the vessel's picture. color: black for a vessel
    // placed or read from a document, (100, 100, 100) for a pasted one.
    TBuble(LabRect bounds, TColor color);

    // A batch of up to n bubbles from the bottom (point (0, 0)) or from the
    // point (px, py), emitted on every third call only. m: the margin kept
    // free at either side; r: right bound (unused: the bounds' width
    // decides); b: distance of the
    // start row above the bottom; v: speed base; s: largest size; f: the
    // bubbles rise at once even from a point. Random calls per bubble, in
    // order: the position (two for x and two for y from a point, one for x
    // from the bottom), the angle, the wobble, the size. Gives the number of
    // bubbles emitted.
    int add_buble(int m, int r, int b, int n, int v, int s, int px, int py, int f);
    // Drops dead bubbles, then moves every live one a step. Random calls: one
    // per bubble, for the turn.
    void move_buble();
    // The row at which rising bubbles end (they die once y - 5 <= it).
    void set_surface(int y) { surface_ = y; }

    int width() const { return w_; }
    int height() const { return h_; }
    TColor color() const { return color_; }
    int surface() const { return surface_; }
    int source_x() const { return src_x_; }
    int source_y() const { return src_y_; }
    int count() const { return count_; }
    std::span<const Buble> bubles() const { return {table_.data(), static_cast<size_t>(count_)}; }
    std::span<Buble> bubles() { return {table_.data(), static_cast<size_t>(count_)}; }

private:
    std::array<Buble, kMaxBubles> table_{};
    int count_ = 0;
    int w_ = 0, h_ = 0;
    TColor color_ = 0;
    int surface_ = 0;
    int src_x_ = 0, src_y_ = 0;
    int calls_ = 0;
};

struct Grain {
    float x = 0, y = 0; // relative to the deposit's rectangle
    float angle = 0;    // radians
    float speed = 0;    // pixels per step
    float turn = 0;     // radians added to the angle per step
    float life = 0;     // 0.35 at birth
    float fade = 0;     // life lost per step
    TColor color = 0;
    float size = 0;     // 6 at birth, growing 0.2 per step
};

class TDeposit {
public:
    static constexpr int kMaxGrains = 4000;
    static constexpr int kBatchLimit = 2000; // a batch comes in only below this count

    // rect: (0, 0, W, H) of the vessel's picture. S and P start black.
    explicit TDeposit(LabRect rect);

    // The settled colour S (the liquid's colour).
    void set_color(TColor c) { s_ = c; }
    // The rectangle of the liquid column, in picture pixels; the layers are
    // |width| x |height| of it.
    void set_rect(LabRect r) { rect_ = r; }

    // A batch of grains in k species colours, the count from the amounts,
    // starting at (x, y) of the rectangle. Random calls per grain, in order:
    // speed, angle, turn, the four of the fade, the palette slot.
    void add_grains(const TColor* colors, const float* amounts, int k, int x, int y);
    // Drops dead grains, then moves every grain a step within the layer.
    // Random calls: one per grain, for the downward jitter.
    void move_grains();
    // Removes every grain.
    void clear_grains();

    TColor settled() const { return s_; }         // S
    TColor previous() const { return p_; }        // P: the S of the last drawing pass
    void settle_drawn() { p_ = s_; }              // the drawing pass is done
    const LabRect& rect() const { return rect_; }
    int layer_width() const;
    int layer_height() const;
    int count() const { return count_; }
    std::span<const Grain> grains() const { return {table_.data(), static_cast<size_t>(count_)}; }
    std::span<Grain> grains() { return {table_.data(), static_cast<size_t>(count_)}; }

private:
    std::array<Grain, kMaxGrains> table_{};
    int count_ = 0;
    TColor s_ = 0, p_ = 0;
    LabRect rect_;
};

// Moves dest towards source: while the experiment runs or is paused, each
// channel becomes trunc(dest * 0.98f + source * 0.02f) (the two 32-bit
// factors widened to double, so that a channel equal to the source's keeps
// its value); while it is stopped dest becomes source. The fourth byte of
// dest stays.
void mix_color(TColor& dest, const TColor& source, int run_state);
void mix_color(Pixel& dest, const Pixel& source, int run_state);
// What `steps` calls of mix_color give.
void mix_color_steps(Pixel& dest, const Pixel& source, int run_state, int steps);

} // namespace tesmora::lab
