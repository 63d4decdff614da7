// The example experiment of the programs: zinc in dilute hydrochloric acid.
// A beaker holds the acid and a few grains of zinc; the clock program works
// out the hydrogen given off from the zinc used (with a 判断 and a 循环), a
// button adds more zinc, and a curve plots the hydrogen against the time.
// The example folder's generator saves it as a document.
#pragma once

#include "lab/draw/TextMeasurer.h"
#include "lab/script/Interpreter.h"

namespace tesmora::lab {

// Variables of the example.
inline constexpr const char* kZincVar = "zn";        // zinc in the beaker, bound (mol)
inline constexpr const char* kZincAddedVar = "zn0";  // all the zinc put in (mol)
inline constexpr const char* kHydrogenVar = "h2";    // hydrogen given off (mol)
inline constexpr const char* kPortionsVar = "fen";   // whole 0.001 mol portions of it
inline constexpr double kZincGrain = 0.005;          // what the button adds (mol)

// Builds the example into the runner's laboratory, which is cleared first
// (its libraries stay). `measurer` sizes the button's caption. Returns the
// beaker's index.
int build_zinc_example(ProgramRunner& runner, TextMeasurer& measurer);

} // namespace tesmora::lab
