// The application object keeps exceptions out of Qt's event loop: one that
// escapes an event handler becomes an error message, and the next events are
// still delivered.
#include "platform/SafeApplication.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include <clocale>
#include <cstdlib>
#include <stdexcept>

using namespace tesmora::platform;

namespace {

TEST(PlatformSafeApplication, ExceptionFromAHandlerIsShownAndTheProgramGoesOn)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1); // no window is shown
    RecordingMessageSink rec;
    ScopedMessageSink scope(rec);

    static char arg0[] = "platform_app_test";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    SafeApplication app(argc, argv);
    QApplication::setApplicationDisplayName("分子");
    EXPECT_EQ(&CurrentMessageSink(), &rec); // a sink installed first is kept

    int delivered = 0;
    QTimer::singleShot(0, &app, [] { throw std::runtime_error("坏的事件"); });
    QTimer::singleShot(0, &app, [] { throw 42; });
    QTimer::singleShot(0, &app, [&] { ++delivered; });
    QTimer::singleShot(10, &app, [&] { QApplication::quit(); });
    app.exec();

    EXPECT_EQ(delivered, 1);
    ASSERT_EQ(rec.entries.size(), 2u);
    EXPECT_EQ(rec.entries[0].kind, RecordingMessageSink::Kind::Error);
    EXPECT_EQ(rec.entries[0].text, "坏的事件");
    EXPECT_EQ(rec.entries[0].caption, "分子");
    EXPECT_EQ(rec.entries[1].kind, RecordingMessageSink::Kind::Error);
    EXPECT_FALSE(rec.entries[1].text.empty());

    // Numbers stay in the C convention whatever the environment says.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

// Acts on the next modal message box as soon as it is up.
void OnNextBox(std::function<void(QMessageBox*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start(5);
}

// The program's own sink: modal boxes with the given texts, answered by the
// button that was clicked, or by the dismiss answer on Escape.
TEST(PlatformSafeApplication, QtSinkShowsModalBoxesAndReturnsTheButton)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char arg0[] = "platform_app_test";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    SafeApplication app(argc, argv);
    ASSERT_NE(dynamic_cast<QtMessageSink*>(&CurrentMessageSink()), nullptr);

    QString shownText, shownCaption;
    OnNextBox([&](QMessageBox* box) {
        shownText = box->text();
        shownCaption = box->windowTitle();
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(CurrentMessageSink().Ask("文件已修改，保存吗？", "分子", AskButtons::YesNoCancel), Answer::No);
    EXPECT_EQ(shownText, QString::fromUtf8("文件已修改，保存吗？"));
    EXPECT_EQ(shownCaption, QString::fromUtf8("分子"));

    OnNextBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(CurrentMessageSink().Ask("?", "c", AskButtons::YesNoCancel), Answer::Cancel);

    OnNextBox([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(CurrentMessageSink().Ask("?", "c", AskButtons::YesNo), Answer::Yes);

    OnNextBox([&](QMessageBox* box) {
        shownText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    CurrentMessageSink().Error("不能删除该原子", "错误");
    EXPECT_EQ(shownText, QString::fromUtf8("不能删除该原子"));

    // A quoted path or name that looks like markup is shown as it stands.
    Qt::TextFormat format = Qt::AutoText;
    OnNextBox([&](QMessageBox* box) {
        shownText = box->text();
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
            format = label->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    CurrentMessageSink().Error("找不到资源文件：/home/<b>课件</b>.htm", "错误");
    EXPECT_EQ(shownText, QString::fromUtf8("找不到资源文件：/home/<b>课件</b>.htm"));
    EXPECT_EQ(format, Qt::PlainText);
}

// Qt's own texts are Chinese whatever the user's locale says: the buttons
// of every box and the standard dialogs.
TEST(PlatformSafeApplication, QtsOwnTextsAreChineseWhateverTheLocale)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LANGUAGE", "en", 1);
    static char arg0[] = "platform_app_test";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    SafeApplication app(argc, argv);
    const struct {
        const char* context;
        const char* english;
        const char* chinese;
    } texts[] = {
        {"QPlatformTheme", "OK", "确定"},          {"QPlatformTheme", "Cancel", "取消"},
        {"QPlatformTheme", "&Yes", "是(&Y)"},      {"QFileDialog", "Open", "打开"},
        {"QColorDialog", "Select Color", "选择颜色"}, {"QFontDialog", "Select Font", "选择字体"},
        {"QPrintDialog", "Print", "打印"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(QCoreApplication::translate(t.context, t.english).toStdString(), t.chinese) << t.english;

    QString ok, cancel;
    OnNextBox([&](QMessageBox* box) {
        ok = box->button(QMessageBox::Ok)->text();
        cancel = box->button(QMessageBox::Cancel)->text();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(CurrentMessageSink().Ask("?", "c", AskButtons::OkCancel), Answer::Ok);
    EXPECT_EQ(ok.toStdString(), "确定");
    EXPECT_EQ(cancel.toStdString(), "取消");
}

} // namespace
