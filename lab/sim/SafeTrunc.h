// Turning a computed real into the int that a coordinate, a height or a
// pixel is stored in.
#pragma once

#include <cmath>
#include <cstdint>

namespace tesmora::lab {

// Truncation toward zero of a value clamped to +-1e6; a value that is no
// finite number gives 0. Far beyond any workbench, and never undefined.
inline int32_t safe_trunc(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v > 1e6)
        v = 1e6;
    else if (v < -1e6)
        v = -1e6;
    return static_cast<int32_t>(v);
}

// Rounding half away from zero, kept within int32 (what is not above the
// least int32, NaN included, gives the least), so that a position rounds the
// same on both sides of zero and a negative one does not creep.
inline int32_t round_to_int32(double v)
{
    v = v < 0 ? v - 0.5 : v + 0.5;
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (!(v < 2147483647.0))
        return INT32_MAX;
    return static_cast<int32_t>(v); // truncates toward zero
}

// One colour channel from a computed mean: truncated, within 0..255. A mean
// that misses a whole number by rounding alone (200 * v / v giving
// 199.99999999999997) counts as that number, so that pure water keeps
// exactly its library colour, which the indicators compare with.
inline int channel(double v)
{
    v += 1e-9;
    if (!std::isfinite(v) || v <= 0)
        return 0;
    return v >= 255 ? 255 : static_cast<int>(v);
}

} // namespace tesmora::lab
