// Everything a model file carries, as one plain value the main windows copy
// their state into before saving and out of after reading: the view, the
// display settings with the ambient light and the light, the molecule table
// and the library structures.
#pragma once

#include <cstdint>
#include <memory>

#include "molecule/LibraryStore.h"
#include "molecule/MoleculeTypes.h"
#include "scene/DisplaySettings.h"

namespace tesmora {

// Texts of the model file and the messages of its readers.
inline constexpr int32_t kModelFileMagic = 2107;
inline constexpr float kModelFileVersion = 1.0f;
inline constexpr const char* kModelFileTitle = "Ardenvik SoftwareTesmora-三维结构";
inline constexpr const char* kMsgCannotOpenFile = "不能打开文件";
inline constexpr const char* kMsgWrongVersion = "版本不对，请用高版本打开";

// The view part of the header.
struct ModelView {
    float rotation[3] = {0, 0, 0};       // degrees about X, Y, Z (the scene's Rotation)
    float scale[3] = {1, 1, 1};          // the scene's Scale
    float savedRotation[3] = {0, 0, 0};  // SavedRotation: kept while auto-rotation runs
    float reservedFloats[3] = {1, 1, 1}; // ReservedFloats: carried, used nowhere
};

// The whole document. The two big tables live on the heap (the library store
// alone is several megabytes) and keep their addresses for the document's
// life: reading copies into them, it never replaces them, so a window may keep
// pointers to `molecules()` and `library()`.
//
// `display` holds the values the file stores, the ambient light and the light
// (diffuse, position, specular) included: before saving, the window copies the
// scene's ambient light and its light into it; after a read it applies them to
// the scene. The precision and the reduced precision are not stored in files.
struct ModelDocument {
    int32_t libraryItemCount = 0; // LibraryItemCount: paces the library builder's progress
    ModelView view;
    DisplaySettings display;
    std::unique_ptr<MoleculeTable> molecules;
    std::unique_ptr<LibraryStore> library;

    ModelDocument();
    ModelDocument(const ModelDocument&) = delete;
    ModelDocument& operator=(const ModelDocument&) = delete;
    ModelDocument(ModelDocument&&) noexcept = default;
    ModelDocument& operator=(ModelDocument&&) noexcept = default;

    MoleculeTable& table() { return *molecules; }
    const MoleculeTable& table() const { return *molecules; }
    LibraryStore& store() { return *library; }
    const LibraryStore& store() const { return *library; }
};

// The model reset the main windows run before New, Open and the model library:
// in-use records get index -1, position 0, the first ten name bytes NUL, their
// first two mark bytes 0, and each slot element, order, position and direction
// 0, the first ten bytes of both names NUL and its first three mark bytes 0;
// then every record count and the molecule count become 0.
void ResetMoleculeTable(MoleculeTable& table);

// Clears the library store: every in-use atom and bond of every in-use
// structure gets the name "0" and all its floats 0 (the reserved integers and
// the structures' atom and bond counts are left alone); then the count is 0.
void ResetLibraryStore(LibraryStore& store);

// The document side of the window's model reset: the view rotation 0, 0, 0,
// the scale 1, 1, 1, and both tables reset as above. The saved rotation, the
// reserved floats, the display settings and LibraryItemCount stay.
void ResetModelDocument(ModelDocument& doc);

// The zoom buttons ("放大" and "缩小" in molforge's tool bar, the pop-up items
// in the player) after a model is read, from the stored scale x: strictly
// between 0.1 and 5.0 both are enabled; above 5.0 zoom-in is disabled and
// zoom-out left as it was; below 0.1 zoom-out is disabled and zoom-in left;
// exactly 5.0 leaves both as they were. The scale is compared widened to
// double (the float nearest 0.1 lies above 0.1).
enum class ButtonChange { Keep, Enable, Disable };
struct ZoomButtons {
    ButtonChange zoomIn = ButtonChange::Keep;
    ButtonChange zoomOut = ButtonChange::Keep;
    bool operator==(const ZoomButtons&) const = default;
};
ZoomButtons ZoomButtonsForScale(float scaleX);

} // namespace tesmora
