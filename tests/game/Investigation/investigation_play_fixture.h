#pragma once

// The fixture investigation played frame by frame: the scripted mouse and keyboard, events added
// from texts, the panel's button codes and the dialogs' results set as their buttons set them.
// The layout's "GamePanel" is narrowed to a strip at the bottom so that the rooms take clicks above
// it. Screen positions of the fixture's items (rooms are centred in the room area from x = 179):
// office CUP (279, 100), LETTER (379, 100), DESK (479, 300, 80 x 40), TO_ARCHIVE (879, 200, 60 x 200).

#include <string>

#include "Investigation/CSpyEventBase.h"
#include "gui_widget.h"
#include "investigation_fixture.h"
#include "platform/pf_input.h"

namespace invtest {

class InvPlayTest : public InvestigationTest {
protected:
    void SetUp() override {
        InvestigationTest::SetUp();
        if (GUI::Widget* panel = ui.panel.pGamePanel) {
            panel->SetPosition(0, 700);
            panel->SetSize(1024, 68);
        }
        moveTo(5, 5);
    }

    // Events appended to the investigation's own, in file order.
    void addEvents(const std::string& text) {
        aOptionsFile f;
        f.loadFromMemory(text.data(), text.size(), "_events.ini");
        investigation.GetEventsManager().AddEvents(f);
    }
    CSpyEventBase* event(const std::string& name) { return investigation.GetEventsManager().GetEvent(name); }

    void moveTo(int x, int y) {
        source.cursorX = x;
        source.cursorY = y;
    }
    // One frame of input and play.
    uint32_t frame(float dt = 0.02f) {
        input->update();
        return investigation.Update(dt);
    }
    // A press of the left button at the point in one frame, released in the next.
    void click(int x, int y) {
        moveTo(x, y);
        source.next.buttons[0] = 0x80;
        frame();
        source.next.buttons[0] = 0;
        frame();
    }
    void pressKey(int code) {
        source.next.keys[code] = 0x80;
        frame();
        source.next.keys[code] = 0;
    }
    // Frames until the state leaves `state` (at most `limit`); the state reached.
    uint32_t runWhile(uint32_t state, int limit = 200) {
        for (int i = 0; i < limit && investigation.GetState() == state; ++i) frame();
        return investigation.GetState();
    }
    // The panel's button code, read in the next playing frame.
    uint32_t panelPress(int32_t code) {
        ui.panel.SetState(code);
        return frame();
    }
    std::string current() const {
        return investigation.GetCurrentRoom() != nullptr ? investigation.GetCurrentRoom()->GetName() : std::string();
    }
    bool blockShown() const { return ui.panel.pBlockWidget != nullptr && ui.panel.pBlockWidget->IsVisible(); }
    std::vector<std::string> historyNames() const {
        std::vector<std::string> out;
        for (const CRoomBase* r : investigation.GetHistory()) out.push_back(r->GetName());
        return out;
    }
    // The doors and the close-up open for the personage; CUP (an inventory item here) carries
    // `cupRecord` as its record in office. Written into the game folder before loading.
    void writeRecords() {
        const std::string inv = root + "_Investigations/Case1/";
        writeText(inv + "office/Detective.ai", "[ROOM]\nRoomTask = task_office\nMustPickItems = CUP\n\n[CUP]\nUseTo = LETTER\n" + cupRecord +
                                                   "\n[LETTER]\nAbout = about_letter\n[DESK]\nUseTo = ONESELF\n"
                                                   "[TO_ARCHIVE]\nUseTo = ONESELF\n");
        writeText(inv + "office/items_ext.ini", "[LETTER]\nIsQuestItem = Inventory\n[CUP]\nIsQuestItem = Inventory\n");
        writeText(inv + "archive/items_ext.ini", "[BOX]\nISpyGroup = clues\n");
        writeText(inv + "archive/Detective.ai", "[ROOM]\nMustPickItems = BOX\n[BACK]\nUseTo = ONESELF\n");
        // A page of a phone call with the personage.
        std::ofstream(root + "Language/English/_Investigations/Case1/investigation.txt", std::ios::app)
            << "\ncall_Detective_1 \"Hello.\"\n";
        // A second close-up, 300 x 200, for nesting.
        writeText(inv + "_rooms.list", "office\narchive\ndesk\nevidence\ndrawer\n");
        const std::string drawer = root + "_Locations/CloseUps/drawer/";
        writeText(drawer + "room.ini", "[Room]\nClass = RoomBase\n");
        writeText(drawer + "items.ini", "");
        writeText(drawer + "Images/_images.list", "background.png 8888 8888\n");
        writeBytes(drawer + "Images/background.png", fixtures::pngRGBA(box(300, 200, 0, 0, 300, 200)));
        writeText(root + "Language/English/_Locations/CloseUps/drawer/objects.ini", "");
        file_forgetDiskCache();
    }
    // Plays the fixture to its start room, the welcome message closed.
    void playToOffice() {
        writeRecords();
        playFixture();
        ui.message.Close();
        ASSERT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << log;
        ASSERT_EQ(current(), "office");
    }
    // Zooms into the desk close-up by a click and lets the fade finish.
    void zoomIntoDesk() {
        click(519, 320);
        ASSERT_EQ(current(), "desk") << log;
        runWhile(CInvestigation::STATE_ZOOM_IN);
        ASSERT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY);
    }
    // Clicks CUP and lets its pick animation run until the room hands it over.
    void pickCup() {
        click(289, 110);
        for (int i = 0; i < 200 && investigation.GetState() == CInvestigation::STATE_PLAY &&
                        room("office")->GetState() != ROOM_ACTIVE + 100;
             ++i) {
            frame();
            if (investigation.GetPickedItem() != nullptr || investigation.GetState() != CInvestigation::STATE_PLAY) break;
            if (room("office")->GetState() == ROOM_ACTIVE && !room("office")->GetItem("CUP")->IsVisible()) break;
        }
    }

    std::string cupRecord = "About = about_cup\n";
};

}  // namespace invtest
