/*
 * Keeps the variable and program tables as fixed arrays with a count, and puts variable values
 * into text. Deleting closes the gap by moving later entries down, so the indices of those entries
 * change and any index held across a deletion goes stale. find_bl is the name lookup that
 * str_bl_to_str relies on for each pair of braces.
 */
#include "lab/sim/Variables.h"

#include "lab/sim/ReagentNames.h"

#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {
void empty_variable(bl& v)
{
    v.name.clear();
    v.description.clear();
    // Whole strings assigned, not literals copied in: keeps a bogus GCC 12
    // overlap warning out of optimised builds.
    v.current = std::string(1, '0');
    v.initial = std::string(1, '0');
}
} // namespace

void init_allbl(bl_table& table)
{
    for (bl& v : table.items)
        empty_variable(v);
    table.items[0].name = std::string(kClockVarName);
    table.items[0].description = std::string(kClockVarDescription);
    table.count = 1;
}

int find_bl(const bl_table& table, std::string_view name)
{
    // The count is capped so that one larger than the table cannot lead the scan past the array.
    const int n = table.count < kBlMax ? table.count : kBlMax;
    for (int i = 0; i < n; ++i) {
        const std::string& here = table.items[static_cast<size_t>(i)].name;
        if (here.empty())
            return -1;
        if (same_name(here, name))
            return i;
    }
    return -1;
}

int add_bl(bl_table& table, const bl& var)
{
    if (table.count < 0 || table.count >= kBlMax) {
        platform::CurrentMessageSink().Info(kMsgVariablesFull, "");
        return -1;
    }
    table.items[static_cast<size_t>(table.count)] = var;
    return table.count++;
}

void delete_bl(bl_table& table, int index)
{
    const int n = table.count < kBlMax ? table.count : kBlMax;
    if (index < 0 || index >= n)
        return;
    for (int i = index; i + 1 < n; ++i)
        table.items[static_cast<size_t>(i)] = std::move(table.items[static_cast<size_t>(i + 1)]);
    bl& last = table.items[static_cast<size_t>(n - 1)];
    // Needed even after the shift, as the last entry has been moved from and its strings hold
    // nothing definite.
    last = bl{};
    table.count = n - 1;
}

void clear_allcx(cx_table& table)
{
    table.count = 1;
    for (cx& p : table.items)
        p.line_count = 0;
    table.items[0].extra[0] = 3;
}

void delete_cx(cx_table& table, int index)
{
    const int n = table.count < kCxMax ? table.count : kCxMax;
    if (index < 0 || index >= n)
        return;
    // Swapping carries the removed program down to the last slot, where its lines are cleared
    // below.
    for (int i = index; i + 1 < n; ++i)
        std::swap(table.items[static_cast<size_t>(i)], table.items[static_cast<size_t>(i + 1)]);
    cx& vacated = table.items[static_cast<size_t>(n - 1)];
    vacated.line_count = 0;
    vacated.extra = {};
    for (std::string& l : vacated.line)
        l.clear();
    table.count = n - 1;
}

std::string str_bl_to_str(const bl_table& table, int digits, std::string_view text)
{
    std::string work(text);
    for (;;) {
        // The first "{" that has a "}" after it; a later "{" cannot have one
        // if this one has none.
        const size_t open = work.find('{');
        if (open == std::string::npos)
            return work;
        const size_t close = work.find('}', open + 1);
        if (close == std::string::npos)
            return work;
        // The view points into work, so the lookup must be finished before work is rebuilt.
        const std::string_view name(work.data() + open + 1, close - open - 1);
        const int k = find_bl(table, name);
        // The original is returned, not work, so replacements already made are dropped too.
        if (k < 0)
            return std::string(text);
        const double value = platform::ParseReal(table.items[static_cast<size_t>(k)].current).value_or(0.0);
        // Each round removes one pair of braces and the search starts again from the front: with x
        // at 2.5, "a{x}b" becomes "a2.5b", and the next round finds no brace and ends.
        work = work.substr(0, open) + platform::FormatCGeneral(value, digits) + work.substr(close + 1);
    }
}

} // namespace tesmora::lab
