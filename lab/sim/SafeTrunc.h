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

} // namespace tesmora::lab
