// The pictures of the apparatus objects. Every reload of an experiment
// (opening a document, the run snapshot's restore, switching the picture
// set) rebuilds all pictures with set_rq_bitmap and then the particle systems
// of the open vessels and the water trough with set_rq_buble_and_deposit; placing an object, the
// pour command and the filter-paper command load one object's pictures with
// load_rq_pictures. Pictures of the picture folders come from the shared
// store; what cannot be read leaves the object's pictures empty (it still
// loads and draws) and is said once.
#pragma once

#include "lab/app/PictureStore.h"
#include "lab/draw/Bitmap.h"
#include "lab/sim/Experiment.h"

#include <string>
#include <vector>

namespace tesmora::lab {

// Where the pictures come from.
struct PictureContext {
    PictureStore* store = nullptr;
    std::string app_dir;   // the program folder, without a trailing '/'
    int pic_style = 1;     // the picture set: 1 shaded, 0 black and white
    const Bitmap* wood = nullptr; // the wood texture (empty or null: plain wood)
    std::string doc_path;  // the experiment's document; "" while untitled
};

// A picture object's picture when its stored size is missing or beyond
// 2000 pixels and its file cannot be read.
inline constexpr int kPlaceholderWidth = 120, kPlaceholderHeight = 90;

// The pictures of object r: its old pictures are released, the new ones
// loaded by its kind, variant, pour state and filter paper; its picture
// size (pic_w, pic_h) becomes that of its working picture. A picture
// object's file that cannot be read is added to `unreadable`. (A glass rod
// placed with the tool takes the shaded set: pass pic_style 1.)
void load_rq_pictures(RONGQI& r, const PictureContext& ctx, std::vector<std::string>& unreadable);

// One message naming the picture objects' files that could not be read
// ("找不到图片文件：" and a file per line); nothing when there is none.
void report_unreadable_pictures(const std::vector<std::string>& unreadable);

// Rebuilds the pictures of every object and gives the curve slots in use
// new pictures with their frames, then says which catalogue pictures
// and which picture objects' files could not be read.
void set_rq_bitmap(Experiment& exp, const PictureContext& ctx);

// New particle systems for every open vessel (kinds 101 to 199) over the
// rectangle of its picture, with black bubbles, and bubbles alone for the
// water trough (the gas a full jar standing in it lets escape); the old ones
// are released.
// Other objects keep what they have.
void set_rq_buble_and_deposit(Experiment& exp);

} // namespace tesmora::lab
