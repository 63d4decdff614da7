// Pieces the display-model builders share: name tests, the item makers and
// the degenerate-safe orientation geometry. Internal to the scene library.
#pragma once

#include "scene/BuildScene.h"

#include "molecule/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora::build {

constexpr int kNameChars = 10; // characters of a name that scene objects carry

// The first 10 characters of a 12-byte name field, up to its first NUL.
std::string_view NameOf(const char* field);

inline bool IsEmptyName(const char* field) { return field[0] == 0; }
// '*' at position 5 of an atom name: a benzene-ring carbon.
inline bool IsRingCarbon(const char* name) { return name[5] == '*'; }
// '*' at position 6 of a bond name: a benzene-ring bond.
inline bool IsRingBond(const char* bondName) { return bondName[6] == '*'; }


// Whether records j to j + 5 are taken as one benzene ring: records j and
// j + 3 both ring carbons. A record beyond the molecule's 100 records counts
// as "not a ring carbon".
bool RingStartsAt(const Molecule& molecule, int j);

// Direction angles (degrees) of the unit vector from `from` to `to` against
// the x, y and z axes. The cosines are clamped to -1..1; a vector of zero
// length (or one that is not finite) gives the +Z orientation 90, 90, 0.
struct Angles {
    float a = 90, b = 90, c = 0;
};
Angles DirectionAngles(Vec3 from, Vec3 to);
// Angles of a unit vector (clamped cosines): acos x, acos y, acos z.
Angles AnglesOfUnit(Vec3 unit);

// The unit normal (B - A) x (C - A) of a ring's plane; three ring atoms on a
// line (or coinciding) give (0, 0, -1), the plane z = constant.
Vec3 RingNormal(Vec3 a, Vec3 b, Vec3 c);

// Ring disk (annulus) of the ring that starts at record j: centre between
// records j and j + 3, outer radius a quarter of their distance, inner radius
// 0.2 x line width less, laid into the ring plane, with its 60 outline points.
void MakeRingDisk(const SceneBuildContext& context, const Molecule& molecule, int j);

// Ring disks of every benzene ring of every molecule in use, molecule by
// molecule and record by record; this pass reads and sets no marks.
void MakeRingDisks(const SceneBuildContext& context);

// Calls visit(m, i, record) for records 0 .. RecordsInUse - 1 of every
// molecule in use, in table order.
template <typename Visit>
void ForEachRecordInUse(MoleculeTable& table, Visit&& visit)
{
    const int molecules = MoleculesInUse(table);
    for (int m = 0; m < molecules; ++m) {
        Molecule& molecule = table.molecules[m];
        const int records = RecordsInUse(molecule);
        for (int i = 0; i < records; ++i)
            visit(m, i, molecule.records[i]);
    }
}

// How the marking walk treats the far point of a ring bond. A ring bond
// leaves its far point unmarked, so that the bond that closes the ring is
// still drawn; the sphere and symbol models make one exception.
enum class RingFarEnd {
    Unmarked,           // the far point of every ring bond stays unmarked
    MarkedThroughSlot2, // marked all the same through slot 2 of a record after the first
};

// The records and slot ends of one molecule by position, for marking the
// points that coincide with a point (what MarkCoincidentPoints does) without
// comparing every one: sorted by x once, a query looks only at the points
// whose x is near. Positions must not change between Index and the marks.
class CoincidentPoints {
public:
    void Index(Molecule& molecule);
    // Record mark 0 of every record at p, slot mark 1 of every slot whose
    // neighbour is at p; each coordinate within 0.00001.
    void Mark(Vec3 p);

private:
    struct Point {
        float x;
        const Vec3* at;
        uint8_t* mark;
    };
    std::vector<Point> points_;
};

// The marking walk the sphere, symbol and line models share, so that every
// atom point and every bond is built once. A record's own point, not yet
// marked, is marked with every coincident point and handed to
// atom(record); each slot not yet drawn (and not empty) is marked drawn, its
// far point marked with its coincident points (a ring bond's as `ringFarEnd`
// says) and handed to bond(record, slot). Deleted records (empty name) are
// passed over.
template <typename AtomFn, typename BondFn>
void WalkAtomsAndBonds(MoleculeTable& table, RingFarEnd ringFarEnd, AtomFn&& atom, BondFn&& bond)
{
    CoincidentPoints coincident;
    int indexed = -1;
    ForEachRecordInUse(table, [&](int m, int i, AtomRecord& record) {
        if (IsEmptyName(record.name))
            return;
        if (indexed != m) {
            coincident.Index(table.molecules[m]);
            indexed = m;
        }
        if (record.marks[0] == 0) {
            record.marks[0] = 1;
            coincident.Mark(record.position);
            atom(record);
        }
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            NeighbourSlot& slot = record.slots[s];
            if (slot.marks[1] != 0 || slot.element == kEmpty)
                continue;
            slot.marks[1] = 1;
            if (!IsRingBond(slot.bondName) || (ringFarEnd == RingFarEnd::MarkedThroughSlot2 && s == 2 && i != 0))
                coincident.Mark(slot.neighbourPosition);
            bond(record, slot);
        }
    });
}

// Appends a new object to the store (not yet added to the scene).
TOGLObject* NewObject(const SceneBuildContext& context, int kind, Vec3 a);
TOGLObject* NewObject(const SceneBuildContext& context, int kind, Vec3 a, Vec3 b);

inline void SetColour(TOGLObject& obj, const Rgb& c)
{
    obj.Color.r = c.r;
    obj.Color.g = c.g;
    obj.Color.b = c.b;
    obj.Color.a = 1;
}

// The element symbol of a label: the name's first letter ("C", "H", "O"),
// or for a halogen its two-character symbol ("F ", "Cl", "Br", "I "), told by
// the element code (a slot's) or, without one, by the name.
std::string SymbolOf(const char* name, int32_t element);

// The wireframe model of the molecules (display model 3).
void BuildWireframeScene(const SceneBuildContext& context);

} // namespace tesmora::build
