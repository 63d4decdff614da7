// The reader of the colour strengths beside the laboratory's libraries, on
// any bytes: what it keeps is a name without surrounding blanks and a
// concentration within the bounds a line may give; it says at most one
// thing; and reading the same file again keeps the same.
#include "fuzz/FuzzCheck.h"
#include "lab/sim/Library.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace tesmora;

namespace {

std::string Path()
{
    static const std::string path = [] {
        const std::string d = platform::PrivateTempDir() + "/fuzz-color-strengths-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d + "/ypyanse.txt";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Path();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    static lab::ChemLibrary* lib = new lab::ChemLibrary;
    *lib = lab::ChemLibrary();
    const lab::LibReport first = lab::load_color_strengths(*lib, path);
    TESMORA_FUZZ_CHECK(first.ok && first.messages.size() <= 1, "at most one message, and the libraries stay usable");
    const size_t lines = static_cast<size_t>(std::count(data, data + size, '\n')) + 1;
    TESMORA_FUZZ_CHECK(lib->strengths.full.size() <= lines, "no more strengths than lines");
    for (const auto& [name, full] : lib->strengths.full) {
        TESMORA_FUZZ_CHECK(!name.empty() && name.front() != ' ' && name.back() != ' ' && name.front() != '\t' &&
                               name.back() != '\t',
                           "a name without surrounding blanks");
        TESMORA_FUZZ_CHECK(std::isfinite(full) && full >= lab::kLeastColorFull && full <= lab::kMostColorFull,
                           "a concentration within the bounds");
        TESMORA_FUZZ_CHECK(lib->strengths.full_at(name) == full, "looked up by its name");
    }
    const auto kept = lib->strengths.full;
    const lab::LibReport again = lab::load_color_strengths(*lib, path);
    TESMORA_FUZZ_CHECK(again.messages == first.messages && lib->strengths.full == kept, "the same file, the same strengths");
    return 0;
}
