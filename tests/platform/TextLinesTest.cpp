#include "platform/TextLines.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tesmora::platform;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The lines taken from the bytes one by one.
std::vector<std::string> Taken(const std::string& bytes, LineEnds ends = LineEnds::CrLfOrLf)
{
    ByteLines lines(bytes, ends);
    std::vector<std::string> taken;
    std::string_view line;
    while (lines.Next(line))
        taken.emplace_back(line);
    return taken;
}

class TextLinesFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "textlines-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

// The layer's bytes are compared with an independent conversion by the
// iconv command, and with the known code of "═" (A8 54), which a strict
// GB2312 table does not have.
TEST_F(TextLinesFiles, SavesByteExactCodePage936WithCrLfAndReadsBack)
{
    TextLines doc;
    doc.Add("2107");
    doc.Add("版本不对，请用高版本打开");
    doc.Add("═══ 甲烷 ═══");
    doc.Add("");
    doc.Add("9.99999974737875E-5");

    const fs::path target = dir / "样例.mq3";
    ASSERT_TRUE(doc.Save(target.string()).ok());
    const std::string written = ReadFile(target);

    std::string utf8;
    for (const std::string& l : doc.lines)
        utf8 += l + "\r\n";
    WriteFile(dir / "utf8.txt", utf8);
    const std::string cmd = "iconv -f UTF-8 -t CP936 < '" + (dir / "utf8.txt").string() + "' > '" +
                            (dir / "iconv.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(written, ReadFile(dir / "iconv.txt"));

    std::string box;
    ASSERT_TRUE(Utf8ToCp936("═", box));
    EXPECT_EQ(box, "\xA8\x54");
    EXPECT_NE(written.find("\r\n\xA8\x54\xA8\x54\xA8\x54 "), std::string::npos);
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");

    EXPECT_EQ(Taken(ReadFile(target)), doc.lines);
}

// The one rule of line ends: CR LF or a bare LF, with AnyCrOrLf a lone CR
// too; a last line needs no line end. The lines taken and the count agree.
TEST(TextLinesSplit, CrLfOrBareLfAndTheLastLine)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\rb\r\n", {"a\rb"}}, // a lone CR is no line end
        {"\xB0\xE6\xB1\xBE\n1", {"版本", "1"}},
        // Long plain lines, and a character after eight plain bytes.
        {"0.209999993443489\r\n12345678\xB0\xE6\r\n-1.5E-5", {"0.209999993443489", "12345678版", "-1.5E-5"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ByteLines::Check(c.bytes).ok());
        EXPECT_EQ(Taken(c.bytes), c.lines) << testing::PrintToString(c.bytes);
        EXPECT_EQ(LineCount(c.bytes), c.lines.size()) << testing::PrintToString(c.bytes);
    }
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } anyEnd[] = {
        {"", {}},
        {"a\rb\r\n", {"a", "b"}},
        {"a\r\r\n\n", {"a", "", ""}},
        {"\r", {""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : anyEnd) {
        EXPECT_EQ(Taken(c.bytes, LineEnds::AnyCrOrLf), c.lines) << testing::PrintToString(c.bytes);
        EXPECT_EQ(LineCount(c.bytes, LineEnds::AnyCrOrLf), c.lines.size()) << testing::PrintToString(c.bytes);
    }
}

// The check of the bytes finds the first line that is not code page 936, as
// taking the lines one by one finds it; the lines taken are as many as the
// count says.
TEST(TextLinesSplit, TheCheckFindsWhatTakingTheLinesFinds)
{
    const std::string cases[] = {
        "",
        "2107\r\n1\r\n\xB0\xE6\xB1\xBE\r\n\r\n0.209999993443489\r\n",
        "a\rb\n\nlast",
        std::string(3000, '\n') + "12345678\xB0\xE6\r\n9",
        "ok\r\n\xFF\xFF\r\n",
        "1\n2\n3\n\xB0",
        "\xB0\xE6\n" + std::string(100, 'x') + "\n\x81\r\nmore",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 40)));
        ByteLines lines(bytes);
        std::vector<std::string> taken;
        std::vector<bool> bad;
        std::string_view line;
        while (lines.Next(line)) {
            taken.emplace_back(line);
            bad.push_back(lines.LastLineBad());
        }
        EXPECT_EQ(taken.size(), LineCount(bytes));
        const TextResult checked = ByteLines::Check(bytes);
        EXPECT_EQ(checked.ok(), lines.FirstBadLine() == 0);
        if (lines.FirstBadLine() > 0) {
            EXPECT_TRUE(bad[lines.FirstBadLine() - 1]);
            EXPECT_TRUE(taken[lines.FirstBadLine() - 1].empty());
            EXPECT_EQ(checked.detail, "第 " + std::to_string(lines.FirstBadLine()) + " 行不是有效的代码页 936（GBK）文本");
        }
        LineReader reader(lines, "f.txt");
        EXPECT_TRUE(reader.atEnd());
    }
}

// With a lone CR ending a line too, bytes that are not code page 936 are
// named by their line, whether it was taken or is still to come.
TEST(TextLinesSplit, ALoneCrMayEndALineAndBadLinesAreNamedTakenOrLeft)
{
    const std::string bytes = "ok\r\n\xCB\xAE\rbad \xFF\r\n\nmore\r\xFF";
    const std::vector<std::string> expected = {"ok", "水", "", "", "more", ""};
    for (size_t take = 0; take <= expected.size(); ++take) {
        ByteLines lines(bytes, LineEnds::AnyCrOrLf);
        std::string_view line;
        for (size_t i = 0; i < take; ++i) {
            ASSERT_TRUE(lines.Next(line));
            EXPECT_EQ(line, expected[i]) << i;
        }
        EXPECT_EQ(lines.AtEnd(), take == expected.size());
        EXPECT_EQ(lines.FirstBadLine(), take >= 3 ? 3u : 0u) << take;
        EXPECT_EQ(lines.FirstBadLineLeft(), take < 3 ? 3u : take < 6 ? 6u : 0u) << take;
    }
    const std::string lone_cr = "a\rb\n\xB0\xE6\n";
    ByteLines plain(lone_cr, LineEnds::CrLfOrLf);
    std::string_view line;
    ASSERT_TRUE(plain.Next(line));
    EXPECT_EQ(line, "a\rb");
    EXPECT_EQ(plain.FirstBadLineLeft(), 0u);
}

TEST(TextLinesSplit, InvalidBytesAreReportedWithTheirLine)
{
    struct Case {
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"ok\r\n\xFF\xFF\r\n", "第 2 行"},
        {"\x81\r\n", "第 1 行"},        // lead byte cut short by the line end
        {"1\n2\n3\n\xB0", "第 4 行"},   // lead byte cut short by the end of file
        {std::string(2000, '\n') + "0.123456789\xFF", "第 2001 行"}, // after many plain lines
    };
    for (const Case& c : cases) {
        const TextResult r = ByteLines::Check(c.bytes);
        EXPECT_EQ(r.status, TextStatus::CannotConvert);
        EXPECT_NE(r.detail.find(c.line), std::string::npos) << r.detail;
    }
}

TEST(TextLinesReader, ConvertsLinesAndNamesTheFirstBadLine)
{
    const std::vector<std::string> lines = {"2107", "1", "0.209999993443489", "甲烷", " 12 ", "abc", "5"};
    LineReader r(lines, "三维例子/甲烷.mq3");
    int32_t version = 0, n = 0;
    float f = 0;
    double d = 0;
    std::string name;
    EXPECT_TRUE(r.ReadInt(version));
    EXPECT_TRUE(r.ReadDouble(d));
    EXPECT_TRUE(r.ReadFloat(f));
    EXPECT_TRUE(r.ReadString(name));
    EXPECT_TRUE(r.ReadInt(n));
    EXPECT_EQ(version, 2107);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(f, 0.21f);
    EXPECT_EQ(name, "甲烷");
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(r.failed());

    float bad = -1;
    EXPECT_FALSE(r.ReadFloat(bad)); // "abc"
    EXPECT_EQ(bad, -1);             // nothing stored
    ASSERT_TRUE(r.failed());
    EXPECT_NE(r.error().find("三维例子/甲烷.mq3"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("第 6 行"), std::string::npos) << r.error();
    const std::string first = r.error();
    EXPECT_FALSE(r.ReadInt(n)); // sticky: the good line 7 is not read
    EXPECT_FALSE(r.ReadString(name));
    EXPECT_EQ(r.error(), first);
}

TEST(TextLinesReader, MissingLinesAndNonNumbers)
{
    // Each case reads ints until one fails; the error names that line.
    struct Case {
        std::vector<std::string> lines;
        int reads;
        const char* line;
    };
    const Case cases[] = {
        {{}, 1, "第 1 行"},
        {{"1", "2"}, 3, "第 3 行"},
        {{"1", "2.5"}, 2, "第 2 行"},
        {{"1", ""}, 2, "第 2 行"},
        {{"99999999999"}, 1, "第 1 行"},
    };
    for (const Case& c : cases) {
        LineReader r(c.lines, "f.txt");
        int32_t v = 0;
        for (int i = 0; i < c.reads - 1; ++i)
            ASSERT_TRUE(r.ReadInt(v));
        EXPECT_FALSE(r.ReadInt(v));
        EXPECT_NE(r.error().find(std::string("f.txt，") + c.line), std::string::npos) << r.error();
    }
}

} // namespace

// A name in a message: UTF-8 as it is; a part of the path that is not UTF-8
// as code page 936 where it reads as that (names a Windows computer wrote),
// else with each byte that is no UTF-8 written out. Line breaks, other
// control characters and the marks that turn the text's direction are
// written out too, however the name is encoded, so that a name cannot
// reword the question or message that shows it.
TEST(CodePageNames, NamesThatAreNotUtf8AreShownAsCodePage936OrWrittenOut)
{
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"/home/老师/酸.cem", "/home/老师/酸.cem"},
        {"/media/\xBB\xAF\xD1\xA7/\xCB\xE1.cem", "/media/化学/酸.cem"},
        {"/home/老师/\xCB\xE1.cem", "/home/老师/酸.cem"},
        {"/tmp/\xFF\xFE.cem", "/tmp/\\xFF\\xFE.cem"},
        {"/tmp/化\xFF.cem", "/tmp/化\\xFF.cem"},
        {"lesson.cem", "lesson.cem"},
        {"", ""},
        {"/", "/"},
        {"/tmp/a\xE2\x80\x9D属于您。\n\n是：保存。", "/tmp/a”属于您。\\x0A\\x0A是：保存。"},
        {"a\tb\rc\x1B\x7F.cem", "a\\x09b\\x0Dc\\x1B\\x7F.cem"},
        {"a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9.cem", "a\\u0085b\\u2028c\\u2029.cem"},
        {"\xE2\x80\xAEmec.exe", "\\u202Emec.exe"},
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202A\\u202B\\u202C\\u202D"},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u2066\\u2067\\u2068\\u2069"},
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C.cem", "\\u200E\\u200F\\u061C.cem"},
        {"/media/\xCB\xE1\n.cem", "/media/酸\\x0A.cem"},
        {"/tmp/\xFF\n\xE2\x80\xAE.cem", "/tmp/\\xFF\\x0A\\u202E.cem"},
        {"H\xE2\x82\x82O \xE2\x80\x8D\xC2\xA0.cem", "H\xE2\x82\x82O \xE2\x80\x8D\xC2\xA0.cem"},
        // The text "\x0A" in a name is not a line break: its backslash is
        // doubled, wherever it stands.
        {"/tmp/a\\x0A.cem", "/tmp/a\\\\x0A.cem"},
        {"/tmp/a\n.cem", "/tmp/a\\x0A.cem"},
        {"/tmp/\\u202Emec.exe", "/tmp/\\\\u202Emec.exe"},
        {"/media/\xCB\xE1\\xFF.cem", "/media/酸\\\\xFF.cem"},
        {"/tmp/\xFF\\xFF.cem", "/tmp/\\xFF\\\\xFF.cem"},
        {"C:\\课件\\", "C:\\\\课件\\\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesmora::platform::ShownName(c.name), c.shown) << c.shown;
}

// A text is taken for UTF-8 by its bytes: all but at most one in sixteen of
// its bytes beyond ASCII stand in well-formed UTF-8 characters (a character
// cut by the end of the text counts neither way). Code page 936 text has
// byte pairs that are UTF-8 as well, but nowhere near that many.
TEST(CodePageGuess, ATextIsUtf8WhenNearlyAllItsBytesBeyondAsciiFormUtf8Characters)
{
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    auto gbk = [](const std::string& utf8) {
        std::string out;
        EXPECT_TRUE(Utf8ToCp936(utf8, out));
        return out;
    };
    const std::string fifteen = times("药", 15); // 45 bytes
    const struct {
        const char* what;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"ASCII", "H2O(l)\r\n</over>\r\n", false},
        {"UTF-8", "氢氧化钠(固体)\r\n", true},
        {"UTF-8 cut in its last character", std::string("氢氧化钠(固体)").substr(0, 14), true},
        {"UTF-8 cut after the first byte of its last character", std::string("氢氧化钠").substr(0, 10), true},
        {"nothing but a cut character", "H2O\xE8\x8D", false},
        {"one stray byte in sixteen", fifteen + "\xFF\xFF\xFF", true},
        {"more than one in sixteen", fifteen + "\xFF\xFF\xFF\xFF", false},
        {"a code page 936 character among UTF-8", fifteen + gbk("钠") + "(固体)", true},
        {"a cut character amid the text is stray", times("药", 4) + "\xE8\x8D\r\n" + times("药", 2), false},
        {"code page 936", gbk("//-----Tesmora药品库-----\r\n氢氧化钠(固体)\r\n液体\r\n"), false},
        {"code page 936 most of whose pairs are UTF-8 too", gbk("药品液液药品(溶解)"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeUtf8(c.bytes), c.utf8) << c.what;
}
