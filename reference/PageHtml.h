// How deep the tables of a page may lie. The text layout measures every cell
// of a table inside a table again for each table around it, so its work
// doubles with each level: a page of twenty tables one inside the other takes
// a minute to show, and a few levels more never finish. Tables deeper than
// kMaxTableNesting are taken in flattened: the text of their cells stays (a
// row begins a new line, cells are parted by a blank), their table
// structure goes. HTML whose tables lie no deeper is taken as it stands.
#pragma once

#include <QString>

class QTextDocument;

namespace tesmora::reference {

inline constexpr int kMaxTableNesting = 6;

// The HTML with its tables bounded to `maxNesting` levels. It reads tags as
// the document's HTML importer does (quoted values, comments, declarations,
// closing tags by their exact name) and counts a table as open until its
// closing tag. Since the importer also makes tables of stray cells and table
// parts, HTML with such tags is taken in once more to check: when its tables
// still lie too deep, all its tables are flattened (and should even that not
// do, its text alone is kept).
QString BoundTableNesting(const QString& html, int maxNesting = kMaxTableNesting);

// The deepest nesting of tables in a document (0: no table).
int TableNesting(const QTextDocument& doc);

} // namespace tesmora::reference
