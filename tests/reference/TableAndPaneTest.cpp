// The periodic table's grid, hit test and skins; the pane's addresses; the
// tab layout; the previous/next steps; the name lists and the renderers.
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/TextLines.h"
#include "reference/CategorySearch.h"
#include "reference/Controllers.h"
#include "reference/ElementGrid.h"
#include "reference/HtmlBody.h"
#include "reference/HtmlText.h"
#include "reference/PageResources.h"
#include "reference/ReferenceTestKit.h"
#include "reference/Skin.h"
#include "support/BoundedCall.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

using namespace tesmora;
using namespace tesmora::reference;
using tesmora::test::ScratchDir;

namespace {

TEST(ElementGrid, NumbersEveryCellAsTheTable)
{
    const ElementGridList grid;
    EXPECT_EQ(grid.rectlist().size(), 120u);
    struct Row {
        int row;
        std::vector<std::pair<int, int>> cells; // (first col, first number), consecutive
        int lastCol;
    };
    const auto expectRun = [&](int row, int firstCol, int lastCol, int firstNumber) {
        for (int col = firstCol; col <= lastCol; ++col)
            EXPECT_EQ(grid.CellElement(col, row), firstNumber + col - firstCol) << col << "," << row;
    };
    expectRun(0, 0, 0, 1);
    expectRun(0, 17, 17, 2);
    expectRun(1, 0, 1, 3);
    expectRun(1, 12, 17, 5);
    expectRun(2, 0, 1, 11);
    expectRun(2, 12, 17, 13);
    expectRun(3, 0, 17, 19);
    expectRun(4, 0, 17, 37);
    expectRun(5, 0, 1, 55);
    expectRun(5, 3, 17, 72);
    expectRun(6, 0, 1, 87);
    expectRun(6, 3, 17, 104);
    expectRun(7, 0, 14, 57);
    expectRun(8, 0, 14, 89);
    EXPECT_EQ(grid.CellElement(2, 5), 200);
    EXPECT_EQ(grid.CellElement(2, 6), 300);
    EXPECT_EQ(grid.CellElement(5, 0), 0);
    EXPECT_EQ(grid.CellElement(15, 7), 0);
    int col = -1, row = -1;
    EXPECT_TRUE(grid.ElementCell(57, col, row));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 7);
    EXPECT_TRUE(grid.ElementCell(118, col, row));
    EXPECT_EQ(col, 17);
    EXPECT_EQ(row, 6);
    EXPECT_FALSE(grid.ElementCell(119, col, row));
    EXPECT_EQ(grid.rectlist()[0].first, "0,0");
}

TEST(ElementGrid, ClicksSelectAsTheTableDoes)
{
    const ElementGridList grid;
    const SkinGeometry g;
    const auto center = [&](int c, int r) {
        const CellRect rect = GridCellRect(g, c, r);
        return std::make_pair((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    };
    EXPECT_EQ(ClickElement(grid, g, 30, 40, 0).elenum, 1);
    EXPECT_EQ(ClickElement(grid, g, 30, 20, 5).elenum, 0);
    EXPECT_EQ(ClickElement(grid, g, 30, 310, 0).elenum, 87);
    auto [x, y] = center(2, 5);
    ClickResult la = ClickElement(grid, g, x, y, 0);
    EXPECT_EQ(la.elenum, 57);
    EXPECT_EQ(la.col, 0);
    EXPECT_EQ(la.row, 7);
    std::tie(x, y) = center(2, 6);
    EXPECT_EQ(ClickElement(grid, g, x, y, 0).elenum, 89);
    // Period 7 past the actinides: every cell selects its element.
    for (int col = 3; col <= 17; ++col) {
        std::tie(x, y) = center(col, 6);
        const ClickResult r = ClickElement(grid, g, x, y, 26);
        EXPECT_EQ(r.elenum, 101 + col) << col;
        EXPECT_EQ(r.col, col);
        EXPECT_EQ(r.row, 6);
    }
    // Below row 8 and right of column 14 in the series: nothing.
    std::tie(x, y) = center(16, 8);
    EXPECT_EQ(ClickElement(grid, g, x, y, 26).elenum, 0);
    EXPECT_EQ(ClickElement(grid, g, 30, 600, 26).elenum, 0);
    // In the series a click just left of column 0 still lands in column 0.
    const CellRect first = GridCellRect(g, 0, 7);
    EXPECT_EQ(ClickElement(grid, g, first.left - 5, first.top + 5, 0).elenum, 57);
    const CellRect box = SummaryBoxRect(g);
    EXPECT_EQ(box.left, 102);
    EXPECT_EQ(box.right - 1, 162);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.bottom - 1, 82);
}

QImage TablePicture(int w = 610, int h = 610)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const SkinGeometry g;
    const ElementGridList grid;
    for (const auto& [key, cell] : grid.rectlist()) {
        const CellRect r = GridCellRect(g, cell.col, cell.row);
        p.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), QColor(127, 255, 127));
    }
    return image;
}

TEST(Skins, GoodSkinsLoadAndDamagedOnesAreRefused)
{
    SkinGeometry g;
    const std::string good = SkinFileBytes(g, TablePicture());
    std::optional<Skin> skin = ParseSkin(good);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->geometry.rect_w, 34);
    EXPECT_EQ(skin->geometry.fb_offy, 10);
    EXPECT_EQ(skin->picture.size(), QSize(610, 610));
    std::string anyFirst = good;
    anyFirst[0] = '\x7F';
    anyFirst[3] = '\x80';
    EXPECT_TRUE(ParseSkin(anyFirst));

    const auto withWord = [&](int index, int32_t value) {
        std::string b = good;
        for (int i = 0; i < 4; ++i)
            b[static_cast<size_t>(index * 4 + i)] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
        return b;
    };
    std::string huge = good; // the picture's width in its BMP header
    for (int i = 0; i < 4; ++i)
        huge[static_cast<size_t>(kSkinHeaderBytes + 18 + i)] = static_cast<char>((5000 >> (8 * i)) & 0xFF);
    // Cut after a few rows, its BMP header saying the file is no longer.
    std::string cutShort = good.substr(0, kSkinHeaderBytes + 54 + 4096);
    for (int i = 0; i < 4; ++i)
        cutShort[static_cast<size_t>(kSkinHeaderBytes + 2 + i)] =
            static_cast<char>(((cutShort.size() - kSkinHeaderBytes) >> (8 * i)) & 0xFF);
    struct Bad {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"header only", good.substr(0, 27)},
        {"no picture", good.substr(0, 28)},
        {"cut picture", good.substr(0, 100)},
        {"cut picture whose header says it is whole", cutShort},
        {"not a bmp", good.substr(0, 28) + "PNG not really a picture"},
        {"cell width 1", withWord(1, 1)},
        {"cell height 0", withWord(2, 0)},
        {"negative width", withWord(1, -34)},
        {"huge values", withWord(3, 2000000000)},
        {"cells outside", withWord(1, 60)},
        {"small picture", SkinFileBytes(g, TablePicture(300, 300))},
        {"picture thousands of pixels wide", huge},
        {"colour sampled left of the picture", SkinFileBytes(SkinGeometry{2, 41, 0, 26, 10, 10}, TablePicture())},
    };
    for (const Bad& b : bad) {
        std::string why;
        EXPECT_FALSE(ParseSkin(b.bytes, &why)) << b.what;
        EXPECT_FALSE(why.empty()) << b.what;
    }
    EXPECT_FALSE(ReadSkinFile("/nonexistent/default.ets"));
}

// Whatever stands in the place of a picture, a page or a skin (a FIFO, a
// link to /dev/zero, a folder, an unreadable file, a link loop, a missing or
// a huge file) is refused at once by each of the readers: a page that names
// it shows without it.
TEST(SpecialFiles, EveryReaderRefusesThemAtOnce)
{
    ScratchDir dir("fsspecial");
    const test::WithFilePermissions asAUser;
    for (const auto& f : test::MakeSpecialFiles(dir, "file.htm")) {
        const std::string what = f.what;
        {
            test::BoundedCall call("a picture: " + what);
            const QUrl url = QUrl::fromLocalFile(QString::fromStdString(f.path));
            EXPECT_EQ(PageResource(QTextDocument::ImageResource, url).value<QImage>().size(), QSize(1, 1)) << what;
            const QVariant sheet = PageResource(QTextDocument::StyleSheetResource, url);
            EXPECT_TRUE(sheet.isValid() && sheet.toByteArray().isEmpty()) << what;
        }
        {
            test::BoundedCall call("a page that names it: " + what);
            const std::string html = "<html><head><link rel=stylesheet href='" + f.path + "'></head><body background='" +
                                     f.path + "'><img src='" + f.path + "'><table background='" + f.path +
                                     "'><tr><td>甲</td></tr></table></body></html>";
            PageDocument doc;
            LoadBody(doc, html);
            doc.setTextWidth(400);
            EXPECT_GT(doc.size().height(), 0) << what; // laid out: the picture was asked for
            HtmlText text;
            EXPECT_NE(text.visibleText(html).find("甲"), std::string::npos) << what;
        }
        {
            test::BoundedCall call("the resource search: " + what);
            EXPECT_FALSE(FileMatches(f.path, "x", false)) << what;
        }
        {
            test::BoundedCall call("a skin: " + what);
            platform::TextResult file;
            EXPECT_FALSE(ReadSkinFile(f.path, nullptr, &file)) << what;
            EXPECT_EQ(file.status, platform::TextStatus::CannotRead) << what;
        }
    }
    // A file of up to 16 MB is read, a picture in it decoded; nothing but a
    // local file by its whole path is read.
    const auto bytes = [](const std::string& address) {
        return PageResource(QTextDocument::StyleSheetResource, QUrl(QString::fromStdString(address))).toByteArray();
    };
    const std::string big = dir / "big.css";
    test::WriteBytes(big, "");
    std::filesystem::resize_file(big, kMaxPageFileBytes);
    EXPECT_EQ(bytes("file://" + big).size(), static_cast<qsizetype>(kMaxPageFileBytes));
    std::filesystem::resize_file(big, kMaxPageFileBytes + 1);
    EXPECT_TRUE(bytes("file://" + big).isEmpty());
    test::WriteBytes(dir / "small.css", "p {}");
    EXPECT_EQ(bytes(dir / "small.css"), "p {}");
    for (const char* other : {"small.css", "http://example.com/a.css", "ftp://example.com/a.css"})
        EXPECT_TRUE(bytes(other).isEmpty()) << other;
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir / "red.png")));
    EXPECT_EQ(PageResource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(dir / "red.png")))
                  .value<QImage>()
                  .size(),
              QSize(3, 2));
    // A "data:" picture is decoded here too; one that does not decode is
    // left out like a missing one.
    EXPECT_EQ(PageResource(QTextDocument::ImageResource, QUrl("data:image/png;base64,AAAA")).value<QImage>().size(),
              QSize(1, 1));
}

// The pictures of a page are bounded in pixels: a dozen pictures of 5500
// by 5500 pixels in a page of 1.5 MB are not all decoded; what is decoded
// stays within the page's budget, and ordinary pictures show.
TEST(PagePictures, APageDecodesAtMostItsBudgetOfPixels)
{
    ScratchDir dir("pictures");
    QImage huge(5500, 5500, QImage::Format_Mono);
    huge.fill(1);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(huge.save(&buffer, "PNG"));
    }
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(QString::fromStdString(dir / "小图.png")));
    std::string html = "<p>大图：</p>";
    std::vector<QUrl> pictures;
    for (int i = 0; i < 12; ++i) {
        // Twelve different addresses, so that none is taken from another.
        const std::string src = "data:image/png;name=p" + std::to_string(i) + ";base64," + png.toBase64().toStdString();
        pictures.emplace_back(QString::fromStdString(src));
        html += "<img src='" + src + "'>";
    }
    html += "<img src='" + (dir / "小图.png") + "'>";
    PageDocument doc;
    LoadBody(doc, html);
    doc.setTextWidth(600);
    ASSERT_GT(doc.size().height(), 0); // laid out: every picture was asked for
    int64_t held = 0;
    int shown = 0;
    for (const QUrl& url : pictures) {
        const QImage picture = doc.resource(QTextDocument::ImageResource, url).value<QImage>();
        held += int64_t(picture.width()) * picture.height();
        if (picture.size() == huge.size()) {
            ++shown;
            continue;
        }
        // A picture left out leaves its mark: a box of its proportions that
        // the reader sees, the same as LeftOutPictureMark draws.
        EXPECT_EQ(picture.size(), QSize(kLeftOutMarkHeight, kLeftOutMarkHeight));
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 4).alpha(), 255);
        EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
                  LeftOutPictureMark(huge.size()).convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_LE(held, kMaxPagePicturePixels);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(LeftOutPictureMark(QSize(6000, 3000)).size(), QSize(320, 160));
    EXPECT_EQ(LeftOutPictureMark(QSize(100, 20000)).size(), QSize(48, 240));
    EXPECT_LE(doc.pictureBudget().decodedPixels, kMaxPagePicturePixels);
    EXPECT_EQ(doc.pictureBudget().leftOut, 11);
    const QUrl smallUrl = QUrl::fromLocalFile(QString::fromStdString(dir / "小图.png"));
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, smallUrl).value<QImage>().size(), QSize(40, 30));
    EXPECT_TRUE(doc.toPlainText().contains(QString::fromUtf8("大图：")));
    // Each page taken in has its own budget.
    LoadBody(doc, "<img src='" + pictures[5].toString().toStdString() + "'>");
    doc.size();
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, pictures[5]).value<QImage>().size(), huge.size());
}

TEST(Skins, SelectionFramesTheCellAndFillsTheBoxInTheCellColour)
{
    Skin skin = *ParseSkin(SkinFileBytes(SkinGeometry{}, TablePicture()));
    ElementBrief brief{26, "Fe", "铁", "55.85", "过渡金属"};
    const QImage drawn = DrawSelection(skin, 8, 3, brief, SongTypeface());
    const CellRect r = GridCellRect(skin.geometry, 8, 3);
    EXPECT_EQ(drawn.pixelColor(r.left, r.top + 5), QColor(255, 0, 0));
    EXPECT_EQ(drawn.pixelColor(r.right - 1, r.top + 5), QColor(255, 0, 0));
    const CellRect box = SummaryBoxRect(skin.geometry);
    EXPECT_EQ(drawn.pixelColor(box.left, box.top + 30), QColor(0, 0, 0));
    EXPECT_EQ(drawn.pixelColor(box.left + 3, box.bottom - 4), QColor(127, 255, 127));
    EXPECT_EQ(skin.picture.pixelColor(r.left, r.top + 5), QColor(127, 255, 127)); // the skin stays clean
    // The shipped skin: 610 by 610, default geometry, each element's cell
    // sampled in its legend colour.
    std::optional<Skin> shipped = ReadSkinFile(test::BinDir() + "/default.ets");
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->picture.size(), QSize(610, 610));
    const ElementGridList grid;
    auto db = db::Connection::OpenExisting(test::ShippedDatabase());
    for (int n : {1, 2, 3, 4, 9, 13, 26, 57, 92}) {
        int col = 0, row = 0;
        ASSERT_TRUE(grid.ElementCell(n, col, row));
        const CellRect c = GridCellRect(shipped->geometry, col, row);
        db::EleInfo info;
        ASSERT_TRUE(GetElementBrief(*db, n, info));
        EXPECT_EQ(shipped->picture.pixelColor(c.right - 3, c.bottom - 2), LegendColour(info.eletype)) << n;
    }
}

TEST(PaneAddresses, LinksFileAnchorsAndOtherAddresses)
{
    EXPECT_TRUE(IsLinkUrl("about:link:12"));
    EXPECT_FALSE(IsLinkUrl("LINK:12"));
    EXPECT_EQ(LinkIdOf("link:12"), 12);
    EXPECT_EQ(LinkIdOf("x/link:7"), 7);
    EXPECT_FALSE(LinkIdOf("link:12abc"));
    EXPECT_FALSE(LinkIdOf("link:"));
    EXPECT_FALSE(LinkIdOf("link:-1"));
    EXPECT_TRUE(IsChemFileUrl("chemfile:a.htm"));
    EXPECT_EQ(ChemFileOf("chemfile:\\a.htm"), "\\a.htm");

    ScratchDir dir("chemfile");
    std::filesystem::create_directories(dir.path() / "chemtemp" / "sub");
    test::WriteBytes(dir / "chemtemp/a.htm", "a");
    test::WriteBytes(dir / "chemtemp/sub/b.txt", "b");
    test::WriteBytes(dir / "secret.htm", "s");
    std::filesystem::create_symlink(dir / "secret.htm", dir.path() / "chemtemp" / "out.htm");
    const std::string pages = dir / "chemtemp";
    EXPECT_EQ(ResolveChemFile(pages, "\\a.htm"), pages + "/a.htm");
    EXPECT_EQ(ResolveChemFile(pages, "a.htm"), pages + "/a.htm");
    EXPECT_EQ(ResolveChemFile(pages, "\\sub\\b.txt"), pages + "/sub/b.txt");
    EXPECT_FALSE(ResolveChemFile(pages, "..\\secret.htm"));
    EXPECT_FALSE(ResolveChemFile(pages, "sub/../../secret.htm"));
    EXPECT_FALSE(ResolveChemFile(pages, "//etc/passwd.txt"));
    EXPECT_FALSE(ResolveChemFile(pages, "out.htm"));
    EXPECT_FALSE(ResolveChemFile(pages, "a.sh"));
    EXPECT_FALSE(ResolveChemFile(pages, ""));

    EXPECT_EQ(ClassifyAddress(""), AddressKind::Blank);
    EXPECT_EQ(ClassifyAddress("about:blank"), AddressKind::Blank);
    EXPECT_EQ(ClassifyAddress(pages + "/a.htm"), AddressKind::Page);
    EXPECT_EQ(ClassifyAddress("file://" + pages + "/a.htm"), AddressKind::Page);
    EXPECT_EQ(ClassifyAddress("/tmp/课件.HTM"), AddressKind::Page);
    EXPECT_EQ(ClassifyAddress("/tmp/x.png"), AddressKind::Picture);
    EXPECT_EQ(ClassifyAddress("/tmp/x.pdf"), AddressKind::LocalFile);
    EXPECT_EQ(ClassifyAddress("/tmp/x.exe"), AddressKind::Refused);
    EXPECT_EQ(ClassifyAddress("/bin/sh"), AddressKind::Refused);
    EXPECT_EQ(ClassifyAddress("https://example.org/"), AddressKind::Outside);
    EXPECT_EQ(ClassifyAddress("mailto:a@b"), AddressKind::Outside);
    EXPECT_EQ(ClassifyAddress("javascript:alert(1)"), AddressKind::Refused);

    // Relative links of a page shown from chemtemp/sub/b.txt, which may lead
    // anywhere inside chemtemp.
    const std::string from = pages + "/sub/b.txt";
    const struct {
        const char* href;
        std::optional<std::string> path; // nullopt: refused
        const char* anchor;
    } links[] = {
        {"c.htm", pages + "/sub/c.htm", ""},
        {"../a.htm#top", pages + "/a.htm", "top"},
        {"..\\a.htm?x=1", pages + "/a.htm", ""},
        {"./sub2/../../a.htm", pages + "/a.htm", ""},
        {"../../secret.htm", std::nullopt, ""},
        {"../out.htm", std::nullopt, ""}, // a symbolic link leading out
        {"#top", std::nullopt, ""},       // an anchor alone stays in the page
        {"https://example.org/x.htm", std::nullopt, ""},
        {"/etc/passwd", std::nullopt, ""},
    };
    for (const auto& l : links) {
        const std::optional<ResolvedAddress> r = ResolveRelativeAddress(from, pages, l.href);
        ASSERT_EQ(r.has_value(), l.path.has_value()) << l.href;
        if (r) {
            EXPECT_EQ(r->path, *l.path) << l.href;
            EXPECT_EQ(r->anchor, l.anchor) << l.href;
        }
    }
    EXPECT_TRUE(IsRelativeAddress("a/b:c.htm"));
    EXPECT_FALSE(IsRelativeAddress("c:a.htm"));
}

TEST(TabLayout, PanesOfEachTabAndButtonState)
{
    struct Case {
        int tab;
        bool close, search, modify;
        int now;
        int width;
        const char* left;
        bool navigate, reset;
        int userPage;
    } cases[] = {
        {0, true, true, false, 5, 200, "Frame61", false, false, -1},
        {0, true, false, false, 5, 620, "Frame31", true, false, -1},
        {0, true, false, false, 0, 620, "Frame31", false, false, -1},
        {0, false, false, true, 5, 200, "Frame61", false, false, -1},
        {0, false, false, false, 5, 1, "", true, false, -1},
        {1, true, true, false, 0, 200, "lookupChemicals1", false, false, -1},
        {1, true, false, false, 0, 200, "ChemicalSort1", false, true, -1},
        {1, false, false, true, 0, 200, "lookupChemicals1", false, false, -1},
        {1, false, false, false, 0, 1, "", false, false, -1},
        {2, true, false, false, 0, 200, "conceptsort1", false, true, -1},
        {3, true, true, false, 0, 200, "lookupchemics1", false, false, -1},
        {4, true, true, false, 0, 200, "userdiy1", false, false, 1},
        {4, true, false, false, 0, 200, "userdiy1", false, false, 0},
        {4, false, false, true, 0, 1, "", false, false, -1},
    };
    for (const Case& c : cases) {
        const PaneLayout l = TabLayout(c.tab, c.close, c.search, c.modify, c.now);
        const std::string where = std::to_string(c.tab) + (c.close ? " open" : " closed") + (c.search ? " search" : "");
        EXPECT_EQ(l.leftWidth, c.width) << where;
        EXPECT_EQ(l.leftFrame, c.left) << where;
        EXPECT_EQ(l.rightFrame, "Frame11") << where;
        EXPECT_EQ(l.navigatePageFile, c.navigate) << where;
        EXPECT_EQ(l.resetNameList, c.reset) << where;
        EXPECT_EQ(l.userPage, c.userPage) << where;
    }
}

TEST(ElementSteps, BoundedByOneAndTheLastElementAndGuarded)
{
    ElementSteps steps;
    std::vector<int> shown;
    steps.select = [](int n) { return n >= 1 && n <= 120; };
    steps.show = [&](int n) { shown.push_back(n); };
    EXPECT_FALSE(steps.Next()); // nothing shown yet
    steps.nowelenum = 117;
    EXPECT_TRUE(steps.Next());
    EXPECT_EQ(steps.nowelenum, 118);
    EXPECT_FALSE(steps.Next());
    steps.nowelenum = 1;
    EXPECT_FALSE(steps.Previous());
    steps.nowelenum = 2;
    EXPECT_TRUE(steps.Previous());
    EXPECT_EQ(shown, (std::vector<int>{118, 1}));
    // A step while one renders is refused; the guard is released after a failure too.
    steps.show = [&](int) { EXPECT_FALSE(steps.Next()); };
    EXPECT_TRUE(steps.Next());
    EXPECT_FALSE(steps.navbusy);
    steps.select = [](int) -> bool { throw std::runtime_error("database"); };
    EXPECT_THROW(steps.Next(), std::runtime_error);
    EXPECT_FALSE(steps.navbusy);
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::AddChemical(*db, "氯化钠", "NaCl", "食盐", "白色晶体", "食盐的主要成分");
        test::AddChemical(*db, "氯化钾", "KCl", "", "钾肥");
        test::AddChemical(*db, "硫酸", "", "", "强酸");
        test::AddChemical(*db, "50%酒精", "", "", "x");
        test::AddConcept(*db, "元素", "定义");
        test::AddChemist(*db, "戴维", "", "英国", "生平");
        test::AddElement(*db, 11, "Na", "钠");
        test::AddEleInfo(*db, 11, "戴维", "1807年");
        test::AddElement(*db, 12, "Mg", "镁");
        test::AddLink(*db, "elements", "<Int;11>", "chemicals", "chemname", "<String;氯化钠>");
        test::AddLink(*db, "elements", "<Int;11>", "elements", "elenum", "<Int;12>");
        test::AddLink(*db, "elements", "<Int;11>", "chemicals", "chemname", "<String;不存在>");
    }
    std::string Page() { return test::ReadBytes(pages.pageFile()); }
    std::string PageText()
    {
        std::string utf8;
        platform::Cp936ToUtf8(Page(), utf8);
        return utf8;
    }
    ScratchDir dir{"render"};
    std::unique_ptr<db::Connection> db = test::MakeFixtureDatabase(dir / "chems.qdx");
    PageDirectory pages{dir.path().string()};
    ReferenceContext ctx{*db, pages, "/opt/tesmora/"};
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
};

TEST_F(RenderTest, NameListsFilterAndClickWritesThePage)
{
    // The names stand in name order, whatever order they were stored in: a
    // chemical added later takes its place among them.
    NameListModel list(NameListKind::Chemicals);
    list.Reset(*db);
    EXPECT_EQ(list.items, (std::vector<std::string>{"50%酒精", "硫酸", "氯化钾", "氯化钠"}));
    test::AddChemical(*db, "氨水", "NH3·H2O", "", "");
    list.Reset(*db);
    EXPECT_EQ(list.items, (std::vector<std::string>{"50%酒精", "氨水", "硫酸", "氯化钾", "氯化钠"}));
    list.Edit1Change(*db, "氯");
    EXPECT_EQ(list.items, (std::vector<std::string>{"氯化钾", "氯化钠"}));
    list.Edit1Change(*db, "氯化钠");
    EXPECT_EQ(list.items, std::vector<std::string>{"氯化钠"});
    // "%" and "_" are matched as typed.
    list.Edit1Change(*db, "%酸");
    EXPECT_TRUE(list.items.empty());
    list.Edit1Change(*db, "50%");
    EXPECT_EQ(list.items, std::vector<std::string>{"50%酒精"});
    list.Edit1Change(*db, "氯化");
    EXPECT_EQ(list.items, (std::vector<std::string>{"氯化钾", "氯化钠"}));
    // Enter opens the name typed (letter case aside), else the first listed.
    EXPECT_EQ(list.ItemForEnter(), 0);
    list.edit1 = "氯化钠";
    EXPECT_EQ(list.ItemForEnter(), 1);
    // A click writes the page and fills the filter box without refilling.
    list.ListBox1Click(ctx, 0);
    EXPECT_TRUE(list.PageReady);
    EXPECT_EQ(list.edit1, "氯化钾");
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_NE(PageText().find("<b>化学品名称：</b>氯化钾 (KCl)"), std::string::npos);
    list.ListBox1Click(ctx, 5);
    EXPECT_FALSE(list.PageReady);
    // A name that is gone writes nothing.
    list.items = {"已删除"};
    list.ListBox1Click(ctx, 0);
    EXPECT_FALSE(list.PageReady);
    EXPECT_NE(PageText().find("氯化钾"), std::string::npos);

    NameListModel chemists(NameListKind::Chemists);
    chemists.Reset(*db);
    chemists.ListBox1Click(ctx, 0);
    EXPECT_TRUE(chemists.PageReady);
    EXPECT_EQ(chemists.Label1Caption(), "化学家姓名");
    EXPECT_NE(PageText().find("<b>化学家姓名：</b>戴维<br><br>"), std::string::npos);
}

TEST_F(RenderTest, SearchHitsElementPagesAndLinks)
{
    EXPECT_EQ(RenderSearchHit(ctx, 1, "化学品：氯化钠"), PaneTarget::PageFile);
    EXPECT_NE(PageText().find("<b>化学品别名：</b>食盐"), std::string::npos);
    EXPECT_EQ(RenderSearchHit(ctx, 1, "化学品：已删除"), PaneTarget::Blank);
    EXPECT_EQ(RenderSearchHit(ctx, 3, "化学家姓名：已删除"), PaneTarget::Blank);
    EXPECT_EQ(RenderSearchHit(ctx, 2, "概念名称：已删除"), PaneTarget::PageFile);
    EXPECT_NE(PageText().find("氯化钠"), std::string::npos); // the old page stays
    EXPECT_EQ(RenderSearchHit(ctx, 2, "概念名称：元素"), PaneTarget::PageFile);

    bool written = true;
    EXPECT_TRUE(ShowElementPage(ctx, 12, &written)); // no eleinfo row
    EXPECT_FALSE(written);
    EXPECT_NE(PageText().find("概念名称"), std::string::npos);
    EXPECT_TRUE(ShowElementPage(ctx, 11, &written));
    EXPECT_TRUE(written);
    EXPECT_NE(PageText().find("<b>发现人：</b>戴维&nbsp;"), std::string::npos);

    EXPECT_EQ(ShowLinkTarget(ctx, 1), PaneTarget::PageFile);
    EXPECT_NE(PageText().find("<b>药品描述：</b>食盐的主要成分</body>"), std::string::npos);
    EXPECT_EQ(ShowLinkTarget(ctx, 2), PaneTarget::Stay); // to an element
    EXPECT_EQ(ShowLinkTarget(ctx, 3), PaneTarget::Stay); // chemical gone
    EXPECT_EQ(ShowLinkTarget(ctx, 99), PaneTarget::Stay);
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(RenderTest, APageThatCannotBeWrittenIsSaidAndKeepsThePane)
{
    ASSERT_EQ(RenderSearchHit(ctx, 2, "概念名称：元素"), PaneTarget::PageFile);
    const std::string before = Page();
    // Text that is no UTF-8 (a sequence cut short) makes no page.
    test::Exec(*db, "update concepts set conceptcontent=:c", "c", "\xF0\x9F");
    EXPECT_EQ(RenderSearchHit(ctx, 2, "概念名称：元素"), PaneTarget::Stay);
    EXPECT_EQ(Page(), before);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kPageWriteError);

    // The export of all elements says at once that a folder takes no file.
    ScratchDir out("export");
    ElementExport done = ExportElementPages(ctx, out.path().string());
    EXPECT_EQ(done.written, 1);
    EXPECT_EQ(done.stoppedAt, 0);
    EXPECT_TRUE(std::filesystem::exists(out / "11.htm"));
    EXPECT_FALSE(std::filesystem::exists(out / "12.htm"));
    sink.clear();
    done = ExportElementPages(ctx, out / "missing/folder");
    EXPECT_TRUE(done.refused);
    EXPECT_EQ(done.written, 0);
    EXPECT_EQ(done.stoppedAt, 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"文件夹 " + out / "missing/folder" +
                                                     " 中下面的文件不能写入，所以没有导出任何页面：\n11.htm：无法写入：" +
                                                     platform::SystemErrorText(ENOENT)});
}

// Before the export writes any page it finds every file it could not write
// and says so, naming each with why; it then writes nothing and asks
// nothing, and every file stays as it was: the teacher's own, a link and
// the file behind it. A read-only file that holds its very page already is
// no hindrance: it is left as it is.
TEST_F(RenderTest, TheExportFindsEveryFileItCannotWriteBeforeWritingAny)
{
    for (int n : {12, 13, 14, 15, 16}) {
        if (n > 12)
            test::AddElement(*db, n, "X", "某");
        test::AddEleInfo(*db, n, "发现者" + std::to_string(n), "1800年");
    }
    test::Exec(*db, "update eleinfo set describe1=:d where elenum=16", "d", "\xF0\x9F"); // no UTF-8: no page
    ScratchDir elsewhere("notes"), out("export");
    test::WriteBytes(elsewhere / "教案.htm", "老师的教案");
    test::WriteBytes(out / "11.htm", "老师的第十一页");
    std::filesystem::create_symlink(elsewhere / "教案.htm", out / "12.htm");
    test::WriteBytes(out / "13.htm", "老师的第十三页");
    ::chmod((out / "13.htm").c_str(), 0444);
    std::filesystem::create_directory(out / "14.htm");
    ASSERT_EQ(::mkfifo((out / "15.htm").c_str(), 0644), 0);
    sink.answers = {platform::Answer::Yes, platform::Answer::Yes};
    const ElementExport done = ExportElementPages(ctx, out.path().string());
    EXPECT_TRUE(done.refused);
    EXPECT_EQ(done.written, 0);
    EXPECT_TRUE(done.exported.empty());
    ASSERT_EQ(sink.entries.size(), 1u) << "no question";
    EXPECT_EQ(sink.entries[0].kind, platform::RecordingMessageSink::Kind::Error);
    EXPECT_EQ(sink.entries[0].text, "文件夹 " + out.path().string() +
                                        " 中下面的文件不能写入，所以没有导出任何页面：\n13.htm：文件是只读的"
                                        "\n14.htm：这是一个文件夹\n15.htm：不是一个普通的文件"
                                        "\n16.htm：资料中有无效的文字，不能生成页面");
    EXPECT_EQ(test::ReadBytes(out / "11.htm"), "老师的第十一页");
    EXPECT_TRUE(std::filesystem::is_symlink(out / "12.htm"));
    EXPECT_EQ(test::ReadBytes(elsewhere / "教案.htm"), "老师的教案");
    EXPECT_EQ(test::ReadBytes(out / "13.htm"), "老师的第十三页");
    EXPECT_EQ(test::FileMode(out / "13.htm"), 0444u);
    EXPECT_EQ(out.FileCount(), 5) << "no page, no temporary";

    // The read-only 13.htm holding its page, the export goes ahead.
    std::filesystem::remove(out / "14.htm");
    std::filesystem::remove(out / "15.htm");
    test::Exec(*db, "delete from eleinfo where elenum=16");
    ScratchDir fresh("fresh");
    ASSERT_EQ(ExportElementPages(ctx, fresh.path().string()).written, 5);
    ::chmod((out / "13.htm").c_str(), 0644);
    std::filesystem::copy_file(fresh / "13.htm", out / "13.htm", std::filesystem::copy_options::overwrite_existing);
    ::chmod((out / "13.htm").c_str(), 0444);
    sink.clear();
    sink.answers = {platform::Answer::Yes};
    const ElementExport again = ExportElementPages(ctx, out.path().string());
    EXPECT_FALSE(again.refused);
    EXPECT_EQ(again.written, 4);
    EXPECT_EQ(again.exported, (std::vector<int>{11, 12, 13, 14, 15}));
    EXPECT_EQ(test::ReadBytes(out / "13.htm"), test::ReadBytes(fresh / "13.htm"));
    EXPECT_EQ(test::FileMode(out / "13.htm"), 0444u);
    EXPECT_EQ(test::ReadBytes(out / "11.htm"), test::ReadBytes(fresh / "11.htm"));
    EXPECT_EQ(test::ReadBytes(elsewhere / "教案.htm"), "老师的教案");
}

// A name of a page that is a link to a file elsewhere is named as a link in
// the question, with the file it leads to; 是 replaces the link itself by
// the page and the file behind it stays as it was; 否 keeps everything. A
// link whose file holds the very page is left as it is.
TEST_F(RenderTest, TheExportReplacesALinkItselfAndNeverTheFileBehindIt)
{
    test::AddEleInfo(*db, 12, "布莱克", "1755年");
    ScratchDir elsewhere("notes"), out("export");
    test::WriteBytes(elsewhere / "教案.htm", "老师的教案");
    test::WriteBytes(out / "11.htm", "老师的第十一页");
    std::filesystem::create_symlink(elsewhere / "教案.htm", out / "12.htm");
    const std::string question = "文件夹 " + out.path().string() +
                                 " 中已经有下面的文件，导出全部元素资料会替换它们：\n11.htm\n下面的名字是指向别的文件的链接，"
                                 "导出会用页面替换链接本身，链接所指的文件不会改变：\n12.htm → " +
                                 elsewhere / "教案.htm" + "\n是否替换？";
    sink.answers = {platform::Answer::No};
    EXPECT_TRUE(ExportElementPages(ctx, out.path().string()).declined);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{question});
    EXPECT_EQ(test::ReadBytes(out / "11.htm"), "老师的第十一页");
    EXPECT_TRUE(std::filesystem::is_symlink(out / "12.htm"));
    EXPECT_EQ(test::ReadBytes(elsewhere / "教案.htm"), "老师的教案");

    sink.clear();
    sink.answers = {platform::Answer::Yes};
    EXPECT_EQ(ExportElementPages(ctx, out.path().string()).written, 2);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{question});
    EXPECT_EQ(test::ReadBytes(elsewhere / "教案.htm"), "老师的教案");
    EXPECT_EQ(elsewhere.FileCount(), 1);
    ASSERT_FALSE(std::filesystem::is_symlink(out / "12.htm"));
    std::string page;
    ASSERT_TRUE(platform::Cp936ToUtf8(test::ReadBytes(out / "12.htm"), page));
    EXPECT_NE(page.find("布莱克"), std::string::npos);
    EXPECT_EQ(test::FileMode(out / "12.htm"), platform::UserFileMode());

    // Only links: the question names them alone. A relative link is shown
    // with the whole path of its file.
    std::filesystem::rename(out / "12.htm", elsewhere / "12.htm");
    std::filesystem::create_symlink("../" + elsewhere.path().filename().string() + "/教案.htm", out / "12.htm");
    sink.clear();
    sink.answers = {platform::Answer::No};
    EXPECT_TRUE(ExportElementPages(ctx, out.path().string()).declined);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"文件夹 " + out.path().string() +
                                                     " 中下面的名字是指向别的文件的链接，导出会用页面替换链接本身，"
                                                     "链接所指的文件不会改变：\n12.htm → " +
                                                     elsewhere / "教案.htm" + "\n是否替换？"});
    // A link to a file that holds the very page is left as it is.
    std::filesystem::remove(out / "12.htm");
    std::filesystem::create_symlink(elsewhere / "12.htm", out / "12.htm");
    sink.clear();
    const ElementExport same = ExportElementPages(ctx, out.path().string());
    EXPECT_EQ(same.written, 0);
    EXPECT_EQ(same.exported, (std::vector<int>{11, 12}));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(out / "12.htm"));
}

// A write that still fails part-way (here a file size limit, as a full disk)
// stops the export; the message says which pages were written and which
// not, and the files of the pages not written keep what they held.
TEST_F(RenderTest, AnExportThatFailsPartWaySaysWhichPagesWereWritten)
{
    test::AddEleInfo(*db, 12, "布莱克", "1755年", std::string(64 * 1024, 'x'));
    for (int n : {13, 14}) {
        test::AddElement(*db, n, "X", "某");
        test::AddEleInfo(*db, n, "发现者" + std::to_string(n), "1800年");
    }
    ScratchDir fresh("fresh"), out("export");
    ASSERT_EQ(ExportElementPages(ctx, fresh.path().string()).written, 4);
    test::WriteBytes(out / "12.htm", "旧的第十二页");
    test::WriteBytes(out / "13.htm", "旧的第十三页");
    std::filesystem::copy_file(fresh / "14.htm", out / "14.htm");
    sink.answers = {platform::Answer::Yes};
    ElementExport done;
    {
        const test::FileSizeLimit small(16 * 1024);
        done = ExportElementPages(ctx, out.path().string());
    }
    EXPECT_EQ(done.stoppedAt, 12);
    EXPECT_EQ(done.why.rfind(out / "12.htm：无法写入：", 0), 0u) << done.why;
    EXPECT_EQ(done.written, 1);
    EXPECT_EQ(done.exported, (std::vector<int>{11, 14}));
    EXPECT_EQ(done.notWritten, (std::vector<int>{12, 13}));
    EXPECT_EQ(ElementExportStoppedMessage(done), "导出在第12号元素处停止：" + done.why +
                                                     "。\n已导出第11、14号元素的页面；第12–13号元素的页面没有写入，"
                                                     "文件夹中这些名字原有的文件没有改变。");
    EXPECT_EQ(test::ReadBytes(out / "11.htm"), test::ReadBytes(fresh / "11.htm"));
    EXPECT_EQ(test::ReadBytes(out / "12.htm"), "旧的第十二页");
    EXPECT_EQ(test::ReadBytes(out / "13.htm"), "旧的第十三页");
    EXPECT_EQ(out.FileCount(), 4) << "no temporary left";

    // Nothing written before the failure: the message says so.
    ElementExport none;
    none.stoppedAt = 1;
    none.why = "/k/1.htm：无法写入";
    none.notWritten = {1, 2, 3, 5};
    EXPECT_EQ(ElementExportStoppedMessage(none), "导出在第1号元素处停止：/k/1.htm：无法写入。\n没有导出任何页面；"
                                                 "第1–3、5号元素的页面没有写入，文件夹中这些名字原有的文件没有改变。");
}

// The export of all elements replaces no file it did not write without a
// question that names it: 否 keeps every file as it was, 是 replaces. A
// file that holds the very page already is no question.
TEST_F(RenderTest, TheExportAsksBeforeReplacingAFileItDidNotWrite)
{
    test::AddEleInfo(*db, 12, "布莱克", "1755年");
    ScratchDir out("export");
    test::WriteBytes(out / "12.htm", "老师自己的页面");
    sink.answers = {platform::Answer::No};
    ElementExport done = ExportElementPages(ctx, out.path().string());
    EXPECT_TRUE(done.declined);
    EXPECT_EQ(done.written, 0);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, platform::RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(sink.entries[0].text, "文件夹 " + out.path().string() +
                                        " 中已经有下面的文件，导出全部元素资料会替换它们：\n12.htm\n是否替换？");
    EXPECT_EQ(test::ReadBytes(out / "12.htm"), "老师自己的页面");
    EXPECT_FALSE(std::filesystem::exists(out / "11.htm")) << "nothing is written before the answer";

    sink.clear();
    sink.answers = {platform::Answer::Yes};
    done = ExportElementPages(ctx, out.path().string());
    EXPECT_FALSE(done.declined);
    EXPECT_EQ(done.written, 2);
    EXPECT_EQ(sink.entries.size(), 1u);
    std::string page;
    ASSERT_TRUE(platform::Cp936ToUtf8(test::ReadBytes(out / "12.htm"), page));
    EXPECT_NE(page.find("布莱克"), std::string::npos);

    // The same pages again: nothing to ask, and the files are left as they
    // are (a page written again would be a new file).
    sink.clear();
    const auto inode = [&](const char* name) {
        struct stat st{};
        return ::stat((out / name).c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = std::make_pair(inode("11.htm"), inode("12.htm"));
    const ElementExport same = ExportElementPages(ctx, out.path().string());
    EXPECT_EQ(same.written, 0);
    EXPECT_EQ(same.exported, (std::vector<int>{11, 12}));
    EXPECT_EQ(std::make_pair(inode("11.htm"), inode("12.htm")), before);
    EXPECT_TRUE(sink.entries.empty());
    // A page whose data changed since is asked about, as is a link of its
    // name (which leads nowhere here).
    test::Exec(*db, "update eleinfo set finder='戴维爵士' where elenum=11");
    std::filesystem::remove(out / "12.htm");
    std::filesystem::create_symlink(out / "elsewhere.htm", out / "12.htm");
    sink.answers = {platform::Answer::No};
    EXPECT_TRUE(ExportElementPages(ctx, out.path().string()).declined);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("：\n11.htm\n下面的名字是指向别的文件的链接，导出会用页面替换链接本身，链接所指的文件不会改变："
                                        "\n12.htm → " + out / "elsewhere.htm" + "\n是否替换？"),
              std::string::npos)
        << sink.entries[0].text;

    // Many files are named up to ten, then counted.
    std::vector<std::string> names;
    for (int n = 1; n <= 12; ++n)
        names.push_back(std::to_string(n) + ".htm");
    const std::string question = ReplaceElementPagesQuestion("/k", names);
    EXPECT_NE(question.find("\n10.htm\n……共 12 个文件\n是否替换？"), std::string::npos) << question;
    EXPECT_EQ(question.find("11.htm"), std::string::npos);

    // A folder or a link's target named in code page 936 (a USB stick
    // written elsewhere) reads as its characters, not as broken ones.
    const std::string gbk = ReplaceElementPagesQuestion("/media/\xBB\xAF\xD1\xA7", {"1.htm"},
                                                        {{"7.htm", "/media/\xCB\xE1.htm"}});
    EXPECT_EQ(gbk.find("文件夹 /media/化学 中"), 0u) << gbk;
    EXPECT_NE(gbk.find("7.htm → /media/酸.htm"), std::string::npos) << gbk;
}

} // namespace
