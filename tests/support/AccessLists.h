// Access lists as the system keeps them in a file's attributes
// "system.posix_acl_access" (the list of the file) and
// "system.posix_acl_default" (that a folder gives its new files): entries of
// tag, permission and id, in order.
#pragma once

#include <sys/xattr.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tesmora::test {

constexpr uint16_t kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclGroup = 0x08, kAclMask = 0x10,
                   kAclOther = 0x20;
struct AclEntry {
    uint16_t tag, perm;
    uint32_t id = 0xFFFFFFFFu;
};

inline std::string AccessList(const std::vector<AclEntry>& entries)
{
    std::string bytes;
    const auto put = [&bytes](uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(2, 4); // the version
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

inline std::string AccessListOf(const std::string& path)
{
    std::string bytes(1024, '\0');
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

} // namespace tesmora::test
