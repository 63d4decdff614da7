// Models, attached executables and scratch folders for the player tests.
#pragma once

#include "modelfile/AttachedModel.h"
#include "modelfile/ModelFile.h"
#include "molecule/Attach.h"
#include "molecule/NewMolecule.h"
#include "platform/TextLines.h"
#include "support/TestFiles.h"
#include "support/TextFileLines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tesmora::playertest {

// Scratch folders and whole-file reads and writes come from the shared kit.
struct ScratchDir : test::ScratchDir {
    ScratchDir() : test::ScratchDir("player") {}
};
inline std::string ReadAll(const std::string& path) { return test::ReadBytes(path); }
inline void WriteAll(const std::string& path, const std::string& bytes) { test::WriteBytes(path, bytes); }

// Molecule n (1-based) at `at`: a methane whose first hydrogen became a
// methyl group (ethane) and whose second a hydroxyl (ethanol), built by the
// structure engine as the builder's tools do.
inline void AddEthanol(MoleculeTable& t, int n, Vec3 at)
{
    Molecule& mol = t.molecules[n - 1];
    ASSERT_TRUE(NewMethane(at.x, at.y, at.z, mol.records, 0, n));
    mol.recordCount = 1;
    t.moleculeCount = std::max(t.moleculeCount, n);
    mol.records[0].slots[0].marks[0] = 1;
    ASSERT_TRUE(AttachGroup(mol, n, kGroupMethyl, 0));
    mol.records[0].slots[1].marks[0] = 1;
    ASSERT_TRUE(AttachGroup(mol, n, kGroupHydroxyl, 0));
}

// A methane with an amino group (methylamine) as molecule n.
inline void AddMethylamine(MoleculeTable& t, int n, Vec3 at)
{
    Molecule& mol = t.molecules[n - 1];
    ASSERT_TRUE(NewMethane(at.x, at.y, at.z, mol.records, 0, n));
    mol.recordCount = 1;
    t.moleculeCount = std::max(t.moleculeCount, n);
    mol.records[0].slots[0].marks[0] = 1;
    ASSERT_TRUE(AttachGroup(mol, n, kGroupAmino, 0));
}

inline std::string ModelBytes(const ModelDocument& doc)
{
    std::string bytes;
    EXPECT_TRUE(ModelToBytes(doc, bytes).ok());
    return bytes;
}

// The file's lines with line `index` (0-based) replaced.
inline std::string WithLine(const std::string& bytes, size_t index, const std::string& text)
{
    platform::TextLines lines;
    lines.lines = test::LinesOf(bytes);
    EXPECT_LT(index, lines.lines.size());
    lines.lines[index] = text;
    std::string out;
    EXPECT_TRUE(lines.ToBytes(out).ok());
    return out;
}

// Bytes standing in for the player program in front of an attachment.
inline std::string FakeProgram() { return std::string("\x7f" "ELF", 4) + std::string(4096, '\x5a'); }

} // namespace tesmora::playertest
