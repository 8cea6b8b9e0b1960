// The torn paper: inventory pieces hung on the cursor as their screen pieces, turned by right
// clicks and locked when put down upright near their place; the first entry's layout, hints, Solve,
// the save block, and the gallery's paper played from its first entry.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/JigsawBluePaper.h"
#include "alloc_counter.h"
#include "gallery_puzzle.h"
#include "items/CSpyItem.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

constexpr const char* kJigsaw = "Jigsaw";
const char* const kSounds[] = {"letter_assemble_grab", "letter_assemble_placeback", "letter_assemble_lock",
                               "letter_assemble_rotate", "letter_assemble_completed"};
// Four pieces of 40 x 40 in a row (the third only under its zero-padded name), their inventory
// twins and the completion item.
const char* const kPieces[] = {"P1", "P2", "P03", "P4"};
const char* const kInventory[] = {"INV1", "INV2", "INV3", "INV4"};

struct Options {
    int count = 4;
    int toLock = 1;
    bool complete = true;  // "ASSEMBLE_COMPLETE" exists
    int height = 300;      // of the background
    // The [ScreenInventaryPair] section's keys; none: no section.
    std::optional<std::string> pairs = "P1 = INV1\nP2 = INV2\nP03 = INV3\nP4 = INV4\n";
    std::string prefix = "P";
};

class JigsawTest : public PuzzleTest {
protected:
    JigsawBluePaper& jigsaw(const Options& o = Options()) {
        // A room made again in one test: the old one and the inventory holding its items go first.
        if (personages.GetCurrentPersonage() != nullptr) inventory().Clear();
        watch.watched.clear();
        rooms.ClearRooms();
        std::string objects, items;
        for (int i = 0; i < 4; ++i) {
            objects += boxes({{kPieces[i], 20 + 50 * i, 20, 40, 40}});
            objects += boxes({{kInventory[i], 20 + 30 * i, 250, 20, 20}});
            items += std::string("[") + kPieces[i] + "]\nObject = " + kPieces[i] + "\n";
            items += std::string("[") + kInventory[i] + "]\nObject = " + kInventory[i] + "\nIsQuestItem = Inventory\nVisible = 0\n";
        }
        if (o.complete) {
            objects += boxes({{"ASSEMBLE_COMPLETE", 300, 20, 40, 20}});
            items += "[ASSEMBLE_COMPLETE]\nObject = ASSEMBLE_COMPLETE\nVisible = 0\n";
        }
        writePuzzleRoom(kJigsaw,
                        "[Room]\nClass = JigsawBluePaper\n[OPTIONS]\ncount = " + std::to_string(o.count) +
                            "\nmPiecesToLock = " + std::to_string(o.toLock) +
                            "\nprefix =" + o.prefix + "\n" +
                            (o.pairs ? "[ScreenInventaryPair]\n" + *o.pairs : std::string()),
                        objects, items);
        if (o.height != 300) picture(root + "_Locations/Puzzles/" + kJigsaw + "/Images/background.png", 400, o.height);
        sounds(kJigsaw, {kSounds[0], kSounds[1], kSounds[2], kSounds[3], kSounds[4]});
        panel();
        JigsawBluePaper& room = addPuzzle<JigsawBluePaper>(kJigsaw);
        // The pieces go into the inventory, then the first entry lays the paper out.
        for (const char* inv : kInventory) hero().carry(room.GetItem(inv));
        a_srand(11);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        restart(room);
        watchSounds(room);
        return room;
    }
    void watchSounds(JigsawBluePaper& room) {
        watch.watched.clear();
        for (const char* s : kSounds) watch.add(s, room.GetSound(s));
    }
    CInventory& inventory() { return personages.GetCurrentPersonage()->GetInventory(); }
    static CSpyItem* piece(JigsawBluePaper& room, int i) { return room.GetItem(kPieces[i]); }
    static int firstLoose(JigsawBluePaper& room) {
        for (int i = 0; i < 4; ++i) {
            if (!piece(room, i)->IsLocked()) return i;
        }
        return -1;
    }
    // The inventory piece taken onto the cursor as the investigation hands it over.
    void take(JigsawBluePaper& room, int i) {
        CSpyItem* held = inventory().RemoveItem(kInventory[i]);
        ASSERT_NE(held, nullptr) << kInventory[i];
        room.SetCursorItem(held, nullptr, nullptr);
    }
    void rightClick(JigsawBluePaper& room, int x, int y) {
        source.next.buttons[1] = 0x80;
        frame(room, x, y);
        source.next.buttons[1] = 0;
        frame(room, x, y, false, 0.0f);
    }
    // The mouse where the held piece's corner stands (dx, dy) off its target; then a click there.
    void dropAt(JigsawBluePaper& room, int i, int dx, int dy) {
        const aVector2 t = room.Target(piece(room, i));
        const int x = static_cast<int>(t.x) + 20 + dx, y = static_cast<int>(t.y) + 20 + dy;
        frame(room, x, y);
        click(room, x, y);
    }
    // Every loose piece from the inventory, turned upright, onto its place.
    void playToTheEnd(JigsawBluePaper& room) {
        for (int i = 0; i < 4 && !HasFatalFailure(); ++i) {
            if (piece(room, i)->IsLocked()) continue;
            take(room, i);
            const aVector2 t = room.Target(piece(room, i));
            const int turns = static_cast<int>(std::lround(piece(room, i)->GetAngle() / 1.5707964f)) & 3;
            for (int k = 0; k < (4 - turns) % 4; ++k) rightClick(room, static_cast<int>(t.x), static_cast<int>(t.y));
            dropAt(room, i, 0, 0);
            EXPECT_TRUE(piece(room, i)->IsLocked()) << kPieces[i];
            until(room, [&] { return !room.GetPulse().IsRunning(); });
        }
    }
};

TEST_F(JigsawTest, DropsLockUprightWithinFourteenPixelsAndAreOtherwisePutDownInsideTheRoom) {
    const struct {
        int dx, dy, turns;
        bool locks;
    } drops[] = {
        {14, 14, 0, true}, {-14, -14, 0, true}, {15, 0, 0, false}, {0, -15, 0, false},
        {0, 0, 1, false},  {0, 0, 2, false},    {0, 0, 4, true},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(testing::Message() << d.dx << "," << d.dy << " turns " << d.turns);
        JigsawBluePaper& room = jigsaw();
        const int i = firstLoose(room);
        ASSERT_GE(i, 0);
        CSpyItem* p = piece(room, i);
        // Upright to start with, then the turns of the row.
        p->SetAngle(0.0f, true);
        take(room, i);
        EXPECT_EQ(room.GetCursorImage(), p);
        const aVector2 t = room.Target(p);
        for (int k = 0; k < d.turns; ++k) rightClick(room, static_cast<int>(t.x), static_cast<int>(t.y));
        watch.record.clear();
        dropAt(room, i, d.dx, d.dy);
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_TRUE(p->IsVisible());
        EXPECT_EQ(p->IsLocked(), d.locks);
        if (d.locks) {
            EXPECT_EQ(p->GetPos().x, t.x);
            EXPECT_EQ(p->GetPos().y, t.y);
            EXPECT_EQ(p->GetColor(), JigsawBluePaper::kLockedColour);
            EXPECT_FALSE(p->IsInInventory());
            EXPECT_TRUE(room.GetPulse().IsRunning());
            EXPECT_EQ(room.GetPulse().GetItems(), std::vector<CSpyItem*>{p});
            EXPECT_EQ(watch.record, std::vector<std::string>{"start letter_assemble_lock"});
        } else {
            EXPECT_EQ(p->GetPos().x, t.x + static_cast<float>(d.dx));
            EXPECT_EQ(p->GetPos().y, t.y + static_cast<float>(d.dy));
            EXPECT_EQ(watch.record, std::vector<std::string>{"start letter_assemble_placeback"});
        }
        // The piece put down is on top of the drawing order.
        const CSpyItemManager& items = room.GetItemManager();
        EXPECT_EQ(items.GetItemAt(items.GetItemCount() - 1), p);
    }
}

TEST_F(JigsawTest, APiecePutDownPartlyOutsideIsPulledIntoTheRoomAndCanBePickedUpAgain) {
    JigsawBluePaper& room = jigsaw();
    const int i = firstLoose(room);
    CSpyItem* p = piece(room, i);
    take(room, i);
    const int ox = static_cast<int>(room.GetPos().x), oy = static_cast<int>(room.GetPos().y);
    // The pointer 5 pixels inside the top left corner: the centred piece stands 15 pixels outside.
    frame(room, ox + 5, oy + 5);
    click(room, ox + 5, oy + 5);
    EXPECT_EQ(p->GetPos().x, static_cast<float>(ox));
    EXPECT_EQ(p->GetPos().y, static_cast<float>(oy));
    // Picked up from the room: its inventory twin on the cursor, the grab sound.
    frame(room, 0, 0);
    watch.record.clear();
    click(room, ox + 10, oy + 10);
    EXPECT_EQ(room.GetCursorItem(), room.GetItem(kInventory[i]));
    EXPECT_EQ(watch.record, std::vector<std::string>{"start letter_assemble_grab"});
    // Down by the bottom right corner: pulled in there.
    frame(room, ox + 395, oy + 295);
    click(room, ox + 395, oy + 295);
    EXPECT_EQ(p->GetPos().x, static_cast<float>(ox + 400 - 40));
    EXPECT_EQ(p->GetPos().y, static_cast<float>(oy + 300 - 40));
}

TEST_F(JigsawTest, AfterALockAndItsPulseTheLoosePiecesComeBackOnTop) {
    JigsawBluePaper& room = jigsaw();
    const int loose = firstLoose(room);
    take(room, loose);
    frame(room, 700, 450);
    click(room, 700, 450);
    int other = loose + 1;
    while (other < 4 && piece(room, other)->IsLocked()) ++other;
    ASSERT_LT(other, 4);
    piece(room, other)->SetAngle(0.0f, true);
    take(room, other);
    dropAt(room, other, 0, 0);
    ASSERT_TRUE(piece(room, other)->IsLocked());
    const CSpyItemManager& items = room.GetItemManager();
    EXPECT_EQ(items.GetItemAt(items.GetItemCount() - 1), piece(room, other));
    EXPECT_TRUE(room.IsResort());
    EXPECT_TRUE(until(room, [&] { return !room.GetPulse().IsRunning(); }));
    frame(room, 0, 0);
    EXPECT_FALSE(room.IsResort());
    EXPECT_EQ(items.GetItemAt(items.GetItemCount() - 1), piece(room, loose));
}

TEST_F(JigsawTest, TheFirstEntryLaysThePaperOutOnceAndHintsThenSolveFinishIt) {
    JigsawBluePaper& room = jigsaw(Options{4, 2});
    ASSERT_EQ(room.GetPieces().size(), 4u);  // "P03" found under its zero-padded name
    EXPECT_EQ(room.GetPieces()[2], room.GetItem("P03"));
    int locked = 0;
    for (int i = 0; i < 4; ++i) {
        CSpyItem* p = piece(room, i);
        SCOPED_TRACE(kPieces[i]);
        EXPECT_EQ(inventory().HasItem(kInventory[i]), !p->IsLocked());
        if (p->IsLocked()) {
            ++locked;
            EXPECT_TRUE(p->IsVisible());
            EXPECT_EQ(p->GetColor(), JigsawBluePaper::kLockedColour);
            EXPECT_EQ(p->GetPos().x, room.Target(p).x);
        } else {
            EXPECT_FALSE(p->IsVisible());
            const float quarter = p->GetAngle() / 1.5707964f;
            EXPECT_NEAR(quarter, std::round(quarter), 1e-4);
            const aVector2 at{p->GetPos().x - room.GetPos().x, p->GetPos().y - room.GetPos().y};
            EXPECT_TRUE(at.x >= 50 && at.x < 350 && at.y >= 50 && at.y < 250) << at.x << "," << at.y;
        }
    }
    EXPECT_EQ(locked, 2);
    EXPECT_TRUE(room.GetPulse().IsRunning());
    // The cursor image of a piece: its screen piece hung centred.
    const int loose = firstLoose(room);
    take(room, loose);
    EXPECT_EQ(room.GetCursorImage(), piece(room, loose));
    ASSERT_NE(room.GetCursorHotspot(), nullptr);
    EXPECT_EQ(room.GetCursorHotspot()->x, -20.0f);
    EXPECT_EQ(room.GetCursorHotspot()->y, -20.0f);
    room.SetCursorItem(nullptr, nullptr, nullptr);
    inventory().AddItem(room.GetItem(kInventory[loose]));
    // A second entry lays nothing out.
    std::vector<aVector2> before;
    for (int i = 0; i < 4; ++i) before.push_back(piece(room, i)->GetPos());
    room.Enter(nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(piece(room, i)->GetPos().x, before[static_cast<std::size_t>(i)].x);
    // Hints lock the loose pieces in number order, then the paper is complete.
    for (int n = 0; n < 2; ++n) {
        const int next = firstLoose(room);
        hint(room);
        EXPECT_TRUE(piece(room, next)->IsLocked());
        EXPECT_FALSE(inventory().HasItem(kInventory[next]));
    }
    EXPECT_TRUE(room.IsAssembled());
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room.GetItem("ASSEMBLE_COMPLETE")->IsVisible());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(piece(room, i)->GetColor(), 0xFFFFFFFFu);
    // Solve on the assembled paper only counts the solve.
    frame(room, 0, 0);
    watch.record.clear();
    room.Solve();
    frame(room, 0, 0);
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_EQ(watch.record, std::vector<std::string>{});
    expectNoErrorLines();
}

TEST_F(JigsawTest, SolveRemovesTheInventoryPiecesAndCompletes) {
    JigsawBluePaper& room = jigsaw();
    solve(room);
    EXPECT_TRUE(room.IsAssembled());
    EXPECT_EQ(room.GetSolveCount(), 1);
    for (const char* inv : kInventory) EXPECT_FALSE(inventory().HasItem(inv)) << inv;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(piece(room, i)->IsLocked());
        EXPECT_EQ(piece(room, i)->GetAngle(), 0.0f);
        EXPECT_EQ(piece(room, i)->GetPos().y, room.Target(piece(room, i)).y);
    }
    EXPECT_FALSE(solveShown());
}

// Completed by play or by Solve, then a new game in the same run: Solve is offered again.
TEST_F(JigsawTest, ANewGameAfterTheCompletionOffersSolveAgain) {
    for (const bool bySolve : {false, true}) {
        SCOPED_TRACE(bySolve ? "by Solve" : "by play");
        JigsawBluePaper& room = jigsaw();
        if (bySolve) {
            solve(room);
        } else {
            playToTheEnd(room);
        }
        ASSERT_TRUE(room.IsAssembled());
        ASSERT_FALSE(room.GetPropertys().canSolve);
        for (const char* inv : kInventory) hero().carry(room.GetItem(inv));
        restart(room);
        EXPECT_FALSE(room.IsAssembled());
        EXPECT_TRUE(room.GetPropertys().canSolve);
        solve(room);
        EXPECT_TRUE(room.IsAssembled());
        EXPECT_EQ(room.GetSolveCount(), 1);
    }
}

// Counts the room cannot hold, far beyond its pieces or below 0: the room loads at once, keeps its
// defaults (the pieces it has, none locked) and says so once a key.
TEST_F(JigsawTest, HugeCountsLoadInBoundedTimeAndMemory) {
    constexpr int kMax = 2147483647;
    const struct {
        int count, toLock;
        std::size_t pieces;
        int locked;
        const char* logged;
    } cases[] = {
        {kMax, 1, 4, 1, "key 'count' = '2147483647' kept its default 4"},
        {4, kMax, 4, 0, "key 'mPiecesToLock' = '2147483647' kept its default 0"},
        {kMax, kMax, 4, 0, "key 'count' = '2147483647' kept its default 4"},
        {-7, 1, 4, 1, "key 'count' = '-7' kept its default 4"},
        {4, -7, 4, 0, "key 'mPiecesToLock' = '-7' kept its default 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " pieces, " + std::to_string(c.toLock) + " locked");
        log.clear();
        const auto started = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        JigsawBluePaper* made = nullptr;
        {
            alloc_counter::Scope scope;
            made = &jigsaw(Options{c.count, c.toLock});
            bytes = scope.bytes();
        }
        JigsawBluePaper& room = *made;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        if (alloc_counter::available()) {
            EXPECT_LT(bytes, std::size_t{64} << 20);
        }
        EXPECT_EQ(room.GetPieces().size(), c.pieces);
        int locked = 0;
        for (const CSpyItem* p : room.GetPieces()) locked += p->IsLocked() ? 1 : 0;
        EXPECT_EQ(locked, c.locked);
        const auto lines = [&](const std::string& text) {
            int n = 0;
            for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
            return n;
        };
        if (c.logged != nullptr) EXPECT_EQ(lines(c.logged), 1) << log;
        // The room has nine items: no more misses than that are looked up and logged.
        EXPECT_LE(lines("Cannot find item"), 9) << "logged once, not once a piece";
    }
}

TEST_F(JigsawTest, AFreshSaveIsOneByteAndItsLoadLaysTheBoardOutAtTheNextEntry) {
    JigsawBluePaper& room = jigsaw();
    room.Reset();
    const std::vector<uint8_t> fresh = recordOf(room);
    room.Reset();
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    ASSERT_EQ(fresh.size(), base.position() + 1);
    EXPECT_EQ(fresh.back(), 1);
    // Loaded into a room in play, the next entry lays the paper out again.
    restart(room);
    for (const char* inv : kInventory) {
        if (!inventory().HasItem(inv)) inventory().AddItem(room.GetItem(inv));
    }
    ASSERT_TRUE(loadRecord(room, fresh));
    EXPECT_TRUE(room.IsFresh());
    room.Enter(nullptr);
    EXPECT_FALSE(room.IsFresh());
    EXPECT_TRUE(room.GetPulse().IsRunning());
    expectNoErrorLines();
}

TEST_F(JigsawTest, SavedMidPuzzleWithATurnedPieceOnTheCursorAndThePulseRunning) {
    JigsawBluePaper& room = jigsaw();
    const int i = firstLoose(room);
    take(room, i);
    const float angle = piece(room, i)->GetAngle();
    rightClick(room, 500, 400);
    ASSERT_TRUE(room.GetPulse().IsRunning());
    // The cursor item is part of the saved inventory flow, not of the room: it goes back first.
    room.SetCursorItem(nullptr, nullptr, nullptr);
    std::vector<std::string> carried;
    for (const CSpyItem* it : inventory().GetItems()) carried.push_back(it->GetKeyRef().GetItemName());
    carried.push_back(kInventory[i]);
    inventory().Clear();
    watch.watched.clear();
    JigsawBluePaper& loaded = expectSaveRoundTrip<JigsawBluePaper>();
    for (const std::string& n : carried) inventory().AddItem(loaded.GetItemManager().FindItem(n));
    EXPECT_FALSE(loaded.IsFresh());
    EXPECT_TRUE(loaded.GetPulse().IsRunning());
    EXPECT_EQ(loaded.GetPulse().GetItems().size(), 1u);
    EXPECT_EQ(loaded.GetPairs().GetScreenItem(kPieces[i]), loaded.GetItem(kPieces[i]));
    EXPECT_NEAR(loaded.GetItem(kPieces[i])->GetAngle(), angle + 1.5707964f, 1e-5);
    // Play goes on to the win.
    place(loaded);
    loaded.Enter(nullptr);
    watchSounds(loaded);
    playToTheEnd(loaded);
    EXPECT_TRUE(loaded.IsAssembled());
    expectNoErrorLines();
}

// Without the pairs the paper cannot be played: the room says so once, a carried scrap laid on its
// place locks nothing, no hint or Solve is offered, a Solve that comes all the same does nothing,
// and pieces all locked at the first entry do not complete it.
// Pairs left out, emptied or short of a piece: the paper cannot be played, told in one line.
TEST_F(JigsawTest, WithoutThePairsOfEveryPieceThePaperCannotBePlayed) {
    const std::string head = "JigsawBluePaper. Room 'Jigsaw', ";
    const std::string tail = ": the room cannot be played";
    const struct {
        std::optional<std::string> pairs;
        std::string line;
    } cases[] = {
        {std::nullopt, head + "no section [ScreenInventaryPair]" + tail},
        {"", head + "section [ScreenInventaryPair] has no keys" + tail},
        {"P1 = INV1\nP2 = INV2\nP4 = INV4\n", head + "section [ScreenInventaryPair] has no key 'P03'" + tail},
        {"P1 = INV1\nP2 = INV2\nP03 =\nP4 = INV4\n",
         head + "section [ScreenInventaryPair] has no value for key 'P03'" + tail},
        {"P1 = INV1\nP2 = INV2\nP03 = TORN_9\nP4 = INV4\n",
         head + "section [ScreenInventaryPair] key 'P03' = 'TORN_9' names no item" + tail},
    };
    for (const auto& c : cases) {
        for (const int toLock : {1, 4}) {
            SCOPED_TRACE(c.line + ", locked " + std::to_string(toLock));
            log.clear();
            Options o;
            o.toLock = toLock;
            o.pairs = c.pairs;
            JigsawBluePaper& room = jigsaw(o);
            EXPECT_FALSE(room.GetPropertys().canSolve);
            EXPECT_FALSE(room.IsHintAvailable());
            const int loose = firstLoose(room);
            if (loose >= 0) {
                take(room, loose);
                dropAt(room, loose, 0, 0);
                EXPECT_FALSE(piece(room, loose)->IsLocked());
                room.SetCursorItem(nullptr, nullptr, nullptr);
            }
            room.ShowHint();
            room.Solve();
            for (int f = 0; f < 10; ++f) frame(room, 0, 0);
            EXPECT_FALSE(room.IsAssembled());
            EXPECT_FALSE(room.GetItem("ASSEMBLE_COMPLETE")->IsVisible());
            EXPECT_EQ(room.GetSolveCount(), 0);
            EXPECT_EQ(countIn(log, c.line), 1u) << log;
            EXPECT_EQ(countIn(log, "Room 'Jigsaw', "), 1u) << log;
            EXPECT_EQ(log.find("faild init"), std::string::npos) << log;
        }
    }
}

// A prefix of none of the room's items is told and the paper played on the shipped pieces' prefix
// (of which this paper has none).
TEST_F(JigsawTest, APrefixOfNoItemIsToldAndPlaysOnTheShippedOne) {
    Options o;
    o.prefix = "ZZ";
    jigsaw(o);
    EXPECT_EQ(countIn(log, "JigsawBluePaper. Room 'Jigsaw', section [OPTIONS] key 'prefix' = 'ZZ' names no item "
                           "starting so: the room plays without it"),
              1u)
        << log;
}

TEST_F(JigsawTest, FaultsOfTheDataAndOfTheSaveEndInANeutralResult) {
    {
        SCOPED_TRACE("a room 90 pixels high: the loose pieces at half its height");
        JigsawBluePaper& room = jigsaw(Options{4, 1, true, 90});
        for (int i = 0; i < 4; ++i) {
            if (!piece(room, i)->IsLocked()) {
                EXPECT_EQ(piece(room, i)->GetPos().y - room.GetPos().y, 45.0f);
            }
        }
    }
    {
        SCOPED_TRACE("a count past the pieces the room has keeps them all, said once; a padded name is no miss");
        log.clear();
        JigsawBluePaper& room = jigsaw(Options{5, 1});
        EXPECT_EQ(room.GetPieces().size(), 4u);
        EXPECT_NE(log.find("key 'count' = '5' kept its default 4"), std::string::npos) << log;
        EXPECT_EQ(log.find("Cannot find item"), std::string::npos) << log;
    }
    {
        SCOPED_TRACE("every piece locked at the start completes at that entry");
        JigsawBluePaper& room = jigsaw(Options{4, 4});
        EXPECT_TRUE(room.IsAssembled());
        EXPECT_FALSE(solveShown());
        EXPECT_TRUE(room.GetItem("ASSEMBLE_COMPLETE")->IsVisible());
        for (const char* inv : kInventory) EXPECT_FALSE(inventory().HasItem(inv)) << inv;
    }
    {
        SCOPED_TRACE("one seed locks the same pieces in two runs");
        std::vector<bool> first, second;
        JigsawBluePaper& room = jigsaw(Options{4, 2});
        for (int i = 0; i < 4; ++i) first.push_back(piece(room, i)->IsLocked());
        JigsawBluePaper& again = jigsaw(Options{4, 2});
        for (int i = 0; i < 4; ++i) second.push_back(piece(again, i)->IsLocked());
        EXPECT_EQ(first, second);
    }
    {
        SCOPED_TRACE("no completion item: the paper completes all the same");
        JigsawBluePaper& room = jigsaw(Options{4, 1, false});
        for (int n = 0; n < 3; ++n) hint(room);
        EXPECT_TRUE(room.IsAssembled());
        EXPECT_FALSE(solveShown());
    }
    {
        SCOPED_TRACE("a pulse naming an item that is no piece, and a cut block, are refused");
        JigsawBluePaper& room = jigsaw();
        const std::vector<uint8_t> good = recordOf(room);
        std::vector<uint8_t> cut(good.begin(), good.end() - 1);
        // Every reference to "P1" in the room's block turned into "P9", which the room does not have.
        SaveLoadSystem system;
        aPayloadWriter base;
        room.CRoomBase::SaveSelf(system, base);
        std::vector<uint8_t> renamed = good;
        for (std::size_t k = base.position(); k + 2 < renamed.size(); ++k) {
            if (renamed[k] == 'P' && renamed[k + 1] == '1' && renamed[k + 2] == 0) renamed[k + 1] = '9';
        }
        for (const auto* bytes : {&cut, &renamed}) {
            log.clear();
            EXPECT_TRUE(loadRecord(room, *bytes));
            EXPECT_NE(log.find("JigsawBluePaper::LoadSelf(). Room 'Jigsaw', bad save block"), std::string::npos) << log;
            EXPECT_TRUE(room.IsFresh());  // reset
        }
    }
}

TEST_F(JigsawTest, FramesWhileThePulseRunsAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    JigsawBluePaper& room = jigsaw();
    frame(room, 0, 0);
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) frame(room, 0, 0, false, 0.0002f);
    EXPECT_EQ(scope.count(), 0u);
}

// ---- the gallery's paper: eight pieces, two in place at the first entry, the scraps from the hub

class JigsawGalleryTest : public GalleryPuzzleTest {
protected:
    static std::string scrap(int n) { return "TORN_" + std::to_string(n); }
    static std::string pieceName(int n) { return n == 8 ? "PIECE_08" : "PIECE_" + std::to_string(n); }
    // The hub's scraps (made again when a rebuild took them), all carried.
    void carryScraps() {
        if (rooms.GetRooms().count("PuzzleGallery") == 0) {
            std::string objects, items;
            for (int n = 1; n <= 8; ++n) {
                objects += boxes({{("torn_" + std::to_string(n)).c_str(), 10 + 30 * n, 250, 20, 20}});
                items += "[" + scrap(n) + "]\nObject = torn_" + std::to_string(n) + "\nIsQuestItem = Inventory\n";
            }
            writePlayRoom("PuzzleGallery", objects, items);
            initRoom<CRoomBase>("PuzzleGallery").Reset();
        }
        CRoomBase& hub = *rooms.GetRoom("PuzzleGallery");
        for (int n = 1; n <= 8; ++n) {
            if (!carried(scrap(n))) hero().carry(hub.GetItem(scrap(n)));
        }
    }
    JigsawBluePaper& gallery() {
        game.personage(kHero, true);
        globals();
        carryScraps();
        a_srand(5);
        JigsawBluePaper& room = openGallery<JigsawBluePaper>("JigsawBluePaper");
        return room;
    }
    // A new start of the room: the scraps carried again, the paper laid out anew.
    // The investigation shows the solve button of the room it enters when the room offers Solve.
    void again(JigsawBluePaper& room) {
        carryScraps();
        restart(room);
        ui.panel.pSolveBtnPanel->SetVisible(room.GetPropertys().canSolve);
        EXPECT_TRUE(solveShown()) << "a new game offers Solve again";
    }
    int lockedCount(JigsawBluePaper& room) {
        int n = 0;
        for (int i = 1; i <= 8; ++i) n += room.GetItem(pieceName(i))->IsLocked() ? 1 : 0;
        return n;
    }
    void rightClick(JigsawBluePaper& room, int x, int y) {
        source.next.buttons[1] = 0x80;
        frame(room, x, y);
        source.next.buttons[1] = 0;
        frame(room, x, y, false, 0.0f);
    }
    // The player's click on the scrap's icon in the inventory's strip (laid out in the panel's
    // area): the strip gives the item under the click to the room's mouse, as the investigation
    // hands it over.
    void takeFromStrip(JigsawBluePaper& room, int n) {
        CInventory& strip = inventory();
        strip.SetArea(rect(190, 710, 660, 50));
        strip.Layout();
        const CSpyItem* icon = strip.GetItem(scrap(n));
        ASSERT_NE(icon, nullptr) << scrap(n) << " is not in the strip";
        const int x = static_cast<int>(icon->GetPos().x) + icon->GetRoundedWidth() / 2;
        const int y = static_cast<int>(icon->GetPos().y) + icon->GetRoundedHeight() / 2;
        CSpyItem* taken = strip.TakeItemAt(x, y);
        ASSERT_EQ(taken, icon) << "the click on the icon at " << x << "," << y;
        room.SetCursorItem(taken, nullptr, nullptr);
        frame(room, x, y);
    }
    // The held scrap put back by a click on the strip, as the investigation takes it there.
    void putOnStrip(JigsawBluePaper& room) {
        CInventory& strip = inventory();
        const aRect& area = strip.GetArea();
        const int x = area.x + area.width - 10, y = area.y + area.height / 2;
        frame(room, x, y);
        ASSERT_TRUE(strip.InsertItem(x, y, room.GetCursorItem()));
        room.SetCursorItem(nullptr, nullptr, nullptr);
    }
    // Each loose piece taken from the strip, turned upright and laid on its place.
    void play(JigsawBluePaper& room) {
        for (int n = 1; n <= 8 && !HasFatalFailure(); ++n) {
            CSpyItem* piece = room.GetItem(pieceName(n));
            if (piece->IsLocked()) continue;
            SCOPED_TRACE(pieceName(n));
            takeFromStrip(room, n);
            if (HasFatalFailure()) return;
            ASSERT_EQ(room.GetCursorImage(), piece);
            const aVector2 t = room.Target(piece);
            const int x = static_cast<int>(t.x) + piece->GetRoundedWidth() / 2;
            const int y = static_cast<int>(t.y) + piece->GetRoundedHeight() / 2;
            const int turns = static_cast<int>(std::lround(piece->GetAngle() / 1.5707964f)) & 3;
            for (int k = 0; k < (4 - turns) % 4; ++k) rightClick(room, x, y);
            frame(room, x, y);
            click(room, x, y);
            EXPECT_TRUE(piece->IsLocked());
        }
    }
};

TEST_F(JigsawGalleryTest, ThePaperIsFinishedByPlayByHintsAndBySolve) {
    JigsawBluePaper& room = gallery();
    ASSERT_EQ(room.GetPieces().size(), 8u);
    EXPECT_EQ(room.GetPieces()[7], room.GetItem("PIECE_08"));
    EXPECT_EQ(lockedCount(room), 2);
    EXPECT_EQ(inventory().GetItems().size(), 6u);
    play(room);
    EXPECT_TRUE(room.IsAssembled());
    EXPECT_TRUE(room.GetItem("ASSEMBLE_COMPLETE")->IsVisible());
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(inventory().GetItems().size(), 0u);
    expectNoErrorLines();

    again(room);
    EXPECT_EQ(lockedCount(room), 2);
    for (int n = 0; n < 6; ++n) hint(room);
    EXPECT_TRUE(room.IsAssembled());
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_EQ(inventory().GetItems().size(), 0u);
    expectNoErrorLines();

    again(room);
    solve(room);
    EXPECT_TRUE(room.IsAssembled());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();
}

TEST_F(JigsawGalleryTest, ASaveMidPuzzleComesBackAndPlayGoesOnToTheWin) {
    JigsawBluePaper& room = gallery();
    // The last loose piece on the cursor, turned a quarter; a hint locks another one and its pulse
    // runs. The piece is put back on the strip by a click there before the save.
    int last = 0;
    for (int n = 1; n <= 8; ++n) last = room.GetItem(pieceName(n))->IsLocked() ? last : n;
    ASSERT_GT(last, 0);
    takeFromStrip(room, last);
    ASSERT_EQ(room.GetCursorImage(), room.GetItem(pieceName(last)));
    rightClick(room, 500, 400);
    hint(room);
    ASSERT_FALSE(room.GetItem(pieceName(last))->IsLocked());
    ASSERT_TRUE(room.GetPulse().IsRunning());
    const float angle = room.GetItem(pieceName(last))->GetAngle();
    putOnStrip(room);
    ASSERT_TRUE(carried(scrap(last)));

    // The round trip with the hub built again before the load, as the game has every room.
    std::vector<std::string> names;
    for (const CSpyItem* it : inventory().GetItems()) names.push_back(it->GetKeyRef().GetItemName());
    inventory().Clear();
    watch.watched.clear();
    const std::vector<uint8_t> first = saveGame();
    // The hub, whose scraps the pairs name, is there when the paper loads.
    JigsawBluePaper& loaded = rebuild<JigsawBluePaper>([this] { carryScraps(); });
    carryScraps();
    inventory().Clear();
    EXPECT_TRUE(loadGame(first)) << log;
    EXPECT_EQ(saveGame(), first) << "a loaded game saves the same bytes";
    for (const std::string& n : names) inventory().AddItem(rooms.GetRoom("PuzzleGallery")->GetItem(n));

    EXPECT_FALSE(loaded.IsFresh());
    EXPECT_TRUE(loaded.GetPulse().IsRunning());
    EXPECT_EQ(loaded.GetPulse().GetItems().size(), 2u);  // the first entry's two pieces; a hint does not pulse
    CSpyItem* piece = loaded.GetItem(pieceName(last));
    EXPECT_EQ(piece->GetAngle(), angle);
    EXPECT_EQ(loaded.GetPairs().GetScreenItem(pieceName(last)), piece);
    EXPECT_EQ(loaded.GetPairs().GetInventoryItem(scrap(last)), rooms.GetRoom("PuzzleGallery")->GetItem(scrap(last)));
    loaded.Enter(nullptr);
    play(loaded);
    EXPECT_TRUE(loaded.IsAssembled());
    expectNoErrorLines();
}

}  // namespace
