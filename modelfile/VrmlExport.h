// The VRML 2.0 world export: the scene as it stands (every sphere, stick,
// line and ring disk, every flat and solid label, the background colour and
// the light) written as a ".wrl" text file that a browser plug-in shows.
//
// The export reads the scene items, never the molecule table. Coordinates and
// lengths are divided by 8 (the model's 0.1 angstrom units become the world's
// units); reals are the stored 32-bit values widened to double in the files'
// general 15-digit form. The world is UTF-8, as its first line declares, with
// CR LF after every line.
#pragma once

#include "platform/TextLines.h"
#include "scene/DisplaySettings.h"
#include "scene/Scene.h"

#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

// The save dialog of the command "生成VRML文件".
inline constexpr const char* kVrmlDialogTitle = "生成虚拟现实网页文件";
inline constexpr const char* kVrmlDialogFilter = "( 虚拟现实网页文件*.wrl)|*.wrl";
inline constexpr const char* kVrmlDefaultExtension = "*.wrl";

// What the export reads from the main window.
struct VrmlSource {
    const SceneStore& store;      // SceneObjects, FlatTexts, SolidTexts in creation order
    Rgb background;               // background colour of the display settings
    const TLight& light;          // the scene light: Diffuse and Position
    int labelPointSize = 8;       // point size of the label font
    std::string webAddress;       // ProductWebAddress, scheme included
};

// The world as lines (UTF-8, without line ends).
std::vector<std::string> VrmlWorldLines(const VrmlSource& source);

// The world as the file's bytes: UTF-8 with CR LF after every line.
std::string VrmlWorldText(const VrmlSource& source);

// Builds the world and writes it to `path` through a temporary file in the
// same folder and a rename: a failed export leaves an existing file as it
// was. The result names the file and the failure for the caller's message.
platform::TextResult ExportVrml(const VrmlSource& source, const std::string& path);

// ---- Pieces of the world, for the writer and its tests ----------------------

// Text for a VRML string literal (without the enclosing quotes): '"' and '\'
// are escaped with '\'; line breaks and other control characters become
// blanks, so every entry stays on its one line; bytes that are not valid
// UTF-8 become '?', so the world stays true to its declared encoding.
std::string VrmlStringText(std::string_view text);

// A web address without its scheme: "https://host/path" -> "host/path". An
// address without "://" is returned as it is.
std::string WithoutScheme(std::string_view address);

} // namespace tesmora
