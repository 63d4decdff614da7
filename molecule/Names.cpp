/*
 * Builds, reads and compares the fixed-width name fields of atoms and bonds, and works out new
 * serials from the names already stored. The largest serial in the neighbour slots is stepped
 * forward in a three-letter count, and the result goes into an atom or bond name. No counter is
 * kept between calls, so new names must be stored in the slots before the next serials are taken,
 * or the same ones come out again.
 */
#include "molecule/Names.h"

#include <algorithm>
#include <cstring>

namespace tesmora {

std::string_view Serial::view() const
{
    return std::string_view(text, strnlen(text, 3));
}

Serial MakeSerial(std::string_view letters)
{
    Serial s;
    const size_t n = std::min<size_t>(letters.size(), 3);
    if (n > 0)
        std::memcpy(s.text, letters.data(), n);
    return s;
}

std::string_view NameText::view() const
{
    return NameView(text);
}

NameText NameText::From(std::string_view name)
{
    NameText n;
    std::memcpy(n.text, name.data(), std::min<size_t>(name.size(), kNameBytesUsed));
    return n;
}

Serial SerialOfName(const char* field)
{
    Serial s;
    for (int i = 0; i < 3; ++i) {
        const char c = field[2 + i];
        if (c == 0)
            break;
        s.text[i] = c;
    }
    return s;
}

Serial LargestSerial(const AtomRecord* records, int recordCount)
{
    const int count = std::clamp(recordCount, 0, kMaxRecords);
    Serial largest;
    for (int r = 0; r < count; ++r) {
        for (const NeighbourSlot& slot : records[r].slots) {
            const Serial s = SerialOfName(slot.neighbourName);
            // Byte-wise comparison as unsigned characters, like strcmp.
            if (std::strcmp(s.text, largest.text) > 0)
                largest = s;
        }
    }
    return largest;
}

std::optional<Serial> NextSerial(const Serial& serial)
{
    if (serial.empty())
        return MakeSerial("AAA");
    const std::string_view v = serial.view();
    if (v.size() != 3 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return std::nullopt;
    Serial next = serial;
    // Counts like an odometer from the last letter: a Z turns to A and carries to the left, while
    // another letter steps up and ends the count. ABZ becomes ACA.
    for (int i = 2; i >= 0; --i) {
        if (next.text[i] < 'Z') {
            ++next.text[i];
            return next;
        }
        next.text[i] = 'A';
    }
    return std::nullopt; // ZZZ has no successor
}

bool TakeNewSerials(const AtomRecord* records, int recordCount, int count, Serial* out)
{
    if (count < 1 || count > kMaxNewSerials)
        return false;
    // One scan is enough: the records do not change here, so the loop steps on from its own last
    // result. After AAE, a count of 3 gives AAF, AAG and AAH.
    Serial current = LargestSerial(records, recordCount);
    for (int k = 0; k < count; ++k) {
        const std::optional<Serial> next = NextSerial(current);
        if (!next)
            return false;
        out[k] = *next;
        current = *next;
    }
    return true;
}

NameText MakeAtomName(char letter, int moleculeNumber, const Serial& serial, bool ringCarbon)
{
    NameText n;
    n.text[0] = letter;
    n.text[1] = MoleculeDigit(moleculeNumber);
    // Only the three letters are copied; the zeroed field ends the name. Carbon, molecule 1,
    // serial AAA and the ring mark give C1AAA*.
    std::memcpy(n.text + 2, serial.text, 3);
    if (ringCarbon)
        n.text[5] = '*';
    return n;
}

NameText MakeBondName(const Serial& serial, int moleculeNumber, bool ringBond)
{
    NameText n;
    n.text[0] = 'B';
    n.text[1] = 'D';
    std::memcpy(n.text + 2, serial.text, 3);
    n.text[5] = MoleculeDigit(moleculeNumber);
    if (ringBond)
        n.text[6] = '*';
    return n;
}

std::string_view NameView(const char* field)
{
    // A name that fills all ten bytes needs no zero byte behind it, hence the bound. The view
    // points into the field and changes with it.
    return std::string_view(field, strnlen(field, kNameBytesUsed));
}

void CopyName(char (&destination)[kNameSize], const char (&source)[kNameSize])
{
    std::memmove(destination, source, kNameBytesUsed);
}

void CopyName(char (&destination)[kNameSize], const NameText& source)
{
    std::memcpy(destination, source.text, kNameBytesUsed);
}

void SetName(char (&field)[kNameSize], std::string_view name)
{
    // Built in a separate buffer first, so the name may be a view of the very field being written.
    const NameText n = NameText::From(name);
    std::memcpy(field, n.text, kNameBytesUsed);
}

void ClearName(char (&field)[kNameSize])
{
    std::memset(field, 0, kNameBytesUsed);
}

void FillSlot(NeighbourSlot& slot, int element, std::string_view neighbourName, Vec3 neighbourPosition, int bondOrder,
              std::string_view bondName, Vec3 direction)
{
    // The slot is cleared before the names are read, so neither name may be a view into this same
    // slot.
    slot = NeighbourSlot{};
    slot.element = element;
    SetName(slot.neighbourName, neighbourName);
    slot.neighbourPosition = neighbourPosition;
    slot.bondOrder = bondOrder;
    SetName(slot.bondName, bondName);
    slot.direction = direction;
}

void EmptySlot(NeighbourSlot& slot)
{
    slot = NeighbourSlot{};
}

bool SameName(const char* a, const char* b)
{
    return NameView(a) == NameView(b);
}

bool SameName(const char* a, std::string_view b)
{
    return NameView(a) == b;
}

int FindRecordNamed(const Molecule& molecule, const char* name)
{
    // Two empty names compare equal, so without this check an empty name would find the first
    // record whose own name is empty.
    if (name[0] == 0)
        return -1;
    const int count = RecordsInUse(molecule);
    for (int r = 0; r < count; ++r)
        if (SameName(molecule.records[r].name, name))
            return r;
    return -1;
}

char ElementLetter(int elementCode)
{
    switch (elementCode) {
    case kHydrogen: return 'H';
    case kCarbon: return 'C';
    case kNitrogen: return 'N';
    case kOxygen: return 'O';
    case kSulfur: return 'S';
    case kFluorine:
    case kChlorine:
    case kBromine:
    case kIodine: return 'X';
    default: return 0;
    }
}

int RecordElementCode(const AtomRecord& record)
{
    // There is no case for X: four halogens share that letter, so it cannot tell one code.
    switch (record.name[0]) {
    case 'C': return kCarbon;
    case 'N': return kNitrogen;
    case 'O': return kOxygen;
    case 'S': return kSulfur;
    default: return 0;
    }
}

} // namespace tesmora
