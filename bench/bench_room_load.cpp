// Loading a room: a generated room of 200 image objects (200 small PNGs) and 200 item sections,
// through CRoomBase::LoadResources, the hub's loading to the end and CRoomBase::AfterLoadInit, against
// the hub loading the same picture list alone plus aOptionsFile reading the same settings files.
// Everything is unloaded between runs, outside the time; the time is the thread's CPU time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "CGameIni.h"
#include "CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "bench_scene_world.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_options_file.h"

using namespace benchworld;

namespace {

constexpr const char* kDataFolder = "gamedata:_Locations/Rooms/room/";
constexpr const char* kLangFolder = "language:_Locations/Rooms/room/";
constexpr const char* kInvFolder = "gamedata:Inv/room/";

struct Setup {
    Folder folder;
    std::unique_ptr<aApplication> app;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<CResManager> hub;
    CGameIni ini;
    CPersonagesManager personages;
    CInGameInterface ui;
    CRoomsManager rooms;
    aOptionsFile roomIni;

    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(folder.path() + name).parent_path());
        folder.write(name, text);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(folder.path() + name).parent_path());
        folder.write(name, bytes);
    }

    Setup() {
        const std::string data = "_Locations/Rooms/room/";
        const std::string lang = "lang/_Locations/Rooms/room/";
        Seeded rnd(31);
        std::string list = "background.png 8888 8888\n", objects, items;
        write(data + "Images/background.png", fixtures::pngRGBA(disc(0, 128, 96)));
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i);
            write(data + "Images/pic" + n + ".png", fixtures::pngRGBA(disc(i, 16, 16)));
            list += "pic" + n + ".png 8888 8888\n";
            objects += "[obj" + n + "]\nClass = image\nImage = pic" + n + "\nX = " + std::to_string(rnd.next() % 900) +
                       "\nY = " + std::to_string(rnd.next() % 700) + "\n";
            items += "[ITEM" + n + "]\nObject = obj" + n + "\nGroup = G" + std::to_string(i % 10) + "\n";
        }
        write(data + "Images/_images.list", list);
        write(data + "room.ini", "[Room]\nClass = RoomBase\nEveryFullReset = 1\n");
        write(data + "items.ini", items);
        write(lang + "objects.ini", objects);
        write("Inv/room/room_ext.ini", "[Room]\nShuffleGroups = G1, G2\n[Hints]\nOneClickItems = ITEM3, ITEM4\n");

        app = std::make_unique<aApplication>();
        app->getFileServer().setAssign("gamedata", folder.path().c_str());
        app->getFileServer().setAssign("language", (folder.path() + "lang/").c_str());
        file_forgetDiskCache();
        server = std::make_unique<aGraphServer>();
        hub = std::make_unique<CResManager>();
        ini.ambient = false;
        rooms.Init(&personages, &ui);
        roomIni.load((std::string(kDataFolder) + "room.ini").c_str());
        // The global picture and sounds every room takes, loaded once.
        static const uint8_t kSilence[] = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                                           2, 0, 16, 0, 'd', 'a', 't', 'a', 2, 0, 0, 0, 0, 0};
        write("global/bad_use_item.png", fixtures::pngRGBA(disc(1, 16, 16)));
        for (const char* n : {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue",
                              "found_inv_card", "object_click_bad", "message_appear"}) {
            write(std::string("global/") + n + ".wav", std::vector<uint8_t>(kSilence, kSilence + sizeof kSilence));
        }
        file_forgetDiskCache();
        const std::string global = folder.path() + "global/";
        hub->GetImageManager()->LoadFile(global.c_str(), "bad_use_item.png 8888 8888", "");
        for (const char* n : {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue",
                              "found_inv_card", "object_click_bad", "message_appear"}) {
            hub->GetSoundManager()->LoadFile(global.c_str(), (std::string(n) + ".wav 1").c_str(), "");
        }
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void loadToEnd(CResManager& hub) {
    hub.StartLoading();
    while (!hub.IsDone()) hub.LoadStep();
    hub.ClearTasks();
}

void Room(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        const double start = benchblocks::threadSeconds();
        auto room = std::make_shared<CRoomBase>();
        room->AttachToManager(&s.rooms, &s.personages, &s.ui);
        s.rooms.GetRooms()["room"] = room;
        room->LoadResources("room", "Inv", kDataFolder, kInvFolder, kLangFolder, s.roomIni);
        loadToEnd(*s.hub);
        room->AfterLoadInit(nullptr, nullptr);
        benchmark::DoNotOptimize(room->GetItemManager().GetItemCount());
        state.SetIterationTime(benchblocks::threadSeconds() - start);
        s.rooms.ClearRooms();
    }
}

void HubAndFiles(benchmark::State& state) {
    Setup& s = setup();
    const std::string list = std::string(kDataFolder) + "Images/_images.list";
    for (auto _ : state) {
        const double start = benchblocks::threadSeconds();
        s.hub->GetImageManager()->AddListToTask(list.c_str(), "room");
        loadToEnd(*s.hub);
        aOptionsFile roomIni((std::string(kDataFolder) + "room.ini").c_str());
        aOptionsFile ext((std::string(kInvFolder) + "room_ext.ini").c_str());
        aOptionsFile objects((std::string(kLangFolder) + "objects.ini").c_str());
        aOptionsFile items((std::string(kDataFolder) + "items.ini").c_str());
        benchmark::DoNotOptimize(roomIni.sections().size() + ext.sections().size() + objects.sections().size() +
                                 items.sections().size());
        state.SetIterationTime(benchblocks::threadSeconds() - start);
        s.hub->GetImageManager()->UnloadList(list.c_str(), "room");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    setup();
    const int result = benchblocks::run(argc, argv, {{"room_load", HubAndFiles, Room, 1.25}});
    log_setCapture(nullptr);
    return result;
}
