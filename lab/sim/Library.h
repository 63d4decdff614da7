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
// Beside them, res/ypyanse.txt says how strongly solutes colour water (see
// ColorStrengths below).
//
// The libraries belong to the laboratory, not to the experiment: opening a
// document never replaces them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lab/sim/RecordTable.h"
#include "lab/sim/Records.h"
#include "platform/FileStamp.h"

namespace tesmora::lab {

inline constexpr const char* kYpLibHeader = "//-----Tesmora药品库-----";
inline constexpr const char* kFcsLibHeader = "//-----Tesmora方程式库-----";
inline constexpr const char* kRecordMarker = "</next>";
inline constexpr const char* kEndMarker = "</over>";
inline constexpr const char* kYpLibRelPath = "res/allyp.txt";
inline constexpr const char* kFcsLibRelPath = "res/allfcs.txt";
inline constexpr const char* kColorStrengthRelPath = "res/ypyanse.txt";

inline constexpr const char* kModeOneWay = "单向";
inline constexpr const char* kModeReversible = "可逆";
inline constexpr const char* kTypeOrdinary = "普通";
inline constexpr const char* kTypeIonic = "离子";
inline constexpr const char* kTypeExtended = "扩展";
inline constexpr const char* kWaterIonisationTag = "水的电离";
// A salt's ion with water (CH3COO- + H2O == CH3COOH + OH-): an equilibrium
// that only decides what an indicator shows (SettledIons.h); the reaction
// step neither lists nor applies it.
inline constexpr const char* kHydrolysisTag = "水解";
inline constexpr const char* kMsgBadReagentName = "药品名称输入错误";

using YpTable = RecordTable<YAOPIN, kMaxYp, true>;
using FcsTable = RecordTable<FANGCHENGSHI, kMaxFcs, false>;

// How strongly each solute colours water: the concentration (mol per litre
// of water) from which a solution shows the reagent's library colour in
// full, by reagent name. A reagent without an entry of its own takes
// kDefaultColorFull. The file res/ypyanse.txt holds one line per reagent,
// its name, blanks and that concentration ("Fe(SCN)3(溶解) 0.001"); lines
// starting with "//" and blank lines say nothing.
inline constexpr double kDefaultColorFull = 0.5;
// The concentrations a line may give; others make the line damaged.
inline constexpr double kLeastColorFull = 1e-9, kMostColorFull = 1000;

struct ColorStrengths {
    std::unordered_map<std::string, double, NameHash, std::equal_to<>> full;
    // The concentration at which `name` shows its colour in full.
    double full_at(std::string_view name) const
    {
        const auto it = full.find(name);
        return it == full.end() ? kDefaultColorFull : it->second;
    }
};

struct ChemLibrary {
    YpTable allyp;
    FcsTable allfcs;
    ColorStrengths strengths;
    // Set by a read that lost records; the next save keeps the old file
    // beside the new one as "<file>.bak" (or the first free name after it).
    bool yp_keep_backup = false;
    bool fcs_keep_backup = false;
    // Set by a read that found the file but could not read it (no read
    // permission, too large, not a regular file): none of its records is in
    // the table, so the writer refuses to replace it until a read succeeds.
    bool yp_unread = false;
    bool fcs_unread = false;
    // Each file as the last read or save of it found or left it: a save
    // can tell whether another window saved the file since.
    platform::KnownFile yp_file;
    platform::KnownFile fcs_file;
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
    // What went well but should be known (where a backup was kept); not a
    // fault.
    std::vector<std::string> notes;
    // A save under a lock met a file changed since the lock looked at it
    // (platform::TextStatus::Moved): nothing written, nothing said; the
    // caller looks at the file again.
    bool moved = false;
    bool empty() const { return messages.empty(); }
};

// Index of the first reagent of this name, or -1.
int find_yp(const ChemLibrary& lib, std::string_view name);

// Replace the table with the records of the file. A file that cannot be
// read (missing, or not a regular file of at most 64 MB) gives an empty
// table and is said with the reason; unless it was missing, the next save
// refuses to replace it. An empty file gives an empty table, as
// does a file of nothing but its header, blank lines and "</over>"; any
// other file from which no record could be read could not be read at all,
// whatever its shape (lines that are no records, zero bytes, line breaks
// lost or bare CRs, so that the whole text is one line): it is said,
// naming the file, and the next save refuses to replace it. So is a file
// that is UTF-8 (another editor saved it so), said to be in the wrong code
// page: read as code page 936 it would give garbled records or none.
// A marker line may end in blanks; a CR that ends the file is what is left
// of the last line's CR LF (a file whose end marker lost the LF after it is
// whole). A damaged record (a number that does not convert or is not
// finite, a negative count, a side that claims more than 100 species) is
// dropped and reading goes on at the line after its marker. A file that
// ends before "</over>" was cut short: that is said, with the line it ends
// at, and a record the end falls in (its last line included, since the
// writer ends every line with CR LF) is not read. Records beyond 5000 and
// species beyond 10 a side are read past.
// Reading ends at "</over>": records after it (another program appended
// them) are not read, and they make the file damaged, said with their count.
// Numbers the simulation cannot use are kept and reported once per file.
LibReport load_yp_lib(ChemLibrary& lib, const std::string& path);
LibReport load_fcs_lib(ChemLibrary& lib, const std::string& path);
// Replace the colour strengths with those of the file. No file at all is
// no strengths and nothing to say; a file that cannot be read is said, and
// leaves no strengths. A damaged line (no name, no number, a number outside
// kLeastColorFull .. kMostColorFull, bytes that are not code page 936) is
// skipped, and the skipped lines are said in one message naming the first.
// The first line of a name counts; later ones are passed over.
LibReport load_color_strengths(ChemLibrary& lib, const std::string& path);

// Normalise every record in memory and write the whole table, replacing
// the file only when the new one is complete. On failure the old file stays
// and the report says so; the normalised records stay in memory. A file
// that the last read found but could not read is never replaced: the save
// fails, saying so. When the last read lost records, the old file is first
// kept as a backup under a name no file has yet ("<file>.bak", else
// "<file>.2.bak" ...), said in a note; a backup that cannot be written stops
// the save, with a message naming the backup. A save that would give
// another user's library to the saver asks him first (platform::MayTakeFile;
// "否" saves nothing); a caller that asked already (with its lock of the
// file let go, since nothing may be asked under it) says so with
// `taking_asked`: whether a question was asked and answered "是".
LibReport save_yp_lib(ChemLibrary& lib, const std::string& path, const bool* taking_asked = nullptr);
LibReport save_fcs_lib(ChemLibrary& lib, const std::string& path, const bool* taking_asked = nullptr);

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
