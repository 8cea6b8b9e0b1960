#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class aGraphServer;
class aImage;
class aOptionsFile;
class aSound;
class aTheoraVideo;

// One screen of the splash sequence: a picture or a video, optionally with a sound.
struct SplashEntry {
    std::string image;  // the picture, or the video when video is set; empty for none
    std::string sound;  // empty for none
    bool video = false;
    bool centered = false;  // natural size in the middle of the screen, else stretched over it
    uint32_t fadeInColour = 0xFF000000u;
    uint32_t fadeOutColour = 0xFF000000u;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    int32_t skip = 0;  // 0 cannot be skipped, 1 a skip ends this entry, 2 a skip ends the sequence
    float showTime = 0.0f;
};

// The splash screens shown before the loading screen, one per "splash" section of a settings
// file: each fades in from a colour, stays a while and fades out to a colour. A click, Space or
// Escape may shorten an entry or end the whole sequence.
class SplashManager {
public:
    // Reads the entries of the settings file; nothing runs until Start.
    explicit SplashManager(const char* settingsPath);
    // The same from a settings text in memory; settingsPath gives the folder of the entries' files.
    SplashManager(const char* text, std::size_t length, const char* settingsPath);
    virtual ~SplashManager();
    SplashManager(const SplashManager&) = delete;
    SplashManager& operator=(const SplashManager&) = delete;

    // The sounds' group volume, applied to a playing sound as well.
    virtual void SetVolume(float volume);
    // Starts the first entry.
    virtual void Start() { Start(true); }
    // True: the first entry starts (when there is none the sequence has ended); false: stops and
    // lets go of the picture, the video and the sound.
    void Start(bool start);
    // Advances the sequence; true while it runs.
    virtual bool Update(float dt);
    virtual void Render();

    // The running entry's index; -1 once the sequence has ended.
    int32_t GetCurrent() const { return m_current; }
    float GetAlpha() const { return m_alpha; }
    const std::vector<SplashEntry>& GetEntries() const { return m_entries; }

protected:
    std::string m_path;
    float m_volume = 1.0f;

private:
    void ReadEntries(aOptionsFile& settings);
    void StartEntry(int32_t index);
    void Release();
    void SetClearColour(uint32_t argb);
    bool SkipPressed() const;

    aGraphServer* m_graphics = nullptr;
    int32_t m_current = -1;
    SplashEntry m_running;
    // The running entry's own fade lengths (the running copy counts down).
    float m_fadeInLength = 0.0f;
    float m_fadeOutLength = 0.0f;
    std::unique_ptr<aImage> m_picture;
    std::unique_ptr<aTheoraVideo> m_video;
    std::unique_ptr<aSound> m_sound;
    float m_alpha = 0.0f;
    std::vector<SplashEntry> m_entries;
};
