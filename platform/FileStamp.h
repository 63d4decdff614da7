// What a window remembers of the file it shows, so that its next save can
// tell whether another window or program saved the file meanwhile, and the
// question such a save asks. A save renames a new file into place, so the
// file gets a new inode at every save; a program that writes in place
// changes its size or its modification time, or, where it puts the
// modification time back (cp -p, rsync -t, an archive unpacked over it), at
// least its change time, which no program can set back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesmora::platform {

struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0; // modification time in nanoseconds
    // The status change time (nanoseconds): it moves with every write, and
    // with a chmod, a chown, a new link or a rename too.
    int64_t changed_ns = 0;
    // The digest (Fingerprint) of the bytes a read took from the file or a
    // save put into it; none for a stamp taken from the path alone.
    std::optional<uint64_t> fingerprint;
    bool operator==(const FileStamp&) const = default;
    // The same file with the same size and modification time.
    bool SameFileAs(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified_ns == o.modified_ns;
    }
};

// The file `path` names now, links followed; `exists` false when there is
// none. No fingerprint.
FileStamp StampOf(const std::string& path);
// The file open as `fd`; the reader or writer adds the fingerprint of what it
// took from it or put into it.
FileStamp StampOfOpenFile(int fd);

// The file a window last read or saved, as it was then.
class KnownFile {
public:
    // `path` was read or has just been written: `stamp` is the file as the
    // read opened it (before reading) or as the save left the file it wrote
    // (before renaming it into place, with the change time the rename gave
    // it), with the fingerprint of its bytes, as ReadFileBytes and the saves
    // give it in their result. Taken from the file itself, never from
    // whatever the path leads to afterwards: a change during the read, or
    // another save landing right after this one, counts as a change. A file
    // that could not be read is remembered by StampOf(path).
    void Remember(const std::string& path, const FileStamp& stamp);
    void Forget() { *this = KnownFile(); }
    const std::string& path() const { return path_; }

    // Whether writing `path` would replace what someone else saved: it is
    // the file remembered and is there now, but it is no longer the file
    // remembered (another inode, size or modification time, or, where only
    // the change time moved, other bytes than the fingerprint remembered: a
    // chmod alone is no change), or no file had the name then (another
    // window or program made it since). A file deleted meanwhile, or one
    // this window never read or wrote, is no such change.
    bool ChangedOnDisk(const std::string& path) const;

private:
    std::string path_;
    FileStamp stamp_;
};

// What a save dialog found under the name the user chose, remembered as a
// file read is: the file he agreed to replace there, or none. A save under
// that name replaces it without asking only while it is still that file (or
// gone); one that another window or program saved or made there since the
// dialog is asked about, or merged with, like any file saved since it was
// read.
KnownFile ChosenFile(const std::string& path);

// The question before replacing a file that another window or program saved
// since it was read or last saved here (Yes replaces, No keeps the file).
std::string ChangedOnDiskQuestion(const std::string& path);
inline constexpr const char* kChangedOnDiskCaption = "文件已被修改";

} // namespace tesmora::platform
