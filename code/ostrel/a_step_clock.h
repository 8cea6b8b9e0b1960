#pragma once

#include <cstdint>

// The clock the loading steps measure their time budget by: the engine's tick (platform::tickMs)
// unless another is set. A step's budget is the wall time of the frame it runs in; a program whose
// engine clock stands still within a frame (a hand-driven clock) sets a clock that does not, to
// have its steps end as the game's do.
namespace step_clock {

uint32_t nowMs();
// Null goes back to the engine's tick.
void set(uint32_t (*clock)());

}  // namespace step_clock
