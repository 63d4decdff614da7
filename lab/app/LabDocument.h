// The document state of the laboratory window and its two operations,
// save_file and open_file, with the run snapshot built on them. No widgets:
// the window owns one LabDocument next to its Laboratory and shows what it
// reports through the platform's message sink.
//
//   save_file(path, 0)  the experiment into doc_lines (the in-memory copy:
//                       run snapshot, browse-open backup, picture-set reload)
//   save_file(path, 1)  the same, then doc_lines to the file, through a
//                       temporary file renamed over it
//   open_file(path, 0)  rebuilds the experiment from doc_lines
//   open_file(path, 1)  the same from the file; doc_lines becomes its text
//
// open_file replaces the experiment whole, as clear_lab followed by reading
// would, so callers need not clear first. It reads into a scratch experiment
// and commits only a complete, good document: a refused or failed open
// changes nothing, neither the experiment nor doc_lines nor doc_path. After
// a commit it calls the pictures hook (set_rq_bitmap, then
// set_rq_buble_and_deposit) and sets the moving-layer mark of every object.
// Recomputing amounts, links and the canvas (prepar) stays the caller's.
//
// doc_path is the commands' business: neither operation changes it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lab/app/ExperimentDocument.h"
#include "lab/sim/Experiment.h"
#include "platform/FileStamp.h"

namespace tesmora::lab {

// What the drawing layer does after a document is read: load every object's
// pictures for its kind, variant, tilt and the current picture set, then give
// every open vessel its bubble and precipitate systems.
class DocumentPictures {
public:
    virtual ~DocumentPictures() = default;
    virtual void set_rq_bitmap(Laboratory& lab) = 0;
    virtual void set_rq_buble_and_deposit(Laboratory& lab) = 0;
};

// Whether an operation shows its failure in a message box itself.
enum class DocMessages { Show, Silent };

// What restore_run_snapshot leaves: the snapshot still held (a run that
// starts again) or released (stop).
enum class SnapshotAfter { KeepHeld, Release };

class LabDocument {
public:
    // `pictures` may be null (no pictures are loaded then).
    explicit LabDocument(Laboratory& lab, DocumentPictures* pictures = nullptr);

    std::vector<std::string> doc_lines; // the last document written or read
    std::string doc_path;               // the current document, "" while untitled
    // The file this document was last read from or saved to, as it was
    // then: a save over it asks first when another window or program saved
    // it meanwhile.
    platform::KnownFile disk_file;
    int32_t snapshot_held = 0;          // 1 while doc_lines holds a run's snapshot
    // The window's moving-layer marks, one per object slot; open_file sets
    // the first myrq_count entries to 1. May be left empty.
    std::span<uint8_t> rq_marks;

    void set_pictures(DocumentPictures* pictures) { pictures_ = pictures; }

    // Writes the experiment into doc_lines; with mode 1 also to `path`. A
    // failed file save keeps the old file, says why (naming a text that code
    // page 936 cannot hold, or a value the reader would refuse) and leaves
    // doc_lines holding the document. When `path` is the file last read or
    // saved here and another window or program saved it since, the user is
    // asked first; "否" keeps that file and fails (CannotSave, nothing more
    // shown). A name chosen in the save dialog is given with `chosen`, what
    // the dialog found there (platform::ChosenFile): a file another window
    // or program saved or made there since is asked about the same way.
    // With mode 0 the result says whether doc_lines can be read back
    // (nothing is shown).
    DocResult save_file(const std::string& path, int mode, DocMessages messages = DocMessages::Show,
                        const platform::KnownFile* chosen = nullptr);

    // Rebuilds the experiment from doc_lines (mode 0) or from the file at
    // `path` (mode 1). Messages: "不能打开这个版本的文件。" for a header it
    // does not know, "实验文件已损坏，不能打开：" with the file and line for a
    // damaged document, "不能打开实验文件：" for a file it cannot read, with a
    // second line for one that is no regular file or larger than 64 MB.
    DocResult open_file(const std::string& path, int mode, DocMessages messages = DocMessages::Show);

    // open_file(path, 1) in two halves, for a caller that must do something
    // between reading and replacing (stop a run): the file read and checked
    // into `read` (nothing else changes; a failure says why), then the
    // experiment replaced by it, with doc_lines its text.
    struct ReadAside {
        std::unique_ptr<Experiment> exp;
        std::vector<std::string> lines;
        platform::KnownFile file; // the file as it was read
    };
    DocResult read_file_aside(const std::string& path, ReadAside& read, DocMessages messages = DocMessages::Show);
    void replace_with(ReadAside&& read);

    // The document as file bytes (code page 936, CR LF), written into
    // doc_lines first like save_file(path, 0): what compiled experiments and
    // web courseware embed.
    DocResult document_bytes(std::string& bytes, DocMessages messages = DocMessages::Show);

    // --- Run snapshot -----------------------------------------------------
    // Run: restore_run_snapshot(KeepHeld) (a run already going starts over),
    // reset the run accumulators, prepar, take_run_snapshot(), then the
    // species and inert gas that a run adds. Stop: restore_run_snapshot(
    // Release), prepar. The window saves and puts back its selection around
    // a restore.

    // The experiment into doc_lines; snapshot_held := 1.
    DocResult take_run_snapshot();

    // Whether the experiment as it stands would read back from a snapshot;
    // when not, says "不能运行实验：" and the value (doc_lines is kept).
    DocResult check_run_snapshot(DocMessages messages = DocMessages::Show);

    // When a snapshot is held: the experiment as it was when the run started,
    // read back from doc_lines, except that every object whose smart_fcs is 1
    // keeps the equation list it has now (the equations it found during the
    // run), matched by name. A restore that cannot read the snapshot changes
    // nothing and says so. With Release, snapshot_held becomes 0 in any case.
    // Nothing is done when no snapshot is held.
    DocResult restore_run_snapshot(SnapshotAfter after);

private:
    DocResult commit(const std::vector<std::string>& lines, const std::string& source, DocMessages messages);
    void install(Experiment&& exp);
    std::string source_name(const std::string& path) const;

    Laboratory& lab_;
    DocumentPictures* pictures_;
};

// The equations that objects found by themselves during a run, carried from
// the running experiment into the one restored from the run's snapshot:
// every restored object whose smart_fcs is 1 takes the equation list of the
// first running object of its name (when there is one); the others keep the
// snapshot's list. The lists move, since the running experiment is about to
// be dropped; this is what keep_rq_fcs and restore_rq_fcs do around a
// reload, without copying 50 equations of every object twice.
void carry_found_equations(Experiment& run, Experiment& restored);

// The largest document open_file reads.
inline constexpr uint64_t kDocMaxBytes = 64ull * 1024 * 1024;
inline constexpr const char* kMsgDocNotRegular = "它不是一个普通的文件。";
inline constexpr const char* kMsgDocTooLarge = "文件大于64 MB，不是一个实验文件。";
inline constexpr const char* kMsgCannotRun = "不能运行实验：";
// The detail of a save the user declined: another window's save was kept.
inline constexpr const char* kDocKeptOtherSave = "另一个窗口或程序保存的内容保留，没有替换";
inline constexpr const char* kDocKeptOwner = "文件仍属于原来的用户，没有替换";

} // namespace tesmora::lab
