#pragma once

#include <memory>

#include "a_application.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "util/a_cmdline.h"
#include "util/a_timer.h"

// The game's application: one global instance, built before main runs.
class cMain : public aApplication {
public:
    cMain();
    ~cMain() override;

    int init(const char* name, void* instance, const char* commandLine, const char* maker) override;
    int shutdown() override;
    bool canToggleFullScreen() override;
    int update() override;
    int render() override;
    void onDeactivate() override;
    void onActivate() override;

    // Seconds between two updates are clamped to this.
    static constexpr float MAX_FRAME_TIME = 0.04f;
    static constexpr int RENDER_TRIES = 10;
    static constexpr uint16_t SCREEN_WIDTH = 1024;
    static constexpr uint16_t SCREEN_HEIGHT = 768;

    const aCmdLine* getCmdLine() const { return m_cmdLine.get(); }
    // The time step handed to the game in the last update.
    float getLastFrameTime() const { return m_lastFrameTime; }

private:
    std::unique_ptr<aCmdLine> m_cmdLine;
    // Until the game shell exists, the run shows the demo picture.
    std::unique_ptr<aImageManager> m_imageManager;
    std::unique_ptr<aImage> m_demoPicture;
    aTimer m_updateTimer{false};
    float m_lastFrameTime = 0.0f;
};
