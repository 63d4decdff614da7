// The laboratory's small dialogs on Qt's offscreen platform.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "lab/app/LabForms.h"
#include "platform/Messages.h"

namespace tesmora {
namespace {

using namespace lab;

// The dialog works on the caller's ExportWords: a flag of 1 preselects RadioButton1, and accepting
// with RadioButton2 checked turns it to 0 and sets export_settings_ok to 1.
TEST(LabForms, CompileSettingsOpenWithTheToolBarAndKeepTheChoice)
{
    ExportWords words;
    words.export_with_toolbar = 1;
    TForm10 d(words);
    EXPECT_EQ(d.windowTitle(), "编译设置");
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_EQ(d.RadioButton1->text(), "编译成有工具栏方式");
    d.RadioButton2->setChecked(true);
    d.BitBtn1->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(words.export_with_toolbar, 0);
    EXPECT_EQ(words.export_settings_ok, 1);

    // A fresh ExportWords, because the first one already carries export_settings_ok = 1 from the
    // accepted dialog.
    ExportWords cancelled;
    TForm10 c(cancelled);
    c.BitBtn2->click();
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.export_settings_ok, 0);
}

TEST(LabForms, CoursewareSettingsCheckTheSizeAndJoinTheIntroduction)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    struct Case {
        const char* w;
        const char* h;
        const char* message; // "" accepted
    };
    // The rows sit on the edges of the ranges: widths 50 and 1024 pass while 49 and 1025 fail, and
    // height 768 passes while 769 fails. Text that is empty or not a number gets the integer
    // message, whichever field holds it.
    const Case cases[] = {
        {"1025", "500", kMsgCoursewareWidth}, {"49", "500", kMsgCoursewareWidth},
        {"abc", "500", kMsgNotAnInteger},     {"700", "769", kMsgCoursewareHeight},
        {"700", "", kMsgNotAnInteger},        {"50", "768", ""},
        {"0700", "50", ""},                   {"1024", "500", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.w) + " x " + c.h);
        // The sink outlives the loop, so without this a row would also see the messages of the
        // rows before it.
        sink.clear();
        ExportWords words;
        Tnetbuilder_set d(words);
        d.show();
        d.Edit3->setText(c.w);
        d.Edit4->setText(c.h);
        d.Memo1->setPlainText("铁和\n硫酸铜\n的反应");
        d.Button1->click();
        if (*c.message) {
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(d.result(), 0) << "stays open";
            EXPECT_EQ(words.export_settings_ok, 0);
            // The integer message doesn't tell which field is wrong, so the row's width decides:
            // "700" with "" expects Edit4, "abc" expects Edit3. A new row with a bad height that
            // isn't a number therefore needs a width starting with 7.
            QLineEdit* field = std::string(c.message) == kMsgCoursewareHeight || *c.w == '7' ? d.Edit4 : d.Edit3;
            EXPECT_EQ(d.focusWidget(), field);
        } else {
            EXPECT_TRUE(sink.texts().empty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            // The width is kept as text, so "0700" comes back with its leading zero.
            EXPECT_EQ(d.page().width, c.w) << "as typed";
            EXPECT_EQ(d.page().intro, "铁和硫酸铜的反应");
            EXPECT_EQ(d.page().title, kCoursewareTitleDefault);
            EXPECT_EQ(words.export_settings_ok, 1);
            EXPECT_EQ(words.export_with_toolbar, 1);
        }
    }
}

TEST(LabForms, LabSettingsFollowThePictureSetAndAClickOnAPreviewChoosesIt)
{
    // Each dialog is destroyed before style is checked. The picture click followed by BitBtn1
    // turns 1 into 0; the second dialog opens on that 0, and BitBtn2 drops its change.
    int32_t style = 1;
    {
        TForm11 d(style, ".");
        EXPECT_TRUE(d.RadioButton2->isChecked());
        ASSERT_FALSE(d.Image1->pixmap().isNull());
        d.show();
        QTest::mouseClick(d.Image1, Qt::LeftButton);
        EXPECT_TRUE(d.RadioButton1->isChecked());
        d.BitBtn1->click();
    }
    EXPECT_EQ(style, 0);
    {
        TForm11 d(style, ".");
        EXPECT_TRUE(d.RadioButton1->isChecked());
        d.RadioButton2->setChecked(true);
        d.BitBtn2->click();
    }
    EXPECT_EQ(style, 0) << "cancelled";
}

TEST(LabForms, TheAboutBoxShowsItsPictureAndClosesOnAClick)
{
    const QImage picture = about_picture();
    EXPECT_EQ(picture.size(), QSize(320, 200));
    picture.save("reactbench-about.png");
    // Every fourth pixel each way gives 80 x 50 = 4000 samples, so more than a tenth of them must
    // differ from opaque white.
    int coloured = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            coloured += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(coloured, 400);

    TForm_about d;
    EXPECT_EQ(d.windowTitle(), "Tesmora");
    d.show();
    QTest::mouseClick(d.Image1, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
}

} // namespace
} // namespace tesmora
