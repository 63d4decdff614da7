// factshelf's data entry in the window: element texts with their symbol
// buttons, chemicals with the sticky symbols, a link made on "创建关联" and
// seen on "管理关联", and the common link names.
#include "reference/FactshelfWindowKit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace tesmora;
using namespace tesmora::reference;
using namespace tesmora::test;

namespace {

void Focus(QWidget* w, QEvent::Type type)
{
    QFocusEvent event(type, Qt::MouseFocusReason);
    QApplication::sendEvent(w, &event);
}

class EntryTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        form->runModal = [this](QDialog& d) {
            if (auto* names = qobject_cast<Tlinksname*>(&d)) {
                names->Memo1->appendPlainText("\n组成|含有\n");
                return int(QDialog::Accepted);
            }
            d.show();
            QApplication::processEvents();
            return int(QDialog::Accepted);
        };
        form->action("N4")->trigger();
        input = form->inputForm;
        ASSERT_TRUE(input->isVisible());
    }
    TinputForm* input = nullptr;
};

TEST_F(EntryTest, ElementTextsWithSymbols)
{
    EXPECT_EQ(input->windowTitle(), "inputForm");
    TeleinfoFrame* e = input->eleinfoFrame1;
    ASSERT_EQ(e->ComboBox1->count(), 118);
    EXPECT_EQ(e->ComboBox1->itemText(0), "1;氢");
    EXPECT_EQ(e->ComboBox1->currentIndex(), -1);
    e->Button1->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"请先选择一个元素！"});
    e->ComboBox1->setCurrentIndex(25);
    e->ComboBox1Change();
    EXPECT_EQ(e->Button1->text(), "修改");
    EXPECT_EQ(e->Edit1->text(), "古代已知");
    // Symbols go to the memo that last had the focus, once per click.
    const QString use = e->Memo2->toPlainText();
    Focus(e->Memo2, QEvent::FocusIn);
    QTextCursor at = e->Memo2->textCursor();
    at.setPosition(2);
    e->Memo2->setTextCursor(at);
    e->symbolButtons[2]->click();
    e->symbolButtons[8]->click();
    EXPECT_EQ(e->Memo2->toPlainText(), use.left(2) + "α↓" + use.mid(2));
    Focus(e->Edit1, QEvent::FocusIn);
    e->symbolButtons[0]->click();
    EXPECT_EQ(e->Edit1->text(), "古代已知");
    EXPECT_EQ(e->targetMemo(), nullptr);
    Shot(*input, "factshelf-entry-element.png");
    // Storing updates and shows the next element.
    e->Button1->click();
    EXPECT_EQ(Stored("select use from eleinfo where elenum=26"), (use.left(2) + "α↓" + use.mid(2)).toStdString());
    EXPECT_EQ(e->ComboBox1->currentText(), "27;钴");
    EXPECT_EQ(e->Button1->text(), "修改");
    EXPECT_EQ(e->Edit1->text().toStdString(), Stored("select finder from eleinfo where elenum=27"));
    // An over-long time is refused and the texts stay.
    e->Edit2->setMaxLength(100);
    e->Edit2->setText(QString(41, QChar('9')));
    e->Button1->click();
    EXPECT_NE(sink.entries.back().text.find("“发现时间”最多可以有40个字符"), std::string::npos);
    EXPECT_EQ(e->ComboBox1->currentText(), "27;钴");
    EXPECT_EQ(e->Edit2->text().size(), 41);
}

TEST_F(EntryTest, ChemicalsWithStickySymbols)
{
    input->PageControl1->setCurrentIndex(1);
    TcheminfoFrame* c = input->cheminfoFrame1;
    c->Button1->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"请先输入化学药品！"});
    // Leaving the name box on a stored name switches to "修改".
    c->Edit1->setText("氯化钠");
    Focus(c->Edit1, QEvent::FocusOut);
    EXPECT_EQ(c->Button1->text(), "修改");
    EXPECT_EQ(c->Edit2->text(), "NaCl");
    c->Edit1->setText("钼酸铵");
    Focus(c->Edit1, QEvent::FocusOut);
    EXPECT_EQ(c->Button1->text(), "添加");
    c->Edit2->setText("(NH4)2MoO4");
    c->Memo1->clear();
    // With "α" down every key gives "α"; up again, keys are keys.
    c->symbolButtons[2]->click();
    EXPECT_EQ(c->pendingSymbol(), "α");
    TypeText(c->Memo1, "abc");
    c->symbolButtons[3]->click();
    TypeText(c->Memo1, "d");
    EXPECT_FALSE(c->symbolButtons[2]->isChecked());
    c->symbolButtons[3]->click();
    TypeText(c->Memo1, "e");
    EXPECT_EQ(c->Memo1->toPlainText(), "αααβe");
    Shot(*input, "factshelf-entry-chemical.png");
    c->Button1->click();
    EXPECT_EQ(Stored("select cheminfo from chemicals where chemname='钼酸铵'"), "αααβe");
    EXPECT_EQ(Stored("select popularname from chemicals where chemname='钼酸铵'"), "<null>");
    EXPECT_EQ(Stored("select describe1 from chemicals where chemname='钼酸铵'"), "<null>");
    EXPECT_EQ(c->Edit1->text(), "");
}

TEST_F(EntryTest, LinkMadeAndManaged)
{
    input->PageControl1->setCurrentIndex(2);
    Tele2chemFrame* l = input->ele2chemFrame1;
    ASSERT_EQ(l->StringGrid1->count(), 118);
    ClickItem(l->StringGrid1, "第26号元素铁");
    ClickItem(l->StringGrid2, "硫酸亚铁");
    const std::string before = l->StatusBar1->currentMessage().toStdString();
    const int links = std::stoi(Stored("select count(*) from linkslib"));
    l->ComboBox1->setCurrentText("相关化合物");
    l->SpeedButton1->click();
    EXPECT_EQ(l->ComboBox1->currentText(), "");
    EXPECT_EQ(std::stoi(Stored("select count(*) from linkslib")), links + 1);
    ClickItem(l->StringGrid2, "硫酸亚铁");
    EXPECT_EQ(l->StatusBar1->currentMessage().toStdString(), before == "没有建立链接！" ? "已建立1条链接！" : "已建立2条链接！");
    // The common names: edited in their dialog, empty lines left out.
    l->SpeedButton3->click();
    ASSERT_EQ(l->ComboBox1->count(), 2);
    EXPECT_EQ(l->ComboBox1->itemText(1), "组成|含有");
    Shot(*input, "factshelf-entry-links.png");

    input->PageControl2->setCurrentIndex(1);
    QTableView* grid = input->linksmanagerFrame1->DBGrid1;
    const int last = grid->model()->rowCount() - 1;
    ASSERT_GE(last, 0);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "被链接字");
    EXPECT_EQ(grid->model()->data(grid->model()->index(last, 0)).toString(), "相关化合物");
    EXPECT_EQ(grid->model()->data(grid->model()->index(last, 1)).toString(), "第26号元素");
    EXPECT_EQ(grid->model()->data(grid->model()->index(last, 2)).toString(), "硫酸亚铁");
    Shot(*input, "factshelf-entry-manager.png");
    // Rename the current row, then delete it.
    grid->selectRow(last);
    grid->setCurrentIndex(grid->model()->index(last, 0));
    input->linksmanagerFrame1->Edit1->setText("铁的化合物");
    input->linksmanagerFrame1->Button1->click();
    EXPECT_EQ(grid->model()->data(grid->model()->index(last, 0)).toString(), "铁的化合物");
    grid->setCurrentIndex(grid->model()->index(last, 0));
    input->linksmanagerFrame1->Button2->click();
    EXPECT_EQ(std::stoi(Stored("select count(*) from linkslib")), links);
}

// Unsaved element texts are asked about when the dialog is closed and when
// another element is chosen: 是 stores them, 否 drops them, 取消 stays.
TEST_F(EntryTest, UnsavedElementTextsAreAskedAbout)
{
    TeleinfoFrame* e = input->eleinfoFrame1;
    const auto choose = [&](int index) {
        e->ComboBox1->setCurrentIndex(index);
        emit e->ComboBox1->activated(index);
    };
    const auto append = [](QPlainTextEdit* memo, const QString& text) {
        memo->moveCursor(QTextCursor::End);
        TypeText(memo, text);
    };
    const auto lithium = [this](const char* column) {
        return Stored(std::string("select ") + column + " from eleinfo where elenum=3");
    };
    const std::string found = lithium("howtofind");
    const std::string question = "是否保存对“发现过程”的修改？";
    choose(2);
    ASSERT_EQ(e->ComboBox1->currentText(), "3;锂");
    append(e->Memo3, "（补）");

    // Closing with the window's X. 取消: the dialog stays, with the text.
    sink.answers = {platform::Answer::Cancel};
    input->close();
    ASSERT_EQ(sink.texts(), std::vector<std::string>{question});
    EXPECT_EQ(sink.entries.back().buttons, platform::AskButtons::YesNoCancel);
    EXPECT_TRUE(input->isVisible());
    EXPECT_TRUE(e->Memo3->toPlainText().endsWith("（补）"));
    Shot(*input, "factshelf-entry-unsaved.png");
    // 否: closed, nothing stored; 锂 shows its stored text again.
    sink.clear();
    sink.answers = {platform::Answer::No};
    input->close();
    EXPECT_FALSE(input->isVisible());
    EXPECT_EQ(lithium("howtofind"), found);
    ChooseMenu(*form, "数据维护", "数据录入…");
    ASSERT_TRUE(input->isVisible());
    choose(2);
    EXPECT_EQ(e->Memo3->toPlainText().toStdString(), found);
    // 是: stored, and said in the status bar.
    append(e->Memo3, "（补）");
    sink.answers = {platform::Answer::Yes};
    input->close();
    EXPECT_FALSE(input->isVisible());
    EXPECT_EQ(lithium("howtofind"), found + "（补）");
    EXPECT_EQ(form->statusBar()->currentMessage(), "已保存。");

    // Choosing another element: 取消 stays on 锂 with the texts, 否 drops
    // them, 是 stores them first; several fields are named together.
    ChooseMenu(*form, "数据维护", "数据录入…");
    choose(2);
    const std::string source = lithium("source"), finder = lithium("finder");
    append(e->Memo1, "（源）");
    e->Edit1->setText(e->Edit1->text() + "等");
    sink.clear();
    sink.answers = {platform::Answer::Cancel};
    choose(3);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"是否保存对“元素来源”、“发现人”的修改？"});
    EXPECT_EQ(e->ComboBox1->currentText(), "3;锂");
    EXPECT_TRUE(e->Memo1->toPlainText().endsWith("（源）"));
    sink.answers = {platform::Answer::No};
    choose(3);
    EXPECT_EQ(e->ComboBox1->currentText(), "4;铍");
    EXPECT_EQ(lithium("source"), source);
    choose(2);
    EXPECT_EQ(e->Memo1->toPlainText().toStdString(), source);
    append(e->Memo1, "（源）");
    sink.answers = {platform::Answer::Yes};
    choose(3);
    EXPECT_EQ(e->ComboBox1->currentText(), "4;铍");
    EXPECT_EQ(lithium("source"), source + "（源）");
    EXPECT_EQ(lithium("finder"), finder);
    EXPECT_EQ(e->Edit1->text().toStdString(), Stored("select finder from eleinfo where elenum=4"));
    // Nothing changed: nothing is asked.
    sink.clear();
    choose(4);
    input->close();
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_FALSE(input->isVisible());
}

// The same for a chemical's formula and text: before another stored
// chemical is looked up, and when the dialog is closed.
TEST_F(EntryTest, UnsavedChemicalTextsAreAskedAbout)
{
    input->PageControl1->setCurrentIndex(1);
    TcheminfoFrame* c = input->cheminfoFrame1;
    const auto name = [&](const QString& text) {
        c->Edit1->setText(text);
        Focus(c->Edit1, QEvent::FocusOut);
    };
    const auto info = [this](const std::string& chemical) {
        return Stored("select cheminfo from chemicals where chemname='" + chemical + "'");
    };
    const std::string salt = info("氯化钠");
    name("氯化钠");
    c->Memo1->moveCursor(QTextCursor::End);
    TypeText(c->Memo1, "（已核对）");
    // 取消 puts the name of the chemical shown back, with the text.
    sink.answers = {platform::Answer::Cancel};
    name("硫酸");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"是否保存对“药品资料”的修改？"});
    EXPECT_EQ(c->Edit1->text(), "氯化钠");
    EXPECT_TRUE(c->Memo1->toPlainText().endsWith("（已核对）"));
    // 是 stores it for 氯化钠, then shows 硫酸.
    sink.answers = {platform::Answer::Yes};
    name("硫酸");
    EXPECT_EQ(info("氯化钠"), salt + "（已核对）");
    EXPECT_EQ(c->Edit1->text(), "硫酸");
    EXPECT_EQ(c->Memo1->toPlainText().toStdString(), info("硫酸"));
    EXPECT_EQ(c->Button1->text(), "修改");
    // A name not stored yet keeps what is typed, without a question; closing
    // asks, and 是 adds the chemical.
    name("");
    sink.clear();
    name("钼酸铵");
    c->Edit2->setText("(NH4)2MoO4");
    TypeText(c->Memo1, "白色晶体。");
    EXPECT_TRUE(sink.entries.empty());
    sink.answers = {platform::Answer::Yes};
    input->close();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"是否保存对“分子表达式”、“药品资料”的修改？"});
    EXPECT_FALSE(input->isVisible());
    EXPECT_EQ(info("钼酸铵"), "白色晶体。");
    EXPECT_EQ(form->statusBar()->currentMessage(), "已添加。");
}

// A chemical added or changed in the data entry stands in the chemicals'
// name list at once, in its place and chosen, and the status bar says so
// until a newer edit is made.
TEST_F(EntryTest, StoredChemicalIsChosenInTheNameList)
{
    input->hide();
    ChooseMenu(*form, "分类检索", "化学药品");
    QListWidget* names = form->ChemicalSort1->ListBox1;
    ASSERT_FALSE(form->ChemicalSort1->isHidden());
    const int before = names->count();
    ChooseMenu(*form, "数据维护", "数据录入…");
    input->PageControl1->setCurrentIndex(1);
    TcheminfoFrame* c = input->cheminfoFrame1;
    c->Edit1->setText("钼酸铵");
    Focus(c->Edit1, QEvent::FocusOut);
    c->Edit2->setText("(NH4)2MoO4");
    TypeText(c->Memo1, "白色晶体。");
    c->Button1->click();
    EXPECT_EQ(form->statusBar()->currentMessage(), "已添加。");
    ASSERT_EQ(names->count(), before + 1);
    ASSERT_NE(names->currentItem(), nullptr);
    EXPECT_EQ(names->currentItem()->text(), "钼酸铵");
    // The pane beside the list shows the chemical chosen in it.
    EXPECT_NE(PaneText().find("化学品名称：钼酸铵 ((NH4)2MoO4)"), std::string::npos) << PaneText();
    std::vector<std::string> listed;
    for (int i = 0; i < names->count(); ++i)
        listed.push_back(names->item(i)->text().toStdString());
    std::vector<std::string> sorted = listed;
    db::SortNamesCp936(sorted);
    EXPECT_EQ(listed, sorted);
    Shot(*form, "factshelf-entry-added.png");
    // A newer edit: the note goes.
    TypeText(c->Memo1, "x");
    EXPECT_EQ(form->statusBar()->currentMessage(), "");
    // A change chooses the chemical changed.
    c->Memo1->clear();
    c->Edit1->setText("氯化钠");
    Focus(c->Edit1, QEvent::FocusOut);
    c->Memo1->moveCursor(QTextCursor::End);
    TypeText(c->Memo1, "（已核对）");
    c->Button1->click();
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
    EXPECT_EQ(form->statusBar()->currentMessage(), "已保存。");
    ASSERT_NE(names->currentItem(), nullptr);
    EXPECT_EQ(names->currentItem()->text(), "氯化钠");
    EXPECT_NE(PaneText().find("化学品名称：氯化钠"), std::string::npos) << PaneText();
    EXPECT_EQ(names->count(), before + 1);
}

} // namespace
