// What a file operation tells its caller: whether it went, the file and
// the reason for a message, and the words for the system's error numbers.
#pragma once

#include "platform/FileStamp.h"

#include <string>
#include <vector>

namespace tesmora::platform {

// Moved: a save under a SaveLock found, right before its rename, that the
// file is no longer the one its lock looked at (another program replaced or
// wrote it, or made it where there was none): nothing was written, and the
// caller looks at the file again (SaveLock::Retake) and merges or asks.
enum class TextStatus { Ok, CannotRead, CannotWrite, CannotConvert, Moved };

// What a system error number means, in the programs' language
// ("文件或文件夹不存在").
std::string SystemErrorText(int error);

// Why a file could not be read (None when it was, or when the fault was in
// its text rather than in the file).
enum class FileProblem { None, Missing, CannotOpen, NotRegular, TooLarge };

// A file a save replaced that its owner or group could not keep: the saver
// may not give the new file to them (only root may give a file to another
// user; a user may give it only to a group of their own), so it belongs to
// the saver now.
struct OwnerChange {
    std::string path;                      // the file, as the caller named it
    unsigned owner = 0, group = 0;         // before the save
    unsigned new_owner = 0, new_group = 0; // after it
};

// A second name a save left on the file it saved: the file was put in place
// by a link (where the file system has no rename that refuses to replace),
// and its temporary name could not be removed afterwards. Nothing is lost:
// the file is in place under its own name, and the name left is the same
// file.
struct LeftName {
    std::string path; // the file, as the caller named it
    std::string left; // the name left on it
    int error = 0;    // why it could not be removed
};

struct TextResult {
    TextStatus status = TextStatus::Ok;
    std::string detail; // file name and what went wrong, for the caller's message
    FileProblem problem = FileProblem::None;
    int error = 0; // the system's error number behind Missing or CannotOpen
    std::string reason = {}; // why a file could not be read or written, without its name
    std::vector<OwnerChange> owner_changes = {}; // files a save gave to the saver
    std::vector<LeftName> left_names = {};       // names a save could not remove
    // The file a read opened, as it was before it was read, from the open
    // file itself; or the one a save wrote (of several, the last), as it was
    // before it was renamed into place, with the change time the rename gave
    // it where the name still led to that file right after the rename
    // (KnownFile::Remember).
    FileStamp stamp = {};
    bool ok() const { return status == TextStatus::Ok; }
};

} // namespace tesmora::platform
