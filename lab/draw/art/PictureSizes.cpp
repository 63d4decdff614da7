/*
 * Turns the text of a size table into a list of named sizes and looks names up in it. Load reads a
 * file's bytes and hands them to Parse, which gathers checked entries in a local list and stores
 * it only when the whole text is good. After a failed Load or Parse the table is empty, so find
 * then gives nothing.
 */
#include "lab/draw/art/PictureSizes.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>

namespace tesmora::lab::art {

namespace {

// Carriage returns go too, because Parse splits at line feeds alone and a CRLF line keeps its
// '\r'.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool ParseSize(std::string_view s, int& out)
{
    s = Trim(s);
    // The number must fill the whole field: for "12px" end stops at the 'p' and the size is
    // refused.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= 4000;
}

} // namespace

bool PictureSizes::Parse(std::string_view text, std::string& error)
{
    sizes_.clear();
    std::vector<PictureSize> sizes;
    std::set<std::string, std::less<>> seen;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = Trim(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++lineNo;
        if (line.empty() || line.front() == '#' || line == "name,width,height")
            continue;
        const size_t c1 = line.find(',');
        // For "sb100,60,75" c1 is 5 and c2 is 8, so the fields are "sb100", "60" and "75"; a third
        // comma is an error.
        const size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        PictureSize size;
        if (c2 == std::string_view::npos || line.find(',', c2 + 1) != std::string_view::npos ||
            !ParseSize(line.substr(c1 + 1, c2 - c1 - 1), size.width) || !ParseSize(line.substr(c2 + 1), size.height)) {
            error = "line " + std::to_string(lineNo) + ": expected name,width,height with sizes 1..4000";
            return false;
        }
        size.name = std::string(Trim(line.substr(0, c1)));
        // The set keeps its own copy of the name, since size is moved into the list below.
        if (size.name.empty() || !seen.insert(size.name).second) {
            error = "line " + std::to_string(lineNo) + ": empty or repeated name '" + size.name + "'";
            return false;
        }
        sizes.push_back(std::move(size));
    }
    sizes_ = std::move(sizes);
    return true;
}

bool PictureSizes::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        sizes_.clear();
        error = "cannot read " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!Parse(text, error)) {
        error = path + ", " + error;
        return false;
    }
    return true;
}

std::optional<PictureSize> PictureSizes::find(std::string_view name) const
{
    for (const PictureSize& s : sizes_)
        if (s.name == name)
            return s;
    return std::nullopt;
}

} // namespace tesmora::lab::art
