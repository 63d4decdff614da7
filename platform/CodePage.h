// Text in code page 936 (GBK), as the files hold it, and UTF-8, as the
// programs hold it in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <iconv.h>

namespace tesmora::platform {

// The files' encoding, as iconv names it.
inline constexpr const char* kDiskEncoding = "CP936";

// Converts between UTF-8 and code page 936 (GBK). False when a character
// cannot be represented / the bytes are not valid in the source encoding.
bool Utf8ToCp936(const std::string& utf8, std::string& out);
bool Cp936ToUtf8(const std::string& cp936, std::string& out);
// UTF-8 to code page 936 where each character code page 936 cannot hold is
// written as the text `replace` gives for its code point. False (with `out`
// empty) only when `utf8` is not valid UTF-8.
bool Utf8ToCp936Replacing(std::string_view utf8, std::string& out,
                          const std::function<std::string(char32_t)>& replace);

// A file name or path as the messages show it: as it is where it is UTF-8. A
// part of it (between slashes) that is not, such as a name a Windows computer
// wrote on a USB stick, is shown as code page 936 where it reads as that, and
// otherwise with each byte that is no UTF-8 written as \xNN ("\xFF.cem").
// Control characters (line breaks among them), line and paragraph separators
// and the marks that turn the text's direction are written as their code
// ("\x0A", "\u202E"), so that a name cannot reword the message around it;
// a backslash is doubled ("a\\x0A.cem" is the name that holds the text
// "\x0A"), so that the shown form stands for one name only.
// Every message that names a file shows the name through this.
std::string ShownName(std::string_view name);

// True when no byte of the range has its high bit set: plain ASCII, which
// reads the same in code page 936 and in UTF-8.
bool IsAscii(const char* p, size_t n);
// True when the bytes are a text another editor saved in UTF-8, perhaps
// damaged since: they hold a well-formed UTF-8 character beyond ASCII, and
// of their bytes beyond ASCII at most one in kUtf8StrayShare stands in no
// such character (a character cut by the end of the bytes counts neither
// way). So a UTF-8 text cut short or with a few stray bytes in it (a name
// typed in code page 936) is still UTF-8. Text in code page 936 is never
// that once it holds a few Chinese characters: some of their byte pairs
// happen to be UTF-8, but not nearly all ("药品" is, "药品库" and "固体"
// are not; in the shipped libraries about a third of those bytes are).
inline constexpr size_t kUtf8StrayShare = 16;
bool LooksLikeUtf8(std::string_view bytes);

// One iconv conversion direction, reused across the lines of a document.
// No //TRANSLIT or //IGNORE: a character that cannot be represented, and
// bytes that are not valid in the source encoding, are errors.
class TextConverter {
public:
    TextConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~TextConverter()
    {
        if (valid())
            iconv_close(cd_);
    }
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    bool Convert(const std::string& in, std::string& out);

    // Converts `size` bytes at `in` into `out`, whose storage is reused:
    // a caller that converts line after line into one string allocates
    // only when a line needs more room than any before. From UTF-8, with
    // `replace`, a character the target cannot hold is written as the text
    // `replace` gives for it instead of failing the conversion.
    bool Convert(const char* in, size_t size, std::string& out,
                 const std::function<std::string(char32_t)>* replace = nullptr);

private:
    iconv_t cd_;
};

} // namespace tesmora::platform
