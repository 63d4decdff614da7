// The laboratory's textures and start picture, read at start-up from the
// program folder: the solid texture "res/guti.bmp" (undissolved solids),
// the wood texture "res/muwen.jpg" (wooden blocks) and the start picture
// "help/index.bmp". Each that cannot be read is said once (with the reason
// when it is there but cannot be opened) and replaced: a plain grey for the
// solid texture, nothing for the others.
#pragma once

#include "lab/draw/BlockPicture.h"

#include <string>

namespace tesmora::lab {

struct LabTextures {
    Bitmap guti;   // never empty
    Bitmap wood;   // empty when missing
    Bitmap start;  // empty when missing
};

LabTextures load_lab_textures(const std::string& app_dir);

// (The wooden blocks' pictures: lab/draw/BlockPicture.h.)

} // namespace tesmora::lab
