// Build-time tool: writes the pictures molforge keeps beside itself.
//   molforge_pictures <path of myres/chem.bmp>
#include "builder/DialogPictures.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: molforge_pictures <chem.bmp>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!tesmora::builder::WriteSettingsPreviewPicture(path)) {
        std::fprintf(stderr, "molforge_pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
