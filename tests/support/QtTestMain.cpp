// Main for tests that need a QApplication: widgets and OpenGL views run on the
// X server given by DISPLAY (Xvfb under CI). Built with TESMORA_QT_OFFSCREEN
// it runs them on Qt's offscreen platform instead.
//
// An X server has some things once for all the programs on it: the
// clipboard, the active window (a modal box that any program shows takes the
// keyboard focus from all others), the pixels of the screen. A test that
// relies on one of them runs on an X server of its own when
// TESMORA_OWN_DISPLAY is set (CTest sets it for the tests registered with
// OWN_DISPLAY), so that the other tests running at the same time cannot take
// them from under it. The server lives as long as the test program; the
// programs it starts use it too.
#include <QApplication>
#include <QByteArray>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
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

constexpr const char* kOwnDisplayVariable = "TESMORA_OWN_DISPLAY";
// The process id of the own server, handed over to a restart of the program
// only (programs the test starts must not stop it).
constexpr const char* kOwnServerVariable = "TESMORA_OWN_DISPLAY_SERVER";

std::vector<char*> g_original_args;
pid_t g_own_server = 0;
bool g_app_started = false;
QtMessageHandler g_previous_handler = nullptr;

void retry_failed_start(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && !g_app_started) {
        const int retries = qEnvironmentVariableIntValue(kRetryVariable);
        if (retries < kMaxRetries) {
            qputenv(kRetryVariable, QByteArray::number(retries + 1));
            if (g_own_server > 0)
                qputenv(kOwnServerVariable, QByteArray::number(g_own_server));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            execv("/proc/self/exe", g_original_args.data());
        }
    }
    if (g_previous_handler != nullptr)
        g_previous_handler(type, context, message);
}

void stop_own_server()
{
    if (g_own_server > 0) {
        ::kill(g_own_server, SIGTERM);
        ::waitpid(g_own_server, nullptr, 0);
        g_own_server = 0;
    }
}

// Starts an X server of its own (Xvfb picks a free display number and
// writes it to the pipe once it accepts connections) and points DISPLAY at
// it. False when it cannot be started.
bool start_own_display()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t server = ::fork();
    if (server == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the test program
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (server < 0) {
        ::close(fds[0]);
        return false;
    }
    g_own_server = server;
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty())
        return false;
    qputenv("DISPLAY", QByteArray(":") + number.c_str());
    qunsetenv(kOwnDisplayVariable); // the programs the test starts share it
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    g_original_args.assign(argv, argv + argc);
    g_original_args.push_back(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsSet(kOwnServerVariable)) { // started before a restart of the program
        g_own_server = static_cast<pid_t>(qEnvironmentVariableIntValue(kOwnServerVariable));
        qunsetenv(kOwnServerVariable);
    }
    std::atexit(stop_own_server);
    if (qEnvironmentVariableIsSet(kOwnDisplayVariable) && !start_own_display()) {
        std::fprintf(stderr, "No X server of its own could be started for this test (Xvfb).\n");
        return 1;
    }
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
