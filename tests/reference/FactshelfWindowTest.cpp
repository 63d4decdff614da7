// factshelf's window: start-up and its three failures, a scripted session
// from another working folder (screenshots stay in the tests folder), the
// page pane's anchors, serializer and design mode, skins, exports and the
// program itself.
#include "modelfile/SuiteSettings.h"
#include "platform/Messages.h"
#include "platform/SafeApplication.h"
#include "platform/TextLines.h"
#include "reference/MainWindow.h"
#include "reference/FactshelfWindowKit.h"
#include "reference/PageHtml.h"
#include "support/BoundedCall.h"
#include "support/Patience.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QToolTip>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

using namespace tesmora;
using namespace tesmora::reference;
using namespace tesmora::test;

// The print system's D-Bus client keeps a buffer for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Each start-up failure is said once, the file named on a second line with
// what is wrong with it, and ends the start; a damaged page of the database
// met while the window is made ready is no exception that ends the program.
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
    const std::string dbError = "资料文件错误,无法运行程序!\n";
    const struct {
        const char* file;
        std::function<void(ProgramFolder&)> spoil;
        std::string first;  // the message up to the file's name
        std::string second; // what follows the name, up to its end or its reason
    } cases[] = {
        {"chems.qdx", [](ProgramFolder& f) { std::filesystem::remove(f.program / "chems.qdx"); }, dbError, "：文件不存在。"},
        {"chems.qdx", [](ProgramFolder& f) { test::WriteBytes(f.program / "chems.qdx", std::string(2048, 'z')); },
         dbError, "：文件已损坏（不是资料库文件）。"},
        // One bad block in the elements table (byte 4096 of the shipped file),
        // which the data entry reads while the window is made ready.
        {"chems.qdx", [](ProgramFolder& f) { DamageTable(f.program / "chems.qdx", "elements"); }, dbError,
         "：文件已损坏（文件中的数据已损坏）。"},
        // The skin is read from the program folder only: one in the working
        // folder does not count.
        {"default.ets", [](ProgramFolder& f) { std::filesystem::rename(f.program / "default.ets", f.work / "default.ets"); },
         "找不到默认界面设置文件,无法运行程序!\n", "：文件不存在。"},
        {"default.ets", [](ProgramFolder& f) { test::WriteBytes(f.program / "default.ets", "short"); },
         "默认界面设置文件已损坏,无法运行程序!\n", "：文件已损坏或不是元素周期表配置文件。"},
    };
    for (const auto& c : cases) {
        ProgramFolder f;
        c.spoil(f);
        const auto [ok, texts] = start(f);
        EXPECT_FALSE(ok) << c.second;
        ASSERT_EQ(texts.size(), 1u) << c.second;
        EXPECT_EQ(texts[0].substr(0, c.first.size() + f.dir().size() + std::strlen(c.file) + c.second.size()),
                  c.first + f.dir() + c.file + c.second);
        EXPECT_EQ(texts[0].find("select"), std::string::npos) << texts[0];
        EXPECT_EQ(texts[0].find("SQLite"), std::string::npos) << texts[0];
    }
    {
        ProgramFolder f;
        std::filesystem::remove(f.program / "chems.qdx");
        start(f);
        EXPECT_FALSE(std::filesystem::exists(f.program / "chems.qdx")); // no empty database left behind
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

// A click on the table while another program holds the database locked is
// answered with the message that says so (how soon is measured by
// bench/reference_bench). Once the lock is gone the click shows the page.
TEST_F(WindowTest, AClickWhileAnotherProgramLocksTheDatabaseIsAnsweredAtOnce)
{
    auto other = db::Connection::OpenExisting(folder.program / "chems.qdx");
    other->ExecScript("BEGIN EXCLUSIVE");
    sink.clear();
    {
        test::BoundedCall call("a click while the database is locked");
        QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
    }
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kBusyMessage});
    EXPECT_EQ(form->nowelenum(), 0);
    other->ExecScript("COMMIT");
    sink.clear();
    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(form->nowelenum(), 1);
    EXPECT_NE(PaneText().find("元素名称：氢"), std::string::npos);
}

// Runs `act`, which shows one message in the program's own box, with Qt's
// buttons in Chinese; keeps a picture of the box under `shot`, clicks
// `button` and answers the box's text.
QString AnswerShownBox(const std::function<void()>& act, QMessageBox::StandardButton button, const char* shot)
{
    platform::SafeApplication::InstallChineseTranslations();
    platform::QtMessageSink boxes;
    platform::ScopedMessageSink shown(boxes);
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            poll.stop();
            text = box->text();
            Shot(*box, shot);
            if (QAbstractButton* answer = box->button(button)) {
                answer->click();
            } else {
                ADD_FAILURE() << "a box without that button: " << text.toStdString();
                box->reject();
            }
        }
    });
    poll.start(20);
    act();
    poll.stop();
    return text;
}

// "导出全部元素资料" into a folder that holds a teacher's own 1.htm and
// 5.htm asks first, naming them: 否 leaves the folder as it was, 是 writes
// every page. Exporting the same pages again asks nothing and says that the
// pages there are the same already.
TEST_F(WindowTest, ExportOfAllElementsAsksBeforeReplacingATeachersFiles)
{
    test::WriteBytes(folder.work / "1.htm", "我的第一页");
    test::WriteBytes(folder.work / "5.htm", "我的第五页");
    form->chooseFolder = [&](const QString&) { return std::optional<std::string>(folder.work.path().string()); };
    sink.clear();
    sink.answers = {platform::Answer::No};
    ChooseMenu(*form, "文件", "导出全部元素资料…");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, platform::RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::YesNo);
    EXPECT_EQ(sink.entries[0].text, "文件夹 " + folder.work.path().string() +
                                        " 中已经有下面的文件，导出全部元素资料会替换它们：\n1.htm\n5.htm\n是否替换？");
    EXPECT_EQ(test::ReadBytes(folder.work / "1.htm"), "我的第一页");
    EXPECT_EQ(test::ReadBytes(folder.work / "5.htm"), "我的第五页");
    EXPECT_FALSE(std::filesystem::exists(folder.work / "2.htm"));

    sink.clear();
    sink.answers = {platform::Answer::Yes};
    ChooseMenu(*form, "文件", "导出全部元素资料…");
    EXPECT_EQ(sink.texts().back(), "已把118个元素页面导出到 " + folder.work.path().string() + "。");
    std::string hydrogen;
    ASSERT_TRUE(platform::Cp936ToUtf8(test::ReadBytes(folder.work / "1.htm"), hydrogen));
    EXPECT_NE(hydrogen.find("元素名称：</b>氢"), std::string::npos);

    // The same pages again: nothing to write, and the message says so.
    sink.clear();
    ChooseMenu(*form, "文件", "导出全部元素资料…");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"文件夹 " + folder.work.path().string() +
                                                     " 中的118个元素页面已经与现在的资料相同，没有改写任何文件。"});

    // The question as the teacher sees it, in the program's own box, with
    // Qt's buttons in Chinese; 否 keeps the file.
    test::WriteBytes(folder.work / "5.htm", "我的第五页");
    const QString asked = AnswerShownBox([&] { ChooseMenu(*form, "文件", "导出全部元素资料…"); }, QMessageBox::No,
                                         "factshelf-export-question.png");
    EXPECT_EQ(asked.toStdString(), "文件夹 " + folder.work.path().string() +
                                       " 中已经有下面的文件，导出全部元素资料会替换它们：\n5.htm\n是否替换？");
    EXPECT_EQ(test::ReadBytes(folder.work / "5.htm"), "我的第五页");
}

// "导出全部元素资料" into a folder with the teacher's 1.htm and 5.htm, a link
// 7.htm to a file outside the folder and a read-only 11.htm: the export says
// first that 11.htm cannot be replaced and writes nothing. Once 11.htm may be
// written, the question names the files and the link with its file; 否 keeps
// everything, 是 writes all pages and replaces the link itself, never the
// teacher's file behind it. A folder that is not there is said in one line.
TEST_F(WindowTest, ExportOfAllElementsSaysWhatItCannotReplaceBeforeReplacingAny)
{
    ScratchDir elsewhere("lessons");
    test::WriteBytes(elsewhere / "教案.htm", "我的教案");
    test::WriteBytes(folder.work / "1.htm", "我的第一页");
    test::WriteBytes(folder.work / "5.htm", "我的第五页");
    std::filesystem::create_symlink(elsewhere / "教案.htm", folder.work / "7.htm");
    test::WriteBytes(folder.work / "11.htm", "我的第十一页");
    ::chmod((folder.work / "11.htm").c_str(), 0444);
    const std::string work = folder.work.path().string();
    form->chooseFolder = [&](const QString&) { return std::optional<std::string>(work); };
    const auto untouched = [&] {
        EXPECT_EQ(test::ReadBytes(folder.work / "1.htm"), "我的第一页");
        EXPECT_EQ(test::ReadBytes(folder.work / "5.htm"), "我的第五页");
        EXPECT_TRUE(std::filesystem::is_symlink(folder.work / "7.htm"));
        EXPECT_EQ(test::ReadBytes(folder.work / "11.htm"), "我的第十一页");
        EXPECT_FALSE(std::filesystem::exists(folder.work / "2.htm"));
        EXPECT_EQ(folder.work.FileCount(), 4);
    };

    const QString refused = AnswerShownBox([&] { ChooseMenu(*form, "文件", "导出全部元素资料…"); }, QMessageBox::Ok,
                                           "factshelf-export-refused.png");
    EXPECT_EQ(refused.toStdString(),
              "文件夹 " + work + " 中下面的文件不能写入，所以没有导出任何页面：\n11.htm：文件是只读的");
    untouched();
    EXPECT_EQ(test::ReadBytes(elsewhere / "教案.htm"), "我的教案");

    ::chmod((folder.work / "11.htm").c_str(), 0644);
    const std::string question = "文件夹 " + work +
                                 " 中已经有下面的文件，导出全部元素资料会替换它们：\n1.htm\n5.htm\n11.htm\n"
                                 "下面的名字是指向别的文件的链接，导出会用页面替换链接本身，链接所指的文件不会改变：\n7.htm → " +
                                 elsewhere / "教案.htm" + "\n是否替换？";
    const QString asked = AnswerShownBox([&] { ChooseMenu(*form, "文件", "导出全部元素资料…"); }, QMessageBox::No,
                                         "factshelf-export-link-question.png");
    EXPECT_EQ(asked.toStdString(), question);
    untouched();
    EXPECT_EQ(test::ReadBytes(elsewhere / "教案.htm"), "我的教案");

    sink.clear();
    sink.answers = {platform::Answer::Yes};
    ChooseMenu(*form, "文件", "导出全部元素资料…");
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{question, "已把118个元素页面导出到 " + work + "。"}));
    EXPECT_EQ(test::ReadBytes(elsewhere / "教案.htm"), "我的教案");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.work / "7.htm"));
    std::string nitrogen;
    ASSERT_TRUE(platform::Cp936ToUtf8(test::ReadBytes(folder.work / "7.htm"), nitrogen));
    EXPECT_NE(nitrogen.find("元素名称：</b>氮"), std::string::npos);
    EXPECT_EQ(folder.work.FileCount(), 118);

    sink.clear();
    form->chooseFolder = [&](const QString&) { return std::optional<std::string>(work + "/没有的文件夹"); };
    ChooseMenu(*form, "文件", "导出全部元素资料…");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"文件夹 " + work + "/没有的文件夹" +
                                                     " 中下面的文件不能写入，所以没有导出任何页面：\n1.htm、2.htm、3.htm、4.htm、"
                                                     "5.htm、6.htm、7.htm、8.htm、9.htm、10.htm、……共 118 个文件：无法写入：" +
                                                     platform::SystemErrorText(ENOENT)});
}

// The menu bar is there and its commands are reached through it, as a
// teacher reaches them; F1 and Ctrl+P work as well.
TEST_F(WindowTest, CommandsThroughTheMenuBar)
{
    QStringList captions;
    for (QAction* a : form->menuBar()->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"文件", "编辑", "分类检索", "数据维护", "网络", "帮助"}));
    Shot(*form, "factshelf-menubar.png");

    // Export of the page shown.
    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
    ASSERT_EQ(form->nowelenum(), 1);
    form->chooseSaveFile = [&](const QString&, const QString&) { return std::optional<std::string>(folder.work / "h.htm"); };
    ChooseMenu(*form, "文件", "导出当前资料", "factshelf-menu-file.png");
    std::string exported;
    ASSERT_TRUE(platform::Cp936ToUtf8(test::ReadBytes(folder.work / "h.htm"), exported));
    EXPECT_NE(exported.find("元素名称：</b>氢"), std::string::npos) << exported;

    // Help and about.
    std::filesystem::create_directories(folder.program / "使用说明");
    test::WriteBytes(folder.program / "使用说明/index.htm", "<html></html>");
    ChooseMenu(*form, "帮助", "使用说明", "factshelf-menu-help.png");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened.back().find("index.htm"), std::string::npos);
    ChooseMenu(*form, "帮助", "关于...");
    EXPECT_EQ(modal, "about");

    // A category, a data-maintenance item and the data entry.
    ChooseMenu(*form, "分类检索", "化学药品", "factshelf-menu-category.png");
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    EXPECT_FALSE(form->ChemicalSort1->isHidden());
    ChooseMenu(*form, "数据维护", "概念常识资料", "factshelf-menu-maintenance.png");
    EXPECT_EQ(form->PageControl1->currentIndex(), 2);
    EXPECT_TRUE(form->button("sbDIY3")->isChecked());
    EXPECT_FALSE(form->ConceptModiFrame1->isHidden());
    Shot(*form, "factshelf-menu-maintenance-editor.png");
    ChooseMenu(*form, "数据维护", "概念常识资料");
    EXPECT_FALSE(form->button("sbDIY3")->isChecked());
    EXPECT_FALSE(form->Frame11->isHidden());
    modal.clear();
    ChooseMenu(*form, "数据维护", "数据录入…");
    EXPECT_EQ(modal, "inputForm");
    form->inputForm->hide();

    // The keys of the menus.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(opened.size(), 2u);
    QString printDialog;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            poll.stop();
            printDialog = w->metaObject()->className();
            w->close();
        }
    });
    poll.start(20);
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    poll.stop();
    EXPECT_EQ(printDialog, "QPrintDialog");
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.back().text;
}

// When the desktop has no program for the help page, the home page or the
// mail address, the menu commands say so and name the page or the address.
TEST_F(WindowTest, HelpAndLinksWithoutAProgramSaySo)
{
    std::vector<std::string> tried;
    bool handled = false;
    form->desktopOpen = [&](const std::string& url) {
        tried.push_back(url);
        return handled;
    };
    form->openUrl = [this](const std::string& url) { form->OpenAddress(url); };
    std::filesystem::create_directories(folder.program / "使用说明");
    const std::string help = folder.program / "使用说明/index.htm";
    test::WriteBytes(help, "<html></html>");
    ChooseMenu(*form, "帮助", "使用说明");
    ChooseMenu(*form, "网络", "访问软件主页");
    ChooseMenu(*form, "网络", "写信给项目组");
    ASSERT_EQ(tried.size(), 3u);
    const std::string mail = ContactMailAddress().substr(std::string("mailto:").size());
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"没有可以打开帮助页面的程序。帮助页面在：\n" + help,
                                                      "没有可以打开网页的浏览器。网页的地址是：\n" + ProductWebAddress(),
                                                      "没有可以写信的邮件程序。请把信写到：\n" + mail}));
    // With a program, nothing is said.
    handled = true;
    sink.clear();
    ChooseMenu(*form, "帮助", "使用说明");
    ChooseMenu(*form, "网络", "写信给项目组");
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(tried.size(), 5u);
}

TEST_F(WindowTest, ElementSearchAndTheTableButtons)
{
    form->button("SpeedButton7")->click();
    EXPECT_EQ(form->Panel1->width(), 200);
    ASSERT_FALSE(form->Frame61->isHidden());
    SearchFrame* f = form->Frame61;
    // The search starts on "所有范围" and finds at once; without a range it
    // says what is missing.
    EXPECT_EQ(f->ComboBox1->currentText(), "所有范围");
    f->Edit1->setText("戴维");
    f->Button1->click();
    EXPECT_GE(f->ListBox1->count(), 5);
    f->ComboBox1->setCurrentIndex(-1);
    f->Button1->click();
    EXPECT_EQ(f->ListBox1->count(), 0);
    EXPECT_EQ(f->StatusBar1->currentMessage(), "请先选择检索范围。");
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

// Hints show hit lines and titles as they stand, also when they look like
// markup.
TEST_F(WindowTest, HintsShowTextAsItStands)
{
    const QString line = "第1号元素：H[<b>氢</b>]，见<i>水</i>与&amp;氢气的性质";
    QListWidget* hits = form->Frame61->ListBox1;
    form->button("SpeedButton7")->click();
    hits->addItem(line);
    QMouseEvent move(QEvent::MouseMove, hits->visualItemRect(hits->item(0)).center(),
                     hits->viewport()->mapToGlobal(hits->visualItemRect(hits->item(0)).center()), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(hits->viewport(), &move);
    EXPECT_EQ(ShownHint(hits->toolTip()), line);

    form->PageControl1->setCurrentIndex(4);
    form->button("SpeedButton25")->click();
    TMyListBox* found = form->userdiy1->MyListBox1;
    const QString title = "<b>" + QString(40, QChar(u'氯')) + "</b>";
    found->addItem(title);
    const QPoint at = found->visualItemRect(found->item(0)).center();
    QHelpEvent help(QEvent::ToolTip, at, found->viewport()->mapToGlobal(at));
    QApplication::sendEvent(found->viewport(), &help);
    EXPECT_EQ(ShownHint(QToolTip::text()), title);
    QToolTip::hideText();
}

// Relative links of a page lead to the files beside it while they stay in
// the page's own folder; "#name" scrolls the page. A damaged picture is said
// to be damaged.
TEST_F(WindowTest, RelativeLinksAndAnchorsInsideTheirFolder)
{
    const std::filesystem::path lesson = folder.work / "课件";
    std::filesystem::create_directories(lesson / "二");
    QString filler;
    for (int i = 0; i < 80; ++i)
        filler += QString("<p>第%1段：酸碱中和。</p>").arg(i);
    test::WriteBytes(lesson / "首页.htm",
                     ("<html><body><p>课件首页</p><a href='第二页.htm'>下一页</a> <a href='二/第三页.htm#结尾'>第三页</a> "
                      "<a href='../外面.htm'>外面</a> <a href='#底部'>到底部</a>" +
                      filler + "<a name='底部'></a><p>底部</p></body></html>")
                         .toStdString());
    test::WriteBytes(lesson / "第二页.htm", "<html><body>第二页的内容</body></html>");
    test::WriteBytes(lesson / "二/第三页.htm",
                     ("<html><body>第三页<a href='../首页.htm'>回首页</a>" + filler +
                      "<a name='结尾'></a>结尾</body></html>")
                         .toStdString());
    test::WriteBytes(folder.work / "外面.htm", "<html><body>外面的页面</body></html>");
    HtmlPane& pane = form->pane();
    const auto top = [&] { return pane.verticalScrollBar()->value(); };

    form->OpenResourceFile((lesson / "首页.htm").string());
    ASSERT_NE(PaneText().find("课件首页"), std::string::npos);
    ClickAnchor("#底部");
    EXPECT_NE(PaneText().find("课件首页"), std::string::npos);
    EXPECT_GT(top(), 0);
    Shot(*form, "factshelf-anchor.png");
    pane.verticalScrollBar()->setValue(0);
    ClickAnchor("../外面.htm");
    EXPECT_NE(PaneText().find("课件首页"), std::string::npos);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"不能从资料页面打开此类文件或地址。"});
    ClickAnchor("第二页.htm");
    EXPECT_EQ(PaneText(), "第二页的内容");
    form->OpenResourceFile((lesson / "首页.htm").string());
    ClickAnchor("二/第三页.htm#结尾");
    EXPECT_NE(PaneText().find("第三页"), std::string::npos);
    EXPECT_GT(top(), 0);
    // From the page below, back up to the resource's folder.
    ClickAnchor("../首页.htm");
    EXPECT_NE(PaneText().find("课件首页"), std::string::npos);

    // Written pages lead only inside the page folder.
    const std::string pages = form->tempdir().path();
    test::WriteBytes(pages + "/笔记.htm", "<html><body><a href='附录.htm'>附录</a> <a href='../x.htm'>出去</a></body></html>");
    test::WriteBytes(pages + "/附录.htm", "<html><body>附录的内容</body></html>");
    pane.Navigate("chemfile:笔记.htm");
    sink.clear();
    ClickAnchor("../x.htm");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"不能从资料页面打开此类文件或地址。"});
    ClickAnchor("附录.htm");
    EXPECT_EQ(PaneText(), "附录的内容");

    // A picture that is there but damaged is not called missing.
    test::WriteBytes(lesson / "图.bmp", "BM-not-a-picture");
    sink.clear();
    form->OpenResourceFile((lesson / "图.bmp").string());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"资源文件已损坏，不能显示：" + (lesson / "图.bmp").string()});
    EXPECT_EQ(PaneText(), "附录的内容");
    form->OpenResourceFile((lesson / "无.bmp").string());
    EXPECT_EQ(sink.texts().back(), "找不到资源文件：" + (lesson / "无.bmp").string());
}

// A damaged page of the database met in use is said in Chinese, naming its
// tables and no statement; the page shown before stays and the window goes on.
TEST_F(WindowTest, DamagedDataIsSaidAndThePageShownStays)
{
    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
    ASSERT_EQ(form->nowelenum(), 1);
    const std::string hydrogen = PaneText();
    const QImage table = form->Frame31->Image1->picture();
    DamageTable(folder.program / "chems.qdx", "eleinfo");
    const std::string message = "资料数据已损坏，不能显示这一页。\n资料表：elements、eleinfo";

    QTest::mouseClick(form->Frame31->Image1, Qt::LeftButton, {}, QPoint(30 + 7 * 34, 25 + 3 * 41 + 20));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{message});
    EXPECT_EQ(PaneText(), hydrogen);
    EXPECT_EQ(form->nowelenum(), 1);
    EXPECT_EQ(form->Frame31->Image1->picture(), table);
    Shot(*form, "factshelf-damaged-data.png");
    form->button("SpeedButton6")->click();
    EXPECT_EQ(sink.texts().back(), message);
    EXPECT_EQ(form->nowelenum(), 1);
    EXPECT_EQ(PaneText(), hydrogen);
    // The element search and the data entry say it too.
    form->button("SpeedButton7")->click();
    form->Frame61->Edit1->setText("戴维");
    form->Frame61->Button1->click();
    EXPECT_EQ(sink.texts().back(), "资料数据已损坏，不能读取所需的资料。\n资料表：elements、eleinfo");
    EXPECT_EQ(form->Frame61->StatusBar1->currentMessage(), "检索未能完成。");
    form->N4Click();
    form->inputForm->eleinfoFrame1->ComboBox1->setCurrentIndex(0);
    form->inputForm->eleinfoFrame1->ComboBox1Change();
    EXPECT_EQ(sink.texts().back(), "资料数据已损坏，不能读取所需的资料。\n资料表：eleinfo");
    form->inputForm->hide();
    for (const std::string& text : sink.texts())
        EXPECT_EQ(text.find("select"), std::string::npos) << text;
    // What is not damaged still shows.
    form->action("N14")->trigger();
    ClickItem(form->ChemicalSort1->ListBox1, "氯化钠");
    EXPECT_NE(PaneText().find("化学品名称：氯化钠"), std::string::npos);
}

// The name lists keep their order when a name is added, and Enter in their
// name boxes opens a page as a click does.
TEST_F(WindowTest, NameListsKeepTheirOrderAndOpenOnEnter)
{
    const auto inOrder = [](QListWidget* list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
        std::vector<std::string> sorted = names;
        db::SortNamesCp936(sorted);
        return names == sorted;
    };
    form->N4Click();
    TcheminfoFrame* c = form->inputForm->cheminfoFrame1;
    c->Edit1->setText("醋酸钠");
    c->Edit1Exit();
    c->Edit2->setText("CH3COONa");
    c->Button1->click();
    form->inputForm->hide();
    form->action("N14")->trigger();
    QListWidget* chemicals = form->ChemicalSort1->ListBox1;
    const auto added = chemicals->findItems("醋酸钠", Qt::MatchExactly);
    ASSERT_EQ(added.size(), 1);
    EXPECT_LT(chemicals->row(added.front()), chemicals->count() - 1);
    EXPECT_TRUE(inOrder(chemicals));
    form->button("sbDIY2")->click();
    EXPECT_TRUE(inOrder(form->ChemModiFrame1->ListBox1));
    form->button("sbDIY2")->click();

    // Enter: the name typed, or the first name listed.
    QLineEdit* box = form->ChemicalSort1->Edit1;
    box->setFocus();
    TypeText(box, "醋酸钠");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_NE(PaneText().find("化学品名称：醋酸钠 (CH3COONa)"), std::string::npos) << PaneText();
    form->action("N17")->trigger();
    EXPECT_EQ(form->chemicsort1->Label1->text(), "化学家姓名");
    TypeText(form->chemicsort1->Edit1, "戴");
    QTest::keyClick(form->chemicsort1->Edit1, Qt::Key_Enter);
    ASSERT_GE(form->chemicsort1->ListBox1->count(), 1);
    EXPECT_NE(PaneText().find("化学家姓名：" + form->chemicsort1->ListBox1->item(0)->text().toStdString()),
              std::string::npos)
        << PaneText();
    Shot(*form, "factshelf-chemist-enter.png");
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

// The deepest nesting of tables in the document a pane shows.
int PaneTableNesting(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, PaneTableNesting(child) + (qobject_cast<QTextTable*>(child) ? 1 : 0));
    return deepest;
}

// A page or a stored text of tables inside tables, thirty deep: the pane
// shows its text in tables no deeper than a page needs, and lays it out.
TEST_F(WindowTest, TablesNestedDeepShowFlattened)
{
    std::string nested;
    for (int i = 0; i < 32; ++i)
        nested += "<table border=1 cellpadding=2><tr><td>第" + std::to_string(i + 1) + "层</td><td>";
    nested += "最里面的格子";
    for (int i = 0; i < 32; ++i)
        nested += "</td></tr></table>";
    HtmlPane& pane = form->pane();
    const auto page = folder.work / "表格.htm";
    test::WriteBytes(page, "<html><body><p>层层相套的表格：</p>" + nested + "</body></html>");
    form->OpenResourceFile(page);
    pane.document()->size();
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
    EXPECT_EQ(pane.address(), page);
    EXPECT_LE(PaneTableNesting(pane.document()->rootFrame()), kMaxTableNesting);
    for (const char* shown : {"层层相套的表格：", "第1层", "第8层", "第9层", "第32层", "最里面的格子"})
        EXPECT_NE(PaneText().find(shown), std::string::npos) << shown;
    Shot(*form, "factshelf-nested-tables.png");
    // The same in a stored text, on the page of its chemical.
    test::Exec(form->DataModule1().ADOConnection1(), "update chemicals set describe1=:d where chemname='氯化钠'", "d",
               nested);
    ChooseMenu(*form, "分类检索", "化学药品");
    ClickItem(form->ChemicalSort1->ListBox1, "氯化钠");
    pane.document()->size();
    EXPECT_LE(PaneTableNesting(pane.document()->rootFrame()), kMaxTableNesting);
    EXPECT_NE(PaneText().find("化学品名称：氯化钠"), std::string::npos) << PaneText();
    EXPECT_NE(PaneText().find("最里面的格子"), std::string::npos);
}

// A page of twelve pictures of 5500 by 5500 pixels decodes no more than
// its budget of pixels; the next page has its own, and a small picture
// shows as it is.
TEST_F(WindowTest, PicturesOfAPageStayWithinItsPixels)
{
    QImage huge(5500, 5500, QImage::Format_Mono);
    huge.fill(0);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(huge.save(&buffer, "PNG"));
    }
    std::string html = "<html><body><p>十二张大图：</p>";
    for (int i = 0; i < 12; ++i)
        html += "<img width=40 height=40 src='data:image/png;name=" + std::to_string(i) + ";base64," +
                png.toBase64().toStdString() + "'>";
    HtmlPane& pane = form->pane();
    test::WriteBytes(folder.work / "大图.htm", html + "</body></html>");
    form->OpenResourceFile(folder.work / "大图.htm");
    pane.document()->size();
    pane.grab();
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
    EXPECT_NE(PaneText().find("十二张大图："), std::string::npos);
    EXPECT_LE(pane.pictureBudget().decodedPixels, kMaxPagePicturePixels);
    EXPECT_EQ(pane.pictureBudget().leftOut, 11);
    // A picture left out leaves a mark that says so, at the size of the
    // mark when the page gives none.
    const std::string first = "data:image/png;name=a;base64," + png.toBase64().toStdString();
    const std::string second = "data:image/png;name=b;base64," + png.toBase64().toStdString();
    test::WriteBytes(folder.work / "两张大图.htm",
                     "<html><body><p>第一张大图缩小显示：</p><img width=160 height=160 src='" + first +
                         "'><p>第二张超出了一页的像素：</p><img src='" + second + "'><p>图片后面的文字。</p></body></html>");
    form->OpenResourceFile(folder.work / "两张大图.htm");
    pane.document()->size();
    EXPECT_EQ(pane.pictureBudget().leftOut, 1);
    const QImage mark =
        pane.document()->resource(QTextDocument::ImageResource, QUrl(QString::fromStdString(second))).value<QImage>();
    EXPECT_EQ(mark.size(), QSize(kLeftOutMarkHeight, kLeftOutMarkHeight));
    Shot(*form, "factshelf-left-out-picture.png");
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    ASSERT_TRUE(small.save(QString::fromStdString(folder.work / "绿.png")));
    test::WriteBytes(folder.work / "小图.htm", "<html><body><img src='绿.png'>绿色的图</body></html>");
    form->OpenResourceFile(folder.work / "小图.htm");
    pane.document()->size();
    pane.grab();
    EXPECT_EQ(pane.pictureBudget().decodedPixels, 30 * 20);
    EXPECT_EQ(pane.pictureBudget().leftOut, 0);
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
}

// factshelf in a folder whose name is not UTF-8 (a Chinese folder unpacked
// as code page 936 bytes): its pages are written and shown, on their
// background.
TEST(FactshelfStart, ProgramFolderWhoseNameIsNotUtf8)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    ScratchDir dir("fsgbk");
    const std::filesystem::path program = dir.path() / "\xbb\xaf\xd1\xa7";
    std::filesystem::create_directory(program);
    for (const char* f : {"chems.qdx", "default.ets", "background.bmp"})
        std::filesystem::copy_file(test::BinDir() + "/" + f, program / f);
    ScratchDir temp("fstemp");
    TMainForm form({program.string() + "/", temp.path().string()});
    ASSERT_TRUE(form.Start()) << (sink.entries.empty() ? "" : sink.entries[0].text);
    form.resize(1280, 860);
    form.show();
    QApplication::processEvents();
    QTest::mouseClick(form.Frame31->Image1, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(form.nowelenum(), 1);
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
    EXPECT_NE(form.pane().BodyInnerText().find("元素名称：氢"), std::string::npos) << form.pane().BodyInnerText();
    EXPECT_FALSE(form.pane().viewport()->palette().brush(QPalette::Base).texture().isNull()); // the background
}

// How factshelf ran with its self-test (TESMORA_FACTSHELF_SELFTEST): its
// exit status (-1 when it ended otherwise, or not in time), what it wrote
// to standard error, and its report.
struct SelfTestRun {
    int status = -1;
    std::string err, report;
};

// Runs the factshelf program `program` in the folder `work` with its
// self-test, its report going there; the environment is this one's, with
// each of `changes` set (or removed, for none).
SelfTestRun RunSelfTest(const std::string& program, const ScratchDir& work,
                        const std::vector<std::pair<const char*, std::optional<std::string>>>& changes = {})
{
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(work.path().string()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESMORA_FACTSHELF_SELFTEST", QString::fromStdString(work / "report"));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    for (const auto& [name, value] : changes) {
        if (value)
            env.insert(name, QString::fromStdString(*value));
        else
            env.remove(name);
    }
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(program), {});
    SelfTestRun run;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        run.status = p.exitCode();
    run.err = p.readAllStandardError().toStdString();
    run.report = test::ReadBytes(work / "report");
    return run;
}

// A damaged database ends the program with its message and a non-zero
// status, not with an abort.
TEST(FactshelfProgram, DamagedDatabaseEndsWithItsMessageAndAnError)
{
    ScratchDir dir("fsdamaged");
    for (const char* f : {"factshelf", "chems.qdx", "default.ets", "background.bmp"})
        std::filesystem::copy_file(test::BinDir() + "/" + f, dir / f);
    std::filesystem::permissions(dir / "factshelf", std::filesystem::perms::owner_all);
    DamageTable(dir / "chems.qdx", "elements");
    const SelfTestRun run = RunSelfTest(dir / "factshelf", dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.report.rfind("message: 资料文件错误,无法运行程序!\n" + (dir / "chems.qdx") + "：文件已损坏（", 0), 0u)
        << run.report;
}

TEST(FactshelfProgram, StartsFromAnotherWorkingFolder)
{
    ScratchDir work("fsrun");
    const SelfTestRun run = RunSelfTest(test::BinDir() + "/factshelf", work);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.report.find("nowelenum: 1"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("元素名称：氢"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("message:"), std::string::npos) << run.report;
    std::filesystem::copy_file(work / "report.png", std::string(TESMORA_TEST_SHOT_DIR) + "/factshelf-program.png",
                               std::filesystem::copy_options::overwrite_existing);
}

// A classmate took the name of the pupil's private temporary folder first
// (where XDG_RUNTIME_DIR is not set), and the pupil's cache folder cannot
// be had: his ~/.cache is group-writable (as a program run with umask 002
// makes it), or he has no HOME. factshelf still starts, in a fresh folder of
// its own in the temporary folder, and leaves nothing there when it ends.
TEST(FactshelfProgram, StartsWhereAClassmateTookThePrivateFoldersName)
{
    ScratchDir work("fsclass");
    const std::string tmp = work / "tmp", home = work / "home", taken = tmp + "/tesmora-" + std::to_string(::geteuid());
    std::filesystem::create_directories(home + "/.cache");
    std::filesystem::create_directories(taken);
    ::chmod(tmp.c_str(), 01777);
    ::chmod((home + "/.cache").c_str(), 0775);
    // The classmate's, where the test may give it away; else open to others.
    if (::geteuid() != 0 || ::chown(taken.c_str(), 41003, 41003) != 0)
        ::chmod(taken.c_str(), 0755);
    for (const bool has_home : {true, false}) {
        SCOPED_TRACE(has_home ? "a group-writable ~/.cache" : "no HOME");
        const SelfTestRun run =
            RunSelfTest(test::BinDir() + "/factshelf", work,
                        {{"TMPDIR", tmp},
                         {"XDG_RUNTIME_DIR", std::nullopt},
                         {"XDG_CACHE_HOME", std::nullopt},
                         {"HOME", has_home ? std::optional<std::string>(home) : std::nullopt}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.report.find("元素名称：氢"), std::string::npos) << run.report;
        EXPECT_EQ(run.report.find("message:"), std::string::npos) << run.report;
        std::set<std::string> left = test::FolderNames(tmp);
        std::erase_if(left, [](const std::string& n) { return n.starts_with("runtime-"); }); // Qt's own
        EXPECT_EQ(left, std::set<std::string>{"tesmora-" + std::to_string(::geteuid())});
        EXPECT_EQ(test::FolderNames(home + "/.cache"), std::set<std::string>{});
    }
}

} // namespace
