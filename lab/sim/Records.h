// The records of the laboratory: apparatus objects, tubes, gas paths,
// annotations, button and curve objects, library reagents and equations.
// Fields are declared in the order the experiment document and the library
// files walk them, reserved slots included (the document keeps one value per
// slot). Text is UTF-8 in memory; colours are TColor values.
//
// Each record has a field visitor, visit_fields(record, v), that calls
// v(name, field) once per field in declaration order. `field` is an int32_t,
// uint8_t, double or std::string, a std::array of those, a nested record
// (ZHU_SHI_S, or a std::array of FANGCHENGSHI) or, for the lines of a text,
// a std::vector<std::string>. The owned run-time handles (pictures, particle
// systems, curve pictures) and the picture size are not fields.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "lab/sim/Handles.h"
#include "lab/sim/Kinds.h"
#include "lab/sim/Particles.h"

namespace tesmora::lab {

// Font style bits (`font_style`).
inline constexpr uint8_t kFontBold = 1;
inline constexpr uint8_t kFontItalic = 2;
inline constexpr uint8_t kFontUnderline = 4;
inline constexpr uint8_t kFontStrikeOut = 8;

inline constexpr uint8_t kGb2312Charset = 134;

// A font as the laboratory keeps it; only the drawing layer turns it into a
// real font. The defaults are the annotation font ("注释字体"): 宋体, navy,
// height -14 (11 points on a 96 dpi screen), no style.
struct LabFont {
    uint8_t charset = kGb2312Charset;
    TColor color = kNavy;
    int32_t height = -14;
    uint8_t pitch = 0;
    int32_t size = 11;
    uint8_t style = 0;
    std::string name = "宋体";

    bool operator==(const LabFont&) const = default;
};

// One free text annotation, and the shape of an apparatus object's label.
struct ZHU_SHI_S {
    int32_t used = 0;
    int32_t x = 0, y = 0; // top-left of the first line (a label: offset from its object's centre, zoom 1)
    int32_t w = 0;        // widest line as last drawn, at the current zoom
    int32_t h = 0;        // height of the text block, zoom 1
    uint8_t font_charset = 0;
    TColor font_color = 0;
    int32_t font_height = 0;
    uint8_t font_pitch = 0;
    int32_t font_size = 0;
    uint8_t font_style = 0;
    std::string font_name;
    std::vector<std::string> lines; // the text, one entry per line

    LabFont font() const;
    void set_font(const LabFont& f);
};

// One button object.
struct BUTTON {
    int32_t used = 0;
    int32_t x = 0, y = 0; // centre, at the current zoom
    int32_t text_w = 0, text_h = 0;
    uint8_t font_charset = 0;
    TColor font_color = 0;
    int32_t font_height = 0;
    uint8_t font_pitch = 0;
    int32_t font_size = 0;
    uint8_t font_style = 0;
    std::string font_name;
    std::string caption;
    int32_t w = 0, h = 0;
    int32_t border_style = 0; // 1: raised face with border and bevel
    TColor color1 = 0;        // pen of the raised face
    TColor color2 = 0;        // kept by the document only
    TColor color3 = 0;        // face fill
    TColor color4 = 0;        // face fill while the mouse is over it during a run
    std::array<int32_t, 3> spare{};

    LabFont font() const; // the caption font
};

// One curve object: up to five series drawn into a 240 x 240 picture.
struct FUN_GRAPH {
    int32_t used = 0;
    int32_t x = 0, y = 0; // centre of the picture, at the current zoom
    double x_scale = 0, y_scale = 0; // value per 30 pixels
    double x_org = 0, y_org = 0;     // origin: pixels from the left edge, up from the bottom edge
    TColor back_color = 0;
    TColor axis_color = 0;
    int32_t transparent = 0;
    std::array<TColor, kFunGraphSeries> series_color{};
    std::array<int32_t, kFunGraphSeries> spare_a{};
    std::array<double, kFunGraphSeries> last_x{};
    std::array<double, kFunGraphSeries> cur_x{};
    std::array<int32_t, kFunGraphSeries> spare_b{};
    std::array<double, kFunGraphSeries> last_y{};
    std::array<double, kFunGraphSeries> cur_y{};
    std::array<std::string, kFunGraphSeries> x_var; // "数值0": the constant 0
    std::array<std::string, kFunGraphSeries> y_var;

    // The slot's drawing surface (its entry of fun_graph_bmp); moves with the
    // slot when slots close up, freed when the slot is cleared.
    Owned<CurvePicture> fun_graph_bmp;
};

// One reagent of the library.
struct YAOPIN {
    int32_t flag = 0;        // set by the library editor when it changes the record
    std::string key_name;    // normalised name, built by the editor, kept by the file
    std::string name;        // the lookup key: formula plus state suffix, "H2O(液体)"
    double mol_mass = 0;     // g/mol
    double valence = 0;
    std::string state;       // "固体", "液体", "气体", "溶解" or "离子"
    std::string state2;      // copy of `state` kept by the file
    TColor color = 0;        // 0: colourless (dissolved species and ions)
    double density = 0;      // g/ml
    std::array<double, 2> spare_real{}; // the file's two fixed reals, 100 and 1000
    std::string remark;
    double solubility = 0;   // g per 100 g of water at 20 °C; 0 none
};

// One reaction equation, in the library and in each object's own list.
struct FANGCHENGSHI {
    int32_t flag = 0;
    std::string name;
    int32_t fyw_count = 0; // reactants, 0..10
    int32_t scw_count = 0; // products, 0..10
    std::array<std::string, kFcsSideMax> fyw;
    std::array<std::string, kFcsSideMax> scw;
    std::array<int32_t, kFcsSideMax> fyw_xs{};
    std::array<int32_t, kFcsSideMax> scw_xs{};
    double heat = 0;
    std::string condition; // blank-separated tokens: "加热", "高温", "点燃", "温度>99" ...
    double speed = 0;      // mol per second per unit of coefficient
    double balance = 0;    // equilibrium degree, 0..100
    std::string mode;      // "单向" or "可逆"
    std::string type;      // "普通", "离子" or "扩展"
    std::array<std::string, 3> extra; // the third: "水的电离" marks the water ionisation

    bool operator==(const FANGCHENGSHI&) const = default;
};

// A number no object has carried before (RONGQI::revision).
uint64_t next_revision();

// One apparatus object of any kind.
struct RONGQI {
    int32_t used = 0;
    std::string name; // "容器<n>", unique; key of parent and tube links
    int32_t kind = 0;
    int32_t variant = 0;
    int32_t x = 0, y = 0; // centre, at the current zoom
    int32_t pour_state = 0; // 0 upright, 1 inverted, 2 tilted for pouring
    double clamp_angle = 0;
    double capacity = 0;  // ml
    double liquid_h = 0;  // liquid column height, picture pixels at zoom 1
    int32_t capped = 0;   // stopper in; lamp: cap on; glass rod: receiver below
    std::array<int32_t, 4> mouth{};
    TColor stopper_color = 0;
    int32_t capped2 = 0;  // second stopper; lamp: flame_state; glass rod: rod_flowing
    std::array<int32_t, 4> mouth2{}; // lamp: [2] flame_w, [3] flame_h; glass rod: [1] stream_end_y
    TColor stopper2_color = 0;
    int32_t clamp = 0;    // stand: carries its clamp; dispensers and glass rod: tap (1 closed)
    int32_t ring = 0;     // stand: 0 none, 1 ring, 2 ring with gauze; funnel: filter_paper
    int32_t rod_hit_x = 0;
    int32_t clamp_h = 0;  // stand: clamp height; glass rod: rod_hit_y
    int32_t spare_int = 0;
    int32_t ring_h = 0;
    std::string parent;   // name of the object it stands on, sits on or hangs from
    int32_t attach = 0;
    double wendu = 0;     // temperature, °C
    std::string pic_file; // picture object: the user's picture file
    std::array<std::string, 2> spare_text;
    TColor stream_color = 0;
    int32_t heated = 0;
    int32_t smart_fcs = 0;
    double over_qiti = 0; // gas beyond the free volume, mol
    std::array<double, 2> spare_real{};
    ZHU_SHI_S label;
    int32_t yp_count = 0;
    std::array<std::string, kRqYpMax> yp_name;
    std::array<double, kRqYpMax> yp_g{};
    std::array<double, kRqYpMax> yp_ml{};
    std::array<double, kRqYpMax> yp_mol{};
    std::array<std::string, kRqYpMax> yp_g_bl;
    std::array<std::string, kRqYpMax> yp_mol_bl;
    int32_t fcs_count = 0;
    std::array<FANGCHENGSHI, kRqFcsMax> fcs;
    // The block of 20 ints that the document keeps together.
    int32_t lizi_fcs = 0; // 0: ionic equations stay out of the automatic search
    int32_t rongjie = 0;  // 1: dissolution and crystallisation
    int32_t speed = 0;    // reaction speed slider 0..20, 10 normal
    std::array<int32_t, 17> int_spare{};
    double qiti_new = 0;
    double buble_acc = 0;
    TColor liquid_color = 0;
    std::array<double, kRqYpMax> guti_all{};
    std::array<double, kRqYpMax> guti_new{};
    double guti_peak = 0;
    double all_yeti_ml = 0;
    double all_qiti_mol = 0;
    double all_qiti_ml = 0;
    double all_guti_ml = 0;
    int32_t stream_phase = 0;

    // Size of the working picture at zoom 1, set by whoever loads the pictures.
    int32_t pic_w = 0, pic_h = 0;
    // Names what the simulation derives the object's reactions from: its
    // species names, its listed equations and its two equation options
    // (smart_fcs, lizi_fcs). Whatever changes one of them gives the object a
    // new number (changed_setting), never given before, so that what was
    // derived for a number holds while the object carries it; a copy carries
    // its original's. Not stored.
    uint64_t revision = next_revision();
    // A jar collecting gas over water: the bubbles owed for the gas that,
    // once the jar holds no more, escaped round its mouth into the trough's
    // water and has not yet been shown there. Not stored.
    double escape_acc = 0;
    // Owned run-time handles (see Handles.h): not stored, not copied.
    Owned<RqPictures> pics;
    Owned<TBuble> rq_buble;     // has_bubbles kinds only
    Owned<TDeposit> rq_deposit; // open vessels only
    mutable Owned<RqSimCache> sim_cache; // derived lookups, filled on demand

    // The per-kind names of the shared int slots.
    int32_t& tap() { return clamp; }
    int32_t tap() const { return clamp; }
    int32_t& filter_paper() { return ring; }
    int32_t filter_paper() const { return ring; }
    int32_t& flame_state() { return capped2; }
    int32_t flame_state() const { return capped2; }
    int32_t& rod_flowing() { return capped2; }
    int32_t rod_flowing() const { return capped2; }
    int32_t& flame_w() { return mouth2[2]; }
    int32_t flame_w() const { return mouth2[2]; }
    int32_t& flame_h() { return mouth2[3]; }
    int32_t flame_h() const { return mouth2[3]; }
    int32_t& stream_end_y() { return mouth2[1]; }
    int32_t stream_end_y() const { return mouth2[1]; }
    int32_t& rod_hit_y() { return clamp_h; }
    int32_t rod_hit_y() const { return clamp_h; }
};

// One tube.
struct DAOGUAN {
    int32_t used = 0;
    std::string name; // "导管<n>", unique; key of tube-to-tube links
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // the two ends, at the current zoom
    std::array<int32_t, 4> reserved_ints{};
    int32_t shape = 0; // 1..5, from the tube palette
    std::string link1_name;
    int32_t link1 = 0; // 0 open; 101..299 in that vessel; 1001/1002 joined to end 1/2 of a tube
    int32_t moved1 = 0;
    std::string link2_name;
    int32_t link2 = 0;
    int32_t moved2 = 0;
    int32_t path_flag = 0; // cleared by the gas-path builder; read by nothing
    int32_t path_spare = 0;
    int32_t visited = 0;
    std::array<int32_t, 2> visit_spare{};
    std::array<double, 3> reserved_d{};
    double buble_acc = 0;
    int32_t buble_end = 0;
};

// One object's equation list, kept across the reload of a run snapshot.
struct T_RONGQI_FCS {
    int32_t used = 0;
    std::string name;
    std::array<FANGCHENGSHI, kRqFcsMax> fcs;
    int32_t fcs_count = 0;
};

// One gas path of the current simulation step.
struct BIG_DG {
    int32_t flow = 0;
    std::string src;
    std::string dst; // a vessel, "空" (open end) or "导管封闭" (loop)
    std::string src_tube;
    std::string dst_tube;
    int32_t src_end = 0;
    int32_t dst_end = 0;
    double share = 0;
    int32_t spare = 0;
};

// ---------------------------------------------------------------------------
// Field visitors.

template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

template <class R, class V>
    requires RecordOf<R, ZHU_SHI_S>
void visit_fields(R& r, V&& v)
{
    v("used", r.used);
    v("x", r.x);
    v("y", r.y);
    v("w", r.w);
    v("h", r.h);
    v("font_charset", r.font_charset);
    v("font_color", r.font_color);
    v("font_height", r.font_height);
    v("font_pitch", r.font_pitch);
    v("font_size", r.font_size);
    v("font_style", r.font_style);
    v("font_name", r.font_name);
    v("lines", r.lines);
}

template <class R, class V>
    requires RecordOf<R, BUTTON>
void visit_fields(R& r, V&& v)
{
    v("used", r.used);
    v("x", r.x);
    v("y", r.y);
    v("text_w", r.text_w);
    v("text_h", r.text_h);
    v("font_charset", r.font_charset);
    v("font_color", r.font_color);
    v("font_height", r.font_height);
    v("font_pitch", r.font_pitch);
    v("font_size", r.font_size);
    v("font_style", r.font_style);
    v("font_name", r.font_name);
    v("caption", r.caption);
    v("w", r.w);
    v("h", r.h);
    v("border_style", r.border_style);
    v("color1", r.color1);
    v("color2", r.color2);
    v("color3", r.color3);
    v("color4", r.color4);
    v("spare", r.spare);
}

template <class R, class V>
    requires RecordOf<R, FUN_GRAPH>
void visit_fields(R& r, V&& v)
{
    v("used", r.used);
    v("x", r.x);
    v("y", r.y);
    v("x_scale", r.x_scale);
    v("y_scale", r.y_scale);
    v("x_org", r.x_org);
    v("y_org", r.y_org);
    v("back_color", r.back_color);
    v("axis_color", r.axis_color);
    v("transparent", r.transparent);
    v("series_color", r.series_color);
    v("spare_a", r.spare_a);
    v("last_x", r.last_x);
    v("cur_x", r.cur_x);
    v("spare_b", r.spare_b);
    v("last_y", r.last_y);
    v("cur_y", r.cur_y);
    v("x_var", r.x_var);
    v("y_var", r.y_var);
}

template <class R, class V>
    requires RecordOf<R, YAOPIN>
void visit_fields(R& r, V&& v)
{
    v("flag", r.flag);
    v("key_name", r.key_name);
    v("name", r.name);
    v("mol_mass", r.mol_mass);
    v("valence", r.valence);
    v("state", r.state);
    v("state2", r.state2);
    v("color", r.color);
    v("density", r.density);
    v("spare_real", r.spare_real);
    v("remark", r.remark);
    v("solubility", r.solubility);
}

template <class R, class V>
    requires RecordOf<R, FANGCHENGSHI>
void visit_fields(R& r, V&& v)
{
    v("flag", r.flag);
    v("name", r.name);
    v("fyw_count", r.fyw_count);
    v("scw_count", r.scw_count);
    v("fyw", r.fyw);
    v("scw", r.scw);
    v("fyw_xs", r.fyw_xs);
    v("scw_xs", r.scw_xs);
    v("heat", r.heat);
    v("condition", r.condition);
    v("speed", r.speed);
    v("balance", r.balance);
    v("mode", r.mode);
    v("type", r.type);
    v("extra", r.extra);
}

template <class R, class V>
    requires RecordOf<R, RONGQI>
void visit_fields(R& r, V&& v)
{
    v("used", r.used);
    v("name", r.name);
    v("kind", r.kind);
    v("variant", r.variant);
    v("x", r.x);
    v("y", r.y);
    v("pour_state", r.pour_state);
    v("clamp_angle", r.clamp_angle);
    v("capacity", r.capacity);
    v("liquid_h", r.liquid_h);
    v("capped", r.capped);
    v("mouth", r.mouth);
    v("stopper_color", r.stopper_color);
    v("capped2", r.capped2);
    v("mouth2", r.mouth2);
    v("stopper2_color", r.stopper2_color);
    v("clamp", r.clamp);
    v("ring", r.ring);
    v("rod_hit_x", r.rod_hit_x);
    v("clamp_h", r.clamp_h);
    v("spare_int", r.spare_int);
    v("ring_h", r.ring_h);
    v("parent", r.parent);
    v("attach", r.attach);
    v("wendu", r.wendu);
    v("pic_file", r.pic_file);
    v("spare_text", r.spare_text);
    v("stream_color", r.stream_color);
    v("heated", r.heated);
    v("smart_fcs", r.smart_fcs);
    v("over_qiti", r.over_qiti);
    v("spare_real", r.spare_real);
    v("label", r.label);
    v("yp_count", r.yp_count);
    v("yp_name", r.yp_name);
    v("yp_g", r.yp_g);
    v("yp_ml", r.yp_ml);
    v("yp_mol", r.yp_mol);
    v("yp_g_bl", r.yp_g_bl);
    v("yp_mol_bl", r.yp_mol_bl);
    v("fcs_count", r.fcs_count);
    v("fcs", r.fcs);
    v("lizi_fcs", r.lizi_fcs);
    v("rongjie", r.rongjie);
    v("speed", r.speed);
    v("int_spare", r.int_spare);
    v("qiti_new", r.qiti_new);
    v("buble_acc", r.buble_acc);
    v("liquid_color", r.liquid_color);
    v("guti_all", r.guti_all);
    v("guti_new", r.guti_new);
    v("guti_peak", r.guti_peak);
    v("all_yeti_ml", r.all_yeti_ml);
    v("all_qiti_mol", r.all_qiti_mol);
    v("all_qiti_ml", r.all_qiti_ml);
    v("all_guti_ml", r.all_guti_ml);
    v("stream_phase", r.stream_phase);
}

template <class R, class V>
    requires RecordOf<R, DAOGUAN>
void visit_fields(R& r, V&& v)
{
    v("used", r.used);
    v("name", r.name);
    v("x1", r.x1);
    v("y1", r.y1);
    v("x2", r.x2);
    v("y2", r.y2);
    v("reserved_ints", r.reserved_ints);
    v("shape", r.shape);
    v("link1_name", r.link1_name);
    v("link1", r.link1);
    v("moved1", r.moved1);
    v("link2_name", r.link2_name);
    v("link2", r.link2);
    v("moved2", r.moved2);
    v("path_flag", r.path_flag);
    v("path_spare", r.path_spare);
    v("visited", r.visited);
    v("visit_spare", r.visit_spare);
    v("reserved_d", r.reserved_d);
    v("buble_acc", r.buble_acc);
    v("buble_end", r.buble_end);
}

template <class R, class V>
    requires RecordOf<R, T_RONGQI_FCS>
void visit_fields(R& r, V&& v)
{
    v("used", r.used);
    v("name", r.name);
    v("fcs", r.fcs);
    v("fcs_count", r.fcs_count);
}

template <class R, class V>
    requires RecordOf<R, BIG_DG>
void visit_fields(R& r, V&& v)
{
    v("flow", r.flow);
    v("src", r.src);
    v("dst", r.dst);
    v("src_tube", r.src_tube);
    v("dst_tube", r.dst_tube);
    v("src_end", r.src_end);
    v("dst_end", r.dst_end);
    v("share", r.share);
    v("spare", r.spare);
}

// An equation side's count as a safe loop bound: 0..10 whatever the record holds.
inline int side_count(int32_t n)
{
    return n < 0 ? 0 : (n > kFcsSideMax ? kFcsSideMax : n);
}
// The object's species count as a safe loop bound: 0..100.
inline int species_count(const RONGQI& r)
{
    return r.yp_count < 0 ? 0 : (r.yp_count > kRqYpMax ? kRqYpMax : r.yp_count);
}
// The object's equation count as a safe loop bound: 0..50.
inline int equation_count(int32_t n)
{
    return n < 0 ? 0 : (n > kRqFcsMax ? kRqFcsMax : n);
}

// Gives object r a new revision: its species names, listed equations or
// equation options have changed.
inline void changed_setting(RONGQI& r)
{
    r.revision = next_revision();
}

// Appends a species at the end of the object's list with zero amounts, no
// bindings and no precipitate. Returns its index, or -1 (and changes
// nothing) when the list already holds 100 species.
int append_rq_yp(RONGQI& r, const std::string& name);

// Index of the species `name` in the object's list (exact comparison, first
// match), or -1.
int find_rq_yp(const RONGQI& r, const std::string& name);

// Index of the species `name` in the object's list, appended when missing;
// -1 when it is missing and the list is full.
int find_or_append_rq_yp(RONGQI& r, const std::string& name);

} // namespace tesmora::lab
