/*
 * Steps a vessel's bubbles and precipitate grains and blends colours. Both particle classes keep
 * their records packed at the front of a fixed table: an add call fills every field of the next
 * slots, and a move call first squeezes out records whose life has run out, then advances the
 * rest. A record that dies during a move therefore stays in the span until the next one. Scripted
 * sources depend on the order of the draws.
 */
#include "lab/sim/Particles.h"

#include <algorithm>
#include <cmath>

#include "lab/sim/Random.h"

namespace tesmora::lab {

namespace {

constexpr double kPi = kParticlePi;
constexpr double kHalfPi = 1.57079633;

int below(int k) { return Random::below(k); }

// The factors of mix_color: the 32-bit floats nearest 0.98 and 0.02, whose
// sum is slightly above 1.
constexpr double kKeep = static_cast<double>(0.98f);
constexpr double kTake = static_cast<double>(0.02f);

// Truncation makes the approach uneven. From 201 towards 200 the sum is 200.98, cut to 200, so a
// falling channel arrives; from 151 towards 200 it is 151.98, cut to 151, so a rising one halts
// once the gap is below 50.
inline int mix_channel(int d, int s) { return static_cast<int>(d * kKeep + s * kTake); }

} // namespace

// ---------------------------------------------------------------------------
// Bubbles

TBuble::TBuble(LabRect bounds, TColor color)
    : w_(std::abs(bounds.width())), h_(std::abs(bounds.height())), color_(color)
{
}

int TBuble::add_buble(int m, int /*r*/, int b, int n, int v, int s, int px, int py, int f)
{
    // Stored even on calls that emit nothing, because move_buble measures every sinking bubble
    // against the latest source, not the one it left.
    src_x_ = px;
    src_y_ = py;
    s = std::min(s, 4);
    if (n < 0)
        n = 1;
    ++calls_;
    if (calls_ % 3 != 0 || count_ >= kMaxBubles)
        return 0;
    const int before = count_;
    bool from_bottom = px == 0 && py == 0;
    for (int i = 0; i < n && count_ < kMaxBubles; ++i) {
        Buble& u = table_[static_cast<size_t>(count_)];
        if (from_bottom) {
            u.x = static_cast<float>(m + below(w_ - 2 * m));
            u.y = static_cast<float>(h_ - b);
            u.from_point = false;
        } else {
            // One draw per statement, since C++ leaves the operand order of a single subtraction
            // open. Offsets are -1, 0 or 1.
            int dx = below(2);
            dx -= below(2);
            int dy = below(2);
            dy -= below(2);
            u.x = static_cast<float>(px + dx);
            u.y = static_cast<float>(py + dy);
            u.from_point = true;
        }
        if (f != 0)
            u.from_point = false;
        // Headings of 80, 90 or 100 degrees, close to straight up; the wobble is 358, 360 or 362
        // degrees, in effect a turn of -2, 0 or 2.
        u.angle = static_cast<float>(1.3962634044 + below(3) * kPi / 18);
        u.wobble = static_cast<float>(6.2482787349 + below(3) * kPi / 90);
        u.life = 1.0f;
        u.color = color_;
        if (s <= 0) {
            u.size = 1;
            u.speed = static_cast<float>(1 + below(v - 5));
        } else {
            // For s of 1 to 3 the size is 1 or 2, for 4 it is 1 to 4. Whole-number division slows
            // bigger bubbles: v = 10 gives speeds 10, 5, 3 and 2.
            int top = s < 4 ? 2 : s;
            u.size = 1 + below(top);
            int speed = v / u.size;
            u.speed = speed == 0 ? 1.0f : static_cast<float>(speed);
        }
        ++count_;
    }
    return count_ - before;
}

void TBuble::move_buble()
{
    int kept = 0;
    for (int i = 0; i < count_; ++i)
        if (table_[static_cast<size_t>(i)].life > 0)
            table_[static_cast<size_t>(kept++)] = table_[static_cast<size_t>(i)];
    count_ = kept;

    for (Buble& u : bubles()) {
        u.x += static_cast<float>(std::cos(static_cast<double>(u.angle)) * u.speed);
        // A bubble from a point sinks until 12 rows below the source, then rises for good: with
        // src_y_ 40 and speed 5 it goes 40, 45, 50, 55, then 50. One starting a row above rises at
        // once.
        if (!u.from_point) {
            u.y -= u.speed;
        } else if (u.y <= src_y_ - 1 || u.y >= src_y_ + 12) {
            u.y -= u.speed;
            u.from_point = false;
        } else {
            u.y += u.speed;
        }
        u.angle += static_cast<float>(below(2)) * u.wobble;
        if (u.y - 5 <= surface_)
            u.life = -1.0f;
        if (u.x - static_cast<float>(u.size / 2) < 0)
            u.angle = static_cast<float>(kPi - u.angle);
        if (static_cast<float>(w_) < u.x + static_cast<float>(u.size))
            u.angle = static_cast<float>(kPi - u.angle);
    }
}

// ---------------------------------------------------------------------------
// Precipitate

TDeposit::TDeposit(LabRect rect) : rect_(rect) {}

int TDeposit::layer_width() const { return std::abs(rect_.width()); }
int TDeposit::layer_height() const { return std::abs(rect_.height()); }

void TDeposit::add_grains(const TColor* colors, const float* amounts, int k, int x, int y)
{
    if (count_ >= kBatchLimit || k <= 0 || !colors || !amounts)
        return;

    // The count in double, cut to the free records before it becomes an int:
    // an amount of 1e30 fills the table and no more.
    double n = 0, total = 0;
    // Cut after each addition, so fractions never add up: 1.5 and 0.7 count as 1 grain, though
    // total is 2.2.
    for (int i = 0; i < k; ++i) {
        n = std::trunc(n + static_cast<double>(amounts[i]));
        total += static_cast<double>(amounts[i]);
    }
    const int free_records = kMaxGrains - count_;
    int count = 0;
    // A NaN fails both comparisons and leaves count 0, so the cast to int sees only values below
    // free_records.
    if (n >= free_records)
        count = free_records;
    else if (n > 0)
        count = static_cast<int>(n);
    if (count == 0)
        return;

    // The palette: each species its share of 100 slots in species order; the
    // slots that truncation leaves over take the last species' colour.
    std::array<TColor, 100> palette;
    int filled = 0;
    for (int i = 0; i < k && filled < 100; ++i) {
        // For 1.5 and 0.7 the shares are 68.2 and 31.8, giving 68 and 31 slots; the hundredth goes
        // to the second colour.
        double share = 100.0 * static_cast<double>(amounts[i]) / total;
        int take = 0;
        if (share >= 100 - filled)
            take = 100 - filled;
        else if (share > 0)
            take = static_cast<int>(share);
        for (int j = 0; j < take; ++j)
            palette[static_cast<size_t>(filled++)] = colors[i];
    }
    while (filled < 100)
        palette[static_cast<size_t>(filled++)] = colors[k - 1];

    for (int i = 0; i < count; ++i) {
        Grain& g = table_[static_cast<size_t>(count_)];
        g.x = static_cast<float>(x);
        g.y = static_cast<float>(y);
        g.speed = static_cast<float>((1.1 + 0.25 * below(2)) / 3);
        g.angle = static_cast<float>((-70.0 - 30.0 * below(5)) * kPi / 180);
        g.turn = static_cast<float>(-0.025 - 0.025 * below(3));
        g.life = 0.35f;
        int jitter = below(2);
        jitter += below(2);
        jitter -= below(2);
        jitter += below(2);
        // jitter runs from -1 to 3, so a life of 0.35 lasts between 24 and 42 moves.
        g.fade = static_cast<float>(0.01 + 0.0015625 * jitter);
        g.color = palette[static_cast<size_t>(below(100))];
        g.size = 6.0f;
        ++count_;
    }
}

void TDeposit::move_grains()
{
    int kept = 0;
    for (int i = 0; i < count_; ++i)
        if (table_[static_cast<size_t>(i)].life > 0)
            table_[static_cast<size_t>(kept++)] = table_[static_cast<size_t>(i)];
    count_ = kept;

    const float w = static_cast<float>(layer_width());
    const float h = static_cast<float>(layer_height());
    const int sr = color_r(s_), sg = color_g(s_), sb = color_b(s_);
    // Truncation lowers a channel above the settled colour's by exactly one a step (200 towards
    // 100 gives 199.6, so 199); one below it keeps its value unless the gap is the full 255.
    auto towards = [](int c, int s) { return static_cast<int>(c + (s - c) / 255.0); };
    for (Grain& g : grains()) {
        g.x += static_cast<float>(std::cos(static_cast<double>(g.angle)) * g.speed);
        g.y -= static_cast<float>(std::sin(static_cast<double>(g.angle)) * g.speed);
        g.angle += g.turn;
        g.life -= g.fade;
        g.y += static_cast<float>(below(5) / 13.0);
        if (g.x - 1 < 0)
            g.angle = static_cast<float>(kPi - g.angle);
        // Floor and ceiling add a quarter turn, whereas the side walls mirror the heading, which
        // reverses the sideways drift.
        if (g.y > h - 1)
            g.angle = static_cast<float>(g.angle + kHalfPi);
        if (g.x + 1 > w)
            g.angle = static_cast<float>(kPi - g.angle);
        if (g.y < 1)
            g.angle = static_cast<float>(g.angle + kHalfPi);
        g.color = rgb(towards(color_r(g.color), sr), towards(color_g(g.color), sg), towards(color_b(g.color), sb)) |
                  (g.color & static_cast<TColor>(0xFF000000u));
        g.size += 0.2f;
    }
}

void TDeposit::clear_grains()
{
    // Must run before count_ is reset, as grains() spans count_ records.
    for (Grain& g : grains()) {
        g.x = -10;
        g.y = -10;
    }
    count_ = 0;
}

// ---------------------------------------------------------------------------

void mix_color(TColor& dest, const TColor& source, int run_state)
{
    TColor top = dest & static_cast<TColor>(0xFF000000u);
    if (run_state == kStopped) {
        dest = (source & 0x00FFFFFF) | top;
        return;
    }
    dest = rgb(mix_channel(color_r(dest), color_r(source)), mix_channel(color_g(dest), color_g(source)),
               mix_channel(color_b(dest), color_b(source))) |
           top;
}

void mix_color(Pixel& dest, const Pixel& source, int run_state)
{
    Pixel top = dest & kPixelAlpha;
    if (run_state == kStopped) {
        dest = (source & kPixelRgb) | top;
        return;
    }
    dest = (make_pixel(mix_channel(pixel_r(dest), pixel_r(source)), mix_channel(pixel_g(dest), pixel_g(source)),
                       mix_channel(pixel_b(dest), pixel_b(source))) &
            kPixelRgb) |
           top;
}

void mix_color_steps(Pixel& dest, const Pixel& source, int run_state, int steps)
{
    if (run_state == kStopped || steps <= 1) {
        mix_color(dest, source, run_state);
        return;
    }
    int r = pixel_r(dest), g = pixel_g(dest), b = pixel_b(dest);
    // Stepped rather than computed in one go, because each step truncates and the next starts from
    // that whole number.
    for (int k = 0; k < steps; ++k) {
        r = mix_channel(r, pixel_r(source));
        g = mix_channel(g, pixel_g(source));
        b = mix_channel(b, pixel_b(source));
    }
    dest = (make_pixel(r, g, b) & kPixelRgb) | (dest & kPixelAlpha);
}

} // namespace tesmora::lab
