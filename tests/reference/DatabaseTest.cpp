// The database layer: opening, statements with named parameters, fields by
// name, the transaction guard, the element reader and the display texts.
#include "modelfile/SuiteSettings.h"
#include "reference/ReferenceTestKit.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>

using namespace tesmora;
using namespace tesmora::reference::db;
using tesmora::test::ScratchDir;

namespace {

// Runs the database layer against real files: a fixture test starts with its own scratch directory
// and a new database in it, then works through Connection for the file, Query for statements and
// fields, and TDataModule1 where a failed opening is reported instead of thrown. The directory is
// declared before the connection because the path comes from it; destruction runs in reverse, so
// the connection goes first. Tests that reopen the file or change its mode drop the fixture's
// connection beforehand. The DataModuleTexts tests need no database.
class DatabaseTest : public ::testing::Test {
protected:
    ScratchDir dir{"refdb"};
    std::unique_ptr<Connection> db = test::MakeFixtureDatabase(dir / "chems.qdx");
};

TEST_F(DatabaseTest, OpeningNeedsAnExistingReferenceDatabase)
{
    db.reset();
    EXPECT_NO_THROW(Connection::OpenExisting(dir / "chems.qdx"));

    // A missing file is not created.
    EXPECT_THROW(Connection::OpenExisting(dir / "missing.qdx"), DbError);
    // SQLite's plain open creates a missing file, so the throw alone would not show that the disk
    // was left untouched.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.qdx"));
    // A file that is no database, and a database without the nine tables.
    test::WriteBytes(dir / "text.qdx", std::string(4096, 'x'));
    // SQLite reads a file's header only on first use, so this throws only if opening also reads
    // from the file.
    EXPECT_THROW(Connection::OpenExisting(dir / "text.qdx"), DbError);
    // The temporary connection ends with this statement. What stays is a valid SQLite file that
    // even has an elements table, so the refusal below must come from the tables it lacks.
    Connection::OpenOrCreate(dir / "other.qdx")->ExecScript("create table elements (id integer)");
    EXPECT_THROW(Connection::OpenExisting(dir / "other.qdx"), DbError);

    TDataModule1 missing(dir / "missing.qdx", "0123456789");
    EXPECT_FALSE(missing.DataModuleCreate());
    EXPECT_FALSE(missing.connected());
    // The error text may be shown or logged, so it must not repeat the password given to the
    // constructor.
    EXPECT_EQ(missing.error().find("0123456789"), std::string::npos);
    TDataModule1 good(dir / "chems.qdx");
    EXPECT_TRUE(good.DataModuleCreate());
    EXPECT_FALSE(good.ADOConnection1().readOnly());
}

// A database file marked read-only (0444) takes no change, from root
// neither, as no save of the suite replaces such a file; it is read as ever.
TEST_F(DatabaseTest, AFileMarkedReadOnlyTakesNoChangeFromRootEither)
{
    db.reset();
    const std::string path = dir / "chems.qdx";
    const std::string before = test::ReadBytes(path);
    // Mode bits do not stop root from writing, so under root the refusal has to come from the
    // connection and not from the system's open.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    TDataModule1 module(path);
    ASSERT_TRUE(module.DataModuleCreate());
    Connection& c = module.ADOConnection1();
    EXPECT_TRUE(c.readOnly());
    try {
        c.ExecScript("insert into concepts (conceptname, conceptcontent) values ('新概念', '')");
        ADD_FAILURE() << "the write went through";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), SQLITE_READONLY);
    }
    Query q(c);
    q.SetSql("select count(*) as n from concepts");
    q.Open();
    EXPECT_EQ(q.Field("n"), "0");
    // Comparing the whole file also catches a change outside the concepts table.
    EXPECT_EQ(test::ReadBytes(path), before);
    // Writable again, it takes changes again.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_FALSE(Connection::OpenExisting(path)->readOnly());
}

TEST_F(DatabaseTest, ParametersAreBoundByNameAndFieldsReadAsText)
{
    // Pasted into the SQL text, this name would end the string literal at its apostrophe. It is
    // found again only if it travels as a bound value.
    test::AddChemical(*db, "O'Neil's \"salt\"; drop table chemicals", "X", "", "");
    test::AddChemical(*db, "NaCl", "NaCl", "", "desc");
    Query q(*db);
    q.SetSql("select * from chemicals where chemname=:chemname");
    q.SetParam(":chemname", std::string("O'Neil's \"salt\"; drop table chemicals"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field("mf"), "X");
    EXPECT_EQ(q.Field("cheminfo"), "");
    EXPECT_TRUE(q.IsNull("cheminfo") == false); // inserted as ''
    EXPECT_THROW(q.Field("nosuchcolumn"), DbError);

    // NULL reads as the empty text; a parameter that is not set is an error.
    test::Exec(*db, "insert into chemicals (chemname) values ('水')");
    // The parameter name works with or without its colon, and the statement set earlier is kept:
    // only the value changes before the next Open.
    q.SetParam("chemname", std::string("水"));
    q.Open();
    EXPECT_TRUE(q.IsNull("describe1"));
    EXPECT_EQ(q.Field("describe1"), "");
    Query unset(*db);
    unset.SetSql("select * from chemicals where chemname=:chemname");
    // SQLite itself treats an unbound parameter as NULL, which would quietly match no row; the
    // layer makes it an error.
    EXPECT_THROW(unset.Open(), DbError);
    // Names compare without case: "nacl" finds "NaCl"; "NACL" cannot be added.
    q.SetParam("chemname", std::string("nacl"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field("chemname"), "NaCl");
    try {
        test::AddChemical(*db, "NACL", "", "", "");
        FAIL() << "a second NaCl was added";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
    }
    // Widths are checked.
    EXPECT_THROW(test::Exec(*db, "insert into eleinfo (elenum, finder) values (1, :f)", "f", std::string(81, 'a')),
                 DbError);
    // One statement at a time.
    Query two(*db);
    // SQLite compiles only the first statement of a text and hands back the rest, so the second
    // has to be noticed by the layer. The count of 3 below (the O'Neil name, NaCl and 水) shows
    // that the delete did not run.
    two.SetSql("select 1; delete from chemicals");
    EXPECT_THROW(two.Open(), DbError);
    q.SetSql("select count(*) as n from chemicals");
    q.Open();
    EXPECT_EQ(q.Field("n"), "3");

    // A scan visits the rows one by one without keeping them, and may stop.
    q.SetSql("select * from chemicals order by rowid");
    std::vector<std::string> seen;
    q.ForEachRow([&] {
        seen.push_back(q.FieldRef("chemname") + "|" + q.FieldRef("describe1"));
        // True asks for the next row. After the first row the size is 1, so the scan goes on;
        // after the second it is 2, so it stops and 水 is not visited.
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"O'Neil's \"salt\"; drop table chemicals|", "NaCl|desc"}));
    EXPECT_FALSE(q.active());
    EXPECT_THROW(q.Field("chemname"), DbError);
}

TEST_F(DatabaseTest, TransactionGuardCommitsOrRollsBack)
{
    {
        TransactionGuard guard(*db);
        test::AddConcept(*db, "元素", "a");
        guard.Commit();
    }
    try {
        // The first insert succeeds and the second breaks uniqueness, so the guard is destroyed
        // without Commit and must take back 原子 too. One row is left; without the rollback there
        // would be two.
        TransactionGuard guard(*db);
        test::AddConcept(*db, "原子", "b");
        test::AddConcept(*db, "元素", "duplicate");
        guard.Commit();
    } catch (const DbError&) {
    }
    Query q(*db);
    q.SetSql("select conceptname from concepts");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field("conceptname"), "元素");
}

TEST_F(DatabaseTest, GetEleInfoNeedsRowsInBothTables)
{
    test::AddElement(*db, 12, "Mg", "镁", "24.31", "碱土金属");
    test::AddElement(*db, 13, "Al", "铝");
    test::AddEleInfo(*db, 12, "戴维", "1808年", "<b>轻</b>金属");
    test::Exec(*db, "update eleinfo set use=NULL where elenum=12");

    Query q(*db);
    EleInfo info;
    // A marker value: a failed lookup must leave the caller's record as it was.
    info.eletitle = "unchanged";
    EXPECT_FALSE(GetEleInfo(q, 13, info)); // no eleinfo row
    EXPECT_FALSE(GetEleInfo(q, 99, info));
    EXPECT_EQ(info.eletitle, "unchanged");
    ASSERT_TRUE(GetEleInfo(q, 12, info));
    EXPECT_EQ(info.elenum, 12);
    EXPECT_EQ(info.elesymbol, "Mg");
    EXPECT_EQ(info.eletitle, "镁");
    EXPECT_EQ(info.elewt, "24.31");
    EXPECT_EQ(info.eletype, "碱土金属");
    EXPECT_EQ(info.finder, "戴维");
    EXPECT_EQ(info.findtime, "1808年");
    EXPECT_EQ(info.describe1, "<b>轻</b>金属");
    EXPECT_EQ(info.use, "");
    // After a hit the query stays open on its row.
    EXPECT_TRUE(q.active());
}

TEST(DataModuleTexts, IdsAndDisplayTexts)
{
    // The width is a minimum: shorter numbers are filled with zeros on the left, while these nine
    // digits are not cut to eight.
    EXPECT_EQ(GetID(123456789, 8), "123456789");
    EXPECT_EQ(GetID(0, 8), "00000000");
    EXPECT_EQ(GetID(7, 8), "00000007");
    EXPECT_EQ(GetID(42, 0), "42");

    struct Case {
        const char* value;
        const char* table;
        const char* shown;
    } cases[] = {
        {"<Int;12>", "elements", "第12号元素"},
        {"<Int;12>", "chemicals", "12"},
        {"<String;氯化钠>", "chemicals", "氯化钠"},
        {"abc>", "chemicals", "abc"}, // no ";": all but the last character
        {"", "chemicals", ""},
        {";", "chemicals", ""},
    };
    // The shown text runs from after the ";" up to, but without, the last character: "<Int;12>"
    // gives "12>" and then "12". Only the elements table wraps it as 第12号元素.
    for (const Case& c : cases)
        EXPECT_EQ(LinkValueDisplayText(c.value, c.table), c.shown) << c.value << " " << c.table;
    LinkRec row;
    row.mastertable = "elements";
    row.mastervalue = ElementLinkValue(26);
    row.slavertable = "chemicals";
    row.slavervalue = ChemicalLinkValue("氧化铁");
    // Each side is formatted by its own table name, so 26 becomes an element text while the slave
    // side stays a plain name.
    EXPECT_EQ(linksmastervalueGetText(row), "第26号元素");
    EXPECT_EQ(linksslavervalueGetText(row), "氧化铁");
    EXPECT_EQ(ElementNumberText("12"), "第12号元素");
}

TEST(DataModuleTexts, NamesSortInPinyinOrderWithoutCase)
{
    std::vector<std::string> names = {"氯化钠", "zinc", "Argon", "氨气", "二氧化碳", "碳酸钙"};
    // The Chinese names follow their readings an, er, lü, tan. Sorting the UTF-8 bytes instead
    // would put 二氧化碳 before 氨气.
    SortNamesCp936(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Argon", "zinc", "氨气", "二氧化碳", "氯化钠", "碳酸钙"}));
}

TEST(DataModuleTexts, PasswordIsASetting)
{
    const SuiteSettings s = ParseSuiteSettings("factshelf_database_password = abcdefghij\n");
    EXPECT_EQ(s.factshelfDatabasePassword, "abcdefghij");
    EXPECT_TRUE(s.problems.empty());
    // Without the setting the password is simply empty.
    EXPECT_TRUE(ParseSuiteSettings("").factshelfDatabasePassword.empty());
}

} // namespace
