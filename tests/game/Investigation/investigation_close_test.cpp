// The program closes inside a dialog: the investigation ends the phase as its dialog's plain close
// ends it, so that the game can be saved in a state a continue goes on from.

#include <gtest/gtest.h>

#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "investigation_play_fixture.h"
#include "items/CSpyItem.h"

using namespace invtest;

namespace {

using S = CInvestigation;

class InvestigationClose : public InvPlayTest {
protected:
    CInventory& inventory() { return personages.GetCurrentPersonage()->GetInventory(); }
};

// The cup picked: its pick dialog (or card, or the solve question) open when the window closes.
TEST_F(InvestigationClose, EachDialogEndsAsItsCloseEndsIt) {
    struct Case {
        const char* what;
        uint32_t phase;
        bool cupKept;  // the picked cup is in the inventory afterwards
    };
    const Case cases[] = {
        {"the pick dialog", S::STATE_PICK_ITEM, true},
        {"a card", S::STATE_INV_CARD, false},
        {"the solve question", S::STATE_SOLVE_CONFIRM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        investigation.Unload();
        rooms.ClearRooms();
        playToOffice();
        if (c.phase == S::STATE_PICK_ITEM) {
            click(289, 110);
            for (int i = 0; i < 300 && investigation.GetState() == S::STATE_PLAY; ++i) frame();
        } else if (c.phase == S::STATE_INV_CARD) {
            ASSERT_TRUE(investigation.ShowInvCard("ICO_A"));
        } else {
            ui.panel.SetState(CDialogSpyGamePanel::RESULT_SOLVE);
            frame();
        }
        ASSERT_EQ(investigation.GetState(), c.phase) << log;
        ASSERT_TRUE(blockShown());
        EXPECT_TRUE(investigation.EndPhaseForClose());
        EXPECT_EQ(investigation.GetState(), S::STATE_PLAY);
        EXPECT_FALSE(blockShown());
        EXPECT_EQ(inventory().HasItem("CUP"), c.cupKept);
        // The menu opens from there, as save and leave needs it.
        investigation.OpenMenu();
        EXPECT_EQ(investigation.GetState(), S::STATE_MENU);
        investigation.ResumeFromMenu();
    }
}

}  // namespace
