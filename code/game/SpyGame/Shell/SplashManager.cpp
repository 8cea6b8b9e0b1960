/*
 * Reads every "splash" section of a settings file into entries and then plays them one after
 * another. Each entry is copied into m_running, whose fade-in, show and fade-out times Update
 * counts down every frame, setting m_alpha and the graphics server's clear colour as it goes.
 * Render draws the running picture or video with that alpha, either centred at its own size or
 * stretched over the screen. Start(true) begins the sequence and Update must then be called every
 * frame. A false return means the sequence has ended and the picture, video and sound have been
 * let go.
 */
#include "SplashManager.h"

#include <cmath>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_image_pixels.h"
#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"
#include "video/a_theora_video.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int kKeySpace = 57;
constexpr int kKeyEscape = 1;
constexpr int kPressed = 2;
// Times past this are taken as this: a day is longer than any splash screen.
constexpr float kLongestTime = 86400.0f;

// A bad or negative number gives 0, which skips that phase, and a huge one is capped. For example
// "-2" gives 0 and "100000" gives 86400.
float readTime(const aOptionsFile& settings, const char* key) {
    const float value = static_cast<float>(string_atof(settings.getKey(key).c_str()));
    if (!std::isfinite(value) || value < 0.0f) return 0.0f;
    return value < kLongestTime ? value : kLongestTime;
}

uint32_t readColour(const aOptionsFile& settings, const char* key) {
    // A colour that is not given stays opaque black.
    return settings.hasKey(key) ? string_hexToUInt(settings.getKey(key)) : kOpaqueBlack;
}

// Keeps everything up to and including the last '/', so "home:SplashScr/settings.ini" gives
// "home:SplashScr/". A path with no '/' gives an empty folder, so the entries' names are used
// exactly as written.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SplashManager::SplashManager(const char* settingsPath) : m_path(settingsPath != nullptr ? settingsPath : "") {
    aOptionsFile settings;
    settings.load(m_path.c_str());
    ReadEntries(settings);
}

SplashManager::SplashManager(const char* text, std::size_t length, const char* settingsPath)
    : m_path(settingsPath != nullptr ? settingsPath : "") {
    aOptionsFile settings;
    settings.loadFromMemory(text, length, m_path.c_str());
    ReadEntries(settings);
}

SplashManager::~SplashManager() {
    Release();
}

// Only sections named "splash" become entries, in the order they appear in the file; any other
// section is passed over.
void SplashManager::ReadEntries(aOptionsFile& settings) {
    // Taken once, at construction: when there is no graphics server, SetClearColour and Render do
    // nothing at all.
    m_graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    const std::string folder = folderOf(m_path);
    settings.firstSection();
    while (!settings.isSectionEnd()) {
        if (settings.getSectionName() == "splash") {
            SplashEntry entry;
            const std::string image = settings.getKey("image");
            const std::string sound = settings.getKey("sound");
            if (!image.empty()) entry.image = folder + image;
            if (!sound.empty()) entry.sound = folder + sound;
            // Any nonzero integer counts as set.
            entry.video = settings.getKeyInt("video") != 0;
            entry.centered = settings.getKeyInt("centered") != 0;
            entry.skip = settings.getKeyInt("skip");
            entry.fadeInColour = readColour(settings, "fadeincolor");
            entry.fadeOutColour = readColour(settings, "fadeoutcolor");
            entry.fadeInTime = readTime(settings, "fadeintime");
            entry.fadeOutTime = readTime(settings, "fadeouttime");
            entry.showTime = readTime(settings, "showtime");
            m_entries.push_back(std::move(entry));
        }
        settings.nextSection();
    }
}

// Kept even when no sound is playing, so that every sound started later by StartEntry gets this
// volume.
void SplashManager::SetVolume(float volume) {
    m_volume = volume;
    if (m_sound != nullptr) m_sound->setGroupVolume(volume);
}

void SplashManager::SetClearColour(uint32_t argb) {
    if (m_graphics != nullptr) m_graphics->setClearColor(argb);
}

// The sound is stopped before it is destroyed, so that it does not go on playing after it is
// released.
void SplashManager::Release() {
    m_picture.reset();
    m_video.reset();
    if (m_sound != nullptr) m_sound->stop();
    m_sound.reset();
}

// When there are no entries, Start(true) leaves m_current at -1, so the first Update returns false
// and the sequence is already over.
void SplashManager::Start(bool start) {
    if (start) {
        if (!m_entries.empty()) StartEntry(0);
        return;
    }
    m_current = -1;
    SetClearColour(kOpaqueBlack);
    Release();
}

// The index must lie within m_entries. The entry is copied so that the countdowns never change
// m_entries, and the full fade lengths are kept aside because the alpha is the ratio of time left
// to that length. The picture and video objects are made once and then reused by later entries.
void SplashManager::StartEntry(int32_t index) {
    m_current = index;
    m_running = m_entries[static_cast<std::size_t>(index)];
    m_fadeInLength = m_running.fadeInTime;
    m_fadeOutLength = m_running.fadeOutTime;
    SetClearColour(m_running.fadeInColour);
    if (m_running.video) {
        if (m_video == nullptr) m_video = std::make_unique<aTheoraVideo>();
        m_video->Open(m_running.image.c_str(), true);
    } else {
        if (m_picture == nullptr) m_picture = std::make_unique<aImage>();
        m_picture->Load(m_running.image.c_str(), A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8);
    }
    // The previous entry's sound always stops here, so an entry that has no sound of its own runs
    // in silence.
    if (m_sound != nullptr) m_sound->stop();
    m_sound.reset();
    if (!m_running.sound.empty()) {
        m_sound = std::make_unique<aSound>(m_running.sound.c_str(), 1.0f);
        m_sound->setGroupVolume(m_volume);
        m_sound->play(false);
    }
    m_alpha = 0.0f;
}

// Any mouse button, Space or Escape counts, but only in the pressed state and not while held.
bool SplashManager::SkipPressed() const {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (input == nullptr) return false;
    for (int button = 0; button < aInputServer::BUTTON_COUNT; ++button) {
        if (input->getButtonState(button) == kPressed) return true;
    }
    return input->getKeyState(kKeySpace) == kPressed || input->getKeyState(kKeyEscape) == kPressed;
}

// The phases run in order: fade-in, show, fade-out, then the next entry. For example, with
// fadeInTime 1.0 and dt 0.25 the first call leaves 0.75 and sets alpha to 0.25. When the countdown
// drops below zero, the same call goes on to the next phase.
bool SplashManager::Update(float dt) {
    if (m_current == -1) return false;
    if (m_running.video && m_video != nullptr) m_video->Update(dt);

    // The fade-in only runs when its time is above zero, so the division below never uses a zero
    // length.
    if (m_running.fadeInTime > 0.0f) {
        m_running.fadeInTime -= dt;
        if (m_running.fadeInTime >= 0.0f) {
            m_alpha = 1.0f - m_running.fadeInTime / m_fadeInLength;
            SetClearColour(m_running.fadeInColour);
            return true;
        }
    }
    // The show phase returns true even on the frame that takes showTime below zero; the fade-out
    // begins on the next call.
    if (m_running.showTime > 0.0f) {
        m_running.showTime -= dt;
        m_alpha = 1.0f;
        SetClearColour(m_running.fadeInColour);
        if (m_running.skip != 0 && SkipPressed()) {
            m_running.showTime = 0.0f;
            m_running.fadeInTime = 0.0f;
            // Skip mode 2 jumps to the last index, so the running entry still fades out and then
            // the sequence ends. With 4 entries, a skip during entry 1 sets m_current to 3, and
            // since 3 + 1 >= 4 the next step calls Start(false).
            if (m_running.skip == 2) m_current = static_cast<int32_t>(m_entries.size()) - 1;
        }
        return true;
    }
    // The fade-out runs over the running entry's own length, whichever entry is current now.
    if (m_running.fadeOutTime > 0.0f) {
        m_running.fadeOutTime -= dt;
        if (m_running.fadeOutTime >= 0.0f) {
            m_alpha = m_running.fadeOutTime / m_fadeOutLength;
            SetClearColour(m_running.fadeOutColour);
            return true;
        }
    }
    // Every phase of this entry is over: either the next entry starts, or the sequence stops and
    // lets go of its media.
    m_alpha = 0.0f;
    if (m_current + 1 >= static_cast<int32_t>(m_entries.size())) {
        Start(false);
        return false;
    }
    StartEntry(m_current + 1);
    return true;
}

void SplashManager::Render() {
    if (m_current == -1 || m_graphics == nullptr) return;
    uint32_t alpha = 0;
    // For example, an m_alpha of 0.5 gives lround(127.5) = 128, so the colour below is 0x80FFFFFF.
    if (m_alpha >= 1.0f) {
        alpha = 255;
    } else if (m_alpha > 0.0f) {
        alpha = static_cast<uint32_t>(std::lround(m_alpha * 255.0f));
    }
    const uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
    int w = 0, h = 0;
    if (m_running.video) {
        if (m_video == nullptr || !m_video->IsOpen()) return;
        w = static_cast<int>(m_video->GetWidth());
        h = static_cast<int>(m_video->GetHeight());
    } else {
        if (m_picture == nullptr) return;
        w = m_picture->GetWidth();
        h = m_picture->GetHeight();
    }
    // A picture or video that did not load has nothing to draw.
    if (w <= 0 || h <= 0) return;
    const int screenW = m_graphics->getWidth();
    const int screenH = m_graphics->getHeight();
    if (m_running.centered) {
        // At natural size the item is centred: an 800-wide picture on a 1024-wide screen gets x =
        // 112. An item larger than the screen gets a negative x.
        const int x = (screenW - w) / 2;
        const int y = (screenH - h) / 2;
        if (m_running.video) {
            m_video->Draw(static_cast<float>(x), static_cast<float>(y), colour);
        } else {
            m_picture->DrawAt(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
        }
        return;
    }
    // Stretched, the item covers the whole screen: a 512×384 item on a 1024×768 screen gets a
    // scale of (2, 2).
    const aVector2 scale{static_cast<float>(screenW) / static_cast<float>(w),
                         static_cast<float>(screenH) / static_cast<float>(h)};
    if (m_running.video) {
        m_video->Draw(0.0f, 0.0f, colour, nullptr, &scale);
    } else {
        m_picture->DrawAt(0, 0, colour, &scale);
    }
}
