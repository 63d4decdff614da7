// The program's pictures, drawn in code: the glyphs of the tool buttons, the
// two view cursors "FLAT" (after a release) and "HOLD" (while the left
// button is held), the splash picture and the small pictures of the dialogs.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tesmora::builder {

// A tool-button glyph: a short formula or symbol on a tinted tile.
QIcon ToolGlyph(const QString& text, int size = 32);

// The view cursors.
QCursor FlatCursor();
QCursor HoldCursor();

// The splash picture (also the about picture's background).
QPixmap SplashPicture();

// The picture of the save prompt.
QPixmap PromptPicture();

} // namespace tesmora::builder
