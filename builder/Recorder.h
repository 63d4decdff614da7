// The animation recorder: while it records, every tick of its 500 ms timer
// saves the 3D view as the next numbered bitmap "picture/N.bmp" beside the
// program (numbered from 0). While the view auto-rotates, each tick first
// turns it one extra step, so a recording of a turning model has a turn
// between any two frames. Starting deletes the frames of the last recording
// (0, 1, 2, … up to the first number that is missing); stopping resets the
// numbering and starts the optional animation command of the suite settings.
//
// A plain controller: the window supplies the view picture, the auto-rotation
// step and the timer through hooks, and shows `recording()` in its buttons.
#pragma once

#include "modelfile/PictureFile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora::builder {

inline constexpr int kRecordingIntervalMs = 500;
inline constexpr const char* kFrameFolderName = "picture";

// Messages of the recorder (the reason or the path follows the text).
inline constexpr const char* kMsgFrameFolderNotWritable =
    "不能录制动画：程序文件夹中的“picture”文件夹不存在或不可写入，请检查您的文件系统。";
inline constexpr const char* kMsgFrameNotWritten = "不能写入动画帧文件，录制已停止。";
inline constexpr const char* kMsgViewNotReadable = "不能读取三维视图的图像，录制已停止。";
inline constexpr const char* kMsgAnimationCommandBad = "动画程序的命令行有误：";
inline constexpr const char* kMsgAnimationProgramMissing = "找不到动画程序：";
inline constexpr const char* kMsgAnimationProgramFailed = "不能启动动画程序：";

// Splits a command line into words the way a shell does without any
// expansion: blanks separate words; '…' keeps everything literally; "…"
// keeps everything but lets a backslash escape ", \, $ and `; outside
// quotes a backslash takes the next character literally. False (with a
// reason) for an unterminated quote or a trailing backslash.
bool SplitCommandLine(std::string_view line, std::vector<std::string>& words, std::string& why);

// The program a command names: a name with a '/' is taken as a path (a
// relative one from `baseDir`), a bare name is looked up in PATH. Empty when
// no executable regular file is found.
std::string ResolveProgram(const std::string& name, const std::string& baseDir);

// What stopping did about the animation command.
enum class AnimationStart {
    NotSet,     // no command in the settings: nothing more happened
    Started,
    BadCommand, // the command line could not be split
    Missing,    // its program does not exist or is not executable
    Failed,     // it could not be started
};

struct RecorderHooks {
    // True while the auto-rotation timer runs.
    std::function<bool()> autoRotating;
    // One auto-rotation step; the next captured picture shows it.
    std::function<void()> rotateStep;
    // The 3D view as shown now; an invalid image when it cannot be read.
    std::function<RgbImage()> captureView;
    // Called whenever a recording ends (stopped, or a frame failed) before
    // any message is shown: the window stops the timer and shows the buttons.
    std::function<void()> stopped;
    // The animation command (default: read from the suite settings file at
    // each stop).
    std::function<std::string()> animationCommand;
    // Starts a program detached, without a shell (default: QProcess).
    std::function<bool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDir)>
        startDetached;
};

class Recorder {
public:
    // `programDir` (with a trailing '/') holds the frame folder; the
    // animation program runs there.
    explicit Recorder(std::string programDir, RecorderHooks hooks = {});

    RecorderHooks& hooks() { return hooks_; }
    const std::string& frameFolder() const { return frameFolder_; }
    // <frame folder>/<n>.bmp
    std::string FramePath(int n) const;

    bool recording() const { return recording_; }
    int frameNumber() const { return frameNumber_; }

    // "录制动画": makes the frame folder when it is missing, deletes the
    // last recording's frames and starts at frame 0. When the folder cannot
    // be made or written, says so and stays idle (false).
    bool Start();
    // One tick of the recording timer: the extra rotation step when the view
    // auto-rotates, then one frame. The first frame that cannot be read or
    // written ends the recording with one message (the animation command is
    // not started for a broken series).
    void Tick();
    // "停止录制": ends the recording, resets the numbering and starts the
    // animation command when one is set.
    AnimationStart Stop();

private:
    void Fail(const std::string& text);
    AnimationStart StartAnimationCommand();

    std::string programDir_;
    std::string frameFolder_;
    RecorderHooks hooks_;
    bool recording_ = false;
    int frameNumber_ = 0;
};

} // namespace tesmora::builder
