// Writing the reference database. Every command that writes runs in one
// transaction (BEGIN IMMEDIATE … COMMIT) and is rolled back whole on any
// error; a write-protected file, a file another program is writing and a
// failed statement are said in a message, and the caller's lists change only
// after the commit. Values are checked before anything is written: a text
// longer than its column or one that the pages' code page cannot hold is
// refused with a message and the user keeps the text.
#pragma once

#include "platform/Messages.h"
#include "reference/db/Database.h"

#include <functional>
#include <string>
#include <vector>

namespace tesmora::reference {

inline constexpr const char* kBusyMessage = "资料库正在被另一个程序修改，请稍后再试。";
inline constexpr const char* kReadOnlyMessage = "资料文件是只读的，修改不能保存。";

// Shows an error message with the program's caption.
void SayError(const std::string& text);
void SayInfo(const std::string& text);

// Before unsaved edits would go: "是否保存对“<field>”的修改？" with 是, 否
// and 取消 (a platform::Answer); several fields are named one after the
// other.
int AskToSaveEdits(const std::vector<std::string>& fields);

enum class WriteStatus {
    Committed, // everything written
    Gone,      // the work found no row to change: rolled back, nothing said
    Failed     // refused or failed: rolled back, and said
};

// Runs `work` in one write transaction. `work` answers false when the row it
// was to change is not there (another program removed it); the caller then
// reloads its list and says so. Errors of the database never leave here: a
// busy file gives kBusyMessage, a write-protected one kReadOnlyMessage, any
// other failure "<what>失败：<reason>。" with `what` ("保存", "删除", ...)
// and the reason in the user's words; the statement and SQLite's own text
// go to the log.
WriteStatus RunWrite(db::Connection& db, const std::function<bool()>& work, const std::string& what = "保存");

// Number of characters of a UTF-8 text (as the database's length() counts).
size_t CharCount(const std::string& utf8);

// Checks the values of one command before it writes. Each check names the
// field as the user sees it; the first problem found is kept.
class ValueCheck {
public:
    // At most `max` characters.
    ValueCheck& Chars(const std::string& label, const std::string& value, size_t max);
    // At most `max` bytes of code page 936 (a Chinese character takes two).
    ValueCheck& Bytes(const std::string& label, const std::string& value, size_t max);
    // Text that goes into the pages: code page 936 must hold every character.
    ValueCheck& PageText(const std::string& label, const std::string& value);

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    // Says the problem, if any; true when the values may be written.
    bool SayIfBad() const;

private:
    std::string problem_;
};

} // namespace tesmora::reference
