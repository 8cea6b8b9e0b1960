/*
 * The game's state machine. Init moves it from none to ready only once, continuing play logs and
 * leaves at once, and closing returns any started state to ready.
 */
#include "CSpyMain.h"

#include "util/a_log.h"

void CSpyMain::Init(CDialogOptions* options) {
    if (m_state != STATE_NONE) return;
    m_options = options;
    m_state = STATE_READY;
}

void CSpyMain::ContinuePlay() {
    log_printf("CSpyMain. No investigation to play");
    m_state = STATE_LEFT;
}

int32_t CSpyMain::Update(float /*seconds*/) {
    return m_state;
}

void CSpyMain::CloseInvestigation() {
    if (m_state != STATE_NONE) m_state = STATE_READY;
}
