#pragma once

// A playable room: its folder written from an "objects.ini" of plain rectangles and an
// "items.ini", the global pictures and sounds, a current personage, the panel's "GamePanel" and
// "BlockWidget", and frames driven by the scripted mouse.

#include <string>

#include "gui_widget.h"
#include "room_fixture.h"
#include "sound/a_sound.h"

namespace roomtest {

inline constexpr const char* kHero = "Hero";

// Boxes of 20 x 20 in a row at y 10 (see PlayTest::row); the centre of the n-th is (cx(n), kY).
inline int cx(int n) { return 20 + 30 * n; }
inline constexpr int kY = 20;

class PlayTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        panelWidget.SetAreaRect(rect(0, 700, 1024, 68));
        blockWidget.SetVisible(false);
        ui.panel.pGamePanel = &panelWidget;
        ui.panel.pBlockWidget = &blockWidget;
        ui.message.SetRect(rect(250, 100, 100, 50));
    }

    static aRect rect(int x, int y, int w, int h) {
        aRect r;
        r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        return r;
    }
    // "[name]" sections of plain rectangles: name, x, y, width, height.
    struct Box {
        const char* name;
        int x, y, w, h;
    };
    static std::string boxes(std::initializer_list<Box> list) {
        std::string ini;
        for (const Box& b : list) {
            ini += std::string("[") + b.name + "]\nClass = object\nX = " + std::to_string(b.x) + "\nY = " +
                   std::to_string(b.y) + "\nWidth = " + std::to_string(b.w) + "\nHeight = " + std::to_string(b.h) + "\n";
        }
        return ini;
    }
    // The named boxes in a row: the n-th at (10 + 30 n, 10), 20 x 20.
    static std::string row(std::initializer_list<const char*> names) {
        std::string ini;
        int n = 0;
        for (const char* name : names) {
            ini += boxes({{name, cx(n) - 10, kY - 10, 20, 20}});
            ++n;
        }
        return ini;
    }
    // "items.ini": per item its section, "Object = <name>" and the extra lines.
    static std::string itemsIni(std::initializer_list<std::pair<const char*, const char*>> list) {
        std::string ini;
        for (const auto& [name, extra] : list) ini += std::string("[") + name + "]\nObject = " + name + "\n" + extra;
        return ini;
    }
    // A room folder of the name: a 400 x 300 background, the objects, the items (an item is a hidden
    // object only with "IsISpyItem = 1") and "room_ext.ini".
    void writePlayRoom(const std::string& name, const std::string& objects, const std::string& itemsIni,
                       const std::string& roomExt = "", const std::string& roomIni = "[Room]\nClass = RoomBase\n") {
        const std::string d = root + "_Locations/Rooms/" + name + "/";
        writeText(d + "room.ini", roomIni);
        picture(d + "Images/background.png", 400, 300);
        writeText(d + "Images/_images.list", "background.png 8888 8888\n");
        writeText(root + "lang/_Locations/Rooms/" + name + "/objects.ini", objects);
        // Sections of "items.ini" are hidden objects; the investigation's extension file says what
        // each item is here.
        writeText(d + "items.ini", "");
        writeText(root + "Inv1/" + name + "/items_ext.ini", itemsIni);
        writeText(root + "Inv1/" + name + "/room_ext.ini", roomExt);
        file_forgetDiskCache();
    }
    // The global pictures and sounds, "show_hint" among them.
    void globals() {
        imageList(root + "global/img/", {"bad_use_item", "star"});
        soundList(root + "global/snd/", {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue",
                                         "found_inv_card", "object_click_bad", "message_appear", "show_hint"});
        file_forgetDiskCache();
        hub->GetImageManager()->LoadList((root + "global/img/_images.list").c_str(), "");
        hub->GetSoundManager()->LoadList((root + "global/snd/_sounds.list").c_str(), "");
    }
    // A room of the folder made, loaded and initialised (not reset).
    template <class Room = CRoomBase>
    Room& initRoom(const std::string& name) {
        auto made = std::make_shared<Room>();
        made->AttachToManager(&rooms, &personages, &ui);
        rooms.GetRooms()[name] = made;
        Room& room = *made;
        aOptionsFile ini(("gamedata:_Locations/Rooms/" + name + "/room.ini").c_str());
        room.LoadResources(name, "Inv1", "gamedata:_Locations/Rooms/" + name + "/", "gamedata:Inv1/" + name + "/",
                           "language:_Locations/Rooms/" + name + "/", ini);
        loadAll();
        room.AfterLoadInit(nullptr, nullptr);
        return room;
    }
    // The hall from the texts, with the globals, reset and entered by the current personage kHero.
    template <class Room = CRoomBase>
    Room& playRoom(const std::string& objects, const std::string& itemsIni, const std::string& roomExt = "") {
        writePlayRoom(kRoom, objects, itemsIni, roomExt);
        globals();
        if (personages.GetCurrentPersonage() == nullptr) game.personage(kHero, true);
        Room& room = initRoom<Room>(kRoom);
        room.Reset();
        room.Enter(nullptr);
        return room;
    }

    // One frame of the scripted mouse at (x, y), the left button down or up.
    int32_t frame(CRoomBase& room, int x, int y, bool down = false, float dt = 0.04f, bool frozen = false) {
        source.cursorX = x;
        source.cursorY = y;
        source.next.buttons[0] = down ? 0x80 : 0;
        input->update();
        return room.FrameMove(dt, frozen);
    }
    // A click: pressed in one frame, released in the next; the state after the press.
    int32_t click(CRoomBase& room, int x, int y) {
        const int32_t state = frame(room, x, y, true);
        frame(room, x, y, false, 0.0f);
        return state;
    }
    static bool playing(aSound* s) { return s != nullptr && s->isPlaying(); }
    static void stop(aSound* s) {
        if (s != nullptr) s->stop();
    }
    // The personage's record of an item of the hall.
    gametest::PersonageBuilder hero(const std::string& item = "") {
        gametest::PersonageBuilder b = game.personage(kHero, true);
        if (!item.empty()) b.item(std::string(kRoom) + ":" + item);
        return b;
    }

    GUI::Widget panelWidget{"GamePanel"};
    GUI::Widget blockWidget{"BlockWidget"};
};

}  // namespace roomtest
