// Atom and bond names of the molecule model and the serial rule that names
// every new atom and bond.
//
// An atom name is the element letter, the molecule digit ('0' + n) and a
// three-letter serial (AAA onwards); ring carbons carry '*' at position 5, a
// halogen "--" and its two-character symbol at positions 5 to 8. A bond name
// is "BD", a serial and the molecule digit, with '*' at position 6 for a ring
// bond. Name fields are 12 bytes of which only the first 10 are written and
// compared; names are compared as zero-terminated strings within those bytes.
#pragma once

#include "molecule/MoleculeTypes.h"

#include <optional>
#include <string_view>

namespace tesmora {

// The records of one molecule, always kMaxRecords of them.
using RecordArray = AtomRecord[kMaxRecords];

// A serial: up to three capital letters, zero-terminated. Empty when the
// molecule has no named neighbour at all.
struct Serial {
    char text[4] = {};

    std::string_view view() const;
    bool empty() const { return text[0] == 0; }
    friend bool operator==(const Serial& a, const Serial& b) { return a.view() == b.view(); }
};

// Makes a serial from up to three characters ("ABC").
Serial MakeSerial(std::string_view letters);

// A name field value: 12 bytes, the name followed by zero bytes.
struct NameText {
    char text[kNameSize] = {};

    std::string_view view() const;
    operator std::string_view() const { return view(); }
    // The first 10 characters of `name`, followed by zero bytes.
    static NameText From(std::string_view name);
};

// The largest serial among the neighbour names (characters 2 to 4) of the slots
// of records 0 .. recordCount-1, deleted records included. A slot whose name
// begins with a zero byte still counts with the serial characters behind it;
// a slot whose name bytes are all zero gives the empty serial. recordCount is
// clamped to 0 .. kMaxRecords.
Serial LargestSerial(const AtomRecord* records, int recordCount);

// The serial that follows `serial`: AAZ -> ABA, AZZ -> BAA. The empty serial
// is followed by AAA. Answers nothing after ZZZ (the serial space of the
// molecule is exhausted) and for anything that is not three capital letters,
// so that a damaged name can never lead to a duplicate.
std::optional<Serial> NextSerial(const Serial& serial);

// Takes `count` (1..kMaxNewSerials) new serials up front: out[0] is the serial
// after the molecule's largest, out[k] the one after out[k-1]. Answers false,
// leaving `out` unspecified, when the serial space runs out.
constexpr int kMaxNewSerials = 16;
bool TakeNewSerials(const AtomRecord* records, int recordCount, int count, Serial* out);

// Atom name: letter, molecule digit, serial; '*' at position 5 for a ring
// carbon.
NameText MakeAtomName(char letter, int moleculeNumber, const Serial& serial, bool ringCarbon = false);

// Bond name: "BD", serial, molecule digit; '*' at position 6 for a ring bond.
NameText MakeBondName(const Serial& serial, int moleculeNumber, bool ringBond = false);

// The serial of a name field (characters 2 to 4, stopping at a zero byte).
Serial SerialOfName(const char* field);

// The name of a field as a string: up to the first zero byte, at most 10 bytes.
std::string_view NameView(const char* field);

// Copies the first 10 bytes of a name field into another, as they are (also
// what lies behind a zero first character); bytes 10 and 11 are left alone.
void CopyName(char (&destination)[kNameSize], const char (&source)[kNameSize]);
void CopyName(char (&destination)[kNameSize], const NameText& source);

// Writes `name` (at most 10 characters) followed by zero bytes up to byte 9.
void SetName(char (&field)[kNameSize], std::string_view name);

// Zeroes the first 10 bytes of a name field.
void ClearName(char (&field)[kNameSize]);

// True when two name fields hold the same name (compared as strings within
// their first 10 bytes).
bool SameName(const char* a, const char* b);
bool SameName(const char* a, std::string_view b);

// The first record (0 .. RecordsInUse - 1) whose name is `name`; -1 for an
// empty name or when none bears it.
int FindRecordNamed(const Molecule& molecule, const char* name);

// Fills a slot completely: the names as whole names followed by zero bytes
// (pass NameView(field) or NameText::view() for names held in fields), all
// marks cleared.
void FillSlot(NeighbourSlot& slot, int element, std::string_view neighbourName, Vec3 neighbourPosition, int bondOrder,
              std::string_view bondName, Vec3 direction);

// Empties a slot completely: every field zero.
void EmptySlot(NeighbourSlot& slot);

// The element letter of a slot's ElementCode ('H', 'C', 'N', 'O', 'S', 'X' for
// any halogen), or 0 for the empty slot and unknown codes.
char ElementLetter(int elementCode);

// The ElementCode of a record's own element, told by the first letter of its
// name: C 6, N 7, O 8, S 16; 0 for anything else.
int RecordElementCode(const AtomRecord& record);

} // namespace tesmora
