// The settings reader on any text: whatever the file holds, the addresses
// stay acceptable and every ignored line is reported with its place.
#include "fuzz/FuzzCheck.h"
#include "modelfile/SuiteSettings.h"

#include <cstdint>
#include <string_view>

using namespace tesmora;

namespace {

// Schemes are compared without regard to case, as in any address.
bool HasScheme(std::string_view address, std::string_view scheme)
{
    if (address.size() < scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = address[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i])
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SuiteSettings s = ParseSuiteSettings(text, "fuzz.conf");
    const std::string_view web = s.productWebAddress;
    TESMORA_FUZZ_CHECK(HasScheme(web, "http://") || HasScheme(web, "https://"), "the web address is http(s)");
    TESMORA_FUZZ_CHECK(HasScheme(s.contactMailAddress, "mailto:"), "the mail address is mailto:");
    for (const std::string& p : s.problems)
        TESMORA_FUZZ_CHECK(p.rfind("fuzz.conf", 0) == 0, "a problem names the file");
    return 0;
}
