// The recipe won by hand, and Back clicked while the win's message slides up over the button: the
// one click leaves the room for the gallery, at 25 and at 60 frames a second.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "gallery_by_hand.h"
#include "gui_widget.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

const HandPlayedRoom* recipeSteps() {
    static const std::vector<HandPlayedRoom> rooms = handPlayedKitchen();
    for (const HandPlayedRoom& room : rooms) {
        if (std::string(room.room) == "CoffeeStain") return &room;
    }
    return nullptr;
}

class RecipeBack : public ::testing::TestWithParam<int> {};

TEST_P(RecipeBack, OneClickOnBackLeavesWhileTheWinMessageSlidesOverIt) {
    const HandPlayedRoom* recipe = recipeSteps();
    ASSERT_NE(recipe, nullptr);
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(enterByItem(run, recipe->plaque, recipe->room)) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, recipe->room));
    run.setFrameMs(1000.0 / GetParam());
    ASSERT_TRUE(recipe->moves(run)) << shownItems(run);
    ASSERT_TRUE(recipe->won(run));

    // The player goes for Back as the message comes up and clicks it where the message lies over it.
    const CInvestigation& investigation = spyMain(run).GetInvestigation();
    const GUI::Widget* back = run.findWidget("BackBtnPanel/Back");
    const GUI::Widget* message = run.findWidget("Message");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(message, nullptr);
    const aRect b = back->GetScreenRect();
    const auto x = static_cast<int16_t>(b.x + b.width / 2), y = static_cast<int16_t>(b.y + b.height / 2);
    ASSERT_TRUE(run.waitUntil("the message over Back", [&] {
        return investigation.IsMessageVisible() && message->IsVisible() && message->GetScreenRect().Contains(x, y);
    }));
    run.moveTo(x, y);
    keepScreen(run, "CoffeeStain_back_under_the_win_message");
    run.clickAt(x, y);
    EXPECT_TRUE(run.waitUntil("back in the gallery", [&] { return inRoom(run, "PuzzleGallery"); }, 100))
        << "state " << investigation.GetState() << ", room " << investigation.GetCurrentRoomName() << ", message "
        << investigation.IsMessageVisible();
    // Once: the gallery stays (a second Back would go on to the map).
    run.frames(25);
    EXPECT_TRUE(inRoom(run, "PuzzleGallery"));
    EXPECT_FALSE(investigation.IsMessageVisible());
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, RecipeBack, ::testing::Values(25, 60),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "PerSecond"; });

}  // namespace
