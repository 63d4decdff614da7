// The experiment document on any bytes, read and saved as the laboratory
// window's document state does it (the reader into a cleared experiment,
// the writer with its check, code page 936 with CR LF): read, save, read the
// saved bytes again and save again. A document that is taken can be saved,
// its save reads back, and the two saves are the same bytes (positions,
// reals and texts settle at once).
#include "fuzz/FuzzCheck.h"
#include "lab/app/ExperimentDocument.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace tesmora;
using namespace tesmora::lab;

namespace {

// Reads `lines` into `exp` (cleared first) and saves it into `bytes`; false
// when the reader refuses the lines.
bool ReadAndSave(const std::vector<std::string>& lines, Experiment& exp, std::string& bytes)
{
    clear_lab(exp, LabFont{});
    if (!read_experiment_lines(lines, exp, "fuzz.cem").ok())
        return false;
    std::vector<std::string> written;
    const DocResult checked = experiment_lines(exp, written);
    TESMORA_FUZZ_CHECK(checked.ok(), "what the reader took, the writer writes");
    TESMORA_FUZZ_CHECK(document_bytes(written, bytes).ok(), "what was read can be stored as code page 936");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The experiments are large: kept from one input to the next and cleared.
    static Experiment* exp = new Experiment;
    static std::vector<std::string>* lines = new std::vector<std::string>;

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!split_document_bytes(bytes, *lines, "fuzz.cem").ok())
        return 0;
    std::string first;
    if (!ReadAndSave(*lines, *exp, first))
        return 0;

    TESMORA_FUZZ_CHECK(split_document_bytes(first, *lines, "saved.cem").ok(), "a save splits into lines");
    std::string second;
    TESMORA_FUZZ_CHECK(ReadAndSave(*lines, *exp, second), "a save reads back");
    TESMORA_FUZZ_CHECK(second == first, "the second save is the first");
    return 0;
}
