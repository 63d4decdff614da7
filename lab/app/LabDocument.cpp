/*
 * Moves an experiment between the live Laboratory, the text lines in doc_lines and a file on disk.
 * Saving turns the experiment into doc_lines, those into bytes, and replaces the file while
 * holding a lock. Loading parses into a scratch Experiment, and install swaps it in only after a
 * complete parse, so a failed load leaves the live one alone. The run snapshot has no storage of
 * its own: it is doc_lines with snapshot_held set to 1.
 */
#include "lab/app/LabDocument.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Messages.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/SaveLock.h"

namespace tesmora::lab {

namespace {

void show(const DocResult& r, DocMessages messages)
{
    if (!r.ok() && messages == DocMessages::Show)
        platform::CurrentMessageSink().Error(r.message, "");
}

} // namespace

LabDocument::LabDocument(Laboratory& lab, DocumentPictures* pictures) : lab_(lab), pictures_(pictures) {}

// Callers pass "" when the text comes from memory; the name then falls back to doc_path, and to
// kUntitledDocName when that is empty too.
std::string LabDocument::source_name(const std::string& path) const
{
    if (!path.empty())
        return path;
    return doc_path.empty() ? std::string(kUntitledDocName) : doc_path;
}

DocResult LabDocument::save_file(const std::string& path, int mode, DocMessages messages,
                                 const platform::KnownFile* chosen)
{
    DocResult r = experiment_lines(lab_.exp, doc_lines);
    if (mode != 1)
        return r;
    std::string bytes;
    if (r.ok())
        r = lab::document_bytes(doc_lines, bytes);
    bool taking_asked = false;
    if (r.ok() && !platform::MayTakeFile(path, taking_asked)) {
        // The file stays its owner's; this document is not written.
        r.status = DocStatus::CannotSave;
        r.detail = platform::ShownName(path) + "：" + kDocKeptOwner;
        return r;
    }
    // No other save of the file lands between the look at it and the rename.
    std::optional<platform::SaveLock> lock;
    // Stays empty when the write was not carried out. Once filled, it holds the write's own
    // result, which may still be a failure.
    std::optional<platform::TextResult> written;
    if (r.ok()) {
        lock.emplace(path);
        // What the save dialog found, when given, takes the place of disk_file as the expected
        // state of the target.
        written = platform::WriteIfMayReplace(chosen ? *chosen : disk_file, path, *lock,
                                              [&] { return platform::WriteFileAtomically(path, bytes); });
        // Tested before `written`, which could be empty for want of a lock too; the other order
        // would report that as a declined replacement.
        if (!lock->ok()) {
            // The file was locked all the while, or no lock could be had; or
            // the user chose not to save over a lock he could not wait out.
            r.status = DocStatus::CannotSave;
            r.detail = platform::ShownName(path) + "：" + lock->why();
            r.message = lock->why();
            // With no reason to tell, the function returns without a box. Otherwise the failed
            // status skips the write result below and reaches the last block, which builds and
            // shows the message.
            if (lock->why().empty())
                return r;
        } else if (!written) {
            // The other window's save stays; this document is not written.
            r.status = DocStatus::CannotSave;
            r.detail = platform::ShownName(path) + "：" + kDocKeptOtherSave;
            return r;
        }
    }
    if (r.ok()) {
        const platform::TextResult& w = *written;
        // A message box waits for the user, and a lock held that long would keep other saves of
        // this path waiting.
        lock.reset(); // before anything is shown
        if (w.ok()) {
            // Remembered only after a successful write, so the next save compares the file with
            // this save and not with an older state.
            disk_file.Remember(path, w.stamp);
            if (messages == DocMessages::Show)
                platform::SayOwnerChange(w, taking_asked); // its group changed too
        } else {
            r.status = DocStatus::CannotSave;
            r.detail = w.detail;
            // Why, as the file layer says it for every save ("文件是只读的",
            // "无法写入：磁盘空间不足").
            r.message = platform::RefusalReason(path, w) + "。";
        }
    }
    if (!r.ok()) {
        // "不能保存实验文件：<file>" and why: the file's fault, or the text
        // that cannot be kept.
        r.message = kMsgCannotSaveDoc + platform::ShownName(path) + (r.message.empty() ? "" : "\n" + r.message);
        show(r, messages);
    }
    return r;
}

DocResult LabDocument::open_file(const std::string& path, int mode, DocMessages messages)
{
    if (mode != 1)
        return commit(doc_lines, source_name(""), messages);
    ReadAside read;
    DocResult r = read_file_aside(path, read, messages);
    if (r.ok())
        replace_with(std::move(read));
    return r;
}

// Everything is built in locals and handed to `read` only at the end, so a failure at any step
// leaves `read` as the caller passed it.
DocResult LabDocument::read_file_aside(const std::string& path, ReadAside& read, DocMessages messages)
{
    std::string bytes;
    const platform::TextResult got = platform::ReadFileBytes(path, bytes, kDocMaxBytes);
    if (!got.ok()) {
        DocResult r;
        r.status = DocStatus::CannotRead;
        r.message = kMsgCannotOpenDoc + platform::ShownName(path);
        if (got.problem == platform::FileProblem::NotRegular)
            r.message += std::string("\n") + kMsgDocNotRegular;
        else if (got.problem == platform::FileProblem::TooLarge)
            r.message += std::string("\n") + kMsgDocTooLarge;
        else if (got.problem == platform::FileProblem::CannotOpen)
            r.message += "\n" + got.reason + "。";
        r.detail = got.detail;
        show(r, messages);
        return r;
    }
    // What interrupted saves of this document left beside it goes now.
    platform::RemoveStaleSaveTemporaries(path);
    std::vector<std::string> lines;
    auto scratch = std::make_unique<Experiment>();
    clear_lab(*scratch, lab_.annotation_font);
    DocResult r = read_experiment_bytes(bytes, *scratch, path, lines);
    if (!r.ok()) {
        show(r, messages);
        return r;
    }
    read.exp = std::move(scratch);
    read.lines = std::move(lines);
    read.file.Remember(path, got.stamp);
    return r;
}

void LabDocument::replace_with(ReadAside&& read)
{
    if (!read.exp)
        return;
    install(std::move(*read.exp));
    // Makes a second call with the same object return at the check above instead of installing a
    // moved-from experiment.
    read.exp.reset();
    doc_lines = std::move(read.lines);
    // Set here and not while reading, so a caller that drops what it read still has disk_file
    // describing the document it kept.
    disk_file = read.file;
}

DocResult LabDocument::commit(const std::vector<std::string>& lines, const std::string& source, DocMessages messages)
{
    auto scratch = std::make_unique<Experiment>();
    clear_lab(*scratch, lab_.annotation_font);
    DocResult r = read_experiment_lines(lines, *scratch, source);
    if (!r.ok()) {
        show(r, messages);
        return r;
    }
    install(std::move(*scratch));
    return r;
}

// The order matters: clearing after the assignment would wipe the new experiment, and the pictures
// hooks work on lab_, so they must find the new objects in it.
void LabDocument::install(Experiment&& exp)
{
    // What clearing the laboratory does beyond the experiment happens too.
    clear_lab(lab_);
    lab_.exp = std::move(exp);
    if (pictures_) {
        pictures_->set_rq_bitmap(lab_);
        pictures_->set_rq_buble_and_deposit(lab_);
    }
    // The shorter of the two bounds the loop: 4 objects with 10 marks set the first 4 and leave 6
    // as they were, and an empty span sets none.
    const size_t marks = std::min(rq_marks.size(), static_cast<size_t>(lab_.exp.myrq_count()));
    for (size_t i = 0; i < marks; ++i)
        rq_marks[i] = 1;
}

DocResult LabDocument::document_bytes(std::string& bytes, DocMessages messages)
{
    bytes.clear();
    DocResult r = experiment_lines(lab_.exp, doc_lines);
    // The qualifier is needed because the member of the same name hides the free function here.
    if (r.ok())
        r = lab::document_bytes(doc_lines, bytes);
    if (!r.ok()) {
        r.message = kMsgCannotSaveDoc + platform::ShownName(source_name("")) + "\n" + r.message;
        show(r, messages);
    }
    return r;
}

DocResult LabDocument::take_run_snapshot()
{
    // Mode 0 returns before the path is used, so an empty one will do, and nothing is shown.
    DocResult r = save_file("", 0);
    snapshot_held = 1;
    return r;
}

DocResult LabDocument::check_run_snapshot(DocMessages messages)
{
    // A local list, because doc_lines may be holding the snapshot of a run.
    std::vector<std::string> lines;
    DocResult r = experiment_lines(lab_.exp, lines);
    if (!r.ok()) {
        r.message = kMsgCannotRun + r.message;
        show(r, messages);
    }
    return r;
}

DocResult LabDocument::restore_run_snapshot(SnapshotAfter after)
{
    if (snapshot_held != 1)
        return {};
    // Dropped before the parse, so the early return on a failed restore cannot leave it set.
    if (after == SnapshotAfter::Release)
        snapshot_held = 0;
    auto scratch = std::make_unique<Experiment>();
    clear_lab(*scratch, lab_.annotation_font);
    DocResult r = read_experiment_lines(doc_lines, *scratch, source_name(""));
    if (!r.ok()) {
        show(r, DocMessages::Show);
        return r;
    }
    // Must come after the parse, since it moves lists out of the live experiment, and before
    // install, which clears that experiment.
    carry_found_equations(lab_.exp, *scratch);
    install(std::move(*scratch));
    return r;
}

// Example: the run has one object A at index 0 with 3 equations, and the restored document has
// smart objects A at 0 and 2. The first takes the 3 by move and moved_to[0] becomes 0; the second
// copies them from restored object 0, as the run's entries are already moved from.
void carry_found_equations(Experiment& run, Experiment& restored)
{
    // Documents may repeat a name: a list already moved to one restored
    // object is copied from there to the next.
    std::vector<int> moved_to(static_cast<size_t>(run.myrq_count()), -1);
    for (int k = 0; k < restored.myrq_count(); ++k) {
        RONGQI& r = restored.myrq[k];
        if (r.smart_fcs != 1)
            continue;
        const int i = find_rq(run, r.name);
        if (i < 0)
            continue;
        const int earlier = moved_to[static_cast<size_t>(i)];
        RONGQI& from = earlier < 0 ? run.myrq[i] : restored.myrq[earlier];
        const int n = equation_count(from.fcs_count);
        for (size_t e = 0; e < static_cast<size_t>(n); ++e)
            r.fcs[e] = earlier < 0 ? std::move(from.fcs[e]) : from.fcs[e];
        // Blanks what is left of a longer old list: with 2 equations carried over 5, entries 2 to
        // 4 are reset. This reads the old r.fcs_count, so it must run before the count is
        // replaced.
        for (size_t e = static_cast<size_t>(n); e < static_cast<size_t>(equation_count(r.fcs_count)); ++e)
            r.fcs[e] = FANGCHENGSHI{};
        r.fcs_count = from.fcs_count;
        changed_setting(r);
        moved_to[static_cast<size_t>(i)] = k;
    }
}

} // namespace tesmora::lab
