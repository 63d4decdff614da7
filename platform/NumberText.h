// Numbers as text, always in the C convention ('.' as decimal point), never
// the user's locale (Qt sets the process locale from the environment).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesmora::platform {

// General format with 15 significant digits, as the files store reals:
// fixed form for 1e-4 <= |v| < 1e15, else mantissa and exponent written as
// "E-5" / "E20" (no '+', no leading zeros). Trailing zeros are dropped.
// 1 -> "1", 0.21f -> "0.209999993443489", 1e20 -> "1E20".
std::string FormatReal(double v);

// The same for a 32-bit float, widened to double first.
inline std::string FormatFloat(float v) { return FormatReal(static_cast<double>(v)); }

// The same general format with `digits` significant digits (labels, grids).
std::string FormatRealDigits(double v, int digits);

// The C library's general notation "%.<digits>g" in the C locale
// (1234.5 with 3 digits -> "1.23e+03").
std::string FormatCGeneral(double v, int digits);

std::string FormatInt(int64_t v);

// Text to number: fixed and exponent forms with '.', surrounding blanks
// allowed; anything else (empty, trailing garbage, out of range) is nullopt.
std::optional<double> ParseReal(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<int32_t> ParseInt(std::string_view text);

} // namespace tesmora::platform
