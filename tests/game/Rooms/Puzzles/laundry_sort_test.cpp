// The laundry sort room: set-up, rounds, the catch, bins on the cursor, drawing, Solve and saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "../room_open_fixture.h"
#include "puzzle_play_fixture.h"
#include "Rooms/Puzzles/LaundrySortPuzzle.h"
#include "alloc_counter.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

// The room's fields open to the tests, which set the states that play reaches directly.
class OpenLaundry : public CLaundrySortPuzzle {
public:
    using CLaundrySortPuzzle::m_binCursorDrawn;
    using CLaundrySortPuzzle::m_binFull;
    using CLaundrySortPuzzle::m_binOnCursor;
    using CLaundrySortPuzzle::m_binOrder;
    using CLaundrySortPuzzle::m_catchable;
    using CLaundrySortPuzzle::m_catchZone;
    using CLaundrySortPuzzle::m_fallingKind;
    using CLaundrySortPuzzle::m_fallSpeed;
    using CLaundrySortPuzzle::m_garmentX;
    using CLaundrySortPuzzle::m_garmentY;
    using CLaundrySortPuzzle::m_heldKind;
    using CLaundrySortPuzzle::m_roundState;
    using CLaundrySortPuzzle::m_speedGrowth;
    using CLaundrySortPuzzle::m_targetBin;
    using CLaundrySortPuzzle::UpdateRound;
};

constexpr const char* kSounds[] = {"laundry_bin_put",       "laundry_bin_take",    "laundry_catch_error",
                                   "laundry_catch_success", "laundry_machine_off", "laundry_machine_on",
                                   "laundry_machine_working", "laundry_number_ding", "laundry_item_drop"};

// Room points of the small machine the tests play on (a 400 x 300 room).
constexpr int kClipX = 100, kClipY = 0, kClipW = 120, kClipH = 200;
constexpr float kLimit = 200.0f;  // the cover's centre line
constexpr int kGarment = 40;      // every kind's picture is 40 x 40
constexpr int kBinW = 60, kBinH = 100;

// The room's files, each part changeable by a case.
struct LaundryData {
    std::string settings = "BinPrefix = BIN\nBinNumberPrefix = NUM\nBinItemPrefix = CONT\nNumbersPrefix = d\n"
                           "ItemsPrefix = k\nItemsCount = 3\nClipRect = 100 0 120 200\nStartItemSpeed = 2\n"
                           "FinalItemSpeed = 6\nFontBinLabel = label\nFontSize = 1\n";
    std::string bins = "11, 22, 35";
    int digits = 10;
    int kinds = 3;
    bool section = true;
    bool binsKey = true;               // false: the settings lack "Bins"
    std::vector<std::string> without;  // items left out
};

class LaundryTest : public PuzzleTest {
protected:
    using Data = LaundryData;

    static std::string image(const char* name, const char* picture, int x, int y, bool visible = true) {
        return std::string("[") + name + "]\nClass = image\nImage = " + picture + "\nX = " + std::to_string(x) +
               "\nY = " + std::to_string(y) + "\n" + (visible ? "" : "");
    }

    // Writes the room "name" and gives the settings it was written with.
    void write(const std::string& name, const Data& d) {
        std::string ini = "[Room]\nClass = LaundrySortPuzzle\n";
        if (d.section) ini += "[LaundrySortPuzzleSettings]\n" + d.settings + (d.binsKey ? "Bins = " + d.bins + "\n" : "");
        struct Item {
            std::string name, objects, extra;
        };
        std::vector<Item> items = {
            {"#N_SWITCH_0", boxes({{"#N_SWITCH_0", 20, 60, 20, 20}}), ""},
            {"#N_SWITCH_1", boxes({{"#N_SWITCH_1", 20, 60, 20, 20}}), "Visible = 0\n"},
            {"#N_CNUM0", boxes({{"#N_CNUM0", 20, 20, 2, 2}}), "Visible = 0\n"},
            {"#N_CNUM1", boxes({{"#N_CNUM1", 40, 20, 2, 2}}), "Visible = 0\n"},
            {"#N_ITEM0", boxes({{"#N_ITEM0", 150, 0, 20, 20}}), "Visible = 0\n"},
            {"#N_FNAKL", boxes({{"#N_FNAKL", 100, 160, 120, 20}}), "Visible = 0\n"},
            {"#N_NAKLADKA", boxes({{"#N_NAKLADKA", 100, 180, 120, 40}}), "Visible = 0\n"},
            {"#N_BIN_CURSOR", image("#N_BIN_CURSOR", "binfront", 0, 0), "Visible = 0\n"},
            {"#N_BIN_CURSOR_BACK", image("#N_BIN_CURSOR_BACK", "binback", 0, 0), "Visible = 0\n"},
            {"#N_CBIN_TEXT", boxes({{"#N_CBIN_TEXT", 30, 10, 2, 2}}), "Visible = 0\n"},
            {"#N_CBIN_ITEM", boxes({{"#N_CBIN_ITEM", 30, 50, 2, 2}}), "Visible = 0\n"},
            {"#N_ERROR", boxes({{"#N_ERROR", 0, 0, 2, 2}}), "Visible = 0\n"},
            {"#N_DONE", boxes({{"#N_DONE", 60, 10, 20, 20}}), "Visible = 0\n"},
            {"PUZZLE_COMPLETE", boxes({{"PUZZLE_COMPLETE", 60, 40, 20, 20}}), "Visible = 0\n"},
        };
        std::vector<std::string> names;
        {
            std::string list = d.bins;
            std::replace(list.begin(), list.end(), ',', ' ');
            std::string word;
            for (char c : list + " ") {
                if (c == ' ') {
                    if (!word.empty()) names.push_back(word);
                    word.clear();
                } else {
                    word += c;
                }
            }
        }
        for (size_t i = 0; i < names.size(); ++i) {
            const int x = 240 + 50 * static_cast<int>(i);
            const std::string& n = names[i];
            items.push_back({"BIN" + n, boxes({{("BIN" + n).c_str(), x, 200, 40, 80}}), ""});
            items.push_back({"NUM" + n, boxes({{("NUM" + n).c_str(), x + 20, 195, 2, 2}}), "Visible = 0\n"});
            items.push_back({"CONT" + n, boxes({{("CONT" + n).c_str(), x + 20, 240, 2, 2}}), "Visible = 0\n"});
        }
        // Topmost: the catch zone over the machine's window and below it.
        items.push_back({"#N_PICKMASK", boxes({{"#N_PICKMASK", 100, 0, 120, 300}}), ""});
        std::string objects, itemsText;
        for (const Item& item : items) {
            if (std::find(d.without.begin(), d.without.end(), item.name) != d.without.end()) continue;
            objects += item.objects;
            itemsText += "[" + item.name + "]\nObject = " + item.name + "\n" + item.extra;
        }
        writePuzzleRoom(name, ini, objects, itemsText, "[Hints]\n");
        const std::string folder = root + "_Locations/Puzzles/" + name + "/Images/";
        std::string list = "background.png 8888 8888\n";
        const auto add = [&](const std::string& file, int w, int h) {
            picture(folder + file + ".png", w, h);
            list += file + ".png 8888 8888\n";
        };
        for (int n = 0; n < d.digits; ++n) add("d" + std::to_string(n), 8, 12);
        for (int n = 0; n < d.kinds; ++n) add("k" + std::to_string(n), kGarment, kGarment);
        add("binfront", kBinW, kBinH);
        add("binback", kBinW, kBinH - 2);
        add("#N_NAKLADKA", 120, 40);
        add("#N_FNAKL", 120, 20);
        add("#N_ERROR", 10, 10);
        writeText(folder + "_images.list", list);
        sounds(name, {kSounds[0], kSounds[1], kSounds[2], kSounds[3], kSounds[4], kSounds[5], kSounds[6], kSounds[7],
                      kSounds[8]});
    }

    OpenLaundry& laundry(const Data& d = Data{}, const std::string& name = "Laundry") {
        write(name, d);
        if (!prepared) {
            addFont("label", u"0123456789");
            panel();
            prepared = true;
        }
        OpenLaundry& room = playPuzzle<OpenLaundry>(name);
        watchSounds(room);
        return room;
    }
    // The room's nine sounds watched (again, after the room was built anew).
    void watchSounds(CRoomBase& room) {
        watch = SoundWatch{};
        for (const char* s : kSounds) watch.add(s, room.GetSound(s));
    }
    bool prepared = false;

    // Screen points.
    static std::pair<int, int> binPlace(const CRoomBase& room, int i) { return at(room, 260.0f + 50.0f * i, 240.0f); }
    void take(OpenLaundry& room, int i) {
        const auto [x, y] = binPlace(room, i);
        click(room, x, y);
    }
    void putBack(OpenLaundry& room, int i) {
        const auto [x, y] = binPlace(room, i);
        click(room, x, y);
    }
    void switchOn(OpenLaundry& room) {
        const auto [x, y] = at(room, 30.0f, 70.0f);
        click(room, x, y);
    }
    // A garment of kind 0 falling for bin `target`, its centre at the screen point.
    static void falling(OpenLaundry& room, int target, float x, float y) {
        room.m_roundState = 4;
        room.m_targetBin = target;
        room.m_fallingKind = 0;
        room.m_garmentX = x;
        room.m_garmentY = y;
        room.m_fallSpeed = 0.0f;
        room.m_speedGrowth = 0.0f;
        room.m_catchable = true;
    }
    // Every sound of the room stopped and the record emptied.
    void quiet(OpenLaundry& room) {
        for (const char* s : kSounds) stop(room.GetSound(s));
        watch.sample();
        watch.record.clear();
    }
    bool started(const std::string& sound) const {
        return std::find(watch.record.begin(), watch.record.end(), "start " + sound) != watch.record.end();
    }
    int starts(const std::string& sound) const {
        return static_cast<int>(std::count(watch.record.begin(), watch.record.end(), "start " + sound));
    }
    std::vector<Draw> draws() const { return parseDraws(rec->lines({"draw"})); }
    // Draws of pictures of the size, in order.
    std::vector<Draw> drawsOf(int w, int h) const {
        std::vector<Draw> out;
        for (const Draw& d : draws()) {
            if (d.texW == w && d.texH == h) out.push_back(d);
        }
        return out;
    }
    // The index of the first draw of that size among all draws (-1 for none).
    int firstDrawOf(int w, int h) const {
        const std::vector<Draw> all = draws();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].texW == w && all[i].texH == h) return static_cast<int>(i);
        }
        return -1;
    }
};

// ---- set-up

TEST_F(LaundryTest, SetUpBuildsBinsAndKindsOrFailsOnMissingData) {
    clock.advanceMs(4242);
    struct Case {
        const char* what;
        Data data;
        bool ok;
        const char* logged;  // a line the failure writes, besides "Init error..."
    };
    Data good;
    good.settings += "";
    Data twoKinds;
    twoKinds.kinds = 2;
    twoKinds.settings.replace(twoKinds.settings.find("ItemsCount = 3"), 14, "ItemsCount = 2");
    Data nineDigits;
    nineDigits.digits = 9;
    Data fewKinds;
    fewKinds.kinds = 2;
    Data noUnits;
    noUnits.without = {"#N_CNUM1"};
    Data noNumber;
    noNumber.without = {"NUM22"};
    Data noBinItem;
    noBinItem.without = {"BIN35"};
    Data noKinds;
    noKinds.kinds = 0;
    noKinds.settings.replace(noKinds.settings.find("ItemsCount = 3"), 14, "ItemsCount = 0");
    Data noSection;
    noSection.section = false;
    // The laundry's pictures named by a prefix of none of the room's pictures: told at the load.
    Data noKindPictures;
    noKindPictures.settings.replace(noKindPictures.settings.find("ItemsPrefix = k"), 15, "ItemsPrefix = nothing");
    // Without the cover no garment ever falls, without the catch zone none is ever caught: each is
    // said in the log.
    Data noCover;
    noCover.without = {"#N_NAKLADKA"};
    Data noCatchZone;
    noCatchZone.without = {"#N_PICKMASK"};
    // Without the bins' numbers there is nothing to sort; without a speed the garments fall as shipped.
    Data noBins;
    noBins.binsKey = false;
    Data noSpeed;
    noSpeed.settings.replace(noSpeed.settings.find("StartItemSpeed = 2\n"), 19, "");
    const Case cases[] = {
        {"two kinds", twoKinds, true, nullptr},
        {"nine digits", nineDigits, false,
         "section [LaundrySortPuzzleSettings] key 'NumbersPrefix' = 'd' names no picture starting so: the room cannot be played"},
        {"fewer kind pictures than ItemsCount", fewKinds, false, nullptr},
        {"no units digit item", noUnits, false, "Cannot find item: #N_CNUM1"},
        {"a bin without its number item", noNumber, false, "Cannot find item: NUM22"},
        {"a bin without its bin item", noBinItem, false,
         "section [LaundrySortPuzzleSettings] key 'Bins' = '11, 22, 35' names no bin of the room: the room cannot be played"},
        {"bins without kinds", noKinds, false,
         "section [LaundrySortPuzzleSettings] key 'ItemsPrefix' = 'k' names no picture starting so: the room cannot be played"},
        {"no settings", noSection, false, "Room 'L7', no section [LaundrySortPuzzleSettings]: the room cannot be played"},
        {"no cover", noCover, true, "Room 'L8', no item #N_NAKLADKA"},
        {"no catch zone", noCatchZone, true, "Room 'L9', no item #N_PICKMASK"},
        {"no bins' numbers", noBins, false,
         "LaundrySortPuzzle. Room 'L10', section [LaundrySortPuzzleSettings] has no key 'Bins': the room cannot be played"},
        {"no start speed", noSpeed, true,
         "LaundrySortPuzzle. Room 'L11', section [LaundrySortPuzzleSettings] has no key 'StartItemSpeed': the room plays on "
         "its default '1.5'"},
        {"kinds naming no picture", noKindPictures, false,
         "section [LaundrySortPuzzleSettings] key 'ItemsPrefix' = 'nothing' names no picture starting so: the room cannot be "
         "played"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        const std::string name = "L" + std::to_string(n++);
        OpenLaundry& room = laundry(c.data, name);
        EXPECT_EQ(room.IsSetUp(), c.ok) << log;
        // Without its settings, or with bins it has none of, the room says that once, at the load, and
        // no more.
        const bool toldAtLoad = c.logged != nullptr && std::strstr(c.logged, "names no ") != nullptr;
        EXPECT_EQ(log.find("CLaundrySortPuzzle::Reset(). Room '" + name + "', Init error...") != std::string::npos,
                  !c.ok && c.data.section && c.data.binsKey && !toldAtLoad)
            << log;
        if (c.logged != nullptr) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        if (!c.ok) {
            // A room that failed its set-up plays nothing: the switch goes to the base.
            switchOn(room);
            EXPECT_EQ(room.GetRoundState(), 0);
        }
    }
    // Three names and two kinds: the queue holds 0, 1, 0 in some order, bins 0, 1, 2 in list order.
    OpenLaundry& two = dynamic_cast<OpenLaundry&>(*rooms.GetRoom("L0"));
    std::vector<int32_t> queue = two.GetKindQueue();
    std::sort(queue.begin(), queue.end());
    EXPECT_EQ(queue, (std::vector<int32_t>{0, 0, 1}));
    ASSERT_EQ(two.GetBins().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(two.GetBins()[static_cast<size_t>(i)]->index, i);
        EXPECT_EQ(two.GetBins()[static_cast<size_t>(i)]->kind, -1);
    }
    EXPECT_EQ(two.GetBins()[1]->name, "22");
    std::vector<int32_t> order = two.GetBinOrder();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2}));
    // No settings: an empty order, nothing to win, a new game says nothing more, and Solve finishes
    // nothing.
    OpenLaundry& bare = dynamic_cast<OpenLaundry&>(*rooms.GetRoom("L7"));
    EXPECT_TRUE(bare.GetBinOrder().empty());
    EXPECT_TRUE(bare.GetBins().empty());
    log.clear();
    bare.Reset();
    bare.Solve();
    EXPECT_FALSE(bare.IsWon());
    EXPECT_EQ(log.find("no section"), std::string::npos) << log;

    // A room not yet loaded: Reset does nothing at all.
    log.clear();
    CLaundrySortPuzzle fresh;
    fresh.Reset();
    EXPECT_FALSE(fresh.IsSetUp());
    EXPECT_EQ(log, "");
}

// ---- rounds

TEST_F(LaundryTest, SwitchStartsTheMachineAndEachRoundDropsAGarmentFasterEachFrame) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    CSpyItem* off = room.GetItem("#N_SWITCH_0");
    CSpyItem* on = room.GetItem("#N_SWITCH_1");
    switchOn(room);
    EXPECT_EQ(room.GetRoundState(), 1);
    EXPECT_FLOAT_EQ(room.GetTimer(), 1.0f);
    EXPECT_FALSE(off->IsVisible());
    EXPECT_TRUE(on->IsVisible());
    EXPECT_TRUE(started("laundry_machine_on"));
    EXPECT_FALSE(started("laundry_machine_working"));
    // The working loop follows the end of the start sound (0.1 s); the round after the timer.
    for (int f = 0; f < 5; ++f) frame(room, 0, 0);
    EXPECT_TRUE(started("laundry_machine_working"));
    EXPECT_TRUE(room.IsMachineRunning());
    EXPECT_EQ(room.GetRoundState(), 1);
    ASSERT_TRUE(until(room, [&] { return room.GetRoundState() == 3; }, 40));
    EXPECT_TRUE(started("laundry_number_ding"));
    const auto* target = room.FindBin(room.GetTargetBin());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(room.GetTensDigit(), target->name[0] - '0');
    EXPECT_EQ(room.GetUnitsDigit(), target->name[1] - '0');
    EXPECT_FLOAT_EQ(room.GetTimer(), 2.0f) << "the first round shows its number for 2 s";
    const aVector2 start = room.GetGarment();
    EXPECT_EQ(start.x, room.GetPos().x + 160.0f);
    EXPECT_EQ(start.y, room.GetPos().y + 10.0f);
    // 2.0 s: about 50 frames lower the timer to 0, the next one drops the garment.
    int frames = 0;
    while (room.GetRoundState() == 3 && frames < 100) {
        frame(room, 0, 0);
        ++frames;
    }
    EXPECT_GE(frames, 51);
    EXPECT_LE(frames, 52);
    EXPECT_EQ(room.GetRoundState(), 4);
    EXPECT_TRUE(started("laundry_item_drop"));
    // Falling: y grows by dt x speed, then the speed by the growth, once a frame whatever dt is.
    EXPECT_FLOAT_EQ(room.GetSpeedGrowth(), 2.0f);
    float y = room.GetGarment().y, speed = room.GetFallSpeed();
    for (float dt : {0.04f, 0.01f, 0.1f}) {
        frame(room, 0, 0, false, dt);
        EXPECT_FLOAT_EQ(room.GetGarment().y, y + dt * speed);
        EXPECT_FLOAT_EQ(room.GetFallSpeed(), speed + 2.0f);
        y = room.GetGarment().y;
        speed = room.GetFallSpeed();
    }

    // Later rounds: the growth moves towards the final speed and the number shows shorter.
    room.m_binOrder = {1};
    room.m_roundState = 2;
    for (int round = 0; round < 4; ++round) {
        room.UpdateRound(0.0f);
        EXPECT_EQ(room.GetFallingKind(), 1) << "the twenty-two always falls as kind 1";
        EXPECT_EQ(room.GetTensDigit(), 2);
        EXPECT_EQ(room.GetUnitsDigit(), 2);
        EXPECT_FLOAT_EQ(room.GetSpeedGrowth(), 2.0f + (2.0f / 3.0f) * 4.0f);
        EXPECT_FLOAT_EQ(room.GetTimer(), 2.0f - 0.5f * (2.0f / 3.0f));
        room.m_roundState = 2;
    }
}

TEST_F(LaundryTest, ANameWithALeadingZeroCountsAsItsNumberInTheRounds) {
    Data d;
    d.bins = "11, 022, 35";
    OpenLaundry& room = laundry(d);
    ASSERT_TRUE(room.IsSetUp()) << log;
    for (int round = 0; round < 3; ++round) {
        room.m_binOrder = {1};
        room.m_roundState = 2;
        room.UpdateRound(0.0f);
        EXPECT_EQ(room.GetFallingKind(), 1);
        EXPECT_EQ(room.GetTensDigit(), 2);
        EXPECT_EQ(room.GetUnitsDigit(), 2);
    }
}

// ---- the catch

TEST_F(LaundryTest, CatchTestsOfTheGarmentAgainstTheHeldBin) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    const aVector2 pos = room.GetPos();
    const float limit = pos.y + kLimit;
    // The held bin's top-left; the garment is placed relative to it. S (the garment less 4 pixels a
    // side) is 32 x 32; its overlap with the bin's 70-pixel top band decides.
    const float bx = pos.x + 130.0f, by = pos.y + 100.0f;
    struct Case {
        const char* what;
        int held;           // bin on the cursor
        int target;         // the garment's bin
        bool full;          // the held bin holds a caught garment
        float dx, dy;       // garment centre relative to the bin's top-left
        std::vector<int32_t> order;
        int state;          // after the update
        bool catchable;
        int marks;
        bool full_after;
        std::vector<int32_t> order_after;
    };
    const float centreX = kBinW / 2.0f;
    // Overlap h of S with the band from the top: S's top at by - (32 - h), the centre 16 lower.
    const auto overlapY = [](float h) { return -(32.0f - h) + 16.0f; };
    const Case cases[] = {
        {"inside the top band", 1, 1, false, centreX, overlapY(32), {1, 0, 2}, 2, false, 0, true, {0, 2}},
        {"85 % of S inside", 1, 1, false, centreX, overlapY(27.2f), {1, 0, 2}, 2, false, 0, true, {0, 2}},
        {"84 % of S inside", 1, 1, false, centreX, overlapY(26.88f), {1, 0, 2}, 4, true, 0, false, {1, 0, 2}},
        {"a full bin in the path", 0, 1, true, centreX, overlapY(32), {1, 2}, 4, false, 1, true, {1, 2}},
        {"the side of the bin", 1, 1, false, -10.0f, 80.0f, {1, 0, 2}, 4, false, 1, false, {1, 0, 2}},
        {"an empty wrong bin", 0, 1, false, centreX, overlapY(32), {1, 0, 2}, 4, true, 0, false, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart(room);
        take(room, c.held);
        ASSERT_EQ(room.GetBinOnCursor(), c.held);
        room.GetCursorItem()->SetPos(aVector2{bx, by}, false);
        falling(room, c.target, bx + c.dx, by + c.dy);
        room.m_binFull = c.full;
        room.m_heldKind = c.full ? 2 : -1;
        room.m_binOrder = c.order;
        room.m_binCursorDrawn = true;
        room.m_catchZone = true;
        ASSERT_LT(room.GetGarment().y, limit);
        room.UpdateRound(0.0f);
        EXPECT_EQ(room.GetRoundState(), c.state);
        EXPECT_EQ(room.IsCatchable(), c.catchable);
        EXPECT_EQ(room.GetErrorMarks().size(), static_cast<size_t>(c.marks));
        EXPECT_EQ(room.IsBinFull(), c.full_after);
        EXPECT_EQ(room.GetBinOrder(), c.order_after);
        if (c.state == 2) {
            EXPECT_EQ(room.GetHeldKind(), 0);
        }
        // Touching again adds no second mark.
        const size_t marks = room.GetErrorMarks().size();
        if (c.state == 4) room.UpdateRound(0.0f);
        EXPECT_EQ(room.GetErrorMarks().size(), marks);
    }
}

// A catch ends the update: a garment caught in the frame it reaches the limit is not also missed,
// and the last catch leaves an empty order.
TEST_F(LaundryTest, ACatchAtTheLimitIsACatchOnly) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    const aVector2 pos = room.GetPos();
    struct Case {
        std::vector<int32_t> order;
        std::vector<int32_t> after;
    };
    for (const Case& c : {Case{{1, 0, 2}, {0, 2}}, Case{{1}, {}}}) {
        SCOPED_TRACE(c.order.size());
        restart(room);
        take(room, 1);
        quiet(room);
        // The garment's centre at the limit, wholly inside the bin's top band.
        const float gy = pos.y + kLimit;
        room.GetCursorItem()->SetPos(aVector2{pos.x + 130.0f, gy - 20.0f}, false);
        falling(room, 1, pos.x + 160.0f, gy);
        room.m_binOrder = c.order;
        room.m_binCursorDrawn = true;
        room.m_catchZone = true;
        room.UpdateRound(0.0f);
        frame(room, 0, 0, false, 0.0f);
        EXPECT_EQ(room.GetBinOrder(), c.after);
        EXPECT_TRUE(room.IsBinFull());
        EXPECT_TRUE(room.GetErrorMarks().empty());
        EXPECT_TRUE(started("laundry_catch_success"));
        EXPECT_FALSE(started("laundry_catch_error"));
    }
    // After the last catch the machine waits for the bin to come back.
    EXPECT_EQ(room.GetRoundState(), 6);
    EXPECT_FALSE(room.IsWon());
}

// A basket put back in the very frame its garment was caught (the mouse jumped from the window to
// the shelf and clicked) leaves nothing to put back: the machine's last round wins.
TEST_F(LaundryTest, TheLastBasketPutBackInTheFrameOfItsCatchStillWins) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    const aVector2 pos = room.GetPos();
    take(room, 1);
    room.GetCursorItem()->SetPos(aVector2{pos.x + 130.0f, pos.y + 100.0f}, false);
    falling(room, 1, pos.x + 160.0f, pos.y + 116.0f);
    room.GetBins()[0]->filled = true;
    room.GetBins()[2]->filled = true;
    room.m_binOrder = {1};
    room.m_binCursorDrawn = true;
    room.m_catchZone = true;
    const auto [x, y] = binPlace(room, 1);
    frame(room, x, y, true);
    ASSERT_TRUE(room.GetBins()[1]->filled) << "caught and put back in one frame";
    EXPECT_FALSE(room.IsWon());
    frame(room, x, y, false);
    EXPECT_EQ(room.GetRoundState(), 6);
    EXPECT_TRUE(room.IsWon());
    EXPECT_TRUE(room.GetItem("PUZZLE_COMPLETE")->IsVisible());
}

// ---- misses and marks

TEST_F(LaundryTest, AMissReQueuesTheBinAndLeavesAFadingMark) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    const aVector2 pos = room.GetPos();
    falling(room, 1, pos.x + 160.0f, pos.y + kLimit - 1.0f);
    room.m_fallSpeed = 100.0f;
    room.m_binOrder = {1, 0, 2};
    frame(room, 0, 0, false, 0.04f);
    // Three bins or fewer: no shuffle, the missed one goes to the end.
    EXPECT_EQ(room.GetBinOrder(), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_TRUE(started("laundry_catch_error"));
    ASSERT_EQ(room.GetErrorMarks().size(), 1u);
    const auto& mark = *room.GetErrorMarks().front();
    EXPECT_EQ(mark.x, pos.x + 160.0f);
    EXPECT_EQ(mark.y, pos.y + kLimit + 3.0f);
    EXPECT_EQ(room.GetRoundState(), 2) << "a new round in the next update";

    // The mark (10 x 10) shrinks from 1.1 times its size while fading out, gone after 0.5 s.
    struct Step {
        float dt;
        float zoom;
        uint32_t alphaByte;
    };
    for (const Step s : {Step{0.0f, 1.1f, 255}, Step{0.25f, 0.55f, 128}, Step{0.25f, 0.0f, 0}}) {
        SCOPED_TRACE(s.zoom);
        frame(room, 0, 0, false, s.dt);
        rec->calls.clear();
        room.Render();
        const std::vector<Draw> marks = drawsOf(10, 10);
        if (s.alphaByte == 0) {
            EXPECT_TRUE(marks.empty());
            EXPECT_TRUE(room.GetErrorMarks().empty());
            continue;
        }
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_NEAR(marks[0].w, 10.0f * s.zoom, 0.01f);
        EXPECT_NEAR(marks[0].x, pos.x + 160.0f - 5.0f * s.zoom, 0.01f);
        EXPECT_EQ(marks[0].colour >> 24, s.alphaByte);
    }
}

// ---- bins on the cursor

TEST_F(LaundryTest, BinsAreTakenAndPutBackAndTheLastFullBinWins) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    CSpyItem* bin1 = room.GetItem("BIN22");
    take(room, 1);
    EXPECT_FALSE(bin1->IsVisible());
    ASSERT_NE(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(room.GetCursorItem()->IsNamed("#N_BIN_CURSOR"));
    EXPECT_TRUE(started("laundry_bin_take"));
    // Another bin's place: the base's refusal, the bin stays on the cursor.
    putBack(room, 2);
    EXPECT_EQ(room.GetBinOnCursor(), 1);
    EXPECT_EQ(room.GetBadClickSigns().size(), 1u);
    EXPECT_FALSE(started("laundry_bin_put"));
    // Its own place: back, shown; empty, so not filled.
    putBack(room, 1);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_EQ(room.GetBinOnCursor(), -1);
    EXPECT_TRUE(bin1->IsVisible());
    EXPECT_FALSE(room.GetBins()[1]->filled);
    EXPECT_TRUE(started("laundry_bin_put"));

    // The switch outside state 0 goes to the base.
    switchOn(room);
    until(room, [&] { return room.IsMachineRunning(); }, 20);
    const int ons = starts("laundry_machine_on");
    room.m_roundState = 3;
    switchOn(room);
    EXPECT_EQ(room.GetRoundState(), 3);
    EXPECT_EQ(starts("laundry_machine_on"), ons);

    // The last garment caught; the puzzle is won only when its bin is back.
    room.GetBins()[0]->filled = true;
    room.GetBins()[2]->filled = true;
    take(room, 1);
    room.m_binFull = true;
    room.m_heldKind = 2;
    room.m_binOrder.clear();
    room.m_roundState = 2;
    frame(room, 0, 0);
    EXPECT_EQ(room.GetRoundState(), 6);
    EXPECT_FALSE(room.IsWon());
    ui.panel.pSolveBtnPanel->SetVisible(true);
    putBack(room, 1);
    EXPECT_TRUE(room.IsWon());
    EXPECT_TRUE(room.GetBins()[1]->filled);
    EXPECT_EQ(room.GetBins()[1]->kind, 2);
    EXPECT_EQ(room.GetTensDigit(), 1980);
    EXPECT_EQ(room.GetUnitsDigit(), 1980);
    EXPECT_TRUE(room.GetItem("PUZZLE_COMPLETE")->IsVisible());
    EXPECT_TRUE(room.GetItem("#N_SWITCH_0")->IsVisible());
    EXPECT_FALSE(room.GetItem("#N_SWITCH_1")->IsVisible());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsMachineRunning());
    EXPECT_FALSE(room.GetSound("laundry_machine_working")->isPlaying());
    EXPECT_TRUE(started("laundry_machine_off"));
    room.Render();
    EXPECT_TRUE(room.GetItem("#N_DONE")->IsVisible());
    // A filled bin is not taken again.
    take(room, 1);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(bin1->IsVisible());
}

// ---- drawing

// A window that reaches past the room's edge shows the falling garment only inside the room.
TEST_F(LaundryTest, TheGarmentNeverShowsPastTheRoomsEdge) {
    Data d;
    const std::string window = "ClipRect = 100 0 120 200";
    d.settings.replace(d.settings.find(window), window.size(), "ClipRect = 100 0 120 2000");
    OpenLaundry& room = laundry(d);
    ASSERT_TRUE(room.IsSetUp()) << log;
    const aVector2 pos = room.GetPos();
    aRect reach;
    reach.Set(static_cast<int16_t>(pos.x + kClipX), static_cast<int16_t>(pos.y + kClipY), kClipW, 2000);
    const aRect shown = reach.Intersect(room.GetViewRect());
    ASSERT_LT(shown.height, reach.height) << "the room's view ends above the window's end";
    falling(room, 1, pos.x + 160.0f, pos.y + 60.0f);
    rec->calls.clear();
    room.Render();
    const std::vector<std::string> calls = rec->lines({"clip", "draw"});
    const auto garment =
        std::find_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("draw 40x40", 0) == 0; });
    ASSERT_NE(garment, calls.end());
    ASSERT_NE(garment, calls.begin());
    EXPECT_EQ(*(garment - 1), "clip " + std::to_string(shown.x) + "," + std::to_string(shown.y) + " " +
                                  std::to_string(shown.width) + "x" + std::to_string(shown.height));
}

TEST_F(LaundryTest, TheGarmentIsDrawnThroughTheWindowBehindOrBeforeTheHeldBin) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    const aVector2 pos = room.GetPos();
    const std::string clip = "clip " + std::to_string(static_cast<int>(pos.x) + kClipX) + "," +
                             std::to_string(static_cast<int>(pos.y) + kClipY) + " " + std::to_string(kClipW) + "x" +
                             std::to_string(kClipH);
    falling(room, 1, pos.x + 160.0f, pos.y + 60.0f);
    // No bin held: drawn below the panel, clipped to the window, the viewport restored after.
    rec->calls.clear();
    room.Render();
    room.RenderCursorItem();
    std::vector<std::string> calls = rec->lines({"clip", "draw"});
    auto garment = std::find_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("draw 40x40", 0) == 0; });
    ASSERT_NE(garment, calls.end());
    ASSERT_NE(garment, calls.begin());
    EXPECT_EQ(*(garment - 1), clip);
    ASSERT_NE(garment + 1, calls.end());
    EXPECT_EQ((garment + 1)->rfind("clip ", 0), 0u);
    EXPECT_NE(*(garment + 1), clip) << "the viewport is restored";
    const Draw g = drawsOf(kGarment, kGarment).at(0);
    EXPECT_EQ(g.x, pos.x + 140.0f);
    EXPECT_EQ(g.y, pos.y + 40.0f);

    // A bin held over the catch zone while the garment is in the window: its back first, then the
    // garment; elsewhere the garment first and the back in front of it.
    take(room, 1);
    falling(room, 1, pos.x + 160.0f, pos.y + 60.0f);
    struct Case {
        std::pair<int, int> mouse;
        bool behind;
    };
    for (const Case& c : {Case{at(room, 160.0f, 150.0f), true}, Case{at(room, 60.0f, 150.0f), false}}) {
        SCOPED_TRACE(c.behind);
        frame(room, c.mouse.first, c.mouse.second, false, 0.0f);
        // The drawing below the panel reads the held bin's drawing of the frame before.
        room.Render();
        room.RenderCursorItem();
        rec->calls.clear();
        room.Render();
        room.RenderCursorItem();
        EXPECT_EQ(room.IsCatchZone(), c.behind);
        EXPECT_TRUE(room.IsBinCursorDrawn());
        ASSERT_EQ(drawsOf(kGarment, kGarment).size(), 1u) << "drawn once, above the panel";
        const int back = firstDrawOf(kBinW, kBinH - 2), cloth = firstDrawOf(kGarment, kGarment);
        ASSERT_GE(back, 0);
        EXPECT_EQ(back < cloth, c.behind);
        EXPECT_EQ(drawsOf(120, 20).size(), c.behind ? 0u : 1u) << "the front cover only outside the zone";
    }
}

TEST_F(LaundryTest, LabelsAndFilledBinsAreDrawnOnlyWithTheFont) {
    for (bool font : {true, false}) {
        SCOPED_TRACE(font);
        Data d;
        if (!font) d.settings.replace(d.settings.find("FontBinLabel = label"), 20, "FontBinLabel = none!");
        OpenLaundry& room = laundry(d, font ? "WithFont" : "NoFont");
        ASSERT_TRUE(room.IsSetUp()) << log;
        const aVector2 pos = room.GetPos();
        room.GetBins()[0]->filled = true;
        room.GetBins()[0]->kind = 2;
        rec->calls.clear();
        room.Render();
        // Labels: "11", "22", "35" centred on their number points (flags 21), 8 x 8 glyphs.
        const std::vector<Draw> glyphs = drawsOf(80, 8);
        EXPECT_EQ(glyphs.size(), font ? 6u : 0u);
        if (font) {
            EXPECT_EQ(glyphs[0].x, pos.x + 260.0f - 8.0f);
            EXPECT_EQ(glyphs[0].y, pos.y + 195.0f - 4.0f);
        }
        const std::vector<Draw> contents = drawsOf(kGarment, kGarment);
        ASSERT_EQ(contents.size(), font ? 1u : 0u);
        if (font) {
            EXPECT_EQ(contents[0].x, pos.x + 260.0f - 20.0f);
            EXPECT_EQ(contents[0].y, pos.y + 240.0f - 20.0f);
        }
        // On the cursor: the held bin's label at the label offset, only with the font.
        take(room, 1);
        frame(room, 300, 300, false, 0.0f);
        rec->calls.clear();
        room.RenderCursorItem();
        const std::vector<Draw> held = drawsOf(80, 8);
        ASSERT_EQ(held.size(), font ? 2u : 0u);
        if (font) {
            const aVector2 q = room.GetCursorItem()->GetPos();
            EXPECT_EQ(held[0].x, q.x + 30.0f - 8.0f);
            EXPECT_EQ(held[0].y, q.y + 10.0f - 4.0f);
        }
    }
}

// ---- Solve

TEST_F(LaundryTest, SolveFillsEveryBinAndPutsAHeldBinBack) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    CSpyItem* bin1 = room.GetItem("BIN22");
    take(room, 1);
    ui.panel.pSolveBtnPanel->SetVisible(true);
    solve(room);
    frame(room, 0, 0, false, 0.0f);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_EQ(room.GetBinOnCursor(), -1);
    EXPECT_TRUE(bin1->IsVisible()) << "the held bin is back among the filled ones";
    EXPECT_FALSE(room.IsBinCursorDrawn());
    for (const auto& bin : room.GetBins()) {
        EXPECT_TRUE(bin->filled);
        EXPECT_GE(bin->kind, 0);
        EXPECT_LT(bin->kind, 3);
    }
    EXPECT_EQ(room.GetBins()[1]->kind, 1);
    EXPECT_TRUE(room.GetBinOrder().empty());
    EXPECT_EQ(room.GetRoundState(), 6);
    EXPECT_TRUE(room.IsWon());
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(started("laundry_machine_off")) << "even before the switch was pressed";
    // The held bin's content is drawn at its place with the others.
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsOf(kGarment, kGarment).size(), 3u);
    // After the win only the base part runs.
    std::vector<int32_t> kinds;
    for (const auto& bin : room.GetBins()) kinds.push_back(bin->kind);
    const int offs = starts("laundry_machine_off");
    room.Solve();
    frame(room, 0, 0);
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(room.GetBins()[i]->kind, kinds[i]);
    EXPECT_EQ(starts("laundry_machine_off"), offs);
    // A new game in the same room: nothing filled and Solve offered again.
    restart(room);
    EXPECT_FALSE(room.IsWon());
    EXPECT_TRUE(room.GetPropertys().canSolve);
    for (const auto& bin : room.GetBins()) EXPECT_FALSE(bin->filled);
}

// ---- saves

TEST_F(LaundryTest, ASaveMidFallRestoresTheRoundWhichGoesOnToACatch) {
    clock.advanceMs(777);
    laundry();
    OpenLaundry* room = &dynamic_cast<OpenLaundry&>(*rooms.GetRoom("Laundry"));
    switchOn(*room);
    ASSERT_TRUE(until(*room, [&] { return room->GetRoundState() == 4; }, 200));
    for (int f = 0; f < 5; ++f) frame(*room, 0, 0);
    const int target = room->GetTargetBin();
    take(*room, target);
    const aVector2 garment = room->GetGarment();
    const float speed = room->GetFallSpeed(), timer = room->GetTimer();
    const std::vector<int32_t> order = room->GetBinOrder();

    room = &expectSaveRoundTrip<OpenLaundry>();
    watchSounds(*room);
    room->Enter(nullptr);
    EXPECT_EQ(room->GetRoundState(), 4);
    EXPECT_EQ(room->GetGarment().x, garment.x);
    EXPECT_EQ(room->GetGarment().y, garment.y);
    EXPECT_EQ(room->GetFallSpeed(), speed);
    EXPECT_EQ(room->GetTimer(), timer);
    EXPECT_EQ(room->GetBinOrder(), order);
    EXPECT_EQ(room->GetBinOnCursor(), target);
    EXPECT_FALSE(room->GetItem(room->GetBins()[static_cast<size_t>(target)]->binItem->GetKeyRef().GetItemName())->IsVisible());
    // Held under the garment over the catch zone until caught.
    bool caught = false;
    for (int f = 0; f < 200 && !caught; ++f) {
        const aVector2 g = room->GetGarment();
        frame(*room, static_cast<int>(g.x) - kBinW / 2, static_cast<int>(g.y) - 20);
        room->Render();
        room->RenderCursorItem();
        caught = room->IsBinFull();
    }
    EXPECT_TRUE(caught);
    expectNoErrorLines();
}

TEST_F(LaundryTest, ABlockOfOtherBinsOrValuesOutOfRangeIsRefused) {
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    room.m_binOrder = {2, 1, 0};
    const std::vector<uint8_t> record = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    const size_t block = base.position();
    const auto find = [&](const std::string& text) {
        const auto it = std::search(record.begin() + static_cast<long>(block), record.end(), text.begin(), text.end());
        return static_cast<size_t>(it - record.begin());
    };
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        bool whole;  // an int32 (else one byte)
    };
    const Case cases[] = {
        {"a kind of 7 with three kinds", block + 3 + 4, 7, true},
        {"an order entry of 9", record.size() - 10 - 4, 9, true},
        {"a bin named otherwise", find(std::string("BIN11\0Laundry\0", 14)) + 14 + 16 + 1, '2', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart(room);
        take(room, 0);
        log.clear();
        std::vector<uint8_t> bytes = record;
        ASSERT_LT(c.at + 4, bytes.size());
        if (c.whole) {
            std::memcpy(&bytes[c.at], &c.value, 4);
        } else {
            bytes[c.at] = static_cast<uint8_t>(c.value);
        }
        EXPECT_TRUE(loadRecord(room, bytes));
        EXPECT_NE(log.find("CLaundrySortPuzzle::LoadSelf(). Room 'Laundry', bad save block"), std::string::npos) << log;
        // The room as Reset leaves it.
        EXPECT_TRUE(room.IsSetUp());
        EXPECT_EQ(room.GetRoundState(), 0);
        EXPECT_EQ(room.GetBinOnCursor(), -1);
        EXPECT_EQ(room.GetBinOrder().size(), 3u);
    }
    // The record unchanged loads.
    log.clear();
    EXPECT_TRUE(loadRecord(room, record));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(room.GetBinOrder(), (std::vector<int32_t>{2, 1, 0}));
}

// ---- frames

TEST_F(LaundryTest, FramesOfAFallingGarmentAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    OpenLaundry& room = laundry();
    ASSERT_TRUE(room.IsSetUp()) << log;
    const aVector2 pos = room.GetPos();
    take(room, 1);
    falling(room, 1, pos.x + 160.0f, pos.y + 20.0f);
    room.m_binOrder = {1, 0, 2};
    for (int f = 0; f < 3; ++f) {
        frame(room, 10, 10, false, 0.0001f);
        room.Render();
        room.RenderCursorItem();
    }
    // The sound watch's own record is no allocation of the room's.
    quiet(room);
    rec->calls.reserve(rec->calls.size() + 100000);
    alloc_counter::Scope scope;
    const size_t before = rec->calls.size();
    for (int f = 0; f < 1000; ++f) {
        frame(room, 10 + f % 5, 10, false, 0.0001f);
        room.Render();
        room.RenderCursorItem();
    }
    EXPECT_EQ(room.GetRoundState(), 4);
    // The recording device keeps one text line per draw: those are not the room's.
    EXPECT_EQ(scope.count(), rec->calls.size() - before);
}

// ---- the gallery's room, played from the switch to the win

class LaundryGalleryTest : public PuzzleTest {
protected:
    CLaundrySortPuzzle& gallery() {
        copyGalleryRoom("LaundrySortPuzzle");
        addFont("main", u"0123456789");
        panel();
        CLaundrySortPuzzle& room = addPuzzle<CLaundrySortPuzzle>("LaundrySortPuzzle");
        watchSounds(room);
        return room;
    }
    void watchSounds(CRoomBase& room) {
        watch = SoundWatch{};
        for (const char* s : kSounds) watch.add(s, room.GetSound(s));
    }
    // A basket's place on the shelf (room point (330 + 66 i, 300), 60 x 76).
    static std::pair<int, int> place(const CRoomBase& room, size_t i) {
        return at(room, 360.0f + 66.0f * static_cast<float>(i), 338.0f);
    }
    void playFrame(CRoomBase& room, int x, int y) {
        frame(room, x, y);
        room.Render();
        room.RenderCursorItem();
    }
};

TEST_F(LaundryGalleryTest, PlayedFromTheSwitchToTheWinWithAMissAndASaveOnTheWay) {
    clock.advanceMs(1234);
    CLaundrySortPuzzle* room = &gallery();
    ASSERT_TRUE(room->IsSetUp()) << log;
    ASSERT_EQ(room->GetBins().size(), 4u);
    ui.panel.pSolveBtnPanel->SetVisible(true);
    const auto [sx, sy] = at(*room, 284.0f, 363.0f);
    click(*room, sx, sy);
    ASSERT_EQ(room->GetRoundState(), 1);

    bool missed = false, saved = false;
    for (int round = 0; round < 12 && !room->IsWon(); ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(until(*room, [&] { return room->GetRoundState() == 4 || room->GetRoundState() == 6; }, 300));
        // The number the machine shows names the basket.
        const std::string number = std::to_string(room->GetTensDigit() * 10 + room->GetUnitsDigit());
        size_t i = 0;
        while (i < room->GetBins().size() && room->GetBins()[i]->name != number) ++i;
        ASSERT_LT(i, room->GetBins().size()) << number;
        if (!missed) {
            // Let the first garment fall past: a mark, and its basket comes up again at the end.
            missed = true;
            ASSERT_TRUE(until(*room, [&] { return room->GetRoundState() != 4; }, 300));
            EXPECT_EQ(room->GetErrorMarks().size(), 1u);
            EXPECT_EQ(room->GetBinOrder().back(), static_cast<int32_t>(i));
            continue;
        }
        const auto [px, py] = place(*room, i);
        click(*room, px, py);
        ASSERT_EQ(room->GetBinOnCursor(), static_cast<int32_t>(i));
        // Held under the garment, over the catch zone, until it drops in.
        for (int f = 0; f < 300 && !room->IsBinFull(); ++f) {
            const aVector2 g = room->GetGarment();
            playFrame(*room, static_cast<int>(g.x), static_cast<int>(g.y));
            if (!saved && f == 10 && room->GetRoundState() == 4) {
                saved = true;
                const aVector2 before = room->GetGarment();
                room = &expectSaveRoundTrip<CLaundrySortPuzzle>();
                watchSounds(*room);
                room->Enter(nullptr);
                EXPECT_EQ(room->GetGarment().y, before.y);
                EXPECT_EQ(room->GetBinOnCursor(), static_cast<int32_t>(i));
            }
        }
        ASSERT_TRUE(room->IsBinFull()) << "caught";
        click(*room, px, py);
        EXPECT_TRUE(room->GetBins()[i]->filled);
        if (room->GetBins()[i]->name == "22") {
            EXPECT_EQ(room->GetBins()[i]->kind, 1);
        }
    }
    frame(*room, 0, 0);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(room->IsWon());
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room->GetItem("PUZZLE_COMPLETE")->IsVisible());
    for (const auto& bin : room->GetBins()) EXPECT_TRUE(bin->filled) << bin->name;
    // The completion caption's text lives in the game's main texts, which the kit does not load.
    expectNoErrorLines({"String [laundry_done] not found"});
}

}  // namespace

// ---- hints inside the investigation

namespace {

class LaundryInCase : public invtest::PuzzlePlayTest {};

// The investigation sets the hint button every frame from the room's answer: it stays off here.
TEST_F(LaundryInCase, TheHintButtonStaysOffInTheRoom) {
    PuzzleFiles files;
    files.roomIni = demoFile("_Locations/Puzzles/LaundrySortPuzzle/room.ini");
    files.objects = demoFile("Language/English/_Locations/Puzzles/LaundrySortPuzzle/objects.ini");
    files.items = demoFile("_Investigations/Demo/LaundrySortPuzzle/items_ext.ini");
    files.roomExt = demoFile("_Investigations/Demo/LaundrySortPuzzle/room_ext.ini");
    ASSERT_NE(files.roomIni.find("LaundrySortPuzzle"), std::string::npos);
    addPuzzleToCase<CLaundrySortPuzzle>("LaundrySortPuzzle", files);
    ASSERT_NE(ui.panel.pHints, nullptr);
    ASSERT_GT(ui.panel.GetHintsCount(), 0);
    frame();
    EXPECT_TRUE(ui.panel.pHints->IsEnabled()) << "office has hints to give";
    enterPuzzle("LaundrySortPuzzle");
    for (int f = 0; f < 100; ++f) frame();
    EXPECT_FALSE(ui.panel.pHints->IsEnabled());
}

}  // namespace
