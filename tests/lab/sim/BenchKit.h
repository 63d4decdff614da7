// A workbench for the geometry tests: apparatus placed by kind and variant
// as WorkbenchGeometry.h places it, reagents for the flows, and a recorded
// message sink.
#pragma once

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "LabKit.h"
#include "WorkbenchGeometry.h"
#include "lab/sim/Amounts.h"
#include "lab/sim/Experiment.h"
#include "platform/Messages.h"

namespace tesmora::benchkit {

using namespace tesmora::lab;

// Molar masses and densities of the bench's reagents.
inline constexpr double kWaterMolarMass = 18;

class Bench {
public:
    explicit Bench(double zoom = 1.0)
    {
        lab.exp.zoom = zoom;
        for (YAOPIN y : {labkit::Reagent("H2O(液体)", kWaterMolarMass, 1.0, 0, rgb(200, 225, 255)),
                         labkit::Reagent("NaCl(溶解)", 58.5, 0, 36), labkit::Reagent("CaCO3(固体)", 100, 2.5),
                         labkit::Reagent("S(固体)", 10, 1.0), labkit::Reagent("酚酞(指示剂)", 318, 0),
                         labkit::Reagent("H2(气体)", 2, 0.00009), labkit::Reagent("G(气体)", 20, 0.0009),
                         labkit::Reagent("CO2(气体)", 44, 0.002), labkit::Reagent("惰性气体(气体)", 29, 0.0013)})
            labkit::AddReagent(lab.lib, y);
    }

    double z() const { return lab.exp.zoom; }
    // No objects, tubes, gas paths or messages; the run stopped.
    void Clear()
    {
        lab.exp.myrq.clear();
        lab.exp.mydg.clear();
        lab.exp.big_dg_count = 0;
        lab.exp.run_state = kStopped;
        sink.clear();
    }
    Experiment& exp() { return lab.exp; }
    RONGQI& Rq(int i) { return lab.exp.myrq[i]; }
    DAOGUAN& Dg(int i) { return lab.exp.mydg[i]; }

    // An object of this kind and variant centred at (x, y) at zoom 1, with
    // the window's creation defaults; its capacity is the variant for the
    // vessels sized by it.
    int Place(int kind, int variant, double x, double y, int pour_state = 0)
    {
        RONGQI* r = place_object(lab.exp, kind, variant, x, y, pour_state);
        EXPECT_NE(r, nullptr);
        EXPECT_TRUE(r == nullptr || has_picture(kind)) << "no picture for kind " << kind;
        return lab.exp.myrq_count() - 1;
    }

    // A tube of this shape between two points at zoom 1.
    int Tube(int shape, double x1, double y1, double x2, double y2)
    {
        EXPECT_NE(place_tube(lab.exp, shape, x1, y1, x2, y2), nullptr);
        return lab.exp.dg_count() - 1;
    }

    // Species of object i in mol, appended when missing; the object's
    // volumes computed.
    void Fill(int i, std::initializer_list<std::pair<const char*, double>> species)
    {
        for (const auto& [name, mol] : species)
            put_species(Rq(i), name, mol);
        Calc(i);
    }
    // Water in ml.
    void Water(int i, double ml) { Fill(i, {{"H2O(液体)", ml / kWaterMolarMass}}); }
    double Mol(int i, const char* name)
    {
        const int k = find_rq_yp(Rq(i), name);
        return k < 0 ? 0.0 : Rq(i).yp_mol[static_cast<size_t>(k)];
    }
    void Calc(int i) { calc_rq(lab, i); }

    Laboratory lab;
    platform::RecordingMessageSink sink;

private:
    platform::ScopedMessageSink scoped_{sink};
};

} // namespace tesmora::benchkit
