// The locker-number room: cadets walking in, numbers crossed out and in, the answer, the hint
// arrow, Solve, the crosses drawn, placement and the save block, on a small room of the puzzle kit.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "alloc_counter.h"
#include "settings_text.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

// Drives the locker-number puzzle room through its own interface and checks what it shows, logs,
// plays and saves. The lockers() helper writes a whole room as INI text and loads it through the
// puzzle kit. That room has numbers N1..N4 with N3 winning, cadets C1..Cn with hidden S items, the
// bubble, two arrows and N3's open items; the helper then resets the sound watch, and every test
// starts from such a room. Clicks go through clickItem at an item's current middle. The cross
// checks render the room and match draw lines of the 16 x 12 cross image against each crossed
// number's position. Tests that loop over rows restart or rebuild the room per row, clearing the
// log or the rooms first so each row sees only its own lines.
class LockerNumberTest : public PuzzleTest {
protected:
    // Numbers N1..N4 (N3 wins) in a row at y 40, 40 x 40 each; cadets C1..Cn standing at y 150; the
    // bubble, its text, the arrows (30 x 20) and N3's open items hidden.
    CLockerNumber& lockers(int cadets = 2, const std::string& cadetOptions = "ShowTime = 1.0\nSpeed = 1000\n",
                           bool withCross = true, const char* solutions = nullptr, int countCadet = -1) {
        // Objects and items are gathered as INI sections; each number and cadet gets an object
        // holding its box and an item naming that object.
        std::string objects;
        std::string items;
        for (int n = 1; n <= 4; ++n) {
            const std::string name = "N" + std::to_string(n);
            // Numbers sit 60 apart: N1 at x 20, N2 at 80, N3 at 140, N4 at 200, each 40 x 40 at y
            // 40.
            objects += box(name, 20 + 60 * (n - 1), 40, 40, 40);
            items += "[" + name + "]\nObject = " + name + "\n";
        }
        for (int i = 1; i <= cadets; ++i) {
            const std::string c = "C" + std::to_string(i), s = "S" + std::to_string(i);
            // Cadets stand 30 apart at y 150 (C2 at x 50); each one's S item is 10 high, directly
            // above him at y 140, and starts hidden.
            objects += box(c, 20 + 30 * (i - 1), 150, 20, 40) + box(s, 20 + 30 * (i - 1), 140, 20, 10);
            items += "[" + c + "]\nObject = " + c + "\n[" + s + "]\nObject = " + s + "\nVisible = 0\n";
        }
        objects += box("bubble", 20, 220, 100, 40) +
                   "[text]\nClass = text\nImage = textback\nFont = plain\nX = 30\nY = 230\n" + box("left", 0, 0, 30, 20) +
                   box("right", 0, 0, 30, 20) + box("n3n", 140, 40, 40, 40) + box("n3open", 140, 80, 40, 40);
        items += "[#N_SAYCADETS]\nObject = bubble\nVisible = 0\n[TEXTCADETS]\nObject = text\nVisible = 0\n"
                 "[HINT_LEFT]\nObject = left\nVisible = 0\n[HINT_RIGHT]\nObject = right\nVisible = 0\n"
                 "[N3_N]\nObject = n3n\nVisible = 0\n[N3_OPEN]\nObject = n3open\nVisible = 0\n";
        // One statement per cadet, keyed Q1, Q2, ..., reading "Statement 1.", "Statement 2." and
        // so on.
        std::string texts = "VALIED_SOLUTION \"Open.\"\nINVALIED_SOLUTION \"Wrong.\"\n";
        for (int i = 1; i <= cadets; ++i) texts += "Q" + std::to_string(i) + " \"Statement " + std::to_string(i) + ".\"\n";
        // A caller's own [SOLUTIONS] text replaces the default one. CountCadet is appended only
        // when the options do not already carry it, so a row testing that key never gets two of
        // them. A countCadet of -1 means one per cadet item.
        const std::string ext = std::string(solutions != nullptr ? solutions
                                                                 : "[SOLUTIONS]\nNameSol = N\nFirstNumSol = 1\nLastNumSol = 4\nWinNameSol = N3\n") +
                                "[CADETS]\nNameCadet = C\nNameSCadet = S\nNameQCadet = Q\n" +
                                (cadetOptions.find("CountCadet") == std::string::npos
                                     ? "CountCadet = " + std::to_string(countCadet >= 0 ? countCadet : cadets) + "\n"
                                     : std::string()) +
                                cadetOptions;
        writePuzzleRoom("Lockers", "[Room]\nClass = LockerNumber\n", objects, items, ext, texts);
        const std::string d = root + "_Locations/Puzzles/Lockers/Images/";
        picture(d + "textback.png", 80, 20);
        picture(d + "redx.png", 16, 12);
        // The cross image is listed only with withCross, so without it the room cannot find
        // redx.png.
        writeText(d + "_images.list", std::string("background.png 8888 8888\ntextback.png 8888 8888\n") +
                                          (withCross ? "redx.png 8888 8888\n" : ""));
        addFont("plain", u"Statement 12.");
        sounds("Lockers", {"locker_mark", "locker_unmark", "locker_open", "locker_failed"});
        panel();
        CLockerNumber& room = addPuzzle<CLockerNumber>("Lockers");
        // Earlier recordings and watched sounds are dropped, so started() sees only this room's
        // four sounds.
        watch.watched.clear();
        watch.record.clear();
        for (const char* s : {"locker_mark", "locker_unmark", "locker_open", "locker_failed"}) watch.add(s, room.GetSound(s));
        return room;
    }
    static std::string box(const std::string& name, int x, int y, int w, int h) {
        return "[" + name + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) + "\nWidth = " +
               std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
    }
    // A missing item fails the test with its name in the message but still returns null to the
    // caller.
    CSpyItem* item(CRoomBase& room, const std::string& name) {
        CSpyItem* it = room.GetItemManager().FindItem(name);
        EXPECT_NE(it, nullptr) << name;
        return it;
    }
    // A click in the middle of the item where it is drawn now.
    void clickItem(CRoomBase& room, const std::string& name) {
        CSpyItem* it = item(room, name);
        if (it == nullptr) return;
        const aVector2 p = it->GetPos();
        // Example: N3, drawn at the room position + (140, 40) and 40 x 40, is clicked at the room
        // position + (160, 60).
        click(room, static_cast<int>(p.x + it->GetWidth() / 2), static_cast<int>(p.y + it->GetHeight() / 2));
    }
    // True once every cadet stands still within until's frame limit.
    bool settle(CLockerNumber& room) { return until(room, [&] { return room.AreCadetsSettled(); }); }
    bool started(const char* sound) const {
        for (const std::string& line : watch.record) {
            if (line == std::string("start ") + sound) return true;
        }
        return false;
    }
    // Names come in the order GetNumbers yields them, which the Solve test expects to be N1, N2,
    // N4.
    std::vector<std::string> crossed(const CLockerNumber& room) const {
        std::vector<std::string> names;
        for (const auto& [name, number] : room.GetNumbers()) {
            if (number.crossed) names.push_back(name);
        }
        return names;
    }
    // The draws of the cross image (16 x 12 in white) of the last Render.
    std::vector<std::string> crossDraws() const {
        std::vector<std::string> out;
        // The cross is told apart from other draws by its 16 x 12 size and white tint in the draw
        // line.
        for (const std::string& line : rec->lines({"draw"})) {
            if (line.find(" 16x12 ffffffff") != std::string::npos) out.push_back(line);
        }
        return out;
    }
    static std::string at(int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y) + " "; }
    // Every crossed number's cross drawn at its item's top left + (20, 26).
    void expectCrossesOverNumbers(CLockerNumber& room, const char* when) {
        rec->calls.clear();
        room.Render();
        const std::vector<std::string> draws = crossDraws();
        // A count mismatch stops the check here, so a cross drawn twice or left out fails before
        // any position is compared.
        ASSERT_EQ(draws.size(), crossed(room).size()) << when;
        for (const std::string& name : crossed(room)) {
            const aVector2 p = item(room, name)->GetPos();
            // For N1 at the room position p + (20, 40), the cross is wanted at p + (40, 66); the
            // save block test expects the same pair.
            const std::string want = at(static_cast<int>(p.x) + 20, static_cast<int>(p.y) + 26);
            bool found = false;
            for (const std::string& line : draws) found = found || line.find(want) != std::string::npos;
            EXPECT_TRUE(found) << when << ": " << name << " wants" << want << " in\n" << rec->lines({"draw"})[0];
        }
    }
};

// ---- cadets

TEST_F(LockerNumberTest, CadetsEnterOneByOneInKeyOrderAndStopAtTheirPlaces) {
    // Ten cadets make the names C1..C10, which tests the order they enter in; Speed 2000 moves
    // them 500 units per 0.25 s frame.
    CLockerNumber& room = lockers(10, "ShowTime = 1.0\nSpeed = 2000\n");
    ASSERT_EQ(room.GetCadets().size(), 10u);
    // Not at exactly 1.0 s: the timer has to pass the interval.
    for (int i = 0; i < 4; ++i) frame(room, 0, 0, false, 0.25f);
    // Four frames of 0.25 s reach the interval exactly, so nobody is visible yet.
    for (const auto& [name, cadet] : room.GetCadets()) EXPECT_FALSE(item(room, name)->IsVisible()) << name;
    // The fifth frame takes the timer past 1.0, and C1 appears.
    frame(room, 0, 0, false, 0.25f);
    EXPECT_TRUE(item(room, "C1")->IsVisible());
    // One step of 500 room pixels overshoots every place: the cadet stands exactly at his end point.
    const CLockerNumber::SCadet& c1 = room.GetCadets().at("C1");
    EXPECT_FALSE(c1.walking);
    EXPECT_EQ(c1.current.x, c1.end.x);
    EXPECT_EQ(c1.end.x, 20.0f);
    EXPECT_EQ(item(room, "C1")->GetPos().x, room.GetPos().x + 20.0f);
    EXPECT_EQ(item(room, "C1")->GetPos().y, room.GetPos().y + 150.0f);
    // C1 enters from x 400 in room units and walks left to his place at 20.
    EXPECT_EQ(c1.start.x, 400.0f);
    // The second to enter is C10 (byte-wise order), then C2.
    for (int i = 0; i < 5; ++i) frame(room, 0, 0, false, 0.25f);
    EXPECT_TRUE(item(room, "C10")->IsVisible());
    EXPECT_FALSE(item(room, "C2")->IsVisible());
    EXPECT_FALSE(room.AreCadetsSettled());
    EXPECT_TRUE(settle(room));
    expectNoErrorLines();
}

TEST_F(LockerNumberTest, WithoutCadetsTheRoomIsSettledInItsFirstFrame) {
    CLockerNumber& room = lockers(0);
    // Before any frame nothing has been checked, so even a room without cadets reports unsettled.
    EXPECT_FALSE(room.AreCadetsSettled());
    frame(room, 0, 0);
    EXPECT_TRUE(room.AreCadetsSettled());
}

TEST_F(LockerNumberTest, AWalkingCadetCannotBeSelected) {
    // ShowTime 0.01 lets C1 enter at once, and at Speed 100 his walk from x 400 to 20 takes 3.8 s,
    // leaving time to click him.
    CLockerNumber& room = lockers(1, "ShowTime = 0.01\nSpeed = 100\n");
    ASSERT_TRUE(until(room, [&] {
        const CLockerNumber::SCadet& c1 = room.GetCadets().at("C1");
        // Waiting until x drops below 300 puts the cadet inside the room before the click.
        return c1.walking && c1.current.x < 300.0f;
    }));
    ASSERT_TRUE(room.GetCadets().at("C1").walking);
    const aVector2 p = item(room, "C1")->GetPos();
    // The click lands in the middle of his 20 x 40 box.
    click(room, static_cast<int>(p.x + 10), static_cast<int>(p.y + 20));
    ASSERT_TRUE(room.GetCadets().at("C1").walking);
    EXPECT_TRUE(room.GetSelectedCadet().empty());
    EXPECT_FALSE(item(room, "#N_SAYCADETS")->IsVisible());
}

// A speed, an entry time or a cadet count the room cannot play with keeps its default (for the
// count: the cadets the room's items show) with one line naming the room, the key and the value;
// the cadets still arrive and a save continues.
TEST_F(LockerNumberTest, BadCadetNumbersKeepTheirDefaultsAndTheCadetsArrive) {
    // Each row sets one key badly: zero, negative, non-finite, huge or non-numeric values, and
    // cadet counts that do not match the two cadet items.
    const struct Row {
        const char* key;
        const char* value;
    } rows[] = {
        {"Speed", "0"}, {"Speed", "-10"}, {"Speed", "nan"}, {"Speed", "inf"}, {"Speed", "1e30"}, {"Speed", "fast"},
        {"ShowTime", "0"}, {"ShowTime", "-1"}, {"ShowTime", "nan"}, {"ShowTime", "1e9"}, {"ShowTime", "2 s"},
        {"CountCadet", "-3"}, {"CountCadet", "two"}, {"CountCadet", "0"}, {"CountCadet", "3"},
        {"CountCadet", "2147483647"},
    };
    for (const Row& r : rows) {
        const std::string key = r.key;
        SCOPED_TRACE(key + " = " + r.value);
        log.clear();
        rooms.ClearRooms();
        std::string options = key + " = " + r.value + "\n";
        // The other two keys get valid values, so only the row's key can be logged.
        if (key != "Speed") options += "Speed = 400\n";
        if (key != "ShowTime") options += "ShowTime = 0.5\n";
        CLockerNumber& room = lockers(2, options);
        EXPECT_NE(log.find("Room 'Lockers', section [CADETS] key '" + key + "' = '" + r.value + "' kept its default "),
                  std::string::npos)
            << log;
        if (key == "CountCadet") {
            // CountCadet falls back to the two cadet items the room has.
            EXPECT_NE(log.find("' kept its default 2"), std::string::npos) << log;
        } else {
            // The defaults are a walk speed of 10 and an entry interval of 1.0 s.
            EXPECT_EQ(key == "Speed" ? room.GetWalkSpeed() : room.GetEntryInterval(), key == "Speed" ? 10.0f : 1.0f);
        }
        ASSERT_EQ(room.GetCadets().size(), 2u);
        // A row falling back to speed 10 needs 38 s for C1's walk from x 400 to 20, hence the
        // limit of 2000 frames.
        EXPECT_TRUE(until(room, [&] { return room.AreCadetsSettled(); }, 2000)) << "the cadets never arrive";
        // The reloaded room has to settle as well.
        EXPECT_TRUE(expectSaveRoundTrip<CLockerNumber>().AreCadetsSettled());
        expectNoErrorLines();
    }
}

// ---- crossing and the answer

TEST_F(LockerNumberTest, CrossingTableFollowsTheOneLeftRule) {
    // Each row replays its clicks from a restarted room. It lists what must hold afterwards: one
    // number left, N3 sparkling, the locker opened, the crossed count and whether a hint is
    // offered.
    struct Row {
        const char* what;
        std::vector<const char*> clicks;
        bool oneLeft, sparkle, opened;
        int crossed;
        bool hints;
    };
    const Row rows[] = {
        {"1, 2, 4 leave the winner", {"N1", "N2", "N4"}, true, true, false, 3, false},
        {"then the winner opens", {"N1", "N2", "N4", "N3"}, true, true, true, 3, false},
        {"1, 2, 3 leave a loser", {"N1", "N2", "N3"}, true, false, false, 3, false},
        {"the loser refused", {"N1", "N2", "N3", "N4"}, false, false, false, 3, true},
        {"the loser crossed after", {"N1", "N2", "N3", "N4", "N4"}, false, false, false, 4, false},
        // Uncrossing from four crossed leaves one again (a loser here): one left, no hint.
        {"uncrossing one of four", {"N1", "N2", "N3", "N4", "N4", "N2"}, true, false, false, 3, false},
        {"uncrossing with one left", {"N1", "N2", "N4", "N1"}, false, false, false, 2, true},
    };
    CLockerNumber& room = lockers();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        restart(room);
        // The Solve button is made visible before each row, so solveShown() reports whether the
        // room hid it again.
        ui.panel.pSolveBtnPanel->SetVisible(true);
        // The record is cleared per row, so started() covers every click of the row; a row that
        // only contains the refused fourth cross still heard locker_failed.
        watch.record.clear();
        for (const char* name : row.clicks) clickItem(room, name);
        EXPECT_EQ(room.IsOneLeft(), row.oneLeft);
        EXPECT_EQ(item(room, "N3")->IsMagicStars(), row.sparkle);
        EXPECT_EQ(room.IsOpened(), row.opened);
        EXPECT_EQ(room.GetCrossedCount(), row.crossed);
        // Opening clears every cross drawn while GetCrossedCount keeps its 3.
        EXPECT_EQ(static_cast<int>(crossed(room).size()), row.opened ? 0 : row.crossed);
        EXPECT_EQ(room.IsHintAvailable(), row.hints);
        EXPECT_EQ(item(room, "N3_N")->IsVisible(), row.opened);
        EXPECT_EQ(item(room, "N3_OPEN")->IsVisible(), row.opened);
        EXPECT_EQ(item(room, "N3")->IsVisible(), !row.opened);
        EXPECT_EQ(room.GetPropertys().canSolve, !row.opened);
        EXPECT_EQ(solveShown(), !row.opened);
        EXPECT_EQ(started("locker_open"), row.opened);
        // The three rows named here all contain the click on N4 that is refused after N1, N2 and
        // N3 are crossed.
        EXPECT_EQ(started("locker_failed"), std::string(row.what) == "the loser refused" ||
                                                std::string(row.what) == "the loser crossed after" ||
                                                std::string(row.what) == "uncrossing one of four");
        EXPECT_TRUE(started("locker_mark"));
    }
}

TEST_F(LockerNumberTest, AnswersShowTheirMessages) {
    CLockerNumber& room = lockers();
    // With N1, N2 and N3 crossed, N4 is the last number and a loser, so its click is refused with
    // the wrong-answer text.
    for (const char* name : {"N1", "N2", "N3", "N4"}) clickItem(room, name);
    EXPECT_EQ(ui.message.GetTextId(), "INVALIED_SOLUTION");
    clickItem(room, "N3");  // uncross
    clickItem(room, "N4");  // cross: N3 left
    // N3 is now the only number left, so clicking it opens the locker.
    clickItem(room, "N3");
    EXPECT_TRUE(room.IsOpened());
    EXPECT_EQ(ui.message.GetTextId(), "VALIED_SOLUTION");
    // An opened locker leaves the numbers to the base room.
    clickItem(room, "N1");
    // After opening, a click on N1 no longer adds a cross.
    EXPECT_TRUE(crossed(room).empty());
}

// ---- bubbles

TEST_F(LockerNumberTest, SelectingCadetsOpensSwitchesAndClosesTheBubble) {
    CLockerNumber& room = lockers();
    ASSERT_TRUE(settle(room));
    CSpyItem* bubble = item(room, "#N_SAYCADETS");
    CSpyItem* text = item(room, "TEXTCADETS");
    // Selecting a cadet shows his S item, the bubble and his Q statement.
    clickItem(room, "C1");
    EXPECT_EQ(room.GetSelectedCadet(), "C1");
    EXPECT_TRUE(item(room, "S1")->IsVisible());
    EXPECT_TRUE(bubble->IsVisible());
    EXPECT_TRUE(text->IsVisible());
    EXPECT_EQ(text->GetText(), u"Statement 1.");
    // Choosing another cadet moves the S mark and changes the text without closing the bubble.
    clickItem(room, "C2");
    EXPECT_EQ(room.GetSelectedCadet(), "C2");
    EXPECT_FALSE(item(room, "S1")->IsVisible());
    EXPECT_TRUE(item(room, "S2")->IsVisible());
    EXPECT_EQ(text->GetText(), u"Statement 2.");
    // Clicking the selected cadet again deselects him and hides everything.
    clickItem(room, "C2");
    EXPECT_TRUE(room.GetSelectedCadet().empty());
    EXPECT_FALSE(item(room, "S2")->IsVisible());
    EXPECT_FALSE(bubble->IsVisible());
    EXPECT_FALSE(text->IsVisible());
    clickItem(room, "C1");
    // A click on the bubble itself also deselects.
    clickItem(room, "#N_SAYCADETS");
    EXPECT_TRUE(room.GetSelectedCadet().empty());
    EXPECT_FALSE(item(room, "S1")->IsVisible());
    EXPECT_FALSE(bubble->IsVisible());
    // A wrong answer closes the bubble too.
    clickItem(room, "C1");
    // The fourth click is the refused wrong answer, which closes the open bubble.
    for (const char* name : {"N1", "N2", "N3", "N4"}) clickItem(room, name);
    EXPECT_TRUE(room.GetSelectedCadet().empty());
    EXPECT_FALSE(bubble->IsVisible());
    expectNoErrorLines();
}

// ---- hints and the arrow

TEST_F(LockerNumberTest, HintWithOnlyTheWinnerLeftIsGivenBack) {
    CLockerNumber& room = lockers();
    ui.panel.SetHintsCount(3);
    room.Solve();  // leaves only the winner uncrossed
    hint(room);
    // With only the winner left there is nothing to point at: the hint count stays at 3 and no
    // arrow appears.
    EXPECT_EQ(ui.panel.GetHintsCount(), 3);
    EXPECT_EQ(room.GetHintArrow().state, cHintArrow::Idle);
    EXPECT_FALSE(item(room, "HINT_LEFT")->IsVisible());
    EXPECT_FALSE(item(room, "HINT_RIGHT")->IsVisible());
}

TEST_F(LockerNumberTest, HintPicksACandidateBySeedAndTheArrowFadesInShowsAndFadesOut) {
    CLockerNumber& room = lockers();
    // With N1 crossed and N3 the winner, only N2 and N4 are candidates.
    clickItem(room, "N1");
    // Candidates N2 and N4: the seeded generator's next value picks one.
    a_srand(7);
    // One draw with seed 7 learns the pick; reseeding makes the room's hint draw the same value.
    const std::string expected = (a_rand() % 2) == 0 ? "N2" : "N4";
    a_srand(7);
    ui.panel.SetHintsCount(3);
    hint(room);
    // One hint is spent.
    EXPECT_EQ(ui.panel.GetHintsCount(), 2);
    const cHintArrow& arrow = room.GetHintArrow();
    EXPECT_EQ(arrow.target, expected);
    // The pick is recorded as the first hint list.
    EXPECT_EQ(room.GetHintLists()[0], std::vector<std::string>{expected});
    ASSERT_EQ(arrow.arrow, item(room, "HINT_LEFT"));
    EXPECT_TRUE(arrow.arrow->IsVisible());
    // Left placement: the number's middle x + 45 - width, its y + 35 - height, in room points.
    const float nx = expected == "N2" ? 80.0f : 200.0f;
    // For N2 the middle is 100, so the arrow sits at 100 - 30 + 45 = 115 from the room's left; for
    // N4 it sits at 235.
    EXPECT_EQ(arrow.arrow->GetPos().x, room.GetPos().x + nx + 20.0f - 30.0f + 45.0f);
    // The number's y 40 plus 35, minus the arrow's 20: 55.
    EXPECT_EQ(arrow.arrow->GetPos().y, room.GetPos().y + 40.0f + 35.0f - 20.0f);
    // Fade in at dt 0.1: the steps grow with the timer (0.02, 0.04, ...), until above 1.
    std::vector<float> alphas;
    int frames = 0;
    while (arrow.state == cHintArrow::FadeIn && frames < 100) {
        frame(room, 0, 0, false, 0.1f);
        alphas.push_back(arrow.alpha);
        ++frames;
    }
    ASSERT_GE(alphas.size(), 3u);
    // The expected values are running sums of the steps: 0.02, then 0.02 + 0.04, then 0.06 + 0.06.
    EXPECT_NEAR(alphas[0], 0.02f, 1e-5f);
    EXPECT_NEAR(alphas[1], 0.06f, 1e-5f);
    EXPECT_NEAR(alphas[2], 0.12f, 1e-5f);
    EXPECT_EQ(arrow.state, cHintArrow::Shown);
    // Alpha is clamped to 1.0 when the state turns to Shown.
    EXPECT_EQ(arrow.alpha, 1.0f);
    // Five seconds shown (the timer has to pass 5.0), then the fade out, then idle and hidden.
    for (int i = 0; i < 20; ++i) frame(room, 0, 0, false, 0.25f);
    EXPECT_EQ(arrow.state, cHintArrow::Shown);
    frame(room, 0, 0, false, 0.25f);
    EXPECT_EQ(arrow.state, cHintArrow::FadeOut);
    // The fade out is waited for with up to 200 frames of 0.1 s.
    EXPECT_TRUE(until(room, [&] { return arrow.state == cHintArrow::Idle; }, 200, 0.1f));
    EXPECT_FALSE(item(room, "HINT_LEFT")->IsVisible());
    // Going idle forgets the target too.
    EXPECT_TRUE(arrow.target.empty());
}

TEST_F(LockerNumberTest, ArrowPlacementFallsBackToTheOtherSide) {
    // Points in room units, the room 400 wide; arrows 30 x 20.
    struct Row {
        const char* what;
        bool leftSide;
        float x;
        const char* arrow;
        float px;
    };
    // The left side is placed at x - 30 + 45 and kept while not negative. The right side is placed
    // at x - 45 and kept while that plus 30 stays within 400. So -15 gives 0 and fits, while -16
    // gives -1 and the right arrow at -61 is used. Also, 415 - 45 + 30 = 400 fits, but 416 reaches
    // 401 and falls back to the left arrow at 431.
    const Row rows[] = {
        {"left fits", true, 100.0f, "HINT_LEFT", 100.0f - 30.0f + 45.0f},
        {"left fits at its edge", true, -15.0f, "HINT_LEFT", 0.0f},
        {"left does not fit", true, -16.0f, "HINT_RIGHT", -16.0f - 45.0f},
        {"right fits", false, 300.0f, "HINT_RIGHT", 300.0f - 45.0f},
        {"right fits at its edge", false, 415.0f, "HINT_RIGHT", 415.0f - 45.0f},
        {"right does not fit", false, 416.0f, "HINT_LEFT", 416.0f - 30.0f + 45.0f},
    };
    // No cadets are needed; only the two arrow items matter.
    CLockerNumber& room = lockers(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A standalone arrow is bound to the room's two items, so the room's own arrow is not
        // involved.
        cHintArrow arrow;
        arrow.Bind(item(room, "HINT_LEFT"), item(room, "HINT_RIGHT"));
        arrow.leftSide = row.leftSide;
        arrow.Show(400.0f, row.x, 60.0f, "N1");
        ASSERT_EQ(arrow.arrow, item(room, row.arrow));
        EXPECT_EQ(arrow.position.x, row.px);
        // The top is the point's y minus the 20-unit arrow height: 60 - 20 = 40.
        EXPECT_EQ(arrow.position.y, 40.0f);
        // The item is drawn at the room's position plus the arrow's room-unit position.
        EXPECT_EQ(arrow.arrow->GetPos().x, room.GetPos().x + row.px);
        EXPECT_EQ(arrow.state, cHintArrow::FadeIn);
        // Falling back to the other item does not change the side asked for.
        EXPECT_EQ(arrow.leftSide, row.leftSide);
        arrow.Stop();
    }
}

TEST_F(LockerNumberTest, ASecondHintMovesTheArrowAndCrossingItsTargetFadesItOut) {
    CLockerNumber& room = lockers();
    // Seed 1 fixes the first pick.
    a_srand(1);
    hint(room);
    const cHintArrow& arrow = room.GetHintArrow();
    const std::string first = arrow.target;
    ASSERT_FALSE(first.empty());
    // Cross the first target out: the arrow fades out, the next hint goes elsewhere.
    until(room, [&] { return arrow.state == cHintArrow::Shown; }, 200, 0.1f);
    // Crossing the arrow's target while it is shown starts the fade out.
    clickItem(room, first);
    EXPECT_EQ(arrow.state, cHintArrow::FadeOut);
    // A hint during the fade out is queued as switchPending with a new target, which is taken up
    // when the fade ends.
    hint(room);
    EXPECT_TRUE(arrow.switchPending);
    const std::string next = arrow.nextTarget;
    EXPECT_NE(next, first);
    // The new target is neither the crossed number nor the winner.
    EXPECT_NE(next, "N3");
    EXPECT_TRUE(until(room, [&] { return arrow.state == cHintArrow::FadeIn; }, 200, 0.1f));
    EXPECT_EQ(arrow.target, next);
    EXPECT_TRUE(arrow.arrow->IsVisible());
    EXPECT_TRUE(until(room, [&] { return arrow.state == cHintArrow::Shown; }, 200, 0.1f));
    // A click on the shown arrow fades it out.
    clickItem(room, arrow.arrow->GetKeyRef().GetItemName());
    EXPECT_EQ(arrow.state, cHintArrow::FadeOut);
    EXPECT_TRUE(until(room, [&] { return arrow.state == cHintArrow::Idle; }, 200, 0.1f));
    expectNoErrorLines();
}

// ---- Solve

TEST_F(LockerNumberTest, SolveLeavesTheWinnerSparklingAndThePlayerOpensIt) {
    CLockerNumber& room = lockers();
    // N3 is crossed first, so Solve has to uncross the winner as well.
    clickItem(room, "N3");
    solve(room);
    EXPECT_EQ(crossed(room), (std::vector<std::string>{"N1", "N2", "N4"}));
    EXPECT_TRUE(item(room, "N3")->IsMagicStars());
    EXPECT_TRUE(room.IsOneLeft());
    EXPECT_FALSE(room.IsOpened());
    // Solve also brings every cadet to his place.
    EXPECT_TRUE(room.AreCadetsSettled());
    EXPECT_FALSE(solveShown());
    clickItem(room, "N3");
    EXPECT_TRUE(room.IsOpened());
    EXPECT_TRUE(item(room, "N3_OPEN")->IsVisible());
}

// Without its numbers, or with a number of them it cannot use, the room says so once and cannot be
// played: the cadets still walk in and talk, a click on a number crosses nothing, and Solve is not
// offered.
TEST_F(LockerNumberTest, WithoutItsNumbersTheRoomSaysSoAndCannotBePlayed) {
    // The rows cover a missing section and a winner that is no number (N9 has no item, C1 is a
    // cadet). They also cover an empty or absent winner key, a prefix matching no item and a
    // non-numeric first number.
    const struct {
        const char* solutions;
        const char* line;
    } rows[] = {
        {"", "no section [SOLUTIONS]: the room cannot be played"},
        {"[SOLUTIONS]\nNameSol = N\nFirstNumSol = 1\nLastNumSol = 4\nWinNameSol = N9\n",
         "section [SOLUTIONS] key 'WinNameSol' = 'N9' names no number of the lockers: the room cannot be played"},
        {"[SOLUTIONS]\nNameSol = N\nFirstNumSol = 1\nLastNumSol = 4\nWinNameSol = C1\n",
         "section [SOLUTIONS] key 'WinNameSol' = 'C1' names no number of the lockers: the room cannot be played"},
        {"[SOLUTIONS]\nNameSol = N\nFirstNumSol = 1\nLastNumSol = 4\nWinNameSol =\n",
         "section [SOLUTIONS] has no value for key 'WinNameSol': the room cannot be played"},
        {"[SOLUTIONS]\nNameSol = N\nFirstNumSol = 1\nLastNumSol = 4\n",
         "section [SOLUTIONS] has no key 'WinNameSol': the room cannot be played"},
        {"[SOLUTIONS]\nNameSol = Q\nFirstNumSol = 1\nLastNumSol = 4\nWinNameSol = N3\n",
         "section [SOLUTIONS] key 'NameSol' = 'Q' names no item starting so: the room cannot be played"},
        {"[SOLUTIONS]\nNameSol = N\nFirstNumSol = one\nLastNumSol = 4\nWinNameSol = N3\n",
         "section [SOLUTIONS] key 'FirstNumSol' = 'one' names no whole number: the room cannot be played"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.solutions);
        log.clear();
        rooms.ClearRooms();
        // Every expected line starts with this prefix; the next check allows only one line about
        // the room in all.
        const std::string line = std::string("LockerNumber. Room 'Lockers', ") + r.line;
        CLockerNumber& room = lockers(2, "ShowTime = 1.0\nSpeed = 1000\n", true, r.solutions);
        EXPECT_EQ(countIn(log, line), 1u) << log;
        EXPECT_EQ(countIn(log, "LockerNumber. Room 'Lockers'"), 1u) << "one line: " << log;
        // The numbers map stays empty, so nothing below can be crossed.
        EXPECT_TRUE(room.GetNumbers().empty());
        ASSERT_TRUE(settle(room));
        clickItem(room, "C1");
        EXPECT_TRUE(item(room, "TEXTCADETS")->IsVisible());
        for (const char* name : {"N1", "N2", "N4", "N3"}) clickItem(room, name);
        EXPECT_EQ(room.GetCrossedCount(), 0);
        // solve() reports that the room offers no Solve.
        EXPECT_FALSE(solve(room));
        EXPECT_FALSE(room.IsOneLeft());
        EXPECT_FALSE(room.IsOpened());
        EXPECT_FALSE(item(room, "N3")->IsMagicStars());
        EXPECT_FALSE(item(room, "N3_OPEN")->IsVisible());
        EXPECT_FALSE(room.IsHintAvailable());
        // Restarting must not log the problem a second time.
        restart(room);
        EXPECT_EQ(countIn(log, line), 1u) << "logged again";
    }
}

// ---- drawing and placement

TEST_F(LockerNumberTest, CrossesAreDrawnOverTheirNumbersWhereverTheRoomIsPlaced) {
    CLockerNumber& room = lockers();
    clickItem(room, "N1");
    // N1 and N4 are crossed before any move.
    clickItem(room, "N4");
    expectCrossesOverNumbers(room, "placed once");
    // Reset, placed; Reset, placed at the same place; then moved elsewhere: the marks never add up.
    for (int i = 0; i < 2; ++i) {
        // Two rounds of Reset, place and Enter, each adding a cross on N2, check that crosses are
        // neither drawn twice nor left at an old position.
        room.Reset();
        place(room);
        room.Enter(nullptr);
        clickItem(room, "N2");
        expectCrossesOverNumbers(room, "after Reset and SetPos");
    }
    // A move by fractional offsets must carry the crosses along with the numbers.
    room.SetPos(aVector2{room.GetPos().x - 37.5f, room.GetPos().y + 11.0f});
    expectCrossesOverNumbers(room, "moved");
    // So must an absolute position.
    room.SetPos(aVector2{10.0f, 20.0f});
    expectCrossesOverNumbers(room, "moved again");
}

TEST_F(LockerNumberTest, WithoutTheCrossImageNothingIsDrawnAndTheRoomPlays) {
    CLockerNumber& room = lockers(2, "ShowTime = 1.0\nSpeed = 1000\n", false);
    EXPECT_EQ(room.GetCrossImage(), nullptr);
    // The missing image is logged, and GetCrossImage stays null.
    EXPECT_NE(log.find("Cannot find image"), std::string::npos) << log;
    clickItem(room, "N1");
    clickItem(room, "N2");
    clickItem(room, "N4");
    rec->calls.clear();
    room.Render();
    // No cross is drawn, yet the room still counts crosses and opens on the winner.
    EXPECT_TRUE(crossDraws().empty());
    clickItem(room, "N3");
    EXPECT_TRUE(room.IsOpened());
}

// A number or a cadet whose item is missing is left out; the fixed items are used where they exist.
TEST_F(LockerNumberTest, MissingItemsAreLeftOutOfTheMaps) {
    // LastNumSol 5 asks for an N5 with no item, and CountCadet 3 asks for a C3 with no item.
    CLockerNumber& room = lockers(2, "ShowTime = 1.0\nSpeed = 1000\n", true,
                                  "[SOLUTIONS]\nNameSol = N\nFirstNumSol = 1\nLastNumSol = 5\nWinNameSol = N3\n", 3);
    // Both are left out, so four numbers and two cadets remain.
    EXPECT_EQ(room.GetNumbers().size(), 4u);
    EXPECT_EQ(room.GetCadets().size(), 2u);
    EXPECT_TRUE(settle(room));
    for (const char* name : {"N1", "N2", "N4"}) clickItem(room, name);
    clickItem(room, "N3");
    EXPECT_TRUE(room.IsOpened());
}

TEST_F(LockerNumberTest, FramesAllocateNothingWithCadetsWalkingAndAnArrowFading) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), kRoom);
    // At Speed 2, C1's walk of 380 units takes 190 s, far beyond the 10 s measured, so the cadets
    // are still walking throughout.
    CLockerNumber& room = lockers(3, "ShowTime = 0.5\nSpeed = 2\n");
    hint(room);
    // Only frames after these three warm-up frames are counted.
    for (int i = 0; i < 3; ++i) frame(room, 0, 0, false, 0.01f);
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) {
        frame(room, 0, 0, false, 0.01f);
        room.Render();
    }
    EXPECT_EQ(scope.count(), 0u);
    // This confirms the counted frames ran with cadets still walking.
    EXPECT_FALSE(room.AreCadetsSettled());
}

// ---- saves

TEST_F(LockerNumberTest, BlockBytesOfTwoNumbersAndOneCadet) {
    CLockerNumber& room = lockers(1, "ShowTime = 1.0\nSpeed = 1000\n", true,
                                  "[SOLUTIONS]\nNameSol = N\nFirstNumSol = 1\nLastNumSol = 2\nWinNameSol = N2\n");
    clickItem(room, "N1");
    // Only the tail of the record is compared, where the room's own block ends.
    const std::vector<uint8_t> record = recordOf(room);
    const aVector2 p = room.GetPos();
    objtest::Bytes b;
    // Two numbers, each written as its name, its crossed flag and the integer screen position of
    // its cross: N1 at p + (40, 66) is crossed, N2 at p + (100, 66) is not.
    b.u32(2).str("N1").u8(1).u32(static_cast<uint32_t>(static_cast<int32_t>(p.x) + 40)).u32(static_cast<uint32_t>(static_cast<int32_t>(p.y) + 66));
    b.str("N2").u8(0).u32(static_cast<uint32_t>(static_cast<int32_t>(p.x) + 100)).u32(static_cast<uint32_t>(static_cast<int32_t>(p.y) + 66));
    // One cadet: his name, a zero byte, start (400, 150), end (20, 150) and three zero floats,
    // then his Q and S item names.
    b.u32(1).str("C1").u8(0).f32(400.0f).f32(150.0f).f32(20.0f).f32(150.0f).f32(0.0f).f32(0.0f).f32(0.0f);
    b.str("Q1").str("S1");
    // Then come the winner, four single bytes, an empty string, a zero byte, the entry timer as
    // the room holds it, the interval 1.0 and the speed 1000.
    b.str("N2").u8(1).u8(0).u8(1).u8(0).str("").u8(0).f32(room.GetEntryTimer()).f32(1.0f).f32(1000.0f);
    ASSERT_GE(record.size(), b.v.size());
    EXPECT_EQ(std::vector<uint8_t>(record.end() - static_cast<std::ptrdiff_t>(b.v.size()), record.end()), b.v);
}

TEST_F(LockerNumberTest, SaveRoundTripWithCadetsWalkingAndABubbleOpen) {
    CLockerNumber& room = lockers(3, "ShowTime = 0.5\nSpeed = 100\n");
    // The wait stops with C1 in place and C2 still walking.
    until(room, [&] { return !room.GetCadets().at("C1").walking && room.GetCadets().at("C2").walking; });
    clickItem(room, "C1");
    clickItem(room, "N2");
    ASSERT_EQ(room.GetSelectedCadet(), "C1");
    CLockerNumber& loaded = expectSaveRoundTrip<CLockerNumber>();
    watch.watched.clear();  // the old room's sounds are gone
    EXPECT_EQ(loaded.GetSelectedCadet(), "C1");
    EXPECT_TRUE(loaded.GetCadets().at("C2").walking);
    EXPECT_EQ(crossed(loaded), std::vector<std::string>{"N2"});
    // The loaded room's crosses must land on its own numbers.
    expectCrossesOverNumbers(loaded, "loaded");
    expectNoErrorLines();
}

TEST_F(LockerNumberTest, BlocksNamingOtherDataAreRefusedAndTheRoomReset) {
    struct Row {
        const char* what;
        const char* from;
        const char* to;
    };
    const Row rows[] = {
        {"an extra number", "N4", "N9"},
        {"an extra cadet", "C2", "C7"},
        {"an unknown winning number", "N3\0", "N8\0"},
    };
    CLockerNumber& room = lockers();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        restart(room);
        log.clear();
        clickItem(room, "N1");
        std::vector<uint8_t> bytes = recordOf(room);
        // The last occurrence of the name (the winning number is written after the maps).
        const std::string from(row.from, 3), to(row.to, 3);
        std::size_t found = std::string::npos;
        for (std::size_t i = 0; i + 3 <= bytes.size(); ++i) {
            // The last match is kept, not the first.
            if (std::equal(from.begin(), from.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) found = i;
        }
        ASSERT_NE(found, std::string::npos);
        // The bytes are overwritten in place, so the block keeps its length.
        std::copy(to.begin(), to.end(), bytes.begin() + static_cast<std::ptrdiff_t>(found));
        // Loading succeeds as a whole; only this block is refused and logged, and the room is
        // reset.
        EXPECT_TRUE(loadRecord(room, bytes));
        EXPECT_NE(log.find("CLockerNumber::LoadSelf(). Room 'Lockers', bad save block"), std::string::npos) << log;
        EXPECT_TRUE(crossed(room).empty());
        // The winner comes from the room's configuration, not from the refused block.
        EXPECT_EQ(room.GetWinningNumber(), "N3");
        EXPECT_EQ(room.GetNumbers().size(), 4u);
        EXPECT_EQ(room.GetCadets().size(), 2u);
        // Still playable after the refusal.
        EXPECT_TRUE(settle(room));
    }
}

// The right answer clears every cross and keeps the crossed count: a game saved after the locker
// opened continues with it open, the cadets gone and Solve no longer offered.
TEST_F(LockerNumberTest, AnOpenedLockerStaysOpenAfterTheSave) {
    struct Row {
        const char* what;
        bool solved;
    };
    // The rows cover both ways of reaching the open locker.
    const Row rows[] = {{"opened by crossing", false}, {"opened after Solve", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        rooms.ClearRooms();
        CLockerNumber& room = lockers();
        if (row.solved) {
            solve(room);
        } else {
            for (const char* name : {"N1", "N2", "N4"}) clickItem(room, name);
        }
        clickItem(room, "N3");
        ASSERT_TRUE(room.IsOpened());
        log.clear();
        CLockerNumber& loaded = expectSaveRoundTrip<CLockerNumber>();
        watch.watched.clear();  // the old room's sounds are gone
        loaded.Enter(nullptr);
        expectNoErrorLines({"MagicStars"});  // the kit has no sparkles
        EXPECT_TRUE(loaded.IsOpened());
        // Solve stays off after loading.
        EXPECT_FALSE(loaded.GetPropertys().canSolve);
        EXPECT_TRUE(loaded.AreCadetsSettled());
        EXPECT_TRUE(item(loaded, "N3_OPEN")->IsVisible());
        EXPECT_TRUE(item(loaded, "N3_N")->IsVisible());
        EXPECT_FALSE(item(loaded, "N3")->IsVisible());
        EXPECT_FALSE(loaded.IsHintAvailable());
        // Played on: nobody walks in again, and a number takes no cross.
        for (int i = 0; i < 100; ++i) frame(loaded, 0, 0, false, 0.1f);
        for (const auto& [name, cadet] : loaded.GetCadets()) EXPECT_FALSE(item(loaded, name)->IsVisible()) << name;
        clickItem(loaded, "N1");
        EXPECT_TRUE(crossed(loaded).empty());
        EXPECT_TRUE(loaded.IsOpened());
    }
}

TEST_F(LockerNumberTest, AnArrowShownWhenSavedIsHiddenAndIdleAfterLoading) {
    CLockerNumber& room = lockers();
    hint(room);
    until(room, [&] { return room.GetHintArrow().state == cHintArrow::Shown; }, 200, 0.1f);
    ASSERT_TRUE(room.GetHintArrow().arrow->IsVisible());
    // The arrow item's visibility is saved with the items; the arrow itself is not.
    const std::vector<uint8_t> saved = saveGame();
    // A fresh room is built, and the saved game is loaded into it.
    CLockerNumber& loaded = rebuild<CLockerNumber>();
    ASSERT_TRUE(loadGame(saved)) << log;
    watch.watched.clear();  // the old room's sounds are gone
    const cHintArrow& arrow = loaded.GetHintArrow();
    EXPECT_EQ(arrow.state, cHintArrow::Idle);
    // No arrow item is bound after loading.
    EXPECT_EQ(arrow.arrow, nullptr);
    EXPECT_FALSE(item(loaded, "HINT_LEFT")->IsVisible());
    EXPECT_FALSE(item(loaded, "HINT_RIGHT")->IsVisible());
    // Frames and a click on the (hidden) arrow's place do nothing harmful; a new hint shows again.
    for (int i = 0; i < 10; ++i) frame(loaded, 0, 0, false, 0.1f);
    loaded.Enter(nullptr);
    // After Enter, a new hint starts the fade in again.
    hint(loaded);
    EXPECT_EQ(loaded.GetHintArrow().state, cHintArrow::FadeIn);
}

// The arrow items come back hidden after Reset, the arrow idle; a click on an arrow item left
// visible while idle only hides it, and Update never touches a missing arrow.
TEST_F(LockerNumberTest, ResetHidesTheArrowAndAnIdleArrowItemClickedOnlyHides) {
    CLockerNumber& room = lockers();
    hint(room);
    until(room, [&] { return room.GetHintArrow().state == cHintArrow::Shown; }, 200, 0.1f);
    room.Reset();
    place(room);
    room.Enter(nullptr);
    EXPECT_EQ(room.GetHintArrow().state, cHintArrow::Idle);
    EXPECT_FALSE(item(room, "HINT_LEFT")->IsVisible());
    CSpyItem* left = item(room, "HINT_LEFT");
    // The left arrow item is forced visible while the arrow is idle.
    left->SetVisible(true);
    clickItem(room, "HINT_LEFT");
    // The click only hides the item; the arrow's state does not change.
    EXPECT_FALSE(left->IsVisible());
    EXPECT_EQ(room.GetHintArrow().state, cHintArrow::Idle);
    // Frames with no bound arrow leave it idle.
    for (int i = 0; i < 30; ++i) frame(room, 0, 0, false, 0.1f);
    EXPECT_EQ(room.GetHintArrow().state, cHintArrow::Idle);
}

}  // namespace
