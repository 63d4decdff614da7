// The experiment document as text: the empty document, what a write and a
// read give back, positions and zoom, the older versions, and damaged
// documents of every kind.
#include "lab/app/ExperimentDocument.h"
#include "lab/app/LabDocument.h"
#include "DocKit.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace tesmora {
namespace {

using namespace lab;
using dockit::StoredText;

// Reads lines into a fresh experiment; the result and the experiment.
DocResult Read(const std::vector<std::string>& lines, Experiment& exp, const std::string& source = "t.cem")
{
    clear_lab(exp, LabFont{});
    return read_experiment_lines(lines, exp, source);
}

std::vector<std::string> SplitBytes(const std::string& bytes)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(split_document_bytes(bytes, lines, "t.cem").ok());
    return lines;
}

TEST(LabDocumentText, EmptyExperimentIsTheGoldenTwentyTwoLines)
{
    test::ScratchDir dir("labdoc");
    Laboratory lab;
    LabDocument doc(lab);
    ASSERT_TRUE(doc.save_file(dir / "empty.cem", 1).ok());
    EXPECT_EQ(doc.doc_lines.size(), 22u);
    EXPECT_EQ(test::ReadBytes(dir / "empty.cem"), test::ReadBytes(dockit::GoldenPath("empty.cem")));
}

// The two properties over random experiments that use every section: a
// write read back at zoom 1 gives the stored tables, and a text the writer
// made (positions not negative, any zoom) reads and writes to the same bytes.
TEST(LabDocumentText, RandomExperimentsSurviveWriteAndRead)
{
    const double zooms[] = {1.0, 1.1, 1.25, 1.5, 1.75, 2.0};
    Experiment exp;
    Experiment back;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        dockit::RandomExperiment(seed, exp);
        const std::vector<std::string> lines = experiment_lines(exp);
        const DocResult r = Read(lines, back);
        ASSERT_TRUE(r.ok()) << r.detail;
        EXPECT_EQ(r.doc_version, 3);
        ASSERT_EQ(StoredText(back), StoredText(exp));

        dockit::RandomExperiment(seed, exp, zooms[seed % std::size(zooms)]);
        std::string bytes;
        ASSERT_TRUE(document_bytes(experiment_lines(exp), bytes).ok());
        ASSERT_TRUE(Read(SplitBytes(bytes), back).ok());
        std::string again;
        ASSERT_TRUE(document_bytes(experiment_lines(back), again).ok());
        ASSERT_EQ(again, bytes);
    }
}

struct ZoomCase {
    double zoom;
    int32_t position;
    int32_t stored;
    int32_t read_back;
};

TEST(LabDocumentText, PositionsAreStoredAtZoomOne)
{
    const ZoomCase cases[] = {
        {1.5, 100, 67, 101},  {1.0, 0, 0, 0},     {1.0, 250, 250, 250},
        {2.0, 300, 150, 300}, {2.0, 3, 2, 4},
        // Negative positions round away from zero too, so they do not creep.
        {1.0, -3, -3, -3},    {2.0, -3, -2, -4},  {1.5, -100, -67, -101}, {1.0, -27, -27, -27},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " position " + std::to_string(c.position));
        Experiment exp;
        exp.zoom = c.zoom;
        RONGQI* r = create_rq(exp);
        r->kind = RQ_TIEJT;
        r->x = c.position;
        r->label.x = -40; // label offsets stay as they are at every zoom
        DAOGUAN* d = create_dg(exp);
        d->y2 = c.position;
        exp.myzhu_shi_s[0].used = 1;
        exp.myzhu_shi_s[0].x = c.position;
        exp.myfun_graph[0].used = 1;
        exp.myfun_graph[0].y = c.position;
        exp.mybutton[0].used = 1;
        exp.mybutton[0].x = c.position;

        const std::vector<std::string> lines = experiment_lines(exp);
        EXPECT_EQ(lines[9], std::to_string(c.stored)); // the object's x
        Experiment back;
        ASSERT_TRUE(Read(lines, back).ok());
        EXPECT_EQ(back.zoom, c.zoom);
        EXPECT_EQ(back.myrq[0].x, c.read_back);
        EXPECT_EQ(back.myrq[0].label.x, -40);
        EXPECT_EQ(back.mydg[0].y2, c.read_back);
        EXPECT_EQ(back.myzhu_shi_s[0].x, c.read_back);
        EXPECT_EQ(back.myfun_graph[0].y, c.read_back);
        EXPECT_EQ(back.mybutton[0].x, c.read_back);
    }
}

// The writer refuses every value its reader would refuse, naming it and
// where it is; the lines are written all the same, and the reader stops at
// the very line the writer named.
TEST(LabDocumentText, WhatTheReaderWouldRefuseTheWriterRefusesNamingIt)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(Experiment&)> spoil;
        const char* message;
        const char* value;
    };
    const Case cases[] = {
        {"mass", [&](Experiment& e) { e.myrq[0].yp_g[1] = inf; },
         "仪器“容器0”中的药品“CO2(气体)”有一个值“INF”超出了实验文件能保存的范围。", "INF"},
        {"amount", [](Experiment& e) { e.myrq[0].yp_mol[0] = std::nan(""); },
         "仪器“容器0”中的药品“H2O(液体)”有一个值“NAN”超出了实验文件能保存的范围。", "NAN"},
        // The gas beyond the room comes first in the record, but the amount is named.
        {"gas beyond the room",
         [&](Experiment& e) {
             e.myrq[0].yp_mol[1] = 1e308;
             e.myrq[0].yp_g[1] = inf;
             e.myrq[0].over_qiti = inf;
         },
         "仪器“容器0”中的药品“CO2(气体)”有一个值“INF”超出了实验文件能保存的范围。", "INF"},
        {"capacity", [](Experiment& e) { e.myrq[0].capacity = 0; },
         "仪器“容器0”有一个值“0”超出了实验文件能保存的范围。", "0"},
        {"temperature", [&](Experiment& e) { e.myrq[0].wendu = -inf; },
         "仪器“容器0”有一个值“-INF”超出了实验文件能保存的范围。", "-INF"},
        // The largest double's 15 digits would read back as infinity.
        {"largest", [](Experiment& e) { e.myrq[0].liquid_h = std::numeric_limits<double>::max(); },
         "仪器“容器0”有一个值“1.79769313486232E308”超出了实验文件能保存的范围。", "1.79769313486232E308"},
        {"position", [](Experiment& e) { e.myrq[1].x = 2'000'004; },
         "仪器“容器1”有一个值“1333336”超出了实验文件能保存的范围。", "1333336"},
        {"tube end", [](Experiment& e) { e.mydg[0].y2 = -1'600'000; },
         "导管“导管0”有一个值“-1066667”超出了实验文件能保存的范围。", "-1066667"},
        {"label offset", [](Experiment& e) { e.myrq[1].label.x = 1'000'001; },
         "仪器“容器1”的标签有一个值“1000001”超出了实验文件能保存的范围。", "1000001"},
        {"curve scale", [&](Experiment& e) { e.myfun_graph[0].y_scale = inf; },
         "曲线对象1有一个值“INF”超出了实验文件能保存的范围。", "INF"},
        {"zoom", [](Experiment& e) { e.zoom = 2.5; }, "实验的放大倍数有一个值“2.5”超出了实验文件能保存的范围。", "2.5"},
        {"next id", [](Experiment& e) { e.rq_next_id = -1; }, "实验有一个值“-1”超出了实验文件能保存的范围。", "-1"},
        // All texts together hold one line more than a document may: no
        // one text is to blame, and the one-line label is not named.
        {"text lines",
         [](Experiment& e) {
             e.myzhu_shi_s[0].used = 1;
             e.myzhu_shi_s[0].lines.assign(kDocTextLineLimit, "");
             e.myrq[1].label.lines = {"标签"};
         },
         "实验中注释和标签的文字合起来超过了一百万行，实验文件不能保存这么多行。", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Experiment exp;
        exp.zoom = 1.5;
        labkit::AddVessel(exp, RQ_SB, 200, {{"H2O(液体)", 5}, {"CO2(气体)", 0.1}});
        create_rq(exp)->kind = RQ_TIEJT;
        create_dg(exp);
        exp.myfun_graph[0].used = 1;
        std::vector<std::string> lines;
        ASSERT_TRUE(experiment_lines(exp, lines).ok());
        Experiment back;
        ASSERT_TRUE(Read(lines, back).ok());

        c.spoil(exp);
        const DocResult r = experiment_lines(exp, lines);
        EXPECT_EQ(r.status, DocStatus::CannotSave);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(lines, experiment_lines(exp));
        ASSERT_GE(r.line, 1u);
        EXPECT_EQ(lines[r.line - 1], c.value);
        const DocResult refused = Read(lines, back);
        EXPECT_EQ(refused.status, DocStatus::Damaged);
        EXPECT_EQ(refused.line, r.line);
    }
}

TEST(LabDocumentText, ValuesStayOnOneLineAndStyleBitsReadOnlyFromOne)
{
    Experiment exp;
    create_rq(exp)->name = "烧\r杯\n1";
    exp.allcx.items[0].line_count = 1;
    exp.allcx.items[0].line[0] = "x=1\r\ny=2";
    const std::vector<std::string> lines = experiment_lines(exp);
    EXPECT_EQ(lines[6], "烧 杯 1");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "x=1  y=2"), lines.end());
    EXPECT_EQ(single_line("a\r\nb\rc\nd"), "a  b c d");

    // Annotation font lines "1", "0", "0", "1" give bold and strike-out;
    // anything but "1", an empty line included, leaves a bit clear.
    std::vector<std::string> doc = experiment_lines(Experiment{});
    const std::vector<std::string> note = {"1", "10", "20", "30", "14", "134", "0", "-14", "0", "11",
                                           "1", " 1", "", "1", "宋体", "0"};
    const auto notes_line = doc.begin() + 14; // the annotation count of the empty document
    ASSERT_EQ(*notes_line, "0");
    *notes_line = "1";
    doc.insert(notes_line + 1, note.begin(), note.end());
    Experiment back;
    ASSERT_TRUE(Read(doc, back).ok());
    EXPECT_EQ(back.myzhu_shi_s[0].font_style, kFontBold | kFontStrikeOut);
    EXPECT_TRUE(back.myzhu_shi_s[0].lines.empty()); // 0 text lines: 15 fixed lines and "0"
}

// The reader builds its objects without zeroing them first, which holds only
// while every field of the record has an initializer of its own.
TEST(LabDocumentText, ObjectRecordsNeedNoZeroingFirst)
{
    auto buffer = std::make_unique<unsigned char[]>(sizeof(RONGQI));
    std::memset(buffer.get(), 0xA5, sizeof(RONGQI));
    RONGQI* over_garbage = new (buffer.get()) RONGQI;
    const auto zeroed = std::make_unique<RONGQI>();
    EXPECT_EQ(labkit::RecordText(*over_garbage), labkit::RecordText(*zeroed));
    EXPECT_EQ(over_garbage->pic_w, 0);
    EXPECT_EQ(over_garbage->pic_h, 0);
    over_garbage->~RONGQI();
}

// ---- Splitting ---------------------------------------------------------------

TEST(LabDocumentText, LinesEndAtCrLfLfOrALoneCr)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\r\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"\xCB\xAE\r\n", {"水"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitBytes(c.bytes), c.lines) << testing::PrintToString(c.bytes);

    std::vector<std::string> lines;
    const DocResult bad = split_document_bytes("ok\r\n\xCB\xAE\rbad \xFF\r\n", lines, "x.cem");
    EXPECT_EQ(bad.status, DocStatus::Damaged);
    EXPECT_EQ(bad.line, 3u);
    EXPECT_EQ(bad.message, std::string(kMsgDocDamaged) + "x.cem，第3行。");
}

// Reading from the file's bytes, taking lines only as the reader needs them,
// gives what splitting the whole file first gives: the same experiment, the
// same fault at the same line, and as the document's text the lines read.
TEST(LabDocumentText, ReadingFromTheBytesIsReadingTheSplitLines)
{
    std::vector<std::string> documents;
    for (unsigned seed : {3u, 11u}) {
        Experiment exp;
        dockit::RandomExperiment(seed, exp, 1.5);
        std::string bytes;
        ASSERT_TRUE(document_bytes(experiment_lines(exp), bytes).ok());
        documents.push_back(bytes);
        // Cut short at a few places, with lines after its end, with line
        // ends changed to bare LFs and CRs, with a byte that is no code
        // page 936 late in the file behind an early fault.
        for (size_t cut : {size_t{0}, size_t{1}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 3})
            documents.push_back(bytes.substr(0, cut));
        documents.push_back(bytes + "more\r\n\r\n");
        std::string lf = bytes, cr = bytes;
        lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
        std::replace(cr.begin(), cr.end(), '\n', '\r');
        documents.push_back(lf);
        documents.push_back(cr.substr(0, cr.size() / 2) + "\r\r" + cr.substr(cr.size() / 2));
        documents.push_back("x" + bytes.substr(0, bytes.size() - 5) + "\xFF\r\n");
    }
    documents.push_back(std::string(kCemHeader) + "\r\n" + std::string(1000, '\n'));
    for (const std::string& bytes : documents) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 60)) + " of " + std::to_string(bytes.size()));
        std::vector<std::string> all;
        Experiment whole;
        clear_lab(whole, LabFont{});
        DocResult expected = split_document_bytes(bytes, all, "t.cem");
        if (expected.ok())
            expected = read_experiment_lines(all, whole, "t.cem");
        Experiment streamed;
        clear_lab(streamed, LabFont{});
        std::vector<std::string> taken{"old"};
        const DocResult got = read_experiment_bytes(bytes, streamed, "t.cem", taken);
        EXPECT_EQ(got.status, expected.status);
        EXPECT_EQ(got.line, expected.line);
        EXPECT_EQ(got.message, expected.message);
        EXPECT_EQ(got.detail, expected.detail);
        if (!expected.ok()) {
            EXPECT_TRUE(taken.empty());
            continue;
        }
        EXPECT_EQ(got.doc_version, expected.doc_version);
        EXPECT_EQ(StoredText(streamed), StoredText(whole));
        ASSERT_LE(taken.size(), all.size());
        EXPECT_TRUE(std::equal(taken.begin(), taken.end(), all.begin()));
        clear_lab(streamed, LabFont{});
        EXPECT_TRUE(read_experiment_lines(taken, streamed, "t.cem").ok()) << "what was read is the document";
        EXPECT_EQ(StoredText(streamed), StoredText(whole));
    }
}

// ---- Older versions and forms ----------------------------------------------------

TEST(LabDocumentText, VersionOneDocumentsTakeTheDefaultsOfWhatTheyLack)
{
    const std::vector<std::string> lines = SplitBytes(test::ReadBytes(dockit::FixturePath("version1.cem")));
    Experiment exp;
    const DocResult r = Read(lines, exp);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(r.doc_version, 1);
    ASSERT_EQ(exp.myrq_count(), 1);
    const RONGQI& b = exp.myrq[0];
    EXPECT_EQ(b.name, "容器0");
    EXPECT_EQ(b.kind, RQ_SB);
    EXPECT_EQ(b.x, 150);
    EXPECT_EQ(b.capacity, 200);
    EXPECT_EQ(b.liquid_h, 12.5);
    EXPECT_EQ(b.stopper_color, 0x646464);
    EXPECT_EQ(b.pic_file, "");
    EXPECT_EQ(b.rongjie, 0);
    EXPECT_EQ(b.lizi_fcs, 0);
    EXPECT_EQ(b.speed, 10);
    ASSERT_EQ(b.yp_count, 1);
    EXPECT_EQ(b.yp_name[0], "H2O(液体)");
    EXPECT_EQ(b.yp_g[0], 90.09);
    EXPECT_EQ(b.yp_mol_bl[0], "水的量");
    ASSERT_EQ(b.fcs_count, 1);
    EXPECT_EQ(b.fcs[0].scw[0], "Cu(固体)");
    EXPECT_EQ(b.fcs[0].mode, "单向");
    EXPECT_EQ(b.fcs[0].type, "");
    EXPECT_EQ(b.label.y, 90);
    EXPECT_TRUE(b.label.lines.empty());
    EXPECT_EQ(exp.zoom, 1.0);
    EXPECT_EQ(exp.mybutton[0].used, 0);
    EXPECT_EQ(exp.myzhu_shi_s[0].lines, std::vector<std::string>{"锌和硫酸铜"});
    EXPECT_EQ(exp.myzhu_shi_s[0].font_style, kFontBold | kFontStrikeOut);
    EXPECT_EQ(exp.allcx.items[0].line_count, 2);
    EXPECT_EQ(exp.allcx.items[0].line[1], "x=1");

    // Saved back as version 3, which reads to the same tables.
    const std::vector<std::string> saved = experiment_lines(exp);
    EXPECT_EQ(saved[0], kCemHeader);
    Experiment again;
    ASSERT_TRUE(Read(saved, again).ok());
    EXPECT_EQ(StoredText(again), StoredText(exp));

    // A version 1 document may end after its annotations: the programs stay
    // as clearing left them.
    std::vector<std::string> short_doc(lines.begin(), lines.end() - 7);
    ASSERT_TRUE(Read(short_doc, exp).ok());
    EXPECT_EQ(exp.allcx.count, 1);
    EXPECT_EQ(exp.allcx.items[0].line_count, 0);
    EXPECT_EQ(exp.allcx.items[0].extra[0], 3);
    // ... while one of version 3 then lacks its zoom.
    short_doc[0] = kCemHeader;
    const DocResult cut = Read(short_doc, exp);
    EXPECT_EQ(cut.status, DocStatus::Damaged);
}

TEST(LabDocumentText, VersionTwoProgramsFillFiveHundredLines)
{
    const std::vector<std::string> lines = SplitBytes(test::ReadBytes(dockit::FixturePath("version2.cem")));
    Experiment exp;
    const DocResult r = Read(lines, exp);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(r.doc_version, 2);
    EXPECT_EQ(exp.zoom, 1.5);
    EXPECT_EQ(exp.myrq[0].x, 150);
    EXPECT_EQ(exp.myrq[0].y, 300);
    EXPECT_EQ(exp.myrq[0].clamp_h, 140);
    EXPECT_EQ(exp.mydg[0].x1, 60);
    EXPECT_EQ(exp.mydg[0].y2, 150);
    EXPECT_EQ(exp.rq_next_id, 4);
    EXPECT_EQ(exp.dg_next_id, 7);
    const cx& p = exp.allcx.items[0];
    EXPECT_EQ(p.line_count, 3);
    EXPECT_EQ(p.line[2], "c=3");
    EXPECT_EQ(p.line[3], "旧行"); // the slots beyond the count hold the rest
    EXPECT_EQ(exp.myrq[0].speed, 10);
    EXPECT_TRUE(exp.myrq[0].label.lines.empty());

    const std::vector<std::string> saved = experiment_lines(exp);
    EXPECT_EQ(saved[0], kCemHeader);
    EXPECT_EQ(saved.size(), lines.size() - 500 + 3 + 20 + 3 + 1 + 16);
}

TEST(LabDocumentText, OrvaletThreeReadsLikeThreeAndSavesBackWithTheNewHeader)
{
    const std::string bytes = test::ReadBytes(dockit::FixturePath("orvalet-v3.cem"));
    const std::vector<std::string> lines = SplitBytes(bytes);
    Experiment exp;
    const DocResult r = Read(lines, exp);
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(r.doc_version, 3);
    const RONGQI& pic = exp.myrq[0];
    EXPECT_EQ(pic.pic_file, "照片.bmp");
    EXPECT_EQ(pic.mouth[0], 120);
    EXPECT_EQ(pic.speed, 10);
    EXPECT_EQ(pic.rongjie, 1);
    EXPECT_EQ(pic.label.lines, (std::vector<std::string>{"图片说明", ""})); // the final empty value is kept
    EXPECT_EQ(pic.label.font_name, "黑体");
    EXPECT_EQ(pic.label.font_style, kFontUnderline);
    EXPECT_EQ(exp.allbl.count, 2);
    EXPECT_EQ(exp.allbl.items[1].name, "温度");
    EXPECT_EQ(exp.myfun_graph[0].y_var[0], "温度");
    EXPECT_EQ(exp.myfun_graph[0].back_color, kWhite);
    EXPECT_EQ(exp.mybutton[0].caption, "停止实验");
    EXPECT_EQ(exp.mybutton[0].font_style, kFontItalic);
    EXPECT_EQ(exp.allcx.items[1].line[0], "停止");

    std::string saved;
    ASSERT_TRUE(document_bytes(experiment_lines(exp), saved).ok());
    const std::string old_header = std::string(kCemHeaderV3) + "\r\n";
    EXPECT_EQ(saved, std::string(kCemHeader) + "\r\n" + bytes.substr(old_header.size()));

    // The same document with CR alone, or LF alone, at its line ends.
    for (const char* end : {"\r", "\n"}) {
        std::string other;
        for (char c : bytes)
            if (c != '\n')
                other += c == '\r' ? std::string(end) : std::string(1, c);
        Experiment same;
        ASSERT_TRUE(Read(SplitBytes(other), same).ok());
        EXPECT_EQ(StoredText(same), StoredText(exp));
    }
}

TEST(LabDocumentText, OnlyTheFourHeadersAreKnown)
{
    std::vector<std::string> lines = experiment_lines(Experiment{});
    for (const char* header : {"Tesmora Ardenvik V3.0 ", "Tesmora Ardenvik v3.0", "Tesmora Ardenvik Orvalet V4.0",
                               "", "0"}) {
        lines[0] = header;
        Experiment exp;
        const DocResult r = Read(lines, exp);
        EXPECT_EQ(r.status, DocStatus::WrongVersion) << header;
        EXPECT_EQ(r.message, kMsgWrongDocVersion);
    }
    Experiment exp;
    EXPECT_EQ(Read({}, exp).status, DocStatus::Damaged);
}

} // namespace
} // namespace tesmora
