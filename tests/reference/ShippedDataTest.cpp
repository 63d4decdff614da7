// The reference database the build ships beside the program.
#include "platform/NumberText.h"
#include "platform/TextLines.h"
#include "reference/ReferenceTestKit.h"
#include "reference/db/SourceTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tesmora;
using namespace tesmora::reference::db;

namespace {

// Checks the database file that the build ships, and the help page of the source tree, against
// what is expected of their contents. The fixture copies the database into a scratch folder and
// opens the copy, so each of its tests starts from the shipped rows. The tests read through Query
// and GetEleInfo and compare with general rules, with single facts written in tables here, and
// with the CSV source files. Small helpers cut the electron count out of a description and tell
// whether code page 936 can hold a text.
class ShippedReferenceData : public ::testing::Test {
protected:
    void SetUp() override
    {
        copy_ = dir / "chems.qdx";
        std::filesystem::copy_file(test::ShippedDatabase(), copy_);
        db = Connection::OpenExisting(copy_);
    }
    // The table name is joined into the SQL because a parameter can stand only for a value. A
    // count returns one row even for an empty table, so the field can be read at once.
    int Count(const std::string& table)
    {
        Query q(*db);
        q.SetSql("select count(*) as n from " + table);
        q.Open();
        return std::stoi(q.Field("n"));
    }
    // Declared before db and so destroyed after it: the connection is closed before the folder
    // goes.
    test::ScratchDir dir{"shipped"};
    std::string copy_;
    std::unique_ptr<Connection> db;
};

bool Cp936(const std::string& text)
{
    std::string bytes;
    return platform::Utf8ToCp936(text, bytes);
}

// The text without the given names: the names of the newest elements are
// the only characters outside code page 936 that the texts may hold.
std::string WithoutNames(std::string text, const std::vector<std::string>& names)
{
    // Erasing pulls the rest of the text to the same position, so the search goes on from there
    // and not one further. Each name must have at least one character, since an empty one would be
    // found again without end.
    for (const std::string& name : names)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
            text.erase(at, name.size());
    return text;
}

// The electrons an opening counts: shell counts "2,8,1" or the numbers in
// the <sup> of a configuration, up to its short form.
int ElectronsOf(const std::string& configuration)
{
    int total = 0;
    if (configuration.find("<sup>") == std::string::npos) {
        // For "2,8,1" the loop reads 2, 8 and 1 at positions 0, 2 and 4 and the total is 11. stoi
        // reports how many characters it read, and one more skips the comma.
        for (size_t at = 0; at < configuration.size();) {
            size_t used = 0;
            total += std::stoi(configuration.substr(at), &used);
            at += used + 1;
        }
        return total;
    }
    // The short form repeats the outer electrons, so counting stops at the full-width parenthesis.
    // Without one, find gives npos and substr keeps the whole text. Iron adds 2, 2, 6, 2, 6, 6 and
    // 2 to get 26.
    const std::string full = configuration.substr(0, configuration.find("（"));
    for (size_t at = full.find("<sup>"); at != std::string::npos; at = full.find("<sup>", at + 1))
        total += std::stoi(full.substr(at + 5));
    return total;
}

TEST_F(ShippedReferenceData, AllElementsWithEverySection)
{
    const std::set<std::string> kinds = {"碱金属", "碱土金属", "主族金属", "非金属",  "卤族元素",
                                         "惰性气体", "过渡金属", "镧系金属", "锕系金属"};
    EXPECT_EQ(Count("elements"), 118);
    EXPECT_EQ(Count("eleinfo"), 118);
    Query q(*db);
    std::vector<std::string> names;
    // The names are collected before the loop over the elements, because GetEleInfo is handed the
    // same query.
    q.SetSql("select eletitle from elements");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        names.push_back(q.Field("eletitle"));
    std::set<int> seen;
    for (int n = 1; n <= 118; ++n) {
        EleInfo info;
        ASSERT_TRUE(GetEleInfo(q, n, info)) << n;
        // Gathers the numbers that come back, so that the size of 118 checked after the loop
        // proves no number was returned twice.
        seen.insert(info.elenum);
        EXPECT_FALSE(info.elesymbol.empty()) << n;
        EXPECT_FALSE(info.eletitle.empty()) << n;
        EXPECT_TRUE(kinds.count(info.eletype)) << n << " " << info.eletype;
        EXPECT_FALSE(info.finder.empty()) << n;
        EXPECT_FALSE(info.findtime.empty()) << n;
        // No section of a page stays empty.
        const std::pair<const char*, const std::string*> sections[] = {
            {"发现过程", &info.howtofind}, {"元素描述", &info.describe1}, {"元素来源", &info.source},
            {"元素用途", &info.use},       {"元素辅助资料", &info.excontent}};
        for (const auto& [section, text] : sections)
            EXPECT_FALSE(text->empty()) << n << " " << info.eletitle << ": " << section;
        const std::string& wt = info.elewt;
        // A mass number stands in brackets, such as [267], and must be a whole number. The length
        // test comes first, so the text inside has at least one character.
        const bool bracketed = wt.size() > 2 && wt.front() == '[' && wt.back() == ']' &&
                               platform::ParseInt(wt.substr(1, wt.size() - 2)).has_value();
        EXPECT_TRUE(platform::ParseReal(wt).has_value() || bracketed) << n << " " << wt;
        // The names of all elements are taken out, not only this one's, since a text may mention
        // another element.
        for (const std::string* text : {&info.elesymbol, &info.eletitle, &info.finder, &info.findtime,
                                        &info.howtofind, &info.describe1, &info.source, &info.use, &info.excontent})
            EXPECT_TRUE(Cp936(WithoutNames(*text, names))) << n << " " << *text;
        // The description opens with the place, the electrons of all shells
        // and the state at room temperature.
        const std::string& d = info.describe1;
        EXPECT_EQ(d.rfind("位置：第", 0), 0u) << n << " " << d;
        // The description has an earlier colon after its first label, so the search starts at the
        // electron label. The colon is not searched as part of that label, because from element
        // 104 on the words for a prediction stand between the two.
        const size_t colon = d.find("：", d.find("核外电子排布"));
        const size_t end = d.find("；常温下的状态：");
        ASSERT_TRUE(colon != std::string::npos && end != std::string::npos && colon < end) << n << " " << d;
        // The colon is one character but three bytes in UTF-8, which is the 3 taken off the
        // length.
        const std::string configuration = d.substr(colon + std::string("：").size(), end - colon - 3);
        EXPECT_EQ(ElectronsOf(configuration), n) << n << " " << configuration;
        // The marker must stand before the state for elements from 104 on and for no others. When
        // it is missing, find gives npos, which is never less than end.
        EXPECT_EQ(d.find("理论预测") < end, n >= 104) << n << " " << d;
    }
    EXPECT_EQ(seen.size(), 118u);

    // Openings of each kind, and the configurations that break the filling order.
    struct Opening {
        int n;
        const char* begins;
    };
    // Each text is a beginning, compared only at position 0, so an entry may stop before the
    // description does. Hydrogen and lead give counts per shell, iron its subshells with a short
    // form.
    const Opening openings[] = {
        {1, "位置：第1周期第ⅠA族；核外电子排布：1；常温下的状态：气态。"},
        {11, "位置：第3周期第ⅠA族；核外电子排布：2,8,1；常温下的状态：固态。"},
        {18, "位置：第3周期0族；核外电子排布：2,8,8；常温下的状态：气态。"},
        {35, "位置：第4周期第ⅦA族；核外电子排布：2,8,18,7；常温下的状态：液态。"},
        {26, "位置：第4周期第Ⅷ族；核外电子排布：1s<sup>2</sup>2s<sup>2</sup>2p<sup>6</sup>3s<sup>2</sup>3p<sup>6</sup>"
             "3d<sup>6</sup>4s<sup>2</sup>（简写为[Ar]3d<sup>6</sup>4s<sup>2</sup>）；常温下的状态：固态。"},
        {80, "位置：第6周期第ⅡB族；"},
        {57, "位置：第6周期第ⅢB族（镧系）；"},
        {89, "位置：第7周期第ⅢB族（锕系）；"},
        {82, "位置：第6周期第ⅣA族；核外电子排布：2,8,18,32,18,4；"},
        {104, "位置：第7周期第ⅣB族；核外电子排布（理论预测）："},
        {118, "位置：第7周期0族；核外电子排布（理论预测）：2,8,18,32,32,18,8；常温下的状态：未知"},
    };
    for (const Opening& o : openings) {
        EleInfo info;
        GetEleInfo(q, o.n, info);
        EXPECT_EQ(info.describe1.rfind(o.begins, 0), 0u) << o.n << " " << info.describe1;
    }
    // In the regular order chromium would have four 3d and two 4s electrons; the table asks for
    // five and one. The closing parenthesis in the entry for 46 makes sure that nothing follows
    // its 4d electrons.
    const std::pair<int, const char*> exceptions[] = {
        {24, "[Ar]3d<sup>5</sup>4s<sup>1</sup>"},   {29, "[Ar]3d<sup>10</sup>4s<sup>1</sup>"},
        {41, "[Kr]4d<sup>4</sup>5s<sup>1</sup>"},   {42, "[Kr]4d<sup>5</sup>5s<sup>1</sup>"},
        {44, "[Kr]4d<sup>7</sup>5s<sup>1</sup>"},   {45, "[Kr]4d<sup>8</sup>5s<sup>1</sup>"},
        {46, "[Kr]4d<sup>10</sup>）"},              {47, "[Kr]4d<sup>10</sup>5s<sup>1</sup>"},
        {57, "[Xe]5d<sup>1</sup>6s<sup>2</sup>"},   {58, "[Xe]4f<sup>1</sup>5d<sup>1</sup>6s<sup>2</sup>"},
        {64, "[Xe]4f<sup>7</sup>5d<sup>1</sup>6s<sup>2</sup>"},
        {78, "[Xe]4f<sup>14</sup>5d<sup>9</sup>6s<sup>1</sup>"},
        {79, "[Xe]4f<sup>14</sup>5d<sup>10</sup>6s<sup>1</sup>"},
        {89, "[Rn]6d<sup>1</sup>7s<sup>2</sup>"},   {90, "[Rn]6d<sup>2</sup>7s<sup>2</sup>"},
        {91, "[Rn]5f<sup>2</sup>6d<sup>1</sup>7s<sup>2</sup>"},
        {92, "[Rn]5f<sup>3</sup>6d<sup>1</sup>7s<sup>2</sup>"},
        {93, "[Rn]5f<sup>4</sup>6d<sup>1</sup>7s<sup>2</sup>"},
        {96, "[Rn]5f<sup>7</sup>6d<sup>1</sup>7s<sup>2</sup>"},
        {103, "[Rn]5f<sup>14</sup>7s<sup>2</sup>7p<sup>1</sup>"},
    };
    for (const auto& [n, shortForm] : exceptions) {
        EleInfo info;
        GetEleInfo(q, n, info);
        EXPECT_NE(info.describe1.find(std::string("简写为") + shortForm), std::string::npos)
            << n << " " << info.describe1;
    }

    // Period 7 past the actinides, and masses as they stand today (mass
    // numbers of the longest-lived isotope in brackets).
    struct Row {
        int n;
        const char *symbol, *name, *weight, *kind, *year;
    };
    const Row rows[] = {
        {104, "Rf", "\U0002CB3B", "[267]", "过渡金属", "1964"}, {105, "Db", "\U0002CB4A", "[268]", "过渡金属", "1968"},
        {106, "Sg", "\U0002CB73", "[269]", "过渡金属", "1974"}, {107, "Bh", "\U0002CB5B", "[270]", "过渡金属", "1981"},
        {108, "Hs", "\U0002CB76", "[269]", "过渡金属", "1984"}, {109, "Mt", "\u9FCF", "[278]", "过渡金属", "1982"},
        {110, "Ds", "\U0002B7FC", "[281]", "过渡金属", "1994"}, {111, "Rg", "\U0002CB2D", "[282]", "过渡金属", "1994"},
        {112, "Cn", "\u9FD4", "[285]", "过渡金属", "1996"},     {113, "Nh", "\u9FED", "[286]", "主族金属", "2004"},
        {114, "Fl", "\U0002B4E7", "[289]", "主族金属", "1998"}, {115, "Mc", "\u9546", "[290]", "主族金属", "2003"},
        {116, "Lv", "\U0002B7F7", "[293]", "主族金属", "2000"}, {117, "Ts", "\u9FEC", "[294]", "卤族元素", "2010"},
        {118, "Og", "\u9FEB", "[294]", "惰性气体", "2002"},
        {34, "Se", "硒", "78.97", "非金属", ""},                 {42, "Mo", "钼", "95.95", "过渡金属", ""},
        {70, "Yb", "镱", "173.0", "镧系金属", ""},               {43, "Tc", "锝", "[97]", "过渡金属", ""},
        {103, "Lr", "铹", "[266]", "锕系金属", ""},
    };
    for (const Row& r : rows) {
        EleInfo info;
        ASSERT_TRUE(GetEleInfo(q, r.n, info)) << r.n;
        EXPECT_EQ(info.elesymbol, r.symbol) << r.n;
        EXPECT_EQ(info.eletitle, r.name) << r.n;
        EXPECT_EQ(info.elewt, r.weight) << r.n;
        EXPECT_EQ(info.eletype, r.kind) << r.n;
        // An empty year is found at position 0 of every text, so rows without a year pass this
        // check.
        EXPECT_EQ(info.findtime.rfind(r.year, 0), 0u) << r.n << " " << info.findtime;
        if (r.n >= 104)
            EXPECT_NE(info.describe1.find(r.name), std::string::npos) << r.n;
    }
    // Spot checks; elements known since antiquity have "古代".
    EleInfo fe, h;
    GetEleInfo(q, 26, fe);
    GetEleInfo(q, 1, h);
    EXPECT_EQ(fe.elesymbol, "Fe");
    EXPECT_EQ(fe.eletitle, "铁");
    EXPECT_EQ(fe.findtime, "古代");
    EXPECT_EQ(fe.eletype, "过渡金属");
    EXPECT_EQ(h.elewt, "1.008");
}

TEST_F(ShippedReferenceData, ChemicalNamesFormulasAndPeople)
{
    // Returns the first column of the first row. The marker for no row differs from the empty
    // string, so a missing record can be told from an empty column. The SQL passed in must name
    // its parameter k.
    const auto value = [&](const std::string& sql, const std::string& key) {
        Query q(*db);
        q.SetSql(sql);
        q.SetParam("k", key);
        q.Open();
        return q.RecordCount() < 1 ? std::string("<none>") : q.Field(q.columnNames().front());
    };
    struct Case {
        const char* sql;
        const char* key;
        const char* expected;
    };
    // The row that expects no result checks that the compound is stored under its systematic name,
    // with 明矾 only as its popular name.
    const Case cases[] = {
        // The anhydrous salt with the hydrate's popular name, as 硫酸铜 has.
        {"select mf from chemicals where chemname=:k", "硫酸亚铁", "FeSO<sub>4</sub>"},
        {"select popularname from chemicals where chemname=:k", "硫酸亚铁", "绿矾（FeSO<sub>4</sub>·7H<sub>2</sub>O）"},
        {"select popularname from chemicals where chemname=:k", "十二水合硫酸铝钾", "明矾"},
        {"select mf from chemicals where chemname=:k", "十二水合硫酸铝钾",
         "KAl(SO<sub>4</sub>)<sub>2</sub>·12H<sub>2</sub>O"},
        {"select chemname from chemicals where chemname=:k", "明矾", "<none>"},
        {"select popularname from chemicals where chemname=:k", "氯化铵", "硇砂"},
        {"select flname from chemics where chemicname=:k", "贝采利乌斯", "Jöns Jacob Berzelius"},
        {"select flname from chemics where chemicname=:k", "维勒", "Friedrich Wöhler"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.sql, c.key), c.expected) << c.sql << " " << c.key;
    // Mendeleev ordered the elements by relative atomic mass; the atomic
    // number came with Moseley in 1913.
    const std::string law = value("select conceptcontent from concepts where conceptname=:k", "元素周期律");
    for (const char* part : {"门捷列夫", "相对原子质量", "1913年", "莫塞莱", "原子序数"})
        EXPECT_NE(law.find(part), std::string::npos) << part;
    EXPECT_LT(law.find("相对原子质量"), law.find("莫塞莱"));
}

TEST_F(ShippedReferenceData, ChemicalsConceptsChemistsAndLinks)
{
    EXPECT_GE(Count("chemicals"), 60);
    EXPECT_GE(Count("concepts"), 30);
    EXPECT_GE(Count("chemics"), 15);
    Query q(*db);
    q.SetSql("select * from chemicals");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_FALSE(q.Field("describe1").empty()) << q.Field("chemname");
        EXPECT_FALSE(q.Field("cheminfo").empty()) << q.Field("chemname");
        EXPECT_TRUE(Cp936(q.Field("chemname") + q.Field("mf") + q.Field("describe1") + q.Field("popularname")));
    }
    // Every link joins an element that exists to a chemical that exists, and
    // every "link:" anchor in the element texts names a link.
    Query links(*db), end(*db);
    // One query walks the links while the other looks up both ends of each link; running the
    // lookups on the first would replace the rows being walked.
    links.SetSql("select * from linkslib");
    links.Open();
    ASSERT_GT(links.RecordCount(), 10);
    for (links.First(); !links.Eof(); links.Next()) {
        EXPECT_EQ(links.Field("mastertable"), "elements");
        end.SetSql("select * from elements where elenum=:n");
        // The stored value goes through LinkValueDisplayText before it is compared, and the number
        // is passed as an integer. stoi throws if what comes out does not begin with a number.
        end.SetParam("n", int64_t{std::stoi(LinkValueDisplayText(links.Field("mastervalue"), "chemicals"))});
        end.Open();
        EXPECT_EQ(end.RecordCount(), 1) << links.Field("mastervalue");
        EXPECT_EQ(links.Field("slavertable"), "chemicals");
        EXPECT_EQ(links.Field("slaverfield"), "chemname");
        end.SetSql("select * from chemicals where chemname=:n");
        end.SetParam("n", LinkValueDisplayText(links.Field("slavervalue"), "chemicals"));
        end.Open();
        EXPECT_EQ(end.RecordCount(), 1) << links.Field("slavervalue");
    }
    q.SetSql("select excontent from eleinfo where excontent like '%link:%'");
    q.Open();
    EXPECT_GE(q.RecordCount(), 10);
    for (q.First(); !q.Eof(); q.Next()) {
        std::string text = q.Field("excontent");
        for (size_t at = text.find("link:"); at != std::string::npos; at = text.find("link:", at + 1)) {
            // The id starts five bytes on, after the text link: itself, and stoi stops at the
            // first character that is no digit. The text link:12 followed by a quote gives 12.
            const int id = std::stoi(text.substr(at + 5));
            LinkRec rec;
            EXPECT_TRUE(GetLinkRecord(*db, id, rec)) << id;
        }
    }
    // The resource library's counter and root.
    q.SetSql("select * from idlib where idname=:n");
    q.SetParam("n", std::string("diyid"));
    q.Open();
    EXPECT_EQ(q.Field("idvalue"), "00000001");
    q.SetSql("select * from resdiy");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field("resid"), "00000000");
    // The root is its own parent, so code that climbs by parentid must stop at it.
    EXPECT_EQ(q.Field("parentid"), "00000000");
    EXPECT_EQ(q.Field("titlename"), "我的资源");
    EXPECT_EQ(q.Field("restype"), "0");
}

// The CSV files under data/factshelf/source are the one place the shipped
// texts are kept: the database the build ships holds every row of them as
// it stands, and nothing else.
TEST_F(ShippedReferenceData, HoldsTheSourceTablesAsTheyStand)
{
    for (const SourceTable& t : kSourceTables) {
        // The first line holds the column names, and its first column is the key by which rows are
        // looked up. The database columns must have the same names, as the header is used to read
        // them.
        const auto rows = ReadCsvFile(test::SourceDir() + "/data/factshelf/source/" + t.file);
        ASSERT_GT(rows.size(), 1u) << t.file;
        const std::vector<std::string>& header = rows.front();
        // Equal counts and one match for every source row together show that the table holds no
        // further rows.
        EXPECT_EQ(Count(t.table), static_cast<int>(rows.size() - 1)) << t.file;
        Query q(*db);
        q.SetSql(std::string("select * from ") + t.table + " where " + header[0] + "=:k");
        for (size_t r = 1; r < rows.size(); ++r) {
            q.SetParam("k", rows[r][0]);
            q.Open();
            ASSERT_EQ(q.RecordCount(), 1) << t.file << " " << rows[r][0];
            // Starts at 1 because column 0 found the row. Each line needs as many fields as the
            // header, since they are read by its index.
            for (size_t c = 1; c < header.size(); ++c)
                EXPECT_EQ(q.Field(header[c]), rows[r][c]) << t.file << " " << rows[r][0] << " " << header[c];
        }
    }
}

// Each element's texts are its own, and the facts that went out of date
// are put right.
TEST_F(ShippedReferenceData, ElementTextsAreEachElementsOwn)
{
    const char* const fields[] = {"howtofind", "nameby", "describe1", "source", "use", "excontent"};
    Query q(*db);
    q.SetSql("select * from eleinfo order by elenum");
    q.Open();
    std::map<std::string, std::map<std::string, std::string>> seen; // field -> text -> element
    std::map<int, std::map<std::string, std::string>> texts;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string n = q.Field("elenum");
        for (const char* f : fields) {
            const std::string text = q.Field(f);
            texts[std::stoi(n)][f] = text;
            // emplace keeps the older entry when the text is already there, so the message can
            // name the element that had it first. Empty texts count like others: two elements
            // without one would fail.
            const auto [at, fresh] = seen[f].emplace(text, n);
            EXPECT_TRUE(fresh) << f << " of " << n << " is that of " << at->second << ": " << text;
        }
    }
    ASSERT_EQ(texts.size(), 118u);
    struct Fact {
        int n;
        const char* field;
        const char* present; // "" none
        const char* absent;  // "" none
    };
    // A row can demand one text, forbid another, or both, in the same field. For 104, for example,
    // one wording must be there and the other must not.
    const Fact facts[] = {
        {104, "describe1", "锕系之后的第一个过渡元素", "第7周期的第一个过渡元素"},
        {107, "excontent", "铅、铋这类很重而又稳定的原子核", "较轻的稳定原子核"},
        {115, "describe1", "2024年", "还没有做过化学实验"},
        {115, "describe1", "不如同族的铋活泼", ""},
        {118, "describe1", "原子序数最大的元素", "相对原子质量最大"},
        {56, "howtofind", "舍勒在研究软锰矿时", "在重晶石中发现"},
        {56, "howtofind", "重晶石就是这种“土”的硫酸盐", ""},
        // Lanthanum's description tells what it is; its uses stay under uses.
        {57, "describe1", "", "镧镍合金"},
        {57, "describe1", "", "光学玻璃"},
        {57, "use", "镧镍合金", ""},
        // The fuller name origins that had been left out.
        {28, "nameby", "捣乱的小鬼", ""},
        {74, "nameby", "像狼一样", ""},
        {78, "nameby", "白金", ""},
        {36, "nameby", "液态空气", ""},
        {57, "nameby", "铈土", ""},
    };
    for (const Fact& f : facts) {
        const std::string& text = texts[f.n][f.field];
        // The first character tells an empty text from a set one. An empty string is found in any
        // text, so without such a test the absent check would fail for each row that leaves it
        // out.
        if (*f.present)
            EXPECT_NE(text.find(f.present), std::string::npos) << f.n << " " << f.field << ": " << text;
        if (*f.absent)
            EXPECT_EQ(text.find(f.absent), std::string::npos) << f.n << " " << f.field << ": " << text;
    }
}

// A toxic or corrosive chemical says so in the texts its pages show: the
// description on its own page and the information on the page a link opens.
TEST_F(ShippedReferenceData, HazardsStandOnTheChemicalsPages)
{
    std::map<std::string, std::pair<std::string, std::string>> chemicals; // name -> cheminfo, describe1
    Query q(*db);
    q.SetSql("select * from chemicals");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        chemicals[q.Field("chemname")] = {q.Field("cheminfo"), q.Field("describe1")};
    const auto shows = [&](const std::string& text, const char* hazard) { return text.find(hazard) != std::string::npos; };
    const std::pair<const char*, std::vector<const char*>> hazards[] = {
        {"毒", {"苯", "二氧化氮", "二氧化硫", "硫化氢", "氯气", "一氧化氮", "一氧化碳", "甲醇", "氯化钡", "氧化汞"}},
        {"腐蚀", {"氢氧化钠", "硫酸", "硝酸", "盐酸", "磷酸", "乙酸", "硝酸银", "过氧化钠", "过氧化氢", "次氯酸钠",
                  "氧化钙", "氢氧化钙"}},
    };
    for (const auto& [hazard, names] : hazards)
        for (const char* name : names) {
            // Comes before the lookups because operator[] on a map adds an empty entry for an
            // unknown name, and the failure would then look like a missing hazard word.
            ASSERT_TRUE(chemicals.count(name)) << name;
            EXPECT_TRUE(shows(chemicals[name].first, hazard)) << name << " " << hazard;
            EXPECT_TRUE(shows(chemicals[name].second, hazard)) << name << " " << hazard;
        }
    // What the information says of a hazard, the description says too.
    for (const auto& [name, texts] : chemicals)
        for (const char* hazard : {"毒", "腐蚀"})
            if (shows(texts.first, hazard))
                EXPECT_TRUE(shows(texts.second, hazard)) << name << " " << hazard;
}

// The help page names the elements the program holds and exports.
TEST(ShippedHelpPage, CountsEveryElement)
{
    // Read from the source tree and compared as bytes, so the page has to be in the same encoding
    // as the texts searched for here.
    const std::string page = test::ReadBytes(test::SourceDir() + "/data/factshelf/使用说明/index.htm");
    EXPECT_NE(page.find("第1至118号元素"), std::string::npos);
    EXPECT_NE(page.find("118个元素的页面"), std::string::npos);
    // Looks at the whole page, so the digits 103 may not turn up there for any other reason
    // either.
    EXPECT_EQ(page.find("103"), std::string::npos);
}

} // namespace
