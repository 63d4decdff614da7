/*
 * Names, clears and starts the numbered frames of a recorded run.
 */
#include "lab/script/Recording.h"

#include <filesystem>
#include <system_error>

namespace tesmora::lab {

namespace fs = std::filesystem;

std::string frame_file_path(const std::string& app_dir, int n)
{
    return app_dir + "/" + kFrameFolder + "/" + std::to_string(n) + ".bmp";
}

int delete_frame_files(const std::string& app_dir)
{
    int n = 0;
    // n is both the next frame and the count deleted so far: with frames 0, 1 and 3 present it
    // returns 2.
    for (;; ++n) {
        const fs::path frame = frame_file_path(app_dir, n);
        std::error_code ec;
        // Looks at a link itself, not its target; a folder with a frame's name ends the loop.
        const fs::file_status st = fs::symlink_status(frame, ec);
        if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st)) || !fs::remove(frame, ec) || ec)
            return n;
    }
}

void N34Click(Laboratory& lab, RunHost& host, int32_t& rec_on)
{
    host.run();
    if (lab.exp.run_state != kRunning)
        return; // a refused run records nothing and keeps the last frames
    delete_frame_files(lab.app_dir);
    rec_on = 1;
}

} // namespace tesmora::lab
