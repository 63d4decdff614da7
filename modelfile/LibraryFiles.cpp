/*
 * Parses ready-made structure files into the fixed slots of a LibraryStore and then spreads the
 * loaded structures apart. Data runs from a path through ReadStructureFile, which loads and checks
 * the bytes, to ReadStructure, which takes one value per line. ReadLibraryStructureLines enters
 * the same parser with lines already in memory. LoadLibraryStructures counts a slot only after its
 * file has parsed completely, and calls ArrangeLibraryStructures once every file is in, because
 * the arranging relies on the final count.
 */
#include "modelfile/LibraryFiles.h"
#include "platform/CodePage.h"

#include <algorithm>

#include "modelfile/ModelDocument.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"

namespace tesmora {

namespace {

// Reads one length and brings it to the model's units.
bool ReadLength(platform::LineReader& in, float& out)
{
    // Read into a local first, so that `out` keeps its old value when the line is no number.
    float v = 0;
    if (!in.ReadFloat(v))
        return false;
    // A stored length of 0.25 becomes 1.0 in the model.
    out = v * kLibraryFileScale;
    return true;
}

// Frees a slot by its name and counts alone; atoms and bonds already written stay in the arrays,
// but zero counts put them out of use.
void Forget(ShowStruct& st)
{
    st.name.clear();
    st.atomCount = 0;
    st.bondCount = 0;
}

// Parses one structure and sets the counts of `st` only at the very end, so every failing return
// leaves it with no atoms or bonds in use.
LibraryLoadStatus ReadStructure(platform::LineReader& in, const std::string& sourceName, ShowStruct& st,
                                std::string& detail)
{
    st.atomCount = 0; // nothing in use until the whole file has been read
    st.bondCount = 0;
    int32_t magic = 0;
    if (!in.ReadInt(magic)) {
        detail = in.error();
        return LibraryLoadStatus::BadFormat;
    }
    // `detail` is left alone here, and LoadLibraryStructures sets no message for this status.
    if (magic != kLibraryFileMagic)
        return LibraryLoadStatus::WrongMagic;

    int32_t atoms = 0, bonds = 0;
    in.ReadString(st.name);
    in.ReadInt(atoms);
    in.ReadInt(bonds);
    // Must stand before the loops: both counts bound indexes into the fixed arrays of `st`. A
    // count of 2000 passes, 2001 or -1 is refused.
    if (!in.failed() && (atoms < 0 || atoms > kMaxLibraryItems || bonds < 0 || bonds > kMaxLibraryItems)) {
        detail = sourceName + "，第 3–4 行：原子数 " + platform::FormatInt(atoms) + " 和键数 " +
                 platform::FormatInt(bonds) + " 应在 0 到 " + platform::FormatInt(kMaxLibraryItems) + " 之间";
        return LibraryLoadStatus::TooLarge;
    }
    // The file gives one colour for all bonds, ahead of the atoms, so it is held here until the
    // bond loop copies it into each bond.
    float cr = 0, cg = 0, cb = 0;
    in.ReadFloat(cr);
    in.ReadFloat(cg);
    in.ReadFloat(cb);

    // Testing failed() on each pass ends the loop at the first bad line instead of running through
    // the remaining atoms.
    for (int i = 0; i < atoms && !in.failed(); ++i) {
        LibraryAtom& a = st.atoms[i];
        in.ReadString(a.name);
        ReadLength(in, a.spaceFillingRadius);
        ReadLength(in, a.ballRadius);
        in.ReadFloat(a.r);
        in.ReadFloat(a.g);
        in.ReadFloat(a.b);
        ReadLength(in, a.x);
        ReadLength(in, a.y);
        ReadLength(in, a.z);
    }
    for (int i = 0; i < bonds && !in.failed(); ++i) {
        LibraryBond& b = st.bonds[i];
        in.ReadString(b.name);
        ReadLength(in, b.x1);
        ReadLength(in, b.y1);
        ReadLength(in, b.z1);
        ReadLength(in, b.x2);
        ReadLength(in, b.y2);
        ReadLength(in, b.z2);
        b.r = cr;
        b.g = cg;
        b.b = cb;
        b.radius = kLibraryBondRadius;
    }
    if (in.failed()) {
        detail = in.error();
        return LibraryLoadStatus::BadFormat;
    }
    st.atomCount = atoms;
    st.bondCount = bonds;
    return LibraryLoadStatus::Ok;
}

// Reads a structure file's bytes, checked whole first and then taken line
// by line without holding the lines.
LibraryLoadStatus ReadStructureFile(const std::string& path, ShowStruct& st, std::string& detail)
{
    std::string bytes;
    platform::TextResult tr = platform::ReadFileBytes(path, bytes);
    if (tr.ok()) {
        tr = platform::ByteLines::Check(bytes);
        // Check sees only the bytes, so the file's name is put in front of its detail here.
        if (!tr.ok())
            tr.detail = platform::ShownName(path) + "：" + tr.detail;
    }
    if (!tr.ok()) {
        detail = tr.detail;
        return LibraryLoadStatus::Unreadable;
    }
    platform::ByteLines lines(bytes);
    platform::LineReader in(lines, path);
    return ReadStructure(in, path, st, detail);
}

} // namespace

LibraryLoadStatus ReadLibraryStructureLines(const std::vector<std::string>& lines, const std::string& sourceName,
                                            ShowStruct& st, std::string& detail)
{
    platform::LineReader in(lines, sourceName);
    return ReadStructure(in, sourceName, st, detail);
}

// Stops at the first file that fails and leaves `libraryItemCount` at the value of the last good
// one.
LibraryLoadResult LoadLibraryStructures(const std::vector<std::string>& paths, LibraryStore& store,
                                        int32_t& libraryItemCount)
{
    LibraryLoadResult res;
    store.count = 0;
    const int files = std::min<int>(static_cast<int>(paths.size()), kMaxLibraryStructures);
    for (int k = 0; k < files; ++k) {
        // Every earlier file succeeded if the loop gets here, so store.count equals k and the slot
        // is the next free one.
        ShowStruct& st = store.structures[store.count];
        std::string detail;
        const LibraryLoadStatus status = ReadStructureFile(paths[k], st, detail);
        if (status != LibraryLoadStatus::Ok) {
            Forget(st); // not counted: the slot stays free
            res.status = status;
            res.failedPath = k;
            res.detail = detail;
            if (status == LibraryLoadStatus::Unreadable)
                res.message = kMsgCannotOpenFile;
            else if (status != LibraryLoadStatus::WrongMagic)
                res.message = kMsgBadStructureFile;
            return res;
        }
        ++store.count;
        // Overwritten, not summed: files with 10 + 9 and then 3 + 2 items leave 5.
        libraryItemCount = st.atomCount + st.bondCount;
    }
    res.showProgress = true;
    if (files > 1)
        ArrangeLibraryStructures(store);
    return res;
}

void ArrangeLibraryStructures(LibraryStore& store)
{
    const int count = std::clamp<int>(store.count, 0, kMaxLibraryStructures);
    if (count < 2)
        return;
    const bool grid = count >= 3;
    // Direction of each structure's move: 0 lower left, 1 lower right,
    // 2 upper left, 3 upper right (two structures: left and right only).
    static constexpr float kSignX[4] = {-1, 1, -1, 1};
    static constexpr float kSignY[4] = {-1, -1, 1, 1};

    for (int s = 0; s < count; ++s) {
        ShowStruct& st = store.structures[s];
        const int atoms = std::clamp<int>(st.atomCount, 0, kMaxLibraryItems);
        const int bonds = std::clamp<int>(st.bondCount, 0, kMaxLibraryItems);
        // Starting from 0 keeps the origin inside the extent: atoms with x from 2 to 3 give a
        // width of 3, so structure 0 moves by -(3 + 0.5) = -3.5.
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (int i = 0; i < atoms; ++i) {
            minX = std::min(minX, st.atoms[i].x);
            maxX = std::max(maxX, st.atoms[i].x);
            minY = std::min(minY, st.atoms[i].y);
            maxY = std::max(maxY, st.atoms[i].y);
        }
        const float dx = kSignX[s] * (maxX - minX + 0.5f);
        const float dy = grid ? kSignY[s] * (maxY - minY + 0.5f) : 0.0f;
        for (int i = 0; i < atoms; ++i) {
            st.atoms[i].x += dx;
            if (grid)
                st.atoms[i].y += dy;
        }
        // Bonds store their own end points rather than atom indexes, so they need the same shift
        // or they would come away from their atoms.
        for (int i = 0; i < bonds; ++i) {
            st.bonds[i].x1 += dx;
            st.bonds[i].x2 += dx;
            if (grid) {
                st.bonds[i].y1 += dy;
                st.bonds[i].y2 += dy;
            }
        }
    }
}

// Applies the same whole-file check as the loader before looking at the first line; an unreadable
// file, a file without lines and a first line that is no integer all give false.
bool LibraryStructureFileHasMagic(const std::string& path)
{
    std::string bytes;
    if (!platform::ReadFileBytes(path, bytes).ok() || !platform::ByteLines::Check(bytes).ok())
        return false;
    platform::ByteLines lines(bytes);
    std::string_view first;
    if (!lines.Next(first))
        return false;
    const std::optional<int32_t> magic = platform::ParseInt(first);
    return magic && *magic == kLibraryFileMagic;
}

} // namespace tesmora
