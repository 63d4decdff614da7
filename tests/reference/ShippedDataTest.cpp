// The reference database the build ships beside the program.
#include "platform/NumberText.h"
#include "platform/TextLines.h"
#include "reference/ReferenceTestKit.h"

#include <gtest/gtest.h>

#include <set>

using namespace tesmora;
using namespace tesmora::reference::db;

namespace {

class ShippedReferenceData : public ::testing::Test {
protected:
    void SetUp() override
    {
        copy_ = dir / "chems.qdx";
        std::filesystem::copy_file(test::ShippedDatabase(), copy_);
        db = Connection::OpenExisting(copy_);
    }
    int Count(const std::string& table)
    {
        Query q(*db);
        q.SetSql("select count(*) as n from " + table);
        q.Open();
        return std::stoi(q.Field("n"));
    }
    test::ScratchDir dir{"shipped"};
    std::string copy_;
    std::unique_ptr<Connection> db;
};

bool Cp936(const std::string& text)
{
    std::string bytes;
    return platform::Utf8ToCp936(text, bytes);
}

TEST_F(ShippedReferenceData, ElementsOneToOneHundredThree)
{
    const std::set<std::string> kinds = {"碱金属", "碱土金属", "主族金属", "非金属",  "卤族元素",
                                         "惰性气体", "过渡金属", "镧系金属", "锕系金属"};
    EXPECT_EQ(Count("elements"), 103);
    EXPECT_EQ(Count("eleinfo"), 103);
    Query q(*db);
    std::set<int> seen;
    for (int n = 1; n <= 103; ++n) {
        EleInfo info;
        ASSERT_TRUE(GetEleInfo(q, n, info)) << n;
        seen.insert(info.elenum);
        EXPECT_FALSE(info.elesymbol.empty()) << n;
        EXPECT_FALSE(info.eletitle.empty()) << n;
        EXPECT_TRUE(kinds.count(info.eletype)) << n << " " << info.eletype;
        EXPECT_FALSE(info.finder.empty()) << n;
        EXPECT_FALSE(info.findtime.empty()) << n;
        EXPECT_FALSE(info.describe1.empty()) << n;
        const std::string& wt = info.elewt;
        const bool bracketed = wt.size() > 2 && wt.front() == '[' && wt.back() == ']' &&
                               platform::ParseInt(wt.substr(1, wt.size() - 2)).has_value();
        EXPECT_TRUE(platform::ParseReal(wt).has_value() || bracketed) << n << " " << wt;
        for (const std::string* text : {&info.elesymbol, &info.eletitle, &info.finder, &info.findtime,
                                        &info.howtofind, &info.describe1, &info.source, &info.use, &info.excontent})
            EXPECT_TRUE(Cp936(*text)) << n;
    }
    EXPECT_EQ(seen.size(), 103u);
    // Spot checks; elements known since antiquity have "古代".
    EleInfo fe, h;
    GetEleInfo(q, 26, fe);
    GetEleInfo(q, 1, h);
    EXPECT_EQ(fe.elesymbol, "Fe");
    EXPECT_EQ(fe.eletitle, "铁");
    EXPECT_EQ(fe.findtime, "古代");
    EXPECT_EQ(fe.eletype, "过渡金属");
    EXPECT_EQ(h.elewt, "1.008");
    q.SetSql("select count(*) as n from eleinfo where howtofind<>'' and nameby<>'' and source<>'' and use<>'' "
             "and excontent<>''");
    q.Open();
    EXPECT_GE(std::stoi(q.Field("n")), 25) << "elements with all eight texts";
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
    links.SetSql("select * from linkslib");
    links.Open();
    ASSERT_GT(links.RecordCount(), 10);
    for (links.First(); !links.Eof(); links.Next()) {
        EXPECT_EQ(links.Field("mastertable"), "elements");
        end.SetSql("select * from elements where elenum=:n");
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
    EXPECT_EQ(q.Field("parentid"), "00000000");
    EXPECT_EQ(q.Field("titlename"), "我的资源");
    EXPECT_EQ(q.Field("restype"), "0");
}

} // namespace
