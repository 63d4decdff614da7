// Shared by the picture tests: the size table, the picture folders the build
// drew beside the test programs, and pixel helpers.
#pragma once

#include "lab/draw/art/PictureSizes.h"
#include "modelfile/PictureDecode.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmora::lab::art::test {

inline const PictureSizes& Sizes()
{
    static const PictureSizes sizes = [] {
        PictureSizes s;
        std::string error;
        EXPECT_TRUE(s.Load(TESMORA_PICTURE_SIZES, error)) << error;
        return s;
    }();
    return sizes;
}

inline PictureSize SizeOf(const std::string& name)
{
    const auto s = Sizes().find(name);
    EXPECT_TRUE(s.has_value()) << name << " has no size";
    return s.value_or(PictureSize{name, 0, 0});
}

// A file of the program folder the build drew for the tests (the tests run
// in it), decoded as a 24-bit bitmap.
inline RgbImage ReadBmp(const std::string& relative)
{
    return picturetest::DecodeBmp(picturetest::ReadFileBytes(relative));
}

inline bool White(const RgbImage& img, int x, int y)
{
    const uint8_t* p = img.at(x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

inline bool Black(const RgbImage& img, int x, int y)
{
    const uint8_t* p = img.at(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

inline bool Inside(const RgbImage& img, int x, int y) { return x >= 0 && y >= 0 && x < img.width && y < img.height; }

} // namespace tesmora::lab::art::test
