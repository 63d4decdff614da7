// A compiled model executable: a byte-for-byte copy of the player program
// followed by the attached model. All integers are 32-bit little-endian:
//
//   offset 0        L0 bytes  the player template ("myres/data.obj"), unchanged
//   offset L0       4 bytes   L, the length of the model
//   offset L0+4     L bytes   the model file's bytes
//   offset L0+4+L   4 bytes   L0, the template length = the offset of the L field
//
// The model is serialised in memory and appended; no temporary model file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modelfile/ModelDocument.h"

namespace tesmora {

inline constexpr const char* kPlayerTemplatePath = "myres/data.obj"; // under the program folder
// The head of a failed compile's message: CompileFailedMessage.
inline constexpr const char* kMsgCompileFailed = "不能正常编译：";
inline constexpr const char* kMsgCompileDone = "编译已经完成。";
inline constexpr const char* kMsgCannotOpenProgram = "不能打开这个程序文件 ,请检查您的文件系统。";
// The most the player template may hold before it is refused unread.
inline constexpr uint64_t kMaxTemplateBytes = 256ull << 20;

// template + L + model + L0. False (and `out` untouched) when a length does
// not fit in 32 bits.
bool BuildAttachedModel(std::string_view templateBytes, std::string_view modelBytes, std::string& out);

// "不能正常编译：<target>" and, on the next line, why, as a save says it:
// the file and its reason when it was not the target ("…/data.obj：没有访问
// 权限"), else the reason alone ("文件是只读的", "磁盘空间不足"). For
// molforge's and reactbench's compiles alike.
std::string CompileFailedMessage(const std::string& target, const std::string& why);

struct CompileResult {
    bool ok = false;
    std::string message; // kMsgCompileDone or CompileFailedMessage, for the box
    std::string detail;  // what failed (file and reason); empty on success
};

// Copies the template at `templatePath` to `targetPath` with the model
// attached. The target is written through a temporary file in its folder and
// renamed into place, mode 0755 less the umask: it is either the complete new
// executable or left as it was (compiling over an earlier result replaces it
// whole, so it carries one trailer).
CompileResult CompileModelBytesToExe(const std::string& templatePath, std::string_view modelBytes,
                                     const std::string& targetPath);
// The same with the document serialised as a model file.
CompileResult CompileToExe(const ModelDocument& doc, const std::string& templatePath, const std::string& targetPath);

// The mode given to compiled executables: 0755 less the process umask.
unsigned ExecutableMode();

enum class AttachedModelStatus {
    Ok,
    CannotOpen, // the executable cannot be read
    NoModel,    // the trailer does not describe a model inside the file
};

struct AttachedModelResult {
    AttachedModelStatus status = AttachedModelStatus::NoModel;
    std::string model;   // the L bytes of the attached model file
    std::string message; // box text: kMsgCannotOpenProgram, or kMsgCannotOpenFile when no model is attached
    bool ok() const { return status == AttachedModelStatus::Ok; }
};

// Finds the model attached to an executable's bytes. The trailer is trusted
// only when size >= 8, L0 <= size - 8 and L0 + 8 + L == size; a program
// without an attachment (its last four bytes are no such offset) gives
// NoModel, and nothing outside the bytes is ever read.
AttachedModelResult ExtractAttachedModel(std::string_view fileBytes);
// The same for a file (the player passes its own executable); reads only the
// trailer and the model.
AttachedModelResult ExtractAttachedModelFromFile(const std::string& path);

} // namespace tesmora
