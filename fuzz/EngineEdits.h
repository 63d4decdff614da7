// Random editing of the molecule table through the engine's public functions,
// the way molforge's tools use them: new methane and benzene molecules,
// groups attached to picked hydrogens and halogens, carbons deleted, additions
// and eliminations on bonds, New. After every edit the edited molecule must
// keep the model's invariants (CheckMoleculeInvariants), hold finite numbers
// and carry no target mark; a refused edit must leave it byte for byte as it
// was.
//
// The choices come from an EditChoices source: a seeded generator for the
// random-edit test and its benchmark, the input bytes for the fuzz target.
#pragma once

#include "molecule/MoleculeTypes.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace tesmora::fuzz {

class EditChoices {
public:
    virtual ~EditChoices() = default;
    // A number in 0 .. bound-1 (0 when bound is 0 or the source is used up).
    virtual uint32_t Below(uint32_t bound) = 0;
    // True once a byte source has run out; a generator never does.
    virtual bool Exhausted() const = 0;
};

// Choices from a seeded generator (the same seed gives the same edits).
class RandomChoices final : public EditChoices {
public:
    explicit RandomChoices(uint32_t seed) : engine_(seed) {}
    uint32_t Below(uint32_t bound) override;
    bool Exhausted() const override { return false; }

private:
    std::mt19937 engine_;
};

// Choices read from bytes (one byte for a bound up to 256, two above).
class ByteChoices final : public EditChoices {
public:
    ByteChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t Below(uint32_t bound) override;
    bool Exhausted() const override { return exhausted_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool exhausted_ = false;
};

// What the edits did, by kind: tried and changed the model.
struct EditCounts {
    enum Kind { kNewMethane, kNewBenzene, kAttach, kStrayMarkAttach, kDelete, kAddition, kElimination, kNew, kKinds };
    int tried[kKinds] = {};
    int changed[kKinds] = {};
    // Deletions of a carbon that held a triple bond, and attaches to a
    // carbon next to an emptied slot: the roads where faults were found.
    int triplesDeleted = 0;
};

class EngineEditRun {
public:
    // Molecules of `table` that already break the invariants (a damaged file)
    // are never edited or checked.
    explicit EngineEditRun(MoleculeTable& table);

    // One edit. False when it broke an invariant; fault() then says which
    // edit and what broke.
    bool Step(EditChoices& choices);

    const std::string& fault() const { return fault_; }
    const EditCounts& counts() const { return counts_; }
    int steps() const { return steps_; }

private:
    bool Check(int moleculeIndex, const std::string& edit);
    int PickMolecule(EditChoices& choices) const;
    int PickLiveRecord(EditChoices& choices, int moleculeIndex) const;

    MoleculeTable& table_;
    bool editable_[kMaxMolecules] = {};
    EditCounts counts_;
    int steps_ = 0;
    std::string fault_;
};

} // namespace tesmora::fuzz
