// The symbol model: a ring disk in every benzene ring, the element symbol of
// every atom point as a solid or flat label, and every bond as one, two or
// three coloured lines.
#include "scene/BuildSceneParts.h"

#include "molecule/Names.h"

namespace tesmora {

using namespace build;

namespace {

// The label(s) of one atom point, as the symbol style asks.
void AddLabels(const SceneBuildContext& context, Vec3 at, const std::string& symbol)
{
    const LabelFont& f = context.labelFont;
    if (context.symbolStyle.solid) {
        TOTexts* text = context.store.NewSolidText(f.font, f.colour, f.font.Size, context.scene.LastMaterial);
        text->ApplyMaterial(context.scene.LastMaterial);
        text->Position = {at.x, at.y, at.z};
        text->Text = symbol;
        context.scene.AddSolidText(text);
    }
    if (context.symbolStyle.flat) {
        TBTexts* text = context.store.NewFlatText(f.font, f.colour);
        text->Position = {at.x, at.y, at.z};
        text->Text = symbol;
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

// A symbol model's bond line, opaque, goes into the scene under its bond's name.
void FinishSymbolLine(const SceneBuildContext& context, TOGLObject* line, const NeighbourSlot& slot)
{
    line->Color.a = 1;
    line->ApplyMaterial(context.scene.LastMaterial);
    line->SetName(NameOf(slot.bondName));
    context.scene.AddObject(line);
}

void AddLabelledBondLines(const SceneBuildContext& context, Vec3 p, const NeighbourSlot& slot)
{
    const DisplaySettings& s = context.settings;
    const Vec3 q = slot.neighbourPosition;
    const bool ring = IsRingBond(slot.bondName);

    TOGLObject* line = NewLine(context, p, q);
    if (slot.bondOrder == kSingle)
        SetColour(*line, s.singleBond);
    if (slot.bondOrder == kDouble && !ring) {
        SetColour(*line, s.doubleBond);
        FinishSymbolLine(context, line, slot);
        const DoubleBondSticks d = DoubleBondSegments(p, q, s.lineWidth);
        line = NewLine(context, d.f1, d.f2);
        SetColour(*line, s.doubleBond);
    }
    if (slot.bondOrder == kTriple) {
        SetColour(*line, s.tripleBond);
        FinishSymbolLine(context, line, slot);
        const DoubleBondSticks d = DoubleBondSegments(p, q, s.lineWidth);
        line = NewLine(context, d.f1, d.f2);
        SetColour(*line, s.tripleBond);
        FinishSymbolLine(context, line, slot);
        line = NewLine(context, d.g1, d.g2);
        SetColour(*line, s.tripleBond);
    }
    if (ring)
        SetColour(*line, s.benzeneBond);
    FinishSymbolLine(context, line, slot);
}

} // namespace

void BuildSymbolScene(const SceneBuildContext& context)
{
    MakeRingDisks(context);
    // Atoms and bonds, with the same marking rules as the sphere models.
    WalkAtomsAndBonds(
        context.molecules, RingFarEnd::MarkedThroughSlot2,
        [&](const AtomRecord& record) {
            AddLabels(context, record.position, SymbolOf(record.name, RecordElementCode(record)));
        },
        [&](const AtomRecord& record, const NeighbourSlot& slot) {
            AddLabels(context, slot.neighbourPosition, SymbolOf(slot.neighbourName, slot.element));
            AddLabelledBondLines(context, record.position, slot);
        });
}

} // namespace tesmora
