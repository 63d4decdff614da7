// Library structure files: reading with the x4 scaling, the structure colour
// on every bond, refusals, and the side-by-side arrangement.
#include <memory>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "modelfile/LibraryFiles.h"
#include "modelfile/ModelDocument.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"
#include "support/TextFileLines.h"

namespace tesmora {
namespace {

using test::ScratchDir;

// Writes small structure files and checks what LoadLibraryStructures makes of them: lengths times
// four, structures moved apart when there are several, and a stop at the first file it refuses.
// WriteStructure turns FileAtom lists into files, and the fixture holds the store and the item
// count that the loads fill. Loads within one test reuse that store, so the tests also show that a
// new load replaces the earlier one. Expected positions are the file's coordinates times four plus
// the structure's move.
struct FileAtom {
    const char* name;
    float x, y, z;
};

// Writes a structure file (code page 936, CR LF) with the given atoms and
// one bond between the first two atoms (or none).
std::string WriteStructure(const ScratchDir& dir, const std::string& file, const std::string& name,
                           const std::vector<FileAtom>& atoms, int bonds = -1, const char* magic = "2107")
{
    using platform::FormatFloat;
    platform::TextLines t;
    // A negative count asks for the default, one bond if there are two atoms to join. A caller
    // that passes a positive count must give at least two atoms, because the bond loop reads
    // atoms[0] and atoms[1].
    if (bonds < 0)
        bonds = atoms.size() >= 2 ? 1 : 0;
    t.Add(magic);
    t.Add(name);
    t.Add(std::to_string(atoms.size()));
    t.Add(std::to_string(bonds));
    // These three values are the structure's colour. Bonds have no colour lines of their own in
    // the file, and the first test finds this one on its bond.
    t.Add("0.5");
    t.Add("0.25");
    t.Add("1");
    // An atom takes nine lines, a bond seven: its name and two end points. The reader has no other
    // marks to go by, so the order and number of lines must match what it expects.
    for (const FileAtom& a : atoms) {
        t.Add(a.name);
        t.Add("0.4");  // space-filling radius
        t.Add("0.25"); // ball radius
        t.Add("0.1");
        t.Add("0.2");
        t.Add("0.3");
        t.Add(FormatFloat(a.x));
        t.Add(FormatFloat(a.y));
        t.Add(FormatFloat(a.z));
    }
    for (int i = 0; i < bonds; ++i) {
        t.Add("键" + std::to_string(i));
        for (float v : {atoms[0].x, atoms[0].y, atoms[0].z, atoms[1].x, atoms[1].y, atoms[1].z})
            t.Add(FormatFloat(v));
    }
    const std::string path = dir / file;
    EXPECT_TRUE(t.Save(path).ok());
    return path;
}

// The test framework makes a new fixture for each test, so every test starts with a fresh store.
// The -7 is a count no load can produce, which makes an untouched value recognisable.
struct LibraryFixture : ::testing::Test {
    ScratchDir dir;
    std::unique_ptr<LibraryStore> store = std::make_unique<LibraryStore>();
    int32_t items = -7;
};

using ModelFileLibrary = LibraryFixture;

TEST_F(ModelFileLibrary, OneFileLoadsAtFourTimesItsLengthsAndDoesNotMove)
{
    const std::string path =
        WriteStructure(dir, "water", "水", {{"O", 0.25f, -0.5f, 1}, {"H", 1.5f, 0, -0.125f}, {"H", -1, 0.75f, 0}});
    const LibraryLoadResult res = LoadLibraryStructures({path}, *store, items);
    ASSERT_TRUE(res.ok()) << res.detail;
    EXPECT_TRUE(res.showProgress);
    EXPECT_TRUE(res.message.empty());
    ASSERT_EQ(store->count, 1);
    // The count adds atoms and bonds, here three and one.
    EXPECT_EQ(items, 3 + 1);

    const ShowStruct& st = store->structures[0];
    EXPECT_EQ(st.name, "水");
    ASSERT_EQ(st.atomCount, 3);
    ASSERT_EQ(st.bondCount, 1);
    const LibraryAtom& o = st.atoms[0];
    EXPECT_EQ(o.name, "O");
    // Multiplying a float by 4 only changes its exponent, so exact comparison is sound here and
    // for the coordinates.
    EXPECT_EQ(o.spaceFillingRadius, 0.4f * 4);
    EXPECT_EQ(o.ballRadius, 1.0f);
    EXPECT_EQ(o.r, 0.1f); // colours as read
    EXPECT_EQ(o.g, 0.2f);
    EXPECT_EQ(o.b, 0.3f);
    EXPECT_EQ(o.x, 1.0f);
    EXPECT_EQ(o.y, -2.0f);
    EXPECT_EQ(o.z, 4.0f);
    EXPECT_EQ(st.atoms[1].z, -0.5f);

    const LibraryBond& b = st.bonds[0];
    EXPECT_EQ(b.name, "键0");
    EXPECT_EQ(b.x1, 1.0f);
    EXPECT_EQ(b.y1, -2.0f);
    EXPECT_EQ(b.z1, 4.0f);
    // The bond's second end is the first H atom: 1.5 * 4 = 6 in x and -0.125 * 4 = -0.5 in z.
    EXPECT_EQ(b.x2, 6.0f);
    EXPECT_EQ(b.z2, -0.5f);
    EXPECT_EQ(b.r, 0.5f); // the structure's colour
    EXPECT_EQ(b.g, 0.25f);
    EXPECT_EQ(b.b, 1.0f);
    // The file has no line for a bond's radius; the loader sets this value, and it is not
    // multiplied by four.
    EXPECT_EQ(b.radius, 0.22f);
}

// Structure 0 goes left and structure 1 right, each by its own width plus 0.5. Bonds store their
// own end points, not references to atoms, so they have to be moved along and are checked
// separately.
TEST_F(ModelFileLibrary, TwoStructuresMoveApartByTheirWidthsPlusAHalf)
{
    // Atoms all at x = 0: each extent is 0, so the structures move by -0.5 and +0.5.
    const std::string a = WriteStructure(dir, "a", "A", {{"C", 0, 1, 2}, {"C", 0, -1, 3}});
    const std::string b = WriteStructure(dir, "b", "B", {{"C", 0, 0, 0}});
    ASSERT_TRUE(LoadLibraryStructures({a, b}, *store, items).ok());
    ASSERT_EQ(store->count, 2);
    EXPECT_EQ(store->structures[0].atoms[0].x, -0.5f);
    EXPECT_EQ(store->structures[0].atoms[1].x, -0.5f);
    EXPECT_EQ(store->structures[0].bonds[0].x1, -0.5f);
    EXPECT_EQ(store->structures[0].bonds[0].x2, -0.5f);
    EXPECT_EQ(store->structures[1].atoms[0].x, 0.5f);
    EXPECT_EQ(store->structures[0].atoms[0].y, 4.0f); // y and z stay
    EXPECT_EQ(store->structures[0].bonds[0].y2, -4.0f);
    EXPECT_EQ(store->structures[0].atoms[1].z, 12.0f);
    // The count is not a total: structure b has one atom and no bond, although a brought two atoms
    // and a bond.
    EXPECT_EQ(items, 1); // the last structure read

    // A span of -2..3 in the file is -8..12 loaded; as structure 0 it moves by -20.5.
    const std::string wide = WriteStructure(dir, "wide", "W", {{"C", -2, 0, 0}, {"C", 3, 0, 0}});
    // The store still holds moved positions from the round before. If widths or moves carried
    // over, the second round would miss -28.5 and -8.5.
    for (int round = 0; round < 2; ++round) { // the same files twice give the same placement
        ASSERT_TRUE(LoadLibraryStructures({wide, b}, *store, items).ok());
        EXPECT_EQ(store->structures[0].atoms[0].x, -8.0f - 20.5f);
        EXPECT_EQ(store->structures[0].atoms[1].x, 12.0f - 20.5f);
        EXPECT_EQ(store->structures[0].bonds[0].x2, 12.0f - 20.5f);
        EXPECT_EQ(store->structures[1].atoms[0].x, 0.5f);
    }
}

TEST_F(ModelFileLibrary, ThreeOrFourStructuresFormATwoByTwoGrid)
{
    // Every structure spans 0..4 in x and 0..8 in y after loading.
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(WriteStructure(dir, "s" + std::to_string(i), "S", {{"C", 1, 2, 0}, {"H", 0, 0, 0}}));

    ASSERT_TRUE(LoadLibraryStructures({paths[0], paths[1], paths[2]}, *store, items).ok());
    ASSERT_EQ(store->count, 3);
    const struct {
        // Each structure moves by 4 + 0.5 in x and 8 + 0.5 in y. The first goes left and down, the
        // second right and down, the third left and up, so the atom lands at (-0.5, -0.5), (8.5,
        // -0.5) and (-0.5, 16.5).
        float x, y; // where the atom at (4, 8) lands
    } kThree[] = {{4 - 4.5f, 8 - 8.5f}, {4 + 4.5f, 8 - 8.5f}, {4 - 4.5f, 8 + 8.5f}};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(store->structures[s].atoms[0].x, kThree[s].x) << s;
        EXPECT_EQ(store->structures[s].atoms[0].y, kThree[s].y) << s;
        EXPECT_EQ(store->structures[s].bonds[0].y1, kThree[s].y) << s;
    }
    // Structure 2 sits in the upper-left quarter; nothing is upper right.
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < 2; ++i) {
            const LibraryAtom& a = store->structures[s].atoms[i];
            EXPECT_FALSE(a.x > 0 && a.y > 0) << s;
        }
    }
    EXPECT_LT(store->structures[2].atoms[1].x, 0);
    EXPECT_GT(store->structures[2].atoms[1].y, 0);

    ASSERT_TRUE(LoadLibraryStructures(paths, *store, items).ok());
    // The fourth structure takes the quarter that stayed empty with three, moving right and up to
    // (8.5, 16.5).
    EXPECT_EQ(store->structures[3].atoms[0].x, 4 + 4.5f);
    EXPECT_EQ(store->structures[3].atoms[0].y, 8 + 8.5f);
    EXPECT_EQ(store->structures[3].bonds[0].x2, 0 + 4.5f);
}

TEST_F(ModelFileLibrary, AFailingFileKeepsTheStructuresReadBeforeIt)
{
    const std::string good = WriteStructure(dir, "good", "G", {{"C", 1, 0, 0}, {"C", 2, 0, 0}});
    std::vector<FileAtom> many(kMaxLibraryItems + 1, FileAtom{"C", 0, 0, 0});
    const std::string tooManyAtoms = WriteStructure(dir, "atoms", "big", many, 0);
    // All 2001 bonds are really written, so the file is refused for its size and not for missing
    // lines. The atom case likewise has no bonds, which leaves one limit at work in each.
    const std::string tooManyBonds = WriteStructure(dir, "bonds", "big", {{"C", 0, 0, 0}, {"C", 1, 1, 1}}, 2001);
    const std::string wrongMagic = WriteStructure(dir, "magic", "M", {{"C", 0, 0, 0}}, 0, "2108");
    const std::string truncated = [&] {
        platform::TextLines t;
        t.lines = test::FileLines(good);
        // Cuts the last two coordinates of the only bond, while the header still promises that
        // bond.
        t.lines.resize(t.lines.size() - 2);
        EXPECT_TRUE(t.Save(dir / "cut").ok());
        return dir / "cut";
    }();
    const struct {
        std::string path;
        LibraryLoadStatus status;
        const char* message;
    } kCases[] = {
        {tooManyAtoms, LibraryLoadStatus::TooLarge, "文件的格式不正确，无法打开"},
        {tooManyBonds, LibraryLoadStatus::TooLarge, "文件的格式不正确，无法打开"},
        {truncated, LibraryLoadStatus::BadFormat, "文件的格式不正确，无法打开"},
        {wrongMagic, LibraryLoadStatus::WrongMagic, ""}, // stops silently
        {dir / "missing", LibraryLoadStatus::Unreadable, "不能打开文件"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        items = -7;
        // The refused file stands between two good ones. failedPath counts from zero, and a store
        // count of 1 shows that the third file was not loaded after the stop.
        const LibraryLoadResult res = LoadLibraryStructures({good, c.path, good}, *store, items);
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.failedPath, 1);
        EXPECT_EQ(res.message, c.message);
        EXPECT_FALSE(res.showProgress);
        ASSERT_EQ(store->count, 1);
        // Two atoms and one bond of the good file; the refused file does not change the count.
        EXPECT_EQ(items, 3);
        // No arrangement after a stopped load: the first structure stays put.
        EXPECT_EQ(store->structures[0].atoms[0].x, 4.0f);
        EXPECT_EQ(store->structures[1].atomCount, 0); // the refused file left nothing counted
    }

    // The same file alone at the start: nothing is loaded, nothing changed.
    items = -7;
    const LibraryLoadResult res = LoadLibraryStructures({tooManyAtoms}, *store, items);
    EXPECT_EQ(res.status, LibraryLoadStatus::TooLarge);
    // The loop above left one structure in the store, so 0 shows that a load empties it even when
    // its first file is refused. The item count, in contrast, keeps its old value.
    EXPECT_EQ(store->count, 0);
    EXPECT_EQ(items, -7);

    // A structure of exactly 2000 atoms fits.
    many.pop_back();
    const std::string full = WriteStructure(dir, "full", "full", many, 0);
    ASSERT_TRUE(LoadLibraryStructures({full}, *store, items).ok());
    EXPECT_EQ(store->structures[0].atomCount, kMaxLibraryItems);
}

TEST_F(ModelFileLibrary, DialogCheckLooksForTheMagicNumber)
{
    // The check answers with a plain yes or no: another number and a file that does not exist both
    // give false.
    EXPECT_TRUE(LibraryStructureFileHasMagic(WriteStructure(dir, "ok", "A", {{"C", 0, 0, 0}})));
    EXPECT_FALSE(LibraryStructureFileHasMagic(WriteStructure(dir, "no", "A", {{"C", 0, 0, 0}}, 0, "2106")));
    EXPECT_FALSE(LibraryStructureFileHasMagic(dir / "absent"));
}

TEST_F(ModelFileLibrary, ResetClearsInUseItemsAndKeepsReservedIntegers)
{
    store->count = 1;
    // The reference stays usable after the reset, because the store is cleared in place.
    ShowStruct& st = store->structures[0];
    st.atomCount = 1;
    st.bondCount = 1;
    st.atoms[0] = {"O", 1, 2, 3, 4, 5, 6, 7, 8, {}};
    st.atoms[0].reserved[0] = 5;
    st.bonds[0].name = "b";
    st.bonds[0].radius = 0.22f;
    // Set outside the atom count of 1, to show that the reset goes by the counts and leaves later
    // entries as they are.
    st.atoms[1].name = "beyond the count";
    ResetLibraryStore(*store);
    EXPECT_EQ(store->count, 0);
    // A cleared name is the text "0", not an empty string.
    EXPECT_EQ(st.atoms[0].name, "0");
    EXPECT_EQ(st.atoms[0].ballRadius, 0);
    EXPECT_EQ(st.atoms[0].b, 0);
    EXPECT_EQ(st.atoms[0].reserved[0], 5);
    EXPECT_EQ(st.bonds[0].name, "0");
    EXPECT_EQ(st.bonds[0].radius, 0);
    EXPECT_EQ(st.atoms[1].name, "beyond the count");
    // The structure keeps its own atom count; only the store's count of 0 says that it is no
    // longer in use.
    EXPECT_EQ(st.atomCount, 1);
}

} // namespace
} // namespace tesmora
