#pragma once

#include <cstdint>

// Elapsed time from the millisecond tick (multimedia mode) or the high-resolution counter.
class aTimer {
public:
    explicit aTimer(bool multimediaMode = false);

    void Reset();
    float GetElapsedSec() const;
    uint32_t GetElapsedMs() const;
    // Busy-waits without sleeping until `milliseconds` have passed.
    void Wait(uint32_t milliseconds) const;

private:
    bool m_multimedia;
    uint32_t m_startTick = 0;
    uint64_t m_startCount = 0;
};
