#include "platform/SafeApplication.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <clocale>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <exception>

namespace tesmora::platform {

namespace {

// A session ends its programs with SIGTERM. A program that a launcher started
// with SIGTERM ignored or blocked keeps that through exec, and would outlive
// the end of the session (or hold it up): the programs give it back its
// default action, which ends them at once whatever window or dialog is open,
// and let it through. Done before Qt starts any thread, so that they all let
// it through too.
int& WithTerminationLetThrough(int& argc)
{
    struct sigaction current{};
    if (::sigaction(SIGTERM, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_IGN)
        std::signal(SIGTERM, SIG_DFL);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
    return argc;
}

} // namespace

SafeApplication::SafeApplication(int& argc, char** argv) : QApplication(WithTerminationLetThrough(argc), argv)
{
    std::setlocale(LC_NUMERIC, "C");
    InstallChineseTranslations();
    MessageSink* previous = SetMessageSink(&qtSink_);
    if (previous == nullptr)
        installedSink_ = true;
    else
        SetMessageSink(previous); // someone (a test) installed a sink first: keep it
    previousWaitView_ = SetSaveWaitView(&waitView_);
}

SafeApplication::~SafeApplication()
{
    SetSaveWaitView(previousWaitView_);
    if (installedSink_ && &CurrentMessageSink() == &qtSink_)
        SetMessageSink(nullptr);
}

bool SafeApplication::InstallChineseTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    static QPointer<QTranslator> installed; // goes with the application that owns it
    if (installed && installed->parent() == app)
        return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(app);
    // "qt" gathers the catalogues of Qt's modules; "qtbase" alone holds the
    // dialogs and message boxes.
    if (!translator->load("qt_zh_CN", folder) && !translator->load("qtbase_zh_CN", folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

void SafeApplication::ReportException(const std::exception* e)
{
    // A box shown for an exception runs a nested event loop; an exception
    // thrown while it is up goes to standard error instead of a second box.
    static thread_local bool reporting = false;
    const std::string text = e ? std::string(e->what()) : std::string("未知错误");
    const std::string caption = QApplication::applicationDisplayName().toStdString();
    if (reporting) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    reporting = true;
    try {
        CurrentMessageSink().Error(text, caption);
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    reporting = false;
}

bool SafeApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportException(&e);
    } catch (...) {
        ReportException(nullptr);
    }
    return false;
}

} // namespace tesmora::platform
