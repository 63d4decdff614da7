// The byte scans below are safe on UTF-8: "(" and the blank never occur
// inside a multi-byte character.
#include "lab/sim/ReagentNames.h"

namespace tesmora::lab {

std::string_view yp_state_view(std::string_view name)
{
    // Searching from the right passes over parentheses of the formula: in "Fe(OH)3(固体)" it finds
    // the "(" of the state, not that of "(OH)".
    const size_t open = name.rfind('(');
    if (open == std::string_view::npos)
        return {};
    const size_t blank = name.find(' ', open);
    return name.substr(open, blank == std::string_view::npos ? std::string_view::npos : blank - open);
}

std::string get_yp_state(std::string_view name)
{
    return std::string(yp_state_view(name));
}

bool is_indicator(std::string_view name)
{
    return yp_state_view(name) == kIndicator;
}

std::string get_yp_formula(std::string_view name)
{
    const size_t open = name.rfind('(');
    if (open == std::string_view::npos)
        return {};
    return std::string(name.substr(0, open));
}

YpPhase yp_phase(std::string_view name)
{
    // The suffix must match whole, parentheses included. A name without "(" gives an empty suffix
    // and so Other, and so does an indicator, whose suffix has no case here; in_solution is
    // therefore false for both.
    const std::string_view s = yp_state_view(name);
    if (s == kSolid)
        return YpPhase::Solid;
    if (s == kLiquid)
        return YpPhase::Liquid;
    if (s == kGas)
        return YpPhase::Gas;
    if (s == kDissolved)
        return YpPhase::Dissolved;
    if (s == kIon)
        return YpPhase::Ion;
    return YpPhase::Other;
}

} // namespace tesmora::lab
