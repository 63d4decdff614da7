// What a file operation tells its caller: whether it went, the file and
// the reason for a message, and the words for the system's error numbers.
#pragma once

#include <string>

namespace tesmora::platform {

enum class TextStatus { Ok, CannotRead, CannotWrite, CannotConvert };

// What a system error number means, in the programs' language
// ("文件或文件夹不存在").
std::string SystemErrorText(int error);

// Why a file could not be read (None when it was, or when the fault was in
// its text rather than in the file).
enum class FileProblem { None, Missing, CannotOpen, NotRegular, TooLarge };

struct TextResult {
    TextStatus status = TextStatus::Ok;
    std::string detail; // file name and what went wrong, for the caller's message
    FileProblem problem = FileProblem::None;
    int error = 0; // the system's error number behind Missing or CannotOpen
    std::string reason = {}; // why a file could not be read or written, without its name
    bool ok() const { return status == TextStatus::Ok; }
};

} // namespace tesmora::platform
