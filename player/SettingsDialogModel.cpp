/*
 * Converts between whole control positions and the float values of the display settings, which it
 * changes in place through a reference. SetBar and SetTrack store a new position and run a handler
 * that writes the matching setting; SetSwatch writes its colour directly. The calls build on each
 * other: FormCreate fixes the fourth light components, LoadFromSettings fills the controls,
 * FormShow records the state from those controls, and Cancel puts that record back.
 */
#include "player/SettingsDialogModel.h"

#include <algorithm>
#include <cmath>

namespace tesmora::player {

namespace {

// Indexed like bars_. The limit of 255 keeps a background position within the one byte it gets in
// the preview colour.
constexpr int kBarMax[SettingsDialogModel::kBars] = {255, 255, 255, 100, 100, 100, 100, 100, 100};
constexpr int kTrackMax = 10;

int Truncated(double v)
{
    // Converting NaN or an infinity to int is undefined, so both become 0.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::trunc(v));
}

int Byte(uint32_t colour, int channel) { return int((colour >> (8 * channel)) & 0xFF); }

uint32_t ColourOf(const Rgb& c)
{
    // Settings outside 0 to 1 are clamped: 1.5 gives 382 and then 255, while 0.5 gives 127.
    auto b = [](float v) { return std::clamp(Truncated(double(v) * 255), 0, 255); };
    return PreviewRgb(b(c.r), b(c.g), b(c.b));
}

float& Channel(Rgb& c, int channel) { return channel == 0 ? c.r : channel == 1 ? c.g : c.b; }

} // namespace

SettingsDialogModel::SettingsDialogModel(DisplaySettings& target) : target_(target) {}

// Returns a reference into the live settings, so assigning to the result changes them at once.
// Callers keep the index below kSwatchCount; the default case serves the last swatch.
Rgb& SettingsDialogModel::SwatchColour(int swatch)
{
    switch (swatch) {
    case kSwatchCarbon: return target_.carbon;
    case kSwatchHydrogen: return target_.hydrogen;
    case kSwatchNitrogen: return target_.nitrogen;
    case kSwatchOxygen: return target_.oxygen;
    case kSwatchSingle: return target_.singleBond;
    case kSwatchDouble: return target_.doubleBond;
    case kSwatchTriple: return target_.tripleBond;
    default: return target_.benzeneBond;
    }
}

void SettingsDialogModel::DrawPreview()
{
    // Recorded even when no paint callback is set. It can differ from previewColour_, which
    // FormShow changes without drawing.
    painted_ = previewColour_;
    if (paintPreview)
        paintPreview(previewColour_);
}

void SettingsDialogModel::FormCreate()
{
    previewColour_ = 0;
    DrawPreview();
    // The handlers write only components 0 to 2, and FormShow and Cancel copy whole groups of four
    // from the snapshot. The fourth values are therefore needed both here and in the settings.
    lightSnapshot_[3] = 1.0f;  // ambient alpha
    lightSnapshot_[7] = 0.0f;  // position w: a directional light
    lightSnapshot_[11] = 1.0f; // diffuse alpha
    lightSnapshot_[15] = 1.0f; // specular alpha
    target_.ambient[3] = 1.0f;
    target_.lightPosition[3] = 0.0f;
    target_.diffuse[3] = 1.0f;
    target_.specular[3] = 1.0f;
}

void SettingsDialogModel::BackgroundChanged(int channel)
{
    const int byte = bars_[channel];
    // Replaces one byte and keeps the other two: channel 1 with byte 0x80 turns 0x112233 into
    // 0x118033.
    previewColour_ = (previewColour_ & ~(0xFFu << (8 * channel))) | (uint32_t(byte) << (8 * channel));
    Channel(target_.background, channel) = static_cast<float>(byte / 255.0);
    DrawPreview();
    // Both settings of the channel are rewritten whichever of its two bars moved, so moving an
    // ambient bar also sets the background from its bar.
    target_.ambient[channel] = static_cast<float>(bars_[3 + channel] * 0.01);
}

void SettingsDialogModel::IntensityChanged(int channel)
{
    const float v = static_cast<float>(bars_[6 + channel] * 0.01);
    target_.diffuse[channel] = v;
    target_.specular[channel] = v;
}

// Maps track positions 0 to 10 onto -5 to 5, with 5 as the centre.
void SettingsDialogModel::TrackChanged(int axis) { target_.lightPosition[axis] = static_cast<float>(tracks_[axis] - 5); }

void SettingsDialogModel::SetBar(int bar, int position)
{
    if (bar < 0 || bar >= kBars)
        return;
    position = std::clamp(position, 0, kBarMax[bar]);
    // An unchanged position runs no handler, so the setting keeps its exact value.
    if (bars_[bar] == position)
        return;
    // Stored before the handler runs, because the handler reads the position from bars_.
    bars_[bar] = position;
    // Bars i and i + 3 share a channel: bar 4 gives channel 1, whose handler reads bars 1 and 4.
    if (bar < 6)
        BackgroundChanged(bar % 3);
    else
        IntensityChanged(bar - 6);
}

void SettingsDialogModel::SetTrack(int track, int position)
{
    if (track < 0 || track >= kTracks)
        return;
    position = std::clamp(position, 0, kTrackMax);
    if (tracks_[track] == position)
        return;
    tracks_[track] = position;
    TrackChanged(track);
}

void SettingsDialogModel::SetSwatch(int swatch, uint32_t colour)
{
    if (swatch < 0 || swatch >= kSwatchCount)
        return;
    swatches_[swatch] = colour & 0xFFFFFF;
    Rgb& c = SwatchColour(swatch);
    c.r = static_cast<float>(Byte(colour, 0) / 255.0);
    c.g = static_cast<float>(Byte(colour, 1) / 255.0);
    c.b = static_cast<float>(Byte(colour, 2) / 255.0);
}

void SettingsDialogModel::LoadFromSettings()
{
    // Read every value first: each position set runs handlers that write
    // into the settings.
    const DisplaySettings d = target_;
    const float background[3] = {d.background.r, d.background.g, d.background.b};
    for (int i = 0; i < 3; ++i)
        SetBar(i, Truncated(double(background[i]) * 255));
    for (int i = 0; i < 3; ++i)
        SetBar(3 + i, Truncated(double(d.ambient[i]) * 100));
    for (int i = 0; i < 3; ++i)
        SetBar(6 + i, Truncated(double(d.diffuse[i]) * 100));
    // The shift undoes the one in TrackChanged: 2.7 becomes 7.7, track 7, and the handler writes
    // back 2.
    for (int i = 0; i < 3; ++i)
        SetTrack(i, Truncated(double(d.lightPosition[i]) + 5));
    const Rgb colours[kSwatchCount] = {d.carbon,     d.hydrogen,   d.nitrogen,   d.oxygen,
                                       d.singleBond, d.doubleBond, d.tripleBond, d.benzeneBond};
    // Assigned directly rather than through SetSwatch, which would replace the exact colours in
    // the settings with byte steps.
    for (int i = 0; i < kSwatchCount; ++i)
        swatches_[i] = ColourOf(colours[i]);
}

void SettingsDialogModel::FormShow()
{
    const Rgb& bg = target_.background;
    auto byte = [](float v) { return std::clamp(Truncated(double(v) * 255), 0, 255); };
    previewColour_ = PreviewRgb(byte(bg.r), byte(bg.g), byte(bg.b));

    keptBars_ = bars_;
    keptTracks_ = tracks_;
    keptSwatchBytes_ = swatches_;
    // Taken from the bar positions, so the kept colour lies on byte steps: a background of 0.5
    // sits at bar 127 and is kept as about 0.498.
    keptBackground_ = {static_cast<float>(bars_[0] / 255.0), static_cast<float>(bars_[1] / 255.0),
                       static_cast<float>(bars_[2] / 255.0)};
    for (int i = 0; i < kSwatchCount; ++i)
        keptSwatches_[i] = {static_cast<float>(Byte(swatches_[i], 0) / 255.0),
                            static_cast<float>(Byte(swatches_[i], 1) / 255.0),
                            static_cast<float>(Byte(swatches_[i], 2) / 255.0)};
    for (int i = 0; i < 3; ++i) {
        lightSnapshot_[i] = static_cast<float>(bars_[3 + i] * 0.01);
        lightSnapshot_[4 + i] = static_cast<float>(tracks_[i] - 5);
        lightSnapshot_[8 + i] = static_cast<float>(bars_[6 + i] * 0.01);
        // Specular has no control of its own and takes the diffuse value, as in IntensityChanged.
        lightSnapshot_[12 + i] = lightSnapshot_[8 + i];
    }
    // Brings the light settings into line with the controls, including those whose handler did not
    // run during loading.
    std::copy(lightSnapshot_, lightSnapshot_ + 4, target_.ambient);
    std::copy(lightSnapshot_ + 4, lightSnapshot_ + 8, target_.lightPosition);
    std::copy(lightSnapshot_ + 8, lightSnapshot_ + 12, target_.diffuse);
    std::copy(lightSnapshot_ + 12, lightSnapshot_ + 16, target_.specular);
}

void SettingsDialogModel::Cancel()
{
    for (int i = 0; i < kBars; ++i)
        SetBar(i, keptBars_[i]);
    for (int i = 0; i < kTracks; ++i)
        SetTrack(i, keptTracks_[i]);
    // The direct writes come last, so they override what the handlers wrote above and also cover
    // controls that had not moved.
    target_.background = keptBackground_;
    for (int i = 0; i < kSwatchCount; ++i) {
        SwatchColour(i) = keptSwatches_[i];
        swatches_[i] = keptSwatchBytes_[i];
    }
    std::copy(lightSnapshot_, lightSnapshot_ + 4, target_.ambient);
    std::copy(lightSnapshot_ + 4, lightSnapshot_ + 8, target_.lightPosition);
    std::copy(lightSnapshot_ + 8, lightSnapshot_ + 12, target_.diffuse);
    std::copy(lightSnapshot_ + 12, lightSnapshot_ + 16, target_.specular);
}

} // namespace tesmora::player
