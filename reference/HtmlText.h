// What a reader sees of an HTML fragment: the text without markup, character
// entities resolved, blanks collapsed as a browser does. The searches compare
// with this text, never with the stored markup.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace tesmora::reference {

class PageDocument;

class HtmlText {
public:
    HtmlText();
    ~HtmlText();

    // The visible text of `html` (UTF-8). Text without '<', '&' and without
    // runs of blanks is its own visible text and needs no rendering; other
    // fragments are rendered once and kept in a cache keyed by the fragment
    // itself, so a cached text can never be stale.
    const std::string& visibleText(const std::string& html);

    // The cache holds at most this many bytes of fragments and texts; when
    // full it is emptied and starts again.
    static constexpr size_t kCacheBytes = 64u << 20;
    size_t cachedEntries() const { return cache_.size(); }
    void Clear()
    {
        cache_.clear();
        cacheBytes_ = 0;
    }

    // One instance for the program's searches.
    static HtmlText& Shared();

private:
    // A page's background picture is read while its text is taken in.
    std::unique_ptr<PageDocument> doc_;
    std::unordered_map<std::string, std::string> cache_;
    size_t cacheBytes_ = 0;
    std::string plain_;
};

// True when `html` reads as itself (no markup, no entity, no blank runs).
bool IsPlainVisibleText(const std::string& html);

// Compares a visible text with a search text: exact, the two are equal byte
// for byte; otherwise the search text occurs in it (whole characters only).
// An empty search text or an empty visible text never matches a containing
// search.
bool TextMatches(const std::string& visible, const std::string& search, bool exact);

// HtmlMatches: the visible text of `html` against the search text.
bool HtmlMatches(const std::string& html, const std::string& search, bool exact);

} // namespace tesmora::reference
