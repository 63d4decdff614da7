// Reagent names: a formula followed by a state suffix in parentheses, such as
// "H2O(液体)", "H+(离子)" or "惰性气体(气体)". The suffix is the last
// parenthesised group; the formula before it may hold parentheses itself.
#pragma once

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

// The state suffix: from the last "(" up to the first blank after it (not
// included) or the end; "" when the name has no "(". "Fe(OH)3(固体)" gives
// "(固体)", "NaCl(溶解) x" gives "(溶解)".
std::string get_yp_state(std::string_view name);
// The same as a view into `name`.
std::string_view yp_state_view(std::string_view name);

// Everything before the last "("; "" when the name has no "(".
// "Fe(OH)3(固体)" gives "Fe(OH)3".
std::string get_yp_formula(std::string_view name);

// The species' phase, as the amounts and the reactions tell them apart.
enum class YpPhase { Solid, Liquid, Gas, Dissolved, Ion, Other };
YpPhase yp_phase(std::string_view name);

} // namespace tesmora::lab
