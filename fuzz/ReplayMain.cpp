// The main of the replay programs: feeds every file named on the command line,
// and every file of every folder named there (sorted by name, hidden files
// skipped), to the fuzz target's entry point once. A folder that does not
// exist is passed over; finding no input at all is an error, so a target
// whose corpus went missing does not pass unnoticed.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The sanitizers' death callback names the input that a report stopped. Its
// header ships with the compiler whether or not the build is sanitized, but
// the function lives in the sanitizer runtime: ask the compiler whether that
// runtime is linked (gcc and clang say so for AddressSanitizer, and the
// sanitized build of the project defines TESMORA_SANITIZE).
#if defined(__SANITIZE_ADDRESS__) || defined(TESMORA_SANITIZE)
#define TESMORA_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TESMORA_SANITIZED_BUILD 1
#endif
#endif

#if defined(TESMORA_SANITIZED_BUILD) && defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define TESMORA_HAVE_SANITIZER_CALLBACK 1
#endif
#endif

namespace {

// The input being replayed, named when a sanitizer or a failed check stops
// the program. Never destroyed: a sanitizer's report (a leak found at exit,
// say) calls the death callback after the exit handlers have run.
std::string& current = *new std::string;

void NameCurrentInput()
{
    std::fprintf(stderr, "while replaying %s\n", current.c_str());
}

void OnAbort(int)
{
    NameCurrentInput();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            std::vector<fs::path> files;
            for (const fs::directory_entry& e : fs::directory_iterator(arg))
                if (e.is_regular_file() && e.path().filename().string().front() != '.')
                    files.push_back(e.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no input found\n");
        return 1;
    }
#ifdef TESMORA_HAVE_SANITIZER_CALLBACK
    __sanitizer_set_death_callback(NameCurrentInput);
#endif
    std::signal(SIGABRT, OnAbort);
    for (const fs::path& p : inputs) {
        current = p.string();
        const std::string bytes = ReadAll(p);
        // A copy of exactly the input's size, so that reading past it is caught.
        std::vector<uint8_t> data(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
