// The reagent and equation library readers of the laboratory, on any bytes:
// the input up to the first NUL byte is a reagent file, the rest an equation
// file. Whatever is read stays within the tables, and what the writers then
// save reads back to the same bytes when saved again.
#include "fuzz/FuzzCheck.h"
#include "lab/sim/Library.h"
#include "platform/Paths.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace tesmora;

namespace {

std::string Folder()
{
    static const std::string dir = [] {
        std::string d = platform::PrivateTempDir() + "/fuzz-chem-library-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void Put(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\0');
    const std::string_view yp = all.substr(0, cut);
    const std::string_view fcs = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);

    const std::string dir = Folder();
    const std::string ypIn = dir + "/allyp.txt", fcsIn = dir + "/allfcs.txt";
    const std::string ypOut = dir + "/allyp-saved.txt", fcsOut = dir + "/allfcs-saved.txt";
    Put(ypIn, yp);
    Put(fcsIn, fcs);

    static lab::ChemLibrary* lib = new lab::ChemLibrary;
    *lib = lab::ChemLibrary();
    lab::load_yp_lib(*lib, ypIn);
    lab::load_fcs_lib(*lib, fcsIn);
    TESMORA_FUZZ_CHECK(lib->allyp_count() >= 0 && lib->allyp_count() <= lab::kMaxYp, "reagents within the table");
    TESMORA_FUZZ_CHECK(lib->allfcs_count() >= 0 && lib->allfcs_count() <= lab::kMaxFcs, "equations within the table");
    for (int i = 0; i < lib->allfcs_count(); ++i) {
        const lab::FANGCHENGSHI& f = lib->allfcs[i];
        TESMORA_FUZZ_CHECK(f.fyw_count >= 0 && f.fyw_count <= lab::kFcsSideMax, "reactants within the record");
        TESMORA_FUZZ_CHECK(f.scw_count >= 0 && f.scw_count <= lab::kFcsSideMax, "products within the record");
    }

    // What was read saves (elsewhere: a file that could not be read at all
    // is not saved over); saved, read and saved again, it gives the same
    // bytes.
    lib->yp_keep_backup = lib->fcs_keep_backup = false;
    lib->yp_unread = lib->fcs_unread = false;
    TESMORA_FUZZ_CHECK(lab::save_yp_lib(*lib, ypOut).ok, "the reagents read can be saved");
    TESMORA_FUZZ_CHECK(lab::save_fcs_lib(*lib, fcsOut).ok, "the equations read can be saved");
    const std::string ypFirst = Get(ypOut), fcsFirst = Get(fcsOut);
    *lib = lab::ChemLibrary();
    lab::load_yp_lib(*lib, ypOut);
    lab::load_fcs_lib(*lib, fcsOut);
    TESMORA_FUZZ_CHECK(lab::save_yp_lib(*lib, ypOut).ok && Get(ypOut) == ypFirst, "a second reagent save is the same");
    TESMORA_FUZZ_CHECK(lab::save_fcs_lib(*lib, fcsOut).ok && Get(fcsOut) == fcsFirst, "a second equation save is the same");
    return 0;
}
