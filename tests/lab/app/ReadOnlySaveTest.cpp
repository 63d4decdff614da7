// Every writer of a teacher's file refuses to replace a file marked
// read-only, and leaves it as it was; a writable file is saved. The tests run
// as root, whom the kernel lets write any file: the refusal must come from
// the save itself.
#include "lab/app/Courseware.h"
#include "lab/app/LabDocument.h"
#include "lab/sim/Library.h"
#include "modelfile/ModelFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>

namespace tesmora {
namespace {

using namespace lab;

struct Writer {
    const char* what;
    const char* name;  // the file made read-only
    const char* other; // a file the same save writes beside it, or ""
    std::function<bool(const std::string& folder)> save;
};

const Writer kWriters[] = {
    {"reactbench's experiment document", "lesson.cem", "",
     [](const std::string& folder) {
         Laboratory lab;
         LabDocument doc(lab, nullptr);
         return doc.save_file(folder + "/lesson.cem", 1, DocMessages::Silent).ok();
     }},
    {"molforge's model", "甲烷.mq3", "",
     [](const std::string& folder) { return SaveModelFile(ModelDocument{}, folder + "/甲烷.mq3").ok(); }},
    {"the reagent library", "allyp.txt", "",
     [](const std::string& folder) {
         ChemLibrary lib;
         return save_yp_lib(lib, folder + "/allyp.txt").ok;
     }},
    {"the equation library", "allfcs.txt", "",
     [](const std::string& folder) {
         ChemLibrary lib;
         return save_fcs_lib(lib, folder + "/allfcs.txt").ok;
     }},
    {"the courseware's data file", "lesson.nem", "lesson.htm",
     [](const std::string& folder) {
         return write_courseware("document", 1, {1, 0, 1}, CoursewarePage{}, "", folder + "/lesson.nem").ok;
     }},
    {"the courseware's page", "lesson.htm", "lesson.nem",
     [](const std::string& folder) {
         return write_courseware("document", 1, {1, 0, 1}, CoursewarePage{}, "", folder + "/lesson.nem").ok;
     }},
};

TEST(ReadOnlySave, EveryWriterRefusesAReadOnlyFileAndSavesAWritableOne)
{
    for (const Writer& w : kWriters)
        for (const unsigned mode : {0444u, 0644u}) {
            SCOPED_TRACE(std::string(w.what) + " mode " + std::to_string(mode));
            test::ScratchDir dir("readonly");
            const std::string file = dir / w.name;
            test::WriteBytes(file, "the teacher's file");
            ::chmod(file.c_str(), mode);
            const bool saved = w.save(dir.path().string());
            EXPECT_EQ(saved, mode == 0644u);
            if (saved) {
                EXPECT_NE(test::ReadBytes(file), "the teacher's file");
                continue;
            }
            EXPECT_EQ(test::ReadBytes(file), "the teacher's file");
            EXPECT_EQ(test::FileMode(file), mode);
            EXPECT_EQ(dir.FileCount(), 1) << "nothing else written, no temporary left";
        }
}

} // namespace
} // namespace tesmora
