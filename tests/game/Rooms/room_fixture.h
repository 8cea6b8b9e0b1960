#pragma once

// Rooms over the item set-up: a room folder written into the temporary game folder (data folder,
// language twin, investigation folder), the named roots declared onto it, the game settings, the
// rooms and personages managers and the in-game interface. Every file the hub loads takes 10 ms on
// the test clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../game_builder.h"
#include "../items/items_fixture.h"
#include "Shell/CGameIni.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "test_clock.h"
#include "util/a_locale_server.h"
#include "util/a_save_load.h"

namespace roomtest {

using namespace itemtest;

inline constexpr const char* kLangFolder = "language:_Locations/Rooms/hall/";
inline constexpr const char* kInvRoomFolder = "gamedata:Inv1/hall/";

class RoomTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        app.getFileServer().setAssign("language", (root + "lang/").c_str());
        app.getFileServer().setAssign("ambients", (root + "ambients/").c_str());
        hub->SetLoadedFileListener([this](const char*) { clock.advanceMs(10); });
        gameIni.language = "English";
        gameIni.ambient = false;
        rooms.Init(&personages, &ui);
        data = root + "_Locations/Rooms/hall/";
        lang = root + "lang/_Locations/Rooms/hall/";
        inv = root + "Inv1/hall/";
    }
    void TearDown() override {
        rooms.ClearRooms();
        ItemsTest::TearDown();
    }

    // A tiny opaque picture file of the size.
    void picture(const std::string& path, int width, int height) {
        writeBytes(path, fixtures::pngRGBA(box(width, height, 0, 0, width, height)));
    }
    // A picture list in `folder` naming each picture (written too, 4 x 4) by file name.
    void imageList(const std::string& folder, std::initializer_list<const char*> names) {
        std::string list;
        for (const char* n : names) {
            picture(folder + n + ".png", 4, 4);
            list += std::string(n) + ".png 8888 8888\n";
        }
        writeText(folder + "_images.list", list);
    }
    // A silent sound in a list of the folder.
    void soundList(const std::string& folder, std::initializer_list<const char*> names) {
        std::string list;
        for (const char* n : names) {
            writeBytes(folder + n + ".wav", soundtest::wavSilence(0.1));
            list += std::string(n) + ".wav 1\n";
        }
        writeText(folder + "_sounds.list", list);
    }
    // The smallest room: "room.ini", a 64 x 48 background, two image objects and their items.
    void writeRoom(const std::string& roomIni = "[Room]\nClass = RoomBase\n") {
        writeText(data + "room.ini", roomIni);
        picture(data + "Images/background.png", 64, 48);
        picture(data + "Images/cup.png", 4, 4);
        writeText(data + "Images/_images.list", "background.png 8888 8888\ncup.png 8888 8888\n");
        writeText(lang + "objects.ini", "[cup]\nClass = image\nImage = cup\n[lamp]\nClass = image\nImage = cup\n");
        writeText(data + "items.ini", "[CUP]\nObject = cup\n[LAMP]\nObject = lamp\n");
        file_forgetDiskCache();
    }
    // The global pictures and sounds every room takes.
    void loadGlobals() {
        imageList(root + "global/img/", {"bad_use_item"});
        soundList(root + "global/snd/",
                  {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue", "found_inv_card",
                   "object_click_bad", "message_appear"});
        file_forgetDiskCache();
        hub->GetImageManager()->LoadList((root + "global/img/_images.list").c_str(), "");
        hub->GetSoundManager()->LoadList((root + "global/snd/_sounds.list").c_str(), "");
    }
    // A room of class RoomBase, attached and put into the rooms manager.
    CRoomBase& makeRoom(const std::string& name = kRoom) {
        auto room = std::make_shared<CRoomBase>();
        room->AttachToManager(&rooms, &personages, &ui);
        rooms.GetRooms()[name] = room;
        return *room;
    }
    void load(CRoomBase& room, const std::string& name = kRoom) {
        aOptionsFile ini((std::string(kDataFolder) + "room.ini").c_str());
        room.LoadResources(name, "Inv1", kDataFolder, kInvRoomFolder, kLangFolder, ini);
    }
    // The hub's loading to the end; the queues are emptied afterwards, as the loading screen does.
    void loadAll() {
        hub->StartLoading();
        for (int i = 0; i < 1000 && !hub->IsDone(); ++i) hub->LoadStep();
        ASSERT_TRUE(hub->IsDone());
        hub->ClearTasks();
    }
    // Loaded, the hub run to the end, initialised.
    CRoomBase& readyRoom() {
        CRoomBase& room = makeRoom();
        load(room);
        loadAll();
        room.AfterLoadInit(nullptr, nullptr);
        return room;
    }
    const std::u16string* text(const char* key) const { return hub->GetLocaleServer()->findString(key, kRoom); }
    // The game (every room with its items) through the save system, in memory, and back.
    std::vector<uint8_t> saveGame() {
        SaveLoadSystem system;
        system.BeginSave("game.sav", 1);
        system.SaveEntity(&rooms);
        std::vector<uint8_t> image;
        EXPECT_TRUE(system.End(image));
        return image;
    }
    bool loadGame(const std::vector<uint8_t>& image) {
        SaveLoadSystem system;
        if (!system.BeginLoad(image.data(), image.size(), 1)) return false;
        const bool ok = system.LoadEntity(&rooms);
        system.End();
        return ok;
    }

    TestClock clock;
    CGameIni gameIni;
    CPersonagesManager personages;
    CInGameInterface ui;
    CRoomsManager rooms;
    gametest::GameBuilder game{personages};
    std::string data, lang, inv;
};

}  // namespace roomtest
