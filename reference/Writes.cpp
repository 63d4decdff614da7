/*
 * Takes a command's values from checking to a committed transaction. The command chains its checks
 * on one ValueCheck, stops when SayIfBad answers false, and then passes its statements to RunWrite
 * as a function. The checks share a single problem text, and while that is empty the values count
 * as good. RunWrite turns database exceptions into a status for the caller to branch on.
 */
#include "reference/Writes.h"

#include "platform/Messages.h"
#include "platform/TextLines.h"
#include "reference/CategorySearch.h"
#include "reference/Controllers.h"

#include <sqlite3.h>

namespace tesmora::reference {

void SayError(const std::string& text) { platform::CurrentMessageSink().Error(text, kProductTitle); }
void SayInfo(const std::string& text) { platform::CurrentMessageSink().Info(text, kProductTitle); }

int AskToSaveEdits(const std::vector<std::string>& fields)
{
    // The fields 标题 and 内容 give “标题”、“内容”: the separator goes in only once named holds something.
    std::string named;
    for (const std::string& f : fields)
        named += (named.empty() ? "“" : "、“") + f + "”";
    return platform::CurrentMessageSink().Ask("是否保存对" + named + "的修改？", kProductTitle,
                                              platform::AskButtons::YesNoCancel);
}

WriteStatus RunWrite(db::Connection& db, const std::function<bool()>& work, const std::string& what)
{
    if (db.readOnly()) {
        SayError(kReadOnlyMessage);
        return WriteStatus::Failed;
    }
    // Leaving this block before Commit, by return or exception, undoes what work wrote. Only
    // DbError is caught; other exceptions from work reach the caller.
    try {
        db::TransactionGuard transaction(db);
        if (!work())
            return WriteStatus::Gone; // the guard rolls back
        transaction.Commit();
        return WriteStatus::Committed;
    } catch (const db::DbError& e) {
        LogProblem(e.what());
        if (e.busy())
            SayError(kBusyMessage);
        else if (e.code() == SQLITE_READONLY)
            SayError(kReadOnlyMessage);
        else
            SayError(what + "失败：" + DbErrorReason(e) + "。");
        return WriteStatus::Failed;
    }
}

size_t CharCount(const std::string& utf8)
{
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped, so 汉字, six bytes long,
    // counts as 2.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

ValueCheck& ValueCheck::Chars(const std::string& label, const std::string& value, size_t max)
{
    const size_t n = CharCount(value);
    // A value of exactly max passes, and once a problem is set later checks leave it alone.
    if (ok() && n > max)
        problem_ = "“" + label + "”最多可以有" + std::to_string(max) + "个字符，现在有" + std::to_string(n) +
                   "个，请删减后再保存。";
    return *this;
}

ValueCheck& ValueCheck::Bytes(const std::string& label, const std::string& value, size_t max)
{
    const size_t n = Cp936Length(value);
    if (ok() && n > max)
        problem_ = "“" + label + "”最多可以有" + std::to_string(max) + "个字节（一个汉字占两个字节），现在有" +
                   std::to_string(n) + "个，请删减后再保存。";
    return *this;
}

ValueCheck& ValueCheck::PageText(const std::string& label, const std::string& value)
{
    std::string bytes;
    if (!ok() || platform::Utf8ToCp936(value, bytes))
        return *this;
    // Name the first character that has no code page 936 form.
    std::string bad;
    for (size_t i = 0; i < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // The lead byte gives the length, so 水 is tried as one piece of three bytes.
        const size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const std::string ch = value.substr(i, len);
        std::string out;
        if (!platform::Utf8ToCp936(ch, out)) {
            bad = ch;
            break;
        }
        i += len;
    }
    problem_ = "“" + label + "”中有资料页面不能显示的字符“" + bad + "”，请换掉后再保存。";
    return *this;
}

bool ValueCheck::SayIfBad() const
{
    if (ok())
        return true;
    SayError(problem_);
    return false;
}

} // namespace tesmora::reference
