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

} // namespace tesmora::lab
