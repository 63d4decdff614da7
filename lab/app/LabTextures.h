// The laboratory's textures and start picture, read at start-up from the
// program folder: the solid texture "res/guti.bmp" (undissolved solids),
// the wood texture "res/muwen.jpg" (wooden blocks) and the start picture
// "help/index.bmp". Each that cannot be read is said once and replaced:
// a plain grey for the solid texture, nothing for the others.
#pragma once

#include "lab/draw/Bitmap.h"

#include <string>

namespace tesmora::lab {

struct LabTextures {
    Bitmap guti;   // never empty
    Bitmap wood;   // empty when missing
    Bitmap start;  // empty when missing
};

LabTextures load_lab_textures(const std::string& app_dir);

// The colour of wood where a block reaches beyond the wood texture.
inline constexpr TColor kPlainWood = rgb(198, 152, 102);
// Wooden blocks are 10 to 800 pixels wide and 10 to 600 high.
inline constexpr int kBlockMinSide = 10, kBlockMaxWidth = 800, kBlockMaxHeight = 600;

// A wooden block's picture: w x h (kept within the block sizes), the
// top-left part of the wood texture, plain wood beyond it.
Bitmap block_picture(const Bitmap& wood, int w, int h);

} // namespace tesmora::lab
