/*
 * Turns an RGB picture into bitmap or JPEG bytes, writes them to disk, and computes the picture's
 * place on a printed page. WritePicture takes the kind from the name and hands over to
 * WritePictureAs, which checks kind and image, encodes the whole file in memory and then calls
 * WriteFileAtomically once. A picture that cannot be encoded therefore never reaches the disk. The
 * encoders assign their output only on success, and a failed write comes back as a status with a
 * detail text.
 */
#include "modelfile/PictureFile.h"
#include "platform/CodePage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <jpeglib.h>

#include "platform/LittleEndian.h"
#include "platform/TextLines.h"

namespace tesmora {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to EncodeJpeg with the library's text.
struct JpegError {
    // Must stay the first member: JpegErrorExit casts the jpeg_error_mgr pointer back to
    // JpegError, which works because both share one address.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->text);
    // The text is formatted before the jump, while cinfo is still intact; the value 1 sends setjmp
    // in EncodeJpeg into its failure branch.
    std::longjmp(err->jump, 1);
}

// Replaces the library's default, which prints messages to stderr.
void JpegQuiet(j_common_ptr) {}

} // namespace

PictureKind PictureKindForName(std::string_view fileName)
{
    // The folder part is cut off first, so a dot in it does not count: "shots.bmp/view" has no
    // extension and is Unknown.
    const size_t slash = fileName.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot == std::string_view::npos)
        return PictureKind::Unknown;
    std::string extension;
    for (char c : base.substr(dot + 1))
        extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == "bmp")
        return PictureKind::Bmp;
    if (extension == "jpg" || extension == "jpeg")
        return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

bool EncodeBmp(const RgbImage& image, std::string& out)
{
    if (!image.valid())
        return false;
    // Rounds the row up to a multiple of four: width 5 gives 15 bytes, (15 + 3) & ~3 = 16, so pad
    // below is 1. The 64-bit arithmetic keeps the product from wrapping before the size check.
    const uint64_t rowBytes = (static_cast<uint64_t>(image.width) * 3 + 3) & ~uint64_t{3};
    const uint64_t dataBytes = rowBytes * static_cast<uint64_t>(image.height);
    const uint64_t fileBytes = 14 + 40 + dataBytes;
    // The size fields in the headers are 32 bits wide, so a larger file is refused before memory
    // is reserved.
    if (fileBytes > std::numeric_limits<uint32_t>::max() || image.width > std::numeric_limits<int32_t>::max())
        return false;

    std::string bmp;
    bmp.reserve(static_cast<size_t>(fileBytes));
    // File header: "BM", file size, two reserved words, offset of the pixels.
    bmp += "BM";
    platform::AppendLe32(bmp, static_cast<uint32_t>(fileBytes));
    platform::AppendLe32(bmp, 0);
    platform::AppendLe32(bmp, 14 + 40);
    // Info header: size, width, height (positive: bottom-up rows), one plane,
    // 24 bits, no compression, image size, 96 dpi both ways, no palette.
    platform::AppendLe32(bmp, 40);
    platform::AppendLe32(bmp, static_cast<uint32_t>(image.width));
    platform::AppendLe32(bmp, static_cast<uint32_t>(image.height));
    platform::AppendLe16(bmp, 1);
    platform::AppendLe16(bmp, 24);
    platform::AppendLe32(bmp, 0);
    platform::AppendLe32(bmp, static_cast<uint32_t>(dataBytes));
    platform::AppendLe32(bmp, 3780);
    platform::AppendLe32(bmp, 3780);
    platform::AppendLe32(bmp, 0);
    platform::AppendLe32(bmp, 0);

    const size_t pad = static_cast<size_t>(rowBytes) - static_cast<size_t>(image.width) * 3;
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* p = image.at(0, y);
        for (int x = 0; x < image.width; ++x, p += 3) {
            bmp.push_back(static_cast<char>(p[2])); // blue, green, red
            bmp.push_back(static_cast<char>(p[1]));
            bmp.push_back(static_cast<char>(p[0]));
        }
        bmp.append(pad, '\0');
    }
    out = std::move(bmp);
    return true;
}

bool EncodeJpeg(const RgbImage& image, int quality, std::string& out, std::string& why)
{
    if (!image.valid()) {
        why = "图片是空的";
        return false;
    }
    if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION) {
        why = "图片太大，不能存为 JPEG";
        return false;
    }

    jpeg_compress_struct cinfo{};
    JpegError err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The error manager goes in before jpeg_create_compress, because that call can already report
    // a failure through it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.output_message = JpegQuiet;
    // longjmp runs no destructors, so no object that needs one is created between here and
    // jpeg_finish_compress.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        why = err.text;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Depends on in_color_space, so the input fields above have to be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Baseline sequential: no progressive scans, 8-bit tables.
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop; RgbImage rows have no
    // padding and go in without a copy.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.at(0, static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // jpeg_finish_compress flushes the last data and sets buffer and size, so the copy has to wait
    // for it.
    out.assign(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return true;
}

PictureResult WritePictureAs(const std::string& path, const RgbImage& image, PictureKind kind)
{
    PictureResult res;
    if (kind == PictureKind::Unknown) {
        res.status = PictureStatus::UnknownKind;
        res.detail = path;
        return res;
    }
    if (!image.valid()) {
        res.status = PictureStatus::NoImage;
        res.detail = platform::ShownName(path) + "：图片是空的";
        return res;
    }
    std::string bytes;
    std::string why;
    const bool encoded = kind == PictureKind::Bmp ? EncodeBmp(image, bytes) : EncodeJpeg(image, kJpegQuality, bytes, why);
    if (!encoded) {
        res.status = PictureStatus::CannotEncode;
        // EncodeBmp gives no reason; as the image was already found valid, its size is the cause
        // left.
        res.detail = platform::ShownName(path) + "：" + (why.empty() ? std::string("图片太大") : why);
        return res;
    }
    const platform::TextResult written = platform::WriteFileAtomically(path, bytes);
    if (!written.ok()) {
        res.status = PictureStatus::CannotWrite;
        res.detail = written.detail.empty() ? path : written.detail;
    }
    return res;
}

PictureResult WritePicture(const std::string& path, const RgbImage& image)
{
    return WritePictureAs(path, image, PictureKindForName(path));
}

// Integer division drops the odd pixel: a page 7015 high gives a height of 3507.
PageRect PrintedPictureRect(int pageWidth, int pageHeight)
{
    return PageRect{10, 10, pageWidth, pageHeight / 2};
}

} // namespace tesmora
