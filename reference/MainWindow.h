// factshelf's main window "Pelmaris": the five category tabs with their tool
// buttons, the left pane of stacked frames (periodic table, searches, name
// lists, resources), the page pane on the right, the menus, and the start-up
// that opens the database, the page folder and the periodic-table skin.
#pragma once

#include "reference/Controllers.h"
#include "reference/EditorFrames.h"
#include "reference/ElementGrid.h"
#include "reference/Frames.h"
#include "reference/Glyphs.h"
#include "reference/InputForm.h"
#include "reference/Skin.h"
#include "reference/UserDiy.h"
#include "reference/db/DataModule.h"

#include <QDialog>
#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace tesmora::reference {

inline constexpr const char* kInitErrorMessage = "程序初始化错误!";

// "（Build yyyymmdd）" of this build.
std::string BuildText();

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        std::string programDir;   // with a trailing '/'; default: the executable's folder
        std::string pageParent;   // where the page folder is made; default: the private temp folder
    };
    explicit TMainForm(Options options = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The start-up: the page folder ("程序初始化错误!"), the database
    // ("资料文件错误,无法运行程序!") and the skin "default.ets" from the
    // program folder ("找不到默认界面设置文件,无法运行程序!"); the database and
    // the skin with a second line naming the file and whether it is missing
    // or damaged. Each failure, a damaged database met while the window is
    // made ready included, is said once through the message sink and answers
    // false: the program ends.
    bool Start();

    // ---- Dialogs and the desktop (replaceable in tests) ----
    std::function<std::optional<std::string>(const QString& caption, const QString& filter)> chooseOpenFile;
    std::function<std::optional<std::string>(const QString& caption, const QString& filter)> chooseSaveFile;
    std::function<std::optional<std::string>(const QString& caption)> chooseFolder;
    // Hands an address to the desktop (default: OpenAddress).
    std::function<void(const std::string& url)> openUrl;
    // The desktop's handler: false when no program took the address.
    std::function<bool(const std::string& url)> desktopOpen;
    std::function<int(QDialog&)> runModal;

    // ---- Parts, by their names ----
    QAction* action(const QString& name) const { return actions_.value(name); }
    QToolButton* button(const QString& name) const { return buttons_.value(name); }
    QTabWidget* PageControl1 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    TFrame3* Frame31 = nullptr;
    SearchFrame* Frame61 = nullptr;
    NameListFrame* ChemicalSort1 = nullptr;
    NameListFrame* conceptsort1 = nullptr;
    NameListFrame* chemicsort1 = nullptr;
    SearchFrame* lookupChemicals1 = nullptr;
    SearchFrame* lookupConcepts1 = nullptr;
    SearchFrame* lookupchemics1 = nullptr;
    Tuserdiy* userdiy1 = nullptr;
    TFrame1* Frame11 = nullptr;
    TEleModiFrame* EleModiFrame1 = nullptr;
    TChemModiFrame* ChemModiFrame1 = nullptr;
    TConceptModiFrame* ConceptModiFrame1 = nullptr;
    TchemicModiFrame* chemicModiFrame1 = nullptr;
    // Created once the database is open.
    TinputForm* inputForm = nullptr;
    Tressetup* ressetup = nullptr;
    Trespsetup* respsetup = nullptr;
    std::vector<QWidget*> leftframes;
    std::vector<QWidget*> rightframes;
    HtmlPane& pane() { return *Frame11->CppWebBrowser1; }

    // ---- State ----
    int nowelenum() const { return steps_.nowelenum; }
    bool navbusy() const { return steps_.navbusy; }
    const Skin& skin() const { return skin_; }
    const ElementGridList& rectlist() const { return rectlist_; }
    db::TDataModule1& DataModule1() { return *dataModule_; }
    PageDirectory& tempdir() { return *pages_; }
    ReferenceContext& context() { return *ctx_; }
    const std::string& programDir() const { return options_.programDir; }
    // The data-modify toggles of the category tabs with their click
    // handlers; ReleaseModifyButtons sets each one that is down up and runs
    // its handler (which keeps it down when the user keeps unsaved edits).
    struct ModifyToggle {
        QToolButton* button = nullptr;
        std::function<void()> handler;
    };
    std::vector<ModifyToggle> modifyToggles;

    // ---- Handlers ----
    void ShowNamedFrames(std::vector<QWidget*>& frames, const QString& name);
    // False when a toggle stayed down (its editor's edits kept).
    bool ReleaseModifyButtons();
    void SetLeftWidth(int width);
    // Runs before every change of tab, however made; false keeps the tab.
    bool PageControl1Changing();
    void PageControl1Change();
    void CategoryItemClick(int tab); // N13Click, N14Click, N16Click, N17Click, N28Click
    void SpeedButton1Click();        // close the periodic table
    void SpeedButton2Click();        // open it again
    void SpeedButton5Click(); // previous element
    void SpeedButton6Click(); // next element
    void SpeedButton7Click();
    void SpeedButton10Click();
    void SpeedButton20Click();
    void SpeedButton15Click();
    void SpeedButton25Click();
    void OpenListClick(int tab);  // SpeedButton3Click, 16, 11, 21
    void CloseListClick(int tab); // SpeedButton4Click, 17, 12, 22
    void Frame31Image1MouseDown(int x, int y);
    void Frame61ListBox1Click();
    void LookupListBoxClick(int category); // lookupChemicals1ListBox1Click, …
    void NameListClick(NameListFrame& frame); // ChemicalSort1ListBox1Click, …
    void NameListEnter(NameListFrame& frame); // Enter in a list's name box
    bool SelectElement(int elenum);
    // Writes element n's page and shows it; true without a page when the
    // database holds no data for n (the pane stays as it was).
    bool ShowElementInfo(int elenum);
    // The element chosen on the table, in the search hits or by previous
    // and next: as ShowElementInfo, but an element without data is said
    // and answers false, so that the element shown before comes back.
    bool ShowChosenElement(int elenum);
    void CppWebBrowser1BeforeNavigate2(const std::string& url, bool& cancel);
    void SetLegendVisible(bool visible);
    // The data-modify toggles and the "数据维护" items of tabs 0 … 3.
    void sbDIY1Click();
    void sbDIY2Click();
    void sbDIY3Click();
    void sbDIY4Click();
    void NdmClick(int tab); // Ndm1Click … Ndm4Click
    void N4Click();         // 数据录入…
    // Resource buttons of tab 4.
    void SpeedButton23Click() { userdiy1->mi_newpkgClick(); }
    void SpeedButton24Click() { userdiy1->mi_delpkgClick(); }
    void SpeedButton27Click() { userdiy1->mi_addfileClick(); }
    void SpeedButton28Click() { userdiy1->mi_delfileClick(); }
    // Shows a resource file: pages and pictures in the pane, other files
    // after a question on the desktop, programs never.
    void OpenResourceFile(const std::string& path);
    void LoadEtsFile(const Skin& skin);
    void N2Click();  // 界面设置…
    void N5Click();  // 导出当前资料
    void Button1Click(); // 导出全部元素资料…
    void N11Click(); // 打印设置
    void N12Click(); // 打印当前资料
    void N25Click(); // 使用说明
    void N26Click(); // 关于...
    void N8Click();  // 访问软件主页
    void N15Click(); // 写信给项目组
    // Opens a page, web address or mail address on the desktop; when no
    // program takes it, says so and names the page or the address.
    void OpenAddress(const std::string& url);
    void EditAction(const char* slot);
    // Navigates the pane to the page file.
    void ShowPageFile();
    // After an editor or the data entry stored a record: "已保存。" (or
    // "已添加。" for a new one) in the status bar, the category's name list
    // filled again in its order with the record selected, and the page
    // written again when the pane shows that record.
    void EditorSaved(int category, const std::string& key, bool added = false);
    // A newer edit is not saved: the note of the last save goes.
    void EditsPending();

protected:
    // Closing puts the editors away first (their question may keep it open).
    void closeEvent(QCloseEvent* event) override;

private:
    // Presses a tab's data-modify toggle, releasing its search toggle, and
    // runs its handler.
    void PressModifyToggle(int tab);
    void BuildMenus();
    void BuildTabs();
    void BuildPanes();
    QAction* MakeAction(QMenu* menu, const QString& name, const QString& text, const QKeySequence& key = {});
    QToolButton* MakeButton(QWidget* bar, const QString& name, const QString& glyph, const QString& hint,
                            bool checkable = false);
    void DrawTable(const QImage& image);
    // The previous (-1) or next (+1) element, with the element editor.
    void StepElement(int delta);
    // ShowElementInfo's work; `written` tells whether a page was written.
    bool WriteElementPage(int elenum, bool& written);
    // Runs `show`, which moves to another element and shows its page; when
    // it answers false, the element and the table picture shown before
    // come back.
    void ShowOtherElement(const std::function<bool()>& show);
    // The category (1 chemicals, 2 concepts, 3 chemists) of a name list.
    static int NameListCategory(const NameListFrame& frame);
    // Puts a data-modify toggle and its maintenance item down again (the
    // user kept the editor's edits).
    void KeepDown(QToolButton* toggle, const char* item);
    int CurrentTab() const;
    void TabChanged(int index);
    // The record whose page the page file holds: category (0 elements … 3
    // chemists) and key; category -1 for other pages.
    void SetPageShown(int category, const std::string& key);
    // The pane shows none of these files any more (their resource entries
    // were deleted).
    void ResourcesRemoved(const std::vector<std::string>& paths);
    // Runs a command that reads the database; a damaged database is said in
    // Chinese (see CatchDbError) and answers false.
    bool Reading(const std::function<void()>& work, const std::string& tables, bool page = false);

    Options options_;
    std::unique_ptr<PageDirectory> pages_;
    std::unique_ptr<db::TDataModule1> dataModule_;
    std::unique_ptr<ReferenceContext> ctx_;
    Skin skin_;
    ElementGridList rectlist_;
    ElementSteps steps_;
    bool started_ = false;
    int shownTab_ = 0;
    bool pageFailed_ = false; // set when an element's page could not be shown
    int pageCategory_ = -1;
    std::string pageKey_;
    // The folder of the user resource shown: its relative links may lead
    // anywhere inside it.
    std::string resourceRoot_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QToolButton*> buttons_;
    QActionGroup* categoryGroup_ = nullptr;
    QActionGroup* maintenanceGroup_ = nullptr;
};

// The about box.
class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr; // title
    QLabel* Label4 = nullptr; // build
};

} // namespace tesmora::reference
