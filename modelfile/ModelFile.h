// The model file (".mq3"): one value per line, CR LF, code page 936. The
// header (magic, version, title, LibraryItemCount, view, colours in the order
// nitrogen, oxygen, carbon, hydrogen, bonds, background, ambient, light, line
// width, molecule count), then every molecule (record count, 46 lines a
// record, slots in the order 1, 3, 4, 2), then the library structures.
//
// The writer and the reader are shared by molforge and the player. They only
// move values between a ModelDocument and text; captions, message boxes, the
// scene and EditCount are the windows' business, driven by the results here.
#pragma once

#include <string>
#include <vector>

#include "modelfile/ModelDocument.h"
#include "platform/TextLines.h"

namespace tesmora {

// ---- Writing ---------------------------------------------------------------

// The document as the file's lines (UTF-8 in memory). An empty document is 62
// lines ending "0", "0". Counts outside the tables' capacities are clamped so
// the writer never reads past a table.
platform::TextLines ModelToLines(const ModelDocument& doc);

// The document as the file's bytes (code page 936, CR LF after every line):
// what SaveModelFile writes and what a compiled executable carries.
platform::TextResult ModelToBytes(const ModelDocument& doc, std::string& bytes);

// Writes the document to `path` through a temporary file in the same folder
// and a rename: a failed save leaves the old file as it was.
platform::TextResult SaveModelFile(const ModelDocument& doc, const std::string& path);

// The message of a save that failed: "不能保存模型文件：" with the file, then
// why, as the file layer says it.
inline constexpr const char* kMsgCannotSaveModel = "不能保存模型文件：";
std::string CannotSaveModelText(const std::string& path, const platform::TextResult& r);

// ---- Reading ---------------------------------------------------------------

// What differs between the readers of molforge (a path chosen in the open
// dialog or given on the command line) and of the player (the model attached
// to its own executable): the name shown in error details, and whether the
// document takes that name when the read succeeds.
struct ModelReadOptions {
    std::string sourceName;  // for error details; ReadModelFile uses the path when empty
    bool keepName = true;    // molforge: the file becomes the current document; player: false
};

enum class ModelReadStatus {
    Ok,
    WrongMagic,   // line 1 is not 2107
    Unreadable,   // the file cannot be read or its text cannot be converted
    BadFormat,    // a number where none is, or the file ends too early
    OverCapacity, // a count beyond its table or a name too long for its field
};

struct ModelReadResult {
    ModelReadStatus status = ModelReadStatus::Ok;
    // Line 2 is not 1.0: the window shows kMsgWrongVersion once (before any
    // failure message) and the read went on.
    bool versionMismatch = false;
    // Text of the failure box (kMsgCannotOpenFile), empty on success.
    std::string message;
    // What was wrong and where (file and line), for the box's detail; empty
    // for a success or a wrong magic number.
    std::string detail;
    // Zoom buttons to set from the stored scale; all Keep after a failure.
    ZoomButtons zoom;
    // The document's file name after the read (CurrentFileName): the source
    // name after a successful read that keeps names, empty otherwise. After a
    // failed read the document is untitled, so a later Save cannot overwrite
    // the file that failed with an empty model.
    std::string documentName;
    // The file ReadModelFile read, as it was then, with the fingerprint of
    // its bytes (for a window that remembers it; platform::KnownFile).
    platform::FileStamp file;

    bool ok() const { return status == ModelReadStatus::Ok; }
};

// Reads a whole model. The lines are parsed into a scratch document; only a
// complete, valid file is copied into `doc` (the precision values of
// doc.display stay, they are not stored in files). After any failure `doc`
// is as the model reset leaves it (ResetModelDocument): empty tables, view
// rotation 0 and scale 1, display settings and light unchanged.
ModelReadResult ReadModelLines(const std::vector<std::string>& lines, ModelDocument& doc,
                               const ModelReadOptions& options);
// The same from the file's bytes (code page 936; CR LF or LF).
ModelReadResult ReadModelBytes(const std::string& bytes, ModelDocument& doc, const ModelReadOptions& options);
// The same from a file.
ModelReadResult ReadModelFile(const std::string& path, ModelDocument& doc, ModelReadOptions options = {});

} // namespace tesmora
