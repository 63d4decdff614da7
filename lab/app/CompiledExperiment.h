// A compiled experiment: a copy of the laboratory player program followed by
// a trailer that carries the experiment. All integers 32-bit little endian;
// offsets from the first byte after the player copy of P bytes:
//
//   0           4  E, the length of the document
//   4           E  the experiment document as its file holds it
//   4 + E       4  Q, the length of the picture pack
//   8 + E       Q  the picture pack of the picture set in force
//   8 + E + Q   4  export_with_toolbar (1 toolbar, 0 full screen)
//   12 + E + Q  4  export_reserved (0)
//   16 + E + Q  4  export_settings_ok (1)
//   20 + E + Q  4  P, the offset at which the trailer begins
//
// The whole file is P + 24 + E + Q bytes. The player ("res/data.obj") and the
// packs ("res/pic.obj" for the shaded set, "res/white/pic.obj" for the
// black-and-white set) come from outside the suite, which ships none of them:
// without them nothing is compiled and the user is told which file is missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesmora::lab {

inline constexpr const char* kLabPlayerRelPath = "res/data.obj";
inline constexpr const char* kShadedPackRelPath = "res/pic.obj";
inline constexpr const char* kWhitePackRelPath = "res/white/pic.obj";

inline constexpr const char* kMsgCompileMissingHead = "找不到";
inline constexpr const char* kMsgCompileMissingTail = "，不能编译成可执行文件。";
inline constexpr const char* kMsgLabCompileDone = "编译已完成。";

// The settings words that the compile and courseware settings dialogs set
// and that compiled experiments and ".nem" files carry.
struct ExportWords {
    int32_t export_with_toolbar = 1;
    int32_t export_reserved = 0;
    int32_t export_settings_ok = 0;
};

// The pack of a picture set (`pic_style` 0 black-and-white, else shaded),
// relative to the program folder.
const char* picture_pack_rel_path(int32_t pic_style);

// The trailer for a player of `player_size` bytes. False (and `out`
// untouched) when a length does not fit in 32 bits.
bool build_player_trailer(uint64_t player_size, std::string_view document, std::string_view pack,
                          const ExportWords& words, std::string& out);

struct PlayerTrailer {
    uint32_t player_size = 0;
    std::string document;
    std::string pack;
    ExportWords words;
};

// Reads the trailer of a compiled experiment's bytes. Nothing when the file
// holds none: its last word must give a player size P with
// P + 24 + E + Q equal to the file size and every length inside the file.
std::optional<PlayerTrailer> read_player_trailer(std::string_view file_bytes);

struct CompileOutcome {
    bool ok = false;
    std::string message; // for the message box
    std::string detail;  // what failed, for a log; empty on success
};

// Writes the player of `app_dir` with the trailer to `target` (mode 0755 less
// the umask) through a temporary file beside it: the target is either the
// complete executable or as it was. A missing player or pack gives
// "找不到<file>，不能编译成可执行文件。" and writes nothing; any other
// failure says why as a save does (CompileFailedMessage).
CompileOutcome compile_experiment(const std::string& app_dir, int32_t pic_style, std::string_view document,
                                  const ExportWords& words, const std::string& target);

} // namespace tesmora::lab
