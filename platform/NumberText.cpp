// Number <-> text in the C convention. Built on std::to_chars/from_chars,
// which never consult the process locale (Qt sets it from the environment,
// and a comma-decimal locale must not change what the files hold).
#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tesmora::platform {

namespace {

constexpr int kMaxDigits = 40;

std::string_view TrimBlanks(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// from_chars takes no leading '+'; the conversions accept one ("2e+3" style
// texts and "+5" are ordinary numbers), but never "+-5".
bool StripPlus(std::string_view& s)
{
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+')
            return false;
    }
    return true;
}

// For the text of a finite real in the fixed or exponent form (sign, digits
// with at most one '.', optional exponent): whether its magnitude is below 1,
// told from the position of the first significant digit and the exponent, so
// that exponents beyond any floating type are judged too. A zero is below 1.
bool BelowOne(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    // Decimal exponent of the first non-zero digit, as the mantissa stands.
    long long lead = 0;
    bool found = false, point = false;
    long long intDigits = 0, fracZeros = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        const char c = s[i];
        if (c == '.') {
            point = true;
            continue;
        }
        if (!found && c != '0') {
            found = true;
            lead = point ? -(fracZeros + 1) : 0;
        }
        if (!point) {
            if (found)
                ++intDigits;
        } else if (!found) {
            ++fracZeros;
        }
    }
    if (!found)
        return true;
    if (intDigits > 0)
        lead = intDigits - 1;
    long long exponent = 0;
    if (i < s.size()) {
        ++i; // 'e' or 'E'
        bool negative = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            negative = s[i++] == '-';
        constexpr long long kHuge = 1'000'000'000'000LL; // beyond any exponent a type holds
        for (; i < s.size(); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), kHuge);
        if (negative)
            exponent = -exponent;
    }
    return lead + exponent < 0;
}

} // namespace

std::string FormatRealDigits(double v, int digits)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    // Both zeros are written "0": the files never carry a sign on zero.
    if (v == 0)
        return "0";
    if (digits < 1)
        digits = 1;
    if (digits > kMaxDigits)
        digits = kMaxDigits;

    // Round to `digits` significant digits once, in scientific form; the
    // decimal exponent of the rounded value decides the layout.
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, digits - 1);
    std::string_view sci(buf.data(), static_cast<size_t>(res.ptr - buf.data()));

    bool negative = false;
    if (sci.front() == '-') {
        negative = true;
        sci.remove_prefix(1);
    }
    const size_t ePos = sci.find('e');
    std::string_view mant = sci.substr(0, ePos);
    int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());

    std::string digitsStr;
    for (char c : mant)
        if (c != '.')
            digitsStr += c;
    while (digitsStr.size() > 1 && digitsStr.back() == '0')
        digitsStr.pop_back();

    std::string out;
    if (negative)
        out += '-';
    if (exponent < -4 || exponent >= digits) {
        out += digitsStr[0];
        if (digitsStr.size() > 1) {
            out += '.';
            out.append(digitsStr, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exponent); // "-5", "20": no '+', no leading zeros
    } else if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digitsStr;
    } else {
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digitsStr.size() <= intDigits) {
            out += digitsStr;
            out.append(intDigits - digitsStr.size(), '0');
        } else {
            out.append(digitsStr, 0, intDigits);
            out += '.';
            out.append(digitsStr, intDigits, std::string::npos);
        }
    }
    return out;
}

std::string FormatReal(double v)
{
    return FormatRealDigits(v, 15);
}

std::string FormatCGeneral(double v, int digits)
{
    if (digits < 1)
        digits = 1;
    if (digits > kMaxDigits)
        digits = kMaxDigits;
    std::array<char, 400> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, digits);
    return std::string(buf.data(), res.ptr);
}

std::string FormatInt(int64_t v)
{
    std::array<char, 24> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), res.ptr);
}

std::optional<double> ParseReal(std::string_view text)
{
    std::string_view s = TrimBlanks(text);
    if (!StripPlus(s) || s.empty())
        return std::nullopt;
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range && res.ptr == s.data() + s.size()) {
        // from_chars reports underflow as out of range too. A value too small
        // for a double reads as zero (never as -0); only overflow is an error.
        if (!BelowOne(s))
            return std::nullopt;
        long double wide = 0;
        auto wres = std::from_chars(s.data(), s.data() + s.size(), wide, std::chars_format::general);
        const double v = wres.ec == std::errc() ? static_cast<double>(wide) : 0.0;
        return v == 0 ? 0.0 : v;
    }
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<float> ParseFloat(std::string_view text)
{
    // Text -> nearest double -> nearest float, as the files are read.
    std::optional<double> d = ParseReal(text);
    if (!d)
        return std::nullopt;
    const double v = *d;
    if (std::isnan(v) || std::isinf(v))
        return static_cast<float>(v);
    const double a = std::fabs(v);
    if (a > FLT_MAX) {
        // Values up to half a unit above FLT_MAX still round to it.
        constexpr double kRoundsToInf = 0x1.ffffffp127;
        if (a >= kRoundsToInf)
            return std::nullopt;
        return v < 0 ? -FLT_MAX : FLT_MAX;
    }
    return static_cast<float>(v);
}

std::optional<int32_t> ParseInt(std::string_view text)
{
    // Most integers in the files are short runs of digits ("0" above all):
    // those need no trimming and cannot overflow.
    if (!text.empty() && text.size() <= 9) {
        int32_t v = 0;
        size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            v = v * 10 + (text[i] - '0');
        if (i == text.size())
            return v;
    }
    std::string_view s = TrimBlanks(text);
    if (!StripPlus(s) || s.empty())
        return std::nullopt;
    int32_t v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

} // namespace tesmora::platform
