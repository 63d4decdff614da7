// The read-only library structures shown beside the edited molecules: up to
// four ready-made sets of atom spheres and bond sticks with no chemistry.
#pragma once

#include <cstdint>
#include <string>

namespace tesmora {

constexpr int kMaxLibraryStructures = 4;
constexpr int kMaxLibraryItems = 2000; // atoms, and bonds, per structure

struct LibraryAtom {
    std::string name;
    float spaceFillingRadius = 0;
    float ballRadius = 0;
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0;
    int32_t reserved[100] = {};
};

struct LibraryBond {
    std::string name;
    float x1 = 0, y1 = 0, z1 = 0;
    float x2 = 0, y2 = 0, z2 = 0;
    float r = 0, g = 0, b = 0;
    float radius = 0;
    int32_t reserved[100] = {};
};

struct ShowStruct {
    std::string name;
    int32_t atomCount = 0;
    LibraryAtom atoms[kMaxLibraryItems];
    int32_t bondCount = 0;
    LibraryBond bonds[kMaxLibraryItems];
};

struct LibraryStore {
    ShowStruct structures[kMaxLibraryStructures];
    int32_t count = 0; // LibraryCount
};

} // namespace tesmora
