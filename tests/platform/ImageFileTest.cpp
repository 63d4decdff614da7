// Pictures come through the same guarded reader as every other file.
#include "platform/ImageFile.h"

#include "support/SpecialFiles.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace tesmora::platform;
using tesmora::test::MakeSpecialFiles;
using tesmora::test::ScratchDir;

namespace {

TEST(ImageFile, ReadsAPictureAndRefusesWhatIsNone)
{
    ScratchDir dir("imagefile");
    const tesmora::test::WithFilePermissions asAUser;
    // BMP stores these pixels without loss and RGB32 is opaque, so the colour read back can be
    // compared exactly.
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string bmp = dir / "red.bmp";
    ASSERT_TRUE(red.save(QString::fromStdString(bmp), "BMP"));

    QImage got;
    ASSERT_TRUE(ReadImageFile(bmp, got).ok());
    EXPECT_EQ(got.size(), QSize(4, 3));
    EXPECT_EQ(got.pixelColor(1, 1), QColor(Qt::red));

    // This file can be read but not decoded, hence CannotConvert rather than CannotRead. The red
    // picture is still in got from the first read, so a null image shows that failure clears the
    // output.
    tesmora::test::WriteBytes(dir / "text.bmp", "not a picture");
    const TextResult bad = ReadImageFile(dir / "text.bmp", got);
    EXPECT_EQ(bad.status, TextStatus::CannotConvert);
    EXPECT_TRUE(got.isNull());

    for (const auto& f : MakeSpecialFiles(dir, "guti.bmp", 4097)) {
        // Refilled on each pass; otherwise got would already be null from the failure before and
        // the check below would prove nothing.
        got = red;
        const TextResult r = ReadImageFile(f.path, got, 4096);
        EXPECT_EQ(r.status, TextStatus::CannotRead) << f.what;
        EXPECT_NE(r.problem, FileProblem::None) << f.what;
        EXPECT_TRUE(got.isNull()) << f.what;
    }
}

} // namespace
