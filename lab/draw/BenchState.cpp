#include "lab/draw/BenchState.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "lab/sim/Particles.h"

namespace tesmora::lab {

namespace {

// FNV-1a over the bytes of the values fed to it.
class Digest {
public:
    template <class T>
    void add(const T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes)
            h_ = (h_ ^ b) * 1099511628211ull;
    }
    void add(const std::string& s)
    {
        add(s.size());
        for (unsigned char b : s)
            h_ = (h_ ^ b) * 1099511628211ull;
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

bool names_a_variable(const std::vector<std::string>& lines)
{
    for (const std::string& l : lines)
        if (l.find('{') != std::string::npos)
            return true;
    return false;
}

} // namespace

uint64_t drawn_state_digest(const Laboratory& lab)
{
    const Experiment& exp = lab.exp;
    Digest d;
    d.add(exp.zoom);
    d.add(exp.run_state);
    d.add(exp.sel_kind);
    d.add(exp.sel_index);
    d.add(exp.sel_part);
    d.add(exp.rubber_band);
    d.add(lab.ground_color);
    bool variables_shown = false;
    const int n = exp.myrq_count();
    d.add(n);
    for (int i = 0; i < n; ++i) {
        const RONGQI& r = exp.myrq[i];
        for (int32_t v : {r.kind, r.variant, r.x, r.y, r.pour_state, r.capped, r.capped2, r.clamp, r.ring, r.clamp_h,
                          r.ring_h, r.heated, r.yp_count, r.pic_w, r.pic_h})
            d.add(v);
        d.add(r.capacity);
        d.add(r.wendu);
        const int k_end = species_count(r);
        for (int k = 0; k < k_end; ++k) {
            const size_t kk = static_cast<size_t>(k);
            d.add(r.yp_mol[kk]);
            d.add(r.guti_all[kk]);
        }
        d.add(r.label.used);
        d.add(r.label.x);
        d.add(r.label.y);
        for (const std::string& l : r.label.lines)
            d.add(l);
        variables_shown = variables_shown || names_a_variable(r.label.lines);
    }
    const int m = exp.dg_count();
    d.add(m);
    for (int j = 0; j < m; ++j) {
        const DAOGUAN& g = exp.mydg[j];
        for (int32_t v : {g.x1, g.y1, g.x2, g.y2, g.shape, g.buble_end})
            d.add(v);
    }
    for (const ZHU_SHI_S& z : exp.myzhu_shi_s) {
        d.add(z.used);
        if (!z.used)
            continue;
        d.add(z.x);
        d.add(z.y);
        for (const std::string& l : z.lines)
            d.add(l);
        variables_shown = variables_shown || names_a_variable(z.lines);
    }
    for (const BUTTON& b : exp.mybutton) {
        d.add(b.used);
        if (!b.used)
            continue;
        d.add(b.x);
        d.add(b.y);
        d.add(b.caption);
        variables_shown = variables_shown || b.caption.find('{') != std::string::npos;
    }
    for (const FUN_GRAPH& g : exp.myfun_graph) {
        d.add(g.used);
        if (!g.used)
            continue;
        d.add(g.x);
        d.add(g.y);
        d.add(g.last_x);
        d.add(g.cur_x);
        d.add(g.last_y);
        d.add(g.cur_y);
    }
    if (variables_shown)
        for (int v = 0; v < exp.allbl.count; ++v)
            d.add(exp.allbl.items[static_cast<size_t>(v)].current);
    return d.value();
}

bool bench_animates(const Laboratory& lab)
{
    const Experiment& exp = lab.exp;
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        const RONGQI& r = exp.myrq[i];
        if (r.kind == RQ_JIUJD && r.capped != 1)
            return true; // the flame flickers
        if (r.qiti_new > 0 || r.buble_acc >= 1.0)
            return true;
        if (const TBuble* b = r.rq_buble.get()) {
            for (const Buble& u : b->bubles())
                if (u.life > 0)
                    return true;
        }
        if (const TDeposit* dep = r.rq_deposit.get(); dep && dep->count() > 0)
            return true;
        for (int k = 0; k < species_count(r); ++k)
            if (r.guti_new[static_cast<size_t>(k)] != 0)
                return true;
    }
    const int m = exp.dg_count();
    for (int j = 0; j < m; ++j)
        if (exp.mydg[j].buble_acc >= 1.0)
            return true;
    return false;
}

} // namespace tesmora::lab
