// The tests' other user: a program the tests start (as root) that first
// takes the ids and groups of the user it is told to act as, then does one
// save as that user, as the programs do it, and prints what came of it.
//
//   other_user UID GID GROUP,GROUP... ANSWERS ACTION ARGUMENT...
//
// ANSWERS are the answers to the questions the save asks, in order ("yes",
// "no", comma-separated; "-" for none). "hold" holds the question open: the
// helper prints "asking" at once and answers "yes" once a line comes on its
// standard input (or it ends). The actions:
//   write PATH TEXT, write-together PATH TEXT: the file layer's two writers;
//       prints "ok" and each owner change, or why the save failed.
//   flock PATH: holds an exclusive flock of PATH opened for reading only,
//       as "flock -x PATH" does: prints "locked" once it has it, and lets go
//       once a line comes on its standard input (or it ends).
//   take PATH: whether a save of PATH would ask before it takes the file
//       from its owner ("asked, " first when it did), and whether it may go
//       ahead ("may save" or "may not save").
//   lock PATH WAIT_MS TEXT: a save of the file layer that holds the lock a
//       save of PATH takes, waiting at most WAIT_MS for it: prints "locked"
//       once it has it, then, once a line comes on its standard input (or it
//       ends), writes TEXT into PATH and prints what came of it as "write"
//       does. When it cannot have the lock, prints why and writes nothing.
//   model PATH: molforge's document commands read the model and save it;
//   model-window PATH: the same through molforge's window model;
//   experiment PATH: reactbench reads the experiment and saves it;
//   reagents PROGRAM_FOLDER: reactbench reads its libraries, and the reagent
//       editor saves its library.
//   Each prints "saved" or "not saved", then every message the save showed
//   ("|info:", "|error:" or "|ask:" and its text).
// A user it cannot become prints "<cannot act as the user>".
#include "builder/DocumentCommands.h"
#include "builder/MainWindowModel.h"
#include "lab/app/LabDocument.h"
#include "lab/library/YpEditRules.h"
#include "lab/sim/Experiment.h"
#include "platform/FileWrite.h"
#include "platform/Messages.h"
#include "platform/SaveLock.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tesmora;

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    return parts;
}

bool BecomeUser(const char* uid, const char* gid, const char* groups)
{
    std::vector<gid_t> list;
    for (const std::string& g : Split(groups))
        list.push_back(static_cast<gid_t>(std::stoul(g)));
    const gid_t group = static_cast<gid_t>(std::stoul(gid));
    const uid_t user = static_cast<uid_t>(std::stoul(uid));
    return ::setgroups(list.size(), list.data()) == 0 && ::setresgid(group, group, group) == 0 &&
           ::setresuid(user, user, user) == 0 && ::geteuid() == user;
}

// Waits until a line comes on the standard input, or it ends.
void WaitForALine()
{
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

// The answer "hold" in the answers of the recording sink below.
constexpr int kHold = -1;

// Records every message; a question whose answer is kHold is held open
// until a line comes on the standard input, then answered "是".
class HoldingSink final : public platform::RecordingMessageSink {
protected:
    int ShowQuestion(const std::string& text, const std::string& caption, platform::AskButtons buttons) override
    {
        if (answers.empty() || answers.front() != kHold)
            return RecordingMessageSink::ShowQuestion(text, caption, buttons);
        answers.front() = platform::Answer::Yes;
        std::fputs("asking\n", stdout);
        std::fflush(stdout);
        WaitForALine();
        return RecordingMessageSink::ShowQuestion(text, caption, buttons);
    }
};

std::string Written(const platform::TextResult& r)
{
    if (!r.ok())
        return r.reason;
    std::string out = "ok";
    for (const platform::OwnerChange& c : r.owner_changes)
        out += " " + c.path + " " + std::to_string(c.owner) + ":" + std::to_string(c.group) + "->" +
               std::to_string(c.new_owner) + ":" + std::to_string(c.new_group);
    return out;
}

bool SaveModel(const std::string& path)
{
    ModelDocument doc;
    std::string current, caption;
    int edits = 0;
    builder::DocumentCommands commands(doc, {current, caption, edits}, "");
    return commands.ReadFile(path, true) && commands.SaveTo(path);
}

bool SaveModelThroughWindow(const std::string& path)
{
    builder::MainWindowModel model(800, 600);
    return model.LoadModelFile(path) && model.SaveDocument(path);
}

bool SaveExperiment(const std::string& path)
{
    auto lab = std::make_unique<lab::Laboratory>();
    lab::LabDocument doc(*lab);
    return doc.open_file(path, 1).ok() && doc.save_file(path, 1).ok();
}

bool SaveReagents(const std::string& folder)
{
    auto lab = std::make_unique<lab::Laboratory>();
    lab->app_dir = folder;
    if (!lab::load_libraries(*lab).empty())
        return false;
    lab::YpEditRules editor{*lab};
    editor.FormShow("");
    return editor.BitBtn1Click();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7)
        return 2;
    if (!BecomeUser(argv[1], argv[2], argv[3])) {
        std::fputs("<cannot act as the user>", stdout);
        return 0;
    }
    HoldingSink sink;
    platform::ScopedMessageSink scoped(sink);
    if (std::string(argv[4]) != "-")
        for (const std::string& a : Split(argv[4]))
            sink.answers.push_back(a == "yes" ? platform::Answer::Yes : a == "hold" ? kHold : platform::Answer::No);
    const std::string action = argv[5], arg = argv[6];
    std::string out;
    if (action == "write" || action == "write-together") {
        if (argc < 8)
            return 2;
        const std::string text = argv[7];
        out = Written(action == "write" ? platform::WriteFileAtomically(arg, text)
                                        : platform::WriteFilesTogether({{arg, text}}));
    } else if (action == "lock") {
        if (argc < 9)
            return 2;
        platform::SaveLock lock(arg, std::chrono::milliseconds(std::stol(argv[7])));
        if (!lock.ok()) {
            out = lock.why();
        } else {
            std::fputs("locked\n", stdout);
            std::fflush(stdout);
            WaitForALine();
            out = Written(platform::WriteFileAtomically(arg, argv[8]));
        }
    } else if (action == "flock") {
        const int fd = ::open(arg.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return 1;
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        WaitForALine();
        ::close(fd);
    } else if (action == "take") {
        bool asked = false;
        const bool may = platform::MayTakeFile(arg, asked);
        out = std::string(asked ? "asked, " : "") + (may ? "may save" : "may not save");
    } else {
        bool saved = false;
        if (action == "model")
            saved = SaveModel(arg);
        else if (action == "model-window")
            saved = SaveModelThroughWindow(arg);
        else if (action == "experiment")
            saved = SaveExperiment(arg);
        else if (action == "reagents")
            saved = SaveReagents(arg);
        else
            return 2;
        out = saved ? "saved" : "not saved";
        using Kind = platform::RecordingMessageSink::Kind;
        for (const auto& e : sink.entries)
            out += std::string(e.kind == Kind::Info ? "|info:" : e.kind == Kind::Error ? "|error:" : "|ask:") + e.text;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
