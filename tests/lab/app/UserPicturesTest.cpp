// Pictures read from files: the shared store of apparatus pictures with its
// one message for missing files, the files of picture objects (found beside
// the document, read only as the kind their name asks for, cut to 2000 x 2000,
// refused when damaged, cut short or too large), the placeholder, wooden
// blocks and the start-up textures.
#include "lab/app/LabTextures.h"
#include "lab/app/PictureStore.h"
#include "lab/app/UserPictures.h"
#include "modelfile/PictureFile.h"
#include "platform/Messages.h"
#include "support/SpecialFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>

namespace tesmora::lab {
namespace {

using test::ScratchDir;

// A picture whose pixel (x, y) is (x mod 256, y mod 256, 90).
QImage Ramp(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // The cast holds because Format_RGB32 keeps one 32-bit QRgb per pixel, so a scan line can
        // be filled as an array of w values.
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(x % 256, y % 256, 90);
    }
    return img;
}

RgbImage ToRgb(const QImage& img)
{
    // RGB888 gives three bytes per pixel in red, green, blue order. The rows are copied one at a
    // time because QImage pads each scan line to a multiple of four bytes: 30 pixels are 90 bytes
    // in a 92-byte line.
    const QImage rgb888 = img.convertToFormat(QImage::Format_RGB888);
    RgbImage rgb(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
        std::copy_n(rgb888.constScanLine(y), size_t(img.width()) * 3, rgb.at(0, y));
    return rgb;
}

std::string BmpBytes(const QImage& img)
{
    std::string bytes;
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns a string.
    EXPECT_TRUE(EncodeBmp(ToRgb(img), bytes));
    return bytes;
}

std::string JpegBytes(const QImage& img)
{
    const RgbImage rgb = ToRgb(img);
    std::string bytes, why;
    EXPECT_TRUE(EncodeJpeg(rgb, 90, bytes, why)) << why;
    return bytes;
}

// Overwrites four bytes in place, lowest byte first, so at + 3 must lie inside the string. 20000
// is 0x4E20 and is written as 20 4E 00 00.
void PutLe32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

TEST(PictureObjectFiles, StoredNameOrTheFileBesideTheDocument)
{
    ScratchDir dir("userpics");
    test::WriteBytes(dir / "flower.bmp", BmpBytes(Ramp(4, 4)));
    // Either separator ends a folder name, even when one path mixes both.
    EXPECT_EQ(file_name_of("C:\\pics/old\\flower.bmp"), "flower.bmp");
    EXPECT_EQ(file_name_of("flower.bmp"), "flower.bmp");
    // Untitled: the stored name alone, '\' read as '/', relative names from
    // the program folder.
    EXPECT_EQ(picture_object_file("pics\\flower.bmp", "", "/opt/lab"), "/opt/lab/pics/flower.bmp");
    EXPECT_EQ(picture_object_file("/home/t/flower.bmp", "", "/opt/lab"), "/home/t/flower.bmp");
    // Saved: a file of the same name beside the document comes first.
    EXPECT_EQ(picture_object_file("C:\\pictures\\flower.bmp", dir / "lesson.cem", "/opt/lab"), dir / "flower.bmp");
    // No tree.bmp lies beside the document, so the rule for untitled documents applies. A drive
    // letter does not make the path absolute here: it is joined to the program folder like a
    // relative name.
    EXPECT_EQ(picture_object_file("C:\\pictures\\tree.bmp", dir / "lesson.cem", "/opt/lab"),
              "/opt/lab/C:/pictures/tree.bmp");
}

TEST(PictureObjectFiles, ReadOnlyAsTheKindTheNameAsksFor)
{
    ScratchDir dir("userpics");
    const QImage ramp = Ramp(30, 20);
    test::WriteBytes(dir / "a.bmp", BmpBytes(ramp));
    test::WriteBytes(dir / "a.BMP", BmpBytes(ramp));
    test::WriteBytes(dir / "b.jpg", JpegBytes(ramp));
    test::WriteBytes(dir / "b.jpeg", JpegBytes(ramp));
    // The bytes are a valid bitmap, so only the name can be the reason for refusing it.
    test::WriteBytes(dir / "c.gif", BmpBytes(ramp));
    test::WriteBytes(dir / "d.jpg", BmpBytes(ramp));  // a bitmap under a JPEG's name
    for (const char* name : {"a.bmp", "a.BMP", "b.jpg", "b.jpeg"}) {
        const QImage img = read_user_picture(dir / name);
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.size(), QSize(30, 20)) << name;
    }
    // Pixels are compared for the bitmap alone, because JPEG is lossy. The last pixel, (29, 19,
    // 90) in the ramp, would differ if rows or columns were reversed or shifted.
    EXPECT_EQ(read_user_picture(dir / "a.bmp").pixel(29, 19), ramp.pixel(29, 19));
    for (const char* name : {"c.gif", "d.jpg", "missing.bmp"})
        EXPECT_TRUE(read_user_picture(dir / name).isNull()) << name;
}

TEST(PictureObjectFiles, DamagedCutShortOrHugeFilesAreNotRead)
{
    ScratchDir dir("userpics");
    const QImage ramp = Ramp(64, 48);
    const std::string bmp = BmpBytes(ramp), jpeg = JpegBytes(ramp);
    test::WriteBytes(dir / "short.bmp", bmp.substr(0, bmp.size() / 2));
    test::WriteBytes(dir / "short.jpg", jpeg.substr(0, jpeg.size() * 6 / 10));
    // Thirty bytes end inside the 54 bytes of the two bitmap headers, after the width and height
    // but before any pixel.
    test::WriteBytes(dir / "header.bmp", bmp.substr(0, 30));
    // The JPEG start marker is kept so that the file begins correctly; the 400 bytes after it
    // contain no 0xFF and therefore no further marker.
    std::string noise = jpeg.substr(0, 2) + std::string(400, '\x5A');
    test::WriteBytes(dir / "noise.jpg", noise);
    // Headers that claim 200 million and 120 million pixels.
    std::string hugeBmp = bmp;
    // In a bitmap with the usual 40-byte info header the width is at byte 18 and the height at
    // byte 22. Only these change; the file stays as small as before.
    PutLe32(hugeBmp, 18, 20000);
    PutLe32(hugeBmp, 22, 10000);
    test::WriteBytes(dir / "huge.bmp", hugeBmp);
    std::string hugeJpeg = jpeg;
    // FF C0 opens the baseline frame header. Two length bytes and one precision byte follow it, so
    // the height starts at offset 5 and the width at offset 7, high byte first: 10000 is 27 10.
    const size_t sof = hugeJpeg.find("\xFF\xC0");
    // Must stop the test here: npos + 5 wraps round to 4, and the writes below would land in the
    // first bytes of the file.
    ASSERT_NE(sof, std::string::npos);
    hugeJpeg[sof + 5] = char(10000 >> 8), hugeJpeg[sof + 6] = char(10000 & 0xFF);  // height
    hugeJpeg[sof + 7] = char(12000 >> 8), hugeJpeg[sof + 8] = char(12000 & 0xFF);  // width
    test::WriteBytes(dir / "huge.jpg", hugeJpeg);
    for (const char* name : {"short.bmp", "short.jpg", "header.bmp", "noise.jpg", "huge.bmp", "huge.jpg"})
        EXPECT_TRUE(read_user_picture(dir / name).isNull()) << name;
}

TEST(PictureObjectFiles, LargePicturesAreCutTo2000Pixels)
{
    ScratchDir dir("userpics");
    // Only the width is over the limit, so the height must come back as 1500.
    const QImage wide = Ramp(3000, 1500);
    ASSERT_TRUE(wide.save(QString::fromStdString(dir / "wide.bmp"), "BMP"));
    const QImage read = read_user_picture(dir / "wide.bmp");
    ASSERT_EQ(read.size(), QSize(2000, 1500));
    EXPECT_EQ(read.pixel(0, 0), wide.pixel(0, 0));
    // Tells cutting from scaling: column 1999 has red 207 in the ramp, while a picture squeezed to
    // 2000 columns would show about column 2998 here, with red near 182.
    EXPECT_EQ(read.pixel(1999, 1499), wide.pixel(1999, 1499));
}

// A picture object's file, an apparatus picture or a start-up texture that
// is a FIFO, a device, a folder, a loop, unreadable or oversized is refused
// at once without reading it: a picture object shows its placeholder and the
// message gives the reason after the file; the start-up message says the
// texture cannot be opened, and why.
TEST(PictureFiles, EverySpecialFileIsRefusedWithoutReadingIt)
{
    ScratchDir dir("userpics");
    const test::WithFilePermissions asAUser;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope(sink);
    for (const char* name : {"photo.bmp", "photo.jpg"}) {
        for (const auto& f : test::MakeSpecialFiles(dir, name)) {
            SCOPED_TRACE(std::string(name) + ": " + f.what);
            platform::TextResult why;
            test::BoundedRead bound(f.what);
            EXPECT_TRUE(read_user_picture(f.path, &why).isNull());
            // Asked straight after the read, before the store below opens the same file again.
            EXPECT_LT(bound.PeakGrowth(), test::kRefusalPeakBytes);
            EXPECT_EQ(why.status, platform::TextStatus::CannotRead);
            // A missing file is listed by its path alone; the others add the reason in full-width
            // brackets.
            EXPECT_EQ(unreadable_picture_entry(f.path, why),
                      f.kind == test::SpecialKind::Missing ? f.path : f.path + "（" + why.reason + "）");
            // A new store for each file, so that its list of unreported files holds this one
            // entry.
            PictureStore store;
            EXPECT_EQ(store.get(f.path), nullptr);
            EXPECT_EQ(store.take_unreported(), std::vector<std::string>{unreadable_picture_entry(f.path, why)});
        }
    }
    for (const char* name : {"res/guti.bmp", "res/muwen.jpg", "help/index.bmp"}) {
        // A new folder for each texture name keeps the special files of the previous name out of
        // the count of messages.
        ScratchDir programs("textures");
        for (const auto& f : test::MakeSpecialFiles(programs, name)) {
            SCOPED_TRACE(std::string(name) + ": " + f.what);
            // Removes the texture's name and the slash before it, which leaves the program folder:
            // 12 + 1 characters for res/guti.bmp. This relies on each path ending in the name
            // passed in.
            const std::string program = f.path.substr(0, f.path.size() - std::strlen(name) - 1);
            sink.clear();
            test::BoundedRead bound(f.what);
            const LabTextures t = load_lab_textures(program);
            EXPECT_LT(bound.PeakGrowth(), test::kRefusalPeakBytes);
            EXPECT_FALSE(t.guti.empty());
            ASSERT_EQ(sink.entries.size(), 3u) << "the other two are missing";
            std::string scratch;
            // The expected reason comes from reading the same file through the platform layer, so
            // the test does not fix its wording.
            const std::string reason = platform::ReadFileBytes(f.path, scratch).reason;
            const std::string said = f.kind == test::SpecialKind::Missing
                                         ? kMsgMissingPicture + f.path
                                         : kMsgCannotOpenPicture + f.path + "\n" + reason + "。";
            // Exactly one message must match, at whatever position, so the order in which the
            // textures are loaded does not matter.
            EXPECT_EQ(std::count_if(sink.entries.begin(), sink.entries.end(),
                                    [&](const auto& e) { return e.text == said; }),
                      1)
                << said;
        }
    }
}

TEST(PictureObjectFiles, PlaceholderShowsTheFileName)
{
    const Bitmap grey = missing_picture_placeholder(120, 60, "C:\\pics\\flower.jpg");
    ASSERT_EQ(grey.width(), 120);
    ASSERT_EQ(grey.height(), 60);
    int dark = 0, plain = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const TColor c = grey.pixel(x, y);
            // Counts the writing by its dark pixels and the ground by its exact grey; the blended
            // edges of letters may fall in neither count.
            dark += color_r(c) < 100;
            plain += c == rgb(200, 200, 200);
        }
    EXPECT_GT(dark, 20) << "no name written";
    EXPECT_GT(plain, 120 * 60 / 2);
    // A size below one is raised, so a width of 0 gives 1, and a negative height must not break
    // the drawing.
    EXPECT_EQ(missing_picture_placeholder(0, -5, "x.bmp").width(), 1);
}

TEST(WoodenBlocks, ShowTheTopLeftOfTheWoodWithinTheirSizes)
{
    Bitmap wood(QImage(Ramp(800, 600)));
    const Bitmap block = block_picture(wood, 60, 20);
    ASSERT_EQ(block.width(), 60);
    ASSERT_EQ(block.height(), 20);
    for (auto [x, y] : {std::pair{0, 0}, {59, 19}, {31, 7}})
        EXPECT_EQ(block.pixel(x, y), wood.pixel(x, y));
    // Block sizes are held between 10 x 10 and 800 x 600: 900 x 700 becomes 800 x 600, and 3 x -2
    // becomes 10 x 10.
    const Bitmap huge = block_picture(wood, 900, 700), tiny = block_picture(wood, 3, -2);
    EXPECT_EQ(huge.width(), 800);
    EXPECT_EQ(huge.height(), 600);
    EXPECT_EQ(tiny.width(), 10);
    EXPECT_EQ(tiny.height(), 10);
    // A small or missing texture: plain wood beyond it, nothing read outside.
    const Bitmap small(QImage(Ramp(30, 10)));
    // The upper limit is not the texture's own size: with a texture of 30 x 10 the block still
    // reaches beyond it.
    const Bitmap partly = block_picture(small, 60, 20);
    // (29, 9) is the texture's last pixel; (30, 0) and (0, 10) are the first ones outside it to
    // the right and below.
    EXPECT_EQ(partly.pixel(29, 9), small.pixel(29, 9));
    EXPECT_EQ(partly.pixel(30, 0), kPlainWood);
    EXPECT_EQ(partly.pixel(0, 10), kPlainWood);
    EXPECT_EQ(block_picture(Bitmap(), 40, 40).pixel(20, 20), kPlainWood);
}

TEST(LabTextures, MissingTexturesAreSaidOnceEachAndReplaced)
{
    ScratchDir empty("textures");
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope(sink);
    const LabTextures none = load_lab_textures(empty.path().string());
    ASSERT_EQ(sink.entries.size(), 3u);
    for (const auto& e : sink.entries)
        EXPECT_EQ(e.text.rfind(kMsgMissingPicture, 0), 0u) << e.text;
    EXPECT_FALSE(none.guti.empty());
    // Only guti gets a grey substitute. The other two stay empty, so code that uses them must
    // accept an empty bitmap, as block_picture does with its plain wood.
    EXPECT_EQ(none.guti.pixel(10, 10), rgb(128, 128, 128));
    EXPECT_TRUE(none.wood.empty());
    EXPECT_TRUE(none.start.empty());
    // The program folder the build drew for the tests has all three.
    sink.clear();
    const LabTextures drawn = load_lab_textures(".");
    EXPECT_TRUE(sink.entries.empty());
    // At least the largest size a block can have, so no block needs plain wood when this texture
    // is present.
    EXPECT_GE(drawn.wood.width(), 800);
    EXPECT_GE(drawn.wood.height(), 600);
    EXPECT_FALSE(drawn.guti.empty());
    EXPECT_FALSE(drawn.start.empty());
}

TEST(PictureStore, ReadsEachFileOnceAndSaysWhichAreMissingOnce)
{
    PictureStore store;
    const auto a = store.get("res/sb100.bmp");
    ASSERT_NE(a, nullptr);
    // The same pointer must come back, not merely an equal picture.
    EXPECT_EQ(store.get("res/sb100.bmp"), a) << "not shared";
    EXPECT_EQ(a->width(), 40);
    EXPECT_EQ(store.get("res/nothing.bmp"), nullptr);
    // Asked for twice on purpose: the message below must still name the file once.
    EXPECT_EQ(store.get("res/nothing.bmp"), nullptr);
    EXPECT_EQ(store.get("res/allyp.txt"), nullptr);
    // Files that could not be read do not count as loaded.
    EXPECT_EQ(store.loaded(), 1u);

    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope(sink);
    report_missing_pictures(store);
    ASSERT_EQ(sink.entries.size(), 1u);
    // The names stand in the order they were first asked for, one to a line, with no line break
    // after the last.
    EXPECT_EQ(sink.entries[0].text, std::string(kMsgMissingApparatusPictures) + "res/nothing.bmp\nres/allyp.txt");
    // A reload tries again but says nothing new.
    store.retry_missing();
    // The file fails again after the retry, yet the count of messages stays at one, so the store
    // must remember what was reported across retry_missing.
    EXPECT_EQ(store.get("res/nothing.bmp"), nullptr);
    report_missing_pictures(store);
    EXPECT_EQ(sink.entries.size(), 1u);
}

} // namespace
} // namespace tesmora::lab
