// The click-counter and alarm rooms: clicks through the scripted mouse on rooms written from texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rooms/Generic/cRoomClickCounter.h"
#include "Rooms/Generic/cUtilityAlarm.h"
#include "../room_play_fixture.h"

using namespace roomtest;

namespace {

class GenericRoomTest : public PlayTest {
protected:
    // The mouse rests on the point for a frame of no time, then the button goes down there.
    int32_t clickAt(CRoomBase& room, int x, int y, float dt = 0.0f) {
        frame(room, x, y, false, 0.0f);
        const int32_t state = frame(room, x, y, true, dt);
        frame(room, x, y, false, 0.0f);
        return state;
    }
};

// ---- click counter

// The clicker BELL (box 0) over hidden items A, B, C (boxes 1 to 3); the hero may click BELL.
class ClickCounterTest : public GenericRoomTest {
protected:
    cRoomClickCounter& counterRoom(const std::string& ext) {
        hero("BELL").useTo({"ONESELF"});
        return playRoom<cRoomClickCounter>(
            row({"BELL", "A", "B", "C"}),
            itemsIni({{"BELL", ""}, {"A", "Visible = 0\n"}, {"B", "Visible = 0\n"}, {"C", "Visible = 0\n"}}), ext);
    }
    // The letters of the items A, B, C that are visible.
    static std::string shown(CRoomBase& room) {
        std::string s;
        for (const char* name : {"A", "B", "C"}) {
            if (room.GetItem(name)->IsVisible()) s += name;
        }
        return s;
    }
    int32_t bellClicks() { return personages.GetCurrentPersonage()->GetItemClickCount(CItemKey("hall:BELL")); }
};

// Each click on the clicker reveals the next entry of the first record naming it; a name without
// an item is left out; once the list is through, clicks reveal nothing. The
// room's own click handling runs on every click.
TEST_F(ClickCounterTest, ClicksRevealTheFirstRecordsItemsOneByOne) {
    struct Case {
        const char* ext;
        const char* afterClicks[4];
    };
    const Case cases[] = {
        {"[Counter]\nBELL = A, B C\n", {"A", "AB", "ABC", "ABC"}},
        {"[Counter]\nBELL = A, GHOST, B\n", {"A", "AB", "AB", "AB"}},
        {"[Counter]\nBELL = A\nBELL = B, C\n", {"A", "A", "A", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        rooms.ClearRooms();
        log.clear();
        cRoomClickCounter& room = counterRoom(c.ext);
        const int32_t before = bellClicks();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(click(room, cx(0), kY), ROOM_ACTIVE);
            EXPECT_EQ(shown(room), c.afterClicks[i]) << "click " << i + 1;
        }
        EXPECT_EQ(bellClicks() - before, 4);
    }
}

// A clicker or an item of its list that is no item of the room, or a list given empty, is told once
// by the reader naming the room, the section and the key, and left out.
TEST_F(ClickCounterTest, NamesWithoutItemsAreToldOnceAndLeftOut) {
    const std::string head = "RoomClickCounter. Room 'hall', section [Counter] ";
    const struct {
        const char* ext;
        std::string line;
        std::vector<const char*> revealed;  // of the BELL record; empty: no BELL record
    } cases[] = {
        {"[Counter]\nBELL = A, GHOST, B\n", head + "key 'BELL' = 'GHOST' names no item of the room: the room plays without it",
         {"A", "B"}},
        {"[Counter]\nBELL =\n", head + "has no value for key 'BELL': the room plays without it", {}},
        {"[Counter]\nBELL = hall2:A\n", head + "key 'BELL' = 'hall2:A' names no item of the room: the room plays without it", {}},
        {"[Counter]\nNOBELL = C\n", head + "key 'NOBELL' names no item of the room: the room plays without it", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        rooms.ClearRooms();
        log.clear();
        cRoomClickCounter& room = counterRoom(c.ext);
        EXPECT_EQ(countLogged(c.line), 1) << log;
        EXPECT_EQ(countLogged("section [Counter]"), 1) << log;
        EXPECT_EQ(countLogged("Cannot find item"), 0) << log;
        std::vector<CSpyItem*> revealed;
        for (const char* name : c.revealed) revealed.push_back(room.GetItem(name));
        const bool bell = !room.GetCounters().empty() && room.GetCounters()[0].clicker == room.GetItem("BELL");
        EXPECT_EQ(bell ? room.GetCounters()[0].revealed : std::vector<CSpyItem*>{}, revealed);
        EXPECT_TRUE(room.IsActive());
    }
}

// One record per key of [Counter], in file order; an empty or absent section gives none, and an
// absent one is told once: the room plays as any room.
TEST_F(ClickCounterTest, RecordsFollowTheCounterKeysInFileOrder) {
    struct Case {
        const char* ext;
        std::vector<std::pair<const char*, size_t>> records;  // clicker, entries
        bool told = false;
    };
    const Case cases[] = {
        // A clicker named again is played by its first record only, the one kept.
        {"[Counter]\nC = A\nBELL = B C, A\nA = B\nBELL = C\n", {{"C", 1}, {"BELL", 3}, {"A", 1}}},
        {"[Counter]\n", {}},
        {"[Other]\nBELL = A\n", {}, true},
    };
    const std::string line = "RoomClickCounter. Room 'hall', no section [Counter]: the room plays on its defaults";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        rooms.ClearRooms();
        log.clear();
        cRoomClickCounter& room = counterRoom(c.ext);
        EXPECT_EQ(countLogged(line), c.told ? 1 : 0) << log;
        ASSERT_EQ(room.GetCounters().size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(room.GetCounters()[i].clicker, room.GetItem(c.records[i].first)) << i;
            EXPECT_EQ(room.GetCounters()[i].revealed.size(), c.records[i].second) << i;
            EXPECT_EQ(room.GetCounters()[i].count, 0u);
        }
    }
}

// Counts are not saved: after loading, the items keep their saved visibility and the clicker starts
// again at its first entry.
TEST_F(ClickCounterTest, ALoadedGameStartsTheClickerAtItsFirstItem) {
    cRoomClickCounter& room = counterRoom("[Counter]\nBELL = A, B, C\n");
    click(room, cx(0), kY);
    click(room, cx(0), kY);
    ASSERT_EQ(shown(room), "AB");
    const std::vector<uint8_t> image = saveGame();
    click(room, cx(0), kY);
    ASSERT_EQ(shown(room), "ABC");

    ASSERT_TRUE(loadGame(image)) << log;
    EXPECT_EQ(shown(room), "AB");
    EXPECT_EQ(room.GetCounters()[0].count, 0u);
    click(room, cx(0), kY);
    click(room, cx(0), kY);
    EXPECT_EQ(shown(room), "AB");  // A and B again
    click(room, cx(0), kY);
    EXPECT_EQ(shown(room), "ABC");
    // A reset restores the items' start state and the counts.
    room.Reset();
    EXPECT_EQ(shown(room), "");
    EXPECT_EQ(room.GetCounters()[0].count, 0u);
}

// ---- alarm

// Targets T1 and T2 (boxes 0 and 1), OTHER (box 2), the text item SIGN; the room's texts "Calm"
// and "Fire".
class AlarmTest : public GenericRoomTest {
protected:
    static constexpr const char* kSettings =
        "[TargetInfo]\ntargets = T1, T2\nTextItem = SIGN\nwait_time = 0.5\nTextId1 = NORMAL\nTextId2 = ALARM\n";

    cUtilityAlarm& alarmRoom(const std::string& ext = kSettings) {
        addFont();
        writeText(root + "lang/_Locations/Rooms/hall/room.txt", "NORMAL \"Calm\"\nALARM \"Fire\"\n");
        return playRoom<cUtilityAlarm>(
            row({"T1", "T2", "OTHER"}) +
                "[SIGN]\nClass = text\nX = 200\nY = 100\nWidth = 100\nHeight = 20\nFont = digits\n",
            itemsIni({{"T1", ""}, {"T2", ""}, {"OTHER", ""}, {"SIGN", ""}}), ext);
    }
    std::u16string sign(CRoomBase& room) { return room.GetItem("SIGN")->GetText(); }
};

// One table of frames: where the mouse is, whether the button goes down, the frame time and whether
// the frame is frozen; then the text shown and the time left.
TEST_F(AlarmTest, TargetsRaiseTheAlarmForItsTimeThenTheNormalTextShows) {
    cUtilityAlarm& room = alarmRoom();
    struct Step {
        int box;
        bool down;
        float dt;
        bool frozen;
        const char16_t* text;
        float left;
    };
    const Step steps[] = {
        {0, false, 0.04f, false, u"", 0.0f},     // resting on a target raises nothing
        {0, true, 0.04f, false, u"Fire", 0.46f},  // pressed: alarm, counting from this frame
        {0, false, 0.2f, false, u"Fire", 0.26f},
        {0, false, 0.2f, true, u"Fire", 0.26f},   // frozen: no counting
        {0, true, 0.2f, true, u"Fire", 0.26f},    // nor clicks
        {1, false, 0.0f, false, u"Fire", 0.26f},
        {1, true, 0.1f, false, u"Fire", 0.4f},    // the other target starts it again
        {1, false, 0.3f, false, u"Fire", 0.1f},
        {1, false, 0.1f, false, u"Calm", 0.0f},   // time is up
        {2, false, 0.0f, false, u"Calm", 0.0f},
        {2, true, 0.04f, false, u"Calm", 0.0f},   // not a target
        {2, false, 0.5f, false, u"Calm", 0.0f},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        frame(room, cx(s.box), kY, s.down, s.dt, s.frozen);
        EXPECT_EQ(sign(room), s.text);
        EXPECT_NEAR(room.GetCountdown(), s.left, 1e-5f);
    }

    // A room that is not being played takes no clicks and does not count.
    clickAt(room, cx(0), kY, 0.04f);
    ASSERT_NEAR(room.GetCountdown(), 0.46f, 1e-5f);
    room.Leave();
    ASSERT_FALSE(room.IsActive());
    frame(room, cx(0), kY, false, 0.3f);
    EXPECT_NEAR(room.GetCountdown(), 0.46f, 1e-5f);
    EXPECT_EQ(sign(room), u"Fire");
}

// Only a press over the room counts: the item the mouse rested on before it went over the panel or
// the message window, or before the room was left, raises nothing.
TEST_F(AlarmTest, PressesAwayFromTheRoomRaiseNothing) {
    cUtilityAlarm& room = alarmRoom();
    struct Case {
        const char* what;
        int x, y;
        bool message, leave;
    };
    const Case cases[] = {
        {"over the panel", 300, 710, false, false},
        {"over the message window", 260, 110, true, false},
        {"first press after coming back", 300, 200, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame(room, cx(0), kY, false, 0.0f);  // resting on a target
        if (c.message) ui.message.ShowText("SOMETHING", kRoom);
        if (c.leave) {
            room.Leave();
            room.Enter(nullptr);
        }
        if (!c.leave) frame(room, c.x, c.y, false, 0.0f);
        frame(room, c.x, c.y, true, 0.04f);
        frame(room, c.x, c.y, false, 0.0f);
        EXPECT_EQ(room.GetCountdown(), 0.0f);
        EXPECT_EQ(sign(room), u"");
        ui.message.Hide();
    }
}

TEST_F(AlarmTest, WaitTimeOfZeroOrLessKeepsTheAlarmTextUp) {
    for (const char* wait : {"0", "-2"}) {
        SCOPED_TRACE(wait);
        rooms.ClearRooms();
        cUtilityAlarm& room = alarmRoom(std::string("[TargetInfo]\ntargets = T1\nTextItem = SIGN\nwait_time = ") +
                                        wait +
                                        "\nTextId1 = NORMAL\nTextId2 = ALARM\n");
        clickAt(room, cx(0), kY, 0.04f);
        for (int f = 0; f < 50; ++f) frame(room, 300, 200, false, 0.1f);
        EXPECT_EQ(sign(room), u"Fire");
        EXPECT_LE(room.GetCountdown(), 0.0f);
    }
}

// Without its targets the room is told once and plays as any room: a click raises no alarm, and no
// key of the section is reported missing one by one.
TEST_F(AlarmTest, MissingTargetInfoIsToldOnceAndTheRoomPlaysWithoutAlarm) {
    cUtilityAlarm& room = alarmRoom("");
    room.Reset();
    room.Enter(nullptr);
    EXPECT_EQ(countLogged("UtilityAlarm. Room 'hall', no section [TargetInfo]: the room plays on its defaults"), 1) << log;
    for (const char* key : {"targets", "TextItem", "wait_time", "TextId1", "TextId2"}) {
        EXPECT_EQ(countLogged(std::string("Cannot find key \"") + key + "\""), 0) << key;
    }
    EXPECT_EQ(room.GetTextItem(), nullptr);
    clickAt(room, cx(0), kY, 0.04f);
    EXPECT_EQ(room.GetCountdown(), 0.0f);
    EXPECT_EQ(sign(room), u"");
    EXPECT_TRUE(room.IsActive());
}

// A value the alarm cannot use (given empty, naming nothing, an item of another room, no number) is
// told once, naming the room, the section and the key; the room plays on without it, and without a
// text item the alarm still counts down.
TEST_F(AlarmTest, AValueItCannotUseIsToldOnceAndTheRoomPlaysOn) {
    const std::string head = "UtilityAlarm. Room 'hall', section [TargetInfo] ";
    const std::string without = ": the room plays without it";
    const struct {
        const char* key;
        const char* value;
        std::string line;
    } cases[] = {
        {"targets", "", head + "has no value for key 'targets'" + without},
        {"targets", "GHOST", head + "key 'targets' = 'GHOST' names no item of the room" + without},
        {"TextItem", "", head + "has no value for key 'TextItem'" + without},
        {"TextItem", "NOSIGN", head + "key 'TextItem' = 'NOSIGN' names no item of the room" + without},
        {"TextItem", "study:SIGN", head + "key 'TextItem' = 'study:SIGN' names no item of the room" + without},
        {"TextId1", "NOPE", head + "key 'TextId1' = 'NOPE' names no text" + without},
        {"TextId2", "", head + "has no value for key 'TextId2'" + without},
        {"TextId2", "NOPE", head + "key 'TextId2' = 'NOPE' names no text" + without},
        {"wait_time", "three", head + "key 'wait_time' = 'three' kept its default 0"},
    };
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"targets", "T1"}, {"TextItem", "SIGN"}, {"wait_time", "0.5"}, {"TextId1", "NORMAL"}, {"TextId2", "ALARM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        std::string ext = "[TargetInfo]\n";
        for (const auto& [key, value] : settings) ext += key + " = " + (key == c.key ? c.value : value) + "\n";
        rooms.ClearRooms();
        log.clear();
        cUtilityAlarm& room = alarmRoom(ext);
        EXPECT_EQ(countLogged(c.line), 1) << log;
        EXPECT_EQ(countLogged("section [TargetInfo]"), 1) << log;
        EXPECT_EQ(countLogged("Cannot find item"), 0) << log;
        clickAt(room, cx(0), kY, 0.04f);
        EXPECT_TRUE(room.IsActive());
    }
}

// Keys left out play on their defaults: no targets, no text item, a wait of 0.
TEST_F(AlarmTest, KeysLeftOutLeaveAQuietAlarm) {
    cUtilityAlarm& bare = alarmRoom("[TargetInfo]\ntargets = T1\n");
    EXPECT_EQ(countLogged("section [TargetInfo] has no key 'wait_time': the room plays on its default '0'"), 1) << log;
    EXPECT_EQ(bare.GetTextItem(), nullptr);
    EXPECT_EQ(bare.GetWaitTime(), 0.0f);
    clickAt(bare, cx(0), kY, 0.04f);
    EXPECT_EQ(bare.GetCountdown(), 0.0f);

    // No [TargetInfo] at all: nothing read, nothing logged about its keys.
    rooms.ClearRooms();
    log.clear();
    cUtilityAlarm& none = alarmRoom("[Other]\nx = 1\n");
    for (const char* key : {"targets", "TextItem", "wait_time", "TextId1", "TextId2"}) {
        EXPECT_EQ(log.find(std::string("Cannot find key \"") + key + "\""), std::string::npos) << key;
    }
    EXPECT_TRUE(none.GetTargets().empty());
}

// The running countdown is saved after the room's record and goes on after loading.
TEST_F(AlarmTest, ARunningAlarmSurvivesSaveAndLoad) {
    cUtilityAlarm& room = alarmRoom();
    clickAt(room, cx(0), kY, 0.1f);
    ASSERT_NEAR(room.GetCountdown(), 0.4f, 1e-5f);
    const std::vector<uint8_t> image = saveGame();
    room.Reset();
    ASSERT_EQ(room.GetCountdown(), 0.0f);
    ASSERT_TRUE(loadGame(image)) << log;
    EXPECT_NEAR(room.GetCountdown(), 0.4f, 1e-5f);
    room.Enter(nullptr);
    frame(room, 300, 200, false, 0.3f);
    EXPECT_NEAR(room.GetCountdown(), 0.1f, 1e-5f);
    frame(room, 300, 200, false, 0.2f);
    EXPECT_EQ(sign(room), u"Calm");
}

}  // namespace
