// Makes reactbench's equation library from its source:
//   reactbench_equations <reactbench data folder>
// reads the equations of <folder>/source/*.txt and the reagent library
// <folder>/res/allyp.txt, derives the molecular forms of the pairs the ionic
// equations make react, and writes <folder>/res/allfcs.txt. Says what is
// wrong with the source and writes nothing when anything is; names the
// pairs it writes no molecular form for, whose ions would make no salt of
// the library.
#include <cstdio>
#include <string>

#include "lab/tools/EquationSource.h"
#include "lab/sim/Library.h"

int main(int argc, char** argv)
{
    using namespace tesmora::lab;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <reactbench data folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    ChemLibrary lib;
    const LibReport yp = load_yp_lib(lib, lib_path(folder, kYpLibRelPath));
    if (!yp.ok || !yp.empty()) {
        for (const std::string& m : yp.messages)
            std::fprintf(stderr, "%s\n", m.c_str());
        return 1;
    }
    SourceFaults faults;
    if (!make_equation_library(lib, lib_path(folder, kEquationSourceRelPath), faults)) {
        for (const std::string& line : faults.lines)
            std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    for (const std::string& line : faults.notes)
        std::printf("%s\n", line.c_str());
    const LibReport saved = save_fcs_lib(lib, lib_path(folder, kFcsLibRelPath));
    for (const std::string& m : saved.messages)
        std::fprintf(stderr, "%s\n", m.c_str());
    if (!saved.ok)
        return 1;
    std::printf("%d equations\n", lib.allfcs_count());
    return 0;
}
