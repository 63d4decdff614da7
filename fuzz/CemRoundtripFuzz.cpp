// The experiment document on any bytes, as the laboratory window's document
// state reads and saves it: read, save, read the saved bytes again and save
// again. A document that is taken can be saved, its save reads back, and the
// two saves are the same bytes (positions, reals and texts settle at once).
#include "fuzz/FuzzCheck.h"
#include "lab/app/LabDocument.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace tesmora;
using namespace tesmora::lab;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The experiments are large: kept from one input to the next.
    static Laboratory* lab = new Laboratory;
    static LabDocument* doc = new LabDocument(*lab);
    clear_lab(*lab);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!split_document_bytes(bytes, doc->doc_lines, "fuzz.cem").ok())
        return 0;
    if (!doc->open_file("", 0, DocMessages::Silent).ok())
        return 0;

    std::string first;
    const DocResult saved = doc->document_bytes(first, DocMessages::Silent);
    TESMORA_FUZZ_CHECK(saved.ok(), "a document that was read can be saved");

    TESMORA_FUZZ_CHECK(split_document_bytes(first, doc->doc_lines, "saved.cem").ok(), "a save splits into lines");
    const DocResult again = doc->open_file("", 0, DocMessages::Silent);
    TESMORA_FUZZ_CHECK(again.ok(), "a save reads back");

    std::string second;
    TESMORA_FUZZ_CHECK(doc->document_bytes(second, DocMessages::Silent).ok(), "what was read back can be saved");
    TESMORA_FUZZ_CHECK(second == first, "the second save is the first");
    return 0;
}
