/*
 * Turns the window's view and document into output: picture files, printed pages, recorded frames,
 * a compiled program and a VRML world. The constructor ties menu items, buttons and the recording
 * timer to the handlers, which reach their dialogs through replaceable functions; an empty path or
 * a refusal ends the command. Picture export, printing and the recorder share CaptureView, so they
 * depend on a visible view with usable OpenGL. Picture export and printing stop the automatic
 * rotation before capturing, while the recorder is handed hooks to read and step it.
 */
#include "builder/ExportCommands.h"

#include "builder/MainWindow.h"
#include "platform/Messages.h"
#include "platform/TextLines.h"
#include "modelfile/SuiteSettings.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace tesmora::builder {

namespace {

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so a set needs
// exactly one restore; copying is deleted because a copy would restore a second time.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

void Error(const std::string& text) { platform::CurrentMessageSink().Error(text, ""); }

// A save dialog in `folder` whose default suffix follows the chosen filter
// (none for a filter without one). Empty when cancelled.
QString AskSavePath(QWidget* parent, const QString& title, const QString& folder, const QStringList& filters)
{
    QFileDialog dlg(parent, title, folder);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    // For "JPG(*.jpg)" the match is at 3 and the bracket at 9, so mid(6, 3) gives "jpg". Without
    // "(*." the suffix is empty.
    auto suffixOf = [](const QString& filter) {
        const int star = filter.indexOf("(*.");
        if (star < 0)
            return QString();
        const int close = filter.indexOf(')', star);
        return filter.mid(star + 3, close - star - 3);
    };
    // The first filter is preselected without a filterSelected signal, so its suffix is set by
    // hand; the connection below covers later changes.
    dlg.setDefaultSuffix(suffixOf(filters.value(0)));
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                     [&dlg, suffixOf](const QString& f) { dlg.setDefaultSuffix(suffixOf(f)); });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

// Skips a null sender, so a window lacking the item leaves that command unconnected. The lambda
// drops the signal's arguments, such as the checked flag, and the connection ends when `context`
// is destroyed.
template <typename Sender, typename Signal>
void ConnectIf(Sender* sender, Signal signal, QObject* context, std::function<void()> handler)
{
    if (sender)
        QObject::connect(sender, signal, context, [handler] { handler(); });
}

} // namespace

RgbImage RgbFromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbImage out(rgb.width(), rgb.height());
    // Rows are copied one by one because QImage pads scan lines to a multiple of four bytes: 5
    // pixels fill 15 bytes of a 16-byte line.
    const size_t rowBytes = static_cast<size_t>(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.at(0, y), rgb.constScanLine(y), rowBytes);
    return out;
}

bool PrintPicture(QPrinter& printer, const QImage& picture)
{
    // The job name has to be set before begin(), which starts the print job.
    printer.setDocName(kPrintJobName);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Stretched pixel for pixel, colours kept: no smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const PageRect r = PrintedPictureRect(printer.width(), printer.height());
    painter.drawImage(QRect(r.x, r.y, r.width, r.height), picture);
    return painter.end();
}

// Being a child of the form, the object is deleted with it. The dialog functions get working
// defaults here and can be replaced afterwards, since the handlers look them up at each call.
ExportCommands::ExportCommands(TForm1& form)
    : QObject(&form), form_(form), model_(form.model()), printer_(std::make_unique<QPrinter>())
{
    setObjectName("ExportCommands");
    askPicturePath = [this] { return DefaultPicturePath(); };
    askCompilePath = [this] { return DefaultCompilePath(); };
    askWorldPath = [this] { return DefaultWorldPath(); };
    askPrinter = [this](QPrinter& p) {
        QPrintDialog dlg(&p, &form_);
        return dlg.exec() == QDialog::Accepted;
    };
    setUpPrinter = [this](QPrinter& p) {
        QPageSetupDialog dlg(&p, &form_);
        dlg.exec();
    };

    ConnectIf(form.action("N6"), &QAction::triggered, this, [this] { ExportPicture(); });
    ConnectIf(form.action("N57"), &QAction::triggered, this, [this] { ExportPicture(); });
    ConnectIf(form.button("SpeedButton17"), &QToolButton::clicked, this, [this] { ExportPicture(); });
    ConnectIf(form.action("N8"), &QAction::triggered, this, [this] { Print(); });
    ConnectIf(form.button("SpeedButton9"), &QToolButton::clicked, this, [this] { Print(); });
    ConnectIf(form.action("N7"), &QAction::triggered, this, [this] { PrinterSetup(); });
    ConnectIf(form.button("SpeedButton28"), &QToolButton::clicked, this, [this] { StartRecording(); });
    ConnectIf(form.button("SpeedButton27"), &QToolButton::clicked, this, [this] { StopRecording(); });
    ConnectIf(form.recordingTimer(), &QTimer::timeout, this, [this] { RecordFrame(); });
    ConnectIf(form.action("C1"), &QAction::triggered, this, [this] { Compile(); });
    ConnectIf(form.action("VRML1"), &QAction::triggered, this, [this] { ExportWorld(); });
    if (QTimer* t = form.recordingTimer())
        t->setInterval(kRecordingIntervalMs);
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ExportCommands::~ExportCommands() = default;

QImage ExportCommands::CaptureView() const
{
    MolforgeView* view = form_.view();
    // A missing or hidden view, or one without usable OpenGL, gives a null image, which callers
    // test before using it.
    if (!view || !view->isVisible() || !view->GlUsable())
        return {};
    return view->grabFramebuffer();
}

// Leaves modes other than the two placing ones alone. SyncControls comes after both state changes
// so that it works from the new values.
void ExportCommands::StopAutoRotationAndPlacing()
{
    MolforgeState& st = model_.state();
    if (st.mode == MouseMode::PlaceMethane || st.mode == MouseMode::PlaceBenzene)
        st.mode = MouseMode::None;
    // The view stays as the rotation left it.
    st.controls.autoRotateTimer = false;
    form_.SyncControls();
}

QString ExportCommands::DefaultPicturePath()
{
    return AskSavePath(&form_, kPictureDialogTitle, QString::fromStdString(model_.state().programDir),
                       {kPictureFilterBmp, kPictureFilterJpg});
}

QString ExportCommands::DefaultCompilePath()
{
    // The filter constant holds its entries in one string separated by ";;", while AskSavePath
    // takes a list.
    return AskSavePath(&form_, kCompileDialogTitle, QString::fromStdString(model_.state().programDir),
                       QString(kCompileDialogFilter).split(";;"));
}

QString ExportCommands::DefaultWorldPath()
{
    return AskSavePath(&form_, kVrmlDialogTitle, QString::fromStdString(model_.state().programDir),
                       {kVrmlDialogQtFilter});
}

void ExportCommands::ExportWorld()
{
    const MolforgeState& st = model_.state();
    // The whole world is built from the scene as it is now, before the dialog.
    const VrmlSource source{model_.store(), st.display.background, model_.light(), st.labelFont.font.Size,
                            ProductWebAddress()};
    const std::string text = VrmlWorldText(source);
    // An unset dialog function counts as a cancel, and the text already built is dropped.
    const QString path = askWorldPath ? askWorldPath() : QString();
    if (path.isEmpty())
        return;
    const platform::TextResult r = platform::WriteFileAtomically(path.toStdString(), text);
    if (!r.ok())
        Error(std::string(kMsgCannotWriteWorld) + "\n" + r.detail);
}

void ExportCommands::ExportPicture()
{
    // The view is captured before the dialog opens, so the file shows the scene as it was when the
    // command began. Cancelling the dialog does not restart the rotation.
    StopAutoRotationAndPlacing();
    const RgbImage picture = RgbFromImage(CaptureView());
    if (!picture.valid()) {
        Error(kMsgNoViewPicture);
        return;
    }
    const QString path = askPicturePath ? askPicturePath() : QString();
    if (path.isEmpty())
        return;
    PictureResult r;
    {
        // The inner scope restores the cursor before any message is shown.
        Hourglass wait;
        r = WritePicture(path.toStdString(), picture);
    }
    switch (r.status) {
    case PictureStatus::Ok: break;
    case PictureStatus::UnknownKind: Error(kMsgUnknownPictureKind); break;
    case PictureStatus::NoImage: Error(kMsgNoViewPicture); break;
    case PictureStatus::CannotEncode:
    case PictureStatus::CannotWrite: Error(std::string(kMsgCannotWritePicture) + "\n" + r.detail); break;
    }
}

void ExportCommands::Print()
{
    // The printer is asked for first, so cancelling here leaves rotation and placing mode
    // untouched, unlike in ExportPicture.
    if (!askPrinter || !askPrinter(*printer_))
        return;
    StopAutoRotationAndPlacing();
    const QImage picture = CaptureView();
    if (picture.isNull()) {
        Error(kMsgNoViewPicture);
        return;
    }
    bool printed = false;
    {
        Hourglass wait;
        printed = PrintPicture(*printer_, picture);
    }
    if (!printed)
        Error(kMsgCannotPrint);
}

void ExportCommands::PrinterSetup()
{
    // The settings go into the same printer object that Print uses, so they last for later jobs.
    if (setUpPrinter)
        setUpPrinter(*printer_);
}

// Brings the frame number, both buttons and the timer in line with the recorder; without a
// recorder the number is 0 and recording counts as off.
void ExportCommands::ShowRecorderState()
{
    const bool recording = recorder_ && recorder_->recording();
    model_.state().frameNumber = recorder_ ? recorder_->frameNumber() : 0;
    if (QToolButton* b = form_.button("SpeedButton27"))
        b->setEnabled(recording);
    if (QToolButton* b = form_.button("SpeedButton28"))
        b->setEnabled(!recording);
    if (QTimer* t = form_.recordingTimer()) {
        // Starting an active QTimer restarts its interval, so a running one is left alone; this
        // method runs after every recorded frame.
        if (recording && !t->isActive())
            t->start(kRecordingIntervalMs);
        else if (!recording)
            t->stop();
    }
}

void ExportCommands::StartRecording()
{
    if (recorder_ && recorder_->recording())
        return;
    // Works on a copy, so recorderHooks stays intact for the next recording. The four hooks set
    // below replace whatever the copy held for them.
    RecorderHooks hooks = recorderHooks;
    hooks.autoRotating = [this] { return model_.state().controls.autoRotateTimer; };
    hooks.rotateStep = [this] {
        model_.RotateStep();
        if (MolforgeView* view = form_.view())
            view->RenderNow();
    };
    hooks.captureView = [this] { return RgbFromImage(CaptureView()); };
    hooks.stopped = [this] { ShowRecorderState(); };
    // The frames go beside the program as it is now.
    recorder_ = std::make_unique<Recorder>(model_.state().programDir, std::move(hooks));
    recorder_->Start();
    // Reads the state back from the recorder instead of assuming that Start succeeded.
    ShowRecorderState();
}

void ExportCommands::RecordFrame()
{
    if (!recorder_ || !recorder_->recording())
        return;
    recorder_->Tick();
    // If the tick ended the recording, this stops the timer and enables the start button again.
    ShowRecorderState();
}

void ExportCommands::StopRecording()
{
    if (!recorder_ || !recorder_->recording())
        return;
    // The recorder object is kept after stopping, so its frame number can still be shown until the
    // next start replaces it.
    recorder_->Stop();
    ShowRecorderState();
}

void ExportCommands::Compile()
{
    const QString path = askCompilePath ? askCompilePath() : QString();
    if (path.isEmpty())
        return;
    // Copies the window's current view, display values and light into the document, which would
    // otherwise be compiled with older ones. This happens after the dialog, so a cancel leaves the
    // document unchanged.
    model_.StoreWindowState(model_.document());
    const CompileCommand command(model_.state().programDir);
    CompileResult r;
    {
        Hourglass wait;
        r = command.Compile(model_.document(), path.toStdString());
    }
    // Reported outside the scope above, once the normal cursor is back.
    command.Report(r);
}

} // namespace tesmora::builder
