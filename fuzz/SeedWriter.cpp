// Writes seed inputs for every fuzz target into <folder>/corpus/<target>/, made by
// the project's own writers: the shipped example models saved again, models
// built by random edits, compiled-model files, code page 936 text, numbers as
// the files store them, a settings file, files followed by edit bytes, the
// laboratory's example experiments and a built one saved again, the field
// editors' bodies and changes to the shipped reference database.
// The checked-in corpora are these seeds merged with what fuzzing found and
// minimised (see the README). It also writes the reproducers of the faults
// found by fuzzing and random editing into <folder>/regressions/<target>/.
//   fuzz_seed_writer <folder>
#include "fuzz/EngineEdits.h"
#include "lab/app/ExperimentDocument.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/Library.h"
#include "molecule/Attach.h"
#include "molecule/NewMolecule.h"
#include "modelfile/AttachedModel.h"
#include "modelfile/LibraryFiles.h"
#include "modelfile/ModelFile.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"
#include "reference/HtmlBody.h"
#include "reference/Pages.h"
#include "reference/Skin.h"
#include "reference/db/DataModule.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace tesmora;
namespace fs = std::filesystem;

namespace {

fs::path out;

void WriteIn(const char* kind, const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path dir = out / kind / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

void Write(const std::string& target, const std::string& name, const std::string& bytes)
{
    WriteIn("corpus", target, name, bytes);
}

std::string Bytes(const ModelDocument& doc);
std::string ReadAll(const fs::path& path);
std::vector<fs::path> FilesIn(const fs::path& dir);

// A methane at the origin with one group attached to its hydrogen H1AAB, as
// the tools build it: ethane (methyl) or ethene (vinyl).
std::string MethaneWith(GroupKind group)
{
    ModelDocument doc;
    MoleculeTable& t = doc.table();
    t.moleculeCount = 1;
    Molecule& m = t.molecules[0];
    m.recordCount = 1;
    NewMethane(0, 0, 0, m.records, 0, 1);
    m.records[0].slots[0].marks[0] = 1; // H1AAB
    AttachGroup(m, 1, group, 0);
    ClearTargetMarks(t);
    return Bytes(doc);
}

// The reproducers: a file followed by the edit bytes (EngineEdits.cpp reads
// a choice below 1000 from two bytes, smaller ones from one).
// Skins for pictures of a few dozen pixels: cells from the left edge, one
// pixel below the top, the series right under the table.
reference::SkinGeometry SmallSkinGeometry(int rectW, int rectH)
{
    reference::SkinGeometry g;
    g.rect_w = rectW;
    g.rect_h = rectH;
    g.fz_w = 0;
    g.fz_h = 1;
    g.fb_offx = 0;
    g.fb_offy = 1;
    return g;
}

QImage SkinPicture(int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

void WriteRegressions()
{
    const std::string ethane = MethaneWith(kGroupMethyl);
    const std::string ethene = MethaneWith(kGroupVinyl);
    auto edits = [](std::initializer_list<int> bytes) {
        std::string s(1, '\0');
        for (int b : bytes)
            s += static_cast<char>(b);
        return s;
    };
    // Ethene, "H-H" on the C=C bond (record 0, slot 1), then the delete tool
    // on record 1: the other carbon must become a methane.
    WriteIn("regressions", "engine_edits", "delete-after-elimination",
            ethene + edits({0x03, 0x20, 0, 0, 0, 1, 0, 0x02, 0xbc, 0, 1}));
    // Ethene, an aldehyde onto the marked empty slot 4 of record 0 alone.
    WriteIn("regressions", "engine_edits", "aldehyde-on-a-marked-empty-slot",
            ethene + edits({0x02, 0x6c, 0, 0, 4, 0, 3, 0}));
    // Ethane, "H-H" on the C-C bond: no visited mark may stay behind.
    WriteIn("regressions", "engine_edits", "marks-after-elimination", ethane + edits({0x03, 0x20, 0, 0, 0, 1, 0}));
    // Reals too small for a double read as zero.
    WriteIn("regressions", "number_text", "tiny-real", "1E-5000");
    WriteIn("regressions", "number_text", "tiny-negative-real", "-1E-5000");
    // A skin of cells 2 pixels wide from the picture's left edge: the colour
    // of column 0 would be sampled left of the picture.
    WriteIn("regressions", "skin_reader", "sample-pixel-left-of-picture",
            reference::SkinFileBytes(SmallSkinGeometry(2, 3), SkinPicture(40, 22, QColor(250, 250, 246))));
}

// An experiment document's bytes as the laboratory saves them.
std::string DocumentBytes(const lab::Experiment& exp)
{
    std::string bytes;
    lab::document_bytes(lab::experiment_lines(exp), bytes);
    return bytes;
}

// An experiment with something in every section of the document, at `zoom`,
// its objects at (x, y) and around it.
void BuiltExperiment(lab::Experiment& exp, double zoom, int x, int y)
{
    using namespace lab;
    clear_lab(exp, LabFont{});
    exp.zoom = zoom;
    RONGQI* beaker = create_rq(exp);
    beaker->kind = RQ_SB;
    beaker->variant = 250;
    beaker->capacity = 250;
    beaker->x = x;
    beaker->y = y;
    beaker->wendu = 20;
    beaker->smart_fcs = 1;
    beaker->lizi_fcs = 1;
    beaker->speed = 10;
    const char* species[] = {"H2O(液体)", "HCl(溶解)", "Zn(固体)", "H2(气体)"};
    const double mol[] = {5.55, 0.1, 0.0306, 0};
    for (size_t k = 0; k < std::size(species); ++k) {
        beaker->yp_name[k] = species[k];
        beaker->yp_mol[k] = mol[k];
        beaker->yp_g[k] = mol[k] * 18.015;
    }
    beaker->yp_count = static_cast<int32_t>(std::size(species));
    beaker->yp_mol_bl[3] = "氢气";
    FANGCHENGSHI& f = beaker->fcs[0];
    f.name = "方程式0";
    f.fyw_count = 2;
    f.fyw[0] = "Zn(固体)";
    f.fyw[1] = "HCl(溶解)";
    f.fyw_xs = {1, 2};
    f.scw_count = 2;
    f.scw[0] = "ZnCl2(溶解)";
    f.scw[1] = "H2(气体)";
    f.scw_xs = {1, 1};
    f.speed = 0.5;
    f.mode = "单向";
    beaker->fcs_count = 1;
    beaker->label.used = 1;
    beaker->label.x = -30;
    beaker->label.y = 35;
    beaker->label.lines = {"锌与盐酸", "{氢气} mol"};
    RONGQI* stand = create_rq(exp);
    stand->kind = RQ_TIEJT;
    stand->x = x - 60;
    stand->y = y + 7;
    DAOGUAN* tube = create_dg(exp);
    tube->x1 = x;
    tube->y1 = y - 30;
    tube->x2 = x + 101;
    tube->y2 = -y;
    tube->link1_name = beaker->name;
    exp.allbl.count = 2;
    exp.allbl.items[1].name = "氢气";
    exp.allbl.items[1].var_type = 1;
    exp.allbl.items[1].current = "0.015";
    exp.myfun_graph[0].used = 1;
    exp.myfun_graph[0].x = x + 200;
    exp.myfun_graph[0].y = y - 3;
    exp.myfun_graph[0].x_scale = 0.5;
    exp.myfun_graph[0].y_scale = 0.001;
    exp.myfun_graph[0].x_var[0] = "t";
    exp.myfun_graph[0].y_var[0] = "氢气";
    exp.myzhu_shi_s[0].used = 1;
    exp.myzhu_shi_s[0].x = -x;
    exp.myzhu_shi_s[0].y = y + 77;
    exp.myzhu_shi_s[0].lines = {"注释：", "Zn + 2HCl ═ ZnCl2 + H2↑"};
    exp.mybutton[0].used = 1;
    exp.mybutton[0].x = x + 5;
    exp.mybutton[0].y = y + 150;
    exp.mybutton[0].caption = "加热";
    exp.allcx.count = 2;
    exp.allcx.items[0].line_count = 3;
    exp.allcx.items[0].line[0] = "判断1:如果(t>5)则执行";
    exp.allcx.items[0].line[1] = "  停止";
    exp.allcx.items[0].line[2] = "结束判断1";
    exp.allcx.items[1].line_count = 1;
    exp.allcx.items[1].line[0] = "氢气=氢气*2";
}

void WriteExperiments()
{
    // The school examples, read and saved again.
    const fs::path examples = fs::path(TESMORA_SOURCE_DIR) / "data" / "reactbench" / "例子";
    auto exp = std::make_unique<lab::Experiment>();
    int n = 0;
    for (const fs::path& p : FilesIn(examples)) {
        std::vector<std::string> lines;
        lab::clear_lab(*exp, lab::LabFont{});
        if (lab::split_document_bytes(ReadAll(p), lines, "seed").ok() &&
            lab::read_experiment_lines(lines, *exp, "seed").ok())
            Write("cem_roundtrip", "example-" + std::to_string(n++) + ".cem", DocumentBytes(*exp));
    }
    lab::clear_lab(*exp, lab::LabFont{});
    Write("cem_roundtrip", "empty.cem", DocumentBytes(*exp));
    BuiltExperiment(*exp, 1.5, 180, 160);
    Write("cem_roundtrip", "every-section-zoom-1.5.cem", DocumentBytes(*exp));
    BuiltExperiment(*exp, 1.3, 2, 9);
    Write("cem_roundtrip", "every-section-zoom-1.3.cem", DocumentBytes(*exp));

    // Objects at negative positions crept right and down on every read and
    // save (the conversions truncated p + 0.5).
    BuiltExperiment(*exp, 1.0, -27, -41);
    WriteIn("regressions", "cem_roundtrip", "negative-positions", DocumentBytes(*exp));
    WriteIn("regressions", "cem_reader", "negative-positions", DocumentBytes(*exp));
    BuiltExperiment(*exp, 1.7, -27, -41);
    WriteIn("regressions", "cem_roundtrip", "negative-positions-zoom-1.7", DocumentBytes(*exp));

    // The largest double was read, and saved with 15 digits as a number that
    // reads back as infinity: the save could not be opened.
    BuiltExperiment(*exp, 1.0, 180, 160);
    std::vector<std::string> lines = lab::experiment_lines(*exp);
    lines[14] = "1.7976931348623157e308"; // the beaker's liquid height
    std::string bytes;
    lab::document_bytes(lines, bytes);
    WriteIn("regressions", "cem_roundtrip", "largest-double", bytes);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const ModelDocument& doc)
{
    std::string bytes;
    ModelToBytes(doc, bytes);
    return bytes;
}

// The field editors' bodies: texts of the shipped database, pages built
// from them, and what the body writer writes of documents made as the
// editors' typing and tool bar make them.
void WriteHtmlBodySeeds()
{
    int n = 0;
    try {
        auto db = reference::db::Connection::OpenExisting(std::string(TESMORA_BIN_DIR) + "/chems.qdx");
        const char* statements[] = {
            "select describe1 as t from eleinfo where elenum in (1, 6, 8, 26)",
            "select use as t from eleinfo where elenum in (11, 17)",
            "select describe1 as t from chemicals where describe1 like '%<a%' limit 3",
            "select mf as t from chemicals where mf like '%<sub>%' limit 2",
            "select conceptcontent as t from concepts where conceptcontent like '%<sup>%' limit 2",
            "select alllife as t from chemics limit 2",
        };
        for (const char* sql : statements) {
            reference::db::Query q(*db);
            q.SetSql(sql);
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                Write("html_body", "stored-" + std::to_string(n++), q.Field("t"));
        }
        reference::db::Query q(*db);
        reference::db::EleInfo info;
        if (reference::db::GetEleInfo(q, 8, info))
            Write("html_body", "element-page", reference::ElementPageHtml(info, "/opt/factshelf/"));
    } catch (const reference::db::DbError& e) {
        std::fprintf(stderr, "no shipped database: %s\n", e.what());
    }
    const auto written = [](const QTextDocument& doc) { return reference::SerializeBody(doc); };
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QString::fromUtf8("𫓧😀 H2O  水\t　　段落 "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QString::fromUtf8("粗"), bold);
        QTextCharFormat sub;
        sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        c.insertText("2", sub);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref("link:5");
        c.insertText(QString::fromUtf8("水"), link);
        c.insertBlock();
        c.insertBlock();
        c.insertText(QString::fromUtf8("第三行"));
        Write("html_body", "typed", written(doc));
    }
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextTableFormat format;
        format.setBorder(1);
        QTextTable* table = c.insertTable(3, 3, format);
        table->mergeCells(0, 0, 2, 1);
        table->mergeCells(2, 1, 1, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText(QString::fromUtf8("甲"));
        table->cellAt(0, 1).firstCursorPosition().insertText(QString::fromUtf8("乙"));
        QTextCursor inner = table->cellAt(1, 2).firstCursorPosition();
        inner.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText("x");
        c.movePosition(QTextCursor::End);
        c.insertText(QString::fromUtf8("表后"));
        Write("html_body", "table", written(doc));
    }
    for (const char* html : {"<pre>H2O   水\n  冰\n\n\t汽</pre>",
                             "<p align=center>中</p><p style='margin-left:40px'>引</p><h2>题</h2><ul><li>一</li></ul>",
                             "<font color=#ff0000 size=+2 face='宋体'>红</font><span style='font-size:14pt;"
                             "background-color:#ffff00'>黄</span><s>删</s><img src='a.bmp' width=20>",
                             "<table><tr><td></td></tr></table><div>x</div><table style='-qt-table-type:frame'><tr>"
                             "<td>框</td></tr></table>"})
        Write("html_body", "form-" + std::to_string(n++), html);
}

// Programs of changes to the shipped database for reference_db (see
// ReferenceDbFuzz.cpp for their form).
void WriteReferenceDbSeeds()
{
    const auto u16 = [](unsigned v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    const auto cell = [&](int table, int column, unsigned row, int type, const std::string& value) {
        return std::string{0, char(table), char(column)} + u16(row) + char(type) + u16(unsigned(value.size())) + value;
    };
    const auto insert = [&](int table, int column, int type, const std::string& value) {
        return std::string{1, char(table), char(column), char(type)} + u16(unsigned(value.size())) + value;
    };
    const auto remove = [&](int table, unsigned row) { return std::string{2, char(table)} + u16(row); };
    const auto patch = [](unsigned offset, const std::string& bytes) {
        return std::string{3, char(offset & 0xff), char((offset >> 8) & 0xff), char(offset >> 16), char(bytes.size())} +
               bytes;
    };
    const auto raw = [](auto value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); };
    // Tables in the order of the schema check: 0 elements, 1 eleinfo,
    // 2 chemicals, 3 concepts, 4 chemics, 5 linkslib, 6 idlib, 7 resdiy.
    Write("reference_db", "unchanged", "");
    Write("reference_db", "text-that-is-no-utf8",
          cell(2, 4, 0, 0, "\xff\xfe<b>\xc3") + cell(1, 5, 7, 0, "<p>\xe6\xb0") + cell(3, 1, 2, 0, "\x80\x80"));
    Write("reference_db", "blob-and-numbers",
          cell(1, 5, 0, 1, std::string("\0\1<i>x</i>", 10)) + cell(0, 1, 3, 0, "abc") +
              cell(0, 3, 25, 2, std::string(8, '\xff')) + cell(1, 0, 10, 3, raw(std::nan(""))));
    Write("reference_db", "link-values",
          cell(5, 7, 0, 0, "<String;") + cell(5, 0, 1, 2, raw(int64_t{1} << 40)) + cell(5, 5, 2, 0, "chemicals") +
              cell(5, 7, 2, 0, ";>") + cell(5, 4, 3, 4, ""));
    Write("reference_db", "rows-gone-and-copied",
          remove(2, 0) + remove(0, 5) + insert(2, 0, 0, "NaCl") + insert(1, 0, 2, raw(int64_t{1})) + remove(6, 0) +
              remove(7, 0));
    Write("reference_db", "damaged-page", patch(4096, std::string(8, '\xff')));
    Write("reference_db", "damaged-header", patch(16, std::string("\0\1", 2)));
    std::string salt;
    for (int i = 0; i < 20; ++i)
        salt += "氯化钠";
    Write("reference_db", "long-texts", cell(2, 4, 1, 5, "<table><tr><td>" + salt) + cell(4, 3, 0, 5, "&nbsp; "));
    Write("reference_db", "names-that-are-null",
          cell(3, 0, 0, 4, "") + cell(4, 0, 1, 2, "\x05") + cell(2, 0, 2, 0, "%_"));
    Write("reference_db", "resource-paths",
          cell(7, 3, 0, 0, "/dev/zero.txt") + cell(7, 4, 0, 2, "\x01") + insert(7, 3, 0, "../../etc/passwd.htm") +
              cell(6, 1, 0, 0, "99999999999999999999"));
    Write("reference_db", "element-numbers",
          cell(0, 1, 0, 3, raw(1e308)) + cell(1, 0, 0, 2, raw(int64_t{-1})) + cell(0, 0, 5, 0, "") +
              cell(0, 1, 7, 2, raw(int64_t{1} << 31)));
}

std::string RandomBytes(std::mt19937& rng, size_t n)
{
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

// Small equation libraries for the equation_terms target, byte by byte as
// it reads them (fuzz/EquationTermsFuzz.cpp): random ones as seeds, and as
// regressions of the readers that took a side entry by entry, sodium
// sulfate's dissociation with its sodium written "Na+ + Na+" over sodium
// and sulfate ions in a dry beaker and in 50 ml of water, and beside an
// equation that asks a sodium concentration of 0.2 mol/L; and written for
// two units as "Na2SO4 + Na2SO4" over more of the salt than 50 ml of water
// dissolve.
void WriteEquationTermsSeeds()
{
    std::mt19937 rng(75);
    for (int i = 0; i < 6; ++i)
        Write("equation_terms", "random-" + std::to_string(i), RandomBytes(rng, 48));
    auto bytes = [](std::initializer_list<int> b) {
        std::string s;
        for (const int c : b)
            s += static_cast<char>(c);
        return s;
    };
    // Beaker: water, temperature, no lamp, no indicator, what it holds;
    // one equation: the dissociation, "Na+ + Na+".
    const std::string sulfate_twice = bytes({0, 0, 1, 0, 1, 0, 0, 1, 0, 0});
    WriteIn("regressions", "equation_terms", "sulfate-named-twice-dry",
          bytes({0, 0, 1, 1, 1, 17, 3, 20, 3}) + sulfate_twice);
    WriteIn("regressions", "equation_terms", "sulfate-named-twice-in-water",
          bytes({3, 0, 1, 1, 3, 17, 3, 17, 3, 20, 3, 20, 3}) + sulfate_twice);
    WriteIn("regressions", "equation_terms", "sodium-concentration-of-the-sulfate",
          bytes({3, 0, 1, 1, 1, 3, 2, 12, 2, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 12, 0, 0, 13, 0, 1, 2, 0, 7}));
    WriteIn("regressions", "equation_terms", "two-units-of-sulfate-named-twice",
          bytes({3, 0, 1, 1, 0, 3, 4, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0}));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer <folder>\n");
        return 2;
    }
    out = argv[1];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the field editors' documents
    const fs::path data = fs::path(TESMORA_SOURCE_DIR) / "data" / "molforge";
    std::mt19937 rng(2107);
    WriteRegressions();
    WriteExperiments();
    WriteEquationTermsSeeds();

    // Models: the shipped examples saved again, an empty model, models built
    // by random edits, and a model carrying the shipped library structures.
    std::vector<std::string> models;
    for (const fs::path& p : FilesIn(data / "三维例子")) {
        ModelDocument doc;
        if (ReadModelFile(p.string(), doc).ok())
            models.push_back(Bytes(doc));
    }
    {
        ModelDocument empty;
        models.push_back(Bytes(empty));
    }
    for (uint32_t seed : {1u, 2u, 3u}) {
        ModelDocument doc;
        fuzz::EngineEditRun run(doc.table());
        fuzz::RandomChoices choices(seed);
        for (int i = 0; i < 60 * static_cast<int>(seed); ++i)
            run.Step(choices);
        models.push_back(Bytes(doc));
    }
    std::vector<std::string> libraryPaths;
    for (const fs::path& p : FilesIn(data / "模型"))
        libraryPaths.push_back(p.string());
    {
        ModelDocument doc;
        LoadLibraryStructures(libraryPaths, doc.store(), doc.libraryItemCount);
        models.push_back(Bytes(doc));
    }
    for (size_t i = 0; i < models.size(); ++i) {
        Write("model_reader", "model-" + std::to_string(i), models[i]);
        Write("attached_model", "compiled-" + std::to_string(i),
              [&] {
                  std::string exe;
                  BuildAttachedModel("\x7f" "ELF player program bytes", models[i], exe);
                  return exe;
              }());
        if (i + 1 < models.size()) // the engine has no use for library structures
            Write("engine_edits", "edits-" + std::to_string(i), models[i] + '\0' + RandomBytes(rng, 400));
    }
    Write("engine_edits", "edits-empty", std::string(1, '\0') + RandomBytes(rng, 1200));

    // Library structure files, one to four in a row separated by NUL bytes.
    std::string all;
    for (size_t i = 0; i < libraryPaths.size(); ++i) {
        const std::string bytes = ReadAll(libraryPaths[i]);
        Write("library_reader", "structure-" + std::to_string(i), bytes);
        all += (i ? std::string(1, '\0') : std::string()) + bytes;
    }
    Write("library_reader", "structures-all", all);

    // Text: a few lines of Chinese and ASCII, and the example models.
    platform::TextLines text;
    for (const char* line : {"2107", "乙酸", "", "Ardenvik SoftwareTesmora-三维结构", "-0.209999993443489", "一二三 abc"})
        text.Add(line);
    std::string textBytes;
    text.ToBytes(textBytes);
    Write("text_lines", "lines", textBytes);
    Write("text_lines", "model", models.front());

    // Numbers as the files store them, and texts at the edges of the grammar.
    int n = 0;
    for (double v : {0.0, 1.0, -0.2f * 1.0, 1e20, 9.99999974737875e-5, 3.4028234663852886e38, 1e-310, 123456789.0})
        Write("number_text", "real-" + std::to_string(n++), platform::FormatReal(v));
    for (const char* t : {"2147483647", "-2147483648", " +12 ", "1E-5000", "-1e309", "INF", "NAN", "0x10", "1.5e+3\r"})
        Write("number_text", "text-" + std::to_string(n++), t);

    // Periodic-table skins: small ones whose cells all fit their pictures,
    // one whose cells do not, and one cut short.
    {
        const reference::SkinGeometry tiny = SmallSkinGeometry(3, 3);
        QImage picture = SkinPicture(40, 22, QColor(250, 250, 246));
        for (int x = 0; x < 40; x += 2)
            picture.setPixelColor(x, (x * 7) % 22, QColor(127, 255, 127));
        const std::string skin = reference::SkinFileBytes(tiny, picture);
        Write("skin_reader", "tiny", skin);
        reference::SkinGeometry wide = tiny;
        wide.rect_w = 4;
        Write("skin_reader", "cells-outside", reference::SkinFileBytes(wide, picture));
        Write("skin_reader", "cut", skin.substr(0, skin.size() / 2));
        const QImage larger = SkinPicture(80, 50, QColor(208, 240, 255));
        reference::SkinGeometry apart = tiny;
        apart.rect_w = 4;
        apart.rect_h = 5;
        apart.fb_offx = 3;
        apart.fb_offy = 4;
        Write("skin_reader", "series-apart", reference::SkinFileBytes(apart, larger));
    }
    // The laboratory's libraries: the shipped reagents and equations, and a
    // few records of each saved again by the writers.
    {
        const fs::path res = fs::path(TESMORA_SOURCE_DIR) / "data" / "reactbench" / "res";
        const std::string yp = ReadAll((res / "allyp.txt").string());
        const std::string fcs = ReadAll((res / "allfcs.txt").string());
        Write("chem_library", "shipped", yp + '\0' + fcs);
        lab::ChemLibrary lib;
        lab::load_yp_lib(lib, (res / "allyp.txt").string());
        lab::load_fcs_lib(lib, (res / "allfcs.txt").string());
        lab::ChemLibrary few;
        for (int i = 0; i < 4 && i < lib.allyp_count(); ++i)
            few.allyp.append(std::make_unique<lab::YAOPIN>(lib.allyp[i]));
        for (int i = 0; i < 4 && i < lib.allfcs_count(); ++i)
            few.allfcs.append(std::make_unique<lab::FANGCHENGSHI>(lib.allfcs[i]));
        const std::string ypPath = (out / "chem-yp.tmp").string(), fcsPath = (out / "chem-fcs.tmp").string();
        lab::save_yp_lib(few, ypPath);
        lab::save_fcs_lib(few, fcsPath);
        Write("chem_library", "few", ReadAll(ypPath) + '\0' + ReadAll(fcsPath));
        // Markers followed by blanks were no markers: nothing was read, and
        // nothing was said.
        auto blanks_after_markers = [](std::string text) {
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"</next>\r\n", "</next> \r\n"},
                                           std::pair<std::string, std::string>{"</over>\r\n", "</over>\t\r\n"}})
                for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                    text.replace(at, from.size(), to);
            return text;
        };
        WriteIn("regressions", "chem_library", "blanks-after-markers",
                blanks_after_markers(ReadAll(ypPath)) + '\0' + blanks_after_markers(ReadAll(fcsPath)));
        fs::remove(ypPath);
        fs::remove(fcsPath);
        // The colour strengths: the shipped file, and lines of every kind a
        // reader skips or takes.
        Write("color_strengths", "shipped", ReadAll((res / "ypyanse.txt").string()));
        platform::TextLines strengths;
        for (const char* line : {"// 注释", "", "  Cu2+(离子)\t 0.1  ", "Two words(溶解) 2", "Alone(溶解)", "0.1",
                                 "D(溶解) 0.1x", "E(溶解) 0", "G(溶解) 1e-12", "H(溶解) 5000", "I(溶解) nan",
                                 "Cu2+(离子) 0.3", "J(溶解) 1E-9", "K(溶解) 1000"})
            strengths.Add(line);
        std::string strengthBytes;
        strengths.ToBytes(strengthBytes);
        Write("color_strengths", "lines", strengthBytes + "\xff\xfe 0.1\r\nbare\rCR 0.2\nL(溶解) 0.5");
    }
    Write("settings", "conf",
          "# Tesmora\nproduct_web_address = https://tesmora.example/\n"
          "contact_mail_address = mailto:support@tesmora.example\nanimation_command = /usr/bin/true\n"
          "unknown = 1\nproduct_web_address = ftp://x\n");

    // Experiment programs as the program editor stores them: blocks, loops,
    // functions, the window's statements, and faulty lines.
    const char* programs[] = {
        "判断1:如果(x>1)则执行\n    y = x*2\n结束判断1\n",
        "循环1:当(n<3)成立\nn=n+1\n结束循环1\nx=pow(2,n)+sqrt(x)-abs(0-3)/fd(n)\n",
        "循环1:当(x<5和n<2或x=2)成立\n  判断2:如果((x>1))则执行\n  x=x+1\n  结束判断2\n结束循环1\n",
        "注释 a comment\n// x=1\n\n简单发声\n暂停\n停止\n重新运行\n播放声音(ding.wav)\n打开(notes.txt)\n"
        "打开(https://example.org)\n打开(lesson2.cem)\n退出\n",
        "x=1e+3*2.5E-2/(0-4)\nx=sin(x)+cos(x)+tan(x)+atan(x)+exp(0)+log(2)+log10(100)\nx=E15\nx=1+pd(2)\n",
        "结束循环1\n判断1:如果(x>1\nx=y=2\nx\n",
    };
    for (size_t i = 0; i < std::size(programs); ++i)
        Write("program_text", "program-" + std::to_string(i), programs[i]);

    WriteHtmlBodySeeds();
    WriteReferenceDbSeeds();
    return 0;
}
