// The wireframe model: an annulus inside every benzene ring, then every bond as
// one, two or three lines of the user's line width. Atoms get no objects.
#include "scene/BuildSceneParts.h"

namespace tesmora::build {

namespace {

// A wireframe line, coloured and sized, goes into the scene under its bond's name.
void FinishWireLine(const SceneBuildContext& context, TOGLObject* line, const NeighbourSlot& slot)
{
    line->ApplyMaterial(context.scene.LastMaterial);
    line->SetName(NameOf(slot.bondName));
    context.scene.AddObject(line);
}

void Style(TOGLObject* line, const Rgb& colour, float width)
{
    SetColour(*line, colour);
    line->Size = width;
}

// The lines of one slot's bond from R to N, finished in creation order.
void AddBondLines(const SceneBuildContext& context, Vec3 r, const NeighbourSlot& slot)
{
    const DisplaySettings& s = context.settings;
    const float width = s.lineWidth;
    const Vec3 n = slot.neighbourPosition;
    const bool ring = IsRingBond(slot.bondName);

    TOGLObject* line = NewObject(context, kLineObject, r, n);
    if (slot.bondOrder == kSingle)
        Style(line, s.singleBond, width);
    if (slot.bondOrder == kDouble && !ring) {
        Style(line, s.doubleBond, width);
        FinishWireLine(context, line, slot);
        const DoubleBondSticks d = DoubleBondSegments(r, n, width);
        line = NewObject(context, kLineObject, d.f1, d.f2);
        Style(line, s.doubleBond, width);
    }
    if (slot.bondOrder == kTriple) {
        Style(line, s.tripleBond, width);
        FinishWireLine(context, line, slot);
        const DoubleBondSticks d = DoubleBondSegments(r, n, width);
        line = NewObject(context, kLineObject, d.f1, d.f2);
        Style(line, s.tripleBond, width);
        FinishWireLine(context, line, slot);
        line = NewObject(context, kLineObject, d.g1, d.g2);
        Style(line, s.tripleBond, width);
    }
    if (ring)
        Style(line, s.benzeneBond, width);
    FinishWireLine(context, line, slot);
}

} // namespace

void BuildWireframeScene(const SceneBuildContext& context)
{
    MakeRingDisks(context);
    // Bond lines; atoms get no objects but are marked all the same.
    WalkAtomsAndBonds(
        context.molecules, RingFarEnd::Unmarked, [](const AtomRecord&) {},
        [&](const AtomRecord& record, const NeighbourSlot& slot) {
            AddBondLines(context, record.position, slot);
        });
}

} // namespace tesmora::build
