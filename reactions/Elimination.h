// The elimination engine behind molforge's "消去" commands and the hydroxyl
// dehydrogenation "羟基脱氢": on the bond named by the selected stick it takes
// one neighbour off each bond atom and raises the bond order by one.
//
//   C-OH single bond (H-H, 羟基脱氢)  -> a ketone, an aldehyde or a cumulated
//                                       C=O (the hydroxyl record goes)
//   C-C single bond (H-H, H-X, H-OH)  -> C=C, B's side turned and moved to 13.3
//   C=C double bond (H-H, H-X, H-OH)  -> C#C, laid on one line at 12.01
//
// The engine decides which neighbours leave from a class code of every slot
// of the two bond atoms (EliminationSlotInfo). It makes no new names: leaving
// atoms disappear with their slots (or with their record), and a carbonyl
// oxygen keeps the name of the hydroxyl record it was made from.
//
// Every refusal is silent and comes before the first change of the model, so
// a refused elimination leaves the molecule table byte for byte as it was,
// apart from the visited marks: every elimination ends by clearing them.
// The engine moves and turns atoms without updating slot directions; the
// command copies the scene back into the model afterwards, which points every
// slot at its neighbour again.
#pragma once

#include "molecule/MoleculeTypes.h"
#include "reactions/ReactionCommands.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tesmora {

// EliminationKind: what one command asks for; 0 is the resting value of the
// window's PendingElimination.
enum EliminationKind : uint8_t {
    kEliminationNone = 0,
    kEliminateHH = 1,
    kEliminateHX = 2,
    kEliminateHOH = 3,
    kDehydrogenateHydroxyl = 4,
};

// SlotClass: what one slot of a bond atom holds.
enum SlotClass : int32_t {
    kClassNothing = 0,  // empty, or an oxygen without a record (a C=O oxygen)
    kClassHydrogen = 1,
    kClassHalogen = 2,
    kClassHydroxyl = 3, // an oxygen record that carries a hydrogen
    kClassHeavy = 4,    // C, N, S, or an oxygen record without a hydrogen
    kClassBond = 9,     // the slot that holds the reacting bond
};

// The class of every slot of both bond atoms, with the halogen kind (1 F,
// 2 Cl, 3 Br, 4 I; 0 otherwise) and, for a hydroxyl, the record index of its
// oxygen (0 otherwise). 24 integers in all; cleared at the start of every
// elimination and kept until the next one.
struct EliminationSlotEntry {
    int32_t slotClass = kClassNothing;
    int32_t halogenKind = 0;
    int32_t hydroxylRecord = 0;
    friend bool operator==(const EliminationSlotEntry&, const EliminationSlotEntry&) = default;
};

struct EliminationSlotInfo {
    static constexpr int kEndA = 0;
    static constexpr int kEndB = 1;

    EliminationSlotEntry ends[2][kSlotsPerRecord]{};

    // Entry of `end` (kEndA, kEndB) for slot number 1..4.
    EliminationSlotEntry& at(int end, int slot) { return ends[end][slot - 1]; }
    const EliminationSlotEntry& at(int end, int slot) const { return ends[end][slot - 1]; }
    int classOf(int end, int slot) const { return at(end, slot).slotClass; }
    bool endHas(int end, int slotClass) const;
    void Clear() { *this = EliminationSlotInfo{}; }
    friend bool operator==(const EliminationSlotInfo&, const EliminationSlotInfo&) = default;
};
static_assert(sizeof(EliminationSlotInfo) == 24 * sizeof(int32_t));

// Runs elimination `kind` on the bond `bondName` (a BondName as the selected
// stick carries it). `info` is cleared first and receives the slot classes
// when the path classifies the bond atoms. Answers true when the model was
// changed.
//
// Refused, with the table unchanged:
// - a benzene-ring bond ('*' at position 6); a name without a molecule digit
//   at position 5 that names a molecule in use (a library-structure stick);
// - a bond that fewer than two slots of the molecule carry (a stick to a
//   hydrogen, halogen or C=O oxygen), or that one record carries twice;
// - a triple bond; an N-N, N-S or S-S bond;
// - on a bond to an oxygen: H-X and H-OH, an oxygen without a hydrogen, a
//   carbon that cannot form the carbonyl (see the carbon rules);
// - on a single bond between two carbons: an end with another double or
//   triple bond, an end without H, X or O, no hydrogen on either end, a kind
//   whose leaving pair does not exist;
// - on a double bond: an end that is not carbon or carries a second double
//   bond or two heavy groups, no hydrogen, no leaving pair for the kind;
// - geometry that gives no direction (a length below 1e-6), and a pair slot
//   of a nitrogen, sulfur or oxygen end that names an atom record.
bool EliminationReaction(MoleculeTable& table, std::string_view bondName, int kind, EliminationSlotInfo& info);

// ---- Slot classification ---------------------------------------------------

// Writes the entries of `end` for the record `recordIndex` of molecule
// `moleculeIndex` whose slot `bondSlot` (1..4) holds the bond: the bond slot
// class 9, the other slots by the first letter of their neighbour: H 1,
// X 2 (with the halogen kind from name position 7), C/N/S 4, O 3 or 4 by
// whether the oxygen's record carries a hydrogen (0 when no record bears the
// name), anything else 0.
void ClassifyBondEnd(const MoleculeTable& table, int moleculeIndex, int recordIndex, int bondSlot, int end,
                     EliminationSlotInfo& info);

// ---- Leaving-pair choice ---------------------------------------------------

// The three slots of an end other than its bond slot, in the order the pair
// choice tries them: ascending, or "substituted" (2, 3, 4 with the bond slot
// replaced by 1). Empty optional for a bond slot outside 1..4.
using CandidateSlots = std::array<int, 3>;
std::optional<CandidateSlots> AscendingCandidates(int bondSlot);
std::optional<CandidateSlots> SubstitutedCandidates(int bondSlot);

// Candidate j of end A paired with candidate k of end B (each 0..2).
struct PairChoice {
    int j = 0;
    int k = 0;
    friend bool operator==(const PairChoice&, const PairChoice&) = default;
};

// H-X: among the pairs of a hydrogen (class 1) and a halogen (class 2), in
// either end, the one whose halogen kind is smallest; among equals the last
// in pair order (j, then k). None when no pair qualifies.
std::optional<PairChoice> PickHxPair(const int classesA[3], const int classesB[3], const int halogensA[3],
                                     const int halogensB[3]);
// H-OH: the first pair, in pair order, of a hydrogen and a hydroxyl (class 3).
std::optional<PairChoice> PickHohPair(const int classesA[3], const int classesB[3]);

// The leaving and staying slots of an elimination on a single bond (H-X and
// H-OH): end A's candidates ascending, end B's substituted; the staying slots
// are the two other candidates in list order.
struct LeavingPair {
    int aLeave = 0, aStay1 = 0, aStay2 = 0;
    int bLeave = 0, bStay1 = 0, bStay2 = 0;
    friend bool operator==(const LeavingPair&, const LeavingPair&) = default;
};
std::optional<LeavingPair> PickLeavingPair(const EliminationSlotInfo& info, int kind);

// The leaving and staying slot of each end of a double bond. H-H: each end on
// its own, candidates substituted, the last hydrogen leaves and the later
// occupied other candidate stays. H-X, H-OH: the pair of PickHxPair or
// PickHohPair, the staying slot the later occupied other candidate. None for
// any other kind, when no pair exists or an end has no staying neighbour.
struct HhPair {
    int aLeave = 0, bLeave = 0, aStay = 0, bStay = 0;
    friend bool operator==(const HhPair&, const HhPair&) = default;
};
std::optional<HhPair> PickHhPair(const EliminationSlotInfo& info, int kind);

// ---- The menu commands -----------------------------------------------------

inline constexpr const char* kDehydrogenateCaption = "羟基脱氢";
inline constexpr const char* kEliminationMenuCaption = "消去";
inline constexpr const char* kEliminateHXCaption = "H-X";
inline constexpr const char* kEliminateHOHCaption = "H-OH";
inline constexpr const char* kEliminateHHCaption = "H-H";

// One command: its menu item's object name, caption, kind, and whether it sits
// in the "消去" submenu (N68, which follows N67 in "编辑(&E)"); otherwise it sits
// directly in "编辑(&E)", between the "加成" submenu and "消去".
struct EliminationMenuItem {
    const char* objectName;
    const char* caption;
    EliminationKind kind;
    bool inEliminationMenu;
};

inline constexpr EliminationMenuItem kEliminationMenuItems[] = {
    {"N67", kDehydrogenateCaption, kDehydrogenateHydroxyl, false},
    {"N69", kEliminateHXCaption, kEliminateHX, true},
    {"N82", kEliminateHOHCaption, kEliminateHOH, true},
    {"HH3", kEliminateHHCaption, kEliminateHH, true},
};

// The four commands as a plain controller over the window's state.
class EliminationCommands {
public:
    explicit EliminationCommands(ReactionContext context) : context_(std::move(context)) {}

    // A menu command (kinds 1..4; others do nothing): EditCount + 1; the
    // visited mark of every slot of every molecule cleared; PendingElimination
    // := kind; EliminationReaction on the name of the first selected stick of
    // the scene items, if any; PendingElimination := 0; the scene rebuilt and
    // copied back into the model (which points every slot at its neighbour).
    void Run(EliminationKind kind);

    uint8_t PendingElimination() const { return pendingElimination_; }
    // The classes of the last elimination.
    const EliminationSlotInfo& SlotInfo() const { return slotInfo_; }

private:
    ReactionContext context_;
    uint8_t pendingElimination_ = kEliminationNone;
    EliminationSlotInfo slotInfo_{};
};

} // namespace tesmora
