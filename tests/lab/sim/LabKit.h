// Shared helpers of the laboratory tests: small libraries built in memory,
// objects with species, and library files written as code page 936 lines.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lab/sim/Experiment.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"

namespace tesmora::labkit {

using namespace tesmora::lab;

// The molar mass of water in the shipped library, g/mol.
inline constexpr double kWaterMolarMass = 18.02;

inline YAOPIN Reagent(const std::string& name, double molMass, double density = 1.0, double solubility = 0,
                      TColor color = 0)
{
    YAOPIN y;
    y.key_name = name;
    y.name = name;
    y.mol_mass = molMass;
    y.density = density;
    y.solubility = solubility;
    y.color = color;
    return y;
}

using Side = std::initializer_list<std::pair<const char*, int>>;

inline FANGCHENGSHI Equation(Side reactants, Side products, const char* mode = "单向", const char* condition = "")
{
    FANGCHENGSHI f;
    for (const auto& [name, coef] : reactants) {
        f.fyw[static_cast<size_t>(f.fyw_count)] = name;
        f.fyw_xs[static_cast<size_t>(f.fyw_count++)] = coef;
    }
    for (const auto& [name, coef] : products) {
        f.scw[static_cast<size_t>(f.scw_count)] = name;
        f.scw_xs[static_cast<size_t>(f.scw_count++)] = coef;
    }
    f.mode = mode;
    f.type = "普通";
    f.condition = condition;
    f.speed = 1;
    f.balance = 1;
    return f;
}

inline void AddReagent(ChemLibrary& lib, YAOPIN y)
{
    lib.allyp.append(std::make_unique<YAOPIN>(std::move(y)));
}

inline void AddEquation(ChemLibrary& lib, FANGCHENGSHI f)
{
    lib.allfcs.append(std::make_unique<FANGCHENGSHI>(std::move(f)));
}

// An object of the given kind and capacity holding the species in mol.
inline int AddVessel(Experiment& exp, int kind, double capacity,
                     std::initializer_list<std::pair<const char*, double>> species = {})
{
    RONGQI* r = create_rq(exp);
    EXPECT_NE(r, nullptr);
    r->kind = kind;
    r->capacity = capacity;
    for (const auto& [name, mol] : species) {
        const int k = append_rq_yp(*r, name);
        r->yp_mol[static_cast<size_t>(k)] = mol;
    }
    return exp.myrq_count() - 1;
}

// The beaker of the whole-run tests: 250 ml, its 60 x 60 picture centred
// at (100, 240); a lit alcohol lamp at (100, 300) is right under it.
inline int AddBenchBeaker(Experiment& exp, int kind, int variant,
                          std::initializer_list<std::pair<const char*, double>> species = {})
{
    const int i = AddVessel(exp, kind, 250, species);
    RONGQI& r = exp.myrq[i];
    r.variant = variant;
    r.x = 100;
    r.y = 240;
    r.pic_w = 60;
    r.pic_h = 60;
    return i;
}
inline void AddLampUnderBenchBeaker(Experiment& exp)
{
    RONGQI* lamp = create_rq(exp);
    lamp->kind = RQ_JIUJD;
    lamp->x = 100;
    lamp->y = 300;
    lamp->pic_w = 40;
    lamp->pic_h = 60;
}

// Every field of a record as one text, in the visitor's order, with reals
// written as the files write them (15 significant digits).
struct RecordDumper {
    std::ostringstream out;
    void operator()(const char* n, double v) { out << n << '=' << platform::FormatReal(v) << ';'; }
    template <class T>
        requires std::is_integral_v<T>
    void operator()(const char* n, T v)
    {
        out << n << '=' << +v << ';';
    }
    void operator()(const char* n, const std::string& v) { out << n << '=' << v << ';'; }
    void operator()(const char* n, const std::vector<std::string>& v)
    {
        for (const auto& s : v)
            out << n << '=' << s << ';';
    }
    template <class T, size_t N>
    void operator()(const char* n, const std::array<T, N>& a)
    {
        for (const T& e : a)
            (*this)(n, e);
    }
    template <class R>
        requires(std::is_class_v<R> && !std::is_same_v<R, std::string>)
    void operator()(const char*, const R& rec)
    {
        visit_fields(rec, *this);
    }
};

template <class R>
std::string RecordText(const R& r)
{
    RecordDumper d;
    visit_fields(r, d);
    return d.out.str();
}

// A curve picture that counts how often one is freed.
struct CountingCurve : CurvePicture {
    int* freed;
    explicit CountingCurve(int* f) : freed(f) {}
    ~CountingCurve() override { ++*freed; }
};

// The largest difference of one channel of two colours.
inline int ChannelGap(TColor a, TColor b)
{
    return std::max({std::abs(color_r(a) - color_r(b)), std::abs(color_g(a) - color_g(b)),
                     std::abs(color_b(a) - color_b(b))});
}

// Writes UTF-8 lines as a code page 936 file with CR LF ends.
inline void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    platform::TextLines t;
    t.lines = lines;
    ASSERT_TRUE(t.Save(path).ok()) << path;
}

} // namespace tesmora::labkit
