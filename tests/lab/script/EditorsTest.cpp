// The program editor, the variable editor and the curve, annotation and
// button dialogs as plain controllers on a laboratory.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "lab/script/Editors.h"
#include "lab/script/ObjectDialogs.h"
#include "platform/Messages.h"
#include "ScriptKit.h"

namespace {

using namespace tesmora::lab;
using namespace tesmora::scriptkit;
using tesmora::platform::RecordingMessageSink;
using tesmora::platform::ScopedMessageSink;

// Counts the frames painted on it.
struct CountingPicture : CurvePicture {
    int frames = 0;
    // Holds the latest frame by value, so a test can still look at its colours after the painting
    // call has returned.
    FunGraphFrame last;
    void paint_frame(const FunGraphFrame& f) override
    {
        ++frames;
        last = f;
    }
};

class EditorsTest : public ScriptTest {
protected:
    // Counts 7 units of width per character whatever the script, so layout results are exact: the
    // two characters of 加酸 come to 14.
    FixedMeasurer measurer;
};

TEST_F(EditorsTest, ProgramEditorCaptionsAndTheErrorTextOfOneOpening)
{
    SetVar(lab.exp, "x", "2");
    // Program 0 is the one the caption calls the clock event; the buttons' programs follow it.
    SetProgram(lab.exp, 0, {"x=1", "x=2"});
    GcFormController gc(runner);
    gc.FormShow();
    EXPECT_EQ(gc.caption, "程序编辑器-系统时钟事件");
    EXPECT_EQ(gc.lines, (std::vector<std::string>{"x=1", "x=2"}));
    // One heading row, then t, then x. The number column counts from 0, so x is number 1 but sits
    // in grid row 2.
    ASSERT_EQ(gc.grid.size(), 3u);
    EXPECT_EQ(gc.grid[0], (GridRow{"编号", "名称", "说明", "当前值", "类型", "值类型"}));
    EXPECT_EQ(gc.grid[2], (GridRow{"1", "x", "", "2", "0", "0"}));
    // The runner is held from FormShow to FormClose, so an opening left unclosed would keep
    // programs from running in the checks that follow.
    EXPECT_TRUE(runner.run_held());
    gc.FormClose();
    EXPECT_FALSE(runner.run_held());

    // Button slot n owns program n + 1, because index 0 is taken by the clock: slot 2 gives 3.
    gc.cx_index = 3; // the button in slot 2
    gc.FormShow();
    EXPECT_EQ(gc.caption, "程序编辑器-动态标签点击事件");
    gc.FormClose();

    gc.cx_index = 0;
    gc.err_text = program_error_text(3);
    gc.FormShow();
    EXPECT_EQ(gc.caption, "程序编辑器-系统时钟事件(程序中第4行有误)");
    gc.SpeedButton5Click();
    gc.FormClose();
    // The error text belongs to a single opening, so showing the same program again must give the
    // plain caption.
    gc.FormShow();
    EXPECT_EQ(gc.caption, "程序编辑器-系统时钟事件");
    gc.FormClose();
}

TEST_F(EditorsTest, ProgramEditorStoresTheMemoLines)
{
    // Three lines are stored first so that the shorter program saved next has old text behind it
    // to check.
    SetProgram(lab.exp, 0, {"a", "b", "c"});
    GcFormController gc(runner);
    gc.FormShow();
    EXPECT_TRUE(gc.SpeedButton4Click({"x"}));
    EXPECT_EQ(lab.exp.allcx.items[0].line_count, 1);
    EXPECT_EQ(lab.exp.allcx.items[0].line[1], "b") << "lines past the count keep their text";
    // An empty memo becomes a program of no lines, not of one blank line.
    EXPECT_TRUE(gc.SpeedButton4Click(split_memo_text("")));
    EXPECT_EQ(lab.exp.allcx.items[0].line_count, 0);

    // One line over the limit. The whole program is refused rather than cut short, and dropping a
    // single line makes it fit at exactly 500.
    std::vector<std::string> many(501, "t=1");
    EXPECT_FALSE(gc.SpeedButton4Click(many));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"程序不能超过500行。"});
    many.pop_back();
    EXPECT_TRUE(gc.SpeedButton4Click(many));
    EXPECT_EQ(lab.exp.allcx.items[0].line_count, 500);
    sink.clear();
    // The second line ends in a four-byte UTF-8 character that the experiment file cannot hold.
    // The message counts lines from 1, and the refusal leaves the 500 lines stored before
    // untouched.
    EXPECT_FALSE(gc.SpeedButton4Click({"t=1", "注释 \xF0\x9F\x98\x80"}));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"“程序第2行”中有不能保存到文件里的字符。"});
    EXPECT_EQ(lab.exp.allcx.items[0].line_count, 500);

    // Stopping both sets the editor's own flag and tells the host. The flag lasts until the next
    // FormShow, which sets it back to 0.
    gc.SpeedButton2Click();
    EXPECT_EQ(gc.stop_run, 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"stop"});
    gc.FormShow();
    EXPECT_EQ(gc.stop_run, 0);
    gc.FormClose();
}

TEST_F(EditorsTest, ProgramEditorInserts)
{
    SetVar(lab.exp, "温度", "20");
    GcFormController gc(runner);
    gc.FormShow();
    // The argument is a grid row: 0 is the heading, 1 the clock variable t, 2 the first variable
    // added. A row past the end gives an empty name instead of failing.
    EXPECT_EQ(gc.StringGrid1SelectCell(2), "温度");
    EXPECT_EQ(gc.StringGrid1SelectCell(1), "t");
    EXPECT_EQ(gc.StringGrid1SelectCell(3), "");
    EXPECT_EQ(split_memo_text(GcFormController::SpeedButton1Click()),
              (std::vector<std::string>{"判断1:如果(    )则执行", std::string(22, ' '), "结束判断1"}));
    EXPECT_EQ(split_memo_text(GcFormController::SpeedButton3Click()),
              (std::vector<std::string>{"循环1:当(     )成立", std::string(19, ' '), "结束循环1"}));
    EXPECT_EQ(GcFormController::ComboBox1Click("sqrt()"), "sqrt()\n");
    EXPECT_EQ(GcFormController::math_functions().size(), 13u);
    EXPECT_EQ(GcFormController::statements().size(), 7u);
    // The templates run as written once their blanks are filled in.
    SetVar(lab.exp, "y", "0");
    // The condition is filled in first, then the run of 22 blanks that stands for the body. Both
    // searches rely on the exact blank counts checked above.
    std::string program = GcFormController::SpeedButton1Click();
    program.replace(program.find("(    )"), 6, "(温度>10)");
    program.replace(program.find(std::string(22, ' ')), 22, "y=1");
    SetProgram(lab.exp, 0, split_memo_text(program));
    // 温度 is 20, so the condition 温度>10 holds and the body sets y from 0 to 1.
    EXPECT_EQ(runner.exec_cx(0), 1);
    EXPECT_EQ(Var(lab.exp, "y"), "1");
    gc.FormClose();
}

TEST_F(EditorsTest, VariableEditorAddsAndRefuses)
{
    BlFormController bf(runner);
    bf.FormShow();
    // Nothing is selected yet, so there is no variable to modify.
    EXPECT_FALSE(bf.modify_enabled());
    using F = BlFormController::Field;
    struct Case {
        const char* name;
        const char* value;
        F field;
        const char* message; // "" when added
    };
    // The order matters, as the cases share one laboratory: the first adds x, which makes the
    // later x a duplicate. The clock's t counts as taken from the start, and inf is refused
    // although C number parsing would accept it.
    const Case cases[] = {
        {"x", "1e-3", F::None, ""},
        {"", "1", F::Name, "请输入名称"},
        {"y", "", F::Value, "输入的初始值有误,请检查：初始值必须是一个数，例如2.5或-1E-3。"},
        {"y", "abc", F::Value, "输入的初始值有误,请检查：初始值必须是一个数，例如2.5或-1E-3。"},
        {"y", "inf", F::Value, "输入的初始值有误,请检查：初始值必须是一个数，例如2.5或-1E-3。"},
        {"x", "2", F::Name, "已经有此名称的变量,请用另外一个名称。"},
        {"t", "2", F::Name, "已经有此名称的变量,请用另外一个名称。"},
        {"y\xF0\x9F\x98\x80", "2", F::Name, "“变量名称”中有不能保存到文件里的字符。"},
        // Programs drop every blank before they read a line: the rule is said.
        {"y z", "1", F::Name, "变量名称中不能有空格：程序执行时会去掉一行中所有的空格，名称中有空格的变量在程序中永远用不到。请重新输入。"},
        {"2x", "-5", F::None, ""}, // accepted although programs cannot use it
    };
    for (const Case& c : cases) {
        sink.clear();
        // The three fields are filled again for each case because a successful addition empties
        // them.
        bf.Edit1 = c.name;
        bf.Edit2 = c.value;
        bf.Edit3 = "说明";
        EXPECT_EQ(bf.SpeedButton1Click(), c.field) << c.name << " " << c.value;
        if (*c.message)
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(sink.entries.empty()) << c.name;
    }
    // The clock's t plus the two accepted cases, x and 2x.
    ASSERT_EQ(lab.exp.allbl.count, 3);
    // The value is kept as the text typed, not rewritten as 0.001, and the same text becomes both
    // the current and the initial value.
    EXPECT_EQ(lab.exp.allbl.items[1].current, "1e-3");
    EXPECT_EQ(lab.exp.allbl.items[1].initial, "1e-3");
    ASSERT_EQ(bf.grid.size(), 4u);
    EXPECT_EQ(bf.grid[0], (GridRow{"编号", "名称", "初始值", "说明", "变量类型", "值类型"}));
    EXPECT_EQ(bf.grid[2], (GridRow{"1", "x", "1e-3", "说明", "0", "0"}));
    EXPECT_EQ(bf.Edit1, "") << "the fields are emptied after an addition";

    // 300 variables at most.
    while (lab.exp.allbl.count < kBlMax) {
        // Building the name from the count keeps it unique as the list grows: v3, v4 and so on up
        // to v299.
        bf.Edit1 = "v" + std::to_string(lab.exp.allbl.count);
        bf.Edit2 = "0";
        ASSERT_EQ(bf.SpeedButton1Click(), F::None);
    }
    sink.clear();
    bf.Edit1 = "one_more";
    bf.Edit2 = "0";
    bf.SpeedButton1Click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"您已经使用完了300个变量。"});
    EXPECT_EQ(lab.exp.allbl.count, kBlMax);
    bf.FormClose();
}

TEST_F(EditorsTest, VariableEditorChangesFollowTheNameIntoCurvesAndBindings)
{
    SetVar(lab.exp, "x", "1");
    SetVar(lab.exp, "y", "2");
    FUN_GRAPH& g = lab.exp.myfun_graph[0];
    g.used = 1;
    // x and y are used both by a curve and by a container's bindings, so that a rename and a
    // deletion can be followed into each place.
    g.x_var[0] = "t";
    g.y_var[0] = "x";
    g.y_var[1] = "y";
    RONGQI* r = create_rq(lab.exp);
    ASSERT_NE(r, nullptr);
    r->kind = RQ_SB;
    // The returned index addresses the new entry in both binding arrays below.
    const int k = append_rq_yp(*r, "HCl(溶解)");
    r->yp_mol_bl[static_cast<size_t>(k)] = "x";
    r->yp_g_bl[static_cast<size_t>(k)] = "y";

    BlFormController bf(runner);
    bf.FormShow();
    using F = BlFormController::Field;
    bf.StringGrid1Click(2); // x
    EXPECT_TRUE(bf.modify_enabled());
    EXPECT_EQ(bf.Edit1, "x");
    EXPECT_EQ(bf.Edit2, "1");
    // The name stays x, which must not be refused as a duplicate of itself.
    bf.Edit2 = "5"; // the value alone
    EXPECT_EQ(bf.SpeedButton4Click(), F::None);
    EXPECT_EQ(Var(lab.exp, "x"), "5");

    struct Case {
        const char* name;
        const char* value;
        F field;
        const char* message;
    };
    // Some texts differ from those for an addition: an empty value has its own message here, and
    // the duplicate message ends without a full stop.
    const Case refusals[] = {
        {"", "1", F::Name, "请输入名称"},
        {"x", "", F::Value, "请输入值"},
        {"x", "abc", F::Value, "输入的初始值有误,请检查：初始值必须是一个数，例如2.5或-1E-3。"},
        {"y", "1", F::Name, "已经有此名称的变量,请用另外一个名称"},
        {"t", "1", F::Name, "已经有此名称的变量,请用另外一个名称"},
        {"x y", "1", F::Name, kMsgVariableNameBlank},
    };
    for (const Case& c : refusals) {
        sink.clear();
        // Selecting the row again reloads the fields, so that no case starts from the text of the
        // refused one before it.
        bf.StringGrid1Click(2);
        bf.Edit1 = c.name;
        bf.Edit2 = c.value;
        EXPECT_EQ(bf.SpeedButton4Click(), c.field) << c.name << " " << c.value;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(Var(lab.exp, "x"), "5");

    bf.StringGrid1Click(2);
    bf.Edit1 = "z";
    EXPECT_EQ(bf.SpeedButton4Click(), F::None);
    // The rename replaces the old name in the curve and in the binding; otherwise both would refer
    // to a variable that no longer exists.
    EXPECT_EQ(g.y_var[0], "z");
    EXPECT_EQ(lab.exp.myrq[0].yp_mol_bl[static_cast<size_t>(k)], "z");
    EXPECT_EQ(bf.grid[2][1], "z");

    bf.StringGrid1Click(3); // y
    bf.SpeedButton2Click();
    EXPECT_EQ(lab.exp.allbl.count, 2);
    // After a deletion the two users fall back differently: the curve to its fixed item 数值0, the
    // binding to an empty name.
    EXPECT_EQ(g.y_var[1], "数值0");
    EXPECT_EQ(lab.exp.myrq[0].yp_g_bl[static_cast<size_t>(k)], "");

    // The clock variable can be neither changed nor deleted.
    bf.StringGrid1Click(1);
    EXPECT_FALSE(bf.modify_enabled());
    // The handlers are called directly although modifying is disabled, to show that they refuse
    // the clock row themselves and do not rely on a greyed button.
    bf.SpeedButton2Click();
    bf.Edit1 = "time";
    bf.Edit2 = "1";
    bf.SpeedButton4Click();
    EXPECT_EQ(lab.exp.allbl.items[0].name, "t");
    EXPECT_EQ(lab.exp.allbl.count, 2);
    bf.FormClose();
}

TEST_F(EditorsTest, CurveDialogLiveScalesDragAndCancel)
{
    SetVar(lab.exp, "x", "1");
    SetVar(lab.exp, "n", "1");
    FUN_GRAPH& g = lab.exp.myfun_graph[1];
    g.used = 1;
    g.x_scale = 1;
    g.y_scale = 2;
    g.x_org = 30;
    g.y_org = 60;
    g.x_var[0] = "t";
    g.y_var[0] = "n";
    g.x_var[1] = "gone"; // a variable deleted since
    auto own = std::make_unique<CountingPicture>();
    // The raw pointer is taken before ownership moves into the slot. It stays valid only while the
    // slot keeps this picture, which is compared at the end.
    CountingPicture* slot_picture = own.get();
    g.fun_graph_bmp.reset(std::move(own));
    CountingPicture preview;

    FunGraphController fg(lab.exp, 1, &preview);
    fg.FormShow();
    EXPECT_EQ(fg.Edit3, "1");
    EXPECT_EQ(fg.Edit4, "2");
    // The fixed item 数值0 comes first, so a variable's item is its index plus one: n is variable 2
    // and item 3. A name not found in the list, such as gone, selects item 0.
    EXPECT_EQ(fg.items, (std::vector<std::string>{"数值0", "t", "x", "n"}));
    EXPECT_EQ(fg.x_item[0], 1);
    EXPECT_EQ(fg.y_item[0], 3);
    EXPECT_EQ(fg.x_item[1], 0);
    EXPECT_EQ(preview.frames, 1);

    const struct {
        const char* text;
        double stored;
    } edits[] = {{"2.5", 2.5}, {"abc", 2.5}, {"", 2.5}, {"0", 2.5}, {"-4", 2.5}, {"4", 4}, {"1e400", 4}, {"0.5", 0.5}};
    for (const auto& e : edits) {
        fg.Edit3Change(e.text);
        EXPECT_EQ(g.x_scale, e.stored) << e.text;
    }
    fg.Edit4Change("3");
    EXPECT_EQ(g.y_scale, 3);

    // The drag moves 10 right and 5 down in all. The x origin follows the pointer, 30 + 10 = 40,
    // while the y origin runs upwards, 60 - 5 = 55.
    fg.Image1MouseDown(100, 100);
    fg.Image1MouseMove(104, 101);
    fg.Image1MouseMove(110, 105);
    fg.Image1MouseUp();
    fg.Image1MouseMove(200, 200); // no longer dragging
    EXPECT_EQ(g.x_org, 40);
    EXPECT_EQ(g.y_org, 55);
    fg.Shape6MouseDown(rgb(1, 2, 3));
    EXPECT_EQ(g.back_color, rgb(1, 2, 3));
    fg.set_series_color(0, rgb(9, 9, 9));
    EXPECT_NE(g.series_color[0], rgb(9, 9, 9)) << "series colours wait for 确定";
    EXPECT_EQ(preview.last.back_color, rgb(1, 2, 3));

    // Cancelling must undo what was already written to the curve live: the origin, the scales and
    // the background colour return to their values at FormShow.
    fg.BitBtn2Click();
    EXPECT_EQ(g.x_org, 30);
    EXPECT_EQ(g.y_org, 60);
    EXPECT_EQ(g.x_scale, 1);
    EXPECT_EQ(g.y_scale, 2);
    EXPECT_NE(g.back_color, rgb(1, 2, 3));
    EXPECT_EQ(g.fun_graph_bmp.get(), slot_picture) << "the slot keeps its picture";
    EXPECT_EQ(slot_picture->frames, 1) << "an empty frame after 取消";
}

TEST_F(EditorsTest, CurveDialogConfirms)
{
    SetVar(lab.exp, "x", "1");
    FUN_GRAPH& g = lab.exp.myfun_graph[0];
    g.used = 1;
    g.x_scale = g.y_scale = 1;
    g.x_var.fill("数值0");
    g.y_var.fill("数值0");
    // The dialog must also work without a preview picture to paint on.
    FunGraphController fg(lab.exp, 0, nullptr);
    fg.FormShow();
    using F = FunGraphController::Field;
    const struct {
        const char* x;
        const char* y;
        F field;
        const char* message;
    } refusals[] = {
        {"abc", "1", F::XScale, "横坐标的比例必须是个实数，请输入一个实数。"},
        {"0", "1", F::XScale, "横坐标的比例必须大于0，请输入一个正数。"},
        {"-2", "1", F::XScale, "横坐标的比例必须大于0，请输入一个正数。"},
        {"1e999", "1", F::XScale, "横坐标的比例必须是个实数，请输入一个实数。"},
        {"1", "", F::YScale, "纵坐标的比例必须是个实数，请输入一个实数。"},
        {"1", "0.0", F::YScale, "纵坐标的比例必须大于0，请输入一个正数。"},
        {"1", "-1E-3", F::YScale, "纵坐标的比例必须大于0，请输入一个正数。"},
    };
    for (const auto& r : refusals) {
        sink.clear();
        // Setting the fields directly skips the checks made while typing, so the confirmation has
        // to validate on its own. An overflowing 1e999 counts as not being a number, whereas -1E-3
        // is a number that is not positive.
        fg.Edit3 = r.x;
        fg.Edit4 = r.y;
        EXPECT_EQ(fg.BitBtn1Click(), r.field) << r.x << " " << r.y;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{r.message});
    }
    fg.Edit3 = "2";
    fg.Edit4 = "0.25";
    // Items are list positions: 0 is 数值0, 1 is t and 2 is x. They turn into names only on
    // confirmation, and series 0, left at item 0, keeps 数值0.
    fg.x_item[2] = 1; // t
    fg.y_item[2] = 2; // x
    fg.set_series_color(2, rgb(200, 0, 0));
    fg.CheckBox1 = true;
    EXPECT_EQ(fg.BitBtn1Click(), F::None);
    EXPECT_EQ(g.x_scale, 2);
    EXPECT_EQ(g.y_scale, 0.25);
    EXPECT_EQ(g.x_var[2], "t");
    EXPECT_EQ(g.y_var[2], "x");
    EXPECT_EQ(g.x_var[0], "数值0");
    EXPECT_EQ(g.series_color[2], rgb(200, 0, 0));
    EXPECT_EQ(g.transparent, 1);
}

// A scale above 1E15 would write its labels over one another: refused, as
// typed and on "确定"; 1E15 itself is taken.
TEST_F(EditorsTest, CurveScalesWhoseLabelsCannotBeWrittenAreRefused)
{
    FUN_GRAPH& g = lab.exp.myfun_graph[0];
    g.used = 1;
    g.x_scale = g.y_scale = 1;
    FunGraphController fg(lab.exp, 0, nullptr);
    fg.FormShow();
    fg.Edit3Change("1e300");
    fg.Edit4Change("2E15");
    EXPECT_EQ(g.x_scale, 1.0) << "not taken as typed";
    EXPECT_EQ(g.y_scale, 1.0);
    using F = FunGraphController::Field;
    for (const auto& [x, y, field, message] :
         {std::tuple{"1e300", "1", F::XScale, "横坐标的比例不能大于1E15，请输入一个较小的数。"},
          std::tuple{"1", "1.000001e15", F::YScale, "纵坐标的比例不能大于1E15，请输入一个较小的数。"}}) {
        sink.clear();
        fg.Edit3 = x;
        fg.Edit4 = y;
        EXPECT_EQ(fg.BitBtn1Click(), field) << x << " " << y;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{message});
    }
    EXPECT_EQ(g.x_scale, 1.0);
    fg.Edit3 = "1E15";
    fg.Edit4 = "1e15";
    EXPECT_EQ(fg.BitBtn1Click(), F::None);
    EXPECT_EQ(g.x_scale, 1e15);
    EXPECT_EQ(g.y_scale, 1e15);
}

TEST_F(EditorsTest, AnnotationEditor)
{
    ZHU_SHI_S& z = lab.exp.myzhu_shi_s[4];
    z.used = 1; // a new annotation: the window has reserved the slot
    ZhuShiController zs(lab.exp, 4, measurer);
    zs.FormShow();
    EXPECT_TRUE(zs.lines.empty());
    EXPECT_EQ(zs.font, lab.annotation_font);
    // No lines at all and nothing but blank lines are both refused; a blank line between others is
    // kept, as the text stored below shows.
    for (const std::vector<std::string>& empty : {std::vector<std::string>{}, std::vector<std::string>{"", ""}}) {
        sink.clear();
        EXPECT_FALSE(zs.BitBtn2Click(empty));
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"请填入注释。"});
    }
    LabFont f = zs.font;
    f.height = -12;
    f.color = rgb(255, 0, 0);
    zs.BitBtn1Click(f);
    EXPECT_TRUE(zs.BitBtn2Click({"温度：{t}", "", "氢气"}));
    EXPECT_EQ(z.lines, (std::vector<std::string>{"温度：{t}", "", "氢气"}));
    // Three lines of 13, the blank one included. The width is that of the longest line, 温度：{t}, at
    // six characters of 7.
    EXPECT_EQ(z.h, 39);
    EXPECT_EQ(z.w, 7 * 6);
    EXPECT_EQ(z.font(), f);
    EXPECT_EQ(annotation_symbols().size(), 12u);
    EXPECT_EQ(annotation_symbols().back().text, std::string("{}"));
}

TEST_F(EditorsTest, ButtonDialog)
{
    // The first button of an experiment.
    SetProgram(lab.exp, 1, {"left=over"}); // from a button deleted before
    BUTTON& b0 = lab.exp.mybutton[0];
    b0.caption = "按钮";
    b0.x = 100;
    b0.y = 80;
    ButtonController bc(runner, 0, measurer);
    bc.FormShow();
    EXPECT_EQ(bc.Edit1, "按钮");
    EXPECT_EQ(lab.exp.allcx.items[1].line_count, 0) << "a new button starts with an empty program";
    EXPECT_EQ(lab.exp.allcx.items[1].line[0], "");
    bc.Edit1 = "";
    EXPECT_FALSE(bc.BitBtn2Click());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"请输入按钮文字。"});
    bc.Edit1 = "加酸";
    bc.ComboBox1 = 1;
    bc.Shape1 = rgb(0, 200, 0);
    bc.Shape3 = rgb(0, 0, 200);
    EXPECT_TRUE(bc.BitBtn2Click());
    EXPECT_EQ(b0.used, 1);
    EXPECT_EQ(b0.text_w, 14);
    EXPECT_EQ(b0.text_h, 16);
    // A new button is made twice the size of its text: 14 by 16 gives 28 by 32.
    EXPECT_EQ(b0.w, 28);
    EXPECT_EQ(b0.h, 32);
    EXPECT_EQ(b0.border_style, 1);
    EXPECT_EQ(b0.color3, rgb(0, 200, 0));
    EXPECT_EQ(b0.color4, rgb(0, 0, 200));
    EXPECT_EQ(lab.exp.allcx.count, 2);

    // An existing button keeps its size when its caption grows.
    ButtonController again(runner, 0, measurer);
    again.FormShow();
    again.Edit1 = "加入盐酸";
    EXPECT_TRUE(again.BitBtn2Click());
    // Only the text width follows the longer caption, 4 × 7 = 28; the button's own width stays as
    // first set.
    EXPECT_EQ(b0.text_w, 28);
    EXPECT_EQ(b0.w, 28);

    // A new button in slot 3; its program edited, then 取消: no button, the
    // program stays in its slot.
    ButtonController fourth(runner, 3, measurer);
    fourth.FormShow();
    // This has to come after FormShow, which empties the program of an unused slot. Slot 3 owns
    // program 4.
    SetProgram(lab.exp, fourth.program_index(), {"t=t"});
    EXPECT_EQ(lab.exp.mybutton[3].used, 0);
    EXPECT_EQ(lab.exp.allcx.items[4].line_count, 1);
    fourth.Edit1 = "x";
    EXPECT_TRUE(fourth.BitBtn2Click());
    // The count reaches just past the highest program in use, index 4, although the slots between
    // have no buttons.
    EXPECT_EQ(lab.exp.allcx.count, 5);
}

} // namespace
