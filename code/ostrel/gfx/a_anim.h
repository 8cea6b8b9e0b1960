#pragma once

#include <cstdint>

#include "gfx/a_sprite.h"

// Timed playback of a sprite: one step per frame time, flags 1 loop, 2 backward, 4 ping-pong.
class aAnim : public aSprite {
public:
    enum : uint32_t { LOOP = 1, BACKWARD = 2, PING_PONG = 4 };
    // Steps one update takes at most; the rest of the time is dropped.
    static constexpr int MAX_STEPS_PER_UPDATE = 10000;

    aAnim();
    aAnim(const aAnim& other);
    aAnim& operator=(const aAnim& other);
    ~aAnim() override;

    // Frame time, accumulator, flags and the stopped flag of the other; its frame with that frame's
    // own ticks.
    void copyState(const aAnim& other);

    // Seconds per step; 0 or less is a failed check and keeps the old time.
    void setFrameTime(float seconds);
    float getFrameTime() const { return m_frameTime; }
    float getAccumulator() const { return m_accumulator; }

    void setInitialFlags(uint32_t flags) { m_initialFlags = flags; }
    uint32_t getInitialFlags() const { return m_initialFlags; }
    uint32_t getFlags() const { return m_flags; }

    // Starts from the current frame with the initial flags.
    void play();
    void stop() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    void update(float seconds);

private:
    // One step; false when the animation stopped.
    bool step();

    bool m_stopped = true;
    float m_frameTime = 0.025f;
    float m_accumulator = 0.0f;
    uint32_t m_initialFlags = LOOP;
    uint32_t m_flags = LOOP;
};
