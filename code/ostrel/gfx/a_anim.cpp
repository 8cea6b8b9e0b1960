/*
 * Plays a sprite's frames on elapsed time. update adds the seconds to an accumulator and calls
 * step once per whole frame time; step moves the frame forward or back according to the flags, and
 * at an end either turns round (ping-pong), carries on (loop) or stops. An animation starts
 * stopped, so update does nothing until play copies the initial flags into the live ones. Copies
 * take the playback state through copyState.
 */
#include "gfx/a_anim.h"

#include <cmath>

#include "util/a_log.h"

aAnim::aAnim() = default;

aAnim::aAnim(const aAnim& other) : aSprite(other) {
    copyState(other);
}

aAnim& aAnim::operator=(const aAnim& other) {
    if (this != &other) {
        aSprite::operator=(other);
        copyState(other);
    }
    return *this;
}

aAnim::~aAnim() = default;

void aAnim::copyState(const aAnim& other) {
    m_frameTime = other.m_frameTime;
    m_accumulator = other.m_accumulator;
    m_initialFlags = other.m_initialFlags;
    m_flags = other.m_flags;
    m_stopped = other.m_stopped;
    setFrame(other.m_frame);
}

void aAnim::setFrameTime(float seconds) {
    // Written as a negated comparison so that NaN is rejected along with zero and negatives.
    if (!(seconds > 0.0f)) {
        log_printf("%s: %s %s", "aAnim::setFrameTime", "t>0", log_fileLine(__FILE__, __LINE__));
        return;
    }
    m_frameTime = seconds;
}

void aAnim::play() {
    m_accumulator = 0.0f;
    m_flags = m_initialFlags;
    m_stopped = false;
}

bool aAnim::step() {
    if ((m_flags & BACKWARD) != 0) {
        if (isFirstFrame() && m_ticksLeft == 1) {
            if ((m_flags & PING_PONG) != 0) {
                m_flags &= ~BACKWARD;
                // Without LOOP a ping-pong turns only once. Forward to the last frame, it turns
                // back and PING_PONG is cleared, so on reaching the first frame it stops. A turn
                // returns without moving, so the end frame is held for one more frame time.
                if ((m_flags & LOOP) == 0) m_flags &= ~PING_PONG;
                return true;
            }
            if ((m_flags & LOOP) == 0) {
                m_stopped = true;
                return false;
            }
        }
        prevFrame();
    } else {
        if (isLastFrame() && m_ticksLeft == 1) {
            if ((m_flags & PING_PONG) != 0) {
                m_flags |= BACKWARD;
                if ((m_flags & LOOP) == 0) m_flags &= ~PING_PONG;
                return true;
            }
            if ((m_flags & LOOP) == 0) {
                m_stopped = true;
                return false;
            }
        }
        nextFrame();
    }
    return true;
}

void aAnim::update(float seconds) {
    // Infinite or NaN time is ignored so the accumulator never becomes non-finite.
    if (m_stopped || !std::isfinite(seconds)) return;
    m_accumulator += seconds;
    int steps = 0;
    // With a frame time of 0.025 and 0.06 seconds elapsed, the loop takes two steps and leaves
    // 0.01 for the next update.
    while (m_accumulator >= m_frameTime) {
        if (steps == MAX_STEPS_PER_UPDATE) {
            // A frame time this short against the elapsed time: keep only what is left of a step.
            m_accumulator = std::fmod(m_accumulator, m_frameTime);
            break;
        }
        m_accumulator -= m_frameTime;
        ++steps;
        // Once stopped, the leftover time stays in the accumulator until play clears it.
        if (!step()) return;
    }
}
