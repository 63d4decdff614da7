// The number parsers against the C library on their grammar, and the number
// writers read back. Integers: blanks, an optional sign, decimal digits.
// Reals: blanks, an optional sign, digits with at most one '.', an optional
// exponent; also infinity and NaN spelled as the C library spells them. A
// text outside the grammar must be refused; one inside must give the C
// library's value, an overflow must be refused, and an underflow reads as a
// zero (or the nearest subnormal) without sign.
#include "fuzz/FuzzCheck.h"
#include "platform/NumberText.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace tesmora::platform;

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && Blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The text after an optional sign (a '+' only when not followed by another sign).
bool SkipSign(std::string_view& s)
{
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    return !s.empty();
}

bool IntegerGrammar(std::string_view s)
{
    s = Trim(s);
    if (!SkipSign(s))
        return false;
    for (char c : s)
        if (!Digit(c))
            return false;
    return true;
}

bool RealGrammar(std::string_view s)
{
    s = Trim(s);
    if (!SkipSign(s))
        return false;
    size_t i = 0, digits = 0;
    while (i < s.size() && Digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && Digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && Digit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// "inf", "infinity", "nan" and "nan(chars)" in any case, after an optional sign.
bool NonFiniteGrammar(std::string_view s)
{
    s = Trim(s);
    if (!SkipSign(s))
        return false;
    if (EqualsIgnoringCase(s, "inf") || EqualsIgnoringCase(s, "infinity") || EqualsIgnoringCase(s, "nan"))
        return true;
    if (s.size() >= 5 && EqualsIgnoringCase(s.substr(0, 4), "nan(") && s.back() == ')') {
        for (char c : s.substr(4, s.size() - 5))
            if (!(Digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
                return false;
        return true;
    }
    return false;
}

bool SignsInARow(std::string_view s)
{
    s = Trim(s);
    return s.size() >= 2 && (s[0] == '+' || s[0] == '-') && (s[1] == '+' || s[1] == '-');
}

void CheckInt(const std::string& text)
{
    const std::optional<int32_t> v = ParseInt(text);
    if (!IntegerGrammar(text) || SignsInARow(text)) {
        TESMORA_FUZZ_CHECK(!v, "an integer outside the grammar is refused");
        return;
    }
    errno = 0;
    const long long c = std::strtoll(text.c_str(), nullptr, 10);
    const bool fits = errno == 0 && c >= INT32_MIN && c <= INT32_MAX;
    TESMORA_FUZZ_CHECK(v.has_value() == fits, "an integer is read exactly when it fits in 32 bits");
    if (v)
        TESMORA_FUZZ_CHECK(*v == c, "an integer reads as the C library reads it");
}

void CheckReal(const std::string& text)
{
    const std::optional<double> v = ParseReal(text);
    const std::optional<float> f = ParseFloat(text);
    if (SignsInARow(text) || (!RealGrammar(text) && !NonFiniteGrammar(text))) {
        TESMORA_FUZZ_CHECK(!v && !f, "a real outside the grammar is refused");
        return;
    }
    errno = 0;
    const double c = std::strtod(text.c_str(), nullptr);
    const bool range = errno == ERANGE;
    if (NonFiniteGrammar(text)) {
        TESMORA_FUZZ_CHECK(v.has_value(), "infinity and NaN read");
        TESMORA_FUZZ_CHECK(std::isnan(*v) == std::isnan(c), "NaN reads as NaN");
        if (!std::isnan(c))
            TESMORA_FUZZ_CHECK(*v == c, "infinity keeps its sign");
        return;
    }
    if (range && std::isinf(c)) {
        TESMORA_FUZZ_CHECK(!v && !f, "a real too large for a double is refused");
        return;
    }
    TESMORA_FUZZ_CHECK(v.has_value(), "a real in the grammar and in range reads");
    if (range) {
        // Underflow: zero or a subnormal next to the C library's, never -0.
        TESMORA_FUZZ_CHECK(std::fabs(*v) < DBL_MIN, "an underflow reads as a tiny value");
        TESMORA_FUZZ_CHECK(!(*v == 0 && std::signbit(*v)), "an underflow has no sign on zero");
    } else {
        TESMORA_FUZZ_CHECK(*v == c, "a real reads as the C library reads it");
    }
    if (std::fabs(*v) >= 0x1.ffffffp127) {
        TESMORA_FUZZ_CHECK(!f, "a real beyond the float range is refused as a float");
    } else {
        TESMORA_FUZZ_CHECK(f.has_value(), "a real within the float range reads as a float");
        TESMORA_FUZZ_CHECK(*f == static_cast<float>(*v), "a float is the nearest float of the double");
    }
}

// What the writers produce reads back: a float through its 15 digits exactly,
// a double through 17 digits exactly; the C library's %g is what FormatCGeneral
// gives.
void CheckWriters(double d)
{
    if (!std::isfinite(d))
        return;
    const float f = static_cast<float>(d);
    if (std::isfinite(f)) {
        const std::optional<float> back = ParseFloat(FormatFloat(f));
        TESMORA_FUZZ_CHECK(back && *back == f, "a float reads back from its text");
    }
    const std::optional<double> exact = ParseReal(FormatRealDigits(d, 17));
    TESMORA_FUZZ_CHECK(exact && *exact == d, "a double reads back from 17 digits");
    for (int digits : {1, 6, 15, 17}) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", digits, d);
        TESMORA_FUZZ_CHECK(FormatCGeneral(d, digits) == buf, "FormatCGeneral is the C library's %g");
    }
    const std::optional<int32_t> i = ParseInt(FormatInt(static_cast<int64_t>(std::fmod(d, 2147483648.0))));
    TESMORA_FUZZ_CHECK(i.has_value(), "an integer in range reads back from its text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 400)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos)
        return 0; // the C library stops at a NUL; the files never hold one in a number
    CheckInt(text);
    CheckReal(text);
    if (const std::optional<double> v = ParseReal(text))
        CheckWriters(*v);
    return 0;
}
