// A 64-bit digest fed a word at a time: what a window last drew, what a file
// held when it was read or saved. Every step mixes the word in by a mapping
// that loses nothing, so two inputs of the same length that differ in a
// single word (a byte rewritten in place) never give the same digest.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace tesmora::platform {

class Digest {
public:
    void word(uint64_t w)
    {
        h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    void add(const T& v)
    {
        static_assert(sizeof(T) <= 8);
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof(T));
        word(w);
    }
    // Its length, then its bytes eight at a time.
    void add(std::string_view s)
    {
        word(s.size());
        size_t k = 0;
        for (; k + 8 <= s.size(); k += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + k, 8);
            word(w);
        }
        if (k < s.size()) {
            uint64_t w = 0;
            std::memcpy(&w, s.data() + k, s.size() - k);
            word(w);
        }
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

// The digest of a file's bytes.
inline uint64_t Fingerprint(std::string_view bytes)
{
    Digest d;
    d.add(bytes);
    return d.value();
}

} // namespace tesmora::platform
