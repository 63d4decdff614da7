// Helpers of the molforge command and dialog tests: a scratch program folder
// and small library structure files written by the tests themselves.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tesmora::test {

class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmora-mf2-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot create a scratch folder";
        path_ = pattern;
        std::filesystem::create_directories(path_ / "模型");
        std::filesystem::create_directories(path_ / "三维例子");
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // With the trailing '/', as the program folder is given.
    std::string dir() const { return path_.string() + "/"; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void WriteText(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines)
        out << l << "\r\n";
}

// A structure file: `atoms` carbon-like atoms along x at the given spacing
// (file units), joined by bonds.
inline std::vector<std::string> StructureLines(const std::string& name, int atoms, double spacing = 0.4,
                                               const std::string& magic = "2107")
{
    std::vector<std::string> l = {magic, name, std::to_string(atoms), std::to_string(atoms > 0 ? atoms - 1 : 0),
                                  "0.5", "0.5", "0.5"};
    for (int a = 0; a < atoms; ++a) {
        l.insert(l.end(), {"C" + std::to_string(a), "0.2", "0.1", "0.3", "0.3", "0.3", std::to_string(a * spacing),
                           "0", "0"});
    }
    for (int b = 0; b + 1 < atoms; ++b) {
        l.insert(l.end(), {"B" + std::to_string(b), std::to_string(b * spacing), "0", "0",
                           std::to_string((b + 1) * spacing), "0", "0"});
    }
    return l;
}

} // namespace tesmora::test
