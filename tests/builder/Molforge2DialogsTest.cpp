// molforge's dialogs as widgets on the X server: the environment settings
// with both previews, the precision dialog, the model library chooser, the
// progress window and the about box.
#include "builder/LibraryDialog.h"
#include "builder/SettingsDialog.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "scene/PrecisionDialog.h"

#include "builder/Molforge2TestKit.h"
#include "support/Patience.h"
#include "support/SpecialFiles.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>

namespace tesmora::builder {
namespace {

using platform::RecordingMessageSink;
using platform::ScopedMessageSink;

// The picture the build draws beside the test programs.
std::string PicturePath() { return platform::ProgramDir() + kPreviewPicturePath; }

// The top left pixel is the tests' probe for the background colour: nothing of the picture or the
// molecule is expected to cover it there.
QRgb PreviewCorner(const TForm2& f) { return f.previewImage().pixel(0, 0); }

TEST(DialogsSettingsForm, PictureMissingIsReportedOnceAtCreation)
{
    // The sink is put in place before the form is built, because the message is expected from the
    // constructor itself: the first check comes before Fill() and show().
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    DisplaySettings d;
    TForm2 form(d, std::make_unique<PicturePreview>("/nonexistent/chem.bmp"));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"相关目录下的文件被不恰当的修改致使无法打开图片"});
    form.Fill();
    form.show();
    // Even without its picture the preview must go on drawing the background, so moving the green
    // bar to 255 still shows in the corner.
    form.scrollBar(1)->setValue(255);
    EXPECT_EQ(qGreen(PreviewCorner(form)), 255);
    form.close();
    // Filling, showing, redrawing and closing must not report the missing picture again.
    EXPECT_EQ(sink.entries.size(), 1u);
}

// The preview picture is read as every other file: whatever stands in its
// place is refused at once and said once, as a missing picture is. The
// unreadable file holds the good picture, so that reading it shows.
TEST(DialogsSettingsForm, APreviewPictureThatIsNoRegularFileIsRefusedAtOnce)
{
    test::ScratchDir dir("preview");
    const test::WithFilePermissions asAUser;
    const std::string good = test::ReadBytes(PicturePath());
    // An empty picture could not load even if it were read, and the unreadable case would then
    // prove nothing.
    ASSERT_FALSE(good.empty()) << PicturePath();
    for (const auto& f : test::MakeSpecialFiles(dir, "chem.bmp", test::kOversizedBytes, good)) {
        SCOPED_TRACE(f.what);
        // Each round has its own sink, so the check below demands exactly one message per file and
        // not one for the whole loop.
        RecordingMessageSink sink;
        ScopedMessageSink scoped(sink);
        PicturePreview preview(f.path);
        // The bound starts after construction and right before Create(), so the measured memory
        // growth belongs to the opening of the file.
        test::BoundedRead bound(f.what);
        preview.Create();
        EXPECT_LT(bound.PeakGrowth(), test::kRefusalPeakBytes);
        EXPECT_FALSE(preview.PictureLoaded());
        EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgPreviewPictureMissing});
    }
}

TEST(DialogsSettingsForm, PicturePreviewFollowsTheBarsAndCancelRestores)
{
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    DisplaySettings d;
    d.background = {0.2f, 0.4f, 0.6f};
    auto preview = std::make_unique<PicturePreview>(PicturePath());
    // The raw pointer is taken before the move, which hands the preview to the form and leaves the
    // unique_ptr null. It is valid only while the form keeps the preview.
    PicturePreview* picture = preview.get();
    TForm2 form(d, std::move(preview));
    ASSERT_TRUE(picture->PictureLoaded()) << PicturePath();
    EXPECT_TRUE(sink.entries.empty());
    int accepted = 0;
    form.controller().onAccepted = [&] { ++accepted; };
    form.Fill();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    // Bar 0 is red. Green and blue stay as filled from the settings: 0.4 * 255 = 102 and 0.6 * 255
    // = 153.
    form.scrollBar(0)->setValue(250);
    // The corner is black in the picture: transparent, so the background shows.
    EXPECT_EQ(PreviewCorner(form), qRgb(250, 102, 153));
    // The bars write into the caller's settings at once, while the dialog is still open. Cancel
    // therefore has to put the old values back.
    EXPECT_FLOAT_EQ(d.background.r, float(250 / 255.0));
    // The molecule is drawn over it: the centre is not the background.
    EXPECT_NE(form.previewImage().pixel(56, 36), qRgb(250, 102, 153));
    form.trackBar(0)->setValue(10);
    EXPECT_FLOAT_EQ(d.lightPosition[0], 5);
    EXPECT_TRUE(form.grab().save("molforge-settings-dialog.png"));
    QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(accepted, 0);
    // The red of 0.2 became 51 on the bar, and 51 / 255 is 0.2 again. The settings, the bar and
    // the drawn preview must all return, not the settings alone.
    EXPECT_FLOAT_EQ(d.background.r, float(51 / 255.0));
    EXPECT_FLOAT_EQ(d.lightPosition[0], 1);
    EXPECT_EQ(form.scrollBar(0)->value(), 51);
    EXPECT_EQ(PreviewCorner(form), qRgb(51, 102, 153));

    // "确定" keeps and counts; the window button keeps without counting.
    form.Fill();
    form.show();
    form.scrollBar(2)->setValue(0);
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(d.background.b, 0);
    form.Fill();
    form.show();
    form.scrollBar(2)->setValue(255);
    // reject() stands for the window button. It keeps the change where the cancel button undoes
    // it, so the restoring must not move into reject().
    form.reject();
    EXPECT_EQ(accepted, 1);
    // 255 / 255 is exactly 1, so no float tolerance is needed.
    EXPECT_EQ(d.background.b, 1);
}

TEST(DialogsSettingsForm, SwatchColourDialogOpensWithTheColourItLastReturned)
{
    DisplaySettings d;
    TForm2 form(d, std::make_unique<PlainColourPreview>());
    std::vector<uint32_t> opened;
    // The hook below captures this by reference, so assigning to it between two clicks changes
    // what the next choice returns.
    std::optional<uint32_t> answer = SwatchRgb(10, 20, 30);
    form.chooseColour = [&](uint32_t initial) {
        opened.push_back(initial);
        return answer;
    };
    form.Fill();
    form.show();
    QTest::mouseClick(form.swatch(kSwatchOxygen), Qt::LeftButton);
    EXPECT_FLOAT_EQ(d.oxygen.g, float(20 / 255.0));
    answer = std::nullopt; // cancelled: nothing changes
    QTest::mouseClick(form.swatch(kSwatchCarbon), Qt::LeftButton);
    EXPECT_FLOAT_EQ(d.carbon.r, 0.25f);
    ASSERT_EQ(opened.size(), 2u);
    // The first choice opens with 0, not with the oxygen colour. The second opens with what was
    // returned for oxygen, not with the carbon colour: the remembered colour is shared by the
    // swatches.
    EXPECT_EQ(opened[0], 0u);
    EXPECT_EQ(opened[1], SwatchRgb(10, 20, 30));
    form.close();
}

TEST(DialogsSettingsForm, PlainPreviewIsBlackAtFirstAndFollowsTheBackground)
{
    DisplaySettings d;
    d.background = {0.2f, 0.4f, 0.6f};
    TForm2 form(d, std::make_unique<PlainColourPreview>());
    // The settings already hold another background here, but the preview takes it up only after
    // Fill().
    EXPECT_EQ(PreviewCorner(form), qRgb(0, 0, 0)); // black at the first showing
    form.Fill();
    form.show();
    form.scrollBar(0)->setValue(10);
    EXPECT_EQ(PreviewCorner(form), qRgb(10, 102, 153));
    form.close();
}

TEST(DialogsPrecision, OpensWithThePrecisionAndOnlyOkChangesIt)
{
    DisplaySettings d;
    d.precision = 25.7f;
    TForm9 form(d);
    form.show();
    // 25.7 is cut to 25, not rounded to 26. Cancel must leave the 25.7, so showing the dialog may
    // not write the bar's whole number back.
    EXPECT_EQ(form.scrollBar()->value(), 25);
    form.scrollBar()->setValue(33);
    QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(d.precision, 25.7f);
    form.show();
    form.scrollBar()->setValue(40);
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    EXPECT_EQ(d.precision, 40);
}

// The five lines of the dialog's text all show at the default font, none
// wrapped or cut off.
TEST(DialogsPrecision, EveryLineOfTheTextShows)
{
    DisplaySettings d;
    TForm9 form(d);
    form.show();
    // Scroll ranges and line layout depend on the window's real size, so they are read only once
    // it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kPatienceMs));
    // The text box is found by its object name; renaming it makes this null.
    auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->document()->blockCount(), 5);
    EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << "lines are cut off at the bottom";
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0) << "lines are cut off at the right";
    // blockCount() counts paragraphs and stays 5 when one wraps, so the laid out lines of each are
    // counted too.
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString() << " is wrapped";
    // cursorRect() is in viewport coordinates, hence the comparison with the viewport's height.
    const QRect last = memo->cursorRect(QTextCursor(memo->document()->lastBlock()));
    EXPECT_LE(last.bottom(), memo->viewport()->height()) << "the last line is below the visible part";
    EXPECT_TRUE(form.grab().save("molforge-precision-dialog.png"));
    form.close();
}

TEST(DialogsLibraryForm, FiveSelectedTakeTheFirstFourAndABadFileKeepsTheDialogOpen)
{
    test::ProgramFolder folder;
    for (const char* n : {"a", "b", "c", "d", "e"})
        test::WriteText(folder / (std::string("模型/") + n), test::StructureLines(n, 2));
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    TForm8 form(folder.dir());
    form.show();
    ASSERT_EQ(form.fileList()->count(), 5);
    form.fileList()->selectAll();
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    EXPECT_TRUE(form.chooser().Accepted());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.chooser().SelectedCount(), 4);
    // Of a to e the first four in list order are kept, so d is last and e is dropped.
    EXPECT_EQ(form.chooser().ChosenPaths().back(), folder.dir() + "模型/d");

    // This file holds no valid structure, and its name sorts it last, at index 5. It appears
    // because show() lists the folder afresh, which also clears the earlier acceptance.
    test::WriteText(folder / "模型/f", {"abc"});
    form.show();
    EXPECT_FALSE(form.chooser().Accepted());
    ASSERT_EQ(form.fileList()->count(), 6);
    form.fileList()->clearSelection();
    form.fileList()->item(5)->setSelected(true);
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.chooser().Accepted());
    // One sink serves both rounds, so this also shows that accepting the good files reported
    // nothing.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"文件的格式不正确，无法打开"});
    QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

// The chooser lists the structures only: no hidden file, such as a lock
// file earlier versions left in a shared 模型, which would sort first and
// is no structure.
TEST(DialogsLibraryForm, HiddenFilesAreNotListed)
{
    test::ProgramFolder folder;
    for (const char* n : {"a", "b"})
        test::WriteText(folder / (std::string("模型/") + n), test::StructureLines(n, 2));
    // The content is a valid structure, so only the name can be the reason for leaving it out.
    test::WriteText(folder / "模型/.hidden", test::StructureLines("hidden", 2));
    test::WriteText(folder / "模型/.~tesmora-save.lock", {});
    TForm8 form(folder.dir());
    form.show();
    std::vector<std::string> shown;
    for (int i = 0; i < form.fileList()->count(); ++i)
        shown.push_back(form.fileList()->item(i)->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b"}));
    form.close();
}

TEST(DialogsProgress, RepaintsOnlyWhenThePositionChangesAndClosingResets)
{
    TForm7 form;
    LibraryProgress report = form.Reporter();
    report(LibraryProgressEvent::Show, 0);
    EXPECT_TRUE(form.isVisible());
    for (int p : {0, 1, 1, 1, 2, 2, 10, 10})
        report(LibraryProgressEvent::Position, p);
    // Starting from 0, only the steps to 1, 2 and 10 change the position; the first 0 and the
    // repeats cost no repaint.
    EXPECT_EQ(form.Repaints(), 3);
    EXPECT_EQ(form.progress()->value(), 10);
    report(LibraryProgressEvent::Close, 0);
    EXPECT_FALSE(form.isVisible());
    // The bar is back at 0 after closing, so the next showing does not begin with the old
    // position.
    EXPECT_EQ(form.progress()->value(), 0);
}

TEST(DialogsAbout, AnyKeyOrTheButtonCloses)
{
    TAbout about;
    EXPECT_EQ(about.windowTitle(), "关于Tesmora--Quintar");
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, test::kPatienceMs));
    EXPECT_TRUE(about.grab().save("molforge-about.png"));
    QTest::keyClick(&about, Qt::Key_X);
    EXPECT_FALSE(about.isVisible());
    about.show();
    QTest::mouseClick(about.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    about.show();
    // The click goes to the window itself, away from the button, and must close it as well.
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(about.isVisible());
}

} // namespace
} // namespace tesmora::builder
