// The playing frame's picks, the Flash movie phase, the developer command and the drawing.

#include <gtest/gtest.h>

#include "a_resmanager.h"
#include "gfx/a_gdi.h"
#include "gui_window.h"
#include "alloc_counter.h"
#include "investigation_play_fixture.h"
#include "items/CSpyItem.h"
#include "flash_movies.h"
#include "video/a_flash_player.h"

using namespace invtest;

namespace {

using S = CInvestigation;

class InvestigationFrame : public InvPlayTest {
protected:
    CInventory& inventory() { return personages.GetCurrentPersonage()->GetInventory(); }
    CSpyItem* cup() { return room("office")->GetItem("CUP"); }
    // The primitives drawn by one call of the room stack, and the last one's colour.
    int renderStack(uint32_t& lastColor) {
        rec->calls.clear();
        rec->lastPrimitive.clear();
        investigation.RenderRoomStack();
        lastColor = rec->lastPrimitive.empty() ? 0 : rec->lastPrimitive.front().color;
        return static_cast<int>(rec->lines({"primitive"}).size());
    }
    void debugCommand(const std::string& text) {
        investigation.OnDebugCommand(nullptr, 1024, 0, 0);
        for (char ch : text) investigation.OnDebugCommand(nullptr, 1024, 1, ch);
        investigation.OnDebugCommand(nullptr, 1024, 2, 0);
    }
};

struct PickCase {
    const char* name;
    const char* record;  // CUP's record in office
    uint32_t state;      // after the room hands the item over
};

}  // namespace

// A picked item goes to its dialog by its "ClickUse" kind, or into the inventory at once; closing
// the dialog puts it there.
TEST_F(InvestigationFrame, PickedItemsGoToTheirDialogs) {
    const PickCase cases[] = {
        {"about text", "About = about_cup\n", S::STATE_PICK_ITEM},
        {"evidence", "About = about_cup\nClickUse = EVIDENCE\n", S::STATE_PICK_EVIDENCE},
        {"evidence with text", "About = about_cup\nClickUse = EVIDENCE_WT\n", S::STATE_PICK_EVIDENCE},
        {"no about", "", S::STATE_PLAY},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        investigation.Unload();
        rooms.ClearRooms();
        cupRecord = c.record;
        playToOffice();
        click(289, 110);
        for (int i = 0; i < 300 && investigation.GetState() == S::STATE_PLAY && !inventory().HasItem("CUP"); ++i) frame();
        ASSERT_EQ(investigation.GetState(), c.state) << log;
        if (c.state == S::STATE_PLAY) {
            EXPECT_TRUE(inventory().HasItem("CUP"));
            continue;
        }
        EXPECT_EQ(investigation.GetPickedItem(), cup());
        EXPECT_TRUE(blockShown());
        EXPECT_FALSE(inventory().HasItem("CUP"));
        // The item is centred in the dialog's box.
        const aRect box = c.state == S::STATE_PICK_ITEM ? ui.pickItem.GetItemAreaRect() : ui.pickEvidence.GetItemBoxPos();
        EXPECT_FLOAT_EQ(cup()->GetPos().x, static_cast<float>(box.x + (box.width - cup()->GetRoundedWidth()) / 2));
        EXPECT_FLOAT_EQ(cup()->GetPos().y, static_cast<float>(box.y + (box.height - cup()->GetRoundedHeight()) / 2));
        EXPECT_EQ(frame(), c.state);
        (c.state == S::STATE_PICK_ITEM ? static_cast<CDialogBase&>(ui.pickItem) : ui.pickEvidence).SetState(3);
        EXPECT_EQ(frame(), S::STATE_PLAY);
        EXPECT_TRUE(inventory().HasItem("CUP"));
        EXPECT_FALSE(blockShown());
    }
}

// A card picked in play opens the card dialog; one without a picture goes to the inventory.
TEST_F(InvestigationFrame, CardsOpenTheirDialog) {
    playToOffice();
    EXPECT_TRUE(investigation.ShowInvCard("ICO_A"));
    EXPECT_EQ(investigation.GetState(), S::STATE_INV_CARD);
    EXPECT_TRUE(ui.invCard.IsVisible());
    EXPECT_TRUE(blockShown());
    EXPECT_EQ(frame(), S::STATE_INV_CARD);
    ui.invCard.SetState(3);
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_FALSE(blockShown());
    EXPECT_FALSE(investigation.ShowInvCard("NONE"));
    EXPECT_TRUE(logged("CInvestigation:ShowInvCard(). Not find investigation card 'NONE'."));
}

// Items are dragged out of the inventory strip onto the cursor and put back into it.
TEST_F(InvestigationFrame, ItemsDragBetweenInventoryAndCursor) {
    playToOffice();
    CSpyItem* letter = room("office")->GetItem("LETTER");
    inventory().AddItem(letter);
    ASSERT_TRUE(inventory().HasItem("LETTER"));
    const aRect area = inventory().GetArea();
    CSpyItem* taken = nullptr;
    for (int x = area.x + 2; x < area.x + area.width && taken == nullptr; x += 10) {
        click(x, area.y + area.height / 2);
        taken = room("office")->GetCursorItem();
    }
    ASSERT_EQ(taken, letter) << log;
    EXPECT_FALSE(inventory().HasItem("LETTER"));
    click(area.x + area.width / 2, area.y + area.height / 2);
    EXPECT_EQ(room("office")->GetCursorItem(), nullptr);
    EXPECT_TRUE(inventory().HasItem("LETTER"));
    // Not in the evidence box, whose room keeps its inventory flag clear.
    room("evidence")->GetPropertys().showInventory = false;
    panelPress(CDialogSpyGamePanel::RESULT_EVIDENCES);
    click(area.x + 12, area.y + area.height / 2);
    EXPECT_EQ(room("evidence")->GetCursorItem(), nullptr);
    EXPECT_TRUE(inventory().HasItem("LETTER"));
}

// The panel drawn after an unload draws no strip: the personages and their strips are gone.
TEST_F(InvestigationFrame, PanelDrawnAfterUnloadHasNoStrip) {
    playToOffice();
    inventory().AddItem(room("office")->GetItem("LETTER"));
    investigation.Unload();
    ui.panel.Show();
    rec->calls.clear();
    GUI::Server::getSingletonPtr()->Render();  // reads the strip it still points at, if any
    EXPECT_FALSE(rec->calls.empty());
}

// An event that starts ends the frame: the panel's button waits for the next frame; no event
// fires in the evidence box.
TEST_F(InvestigationFrame, AnEventThatStartsEndsTheFrame) {
    playToOffice();
    addEvents("[AddScore]\nEventName = a\nAddScore = 3\n");
    const int32_t before = ui.panel.GetScore();
    ui.panel.SetState(CDialogSpyGamePanel::RESULT_EVIDENCES);
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_EQ(ui.panel.GetScore(), before + 3);
    EXPECT_EQ(current(), "office");
    EXPECT_EQ(frame(), S::STATE_INV_DOCKETS);
    addEvents("[AddScore]\nEventName = b\nAddScore = 4\n");
    frame();
    EXPECT_FALSE(event("b")->IsCompleted()) << "no event in the evidence box";
    panelPress(CDialogSpyGamePanel::RESULT_BACK);
    runWhile(S::STATE_ZOOM_OUT);
    frame();
    EXPECT_TRUE(event("b")->IsCompleted());
}

// The Flash movie: two seconds on the clock, Escape or a click asks to skip it; "no" goes on,
// "yes" ends it in the next frame; its end brings back the music, the panel and the room.
TEST_F(InvestigationFrame, FlashMoviePlaysAndCanBeSkipped) {
    app.getFileServer().setAssign("flash", (root + "flash/").c_str());
    writeBytes(root + "flash/clip.swf", flash_movies::plainMovie());
    file_forgetDiskCache();
    playToOffice();
    addEvents("[PlayFlash]\nEventName = f1\nFlashFile = clip.swf\nMusicName = zentha_main_title\n"
              "[PlayFlash]\nEventName = f2\nFlashFile = clip.swf\n");
    EXPECT_EQ(frame(), S::STATE_FLASH) << log;
    EXPECT_FALSE(ui.panel.IsVisible());
    EXPECT_EQ(currentMusic(), "zentha_main_title");
    EXPECT_EQ(room("office")->GetState(), ROOM_IDLE);
    int frames = 0;
    for (; frames < 400 && !event("f2")->IsCompleted(); ++frames) {
        clock.advanceMs(20);
        frame();
    }
    EXPECT_GE(frames, 99);
    EXPECT_LE(frames, 102);
    // The second movie started in the frame the first ended.
    EXPECT_EQ(investigation.GetState(), S::STATE_FLASH);

    pressKey(1);
    EXPECT_EQ(investigation.GetState(), S::STATE_FLASH_PAUSED);
    EXPECT_TRUE(ui.yesNo.IsVisible());
    ui.yesNo.SetState(4);
    EXPECT_EQ(frame(), S::STATE_FLASH) << "no: the movie goes on";
    clock.advanceMs(20);
    EXPECT_EQ(frame(), S::STATE_FLASH);
    click(500, 300);
    EXPECT_EQ(investigation.GetState(), S::STATE_FLASH_PAUSED);
    ui.yesNo.SetState(3);
    EXPECT_EQ(frame(), S::STATE_FLASH);
    EXPECT_EQ(frame(), S::STATE_PLAY) << "yes: ended";
    EXPECT_TRUE(ui.panel.IsVisible());
    EXPECT_EQ(currentMusic(), "case_theme");
    EXPECT_EQ(room("office")->GetState(), ROOM_ACTIVE);
}

// The developer command: only in state 5 with the switch; "room.item" enters the room and
// highlights the item; a group name highlights the group and starts the blink.
TEST_F(InvestigationFrame, DeveloperCommandJumpsAndHighlights) {
    playToOffice();
    debugCommand("archive.BOX");
    EXPECT_EQ(current(), "office") << "without the switch nothing happens";
    gameIni.enableCheatKeys = true;
    panelPress(CDialogSpyGamePanel::RESULT_MAP);
    debugCommand("archive.BOX");
    EXPECT_EQ(current(), "GlobalMap") << "only in a room";
    panelPress(CDialogSpyGamePanel::RESULT_BACK);
    debugCommand("office");  // the map to the office: not in state 5 either
    EXPECT_EQ(current(), "GlobalMap");
    investigation.Unload();
    rooms.ClearRooms();
    playToOffice();
    debugCommand("archive.BOX");
    EXPECT_EQ(current(), "archive");
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"office"}));
    ASSERT_EQ(investigation.GetHighlights().size(), 1u);
    EXPECT_EQ(investigation.GetHighlights().front(), room("archive")->GetItem("BOX"));
    EXPECT_EQ(investigation.GetBlinkPhase(), -1.0f);

    // Drawn after the stack: blue below phase 0.5, yellow from there, white under the cursor.
    uint32_t colour = 0;
    renderStack(colour);
    EXPECT_EQ(colour, 0xFF0000FFu);
    moveTo(260, 110);
    input->update();
    renderStack(colour);
    EXPECT_EQ(colour, 0xFFFFFFFFu) << "under the cursor";
    moveTo(5, 5);
    input->update();

    debugCommand("archive.clues");
    EXPECT_EQ(current(), "archive");
    EXPECT_EQ(investigation.GetHighlights().size(), 1u);
    EXPECT_EQ(investigation.GetBlinkPhase(), 0.0f) << "a group starts the blink";
    frame(0.1f);
    renderStack(colour);
    EXPECT_EQ(colour, 0xFF0000FFu);
    frame(0.1f);
    EXPECT_NEAR(investigation.GetBlinkPhase(), 0.6f, 1e-5);
    renderStack(colour);
    EXPECT_EQ(colour, 0xFFFFFF00u) << "inverted from phase 0.5";
    frame(0.15f);
    EXPECT_EQ(investigation.GetBlinkPhase(), 0.0f) << "past 1 it starts again";

    debugCommand("evidence");
    EXPECT_EQ(current(), "evidence");
    EXPECT_EQ(investigation.GetState(), S::STATE_INV_DOCKETS);
}

// The room stack: a close-up over its room is framed and the room under it darkened with the
// fade; nested close-ups darken the deeper room at 176; a full opaque room ends the stack.
TEST_F(InvestigationFrame, RoomStackFramesAndDarkens) {
    playToOffice();
    uint32_t colour = 0;
    EXPECT_EQ(renderStack(colour), 0);
    EXPECT_EQ(investigation.GetRenderedLayers().size(), 1u);

    click(519, 320);
    ASSERT_EQ(investigation.GetState(), S::STATE_ZOOM_IN);
    frame(0.1f);
    const float fade = investigation.GetFade();
    EXPECT_EQ(renderStack(colour), 1);
    EXPECT_EQ(colour >> 24, static_cast<uint32_t>(fade * 176.0f));
    EXPECT_EQ(colour & 0x00FFFFFFu, 0u);
    ASSERT_EQ(rec->lastPrimitive.size(), 4u);
    EXPECT_EQ(investigation.GetRenderedLayers(), (std::vector<CRoomBase*>{room("desk"), room("office")}));
    // The frame: 10 pixels larger than the 600 x 400 close-up at (301, 184), fading with it.
    const aRect frameRect = investigation.GetRoomFrameWindow()->GetAreaRect();
    EXPECT_EQ(frameRect.x, 296);
    EXPECT_EQ(frameRect.y, 179);
    EXPECT_EQ(frameRect.width, 610);
    EXPECT_EQ(frameRect.height, 410);
    EXPECT_FLOAT_EQ(investigation.GetRoomFrameWindow()->GetAlpha(true), fade);
    runWhile(S::STATE_ZOOM_IN);

    gameIni.enableCheatKeys = true;
    debugCommand("drawer");
    ASSERT_EQ(current(), "drawer");
    EXPECT_EQ(renderStack(colour), 2);
    EXPECT_EQ(colour >> 24, 176u);
    EXPECT_EQ(investigation.GetRenderedLayers(),
              (std::vector<CRoomBase*>{room("drawer"), room("desk"), room("office")}));

    // The darkening covers the room area.
    float minX = 1e9f, maxX = 0, maxY = 0;
    for (const auto& v : rec->lastPrimitive) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    EXPECT_FLOAT_EQ(minX, 179.0f);
    EXPECT_FLOAT_EQ(maxX, 1024.0f);
    EXPECT_FLOAT_EQ(maxY, 768.0f);
}

// The identified item, drawn into the identification dialog, is left as it was in its room.
TEST_F(InvestigationFrame, IdentifiedItemIsDrawnInTheDialogAndRestored) {
    playToOffice();
    CSpyItem* box = room("archive")->GetItem("BOX");
    box->SetVisible(false);
    box->SetZoom(aVector2{2.0f, 2.0f}, false, false);
    const aVector2 pos = box->GetPos();
    addEvents("[NpcItemIdent]\nEventName = ident\nTextId = msg_welcome\nShowItem = archive:BOX\n");
    ASSERT_EQ(frame(), S::STATE_ITEM_IDENT);
    EXPECT_EQ(investigation.GetIdentItem(), box);
    investigation.Render();
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(box->GetPos().x, pos.x);
    EXPECT_EQ(box->GetPos().y, pos.y);
    EXPECT_EQ(box->GetZoom().x, 2.0f);
}

// State 26 draws only the red error text in "sys_s" at the top-left corner.
TEST_F(InvestigationFrame, FinishedStateDrawsTheErrorText) {
    writeBytes(root + "fonts/sys.png", fixtures::pngRGBA(box(8, 8, 0, 0, 8, 8)));
    writeText(root + "fonts/sys.ini",
              "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = sys.png\nCharSpacing = 0\n[Charlist]\n45 = 0 0 8 8 0 0\n");
    file_forgetDiskCache();
    gui->load("fontlist\n{\n  sys_s gamedata:fonts/sys.ini\n}\n", "fonts.agui");
    playToOffice();
    addEvents("[InvestigationClose]\nEventName = end\n");
    ASSERT_EQ(frame(), S::STATE_FINISHED);
    rec->calls.clear();
    investigation.Render();
    EXPECT_EQ(rec->lines({"draw", "primitive"}), (std::vector<std::string>{"draw 8x8 src 0,0 8x8 at 0,0 8x8 ffff0000 angle 0"}));
}

// A thousand playing frames in a close-up over its room allocate no more than the same frame's
// parts called directly (the recording device itself allocates for every draw it records).
TEST_F(InvestigationFrame, PlayingFramesAllocateNothingOfTheirOwn) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    playToOffice();
    zoomIntoDesk();
    for (int i = 0; i < 20; ++i) {
        frame();
        investigation.Render();
    }
    CRoomBase* desk = room("desk");
    CRoomBase* office = room("office");
    aGDI* gdi = hub->GetGDI();
    const aRect area = investigation.GetRoomArea();
    rec->calls.clear();
    rec->calls.reserve(40000);
    std::size_t whole = 0;
    {
        alloc_counter::Scope scope;
        for (int i = 0; i < 1000; ++i) {
            investigation.Update(0.02f);
            investigation.RenderRoomStack();
        }
        whole = scope.count();
    }
    std::size_t parts = 0;
    {
        alloc_counter::Scope scope;
        for (int i = 0; i < 1000; ++i) {
            ui.panel.SetHintsEnabled(desk->GetCursorItem() == nullptr && desk->IsHintAvailable());
            ui.Update(0.02f);
            inventory().Update(0.02f);
            investigation.GetEventsManager().GetNextEvent();
            desk->FrameMove(0.02f, false);
            investigation.GetTipEvents().Update(0.02f);
            office->Render();
            gdi->drawRectangle(area, true);
            desk->Render();
        }
        parts = scope.count();
    }
    EXPECT_EQ(investigation.GetState(), S::STATE_PLAY);
    EXPECT_LE(whole, parts);
}
