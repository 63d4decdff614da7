// The pictures on the tool box, palette and tool bar buttons: apparatus
// glyphs made from the laboratory's own shaded pictures, tubes and the
// courseware objects drawn by hand.
#pragma once

#include <string>

#include <QIcon>

#include "lab/app/LabMenus.h"
#include "lab/app/ToolBox.h"

namespace tesmora::lab {

// A 21 x 21 glyph: the picture file of res/ scaled to fit (white is clear),
// or the hand-drawn tube or courseware object. Without the picture: a
// plain frame with the first letter of its name.
QIcon tool_glyph(const ToolGlyph& glyph, const std::string& app_dir);
// The courseware objects' glyphs, by the button's hint.
QIcon courseware_glyph(std::string_view hint);
QIcon select_glyph();
QIcon command_glyph(Cmd cmd);

} // namespace tesmora::lab
