#pragma once

// The special rooms over the room set-up: a room of any class put into the rooms manager with its
// items made from texts and its state set by the test, the game panel's widgets, and the mouse.

#include <string>

#include "gui_widget.h"
#include "room_fixture.h"

namespace roomtest {

// A room whose state, focused item and evidence box the test sets.
template <class Room>
struct Driven : Room {
    void SetState(int32_t state) { this->m_state = state; }
    void Focus(CSpyItem* item) { this->m_focusedItem = item; }
    // What the after-load initialisation would have stored.
    void SetSpecialRooms(CInvDockets* box, CInvCards* cards) {
        this->m_evidenceBox = box;
        this->m_invCards = cards;
    }
};

class SpecialRoomTest : public RoomTest {
protected:
    // A room of the class in the manager under `name`, attached, named with the test room's folders,
    // its items made from the "objects.ini", "items.ini" and "items_ext.ini" texts, in `state`.
    template <class Room>
    Driven<Room>& make(const std::string& name, const std::string& objects, const std::string& itemsIni,
                       int32_t state = 4, const std::string& ext = "") {
        auto room = std::make_shared<Driven<Room>>();
        room->AttachToManager(&rooms, &personages, &ui);
        room->LoadResources(name, "Inv1", kDataFolder, kInvRoomFolder, kLangFolder, aOptionsFile());
        rooms.GetRooms()[name] = room;
        aOptionsFile o, a, b;
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        a.loadFromMemory(itemsIni.data(), itemsIni.size(), "items.ini");
        b.loadFromMemory(ext.data(), ext.size(), "items_ext.ini");
        room->GetItemManager().CreateItems(&rooms, name, kDataFolder, o, a, b);
        room->GetItemManager().Reset();
        room->SetState(state);
        return *room;
    }
    // The panel's widgets the rooms touch, enabled and visible.
    void panel() {
        gui->load("widget GamePanel\n{\n  AreaRect 0 700 1024 68\n"
                  "  widget Evidences\n  {\n    AreaRect 0 0 20 20\n  }\n"
                  "  widget Clues\n  {\n    AreaRect 20 0 20 20\n  }\n"
                  "  widget Map\n  {\n    AreaRect 40 0 20 20\n  }\n"
                  "  widget BackBtnPanel\n  {\n    AreaRect 60 0 20 20\n  }\n}\n",
                  "panel.agui");
        ui.panel.AttachWindow(gui->GetRoot());
        ASSERT_NE(ui.panel.pEvidences, nullptr);
        ASSERT_NE(ui.panel.pBackBtnPanel, nullptr);
    }
    // The mouse at the point, the left button pressed this frame when `click` (released the frame
    // before).
    void mouse(int x, int y, bool click = false) {
        source.cursorX = x;
        source.cursorY = y;
        source.next.buttons[0] = 0;
        input->update();
        if (click) {
            source.next.buttons[0] = 0x80;
            input->update();
            source.next.buttons[0] = 0;
        }
    }
};

}  // namespace roomtest
