// The symbol model: a ring disk in every benzene ring, the element symbol of
// every atom point as a solid or flat label, and every bond as one, two or
// three coloured lines.
#include "scene/BuildSceneParts.h"

namespace tesmora {

using namespace build;

namespace {

// The label(s) of one atom point, as the symbol style asks.
void AddLabels(const SceneBuildContext& context, Vec3 at, const char* name)
{
    const LabelFont& f = context.labelFont;
    if (context.symbolStyle.solid) {
        TOTexts* text = context.store.NewSolidText(f.font, f.colour, f.font.Size, context.scene.LastMaterial);
        text->ApplyMaterial(context.scene.LastMaterial);
        text->Position = {at.x, at.y, at.z};
        text->Text = SymbolOf(name);
        context.scene.AddSolidText(text);
    }
    if (context.symbolStyle.flat) {
        TBTexts* text = context.store.NewFlatText(f.font, f.colour);
        text->Position = {at.x, at.y, at.z};
        text->Text = SymbolOf(name);
        context.scene.AddFlatText(text);
    }
}

TOGLObject* NewLine(const SceneBuildContext& context, Vec3 from, Vec3 to)
{
    TOGLObject* line = NewObject(context, kLineObject, from, to);
    line->SetShape(kLineObject, 0, 0, 0, context.settings.precision);
    line->Size = context.settings.lineWidth;
    return line;
}

void FinishLine(const SceneBuildContext& context, TOGLObject* line, const NeighbourSlot& slot)
{
    line->Color.a = 1;
    line->ApplyMaterial(context.scene.LastMaterial);
    line->SetName(NameOf(slot.bondName));
    context.scene.AddObject(line);
}

void AddBondLines(const SceneBuildContext& context, Vec3 p, const NeighbourSlot& slot)
{
    const DisplaySettings& s = context.settings;
    const Vec3 q = slot.neighbourPosition;
    const bool ring = IsRingBond(slot.bondName);

    TOGLObject* line = NewLine(context, p, q);
    if (slot.bondOrder == kSingle)
        SetColour(*line, s.singleBond);
    if (slot.bondOrder == kDouble && !ring) {
        SetColour(*line, s.doubleBond);
        FinishLine(context, line, slot);
        const DoubleBondSticks d = DoubleBondSegments(p, q, s.lineWidth);
        line = NewLine(context, d.f1, d.f2);
        SetColour(*line, s.doubleBond);
    }
    if (slot.bondOrder == kTriple) {
        SetColour(*line, s.tripleBond);
        FinishLine(context, line, slot);
        const DoubleBondSticks d = DoubleBondSegments(p, q, s.lineWidth);
        line = NewLine(context, d.f1, d.f2);
        SetColour(*line, s.tripleBond);
        FinishLine(context, line, slot);
        line = NewLine(context, d.g1, d.g2);
        SetColour(*line, s.tripleBond);
    }
    if (ring)
        SetColour(*line, s.benzeneBond);
    FinishLine(context, line, slot);
}

} // namespace

void BuildSymbolScene(const SceneBuildContext& context)
{
    MoleculeTable& table = context.molecules;
    const int molecules = MoleculesInUse(table);

    // Pass 1: ring disks; reads and sets no marks.
    for (int m = 0; m < molecules; ++m) {
        const Molecule& molecule = table.molecules[m];
        const int records = RecordsInUse(molecule);
        for (int j = 0; j < records;) {
            if (RingStartsAt(molecule, j)) {
                MakeRingDisk(context, molecule, j);
                j += 6;
            } else {
                ++j;
            }
        }
    }

    // Pass 2: atoms and bonds, with the same marking rules as the sphere models.
    for (int m = 0; m < molecules; ++m) {
        Molecule& molecule = table.molecules[m];
        const int records = RecordsInUse(molecule);
        for (int j = 0; j < records; ++j) {
            AtomRecord& record = molecule.records[j];
            if (IsEmptyName(record.name))
                continue;
            if (record.marks[0] == 0) {
                AddLabels(context, record.position, record.name);
                record.marks[0] = 1;
                MarkCoincidentPoints(table, m, record.position.x, record.position.y, record.position.z);
            }
            for (int s = 0; s < kSlotsPerRecord; ++s) {
                NeighbourSlot& slot = record.slots[s];
                if (slot.marks[1] != 0 || slot.element == kEmpty)
                    continue;
                AddLabels(context, slot.neighbourPosition, slot.neighbourName);
                slot.marks[1] = 1;
                if (!IsRingBond(slot.bondName) || (s == 2 && j != 0)) {
                    const Vec3 p = slot.neighbourPosition;
                    MarkCoincidentPoints(table, m, p.x, p.y, p.z);
                }
                AddBondLines(context, record.position, slot);
            }
        }
    }
}

} // namespace tesmora
