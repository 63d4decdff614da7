// The environment settings dialog ("环境设置") of the player without its
// widgets: nine scroll bars (background red, green, blue 0-255; ambient light
// 0-100; light intensity 0-100), three track bars (light position, 0-10),
// eight colour swatches, a plain colour preview and the snapshot that "取消"
// puts back. Every change goes at once into the main window's display
// settings.
#pragma once

#include "scene/DisplaySettings.h"

#include <array>
#include <cstdint>
#include <functional>

namespace tesmora::player {

// The swatches, in the order of their labels: carbon, hydrogen, nitrogen,
// oxygen, single, double, triple and benzene-ring bond.
enum SwatchIndex { kSwatchCarbon, kSwatchHydrogen, kSwatchNitrogen, kSwatchOxygen,
                   kSwatchSingle, kSwatchDouble, kSwatchTriple, kSwatchBenzene, kSwatchCount };

// A colour with red in the low byte, then green, then blue (top byte 0).
constexpr uint32_t PreviewRgb(int r, int g, int b)
{
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}

class SettingsDialogModel {
public:
    static constexpr int kBars = 9;
    static constexpr int kTracks = 3;

    // `target` is the main window's display settings; it must outlive this.
    explicit SettingsDialogModel(DisplaySettings& target);

    // Paints the preview in the given colour (the dialog's Image1).
    std::function<void(uint32_t colour)> paintPreview;

    // Creation: a black preview, drawn; the fourth light components set
    // (ambient, diffuse and specular alpha 1, position w 0).
    void FormCreate();
    // The main window fills the controls before showing the dialog: bars 1-3
    // background x 255, bars 4-6 ambient x 100, bars 7-9 diffuse x 100,
    // tracks light position + 5 (each truncated; a changed position runs its
    // handler), swatches the colours x 255.
    void LoadFromSettings();
    // Shown: the preview colour from the background (not repainted), and
    // the state that "取消" restores; the light values from the controls are
    // written into the settings.
    void FormShow();
    // "取消": the controls back to the kept positions (their handlers run),
    // then the kept colours and light values back into the settings.
    void Cancel();

    // A control moved (0-based); a new position runs its change handler.
    void SetBar(int bar, int position);
    void SetTrack(int track, int position);
    // A swatch got a colour from the colour dialog.
    void SetSwatch(int swatch, uint32_t colour);

    void DrawPreview();

    int Bar(int i) const { return bars_[i]; }
    int Track(int i) const { return tracks_[i]; }
    uint32_t Swatch(int i) const { return swatches_[i]; }
    uint32_t PreviewColour() const { return previewColour_; }
    // The colour the preview was last painted in.
    uint32_t PaintedPreview() const { return painted_; }

private:
    void BackgroundChanged(int channel); // shared by bars 1-3 and 4-6
    void IntensityChanged(int channel);  // bars 7-9
    void TrackChanged(int axis);
    Rgb& SwatchColour(int swatch);

    DisplaySettings& target_;
    std::array<int, kBars> bars_{};
    std::array<int, kTracks> tracks_{};
    std::array<uint32_t, kSwatchCount> swatches_{};
    uint32_t previewColour_ = 0;
    uint32_t painted_ = 0;

    // Kept by FormShow for "取消".
    std::array<int, kBars> keptBars_{};
    std::array<int, kTracks> keptTracks_{};
    Rgb keptBackground_;
    std::array<Rgb, kSwatchCount> keptSwatches_{};
    std::array<uint32_t, kSwatchCount> keptSwatchBytes_{};
    float lightSnapshot_[16] = {}; // ambient, position, diffuse, specular
};

} // namespace tesmora::player
