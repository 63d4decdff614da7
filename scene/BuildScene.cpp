// Ball-and-stick and space-filling models of the molecules: one sphere per
// atom point and, in ball-and-stick, the sticks of every bond; plus the pieces
// the other builders share.
#include "scene/BuildScene.h"
#include "scene/BuildSceneParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesmora {

namespace build {

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Rounding can leave a component of a unit vector slightly above 1 or below -1, where acos would
// return NaN; the clamp turns such a value into exactly 0 or 180 degrees.
float AcosDegrees(float cosine)
{
    const double c = std::clamp(double(cosine), -1.0, 1.0);
    return float(std::acos(c) * kDegreesPerRadian);
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// Returns a view into the field, not a copy, so it is valid only while the record or slot exists
// and its name is unchanged. A name without a NUL is still cut at 10 characters.
std::string_view NameOf(const char* field)
{
    return std::string_view(field, strnlen(field, kNameChars));
}

bool RingStartsAt(const Molecule& molecule, int j)
{
    // Only the size of the record array is tested here, not the number of records in use. With 100
    // records the last possible start is 96, whose opposite atom is record 99.
    if (j < 0 || j + 3 >= kMaxRecords)
        return false;
    return IsRingCarbon(molecule.records[j].name) && IsRingCarbon(molecule.records[j + 3].name);
}

Angles AnglesOfUnit(Vec3 unit)
{
    return {AcosDegrees(unit.x), AcosDegrees(unit.y), AcosDegrees(unit.z)};
}

Angles DirectionAngles(Vec3 from, Vec3 to)
{
    const Vec3 unit = UnitOrZero(to - from);
    // Without this test a zero vector would give 90, 90, 90, which is no direction at all. The
    // empty braces return the defaults of Angles, 90, 90, 0.
    if (!Finite(unit) || (unit.x == 0 && unit.y == 0 && unit.z == 0))
        return {};
    return AnglesOfUnit(unit);
}

// The sign of the normal follows the order of the three points. The fallback (0, 0, -1) makes
// MakeRingDisk treat the ring as untilted, with angles 90, 90, 0.
Vec3 RingNormal(Vec3 a, Vec3 b, Vec3 c)
{
    const Vec3 n = UnitOrZero(Cross(b - a, c - a));
    if (!Finite(n) || (n.x == 0 && n.y == 0 && n.z == 0))
        return {0, 0, -1};
    return n;
}

TOGLObject* NewObject(const SceneBuildContext& context, int kind, Vec3 a)
{
    const float points[3] = {a.x, a.y, a.z};
    return context.store.NewObject(kind, 1, points);
}

// The 2 counts points, not floats: the array holds x, y, z of a, then x, y, z of b.
TOGLObject* NewObject(const SceneBuildContext& context, int kind, Vec3 a, Vec3 b)
{
    const float points[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    return context.store.NewObject(kind, 2, points);
}

// The caller must have checked j with RingStartsAt, which keeps j + 3 inside the record array.
// Records j and j + 3 are opposite atoms and give centre and size; record j + 2 is the third point
// that fixes the plane.
void MakeRingDisk(const SceneBuildContext& context, const Molecule& molecule, int j)
{
    const Vec3 a = molecule.records[j].position;
    const Vec3 b = molecule.records[j + 3].position;
    const Vec3 c = molecule.records[j + 2].position;
    // The factors make a quarter of the distance: opposite atoms 28 apart give an outer radius of
    // 7, and a line width of 1 then gives an inner radius of 6.8.
    const float r = Length(a - b) * 2.0f * 0.125f;
    const Vec3 centre = (a + b) * 0.5f;
    const float lineWidth = context.settings.lineWidth;

    TOGLObject* disk = NewObject(context, kDiskObject, centre);
    disk->SetShape(kDiskObject, 0, r, r - 0.2f * lineWidth, context.settings.precision);
    SetColour(*disk, context.settings.benzeneBond);
    disk->ApplyDefaultMaterial(context.scene.LastMaterial);

    const Vec3 n = RingNormal(a, b, c);
    // The z component is negated here and in the turn below, so that the normal (0, 0, -1) stands
    // for an unturned disk.
    const Angles angles = AnglesOfUnit({n.x, n.y, -n.z});
    disk->SetOrientation(angles.a, angles.b, angles.c);

    // The outline starts as a circle in the plane z = centre.z and is turned
    // into the ring's plane unless the ring already lies in such a plane.
    const bool tilted = std::fabs(n.y) > 0.0001f || std::fabs(n.x) > 0.0001f;
    // This angle is in radians, unlike those of AnglesOfUnit. The rotation axis (-n.y, n.x, 0) is
    // perpendicular to the normal and shrinks to zero length as the normal nears the z axis, which
    // is why the outline is turned only when tilted.
    const float turn = -float(std::acos(std::clamp(double(-n.z), -1.0, 1.0)));
    for (int k = 0; k < TOGLObject::kRingPoints; ++k) {
        // Steps of 6 degrees, converted to radians: k = 15 is 90 degrees, the point straight above
        // the centre in y before any turn.
        const double theta = 6.0 * k / kDegreesPerRadian;
        Vec3 p{centre.x + r * float(std::cos(theta)), centre.y + r * float(std::sin(theta)), centre.z};
        if (tilted)
            p = RotateAboutAxis(centre, {-n.y, n.x, 0}, p, turn);
        disk->RingPoints.x[k] = p.x;
        disk->RingPoints.y[k] = p.y;
        disk->RingPoints.z[k] = p.z;
    }
    context.scene.AddObject(disk);
}

void MakeRingDisks(const SceneBuildContext& context)
{
    const MoleculeTable& table = context.molecules;
    const int molecules = MoleculesInUse(table);
    for (int m = 0; m < molecules; ++m) {
        const Molecule& molecule = table.molecules[m];
        const int records = RecordsInUse(molecule);
        for (int j = 0; j < records;) {
            if (RingStartsAt(molecule, j)) {
                MakeRingDisk(context, molecule, j);
                // Skips the whole ring. Moving on by one would test records j + 1 and j + 4, also
                // ring carbons in a six-carbon ring, and lay a second disk on the same ring.
                j += 6;
            } else {
                ++j;
            }
        }
    }
}

std::string SymbolOf(const char* name, int32_t element)
{
    // A halogen's name carries its symbol at positions 7 and 8, but a ring
    // halogen has '*' in place of the symbol's second character: the
    // element decides, the name's letter at position 7 standing in for it
    // when the element is not known (a record's own atom).
    char halogen = 0;
    switch (element) {
    case kFluorine: halogen = 'F'; break;
    case kChlorine: halogen = 'C'; break;
    case kBromine: halogen = 'B'; break;
    case kIodine: halogen = 'I'; break;
    default:
        if (name[0] == 'X')
            halogen = name[7];
        break;
    }
    switch (halogen) {
    // Zero means no halogen was found, so carbon "C" or hydrogen "H" comes out as one letter. An X
    // name with a NUL at position 7 also ends here and gives "X".
    case 0: return std::string(1, name[0]);
    case 'F': return "F ";
    case 'C': return "Cl";
    case 'B': return "Br";
    case 'I': return "I ";
    default: return std::string{name[7], name[8]};
    }
}

} // namespace build

using namespace build;

namespace {

// Ball-and-stick and space-filling radii by the table of atoms.
AtomLook Look(float ball, float space, Rgb colour) { return {ball, space, colour}; }

// The argument is the first letter of the halogen's symbol, so 'C' means chlorine here, while in
// AtomLookForName a leading 'C' means carbon.
std::optional<AtomLook> HalogenLook(char symbol)
{
    switch (symbol) {
    case 'F': return Look(3.4f, 13.5f, {0.455f, 0.91f, 0});
    case 'C': return Look(4.5f, 18.1f, {0.2f, 0.8f, 0.2f});
    case 'B': return Look(4.8f, 19.3f, {0.6f, 0.341f, 0.06f});
    case 'I': return Look(5.3f, 21.2f, {0.56f, 0.2f, 0.56f});
    default: return std::nullopt;
    }
}

// An atom without a look still becomes a named sphere in the scene; it just keeps the shape and
// colour it had from the store. Every model kind other than space-filling uses the ball radius.
void FinishSphere(const SceneBuildContext& context, TOGLObject* sphere, const std::optional<AtomLook>& look,
                  const char* name)
{
    if (look) {
        const float radius = context.modelKind == kSpaceFilling ? look->spaceFillingRadius : look->ballRadius;
        sphere->SetShape(kSphereObject, 0, radius, 0, context.settings.precision);
        SetColour(*sphere, look->colour);
    }
    sphere->ApplyDefaultMaterial(context.scene.LastMaterial);
    sphere->SetName(NameOf(name));
    context.scene.AddObject(sphere);
}

// All sticks of one bond carry the same bond name, so the two or three sticks of a type II bond
// can't be told apart by name. The length is passed in and must match the distance from start to
// end.
void AddStick(const SceneBuildContext& context, const NeighbourSlot& slot, Vec3 start, Vec3 end, float length,
              float radius, const Rgb& colour)
{
    TOGLObject* stick = NewObject(context, kStickObject, start, end);
    stick->SetShape(kStickObject, length, radius, radius, context.settings.precision);
    SetColour(*stick, colour);
    stick->ApplyDefaultMaterial(context.scene.LastMaterial);
    const Angles angles = DirectionAngles(start, end);
    stick->SetOrientation(angles.a, angles.b, angles.c);
    stick->SetName(NameOf(slot.bondName));
    context.scene.AddObject(stick);
}

// The sticks of the bond held by a slot, from the record's atom R to the
// neighbour N. The cases are tested one after the other.
void AddSticks(const SceneBuildContext& context, Vec3 r, const NeighbourSlot& slot)
{
    const DisplaySettings& s = context.settings;
    const Vec3 n = slot.neighbourPosition;
    const float length = Length(n - r);
    const bool ring = IsRingBond(slot.bondName);
    const bool typeI = context.ballStickType != 0;

    if (slot.bondOrder == kSingle && !ring)
        AddStick(context, slot, r, n, length, 0.5f, s.singleBond);
    if (ring)
        AddStick(context, slot, r, n, length, 0.5f, s.benzeneBond);
    // The ring test comes before the order: a ring bond stored as double has already had its one
    // benzene stick above and must not get double-bond sticks on top.
    if (slot.bondOrder == kDouble && !ring) {
        if (typeI) {
            AddStick(context, slot, r, n, length, 0.6f, s.doubleBond);
        } else {
            const DoubleBondSticks d = DoubleBondSegments(r, n, 2.5f);
            AddStick(context, slot, d.f1, d.f2, length, 0.5f, s.doubleBond);
            AddStick(context, slot, d.g1, d.g2, length, 0.5f, s.doubleBond);
        }
    }
    if (slot.bondOrder == kTriple) {
        if (typeI) {
            AddStick(context, slot, r, n, length, 0.7f, s.tripleBond);
        } else {
            const auto q = ThreePointsAroundAxis(slot.direction, r, 1.0f);
            // The ends are found by stepping along the slot's stored direction, not from the
            // neighbour's position, so that direction must be a unit vector pointing from the
            // record to the neighbour.
            for (const Vec3& start : q)
                AddStick(context, slot, start, start + slot.direction * length, length, 0.5f, s.tripleBond);
        }
    }
}

void BuildSpheresAndSticks(const SceneBuildContext& context)
{
    // A bond held by both its records is drawn once: visiting record A marks every slot that ends
    // at A's point, including B's slot back to A, so only A's slot is handed over. The neighbour's
    // sphere is made with the slot, as the neighbour may have no record of its own to draw it.
    WalkAtomsAndBonds(
        context.molecules, RingFarEnd::MarkedThroughSlot2,
        [&](const AtomRecord& record) {
            TOGLObject* sphere = NewObject(context, kSphereObject, record.position);
            FinishSphere(context, sphere, AtomLookForName(record.name, context.settings), record.name);
        },
        [&](const AtomRecord& record, const NeighbourSlot& slot) {
            TOGLObject* sphere = NewObject(context, kSphereObject, slot.neighbourPosition);
            FinishSphere(context, sphere, AtomLookForElement(slot.element, context.settings), slot.neighbourName);
            if (context.modelKind == kBallAndStick)
                AddSticks(context, record.position, slot);
        });
}

} // namespace

// The same atom can be drawn from its own record or from a neighbour's slot, so radii and colours
// here must agree with AtomLookForElement. Carbon, oxygen and nitrogen colours come from the
// settings; sulfur and halogen colours are fixed.
std::optional<AtomLook> AtomLookForName(const char* name, const DisplaySettings& settings)
{
    switch (name[0]) {
    case 'C': return Look(3.5f, 14.1f, settings.carbon);
    case 'O': return Look(3.1f, 13.8f, settings.oxygen);
    case 'N': return Look(3.3f, 13.8f, settings.nitrogen);
    case 'S': return Look(3.9f, 15.6f, {0.8f, 0.8f, 0.2f});
    case 'X': return HalogenLook(name[7]);
    default: return std::nullopt;
    }
}

std::optional<AtomLook> AtomLookForElement(int32_t element, const DisplaySettings& settings)
{
    switch (element) {
    case kCarbon: return Look(3.5f, 14.1f, settings.carbon);
    case kHydrogen: return Look(2.0f, 8.0f, settings.hydrogen);
    case kOxygen: return Look(3.1f, 13.8f, settings.oxygen);
    case kNitrogen: return Look(3.3f, 13.8f, settings.nitrogen);
    case kSulfur: return Look(3.9f, 15.6f, {0.8f, 0.8f, 0.2f});
    case kFluorine: return HalogenLook('F');
    case kChlorine: return HalogenLook('C');
    case kBromine: return HalogenLook('B');
    case kIodine: return HalogenLook('I');
    default: return std::nullopt;
    }
}

// An index m outside the table is ignored. Every record in use is compared, at a cost that
// CoincidentPoints avoids for repeated queries; both must mark the same points.
void MarkCoincidentPoints(MoleculeTable& table, int m, float x, float y, float z)
{
    if (m < 0 || m >= kMaxMolecules)
        return;
    Molecule& molecule = table.molecules[m];
    const Vec3 p{x, y, z};
    const int records = RecordsInUse(molecule);
    for (int r = 0; r < records; ++r) {
        AtomRecord& record = molecule.records[r];
        if (NearlyEqual(record.position, p, 0.00001f))
            record.marks[0] = 1;
        // The slot order doesn't affect the result, since each test sets only its own slot's mark.
        // Empty slots are compared too, but the marking walk skips them either way.
        for (int s : {0, 2, 1, 3}) {
            if (NearlyEqual(record.slots[s].neighbourPosition, p, 0.00001f))
                record.slots[s].marks[1] = 1;
        }
    }
}

namespace build {

// The entries point into the molecule, so it must stay in place while Mark is used, and another
// molecule needs a new Index call. The sort key x is a copy, which goes stale if a position
// changes.
void CoincidentPoints::Index(Molecule& molecule)
{
    points_.clear();
    const int records = RecordsInUse(molecule);
    auto add = [this](const Vec3& at, uint8_t& mark) {
        if (!std::isnan(at.x)) // a NaN coordinate never matches (nor sorts)
            points_.push_back({at.x, &at, &mark});
    };
    for (int r = 0; r < records; ++r) {
        AtomRecord& record = molecule.records[r];
        add(record.position, record.marks[0]);
        for (NeighbourSlot& slot : record.slots)
            add(slot.neighbourPosition, slot.marks[1]);
    }
    std::sort(points_.begin(), points_.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
}

void CoincidentPoints::Mark(Vec3 p)
{
    // Must stay equal to the tolerance written in MarkCoincidentPoints, or the two would mark
    // different points.
    constexpr float kTolerance = 0.00001f;
    if (std::isnan(p.x))
        return;
    // Every x that passes the float test |x - p.x| < tolerance lies in this
    // wider range; the test itself decides, as MarkCoincidentPoints does.
    const double low = double(p.x) - 2.0 * kTolerance, high = double(p.x) + 2.0 * kTolerance;
    auto it = std::lower_bound(points_.begin(), points_.end(), low,
                               [](const Point& a, double x) { return double(a.x) < x; });
    // The entries are sorted by x, so the first one above the range ends the search; y and z are
    // checked only by NearlyEqual.
    for (; it != points_.end() && double(it->x) <= high; ++it)
        if (NearlyEqual(*it->at, p, kTolerance))
            *it->mark = 1;
}

} // namespace build

// The marks are not cleared here, so a repeated build needs ClearBuildMarks first, or points
// already drawn are left out. Too many molecules returns before any mark or scene item is touched.
void BuildScene(const SceneBuildContext& context)
{
    if (context.molecules.moleculeCount > kMaxMolecules)
        return;
    switch (context.modelKind) {
    case kSymbolModel:
        BuildSymbolScene(context);
        return;
    case kWireframe:
        BuildWireframeScene(context);
        return;
    default:
        // Ball-and-stick and space-filling; any other value walks the table
        // too and gets the ball-and-stick radii but no sticks.
        BuildSpheresAndSticks(context);
        return;
    }
}

} // namespace tesmora
