// factshelf's editors in the window: the data-modify toggles and the
// "数据维护" items, the chemicals editor's formatting surviving save, page and
// reload, tables, blanks and rare characters kept, pasted text shown as it
// will be stored, and the element editor following the element shown.
#include "reference/FactshelfWindowKit.h"
#include "reference/PageHtml.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

using namespace tesmora;
using namespace tesmora::reference;
using namespace tesmora::test;

namespace {

class EditingTest : public WindowTest {
protected:
    // Selects the first occurrence of `text` in a pane.
    static void Select(HtmlPane& pane, const QString& text)
    {
        const QTextCursor found = pane.document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        pane.setTextCursor(found);
    }
};

TEST_F(EditingTest, ChemicalDescriptionFormattedSavedAndShown)
{
    form->PageControl1->setCurrentIndex(1);
    QToolButton* toggle = form->button("sbDIY2");
    toggle->click();
    ASSERT_TRUE(toggle->isChecked());
    EXPECT_TRUE(form->action("Ndm2")->isChecked());
    EXPECT_TRUE(form->Frame11->isHidden());
    EXPECT_FALSE(form->ChemModiFrame1->isHidden());
    EXPECT_EQ(form->Panel1->width(), 1);
    EXPECT_FALSE(form->button("SpeedButton10")->isEnabled());
    TChemModiFrame* ed = form->ChemModiFrame1;
    EXPECT_GE(ed->ListBox1->count(), 60);
    ClickItem(ed->ListBox1, "氯化钠");
    EXPECT_EQ(ed->Edit1->text(), "氯化钠");
    ClickItem(ed->ListBox2, "药品描述");
    HtmlPane& pane = *ed->CppWebBrowser1;
    ASSERT_NE(pane.BodyInnerText().find("调味品"), std::string::npos);

    // Formatting made with the tool bar, and an anchor pasted in.
    Select(pane, "调味品");
    ed->Panel5->SpeedButton(1)->click();
    Select(pane, "化工原料");
    ed->Panel5->SpeedButton(2)->click();
    Select(pane, "生理盐水");
    ed->Panel5->SpeedButton(3)->click();
    QTextCursor end(pane.document());
    end.movePosition(QTextCursor::End);
    end.insertText("H2O与x2");
    end.insertHtml(" <a href='link:5'>水</a>");
    Select(pane, "2O");
    QTextCursor two = pane.textCursor();
    two.setPosition(two.selectionStart());
    two.setPosition(two.position() + 1, QTextCursor::KeepAnchor);
    pane.setTextCursor(two);
    ed->Panel5->SpeedButton(6)->click();
    Select(pane, "x2");
    QTextCursor square = pane.textCursor();
    square.setPosition(square.selectionEnd() - 1);
    square.setPosition(square.selectionEnd() + 1, QTextCursor::KeepAnchor);
    pane.setTextCursor(square);
    ed->Panel5->SpeedButton(5)->click();
    Shot(*form, "factshelf-editor-chemical.png");
    ed->Panel5->SpeedButton(4)->click();
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.back().text;

    const std::string stored = Stored("select describe1 from chemicals where chemname='氯化钠'");
    for (const char* piece : {"<b>调味品</b>", "<i>化工原料</i>", "<u>生理盐水</u>", "H<sub>2</sub>O",
                              "x<sup>2</sup>", "<a href='link:5'>水</a>"})
        EXPECT_NE(stored.find(piece), std::string::npos) << piece << " in " << stored;

    // The page shows it; the editor loads it as it was saved.
    toggle->click();
    EXPECT_FALSE(form->Frame11->isHidden());
    EXPECT_TRUE(form->ChemModiFrame1->isHidden());
    EXPECT_FALSE(form->action("Ndm2")->isChecked());
    ClickItem(form->ChemicalSort1->ListBox1, "氯化钠");
    const std::string page = form->pane().BodyInnerHtml();
    for (const char* piece : {"<b>调味品</b>", "<i>化工原料</i>", "<u>生理盐水</u>", "H<sub>2</sub>O", "x<sup>2</sup>",
                              "href='link:5'"})
        EXPECT_NE(page.find(piece), std::string::npos) << piece << " in " << page;
    Shot(*form, "factshelf-editor-page.png");
    toggle->click();
    EXPECT_EQ(ed->Edit1->text(), "氯化钠");
    EXPECT_EQ(pane.BodyInnerHtml(), stored);
    // Releasing by changing the tab.
    form->action("N13")->trigger();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(form->ChemModiFrame1->isHidden());
}

TEST_F(EditingTest, ElementEditorFollowsTheElementShown)
{
    QToolButton* toggle = form->button("sbDIY1");
    QToolButton* search = form->button("SpeedButton7");
    // No element yet: the toggle springs back, and the search toggle it
    // released is pressed again.
    search->click();
    ASSERT_FALSE(form->Frame61->isHidden());
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(search->isChecked());
    EXPECT_TRUE(form->action("Ndm1")->isChecked());
    search->click();

    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30 + 7 * 34, 25 + 3 * 41 + 20));
    ASSERT_EQ(form->nowelenum(), 26);
    toggle->click();
    ASSERT_TRUE(toggle->isChecked());
    TEleModiFrame* ed = form->EleModiFrame1;
    EXPECT_FALSE(ed->isHidden());
    EXPECT_TRUE(form->Frame11->isHidden());
    EXPECT_EQ(form->Panel1->width(), 1);
    EXPECT_FALSE(form->button("SpeedButton7")->isEnabled());
    EXPECT_EQ(ed->Edit1->text(), "第26号元素铁");
    ClickItem(ed->ListBox1, "元素发现人");
    EXPECT_EQ(ed->CppWebBrowser1->BodyInnerHtml(), "古代已知");
    ed->Panel5->SpeedButton(4)->click();
    // A four-character discoverer stays four characters.
    EXPECT_EQ(Stored("select finder from eleinfo where elenum=26"), "古代已知");
    // The next element is edited as well as shown.
    form->button("SpeedButton6")->click();
    EXPECT_EQ(form->nowelenum(), 27);
    EXPECT_EQ(ed->Edit1->text().left(8), "第27号元素钴");
    EXPECT_EQ(ed->CppWebBrowser1->BodyInnerHtml(), Stored("select finder from eleinfo where elenum=27"));
    Shot(*form, "factshelf-editor-element.png");
    toggle->click();
    EXPECT_TRUE(ed->isHidden());
    EXPECT_FALSE(form->Frame11->isHidden());
    EXPECT_EQ(form->Panel1->width(), 620);
    EXPECT_NE(PaneText().find("元素名称：钴"), std::string::npos);
}

// Unsaved edits are asked about before another field, another record or
// another element is loaded and before the editor is put away: 是 saves and
// goes on, 否 drops them and goes on, 取消 stays.
TEST_F(EditingTest, UnsavedEditsAreAskedAbout)
{
    form->PageControl1->setCurrentIndex(1);
    ClickItem(form->ChemicalSort1->ListBox1, "硫酸");
    QToolButton* toggle = form->button("sbDIY2");
    toggle->click();
    TChemModiFrame* ed = form->ChemModiFrame1;
    HtmlPane& pane = *ed->CppWebBrowser1;
    ClickItem(ed->ListBox1, "氯化钠");
    ClickItem(ed->ListBox2, "药品描述");
    const std::string stored = Stored("select describe1 from chemicals where chemname='氯化钠'");
    const auto edit = [&] {
        QTextCursor end(pane.document());
        end.movePosition(QTextCursor::End);
        pane.setTextCursor(end);
        TypeText(&pane, "（已核对）");
        ASSERT_NE(pane.BodyInnerText().find("（已核对）"), std::string::npos);
    };
    const std::string question = "是否保存对“药品描述”的修改？";

    // 取消: the field stays, with the edits; nothing is written.
    edit();
    sink.answers = {platform::Answer::Cancel};
    ClickItem(ed->ListBox2, "药品别名");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, question);
    EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::YesNoCancel);
    EXPECT_EQ(ed->ListBox2->currentItem()->text(), "药品描述");
    EXPECT_NE(pane.BodyInnerText().find("（已核对）"), std::string::npos);
    // 否: the other field is loaded; nothing is written.
    sink.answers = {platform::Answer::No};
    ClickItem(ed->ListBox2, "药品别名");
    EXPECT_EQ(pane.BodyInnerText().find("（已核对）"), std::string::npos);
    EXPECT_EQ(Stored("select describe1 from chemicals where chemname='氯化钠'"), stored);
    // Loading asks nothing when nothing was changed.
    sink.clear();
    ClickItem(ed->ListBox2, "药品描述");
    EXPECT_TRUE(sink.entries.empty());
    // 是 before another record: saved, said in the status bar, then loaded.
    edit();
    sink.answers = {platform::Answer::Yes};
    ClickItem(ed->ListBox1, "硫酸");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{question});
    EXPECT_NE(Stored("select describe1 from chemicals where chemname='氯化钠'").find("（已核对）"), std::string::npos);
    EXPECT_EQ(form->statusBar()->currentMessage(), "已保存。");
    EXPECT_EQ(ed->Edit1->text(), "硫酸");

    // Putting the editor away: 取消 keeps the toggle down and the editor.
    edit();
    sink.clear();
    sink.answers = {platform::Answer::Cancel};
    toggle->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{question});
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(form->action("Ndm2")->isChecked());
    EXPECT_FALSE(ed->isHidden());
    Shot(*form, "factshelf-editor-unsaved.png");
    // 是: saved, and the page pane, which shows that record, shows the edit.
    sink.answers = {platform::Answer::Yes};
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(ed->isHidden());
    EXPECT_NE(Stored("select describe1 from chemicals where chemname='硫酸'").find("（已核对）"), std::string::npos);
    EXPECT_NE(PaneText().find("（已核对）"), std::string::npos) << PaneText();
    Shot(*form, "factshelf-editor-saved-page.png");

    // The element editor asks before the next element; 取消 stays on it.
    form->action("N13")->trigger();
    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30 + 7 * 34, 25 + 3 * 41 + 20));
    ASSERT_EQ(form->nowelenum(), 26);
    form->button("sbDIY1")->click();
    TEleModiFrame* el = form->EleModiFrame1;
    ClickItem(el->ListBox1, "元素用途");
    QTextCursor end(el->CppWebBrowser1->document());
    end.movePosition(QTextCursor::End);
    el->CppWebBrowser1->setTextCursor(end);
    TypeText(el->CppWebBrowser1, "（补充）");
    sink.clear();
    sink.answers = {platform::Answer::Cancel};
    form->button("SpeedButton6")->click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"是否保存对“元素用途”的修改？"});
    EXPECT_EQ(form->nowelenum(), 26);
    EXPECT_EQ(el->Edit1->text(), "第26号元素铁");
    sink.answers = {platform::Answer::Yes};
    form->button("SpeedButton6")->click();
    EXPECT_EQ(form->nowelenum(), 27);
    EXPECT_NE(Stored("select use from eleinfo where elenum=26").find("（补充）"), std::string::npos);
    EXPECT_EQ(form->statusBar()->currentMessage(), "已保存。");
}

// "已保存。" stands in the status bar only while nothing newer is unsaved:
// loading another field keeps it, an edit takes it away.
TEST_F(EditingTest, SavedNoteGoesWithANewerEdit)
{
    form->PageControl1->setCurrentIndex(1);
    form->button("sbDIY2")->click();
    TChemModiFrame* ed = form->ChemModiFrame1;
    HtmlPane& pane = *ed->CppWebBrowser1;
    ClickItem(ed->ListBox1, "氯化钠");
    ClickItem(ed->ListBox2, "药品描述");
    const auto edit = [&](const QString& text) {
        QTextCursor end(pane.document());
        end.movePosition(QTextCursor::End);
        pane.setTextCursor(end);
        TypeText(&pane, text);
        QApplication::processEvents();
    };
    edit("（一）");
    ed->Panel5->SpeedButton(4)->click();
    EXPECT_EQ(form->statusBar()->currentMessage(), "已保存。");
    ClickItem(ed->ListBox2, "药品别名");
    ClickItem(ed->ListBox1, "硫酸");
    QApplication::processEvents();
    EXPECT_EQ(form->statusBar()->currentMessage(), "已保存。");
    edit("（二）");
    EXPECT_EQ(form->statusBar()->currentMessage(), "");
}

// However the tab changes (mouse, wheel, keyboard, program), the data-modify
// toggle is released first; with unsaved edits 取消 keeps the tab.
TEST_F(EditingTest, EveryChangeOfTabPutsTheEditorAway)
{
    QTabBar* bar = form->PageControl1->tabBar();
    const auto wheel = [bar] {
        const QPointF at = bar->tabRect(1).center();
        QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &event);
    };
    const struct {
        const char* way;
        std::function<void()> change; // from tab 1 to tab 2
    } ways[] = {
        {"wheel", wheel},
        {"arrow key", [bar] { QTest::keyClick(bar, Qt::Key_Right); }},
        {"Ctrl+Tab", [bar] { QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier); }},
        {"mouse", [bar] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center()); }},
        {"program", [this] { form->PageControl1->setCurrentIndex(2); }},
    };
    QToolButton* toggle = form->button("sbDIY2");
    for (const auto& w : ways) {
        form->PageControl1->setCurrentIndex(1);
        toggle->click();
        ASSERT_TRUE(toggle->isChecked()) << w.way;
        w.change();
        EXPECT_EQ(form->PageControl1->currentIndex(), 2) << w.way;
        EXPECT_FALSE(toggle->isChecked()) << w.way;
        EXPECT_FALSE(form->action("Ndm2")->isChecked()) << w.way;
        EXPECT_TRUE(form->ChemModiFrame1->isHidden()) << w.way;
        EXPECT_FALSE(form->conceptsort1->isHidden()) << w.way;
    }
    // Unsaved edits: 取消 stays on the tab with the editor.
    form->PageControl1->setCurrentIndex(1);
    toggle->click();
    TChemModiFrame* ed = form->ChemModiFrame1;
    ClickItem(ed->ListBox1, "氯化钠");
    ClickItem(ed->ListBox2, "药品描述");
    TypeText(ed->CppWebBrowser1, "改");
    sink.answers = {platform::Answer::Cancel};
    wheel();
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(ed->isHidden());
    sink.answers = {platform::Answer::No};
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(form->PageControl1->currentIndex(), 2);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(sink.entries.size(), 2u);
}

// A chemist's life with a table whose cell spans two rows, preformatted
// lines and characters that code page 936 cannot hold: saved twice it
// stores the same HTML, keeps its spans and blanks, and the characters come
// back from their references in the editor and on the page.
TEST_F(EditingTest, ChemistLifeKeepsTablesBlanksAndRareCharacters)
{
    const std::string life = "<p>生平</p><table border=1><tr><td rowspan=2>1766</td><td>出生</td></tr>"
                             "<tr><td>曼彻斯特</td></tr></table><pre>原子量  H = 1\n       O = 7</pre>";
    test::Exec(form->DataModule1().ADOConnection1(), "update chemics set alllife=:l where chemicname='道尔顿'", "l",
               life);
    form->action("Ndm4")->trigger();
    ASSERT_TRUE(form->button("sbDIY4")->isChecked());
    TchemicModiFrame* ed = form->chemicModiFrame1;
    ClickItem(ed->ListBox1, "道尔顿");
    ClickItem(ed->ListBox2, "化学家生平");
    HtmlPane& pane = *ed->CppWebBrowser1;
    Select(pane, "生平");
    QTextCursor end = pane.textCursor();
    end.clearSelection();
    pane.setTextCursor(end);
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("（𫓧😀）"));
    QApplication::sendEvent(&pane, &typed);
    Shot(*form, "factshelf-editor-rare-characters.png");
    ed->Panel5->SpeedButton(4)->click();
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.back().text;
    const std::string stored = Stored("select alllife from chemics where chemicname='道尔顿'");
    for (const char* piece : {"生平（&#177383;&#128512;）", "<td rowspan=2>1766</td>", "<pre>\n原子量  H = 1\n       O = 7</pre>"})
        EXPECT_NE(stored.find(piece), std::string::npos) << piece << " in " << stored;
    EXPECT_EQ(stored.find('?'), std::string::npos) << stored;
    ed->Panel5->SpeedButton(4)->click();
    EXPECT_EQ(Stored("select alllife from chemics where chemicname='道尔顿'"), stored);

    // Loaded again, the editor shows the characters; so does the page.
    ClickItem(ed->ListBox2, "化学家外文名");
    ClickItem(ed->ListBox2, "化学家生平");
    EXPECT_NE(pane.BodyInnerText().find("生平（𫓧😀）"), std::string::npos) << pane.BodyInnerText();
    EXPECT_EQ(StoredBodyHtml(pane.BodyInnerHtml()), stored);
    form->action("Ndm4")->trigger();
    ClickItem(form->chemicsort1->ListBox1, "道尔顿");
    EXPECT_NE(PaneText().find("生平（𫓧😀）"), std::string::npos) << PaneText();
    EXPECT_NE(PaneText().find("原子量  H = 1"), std::string::npos) << PaneText();
}

// Pasted HTML shows in the editor as it will be stored: a list and a
// heading, which the stored texts do not keep, come in as plain lines.
TEST_F(EditingTest, PastedTextShowsAsItWillBeStored)
{
    form->action("Ndm4")->trigger();
    TchemicModiFrame* ed = form->chemicModiFrame1;
    ClickItem(ed->ListBox1, "道尔顿");
    ClickItem(ed->ListBox2, "化学家国籍/朝代");
    HtmlPane& pane = *ed->CppWebBrowser1;
    QTextCursor end(pane.document());
    end.movePosition(QTextCursor::End);
    pane.setTextCursor(end);
    auto* copied = new QMimeData;
    copied->setHtml("<html><body><ul><li>曼彻斯特</li><li>伦敦</li></ul><h1><b>原子论</b></h1></body></html>");
    QApplication::clipboard()->setMimeData(copied);
    ed->Panel5->SpeedButton(8)->click();
    EXPECT_NE(pane.BodyInnerText().find("伦敦"), std::string::npos) << pane.BodyInnerText();
    for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.textList(), nullptr) << b.text().toStdString();
        EXPECT_EQ(b.blockFormat().headingLevel(), 0) << b.text().toStdString();
    }
    ed->Panel5->SpeedButton(4)->click();
    EXPECT_EQ(Stored("select nationality from chemics where chemicname='道尔顿'"),
              StoredBodyHtml(pane.BodyInnerHtml()));
    // Tables nested deep, pasted into the life's text, come in no deeper
    // than a page takes them, also when pasted into the innermost cell of
    // what was pasted before.
    ClickItem(ed->ListBox2, "化学家生平");
    std::string nested = "表格";
    for (int i = 0; i < 12; ++i)
        nested = "<table border=1><tr><td>" + std::to_string(i) + "</td><td>" + nested + "</td></tr></table>";
    const auto deepest = [&] {
        int depth = 0;
        QTextTable* inner = nullptr;
        std::function<void(QTextFrame*, int)> walk = [&](QTextFrame* f, int d) {
            for (QTextFrame* c : f->childFrames()) {
                auto* t = qobject_cast<QTextTable*>(c);
                if (t && d + 1 > depth) {
                    depth = d + 1;
                    inner = t;
                }
                walk(c, d + (t ? 1 : 0));
            }
        };
        walk(pane.document()->rootFrame(), 0);
        return std::make_pair(depth, inner);
    };
    for (int paste = 0; paste < 2; ++paste) {
        if (QTextTable* inner = deepest().second)
            pane.setTextCursor(inner->cellAt(0, 1).firstCursorPosition());
        auto* tables = new QMimeData;
        tables->setHtml(QString::fromStdString(nested));
        QApplication::clipboard()->setMimeData(tables);
        ed->Panel5->SpeedButton(8)->click();
        EXPECT_LE(deepest().first, kMaxTableNesting) << paste;
    }
    EXPECT_NE(pane.BodyInnerText().find("表格"), std::string::npos);
    ed->Panel5->SpeedButton(4)->click();
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
    EXPECT_EQ(Stored("select alllife from chemics where chemicname='道尔顿'"), StoredBodyHtml(pane.BodyInnerHtml()));
}

TEST_F(EditingTest, MaintenanceItemsPressTheToggles)
{
    form->action("Ndm3")->trigger();
    EXPECT_EQ(form->PageControl1->currentIndex(), 2);
    EXPECT_TRUE(form->button("sbDIY3")->isChecked());
    EXPECT_TRUE(form->action("Ndm3")->isChecked());
    EXPECT_FALSE(form->ConceptModiFrame1->isHidden());
    EXPECT_GE(form->ConceptModiFrame1->ListBox1->count(), 30);
    EXPECT_EQ(form->ConceptModiFrame1->ListBox2, nullptr);
    ClickItem(form->ConceptModiFrame1->ListBox1, "化合价");
    EXPECT_NE(form->ConceptModiFrame1->CppWebBrowser1->BodyInnerText().find("化合价"), std::string::npos);
    form->action("Ndm3")->trigger();
    EXPECT_FALSE(form->button("sbDIY3")->isChecked());
    EXPECT_FALSE(form->Frame11->isHidden());
    EXPECT_FALSE(form->conceptsort1->isHidden());
    // Closing the list afterwards leaves its open button usable.
    form->button("SpeedButton17")->click();
    EXPECT_FALSE(form->button("SpeedButton16")->isHidden());
    EXPECT_TRUE(form->button("SpeedButton16")->isEnabled());
    // The chemists' toggle from its item; the elements' item without an
    // element springs back.
    form->action("Ndm4")->trigger();
    EXPECT_EQ(form->PageControl1->currentIndex(), 3);
    EXPECT_FALSE(form->chemicModiFrame1->isHidden());
    EXPECT_NE(form->chemicModiFrame1->ListBox2, nullptr);
    form->action("Ndm1")->trigger();
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(form->button("sbDIY1")->isChecked());
    EXPECT_FALSE(form->action("Ndm1")->isChecked());
    EXPECT_FALSE(form->Frame11->isHidden());
}

} // namespace
