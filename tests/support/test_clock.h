#pragma once

#include <cstdint>
#include <vector>

#include "platform/pf_time.h"

// A clock that moves only when told to (or when slept on), installed for the test's lifetime.
class TestClock : public platform::Clock {
public:
    TestClock() { platform::setClock(this); }
    ~TestClock() override { platform::setClock(nullptr); }

    uint32_t tickMs() override { return static_cast<uint32_t>(m_ns / 1000000ull) + m_tickOffset; }
    uint64_t counter() override { return m_ns; }
    uint64_t counterFrequency() override { return 1000000000ull; }
    void sleepMs(uint32_t ms) override {
        sleeps.push_back(ms);
        advanceMs(ms);
    }

    int localHour() override { return hour; }

    void advanceMs(double ms) { m_ns += static_cast<uint64_t>(ms * 1e6); }
    // Makes the millisecond tick start just below its wrap.
    void setTickOffset(uint32_t offset) { m_tickOffset = offset; }

    std::vector<uint32_t> sleeps;
    int hour = 12;  // the local hour the clock reports

private:
    uint64_t m_ns = 5'000'000'000ull;
    uint32_t m_tickOffset = 0;
};
