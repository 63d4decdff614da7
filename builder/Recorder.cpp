/*
 * Runs a recording as a small state machine and, at its end, launches an external program. Start
 * prepares the folder and clears old frames, Tick writes one file per call, and a recording ends
 * through Stop or, on a bad frame, through Fail; both reset the state before they call the stopped
 * hook. Only Stop goes on to the command, which is trimmed, split into words, resolved to an
 * executable and started without a shell. Errors go to the current message sink.
 */
#include "builder/Recorder.h"
#include "platform/CodePage.h"

#include "modelfile/SuiteSettings.h"
#include "platform/Messages.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tesmora::builder {

namespace {

bool IsExecutableFile(const std::string& path)
{
    // The regular-file test is needed because a folder usually has its execute bit set too and
    // would pass access alone.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

bool DefaultStartDetached(const std::string& program, const std::vector<std::string>& args, const std::string& dir)
{
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list, QString::fromStdString(dir));
}

} // namespace

bool SplitCommandLine(std::string_view line, std::vector<std::string>& words, std::string& why)
{
    // Words are collected here and moved to the caller only on success, so a failed split leaves
    // `words` as it was.
    std::vector<std::string> out;
    std::string word;
    // Kept apart from word.empty() so that a quoted empty string still counts: a '' b gives three
    // words, the middle one empty.
    bool inWord = false;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) {
                out.push_back(std::move(word));
                // A moved-from string has no specified content, so it is cleared before the next
                // word is built in it.
                word.clear();
                inWord = false;
            }
            ++i;
        } else if (c == '\'') {
            const size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                why = "unterminated '";
                return false;
            }
            // Appends to the current word instead of starting one, so ab'c d'e becomes the single
            // word abc de.
            word.append(line.substr(i + 1, end - i - 1));
            inWord = true;
            i = end + 1;
        } else if (c == '"') {
            inWord = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // A backslash before another character is kept: inside double quotes \$ gives $,
                // while \x stays \x.
                if (d == '\\' && i + 1 < n && std::strchr("\"\\$`", line[i + 1]) != nullptr) {
                    word.push_back(line[i + 1]);
                    i += 2;
                    continue;
                }
                word.push_back(d);
                ++i;
            }
            if (!closed) {
                why = "unterminated \"";
                return false;
            }
        } else if (c == '\\') {
            if (i + 1 >= n) {
                why = "trailing \\";
                return false;
            }
            word.push_back(line[i + 1]);
            inWord = true;
            i += 2;
        } else {
            word.push_back(c);
            inWord = true;
            ++i;
        }
    }
    if (inWord)
        out.push_back(std::move(word));
    words = std::move(out);
    return true;
}

std::string ResolveProgram(const std::string& name, const std::string& baseDir)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos) {
        // A relative path is joined to baseDir as plain text, so baseDir must end with a slash;
        // the Recorder constructor sees to that.
        std::string path = name.front() == '/' ? name : baseDir + name;
        return IsExecutableFile(path) ? path : std::string();
    }
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The last entry sets colon to path.size(), so start becomes one more and the loop ends;
    // substr never gets a start beyond the end.
    while (start <= path.size()) {
        size_t colon = path.find(':', start);
        if (colon == std::string::npos)
            colon = path.size();
        std::string dir = path.substr(start, colon - start);
        // Only absolute PATH entries: an empty or relative entry would run
        // whatever lies in the current folder.
        if (!dir.empty() && dir.front() == '/') {
            if (dir.back() != '/')
                dir += '/';
            if (IsExecutableFile(dir + name))
                return dir + name;
        }
        start = colon + 1;
    }
    return {};
}

Recorder::Recorder(std::string programDir, RecorderHooks hooks)
    : programDir_(std::move(programDir)), hooks_(std::move(hooks))
{
    if (!programDir_.empty() && programDir_.back() != '/')
        programDir_ += '/';
    frameFolder_ = programDir_ + kFrameFolderName + "/";
}

std::string Recorder::FramePath(int n) const { return frameFolder_ + std::to_string(n) + ".bmp"; }

bool Recorder::Start()
{
    // A second Start must not reach the deletion below, which would remove the frames of the
    // running recording.
    if (recording_)
        return true;
    // The frames go to the program's own "picture" folder. It is made when
    // missing; a folder that cannot be made or written is reported now,
    // before any frame is due.
    const std::string folder = frameFolder_.substr(0, frameFolder_.size() - 1);
    struct stat st {};
    std::string reason;
    if (::stat(folder.c_str(), &st) != 0) {
        // EEXIST is no error: something may have made the name between stat and mkdir, and the
        // access test below still judges it.
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            reason = std::strerror(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        reason = std::strerror(ENOTDIR);
    }
    // Creating a file in a folder takes both write and search permission on it.
    if (reason.empty() && ::access(folder.c_str(), W_OK | X_OK) != 0)
        reason = std::strerror(errno);
    if (!reason.empty()) {
        platform::CurrentMessageSink().Error(
            std::string(kMsgFrameFolderNotWritable) + "\n" + platform::ShownName(folder) + ": " + reason, "");
        return false;
    }

    // The last recording's frames: 0, 1, 2, … until one cannot be deleted.
    for (int n = 0; n < std::numeric_limits<int>::max(); ++n) {
        // The first failure ends the loop, so with 0, 1 and 3 present, 0 and 1 are deleted and 3
        // stays.
        if (::unlink(FramePath(n).c_str()) != 0)
            break;
    }
    recording_ = true;
    frameNumber_ = 0;
    return true;
}

void Recorder::Fail(const std::string& text)
{
    // The state is reset first, so a hook that asks recording() already gets false.
    recording_ = false;
    frameNumber_ = 0;
    if (hooks_.stopped)
        hooks_.stopped();
    platform::CurrentMessageSink().Error(text, "");
}

void Recorder::Tick()
{
    if (!recording_)
        return;
    // Turning comes before the capture, so the very first frame already shows one extra step.
    if (hooks_.autoRotating && hooks_.autoRotating() && hooks_.rotateStep)
        hooks_.rotateStep();
    const RgbImage frame = hooks_.captureView ? hooks_.captureView() : RgbImage();
    if (!frame.valid()) {
        Fail(kMsgViewNotReadable);
        return;
    }
    const PictureResult r = WritePictureAs(FramePath(frameNumber_), frame, PictureKind::Bmp);
    if (!r.ok()) {
        Fail(std::string(kMsgFrameNotWritten) + "\n" + r.detail);
        return;
    }
    // Counts only frames that were written, which keeps the numbers free of gaps for the deletion
    // loop in Start.
    ++frameNumber_;
}

AnimationStart Recorder::Stop()
{
    // Also covers a Stop after Fail: recording_ is already false, so the stopped hook is not
    // called again and no command starts.
    if (!recording_)
        return AnimationStart::NotSet;
    recording_ = false;
    frameNumber_ = 0;
    if (hooks_.stopped)
        hooks_.stopped();
    return StartAnimationCommand();
}

AnimationStart Recorder::StartAnimationCommand()
{
    // Fetched anew at each stop, so a command changed during the recording takes effect.
    const std::string command =
        Trimmed(hooks_.animationCommand ? hooks_.animationCommand() : LoadSuiteSettings().animationCommand);
    if (command.empty())
        return AnimationStart::NotSet;
    std::vector<std::string> words;
    std::string why;
    if (!SplitCommandLine(command, words, why) || words.empty()) {
        platform::CurrentMessageSink().Error(std::string(kMsgAnimationCommandBad) + command, "");
        return AnimationStart::BadCommand;
    }
    // A command of just '' passes the split as one empty word; ResolveProgram returns empty for it
    // and the result is Missing.
    const std::string program = ResolveProgram(words.front(), programDir_);
    if (program.empty()) {
        platform::CurrentMessageSink().Error(
            std::string(kMsgAnimationProgramMissing) + platform::ShownName(words.front()), "");
        return AnimationStart::Missing;
    }
    // The arguments leave out the program name, which is handed over separately as the resolved
    // path.
    const std::vector<std::string> args(words.begin() + 1, words.end());
    const bool started =
        hooks_.startDetached ? hooks_.startDetached(program, args, programDir_) : DefaultStartDetached(program, args, programDir_);
    if (!started) {
        platform::CurrentMessageSink().Error(std::string(kMsgAnimationProgramFailed) + platform::ShownName(program), "");
        return AnimationStart::Failed;
    }
    return AnimationStart::Started;
}

} // namespace tesmora::builder
