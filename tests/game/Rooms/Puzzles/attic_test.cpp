// The attic: the ball thrown along its two paths, the animation runner it starts, the alarm and
// "COMPLETE", the two-step clicker, the click counters of the base room and the room's save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gallery_puzzle.h"
#include "settings_text.h"
#include "Rooms/Puzzles/cAtticPuzzle.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

// This one name serves as the room's folder, as the "Attic:" prefix of the hero's item uses, and
// in the error lines.
constexpr const char* kAttic = "Attic";
// These six are the sounds the attic writes and the ones watchSounds follows.
const char* const kSounds[] = {"bowling_put", "alarm", "one_start", "one_end", "two_end", "three_end"};

// Speed and delay are passed as text so tests can give values such as "0", "300" or "3". For
// example, ballSettings("3") yields signalTimer = 3 with speed 1000.
std::string ballSettings(const std::string& signal = "0.5", const std::string& speed = "1000") {
    return "[PuzzleBall]\nball = BALL\ntarget = TARGET\nspeed = " + speed + "\nspeedKachel = 200\nsignalTimer = " + signal + "\n";
}
// F1 or F2 arms the clicker and S1 then shows SECRET, as the clicker test's sequences show.
const std::string kClicker = "[Clicker]\nclickFirst = F1, F2\nclickSecond = S1\nshow = SECRET\n";
// Entries of 1.0, 0.4 and 0.3 s with delays -1, 0.5, 0.5.
const std::string kRunner =
    "[AutoAnimRunner_1]\nanim = A1\nonStart = one_start\nonFinish = one_end\nhideAfterEnd = 1\n"
    "[AutoAnimRunner_2]\nanim = A2\nonFinish = two_end\nhideAfterEnd = 1\nprevRunDelay = 0.5\n"
    "[AutoAnimRunner_3]\nanim = A3\nonFinish = three_end\nprevRunDelay = 0.5\n";
// One click on CLICKER shows C1 but not yet C2.
const std::string kCounter = "[Counter]\nCLICKER = C1, C2\n";

// The target is a 40 x 30 box at room point (150, 100); the ball a 20 x 20 box at (20, 250) with
// its shadow; the runner's three animations, the clicker's items and the counter's in a row at
// the top.
class AtticTest : public GalleryPuzzleTest {
protected:
    // This writes the room's files, gives the hero its uses, adds the puzzle and then runs 30
    // frames of 0.1 s. It clears the sound record afterwards, so each test starts from idle
    // animations and an empty record.
    cAtticPuzzle& attic(const std::string& roomExt = ballSettings() + kClicker + kRunner + kCounter) {
        const std::string d = root + "_Locations/Puzzles/" + kAttic + "/";
        const std::string objects =
            boxes({{"target", 150, 100, 40, 30}, {"ball", 20, 250, 20, 20}, {"ball_shadow", 22, 268, 20, 6}}) +
            row({"F1", "F2", "S1", "OTHER", "SECRET", "CLICKER", "C1", "C2", "COMPLETE"}) +
            "[a1]\nClass = animation\nX = 10\nY = 200\n[a2]\nClass = animation\nX = 40\nY = 200\n"
            "[a3]\nClass = animation\nX = 70\nY = 200\n";
        // The items set to Visible = 0 are the ones the room shows later. #S_BALL ties the shadow
        // box to the ball, and is expected visible when the ball is put back.
        const std::string items =
            itemsIni({{"TARGET", ""}, {"BALL", "IsQuestItem = Cursor\n"}, {"F1", ""}, {"F2", ""}, {"S1", ""}, {"OTHER", ""},
                      {"SECRET", "Visible = 0\n"}, {"CLICKER", ""}, {"C1", "Visible = 0\n"}, {"C2", "Visible = 0\n"},
                      {"COMPLETE", "Visible = 0\n"}, {"A1", "Visible = 0\n"}, {"A2", "Visible = 0\n"}, {"A3", "Visible = 0\n"}}) +
            "[#S_BALL]\nObject = ball_shadow\n";
        // The objects are boxed in lower case, so five items get their Object line rewritten, e.g.
        // "Object = TARGET" becomes "Object = target". If a line is missing, find gives npos and
        // replace throws std::out_of_range.
        std::string fixed = items;
        // The items name their objects in lower case.
        for (const char* n : {"TARGET", "BALL", "A1", "A2", "A3"}) {
            std::string lower = n;
            // The cast to unsigned char keeps std::tolower defined for every byte.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            const std::string from = std::string("Object = ") + n + "\n";
            fixed.replace(fixed.find(from), from.size(), "Object = " + lower + "\n");
        }
        writePuzzleRoom(kAttic, "[Room]\nClass = AtticPuzzle\n", objects, fixed, roomExt);
        // An 80 x 8 strip holds ten 8 x 8 frames, enough for a1's ten.
        picture(d + "Images/strip.png", 80, 8);
        writeText(d + "Images/_images.list", "background.png 8888 8888\nstrip.png 8888 8888\n");
        // At 0.1 s a frame, 10, 4 and 3 frames give the 1.0, 0.4 and 0.3 s entries that kRunner
        // lists.
        writeText(d + "animations.ini", anim("a1", 10) + anim("a2", 4) + anim("a3", 3));
        sounds(kAttic, {"bowling_put", "alarm", "one_start", "one_end", "two_end", "three_end"});
        panel();
        // The uses are given before addPuzzle builds the room.
        game.personage(kHero, true).item(std::string(kAttic) + ":CLICKER").useTo({"ONESELF"});
        game.personage(kHero, true).item(std::string(kAttic) + ":BALL").useTo({(std::string(kAttic) + ":TARGET").c_str()});
        cAtticPuzzle& room = addPuzzle<cAtticPuzzle>(kAttic);
        // The watch takes the room's own sound objects, so it can only be set once the room
        // exists.
        watchSounds(room);
        // Whatever the animations played by themselves has ended.
        for (int i = 0; i < 30; ++i) frame(room, 0, 0, false, 0.1f);
        // Sounds from the settling frames are dropped, so started() sees only what the test
        // causes.
        watch.record.clear();
        return room;
    }
    static std::string anim(const char* name, int frames) {
        return std::string("[") + name + "]\nTextureName = strip\nRectFirstSprite = 0 0 8 8\nFramesCount = " +
               std::to_string(frames) + "\nAnimSpeed = 0.1\nAnimMode = 0\n";
    }
    // The watch is rebuilt from scratch for the given room. A room loaded from a save is a new
    // object and needs this call again.
    void watchSounds(cAtticPuzzle& room) {
        watch = SoundWatch{};
        for (const char* s : kSounds) watch.add(s, room.GetSound(s));
    }
    bool started(const char* sound) const {
        return std::find(watch.record.begin(), watch.record.end(), std::string("start ") + sound) != watch.record.end();
    }
    // The cast truncates toward zero, so a target at x = 150.7 reports 150.
    static std::pair<int, int> targetAt(cAtticPuzzle& room) {
        const aVector2 p = room.GetTarget()->GetPos();
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
    // The ball taken by a click on it, as the player takes it.
    void takeBall(cAtticPuzzle& room, CSpyItem* ball) {
        const aVector2 p = ball->GetPos();
        // Integer halves find the centre: a 20 x 20 ball at (20, 250) is clicked at (30, 260).
        const int x = static_cast<int>(p.x) + ball->GetRoundedWidth() / 2, y = static_cast<int>(p.y) + ball->GetRoundedHeight() / 2;
        frame(room, x, y);
        click(room, x, y);
        // A fatal assertion inside a helper returns only from the helper. The calling test goes
        // on.
        ASSERT_EQ(room.GetCursorItem(), ball) << log;
    }
    // The ball taken, then a left click at the point.
    void throwAt(cAtticPuzzle& room, int x, int y) {
        takeBall(room, room.GetBall());
        frame(room, x, y);
        click(room, x, y);
    }
    // A right click at the point.
    void rightClick(cAtticPuzzle& room, int x, int y) {
        // 0x80 marks the right button down for one frame. Clearing it and running a zero-length
        // frame shows the release without advancing time.
        source.next.buttons[1] = 0x80;
        frame(room, x, y);
        source.next.buttons[1] = 0;
        frame(room, x, y, false, 0.0f);
    }
    void clickItem(cAtticPuzzle& room, const char* name) {
        const aVector2 p = room.GetItem(name)->GetPos();
        // The point (10, 10) inside the item's box is used for every row item.
        frame(room, static_cast<int>(p.x) + 10, static_cast<int>(p.y) + 10);
        click(room, static_cast<int>(p.x) + 10, static_cast<int>(p.y) + 10);
    }
};

// With the target 40 wide, a throw is taken from 40 left of its x through 120 right of it. One
// unit beyond either end is refused.
TEST_F(AtticTest, TheThrowBandTestsOnlyXAndARightClickPutsTheBallBack) {
    cAtticPuzzle& room = attic();
    // This asserts the width the dx values are measured against.
    ASSERT_EQ(room.GetTarget()->GetRoundedWidth(), 40);
    const struct {
        int dx;  // from the target's x; the target is 40 wide
        bool thrown;
    } clicks[] = {{-40, true}, {120, true}, {-41, false}, {121, false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.dx);
        // Each click starts from a restarted room and an empty record, so the counts and sounds
        // belong to that throw.
        restart(room);
        watch.record.clear();
        const auto [tx, ty] = targetAt(room);
        const std::size_t signs = room.GetBadClickSigns().size();
        throwAt(room, tx + c.dx, ty + 120);  // well below the target: the height is not tested
        // A throw takes the ball off the cursor, starts the roll, disables and hides the ball and
        // plays bowling_put. A refused click does none of this but adds one bad-click sign.
        EXPECT_EQ(room.GetCursorItem() == nullptr, c.thrown);
        EXPECT_EQ(room.GetRollPath().IsPlaying(), c.thrown);
        EXPECT_EQ(room.GetBall()->IsDisabled(), c.thrown);
        EXPECT_EQ(room.GetBall()->IsVisible(), c.thrown);
        EXPECT_EQ(started("bowling_put"), c.thrown);
        EXPECT_EQ(room.GetBadClickSigns().size(), signs + (c.thrown ? 0 : 1)) << "the base refuses the click";
    }
    // Still on the cursor after the refused click: a right click puts it back on its start.
    rightClick(room, 300, 200);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(room.GetBall()->IsVisible());
    EXPECT_TRUE(room.GetItem("#S_BALL")->IsVisible());
    // The ball is back at its box's place, (20, 250) from the room's origin.
    EXPECT_EQ(room.GetBall()->GetPos().x, room.GetPos().x + 20.0f);
    EXPECT_EQ(room.GetBall()->GetPos().y, room.GetPos().y + 250.0f);
}

TEST_F(AtticTest, TheBallRollsOnTruncatedPointsThenDropsOntoTheTargetsCentre) {
    const struct {
        const char* signal;
        bool alarmWithTheDrop;
    } delays[] = {{"0", true}, {"0.5", false}};
    for (const auto& d : delays) {
        SCOPED_TRACE(d.signal);
        rooms.ClearRooms();
        // At speed 300 the roll takes several frames. Only the ball and runner sections are given.
        cAtticPuzzle& room = attic(ballSettings(d.signal, "300") + kRunner);
        const auto [tx, ty] = targetAt(room);
        // 100 to the right is inside the band, so this throw is taken.
        throwAt(room, tx + 100, ty + 150);
        int rollFrames = 0;
        // The 200-frame cap ends the loop even if the roll never stops.
        while (room.GetRollPath().IsPlaying() && rollFrames < 200) {
            frame(room, 0, 0);
            ++rollFrames;
            float x = 0, y = 0;
            room.GetRollPath().GetPosition(x, y, nullptr);
            // Once the roll has ended this frame the ball is already on the drop, so the
            // comparison is skipped.
            if (!room.GetRollPath().IsPlaying()) break;
            // While rolling, the ball sits on the path point truncated, not rounded.
            EXPECT_EQ(room.GetBall()->GetPos().x, std::trunc(x));
            EXPECT_EQ(room.GetBall()->GetPos().y, std::trunc(y));
            EXPECT_TRUE(room.GetTarget()->IsVisible());
            EXPECT_EQ(room.GetRunner().GetCurrent(), 0);
        }
        ASSERT_GT(rollFrames, 2);
        // The roll's end: the target hides, the runner starts, the drop begins at the top centre
        // (and moves on in the same frame).
        EXPECT_FALSE(room.GetTarget()->IsVisible());
        EXPECT_EQ(room.GetRunner().GetCurrent(), 1);
        ASSERT_FALSE(room.GetDropPath().GetTessellation().empty());
        // The drop starts at the target's top centre, 20 being half of its 40 width.
        EXPECT_EQ(room.GetDropPath().GetTessellation().front().x, tx + 20);
        EXPECT_EQ(room.GetDropPath().GetTessellation().front().y, ty);
        EXPECT_EQ(room.GetBall()->GetPos().x, tx + 20);
        EXPECT_GT(room.GetBall()->GetPos().y, ty);
        ASSERT_TRUE(room.GetDropPath().IsPlaying());
        while (room.GetDropPath().IsPlaying()) frame(room, 0, 0);
        EXPECT_EQ(room.GetBall()->GetPos().x, tx + 20);
        // It ends at the target's centre, 15 being half of its 30 height.
        EXPECT_EQ(room.GetBall()->GetPos().y, ty + 15);
        // With signal 0 the countdown is already raised when the drop ends. With 0.5 it is still
        // running.
        EXPECT_EQ(room.GetCountdown() == cAtticPuzzle::kRaised, d.alarmWithTheDrop);
        EXPECT_EQ(room.GetAlarm()->isPlaying(), d.alarmWithTheDrop);
    }
}

TEST_F(AtticTest, TheRunnerChainsItsEntriesThenTheAlarmLoopsWhileInTheRoom) {
    // A three-second signal leaves the runner time to play all its entries before the alarm.
    cAtticPuzzle& room = attic(ballSettings("3") + kRunner);
    const auto [tx, ty] = targetAt(room);
    throwAt(room, tx, ty);
    // This steps 0.01 s at a time for at most 100 steps, until entry 1 starts.
    ASSERT_TRUE(until(room, [&] { return room.GetRunner().GetCurrent() == 1; }, 100, 0.01f));
    EXPECT_TRUE(started("one_start"));
    EXPECT_TRUE(room.GetItem("A1")->IsVisible());
    float t = 0.0f;
    while (room.GetRunner().GetCurrent() == 1 && t < 2.0f) frame(room, 0, 0, false, 0.01f), t += 0.01f;
    EXPECT_NEAR(t, 0.5f, 0.015f) << "entry 2 starts half a second in, while entry 1 plays";
    EXPECT_TRUE(room.GetItem("A1")->IsAnimPlaying());
    t = 0.0f;
    while (room.GetRunner().GetCurrent() == 2 && t < 2.0f) frame(room, 0, 0, false, 0.01f), t += 0.01f;
    EXPECT_NEAR(t, 0.4f, 0.03f) << "entry 3 only after entry 2's end";
    EXPECT_TRUE(started("two_end"));
    EXPECT_FALSE(room.GetItem("A2")->IsVisible());
    ASSERT_TRUE(until(room, [&] { return room.GetRunner().GetCurrent() == -1; }, 100, 0.01f));
    EXPECT_FALSE(started("one_end")) << "entry 1 was left early: no finish sound";
    EXPECT_TRUE(room.GetItem("A1")->IsVisible()) << "and no hiding";
    EXPECT_TRUE(started("three_end"));

    // This allows up to 4 s of 0.01 s frames for the three-second signal.
    ASSERT_TRUE(until(room, [&] { return room.IsCompleted(); }, 400, 0.01f));
    EXPECT_TRUE(room.GetItem("COMPLETE")->IsVisible());
    EXPECT_TRUE(room.GetAlarm()->isPlaying());
    EXPECT_TRUE(room.GetAlarm()->isLooped());
    // The alarm follows the player: leaving stops it, and entering restarts it looped.
    room.Leave();
    EXPECT_FALSE(room.GetAlarm()->isPlaying());
    room.Enter(nullptr);
    EXPECT_TRUE(room.GetAlarm()->isPlaying());
    EXPECT_TRUE(room.GetAlarm()->isLooped());
}

TEST_F(AtticTest, TheClickerRevealsAfterAFirstThenASecondClick) {
    // `armed` is the revealed item's user data: "*" while the first click holds, and empty
    // otherwise or after a reset by another click.
    const struct {
        std::vector<const char*> clicks;  // nullptr: an empty spot
        bool revealed;
        const char* armed;
    } sequences[] = {
        {{"F1", "S1"}, true, "*"},
        {{"F2", "S1", "S1"}, true, "*"},  // the second-list click keeps the armed state
        {{"F1", nullptr, "S1"}, false, ""},
        {{"F1", "OTHER", "S1"}, false, ""},
        {{"S1"}, false, ""},
        {{"F1"}, false, "*"},
    };
    cAtticPuzzle& room = attic();
    for (const auto& s : sequences) {
        // The trace gives the number of clicks and the first name, e.g. "2F1".
        SCOPED_TRACE(::testing::PrintToString(s.clicks.size()) + (s.clicks[0] ? s.clicks[0] : ""));
        restart(room);
        for (const char* c : s.clicks) {
            if (c != nullptr) {
                clickItem(room, c);
            } else {
                // (300, 290) from the room's origin lies outside every box this fixture places.
                frame(room, static_cast<int>(room.GetPos().x) + 300, static_cast<int>(room.GetPos().y) + 290);
                click(room, static_cast<int>(room.GetPos().x) + 300, static_cast<int>(room.GetPos().y) + 290);
            }
        }
        EXPECT_EQ(room.GetRevealed()->IsVisible(), s.revealed);
        EXPECT_EQ(room.GetRevealed()->GetUserData(), s.armed);
    }
    // The base room's counter still reveals its list.
    restart(room);
    // The counter section still works alongside the room's own clicker.
    clickItem(room, "CLICKER");
    EXPECT_TRUE(room.GetItem("C1")->IsVisible());
    EXPECT_FALSE(room.GetItem("C2")->IsVisible());
}

TEST_F(AtticTest, SavesContinueTheRollTheCountdownTheRunnerAndTheCompletedRoom) {
    // At speed 100 the roll is slow enough to save in mid-path, and signal 1 leaves a countdown to
    // save.
    cAtticPuzzle& first = attic(ballSettings("1", "100") + kRunner);
    const auto [tx, ty] = targetAt(first);
    throwAt(first, tx + 100, ty + 150);
    for (int i = 0; i < 5; ++i) frame(first, 0, 0);
    ASSERT_TRUE(first.GetRollPath().IsPlaying());
    float x0 = 0, y0 = 0;
    first.GetRollPath().GetPosition(x0, y0, nullptr);
    // Mid-roll: the loaded path goes on from the saved point.
    SCOPED_TRACE("round trip 1");
    // The round trip returns a new room object, so its sounds are rewatched and it is entered
    // before it is checked.
    cAtticPuzzle& midRoll = expectSaveRoundTrip<cAtticPuzzle>();
    watchSounds(midRoll);
    midRoll.Enter(nullptr);
    float x1 = 0, y1 = 0;
    ASSERT_TRUE(midRoll.GetRollPath().IsPlaying());
    midRoll.GetRollPath().GetPosition(x1, y1, nullptr);
    // The position matches exactly, so the saved point is restored rather than recomputed.
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    frame(midRoll, 0, 0);
    float x2 = 0, y2 = 0;
    midRoll.GetRollPath().GetPosition(x2, y2, nullptr);
    EXPECT_NEAR(std::hypot(x2 - x1, y2 - y1), 4.0f, 0.01f) << "100 a second for 0.04 s";
    ASSERT_TRUE(until(midRoll, [&] { return midRoll.GetRunner().GetCurrent() == 1; }));

    // Mid-runner: the entry goes on, its time counted from the load.
    frame(midRoll, 0, 0, false, 0.3f);
    ASSERT_EQ(midRoll.GetRunner().GetCurrent(), 1);
    SCOPED_TRACE("round trip 2");
    cAtticPuzzle& midRunner = expectSaveRoundTrip<cAtticPuzzle>();
    watchSounds(midRunner);
    midRunner.Enter(nullptr);
    EXPECT_EQ(midRunner.GetRunner().GetCurrent(), 1);
    EXPECT_EQ(midRunner.GetRunner().GetTime(), 0.0f);

    // Mid-countdown: the alarm comes when the rest of the countdown has run.
    const float left = midRunner.GetCountdown();
    // More than 0.2 s must remain so the two frames below fall on either side of the end.
    ASSERT_GT(left, 0.2f);
    SCOPED_TRACE("round trip 3");
    cAtticPuzzle& midCountdown = expectSaveRoundTrip<cAtticPuzzle>();
    watchSounds(midCountdown);
    midCountdown.Enter(nullptr);
    EXPECT_EQ(midCountdown.GetCountdown(), left);
    // For example, with 0.7 s left, 0.65 s is not enough and a further 0.1 s passes the end.
    frame(midCountdown, 0, 0, false, left - 0.05f);
    EXPECT_FALSE(midCountdown.IsCompleted());
    frame(midCountdown, 0, 0, false, 0.1f);
    EXPECT_TRUE(midCountdown.IsCompleted());
    EXPECT_TRUE(midCountdown.GetAlarm()->isPlaying());

    // Completed: entering the loaded room starts the looping alarm again.
    SCOPED_TRACE("round trip 4");
    cAtticPuzzle& done = expectSaveRoundTrip<cAtticPuzzle>();
    // Stopping the sounds first means the check sees the alarm that Enter starts.
    done.StopSounds();
    done.Enter(nullptr);
    EXPECT_TRUE(done.GetAlarm()->isPlaying());
    EXPECT_TRUE(done.GetAlarm()->isLooped());
    EXPECT_TRUE(done.GetItem("COMPLETE")->IsVisible());
    // No error line may appear across all four round trips.
    expectNoErrorLines();
}

TEST_F(AtticTest, PathLengthsOutsideTheRecordAreRefusedAndTheRoomReset) {
    cAtticPuzzle& room = attic();
    const auto [tx, ty] = targetAt(room);
    throwAt(room, tx, ty + 100);
    frame(room, 0, 0);
    const std::vector<uint8_t> good = recordOf(room);
    // Calling CRoomBase::SaveSelf by its qualified name skips the attic's override, so `base` is
    // the size of the base room's block alone.
    const std::vector<uint8_t> base = [&] {
        SaveLoadSystem system;
        aPayloadWriter out;
        room.CRoomBase::SaveSelf(system, out);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    }();
    // The roll path's length field comes after the base block and the 4-byte runner entry number.
    const std::size_t rollLength = base.size() + 4;  // after the runner's entry number
    // `rest` counts the bytes after that field. A length of rest + 1 therefore runs one byte past
    // the record.
    const std::size_t rest = good.size() - rollLength - 4;
    const struct {
        const char* name;
        int64_t length;
    } cases[] = {{"minus one", -1}, {"one past the record", static_cast<int64_t>(rest) + 1}, {"huge", 0x7FFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        std::vector<uint8_t> bad = good;
        const uint32_t l = static_cast<uint32_t>(c.length);
        // The length is written low byte first, e.g. 0x7FFFFFFF as FF FF FF 7F.
        for (int i = 0; i < 4; ++i) bad[rollLength + static_cast<std::size_t>(i)] = static_cast<uint8_t>(l >> (8 * i));
        // A bad block only resets this room: the load as a whole still succeeds.
        EXPECT_TRUE(loadRecord(room, bad)) << "the rest of the game still loads";
        EXPECT_NE(log.find("cAtticPuzzle::LoadSelf(). Room 'Attic', bad save block"), std::string::npos) << log;
        EXPECT_FALSE(room.GetRollPath().IsPlaying());
        EXPECT_EQ(room.GetCountdown(), cAtticPuzzle::kIdle);
    }
    // The same room still loads the untouched record afterwards.
    EXPECT_TRUE(loadRecord(room, good));
    EXPECT_TRUE(room.GetRollPath().IsPlaying());
}

// Without its sections, or with them there and their keys gone, the room plays on its own items:
// the ball is thrown at the basket and the alarm follows. The first mechanism is the gear the room
// ships with, which this room has not: it plays nothing. Each missing section, and each missing key,
// is told once.
TEST_F(AtticTest, WithoutItsSectionsTheRoomPlaysOnItsOwnItems) {
    // These are the keys whose "has no key" lines the emptied case expects, one per key.
    const std::vector<std::string> ball = {"ball", "target", "speed", "speedKachel", "signalTimer"};
    const std::vector<std::string> clicker = {"clickFirst", "clickSecond", "show"};
    const std::vector<std::string> runner = {"anim", "onStart", "onFinish", "prevRunDelay"};
    // "dropped" keeps only the counter. "emptied" gives the three sections with no keys. The third
    // case names another room's ball.
    const struct {
        const char* name;
        std::string ext;
        std::vector<std::string> lines;
    } cases[] = {
        {"dropped", kCounter,
         {"no section [PuzzleBall]: the room plays on its defaults", "no section [Clicker]: the room plays on its defaults",
          "no section [AutoAnimRunner_1]: the room plays on its defaults"}},
        {"emptied", "[PuzzleBall]\n[Clicker]\n[AutoAnimRunner_1]\n" + kCounter, {}},
        // The room looks for its ball among its own items: another room's names none of them.
        {"a ball of another room",
         "[PuzzleBall]\nball = PuzzleGallery:BALL\ntarget = TARGET\nspeed = 400\nspeedKachel = 150\nsignalTimer = 1\n"
         "[Clicker]\nclickFirst = CANDLE\nclickSecond = TRUNK\nshow = NOTE\n" + kCounter,
         {"section [PuzzleBall] key 'ball' = 'PuzzleGallery:BALL' names no item of the room: the room plays on its default 'BALL'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rooms and log are cleared so each case's lines are counted on their own.
        rooms.ClearRooms();
        log.clear();
        cAtticPuzzle& room = attic(c.ext);
        std::vector<std::string> lines = c.lines;
        if (lines.empty()) {
            for (const auto& [section, keys] : {std::pair{"PuzzleBall", ball}, std::pair{"Clicker", clicker},
                                                std::pair{"AutoAnimRunner_1", runner}}) {
                for (const std::string& key : keys) {
                    // The line stops at the opening quote, so any default value matches.
                    lines.push_back(std::string("section [") + section + "] has no key '" + key +
                                    "': the room plays on its default '");
                }
            }
        }
        for (const std::string& text : lines) {
            const std::string line = "Room 'Attic', " + text;
            std::size_t n = 0;
            // This counts every occurrence, so a line told twice fails the test.
            for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
            EXPECT_EQ(n, 1u) << line << "\n" << log;
        }
        EXPECT_EQ(log.find("no [PuzzleBall] section"), std::string::npos) << log;
        // In every case the ball and target fall back to the room's own BALL and TARGET.
        EXPECT_EQ(room.GetBall(), room.GetItem("BALL"));
        EXPECT_EQ(room.GetTarget(), room.GetItem("TARGET"));
        // The runner keeps one entry without an item. Its default 'GEAR' is not an item of this
        // room, which is told once.
        ASSERT_EQ(room.GetRunner().m_entries.size(), 1u);
        EXPECT_EQ(room.GetRunner().m_entries[0].item, nullptr);
        EXPECT_EQ(countIn(log, "section [AutoAnimRunner_1] key 'anim' = 'GEAR' names no item of the room: the room plays "
                               "without it"),
                  1u)
            << log;
        const auto [tx, ty] = targetAt(room);
        throwAt(room, tx, ty);
        // Even so, the thrown ball completes the room within 4 s of 0.01 s frames.
        ASSERT_TRUE(until(room, [&] { return room.IsCompleted(); }, 400, 0.01f)) << log;
        EXPECT_TRUE(room.GetItem("COMPLETE")->IsVisible());
    }
}

TEST_F(AtticTest, FramesWithoutAChangeAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    cAtticPuzzle& room = attic();
    // One frame runs before the scope, so only the 1000 frames after it count.
    frame(room, 0, 0);
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) frame(room, 0, 0);
    EXPECT_EQ(scope.count(), 0u);
}

// ---- the gallery's room

class AtticGalleryTest : public AtticTest {
protected:
    // With `copy` false the room's folders are in place already (copied and changed by the test).
    cAtticPuzzle& gallery(bool copy = true) {
        // The gallery room's uses carry its own name, AtticPuzzle, rather than kAttic.
        gametest::PersonageBuilder hero = game.personage(kHero, true);
        hero.item("AtticPuzzle:BALL").useTo({"AtticPuzzle:TARGET"});
        hero.item("AtticPuzzle:CRATE").useTo({"ONESELF"});
        // The plate the alarm lights reads the game's texts in the "main" font.
        cAtticPuzzle& room = openGallery<cAtticPuzzle>("AtticPuzzle", copy);
        watchSounds(room);
        // The gallery room also has a gear start and a bell end, watched beside the six common
        // sounds.
        for (const char* s : {"gear_start", "bell_end"}) watch.add(s, room.GetSound(s));
        return room;
    }
    // A click on the ball picks it up; a click right of the basket throws it.
    void pickAndThrow(cAtticPuzzle& room) {
        const aVector2 ball = room.GetBall()->GetPos();
        // The 14-unit offset is the point inside the ball that is clicked.
        frame(room, static_cast<int>(ball.x) + 14, static_cast<int>(ball.y) + 14);
        click(room, static_cast<int>(ball.x) + 14, static_cast<int>(ball.y) + 14);
        ASSERT_EQ(room.GetCursorItem(), room.GetBall()) << log;
        const auto [tx, ty] = targetAt(room);
        // The throw lands 150 right of and 60 below the target. The ASSERT requires the roll to
        // start from it.
        frame(room, tx + 150, ty + 60);
        click(room, tx + 150, ty + 60);
        ASSERT_TRUE(room.GetRollPath().IsPlaying());
    }
    void expectAlarm(cAtticPuzzle& room) {
        EXPECT_TRUE(until(room, [&] { return room.IsCompleted(); }, 500));
        EXPECT_TRUE(room.GetItem("COMPLETE")->IsVisible());
        EXPECT_EQ(room.GetItem("COMPLETE")->GetText(), u"The alarm is ringing!") << "the plate says it";
        EXPECT_TRUE(room.GetAlarm()->isPlaying());
        EXPECT_FALSE(room.GetTarget()->IsVisible());
        // Only after the runner ends are all three machine parts expected visible.
        EXPECT_TRUE(until(room, [&] { return room.GetRunner().GetCurrent() == -1; }, 500));
        for (const char* part : {"GEAR", "LEVER", "BELL"}) EXPECT_TRUE(room.GetItem(part)->IsVisible()) << part;
    }
};

TEST_F(AtticGalleryTest, TheBallThrownIntoTheBasketSetsOffTheMachineryAndTheAlarm) {
    cAtticPuzzle& room = gallery();
    ASSERT_NE(room.GetAlarm(), nullptr);
    // The gallery room's runner has three entries.
    ASSERT_EQ(room.GetRunner().m_entries.size(), 3u);
    // The clicker and the crate on the way.
    for (const char* c : {"CANDLE", "TRUNK", "CRATE"}) clickItem(room, c);
    EXPECT_TRUE(room.GetItem("NOTE")->IsVisible());
    EXPECT_TRUE(room.GetItem("BOOK_1")->IsVisible());
    pickAndThrow(room);
    expectAlarm(room);
    EXPECT_TRUE(started("bowling_put"));
    EXPECT_TRUE(started("gear_start"));
    EXPECT_TRUE(started("bell_end"));
    expectNoErrorLines();
}

// A path speed at which the ball would take minutes to reach the basket, or hours (under 20 units
// a second), keeps its default with one line; 20 itself is played. The ball still lands and the
// alarm rings.
TEST_F(AtticGalleryTest, PathSpeedsTooSlowToBringTheBallInKeepTheirDefaults) {
    const struct {
        const char* setting;
        const char* key;
        const char* value;
        // `setting` is the text replaced in room_ext.ini. 1e-5 and 0.5 fall below 20 and keep
        // their default, while 20 itself is played.
        const char* def;  // null: the value is played
    } rows[] = {{"speed=400", "speed", "1e-5", "400"},
                {"speed=400", "speed", "0.5", "400"},
                {"speedKachel=150", "speedKachel", "1e-5", "150"},
                {"speed=400", "speed", "20", nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.key) + "=" + r.value);
        rooms.ClearRooms();
        // The folder is copied first and then changed, so gallery(false) must not copy it again.
        copyGalleryRoom("AtticPuzzle");
        changeSetting("Inv1/AtticPuzzle/room_ext.ini", r.setting, std::string(r.key) + "=" + r.value);
        log.clear();
        cAtticPuzzle& room = gallery(false);
        // For the played row the text ends at "kept its default ", and no such line may appear.
        const std::string line = std::string("AtticPuzzle. Room 'AtticPuzzle', section [PuzzleBall] key '") + r.key + "' = '" + r.value +
                                 "' kept its default " + (r.def != nullptr ? r.def : "");
        EXPECT_EQ(log.find(line) != std::string::npos, r.def != nullptr) << log;
        pickAndThrow(room);
        expectAlarm(room);
    }
}

TEST_F(AtticGalleryTest, SavedHalfwayRestoredAndFinished) {
    cAtticPuzzle& first = gallery();
    pickAndThrow(first);
    // One frame into the roll, the save catches the ball mid-path.
    frame(first, 0, 0);
    cAtticPuzzle& room = expectSaveRoundTrip<cAtticPuzzle>();
    watchSounds(room);
    room.Enter(nullptr);
    ASSERT_TRUE(room.GetRollPath().IsPlaying());
    expectAlarm(room);
    expectNoErrorLines();
}

}  // namespace
