#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tesmora::platform {

namespace {

// The length of the well-formed UTF-8 sequence at `p` (at most `n` bytes)
// and its code point; 0 when the bytes there are no such sequence. With
// `cut`, says whether the `n` bytes end before the sequence does, all of
// them well-formed as far as they go.
size_t DecodeUtf8(const unsigned char* p, size_t n, char32_t& cp, bool* cut = nullptr)
{
    if (n == 0)
        return 0;
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    for (size_t i = 1; i < len; ++i) {
        if (i == n) {
            if (cut)
                *cut = true;
            return 0;
        }
        const unsigned char c = p[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF))
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

} // namespace

bool LooksLikeUtf8(std::string_view bytes)
{
    if (IsAscii(bytes.data(), bytes.size()))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t beyond_ascii = 0, stray = 0;
    char32_t cp = 0;
    for (size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        bool cut = false;
        if (const size_t len = DecodeUtf8(p + i, n - i, cp, &cut); len > 0) {
            beyond_ascii += len;
            i += len;
            continue;
        }
        if (cut)
            break; // the last character, cut by the end of the text
        ++beyond_ascii;
        ++stray;
        ++i;
    }
    return beyond_ascii > stray && stray * kUtf8StrayShare <= beyond_ascii;
}

bool IsAscii(const char* p, size_t n)
{
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < n; ++i)
        high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ull) == 0;
}

bool TextConverter::Convert(const std::string& in, std::string& out)
{
    if (&in == &out) {
        const std::string copy = in;
        return Convert(copy.data(), copy.size(), out);
    }
    return Convert(in.data(), in.size(), out);
}

bool TextConverter::Convert(const char* in, size_t size, std::string& out,
                            const std::function<std::string(char32_t)>* replace)
{
    out.clear();
    if (!valid())
        return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr); // initial shift state
    if (size == 0)
        return true;
    std::string& buf = out;
    buf.resize(std::max(buf.capacity(), size * 2 + 16));
    char* src = const_cast<char*>(in);
    size_t srcLeft = size;
    size_t used = 0;
    while (srcLeft > 0) {
        char* dst = buf.data() + used;
        size_t dstLeft = buf.size() - used;
        size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        used = buf.size() - dstLeft;
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                buf.resize(buf.size() * 2);
                continue;
            }
            char32_t cp = 0;
            const size_t len =
                replace && errno == EILSEQ ? DecodeUtf8(reinterpret_cast<const unsigned char*>(src), srcLeft, cp) : 0;
            if (len == 0) {
                out.clear();
                return false; // EILSEQ (bad or unrepresentable) or EINVAL (cut short)
            }
            const std::string text = (*replace)(cp);
            if (buf.size() - used < text.size())
                buf.resize(buf.size() * 2 + text.size());
            buf.replace(used, text.size(), text);
            used += text.size();
            src += len;
            srcLeft -= len;
        }
    }
    // Flush any pending shift sequence (none for GBK, but cheap to do).
    for (;;) {
        char* dst = buf.data() + used;
        size_t dstLeft = buf.size() - used;
        size_t r = iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        used = buf.size() - dstLeft;
        if (r != static_cast<size_t>(-1))
            break;
        if (errno != E2BIG) {
            out.clear();
            return false;
        }
        buf.resize(buf.size() * 2);
    }
    buf.resize(used);
    return true;
}

bool Utf8ToCp936(const std::string& utf8, std::string& out)
{
    TextConverter conv(kDiskEncoding, "UTF-8");
    return conv.Convert(utf8, out);
}

bool Utf8ToCp936Replacing(std::string_view utf8, std::string& out,
                          const std::function<std::string(char32_t)>& replace)
{
    TextConverter conv(kDiskEncoding, "UTF-8");
    return conv.Convert(utf8.data(), utf8.size(), out, &replace);
}

bool Cp936ToUtf8(const std::string& cp936, std::string& out)
{
    TextConverter conv("UTF-8", kDiskEncoding);
    return conv.Convert(cp936, out);
}

} // namespace tesmora::platform

namespace tesmora::platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, uint32_t v, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHexDigits[(v >> shift) & 0x0F];
}

// A character that would not read as part of a name: a control character
// (a line break among them), a line or paragraph separator, or one of the
// marks that turn the direction of the text after it.
bool HiddenInAName(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// The UTF-8 character `ch` (code point `cp`), or where it would not read as
// part of a name its code written out: \x0A, \u202E. A backslash of the
// name is doubled, so that a name holding the text "\x0A" cannot pass for
// one holding a line break.
void AppendShown(std::string& out, std::string_view ch, char32_t cp)
{
    if (cp == '\\') {
        out += "\\\\";
    } else if (!HiddenInAName(cp)) {
        out += ch;
    } else if (cp < 0x80) {
        out += "\\x";
        AppendHex(out, cp, 2);
    } else {
        out += "\\u";
        AppendHex(out, cp, 4);
    }
}

} // namespace

std::string ShownName(std::string_view name)
{
    std::string shown;
    shown.reserve(name.size());
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        std::string_view part = name.substr(start, slash - start);
        const auto* p = reinterpret_cast<const unsigned char*>(part.data());
        char32_t cp = 0;
        size_t valid = 0;
        for (size_t len = 0; valid < part.size() && (len = DecodeUtf8(p + valid, part.size() - valid, cp)) > 0;)
            valid += len;
        std::string converted;
        if (valid < part.size() && Cp936ToUtf8(std::string(part), converted)) {
            part = converted;
            p = reinterpret_cast<const unsigned char*>(part.data());
        }
        for (size_t i = 0, len = 0; i < part.size(); i += len) {
            len = DecodeUtf8(p + i, part.size() - i, cp);
            if (len > 0) {
                AppendShown(shown, part.substr(i, len), cp);
            } else {
                shown += "\\x";
                AppendHex(shown, p[i], 2);
                len = 1;
            }
        }
        if (slash < name.size())
            shown += '/';
        start = slash + 1;
    }
    return shown;
}

} // namespace tesmora::platform
