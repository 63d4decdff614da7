// The window's menus and tool box as data: every caption, shortcut,
// separator and check of the main menu and both pop-ups; every tool button
// and palette button gives its tool.
#include "lab/app/LabMenus.h"
#include "lab/app/ToolBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmora::lab {
namespace {

// One line per entry: "caption|shortcut" ("-" a separator, "(-)" a hidden
// one, "[x]" checked, "[ ]" checkable, "(hidden)" hidden).
std::vector<std::string> Lines(std::span<const MenuEntry> items)
{
    std::vector<std::string> out;
    for (const MenuEntry& e : items) {
        // A separator is reduced to its mark alone, so a caption, shortcut or check set on one
        // would not show up in the comparison.
        if (e.separator) {
            out.push_back(e.hidden ? "(-)" : "-");
            continue;
        }
        std::string s(e.caption);
        if (!e.shortcut.empty())
            s += "|" + std::string(e.shortcut);
        // The suffixes have a fixed order, shortcut, check, hidden, and the expected texts must
        // follow it: a checked 工具栏 without a shortcut becomes "工具栏 [x]". The checked flag counts
        // only on a checkable entry.
        if (e.checkable)
            s += e.checked ? " [x]" : " [ ]";
        if (e.hidden)
            s += " (hidden)";
        out.push_back(s);
    }
    return out;
}

TEST(LabMenus, MainMenuTree)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"文件(&F)",
         {"新建", "打开", "浏览打开", "-", "保存", "另存为...", "另存为图片", "输出动画", "-", "编译成可执行文件",
          "生成网络课件", "-", "打印设置", "打印", "-", "退出"}},
        {"编辑(&E)",
         {"实验室设置", "-", "复制|Ctrl+C", "剪切|Ctrl+X", "粘贴|Ctrl+V", "删除|Del", "-", "属性|Ctrl+A", "-",
          "复制图片到剪贴版", "(-)", "设置底色"}},
        {"实验控制", {"运行实验", "停止实验", "暂停/继续"}},
        {"程序", {"变量编辑器", "程序编辑器"}},
        {"工具(&T)", {"药品编辑器", "方程式编辑器", "-", "计算器"}},
        {"窗口(&E)", {"工具栏 [x]", "器件箱 [x]"}},
        {"帮助(&H)", {"帮助|F1", "-", "关于Tesmora"}},
        {"网络(&N)", {"访问软件主页", "软件最近更新", "写信给项目组"}},
    };
    const auto menus = main_menu();
    // This must stop the test on a mismatch, because the loop uses the index of menus to read
    // expected and a longer menu list would run past its end.
    ASSERT_EQ(menus.size(), expected.size());
    for (size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(std::string(menus[i].caption), expected[i].first);
        // Whole lists are compared in order, so an entry that is added, moved or hidden needs the
        // same change at the same place in the table above.
        EXPECT_EQ(Lines(menus[i].items), expected[i].second) << expected[i].first;
    }
}

TEST(LabMenus, PopupMenus)
{
    // The space at the end of "删除 " belongs to the caption, and the two separators in a row are
    // two entries; tidying either here makes the comparison fail.
    const std::vector<std::string> popup1{"倾倒 [ ]", "-", "铁夹 [ ]", "铁圈 [ ]", "石棉网 [ ]", "滤纸 [ ]", "-", "-",
                                          "点燃酒精灯", "-", "塞子 [ ]", "玻璃片 (hidden)", "-", "添加药品", "复制",
                                          "剪切", "粘贴", "删除 ", "-", "属性"};
    EXPECT_EQ(Lines(popup_menu1()), popup1);
    EXPECT_EQ(Lines(popup_menu2()), (std::vector<std::string>{"复制图片到剪贴版", "保存为图片"}));
}

TEST(ToolBox, EveryButtonGivesItsTool)
{
    // A row other than 0 names the palette row the button opens, and kind and variant are then not
    // compared. With row 0 the button gives its tool directly, as 酒精灯 gives kind 302, variant 0.
    struct Case {
        std::string hint;
        int row, kind, variant;
    };
    const std::vector<Case> cases{
        {"", 0, 0, 0},          {"烧杯", 1, 0, 0},        {"铁架台", 4, 0, 0},
        {"锥形瓶", 2, 0, 0},     {"酒精灯", 0, 302, 0},     {"圆底烧瓶 100ml", 0, 104, 100},
        {"导管", 5, 0, 0},       {"平底烧瓶 100ml", 0, 105, 100}, {"胶头滴管 2ml", 0, 204, 4},
        {"集气瓶", 8, 0, 0},     {"细口瓶", 6, 0, 0},       {"试管 50ml", 3, 0, 0},
        {"广口瓶", 7, 0, 0},     {"硬质玻璃管", 0, 106, 100}, {"U型干燥管", 0, 108, 100},
        {"漏斗 50ml", 0, 209, 50}, {"长颈漏斗 50ml", 0, 210, 50}, {"分液漏斗 50ml", 0, 211, 50},
        {"蒸发皿 50ml", 0, 121, 50}, {"酸式滴定管 50ml", 0, 207, 50}, {"碱式滴定管 50ml", 0, 208, 50},
        {"温度计", 0, 303, 100}, {"水槽", 0, 212, 1000},   {"玻璃棒", 9, 0, 0},
        {"木块", 0, 316, 1},     {"注释对象", 0, 1000, 1},  {"曲线对象", 0, 3000, 1},
        {"图片对象", 0, 318, 0}, {"按钮对象", 0, 2000, 0},
    };
    const auto tools = tool_buttons();
    ASSERT_EQ(tools.size(), cases.size());
    for (size_t i = 0; i < tools.size(); ++i) {
        const ToolButton& b = tools[i];
        EXPECT_EQ(std::string(b.hint), cases[i].hint);
        EXPECT_EQ(b.palette_row, cases[i].row) << cases[i].hint;
        if (b.palette_row == 0) {
            EXPECT_EQ(b.tool_kind, cases[i].kind) << cases[i].hint;
            EXPECT_EQ(b.tool_variant, cases[i].variant) << cases[i].hint;
        }
        // Two columns at 4 and 29, rows 25 apart from 28.
        if (i > 0) {
            // The first button is exempt from the grid. For the others only the alignment is
            // checked, not which cell they take: y = 53 passes because 53 - 28 = 25 leaves no
            // remainder.
            EXPECT_TRUE(b.x == 4 || b.x == 29);
            EXPECT_EQ((b.y - 28) % 25, 0);
        }
    }
}

TEST(ToolBox, PaletteRows)
{
    struct Row {
        int width;
        std::vector<std::pair<int, int>> tools;
    };
    // Each width is 25 per button, so three buttons make 75 and seven make 175. The order of the
    // pairs is the order of the buttons, and a pair may occur twice, as {1001, 1} does.
    const std::vector<Row> rows{
        {75, {{102, 100}, {102, 200}, {102, 500}}},
        {50, {{103, 100}, {103, 250}}},
        {75, {{101, 0}, {101, 45}, {101, 97}}},
        {50, {{301, 0}, {301, 1}}},
        {175, {{1001, 1}, {1001, 2}, {1001, 1}, {1001, 2}, {1001, 3}, {1001, 4}, {1001, 5}}},
        {50, {{202, 100}, {202, 1000}}},
        {50, {{201, 100}, {201, 1000}}},
        {50, {{107, 100}, {107, -100}}},
        {50, {{311, 1}, {311, 2}}},
    };
    // Palette rows count from 1 and the table from 0, hence r - 1 below.
    for (int r = 1; r <= 9; ++r) {
        const PaletteRow* row = palette_row(r);
        // The row is dereferenced next, so a missing one has to end the test here.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->width(), rows[static_cast<size_t>(r - 1)].width) << r;
        std::vector<std::pair<int, int>> got;
        for (const PaletteButton& b : row->buttons)
            got.emplace_back(b.tool_kind, b.tool_variant);
        EXPECT_EQ(got, rows[static_cast<size_t>(r - 1)].tools) << r;
        // For a button at 4, 28 each row opens at the same place: 25 to the right, at 29, level
        // with the button and one button high.
        const PalettePlace p = palette_place(r, 4, 28);
        EXPECT_EQ(p.left, 29);
        EXPECT_EQ(p.top, 28);
        EXPECT_EQ(p.height, 25);
    }
    // Rows outside 1 to 9 give null. 0 is also what a button without a palette carries, so looking
    // up its row finds nothing.
    EXPECT_EQ(palette_row(0), nullptr);
    EXPECT_EQ(palette_row(10), nullptr);
}

} // namespace
} // namespace tesmora::lab
