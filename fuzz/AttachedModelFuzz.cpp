// The attached-model reader on any executable bytes, followed by the model
// reader on what it extracts, as the player starts. An attachment that is
// found, written again after the same program bytes, gives the same file.
#include "fuzz/FuzzCheck.h"
#include "modelfile/AttachedModel.h"
#include "modelfile/ModelFile.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace tesmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ModelDocument* doc = new ModelDocument;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const AttachedModelResult found = ExtractAttachedModel(file);
    if (!found.ok()) {
        TESMORA_FUZZ_CHECK(!found.message.empty(), "a missing model has a message");
        return 0;
    }
    TESMORA_FUZZ_CHECK(found.model.size() + 8 <= size, "the model lies inside the file");
    const size_t programLength = size - 8 - found.model.size();
    std::string rebuilt;
    TESMORA_FUZZ_CHECK(BuildAttachedModel(file.substr(0, programLength), found.model, rebuilt), "the file can be rebuilt");
    TESMORA_FUZZ_CHECK(rebuilt == file, "program and model written again give the same file");

    ResetModelDocument(*doc);
    ReadModelBytes(found.model, *doc, ModelReadOptions{"fuzz.exe", false});
    return 0;
}
