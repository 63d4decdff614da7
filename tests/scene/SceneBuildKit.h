// Test kit of the display-model builders: a window's worth of build state
// (molecule table, library store, scene store, scene, settings), queries over
// the built objects, and literal molecule tables for the cases the structure
// engine does not make (or cannot make yet).
#pragma once

#include "molecule/MoleculeTestKit.h"
#include "molecule/Names.h"
#include "scene/BuildScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tesmora::scenekit {

using testkit::Near3;
using testkit::Str;

struct BuildEnv {
    testkit::MoleculeWorkbench bench;
    // The library store is large; it is made only for tests that fill it.
    std::unique_ptr<LibraryStore> libraryStore;
    LibraryStore& library()
    {
        if (!libraryStore)
            libraryStore = std::make_unique<LibraryStore>();
        return *libraryStore;
    }
    SceneStore store;
    TSence scene{800, 600};
    DisplaySettings settings;
    int modelKind = kBallAndStick;
    uint8_t ballStickType = kBallStickTypeI;
    SymbolStyle symbolStyle;
    LabelFont labelFont;
    int libraryItemCount = 0;
    LibraryProgress progress;

    MoleculeTable& table() { return bench.table(); }
    Molecule& molecule(int number) { return bench.molecule(number); }

    SceneBuildContext Context()
    {
        static const LibraryStore kNoLibrary;
        return SceneBuildContext{store,     scene,         bench.table(), libraryStore ? *libraryStore : kNoLibrary,
                                 settings,  modelKind,     ballStickType, symbolStyle,
                                 labelFont, libraryItemCount, progress};
    }

    std::vector<const TOGLObject*> Objects(int kind = -1) const
    {
        std::vector<const TOGLObject*> out;
        for (const auto& obj : store.SceneObjects)
            if (kind < 0 || obj->Kind == kind)
                out.push_back(obj.get());
        return out;
    }
    std::vector<const TOGLObject*> Named(std::string_view name, int kind = -1) const
    {
        std::vector<const TOGLObject*> out;
        for (const TOGLObject* obj : Objects(kind))
            if (obj->NameView() == name)
                out.push_back(obj);
        return out;
    }
};

// The window's copy-back of a built scene, first step: every named sphere's
// centre into the records and slots of that name, in every molecule.
inline void CopySphereCentres(const SceneStore& store, MoleculeTable& t)
{
    for (const auto& o : store.SceneObjects) {
        if (!o || o->Kind != kSphereObject || o->Name[0] == 0)
            continue;
        const Vec3 p{o->Vertices[0].x, o->Vertices[0].y, o->Vertices[0].z};
        for (int m = 0; m < t.moleculeCount; ++m)
            for (int r = 0; r < t.molecules[m].recordCount; ++r) {
                AtomRecord& rec = t.molecules[m].records[r];
                if (SameName(rec.name, o->NameView()))
                    rec.position = p;
                for (NeighbourSlot& s : rec.slots)
                    if (SameName(s.neighbourName, o->NameView()))
                        s.neighbourPosition = p;
            }
    }
}

inline Vec3 V0(const TOGLObject& obj) { return {obj.Vertices[0].x, obj.Vertices[0].y, obj.Vertices[0].z}; }
inline Vec3 V1(const TOGLObject& obj) { return {obj.Vertices[1].x, obj.Vertices[1].y, obj.Vertices[1].z}; }
inline Vec3 Rgb3(const Rgb& c) { return {c.r, c.g, c.b}; }
inline Vec3 Colour3(const TOGLObject& obj) { return {obj.Color.r, obj.Color.g, obj.Color.b}; }
inline float Dist(Vec3 a, Vec3 b) { return Length(a - b); }

// Every float a scene object carries is finite.
inline bool AllFinite(const TOGLObject& o)
{
    std::vector<float> v{o.Height, o.BaseRadius, o.TopRadius, o.Slices, o.Stacks, o.InnerRadius, o.OuterRadius,
                         o.Loops, o.Radius, o.OrientAngleA, o.OrientAngleB, o.OrientAngle, o.OrientAxis.x,
                         o.OrientAxis.y, o.OrientAxis.z, o.Size, o.Color.r, o.Color.g, o.Color.b};
    for (int i = 0; i < TOGLObject::kMaxVertices; ++i)
        v.insert(v.end(), {o.Vertices[i].x, o.Vertices[i].y, o.Vertices[i].z});
    for (int i = 0; i < TOGLObject::kRingPoints; ++i)
        v.insert(v.end(), {o.RingPoints.x[i], o.RingPoints.y[i], o.RingPoints.z[i]});
    return std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
}

// What identifies a built object for comparing two scenes.
inline std::string Describe(const TOGLObject& o)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%d %s v(%g %g %g)(%g %g %g) r%g h%g b%g t%g i%g o%g s%g c(%g %g %g) a(%g %g %g) z%g",
                  int(o.Kind), std::string(o.NameView()).c_str(), o.Vertices[0].x, o.Vertices[0].y, o.Vertices[0].z,
                  o.Vertices[1].x, o.Vertices[1].y, o.Vertices[1].z, o.Radius, o.Height, o.BaseRadius, o.TopRadius,
                  o.InnerRadius, o.OuterRadius, o.Slices, o.Color.r, o.Color.g, o.Color.b, o.OrientAngleA,
                  o.OrientAngleB, o.OrientAngle, o.Size);
    return buf;
}

// The whole built scene as text, items in order; checks that the scene's
// lists hold exactly the store's items in the same order.
inline std::vector<std::string> Snapshot(const BuildEnv& env)
{
    std::vector<std::string> out;
    EXPECT_EQ(env.scene.ObjectList.size(), env.store.SceneObjects.size());
    for (size_t i = 0; i < env.store.SceneObjects.size(); ++i) {
        if (i < env.scene.ObjectList.size()) {
            EXPECT_EQ(env.scene.ObjectList[i], env.store.SceneObjects[i].get()) << "object " << i;
        }
        out.push_back(Describe(*env.store.SceneObjects[i]));
    }
    EXPECT_EQ(env.scene.FlatTextList.size(), env.store.FlatTexts.size());
    for (const auto& t : env.store.FlatTexts)
        out.push_back("flat " + t->Text + " " + std::to_string(t->Position.x) + " " + std::to_string(t->Position.y) +
                      " " + std::to_string(t->Position.z));
    EXPECT_EQ(env.scene.SolidTextList.size(), env.store.SolidTexts.size());
    for (const auto& t : env.store.SolidTexts)
        out.push_back("solid " + t->Text + " " + std::to_string(t->Position.x) + " " + std::to_string(t->Position.y) +
                      " " + std::to_string(t->Position.z));
    return out;
}

// ---- Literal molecule tables ---------------------------------------------

inline void PutRecord(Molecule& m, int i, const char* name, Vec3 position)
{
    AtomRecord& r = m.records[i];
    r = AtomRecord{};
    r.index = i;
    r.slotCount = kSlotsPerRecord;
    SetName(r.name, name);
    r.position = position;
    m.recordCount = std::max<int32_t>(m.recordCount, i + 1);
}

inline void PutSlot(Molecule& m, int i, int s, int element, const char* name, Vec3 at, int order, const char* bond)
{
    FillSlot(m.records[i].slots[s], element, name, at, order, bond, UnitOrZero(at - m.records[i].position));
}

inline int ElementOfName(const char* name)
{
    switch (name[0]) {
    case 'C': return kCarbon;
    case 'O': return kOxygen;
    case 'N': return kNitrogen;
    case 'S': return kSulfur;
    default: return kHydrogen;
    }
}

// Joins records a and b through slot sa of a and slot sb of b.
inline void PutBond(Molecule& m, int a, int sa, int b, int sb, int order, const char* bond)
{
    PutSlot(m, a, sa, ElementOfName(m.records[b].name), m.records[b].name, m.records[b].position, order, bond);
    PutSlot(m, b, sb, ElementOfName(m.records[a].name), m.records[a].name, m.records[a].position, order, bond);
}

// Hydrogens on the free slots of a record, spread around `away` (a unit
// vector pointing away from the record's bonds), 10.7 from the atom.
inline void PutHydrogens(Molecule& m, int i, int firstSlot, int count, Vec3 away, int& serial, char digit)
{
    const Vec3 c = m.records[i].position;
    Vec3 side = UnitOrZero(Cross(away, std::fabs(away.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0}));
    for (int k = 0; k < count; ++k) {
        const Vec3 turned = RotateAboutDirection(away, {0, 0, 0}, side, float(k * 2.0943951));
        const Vec3 dir = count == 1 ? away : UnitOrZero(away * 0.334f + turned * 0.943f);
        char name[12], bond[12];
        std::snprintf(name, sizeof name, "H%cA%c%c", digit, 'A' + serial / 26, 'A' + serial % 26);
        std::snprintf(bond, sizeof bond, "BDH%c%c%c", 'A' + serial / 26, 'A' + serial % 26, digit);
        ++serial;
        PutSlot(m, i, firstSlot + k, kHydrogen, name, c + dir * 10.7f, kSingle, bond);
    }
}

// Ethane, ethene or ethyne as two carbon records along `axis` from `origin`.
inline void PutTwoCarbons(Molecule& m, int order, Vec3 origin = {0, 0, 0}, Vec3 axis = {1, 0, 0}, char digit = '1')
{
    const float length = order == kSingle ? 15.3f : order == kDouble ? 13.4f : 12.1f;
    const Vec3 u = UnitOrZero(axis);
    char c0[12], c1[12], bond[12];
    std::snprintf(c0, sizeof c0, "C%cAAA", digit);
    std::snprintf(c1, sizeof c1, "C%cAAB", digit);
    std::snprintf(bond, sizeof bond, "BDAAA%c", digit);
    PutRecord(m, 0, c0, origin);
    PutRecord(m, 1, c1, origin + u * length);
    PutBond(m, 0, 0, 1, 0, order, bond);
    int serial = 2;
    const int hydrogens = 4 - order;
    PutHydrogens(m, 0, 1, hydrogens, -u, serial, digit);
    PutHydrogens(m, 1, 1, hydrogens, u, serial, digit);
}

// The bond names of the live records of a molecule, each once.
inline std::vector<std::string> BondNames(const Molecule& m)
{
    std::vector<std::string> names;
    for (int i = 0; i < m.recordCount; ++i) {
        if (m.records[i].name[0] == 0)
            continue;
        for (const NeighbourSlot& s : m.records[i].slots)
            if (s.element != kEmpty && std::find(names.begin(), names.end(), Str(s.bondName)) == names.end())
                names.push_back(Str(s.bondName));
    }
    return names;
}

// Ethane, ethene or ethyne as molecule 1: a methane with a methyl, vinyl or
// ethynyl group attached by the structure engine.
inline void MakeTwoCarbons(BuildEnv& env, int order)
{
    const GroupKind group = order == kSingle ? kGroupMethyl : order == kDouble ? kGroupVinyl : kGroupEthynyl;
    const int n = env.bench.PlaceMethane(0, 0, 0);
    ASSERT_EQ(n, 1);
    ASSERT_TRUE(env.bench.Attach(n, group, testkit::SlotRef{0, 0}));
}

// The first slot (walk order) holding a bond of that order that is not a ring
// bond, as {record, slot}; {-1, -1} when there is none.
inline testkit::SlotRef FindBond(const Molecule& m, int order)
{
    for (int i = 0; i < m.recordCount; ++i)
        for (int s = 0; s < kSlotsPerRecord; ++s)
            if (m.records[i].name[0] && m.records[i].slots[s].element != kEmpty &&
                m.records[i].slots[s].bondOrder == order && m.records[i].slots[s].bondName[6] != '*')
                return {i, s};
    return {};
}

} // namespace tesmora::scenekit
