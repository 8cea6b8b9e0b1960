// Loading a room: a generated room of 200 image objects (200 small PNGs) and 200 item sections,
// through CRoomBase::LoadResources, the hub's loading to the end and CRoomBase::AfterLoadInit, against
// the hub loading the same picture list alone plus aOptionsFile reading the same settings files.
// Everything is unloaded between runs, outside the time; the time is the thread's CPU time.
#include <benchmark/benchmark.h>

#include <memory>

#include "Shell/CGameIni.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_options_file.h"

using namespace benchworld;

namespace {

using benchroom::kDataFolder;
using benchroom::kInvFolder;
using benchroom::kLangFolder;

// There are 200 item sections and 200 pictures.
constexpr int kItems = 200;

// The folder, application, graph server, hub and managers are made once and kept for every run.
// Each Room run builds a fresh room on top of them.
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

    Setup() {
        // 200 pictures of their own, 16 x 16, the items in ten groups.
        benchroom::RoomFiles files;
        files.pictureSide = 16;
        files.backgroundWidth = 128;
        files.backgroundHeight = 96;
        files.roomIni = "[Room]\nClass = RoomBase\nEveryFullReset = 1\n";
        // Item i gets the extra line Group = G(i mod 10), so item 23 joins G3 and each of the ten
        // groups holds 20 items.
        const benchroom::RoomTexts texts = benchroom::makeRoomTexts(
            kItems, kItems, 31, [](int i) { return "Group = G" + std::to_string(i % 10) + "\n"; });
        benchroom::writeRoomFolder(folder, texts, kItems, files);
        // The groups named here, G1 and G2, come from the group lines added above.
        benchroom::writeFile(folder, "Inv/room/room_ext.ini",
                             std::string("[Room]\nShuffleGroups = G1, G2\n[Hints]\nOneClickItems = I3, I4\n"));

        app = std::make_unique<aApplication>();
        benchroom::assignFolders(*app, folder);
        server = std::make_unique<aGraphServer>();
        hub = std::make_unique<CResManager>();
        ini.ambient = false;
        // The manager is wired to the personages and the interface before any room attaches to it.
        rooms.Init(&personages, &ui);
        // room.ini is parsed once here, and every Room run passes this same parsed file to
        // LoadResources.
        roomIni.load((std::string(kDataFolder) + "room.ini").c_str());
        // The global picture and sounds every room takes, loaded once.
        static const uint8_t kSilence[] = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                           16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                                           2, 0, 16, 0, 'd', 'a', 't', 'a', 2, 0, 0, 0, 0, 0};
        benchroom::writeFile(folder, "global/bad_use_item.png", fixtures::pngRGBA(disc(1, 16, 16)));
        for (const char* n : {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue",
                              "found_inv_card", "object_click_bad", "message_appear"}) {
            benchroom::writeFile(folder, std::string("global/") + n + ".wav",
                                 std::vector<uint8_t>(kSilence, kSilence + sizeof kSilence));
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

// main builds this before running, so writing the files and loading the global resources stay out
// of the measured time.
Setup& setup() {
    static Setup s;
    return s;
}

void Room(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        // Time is taken by hand from the thread's CPU clock and handed to SetIterationTime, so the
        // ClearRooms teardown after it is not measured.
        const double start = benchblocks::threadSeconds();
        auto room = std::make_shared<CRoomBase>();
        // The room is attached and registered under "room" before loading, the same name
        // LoadResources receives.
        room->AttachToManager(&s.rooms, &s.personages, &s.ui);
        s.rooms.GetRooms()["room"] = room;
        room->LoadResources("room", "Inv", kDataFolder, kInvFolder, kLangFolder, s.roomIni);
        // The hub's pending loads run to completion here, between LoadResources and AfterLoadInit,
        // and count toward the time.
        benchroom::loadAll(*s.hub);
        room->AfterLoadInit(nullptr, nullptr);
        // Reading the item count keeps the loaded room from being optimised away.
        benchmark::DoNotOptimize(room->GetItemManager().GetItemCount());
        state.SetIterationTime(benchblocks::threadSeconds() - start);
        s.rooms.ClearRooms();
    }
}

void HubAndFiles(benchmark::State& state) {
    Setup& s = setup();
    // The room's picture list, loaded into the same group name "room" that the room uses.
    const std::string list = std::string(kDataFolder) + "Images/_images.list";
    for (auto _ : state) {
        const double start = benchblocks::threadSeconds();
        s.hub->GetImageManager()->AddListToTask(list.c_str(), "room");
        benchroom::loadAll(*s.hub);
        // The four settings files are parsed fresh on every run, each from the folder the room's
        // loading is given for it.
        aOptionsFile roomIni((std::string(kDataFolder) + "room.ini").c_str());
        aOptionsFile ext((std::string(kInvFolder) + "room_ext.ini").c_str());
        aOptionsFile objects((std::string(kLangFolder) + "objects.ini").c_str());
        aOptionsFile items((std::string(kDataFolder) + "items.ini").c_str());
        // Summing the section counts keeps all four parses observable.
        benchmark::DoNotOptimize(roomIni.sections().size() + ext.sections().size() + objects.sections().size() +
                                 items.sections().size());
        state.SetIterationTime(benchblocks::threadSeconds() - start);
        // The list is unloaded after the time is taken, so each run starts by loading it anew.
        s.hub->GetImageManager()->UnloadList(list.c_str(), "room");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    setup();
    // The peer is listed before the room side, in the same order as the other room benchmarks.
    const int result = benchblocks::run(argc, argv, {{"room_load", HubAndFiles, Room, 1.25}});
    // Capture ends before the local string it writes into is destroyed.
    log_setCapture(nullptr);
    return result;
}
