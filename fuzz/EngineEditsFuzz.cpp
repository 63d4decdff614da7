// A model file read followed by edits: the bytes up to the first NUL are the
// file (a file that does not read gives an empty model), the bytes after it
// choose the edits (see EngineEdits.h). Every edit must keep the edited
// molecule consistent.
#include "fuzz/EngineEdits.h"
#include "fuzz/FuzzCheck.h"
#include "modelfile/ModelFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace tesmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ModelDocument* doc = new ModelDocument;
    ResetModelDocument(*doc);
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t fileSize = nul ? static_cast<size_t>(nul - data) : size;
    ReadModelBytes(std::string(reinterpret_cast<const char*>(data), fileSize), *doc, ModelReadOptions{"fuzz.mq3", false});

    fuzz::EngineEditRun run(doc->table());
    const size_t editOffset = nul ? fileSize + 1 : size;
    fuzz::ByteChoices choices(data + editOffset, size - editOffset);
    while (!choices.Exhausted() && run.steps() < 300) {
        if (!run.Step(choices)) {
            std::fprintf(stderr, "%s\n", run.fault().c_str());
            TESMORA_FUZZ_CHECK(false, "an edit broke the molecule");
        }
    }
    return 0;
}
