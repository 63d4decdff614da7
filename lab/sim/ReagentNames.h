// Reagent names: a formula followed by a state suffix in parentheses, such as
// "H2O(液体)", "H+(离子)" or "惰性气体(气体)". The suffix is the last
// parenthesised group; the formula before it may hold parentheses itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tesmora::lab {

inline constexpr const char* kSolid = "(固体)";
inline constexpr const char* kLiquid = "(液体)";
inline constexpr const char* kGas = "(气体)";
inline constexpr const char* kDissolved = "(溶解)";
inline constexpr const char* kIon = "(离子)";
inline constexpr const char* kIndicator = "(指示剂)";

inline constexpr const char* kWaterName = "H2O(液体)";
inline constexpr const char* kInertGasName = "惰性气体(气体)";
inline constexpr const char* kHydrogenIonName = "H+(离子)";
inline constexpr const char* kHydroxideIonName = "OH-(离子)";

// The state suffix: from the last "(" up to the first blank after it (not
// included) or the end; "" when the name has no "(". "Fe(OH)3(固体)" gives
// "(固体)", "NaCl(溶解) x" gives "(溶解)".
std::string get_yp_state(std::string_view name);
// The same as a view into `name`.
std::string_view yp_state_view(std::string_view name);

// Everything before the last "("; "" when the name has no "(".
// "Fe(OH)3(固体)" gives "Fe(OH)3".
std::string get_yp_formula(std::string_view name);

// Whether a species is an indicator: its state suffix is "(指示剂)". The
// one test of what an indicator is; the colours the three shipped ones show
// are the liquid colour's (LiquidColumn.cpp).
bool is_indicator(std::string_view name);

// Whether two names are the same text. The simulation checks the names it
// keeps against the objects' many times a step; names are short, and this
// compares one of up to 16 bytes in two overlapping words, without a call.
inline bool same_name(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    if (n != b.size())
        return false;
    const char* p = a.data();
    const char* q = b.data();
    auto word = [](const char* s, size_t k) {
        uint64_t w;
        std::memcpy(&w, s + k, 8);
        return w;
    };
    auto half = [](const char* s, size_t k) {
        uint32_t w;
        std::memcpy(&w, s + k, 4);
        return w;
    };
    if (n >= 8 && n <= 16)
        return word(p, 0) == word(q, 0) && word(p, n - 8) == word(q, n - 8);
    if (n >= 4 && n < 8)
        return half(p, 0) == half(q, 0) && half(p, n - 4) == half(q, n - 4);
    if (n < 4) {
        for (size_t k = 0; k < n; ++k)
            if (p[k] != q[k])
                return false;
        return true;
    }
    return std::memcmp(p, q, n) == 0;
}

// The species' phase, as the amounts and the reactions tell them apart.
enum class YpPhase { Solid, Liquid, Gas, Dissolved, Ion, Other };
YpPhase yp_phase(std::string_view name);
// Whether a species of phase p is in a liquid: the liquid itself, or
// dissolved or an ion in it.
constexpr bool in_solution(YpPhase p)
{
    return p == YpPhase::Liquid || p == YpPhase::Dissolved || p == YpPhase::Ion;
}

} // namespace tesmora::lab
