#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CGameIni.h"
#include "ProfilesManager.h"
#include "a_application.h"
#include "cMainShell.h"
#include "util/a_cmdline.h"
#include "util/a_timer.h"

class CResManager;

namespace GUI {
class Server;
}

namespace platform {
class InputSource;
class RenderDevice;
}

// The product word given at start; the profiles file and the saved games are named after it.
extern std::string g_productName;

// Declares the roots the game's data is named through ("gamedata:", "images:", "language:", …) on a
// file server whose home holds "GameData/"; `language` is the folder under "GameData/Language/".
void DeclareGameRoots(aFileServer& files, const std::string& language);

// The game's application: one global instance, built before main runs. Its start reads
// "home:Game.ini", declares the game's named roots, loads the player profiles, creates the
// graphics and input servers, the resource hub, the GUI server and the shell, and then hands every
// frame to the shell. A close of the window keeps the game under way and the profiles; shutdown
// saves the profiles of a completed start and destroys everything in reverse order.
class cMain : public aApplication {
public:
    // The code update returns when the shell quits: the run loop closes the window on it.
    static constexpr int QUIT_CODE = static_cast<int>(0x80004004u);
    // Seconds between two updates are clamped to this.
    static constexpr float MAX_FRAME_TIME = 0.04f;
    static constexpr int RENDER_TRIES = 10;
    static constexpr uint32_t RENDER_RETRY_MS = 100;
    static constexpr unsigned BUILD_NUMBER = 4170;

    cMain();
    ~cMain() override;

    int init(const char* name, void* instance, const char* commandLine, const char* maker) override;
    int shutdown() override;
    intptr_t msgProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool canToggleFullScreen() override;
    int update() override;
    int render() override;
    void onDeactivate() override;
    void onActivate() override;
    void onFullScreenChanged() override;

    // Seams for tests and scripted runs; set before init. The input source and the profiles
    // manager are not owned and must outlive the application's shutdown.
    void setInputSource(platform::InputSource* source) { m_inputSource = source; }
    void setProfilesManager(ProfilesManager* profiles) { m_profilesInUse = profiles != nullptr ? profiles : &m_profiles; }
    void setShellParts(const cMainShell::Parts& parts) { m_shellParts = parts; }
    // The device the graphics server draws on, without a window of its own; none: the game's
    // window and its OpenGL device.
    void setRenderDevice(std::unique_ptr<platform::RenderDevice> device);
    // Stands in for the desktop's work area that the engine records at start.
    void setWorkArea(const aRect& area) {
        m_workArea = area;
        m_hasWorkArea = true;
    }

    const aCmdLine* getCmdLine() const { return m_cmdLine.get(); }
    CGameIni& getGameIni() { return m_gameIni; }
    // The time step handed to the shell in the last update.
    float getLastFrameTime() const { return m_lastFrameTime; }
    // True when init stopped because the language's texts are missing.
    bool isLanguageMissing() const { return m_languageMissing; }
    // True once render gave up on a device that would not draw.
    bool isDeviceLost() const { return m_deviceLost; }
    CResManager* getResManager() const { return m_resManager; }
    GUI::Server* getGuiServer() const { return m_guiServer; }
    cMainShell* getShell() const { return m_shell; }
    ProfilesManager& getProfiles() { return *m_profilesInUse; }

private:
    void DeclareRoots();
    // The window closes: the game under way is saved as save and leave saves it, then the
    // profiles with the player's options. Once per start.
    void keepProgressOnClose();

    std::unique_ptr<aCmdLine> m_cmdLine;
    CGameIni m_gameIni;
    GUI::Server* m_guiServer = nullptr;
    aTimer m_updateTimer{false};
    CResManager* m_resManager = nullptr;
    cMainShell* m_shell = nullptr;
    ProfilesManager m_profiles;

    ProfilesManager* m_profilesInUse = &m_profiles;
    platform::InputSource* m_inputSource = nullptr;
    std::unique_ptr<platform::RenderDevice> m_renderDevice;
    cMainShell::Parts m_shellParts;
    aRect m_workArea;
    bool m_hasWorkArea = false;
    float m_lastFrameTime = 0.0f;
    bool m_languageMissing = false;
    bool m_deviceLost = false;
    // Set once init has completed: a start that ended early writes nothing.
    bool m_started = false;
    bool m_closeHandled = false;
};
