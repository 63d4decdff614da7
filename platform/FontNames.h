// The installed fonts that stand in for the Windows font names the programs
// and their files use: one table for every program, whether it draws text
// with FreeType (the 3D labels) or with Qt (the laboratory's workbench).
// Chinese names ("宋体", "黑体", "SimSun", ...) get a CJK font, narrow names
// ("Arial Narrow") a narrow sans, every other name a plain sans.
#pragma once

#include <string>
#include <string_view>

namespace tesmora::platform {

enum class FontKind { Cjk, Narrow, Sans };

// Which kind of stand-in a font name asks for.
FontKind StandInKind(std::string_view name);

// One installed font: its file and the family name font configuration
// knows it by.
struct StandInFont {
    std::string file;
    std::string family;
    bool operator==(const StandInFont&) const = default;
};

// The first installed font of the name's kind (the bold face where the
// table has one). A Latin name falls back to the CJK font when no sans is
// installed, and the other way round; both fields are empty when none of
// the known files exists.
StandInFont StandInFor(std::string_view name, bool bold = false);

// The CJK font alone: what renders Chinese text whatever the font's name.
StandInFont CjkStandIn();

} // namespace tesmora::platform
