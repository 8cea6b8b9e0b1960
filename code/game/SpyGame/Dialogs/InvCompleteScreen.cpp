#include "InvCompleteScreen.h"

void InvCompleteScreen::Init() {
    if (m_state != STATE_NONE) {
        return;
    }
    m_duration = kDefaultDuration;
    m_state = STATE_FINISHED;
}

void InvCompleteScreen::Show(bool endOfGame) {
    if (m_state == STATE_NONE) {
        return;
    }
    m_endOfGame = endOfGame;
    m_elapsed = 0.0f;
    m_state = STATE_GROWING;
}

void InvCompleteScreen::Update(float seconds) {
    if (!IsRunning()) {
        return;
    }
    m_elapsed += seconds;
    if (m_state == STATE_GROWING) {
        if (m_elapsed > m_duration * 0.5f) {
            m_state = STATE_HOLDING;
        }
    } else if (m_state == STATE_HOLDING) {
        if (m_elapsed > m_duration) {
            m_state = STATE_FADING;
        }
    } else if (m_elapsed > m_duration + 1.0f) {
        m_state = STATE_FINISHED;
    }
}

void InvCompleteScreen::Render() {}

void InvCompleteScreen::Stop() {
    if (IsRunning()) {
        m_state = STATE_FINISHED;
    }
}
