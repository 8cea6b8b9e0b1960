// The bowl of batter: stirring with the whisk, ingredients revealed per full turn and picked, the
// final item, hints, Solve and the room's save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Rooms/Puzzles/BowlOfBatter.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

class BowlOfBatterTest : public PuzzleTest {
protected:
    // A 200 x 200 batter centred at room point (200, 150), the whisk apart at (20, 20), five
    // hidden ingredients on the batter (groups "A" of three, "B" of two), the final item and eggs.
    static constexpr const char* kGroups = "BowlItems = 2\nItemsPrefix1 = A\nItemsCount1 = 3\nItemsPrefix2 = B\nItemsCount2 = 2\n";
    void writeBowl(int revealCount, bool withFinal, const std::string& groups = kGroups) {
        std::string ini = "[Room]\nClass = BowlOfBatter\n[Settings]\n" + groups + "LifeTimeGen = 2 6\n";
        if (withFinal) ini += "ItemFinal = FINAL\n";
        ini += "ItemGenCount = " + std::to_string(revealCount) + "\n";
        const std::string objects =
            boxes({{"#N_TESTO", 100, 50, 200, 200}, {"#N_MESH", 20, 20, 40, 40}, {"A1", 120, 80, 20, 20},
                   {"A2", 160, 80, 20, 20}, {"A3", 200, 80, 20, 20}, {"B1", 240, 80, 20, 20}, {"B2", 140, 140, 20, 20},
                   {"FINAL", 190, 190, 20, 20}, {"#N_EGG1", 110, 220, 20, 20}, {"#N_EGG2", 260, 220, 20, 20}});
        const char* hidden = "IsISpyItem = 1\nVisible = 0\n";
        const std::string items = itemsIni({{"#N_TESTO", ""}, {"#N_MESH", ""}, {"A1", hidden}, {"A2", hidden}, {"A3", hidden},
                                            {"B1", hidden}, {"B2", hidden}, {"FINAL", hidden}, {"#N_EGG1", ""},
                                            {"#N_EGG2", ""}});
        writePuzzleRoom("Bowl", ini, objects, items);
        sounds("Bowl", {"cooking_mixing_paste"});
    }
    CBowlOfBatter& bowl(int revealCount = 2, bool withFinal = true) {
        writeBowl(revealCount, withFinal);
        panel();
        for (const char* name : {"A1", "A2", "A3", "B1", "B2", "FINAL"}) record(std::string("Bowl:") + name).useTo({"NONE"});
        CBowlOfBatter& room = addPuzzle<CBowlOfBatter>("Bowl");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    gametest::PersonageBuilder record(const std::string& key) {
        gametest::PersonageBuilder b = game.personage(kHero, true);
        b.item(key);
        return b;
    }
    static std::pair<int, int> centre(const CSpyItem* item) {
        const aVector2 p = item->GetPos();
        return {static_cast<int>(p.x + item->GetWidth() / 2), static_cast<int>(p.y + item->GetHeight() / 2)};
    }
    void clickItem(CRoomBase& room, const CSpyItem* item) {
        const auto [x, y] = centre(item);
        click(room, x, y);
    }
    void clickWhisk(CBowlOfBatter& room) { clickItem(room, room.GetItem("#N_MESH")); }
    // A stir from the click until the batter stands still again; false when it does not end.
    bool stir(CBowlOfBatter& room) {
        clickWhisk(room);
        if (!room.IsStirring()) return false;
        return until(room, [&] { return !room.IsStirring() && room.GetSpin() == 0.0f; }, 400);
    }
    static std::set<std::string> shown(const CBowlOfBatter& room) {
        std::set<std::string> names;
        for (const auto& i : room.GetIngredients()) {
            if (i->state == 2) names.insert(i->item->GetKeyRef().GetItemName());
        }
        return names;
    }
    void pickShown(CBowlOfBatter& room) {
        for (const auto& i : room.GetIngredients()) {
            if (i->state == 2) clickItem(room, i->item);
        }
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// From a standstill on fixed steps: the spin grows by 1 per second of stirring, the whisk has turned
// 0.75 t² (1.5 times the batter), the full turn ends between 2.85 and 2.95 s; the spin then decays by
// 2 per second and the batter returns to 0. Everything on the batter shares its angle and turns
// round the batter's centre, also after the room has moved.
TEST_F(BowlOfBatterTest, StirSpinsWhiskAndBatterRoundTheCentre) {
    CBowlOfBatter& room = bowl();
    room.SetPos(aVector2{room.GetPos().x + 13.0f, room.GetPos().y + 7.0f});
    CSpyItem* batter = room.GetItem("#N_TESTO");
    CSpyItem* whisk = room.GetItem("#N_MESH");
    const aVector2 b = batter->GetPos();
    EXPECT_EQ(room.GetCentre().x, b.x + 100.0f);
    EXPECT_EQ(room.GetCentre().y, b.y + 100.0f);

    clickWhisk(room);
    ASSERT_TRUE(room.IsStirring());
    ASSERT_EQ(room.GetSpin(), 0.0f);
    const float dt = 0.01f;
    float t = 0.0f;
    float done = -1.0f;
    for (int f = 1; f <= 400 && done < 0.0f; ++f) {
        frame(room, 0, 0, false, dt);
        t = static_cast<float>(f) * dt;
        if (!room.IsStirring()) {
            done = t;
            break;
        }
        EXPECT_NEAR(room.GetSpin(), t, 1e-3f);
        const float w = whisk->GetAngle();
        const float turned = room.IsHalfTurn() ? kTwoPi - w : -w;
        ASSERT_NEAR(turned, 0.75f * t * t, 0.03f) << "at " << t;
        EXPECT_NEAR(batter->GetAngle(), -0.5f * t * t, 0.02f) << "at " << t;
        if (f % 50 == 0) {
            for (const char* name : {"A1", "B2", "FINAL", "#N_EGG1", "#N_EGG2"}) {
                EXPECT_EQ(room.GetItem(name)->GetAngle(), batter->GetAngle()) << name;
            }
        }
    }
    EXPECT_GE(done, 2.85f);
    EXPECT_LE(done, 2.95f);
    EXPECT_EQ(whisk->GetAngle(), 0.0f);
    const float spin = room.GetSpin();
    frame(room, 0, 0, false, 0.1f);
    EXPECT_NEAR(room.GetSpin(), spin - 0.2f, 1e-4f);
    ASSERT_TRUE(until(room, [&] { return room.GetSpin() == 0.0f; }, 200, dt));
    EXPECT_EQ(batter->GetAngle(), 0.0f);
    EXPECT_EQ(room.GetItem("B2")->GetAngle(), 0.0f);

    // The pivots: each turning item turns round the batter's centre.
    room.SetPos(aVector2{room.GetPos().x - 30.0f, room.GetPos().y + 11.0f});
    for (const char* name : {"#N_MESH", "A1", "A2", "A3", "B1", "B2", "#N_EGG1", "#N_EGG2"}) {
        const CSpyItem* item = room.GetItem(name);
        const aVector2 p = item->GetPos();
        const aVector2 pivot = item->GetPivot();
        EXPECT_FLOAT_EQ(p.x + pivot.x, room.GetCentre().x) << name;
        EXPECT_FLOAT_EQ(p.y + pivot.y, room.GetCentre().y) << name;
    }
    EXPECT_FLOAT_EQ(room.GetCentre().x, batter->GetPos().x + 100.0f);
}

// Each stir reveals min(reveal count, ingredients not shown yet), once each, and ends even with
// nothing left to show; revealed ingredients cannot be picked while the batter turns.
TEST_F(BowlOfBatterTest, EachStirRevealsUpToTheCountOfThoseNotShown) {
    const struct {
        int revealCount;
        std::vector<size_t> perStir;
    } cases[] = {
        {2, {2, 2, 1, 0}},
        {3, {3, 2, 0}},
        {7, {5, 0}},
        {0, {1, 1, 1, 1, 1, 0}},  // no count: one a stir
    };
    CBowlOfBatter* made = nullptr;
    for (const auto& c : cases) {
        log.clear();
        if (made == nullptr) {
            made = &bowl(c.revealCount);
        } else {
            writeBowl(c.revealCount, true);
            made = &rebuild<CBowlOfBatter>();
        }
        EXPECT_EQ(count(log, "key 'ItemGenCount' = '0' kept its default 1"), c.revealCount <= 0 ? 1u : 0u) << log;
        CBowlOfBatter& room = *made;
        for (unsigned seed : {1u, 2u, 3u, 5u, 8u, 13u}) {
            SCOPED_TRACE(testing::Message() << "reveal count " << c.revealCount << ", seed " << seed);
            a_srand(seed);
            log.clear();
            restart(room);
            EXPECT_EQ(count(log, "ItemGenCount"), 0u) << "read once, at loading: " << log;
            std::set<std::string> before;
            for (size_t expected : c.perStir) {
                clickWhisk(room);
                ASSERT_TRUE(until(room, [&] { return !room.IsStirring(); }, 200)) << "the stir ends";
                frame(room, 0, 0);
                ASSERT_GT(room.GetSpin(), 0.0f);
                const std::set<std::string> after = shown(room);
                EXPECT_EQ(after.size(), before.size() + expected);
                EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
                for (const auto& i : room.GetIngredients()) {
                    if (i->state != 2) continue;
                    EXPECT_TRUE(i->item->IsVisible());
                    EXPECT_TRUE(i->item->IsDisabled()) << "the batter still turns";
                    EXPECT_GE(i->lifeTime, 2.0f);
                    EXPECT_LE(i->lifeTime, 6.0f);
                }
                ASSERT_TRUE(until(room, [&] { return room.GetSpin() == 0.0f; }, 200));
                frame(room, 0, 0);
                for (const auto& i : room.GetIngredients()) EXPECT_FALSE(i->item->IsDisabled());
                before = after;
            }
            EXPECT_EQ(room.GetQueue().size(), 5u) << "nothing picked, nothing leaves the queue";
        }
    }
}

// The whisk is ignored while the batter turns; a pick leaves the queue and goes to the base pick; an
// ingredient not queued ignores its click; the last pick fades the final item in, and its click
// ends the puzzle and picks it.
TEST_F(BowlOfBatterTest, PicksAndTheFinalItemEndThePuzzle) {
    a_srand(4);
    CBowlOfBatter& room = bowl(3);
    clickWhisk(room);
    ASSERT_TRUE(until(room, [&] { return !room.IsStirring(); }, 200));
    ASSERT_GT(room.GetSpin(), 0.0f);
    clickWhisk(room);
    EXPECT_FALSE(room.IsStirring()) << "a click while the batter turns does not stir";
    ASSERT_TRUE(until(room, [&] { return room.GetSpin() == 0.0f; }, 200));
    frame(room, 0, 0);

    ASSERT_EQ(shown(room).size(), 3u);
    CSpyItem* first = room.GetItem(*shown(room).begin());
    clickItem(room, first);
    EXPECT_EQ(room.GetQueue().size(), 4u);
    ASSERT_EQ(room.GetPendingPicks().size(), 1u);
    EXPECT_EQ(room.GetPendingPicks().front().item, first);
    // A picked ingredient is no longer queued: were it clickable again, its click would do nothing.
    first->SetDisabled(false);
    clickItem(room, first);
    EXPECT_EQ(room.GetPendingPicks().size(), 1u);
    EXPECT_EQ(room.GetQueue().size(), 4u);

    pickShown(room);
    ASSERT_TRUE(stir(room));
    pickShown(room);
    ASSERT_TRUE(room.GetQueue().empty());
    CSpyItem* last = room.GetFinalItem();
    EXPECT_TRUE(last->IsVisible());
    EXPECT_TRUE(room.GetFader().IsFading(last));
    EXPECT_FALSE(last->IsDisabled()) << "it takes the click that ends the bowl";
    EXPECT_FALSE(room.CanStir());
    for (int f = 0; f < 50; ++f) frame(room, 0, 0);
    EXPECT_FALSE(room.IsDone()) << "until clicked";
    clickWhisk(room);
    EXPECT_FALSE(room.IsStirring());

    EXPECT_TRUE(solveShown());
    clickItem(room, last);
    EXPECT_TRUE(room.IsDone());
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(room.GetPendingPicks().back().item, last);
    EXPECT_FALSE(room.IsHintAvailable());
    until(room, [&] { return room.GetPendingPicks().empty(); });
    EXPECT_TRUE(last->IsInInventory());
    expectNoErrorLines();
}

// A room without "ItemFinal" (a key left out plays on its default, none) plays to its end without
// it: the last ingredient picked ends the bowl, and Solve is no longer offered; nothing is said at
// reset.
TEST_F(BowlOfBatterTest, ABowlWithoutItsFinalItemEndsAtItsLastIngredient) {
    log.clear();
    CBowlOfBatter& room = bowl(5, false);
    EXPECT_EQ(count(log, "ItemFinal"), 0u) << log;
    ASSERT_TRUE(stir(room));
    EXPECT_FALSE(room.IsDone());
    EXPECT_TRUE(solveShown());
    pickShown(room);
    EXPECT_TRUE(room.GetQueue().empty());
    EXPECT_FALSE(room.CanStir());
    EXPECT_TRUE(room.IsDone());
    EXPECT_FALSE(solveShown());
    for (int f = 0; f < 20; ++f) frame(room, 0, 0);
    EXPECT_FALSE(room.IsHintAvailable());
    clickWhisk(room);
    EXPECT_FALSE(room.IsStirring());
    EXPECT_EQ(count(log, "ItemFinal"), 0u);
}

// Without [Settings] the bowl has no ingredients and no cake: it says so once, a stir brings nothing
// up, no hint is offered and Solve finishes nothing.
TEST_F(BowlOfBatterTest, ABowlWithoutItsSettingsCannotBePlayed) {
    writeBowl(2, true);
    ASSERT_TRUE(dropSection(root + "_Locations/Puzzles/Bowl/room.ini", "Settings"));
    log.clear();
    panel();
    CBowlOfBatter& room = addPuzzle<CBowlOfBatter>("Bowl");
    ui.panel.pSolveBtnPanel->SetVisible(true);
    EXPECT_EQ(count(log, "BowlOfBatter. Room 'Bowl', no section [Settings]: the room cannot be played"), 1u) << log;
    EXPECT_EQ(count(log, "no final item"), 0u) << log;
    EXPECT_TRUE(room.GetIngredients().empty());
    ASSERT_TRUE(stir(room));
    for (int f = 0; f < 20; ++f) frame(room, 0, 0);
    EXPECT_TRUE(shown(room).empty());
    room.Reset();
    room.Solve();
    EXPECT_FALSE(room.IsDone());
    EXPECT_FALSE(room.GetItem("FINAL")->IsVisible());
    EXPECT_EQ(count(log, "no section"), 1u) << "a new game says nothing more: " << log;
}

// Hints point at a shown ingredient, or at the whisk while none is shown and the final item hidden;
// none while stirring or while the batter turns.
TEST_F(BowlOfBatterTest, HintsPointAtShownIngredientsOrTheWhisk) {
    a_srand(6);
    CBowlOfBatter& room = bowl();
    ui.panel.SetHintsCount(5);
    ASSERT_TRUE(room.IsHintAvailable());
    hint(room);
    ASSERT_EQ(room.GetActiveHints().size(), 1u);
    EXPECT_EQ(room.GetActiveHints().begin()->first, room.GetItem("#N_MESH"));
    EXPECT_FALSE(room.IsHintAvailable()) << "while the hint runs";
    clickWhisk(room);
    EXPECT_FALSE(room.IsStirring()) << "no stir while a hint runs";
    ASSERT_TRUE(until(room, [&] { return room.GetActiveHints().empty(); }));

    clickWhisk(room);
    EXPECT_FALSE(room.IsHintAvailable());
    ASSERT_TRUE(until(room, [&] { return room.GetSpin() == 0.0f && !room.IsStirring(); }, 200));
    ASSERT_TRUE(room.IsHintAvailable());
    const std::set<std::string> names = shown(room);
    for (int n = 0; n < 4; ++n) {
        hint(room);
        ASSERT_EQ(room.GetActiveHints().size(), 1u);
        EXPECT_EQ(names.count(room.GetActiveHints().begin()->first->GetKeyRef().GetItemName()), 1u);
        ASSERT_TRUE(until(room, [&] { return room.GetActiveHints().empty(); }));
    }
}

// Solve shows the final item and every ingredient, runs the base solve (which picks what is shown)
// and clears the solve switch; the frames after it offer nothing again.
TEST_F(BowlOfBatterTest, SolveShowsEverythingAndPicksIt) {
    CBowlOfBatter& room = bowl();
    solve(room);
    EXPECT_TRUE(room.IsDone());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room.GetFinalItem()->IsVisible());
    for (const auto& i : room.GetIngredients()) {
        EXPECT_TRUE(i->item->IsVisible());
        EXPECT_EQ(i->state, 4);
    }
    EXPECT_EQ(room.GetPendingPicks().size(), 6u);
    frame(room, 0, 0);
    for (const auto& i : room.GetIngredients()) EXPECT_TRUE(i->item->IsDisabled()) << "not offered again";
    until(room, [&] { return room.GetPendingPicks().empty(); });
    for (const auto& i : room.GetIngredients()) EXPECT_TRUE(i->item->IsInInventory());
}

// Solve after some picks: the ingredients already picked stay in the inventory, not shown on the
// batter again; the others are shown and picked by the Solve.
TEST_F(BowlOfBatterTest, SolveLeavesThePickedIngredientsPicked) {
    a_srand(5);
    CBowlOfBatter& room = bowl();
    ASSERT_TRUE(stir(room));
    const std::set<std::string> picked = shown(room);
    ASSERT_EQ(picked.size(), 2u);
    pickShown(room);
    ASSERT_TRUE(until(room, [&] { return room.GetPendingPicks().empty(); }));
    solve(room);
    frame(room, 0, 0);
    for (const auto& i : room.GetIngredients()) {
        const std::string name = i->item->GetKeyRef().GetItemName();
        if (picked.count(name) == 0) continue;
        EXPECT_FALSE(i->item->IsVisible()) << name;
        EXPECT_TRUE(i->item->IsInInventory()) << name;
    }
    EXPECT_EQ(room.GetPendingPicks().size(), 4u) << "the three others and the final item";
}

// A bowl finished by play offers no Solve: the panel hides the button, and on the next entry the
// room no longer asks for it.
TEST_F(BowlOfBatterTest, AFinishedBowlOffersNoSolveOnReEntry) {
    CBowlOfBatter& room = bowl(5);
    ASSERT_TRUE(stir(room));
    pickShown(room);
    ASSERT_TRUE(until(room, [&] { return room.GetFader().GetCount() == 0; }));
    clickItem(room, room.GetFinalItem());
    ASSERT_TRUE(room.IsDone());
    ASSERT_TRUE(until(room, [&] { return room.GetPendingPicks().empty(); }));
    room.Leave();
    room.Enter(nullptr);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    restart(room);
    EXPECT_TRUE(room.GetPropertys().canSolve) << "a new game offers it again";
}

// A count beyond the room's items, below 1 or no number is logged once; the bowl then takes the
// groups that have a prefix and the items each has, and loads at once with its ingredients.
TEST_F(BowlOfBatterTest, CountsOutsideTheRoomsItemsKeepWhatTheRoomHas) {
    const struct {
        const char* from;
        const char* to;
        const char* logged;
    } cases[] = {
        {"BowlItems = 2", "BowlItems = 2147483647", "key 'BowlItems' = '2147483647' kept its default 2"},
        {"ItemsCount1 = 3", "ItemsCount1 = 2147483647", "key 'ItemsCount1' = '2147483647' kept its default 3"},
        {"ItemsCount2 = 2", "ItemsCount2 = 1000000000", "key 'ItemsCount2' = '1000000000' kept its default 2"},
        {"BowlItems = 2", "BowlItems = 0", "key 'BowlItems' = '0' kept its default 2"},
        {"ItemsCount1 = 3", "ItemsCount1 = abc", "key 'ItemsCount1' = 'abc' kept its default 3"},
        {"ItemsCount2 = 2", "ItemsCount2 = -4", "key 'ItemsCount2' = '-4' kept its default 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        rooms.ClearRooms();
        std::string groups = kGroups;
        ASSERT_NE(groups.find(c.from), std::string::npos);
        groups.replace(groups.find(c.from), std::string(c.from).size(), c.to);
        writeBowl(2, true, groups);
        log.clear();
        CBowlOfBatter& room = addPuzzle<CBowlOfBatter>("Bowl");
        EXPECT_EQ(room.GetIngredients().size(), 5u);
        EXPECT_EQ(count(log, c.logged), 1u) << log;
        ASSERT_TRUE(stir(room));
        EXPECT_EQ(shown(room).size(), 2u);
    }
}

// A key left out of [Settings]: the first group's name is what the bowl gives, and without it the
// room cannot be played; how long an ingredient stays up and how many come up a stir are played on
// at the shipped values. Each is told once.
TEST_F(BowlOfBatterTest, AKeyLeftOutOfTheSettingsIsTold) {
    const struct {
        const char* key;
        const char* logged;
        std::size_t ingredients;
        std::size_t shownAfterAStir;
    } cases[] = {
        {"ItemsPrefix1", "section [Settings] has no key 'ItemsPrefix1': the room cannot be played", 0, 0},
        {"LifeTimeGen", "section [Settings] has no key 'LifeTimeGen': the room plays on its default '3 8'", 5, 1},
        {"ItemGenCount", "section [Settings] has no key 'ItemGenCount': the room plays on its default '2'", 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        rooms.ClearRooms();
        writeBowl(1, true);
        const std::string key = c.key;
        changeSectionKeys(root + "_Locations/Puzzles/Bowl/room.ini", "Settings",
                          [&](const std::string& k, const std::string& rest) {
                              return k == key ? std::optional<std::string>() : std::optional<std::string>(k + " " + rest);
                          });
        log.clear();
        CBowlOfBatter& room = addPuzzle<CBowlOfBatter>("Bowl");
        EXPECT_EQ(count(log, "BowlOfBatter. Room 'Bowl', " + std::string(c.logged)), 1u) << log;
        EXPECT_EQ(count(log, "has no key"), 1u) << log;
        EXPECT_EQ(room.GetIngredients().size(), c.ingredients);
        ASSERT_TRUE(stir(room));
        EXPECT_EQ(shown(room).size(), c.shownAfterAStir);
        if (c.ingredients > 0) EXPECT_EQ(room.GetLifeRange().x, key == "LifeTimeGen" ? 3.0f : 2.0f);
    }
}

// A save mid-stir and one between stirs load into the same state and the game goes on to the same
// reveals; a save, reloaded in place, leaves the record as it was.
TEST_F(BowlOfBatterTest, SavesMidStirAndBetweenStirsRoundTrip) {
    a_srand(9);
    CBowlOfBatter* room = &bowl();
    ASSERT_TRUE(stir(*room));
    pickShown(*room);
    for (int f = 0; f < 12; ++f) frame(*room, 0, 0);
    // Between stirs, then mid-stir (after the half turn).
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "between stirs" : "mid-stir");
        if (pass == 1) {
            clickWhisk(*room);
            until(*room, [&] { return room->IsHalfTurn(); }, 200);
            ASSERT_TRUE(room->IsStirring());
        }
        const auto play = [&](CBowlOfBatter& r) {
            a_srand(77);
            std::vector<std::string> seen;
            for (int stirs = 0; stirs < 3; ++stirs) {
                if (!r.IsStirring()) clickWhisk(r);
                until(r, [&] { return !r.IsStirring() && r.GetSpin() == 0.0f; }, 400);
                for (const std::string& name : shown(r)) seen.push_back(name);
                pickShown(r);
            }
            return seen;
        };
        const float spin = room->GetSpin();
        const std::vector<int32_t> queue = room->GetQueue();
        const float whisk = room->GetItem("#N_MESH")->GetAngle();
        const std::vector<uint8_t> saved = saveGame();
        std::vector<std::string> expected;
        {
            expected = play(*room);
        }
        room = &rebuild<CBowlOfBatter>();
        ASSERT_TRUE(loadGame(saved)) << log;
        EXPECT_EQ(saveGame(), saved);
        EXPECT_EQ(room->GetSpin(), spin);
        EXPECT_EQ(room->GetQueue(), queue);
        EXPECT_EQ(room->GetItem("#N_MESH")->GetAngle(), whisk);
        EXPECT_EQ(play(*room), expected);
        ASSERT_TRUE(loadGame(saved)) << log;
        room = dynamic_cast<CBowlOfBatter*>(rooms.GetRoom("Bowl"));
        ASSERT_NE(room, nullptr);
    }
    expectNoErrorLines();
}

// A block naming another queue, a repeated queue entry or lacking an ingredient record is refused:
// the log line, the room as its Reset leaves it, and the reader stays good.
TEST_F(BowlOfBatterTest, DamagedBlocksAreRefusedAndResetTheBowl) {
    a_srand(3);
    CBowlOfBatter& room = bowl();
    ASSERT_TRUE(stir(room));
    const std::vector<uint8_t> good = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter baseOut;
    room.CRoomBase::SaveSelf(system, baseOut);
    const size_t queueAt = baseOut.position() + 8;  // after start spin and spin
    ASSERT_EQ(good[queueAt], 5u);
    const size_t recordsAt = queueAt + 4 + 5 * 4;
    const size_t firstRecord = std::string(room.GetIngredients()[0]->item->GetKeyRef().GetItemName()).size() + 1 +
                               std::string("Bowl").size() + 1 + 8;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"queue index 7 of five", [&] { auto b = good; b[queueAt + 4] = 7; return b; }()},
        {"a repeated queue index", [&] { auto b = good; b[queueAt + 8] = b[queueAt + 4]; return b; }()},
        {"an ingredient record missing",
         [&] {
             auto b = good;
             b.erase(b.begin() + static_cast<long>(recordsAt), b.begin() + static_cast<long>(recordsAt + firstRecord));
             return b;
         }()},
        {"a state out of range", [&] { auto b = good; b[recordsAt + firstRecord - 4] = 3; return b; }()},
        {"a queue one short", [&] {
             auto b = good;
             b[queueAt] = 4;
             b.erase(b.begin() + static_cast<long>(queueAt + 4), b.begin() + static_cast<long>(queueAt + 8));
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        ASSERT_TRUE(stir(room));
        const aVector2 placed = room.GetPos();
        const aRect view = room.GetViewRect();
        log.clear();
        EXPECT_TRUE(loadRecord(room, c.bytes));
        EXPECT_NE(log.find("CBowlOfBatter::LoadSelf(). Room 'Bowl', bad save block"), std::string::npos) << log;
        EXPECT_EQ(room.GetState(), ROOM_IDLE);
        EXPECT_TRUE(shown(room).empty());
        EXPECT_EQ(room.GetQueue().size(), 5u);
        EXPECT_TRUE(room.CanStir());
        // The fresh bowl stands where it stood on the screen and the whisk takes the next click.
        EXPECT_EQ(room.GetPos().x, placed.x);
        EXPECT_EQ(room.GetPos().y, placed.y);
        EXPECT_EQ(room.GetViewRect(), view);
        room.Enter(nullptr);
        clickWhisk(room);
        EXPECT_TRUE(room.IsStirring());
    }
    log.clear();
    EXPECT_TRUE(loadRecord(room, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(shown(room).size(), 2u);
}

TEST_F(BowlOfBatterTest, FramesWithoutAStateChangeAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    a_srand(2);
    CBowlOfBatter& room = bowl(1);
    for (int f = 0; f < 3; ++f) frame(room, 0, 0);
    clickWhisk(room);
    {
        alloc_counter::Scope scope;
        for (int f = 0; f < 250; ++f) frame(room, 100 + f % 200, 200, false, 0.01f);
        EXPECT_TRUE(room.IsStirring());
        EXPECT_EQ(scope.count(), 0u) << "stirring";
    }
    ASSERT_TRUE(until(room, [&] { return !room.IsStirring() && room.GetSpin() == 0.0f; }));
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) frame(room, 100 + f % 200, 200, false, 0.01f);
    EXPECT_EQ(scope.count(), 0u) << "idle";
}

}  // namespace

// The gallery's bowl from the committed demo: stirred and picked to its end from the start, saved
// and restored halfway, the cake picked for its words; and solved at once.
TEST_F(BowlOfBatterTest, TheGalleryBowlPlaysToItsEnd) {
    copyGalleryRoom("BowlOfBatter");
    panel();
    for (const char* name : {"Berry1", "Berry2", "Berry3", "Berry4", "Nut1", "Nut2", "Nut3", "Cake"}) {
        record(std::string("BowlOfBatter:") + name).useTo({"NONE"});
    }
    a_srand(12);
    CBowlOfBatter* room = &addPuzzle<CBowlOfBatter>("BowlOfBatter");
    ASSERT_EQ(room->GetIngredients().size(), 7u);
    ASSERT_NE(room->GetFinalItem(), nullptr);
    EXPECT_EQ(room->GetRevealCount(), 2);
    int stirs = 0;
    while (!room->GetQueue().empty() && stirs < 10) {
        ASSERT_TRUE(stir(*room));
        ++stirs;
        EXPECT_EQ(shown(*room).size(), stirs < 4 ? 2u : 1u);
        pickShown(*room);
        if (stirs == 2) room = &expectSaveRoundTrip<CBowlOfBatter>();
    }
    EXPECT_EQ(stirs, 4);
    ASSERT_TRUE(until(*room, [&] { return room->GetFader().GetCount() == 0; }));
    clickItem(*room, room->GetFinalItem());
    EXPECT_TRUE(room->IsDone());
    EXPECT_FALSE(solveShown());
    // The cake is a quest item with words of its own: once picked, the room hands it to the
    // investigation, which shows them.
    ASSERT_TRUE(until(*room, [&] { return room->GetPendingPicks().empty(); }));
    EXPECT_EQ(room->GetState(), ROOM_PICKED);
    EXPECT_EQ(room->GetPickedItem(), room->GetFinalItem());

    restart(*room);
    solve(*room);
    EXPECT_TRUE(room->IsDone());
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();
}
