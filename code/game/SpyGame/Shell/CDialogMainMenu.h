#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/CDialogBase.h"
#include "gfx/a_particle.h"
#include "sound/a_ambient_sound.h"
#include "video/a_theora_video.h"

struct ProfileRecord;

// One time-of-day scene of the main menu's background: its video and up to four particle systems
// (the menu's own copies of the particle manager's prototypes; null where the scene has fewer or
// the data lacks one).
struct cMenuPreset {
    aTheoraVideo video;
    // Opened and not yet advanced or drawn: the first frame is decoded then, so that the scenes
    // the clock has not reached cost no decoding when the menu opens.
    bool firstFramePending = false;
    // Not opened yet since the menu was shown: the scenes the first frame draws are opened with
    // the menu, the others with the first update after it (or when first drawn, if sooner).
    bool openPending = false;
    std::unique_ptr<aParticleSystem> particles[4];
};

// The main menu over the window "MainMenu": six buttons that report through the state (4 "Play",
// 5 "Options", 6 "Help", 7 "Credits", 8 "Exit", 9 "ChangeProfile") in front of a living background.
// A virtual clock runs through the day (one hour every five seconds) and cross-fades four scenes,
// each a looping video with its particle effects; ravens fly now and then outside the night, and an
// ambient loop plays. States: 3 constructed, 0 resources queued, 1 hidden, 2 shown.
//
// A missing video or particle system is skipped (its loader has logged it): the scene draws
// without it.
class CDialogMainMenu : public CDialogBase {
public:
    enum : int32_t {
        STATE_CONSTRUCTED = 3,
        RESULT_PLAY = 4,
        RESULT_OPTIONS = 5,
        RESULT_HELP = 6,
        RESULT_CREDITS = 7,
        RESULT_EXIT = 8,
        RESULT_CHANGE_PROFILE = 9,
    };
    static constexpr int kScenes = 4;
    static constexpr float kHoursPerSecond = 0.2f;
    static constexpr const char* kAmbientFile = "sounds:main_menu_ambient.ini";

    // A scene of the fixed table: used for the hours below its bound.
    struct PresetInfo {
        float hourBound;
        const char* video;
        struct Particle {
            const char* name;  // null: none
            float x, y;        // offset from the background's position
        } particles[4];
    };
    static const PresetInfo kPresets[kScenes];

    CDialogMainMenu() { m_state = STATE_CONSTRUCTED; }

    void Init() override;
    void Show() override;
    void Hide() override;
    virtual void ShowButtons(bool visible);
    // Switches the six buttons on or off: a button that is off takes no hover and no click and
    // shows its disabled look.
    virtual void EnableButtons(bool enabled);
    virtual void ShowWelcome(bool visible);

    // Queues the menu's ambient sounds with the shared resources (only right after construction).
    virtual void QueueResources();
    virtual void Update(float seconds);
    virtual void SetUserName(const ProfileRecord& profile);

    // Base and next scene and the blend for the current hour; the scenes' particle alphas follow.
    void SelectPresets();
    // The first scene whose bound lies above the hour; kScenes when none.
    static int32_t PresetForHour(float hour);
    // Draws the scenes and the ravens where the background widget is ("EndRender" of "Background").
    bool RenderBackground(const GUI::EventArgs& args);

    float GetHour() const { return m_hour; }
    void SetHour(float hour) { m_hour = hour; }
    float GetBlend() const { return m_blend; }
    int32_t GetBase() const { return m_base; }
    int32_t GetNext() const { return m_next; }
    float GetRavensTimer() const { return m_ravensTimer; }
    const aParticleSystem* GetRavens() const { return m_ravens.get(); }
    const cMenuPreset& GetScene(int index) const { return m_scenes[index]; }
    const aAmbientSoundSystem& GetAmbient() const { return m_ambient; }

private:
    // Opens a scene's video if that is still pending.
    void openScene(int index);
    // Decodes a scene's first frame if it is still pending.
    static void showFirstFrame(cMenuPreset& scene);
    void advanceScene(int index, float seconds);
    void renderScene(int index, uint32_t colour);
    aVector2 backgroundPosition() const;

    GUI::Widget* m_background = nullptr;
    GUI::Widget* m_buttons[6] = {};
    GUI::Widget* m_userName = nullptr;
    GUI::Widget* m_welcome = nullptr;
    bool m_welcomeLooked = false;
    std::unique_ptr<aParticleSystem> m_ravens;
    float m_ravensTimer = 0.0f;
    aAmbientSoundSystem m_ambient;
    float m_hour = 0.0f;
    float m_blend = 0.0f;
    int32_t m_base = 0;
    int32_t m_next = -1;
    cMenuPreset m_scenes[kScenes];
    bool m_openRest = false;  // the scenes not drawn first are opened with the next update
};
