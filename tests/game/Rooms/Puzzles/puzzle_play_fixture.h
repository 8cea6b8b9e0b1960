#pragma once

// A puzzle room inside the fixture investigation, for what only the investigation does with it:
// items picked in room state 8, the confirmed Solve, the hint count, messages, the inventory and
// events. The room is reached from office through a close-up item "PUZZLE" (office's room point
// (600, 500), 40 x 40, screen (779, 500)), so the panel's Back returns to office.
//
//   addPuzzleToCase<Room>(name, files);  enterPuzzle(name);  confirmSolve();  takeHint();  back();
//
// A room of a factory class is added through the case's "_rooms.list"; a test-only class (the kit's
// CKitPuzzle) is made into the rooms manager as the factory would make it.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Investigation/CInvestigation.h"
#include "Rooms/CRoomFactory.h"
#include "../../Investigation/investigation_play_fixture.h"

namespace invtest {

class PuzzlePlayTest : public InvPlayTest {
protected:
    // A file of the demo's game data, by its path under "GameData/" (empty when missing).
    static std::string demoFile(const std::string& relative) {
        std::ifstream in(std::filesystem::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData" / relative);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The room's texts: "room.ini", "objects.ini", the investigation's "items_ext.ini" and
    // "room_ext.ini", the room texts ("room.txt") and the personage's record of the room.
    struct PuzzleFiles {
        std::string roomIni;
        std::string objects;
        std::string items;
        std::string roomExt;
        std::string texts;
        std::string personage;
    };

    // The case played to office with the puzzle room beside it (welcome message closed).
    template <class Room = CRoomBase>
    Room& addPuzzleToCase(const std::string& name, const PuzzleFiles& files) {
        writeRecords();
        const std::string data = root + "_Locations/Puzzles/" + name + "/";
        const std::string inv = root + "_Investigations/" + kCase + "/";
        writeText(data + "room.ini", files.roomIni);
        writeText(data + "items.ini", "");
        writeText(data + "Images/_images.list", "background.png 8888 8888\n");
        writeBytes(data + "Images/background.png", fixtures::pngRGBA(box(400, 300, 0, 0, 400, 300)));
        writeText(root + "Language/English/_Locations/Puzzles/" + name + "/objects.ini", files.objects);
        writeText(root + "Language/English/_Locations/Puzzles/" + name + "/room.txt", files.texts);
        writeText(inv + name + "/items_ext.ini", files.items);
        writeText(inv + name + "/room_ext.ini", files.roomExt);
        writeText(inv + name + "/Detective.ai", files.personage);
        // The close-up item in office, open for the personage.
        append(root + "_Locations/Rooms/office/items.ini", "\n[PUZZLE]\nClass = ZoomRoom\nObject = puzzle\nUseRoom = " + name + "\n");
        append(root + "Language/English/_Locations/Rooms/office/objects.ini",
               "\n[puzzle]\nClass = object\nX = 600\nY = 500\nWidth = 40\nHeight = 40\n");
        append(inv + "office/Detective.ai", "\n[PUZZLE]\nUseTo = ONESELF\n");
        const RoomClassRow* row = FindRoomClass(Room::GetClassStaticName());
        const bool factory = row != nullptr && row->create != nullptr;
        if (factory) append(inv + "_rooms.list", name + "\n");
        file_forgetDiskCache();

        addCommonRooms();
        loadInvestigation();
        if (!factory) {
            auto made = std::make_shared<Room>();
            made->AttachToManager(&rooms, &personages, &ui);
            rooms.GetRooms()[name] = made;
            const std::string folder = "gamedata:_Locations/Puzzles/" + name + "/";
            aOptionsFile ini((folder + "room.ini").c_str());
            made->LoadResources(name, kCase, folder, std::string(kInvRoot) + kCase + "/" + name + "/",
                                "language:_Locations/Puzzles/" + name + "/", ini);
            loadAll();
            made->AfterLoadInit(nullptr, nullptr);
            made->Reset();
        }
        start();
        ui.message.Close();
        EXPECT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << log;
        return dynamic_cast<Room&>(*room(name));
    }
    // A click on office's close-up item, the zoom run to its end.
    void enterPuzzle(const std::string& name) {
        click(799, 520);
        runWhile(CInvestigation::STATE_ZOOM_IN);
        ASSERT_EQ(current(), name) << log;
        ASSERT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY);
    }
    // The panel's Solve, confirmed with Yes.
    void confirmSolve() {
        ui.panel.SetState(CDialogSpyGamePanel::RESULT_SOLVE);
        ASSERT_EQ(frame(), CInvestigation::STATE_SOLVE_CONFIRM);
        ui.solveConfirm.SetState(3);
        frame();
    }
    // The panel's hint button: one hint taken, then the room's ShowHint in the next frame.
    void takeHint() {
        ui.panel.SetHintsCount(ui.panel.GetHintsCount() - 1);
        panelPress(CDialogSpyGamePanel::RESULT_HINTS);
    }
    // The panel's Back, the zoom run to its end.
    void back() {
        panelPress(CDialogSpyGamePanel::RESULT_BACK);
        runWhile(CInvestigation::STATE_ZOOM_OUT);
    }
    bool solveShown() const { return ui.panel.pSolveBtnPanel != nullptr && ui.panel.pSolveBtnPanel->IsVisible(); }

private:
    static void append(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::app | std::ios::binary) << text;
    }
};

}  // namespace invtest
