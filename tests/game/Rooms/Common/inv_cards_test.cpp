#include <gtest/gtest.h>

#include "Rooms/Common/CInvCards.h"
#include "../special_rooms.h"

using namespace roomtest;

namespace {

// Page "P1" holds the cards A and B, page "P2" the card C; "BOOK1" and "BOOK2" open the pages,
// "CLOSE_P1" closes the first; "NOTE" is no thumbnail but carries an owner name.
const char* const kCardItems =
    "[BOOK1]\nObject = o1\nUserData = P1\n"
    "[BOOK2]\nObject = o2\nUserData = P2\n"
    "[P1_OPENED]\nObject = o3\nGroup = P1\nUserData = P1\nVisible = 0\n"
    "[CLOSE_P1]\nObject = o4\nGroup = P1\nUserData = P1\nVisible = 0\n"
    "[ICO_A]\nObject = o5\nGroup = P1\nVisible = 0\n"
    "[ICO_B]\nObject = o6\nGroup = P1\nVisible = 0\n"
    "[P2_OPENED]\nObject = o7\nGroup = P2\nUserData = P2\nVisible = 0\n"
    "[ICO_C]\nObject = o8\nGroup = P2\nVisible = 0\n"
    "[NOTE]\nObject = o9\nUserData = Inv1\n";
// The thumbnails are quest items.
const char* const kCardExt = "[ICO_A]\nIsQuestItem = Inventory\n[ICO_B]\nIsQuestItem = Inventory\n"
                             "[ICO_C]\nIsQuestItem = Inventory\n";

class InvCardsTest : public SpecialRoomTest {
protected:
    Driven<CInvCards>& cards(int32_t state = 4, const std::string& name = "InvCards") {
        return make<CInvCards>(name, plainObjects({"o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8", "o9"}), kCardItems,
                               state, kCardExt);
    }
    // A click on the item, handled by the room.
    void click(Driven<CInvCards>& room, const char* item) {
        room.Focus(room.GetItem(item));
        mouse(5, 5, true);
        room.OnClick(0.02f);
    }
    bool visible(CRoomBase& room, const char* item) { return room.GetItem(item)->IsVisible(); }
};

}  // namespace

// The board is a room without the inventory strip: entering it hides the personage's strip.
TEST_F(InvCardsTest, EnteringHidesTheInventoryStrip) {
    game.personage("Hero", true);
    CInventory& strip = personages.GetCurrentPersonage()->GetInventory();
    strip.Show(true);
    cards(4).Enter(nullptr);
    EXPECT_FALSE(strip.IsShown());
}

// A card's picture: the thumbnail prefix is dropped only from a longer name, the data folder comes
// before the language folder, and a missing picture is an empty handle without a line.
TEST_F(InvCardsTest, CardPicturesComeFromTheDataFolderFirst) {
    const std::string dataCards = data + "Images/InvCards/";
    const std::string langCards = lang + "Images/InvCards/";
    picture(dataCards + "ICO_.jng", 5, 5);
    picture(dataCards + "X.jng", 6, 6);
    picture(dataCards + "ICO_X.jng", 2, 2);
    picture(dataCards + "XICO_Y.jng", 7, 7);
    picture(dataCards + "Y.jng", 2, 2);
    picture(dataCards + "BOTH.jng", 8, 8);
    picture(langCards + "BOTH.jng", 3, 3);
    picture(langCards + "LANG.jng", 9, 9);
    file_forgetDiskCache();
    struct Case {
        const char* card;
        int width;  // 0: none
    };
    const Case cases[] = {
        {"ICO_", 5}, {"ICO_X", 6}, {"XICO_Y", 7}, {"BOTH", 8}, {"LANG", 9}, {"ICO_LANG", 9}, {"NONE", 0}, {"", 0},
    };
    Driven<CInvCards>& room = cards(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        log.clear();
        std::shared_ptr<aImage> image = room.LoadCardImage(c.card);
        EXPECT_EQ(image != nullptr, c.width != 0);
        if (image != nullptr) {
            EXPECT_EQ(image->GetWidth(), c.width);
        }
        EXPECT_EQ(log, "");
    }
    for (int32_t state : {9, 5}) {
        room.SetState(state);
        EXPECT_NE(room.LoadCardImage("BOTH"), nullptr) << state;
    }
    room.SetState(3);
    EXPECT_EQ(room.LoadCardImage("BOTH"), nullptr);
}

// A card opens under its owner; its thumbnail shows only while its page is open, and closing a page
// hides all of it.
TEST_F(InvCardsTest, OpenedCardsShowWithTheirPage) {
    Driven<CInvCards>& room = cards(4);
    log.clear();
    EXPECT_FALSE(room.OpenNewCard("Z", "Inv1"));
    EXPECT_EQ(countLogged("CInvCards::OpenNewCard(). Not find thumbnail for card with name 'Z'."), 1) << log;
    EXPECT_FALSE(logged("Cannot find item")) << log;
    EXPECT_FALSE(ui.panel.cluesGlow);
    EXPECT_FALSE(room.IsUnseenCardFlag() || room.IsCardOpenedFlag());

    room.SetState(3);
    EXPECT_FALSE(room.OpenNewCard("A", "Inv1"));
    EXPECT_EQ(room.GetItem("ICO_A")->GetUserData(), "");
    room.SetState(4);

    ASSERT_TRUE(room.OpenNewCard("A", "Inv1"));
    EXPECT_EQ(room.GetItem("ICO_A")->GetUserData(), "Inv1");
    EXPECT_FALSE(visible(room, "ICO_A"));
    EXPECT_TRUE(ui.panel.cluesGlow);
    EXPECT_TRUE(room.IsUnseenCardFlag());
    EXPECT_TRUE(room.IsCardOpenedFlag());

    room.SetState(9);
    click(room, "BOOK1");
    EXPECT_TRUE(visible(room, "P1_OPENED"));
    EXPECT_TRUE(visible(room, "CLOSE_P1"));
    EXPECT_TRUE(visible(room, "ICO_A"));
    EXPECT_FALSE(visible(room, "ICO_B"));
    EXPECT_FALSE(visible(room, "P2_OPENED"));

    ASSERT_TRUE(room.OpenNewCard("B", "Inv1"));
    EXPECT_TRUE(visible(room, "ICO_B"));
    ASSERT_TRUE(room.OpenNewCard("C", "Inv1"));
    EXPECT_FALSE(visible(room, "ICO_C"));

    click(room, "CLOSE_P1");
    for (const char* item : {"P1_OPENED", "CLOSE_P1", "ICO_A", "ICO_B"}) EXPECT_FALSE(visible(room, item)) << item;
    EXPECT_TRUE(visible(room, "BOOK1"));

    // Without a press of the button this frame nothing opens.
    room.Focus(room.GetItem("BOOK2"));
    mouse(5, 5, false);
    room.OnClick(0.02f);
    EXPECT_FALSE(visible(room, "P2_OPENED"));
    room.ShowPage("", true);
    room.ShowPage("P2", true);
    EXPECT_TRUE(visible(room, "ICO_C"));
}

TEST_F(InvCardsTest, ResettingForgetsOwnersOrTheWholeBoard) {
    enum Kind { Early, KeepOther, KeepOwner, Full };
    for (Kind kind : {Early, KeepOther, KeepOwner, Full}) {
        SCOPED_TRACE(kind);
        Driven<CInvCards>& room = cards(4);
        ASSERT_TRUE(room.OpenNewCard("A", "Inv1"));
        ASSERT_TRUE(room.OpenNewCard("C", "Inv2"));
        room.SetState(kind == Early ? 2 : 4);
        room.ResetCards(kind != Full, kind == KeepOther ? "Inv9" : "Inv1");
        EXPECT_EQ(room.IsUnseenCardFlag(), kind == Early);
        EXPECT_EQ(room.IsCardOpenedFlag(), kind != Full);
        EXPECT_EQ(room.IsResetFlag(), kind == Full);
        if (kind == Full) continue;
        EXPECT_EQ(room.GetItem("ICO_A")->GetUserData(), kind == KeepOwner ? "" : "Inv1");
        EXPECT_EQ(room.GetItem("ICO_C")->GetUserData(), "Inv2");
        EXPECT_EQ(room.GetItem("NOTE")->GetUserData(), "Inv1");
    }
}

TEST_F(InvCardsTest, EnterAndLeaveTurnTheCluesButton) {
    panel();
    Driven<CInvCards>& room = cards(3);
    room.SetState(4);
    ASSERT_TRUE(room.OpenNewCard("A", "Inv1"));
    room.ResetCards(false, "");
    ASSERT_TRUE(room.OpenNewCard("B", "Inv1"));
    ui.panel.pBackBtnPanel->SetVisible(false);

    room.SetState(3);
    room.Enter(nullptr);
    EXPECT_TRUE(ui.panel.pClues->IsEnabled(true));
    EXPECT_TRUE(ui.panel.cluesGlow);
    EXPECT_TRUE(room.IsUnseenCardFlag());

    room.SetState(4);
    room.Enter(nullptr);
    EXPECT_FALSE(ui.panel.pClues->IsEnabled(true));
    EXPECT_TRUE(ui.panel.pBackBtnPanel->IsVisible(true));
    EXPECT_FALSE(ui.panel.cluesGlow);
    EXPECT_FALSE(room.IsUnseenCardFlag());

    room.SetState(4);
    room.Leave();
    EXPECT_FALSE(ui.panel.pClues->IsEnabled(true));
    EXPECT_TRUE(room.IsResetFlag());
    room.SetState(9);
    room.Leave();
    EXPECT_TRUE(ui.panel.pClues->IsEnabled(true));
    EXPECT_FALSE(room.IsResetFlag());
}

// A handed-over pick only brings the board back to play: the thumbnail stays where it is.
TEST_F(InvCardsTest, HandingAPickOverOnlyReturnsToPlay) {
    for (int32_t state : {8, 4, 9}) {
        Driven<CInvCards>& room = cards(4);
        ASSERT_TRUE(room.OpenNewCard("A", "Inv1"));
        room.GetItem("ICO_A")->SetVisible(true);
        room.SetState(state);
        room.PutPickedItemToInventory();
        EXPECT_EQ(room.GetState(), state == 8 ? 9 : state);
        EXPECT_TRUE(visible(room, "ICO_A"));
        EXPECT_FALSE(room.GetItem("ICO_A")->IsInInventory());
    }
}

TEST_F(InvCardsTest, TheThreeFlagsFollowTheRoomsBlock) {
    SaveLoadSystem sls;
    Driven<CInvCards>& room = cards(4);
    ASSERT_TRUE(room.OpenNewCard("A", "Inv1"));
    room.ResetCards(true, "Inv1");  // unseen off, opened on
    room.ResetCards(false, "");     // reset on, opened off
    ASSERT_TRUE(room.OpenNewCard("A", "Inv1"));
    room.SetState(9);
    room.Leave();                  // reset off
    room.ResetCards(false, "");     // reset on, opened off, unseen off
    ASSERT_TRUE(room.OpenNewCard("B", "Inv1"));  // unseen on, opened on
    room.ResetCards(true, "x");     // unseen off
    // unseen off, reset on, opened on
    aPayloadWriter out;
    room.SaveSelf(sls, out);
    ASSERT_GE(out.position(), 3u);
    const uint8_t* end = out.data() + out.position();
    EXPECT_EQ(end[-3], 0);
    EXPECT_EQ(end[-2], 1);
    EXPECT_EQ(end[-1], 1);

    Driven<CInvCards>& other = cards(4, "other");
    ASSERT_TRUE(other.OpenNewCard("A", "Inv1"));  // unseen on, reset off, opened on
    aPayloadReader in(out.data(), out.position());
    other.LoadSelf(sls, in);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_FALSE(other.IsUnseenCardFlag());
    EXPECT_TRUE(other.IsResetFlag());
    EXPECT_TRUE(other.IsCardOpenedFlag());
}

// A card picked in another room opens on the board under that room's investigation.
TEST_F(InvCardsTest, ACardPickedElsewhereOpensOnTheBoard) {
    Driven<CInvCards>& room = cards(4);
    Driven<CRoomBase>& hall = make<CRoomBase>(kRoom, plainObjects({"photo", "note"}),
                                              "[A]\nObject = photo\n[Z]\nObject = note\n", 9,
                                              "[A]\nIsQuestItem = Inventory\n[Z]\nIsQuestItem = Inventory\n");
    hall.SetSpecialRooms(nullptr, &room);
    game.personage("Anna", true).item("hall:A").clickUse("INVCARD").room(kRoom);
    CSpyItem* photo = hall.GetItem("A");
    hall.PickItem(photo, false);
    ASSERT_EQ(hall.GetState(), 8);
    hall.PutPickedItemToInventory();
    EXPECT_EQ(hall.GetState(), 9);
    EXPECT_EQ(room.GetItem("ICO_A")->GetUserData(), "Inv1");
    EXPECT_TRUE(ui.panel.cluesGlow);
    EXPECT_TRUE(room.IsCardOpenedFlag());
    EXPECT_FALSE(game.personage("Anna").get().GetInventory().HasItem("A"));

    // A card without thumbnail is logged and goes into no inventory either.
    CSpyItem* note = hall.GetItem("Z");
    game.personage("Anna").item("hall:Z").clickUse("INVCARD");
    log.clear();
    ASSERT_TRUE(hall.PickItem(note, false));
    hall.PutPickedItemToInventory();
    EXPECT_EQ(countLogged("CRoomBase::PutPickedItemToInventory(). Not open investigation card 'Z'."), 1) << log;
    EXPECT_FALSE(game.personage("Anna").get().GetInventory().HasItem("Z"));
}

// A thumbnail clicked on the board is picked, handed over and stays where it is.
TEST_F(InvCardsTest, APickedThumbnailStaysOnTheBoard) {
    Driven<CInvCards>& room = cards(4);
    ASSERT_TRUE(room.OpenNewCard("A", "Inv1"));
    room.ShowPage("P1", true);
    ASSERT_TRUE(visible(room, "ICO_A"));
    room.SetState(9);
    click(room, "ICO_A");
    EXPECT_EQ(room.GetState(), 8);
    EXPECT_EQ(room.GetPickedItem(), room.GetItem("ICO_A"));
    room.PutPickedItemToInventory();
    EXPECT_EQ(room.GetState(), 9);
    EXPECT_TRUE(visible(room, "ICO_A"));
}
