// The room's save record: the input is the record's payload, loaded into the hall (items CUP, LAMP,
// BOX) beside the study (item PEN) whose items its references may name; then the room is moved and
// scaled by what it read, drawn with its cursor item, and saved again.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "a_resmanager.h"
#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "Rooms/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

const char* const kHallObjects =
    "[cup]\nClass = object\nWidth = 10\nHeight = 10\n[lamp]\nClass = object\nX = 20\nWidth = 10\nHeight = 10\n"
    "[box]\nClass = object\nX = 100\nY = 100\nWidth = 200\nHeight = 100\n";
const char* const kHallItems = "[CUP]\nObject = cup\n[LAMP]\nObject = lamp\n[BOX]\nObject = box\n";
const char* const kStudyObjects = "[pen]\nClass = object\nWidth = 6\nHeight = 2\n";
const char* const kStudyItems = "[PEN]\nObject = pen\n";

// A room whose state is put back before it goes, so that going gives nothing of the hub's back.
class Room : public CRoomBase {
public:
    void Build(CRoomsManager& rooms, const char* name, const char* objectsText, const char* itemsText) {
        AttachToManager(&rooms, nullptr, nullptr);
        aOptionsFile objects, none, items;
        objects.loadFromMemory(objectsText, std::char_traits<char>::length(objectsText), "objects.ini");
        items.loadFromMemory(itemsText, std::char_traits<char>::length(itemsText), "items_ext.ini");
        GetItemManager().CreateItems(&rooms, name, "", objects, none, items);
        GetItemManager().Reset();
        m_state = ROOM_IDLE;
    }
    void Settle() { m_state = ROOM_ATTACHED; }
};

struct World {
    World() {
        fuzz::init();
        fuzz::initGraphics();
        fuzz::pictures();
        hub = std::make_unique<CResManager>();
        std::ifstream png(fuzz::home() + "Images/a.png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
        fuzz::putFile("Global/star.png", bytes);
        hub->GetImageManager()->LoadFile((fuzz::home() + "Global/").c_str(), "star.png 8888 8888", "");
        fuzz::graphics()->setClearColor(0);
        fuzz::clearLog();
    }
    std::unique_ptr<CResManager> hub;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, std::size_t size) {
    static World world;
    CRoomsManager rooms;
    auto hall = std::make_shared<Room>();
    auto study = std::make_shared<Room>();
    rooms.GetRooms()["hall"] = hall;
    rooms.GetRooms()["study"] = study;
    hall->Build(rooms, "hall", kHallObjects, kHallItems);
    study->Build(rooms, "study", kStudyObjects, kStudyItems);

    SaveLoadSystem system;
    aPayloadReader in(data, size);
    hall->LoadSelf(system, in);
    hall->SetScale(hall->GetScale(), true);
    hall->SetPos(hall->GetPos());
    aGraphServer* g = fuzz::graphics();
    g->beginScene();
    hall->Render();
    hall->RenderCursorItem();
    g->endScene();
    aPayloadWriter out;
    hall->SaveSelf(system, out);

    hall->Settle();
    study->Settle();
    rooms.ClearRooms();
    fuzz::clearLog();
    return 0;
}
