#include "platform/FontNames.h"

#include <filesystem>

namespace tesmora::platform {

namespace {

struct Entry {
    FontKind kind;
    bool bold;
    const char* file;
    const char* family;
};

// In order of preference within each kind.
const Entry kFonts[] = {
    {FontKind::Cjk, false, "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "WenQuanYi Zen Hei"},
    {FontKind::Cjk, false, "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "WenQuanYi Micro Hei"},
    {FontKind::Cjk, false, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"},
    {FontKind::Narrow, true, "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf", "Liberation Sans Narrow"},
    {FontKind::Narrow, true, "/usr/share/fonts/truetype/liberation2/LiberationSansNarrow-Bold.ttf", "Liberation Sans Narrow"},
    {FontKind::Narrow, true, "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", "DejaVu Sans Condensed"},
    {FontKind::Narrow, false, "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf", "Liberation Sans Narrow"},
    {FontKind::Narrow, false, "/usr/share/fonts/truetype/liberation2/LiberationSansNarrow-Regular.ttf", "Liberation Sans Narrow"},
    {FontKind::Narrow, false, "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", "DejaVu Sans Condensed"},
    {FontKind::Sans, false, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", "Liberation Sans"},
    {FontKind::Sans, false, "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "Liberation Sans"},
    {FontKind::Sans, false, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans"},
    {FontKind::Sans, false, "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", "DejaVu Sans Condensed"},
};

bool Installed(const char* path)
{
    // The error_code overload makes a missing or unreadable path count as not installed instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

const Entry* Search(FontKind kind, bool bold)
{
    // Only the narrow rows include bold faces, so a bold Sans or Cjk request finds nothing here
    // and gets its regular face from the loop below.
    if (bold)
        for (const Entry& e : kFonts)
            if (e.kind == kind && e.bold && Installed(e.file))
                return &e;
    for (const Entry& e : kFonts)
        if (e.kind == kind && !e.bold && Installed(e.file))
            return &e;
    return nullptr;
}

// The first installed entry of a kind; bold faces are taken only when asked
// for, and a bold request falls back to the regular faces. The folders are
// looked at once per program run.
const Entry* First(FontKind kind, bool bold)
{
    // Indexed by the numeric value of FontKind, then by weight. A new kind needs a larger first
    // dimension here and a higher bound in the loop that fills it.
    struct Found {
        const Entry* of[3][2];
    };
    static const Found found = [] {
        Found f{};
        for (int k = 0; k < 3; ++k)
            for (int b = 0; b < 2; ++b)
                f.of[k][b] = Search(static_cast<FontKind>(k), b != 0);
        return f;
    }();
    return found.of[static_cast<int>(kind)][bold ? 1 : 0];
}

StandInFont Of(const Entry* e)
{
    return e ? StandInFont{e->file, e->family} : StandInFont{};
}

} // namespace

FontKind StandInKind(std::string_view name)
{
    // The unsigned type matters: where plain char is signed, bytes of UTF-8 Chinese text would be
    // negative and never reach 0x80.
    for (unsigned char c : name)
        if (c >= 0x80)
            return FontKind::Cjk; // "宋体", "黑体", "楷体_GB2312" and the like
    // A case-sensitive substring match, so a longer name such as "SimSun-ExtB" counts too.
    for (std::string_view n : {"SimSun", "SimHei", "NSimSun", "FangSong", "KaiTi", "WenQuanYi"})
        if (name.find(n) != std::string_view::npos)
            return FontKind::Cjk;
    if (name.find("Narrow") != std::string_view::npos || name.find("Condensed") != std::string_view::npos)
        return FontKind::Narrow;
    return FontKind::Sans;
}

StandInFont CjkStandIn()
{
    return Of(First(FontKind::Cjk, false));
}

StandInFont StandInFor(std::string_view name, bool bold)
{
    FontKind kind = StandInKind(name);
    const Entry* e = First(kind, bold);
    // With no narrow font, "Arial Narrow" in bold tries Sans, then Cjk; a Cjk name tries Sans but
    // never Narrow.
    if (!e && kind == FontKind::Narrow)
        e = First(FontKind::Sans, bold);
    if (!e && kind != FontKind::Cjk)
        e = First(FontKind::Cjk, false);
    if (!e && kind == FontKind::Cjk)
        e = First(FontKind::Sans, false);
    return Of(e);
}

} // namespace tesmora::platform
