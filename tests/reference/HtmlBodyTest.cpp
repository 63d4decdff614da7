// The field editors' body writer: a body written from a document reads back
// as that document and, written again, gives the same HTML.
#include "reference/HtmlBody.h"
#include "reference/PageHtml.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace tesmora::reference;

namespace {

std::string Written(const std::string& html)
{
    PageDocument doc;
    LoadBody(doc, html);
    return SerializeBody(doc);
}

QString RawText(const std::string& html)
{
    PageDocument doc;
    LoadBody(doc, html);
    return doc.toRawText();
}

TEST(BodyWriter, WritesWhatTheDocumentHolds)
{
    struct Case {
        const char* what;
        const char* html;
        const char* written = nullptr; // nullptr: the HTML itself
    };
    const Case cases[] = {
        {"a cell over two rows", "<table border=1><tr><td rowspan=2>A</td><td>B</td></tr><tr><td>C</td></tr></table>"},
        {"a cell over two columns", "<table border=1><tr><td colspan=2>A</td></tr><tr><td>B</td><td>C</td></tr></table>"},
        {"no empty paragraph after a table", "<p>一</p><p>二</p><table border=1><tr><td>甲</td><td>乙</td></tr></table>"},
        {"text right after a table", "<table border=1><tr><td>甲</td></tr></table>乙"},
        {"a table in a cell", "<table border=1><tr><td><table border=1><tr><td>a</td><td>b</td></tr></table></td>"
                              "<td>z</td></tr></table>"},
        {"paragraphs in a cell", "<table border=1><tr><td><p>c</p><p>d</p></td></tr></table>"},
        {"preformatted text with its blanks", "<pre>H2O   水\n  冰\n\n\t汽</pre>", "<pre>\nH2O   水\n  冰\n\n\t汽</pre>"},
        {"lines of text and an empty line",
         "<div>一</div><p style='-qt-paragraph-type:empty;margin:0'><br></p><div>二</div>"},
        {"a centred paragraph and an indented one",
         "<p align=center>中</p><p style='margin-left:40px;margin-right:40px'>引</p>"},
        {"formats, a link and a line break",
         "<b>粗</b><i>斜</i><u>线</u><s>删</s>H<sub>2</sub>O x<sup>2</sup><br><a href='link:3'>氯化钠</a>&nbsp;"},
        {"a link address with markup characters, a font below size 1",
         "<a href='a<b>&amp;c'>链</a><font size=-4>小</font>"},
        {"a paragraph after a table that ends in an empty cell",
         "<table border=1><tr><td>甲</td><td></td></tr></table><p>乙</p>"},
        {"an empty line after a table that ends in an empty cell",
         "<table border=1><tr><td>甲</td><td></td></tr></table><table></table><div>乙</div>"},
        {"a cell that opens with an empty line", "<table border=1><tr><td><table></table><div>甲</div></td></tr></table>"},
        {"sizes, colours and fonts",
         "<font color=#ff0000 size=+2 face=\"宋体\">红</font><font size=-3>小</font>"
         "<span style='font-size:14pt;background-color:#ffff00'>黄</span>"},
    };
    for (const Case& c : cases) {
        const std::string expected = c.written ? c.written : c.html;
        const std::string written = Written(c.html);
        EXPECT_EQ(written, expected) << c.what;
        EXPECT_EQ(RawText(written), RawText(c.html)) << c.what;
        EXPECT_EQ(Written(written), written) << c.what << ": written twice";
    }
}

// What the editor's typing puts into a document, characters beyond the
// Basic Multilingual Plane and blanks included, comes back as typed; a
// field editor stores the characters that code page 936 cannot hold as
// references.
TEST(BodyWriter, KeepsEveryCharacterTyped)
{
    const QString typed = QString::fromUtf8("𫓧😀 H2O  水\t　　段落 ");
    PageDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(typed);
    cursor.insertBlock();
    cursor.insertText(QString::fromUtf8(" 冰"));
    const std::string written = SerializeBody(doc);
    PageDocument again;
    LoadBody(again, written);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText()) << written;
    EXPECT_EQ(written.find('?'), std::string::npos) << written;
    EXPECT_EQ(StoredBodyHtml("<b>𫓧</b>😀水€"), "<b>&#177383;</b>&#128512;水€");
    PageDocument stored;
    LoadBody(stored, StoredBodyHtml(written));
    EXPECT_EQ(stored.toPlainText(), doc.toPlainText());
    // What an editor takes in is what it will store.
    EXPECT_EQ(EditorBodyHtml("<ul><li>一</li></ul>😀"), "<p>一</p><div>&#128512;</div>");
}

// A cell that stands outside any row (after a stray "</tr>") keeps the
// margins of its blocks through a save, and its text.
TEST(BodyWriter, KeepsTheIndentOfABlockInACellAfterAStrayRowEnd)
{
    const std::string html = "<table><tr><td>a</td></tr><td><dd>b</dd></td></table>";
    const auto indentOfB = [](const std::string& body) {
        PageDocument doc;
        LoadBody(doc, body);
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            if (block.text() == "b")
                return block.blockFormat().leftMargin();
        return -1.0;
    };
    ASSERT_EQ(indentOfB(html), 30);
    const std::string written = Written(html);
    EXPECT_EQ(indentOfB(written), 30) << written;
    EXPECT_EQ(RawText(written), RawText(html)) << written;
    EXPECT_EQ(Written(written), written);
    EXPECT_EQ(indentOfB(EditorBodyHtml(html)), 30);
}

// Tables inside tables: up to kMaxTableNesting levels a document takes them
// as they stand; deeper ones are flattened, their text kept, however the
// HTML hides or leaves out its tags.
TEST(PageHtml, TablesDeeperThanTheLimitAreFlattenedWithTheirText)
{
    const auto nested = [](int levels, const std::string& open, const std::string& close) {
        std::string html;
        for (int i = 0; i < levels; ++i)
            html += open + "第" + std::to_string(i) + "层";
        html += "最深处";
        for (int i = 0; i < levels; ++i)
            html += close;
        return html;
    };
    const std::string cell = "<table border=1><tr><td>", end = "</td></tr></table>";
    struct Case {
        const char* what;
        std::string html;
        bool outerTablesStay = true; // else every table of the text is flattened
    };
    const Case cases[] = {
        {"well formed", nested(30, cell, end)},
        {"capitals and blanks in the tags", nested(30, "< TABLE border=1><TR><TD>", "</TD></TR></TABLE >")},
        {"never closed", nested(30, cell, "")},
        {"two cells a row", nested(30, "<table><tr><td>左</td><td>", "</td></tr></table>")},
        {"a close in a comment", nested(30, cell + "<!-- </table> -->", end)},
        {"a close in a declaration", nested(30, cell + "<!x </table>", end)},
        {"a close in quotes", nested(30, "<table title='</table>'><tr><td><a title=\"</table>\">", end)},
        {"a close as a bare value", nested(30, cell + "<a title=</table>>", end)},
        {"a close with a blank after '/'", nested(30, cell + "</ table>", end)},
        {"stray closes first", "</table></table>" + nested(30, cell, end)},
        // The importer makes a table of each table part outside a table.
        {"table parts without a table", nested(30, "<thead><td>", ""), false},
        {"table parts in lists", nested(30, "<thead><td><ul>", ""), false},
    };
    for (const Case& c : cases) {
        PageDocument doc;
        LoadBody(doc, c.html);
        EXPECT_LE(TableNesting(doc), kMaxTableNesting) << c.what;
        EXPECT_EQ(TableNesting(doc) >= kMaxTableNesting - 1, c.outerTablesStay) << c.what;
        const QString text = doc.toPlainText();
        for (const char* shown : {"第0层", "第7层", "第8层", "第29层", "最深处"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << c.what << ": " << shown;
        // Written and taken in again, a body stays as it was.
        EXPECT_EQ(Written(SerializeBody(doc)), SerializeBody(doc)) << c.what;
    }
    // The cells of a flattened table: a row on a line of its own, a blank
    // between cells.
    PageDocument two;
    std::string inner;
    for (int i = 0; i < kMaxTableNesting; ++i)
        inner = cell + inner + end;
    inner.insert(inner.size() - kMaxTableNesting * end.size(),
                 "<table><tr><td>甲</td><td>乙</td></tr><tr><td>丙</td></tr></table>");
    LoadBody(two, inner);
    EXPECT_TRUE(two.toPlainText().contains(QString::fromUtf8("\n甲 乙\n丙"))) << two.toPlainText().toStdString();
    // Up to the limit, HTML is taken as it stands, whatever its form.
    for (const std::string& html :
         {nested(kMaxTableNesting, cell, end), nested(kMaxTableNesting, "<TABLE><TR><TD>", "</TD></TR></TABLE>"),
          nested(kMaxTableNesting, cell + "<!-- <table> -->", end), std::string("<p>没有表格</p>"), std::string()}) {
        EXPECT_EQ(BoundTableNesting(QString::fromStdString(html)).toStdString(), html);
        PageDocument doc;
        LoadBody(doc, html);
        EXPECT_EQ(TableNesting(doc), html.find("<p>") == std::string::npos && !html.empty() ? kMaxTableNesting : 0) << html;
    }
}

} // namespace
