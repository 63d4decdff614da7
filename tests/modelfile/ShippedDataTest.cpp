// The data files molforge ships beside itself: every example model in
// "三维例子" opens cleanly, and every structure in "模型" loads into the
// model library.
#include "modelfile/LibraryFiles.h"
#include "modelfile/ModelFile.h"
#include "molecule/Invariants.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tesmora {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;

std::vector<std::string> FilesIn(const char* folder)
{
    std::vector<std::string> paths;
    const fs::path dir = fs::path(TESMORA_SHIPPED_DATA_DIR) / folder;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file())
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(ShippedData, ExampleModelsOpenWithConsistentMolecules)
{
    const std::vector<std::string> paths = FilesIn("三维例子");
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fs::path(path).extension(), ".mq3");
        ModelDocument doc;
        const ModelReadResult r = ReadModelFile(path, doc);
        ASSERT_TRUE(r.ok()) << r.detail;
        EXPECT_FALSE(r.versionMismatch);
        ASSERT_GT(doc.table().moleculeCount, 0);
        for (int m = 1; m <= doc.table().moleculeCount; ++m) {
            std::string why;
            EXPECT_TRUE(CheckMoleculeInvariants(doc.table().molecules[m - 1], m, &why)) << "molecule " << m << ": "
                                                                                        << why;
        }
        // The file is exactly what the writer makes of what it holds.
        std::string bytes;
        ASSERT_TRUE(ModelToBytes(doc, bytes).ok());
        EXPECT_TRUE(bytes == ReadBytes(path)) << "not in the writer's form";
    }
}

// Each structure loads on its own with its bonds between its atoms, and all
// of them together (the library shows up to four at once).
TEST(ShippedData, LibraryStructuresLoad)
{
    const std::vector<std::string> paths = FilesIn(kLibraryFolderName);
    ASSERT_FALSE(paths.empty());
    auto store = std::make_unique<LibraryStore>();
    int32_t items = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(LibraryStructureFileHasMagic(path));
        const LibraryLoadResult r = LoadLibraryStructures({path}, *store, items);
        ASSERT_TRUE(r.ok()) << r.detail;
        ASSERT_EQ(store->count, 1);
        const ShowStruct& s = store->structures[0];
        EXPECT_FALSE(s.name.empty());
        ASSERT_GT(s.atomCount, 0);
        auto onAtom = [&s](float x, float y, float z) {
            for (int a = 0; a < s.atomCount; ++a)
                if (std::hypot(s.atoms[a].x - x, s.atoms[a].y - y, s.atoms[a].z - z) < 0.01f)
                    return true;
            return false;
        };
        for (int b = 0; b < s.bondCount; ++b) {
            const LibraryBond& bond = s.bonds[b];
            EXPECT_TRUE(onAtom(bond.x1, bond.y1, bond.z1) && onAtom(bond.x2, bond.y2, bond.z2)) << "bond " << b;
        }
    }
    if (paths.size() <= kMaxLibraryStructures) {
        const LibraryLoadResult r = LoadLibraryStructures(paths, *store, items);
        EXPECT_TRUE(r.ok()) << r.detail;
        EXPECT_EQ(store->count, static_cast<int32_t>(paths.size()));
    }
}

} // namespace
} // namespace tesmora
