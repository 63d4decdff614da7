// The program dialogs as windows on Qt's offscreen platform: the program
// editor through the menu command and a failure, its inserts, the variable
// editor, the curve dialog with its live preview, the annotation editor and
// the button dialog. Pictures of the dialogs are kept in
// lab_script_pictures/ beside the test programs.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "lab/draw/BenchCanvas.h"
#include "lab/script/Bleform.h"
#include "lab/script/DesktopTargets.h"
#include "lab/script/Fungraph.h"
#include "lab/script/LabScripting.h"
#include "lab/script/ScriptForms.h"
#include "lab/script/Unit12.h"
#include "lab/script/ZhuShiForm.h"
#include "platform/Messages.h"
#include "ScriptKit.h"
#include "support/TestFiles.h"

namespace {

using namespace tesmora::lab;
using namespace tesmora::scriptkit;
using tesmora::platform::RecordingMessageSink;
using tesmora::platform::ScopedMessageSink;

// Renders the widget into a PNG below the working directory and returns the path. The directory
// may already exist, and an older picture of the same name is replaced. A failed save is reported
// but does not end the test.
std::string Keep(QWidget& w, const std::string& name)
{
    std::filesystem::create_directories("lab_script_pictures");
    const std::string path = "lab_script_pictures/" + name + ".png";
    EXPECT_TRUE(w.grab().save(QString::fromStdString(path))) << path;
    return path;
}

// Choosers that answer from the test instead of asking.
struct ScriptedChoosers {
    // Answers are taken from the front, one for each call. An empty list answers with no choice,
    // as if nothing had been picked.
    std::vector<TColor> colors;
    std::vector<LabFont> fonts;
    // The functions capture this and look at the lists when they are called. Answers may therefore
    // be queued after the dialogs were given the choosers, but this object must stay alive and in
    // place as long as they can be called.
    Choosers get()
    {
        Choosers c;
        c.color = [this](QWidget*, TColor) -> std::optional<TColor> {
            if (colors.empty())
                return std::nullopt;
            // Copied out before the erase, which would otherwise overwrite or destroy the element
            // being returned.
            const TColor v = colors.front();
            colors.erase(colors.begin());
            return v;
        };
        c.font = [this](QWidget*, const LabFont&) -> std::optional<LabFont> {
            if (fonts.empty())
                return std::nullopt;
            const LabFont v = fonts.front();
            fonts.erase(fonts.begin());
            return v;
        };
        return c;
    }
};

class FormsTest : public ScriptTest {
protected:
    std::vector<std::string> Memo(QPlainTextEdit* m) { return split_memo_text(m->toPlainText().toStdString()); }

    // As a member of the fixture it outlives the forms and dialogs that the tests create as
    // locals, which the captured pointers need.
    ScriptedChoosers choosers;
    QtTextMeasurer measurer;
};

// Collects the editor's title from each way of opening it: the menu, a failing program, the menu
// again and the button dialog. The third title shows that the error text of the failure does not
// stick.
TEST_F(FormsTest, ProgramEditorCaptionsThroughTheMenuAFailureAndAButton)
{
    SetVar(lab.exp, "x", "1");
    SetProgram(lab.exp, 0, {"x=1", "x=2", "x=3", "nosuch=4"});
    ScriptForms forms(runner, nullptr, choosers.get());
    host.on_run = nullptr;
    std::vector<std::string> captions;
    // Plays the user: each dialog is recognised by its object name, which also justifies the cast,
    // and is closed by a click from here.
    forms.on_dialog_shown = [&](QDialog& d) {
        if (d.objectName() == "GcForm") {
            captions.push_back(d.windowTitle().toStdString());
            EXPECT_TRUE(runner.run_held());
            // Numbers the pictures, since the editor is shown several times and a fixed name would
            // keep just the last one.
            static int shot = 0;
            Keep(d, "program-editor-" + std::to_string(shot++));
            static_cast<TGcForm&>(d).SpeedButton5->click();
        } else if (d.objectName() == "Form_button") {
            // Leads to the program editor of this button, so the callback is entered a second time
            // and records the fourth caption. BitBtn3 then cancels the button dialog.
            static_cast<TForm_button&>(d).BitBtn4->click();
            static_cast<TForm_button&>(d).BitBtn3->click();
        }
    };
    lab.exp.allcx.count = 0;
    forms.N21Click();
    EXPECT_EQ(lab.exp.allcx.count, 1);

    // A failing clock program in a run, through the runner and a host that
    // shows the real editor.
    struct EditorHost : FakeHost {
        using FakeHost::FakeHost;
        // Not owned. It has to be set before a program fails, because show_program_editor
        // dereferences it.
        ScriptForms* forms = nullptr;
        int show_program_editor(int cx, const std::string& err) override
        {
            // The base call keeps the record of the fake host; the result that decides about the
            // run comes from the real editor.
            FakeHost::show_program_editor(cx, err);
            return forms->show_program_editor(cx, err);
        }
    } editor_host(lab);
    editor_host.forms = &forms;
    // The host is fixed when a runner is built, so the real editor needs a runner of its own
    // beside the fixture's.
    ProgramRunner failing(lab, editor_host);
    lab.exp.run_state = kRunning;
    failing.run_clock_program();
    EXPECT_EQ(lab.exp.run_state, kRunning) << "取消: the run goes on";

    forms.N21Click();
    // Slots 0 and 1 are filled first, which makes slot 2 the next free one for the dialog.
    PlaceButton(lab.exp, 0, 50, 50, 20, 20);
    PlaceButton(lab.exp, 1, 90, 50, 20, 20);
    forms.show_button(2);
    EXPECT_EQ(captions, (std::vector<std::string>{"程序编辑器-系统时钟事件", "程序编辑器-系统时钟事件(程序中第4行有误)",
                                                  "程序编辑器-系统时钟事件", "程序编辑器-动态标签点击事件"}));
    EXPECT_FALSE(runner.run_held());
}

// SpeedButton2 stops the run through the host and makes the editor return 1, so that the caller
// knows the run is over.
TEST_F(FormsTest, ProgramEditorStopRunStopsTheFailedRun)
{
    SetProgram(lab.exp, 0, {"nosuch=4"});
    ScriptForms forms(runner, nullptr, choosers.get());
    forms.on_dialog_shown = [&](QDialog& d) { static_cast<TGcForm&>(d).SpeedButton2->click(); };
    EXPECT_EQ(forms.show_program_editor(0, program_error_text(0)), 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"stop"});
}

// Inserted text must go in at the caret, and the user's clipboard must survive. The steps build on
// each other: each insert starts from the text and caret that the one before left behind.
TEST_F(FormsTest, ProgramEditorInsertsAtTheCaretWithoutTheClipboard)
{
    SetVar(lab.exp, "温度", "20");
    SetProgram(lab.exp, 0, {"x=y"});
    TGcForm gc(runner, nullptr);
    // Selects the program to edit and has to be set before the window is shown.
    gc.cx_index() = 0;
    gc.show();
    // A marker text: an insert that went through the clipboard would replace it, and the check
    // near the end would notice.
    QApplication::clipboard()->setText("the user's clipboard");
    // One row is the clock variable and the other is 温度.
    ASSERT_EQ(gc.StringGrid1->rowCount(), 2);
    EXPECT_EQ(gc.StringGrid1->horizontalHeaderItem(3)->text(), "当前值");

    QTextCursor c = gc.Memo1->textCursor();
    c.setPosition(2); // after "x="
    gc.Memo1->setTextCursor(c);
    // The signal is emitted by hand because setting the index from code does not emit activated,
    // which stands for a choice by the user.
    gc.ComboBox1->activated(gc.ComboBox1->findText("sqrt()"));
    EXPECT_EQ(Memo(gc.Memo1), (std::vector<std::string>{"x=sqrt()", "y"}));
    EXPECT_EQ(gc.ComboBox1->currentIndex(), -1) << "the list shows its title again";

    // The function went in with a line break after it, so the caret now stands in front of y. A
    // click on row 1 puts the name 温度 there without a break.
    const QRect cell = gc.StringGrid1->visualItemRect(gc.StringGrid1->item(1, 1));
    QTest::mouseClick(gc.StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Memo(gc.Memo1), (std::vector<std::string>{"x=sqrt()", "温度y"}));

    // The caret goes to a fresh last line first, so that the three lines of the loop frame do not
    // run into 温度y.
    gc.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(gc.Memo1, Qt::Key_Return);
    gc.SpeedButton3->click();
    EXPECT_EQ(Memo(gc.Memo1), (std::vector<std::string>{"x=sqrt()", "温度y", "循环1:当(     )成立",
                                                        std::string(19, ' '), "结束循环1"}));
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's clipboard");
    Keep(gc, "program-editor-inserts");

    // Confirming an empty text is allowed and leaves a program of no lines.
    gc.Memo1->clear();
    gc.SpeedButton4->click();
    EXPECT_FALSE(gc.isVisible());
    EXPECT_EQ(lab.exp.allcx.items[0].line_count, 0);
}

// Follows one variable through a refused value, adding, renaming and deleting. Curve 0 is bound to
// the name x from the start, so the test also sees whether the curve follows the rename and the
// deletion.
TEST_F(FormsTest, VariableEditorWindow)
{
    FUN_GRAPH& g = lab.exp.myfun_graph[0];
    g.used = 1;
    g.y_var[0] = "x";
    TBlForm bf(runner, nullptr);
    bf.show();
    EXPECT_FALSE(bf.SpeedButton4->isEnabled()) << "row 1 is the clock";
    bf.Edit1->setText("x");
    bf.Edit2->setText("abc");
    // abc is no number: the message appears and no row is added, so the next attempt makes the
    // second row and not the third.
    bf.SpeedButton1->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"输入的初始值有误,请检查：初始值必须是一个数，例如2.5或-1E-3。"});
    bf.Edit2->setText("2.5");
    bf.Edit3->setText("氢气的物质的量");
    bf.SpeedButton1->click();
    ASSERT_EQ(bf.StringGrid1->rowCount(), 2);
    EXPECT_EQ(bf.Edit1->text(), "");

    // Clicking a row loads it into the edit fields and makes it the one that SpeedButton4 changes.
    // Row 1 here is x, below the clock in row 0.
    const QRect cell = bf.StringGrid1->visualItemRect(bf.StringGrid1->item(1, 1));
    QTest::mouseClick(bf.StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(bf.Edit1->text(), "x");
    EXPECT_TRUE(bf.SpeedButton4->isEnabled());
    bf.Edit1->setText("n");
    bf.SpeedButton4->click();
    EXPECT_EQ(g.y_var[0], "n");
    Keep(bf, "variable-editor");
    // Deleting the variable must not leave the curve with a dead name; its binding falls back to
    // 数值0.
    bf.SpeedButton2->click();
    EXPECT_EQ(g.y_var[0], "数值0");
    EXPECT_EQ(bf.StringGrid1->rowCount(), 1);
    bf.SpeedButton3->click();
    EXPECT_FALSE(runner.run_held());
}

// The dialog writes into the stored curve while the user edits. The first half checks these live
// changes and that cancelling restores the old values; the second half checks what confirming
// refuses and keeps.
TEST_F(FormsTest, CurveDialogLiveScalesOriginDragAndCancel)
{
    SetVar(lab.exp, "n", "0");
    FUN_GRAPH& g = lab.exp.myfun_graph[0];
    g.used = 1;
    g.x_scale = 1;
    g.y_scale = 0.5;
    g.x_org = 30;
    g.y_org = 30;
    g.back_color = kWhite;
    g.axis_color = kBlack;
    g.series_color = {rgb(255, 0, 0), rgb(0, 128, 0), kNavy, kBlack, kBlack};
    g.x_var.fill("数值0");
    g.y_var.fill("数值0");
    g.x_var[0] = "t";
    g.y_var[0] = "n";
    // One colour for the single colour click of this test.
    choosers.colors = {rgb(255, 255, 200)};
    TF_fun_graph fg(lab.exp, 0, nullptr, choosers.get());
    fg.show();
    // The boxes come in pairs, x then y, for one series after the other: 0 and 1 belong to the
    // first series, 2 and 3 to the second.
    EXPECT_EQ(fg.ComboBox[0]->currentText(), "t");
    EXPECT_EQ(fg.ComboBox[1]->currentText(), "n");
    EXPECT_EQ(fg.ComboBox[2]->currentText(), "数值0");

    fg.Edit3->clear();
    QTest::keyClicks(fg.Edit3, "2.5");
    EXPECT_EQ(g.x_scale, 2.5);
    // The field now reads 2.5x, which is no number, so the last good value must remain.
    QTest::keyClicks(fg.Edit3, "x");
    EXPECT_EQ(g.x_scale, 2.5) << "letters keep the stored scale";
    fg.Edit3->setText("2.5");

    QTest::mousePress(fg.Image1, Qt::LeftButton, {}, QPoint(100, 100));
    // A move event names no button of its own; the held left button is passed in the button state,
    // which is what makes this a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(110, 105), QPointF(110, 105), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(fg.Image1, &move);
    QTest::mouseRelease(fg.Image1, Qt::LeftButton, {}, QPoint(110, 105));
    // The pointer went 10 to the right and 5 down. The origin follows with 30 + 10 = 40 and 30 - 5
    // = 25, so y_org counts upwards while the mouse position counts downwards.
    EXPECT_EQ(g.x_org, 40);
    EXPECT_EQ(g.y_org, 25);
    QTest::mouseClick(fg.Shape[5], Qt::LeftButton);
    EXPECT_EQ(g.back_color, rgb(255, 255, 200));
    EXPECT_EQ(fg.Image1->picture().pixel(239, 1), rgb(255, 255, 200)) << "the preview follows at once";
    Keep(fg, "curve-dialog");

    // Cancels, which has to take back the scale, origin and colour already written into the curve.
    fg.BitBtn2->click();
    EXPECT_EQ(g.x_org, 30);
    EXPECT_EQ(g.y_org, 30);
    EXPECT_EQ(g.x_scale, 1);
    EXPECT_EQ(g.back_color, kWhite);

    // Shown again: scale 0 refused; series chosen and confirmed.
    TF_fun_graph again(lab.exp, 0, nullptr, choosers.get());
    again.show();
    again.Edit4->setText("0");
    again.BitBtn1->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"纵坐标的比例必须大于0，请输入一个正数。"});
    EXPECT_TRUE(again.isVisible());
    // Emptied so that the next comparison sees just the message for -2.
    sink.clear();
    again.Edit4->setText("-2");
    again.BitBtn1->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"纵坐标的比例必须大于0，请输入一个正数。"});
    EXPECT_TRUE(again.isVisible());
    again.Edit4->setText("2");
    again.ComboBox[3]->setCurrentIndex(2); // series 2, y: n
    again.CheckBox1->setChecked(true);
    again.BitBtn1->click();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(g.y_scale, 2);
    EXPECT_EQ(g.y_var[1], "n");
    EXPECT_EQ(g.transparent, 1);
}

TEST_F(FormsTest, AnnotationEditor)
{
    ZHU_SHI_S& z = lab.exp.myzhu_shi_s[0];
    z.used = 1;
    LabFont small = lab.annotation_font;
    small.height = -12;
    // The font that the click on BitBtn1 further down will receive.
    choosers.fonts = {small};
    TForm_zhu_shi zs(lab.exp, 0, measurer, nullptr, choosers.get());
    zs.show();
    // A text of nothing but a line break counts as empty: the dialog complains and stays open.
    zs.Memo1->setPlainText("\n");
    zs.BitBtn2->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"请填入注释。"});
    EXPECT_TRUE(zs.isVisible());

    zs.Memo1->setPlainText("温度：");
    // Setting the text puts the caret at the start, so it is moved to the end before anything is
    // inserted.
    zs.Memo1->moveCursor(QTextCursor::End);
    // Inserts a pair of braces and leaves the caret between them, so the typed t ends up as {t}.
    // The caret must then be moved past the closing brace before Return.
    zs.symbol_buttons.back()->click(); // "变量"
    QTest::keyClicks(zs.Memo1, "t");
    zs.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(zs.Memo1, Qt::Key_Return);
    zs.symbol_buttons[1]->click(); // "↑"
    QTest::keyClick(zs.Memo1, Qt::Key_Return);
    zs.symbol_buttons[7]->click(); // "℃"
    EXPECT_EQ(Memo(zs.Memo1), (std::vector<std::string>{"温度：{t}", "↑", "℃"}));
    Keep(zs, "annotation-editor");
    zs.BitBtn1->click();
    zs.BitBtn2->click();
    EXPECT_FALSE(zs.isVisible());
    EXPECT_EQ(z.lines, (std::vector<std::string>{"温度：{t}", "↑", "℃"}));
    EXPECT_EQ(z.h, 39);
    // The width is that of the longest line, measured in the newly chosen font and not in the one
    // the annotation had before.
    EXPECT_EQ(z.w, measurer.text_width(small, "温度：{t}"));
    EXPECT_EQ(z.font_height, -12);
}

// A new button is refused without a caption and gets its size from its text. Editing it later
// measures the text again but keeps the size, and cancelling a new one leaves neither a button nor
// a program behind.
TEST_F(FormsTest, ButtonDialogConfirmsNewButtonsAndKeepsSizes)
{
    ScriptForms forms(runner, nullptr, choosers.get());
    choosers.colors = {rgb(220, 220, 255)};
    forms.on_dialog_shown = [&](QDialog& d) {
        auto& b = static_cast<TForm_button&>(d);
        // The preset caption 按钮 marks a new button; a button confirmed earlier has another caption
        // and takes the other branch.
        if (b.Edit1->text() == "按钮") {
            b.Edit1->setText("");
            b.BitBtn2->click();
            EXPECT_TRUE(b.isVisible());
            b.Edit1->setText("加入锌粒");
            QTest::mouseClick(b.Shape[0], Qt::LeftButton);
            b.ComboBox1->setCurrentIndex(1);
            // The branch runs again for slot 3, when no colour is queued. The picture is therefore
            // kept just for the run that received the colour.
            if (b.Shape[0]->color() == rgb(220, 220, 255))
                Keep(b, "button-dialog");
            b.BitBtn2->click();
        } else {
            b.Edit1->setText("加入锌粒和盐酸");
            b.BitBtn2->click();
        }
    };
    lab.exp.mybutton[0].caption = "按钮";
    EXPECT_EQ(forms.show_button(0), QDialog::Accepted);
    // A copy, since the later checks compare the changed button with these first sizes.
    const BUTTON b = lab.exp.mybutton[0];
    EXPECT_EQ(b.used, 1);
    // Program 0 belongs to the clock and the program of a button stands at its slot + 1, so the
    // first button makes two.
    EXPECT_EQ(lab.exp.allcx.count, 2);
    EXPECT_EQ(b.color3, rgb(220, 220, 255));
    EXPECT_EQ(b.border_style, 1);
    EXPECT_GT(b.text_w, 0);
    EXPECT_EQ(b.w, 2 * b.text_w);
    EXPECT_EQ(b.h, 2 * b.text_h);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"请输入按钮文字。"});

    forms.show_button(0);
    EXPECT_GT(lab.exp.mybutton[0].text_w, b.text_w);
    EXPECT_EQ(lab.exp.mybutton[0].w, b.w);

    for (int slot : {1, 2})
        PlaceButton(lab.exp, slot, 10, 10, 10, 10);
    lab.exp.mybutton[3].caption = "按钮";
    forms.show_button(3);
    // The clock and the buttons in slots 0 to 3 make five programs.
    EXPECT_EQ(lab.exp.allcx.count, 5);

    forms.on_dialog_shown = [&](QDialog& d) { static_cast<TForm_button&>(d).BitBtn3->click(); };
    lab.exp.mybutton[4].caption = "按钮";
    EXPECT_EQ(forms.show_button(4), QDialog::Rejected);
    EXPECT_EQ(lab.exp.mybutton[4].used, 0);
    EXPECT_EQ(lab.exp.allcx.count, 5);
}

// Takes the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QString> urls;
public slots:
    // The desktop service calls this slot by its name, "open", which needs the Q_OBJECT macro and
    // the moc include at the end of the file.
    void open(const QUrl& url) { urls.push_back(url.toString()); }
};

// Checks the wiring from program statements to the callbacks of the window. The callbacks just
// record, so their order in calls is the order in which the statements ran.
TEST_F(FormsTest, LabScriptingHandsTheProgramsRequestsToTheWindow)
{
    tesmora::test::ScratchDir scratch{"scripting"};
    const std::string doc = scratch / "lesson1.cem";
    tesmora::test::WriteBytes(scratch / "lesson2.cem", "x");
    std::vector<std::string> calls;
    ScriptWindow w;
    w.doc_path = [&] { return doc; };
    w.run = [&] { calls.push_back("run"); };
    w.stop = [&] { calls.push_back("stop"); };
    w.pause = [&] { calls.push_back("pause"); };
    w.open_experiment = [&](const std::string& path) {
        calls.push_back("open " + std::filesystem::path(path).filename().string());
        // Plays a window that cannot read the file, although the file exists beside the current
        // document.
        return false;
    };
    w.quit = [&] { calls.push_back("quit"); };
    LabScripting scripting(lab, nullptr, w, choosers.get());

    SetProgram(lab.exp, 0, {"暂停", "重新运行", "停止", "退出"});
    zx z;
    EXPECT_EQ(scripting.exec_cx(0, z), 1);
    // An experiment the window cannot read fails the statement with 1.
    SetProgram(lab.exp, 0, {"打开(lesson2.cem)"});
    EXPECT_EQ(scripting.exec_cx(0, z), 0);
    EXPECT_EQ(z.error, kZxStatementFailed);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "run", "stop", "quit", "open lesson2.cem"}));

    // A failing clock program in a run: the program editor on its line,
    // the run held while it is shown, "停止运行" stops the run.
    SetProgram(lab.exp, 0, {"t=t", "nosuch=1"});
    std::vector<std::string> captions;
    scripting.forms().on_dialog_shown = [&](QDialog& d) {
        captions.push_back(d.windowTitle().toStdString());
        EXPECT_TRUE(scripting.holds_run());
        static_cast<TGcForm&>(d).SpeedButton2->click();
    };
    calls.clear();
    // Set by hand, because the run callback here records the call and starts nothing.
    lab.exp.run_state = kRunning;
    scripting.run_clock_program();
    EXPECT_EQ(lab.exp.run_state, kStopped);
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "stop"})) << "停止运行, then the failure handling";
    EXPECT_EQ(captions, std::vector<std::string>{"程序编辑器-系统时钟事件(程序中第2行有误)"});
    EXPECT_FALSE(scripting.holds_run());
}

TEST(DesktopTargets, OnlyCheckedAddressesAndFilesReachTheUrlHandler)
{
    UrlCatcher catcher;
    // Handlers are registered for the whole process and point at the local catcher, so they must
    // be removed again before it goes out of scope.
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    auto target = [](TargetKind kind, const char* where, TargetRefusal refusal = TargetRefusal::None) {
        ScriptTarget t;
        t.kind = kind;
        t.where = where;
        t.refusal = refusal;
        return t;
    };
    EXPECT_TRUE(open_outside_target(target(TargetKind::Address, "https://example.org/a?b=1")));
    EXPECT_TRUE(open_outside_target(target(TargetKind::Address, "mailto:teacher@example.org")));
    EXPECT_TRUE(open_outside_target(target(TargetKind::File, "/lessons/第一课/notes.txt")));
    EXPECT_FALSE(open_outside_target(target(TargetKind::File, "/lessons/x.txt", TargetRefusal::Outside)));
    EXPECT_FALSE(open_outside_target(target(TargetKind::Experiment, "/lessons/x.cem")));
    EXPECT_FALSE(open_outside_target(target(TargetKind::Address, "http://exa mple.org/%zz")));
    // Just the three accepted targets arrive, in order, and the plain file path has become a file
    // URL. The refused file, the experiment and the malformed address left no trace.
    EXPECT_EQ(catcher.urls, (std::vector<QString>{"https://example.org/a?b=1", "mailto:teacher@example.org",
                                                  "file:///lessons/第一课/notes.txt"}));
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(scheme);

    SoundPlayer player; // a file that is not there plays nothing, quietly
    player.play("/nonexistent/ding.wav");
}

} // namespace

#include "FormsTest.moc"
