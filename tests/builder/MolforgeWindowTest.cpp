// molforge's main window on an X server, driven with Qt's test events: the
// start with and without a model file, and a scripted session that places a
// methane with a click, picks a hydrogen and attaches a methyl.
#include "builder/Dialogs.h"
#include "builder/MainWindow.h"
#include "molecule/Geometry.h"
#include "molecule/Names.h"
#include "platform/Messages.h"
#include "support/IdleWatch.h"
#include "support/Patience.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMatrix4x4>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace tesmora::builder {
namespace {

class MolforgeWindow : public ::testing::Test {
protected:
    MolforgeWindow() : scoped(sink) {}

    void Start(const std::string& commandLine)
    {
        forms = CreateForms(commandLine);
        form().model().askSave = [] { return SaveChoice::NotSaved; };
        form().resize(900, 700);
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form(), test::kPatienceMs));
        QTest::qWait(100);
    }

    ~MolforgeWindow() override
    {
        if (forms.form1)
            forms.form1->close();
    }

    TForm1& form() { return *forms.form1; }
    MainWindowModel& model() { return form().model(); }

    // Window position of a model point in the unturned view at scale 1:
    // ten pixels a model unit around the view's centre.
    QPoint ScreenOf(Vec3 p)
    {
        const QWidget* v = form().view();
        return QPoint(int(v->width() / 2.0 + p.x * 10), int(v->height() / 2.0 - p.y * 10));
    }

    static Vec3 VecOf(const QVector3D& v) { return {v.x(), v.y(), v.z()}; }

    int Spheres()
    {
        int n = 0;
        for (const auto& o : model().store().SceneObjects)
            n += o->Kind == kSphereObject;
        return n;
    }

    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped;
    MolforgeForms forms;
};

TEST_F(MolforgeWindow, StartsWithTheChineseMenusAndToolBars)
{
    Start("");
    EXPECT_EQ(form().windowTitle(), "Tesmora-Quintar");
    QStringList menus;
    for (QAction* a : form().menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"文件(&F)", "编辑(&E)", "视图(&V)", "模型(&M)", "帮助(&H)", "网络(&N)"}));
    struct Item {
        const char* name;
        const char* text;
        const char* key;
    } items[] = {{"N2", "新建(&N)", "Ctrl+N"}, {"N9", "退出(&X)", "Ctrl+Q"}, {"N15", "环境设置(&S)", "Ctrl+E"},
                 {"N96", "单键", ""},          {"N87", "碘原子", ""},       {"HOH1", "H-OH   加成", ""},
                 {"N65", "停止", ""},          {"N90", "接氰基", ""}};
    for (const Item& it : items) {
        QAction* a = form().action(it.name);
        ASSERT_NE(a, nullptr) << it.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(it.text));
        EXPECT_EQ(a->shortcut().toString(), QString(it.key));
    }
    EXPECT_TRUE(form().action("N94")->shortcut().isEmpty()); // Ctrl+E opens the settings only
    EXPECT_FALSE(form().action("C1")->isEnabled());
    EXPECT_FALSE(form().action("VRML1")->isEnabled());
    EXPECT_EQ(form().button("SpeedButton3")->toolTip(), "连接甲基");
    EXPECT_EQ(form().button("SpeedButtonTurn")->toolTip(), "进入特殊旋转模式");
    EXPECT_FALSE(form().button("SpeedButton27")->isEnabled());
    EXPECT_EQ(form().modelBox()->currentText(), "球棍模型Ⅰ型");
    EXPECT_FALSE(form().rotationBar()->isVisible());
    EXPECT_EQ(form().templateBar()->orientation(), Qt::Vertical);
    EXPECT_FALSE(form().autoRotationTimer()->isActive());
    EXPECT_EQ(form().recordingTimer()->interval(), 500);
    EXPECT_EQ(form().autoRotationTimer()->interval(), 50);
    EXPECT_TRUE(form().view()->GlUsable());

    // The template tools form one group: pressing one releases the other.
    QToolButton* methane = form().button("SpeedButton2");
    QToolButton* benzene = form().button("SpeedButton6");
    QTest::mouseClick(methane, Qt::LeftButton);
    QTest::mouseClick(benzene, Qt::LeftButton);
    EXPECT_FALSE(methane->isChecked());
    EXPECT_TRUE(benzene->isChecked());
    EXPECT_EQ(model().state().mode, MouseMode::PlaceBenzene);
    // A menu item runs the tool's handler without pressing its button.
    form().action("CH41")->trigger();
    EXPECT_EQ(model().state().mode, MouseMode::PlaceMethane);
    EXPECT_FALSE(methane->isChecked());
    // Select mode stays down until clicked again.
    QTest::mouseClick(form().button("SpeedButton1"), Qt::LeftButton);
    EXPECT_TRUE(form().button("SpeedButton1")->isChecked());
    EXPECT_EQ(model().state().mode, MouseMode::Select);
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(MolforgeWindow, PlaceMethaneByClickAndAttachMethylToAPickedHydrogen)
{
    Start("");
    QWidget* view = form().view();
    QTest::mouseClick(form().button("SpeedButton2"), Qt::LeftButton);
    EXPECT_TRUE(form().button("SpeedButton2")->isChecked());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
    ASSERT_EQ(model().table().moleculeCount, 1);
    EXPECT_FALSE(form().button("SpeedButton2")->isChecked());
    EXPECT_EQ(Spheres(), 5);
    // More than one object now: the idle handler enables the command.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().action("C1")->isEnabled(); }, test::kPatienceMs));

    // Select mode, then a click on the first hydrogen.
    QTest::mouseClick(form().button("SpeedButton1"), Qt::LeftButton);
    ASSERT_TRUE(model().state().selectMode());
    const AtomRecord& carbon = model().table().molecules[0].records[0];
    const std::string hydrogen(NameView(carbon.slots[0].neighbourName));
    QTest::mouseClick(view, Qt::LeftButton, {}, ScreenOf(carbon.slots[0].neighbourPosition));
    ASSERT_EQ(model().state().pickedAtom, 0);
    ASSERT_TRUE(model().state().slotPicked);
    int selected = 0;
    for (const auto& o : model().store().SceneObjects)
        if (o->Selected) {
            ++selected;
            EXPECT_EQ(o->NameView(), hydrogen);
        }
    EXPECT_EQ(selected, 1);

    QTest::mouseClick(form().button("SpeedButton3"), Qt::LeftButton);
    EXPECT_FALSE(form().button("SpeedButton3")->isChecked());
    EXPECT_EQ(model().table().molecules[0].recordCount, 2);
    EXPECT_EQ(model().table().molecules[0].records[1].name[0], 'C');
    EXPECT_EQ(Spheres(), 8);
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_GT(model().state().editCount, 0);
    QTest::qWait(100);
    EXPECT_TRUE(form().grab().save("molforge-session.png"));

    // The halogen tool opens the picker; its chlorine replaces a picked hydrogen.
    const AtomRecord& first = model().table().molecules[0].records[0];
    int slot = 0;
    while (slot < 4 && first.slots[slot].element != kHydrogen)
        ++slot;
    ASSERT_LT(slot, 4);
    QTest::mouseClick(view, Qt::LeftButton, {}, ScreenOf(first.slots[slot].neighbourPosition));
    ASSERT_TRUE(model().state().slotPicked);
    QTest::mouseClick(form().button("SpeedButton24"), Qt::LeftButton);
    ASSERT_TRUE(forms.form6->isVisible());
    EXPECT_FALSE(form().button("SpeedButton24")->isChecked());
    QTest::mouseClick(forms.form6->button(1), Qt::LeftButton);
    EXPECT_FALSE(forms.form6->isVisible());
    EXPECT_EQ(first.slots[slot].element, kChlorine);
    EXPECT_EQ(model().table().molecules[0].recordCount, 2);

    // The arrow keys turn the view.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_FLOAT_EQ(model().scene().Rotation.y, 2);
    QTest::keyClick(view, Qt::Key_Left);
}

TEST_F(MolforgeWindow, StartsWithAModelFileFromTheCommandLine)
{
    const auto dir = std::filesystem::temp_directory_path() / ("molforge-start-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "乙醇 模型.mq3").string();
    {
        MainWindowModel writer(800, 600);
        writer.MethaneTool();
        writer.MouseDown(MouseButton::Left, 400, 300);
        writer.MouseUp(MouseButton::Left);
        ASSERT_TRUE(writer.SaveDocument(path));
    }
    const std::string first = (dir / "乙醇").string();
    const char* argv[] = {"molforge", first.c_str(), "模型.mq3"};
    EXPECT_EQ(CommandLineFile(3, const_cast<char**>(argv)), path);

    Start(path);
    EXPECT_EQ(model().table().moleculeCount, 1);
    EXPECT_EQ(Spheres(), 5);
    EXPECT_EQ(model().state().editCount, 0);
    EXPECT_EQ(form().windowTitle().toStdString(), "Tesmora-Quintar-[" + path + "]");
    EXPECT_TRUE(sink.entries.empty());
    std::filesystem::remove_all(dir);
}

TEST_F(MolforgeWindow, ClosingWithChangesAsksAndCancelKeepsTheWindow)
{
    Start("");
    QWidget* view = form().view();
    QTest::mouseClick(form().button("SpeedButton2"), Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
    int prompts = 0;
    model().askSave = [&] {
        ++prompts;
        return SaveChoice::Cancelled;
    };
    EXPECT_FALSE(form().close());
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(model().table().moleculeCount, 1);

    // The save prompt's own buttons: "取消" and closing it both cancel.
    TSaveFileForm* prompt = forms.saveFileForm;
    QTimer::singleShot(0, prompt, [prompt] { prompt->cancelButton()->click(); });
    EXPECT_EQ(prompt->Ask(), SaveChoice::Cancelled);
    QTimer::singleShot(0, prompt, [prompt] { prompt->noButton()->click(); });
    EXPECT_EQ(prompt->Ask(), SaveChoice::NotSaved);
    QTimer::singleShot(0, prompt, [prompt] { prompt->close(); });
    EXPECT_EQ(prompt->Ask(), SaveChoice::Cancelled);

    model().askSave = [&] {
        ++prompts;
        return SaveChoice::NotSaved;
    };
    EXPECT_TRUE(form().close());
    EXPECT_EQ(prompts, 2);
}

// The special rotation works on the first pick: showing the scroll bar
// narrows the view, and the scene must keep the side the pick marked.
TEST_F(MolforgeWindow, SpecialRotationTurnsOnTheFirstBondPick)
{
    Start(TESMORA_EXAMPLE_MODELS "/乙酸.mq3");
    ASSERT_EQ(model().table().moleculeCount, 1);
    QTest::mouseClick(form().button("SpeedButton1"), Qt::LeftButton);
    QTest::mouseClick(form().button("SpeedButtonTurn"), Qt::LeftButton);
    ASSERT_TRUE(model().state().controls.turnDown);

    // The C-C bond: its middle, turned and scaled as the view shows it.
    const Molecule& mol = model().table().molecules[0];
    const AtomRecord* methyl = nullptr;
    const NeighbourSlot* cc = nullptr;
    for (int r = 0; r < mol.recordCount && !cc; ++r)
        for (const NeighbourSlot& s : mol.records[r].slots)
            if (s.element == kCarbon && s.bondOrder == kSingle && mol.records[r].name[0] == 'C') {
                methyl = &mol.records[r];
                cc = &s;
                break;
            }
    ASSERT_NE(cc, nullptr);
    const std::string bond(NameView(cc->bondName));
    const Vec3 middle = (methyl->position + cc->neighbourPosition) * 0.5f;
    QMatrix4x4 turn;
    const TSence& scene = model().scene();
    turn.scale(scene.Scale.x, scene.Scale.y, scene.Scale.z);
    turn.rotate(scene.Rotation.x, 1, 0, 0);
    turn.rotate(scene.Rotation.y, 0, 1, 0);
    turn.rotate(scene.Rotation.z, 0, 0, 1);
    QWidget* view = form().view();
    QTest::mouseClick(view, Qt::LeftButton, {}, ScreenOf(VecOf(turn.map(QVector3D(middle.x, middle.y, middle.z)))));
    // The bar shows, the view narrows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().rotationBar()->isVisible(); }, test::kPatienceMs))
        << "the pick did not hit the C-C bond " << bond;
    QTest::qWait(100);
    int marked = 0;
    for (const auto& o : model().store().SceneObjects)
        marked += o->RotatingSide;
    EXPECT_GT(marked, 0) << "the side the pick marked was lost";

    std::vector<Vec3> before;
    for (const auto& o : model().store().SceneObjects)
        if (o->Kind == kSphereObject)
            before.push_back({o->Vertices[0].x, o->Vertices[0].y, o->Vertices[0].z});
    form().rotationBar()->setValue(90);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().angleLabel()->text() == "90.0°"; }, test::kPatienceMs))
        << form().angleLabel()->text().toStdString();
    int moved = 0, i = 0;
    for (const auto& o : model().store().SceneObjects)
        if (o->Kind == kSphereObject)
            moved += Length(Vec3{o->Vertices[0].x, o->Vertices[0].y, o->Vertices[0].z} - before[size_t(i++)]) > 0.5f;
    EXPECT_GE(moved, 2) << "the far side did not turn";
    QTest::qWait(600);
    EXPECT_TRUE(form().grab().save("molforge-special-rotation.png"));
    EXPECT_TRUE(sink.entries.empty());
}

// A window that sits still draws no frame and runs no timer, whatever model
// it shows; what the idle handler kept up to date follows its inputs at once.
TEST_F(MolforgeWindow, ASettledWindowDrawsNothingAndRunsNoTimer)
{
    Start(TESMORA_EXAMPLE_MODELS "/乙酸.mq3");
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !form().IdleHandlerRunning(); }, test::kPatienceMs))
        << "the idle handler runs on";
    test::RunUntilQuiet(form(), *form().view(), 300); // the last frame asked for is drawn
    const int frames = form().view()->FramesDrawn();
    EXPECT_GT(frames, 0);
    QTest::qWait(1000);
    EXPECT_EQ(form().view()->FramesDrawn(), frames) << "frames drawn while the window sits still";
    EXPECT_FALSE(form().IdleHandlerRunning());
    EXPECT_TRUE(form().action("C1")->isEnabled());
    EXPECT_FALSE(form().button("SpeedButton14")->isEnabled());

    // Select mode enables the drag button without any idle call, and wants
    // one frame; then all is quiet again.
    QTest::mouseClick(form().button("SpeedButton1"), Qt::LeftButton);
    EXPECT_TRUE(form().button("SpeedButton14")->isEnabled());
    EXPECT_TRUE(form().IdleHandlerRunning());
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return form().view()->FramesDrawn() > frames; }, test::kPatienceMs));
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return !form().IdleHandlerRunning(); }, test::kPatienceMs));
    EXPECT_TRUE(sink.entries.empty());
}

// Like the player's window: once the user has worked in it (active, the
// keys going to the view) and it sits still, nothing wakes the program; a
// key brings the idle handler back until the turned view is drawn.
TEST_F(MolforgeWindow, AnActiveWindowSleepsUntilInputWantsAFrame)
{
    Start(TESMORA_EXAMPLE_MODELS "/乙酸.mq3");
    ASSERT_TRUE(test::Activate(form()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().view()->hasFocus(); }, test::kPatienceMs));
    const test::IdleWatch idle{form(), *form().view(), [&] { return form().IdleHandlerRunning(); }};
    idle.ExpectSleeps("after the start");

    const float turnedFrom = model().scene().Rotation.y;
    QTest::keyClick(form().view(), Qt::Key_Left);
    EXPECT_NE(model().scene().Rotation.y, turnedFrom);
    EXPECT_TRUE(form().IdleHandlerRunning()) << "a key left the view undrawn";
    EXPECT_TRUE(idle.DrawsAFrame());
    idle.ExpectSleeps("after a key");
    EXPECT_TRUE(sink.entries.empty());
}

} // namespace
} // namespace tesmora::builder
