// The whole periodic table in factshelf's window: the cells of period 7
// past the actinides open their elements' pages, names outside code page 936
// included, and the next-element button walks on to 118 and stops there.
#include "reference/ElementGrid.h"
#include "reference/FactshelfWindowKit.h"
#include "reference/ReferenceTestKit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace tesmora;
using namespace tesmora::reference;
using namespace tesmora::test;

namespace {

TEST_F(WindowTest, PeriodSevenCellsOpenTheirPages)
{
    struct Cell {
        int elenum;
        const char *symbol, *name, *weight;
    };
    const Cell cells[] = {
        {104, "Rf", "\U0002CB3B", "[267]"}, {105, "Db", "\U0002CB4A", "[268]"}, {106, "Sg", "\U0002CB73", "[269]"},
        {107, "Bh", "\U0002CB5B", "[270]"}, {108, "Hs", "\U0002CB76", "[269]"}, {109, "Mt", "\u9FCF", "[278]"},
        {110, "Ds", "\U0002B7FC", "[281]"}, {111, "Rg", "\U0002CB2D", "[282]"}, {112, "Cn", "\u9FD4", "[285]"},
        {113, "Nh", "\u9FED", "[286]"},     {114, "Fl", "\U0002B4E7", "[289]"}, {115, "Mc", "\u9546", "[290]"},
        {116, "Lv", "\U0002B7F7", "[293]"}, {117, "Ts", "\u9FEC", "[294]"},     {118, "Og", "\u9FEB", "[294]"},
    };
    const SkinGeometry g; // the default skin's
    // Hydrogen first: a click on a new cell replaces it.
    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
    ASSERT_EQ(form->nowelenum(), 1);
    for (const Cell& c : cells) {
        const CellRect r = GridCellRect(g, c.elenum - 101, 6);
        QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {},
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_EQ(form->nowelenum(), c.elenum);
        const std::string page = PaneText();
        for (const std::string part : {"元素序号：" + std::to_string(c.elenum), std::string("元素符号：") + c.symbol,
                                       std::string("元素名称：") + c.name, std::string("元素原子量：") + c.weight,
                                       std::string("位置：第7周期")})
            EXPECT_NE(page.find(part), std::string::npos) << c.elenum << " " << part << "\n" << page;
        if (c.elenum == 104) {
            Shot(*form, "factshelf-element-104.png");
        }
    }
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
    Shot(*form, "factshelf-element-118.png");
    Shot(*form->Frame31, "factshelf-table-118.png");

    // Previous and next reach the end of the table.
    form->button("SpeedButton5")->click();
    EXPECT_EQ(form->nowelenum(), 117);
    form->button("SpeedButton6")->click();
    form->button("SpeedButton6")->click();
    EXPECT_EQ(form->nowelenum(), 118);
    EXPECT_NE(PaneText().find("元素名称：\u9FEB"), std::string::npos);
}

// An element that cannot be shown leaves the table as it was: the frame, the
// summary box and the element shown (from which "next" goes on), and the
// user is told why.
TEST_F(WindowTest, AnElementThatCannotBeShownLeavesTheSelection)
{
    test::Exec(form->DataModule1().ADOConnection1(), "delete from eleinfo where elenum=3");
    const SkinGeometry g;
    const auto click = [&](int col, int row) {
        const CellRect r = GridCellRect(g, col, row);
        QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {},
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    const std::string why = "资料库中没有第3号元素的资料，不能显示它的页面。";
    click(0, 0);
    ASSERT_EQ(form->nowelenum(), 1);
    const QImage hydrogen = form->Frame31->Image1->picture();
    const std::string page = PaneText();
    click(0, 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{why});
    EXPECT_EQ(form->nowelenum(), 1);
    EXPECT_EQ(form->Frame31->Image1->picture(), hydrogen);
    EXPECT_EQ(PaneText(), page);
    Shot(*form, "factshelf-element-without-data.png");
    // "Next" goes on from hydrogen, and stops before the element.
    form->button("SpeedButton6")->click();
    EXPECT_EQ(form->nowelenum(), 2);
    EXPECT_NE(PaneText().find("元素名称：氦"), std::string::npos);
    const QImage helium = form->Frame31->Image1->picture();
    sink.clear();
    form->button("SpeedButton6")->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{why});
    EXPECT_EQ(form->nowelenum(), 2);
    EXPECT_EQ(form->Frame31->Image1->picture(), helium);
    EXPECT_NE(PaneText().find("元素名称：氦"), std::string::npos);
    // A search hit for it does the same.
    form->button("SpeedButton7")->click();
    form->Frame61->ComboBox1->setCurrentText("元素序号");
    form->Frame61->ComboBox2->setCurrentText("完全匹配");
    form->Frame61->Edit1->setText("4");
    form->Frame61->Button1->click();
    ClickItem(form->Frame61->ListBox1, "第4号元素：Be[铍]");
    ASSERT_EQ(form->nowelenum(), 4);
    sink.clear();
    form->button("SpeedButton5")->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{why});
    EXPECT_EQ(form->nowelenum(), 4);
    EXPECT_NE(PaneText().find("元素名称：铍"), std::string::npos);
}

} // namespace
