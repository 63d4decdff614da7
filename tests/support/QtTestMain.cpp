// Main for tests that need a QApplication: widgets and OpenGL views run on the
// X server given by DISPLAY (Xvfb under CI). Built with TESMORA_QT_OFFSCREEN
// it runs them on Qt's offscreen platform instead.
#include <QApplication>
#include <QByteArray>
#include <chrono>
#include <clocale>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A virtual X server busy with many test programs starting and ending at once
// now and then resets a new connection; Qt then gives up before any test has
// run. Such a start is tried again, as a fresh process with the same
// arguments, a few times before the failure stands.
constexpr const char* kRetryVariable = "TESMORA_TEST_DISPLAY_RETRIES";
constexpr int kMaxRetries = 10;

std::vector<char*> g_original_args;
bool g_app_started = false;
QtMessageHandler g_previous_handler = nullptr;

void retry_failed_start(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && !g_app_started) {
        const int retries = qEnvironmentVariableIntValue(kRetryVariable);
        if (retries < kMaxRetries) {
            qputenv(kRetryVariable, QByteArray::number(retries + 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            execv("/proc/self/exe", g_original_args.data());
        }
    }
    if (g_previous_handler != nullptr)
        g_previous_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    g_original_args.assign(argv, argv + argc);
    g_original_args.push_back(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TESMORA_QT_OFFSCREEN
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    g_previous_handler = qInstallMessageHandler(retry_failed_start);
    QApplication app(argc, argv);
    g_app_started = true;
    // Qt sets the process locale from the environment; numbers never follow it.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
