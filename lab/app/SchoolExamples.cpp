#include "lab/app/SchoolExamples.h"

#include <algorithm>
#include <cmath>

#include "lab/app/ApparatusPictures.h"
#include "lab/draw/Fonts.h"
#include "lab/script/ZincExample.h"
#include "lab/sim/Carrying.h"
#include "lab/sim/Extent.h"
#include "lab/sim/Heating.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/Receivers.h"
#include "lab/sim/TubeLinks.h"
#include "lab/sim/Variables.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {

constexpr int kBenchY = 415;              // the bench top, where things stand
constexpr double kWaterMolPerMl = 1 / 18.02;

struct Builder {
    Laboratory& lab;
    std::string app_dir;
    Experiment& exp() { return lab.exp; }

    RONGQI& add(int kind, int variant, int x, int y)
    {
        RONGQI* r = create_rq(lab.exp);
        r->kind = kind;
        r->variant = variant;
        r->x = x;
        r->y = y;
        return *r;
    }
    // An open vessel of `capacity` ml holding `water_ml` of water and the
    // species in mol.
    RONGQI& vessel(int kind, int variant, double capacity, int x, int y, double water_ml,
                   std::initializer_list<std::pair<const char*, double>> species)
    {
        RONGQI& r = add(kind, variant, x, y);
        r.capacity = capacity;
        if (water_ml > 0)
            r.yp_mol[static_cast<size_t>(append_rq_yp(r, "H2O(液体)"))] = water_ml * kWaterMolPerMl;
        for (const auto& [name, mol] : species)
            r.yp_mol[static_cast<size_t>(append_rq_yp(r, name))] = mol;
        return r;
    }
    // An iron stand whose clamp is at `clamp_h` and whose ring is put away.
    RONGQI& clamp_stand(int variant, int x, int clamp_h)
    {
        RONGQI& s = add(RQ_TIEJT, variant, x, kBenchY - 115);
        s.clamp = 1;
        s.clamp_h = clamp_h;
        s.ring = 0;
        s.ring_h = 72;
        return s;
    }
    void label(RONGQI& r, std::initializer_list<const char*> lines, int dy = 0)
    {
        r.label.used = 1;
        r.label.lines.assign(lines.begin(), lines.end());
        // In the font and with the height the vessel dialog gives a label.
        r.label.set_font(lab.annotation_font);
        r.label.h = static_cast<int32_t>(
            std::trunc(std::fabs(static_cast<double>(lines.size()) * lab.annotation_font.height * 1.1)));
        if (dy)
            r.label.y = dy;
    }
    void note(int x, int y, std::initializer_list<const char*> lines)
    {
        for (ZHU_SHI_S& z : lab.exp.myzhu_shi_s) {
            if (z.used)
                continue;
            z.set_font(lab.annotation_font);
            z.used = 1;
            z.x = x;
            z.y = y;
            z.lines.assign(lines.begin(), lines.end());
            return;
        }
    }
    DAOGUAN& tube(int shape, int x1, int y1, int x2, int y2)
    {
        DAOGUAN* t = create_dg(lab.exp);
        t->shape = shape;
        t->x1 = x1;
        t->y1 = y1;
        t->x2 = x2;
        t->y2 = y2;
        return *t;
    }
    // The pictures decide the sizes that placing and linking depend on.
    void pictures()
    {
        PictureStore store;
        PictureContext ctx;
        ctx.store = &store;
        ctx.app_dir = app_dir;
        ctx.pic_style = 1;
        set_rq_bitmap(lab.exp, ctx);
    }
    void settle()
    {
        link_rq(lab.exp);
        link_dg(lab.exp);
    }
    // A stopper in the mouth, where the tool box's vessels have theirs.
    void stopper(RONGQI& r)
    {
        r.capped = 1;
        r.stopper_color = 0x6E6E6E;
        if (r.kind == RQ_ZXP && r.variant == 100)
            r.mouth = {-6, -29, 7, -20};
        if (r.kind == RQ_ZXP && r.variant == 250)
            r.mouth = {-8, -36, 8, -27};
        if (r.kind == RQ_SG && r.variant == 0)
            r.mouth = {-7, -38, 7, -48};
        if (r.kind == RQ_PDSP)
            r.mouth = {-6, -43, 8, -33};
    }
    int index(const RONGQI& r) { return find_rq(lab.exp, r.name); }
    Extent extent(const RONGQI& r) { return extent_of(r, 1.0); }
};

// Hydrochloric acid from an acid burette into sodium hydroxide coloured by
// phenolphthalein: the pink goes at the equivalent amount, 5 ml of acid or
// twenty drops. The burette hangs in the clamp of an iron stand, its tip
// just inside the neck of the conical flask that stands on the stand's base.
void titration(Laboratory& lab, const std::string& app_dir)
{
    Builder b{lab, app_dir};
    RONGQI& stand = b.clamp_stand(0, 560, 140);
    RONGQI& flask = b.vessel(RQ_ZXP, 100, 100, 560, kBenchY - 29, 20,
                             {{"NaOH(溶解)", 0.0005}, {"酚酞(指示剂)", 3e-6}});
    flask.lizi_fcs = 1; // the ions decide the indicator's colour
    changed_setting(flask);
    b.label(flask, {kTitrationBeaker, "20mL 0.025mol/L", "氢氧化钠溶液", "滴有酚酞"}, 60);
    flask.label.x = 30;
    RONGQI& burette = b.vessel(RQ_SSDDG, 50, 50, 560, 150, 50, {{"HCl(溶解)", 0.005}});
    burette.lizi_fcs = 1;
    changed_setting(burette);
    burette.tap() = 1; // closed until the teacher opens it
    b.label(burette, {kTitrationBurette, "0.1mol/L 盐酸"}, 0);
    burette.label.x = 70;
    b.pictures();
    stand.y = kBenchY - stand.pic_h / 2;
    // In the clamp, and the flask on the base right under the burette's tip.
    burette.x = stand.x + 7;
    LabPoint tip;
    dispenser_outlet(burette, 1.0, tip);
    flask.x = tip.x;
    flask.y = stand.y + stand.pic_h / 2 - 7 - flask.pic_h / 2;
    // The tip 4 pixels inside the flask's mouth.
    burette.y += static_cast<int>(b.extent(flask).top()) + 4 - tip.y;
    b.settle();
    b.note(40, 40, {"酸碱中和滴定", "1. 点“运行”，再单击滴定管选中它，旁边出现“打开”“关闭”“点滴”。",
                    "2. 每单击一次“点滴”，滴下0.25mL盐酸（约5滴）。滴定时只用“点滴”：",
                    "    “打开”后盐酸连续流下，两三秒就全部流完，来不及“关闭”。",
                    "3. 滴入约5mL盐酸时，溶液的红色恰好褪去，氢氧化钠恰好被中和。"});
}

// Copper sulfate and sodium hydroxide give blue copper hydroxide: in a test
// tube while the experiment runs, and in a beaker where it has formed
// already, poured along a glass rod into a funnel with filter paper: the
// filtrate runs into the flask, the precipitate stays on the paper.
void filtering(Laboratory& lab, const std::string& app_dir)
{
    Builder b{lab, app_dir};
    RONGQI& test_tube = b.vessel(RQ_SG, 0, 20, 120, kBenchY - 48, 5, {{"CuSO4(溶解)", 0.0005}, {"NaOH(溶解)", 0.001}});
    b.label(test_tube, {kReactionTube, "硫酸铜溶液", "加氢氧化钠溶液"}, 70);
    RONGQI& flask = b.vessel(RQ_ZXP, 100, 100, 400, kBenchY - 29, 0, {});
    b.label(flask, {kFilterFlask}, 50);
    RONGQI& funnel = b.add(RQ_LD, 50, 401, kBenchY - 58 - 29 + 10);
    funnel.capacity = 50;
    funnel.filter_paper() = 1;
    b.label(funnel, {kFilterFunnel, "（有滤纸）"}, 0);
    funnel.label.x = -80;
    RONGQI& rod = b.add(RQ_BOLB, 2, 380, 200);
    RONGQI& beaker =
        b.vessel(RQ_SB, 100, 100, 300, 200, 20, {{"Cu(OH)2(固体)", 0.002}, {"Na2SO4(溶解)", 0.002}});
    beaker.pour_state = 2;
    b.label(beaker, {"反应后的混合物"}, -60);
    b.pictures();
    test_tube.y = kBenchY - test_tube.pic_h / 2;
    // The slanted rod's lower end rests in the funnel, against the paper
    // near its rim.
    rod.mouth = {1 - rod.pic_w / 2, -(rod.pic_h / 2), rod.pic_w / 2 - 1, rod.pic_h / 2};
    const int n = b.index(funnel), g = b.index(rod), s = b.index(beaker);
    const Extent fe = b.extent(funnel);
    const LabPoint end{funnel.x - 6, static_cast<int>(fe.top()) + 12};
    rod.x = end.x - rod.mouth[2];
    rod.y = end.y - rod.mouth[3];
    rod.capped = find_receiver(lab.exp, ReceiverTable::Rod, end) == n ? 1 : 0;
    // Tilted with its lip on the rod a fifth of the way down, so that the
    // beaker lies above the rod.
    const double aim_x = rod.x + rod.mouth[0] + 0.2 * (rod.mouth[2] - rod.mouth[0]);
    const double aim_y = rod.y + rod.mouth[1] + 0.2 * (rod.mouth[3] - rod.mouth[1]);
    double best = HUGE_VAL;
    int best_x = beaker.x, best_y = beaker.y;
    for (int y = rod.y - rod.pic_h; y <= rod.y; ++y)
        for (int x = rod.x - rod.pic_h; x <= rod.x + rod.pic_h; ++x) {
            beaker.x = x;
            beaker.y = y;
            LabPoint lip;
            if (!pour_lip(beaker, 1.0, lip) || std::hypot(lip.x - aim_x, lip.y - aim_y) >= best)
                continue;
            if (find_pour_receiver(lab.exp, s) == g) {
                best = std::hypot(lip.x - aim_x, lip.y - aim_y);
                best_x = x;
                best_y = y;
            }
        }
    beaker.x = best_x;
    beaker.y = best_y;
    b.settle();
    b.note(40, 40, {"硫酸铜与氢氧化钠的反应和过滤", "点“运行”：试管中生成蓝色的氢氧化铜沉淀；",
                    "烧杯中的混合物沿玻璃棒倒进漏斗，滤液流进锥形瓶，", "沉淀留在滤纸上。"});
}

// Marble and hydrochloric acid in a stoppered flask; the gas goes through
// the tubes into limewater, which turns milky.
void carbon_dioxide(Laboratory& lab, const std::string& app_dir)
{
    Builder b{lab, app_dir};
    RONGQI& flask = b.vessel(RQ_ZXP, 100, 100, 220, kBenchY - 29, 30, {{"CaCO3(固体)", 0.05}, {"HCl(溶解)", 0.06}});
    b.stopper(flask);
    b.label(flask, {kMarbleFlask, "和稀盐酸"}, 50);
    // Clear limewater: 0.0002 mol of calcium hydroxide (0.015 g) in 10 g of
    // water, below its solubility of 0.17 g per 100 g.
    RONGQI& tube = b.vessel(RQ_SG, 0, 20, 440, kBenchY - 40, 10, {{"Ca(OH)2(溶解)", 0.0002}});
    b.label(tube, {kLimewaterTube}, 60);
    b.pictures();
    tube.y = kBenchY - tube.pic_h / 2;
    flask.y = kBenchY - flask.pic_h / 2;
    const Extent f = b.extent(flask), t = b.extent(tube);
    const int bend_y = static_cast<int>(std::min(f.top(), t.top())) - 40;
    b.tube(1, flask.x, static_cast<int>(f.top()) + 8, 330, bend_y);
    b.tube(2, 330, bend_y, tube.x, static_cast<int>(t.bottom()) - 10);
    b.settle();
    b.note(40, 40, {"制取二氧化碳", "大理石和稀盐酸反应放出二氧化碳，", "气体通入澄清石灰水，石灰水变浑浊；",
                    "继续通入，碳酸钙变成可溶的碳酸氢钙，浑浊又渐渐消失。"});
}

// Potassium permanganate heated in a test tube held in a clamp; the oxygen
// is collected over water in a gas jar standing mouth down in the trough.
void oxygen(Laboratory& lab, const std::string& app_dir)
{
    Builder b{lab, app_dir};
    b.clamp_stand(1, 250, 100);
    RONGQI& tube = b.vessel(RQ_SG, 97, 20, 248, kBenchY - 100 + 12, 0, {{"KMnO4(固体)", 0.03}});
    b.stopper(tube);
    b.label(tube, {kPermanganateTube}, -50);
    RONGQI& lamp = b.add(RQ_JIUJD, 0, 238, kBenchY - 7 - 36 + 3);
    lamp.capped = 0;
    RONGQI& trough = b.vessel(RQ_SHUIC, 1000, 1000, 540, kBenchY - 30, 800, {});
    b.label(trough, {"水槽"}, 60);
    RONGQI& jar = b.vessel(RQ_JQP, 100, 100, 560, kBenchY - 80, 100, {});
    jar.pour_state = 1;
    b.label(jar, {kGasJar, "（装满水，倒立在水中）"}, -90);
    b.pictures();
    trough.y = kBenchY - trough.pic_h / 2;
    jar.y = static_cast<int>(b.extent(trough).bottom()) - 8 - jar.pic_h / 2;
    // The delivery tube ends just inside the jar's mouth: the gas bubbles
    // out of it and up through the water in the jar.
    const Extent j = b.extent(jar);
    const int px = jar.x - 30, py = static_cast<int>(j.bottom()) + 6;
    b.tube(2, tube.x + 30, tube.y, px, py);
    b.tube(1, jar.x, static_cast<int>(j.bottom()) - 6, px, py);
    b.settle();
    b.note(40, 40, {"加热高锰酸钾制取氧气", "酒精灯加热试管中的高锰酸钾，放出氧气，", "用排水法收集在集气瓶中。",
                    "试管口放一团棉花，防止加热时高锰酸钾粉末进入导管。"});
}

// An iron nail in copper sulfate solution: copper forms on the iron; the
// curve shows the mass of copper against time.
void iron_in_copper_sulfate(Laboratory& lab, const std::string& app_dir)
{
    Builder b{lab, app_dir};
    RONGQI& beaker = b.vessel(RQ_SB, 200, 200, 220, kBenchY - 31, 100,
                              {{"CuSO4(溶解)", 0.02}, {"Fe(固体)", 0.05}, {"Cu(固体)", 0}, {"FeSO4(溶解)", 0}});
    b.label(beaker, {kIronBeaker, "放入铁钉"}, 60);
    for (int k = 0; k < beaker.yp_count; ++k)
        if (beaker.yp_name[static_cast<size_t>(k)] == "Cu(固体)")
            beaker.yp_g_bl[static_cast<size_t>(k)] = "铜的质量";
    bl copper;
    copper.var_type = 1;
    copper.name = "铜的质量";
    copper.description = "烧杯中铜的质量（克）";
    add_bl(lab.exp.allbl, copper);
    b.pictures();
    beaker.y = kBenchY - beaker.pic_h / 2;

    FUN_GRAPH& g = lab.exp.myfun_graph[0];
    g.used = 1;
    g.x = 520;
    g.y = 230;
    g.x_scale = 20;  // seconds per 30 pixels: two minutes across
    g.y_scale = 0.2; // grams per 30 pixels
    g.x_org = 28;    // room for the grams left of the axis, beside the curve
    g.y_org = 20;
    g.back_color = kWhite;
    g.axis_color = kBlack;
    g.series_color[0] = rgb(200, 60, 20);
    g.x_var[0] = "t";
    g.y_var[0] = "铜的质量";
    b.settle();
    b.note(40, 40, {"铁与硫酸铜溶液的反应", "铁钉表面析出红色的铜，溶液由蓝色逐渐变为浅绿色。",
                    "右边的曲线画出生成的铜的质量。"});
    b.note(430, 370, {"横轴：时间（秒）", "纵轴：铜的质量（克）"});
}

// Zinc in dilute hydrochloric acid, the example of the programs: the clock
// program follows the hydrogen given off, the button "加入锌粒" adds zinc
// while the experiment runs and the curve plots the hydrogen.
void zinc_in_hydrochloric_acid(Laboratory& lab, const std::string& app_dir)
{
    QuietRunHost host; // building runs no program
    ProgramRunner runner(lab, host);
    QtTextMeasurer measurer;
    RONGQI& beaker = lab.exp.myrq[build_zinc_example(runner, measurer)];
    Builder b{lab, app_dir};
    b.label(beaker, {kZincBeaker, "锌粒"}, 0);
    b.pictures();
    beaker.y = kBenchY - beaker.pic_h / 2;
    beaker.label.x = -beaker.pic_w / 2;
    beaker.label.y = beaker.pic_h / 2 + 5;
    b.note(40, 40, {"锌与盐酸反应", "锌粒在稀盐酸中溶解，放出氢气。点“运行”后，", "单击“加入锌粒”按钮再加入0.005mol锌，",
                    "右边的曲线画出生成的氢气的物质的量。"});
    b.note(400, 392, {"横轴：时间（秒）", "纵轴：氢气（mol）"});
}

// The ammonium test: ammonium chloride and sodium hydroxide solutions
// heated in a test tube held in a clamp give ammonia, which the tube leads
// to just above water coloured by phenolphthalein: the ammonia dissolves in
// it and turns it pink, and as the tube's end stays out of the water, none
// is sucked back into the hot tube. The note tells the teacher to put the
// lamp out once the water is pink, before the tube boils dry.
void ammonium_test(Laboratory& lab, const std::string& app_dir)
{
    Builder b{lab, app_dir};
    RONGQI& stand = b.clamp_stand(0, 200, 140);
    RONGQI& tube = b.vessel(RQ_SG, 0, 20, 207, kBenchY - 110, 5,
                            {{"NH4Cl(溶解)", 0.003}, {"NaOH(溶解)", 0.004}});
    b.stopper(tube);
    b.label(tube, {kAmmoniumTube, "氯化铵溶液和", "氢氧化钠溶液"}, 0);
    tube.label.x = 20;
    tube.label.y = -10;
    RONGQI& lamp = b.add(RQ_JIUJD, 0, 207, kBenchY - 36);
    lamp.capped = 0;
    constexpr double kWaterMl = 30;
    RONGQI& beaker = b.vessel(RQ_SB, 100, 100, 440, kBenchY - 23, kWaterMl, {{"酚酞(指示剂)", 3e-6}});
    beaker.lizi_fcs = 1; // the ions decide the indicator's colour
    changed_setting(beaker);
    b.label(beaker, {kAmmoniumWater, "滴有酚酞"}, 45);
    beaker.label.x = -30;
    b.pictures();
    stand.y = kBenchY - stand.pic_h / 2;
    beaker.y = kBenchY - beaker.pic_h / 2;
    b.settle();
    // The lamp stands on the stand's base; the tube's bottom 18 pixels
    // above the top of its flame.
    tube.y = lamp.y - 12 - 18 - tube.pic_h / 2;
    const Extent te = b.extent(tube), be = b.extent(beaker);
    const int bend_y = static_cast<int>(te.top()) - 30;
    // The end 5 pixels above the water, which stays clear of it even when
    // all the tube's water has boiled over into the beaker.
    double column = 0;
    int foot = 0;
    liquid_column_height(beaker.kind, kWaterMl, beaker.capacity, beaker.pic_h, column, foot);
    const int end_y = static_cast<int>(std::floor(be.bottom() - column)) - 5;
    b.tube(1, tube.x, static_cast<int>(te.top()) + 8, 340, bend_y);
    b.tube(2, 340, bend_y, beaker.x, std::max(static_cast<int>(be.top()) + 2, end_y));
    b.settle();
    b.note(40, 40, {"铵盐的检验", "加热氯化铵溶液和氢氧化钠溶液的混合物，放出氨气：", "",
                    "NH4Cl + NaOH ═△  NaCl + NH3↑ + H2O",
                    "导管口在滴有酚酞的水面上方，氨气溶于水，溶液变红（氨水显碱性）。",
                    "氨气极易溶于水，导管不要伸入水中，以免倒吸。",
                    "溶液变红后熄灭酒精灯（右击酒精灯，选“熄灭酒精灯”），不要把试管中的液体烧干。"});
}

// Copper powder heated in a conical flask of air, on the ceramic gauze of
// an iron stand's ring over the lamp; a glass tube through the stopper lets
// the flask breathe, as the balloon on it does in the textbook. The red
// copper turns black, taking up the oxygen; the label shows that the mass
// of copper, oxygen and copper oxide together stays the same.
void copper_in_air(Laboratory& lab, const std::string& app_dir)
{
    Builder b{lab, app_dir};
    RONGQI& stand = b.add(RQ_TIEJT, 0, 300, kBenchY - 115);
    stand.clamp = 0;
    stand.clamp_h = 140;
    stand.ring = 2;
    stand.ring_h = 72;
    // The 250 ml of air in the flask hold about 0.0023 mol of oxygen,
    // enough for 0.004 mol of copper powder (0.25 g).
    RONGQI& flask = b.vessel(RQ_ZXP, 250, 250, 300, 200, 0,
                             {{"Cu(固体)", 0.004}, {"O2(气体)", 0.0023}, {"CuO(固体)", 0}});
    b.stopper(flask);
    const struct {
        const char* species;
        const char* var;
        const char* description;
    } masses[] = {{"Cu(固体)", kCopperVar, "铜的质量（克）"},
                  {"O2(气体)", kOxygenVar, "氧气的质量（克）"},
                  {"CuO(固体)", kCopperOxideVar, "氧化铜的质量（克）"}};
    for (const auto& m : masses) {
        flask.yp_g_bl[static_cast<size_t>(find_rq_yp(flask, m.species))] = m.var;
        bl v;
        v.var_type = 1;
        v.name = m.var;
        v.description = m.description;
        add_bl(lab.exp.allbl, v);
    }
    bl total;
    total.name = kTotalMassVar;
    total.description = "铜、氧气和氧化铜的总质量（克）";
    // Before the run the clock program has not summed them yet: the copper
    // and the oxygen by the library's molar masses, 63.55 and 32.
    total.current = total.initial = platform::FormatReal(0.004 * 63.55 + 0.0023 * 32);
    add_bl(lab.exp.allbl, total);
    cx& clock = lab.exp.allcx.items[0];
    clock.line_count = 2;
    clock.line[0] = "// 参加反应的铜和氧气的质量之和等于生成的氧化铜的质量";
    clock.line[1] = std::string(kTotalMassVar) + "=" + kCopperVar + "+" + kOxygenVar + "+" + kCopperOxideVar;
    b.label(flask, {kCopperFlask, "铜 {cu} g", "氧气 {o2} g", "氧化铜 {cuo} g", "总质量 {m} g"}, 0);
    flask.label.x = 50;
    flask.label.y = -40;
    RONGQI& lamp = b.add(RQ_JIUJD, 0, 300, kBenchY - 36);
    lamp.capped = 0;
    b.pictures();
    stand.y = kBenchY - stand.pic_h / 2;
    b.settle();
    // The lamp under the ring; the flask standing on the gauze.
    lamp.x = stand.x;
    flask.x = stand.x;
    flask.y = static_cast<int>(std::lround(stand.y + stand.pic_h / 2.0 - 2 - stand.ring_h + 6 - flask.pic_h / 2.0));
    b.settle();
    // A glass tube through the stopper, open at its top.
    const Extent fe = b.extent(flask);
    b.tube(4, flask.x, static_cast<int>(fe.top()) + 6, flask.x, static_cast<int>(fe.top()) - 30);
    b.settle();
    b.note(40, 40, {"铜在空气中加热", "锥形瓶中有铜粉和空气，瓶塞上插一根玻璃管（课本上在管口系一个小气球），",
                    "锥形瓶放在陶土网上加热，红色的铜粉渐渐变成黑色的氧化铜：", "",
                    "2Cu + O2 ═△  2CuO", "反应前后铜、氧气和氧化铜的总质量不变。"});
}

} // namespace

const std::vector<SchoolExample>& school_examples()
{
    static const std::vector<SchoolExample> examples = {
        {"酸碱中和滴定.cem", "用酚酞作指示剂，盐酸滴定氢氧化钠溶液", titration},
        {"硫酸铜与氢氧化钠.cem", "硫酸铜溶液和氢氧化钠溶液反应，过滤", filtering},
        {"制取二氧化碳.cem", "大理石和稀盐酸制取二氧化碳，通入石灰水", carbon_dioxide},
        {"高锰酸钾制取氧气.cem", "加热高锰酸钾制取氧气，排水法收集", oxygen},
        {"铁与硫酸铜溶液.cem", "铁钉放入硫酸铜溶液，曲线、标签和注释", iron_in_copper_sulfate},
        {"锌与盐酸反应.cem", "锌粒放入稀盐酸，时钟程序、按钮和氢气的曲线", zinc_in_hydrochloric_acid},
        {"铵盐的检验.cem", "加热氯化铵与氢氧化钠溶液，氨气使酚酞变红", ammonium_test},
        {"铜在空气中加热.cem", "锥形瓶中加热铜粉，质量守恒", copper_in_air},
    };
    return examples;
}

int find_labelled(const Experiment& exp, const std::string& name)
{
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (!exp.myrq[i].label.lines.empty() && exp.myrq[i].label.lines[0] == name)
            return i;
    return -1;
}

} // namespace tesmora::lab
