// A laboratory for the simulation tests: a small reagent and equation
// library written as code page 936 files in the libraries' layout and read
// back through the readers, a recording message sink, and helpers to build
// vessels and look at their species.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LabKit.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/SimCache.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "support/TestFiles.h"

namespace tesmora::simkit {

using namespace tesmora::lab;
using labkit::Equation;
using labkit::Reagent;

inline constexpr TColor kWater = rgb(200, 225, 255);

// The reagents every fixture library holds.
inline std::vector<YAOPIN> FixtureReagents()
{
    return {
        Reagent("H2O(液体)", 18, 1.0, 0, kWater),
        Reagent("H2O(气体)", 18, 0.0008, 0, rgb(250, 250, 250)),
        Reagent("惰性气体(气体)", 29, 0.0013),
        Reagent("NaCl(固体)", 58.5, 2.16, 36, rgb(240, 240, 240)),
        Reagent("NaCl(溶解)", 58.5, 0, 36),
        Reagent("CuSO4(溶解)", 160, 0, 20, rgb(0, 0, 255)),
        Reagent("CuSO4(固体)", 160, 3.6, 20, rgb(230, 230, 230)),
        Reagent("Fe(固体)", 56, 7.86, 0, rgb(60, 60, 60)),
        Reagent("Cu(固体)", 64, 8.9, 0, rgb(180, 90, 40)),
        Reagent("FeSO4(溶解)", 152, 0, 26, rgb(180, 230, 180)),
        Reagent("A(溶解)", 10, 0, 1000),
        Reagent("B(溶解)", 10, 0, 1000),
        Reagent("C(溶解)", 20, 0, 1000),
        Reagent("D(固体)", 20, 2.0, 0, rgb(255, 255, 0)),
        Reagent("E(溶解)", 10, 0, 1000),
        Reagent("G(气体)", 20, 0.001),
        Reagent("S(固体)", 10, 2.0, 0),
        Reagent("L(液体)", 30, 1.5, 0, rgb(255, 0, 0)),
        Reagent("H+(离子)", 1, 0),
        Reagent("OH-(离子)", 17, 0),
        Reagent("酚酞(指示剂)", 318, 0),
        Reagent("石蕊(指示剂)", 300, 0),
        Reagent("甲基橙(指示剂)", 327, 0),
        Reagent("X(溶解)", 0, 0, 10),  // molar mass 0
        Reagent("X(固体)", 0, 1.0, 10),
        Reagent("NH3(气体)", 17, 0.0007, 50),
        Reagent("NH3(溶解)", 17, 0, 50),
    };
}

// The library files' lines for the records, as the readers take them.
inline std::vector<std::string> YpLines(const std::vector<YAOPIN>& ys)
{
    using platform::FormatReal;
    std::vector<std::string> l{kYpLibHeader};
    for (const YAOPIN& y : ys) {
        l.insert(l.end(), {kRecordMarker, y.key_name, y.name, FormatReal(y.mol_mass), FormatReal(y.valence), y.state,
                           y.state2, std::to_string(y.color), FormatReal(y.density), "100", "1000", y.remark,
                           FormatReal(y.solubility)});
    }
    l.push_back(kEndMarker);
    return l;
}

inline std::vector<std::string> FcsLines(const std::vector<FANGCHENGSHI>& fs)
{
    using platform::FormatReal;
    std::vector<std::string> l{kFcsLibHeader};
    for (const FANGCHENGSHI& f : fs) {
        l.insert(l.end(), {kRecordMarker, f.name, std::to_string(f.fyw_count), std::to_string(f.scw_count)});
        for (int j = 0; j < f.fyw_count; ++j)
            l.push_back(f.fyw[static_cast<size_t>(j)]);
        for (int j = 0; j < f.scw_count; ++j)
            l.push_back(f.scw[static_cast<size_t>(j)]);
        for (int j = 0; j < f.fyw_count; ++j)
            l.push_back(std::to_string(f.fyw_xs[static_cast<size_t>(j)]));
        for (int j = 0; j < f.scw_count; ++j)
            l.push_back(std::to_string(f.scw_xs[static_cast<size_t>(j)]));
        l.insert(l.end(), {FormatReal(f.heat), f.condition, FormatReal(f.speed), FormatReal(f.balance), f.mode, f.type,
                           f.extra[0], f.extra[1], f.extra[2]});
    }
    l.push_back(kEndMarker);
    return l;
}

inline FANGCHENGSHI Reversible(labkit::Side reactants, labkit::Side products, double balance, double speed = 1000)
{
    FANGCHENGSHI f = Equation(reactants, products, "可逆");
    f.balance = balance;
    f.speed = speed;
    return f;
}

// A variable with a current value; its index.
inline int AddVar(Experiment& exp, const std::string& name, const std::string& value = "0")
{
    bl v;
    v.name = name;
    v.current = value;
    return add_bl(exp.allbl, v);
}

// The current value of the variable `name`, which must exist.
inline std::string& Current(Experiment& exp, const std::string& name)
{
    return exp.allbl.items[static_cast<size_t>(find_bl(exp.allbl, name))].current;
}

// A laboratory over the fixture reagents and the given equations, read
// from code page 936 files (with the lines of a colour strengths file when
// there are some); messages are recorded.
class SimLab {
public:
    explicit SimLab(const std::vector<FANGCHENGSHI>& equations = {},
                    const std::vector<YAOPIN>& reagents = FixtureReagents(),
                    const std::vector<std::string>& strengths = {})
        : scoped_(sink)
    {
        std::filesystem::create_directories(dir_.path() / "res");
        labkit::WriteLines(dir_ / "res/allyp.txt", YpLines(reagents));
        labkit::WriteLines(dir_ / "res/allfcs.txt", FcsLines(equations));
        if (!strengths.empty())
            labkit::WriteLines(dir_ / kColorStrengthRelPath, strengths);
        lab.app_dir = dir_.path().string();
        const LibReport rep = load_libraries(lab);
        EXPECT_TRUE(rep.ok);
        lab.exp.sim_dt = 0.1;
        lab.exp.run_state = kRunning;
    }

    // The same laboratory over other equations, without objects (cheaper
    // than a new one in a table of cases).
    void Reset(const std::vector<FANGCHENGSHI>& equations)
    {
        std::vector<std::unique_ptr<FANGCHENGSHI>> recs;
        for (const FANGCHENGSHI& f : equations)
            recs.push_back(std::make_unique<FANGCHENGSHI>(f));
        lab.lib.allfcs.assign(std::move(recs));
        ++lab.lib.revision;
        lab.exp.myrq.clear();
        lab.exp.run_state = kRunning;
        lab_sim_state(lab).stats = {};
        sink.clear();
    }

    // A vessel with the species in mol and picture size; its volumes
    // computed.
    int Vessel(int kind, double capacity, std::initializer_list<std::pair<const char*, double>> species = {},
               int pic_w = 60, int pic_h = 60)
    {
        const int i = labkit::AddVessel(lab.exp, kind, capacity, species);
        RONGQI& r = lab.exp.myrq[i];
        r.pic_w = pic_w;
        r.pic_h = pic_h;
        r.smart_fcs = 0;
        r.rongjie = 0;
        return i;
    }
    RONGQI& Rq(int i) { return lab.exp.myrq[i]; }
    double Mol(int i, const char* name)
    {
        const int k = find_rq_yp(Rq(i), name);
        return k < 0 ? std::nan("") : Rq(i).yp_mol[static_cast<size_t>(k)];
    }
    void SetMol(int i, const char* name, double mol)
    {
        int k = find_rq_yp(Rq(i), name);
        if (k < 0)
            k = append_rq_yp(Rq(i), name);
        Rq(i).yp_mol[static_cast<size_t>(k)] = mol;
    }
    double& Guti(int i, const char* name, bool all = true)
    {
        const int k = find_rq_yp(Rq(i), name);
        EXPECT_GE(k, 0) << name;
        return all ? Rq(i).guti_all[static_cast<size_t>(k < 0 ? 0 : k)] : Rq(i).guti_new[static_cast<size_t>(k < 0 ? 0 : k)];
    }
    void List(int i, const FANGCHENGSHI& f)
    {
        RONGQI& r = Rq(i);
        r.fcs[static_cast<size_t>(r.fcs_count++)] = f;
        changed_setting(r);
    }
    std::vector<std::string> Messages() const { return sink.texts(); }

    platform::RecordingMessageSink sink;
    Laboratory lab;

private:
    test::ScratchDir dir_{"labsim"};
    platform::ScopedMessageSink scoped_;
};

} // namespace tesmora::simkit
