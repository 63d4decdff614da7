// The plain controllers behind factshelf's frames (no widgets): the page
// renderers of elements, search hits, name lists and links; the search
// frames; the name lists; the tab and pane layout; the previous and next
// element steps; and the addresses the page pane accepts.
#pragma once

#include "platform/TextLines.h"
#include "reference/Pages.h"
#include "reference/Skin.h"
#include "reference/db/DataModule.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tesmora::reference {

// The product title; also the caption of the program's messages.
inline constexpr const char* kProductTitle = "Pelmaris";

// What every renderer needs: the database, the page folder and the program
// folder (with its trailing '/') whose "background.bmp" the pages name.
struct ReferenceContext {
    db::Connection& db;
    PageDirectory& pages;
    std::string programDir;
};

// Writes a page; on failure says so (kPageWriteError) and answers false, so
// that the pane keeps the page it shows.
bool WritePageOrSay(ReferenceContext& ctx, const std::string& html);

// ShowElementPage: writes element n's page. False only when the page could
// not be written; true also for a number the database does not hold (then
// nothing is written and `written` stays false).
bool ShowElementPage(ReferenceContext& ctx, int elenum, bool* written = nullptr);

// The summary of element n (table `elements` only); false when missing.
bool GetElementBrief(db::Connection& db, int elenum, db::EleInfo& brief);

// What the export of all element pages did.
struct ElementExport {
    std::vector<int> exported;   // elements whose page the folder holds now, in order
    int written = 0;             // of those, the pages written (the others' files held them already)
    std::vector<int> notWritten; // elements whose page was not written after a write failed
    int stoppedAt = 0;           // the element whose page could not be written (0: none)
    std::string why;             // then its file and why, as a save says it
    bool refused = false;        // files it could not write were named first: nothing written
    bool declined = false;       // the user kept the files it would have replaced: nothing written
};

// A name of the export that is a symbolic link, and the file it leads to.
struct LinkedName {
    std::string name, target;
};

// The question before the export replaces files that it did not write: the
// folder, then the names (at most kNamedReplacements, then how many), then
// the names that are links, each with the file it leads to, which stays.
inline constexpr size_t kNamedReplacements = 10;
std::string ReplaceElementPagesQuestion(const std::string& folder, const std::vector<std::string>& names,
                                        const std::vector<LinkedName>& links = {});

// Button1Click of the periodic table: writes "1.htm" … "118.htm" into
// `folder`. The pages are made first, and files that already hold the very
// page are left as they are. Before it writes anything it finds every other
// file it could not write (a read-only file, a folder of that name, a folder
// that takes no file ...): then it says so, naming them and why, and writes
// nothing. When files of those names are there and the export would change
// them (a teacher's own "1.htm", or pages of an earlier export whose data has
// changed since), it asks first (ReplaceElementPagesQuestion, 是 and 否) and
// writes nothing unless the answer is 是. A name that is a link is replaced
// itself by the page: the file it leads to, in the folder or elsewhere, is
// never written. Each page is written whole, one after the other; the export
// stops at the first that still fails (a full disk), and
// ElementExportStoppedMessage says which pages were written and which not.
ElementExport ExportElementPages(ReferenceContext& ctx, const std::string& folder);
std::string ElementExportStoppedMessage(const ElementExport& done);

// Where the pane goes after a search-hit or link render.
enum class PaneTarget { PageFile, Blank, Stay };

// A click on a hit of a chemical, concept or chemist search.
PaneTarget RenderSearchHit(ReferenceContext& ctx, int category, const std::string& hitLine);

// ShowLinkTarget: renders the target chemical of link `id` into the page
// file (PageFile). A missing link, a target that is no chemical or is gone,
// and a page that cannot be written keep the current page (Stay).
PaneTarget ShowLinkTarget(ReferenceContext& ctx, int id);

// The page of a chemical (1), concept (2) or chemist (3) by its name, as a
// name-list click or a search hit writes it. A name the table does not hold
// writes nothing (Blank for chemicals and chemists, PageFile for concepts).
PaneTarget RenderEntryPage(ReferenceContext& ctx, int category, const std::string& name);

// ---- Start-up and database errors ----

// The messages when the data cannot be read while the program is in use.
inline constexpr const char* kDamagedPageMessage = "资料数据已损坏，不能显示这一页。";
inline constexpr const char* kDamagedDataMessage = "资料数据已损坏，不能读取所需的资料。";
// The start-up headlines of a skin that is there but cannot be used: one
// that cannot be opened (a folder, a device, a link loop, no permission), one
// whose picture is far too large for a skin, and one whose bytes are no skin.
inline constexpr const char* kSkinUnopenedMessage = "无法打开默认界面设置文件,无法运行程序!";
inline constexpr const char* kSkinTooLargeMessage = "默认界面设置文件的图片太大,无法运行程序!";
inline constexpr const char* kSkinDamagedMessage = "默认界面设置文件已损坏,无法运行程序!";

// What a database error means, in the user's words, from SQLite's result
// code ("磁盘已满", "名称重复", "文件中的数据已损坏" …): never the statement
// or SQLite's own English text, which go to the log.
std::string DbErrorReason(const db::DbError& e);
// Writes a line to the log (standard error).
void LogProblem(const std::string& text);

// The line of a start-up message about a file that could not be read:
// "<path>：文件不存在。" or "<path>：无法打开（<the reason>）。".
std::string FileCannotBeReadLine(const std::string& path, const platform::TextResult& file);
// The start-up message when the database cannot be used: "资料文件错误,
// 无法运行程序!" and a second line naming the file and whether it is
// missing, cannot be opened (`file`: the check before the engine opens it)
// or is damaged, with the reason in the user's words (`error`, the engine's
// error, may be null when only the file is known). A database that another
// program holds locked has the headline "资料文件被另一个程序锁定,无法运行
// 程序!" instead.
std::string DatabaseStartMessage(const std::string& path, const platform::TextResult& file, const db::DbError* error);
// The start-up message of the default skin: missing, cannot be opened
// (`file`, as the reader found it), a picture too large or damaged
// (`fault`, as the skin reader found it), with its path.
std::string SkinStartMessage(const std::string& path, const platform::TextResult& file, SkinFault fault);

// The tables behind the pages of a category (0 elements, 1 chemicals,
// 2 concepts, 3 chemists, 4 the user's resources), as the messages about
// damaged data name them.
const char* CategoryTables(int category);

// Says a database error met in use: a busy file as such, anything else as
// `message` with the tables concerned. The statement and SQLite's English
// text go to the log (standard error) only.
void SayDbError(const db::DbError& e, const std::string& message, const std::string& tables);
// Runs `work`; a database error is said as above and answers false.
bool CatchDbError(const std::function<void()>& work, const std::string& tables,
                  const std::string& message = kDamagedDataMessage);

// ---- The pane's addresses ----

bool IsLinkUrl(const std::string& url);
// The link id after the first "link:"; nullopt unless it is decimal.
std::optional<int> LinkIdOf(const std::string& url);
bool IsChemFileUrl(const std::string& url);
std::string ChemFileOf(const std::string& url);
// The file a "chemfile:" name stands for: the page folder joined with the
// name by one separator ('\' or '/'), made canonical; only an .htm, .html or
// .txt file inside the page folder (no "..", no absolute path, no symbolic
// link leading out). nullopt otherwise.
std::optional<std::string> ResolveChemFile(const std::string& pageDir, const std::string& name);

// How the pane treats an address that is neither a link nor a file anchor.
enum class AddressKind {
    Blank,     // "" or "about:blank"
    Page,      // a local .htm/.html/.txt file: shown in the pane
    Picture,   // a local picture: shown in the pane
    LocalFile, // another local file: to the desktop after a question
    Outside,   // http, https, mailto: to the desktop after a question
    Refused    // programs and other schemes: never opened
};
AddressKind ClassifyAddress(const std::string& url, std::string* localPath = nullptr);

// A relative address ("part2.htm", "../b/c.htm#top"): no scheme, no
// absolute path, not an anchor alone.
bool IsRelativeAddress(const std::string& url);
// Resolves a relative address against the folder of the page shown
// (`currentPage`, an absolute path): the file it names, made canonical, and
// its "#anchor" part. nullopt when the file lies outside `root` (the folder
// the page may lead into), with symbolic links followed.
struct ResolvedAddress {
    std::string path;
    std::string anchor;
};
std::optional<ResolvedAddress> ResolveRelativeAddress(const std::string& currentPage, const std::string& root,
                                                      const std::string& relative);

// ---- Search frames ----

// The status text of a search started without a range.
inline constexpr const char* kChooseRangeHint = "请先选择检索范围。";
// The status text of a search the database could not answer (no count is
// given: nothing was searched to the end).
inline constexpr const char* kSearchFailedText = "检索未能完成。";

// The element search frame and the three lookup frames: range, match kind,
// text, the hit lines shown and the status text.
class SearchFrameModel {
public:
    explicit SearchFrameModel(int category) : category_(category) {}
    int category() const { return category_; }

    std::string range;     // text of the range list (the frames start on "所有范围")
    std::string matchKind; // "完全匹配" for exact, anything else fuzzy
    std::string text;      // the search text as typed

    // Button1Click: runs the search; `hitlist` and `status` show the result.
    // `beforeSearch` runs after the waiting text is set (the frame repaints).
    // Without a range nothing is searched and the status asks for one.
    void Button1Click(db::Connection& db, const std::function<void()>& beforeSearch = {});
    std::vector<std::string> hitlist;
    std::string status;

    bool GetBusy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }

private:
    int category_;
    bool busy_ = false;
};

// Sets a Busy-style flag for a scope and clears it on every exit.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

// ---- Name lists ----

enum class NameListKind { Chemicals, Concepts, Chemists };

class NameListModel {
public:
    explicit NameListModel(NameListKind kind) : kind_(kind) {}
    NameListKind kind() const { return kind_; }
    // "药品名称"/"可选药品" and the other two members' captions.
    std::string Label1Caption() const;
    std::string Label2Caption() const;

    // FillNameList: the names that begin with `prefix` (as typed: "%" and
    // "_" are no wildcards), in the lists' name order (db::SortNamesCp936), so that a
    // name added later stands in its place.
    void FillNameList(db::Connection& db, const std::string& prefix);
    // Edit1Change: the filter box's text changed.
    void Edit1Change(db::Connection& db, const std::string& text);
    // ListBox1Click on item `index`: puts the name into the filter box
    // without refilling and writes the entry's page; PageReady tells whether
    // one was written.
    void ListBox1Click(ReferenceContext& ctx, int index);
    // The main window's reset: empty filter, every name.
    void Reset(db::Connection& db);
    // The item Enter in the filter box opens: the name typed (letter case
    // aside), else the first name listed; -1 for an empty list.
    int ItemForEnter() const;

    std::vector<std::string> items;
    std::string edit1;
    bool FilterEnabled = true;
    bool PageReady = false;

private:
    NameListKind kind_;
};

// ---- Tabs and panes ----

// What the panes show for a tab given the state of its buttons.
struct PaneLayout {
    int leftWidth = 0;            // 1 closed, 200 list/search, 620 table
    std::string leftFrame;        // "" keeps the left frames as they are
    std::string rightFrame = "Frame11";
    bool navigatePageFile = false; // navigate the pane to the element's page
    bool resetNameList = false;
    int userPage = -1; // page of the resource frame (0 tree, 1 search); -1 none
};

// PageControl1Change's table. `closeVisible`: the left pane's close button
// is shown; `searchDown`, `modifyDown`: the tab's toggles; `nowelenum`: the
// element shown.
PaneLayout TabLayout(int tab, bool closeVisible, bool searchDown, bool modifyDown, int nowelenum);

// ---- Previous and next element ----

// The previous/next step: refuses while busy, without an element, and at the
// ends 1 and 118. `select` selects a number on the table (false when no cell
// carries it) and makes it current; `show` renders and shows its page.
class ElementSteps {
public:
    std::function<bool(int)> select;
    std::function<void(int)> show;
    int nowelenum = 0;
    bool navbusy = false;

    bool Previous() { return Step(-1); }
    bool Next() { return Step(+1); }

private:
    bool Step(int delta);
};

} // namespace tesmora::reference
