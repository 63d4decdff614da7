// What a window remembers of the file it shows, so that its next save can
// tell whether another window or program saved the file meanwhile, and the
// question such a save asks. A save renames a new file into place, so the
// file gets a new inode at every save; a program that writes in place
// changes its size or its modification time.
#pragma once

#include <cstdint>
#include <string>

namespace tesmora::platform {

struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0; // modification time in nanoseconds
    bool operator==(const FileStamp&) const = default;
};

// The file `path` names now, links followed; `exists` false when there is
// none.
FileStamp StampOf(const std::string& path);

// The file a window last read or saved, as it was then.
class KnownFile {
public:
    // `path` is about to be read, or has just been written: remember it as
    // it is now. (Taken before a read, so that a change during the read
    // counts as a change.)
    void Remember(const std::string& path);
    void Forget() { *this = KnownFile(); }
    const std::string& path() const { return path_; }

    // Whether writing `path` would replace what someone else saved: it is
    // the file remembered, it was there then and is there now, but it is no
    // longer the file remembered. A file deleted meanwhile, or one this
    // window never read or wrote, is no such change.
    bool ChangedOnDisk(const std::string& path) const;

private:
    std::string path_;
    FileStamp stamp_;
};

// The question before replacing a file that another window or program saved
// since it was read or last saved here (Yes replaces, No keeps the file).
std::string ChangedOnDiskQuestion(const std::string& path);
inline constexpr const char* kChangedOnDiskCaption = "文件已被修改";

// A save of `path` may go ahead: the file did not change since `known`, or
// the user, asked, chose to replace it.
bool MayReplace(const KnownFile& known, const std::string& path);

} // namespace tesmora::platform
