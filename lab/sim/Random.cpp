/*
 * Routes each draw to the installed source, or to a Mersenne Twister owned by the program when
 * none is installed, after turning the asked range into a positive one.
 */
#include "lab/sim/Random.h"

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <random>

namespace tesmora::lab {

namespace {

class ProgramRandom final : public RandomSource {
public:
    int below(int n) override
    {
        return static_cast<int>(engine_() % static_cast<uint32_t>(n));
    }
    void seed(uint32_t s) { engine_.seed(s); }

private:
    std::mt19937 engine_{1u};
};

ProgramRandom& program_random()
{
    // Built on first use with engine seed 1, so draws made before any seed call repeat from run to
    // run.
    static ProgramRandom r;
    return r;
}

RandomSource* g_random = nullptr;

} // namespace

int Random::below(int k)
{
    if (k == 0)
        return 0;
    // |INT_MIN| does not fit an int; its range is as good as INT_MAX's.
    int n = k == INT_MIN ? INT_MAX : std::abs(k);
    RandomSource& s = g_random ? *g_random : program_random();
    return s.below(n);
}

void Random::seed(uint32_t s)
{
    program_random().seed(s);
}

RandomSource* Random::set_source(RandomSource* source)
{
    return std::exchange(g_random, source);
}

int ScriptedRandom::below(int n)
{
    asked.push_back(n);
    int v = 0;
    if (!values_.empty()) {
        // The index stops at the last value, which then repeats.
        v = values_[std::min(next_, values_.size() - 1)];
        if (next_ < values_.size())
            ++next_;
    }
    return std::clamp(v, 0, n - 1);
}

} // namespace tesmora::lab
