// The reagent and equation libraries in memory and their two files,
// res/allyp.txt and res/allfcs.txt beside reactbench. Both files are lines
// of code page 936 text with CR LF ends: a header line, then records each
// introduced by a line "</next>", then "</over>".
//
// A reagent record is 12 lines after its marker: key name, name, molar
// mass, valence, state, state copy, colour, density, two reals (100 and
// 1000), remark, solubility. An equation record is 3 + 2R + 2P + 9 lines:
// name, R, P, R reactant names, P product names, R reactant coefficients,
// P product coefficients, heat, condition, speed, equilibrium degree, mode,
// type and three spare texts.
//
// The libraries belong to the laboratory, not to the experiment: opening a
// document never replaces them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/RecordTable.h"
#include "lab/sim/Records.h"

namespace tesmora::lab {

inline constexpr const char* kYpLibHeader = "//-----Tesmora药品库-----";
inline constexpr const char* kFcsLibHeader = "//-----Tesmora方程式库-----";
inline constexpr const char* kRecordMarker = "</next>";
inline constexpr const char* kEndMarker = "</over>";
inline constexpr const char* kYpLibRelPath = "res/allyp.txt";
inline constexpr const char* kFcsLibRelPath = "res/allfcs.txt";

inline constexpr const char* kModeOneWay = "单向";
inline constexpr const char* kModeReversible = "可逆";
inline constexpr const char* kTypeOrdinary = "普通";
inline constexpr const char* kTypeIonic = "离子";
inline constexpr const char* kTypeExtended = "扩展";
inline constexpr const char* kWaterIonisationTag = "水的电离";
inline constexpr const char* kMsgBadReagentName = "药品名称输入错误";

using YpTable = RecordTable<YAOPIN, kMaxYp, true>;
using FcsTable = RecordTable<FANGCHENGSHI, kMaxFcs, false>;

struct ChemLibrary {
    YpTable allyp;
    FcsTable allfcs;
    // Set by a read that lost records; the next save keeps the old file
    // beside the new one as "<file>.bak".
    bool yp_keep_backup = false;
    bool fcs_keep_backup = false;
    // Counts the reads: what the simulation derives from the tables (its
    // lookup indices) is rebuilt when this or a table's count changes.
    uint32_t revision = 0;

    int allyp_count() const { return allyp.count(); }
    int allfcs_count() const { return allfcs.count(); }
};

// What a library read or write has to tell the user, one message box each.
struct LibReport {
    bool ok = true; // false when a save failed or a file could not be read
    std::vector<std::string> messages;
    bool empty() const { return messages.empty(); }
};

// Index of the first reagent of this name, or -1.
int find_yp(const ChemLibrary& lib, std::string_view name);

// Replace the table with the records of the file. A file that cannot be
// read (missing, or not a regular file of at most 64 MB) gives an empty
// table and is said with the reason. An empty file gives an empty table, as
// does a file of nothing but its header, blank lines and "</over>"; any
// other file from which no record could be read is damaged, whatever its
// shape (lines that are no records, zero bytes, line breaks lost or bare
// CRs, so that the whole text is one line): it is said, naming the file,
// and the next save keeps a backup.
// A marker line may end in blanks. A damaged record (a number that does not convert or is not
// finite, a negative count, a record cut off by the end of the file) is
// dropped and reading goes on at the next "</next>"; a missing "</over>"
// ends at the end of the file; records beyond 5000 and species beyond 10 a
// side are read past. Numbers the simulation cannot use are kept and
// reported once per file.
LibReport load_yp_lib(ChemLibrary& lib, const std::string& path);
LibReport load_fcs_lib(ChemLibrary& lib, const std::string& path);

// Normalise every record in memory and write the whole table, replacing
// the file only when the new one is complete. On failure the old file stays
// and the report says so; the normalised records stay in memory.
LibReport save_yp_lib(ChemLibrary& lib, const std::string& path);
LibReport save_fcs_lib(ChemLibrary& lib, const std::string& path);

// The normalisations the writers apply, exposed for the editors: the name
// check of a reagent (returns false when it found a fault) and the state,
// density and fixed reals that follow from its name; the mode and type of an
// equation.
bool normalise_yp_name(std::string& name);
void normalise_yp(YAOPIN& yp);
void normalise_fcs(FANGCHENGSHI& f, int position);

// Path of a library file under the program folder `app_dir`.
std::string lib_path(const std::string& app_dir, const char* rel);

} // namespace tesmora::lab
