// The programs' application object. An exception that escapes an event
// handler is caught here, shown as an error box through the current message
// sink, and the program goes on with the next event: no exception ever
// crosses Qt's event loop.
#pragma once

#include "platform/Messages.h"
#include "platform/SaveLock.h"

#include <QApplication>

namespace tesmora::platform {

class SafeApplication : public QApplication {
    Q_OBJECT
public:
    // Installs modal Qt message boxes as the current sink (unless a sink is
    // already installed) and the box of a save that waits for another, and
    // puts numbers back into the C convention, since QApplication sets the
    // process locale from the environment.
    SafeApplication(int& argc, char** argv);
    ~SafeApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own texts (the buttons of every message box, the file, colour,
    // font and print dialogs) in Chinese, whatever the user's locale: loads
    // Qt's Chinese translations into the application. The constructor does
    // it; answers whether they were found (without them those texts stay
    // English and everything else works as before).
    static bool InstallChineseTranslations();

    // How a caught exception is reported; also usable by code that catches
    // exceptions itself (for example around a modal loop of its own).
    static void ReportException(const std::exception* e);

private:
    QtMessageSink qtSink_;
    bool installedSink_ = false;
    QtSaveWaitView waitView_;
    SaveWaitView* previousWaitView_ = nullptr;
};

} // namespace tesmora::platform
