/*
 * Edits the display settings live through a form, with a way back. The controller holds bar, track
 * and swatch positions and writes each change into the target settings at once, so accepting
 * copies nothing and cancelling restores what Show kept. The form forwards control signals to the
 * controller, then SyncControls copies the controller's state back to the widgets. The owner calls
 * Fill before showing the form, because Show takes its snapshot from the controls and writes their
 * light values into the settings. The preview object supplies the fill rule and paints the sample
 * picture.
 */
#include "builder/SettingsDialog.h"

#include "builder/DialogButtons.h"
#include "platform/ImageFile.h"
#include "platform/Messages.h"

#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tesmora::builder {

namespace {

float Channel(const Rgb& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; }
void SetChannel(Rgb& c, int k, float v) { (k == 0 ? c.r : k == 1 ? c.g : c.b) = v; }

// A setting as a control position: the value times `scale`, rounded or
// truncated, within the control's range.
int Position(float value, double scale, FillRule rule, int maximum)
{
    // With scale 255 a value of 0.5 gives 127.5, which Round makes 128 and truncation 127.
    const double v = double(value) * scale;
    double p = rule == FillRule::Round ? std::floor(v + 0.5) : std::trunc(v);
    if (!(p >= 0)) // NaN as well
        p = 0;
    // The limit is applied while the number is still a double, since converting one too large for
    // int is undefined.
    return int(std::min<double>(p, maximum));
}

float ByteValue(int byte) { return float(double(byte) / 255.0); }
float Percent(int position) { return float(position * 0.01); }

uint32_t SwatchFor(const Rgb& c, FillRule rule)
{
    return SwatchRgb(Position(c.r, 255, rule, 255), Position(c.g, 255, rule, 255), Position(c.b, 255, rule, 255));
}

Rgb ColourOf(uint32_t swatch)
{
    // The result is a multiple of 1/255, so a setting that passes through a swatch comes back in
    // byte steps.
    return {ByteValue(SwatchRed(swatch)), ByteValue(SwatchGreen(swatch)), ByteValue(SwatchBlue(swatch))};
}

QColor QColorOf(uint32_t c) { return QColor(SwatchRed(c), SwatchGreen(c), SwatchBlue(c)); }

} // namespace

// ---- Controller ------------------------------------------------------------------

SettingsController::SettingsController(DisplaySettings& target) : target_(target) {}

// Returns a reference into the target settings, so assigning to it changes them directly. Any
// number not listed falls to the benzene bond; SetSwatch checks the range first and Cancel loops
// only over valid numbers.
Rgb& SettingsController::SwatchColour(int swatch)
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

void SettingsController::Create()
{
    previewColour_ = 0;
    // Paints through the drawPreview hook, so the hook must be set before Create for this first
    // black picture to appear.
    DrawPreview();
    lightSnapshot_[3] = 1;
    lightSnapshot_[7] = 0;
    lightSnapshot_[11] = 1;
    lightSnapshot_[15] = 1;
    target_.ambient[3] = 1;
    target_.lightPosition[3] = 0;
    target_.diffuse[3] = 1;
    target_.specular[3] = 1;
}

void SettingsController::Fill(FillRule rule)
{
    // Read everything first: the handlers write into the settings.
    const DisplaySettings s = target_;
    // The copy matters at the first bar: SetBar(k) runs BackgroundChanged, which also writes
    // ambient[k] from an ambient bar not yet filled. The next line then reads the original value
    // from the copy.
    for (int k = 0; k < 3; ++k) {
        SetBar(k, Position(Channel(s.background, k), 255, rule, 255));
        SetBar(3 + k, Position(s.ambient[k], 100, rule, 100));
        // These bars stand for specular as well, whose own value is not read here; moving one
        // overwrites both.
        SetBar(6 + k, Position(s.diffuse[k], 100, rule, 100));
        // Adding 5 reverses the shift in TrackChanged: a light position of 2 becomes track
        // position 7.
        SetTrack(k, Position(s.lightPosition[k] + 5.0f, 1, rule, kTrackMaximum));
    }
    const Rgb* colours[kSettingsSwatchCount] = {&s.carbon,     &s.hydrogen,   &s.nitrogen,   &s.oxygen,
                                                &s.singleBond, &s.doubleBond, &s.tripleBond, &s.benzeneBond};
    // The swatches only show the colours; the settings keep theirs.
    for (int i = 0; i < kSettingsSwatchCount; ++i)
        swatches_[i] = SwatchFor(*colours[i], rule);
}

void SettingsController::Show()
{
    // Everything kept for Cancel is taken from the controls, not from the settings, so cancelling
    // gives values in control steps, such as hundredths for the light.
    keptBars_ = bars_;
    keptTracks_ = tracks_;
    keptBackground_ = {ByteValue(bars_[0]), ByteValue(bars_[1]), ByteValue(bars_[2])};
    keptSwatches_ = swatches_;
    for (int i = 0; i < kSettingsSwatchCount; ++i)
        keptColours_[i] = ColourOf(swatches_[i]);

    // One array holds four groups of four: ambient from 0, light position from 4, diffuse from 8,
    // specular from 12. Cancel copies the groups back by the same offsets.
    float* l = lightSnapshot_;
    for (int k = 0; k < 3; ++k) {
        l[k] = Percent(bars_[3 + k]);
        l[4 + k] = float(tracks_[k] - 5);
        l[8 + k] = Percent(bars_[6 + k]);
        l[12 + k] = Percent(bars_[6 + k]);
    }
    l[3] = 1, l[7] = 0, l[11] = 1, l[15] = 1;

    // Showing the form alone already changes the settings: the light values become those of the
    // controls, and specular takes the diffuse intensity.
    for (int k = 0; k < 3; ++k) {
        target_.ambient[k] = l[k];
        target_.diffuse[k] = l[8 + k];
        target_.specular[k] = l[12 + k];
        target_.lightPosition[k] = l[4 + k];
    }
}

void SettingsController::Accept()
{
    if (onAccepted)
        onAccepted();
}

void SettingsController::Cancel()
{
    // The bars and tracks go first because their handlers write into the settings, at times from a
    // neighbour bar not yet restored. The direct assignments that follow then have the last word.
    // They are also needed because SetBar and SetTrack skip the handler when the position is
    // unchanged.
    for (int i = 0; i < kBars; ++i)
        SetBar(i, keptBars_[i]);
    for (int i = 0; i < kTracks; ++i)
        SetTrack(i, keptTracks_[i]);
    swatches_ = keptSwatches_;
    target_.background = keptBackground_;
    for (int i = 0; i < kSettingsSwatchCount; ++i)
        SwatchColour(i) = keptColours_[i];
    std::copy(lightSnapshot_, lightSnapshot_ + 4, target_.ambient);
    std::copy(lightSnapshot_ + 4, lightSnapshot_ + 8, target_.lightPosition);
    std::copy(lightSnapshot_ + 8, lightSnapshot_ + 12, target_.diffuse);
    std::copy(lightSnapshot_ + 12, lightSnapshot_ + 16, target_.specular);
}

void SettingsController::SetBar(int bar, int position)
{
    if (bar < 0 || bar >= kBars)
        return;
    position = std::clamp(position, 0, BarMaximum(bar));
    // An unchanged position stops here, so the setting behind it keeps its exact value and is not
    // rounded to a control step. It also ends the echo between widget and controller.
    if (bars_[bar] == position)
        return;
    // Stored before the handlers run, since they read the new position from bars_.
    bars_[bar] = position;
    // Bars 0 to 2 are background, 3 to 5 ambient, and the rest intensity. The remainder gives the
    // channel: bar 4 is ambient green, channel 1.
    if (bar < 6)
        BackgroundChanged(bar % 3);
    else
        IntensityChanged(bar - 6);
}

void SettingsController::SetTrack(int track, int position)
{
    if (track < 0 || track >= kTracks)
        return;
    position = std::clamp(position, 0, kTrackMaximum);
    if (tracks_[track] == position)
        return;
    tracks_[track] = position;
    TrackChanged(track);
}

void SettingsController::SetSwatch(int swatch, uint32_t colour)
{
    if (swatch < 0 || swatch >= kSettingsSwatchCount)
        return;
    // Keeps the three colour bytes and drops the top one, so the stored swatch and the colour
    // derived from it agree.
    colour &= 0xFFFFFF;
    swatches_[swatch] = colour;
    SwatchColour(swatch) = ColourOf(colour);
}

// Serves the background bar k and the ambient bar 3 + k alike: moving either one writes both
// settings of that channel.
void SettingsController::BackgroundChanged(int k)
{
    const int shift = 8 * k;
    // Replaces only byte k and leaves the other channels: green at 128 puts 0x80 into bits 8 to
    // 15.
    previewColour_ = (previewColour_ & ~(0xFFu << shift)) | (uint32_t(bars_[k]) << shift);
    SetChannel(target_.background, k, ByteValue(bars_[k]));
    DrawPreview();
    target_.ambient[k] = Percent(bars_[3 + k]);
}

void SettingsController::IntensityChanged(int k)
{
    target_.diffuse[k] = Percent(bars_[6 + k]);
    target_.specular[k] = Percent(bars_[6 + k]);
}

// Track position 0 means -5 and position 5 means 0, so the light moves in whole units.
void SettingsController::TrackChanged(int axis) { target_.lightPosition[axis] = float(tracks_[axis] - 5); }

void SettingsController::DrawPreview()
{
    if (drawPreview)
        drawPreview(previewColour_);
}

// ---- Previews ----------------------------------------------------------------------

PicturePreview::PicturePreview(std::string picturePath) : path_(std::move(picturePath)) {}

void PicturePreview::Create()
{
    QImage loaded;
    if (!platform::ReadImageFile(path_, loaded).ok()) {
        // A missing picture is reported but does not stop the form; Paint then shows the plain
        // colour alone.
        platform::CurrentMessageSink().Info(kMsgPreviewPictureMissing, "");
        picture_ = QImage();
        return;
    }
    // Black is the transparent colour.
    picture_ = loaded.convertToFormat(QImage::Format_ARGB32);
    // The mask ignores alpha when looking for black. Writing 0 clears the alpha too, so the
    // background colour shows through there.
    for (int y = 0; y < picture_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        for (int x = 0; x < picture_.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0)
                line[x] = 0;
    }
}

void PicturePreview::Paint(QPainter& painter, const QSize& size, uint32_t colour) const
{
    // The colour is laid down first so that it appears through the cleared pixels of the picture.
    painter.fillRect(QRect(QPoint(0, 0), size), QColorOf(colour));
    if (!picture_.isNull())
        painter.drawImage(QPoint(0, 0), picture_);
}

void PlainColourPreview::Show(SettingsController& controller)
{
    const Rgb& b = controller.Settings().background;
    // Truncates as well as limits: 0.5 gives 127. NaN is replaced before the clamp, which would
    // let it through to the int conversion.
    auto byte = [](float v) {
        const double t = std::trunc(double(v) * 255);
        return int(std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 255.0));
    };
    controller.SetPreviewColour(SwatchRgb(byte(b.r), byte(b.g), byte(b.b)));
}

void PlainColourPreview::Paint(QPainter& painter, const QSize& size, uint32_t colour) const
{
    painter.fillRect(QRect(QPoint(0, 0), size), QColorOf(colour));
}

// ---- The form ------------------------------------------------------------------------

namespace {

constexpr int kPreviewWidth = 105;
constexpr int kPreviewHeight = 81;

} // namespace

// Wires the controls to the controller. The order counts: the image and the drawPreview hook come
// before controller_.Create, which paints at once, and all widgets exist before the first
// SyncControls, which reads each of them.
TForm2::TForm2(DisplaySettings& settings, std::unique_ptr<SettingsPreview> preview, QWidget* parent)
    : QDialog(parent), controller_(settings), preview_(std::move(preview))
{
    setObjectName("Form2");
    setWindowTitle("环境设置");
    setModal(true);
    setMinimumSize(634, 341);
    // From here on preview_ is never null, so the other methods use it unchecked.
    if (!preview_)
        preview_ = std::make_unique<PlainColourPreview>();

    chooseColour = [this](uint32_t initial) -> std::optional<uint32_t> {
        const QColor c = QColorDialog::getColor(QColorOf(initial), this, "颜色");
        if (!c.isValid())
            return std::nullopt;
        return SwatchRgb(c.red(), c.green(), c.blue());
    };

    image_ = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    image_.fill(Qt::black);
    controller_.drawPreview = [this](uint32_t colour) { PaintPreview(colour); };

    auto makeBar = [this](int i, const char* caption, QGridLayout* grid, int row) {
        auto* label = new QLabel(caption, this);
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        // Object names count from 1 while the controller counts from 0: bar 0 is ScrollBar1.
        bar->setObjectName(QString("ScrollBar%1").arg(i + 1));
        bar->setRange(0, SettingsController::BarMaximum(i));
        bar->setPageStep(1);
        bar->setMinimumWidth(160);
        grid->addWidget(label, row, 0);
        grid->addWidget(bar, row, 1);
        // Captures the bar's number by value, as makeBar's parameters are gone when the signal
        // arrives. The controller takes the value first, then the widgets are brought in line with
        // what it accepted.
        connect(bar, &QScrollBar::valueChanged, this, [this, i](int v) {
            if (syncing_)
                return;
            controller_.SetBar(i, v);
            SyncControls();
        });
        bars_[i] = bar;
    };

    // "背景色设置": three bars and the preview.
    auto* background = new QGroupBox("背景色设置", this);
    auto* bgGrid = new QGridLayout(background);
    makeBar(0, "红色分量", bgGrid, 0);
    makeBar(1, "绿色分量", bgGrid, 1);
    makeBar(2, "蓝色分量", bgGrid, 2);
    image1_ = new QLabel(background);
    image1_->setObjectName("Image1");
    image1_->setFixedSize(kPreviewWidth, kPreviewHeight);
    // Spans three rows in the column right of the bars, beside all three colour components.
    bgGrid->addWidget(image1_, 0, 2, 3, 1);

    // "环境光设置".
    auto* ambient = new QGroupBox("环境光设置", this);
    auto* amGrid = new QGridLayout(ambient);
    makeBar(3, "红光量", amGrid, 0);
    makeBar(4, "绿光量", amGrid, 1);
    makeBar(5, "蓝光量", amGrid, 2);

    // "照射光设置": the direction ("灯光空间方向") and the intensity.
    auto* light = new QGroupBox("照射光设置", this);
    auto* lightLayout = new QHBoxLayout(light);
    auto* direction = new QGroupBox("灯光空间方向", light);
    auto* dirGrid = new QGridLayout(direction);
    const char* axes[3] = {"X--坐标方向", "Y--坐标方向", "Z--坐标方向"};
    for (int i = 0; i < 3; ++i) {
        auto* t = new QSlider(Qt::Horizontal, direction);
        t->setObjectName(QString("TrackBar%1").arg(i + 1));
        t->setRange(0, SettingsController::kTrackMaximum);
        t->setPageStep(1);
        t->setTickPosition(QSlider::TicksBelow);
        dirGrid->addWidget(new QLabel(axes[i], direction), i, 0);
        dirGrid->addWidget(new QLabel("-5", direction), i, 1);
        dirGrid->addWidget(t, i, 2);
        dirGrid->addWidget(new QLabel("5", direction), i, 3);
        connect(t, &QSlider::valueChanged, this, [this, i](int v) {
            if (syncing_)
                return;
            controller_.SetTrack(i, v);
            SyncControls();
        });
        tracks_[i] = t;
    }
    auto* intensity = new QWidget(light);
    auto* inGrid = new QGridLayout(intensity);
    makeBar(6, "红光量", inGrid, 0);
    makeBar(7, "绿光量", inGrid, 1);
    makeBar(8, "蓝光量", inGrid, 2);
    lightLayout->addWidget(direction);
    lightLayout->addWidget(intensity);

    // "对象颜色设置": the swatches.
    auto* colours = new QGroupBox("对象颜色设置", this);
    auto* coGrid = new QGridLayout(colours);
    struct SwatchItem {
        const char* name;
        const char* caption;
    };
    const SwatchItem items[kSettingsSwatchCount] = {
        {"Label5", "碳原子颜色"}, {"Label7", "氢原子颜色"}, {"Label32", "氮原子颜色"}, {"Label33", "氧原子颜色"},
        {"Label8", "单键颜色"},   {"Label9", "双键颜色"},   {"Label6", "叁键颜色"},    {"Label10", "苯环键颜色"}};
    for (int i = 0; i < kSettingsSwatchCount; ++i) {
        auto* s = new QLabel(items[i].caption, colours);
        s->setObjectName(items[i].name);
        s->setAlignment(Qt::AlignCenter);
        s->setMinimumSize(96, 24);
        s->setCursor(Qt::PointingHandCursor);
        s->setAutoFillBackground(true);
        // A QLabel has no clicked signal, so the form watches the swatch's mouse events in
        // eventFilter.
        s->installEventFilter(this);
        // Two swatches to a row: number 5 lands in row 2, column 1.
        coGrid->addWidget(s, i / 2, i % 2);
        swatches_[i] = s;
    }

    const auto [ok, cancel] = MakeOkCancelButtons(this);
    ok_ = ok;
    cancel_ = cancel;
    connect(ok, &QPushButton::clicked, this, [this] {
        // Calls the accepted hook while the form is still open; the settings already hold the
        // edits.
        controller_.Accept();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Restores the settings before closing. Calling reject alone would keep the edits, as
        // closing with Escape does.
        controller_.Cancel();
        SyncControls();
        QDialog::reject();
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(background, 0, 0);
    grid->addWidget(ambient, 0, 1);
    grid->addWidget(light, 1, 0, 1, 2);
    grid->addWidget(colours, 0, 2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    // The picture is loaded before controller_.Create triggers the first paint, which uses it.
    preview_->Create();
    controller_.Create();
    SyncControls();
}

TForm2::~TForm2() = default;

void TForm2::Fill()
{
    // The preview decides whether values are rounded or truncated into positions, so the same
    // settings can fill the bars differently with another preview.
    controller_.Fill(preview_->Fill());
    SyncControls();
}

void TForm2::PaintPreview(uint32_t colour)
{
    QPainter p(&image_);
    preview_->Paint(p, image_.size(), colour);
    p.end();
    if (image1_)
        image1_->setPixmap(QPixmap::fromImage(image_));
}

void TForm2::SyncControls()
{
    // setValue emits valueChanged; the flag makes the handlers return at once. Without it,
    // updating one widget would call the controller and this method again while the others still
    // show old values.
    syncing_ = true;
    for (int i = 0; i < SettingsController::kBars; ++i)
        if (bars_[i]->value() != controller_.Bar(i))
            bars_[i]->setValue(controller_.Bar(i));
    for (int i = 0; i < SettingsController::kTracks; ++i)
        if (tracks_[i]->value() != controller_.Track(i))
            tracks_[i]->setValue(controller_.Track(i));
    for (int i = 0; i < kSettingsSwatchCount; ++i) {
        QPalette pal = swatches_[i]->palette();
        const QColor c = QColorOf(controller_.Swatch(i));
        pal.setColor(QPalette::Window, c);
        // Picks readable caption text by brightness: pure blue has a grey value of 39 and gets
        // white, yellow has 215 and gets black.
        pal.setColor(QPalette::WindowText, qGray(c.rgb()) < 128 ? Qt::white : Qt::black);
        swatches_[i]->setPalette(pal);
    }
    syncing_ = false;
}

void TForm2::ClickSwatch(int swatch)
{
    if (!chooseColour)
        return;
    // The chooser opens on the colour picked last, whichever swatch that was for, not on the
    // clicked swatch's own colour.
    const std::optional<uint32_t> c = chooseColour(controller_.LastChosenColour());
    if (!c)
        return;
    controller_.SetLastChosenColour(*c);
    controller_.SetSwatch(swatch, *c);
    SyncControls();
}

void TForm2::reject()
{
    // Not "取消": the changes stay, EditCount does not move.
    QDialog::reject();
}

void TForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Taking the snapshot again then would make Cancel return to half-edited values.
    if (e->spontaneous())
        return;
    // Lets the preview set its starting colour from the background setting.
    preview_->Show(controller_);
    controller_.Show();
    SyncControls();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < kSettingsSwatchCount; ++i)
            if (watched == swatches_[i]) {
                ClickSwatch(i);
                // Consumes the release so the label does not handle it too; other events go on to
                // the base class.
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

} // namespace tesmora::builder
