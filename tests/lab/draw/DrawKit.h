// Helpers of the drawing tests: small bitmaps from colour tables, a text map
// of a bitmap for failure messages, and the folder where the tests keep the
// pictures they draw (lab_draw_pictures/ beside the test programs).
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/draw/Bitmap.h"

namespace tesmora::drawkit {

using namespace tesmora::lab;

inline constexpr TColor kRed = rgb(255, 0, 0);

inline Bitmap Filled(int w, int h, TColor c)
{
    Bitmap b(w, h);
    b.fill(c);
    return b;
}

// A bitmap whose rows are given as colours.
inline Bitmap FromRows(std::initializer_list<std::initializer_list<TColor>> rows)
{
    int h = static_cast<int>(rows.size());
    int w = h ? static_cast<int>(rows.begin()->size()) : 0;
    Bitmap b(w, h);
    int y = 0;
    for (const auto& r : rows) {
        int x = 0;
        for (TColor c : r)
            b.set_pixel(x++, y, c);
        ++y;
    }
    return b;
}

// One character per pixel: '.' white, '#' black, 'o' anything else.
inline std::string Map(const Bitmap& b)
{
    std::string s = "\n";
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            TColor c = b.pixel(x, y);
            s += c == kWhite ? '.' : c == kBlack ? '#' : 'o';
        }
        s += '\n';
    }
    return s;
}

// The pixels of colour c.
inline int Count(const Bitmap& b, TColor c)
{
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            n += b.pixel(x, y) == c;
    return n;
}

// The smallest box [l, r) x [t, b) holding every pixel that is not white.
inline LabRect InkBox(const Bitmap& bmp)
{
    LabRect box{bmp.width(), bmp.height(), 0, 0};
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x)
            if (bmp.pixel(x, y) != kWhite) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

inline bool FourthBytesOpaque(const Bitmap& b)
{
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if ((b.row(y)[x] & kPixelAlpha) != kPixelAlpha)
                return false;
    return true;
}

// Saves a picture the tests drew, enlarged by `scale` without smoothing, so
// that it can be looked at; returns its path.
inline std::string Keep(const Bitmap& b, const std::string& name, int scale = 1)
{
    std::filesystem::create_directories("lab_draw_pictures");
    std::string path = "lab_draw_pictures/" + name + ".png";
    QImage img = b.image();
    if (scale > 1)
        img = img.scaled(img.width() * scale, img.height() * scale);
    EXPECT_TRUE(img.save(QString::fromStdString(path))) << path;
    return path;
}

} // namespace tesmora::drawkit
