#include "cMain.h"

#include <string>

#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "platform/pf_system.h"
#include "platform/pf_time.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_string.h"

std::string g_productName;

cMain::cMain() = default;

cMain::~cMain() = default;

void cMain::setRenderDevice(std::unique_ptr<platform::RenderDevice> device) { m_renderDevice = std::move(device); }

void DeclareGameRoots(aFileServer& files, const std::string& language) {
    files.setAssign("gamedata", "home:GameData/");
    files.setAssign("images", "gamedata:Images/");
    files.setAssign("sounds", "gamedata:Sounds/");
    files.setAssign("ambients", "sounds:Ambient/");
    files.setAssign("music", "gamedata:Music/");
    files.setAssign("particles", "gamedata:Particles/");
    files.setAssign("video", "gamedata:Video/");
    files.setAssign("language", ("gamedata:Language/" + language + "/").c_str());
    files.setAssign("flash", "language:Flash/");
    files.setAssign("fonts", "language:Fonts/");
    files.setAssign("gui", "language:GUI/");
}

void cMain::DeclareRoots() { DeclareGameRoots(m_fileServer, m_gameIni.language); }

int cMain::init(const char* name, void* instance, const char* commandLine, const char* maker) {
    const int result = aApplication::init(name, instance, commandLine, maker);
    if (result != 0) {
        return result;
    }
    if (m_hasWorkArea) {
        g_desktopWorkArea = m_workArea;
    }
    log_printf("Build: %u, %s %s %s, %s", BUILD_NUMBER, "retail", "compilation of", "Feb 19 2009", "02:46:08");
    m_gameIni.Load("home:Game.ini");
    DeclareRoots();
    m_cmdLine = std::make_unique<aCmdLine>();
    g_productName = name != nullptr ? name : "";
    m_profilesInUse->Load();

    // A window that would not fit on the desktop starts full screen.
    if (g_currentPlayer.fullScreen == 0 &&
        (g_desktopWorkArea.width <= m_gameIni.scrWidth || g_desktopWorkArea.height <= m_gameIni.scrHeight)) {
        g_currentPlayer.fullScreen = 1;
    }

    // A size the window cannot take falls back to the game's own.
    const auto side = [](int32_t value, uint16_t fallback) {
        return value > 0 && value <= 0x7FFF ? static_cast<uint16_t>(value) : fallback;
    };
    try {
        const uint16_t width = side(m_gameIni.scrWidth, 1024), height = side(m_gameIni.scrHeight, 768);
        auto* server = m_renderDevice != nullptr
                           ? new aGraphServer(std::move(m_renderDevice), width, height, g_currentPlayer.fullScreen != 0,
                                              m_gameIni.hiColor, m_gameIni.vSync)
                           : new aGraphServer(width, height, g_currentPlayer.fullScreen != 0, m_gameIni.hiColor,
                                              nullptr, 101, m_gameIni.vSync, false);
        server->setShowFps(m_gameIni.showFps);
        server->setFpsPosition(10, 10);
    } catch (uint32_t code) {
        // The server registered nothing; the box tells the player and the start fails with the
        // code, which stays negative.
        showError(code);
        return static_cast<int>(code);
    }
    // Either server registers itself with the application.
    if (m_inputSource != nullptr) {
        new aInputServer(*m_inputSource);
    } else {
        new aInputServer();
    }
    m_resManager = new CResManager();

    const char* mainText = "language:Text/Main.txt";
    if (!file_exists(mainText)) {
        // Without its texts the game cannot show a thing: say so in the log and to the player.
        const std::string line = "Error: language \"" + m_gameIni.language + "\" not found.";
        log_puts(line.c_str());
        platform::showErrorBox("Error!", line.c_str(), m_window.isOpen() ? &m_window : nullptr);
        m_languageMissing = true;
        return 1;
    }
    aLocaleServer* texts = m_resManager->GetLocaleServer();
    texts->loadFile(mainText, "");
    if (const std::u16string* title = texts->findString("app_name", "")) {
        m_window.setTitle(string_wideToUtf8(*title).c_str());
    }
    m_guiServer = new GUI::Server(m_resManager->GetImageManager(), m_resManager->GetSoundManager());
    m_shell = new cMainShell(m_shellParts);
    m_shell->Start(m_profilesInUse);
    m_updateTimer.Reset();
    m_started = true;
    return 0;
}

int cMain::shutdown() {
    // The player's options are kept before anything goes; a start that ended early has neither a
    // profile list nor a user folder to keep them in.
    if (m_started) m_profilesInUse->Save();
    if (m_shell != nullptr) {
        m_shell->Teardown();
        delete m_shell;
        m_shell = nullptr;
    }
    // Then everything in the reverse order of its making; textures before the device that made them.
    delete m_guiServer;
    m_guiServer = nullptr;
    delete m_resManager;
    m_resManager = nullptr;
    releaseInput();
    delete m_graphServer;
    m_graphServer = nullptr;
    m_cmdLine.reset();
    const int result = aApplication::shutdown();
    return result < 0 ? result : 0;
}

intptr_t cMain::msgProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (m_shell != nullptr) {
        m_shell->OnWindowMessage(window, message, wParam, lParam);
    }
    if (message == platform::WM_CLOSE || message == platform::WM_DESTROY) {
        keepProgressOnClose();
    }
    return aApplication::msgProc(window, message, wParam, lParam);
}

void cMain::keepProgressOnClose() {
    if (!m_started || m_closeHandled) return;
    m_closeHandled = true;
    if (m_shell != nullptr) m_shell->SaveOnClose();
    m_profilesInUse->Save();
}

bool cMain::canToggleFullScreen() {
    if (m_graphServer == nullptr || !m_graphServer->isFullScreen()) {
        return true;
    }
    return g_desktopWorkArea.width >= m_gameIni.scrWidth && g_desktopWorkArea.height >= m_gameIni.scrHeight;
}

int cMain::update() {
    float elapsed = m_updateTimer.GetElapsedSec();
    m_updateTimer.Reset();
    if (elapsed > MAX_FRAME_TIME) {
        elapsed = MAX_FRAME_TIME;
    }
    m_lastFrameTime = elapsed;
    if (m_shell != nullptr && m_shell->Update(elapsed) == cMainShell::STATE_QUIT) {
        return QUIT_CODE;
    }
    return 0;
}

int cMain::render() {
    if (m_graphServer == nullptr) {
        return 1;
    }
    for (int attempt = 0; attempt < RENDER_TRIES; ++attempt) {
        if (m_graphServer->beginScene()) {
            if (m_shell != nullptr) {
                m_shell->Render();
            }
            m_graphServer->endScene();
            return 0;
        }
        platform::sleepMs(RENDER_RETRY_MS);
        m_graphServer->setVideoMode();
    }
    // A device that no longer draws would stall every frame for good: end the game instead.
    log_printf("cMain. Error: the graphics device did not draw in %d attempts", RENDER_TRIES);
    m_deviceLost = true;
    return QUIT_CODE;
}

void cMain::onDeactivate() {
    // Loading goes on in the background: the loading screen is not paused.
    if (m_resManager != nullptr && !m_resManager->IsDone()) {
        return;
    }
    setPaused(true);
    if (m_shell != nullptr) {
        m_shell->OnDeactivate();
    }
}

void cMain::onActivate() {
    setPaused(false);
    if (m_shell != nullptr) {
        m_shell->OnActivate();
    }
}

void cMain::onFullScreenChanged() {
    if (m_graphServer != nullptr) {
        g_currentPlayer.fullScreen = m_graphServer->isFullScreen() ? 1 : 0;
    }
}
