// molforge: builds three-dimensional models of organic molecules.
#include "builder/Dialogs.h"
#include "builder/MainWindow.h"
#include "platform/SafeApplication.h"

int main(int argc, char** argv)
{
    tesmora::platform::SafeApplication app(argc, argv);
    tesmora::builder::TSplash splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();
    // The application title; window captions carry their own text.
    QApplication::setApplicationName("Quintar");
    tesmora::builder::MolforgeForms forms =
        tesmora::builder::CreateForms(tesmora::builder::CommandLineFile(argc, argv));
    splash.close();
    forms.form1->showMaximized();
    return app.exec();
}
