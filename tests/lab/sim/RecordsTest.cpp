// The laboratory records: field order as the document walks it, the shared
// int slots, what a copy carries, object defaults and the species limit.
#include "lab/sim/Experiment.h"
#include "LabKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

namespace tesmora {
namespace {

using namespace lab;

template <class R>
std::vector<std::string> FieldNames(const R& r)
{
    std::vector<std::string> names;
    visit_fields(r, [&](const char* name, const auto&) { names.emplace_back(name); });
    return names;
}

TEST(LabRecords, VisitorsWalkTheFieldsInDeclarationOrder)
{
    EXPECT_EQ(FieldNames(RONGQI{}),
              (std::vector<std::string>{
                  "used", "name", "kind", "variant", "x", "y", "pour_state", "clamp_angle", "capacity", "liquid_h",
                  "capped", "mouth", "stopper_color", "capped2", "mouth2", "stopper2_color", "clamp", "ring",
                  "rod_hit_x", "clamp_h", "spare_int", "ring_h", "parent", "attach", "wendu", "pic_file",
                  "spare_text", "stream_color", "heated", "smart_fcs", "over_qiti", "spare_real", "label",
                  "yp_count", "yp_name", "yp_g", "yp_ml", "yp_mol", "yp_g_bl", "yp_mol_bl", "fcs_count", "fcs",
                  "lizi_fcs", "rongjie", "speed", "int_spare", "qiti_new", "buble_acc", "liquid_color", "guti_all",
                  "guti_new", "guti_peak", "all_yeti_ml", "all_qiti_mol", "all_qiti_ml", "all_guti_ml",
                  "stream_phase"}));
    EXPECT_EQ(FieldNames(DAOGUAN{}),
              (std::vector<std::string>{"used", "name", "x1", "y1", "x2", "y2", "reserved_ints", "shape",
                                        "link1_name", "link1", "moved1", "link2_name", "link2", "moved2",
                                        "path_flag", "path_spare", "visited", "visit_spare", "reserved_d",
                                        "buble_acc", "buble_end"}));
    EXPECT_EQ(FieldNames(T_RONGQI_FCS{}), (std::vector<std::string>{"used", "name", "fcs", "fcs_count"}));
    EXPECT_EQ(FieldNames(BIG_DG{}), (std::vector<std::string>{"flow", "src", "dst", "src_tube", "dst_tube",
                                                              "src_end", "dst_end", "share", "spare"}));
    EXPECT_EQ(FieldNames(ZHU_SHI_S{}),
              (std::vector<std::string>{"used", "x", "y", "w", "h", "font_charset", "font_color", "font_height",
                                        "font_pitch", "font_size", "font_style", "font_name", "lines"}));
    EXPECT_EQ(FieldNames(BUTTON{}),
              (std::vector<std::string>{"used", "x", "y", "text_w", "text_h", "font_charset", "font_color",
                                        "font_height", "font_pitch", "font_size", "font_style", "font_name",
                                        "caption", "w", "h", "border_style", "color1", "color2", "color3",
                                        "color4", "spare"}));
    EXPECT_EQ(FieldNames(FUN_GRAPH{}),
              (std::vector<std::string>{"used", "x", "y", "x_scale", "y_scale", "x_org", "y_org", "back_color",
                                        "axis_color", "transparent", "series_color", "spare_a", "last_x", "cur_x",
                                        "spare_b", "last_y", "cur_y", "x_var", "y_var"}));
    EXPECT_EQ(FieldNames(YAOPIN{}),
              (std::vector<std::string>{"flag", "key_name", "name", "mol_mass", "valence", "state", "state2",
                                        "color", "density", "spare_real", "remark", "solubility"}));
    EXPECT_EQ(FieldNames(FANGCHENGSHI{}),
              (std::vector<std::string>{"flag", "name", "fyw_count", "scw_count", "fyw", "scw", "fyw_xs", "scw_xs",
                                        "heat", "condition", "speed", "balance", "mode", "type", "extra"}));
}

// Gives every visited value a distinct content, and writes all of them as
// text, descending into arrays and nested records.
struct Filler {
    int next = 1;
    void operator()(const char*, int32_t& v) { v = next++; }
    void operator()(const char*, uint8_t& v) { v = static_cast<uint8_t>(next++); }
    void operator()(const char*, double& v) { v = next++ + 0.25; }
    void operator()(const char*, std::string& v) { v = "值" + std::to_string(next++); }
    void operator()(const char*, std::vector<std::string>& v) { v = {"行" + std::to_string(next++), "二"}; }
    template <class T, size_t N>
    void operator()(const char* n, std::array<T, N>& a)
    {
        for (T& e : a)
            (*this)(n, e);
    }
    template <class R>
        requires std::is_class_v<R>
    void operator()(const char*, R& rec)
    {
        visit_fields(rec, *this);
    }
};

struct CountingPictures : RqPictures {
    int* alive;
    explicit CountingPictures(int* a) : alive(a) { ++*alive; }
    ~CountingPictures() override { --*alive; }
};

// A copy carries every stored field and no run-time handle; assigning into
// a live object leaves the live object's handles alone.
TEST(LabRecords, CopiesCarryStoredFieldsOnly)
{
    int alive = 0;
    RONGQI live;
    Filler fill;
    visit_fields(live, fill);
    live.pic_w = 40;
    live.pic_h = 90;
    live.pics.reset(std::make_unique<CountingPictures>(&alive));
    live.rq_buble.reset(std::make_unique<TBuble>(LabRect{0, 0, 40, 90}, kBlack));
    live.rq_deposit.reset(std::make_unique<TDeposit>(LabRect{0, 0, 40, 90}));

    RONGQI copy = live;
    EXPECT_EQ(labkit::RecordText(copy), labkit::RecordText(live));
    EXPECT_EQ(copy.pic_w, 40);
    EXPECT_FALSE(copy.pics);
    EXPECT_FALSE(copy.rq_buble);
    EXPECT_FALSE(copy.rq_deposit);
    EXPECT_EQ(alive, 1);

    copy.capacity = 250;
    copy.label.lines = {"新标签"};
    RONGQI* before = &live;
    RqPictures* pictures = live.pics.get();
    live = copy; // the vessel dialog writes its working copy back
    EXPECT_EQ(before, &live);
    EXPECT_EQ(live.capacity, 250);
    EXPECT_EQ(live.label.lines, std::vector<std::string>{"新标签"});
    EXPECT_EQ(live.pics.get(), pictures);
    EXPECT_TRUE(live.rq_buble);
    EXPECT_EQ(alive, 1);

    RONGQI moved = std::move(live);
    EXPECT_EQ(moved.pics.get(), pictures);
    EXPECT_EQ(alive, 1);
}

TEST(LabRecords, SharedIntSlotsAreOneField)
{
    RONGQI stand;
    stand.clamp = 1;
    RONGQI burette;
    burette.tap() = 0; // opening a burette's tap
    EXPECT_EQ(burette.clamp, 0);
    EXPECT_EQ(stand.tap(), 1); // the stand's clamp is untouched

    RONGQI r;
    r.filter_paper() = 1;
    r.flame_state() = 3;
    r.flame_w() = 36;
    r.flame_h() = 31;
    r.rod_hit_y() = 77;
    EXPECT_EQ(r.ring, 1);
    EXPECT_EQ(r.capped2, 3);
    EXPECT_EQ(r.rod_flowing(), 3);
    EXPECT_EQ(r.mouth2, (std::array<int32_t, 4>{0, 0, 36, 31}));
    r.stream_end_y() = 12;
    EXPECT_EQ(r.mouth2[1], 12);
    EXPECT_EQ(r.clamp_h, 77);
    // The document stores each slot once: no alias is a field of its own.
    const auto names = FieldNames(r);
    for (const char* alias : {"tap", "filter_paper", "flame_state", "flame_w", "flame_h", "rod_flowing",
                              "stream_end_y", "rod_hit_y"})
        EXPECT_EQ(std::count(names.begin(), names.end(), alias), 0) << alias;
}

TEST(LabRecords, InitRqGivesTheDefaults)
{
    RONGQI r;
    Filler fill;
    visit_fields(r, fill); // a reused record full of old values
    init_rq(r);
    EXPECT_EQ(r.used, 0);
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.pour_state, 0);
    EXPECT_EQ(r.capacity, 0);
    EXPECT_EQ(r.mouth, (std::array<int32_t, 4>{}));
    EXPECT_EQ(r.stopper_color, rgb(100, 100, 100));
    EXPECT_EQ(r.stopper2_color, rgb(100, 100, 100));
    EXPECT_EQ(r.clamp, 0);
    EXPECT_EQ(r.ring_h, 0);
    EXPECT_EQ(r.parent, "");
    EXPECT_EQ(r.wendu, 20.0);
    EXPECT_EQ(r.smart_fcs, 1);
    EXPECT_EQ(r.label.x, 0);
    EXPECT_EQ(r.label.y, 90);
    EXPECT_EQ(r.lizi_fcs, 0);
    EXPECT_EQ(r.rongjie, 1);
    EXPECT_EQ(r.speed, 10);
    EXPECT_EQ(r.int_spare, (std::array<int32_t, 17>{}));
    EXPECT_EQ(r.yp_count, 0);
    EXPECT_EQ(r.fcs_count, 0);
    EXPECT_EQ(r.yp_g_bl[99], "");
    EXPECT_EQ(r.yp_mol_bl[0], "");
    EXPECT_EQ(r.all_qiti_ml, 0);
    EXPECT_EQ(r.stream_phase, 0);
}

TEST(LabRecords, TheHundredAndFirstSpeciesChangesNothing)
{
    RONGQI r;
    for (int k = 0; k < kRqYpMax; ++k)
        ASSERT_EQ(append_rq_yp(r, "X" + std::to_string(k) + "(固体)"), k);
    const std::string before = labkit::RecordText(r);
    EXPECT_EQ(append_rq_yp(r, "Y(固体)"), -1);
    EXPECT_EQ(labkit::RecordText(r), before);
    EXPECT_EQ(find_rq_yp(r, "X99(固体)"), 99);
    EXPECT_EQ(find_rq_yp(r, "Y(固体)"), -1);

    // A species appended over an old entry starts clean.
    RONGQI s;
    s.yp_mol[0] = 5;
    s.guti_all[0] = 2;
    s.yp_g_bl[0] = "m";
    ASSERT_EQ(append_rq_yp(s, "NaCl(固体)"), 0);
    EXPECT_EQ(s.yp_mol[0], 0);
    EXPECT_EQ(s.guti_all[0], 0);
    EXPECT_EQ(s.yp_g_bl[0], "");
}

} // namespace
} // namespace tesmora
