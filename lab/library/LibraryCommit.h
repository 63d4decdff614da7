// The library editors work on a copy of their table. A save normalises the
// copy, writes it through the library writer (a temporary file renamed over
// the old one) and only then makes it the laboratory's table; a save that
// fails leaves the laboratory's table and the file as they were and says
// which file, and which record, could not be written.
//
// Another window (another reactbench) may have saved the library since this
// laboratory read or saved it. A save then keeps what that window saved: its
// new, changed and deleted records are taken into the copy, with this
// editor's own changes on top, and the user is told. Where both changed or
// deleted the same reagent or equation differently, or the file as it is now
// is damaged, the user is asked whether to replace it or not to save; a file
// that cannot be read at all is not replaced. The equations keep the
// library's order, the other window's new ones beside their neighbours.
// Two saves at the same instant take turns (platform/SaveLock.h): the later
// one finds the earlier one's file and merges with it or asks.
//
// The re-reads after an editor closes go through a table read aside: a file
// that cannot be read leaves the table in memory as it was, with a message.
#pragma once

#include <functional>
#include <vector>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// The question of a library editor that is closed with unsaved changes.
inline constexpr const char* kMsgSaveLibraryChanges = "保存修改吗？";

// Saves `work` as the reagent (equation) library under lab.app_dir and, on
// success, replaces the laboratory's table with it; `work` then holds the
// normalised records too (and what another window saved meanwhile). Every
// message of the save is shown. True when the file was written.
//
// An equation has no name to know it by, so the equation editor says which
// equation of `work` is which of the laboratory's table: `origin` holds, for
// each equation of `work`, the position in the laboratory's table of the one
// it was copied from (changed or not), or -1 for one added. After a save
// `work` is the laboratory's table, and `origin` says so; `now_at`, when
// given, receives for each equation of `work` as it was before the save its
// position in `work` after it (the merge may have moved it), or -1 where
// the merge kept the other window's deletion of it.
bool commit_yp_table(Laboratory& lab, YpTable& work);
bool commit_fcs_table(Laboratory& lab, FcsTable& work, std::vector<int>& origin,
                      std::vector<int>* now_at = nullptr);

// Reads the reagent (equation) library file again into the laboratory.
// False (and the table unchanged) when the file cannot be read.
bool reload_yp_lib(Laboratory& lab);
bool reload_fcs_lib(Laboratory& lab);

// The file was saved by another window since the laboratory read or saved
// it: read it again, so that an editor starts from what is on disk.
void reload_yp_lib_if_changed(Laboratory& lab);
void reload_fcs_lib_if_changed(Laboratory& lab);

// Whether the working copy differs from the laboratory's table.
bool differs(const YpTable& work, const YpTable& lab_table);
bool differs(const FcsTable& work, const FcsTable& lab_table);

// An editor is closed (its close box, "取消", Esc) while its copy differs
// from the laboratory's table: "保存修改吗？" with Yes, No and Cancel. Yes
// saves (`save`, which shows its own messages) and closes only when that
// worked, No closes without saving, Cancel keeps the editor open. True when
// the editor may close.
bool library_close_query(bool changed, const std::function<bool()>& save);

} // namespace tesmora::lab
