/*
 * Converts between the font fields of records and LabFont, issues revision numbers, and looks up
 * or appends species in an object's parallel yp arrays, an append also renewing the object's
 * revision.
 */
#include "lab/sim/Records.h"

#include <atomic>

#include "lab/sim/ReagentNames.h"

namespace tesmora::lab {

LabFont ZHU_SHI_S::font() const
{
    // Filled by position, so the order must follow LabFont's declaration; swapping height and size
    // would still compile.
    return LabFont{font_charset, font_color, font_height, font_pitch, font_size, font_style, font_name};
}

LabFont BUTTON::font() const
{
    return LabFont{font_charset, font_color, font_height, font_pitch, font_size, font_style, font_name};
}

void ZHU_SHI_S::set_font(const LabFont& f)
{
    font_charset = f.charset;
    font_color = f.color;
    font_height = f.height;
    font_pitch = f.pitch;
    font_size = f.size;
    font_style = f.style;
    font_name = f.name;
}

uint64_t next_revision()
{
    // (Objects are made on the main thread; a document read elsewhere makes
    // its own.)
    static std::atomic<uint64_t> last{0};
    // fetch_add returns the old value, so the first number is 1; relaxed order suffices because
    // only uniqueness matters.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

int append_rq_yp(RONGQI& r, const std::string& name)
{
    if (r.yp_count < 0 || r.yp_count >= kRqYpMax)
        return -1;
    // Comes after the full check, so a refused append keeps its revision.
    changed_setting(r);
    const size_t k = static_cast<size_t>(r.yp_count);
    r.yp_name[k] = name;
    r.yp_g[k] = 0;
    r.yp_ml[k] = 0;
    r.yp_mol[k] = 0;
    r.yp_g_bl[k].clear();
    r.yp_mol_bl[k].clear();
    r.guti_all[k] = 0;
    r.guti_new[k] = 0;
    // With yp_count 3, slot 3 is filled, 3 returned and the count becomes 4.
    return r.yp_count++;
}

int find_rq_yp(const RONGQI& r, const std::string& name)
{
    const int n = species_count(r);
    for (int k = 0; k < n; ++k)
        if (same_name(r.yp_name[static_cast<size_t>(k)], name))
            return k;
    return -1;
}

int find_or_append_rq_yp(RONGQI& r, const std::string& name)
{
    // A negative yp_count finds nothing and is refused by the append too, giving -1.
    const int k = find_rq_yp(r, name);
    return k >= 0 ? k : append_rq_yp(r, name);
}

} // namespace tesmora::lab
