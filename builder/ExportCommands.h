// The main window's output commands: saving the 3D view as a picture,
// printing it, the animation recorder and compiling the model into an
// executable. The object attaches itself to the window's menu items, tool
// buttons and recording timer by their names; the work is done by the plain
// controllers (PictureFile, Recorder, CompileCommand).
//
// The picture is the 3D view itself, read back from its OpenGL frame buffer
// at the view's size: what the view shows without the window's frame, menus
// and tool bars.
#pragma once

#include "builder/CompileCommand.h"
#include "builder/Recorder.h"
#include "modelfile/PictureFile.h"
#include "modelfile/VrmlExport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QImage;
class QPrinter;

namespace tesmora::builder {

class TForm1;
class MainWindowModel;

// The picture dialog.
inline constexpr const char* kPictureDialogTitle = "保存为图片";
inline constexpr const char* kPictureFilterBmp = "Bitmaps (*.bmp)";
inline constexpr const char* kPictureFilterJpg = "JPG(*.jpg)";

// The VRML dialog's filter in the file dialog's own form.
inline constexpr const char* kVrmlDialogQtFilter = "虚拟现实网页文件 (*.wrl)";
inline constexpr const char* kMsgCannotWriteWorld = "不能保存VRML文件。";

inline constexpr const char* kMsgNoViewPicture = "不能读取三维视图的图像。";
inline constexpr const char* kMsgCannotPrint = "不能打印，请检查打印机。";

// A QImage as an RGB picture (any format; alpha is dropped).
RgbImage RgbFromImage(const QImage& image);
// Prints the picture on one page of `printer` as the print command lays it
// out: at (10, 10), the page's width wide and half its height high,
// stretched without smoothing. The job is titled "Tesmora--Quintar". False
// when the printer cannot be started.
bool PrintPicture(QPrinter& printer, const QImage& picture);

class ExportCommands : public QObject {
    Q_OBJECT
public:
    // Connects to the window's commands; owned by the window.
    explicit ExportCommands(TForm1& form);
    ~ExportCommands() override;

    // ---- Handlers ----
    void ExportPicture(); // "导出为图片(&D)", "保存为图片" (button and pop-up)
    void Print();         // "打印(&P)" and its button
    void PrinterSetup();  // "打印设置(&V)"
    void StartRecording(); // "录制动画"
    void StopRecording();  // "停止录制"
    void RecordFrame();    // one tick of the recording timer
    void Compile();        // "编译成可执行文件(&C)"
    void ExportWorld();    // "生成VRML文件"

    // The 3D view as shown now (an empty image without a GL view).
    QImage CaptureView() const;
    Recorder* recorder() const { return recorder_.get(); }
    QPrinter& printer() { return *printer_; }

    // ---- Dialogs (replaceable in tests) ----
    // The picture's path; empty when cancelled.
    std::function<QString()> askPicturePath;
    // The compiled program's path; empty when cancelled.
    std::function<QString()> askCompilePath;
    // The VRML world's path; empty when cancelled.
    std::function<QString()> askWorldPath;
    // Lets the user choose the printer; false when cancelled.
    std::function<bool(QPrinter&)> askPrinter;
    // The printer set-up; its choice applies to the next print.
    std::function<void(QPrinter&)> setUpPrinter;
    // Recorder hooks the window does not decide (the animation command and
    // how it is started); copied into each new recording.
    RecorderHooks recorderHooks;

private:
    void StopAutoRotationAndPlacing();
    void ShowRecorderState();
    QString DefaultPicturePath();
    QString DefaultCompilePath();
    QString DefaultWorldPath();

    TForm1& form_;
    MainWindowModel& model_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<Recorder> recorder_;
};

} // namespace tesmora::builder
