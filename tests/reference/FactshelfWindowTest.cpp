// factshelf's window: start-up and its three failures, a scripted session
// from another working folder (screenshots stay in the tests folder), the
// page pane's anchors, serializer and design mode, skins, exports and the
// program itself.
#include "platform/Messages.h"
#include "platform/TextLines.h"
#include "reference/MainWindow.h"
#include "reference/FactshelfWindowKit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <unistd.h>

using namespace tesmora;
using namespace tesmora::reference;
using namespace tesmora::test;

// The print system's D-Bus client keeps a buffer for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

TEST(FactshelfStart, EachFailureIsSaidOnceAndEndsTheStart)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    const auto start = [&](ProgramFolder& f, const std::string& pageParent = {}) {
        sink.clear();
        TMainForm form({f.dir(), pageParent.empty() ? f.temp.path().string() : pageParent});
        const bool ok = form.Start();
        return std::make_pair(ok, sink.texts());
    };
    {
        ProgramFolder f;
        std::filesystem::remove(f.program / "chems.qdx");
        const auto [ok, texts] = start(f);
        EXPECT_FALSE(ok);
        EXPECT_EQ(texts, std::vector<std::string>{"资料文件错误,无法运行程序!"});
        EXPECT_FALSE(std::filesystem::exists(f.program / "chems.qdx"));
        test::WriteBytes(f.program / "chems.qdx", std::string(2048, 'z'));
        EXPECT_EQ(start(f).second, std::vector<std::string>{"资料文件错误,无法运行程序!"});
    }
    {
        // The skin is read from the program folder only: one in the working
        // folder does not count.
        ProgramFolder f;
        std::filesystem::rename(f.program / "default.ets", f.work / "default.ets");
        const auto [ok, texts] = start(f);
        EXPECT_FALSE(ok);
        EXPECT_EQ(texts, std::vector<std::string>{"找不到默认界面设置文件,无法运行程序!"});
        test::WriteBytes(f.program / "default.ets", "short");
        EXPECT_EQ(start(f).second, std::vector<std::string>{"找不到默认界面设置文件,无法运行程序!"});
    }
    {
        ProgramFolder f;
        test::WriteBytes(f.temp / "file", "x");
        const auto [ok, texts] = start(f, f.temp / "file");
        EXPECT_FALSE(ok);
        EXPECT_EQ(texts, std::vector<std::string>{"程序初始化错误!"});
    }
}

TEST_F(WindowTest, ScriptedSession)
{
    EXPECT_EQ(form->windowTitle(), "Pelmaris");
    EXPECT_EQ(form->Panel1->width(), 620);
    // Hydrogen from the table, then the next element.
    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(form->nowelenum(), 1);
    EXPECT_NE(PaneText().find("元素名称：氢"), std::string::npos);
    Shot(*form, "factshelf-hydrogen.png");
    form->button("SpeedButton6")->click();
    EXPECT_EQ(form->nowelenum(), 2);
    EXPECT_NE(PaneText().find("元素名称：氦"), std::string::npos);
    form->button("SpeedButton5")->click();
    form->button("SpeedButton5")->click();
    EXPECT_EQ(form->nowelenum(), 1);

    // A fuzzy chemical search.
    form->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(form->action("N14")->isChecked());
    EXPECT_FALSE(form->ChemicalSort1->isHidden());
    EXPECT_GE(form->ChemicalSort1->ListBox1->count(), 60);
    EXPECT_EQ(PaneText(), "");
    form->button("SpeedButton10")->click();
    ASSERT_FALSE(form->lookupChemicals1->isHidden());
    SearchFrame* search = form->lookupChemicals1;
    search->ComboBox1->setCurrentText("化学品名称");
    search->ComboBox2->setCurrentText("模糊匹配");
    TypeText(search->Edit1, "氯化");
    search->Button1->click();
    EXPECT_EQ(search->StatusBar1->currentMessage().toStdString(),
              "找到" + std::to_string(search->ListBox1->count()) + "条记录");
    ClickItem(search->ListBox1, "化学品：氯化钠");
    EXPECT_NE(PaneText().find("化学品名称：氯化钠 (NaCl)"), std::string::npos);
    Shot(*form, "factshelf-chemical-search.png");

    // A concept from the list, narrowed by typing.
    form->action("N16")->trigger();
    EXPECT_EQ(form->PageControl1->currentIndex(), 2);
    NameListFrame* concepts = form->conceptsort1;
    ASSERT_FALSE(concepts->isHidden());
    const int all = concepts->ListBox1->count();
    TypeText(concepts->Edit1, "化");
    EXPECT_LT(concepts->ListBox1->count(), all);
    ClickItem(concepts->ListBox1, "化合价");
    EXPECT_EQ(concepts->Edit1->text(), "化合价");
    EXPECT_NE(PaneText().find("概念名称：化合价"), std::string::npos);
    Shot(*form, "factshelf-concept.png");

    // Back to the table: the element's page is written afresh.
    form->PageControl1->setCurrentIndex(0);
    EXPECT_NE(PaneText().find("元素名称：氢"), std::string::npos);
    // Sodium's page and its "相关化合物" anchor.
    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 25 + 2 * 40 + 20));
    ASSERT_EQ(form->nowelenum(), 11);
    ClickAnchor("link:1");
    EXPECT_NE(PaneText().find("药品名称：氯化钠"), std::string::npos);
    EXPECT_NE(PaneText().find("药品描述：白色晶体"), std::string::npos);
    Shot(*form, "factshelf-link.png");

    // Print to PDF and export the page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = std::string(TESMORA_TEST_SHOT_DIR) + "/factshelf-print.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf));
    form->pane().PrintTo(printer);
    EXPECT_EQ(test::ReadBytes(pdf).substr(0, 4), "%PDF");
    form->chooseSaveFile = [&](const QString&, const QString&) { return std::optional<std::string>(folder.work / "page.htm"); };
    form->N5Click();
    std::string exported;
    ASSERT_TRUE(platform::Cp936ToUtf8(test::ReadBytes(folder.work / "page.htm"), exported));
    EXPECT_NE(exported.find("氯化钠"), std::string::npos);
    EXPECT_EQ(exported.find("<html>"), std::string::npos);
    form->chooseFolder = [&](const QString&) { return std::optional<std::string>(folder.work.path().string()); };
    form->Button1Click();
    EXPECT_TRUE(std::filesystem::exists(folder.work / "118.htm"));
    EXPECT_EQ(sink.entries.back().text, "已把118个元素页面导出到 " + folder.work.path().string() + "。");

    // Help, about, home page and mail.
    form->N26Click();
    EXPECT_EQ(modal, "about");
    form->N8Click();
    form->N15Click();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].rfind("http", 0), 0u);
    EXPECT_EQ(opened[1].rfind("mailto:", 0), 0u);
    form->N25Click();
    EXPECT_NE(sink.entries.back().text.find("找不到使用说明文件"), std::string::npos);
    std::filesystem::create_directories(folder.program / "使用说明");
    test::WriteBytes(folder.program / "使用说明/index.htm", "<html></html>");
    form->N25Click();
    EXPECT_NE(opened.back().find("index.htm"), std::string::npos);
}

TEST_F(WindowTest, ElementSearchAndTheTableButtons)
{
    form->button("SpeedButton7")->click();
    EXPECT_EQ(form->Panel1->width(), 200);
    ASSERT_FALSE(form->Frame61->isHidden());
    SearchFrame* f = form->Frame61;
    f->ComboBox1->setCurrentText("元素发现人");
    f->ComboBox2->setCurrentText("模糊匹配");
    f->Edit1->setText("戴维");
    f->Button1->click();
    EXPECT_GE(f->ListBox1->count(), 5);
    ClickItem(f->ListBox1, "第11号元素：Na[钠]");
    EXPECT_EQ(form->nowelenum(), 11);
    EXPECT_NE(PaneText().find("元素名称：钠"), std::string::npos);
    // Closing and opening the pane; with the search down it opens the search.
    form->button("SpeedButton1")->click();
    EXPECT_EQ(form->Panel1->width(), 1);
    form->button("SpeedButton2")->click();
    EXPECT_EQ(form->Panel1->width(), 200);
    form->button("SpeedButton7")->click();
    EXPECT_EQ(form->Panel1->width(), 620);
    // A number the database does not hold leaves the pane as it was.
    const std::string sodium = PaneText();
    EXPECT_TRUE(form->ShowElementInfo(119));
    EXPECT_EQ(PaneText(), sodium);
    // The category item of the tab shown does nothing.
    form->pane().Navigate("about:blank");
    form->CategoryItemClick(0);
    EXPECT_EQ(PaneText(), "");
    Shot(*form, "factshelf-element-search.png");
}

TEST_F(WindowTest, PaneAnchorsAreCheckedBeforeTheyAreFollowed)
{
    HtmlPane& pane = form->pane();
    const std::string pages = form->tempdir().path();
    test::WriteBytes(pages + "/note.htm", "<html><body>页面目录里的文件</body></html>");
    test::WriteBytes(folder.work / "outside.htm", "<html><body>外面</body></html>");
    form->SelectElement(26);
    form->ShowElementInfo(26);
    const std::string iron = PaneText();
    // Missing link, a link to an element, a non-decimal id: the page stays.
    for (const char* url : {"link:999", "link:abc", "chemfile:..\\outside.htm", "chemfile:/etc/passwd.txt"}) {
        pane.Navigate(url);
        EXPECT_EQ(PaneText(), iron) << url;
    }
    std::filesystem::create_symlink(folder.work / "outside.htm", pages + "/link.htm");
    pane.Navigate("chemfile:link.htm");
    EXPECT_EQ(PaneText(), iron);
    pane.Navigate("chemfile:\\note.htm");
    EXPECT_EQ(PaneText(), "页面目录里的文件");
    // "link:" wins over "chemfile:".
    pane.Navigate("chemfile:note.htm#link:8");
    EXPECT_NE(PaneText().find("药品名称：氧化铁"), std::string::npos);
    // Outside addresses go to the desktop only when the user says yes;
    // programs never.
    sink.answers = {platform::Answer::No, platform::Answer::Yes};
    pane.Navigate("https://example.org/");
    pane.Navigate("https://example.org/");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});
    pane.Navigate("/bin/sh");
    pane.Navigate("LINK:1");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(sink.entries.back().kind, platform::RecordingMessageSink::Kind::Error);
    pane.Navigate("");
    EXPECT_EQ(PaneText(), "");
}

TEST_F(WindowTest, PaneSerializerAndDesignMode)
{
    HtmlPane& pane = form->pane();
    const std::string html = "<b>粗</b><i>斜</i><u>线</u>H<sub>2</sub>O x<sup>2</sup><br>第二行 "
                             "<a href='link:3'>氯化钠</a> a&amp;b &lt;c&gt;&nbsp;";
    pane.PutBodyInnerHtml(html);
    EXPECT_EQ(pane.BodyInnerHtml(), html);
    pane.PutBodyInnerHtml("卡文迪许");
    EXPECT_EQ(pane.BodyInnerHtml(), "卡文迪许");
    pane.PutBodyInnerHtml("<p>一</p><p>二</p><table border=1><tr><td>甲</td><td>乙</td></tr></table>");
    const std::string table = pane.BodyInnerHtml();
    EXPECT_NE(table.find("<table border=1><tr><td>甲</td><td>乙</td></tr></table>"), std::string::npos) << table;
    EXPECT_NE(table.find("<p>一</p><p>二</p>"), std::string::npos) << table;
    pane.PutBodyInnerHtml("<font color=#ff0000>红</font><span style='x'>平</span>");
    EXPECT_EQ(pane.BodyInnerHtml(), "<font color=#ff0000>红</font>平");
    EXPECT_EQ(pane.BodyInnerText(), "红平");

    // Editing commands act only in design mode, on the selection.
    pane.PutBodyInnerHtml("氢气");
    QTextCursor c(pane.document());
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    pane.setTextCursor(c);
    pane.ExecCommand("Bold");
    EXPECT_EQ(pane.BodyInnerHtml(), "氢气");
    pane.SetDesignMode(true);
    pane.ExecCommand("Bold");
    pane.ExecCommand("SubScript");
    EXPECT_EQ(pane.BodyInnerHtml(), "<b><sub>氢气</sub></b>");
    pane.ExecCommand("SubScript");
    pane.ExecCommand("Italic");
    EXPECT_EQ(pane.BodyInnerHtml(), "<b><i>氢气</i></b>");
    pane.SetDesignMode(false);
    pane.PutBodyInnerText("<b>纯文本</b>");
    EXPECT_EQ(pane.BodyInnerHtml(), "&lt;b&gt;纯文本&lt;/b&gt;");
}

TEST_F(WindowTest, OtherSkinsAndTheLegend)
{
    form->SelectElement(26);
    const QImage selected = form->Frame31->Image1->picture();
    // A damaged skin keeps the old one and says so.
    test::WriteBytes(folder.work / "bad.ets", std::string(40, '\0'));
    form->chooseOpenFile = [&](const QString&, const QString&) { return std::optional<std::string>(folder.work / "bad.ets"); };
    form->N2Click();
    EXPECT_EQ(sink.entries.back().text, kSkinRejectedMessage);
    EXPECT_EQ(form->Frame31->Image1->picture(), selected);
    // Another good skin hides the legend; "default.ets" shows it again.
    std::filesystem::copy_file(folder.program / "default.ets", folder.work / "other.ets");
    form->chooseOpenFile = [&](const QString&, const QString&) { return std::optional<std::string>(folder.work / "other.ets"); };
    form->N2Click();
    EXPECT_TRUE(form->Frame31->legendLabels[0]->isHidden());
    EXPECT_NE(form->Frame31->Image1->picture(), selected); // the selection is gone
    form->chooseOpenFile = [&](const QString&, const QString&) { return std::optional<std::string>(folder.program / "default.ets"); };
    form->N2Click();
    EXPECT_FALSE(form->Frame31->legendLabels[0]->isHidden());
}

TEST(FactshelfProgram, StartsFromAnotherWorkingFolder)
{
    ScratchDir work("fsrun");
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(work.path().string()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESMORA_FACTSHELF_SELFTEST", QString::fromStdString(work / "report"));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(test::BinDir() + "/factshelf"), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string report = test::ReadBytes(work / "report");
    EXPECT_NE(report.find("nowelenum: 1"), std::string::npos) << report;
    EXPECT_NE(report.find("元素名称：氢"), std::string::npos) << report;
    EXPECT_EQ(report.find("message:"), std::string::npos) << report;
    std::filesystem::copy_file(work / "report.png", std::string(TESMORA_TEST_SHOT_DIR) + "/factshelf-program.png",
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace
