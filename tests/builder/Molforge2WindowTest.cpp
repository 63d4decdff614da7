// molforge's document and view commands in the running window (X server):
// a scripted session that builds a molecule, saves it, starts a new model,
// opens the file again, goes through the six display models (one screenshot
// each, kept in the working folder) and shows two library structures; and
// the keyboard and menu routes to the dialogs.
#include "builder/Dialogs.h"
#include "builder/MainWindow.h"
#include "builder/WindowCommands.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include "builder/Molforge2TestKit.h"
#include "support/Patience.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <set>
#include <string>

namespace tesmora::builder {
namespace {

using platform::RecordingMessageSink;
using platform::ScopedMessageSink;

// Runs the real window with each outlet to the user replaced by a hook: the save prompt, file
// dialogs, modal dialogs and links all answer from members of this fixture. A test fills answers
// or script first, triggers a command, then checks the caption, the model state and what the hooks
// recorded. The hooks capture the fixture, so they are installed anew for each test in SetUp.
class Molforge2Window : public ::testing::Test {
protected:
    Molforge2Window() : scoped(sink) {}

    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which
    // therefore checks form1 before closing it.
    void SetUp() override
    {
        forms = CreateForms("");
        commands = form().findChild<WindowCommands*>("WindowCommands");
        ASSERT_NE(commands, nullptr);
        model().askSave = [this] {
            ++prompts;
            return SaveChoice::NotSaved;
        };
        // The request is recorded before the answer is looked up, so a cancelled dialog counts in
        // requests too. An empty queue means the user cancels; each queued path serves one dialog,
        // in order.
        commands->chooseFile = [this](const FileDialogRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            if (answers.empty())
                return std::nullopt;
            std::string a = answers.front();
            answers.pop_front();
            return a;
        };
        // Modal dialogs are scripted: each records itself and runs `script`.
        commands->runModal = [this](QDialog& d) {
            // Recorded before the script runs, so shown.back() is the latest dialog even when the
            // script leaves it alone.
            shown.push_back(&d);
            if (script)
                return script(d);
            // With no script set, the result is 0, the code of a rejected QDialog, so dialogs
            // count as cancelled by default.
            return 0;
        };
        commands->openUrl = [this](const std::string& url) { urls.push_back(url); };
        form().resize(900, 700);
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form(), test::kPatienceMs));
        QTest::qWait(100);
    }

    void TearDown() override
    {
        // Every command put the cursor back.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Closing happens here rather than in the destructor because the hooks use prompts,
        // requests and shown, which are declared after forms and so are destroyed before it.
        if (forms.form1)
            forms.form1->close();
        // The error_code overload keeps a file that is already gone from throwing during teardown.
        std::error_code ec;
        for (const std::string& f : libraryFiles)
            std::filesystem::remove(f, ec);
    }

    TForm1& form() { return *forms.form1; }
    MainWindowModel& model() { return form().model(); }
    std::string caption() { return form().windowTitle().toStdString(); }
    int edits() { return model().state().editCount; }
    // The ASSERT leaves only this helper, not the calling test, so after an unknown name the test
    // carries on with its following checks.
    void Trigger(const char* name)
    {
        QAction* a = form().action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    // Not the opposite of BuildToolsDisabled: this one looks at seven buttons, the other at
    // thirteen, adding SpeedButton4 to 7, 22 and 23. With the tools partly enabled both can return
    // false, so tests call the one they mean instead of negating the other.
    bool BuildToolsEnabled()
    {
        for (const char* b : {"SpeedButton2", "SpeedButton3", "SpeedButton8", "SpeedButton20", "SpeedButton21",
                              "SpeedButton24", "SpeedButton26"})
            if (!form().button(b)->isEnabled())
                return false;
        return true;
    }
    bool BuildToolsDisabled()
    {
        for (const char* b : {"SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
                              "SpeedButton7", "SpeedButton8", "SpeedButton20", "SpeedButton21", "SpeedButton22",
                              "SpeedButton23", "SpeedButton24", "SpeedButton26"})
            if (form().button(b)->isEnabled())
                return false;
        return true;
    }

    // Writes a structure file into the library folder beside the program.
    std::string LibraryFile(const std::string& name, int atoms)
    {
        // ProgramDir ends in a slash, so the folder name is appended directly. The file lands in
        // the program's real library folder, not in scratch, which is why its path is remembered
        // for TearDown to delete.
        const std::string folder = platform::ProgramDir() + "模型";
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + name;
        test::WriteText(path, test::StructureLines(name, atoms));
        libraryFiles.push_back(path);
        return path;
    }

    // The library dialog selects these names and confirms.
    void ChooseInLibrary(std::vector<std::string> names)
    {
        // The names are copied into the lambda because it runs later, inside the command, when the
        // parameter no longer exists.
        script = [this, names](QDialog& d) {
            // Any other dialog that opens meanwhile is cancelled.
            if (&d != forms.form8)
                return 0;
            forms.form8->show();
            QListWidget* list = forms.form8->fileList();
            // Each item is set explicitly, so a selection left from before is cleared too. A name
            // missing from the list selects nothing and is not reported here.
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(std::find(names.begin(), names.end(),
                                                     list->item(i)->text().toStdString()) != names.end());
            forms.form8->Confirm();
            // The result comes from the chooser, not from the call to Confirm, so a refused choice
            // reaches the command as a cancel.
            return forms.form8->chooser().Accepted() ? 1 : 0;
        };
    }

    // Must stay declared before scoped: members are built in order and destroyed in reverse, so
    // the sink exists for as long as scoped refers to it.
    RecordingMessageSink sink;
    ScopedMessageSink scoped;
    MolforgeForms forms;
    WindowCommands* commands = nullptr;
    int prompts = 0;
    std::deque<std::string> answers;
    std::vector<FileDialogRequest> requests;
    std::vector<QDialog*> shown;
    std::function<int(QDialog&)> script;
    std::vector<std::string> urls;
    std::vector<std::string> libraryFiles;
    test::ProgramFolder scratch;
};

TEST_F(Molforge2Window, ScriptedSessionSaveNewOpenDisplayModelsAndLibrary)
{
    // Build: a methane placed with a click.
    QWidget* view = form().view();
    // The tool button only arms the placing mode; the molecule appears with the click in the view.
    QTest::mouseClick(form().button("SpeedButton2"), Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
    ASSERT_EQ(model().table().moleculeCount, 1);
    EXPECT_EQ(caption(), "Tesmora-Quintar");
    EXPECT_EQ(edits(), 1);

    // Save an untitled model: the name is asked for, the caption has one hyphen.
    const std::string path = scratch / "三维例子/甲烷";
    // Given without an extension on purpose: the checks below expect the command to add .mq3 to
    // the file, the caption and currentFileName.
    answers = {path};
    Trigger("N4");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].folder, platform::ProgramDir() + "三维例子");
    EXPECT_EQ(requests[0].filter, "*.mq3");
    ASSERT_TRUE(std::filesystem::exists(path + ".mq3"));
    EXPECT_EQ(caption(), "Tesmora-Quintar-[" + path + ".mq3]");
    EXPECT_EQ(model().state().currentFileName, path + ".mq3");
    EXPECT_EQ(edits(), 0);

    // New.
    Trigger("N2");
    EXPECT_EQ(model().table().moleculeCount, 0);
    EXPECT_EQ(caption(), "Tesmora--Quintar-新建文件");
    EXPECT_TRUE(model().state().currentFileName.empty());
    EXPECT_EQ(edits(), 0);

    // Open it again: two hyphens.
    answers = {path + ".mq3"};
    Trigger("N3");
    EXPECT_EQ(model().table().moleculeCount, 1);
    // A methane is one record: its hydrogens sit in the carbon's neighbour slots and have no
    // records of their own.
    EXPECT_EQ(model().table().molecules[0].recordCount, 1);
    EXPECT_EQ(caption(), "Tesmora--Quintar-[" + path + ".mq3]");
    EXPECT_EQ(model().state().lastCaption, caption());
    EXPECT_EQ(edits(), 0);

    // The six display models from the menu; the box follows; one screenshot each.
    const ModelKind kinds[6] = {kBallAndStick, kBallAndStick, kSpaceFilling, kSymbolModel, kSymbolModel, kWireframe};
    // Holds one hash of the pixels per model, so models that look alike collapse into one entry.
    std::set<size_t> pictures;
    // Counting down ends on index 0, a ball-and-stick model, which is then in force for the
    // library part below.
    for (int i = 5; i >= 0; --i) {
        SCOPED_TRACE(i);
        Trigger(kDisplayModelItems[i].menuItem);
        EXPECT_EQ(form().modelBox()->currentIndex(), i);
        // The kind alone cannot tell all six apart, since 0 and 1 share one kind, as do 3 and 4;
        // the box index above does.
        EXPECT_EQ(model().state().modelKind, kinds[i]);
        EXPECT_EQ(model().table().moleculeCount, 1);
        EXPECT_EQ(caption(), "Tesmora--Quintar-[" + path + ".mq3]");
        EXPECT_EQ(edits(), 0);
        // Runs the event loop so that the newly chosen model can be drawn before it is grabbed.
        QTest::qWait(150);
        const QImage shot = form().view()->grab().toImage();
        EXPECT_TRUE(shot.save(QString("molforge-display-model-%1.png").arg(i)));
        pictures.insert(qHashBits(shot.constBits(), size_t(shot.sizeInBytes())));
    }
    // Six pictures give at most six hashes; five allows one pair to come out identical, while two
    // such pairs fail.
    EXPECT_GE(pictures.size(), 5u); // the models look different

    // The model library with two structure files.
    LibraryFile("mf2-session-one.txt", 3);
    LibraryFile("mf2-session-two.txt", 2);
    ChooseInLibrary({"mf2-session-one.txt", "mf2-session-two.txt"});
    Trigger("N20");
    // Guards the back() call below, which is undefined on an empty vector.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), forms.form8);
    const std::string lib = platform::ProgramDir() + "模型/";
    // Each path is followed by a hyphen and the list is led by one, so two files give
    // "[-one-two-]".
    EXPECT_EQ(caption(), "Tesmora--Quintar-[-" + lib + "mf2-session-one.txt-" + lib + "mf2-session-two.txt-]");
    EXPECT_TRUE(model().state().currentFileName.empty());
    EXPECT_EQ(edits(), 0);
    // Library structures are counted in library() and leave the molecule table empty.
    EXPECT_EQ(model().table().moleculeCount, 0);
    EXPECT_EQ(model().library().count, 2);
    EXPECT_TRUE(BuildToolsDisabled());
    EXPECT_FALSE(form().templateBar()->isVisible());
    EXPECT_FALSE(form().action("N28")->isChecked());
    // Atoms plus bonds of both files: three atoms with two bonds, then two atoms with one bond,
    // eight objects in all.
    EXPECT_EQ(model().store().ObjectCount(), 3 + 2 + 2 + 1);
    QTest::qWait(150);
    EXPECT_TRUE(form().grab().save("molforge-library.png"));

    // Open gives the tools back.
    answers = {path + ".mq3"};
    Trigger("N3");
    EXPECT_TRUE(BuildToolsEnabled());
    EXPECT_EQ(model().library().count, 0);
    EXPECT_EQ(model().table().moleculeCount, 1);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sink.entries.empty()) << sink.texts().front();
}

TEST_F(Molforge2Window, CtrlEOpensTheSettingsAndTheMenusReachEveryDialog)
{
    // Qt delivers a window's shortcuts only while that window is active, so the key press has to
    // wait for activation.
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form(), test::kPatienceMs));
    QTest::keyClick(&form(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], forms.form2);

    // Settings: OK counts one edit; the light is applied.
    script = [this](QDialog& d) {
        if (&d == forms.form2) {
            forms.form2->show();
            // The bar counts in hundredths: 70 becomes the ambient red of 0.7 checked below.
            forms.form2->scrollBar(3)->setValue(70);
            QTest::mouseClick(forms.form2->okButton(), Qt::LeftButton);
        }
        return 1;
    };
    const int before = edits();
    Trigger("N61");
    EXPECT_EQ(edits(), before + 1);
    EXPECT_FLOAT_EQ(model().scene().Ambient.r, 0.7f);

    // Precision, cancelled: 25 and 20.
    script = {};
    // The emptied script makes the hook return 0, so the precision values must stay as they were.
    Trigger("N94");
    EXPECT_EQ(shown.back(), forms.form9);
    EXPECT_EQ(model().state().display.precision, 25);
    EXPECT_EQ(model().state().display.reducedPrecision, 20);

    Trigger("N41");
    EXPECT_EQ(shown.back(), forms.about);

    // Line widths: one check mark.
    Trigger("N310");
    EXPECT_EQ(model().state().display.lineWidth, 3);
    for (const LineWidthItem& w : kLineWidthItems)
        EXPECT_EQ(form().action(w.name)->isChecked(), w.width == 3) << w.name;

    // The label font: a cancelled choice changes nothing, a choice rebuilds.
    const LabelFont old = model().state().labelFont;
    commands->chooseFont = [](const LabelFont&) { return std::nullopt; };
    Trigger("N25");
    EXPECT_EQ(model().state().labelFont.font, old.font);
    commands->chooseFont = [](const LabelFont& f) {
        LabelFont n = f;
        n.font.Size = 20;
        n.colour = ColorRef(255, 255, 0);
        return std::optional<LabelFont>(n);
    };
    Trigger("N25");
    EXPECT_EQ(model().state().labelFont.font.Size, 20);
    EXPECT_EQ(model().state().labelFont.colour, ColorRef(255, 255, 0));

    // Help, web page and mail go to the desktop's URL handler.
    Trigger("N42");
    QTest::mouseClick(form().button("SpeedButton29"), Qt::LeftButton);
    Trigger("N93");
    // The order follows the three triggers above: help, web page, mail. The rfind calls with
    // position 0 test only how an address begins.
    ASSERT_EQ(urls.size(), 3u);
    EXPECT_EQ(urls[0], QUrl::fromLocalFile(QString::fromStdString(platform::ProgramDir() + "帮助/index.htm"))
                           .toString()
                           .toStdString());
    EXPECT_EQ(urls[1].rfind("http", 0), 0u);
    EXPECT_EQ(urls[2].rfind("mailto:", 0), 0u);

    // Reset view.
    model().scene().Rotation = {30, 40, 50};
    Trigger("N62");
    EXPECT_EQ(model().scene().Rotation.y, 0);
}

TEST_F(Molforge2Window, SavePromptYesOnAnUntitledModelAsksForANameAndItsCancelStopsNew)
{
    QWidget* view = form().view();
    QTest::mouseClick(form().button("SpeedButton2"), Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
    ASSERT_EQ(model().table().moleculeCount, 1);
    // The real prompt, answered "是" as soon as it shows.
    model().askSave = [this] {
        ++prompts;
        // Queued before Ask, because Ask does not return until the prompt is answered; the click
        // is delivered by the event loop running inside it.
        QTimer::singleShot(0, forms.saveFileForm, [this] { forms.saveFileForm->yesButton()->click(); });
        return forms.saveFileForm->Ask();
    };
    // No answer is queued, so the file dialog returns nothing. The single request below shows that
    // New got as far as asking for a name.
    Trigger("N2"); // the save dialog is cancelled: New stops
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(model().table().moleculeCount, 1);
    EXPECT_EQ(caption(), "Tesmora-Quintar");

    const std::string path = scratch / "kept.mq3";
    // This name already carries .mq3, and the file must exist under exactly that name, so the
    // extension is not added twice.
    answers = {path};
    Trigger("N2"); // named: saved, then New goes on
    // The cancelled save left the changes pending, so New has to ask a second time.
    EXPECT_EQ(prompts, 2);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(model().table().moleculeCount, 0);
    EXPECT_EQ(caption(), "Tesmora--Quintar-新建文件");
}

TEST_F(Molforge2Window, TemplateBarReEnablesTheToolsTheLibraryDisabled)
{
    LibraryFile("mf2-template-one.txt", 2);
    ChooseInLibrary({"mf2-template-one.txt"});
    // Opens the library by its tool button, where the scripted session uses the menu item.
    QTest::mouseClick(form().button("SpeedButton25"), Qt::LeftButton);
    ASSERT_EQ(model().library().count, 1);
    EXPECT_TRUE(BuildToolsDisabled());
    Trigger("N28");
    EXPECT_TRUE(form().templateBar()->isVisible());
    EXPECT_TRUE(BuildToolsEnabled());
}

// Without a handler on the desktop (or without the help page) each command
// says so, naming the page or the address.
TEST_F(Molforge2Window, LinksWithoutAHandlerSaySo)
{
    std::vector<std::string> tried;
    // Returning false plays a desktop without a handler. The hook refers to the local list, so no
    // link may be opened once the test body has ended.
    commands->desktopOpen = [&](const std::string& url) {
        tried.push_back(url);
        return false;
    };
    // Replaces the recording hook from SetUp, so that links run through the real OpenAddress and
    // reach desktopOpen.
    commands->openUrl = [this](const std::string& url) { commands->OpenAddress(url); };
    test::ProgramFolder folder;
    // Points the help lookup at an empty scratch folder, so the first pass finds no page and the
    // second finds the one written below.
    model().state().programDir = folder.dir();
    const std::string help = folder / "帮助/index.htm";
    for (bool pagePresent : {false, true}) {
        SCOPED_TRACE(pagePresent ? "help page present" : "no help page");
        if (pagePresent) {
            std::filesystem::create_directories(folder / "帮助");
            test::WriteText(help, {"<html></html>"});
        }
        // Both lists are emptied so that the counts below hold for one pass alone.
        sink.clear();
        tried.clear();
        Trigger("N42");
        QTest::mouseClick(form().button("SpeedButton29"), Qt::LeftButton);
        Trigger("N93");
        const std::vector<std::string> said = sink.texts();
        ASSERT_EQ(said.size(), 3u);
        // A missing help page is reported without trying the desktop, leaving two attempts, web
        // and mail; with the page present all three are tried. Either way there are three
        // messages.
        EXPECT_EQ(tried.size(), pagePresent ? 3u : 2u);
        EXPECT_NE(said[0].find(help), std::string::npos) << said[0];
        EXPECT_NE(said[1].find(WebPageAddress()), std::string::npos) << said[1];
        // Drops the seven characters of the scheme, since the message must name the bare address,
        // as the last check confirms.
        const std::string mail = MailLink().substr(std::string("mailto:").size());
        EXPECT_NE(said[2].find(mail), std::string::npos) << said[2];
        EXPECT_EQ(said[2].find("mailto:"), std::string::npos) << said[2];
    }
}

} // namespace
} // namespace tesmora::builder
