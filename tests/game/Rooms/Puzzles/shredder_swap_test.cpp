// The shredded-strip swap: layout, selection and swaps, the sliding moves, locking and the win,
// hints, Solve, saves and the gallery's room.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Personages/CInventory.h"
#include "Rooms/Puzzles/ShredderSwap.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

// Room name used for the room's folder, for the "Shredder:Sn" item keys given to the hero's
// script, and inside every expected log line below.
constexpr const char* kRoom = "Shredder";
// Strip i is 20×60 at x = 40 + 20·(i−1), y = 40, so four strips cover x 40 to 120, and a click at
// the strip's position plus (10, 30) lands in its middle.
constexpr int kStripW = 20, kStripH = 60, kStripX = 40, kStripY = 40;

// Default room: four strips, speed 100 and dspeed 20, WIN as the win item, and correctly spelt
// pairs. Tests change single fields, and Setup{n} or Setup{n, options} set the leading members.
struct ShredderSetup {
    int strips = 4;
    std::string options = "speed = 100\ndspeed = 20\nwinitem = WIN\n";
    bool pairs = true;  // the [ScreenInventaryPair] section
    // Takes effect only while pairs is true, because the pair lines are written only then.
    bool misspeltPairs = false;  // its strips' names misspelt
};

class ShredderTest : public PuzzleTest {
protected:
    using Setup = ShredderSetup;

    // Strips S1 ... Sn side by side from (40, 40), each paired with its inventory item In; "count"
    // is the number of strips unless given.
    ShredderSwap& shredder(const Setup& s = Setup{}, const std::string& count = "") {
        watch = SoundWatch{};  // the sounds of a room made before go with it
        rooms.ClearRooms();
        // The count is taken as text so that tests can pass values no int holds, such as
        // "2147483647". The pair section header goes last, so the "Sn = In" lines appended in the
        // loop belong to it.
        std::string ini = "[Room]\nClass = ShredderSwap\n[OPTIONS]\ncount = " + (count.empty() ? std::to_string(s.strips) : count) + "\nprefix = S\n" +
                          s.options + (s.pairs ? "[ScreenInventaryPair]\n" : "");
        // WIN sits apart from the strips and starts hidden, so its visibility afterwards shows
        // whether the room reached its win.
        std::string objects = boxes({{"WIN", 0, 250, 10, 10}});
        std::string items = "[WIN]\nObject = WIN\nVisible = 0\n";
        // With strips = 0 the loop writes nothing, which leaves a room with no strips and no
        // pairs.
        for (int i = 1; i <= s.strips; ++i) {
            const std::string n = std::to_string(i);
            if (s.pairs) ini += (s.misspeltPairs ? misspelt("S" + n) : "S" + n) + " = I" + n + "\n";
            objects += "[S" + n + "]\nClass = image\nImage = strip\nX = " + std::to_string(kStripX + kStripW * (i - 1)) +
                       "\nY = " + std::to_string(kStripY) + "\n";
            // Every inventory item shares one box at (300, 250), away from the strips, so it never
            // catches a strip click.
            objects += boxes({{("I" + n).c_str(), 300, 250, 10, 10}});
            // Each strip gets an item record, and each In is a hidden quest item of the inventory
            // kind, which the entry tests carry and expect the room to take.
            items += "[S" + n + "]\nObject = S" + n + "\n[I" + n + "]\nObject = I" + n + "\nIsQuestItem = Inventory\nVisible = 0\n";
        }
        writePuzzleRoom(kRoom, ini, objects, items);
        const std::string pictures = root + "_Locations/Puzzles/" + kRoom + "/Images/";
        picture(pictures + "strip.png", kStripW, kStripH);
        writeText(pictures + "_images.list", "background.png 8888 8888\nstrip.png 8888 8888\n");
        // Runs after every file of the room is written and before addPuzzle builds the room from
        // them.
        file_forgetDiskCache();
        sounds(kRoom, {"piece_choose", "piece_start_move", "piece_end_move"});
        panel();
        // The strips take clicks through their records in the personage's script.
        for (int i = 1; i <= s.strips; ++i) game.personage(kHero, true).item(std::string(kRoom) + ":S" + std::to_string(i)).useTo({"ONESELF"});
        ShredderSwap& room = addPuzzle<ShredderSwap>(kRoom);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        // Sounds are watched under short names, so the record holds entries such as "start choose"
        // or "start end".
        watch.add("choose", room.GetSound("piece_choose"));
        watch.add("start", room.GetSound("piece_start_move"));
        watch.add("end", room.GetSound("piece_end_move"));
        return room;
    }
    // Clicks the strip's current middle, so it follows a strip wherever earlier swaps have put it.
    void clickStrip(ShredderSwap& room, const CSpyItem* strip) {
        const aVector2 p = strip->GetPos();
        click(room, static_cast<int>(p.x) + kStripW / 2, static_cast<int>(p.y) + kStripH / 2);
    }
    // Exact float comparison is used, which relies on moves ending exactly on their target, as the
    // speed test checks.
    static bool home(const ShredderSwap& room, const CSpyItem* strip) {
        const aVector2 h = room.Home(strip);
        return strip->GetPos().x == h.x && strip->GetPos().y == h.y;
    }
    // Two strips that are neither locked nor moving.
    static std::pair<CSpyItem*, CSpyItem*> twoFree(const ShredderSwap& room) {
        std::pair<CSpyItem*, CSpyItem*> two{nullptr, nullptr};
        for (CSpyItem* s : room.GetStrips()) {
            if (s->IsDisabled()) continue;
            (two.first == nullptr ? two.first : two.second) = s;
            if (two.second != nullptr) break;
        }
        return two;
    }
    // Swaps each wrong strip with the strip on its home until every strip is locked.
    void playToTheEnd(ShredderSwap& room) {
        for (int guard = 0; guard < 20 && !room.IsSolved(); ++guard) {
            for (CSpyItem* p : room.GetStrips()) {
                if (p->IsDisabled()) continue;
                CSpyItem* q = nullptr;
                for (CSpyItem* s : room.GetStrips()) {
                    // All strips share one y, so the x of p's home alone identifies the strip that
                    // occupies it; should two match, the last one wins.
                    if (s->GetPos().x == room.Home(p).x) q = s;
                }
                ASSERT_NE(q, nullptr);
                clickStrip(room, p);
                clickStrip(room, q);
                // Waits until both halves of the swap have arrived, so the next pass sees settled
                // positions and locks.
                ASSERT_TRUE(until(room, [&] { return room.GetMoves().empty(); }));
                break;
            }
        }
        ASSERT_TRUE(room.IsSolved());
    }
};

TEST_F(ShredderTest, TheFirstEntryShufflesTakesTheStripsFromTheInventoryAndReentryKeepsThem) {
    ShredderSwap& room = shredder();
    // Carried before the restart, so the first entry's shuffle finds the items in the inventory
    // and can take them out.
    for (int i = 1; i <= 4; ++i) hero().carry(room.GetItem("I" + std::to_string(i)));
    restart(room);
    CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(inventory.HasItem("I" + std::to_string(i)));
    EXPECT_EQ(room.GetPairs().GetInventoryItem("I1"), room.GetItem("I1")) << "the item as it was carried";
    EXPECT_EQ(room.GetPairs().GetScreenItem("S1"), room.GetItem("S1"));
    std::vector<float> xs;
    const auto& strips = room.GetStrips();
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const CSpyItem* s = strips[i];
        EXPECT_TRUE(s->IsVisible());
        EXPECT_EQ(s->GetPos().y, room.Home(s).y);
        // No strip but perhaps the last at its own place, and only such a strip locked.
        if (i + 1 < strips.size()) {
            EXPECT_FALSE(home(room, s));
        }
        EXPECT_EQ(s->IsDisabled(), home(room, s));
        xs.push_back(s->GetPos().x);
    }
    // Leaving and entering again keeps every x, which shows the shuffle happens on the first entry
    // only.
    room.Leave();
    room.Enter(nullptr);
    for (std::size_t i = 0; i < strips.size(); ++i) EXPECT_EQ(strips[i]->GetPos().x, xs[i]) << "no new shuffle";
}

// Without the pairs the room says so once and the strips are played all the same; the items carried
// stay in the inventory.
TEST_F(ShredderTest, WithoutThePairsTheStripsPlayAndTheCarriedItemsStay) {
    log.clear();
    Setup setup;
    setup.pairs = false;
    ShredderSwap& room = shredder(setup);
    for (int i = 1; i <= 4; ++i) hero().carry(room.GetItem("I" + std::to_string(i)));
    restart(room);
    CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
    // With no pair section nothing is matched to the items, so each carried item stays in the
    // inventory.
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(inventory.HasItem("I" + std::to_string(i)));
    ASSERT_EQ(room.GetStrips().size(), 4u);
    for (const CSpyItem* strip : room.GetStrips()) EXPECT_TRUE(strip->IsVisible());
    playToTheEnd(room);
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(countIn(log, "ShredderSwap. Room 'Shredder', no section [ScreenInventaryPair]: the room plays on its defaults"), 1u)
        << log;
    EXPECT_EQ(log.find("faild init"), std::string::npos) << log;
}

// Pairs whose strip names are misspelt pair no strip: each strip says so once and is played all the
// same, its carried item staying carried.
TEST_F(ShredderTest, AStripThePairsDoNotNameIsSaidAndPlaysWithoutItsShred) {
    // Both spellings run in one test, with the log, rooms and inventory cleared between them. When
    // misspelt, every key misses, so each of the four strips logs once and its item stays carried.
    for (const bool misspelt : {false, true}) {
        SCOPED_TRACE(misspelt ? "misspelt" : "as written");
        log.clear();
        Setup setup;
        setup.misspeltPairs = misspelt;
        ShredderSwap& room = shredder(setup);
        for (int i = 1; i <= 4; ++i) hero().carry(room.GetItem("I" + std::to_string(i)));
        restart(room);
        CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
        for (int i = 1; i <= 4; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(inventory.HasItem("I" + n), misspelt);
            EXPECT_EQ(countIn(log, "ShredderSwap. Room 'Shredder', section [ScreenInventaryPair] has no key 'S" + n +
                                       "': the strip is played without its shred"),
                      misspelt ? 1u : 0u)
                << log;
        }
        ASSERT_EQ(room.GetStrips().size(), 4u);
        playToTheEnd(room);
        EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
        EXPECT_EQ(countIn(log, "has no key"), misspelt ? 4u : 0u) << log;
        // Clearing the rooms and the inventory lets the second pass start from an empty inventory
        // and a fresh room.
        rooms.ClearRooms();
        inventory.Clear();
    }
}

TEST_F(ShredderTest, ClicksSelectDeselectAndSwap) {
    ShredderSwap& room = shredder();
    auto [a, b] = twoFree(room);
    ASSERT_NE(b, nullptr);
    clickStrip(room, a);
    EXPECT_EQ(room.GetSelected(), a);
    EXPECT_TRUE(a->IsHighlight());
    clickStrip(room, a);
    EXPECT_EQ(room.GetSelected(), nullptr);
    EXPECT_FALSE(a->IsHighlight());
    // Selecting and deselecting each play the choose sound, which makes two starts.
    EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "start choose"), 2);
    watch.record.clear();
    const aVector2 pa = a->GetPos(), pb = b->GetPos();
    clickStrip(room, a);
    clickStrip(room, b);
    EXPECT_EQ(room.GetSelected(), nullptr);
    EXPECT_FALSE(a->IsHighlight());
    // A swap queues two moves. The second-clicked strip b moves first, towards a's old x, while a
    // moves to b's.
    ASSERT_EQ(room.GetMoves().size(), 2u);
    EXPECT_EQ(room.GetMoves().front()->strip, b) << "the clicked strip first";
    EXPECT_EQ(room.GetMoves().front()->targetX, pa.x);
    const CSpyItemManager& items = room.GetItemManager();
    // Both swapped strips are raised to the top of the draw order, a last and b just below it.
    EXPECT_EQ(items.GetItemAt(items.GetItemCount() - 1), a);
    EXPECT_EQ(items.GetItemAt(items.GetItemCount() - 2), b);
    EXPECT_NE(std::find(watch.record.begin(), watch.record.end(), "start start"), watch.record.end());
    // A moving strip takes no click.
    clickStrip(room, b);
    EXPECT_EQ(room.GetSelected(), nullptr);
    ASSERT_TRUE(until(room, [&] { return room.GetMoves().empty(); }));
    // After the moves the two x values are exchanged, and the pair of arrivals plays one end
    // sound.
    EXPECT_EQ(a->GetPos().x, pb.x);
    EXPECT_EQ(b->GetPos().x, pa.x);
    EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "start end"), 1);
}

TEST_F(ShredderTest, ALockedStripTakesNoClick) {
    ShredderSwap& room = shredder();
    // A hint swaps a strip home, where it locks on arrival.
    hint(room);
    ASSERT_TRUE(until(room, [&] { return room.GetMoves().empty(); }));
    std::vector<CSpyItem*> locked;
    for (CSpyItem* s : room.GetStrips()) {
        if (s->IsDisabled()) locked.push_back(s);
    }
    // A hint moves a strip home, so at least one strip is locked while the sheet is not yet
    // solved.
    ASSERT_FALSE(locked.empty());
    ASSERT_FALSE(room.IsSolved());
    watch.record.clear();
    for (CSpyItem* s : locked) {
        clickStrip(room, s);
        EXPECT_EQ(room.GetSelected(), nullptr);
        EXPECT_FALSE(s->IsHighlight());
    }
    EXPECT_TRUE(watch.record.empty()) << "no choose sound";
}

TEST_F(ShredderTest, MovesSpeedUpOncePerFrameAndStopExactlyAtTheTarget) {
    ShredderSwap& room = shredder();
    auto [a, b] = twoFree(room);
    ASSERT_NE(b, nullptr);
    const aVector2 from = b->GetPos(), to = a->GetPos();
    clickStrip(room, a);
    clickStrip(room, b);  // b moves first, towards a; the click's release frame (dt 0) speeds it up once
    // dir turns each step into a positive distance whichever way b travels.
    const float dir = to.x > from.x ? 1.0f : -1.0f;
    float x = b->GetPos().x;
    std::vector<float> steps;
    for (int f = 0; f < 3; ++f) {
        frame(room, 0, 0, false, 0.01f);
        steps.push_back((b->GetPos().x - x) * dir);
        x = b->GetPos().x;
        EXPECT_EQ(b->GetPos().y, from.y);
    }
    // Speed 100 grows by dspeed 20 to 120 in the release frame, which has dt 0 and so moves
    // nothing. Each 0.01 s frame then moves speed × 0.01 before adding 20: 1.2, then 1.4, then 1.6
    // pixels.
    EXPECT_NEAR(steps[0], 1.2f, 1e-3);
    EXPECT_NEAR(steps[1], 1.4f, 1e-3);
    EXPECT_NEAR(steps[2], 1.6f, 1e-3);
    // A 10 s frame would carry the strip far past its target; it still ends exactly on to.x and
    // the move is dropped.
    frame(room, 0, 0, false, 10.0f);
    EXPECT_EQ(b->GetPos().x, to.x);
    EXPECT_TRUE(room.GetMoves().empty());
}

TEST_F(ShredderTest, ArrivalsLockAndTheLastArrivalWins) {
    ShredderSwap& room = shredder();
    playToTheEnd(room);
    for (const CSpyItem* s : room.GetStrips()) {
        EXPECT_TRUE(home(room, s));
        EXPECT_TRUE(s->IsDisabled());
        // Every locked strip carries the colour 0xFFC0C0C0.
        EXPECT_EQ(s->GetColor(), 0xFFC0C0C0u);
    }
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_EQ(room.GetSolveCount(), 0);
    expectNoErrorLines();
}

TEST_F(ShredderTest, AHintSwapsAWrongStripHomeOrIsGivenBack) {
    {
        SCOPED_TRACE("two strips: one swap, then nothing left to swap while both move");
        // With two strips the shuffle must swap them, so each strip stands on the other's home, as
        // the next assertion confirms.
        ShredderSwap& room = shredder(Setup{2});
        ui.panel.SetHintsCount(10);
        CSpyItem* first = room.GetStrips()[0];
        CSpyItem* second = room.GetStrips()[1];
        ASSERT_EQ(second->GetPos().x, room.Home(first).x);
        hint(room);
        ASSERT_EQ(room.GetMoves().size(), 2u);
        EXPECT_EQ(room.GetMoves().front()->strip, first) << "the first wrong strip, to its home";
        EXPECT_EQ(room.GetMoves().front()->targetX, room.Home(first).x);
        EXPECT_EQ(ui.panel.GetHintsCount(), 9);
        // Both strips are already moving, so this hint finds nothing to swap and the panel gets
        // its hint back. The counter still counts both hints.
        hint(room);
        EXPECT_EQ(ui.panel.GetHintsCount(), 9) << "given back";
        EXPECT_EQ(room.GetHintCounter(), 2);
        ASSERT_TRUE(until(room, [&] { return room.GetMoves().empty(); }));
        EXPECT_TRUE(room.IsSolved());
    }
    {
        SCOPED_TRACE("hints alone finish the sheet; the counter is saved");
        // Six strips are finished by hints alone. The hint counter is then carried through a
        // record into a rebuilt room.
        ShredderSwap& room = shredder(Setup{6});
        ui.panel.SetHintsCount(50);
        for (int guard = 0; guard < 20 && !room.IsSolved(); ++guard) {
            hint(room);
            ASSERT_TRUE(until(room, [&] { return room.GetMoves().empty(); }));
        }
        EXPECT_TRUE(room.IsSolved());
        const std::vector<uint8_t> record = recordOf(room);
        const int32_t counter = room.GetHintCounter();
        ShredderSwap& loaded = rebuild<ShredderSwap>();
        EXPECT_TRUE(loadRecord(loaded, record));
        EXPECT_EQ(loaded.GetHintCounter(), counter);
        expectNoErrorLines();
    }
}

TEST_F(ShredderTest, SolvePutsEveryStripHomeAndCountsOnce) {
    ShredderSwap& room = shredder();
    auto [a, b] = twoFree(room);
    clickStrip(room, a);
    clickStrip(room, b);
    // Solve is pressed while a swap is still in flight, and it counts exactly once.
    solve(room);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(room.GetSolveCount(), 1);
    // Twenty more frames leave every strip at home, so the interrupted moves do not go on after
    // the solve.
    for (int f = 0; f < 20; ++f) frame(room, 0, 0);
    for (const CSpyItem* s : room.GetStrips()) EXPECT_TRUE(home(room, s)) << "moves stop once solved";
    EXPECT_FALSE(solveShown());
}

TEST_F(ShredderTest, SavesMidSwapWithASelectionGoOnToTheWin) {
    ShredderSwap& room = shredder(Setup{6});
    CSpyItem* strips[4] = {};
    int n = 0;
    for (CSpyItem* s : room.GetStrips()) {
        // Picks the first four unlocked strips: two to swap and one to leave selected.
        if (!s->IsDisabled() && n < 4) strips[n++] = s;
    }
    ASSERT_EQ(n, 4);
    clickStrip(room, strips[0]);
    clickStrip(room, strips[1]);
    // One 0.02 s frame puts the swap midway before a third strip is selected.
    frame(room, 0, 0, false, 0.02f);
    clickStrip(room, strips[2]);
    ASSERT_EQ(room.GetMoves().size(), 2u);
    ASSERT_NE(room.GetSelected(), nullptr);
    const std::string selected = strips[2]->GetKeyRef().GetItemName();
    // Resets the sound watch before the round trip, since the saved room's sounds go with it.
    watch = SoundWatch{};
    ShredderSwap& loaded = expectSaveRoundTrip<ShredderSwap>();
    ASSERT_EQ(loaded.GetMoves().size(), 2u);
    ASSERT_NE(loaded.GetSelected(), nullptr);
    // The selection survives by item name, since the loaded room holds its own strip objects.
    EXPECT_EQ(loaded.GetSelected()->GetKeyRef().GetItemName(), selected);
    const CSpyItemManager& items = loaded.GetItemManager();
    EXPECT_EQ(items.GetItemAt(items.GetItemCount() - 1), loaded.GetMoves().back()->strip) << "moving strips on top";
    // The loaded room is entered before its pending moves are run to their end.
    loaded.Enter(nullptr);
    ASSERT_TRUE(until(loaded, [&] { return loaded.GetMoves().empty(); }));
    playToTheEnd(loaded);
    EXPECT_TRUE(loaded.GetItem("WIN")->IsVisible());
}

// Data the room's description leaves unchecked, one case a row.
TEST_F(ShredderTest, BadDataGivesANeutralResult) {
    {
        SCOPED_TRACE("no strips: solved by the first check, win shown");
        // Zero strips gives a room that counts as solved at once and shows WIN.
        ShredderSwap& room = shredder(Setup{0});
        EXPECT_TRUE(room.IsSolved());
        EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    }
    {
        SCOPED_TRACE("no win item");
        // Without a winitem line, playing through still solves the room.
        ShredderSwap& room = shredder(Setup{4, "speed = 100\ndspeed = 20\n"});
        playToTheEnd(room);
        EXPECT_TRUE(room.IsSolved());
    }
    // Speeds the room cannot move by keep their defaults (120 and 12 pixels a second), with a line.
    for (const char* speeds : {"", "speed = -50\ndspeed = -5\n", "speed = 0\ndspeed = nan\n", "speed = abc\n"}) {
        SCOPED_TRACE(std::string("speed and step: ") + speeds);
        log.clear();
        ShredderSwap& room = shredder(Setup{4, std::string(speeds) + "winitem = WIN\n"});
        EXPECT_EQ(log.find("key 'speed' = ") != std::string::npos, *speeds != '\0') << log;
        auto [a, b] = twoFree(room);
        const float target = b->GetPos().x;
        clickStrip(room, a);
        clickStrip(room, b);
        // 120 pixels a second, a step of 12 added each frame since.
        EXPECT_GE(room.GetMoves().front()->speed, 120);
        EXPECT_LE(room.GetMoves().front()->speed, 132);
        // Up to 400 frames of 0.25 s each, enough for the slower default speed to finish.
        ASSERT_TRUE(until(room, [&] { return room.GetMoves().empty(); }, 400, 0.25f));
        EXPECT_EQ(a->GetPos().x, target);
    }
}

// A strip count beyond the room's items is cut to the strips it has (logged once) and the room
// loads at once and plays to its end.
TEST_F(ShredderTest, ACountBeyondTheStripsIsCutToThem) {
    // Both counts exceed the four strips written, so the room keeps four. Its log line names the
    // default 4 exactly once, and no lookup for a fifth strip ever fails.
    for (const char* count : {"2147483647", "100000"}) {
        SCOPED_TRACE(count);
        log.clear();
        ShredderSwap& room = shredder(Setup{}, count);
        EXPECT_EQ(room.GetStrips().size(), 4u);
        const std::string line = std::string("key 'count' = '") + count + "' kept its default 4";
        const std::size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged once";
        EXPECT_EQ(log.find("Cannot find"), std::string::npos) << log;
        playToTheEnd(room);
    }
}

TEST_F(ShredderTest, ASaveNamingAStripTheRoomLacksOrABadCountIsRefused) {
    ShredderSwap& room = shredder(Setup{5});
    auto [a, b] = twoFree(room);
    const std::string moved = a->GetKeyRef().GetItemName();
    clickStrip(room, a);
    clickStrip(room, b);
    const std::vector<uint8_t> record = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    // The base room's own record length shows where the puzzle's block begins.
    room.CRoomBase::SaveSelf(system, base);
    // The block: layout pending, solved, an empty selection, then the move count.
    aPayloadWriter noSelection;
    CRoomBase::SaveItemRef(noSelection, nullptr);
    // The two flag bytes plus the size of a null item reference lead to the move count. Its first
    // byte must read 2 for the two queued moves.
    const std::size_t countAt = base.position() + 2 + noSelection.position();
    ASSERT_EQ(record[countAt], 2u);
    std::vector<uint8_t> renamed = record;
    // The search starts at the move count, so the name it finds lies within the move records and
    // not earlier in the record.
    const auto at = std::search(renamed.begin() + static_cast<std::ptrdiff_t>(countAt), renamed.end(), moved.begin(), moved.end());
    ASSERT_NE(at, renamed.end());
    *at = 'X';  // a strip the room does not have
    std::vector<uint8_t> huge = record;
    // All four bytes of the move count set to 0xFF give a count far beyond the two moves present.
    for (std::size_t i = 0; i < 4; ++i) huge[countAt + i] = 0xFF;
    for (const auto& damaged : {renamed, huge}) {
        ShredderSwap& again = shredder(Setup{5});
        log.clear();
        loadRecord(again, damaged);
        EXPECT_NE(log.find("ShredderSwap::LoadSelf(). Room 'Shredder', bad save block"), std::string::npos) << log;
        // A refused block leaves no moves and a layout still pending.
        EXPECT_TRUE(again.GetMoves().empty());
        EXPECT_TRUE(again.IsLayoutPending());
    }
}

TEST_F(ShredderTest, FramesWhileStripsMoveAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    Setup s;
    // At 1 pixel a second with no speed-up, 1000 frames of 0.001 s move a strip about one pixel.
    // Strips 20 apart therefore never arrive, and both moves remain.
    s.options = "speed = 1\ndspeed = 0\nwinitem = WIN\n";
    ShredderSwap& room = shredder(s);
    auto [a, b] = twoFree(room);
    clickStrip(room, a);
    clickStrip(room, b);
    // One frame runs before counting begins, so only steady-state frames are measured.
    frame(room, 0, 0, false, 0.001f);
    watch = SoundWatch{};  // its own records would count
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) frame(room, 0, 0, false, 0.001f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(room.GetMoves().size(), 2u);
}

// ---- the gallery's room

// The demo's room from its first entry, finished three times: by swaps, by hints alone, by Solve.
TEST_F(ShredderTest, TheGalleryRoomIsFinishedByPlayByHintsBySolveAndAcrossASave) {
    // Runs 0 to 2 finish by play, by hints and by Solve. Run 3 saves mid-swap and plays the loaded
    // room to the end.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        watch = SoundWatch{};
        rooms.ClearRooms();
        copyGalleryRoom("ShredderSwap");
        panel();
        // The gallery room has six strips, STRIP1 to STRIP6, each given a script record so that
        // its clicks reach it.
        for (int i = 1; i <= 6; ++i) game.personage(kHero, true).item("ShredderSwap:STRIP" + std::to_string(i)).useTo({"ONESELF"});
        // Held by pointer because run 3 replaces the room with the one loaded from the save.
        ShredderSwap* played = &addPuzzle<ShredderSwap>("ShredderSwap");
        ShredderSwap& room = *played;
        ASSERT_EQ(room.GetState(), ROOM_ACTIVE) << log;
        ui.panel.pSolveBtnPanel->SetVisible(true);
        ASSERT_EQ(room.GetStrips().size(), 6u);
        int home = 0;
        for (const CSpyItem* s : room.GetStrips()) home += ShredderTest::home(room, s) ? 1 : 0;
        // As in the test room, at most one strip may start at home.
        EXPECT_LE(home, 1) << "shuffled";
        if (run == 0) {
            playToTheEnd(room);
        } else if (run == 1) {
            ui.panel.SetHintsCount(50);
            for (int guard = 0; guard < 20 && !room.IsSolved(); ++guard) {
                hint(room);
                ASSERT_TRUE(until(room, [&] { return room.GetMoves().empty(); }));
            }
        } else if (run == 2) {
            solve(room);
        } else {
            // Saved mid-swap, loaded into the room built again, and played on to the end.
            std::vector<CSpyItem*> loose;
            for (CSpyItem* s : room.GetStrips()) {
                if (!s->IsDisabled()) loose.push_back(s);
            }
            ASSERT_GE(loose.size(), 2u);
            clickStrip(room, loose[0]);
            clickStrip(room, loose[1]);
            frame(room, 0, 0, false, 0.02f);
            ASSERT_FALSE(room.GetMoves().empty());
            played = &expectSaveRoundTrip<ShredderSwap>();
            ASSERT_FALSE(played->GetMoves().empty());
            played->Enter(nullptr);
            ASSERT_TRUE(until(*played, [&] { return played->GetMoves().empty(); }));
            playToTheEnd(*played);
        }
        ShredderSwap& done = *played;
        EXPECT_TRUE(done.IsSolved());
        EXPECT_TRUE(done.GetItem("WIN_NOTE")->IsVisible());
        EXPECT_FALSE(solveShown());
        // Only the run that pressed Solve counts a solve.
        EXPECT_EQ(done.GetSolveCount(), run == 2 ? 1 : 0);
        for (const CSpyItem* s : done.GetStrips()) EXPECT_TRUE(ShredderTest::home(done, s));
        expectNoErrorLines();
    }
}

}  // namespace
