// The body HTML of the field editors: the compact HTML in which the stored
// texts are kept (b, i, u, s, sup, sub, br, p, div, pre, a href, font, span
// with a few styles, img and tables with their spans), written from a
// document and read back by Qt's HTML importer.
//
// What the writer writes reads back as the document it was written from:
// the same text (blanks, tabs and full-width spaces included), the same
// blocks with their margins, alignment and line breaking, the same tables
// and cell spans, and the same character formats of the list above. So the
// same body written twice gives the same HTML. What it does not keep (lists,
// heading levels, rule lines, cell colours ...) the editors drop when a body
// is loaded, so that an editor shows what a save will store.
#pragma once

#include "reference/PageResources.h"

#include <string>

namespace tesmora::reference {

// The body's content of a document as HTML (UTF-8).
std::string SerializeBody(const QTextDocument& doc);

// Replaces the content of `doc` by an HTML body (UTF-8), as a page pane does.
void LoadBody(PageDocument& doc, const std::string& html);

// A body as a field editor takes it in: loaded and written once, with the
// characters that code page 936 cannot hold as character references. Loaded
// into the editor it shows exactly what a save of it stores.
std::string EditorBodyHtml(const std::string& html);

// The HTML a field editor stores for the body it holds: the writer's HTML
// with every character that code page 936 cannot hold (𫓧, an emoji) as a
// numeric character reference, since the texts of the database are kept in
// that code page. Text that is not UTF-8 is given back as it is.
std::string StoredBodyHtml(const std::string& bodyHtml);

} // namespace tesmora::reference
