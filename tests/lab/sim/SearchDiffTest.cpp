// The automatic equation search, which visits only the library equations
// its index offers and rests while nothing it reads has changed, against a
// plain walk over the whole library: on random objects and libraries with
// repeated names, both leave the same lists, species and messages.
#include "lab/sim/Amounts.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/SimCache.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <random>

namespace tesmora {
namespace {

using namespace lab;

// The condition of one token, read straight from the table.
int DirectToken(const std::string& t, const RONGQI& o) // 0 pass, 1 fail, 2 no number
{
    // The comparison itself is the result: heated == 0 yields 1, which is this function's code for
    // a failed condition, and a heated vessel yields 0.
    if (t == "加热")
        return o.heated == 0;
    // Needs both heating and at least 200.0 degrees; exactly 200.0 passes.
    if (t == "加强热" || t == "高温")
        return o.heated == 0 || o.wendu < 200.0;
    if (t == "点燃")
        return 1;
    // The whole-word conditions are tested first; what is left may be a limit, where everything
    // after the prefix is taken as the number.
    for (const char* prefix : {"温度>", "温度<"}) {
        const std::string p = prefix;
        if (t.compare(0, p.size(), p) == 0) {
            const auto x = platform::ParseReal(t.substr(p.size()));
            if (!x || !std::isfinite(*x))
                return 2;
            // Both comparisons are strict on the failing side, so a vessel exactly at the limit
            // passes: at 50 degrees, 温度>50 and 温度<50 both hold.
            return p == "温度>" ? o.wendu < *x : o.wendu > *x;
        }
    }
    // An unknown or empty token never blocks an equation, so "1" or the empty token after a
    // trailing blank counts as passed.
    return 0;
}

// The whole library in order, as the search is written down.
bool DirectSearch(Laboratory& lab, int i, std::vector<std::string>& messages)
{
    RONGQI& o = lab.exp.myrq[i];
    // One pass in library order, changing the object as it goes. What an accepted equation adds is
    // there when later equations are checked, but earlier ones are not tried again in this call,
    // so the order decides the result.
    for (int f = 0; f < lab.lib.allfcs_count(); ++f) {
        const FANGCHENGSHI& e = lab.lib.allfcs[f];
        bool listed = false;
        // The list is read afresh for each equation, including those appended in this same call,
        // so a second copy in the library is skipped once the first is listed.
        for (int a = 0; a < o.fcs_count; ++a)
            listed = listed || same_fcs(o.fcs[static_cast<size_t>(a)], e) == 1;
        if (listed || (o.lizi_fcs == 0 && e.type == "离子"))
            continue;
        // A reversible equation may also enter from its product side; any other mode needs its
        // reactants.
        if (has_reactants(lab, i, f) != 1 && !(e.mode == "可逆" && has_products(lab, i, f) == 1))
            continue;
        // Tokens: blanks before one skipped, a blank or the end closes it,
        // at most ten; an empty condition has none.
        std::vector<std::string> tokens;
        const std::string& c = e.condition;
        size_t p = 0;
        // " 加热 " gives 加热 and then an empty token, because the closing blank is stepped over
        // before the end is seen. In "1 2 3 4 5 6 7 8 9 10 点燃" the tenth token fills the limit, so
        // 点燃 is never read and the condition passes.
        while (!c.empty() && tokens.size() < 10) {
            while (p < c.size() && c[p] == ' ')
                ++p;
            std::string t;
            while (p < c.size() && c[p] != ' ')
                t += c[p++];
            tokens.push_back(t);
            if (p++ >= c.size())
                break;
        }
        int verdict = 0;
        // The first token that does not pass decides, so a failed token hides a bad number after
        // it and no message is given.
        for (const std::string& t : tokens)
            if ((verdict = DirectToken(t, o)) != 0)
                break;
        if (verdict == 1)
            continue;
        // An unreadable temperature ends the whole search, not just this equation. Equations and
        // species added before it stay.
        if (verdict == 2) {
            messages.push_back(kMsgTemperatureNotNumber);
            lab.exp.run_state = kStopped;
            return false;
        }
        // With a full list the equation is not recorded, yet its species are still added and the
        // walk goes on.
        if (o.fcs_count < kRqFcsMax)
            o.fcs[static_cast<size_t>(o.fcs_count++)] = e;
        add_fcs_species(lab, i, f);
    }
    return true;
}

const char* const kNames[] = {"A(溶解)", "B(溶解)", "C(固体)", "D(气体)", "E(离子)", "F(液体)", "G(溶解)", "H(指示剂)"};
// Twelve entries, matching rng(12) in RandomEquation; the three empty ones make a quarter of these
// picks unconditional. Change the count in both places.
const char* const kConditions[] = {"",     "",      "",      "加热",   "高温",
                                   "加强热", "温度>50", "温度<50", "点燃",   "加热 温度>80",
                                   " 加热 ", "1 2 3 4 5 6 7 8 9 10 点燃"};
const char* const kBadConditions[] = {"温度>abc", "温度> 30"};

// Copying an Rng copies the engine state, so a copy replays the same numbers; the test relies on
// this to treat both sides alike. The argument must be above zero, since it is a divisor.
struct Rng {
    std::mt19937 g;
    int operator()(int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); }
};

FANGCHENGSHI RandomEquation(Rng& rng)
{
    // Either side may have no species at all, and names are drawn independently, so one can repeat
    // within a side or stand on both.
    FANGCHENGSHI f;
    f.fyw_count = rng(4);
    f.scw_count = rng(4);
    for (int j = 0; j < f.fyw_count; ++j)
        f.fyw[static_cast<size_t>(j)] = kNames[rng(8)];
    for (int j = 0; j < f.scw_count; ++j)
        f.scw[static_cast<size_t>(j)] = kNames[rng(8)];
    f.mode = rng(5) == 0 ? "其他" : (rng(2) ? "可逆" : "单向");
    f.type = rng(3) == 0 ? "离子" : "普通";
    // A bad temperature only now and then, so that most searches run through.
    f.condition = rng(50) == 0 ? kBadConditions[rng(2)] : kConditions[rng(12)];
    return f;
}

struct Side {
    Laboratory lab;
    std::vector<std::string> messages;
};

// The generator is taken by value, so two calls with the same seed build equal sides and leave the
// caller's copy untouched.
void Fill(Side& s, Rng rng, const std::vector<FANGCHENGSHI>& library, int objects)
{
    std::vector<std::unique_ptr<FANGCHENGSHI>> recs;
    for (const FANGCHENGSHI& f : library)
        recs.push_back(std::make_unique<FANGCHENGSHI>(f));
    s.lab.lib.allfcs.assign(std::move(recs));
    // Both sides live through all trials, so a replaced library needs a new revision to be told
    // from the last one.
    ++s.lab.lib.revision;
    s.lab.exp.myrq.clear();
    s.lab.exp.run_state = kRunning;
    s.messages.clear();
    for (int k = 0; k < objects; ++k) {
        RONGQI* r = create_rq(s.lab.exp);
        r->lizi_fcs = rng(2);
        r->heated = rng(2);
        // 50 and 80 fall exactly on limits used in kConditions, while 100 and 300 lie on either
        // side of 200.
        r->wendu = std::array<double, 5>{20, 50, 80, 100, 300}[static_cast<size_t>(rng(5))];
        const int n = rng(6);
        for (int j = 0; j < n; ++j)
            append_rq_yp(*r, kNames[rng(8)]); // names may repeat
        // About one object in six starts with 45 to 50 equations, the others with 0 to 3. Nothing
        // here checks the bound, so fcs must have room for 50.
        const int listed = rng(6) == 0 ? 45 + rng(6) : rng(4);
        for (int j = 0; j < listed; ++j)
            r->fcs[static_cast<size_t>(r->fcs_count++)] =
                rng(2) && !library.empty() ? library[static_cast<size_t>(rng(static_cast<int>(library.size())))]
                                           : RandomEquation(rng);
    }
}

void ExpectSame(const Side& a, const Side& b, const std::string& where)
{
    // Messages pile up over the rounds of a trial, so this compares the whole history, order
    // included.
    ASSERT_EQ(a.messages, b.messages) << where;
    ASSERT_EQ(a.lab.exp.run_state, b.lab.exp.run_state) << where;
    ASSERT_EQ(a.lab.exp.myrq_count(), b.lab.exp.myrq_count());
    for (int i = 0; i < a.lab.exp.myrq_count(); ++i) {
        const RONGQI& x = a.lab.exp.myrq[i];
        const RONGQI& y = b.lab.exp.myrq[i];
        ASSERT_EQ(x.yp_count, y.yp_count) << where << " object " << i;
        for (int k = 0; k < x.yp_count; ++k)
            ASSERT_EQ(x.yp_name[static_cast<size_t>(k)], y.yp_name[static_cast<size_t>(k)]) << where << ' ' << i;
        // Counts are compared before elements, so the loop below stays within both lists.
        ASSERT_EQ(x.fcs_count, y.fcs_count) << where << " object " << i;
        for (int e = 0; e < x.fcs_count; ++e) {
            const FANGCHENGSHI& f = x.fcs[static_cast<size_t>(e)];
            const FANGCHENGSHI& g = y.fcs[static_cast<size_t>(e)];
            ASSERT_TRUE(f.fyw == g.fyw && f.scw == g.scw && f.fyw_count == g.fyw_count &&
                        f.scw_count == g.scw_count && f.condition == g.condition && f.mode == g.mode)
                << where << " object " << i << " equation " << e;
        }
    }
}

TEST(LabSearchDifferential, TheIndexedSearchFindsWhatTheWholeLibraryWalkFinds)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    Side fast, plain;
    // Fixed seeds make every run repeat the same trials, so the trial and round in a failure text
    // are enough to find the case again.
    Rng rng{std::mt19937(2020)};
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<FANGCHENGSHI> library;
        const int size = 5 + (rng(3) == 0 ? rng(150) : rng(30));
        for (int f = 0; f < size; ++f)
            library.push_back(rng(6) == 0 && !library.empty()
                                  ? library[static_cast<size_t>(rng(static_cast<int>(library.size())))]
                                  : RandomEquation(rng));
        const Rng seed{std::mt19937(static_cast<unsigned>(trial))};
        const int objects = 1 + rng(6);
        Fill(fast, seed, library, objects);
        Fill(plain, seed, library, objects);
        Rng changes{std::mt19937(static_cast<unsigned>(1000 + trial))};
        for (int round = 0; round < 10; ++round) {
            const std::string where = "trial " + std::to_string(trial) + " round " + std::to_string(round);
            for (int i = 0; i < objects; ++i) {
                sink.clear();
                // A bad temperature stops the run, so the state is reset before each object. The
                // state compared after the round is therefore that of the last object; stops on
                // earlier ones show in the messages.
                fast.lab.exp.run_state = plain.lab.exp.run_state = kRunning;
                search_rq_fcs(fast.lab, i);
                const std::vector<std::string> said = sink.texts();
                fast.messages.insert(fast.messages.end(), said.begin(), said.end());
                DirectSearch(plain.lab, i, plain.messages);
            }
            ExpectSame(fast, plain, where);
            // Change what the search reads, the same way on both sides.
            const int what = changes(9);
            const int i = changes(objects);
            const Rng seed_of_change = changes;
            // Moves the main generator past the numbers the copies use. The most any case draws is
            // 14: one for the slot and 13 for an equation (2 counts, 6 names, 2 for mode, 1 for
            // type, 2 for condition). A case drawing more than 16 would overlap the next round.
            changes.g.discard(16);
            for (Side* s : {&fast, &plain}) {
                RONGQI& r = s->lab.exp.myrq[i];
                Rng same = seed_of_change;
                switch (what) {
                // Temperature and heating are written with no call to changed_setting, so the fast
                // search has to notice them by itself.
                case 0: r.wendu = std::array<double, 4>{20, 60, 90, 250}[static_cast<size_t>(same(4))]; break;
                case 1: r.heated = 1 - r.heated; break;
                case 2: append_rq_yp(r, kNames[same(8)]); break;
                case 3: r.lizi_fcs = 1 - r.lizi_fcs; changed_setting(r); break;
                case 4: // the library read again after an edit
                    if (s->lab.lib.allfcs_count() > 0) {
                        s->lab.lib.allfcs[same(s->lab.lib.allfcs_count())] = RandomEquation(same);
                        ++s->lab.lib.revision;
                    }
                    break;
                case 5: // the vessel dialog takes an equation off the list
                    // Only the count drops. The equation is no longer listed, so the next search
                    // may add it again if its conditions hold.
                    if (r.fcs_count > 0)
                        --r.fcs_count;
                    changed_setting(r); // (as the dialog gives the vessel a new revision)
                    break;
                case 6: // or puts another in its place
                    if (r.fcs_count > 0)
                        r.fcs[static_cast<size_t>(same(r.fcs_count))] = RandomEquation(same);
                    changed_setting(r);
                    break;
                case 7: // or renames a species
                    if (r.yp_count > 0)
                        r.yp_name[static_cast<size_t>(same(r.yp_count))] = kNames[same(8)];
                    changed_setting(r);
                    break;
                default: break; // nothing: the fast search rests
                }
            }
        }
    }
}

} // namespace
} // namespace tesmora
