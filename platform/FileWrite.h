// Saves that never leave a half-written file: each file is written to a
// temporary beside it and renamed into place.
#pragma once

#include "platform/FileResult.h"

#include <optional>
#include <string>
#include <vector>

namespace tesmora::platform {

// The mode a save gives a file unless its caller names one: a file that is
// replaced keeps its permissions, a new one gets what the umask leaves of
// rw-rw-rw-.
inline constexpr unsigned kUsualFileMode = 0x80000000u;

// Why a save refuses a file: it is marked read-only for the user saving, or
// its name is a link another user planted in a shared folder.
inline constexpr const char* kReadOnlyFileText = "文件是只读的";
inline constexpr const char* kUntrustedLinkText = "这是别的用户在公用文件夹里建立的链接，不能通过它保存";

// Writes bytes to path through a temporary file in the same folder and a
// rename; on failure the old file is untouched and the temporary removed.
// The data is flushed to disk before the rename, so the file gets a new
// inode: another hard link to the old file keeps the old contents. A save
// needs a folder it may write in (it never writes over the file itself, which
// a crash or a full disk would leave half-written), and says so, naming the
// folder, when it has none. The path's symbolic links are followed, those of
// its folders as well as its own name's (the links stay), but a link in a
// shared sticky folder (mode 1777) is followed only when this user or the
// folder's owner made it (kUntrustedLinkText). Something that is not a
// regular file is never replaced, nor a file this user may not write
// (kReadOnlyFileText): the system judges, access lists included, except for
// root, who is refused a file whose permission bits let nobody write it. The
// file gets `mode`, or with kUsualFileMode the permissions described there
// (a replaced file keeps its access list too). A replaced file keeps its
// owner and group as far as the saver may give them (root always; another
// user may keep a group he belongs to); each file that could not is listed
// in `owner_changes` of the result (OwnerChangeText says it). A failure names
// the file in `detail` and says why, without the name, in `reason`. A save
// also removes what interrupted saves of the same file left
// (RemoveStaleSaveTemporaries).
//
// A symbolic link under the file's own name is followed (LinkAtName::Follow)
// or, for a writer that must not change a file elsewhere, replaced itself by
// the new file (LinkAtName::Replace): the file it led to stays as it was,
// and the new file is made as a new one. The links of its folders are
// followed either way, and a replaced link is judged as a followed one is.
enum class LinkAtName { Follow, Replace };
TextResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = kUsualFileMode,
                               LinkAtName link = LinkAtName::Follow);

// Whether a save of `path` would be refused, found without writing anything:
// the refusals of WriteFileAtomically (a planted or broken link, something
// that is not a regular file, a read-only file, a name too long) and a folder
// that takes no new file. Ok when the save may go ahead; a disk that fills up
// or a change made in between can still make it fail.
TextResult CheckSave(const std::string& path, LinkAtName link = LinkAtName::Follow);

// The temporary files of saves of `path` (after following links) that were
// interrupted, by a kill or a crash, before they were renamed into place:
// hidden files beside it named "." + its name + a marker of the writers' own
// + six letters and digits, as the writers here name them (a name too long
// for that is cut, and a fingerprint of the whole name follows it). Only a regular
// file of that naming, owned by this user and not written for a minute (so
// no save still running can be writing it), is removed; nothing else is
// touched, the user's own hidden files beside it neither.
void RemoveStaleSaveTemporaries(const std::string& path);

// Several files that belong together (an export's data file and its page):
// each is written to a temporary file beside its target first, and only when
// all of them are complete are they renamed into place. A failure to write
// leaves every target as it was and removes the temporaries; so does a refusal
// of any one of them. Links, read-only files, modes, owners and what
// interrupted saves left are handled as WriteFileAtomically does.
struct FileToWrite {
    std::string path;
    std::string bytes;
    unsigned mode = kUsualFileMode;
};
TextResult WriteFilesTogether(const std::vector<FileToWrite>& files);

// Writes all `size` bytes to `fd`, going on after an interruption; false on
// a failure, with errno telling why.
bool WriteAll(int fd, const char* data, size_t size);

// The file a save of `path` replaces, or makes where there is none: the
// absolute path with its links followed as the writers follow them
// (LinkAtName::Follow); none where the save refuses the path (a link it may
// not follow, a loop).
std::optional<std::string> SaveTarget(const std::string& path);

// Gives the complete file `from` the name `to` unless something has that
// name, by a rename that refuses to replace, else by a link and the removal
// of `from`: 0 (`from` is gone then, unless its removal after the link
// failed: `left` then gets why, and the file has both names), EEXIST when the
// name is taken, ENOTSUP when the file system can do neither, or the
// system's error.
int RenameWithoutReplacing(const std::string& from, const std::string& to, int* left = nullptr);

// Before a save of `path` that would give another user's file to the saver:
// the file is there, it is another user's, and the saver may replace it but
// may not give the new file back to its owner (only root may), so that its
// owner could no longer change it. Then the user is asked (TakeFileQuestion;
// "是" saves, "否" writes nothing) and `asked` is set. True when the save may
// go ahead: nothing to ask, or "是". A save that will be refused anyway (a
// read-only file, a folder that cannot be written) asks nothing.
bool MayTakeFile(const std::string& path, bool& asked);
// The owner whose file a save of `path` would so give to the saver, found
// without asking; none when the save would take no file from anybody.
std::optional<unsigned> TakenFrom(const std::string& path);
std::string TakeFileQuestion(const std::string& path, unsigned owner);
inline constexpr const char* kTakeFileCaption = "文件属于别的用户";

// What a caller tells the saver after a save that gave files to the saver
// ("已保存：<file>" and who it belonged to before and belongs to now), or
// left a second name on a file it saved (LeftName: which, and that it may
// be deleted), one paragraph per file; empty when every file kept its owner
// and group and no name was left. With
// `taking_asked` (the user agreed to take the file before the save) the
// change of owner is not said again: only a change of its group is, also
// for a file that changed its owner.
std::string OwnerChangeText(const TextResult& saved, bool taking_asked = false);
// Shows OwnerChangeText, when there is any, in an information box of the
// current message sink.
void SayOwnerChange(const TextResult& saved, bool taking_asked = false);

} // namespace tesmora::platform
