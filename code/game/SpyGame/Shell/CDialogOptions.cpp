/*
 * Runs the options dialog: Init finds the three volume sliders and the two boxes in "OptionsMenu"
 * and ties the buttons and sliders to the handlers below. Show copies the current player's stored
 * values into the controls. While the dialog is open, only the music volume is changed live;
 * sounds and ambient loops are merely previewed. Apply copies the controls back into
 * g_currentPlayer, pushes them to the services through ApplyOptions and reports state 4; Cancel
 * restores the stored music volume and reports state 3. Controls the layout lacks stay null and
 * are skipped everywhere.
 */
#include "CDialogOptions.h"

#include "ProfilesManager.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gui_checkbox.h"
#include "gui_names.h"
#include "gui_slider.h"
#include "sound/a_ambient_sound.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"

namespace {

// Returns the widget as a T, or null when it is missing or of another class; only the wrong class
// is logged, under the base dialog's Init name.
template <class T>
T* findAs(GUI::Widget* widget, const char* window, const char* what) {
    if (widget == nullptr) {
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(widget);
    if (typed == nullptr) {
        log_printf("CDialogBase::Init(). Window '%s': widget '%s' is of the wrong class", window, what);
    }
    return typed;
}

// Null-tolerant lookup, so that a dialog without a resource hub leaves the music untouched.
aMusicManager* musicManager(CResManager* resources) {
    return resources != nullptr ? resources->GetMusicManager() : nullptr;
}

}  // namespace

void CDialogOptions::Init() {
    // Runs once: a dialog whose state has left 0, or that has already tried, stays as it is.
    if (m_state != STATE_NONE || m_initTried) {
        return;
    }
    m_resources = CResManager::getSingletonPtr();
    if (m_resources != nullptr && m_resources->GetSoundManager() != nullptr) {
        // The test sound is looked up before the layout, so it is fetched even when BeginInit
        // fails.
        m_testSound = m_resources->GetSoundManager()->GetSound(kTestSound, "");
    }
    // Without its window the dialog subscribes nothing and keeps state 0, so Show and
    // UpdateFullScreenBox do nothing.
    if (!BeginInit("OptionsMenu")) {
        return;
    }
    const char* window = "OptionsMenu";
    m_soundSlider = findAs<GUI::Slider>(Find("sound_vol"), window, "sound_vol");
    m_ambientSlider = findAs<GUI::Slider>(Find("ambient_vol"), window, "ambient_vol");
    m_musicSlider = findAs<GUI::Slider>(Find("music_vol"), window, "music_vol");
    m_fullScreenBox = findAs<GUI::Checkbox>(Find("fullscreen"), window, "fullscreen");
    m_tipsBox = findAs<GUI::Checkbox>(Find("show_tips"), window, "show_tips");

    SubscribeHandler(Find("btn_apply"), GUI::EventName::Click, &CDialogOptions::OnApply);
    // Music reacts to every position change and so follows the thumb while it moves; sound and
    // ambient react only when the thumb is released, so the test sound plays once per drag and not
    // at every step.
    SubscribeHandler(m_musicSlider, GUI::EventName::PositionChanged, &CDialogOptions::OnMusicSlider);
    SubscribeHandler(m_soundSlider, GUI::EventName::ThumbTrackFinished, &CDialogOptions::OnSoundSlider);
    SubscribeHandler(m_ambientSlider, GUI::EventName::ThumbTrackFinished, &CDialogOptions::OnAmbientSlider);
    SubscribeHandler(Find("btn_cancel"), GUI::EventName::Click, &CDialogOptions::OnCancel);
    // The base Init comes last, after the widgets are found and the handlers subscribed.
    CDialogBase::Init();
}

void CDialogOptions::Show() {
    if (m_state == STATE_NONE) {
        return;
    }
    // The controls are filled before the base Show, so the dialog appears with the stored values
    // and not with those of a cancelled visit.
    if (m_soundSlider != nullptr) m_soundSlider->SetSliderPosition(g_currentPlayer.soundVolume);
    if (m_musicSlider != nullptr) m_musicSlider->SetSliderPosition(g_currentPlayer.musicVolume);
    if (m_ambientSlider != nullptr) m_ambientSlider->SetSliderPosition(g_currentPlayer.ambientVolume);
    if (m_fullScreenBox != nullptr) m_fullScreenBox->SetChecked(g_currentPlayer.fullScreen != 0);
    if (m_tipsBox != nullptr) m_tipsBox->SetChecked(g_currentPlayer.showTips != 0);
    CDialogBase::Show();
    // Re-checked on each showing, because whether the application may switch the display mode can
    // change between showings.
    UpdateFullScreenBox();
}

void CDialogOptions::UpdateFullScreenBox() {
    if (m_state == STATE_NONE || m_fullScreenBox == nullptr || g_application == nullptr) {
        return;
    }
    m_fullScreenBox->SetEnabled(g_application->canToggleFullScreen());
}

bool CDialogOptions::OnMusicSlider(const GUI::EventArgs& /*args*/) {
    // A preview only: g_currentPlayer keeps its stored value until Apply, and Cancel goes back to
    // it.
    if (aMusicManager* music = musicManager(m_resources); music != nullptr && m_musicSlider != nullptr) {
        music->SetVolume(m_musicSlider->GetSliderPosition());
    }
    return true;
}

bool CDialogOptions::playTestSound(const GUI::Slider* slider) {
    if (m_testSound != nullptr && slider != nullptr) {
        // The slider position becomes the test sound's group volume before it plays, so the player
        // hears the level being chosen.
        m_testSound->setGroupVolume(slider->GetSliderPosition());
        m_testSound->play(false);
    }
    return true;
}

bool CDialogOptions::OnSoundSlider(const GUI::EventArgs& /*args*/) {
    return playTestSound(m_soundSlider);
}

bool CDialogOptions::OnAmbientSlider(const GUI::EventArgs& /*args*/) {
    return playTestSound(m_ambientSlider);
}

bool CDialogOptions::OnApply(const GUI::EventArgs& /*args*/) {
    if (m_soundSlider != nullptr) g_currentPlayer.soundVolume = m_soundSlider->GetSliderPosition();
    if (m_musicSlider != nullptr) g_currentPlayer.musicVolume = m_musicSlider->GetSliderPosition();
    if (m_ambientSlider != nullptr) g_currentPlayer.ambientVolume = m_ambientSlider->GetSliderPosition();
    if (m_fullScreenBox != nullptr) g_currentPlayer.fullScreen = m_fullScreenBox->IsChecked() ? 1 : 0;
    if (m_tipsBox != nullptr) g_currentPlayer.showTips = m_tipsBox->IsChecked() ? 1 : 0;
    ApplyOptions();
    // Values are stored and applied first; state 4 only tells the caller to hide the dialog.
    m_state = RESULT_APPLY;
    return true;
}

bool CDialogOptions::OnCancel(const GUI::EventArgs& /*args*/) {
    // Only music was changed live, so only music is put back, and only when the slider moved away
    // from the stored value; the other sliders are reset by the next Show.
    aMusicManager* music = musicManager(m_resources);
    if (music != nullptr && m_musicSlider != nullptr &&
        m_musicSlider->GetSliderPosition() != g_currentPlayer.musicVolume) {
        music->SetVolume(g_currentPlayer.musicVolume);
    }
    m_state = RESULT_CANCEL;
    return true;
}

void CDialogOptions::ApplyOptions() {
    // Falls back to the singleton, so ApplyOptions works even on a dialog whose Init never ran.
    CResManager* resources = m_resources != nullptr ? m_resources : CResManager::getSingletonPtr();
    if (aMusicManager* music = musicManager(resources)) {
        music->SetVolume(g_currentPlayer.musicVolume);
    }
    if (aSoundManager* sounds = resources != nullptr ? resources->GetSoundManager() : nullptr) {
        sounds->SetVolume(g_currentPlayer.soundVolume);
        // Ambient loops have no volume of their own: their volume is the sound manager's volume
        // for the ambient system's list.
        sounds->SetListVolume(g_currentPlayer.ambientVolume, aAmbientSoundSystem::LIST_NAME);
    }
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    const bool fullScreen = g_currentPlayer.fullScreen != 0;
    // The display is switched only on a real difference, so applying unchanged options does not
    // reset the mode.
    if (graphics != nullptr && fullScreen != graphics->isFullScreen()) {
        graphics->setFullScreen(fullScreen);
    }
}
