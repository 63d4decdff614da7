// Writes reactbench's school experiments into a folder as documents:
//   reactbench_examples <program folder with pictures and libraries> <folder>
// The program folder gives the pictures whose sizes the placing uses and
// the libraries the experiments take their reagents from.
#include <QGuiApplication>

#include <cstdio>
#include <string>

#include "lab/app/LabDocument.h"
#include "lab/app/SchoolExamples.h"
#include "platform/Messages.h"

int main(int argc, char** argv)
{
    using namespace tesmora::lab;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> <output folder>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string app_dir = argv[1], out = argv[2];
    int failed = 0;
    for (const SchoolExample& e : school_examples()) {
        Laboratory lab;
        lab.app_dir = app_dir;
        if (!load_libraries(lab).empty()) {
            std::fprintf(stderr, "the libraries of %s cannot be read\n", app_dir.c_str());
            return 1;
        }
        clear_lab(lab);
        e.build(lab, app_dir);
        LabDocument doc(lab);
        const std::string path = out + "/" + e.file;
        if (!doc.save_file(path, 1, DocMessages::Silent).ok()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
