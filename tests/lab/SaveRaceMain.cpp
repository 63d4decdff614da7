// One of two programs that save the same file at the same time, round after
// round, as two reactbench windows whose users keep pressing 保存:
//
//   lab_save_race equations <program folder> <name> <rounds>
//     reads the equation library and in each round adds an equation of its
//     own (its reactant "<name>R<round>(固体)") and saves it. Every save must
//     go through without a question (the other window's equations are
//     merged in).
//
//   lab_save_race experiment <file> <name> <rounds>
//     reads the experiment and in each round writes the version "<name>:<round>"
//     into the description of its variable "v" and saves it. A save that
//     finds the other window's save asks; the answer 否 keeps that save, and
//     the window reads the file again. Each version written is printed as
//     "<version> <the version it was made from>".
//
//   lab_save_race new <folder> <name>
//     a window with a new experiment that, for each line on its standard
//     input, saves it under a name nobody has yet, chosen as in the save
//     dialog: "<folder>/new<round>.cem", round counted from 0. Between the
//     dialog and the save (the dialog closing) a few milliseconds pass. A
//     save that finds the other window's file asks; the answer 否 keeps it.
//     Prints "round <round>: saved", "kept" (asked, and the other's file
//     kept), or "found" (the dialog already found the other's file there, and
//     would have asked whether to replace it).
//
//   lab_save_race hold <file>
//     holds the lock a save of the file takes, as a save that takes long,
//     prints "held" once it has it, and lets go when its standard input
//     ends.
//
// Exits with 0 when every round went as said, else 1 with the reason on
// standard error.
#include "lab/app/LabDocument.h"
#include "lab/library/LibraryCommit.h"
#include "lab/sim/Library.h"
#include "platform/Messages.h"
#include "platform/SaveLock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>

using namespace tesmora;
using namespace tesmora::lab;

namespace {

int Fail(const std::string& why)
{
    std::cerr << why << "\n";
    return 1;
}

int Equations(const std::string& app_dir, const std::string& name, int rounds)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    Laboratory lab;
    lab.app_dir = app_dir;
    if (!load_fcs_lib(lab.lib, lib_path(app_dir, kFcsLibRelPath)).empty())
        return Fail("cannot read the library");
    for (int round = 0; round < rounds; ++round) {
        FcsTable work = lab.lib.allfcs.clone();
        auto f = std::make_unique<FANGCHENGSHI>();
        f->fyw_count = 1;
        f->fyw[0] = name + "R" + std::to_string(round) + "(固体)";
        f->fyw_xs[0] = 1;
        f->scw_count = 1;
        f->scw[0] = "H2O(液体)";
        f->scw_xs[0] = 1;
        f->speed = 1;
        f->mode = kModeOneWay;
        f->type = kTypeOrdinary;
        work.append(std::move(f));
        std::vector<int> origin(static_cast<size_t>(work.count()));
        std::iota(origin.begin(), origin.end(), 0);
        origin.back() = -1;
        sink.clear();
        if (!commit_fcs_table(lab, work, origin))
            return Fail("round " + std::to_string(round) + ": the save failed: " +
                        (sink.entries.empty() ? std::string() : sink.entries.front().text));
        for (const auto& e : sink.entries)
            if (e.kind != platform::RecordingMessageSink::Kind::Info)
                return Fail("round " + std::to_string(round) + ": " + e.text);
    }
    return 0;
}

std::string VersionOf(const Laboratory& lab)
{
    const int v = find_bl(lab.exp.allbl, "v");
    return v < 0 ? std::string("?") : lab.exp.allbl.items[static_cast<size_t>(v)].description;
}

int Experiments(const std::string& path, const std::string& name, int rounds)
{
    platform::RecordingMessageSink sink; // a question gets 否
    platform::ScopedMessageSink scoped(sink);
    Laboratory lab;
    LabDocument doc(lab);
    if (!doc.open_file(path, 1, DocMessages::Silent).ok())
        return Fail("cannot read the experiment");
    std::string from = VersionOf(lab);
    for (int round = 0; round < rounds; ++round) {
        const int v = find_bl(lab.exp.allbl, "v");
        if (v < 0)
            return Fail("no variable v");
        const std::string version = name + ":" + std::to_string(round);
        lab.exp.allbl.items[static_cast<size_t>(v)].description = version;
        const DocResult r = doc.save_file(path, 1, DocMessages::Silent);
        if (r.ok()) {
            std::printf("%s %s\n", version.c_str(), from.c_str());
            from = version;
            continue;
        }
        if (r.detail.find(kDocKeptOtherSave) == std::string::npos)
            return Fail("round " + std::to_string(round) + ": " + r.detail);
        // The other window saved: this one reads what it saved.
        if (!doc.open_file(path, 1, DocMessages::Silent).ok())
            return Fail("cannot read the experiment again");
        from = VersionOf(lab);
    }
    return 0;
}

int NewFiles(const std::string& folder, const std::string& name)
{
    platform::RecordingMessageSink sink; // a question gets 否
    platform::ScopedMessageSink scoped(sink);
    Laboratory lab;
    LabDocument doc(lab);
    bl v;
    v.name = "v";
    if (add_bl(lab.exp.allbl, v) < 0)
        return Fail("no variable v");
    std::mt19937 dice(static_cast<unsigned>(std::hash<std::string>{}(name)));
    for (int round = 0; std::getchar() != EOF; ++round) {
        lab.exp.allbl.items[static_cast<size_t>(find_bl(lab.exp.allbl, "v"))].description =
            name + ":" + std::to_string(round);
        const std::string path = folder + "/new" + std::to_string(round) + ".cem";
        const platform::KnownFile chosen = platform::ChosenFile(path);
        const char* came;
        if (platform::StampOf(path).exists) {
            came = "found";
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(dice() % 8000));
            sink.clear();
            const DocResult r = doc.save_file(path, 1, DocMessages::Silent, &chosen);
            if (!r.ok() && r.detail.find(kDocKeptOtherSave) == std::string::npos)
                return Fail("round " + std::to_string(round) + ": " + r.detail);
            came = r.ok() ? "saved" : "kept";
        }
        std::printf("round %d: %s\n", round, came);
        std::fflush(stdout);
    }
    return 0;
}

// Holds the lock of a save of `path` until the standard input ends.
int Hold(const std::string& path)
{
    platform::SaveLock lock(path);
    if (!lock.held())
        return Fail("cannot take the lock: " + lock.why());
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "hold")
        return Hold(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "new")
        return NewFiles(argv[2], argv[3]);
    if (argc != 5)
        return Fail("usage: lab_save_race equations|experiment <folder or file> <name> <rounds>");
    const std::string kind = argv[1];
    const int rounds = std::atoi(argv[4]);
    if (kind == "equations")
        return Equations(argv[2], argv[3], rounds);
    if (kind == "experiment")
        return Experiments(argv[2], argv[3], rounds);
    return Fail("unknown kind " + kind);
}
