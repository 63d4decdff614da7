// The chemical text layout with a measurer of fixed widths: which
// characters are lowered, raised or normal, the equation sign and its
// condition, and the font sizes at a zoom.
#include "lab/draw/ChemText.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmora {
namespace {

using namespace lab;

// Every character as wide as its font's point size.
class FixedMeasurer final : public TextMeasurer {
public:
    // The UTF-8 text is counted in characters, not bytes: "═" has three bytes, but only its first
    // is not of the form 10xxxxxx, so it adds 1 and is as wide as "H".
    int text_width(const LabFont& f, std::string_view t) override
    {
        int chars = 0;
        for (unsigned char c : t)
            chars += (c & 0xC0) != 0x80;
        return chars * f.size;
    }
    int text_height(const LabFont& f, std::string_view) override { return -f.height; }
};

// Writes each piece as its place mark and text in brackets, so one string comparison checks the
// splitting, the order and the places together. Normal pieces get no mark.
std::string Marks(const ChemLine& l)
{
    std::string s;
    for (const ChemPiece& p : l.pieces) {
        const char* m = p.place == ChemPlace::Lowered ? "_" : p.place == ChemPlace::Raised ? "^"
                        : p.place == ChemPlace::Sign  ? "="
                        : p.place == ChemPlace::Condition ? "@"
                                                            : "";
        s += "[" + std::string(m) + p.text + "]";
    }
    return s;
}

// The height is negative and in pixels: 9 points give -36 / 3 = -12.
LabFont Font(int size)
{
    LabFont f;
    f.size = size;
    f.height = -size * 4 / 3;
    return f;
}

TEST(ChemTextTest, DigitsAndSignsTakeTheirPlaces)
{
    struct Case {
        const char* text;
        const char* marks;
    };
    // The condition runs from the sign to the next space, which is dropped, and its digits stay
    // level. "A═ B" has an empty condition and so no "@" piece. In "C12" only the first digit is
    // lowered.
    const Case cases[] = {
        {"H2SO4", "[H][_2][SO][_4]"},
        {"Fe3+", "[Fe][^3][^+]"},
        {"2H2O", "[2][H][_2][O]"},
        {"Na+ + Cl-", "[Na][^+][ ][+][ Cl][^-]"},
        {"C12", "[C][_1][2]"},
        {"2H2O2═MnO2 2H2O+O2", "[2][H][_2][O][_2][=══][@MnO2][2][H][_2][O][+][O][_2]"},
        {"Cu(OH)2 水", "[Cu(OH)][_2][ 水]"},
        {"A═ B", "[A][=══][B]"},
    };
    FixedMeasurer m;
    for (const Case& c : cases)
        EXPECT_EQ(Marks(layout_chem_line(c.text, Font(9), 1.0, 0, 0, m)), c.marks) << c.text;
}

TEST(ChemTextTest, SmallTypeAndTheConditionAtAZoom)
{
    FixedMeasurer m;
    const ChemLine l = layout_chem_line("H2O═MnO2 X", Font(9), 2.0, 100, 50, m);
    ASSERT_EQ(l.pieces.size(), 6u);
    const ChemPiece &h = l.pieces[0], &two = l.pieces[1], &sign = l.pieces[3], &cond = l.pieces[4];
    EXPECT_EQ(h.font.size, 18);
    EXPECT_EQ(two.font.size, 12);
    EXPECT_EQ(two.x, 100 + 18);
    EXPECT_EQ(two.y, 50 + 16 * 2 / 3) << "lowered by two thirds of the small font's pixel height";
    EXPECT_EQ(sign.font.name, "宋体");
    EXPECT_EQ(cond.font.size, 10); // trunc(9 x 0.6 x 2)
    // The sign is drawn as two characters, 36 pixels wide. The condition takes 4 x 10 = 40, so
    // centring starts it 2 pixels left of the sign.
    const int w = 2 * 18;
    EXPECT_EQ(cond.x, sign.x + (w - 4 * 10) / 2);
    EXPECT_EQ(cond.y, 50 - 12);
    // The condition adds nothing to the line's width, since it stands above the sign.
    EXPECT_EQ(l.width, 18 + 12 + 18 + w + 18);

    const ChemLine r = layout_chem_line("Fe3+", Font(9), 1.0, 0, 50, m);
    EXPECT_EQ(r.pieces[1].y, 50 - 8 / 4) << "raised by a quarter of the small font's pixel height";
}

TEST(ChemTextTest, LinesAreOnePointOneFontHeightsApart)
{
    // One line is 14 x 1.1 = 15.4 pixels, so two lines, or one at zoom 2, make 30.8, of which 30
    // is kept.
    EXPECT_EQ(chem_line_top(-14, 0, 1.0, 30.0), 30);
    EXPECT_EQ(chem_line_top(-14, 2, 1.0, 30.0), 30 + 30);
    EXPECT_EQ(chem_line_top(-14, 1, 2.0, 30.0), 30 + 30);
}

} // namespace
} // namespace tesmora
