// Every reader of the suite's line files holds memory of the order of the
// file, whatever the counts the file claims: each is fed a file of 8 MB of
// empty lines behind a count, and the peak resident size may grow by no more
// than three times the file. (A reader that keeps a string for every line
// needs some sixteen times the file for lines this short.) The counts claim
// far more lines than are there; for the document also exactly the lines that
// are there, more than the texts of a document may hold together, so that it
// is refused before it takes them.
//
// The lines a document's texts may hold are bounded, and the reader takes
// each of them once: a document whose text claims a million empty lines that
// are there, and that is damaged after them, may grow the peak by the file
// and one string a line (some 32 MB), not by a second string for each.
#include "lab/app/ExperimentDocument.h"
#include "lab/app/LabDocument.h"
#include "lab/sim/Library.h"
#include "modelfile/LibraryFiles.h"
#include "modelfile/ModelDocument.h"
#include "modelfile/ModelFile.h"
#include "modelfile/SuiteSettings.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace tesmora {
namespace {

using namespace lab;

constexpr size_t kEmptyLines = 4u << 20; // 8 MB of CR LF
const std::string kClaimed = "2147483647";

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// The document of an experiment with one annotation, cut where the
// annotation's text starts: its line count then claims `claimed` lines.
std::string DocumentHead(const std::string& claimed = kClaimed)
{
    auto exp = std::make_unique<Experiment>();
    clear_lab(*exp, LabFont{});
    ZHU_SHI_S& note = exp->myzhu_shi_s[0];
    note.used = 1;
    note.lines = {"MARK"};
    std::vector<std::string> lines = experiment_lines(*exp);
    const auto mark = std::find(lines.begin(), lines.end(), "MARK");
    EXPECT_TRUE(mark != lines.end() && *(mark - 1) == "1");
    lines.erase(mark - 1, lines.end());
    lines.push_back(claimed);
    return Joined(lines);
}

TEST(ReaderMemory, EveryLineReaderHoldsMemoryOfTheOrderOfItsFile)
{
    struct Reader {
        const char* what;
        std::string head; // then kEmptyLines empty lines
        std::function<void(const std::string& path)> read;
        uint64_t strings = 0; // text lines the reader keeps, one string each
    };
    const auto refusedDocument = [](const std::string& path) {
        Laboratory lab;
        LabDocument doc(lab, nullptr);
        EXPECT_FALSE(doc.open_file(path, 1, DocMessages::Silent).ok());
    };
    const Reader readers[] = {
        {"experiment document", DocumentHead(), refusedDocument},
        // A count that tells the truth: every line is there, but more than a
        // document's texts may hold.
        {"experiment document, all its lines there", DocumentHead(std::to_string(kEmptyLines)), refusedDocument},
        // As many as its texts may hold, all there: they are taken, each
        // once, and the empty lines after them damage the document.
        {"experiment document, its texts as long as they may be", DocumentHead(std::to_string(kDocTextLineLimit)),
         refusedDocument, static_cast<uint64_t>(kDocTextLineLimit)},
        {"reagent library", Joined({kYpLibHeader}),
         [](const std::string& path) {
             ChemLibrary lib;
             load_yp_lib(lib, path);
         }},
        {"equation library", Joined({kFcsLibHeader, kRecordMarker, "方程式0", kClaimed, kClaimed}),
         [](const std::string& path) {
             ChemLibrary lib;
             EXPECT_FALSE(load_fcs_lib(lib, path).empty());
         }},
        {"colour strengths", Joined({"KMnO4(溶解) 0.001"}),
         [](const std::string& path) {
             ChemLibrary lib;
             load_color_strengths(lib, path);
         }},
        {"model", Joined({"2107"}),
         [](const std::string& path) {
             auto doc = std::make_unique<ModelDocument>();
             EXPECT_FALSE(ReadModelFile(path, *doc).ok());
         }},
        {"library structure", Joined({"2107", "甲烷", "2000", "2000"}),
         [](const std::string& path) {
             auto store = std::make_unique<LibraryStore>();
             int32_t items = 0;
             EXPECT_FALSE(LoadLibraryStructures({path}, *store, items).ok());
         }},
        {"library structure chosen", Joined({"2107"}),
         [](const std::string& path) { EXPECT_TRUE(LibraryStructureFileHasMagic(path)); }},
        {"settings", Joined({"product_web_address = https://tesmora.example/"}),
         [](const std::string& path) { LoadSuiteSettings(path); }},
    };
    test::ScratchDir dir("reader-memory");
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        const std::string path = dir / "crafted";
        {
            std::string bytes = r.head;
            bytes.append(2 * kEmptyLines, '\0');
            for (size_t i = r.head.size(); i < bytes.size(); i += 2) {
                bytes[i] = '\r';
                bytes[i + 1] = '\n';
            }
            test::WriteBytes(path, bytes);
        }
        const uint64_t size = std::filesystem::file_size(path);
        uint64_t growth = 0;
        {
            test::BoundedRead bound(r.what, 120);
            r.read(path);
            growth = bound.PeakGrowth();
        }
        const uint64_t allowed = 3 * size + r.strings * sizeof(std::string);
        EXPECT_LT(growth, allowed) << growth / (1 << 20) << " MB for a file of " << size / (1 << 20) << " MB";
    }
}

} // namespace
} // namespace tesmora
