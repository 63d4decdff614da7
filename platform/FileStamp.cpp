#include "platform/FileStamp.h"

#include "platform/Messages.h"

#include <sys/stat.h>

namespace tesmora::platform {

FileStamp StampOf(const std::string& path)
{
    FileStamp s;
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
    s.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return s;
}

void KnownFile::Remember(const std::string& path)
{
    path_ = path;
    stamp_ = StampOf(path);
}

bool KnownFile::ChangedOnDisk(const std::string& path) const
{
    if (path.empty() || path != path_ || !stamp_.exists)
        return false;
    const FileStamp now = StampOf(path);
    return now.exists && now != stamp_;
}

std::string ChangedOnDiskQuestion(const std::string& path)
{
    return "文件“" + path +
           "”在这个窗口读入或上次保存之后，已被另一个窗口或程序保存过。\n\n"
           "是：用这个窗口的内容替换它，那里保存的修改会丢失。\n"
           "否：不保存，保留那里保存的修改。";
}

bool MayReplace(const KnownFile& known, const std::string& path)
{
    if (!known.ChangedOnDisk(path))
        return true;
    return CurrentMessageSink().Ask(ChangedOnDiskQuestion(path), kChangedOnDiskCaption, AskButtons::YesNo) ==
           Answer::Yes;
}

} // namespace tesmora::platform
