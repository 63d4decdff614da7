// factshelf: the chemistry reference for pupils.
#include "platform/Messages.h"
#include "platform/SafeApplication.h"
#include "reference/MainWindow.h"

#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <fstream>

namespace {

// The application object: besides the suite's safety net, a database error
// that some handler let through is said in Chinese; its statement goes to
// the log only.
class FactshelfApplication : public tesmora::platform::SafeApplication {
public:
    using SafeApplication::SafeApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const tesmora::reference::db::DbError& e) {
            tesmora::reference::SayDbError(e, tesmora::reference::kDamagedDataMessage, {});
        } catch (const std::exception& e) {
            ReportException(&e);
        } catch (...) {
            ReportException(nullptr);
        }
        return false;
    }
};

// TESMORA_FACTSHELF_SELFTEST=<file>: start as usual with messages recorded,
// click hydrogen on the table, write a short report to <file> and a
// screenshot to <file>.png, and quit. The end-to-end test uses it.
void WriteReport(const std::string& file, tesmora::reference::TMainForm* form,
                 const tesmora::platform::RecordingMessageSink& sink)
{
    std::ofstream out(file, std::ios::binary);
    for (const auto& e : sink.entries)
        out << "message: " << e.text << "\n";
    if (!form)
        return;
    out << "nowelenum: " << form->nowelenum() << "\n";
    out << "page: " << form->pane().BodyInnerText().substr(0, 400) << "\n";
    form->grab().save(QString::fromStdString(file + ".png"));
}

} // namespace

int main(int argc, char** argv)
{
    FactshelfApplication app(argc, argv);
    QApplication::setApplicationName(tesmora::reference::kProductTitle);
    const char* selftest = std::getenv("TESMORA_FACTSHELF_SELFTEST");
    tesmora::platform::RecordingMessageSink recorder;
    if (selftest)
        tesmora::platform::SetMessageSink(&recorder);
    tesmora::reference::TMainForm form;
    if (!form.Start()) {
        if (selftest)
            WriteReport(selftest, nullptr, recorder);
        return 1;
    }
    if (selftest) {
        form.resize(1200, 800);
        form.show();
        QTimer::singleShot(200, &form, [&] {
            form.Frame31Image1MouseDown(30, 40);
            QApplication::processEvents();
            WriteReport(selftest, &form, recorder);
            QApplication::quit();
        });
    } else {
        // Filling the screen also where no window manager maximises.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
    }
    return app.exec();
}
