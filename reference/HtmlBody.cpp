#include "reference/HtmlBody.h"

#include "platform/HtmlText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <vector>

namespace tesmora::reference {

namespace {

// What Qt's importer gives by itself, learnt from it once, so that the
// writer leaves out what the tags it writes bring along.
struct ImporterDefaults {
    QColor anchorColour;        // the colour of <a href> text
    QStringList preFamilies;    // the font of <pre> text
    qreal preTop = 12, preBottom = 12;
    qreal pTop = 12, pBottom = 12; // the margins of <p>
    qreal cellSpacing = 2, cellPadding = 0;
};

const ImporterDefaults& Defaults()
{
    static const ImporterDefaults defaults = [] {
        ImporterDefaults d;
        QTextDocument doc;
        doc.setHtml("<a href='x'>a</a><pre>b</pre><p>c</p><table><tr><td>d</td></tr></table>");
        QTextBlock block = doc.begin();
        d.anchorColour = block.begin().fragment().charFormat().foreground().color();
        block = block.next();
        d.preFamilies = block.begin().fragment().charFormat().fontFamilies().toStringList();
        d.preTop = block.blockFormat().topMargin();
        d.preBottom = block.blockFormat().bottomMargin();
        block = block.next();
        d.pTop = block.blockFormat().topMargin();
        d.pBottom = block.blockFormat().bottomMargin();
        for (QTextFrame* frame : doc.rootFrame()->childFrames())
            if (const auto* table = qobject_cast<QTextTable*>(frame)) {
                d.cellSpacing = table->format().cellSpacing();
                d.cellPadding = table->format().cellPadding();
            }
        return d;
    }();
    return defaults;
}

QString Number(qreal v) { return QString::number(v); }

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kObjectReplacement = 0xFFFC;

// Blanks that the importer collapses outside preformatted text: every
// white space of Unicode but the no-break space (the full-width space of
// Chinese text among them).
bool Collapsible(QChar c) { return c.isSpace() && c != QChar::Nbsp && c != QChar(kLineSeparator); }

// Whether the text of a block needs its blanks kept as they stand: a run of
// blanks, a blank at either end or next to a line break, or any blank other
// than the plain space.
bool NeedsKeptBlanks(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!Collapsible(c))
            continue;
        if (c != QChar(' ') || i == 0 || i + 1 == text.size())
            return true;
        const QChar before = text[i - 1], after = text[i + 1];
        if (Collapsible(before) || Collapsible(after) || before == QChar(kLineSeparator) ||
            after == QChar(kLineSeparator))
            return true;
    }
    return false;
}

// Text as HTML: whole code points (a surrogate pair stays one character); a
// lone surrogate and the control characters go in as references, which the
// importer reads back as they were.
void AppendText(QString& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || (u < 0x20 && u != '\t') || u == 0x7F || u == kObjectReplacement) {
            out += "&#" + QString::number(u) + ";";
            continue;
        }
        switch (u) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case 0x00A0: out += "&nbsp;"; break;
        case kLineSeparator: out += "<br>"; break;
        default: out += c;
        }
    }
}

// An attribute value. The importer takes a value in single quotes as it
// stands and reads references only in double quotes, so plain ASCII goes in
// single quotes and anything else in double quotes with references (which
// a character that code page 936 cannot hold becomes when stored).
QString Attr(const QString& value)
{
    const bool plain = std::all_of(value.begin(), value.end(),
                                   [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QChar('\''); });
    if (plain)
        return "'" + value + "'";
    QString out = "\"";
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            out += c;
            out += value[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7F) {
            out += "&#" + QString::number(u) + ";";
            continue;
        }
        switch (u) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// ---- Characters ----

void AppendImage(QString& out, const QTextImageFormat& img)
{
    out += "<img src=" + Attr(img.name());
    if (img.hasProperty(QTextFormat::ImageWidth))
        out += " width=" + Number(img.width());
    if (img.hasProperty(QTextFormat::ImageHeight))
        out += " height=" + Number(img.height());
    out += ">";
}

// The tags around a stretch of text of one format. Formats that write the
// same tags (they differ only in what the writer does not keep) make one
// stretch, so the HTML depends only on what it keeps.
struct Tags {
    QString open, close;
};

Tags TagsOf(const QTextCharFormat& fmt, bool inPre)
{
    Tags tags;
    const auto wrap = [&](const QString& tag, const QString& attrs = {}) {
        tags.open += "<" + tag + attrs + ">";
        tags.close.prepend("</" + tag + ">");
    };
    const bool anchor = fmt.isAnchor() && !fmt.anchorHref().isEmpty();
    if (anchor)
        wrap("a", " href=" + Attr(fmt.anchorHref()));
    if (fmt.isImageFormat())
        return tags;
    QString fontAttrs;
    if (fmt.hasProperty(QTextFormat::ForegroundBrush) && fmt.foreground().style() != Qt::NoBrush) {
        const QColor colour = fmt.foreground().color();
        if (!anchor || colour.rgb() != Defaults().anchorColour.rgb())
            fontAttrs += " color=" + colour.name();
    }
    // The size relative to the normal one (+1 … +4, -1 …): an absolute size
    // reaches only down to 1.
    if (const int adjustment = fmt.intProperty(QTextFormat::FontSizeAdjustment); adjustment != 0)
        fontAttrs += " size=" + QString(adjustment > 0 ? "+" : "") + QString::number(adjustment);
    if (fmt.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = fmt.fontFamilies().toStringList();
        if (!families.isEmpty() && !(inPre && families == Defaults().preFamilies))
            fontAttrs += " face=" + Attr(families.front());
    }
    if (!fontAttrs.isEmpty())
        wrap("font", fontAttrs);
    QString style;
    if (fmt.hasProperty(QTextFormat::FontPointSize) && fmt.fontPointSize() > 0)
        style += "font-size:" + Number(fmt.fontPointSize()) + "pt;";
    else if (fmt.hasProperty(QTextFormat::FontPixelSize) && fmt.intProperty(QTextFormat::FontPixelSize) > 0)
        style += "font-size:" + QString::number(fmt.intProperty(QTextFormat::FontPixelSize)) + "px;";
    if (fmt.hasProperty(QTextFormat::BackgroundBrush) && fmt.background().style() != Qt::NoBrush)
        style += "background-color:" + fmt.background().color().name() + ";";
    if (!style.isEmpty()) {
        style.chop(1);
        wrap("span", " style='" + style + "'");
    }
    if (fmt.fontWeight() > QFont::Normal)
        wrap("b");
    if (fmt.fontItalic())
        wrap("i");
    if (fmt.fontUnderline() && !anchor)
        wrap("u");
    if (fmt.fontStrikeOut())
        wrap("s");
    if (fmt.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        wrap("sup");
    else if (fmt.verticalAlignment() == QTextCharFormat::AlignSubScript)
        wrap("sub");
    return tags;
}

void AppendInline(QString& out, const QTextBlock& block, bool inPre)
{
    Tags current;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat fmt = frag.charFormat();
        const Tags tags = TagsOf(fmt, inPre);
        if (tags.open != current.open) {
            out += current.close + tags.open;
            current = tags;
        }
        if (fmt.isImageFormat()) {
            for (const QChar c : frag.text())
                if (c == QChar(kObjectReplacement))
                    AppendImage(out, fmt.toImageFormat());
        } else {
            AppendText(out, frag.text());
        }
    }
    out += current.close;
}

// ---- Blocks ----

bool IsEmpty(const QTextBlock& block) { return block.length() <= 1; }

Qt::Alignment Horizontal(const QTextBlockFormat& f)
{
    return f.alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
}

QString AlignAttr(const QTextBlockFormat& f)
{
    switch (Horizontal(f)) {
    case Qt::AlignRight: return " align=right";
    case Qt::AlignHCenter: return " align=center";
    case Qt::AlignJustify: return " align=justify";
    default: return {};
    }
}

// The style of a block against the margins its tag brings (top, bottom).
QString BlockStyle(const QTextBlockFormat& f, qreal top, qreal bottom)
{
    QString style;
    const qreal t = f.topMargin(), b = f.bottomMargin(), l = f.leftMargin(), r = f.rightMargin();
    if (t == 0 && b == 0 && l == 0 && r == 0 && (top != 0 || bottom != 0)) {
        style += "margin:0;";
    } else {
        if (t != top)
            style += "margin-top:" + Number(t) + "px;";
        if (b != bottom)
            style += "margin-bottom:" + Number(b) + "px;";
        if (l != 0)
            style += "margin-left:" + Number(l) + "px;";
        if (r != 0)
            style += "margin-right:" + Number(r) + "px;";
    }
    if (f.textIndent() != 0)
        style += "text-indent:" + Number(f.textIndent()) + "px;";
    if (f.indent() != 0)
        style += "-qt-block-indent:" + QString::number(f.indent()) + ";";
    return style;
}

QString StyleAttr(QString style)
{
    if (style.isEmpty())
        return {};
    style.chop(1);
    return " style='" + style + "'";
}

// A block of plain form: no margins, indent or alignment, its blanks safe.
bool IsPlain(const QTextBlock& block, bool inCell)
{
    const QTextBlockFormat f = block.blockFormat();
    if (IsEmpty(block))
        return inCell || (f.topMargin() == 0 && f.bottomMargin() == 0);
    return !f.nonBreakableLines() && BlockStyle(f, 0, 0).isEmpty() && AlignAttr(f).isEmpty() &&
           !NeedsKeptBlanks(block.text());
}

void AppendBlock(QString& out, const QTextBlock& block)
{
    const QTextBlockFormat f = block.blockFormat();
    const ImporterDefaults& d = Defaults();
    if (IsEmpty(block)) {
        // Of an empty line only its height shows. The importer drops empty
        // paragraphs unless they are marked so; the line break shows the
        // empty line in other browsers.
        QTextBlockFormat height;
        height.setTopMargin(f.topMargin());
        height.setBottomMargin(f.bottomMargin());
        out += "<p" + StyleAttr("-qt-paragraph-type:empty;" + BlockStyle(height, d.pTop, d.pBottom)) + "><br></p>";
        return;
    }
    const bool paragraph = f.topMargin() == d.pTop && f.bottomMargin() == d.pBottom;
    QString style = BlockStyle(f, paragraph ? d.pTop : 0, paragraph ? d.pBottom : 0);
    if (f.nonBreakableLines())
        style += "white-space:pre;";
    else if (NeedsKeptBlanks(block.text()))
        style += "white-space:pre-wrap;";
    const QString tag = paragraph ? "p" : "div";
    out += "<" + tag + AlignAttr(f) + StyleAttr(style) + ">";
    AppendInline(out, block, false);
    out += "</" + tag + ">";
}

// Preformatted blocks that one <pre> gives back: the importer makes a
// block of each line, the first with the top margin of <pre>, the last with
// its bottom margin, all in the font of <pre>.
bool PreLine(const QTextBlock& block)
{
    if (!block.blockFormat().nonBreakableLines())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat fmt = it.fragment().charFormat();
        if (!fmt.isImageFormat() && fmt.fontFamilies().toStringList() != Defaults().preFamilies)
            return false;
    }
    return true;
}

bool SameLineFormat(const QTextBlockFormat& a, const QTextBlockFormat& b)
{
    return a.leftMargin() == b.leftMargin() && a.rightMargin() == b.rightMargin() &&
           a.textIndent() == b.textIndent() && a.indent() == b.indent() && Horizontal(a) == Horizontal(b);
}

// Writes blocks[from..] that make one <pre>; answers how many it took (0
// when blocks[from] cannot begin one).
size_t AppendPre(QString& out, const std::vector<QTextBlock>& blocks, size_t from)
{
    size_t end = from;
    while (end < blocks.size() && blocks[end].isValid() && PreLine(blocks[end]) &&
           (end == from || (blocks[end].blockFormat().topMargin() == 0 &&
                            blocks[end - 1].blockFormat().bottomMargin() == 0 &&
                            SameLineFormat(blocks[end].blockFormat(), blocks[from].blockFormat()))))
        ++end;
    // The importer drops a <pre> without text, and leading or trailing
    // lines that only a line end would make are hard to keep: a <pre> here
    // starts and ends with a line that has text.
    while (end > from && IsEmpty(blocks[end - 1]))
        --end;
    if (end == from || IsEmpty(blocks[from]))
        return 0;
    const QTextBlockFormat first = blocks[from].blockFormat();
    const QTextBlockFormat last = blocks[end - 1].blockFormat();
    QString style;
    if (first.topMargin() != Defaults().preTop)
        style += "margin-top:" + Number(first.topMargin()) + "px;";
    if (last.bottomMargin() != Defaults().preBottom)
        style += "margin-bottom:" + Number(last.bottomMargin()) + "px;";
    QTextBlockFormat sides = first;
    sides.setTopMargin(0);
    sides.setBottomMargin(0);
    style += BlockStyle(sides, 0, 0);
    out += "<pre" + AlignAttr(first) + StyleAttr(style) + ">\n";
    for (size_t i = from; i < end; ++i) {
        if (i > from)
            out += "\n";
        AppendInline(out, blocks[i], true);
    }
    out += "</pre>";
    return end - from;
}

// ---- Frames and tables ----

// One item of a frame or a cell: a block, or a frame (a table) in it.
struct Item {
    QTextBlock block;
    QTextFrame* frame = nullptr;
};

void AppendItems(QString& out, const std::vector<Item>& items, bool inCell);

std::vector<Item> ItemsOf(QTextFrame::iterator it, const QTextFrame::iterator& end)
{
    std::vector<Item> items;
    for (; it != end; ++it) {
        if (QTextFrame* f = it.currentFrame())
            items.push_back({QTextBlock(), f});
        else if (it.currentBlock().isValid())
            items.push_back({it.currentBlock(), nullptr});
    }
    return items;
}

void AppendTable(QString& out, const QTextTable* table)
{
    const QTextTableFormat f = table->format();
    const ImporterDefaults& d = Defaults();
    out += "<table";
    if (f.border() != 0)
        out += " border=" + Number(f.border());
    if (f.cellSpacing() != d.cellSpacing)
        out += " cellspacing=" + Number(f.cellSpacing());
    if (f.cellPadding() != d.cellPadding)
        out += " cellpadding=" + Number(f.cellPadding());
    if (f.width().type() == QTextLength::PercentageLength)
        out += " width=" + Number(f.width().rawValue()) + "%";
    else if (f.width().type() == QTextLength::FixedLength)
        out += " width=" + Number(f.width().rawValue());
    if (f.alignment() & Qt::AlignHCenter)
        out += " align=center";
    else if (f.alignment() & Qt::AlignRight)
        out += " align=right";
    out += ">";
    for (int r = 0; r < table->rows(); ++r) {
        out += "<tr>";
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue; // covered by a spanning cell
            out += "<td";
            if (cell.rowSpan() > 1)
                out += " rowspan=" + QString::number(cell.rowSpan());
            if (cell.columnSpan() > 1)
                out += " colspan=" + QString::number(cell.columnSpan());
            out += ">";
            AppendItems(out, ItemsOf(cell.begin(), cell.end()), true);
            out += "</td>";
        }
        out += "</tr>";
    }
    out += "</table>";
}

void AppendFrame(QString& out, QTextFrame* frame)
{
    if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
        AppendTable(out, table);
        return;
    }
    // Another frame: the importer makes one of this table form.
    out += "<table style='-qt-table-type:frame'><tr><td>";
    AppendItems(out, ItemsOf(frame->begin(), frame->end()), true);
    out += "</td></tr></table>";
}

// Whether the last cell of a table has nothing in it, or ends in a table
// that ends so (the empty block the importer makes behind that one is not
// written): then the importer puts the block that follows the table into
// the block it makes behind it.
bool EndsInEmptyCell(QTextFrame* frame)
{
    const auto* table = qobject_cast<const QTextTable*>(frame);
    if (!table)
        return false;
    QTextTableCell last;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c)
            if (const QTextTableCell cell = table->cellAt(r, c); cell.row() == r && cell.column() == c)
                last = cell;
    if (!last.isValid())
        return false;
    if (last.firstPosition() == last.lastPosition())
        return true;
    const std::vector<Item> items = ItemsOf(last.begin(), last.end());
    const size_t n = items.size();
    return n >= 2 && items[n - 1].block.isValid() && IsEmpty(items[n - 1].block) && items[n - 2].frame &&
           EndsInEmptyCell(items[n - 2].frame);
}

// The blocks and tables of a frame or a cell. The importer makes some
// blocks by itself: an empty one in front of a table that opens a frame
// or cell, an empty one behind every table (text that follows the table
// goes into it), and the first block of every cell; these are not written.
void AppendItems(QString& out, const std::vector<Item>& items, bool inCell)
{
    if (items.size() == 1 && items[0].block.isValid() && IsPlain(items[0].block, inCell)) {
        AppendInline(out, items[0].block, false);
        return;
    }
    std::vector<QTextBlock> blocks;
    for (const Item& item : items)
        blocks.push_back(item.block);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].frame) {
            AppendFrame(out, items[i].frame);
            continue;
        }
        const QTextBlock& block = items[i].block;
        const bool afterFrame = i > 0 && items[i - 1].frame;
        if (afterFrame) {
            if (!IsEmpty(block) && !IsPlain(block, inCell) && EndsInEmptyCell(items[i - 1].frame)) {
                AppendBlock(out, block);
                continue;
            }
            if (IsEmpty(block)) {
                // The importer puts a block that follows into this one
                // after some tables (those ending in an empty cell) and
                // not after others; an empty table after it makes it
                // begin a block of its own after every table.
                if (i + 1 < items.size() && items[i + 1].block.isValid())
                    out += "<table></table>";
                continue;
            }
            const bool keep = NeedsKeptBlanks(block.text());
            if (keep)
                out += "<span style='white-space:pre-wrap'>";
            AppendInline(out, block, false);
            if (keep)
                out += "</span>";
            continue;
        }
        if (IsEmpty(block) && i == 0 && (inCell || (items.size() > 1 && items[1].frame))) {
            const QTextBlockFormat f = block.blockFormat();
            if (!inCell && (f.topMargin() != 0 || f.bottomMargin() != 0))
                AppendBlock(out, block);
            // A block of text right after it would go into it; an empty
            // table (which the importer leaves out) ends it.
            if (inCell && items.size() > 1 && items[1].block.isValid() && !IsEmpty(items[1].block))
                out += "<table></table>";
            continue;
        }
        if (const size_t taken = AppendPre(out, blocks, i)) {
            i += taken - 1;
            continue;
        }
        AppendBlock(out, block);
    }
}

} // namespace

std::string SerializeBody(const QTextDocument& doc)
{
    QString out;
    QTextFrame* root = doc.rootFrame();
    AppendItems(out, ItemsOf(root->begin(), root->end()), false);
    return out.toStdString();
}

void LoadBody(PageDocument& doc, const std::string& html) { doc.SetPageHtml(QString::fromStdString(html)); }

std::string StoredBodyHtml(const std::string& bodyHtml)
{
    std::string stored;
    // Text that is not UTF-8 stays as it is (and is refused by the save's
    // checks).
    return platform::HtmlForCp936(bodyHtml, stored) ? stored : bodyHtml;
}

std::string EditorBodyHtml(const std::string& html)
{
    PageDocument doc;
    LoadBody(doc, html);
    return StoredBodyHtml(SerializeBody(doc));
}

} // namespace tesmora::reference
