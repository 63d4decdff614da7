// The periodic-table skin reader on any bytes, as factshelf loads "default.ets"
// and skins the user chooses. A skin it takes has cells of at least 2 by 2
// pixels that all lie inside its picture (the selection samples the pixel at
// (right - 3, bottom - 2) of a cell), and written again it reads the same.
#include "fuzz/FuzzCheck.h"
#include "reference/ElementGrid.h"
#include "reference/Skin.h"

#include <cstdint>
#include <string>

using namespace tesmora::reference;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ElementGridList* grid = new ElementGridList;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<Skin> skin = ParseSkin(bytes, &why);
    if (!skin) {
        TESMORA_FUZZ_CHECK(!why.empty(), "a refused skin says why");
        return 0;
    }
    const SkinGeometry& g = skin->geometry;
    TESMORA_FUZZ_CHECK(g.rect_w >= 2 && g.rect_h >= 2, "cells are at least 2 by 2 pixels");
    TESMORA_FUZZ_CHECK(!skin->picture.isNull() && skin->picture.depth() == 32, "the picture has 32 bits a pixel");
    for (const auto& [key, cell] : grid->rectlist()) {
        const CellRect r = GridCellRect(g, cell.col, cell.row);
        TESMORA_FUZZ_CHECK(r.left >= 0 && r.top >= 0 && r.right <= skin->picture.width() &&
                               r.bottom <= skin->picture.height(),
                           "every cell lies inside the picture");
        TESMORA_FUZZ_CHECK(skin->picture.valid(r.right - 3, r.bottom - 2), "the sampled pixel is inside");
    }
    const CellRect box = SummaryBoxRect(g);
    TESMORA_FUZZ_CHECK(box.right <= skin->picture.width() && box.bottom <= skin->picture.height(),
                       "the summary box lies inside the picture");
    const std::optional<Skin> again = ParseSkin(SkinFileBytes(g, skin->picture));
    TESMORA_FUZZ_CHECK(again.has_value(), "a skin written again is taken");
    TESMORA_FUZZ_CHECK(again->picture == skin->picture, "and shows the same picture");
    TESMORA_FUZZ_CHECK(again->geometry.rect_w == g.rect_w && again->geometry.fb_offy == g.fb_offy,
                       "with the same geometry");
    return 0;
}
