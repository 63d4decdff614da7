// Library structure files: the ready-made structures in the folder "模型"
// beside molforge, read into the library store and set side by side.
//
// A structure file is text (one value per line, CR LF, code page 936):
//   2107, name, atom count, bond count, colour r, g, b;
//   per atom 9 lines: name, space-filling radius, ball radius, colour r, g, b,
//                     centre x, y, z;
//   per bond 7 lines: name, first end x, y, z, second end x, y, z.
// Lengths in the file are a quarter of the model's units: radii, centres and
// bond ends are multiplied by 4 on reading. Every bond takes the structure's
// colour and the radius 0.22. Lines after the last bond are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "molecule/LibraryStore.h"

namespace tesmora {

inline constexpr const char* kLibraryFolderName = "模型";
inline constexpr int32_t kLibraryFileMagic = 2107;
inline constexpr float kLibraryFileScale = 4.0f;
inline constexpr float kLibraryBondRadius = 0.22f;
inline constexpr const char* kMsgBadStructureFile = "文件的格式不正确，无法打开";
inline constexpr const char* kMsgLibraryProgress = "正在创建对象，请稍侯....";

enum class LibraryLoadStatus {
    Ok,
    WrongMagic, // first line not 2107: the load stops silently
    Unreadable, // the file cannot be read or its text converted
    BadFormat,  // a number where none is, or the file ends too early
    TooLarge,   // more than 2000 atoms or bonds (or a negative count)
};

struct LibraryLoadResult {
    LibraryLoadStatus status = LibraryLoadStatus::Ok;
    int failedPath = -1;  // index of the path that stopped the load
    std::string message;  // text of the box to show; empty when nothing is shown
    std::string detail;   // file and line of the fault, for the box's detail
    // Every file was read: show the progress window with kMsgLibraryProgress
    // (the structures have been arranged when there are several).
    bool showProgress = false;
    bool ok() const { return status == LibraryLoadStatus::Ok; }
};

// Parses the lines of one structure file into `st` (names, counts, atoms and
// bonds; the reserved integers are not touched). On failure `detail` says
// what and where, and `st` holds no atoms or bonds in use.
LibraryLoadStatus ReadLibraryStructureLines(const std::vector<std::string>& lines, const std::string& sourceName,
                                            ShowStruct& st, std::string& detail);

// Loads up to four structure files into the store from structure 0 on. The
// store's count starts at 0 and grows by one for each file read completely;
// a file that fails is not counted and the structures read before it stay.
// `libraryItemCount` becomes the atom count plus the bond count of the last
// structure read. When every file was read and there are several,
// ArrangeLibraryStructures sets them apart.
LibraryLoadResult LoadLibraryStructures(const std::vector<std::string>& paths, LibraryStore& store,
                                        int32_t& libraryItemCount);

// Moves the structures in use apart in x (two) or into a 2 x 2 grid (three or
// four: 0 and 1 below, 2 and 3 above, 0 and 2 on the left). A structure's
// extent is taken over 0 and its atom centres; it moves by its width (and
// height) plus 0.5. z never changes; one structure or none does not move.
void ArrangeLibraryStructures(LibraryStore& store);

// The model library dialog's check of a chosen file: its first line reads as
// the integer 2107.
bool LibraryStructureFileHasMagic(const std::string& path);

} // namespace tesmora
