#pragma once

#include <string>

// The splash screens shown before the loading screen, described by a settings file. So far the
// sequence is empty and ends at once.
class SplashManager {
public:
    explicit SplashManager(const char* settingsPath) : m_path(settingsPath) {}
    virtual ~SplashManager() = default;
    SplashManager(const SplashManager&) = delete;
    SplashManager& operator=(const SplashManager&) = delete;

    virtual void SetVolume(float volume) { m_volume = volume; }
    virtual void Start() {}
    // Advances the sequence; true while it runs.
    virtual bool Update(float /*seconds*/) { return false; }
    virtual void Render() {}

protected:
    std::string m_path;
    float m_volume = 1.0f;
};
