// An annotation copied in one running laboratory pastes in another: the
// text passes through the desktop's clipboard (X11 under Xvfb). The second
// program is this test program started again, holding the clipboard until
// told to stop.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommandKit.h"
#include "lab/app/LabForms.h"
#include "support/Patience.h"

namespace tesmora {
namespace {

using namespace lab;
using namespace cmdkit;

constexpr const char* kChildEnv = "TESMORA_CLIPBOARD_CHILD";

ZHU_SHI_S Note()
{
    ZHU_SHI_S a;
    a.used = 1;
    a.w = 100;
    a.h = 20;
    a.font_charset = 134;
    a.font_height = -14;
    a.font_size = 11;
    a.font_style = kFontItalic;
    a.font_name = "宋体";
    a.lines = {"另一个实验室复制的注释"};
    return a;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// The other program: copies the annotation, then keeps serving the
// clipboard until the stop file appears.
TEST(ClipboardChild, CopiesAnAnnotationAndHoldsTheClipboard)
{
    const QByteArray dir = qgetenv(kChildEnv);
    if (dir.isEmpty())
        GTEST_SKIP() << "started by ClipboardAcrossPrograms only";
    Laboratory lab;
    LabDocument doc(lab);
    FakeHost host;
    FakeDialogs dialogs;
    QtLabDesktop desktop;
    LabCommands cmd(lab, doc, host, dialogs, desktop);
    lab.exp.myzhu_shi_s[0] = Note();
    lab.exp.sel_kind = kAnnotationClipKind;
    lab.exp.sel_index = 0;
    cmd.copy();
    std::ofstream(dir.toStdString() + "/copied") << "1";
    const std::string stop = dir.toStdString() + "/stop";
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(stop); }, 2 * tesmora::test::kPatienceMs));
}

TEST(ClipboardAcrossPrograms, AnAnnotationCopiedInOneLaboratoryPastesInAnother)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    ScratchDir dir("clipboard");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildEnv, QString::fromStdString(dir.str()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardChild.*"});
    ASSERT_TRUE(child.waitForStarted(tesmora::test::kPatienceMs));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "copied"); }, tesmora::test::kPatienceMs));

    Laboratory lab;
    LabDocument doc(lab);
    FakeHost host;
    FakeDialogs dialogs;
    QtLabDesktop desktop;
    LabCommands cmd(lab, doc, host, dialogs, desktop);
    // This laboratory copied an annotation of its own before.
    lab.exp.clip_kind = kAnnotationClipKind;
    host.down = {60, 70};
    EXPECT_TRUE(WaitFor([&] { return desktop.clipboard_text().rfind(kAnnotationClipHeader, 0) == 0; },
                        tesmora::test::kPatienceMs));
    cmd.paste();
    const ZHU_SHI_S& pasted = lab.exp.myzhu_shi_s[0];
    EXPECT_EQ(pasted.used, 1);
    EXPECT_EQ(pasted.lines, Note().lines);
    EXPECT_EQ(pasted.font_style, kFontItalic);
    EXPECT_EQ(pasted.x, 60);

    // A laboratory whose clipboard holds nothing of its own does not paste.
    Laboratory other;
    LabDocument other_doc(other);
    LabCommands other_cmd(other, other_doc, host, dialogs, desktop);
    other_cmd.paste();
    EXPECT_EQ(other.exp.myzhu_shi_s[0].used, 0);

    std::ofstream(dir / "stop") << "1";
    EXPECT_TRUE(child.waitForFinished(tesmora::test::kPatienceMs));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

} // namespace
} // namespace tesmora
