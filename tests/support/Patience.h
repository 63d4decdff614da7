// How long a test waits for what it expects to come: a window shown or made
// active, a timer's or the idle handler's work, a frame, another program's
// answer. A slow, busy machine only makes these come later, so a wait polls
// for its condition this long; only a hang runs out of it.
#pragma once

namespace tesmora::test {

inline constexpr int kPatienceMs = 60000;

} // namespace tesmora::test
