#pragma once

#include "Dialogs/CDialogBase.h"

class CResManager;
class aSound;
namespace GUI {
class Slider;
class Checkbox;
}  // namespace GUI

// The options dialog over the window "OptionsMenu": volume sliders for sounds, ambient loops and
// music, and boxes for full screen and tips. It edits the current player's options and applies
// them to the sound, music and graphics services. States: 0 not initialised, 1 hidden, 2 shown,
// 3 cancelled, 4 applied; the caller hides it when it sees 3 or 4.
//
// The music follows its slider while it moves (cancel puts the stored volume back); releasing
// the sound or ambient slider plays "test_volume" at the new volume when that sound exists.
class CDialogOptions : public CDialogBase {
public:
    enum : int32_t { RESULT_CANCEL = 3, RESULT_APPLY = 4 };
    static constexpr const char* kTestSound = "test_volume";

    void Init() override;
    void Show() override;

    // The current player's volumes and display mode take effect, in this order: music, sounds,
    // ambient loops, full screen (only when it changes).
    virtual void ApplyOptions();
    // The full-screen box is usable exactly when the application may switch the display mode.
    virtual void UpdateFullScreenBox();

    bool OnApply(const GUI::EventArgs& args);
    bool OnCancel(const GUI::EventArgs& args);
    bool OnMusicSlider(const GUI::EventArgs& args);
    bool OnSoundSlider(const GUI::EventArgs& args);
    bool OnAmbientSlider(const GUI::EventArgs& args);

private:
    bool playTestSound(const GUI::Slider* slider);

    CResManager* m_resources = nullptr;
    aSound* m_testSound = nullptr;
    GUI::Slider* m_soundSlider = nullptr;
    GUI::Slider* m_ambientSlider = nullptr;
    GUI::Slider* m_musicSlider = nullptr;
    GUI::Checkbox* m_fullScreenBox = nullptr;
    GUI::Checkbox* m_tipsBox = nullptr;
};
