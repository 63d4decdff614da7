#include "lab/sim/SimCache.h"

#include <algorithm>

#include "lab/sim/ReagentNames.h"

namespace tesmora::lab {

LibStamp lib_stamp(const ChemLibrary& lib)
{
    return LibStamp{lib.revision, lib.allyp_count(), lib.allfcs_count()};
}

namespace {

void build_index(LibIndex& idx, const ChemLibrary& lib)
{
    idx.stamp = lib_stamp(lib);
    idx.partner.assign(static_cast<size_t>(lib.allyp_count()), {-1, -1, -1});
    for (int y = 0; y < lib.allyp_count(); ++y) {
        const std::string formula = get_yp_formula(lib.allyp[y].name);
        auto& p = idx.partner[static_cast<size_t>(y)];
        p[kPartnerSolid] = find_yp(lib, formula + kSolid);
        p[kPartnerDissolved] = find_yp(lib, formula + kDissolved);
        p[kPartnerGas] = find_yp(lib, formula + kGas);
    }
    idx.by_species.clear();
    idx.always.clear();
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const FANGCHENGSHI& e = lib.allfcs[f];
        const bool reversible = e.mode == kModeReversible;
        auto note = [&](const std::string& name) {
            std::vector<int>& list = idx.by_species[name];
            if (list.empty() || list.back() != f)
                list.push_back(f);
        };
        for (int j = 0; j < side_count(e.fyw_count); ++j)
            note(e.fyw[static_cast<size_t>(j)]);
        if (reversible)
            for (int j = 0; j < side_count(e.scw_count); ++j)
                note(e.scw[static_cast<size_t>(j)]);
        if (e.fyw_count == 0 || (reversible && e.scw_count == 0))
            idx.always.push_back(f);
    }
}

} // namespace

LabSimState& lab_sim_state(Laboratory& lab)
{
    if (!lab.sim_cache)
        lab.sim_cache.reset(std::make_unique<LabSimState>());
    return static_cast<LabSimState&>(*lab.sim_cache);
}

const LibIndex& lib_index(Laboratory& lab)
{
    LabSimState& st = lab_sim_state(lab);
    if (!(st.index.stamp == lib_stamp(lab.lib)))
        build_index(st.index, lab.lib);
    return st.index;
}

RqSimState& rq_sim_state(RONGQI& r)
{
    if (!r.sim_cache)
        r.sim_cache.reset(std::make_unique<RqSimState>());
    return static_cast<RqSimState&>(*r.sim_cache);
}

namespace {

// Walks the search inputs of an object in a fixed order.
template <class Names, class Counts>
void walk_inputs(const RONGQI& r, Names names, Counts counts)
{
    const int ns = species_count(r);
    const int nf = equation_count(r.fcs_count);
    counts(ns);
    counts(nf);
    for (int k = 0; k < ns; ++k)
        names(r.yp_name[static_cast<size_t>(k)]);
    for (int e = 0; e < nf; ++e) {
        const FANGCHENGSHI& f = r.fcs[static_cast<size_t>(e)];
        counts(f.fyw_count);
        counts(f.scw_count);
        for (int j = 0; j < side_count(f.fyw_count); ++j)
            names(f.fyw[static_cast<size_t>(j)]);
        for (int j = 0; j < side_count(f.scw_count); ++j)
            names(f.scw[static_cast<size_t>(j)]);
    }
}

} // namespace

bool same_search_inputs(const SearchInputs& in, const RONGQI& r, const LibStamp& stamp)
{
    if (!(in.stamp == stamp) || in.lizi_fcs != r.lizi_fcs || in.heated != r.heated || !(in.wendu == r.wendu))
        return false;
    size_t n = 0, c = 0;
    bool same = true;
    walk_inputs(
        r,
        [&](const std::string& s) {
            same = same && n < in.names.size() && in.names[n] == s;
            ++n;
        },
        [&](int32_t v) {
            same = same && c < in.counts.size() && in.counts[c] == v;
            ++c;
        });
    return same && n == in.names.size() && c == in.counts.size();
}

void take_search_inputs(SearchInputs& in, const RONGQI& r, const LibStamp& stamp)
{
    in.stamp = stamp;
    in.lizi_fcs = r.lizi_fcs;
    in.heated = r.heated;
    in.wendu = r.wendu;
    in.names.clear();
    in.counts.clear();
    walk_inputs(
        r, [&](const std::string& s) { in.names.push_back(s); }, [&](int32_t v) { in.counts.push_back(v); });
}

} // namespace tesmora::lab
