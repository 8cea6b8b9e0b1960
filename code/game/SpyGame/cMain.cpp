#include "cMain.h"

#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_time.h"
#include "util/a_log.h"

cMain::cMain() = default;

cMain::~cMain() = default;

int cMain::init(const char* name, void* instance, const char* commandLine, const char* maker) {
    const int result = aApplication::init(name, instance, commandLine, maker);
    if (result != 0) {
        return result;
    }
    m_cmdLine = std::make_unique<aCmdLine>();

    try {
        auto* server = new aGraphServer(SCREEN_WIDTH, SCREEN_HEIGHT, false, true, nullptr, 101, true, false);
        server->setFpsPosition(10, 10);
        server->setShowFps(true);
    } catch (uint32_t code) {
        // The server registered nothing; the box tells the player and the start fails with the code.
        showError(code);
        return static_cast<int>(code);
    }
    new aInputServer();  // registers itself; reads the window the graphics server opened

    m_imageManager = std::make_unique<aImageManager>();
    m_imageManager->LoadList("home:GameData/Images/_images.list", "Demo");
    // A copy of the handle: the picture stays even if the list is unloaded. A missing or damaged
    // picture has left its log line and draws nothing.
    if (const aImage* picture = m_imageManager->GetImage("night_street", "Demo")) {
        m_demoPicture = std::make_unique<aImage>(*picture);
    }

    m_updateTimer.Reset();
    return 0;
}

int cMain::shutdown() {
    releaseInput();
    // Textures go before the device that made them.
    m_demoPicture.reset();
    m_imageManager.reset();
    delete m_graphServer;
    m_graphServer = nullptr;
    m_cmdLine.reset();
    return aApplication::shutdown();
}

bool cMain::canToggleFullScreen() {
    if (m_graphServer == nullptr || !m_graphServer->isFullScreen()) {
        return true;
    }
    int width = 0;
    int height = 0;
    m_window.clientSize(width, height);
    return g_desktopWorkArea.width >= width && g_desktopWorkArea.height >= height;
}

int cMain::update() {
    float elapsed = m_updateTimer.GetElapsedSec();
    m_updateTimer.Reset();
    if (elapsed > MAX_FRAME_TIME) {
        elapsed = MAX_FRAME_TIME;
    }
    m_lastFrameTime = elapsed;
    return 0;
}

int cMain::render() {
    if (m_graphServer == nullptr) {
        return 1;
    }
    for (int attempt = 0; attempt < RENDER_TRIES; ++attempt) {
        if (m_graphServer->beginScene()) {
            if (m_demoPicture) {
                const aVector2 scale{2.0f, 2.0f};
                const float x = (m_graphServer->getWidth() - 2.0f * m_demoPicture->GetWidth()) * 0.5f;
                const float y = (m_graphServer->getHeight() - 2.0f * m_demoPicture->GetHeight()) * 0.5f;
                const aVector2 centre{0.0f, 0.0f};
                m_demoPicture->DrawWhole(aVector2{x, y}, 0xFFFFFFFF, &scale, 0.0f, &centre);
            }
            m_graphServer->endScene();
            return 0;
        }
        platform::sleepMs(100);
        m_graphServer->setVideoMode();
    }
    return 1;
}

void cMain::onDeactivate() {
    setPaused(true);
}

void cMain::onActivate() {
    setPaused(false);
}
