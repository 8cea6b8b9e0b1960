// Saved games made by playing the demo: one in the case's study, one in the puzzle gallery's hub
// and one inside each of several of the gallery's rooms, some at their entry and some after a few
// moves. Each is saved the way a player saves (the in-game menu's exit and its yes) and continued
// at once through "Play": the game must go on in the same room, at the same place and with the
// same progress. When ZENTHA_CONTINUE_SEEDS names a folder, every save is also written there under
// its name: they are the seeds of the continue fuzz target (fuzz/corpus/continue/). When
// ZENTHA_PERSONAGE_SEEDS names a folder, the records of the personages, of their inventories and of
// the personages manager that each save holds are written there as the seeds of the personage
// record fuzz target (fuzz/corpus/personage_record/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Puzzles/BowlOfBatter.h"
#include "Rooms/Puzzles/CoffeeStain.h"
#include "Rooms/Puzzles/LetterBoxSlider.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "Rooms/Puzzles/SortBalls.h"
#include "Shell/cMainShell.h"
#include "items/CSpyItem.h"
#include "gallery_by_hand.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "util/a_file.h"
#include "util/a_payload.h"

namespace {

using namespace playthrough;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// One save: where it is made, what is played there first, and what of the room's progress the
// continue must bring back (empty: nothing beyond the room and its place).
struct SavedRoom {
    const char* seed;    // the file name of the save among the seeds
    const char* plaque;  // the gallery's plaque the room is entered from
    const char* room;
    std::function<AssertionResult(PlaythroughDriver&)> moves;
    std::function<std::string(PlaythroughDriver&)> progress;
};

// ---- a few moves in some of the rooms

// The whisk clicked once, and the ingredients the stir brought up picked.
AssertionResult stirOnce(PlaythroughDriver& run) {
    auto* bowl = roomAs<CBowlOfBatter>(run);
    if (bowl == nullptr) return AssertionFailure() << "not the bowl";
    if (auto r = clickShownItem(run, "#N_MESH"); !r) return r;
    if (auto r = run.waitUntil("a stir", [&] { return bowl->IsStirring(); }); !r) return r;
    if (auto r = run.waitUntil("the batter still", [&] { return !bowl->IsStirring() && bowl->GetSpin() == 0.0f; }); !r) {
        return r;
    }
    for (const auto& ingredient : bowl->GetIngredients()) {
        if (ingredient->state != 2) continue;
        const std::string name = ingredient->item->GetKeyRef().GetItemName();
        if (auto r = clickShownItem(run, name.c_str()); !r) return r;
        if (auto r = run.waitUntil(name + " picked", [&] { return ingredient->state == 4; }); !r) return r;
    }
    return AssertionSuccess();
}

std::string bowlProgress(PlaythroughDriver& run) {
    auto* bowl = roomAs<CBowlOfBatter>(run);
    if (bowl == nullptr) return "not the bowl";
    std::string states;
    for (const auto& ingredient : bowl->GetIngredients()) states += std::to_string(ingredient->state);
    return states + " queue " + std::to_string(bowl->GetQueue().size());
}

// Flour and sugar each taken and dropped into the bowl.
AssertionResult halfTheRecipe(PlaythroughDriver& run) {
    for (const char* ingredient : {"FLOUR", "SUGAR"}) {
        if (auto r = clickShownItem(run, ingredient); !r) return r;
        if (auto r = run.waitUntil(std::string(ingredient) + " on the mouse", [&] { return carrying(run, ingredient); });
            !r) {
            return r;
        }
        const CSpyItem* bowl = run.currentRoom()->GetItemManager().FindItem("BOWL");
        if (bowl == nullptr) return AssertionFailure() << "no bowl";
        const aRect r = drawnRect(*bowl);
        run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
        if (auto w = run.waitUntil(std::string(ingredient) + " dropped",
                                   [&] { return run.currentRoom()->GetCursorItem() == nullptr; });
            !w) {
            return w;
        }
    }
    return AssertionSuccess();
}

std::string recipeProgress(PlaythroughDriver& run) {
    auto* recipe = roomAs<CoffeeStain>(run);
    if (recipe == nullptr) return "not the recipe";
    return "remaining " + std::to_string(recipe->GetRemaining()) + (recipe->IsCanLanded() ? ", the can landed" : "");
}

// The two letters in the brass block's way, each slid one cell to the right.
AssertionResult slideTwoLetters(PlaythroughDriver& run) {
    auto* slider = roomAs<LetterBoxSlider>(run);
    if (slider == nullptr) return AssertionFailure() << "not the slider";
    const int pitch = static_cast<int>(slider->GetColumnOrigins()[1] - slider->GetColumnOrigins()[0]);
    for (const int row : {2, 3}) {
        const LetterBoxSlider::BoxItem* box = nullptr;
        for (const auto& b : slider->GetBoxes()) {
            if (b->row0 == row && b->column0 == 1) box = b.get();
        }
        if (box == nullptr || box->box == nullptr) return AssertionFailure() << "no letter at " << row << ",1";
        const aRect r = drawnRect(*box->box);
        run.dragAt(r.x + pitch / 2, r.y + pitch / 2, pitch, 0);
        if (auto w = run.waitUntil("the letter settled", [&] { return slider->GetDraggedBox() == nullptr; }); !w) return w;
    }
    return AssertionSuccess();
}

std::string sliderProgress(PlaythroughDriver& run) {
    auto* slider = roomAs<LetterBoxSlider>(run);
    if (slider == nullptr) return "not the slider";
    std::string cells;
    for (const auto& b : slider->GetBoxes()) {
        cells += std::to_string(b->row0) + "," + std::to_string(b->column0) + " ";
    }
    return cells;
}

// Once the statements are heard, two of the numbers they rule out crossed.
AssertionResult crossTwoNumbers(PlaythroughDriver& run) {
    auto* lockers = roomAs<CLockerNumber>(run);
    if (lockers == nullptr) return AssertionFailure() << "not the lockers";
    std::string kept;
    if (auto r = readTheLockerNumber(run, kept); !r) return r;
    int crossed = 0;
    for (const auto& [name, number] : lockers->GetNumbers()) {
        if (name == kept || crossed == 2) continue;
        if (auto r = clickShownItem(run, name.c_str()); !r) return r;
        run.frames(2);
        ++crossed;
    }
    if (lockers->GetCrossedCount() != 2) return AssertionFailure() << "crossed " << lockers->GetCrossedCount();
    return AssertionSuccess();
}

// The statements heard again; every number they rule out crossed (those crossed before stay so),
// then the one left clicked: the locker opens.
AssertionResult openTheLocker(PlaythroughDriver& run) {
    auto* lockers = roomAs<CLockerNumber>(run);
    if (lockers == nullptr) return AssertionFailure() << "not the lockers";
    std::string kept;
    if (auto r = readTheLockerNumber(run, kept); !r) return r;
    for (const auto& [name, number] : lockers->GetNumbers()) {
        if (name == kept || number.crossed) continue;
        if (auto r = clickShownItem(run, name.c_str()); !r) return r;
        run.frames(2);
    }
    if (auto r = clickShownItem(run, kept.c_str()); !r) return r;
    return run.waitUntil("the locker open", [&] { return lockers->IsOpened(); });
}

std::string lockersProgress(PlaythroughDriver& run) {
    auto* lockers = roomAs<CLockerNumber>(run);
    if (lockers == nullptr) return "not the lockers";
    return "crossed " + std::to_string(lockers->GetCrossedCount()) + (lockers->IsOpened() ? ", open" : "");
}

// The first three balls clicked into the baskets of their kinds as each waits.
AssertionResult sortThreeBalls(PlaythroughDriver& run) {
    auto* room = roomAs<SortBalls>(run);
    if (room == nullptr) return AssertionFailure() << "not the baskets";
    static const char* const kBaskets[] = {"LEFT", "UP", "RIGHT", "DOWN"};
    for (int f = 0; f < 2000 && room->GetCurrent() < 3; ++f) {
        const auto current = static_cast<std::size_t>(room->GetCurrent());
        if (current >= room->GetOrder().size()) return AssertionFailure() << "no ball in play";
        const SortBalls::BALL_DATA& ball = *room->GetBalls()[static_cast<std::size_t>(room->GetOrder()[current])];
        if (ball.state == SortBalls::BALL_WAITING && !room->IsClickPending() && ball.kind >= 0 && ball.kind < 4) {
            if (auto r = clickShownItem(run, kBaskets[ball.kind]); !r) return r;
        } else {
            run.frame();
        }
    }
    if (room->GetCurrent() < 3) return AssertionFailure() << "three balls not sorted; " << run.where();
    return AssertionSuccess();
}

std::string ballsProgress(PlaythroughDriver& run) {
    auto* room = roomAs<SortBalls>(run);
    return room != nullptr ? "ball " + std::to_string(room->GetCurrent()) : "not the baskets";
}

const std::vector<SavedRoom>& savedRooms() {
    static const std::vector<SavedRoom> rows = {
        {"bowl_stirred_once", "Plaque_BowlOfBatter", "BowlOfBatter", stirOnce, bowlProgress},
        {"recipe_half_in_the_bowl", "Plaque_CoffeeStain", "CoffeeStain", halfTheRecipe, recipeProgress},
        {"slider_two_letters_moved", "Plaque_LetterBoxSlider", "LetterBoxSlider", slideTwoLetters, sliderProgress},
        {"lockers_two_crossed", "Plaque_LockerNumber", "LockerNumber", crossTwoNumbers, lockersProgress},
        {"lockers_opened", "Plaque_LockerNumber", "LockerNumber", openTheLocker, lockersProgress},
        {"balls_three_sorted", "Plaque_SortBalls", "SortBalls", sortThreeBalls, ballsProgress},
        {"pond_entered", "Plaque_BlueBombardier", "BlueBombardier", nullptr, nullptr},
        {"hallway_entered", "Plaque_DormHallway", "DormHallway", nullptr, nullptr},
        {"tapes_entered", "Plaque_VideoPuzzle", "VideoPuzzle", nullptr, nullptr},
        {"picking_lock_entered", "Plaque_PickingLock", "PickingLock", nullptr, nullptr},
        {"honours_board_entered", "Plaque_HonorsBoard", "HonorsBoard", nullptr, nullptr},
        {"fiche_notes_entered", "Plaque_MicroficheNotes", "MicroficheNotes", nullptr, nullptr},
    };
    return rows;
}

// The save of the current profile, as it lies on the disk.
std::string savedBytes(PlaythroughDriver& run) {
    std::ifstream in(file_realPath(spyMain(run).GetSaveFileName().c_str()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The personages' records as the save made now holds them, each a seed of the personage record
// target: its first byte picks the record (0 a personage, 1 the personages manager, 2 an inventory).
void keepPersonageSeeds(PlaythroughDriver& run, const char* seed) {
    const char* folder = std::getenv("ZENTHA_PERSONAGE_SEEDS");
    if (folder == nullptr || *folder == '\0') return;
    const auto keep = [&](uint8_t kind, const std::string& name, const auto& record) {
        aPayloadWriter out;
        out.writeByte(kind);
        record.SaveBlock(out);
        std::ofstream(std::filesystem::path(folder) / (std::string(seed) + "_" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.position()));
    };
    CPersonagesManager& manager = spyMain(run).GetPersonagesManager();
    keep(1, "manager", manager);
    for (const auto& personage : manager.GetPersonages()) {
        keep(0, personage->GetName(), *personage);
        keep(2, personage->GetName() + "_inventory", personage->GetInventory());
    }
}

// Saves where the game plays now (the room `room`), keeps the save among the seeds when asked,
// continues it through "Play" and checks that the game goes on there as it was.
void saveAndContinue(PlaythroughDriver& run, const PlaythroughWorld& world, const char* seed, const std::string& room,
                     const std::function<std::string(PlaythroughDriver&)>& progress) {
    SCOPED_TRACE(seed);
    ASSERT_TRUE(waitForPlayIn(run, room));
    const aVector2 place = run.currentRoom()->GetPos();
    const std::string before = progress ? progress(run) : std::string();
    keepPersonageSeeds(run, seed);
    ASSERT_TRUE(saveAndExit(run));
    const std::string saved = savedBytes(run);
    ASSERT_FALSE(saved.empty());
    if (const char* folder = std::getenv("ZENTHA_CONTINUE_SEEDS"); folder != nullptr && *folder != '\0') {
        std::ofstream(std::filesystem::path(folder) / seed, std::ios::binary) << saved;
    }
    const std::size_t logFrom = world.log().size();
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, room));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    const std::string since = world.log().substr(logFrom);
    for (const char* refusal : {"bad save block", "damaged", "cannot be continued", "could not be continued"}) {
        EXPECT_EQ(since.find(refusal), std::string::npos) << since;
    }
    const aVector2 now = run.currentRoom()->GetPos();
    EXPECT_EQ(now.x, place.x);
    EXPECT_EQ(now.y, place.y);
    if (progress) EXPECT_EQ(progress(run), before);
}

// The case's study, the gallery's hub and each room of the table, each saved and continued in
// turn in one game; between two rooms the player goes back to the hub.
TEST(ContinueSeeds, EverySaveMadeInTheGalleryContinuesInItsRoom) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    startANewGame(run);
    if (HasFatalFailure()) return printLogTail(world);
    playTheIntro(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(closeMessage(run));
    saveAndContinue(run, world, "case_study", "Study", nullptr);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByButton(run, "SpyGameInterface/Map", "GlobalMap", CInvestigation::STATE_GLOBAL_MAP));
    ASSERT_TRUE(enterByItem(run, "LOC_PUZZLES", "PuzzleGallery")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    saveAndContinue(run, world, "gallery_hub", "PuzzleGallery", nullptr);
    if (HasFatalFailure()) return printLogTail(world);

    for (const SavedRoom& row : savedRooms()) {
        SCOPED_TRACE(row.room);
        ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
        ASSERT_TRUE(enterByItem(run, row.plaque, row.room)) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, row.room));
        if (row.moves) ASSERT_TRUE(row.moves(run)) << shownItems(run);
        ASSERT_TRUE(closeMessage(run));
        saveAndContinue(run, world, row.seed, row.room, row.progress);
        if (HasFatalFailure()) return printLogTail(world);
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
        run.frames(2);
        ASSERT_TRUE(closeMessage(run));
    }
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}

}  // namespace
