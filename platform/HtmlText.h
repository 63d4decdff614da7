// Text placed into HTML pages that the programs write.
#pragma once

#include <string>
#include <string_view>

namespace tesmora::platform {

// The text with & < > " ' written as character references, so that it stays
// text wherever it stands in a page.
std::string EscapeHtml(std::string_view text);

// HTML (UTF-8) in code page 936, the code page of the pages and of the
// stored texts: every character that code page 936 cannot hold (𫓧, an
// emoji) is written as a decimal numeric character reference ("&#128512;"),
// which shows as that character. False, with `out` empty, only when `utf8`
// is not valid UTF-8.
bool Utf8ToCp936Html(std::string_view utf8, std::string& out);

// The same text kept in UTF-8: what the HTML holds once it has passed code
// page 936.
bool HtmlForCp936(std::string_view utf8, std::string& out);

} // namespace tesmora::platform
