// A rectangle as the laboratory passes it: left, top, right, bottom in
// pixels, right and bottom exclusive. A rectangle may be given with its
// corners swapped; normalized() puts them in order.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tesmora::lab {

struct LabRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr LabRect normalized() const
    {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const LabRect&) const = default;
};

// The smallest rectangle holding both (an empty one adds nothing).
constexpr LabRect united(const LabRect& a, const LabRect& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace tesmora::lab
