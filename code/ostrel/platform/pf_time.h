#pragma once

#include <cstdint>

namespace platform {

// The clock the engine reads: a wrapping 32-bit millisecond tick, a high-resolution counter and
// sleep, and the hour of the local time. Tests install a clock of their own (setClock) to drive time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t tickMs() = 0;
    virtual uint64_t counter() = 0;
    virtual uint64_t counterFrequency() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
    // The hour of the user's local time, 0..23 (minutes ignored).
    virtual int localHour();
};

uint32_t tickMs();
uint64_t counter();
uint64_t counterFrequency();
void sleepMs(uint32_t ms);
// The hour of the local time in the user's time zone, 0..23.
int localHour();

// Null restores the system clock.
void setClock(Clock* clock);

}  // namespace platform
