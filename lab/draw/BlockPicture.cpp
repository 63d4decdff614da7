/*
 * Builds the bitmap of a wooden block from a texture that may be smaller than it.
 */
#include "lab/draw/BlockPicture.h"

#include <algorithm>

namespace tesmora::lab {

void fill_wood(Bitmap& block, const Bitmap& wood)
{
    // Ground first: the copy below overlays just the part both pictures have.
    block.fill(kPlainWood);
    const int cw = std::min(block.width(), wood.width()), ch = std::min(block.height(), wood.height());
    for (int y = 0; y < ch; ++y)
        std::copy_n(wood.row(y), cw, block.row(y));
}

Bitmap block_picture(const Bitmap& wood, int w, int h)
{
    w = std::clamp(w, kBlockMinSide, kBlockMaxWidth);
    h = std::clamp(h, kBlockMinSide, kBlockMaxHeight);
    Bitmap block(w, h);
    fill_wood(block, wood);
    return block;
}

} // namespace tesmora::lab
