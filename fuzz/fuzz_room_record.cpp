// The room's save record: the input is the record's payload, loaded into the hall (items CUP, LAMP,
// BOX), a room that owns one of each room helper and reads their records after its own, beside the
// study (item PEN) whose items its references may name. Then the room is moved and scaled by what it
// read, its helpers run a few frames (a brush dab, a dab where the loaded stroke stood and a group
// zoom each) and everything is drawn with its cursor item; finally the room is saved again.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../tests/game/Rooms/helper_room.h"
#include "a_resmanager.h"
#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

const char* const kHallObjects =
    "[cup]\nClass = object\nWidth = 10\nHeight = 10\n[lamp]\nClass = object\nX = 20\nWidth = 10\nHeight = 10\n"
    "[box]\nClass = object\nX = 100\nY = 100\nWidth = 200\nHeight = 100\n";
const char* const kHallItems = "[CUP]\nObject = cup\n[LAMP]\nObject = lamp\n[BOX]\nObject = box\n";
const char* const kStudyObjects = "[pen]\nClass = object\nWidth = 6\nHeight = 2\n";
const char* const kStudyItems = "[PEN]\nObject = pen\n";

// Makes the room's items from the texts and leaves it idle.
void build(HelperRoom& room, CRoomsManager& rooms, const char* name, const char* objectsText, const char* itemsText) {
    room.AttachToManager(&rooms, nullptr, nullptr);
    aOptionsFile objects, none, items;
    objects.loadFromMemory(objectsText, std::char_traits<char>::length(objectsText), "objects.ini");
    items.loadFromMemory(itemsText, std::char_traits<char>::length(itemsText), "items_ext.ini");
    room.GetItemManager().CreateItems(&rooms, name, "", objects, none, items);
    room.GetItemManager().Reset();
    room.SetUpHelpers();
    room.m_state = ROOM_IDLE;
}

struct World {
    World() {
        fuzz::init();
        fuzz::initGraphics();
        fuzz::pictures();
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        std::ifstream png(fuzz::home() + "Images/a.png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
        fuzz::putFile("Global/star.png", bytes);
        hub->GetImageManager()->LoadFile((fuzz::home() + "Global/").c_str(), "star.png 8888 8888", "");
        fuzz::graphics()->setClearColor(0);
        fuzz::clearLog();
    }
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    static World world;
    CRoomsManager rooms;
    auto hall = std::make_shared<HelperRoom>();
    auto study = std::make_shared<HelperRoom>();
    rooms.GetRooms()["hall"] = hall;
    rooms.GetRooms()["study"] = study;
    build(*hall, rooms, "hall", kHallObjects, kHallItems);
    build(*study, rooms, "study", kStudyObjects, kStudyItems);

    SaveLoadSystem system;
    aPayloadReader in(data, size);
    hall->LoadSelf(system, in);
    hall->SetScale(hall->GetScale(), true);
    hall->SetPos(hall->GetPos());
    aGraphServer* g = fuzz::graphics();
    g->beginScene();
    const aPointL stroke = hall->painter.GetStrokePoint();
    for (int i = 0; i < 3; ++i) {
        hall->UpdateHelpers(0.3f);
        hall->painter.Paint(3, 4, 0.3f);
        hall->painter.Paint(stroke.x, stroke.y, 0.3f);  // the stroke going on from where it was
        hall->group.SetZoom(1.5f, 0.5f);
        hall->Render();
    }
    hall->RenderCursorItem();
    g->endScene();
    aPayloadWriter out;
    hall->SaveSelf(system, out);

    // A room's state is put back before it goes, so that going gives nothing of the hub's back.
    hall->m_state = ROOM_ATTACHED;
    study->m_state = ROOM_ATTACHED;
    rooms.ClearRooms();
    fuzz::clearLog();
    return 0;
}
