// The laboratory saved where a player stops in it and continued at once through "Play": with the
// first sample named, with a bottle just put back on its shelf in each stage, and after the win.
// Each continue finds the room as it was left (the stage, the sample and its count, the bar, every
// shelf's bottles) and no record refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Puzzles/BloodTyping.h"
#include "items/CSpyItem.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

CBloodTyping* lab(PlaythroughDriver& run) { return roomAs<CBloodTyping>(run); }

int middle(int from, int size) { return from + size / 2; }

// The pointer rests over the point for two frames (a held bottle tilts over the glass), then clicks.
void clickAfterHover(PlaythroughDriver& run, int x, int y) {
    run.moveTo(x, y);
    run.frames(2);
    run.clickAt(x, y);
}

// The pipette taken from its holder, filled at the dish and emptied into the glass; done once its
// drop has landed and the display names the first sample.
AssertionResult placeTheSample(PlaythroughDriver& run) {
    CBloodTyping* room = lab(run);
    if (room == nullptr) return AssertionFailure() << "not in the laboratory";
    if (auto r = clickShownItem(run, "PIPETKA"); !r) return r;
    run.frames(1);
    const CSpyItem* dish = run.shownItem("PETRA");
    if (dish == nullptr) return AssertionFailure() << "no dish";
    const aRect d = drawnRect(*dish);
    clickAfterHover(run, middle(d.x, d.width), middle(d.y, d.height));
    const aRect& glass = room->GetPipDropZone();
    clickAfterHover(run, middle(glass.x, glass.width), middle(glass.y, glass.height));
    if (!room->IsSamplePlaced()) return AssertionFailure() << "no sample placed";
    return run.waitUntil("the first sample named", [&] {
        return !room->GetSampleText().empty() && run.currentRoom()->GetCursorItem() == nullptr;
    });
}

// The bottle the display names, clicked once it is well inside the shelves.
AssertionResult takeTheSampleBottle(PlaythroughDriver& run, CBloodTyping& room) {
    const aRect area = room.GetShelfArea();
    const CSpyItem* target = nullptr;
    if (auto r = run.waitUntil("the sample's bottle in reach", [&] {
            target = nullptr;
            for (const auto& shelf : room.GetShelves()) {
                for (const auto& b : shelf->bottles) {
                    if (b.Text() == room.GetSampleText() && b.item->IsVisible()) target = b.item;
                }
            }
            if (target == nullptr) return false;
            const float x = target->GetPos().x;
            return x > area.x + 20 && x + target->GetWidth() < area.x + area.width - 20;
        }, 2000);
        !r) {
        return r;
    }
    const aRect t = drawnRect(*target);
    run.clickAt(middle(t.x, t.width), middle(t.y, t.height));
    if (!room.IsHolding()) return AssertionFailure() << "no bottle taken";
    return AssertionSuccess();
}

// Drops poured from the named bottles, each into the glass, until `done`.
template <class Done>
AssertionResult pourUntil(PlaythroughDriver& run, const Done& done) {
    CBloodTyping* room = lab(run);
    if (room == nullptr) return AssertionFailure() << "not in the laboratory";
    for (int guard = 0; guard < 80; ++guard) {
        if (done(*room)) return AssertionSuccess();
        if (!(room->IsHolding() && room->GetHeldBottle().Text() == room->GetSampleText())) {
            if (auto r = takeTheSampleBottle(run, *room); !r) return r;
        }
        const aRect& glass = room->GetBottleDropZone();
        clickAfterHover(run, middle(glass.x, glass.width), middle(glass.y, glass.height));
        if (auto r = run.waitUntil("the drop landed", [&] { return room->GetDrops().empty(); }); !r) return r;
    }
    return AssertionFailure() << "still pouring after 80 drops";
}

// The bottle in the hand put back into the gap it left on its shelf, once that gap runs well
// inside the shelf.
AssertionResult putTheBottleBack(PlaythroughDriver& run) {
    CBloodTyping* room = lab(run);
    if (room == nullptr || !room->IsHolding()) return AssertionFailure() << "no bottle in the hand";
    const CSpyItem& held = *room->GetHeldBottle().item;
    const auto& shelf = *room->GetShelves().at(static_cast<std::size_t>(room->GetHeldShelf()));
    const int width = static_cast<int>(held.GetWidth());
    const auto gapLeft = [&] {
        return shelf.rect.x + static_cast<int>(room->GetHeldBottle().position) - room->GetLeftInflate();
    };
    if (auto r = run.waitUntil("the gap in reach", [&] {
            return gapLeft() > shelf.rect.x + 40 && gapLeft() + width < shelf.rect.x + shelf.rect.width - 40;
        }, 2000);
        !r) {
        return r;
    }
    run.clickAt(gapLeft() + static_cast<int>(held.GetCursorHotSpot().x), middle(shelf.rect.y, shelf.rect.height));
    if (room->IsHolding()) return AssertionFailure() << "the bottle stays in the hand";
    return AssertionSuccess();
}

// What a continue brings back: the stage, the sample, the counts and the bar's target, the pipette,
// the hand, and every shelf's bottles by their texts (their places move on with the conveyor).
std::string labState(PlaythroughDriver& run) {
    CBloodTyping* room = lab(run);
    if (room == nullptr) return "not in the laboratory";
    std::string s = "stage " + std::to_string(room->GetStage()) + ", sample " + toUtf8(room->GetSampleText()) + " x" +
                    std::to_string(room->GetDropsNeeded()) + ", done " + std::to_string(room->GetSamplesDone()) +
                    " of " + std::to_string(room->GetSampleTotal()) + ", bar " +
                    std::to_string(room->GetProgressTarget()) + (room->IsPipetteFilled() ? ", filled" : "") +
                    (room->IsSamplePlaced() ? ", placed" : "") + (room->IsHolding() ? ", holding" : "") +
                    (room->IsFinished() ? ", finished" : "") + (room->IsConveyorOn() ? ", conveyor" : "");
    std::set<const CSpyItem*> items;
    std::size_t bottles = 0;
    for (const auto& shelf : room->GetShelves()) {
        std::vector<std::string> texts;
        for (const auto& b : shelf->bottles) {
            texts.push_back(toUtf8(b.Text()));
            items.insert(b.item);
        }
        bottles += shelf->bottles.size();
        std::sort(texts.begin(), texts.end());
        s += "\n shelf";
        for (const std::string& t : texts) s += " " + t;
    }
    if (items.size() != bottles || items.count(nullptr) != 0) s += "\n a bottle twice or without its item";
    return s;
}

// Saved through the in-game menu in the laboratory, continued through "Play": the game plays there
// again with the same state, and no record was refused.
void saveAndContinue(PlaythroughDriver& run, const PlaythroughWorld& world, const char* moment) {
    SCOPED_TRACE(moment);
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(waitForPlayIn(run, "BloodTyping"));
    const std::string before = labState(run);
    ASSERT_TRUE(saveAndExit(run));
    const std::size_t logFrom = world.log().size();
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "BloodTyping"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    EXPECT_EQ(world.log().find("bad save block", logFrom), std::string::npos) << world.log().substr(logFrom);
    EXPECT_EQ(labState(run), before);
    keepScreen(run, (std::string("BloodTyping_continued_") + moment).c_str());
}

bool sampleDone(const CBloodTyping& room, float before) { return room.GetSamplesDone() > before; }

TEST(BloodTypingContinue, EverySaveInTheLaboratoryContinuesAsItWasLeft) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(enterByItem(run, "Plaque_BloodTyping", "BloodTyping")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "BloodTyping"));

    // The first stage: its first sample named, then that sample poured and its bottle put back.
    ASSERT_TRUE(placeTheSample(run));
    saveAndContinue(run, world, "first_sample_named");
    if (HasFailure()) return printLogTail(world);
    ASSERT_TRUE(pourUntil(run, [](const CBloodTyping& room) { return sampleDone(room, 0.0f); }));
    ASSERT_TRUE(putTheBottleBack(run));
    saveAndContinue(run, world, "first_stage_bottle_put_back");
    if (HasFailure()) return printLogTail(world);

    // The rest of the first stage; Quenna's request starts the second.
    ASSERT_TRUE(pourUntil(run, [&](const CBloodTyping&) { return run.shownItem("FINISH_STAGE1") != nullptr; }));
    ASSERT_TRUE(run.waitUntil("Quenna's request",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_EVENT_FOR_ITEM); }));
    run.frames(10);
    ASSERT_TRUE(run.clickWidget("EventForItem/Continue"));
    ASSERT_TRUE(run.waitUntil("the second stage", [&] { return lab(run) != nullptr && lab(run)->GetStage() == 1; }));
    ASSERT_TRUE(playOnClosingTips(run, "BloodTyping"));

    // The second stage: a sample poured and its bottle put back, then played to the win.
    ASSERT_TRUE(placeTheSample(run));
    ASSERT_TRUE(pourUntil(run, [](const CBloodTyping& room) { return sampleDone(room, 0.0f); }));
    ASSERT_TRUE(putTheBottleBack(run));
    saveAndContinue(run, world, "second_stage_bottle_put_back");
    if (HasFailure()) return printLogTail(world);
    ASSERT_TRUE(pourUntil(run, [](const CBloodTyping& room) { return room.IsFinished(); }));
    ASSERT_NE(run.shownItem("FINISH_STAGE2"), nullptr);
    saveAndContinue(run, world, "won");
    if (HasFailure()) return printLogTail(world);
    EXPECT_NE(run.shownItem("FINISH_STAGE2"), nullptr);
    EXPECT_TRUE(solveGone(run));

    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}

}  // namespace
