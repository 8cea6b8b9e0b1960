// The investigation's playing frame, its navigation and its modal phases.

#include <gtest/gtest.h>

#include "investigation_play_fixture.h"

using namespace invtest;

namespace {

using S = CInvestigation;

class InvestigationPlay : public InvPlayTest {};

}  // namespace

// A door leads to its room; the close-up zooms in at 4 per second with the room under it and
// goes back to the room it was opened from.
TEST_F(InvestigationPlay, DoorsAndCloseUpsMoveBetweenRooms) {
    playToOffice();
    zoomIntoDesk();
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"office"}));
    EXPECT_FALSE(ui.panel.pMap->IsEnabled());
    EXPECT_TRUE(ui.panel.pBackBtnPanel->IsVisible());

    EXPECT_EQ(panelPress(CDialogSpyGamePanel::RESULT_BACK), S::STATE_ZOOM_OUT);
    EXPECT_TRUE(blockShown());
    EXPECT_FLOAT_EQ(investigation.GetFade(), 1.0f);
    frame(0.1f);
    EXPECT_NEAR(investigation.GetFade(), 0.6f, 1e-5);
    EXPECT_EQ(runWhile(S::STATE_ZOOM_OUT), S::STATE_PLAY);
    EXPECT_EQ(current(), "office");
    EXPECT_TRUE(investigation.GetHistory().empty());
    EXPECT_FALSE(blockShown());
    EXPECT_TRUE(ui.panel.pMap->IsEnabled()) << "the history is empty: the map may be opened again";
    EXPECT_FALSE(ui.panel.pBackBtnPanel->IsVisible());

    click(909, 300);
    EXPECT_EQ(current(), "archive") << log;
    EXPECT_EQ(investigation.GetState(), S::STATE_PLAY);
    EXPECT_EQ(room("archive")->GetState(), ROOM_ACTIVE);
}

// The close-up's zoom: fade from 0 at 4 per second, the block widget shown until it ends.
TEST_F(InvestigationPlay, CloseUpFadesInAtFourPerSecond) {
    playToOffice();
    click(519, 320);
    ASSERT_EQ(investigation.GetState(), S::STATE_ZOOM_IN) << log;
    EXPECT_TRUE(blockShown());
    const float before = investigation.GetFade();
    frame(0.05f);
    EXPECT_NEAR(investigation.GetFade() - before, 0.2f, 1e-5);
    EXPECT_EQ(runWhile(S::STATE_ZOOM_IN), S::STATE_PLAY);
    EXPECT_FLOAT_EQ(investigation.GetFade(), 1.0f);
    EXPECT_FALSE(blockShown());
}

// Panel codes: the map, the evidence box and the cards room, and back from them without a fade.
// Those rooms hide the strip: the panel covers it with its block there.
TEST_F(InvestigationPlay, PanelButtonsOpenTheCommonRooms) {
    playToOffice();
    EXPECT_TRUE(ui.panel.IsInventoryShown());
    EXPECT_EQ(panelPress(CDialogSpyGamePanel::RESULT_EVIDENCES), S::STATE_INV_DOCKETS);
    EXPECT_EQ(current(), "evidence");
    EXPECT_FALSE(ui.panel.IsInventoryShown());
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"office"}));
    EXPECT_FALSE(ui.panel.pEvidences->IsEnabled());

    // From the evidence box to the cards room: the evidence box is not kept in the history.
    EXPECT_EQ(panelPress(CDialogSpyGamePanel::RESULT_CLUES), S::STATE_INV_CARDS);
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"office"}));
    EXPECT_TRUE(ui.panel.pEvidences->IsEnabled());
    EXPECT_FALSE(ui.panel.IsInventoryShown());

    // Back from the cards room: no fade.
    EXPECT_EQ(panelPress(CDialogSpyGamePanel::RESULT_BACK), S::STATE_ZOOM_OUT);
    EXPECT_FLOAT_EQ(investigation.GetFade(), 0.0f);
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_EQ(current(), "office");
    EXPECT_TRUE(ui.panel.IsInventoryShown());

    EXPECT_EQ(panelPress(CDialogSpyGamePanel::RESULT_MAP), S::STATE_GLOBAL_MAP);
    EXPECT_EQ(current(), "GlobalMap");
    EXPECT_FALSE(ui.panel.IsInventoryShown());
    EXPECT_FALSE(ui.panel.pMap->IsEnabled());
    EXPECT_EQ(panelPress(CDialogSpyGamePanel::RESULT_EVIDENCES), S::STATE_INV_DOCKETS);
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"GlobalMap"}));
    EXPECT_EQ(panelPress(CDialogSpyGamePanel::RESULT_BACK), S::STATE_ZOOM_OUT);
    EXPECT_EQ(frame(), S::STATE_GLOBAL_MAP) << "the history's map is opened as the map";
    EXPECT_EQ(current(), "GlobalMap");

    EXPECT_EQ(panelPress(CDialogSpyGamePanel::RESULT_MENU), S::STATE_MENU);
    EXPECT_EQ(investigation.GetRememberedState(), S::STATE_GLOBAL_MAP);
    investigation.ResumeFromMenu();
    EXPECT_EQ(investigation.GetState(), S::STATE_GLOBAL_MAP);
}

// A door, a close-up or a history room that no longer exists, and nowhere to go back to
// without a global map. The player stays in a live room and the state stays playable.
struct MissingCase {
    const char* name;
    bool withMap;
    bool intoDesk;        // zoom into the close-up first
    const char* missing;  // room taken out of the rooms manager
    int action;           // 0 the door, 1 the close-up, 2 the back button
    const char* room;     // current room afterwards
    uint32_t state;
    const char* logLine;
};

class InvestigationMissingRooms : public InvPlayTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(InvestigationMissingRooms, KeepThePlayerInALiveRoom) {
    const MissingCase& c = GetParam();
    writeRecords();
    if (c.withMap) addCommonRooms();
    loadInvestigation();
    start();
    ui.message.Close();
    ASSERT_EQ(current(), "office");
    if (c.intoDesk) zoomIntoDesk();
    auto taken = c.missing != nullptr ? rooms.GetRooms().extract(c.missing) : decltype(rooms.GetRooms().extract("")){};
    log.clear();
    switch (c.action) {
    case 0: click(909, 300); break;
    case 1: click(519, 320); break;
    default: panelPress(CDialogSpyGamePanel::RESULT_BACK); break;
    }
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(current(), c.room);
    EXPECT_EQ(investigation.GetState(), c.state);
    EXPECT_EQ(investigation.GetCurrentRoom()->GetState(), ROOM_ACTIVE);
    EXPECT_FALSE(blockShown());
    if (c.logLine != nullptr) {
        EXPECT_TRUE(logged(c.logLine)) << log;
    }
    if (c.action == 1) {
        EXPECT_TRUE(investigation.GetHistory().empty());
    }
    if (taken) rooms.GetRooms().insert(std::move(taken));
}

INSTANTIATE_TEST_SUITE_P(
    MissingRooms, InvestigationMissingRooms,
    ::testing::Values(
        MissingCase{"door", true, false, "archive", 0, "office", CInvestigation::STATE_PLAY, "Door room 'archive' not exist"},
        MissingCase{"closeup", true, false, "desk", 1, "office", CInvestigation::STATE_PLAY,
                    "Close-up room 'desk' not exist"},
        MissingCase{"historyWithMap", true, true, "office", 2, "GlobalMap", CInvestigation::STATE_GLOBAL_MAP,
                    "A room of the history not exist"},
        MissingCase{"historyNoMap", false, true, "office", 2, "desk", CInvestigation::STATE_PLAY,
                    "A room of the history not exist"},
        MissingCase{"backNoHistoryNoMap", false, false, nullptr, 2, "office", CInvestigation::STATE_PLAY, nullptr}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });
