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
// Both zeros are "0"; non-finite values are "NAN", "INF", "-INF". The digits
// are those of the exact binary value rounded once (a value exactly half-way
// goes to the even digit, as the C library does).
std::string FormatReal(double v);

// The same for a 32-bit float, widened to double first.
inline std::string FormatFloat(float v) { return FormatReal(static_cast<double>(v)); }

// The same general format with `digits` significant digits (labels, grids);
// the exponent form is used from 10^digits up (like "%.<digits>G").
std::string FormatRealDigits(double v, int digits);

// The C library's general notation "%.<digits>g" in the C locale
// (1234.5 with 3 digits -> "1.23e+03").
std::string FormatCGeneral(double v, int digits);

std::string FormatInt(int64_t v);

// Text to number: fixed and exponent forms with '.', surrounding blanks
// allowed; anything else (empty, trailing garbage, out of range) is nullopt.
// A leading '+' is accepted ("+5", "2e+3"); so are the writer's "INF", "-INF"
// and "NAN". A real too small for a double reads as zero. ParseFloat goes
// through the nearest double to the nearest float; a value beyond the float
// range is nullopt. ParseInt takes decimal digits only.
std::optional<double> ParseReal(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<int32_t> ParseInt(std::string_view text);

} // namespace tesmora::platform
