// The library editors work on a copy of their table. A save normalises the
// copy, writes it through the library writer (a temporary file renamed over
// the old one) and only then makes it the laboratory's table; a save that
// fails leaves the laboratory's table and the file as they were and says
// which file, and which record, could not be written.
//
// The re-reads after an editor closes go through a table read aside: a file
// that cannot be read leaves the table in memory as it was, with a message.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// Saves `work` as the reagent (equation) library under lab.app_dir and, on
// success, replaces the laboratory's table with it; `work` then holds the
// normalised records too. Every message of the save is shown. True when the
// file was written.
bool commit_yp_table(Laboratory& lab, YpTable& work);
bool commit_fcs_table(Laboratory& lab, FcsTable& work);

// Reads the reagent (equation) library file again into the laboratory.
// False (and the table unchanged) when the file cannot be read.
bool reload_yp_lib(Laboratory& lab);
bool reload_fcs_lib(Laboratory& lab);

} // namespace tesmora::lab
