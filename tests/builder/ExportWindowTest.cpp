// The output commands in molforge's main window on an X server: the view
// saved as BMP and JPEG at its size with the scene's colours, a print to PDF,
// the recorder's buttons and timer, and the compile command.
#include "builder/ExportCommands.h"

#include "builder/MainWindow.h"
#include "modelfile/ModelFile.h"
#include "modelfile/PictureDecode.h"
#include "platform/Messages.h"
#include "support/Patience.h"

#include <QAction>
#include <QImage>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tesmora::builder {
namespace {

namespace fs = std::filesystem;
using picturetest::DecodeBmp;
using picturetest::DecodeJpeg;
using picturetest::ReadFileBytes;

// The background the tests give the view: (51, 102, 153).
constexpr float kBg[3] = {0.2f, 0.4f, 0.6f};

class PictureWindow : public ::testing::Test {
protected:
    PictureWindow() : scoped(sink) {}

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tesmora-export-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        forms = CreateForms("");
        form().model().askSave = [] { return SaveChoice::NotSaved; };
        form().model().state().programDir = dir.string() + "/";
        // The view's clear colour is given to GL when its context is made.
        form().model().state().display.background = {kBg[0], kBg[1], kBg[2]};
        form().model().scene().ClearColor = {kBg[0], kBg[1], kBg[2], 1};
        form().resize(900, 700);
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form(), test::kPatienceMs));
        cmds = form().findChild<ExportCommands*>();
        ASSERT_NE(cmds, nullptr) << "the window has no output commands";
        cmds->recorderHooks.animationCommand = [] { return std::string(); };
        // A methane in the middle of a coloured background.
        MainWindowModel& m = form().model();
        QWidget* view = form().view();
        QTest::mouseClick(form().button("SpeedButton2"), Qt::LeftButton);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
        QTest::qWait(100);
        ASSERT_GT(m.store().ObjectCount(), 1);
        // What the start-up had to say is not these commands' business.
        sink.clear();
    }

    void TearDown() override
    {
        if (forms.form1)
            forms.form1->close();
        forms = {};
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    TForm1& form() { return *forms.form1; }
    std::string Said() const
    {
        std::string all;
        for (const std::string& t : sink.texts())
            all += "[" + t + "] ";
        return all;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    int ViewWidth() const { return forms.form1->view()->DeviceWidth(); }
    int ViewHeight() const { return forms.form1->view()->DeviceHeight(); }

    // The picture shows the view: its corner is background, its centre the molecule.
    void ExpectView(const RgbImage& img, int tolerance)
    {
        ASSERT_TRUE(img.valid());
        EXPECT_EQ(img.width, ViewWidth());
        EXPECT_EQ(img.height, ViewHeight());
        const uint8_t* corner = img.at(2, 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(corner[i], kBg[i] * 255, tolerance) << "channel " << i;
        const uint8_t* centre = img.at(img.width / 2, img.height / 2);
        EXPECT_GT(std::abs(centre[0] - corner[0]) + std::abs(centre[1] - corner[1]) + std::abs(centre[2] - corner[2]),
                  30)
            << "no molecule in the middle";
    }

    fs::path dir;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped;
    MolforgeForms forms;
    ExportCommands* cmds = nullptr;
};

TEST_F(PictureWindow, PictureSavesTheViewAsBmpOrJpegByItsName)
{
    // The command stops a running auto-rotation; the view stays turned.
    form().action("N18")->trigger();
    ASSERT_TRUE(form().autoRotationTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form().model().scene().Rotation.y != form().model().state().savedRotation.y; },
        test::kPatienceMs))
        << "the view did not turn";
    QString answer = QString::fromStdString(Path("view.bmp"));
    cmds->askPicturePath = [&] { return answer; };
    QTest::mouseClick(form().button("SpeedButton17"), Qt::LeftButton);
    EXPECT_FALSE(form().autoRotationTimer()->isActive());
    const Float3 turned = form().model().scene().Rotation;
    EXPECT_NE(turned.y, form().model().state().savedRotation.y) << "the rotation was undone";
    QTest::qWait(150);
    EXPECT_EQ(form().model().scene().Rotation.y, turned.y) << "the view still turns";
    ExpectView(DecodeBmp(ReadFileBytes(Path("view.bmp"))), 2);

    // ... and leaves the place mode.
    QTest::mouseClick(form().button("SpeedButton2"), Qt::LeftButton);
    ASSERT_EQ(form().model().state().mode, MouseMode::PlaceMethane);
    answer = QString::fromStdString(Path("view.jpg"));
    form().action("N6")->trigger();
    EXPECT_EQ(form().model().state().mode, MouseMode::None);
    ExpectView(DecodeJpeg(ReadFileBytes(Path("view.jpg"))), 12);
    EXPECT_TRUE(sink.entries.empty()) << Said();

    // A name with neither extension is refused with a message.
    for (const char* name : {"view.gif", "view.png"}) {
        sink.clear();
        answer = QString::fromStdString(Path(name));
        form().action("N57")->trigger();
        EXPECT_FALSE(fs::exists(Path(name))) << name;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgUnknownPictureKind}) << name;
    }

    // Cancelling writes nothing and says nothing.
    sink.clear();
    answer.clear();
    form().action("N6")->trigger();
    EXPECT_TRUE(sink.entries.empty()) << Said();
}

TEST_F(PictureWindow, PrintPutsTheViewOnAPdfPage)
{
    const std::string pdf = Path("page.pdf");
    bool asked = false;
    cmds->askPrinter = [&](QPrinter& p) {
        asked = true;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    form().action("N8")->trigger();
    ASSERT_TRUE(asked);
    EXPECT_EQ(cmds->printer().docName(), "Tesmora--Quintar");
    const std::string bytes = ReadFileBytes(pdf);
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos) << "no image in the PDF";
    EXPECT_NE(bytes.find("/Width " + std::to_string(ViewWidth())), std::string::npos);
    EXPECT_NE(bytes.find("/Height " + std::to_string(ViewHeight())), std::string::npos);
    EXPECT_TRUE(sink.entries.empty()) << Said();

    // A cancelled print dialog prints nothing.
    fs::remove(pdf);
    cmds->askPrinter = [](QPrinter&) { return false; };
    QTest::mouseClick(form().button("SpeedButton9"), Qt::LeftButton);
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(PictureWindow, RecorderButtonsDriveTheFramesBesideTheProgram)
{
    QToolButton* start = form().button("SpeedButton28");
    QToolButton* stop = form().button("SpeedButton27");
    ASSERT_TRUE(start->isEnabled());
    ASSERT_FALSE(stop->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(form().recordingTimer()->isActive());
    EXPECT_EQ(form().recordingTimer()->interval(), 500);
    // Recording with auto-rotation: one extra step per frame.
    form().action("N18")->trigger();
    form().autoRotationTimer()->stop(); // only the recorder turns the view here
    const float y0 = form().model().scene().Rotation.y;
    cmds->RecordFrame();
    cmds->RecordFrame();
    EXPECT_NE(form().model().scene().Rotation.y, y0);
    EXPECT_EQ(cmds->recorder()->frameNumber(), 2);
    const RgbImage f0 = DecodeBmp(ReadFileBytes(Path("picture/0.bmp")));
    const RgbImage f1 = DecodeBmp(ReadFileBytes(Path("picture/1.bmp")));
    ExpectView(f0, 2);
    ExpectView(f1, 2);
    EXPECT_NE(f0.pixels, f1.pixels) << "the view did not turn between the frames";

    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(form().recordingTimer()->isActive());
    EXPECT_TRUE(sink.entries.empty()) << Said();

    // A frame that cannot be written ends the recording with one message,
    // however long the timer would have run.
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(fs::exists(Path("picture/1.bmp"))); // the old series is gone
    fs::create_directory(Path("picture/1.bmp"));
    // The second tick fails (later on a busy machine); then nothing more comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, test::kPatienceMs));
    QTest::qWait(1100);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(form().recordingTimer()->isActive());
    EXPECT_EQ(sink.entries.size(), 1u) << Said();
    EXPECT_TRUE(fs::exists(Path("picture/0.bmp")));
}

TEST_F(PictureWindow, CompileWritesThePlayerCopyWithTheModel)
{
    fs::create_directories(dir / "myres");
    std::ofstream(dir / "myres" / "data.obj", std::ios::binary) << "player program";
    // The idle handler enables the command for a scene of several objects.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().action("C1")->isEnabled(); }, test::kPatienceMs));
    cmds->askCompilePath = [&] { return QString::fromStdString(Path("methane.exe")); };
    const int editCount = form().model().state().editCount;
    const std::string caption = form().model().caption();
    form().action("C1")->trigger();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"编译已经完成。"});
    const std::string out = ReadFileBytes(Path("methane.exe"));
    ASSERT_GT(out.size(), 14u + 8u);
    EXPECT_EQ(out.rfind("player program", 0), 0u);
    const AttachedModelResult attached = ExtractAttachedModel(out);
    ASSERT_TRUE(attached.ok());
    ModelDocument back;
    ASSERT_TRUE(ReadModelBytes(attached.model, back, {}).ok());
    EXPECT_EQ(back.table().moleculeCount, 1);
    EXPECT_EQ(back.table().molecules[0].recordCount, form().model().table().molecules[0].recordCount);
    // Compiling changes neither the caption nor the modification count.
    EXPECT_EQ(form().model().state().editCount, editCount);
    EXPECT_EQ(form().model().caption(), caption);
}

TEST_F(PictureWindow, VrmlCommandWritesTheSceneAsAWorld)
{
    // The idle handler enables the command for a scene of several objects.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().action("VRML1")->isEnabled(); }, test::kPatienceMs));
    cmds->askWorldPath = [] { return QString(); }; // cancelled: nothing written
    form().action("VRML1")->trigger();
    EXPECT_FALSE(fs::exists(Path("methane.wrl")));

    cmds->askWorldPath = [&] { return QString::fromStdString(Path("methane.wrl")); };
    form().action("VRML1")->trigger();
    EXPECT_TRUE(sink.texts().empty()) << Said();
    const std::string world = ReadFileBytes(Path("methane.wrl"));
    EXPECT_EQ(world.rfind("#VRML V2.0 utf8\r\n", 0), 0u);
    // One sphere block per sphere of the scene (a methane: five).
    size_t spheres = 0;
    for (size_t at = world.find("Sphere"); at != std::string::npos; at = world.find("Sphere", at + 1))
        ++spheres;
    EXPECT_EQ(spheres, 5u);
}

} // namespace
} // namespace tesmora::builder
