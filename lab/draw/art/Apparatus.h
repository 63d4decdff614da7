// The apparatus drawings: one function per apparatus, each drawing it in its
// own upright coordinates (pixels; origin at the point that is the object's
// centre in its upright picture; y downwards). The numbers are the
// simulation's: mouths, bores, spouts, columns and jaws sit where the
// laboratory's geometry expects them.
#pragma once

#include "lab/draw/art/Sketch.h"

#include <QPointF>

#include <functional>

namespace tesmora::lab::art {

struct Drawing {
    std::function<void(Sketch&)> draw;
    // The corner of the mouth that pours when the vessel is tilted to the
    // left (its upright coordinates).
    QPointF lip;
};

// Vessels (kinds 101 to 299).
Drawing TestTube();
Drawing Beaker(int ml);            // 100, 200 or 500
Drawing ConicalFlask(int ml);      // 100 or 250
Drawing RoundFlask();
Drawing FlatFlask();
Drawing HardGlassTube(double length);
Drawing GasJar();
Drawing UTube();
Drawing EvaporatingDish();
Drawing WideBottle(GlassTint tint);
Drawing NarrowBottle(GlassTint tint);
Drawing Dropper(int variant);      // 1 or 4
Drawing AcidBurette();
Drawing BaseBurette();
Drawing Funnel(bool filterPaper);
Drawing LongFunnel();
Drawing SeparatoryFunnel();
Drawing Trough();

// Stands, lamp, thermometer, glass rods. The stand's parts are drawn in the
// coordinates of their own pictures (origin at the top-left corner), which
// the stand painter places at offsets from the stand picture.
Drawing Stand(int variant);        // 0 or 1
Drawing StandClamp(int variant);
Drawing StandRing(int variant);
Drawing Gauze(int variant);
Drawing Lamp();
Drawing LampCap();
Drawing Thermometer();
Drawing Rod();
Drawing SlantedRod();

// Geometry shared with the picture list and the tests.
inline constexpr int kStandWidth[2] = {110, 56};
inline constexpr int kStandHeight = 230;
inline constexpr int kStandBase = 7;         // base plate thickness
inline constexpr double kRingRadius[2] = {24, 20};

} // namespace tesmora::lab::art
