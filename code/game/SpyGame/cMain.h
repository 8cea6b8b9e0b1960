#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "a_application.h"
#include "util/a_cmdline.h"
#include "util/a_timer.h"

class aBaseManager;
class CResLoader;
class CResManager;

namespace GUI {
class Server;
}

// The game's application: one global instance, built before main runs. Its start reads
// "home:Game.ini", declares the game's named roots, creates the graphics and input servers, the
// resource hub and the GUI server and shows the loading screen while the shared resources load.
class cMain : public aApplication {
public:
    // The values of "home:Game.ini" the start uses.
    struct Settings {
        bool vSync = true;
        bool hiColor = true;
        bool showFps = false;
        bool music = true;
        int32_t scrWidth = 1024;
        int32_t scrHeight = 768;
        std::string language = "English";
    };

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

    // Reads the settings file; a missing section or key keeps its default.
    static Settings ReadSettings(const char* path);

    const aCmdLine* getCmdLine() const { return m_cmdLine.get(); }
    const Settings& getSettings() const { return m_settings; }
    // The time step handed to the game in the last update.
    float getLastFrameTime() const { return m_lastFrameTime; }
    // True when init stopped because the language's texts are missing.
    bool isLanguageMissing() const { return m_languageMissing; }
    CResManager* getResManager() const { return m_resManager; }
    GUI::Server* getGuiServer() const { return m_guiServer; }
    CResLoader* getLoader() const { return m_loader.get(); }
    // True once the loading screen's resources are all loaded.
    bool isLoadingFinished() const { return m_loadingFinished; }

private:
    void DeclareRoots();
    // Builds the loading screen and queues the shared resources behind it.
    void StartLoadingScreen();
    // Queues a list on a manager when the file is there.
    static void QueueList(aBaseManager* manager, const char* path, const char* group);

    std::unique_ptr<aCmdLine> m_cmdLine;
    Settings m_settings;
    GUI::Server* m_guiServer = nullptr;
    aTimer m_updateTimer{false};
    CResManager* m_resManager = nullptr;
    std::unique_ptr<CResLoader> m_loader;
    float m_lastFrameTime = 0.0f;
    bool m_languageMissing = false;
    bool m_loadingFinished = false;
    uint32_t m_loadingStart = 0;
};
