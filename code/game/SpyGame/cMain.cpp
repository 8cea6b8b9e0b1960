#include "cMain.h"

#include <string>

#include "CResLoader.h"
#include "a_basemanager.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "platform/pf_time.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

// Image lists of the shared resources with their list names, in loading order; each language
// folder may add its own twin of a list.
struct ImageList {
    const char* path;
    const char* group;
};
constexpr ImageList kSharedImageLists[] = {
    {"images:Particles/_images.list", "Particles"},
    {"images:NpcDialogs/_images.list", "NpcDialogs"},
    {"language:Images/NpcDialogs/_images.list", "NpcDialogs"},
    {"images:PhoneRings/_images.list", "PhoneRings"},
    {"language:Images/PhoneRings/_images.list", "PhoneRings"},
    {"images:_images.list", ""},
    {"language:Images/_images.list", ""},
    {"images:GamePanel/_images.list", "GamePanel"},
    {"language:Images/GamePanel/_images.list", "GamePanel"},
    {"images:Menu/_images.list", "Menu"},
    {"language:Images/Menu/_images.list", "Menu"},
};

// The one room the game shows so far, queued as a room queues its resources.
constexpr const char* kRoomName = "Room1";
constexpr const char* kRoomImages = "gamedata:_Locations/Rooms/Room1/Images/_images.list";
constexpr const char* kRoomAnimations = "gamedata:_Locations/Rooms/Room1/animations.ini";

}  // namespace

cMain::cMain() = default;

cMain::~cMain() = default;

cMain::Settings cMain::ReadSettings(const char* path) {
    Settings settings;
    aOptionsFile file(path);
    if (file.selectSection("Graphics")) {
        settings.hiColor = file.getKeyBoolDef("HiColor", settings.hiColor);
        settings.vSync = file.getKeyBoolDef("VSync", settings.vSync);
        settings.showFps = file.getKeyBoolDef("ShowFPS", settings.showFps);
        settings.scrWidth = file.getKeyIntDef("ScrWidth", settings.scrWidth);
        settings.scrHeight = file.getKeyIntDef("ScrHeight", settings.scrHeight);
    }
    if (file.selectSection("Other")) {
        settings.language = file.getKeyDef("Language", settings.language);
    }
    if (file.selectSection("Sound")) {
        settings.music = file.getKeyBoolDef("Music", settings.music);
    }
    return settings;
}

void cMain::DeclareRoots() {
    m_fileServer.setAssign("gamedata", "home:GameData/");
    m_fileServer.setAssign("images", "gamedata:Images/");
    m_fileServer.setAssign("sounds", "gamedata:Sounds/");
    m_fileServer.setAssign("ambients", "sounds:Ambient/");
    m_fileServer.setAssign("music", "gamedata:Music/");
    m_fileServer.setAssign("particles", "gamedata:Particles/");
    m_fileServer.setAssign("video", "gamedata:Video/");
    m_fileServer.setAssign("language", ("gamedata:Language/" + m_settings.language + "/").c_str());
    m_fileServer.setAssign("flash", "language:Flash/");
    m_fileServer.setAssign("fonts", "language:Fonts/");
    m_fileServer.setAssign("gui", "language:GUI/");
}

int cMain::init(const char* name, void* instance, const char* commandLine, const char* maker) {
    const int result = aApplication::init(name, instance, commandLine, maker);
    if (result != 0) {
        return result;
    }
    m_settings = ReadSettings("home:Game.ini");
    DeclareRoots();
    m_cmdLine = std::make_unique<aCmdLine>();

    // A size the window cannot take falls back to the game's own.
    const auto side = [](int32_t value, uint16_t fallback) {
        return value > 0 && value <= 0x7FFF ? static_cast<uint16_t>(value) : fallback;
    };
    try {
        // Until player profiles exist, the game starts in a window.
        auto* server = new aGraphServer(side(m_settings.scrWidth, 1024), side(m_settings.scrHeight, 768), false,
                                        m_settings.hiColor, nullptr, 101, m_settings.vSync, false);
        server->setShowFps(m_settings.showFps);
        server->setFpsPosition(10, 10);
    } catch (uint32_t code) {
        // The server registered nothing; the box tells the player and the start fails with the code.
        showError(code);
        return static_cast<int>(code);
    }
    new aInputServer();  // registers itself; reads the window the graphics server opened
    m_resManager = new CResManager();

    const char* mainText = "language:Text/Main.txt";
    if (!file_exists(mainText)) {
        log_puts(("Error: language \"" + m_settings.language + "\" not found.").c_str());
        m_languageMissing = true;
        return 1;
    }
    aLocaleServer* texts = m_resManager->GetLocaleServer();
    texts->loadFile(mainText, "");
    if (const std::u16string* title = texts->findString("app_name", "")) {
        m_window.setTitle(string_wideToUtf8(*title).c_str());
    }
    m_guiServer = new GUI::Server(m_resManager->GetImageManager(), m_resManager->GetSoundManager());
    StartLoadingScreen();
    m_updateTimer.Reset();
    return 0;
}

void cMain::QueueList(aBaseManager* manager, const char* path, const char* group) {
    // The demo data has only some of the game's lists: an absent one is simply not queued.
    if (file_exists(path)) {
        manager->AddListToTask(path, group);
    }
}

void cMain::StartLoadingScreen() {
    m_loader = std::make_unique<CResLoader>();
    m_loader->Init();
    m_loader->ShowScreen(-1);
    m_resManager->ClearTasks();

    aImageManager* images = m_resManager->GetImageManager();
    for (const ImageList& list : kSharedImageLists) {
        QueueList(images, list.path, list.group);
    }
    QueueList(m_resManager->GetParticleManager(), "particles:_particles.list", "");
    QueueList(m_resManager->GetSoundManager(), "sounds:_sounds.list", "");
    if (m_settings.music) {
        QueueList(m_resManager->GetMusicManager(), "music:playlist.txt", "");
    }
    QueueList(images, kRoomImages, kRoomName);
    if (file_exists(kRoomAnimations)) {
        m_resManager->GetAnimManager()->AddFileToTask(kRoomAnimations, kRoomName);
    }

    m_loadingStart = platform::tickMs();
    m_loader->StartLoading();
}

int cMain::shutdown() {
    // Everything goes in the reverse order of its making; textures before the device that made them.
    delete m_guiServer;
    m_guiServer = nullptr;
    m_loader.reset();
    delete m_resManager;
    m_resManager = nullptr;
    releaseInput();
    delete m_graphServer;
    m_graphServer = nullptr;
    m_cmdLine.reset();
    return aApplication::shutdown();
}

bool cMain::canToggleFullScreen() {
    if (m_graphServer == nullptr || !m_graphServer->isFullScreen()) {
        return true;
    }
    return g_desktopWorkArea.width >= m_settings.scrWidth && g_desktopWorkArea.height >= m_settings.scrHeight;
}

int cMain::update() {
    float elapsed = m_updateTimer.GetElapsedSec();
    m_updateTimer.Reset();
    if (elapsed > MAX_FRAME_TIME) {
        elapsed = MAX_FRAME_TIME;
    }
    m_lastFrameTime = elapsed;
    // Once loading has ended the loader stays finished, and the full bar stays on screen.
    if (m_loader != nullptr && !m_loadingFinished &&
        m_loader->Update(elapsed) == CResLoader::STATE_FINISHED) {
        m_loadingFinished = true;
        log_printf("cMain. Resources loaded in %u ms", static_cast<unsigned>(platform::tickMs() - m_loadingStart));
    }
    return 0;
}

int cMain::render() {
    if (m_graphServer == nullptr) {
        return 1;
    }
    for (int attempt = 0; attempt < RENDER_TRIES; ++attempt) {
        if (m_graphServer->beginScene()) {
            if (m_loader != nullptr) {
                m_loader->Render();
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
    // Loading goes on in the background: the loading screen is not paused.
    if (m_resManager != nullptr && !m_resManager->IsDone()) {
        return;
    }
    setPaused(true);
}

void cMain::onActivate() {
    setPaused(false);
}
