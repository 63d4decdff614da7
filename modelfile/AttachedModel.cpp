#include "modelfile/AttachedModel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "modelfile/ModelFile.h"
#include "platform/Paths.h"
#include "platform/TextLines.h"

namespace tesmora {

namespace {

void PutLe32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetLe32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Reads a whole file; false with a reason when it cannot.
bool ReadWholeFile(const std::string& path, std::string& out, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = path + "：" + platform::SystemErrorText(errno);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        why = path + "：无法得知文件的大小";
        return false;
    }
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(out.data(), size)) {
        why = path + "：无法读取";
        return false;
    }
    return true;
}

// Reads exactly `n` bytes at `offset`; false on any short read.
bool ReadAt(int fd, uint64_t offset, char* buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Checks a trailer against the file size; on success sets the model's
// offset and length.
bool TrailerFits(uint64_t size, uint32_t l0, uint32_t l, uint64_t& modelOffset)
{
    if (size < 8 || l0 > size - 8)
        return false;
    if (static_cast<uint64_t>(l0) + 8 + l != size)
        return false;
    modelOffset = static_cast<uint64_t>(l0) + 4;
    return true;
}

AttachedModelResult NoModel()
{
    AttachedModelResult r;
    r.status = AttachedModelStatus::NoModel;
    r.message = kMsgCannotOpenFile;
    return r;
}

} // namespace

bool BuildAttachedModel(std::string_view templateBytes, std::string_view modelBytes, std::string& out)
{
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    if (templateBytes.size() > kMax || modelBytes.size() > kMax)
        return false;
    std::string bytes;
    bytes.reserve(templateBytes.size() + modelBytes.size() + 8);
    bytes.append(templateBytes);
    PutLe32(bytes, static_cast<uint32_t>(modelBytes.size()));
    bytes.append(modelBytes);
    PutLe32(bytes, static_cast<uint32_t>(templateBytes.size()));
    out = std::move(bytes);
    return true;
}

unsigned ExecutableMode() { return 0755u & ~platform::ProcessUmask(); }

CompileResult CompileModelBytesToExe(const std::string& templatePath, std::string_view modelBytes,
                                     const std::string& targetPath)
{
    CompileResult res;
    res.message = kMsgCompileFailed;
    std::string templateBytes;
    if (!ReadWholeFile(templatePath, templateBytes, res.detail))
        return res;
    std::string out;
    if (!BuildAttachedModel(templateBytes, modelBytes, out)) {
        res.detail = "播放程序或模型大于 4 GB";
        return res;
    }
    templateBytes.clear();
    templateBytes.shrink_to_fit();
    const platform::TextResult written = platform::WriteFileAtomically(targetPath, out, ExecutableMode());
    if (!written.ok()) {
        res.detail = written.detail;
        return res;
    }
    res.ok = true;
    res.message = kMsgCompileDone;
    return res;
}

CompileResult CompileToExe(const ModelDocument& doc, const std::string& templatePath, const std::string& targetPath)
{
    std::string model;
    const platform::TextResult tr = ModelToBytes(doc, model);
    if (!tr.ok()) {
        CompileResult res;
        res.message = kMsgCompileFailed;
        res.detail = tr.detail;
        return res;
    }
    return CompileModelBytesToExe(templatePath, model, targetPath);
}

AttachedModelResult ExtractAttachedModel(std::string_view fileBytes)
{
    const uint64_t size = fileBytes.size();
    if (size < 8)
        return NoModel();
    const auto* p = reinterpret_cast<const unsigned char*>(fileBytes.data());
    const uint32_t l0 = GetLe32(p + size - 4);
    if (l0 > size - 8)
        return NoModel();
    const uint32_t l = GetLe32(p + l0);
    uint64_t offset = 0;
    if (!TrailerFits(size, l0, l, offset))
        return NoModel();
    AttachedModelResult r;
    r.status = AttachedModelStatus::Ok;
    r.model.assign(fileBytes.substr(static_cast<size_t>(offset), l));
    return r;
}

AttachedModelResult ExtractAttachedModelFromFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        AttachedModelResult r;
        r.status = AttachedModelStatus::CannotOpen;
        r.message = kMsgCannotOpenProgram;
        return r;
    }
    AttachedModelResult r = NoModel();
    struct stat st{};
    unsigned char field[4];
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 8) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        if (ReadAt(fd, size - 4, reinterpret_cast<char*>(field), 4)) {
            const uint32_t l0 = GetLe32(field);
            uint64_t offset = 0;
            if (l0 <= size - 8 && ReadAt(fd, l0, reinterpret_cast<char*>(field), 4) &&
                TrailerFits(size, l0, GetLe32(field), offset)) {
                std::string model(static_cast<size_t>(size - 8 - l0), '\0');
                if (model.empty() || ReadAt(fd, offset, model.data(), model.size())) {
                    r.status = AttachedModelStatus::Ok;
                    r.message.clear();
                    r.model = std::move(model);
                }
            }
        }
    }
    ::close(fd);
    return r;
}

} // namespace tesmora
