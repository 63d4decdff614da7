// What the program statements "打开" and "播放声音" may open, decided in one
// place. A program comes with a document from anywhere, so its targets are
// checked before anything opens them:
//
// - Addresses: only targets beginning with "http:", "https:" or "mailto:"
//   (letter case counts) are addresses; they go to the desktop's URL handler
//   unchanged. Everything else names a file.
// - Files: the target ("\" and "/" both separate folders) is taken relative
//   to the folder of the current document and must stay inside it: no
//   absolute path, no "..", no symbolic link leading out. It must be an
//   existing regular file without any execute bit, and of a kind that is
//   opened to be looked at or listened to (documents, pictures, sound,
//   video); a sound statement takes WAV files only. A name that does not
//   exist as written is looked up without regard to letter case, one folder
//   at a time, as documents written on case-blind systems expect.
// - Experiments: a target whose last three letters are "cem" in any case is
//   another experiment, opened by the laboratory itself under the same
//   folder rule.
// - An untitled experiment has no folder: nothing named by a file opens.
//
// OutsidePermission asks the user once per document before the first
// outside open and remembers the answer, and lets the first refusal of a
// document be reported, and no later one (a clock program runs in every
// step).
#pragma once

#include <string>
#include <string_view>

namespace tesmora::lab {

inline constexpr const char* kMsgSaveExperimentFirst = "请先保存当前的实验。";

enum class TargetUse { Open, Sound };
enum class TargetKind { Address, File, Experiment };
enum class TargetRefusal {
    None,
    Untitled,   // no document folder
    Outside,    // an absolute path, "..", or a link leading out of the folder
    Missing,    // no such file (or not a regular file)
    Executable, // a file with an execute bit
    Kind,       // not a kind that is opened to be looked at or listened to
};

struct ScriptTarget {
    TargetKind kind = TargetKind::File;
    TargetRefusal refusal = TargetRefusal::None;
    std::string text;  // the target as the program names it
    std::string where; // the address, or the file's path (for a file: its real path)
    bool ok() const { return refusal == TargetRefusal::None; }
};

// `doc_path` is the current document's path ("" while untitled).
ScriptTarget resolve_script_target(std::string_view doc_path, std::string_view target, TargetUse use);

// Whether the last three characters are "cem" in any letter case.
bool is_experiment_name(std::string_view target);

// The message that reports a refusal: "请先保存当前的实验。" for an untitled
// experiment, otherwise "实验程序不能打开“<target>”：" and the reason.
std::string target_refusal_message(const ScriptTarget& t);

// "实验程序要打开“<target>”，是否允许？"
std::string outside_open_question(std::string_view target);

class OutsidePermission {
public:
    // A document was loaded (or a new one started): ask again, report again.
    void document_loaded();
    // True when outside targets may open for this document; the first call
    // for a document asks through the message sink (Yes/No).
    bool allowed(std::string_view doc_path, std::string_view target);
    // Shows the message when it is the document's first refusal.
    void report(std::string_view doc_path, const std::string& message);

private:
    void follow(std::string_view doc_path);

    std::string doc_;
    bool known_ = false;
    int answer_ = -1; // -1 not asked, 0 no, 1 yes
    bool reported_ = false;
};

} // namespace tesmora::lab
