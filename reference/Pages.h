// The HTML pages of factshelf: element, chemical, concept, chemist and link
// target. A page is built as one text (UTF-8 here, code page 936 on disk, no
// byte-order mark, no character-set declaration, no final line end), written
// whole to "temp.htm" in the page directory and then shown in the pane.
//
// Stored texts are HTML fragments written by the editors and go in as stored;
// values that are plain text (names, symbols, the program folder) are escaped.
#pragma once

#include "platform/FileWrite.h"
#include "reference/db/DataModule.h"

#include <string>

namespace tesmora::reference {

// n copies of "&nbsp;"; "" for n <= 0.
std::string GetNEmpty(int n);
// '&', '<', '>', '"' and '\'' as character references.
std::string EscapeHtml(const std::string& text);

// `programDir` ends with '/'; the pages name its "background.bmp".
std::string ElementPageHtml(const db::EleInfo& info, const std::string& programDir);

struct ChemicalRow {
    std::string mf, popularname, describe1, cheminfo;
};
struct ChemistRow {
    std::string flname, nationality, alllife;
};
std::string ChemicalPageHtml(const std::string& name, const ChemicalRow& row, const std::string& programDir);
std::string ConceptPageHtml(const std::string& name, const std::string& conceptcontent, const std::string& programDir);
std::string ChemistPageHtml(const std::string& name, const ChemistRow& row, const std::string& programDir);
// The page of a link's target chemical: its `cheminfo` text.
std::string LinkTargetPageHtml(const std::string& chemname, const std::string& mf, const std::string& cheminfo,
                               const std::string& programDir);

// The folder of rendered pages: a fresh private folder of this process
// (mode 0700) under the user's private temporary folder, holding "temp.htm"
// (the page now shown) and "empty.htm" ("<html></html>"). It is removed with
// everything in it when the object goes.
class PageDirectory {
public:
    // Creates the folder under `parent` (default: platform::PrivateTempDir()).
    explicit PageDirectory(const std::string& parent = {});
    ~PageDirectory();
    PageDirectory(const PageDirectory&) = delete;
    PageDirectory& operator=(const PageDirectory&) = delete;

    // False when the folder or "empty.htm" could not be made.
    bool ok() const { return ok_; }
    // The folder, without a trailing '/'.
    const std::string& path() const { return path_; }
    std::string pageFile() const { return path_ + "/temp.htm"; }
    std::string emptyFile() const { return path_ + "/empty.htm"; }

    // Writes a page (UTF-8) as code page 936 to "temp.htm", replacing the
    // previous one only when the whole page could be written; a character
    // that code page 936 cannot hold is written as a numeric character
    // reference. False (with `error()`) when the page is not valid UTF-8 or
    // the file cannot be written; the old page then stays.
    bool WritePage(const std::string& html);
    const std::string& error() const { return error_; }

private:
    std::string path_;
    bool ok_ = false;
    std::string error_;
};

// Writes a page (UTF-8) as code page 936 to any file, atomically, as
// WritePage does; the file gets the user's usual permissions (0666 less the
// umask), as an exported page that a teacher may share.
bool WritePageFile(const std::string& path, const std::string& html, std::string* error = nullptr);
// The same in two steps: the bytes of a page file (false when the page is
// not valid UTF-8), then the bytes written; a link under the file's name is
// followed or replaced itself as `link` says.
bool PageFileBytes(const std::string& html, std::string& bytes);
platform::TextResult WritePageFileBytes(const std::string& path, const std::string& bytes, platform::LinkAtName link);

// The message when a page could not be written.
inline constexpr const char* kPageWriteError = "无法生成页面文件，当前页面未改变。";

} // namespace tesmora::reference
