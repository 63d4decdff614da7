// The pictures the build draws beside the tests, for whole-workbench tests:
// every object's pictures from the program folder (the tests' folder) and
// the particle systems of the open vessels.
#pragma once

#include "lab/app/ApparatusPictures.h"
#include "lab/app/LabTextures.h"

namespace tesmora::lab {

inline void DrawnPictures(Experiment& exp, PictureStore& store, const LabTextures& textures)
{
    PictureContext ctx;
    ctx.store = &store;
    ctx.app_dir = ".";
    ctx.wood = &textures.wood;
    set_rq_bitmap(exp, ctx);
    set_rq_buble_and_deposit(exp);
}

} // namespace tesmora::lab
