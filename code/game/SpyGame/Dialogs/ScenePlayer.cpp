#include "ScenePlayer.h"

#include "../CDialogBase.h"
#include "gui_widget.h"

void ScenePlayer::Init() {
    m_window = CDialogBase::FindWidget(CDialogBase::GetRoot(), "Comics", "Comics");
    if (m_window != nullptr) {
        m_window->SetVisible(false);
    }
    m_picture = CDialogBase::FindWidget(m_window, "Comics", "picture");
    m_skip = CDialogBase::FindWidget(m_window, "Comics", "skip");
    m_prev = CDialogBase::FindWidget(m_window, "Comics", "prev");
    m_next = CDialogBase::FindWidget(m_window, "Comics", "next");
    m_finish = CDialogBase::FindWidget(m_window, "Comics", "finish");
    m_playing = false;
}

void ScenePlayer::Update(float /*seconds*/) {}

void ScenePlayer::Stop() {
    if (!m_playing) {
        return;
    }
    m_playing = false;
    if (m_window != nullptr) {
        m_window->SetVisible(false);
    }
}
