// The picture of a wooden block: the top-left part of the wood texture, and
// plain wood where the block reaches beyond it.
#pragma once

#include "lab/draw/Bitmap.h"

namespace tesmora::lab {

// The colour of wood where a block reaches beyond the wood texture.
inline constexpr TColor kPlainWood = rgb(198, 152, 102);
// Wooden blocks are 10 to 800 pixels wide and 10 to 600 high.
inline constexpr int kBlockMinSide = 10, kBlockMaxWidth = 800, kBlockMaxHeight = 600;

// Fills `block` at its size from the wood texture (an empty one: plain wood).
void fill_wood(Bitmap& block, const Bitmap& wood);

// A wooden block's picture: w x h (kept within the block sizes).
Bitmap block_picture(const Bitmap& wood, int w, int h);

} // namespace tesmora::lab
