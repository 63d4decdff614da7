/*
 * Turns text into HTML that survives a page stored in code page 936, by escaping markup characters
 * and by replacing what the code page lacks with numeric references.
 */
#include "platform/HtmlText.h"

#include "platform/TextLines.h"

#include <string>

namespace tesmora::platform {

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

bool Utf8ToCp936Html(std::string_view utf8, std::string& out)
{
    // Markup passes through as it stands, so EscapeHtml has to run first: run afterwards, it would
    // turn "&#128512;" into "&amp;#128512;".
    return Utf8ToCp936Replacing(utf8, out, [](char32_t cp) {
        return "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
    });
}

bool HtmlForCp936(std::string_view utf8, std::string& out)
{
    std::string bytes;
    if (!Utf8ToCp936Html(utf8, bytes) || !Cp936ToUtf8(bytes, out)) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace tesmora::platform
