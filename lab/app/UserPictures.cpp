/*
 * Finds, reads and decodes pictures from outside the program's own sets, and supplies what is
 * shown when that fails. picture_object_file settles the path, read_user_picture reads the whole
 * file into memory and passes the bytes to the bitmap or the JPEG decoder by kind. Both decoders
 * refuse incomplete data and oversized claims, cut the result to the side limit and return RGB32,
 * or a null image on failure. Callers can then use unreadable_picture_entry for the message and
 * missing_picture_placeholder for the picture.
 */
#include "lab/app/UserPictures.h"
#include "platform/CodePage.h"

#include <QImageReader>
#include <QPainter>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace tesmora::lab {

namespace {

std::string Slashed(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool IsFile(const std::string& path)
{
    // With the error code, a failed lookup counts as no file instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// libjpeg stops at its first error, and at the warnings of damaged or
// cut-short data: such a file is not shown half grey.
struct JpegFailure {
    // Must stay the first member: libjpeg knows only the address of mgr, and JpegFail casts it
    // back to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in
// DecodeJpeg.
void JpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegFailure*>(c->err)->jump, 1); }

void JpegWarning(j_common_ptr c, int level)
{
    // Negative levels are warnings, the others trace messages. Of the warnings, those listed below
    // end the decoding; the rest are passed over and it goes on.
    if (level >= 0)
        return;
    switch (c->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
        JpegFail(c);
        break;
    default:
        break;
    }
}

// What the decoding fills; allocated before the jumps and freed after them.
struct JpegWork {
    QImage image;
    std::vector<unsigned char> row;
};

QImage DecodeJpeg(const std::string& bytes)
{
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    // jpeg_std_error fills in all the handlers, so the two replacements have to come after it.
    info.err = jpeg_std_error(&failure.mgr);
    failure.mgr.error_exit = JpegFail;
    failure.mgr.emit_message = JpegWarning;
    // A longjmp runs no destructors, so the image and row live on the heap. The pointer is set
    // before setjmp and not changed afterwards, which keeps it valid in the failure branch.
    auto* work = new JpegWork();
    // Zero on the first pass; 1 when JpegFail jumps here, where both the decoder and the work are
    // freed.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        delete work;
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Checked before decoding starts and buffers for the picture are allocated. 10000 x 10000 just
    // passes, 10001 x 10000 does not; the wide type keeps the product from overflowing.
    if (static_cast<long long>(info.image_width) * info.image_height > kMaxPicturePixels)
        JpegFail(reinterpret_cast<j_common_ptr>(&info));
    // Has to stand between reading the header, which sets a default, and the start. It makes grey
    // pictures come out with three bytes a pixel too, as the row buffer expects.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    const int keepW = std::min(w, kMaxPictureSide), keepH = std::min(h, kMaxPictureSide);
    work->image = QImage(keepW, keepH, QImage::Format_RGB32);
    work->row.resize(static_cast<size_t>(w) * 3);
    // Rows beyond keepH are still read: jpeg_finish_decompress fails if any are left, and damage
    // further down must be noticed. A 3000 x 2500 picture gives 2000 x 2000, with 500 rows read
    // and dropped.
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        unsigned char* p = work->row.data();
        jpeg_read_scanlines(&info, &p, 1);
        if (y >= keepH)
            continue;
        QRgb* out = reinterpret_cast<QRgb*>(work->image.scanLine(y));
        for (int x = 0; x < keepW; ++x)
            out[x] = qRgb(p[3 * x], p[3 * x + 1], p[3 * x + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    QImage result = std::move(work->image);
    delete work;
    return result;
}

// Reads a little-endian number of up to 4 bytes, highest byte first: 1A 04 gives 0x041A, 1050. The
// caller must have checked that the bytes exist.
uint32_t Le(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

// A bitmap file whose headers hold together and whose pixels are all there:
// Qt's reader would show a file cut short with its missing rows filled in.
bool WholeBitmap(const std::string& b)
{
    // 26 bytes are the 14-byte file header and the smallest, 12-byte picture header, whose last
    // field ends there.
    if (b.size() < 26 || b.compare(0, 2, "BM") != 0)
        return false;
    const uint64_t offset = Le(b, 10, 4), header = Le(b, 14, 4);
    int64_t w = 0, h = 0;
    uint32_t bits = 0, compression = 0, imageSize = 0;
    if (header == 12) {
        w = Le(b, 18, 2), h = Le(b, 20, 2), bits = Le(b, 24, 2);
    } else if (header >= 40 && b.size() >= 14 + 40) {
        w = static_cast<int32_t>(Le(b, 18, 4)), h = static_cast<int32_t>(Le(b, 22, 4));
        bits = Le(b, 28, 2), compression = Le(b, 30, 4), imageSize = Le(b, 34, 4);
    } else {
        return false;
    }
    // A negative height means rows stored from the top down. In 64 bits even the lowest 32-bit
    // value can be negated.
    h = h < 0 ? -h : h;
    if (w <= 0 || h <= 0 || w * h > kMaxPicturePixels || bits == 0 || bits > 32)
        return false;
    // Uncompressed rows are padded to 4 bytes: 10 pixels of 24 bits take 30 bytes, stored as 32,
    // so 5 rows from offset 54 need 214 bytes.
    uint64_t needed = offset;
    if (compression == 1 || compression == 2) // run-length coded: the stored size
        needed += imageSize;
    else
        needed += (static_cast<uint64_t>(w) * bits + 31) / 32 * 4 * static_cast<uint64_t>(h);
    return b.size() >= needed;
}

QImage DecodeBitmap(const std::string& bytes)
{
    if (!WholeBitmap(bytes))
        return {};
    // The limit below comes to 382 MB and holds for every QImageReader in the program, not just
    // this picture.
    QImage image;
    // Room for the largest picture that may be decoded, 4 bytes a pixel.
    QImageReader::setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "BMP"))
        return {};
    if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        image = image.copy(0, 0, std::min(image.width(), kMaxPictureSide), std::min(image.height(), kMaxPictureSide));
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

std::string file_name_of(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// With a document /home/d/x and the stored name pics\a.bmp, /home/d/a.bmp is tried first, then
// pics/a.bmp under app_dir is returned without a check that it exists. A document path without a
// folder means the current one.
std::string picture_object_file(const std::string& pic_file, const std::string& doc_path, const std::string& app_dir)
{
    std::string stored = Slashed(pic_file);
    if (!stored.empty() && stored.front() != '/')
        stored = app_dir + "/" + stored;
    if (doc_path.empty())
        return stored;
    const std::string doc = Slashed(doc_path);
    const size_t cut = doc.rfind('/');
    const std::string beside = (cut == std::string::npos ? std::string(".") : doc.substr(0, cut)) + "/" + file_name_of(pic_file);
    return IsFile(beside) ? beside : stored;
}

QImage read_jpeg(const std::string& path, platform::TextResult* why)
{
    return read_user_picture(path, why, 'g');
}

QImage read_user_picture(const std::string& path, platform::TextResult* why, char kind)
{
    platform::TextResult scratch;
    platform::TextResult& r = why ? *why : scratch;
    r = {};
    if (path.empty())
        return {};
    // Reads the last character, hence the test for an empty path above. A name ending in .PNG
    // counts as 'g', so the JPEG decoder gets its bytes and refuses them; one ending in .gif is
    // turned down below without being read.
    if (!kind)
        kind = static_cast<char>(std::tolower(static_cast<unsigned char>(path.back())));
    if (kind != 'p' && kind != 'g')
        return {};
    std::string bytes;
    r = platform::ReadFileBytes(path, bytes);
    if (!r.ok())
        return {};
    return kind == 'p' ? DecodeBitmap(bytes) : DecodeJpeg(bytes);
}

std::string unreadable_picture_entry(const std::string& path, const platform::TextResult& why)
{
    // A missing file, or one read but not decoded, is listed by its path alone.
    const bool refused = why.problem == platform::FileProblem::NotRegular ||
                         why.problem == platform::FileProblem::TooLarge ||
                         why.problem == platform::FileProblem::CannotOpen;
    const std::string shown = platform::ShownName(path);
    return refused ? shown + "（" + why.reason + "）" : shown;
}

Bitmap missing_picture_placeholder(int w, int h, const std::string& file)
{
    // At least 1 x 1, because a QImage without area is null and cannot be painted on.
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    QPainter p(&image);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    p.drawLine(0, 0, image.width() - 1, image.height() - 1);
    p.drawLine(0, image.height() - 1, image.width() - 1, 0);
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(48, 48, 48));
    const QString name = QString::fromStdString(file_name_of(file));
    const QRect box = image.rect().adjusted(3, 3, -3, -3);
    // The grey strip covers the diagonals behind the name, so it comes after them and before the
    // text.
    p.fillRect(QRect(box.center().x() - p.fontMetrics().horizontalAdvance(name) / 2 - 2, box.center().y() - 8,
                     p.fontMetrics().horizontalAdvance(name) + 4, 16),
               QColor(200, 200, 200));
    p.drawText(box, Qt::AlignCenter | Qt::TextWrapAnywhere, name);
    p.end();
    return Bitmap(image);
}

} // namespace tesmora::lab
