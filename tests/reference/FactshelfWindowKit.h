// Window test kit of factshelf: a program folder with the shipped files and
// a working folder elsewhere, typing, screenshots kept in the tests folder,
// and a started main window with its dialogs and desktop replaced.
#pragma once

#include "platform/Messages.h"
#include "reference/MainWindow.h"
#include "reference/ReferenceTestKit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextDocument>
#include <QTest>
#include <QTextBlock>

#include <filesystem>

namespace tesmora::test {

using reference::HtmlPane;
using reference::TMainForm;

// A program folder with the shipped files, and a working folder elsewhere.
class ProgramFolder {
public:
    ProgramFolder()
    {
        for (const char* f : {"chems.qdx", "default.ets", "background.bmp"})
            std::filesystem::copy_file(test::BinDir() + "/" + f, program / f);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(work.path());
    }
    ~ProgramFolder() { std::filesystem::current_path(old_); }
    std::string dir() const { return program.path().string() + "/"; }
    ScratchDir program{"fsprogram"};
    ScratchDir work{"fswork"};
    ScratchDir temp{"fstemp"};

private:
    std::filesystem::path old_;
};

// Types text as key presses (QTest's key clicks know ASCII only).
inline void TypeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

inline std::string Shot(QWidget& w, const char* name)
{
    std::string path = TESMORA_TEST_SHOT_DIR;
    path += '/';
    path += name;
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString(path)));
    return path;
}

// Chooses an item of the menu bar as a user does: a click on the menu's
// caption opens it, a click on the item's caption runs it. With `shot`, the
// screen around the window with the open menu is kept under that name.
inline void ChooseMenu(QMainWindow& window, const QString& menu, const QString& item, const char* shot = nullptr)
{
    QMenuBar* bar = window.menuBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->height(), 0);
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == menu && a->isVisible())
            title = a;
    ASSERT_NE(title, nullptr) << menu.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* popup = title->menu();
    ASSERT_TRUE(popup && popup->isVisible()) << menu.toStdString();
    QAction* chosen = nullptr;
    for (QAction* a : popup->actions())
        if (a->text() == item && a->isVisible())
            chosen = a;
    ASSERT_NE(chosen, nullptr) << item.toStdString();
    ASSERT_TRUE(chosen->isEnabled()) << item.toStdString();
    const QPoint at = popup->actionGeometry(chosen).center();
    QTest::mouseMove(popup, at);
    QApplication::processEvents();
    if (shot) {
        // Without a window manager the screen may still hold what earlier
        // menus and boxes covered; paint the window and the menu afresh.
        window.repaint();
        popup->repaint();
        QApplication::processEvents();
        const QRect area = window.frameGeometry().united(popup->geometry());
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(screen.save(QString::fromStdString(std::string(TESMORA_TEST_SHOT_DIR) + "/" + shot)));
    }
    QTest::mouseClick(popup, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
}

// The text a hint shows: rich hints rendered, plain ones as they stand.
inline QString ShownHint(const QString& hint)
{
    if (!Qt::mightBeRichText(hint))
        return hint;
    QTextDocument doc;
    doc.setHtml(hint);
    return doc.toPlainText();
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>(TMainForm::Options{folder.dir(), folder.temp.path().string()});
        ASSERT_TRUE(form->Start()) << (sink.entries.empty() ? "" : sink.entries[0].text);
        form->openUrl = [this](const std::string& url) { opened.push_back(url); };
        form->runModal = [this](QDialog& d) {
            modal = d.objectName().toStdString();
            d.show();
            QApplication::processEvents();
            Shot(d, ("factshelf-" + modal + ".png").c_str());
            return 1;
        };
        form->resize(1280, 860);
        form->show();
        QApplication::processEvents();
    }
    std::string PaneText() { return form->pane().BodyInnerText(); }
    // The first column of the first row the window's database answers
    // ("<null>" for NULL, "<none>" without a row).
    std::string Stored(const std::string& sql)
    {
        reference::db::Query q(form->DataModule1().ADOConnection1());
        q.SetSql(sql);
        q.Open();
        if (q.RecordCount() < 1)
            return "<none>";
        const std::string c = q.columnNames().front();
        return q.IsNull(c) ? "<null>" : q.Field(c);
    }
    void ClickAnchor(const QString& href)
    {
        HtmlPane& pane = form->pane();
        for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref() == href) {
                    QTextCursor c(pane.document());
                    c.setPosition(it.fragment().position() + 1);
                    pane.ensureCursorVisible();
                    const QPoint at = pane.cursorRect(c).center();
                    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, at);
                    return;
                }
        ADD_FAILURE() << "no anchor " << href.toStdString();
    }
    void ClickItem(QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list->setCurrentItem(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    }

    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    ProgramFolder folder;
    std::unique_ptr<TMainForm> form;
    std::vector<std::string> opened;
    std::string modal;
};

} // namespace tesmora::test
