// What a program's outside statements do on the desktop, for the window's
// run host: checked targets handed to the desktop's URL handler (never to a
// shell), WAV files played without waiting, the beep, and ending the
// program. Failures are not reported: a lesson goes on without its sound or
// page.
#pragma once

#include <memory>
#include <string>

#include "lab/script/Targets.h"

class QSoundEffect;

namespace tesmora::lab {

// An address as it is, a file as a file URL; answers whether a handler took
// it. Refuses anything resolve_script_target did not accept.
bool open_outside_target(const ScriptTarget& t);

// Plays one WAV file at a time; a new sound replaces the one playing.
class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    void play(const std::string& wav_path);

private:
    std::unique_ptr<QSoundEffect> effect_;
};

// The desktop's beep.
void desktop_beep();
// Leaves the event loop with exit code 1, without asking to save.
void quit_program();

} // namespace tesmora::lab
