// The ball sorting room: the order of balls, each ball's way from ready to its basket or away, the
// bloody ball, Solve, hints, the save block, and the gallery's room played to its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "../../items/objects_fixture.h"
#include "gallery_puzzle.h"
#include "settings_text.h"
#include "Rooms/Puzzles/SortBalls.h"
#include "alloc_counter.h"
#include "gfx/a_advanim.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjAdvAnim.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

constexpr const char* kBaskets[4] = {"LEFT", "UP", "RIGHT", "DOWN"};
constexpr const char* kPrefixes[4] = {"#H_BASKET", "#H_SOCCER", "#H_FOOTBALL", "#H_BLOODY"};

class SortBallsTest : public GalleryPuzzleTest {
protected:
    // The room "Balls": the four baskets around the middle, the red cross, per kind an appear
    // animation of 4 frames at 10 a second (0.4 s) and a to-net animation of 30 frames at 50 a second
    // (0.6 s). `settings` and `sounds` are the sections of room.ini (empty: left out).
    SortBalls& balls(const std::string& settings = "TimeForThinking = 1.0\nBallCountIfBloodyNotKeep = 1\nCountBalls = 3\n",
                     bool withSounds = true, bool withBloodyToNet = true) {
        std::string roomIni = "[Room]\nClass = SortBalls\n";
        if (!settings.empty()) roomIni += "[Settings]\n" + settings;
        if (withSounds) roomIni += "[Sounds]\nWinSound = win\n";
        std::string objects = boxes({{"LEFT", 20, 120, 50, 50},
                                     {"UP", 175, 20, 50, 50},
                                     {"RIGHT", 330, 120, 50, 50},
                                     {"DOWN", 175, 230, 50, 50},
                                     {"RED_CROSS", 180, 125, 40, 40}});
        std::string items = "[LEFT]\nObject = LEFT\n[UP]\nObject = UP\n[RIGHT]\nObject = RIGHT\n[DOWN]\nObject = DOWN\n"
                            "[RED_CROSS]\nObject = RED_CROSS\nVisible = 0\n";
        std::string list;
        const std::string d = root + "_Locations/Puzzles/Balls/";
        for (int k = 0; k < 4; ++k) {
            for (const bool toNet : {false, true}) {
                if (toNet && k == 3 && !withBloodyToNet) continue;
                const std::string anim = std::string(toNet ? "n" : "a") + std::to_string(k);
                const std::string item = std::string(kPrefixes[k]) + (toNet ? "_BALL_TO_NET" : "_BALL_APPEAR");
                writeText(d + "AdvAnims/" + anim + ".ini",
                          "[_General_]\nWidth=8\nHeight=8\nAutoStart=0\n[_Play_]\nblk = (Fps=" + std::string(toNet ? "50" : "10") +
                              ")(NLoops=1)\n[blk]\nTexture = ball\nAutoFrames = " + (toNet ? "30" : "4") + "\n");
                list += anim + "\n";
                objects += "[" + anim + "]\nClass = adv_animation\nX = 196\nY = 146\n";
                items += "[" + item + "]\nObject = " + anim + "\nVisible = 0\n";
            }
        }
        writePuzzleRoom("Balls", roomIni, objects, items, "", "AFTER_WIN \"Done\"\nHINT_MSG \"Sort them\"\n");
        writeText(d + "AdvAnims/_animations.list", list);
        picture(d + "Images/ball.png", 80, 24);
        writeText(d + "Images/_images.list", "background.png 8888 8888\nball.png 8888 8888\n");
        sounds("Balls", {"basketball", "basketball_correct", "football", "football_correct", "rugby", "rugby_correct",
                         "throw_wrong", "ball_appearance", "ball_disappearance", "ball_with_blood_found", "win"});
        for (const char* basket : kBaskets) game.personage(kHero, true).item(std::string("Balls:") + basket).useTo({"ONESELF"});
        if (ui.panel.pSolveBtnPanel == nullptr) panel();
        SortBalls& room = addPuzzle<SortBalls>("Balls");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        watchSounds(room);
        return room;
    }
    void watchSounds(SortBalls& room) {
        watch = SoundWatch{};
        for (int i = 0; i < SortBalls::SND_COUNT; ++i) watch.add(SortBalls::kSoundNames[i], room.GetBallSound(static_cast<SortBalls::Sound>(i)));
        watch.add("win", room.GetWinSound());
    }
    static SortBalls::BALL_DATA& ball(SortBalls& room) {
        return *room.GetBalls()[static_cast<size_t>(room.GetOrder()[static_cast<size_t>(room.GetCurrent())])];
    }
    // The click on the basket of the kind, in its middle, where a player aims (through the net).
    void basket(SortBalls& room, int kind) {
        const CSpyItem* b = room.GetItem(kBaskets[kind]);
        const aVector2 p = b->GetPos();
        click(room, static_cast<int>(p.x + b->GetWidth() / 2), static_cast<int>(p.y + b->GetHeight() / 2));
    }
    bool waiting(SortBalls& room) {
        return until(room, [&] { return ball(room).state == SortBalls::BALL_WAITING; }, 100);
    }
    // The current ball awaited and sent to its basket, or to the next basket (a wrong one).
    void sort(SortBalls& room, bool right = true) {
        ASSERT_TRUE(waiting(room));
        const int kind = ball(room).kind;
        basket(room, right ? kind : (kind + 1) % 4);
    }
    // The current ball awaited and missed with a wrong basket, then its leaving awaited.
    void miss(SortBalls& room) {
        sort(room, false);
        ASSERT_TRUE(until(room, [&] { return ball(room).state != SortBalls::BALL_LEAVING; }, 100));
    }
    int starts(const std::string& sound) const {
        return static_cast<int>(std::count(watch.record.begin(), watch.record.end(), "start " + sound));
    }
    // The room's own block: its record without the base room's.
    static std::vector<uint8_t> block(SortBalls& room) {
        SaveLoadSystem system;
        aPayloadWriter base;
        room.CRoomBase::SaveSelf(system, base);
        std::vector<uint8_t> all = recordOf(room);
        return std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(base.position()), all.end());
    }
    static std::vector<uint8_t> withBlock(SortBalls& room, const std::vector<uint8_t>& b) {
        SaveLoadSystem system;
        aPayloadWriter base;
        room.CRoomBase::SaveSelf(system, base);
        std::vector<uint8_t> all(base.data(), base.data() + base.position());
        all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

// The order: the ball count's entries of ordinary balls, then the bloody ball; the n-th ball of a
// kind in the order uses the kind's records in turn, the second flying with the clone.
TEST_F(SortBallsTest, OrderAlternatesEachKindsTwoRecordsAndEndsWithTheBloodyBall) {
    SortBalls& room = balls("TimeForThinking = 1\nBallCountIfBloodyNotKeep = 2\nCountBalls = 40\n");
    ASSERT_EQ(room.GetBalls().size(), 7u);
    const std::vector<int32_t>& order = room.GetOrder();
    ASSERT_EQ(order.size(), 41u);
    EXPECT_EQ(order.back(), 6);
    int seen[3] = {0, 0, 0};
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        ASSERT_GE(order[i], 0);
        ASSERT_LT(order[i], 6);
        const int kind = order[i] / 2;
        EXPECT_EQ(order[i], 2 * kind + seen[kind] % 2) << "entry " << i;
        ++seen[kind];
    }
    EXPECT_GT(std::min({seen[0], seen[1], seen[2]}), 0);
    for (int k = 0; k < 3; ++k) {
        const auto& first = *room.GetBalls()[static_cast<size_t>(2 * k)];
        const auto& second = *room.GetBalls()[static_cast<size_t>(2 * k + 1)];
        EXPECT_EQ(first.kind, k);
        EXPECT_EQ(second.kind, k);
        EXPECT_EQ(first.appear, second.appear);
        ASSERT_NE(second.toNet, nullptr);
        EXPECT_TRUE(first.toNet->IsNamed(std::string(kPrefixes[k]) + "_BALL_TO_NET"));
        EXPECT_TRUE(second.toNet->IsNamed(std::string(kPrefixes[k]) + "_BALL_TO_NET" + "C"));
    }
    EXPECT_EQ(room.GetBalls()[6]->kind, 3);
    expectNoErrorLines();
}

// With "CountBalls" 3 and no mistakes exactly three balls are sorted, then the bloody ball comes.
TEST_F(SortBallsTest, ThreeBallsSortedBringTheBloodyBall) {
    SortBalls& room = balls();
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(room.GetRemaining(), 3 - n);
        EXPECT_NE(ball(room).kind, 3) << n;
        sort(room);
    }
    EXPECT_EQ(room.GetRemaining(), 0);
    EXPECT_EQ(room.GetCurrent(), 3);
    ASSERT_TRUE(waiting(room));
    EXPECT_EQ(ball(room).kind, 3);
    EXPECT_EQ(starts("basketball") + starts("football") + starts("rugby"), 3);
}

// One ball from ready: it appears with the baskets, waits, and a right basket throws it; the
// correct sound waits for its to-net frame while the next ball comes up.
TEST_F(SortBallsTest, ARightBasketThrowsTheBallAndTheCorrectSoundWaitsForItsFrame) {
    SortBalls& room = balls();
    for (const char* b : kBaskets) room.GetItem(b)->SetVisible(false);
    SortBalls::BALL_DATA& first = ball(room);
    frame(room, 0, 0);
    EXPECT_EQ(first.state, SortBalls::BALL_APPEARING);
    EXPECT_TRUE(first.appear->IsVisible());
    EXPECT_TRUE(first.appear->IsAnimPlaying());
    for (const char* b : kBaskets) EXPECT_TRUE(room.GetItem(b)->IsVisible()) << b;
    EXPECT_EQ(starts("ball_appearance"), 1);
    ASSERT_TRUE(waiting(room));
    EXPECT_FALSE(first.appear->IsAnimPlaying());

    watch.record.clear();
    const int kind = first.kind;
    const CSpyItem* target = room.GetItem(kBaskets[kind]);
    const int bx = static_cast<int>(target->GetPos().x + 10), by = static_cast<int>(target->GetPos().y + 10);
    frame(room, bx, by, true);
    EXPECT_FALSE(first.appear->IsVisible());
    EXPECT_TRUE(first.toNet->IsVisible());
    EXPECT_EQ(first.state, SortBalls::BALL_READY) << "a thrown ball is ready again at once";
    EXPECT_EQ(room.GetRemaining(), 2);
    EXPECT_EQ(room.GetCurrent(), 1);
    EXPECT_TRUE(room.IsCorrectSoundPending());
    const char* throws[3] = {"basketball", "football", "rugby"};
    const char* corrects[3] = {"basketball_correct", "football_correct", "rugby_correct"};
    const int frames[3] = {28, 27, 22};
    EXPECT_EQ(starts(throws[kind]), 1);
    EXPECT_EQ(starts("throw_wrong"), 0);
    frame(room, bx, by, false, 0.0f);
    // Frame by frame: no correct sound while the to-net frame is at or below the kind's frame.
    auto* anim = dynamic_cast<CSpyObjAdvAnim*>(first.toNet->GetObject())->GetAnim();
    bool heard = false;
    for (int f = 0; f < 100 && !heard; ++f) {
        const int32_t before = anim->GetFrameNumber();
        frame(room, 0, 0, false, 0.01f);
        heard = starts(corrects[kind]) == 1;
        if (heard) {
            EXPECT_GT(anim->GetFrameNumber(), frames[kind]);
        } else {
            EXPECT_LE(anim->GetFrameNumber(), frames[kind]) << before;
        }
    }
    EXPECT_TRUE(heard);
    EXPECT_FALSE(room.IsCorrectSoundPending());
    EXPECT_NE(ball(room).state, SortBalls::BALL_READY) << "the next ball came up meanwhile";
}

// A miss, by a wrong basket, by a wait longer than the thinking time, or by a wrong click made while
// the ball still appeared: the ball leaves backward with the red cross, nothing is sorted.
TEST_F(SortBallsTest, AMissMakesTheBallLeaveWithTheRedCross) {
    SortBalls& room = balls();
    const struct {
        const char* name;
        int script;  // 0 wrong basket, 1 time out, 2 wrong basket while appearing
    } cases[] = {{"a wrong basket", 0}, {"the thinking time passed", 1}, {"a wrong click while appearing", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        watch.record.clear();
        SortBalls::BALL_DATA& b = ball(room);
        const int wrong = (b.kind + 1) % 4;
        if (c.script == 2) {
            frame(room, 0, 0);
            ASSERT_EQ(b.state, SortBalls::BALL_APPEARING);
            basket(room, wrong);
            EXPECT_EQ(starts("throw_wrong"), 1) << "at the click";
            EXPECT_EQ(b.state, SortBalls::BALL_APPEARING);
            EXPECT_TRUE(room.IsClickPending());
            ASSERT_TRUE(until(room, [&] { return b.state != SortBalls::BALL_APPEARING; }, 100));
        } else {
            ASSERT_TRUE(waiting(room));
            if (c.script == 0) {
                basket(room, wrong);
                EXPECT_EQ(starts("throw_wrong"), 1);
            } else {
                // Up to just below the thinking time of 1 s the ball waits; a moment more is too long.
                frame(room, 0, 0, false, 1.0f - room.GetThinkingTimer() - 0.001f);
                EXPECT_EQ(b.state, SortBalls::BALL_WAITING);
                frame(room, 0, 0, false, 0.002f);
            }
        }
        EXPECT_EQ(b.state, SortBalls::BALL_LEAVING);
        EXPECT_TRUE(b.appear->IsAnimPlaying());
        EXPECT_TRUE(dynamic_cast<CSpyObjAdvAnim*>(b.appear->GetObject())->GetAnim()->IsReverse());
        EXPECT_TRUE(room.GetItem("RED_CROSS")->IsVisible());
        EXPECT_TRUE(room.GetFader().IsFading(room.GetItem("RED_CROSS")));
        for (const char* name : kBaskets) EXPECT_FALSE(room.GetItem(name)->IsVisible()) << name;
        EXPECT_EQ(starts("ball_disappearance"), 1);
        EXPECT_EQ(room.GetRemaining(), 3);
        ASSERT_TRUE(until(room, [&] { return b.state == SortBalls::BALL_READY; }, 100));
        EXPECT_EQ(room.GetCurrent(), 1);
        EXPECT_EQ(room.GetRemaining(), 3);
        EXPECT_FALSE(room.IsClickPending());
        EXPECT_EQ(starts("basketball") + starts("football") + starts("rugby"), 0);
    }
}

// A wrong basket cancels the correct sound of the ball thrown before it.
TEST_F(SortBallsTest, AWrongBasketCancelsAPendingCorrectSound) {
    SortBalls& room = balls("TimeForThinking = 5\nBallCountIfBloodyNotKeep = 1\nCountBalls = 3\n");
    sort(room);
    ASSERT_TRUE(room.IsCorrectSoundPending());
    const int kind = room.GetBalls()[static_cast<size_t>(room.GetOrder()[0])]->kind;
    // The thrown ball is held before its correct frame while the next one comes up and is missed.
    auto* toNet = room.GetBalls()[static_cast<size_t>(room.GetOrder()[0])]->toNet;
    dynamic_cast<CSpyObjAdvAnim*>(toNet->GetObject())->GetAnim()->SetPaused(true);
    sort(room, false);
    EXPECT_FALSE(room.IsCorrectSoundPending());
    dynamic_cast<CSpyObjAdvAnim*>(toNet->GetObject())->GetAnim()->SetPaused(false);
    for (int f = 0; f < 40; ++f) frame(room, 0, 0);
    const char* corrects[3] = {"basketball_correct", "football_correct", "rugby_correct"};
    EXPECT_EQ(starts(corrects[kind]), 0);
}

// The bloody ball sorted wins once its to-net animation ends: the message, the win sound, the
// baskets still shown, and no Solve offered any more.
TEST_F(SortBallsTest, SortingTheBloodyBallWins) {
    SortBalls& room = balls();
    for (int n = 0; n < 3; ++n) sort(room);
    sort(room);
    SortBalls::BALL_DATA& bloody = *room.GetBalls()[6];
    EXPECT_EQ(bloody.state, SortBalls::BALL_THROWN);
    EXPECT_EQ(starts("ball_with_blood_found"), 1);
    EXPECT_FALSE(room.IsSolved());
    ASSERT_TRUE(until(room, [&] { return room.IsSolved(); }, 100));
    EXPECT_FALSE(bloody.toNet->IsAnimPlaying());
    EXPECT_EQ(ui.message.GetTextId(), "AFTER_WIN");
    EXPECT_EQ(starts("win"), 1);
    // The bloody ball lies in its basket: the baskets stay.
    for (const char* b : kBaskets) EXPECT_TRUE(room.GetItem(b)->IsVisible()) << b;
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsHintAvailable());
    // Solved: frames and clicks change nothing more.
    const int32_t current = room.GetCurrent();
    basket(room, 0);
    for (int f = 0; f < 20; ++f) frame(room, 0, 0);
    EXPECT_EQ(room.GetCurrent(), current);
    EXPECT_EQ(starts("win"), 1);
    EXPECT_EQ(starts("throw_wrong"), 0) << "a basket of a done room is no wrong basket";
    EXPECT_FALSE(room.IsClickPending());
    restart(room);
    EXPECT_TRUE(room.GetPropertys().canSolve) << "a new game offers Solve again";
    expectNoErrorLines();
}

// Missing the bloody ball: remaining becomes the step back and the order restarts below the ball
// count minus it; a step back of 0 (or none) brings the bloody ball back at once; a step back above
// the ball count plays on. Each room is then won.
TEST_F(SortBallsTest, MissingTheBloodyBallSendsThePlayerBack) {
    const struct {
        const char* settings;
        int count, stepBack;
    } cases[] = {
        {"TimeForThinking = 1\nBallCountIfBloodyNotKeep = 2\nCountBalls = 5\n", 5, 2},
        {"TimeForThinking = 1\nBallCountIfBloodyNotKeep = 0\nCountBalls = 2\n", 2, 0},
        {"TimeForThinking = 1\nCountBalls = 2\n", 2, 0},
        {"TimeForThinking = 1\nBallCountIfBloodyNotKeep = 3\nCountBalls = 2\n", 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        rooms.ClearRooms();
        log.clear();
        SortBalls& room = balls(c.settings);
        EXPECT_EQ(log.find("is not above BallCountIfBloodyNotKeep") != std::string::npos, c.count <= c.stepBack) << log;
        for (int n = 0; n < c.count; ++n) sort(room);
        ASSERT_EQ(room.GetCurrent(), c.count);
        ASSERT_NO_FATAL_FAILURE(miss(room));
        if (c.stepBack == 0) {
            EXPECT_EQ(room.GetRemaining(), 0);
            EXPECT_EQ(room.GetCurrent(), c.count) << "the bloody ball comes back at once";
        } else {
            EXPECT_EQ(room.GetRemaining(), c.stepBack);
            EXPECT_GE(room.GetCurrent(), 0);
            EXPECT_LT(room.GetCurrent(), std::max(1, c.count - c.stepBack));
            for (int n = 0; n < c.stepBack; ++n) {
                ASSERT_TRUE(waiting(room));
                EXPECT_NE(ball(room).kind, 3) << n;
                sort(room);
            }
            EXPECT_EQ(room.GetRemaining(), 0);
        }
        ASSERT_TRUE(waiting(room));
        EXPECT_EQ(ball(room).kind, 3);
        sort(room);
        EXPECT_TRUE(until(room, [&] { return room.IsSolved(); }, 100));
    }
}

// A "CountBalls" the room cannot play (none, more balls than it holds, negative, no number) keeps the
// default of a ball of each ordinary kind and more than the step back, with one line naming the room,
// the key and the value; the room is then won by sorting those balls and the bloody ball.
TEST_F(SortBallsTest, CountBallsOutOfRangeKeepsTheDefault) {
    const struct {
        const char* value;
        int stepBack, count;
    } cases[] = {{"2147483647", 0, 3}, {"1001", 1, 3}, {"0", 0, 3}, {"-1", 2, 3}, {"abc", 3, 4}, {"nan", 5, 6}, {"3 balls", 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        rooms.ClearRooms();
        log.clear();
        SortBalls& room = balls("TimeForThinking = 1\nBallCountIfBloodyNotKeep = " + std::to_string(c.stepBack) +
                                "\nCountBalls = " + c.value + "\n");
        const std::string line = std::string("SortBalls. Room 'Balls', section [Settings] key 'CountBalls' = '") + c.value +
                                 "' kept its default " + std::to_string(c.count);
        const std::size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged once: " << log;
        EXPECT_EQ(log.find("is not above BallCountIfBloodyNotKeep"), std::string::npos) << log;
        for (int n = 0; n < c.count; ++n) {
            ASSERT_TRUE(waiting(room));
            EXPECT_NE(ball(room).kind, 3) << n;
            sort(room);
        }
        ASSERT_TRUE(waiting(room));
        EXPECT_EQ(ball(room).kind, 3);
        sort(room);
        EXPECT_TRUE(until(room, [&] { return room.IsSolved(); }, 100));
    }
}

// A section left out is named once and the room plays on its defaults: without "Settings" three
// balls (one of each kind), no step back and four seconds a ball; without "Sounds" a silent win.
TEST_F(SortBallsTest, ASectionLeftOutIsNamedOnceAndTheRoomPlaysOnItsDefaults) {
    const struct {
        const char* name;
        bool settings;
        bool sounds;
        int balls;  // before the bloody one
        float time;
        int stepBack;
        int winSounds;
    } cases[] = {
        {"no Settings", false, true, 3, 4.0f, 0, 1},
        {"no Sounds", true, false, 3, 1.0f, 1, 0},
        {"neither", false, false, 3, 4.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rooms.ClearRooms();
        log.clear();
        SortBalls& room = balls(c.settings ? "TimeForThinking = 1\nBallCountIfBloodyNotKeep = 1\nCountBalls = 3\n" : "", c.sounds);
        ASSERT_EQ(room.GetBalls().size(), 7u);
        ASSERT_FALSE(room.GetOrder().empty());
        EXPECT_FLOAT_EQ(room.GetThinkingTime(), c.time);
        EXPECT_EQ(room.GetStepBack(), c.stepBack);
        EXPECT_EQ(room.GetRemaining(), c.balls);
        for (int n = 0; n < c.balls; ++n) sort(room);
        ASSERT_TRUE(waiting(room));
        EXPECT_EQ(ball(room).kind, 3) << "the bloody ball after the default count";
        sort(room);
        EXPECT_TRUE(until(room, [&] { return room.IsSolved(); }, 100));
        EXPECT_EQ(starts("win"), c.winSounds);
        EXPECT_FALSE(solveShown());
        for (const auto& [section, missing] : {std::pair{"Settings", !c.settings}, std::pair{"Sounds", !c.sounds}}) {
            const std::string line = std::string("SortBalls. Room 'Balls', no section [") + section + "]: the room plays on its defaults";
            EXPECT_EQ(countIn(log, line), missing ? 1u : 0u) << line << "\n" << log;
        }
        EXPECT_EQ(log.find("Don't find"), std::string::npos) << log;
    }
}

// A ball whose to-net item is missing stalls the play at that ball; the lookup says so once.
TEST_F(SortBallsTest, ABallWithoutItsItemsStallsThePlay) {
    log.clear();
    SortBalls& room = balls("TimeForThinking = 1\nBallCountIfBloodyNotKeep = 1\nCountBalls = 3\n", true, false);
    const auto lines = [&] {
        size_t n = 0;
        for (size_t at = log.find("#H_BLOODY_BALL_TO_NET"); at != std::string::npos; at = log.find("#H_BLOODY_BALL_TO_NET", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(lines(), 1u) << log;
    for (int n = 0; n < 3; ++n) sort(room);
    ASSERT_EQ(room.GetCurrent(), 3);
    for (int f = 0; f < 100; ++f) frame(room, 0, 0);
    EXPECT_EQ(room.GetCurrent(), 3);
    EXPECT_EQ(room.GetBalls()[6]->state, SortBalls::BALL_READY);
    EXPECT_FALSE(room.IsSolved());
    EXPECT_EQ(lines(), 1u);
    // Solve still ends it, with nothing to fly into the basket.
    solve(room);
    for (int f = 0; f < 5; ++f) frame(room, 0, 0);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(starts("win"), 1);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(lines(), 1u);
}

// A thinking time or a step back the room cannot play with keeps the room's default (4 s, no step
// back), after one line naming the key and the value: a ball waits long enough to be sorted and the
// room can be won.
TEST_F(SortBallsTest, AThinkingTimeOrStepBackOutOfRangeKeepsTheDefault) {
    struct Case {
        const char* key;
        const char* value;
    };
    for (const Case c : {Case{"TimeForThinking", "nan"}, Case{"TimeForThinking", "1e39"}, Case{"TimeForThinking", "abc"},
                         Case{"TimeForThinking", "0"}, Case{"TimeForThinking", "-2"}, Case{"TimeForThinking", "inf"},
                         Case{"BallCountIfBloodyNotKeep", "-1"}, Case{"BallCountIfBloodyNotKeep", "abc"},
                         Case{"BallCountIfBloodyNotKeep", "2147483647"}, Case{"BallCountIfBloodyNotKeep", "1.5"}}) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        rooms.ClearRooms();
        log.clear();
        std::string settings = "TimeForThinking = 1\nBallCountIfBloodyNotKeep = 1\nCountBalls = 3\n";
        const std::size_t at = settings.find(c.key);
        settings.replace(at, settings.find('\n', at) - at, std::string(c.key) + " = " + c.value);
        SortBalls& room = balls(settings);
        const bool time = std::string(c.key) == "TimeForThinking";
        EXPECT_FLOAT_EQ(room.GetThinkingTime(), time ? 4.0f : 1.0f);
        EXPECT_EQ(room.GetStepBack(), time ? 1 : 0);
        EXPECT_NE(log.find(std::string("SortBalls. Room 'Balls', section [Settings] key '") + c.key + "' = '" + c.value + "' kept its default"),
                  std::string::npos)
            << log;
        for (int n = 0; n < 4; ++n) sort(room);
        EXPECT_TRUE(until(room, [&] { return room.IsSolved(); }, 100));
    }
}

// Solve sends the bloody ball into its basket: the counter goes up, the bloody to-net shows, and the
// first frame in which its animation does not play wins.
TEST_F(SortBallsTest, SolveSendsTheBloodyBallIn) {
    SortBalls& room = balls();
    sort(room);
    ASSERT_TRUE(waiting(room));
    ui.panel.SetHintsEnabled(true);
    solve(room);
    EXPECT_EQ(room.GetSolveCount(), 1);
    SortBalls::BALL_DATA& bloody = *room.GetBalls()[6];
    EXPECT_TRUE(bloody.toNet->IsVisible());
    EXPECT_EQ(bloody.state, SortBalls::BALL_THROWN);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(room.GetBalls()[i]->state, SortBalls::BALL_READY);
        EXPECT_FALSE(room.GetBalls()[i]->appear->IsVisible());
        EXPECT_FALSE(room.GetBalls()[i]->toNet->IsVisible());
    }
    EXPECT_EQ(room.GetCurrent(), 3);
    EXPECT_EQ(room.GetRemaining(), 0);
    EXPECT_FALSE(solveShown());
    // The bloody ball flies into its basket: the baskets show.
    for (const char* b : kBaskets) EXPECT_TRUE(room.GetItem(b)->IsVisible()) << b;
    EXPECT_FALSE(room.IsSolved());
    ASSERT_TRUE(until(room, [&] { return room.IsSolved(); }, 100));
    for (const char* b : kBaskets) EXPECT_TRUE(room.GetItem(b)->IsVisible()) << b;
    EXPECT_FALSE(bloody.toNet->IsAnimPlaying());
    EXPECT_EQ(starts("ball_with_blood_found"), 1);
    EXPECT_FALSE(room.GetPropertys().canSolve);

    // A to-net animation that does not play lets the next frame win.
    restart(room);
    frame(room, 0, 0);
    solve(room);
    dynamic_cast<CSpyObjAdvAnim*>(bloody.toNet->GetObject())->GetAnim()->SetPlaying(false);
    frame(room, 0, 0);
    EXPECT_TRUE(room.IsSolved());
}

// The first hint after a reset costs one, later ones are given back; none once solved.
TEST_F(SortBallsTest, OnlyTheFirstHintAfterAResetCosts) {
    SortBalls& room = balls();
    ui.panel.SetHintsCount(5);
    for (int expected : {4, 4, 4}) {
        ASSERT_TRUE(room.IsHintAvailable());
        hint(room);
        EXPECT_EQ(ui.panel.GetHintsCount(), expected);
        EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG");
    }
    restart(room);
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 3);
    solve(room);
    ASSERT_TRUE(until(room, [&] { return room.IsSolved(); }, 100));
    EXPECT_FALSE(room.IsHintAvailable());
}

// ---- saves

// The block: the fader's record, the flags and numbers, the order and the states, no counts.
TEST_F(SortBallsTest, TheBlockIsWrittenFieldByField) {
    SortBalls& room = balls();
    miss(room);
    objtest::Bytes expected;
    // The fader: default speed 1, fading out, its one entry (the red cross, speed 1, out).
    expected.f32(1.0f).u8(1).u32(1).str("RED_CROSS").str("Balls").f32(1.0f).u8(1);
    expected.u8(0).u32(3).f32(room.GetThinkingTimer()).u32(1).u8(0).u8(0).u8(0).u32(0).u32(1);
    for (int32_t entry : room.GetOrder()) expected.u32(static_cast<uint32_t>(entry));
    for (const auto& b : room.GetBalls()) expected.u32(static_cast<uint32_t>(b->state));
    ASSERT_EQ(room.GetFader().GetCount(), 1u);
    EXPECT_EQ(block(room), expected.v);
    EXPECT_EQ(room.GetOrder().size(), 4u);
}

// A game saved while a ball flies and its correct sound waits loads back the same.
TEST_F(SortBallsTest, AGameSavedDuringAThrowLoadsTheSame) {
    SortBalls* room = &balls();
    sort(*room);
    frame(*room, 0, 0);
    ASSERT_TRUE(room->IsCorrectSoundPending());
    const std::vector<int32_t> order = room->GetOrder();
    watch = SoundWatch{};  // the old room's sounds go with it
    room = &expectSaveRoundTrip<SortBalls>();
    EXPECT_EQ(room->GetOrder(), order) << "the saved order replaces the one drawn at loading";
    EXPECT_TRUE(room->IsCorrectSoundPending());
    EXPECT_EQ(room->GetRemaining(), 2);
    EXPECT_EQ(room->GetCurrent(), 1);
    expectNoErrorLines();
}

// Blocks that do not fit the room are refused with the log line and the room reset.
TEST_F(SortBallsTest, BlocksThatDoNotFitAreRefused) {
    SortBalls& room = balls();
    sort(room);
    const std::vector<uint8_t> good = block(room);
    // Offsets in the block: the fader's 9 bytes, solved 9, remaining 10, timer 14, current 18,
    // flags 22-24, pending ball 25, hint step 29, order 33 (four entries), states 49.
    const auto with = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    std::vector<uint8_t> fiveEntries = good;
    fiveEntries.insert(fiveEntries.begin() + 33, {0, 0, 0, 0});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool refused;
    } cases[] = {
        {"as saved", good, false},
        {"order entries of four balls", fiveEntries, true},
        {"a state of 7", with(49, 7), true},
        {"a state of -1", with(49 + 4 * 6, 0xFFFFFFFFu), true},
        {"an order entry of 6 before the end", with(33, 6), true},
        {"the last entry not the bloody ball", with(33 + 12, 2), true},
        {"current past the ball count", with(18, 4), true},
        {"a pending ball outside the order", with(25, 4), true},
        {"remaining below -1", with(10, 0xFFFFFFFEu), true},
        {"a timer that is no number", with(14, 0x7FC00000u), true},
        {"cut by a byte", std::vector<uint8_t>(good.begin(), good.end() - 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        frame(room, 0, 0);
        log.clear();
        EXPECT_TRUE(loadRecord(room, withBlock(room, c.bytes)));
        EXPECT_EQ(log.find("SortBalls::LoadSelf(). Room 'Balls', bad save block") != std::string::npos, c.refused) << log;
        EXPECT_EQ(room.GetRemaining(), c.refused ? 3 : 2);
        EXPECT_EQ(room.GetCurrent(), c.refused ? 0 : 1);
    }
}

// "TimeForThinking" is read in the "C" locale: "2.5" is 2.5 under a decimal-comma locale too.
TEST_F(SortBallsTest, SettingsAreReadInTheCLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) {
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    SortBalls& room = balls("TimeForThinking = 2.5\nBallCountIfBloodyNotKeep = 1\nCountBalls = 3\n");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_FLOAT_EQ(room.GetThinkingTime(), 2.5f);
    EXPECT_EQ(room.GetBallCount(), 3);
}

// Frames of balls coming and going allocate nothing.
TEST_F(SortBallsTest, FramesOfBallsComingAndGoingAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    SortBalls& room = balls("TimeForThinking = 0.2\nBallCountIfBloodyNotKeep = 1\nCountBalls = 3\n");
    for (int f = 0; f < 60; ++f) frame(room, 0, 0);
    watch.record.reserve(watch.record.size() + 10000);
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) {
        source.cursorX = 0;
        source.cursorY = 0;
        input->update();
        room.FrameMove(0.04f, false);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(room.GetRemaining(), 3) << "balls timed out all along";
}

}  // namespace

// The gallery's room from the start: a ball sorted, one sent to a wrong basket, one left too long,
// the game saved and restored while a ball flies, the rest sorted, the bloody ball missed once, the
// step back's balls sorted and the bloody ball sorted; then, after a new start, a hint and Solve.
TEST_F(SortBallsTest, TheGalleryRoomIsPlayedToItsEnd) {
    for (const char* b : kBaskets) game.personage(kHero, true).item(std::string("SortBalls:") + b).useTo({"ONESELF"});
    SortBalls* room = &openGallery<SortBalls>("SortBalls");
    ASSERT_EQ(room->GetBallCount(), 4);
    ASSERT_EQ(room->GetStepBack(), 2);
    ASSERT_EQ(room->GetOrder().size(), 5u);
    watchSounds(*room);
    for (int i = 0; i < SortBalls::SND_COUNT; ++i) EXPECT_NE(room->GetBallSound(static_cast<SortBalls::Sound>(i)), nullptr) << i;
    EXPECT_NE(room->GetWinSound(), nullptr);
    sort(*room);
    miss(*room);
    EXPECT_EQ(starts("throw_wrong"), 1);
    // Left waiting past the thinking time.
    ASSERT_TRUE(waiting(*room));
    ASSERT_TRUE(until(*room, [&] { return ball(*room).state == SortBalls::BALL_LEAVING; }, 200));
    ASSERT_TRUE(until(*room, [&] { return ball(*room).state != SortBalls::BALL_LEAVING; }, 100));
    EXPECT_EQ(room->GetRemaining(), 3);
    sort(*room);
    frame(*room, 0, 0);
    ASSERT_TRUE(room->IsCorrectSoundPending());
    room = &roundTripKeepingInventory<SortBalls>();
    room->Enter(nullptr);
    watchSounds(*room);
    EXPECT_EQ(room->GetRemaining(), 2);
    for (int n = 0; n < 10 && room->GetRemaining() > 0; ++n) sort(*room);
    ASSERT_TRUE(waiting(*room));
    ASSERT_EQ(ball(*room).kind, 3);
    miss(*room);
    EXPECT_EQ(room->GetRemaining(), 2);
    sort(*room);
    sort(*room);
    ASSERT_TRUE(waiting(*room));
    ASSERT_EQ(ball(*room).kind, 3);
    sort(*room);
    ASSERT_TRUE(until(*room, [&] { return room->IsSolved(); }, 100));
    EXPECT_EQ(ui.message.GetTextId(), "AFTER_WIN");
    EXPECT_EQ(starts("win"), 1);
    EXPECT_FALSE(solveShown());

    restart(*room);
    ui.panel.pSolveBtnPanel->SetVisible(true);
    frame(*room, 0, 0);
    hint(*room);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG");
    solve(*room);
    ASSERT_TRUE(until(*room, [&] { return room->IsSolved(); }, 100));
    EXPECT_FALSE(solveShown());
    expectNoErrorLines({"font 'main' not found"});
}
