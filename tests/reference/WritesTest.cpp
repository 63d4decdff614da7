// What factshelf writes, without windows: the field editors and the element
// editor, the data entry of element texts and chemicals, links and the link
// manager, the resource library, and two programs writing one file.
#include "platform/FileWrite.h"
#include "platform/Messages.h"
#include "reference/Controllers.h"
#include "reference/DataEntry.h"
#include "reference/FieldEditors.h"
#include "reference/ReferenceTestKit.h"
#include "reference/ResourceLibrary.h"
#include "reference/Writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include <sys/stat.h>

using namespace tesmora;
using namespace tesmora::reference;
using tesmora::test::ScratchDir;

namespace {

struct FakeDocument : EditorDocument {
    std::string body;
    void PutBodyInnerHtml(const std::string& html) override { body = html; }
    std::string BodyInnerHtml() const override { return body; }
};

// The first column of the first row ("<null>" for NULL, "<none>" without a row).
std::string Value(db::Connection& db, const std::string& sql, const std::string& name = {}, const std::string& value = {})
{
    db::Query q(db);
    q.SetSql(sql);
    if (!name.empty())
        q.SetParam(name, value);
    q.Open();
    if (q.RecordCount() < 1)
        return "<none>";
    const std::string column = q.columnNames().front();
    return q.IsNull(column) ? "<null>" : q.Field(column);
}

int Count(db::Connection& db, const std::string& table)
{
    return std::stoi(Value(db, "select count(*) from " + table));
}

class WritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::AddChemical(*db, "NaCl", "NaCl", "食盐", "白色晶体");
        test::Exec(*db, "insert into chemicals (chemname, mf, describe1) values ('氯化钾', 'KCl', '<b>钾盐</b>')");
        test::AddChemical(*db, "氧化铁", "Fe<sub>2</sub>O<sub>3</sub>", "铁红", "红棕色粉末");
    }
    std::vector<std::string> Texts() const { return sink.texts(); }

    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    ScratchDir dir{"refwrite"};
    std::unique_ptr<db::Connection> db = test::MakeFixtureDatabase(dir / "chems.qdx");
    FakeDocument doc;
};

TEST_F(WritesTest, FieldEditorLoadsOnlyOnAClickAndNarrowsOnlyOnTyping)
{
    FieldEditorModel ed(EditorKind::Chemicals);
    ed.FillNameList(*db, "");
    ASSERT_EQ(ed.items, (std::vector<std::string>{"NaCl", "氯化钾", "氧化铁"}));
    // Typing narrows the list and loads nothing; "%" and "_" are matched as
    // typed.
    doc.body = "未动";
    ed.fieldIndex = 2;
    ed.Edit1Change(*db, "%化");
    EXPECT_TRUE(ed.items.empty());
    ed.Edit1Change(*db, "氯_钾");
    EXPECT_TRUE(ed.items.empty());
    ed.Edit1Change(*db, "氯化");
    EXPECT_EQ(ed.items, std::vector<std::string>{"氯化钾"});
    EXPECT_EQ(doc.body, "未动");
    // A click puts the name into the box without narrowing, and loads.
    ed.FillNameList(*db, "");
    ed.ListBox1Click(*db, doc, 1);
    EXPECT_EQ(ed.edit1, "氯化钾");
    EXPECT_EQ(ed.items.size(), 3u);
    EXPECT_TRUE(ed.FilterEnabled);
    EXPECT_EQ(doc.body, "<b>钾盐</b>");
    // A stored NULL loads as an empty document; other fields by their item.
    ed.ListBox2Click(*db, doc, 1);
    EXPECT_EQ(doc.body, "");
    ed.ListBox2Click(*db, doc, 0);
    EXPECT_EQ(doc.body, "KCl");
    // Without a selected field nothing loads or saves.
    ed.fieldIndex = -1;
    doc.body = "改动";
    ed.LoadFieldValue(*db, doc);
    EXPECT_EQ(doc.body, "改动");
    EXPECT_FALSE(ed.Save(*db, doc));
    // An empty name list clears the editor at the next load.
    ed.fieldIndex = 0;
    ed.Edit1Change(*db, "不存在");
    ed.LoadFieldValue(*db, doc);
    EXPECT_EQ(doc.body, "");
    // A failing load does not leave the editor locked.
    ed.Edit1Change(*db, "");
    test::Exec(*db, "alter table chemicals rename to chemicals_away");
    EXPECT_THROW(ed.LoadFieldValue(*db, doc), db::DbError);
    EXPECT_FALSE(ed.Loading);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(WritesTest, FieldEditorSavesByUpdateOrInsert)
{
    FieldEditorModel ed(EditorKind::Chemicals);
    // Another letter case is the same chemical: the save updates.
    ed.Edit1Change(*db, "nacl");
    ed.fieldIndex = 2;
    doc.body = "<b>无色</b>晶体";
    EXPECT_TRUE(ed.Save(*db, doc));
    EXPECT_EQ(Value(*db, "select describe1 from chemicals where chemname='NaCl'"), "<b>无色</b>晶体");
    EXPECT_EQ(Count(*db, "chemicals"), 3);
    // A new name inserts the name and that one column; the list then shows
    // the names that begin with it.
    ed.Edit1Change(*db, "硫酸铜");
    ed.fieldIndex = 0;
    doc.body = "CuSO<sub>4</sub>";
    EXPECT_TRUE(ed.Save(*db, doc));
    EXPECT_EQ(ed.items, std::vector<std::string>{"硫酸铜"});
    for (const auto& [column, value] : std::vector<std::pair<std::string, std::string>>{
             {"mf", "CuSO<sub>4</sub>"}, {"popularname", "<null>"}, {"describe1", "<null>"}, {"cheminfo", "<null>"}})
        EXPECT_EQ(Value(*db, "select " + column + " from chemicals where chemname='硫酸铜'"), value) << column;
    // Typing another record's name and saving writes into that record.
    ed.Edit1Change(*db, "氧化铁");
    doc.body = "Fe2O3";
    EXPECT_TRUE(ed.Save(*db, doc));
    EXPECT_EQ(Value(*db, "select mf from chemicals where chemname='氧化铁'"), "Fe2O3");
    // The concepts editor always edits the definition.
    FieldEditorModel concepts(EditorKind::Concepts);
    concepts.Edit1Change(*db, "化合价");
    doc.body = "元素<i>化合</i>的能力";
    EXPECT_TRUE(concepts.Save(*db, doc));
    EXPECT_EQ(Value(*db, "select conceptcontent from concepts where conceptname='化合价'"), "元素<i>化合</i>的能力");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(WritesTest, OverLongAndUnwritableTextsAreRefusedBeforeWriting)
{
    FieldEditorModel chemists(EditorKind::Chemists);
    chemists.Edit1Change(*db, "拉瓦锡");
    chemists.fieldIndex = 0;
    doc.body = std::string(256, 'x');
    EXPECT_FALSE(chemists.Save(*db, doc));
    EXPECT_NE(sink.entries.back().text.find("“化学家外文名”最多可以有255个字符"), std::string::npos);
    FieldEditorModel ed(EditorKind::Chemicals);
    ed.fieldIndex = 2;
    doc.body = "短";
    std::string name;
    for (int i = 0; i < 41; ++i)
        name += "氯";
    ed.Edit1Change(*db, name);
    EXPECT_FALSE(ed.Save(*db, doc));
    EXPECT_NE(sink.entries.back().text.find("“药品名称”最多可以有80个字节"), std::string::npos);
    EXPECT_EQ(Count(*db, "chemics"), 0);
    EXPECT_EQ(Value(*db, "select describe1 from chemicals where chemname='NaCl'"), "白色晶体");
    // A name must be code page 936 text; a text that is not UTF-8 is refused.
    ed.Edit1Change(*db, "笑\xF0\x9F\x98\x80");
    EXPECT_FALSE(ed.Save(*db, doc));
    EXPECT_NE(sink.entries.back().text.find("\xF0\x9F\x98\x80"), std::string::npos);
    ed.Edit1Change(*db, "NaCl");
    doc.body = "<b>\xFF</b>";
    EXPECT_FALSE(ed.Save(*db, doc));
    EXPECT_EQ(Value(*db, "select describe1 from chemicals where chemname='NaCl'"), "白色晶体");
    EXPECT_EQ(Count(*db, "chemicals"), 3);
}

// Characters that code page 936 cannot hold, inside and outside the Basic
// Multilingual Plane, are stored as character references and come back as
// themselves; the other characters stay as they are.
TEST_F(WritesTest, EditorsStoreCharactersBeyondCodePage936AsReferences)
{
    FieldEditorModel ed(EditorKind::Chemicals);
    ed.Edit1Change(*db, "NaCl");
    ed.fieldIndex = 2;
    doc.body = "<b>𫓧</b>笑\xF0\x9F\x98\x80 <a href=\"x\xF0\x9F\x98\x80\">€</a>";
    ASSERT_TRUE(ed.Save(*db, doc)) << sink.texts().back();
    EXPECT_EQ(Value(*db, "select describe1 from chemicals where chemname='NaCl'"),
              "<b>&#177383;</b>笑&#128512; <a href=\"x&#128512;\">€</a>");
    EleModiModel ele;
    test::AddElement(*db, 1, "H", "氢");
    test::Exec(*db, "insert into eleinfo (elenum) values (1)");
    ele.fieldIndex = 0;
    ele.EditElement(*db, doc, 1);
    doc.body = "\xF0\xA0\x80\x80";
    ASSERT_TRUE(ele.Save(*db, doc));
    EXPECT_EQ(Value(*db, "select finder from eleinfo where elenum=1"), "&#131072;");
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(WritesTest, ElementEditorUpdatesTheElementShown)
{
    test::AddElement(*db, 8, "O", "氧");
    test::AddElement(*db, 9, "F", "氟");
    test::AddElement(*db, 26, "Fe", "铁");
    test::AddEleInfo(*db, 8, "舍勒", "1774年", "无色气体");
    test::AddEleInfo(*db, 26, "古代已知", "古代", "银白色金属");
    EleModiModel ed;
    // Before an element was given, the field list and the save do nothing.
    ed.fieldIndex = 4;
    ed.LoadSelectedField(*db, doc);
    EXPECT_FALSE(ed.Save(*db, doc));
    EXPECT_EQ(doc.body, "");
    ed.fieldIndex = -1;
    ed.EditElement(*db, doc, 8);
    EXPECT_EQ(ed.header, "第8号元素氧");
    EXPECT_EQ(doc.body, "");
    ed.fieldIndex = 6;
    ed.LoadSelectedField(*db, doc);
    doc.body = "<u>助燃</u>";
    EXPECT_TRUE(ed.Save(*db, doc));
    EXPECT_EQ(ElementUpdateSql("use"), "update eleinfo\n set use=:use\n where elenum=:elenum");
    EXPECT_EQ(Value(*db, "select use from eleinfo where elenum=8"), "<u>助燃</u>");
    // The element already edited is not loaded again: the edit stays.
    doc.body = "未保存的修改";
    ed.EditElement(*db, doc, 8);
    EXPECT_EQ(doc.body, "未保存的修改");
    // Stepping changes the header and loads the same field of the new one.
    ed.fieldIndex = 4;
    ed.EditElement(*db, doc, 26);
    EXPECT_EQ(ed.header, "第26号元素铁");
    EXPECT_EQ(doc.body, "银白色金属");
    // The short columns keep their widths.
    ed.fieldIndex = 0;
    doc.body = std::string(81, 'a');
    EXPECT_FALSE(ed.Save(*db, doc));
    EXPECT_EQ(Value(*db, "select finder from eleinfo where elenum=26"), "古代已知");
    // An element without texts: nothing is written, and the user is told.
    ed.EditElement(*db, doc, 9);
    EXPECT_EQ(ed.header, "第9号元素"); // no texts: no name either
    doc.body = "萤石";
    EXPECT_FALSE(ed.Save(*db, doc));
    EXPECT_NE(sink.entries.back().text.find("第9号元素还没有资料记录"), std::string::npos);
}

TEST_F(WritesTest, ElementEntryStoresAndAdvances)
{
    test::AddElement(*db, 2, "He", "氦");
    test::AddElement(*db, 1, "H", "氢");
    test::AddElement(*db, 3, "Li", "锂");
    test::AddEleInfo(*db, 1, "卡文迪许", "1766年", "最轻的气体");
    EleInfoEntryModel e;
    e.ResetElementEntry(*db);
    ASSERT_EQ(e.items, (std::vector<std::string>{"1;氢", "2;氦", "3;锂"}));
    EXPECT_EQ(e.Button1Click(*db), StoreResult::Refused);
    EXPECT_EQ(Texts(), std::vector<std::string>{"请先选择一个元素！"});
    e.itemIndex = 0;
    e.ComboBox1Change(*db);
    EXPECT_EQ(e.caption, "修改");
    EXPECT_EQ(e.Edit1, "卡文迪许");
    EXPECT_EQ(e.Memo4, "最轻的气体");
    // An over-long discoverer is refused; nothing moves.
    e.Edit1 = std::string(81, 'c');
    EXPECT_EQ(e.Button1Click(*db), StoreResult::Failed);
    EXPECT_EQ(e.itemIndex, 0);
    EXPECT_EQ(Value(*db, "select finder from eleinfo where elenum=1"), "卡文迪许");
    // Storing updates and shows the next element, which has no texts yet.
    e.Edit1 = "卡文迪什";
    EXPECT_EQ(e.Button1Click(*db), StoreResult::Stored);
    EXPECT_EQ(Value(*db, "select finder from eleinfo where elenum=1"), "卡文迪什");
    EXPECT_EQ(e.itemIndex, 1);
    EXPECT_EQ(e.caption, "添加");
    EXPECT_EQ(e.Edit1, "");
    // An element without a row keeps the texts typed; storing inserts them.
    e.Edit1 = "拉姆齐";
    e.Memo2 = "填充气球";
    e.itemIndex = 2;
    e.ComboBox1Change(*db);
    EXPECT_EQ(e.Edit1, "拉姆齐");
    EXPECT_EQ(e.Button1Click(*db), StoreResult::Stored);
    EXPECT_EQ(Value(*db, "select use from eleinfo where elenum=3"), "填充气球");
    EXPECT_EQ(Value(*db, "select excontent from eleinfo where elenum=3"), "<null>");
    // After the last element nothing is shown.
    EXPECT_EQ(e.itemIndex, -1);
    EXPECT_EQ(e.text(), "");
}

TEST_F(WritesTest, ChemicalEntryLooksUpOnLeavingTheName)
{
    ChemInfoEntryModel c;
    EXPECT_EQ(c.Button1Click(*db), StoreResult::Refused);
    EXPECT_EQ(Texts(), std::vector<std::string>{"请先输入化学药品！"});
    // An existing name switches to "修改" and shows its texts.
    c.Edit1 = "NaCl";
    c.Edit1Exit(*db);
    EXPECT_EQ(c.caption, "修改");
    EXPECT_EQ(c.Edit2, "NaCl");
    c.Memo1 = "海水晒盐";
    EXPECT_EQ(c.Button1Click(*db), StoreResult::Stored);
    EXPECT_EQ(Value(*db, "select cheminfo from chemicals where chemname='NaCl'"), "海水晒盐");
    EXPECT_EQ(Value(*db, "select describe1 from chemicals where chemname='NaCl'"), "白色晶体");
    EXPECT_EQ(c.caption, "添加");
    EXPECT_EQ(c.Edit1, "");
    // A new chemical gets name, formula and information only.
    c.Edit1 = "硝酸银";
    c.Edit1Exit(*db);
    EXPECT_EQ(c.caption, "添加");
    c.Edit2 = "AgNO<sub>3</sub>";
    c.Memo1 = "见光分解";
    EXPECT_EQ(c.Button1Click(*db), StoreResult::Stored);
    EXPECT_EQ(Value(*db, "select popularname from chemicals where chemname='硝酸银'"), "<null>");
    EXPECT_EQ(Value(*db, "select describe1 from chemicals where chemname='硝酸银'"), "<null>");
    EXPECT_EQ(Value(*db, "select mf from chemicals where chemname='硝酸银'"), "AgNO<sub>3</sub>");
    // A chemical that another program removed since the lookup.
    c.Edit1 = "氯化钾";
    c.Edit1Exit(*db);
    test::Exec(*db, "delete from chemicals where chemname='氯化钾'");
    EXPECT_EQ(c.Button1Click(*db), StoreResult::Failed);
    EXPECT_EQ(c.caption, "添加");
    EXPECT_EQ(c.Edit1, "氯化钾");
}

class LinkTest : public WritesTest {
protected:
    void SetUp() override
    {
        WritesTest::SetUp();
        for (int n : {1, 26})
            test::AddElement(*db, n, n == 1 ? "H" : "Fe", n == 1 ? "氢" : "铁");
        b.InitLinkEntry(*db);
        b.leftRow = 1;  // 第26号元素铁
        b.rightRow = 0; // NaCl
    }
    int Links() { return Count(*db, "linkslib"); }
    LinkBuilderModel b;
};

TEST_F(LinkTest, OneWayAndTwoWayLinks)
{
    ASSERT_EQ(b.leftCells, (std::vector<std::string>{"第1号元素氢", "第26号元素铁"}));
    EXPECT_EQ(LinkBuilderModel::ItemLinkValue("第26号元素铁"), "26");
    b.linkName = "相关化合物";
    EXPECT_TRUE(b.SpeedButton1Click(*db));
    EXPECT_EQ(b.linkName, "");
    db::LinkRec r;
    ASSERT_TRUE(db::GetLinkRecord(*db, 1, r));
    EXPECT_EQ(r.linkname, "相关化合物");
    EXPECT_EQ(r.mastervalue, "<Int;26>");
    EXPECT_EQ(r.masterfield, "elenum");
    EXPECT_EQ(r.slavervalue, "<String;NaCl>");
    EXPECT_EQ(r.slaverfield, "chemname");
    b.linkName = "相关化合物";
    b.SpeedButton1Click(*db);
    b.CheckSelectedLink(*db);
    EXPECT_EQ(b.status, "已建立2条链接！");
    // Two-way: both rows, the second reversed; without "|" nothing.
    b.linkName = "组成元素";
    EXPECT_FALSE(b.SpeedButton2Click(*db));
    EXPECT_EQ(Links(), 2);
    b.linkName = "含有|组成";
    EXPECT_TRUE(b.SpeedButton2Click(*db));
    ASSERT_TRUE(db::GetLinkRecord(*db, 4, r));
    EXPECT_EQ(r.linkname, "组成");
    EXPECT_EQ(r.mastertable, "chemicals");
    EXPECT_EQ(r.slavervalue, "<Int;26>");
    // An end typed by hand names no entry: nothing is written.
    b.rightKind = "别的列表";
    b.linkName = "相关化合物";
    EXPECT_FALSE(b.SpeedButton1Click(*db));
    EXPECT_EQ(Links(), 4);
    EXPECT_FALSE(b.busy);
    // The common names: every non-empty line.
    b.SetLinkNames({"相关化合物", "", "组成|含有"});
    EXPECT_EQ(b.linkNames, (std::vector<std::string>{"相关化合物", "组成|含有"}));
}

TEST_F(LinkTest, AFailingReverseRowLeavesNoRow)
{
    test::Exec(*db, "create trigger refuse before insert on linkslib when new.linkname='坏' "
                    "begin select raise(abort, 'injected'); end");
    b.linkName = "好|坏";
    EXPECT_FALSE(b.SpeedButton2Click(*db));
    EXPECT_EQ(Links(), 0);
    EXPECT_FALSE(b.busy);
    EXPECT_EQ(b.linkName, "好|坏");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"保存失败：资料库不接受这些内容。"});
    // Over-long names are refused before writing.
    b.linkName = std::string(21, 'n');
    EXPECT_FALSE(b.SpeedButton1Click(*db));
    EXPECT_NE(sink.entries.back().text.find("“链接名称”最多可以有20个字符"), std::string::npos);
}

TEST_F(LinkTest, ManagerRenamesDeletesAndFilters)
{
    for (const char* name : {"相关化合物", "用途"}) {
        b.linkName = name;
        b.SpeedButton1Click(*db);
    }
    LinksManagerModel m;
    m.Open(*db);
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(db::linksmastervalueGetText(m.rows[0]), "第26号元素");
    EXPECT_EQ(db::linksslavervalueGetText(m.rows[0]), "NaCl");
    // A filter that finds nothing leaves rename and delete idle.
    m.edit1 = "没有";
    m.Button3Click(*db);
    EXPECT_TRUE(m.rows.empty());
    EXPECT_FALSE(m.Button1Click(*db));
    EXPECT_FALSE(m.Button2Click(*db));
    EXPECT_EQ(Links(), 2);
    // The filter stays in force after a rename.
    m.edit1 = "用途";
    m.Button3Click(*db);
    ASSERT_EQ(m.rows.size(), 1u);
    m.DBGrid1DblClick();
    EXPECT_EQ(m.edit1, "用途");
    m.edit1 = "主要用途";
    EXPECT_TRUE(m.Button1Click(*db));
    EXPECT_TRUE(m.rows.empty());
    m.edit1 = "";
    m.Button3Click(*db);
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(m.rows[1].linkname, "主要用途");
    m.current = 0;
    EXPECT_TRUE(m.Button2Click(*db));
    EXPECT_EQ(Links(), 1);
    // A row another program removed: the list is read again, with a message.
    test::Exec(*db, "delete from linkslib");
    EXPECT_FALSE(m.Button2Click(*db));
    EXPECT_TRUE(m.rows.empty());
    EXPECT_NE(sink.entries.back().text.find("已不在资料库中"), std::string::npos);
}

TEST(ResourceTitles, NextNumberAfterTheLargest)
{
    struct Case {
        std::vector<std::string> children;
        int kind;
        std::string title;
    };
    const Case cases[] = {
        {{"新资源包1", "新资源包3", "我的课件"}, 0, "新资源包4"},
        {{}, 0, "新资源包1"},
        {{"新资源包"}, 0, "新资源包1"},
        {{"新资源包x2", "新资源包 7", "新资源包2"}, 0, "新资源包3"},
        {{"新资源包5", "新资源文件2"}, 1, "新资源文件3"},
        {{"新资源包5"}, 1, "新资源文件1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoResourceTitle(c.children, c.kind), c.title) << c.title;
}

TEST(ResourceActions, EnableRules)
{
    const DiyActions package = UpdateDiyActions(false), file = UpdateDiyActions(true);
    const bool packageRow[] = {package.mi_addfile, package.mi_delfile, package.mi_modifile, package.mi_newpkg,
                               package.mi_delpkg, package.newPackageButton, package.deletePackageButton,
                               package.addFileButton, package.deleteFileButton};
    const bool fileRow[] = {file.mi_addfile, file.mi_delfile, file.mi_modifile, file.mi_newpkg, file.mi_delpkg,
                            file.newPackageButton, file.deletePackageButton, file.addFileButton, file.deleteFileButton};
    const bool expectedPackage[] = {true, false, false, true, true, true, true, true, false};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(packageRow[i], expectedPackage[i]) << i;
        EXPECT_EQ(fileRow[i], !expectedPackage[i]) << i;
    }
}

TEST_F(WritesTest, ResourceIdsComeFromTheCounter)
{
    test::Exec(*db, "update idlib set idvalue='00000041' where idname='diyid'");
    diyrec pkg{"", kRootResId, "化学实验", "", 0};
    ASSERT_TRUE(AddResourceRecord(*db, pkg));
    EXPECT_EQ(pkg.resid, "00000041");
    EXPECT_EQ(NextDiyId(*db), "00000042");
    EXPECT_EQ(Value(*db, "select titlename from resdiy where resid='00000041'"), "化学实验");
    // A failing insert leaves no row and the counter as it was.
    test::Exec(*db, "create trigger refuse before insert on resdiy when new.titlename='坏' "
                    "begin select raise(abort, 'injected'); end");
    diyrec bad{"", kRootResId, "坏", "", 0};
    EXPECT_FALSE(AddResourceRecord(*db, bad));
    EXPECT_EQ(bad.resid, "");
    EXPECT_EQ(NextDiyId(*db), "00000042");
    EXPECT_EQ(Count(*db, "resdiy"), 2);
}

TEST_F(WritesTest, SubtreeDeletesRunChildrenFirst)
{
    test::Exec(*db, "create table deleted (resid text)");
    test::Exec(*db, "create trigger log after delete on resdiy begin insert into deleted values (old.resid); end");
    diyrec a{"", kRootResId, "甲", "", 0};
    ASSERT_TRUE(AddResourceRecord(*db, a));
    diyrec b{"", a.resid, "乙", "", 0}, f{"", a.resid, "文件", "/tmp/x.htm", 1};
    ASSERT_TRUE(AddResourceRecord(*db, b));
    ASSERT_TRUE(AddResourceRecord(*db, f));
    diyrec c{"", b.resid, "丙", "/tmp/y.htm", 1};
    ASSERT_TRUE(AddResourceRecord(*db, c));
    EXPECT_EQ(DeleteResourceTree(*db, a.resid), WriteStatus::Committed);
    std::vector<std::string> order;
    db::Query q(*db);
    q.SetSql("select resid from deleted order by rowid");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        order.push_back(q.Field("resid"));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back(), a.resid);
    const auto at = [&](const std::string& id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    EXPECT_LT(at(c.resid), at(b.resid));
    EXPECT_EQ(Count(*db, "resdiy"), 1);
    // A resource already gone.
    EXPECT_EQ(DeleteResourceTree(*db, a.resid), WriteStatus::Gone);
}

TEST_F(WritesTest, SearchesListFilesOnly)
{
    test::WriteBytes(dir / "acid.htm", "<html><body><p>稀<b>硫酸</b>的稀释</p><p title='氢氧化钠'>x</p></body></html>");
    test::WriteBytes(dir / "note.txt", "氢氧化钠溶液");
    diyrec pkg{"", kRootResId, "酸碱盐资料", "", 0};
    ASSERT_TRUE(AddResourceRecord(*db, pkg));
    for (const auto& [title, path] : std::vector<std::pair<std::string, std::string>>{
             {"酸的稀释", dir / "acid.htm"}, {"碱的性质", dir / "note.txt"}, {"酸碱盐练习", dir / "missing.htm"}}) {
        diyrec f{"", pkg.resid, title, path, 1};
        ASSERT_TRUE(AddResourceRecord(*db, f));
    }
    const auto titles = [](const std::vector<diyrec>& hits) {
        std::vector<std::string> t;
        for (const diyrec& h : hits)
            t.push_back(h.titlename);
        return t;
    };
    EXPECT_EQ(titles(SearchResources(*db, "酸碱", true, false)), std::vector<std::string>{"酸碱盐练习"});
    EXPECT_EQ(titles(SearchResources(*db, "酸", true, true)), std::vector<std::string>{});
    EXPECT_EQ(titles(SearchResources(*db, "碱的性质", true, true)), std::vector<std::string>{"碱的性质"});
    // The contents: what a page shows, not its markup.
    EXPECT_EQ(titles(SearchResources(*db, "<b>硫酸", false, false)), std::vector<std::string>{});
    EXPECT_EQ(titles(SearchResources(*db, "稀硫酸", false, false)), std::vector<std::string>{"酸的稀释"});
    EXPECT_EQ(titles(SearchResources(*db, "氢氧化钠", false, false)), std::vector<std::string>{"碱的性质"});
    int calls = 0;
    EXPECT_TRUE(SearchResources(*db, "氢氧化钠", false, false, [&](int, int total) {
                    EXPECT_EQ(total, 3);
                    return ++calls < 2;
                }).empty());
}

// Two programs on one file: SQLite's locks and the counter read inside the
// add keep the file whole.
TEST_F(WritesTest, TwoConnectionsInterleaveTheirWrites)
{
    auto other = db::Connection::OpenExisting(dir / "chems.qdx");
    db->SetBusyTimeout(50);
    other->SetBusyTimeout(50);
    std::set<std::string> ids;
    for (int i = 0; i < 10; ++i) {
        diyrec mine{"", kRootResId, "本机" + std::to_string(i), "", 0};
        diyrec theirs{"", kRootResId, "他机" + std::to_string(i), "", 0};
        ASSERT_TRUE(AddResourceRecord(*db, mine));
        ASSERT_TRUE(AddResourceRecord(*other, theirs));
        ids.insert(mine.resid);
        ids.insert(theirs.resid);
    }
    EXPECT_EQ(ids.size(), 20u);
    // A save while the other holds a write is refused and said.
    FieldEditorModel ed(EditorKind::Chemicals);
    ed.Edit1Change(*db, "NaCl");
    ed.fieldIndex = 2;
    doc.body = "改了";
    {
        db::TransactionGuard hold(*other);
        test::Exec(*other, "update chemicals set mf='NaCl' where chemname='NaCl'");
        EXPECT_FALSE(ed.Save(*db, doc));
        EXPECT_EQ(sink.entries.back().text, kBusyMessage);
        diyrec late{"", kRootResId, "晚到", "", 0};
        EXPECT_FALSE(AddResourceRecord(*db, late));
    }
    EXPECT_TRUE(ed.Save(*db, doc));
    // A file that takes no writes: refused with its message, reading goes on.
    test::Exec(*db, "PRAGMA query_only = ON");
    EXPECT_FALSE(ed.Save(*db, doc));
    EXPECT_EQ(sink.entries.back().text, kReadOnlyMessage);
    ed.FillNameList(*db, "");
    EXPECT_EQ(ed.items.size(), 3u);
    test::Exec(*db, "PRAGMA query_only = OFF");
    EXPECT_EQ(Value(*db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Count(*db, "resdiy"), 21);
}

// An editor's save to a database file marked read-only is refused, for
// root too, with the words every save of the suite uses ("文件是只读的"),
// and the file stays as it was.
TEST_F(WritesTest, ASaveToAFileMarkedReadOnlyIsRefusedForRootToo)
{
    db.reset();
    const std::string path = dir / "chems.qdx";
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = test::ReadBytes(path);
    auto readOnly = db::Connection::OpenExisting(path);
    FieldEditorModel ed(EditorKind::Chemicals);
    ed.Edit1Change(*readOnly, "NaCl");
    ed.fieldIndex = 2;
    doc.body = "改了";
    EXPECT_FALSE(ed.Save(*readOnly, doc));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, kReadOnlyMessage);
    EXPECT_NE(sink.entries[0].text.find(platform::kReadOnlyFileText), std::string::npos);
    EXPECT_EQ(test::ReadBytes(path), before);
}

// What is typed into a name filter or the resource title search is matched
// as it stands: "%" and "_" are characters like any other.
TEST_F(WritesTest, TypedWildcardsMatchLiterally)
{
    for (const char* name : {"10%盐酸", "1_2-二氯乙烷", "1a2", "a\\b"})
        test::AddChemical(*db, name, "", "", "");
    diyrec pkg{"", kRootResId, "资料", "", 0};
    ASSERT_TRUE(AddResourceRecord(*db, pkg));
    for (const char* title : {"10%盐酸的配制", "1_2-二氯乙烷", "1a2", "a\\b"}) {
        diyrec f{"", pkg.resid, title, "", 1};
        ASSERT_TRUE(AddResourceRecord(*db, f));
    }
    using Names = std::vector<std::string>;
    const struct {
        const char* typed;
        Names starting;  // names that begin with it
        Names containing; // resource titles that hold it
    } cases[] = {
        {"%", {}, {"10%盐酸的配制"}},
        {"_", {}, {"1_2-二氯乙烷"}},
        {"10%", {"10%盐酸"}, {"10%盐酸的配制"}},
        {"1_", {"1_2-二氯乙烷"}, {"1_2-二氯乙烷"}},
        {"a\\", {"a\\b"}, {"a\\b"}},
        {"\\%", {}, {}},
    };
    for (const auto& c : cases) {
        FieldEditorModel editor(EditorKind::Chemicals);
        editor.FillNameList(*db, c.typed);
        EXPECT_EQ(editor.items, c.starting) << c.typed;
        NameListModel list(NameListKind::Chemicals);
        list.FillNameList(*db, c.typed);
        EXPECT_EQ(list.items, c.starting) << c.typed;
        Names titles;
        for (const diyrec& hit : SearchResources(*db, c.typed, true, false))
            titles.push_back(hit.titlename);
        EXPECT_EQ(titles, c.containing) << c.typed;
    }
    FieldEditorModel all(EditorKind::Chemicals);
    all.FillNameList(*db, "");
    EXPECT_EQ(all.items.size(), 7u);
}

// A write the database refuses is said by its reason in the user's words;
// the statement and SQLite's own text go to the log only.
TEST_F(WritesTest, WriteFailuresGiveTheReasonAndLogTheStatement)
{
    const auto write = [&](const std::string& sql, const std::string& name = {}, const std::string& value = {}) {
        return [=, this] {
            test::Exec(*db, sql, name, value);
            return true;
        };
    };
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<bool()> work;
        std::string message;
        std::string logged; // in the log, with the statement
    } cases[] = {
        {"a name that is there", {}, write("insert into chemicals (chemname) values ('nacl')"), "保存失败：名称重复。",
         "UNIQUE constraint failed: chemicals.chemname"},
        {"a name left out", {}, write("insert into chemicals (mf) values ('X')"), "保存失败：缺少必须填写的内容。",
         "NOT NULL constraint failed"},
        {"a text longer than its column", {},
         write("insert into chemicals (chemname) values (:n)", "n", std::string(81, 'n')), "保存失败：内容过长或超出范围。",
         "CHECK constraint failed"},
        {"a full disk", [&] { test::Exec(*db, "PRAGMA max_page_count = " + Value(*db, "PRAGMA page_count")); },
         write("update chemicals set describe1=:d", "d", std::string(1 << 20, 'd')), "保存失败：磁盘已满。",
         "database or disk is full"},
        {"a damaged file", [&] { test::DamageTable(dir / "chems.qdx", "chemicals"); },
         write("update chemicals set mf='x'"), "保存失败：文件中的数据已损坏。", "malformed"},
    };
    for (const auto& c : cases) {
        sink.clear();
        if (c.prepare)
            c.prepare();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunWrite(*db, c.work), WriteStatus::Failed) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(sink.texts().size(), 1u) << c.what;
        const std::string said = sink.texts()[0];
        EXPECT_EQ(said, c.message) << c.what;
        const auto letter = [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; };
        EXPECT_TRUE(std::none_of(said.begin(), said.end(), letter)) << c.what << ": " << said;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find("statement"), std::string::npos) << c.what << ": " << log;
    }
}

} // namespace
