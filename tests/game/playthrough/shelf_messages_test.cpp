#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "gui_static_text.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "screen_reading.h"

namespace {

using namespace playthrough;

// A new game through the study into the hall: the key taken, the bell rung, the key used on the
// hall's door, the hall's word and Quenna's photo closed.
void intoTheHall(PlaythroughDriver& run) {
    startANewGame(run);
    if (::testing::Test::HasFatalFailure()) return;
    playTheIntro(run);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(takeTheStudyKey(run));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(clickShownItem(run, "Bell"));
    ASSERT_TRUE(run.waitUntil("the ledger shown", [&] { return run.shownItem("Ledger") != nullptr; }));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    ASSERT_TRUE(closeMessage(run));
    run.frames(10);
    ASSERT_TRUE(takeFromInventory(run, "Key"));
    ASSERT_TRUE(clickShownItem(run, "HallDoor"));
    ASSERT_TRUE(run.waitUntil("in the hall", [&] { return inRoom(run, "Hall"); }));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(run.waitUntil("the photo's event",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_EVENT_FOR_ITEM); }));
    ASSERT_TRUE(run.clickWidget("EventForItem/Continue"));
    ASSERT_TRUE(playOnClosingTips(run, "Hall"));
    ASSERT_TRUE(closeMessage(run));
}

// The message the room shows now reads `text`, and its words are drawn on the screen.
::testing::AssertionResult messageReads(PlaythroughDriver& run, const char* text) {
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    if (auto r = run.waitUntil("a message", [&] { return investigation.IsMessageVisible(); }); !r) return r;
    run.frames(10);  // faded in
    const std::string shown = toUtf8(widgetText(run, "Message/text"));
    if (shown != text) return ::testing::AssertionFailure() << "the message reads \"" << shown << "\", not \"" << text << "\"";
    const auto* widget = dynamic_cast<GUI::StaticText*>(run.findWidget("Message/text"));
    if (widget == nullptr) return ::testing::AssertionFailure() << "no message text";
    const std::vector<uint32_t> screen = run.readScreen();
    if (screen.empty()) return ::testing::AssertionSuccess();  // a device that cannot read back
    const int ink = inkPixels(screen, widget->GetScreenRect(), widget->GetNormalTextColor(), 40);
    if (ink < static_cast<int>(shown.size())) {
        return ::testing::AssertionFailure() << "the message \"" << shown << "\" shows only " << ink << " pixels of its ink";
    }
    return ::testing::AssertionSuccess();
}

// In the hall's shelf close-up each mug clicked before the cup is taken says that it is empty and
// something is needed to fill it: a text of the room, never its id. The message is kept as a screen
// (ZENTHA_PLAYTHROUGH_SHOTS).
TEST(ShelfMessages, AMugClickedBeforeTheCupIsTakenSaysItIsEmpty) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    intoTheHall(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(enterByItem(run, "ShelfZoom", "ShelfCU")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "ShelfCU"));
    ASSERT_TRUE(closeMessage(run));
    for (const char* mug : {"MugA", "MugB"}) {
        SCOPED_TRACE(mug);
        ASSERT_TRUE(clickShownItem(run, mug));
        ASSERT_TRUE(messageReads(run, "The mug is empty. I need something to fill it with."));
        keepScreen(run, (std::string("shelf_empty_") + mug).c_str());
        ASSERT_TRUE(closeMessage(run));
    }
    EXPECT_TRUE(missingTextLines(world.log()).empty()) << ::testing::PrintToString(missingTextLines(world.log()));
}

// The lines the worlds fail on: a text looked up and not found, in a room's group or none, less the
// ones a test takes out on purpose (by "<group>:<id>", or by the id in any group); no other line.
TEST(PlaythroughLog, TheMissingTextLinesAreTheLookUpsThatFailed) {
    const std::string log =
        "1:00:00.000\taLocaleServer. String [ShelfCU:MSG_NOCOFECUP] not found\n"
        "1:00:00.010\taLocaleServer. String [menu_title] not found\n"
        "1:00:00.020\tCSpyMain::ContinuePlay(). Investigation 'Demo' not found!\n"
        "1:00:00.030\taLocaleServer. String [Hall:hall_enter] not found";
    struct Row {
        std::vector<std::string> allowed;
        std::vector<std::string> missing;  // the ids of the lines left
    };
    const Row rows[] = {
        {{}, {"ShelfCU:MSG_NOCOFECUP", "[menu_title]", "Hall:hall_enter"}},
        {{"ShelfCU:MSG_NOCOFECUP"}, {"[menu_title]", "Hall:hall_enter"}},
        {{"hall_enter", "menu_title"}, {"ShelfCU:MSG_NOCOFECUP"}},
        {{"Hall:MSG_NOCOFECUP", "NOCOFECUP"}, {"ShelfCU:MSG_NOCOFECUP", "[menu_title]", "Hall:hall_enter"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.allowed));
        const std::vector<std::string> lines = missingTextLines(log, row.allowed);
        ASSERT_EQ(lines.size(), row.missing.size()) << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(row.missing[i]), std::string::npos);
    }
}

}  // namespace
