// The CSV parser that reads the source tables, for the build and for the
// tests of the shipped data alike: a fault here would pass both, so it is
// held to its own cases.
#include "reference/db/SourceTables.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace tesmora;
using namespace tesmora::reference::db;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One input for the table below and its single expected outcome: a case is either accepted or
// refused. A case that should parse leaves `error` empty; a case that should be refused leaves
// `rows` empty and gives the whole message.
struct CsvCase {
    const char* what;
    std::string text;
    Rows rows;         // what it parses to, when `error` is empty
    std::string error; // or the message it is refused with
};

// Rows in the messages are counted from 1 with the header as row 1, and a quoted line break does
// not start a new one: in "a,b\n\"x\ny\",1\n2\n" the lone 2 stands on the fourth line but is
// reported as row 3.
TEST(SourceTableCsv, ParsesEachShapeAndRefusesMalformedTextNamingTheRow)
{
    // Shared by the first four cases, which differ only in their line ends and so must give
    // identical rows.
    const Rows ab12 = {{"a", "b"}, {"1", "2"}};
    const CsvCase cases[] = {
        {"LF line ends", "a,b\n1,2\n", ab12, ""},
        {"CR LF line ends", "a,b\r\n1,2\r\n", ab12, ""},
        {"bare CR line ends", "a,b\r1,2\r", ab12, ""},
        {"no line end after the last row", "a,b\n1,2", ab12, ""},
        {"a comma in a quoted field", "a,b\n\"1,5\",2\n", {{"a", "b"}, {"1,5", "2"}}, ""},
        {"doubled quotes", "a,b\n\"say \"\"hi\"\"\",\"\"\"\"\n", {{"a", "b"}, {"say \"hi\"", "\""}}, ""},
        {"line breaks in quoted fields, kept as written",
         "a,b\r\n\"line 1\nline 2\",\"x\r\ny\"\r\n",
         {{"a", "b"}, {"line 1\nline 2", "x\r\ny"}},
         ""},
        {"a quote inside an unquoted field", "a,b\n5\" disk,2\n", {{"a", "b"}, {"5\" disk", "2"}}, ""},
        {"an empty last field", "a,b\n1,\n", {{"a", "b"}, {"1", ""}}, ""},
        {"an empty last field without a line end", "a,b\n1,", {{"a", "b"}, {"1", ""}}, ""},
        {"empty and quoted empty fields", "a,b\n,\n\"\",\"\"\n", {{"a", "b"}, {"", ""}, {"", ""}}, ""},
        {"a last row of one quoted empty field without a line end", "a\n\"\"", {{"a"}, {""}}, ""},
        {"UTF-8 text", "名称,说明\n氢,\"最轻，无色\"\n", {{"名称", "说明"}, {"氢", "最轻，无色"}}, ""},
        {"a header only", "a,b\n", {{"a", "b"}}, ""},
        {"an empty text", "", {}, ""},

        {"too few fields", "a,b\n1\n", {}, "t.csv row 2: 1 fields, header has 2"},
        {"too many fields", "a,b\n1,2\n3,4,5\n", {}, "t.csv row 3: 3 fields, header has 2"},
        {"a blank line among the rows", "a,b\n1,2\n\n3,4\n", {}, "t.csv row 3: 1 fields, header has 2"},
        {"a blank line after the last row", "a,b\n1,2\n\n", {}, "t.csv row 3: 1 fields, header has 2"},
        {"rows are counted as records, not lines", "a,b\n\"x\ny\",1\n2\n", {}, "t.csv row 3: 1 fields, header has 2"},
        {"an unterminated quoted field", "a,b\n1,2\n\"3,4\n", {}, "t.csv row 3: unterminated quoted field"},
        {"a quote that was not doubled", "a,b\n\"say \"hi\" there\",2\n", {},
         "t.csv row 2: text after the closing quote of a field"},
        {"a space after a closing quote", "a,b\n\"1\" ,2\n", {}, "t.csv row 2: text after the closing quote of a field"},
    };
    for (const CsvCase& c : cases) {
        // Adds the case's name to any failure in this pass of the loop.
        SCOPED_TRACE(c.what);
        try {
            const Rows rows = ParseCsv(c.text, "t.csv");
            // Reached only when nothing was thrown, so a case that expects a refusal fails here.
            EXPECT_TRUE(c.error.empty()) << "not refused";
            EXPECT_EQ(rows, c.rows);
        } catch (const std::runtime_error& e) {
            // Compares the whole text. A case that should have parsed fails here too, its expected
            // message being empty.
            EXPECT_EQ(e.what(), c.error);
        }
    }
}

TEST(SourceTableCsv, AFileIsReadAsItsBytesAndAMissingOneIsNamed)
{
    test::ScratchDir dir("csv");
    // The CR LF inside the quotes must come back unchanged; the last row has no line end.
    test::WriteBytes(dir / "t.csv", "a,b\r\n\"1\r\n2\",3");
    // The parentheses around Rows keep the macro from splitting its braces at the commas.
    EXPECT_EQ(ReadCsvFile(dir / "t.csv"), (Rows{{"a", "b"}, {"1\r\n2", "3"}}));
    try {
        ReadCsvFile(dir / "none.csv");
        // Without this the test would pass if no exception came.
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), "cannot read " + dir / "none.csv");
    }
}

} // namespace
