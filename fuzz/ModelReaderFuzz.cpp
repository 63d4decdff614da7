// The model file reader on any bytes. A file that reads is saved and read
// back: the second save must give the same bytes. A file that fails leaves
// the model reset.
#include "fuzz/FuzzCheck.h"
#include "modelfile/ModelFile.h"

#include <cstdint>
#include <string>

using namespace tesmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The documents are large: kept from one input to the next and reset, as
    // a window keeps its own.
    static ModelDocument* doc = new ModelDocument;
    static ModelDocument* again = new ModelDocument;
    ResetModelDocument(*doc);
    ResetModelDocument(*again);

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ModelReadOptions options{"fuzz.mq3", true};
    const ModelReadResult res = ReadModelBytes(bytes, *doc, options);
    if (!res.ok()) {
        TESMORA_FUZZ_CHECK(!res.message.empty(), "a failed read has a message");
        TESMORA_FUZZ_CHECK(doc->table().moleculeCount == 0 && doc->store().count == 0, "a failed read leaves the model reset");
        TESMORA_FUZZ_CHECK(res.documentName.empty(), "a failed read leaves the model untitled");
        return 0;
    }
    std::string saved;
    TESMORA_FUZZ_CHECK(ModelToBytes(*doc, saved).ok(), "a model that was read can be saved");
    const ModelReadResult back = ReadModelBytes(saved, *again, options);
    TESMORA_FUZZ_CHECK(back.ok(), "a saved model reads back");
    TESMORA_FUZZ_CHECK(!back.versionMismatch, "a saved model carries the current version");
    std::string savedAgain;
    TESMORA_FUZZ_CHECK(ModelToBytes(*again, savedAgain).ok(), "the model read back can be saved");
    TESMORA_FUZZ_CHECK(saved == savedAgain, "save, read and save again gives the same bytes");
    return 0;
}
