// The size table of the laboratory's pictures: every apparatus picture (both
// picture sets have the same sizes), the two textures and the start picture.
// The geometry of the simulation (mouths, spouts, windows, handle boxes) is
// given in pixels of these pictures, so the sizes are fixed in a checked-in
// table that the picture generator and the tests read.
//
// Format: UTF-8 text, one "name,width,height" per line; a first line
// "name,width,height" and lines starting with '#' are skipped, as are blank
// lines. Apparatus pictures are named by their stem ("sb100"); the textures
// are "guti" and "muwen" and the start picture "index".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora::lab::art {

struct PictureSize {
    std::string name;
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

class PictureSizes {
public:
    // Reads the table text. False, with the line number and a reason in
    // `error`, for a malformed line, a size outside 1..4000 or a name given
    // twice; the table is then empty.
    bool Parse(std::string_view text, std::string& error);
    // Reads the table from a file; false with a reason when it cannot be read
    // or parsed.
    bool Load(const std::string& path, std::string& error);

    const std::vector<PictureSize>& all() const { return sizes_; }
    std::optional<PictureSize> find(std::string_view name) const;

private:
    std::vector<PictureSize> sizes_;
};

} // namespace tesmora::lab::art
