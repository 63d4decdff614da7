/*
 * Turns a system error number into Chinese text for messages; numbers that mean the same to the
 * user share one wording.
 */
#include "platform/FileResult.h"

#include <cerrno>
#include <cstring>

namespace tesmora::platform {

std::string SystemErrorText(int error)
{
    switch (error) {
    case ENOENT: return "文件或文件夹不存在";
    case EACCES:
    case EPERM: return "没有访问权限";
    case EISDIR: return "这是一个文件夹";
    case ENOTDIR: return "路径中有一项不是文件夹";
    case ENOSPC: return "磁盘空间不足";
    case EDQUOT: return "超出了磁盘配额";
    case EROFS: return "磁盘是只读的";
    case ENAMETOOLONG: return "文件名太长";
    case EEXIST: return "文件已经存在";
    case ENOTEMPTY: return "文件夹不是空的";
    case EBUSY:
    case ETXTBSY: return "文件正在使用中";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EIO: return "读写设备时出错";
    case EFBIG: return "文件太大";
    case EINVAL: return "无效的参数";
    case ELOOP: return "符号链接太多，可能是一个循环的链接";
    // Any number not listed keeps its value beside strerror's wording, so the text is never empty
    // and the error can still be identified.
    default: return "系统错误 " + std::to_string(error) + "（" + std::strerror(error) + "）";
    }
}

} // namespace tesmora::platform
