/*
 * Routes every time query and sleep through the installed Clock when there is one, and otherwise
 * to the monotonic system clock and the local time zone. setClock just swaps a global pointer,
 * with no locking.
 */
#include "platform/pf_time.h"

#include <ctime>

namespace platform {
namespace {

uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds from CLOCK_MONOTONIC's unspecified start. tickMs divides this to milliseconds
    // and truncates to 32 bits, so the tick wraps about every 49.7 days.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

Clock* g_clock = nullptr;

// Returns 0 when the local time cannot be worked out.
int systemLocalHour() {
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return 0;
    }
    return local.tm_hour;
}

}  // namespace

int Clock::localHour() {
    return systemLocalHour();
}

int localHour() {
    return g_clock ? g_clock->localHour() : systemLocalHour();
}

uint32_t tickMs() {
    return g_clock ? g_clock->tickMs() : static_cast<uint32_t>(monotonicNs() / 1000000ull);
}

uint64_t counter() {
    return g_clock ? g_clock->counter() : monotonicNs();
}

uint64_t counterFrequency() {
    return g_clock ? g_clock->counterFrequency() : 1000000000ull;
}

void sleepMs(uint32_t ms) {
    if (g_clock) {
        g_clock->sleepMs(ms);
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    // nanosleep writes the time still left back into ts, so a sleep cut short by a signal resumes
    // for only the remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void setClock(Clock* clock) {
    g_clock = clock;
}

}  // namespace platform
