// Readers and writers of the two library files.
#include "lab/sim/Library.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "lab/sim/ReagentNames.h"
#include "platform/BackupFile.h"
#include "platform/CodePage.h"
#include "platform/FileWrite.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"

namespace tesmora::lab {

namespace {

using platform::FormatInt;
using platform::FormatReal;

// The wording that differs between the two libraries.
struct LibTexts {
    const char* cannot_open;   // + file
    const char* cannot_save;   // + file
    const char* damaged_file;  // + file + 第n行格式不正确，有k条记录没有读入。
    const char* too_many;
    const char* odd_head;      // + k + odd_mid + n + odd_tail
    const char* odd_mid;
    const char* odd_tail;
    const char* record_word;   // names the record that cannot be encoded
    const char* nothing_read;  // file + this: no record in a file that holds other lines
    const char* other_code_page; // file + this: the file is UTF-8
    const char* last_cut;      // the end of "the file ends early": its last record is cut
    const char* not_replaced;  // file + this: a save over a file that could not be read
    const char* backup_kept;   // + the backup: the old file of a damaged read was kept
    const char* backup_failed; // + the backup + why + backup_stop: the save stopped there
    const char* backup_stop;
};

constexpr LibTexts kYpTexts{
    "不能打开药品库文件：",
    "不能保存药品库文件：",
    "药品库文件",
    "药品库中的药品超过5000种，只读入了前5000种。",
    "药品库中有",
    "种药品的数据不合理（第一种在第",
    "行），请用药品编辑器检查。",
    "药品",
    "已损坏，其中没有一种药品可以读入。",
    "不是代码页936（GBK）的文本，看来是用UTF-8保存的，其中没有一种药品可以读入。请用文本编辑器把它另存为GBK编码。",
    "：最后一种药品只有一部分，没有读入。",
    "没有读入，保存会替换其中的全部药品，所以没有保存。请检查这个文件，然后重新打开药品编辑器。",
    "药品库文件读入时有损坏的数据，原来的文件已经另存为：",
    "不能建立药品库文件的备份：",
    "药品库没有保存，药品库文件没有改变。",
};

constexpr LibTexts kFcsTexts{
    "不能打开方程式库文件：",
    "不能保存方程式库文件：",
    "方程式库文件",
    "方程式库中的方程式超过5000个，只读入了前5000个。",
    "方程式库中有",
    "个方程式的数据不合理（第一个在第",
    "行），请用方程式编辑器检查。",
    "方程式",
    "已损坏，其中没有一个方程式可以读入。",
    "不是代码页936（GBK）的文本，看来是用UTF-8保存的，其中没有一个方程式可以读入。请用文本编辑器把它另存为GBK编码。",
    "：最后一个方程式只有一部分，没有读入。",
    "没有读入，保存会替换其中的全部方程式，所以没有保存。请检查这个文件，然后重新打开方程式编辑器。",
    "方程式库文件读入时有损坏的数据，原来的文件已经另存为：",
    "不能建立方程式库文件的备份：",
    "方程式库没有保存，方程式库文件没有改变。",
};

// The lines of a library file, taken from its bytes one by one as they are
// asked for (CR LF or a bare LF ends a line). A CR that ends the file is
// what is left of the last line's CR LF (its LF was lost), not part of the
// line. A line that is not code page 936 is taken as an empty line and
// marked bad (a record holding one is damaged). Reading may go back to any
// line not forgotten yet, so only the lines from the one a damaged record
// would be read past from are kept: what the reader holds beside the bytes is
// of the order of the record it reads, whatever the file claims.
class LineSource {
public:
    explicit LineSource(const std::string& bytes)
        : stream_(bytes), count_(platform::LineCount(bytes)), ends_in_cr_(bytes.ends_with('\r'))
    {
    }

    size_t size() const { return count_; }

    // Line `i`, which must be below size() and not forgotten; valid until
    // the next call.
    std::string_view line(size_t i, bool* bad = nullptr)
    {
        while (first_ + ends_.size() <= i)
            take();
        const size_t k = i - first_;
        const uint32_t end = ends_[k] & kLineEnd;
        const uint32_t begin = k == 0 ? 0 : ends_[k - 1] & kLineEnd;
        if (bad)
            *bad = (ends_[k] & kBadLine) != 0;
        return std::string_view(text_).substr(begin, end - begin);
    }
    // Lines before `i` are not asked for again.
    void forget_before(size_t i)
    {
        if (i <= first_)
            return;
        const size_t drop = std::min(i - first_, ends_.size());
        if (drop == ends_.size()) {
            text_.clear();
            ends_.clear();
            first_ += drop;
            return;
        }
        // Only once half of what is held can go, so that forgetting costs
        // no more than taking.
        if (drop * 2 < ends_.size())
            return;
        const uint32_t cut = ends_[drop - 1] & kLineEnd;
        text_.erase(0, cut);
        ends_.erase(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(drop));
        for (uint32_t& e : ends_)
            e -= cut;
        first_ += drop;
    }

private:
    static constexpr uint32_t kBadLine = 0x80000000u;
    static constexpr uint32_t kLineEnd = ~kBadLine;

    void take()
    {
        std::string_view got;
        stream_.Next(got);
        if (ends_in_cr_ && stream_.AtEnd() && got.ends_with('\r'))
            got.remove_suffix(1);
        text_.append(got);
        ends_.push_back(static_cast<uint32_t>(text_.size()) | (stream_.LastLineBad() ? kBadLine : 0));
    }

    platform::ByteLines stream_;
    size_t count_ = 0; // lines in the file
    bool ends_in_cr_ = false;
    size_t first_ = 0; // the line that ends_[0] ends
    std::string text_; // the lines held, one after the other
    std::vector<uint32_t> ends_; // where each held line ends in text_, with kBadLine
};

// Reads the value lines of one record; the first failure sticks and notes
// the index of the line at fault (the line count when the file ends early).
class RecordCursor {
public:
    RecordCursor(LineSource& src, size_t pos) : src_(src), pos_(pos) {}

    bool text(std::string& out)
    {
        std::string_view l;
        if (!next(l))
            return false;
        out = l;
        return true;
    }
    bool real(double& out)
    {
        std::string_view l;
        if (!next(l))
            return false;
        const std::optional<double> v = platform::ParseReal(l);
        if (!v || !std::isfinite(*v))
            return fail(pos_ - 1);
        out = *v;
        return true;
    }
    bool integer(int32_t& out)
    {
        std::string_view l;
        if (!next(l))
            return false;
        const std::optional<int32_t> v = platform::ParseInt(l);
        if (!v)
            return fail(pos_ - 1);
        out = *v;
        return true;
    }
    // A count from 0 to `max`.
    bool count(int32_t& out, int32_t max = std::numeric_limits<int32_t>::max())
    {
        if (!integer(out))
            return false;
        return (out >= 0 && out <= max) || fail(pos_ - 1);
    }
    // The record needs `n` more lines; fails at the end of the file when
    // they are not there.
    bool need(int64_t n)
    {
        if (failed_)
            return false;
        if (static_cast<int64_t>(src_.size() - pos_) < n)
            return fail(src_.size());
        return true;
    }

    size_t pos() const { return pos_; }
    size_t fault_line() const { return fault_; }

private:
    bool next(std::string_view& out)
    {
        if (failed_)
            return false;
        if (pos_ >= src_.size())
            return fail(src_.size());
        bool bad = false;
        out = src_.line(pos_, &bad);
        if (bad)
            return fail(pos_);
        ++pos_;
        return true;
    }
    bool fail(size_t line)
    {
        if (!failed_) {
            failed_ = true;
            fault_ = line;
        }
        return false;
    }

    LineSource& src_;
    size_t pos_;
    bool failed_ = false;
    size_t fault_ = 0;
};

// The line is the marker, perhaps followed by blanks.
bool is_marker(std::string_view line, std::string_view marker)
{
    if (line.substr(0, marker.size()) != marker)
        return false;
    return line.find_first_not_of(" \t", marker.size()) == std::string_view::npos;
}

bool is_blank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Whether the first line of a file without records can be its header: one
// line of plain text. A file whose line breaks were lost (or are bare CRs)
// holds its whole text in that line, markers and all, and one that was
// zero-filled holds nothing but control bytes.
bool can_be_header(bool bad, std::string_view head)
{
    if (bad)
        return false;
    for (const char c : head)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return false;
    return head.find(kRecordMarker) == std::string_view::npos && head.find(kEndMarker) == std::string_view::npos;
}

// The next line at or after `from` where a record may start or the file ends.
size_t next_marker(LineSource& src, size_t from)
{
    for (size_t i = from; i < src.size(); ++i) {
        const std::string_view line = src.line(i);
        if (is_marker(line, kRecordMarker) || is_marker(line, kEndMarker))
            return i;
        src.forget_before(i + 1);
    }
    return src.size();
}

bool read_yp_record(RecordCursor& c, YAOPIN& y)
{
    return c.text(y.key_name) && c.text(y.name) && c.real(y.mol_mass) && c.real(y.valence) && c.text(y.state) &&
           c.text(y.state2) && c.integer(y.color) && c.real(y.density) && c.real(y.spare_real[0]) &&
           c.real(y.spare_real[1]) && c.text(y.remark) && c.real(y.solubility);
}

// Reads `n` lines of one kind, storing the first ten.
template <class T, class ReadOne>
bool read_run(RecordCursor& c, int32_t n, std::array<T, kFcsSideMax>& into, ReadOne read_one)
{
    for (int32_t i = 0; i < n; ++i) {
        T scratch{};
        if (!read_one(c, i < kFcsSideMax ? into[static_cast<size_t>(i)] : scratch))
            return false;
    }
    return true;
}

// The most species one side of an equation may claim. The writer writes at
// most kFcsSideMax, and a few more are read past; a count far beyond that is
// damage, found at its line before the names are read, so that a damaged
// record costs a few hundred lines at most, however many it claims, and a
// file of such records is read in time of the order of its size.
constexpr int32_t kFcsSideClaimMax = 10 * kFcsSideMax;

bool read_fcs_record(RecordCursor& c, FANGCHENGSHI& f, bool& odd)
{
    int32_t nr = 0, np = 0;
    if (!c.text(f.name) || !c.count(nr, kFcsSideClaimMax) || !c.count(np, kFcsSideClaimMax))
        return false;
    if (!c.need(2 * (static_cast<int64_t>(nr) + np) + 9))
        return false;
    auto text = [](RecordCursor& cur, std::string& s) { return cur.text(s); };
    auto coef = [&odd](RecordCursor& cur, int32_t& v) {
        if (!cur.integer(v))
            return false;
        if (v <= 0)
            odd = true;
        return true;
    };
    if (!read_run(c, nr, f.fyw, text) || !read_run(c, np, f.scw, text) || !read_run(c, nr, f.fyw_xs, coef) ||
        !read_run(c, np, f.scw_xs, coef))
        return false;
    f.fyw_count = std::min(nr, kFcsSideMax);
    f.scw_count = std::min(np, kFcsSideMax);
    return c.real(f.heat) && c.text(f.condition) && c.real(f.speed) && c.real(f.balance) && c.text(f.mode) &&
           c.text(f.type) && c.text(f.extra[0]) && c.text(f.extra[1]) && c.text(f.extra[2]);
}

bool yp_is_odd(const YAOPIN& y)
{
    if (y.mol_mass <= 0 || y.solubility < 0)
        return true;
    const YpPhase p = yp_phase(y.name);
    return (p == YpPhase::Solid || p == YpPhase::Liquid) && y.density <= 0;
}

bool fcs_is_odd(const FANGCHENGSHI& f)
{
    return f.speed <= 0 || f.balance < 0 || f.balance > 100;
}

// Tallies what a reader met, for its report.
struct ReadTally {
    int damaged = 0;
    size_t first_damage = 0;
    int odd = 0;
    size_t first_odd = 0;
    bool too_many = false;
    // Records that stand after the end marker (another program appended
    // them): the reader does not take them, so the file is damaged.
    int after_end = 0;
    size_t end_line = 0;
    // The file ends before its end marker, after a record began (`lines`
    // long): it was cut short. Its last record is cut (`last_cut`) where
    // the end of the file falls inside it, also inside its last line: the
    // writer ends every line with CR LF.
    bool ends_early = false;
    bool last_cut = false;
    size_t lines = 0;

    void note_damage(size_t line)
    {
        if (damaged++ == 0)
            first_damage = line;
    }
    void note_odd(size_t line)
    {
        if (odd++ == 0)
            first_odd = line;
    }
    void report(const LibTexts& t, const std::string& path, LibReport& rep) const
    {
        if (damaged > 0)
            rep.messages.push_back(std::string(t.damaged_file) + platform::ShownName(path) + "第" +
                                   std::to_string(first_damage + 1) + "行格式不正确，有" + std::to_string(damaged) +
                                   "条记录没有读入。");
        if (after_end > 0)
            rep.messages.push_back(std::string(t.damaged_file) + platform::ShownName(path) + "第" +
                                   std::to_string(end_line + 1) + "行的结束标记" + kEndMarker + "之后还有" +
                                   std::to_string(after_end) + "条记录没有读入。");
        if (ends_early)
            rep.messages.push_back(std::string(t.damaged_file) + platform::ShownName(path) + "在第" +
                                   std::to_string(lines) + "行就结束了，没有结束标记" + kEndMarker + "，文件不完整" +
                                   (last_cut ? t.last_cut : "。"));
        if (too_many)
            rep.messages.push_back(t.too_many);
        if (odd > 0)
            rep.messages.push_back(std::string(t.odd_head) + std::to_string(odd) + t.odd_mid +
                                   std::to_string(first_odd + 1) + t.odd_tail);
    }
    bool lost_records() const { return damaged > 0 || too_many || after_end > 0 || ends_early; }
};

// The reading loop shared by both libraries. `read` parses one record at
// the cursor and says whether its numbers are odd.
template <class T, int Cap, bool Named, class Read>
LibReport load_lib(RecordTable<T, Cap, Named>& table, bool& keep_backup, bool& unread, platform::KnownFile& file,
                   const std::string& path, const LibTexts& t, Read read)
{
    LibReport rep;
    table.clear();
    keep_backup = false;
    unread = false;
    std::string bytes;
    const platform::TextResult got = platform::ReadFileBytes(path, bytes);
    if (!got.ok()) {
        file.Remember(path, platform::StampOf(path));
        // Only a library that is not there at all may be written afresh.
        unread = got.problem != platform::FileProblem::Missing;
        rep.ok = false;
        rep.messages.push_back(t.cannot_open + platform::ShownName(path) + "\n" + got.reason + "。");
        return rep;
    }
    file.Remember(path, got.stamp);
    if (platform::LooksLikeUtf8(bytes)) {
        // Read as code page 936 it would give no record, or garbled ones.
        unread = true;
        rep.ok = false;
        rep.messages.push_back(std::string(t.damaged_file) + platform::ShownName(path) + t.other_code_page);
        return rep;
    }
    LineSource src(bytes);
    bool header_ok = true;
    if (src.size() > 0) {
        bool bad = false;
        const std::string_view head = src.line(0, &bad);
        header_ok = can_be_header(bad, head);
    }
    std::vector<std::unique_ptr<T>> recs;
    ReadTally tally;
    bool stray = false;     // a line between records that is not blank
    bool ended = false;     // at the end marker, or the table is full
    bool began = false;     // a record
    bool last_odd = false;  // the last record taken was noted odd
    size_t last_end = 0;    // the line after the last record taken
    size_t n = 1;           // line 0 is the header
    while (n < src.size()) {
        // Nothing before the line that may start a record is read again.
        src.forget_before(n);
        bool bad = false;
        const std::string_view line = src.line(n, &bad);
        if (is_marker(line, kEndMarker)) {
            ended = true;
            tally.end_line = n;
            for (size_t i = n + 1; i < src.size(); ++i) {
                src.forget_before(i);
                tally.after_end += is_marker(src.line(i), kRecordMarker);
            }
            break;
        }
        if (!is_marker(line, kRecordMarker)) {
            stray = stray || bad || !is_blank(line);
            ++n;
            continue;
        }
        if (recs.size() >= static_cast<size_t>(Cap)) {
            tally.too_many = true;
            ended = true;
            break;
        }
        // A damaged record is read past from the line after its marker.
        began = true;
        src.forget_before(n + 1);
        auto rec = std::make_unique<T>();
        RecordCursor c(src, n + 1);
        bool odd = false;
        if (read(c, *rec, odd)) {
            if (odd)
                tally.note_odd(n);
            last_odd = odd;
            recs.push_back(std::move(rec));
            n = last_end = c.pos();
        } else {
            const size_t next = next_marker(src, n + 1);
            if (c.fault_line() == src.size() && next == src.size())
                tally.last_cut = true; // the end of the file falls inside it
            else
                tally.note_damage(c.fault_line());
            n = next;
        }
    }
    if (began && !ended) {
        tally.ends_early = true;
        tally.lines = src.size();
        // The end of the file falls inside the last line of a record read
        // to it: that line may be cut, and its record is not taken.
        if (!tally.last_cut && !recs.empty() && last_end == src.size() && bytes.back() != '\n') {
            recs.pop_back();
            tally.last_cut = true;
            if (last_odd)
                --tally.odd;
        }
    }
    // Lines but no record: not an empty library but one that could not be
    // read at all, which a save must not replace. Only a header, blank
    // lines and the end marker make an empty library.
    const bool nothing_read = recs.empty() && (tally.lost_records() || stray || !header_ok);
    table.assign(std::move(recs));
    unread = nothing_read;
    keep_backup = tally.lost_records() && !nothing_read;
    tally.report(t, path, rep);
    if (nothing_read) {
        rep.ok = false;
        if (rep.messages.empty())
            rep.messages.push_back(std::string(t.damaged_file) + platform::ShownName(path) + t.nothing_read);
    }
    return rep;
}

std::string one_line(const std::string& value)
{
    std::string s = value;
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

double finite_or_zero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Writes the lines, keeping the old file as a backup under a free name first
// when the last read lost records, and remembers the file written in `file`.
// `record_starts` holds the first line of each record, `record_name` names
// record k for a message. A library that would be taken from its owner is
// saved only when the user agrees (not saved, with no message, otherwise):
// asked here, or, with `taking_asked`, by the caller already (whether it
// asked).
template <class NameOf>
LibReport write_lib(const platform::TextLines& out, const std::vector<size_t>& record_starts, NameOf record_name,
                    bool& keep_backup, bool unread, platform::KnownFile& file, const std::string& path,
                    const LibTexts& t, const bool* taking_asked)
{
    LibReport rep;
    const std::string shown = platform::ShownName(path);
    if (unread) {
        rep.ok = false;
        rep.messages.push_back(std::string(t.damaged_file) + shown + t.not_replaced);
        return rep;
    }
    std::string bytes;
    platform::TextResult r = out.ToBytes(bytes);
    if (!r.ok()) {
        rep.ok = false;
        std::string what;
        for (size_t i = 0; i < out.lines.size(); ++i) {
            std::string scratch;
            if (!platform::Utf8ToCp936(out.lines[i], scratch)) {
                const auto it = std::upper_bound(record_starts.begin(), record_starts.end(), i);
                if (it != record_starts.begin())
                    what = std::string("\n") + t.record_word + "“" +
                           record_name(static_cast<size_t>(it - record_starts.begin()) - 1) +
                           "”中有不能保存到文件里的字符。";
                break;
            }
        }
        rep.messages.push_back(t.cannot_save + shown + what);
        return rep;
    }
    // "不能保存药品库文件：<file>" and why, as the file layer says it.
    auto refused = [&](const std::string& written, const platform::TextResult& w) {
        rep.ok = false;
        rep.messages.push_back(t.cannot_save + shown + "\n" + platform::RefusalReason(written, w) + "。");
        return rep;
    };
    bool asked = taking_asked && *taking_asked;
    if (!taking_asked && !platform::MayTakeFile(path, asked)) {
        rep.ok = false; // "否": the library stays its owner's
        return rep;
    }
    if (keep_backup) {
        std::string old, kept;
        if (platform::ReadFileBytes(path, old).ok()) {
            const platform::TextResult w = platform::WriteBackup(path, old, kept);
            if (!w.ok()) {
                // The backup is what could not be written, not the library.
                rep.ok = false;
                rep.messages.push_back(t.backup_failed + platform::ShownName(kept.empty() ? path : kept) + "\n" +
                                       w.reason + "。\n" + t.backup_stop);
                return rep;
            }
            rep.notes.push_back(t.backup_kept + platform::ShownName(kept));
            if (const std::string left = platform::OwnerChangeText(w); !left.empty())
                rep.notes.push_back(left); // a second name the backup could not shed
        }
    }
    const platform::TextResult w = platform::WriteFileAtomically(path, bytes);
    if (w.status == platform::TextStatus::Moved) {
        rep.ok = false;
        rep.moved = true;
        return rep;
    }
    if (!w.ok())
        return refused(path, w);
    file.Remember(path, w.stamp);
    if (const std::string given = platform::OwnerChangeText(w, asked); !given.empty())
        rep.notes.push_back(given); // a colleague's library is the saver's now
    keep_backup = false;
    return rep;
}

} // namespace

int find_yp(const ChemLibrary& lib, std::string_view name)
{
    return lib.allyp.find(name);
}

std::string lib_path(const std::string& app_dir, const char* rel)
{
    if (app_dir.empty())
        return rel;
    if (app_dir.back() == '/')
        return app_dir + rel;
    return app_dir + "/" + rel;
}

LibReport load_yp_lib(ChemLibrary& lib, const std::string& path)
{
    ++lib.revision;
    return load_lib(lib.allyp, lib.yp_keep_backup, lib.yp_unread, lib.yp_file, path, kYpTexts,
                    [](RecordCursor& c, YAOPIN& y, bool& odd) {
                        if (!read_yp_record(c, y))
                            return false;
                        odd = yp_is_odd(y);
                        return true;
                    });
}

LibReport load_fcs_lib(ChemLibrary& lib, const std::string& path)
{
    ++lib.revision;
    return load_lib(lib.allfcs, lib.fcs_keep_backup, lib.fcs_unread, lib.fcs_file, path, kFcsTexts,
                    [](RecordCursor& c, FANGCHENGSHI& f, bool& odd) {
                        if (!read_fcs_record(c, f, odd))
                            return false;
                        odd = odd || fcs_is_odd(f);
                        return true;
                    });
}

namespace {

std::string_view trimmed(std::string_view s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// One line of the colour strengths: a name, blanks, a concentration.
bool read_strength_line(std::string_view line, std::string_view& name, double& full)
{
    const size_t gap = line.find_last_of(" \t");
    if (gap == std::string_view::npos)
        return false;
    name = trimmed(line.substr(0, gap));
    const std::optional<double> v = platform::ParseReal(line.substr(gap + 1));
    if (name.empty() || !v || !std::isfinite(*v) || *v < kLeastColorFull || *v > kMostColorFull)
        return false;
    full = *v;
    return true;
}

} // namespace

LibReport load_color_strengths(ChemLibrary& lib, const std::string& path)
{
    ++lib.revision;
    lib.strengths.full.clear();
    LibReport rep;
    std::string bytes;
    if (const platform::TextResult read = platform::ReadFileBytes(path, bytes); !read.ok()) {
        // Without the file every solute shows its colour as it always has;
        // one that is there but cannot be read is said. Neither keeps the
        // libraries from being used.
        if (read.problem != platform::FileProblem::Missing)
            rep.messages.push_back("不能打开药品颜色浓度文件：" + platform::ShownName(path) + "\n" + read.reason + "。");
        return rep;
    }
    LineSource src(bytes);
    int damaged = 0;
    size_t first_damage = 0;
    for (size_t n = 0; n < src.size(); ++n) {
        src.forget_before(n);
        bool bad = false;
        const std::string_view line = trimmed(src.line(n, &bad));
        if (!bad && (line.empty() || line.substr(0, 2) == "//"))
            continue;
        std::string_view name;
        double full = 0;
        if (bad || !read_strength_line(line, name, full)) {
            if (damaged++ == 0)
                first_damage = n;
            continue;
        }
        lib.strengths.full.try_emplace(std::string(name), full);
    }
    if (damaged > 0)
        rep.messages.push_back("药品颜色浓度文件" + platform::ShownName(path) + "第" + std::to_string(first_damage + 1) +
                               "行格式不正确，有" + std::to_string(damaged) + "行没有读入。");
    return rep;
}

bool normalise_yp_name(std::string& name)
{
    // Examined from the last byte back to the second; the first is never
    // looked at. Blanks after the suffix are cut, the ")" ends the scan, any
    // other byte before it is a fault. Without a ")" the name stays whole.
    bool fault = false;
    size_t cut = name.size();
    for (size_t i = name.size(); i-- > 1;) {
        const char c = name[i];
        if (c == ' ') {
            cut = i;
        } else if (c == ')') {
            name.resize(cut);
            return !fault;
        } else {
            fault = true;
        }
    }
    return !fault;
}

void normalise_yp(YAOPIN& y)
{
    y.mol_mass = finite_or_zero(y.mol_mass);
    y.valence = finite_or_zero(y.valence);
    y.density = finite_or_zero(y.density);
    y.solubility = finite_or_zero(y.solubility);
    switch (yp_phase(y.name)) {
    case YpPhase::Solid:
        y.state = "固体";
        if (y.density < 0.001)
            y.density = 1.0;
        break;
    case YpPhase::Liquid:
        y.state = "液体";
        if (y.density < 0.001)
            y.density = 1.0;
        break;
    case YpPhase::Gas:
        y.state = "气体";
        if (y.density < 0.00001)
            y.density = 0.0013;
        break;
    case YpPhase::Dissolved:
        y.state = "溶解";
        y.density = 0;
        break;
    case YpPhase::Ion:
        y.state = "离子";
        y.density = 0;
        break;
    case YpPhase::Other:
        break;
    }
    y.state2 = y.state;
    y.spare_real = {100, 1000};
}

void normalise_fcs(FANGCHENGSHI& f, int position)
{
    if (f.mode != kModeReversible)
        f.mode = kModeOneWay;
    if (f.type != kTypeIonic && f.type != kTypeExtended)
        f.type = kTypeOrdinary;
    f.name = "方程式" + std::to_string(position);
    f.fyw_count = side_count(f.fyw_count);
    f.scw_count = side_count(f.scw_count);
    f.heat = finite_or_zero(f.heat);
    f.speed = finite_or_zero(f.speed);
    f.balance = finite_or_zero(f.balance);
    bool ionic = false;
    for (int j = 0; j < f.fyw_count; ++j)
        ionic = ionic || yp_phase(f.fyw[static_cast<size_t>(j)]) == YpPhase::Ion;
    for (int j = 0; j < f.scw_count; ++j)
        ionic = ionic || yp_phase(f.scw[static_cast<size_t>(j)]) == YpPhase::Ion;
    if (ionic)
        f.type = kTypeIonic;
}

LibReport save_yp_lib(ChemLibrary& lib, const std::string& path, const bool* taking_asked)
{
    std::vector<std::string> name_faults;
    platform::TextLines out;
    std::vector<size_t> starts;
    out.lines.reserve(static_cast<size_t>(lib.allyp.count()) * 13 + 2);
    out.Add(kYpLibHeader);
    for (YAOPIN& y : lib.allyp) {
        // A line break inside the name is written as a blank; the name is
        // checked as it will read back.
        y.name = one_line(y.name);
        if (!normalise_yp_name(y.name))
            name_faults.push_back(kMsgBadReagentName);
        normalise_yp(y);
        starts.push_back(out.lines.size());
        out.Add(kRecordMarker);
        out.Add(one_line(y.key_name));
        out.Add(one_line(y.name));
        out.Add(FormatReal(y.mol_mass));
        out.Add(FormatReal(y.valence));
        out.Add(one_line(y.state));
        out.Add(one_line(y.state2));
        out.Add(FormatInt(y.color));
        out.Add(FormatReal(y.density));
        out.Add(FormatReal(y.spare_real[0]));
        out.Add(FormatReal(y.spare_real[1]));
        out.Add(one_line(y.remark));
        out.Add(FormatReal(y.solubility));
    }
    out.Add(kEndMarker);
    lib.allyp.reindex(); // the name check may have changed names
    LibReport rep = write_lib(out, starts, [&lib](size_t k) { return lib.allyp[static_cast<int>(k)].name; },
                              lib.yp_keep_backup, lib.yp_unread, lib.yp_file, path, kYpTexts, taking_asked);
    rep.messages.insert(rep.messages.begin(), name_faults.begin(), name_faults.end());
    return rep;
}

LibReport save_fcs_lib(ChemLibrary& lib, const std::string& path, const bool* taking_asked)
{
    platform::TextLines out;
    std::vector<size_t> starts;
    out.Add(kFcsLibHeader);
    int position = 0;
    for (FANGCHENGSHI& f : lib.allfcs) {
        normalise_fcs(f, position++);
        starts.push_back(out.lines.size());
        out.Add(kRecordMarker);
        out.Add(f.name);
        out.Add(FormatInt(f.fyw_count));
        out.Add(FormatInt(f.scw_count));
        for (int j = 0; j < f.fyw_count; ++j)
            out.Add(one_line(f.fyw[static_cast<size_t>(j)]));
        for (int j = 0; j < f.scw_count; ++j)
            out.Add(one_line(f.scw[static_cast<size_t>(j)]));
        for (int j = 0; j < f.fyw_count; ++j)
            out.Add(FormatInt(f.fyw_xs[static_cast<size_t>(j)]));
        for (int j = 0; j < f.scw_count; ++j)
            out.Add(FormatInt(f.scw_xs[static_cast<size_t>(j)]));
        out.Add(FormatReal(f.heat));
        out.Add(one_line(f.condition));
        out.Add(FormatReal(f.speed));
        out.Add(FormatReal(f.balance));
        out.Add(f.mode);
        out.Add(f.type);
        for (const std::string& e : f.extra)
            out.Add(one_line(e));
    }
    out.Add(kEndMarker);
    LibReport rep = write_lib(out, starts, [&lib](size_t k) { return lib.allfcs[static_cast<int>(k)].name; },
                              lib.fcs_keep_backup, lib.fcs_unread, lib.fcs_file, path, kFcsTexts, taking_asked);
    return rep;
}

} // namespace tesmora::lab
