// The two textures: fine grey granules for undissolved solids and a warm
// wood grain for wooden blocks. Both come from a fixed-seed noise, so every
// build draws the same pixels.
#include "lab/draw/art/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tesmora::lab::art {

namespace {

// Mixes cell and seed with unsigned arithmetic, which wraps in a defined way, so the same input
// gives the same bits everywhere. The casts make negative coordinates valid too.
uint32_t Hash(int x, int y, uint32_t seed)
{
    uint64_t h = uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull ^ (uint64_t(uint32_t(y)) + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull ^
                 uint64_t(seed) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return uint32_t(h);
}

// Dividing by 2 to the 32nd gives a value from 0 up to just below 1.
double Lattice(int x, int y, uint32_t seed) { return Hash(x, y, seed) / 4294967296.0; }

// Keeps 0, 0.5 and 1 in place but flattens the slope at both ends, so neighbouring noise cells
// join without visible creases.
double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in 0..1.
double Noise(double x, double y, uint32_t seed)
{
    // Rounding down rather than towards zero keeps the fraction in 0..1 for negatives as well:
    // -0.3 lies in cell -1 at 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Adds octaves of doubled frequency and halved strength, then divides by the total weight to stay
// in 0..1; two octaves weigh 1 and 0.5 over 1.5. At least one octave is needed, or the weight is
// zero. The seed step gives each octave its own pattern.
double Fractal(double x, double y, int octaves, uint32_t seed)
{
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(x, y, seed + uint32_t(i) * 101u);
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
    }
    return sum / norm;
}

int Channel(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

} // namespace

QImage SolidTexture(const PictureSizes& sizes)
{
    const auto size = sizes.find("guti");
    if (!size)
        return {};
    QImage image(size->width, size->height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Granules of one to three pixels with a little light and shade.
            const double grain = Noise(x / 1.7, y / 1.7, 7) - 0.5;
            // The offsets of 0.5 centre the noise on zero, so the grey stays around 132, from
            // about 47 to 217 before clamping.
            const double speck = Lattice(x, y, 11) - 0.5;
            const double clump = Fractal(x / 9.0, y / 9.0, 2, 13) - 0.5;
            const double v = 132 + 95 * grain + 45 * speck + 30 * clump;
            const int g = std::clamp(Channel(v), 48, 214);
            row[x] = qRgb(g, g, std::min(255, g + 4));
        }
    }
    return image;
}

QImage WoodTexture(const PictureSizes& sizes)
{
    const auto size = sizes.find("muwen");
    if (!size)
        return {};
    QImage image(size->width, size->height, QImage::Format_RGB32);
    const double light[3] = {218, 170, 116}, dark[3] = {150, 98, 56};
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Growth rings swept along the board, bent by a slow warp.
            const double warp = (Fractal(x * 0.0035, y * 0.012, 4, 21) - 0.5) * 46;
            // Rings are 11 pixels high. The warp shifts them by up to 23 pixels and the sine by up
            // to 7.
            const double t = (y + warp + 7 * std::sin(x * 0.0045 + y * 0.002)) / 11.0;
            const double ring = t - std::floor(t);
            // Peaks at 1 in mid-ring and falls fast: a quarter of the way in it is 0.125. That
            // makes a narrow dark line.
            const double late = std::pow(std::sin(ring * 3.14159265358979), 6.0);
            // Fine fibres running along the grain.
            const double fibre = Noise(x * 0.08, y * 1.3, 31) - 0.5;
            const double figure = Fractal(x * 0.01, y * 0.03, 3, 41) - 0.5;
            // With figure at 0, mix runs from 0.78 at a ring's border to 0.23 in its middle,
            // taking red from 203 down to 166.
            const double mix = std::clamp(0.78 - 0.55 * late + 0.35 * figure, 0.0, 1.0);
            const double shade = 1.0 + 0.09 * fibre;
            row[x] = qRgb(Channel((dark[0] + (light[0] - dark[0]) * mix) * shade),
                          Channel((dark[1] + (light[1] - dark[1]) * mix) * shade),
                          Channel((dark[2] + (light[2] - dark[2]) * mix) * shade));
        }
    }
    return image;
}

} // namespace tesmora::lab::art
