// Shared helpers of the document tests: random experiments that use every
// section of the document, and the stored part of an experiment as one text
// for comparisons.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lab/app/ExperimentDocument.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/LabKit.h"
#include "platform/NumberText.h"

namespace tesmora::dockit {

using namespace tesmora::lab;

// The folder comes from a macro set by the build, so the tests find their data whatever directory
// they are started in.
inline std::string FixturePath(const std::string& name)
{
    return std::string(TESMORA_LAB_APP_TEST_DIR) + "/fixtures/" + name;
}

inline std::string GoldenPath(const std::string& name)
{
    return std::string(TESMORA_LAB_APP_TEST_DIR) + "/golden/" + name;
}

// Random values in the forms the document can carry.
class RandomValues {
public:
    explicit RandomValues(unsigned seed) : rng(seed) {}

    // The result lies in 0 to n - 1, so n must be above zero: the remainder by 0 is undefined.
    // Callers that want the limit itself pass limit + 1.
    int Below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    int32_t Int()
    {
        // Each form gets about a quarter of the draws: -5 to 5, 0 to 99999, any 32-bit pattern, or
        // one of the two extremes, which random patterns would hardly ever hit.
        switch (Below(4)) {
        case 0: return Below(11) - 5;
        case 1: return Below(100000);
        case 2: return static_cast<int32_t>(rng());
        default: return Below(2) ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
        }
    }
    // A real that survives 15 significant digits unchanged.
    double Real()
    {
        double v = 0;
        // The forms are whole numbers from -100 to 100, ordinary fractions, magnitudes scaled by
        // 2^-900 to 2^899, and tenths up to 99.9. The scaled ones stay finite, because the largest
        // is below 2^899 and a double reaches nearly 2^1024.
        switch (Below(4)) {
        case 0: v = Below(201) - 100; break;
        case 1: v = std::uniform_real_distribution<double>(-1000, 1000)(rng); break;
        case 2: v = std::ldexp(std::uniform_real_distribution<double>(0.5, 1)(rng), Below(1800) - 900); break;
        default: v = 0.1 * Below(1000); break;
        }
        if (Below(2))
            v = -v;
        // Going through text and back drops the digits the document would lose, so later
        // comparisons can be exact. With 3 drawn for the tenths, 0.1 * 3 is 0.30000000000000004 as
        // a double, and 15 digits bring it back as 0.3.
        return *platform::ParseReal(platform::FormatReal(v));
    }
    // At least 0.5 whatever Real() gives. Real() alone can be zero or negative, and the document's
    // writer refuses a vessel whose capacity is 0.
    double Positive() { return std::fabs(Real()) + 0.5; }
    int32_t Position() { return Below(kDocPositionLimit + 1); }
    std::string Text()
    {
        // The pieces mix quotes, markup characters, full-width brackets and digits that can join
        // into number-like text, such as "1" and "E5" to "1E5". None holds a CR or LF: the writer
        // turns those into spaces, so such a text would not come back equal.
        static const char* const kPieces[] = {"a", "Z", "0", "1", "9", " ", "-", "(", ")", "+", ".", "/", "\\",
                                              "\t", "\"", "<", "&", "水", "溶液", "硫酸铜", "（", "）", "α", "°",
                                              "容器", "数值0", "E5"};
        std::string s;
        // Zero to five pieces, so empty texts occur as well.
        const int n = Below(6);
        for (int i = 0; i < n; ++i)
            s += kPieces[Below(static_cast<int>(std::size(kPieces)))];
        return s;
    }
    std::vector<std::string> Texts(int max)
    {
        std::vector<std::string> v(static_cast<size_t>(Below(max + 1)));
        for (std::string& s : v)
            s = Text();
        return v;
    }

    // Fills every field of a record, nested ones too.
    template <class R>
    void Fill(R& r)
    {
        // visit_fields hands each field to one of the operator() overloads below, and the field's
        // type picks the generator. A field of a new type needs a matching overload here.
        visit_fields(r, *this);
    }
    void operator()(const char*, int32_t& v) { v = Int(); }
    void operator()(const char*, uint8_t& v) { v = static_cast<uint8_t>(rng()); }
    void operator()(const char*, double& v) { v = Real(); }
    void operator()(const char*, std::string& v) { v = Text(); }
    void operator()(const char*, std::vector<std::string>& v) { v = Texts(3); }
    // The test is on the length alone, so an array of kRqYpMax elements is left untouched whatever
    // it holds. Other arrays are filled element by element through the same overloads, which lets
    // them hold numbers, texts or records.
    template <class T, size_t N>
    void operator()(const char* n, std::array<T, N>& a)
    {
        // An object's species and equation tables are filled up to their
        // counts by the caller.
        if (N == static_cast<size_t>(kRqYpMax) || std::is_same_v<T, FANGCHENGSHI>)
            return;
        for (T& e : a)
            (*this)(n, e);
    }
    // Strings, vectors and std::array are classes too, but their own overloads are the better
    // match, so only the remaining records come here and are walked field by field.
    template <class R>
        requires(std::is_class_v<R>)
    void operator()(const char*, R& rec)
    {
        visit_fields(rec, *this);
    }

    // The single source of all draws. Each draw moves it on, so adding, removing or reordering one
    // changes what follows for the same seed.
    std::mt19937 rng;
};

// Call it after Fill, which leaves a random number in font_style. The document keeps one line for
// each of the four styles, so other bits could not come back from a read and would make the
// comparison fail.
template <class Rec>
void FixFont(Rec& r)
{
    r.font_style &= kFontBold | kFontItalic | kFontUnderline | kFontStrikeOut;
}

inline void FillEquation(RandomValues& rv, FANGCHENGSHI& f)
{
    // Fill writes the counts and the side tables with unrelated junk, so it has to come before the
    // counts are set and the unused slots emptied.
    rv.Fill(f);
    // The + 1 lets a side be completely full, and 0 leaves it empty. With a count of 2, the loop
    // below empties slots 2 up to the end, which is how slots outside the count must look for the
    // comparison.
    f.fyw_count = rv.Below(kFcsSideMax + 1);
    f.scw_count = rv.Below(kFcsSideMax + 1);
    for (int k = f.fyw_count; k < kFcsSideMax; ++k) {
        f.fyw[static_cast<size_t>(k)].clear();
        f.fyw_xs[static_cast<size_t>(k)] = 0;
    }
    for (int k = f.scw_count; k < kFcsSideMax; ++k) {
        f.scw[static_cast<size_t>(k)].clear();
        f.scw_xs[static_cast<size_t>(k)] = 0;
    }
}

// A random experiment using every section, at `zoom`, positions not
// negative. Unstored fields hold junk too; slots beyond the counts stay as
// clear_lab leaves them. Once in a while a table is filled to its limit.
inline void RandomExperiment(unsigned seed, Experiment& exp, double zoom = 1.0)
{
    static const int kKinds[] = {0,      RQ_SG,   RQ_SB,   RQ_ZXP, RQ_JQP, RQ_ZFM,  RQ_GKP, RQ_JTDG, RQ_SSDDG,
                                 RQ_FYLD, RQ_SHUIC, RQ_TIEJT, RQ_JIUJD, RQ_WENDJ, RQ_BOLB, RQ_MUK, RQ_PICOBJ, 999};
    RandomValues rv(seed);
    // Callers reuse one Experiment for many seeds, and the objects below are appended, so the old
    // contents must go first. The zoom is set after clearing for the same reason.
    clear_lab(exp, LabFont{});
    exp.zoom = zoom;
    exp.rq_next_id = rv.Below(5000);
    exp.dg_next_id = rv.Below(5000);
    // About one seed in twenty. It fills the variable, curve, annotation, button and program
    // tables, but only the first object and the first program get their inner tables filled, which
    // keeps the experiment to a workable size.
    const bool big = rv.Below(20) == 0;

    const int objects = rv.Below(5);
    for (int i = 0; i < objects; ++i) {
        auto r = std::make_unique<RONGQI>();
        rv.Fill(*r);
        // Kind, capacity, positions, label offsets and counts are set after Fill, since Fill has
        // just put arbitrary values into them that the document may refuse.
        r->kind = kKinds[rv.Below(static_cast<int>(std::size(kKinds)))];
        if (has_amounts(r->kind))
            r->capacity = rv.Positive();
        r->x = rv.Position();
        r->y = rv.Position();
        // Unlike positions, label offsets may be negative: a draw of 0 gives -kDocPositionLimit
        // and the highest draw gives +kDocPositionLimit.
        r->label.x = rv.Below(2 * kDocPositionLimit + 1) - kDocPositionLimit;
        r->label.y = rv.Below(2 * kDocPositionLimit + 1) - kDocPositionLimit;
        FixFont(r->label);
        r->yp_count = big && i == 0 ? kRqYpMax : rv.Below(6);
        // Fill skipped these tables, so the slots are written here, and only up to the count.
        for (size_t k = 0; k < static_cast<size_t>(r->yp_count); ++k) {
            r->yp_name[k] = rv.Text();
            r->yp_g[k] = rv.Real();
            r->yp_ml[k] = rv.Real(); // not stored
            r->yp_mol[k] = rv.Real();
            r->yp_g_bl[k] = rv.Text();
            r->yp_mol_bl[k] = rv.Text();
            r->guti_all[k] = rv.Real(); // not stored
        }
        r->fcs_count = big && i == 0 ? kRqFcsMax : rv.Below(4);
        for (size_t e = 0; e < static_cast<size_t>(r->fcs_count); ++e)
            FillEquation(rv, r->fcs[e]);
        exp.myrq.append(std::move(r));
    }
    const int tubes = rv.Below(4);
    for (int j = 0; j < tubes; ++j) {
        auto d = std::make_unique<DAOGUAN>();
        rv.Fill(*d);
        d->x1 = rv.Position();
        d->y1 = rv.Position();
        d->x2 = rv.Position();
        d->y2 = rv.Position();
        exp.mydg.append(std::move(d));
    }

    exp.allbl.count = big ? kBlMax : rv.Below(6);
    for (int i = 0; i < exp.allbl.count; ++i) {
        bl& v = exp.allbl.items[static_cast<size_t>(i)];
        v.kept = rv.Int();
        v.var_type = rv.Int();
        v.value_type = rv.Int();
        v.name = rv.Text();
        v.description = rv.Text();
        v.current = rv.Text();
        v.initial = rv.Text();
    }

    const int curves = big ? kFunGraphSlots : rv.Below(4);
    for (int i = 0; i < curves; ++i) {
        FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(i)];
        rv.Fill(g);
        // Any value but 0 marks a curve slot as used, so 1 to 3 checks that the number itself is
        // kept.
        g.used = 1 + rv.Below(3);
        g.x = rv.Position();
        g.y = rv.Position();
    }
    const int notes = big ? kZhuShiSlots : rv.Below(4);
    for (int i = 0; i < notes; ++i) {
        ZHU_SHI_S& z = exp.myzhu_shi_s[static_cast<size_t>(i)];
        rv.Fill(z);
        // Fill may have drawn 0 here, and StoredText stops at the first unused slot, which would
        // hide the ones behind it.
        z.used = 1;
        z.x = rv.Position();
        z.y = rv.Position();
        FixFont(z);
    }
    const int buttons = big ? kButtonSlots : rv.Below(4);
    for (int i = 0; i < buttons; ++i) {
        BUTTON& b = exp.mybutton[static_cast<size_t>(i)];
        rv.Fill(b);
        b.used = 1;
        b.x = rv.Position();
        b.y = rv.Position();
        FixFont(b);
    }

    exp.allcx.count = big ? kCxMax : rv.Below(5);
    for (int i = 0; i < exp.allcx.count; ++i) {
        cx& p = exp.allcx.items[static_cast<size_t>(i)];
        p.line_count = big && i == 0 ? kCxLines : rv.Below(6);
        for (int32_t& e : p.extra)
            e = rv.Int();
        for (int k = 0; k < p.line_count; ++k)
            p.line[static_cast<size_t>(k)] = rv.Text();
    }
}

// The part of an experiment the document stores, as one text: what a write
// followed by a read must give back.
inline std::string StoredText(const Experiment& exp)
{
    std::string s = "next " + std::to_string(exp.rq_next_id) + "," + std::to_string(exp.dg_next_id) +
                    " zoom " + platform::FormatReal(exp.zoom) + "\n";
    for (const RONGQI& live : exp.myrq) {
        RONGQI r = live; // a copy carries no pictures or particles
        // The whole table is zeroed, not just the slots in use, because these amounts are not
        // stored and a read cannot restore the junk RandomExperiment puts there. A field that
        // becomes stored has to leave these resets, or its loss would go unnoticed.
        for (size_t k = 0; k < static_cast<size_t>(kRqYpMax); ++k)
            r.yp_ml[k] = r.guti_all[k] = r.guti_new[k] = 0;
        for (FANGCHENGSHI& f : r.fcs) {
            f.type.clear();
            f.extra = {};
        }
        r.qiti_new = r.buble_acc = r.guti_peak = 0;
        r.all_yeti_ml = r.all_qiti_mol = r.all_qiti_ml = r.all_guti_ml = 0;
        r.liquid_color = 0;
        r.stream_phase = 0;
        s += "rq " + labkit::RecordText(r) + "\n";
    }
    for (const DAOGUAN& live : exp.mydg) {
        DAOGUAN d = live;
        d.buble_acc = 0;
        d.buble_end = 0;
        s += "dg " + labkit::RecordText(d) + "\n";
    }
    s += "bl " + std::to_string(exp.allbl.count) + "\n";
    // The count is printed as it is, while the loop also stops at the table's size, so a wrong
    // count shows up in the text without reading past the table.
    for (int i = 0; i < exp.allbl.count && i < kBlMax; ++i) {
        const bl& v = exp.allbl.items[static_cast<size_t>(i)];
        s += std::to_string(v.kept) + "," + std::to_string(v.var_type) + "," + std::to_string(v.value_type) + "," +
             v.name + "," + v.description + "," + v.current + "," + v.initial + "\n";
    }
    s += "cx " + std::to_string(exp.allcx.count) + "\n";
    for (int i = 0; i < exp.allcx.count && i < kCxMax; ++i) {
        const cx& p = exp.allcx.items[static_cast<size_t>(i)];
        s += std::to_string(p.line_count) + "," + std::to_string(p.extra[0]) + "," + std::to_string(p.extra[1]) +
             "," + std::to_string(p.extra[2]) + ":";
        // The bar ends each line rather than separating them, so an empty last line still counts:
        // "a" gives "a|", while "a" and "" give "a||".
        for (int k = 0; k < p.line_count && k < kCxLines; ++k)
            s += p.line[static_cast<size_t>(k)] + "|";
        s += "\n";
    }
    // The courseware slots up to the first one not in use.
    auto slots = [&s](const char* tag, const auto& table) {
        for (const auto& slot : table) {
            if (slot.used == 0)
                break;
            s += tag + labkit::RecordText(slot) + "\n";
        }
    };
    slots("fg ", exp.myfun_graph);
    slots("zs ", exp.myzhu_shi_s);
    slots("bt ", exp.mybutton);
    return s;
}

} // namespace tesmora::dockit
