#include "util/a_timer.h"

#include "platform/pf_time.h"
#include "util/a_saturate.h"

aTimer::aTimer(bool multimediaMode) : m_multimedia(multimediaMode) {
    Reset();
}

void aTimer::Reset() {
    if (m_multimedia) {
        m_startTick = platform::tickMs();
    } else {
        m_startCount = platform::counter();
    }
}

float aTimer::GetElapsedSec() const {
    if (m_multimedia) {
        const uint32_t diff = platform::tickMs() - m_startTick;  // unsigned: survives the tick wrap
        return static_cast<float>(static_cast<double>(diff) / 1000.0);
    }
    const uint64_t diff = platform::counter() - m_startCount;
    return static_cast<float>(static_cast<double>(diff) / static_cast<double>(platform::counterFrequency()));
}

uint32_t aTimer::GetElapsedMs() const {
    if (m_multimedia) {
        return platform::tickMs() - m_startTick;
    }
    // A clock that went back (a test clock put in after the start) reads as the longest time.
    return a_saturateCast<uint32_t>(GetElapsedSec() * 1000.0f);
}

void aTimer::Wait(uint32_t milliseconds) const {
    const float t0 = GetElapsedSec();
    const float span = static_cast<float>(milliseconds) / 1000.0f;
    while (GetElapsedSec() - t0 < span) {
    }
}
