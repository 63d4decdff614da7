// Whether a running experiment's workbench needs painting again: the run
// loop steps every 5 ms but shows a new picture at most at the display's
// rate, and only when something drawn has changed since the last picture.
#pragma once

#include <cstdint>
#include <string_view>

#include "lab/sim/Experiment.h"
#include "lab/sim/Receivers.h"

namespace tesmora::lab {

// The fields of an apparatus object that no painter reads, by their names in
// visit_fields: its equations (but for what the painters take from them, an
// indicator's colour and a coat, which hold while the object keeps its
// revision, and the digest takes that instead) and which variables its
// amounts are bound to.
// Everything else an object, tube, annotation, button or curve holds goes
// into the digest below, so that a field a painter starts to read is part of
// it without anyone having to remember. (The species arrays count only as
// far as the object's species count: the entries beyond it mean nothing.)
inline constexpr std::string_view kRqFieldsNotDrawn[] = {"fcs_count", "fcs", "yp_g_bl", "yp_mol_bl"};

// A digest of everything the painters show: every drawn field of the
// objects, tubes and the courseware slots in use, the pictures' sizes, the
// objects' revisions, the selection, rubber band,
// zoom, run state, colours of the bench and of water, the library, the
// button the mouse is over and, when any text names a variable, the
// variables' values. Equal digests: the same picture (but for what
// animates by itself).
uint64_t drawn_state_digest(const Laboratory& lab, LabPoint mouse);

// Whether the picture moves by itself: bubbles or grains alive, or on the
// last picture of their vessel, gas or precipitate waiting to become
// bubbles or grains, or a lamp's flame.
bool bench_animates(const Laboratory& lab);

// Whether the mouse point lies over button b, where its painter shows it
// lit during a run.
bool mouse_over_button(const BUTTON& b, LabPoint mouse);

} // namespace tesmora::lab
