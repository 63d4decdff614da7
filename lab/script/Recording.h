// Frames of a recorded run: one picture per simulation step, numbered from
// 0, in the laboratory's own frame folder "labpicture" beside the program
// (never molforge's "picture" folder, which may share the program folder).
#pragma once

#include <cstdint>
#include <string>

#include "lab/script/Interpreter.h"

namespace tesmora::lab {

inline constexpr const char* kFrameFolder = "labpicture";

// <app_dir>/labpicture/<n>.bmp; `app_dir` has no trailing '/'.
std::string frame_file_path(const std::string& app_dir, int n);

// Deletes the frames 0, 1, 2, ... of the last recording and stops at the
// first one that is not there (or cannot be deleted); a frame after such a
// gap stays. Returns how many were deleted.
int delete_frame_files(const std::string& app_dir);

// "输出动画": starts a run and, once it runs, deletes the last recording's
// frames and sets `rec_on` to 1; while rec_on is 1 the run loop writes one
// frame per step. A run that does not start leaves everything as it was.
void N34Click(Laboratory& lab, RunHost& host, int32_t& rec_on);

} // namespace tesmora::lab
