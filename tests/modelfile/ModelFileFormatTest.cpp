// The model file: line layout, exact reals, the save -> load round trip, the
// readers' checks and messages, and hand-written files.
#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "modelfile/ModelDocument.h"
#include "modelfile/ModelFile.h"
#include "platform/NumberText.h"

namespace tesmora {
namespace {

using test::FixturePath;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// strnlen stops at kNameSize, so a field filled to its last byte with no terminator is still read
// within bounds. Bytes after the first zero are dropped, which makes leftovers behind a short name
// irrelevant to comparisons.
std::string FieldText(const char (&field)[kNameSize]) { return std::string(field, strnlen(field, kNameSize)); }

// Text longer than kNameSize - 1 bytes is cut without a warning. The cut counts bytes, not
// characters, so a multi-byte character could be split.
void SetField(char (&field)[kNameSize], const std::string& s)
{
    // Clearing the whole field first leaves a zero in the last byte, which the copy below cannot
    // reach. Without it, a short name written over a longer one would keep the old tail.
    std::memset(field, 0, kNameSize);
    std::memcpy(field, s.data(), std::min<size_t>(s.size(), kNameSize - 1));
}

// Gives the bit pattern of a float, so comparisons are exact: 0 and -0 differ, and so do
// neighbouring values that print alike. memcpy is the defined way to reinterpret the bytes; a
// pointer cast would break the aliasing rules.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Compares bits but prints the decimal values on failure, as raw bit patterns would be hard to
// read. Both arguments are expanded twice, so they must not have side effects.
#define EXPECT_SAME_FLOAT(a, b) EXPECT_EQ(Bits(a), Bits(b)) << (a) << " vs " << (b)

// Compares everything a model file stores (the mark bytes are not stored).
void ExpectSameStoredContent(const ModelDocument& a, const ModelDocument& b)
{
    EXPECT_EQ(a.libraryItemCount, b.libraryItemCount);
    for (int k = 0; k < 3; ++k) {
        EXPECT_SAME_FLOAT(a.view.rotation[k], b.view.rotation[k]);
        EXPECT_SAME_FLOAT(a.view.scale[k], b.view.scale[k]);
        EXPECT_SAME_FLOAT(a.view.savedRotation[k], b.view.savedRotation[k]);
        EXPECT_SAME_FLOAT(a.view.reservedFloats[k], b.view.reservedFloats[k]);
    }
    const DisplaySettings& da = a.display;
    const DisplaySettings& db = b.display;
    // Pointers to members let one loop visit the same colour in both documents. A colour added to
    // the stored settings has to be added here too, or its round trip goes unchecked.
    const Rgb DisplaySettings::*colours[] = {&DisplaySettings::carbon,     &DisplaySettings::hydrogen,
                                             &DisplaySettings::nitrogen,   &DisplaySettings::oxygen,
                                             &DisplaySettings::singleBond, &DisplaySettings::doubleBond,
                                             &DisplaySettings::tripleBond, &DisplaySettings::benzeneBond,
                                             &DisplaySettings::background};
    for (auto c : colours) {
        EXPECT_SAME_FLOAT((da.*c).r, (db.*c).r);
        EXPECT_SAME_FLOAT((da.*c).g, (db.*c).g);
        EXPECT_SAME_FLOAT((da.*c).b, (db.*c).b);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_SAME_FLOAT(da.ambient[k], db.ambient[k]);
        EXPECT_SAME_FLOAT(da.diffuse[k], db.diffuse[k]);
        EXPECT_SAME_FLOAT(da.lightPosition[k], db.lightPosition[k]);
        EXPECT_SAME_FLOAT(da.specular[k], db.specular[k]);
    }
    EXPECT_SAME_FLOAT(da.lineWidth, db.lineWidth);

    const MoleculeTable& ta = a.table();
    const MoleculeTable& tb = b.table();
    // The loops below index both tables with the counts of the first, so unequal counts must stop
    // the comparison here. ASSERT in a helper returns only from the helper: the calling test
    // records the failure but carries on.
    ASSERT_EQ(ta.moleculeCount, tb.moleculeCount);
    for (int m = 0; m < ta.moleculeCount; ++m) {
        ASSERT_EQ(ta.molecules[m].recordCount, tb.molecules[m].recordCount) << "molecule " << m;
        for (int i = 0; i < ta.molecules[m].recordCount; ++i) {
            SCOPED_TRACE("molecule " + std::to_string(m) + " record " + std::to_string(i));
            const AtomRecord& ra = ta.molecules[m].records[i];
            const AtomRecord& rb = tb.molecules[m].records[i];
            EXPECT_EQ(ra.index, rb.index);
            EXPECT_EQ(ra.slotCount, rb.slotCount);
            EXPECT_EQ(FieldText(ra.name), FieldText(rb.name));
            EXPECT_SAME_FLOAT(ra.position.x, rb.position.x);
            EXPECT_SAME_FLOAT(ra.position.y, rb.position.y);
            EXPECT_SAME_FLOAT(ra.position.z, rb.position.z);
            // Goes through the whole slot array rather than the first slotCount entries, because a
            // record stores its four slot blocks whatever its slotCount says.
            for (int s = 0; s < kSlotsPerRecord; ++s) {
                const NeighbourSlot& sa = ra.slots[s];
                const NeighbourSlot& sb = rb.slots[s];
                EXPECT_EQ(sa.element, sb.element) << "slot " << s;
                EXPECT_EQ(FieldText(sa.neighbourName), FieldText(sb.neighbourName));
                EXPECT_EQ(FieldText(sa.bondName), FieldText(sb.bondName));
                EXPECT_EQ(sa.bondOrder, sb.bondOrder);
                for (auto v : {&Vec3::x, &Vec3::y, &Vec3::z}) {
                    EXPECT_SAME_FLOAT(sa.neighbourPosition.*v, sb.neighbourPosition.*v);
                    EXPECT_SAME_FLOAT(sa.direction.*v, sb.direction.*v);
                }
            }
        }
    }

    const LibraryStore& la = a.store();
    const LibraryStore& lb = b.store();
    ASSERT_EQ(la.count, lb.count);
    for (int s = 0; s < la.count; ++s) {
        const ShowStruct& sa = la.structures[s];
        const ShowStruct& sb = lb.structures[s];
        EXPECT_EQ(sa.name, sb.name);
        // These counts bound the two loops below, so a mismatch ends the comparison before entries
        // that belong to only one side are read.
        ASSERT_EQ(sa.atomCount, sb.atomCount);
        ASSERT_EQ(sa.bondCount, sb.bondCount);
        for (int i = 0; i < sa.atomCount; ++i) {
            const LibraryAtom& x = sa.atoms[i];
            const LibraryAtom& y = sb.atoms[i];
            EXPECT_EQ(x.name, y.name);
            for (auto f : {&LibraryAtom::spaceFillingRadius, &LibraryAtom::ballRadius, &LibraryAtom::x,
                           &LibraryAtom::y, &LibraryAtom::z, &LibraryAtom::r, &LibraryAtom::g, &LibraryAtom::b})
                EXPECT_SAME_FLOAT(x.*f, y.*f);
        }
        for (int i = 0; i < sa.bondCount; ++i) {
            const LibraryBond& x = sa.bonds[i];
            const LibraryBond& y = sb.bonds[i];
            EXPECT_EQ(x.name, y.name);
            for (auto f : {&LibraryBond::x1, &LibraryBond::y1, &LibraryBond::z1, &LibraryBond::x2, &LibraryBond::y2,
                           &LibraryBond::z2, &LibraryBond::r, &LibraryBond::g, &LibraryBond::b, &LibraryBond::radius})
                EXPECT_SAME_FLOAT(x.*f, y.*f);
        }
    }
}

// Random finite floats over the whole range (no -0: it is written "0").
class RandomModel {
public:
    // The generator's state comes from the seed alone, so a failure reported with its seed can be
    // replayed by running that seed again with the same standard library.
    explicit RandomModel(uint32_t seed) : rng_(seed) {}

    // One draw in four is an ordinary value from -20 to 20. The others are raw 32-bit patterns,
    // which reach denormals and very large magnitudes that a uniform range would practically miss.
    float Real()
    {
        for (;;) {
            float f;
            if (Pick(4) == 0) {
                f = static_cast<float>(std::uniform_real_distribution<double>(-20, 20)(rng_));
            } else {
                const uint32_t u = static_cast<uint32_t>(rng_());
                std::memcpy(&f, &u, 4);
            }
            // Raw patterns can also be infinities, NaNs or -0, so such draws are thrown away and
            // the loop tries again. A -0 would be saved as "0" and come back with a different sign
            // bit, failing the bitwise comparison.
            if (std::isfinite(f) && !(f == 0 && std::signbit(f)))
                return f;
        }
    }
    // Returns 0 to n - 1. n must be at least 1, since the distribution requires its lower bound
    // not to exceed its upper one.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string Name(int maxLen)
    {
        static const char kChars[] = "CHONSX0123456789:*- ABDZ";
        std::string s;
        // The + 1 makes both ends possible: an empty name and one of exactly maxLen bytes. Both
        // are edge cases for a format that gives a name a line of its own.
        const int len = Pick(maxLen + 1);
        // sizeof counts the literal's terminating zero, so the - 1 keeps it from being drawn. A
        // zero inside a name would end it early in the fixed-size fields. The set includes a
        // space, so names may begin or end with one, and the reader must not trim them.
        for (int i = 0; i < len; ++i)
            s += kChars[Pick(sizeof kChars - 1)];
        return s;
    }

    void Fill(ModelDocument& doc)
    {
        // Limited to values the reader accepts. An element such as 2 is refused as OverCapacity,
        // so drawing freely would make valid-looking random models fail to load.
        static const int32_t kElements[] = {0, 1, 6, 7, 8, 9, 16, 17, 35, 53};
        // Ranges from -10 to 4989, so negative values make the round trip as well. Unlike the
        // table counts, a negative number here must not be refused.
        doc.libraryItemCount = Pick(5000) - 10;
        for (int k = 0; k < 3; ++k) {
            doc.view.rotation[k] = Real();
            doc.view.scale[k] = Real();
            doc.view.savedRotation[k] = Real();
            doc.view.reservedFloats[k] = Real();
        }
        DisplaySettings& d = doc.display;
        for (Rgb* c : {&d.carbon, &d.hydrogen, &d.nitrogen, &d.oxygen, &d.singleBond, &d.doubleBond, &d.tripleBond,
                       &d.benzeneBond, &d.background}) {
            c->r = Real();
            c->g = Real();
            c->b = Real();
        }
        for (int k = 0; k < 4; ++k) {
            d.ambient[k] = Real();
            d.diffuse[k] = Real();
            d.lightPosition[k] = Real();
            d.specular[k] = Real();
        }
        d.lineWidth = Real();

        MoleculeTable& t = doc.table();
        // The + 1 lets the count reach kMaxMolecules itself as well as 0, so both an empty and a
        // full table can come up.
        t.moleculeCount = Pick(kMaxMolecules + 1);
        for (int m = 0; m < t.moleculeCount; ++m) {
            Molecule& mol = t.molecules[m];
            // When there is at least one molecule, the first is filled to the record limit, while
            // the others get 0 to 11 records. That covers the upper bound without making each
            // random model as large as it could be.
            mol.recordCount = m == 0 ? kMaxRecords : Pick(12);
            for (int i = 0; i < mol.recordCount; ++i) {
                AtomRecord& rec = mol.records[i];
                // About one record in five is marked as deleted with index -1; the rest carry
                // their own position. slotCount is drawn independently of the slots, which are
                // filled in any case.
                rec.index = Pick(5) == 0 ? -1 : i;
                rec.slotCount = Pick(5);
                // kNameSize - 1 is the longest name SetField keeps whole, so names right at the
                // limit are tried without being cut.
                SetField(rec.name, Name(kNameSize - 1));
                rec.position = {Real(), Real(), Real()};
                for (NeighbourSlot& s : rec.slots) {
                    s.element = kElements[Pick(10)];
                    SetField(s.neighbourName, Name(kNameSize - 1));
                    SetField(s.bondName, Name(kNameSize - 1));
                    s.neighbourPosition = {Real(), Real(), Real()};
                    s.direction = {Real(), Real(), Real()};
                    // Gives orders 0 to 3, the range the reader takes; 4 is refused as a bad bond
                    // order.
                    s.bondOrder = Pick(4);
                }
            }
        }
        LibraryStore& store = doc.store();
        store.count = Pick(kMaxLibraryStructures + 1);
        for (int s = 0; s < store.count; ++s) {
            ShowStruct& st = store.structures[s];
            // About half the structure names start with Chinese text, so the save has to convert
            // to code page 936 and the load has to convert back. Plain ASCII names would pass even
            // if that conversion were broken.
            st.name = Pick(2) ? "乙醇 " + Name(30) : Name(30);
            st.atomCount = Pick(20);
            st.bondCount = Pick(20);
            for (int i = 0; i < st.atomCount; ++i) {
                LibraryAtom& a = st.atoms[i];
                a.name = Pick(3) ? Name(20) : "氧" + Name(3);
                for (float* f : {&a.spaceFillingRadius, &a.ballRadius, &a.x, &a.y, &a.z, &a.r, &a.g, &a.b})
                    *f = Real();
            }
            for (int i = 0; i < st.bondCount; ++i) {
                LibraryBond& b = st.bonds[i];
                b.name = Name(20);
                for (float* f : {&b.x1, &b.y1, &b.z1, &b.x2, &b.y2, &b.z2, &b.r, &b.g, &b.b, &b.radius})
                    *f = Real();
            }
        }
    }

private:
    std::mt19937 rng_;
};

// A document with one methane-like record, for layout checks.
void FillOneRecord(ModelDocument& doc)
{
    // The four slots get different elements, names, orders and x positions, so a slot written in
    // the wrong place shows up in the layout checks. The y, z and direction values are the same in
    // each slot and test only how reals are written.
    MoleculeTable& t = doc.table();
    t.moleculeCount = 1;
    t.molecules[0].recordCount = 1;
    AtomRecord& rec = t.molecules[0].records[0];
    rec.index = 0;
    rec.slotCount = 4;
    SetField(rec.name, "C1AAA");
    rec.position = {1.5f, -2.0f, 0.0001f};
    const int32_t elements[4] = {1, 6, 8, 17};
    for (int s = 0; s < 4; ++s) {
        NeighbourSlot& slot = rec.slots[s];
        slot.element = elements[s];
        SetField(slot.neighbourName, "N" + std::to_string(s + 1));
        SetField(slot.bondName, "B" + std::to_string(s + 1));
        // Gives orders 1, 2, 3, 1 for slots 0 to 3, which the record layout test expects as text.
        slot.bondOrder = 1 + s % 3;
        slot.neighbourPosition = {static_cast<float>(s), 0.21f, -0.2f};
        slot.direction = {0.3f, 0.384f, 10.7f};
    }
}

// With both tables empty, the file is 60 header lines, then the molecule count at index 60 and the
// library structure count at index 61. The other layout tests build on these 62 lines.
TEST(ModelFileWriter, EmptyDocumentIsSixtyTwoLinesEndingWithTwoZeros)
{
    ModelDocument doc;
    const std::vector<std::string> lines = ModelToLines(doc).lines;
    ASSERT_EQ(lines.size(), 62u);
    EXPECT_EQ(lines[0], "2107");
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], kModelFileTitle);
    EXPECT_EQ(lines[60], "0");
    EXPECT_EQ(lines[61], "0");

    std::string bytes;
    // ModelToLines gives text without line ends; ModelToBytes adds CR LF after each line, the last
    // one included, and encodes the text. The checks on the start and end of the bytes pin down
    // both.
    ASSERT_TRUE(ModelToBytes(doc, bytes).ok());
    EXPECT_EQ(bytes.substr(0, 6), "2107\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "0\r\n0\r\n");
    // The title is stored in code page 936: "三维结构" is 8 bytes there.
    EXPECT_NE(bytes.find("Tesmora-\xC8\xFD\xCE\xAC\xBD\xE1\xB9\xB9\r\n"), std::string::npos);
}

TEST(ModelFileWriter, HeaderLinesStandWhereTheFormatPutsThem)
{
    ModelDocument doc;
    doc.libraryItemCount = 37;
    doc.view.rotation[1] = 45;
    doc.view.scale[0] = 2.5f;
    doc.view.savedRotation[2] = -90;
    doc.view.reservedFloats[0] = 7;
    doc.display.nitrogen = {0.5f, 0.25f, 0.125f};
    doc.display.oxygen = {1, 2, 3};
    doc.display.carbon = {4, 5, 6};
    doc.display.hydrogen = {7, 8, 9};
    doc.display.benzeneBond = {0.749f, 0.384f, 0.051f};
    doc.display.background = {11, 12, 13};
    doc.display.ambient[3] = 0.75f;
    doc.display.diffuse[0] = 0.21f;
    doc.display.lightPosition[3] = 0.0001f;
    doc.display.specular[2] = -0.2f;
    // Reals are widened to double and written with up to 15 significant digits, dropping trailing
    // zeros. So 1e20f becomes 1.00000002004088E20 and 0.384f becomes 0.38400000333786. The tail is
    // the float's own rounding error, and keeping it is what lets a load restore the same bits.
    doc.display.lineWidth = 1e20f;

    const std::vector<std::string> lines = ModelToLines(doc).lines;
    ASSERT_EQ(lines.size(), 62u);
    const struct {
        int line; // 1-based, as the format counts them
        const char* text;
    } kCases[] = {
        {4, "37"},    {6, "45"},    {8, "2.5"},   {13, "-90"},  {14, "7"},
        {17, "0.5"},  {18, "0.25"}, {19, "0.125"}, // nitrogen first
        {20, "1"},    {22, "3"},    {23, "4"},    {26, "7"},    {28, "9"},
        {39, "0.38400000333786"},   {40, "0.0509999990463257"},
        {41, "11"},   {43, "13"},   {47, "0.75"}, {48, "0.209999993443489"},
        {55, "9.99999974737875E-5"}, {58, "-0.200000002980232"}, {60, "1.00000002004088E20"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(lines[c.line - 1], c.text) << "line " << c.line;
}

// Slot blocks are not written in array order: the file has slots 1, 3, 4, 2, counted from 1.
// Writer and reader must agree on this, because a reader using plain order would still parse the
// file but attach neighbours to the wrong slots.
TEST(ModelFileWriter, RecordsAreFortySixLinesWithSlotsInTheOrderOneThreeFourTwo)
{
    ModelDocument doc;
    FillOneRecord(doc);
    const std::vector<std::string> lines = ModelToLines(doc).lines;
    // Over the empty file's 62 lines, one molecule adds its record-count line and its one record
    // adds 46: six lines of its own and ten for each of four slots.
    ASSERT_EQ(lines.size(), 62u + 1 + 46);
    const std::vector<std::string> record(lines.begin() + 62, lines.begin() + 108);
    EXPECT_EQ(lines[61], "1"); // record count
    EXPECT_EQ(record[0], "0");
    EXPECT_EQ(record[1], "4");
    EXPECT_EQ(record[2], "C1AAA");
    EXPECT_EQ(record[3], "1.5");
    EXPECT_EQ(record[4], "-2");
    EXPECT_EQ(record[5], "9.99999974737875E-5");
    // Slot numbers here start at 1, which is why the two expectation arrays below carry an unused
    // empty string at index 0.
    const int slotOrder[4] = {1, 3, 4, 2};
    const char* elements[5] = {"", "1", "6", "8", "17"};
    const char* orders[5] = {"", "1", "2", "3", "1"};
    for (int k = 0; k < 4; ++k) {
        const int slot = slotOrder[k];
        // Each block is ten lines, after the record's six. For k = 1 the block starts at
        // record[16] and holds slot 3: element "8", name "N3", x "2", order "3" and bond name
        // "B3".
        const size_t at = 6 + 10 * static_cast<size_t>(k);
        EXPECT_EQ(record[at + 0], elements[slot]);
        EXPECT_EQ(record[at + 1], "N" + std::to_string(slot));
        EXPECT_EQ(record[at + 2], std::to_string(slot - 1));
        EXPECT_EQ(record[at + 3], "0.209999993443489");
        EXPECT_EQ(record[at + 4], "-0.200000002980232");
        EXPECT_EQ(record[at + 5], orders[slot]);
        EXPECT_EQ(record[at + 6], "B" + std::to_string(slot));
        EXPECT_EQ(record[at + 7], "0.300000011920929");
        EXPECT_EQ(record[at + 8], "0.38400000333786");
        EXPECT_EQ(record[at + 9], "10.6999998092651");
    }
    EXPECT_EQ(lines.back(), "0"); // no library structures
}

// Pins the size formula. A molecule takes 1 + 46 lines per record, a structure 3 (name, atom
// count, bond count) + 109 per atom + 111 per bond. With the counts below that is 61 + 47 + 139 +
// 1 + 332 + 447 = 1027 lines.
TEST(ModelFileWriter, FileSizeFollowsTheCountsOfRecordsAtomsAndBonds)
{
    ModelDocument doc;
    FillOneRecord(doc);
    doc.table().moleculeCount = 2;
    // These three records are left at their defaults. They still take 46 lines each, since the
    // record count alone decides how many are written.
    doc.table().molecules[1].recordCount = 3;
    LibraryStore& store = doc.store();
    store.count = 2;
    store.structures[0].atomCount = 2;
    store.structures[0].bondCount = 1;
    store.structures[1].atomCount = 0;
    store.structures[1].bondCount = 4;
    const std::vector<std::string> lines = ModelToLines(doc).lines;
    EXPECT_EQ(lines.size(), 61u + (1 + 46) + (1 + 46 * 3) + 1 + (3 + 109 * 2 + 111 * 1) + (3 + 111 * 4));
    // The reserved integers are written as "0", one per line.
    const size_t firstAtom = 61 + 47 + 139 + 1 + 3;
    // An atom's 109 lines are its name, eight reals and 100 reserved integers. Offsets 9 and 108
    // are therefore the first and the last reserved line, so this pair checks both ends of the
    // block.
    EXPECT_EQ(lines[firstAtom + 9], "0");
    EXPECT_EQ(lines[firstAtom + 108], "0");
}

// Compares the two documents field by field first, then the bytes of a second save. The field
// comparison shows which value went wrong; the byte comparison also notices differences in lines
// the helper does not look at.
TEST(ModelFileRoundTrip, SaveThenLoadRestoresEveryStoredFieldOfRandomTables)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelDocument original;
        RandomModel(seed).Fill(original);
        std::string bytes;
        ASSERT_TRUE(ModelToBytes(original, bytes).ok());

        ModelDocument loaded;
        // Odd values are set before the load so that the checks below can tell fields left alone
        // from fields reset to some default.
        loaded.display.precision = 33; // not stored: the reader keeps the window's
        loaded.display.reducedPrecision = 28;
        const ModelReadResult res = ReadModelBytes(bytes, loaded, {"model.mq3", true});
        ASSERT_TRUE(res.ok()) << res.detail;
        EXPECT_FALSE(res.versionMismatch);
        EXPECT_EQ(res.documentName, "model.mq3");
        ExpectSameStoredContent(original, loaded);
        EXPECT_EQ(loaded.display.precision, 33);
        EXPECT_EQ(loaded.display.reducedPrecision, 28);

        // Saving what was read gives the same bytes again.
        std::string again;
        ASSERT_TRUE(ModelToBytes(loaded, again).ok());
        EXPECT_EQ(again, bytes);
    }
}

TEST(ModelFileRoundTrip, FullTablesFitAndReadBackThroughAFile)
{
    ModelDocument original;
    // The random content is laid down first and the counts are raised afterwards. Entries beyond
    // the random ones keep what the new document held, so they are written and compared as well.
    RandomModel(99).Fill(original);
    MoleculeTable& t = original.table();
    t.moleculeCount = kMaxMolecules;
    for (int m = 0; m < kMaxMolecules; ++m)
        t.molecules[m].recordCount = kMaxRecords;
    LibraryStore& store = original.store();
    // One structure filled to kMaxLibraryItems atoms and bonds tests the per-structure limit.
    // Those limits are inclusive: the reader must accept exactly the maximum and refuse only one
    // more.
    store.count = 1;
    ShowStruct& st = store.structures[0];
    st.atomCount = kMaxLibraryItems;
    st.bondCount = kMaxLibraryItems;
    for (int i = 0; i < kMaxLibraryItems; ++i) {
        st.atoms[i].name = "A" + std::to_string(i);
        st.atoms[i].x = static_cast<float>(i) * 0.1f;
        st.bonds[i].name = "B" + std::to_string(i);
        st.bonds[i].radius = 0.22f;
    }

    ScratchDir dir;
    const std::string path = dir / "full.mq3";
    ASSERT_TRUE(SaveModelFile(original, path).ok());
    EXPECT_EQ(dir.FileCount(), 1); // no temporary left beside it

    ModelDocument loaded;
    const ModelReadResult res = ReadModelFile(path, loaded);
    ASSERT_TRUE(res.ok()) << res.detail;
    EXPECT_EQ(res.documentName, path);
    ExpectSameStoredContent(original, loaded);
}

// Code that keeps a pointer or reference to a table relies on it staying valid across a load. The
// reader therefore has to fill the existing tables in place; swapping in newly allocated ones
// would leave such pointers dangling.
TEST(ModelFileRoundTrip, ReadingKeepsTheAddressesOfTheTables)
{
    ModelDocument source;
    FillOneRecord(source);
    std::string bytes;
    ASSERT_TRUE(ModelToBytes(source, bytes).ok());
    ModelDocument doc;
    const MoleculeTable* table = &doc.table();
    const LibraryStore* store = &doc.store();
    ASSERT_TRUE(ReadModelBytes(bytes, doc, {}).ok());
    EXPECT_EQ(&doc.table(), table);
    EXPECT_EQ(&doc.store(), store);
    EXPECT_EQ(doc.table().moleculeCount, 1);
}

// Covers two ways to fail: text that cannot be encoded and a folder that does not exist. In both
// the old file must survive, so the target may be replaced only once the new contents are
// complete.
TEST(ModelFileWriter, FailedSaveLeavesTheOldFileAndNoTemporary)
{
    ScratchDir dir;
    const std::string path = dir / "keep.mq3";
    WriteBytes(path, "old contents\r\n");
    ModelDocument doc;
    doc.store().count = 1;
    doc.store().structures[0].name = "\xF0\x9F\x98\x80"; // a character code page 936 cannot hold
    const platform::TextResult r = SaveModelFile(doc, path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(ReadBytes(path), "old contents\r\n");
    // One file in the folder means that just the old one is there; a leftover temporary would make
    // it two.
    EXPECT_EQ(dir.FileCount(), 1);

    EXPECT_FALSE(SaveModelFile(ModelDocument{}, dir / "missing-folder/x.mq3").ok());
    EXPECT_EQ(dir.FileCount(), 1);
}

// ---- Reader -----------------------------------------------------------------

std::vector<std::string> EmptyModelLines() { return ModelToLines(ModelDocument{}).lines; }

// Fills a document with something, to see what a read leaves behind.
void FillForeign(ModelDocument& doc)
{
    // Fill has to come first, because its random counts may be 0. Overwriting them afterwards with
    // 3 and 2 makes sure that a count of 0 after a read was put there by the reader. The scale of
    // 3 does the same for the view, whose reset value is 1.
    RandomModel(7).Fill(doc);
    doc.table().moleculeCount = 3;
    doc.store().count = 2;
    doc.view.scale[0] = 3;
}

// A different version is only flagged: the status stays Ok, no message is set and the content
// loads in full. "1.0" counts as 1, so the line is compared as a number, while "1.5" shows that it
// is not cut down to an integer first.
TEST(ModelFileReader, VersionLineOtherThanOneWarnsOnceAndReadsEverything)
{
    ModelDocument source;
    FillOneRecord(source);
    const struct {
        const char* version;
        bool mismatch;
    } kCases[] = {{"1", false}, {"1.0", false}, {"2", true}, {"1.5", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.version);
        std::vector<std::string> lines = ModelToLines(source).lines;
        lines[1] = c.version;
        ModelDocument doc;
        const ModelReadResult res = ReadModelLines(lines, doc, {"v.mq3", true});
        ASSERT_TRUE(res.ok()) << res.detail;
        EXPECT_EQ(res.versionMismatch, c.mismatch);
        EXPECT_TRUE(res.message.empty());
        ExpectSameStoredContent(source, doc);
    }
}

// A wrong first number ends the read before anything is loaded, yet the document does not keep its
// former content. It is reset to an empty model, with no name and the default zoom result, while
// the display settings stay.
TEST(ModelFileReader, WrongMagicNumberRefusesAndLeavesAnEmptyUntitledModel)
{
    std::vector<std::string> lines = EmptyModelLines();
    lines[0] = "2108";
    ModelDocument doc;
    FillForeign(doc);
    const DisplaySettings displayBefore = doc.display;
    const ModelReadResult res = ReadModelLines(lines, doc, {"other.mq3", true});
    EXPECT_EQ(res.status, ModelReadStatus::WrongMagic);
    EXPECT_EQ(res.message, "不能打开文件");
    EXPECT_FALSE(res.versionMismatch);
    EXPECT_TRUE(res.documentName.empty());
    EXPECT_EQ(res.zoom, ZoomButtons{});
    EXPECT_EQ(doc.table().moleculeCount, 0);
    EXPECT_EQ(doc.store().count, 0);
    EXPECT_EQ(doc.view.scale[0], 1);
    EXPECT_EQ(doc.view.rotation[2], 0);
    // Comparing the raw bytes also covers the precision settings, which ExpectSameStoredContent
    // leaves out.
    EXPECT_EQ(std::memcmp(&doc.display, &displayBefore, sizeof displayBefore), 0); // the model reset keeps them
}

// A record with index -1 still takes its full 46 lines and its place in the array. Skipping it on
// save or load would move record 2 to position 1, and its index would no longer match its
// position.
TEST(ModelFileReader, DeletedRecordInTheMiddleStaysInPlace)
{
    ModelDocument source;
    FillOneRecord(source);
    Molecule& mol = source.table().molecules[0];
    mol.recordCount = 3;
    mol.records[2] = mol.records[0];
    mol.records[2].index = 2;
    AtomRecord& gone = mol.records[1];
    // Goes back to a default record before being marked, so none of the earlier values can stand
    // in for what a deleted record looks like.
    gone = {};
    gone.index = -1;
    gone.slotCount = 4;
    std::string bytes;
    ASSERT_TRUE(ModelToBytes(source, bytes).ok());
    ModelDocument doc;
    ASSERT_TRUE(ReadModelBytes(bytes, doc, {}).ok());
    ASSERT_EQ(doc.table().molecules[0].recordCount, 3);
    EXPECT_EQ(doc.table().molecules[0].records[0].index, 0);
    EXPECT_EQ(doc.table().molecules[0].records[1].index, -1);
    EXPECT_EQ(doc.table().molecules[0].records[2].index, 2);
    EXPECT_EQ(FieldText(doc.table().molecules[0].records[2].name), "C1AAA");
}

TEST(ModelFileReader, DamagedFilesAreRefusedWithoutTouchingBeyondTheTables)
{
    // One record, one library atom and one bond are the least that gives each tested count and
    // field a line to damage. Each case then changes a single line of this valid file, so the
    // refusal can be blamed on that line.
    const std::vector<std::string> good = [] {
        ModelDocument d;
        FillOneRecord(d);
        d.store().count = 1;
        d.store().structures[0].atomCount = 1;
        d.store().structures[0].bondCount = 1;
        return ModelToLines(d).lines;
    }();
    // Line indexes (0-based) of the counts in `good`.
    constexpr size_t kMolecules = 60, kRecords = 61, kIndex = 62, kSlots = 63, kName = 64, kElement = 68,
                     kOrder = 73, kLibrary = 108, kAtoms = 110, kBonds = 111;
    // The indexes follow from the layout: the record starts at 62, its first slot block at 62 + 6
    // = 68, the bond order five lines on at 73, and the library count at 62 + 46 = 108. The
    // structure's name is 109, which puts its atom and bond counts at 110 and 111.
    const struct {
        const char* what;
        size_t line;
        std::string text;
        ModelReadStatus status;
    } kCases[] = {
        {"eleven molecules", kMolecules, "11", ModelReadStatus::OverCapacity},
        {"negative molecules", kMolecules, "-1", ModelReadStatus::OverCapacity},
        {"101 records", kRecords, "101", ModelReadStatus::OverCapacity},
        {"record index 100", kIndex, "100", ModelReadStatus::OverCapacity},
        {"record index -2", kIndex, "-2", ModelReadStatus::OverCapacity},
        {"slot count 5", kSlots, "5", ModelReadStatus::OverCapacity},
        {"12-byte name", kName, "C1AAAAAAAAAA", ModelReadStatus::OverCapacity},
        {"name of 4 Chinese characters", kName, "甲乙丙丁", ModelReadStatus::OverCapacity},
        {"element 2", kElement, "2", ModelReadStatus::OverCapacity},
        {"bond order 4", kOrder, "4", ModelReadStatus::OverCapacity},
        {"five structures", kLibrary, "5", ModelReadStatus::OverCapacity},
        {"2001 atoms", kAtoms, "2001", ModelReadStatus::OverCapacity},
        {"2001 bonds", kBonds, "2001", ModelReadStatus::OverCapacity},
        {"letters for a count", kRecords, "x", ModelReadStatus::BadFormat},
        {"letters for a real", kName + 1, "1.5.2", ModelReadStatus::BadFormat},
        {"letters for the magic", 0, "abc", ModelReadStatus::BadFormat},
        {"a huge count", kAtoms, "99999999999", ModelReadStatus::BadFormat},
    };
    // Numbers that parse but lie outside a limit give OverCapacity; text that is no number gives
    // BadFormat. 99999999999 falls in the second group, as it does not fit in 32 bits. The four
    // Chinese characters take 12 bytes in UTF-8 but 8 in code page 936, so the name limit applies
    // to the UTF-8 form.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = good;
        lines[c.line] = c.text;
        ModelDocument doc;
        FillForeign(doc);
        const ModelReadResult res = ReadModelLines(lines, doc, {"bad.mq3", true});
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.message, "不能打开文件");
        if (c.line != 0) {
            EXPECT_NE(res.detail.find("bad.mq3，第 " + std::to_string(c.line + 1) + " 行"), std::string::npos) << res.detail;
        }
        EXPECT_TRUE(res.documentName.empty());
        EXPECT_EQ(doc.table().moleculeCount, 0);
        EXPECT_EQ(doc.store().count, 0);
    }
    // Every cut of the file ends too early.
    for (size_t keep : {size_t{0}, size_t{1}, size_t{30}, kMolecules, kRecords + 20, kLibrary, good.size() - 1}) {
        ModelDocument doc;
        FillForeign(doc);
        // The cuts fall before, between and inside the blocks, the last one dropping a single line
        // from the end. The molecule count must be 0 even for cuts that come after records were
        // already read, so a failed load leaves no partial model.
        const ModelReadResult res =
            ReadModelLines(std::vector<std::string>(good.begin(), good.begin() + static_cast<long>(keep)), doc, {});
        EXPECT_EQ(res.status, ModelReadStatus::BadFormat) << keep << " lines";
        EXPECT_EQ(doc.table().moleculeCount, 0);
    }
}

TEST(ModelFileReader, VersionWarningIsReportedEvenWhenTheFileLaterFails)
{
    std::vector<std::string> lines = EmptyModelLines();
    lines[1] = "2";
    lines.pop_back();
    ModelDocument doc;
    const ModelReadResult res = ReadModelLines(lines, doc, {});
    EXPECT_TRUE(res.versionMismatch);
    EXPECT_EQ(res.status, ModelReadStatus::BadFormat);
}

// The second member of the source argument decides whether the name is kept: with false,
// documentName stays empty although the read succeeds. ReadModelFile uses its path as the name,
// but a file that cannot be opened leaves it empty.
TEST(ModelFileReader, PlayerReadKeepsNoNameAndFileReadTakesThePath)
{
    std::string bytes;
    ASSERT_TRUE(ModelToBytes(ModelDocument{}, bytes).ok());
    ModelDocument doc;
    EXPECT_EQ(ReadModelBytes(bytes, doc, {"player", false}).documentName, "");

    ModelDocument other;
    const ModelReadResult missing = ReadModelFile("/nonexistent/dir/model.mq3", other);
    EXPECT_EQ(missing.status, ModelReadStatus::Unreadable);
    EXPECT_EQ(missing.message, "不能打开文件");
    EXPECT_TRUE(missing.documentName.empty());

    // Bytes that are not code page 936 text.
    EXPECT_EQ(ReadModelBytes(std::string("2107\r\n\x81\r\n"), doc, {}).status, ModelReadStatus::Unreadable);
}

TEST(ModelFileZoom, StoredScaleDecidesTheZoomButtons)
{
    using B = ButtonChange;
    // Above 5 the first button is disabled, at 0.05 the second, and the other one keeps its state.
    // From 0.1 up to 4.99 both are enabled. Exactly 5.0 is a case of its own that changes neither
    // button, so turning the comparison at 5 into an inclusive one would break a row here.
    const struct {
        float scale;
        ZoomButtons expected;
    } kCases[] = {
        {6.0f, {B::Disable, B::Keep}}, {5.05f, {B::Disable, B::Keep}}, {0.05f, {B::Keep, B::Disable}},
        {5.0f, {B::Keep, B::Keep}},    {1.0f, {B::Enable, B::Enable}}, {0.1f, {B::Enable, B::Enable}},
        {4.99f, {B::Enable, B::Enable}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ZoomButtonsForScale(c.scale), c.expected) << c.scale;
        // And the reader reports the same from line 8.
        std::vector<std::string> lines = EmptyModelLines();
        lines[7] = platform::FormatFloat(c.scale);
        ModelDocument doc;
        EXPECT_EQ(ReadModelLines(lines, doc, {}).zoom, c.expected) << c.scale;
    }
}

// ---- Hand-written files -------------------------------------------------------

TEST(ModelFileFixtures, HandWrittenFilesGiveTheirOutcome)
{
    // The fixtures are read from disk through ReadModelFile, so decoding and line splitting are
    // tested together with the parsing. In refused rows the zeros in the last two columns mean
    // that the earlier content is gone.
    const struct {
        const char* file;
        ModelReadStatus status;
        bool versionMismatch;
        int molecules;
        int records; // of molecule 1
    } kCases[] = {
        {"empty.mq3", ModelReadStatus::Ok, false, 0, 0},
        {"methane.mq3", ModelReadStatus::Ok, false, 1, 1},
        {"deleted-record.mq3", ModelReadStatus::Ok, false, 1, 3},
        {"version2.mq3", ModelReadStatus::Ok, true, 1, 1},
        {"tiny-real.mq3", ModelReadStatus::Ok, false, 1, 1}, // reals too small for a double read as 0
        {"bad-magic.mq3", ModelReadStatus::WrongMagic, false, 0, 0},
        {"truncated.mq3", ModelReadStatus::BadFormat, false, 0, 0},
        {"too-many-molecules.mq3", ModelReadStatus::OverCapacity, false, 0, 0},
        {"too-many-records.mq3", ModelReadStatus::OverCapacity, false, 0, 0},
        {"too-many-structures.mq3", ModelReadStatus::OverCapacity, false, 0, 0},
        {"too-many-atoms.mq3", ModelReadStatus::OverCapacity, false, 0, 0},
        {"negative-count.mq3", ModelReadStatus::OverCapacity, false, 0, 0},
        {"long-name.mq3", ModelReadStatus::OverCapacity, false, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        ModelDocument doc;
        FillForeign(doc);
        const ModelReadResult res = ReadModelFile(FixturePath(c.file), doc);
        EXPECT_EQ(res.status, c.status) << res.detail;
        EXPECT_EQ(res.versionMismatch, c.versionMismatch);
        // A message appears only when the read is refused. version2.mq3 therefore has an empty
        // message even though its mismatch flag is set.
        EXPECT_EQ(res.message.empty(), c.status == ModelReadStatus::Ok);
        EXPECT_EQ(res.documentName.empty(), c.status != ModelReadStatus::Ok);
        EXPECT_EQ(doc.table().moleculeCount, c.molecules);
        // The record count is compared only if a molecule was loaded; for refused files the column
        // is just a filler.
        if (c.molecules > 0) {
            EXPECT_EQ(doc.table().molecules[0].recordCount, c.records);
        }
        // Holds for the successful rows too: FillForeign left two structures behind, so a load
        // must replace the library even when the file contains none.
        EXPECT_EQ(doc.store().count, 0);
    }
}

// Checks that values end up in the right fields, then that saving gives back the file byte for
// byte. The second part works only while the fixture is written exactly as the writer would write
// it, including the digits of its reals.
TEST(ModelFileFixtures, MethaneReadsItsValuesAndSavesToTheSameBytes)
{
    ModelDocument doc;
    const std::string path = FixturePath("methane.mq3");
    ASSERT_TRUE(ReadModelFile(path, doc).ok());
    const AtomRecord& c = doc.table().molecules[0].records[0];
    EXPECT_EQ(FieldText(c.name), "C1AAA");
    EXPECT_EQ(c.slotCount, 4);
    const char* hydrogens[4] = {"H1AAB", "H1AAC", "H1AAD", "H1AAE"};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(c.slots[s].element, kHydrogen);
        EXPECT_EQ(FieldText(c.slots[s].neighbourName), hydrogens[s]);
        EXPECT_EQ(c.slots[s].bondOrder, kSingle);
        const Vec3& d = c.slots[s].direction;
        // Directions are unit vectors, so the squares add up to 1; the tolerance allows for float
        // rounding in the stored components.
        EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0, 1e-6);
    }
    // The first hydrogen lies 10.7 along a cube diagonal, whose components are equal, so each has
    // the size 10.7 / sqrt(3), about 6.178.
    EXPECT_FLOAT_EQ(c.slots[0].neighbourPosition.x, 10.7f / std::sqrt(3.0f));
    EXPECT_EQ(doc.display.nitrogen.b, 1.0f); // the first colour triple is nitrogen's
    EXPECT_EQ(doc.display.carbon.r, 0.25f);

    std::string bytes;
    ASSERT_TRUE(ModelToBytes(doc, bytes).ok());
    EXPECT_EQ(bytes, ReadBytes(path));

    ModelDocument deleted;
    ASSERT_TRUE(ReadModelFile(FixturePath("deleted-record.mq3"), deleted).ok());
    EXPECT_EQ(deleted.table().molecules[0].records[1].index, -1);
    EXPECT_EQ(deleted.table().molecules[0].records[2].index, 2);
}

// Dirties entries deep in the tables and then looks at them after the reset, to tell clearing the
// storage from merely setting the counts to 0.
TEST(ModelFileReset, ModelResetClearsTablesAndViewButKeepsSettings)
{
    ModelDocument doc;
    RandomModel(3).Fill(doc);
    // The counts drawn by Fill could be too small, so they are forced to cover record 4 and atom
    // 1, the entries inspected below.
    doc.table().moleculeCount = 2;
    doc.table().molecules[0].recordCount = 5;
    doc.table().molecules[0].records[4].marks[0] = 1;
    doc.store().count = 1;
    doc.store().structures[0].atomCount = 2;
    doc.store().structures[0].atoms[1].reserved[5] = 9;
    const ModelView viewBefore = doc.view;
    const int32_t itemsBefore = doc.libraryItemCount;

    ResetModelDocument(doc);
    EXPECT_EQ(doc.table().moleculeCount, 0);
    EXPECT_EQ(doc.table().molecules[0].recordCount, 0);
    // Reads past the molecule's count, which is now 0, but still inside the fixed array. Records
    // must return to index -1 and zeroed fields, so that nothing old shows up when the table grows
    // again.
    const AtomRecord& rec = doc.table().molecules[0].records[4];
    EXPECT_EQ(rec.index, -1);
    EXPECT_EQ(rec.name[0], '\0');
    EXPECT_EQ(rec.marks[0], 0);
    EXPECT_EQ(rec.slots[3].element, 0);
    EXPECT_EQ(rec.slots[3].direction.y, 0);
    EXPECT_EQ(doc.store().count, 0);
    EXPECT_EQ(doc.store().structures[0].atoms[1].name, "0");
    EXPECT_EQ(doc.store().structures[0].atoms[1].x, 0);
    // The library is cleared only in part: names go to "0" and coordinates to 0, while the
    // reserved integers and the structure's own atomCount keep their values. After a reset only
    // store().count says what is in use, so code must not trust atomCount of a structure beyond
    // it.
    EXPECT_EQ(doc.store().structures[0].atoms[1].reserved[5], 9);
    EXPECT_EQ(doc.store().structures[0].atomCount, 2);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(doc.view.rotation[k], 0);
        EXPECT_EQ(doc.view.scale[k], 1);
        // savedRotation outlives the reset, unlike rotation and scale, and so does
        // libraryItemCount below. Replacing the whole view with a new ModelView would lose it.
        EXPECT_SAME_FLOAT(doc.view.savedRotation[k], viewBefore.savedRotation[k]);
    }
    EXPECT_EQ(doc.libraryItemCount, itemsBefore);
}

} // namespace
} // namespace tesmora
