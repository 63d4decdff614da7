// factshelf's resource library in the window: packages and files made through
// the two dialogs and the tab's buttons, opened in the pane by a click, an
// arrow key or a search hit, renamed, moved and deleted, with the tree and the
// table changing together.
#include "reference/FactshelfWindowKit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

using namespace tesmora;
using namespace tesmora::reference;
using namespace tesmora::test;

namespace {

class ResourceTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The dialogs are filled as a user would and closed with "确定".
        form->runModal = [this](QDialog& d) {
            d.setResult(QDialog::Rejected);
            d.show();
            QApplication::processEvents();
            if (auto* p = qobject_cast<Trespsetup*>(&d)) {
                lastTitle = p->Edit1->text();
                p->Edit1->setText(packageTitle);
                p->Button1->click();
            } else if (auto* f = qobject_cast<Tressetup*>(&d)) {
                lastTitle = f->Edit1->text();
                lastPath = f->Edit2->text();
                if (f->CheckBox1->isChecked() != autoName)
                    f->CheckBox1->click();
                if (f->Edit1->isEnabled())
                    f->Edit1->setText(fileTitle);
                f->Edit2->setText(filePath);
                if (!shotTaken) {
                    Shot(d, "factshelf-resource-dialog.png");
                    shotTaken = true;
                }
                f->Button1->click();
            }
            d.hide();
            return d.result();
        };
        form->PageControl1->setCurrentIndex(4);
        diy = form->userdiy1;
        ASSERT_TRUE(diy->isVisible());
    }
    db::Connection& Db() { return form->DataModule1().ADOConnection1(); }
    ResourceNode* Child(QTreeWidgetItem* parent, const QString& title)
    {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == title)
                return static_cast<ResourceNode*>(parent->child(i));
        return nullptr;
    }
    void Select(QTreeWidgetItem* node) { diy->TreeView1->setCurrentItem(node); }
    void AddPackage(const QString& title)
    {
        packageTitle = title;
        form->button("SpeedButton23")->click();
    }
    void AddFile(const QString& title, const std::filesystem::path& path, bool automatic = false)
    {
        fileTitle = title;
        filePath = QString::fromStdString(path.string());
        autoName = automatic;
        form->button("SpeedButton27")->click();
    }
    std::filesystem::path Page(const char* name, const std::string& body)
    {
        const std::filesystem::path path = folder.work / name;
        test::WriteBytes(path, body);
        return path;
    }

    Tuserdiy* diy = nullptr;
    QString packageTitle, fileTitle, filePath, lastTitle, lastPath;
    bool autoName = false;
    bool shotTaken = false;
};

TEST_F(ResourceTest, PackageAndFilesMadeFoundAndOpened)
{
    ResourceNode* root = diy->RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "我的资源");
    EXPECT_EQ(diy->SelectedNode(), root);
    EXPECT_TRUE(form->button("SpeedButton23")->isEnabled());
    EXPECT_FALSE(form->button("SpeedButton28")->isEnabled());
    const std::string firstId = Stored("select idvalue from idlib where idname='diyid'");

    // A new resource under a folded package is shown and selected.
    ASSERT_FALSE(root->isExpanded());
    AddPackage("酸碱盐");
    ResourceNode* pkg = Child(root, "酸碱盐");
    ASSERT_NE(pkg, nullptr);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(diy->SelectedNode(), pkg);
    EXPECT_EQ(pkg->rec.resid, firstId);
    EXPECT_EQ(Stored("select titlename from resdiy where resid='" + firstId + "'"), "酸碱盐");
    const auto page = Page("指示剂.htm", "<html><body><h3>酸碱指示剂</h3><p>酚酞遇碱变<b>红</b>色。</p></body></html>");
    const auto text = Page("练习.txt", "中和反应练习题：用盐酸滴定氢氧化钠溶液。");
    AddFile("酚酞指示剂", page);
    ResourceNode* indicator = Child(pkg, "酚酞指示剂");
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(pkg->isExpanded());
    EXPECT_EQ(diy->SelectedNode(), indicator);
    // The pane shows the file selected.
    EXPECT_EQ(form->pane().address(), page.string());
    EXPECT_NE(PaneText().find("酚酞遇碱变红色"), std::string::npos) << PaneText();
    Shot(*form, "factshelf-resource-added.png");
    Select(pkg);
    AddFile("不用的标题", text, true);
    EXPECT_EQ(form->pane().address(), text.string());
    // The dialogs open empty: 确定 at once adds nothing twice.
    EXPECT_EQ(lastTitle.toStdString(), "");
    EXPECT_EQ(lastPath.toStdString(), "");
    ASSERT_EQ(pkg->childCount(), 2);
    ResourceNode* exercise = Child(pkg, "新资源文件1");
    ASSERT_NE(exercise, nullptr);
    EXPECT_EQ(Stored("select resinfo from resdiy where titlename='新资源文件1'"), text.string());
    EXPECT_EQ(Stored("select restype from resdiy where titlename='酚酞指示剂'"), "1");

    // A click on a file opens it in the pane; the buttons follow the selection.
    root->setExpanded(true);
    pkg->setExpanded(true);
    EXPECT_EQ(pkg->picture, 1);
    QApplication::processEvents();
    QTest::mouseClick(diy->TreeView1->viewport(), Qt::LeftButton, {},
                      diy->TreeView1->visualItemRect(indicator).center());
    EXPECT_EQ(diy->SelectedNode(), indicator);
    EXPECT_NE(PaneText().find("酚酞遇碱变红色"), std::string::npos) << PaneText();
    EXPECT_FALSE(form->button("SpeedButton23")->isEnabled());
    EXPECT_TRUE(form->button("SpeedButton28")->isEnabled());
    EXPECT_TRUE(diy->mi_modifile->isEnabled());
    Shot(*form, "factshelf-resource-tree.png");
    // An arrow key that moves the selection opens the newly selected file.
    QTest::keyClick(diy->TreeView1, Qt::Key_Down);
    EXPECT_EQ(diy->SelectedNode(), exercise);
    EXPECT_NE(PaneText().find("中和反应练习题"), std::string::npos) << PaneText();
    // A title wider than the pane widens the column: it scrolls, it is not cut.
    ResourceTreeView* tree = diy->TreeView1;
    EXPECT_EQ(tree->columnWidth(0), tree->viewport()->width());
    Select(pkg);
    AddFile("铁的冶炼：高炉炼铁的原理与工业流程示意图", Page("炼铁.txt", "高炉"));
    QApplication::processEvents();
    EXPECT_GT(tree->columnWidth(0), tree->viewport()->width());
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);

    // The search page: by contents, then by title; packages are never hits.
    form->button("SpeedButton25")->click();
    EXPECT_EQ(diy->PageControl1->currentIndex(), 1);
    diy->ComboBox1->setEditText("遇碱变红");
    diy->CheckBox1->setChecked(false);
    diy->Button1->click();
    ASSERT_EQ(diy->MyListBox1->count(), 1);
    EXPECT_EQ(diy->MyListBox1->item(0)->text(), "酚酞指示剂");
    ClickItem(diy->MyListBox1, "酚酞指示剂");
    EXPECT_NE(PaneText().find("酸碱指示剂"), std::string::npos) << PaneText();
    Shot(*form, "factshelf-resource-search.png");
    diy->ComboBox1->setEditText("资源");
    diy->CheckBox1->setChecked(true);
    diy->Button1->click();
    ASSERT_EQ(diy->MyListBox1->count(), 1);
    EXPECT_EQ(diy->MyListBox1->item(0)->text(), "新资源文件1");
    EXPECT_EQ(diy->ComboBox1->count(), 2);
    EXPECT_EQ(diy->ComboBox1->itemText(0), "资源");
    // A hit wider than the list shows its whole text as a hint over it.
    TMyListBox* hits = diy->MyListBox1;
    const QPoint at = hits->visualItemRect(hits->item(0)).center();
    EXPECT_EQ(hits->ShowItemHint(at), QString());
    const QString wide(40, QChar(u'氯'));
    hits->item(0)->setText(wide);
    EXPECT_EQ(hits->ShowItemHint(at), wide);
    EXPECT_FALSE(hits->ShowItemHint(at + QPoint(0, 200)));
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.back().text;
}

TEST_F(ResourceTest, TreeAndTableChangeTogether)
{
    shotTaken = true; // the dialog's picture is the first test's
    ResourceNode* root = diy->RootNode();
    const auto count = [this] { return std::stoi(Stored("select count(*) from resdiy")); };
    const int rows = count();
    // A failing insert leaves no row, no node and the counter as it was.
    test::Exec(Db(), "create trigger refuse before insert on resdiy when new.titlename='坏' "
                     "begin select raise(abort, 'injected'); end");
    const std::string counter = Stored("select idvalue from idlib where idname='diyid'");
    AddPackage("坏");
    EXPECT_EQ(Child(root, "坏"), nullptr);
    EXPECT_EQ(count(), rows);
    EXPECT_EQ(Stored("select idvalue from idlib where idname='diyid'"), counter);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"保存失败：资料库不接受这些内容。"});
    sink.clear();

    // An empty title takes the automatic one; a file needs a path.
    AddPackage("");
    ResourceNode* unit = Child(root, "新资源包1");
    ASSERT_NE(unit, nullptr);
    Select(unit);
    AddFile("空路径", "");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"请先选择资源文件！"});
    EXPECT_EQ(unit->childCount(), 0);
    Select(unit);
    AddPackage("实验视频");
    ResourceNode* videos = Child(unit, "实验视频");
    ASSERT_NE(videos, nullptr);
    Select(videos);
    const auto clip = Page("钠与水.avi", "RIFF");
    AddFile("钠与水反应", clip);
    ResourceNode* sodium = Child(videos, "钠与水反应");
    ASSERT_NE(sodium, nullptr);
    const std::string sodiumId = sodium->rec.resid;

    // Another kind of file goes to the desktop after a question; a program
    // is never started.
    sink.clear();
    sink.answers.push_back(platform::Answer::Yes);
    unit->setExpanded(true);
    videos->setExpanded(true);
    Select(sodium);
    diy->TreeView1Click();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text.rfind("是否用默认程序打开此文件？", 0), 0u);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find(".avi"), std::string::npos);
    const auto program = Page("setup.exe", "MZ");
    diy->ressetup->Edit2->clear();
    filePath = QString::fromStdString(program.string());
    diy->mi_modifile->trigger();
    EXPECT_FALSE(diy->ressetup->Edit1->isEnabled());
    EXPECT_EQ(Stored("select resinfo from resdiy where resid='" + sodiumId + "'"), program.string());
    EXPECT_EQ(sodium->text(0), "钠与水反应");
    sink.clear();
    diy->TreeView1Click();
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, platform::RecordingMessageSink::Kind::Error);

    // Renaming in place writes the title.
    diy->TreeView1Edited(videos, "演示实验");
    EXPECT_EQ(videos->text(0), "演示实验");
    EXPECT_EQ(Stored("select titlename from resdiy where resid='" + videos->rec.resid + "'"), "演示实验");

    // Deleting asks first; 取消 changes nothing.
    Select(sodium);
    EXPECT_TRUE(form->button("SpeedButton28")->isEnabled());
    sink.clear();
    sink.answers = {platform::Answer::Cancel};
    form->button("SpeedButton28")->click();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "确定要删除资源文件“钠与水反应”吗？");
    EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::OkCancel);
    EXPECT_EQ(videos->childCount(), 1);
    EXPECT_EQ(Stored("select count(*) from resdiy where resid='" + sodiumId + "'"), "1");
    // Deleting the last child folds its package and sets the package actions.
    sink.answers = {platform::Answer::Ok};
    form->button("SpeedButton28")->click();
    EXPECT_EQ(videos->childCount(), 0);
    EXPECT_FALSE(videos->isExpanded());
    EXPECT_EQ(Stored("select count(*) from resdiy where resid='" + sodiumId + "'"), "0");
    EXPECT_FALSE(form->button("SpeedButton28")->isEnabled());
    // A package goes with everything below it, after a question that counts
    // it; the root stays, and nothing is asked about it.
    Select(unit);
    sink.clear();
    sink.answers = {platform::Answer::Ok};
    form->button("SpeedButton24")->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"确定要删除资源包“新资源包1”及其中的 1 项资源吗？"});
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(count(), rows);
    Select(root);
    sink.clear();
    form->button("SpeedButton24")->click();
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(diy->RootNode(), root);
    EXPECT_EQ(count(), rows);

    // The tree read again from the table is the tree shown.
    AddPackage("复习");
    diy->LoadResourceTree();
    ASSERT_EQ(diy->RootNode()->childCount(), 1);
    EXPECT_EQ(diy->RootNode()->child(0)->text(0), "复习");
}

// A deleted file or package takes its file out of the pane and out of the
// search's hits; deleting another resource leaves the pane as it is.
TEST_F(ResourceTest, DeletedResourcesLeaveThePane)
{
    shotTaken = true;
    ResourceNode* root = diy->RootNode();
    AddPackage("氧化还原");
    ResourceNode* pkg = Child(root, "氧化还原");
    ASSERT_NE(pkg, nullptr);
    AddFile("铜的氧化", Page("铜.htm", "<html><body><p>铜在空气中加热变黑。</p></body></html>"));
    Select(pkg);
    AddFile("铁的燃烧", Page("铁.htm", "<html><body><p>铁丝在氧气中剧烈燃烧。</p></body></html>"));
    ResourceNode* copper = Child(pkg, "铜的氧化");
    ResourceNode* iron = Child(pkg, "铁的燃烧");
    ASSERT_TRUE(copper && iron);
    diy->ComboBox1->setEditText("铁");
    diy->CheckBox1->setChecked(true);
    diy->Button1->click();
    ASSERT_EQ(diy->MyListBox1->count(), 1);

    // Another file goes: the file shown stays.
    Select(iron);
    diy->TreeView1Click();
    ASSERT_NE(PaneText().find("铁丝在氧气中剧烈燃烧"), std::string::npos) << PaneText();
    Select(copper);
    sink.answers = {platform::Answer::Ok};
    form->button("SpeedButton28")->click();
    ASSERT_EQ(Child(pkg, "铜的氧化"), nullptr);
    EXPECT_NE(PaneText().find("铁丝在氧气中剧烈燃烧"), std::string::npos) << PaneText();
    EXPECT_EQ(diy->MyListBox1->count(), 1);
    // The package with the file shown goes: the pane is blank and the hit
    // is gone.
    Select(pkg);
    sink.answers = {platform::Answer::Ok};
    form->button("SpeedButton24")->click();
    ASSERT_EQ(root->childCount(), 0);
    EXPECT_EQ(PaneText(), "");
    EXPECT_EQ(form->pane().address(), "");
    EXPECT_EQ(diy->MyListBox1->count(), 0);
    // The file shown goes by itself as well.
    Select(root);
    AddFile("钠", Page("钠.htm", "<html><body><p>钠浮在水面上。</p></body></html>"));
    Select(Child(root, "钠"));
    diy->TreeView1Click();
    ASSERT_NE(PaneText().find("钠浮在水面上"), std::string::npos);
    sink.answers = {platform::Answer::Ok};
    form->button("SpeedButton28")->click();
    EXPECT_EQ(PaneText(), "");
}

} // namespace
