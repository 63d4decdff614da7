// The experiment document reader on any bytes, through the laboratory
// window's document state. A refused document changes nothing; a document
// that is taken writes a text that reads back to the same number of lines.
// Reading the file's bytes as an open does (the lines taken as they are
// needed) finds what reading the split lines finds.
#include "fuzz/FuzzCheck.h"
#include "lab/app/LabDocument.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace tesmora;
using namespace tesmora::lab;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The experiments are large: kept from one input to the next and reset.
    constexpr int32_t kMarker = 424242;
    static Laboratory* lab = new Laboratory;
    static LabDocument* doc = new LabDocument(*lab);
    static Experiment* again = new Experiment;
    clear_lab(*lab);
    lab->exp.rq_next_id = kMarker;

    std::vector<std::string> lines;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const DocResult split = split_document_bytes(bytes, lines, "fuzz.cem");
    // A file is read from its bytes, its lines taken as the reader needs them.
    static Experiment* streamed = new Experiment;
    clear_lab(*streamed, LabFont{});
    std::vector<std::string> taken;
    const DocResult from_bytes = read_experiment_bytes(bytes, *streamed, "fuzz.cem", taken);
    if (!split.ok()) {
        TESMORA_FUZZ_CHECK(split.line > 0, "bytes that are not code page 936 are named by their line");
        TESMORA_FUZZ_CHECK(from_bytes.status == split.status && from_bytes.line == split.line && taken.empty(),
                           "reading from the bytes refuses them at the same line");
        return 0;
    }
    doc->doc_lines = lines;
    const DocResult r = doc->open_file("", 0, DocMessages::Silent);
    TESMORA_FUZZ_CHECK(doc->doc_lines == lines, "reading leaves the text as it was");
    TESMORA_FUZZ_CHECK(from_bytes.status == r.status && from_bytes.line == r.line,
                       "reading from the bytes finds what reading the lines finds");
    TESMORA_FUZZ_CHECK(r.ok() ? taken.size() <= lines.size() && std::equal(taken.begin(), taken.end(), lines.begin())
                              : taken.empty(),
                       "the lines read from the bytes are the document's first lines");
    if (r.ok())
        TESMORA_FUZZ_CHECK(experiment_lines(*streamed) == experiment_lines(lab->exp),
                           "reading from the bytes gives the same experiment");
    if (!r.ok()) {
        TESMORA_FUZZ_CHECK(!r.message.empty(), "a refused document has a message");
        TESMORA_FUZZ_CHECK(lab->exp.rq_next_id == kMarker && lab->exp.myrq_count() == 0,
                           "a refused document changes nothing");
        return 0;
    }
    const std::vector<std::string> written = experiment_lines(lab->exp);
    clear_lab(*again, LabFont{});
    TESMORA_FUZZ_CHECK(read_experiment_lines(written, *again, "again").ok(), "a document that was taken reads back");
    TESMORA_FUZZ_CHECK(experiment_lines(*again).size() == written.size(), "reading back keeps every section");
    std::string file;
    TESMORA_FUZZ_CHECK(document_bytes(written, file).ok(), "a document that was read can be saved");
    return 0;
}
