// The pictures of factshelf's buttons and tree nodes, drawn by the program.
#pragma once

#include <QIcon>
#include <QString>

namespace tesmora::reference {

// A 16 × 16 tool-button glyph: "previous", "next", "unused", "search",
// "close", "open", "newpkg", "delpkg", "addfile", "delfile", "modify"
// (the data-modify toggles) and the editors' "bold", "italic", "underline",
// "superscript", "subscript", "copy", "paste" and "save".
QIcon GlyphIcon(const QString& glyph);

// The resource tree's 22 × 22 node pictures: 0 closed package, 1 open
// package, 2 file.
QIcon ResourceNodeIcon(int index);

} // namespace tesmora::reference
