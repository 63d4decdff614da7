#include "reference/PageHtml.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace tesmora::reference {

namespace {

// A reader of tags that takes them apart as the importer does: a tag runs
// from '<' to the '>' after its name and attributes, where an attribute
// value in quotes may hold '>' and one without quotes ends at a blank or
// '>'. "<!--" runs to "-->", any other "<!" to the next '>'.
class TagReader {
public:
    explicit TagReader(const QString& text) : t_(text) {}

    qsizetype pos = 0;

    bool At(QChar c, qsizetype ahead = 0) const { return pos + ahead < t_.size() && t_[pos + ahead] == c; }
    void EatSpace()
    {
        while (pos < t_.size() && t_[pos].isSpace())
            ++pos;
    }
    // A name or value: quoted, or up to '>', "/>", '<', '=' or a blank.
    QString Word()
    {
        QString word;
        if (At('"') || At('\'')) {
            const QChar quote = t_[pos++];
            while (pos < t_.size()) {
                const QChar c = t_[pos++];
                if (c == quote)
                    break;
                word += c;
            }
            return word;
        }
        while (pos < t_.size()) {
            const QChar c = t_[pos];
            if (c == '>' || (c == '/' && At('>', 1)) || c == '<' || c == '=' || c.isSpace())
                break;
            word += c;
            ++pos;
        }
        return word;
    }
    void SkipTo(QChar c)
    {
        while (pos < t_.size())
            if (t_[pos++] == c)
                return;
    }

    enum class Kind { Other, Open, Close };
    struct Tag {
        Kind kind = Kind::Other;
        QString name;
    };
    // Reads the tag whose '<' has just been passed.
    Tag Read()
    {
        Tag tag;
        EatSpace();
        if (At('!')) {
            ++pos;
            if (At('-') && At('-', 1)) {
                const qsizetype end = t_.indexOf(QLatin1String("-->"), pos + 2);
                pos = end >= 0 ? end + 3 : t_.size();
            } else {
                SkipTo('>');
            }
            return tag;
        }
        if (At('/')) {
            ++pos;
            tag.kind = Kind::Close;
            tag.name = Word().toLower().trimmed();
            SkipTo('>');
            return tag;
        }
        tag.kind = Kind::Open;
        tag.name = Word().toLower();
        // The attributes, then whatever stands before the closing '>'.
        while (pos < t_.size()) {
            EatSpace();
            if (At('>') || At('/'))
                break;
            if (Word().isEmpty())
                break;
            EatSpace();
            if (At('=')) {
                ++pos;
                EatSpace();
                Word();
            }
        }
        SkipTo('>');
        return tag;
    }

private:
    const QString& t_;
};

bool IsTablePart(const QString& name)
{
    static const char* const parts[] = {"tr", "td", "th", "thead", "tbody", "tfoot", "caption", "col", "colgroup"};
    return std::any_of(std::begin(parts), std::end(parts), [&](const char* p) { return name == QLatin1String(p); });
}

int Nesting(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, Nesting(child) + (qobject_cast<QTextTable*>(child) ? 1 : 0));
    return deepest;
}

} // namespace

namespace {

// A document that only shows how HTML is taken in: nothing it names is read.
class ProbeDocument : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl&) override
    {
        if (type != QTextDocument::ImageResource)
            return QByteArray();
        QImage picture(1, 1, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        return picture;
    }
};

// Drops the table tags of tables deeper than `maxNesting` (all of them with
// `every`), keeping the text of their cells.
QString Flatten(const QString& html, int maxNesting, bool every)
{
    TagReader reader(html);
    QString out;
    qsizetype copied = 0; // html[0, copied) is in `out`
    bool changed = false;
    int open = 0;         // tables open, as the importer may have them
    while (reader.pos < html.size()) {
        if (html[reader.pos] != '<') {
            ++reader.pos;
            continue;
        }
        const qsizetype start = reader.pos++;
        const TagReader::Tag tag = reader.Read();
        QString replacement;
        bool drop = false;
        if (every && (tag.name == QLatin1String("table") || IsTablePart(tag.name))) {
            drop = true;
            if (tag.kind == TagReader::Kind::Open)
                replacement = tag.name == QLatin1String("tr") || tag.name == QLatin1String("caption") ? "<br>"
                              : tag.name == QLatin1String("td") || tag.name == QLatin1String("th") ? " "
                                                                                                    : "";
        } else if (tag.name == QLatin1String("table") && tag.kind == TagReader::Kind::Open) {
            // An empty table makes nothing (the body writer uses one to
            // part blocks): it stays, whatever its depth.
            const qsizetype after = reader.pos;
            reader.EatSpace();
            if (reader.At('<')) {
                ++reader.pos;
                const TagReader::Tag next = reader.Read();
                if (next.kind == TagReader::Kind::Close && next.name == QLatin1String("table"))
                    continue;
            }
            reader.pos = after;
            drop = open >= maxNesting;
            ++open;
        } else if (tag.name == QLatin1String("table") && tag.kind == TagReader::Kind::Close) {
            drop = open > maxNesting;
            open = std::max(0, open - 1);
        } else if (open > maxNesting && IsTablePart(tag.name)) {
            // Inside a flattened table: a row or caption starts a line,
            // a cell is parted from the one before by a blank.
            drop = true;
            if (tag.kind == TagReader::Kind::Open)
                replacement = tag.name == QLatin1String("tr") || tag.name == QLatin1String("caption") ? "<br>"
                              : tag.name == QLatin1String("td") || tag.name == QLatin1String("th") ? " "
                                                                                                    : "";
        }
        if (!drop)
            continue;
        if (!changed)
            out.reserve(html.size());
        changed = true;
        out += QStringView(html).mid(copied, start - copied);
        out += replacement;
        copied = reader.pos;
    }
    if (!changed)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}

} // namespace

QString BoundTableNesting(const QString& html, int maxNesting)
{
    QString bounded = Flatten(html, maxNesting, false);
    // The importer also makes tables of cells, rows and table parts that
    // stand outside a table, and nests them as their tags fall. Where the
    // HTML has any such tag, what it makes is checked: when it is still too
    // deep, every table of the text is flattened.
    static const QRegularExpression tablePart(R"(<\s*["']?[tc])", QRegularExpression::CaseInsensitiveOption);
    if (!bounded.contains(tablePart))
        return bounded;
    ProbeDocument probe;
    probe.setHtml(bounded);
    if (TableNesting(probe) <= maxNesting)
        return bounded;
    bounded = Flatten(html, maxNesting, true);
    probe.setHtml(bounded);
    if (TableNesting(probe) <= maxNesting)
        return bounded;
    // Whatever else made the tables, the text alone is shown.
    return "<p style='white-space:pre-wrap'>" + probe.toPlainText().toHtmlEscaped() + "</p>";
}

int TableNesting(const QTextDocument& doc) { return Nesting(doc.rootFrame()); }

} // namespace tesmora::reference
