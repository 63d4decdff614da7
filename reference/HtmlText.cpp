/*
 * Finds the text a reader sees in stored HTML and compares searches with it. HtmlMatches asks the
 * shared instance, which returns plain text at once, then looks in its cache, and only then lets
 * its document render the fragment. Document and cache are shared without a lock.
 */
#include "reference/HtmlText.h"

#include "reference/PageResources.h"

#include <QString>
#include <QTextDocument>

namespace tesmora::reference {

// Nothing rendered here is undone later, so no undo history is kept.
HtmlText::HtmlText() : doc_(std::make_unique<PageDocument>()) { doc_->setUndoRedoEnabled(false); }
HtmlText::~HtmlText() = default;

HtmlText& HtmlText::Shared()
{
    static HtmlText shared;
    return shared;
}

bool IsPlainVisibleText(const std::string& html)
{
    if (html.empty())
        return true;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    if (blank(html.front()) || blank(html.back()))
        return false;
    for (size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '<' || c == '&' || (c != ' ' && blank(c)))
            return false;
        // One blank between words passes, two do not: "a b" is plain, "a  b" is not, since
        // rendering would collapse it.
        if (c == ' ' && i + 1 < html.size() && blank(html[i + 1]))
            return false;
    }
    return true;
}

// The reference returned is either `html` itself or a cache entry: it lasts no longer than the
// argument, or than the next call that empties the cache.
const std::string& HtmlText::visibleText(const std::string& html)
{
    if (IsPlainVisibleText(html))
        return html;
    if (const auto it = cache_.find(html); it != cache_.end())
        return it->second;
    doc_->SetPageHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    QString text = doc_->toPlainText();
    text.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
    text.replace(QChar(QChar::LineSeparator), QChar('\n'));
    std::string visible = text.toStdString();
    const size_t bytes = html.size() + visible.size() + 64;
    if (cacheBytes_ + bytes > kCacheBytes) {
        cache_.clear();
        cacheBytes_ = 0;
    }
    cacheBytes_ += bytes;
    return cache_.emplace(html, std::move(visible)).first->second;
}

bool TextMatches(const std::string& visible, const std::string& search, bool exact)
{
    if (exact)
        return visible == search;
    if (search.empty() || visible.empty())
        return false;
    // Both are valid UTF-8, so a byte match starts and ends on whole
    // characters, as a match of whole code page 936 characters does.
    return visible.find(search) != std::string::npos;
}

bool HtmlMatches(const std::string& html, const std::string& search, bool exact)
{
    return TextMatches(HtmlText::Shared().visibleText(html), search, exact);
}

} // namespace tesmora::reference
