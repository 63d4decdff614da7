// The picture folders the build draws beside the programs: every picture of
// both sets at its table size with white corners, masks that agree with
// their pictures, drawings that fit their pictures, the textures and the
// start picture, the same bytes on every run, and the contact sheet kept for
// people to look at (lab_draw_pictures/ beside the test programs).
#include "lab/draw/art/Pictures.h"
#include "support/TestFiles.h"
#include "lab/draw/art/PictureKit.h"

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <set>

namespace tesmora::lab::art {
namespace {

using namespace test;

const char* const kSets[] = {"res/", "res/white/"};

TEST(PictureFolders, EveryPictureOfBothSetsHasItsTableSizeAndWhiteCorners)
{
    std::set<std::string> drawn;
    for (const ApparatusPicture& p : ApparatusPictures()) {
        drawn.insert(p.name);
        const PictureSize size = SizeOf(p.name);
        for (const char* set : kSets) {
            const RgbImage img = ReadBmp(set + p.name + ".bmp");
            ASSERT_TRUE(img.valid()) << set << p.name;
            EXPECT_EQ(img.width, size.width) << set << p.name;
            EXPECT_EQ(img.height, size.height) << set << p.name;
            for (auto [x, y] : {std::pair{0, 0}, {img.width - 1, 0}, {0, img.height - 1}, {img.width - 1, img.height - 1}})
                EXPECT_TRUE(White(img, x, y)) << set << p.name << " corner " << x << "," << y;
        }
    }
    EXPECT_EQ(drawn.size(), 55u);
    EXPECT_EQ(MaskOwners().size(), 37u);
    // Every row of the table is a picture that is drawn.
    for (const PictureSize& s : Sizes().all())
        EXPECT_TRUE(drawn.count(s.name) || s.name == "guti" || s.name == "muwen" || s.name == "index") << s.name;
}

TEST(PictureFolders, MasksArePureBlackAndWhiteAndBlackOnlyOverGlass)
{
    for (const std::string& owner : MaskOwners()) {
        const std::string file = "_" + owner + ".bmp";
        const RgbImage mask = ReadBmp("res/" + file);
        ASSERT_TRUE(mask.valid()) << file;
        EXPECT_EQ(picturetest::ReadFileBytes("res/" + file), picturetest::ReadFileBytes("res/white/" + file)) << file;
        int black = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                ASSERT_TRUE(Black(mask, x, y) || White(mask, x, y)) << file << " at " << x << "," << y;
                black += Black(mask, x, y);
            }
        EXPECT_GT(black, 20) << file;
        for (const ApparatusPicture& p : ApparatusPictures()) {
            if (p.mask != owner)
                continue;
            // Shaded glass is never pure white where contents show; the
            // black-and-white set keeps its insides white.
            const RgbImage shaded = ReadBmp("res/" + p.name + ".bmp");
            ASSERT_EQ(shaded.width, mask.width) << p.name;
            ASSERT_EQ(shaded.height, mask.height) << p.name;
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x)
                    ASSERT_FALSE(Black(mask, x, y) && White(shaded, x, y)) << p.name << " at " << x << "," << y;
        }
    }
}

TEST(PictureFolders, EveryDrawingFitsItsPicture)
{
    for (const ApparatusPicture& p : ApparatusPictures())
        for (PictureSet set : {PictureSet::Shaded, PictureSet::BlackAndWhite}) {
            const PictureSize size = SizeOf(p.name);
            const QRect b = DrawingBounds(p.name, set, Sizes());
            EXPECT_TRUE(QRect(0, 0, size.width, size.height).contains(b))
                << p.name << " covers " << b.left() << ".." << b.right() << " x " << b.top() << ".." << b.bottom();
        }
}

TEST(PictureFolders, TexturesAndStartPictureAreLargeEnough)
{
    int widest = 0, tallest = 0;
    for (const std::string& owner : MaskOwners()) {
        widest = std::max(widest, SizeOf(owner).width);
        tallest = std::max(tallest, SizeOf(owner).height);
    }
    const RgbImage solid = ReadBmp("res/guti.bmp");
    ASSERT_TRUE(solid.valid());
    EXPECT_GE(solid.width, widest);
    EXPECT_GE(solid.height, tallest);
    for (int y = 0; y < solid.height; ++y)
        for (int x = 0; x < solid.width; ++x)
            ASSERT_FALSE(White(solid, x, y)) << "pure white in the solid texture at " << x << "," << y;

    const std::string jpeg = picturetest::ReadFileBytes("res/muwen.jpg");
    const RgbImage wood = picturetest::DecodeJpeg(jpeg);
    ASSERT_TRUE(wood.valid());
    EXPECT_GE(wood.width, 800);
    EXPECT_GE(wood.height, 600);
    EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos) << "not a baseline JPEG";
    EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos) << "progressive JPEG";

    const RgbImage start = ReadBmp("help/index.bmp");
    ASSERT_TRUE(start.valid());
    EXPECT_EQ(start.width, SizeOf("index").width);
    EXPECT_EQ(start.height, SizeOf("index").height);
}

// The build draws the folders twice, beside the programs and beside the
// tests, in two runs of its picture tool: the bytes must be the same.
TEST(PictureFolders, DrawingTwiceGivesTheSameBytes)
{
    const std::filesystem::path programs = TESMORA_TEST_BIN_DIR;
    int files = 0;
    for (const char* top : {"res", "help"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || (name.size() > 4 && name.substr(name.size() - 4) == ".txt"))
                continue;
            EXPECT_EQ(tesmora::test::ReadBytes(entry.path().string()),
                      tesmora::test::ReadBytes((programs / entry.path()).string()))
                << entry.path() << " differs between the two runs";
            ++files;
        }
    EXPECT_EQ(files, 2 * 55 + 2 * 37 + 3);
}

TEST(PictureFolders, ContactSheetShowsEveryPicture)
{
    const QImage sheet = ContactSheet(".");
    ASSERT_FALSE(sheet.isNull());
    EXPECT_GT(sheet.height(), 1000);
    std::filesystem::create_directories("lab_draw_pictures");
    EXPECT_TRUE(sheet.save("lab_draw_pictures/reactbench-pictures-contact-sheet.png"));
}

} // namespace
} // namespace tesmora::lab::art
