// The guarded reader: every file the programs read is opened here, and
// only a regular file of a bounded size is read.
#pragma once

#include "platform/FileResult.h"

#include <cstdint>
#include <string>

namespace tesmora::platform {

// The most any file of the programs may hold before it is refused unread.
inline constexpr uint64_t kMaxFileBytes = 64ull << 20;

// Reads a whole file as it is. Every file the programs read comes through
// here: only a regular file is read, after following links (a FIFO, a device
// or a folder is refused without waiting on it), and only when it holds at
// most `max_bytes`, so that no file in its place can hold a window or fill
// the memory. Otherwise CannotRead naming the file, with `problem` (and for
// Missing and CannotOpen the system's `error`) saying why; `bytes` is then
// empty.
TextResult ReadFileBytes(const std::string& path, std::string& bytes, uint64_t max_bytes = kMaxFileBytes);
// The same checks without reading: Ok when ReadFileBytes would read the
// file, else its refusal. For a file that another reader opens after this
// (the database engine, the desktop's browser), which must not meet a FIFO
// or a device in its place.
TextResult CheckReadableFile(const std::string& path, uint64_t max_bytes = kMaxFileBytes);
// Why a file was refused, or a save of it failed, without its name ("这是一个
// 文件夹", "文件大于 16 MB", "文件是只读的", the system's reason ...): the
// part of `detail` after the path.
std::string RefusalReason(const std::string& path, const TextResult& r);

// Opens a file for reading as ReadFileBytes does, for a reader that takes
// only parts of it: on success `fd` is open (the caller closes it) and
// `size` is the file's length; otherwise `fd` is -1 and the result says why.
TextResult OpenFileForReading(const std::string& path, int& fd, uint64_t& size, uint64_t max_bytes = kMaxFileBytes);

} // namespace tesmora::platform
