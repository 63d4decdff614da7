// The pages, the category searches, the hit lines and the file search.
#include "platform/TextLines.h"
#include "reference/CategorySearch.h"
#include "reference/Controllers.h"
#include "reference/HtmlText.h"
#include "reference/PageResources.h"
#include "reference/Pages.h"
#include "reference/ReferenceTestKit.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace tesmora;
using namespace tesmora::reference;
using tesmora::test::ScratchDir;

namespace {

// Checks the text the program makes and reads: the HTML of its pages, the bytes that reach disk,
// and the lines that searches return. Page builders are compared with whole strings put together
// from kHead and kTail, so a changed space or line break fails a test. Built pages are then
// written under a scratch folder and read back. The searches run on a database filled anew for
// each test, or on a copy of the shipped one, and the hit line helpers take apart strings of the
// form they return.
const std::string kDir = "/opt/tesmora/";
// Spells out the folder that kDir holds, so the two change together. The file name follows the
// folder directly, which is why kDir ends in a slash.
const std::string kHead = "<html>\r\n<body background='/opt/tesmora/background.bmp'><font size=3>\r\n";
const std::string kTail = "\r\n</font>\r\n</body>\r\n</html>";

TEST(Pages, ChemicalConceptAndChemistLayouts)
{
    // The four values are formula, other name, description and information. An empty formula
    // leaves out the parentheses and an empty other name leaves out its whole line. The
    // description keeps its markup.
    EXPECT_EQ(ChemicalPageHtml("食盐", {"", "", "白色<sub>晶体</sub>", ""}, kDir),
              kHead + "\r\n<b>化学品名称：</b>食盐<br><br>\r\n<b>化学品描述：</b>白色<sub>晶体</sub>" + kTail);
    // With all values given, the formula stands in parentheses after a space, and "info" appears
    // nowhere on this page.
    EXPECT_EQ(ChemicalPageHtml("水", {"H<sub>2</sub>O", "冰", "d", "info"}, kDir),
              kHead + "\r\n<b>化学品名称：</b>水 (H<sub>2</sub>O)<br><br>\r\n<b>化学品别名：</b>冰<br><br>" +
                  "\r\n<b>化学品描述：</b>d" + kTail);
    EXPECT_EQ(ConceptPageHtml("元素", "定义", kDir),
              kHead + "\r\n<b>概念名称：</b>元素<br><br>\r\n<b>概念定义：</b>定义" + kTail);
    EXPECT_EQ(ChemistPageHtml("徐寿", {"", "清朝", "生平"}, kDir),
              kHead + "\r\n<b>化学家姓名：</b>徐寿<br><br>\r\n<b>国籍/朝代：</b>清朝<br><br>" +
                  "\r\n<b>化学家生平：</b><br><br>生平" + kTail);
    EXPECT_EQ(ChemistPageHtml("戴维", {"Humphry Davy", "英国", ""}, kDir),
              kHead + "\r\n<b>化学家姓名：</b>戴维(Humphry Davy)<br><br>\r\n<b>国籍/朝代：</b>英国<br><br>" +
                  "\r\n<b>化学家生平：</b><br><br>" + kTail);
    // Names are text, never markup; so is the program folder.
    EXPECT_NE(ConceptPageHtml("<b>x", "", kDir).find("<b>概念名称：</b>&lt;b&gt;x<br>"), std::string::npos);
    // The attribute stands in single quotes, so an apostrophe in the folder name would end it
    // early if it were not written as a character reference.
    EXPECT_NE(ConceptPageHtml("x", "", "/a'b/").find("background='/a&#39;b/background.bmp'"), std::string::npos);
}

TEST(Pages, ElementAndLinkTargetLayouts)
{
    // Only the number is set. An element page keeps every label when its value is empty, while a
    // chemical's page drops the line of an empty other name.
    db::EleInfo empty;
    empty.elenum = 7;
    const std::string in4 = "&nbsp;&nbsp;&nbsp;&nbsp;";
    EXPECT_EQ(ElementPageHtml(empty, kDir),
              kHead + "\r\n<b>元素序号：</b>7<br><br>\r\n<b>元素符号：</b><br><br>\r\n<b>元素名称：</b><br><br>" +
                  "\r\n<b>元素原子量：</b><br><br>\r\n<b>元素类型：</b><br><br>\r\n" +
                  "<b>发现人：</b>" + in4 + "<b>发现年代：</b><br><br>\r\n" +
                  "<b>发现过程：</b><br>\r\n" + in4 + "<br>\r\n<br>\r\n" +
                  "<b>元素描述：</b><br>\r\n" + in4 + "<br>\r\n<br>\r\n" +
                  "<b>元素来源：</b><br>\r\n" + in4 + "<br>\r\n<br>\r\n" +
                  "<b>元素用途：</b><br>\r\n" + in4 + "<br>\r\n<br>\r\n" +
                  "<b>元素辅助资料：</b><br>\r\n" + in4 + "<br>\r\n" + kTail);
    db::EleInfo fe = empty;
    fe.elesymbol = "Fe";
    fe.eletitle = "铁";
    fe.describe1 = "<i>银白色</i>";
    const std::string page = ElementPageHtml(fe, kDir);
    EXPECT_NE(page.find("<b>元素符号：</b>Fe<br><br>"), std::string::npos);
    EXPECT_NE(page.find(in4 + "<i>银白色</i><br>"), std::string::npos);
    // The link page shows cheminfo and leaves its font element open.
    EXPECT_EQ(LinkTargetPageHtml("氯化钠", "NaCl", "白色晶体", kDir),
              kHead + "\r\n<b>药品名称：</b>氯化钠<br><br>\r\n<b>药品化学式：</b>NaCl<br><br>" +
                  "\r\n<b>药品描述：</b>白色晶体</body>\r\n</html>");
    EXPECT_EQ(GetNEmpty(4), in4);
    EXPECT_EQ(GetNEmpty(0), "");
}

TEST(Pages, PageFolderIsPrivateAndKeepsTheOldPageOnFailure)
{
    ScratchDir dir("pages");
    // Declared outside the block, because the folder is looked for again after the PageDirectory
    // that owns it is gone.
    std::string folder;
    {
        PageDirectory pages(dir.path().string());
        ASSERT_TRUE(pages.ok());
        folder = pages.path();
        struct stat st{};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(test::ReadBytes(pages.emptyFile()), "<html></html>");
        // A second page folder never shares this one's page.
        PageDirectory other(dir.path().string());
        EXPECT_NE(other.pageFile(), pages.pageFile());

        ASSERT_TRUE(pages.WritePage(ConceptPageHtml("元素", "定义", kDir)));
        const std::string bytes = test::ReadBytes(pages.pageFile());
        std::string expected;
        ASSERT_TRUE(platform::Utf8ToCp936(ConceptPageHtml("元素", "定义", kDir), expected));
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(bytes.compare(0, 8, "<html>\r\n"), 0);
        EXPECT_EQ(bytes.substr(bytes.size() - 7), "</html>");
        // Characters code page 936 cannot hold (the name of element 104, a
        // letter of a chemist's name, an emoji) go as character references.
        ASSERT_TRUE(pages.WritePage("<html>\U0002CB3B \u00F6 \xF0\x9F\x98\x80 钠</html>"));
        std::string sodium;
        ASSERT_TRUE(platform::Utf8ToCp936("钠", sodium));
        const std::string withReferences = test::ReadBytes(pages.pageFile());
        // The references are decimal code points: U+2CB3B is 183099, U+00F6 is 246 and U+1F600 is
        // 128512. The sodium character exists in the code page and stays as its own bytes.
        EXPECT_EQ(withReferences, "<html>&#183099; &#246; &#128512; " + sodium + "</html>");
        // Text that is no UTF-8: nothing replaces the page.
        EXPECT_FALSE(pages.WritePage("<html>\xF0\x9F</html>"));
        EXPECT_FALSE(pages.WritePage("<html>\xC3</html>"));
        EXPECT_EQ(test::ReadBytes(pages.pageFile()), withReferences);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// A program folder whose name is not UTF-8 (a Chinese name unpacked as code
// page 936 bytes): the pages are written all the same, and name its
// background by exactly those bytes.
TEST(Pages, WrittenFromAFolderWhoseNameIsNotUtf8)
{
    ScratchDir dir("pages");
    // The byte 0xBB cannot begin a UTF-8 character, so this path is not valid UTF-8. The folder is
    // not created here; only its name goes into the pages, which are themselves written under the
    // scratch folder.
    const std::string program = dir.path().string() + "/\xbb\xaf\xd1\xa7/";
    PageDirectory pages(dir.path().string());
    ASSERT_TRUE(pages.ok());
    db::EleInfo hydrogen;
    hydrogen.elenum = 1;
    hydrogen.elesymbol = "H";
    hydrogen.eletitle = "氢";
    for (const std::string& html : {ElementPageHtml(hydrogen, program), ChemicalPageHtml("氯化钠", {"NaCl", "", "", ""}, program),
                                    ConceptPageHtml("元素", "定义", program), ChemistPageHtml("道尔顿", {}, program),
                                    LinkTargetPageHtml("水", "H2O", "无色液体", program)}) {
        ASSERT_TRUE(pages.WritePage(html)) << pages.error();
        std::string text;
        ASSERT_TRUE(platform::Cp936ToUtf8(test::ReadBytes(pages.pageFile()), text));
        const size_t at = text.find("background='") + 12;
        const std::string address = text.substr(at, text.find('\'', at) - at);
        // The address is read as a QUrl and turned back into a file name, and only that result is
        // compared, so the page may write the bytes in an encoded form.
        EXPECT_EQ(LocalFileOf(QUrl(QString::fromStdString(address))), program + "background.bmp") << address;
    }
    // A UTF-8 folder is named as it stands.
    EXPECT_EQ(ConceptPageHtml("元素", "定义", "/opt/化学/").find("<body background='/opt/化学/background.bmp'>"), 8u);
}

// An exported page gets the user's usual permissions (0666 less the umask),
// so that a teacher can share it; the pages the program writes for itself
// stay private.
TEST(Pages, ExportedPagesFollowTheUmask)
{
    ScratchDir dir("exports");
    const auto mode = [](const std::string& path) {
        struct stat st{};
        // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
        // lambda that returns one. If stat fails, the zeroed structure gives mode 0.
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return static_cast<unsigned>(st.st_mode & 0777);
    };
    // The masks lead to 0644, 0600 and 0664 for the exported page. The file name holds the mask in
    // decimal, for example page18.htm for 022, so each round writes a file of its own.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        const std::string path = dir / ("page" + std::to_string(mask) + ".htm");
        // The umask belongs to the whole process. Both results are kept in variables and checked
        // only after it is restored, so a failed ASSERT cannot leave the changed mask to later
        // tests.
        const mode_t old = ::umask(mask);
        const bool exported = WritePageFile(path, ConceptPageHtml("元素", "定义", kDir));
        PageDirectory pages(dir.path().string());
        const bool written = pages.WritePage(ConceptPageHtml("元素", "定义", kDir));
        ::umask(old);
        ASSERT_TRUE(exported && written) << mask;
        EXPECT_EQ(mode(path), 0666u & ~mask) << mask;
        EXPECT_EQ(mode(pages.pageFile()), 0600u) << mask;
    }
}

// Gives each test its own database with four chemicals, one concept and one chemist, chosen so
// that markup, entities, empty columns and shared characters each decide some search.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::MakeFixtureDatabase(dir / "chems.qdx");
        test::AddChemical(*db, "氯化钠", "NaCl", "食盐", "白色晶体，易溶于水。");
        test::AddChemical(*db, "硫酸", "H<sub>2</sub>SO<sub>4</sub>", "", "<b>浓硫酸</b>有吸水性 &lt;危险&gt;");
        test::AddChemical(*db, "碳酸钠", "Na<sub>2</sub>CO<sub>3</sub>", "纯碱", "水溶液显碱性");
        test::AddConcept(*db, "元素", "具有相同核电荷数的一类原子");
        test::AddChemist(*db, "戴维", "Humphry Davy", "英国", "电解");
        test::Exec(*db, "insert into chemicals (chemname) values ('空白')");
    }
    std::vector<std::string> Find(int category, const std::string& range, const std::string& text, bool exact)
    {
        std::vector<std::string> hits;
        FindStr(*db, category, range, text, exact, hits);
        return hits;
    }
    // Stands before db, so it is destroyed after it: the connection closes before the folder is
    // removed.
    ScratchDir dir{"search"};
    std::unique_ptr<db::Connection> db;
};

TEST_F(SearchTest, ComparesWithTheVisibleText)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Find(kChemicals, "化学品名称", "氯化钠", true), V{"化学品：氯化钠"});
    EXPECT_EQ(Find(kChemicals, "化学品名称", "化钠", true), V{});
    EXPECT_EQ(Find(kChemicals, "化学品名称", "酸", false), (V{"化学品：硫酸", "化学品：碳酸钠"}));
    // Markup: "H2SO4" is what a reader sees; a tag name is not text; an
    // entity is its character.
    EXPECT_EQ(Find(kChemicals, "化学品分子式", "H2SO4", true), V{"化学品：硫酸"});
    EXPECT_EQ(Find(kChemicals, "所有范围", "sub", false), V{});
    EXPECT_EQ(Find(kChemicals, "化学品描述", "<危险>", false), V{"化学品：硫酸"});
    // Two matching columns give one line.
    EXPECT_EQ(Find(kChemicals, "所有范围", "碱", false), V{"化学品：碳酸钠"});
    // Another category's range, an empty range, an unknown category.
    EXPECT_EQ(Find(kChemicals, "概念名称", "氯化钠", true), V{});
    EXPECT_EQ(Find(kChemicals, "", "氯化钠", true), V{});
    EXPECT_EQ(Find(7, "所有范围", "氯化钠", true), V{});
    // Empty texts: only an exact search for "" finds an empty row.
    EXPECT_EQ(Find(kChemicals, "化学品别名", "", true), (V{"化学品：硫酸", "化学品：空白"}));
    // Every string contains the empty one, so a fuzzy search for it would otherwise return all
    // rows.
    EXPECT_EQ(Find(kChemicals, "化学品别名", "", false), V{});
    EXPECT_EQ(Find(kConcepts, "所有范围", "核电荷", false), V{"概念名称：元素"});
    EXPECT_EQ(Find(kChemists, "化学家外文名", "Davy", false), V{"化学家姓名：戴维"});

    // Hits go after the caller's lines; the answer says whether any line is there.
    std::vector<std::string> hits = {"old"};
    EXPECT_TRUE(FindStr(*db, kChemicals, "化学品名称", "nothing", true, hits));
    EXPECT_EQ(hits, V{"old"});
    // To learn whether this very search found something, a caller empties the list first.
    hits.clear();
    EXPECT_FALSE(FindStr(*db, kChemicals, "化学品名称", "nothing", true, hits));
}

TEST_F(SearchTest, SearchFrameShowsOnlyTheLastSearchAndItsCount)
{
    SearchFrameModel frame(kChemicals);
    frame.range = "化学品名称";
    frame.text = "酸";
    int waits = 0;
    // The callback runs after the waiting text is set and before the result replaces it.
    frame.Button1Click(*db, [&] {
        EXPECT_EQ(frame.status, "正在查找中，请稍候……");
        ++waits;
    });
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(frame.hitlist.size(), 2u); // no match kind chosen: fuzzy
    EXPECT_EQ(frame.status, "找到2条记录");
    frame.matchKind = "完全匹配";
    frame.text = "硫酸";
    frame.Button1Click(*db);
    EXPECT_EQ(frame.hitlist, std::vector<std::string>{"化学品：硫酸"});
    EXPECT_EQ(frame.status, "找到1条记录");
    frame.text = "none";
    frame.Button1Click(*db);
    EXPECT_EQ(frame.status, "找到0条记录");
    // Without a range nothing is searched, and the status says why.
    frame.range.clear();
    frame.text = "硫酸";
    frame.Button1Click(*db, [&] { ++waits; });
    // Still 1 from the first search: the missing range is noticed before the callback would run.
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(frame.hitlist.empty());
    EXPECT_EQ(frame.status, "请先选择检索范围。");
}

TEST(ShippedSearch, ElementNumberExactAgainstFuzzy)
{
    ScratchDir dir("elsearch");
    std::filesystem::copy_file(test::ShippedDatabase(), dir / "chems.qdx");
    auto db = db::Connection::OpenExisting(dir / "chems.qdx");
    std::vector<std::string> exact, fuzzy;
    FindStr(*db, kElements, "元素序号", "1", true, exact);
    EXPECT_EQ(exact, std::vector<std::string>{"第1号元素：H[氢]"});
    FindStr(*db, kElements, "元素序号", "1", false, fuzzy);
    std::vector<int> numbers;
    for (const std::string& line : fuzzy)
        numbers.push_back(std::stoi(HitNumberOf(line)));
    std::vector<int> expected;
    // Numbers with the digit 1 in them, 38 in all: 19 below 100 and the 19 from 100 to 118. The
    // comparison covers the order too, so hits must come by rising number.
    for (int n = 1; n <= 118; ++n)
        if (std::to_string(n).find('1') != std::string::npos)
            expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    std::vector<std::string> gas;
    FindStr(*db, kElements, "元素种类", "惰性气体", true, gas);
    EXPECT_EQ(gas.size(), 7u); // oganesson stands in the noble gases' group
}

TEST(HitLines, NumbersPrefixesHintsAndCounts)
{
    EXPECT_EQ(HitNumberOf("第26号元素：Fe[铁]"), "26");
    EXPECT_EQ(HitNumberOf("第103号元素：Lr[铹]"), "103");
    EXPECT_EQ(HitNumberOf("第号元素"), "");
    EXPECT_EQ(HitNumberOf("化学品：氯化钠"), "");
    EXPECT_EQ(StripHitPrefix("化学品：氯化钠", "化学品："), "氯化钠");
    EXPECT_EQ(StripHitPrefix("化学品：化学品：x", "化学品："), "化学品：x");
    EXPECT_EQ(StripHitPrefix("概念名称：元素", "概念名称："), "元素");
    EXPECT_EQ(StripHitPrefix("化学家姓名：戴维", "化学家姓名："), "戴维");
    // Without the prefix: the line less (prefix length - 1) bytes, here 7
    // bytes of code page 936: three characters.
    EXPECT_EQ(StripHitPrefix("一二三四五", "化学品："), "四五");
    // Hints from 42 bytes of code page 936 on.
    const std::string line41 = "第1号元素：" + std::string(30, 'x'); // 11 + 30 bytes
    const std::string line42 = line41 + "y";
    // The same line has 46 bytes in UTF-8, five characters of three bytes and 31 of one, so a
    // limit counted in UTF-8 would already show the hint here.
    EXPECT_EQ(Cp936Length(line41), 41u);
    EXPECT_EQ(HitHint(line41), "");
    EXPECT_EQ(HitHint(line42), line42);
    EXPECT_EQ(FoundText(0), "找到0条记录");
}

TEST(FileSearch, PagesAndTextFilesOnly)
{
    ScratchDir dir("filesearch");
    // The tag splits the searched phrase and the ampersand is an entity, so a match needs the
    // visible text. This page is UTF-8 and the next one code page 936, and neither names its
    // encoding.
    test::WriteBytes(dir / "page.htm", "<html><body><p>硫酸的<b>性质</b> &amp; 用途</p><!-- 隐藏 --></body></html>");
    std::string cp936;
    ASSERT_TRUE(platform::Utf8ToCp936("<html><body>氯气是黄绿色的</body></html>", cp936));
    test::WriteBytes(dir / "old.html", cp936);
    test::WriteBytes(dir / "notes.txt", "铁生锈 <b>");
    test::WriteBytes(dir / "NOTES.TXT", "铁生锈");
    test::WriteBytes(dir / "picture.bmp", "铁生锈");
    EXPECT_TRUE(FileMatches(dir / "page.htm", "的性质 & 用途", false));
    EXPECT_FALSE(FileMatches(dir / "page.htm", "隐藏", false));
    EXPECT_FALSE(FileMatches(dir / "page.htm", "body", false));
    EXPECT_TRUE(FileMatches(dir / "old.html", "黄绿色", false));
    EXPECT_TRUE(FileMatches(dir / "notes.txt", "<b>", false));
    EXPECT_TRUE(FileMatches(dir / "notes.txt", "铁生锈 <b>", true));
    EXPECT_FALSE(FileMatches(dir / "NOTES.TXT", "铁生锈", false));
    EXPECT_FALSE(FileMatches(dir / "picture.bmp", "铁生锈", false));
    EXPECT_FALSE(FileMatches(dir / "missing.htm", "铁", false));
}

TEST(VisibleText, PlainTextNeedsNoRenderingAndMarkupIsCached)
{
    HtmlText reader;
    EXPECT_TRUE(IsPlainVisibleText("氯化钠 NaCl"));
    // HTML shows a run of spaces as one and drops a leading space, so such a text differs from
    // what a reader sees and has to be rendered.
    EXPECT_FALSE(IsPlainVisibleText("a  b"));
    EXPECT_FALSE(IsPlainVisibleText(" a"));
    EXPECT_FALSE(IsPlainVisibleText("a&amp;b"));
    EXPECT_EQ(reader.visibleText("氯化钠 NaCl"), "氯化钠 NaCl");
    EXPECT_EQ(reader.cachedEntries(), 0u);
    EXPECT_EQ(reader.visibleText("H<sub>2</sub>O"), "H2O");
    EXPECT_EQ(reader.visibleText("a   b"), "a b");
    EXPECT_EQ(reader.visibleText("x&lt;y"), "x<y");
    // One entry for each of the three different texts; asking for the first again below adds none.
    EXPECT_EQ(reader.cachedEntries(), 3u);
    EXPECT_EQ(reader.visibleText("H<sub>2</sub>O"), "H2O");
    EXPECT_EQ(reader.cachedEntries(), 3u);
    EXPECT_TRUE(TextMatches("氯化钠", "化", false));
    EXPECT_FALSE(TextMatches("氯化钠", "", false));
    EXPECT_TRUE(TextMatches("", "", true));
}

} // namespace
