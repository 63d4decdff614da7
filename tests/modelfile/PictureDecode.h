// Readers of the picture files the suite writes, for tests: a 24-bit
// uncompressed bitmap parsed by hand, and a JPEG decoded by libjpeg.
#pragma once

#include "modelfile/PictureFile.h"
#include "support/TestFiles.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace tesmora::picturetest {

inline std::string ReadFileBytes(const std::string& path) { return test::ReadBytes(path); }

inline uint32_t Le(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

// A 24-bit BI_RGB bitmap (bottom-up) as an RGB picture; an invalid picture
// when the bytes are anything else.
inline RgbImage DecodeBmp(const std::string& b)
{
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0 || Le(b, 2, 4) != b.size() || Le(b, 14, 4) != 40 ||
        Le(b, 26, 2) != 1 || Le(b, 28, 2) != 24 || Le(b, 30, 4) != 0)
        return {};
    const int w = static_cast<int>(Le(b, 18, 4));
    const int h = static_cast<int>(Le(b, 22, 4));
    const size_t offset = Le(b, 10, 4);
    const size_t row = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    if (w <= 0 || h <= 0 || offset + row * h != b.size())
        return {};
    RgbImage img(w, h);
    for (int y = 0; y < h; ++y) {
        const size_t at = offset + row * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = static_cast<uint8_t>(b[at + 3 * x + 2]);
            p[1] = static_cast<uint8_t>(b[at + 3 * x + 1]);
            p[2] = static_cast<uint8_t>(b[at + 3 * x]);
        }
    }
    return img;
}

namespace detail {
struct JpegFail {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
inline void JpegFailExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegFail*>(c->err)->jump, 1); }
inline void JpegNoOutput(j_common_ptr) {}
} // namespace detail

// A JPEG decoded to RGB by libjpeg; an invalid picture when it cannot be read.
inline RgbImage DecodeJpeg(const std::string& bytes)
{
    jpeg_decompress_struct cinfo{};
    detail::JpegFail err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = detail::JpegFailExit;
    err.mgr.output_message = detail::JpegNoOutput;
    RgbImage* img = new RgbImage();
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete img;
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *img = RgbImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = img->at(0, static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    RgbImage out = std::move(*img);
    delete img;
    return out;
}

} // namespace tesmora::picturetest
