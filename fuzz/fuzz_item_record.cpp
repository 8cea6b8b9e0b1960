// The item manager's save record: the input is the record's payload, loaded into a room's items
// (one with user data, one with a looping animation sound, one with magic stars, a container and a
// door) that were reset first; then every item runs a frame, is hit-tested, drawn and saved again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "a_resmanager.h"
#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "items/CSpyItemManager.h"
#include "sound/a_sound_manager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

// The items of the tests' records (tests/game/items/item_records_test.cpp), and two more kinds.
const char* const kObjects =
    "[cup]\nClass = object\nWidth = 10\nHeight = 10\n[fan]\nClass = object\nX = 20\nWidth = 10\nHeight = 10\n"
    "[lamp]\nClass = object\nX = 40\nWidth = 10\nHeight = 10\n[chest]\nClass = object\nX = 60\nWidth = 10\n"
    "Height = 10\n[door]\nClass = object\nX = 80\nWidth = 10\nHeight = 10\n";
const char* const kItems =
    "[CUP]\nObject = cup\nUserData = abc\n"
    "[FAN]\nObject = fan\nSoundOnPlayAnim = a\nLoopAnimSound = 1\nAutoRestartAnim = 1/2\n"
    "[LAMP]\nObject = lamp\nMagicStars = 1\nFlash = Smooth\nGroup = G\n"
    "[CHEST]\nClass = Container\nObject = chest\nContainerShow = CUP\nContainerHide = LAMP\nUsedItem = CUP\n"
    "[DOOR]\nClass = Door\nObject = door\nUseRoom = cellar\nDepFromVisibleGroup = G\n";

struct Room {
    Room() {
        fuzz::init();
        fuzz::initGraphics();
        fuzz::initSound(false);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        hub->GetSoundManager()->LoadFile((fuzz::home() + "Sounds/").c_str(), "a.wav 1", "hall");
        fuzz::putFile("Room/MagicStars.psys", "fps 50\nemit_per_sec 20\nparticle_life 1 1\n");
        hub->GetParticleManager()->LoadFile("home:Room/", "MagicStars", "");
        fuzz::graphics()->setClearColor(0);
        objects.loadFromMemory(kObjects, std::char_traits<char>::length(kObjects), "objects.ini");
        ext.loadFromMemory(kItems, std::char_traits<char>::length(kItems), "items_ext.ini");
        fuzz::clearLog();
    }
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    aOptionsFile objects;
    aOptionsFile ext;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    static Room room;
    CSpyItemManager items;
    aOptionsFile none;
    items.CreateItems(nullptr, "hall", "gamedata:_Locations/Rooms/hall/", room.objects, none, room.ext);
    items.Reset();
    SaveLoadSystem system;
    aPayloadReader in(data, size);
    items.LoadSelf(system, in);
    aGraphServer* g = fuzz::graphics();
    g->beginScene();
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) items.GetItemAt(i)->HitTest(5 + 20 * static_cast<int>(i), 5);
    items.FrameMove(0.02f);
    items.Render(0.5f);
    items.Render(1.0f);
    g->endScene();
    aPayloadWriter out;
    items.SaveSelf(system, out);
    fuzz::clearLog();
    return 0;
}
