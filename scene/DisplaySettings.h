// The display values both model programs hold in the same order, that the
// settings and precision dialogs edit and that every model file stores.
#pragma once

namespace tesmora {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

struct DisplaySettings {
    float precision = 25;        // slices and stacks of spheres and sticks (10..40)
    float reducedPrecision = 15; // library structures of 300 atoms or more
    Rgb carbon{0.25f, 0.21f, 0.15f};
    Rgb hydrogen{0.27f, 0.87f, 0.68f};
    Rgb nitrogen{0.2f, 0.2f, 1.0f};
    Rgb oxygen{1.0f, 0.2f, 0.2f};
    Rgb singleBond{0.55f, 0.73f, 0.15f};
    Rgb doubleBond{0.08f, 0.57f, 0.82f};
    Rgb tripleBond{0.89f, 0.35f, 0.09f};
    Rgb benzeneBond{0.749f, 0.384f, 0.051f};
    Rgb background{0, 0, 0};
    float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    float lightPosition[4] = {1, 1, 1, 0};
    float diffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    float specular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    float lineWidth = 1.0f;
};

// ModelKind: 0 ball-and-stick, 1 space-filling, 2 symbol model, 3 wireframe.
enum ModelKind : int { kBallAndStick = 0, kSpaceFilling = 1, kSymbolModel = 2, kWireframe = 3 };

} // namespace tesmora
