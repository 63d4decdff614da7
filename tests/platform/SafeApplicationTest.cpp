// The application object keeps exceptions out of Qt's event loop: one that
// escapes an event handler becomes an error message, and the next events are
// still delivered.
#include "platform/SafeApplication.h"
#include "support/Patience.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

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
    // A save that waits for another shows its box too.
    SaveWaitView* const waits = SetSaveWaitView(nullptr);
    EXPECT_NE(dynamic_cast<QtSaveWaitView*>(waits), nullptr);
    SetSaveWaitView(waits);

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

namespace {

// A session ends its programs with SIGTERM. One started by a launcher that
// ignores and blocks SIGTERM (which exec passes on) still ends at the first
// SIGTERM once it is up.
TEST(PlatformSafeApplication, AProgramStartedWithSigtermIgnoredAndBlockedEndsOnIt)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, fds[1], STDOUT_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &term);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    char program[] = TESMORA_TERMINATED_APP;
    char* argv[] = {program, nullptr};
    pid_t child = 0;
    // An ignored signal stays ignored in the program started.
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, &ignore, &previous);
    const int spawned = posix_spawn(&child, program, &files, &attr, argv, environ);
    ::sigaction(SIGTERM, &previous, nullptr);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    ASSERT_EQ(spawned, 0);
    std::string said;
    char c = 0;
    while (said.find('\n') == std::string::npos && ::read(fds[0], &c, 1) == 1)
        said += c;
    ::close(fds[0]);
    EXPECT_EQ(said, "up\n");

    ::kill(child, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < tesmora::test::kPatienceMs / 50 && ended == 0; ++waited) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0)
            ::usleep(50'000);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the program was still running " << tesmora::test::kPatienceMs / 1000 << " s after SIGTERM";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

} // namespace
