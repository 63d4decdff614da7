/*
 * Turns a ModelDocument into the lines of a model file and back. Writer and Reader offer methods
 * of the same names, and the write and read functions have to name the fields in the same order,
 * because the file carries no field names. Reading fills a ScratchModel first; CommitRead copies
 * it into the document only when the whole text was accepted, while Fail resets the document
 * instead. The Reader remembers its first failure and then returns zeros, so the parsing code can
 * run on and test failed() at the loops and at the end.
 */
#include "modelfile/ModelFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/FileRead.h"
#include "platform/NumberText.h"

namespace tesmora {

using platform::FormatFloat;
using platform::FormatInt;

namespace {

// Slots stand in the file in the order first, third, fourth, second.
constexpr int kSlotFileOrder[kSlotsPerRecord] = {0, 2, 3, 1};

constexpr int kMaxFieldName = kNameSize - 1; // a 12-byte field keeps its NUL

// Keeps a count inside its array when writing: with a limit of 100, -1 gives 0 and 120 gives 100.
int Clamp(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// ---- Writer ----------------------------------------------------------------

class Writer {
public:
    // Holds a reference, so the TextLines must outlive the Writer. Each value becomes a line of
    // its own.
    explicit Writer(platform::TextLines& out) : out_(out) {}

    void Int(int64_t v) { out_.Add(FormatInt(v)); }
    void Real(float v) { out_.Add(FormatFloat(v)); }
    void Text(const std::string& s) { out_.Add(s); }
    void Field(const char (&field)[kNameSize])
    {
        // The NUL-terminated contents of the field (never past its end).
        out_.Add(std::string(field, strnlen(field, kMaxFieldName)));
    }
    // Rgb and Reals must keep the names the Reader uses, since ViewAndColourFields calls them on
    // either class. The parameter type is qualified because the method's name hides the type
    // inside the class.
    void Rgb(const tesmora::Rgb& c)
    {
        Real(c.r);
        Real(c.g);
        Real(c.b);
    }
    void Reals(const float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            Real(v[i]);
    }
    void Vec(const Vec3& v)
    {
        Real(v.x);
        Real(v.y);
        Real(v.z);
    }

private:
    platform::TextLines& out_;
};

void WriteSlot(Writer& w, const NeighbourSlot& s)
{
    w.Int(s.element);
    w.Field(s.neighbourName);
    w.Vec(s.neighbourPosition);
    w.Int(s.bondOrder);
    w.Field(s.bondName);
    w.Vec(s.direction);
}

// All four slots are written whatever slotCount says, so a record has a fixed size: 6 lines of its
// own plus 4 slots of 10 lines, 46 in all. Writing only the used slots would put ReadRecord out of
// step.
void WriteRecord(Writer& w, const AtomRecord& rec)
{
    w.Int(rec.index);
    w.Int(rec.slotCount);
    w.Field(rec.name);
    w.Vec(rec.position);
    for (int k : kSlotFileOrder)
        WriteSlot(w, rec.slots[k]);
}

void WriteStructure(Writer& w, const ShowStruct& st)
{
    // The clamped counts are both written and used as loop bounds, so the file announces exactly
    // as many items as follow.
    const int atoms = Clamp(st.atomCount, kMaxLibraryItems);
    const int bonds = Clamp(st.bondCount, kMaxLibraryItems);
    w.Text(st.name);
    w.Int(atoms);
    w.Int(bonds);
    for (int i = 0; i < atoms; ++i) {
        const LibraryAtom& a = st.atoms[i];
        w.Text(a.name);
        // Here the coordinates come before the colour, unlike in a library structure file, and
        // nothing is scaled. The list must match the one in ReadStructure.
        for (float v : {a.spaceFillingRadius, a.ballRadius, a.x, a.y, a.z, a.r, a.g, a.b})
            w.Real(v);
        // The reader skips exactly 100 integers per atom and per bond, so the length of `reserved`
        // and that number have to agree.
        for (int32_t v : a.reserved)
            w.Int(v);
    }
    for (int i = 0; i < bonds; ++i) {
        const LibraryBond& b = st.bonds[i];
        w.Text(b.name);
        for (float v : {b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, b.r, b.g, b.b, b.radius})
            w.Real(v);
        for (int32_t v : b.reserved)
            w.Int(v);
    }
}

// ---- Reader ----------------------------------------------------------------

class Reader {
public:
    Reader(const std::vector<std::string>& lines, const std::string& name) : in_(lines, name), name_(name) {}
    Reader(platform::ByteLines& lines, const std::string& name) : in_(lines, name), name_(name) {}

    // Two kinds of failure count: the line reader's own (no value, or one of the wrong form) and a
    // value refused here for its range. ReadModel tells them apart through overCapacity().
    bool failed() const { return in_.failed() || overCapacity_; }
    bool overCapacity() const { return overCapacity_; }
    std::string error() const { return overCapacity_ ? capacityError_ : in_.error(); }

    // After a failure no further line is consumed and the result is 0, so callers need not test
    // after every value. Real and Text work alike, with 0 and an empty string.
    int32_t Int()
    {
        int32_t v = 0;
        if (!failed())
            in_.ReadInt(v);
        return v;
    }
    float Real()
    {
        float v = 0;
        if (!failed())
            in_.ReadFloat(v);
        return v;
    }
    std::string Text()
    {
        std::string s;
        if (!failed())
            in_.ReadString(s);
        return s;
    }
    // A count that must lie in 0..max; anything else refuses the file.
    int32_t Count(int32_t max, const char* what)
    {
        // With a maximum of 100, a count of 101 refuses the file and yields 0, so a loop or resize
        // that uses the result does nothing.
        const int32_t v = Int();
        if (!failed() && (v < 0 || v > max))
            Refuse(std::string(what) + " " + FormatInt(v) + " 不在 0 到 " + FormatInt(max) + " 之间");
        return failed() ? 0 : v;
    }
    // A value the tables use as an index or a code: refuse it when `valid` is false.
    void Check(bool valid, const std::string& what)
    {
        // The test for an earlier failure keeps the first message: the zeros returned after a
        // failure could otherwise raise a second, misleading refusal.
        if (!failed() && !valid)
            Refuse(what);
    }
    void Field(char (&field)[kNameSize])
    {
        const std::string s = Text();
        if (failed())
            return;
        // Eleven bytes fit and twelve are refused, as the last byte is kept for the NUL. An
        // embedded NUL is refused too, because everything behind it would be lost when the name is
        // read as a C string.
        if (s.size() > static_cast<size_t>(kMaxFieldName) || s.find('\0') != std::string::npos) {
            Refuse("名称“" + platform::ShortText(s) + "”超过了 " + FormatInt(kMaxFieldName) + " 个字节");
            return;
        }
        // Zeroing the whole field first supplies the terminating NUL and leaves no remains of a
        // longer name behind a shorter one.
        std::memset(field, 0, kNameSize);
        std::memcpy(field, s.data(), s.size());
    }
    void Rgb(tesmora::Rgb& c)
    {
        c.r = Real();
        c.g = Real();
        c.b = Real();
    }
    void Reals(float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            v[i] = Real();
    }
    void Vec(Vec3& v)
    {
        v.x = Real();
        v.y = Real();
        v.z = Real();
    }
    void SkipInts(int n)
    {
        for (int i = 0; i < n && !failed(); ++i)
            Int();
    }

private:
    void Refuse(const std::string& what)
    {
        // Reached only while nothing has failed yet, so the stored text belongs to the first
        // fault.
        overCapacity_ = true;
        capacityError_ = platform::AtLine(name_, in_.position()) + "：" + what;
    }

    platform::LineReader in_;
    std::string name_;
    bool overCapacity_ = false;
    std::string capacityError_;
};

// kEmpty is accepted because unoccupied slots are stored in the file as well.
bool IsElementCode(int32_t e)
{
    switch (e) {
    case kEmpty: case kHydrogen: case kCarbon: case kNitrogen: case kOxygen:
    case kFluorine: case kSulfur: case kChlorine: case kBromine: case kIodine:
        return true;
    default:
        return false;
    }
}

// Values are stored before they are checked; that is harmless as the target is scratch memory,
// which a refused file never gets past. The order mirrors WriteSlot.
void ReadSlot(Reader& r, NeighbourSlot& s)
{
    s.element = r.Int();
    r.Check(IsElementCode(s.element), "元素代码 " + FormatInt(s.element) + " 是未知的");
    r.Field(s.neighbourName);
    r.Vec(s.neighbourPosition);
    s.bondOrder = r.Int();
    r.Check(s.bondOrder >= kNoBond && s.bondOrder <= kTriple, "键级 " + FormatInt(s.bondOrder) + " 不在 0 到 3 之间");
    r.Field(s.bondName);
    r.Vec(s.direction);
}

// An index of -1 is legal, being the value ResetMoleculeTable gives a cleared record; 100 is
// already too high.
void ReadRecord(Reader& r, AtomRecord& rec)
{
    rec.index = r.Int();
    r.Check(rec.index >= -1 && rec.index < kMaxRecords, "记录序号 " + FormatInt(rec.index) + " 不在 -1 到 99 之间");
    rec.slotCount = r.Int();
    r.Check(rec.slotCount >= 0 && rec.slotCount <= kSlotsPerRecord,
            "键位数 " + FormatInt(rec.slotCount) + " 不在 0 到 4 之间");
    r.Field(rec.name);
    r.Vec(rec.position);
    for (int k : kSlotFileOrder)
        ReadSlot(r, rec.slots[k]);
}

// What a read builds before it commits: the header values and the molecule
// table in full, the library structures only as far as the file's counts go
// (a whole library store is several megabytes, most of it unused).
struct ScratchStructure {
    // Vectors sized by the file's counts take the place of ShowStruct's fixed arrays here.
    std::string name;
    int32_t atomCount = 0;
    int32_t bondCount = 0;
    std::vector<LibraryAtom> atoms;
    std::vector<LibraryBond> bonds;
};

struct ScratchModel {
    int32_t libraryItemCount = 0;
    ModelView view;
    DisplaySettings display;
    std::unique_ptr<MoleculeTable> molecules{new MoleculeTable()}; // value-initialised: every record zero
    int32_t structureCount = 0;
    ScratchStructure structures[kMaxLibraryStructures];
};

// The vectors are sized only after Count has limited the numbers, so a file cannot ask for more
// than kMaxLibraryItems of either. A refused count is 0 and leaves its vector empty.
void ReadStructure(Reader& r, ScratchStructure& st)
{
    st.name = r.Text();
    st.atomCount = r.Count(kMaxLibraryItems, "原子数");
    st.bondCount = r.Count(kMaxLibraryItems, "键数");
    st.atoms.resize(static_cast<size_t>(st.atomCount));
    st.bonds.resize(static_cast<size_t>(st.bondCount));
    for (int i = 0; i < st.atomCount && !r.failed(); ++i) {
        LibraryAtom& a = st.atoms[i];
        a.name = r.Text();
        for (float* v : {&a.spaceFillingRadius, &a.ballRadius, &a.x, &a.y, &a.z, &a.r, &a.g, &a.b})
            *v = r.Real();
        r.SkipInts(100); // reserved integers: read, checked as numbers, dropped
    }
    for (int i = 0; i < st.bondCount && !r.failed(); ++i) {
        LibraryBond& b = st.bonds[i];
        b.name = r.Text();
        for (float* v : {&b.x1, &b.y1, &b.z1, &b.x2, &b.y2, &b.z2, &b.r, &b.g, &b.b, &b.radius})
            *v = r.Real();
        r.SkipInts(100);
    }
}

// The view block and the colours and lights of the display settings, in file
// order; one list serves the Reader (filling them) and the Writer.
template <typename Io, typename View, typename Display>
void ViewAndColourFields(Io& io, View& v, Display& d)
{
    // View and Display are deduced as const types for the Writer and as mutable ones for the
    // Reader. The block takes 55 lines: 12 for the view, 27 for nine colours and 16 for the
    // ambient light and the light. Moving a line here changes the file format for both directions
    // at once.
    io.Reals(v.rotation, 3);
    io.Reals(v.scale, 3);
    io.Reals(v.savedRotation, 3);
    io.Reals(v.reservedFloats, 3);

    io.Rgb(d.nitrogen);
    io.Rgb(d.oxygen);
    io.Rgb(d.carbon);
    io.Rgb(d.hydrogen);
    io.Rgb(d.singleBond);
    io.Rgb(d.doubleBond);
    io.Rgb(d.tripleBond);
    io.Rgb(d.benzeneBond);
    io.Rgb(d.background);
    io.Reals(d.ambient, 4);
    io.Reals(d.diffuse, 4);
    io.Reals(d.lightPosition, 4);
    io.Reals(d.specular, 4);
}

// Parses everything after the magic number into `doc`; the reader keeps
// the first failure.
void ReadBody(Reader& r, ScratchModel& doc, bool& versionMismatch)
{
    // A different version is only noted and parsing continues, so a read can succeed with
    // versionMismatch set.
    const float version = r.Real();
    if (!r.failed() && version != kModelFileVersion)
        versionMismatch = true;
    // Read to step over its line; the text is not compared with kModelFileTitle.
    r.Text(); // title
    doc.libraryItemCount = r.Int();

    ViewAndColourFields(r, doc.view, doc.display);
    doc.display.lineWidth = r.Real();

    MoleculeTable& t = *doc.molecules;
    // Count has already limited the number, so the loop below can index the fixed table directly.
    t.moleculeCount = r.Count(kMaxMolecules, "分子数");
    for (int m = 0; m < t.moleculeCount && !r.failed(); ++m) {
        Molecule& mol = t.molecules[m];
        mol.recordCount = r.Count(kMaxRecords, "记录数");
        for (int i = 0; i < mol.recordCount && !r.failed(); ++i)
            ReadRecord(r, mol.records[i]);
    }

    doc.structureCount = r.Count(kMaxLibraryStructures, "结构数");
    for (int s = 0; s < doc.structureCount && !r.failed(); ++s)
        ReadStructure(r, doc.structures[s]);
}

// Moves a complete read into the document's own tables, so their addresses
// stay. Library atoms and bonds beyond the file's counts are not part of the
// document and keep whatever they held; the reserved integers of those read
// are zero, as a file never carries them.
void CommitRead(ScratchModel& scratch, ModelDocument& doc)
{
    // The file does not carry these two, and assigning the whole display below would replace them
    // with the scratch defaults; they are saved here and put back afterwards.
    const float precision = doc.display.precision;
    const float reducedPrecision = doc.display.reducedPrecision;
    doc.libraryItemCount = scratch.libraryItemCount;
    doc.view = scratch.view;
    doc.display = scratch.display;
    doc.display.precision = precision;
    doc.display.reducedPrecision = reducedPrecision;
    // Assigns the contents through the reference. Moving the unique_ptr instead would change the
    // table's address and break pointers that windows keep to it.
    doc.table() = *scratch.molecules;

    LibraryStore& store = doc.store();
    store.count = scratch.structureCount;
    // Runs over every slot, not just those in the file: a slot beyond structureCount receives an
    // empty name and zero counts from its untouched scratch entry.
    for (int s = 0; s < kMaxLibraryStructures; ++s) {
        ScratchStructure& from = scratch.structures[s];
        ShowStruct& st = store.structures[s];
        st.name = std::move(from.name);
        st.atomCount = from.atomCount;
        st.bondCount = from.bondCount;
        for (int i = 0; i < from.atomCount; ++i)
            st.atoms[i] = std::move(from.atoms[static_cast<size_t>(i)]);
        for (int i = 0; i < from.bondCount; ++i)
            st.bonds[i] = std::move(from.bonds[static_cast<size_t>(i)]);
    }
}

// The common exit for a refused read. It resets the document, so the model held before does not
// survive a failed read, although the display settings do. `res` is passed in by value so that
// versionMismatch, if already noted, is kept, while the zoom goes back to Keep for both buttons.
ModelReadResult Fail(ModelReadResult res, ModelReadStatus status, std::string detail, ModelDocument& doc)
{
    res.status = status;
    res.message = kMsgCannotOpenFile;
    res.detail = std::move(detail);
    res.zoom = {};
    res.documentName.clear();
    ResetModelDocument(doc);
    return res;
}

} // namespace

// Writes the whole document in the order ReadModel and ReadBody expect; a field added here needs
// its counterpart at the same place there.
platform::TextLines ModelToLines(const ModelDocument& doc)
{
    platform::TextLines out;
    Writer w(out);
    w.Int(kModelFileMagic);
    w.Real(kModelFileVersion);
    w.Text(kModelFileTitle);
    w.Int(doc.libraryItemCount);

    ViewAndColourFields(w, doc.view, doc.display);
    w.Real(doc.display.lineWidth);

    const MoleculeTable& t = doc.table();
    // The document's counts are not changed, only limited for the output.
    const int molecules = Clamp(t.moleculeCount, kMaxMolecules);
    w.Int(molecules);
    for (int m = 0; m < molecules; ++m) {
        const Molecule& mol = t.molecules[m];
        const int records = Clamp(mol.recordCount, kMaxRecords);
        w.Int(records);
        for (int i = 0; i < records; ++i)
            WriteRecord(w, mol.records[i]);
    }

    const LibraryStore& store = doc.store();
    const int structures = Clamp(store.count, kMaxLibraryStructures);
    w.Int(structures);
    for (int s = 0; s < structures; ++s)
        WriteStructure(w, store.structures[s]);
    return out;
}

platform::TextResult ModelToBytes(const ModelDocument& doc, std::string& bytes)
{
    return ModelToLines(doc).ToBytes(bytes);
}

platform::TextResult SaveModelFile(const ModelDocument& doc, const std::string& path)
{
    return ModelToLines(doc).Save(path);
}

std::string CannotSaveModelText(const std::string& path, const platform::TextResult& r)
{
    // Without a known reason the text is the first line alone; otherwise the reason follows on a
    // second line and is closed with a full stop.
    const std::string why = platform::RefusalReason(path, r);
    return kMsgCannotSaveModel + platform::ShownName(path) + (why.empty() ? std::string() : "\n" + why + "。");
}

namespace {

ModelReadResult ReadModel(Reader& r, ModelDocument& doc, const ModelReadOptions& options)
{
    ModelReadResult res;

    // The magic number is tested before the scratch tables are allocated, so a file of another
    // kind is turned away cheaply. WrongMagic carries no detail, while a first line that is no
    // integer counts as BadFormat.
    const int32_t magic = r.Int();
    if (r.failed())
        return Fail(res, ModelReadStatus::BadFormat, r.error(), doc);
    if (magic != kModelFileMagic)
        return Fail(res, ModelReadStatus::WrongMagic, {}, doc);

    // Until CommitRead runs, `doc` is untouched by the parsing.
    ScratchModel scratch;
    ReadBody(r, scratch, res.versionMismatch);
    if (r.failed())
        return Fail(res, r.overCapacity() ? ModelReadStatus::OverCapacity : ModelReadStatus::BadFormat, r.error(),
                    doc);
    CommitRead(scratch, doc);

    // Taken from the view just committed: a stored x scale of 6 disables zoom-in and leaves
    // zoom-out as it was.
    res.zoom = ZoomButtonsForScale(doc.view.scale[0]);
    if (options.keepName)
        res.documentName = options.sourceName;
    return res;
}

// The bytes are checked whole first (a file that is not code page 936 text
// is refused before any of it is parsed), then parsed line by line without
// holding the lines.
ModelReadResult ReadCheckedBytes(const std::string& bytes, ModelDocument& doc, const ModelReadOptions& options,
                                 const std::string& textName)
{
    // `textName` names the text in a fault found by this check, while faults found in parsing use
    // options.sourceName; ReadModelFile passes its path as the former.
    const platform::TextResult tr = platform::ByteLines::Check(bytes);
    if (!tr.ok())
        return Fail(ModelReadResult{}, ModelReadStatus::Unreadable, textName + "：" + tr.detail, doc);
    platform::ByteLines lines(bytes);
    Reader r(lines, options.sourceName);
    return ReadModel(r, doc, options);
}

} // namespace

// For lines already split; the whole-text check of ReadCheckedBytes does not run on this way in.
ModelReadResult ReadModelLines(const std::vector<std::string>& lines, ModelDocument& doc,
                               const ModelReadOptions& options)
{
    Reader r(lines, options.sourceName);
    return ReadModel(r, doc, options);
}

ModelReadResult ReadModelBytes(const std::string& bytes, ModelDocument& doc, const ModelReadOptions& options)
{
    return ReadCheckedBytes(bytes, doc, options, options.sourceName);
}

// Takes the options by value because an empty sourceName is filled in with the path, and the
// caller's copy should not change.
ModelReadResult ReadModelFile(const std::string& path, ModelDocument& doc, ModelReadOptions options)
{
    if (options.sourceName.empty())
        options.sourceName = path;
    std::string bytes;
    const platform::TextResult tr = platform::ReadFileBytes(path, bytes);
    if (!tr.ok()) {
        ModelReadResult res = Fail(ModelReadResult{}, ModelReadStatus::Unreadable, tr.detail, doc);
        // With no completed read to supply a stamp, it is taken from the path directly.
        res.file = platform::StampOf(path);
        return res;
    }
    // What interrupted saves of this model left beside it goes now.
    platform::RemoveStaleSaveTemporaries(path);
    ModelReadResult res = ReadCheckedBytes(bytes, doc, options, path);
    // Uses the stamp that came with the read, so it belongs to the bytes that were parsed. It is
    // set whether the parse succeeded or not.
    res.file = tr.stamp;
    return res;
}

} // namespace tesmora
