#include "lab/script/ZincExample.h"

#include <string>
#include <vector>

#include "lab/script/ObjectDialogs.h"

namespace tesmora::lab {

namespace {

void add_variable(Experiment& exp, const char* name, const char* value, const char* description)
{
    bl v;
    v.name = name;
    v.current = value;
    v.initial = value;
    v.description = description;
    add_bl(exp.allbl, v);
}

void set_program(Experiment& exp, int k, const std::vector<std::string>& lines)
{
    cx& p = exp.allcx.items[static_cast<size_t>(k)];
    p.line_count = static_cast<int32_t>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        p.line[i] = lines[i];
}

} // namespace

int build_zinc_example(ProgramRunner& runner, TextMeasurer& measurer)
{
    Laboratory& lab = runner.lab();
    clear_lab(lab);
    Experiment& exp = lab.exp;

    // A 200 ml beaker holding 100 ml of water with 0.05 mol of hydrogen
    // chloride, and 0.02 mol of zinc; the button stands on the bench beside it.
    RONGQI& beaker = *create_rq(exp);
    beaker.kind = RQ_SB;
    beaker.variant = 200;
    beaker.capacity = 200;
    beaker.x = 220;
    beaker.y = 385;
    beaker.pic_w = 60;
    beaker.pic_h = 60;
    beaker.lizi_fcs = 1; // the acid reacts as its ions
    changed_setting(beaker);
    const struct {
        const char* name;
        double mol;
    } species[] = {{"H2O(液体)", 100 / 18.02}, {"HCl(溶解)", 0.05}, {"Zn(固体)", 0.02}};
    for (const auto& s : species)
        beaker.yp_mol[static_cast<size_t>(append_rq_yp(beaker, s.name))] = s.mol;
    beaker.yp_mol_bl[static_cast<size_t>(find_rq_yp(beaker, "Zn(固体)"))] = kZincVar;

    add_variable(exp, kZincVar, "0.02", "烧杯中锌的物质的量(mol)");
    add_variable(exp, kZincAddedVar, "0.02", "加入的锌的物质的量(mol)");
    add_variable(exp, kHydrogenVar, "0", "生成的氢气的物质的量(mol)");
    add_variable(exp, kPortionsVar, "0", "生成的氢气有几个0.001mol");

    set_program(exp, 0,
                {
                    "// 锌和盐酸反应：Zn + 2HCl == ZnCl2 + H2↑",
                    "// 生成的氢气和消耗的锌物质的量相等",
                    "h2=zn0-zn",
                    "判断1:如果(h2<0)则执行",
                    "h2=0",
                    "结束判断1",
                    "// 数一数生成了几个0.001mol的氢气",
                    "fen=0",
                    "循环1:当((fen+1)*0.001<=h2)成立",
                    "fen=fen+1",
                    "结束循环1",
                });

    // The button, confirmed as its dialog would, with its program.
    BUTTON& button = exp.mybutton[0];
    button.x = 330;
    button.y = 395;
    ButtonController bc(runner, 0, measurer);
    bc.FormShow();
    bc.Edit1 = "加入锌粒";
    bc.BitBtn2Click();
    set_program(exp, 1, {"// 再加入0.005mol锌", "zn=zn+0.005", "zn0=zn0+0.005"});

    // The curve: the hydrogen (mol) against the time (s), 10 s and 0.004 mol
    // a grid cell, the origin near the bottom left corner: about a minute
    // across, room for zinc added later.
    FUN_GRAPH& g = exp.myfun_graph[0];
    g.used = 1;
    g.x = 520;
    g.y = 260;
    g.x_scale = 10;
    g.y_scale = 0.004;
    g.x_org = 44; // the moles left of the axis, beside the curve
    g.y_org = 30;
    g.back_color = rgb(255, 255, 225);
    g.series_color[0] = rgb(255, 0, 0);
    g.x_var[0] = "t";
    g.y_var[0] = kHydrogenVar;
    return exp.myrq_count() - 1;
}

} // namespace tesmora::lab
