// Which picture files an apparatus object draws with: by its kind, variant,
// pour state and filter paper, the files of its four picture slots in the
// folder of the current picture set. The pour and filter-paper commands
// load the same pairs as a reload does, so a tilted object keeps its picture
// through saving and reading again.
#pragma once

#include <string>
#include <vector>

namespace tesmora::lab {

// How an object comes by its pictures.
enum class PictureSource {
    None,          // no pictures at all
    Catalogue,     // files of the picture folder (the fields below)
    WoodTexture,   // a wooden block: cut from the wood texture
    UserPicture,   // a picture object: the user's picture file
};

// The files of an object's four picture slots, names under the picture
// folder; an empty name leaves that slot's picture empty.
struct RqPictureFiles {
    PictureSource source = PictureSource::None;
    // Which slots exist (as possibly empty pictures) when the source is the
    // catalogue: vessels have pic_src, pic_mask and pic; stands all four;
    // the lamp pic and pic_src; thermometer and glass rod pic only.
    bool has_src = false, has_mask = false, has_extra = false;
    // Vessels: pic is a copy of pic_src (the painters draw the contents on
    // it); the other kinds load their own pic.
    bool pic_is_copy = false;
    std::string pic, pic_src, pic_mask, pic_extra;
    // A glass rod's picture is drawn with white as its transparent colour.
    bool transparent = false;

    bool operator==(const RqPictureFiles&) const = default;
};

RqPictureFiles rq_picture_files(int kind, int variant, int pour_state, int filter_paper);

// Every file name the catalogue can give, each once, in a fixed order.
std::vector<std::string> catalogue_files();

// The folder of a picture set under the program folder: "res" (pic_style 1,
// shaded) or "res/white" (0, black and white).
std::string picture_dir(const std::string& app_dir, int pic_style);

} // namespace tesmora::lab
