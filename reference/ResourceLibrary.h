// The user's resource library without its widgets: the rows of `resdiy`
// (packages and files, ids of eight zero-padded digits handed out by the
// counter "diyid" of `idlib`), automatic titles, the writes (each in one
// transaction) and the searches by title or contents.
#pragma once

#include "reference/Writes.h"
#include "reference/db/Database.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tesmora::reference {

// One resource as a tree node or a search hit holds it.
struct diyrec {
    std::string resid, parentid, titlename, resinfo;
    uint8_t restype = 0; // 0 package, 1 file
};

inline constexpr const char* kRootResId = "00000000";
inline constexpr const char* kPackagePrefix = "新资源包";
inline constexpr const char* kFilePrefix = "新资源文件";
// The width of the titles' column.
inline constexpr size_t kTitleChars = 255;

// Every row, packages before their contents ("order by parentid,resid").
std::vector<diyrec> ReadResourceRows(db::Connection& db);

// The counter's value: the id the next resource receives.
std::string NextDiyId(db::Connection& db);

// The next automatic title among the titles of a package's children: the
// prefix of the kind (0 package, 1 file) and one more than the largest
// number that follows that prefix in a title; titles where something else
// follows the prefix are passed over.
std::string AutoResourceTitle(const std::vector<std::string>& childTitles, int kind);

// Inserts the resource and advances the counter in one transaction; the id
// is the counter's value read inside it and is put into `rec.resid`. False
// when nothing was written (said).
bool AddResourceRecord(db::Connection& db, diyrec& rec);

// Deletes a resource and everything below it, children before their
// parents, in one transaction. Gone when the resource itself was not there.
WriteStatus DeleteResourceTree(db::Connection& db, const std::string& resid);

// Writes a resource's title and path back to its row.
WriteStatus UpdateResourceRecord(db::Connection& db, const diyrec& rec);

// The enabled state of the resource commands for a selection.
struct DiyActions {
    bool mi_addfile, mi_delfile, mi_modifile, mi_newpkg, mi_delpkg;
    bool newPackageButton, deletePackageButton, addFileButton, deleteFileButton;
};
DiyActions UpdateDiyActions(bool fileSelected);

// Reports the progress of a content search (files looked at, files in
// all); answering false stops the search.
using SearchProgress = std::function<bool(int done, int total)>;

// The files whose title is or contains the text; unless `titleOnly`, also
// those whose file shows it (FileMatches). Packages are never hits.
std::vector<diyrec> SearchResources(db::Connection& db, const std::string& text, bool titleOnly, bool exact,
                                    const SearchProgress& progress = {});

} // namespace tesmora::reference
