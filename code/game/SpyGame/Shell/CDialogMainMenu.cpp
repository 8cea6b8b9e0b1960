/*
 * Runs the main menu: six buttons that raise result codes, a user-name field, and a background
 * that follows a running clock. The background crossfades between four time-of-day scenes, each a
 * video plus up to four particle systems, and at times launches ravens. QueueResources must run
 * first, because it moves the state from constructed to none and Init proceeds only from none.
 * Update, Show and Hide return early while the state is still either of those two. Show rebuilds
 * every scene, and SelectPresets (called by Init, Show and each Update) chooses the scene pair and
 * blend that RenderBackground draws.
 */
#include "CDialogMainMenu.h"

#include <string>

#include "CGameIni.h"
#include "ProfilesManager.h"
#include "a_resmanager.h"
#include "gui_names.h"
#include "gui_widget.h"
#include "platform/pf_time.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_random.h"
#include "util/a_string.h"

// Each scene lasts until its hour bound: night before 6, morning before 10, day before 20, evening
// before 24. Particle offsets are measured from the background's top-left corner, and a null name
// marks an unused slot.
const CDialogMainMenu::PresetInfo CDialogMainMenu::kPresets[kScenes] = {
    {6.0f,
     "main_menu_night",
     {{"menu_night_rays", 320, 151},
      {"menu_night_fog", 504, 304},
      {"menu_night_fog2", 523, 264},
      {"menu_night_light", 597, 27}}},
    {10.0f,
     "main_menu_morning",
     {{"menu_morning_rays", 316, 203},
      {"menu_morning_fog", 493, 339},
      {"menu_morning_fog2", 523, 264},
      {"menu_morning_light", 178, 76}}},
    {20.0f,
     "main_menu_day",
     {{"menu_day_rays", 782, 118}, {"menu_day_fog", 523, 264}, {"menu_day_light", 826, 15}, {nullptr, 0, 0}}},
    {24.0f,
     "main_menu_evening",
     {{"menu_evening_rays", 355, 186},
      {"menu_evening_fog", 523, 264},
      {"menu_evening_light", 648, 125},
      {nullptr, 0, 0}}},
};

namespace {

// Init finds each widget by this name and subscribes its click to the paired result code.
const CDialogBase::Button kButtons[6] = {
    {"Play", CDialogMainMenu::RESULT_PLAY},       {"Options", CDialogMainMenu::RESULT_OPTIONS},
    {"Help", CDialogMainMenu::RESULT_HELP},       {"Credits", CDialogMainMenu::RESULT_CREDITS},
    {"ChangeProfile", CDialogMainMenu::RESULT_CHANGE_PROFILE}, {"Exit", CDialogMainMenu::RESULT_EXIT},
};

// The menu's own copy of a shared prototype, stopped and empty; null when the data lacks it.
std::unique_ptr<aParticleSystem> copyParticle(const char* name) {
    CResManager* resources = CResManager::getSingletonPtr();
    const aParticleSystem* prototype = resources != nullptr ? resources->GetParticle(name, "") : nullptr;
    if (prototype == nullptr) {
        return nullptr;
    }
    auto copy = std::make_unique<aParticleSystem>(*prototype);
    // The menu's copy starts with no live particles, whatever the prototype held.
    copy->KillAll();
    return copy;
}

}  // namespace

void CDialogMainMenu::QueueResources() {
    if (m_state != STATE_CONSTRUCTED) {
        return;
    }
    const CGameIni* ini = CGameIni::getSingletonPtr();
    CResManager* resources = CResManager::getSingletonPtr();
    // Ambient sounds get loading lists only when the game settings enable them and the ambient
    // file exists.
    if (ini != nullptr && ini->ambient && resources != nullptr && file_exists(kAmbientFile)) {
        m_ambient.CreateResLoadingLists(kAmbientFile, "ambients:_sounds.list", resources->GetSoundManager());
    }
    m_state = STATE_NONE;
}

void CDialogMainMenu::Init() {
    if (m_state != STATE_NONE || !BeginInit("MainMenu")) {
        return;
    }
    m_userName = Find("UserName");
    for (int i = 0; i < 6; ++i) {
        m_buttons[i] = Find(kButtons[i].name);
        Subscribe(m_buttons[i], GUI::EventName::Click, kButtons[i].code);
    }
    m_background = Find("Background");
    if (m_background != nullptr) {
        m_background->SetNotifyRender(true);
        SubscribeHandler(m_background, GUI::EventName::EndRender, &CDialogMainMenu::RenderBackground);
    }
    m_ravens = copyParticle("menu_ravens");
    m_ambient.CreateSounds();
    // The clock starts at the whole local hour, and Update then advances it by kHoursPerSecond.
    m_hour = static_cast<float>(platform::localHour());
    SelectPresets();
    CDialogBase::Init();
}

// Returns the first scene whose bound lies strictly above hour, or kScenes for 24 or more. For
// example, 7.0 gives 1, and so does 6.0, because a bound of 6 is not above 6.
int32_t CDialogMainMenu::PresetForHour(float hour) {
    for (int32_t i = 0; i < kScenes; ++i) {
        if (kPresets[i].hourBound > hour) {
            return i;
        }
    }
    return kScenes;
}

void CDialogMainMenu::SelectPresets() {
    // A NaN or out-of-range hour falls back to midnight.
    if (!(m_hour >= 0.0f && m_hour < 24.0f)) {
        m_hour = 0.0f;
    }
    // The base is the scene that was current two hours earlier, so each bound begins a two-hour
    // crossfade with m_blend = (hour - base bound) / 2. At 7.0 the base is night (from 5.0) and
    // the blend is (7-6)*0.5 = 0.5; at 8.0 both are morning, so there is no next scene. Near
    // midnight the hour is lifted by 24: at 0.5 the base is evening (22.5) and the blend is
    // (24.5-24)*0.5 = 0.25.
    const int32_t candidate = PresetForHour(m_hour);
    float before = m_hour - 2.0f;
    if (before < 0.0f) {
        before += 24.0f;
    }
    m_base = PresetForHour(before);
    if (m_base >= kScenes) {
        m_base = kScenes - 1;
    }
    // A scene that was fading in reaches full alpha once it becomes the base.
    for (auto& p : m_scenes[m_base].particles) {
        if (p) p->SetAlpha(1.0f);
    }
    if (candidate == m_base || candidate >= kScenes) {
        m_next = -1;
        m_blend = 0.0f;
        return;
    }
    m_next = candidate;
    const float bound = kPresets[m_base].hourBound;
    const float hour = m_hour < bound ? m_hour + 24.0f : m_hour;
    m_blend = (hour - bound) * 0.5f;
    for (auto& p : m_scenes[m_next].particles) {
        if (p) p->SetAlpha(m_blend);
    }
}

aVector2 CDialogMainMenu::backgroundPosition() const {
    if (m_background == nullptr) {
        return aVector2{0.0f, 0.0f};
    }
    const aRect r = m_background->GetAreaRect();
    return aVector2{static_cast<float>(r.x), static_cast<float>(r.y)};
}

void CDialogMainMenu::openScene(int index) {
    cMenuPreset& scene = m_scenes[index];
    // Each scene opens at most once per Show; after Hide the flag is clear, so drawing or updating
    // cannot reopen it.
    if (!scene.openPending) {
        return;
    }
    scene.openPending = false;
    const std::string path = std::string("video:") + kPresets[index].video + ".ogv";
    // The first frame is prepared only if opening succeeded.
    scene.firstFramePending = scene.video.Open(path.c_str(), true);
}

void CDialogMainMenu::showFirstFrame(cMenuPreset& scene) {
    // Frame zero is decoded with a zero-second update before the first advance or draw.
    if (scene.firstFramePending) {
        scene.firstFramePending = false;
        scene.video.Update(0.0f);
    }
}

void CDialogMainMenu::advanceScene(int index, float seconds) {
    openScene(index);
    cMenuPreset& scene = m_scenes[index];
    if (scene.video.IsOpen()) {
        showFirstFrame(scene);
        scene.video.Update(seconds);
    }
    for (auto& p : scene.particles) {
        if (p) p->Update(seconds);
    }
}

void CDialogMainMenu::Update(float seconds) {
    if (m_state == STATE_NONE || m_state == STATE_CONSTRUCTED) {
        return;
    }
    // Scenes not visible at Show are opened on the first Update after it.
    if (m_openRest) {
        m_openRest = false;
        for (int i = 0; i < kScenes; ++i) {
            openScene(i);
        }
    }
    m_hour += seconds * kHoursPerSecond;
    // Past 24 the clock restarts at exactly 0, dropping the overshoot.
    if (m_hour >= 24.0f) {
        m_hour = 0.0f;
    }
    SelectPresets();
    advanceScene(m_base, seconds);
    if (m_next != -1) {
        advanceScene(m_next, seconds);
    }
    // The first three particle systems of every scene advance here, whether or not that scene is
    // drawn.
    for (cMenuPreset& scene : m_scenes) {
        for (int i = 0; i < 3; ++i) {
            if (scene.particles[i]) scene.particles[i]->Update(seconds);
        }
    }
    // Ravens fly only when the base is not night. Each time the timer runs out they launch 400
    // plus a random 0..99 units right of the background corner and 130 down, and the next flight
    // waits 20..30 seconds.
    if (m_base != 0) {
        m_ravensTimer -= seconds;
        if (m_ravensTimer <= 0.0f) {
            const aVector2 at = backgroundPosition();
            const int r = a_rand() % 100;
            if (m_ravens) {
                m_ravens->FireAt(aVector2{at.x + 400.0f + static_cast<float>(r), at.y + 130.0f});
            }
            m_ravensTimer = 20.0f + 10.0f * static_cast<float>(a_rand()) / static_cast<float>(A_RAND_MAX);
        }
    }
    if (m_ravens) {
        m_ravens->Update(seconds);
    }
    m_ambient.Update(seconds);
}

void CDialogMainMenu::renderScene(int index, uint32_t colour) {
    openScene(index);
    cMenuPreset& scene = m_scenes[index];
    if (scene.video.IsOpen()) {
        showFirstFrame(scene);
        const aVector2 at = backgroundPosition();
        scene.video.Draw(at.x, at.y, colour);
    }
    for (auto& p : scene.particles) {
        if (p) p->Render();
    }
}

bool CDialogMainMenu::RenderBackground(const GUI::EventArgs& /*args*/) {
    renderScene(m_base, 0xFFFFFFFFu);
    if (m_next != -1) {
        // For example, a blend of 0.5 gives alpha 127 and colour 0x7FFFFFFF, so the next scene is
        // drawn half-transparent over the opaque base.
        float blend = m_blend < 0.0f ? 0.0f : (m_blend > 1.0f ? 1.0f : m_blend);
        const uint32_t alpha = static_cast<uint32_t>(blend * 255.0f);
        renderScene(m_next, (alpha << 24) | 0x00FFFFFFu);
    }
    if (m_ravens) {
        m_ravens->Render();
    }
    return true;
}

void CDialogMainMenu::Show() {
    if (m_state == STATE_NONE || m_state == STATE_CONSTRUCTED) {
        return;
    }
    const aVector2 at = backgroundPosition();
    for (int i = 0; i < kScenes; ++i) {
        cMenuPreset& scene = m_scenes[i];
        const PresetInfo& info = kPresets[i];
        // Shown again: every scene starts over from its first frame.
        scene.video.Close();
        scene.firstFramePending = false;
        scene.openPending = true;
        for (int p = 0; p < 4; ++p) {
            const PresetInfo::Particle& particle = info.particles[p];
            // Fresh copies replace the previous particle systems, each fired at its offset from
            // the background.
            scene.particles[p] = particle.name != nullptr ? copyParticle(particle.name) : nullptr;
            if (scene.particles[p]) {
                scene.particles[p]->FireAt(aVector2{at.x + particle.x, at.y + particle.y});
            }
        }
    }
    SelectPresets();
    // Only the visible scenes open now; m_openRest defers the rest to the next Update.
    openScene(m_base);
    if (m_next != -1) {
        openScene(m_next);
    }
    m_openRest = true;
    // A zero timer launches ravens on the first Update, unless the base is night.
    m_ravensTimer = 0.0f;
    m_ambient.Play();
    CDialogBase::Show();
}

void CDialogMainMenu::Hide() {
    if (m_state == STATE_NONE || m_state == STATE_CONSTRUCTED) {
        return;
    }
    m_ambient.Stop();
    for (cMenuPreset& scene : m_scenes) {
        scene.video.Close();
        scene.openPending = false;
        scene.firstFramePending = false;
    }
    m_openRest = false;
    CDialogBase::Hide();
}

void CDialogMainMenu::ShowButtons(bool visible) {
    for (GUI::Widget* button : m_buttons) {
        if (button != nullptr) button->SetVisible(visible);
    }
    ShowWelcome(visible);
}

void CDialogMainMenu::EnableButtons(bool enabled) {
    for (GUI::Widget* button : m_buttons) {
        if (button != nullptr) button->SetEnabled(enabled);
    }
}

void CDialogMainMenu::ShowWelcome(bool visible) {
    if (m_window == nullptr) {
        return;
    }
    // The welcome widget is looked up only once, and only after the window exists.
    if (!m_welcomeLooked) {
        m_welcomeLooked = true;
        m_welcome = Find("Welcome");
    }
    if (m_welcome != nullptr) {
        m_welcome->SetVisible(visible);
    }
}

void CDialogMainMenu::SetUserName(const ProfileRecord& profile) {
    if (m_userName != nullptr) {
        // The profile stores the name as UTF-8, so it is converted to wide text for the widget.
        m_userName->SetText(string_utf8ToWide(profile.name));
    }
}
