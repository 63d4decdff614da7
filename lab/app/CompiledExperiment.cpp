/*
 * Turns an experiment into a standalone executable by appending a trailer to a copy of the player
 * program, and parses such a trailer back. compile_experiment checks that both input files exist,
 * loads them, has build_player_trailer pack the document, picture pack and settings words, then
 * writes player and trailer as one file. read_player_trailer goes the other way, starting from the
 * last word of the file. Both trailer functions rely on the same field order and 24 bytes of fixed
 * fields, so they have to change together.
 */
#include "lab/app/CompiledExperiment.h"
#include "platform/CodePage.h"

#include <sys/stat.h>

#include <limits>

#include "lab/app/LabDocument.h"
#include "lab/sim/Library.h"
#include "modelfile/AttachedModel.h"
#include "platform/LittleEndian.h"
#include "platform/TextLines.h"

namespace tesmora::lab {

namespace {

// Does no bounds check: the caller must already know that four bytes starting at the offset lie
// inside the view.
uint32_t get_le32(std::string_view bytes, uint64_t at)
{
    return platform::ReadLe32(reinterpret_cast<const unsigned char*>(bytes.data() + at));
}

bool is_regular_file(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file passes, while a directory or a
    // failed stat counts as missing.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

const char* picture_pack_rel_path(int32_t pic_style)
{
    return pic_style == 0 ? kWhitePackRelPath : kShadedPackRelPath;
}

bool build_player_trailer(uint64_t player_size, std::string_view document, std::string_view pack,
                          const ExportWords& words, std::string& out)
{
    // Tested before the casts below, which would silently drop the high bits of a longer length.
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    if (player_size > kMax || document.size() > kMax || pack.size() > kMax)
        return false;
    std::string t;
    t.reserve(document.size() + pack.size() + 24);
    platform::AppendLe32(t, static_cast<uint32_t>(document.size()));
    t.append(document);
    platform::AppendLe32(t, static_cast<uint32_t>(pack.size()));
    t.append(pack);
    platform::AppendLe32(t, static_cast<uint32_t>(words.export_with_toolbar));
    platform::AppendLe32(t, static_cast<uint32_t>(words.export_reserved));
    platform::AppendLe32(t, static_cast<uint32_t>(words.export_settings_ok));
    platform::AppendLe32(t, static_cast<uint32_t>(player_size));
    out = std::move(t);
    return true;
}

std::optional<PlayerTrailer> read_player_trailer(std::string_view bytes)
{
    const uint64_t size = bytes.size();
    // Six words make up the smallest trailer, one with an empty document and pack. This test also
    // keeps the subtractions below from wrapping.
    if (size < 24)
        return std::nullopt;
    const uint64_t p = get_le32(bytes, size - 4);
    if (p > size - 24)
        return std::nullopt;
    const uint64_t e = get_le32(bytes, p);
    // The sum is done in 64 bits and cannot wrap. Passing it puts the pack's length word inside
    // the file.
    if (p + 24 + e > size)
        return std::nullopt;
    const uint64_t q = get_le32(bytes, p + 4 + e);
    // With P = 100, E = 10 and Q = 6 the file must have exactly 140 bytes, and the settings words
    // start at 124.
    if (p + 24 + e + q != size)
        return std::nullopt;
    PlayerTrailer t;
    t.player_size = static_cast<uint32_t>(p);
    t.document.assign(bytes.substr(p + 4, e));
    t.pack.assign(bytes.substr(p + 8 + e, q));
    const uint64_t words = p + 8 + e + q;
    t.words.export_with_toolbar = static_cast<int32_t>(get_le32(bytes, words));
    t.words.export_reserved = static_cast<int32_t>(get_le32(bytes, words + 4));
    t.words.export_settings_ok = static_cast<int32_t>(get_le32(bytes, words + 8));
    return t;
}

CompileOutcome compile_experiment(const std::string& app_dir, int32_t pic_style, std::string_view document,
                                  const ExportWords& words, const std::string& target)
{
    CompileOutcome res;
    const std::string player_path = lib_path(app_dir, kLabPlayerRelPath);
    const std::string pack_path = lib_path(app_dir, picture_pack_rel_path(pic_style));
    for (const std::string& needed : {player_path, pack_path}) {
        if (!is_regular_file(needed)) {
            res.message = kMsgCompileMissingHead + platform::ShownName(needed) + kMsgCompileMissingTail;
            res.detail = needed + ": missing";
            return res;
        }
    }
    // Why, as a save says it: the file and its reason, or the target's reason.
    const auto failed = [&](const std::string& why, std::string detail) {
        res.message = CompileFailedMessage(target, why);
        res.detail = std::move(detail);
        return res;
    };
    std::string player;
    std::string pack;
    for (const auto& [path, bytes] : {std::pair{&player_path, &player}, std::pair{&pack_path, &pack}})
        if (const platform::TextResult read = platform::ReadFileBytes(*path, *bytes); !read.ok())
            return failed(platform::ShownName(*path) + "：" + platform::RefusalReason(*path, read), read.detail);
    std::string trailer;
    // The player must still be bare here, because its size becomes the offset stored in the
    // trailer's last word.
    if (!build_player_trailer(player.size(), document, pack, words, trailer))
        return failed("播放程序、实验或图片包大于 4 GB", "the player, the document or the pack is larger than 4 GB");
    // The trailer already holds a copy of the pack, so dropping this one lowers peak memory before
    // the player string grows.
    pack.clear();
    pack.shrink_to_fit();
    player += trailer;
    trailer.clear();
    trailer.shrink_to_fit();
    const platform::TextResult written = platform::WriteFileAtomically(target, player, ExecutableMode());
    if (!written.ok())
        return failed(platform::RefusalReason(target, written), written.detail);
    res.ok = true;
    res.message = kMsgLabCompileDone;
    res.detail.clear();
    return res;
}

} // namespace tesmora::lab
