#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace tesmora::platform;

namespace {

struct FormatCase {
    double value;
    const char* expected;
};

// Reals as the files store them. Floats are widened first, so decimal
// fractions show their float representation error.
TEST(NumberTextFormat, FifteenDigitGeneralFormat)
{
    const FormatCase floats[] = {
        {1.0f, "1"},
        {25.0f, "25"},
        {0.25f, "0.25"},
        {0.21f, "0.209999993443489"},
        {0.3f, "0.300000011920929"},
        {0.384f, "0.38400000333786"}, // a trailing zero dropped
        {10.7f, "10.6999998092651"},
        {-0.2f, "-0.200000002980232"},
        {0.0001f, "9.99999974737875E-5"}, // below 1e-4 after widening
        {1e20f, "1.00000002004088E20"},
        {100.0f, "100"},
        {0.0f, "0"},
        {-0.0f, "0"}, // zero carries no sign
    };
    for (const FormatCase& c : floats)
        EXPECT_EQ(FormatFloat(static_cast<float>(c.value)), c.expected) << "float " << c.value;

    const FormatCase doubles[] = {
        {1e20, "1E20"},
        {0.0001, "0.0001"}, // exactly at the lower end of the fixed form
        {0.000123, "0.000123"},
        {1e-5, "1E-5"},
        {12.5, "12.5"},
        {999999999999999.0, "999999999999999"}, // largest whole number in fixed form
        {1e15, "1E15"},
        {9999999999999999.0, "1E16"}, // rounding to 15 digits carries into the exponent
        {-123456.789, "-123456.789"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {1.5e-300, "1.5E-300"},
        {DBL_MAX, "1.79769313486232E308"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const FormatCase& c : doubles)
        EXPECT_EQ(FormatReal(c.value), c.expected) << "double " << c.value;
}

// Labels and grids: the same general format with fewer digits, and the C
// library's "%.Ng" notation used for values substituted into label texts.
TEST(NumberTextFormat, FewerDigitsAndCGeneral)
{
    struct Case {
        double value;
        int digits;
        const char* ours;
        const char* cGeneral;
    };
    const Case cases[] = {
        {2.5, 3, "2.5", "2.5"},
        {0.1234, 3, "0.123", "0.123"},
        {1234.5, 3, "1.23E3", "1.23e+03"},
        {100.0, 3, "100", "100"},
        {1000.0, 3, "1E3", "1e+03"},
        {0.00001234, 3, "1.23E-5", "1.23e-05"},
        {0.0001234, 3, "0.000123", "0.000123"},
        {-0.5, 4, "-0.5", "-0.5"},
        {0.0125, 4, "0.0125", "0.0125"},
        {99.96, 3, "100", "100"},
        {2.0 / 3.0, 4, "0.6667", "0.6667"},
        {1e100, 4, "1E100", "1e+100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatRealDigits(c.value, c.digits), c.ours) << c.value << " with " << c.digits;
        EXPECT_EQ(FormatCGeneral(c.value, c.digits), c.cGeneral) << c.value << " with " << c.digits;
    }
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(-2107), "-2107");
    EXPECT_EQ(FormatInt(INT64_MIN), "-9223372036854775808");
}

TEST(NumberTextParse, AcceptsNumbersAndRejectsEverythingElse)
{
    struct Good {
        const char* text;
        double value;
    };
    const Good good[] = {
        {"1", 1.0},
        {"  2.5\t", 2.5},
        {"-0.200000002980232", -0.200000002980232},
        {"9.99999974737875E-5", 9.99999974737875e-5},
        {"1E20", 1e20},
        {"1e-5", 1e-5},
        {"2e+3", 2000.0},
        {"+5", 5.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1E-400", 0.0}, // too small for a double: zero
        {"1E-5000", 0.0}, // too small for a long double too
        {"-1E-5000", 0.0},
        {"-1e-400", 0.0},
        {"0.0001E-99999999999999999999", 0.0},
        {"12.5\r", 12.5},
    };
    for (const Good& g : good) {
        std::optional<double> v = ParseReal(g.text);
        ASSERT_TRUE(v.has_value()) << "'" << g.text << "'";
        EXPECT_EQ(*v, g.value) << "'" << g.text << "'";
        EXPECT_EQ(std::signbit(*v), std::signbit(g.value)) << "'" << g.text << "'"; // a zero has no sign
        EXPECT_EQ(ParseFloat(g.text), static_cast<float>(g.value)) << "'" << g.text << "'";
    }

    // What the writer produces for values that are no finite number reads back.
    EXPECT_EQ(ParseReal("INF"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseReal("-INF"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(ParseReal("NAN").value_or(0)));

    const char* bad[] = {"", "   ", "1,5", "1.5x", "x", "1e", "1 2", "--1", "+-1", "++1", "0x10", "1E400", "-1e309", "E15", ".",
                         "1E5000", "-1E5000", "0.01E99999999999999999999"};
    for (const char* b : bad)
        EXPECT_FALSE(ParseReal(b).has_value()) << "'" << b << "'";
}

TEST(NumberTextParse, FloatAndIntRanges)
{
    EXPECT_EQ(ParseFloat("0.209999993443489"), 0.21f);
    EXPECT_EQ(ParseFloat("3.40282346638529E38"), FLT_MAX);
    EXPECT_EQ(ParseFloat("-3.40282350E38"), -FLT_MAX); // still rounds to FLT_MAX
    EXPECT_FALSE(ParseFloat("3.5E38").has_value());     // beyond float
    EXPECT_FALSE(ParseFloat("1e39").has_value());
    EXPECT_FALSE(ParseFloat("1.5.2").has_value());

    struct IntCase {
        const char* text;
        std::optional<int32_t> value;
    };
    const IntCase ints[] = {
        {"2107", 2107},
        {" -7 ", -7},
        {"+3", 3},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"0x1F", std::nullopt},
        {"- 1", std::nullopt},
        {"0", 0},
        {"007", 7},
        {"999999999", 999999999},
        {"9999999999", std::nullopt},
        {"1234567890", 1234567890},
        {"5 ", 5},
        {"12\r", 12},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ParseInt(c.text), c.value) << "'" << c.text << "'";
}

// Every float written with 15 significant digits of its widened value reads
// back as the very same float.
TEST(NumberTextRoundTrip, FloatToTextToFloatIsExact)
{
    std::vector<float> values = {
        FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN,
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
        std::nextafter(FLT_MIN, 0.0f), 1.0f, std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f),
        0.1f, 0.21f, 0.384f, 1e20f, 16777216.0f, 16777217.0f, 1e-40f, 3.3e-44f,
    };
    // Sweep the whole bit space with a stride that is prime to every field
    // width, so sign, exponent and mantissa all vary (denormals included).
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521u) {
        float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (std::isfinite(f))
            values.push_back(f);
    }
    // And every denormal exponent region with a few mantissas.
    for (uint32_t m = 1; m < (1u << 23); m = m * 3 + 1)
        values.push_back(std::bit_cast<float>(m));

    for (float f : values) {
        const std::string text = FormatFloat(f);
        std::optional<float> back = ParseFloat(text);
        ASSERT_TRUE(back.has_value()) << text;
        if (f == 0.0f) {
            EXPECT_EQ(*back, 0.0f) << text; // both zeros are written "0"
        } else {
            EXPECT_EQ(std::bit_cast<uint32_t>(*back), std::bit_cast<uint32_t>(f)) << text;
        }
    }
}

// Qt sets the process locale from the environment; a comma-decimal locale
// must change neither the text written nor what is accepted.
TEST(NumberTextLocale, CommaDecimalLocaleChangesNothing)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
    const char* set = nullptr;
    for (const char* n : names)
        if ((set = std::setlocale(LC_ALL, n)) != nullptr)
            break;
    if (!set)
        GTEST_SKIP() << "no German locale installed (scripts/install-deps.sh generates one)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ","); // the test bites

    EXPECT_EQ(FormatFloat(0.21f), "0.209999993443489");
    EXPECT_EQ(FormatReal(1234567.25), "1234567.25");
    EXPECT_EQ(FormatFloat(0.0001f), "9.99999974737875E-5");
    EXPECT_EQ(FormatRealDigits(0.1234, 3), "0.123");
    EXPECT_EQ(FormatCGeneral(1234.5, 3), "1.23e+03");
    EXPECT_EQ(FormatCGeneral(2.5, 3), "2.5");
    EXPECT_EQ(ParseReal("2.5"), 2.5);
    EXPECT_FALSE(ParseReal("2,5").has_value());
    EXPECT_EQ(ParseFloat("-0.200000002980232"), -0.2f);

    std::setlocale(LC_ALL, "C");
}

} // namespace
