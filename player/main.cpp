// molplayer: shows the model that molforge attached to a copy of this
// program. It takes no arguments and saves nothing.
#include "builder/Dialogs.h"
#include "platform/SafeApplication.h"
#include "player/PlayerForm.h"
#include "player/SelfTest.h"

#include <exception>

int main(int argc, char** argv)
{
    using namespace tesmora;
    std::unique_ptr<player::PlayerSelfTest> selfTest = player::PlayerSelfTest::FromEnvironment();
    platform::SafeApplication app(argc, argv);
    try {
        builder::TSplash splash;
        splash.show();
        splash.repaint();
        QApplication::processEvents();
        QApplication::setApplicationName(player::kPlayerTitle);
        player::PlayerForms forms = player::CreatePlayerForms();
        splash.close();
        if (selfTest)
            selfTest->Attach(*forms.main);
        forms.main->showMaximized();
        const int code = app.exec();
        return code;
    } catch (const std::exception& e) {
        platform::SafeApplication::ReportException(&e);
    } catch (...) {
        platform::SafeApplication::ReportException(nullptr);
    }
    return 0;
}
