// The coffee stain rooms: the recipe dropped into the bowl (CoffeeStain) and the stained table
// dabbed clean (CoffeeStainTable), played through the room slots on small rooms of the puzzle kit
// and on the gallery's own rooms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Rooms/Puzzles/CoffeeStain.h"
#include "Rooms/Puzzles/CoffeeStainTable.h"
#include "alloc_counter.h"
#include "items/objects/CSpyObject.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

// An image object of the 20 x 20 picture "pic" at the room point.
std::string img(const char* name, int x, int y) {
    return std::string("[") + name + "]\nClass = image\nImage = pic\nX = " + std::to_string(x) + "\nY = " +
           std::to_string(y) + "\n";
}

class CoffeeStainTest : public PuzzleTest {
protected:
    // Ingredients FLOUR (its place PLACE_FLOUR), SUGAR (no place), MILK and the can 7UP; their
    // pairs F, S, M, C and done items FDONE ... CDONE; the quarter with PLACE_QUARTER.
    static constexpr const char* kMix = "FLOUR, SUGAR, MILK, 7UP";
    static constexpr const char* kSounds = "snd_flour, snd_sugar, snd_milk, snd_can";
    static constexpr const char* kPairs = "FLOUR = F\nSUGAR = S\nMILK = M\n7UP = C\n";

    CoffeeStain& recipe(const std::string& mix = kMix, const std::string& soundList = kSounds,
                        const std::string& pairs = kPairs, const std::string& options = "fallspeed = 50\n") {
        writePuzzleRoom("Recipe", "[Room]\nClass = CoffeeStain\n[OPTIONS]\nmix = " + mix + "\nsound = " + soundList +
                                      "\n" + options + "[Pair]\n" + pairs,
                        img("flour", 20, 20) + img("sugar", 60, 20) + img("milk", 100, 20) + img("quarter", 140, 20) +
                            img("place_flour", 20, 100) + img("place_quarter", 140, 100) + img("bowl", 200, 200) +
                            img("blackboard", 300, 20) + img("machine", 300, 60) + img("hole", 340, 60) +
                            img("can", 320, 150) + img("can_end", 320, 250) + img("fdone", 200, 160) +
                            img("sdone", 230, 160) + img("mdone", 260, 160) + img("cdone", 290, 160) +
                            img("f", 0, 280) + img("s", 0, 280) + img("m", 0, 280) + img("c", 0, 280) +
                            img("vase", 100, 200) + img("paper", 0, 250),
                        withoutItem("[FLOUR]\nObject = flour\nIsQuestItem = Cursor\n[SUGAR]\nObject = sugar\nIsQuestItem = Cursor\n"
                        "[MILK]\nObject = milk\nIsQuestItem = Cursor\n[QUARTER]\nObject = quarter\nIsQuestItem = Cursor\n"
                        "[7UP]\nObject = can\nIsQuestItem = Cursor\nVisible = 0\n"
                        "[END_7UP_MOVE]\nObject = can_end\nVisible = 0\n"
                        "[PLACE_FLOUR]\nObject = place_flour\n[PLACE_QUARTER]\nObject = place_quarter\n"
                        "[BOWL]\nObject = bowl\nMagicStars = 1\n[BLACKBOARD]\nObject = blackboard\n"
                        "[SODA_MACHINE]\nObject = machine\n[HOLE_FOR_COIN]\nObject = hole\n"
                        "[FDONE]\nObject = fdone\nVisible = 0\n[SDONE]\nObject = sdone\nVisible = 0\n"
                        "[MDONE]\nObject = mdone\nVisible = 0\n[CDONE]\nObject = cdone\nVisible = 0\n"
                        "[F]\nObject = f\nVisible = 0\n[S]\nObject = s\nVisible = 0\n"
                        "[M]\nObject = m\nVisible = 0\n[C]\nObject = c\nVisible = 0\n"
                        "[VASE]\nObject = vase\nVisible = 0\n[#H_PAPER]\nObject = paper\nVisible = 0\n"),
                        "", "MSG_RECIPE_DONE \"Done.\"\nHINT_MSG \"Follow the recipe.\"\n");
        pictures("Recipe");
        addMagicStars();
        sounds("Recipe", {"snd_flour", "snd_sugar", "snd_milk", "snd_can", "recipe_done", "cs_coin_put", "quarter_put"});
        panel();
        ui.panel.pSolveBtnPanel->SetVisible(false);
        carriedTo("Recipe", {"FLOUR", "SUGAR", "MILK", "7UP"}, "BOWL");
        carriedTo("Recipe", {"QUARTER"}, "HOLE_FOR_COIN");
        CoffeeStain& room = addPuzzle<CoffeeStain>("Recipe");
        watch.watched.clear();
        watch.record.clear();
        for (const char* s : {"snd_flour", "snd_sugar", "snd_milk", "snd_can", "recipe_done", "cs_coin_put", "quarter_put"}) {
            watch.add(s, room.GetSound(s));
        }
        return room;
    }
    // The items' text without the section of `missingItem` (when set).
    std::string withoutItem(std::string items) const {
        if (missingItem.empty()) return items;
        const size_t at = items.find("[" + missingItem + "]\n");
        if (at == std::string::npos) return items;
        const size_t next = items.find('[', at + 1);
        return items.erase(at, next == std::string::npos ? std::string::npos : next - at);
    }
    std::string missingItem;
    // The room's picture list: the background and the 20 x 20 "pic".
    void pictures(const std::string& name) {
        const std::string d = root + "_Locations/Puzzles/" + name + "/Images/";
        picture(d + "pic.png", 20, 20);
        writeText(d + "_images.list", "background.png 8888 8888\npic.png 8888 8888\n");
        file_forgetDiskCache();
    }
    // The screen point of the room point, and a click there.
    void clickAt(CRoomBase& room, int x, int y) {
        const auto [sx, sy] = at(room, static_cast<float>(x), static_cast<float>(y));
        click(room, sx, sy);
    }
    void hover(CRoomBase& room, int x, int y) {
        const auto [sx, sy] = at(room, static_cast<float>(x), static_cast<float>(y));
        frame(room, sx, sy);
    }
    CSpyItem* item(CRoomBase& room, const char* name) {
        CSpyItem* it = room.GetItemManager().FindItem(name);
        EXPECT_NE(it, nullptr) << name;
        return it;
    }
    // The personage's records that let the player take the items onto the mouse and use them on
    // the target.
    void carriedTo(const std::string& roomName, std::initializer_list<const char*> items, const char* target) {
        gametest::PersonageBuilder hero = game.personage(kHero, true);
        const std::string use = roomName + ":" + target;
        for (const char* name : items) hero.item(roomName + ":" + name).useTo({use.c_str()});
    }
    // Taken onto the mouse as a player takes it: a click on the item where it stands.
    void take(CRoomBase& room, const char* name) {
        const CSpyItem* it = item(room, name);
        ASSERT_NE(it, nullptr);
        ASSERT_TRUE(it->IsVisible()) << name;
        const aVector2 p = it->GetPos();
        const int x = static_cast<int>(p.x) + it->GetRoundedWidth() / 2, y = static_cast<int>(p.y) + it->GetRoundedHeight() / 2;
        frame(room, x, y);
        click(room, x, y);
        ASSERT_EQ(room.GetCursorItem(), it) << name << " not taken\n" << log;
    }
    // Taken, then dropped with a click at the room point.
    void drop(CRoomBase& room, const char* held, int x, int y) {
        take(room, held);
        clickAt(room, x, y);
    }
    // The quarter into the slot and frames until the can has landed.
    void releaseCan(CoffeeStain& room) {
        drop(room, "QUARTER", 350, 70);
        ASSERT_TRUE(room.IsCanFalling());
        ASSERT_TRUE(until(room, [&] { return room.IsCanLanded(); }));
    }
    bool started(const char* sound) const {
        return std::find(watch.record.begin(), watch.record.end(), std::string("start ") + sound) != watch.record.end();
    }
};

// ---- the recipe

// One table of drops: the held item, where the mouse is (room point) and what follows.
TEST_F(CoffeeStainTest, DropsIntoTheBowlOnTheirPlacesAndElsewhere) {
    enum Effect { IN_BOWL, BACK_HOME, STAYS, COIN };
    const struct {
        const char* held;
        int x, y;
        Effect effect;
        const char* shown;  // item shown by the drop
        const char* sound;
    } cases[] = {
        {"FLOUR", 210, 210, IN_BOWL, "FDONE", "snd_flour"},
        {"SUGAR", 205, 219, IN_BOWL, "VASE", "snd_sugar"},
        {"FLOUR", 20, 100, BACK_HOME, nullptr, nullptr},    // its drop place's corner
        {"FLOUR", 25, 25, STAYS, nullptr, nullptr},         // its own place: only PLACE_FLOUR takes it
        {"SUGAR", 79, 39, BACK_HOME, nullptr, nullptr},     // no drop place: its own rectangle
        {"SUGAR", 80, 30, STAYS, nullptr, nullptr},         // the rectangle's right edge is outside
        {"MILK", 170, 200, STAYS, nullptr, nullptr},        // nothing there
        {"QUARTER", 150, 110, BACK_HOME, nullptr, nullptr},
        {"QUARTER", 25, 105, STAYS, nullptr, nullptr},      // another's drop place
        {"QUARTER", 350, 70, COIN, "7UP", "cs_coin_put"},
        {"MILK", 350, 70, STAYS, nullptr, nullptr},         // the slot takes only the quarter
    };
    CoffeeStain& room = recipe();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        restart(room);
        watch.record.clear();
        CSpyItem* held = item(room, c.held);
        const size_t signs = room.GetBadClickSigns().size();
        drop(room, c.held, c.x, c.y);
        switch (c.effect) {
        case IN_BOWL:
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            EXPECT_FALSE(held->IsVisible());
            EXPECT_EQ(room.GetRemaining(), 3);
            break;
        case BACK_HOME: {
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            EXPECT_TRUE(held->IsVisible());
            const aVector2 start = held->GetStartPos();
            EXPECT_EQ(held->GetPos().x, room.GetPos().x + start.x);
            EXPECT_EQ(held->GetPos().y, room.GetPos().y + start.y);
            EXPECT_TRUE(room.IsSystemCursorInView());
            EXPECT_EQ(room.GetRemaining(), 4);
            break;
        }
        case STAYS:
            EXPECT_EQ(room.GetCursorItem(), held);
            EXPECT_FALSE(held->IsVisible());
            EXPECT_EQ(room.GetBadClickSigns().size(), signs + 1) << "the base room refuses the drop";
            EXPECT_EQ(room.GetRemaining(), 4);
            EXPECT_FALSE(room.IsCanFalling());
            break;
        case COIN:
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            EXPECT_FALSE(held->IsVisible());
            EXPECT_TRUE(item(room, "7UP")->IsVisible());
            EXPECT_TRUE(item(room, "7UP")->IsDisabled());
            EXPECT_TRUE(room.IsCanFalling());
            EXPECT_TRUE(started("quarter_put"));
            break;
        }
        if (c.shown != nullptr) {
            EXPECT_TRUE(item(room, c.shown)->IsVisible()) << c.shown;
        }
        if (c.sound != nullptr) {
            EXPECT_TRUE(started(c.sound)) << ::testing::PrintToString(watch.record);
        }
        if (c.effect != IN_BOWL) {
            EXPECT_FALSE(item(room, "FDONE")->IsVisible());
        }
    }
    EXPECT_FALSE(item(room, "VASE")->IsVisible()) << "Reset hides the vase again";
    expectNoErrorLines();
}

TEST_F(CoffeeStainTest, TheCanFallsAtItsSpeedAndLandsOnceOnItsPlace) {
    CoffeeStain& room = recipe();
    CSpyItem* can = item(room, "7UP");
    const aVector2 start = can->GetPos();
    const aVector2 end = item(room, "END_7UP_MOVE")->GetPos();
    drop(room, "QUARTER", 350, 70);
    ASSERT_TRUE(room.IsCanFalling());
    // 50 units a second: 2 units a frame of 0.04 s, the press frame of the drop moved nothing yet.
    const float after = can->GetPos().y;
    EXPECT_EQ(after, start.y);
    for (int f = 0; f < 10; ++f) frame(room, 0, 0, false, 0.04f);
    EXPECT_NEAR(can->GetPos().y, start.y + 20.0f, 1e-3f);
    EXPECT_TRUE(can->IsDisabled());
    ASSERT_TRUE(until(room, [&] { return room.IsCanLanded(); }));
    EXPECT_EQ(can->GetPos().x, end.x);
    EXPECT_EQ(can->GetPos().y, end.y) << "stops exactly on its landing item";
    EXPECT_FALSE(can->IsDisabled());
    for (int f = 0; f < 20; ++f) frame(room, 0, 0);
    EXPECT_EQ(can->GetPos().y, end.y);
    // Taken and put into the bowl like the others.
    drop(room, "7UP", 210, 210);
    EXPECT_TRUE(item(room, "CDONE")->IsVisible());
    EXPECT_TRUE(started("snd_can"));
    EXPECT_EQ(room.GetRemaining(), 3);
}

// A fall speed that is no number, slower than 20 units a second (the can would hang in the air
// for minutes) or faster than 10000 keeps 100 with one line naming the room, the key and the
// value; the can lands and goes into the bowl.
TEST_F(CoffeeStainTest, AFallSpeedOutsideItsRangeKeepsItsDefaultAndTheCanLands) {
    const struct {
        const char* value;
        float speed;
    } cases[] = {{"0", 100.0f},     {"-50", 100.0f},  {"nan", 100.0f},       {"inf", 100.0f},
                 {"1e30", 100.0f},  {"fast", 100.0f}, {"25 px", 100.0f},     {"10000", 10000.0f},
                 {"1e-5", 100.0f},  {"0.5", 100.0f},  {"19.9", 100.0f},      {"20", 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        rooms.ClearRooms();
        log.clear();
        CoffeeStain& room = recipe(kMix, kSounds, kPairs, std::string("fallspeed = ") + c.value + "\n");
        EXPECT_EQ(room.GetFallSpeed(), c.speed);
        const std::string line = std::string("CoffeeStain. Room 'Recipe', section [OPTIONS] key 'fallspeed' = '") + c.value + "' kept its default 100";
        EXPECT_EQ(log.find(line) != std::string::npos, c.speed == 100.0f) << log;
        releaseCan(room);
        drop(room, "7UP", 210, 210);
        EXPECT_EQ(room.GetRemaining(), 3);
    }
}

// Without its landing item the can is shown and stays where it is; the missing item is looked up
// (and logged) once, not in every frame.
TEST_F(CoffeeStainTest, ACanWithoutItsLandingPlaceStaysAndIsLoggedOnce) {
    missingItem = "END_7UP_MOVE";
    CoffeeStain& room = recipe();
    CSpyItem* can = item(room, "7UP");
    const aVector2 start = can->GetPos();
    drop(room, "QUARTER", 350, 70);
    EXPECT_TRUE(can->IsVisible());
    for (int f = 0; f < 50; ++f) frame(room, 0, 0);
    EXPECT_EQ(can->GetPos().y, start.y);
    EXPECT_FALSE(room.IsCanLanded());
    size_t lines = 0;
    for (size_t at = log.find("Cannot find item: END_7UP_MOVE"); at != std::string::npos;
         at = log.find("Cannot find item: END_7UP_MOVE", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << log;
}

TEST_F(CoffeeStainTest, TheLastIngredientCompletesTheRecipe) {
    CoffeeStain& room = recipe("FLOUR, SUGAR", "snd_flour, snd_sugar", "FLOUR = F\nSUGAR = S\n");
    ui.panel.pSolveBtnPanel->SetVisible(true);
    drop(room, "FLOUR", 210, 210);
    EXPECT_FALSE(started("recipe_done"));
    EXPECT_TRUE(room.GetPropertys().canSolve);
    drop(room, "SUGAR", 210, 210);
    EXPECT_TRUE(room.IsRecipeDone());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_RECIPE_DONE");
    EXPECT_TRUE(started("recipe_done"));
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    for (const char* fixture : {"BOWL", "BLACKBOARD", "SODA_MACHINE"}) EXPECT_TRUE(item(room, fixture)->IsDisabled()) << fixture;
    // Later drops are the base room's: the quarter in the slot releases nothing now.
    drop(room, "QUARTER", 350, 70);
    EXPECT_EQ(room.GetCursorItem(), item(room, "QUARTER"));
    EXPECT_FALSE(room.IsCanFalling());
    EXPECT_FALSE(item(room, "7UP")->IsVisible());
    expectNoErrorLines();
}

// A recipe whose second ingredient has no pair item and no done item keeps every other ingredient's
// parts on it and completes after all three with its own sound; a list of sounds naming one of no
// sound is told once and the ingredients fall silent.
TEST_F(CoffeeStainTest, AnIngredientWithoutItsPartsShiftsNothing) {
    CoffeeStain& room = recipe("FLOUR, SUGAR, MILK", "snd_flour, nosuch, snd_milk", "FLOUR = F\nSUGAR = X\nMILK = M\n");
    ASSERT_EQ(room.GetIngredients().size(), 3u);
    EXPECT_EQ(room.GetIngredients()[1].pair, nullptr);
    EXPECT_EQ(room.GetIngredients()[1].sound, nullptr);
    EXPECT_EQ(room.GetIngredients()[2].done, item(room, "MDONE"));
    EXPECT_EQ(room.GetIngredients()[2].pair, item(room, "M"));
    EXPECT_EQ(room.GetRemaining(), 3);
    EXPECT_NE(log.find("section [Pair] key 'SUGAR' = 'X' names no item of the room with its tick: the room plays "
                       "without it"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("section [OPTIONS] key 'sound' = 'snd_flour, nosuch, snd_milk' names no sound for each "
                       "ingredient: the room plays without it"),
              std::string::npos)
        << log;
    drop(room, "FLOUR", 210, 210);
    EXPECT_TRUE(item(room, "FDONE")->IsVisible());
    drop(room, "SUGAR", 210, 210);
    EXPECT_FALSE(item(room, "MDONE")->IsVisible()) << "the sugar shows no other ingredient's done item";
    EXPECT_FALSE(room.IsRecipeDone());
    EXPECT_FALSE(started("snd_milk"));
    EXPECT_FALSE(started("recipe_done"));
    drop(room, "MILK", 210, 210);
    EXPECT_TRUE(item(room, "MDONE")->IsVisible());
    EXPECT_FALSE(started("snd_milk"));
    EXPECT_TRUE(room.IsRecipeDone());
    EXPECT_TRUE(started("recipe_done"));
}

TEST_F(CoffeeStainTest, HintsFirstCostThenPointAtTheNextIngredientForFree) {
    CoffeeStain& room = recipe();
    ui.panel.SetHintsCount(5);
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 4);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG");
    EXPECT_TRUE(room.GetActiveHints().empty());

    const auto hinted = [&] {
        std::vector<std::string> names;
        for (const auto& [it, age] : room.GetActiveHints()) names.push_back(it->GetKeyRef().GetItemName());
        return names;
    };
    ui.message.Hide();
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 4) << "given back";
    EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG");
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"FLOUR", "SUGAR", "MILK", "QUARTER"}));
    ASSERT_EQ(hinted().size(), 1u);

    // The can out and the flour in the bowl: the can stands for itself.
    releaseCan(room);
    drop(room, "FLOUR", 210, 210);
    hint(room);
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"SUGAR", "MILK", "7UP"}));
    EXPECT_EQ(room.GetHintStage(), 4);

    // Without the sparkling bowl the base hint runs and nothing is given back.
    item(room, "BOWL")->SetMagicStars(false);
    ui.message.Hide();
    const int count = ui.panel.GetHintsCount();
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), count - 1);
    EXPECT_FALSE(ui.message.IsVisible());
    EXPECT_EQ(room.GetHintStage(), 4);
}

TEST_F(CoffeeStainTest, SolveCompletesQuietlyWithStarsOnTheBowl) {
    CoffeeStain& room = recipe();
    ui.panel.pSolveBtnPanel->SetVisible(true);
    drop(room, "SUGAR", 210, 210);
    take(room, "MILK");
    item(room, "BOWL")->SetMagicStars(false);
    watch.record.clear();
    ui.message.Hide();
    solve(room);
    EXPECT_TRUE(room.IsRecipeDone());
    EXPECT_EQ(room.GetRemaining(), 0);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    for (const char* name : {"FLOUR", "SUGAR", "MILK", "7UP", "QUARTER"}) EXPECT_FALSE(item(room, name)->IsVisible()) << name;
    for (const char* name : {"FDONE", "SDONE", "MDONE", "CDONE"}) EXPECT_TRUE(item(room, name)->IsVisible()) << name;
    EXPECT_TRUE(item(room, "BOWL")->IsMagicStars());
    EXPECT_FALSE(item(room, "BOWL")->IsDisabled());
    EXPECT_FALSE(solveShown());
    for (int f = 0; f < 3; ++f) frame(room, 0, 0);
    EXPECT_FALSE(started("recipe_done"));
    EXPECT_FALSE(ui.message.IsVisible());
    // The solve switch is cleared before the base room's Solve, which therefore does not count it.
    EXPECT_EQ(room.GetSolveCount(), 0);
}

// The faint copy: at the start place, alpha x room alpha x 0.5, only over the drop place, and the
// carried item is left exactly as it was.
TEST_F(CoffeeStainTest, FaintCopyAtTheStartPlaceOnlyOverTheDropPlace) {
    CoffeeStain& room = recipe();
    room.SetAlpha(0.5f);
    CSpyItem* flour = item(room, "FLOUR");
    const aVector2 home{room.GetPos().x + 20.0f, room.GetPos().y + 20.0f};
    take(room, "FLOUR");
    hover(room, 25, 105);
    const aVector2 pos = flour->GetPos();
    const uint32_t colour = flour->GetColor();
    const uint64_t layout = CSpyObject::GetHitLayoutGeneration();
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(home.x, home.y, 0x3FFFFFFFu), 1) << ::testing::PrintToString(rec->lines({"draw"}));
    EXPECT_FALSE(flour->IsVisible());
    EXPECT_EQ(flour->GetColor(), colour);
    EXPECT_EQ(flour->GetPos().x, pos.x);
    EXPECT_EQ(flour->GetPos().y, pos.y);
    EXPECT_EQ(CSpyObject::GetHitLayoutGeneration(), layout);
    // Over its own start place (not its drop place) and elsewhere: no copy.
    for (const auto& [x, y] : {std::pair{25, 25}, std::pair{19, 105}, std::pair{170, 200}}) {
        hover(room, x, y);
        rec->calls.clear();
        room.Render();
        EXPECT_EQ(drawsAt(home.x, home.y, 0x3FFFFFFFu), 0) << x << "," << y;
    }
    // The quarter over its place.
    room.SetAlpha(1.0f);
    clickAt(room, 25, 105);
    take(room, "QUARTER");
    hover(room, 150, 110);
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(room.GetPos().x + 140.0f, room.GetPos().y + 20.0f, 0x7FFFFFFFu), 1);
}

TEST_F(CoffeeStainTest, HoveringOverTheDropPlaceAllocatesNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    // A device that keeps no lines, so that only the room's frames and draws count.
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), kRoom);
    CoffeeStain& room = recipe();
    // The sparkle system's own emission allocates now and then; the bowl does without it here.
    item(room, "BOWL")->SetMagicStars(false);
    take(room, "FLOUR");
    const auto [x, y] = at(room, 25.0f, 105.0f);
    for (int f = 0; f < 3; ++f) {
        frame(room, x, y);
        room.Render();
    }
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) {
        frame(room, x + f % 3, y, false, 0.01f);
        room.Render();
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(room.GetCursorItem(), item(room, "FLOUR"));
}

TEST_F(CoffeeStainTest, SavesRoundTripMidFallAndRefuseBadBlocks) {
    CoffeeStain& room = recipe();
    drop(room, "FLOUR", 210, 210);
    drop(room, "QUARTER", 350, 70);
    for (int f = 0; f < 5; ++f) frame(room, 0, 0);
    hint(room);
    const float y = item(room, "7UP")->GetPos().y;
    CoffeeStain& loaded = expectSaveRoundTrip<CoffeeStain>();
    EXPECT_EQ(loaded.GetRemaining(), 3);
    EXPECT_TRUE(loaded.IsCanFalling());
    EXPECT_FALSE(loaded.IsCanLanded());
    EXPECT_EQ(loaded.GetHintStage(), 2);
    EXPECT_EQ(item(loaded, "7UP")->GetPos().y, y);
    EXPECT_FALSE(item(loaded, "FLOUR")->IsVisible());
    expectNoErrorLines();

    // From the end: landed (1), falling (1), hint stage (4), remaining (4), done (1).
    const std::vector<uint8_t> good = recordOf(loaded);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut by a byte", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a byte too long", [&] { auto b = good; b.push_back(0); return b; }()},
        {"remaining above the ingredients", [&] { auto b = good; b[b.size() - 10] = 5; return b; }()},
        {"remaining below 0", [&] { auto b = good; b[b.size() - 7] = 0xFF; return b; }()},
        {"hint stage 0", [&] { auto b = good; b[b.size() - 6] = 0; return b; }()},
        {"landed without falling", [&] { auto b = good; b[b.size() - 2] = 0; b[b.size() - 1] = 1; return b; }()},
    };
    // A refused room starts afresh where it stands on the screen and takes the next drop.
    watch = SoundWatch{};  // the saved room's sounds went with it
    const aVector2 placed = loaded.GetPos();
    const aRect view = loaded.GetViewRect();
    for (const auto& c : cases) {
        log.clear();
        EXPECT_TRUE(loadRecord(loaded, c.bytes)) << c.name;
        EXPECT_NE(log.find("CoffeeStain::LoadSelf(). Room 'Recipe', bad save block"), std::string::npos) << c.name;
        EXPECT_EQ(loaded.GetRemaining(), 4) << c.name;
        EXPECT_FALSE(loaded.IsCanFalling()) << c.name;
        EXPECT_EQ(loaded.GetState(), ROOM_IDLE) << c.name;
        EXPECT_EQ(loaded.GetPos().x, placed.x) << c.name;
        EXPECT_EQ(loaded.GetPos().y, placed.y) << c.name;
        EXPECT_EQ(loaded.GetViewRect(), view) << c.name;
        loaded.Enter(nullptr);
        drop(loaded, "FLOUR", 210, 210);
        EXPECT_EQ(loaded.GetRemaining(), 3) << c.name;
    }
    log.clear();
    EXPECT_TRUE(loadRecord(loaded, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(loaded.GetRemaining(), 3);
}

// ---- the stained table

class CoffeeStainTableTest : public CoffeeStainTest {
protected:
    // Stains STAIN1 to STAIN3 at (20 + 40 i, 20); towels TOWEL_WET1, TOWEL_WET2, TOWEL_DRY (the dry
    // one shown) at (20, 100), its drop place PLACE_TOWEL_DRY at (20, 140); BOWL at (200, 200); the
    // win item WIN; the bubbles #H_BUBBLES1 and ANIM; the note NOTE in the inventory.
    CoffeeStainTable& table(const std::string& options = "staincount = 3\ndabtowel = 2\ndabstain = 3\n",
                            const std::string& towels = "TOWEL_WET1, TOWEL_WET2") {
        std::string items = "[STAIN1]\nObject = s1\n[STAIN2]\nObject = s2\n[STAIN3]\nObject = s3\n"
                            "[TOWEL_DRY]\nObject = towel_dry\nIsQuestItem = Cursor\n"
                            "[PLACE_TOWEL_DRY]\nObject = place\n[BOWL]\nObject = bowl\n"
                            "[WIN]\nObject = win\nVisible = 0\n[ANIM]\nObject = anim\n[#H_BUBBLES1]\nObject = bubbles\n"
                            "[NOTE]\nObject = note\nIsQuestItem = Inventory\nVisible = 0\n";
        std::vector<std::string> wet;
        aOptionsFile::parseList(towels, wet);
        std::string towelObjects = img("towel_dry", 20, 100);
        for (const std::string& w : wet) {
            items += "[" + w + "]\nObject = " + w + "\nIsQuestItem = Cursor\nVisible = 0\n";
            towelObjects += img(w.c_str(), 20, 100);
        }
        writePuzzleRoom("Table", "[Room]\nClass = CoffeeStainTable\n[OPTIONS]\n" + options + "winitem = WIN\n[Pair]\nNOTE = NOTE\n",
                        img("s1", 20, 20) + img("s2", 60, 20) + img("s3", 100, 20) + towelObjects +
                            img("place", 20, 140) + img("bowl", 200, 200) + img("win", 300, 20) + img("anim", 300, 200) +
                            img("bubbles", 0, 0) + img("note", 0, 280),
                        items, "", "MSG_TOWEL_DRY \"Dry.\"\nHINT_MSG \"Wipe the table.\"\n");
        pictures("Table");
        sounds("Table", {"cs_rag_moisten", "cs_rag_work"});
        panel();
        ui.panel.pSolveBtnPanel->SetVisible(false);
        carriedTo("Table", {"TOWEL_DRY", "TOWEL_WET1", "TOWEL_WET2"}, "BOWL");
        CoffeeStainTable& room = addPuzzle<CoffeeStainTable>("Table");
        watch.watched.clear();
        watch.record.clear();
        watch.add("cs_rag_moisten", room.GetSound("cs_rag_moisten"));
        watch.add("cs_rag_work", room.GetSound("cs_rag_work"));
        return room;
    }
    void moisten(CRoomBase& room) { clickAt(room, 210, 210); }
    void dab(CRoomBase& room, int stain) { clickAt(room, 25 + 40 * (stain - 1), 25); }
    // The cursor's item's name ("" for none).
    static std::string held(const CRoomBase& room) {
        return room.GetCursorItem() != nullptr ? room.GetCursorItem()->GetKeyRef().GetItemName() : "";
    }
};

// One table of dabs: "dabstain" gives integer alpha steps of 255 / dabstain.
TEST_F(CoffeeStainTableTest, EachDabFadesTheStainByItsStep) {
    const struct {
        int dabstain;
        std::vector<uint32_t> alphas;  // after each dab but the last, which hides the stain
    } cases[] = {{3, {170, 85}}, {4, {189, 126, 63}}, {1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dabstain);
        rooms.ClearRooms();
        CoffeeStainTable& room =
            table("staincount = 3\ndabtowel = 9\ndabstain = " + std::to_string(c.dabstain) + "\n",
                  "TOWEL_WET1, TOWEL_WET2, TOWEL_WET3, TOWEL_WET4, TOWEL_WET5, TOWEL_WET6, TOWEL_WET7, TOWEL_WET8, TOWEL_WET9");
        CSpyItem* stain = item(room, "STAIN2");
        const uint32_t colour = stain->GetColor();
        take(room, "TOWEL_DRY");
        moisten(room);
        EXPECT_EQ(stain->GetColor(), colour) << "the data's colour until the first dab";
        for (uint32_t alpha : c.alphas) {
            dab(room, 2);
            EXPECT_EQ(stain->GetColor(), 0x00FFFFFFu | alpha << 24);
            EXPECT_TRUE(stain->IsVisible());
        }
        dab(room, 2);
        EXPECT_FALSE(stain->IsVisible());
        EXPECT_TRUE(stain->IsDisabled());
        EXPECT_EQ(room.GetDabsLeft()[1], 0);
        EXPECT_FALSE(room.IsClean());
    }
}

TEST_F(CoffeeStainTableTest, TheTowelDriesDabByDab) {
    CoffeeStainTable& room = table();
    take(room, "TOWEL_DRY");
    // Dry: a dab only earns the message.
    dab(room, 1);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_TOWEL_DRY");
    EXPECT_EQ(room.GetDabsLeft(), (std::vector<int32_t>{3, 3, 3}));
    EXPECT_FALSE(started("cs_rag_work"));
    ui.message.Hide();

    moisten(room);
    EXPECT_EQ(held(room), "TOWEL_WET2");
    EXPECT_TRUE(started("cs_rag_moisten"));
    EXPECT_EQ(room.GetWetDabs(), 2);
    dab(room, 1);
    EXPECT_EQ(held(room), "TOWEL_WET1");
    EXPECT_TRUE(started("cs_rag_work"));
    EXPECT_FALSE(ui.message.IsVisible());
    // A locked stain is left alone.
    item(room, "STAIN3")->SetDisabled(true);
    const uint32_t colour = item(room, "STAIN3")->GetColor();
    dab(room, 3);
    EXPECT_EQ(item(room, "STAIN3")->GetColor(), colour);
    EXPECT_EQ(room.GetDabsLeft(), (std::vector<int32_t>{2, 3, 3}));
    EXPECT_EQ(held(room), "TOWEL_WET1");
    dab(room, 2);
    EXPECT_EQ(held(room), "TOWEL_DRY");
    EXPECT_EQ(ui.message.GetTextId(), "MSG_TOWEL_DRY");
    EXPECT_EQ(room.GetDabsLeft(), (std::vector<int32_t>{2, 2, 3}));
    EXPECT_EQ(room.GetWetDabs(), 0);
    // Back on its place.
    clickAt(room, 25, 145);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(item(room, "TOWEL_DRY")->IsVisible());
    EXPECT_EQ(item(room, "TOWEL_DRY")->GetPos().y, room.GetPos().y + 100.0f);
    expectNoErrorLines();
}

// Stages by number: a missing wet stage keeps the held towel as it is.
TEST_F(CoffeeStainTableTest, AMissingStageKeepsTheHeldTowel) {
    {
        CoffeeStainTable& room = table("staincount = 3\ndabtowel = 2\ndabstain = 3\n", "TOWEL_WET2");
        EXPECT_NE(log.find("Cannot find item: TOWEL_WET1"), std::string::npos) << log;
        ASSERT_EQ(room.GetTowels().size(), 3u);
        EXPECT_EQ(room.GetTowels()[1], item(room, "TOWEL_WET2"));
        take(room, "TOWEL_DRY");
        moisten(room);
        EXPECT_EQ(held(room), "TOWEL_WET2");
        dab(room, 1);
        EXPECT_EQ(held(room), "TOWEL_WET2") << "no stage 1: the towel stays as it is";
        EXPECT_EQ(room.GetWetDabs(), 1);
        dab(room, 1);
        EXPECT_EQ(held(room), "TOWEL_DRY");
    }
}

// A count that is no number or lies outside 1 .. 256 (0 .. 256 for dabstain) is logged with the
// room, the key and the value; the room then counts its stains and wet stages (3 and 2 here), a
// stain going at the first dab, and its towel still wets and dabs.
TEST_F(CoffeeStainTableTest, CountsOutOfRangeAreLoggedAndTheItemsCounted) {
    const struct {
        const char* options;
        int32_t stains, moistening, perStain;
        const char* line;  // "" for none
        int32_t wetAfterADab;  // moistened, then a dab on STAIN1
    } cases[] = {
        {"staincount = -3\ndabtowel = 2\ndabstain = 3\n", 3, 2, 3, "key 'staincount' = '-3' kept its default 3", 1},
        {"staincount = 2\ndabtowel = -1\ndabstain = -7\n", 2, 2, 0, "key 'dabstain' = '-7' kept its default 0", 1},
        {"staincount = 2\ndabtowel = 0\ndabstain = 2\n", 2, 2, 2, "key 'dabtowel' = '0' kept its default 2", 1},
        {"staincount = 2000000000\ndabtowel = 1\ndabstain = 2\n", 3, 1, 2, "key 'staincount' = '2000000000' kept its default 3", 0},
        {"staincount = abc\ndabtowel = nan\ndabstain = 1 dab\n", 3, 2, 0, "key 'dabtowel' = 'nan' kept its default 2", 1},
        {"dabstain = 0\n", 3, 2, 0, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        rooms.ClearRooms();
        log.clear();
        CoffeeStainTable& room = table(c.options);
        if (*c.line != '\0') EXPECT_NE(log.find(std::string("CoffeeStainTable. Room 'Table', section [OPTIONS] ") + c.line), std::string::npos) << log;
        EXPECT_EQ(log.find("Cannot find key"), std::string::npos) << log;
        EXPECT_EQ(room.GetStainCount(), c.stains);
        EXPECT_EQ(room.GetDabsPerMoistening(), c.moistening);
        EXPECT_EQ(room.GetDabsPerStain(), c.perStain);
        EXPECT_EQ(room.GetDabsLeft(), std::vector<int32_t>(static_cast<size_t>(c.stains), c.perStain));
        take(room, "TOWEL_DRY");
        moisten(room);
        dab(room, 1);
        EXPECT_EQ(room.GetWetDabs(), c.wetAfterADab);
        const aVector2 p = item(room, "TOWEL_DRY")->GetPos();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST_F(CoffeeStainTableTest, TheLastStainCleansTheTable) {
    CoffeeStainTable& room = table("staincount = 2\ndabtowel = 2\ndabstain = 1\n");
    ui.panel.pSolveBtnPanel->SetVisible(true);
    take(room, "TOWEL_DRY");
    moisten(room);
    dab(room, 1);
    EXPECT_FALSE(room.IsClean());
    EXPECT_FALSE(item(room, "WIN")->IsVisible());
    dab(room, 2);
    EXPECT_TRUE(room.IsClean());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    for (const char* towel : {"TOWEL_WET1", "TOWEL_WET2", "TOWEL_DRY"}) EXPECT_FALSE(item(room, towel)->IsVisible()) << towel;
    EXPECT_EQ(item(room, "TOWEL_DRY")->GetPos().y, room.GetPos().y + 100.0f) << "put back on its place";
    EXPECT_TRUE(item(room, "WIN")->IsVisible());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsHintAvailable());
    // Later drops go to the base room (a towel no click can reach any more, held by the test).
    ASSERT_TRUE(room.PickItemToCursor(item(room, "TOWEL_WET1")));
    const size_t signs = room.GetBadClickSigns().size();
    moisten(room);
    EXPECT_EQ(held(room), "TOWEL_WET1");
    EXPECT_EQ(room.GetBadClickSigns().size(), signs + 1);
}

TEST_F(CoffeeStainTableTest, EnteringTakesTheNoteAndMovesTheBubbles) {
    CoffeeStainTable& room = table();
    room.Services().AddToInventory(item(room, "NOTE"));
    ASSERT_TRUE(room.Services().InventoryHasItem("NOTE"));
    restart(room);
    EXPECT_FALSE(room.Services().InventoryHasItem("NOTE"));
    EXPECT_EQ(item(room, "#H_BUBBLES1")->GetPos().x, item(room, "ANIM")->GetPos().x);
    EXPECT_EQ(item(room, "#H_BUBBLES1")->GetPos().y, item(room, "ANIM")->GetPos().y);
}

TEST_F(CoffeeStainTableTest, HintsShowTheTextAndFromTheSecondAreGivenBack) {
    CoffeeStainTable& room = table();
    EXPECT_TRUE(room.IsHintAvailable());
    ui.panel.SetHintsCount(3);
    for (int expected : {2, 2, 2}) {
        ui.message.Hide();
        hint(room);
        EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG");
        EXPECT_EQ(ui.panel.GetHintsCount(), expected);
    }
    EXPECT_TRUE(room.GetActiveHints().empty()) << "the base hint is not run";
}

TEST_F(CoffeeStainTableTest, SolveHidesEveryStainAndTowel) {
    CoffeeStainTable& room = table();
    ui.panel.pSolveBtnPanel->SetVisible(true);
    take(room, "TOWEL_DRY");
    moisten(room);
    solve(room);
    EXPECT_TRUE(room.IsClean());
    for (const char* name : {"STAIN1", "STAIN2", "STAIN3", "TOWEL_WET1", "TOWEL_WET2", "TOWEL_DRY"}) {
        EXPECT_FALSE(item(room, name)->IsVisible()) << name;
        EXPECT_TRUE(item(room, name)->IsDisabled()) << name;
    }
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(item(room, "WIN")->IsVisible());
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(room.GetSolveCount(), 0) << "the base room's Solve is not run";
}

TEST_F(CoffeeStainTableTest, FaintTowelOverItsPlace) {
    CoffeeStainTable& room = table();
    room.SetAlpha(0.5f);
    CSpyItem* towel = item(room, "TOWEL_DRY");
    take(room, "TOWEL_DRY");
    const aVector2 home{room.GetPos().x + 20.0f, room.GetPos().y + 100.0f};
    hover(room, 25, 145);
    const uint32_t colour = towel->GetColor();
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(home.x, home.y, 0x26FFFFFFu), 1) << ::testing::PrintToString(rec->lines({"draw"}));
    EXPECT_FALSE(towel->IsVisible());
    EXPECT_EQ(towel->GetColor(), colour);
    hover(room, 25, 105);
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(home.x, home.y, 0x26FFFFFFu), 0);
}

TEST_F(CoffeeStainTableTest, SavesRoundTripHalfDabbedAndRefuseBadBlocks) {
    CoffeeStainTable& room = table("staincount = 3\ndabtowel = 2\ndabstain = 4\n");
    take(room, "TOWEL_DRY");
    moisten(room);
    dab(room, 1);
    moisten(room);
    dab(room, 3);
    ASSERT_EQ(room.GetDabsLeft(), (std::vector<int32_t>{3, 4, 3}));
    CoffeeStainTable& loaded = expectSaveRoundTrip<CoffeeStainTable>();
    EXPECT_EQ(loaded.GetDabsLeft(), (std::vector<int32_t>{3, 4, 3}));
    EXPECT_EQ(loaded.GetWetDabs(), 1);
    EXPECT_EQ(held(loaded), "TOWEL_WET1");
    EXPECT_EQ(item(loaded, "STAIN1")->GetColor(), 0xBDFFFFFFu);
    expectNoErrorLines();

    // From the end: wet dabs (4), three dabs-left values (4 each), clean (1).
    const std::vector<uint8_t> good = recordOf(loaded);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"one value short", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"one value too long", [&] { auto b = good; b.insert(b.end() - 4, {1, 0, 0, 0}); return b; }()},
        {"dabs left above dabstain", [&] { auto b = good; b[b.size() - 8] = 5; return b; }()},
        {"dabs left below 0", [&] { auto b = good; b[b.size() - 5] = 0xFF; return b; }()},
        {"wet dabs above dabtowel", [&] { auto b = good; b[b.size() - 4] = 3; return b; }()},
    };
    // A refused table starts afresh where it stands on the screen and takes the towel's next dab.
    watch = SoundWatch{};  // the saved room's sounds went with it
    const aVector2 placed = loaded.GetPos();
    const aRect view = loaded.GetViewRect();
    for (const auto& c : cases) {
        log.clear();
        EXPECT_TRUE(loadRecord(loaded, c.bytes)) << c.name;
        EXPECT_NE(log.find("CoffeeStainTable::LoadSelf(). Room 'Table', bad save block"), std::string::npos) << c.name;
        EXPECT_EQ(loaded.GetDabsLeft(), (std::vector<int32_t>{4, 4, 4})) << c.name;
        EXPECT_EQ(loaded.GetWetDabs(), 0) << c.name;
        EXPECT_EQ(loaded.GetPos().x, placed.x) << c.name;
        EXPECT_EQ(loaded.GetPos().y, placed.y) << c.name;
        EXPECT_EQ(loaded.GetViewRect(), view) << c.name;
        loaded.Enter(nullptr);
        take(loaded, "TOWEL_DRY");
        moisten(loaded);
        dab(loaded, 1);
        EXPECT_EQ(loaded.GetDabsLeft(), (std::vector<int32_t>{3, 4, 4})) << c.name;
    }
    log.clear();
    EXPECT_TRUE(loadRecord(loaded, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(loaded.GetDabsLeft(), (std::vector<int32_t>{3, 4, 3}));
}

}  // namespace

// ---- the gallery's rooms, played from the start

class CoffeeStainGalleryTest : public CoffeeStainTest {
protected:
    // With `copy` false the room's folders are in place already (copied and changed by the test).
    template <class Room>
    Room& gallery(const std::string& name, bool copy = true) {
        if (copy) copyGalleryRoom(name);
        addMagicStars();
        panel();
        // As the gallery's scripts let the detective carry them.
        carriedTo("CoffeeStain", {"FLOUR", "SUGAR", "MILK", "7UP"}, "BOWL");
        carriedTo("CoffeeStain", {"QUARTER"}, "HOLE_FOR_COIN");
        carriedTo("CoffeeStainTable", {"TOWEL_DRY", "TOWEL_WET1", "TOWEL_WET2"}, "BOWL");
        return addPuzzle<Room>(name);
    }
};

// The gallery's recipe as shipped, and without its [OPTIONS]: then the room says so once and plays
// on its defaults, the recipe its items are made for and the can at 100 units a second.
TEST_F(CoffeeStainGalleryTest, TheRecipeIsPlayedToItsEndAndSavedHalfway) {
  for (const bool options : {true, false}) {
    SCOPED_TRACE(options ? "as shipped" : "without [OPTIONS]");
    rooms.ClearRooms();
    if (!options) {
        copyGalleryRoom("CoffeeStain");
        ASSERT_TRUE(dropSection(root + "_Locations/Puzzles/CoffeeStain/room.ini", "OPTIONS"));
    }
    log.clear();
    CoffeeStain* room = &gallery<CoffeeStain>("CoffeeStain", options);
    const std::string line = "CoffeeStain. Room 'CoffeeStain', no section [OPTIONS]: the room plays on its defaults";
    EXPECT_EQ(countIn(log, line), options ? 0u : 1u) << "said once: " << log;
    ASSERT_EQ(room->GetIngredients().size(), 4u);
    for (const CoffeeStain::Ingredient& ing : room->GetIngredients()) {
        EXPECT_NE(ing.pair, nullptr);
        EXPECT_NE(ing.done, nullptr);
        EXPECT_NE(ing.sound, nullptr);
    }
    EXPECT_EQ(room->GetFallSpeed(), 200.0f) << "the shipped speed, with the options or without";
    // Back on its outline first, then into the bowl.
    drop(*room, "FLOUR", 45, 325);
    EXPECT_TRUE(item(*room, "FLOUR")->IsVisible());
    for (const char* ingredient : {"FLOUR", "SUGAR"}) drop(*room, ingredient, 320, 370);
    EXPECT_TRUE(item(*room, "VASE")->IsVisible());
    room = &expectSaveRoundTrip<CoffeeStain>();
    EXPECT_EQ(room->GetRemaining(), 2);
    EXPECT_TRUE(item(*room, "REC_SUGARDONE")->IsVisible());
    drop(*room, "MILK", 320, 370);
    drop(*room, "QUARTER", 589, 154);
    ASSERT_TRUE(until(*room, [&] { return room->IsCanLanded(); }, 200));
    EXPECT_FALSE(room->IsRecipeDone());
    drop(*room, "7UP", 320, 370);
    EXPECT_TRUE(room->IsRecipeDone());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_RECIPE_DONE");
    for (const char* tick : {"REC_FLOURDONE", "REC_SUGARDONE", "REC_MILKDONE", "REC_SODADONE"}) {
        EXPECT_TRUE(item(*room, tick)->IsVisible()) << tick;
    }
    expectNoErrorLines();
  }
}

TEST_F(CoffeeStainGalleryTest, TheTableIsDabbedCleanAndSavedHalfway) {
    CoffeeStainTable* room = &gallery<CoffeeStainTable>("CoffeeStainTable");
    ASSERT_EQ(room->GetStains().size(), 4u);
    ASSERT_EQ(room->GetTowels().size(), 3u);
    for (const CSpyItem* towel : room->GetTowels()) EXPECT_NE(towel, nullptr);
    const int stains[][2] = {{155, 118}, {358, 94}, {260, 260}, {445, 222}};
    take(*room, "TOWEL_DRY");
    int dabs = 0;
    for (const auto& stain : stains) {
        for (int d = 0; d < 3; ++d) {
            if (room->GetWetDabs() == 0) clickAt(*room, 490, 410);
            ASSERT_GT(room->GetWetDabs(), 0);
            clickAt(*room, stain[0], stain[1]);
            if (++dabs == 5) {
                room = &expectSaveRoundTrip<CoffeeStainTable>();
                EXPECT_EQ(room->GetDabsLeft(), (std::vector<int32_t>{0, 1, 3, 3}));
            }
        }
    }
    EXPECT_TRUE(room->IsClean());
    EXPECT_TRUE(item(*room, "CLEAN_CUP")->IsVisible());
    EXPECT_EQ(room->GetCursorItem(), nullptr);
    expectNoErrorLines();
}

TEST_F(CoffeeStainGalleryTest, BothRoomsAreSolvedBySolve) {
    CoffeeStain& recipeRoom = gallery<CoffeeStain>("CoffeeStain");
    solve(recipeRoom);
    EXPECT_TRUE(recipeRoom.IsRecipeDone());
    EXPECT_FALSE(solveShown());
    CoffeeStainTable& tableRoom = gallery<CoffeeStainTable>("CoffeeStainTable");
    EXPECT_TRUE(solveShown());
    solve(tableRoom);
    EXPECT_TRUE(tableRoom.IsClean());
    EXPECT_TRUE(item(tableRoom, "CLEAN_CUP")->IsVisible());
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();
}
