/*
 * Checks the evidence box room CInvDockets, built through the fixture's make with two hidden
 * items, GUN and NOTE. Entering hides the current personage's inventory strip, and RevealEvidence
 * shows the item with exactly that name and raises both the panel's glow and the box's
 * new-evidence flag, but only in states 4, 5 and 9. Enter in state 4 clears both, and Leave from
 * state 9 enables the panel's evidence button. The flag is written as the last byte of the room's
 * record. An evidence item picked in another room wired to the box reveals the box's item of the
 * same name.
 */
#include <gtest/gtest.h>

#include "Rooms/Common/CInvDockets.h"
#include "../special_rooms.h"

using namespace roomtest;

namespace {

class EvidenceBoxTest : public SpecialRoomTest {
protected:
    // State 4 is the default, and each test case builds a fresh box; a distinct name lets one test
    // hold several boxes at once.
    Driven<CInvDockets>& box(int32_t state = 4, const std::string& name = "box") {
        return make<CInvDockets>(name, plainObjects({"gun", "note"}),
                                 "[GUN]\nObject = gun\nVisible = 0\n[NOTE]\nObject = note\nVisible = 0\n", state);
    }
};

}  // namespace

// The box is a room without the inventory strip: entering it hides the personage's strip.
TEST_F(EvidenceBoxTest, EnteringHidesTheInventoryStrip) {
    game.personage("Hero", true);
    CInventory& strip = personages.GetCurrentPersonage()->GetInventory();
    strip.Show(true);
    box(4).Enter(nullptr);
    EXPECT_FALSE(strip.IsShown());
}

// Revealing works while the box is idle or open; anything else changes nothing, silently.
TEST_F(EvidenceBoxTest, RevealShowsTheBoxsItemAndSetsBothFlags) {
    struct Case {
        int32_t state;
        const char* name;
        bool revealed;
    };
    // Names match exactly: "gun" in lower case and the unknown "KNIFE" reveal nothing, and so do
    // states 3 and 1 even with a good name.
    const Case cases[] = {
        {4, "GUN", true}, {9, "GUN", true}, {5, "GUN", true}, {3, "GUN", false},
        {1, "GUN", false}, {4, "KNIFE", false}, {4, "gun", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + c.name);
        Driven<CInvDockets>& b = box(c.state);
        ui.panel.evidencesGlow = false;
        log.clear();
        EXPECT_EQ(b.RevealEvidence(c.name), c.revealed);
        EXPECT_EQ(b.GetItem("GUN")->IsVisible(), c.revealed);
        EXPECT_FALSE(b.GetItem("NOTE")->IsVisible());
        EXPECT_EQ(ui.panel.evidencesGlow, c.revealed);
        EXPECT_EQ(b.HasNewEvidence(), c.revealed);
        // Revealing never changes the box's state and writes nothing to the log, whether it
        // succeeds or not.
        EXPECT_EQ(b.GetState(), c.state);
        EXPECT_EQ(log, "");
    }
}

TEST_F(EvidenceBoxTest, EnterClearsTheFlagsAndLeaveEnablesEvidences) {
    panel();
    Driven<CInvDockets>& b = box(3);
    // State 3 refuses; switching to 4 lets the same reveal through, so the flags are set before
    // Enter is tried.
    ASSERT_TRUE(b.RevealEvidence("GUN") == false);
    b.SetState(4);
    ASSERT_TRUE(b.RevealEvidence("GUN"));
    // Disabled here so that the later Leave calls show whether they re-enable it.
    ui.panel.pEvidences->SetEnabled(false);

    // Too early: nothing happens.
    b.SetState(3);
    b.Enter(nullptr);
    EXPECT_TRUE(ui.panel.evidencesGlow);
    EXPECT_TRUE(b.HasNewEvidence());

    b.SetState(4);
    // In state 4, Enter clears both flags and leaves the evidence button as it was.
    b.Enter(nullptr);
    EXPECT_FALSE(ui.panel.evidencesGlow);
    EXPECT_FALSE(b.HasNewEvidence());
    EXPECT_FALSE(ui.panel.pEvidences->IsEnabled(true));

    // Leaving works only from an open box.
    b.SetState(4);
    b.Leave();
    EXPECT_FALSE(ui.panel.pEvidences->IsEnabled(true));
    b.SetState(9);
    b.Leave();
    EXPECT_TRUE(ui.panel.pEvidences->IsEnabled(true));
}

// The flag follows the room's block as one byte; a record cut before it keeps the flag as it was.
TEST_F(EvidenceBoxTest, TheNewEvidenceByteFollowsTheRoomsBlock) {
    // For each flag value, the saved record is read back into a box whose flag was first set to
    // the opposite value, so only the load can make it match.
    SaveLoadSystem sls;
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        Driven<CInvDockets>& b = box(4);
        if (flag) b.RevealEvidence("NOTE");
        aPayloadWriter out;
        b.SaveSelf(sls, out);
        ASSERT_TRUE(out.ok());
        ASSERT_GE(out.position(), 1u);
        EXPECT_EQ(out.data()[out.position() - 1], flag ? 1 : 0);

        Driven<CInvDockets>& other = box(4, "other");
        // An empty name reveals nothing and leaves the flag false; "GUN" sets it true.
        other.RevealEvidence(flag ? "" : "GUN");
        ASSERT_NE(other.HasNewEvidence(), flag);
        aPayloadReader in(out.data(), out.position());
        other.LoadSelf(sls, in);
        EXPECT_TRUE(in.ok());
        // The whole record is consumed, ending with the flag byte.
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(other.HasNewEvidence(), flag);

        Driven<CInvDockets>& cut = box(4, "cut");
        cut.RevealEvidence(flag ? "" : "GUN");
        // One byte short: the flag byte is missing, the reader reports failure, and the flag keeps
        // its earlier value, the opposite of the saved one.
        aPayloadReader shorter(out.data(), out.position() - 1);
        cut.LoadSelf(sls, shorter);
        EXPECT_FALSE(shorter.ok());
        EXPECT_EQ(cut.HasNewEvidence(), !flag);
    }
}

// A room that hands over a picked evidence item reveals the box's item of the same name.
TEST_F(EvidenceBoxTest, AnEvidencePickedElsewhereIsRevealedInTheBox) {
    Driven<CInvDockets>& b = box(4);
    // The hall is created in state 9, and its GUN is marked as an inventory quest item, while the
    // box is state 4.
    Driven<CRoomBase>& hall = make<CRoomBase>(kRoom, plainObjects({"gun"}),
                                              "[GUN]\nObject = gun\n", 9,
                                              "[GUN]\nIsQuestItem = Inventory\n");
    // Wires the box into the hall; without it the hand-over below has no box to reveal in.
    hall.SetSpecialRooms(&b, nullptr);
    game.personage("Anna", true).item("hall:GUN").clickUse("EVIDENCE").useTo({"NONE"}).room(kRoom);
    CSpyItem* gun = hall.GetItem("GUN");
    // Picking takes the hall to state 8, and putting the pick in the inventory returns it to 9
    // after hiding the hall's GUN.
    hall.PickItem(gun, false);
    ASSERT_EQ(hall.GetState(), 8);
    hall.PutPickedItemToInventory();
    EXPECT_EQ(hall.GetState(), 9);
    EXPECT_FALSE(gun->IsVisible());
    EXPECT_TRUE(b.GetItem("GUN")->IsVisible());
    EXPECT_TRUE(b.HasNewEvidence());
    EXPECT_TRUE(ui.panel.evidencesGlow);
}
