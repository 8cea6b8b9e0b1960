#pragma once

// Rooms for the drawing and record tests: the hall (a 64 x 48 background, items CUP and LAMP over
// pictures, BOX a 200 x 100 rectangle) and the study (item PEN), both loaded through the hub, with
// the global pictures "bad_use_item" (8 x 6) and "star" (6 x 6). The room's fields are open to the
// tests, which set the states that play reaches directly.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "room_fixture.h"

namespace roomtest {

class OpenRoom : public CRoomBase {
public:
    using CRoomBase::m_activeHints;
    using CRoomBase::m_alpha;
    using CRoomBase::m_badClickSigns;
    using CRoomBase::m_cursorHotspot;
    using CRoomBase::m_cursorImage;
    using CRoomBase::m_cursorItem;
    using CRoomBase::m_entryItem;
    using CRoomBase::m_hintedNames;
    using CRoomBase::m_pendingPicks;
    using CRoomBase::m_pickedItem;
    using CRoomBase::m_propertys;
    using CRoomBase::m_solveCount;
    using CRoomBase::m_state;
    using CRoomBase::m_systemCursorInView;
    using CRoomBase::m_systemCursorOutside;
};

// One parsed "draw" line of the recording device.
struct Draw {
    int texW = 0, texH = 0;
    float x = 0, y = 0, w = 0, h = 0;
    uint32_t colour = 0;
    float angle = 0;
};

inline std::vector<Draw> parseDraws(const std::vector<std::string>& lines) {
    std::vector<Draw> out;
    for (const std::string& l : lines) {
        Draw d;
        float sx, sy, sw, sh;
        if (std::sscanf(l.c_str(), "draw %dx%d src %f,%f %fx%f at %f,%f %fx%f %x angle %f", &d.texW, &d.texH, &sx, &sy,
                        &sw, &sh, &d.x, &d.y, &d.w, &d.h, &d.colour, &d.angle) == 12) {
            out.push_back(d);
        }
    }
    return out;
}

class OpenRoomTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        writeHall();
        writeStudy();
    }

    void writeHall() {
        writeText(data + "room.ini", "[Room]\nClass = RoomBase\n");
        picture(data + "Images/background.png", 64, 48);
        picture(data + "Images/cup.png", 4, 4);
        picture(data + "Images/lamp.png", 10, 10);
        writeText(data + "Images/_images.list", "background.png 8888 8888\ncup.png 8888 8888\nlamp.png 8888 8888\n");
        writeText(lang + "objects.ini",
                  "[cup]\nClass = image\nImage = cup\nX = 10\nY = 20\n"
                  "[lamp]\nClass = image\nImage = lamp\nX = 30\nY = 20\n"
                  "[box]\nClass = object\nX = 100\nY = 100\nWidth = 200\nHeight = 100\n");
        writeText(data + "items.ini", "[CUP]\nObject = cup\n[LAMP]\nObject = lamp\n[BOX]\nObject = box\n");
        file_forgetDiskCache();
    }
    void writeStudy() {
        const std::string sdata = root + "_Locations/Rooms/study/";
        const std::string slang = root + "lang/_Locations/Rooms/study/";
        writeText(sdata + "room.ini", "[Room]\nClass = RoomBase\n");
        picture(sdata + "Images/background.png", 32, 32);
        picture(sdata + "Images/pen.png", 6, 2);
        writeText(sdata + "Images/_images.list", "background.png 8888 8888\npen.png 8888 8888\n");
        writeText(slang + "objects.ini", "[pen]\nClass = image\nImage = pen\nX = 5\nY = 5\n");
        writeText(sdata + "items.ini", "[PEN]\nObject = pen\n");
        file_forgetDiskCache();
    }
    // The global pictures; either can be left out.
    void loadGlobalPictures(bool badClick = true, bool star = true) {
        std::string list;
        if (badClick) {
            picture(root + "global/img/bad_use_item.png", 8, 6);
            list += "bad_use_item.png 8888 8888\n";
        }
        if (star) {
            picture(root + "global/img/star.png", 6, 6);
            list += "star.png 8888 8888\n";
        }
        writeText(root + "global/img/_images.list", list);
        file_forgetDiskCache();
        hub->GetImageManager()->LoadList((root + "global/img/_images.list").c_str(), "");
    }
    // A room of the name, loaded through the hub and initialised, its items at their places, idle.
    OpenRoom& openRoom(const std::string& name = kRoom) {
        auto room = std::make_shared<OpenRoom>();
        room->AttachToManager(&rooms, &personages, &ui);
        rooms.GetRooms()[name] = room;
        const std::string folder = "gamedata:_Locations/Rooms/" + name + "/";
        aOptionsFile ini((folder + "room.ini").c_str());
        room->LoadResources(name, "Inv1", folder, "gamedata:Inv1/" + name + "/", "language:_Locations/Rooms/" + name + "/",
                            ini);
        hub->StartLoading();
        for (int i = 0; i < 1000 && !hub->IsDone(); ++i) hub->LoadStep();
        EXPECT_TRUE(hub->IsDone());
        hub->ClearTasks();
        room->AfterLoadInit(nullptr, nullptr);
        room->GetItemManager().Reset();
        room->m_state = ROOM_IDLE;
        return *room;
    }
    // A record's payload read by the entity; whether the cursor stayed good.
    static bool loadRecord(SaveLoadEntity& entity, const std::vector<uint8_t>& bytes) {
        return ObjectsTest::load(entity, bytes);
    }
    CSpyItem& itemOf(OpenRoom& room, const std::string& name) {
        CSpyItem* it = room.GetItemManager().FindItem(name);
        if (it == nullptr) throw std::runtime_error("no item " + name);
        return *it;
    }
};

}  // namespace roomtest
