#include "platform/HtmlText.h"

#include "platform/TextLines.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace tesmora::platform {

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at `p` (at most `n` bytes)
// and its code point; 0 when the bytes there are no such sequence.
size_t DecodeUtf8(const unsigned char* p, size_t n, uint32_t& cp)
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
    if (n < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const unsigned char c = p[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF))
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

bool Utf8ToCp936Html(std::string_view utf8, std::string& out)
{
    out.clear();
    Iconv conv("CP936", "UTF-8");
    if (!conv.valid())
        return false;
    std::string buf(utf8.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(utf8.data());
    size_t srcLeft = utf8.size();
    size_t used = 0;
    while (srcLeft > 0) {
        char* dst = buf.data() + used;
        size_t dstLeft = buf.size() - used;
        const size_t r = iconv(conv.get(), &src, &srcLeft, &dst, &dstLeft);
        used = buf.size() - dstLeft;
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            buf.resize(buf.size() * 2);
            continue;
        }
        // A character it cannot hold, or bytes that are not UTF-8.
        uint32_t cp = 0;
        const size_t len = DecodeUtf8(reinterpret_cast<const unsigned char*>(src), srcLeft, cp);
        if (len == 0) {
            out.clear();
            return false;
        }
        const std::string reference = "&#" + std::to_string(cp) + ";";
        if (buf.size() - used < reference.size())
            buf.resize(buf.size() * 2 + reference.size());
        buf.replace(used, reference.size(), reference);
        used += reference.size();
        src += len;
        srcLeft -= len;
    }
    buf.resize(used);
    out = std::move(buf);
    return true;
}

bool HtmlForCp936(std::string_view utf8, std::string& out)
{
    std::string bytes;
    if (!Utf8ToCp936Html(utf8, bytes) || !Cp936ToUtf8(bytes, out)) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace tesmora::platform
