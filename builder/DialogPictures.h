// Pictures of molforge's dialogs, drawn in code: the preview picture of the
// environment settings ("myres/chem.bmp", written at build time by the
// molforge_pictures tool) and the about box picture.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace tesmora::builder {

// A small ball-and-stick molecule on black (black is the transparent colour
// of the settings preview), 105 x 81 pixels. Needs no application object.
QImage SettingsPreviewPicture();

// Writes SettingsPreviewPicture as a Windows bitmap; false on failure.
bool WriteSettingsPreviewPicture(const QString& path);

// The about box picture, 454 x 342 (needs the application for its text).
QPixmap AboutPicture();

} // namespace tesmora::builder
