// Build-time tool: draws the laboratory's picture folders.
//   reactbench_pictures <size table> <program folder> [<contact sheet.png>]
#include "lab/draw/art/Pictures.h"

#include <QGuiApplication>

#include <cstdio>

// Exits with 2 for a wrong argument count and 1 for a failed step.
int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: reactbench_pictures <picture_sizes.csv> <program folder> [<sheet.png>]\n");
        return 2;
    }
    // Must exist before text is painted, because Qt's fonts depend on it.
    QGuiApplication app(argc, argv);
    tesmora::lab::art::PictureSizes sizes;
    std::string error;
    if (!sizes.Load(argv[1], error) || !tesmora::lab::art::WritePictureFolders(argv[2], sizes, error)) {
        std::fprintf(stderr, "reactbench_pictures: %s\n", error.c_str());
        return 1;
    }
    // The sheet is made from the files in the program folder, so it can only follow
    // WritePictureFolders.
    if (argc == 4 && !tesmora::lab::art::ContactSheet(argv[2]).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "reactbench_pictures: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
