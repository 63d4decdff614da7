// The library structure reader and the arrangement of the structures, on any
// bytes: up to four structure files, separated by NUL bytes, read in turn as
// the model library command does (stopping at the first that fails), then
// set side by side when all were read.
#include "fuzz/FuzzCheck.h"
#include "modelfile/LibraryFiles.h"
#include "platform/TextLines.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace tesmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LibraryStore* store = new LibraryStore;
    store->count = 0;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    bool allRead = true;
    while (store->count < kMaxLibraryStructures && allRead && !rest.empty()) {
        const size_t end = rest.find('\0');
        const std::string file(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        ShowStruct& st = store->structures[store->count];
        if (!platform::ByteLines::Check(file).ok()) {
            allRead = false;
            break;
        }
        std::vector<std::string> lines;
        platform::ByteLines taken(file);
        for (std::string_view line; taken.Next(line);)
            lines.emplace_back(line);
        std::string detail;
        const LibraryLoadStatus status = ReadLibraryStructureLines(lines, "fuzz.txt", st, detail);
        if (status != LibraryLoadStatus::Ok) {
            TESMORA_FUZZ_CHECK(st.atomCount == 0 && st.bondCount == 0, "a failed structure holds nothing in use");
            TESMORA_FUZZ_CHECK(status == LibraryLoadStatus::WrongMagic || !detail.empty(), "a failure says where");
            allRead = false;
            break;
        }
        TESMORA_FUZZ_CHECK(st.atomCount >= 0 && st.atomCount <= kMaxLibraryItems, "atom count within the table");
        TESMORA_FUZZ_CHECK(st.bondCount >= 0 && st.bondCount <= kMaxLibraryItems, "bond count within the table");
        ++store->count;
    }
    if (allRead && store->count > 1)
        ArrangeLibraryStructures(*store);
    return 0;
}
