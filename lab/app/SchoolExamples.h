// The school experiments reactbench ships in its examples folder, built
// from the laboratory's records: each set up as a teacher would place it,
// with the shipped libraries' reagents, labels and a note saying what to do
// and what to see. The examples program writes them as documents.
#pragma once

#include <string>
#include <vector>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

struct SchoolExample {
    std::string file;  // the document's file name
    std::string title; // what the experiment shows
    // Builds the experiment into a cleared laboratory whose objects get
    // their pictures from `app_dir` (the placing depends on their sizes).
    void (*build)(Laboratory& lab, const std::string& app_dir);
};

const std::vector<SchoolExample>& school_examples();

// Names of the example's objects, for the checks of its outcome.
inline constexpr const char* kTitrationBeaker = "锥形瓶";
inline constexpr const char* kTitrationBurette = "酸式滴定管";
inline constexpr const char* kReactionTube = "试管";
inline constexpr const char* kFilterFunnel = "漏斗";
inline constexpr const char* kFilterFlask = "接收滤液";
inline constexpr const char* kMarbleFlask = "大理石";
inline constexpr const char* kLimewaterTube = "石灰水";
inline constexpr const char* kPermanganateTube = "高锰酸钾";
inline constexpr const char* kGasJar = "集气瓶";
inline constexpr const char* kIronBeaker = "硫酸铜溶液";
inline constexpr const char* kZincBeaker = "稀盐酸";
inline constexpr const char* kAmmoniumTube = "试管";
inline constexpr const char* kAmmoniumWater = "水";
inline constexpr const char* kCopperFlask = "锥形瓶（塞上插有玻璃管）";
// The copper example's variables: bound masses (g) and their sum.
inline constexpr const char* kCopperVar = "cu";
inline constexpr const char* kOxygenVar = "o2";
inline constexpr const char* kCopperOxideVar = "cuo";
inline constexpr const char* kTotalMassVar = "m";

// The object whose label's first line is `name`, or -1.
int find_labelled(const Experiment& exp, const std::string& name);

} // namespace tesmora::lab
