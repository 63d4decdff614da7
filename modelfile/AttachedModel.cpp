/*
 * Joins a player program and a model into one executable file, and gets the model back out of such
 * a file. The joined file is the program's bytes, the model's length, the model, and last the
 * program's length, both lengths as 4-byte little-endian numbers. Reading therefore starts from
 * the end: the last field leads to the length field, and the two lengths must account for the
 * whole file. Compiling turns a document into bytes, joins them to the template and writes the
 * target in one atomic step; extraction works on bytes in memory or on a file by path.
 */
#include "modelfile/AttachedModel.h"
#include "platform/CodePage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "modelfile/ModelFile.h"
#include "platform/Paths.h"
#include "platform/LittleEndian.h"
#include "platform/TextLines.h"

namespace tesmora {

namespace {

// Reads exactly `n` bytes at `offset`; false on any short read.
bool ReadAt(int fd, uint64_t offset, char* buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset + done));
        // A signal can interrupt the read before any byte arrives; the same range is asked for
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before n bytes were read, so it fails like an error.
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
    // The size is tested first because size - 8 is unsigned and would wrap for a shorter file.
    if (size < 8 || l0 > size - 8)
        return false;
    // The sum is made in 64 bits, so two large lengths cannot wrap round to a matching size. With
    // a program of 1000 bytes and a model of 50, 1000 + 8 + 50 must equal 1058, and the model
    // starts at 1004.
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
    // Each length has to fit its 32-bit field; the joined file itself may be larger than that.
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    if (templateBytes.size() > kMax || modelBytes.size() > kMax)
        return false;
    std::string bytes;
    bytes.reserve(templateBytes.size() + modelBytes.size() + 8);
    bytes.append(templateBytes);
    platform::AppendLe32(bytes, static_cast<uint32_t>(modelBytes.size()));
    bytes.append(modelBytes);
    platform::AppendLe32(bytes, static_cast<uint32_t>(templateBytes.size()));
    out = std::move(bytes);
    return true;
}

// The usual executable permissions less what the process's umask withholds: a umask of 022 leaves
// 0755, 077 leaves 0700.
unsigned ExecutableMode() { return 0755u & ~platform::ProcessUmask(); }

std::string CompileFailedMessage(const std::string& target, const std::string& why)
{
    return kMsgCompileFailed + platform::ShownName(target) + "\n" + why + "。";
}

namespace {

CompileResult CompileFailed(const std::string& target, const std::string& why, std::string detail)
{
    CompileResult res;
    res.message = CompileFailedMessage(target, why);
    res.detail = std::move(detail);
    return res;
}

} // namespace

CompileResult CompileModelBytesToExe(const std::string& templatePath, std::string_view modelBytes,
                                     const std::string& targetPath)
{
    std::string templateBytes;
    if (const platform::TextResult read = platform::ReadFileBytes(templatePath, templateBytes, kMaxTemplateBytes);
        !read.ok())
        return CompileFailed(targetPath, templatePath + "：" + platform::RefusalReason(templatePath, read), read.detail);
    std::string out;
    if (!BuildAttachedModel(templateBytes, modelBytes, out))
        return CompileFailed(targetPath, "播放程序或模型大于 4 GB", "播放程序或模型大于 4 GB");
    // The joined copy already holds these bytes, so the template's memory is given up before the
    // write; clear alone would keep the capacity.
    templateBytes.clear();
    templateBytes.shrink_to_fit();
    const platform::TextResult written = platform::WriteFileAtomically(targetPath, out, ExecutableMode());
    if (!written.ok())
        return CompileFailed(targetPath, platform::RefusalReason(targetPath, written), written.detail);
    CompileResult res;
    res.ok = true;
    res.message = kMsgCompileDone;
    return res;
}

CompileResult CompileToExe(const ModelDocument& doc, const std::string& templatePath, const std::string& targetPath)
{
    // The model is serialised first, so a document that cannot be saved fails before the template
    // is read or the target touched.
    std::string model;
    const platform::TextResult tr = ModelToBytes(doc, model);
    if (!tr.ok())
        return CompileFailed(targetPath, "模型中有不能保存到文件里的字符", tr.detail);
    return CompileModelBytesToExe(templatePath, model, targetPath);
}

AttachedModelResult ExtractAttachedModel(std::string_view fileBytes)
{
    const uint64_t size = fileBytes.size();
    if (size < 8)
        return NoModel();
    const auto* p = reinterpret_cast<const unsigned char*>(fileBytes.data());
    const uint32_t l0 = platform::ReadLe32(p + size - 4);
    // Keeps the 4-byte read at l0 inside the buffer and ahead of the last field.
    if (l0 > size - 8)
        return NoModel();
    const uint32_t l = platform::ReadLe32(p + l0);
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
    // The program itself may be of any size; only its end is read.
    int fd = -1;
    uint64_t size = 0;
    const platform::TextResult opened =
        platform::OpenFileForReading(path, fd, size, std::numeric_limits<uint64_t>::max());
    // Only these two problems report that the program cannot be opened; any other refusal ends as
    // "no model" below.
    if (opened.problem == platform::FileProblem::Missing || opened.problem == platform::FileProblem::CannotOpen) {
        AttachedModelResult r;
        r.status = AttachedModelStatus::CannotOpen;
        r.message = kMsgCannotOpenProgram;
        return r;
    }
    // Stays "no model" unless every check and read below succeeds.
    AttachedModelResult r = NoModel();
    if (!opened.ok())
        return r;
    unsigned char field[4];
    if (size >= 8) {
        if (ReadAt(fd, size - 4, reinterpret_cast<char*>(field), 4)) {
            // Taken out of the buffer now, since the next read reuses it for the model's length.
            const uint32_t l0 = platform::ReadLe32(field);
            uint64_t offset = 0;
            // A model larger than any model file that can be read is no model.
            if (l0 <= size - 8 && ReadAt(fd, l0, reinterpret_cast<char*>(field), 4) &&
                TrailerFits(size, l0, platform::ReadLe32(field), offset) && size - 8 - l0 <= platform::kMaxFileBytes) {
                // TrailerFits has proved this difference equal to the stored model length.
                std::string model(static_cast<size_t>(size - 8 - l0), '\0');
                // A model of length zero counts as found and needs no read.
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
