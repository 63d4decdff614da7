// The read-only library structures beside the molecules: spheres and sticks
// (or lines for large structures), flat name labels in the symbol model, lines
// in the wireframe model. Library objects are named with one byte, the
// structure number 1..4, so no name of the model ever matches them.
#include "scene/BuildSceneParts.h"

#include <algorithm>

namespace tesmora {

using namespace build;

namespace {

constexpr int kReducedPrecisionAtoms = 300; // from this many atoms spheres are coarser
// This applies to ball-and-stick only and is inclusive: a structure with 199 bonds gets sticks,
// one with 200 gets lines for all its bonds.
constexpr int kLineBonds = 200;             // from this many bonds sticks become lines
constexpr int kProgressBarMax = 10;

// The progress bar: position i / step, step a tenth of the item count (1
// below 10 items), reported only when it changes.
class Progress {
public:
    // Keeps a reference to the context's callback, so the context must outlive this object. Counts
    // below 10, zero included, give step 1, which keeps the division in To defined.
    explicit Progress(const SceneBuildContext& context)
        : report_(context.progress), step_(context.libraryItemCount < 10 ? 1 : context.libraryItemCount / 10)
    {
    }
    void Show()
    {
        if (report_)
            report_(LibraryProgressEvent::Show, 0);
    }
    void To(int i)
    {
        // The clamp is needed because the step is rounded down: 57 items give step 5, so item 50
        // already reaches position 10 and item 56 would give 11.
        const int position = std::clamp(i / step_, 0, kProgressBarMax);
        if (report_ && position != last_) {
            last_ = position;
            report_(LibraryProgressEvent::Position, position);
        }
    }
    void Close()
    {
        if (report_)
            report_(LibraryProgressEvent::Close, 0);
    }

private:
    const LibraryProgress& report_;
    int step_;
    // Starting at -1 makes the first To call report, even at position 0.
    int last_ = -1;
};

Vec3 AtPoint(float x, float y, float z) { return {x, y, z}; }

// q counts from 0, so the first structure gets byte 1 and the name is never a NUL character. The
// view covers a local byte and is valid only until this function returns.
void SetNameByte(TOGLObject& obj, int q)
{
    const char byte = char(q + 1);
    obj.SetName(std::string_view(&byte, 1));
}

// A line takes its colour from the bond and its width from the settings, but gets no name byte.
// ownMaterial only selects which material call receives the scene's LastMaterial.
void AddLine(const SceneBuildContext& context, const LibraryBond& bond, bool ownMaterial)
{
    TOGLObject* line =
        NewObject(context, kLineObject, AtPoint(bond.x1, bond.y1, bond.z1), AtPoint(bond.x2, bond.y2, bond.z2));
    line->Size = context.settings.lineWidth;
    SetColour(*line, {bond.r, bond.g, bond.b});
    if (ownMaterial)
        line->ApplyMaterial(context.scene.LastMaterial);
    else
        line->ApplyDefaultMaterial(context.scene.LastMaterial);
    context.scene.AddObject(line);
}

// For the progress bar, atoms are items 0 to atoms - 1 and bonds are numbered on from there. A
// negative stored count builds nothing, and one above kMaxLibraryItems is cut off there.
void BuildBallsAndSticks(const SceneBuildContext& context, Progress& progress, int q, const ShowStruct& structure)
{
    const DisplaySettings& s = context.settings;
    const int atoms = std::clamp<int>(structure.atomCount, 0, kMaxLibraryItems);
    const int bonds = std::clamp<int>(structure.bondCount, 0, kMaxLibraryItems);
    const float precision = atoms >= kReducedPrecisionAtoms ? s.reducedPrecision : s.precision;
    const bool ballAndStick = context.modelKind == kBallAndStick;

    for (int a = 0; a < atoms; ++a) {
        progress.To(a);
        const LibraryAtom& atom = structure.atoms[a];
        TOGLObject* sphere = NewObject(context, kSphereObject, AtPoint(atom.x, atom.y, atom.z));
        sphere->SetShape(kSphereObject, 0, ballAndStick ? atom.ballRadius : atom.spaceFillingRadius, 0, precision);
        SetNameByte(*sphere, q);
        SetColour(*sphere, {atom.r, atom.g, atom.b});
        sphere->ApplyDefaultMaterial(context.scene.LastMaterial);
        context.scene.AddObject(sphere);
    }
    for (int b = 0; b < bonds; ++b) {
        progress.To(b + atoms);
        // Space-filling draws no bonds, yet still walks them so that the bar advances.
        if (!ballAndStick)
            continue;
        const LibraryBond& bond = structure.bonds[b];
        if (bonds >= kLineBonds) {
            AddLine(context, bond, false);
            continue;
        }
        const Vec3 from = AtPoint(bond.x1, bond.y1, bond.z1);
        const Vec3 to = AtPoint(bond.x2, bond.y2, bond.z2);
        TOGLObject* stick = NewObject(context, kStickObject, from, to);
        // Length is set here and direction by SetOrientation below, so both must come from the
        // same two points. Sticks use s.precision even where the spheres are coarser.
        stick->SetShape(kStickObject, Length(to - from), bond.radius, bond.radius, s.precision);
        SetNameByte(*stick, q);
        SetColour(*stick, {bond.r, bond.g, bond.b});
        stick->ApplyDefaultMaterial(context.scene.LastMaterial);
        const Angles angles = DirectionAngles(from, to);
        stick->SetOrientation(angles.a, angles.b, angles.c);
        context.scene.AddObject(stick);
    }
}

void BuildLabelsAndLines(const SceneBuildContext& context, Progress& progress, const ShowStruct& structure,
                         bool labels)
{
    const int atoms = std::clamp<int>(structure.atomCount, 0, kMaxLibraryItems);
    const int bonds = std::clamp<int>(structure.bondCount, 0, kMaxLibraryItems);
    if (labels) {
        const LabelFont& f = context.labelFont;
        for (int a = 0; a < atoms; ++a) {
            // Each atom counts as two items, as the bond loop below reports none: with 600 items
            // (step 60), atom 299 gives 598 / 60 = 9.
            if (atoms > 200)
                progress.To(2 * a);
            const LibraryAtom& atom = structure.atoms[a];
            TBTexts* text = context.store.NewFlatText(f.font, f.colour);
            text->Position = {atom.x, atom.y, atom.z};
            text->Text = atom.name;
            context.scene.AddFlatText(text);
        }
    }
    for (int b = 0; b < bonds; ++b)
        AddLine(context, structure.bonds[b], true);
}

} // namespace

void BuildLibraryScene(const SceneBuildContext& context)
{
    Progress progress(context);
    const int count = std::clamp<int>(context.library.count, 0, kMaxLibraryStructures);
    switch (context.modelKind) {
    case kBallAndStick:
    case kSpaceFilling:
        for (int q = 0; q < count; ++q)
            BuildBallsAndSticks(context, progress, q, context.library.structures[q]);
        break;
    case kSymbolModel:
        if (context.libraryItemCount > 500)
            progress.Show();
        for (int q = 0; q < count; ++q)
            BuildLabelsAndLines(context, progress, context.library.structures[q], true);
        break;
    case kWireframe:
        for (int q = 0; q < count; ++q)
            BuildLabelsAndLines(context, progress, context.library.structures[q], false);
        break;
    default:
        break;
    }
    // Close is sent for every model kind, even when nothing was built or Show was not sent, so the
    // callback has to accept it on its own.
    progress.Close();
}

} // namespace tesmora
