// The main window's document and view commands: Open, Save, Save As and the
// start-up load; the environment settings, the label font, the precision,
// the line widths, the view reset, the model library, the about box, help,
// the web page and the mail link. The object attaches itself to the window's
// menu items, pop-up items and tool buttons by their names and runs the
// plain controllers (DocumentCommands, ViewCommands, the library command)
// with the forms the start-up created.
#pragma once

#include "builder/DocumentCommands.h"
#include "builder/ViewCommands.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDialog;

namespace tesmora {
class TForm9;
}

namespace tesmora::builder {

class TForm1;
class TForm2;
class TForm7;
class TForm8;
class TAbout;
class TSaveFileForm;
struct MolforgeForms;

class WindowCommands : public QObject {
    Q_OBJECT
public:
    // Connects to the window's commands; owned by the window.
    WindowCommands(TForm1& form, const MolforgeForms& forms);
    ~WindowCommands() override;

    DocumentCommands& documents() { return *docs_; }

    // ---- Handlers ----
    void Open();
    void Save();
    void SaveAs();
    void Settings();     // "环境设置(&S)" (Ctrl+E) and the pop-up "环境设置"
    void Font();         // "字体(&F)"
    void Precision();    // "精度设置(&S)"
    void LineWidth(int item); // "线宽": index into kLineWidthItems
    void ResetViewCommand(); // "恢复初始状态(&B)" and its pop-up item
    void Library();      // "显示已有结构(&E)" and "分子模型库"
    void About();        // "关于...(&A)"
    void Help();         // "帮助(&H)" and "帮助"
    void WebPage();      // "访问公司网页(&V)" and "访问软件主页"
    void Mail();         // "写信给开发组(&M)" and "写信给作者"

    // ---- Dialogs and the desktop (replaceable in tests) ----
    // Shows a dialog modally (QDialog::exec).
    std::function<int(QDialog&)> runModal;
    // The model file dialogs; nullopt when cancelled.
    std::function<std::optional<std::string>(const FileDialogRequest&)> chooseFile;
    // The label font and its colour; nullopt when cancelled.
    std::function<std::optional<LabelFont>(const LabelFont&)> chooseFont;
    // Opens an address (a link or a file:// URL); OpenAddress by default.
    std::function<void(const std::string& url)> openUrl;
    // The desktop's URL handler; answers whether one took the address.
    std::function<bool(const std::string& url)> desktopOpen;

    // Hands the address to the desktop; when the page is missing or nothing
    // takes it, says so in a message that names the page or the address.
    void OpenAddress(const std::string& url);

private:
    void Run(const std::function<void()>& handler);
    // The hourglass from now until the command ends (EndBusy).
    void Busy();
    void EndBusy();
    void SyncLineWidthChecks();
    MainWindowModel& model();

    TForm1& form_;
    TForm2* form2_ = nullptr;
    TForm7* form7_ = nullptr;
    TForm8* form8_ = nullptr;
    QDialog* form9_ = nullptr;
    TAbout* about_ = nullptr;
    std::unique_ptr<DocumentCommands> docs_;
    bool busy_ = false;
};

} // namespace tesmora::builder
