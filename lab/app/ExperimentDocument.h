// The experiment document (".cem"): the whole experiment as lines of text,
// one value a line, and back. The same text is the file the document
// commands save and open, the snapshot a run takes and puts back, the backup
// of browse-open, the document inside compiled experiments and web
// courseware, and the reload that applies a new picture set.
//
// Layout (every line one value: ints in decimal, reals in the general format
// with 15 significant digits, strings as they are, style bits "1"/"0"):
//
//   header            "Tesmora Ardenvik V3.0" (read also: "Tesmora Ardenvik
//                     Orvalet V1.0", "... V2.0" as versions 1 and 2, and
//                     "Tesmora Ardenvik Orvalet V3.0" as version 3)
//   counts            objects, next object id, tubes, next tube id
//   objects           62 + 3s lines each (39 + 3s before version 3), then
//                     its equations, 9 + 2r + 2p lines each
//   tubes             25 lines each
//   species bindings  amount variable, mass variable, per species
//   variables         count, then 7 lines each
//   curve objects     count, then 55 lines each
//   annotations       count, then 16 + n lines each
//   programs          count, then 4 + n lines each (version 2: 4 + 500);
//                     read only when lines are left
//   zoom              (from version 2)
//   button objects    count, then 26 lines each (version 3)
//   object labels     15 + 1 + n lines per object (version 3)
//
// Positions (objects, tube ends, curve objects, annotations, buttons) are
// stored at zoom 1: a position p is written as trunc(p / zoom + 0.5) and a
// stored s is read back as trunc(s * zoom + 0.5). Label offsets and sizes
// are stored as they are.
//
// The reader takes nothing on trust: every count and value is checked
// against the tables and against what the simulation and the painters can
// use, and the experiment is built in a scratch value; a document with any
// fault is refused whole, naming its first bad line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

inline constexpr const char* kCemHeader = "Tesmora Ardenvik V3.0";
inline constexpr const char* kCemHeaderV1 = "Tesmora Ardenvik Orvalet V1.0";
inline constexpr const char* kCemHeaderV2 = "Tesmora Ardenvik Orvalet V2.0";
inline constexpr const char* kCemHeaderV3 = "Tesmora Ardenvik Orvalet V3.0";

inline constexpr const char* kMsgWrongDocVersion = "不能打开这个版本的文件。";
inline constexpr const char* kMsgDocDamaged = "实验文件已损坏，不能打开：";
inline constexpr const char* kMsgCannotOpenDoc = "不能打开实验文件：";
inline constexpr const char* kMsgCannotSaveDoc = "不能保存实验文件：";
// Names the document held in memory (a run snapshot, an untitled reload).
inline constexpr const char* kUntitledDocName = "未命名的实验";

// Limits of what a document may hold beyond the table capacities.
inline constexpr int32_t kDocPositionLimit = 1'000'000; // |stored position|, |label offset|
inline constexpr double kDocZoomMin = 1.0;
inline constexpr double kDocZoomMax = 2.0;
// The lines all texts of a document (annotations, labels) may hold together:
// each line the reader takes into a text costs a string, so a document of
// nothing but empty text lines would otherwise need some sixteen times its
// size.
inline constexpr int32_t kDocTextLineLimit = 1'000'000;
// A save whose texts pass that bound together.
inline constexpr const char* kMsgDocTooManyTextLines =
    "实验中注释和标签的文字合起来超过了一百万行，实验文件不能保存这么多行。";

enum class DocStatus {
    Ok,
    WrongVersion, // the first line is none of the four headers
    Damaged,      // a value missing, not a number, or outside what it may be
    CannotRead,   // the file cannot be read
    CannotSave,   // the file cannot be written, or a text has no code page 936 form
};

struct DocResult {
    DocStatus status = DocStatus::Ok;
    int doc_version = 0;  // version of the document read: 1, 2 or 3
    size_t line = 0;      // 1-based line of the first fault of a damaged document
    std::string message;  // text of the message box; empty on success
    std::string detail;   // what was wrong, for a log or a test
    bool ok() const { return status == DocStatus::Ok; }
};

// The text with every CR and LF replaced by a blank: what a value may hold.
// Texts entering the experiment from the user go through it; the writer
// applies it to whatever is left.
std::string single_line(std::string_view text);

// Position conversions of the document (safe for any zoom: a zoom that is
// not a positive number counts as 1, and results are kept within int32).
int32_t stored_position(int32_t p, double zoom);
int32_t scaled_position(int32_t s, double zoom);

// The whole experiment as the document's lines, version 3. Counts beyond the
// tables' capacities are clamped, so the writer never reads past a table;
// the courseware tables are written up to their first slot not in use.
std::vector<std::string> experiment_lines(const Experiment& exp);
// The same into `lines`, and whether the reader would take every value back:
// a real that is not finite, a position, label offset or next id out of its
// range, a vessel's capacity not above 0 or a zoom outside 1..2 fails with
// CannotSave, the message naming the value and where it is ("仪器“容器1”中的
// 药品“CO2(气体)”有一个值“INF”超出了实验文件能保存的范围。"). The lines are
// written in full either way.
DocResult experiment_lines(const Experiment& exp, std::vector<std::string>& lines);

// The lines of one annotation record as the document holds it, positions
// as they are (zoom 1): what the annotation clipboard text carries.
std::vector<std::string> annotation_record_lines(const ZHU_SHI_S& z);

// Reads a document into `scratch`, which must be as clear_lab leaves it (the
// slots the document does not fill keep that). `source` names the document
// in messages. On failure `scratch` is half filled and must be thrown away.
DocResult read_experiment_lines(const std::vector<std::string>& lines, Experiment& scratch,
                                const std::string& source);

// Reads a document from a file's bytes (split and converted as
// split_document_bytes does) into `scratch`, taking the lines only as the
// reader needs them and holding each only as long as it needs it: what it
// holds beside the bytes is what `scratch` keeps, each text line once. Once
// the document is read, its lines go to `lines` (empty otherwise). Bytes
// that are not code page 936 anywhere fail with Damaged naming their line,
// whatever else is wrong.
DocResult read_experiment_bytes(const std::string& bytes, Experiment& scratch, const std::string& source,
                                std::vector<std::string>& lines);

// The lines as the file's bytes: code page 936, CR LF after every line. A
// text code page 936 cannot hold fails with CannotSave naming it.
DocResult document_bytes(const std::vector<std::string>& lines, std::string& bytes);

// Splits a file's bytes into lines at CR LF, LF or a lone CR and converts
// them to UTF-8. An empty piece after the last line end is no line, so a
// document's empty last value survives ("a\r\n\r\n" is "a", ""). Bytes that
// are not code page 936 fail with Damaged naming the line.
DocResult split_document_bytes(std::string_view bytes, std::vector<std::string>& lines,
                               const std::string& source);

} // namespace tesmora::lab
