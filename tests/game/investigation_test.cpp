/*
 * Checks the state that playFixture leaves for the play tests. The investigation is playing in its
 * start room "office", its special rooms are wired, "Detective" is the current personage and the
 * load log is clean.
 */
#include <gtest/gtest.h>

#include "investigation_fixture.h"

using namespace invtest;

namespace {

class Investigation : public InvestigationTest {};

}  // namespace

// The fixture as the play tests take it: every room made, the personage current, the start room
// entered.
TEST_F(Investigation, FixtureStartsInItsStartRoom) {
    playFixture();
    EXPECT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << log;
    ASSERT_NE(investigation.GetCurrentRoom(), nullptr);
    EXPECT_EQ(investigation.GetCurrentRoom()->GetName(), "office");
    for (const char* name : {"office", "archive", "desk", "evidence", "GlobalMap", "InvCards"}) {
        ASSERT_NE(room(name), nullptr) << name;
        // The start room reports a different state from the other five rooms. ASSERT_NE stops the
        // test at the first missing room, before its state is read.
        EXPECT_EQ(room(name)->GetState(), name == std::string("office") ? 9 : 4) << name;
    }
    EXPECT_EQ(investigation.GetGlobalMapRoom(), room("GlobalMap"));
    EXPECT_EQ(investigation.GetInvCardsRoom(), room("InvCards"));
    // The dockets room is the ordinary "evidence" room rather than a room of its own.
    EXPECT_EQ(investigation.GetInvDocketsRoom(), room("evidence"));
    ASSERT_NE(personages.GetCurrentPersonage(), nullptr);
    EXPECT_EQ(personages.GetCurrentPersonage()->GetName(), "Detective");
    EXPECT_EQ(investigation.GetEventsManager().GetEventCount(), 3u);
    EXPECT_EQ(currentMusic(), "case_theme");
    EXPECT_EQ(room("desk")->GetWidth(), 600);
    EXPECT_TRUE(logged("Load investigation: Case1"));
    // Any "Cannot", "not exist" or "Error" line fails the test and prints the whole log.
    EXPECT_FALSE(logged("Cannot") || logged("not exist") || logged("Error")) << log;
}
