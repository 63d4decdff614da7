#include "platform/SafeApplication.h"

#include <clocale>
#include <cstdio>
#include <exception>

namespace tesmora::platform {

SafeApplication::SafeApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    std::setlocale(LC_NUMERIC, "C");
    MessageSink* previous = SetMessageSink(&qtSink_);
    if (previous == nullptr)
        installedSink_ = true;
    else
        SetMessageSink(previous); // someone (a test) installed a sink first: keep it
}

SafeApplication::~SafeApplication()
{
    if (installedSink_ && &CurrentMessageSink() == &qtSink_)
        SetMessageSink(nullptr);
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
