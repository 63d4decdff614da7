// reactbench: the virtual chemistry laboratory. The first argument, when
// given, is the experiment document to open at start-up (made absolute).
#include <filesystem>
#include <string>

#include "lab/app/LabWindow.h"
#include "platform/Paths.h"
#include "platform/SafeApplication.h"

int main(int argc, char** argv)
{
    tesmora::platform::SafeApplication app(argc, argv);
    QApplication::setApplicationName(tesmora::lab::kLabTitle);
    std::string doc;
    if (argc > 1 && argv[1][0] != '\0') {
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::absolute(argv[1], ec);
        doc = ec ? std::string(argv[1]) : p.string();
    }
    std::string dir = tesmora::platform::ProgramDir();
    if (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    tesmora::lab::LabWindow window(dir, doc);
    window.showMaximized();
    return app.exec();
}
