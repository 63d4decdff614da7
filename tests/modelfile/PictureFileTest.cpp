// Picture files: the kind chosen by the name's extension, the bitmap and
// JPEG encodings read back by independent decoders, atomic writing, and the
// printed page layout.
#include "modelfile/PictureFile.h"

#include "modelfile/PictureDecode.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tesmora {
namespace {

using picturetest::DecodeBmp;
using picturetest::DecodeJpeg;
using picturetest::ReadFileBytes;
using test::ScratchDir;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kQuadrants[4] = {{220, 30, 30}, {30, 200, 40}, {40, 60, 230}, {250, 250, 250}};

// Four flat quadrants (red, green / blue, white); an odd width so that bitmap
// rows need padding.
RgbImage Quadrants(int w = 37, int h = 21)
{
    RgbImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = kQuadrants[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
        }
    return img;
}

// Expects the colour at the centre of each quadrant within `tolerance`.
void ExpectQuadrants(const RgbImage& img, int tolerance)
{
    ASSERT_TRUE(img.valid());
    for (int q = 0; q < 4; ++q) {
        const int x = (q % 2 == 0) ? img.width / 4 : img.width * 3 / 4;
        const int y = (q < 2) ? img.height / 4 : img.height * 3 / 4;
        const uint8_t* p = img.at(x, y);
        EXPECT_NEAR(p[0], kQuadrants[q].r, tolerance) << "quadrant " << q;
        EXPECT_NEAR(p[1], kQuadrants[q].g, tolerance) << "quadrant " << q;
        EXPECT_NEAR(p[2], kQuadrants[q].b, tolerance) << "quadrant " << q;
    }
}

TEST(PictureFile, KindFollowsTheWholeExtension)
{
    const struct {
        const char* name;
        PictureKind kind;
    } cases[] = {
        {"x.bmp", PictureKind::Bmp},      {"X.BMP", PictureKind::Bmp},       {"x.jpg", PictureKind::Jpeg},
        {"x.JPG", PictureKind::Jpeg},     {"x.jpeg", PictureKind::Jpeg},     {"x.JpEg", PictureKind::Jpeg},
        {"x.png", PictureKind::Unknown},  {"x.PNG", PictureKind::Unknown},   {"x.svg", PictureKind::Unknown},
        {"x.gif", PictureKind::Unknown},  {"x.tif", PictureKind::Unknown},   {"x", PictureKind::Unknown},
        {"", PictureKind::Unknown},       {"xbmp", PictureKind::Unknown},    {"x.bmp.png", PictureKind::Unknown},
        {"a.jpg/x", PictureKind::Unknown}, {"a.d/x.bmp", PictureKind::Bmp},  {"x.tiff.jpg", PictureKind::Jpeg},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureKindForName(c.name), c.kind) << c.name;
}

TEST(PictureFile, BmpIsAnExact24BitBitmap)
{
    ScratchDir dir;
    const RgbImage img = Quadrants();
    ASSERT_TRUE(WritePicture(dir / "x.bmp", img).ok());
    const std::string bytes = ReadFileBytes(dir / "x.bmp");
    const RgbImage back = DecodeBmp(bytes);
    ASSERT_TRUE(back.valid()) << "not a 24-bit uncompressed bitmap";
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 21);
    EXPECT_EQ(back.pixels, img.pixels);
    EXPECT_EQ(bytes.size(), 54u + 112u * 21u); // rows padded to four bytes
}

TEST(PictureFile, JpegIsBaselineQuality90AndDecodesToThePicture)
{
    ScratchDir dir;
    const RgbImage img = Quadrants(64, 48);
    ASSERT_TRUE(WritePicture(dir / "x.jpg", img).ok());
    const std::string bytes = ReadFileBytes(dir / "x.jpg");
    const RgbImage back = DecodeJpeg(bytes);
    ASSERT_TRUE(back.valid()) << "libjpeg cannot read it";
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 48);
    ExpectQuadrants(back, 12);

    // Baseline: a SOF0 frame and no progressive one.
    EXPECT_NE(bytes.find("\xFF\xC0", 0, 2), std::string::npos);
    EXPECT_EQ(bytes.find("\xFF\xC2", 0, 2), std::string::npos);
    // Quality 90 scales the standard luminance table by 20%: its first
    // entry, 16, becomes 3.
    const size_t dqt = bytes.find("\xFF\xDB", 0, 2);
    ASSERT_NE(dqt, std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(bytes[dqt + 4]), 0); // 8-bit table 0
    EXPECT_EQ(static_cast<uint8_t>(bytes[dqt + 5]), 3);
}

TEST(PictureFile, AFailedSaveWritesNothingAndKeepsTheOldFile)
{
    ScratchDir dir;
    const RgbImage img = Quadrants();
    // A name with neither extension: a clear status, no file.
    for (const char* name : {"x.gif", "x.png"}) {
        const PictureResult refused = WritePicture(dir / name, img);
        EXPECT_EQ(refused.status, PictureStatus::UnknownKind) << name;
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    }

    // An empty picture leaves an existing file as it was.
    ASSERT_TRUE(WritePicture(dir / "keep.bmp", img).ok());
    const std::string before = ReadFileBytes(dir / "keep.bmp");
    EXPECT_EQ(WritePicture(dir / "keep.bmp", RgbImage()).status, PictureStatus::NoImage);
    EXPECT_EQ(ReadFileBytes(dir / "keep.bmp"), before);

    // A folder that does not exist.
    const PictureResult missing = WritePicture(dir / "no/such/x.jpg", img);
    EXPECT_EQ(missing.status, PictureStatus::CannotWrite);
    EXPECT_FALSE(missing.detail.empty());

    // No temporary files are left behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / ""))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(PictureFile, PrintedPictureFillsTheUpperHalfOfThePage)
{
    const struct {
        int w, h;
        PageRect want;
    } cases[] = {
        {4800, 6600, {10, 10, 4800, 3300}},
        {4800, 6601, {10, 10, 4800, 3300}}, // the half is truncated
        {595, 842, {10, 10, 595, 421}},
    };
    for (const auto& c : cases) {
        const PageRect r = PrintedPictureRect(c.w, c.h);
        EXPECT_EQ(r, c.want) << c.w << "x" << c.h;
        EXPECT_EQ(r.x + r.width - c.w, 10) << "the last 10 pixels fall beyond the page";
    }
}

} // namespace
} // namespace tesmora
