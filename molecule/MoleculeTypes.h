// The edited model of molforge and molplayer: up to ten molecules of atom
// records with four neighbour slots each. Field order and sizes are those the
// model file stores; records, slots and scene objects are linked by name only.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tesmora {

// A point or vector of three 32-bit floats (0.1 angstrom for positions).
struct Vec3 {
    float x = 0, y = 0, z = 0;
};
static_assert(sizeof(Vec3) == 12);

constexpr int kMaxMolecules = 10;
constexpr int kMaxRecords = 100;
constexpr int kSlotsPerRecord = 4;
constexpr int kNameSize = 12;     // bytes of a name field
constexpr int kNameBytesUsed = 10; // bytes the engine writes and compares

// ElementCode: atomic number of a slot's neighbour; 0 = empty slot.
enum ElementCode : int32_t {
    kEmpty = 0,
    kHydrogen = 1,
    kCarbon = 6,
    kNitrogen = 7,
    kOxygen = 8,
    kFluorine = 9,
    kSulfur = 16,
    kChlorine = 17,
    kBromine = 35,
    kIodine = 53,
};

// BondOrder: 0 none (empty slot), 1 single, 2 double, 3 triple.
enum BondOrder : int32_t { kNoBond = 0, kSingle = 1, kDouble = 2, kTriple = 3 };

// HalogenKind: argument of AttachHalogen.
enum HalogenKind : int32_t { kHalogenF = 1, kHalogenCl = 2, kHalogenBr = 3, kHalogenI = 4 };

// GroupKind: the group an attach tool adds; 0 none.
enum GroupKind : int32_t {
    kGroupNone = 0,
    kGroupMethyl = 1,
    kGroupVinyl = 2,
    kGroupEthynyl = 3,
    kGroupHydroxyl = 4,
    kGroupAldehyde = 5,
    kGroupAmino = 6,
    kGroupNitro = 7,
    kGroupBenzene = 8,
    kGroupSulfo = 9,
    kGroupF = 10,
    kGroupCl = 11,
    kGroupBr = 12,
    kGroupI = 13,
    kGroupCyano = 14,
};

// One neighbour of an atom record: a bonded record or a terminal atom.
struct NeighbourSlot {
    int32_t element;               // ElementCode; 0 = empty slot
    char neighbourName[kNameSize]; // AtomName of the neighbour
    Vec3 neighbourPosition;
    int32_t bondOrder;             // BondOrder
    char bondName[kNameSize];      // BondName
    Vec3 direction;                // unit vector towards the neighbour
    // 0: target mark (also the reactions' visited/new mark),
    // 1: scene builders' stick flag, 2: moved flag of the centring, 3: unused.
    uint8_t marks[4];
};
static_assert(sizeof(NeighbourSlot) == 60);

// A neighbour heavier than hydrogen: carbon or any heavier element.
inline bool IsHeavy(const NeighbourSlot& slot) { return slot.element >= kCarbon; }

// Length of a carbon-hydrogen bond in the model's units.
constexpr float kCarbonHydrogen = 10.7f;

// One atom with two or more bonds (C, N, O, S).
struct AtomRecord {
    int32_t index;          // own position in the records; -1 = deleted
    int32_t slotCount;      // always 4 in a filled record
    char name[kNameSize];   // AtomName
    Vec3 position;
    // 0: scene builders' sphere flag, 1: moved flag of the centring, 2-3 unused.
    uint8_t marks[4];
    NeighbourSlot slots[kSlotsPerRecord];
};
static_assert(sizeof(AtomRecord) == 276);

struct Molecule {
    int32_t recordCount; // records in use, deleted ones included (0..100)
    AtomRecord records[kMaxRecords];
};
static_assert(sizeof(Molecule) == 4 + 100 * 276);

// The whole edited model: molecules 1..moleculeCount are molecules[0..count-1].
struct MoleculeTable {
    Molecule molecules[kMaxMolecules];
    int32_t moleculeCount;
};

// Records 0 .. RecordsInUse - 1 of a molecule: its count, kept within 0..100
// whatever a damaged file says.
inline int RecordsInUse(const Molecule& molecule) { return std::clamp<int>(molecule.recordCount, 0, kMaxRecords); }
// Molecules in use, kept within 0..10.
inline int MoleculesInUse(const MoleculeTable& table)
{
    return std::clamp<int>(table.moleculeCount, 0, kMaxMolecules);
}

// The molecule digit of molecule n (1-based): '0' + n, so molecule 10 is ':'.
constexpr char MoleculeDigit(int n) { return static_cast<char>('0' + n); }

} // namespace tesmora
