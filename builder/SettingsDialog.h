// The environment settings dialog ("环境设置"): the background colour with a
// preview, the ambient light, the light's direction and its diffuse and
// specular intensity, and the colours of the four atom kinds and the four
// bond kinds. Every control writes into the main window's display settings
// while it moves; "确定" keeps the values, "取消" puts back the values the
// dialog opened with.
//
// SettingsController holds all of that without a widget. TForm2 is the form
// over it; what differs between molforge and molplayer (the preview, and how
// the controls are filled from the settings) is a SettingsPreview strategy.
#pragma once

#include "scene/DisplaySettings.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QPainter;
class QScrollBar;
class QSlider;

namespace tesmora::builder {

// The swatches, in the order of their labels: carbon, hydrogen, nitrogen,
// oxygen, single, double, triple and benzene-ring bond.
enum SettingsSwatch {
    kSwatchCarbon,
    kSwatchHydrogen,
    kSwatchNitrogen,
    kSwatchOxygen,
    kSwatchSingle,
    kSwatchDouble,
    kSwatchTriple,
    kSwatchBenzene,
    kSettingsSwatchCount
};

// A colour as swatches and the preview hold it: red in the low byte, then
// green, then blue (0x00BBGGRR).
constexpr uint32_t SwatchRgb(int r, int g, int b)
{
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}
constexpr int SwatchRed(uint32_t c) { return int(c & 0xFF); }
constexpr int SwatchGreen(uint32_t c) { return int((c >> 8) & 0xFF); }
constexpr int SwatchBlue(uint32_t c) { return int((c >> 16) & 0xFF); }

// How the controls take the settings when the dialog is filled: molforge
// rounds to the nearest position, molplayer truncates.
enum class FillRule { Round, Truncate };

class SettingsController {
public:
    // Bars 0-2: background red, green, blue (0..255); 3-5: ambient light
    // (0..100); 6-8: diffuse and specular light (0..100). Tracks 0-2: light
    // position x, y, z (0..10, the value + 5).
    static constexpr int kBars = 9;
    static constexpr int kTracks = 3;
    static constexpr int BarMaximum(int bar) { return bar < 3 ? 255 : 100; }
    static constexpr int kTrackMaximum = 10;

    // `target` is the main window's display settings; it must outlive this.
    explicit SettingsController(DisplaySettings& target);

    // Paints the preview in the given colour (the preview strategy).
    std::function<void(uint32_t colour)> drawPreview;
    // "确定" was pressed (molforge adds one to EditCount).
    std::function<void()> onAccepted;

    // Creation: a black preview, drawn; the fourth components of the light
    // values (ambient, diffuse and specular alpha 1, position w 0) in the
    // kept light values and in the settings.
    void Create();
    // The main window fills the controls before it shows the dialog: bars
    // 0-2 background x 255, 3-5 ambient x 100, 6-8 diffuse x 100, tracks the
    // light position + 5, swatches the colours x 255 per channel. A position
    // that changes runs its handler, as the controls do.
    void Fill(FillRule rule);
    // The dialog is shown: keeps the controls and the light values for
    // "取消" and writes the light values of the controls into the settings.
    void Show();
    // "确定".
    void Accept();
    // "取消": the controls go back (their handlers run), then the kept
    // colours and light values go back into the settings.
    void Cancel();

    // A control moved (0-based); out-of-range positions are clamped, a
    // position equal to the current one runs nothing.
    void SetBar(int bar, int position);
    void SetTrack(int track, int position);
    // A swatch took a colour from the colour dialog.
    void SetSwatch(int swatch, uint32_t colour);
    // The preview's colour without drawing it (the player's show handling).
    void SetPreviewColour(uint32_t colour) { previewColour_ = colour; }
    void DrawPreview();

    int Bar(int i) const { return bars_[i]; }
    int Track(int i) const { return tracks_[i]; }
    uint32_t Swatch(int i) const { return swatches_[i]; }
    uint32_t PreviewColour() const { return previewColour_; }
    // The colour the colour dialog returned last (it opens with it).
    uint32_t LastChosenColour() const { return lastChosen_; }
    void SetLastChosenColour(uint32_t c) { lastChosen_ = c; }
    const DisplaySettings& Settings() const { return target_; }

private:
    void BackgroundChanged(int channel); // bars 0-2 and 3-5 share it
    void IntensityChanged(int channel);  // bars 6-8
    void TrackChanged(int axis);
    Rgb& SwatchColour(int swatch);

    DisplaySettings& target_;
    std::array<int, kBars> bars_{};
    std::array<int, kTracks> tracks_{};
    std::array<uint32_t, kSettingsSwatchCount> swatches_{};
    uint32_t previewColour_ = 0;
    uint32_t lastChosen_ = 0;

    // Kept when the dialog is shown.
    std::array<int, kBars> keptBars_{};
    std::array<int, kTracks> keptTracks_{};
    Rgb keptBackground_;
    std::array<Rgb, kSettingsSwatchCount> keptColours_{};
    std::array<uint32_t, kSettingsSwatchCount> keptSwatches_{};
    float lightSnapshot_[16] = {}; // ambient, position, diffuse, specular
};

// What differs between the programs' variants of the dialog.
class SettingsPreview {
public:
    virtual ~SettingsPreview() = default;
    virtual FillRule Fill() const = 0;
    // The dialog is created (before its first preview is drawn).
    virtual void Create() {}
    // The dialog is about to run its show handling.
    virtual void Show(SettingsController&) {}
    // Paints the whole preview in `colour` (0x00BBGGRR).
    virtual void Paint(QPainter& painter, const QSize& size, uint32_t colour) const = 0;
};

// molforge: the picture "myres/chem.bmp" drawn over the background colour,
// black in the picture being transparent. A picture that cannot be loaded is
// reported once, at creation; the preview then shows the colour alone.
class PicturePreview : public SettingsPreview {
public:
    explicit PicturePreview(std::string picturePath);
    FillRule Fill() const override { return FillRule::Round; }
    void Create() override;
    void Paint(QPainter& painter, const QSize& size, uint32_t colour) const override;
    bool PictureLoaded() const { return !picture_.isNull(); }

private:
    std::string path_;
    QImage picture_;
};

// molplayer: the background colour alone; the show handling takes the
// preview colour from the settings (truncated) without repainting.
class PlainColourPreview : public SettingsPreview {
public:
    FillRule Fill() const override { return FillRule::Truncate; }
    void Show(SettingsController& controller) override;
    void Paint(QPainter& painter, const QSize& size, uint32_t colour) const override;
};

inline constexpr const char* kPreviewPicturePath = "myres/chem.bmp"; // under the program folder
inline constexpr const char* kMsgPreviewPictureMissing = "相关目录下的文件被不恰当的修改致使无法打开图片";

// The form. Closing it with the window button (or Escape) keeps the changes
// like "确定" but adds nothing to EditCount.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(DisplaySettings& settings, std::unique_ptr<SettingsPreview> preview, QWidget* parent = nullptr);
    ~TForm2() override;

    SettingsController& controller() { return controller_; }
    SettingsPreview& preview() { return *preview_; }
    // Fills the controls from the settings (before showing it).
    void Fill();

    // The colour dialog; answers nullopt when the user cancels. Replaceable
    // for tests.
    std::function<std::optional<uint32_t>(uint32_t initial)> chooseColour;

    QScrollBar* scrollBar(int i) const { return bars_[i]; }
    QSlider* trackBar(int i) const { return tracks_[i]; }
    QLabel* swatch(int i) const { return swatches_[i]; }
    QAbstractButton* okButton() const { return ok_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    // The preview as last drawn.
    const QImage& previewImage() const { return image_; }
    // A swatch was clicked (what a click on its label does).
    void ClickSwatch(int swatch);

    void reject() override; // the window button and Escape: keep, close

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncControls();
    void PaintPreview(uint32_t colour);

    SettingsController controller_;
    std::unique_ptr<SettingsPreview> preview_;
    QImage image_;
    QLabel* image1_ = nullptr;
    QScrollBar* bars_[SettingsController::kBars] = {};
    QSlider* tracks_[SettingsController::kTracks] = {};
    QLabel* swatches_[kSettingsSwatchCount] = {};
    QAbstractButton* ok_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    bool syncing_ = false;
};

} // namespace tesmora::builder
