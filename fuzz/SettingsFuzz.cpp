// The settings reader on any text: whatever the file holds, the addresses
// stay acceptable and every ignored line is reported with its place.
#include "fuzz/FuzzCheck.h"
#include "modelfile/SuiteSettings.h"

#include <cstdint>
#include <string_view>

using namespace tesmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SuiteSettings s = ParseSuiteSettings(text, "fuzz.conf");
    const std::string_view web = s.productWebAddress;
    TESMORA_FUZZ_CHECK(web.rfind("http://", 0) == 0 || web.rfind("https://", 0) == 0, "the web address is http(s)");
    TESMORA_FUZZ_CHECK(std::string_view(s.contactMailAddress).rfind("mailto:", 0) == 0, "the mail address is mailto:");
    for (const std::string& p : s.problems)
        TESMORA_FUZZ_CHECK(p.rfind("fuzz.conf", 0) == 0, "a problem names the file");
    return 0;
}
