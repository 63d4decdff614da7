// The laboratory's picture folders, drawn by the project: the apparatus
// pictures of both sets (shaded in "res", black-and-white in "res/white")
// with their masks, the solid texture "res/guti.bmp", the wood texture
// "res/muwen.jpg" and the start picture "help/index.bmp". Every file is
// drawn at the size the size table gives it, and the same table gives the
// same bytes on every build.
#pragma once

#include "lab/draw/art/PictureSizes.h"
#include "lab/draw/art/Sketch.h"

#include <QImage>

#include <string>
#include <vector>

namespace tesmora::lab::art {

enum class PictureSet { Shaded, BlackAndWhite };

struct ApparatusPicture {
    std::string name;  // the stem: the file is name + ".bmp"
    std::string mask;  // the stem whose mask it uses ("" for none): "_" + mask + ".bmp"
};

// Every apparatus picture, vessels first; each has a row in the size table.
const std::vector<ApparatusPicture>& ApparatusPictures();
// The pictures that own a mask file (a picture may use another's mask).
std::vector<std::string> MaskOwners();

// One apparatus picture at its table size; a null image for an unknown name
// or one without a size.
QImage DrawApparatus(const std::string& name, PictureSet set, const PictureSizes& sizes);
// The mask of a picture that owns one: pure black where its contents show,
// pure white elsewhere.
QImage DrawMask(const std::string& name, const PictureSizes& sizes);

// The pixels an apparatus drawing covers (darker than near-white), in its
// picture's coordinates, measured on a canvas larger than the picture; a
// drawing that fits lies within (0, 0, width, height).
QRect DrawingBounds(const std::string& name, PictureSet set, const PictureSizes& sizes);

// Textures and the start picture at their table sizes.
QImage SolidTexture(const PictureSizes& sizes);
QImage WoodTexture(const PictureSizes& sizes);
QImage StartPicture(const PictureSizes& sizes);

// Writes every picture file under the program folder `programDir`
// (res/, res/white/, help/). False with a reason when a size is missing or a
// file cannot be written.
bool WritePictureFolders(const std::string& programDir, const PictureSizes& sizes, std::string& error);

// A contact sheet of the picture folders under `programDir`: every picture
// of both sets with its name at zoom 1 and at zoom 2 as the workbench scales
// it, its mask laid over the zoom-2 copy as a tint. Pictures that cannot be read are left out.
QImage ContactSheet(const std::string& programDir);

} // namespace tesmora::lab::art
