/*
 * Lays out a line of chemical text in one pass from left to right. Plain characters collect in a
 * run; a digit, a plus or minus, or the equation sign first flushes that run, then becomes a piece
 * of its own. The cursor cx moves on by each of these measured widths, so pieces must be placed in
 * text order.
 */
#include "lab/draw/ChemText.h"

#include <cmath>
#include <cstdlib>

#include "lab/draw/Fonts.h"
#include "lab/sim/SafeTrunc.h"

namespace tesmora::lab {

namespace {

constexpr char32_t kSign = 0x2550; // "═"
constexpr const char* kSignFont = "宋体";

// One character of the text: its bytes and, for ASCII, the character.
struct Char {
    std::string_view bytes;
    char32_t code = 0;
};

std::vector<Char> split_chars(std::string_view t)
{
    std::vector<Char> out;
    size_t i = 0;
    while (i < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        // The lead byte gives the length. An invalid one counts as a character of one byte, so the
        // scan still moves on; a sequence cut off by the end of the text is shortened.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > t.size())
            n = t.size() - i;
        char32_t code = c;
        // Testing n again keeps a cut-off sequence from being read past the end. For "═", bytes E2
        // 95 90, this gives 0x2000 | 0x540 | 0x10 = 0x2550.
        if (n == 3 && (c >> 4) == 14)
            code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(t[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(t[i + 2]) & 0x3Fu);
        else if (n > 1)
            code = 0x80; // some other non-ASCII character: plain
        out.push_back({t.substr(i, n), code});
        i += n;
    }
    return out;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_sign_char(char32_t c) { return c == '+' || c == '-'; }
bool is_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

LabFont sized(const LabFont& f, int points)
{
    LabFont s = f;
    set_font_size(s, points);
    return s;
}

} // namespace

int chem_line_top(int font_height, int k, double zoom, double top)
{
    // Each line is converted from its whole offset, so rounding does not add up down the block.
    // Height 20, k 2, zoom 1.5 and top 10 give 44 * 1.5 + 10 = 76.
    return safe_trunc(std::fabs(font_height * 1.1 * k) * zoom + top);
}

ChemLine layout_chem_line(std::string_view text, const LabFont& font, double zoom, int cx, int cy,
                          TextMeasurer& measurer)
{
    ChemLine line;
    const int start = cx;
    const LabFont normal = sized(font, safe_trunc(font.size * zoom));
    const LabFont small = sized(font, safe_trunc((font.size - font.size / 3.0) * zoom));
    const LabFont condition_font = sized(font, safe_trunc(font.size * 3.0 * 0.2 * zoom));
    LabFont sign_font = normal;
    sign_font.name = kSignFont;
    const int small_h = std::abs(small.height);

    std::string run;
    // Measures before s is moved into the piece, and leaves cx alone: the caller adds the returned
    // width.
    auto put = [&](std::string s, const LabFont& f, int x, int y, ChemPlace place) {
        const int w = measurer.text_width(f, s);
        line.pieces.push_back({std::move(s), f, x, y, place});
        return w;
    };
    auto flush = [&] {
        if (run.empty())
            return;
        cx += put(std::move(run), normal, cx, cy, ChemPlace::Plain);
        run.clear();
    };

    const std::vector<Char> chars = split_chars(text);
    const size_t n = chars.size();
    for (size_t p = 0; p < n; ++p) {
        const char32_t c = chars[p].code;
        const bool special = is_sign_char(c) || is_digit(c) || c == kSign;
        if (!special) {
            run += chars[p].bytes;
            continue;
        }
        flush();
        if (c == kSign) {
            const int w = put("══", sign_font, cx, cy, ChemPlace::Sign);
            cx += w;
            std::string cond;
            size_t q = p + 1;
            while (q < n && chars[q].code != ' ')
                cond += chars[q++].bytes;
            if (!cond.empty()) {
                // Centres the condition over the sign without moving cx. With the sign from 100 to
                // 140 and a condition 60 wide, x is 140 - 40 - 10 = 90.
                const int wc = measurer.text_width(condition_font, cond);
                line.pieces.push_back(
                    {std::move(cond), condition_font, cx - w + (w - wc) / 2, safe_trunc(cy - 6 * zoom), ChemPlace::Condition});
            }
            p = q; // the blank that ended the condition is passed over
            continue;
        }
        const char32_t prev = p > 0 ? chars[p - 1].code : 0;
        const char32_t next = p + 1 < n ? chars[p + 1].code : 0;
        const bool at_start = p == 0 || prev == ' ';
        ChemPlace place = ChemPlace::Normal;
        if (!at_start) {
            // A sign is a charge at the end, before a blank or before another sign. In "Na+ + Cl-"
            // the middle one follows a blank and stays normal.
            if (is_sign_char(c)) {
                if (p + 1 >= n || next == ' ' || is_sign_char(next))
                    place = ChemPlace::Raised;
            } else if (is_sign_char(next)) {
                // Tested before the letter rule, so the 3 of "Fe3+" is raised although it follows
                // a letter.
                place = ChemPlace::Raised;
            } else if (is_letter(prev) || prev == ']' || prev == ')') {
                place = ChemPlace::Lowered;
            }
        }
        std::string s(chars[p].bytes);
        switch (place) {
        case ChemPlace::Raised: cx += put(std::move(s), small, cx, safe_trunc(cy - small_h * 0.25), place); break;
        case ChemPlace::Lowered: cx += put(std::move(s), small, cx, safe_trunc(small_h * 2.0 / 3 + cy), place); break;
        default: cx += put(std::move(s), normal, cx, cy, place); break;
        }
    }
    flush();
    line.width = cx - start;
    return line;
}

} // namespace tesmora::lab
