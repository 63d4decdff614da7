/*
 * Carries out what the reference window's controls ask for: a record is read, turned into HTML and
 * written as a page, and the caller learns whether the pane should load it, go blank or stay as it
 * is. Beside this stand the export of the element pages, which checks its files before it writes
 * the first, the wording of database and file errors, and the sorting of addresses into those to
 * show and those to refuse. The models of search frames, name lists and tabs hold only state and
 * decisions; the widgets are left to the caller.
 */
#include "reference/Controllers.h"
#include "platform/CodePage.h"

#include "platform/Messages.h"
#include "reference/CategorySearch.h"
#include "reference/ElementGrid.h"
#include "reference/Skin.h"
#include "reference/Writes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace tesmora::reference {

namespace fs = std::filesystem;

// When this answers false the message has already been shown, so its callers add none of their
// own.
bool WritePageOrSay(ReferenceContext& ctx, const std::string& html)
{
    if (ctx.pages.WritePage(html))
        return true;
    platform::CurrentMessageSink().Error(kPageWriteError, kProductTitle);
    return false;
}

// An element without a record is no failure: the answer is true and *written stays false. Only a
// page that could not be written gives false.
bool ShowElementPage(ReferenceContext& ctx, int elenum, bool* written)
{
    if (written)
        *written = false;
    db::Query q(ctx.db);
    db::EleInfo info;
    if (!db::GetEleInfo(q, elenum, info))
        return true;
    if (!WritePageOrSay(ctx, ElementPageHtml(info, ctx.programDir)))
        return false;
    if (written)
        *written = true;
    return true;
}

// Reads the elements table alone, so it also works for an element without a row in eleinfo. Five
// fields are filled and the others keep what they had; without a row brief is not touched at all.
bool GetElementBrief(db::Connection& db, int elenum, db::EleInfo& brief)
{
    db::Query q(db);
    q.SetSql("select * from elements where elenum=:elenum");
    q.SetParam("elenum", int64_t{elenum});
    q.Open();
    if (q.RecordCount() < 1)
        return false;
    brief.elenum = elenum;
    brief.elesymbol = q.Field("elesymbol");
    brief.eletitle = q.Field("eletitle");
    brief.elewt = q.Field("elewt");
    brief.eletype = q.Field("eletype");
    return true;
}

namespace {

// At most kNamedReplacements of the names, joined by `sep`, then how many
// there are.
std::string NamedAtMost(const std::vector<std::string>& names, const std::string& sep)
{
    std::string text;
    for (size_t i = 0; i < names.size() && i < kNamedReplacements; ++i)
        text += (i ? sep : std::string()) + names[i];
    // The number is that of all names, the ones already shown included.
    if (names.size() > kNamedReplacements)
        text += sep + "……共 " + std::to_string(names.size()) + " 个文件";
    return text;
}

} // namespace

// Files and links are listed apart because they fare differently, and each list is shortened on
// its own. One of the two may be empty, and its paragraph is then left out.
std::string ReplaceElementPagesQuestion(const std::string& folder, const std::vector<std::string>& names,
                                        const std::vector<LinkedName>& links)
{
    std::string text = "文件夹 " + platform::ShownName(folder) + " 中";
    if (!names.empty())
        text += "已经有下面的文件，导出全部元素资料会替换它们：\n" + NamedAtMost(names, "\n");
    if (!links.empty()) {
        std::vector<std::string> lines;
        for (const LinkedName& link : links)
            lines.push_back(link.name + " → " + platform::ShownName(link.target));
        text += std::string(names.empty() ? "" : "\n") +
                "下面的名字是指向别的文件的链接，导出会用页面替换链接本身，链接所指的文件不会改变：\n" +
                NamedAtMost(lines, "\n");
    }
    return text + "\n是否替换？";
}

namespace {

// Whether something of that name is there (a link that leads nowhere too).
bool Exists(const std::string& path)
{
    std::error_code ec;
    // An error while looking, such as a folder that may not be searched, counts as not there; the
    // export then leaves the verdict to CheckSave.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool IsLink(const std::string& path)
{
    std::error_code ec;
    return fs::is_symlink(path, ec);
}

// Whether the file holds exactly these bytes.
bool Holds(const std::string& path, const std::string& bytes)
{
    std::string old;
    // The expected size serves as the read limit, since a longer file cannot be equal anyway.
    return platform::ReadFileBytes(path, old, bytes.size()).ok() && old == bytes;
}

// The file a link leads to, as a whole path.
std::string LinkTarget(const std::string& link)
{
    std::error_code ec;
    fs::path to = fs::read_symlink(link, ec);
    // A relative target counts from the folder of the link, not from the working directory:
    // /a/b/26.htm leading to ../c.htm gives /a/c.htm. Only one link is followed, and the dots are
    // removed without a look at the disk.
    if (to.is_relative())
        to = fs::path(link).parent_path() / to;
    return to.lexically_normal().string();
}

// Element numbers as runs: "1–49、51、53–60".
std::string ElementNumbersText(const std::vector<int>& numbers)
{
    std::string text;
    // Needs ascending numbers. For 1, 2, 3, 5 the index j runs from 0 to 2, which writes "1–3"; i
    // then becomes 3 and adds "、5".
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        text += (i ? "、" : "") + std::to_string(numbers[i]) + (j > i ? "–" + std::to_string(numbers[j]) : "");
        i = j + 1;
    }
    return text;
}

// What the export says when it finds files it could not write: every one,
// those with the same reason on one line.
std::string CannotExportMessage(const std::string& folder,
                                const std::vector<std::pair<std::string, std::string>>& refusals)
{
    // A vector instead of a map keeps the reasons in the order in which they first came up.
    std::vector<std::pair<std::string, std::vector<std::string>>> byReason;
    for (const std::pair<std::string, std::string>& refusal : refusals) {
        const std::string& reason = refusal.second;
        auto same = std::find_if(byReason.begin(), byReason.end(), [&](const auto& r) { return r.first == reason; });
        // The insertion may move the whole vector, so the iterator is taken anew from its result.
        if (same == byReason.end())
            same = byReason.insert(byReason.end(), {reason, {}});
        same->second.push_back(refusal.first);
    }
    std::string text = "文件夹 " + platform::ShownName(folder) + " 中下面的文件不能写入，所以没有导出任何页面：";
    for (const auto& [reason, names] : byReason)
        text += "\n" + NamedAtMost(names, "、") + "：" + reason;
    return text;
}

} // namespace

// Works in three passes: build and check the pages, ask, then write. No page is written until all
// have passed and any question has been answered with Yes, so a refusal or a No leaves the
// existing files as they were. Pages are kept in memory in the meantime, which makes the written
// bytes the ones that were checked.
ElementExport ExportElementPages(ReferenceContext& ctx, const std::string& folder)
{
    struct Page {
        int elenum;
        std::string path, bytes;
        bool write; // false: its file holds the very page already
    };
    std::vector<Page> pages;
    std::vector<std::pair<std::string, std::string>> refusals; // name, why
    std::vector<std::string> replaced;
    std::vector<LinkedName> links;
    db::Query q(ctx.db);
    for (int n = 1; n <= kLastElement; ++n) {
        db::EleInfo info;
        // A number without a record is passed over and later appears neither as exported nor as
        // not written.
        if (!db::GetEleInfo(q, n, info))
            continue;
        const std::string name = std::to_string(n) + ".htm";
        Page page{n, (fs::path(folder) / name).string(), {}, true};
        // Refusals are collected and the loop goes on, so that one message can name them all.
        if (!PageFileBytes(ElementPageHtml(info, ctx.programDir), page.bytes)) {
            refusals.emplace_back(name, "资料中有无效的文字，不能生成页面");
            continue;
        }
        const bool there = Exists(page.path);
        // A file that already holds these bytes is neither checked nor asked about. Repeating an
        // export with unchanged data therefore asks nothing and writes nothing.
        page.write = !there || !Holds(page.path, page.bytes);
        if (page.write) {
            // The order matters: a link also counts as being there, so it has to be tested before
            // plain files to be listed with its target.
            if (const platform::TextResult check = platform::CheckSave(page.path, platform::LinkAtName::Replace);
                !check.ok())
                refusals.emplace_back(name, check.reason);
            else if (IsLink(page.path))
                links.push_back({name, LinkTarget(page.path)});
            else if (there)
                replaced.push_back(name);
        }
        pages.push_back(std::move(page));
    }
    ElementExport done;
    platform::MessageSink& sink = platform::CurrentMessageSink();
    if (!refusals.empty()) {
        sink.Error(CannotExportMessage(folder, refusals), kProductTitle);
        done.refused = true;
        return done;
    }
    // New files alone need no question. Any answer other than Yes counts as declined.
    if ((!replaced.empty() || !links.empty()) &&
        sink.Ask(ReplaceElementPagesQuestion(folder, replaced, links), kProductTitle, platform::AskButtons::YesNo) !=
            platform::Answer::Yes) {
        done.declined = true;
        return done;
    }
    // After a failed write the loop runs on without writing, only to sort the remaining pages. If
    // 4 fails, 5 goes to notWritten, unless its file was right beforehand, in which case it still
    // counts as exported.
    for (const Page& page : pages) {
        if (!page.write) {
            done.exported.push_back(page.elenum);
            continue;
        }
        // Element numbers start at 1, so 0 is free to mean that nothing has stopped the export.
        if (done.stoppedAt > 0) {
            done.notWritten.push_back(page.elenum);
            continue;
        }
        // A link is replaced by the page: the file it leads to is not the export's.
        const platform::TextResult w = WritePageFileBytes(page.path, page.bytes, platform::LinkAtName::Replace);
        if (!w.ok()) {
            done.stoppedAt = page.elenum;
            done.why = w.detail;
            done.notWritten.push_back(page.elenum);
            continue;
        }
        // written counts the files changed by this run; exported also lists those that needed no
        // change.
        ++done.written;
        done.exported.push_back(page.elenum);
    }
    return done;
}

// Meant for an export that has stopped. The failed element itself is in notWritten, so the last
// part of the message always has a number to name; the exported part can be empty and has its own
// wording.
std::string ElementExportStoppedMessage(const ElementExport& done)
{
    return "导出在第" + std::to_string(done.stoppedAt) + "号元素处停止：" + done.why + "。\n" +
           (done.exported.empty() ? "没有导出任何页面"
                                  : "已导出第" + ElementNumbersText(done.exported) + "号元素的页面") +
           "；第" + ElementNumbersText(done.notWritten) + "号元素的页面没有写入，文件夹中这些名字原有的文件没有改变。";
}

// Elements have no case in RenderEntryPage, so a hit line of that category ends in Stay; such
// lines are read with HitNumberOf instead.
PaneTarget RenderSearchHit(ReferenceContext& ctx, int category, const std::string& hitLine)
{
    return RenderEntryPage(ctx, category, StripHitPrefix(hitLine, HitPrefix(category)));
}

PaneTarget RenderEntryPage(ReferenceContext& ctx, int category, const std::string& name)
{
    db::Query q(ctx.db);
    // The name is bound as a parameter and not pasted into the statement, so a quote in it needs
    // no treatment.
    switch (category) {
    case kChemicals:
        q.SetSql("select * from chemicals where chemname=:chemname");
        q.SetParam("chemname", name);
        break;
    case kConcepts:
        q.SetSql("select * from concepts where conceptname=:conceptname");
        q.SetParam("conceptname", name);
        break;
    case kChemists:
        q.SetSql("select * from chemics where chemicname=:chemicname");
        q.SetParam("chemicname", name);
        break;
    default: return PaneTarget::Stay;
    }
    q.Open();
    if (q.RecordCount() < 1)
        // A concept that is gone shows the page file again; a chemical or a
        // chemist that is gone leaves a blank pane.
        return category == kConcepts ? PaneTarget::PageFile : PaneTarget::Blank;
    std::string html;
    if (category == kChemicals)
        html = ChemicalPageHtml(name, {q.Field("mf"), q.Field("popularname"), q.Field("describe1"), q.Field("cheminfo")},
                                ctx.programDir);
    else if (category == kConcepts)
        html = ConceptPageHtml(name, q.Field("conceptcontent"), ctx.programDir);
    else
        html = ChemistPageHtml(name, {q.Field("flname"), q.Field("nationality"), q.Field("alllife")}, ctx.programDir);
    return WritePageOrSay(ctx, html) ? PaneTarget::PageFile : PaneTarget::Stay;
}

// Only links to the name of a chemical are followed. A missing link record, a link to another
// table or field and a chemical that is gone all end in Stay without a message.
PaneTarget ShowLinkTarget(ReferenceContext& ctx, int id)
{
    db::LinkRec rec;
    if (!db::GetLinkRecord(ctx.db, id, rec))
        return PaneTarget::Stay;
    if (rec.slavertable != "chemicals" || rec.slaverfield != "chemname")
        return PaneTarget::Stay;
    const std::string name = db::LinkValueDisplayText(rec.slavervalue, rec.slavertable);
    db::Query q(ctx.db);
    q.SetSql("select * from chemicals where chemname=:chemname");
    q.SetParam("chemname", name);
    q.Open();
    if (q.RecordCount() < 1)
        return PaneTarget::Stay;
    const std::string html = LinkTargetPageHtml(q.Field("chemname"), q.Field("mf"), q.Field("cheminfo"), ctx.programDir);
    return WritePageOrSay(ctx, html) ? PaneTarget::PageFile : PaneTarget::Stay;
}

// ---- Start-up and database errors ----

std::string DbErrorReason(const db::DbError& e)
{
    // SQLite reports a missing table under its general error code, so only the text tells it
    // apart. The prefix is 15 characters long, and what follows is the table's name: "no such
    // table: chemics" ends in "chemics".
    if (e.reason().rfind("no such table: ", 0) == 0)
        return "缺少资料表 " + e.reason().substr(15);
    // The extended code goes first because it tells which constraint failed. One that is not
    // listed here, such as a foreign key, falls through to the general constraint text below.
    switch (e.extendedCode()) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: return "名称重复";
    case SQLITE_CONSTRAINT_NOTNULL: return "缺少必须填写的内容";
    case SQLITE_CONSTRAINT_CHECK: return "内容过长或超出范围";
    default: break;
    }
    switch (e.code()) {
    case SQLITE_CONSTRAINT: return "资料库不接受这些内容";
    case SQLITE_NOTADB: return "不是资料库文件";
    case SQLITE_CORRUPT: return "文件中的数据已损坏";
    case SQLITE_IOERR: return "读写文件时出错";
    case SQLITE_CANTOPEN: return "无法打开文件";
    case SQLITE_READONLY: return "没有写入权限";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "没有访问这个文件的权限";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "资料库被另一个程序锁定";
    case SQLITE_FULL: return "磁盘已满";
    case SQLITE_NOMEM: return "内存不足";
    case SQLITE_TOOBIG: return "内容过长";
    default: return "资料库出错";
    }
}

void LogProblem(const std::string& text) { std::fprintf(stderr, "factshelf: %s\n", text.c_str()); }

std::string FileCannotBeReadLine(const std::string& path, const platform::TextResult& file)
{
    if (file.problem == platform::FileProblem::Missing)
        return platform::ShownName(path) + "：文件不存在。";
    return platform::ShownName(path) + "：无法打开（" + platform::RefusalReason(path, file) + "）。";
}

std::string DatabaseStartMessage(const std::string& path, const platform::TextResult& file, const db::DbError* error)
{
    std::string line;
    // The headline says what the line under it says: a lock is no fault of the file.
    const char* headline = db::kDatabaseErrorMessage;
    // A file that could not be read settles the matter, and error is not looked at. Otherwise
    // error may be null, and the general code then stands in for it.
    if (!file.ok()) {
        LogProblem(file.detail);
        line = FileCannotBeReadLine(path, file);
    } else {
        const int code = error ? error->code() : SQLITE_ERROR;
        // With these codes the file was not reached or not free, so the line says nothing about
        // its contents; the remaining codes get the wording for a damaged file.
        const bool unopened = code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_AUTH ||
                              code == SQLITE_BUSY || code == SQLITE_LOCKED;
        line = platform::ShownName(path) + (unopened ? "：无法打开（" : "：文件已损坏（") +
               (error ? DbErrorReason(*error) : std::string("资料库出错")) + "）。";
        if (error && error->busy())
            headline = db::kDatabaseLockedMessage;
        if (error)
            LogProblem(error->what());
    }
    return std::string(headline) + "\n" + line;
}

// Goes from the file to its contents: fault is looked at only after a missing or unreadable file
// has been ruled out. Whatever is not an oversized picture ends in the wording for a damaged file.
std::string SkinStartMessage(const std::string& path, const platform::TextResult& file, SkinFault fault)
{
    // The headline says what the line under it says.
    if (file.problem == platform::FileProblem::Missing)
        return std::string(kSkinMissingMessage) + "\n" + FileCannotBeReadLine(path, file);
    if (file.status == platform::TextStatus::CannotRead)
        return std::string(kSkinUnopenedMessage) + "\n" + FileCannotBeReadLine(path, file);
    if (fault == SkinFault::PictureTooLarge)
        return std::string(kSkinTooLargeMessage) + "\n" + platform::ShownName(path) + "：图片大于 " +
               std::to_string(kMaxSkinSide) + "×" + std::to_string(kMaxSkinSide) + " 像素，不是元素周期表配置文件。";
    return std::string(kSkinDamagedMessage) + "\n" + platform::ShownName(path) +
           "：文件已损坏或不是元素周期表配置文件。";
}

const char* CategoryTables(int category)
{
    static constexpr const char* kTables[5] = {"elements、eleinfo", "chemicals", "concepts", "chemics", "resdiy"};
    // Index 4 goes beyond the four search categories. A number outside 0 to 4 gets the element
    // tables instead of reading past the array.
    return kTables[category >= 0 && category < 5 ? category : 0];
}

void SayDbError(const db::DbError& e, const std::string& message, const std::string& tables)
{
    LogProblem(e.what());
    // A locked database replaces the caller's message and leaves out the tables, which have no
    // part in it. The log gets the full text either way.
    if (e.busy()) {
        platform::CurrentMessageSink().Error(kBusyMessage, kProductTitle);
        return;
    }
    platform::CurrentMessageSink().Error(tables.empty() ? message : message + "\n资料表：" + tables, kProductTitle);
}

// False means that the error has already been shown. Only DbError is caught: other exceptions pass
// through to the caller, and changes that work made in memory before the throw remain.
bool CatchDbError(const std::function<void()>& work, const std::string& tables, const std::string& message)
{
    try {
        work();
        return true;
    } catch (const db::DbError& e) {
        SayDbError(e, message, tables);
        return false;
    }
}

// ---- Addresses ----

bool IsLinkUrl(const std::string& url) { return url.find("link:") != std::string::npos; }

std::optional<int> LinkIdOf(const std::string& url)
{
    // The mark may stand anywhere, so what comes before it does not matter: "about:link:12" gives
    // 12.
    const size_t at = url.find("link:");
    if (at == std::string::npos)
        return std::nullopt;
    const std::string digits = url.substr(at + 5);
    // Nine digits stay below 1,000,000,000 and fit an int, so stoi cannot overflow. Everything
    // after the mark must be a digit; "link:12/" gives nothing.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    return std::stoi(digits);
}

bool IsChemFileUrl(const std::string& url) { return url.find("chemfile:") != std::string::npos; }

std::string ChemFileOf(const std::string& url)
{
    const size_t at = url.find("chemfile:");
    // An empty answer means no mark or nothing behind it; ResolveChemFile refuses both alike.
    return at == std::string::npos ? std::string() : url.substr(at + 9);
}

namespace {
bool PageExtension(const fs::path& p)
{
    // Compared as written, so ".HTM" does not pass here, whereas ClassifyAddress ignores case.
    const std::string ext = p.extension().string();
    return ext == ".htm" || ext == ".html" || ext == ".txt";
}
} // namespace

std::optional<std::string> ResolveChemFile(const std::string& pageDir, const std::string& name)
{
    std::string rel = name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // One separator joins folder and name, whichever the name begins with.
    if (!rel.empty() && rel.front() == '/')
        rel.erase(0, 1);
    // A second separator at the front would make rel an absolute path, and base / rel would then
    // drop base altogether.
    if (rel.empty() || rel.front() == '/')
        return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(pageDir), ec);
    if (ec)
        return std::nullopt;
    // Links and ".." are resolved before the comparison, so it is made between real places. The
    // file need not exist for this, and a result does not promise that it does.
    const fs::path target = fs::weakly_canonical(base / rel, ec);
    if (ec)
        return std::nullopt;
    // The slash at the end keeps out neighbours with a longer name: for the folder /a/pages, the
    // file /a/pages2/x.htm does not begin with "/a/pages/".
    const std::string b = base.string() + "/";
    const std::string t = target.string();
    // The extension is that of the resolved path, so a link named x.htm that leads to another kind
    // of file is refused.
    if (t.compare(0, b.size(), b) != 0 || !PageExtension(target))
        return std::nullopt;
    return t;
}

// The first rule that fits decides. Pages are answered before the programs and the file's
// permissions are looked at, and pictures only after them. *localPath is set once a local path has
// been found, even if the answer is then Refused; for Blank, Outside and foreign schemes it is
// left alone.
AddressKind ClassifyAddress(const std::string& url, std::string* localPath)
{
    if (url.empty() || url == "about:blank")
        return AddressKind::Blank;
    std::string path;
    if (url.rfind("file://", 0) == 0)
        path = url.substr(7);
    else if (url.front() == '/')
        path = url;
    else {
        // A relative address has no scheme and ends as Refused, so ResolveRelativeAddress has to
        // turn it into a path first.
        const size_t colon = url.find(':');
        std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char c) { return char(std::tolower((unsigned char)c)); });
        if (scheme == "http" || scheme == "https" || scheme == "mailto")
            return AddressKind::Outside;
        return AddressKind::Refused;
    }
    if (localPath)
        *localPath = path;
    const fs::path p(path);
    std::string ext = p.extension().string();
    std::string lower = ext;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower((unsigned char)c)); });
    if (lower == ".htm" || lower == ".html" || lower == ".txt")
        return AddressKind::Page;
    for (const char* program : {".exe", ".com", ".bat", ".cmd", ".sh", ".desktop", ".appimage", ".run", ".bin", ".jar", ".py", ".pl"})
        if (lower == program)
            return AddressKind::Refused;
    // Any of the three execute bits on a regular file is enough, whatever its name; even a .png
    // marked executable is refused. A path that cannot be examined is judged by its extension
    // alone.
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111))
        return AddressKind::Refused;
    for (const char* picture : {".bmp", ".png", ".jpg", ".jpeg", ".gif"})
        if (lower == picture)
            return AddressKind::Picture;
    return AddressKind::LocalFile;
}

bool IsRelativeAddress(const std::string& url)
{
    // An anchor alone, such as "#top", stays on the same page and does not count as relative here.
    if (url.empty() || url.front() == '/' || url.front() == '#' || url.front() == '\\')
        return false;
    // A scheme is letters (and +-.) before the first ':' that comes before
    // any '/', '?' or '#'.
    const size_t colon = url.find(':');
    const size_t stop = url.find_first_of("/?#");
    // In "a/b:c.htm" the slash at 1 comes before the colon at 3, so the colon belongs to a file
    // name and the address is relative; "mailto:x" has no such slash and is not.
    return colon == std::string::npos || (stop != std::string::npos && stop < colon);
}

std::optional<ResolvedAddress> ResolveRelativeAddress(const std::string& currentPage, const std::string& root,
                                                      const std::string& relative)
{
    if (currentPage.empty() || root.empty() || !IsRelativeAddress(relative))
        return std::nullopt;
    ResolvedAddress out;
    std::string rel = relative;
    // The anchor has to go before the query, because a "?" behind the "#" belongs to the anchor:
    // "p.htm?x#a?b" gives the file p.htm and the anchor "a?b".
    if (const size_t hash = rel.find('#'); hash != std::string::npos) {
        out.anchor = rel.substr(hash + 1);
        rel.erase(hash);
    }
    if (const size_t query = rel.find('?'); query != std::string::npos)
        rel.erase(query);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // An address that was only a query, such as "?x", names no file.
    if (rel.empty())
        return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(root), ec);
    if (ec)
        return std::nullopt;
    // The path counts from the folder of the current page but has to end below root, which may lie
    // higher. With root /r and page /r/a/p.htm, "../b.htm" gives /r/b.htm, while "../../c.htm"
    // gives /c.htm and is refused.
    const fs::path target = fs::weakly_canonical(fs::path(currentPage).parent_path() / rel, ec);
    if (ec)
        return std::nullopt;
    const std::string b = base.string() + "/";
    const std::string t = target.string();
    if (t.compare(0, b.size(), b) != 0)
        return std::nullopt;
    out.path = t;
    return out;
}

// ---- Search frames ----

void SearchFrameModel::Button1Click(db::Connection& db, const std::function<void()>& beforeSearch)
{
    // FindStr only appends, so the old hits have to go first. Without a range the list then stays
    // empty beside the hint.
    hitlist.clear();
    if (range.empty()) {
        status = kChooseRangeHint;
        return;
    }
    // Set before the callback, so that beforeSearch can bring the waiting text to the screen while
    // the search holds up the caller.
    status = kSearchingText;
    if (beforeSearch)
        beforeSearch();
    const bool exact = matchKind == kExactMatch;
    FindStr(db, category_, range, text, exact, hitlist);
    status = FoundText(hitlist.size());
}

// ---- Name lists ----

namespace {
// column names the result column and also the bound parameter in both statements, so the three
// have to change together.
struct NameListStatements {
    const char* column;
    const char* list;
    const char* entry;
    const char* label1;
    const char* label2;
};

NameListStatements Statements(NameListKind kind)
{
    switch (kind) {
    case NameListKind::Chemicals:
        return {"chemname", "select chemname from chemicals where chemname like :chemname escape '\\'",
                "select * from chemicals where chemname=:chemname", "药品名称", "可选药品"};
    case NameListKind::Concepts:
        return {"conceptname", "select conceptname from concepts where conceptname like :conceptname escape '\\'",
                "select * from concepts where conceptname=:conceptname", "概念名称", "可选概念"};
    // Sharing the default with chemists gives every value of kind a complete set of statements.
    case NameListKind::Chemists:
    default:
        return {"chemicname", "select chemicname from chemics where chemicname like :chemicname escape '\\'",
                "select * from chemics where chemicname=:chemicname", "化学家姓名", "可选化学家"};
    }
}
} // namespace

std::string NameListModel::Label1Caption() const { return Statements(kind_).label1; }
std::string NameListModel::Label2Caption() const { return Statements(kind_).label2; }

void NameListModel::FillNameList(db::Connection& db, const std::string& prefix)
{
    items.clear();
    const NameListStatements s = Statements(kind_);
    db::Query q(db);
    q.SetSql(s.list);
    // The typed text passes through LikeLiteral to fit the statement's escape clause; the "%"
    // added here makes it a prefix search. An empty prefix lists all names.
    q.SetParam(s.column, db::LikeLiteral(prefix) + "%");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        items.push_back(q.Field(s.column));
    // The statement has no order by, so the order of the list comes from here alone.
    db::SortNamesCp936(items);
}

// Prefers the item equal to the typed text apart from ASCII case, and otherwise takes the first
// one; -1 is for an empty list. With Fe and FeO listed, "feo" gives 1 and "x" gives 0. Chinese
// characters pass through fold unchanged, since their UTF-8 bytes lie outside A to Z.
int NameListModel::ItemForEnter() const
{
    const auto fold = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return t;
    };
    const std::string typed = fold(edit1);
    for (size_t i = 0; i < items.size(); ++i)
        if (fold(items[i]) == typed)
            return static_cast<int>(i);
    return items.empty() ? -1 : 0;
}

void NameListModel::Edit1Change(db::Connection& db, const std::string& text)
{
    edit1 = text;
    // With the filter off the text is stored and the list stays. This is for text set by the
    // program: filtering by a name just clicked would cut the list down under the selection.
    if (FilterEnabled)
        FillNameList(db, edit1);
}

void NameListModel::Reset(db::Connection& db)
{
    // The field is emptied with the filter off, and the list is then filled once, by the last
    // line.
    FilterEnabled = false;
    edit1.clear();
    FilterEnabled = true;
    FillNameList(db, "");
}

void NameListModel::ListBox1Click(ReferenceContext& ctx, int index)
{
    // Cleared first, so each early return below leaves it false; only a page that was written sets
    // it.
    PageReady = false;
    if (items.empty() || index < 0 || index >= static_cast<int>(items.size()))
        return;
    // A copy, because a reference into items would not survive a refill of the list.
    const std::string text = items[static_cast<size_t>(index)];
    if (text.empty())
        return;
    FilterEnabled = false;
    edit1 = text;
    FilterEnabled = true;
    const NameListStatements s = Statements(kind_);
    db::Query q(ctx.db);
    q.SetSql(s.entry);
    q.SetParam(s.column, edit1);
    q.Open();
    if (q.RecordCount() < 1)
        return;
    std::string html;
    switch (kind_) {
    case NameListKind::Chemicals:
        html = ChemicalPageHtml(edit1, {q.Field("mf"), q.Field("popularname"), q.Field("describe1"), q.Field("cheminfo")},
                                ctx.programDir);
        break;
    case NameListKind::Concepts: html = ConceptPageHtml(edit1, q.Field("conceptcontent"), ctx.programDir); break;
    case NameListKind::Chemists:
        html = ChemistPageHtml(edit1, {q.Field("flname"), q.Field("nationality"), q.Field("alllife")}, ctx.programDir);
        break;
    }
    PageReady = WritePageOrSay(ctx, html);
}

// ---- Tabs ----

PaneLayout TabLayout(int tab, bool closeVisible, bool searchDown, bool modifyDown, int nowelenum)
{
    PaneLayout l;
    static const char* const searchFrames[5] = {"Frame61", "lookupChemicals1", "lookupConcepts1", "lookupchemics1",
                                                "userdiy1"};
    static const char* const browseFrames[5] = {"Frame31", "ChemicalSort1", "conceptsort1", "chemicsort1", "userdiy1"};
    if (tab < 0 || tab > 4)
        return l;
    // With closeVisible set, searchDown alone chooses between the two frames and modifyDown is not
    // looked at. Only tab 0 without a search gets the wide pane.
    if (closeVisible) {
        l.leftWidth = tab == 0 && !searchDown ? 620 : 200;
        l.leftFrame = searchDown ? searchFrames[tab] : browseFrames[tab];
        if (tab == 0 && !searchDown)
            l.navigatePageFile = nowelenum > 0;
        if (tab >= 1 && tab <= 3 && !searchDown)
            l.resetNameList = true;
        if (tab == 4)
            l.userPage = searchDown ? 1 : 0;
        return l;
    }
    // Reached only while closeVisible is false. Tab 4 takes no part in this and goes on to the
    // narrow layout, which names no frame.
    if (modifyDown && tab <= 3) {
        l.leftWidth = 200;
        l.leftFrame = searchFrames[tab];
        return l;
    }
    l.leftWidth = 1;
    if (tab == 0)
        l.navigatePageFile = nowelenum > 0;
    return l;
}

bool ElementSteps::Step(int delta)
{
    // Refuses to start without a current element. A step that arrives while another is running,
    // for instance from an event handled inside select, is dropped and not nested.
    if (nowelenum <= 0 || navbusy)
        return false;
    // There is no wrapping round: from element 1 a step of -1 gives 0 and is refused.
    const int target = nowelenum + delta;
    if (target < 1 || target > kLastElement)
        return false;
    BusyScope busy(navbusy);
    // The current number changes only after select has agreed, so a failed step leaves it as it
    // was. show comes last because it is handed the new number.
    if (!select || !select(target))
        return false;
    nowelenum = target;
    if (show)
        show(nowelenum);
    return true;
}

} // namespace tesmora::reference
