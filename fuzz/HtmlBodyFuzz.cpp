// The field editors' HTML on any text: HTML → the editor's document → the
// stored body → a document again. The body writer keeps what a document
// shows: loaded again, what it wrote gives the same text (every blank, tab
// and full-width space) and the same blocks, tables and character formats,
// and written again the same HTML. Through a field editor (a body taken in,
// then saved, then loaded and saved again) the two saves are the same, they
// fit code page 936, and the editor showed what it stored. No document has
// tables nested deeper than the bound.
#include "fuzz/FuzzCheck.h"
#include "platform/TextLines.h"
#include "reference/HtmlBody.h"
#include "reference/PageHtml.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace tesmora::reference;

namespace {

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "fuzz_html_body";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

QString N(qreal v) { return QString::number(v); }

QColor AnchorColour()
{
    static const QColor colour = [] {
        QTextDocument doc;
        doc.setHtml("<a href='x'>a</a>");
        return doc.begin().begin().fragment().charFormat().foreground().color();
    }();
    return colour;
}

// What the writer promises to keep of a stretch of text.
QString CharTraits(const QTextCharFormat& f)
{
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        return "img(" + img.name() + "," + (img.hasProperty(QTextFormat::ImageWidth) ? N(img.width()) : "") + "," +
               (img.hasProperty(QTextFormat::ImageHeight) ? N(img.height()) : "") + ")" +
               (f.isAnchor() ? f.anchorHref() : QString());
    }
    const bool anchor = f.isAnchor() && !f.anchorHref().isEmpty();
    QString t;
    if (anchor)
        t += "a=" + f.anchorHref() + ";";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush &&
        (!anchor || f.foreground().color().rgb() != AnchorColour().rgb()))
        t += "fg=" + f.foreground().color().name() + ";";
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        t += "bg=" + f.background().color().name() + ";";
    if (f.intProperty(QTextFormat::FontSizeAdjustment) != 0)
        t += "adj=" + N(f.intProperty(QTextFormat::FontSizeAdjustment)) + ";";
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        t += "pt=" + N(f.fontPointSize()) + ";";
    else if (f.intProperty(QTextFormat::FontPixelSize) > 0)
        t += "px=" + N(f.intProperty(QTextFormat::FontPixelSize)) + ";";
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        t += "face=" + families.front() + ";";
    if (f.fontWeight() > QFont::Normal)
        t += "b;";
    if (f.fontItalic())
        t += "i;";
    if (f.fontUnderline() && !anchor)
        t += "u;";
    if (f.fontStrikeOut())
        t += "s;";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        t += "sup;";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        t += "sub;";
    return t;
}

void DescribeItems(QTextFrame::iterator it, const QTextFrame::iterator& end, QString& out);

void DescribeBlock(const QTextBlock& block, QString& out)
{
    const QTextBlockFormat f = block.blockFormat();
    // An empty line shows nothing but its height (which is kept where the
    // importer lets the HTML say it).
    if (block.length() <= 1) {
        out += "\n  empty";
        return;
    }
    const int align = int(f.alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
    out += "\n  block(" + N(f.topMargin()) + "," + N(f.bottomMargin()) + "," + N(f.leftMargin()) + "," +
           N(f.rightMargin()) + "," + N(f.textIndent()) + "," + N(f.indent()) + ",a" + N(align) +
           (f.nonBreakableLines() ? ",pre" : "") + ")";
    QString run, traits;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QString t = CharTraits(frag.charFormat());
        if (t != traits && !run.isEmpty()) {
            out += "[" + run + "|" + traits + "]";
            run.clear();
        }
        traits = t;
        run += frag.text();
    }
    if (!run.isEmpty())
        out += "[" + run + "|" + traits + "]";
}

void DescribeFrame(QTextFrame* frame, QString& out)
{
    if (const auto* table = qobject_cast<QTextTable*>(frame)) {
        const QTextTableFormat f = table->format();
        out += "\ntable(" + N(table->rows()) + "x" + N(table->columns()) + ",border " + N(f.border()) + ",spacing " +
               N(f.cellSpacing()) + ",padding " + N(f.cellPadding()) + ",width " + N(f.width().type()) + ":" +
               N(f.width().rawValue()) + ",align " + N(int(f.alignment() & (Qt::AlignHCenter | Qt::AlignRight))) +
               ")";
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                out += "\n cell(" + N(r) + "," + N(c) + " span " + N(cell.rowSpan()) + "x" + N(cell.columnSpan()) +
                       ")";
                DescribeItems(cell.begin(), cell.end(), out);
            }
        out += "\nend table";
        return;
    }
    out += "\nframe";
    DescribeItems(frame->begin(), frame->end(), out);
    out += "\nend frame";
}

void DescribeItems(QTextFrame::iterator it, const QTextFrame::iterator& end, QString& out)
{
    for (; it != end; ++it) {
        if (QTextFrame* f = it.currentFrame())
            DescribeFrame(f, out);
        else if (it.currentBlock().isValid())
            DescribeBlock(it.currentBlock(), out);
    }
}

std::string Describe(const QTextDocument& doc)
{
    QString out;
    DescribeItems(doc.rootFrame()->begin(), doc.rootFrame()->end(), out);
    return out.toStdString();
}

std::string RawText(const QTextDocument& doc) { return doc.toRawText().toStdString(); }

void Report(const char* what, const std::string& input, const std::string& a, const std::string& b)
{
    std::fprintf(stderr, "%s\n--- input:\n%s\n--- first:\n%s\n--- second:\n%s\n", what, input.c_str(), a.c_str(),
                 b.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    App();
    if (size > 16384)
        return 0;
    const std::string html(reinterpret_cast<const char*>(data), size);

    // The writer: what it writes of a document reads back as that document.
    PageDocument first;
    LoadBody(first, html);
    // However its tags are written, a text never reaches the layout with
    // tables nested deeper than the bound.
    if (TableNesting(first) > kMaxTableNesting)
        Report("tables nested too deep", html, std::to_string(TableNesting(first)), "");
    TESMORA_FUZZ_CHECK(TableNesting(first) <= kMaxTableNesting, "tables are nested no deeper than the bound");
    const std::string written = SerializeBody(first);
    PageDocument second;
    LoadBody(second, written);
    const std::string shown = Describe(first), again = Describe(second);
    if (RawText(first) != RawText(second) || shown != again)
        Report("the written body reads back otherwise", html, written + "\n" + shown, SerializeBody(second) + "\n" + again);
    TESMORA_FUZZ_CHECK(RawText(first) == RawText(second), "the written body keeps the text");
    TESMORA_FUZZ_CHECK(shown == again, "the written body keeps blocks, tables and formats");
    const std::string rewritten = SerializeBody(second);
    if (rewritten != written)
        Report("written twice, the body differs", html, written, rewritten);
    TESMORA_FUZZ_CHECK(rewritten == written, "the same body written twice gives the same HTML");

    // A field editor: the body taken in, saved, loaded and saved again.
    PageDocument editor;
    LoadBody(editor, EditorBodyHtml(html));
    const std::string stored = StoredBodyHtml(SerializeBody(editor));
    PageDocument reloaded;
    LoadBody(reloaded, stored);
    const std::string storedAgain = StoredBodyHtml(SerializeBody(reloaded));
    if (stored != storedAgain || Describe(editor) != Describe(reloaded))
        Report("the editor's saves differ", html, stored + "\n" + Describe(editor), storedAgain + "\n" + Describe(reloaded));
    TESMORA_FUZZ_CHECK(stored == storedAgain, "two saves store the same HTML");
    TESMORA_FUZZ_CHECK(RawText(editor) == RawText(reloaded), "the editor shows the text it stores");
    TESMORA_FUZZ_CHECK(Describe(editor) == Describe(reloaded), "the editor shows the formats it stores");
    std::string bytes;
    TESMORA_FUZZ_CHECK(tesmora::platform::Utf8ToCp936(stored, bytes), "the stored body fits code page 936");
    return 0;
}
