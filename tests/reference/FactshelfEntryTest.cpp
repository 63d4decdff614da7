// factshelf's data entry in the window: element texts with their symbol
// buttons, chemicals with the sticky symbols, a link made on "创建关联" and
// seen on "管理关联", and the common link names.
#include "reference/FactshelfWindowKit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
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

} // namespace
