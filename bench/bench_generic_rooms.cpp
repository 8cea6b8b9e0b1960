// One frame of each room class configured by "room_ext.ini" (click counter, alarm, put-items, coffee,
// hint replacer) against a plain room's frame over the same fixture, in the same run: 200 items over
// image objects on a 1024 x 768 background, one item carried on the mouse (the cup in the coffee
// room, which may also be returned home there) and the mouse moving every frame. A frame is
// FrameMove (1/60), Render and RenderCursorItem, ended by the present and a one-pixel read-back on
// the OpenGL device (off screen with SDL_VIDEODRIVER=offscreen); the time is the drawing thread's
// CPU time. Every room is made the way the game makes it: its folder loaded through the resource
// hub, initialised, reset and played.
#include <benchmark/benchmark.h>

#include <memory>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Generic/cCoffeRoom.h"
#include "Rooms/Generic/cHintReplacerRoom.h"
#include "Rooms/Generic/cPutItemsRoom.h"
#include "Rooms/Generic/cRoomClickCounter.h"
#include "Rooms/Generic/cUtilityAlarm.h"
#include "a_input_server.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "platform/pf_input.h"

using namespace benchworld;

namespace {

constexpr int kItems = 200;
constexpr int kPictures = 20;
constexpr float kStep = 1.0f / 60.0f;

// A room of the class, played without an investigation around it.
template <class Room>
struct Played : Room {
    void Play() { this->m_state = ROOM_ACTIVE; }
};

// What each room's "room_ext.ini" holds; the carried item I0 is the cup and goes home in the coffee
// room.
struct RoomKind {
    const char* name;
    const char* ext;
};
const RoomKind kKinds[] = {
    {"base", ""},
    {"counter", "[Counter]\nI1 = I2, I3, I4\nI5 = I6\n"},
    {"alarm", "[TargetInfo]\ntargets = I5, I6\nTextItem = I7\nwait_time = 2\nTextId1 = N\nTextId2 = A\n"},
    {"put", "[ItemsToPut]\nitems = I0\nWinShowItems = I8\nWinHideItems = I9\n[ApplyItems]\nI0 = I10, I11\n"
            "[DoubleHints]\nI10 = I11\n"},
    {"coffee", "[AutoHotSpotAndReturn]\nI0 = 1\n[Settings]\nCoffeCup = I0\nCupGroupName = pots\nFillCupTime = 2\n"
               "AngleDelta = 3\n"},
    {"hints", "[HintsReplaceList]\nI20 = I21\nI22 = I23\n"},
};

struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    benchroom::ScriptedMouse mouse;
    std::unique_ptr<aInputServer> input;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    std::vector<std::unique_ptr<CRoomBase>> rooms;

    World() {
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        input = std::make_unique<aInputServer>(mouse);
        hub = std::make_unique<CResManager>();
        app.getFileServer().setAssign("gamedata", folder.path().c_str());
        writeFolders();
        file_forgetDiskCache();
        rooms.push_back(make<CRoomBase>(kKinds[0]));
        rooms.push_back(make<cRoomClickCounter>(kKinds[1]));
        rooms.push_back(make<cUtilityAlarm>(kKinds[2]));
        rooms.push_back(make<cPutItemsRoom>(kKinds[3]));
        rooms.push_back(make<cCoffeRoom>(kKinds[4]));
        rooms.push_back(make<cHintReplacerRoom>(kKinds[5]));
        // Each room read its settings: a fixture that silently lost them would time plain rooms.
        const bool configured = static_cast<cRoomClickCounter&>(*rooms[1]).GetCounters().size() == 2 &&
                                static_cast<cUtilityAlarm&>(*rooms[2]).GetTargets().size() == 2 &&
                                static_cast<cPutItemsRoom&>(*rooms[3]).GetPutList().size() == 1 &&
                                static_cast<cCoffeRoom&>(*rooms[4]).GetCup() == rooms[4]->GetItem("I0") &&
                                static_cast<cCoffeRoom&>(*rooms[4]).GetAutoHome().GetItems().size() == 1 &&
                                static_cast<cHintReplacerRoom&>(*rooms[5]).GetReplacements().size() == 2;
        if (!configured) std::fprintf(stderr, "the generic rooms did not read their settings\n");
    }

    // The room's data (pictures, objects, items) once; "room_ext.ini" and "items_ext.ini" per room.
    void writeFolders() {
        const benchroom::RoomTexts texts = benchroom::makeRoomTexts(kItems, kPictures, 2026, [](int i) {
            std::string keys;
            if (i == 0) keys += "IsQuestItem = Cursor\n";
            if (i >= 10 && i < 16) keys += "Group = pots\n";
            return keys;
        });
        benchroom::writeFile(folder, "data/Images/background.png", fixtures::pngRGBA(disc(1, 1024, 768)));
        for (int k = 0; k < kPictures; ++k) {
            folder.write("data/Images/pic" + std::to_string(k) + ".png", fixtures::pngRGBA(disc(k)));
        }
        folder.write("data/Images/_images.list", texts.pictureList);
        folder.write("data/room.ini", std::string("[Room]\nClass = RoomBase\n"));
        folder.write("data/items.ini", std::string());
        benchroom::writeFile(folder, "lang/objects.ini", texts.objects);
        for (const RoomKind& kind : kKinds) {
            const std::string inv = std::string("inv/") + kind.name + "/";
            benchroom::writeFile(folder, inv + "items_ext.ini", texts.items);
            folder.write(inv + "room_ext.ini", std::string(kind.ext));
        }
    }

    template <class Room>
    std::unique_ptr<CRoomBase> make(const RoomKind& kind) {
        auto room = std::make_unique<Played<Room>>();
        room->AttachToManager(nullptr, nullptr, nullptr);
        aOptionsFile ini("gamedata:data/room.ini");
        room->LoadResources(kind.name, "Inv1", "gamedata:data/", std::string("gamedata:inv/") + kind.name + "/",
                            "gamedata:lang/", ini);
        benchroom::loadAll(*hub);
        room->AfterLoadInit(nullptr, nullptr);
        room->Reset();
        room->Play();
        if (!room->PickItemToCursor(room->GetItem("I0"))) std::fprintf(stderr, "%s: nothing on the mouse\n", kind.name);
        return room;
    }

    void frame(CRoomBase& room) {
        // The mouse moves a little every frame.
        mouse.x = (mouse.x + 7) % 1024;
        mouse.y = (mouse.y + 3) % 768;
        input->update();
        room.FrameMove(kStep, false);
    }
};

World& world() {
    static World w;
    return w;
}

std::function<void(benchmark::State&)> side(std::size_t index) {
    return [index](benchmark::State& state) {
        World& w = world();
        CRoomBase& room = *w.rooms[index];
        timeFrames(
            state, *w.server, [&] { w.frame(room); },
            [&] {
                room.Render();
                room.RenderCursorItem();
            });
    };
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    world();
    const char* const names[] = {"RoomClickCounter", "UtilityAlarm", "PutItemsRoom", "CoffeRoom", "HintReplacerRoom"};
    std::vector<benchblocks::Comparison> comparisons;
    for (std::size_t i = 0; i < 5; ++i) {
        comparisons.push_back({std::string("frame_200_items_") + names[i], side(0), side(i + 1), 1.1});
    }
    const int result = benchblocks::run(argc, argv, comparisons);
    log_setCapture(nullptr);
    return result;
}
