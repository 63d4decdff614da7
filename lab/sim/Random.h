// The laboratory's random numbers.
//
// Random::below(k) gives 0 .. |k| - 1, and 0 for k = 0: the ranges the
// particle systems, the flame and the reaction search rely on; the sequence
// itself is nobody's concern. The program seeds the source once at start-up;
// tests install a ScriptedRandom to pick the values at either end of each
// range.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tesmora::lab {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A value 0 .. n - 1; n is at least 1.
    virtual int below(int n) = 0;
};

class Random {
public:
    // 0 .. |k| - 1; 0 for k = 0.
    static int below(int k);
    // Seeds the program's own source (not an installed one).
    static void seed(uint32_t s);
    // Installs a source (nullptr: the program's own); returns the one it replaced.
    static RandomSource* set_source(RandomSource* source);

    // For scripts: the top of whatever range is asked.
    static constexpr int kTop = INT_MAX;
};

// A source that answers from a script: each value in turn, the last one
// repeated once the script is used up (0 for an empty script), each cut into
// the range asked (so 0 is the bottom and Random::kTop the top of every
// range). It records the ranges asked, in order.
class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<int> values) : values_(values) {}
    explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}

    int below(int n) override;

    void script(std::vector<int> values) { values_ = std::move(values); next_ = 0; }
    std::vector<int> asked; // the n of every call

private:
    std::vector<int> values_;
    size_t next_ = 0;
};

// Installs a source for a scope.
class ScopedRandom {
public:
    explicit ScopedRandom(RandomSource& s) : previous_(Random::set_source(&s)) {}
    ~ScopedRandom() { Random::set_source(previous_); }
    ScopedRandom(const ScopedRandom&) = delete;
    ScopedRandom& operator=(const ScopedRandom&) = delete;

private:
    RandomSource* previous_;
};

} // namespace tesmora::lab
