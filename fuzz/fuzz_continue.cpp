// A saved game continued: the input is a whole save image (scrambled, with its checksum), opened
// from memory as version 4170 and read into the game's main object and the fixture investigation
// "Case1" of tests/data/investigation/ (every child record included) the way a continue reads it;
// the investigation then runs a few frames, is drawn, and the game is saved again. Each input starts
// from the same freshly entered investigation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Shell/CResLoader.h"
#include "Investigation/CSpyMain.h"
#include "Shell/ProfilesManager.h"
#include "a_resmanager.h"
#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "util/a_file.h"

namespace {

// The main object with the continue's steps reachable from here.
class Game : public CSpyMain {
public:
    // What ContinuePlay and the start step do with a save that opens.
    void ContinueFrom(const uint8_t* data, std::size_t size) {
        m_investigation.Reset(false);
        if (!m_saveSystem.BeginLoad(data, size, static_cast<int32_t>(kSaveVersion))) return;
        const std::string name = m_investigationName;
        if (m_saveSystem.LoadEntity(this)) {
            m_state = STATE_PLAY;
            if (!ContinueInvestigation()) m_investigation.Reset(false);
        }
        m_saveSystem.End();
        m_investigationName = name;
    }
    // Back to Case1 as a new game enters it (loaded again when the input moved the game on).
    void Restart() {
        if (m_investigation.GetInvestigationName() == "Case1") {
            m_investigation.Reset(false);
            m_investigation.Entry();
            m_investigationName = "Case1";
            m_state = STATE_PLAY;
            return;
        }
        m_state = STATE_LEFT;
        StartNewGame();
        for (int i = 0; i < 100000 && m_state != STATE_PLAY && m_state != STATE_LEFT; ++i) Update(0.02f);
    }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct World {
    World() {
        fuzz::init();
        fuzz::initGraphics();
        fuzz::initSound(false);
        const std::string png = readAll(fuzz::home() + "Images/a.png");
        namespace fs = std::filesystem;
        const fs::path source = ZENTHA_FIXTURE_DIR;
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = fs::relative(entry.path(), source).string();
            fuzz::putFile(relative, readAll(entry.path().string()));
            if (entry.path().filename() == "_images.list") {
                // Every listed picture is the small PNG of the game folder.
                std::ifstream list(entry.path());
                for (std::string line; std::getline(list, line);) {
                    const std::string file = line.substr(0, line.find(' '));
                    if (!file.empty()) {
                        fuzz::putFile((fs::path(relative).parent_path() / file).string(), png);
                    }
                }
            }
        }
        fuzz::putFile("saves/.keep", "");
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        fuzz::graphics()->setClearColor(0);
        file_forgetDiskCache();
        gui->Load("gamedata:gui/ingame.agui");
        loader = std::make_unique<CResLoader>();
        loader->Init();
        profiles.SetFolders(fuzz::home(), fuzz::home() + "saves/");
        game = std::make_unique<Game>();
        game->SetProfiles(&profiles);
        game->Init(nullptr);
        game->LoadCommonRooms();
        loadAll();
        game->InitInterface();
        game->PlaceCommonRooms();
        game->StartNewGame();
        for (int i = 0; i < 100000 && game->GetState() != CSpyMain::STATE_PLAY; ++i) {
            game->Update(0.02f);
            if (game->GetState() == CSpyMain::STATE_LEFT) break;
        }
        fuzz::clearLog();
    }
    void loadAll() {
        hub->StartLoading();
        for (int i = 0; i < 100000 && !hub->IsDone(); ++i) hub->LoadStep();
        hub->ClearTasks();
    }
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<CResLoader> loader;
    ProfilesManager profiles;
    std::unique_ptr<Game> game;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    static World world;
    Game& game = *world.game;
    game.ContinueFrom(data, size);
    aGraphServer* g = fuzz::graphics();
    for (int frame = 0; frame < 3; ++frame) {
        game.Update(0.02f);
        g->beginScene();
        game.Render();
        g->endScene();
    }
    game.SaveGame();
    game.Restart();
    fuzz::clearLog();
    return 0;
}
