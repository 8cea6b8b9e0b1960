#pragma once

// The fixture investigation "Case1" of tests/data/investigation/ played by the game's own objects:
// the folder is copied into a temporary game folder (pictures, sounds and music are written there,
// their sizes below), the named roots point at it, the in-game layout is loaded and the in-game
// interface, the rooms manager, the personages manager and the investigation are built as the
// game's main object builds them. Sound runs on the clock with no output; every file the hub loads
// takes 10 ms on the test clock.
//
//   InvestigationTest t;  addCommonRooms(); loadInvestigation(); start();
//
// Rooms (class, size): office (RoomBase, 845 x 768, the start room: CUP, LETTER, DESK opens desk,
// TO_ARCHIVE leads to archive), archive (RoomBase, 902 x 768: BOX, BACK), desk (close-up, 600 x
// 400: PEN), evidence (EvidenceBox, 845 x 768: GUN, NOTE), GlobalMap (845 x 768: LOC_OFFICE,
// LOC_ARCHIVE), InvCards (845 x 768: BOOK1, P1_OPENED, CLOSE_P1, ICO_A, whose card picture exists).
// Personage: Detective. Events, in file order: "welcome" (ShowMessage msg_welcome, score 10, in
// office), "bonus" (AddScore 5 in archive, after welcome), "close" (InvestigationClose once LETTER
// is carried, after bonus). Music: "case_theme" (the investigation's) and "zentha_main_title".

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../ostrel/sound/sound_fixtures.h"
#include "Shell/CGameIni.h"
#include "Investigation/CInvestigation.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Shell/ProfilesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "../items/items_fixture.h"
#include "sound/a_music_manager.h"
#include "test_clock.h"

namespace invtest {

using namespace itemtest;

inline constexpr const char* kCase = "Case1";
inline constexpr const char* kInvRoot = "gamedata:_Investigations/";

// The folder of the fixture in the source tree.
inline std::string sourceFolder() { return std::string(ZENTHA_TEST_DATA) + "/investigation/"; }

// Room backgrounds written by the fixture: folder below "_Locations/", width, height.
struct RoomPicture {
    const char* folder;
    int width;
    int height;
};
inline constexpr RoomPicture kRoomPictures[] = {
    {"Rooms/office/", 845, 768},   {"Rooms/archive/", 902, 768},       {"CloseUps/desk/", 600, 400},
    {"InvDockets/evidence/", 845, 768}, {"Global/GlobalMap/", 845, 768}, {"Global/InvCards/", 845, 768},
};

// Copies the fixture folder into `target` (a game data folder) and writes the pictures, sounds and
// card picture that the texts name.
inline void writeFixtureFolder(const std::string& target) {
    namespace fs = std::filesystem;
    fs::copy(sourceFolder(), target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const RoomPicture& r : kRoomPictures) {
        const auto picture = fixtures::pngRGBA(box(r.width, r.height, 0, 0, r.width, r.height));
        writeBytes(target + "_Locations/" + r.folder + "Images/background.png", picture);
    }
    writeBytes(target + "_Locations/Global/InvCards/Images/InvCards/A.jng", fixtures::pngRGBA(box(8, 8, 0, 0, 8, 8)));
    writeBytes(target + "Global/Images/bad_use_item.png", fixtures::pngRGBA(box(4, 4, 0, 0, 4, 4)));
    // Every sound list names silent sounds.
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        if (entry.path().filename() != "_sounds.list") continue;
        std::ifstream list(entry.path());
        for (std::string line; std::getline(list, line);) {
            const std::string file = line.substr(0, line.find(' '));
            if (!file.empty()) writeBytes((entry.path().parent_path() / file).string(), soundtest::wavSilence(0.1));
        }
    }
    file_forgetDiskCache();
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The data alone: the folder copied, the roots, the in-game layout, the global pictures, sounds
// and music.
class InvestigationDataTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        writeFixtureFolder(root);
        app.getFileServer().setAssign("language", (root + "Language/English/").c_str());
        app.getFileServer().setAssign("ambients", (root + "ambients/").c_str());
        hub->SetLoadedFileListener([this](const char*) { clock.advanceMs(10); });
        gameIni.language = "English";
        gameIni.ambient = false;
        hub->GetImageManager()->LoadList("gamedata:Global/Images/_images.list", "");
        hub->GetSoundManager()->LoadList("gamedata:Global/Sounds/_sounds.list", "");
        addMagicStars();
        const std::vector<uint8_t> ogg = soundtest::oggTone(0.5);
        hub->GetMusicManager()->AddMusic(ogg.data(), ogg.size(), "case_theme.ogg", "");
        hub->GetMusicManager()->AddMusic(ogg.data(), ogg.size(), "zentha_main_title.ogg", "");
        gui->load(readFile(root + "gui/ingame.agui"), "ingame.agui");
    }

    // The hub's loading to the end; the queues are emptied afterwards, as the loading screen does.
    void loadAll() {
        hub->StartLoading();
        for (int i = 0; i < 10000 && !hub->IsDone(); ++i) hub->LoadStep();
        ASSERT_TRUE(hub->IsDone());
        hub->ClearTasks();
    }
    std::string currentMusic() const {
        std::string list;
        return hub->GetMusicManager()->GetCurrentMusic(list);
    }

    TestClock clock;
    CGameIni gameIni;
};

// The investigation's objects, made and joined as the game's main object makes them.
class InvestigationTest : public InvestigationDataTest {
protected:
    void SetUp() override {
        InvestigationDataTest::SetUp();
        ui.Init();
        rooms.SetOwners(&personages, &ui);
        investigation.Create(&ui, &rooms, &personages);
        log.clear();
    }
    void TearDown() override {
        investigation.Unload();
        rooms.ClearRooms();
        InvestigationDataTest::TearDown();
    }

    // The global map and the cards room, loaded and placed as the game's main object does.
    void addCommonRooms() {
        for (const char* name : {CInvestigation::kGlobalMapName, CInvestigation::kInvCardsName}) {
            rooms.AddRoom(name, "", std::string("gamedata:_Locations/Global/") + name + "/");
        }
        loadAll();
        for (const char* name : {CInvestigation::kGlobalMapName, CInvestigation::kInvCardsName}) {
            rooms.AfterLoadInitRoom(name, nullptr, nullptr);
            if (CRoomBase* room = rooms.GetRoom(name)) {
                room->Reset();
                room->SetPos(aVector2{static_cast<float>(1024 - CInvestigation::kRoomAreaWidth), 0.0f});
            }
        }
    }
    // Load and Init of the investigation (state 3).
    void loadInvestigation(const std::string& name = kCase) {
        investigation.Load(kInvRoot, name);
        loadAll();
        investigation.Init();
    }
    // Reset and Entry: the investigation plays in its start room.
    void start(bool keep = false) {
        investigation.Reset(keep);
        investigation.Entry();
    }
    // Everything up to the first playable frame.
    void playFixture() {
        addCommonRooms();
        loadInvestigation();
        start();
    }

    CRoomBase* room(const std::string& name) const { return rooms.HasRoom(name) ? rooms.GetRoom(name) : nullptr; }

    CInGameInterface ui;
    CRoomsManager rooms;
    CPersonagesManager personages;
    CInvestigation investigation;
};

}  // namespace invtest
