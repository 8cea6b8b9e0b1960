// The laundry with the coin-fed dryers: the dryers' timers, walks on clicks with and without the
// token, the coin dropped on arrival, the notice and the token search, the win, hints, Solve, the
// room's save block and the settings reader of integer pairs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gallery_in_case.h"
#include "gallery_puzzle.h"
#include "settings_text.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/Dryer.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"
#include "puzzle_play_fixture.h"
#include "util/a_options_file.h"

namespace {

using namespace roomtest;

// A packed path map as the map loader reads it: the header (width, height, bits, blocked code) and
// the 4-bit cells, in literal blocks of up to 64 bytes.
std::string packedMap(int width, int height, const std::vector<std::pair<int, int>>& blocked) {
    std::vector<uint8_t> raw = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height),
                                static_cast<uint8_t>(height >> 8), 4, 15};
    std::vector<uint8_t> cells(static_cast<size_t>(width * height), 0);
    for (const auto& [x, y] : blocked) cells[static_cast<size_t>(y * width + x)] = 15;
    for (size_t i = 0; i < cells.size(); i += 2) {
        const uint8_t low = i + 1 < cells.size() ? cells[i + 1] : 0;
        raw.push_back(static_cast<uint8_t>(cells[i] << 4 | low));
    }
    std::vector<uint8_t> packed(8, 0);
    for (size_t at = 0; at < raw.size(); at += 64) {
        const size_t n = std::min<size_t>(64, raw.size() - at);
        packed.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        packed.insert(packed.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    const auto put = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) packed[at + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
    };
    put(0, static_cast<uint32_t>(packed.size()));
    put(4, static_cast<uint32_t>(raw.size()));
    return std::string(packed.begin(), packed.end());
}

// The laundry's settings and files, changed per test.
struct Laundry {
    std::string ids = "1 2 3";
    std::string fullOn = "1 1";
    std::string cool = "0.5 0.5";
    std::string blink = "0.5";
    std::string speed = "400";  // the personage's walk
    // Walk-to cells of dryers 0, 1, 2; (17, 12) lies in a walled pocket no search reaches.
    std::vector<std::string> pos = {"3 4", "9 4", "15 4"};
    bool tokens = true;
    bool notice = true;
    std::string start = "9 10";  // the personage's start cell
    int dryers = 3;              // the room's dryer items, DRYER1 on
};

constexpr int kPocketX = 17, kPocketY = 12;
// The kit loads no particle systems: the notice's magic stars are missing there (logged).
constexpr const char* kNoStars = "Cannot find particle: MagicStars";

// The texts every fixture room has.
const char* const kTexts =
    "MSG_SHOW_NOTICE \"Read the notice.\"\nMSG_CLOSE_NOTICE \"Find the tokens.\"\nMSG_AFTER_ISPY \"A token!\"\n"
    "MSG_WRONG_DRYER \"It is cooling.\"\nMSG_WINPUZZLE \"Done!\"\nPUZ_HINT1 \"One\"\nPUZ_HINT2 \"Two\"\nPUZ_HINT3 \"Three\"\n"
    "ROOM_TASK2 \"Find tokens\"\nNOTEBOOK_TASK \"Feed the dryers\"\n";

// The room's files: "room.ini", objects and items, for the kit and for the investigation fixture.
struct LaundryFiles {
    std::string roomIni, objects, items;
};

LaundryFiles laundryFiles(const Laundry& l) {
    LaundryFiles f;
    f.roomIni = "[Room]\nClass = Dryer\n[Path]\nMapSize = 20 15\nCellSize = 20\n[DryersSettings]\nItemsPrefix = DRYER\n"
                "LampOffset = 30 5\nPSOffset = 0 10\nTime_FullOn = " + l.fullOn + "\nTime_Cool = " + l.cool +
                "\nPercentBlink = " + l.blink + "\nItemsID = " + l.ids + "\n[DryersPathfindPos]\n";
    for (size_t k = 0; k < l.pos.size(); ++k) f.roomIni += "Pos" + std::to_string(k) + " = " + l.pos[k] + "\n";
    f.roomIni += "[Units]\nPersStartPos = " + l.start + "\nPersRenderDelta = 0 0\nPersZoom = 1\nPersSpeed = " + l.speed +
                 "\nBrisseDropCoinAni = COIN\nPersBrisseAni = ";
    for (int i = 0; i < 16; ++i) f.roomIni += (i == 0 ? "F" : ", F") + std::to_string(i);
    f.roomIni += "\n";
    const auto box = [&](const std::string& name, int x, int y, int w, int h, const std::string& extra = "") {
        std::string object = name;
        for (char& c : object) {
            if (c == '#') c = 'n';
        }
        f.objects += "[" + object + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                     "\nWidth = " + std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
        f.items += "[" + name + "]\nObject = " + object + "\n" + extra;
    };
    for (int k = 0; k < l.dryers; ++k) {
        const int x = 40 + 120 * k;
        box("DRYER" + std::to_string(k + 1), x, 20, 60, 40);
        box("DRYER" + std::to_string(k + 1) + "B", x, 20, 60, 40, "Visible = 0\n");
    }
    for (int i = 1; i <= 4; ++i) {
        box("#H_SPARKLE" + std::to_string(i), 0, 0, 6, 6, "Visible = 0\n");
        box("#H_ANI_LAMP" + std::to_string(i), 0, 0, 8, 8, "Visible = 0\n");
    }
    if (l.tokens) {
        for (int i = 1; i <= CDryer::kTokenCount; ++i) box("TOKEN" + std::to_string(i), 10 * i, 285, 6, 6);
    }
    if (l.notice) box("#N_INSET", 360, 250, 30, 30, "MagicStars = 1\n");
    box("#N_INSET_INFO", 100, 100, 200, 100, "IsQuestItem = Inventory\nVisible = 0\n");
    box("#N_TOKEN", 0, 0, 10, 10, "IsQuestItem = Inventory\nVisible = 0\n");
    box("PUZZLE_COMPLETE", 150, 120, 100, 30, "Visible = 0\n");
    for (int i = 0; i < 16; ++i) box("F" + std::to_string(i), 0, 0, 10, 20, "Visible = 0\n");
    // The coin drop: four frames at 10 a second, played once.
    f.objects += "[coin]\nClass = adv_animation\nX = 0\nY = 0\n";
    f.items += "[COIN]\nObject = coin\nVisible = 0\n";
    return f;
}

// The path map with the walled pocket around (17, 12).
std::string laundryMap() {
    std::vector<std::pair<int, int>> walls;
    for (int y = kPocketY - 1; y <= kPocketY + 1; ++y) {
        for (int x = kPocketX - 1; x <= kPocketX + 1; ++x) {
            if (x != kPocketX || y != kPocketY) walls.emplace_back(x, y);
        }
    }
    return packedMap(20, 15, walls);
}

void writeLaundryMedia(const std::string& data) {
    objtest::writeText(data + "PathMap/dryer.map", laundryMap());
    objtest::writeBytes(data + "Images/strip.png", fixtures::pngRGBA(objtest::box(160, 40, 0, 0, 160, 40)));
    objtest::writeText(data + "Images/_images.list", "background.png 8888 8888\nstrip.png 8888 8888\n");
    objtest::writeText(data + "AdvAnims/_animations.list", "coin\n");
    objtest::writeText(data + "AdvAnims/coin.ini",
                       "[_General_]\nWidth=40\nHeight=40\nAutoStart=0\n[_Play_]\nblk = (Fps=10)(NLoops=1)\n[blk]\n"
                       "Texture = strip\nAutoFrames = 4\n");
}

class DryerTest : public GalleryPuzzleTest {
protected:
    // The laundry through the room factory; a later call writes the files again and builds the room
    // anew from them (the old one gone), placed and entered.
    CDryer& laundry(const Laundry& l = Laundry{}) {
        const LaundryFiles f = laundryFiles(l);
        writePuzzleRoom("Laundry", f.roomIni, f.objects, f.items, "", kTexts);
        writeLaundryMedia(root + "_Locations/Puzzles/Laundry/");
        sounds("Laundry", {"dryer_coin_put", "dryer_short_circuit", "dryer_steps", "dryer_turning_off", "dryer_turning_on"});
        if (m_started) {
            CDryer& room = rebuild<CDryer>();
            room.Enter(nullptr);
            return room;
        }
        m_started = true;
        panel();
        return addPuzzle<CDryer>("Laundry");
    }
    bool m_started = false;
    static cDryerUnit& dryer(CDryer& room, int k) { return *room.GetDryers()[static_cast<size_t>(k)]; }
    CSpyItem* token(CDryer& room) { return room.GetItem("#N_TOKEN"); }
    // Screen point of a room point.
    std::pair<int, int> screen(CDryer& room, float x, float y) { return at(room, x, y); }
    // The screen centre of a dryer's main item.
    std::pair<int, int> dryerAt(CDryer& room, int k) {
        const CSpyItem* item = dryer(room, k).mainItem;
        const aVector2 p = item->GetPos();
        return {static_cast<int>(p.x + item->GetWidth() / 2), static_cast<int>(p.y + item->GetHeight() / 2)};
    }
    // The screen centre of a cell.
    std::pair<int, int> cellAt(CDryer& room, int x, int y) {
        return screen(room, static_cast<float>(x * 20 + 10), static_cast<float>(y * 20 + 10));
    }
    // A frame as the game runs it: the room's frame, then its drawing (where a walker takes its
    // position from its path).
    void tick(CDryer& room, int x, int y, bool down = false, float dt = 0.04f, bool frozen = false) {
        frame(room, x, y, down, dt, frozen);
        room.RenderItems();
    }
    void clickAt(CDryer& room, std::pair<int, int> p) {
        tick(room, p.first, p.second, true);
        tick(room, p.first, p.second, false, 0.0f);
    }
    // Idle frames (the mouse outside the room) until the predicate holds.
    template <class Pred>
    bool wait(CDryer& room, Pred done, int limit = 500, float dt = 0.04f) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tick(room, 0, 0, false, dt);
        }
        return done();
    }
    // The notice opened (its view picked) as the player does it.
    void openNotice(CDryer& room) {
        CSpyItem* info = room.GetItem("#N_INSET_INFO");
        info->SetVisible(true);
        tick(room, 0, 0);
        ASSERT_TRUE(room.PickItem(info, false));
        room.PutPickedItemToInventory();
        ui.message.Hide();
    }
    // Every token found.
    static void findTokens(CDryer& room) {
        for (int i = 1; i <= CDryer::kTokenCount; ++i) {
            if (CSpyItem* t = room.GetItemManager().FindItem("TOKEN" + std::to_string(i))) t->SetVisible(false);
        }
    }
    // The notice opened, the tokens found and the next click made on the floor: the dryers' phase
    // with the personage standing again and the message closed.
    void toDryers(CDryer& room) {
        openNotice(room);
        findTokens(room);
        clickAt(room, cellAt(room, 9, 8));
        ASSERT_EQ(room.GetPhase(), CDryer::PHASE_DRYERS);
        ASSERT_TRUE(wait(room, [&] { return room.GetPersonage().state == CDryer::PERS_IDLE; }));
        ui.message.Hide();
    }
    // The token held on the cursor (taken out of the inventory, as the inventory strip does).
    void holdToken(CDryer& room) {
        if (inventory().HasItem("#N_TOKEN")) inventory().RemoveItem("#N_TOKEN");
        room.SetCursorItem(token(room), nullptr, nullptr);
    }
    // Frames until the personage stands (idle) again.
    // Frames until the personage stands (idle) again, and one more (a coin dropped in the last one
    // starts its dryer then).
    bool settle(CDryer& room) {
        const bool idle = wait(room, [&] { return room.GetPersonage().state == CDryer::PERS_IDLE && !room.IsBusy(); }, 400);
        tick(room, 0, 0);
        return idle;
    }
};

// ---- the dryers' timers

// One dryer given a coin runs with a drawn time, blinks once its time left is at most the blink
// share of it, cools with a time from the cooling range and goes off; its lamp follows the state
// with fades and its turning-on copy loops while it runs.
TEST_F(DryerTest, DryerTimersRunBlinkCoolAndStop) {
    const struct {
        const char* name;
        const char* blink;
        // The state after each frame of 0.125 s (run time 1, cooling 0.5).
        std::vector<int32_t> states;
    } cases[] = {
        {"blinking from the first running frame", "1", {1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0}},
        {"blinking in the second half", "0.5", {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0}},
        // The time left reaches exactly 0 in the last running frame: 0 is at most 0 x the run time.
        {"blinking only at the very end", "0", {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Laundry l;
        l.blink = c.blink;
        CDryer& room = laundry(l);
        cDryerUnit& d = dryer(room, 0);
        ASSERT_EQ(d.lamps.size(), 4u);
        EXPECT_EQ(d.lamp, d.lamps[0]);
        EXPECT_TRUE(d.lamps[0]->IsVisible());
        d.SetState(cDryerUnit::COIN);
        std::vector<int32_t> states;
        for (size_t i = 0; i < c.states.size(); ++i) {
            tick(room, 0, 0, false, 0.125f);
            states.push_back(d.state);
            if (d.state == cDryerUnit::RUNNING || d.state == cDryerUnit::BLINKING) {
                EXPECT_EQ(d.runTime, 1.0f);
                ASSERT_NE(d.current, nullptr);
                EXPECT_EQ(d.current, d.turningOn);
                EXPECT_TRUE(d.turningOn->isPlaying());
            }
            if (d.state == cDryerUnit::COOLING && states.size() >= 2 && states[states.size() - 2] != cDryerUnit::COOLING) {
                // Drawn from the cooling range (0.5), not the running one (1).
                EXPECT_EQ(d.timer, 0.5f);
                EXPECT_EQ(d.current, d.turningOff);
                EXPECT_FALSE(d.turningOn->isPlaying());
            }
            if (d.state <= cDryerUnit::COOLING) {
                EXPECT_EQ(d.lamp, d.lamps[static_cast<size_t>(d.state)]) << i;
            }
        }
        EXPECT_EQ(states, c.states);
        // The lamp of the previous state faded out, the current one in.
        EXPECT_TRUE(room.GetFader().IsFading(d.lamps[3]) || !d.lamps[3]->IsVisible());
        EXPECT_TRUE(d.lamps[0]->IsVisible());
        EXPECT_EQ(dryer(room, 1).state, cDryerUnit::OFF);
    }
}

// A blinking dryer takes a coin again: a new running time starts.
TEST_F(DryerTest, ABlinkingDryerRunsAgainOnACoin) {
    Laundry l;
    l.fullOn = "2 2";
    l.blink = "1";
    CDryer& room = laundry(l);
    cDryerUnit& d = dryer(room, 1);
    d.SetState(cDryerUnit::COIN);
    for (int i = 0; i < 8; ++i) tick(room, 0, 0, false, 0.125f);
    ASSERT_EQ(d.state, cDryerUnit::BLINKING);
    EXPECT_EQ(d.timer, 1.125f);
    d.SetState(cDryerUnit::COIN);
    tick(room, 0, 0, false, 0.125f);
    EXPECT_EQ(d.timer, 2.0f);
    EXPECT_EQ(d.state, cDryerUnit::RUNNING);
}

// ---- walks on clicks

// What a click does in the dryers' phase, by the dryer's state and whether the token is held: a
// walk (and in which state), the token's place afterwards, the message and the busy flag.
TEST_F(DryerTest, ClicksWalkToDryersAndFeedThemWithTheToken) {
    enum Target { FLOOR, DRYER0, POCKET };
    const struct {
        const char* name;
        Target target;
        int32_t dryerState;
        bool withToken;
        bool busy;
        uint32_t walking;  // the personage's state after the click (0: no walk)
        bool tokenOnCursor;
        bool tokenCarried;
        const char* message;
    } cases[] = {
        {"floor", FLOOR, 0, false, false, CDryer::PERS_WALK, false, true, ""},
        {"an off dryer, no token", DRYER0, 0, false, false, CDryer::PERS_WALK, false, true, ""},
        {"an off dryer with the token", DRYER0, 0, true, false, CDryer::PERS_WALK_COIN, false, true, ""},
        {"a blinking dryer with the token", DRYER0, 2, true, false, CDryer::PERS_WALK_COIN, false, true, ""},
        {"a running dryer with the token", DRYER0, 1, true, false, CDryer::PERS_WALK, true, false, ""},
        {"a cooling dryer with the token", DRYER0, 3, true, false, 0, true, false, "MSG_WRONG_DRYER"},
        {"the floor with the token", FLOOR, 0, true, false, 0, true, false, ""},
        {"a click while busy", FLOOR, 0, false, true, 0, false, true, ""},
        {"an unreachable cell", POCKET, 0, false, false, 0, false, true, ""},
    };
    CDryer& room = laundry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        toDryers(room);
        inventory().Clear();
        inventory().AddItem(token(room));
        cDryerUnit& d = dryer(room, 0);
        d.SetState(c.dryerState);
        d.timer = d.runTime = 100.0f;
        if (c.withToken) holdToken(room);
        if (c.busy) {
            // Busy while the personage carries a coin: a walk to dryer 1 with the token.
            dryer(room, 1).SetState(cDryerUnit::OFF);
            holdToken(room);
            clickAt(room, dryerAt(room, 1));
            ASSERT_TRUE(room.IsBusy());
        }
        const uint32_t before = room.GetPersonage().state;
        const std::pair<int, int> p = c.target == FLOOR   ? cellAt(room, 12, 9)
                                      : c.target == POCKET ? cellAt(room, kPocketX, kPocketY)
                                                           : dryerAt(room, 0);
        clickAt(room, p);
        EXPECT_EQ(room.GetPersonage().state, c.walking == 0 ? before : c.walking);
        if (c.walking == CDryer::PERS_WALK_COIN) {
            EXPECT_EQ(room.GetTargetDryer(), 0);
        }
        EXPECT_EQ(room.GetCursorItem() == token(room), c.tokenOnCursor);
        EXPECT_EQ(inventory().HasItem("#N_TOKEN"), c.tokenCarried);
        EXPECT_EQ(ui.message.IsVisible() ? ui.message.GetTextId() : std::string(), c.message);
        EXPECT_EQ(room.IsBusy(), c.busy || c.walking == CDryer::PERS_WALK_COIN);
        ui.message.Hide();
        room.SetCursorItem(nullptr, nullptr, nullptr);
    }
}

// A coin offered to a dryer whose walk-to cell no search reaches changes nothing: the token stays
// on the cursor, the room is not busy, and the next click still walks.
TEST_F(DryerTest, AFailedWalkWithTheTokenLeavesTheRoomPlayable) {
    Laundry l;
    l.pos = {"17 12", "9 4", "15 4"};
    CDryer& room = laundry(l);
    toDryers(room);
    holdToken(room);
    clickAt(room, dryerAt(room, 0));
    EXPECT_FALSE(room.IsBusy());
    EXPECT_EQ(room.GetCursorItem(), token(room));
    EXPECT_FALSE(inventory().HasItem("#N_TOKEN"));
    EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_IDLE);
    clickAt(room, dryerAt(room, 1));
    EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_WALK_COIN);
    EXPECT_EQ(room.GetTargetDryer(), 1);
    EXPECT_TRUE(inventory().HasItem("#N_TOKEN"));
}

// ---- arrival at a dryer

// At an off dryer the coin animation plays, then the dryer takes the coin and "dryer_coin_put"
// plays once; a dryer that started cooling on the way gets the refusal sign at its centre.
TEST_F(DryerTest, ArrivalDropsTheCoinOrShowsTheRefusal) {
    CDryer& room = laundry();
    toDryers(room);
    watch.add("coin", room.GetSound("dryer_coin_put"));
    holdToken(room);
    clickAt(room, dryerAt(room, 0));
    ASSERT_EQ(room.GetPersonage().state, CDryer::PERS_WALK_COIN);
    ASSERT_TRUE(wait(room, [&] { return room.GetPersonage().state == CDryer::PERS_DROP_COIN; }));
    const CSpyItem* coin = room.GetItem("COIN");
    EXPECT_TRUE(coin->IsVisible());
    EXPECT_TRUE(coin->IsAnimPlaying());
    EXPECT_TRUE(room.IsBusy());
    // At the dryer's walk-to cell (the figure stands one frame's step short of the curve's end).
    int32_t cx = 0, cy = 0;
    room.GetPersonage().GetCell(cx, cy);
    EXPECT_NEAR(cx, 3, 1);
    EXPECT_EQ(dryer(room, 0).state, cDryerUnit::OFF);
    EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "start coin"), 0);
    ASSERT_TRUE(settle(room));
    EXPECT_FALSE(coin->IsVisible());
    EXPECT_EQ(dryer(room, 0).state, cDryerUnit::RUNNING);
    EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "start coin"), 1);

    // Sent to dryer 1, which starts cooling on the way.
    holdToken(room);
    clickAt(room, dryerAt(room, 1));
    ASSERT_EQ(room.GetPersonage().state, CDryer::PERS_WALK_COIN);
    dryer(room, 1).SetState(cDryerUnit::COOLING);
    dryer(room, 1).timer = 100.0f;
    const size_t signs = room.GetBadClickSigns().size();
    ASSERT_TRUE(settle(room));
    ASSERT_EQ(room.GetBadClickSigns().size(), signs + 1);
    const auto [x, y] = dryerAt(room, 1);
    const aImage& sign = room.GetBadClickImage();
    EXPECT_EQ(room.GetBadClickSigns().back().x, static_cast<float>(x - static_cast<int>(sign.GetWidth() / 2)));
    EXPECT_EQ(room.GetBadClickSigns().back().y, static_cast<float>(y - static_cast<int>(sign.GetHeight() / 2)));
    EXPECT_FALSE(room.GetItem("COIN")->IsVisible());
    EXPECT_EQ(dryer(room, 1).state, cDryerUnit::COOLING);
    EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "start coin"), 1);
}

// ---- the notice and the token search

TEST_F(DryerTest, TheNoticeStartsTheSearchAndTheTokensGiveTheToken) {
    CDryer& room = laundry();
    CSpyItem* info = room.GetItem("#N_INSET_INFO");
    CSpyItem* notice = room.GetItem("#N_INSET");
    EXPECT_TRUE(notice->IsMagicStars());
    for (int i = 1; i <= CDryer::kTokenCount; ++i) EXPECT_TRUE(room.GetItem("TOKEN" + std::to_string(i))->IsDisabled());
    // The opened view: the message once.
    info->SetVisible(true);
    tick(room, 0, 0);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_SHOW_NOTICE");
    ui.message.Hide();
    tick(room, 0, 0);
    EXPECT_FALSE(ui.message.IsVisible());
    // Picked: the stars go, the search starts.
    ASSERT_TRUE(room.PickItem(info, false));
    room.PutPickedItemToInventory();
    EXPECT_FALSE(info->IsVisible());
    EXPECT_FALSE(notice->IsMagicStars());
    EXPECT_EQ(room.GetPhase(), CDryer::PHASE_SEARCH);
    EXPECT_EQ(room.GetState(), ROOM_ACTIVE);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_CLOSE_NOTICE");
    EXPECT_EQ(personages.GetCurrentPersonage()->GetRoomInfo(room.GetName()).roomTask, "ROOM_TASK2");
    EXPECT_FALSE(room.GetItem("TOKEN1")->IsDisabled());
    ui.message.Hide();
    // Picked again: only closed.
    info->SetVisible(true);
    ASSERT_TRUE(room.PickItem(info, false));
    room.PutPickedItemToInventory();
    EXPECT_FALSE(info->IsVisible());
    EXPECT_FALSE(ui.message.IsVisible());
    EXPECT_EQ(room.GetPhase(), CDryer::PHASE_SEARCH);
    // A click before the last token is found changes nothing.
    room.GetItem("TOKEN1")->SetVisible(false);
    clickAt(room, cellAt(room, 9, 8));
    EXPECT_EQ(room.GetPhase(), CDryer::PHASE_SEARCH);
    EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_IDLE);
    findTokens(room);
    EXPECT_TRUE(room.AreTokensFound());
    EXPECT_FALSE(solveShown());
    // The last token found moves the room on in the next frame, with no click.
    tick(room, 0, 0);
    EXPECT_EQ(room.GetPhase(), CDryer::PHASE_DRYERS);
    EXPECT_FALSE(room.IsTokenSearchPending());
    EXPECT_TRUE(token(room)->IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_AFTER_ISPY");
    EXPECT_EQ(personages.GetCurrentPersonage()->GetRoomInfo(room.GetName()).roomTask, "NOTEBOOK_TASK");
    EXPECT_TRUE(room.GetPropertys().canSolve);
    EXPECT_TRUE(solveShown());
    EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_IDLE);
    clickAt(room, cellAt(room, 9, 8));
    EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_WALK) << "a click walks";
    expectNoErrorLines({kNoStars});
}

// Without the tokens and without the notice the search still starts from the view (once, logged)
// and ends at once.
TEST_F(DryerTest, MissingTokensAndNoticeStillLetThePuzzleBePlayed) {
    Laundry l;
    l.tokens = false;
    l.notice = false;
    CDryer& room = laundry(l);
    EXPECT_TRUE(room.AreTokensFound());
    CSpyItem* info = room.GetItem("#N_INSET_INFO");
    info->SetVisible(true);
    tick(room, 0, 0);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_SHOW_NOTICE");
    ui.message.Hide();
    ASSERT_TRUE(room.PickItem(info, false));
    room.PutPickedItemToInventory();
    EXPECT_EQ(room.GetPhase(), CDryer::PHASE_SEARCH);
    info->SetVisible(true);
    ASSERT_TRUE(room.PickItem(info, false));
    room.PutPickedItemToInventory();
    ui.message.Hide();
    clickAt(room, cellAt(room, 9, 8));
    EXPECT_EQ(room.GetPhase(), CDryer::PHASE_DRYERS);
    size_t lines = 0;
    for (size_t at = log.find("no item #N_INSET:"); at != std::string::npos; at = log.find("no item #N_INSET:", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u);
}

// ---- the win

// The chain of running dryers: it breaks when one cools before the last is fed; with all running
// the short circuits follow within one to three seconds, the message one frame after the last,
// "PUZZLE_COMPLETE" one frame later; the token is taken, the solve switch is off.
TEST_F(DryerTest, AllDryersRunningShortCircuitAndWin) {
    const struct {
        const char* name;
        bool tokenOnCursor;
        bool chainBreaks;
    } cases[] = {
        {"the token in the inventory", false, false},
        {"the token on the cursor", true, false},
        {"a dryer cooling before the last is fed", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Laundry l;
        l.fullOn = "3 3";
        watch.watched.clear();
        watch.record.clear();
        CDryer& room = laundry(l);
        toDryers(room);
        for (int k = 0; k < 3; ++k) watch.add("short" + std::to_string(k), dryer(room, k).shortCircuit);
        dryer(room, 0).SetState(cDryerUnit::COIN);
        dryer(room, 1).SetState(cDryerUnit::COIN);
        // Dryers 0 and 1 run for 3 s; the last is fed after 4 s (they cool) or at once.
        for (int i = 0; i < (c.chainBreaks ? 100 : 2); ++i) tick(room, 0, 0, false, 0.04f);
        inventory().AddItem(token(room));
        if (c.tokenOnCursor) holdToken(room);
        dryer(room, 2).SetState(cDryerUnit::COIN);
        tick(room, 0, 0, false, 0.04f);
        if (c.chainBreaks) {
            for (int i = 0; i < 10; ++i) tick(room, 0, 0, false, 0.04f);
            EXPECT_EQ(room.GetWinPhase(), CDryer::WIN_WATCH);
            EXPECT_FALSE(room.IsDone());
            continue;
        }
        EXPECT_EQ(room.GetWinPhase(), CDryer::WIN_ARMED);
        tick(room, 0, 0, false, 0.04f);
        EXPECT_EQ(room.GetWinPhase(), CDryer::WIN_SHORTS);
        EXPECT_TRUE(room.IsBusy());
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_FALSE(inventory().HasItem("#N_TOKEN"));
        for (int k = 0; k < 3; ++k) {
            const float delay = dryer(room, k).shortDelay;
            EXPECT_TRUE(delay == 1.0f || delay == 2.0f || delay == 3.0f) << delay;
        }
        // The frame of each dryer's short, and the frames of the message and the completion.
        const auto shorts = [&] {
            return std::count_if(watch.record.begin(), watch.record.end(), [](const std::string& r) { return r.rfind("start", 0) == 0; });
        };
        int frames = 0, lastShort = -1, message = -1, complete = -1;
        while (!room.IsDone() && frames < 200) {
            const auto before = shorts();
            tick(room, 0, 0, false, 0.04f);
            ++frames;
            if (shorts() > before) lastShort = frames;
            if (message < 0 && ui.message.IsVisible() && ui.message.GetTextId() == "MSG_WINPUZZLE") message = frames;
            if (complete < 0 && room.GetItem("PUZZLE_COMPLETE")->IsVisible()) complete = frames;
        }
        ASSERT_TRUE(room.IsDone());
        EXPECT_EQ(shorts(), 3);
        EXPECT_GE(lastShort, 25);
        EXPECT_LE(lastShort, 77);
        EXPECT_EQ(message, lastShort + 1);
        EXPECT_EQ(complete, message + 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(dryer(room, k).brokenItem->IsVisible());
            EXPECT_TRUE(dryer(room, k).sparkles[0]->IsVisible());
            EXPECT_EQ(dryer(room, k).state, cDryerUnit::OFF);
        }
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_HELD);
        EXPECT_TRUE(room.GetItem("#N_INSET")->IsDisabled());
        EXPECT_FALSE(room.IsHintAvailable());
    }
}

// "ItemsID" given empty, or naming none of the room's dryers, is told in one line and plays on the
// laundry's three, "1 2 3"; a room without those has no dryers and is won on its first active,
// unfrozen frame, whatever its phase.
TEST_F(DryerTest, ItemsNamingNoDryerPlayOnTheLaundrysThree) {
    const std::string head = "Room 'Laundry', section [DryersSettings] ";
    const std::string onThree = ": the room plays on its default '1 2 3'";
    const struct {
        const char* ids;
        int dryers;
        std::string line;
    } cases[] = {
        {"", 3, head + "has no value for key 'ItemsID'" + onThree},
        {", ,", 3, head + "key 'ItemsID' = ', ,' names no dryer" + onThree},
        {"7 8 9", 3, head + "key 'ItemsID' = '7 8 9' names no dryer" + onThree},
        {"7 8 9", 0, head + "key 'ItemsID' = '7 8 9' names no dryer: the room plays without it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ids) + " of " + std::to_string(c.dryers));
        Laundry l;
        l.ids = c.ids;
        l.dryers = c.dryers;
        if (c.dryers == 0) l.pos.clear();
        log.clear();
        CDryer& room = laundry(l);
        EXPECT_EQ(countIn(log, c.line), 1u) << log;
        EXPECT_EQ(countIn(log, "'ItemsID'"), 1u) << log;
        if (c.dryers != 0) {
            ASSERT_EQ(room.GetDryers().size(), 3u);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(dryer(room, k).mainItem, room.GetItem("DRYER" + std::to_string(k + 1)));
            for (int i = 0; i < 5; ++i) tick(room, 0, 0);
            EXPECT_FALSE(room.IsDone());
            continue;
        }
        EXPECT_TRUE(room.GetDryers().empty());
        tick(room, 0, 0, false, 0.04f, true);
        EXPECT_EQ(room.GetWinPhase(), CDryer::WIN_WATCH) << "not while frozen";
        for (int i = 0; i < 5; ++i) tick(room, 0, 0);
        EXPECT_TRUE(room.IsDone());
        EXPECT_TRUE(room.GetItem("PUZZLE_COMPLETE")->IsVisible());
        EXPECT_EQ(room.GetPhase(), CDryer::PHASE_NOTICE);
    }
}

// ---- hints and Solve

TEST_F(DryerTest, HintsByPhase) {
    CDryer& room = laundry();
    ui.panel.SetHintsCount(10);
    EXPECT_TRUE(room.IsHintAvailable());
    hint(room);
    EXPECT_EQ(room.GetHintLists()[0], std::vector<std::string>{"#N_INSET"});
    EXPECT_EQ(room.GetActiveHints().count(room.GetItem("#N_INSET")), 1u);
    EXPECT_EQ(ui.panel.GetHintsCount(), 9);
    toDryers(room);
    const struct {
        const char* text;
        int count;
    } steps[] = {{"PUZ_HINT1", 8}, {"PUZ_HINT2", 7}, {"PUZ_HINT3", 7}, {"PUZ_HINT3", 7}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_TRUE(room.IsHintAvailable());
        hint(room);
        EXPECT_EQ(ui.message.GetTextId(), s.text);
        EXPECT_EQ(ui.panel.GetHintsCount(), s.count);
        ui.message.Hide();
    }
}

TEST_F(DryerTest, SolveInTheDryersPhaseStartsTheShortCircuits) {
    CDryer& room = laundry();
    toDryers(room);
    solve(room);
    EXPECT_EQ(room.GetWinPhase(), CDryer::WIN_ARMED);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room.GetItem("#N_INSET")->IsDisabled());
    ASSERT_TRUE(wait(room, [&] { return room.IsDone(); }, 200));
    EXPECT_TRUE(room.GetItem("PUZZLE_COMPLETE")->IsVisible());
    // Solve after the win does nothing.
    solve(room);
    EXPECT_EQ(room.GetWinPhase(), CDryer::WIN_DONE);
}

// ---- saves

// A game saved while the coin drops, loaded into a fresh room, feeds the dryer it was meant for.
TEST_F(DryerTest, ASaveTakenWhileTheCoinDropsFeedsTheRightDryer) {
    CDryer& room = laundry();
    toDryers(room);
    holdToken(room);
    clickAt(room, dryerAt(room, 2));
    ASSERT_TRUE(wait(room, [&] { return room.GetPersonage().state == CDryer::PERS_DROP_COIN; }));
    inventory().Clear();
    CDryer& loaded = expectSaveRoundTrip<CDryer>();
    ASSERT_EQ(loaded.GetPersonage().state, CDryer::PERS_DROP_COIN);
    EXPECT_EQ(loaded.GetTargetDryer(), 2);
    loaded.Enter(nullptr);
    ASSERT_TRUE(settle(loaded));
    EXPECT_EQ(dryer(loaded, 2).state, cDryerUnit::RUNNING);
    EXPECT_EQ(dryer(loaded, 0).state, cDryerUnit::OFF);
    expectNoErrorLines({kNoStars});
}

// Saved with the personage walking with the coin, one dryer running and one cooling: the walk, the
// timers, the lamps and each dryer's current sound come back, and play goes on to the win.
TEST_F(DryerTest, ASaveDuringAWalkResumesAndPlaysToTheWin) {
    Laundry l;
    l.fullOn = "20 20";
    l.cool = "1 1";
    CDryer& room = laundry(l);
    toDryers(room);
    dryer(room, 0).SetState(cDryerUnit::COIN);
    dryer(room, 1).SetState(cDryerUnit::COIN);
    tick(room, 0, 0);
    dryer(room, 1).timer = 0.01f;
    tick(room, 0, 0);
    ASSERT_EQ(dryer(room, 1).state, cDryerUnit::COOLING);
    holdToken(room);
    clickAt(room, dryerAt(room, 2));
    tick(room, 0, 0);
    ASSERT_EQ(room.GetPersonage().state, CDryer::PERS_WALK_COIN);
    const aVector2 walkerAt = room.GetPersonage().pos;
    const float timer0 = dryer(room, 0).timer;
    inventory().Clear();
    CDryer& loaded = expectSaveRoundTrip<CDryer>();
    EXPECT_EQ(loaded.GetPersonage().state, CDryer::PERS_WALK_COIN);
    EXPECT_EQ(loaded.GetPersonage().pos.x, walkerAt.x);
    EXPECT_EQ(loaded.GetPersonage().pos.y, walkerAt.y);
    EXPECT_EQ(dryer(loaded, 0).timer, timer0);
    EXPECT_EQ(dryer(loaded, 0).state, cDryerUnit::RUNNING);
    EXPECT_EQ(dryer(loaded, 0).lamp, dryer(loaded, 0).lamps[1]);
    EXPECT_EQ(dryer(loaded, 0).current, dryer(loaded, 0).turningOn);
    EXPECT_EQ(dryer(loaded, 1).state, cDryerUnit::COOLING);
    EXPECT_EQ(dryer(loaded, 1).current, dryer(loaded, 1).turningOff);
    EXPECT_TRUE(loaded.IsBusy());
    loaded.Enter(nullptr);
    EXPECT_TRUE(dryer(loaded, 0).turningOn->isPlaying());
    ASSERT_TRUE(settle(loaded));
    EXPECT_EQ(dryer(loaded, 2).state, cDryerUnit::RUNNING);
    // Dryer 1 cools down, then is fed again: all three run.
    ASSERT_TRUE(wait(loaded, [&] { return dryer(loaded, 1).state == cDryerUnit::OFF; }, 400));
    holdToken(loaded);
    clickAt(loaded, dryerAt(loaded, 1));
    ASSERT_TRUE(wait(loaded, [&] { return loaded.IsDone(); }, 400));
    EXPECT_TRUE(loaded.GetItem("PUZZLE_COMPLETE")->IsVisible());
    expectNoErrorLines({kNoStars});
}

// A block saved with other data or cut anywhere is refused with the log line (the room resets);
// no cut crashes.
TEST_F(DryerTest, DamagedBlocksAreRefused) {
    CDryer& room = laundry();
    toDryers(room);
    holdToken(room);
    clickAt(room, dryerAt(room, 0));
    tick(room, 0, 0);
    const std::vector<uint8_t> good = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    // Cut in the base record, the record's reader fails; cut in the room's block, the block is
    // refused, the room starts afresh and the rest of the game loads.
    for (size_t cut = good.size() - 1; cut > 0; cut -= 7) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        log.clear();
        const bool read = loadRecord(room, bytes);
        if (cut < base.position()) {
            EXPECT_FALSE(read);
        } else {
            EXPECT_TRUE(read);
            EXPECT_NE(log.find("CDryer::LoadSelf(). Room 'Laundry', bad save block"), std::string::npos) << log;
            EXPECT_EQ(room.GetPhase(), CDryer::PHASE_NOTICE);
            EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_IDLE);
        }
        if (cut < 8) break;
    }
    log.clear();
    ASSERT_TRUE(loadRecord(room, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_WALK_COIN);

    // The same save loaded into a room of four dryers.
    Laundry l;
    l.ids = "1 2 3 4";
    l.pos.push_back("5 6");
    CDryer& four = laundry(l);
    log.clear();
    EXPECT_TRUE(loadRecord(four, good));
    EXPECT_NE(log.find("CDryer::LoadSelf(). Room 'Laundry', bad save block"), std::string::npos) << log;
    EXPECT_EQ(four.GetPhase(), CDryer::PHASE_NOTICE);
    EXPECT_EQ(four.GetDryers().size(), 4u);
}

// A run time that is no positive number (not a number, too large, 0 or less) keeps the room's
// default after a line in the log: the dryers run long enough to run together, and the room is won.
TEST_F(DryerTest, ARunTimeThatIsNoNumberKeepsTheDefault) {
    for (const char* value : {"nan nan", "1e39 1e39", "0 0", "-3 -2", "x"}) {
        SCOPED_TRACE(value);
        Laundry l;
        l.fullOn = value;
        log.clear();
        CDryer& room = laundry(l);
        EXPECT_GT(room.GetRunRange().x, 0.0f);
        EXPECT_GT(room.GetRunRange().y, 0.0f);
        EXPECT_NE(log.find("Time_FullOn"), std::string::npos) << log;
        toDryers(room);
        for (int k = 0; k < 3; ++k) {
            holdToken(room);
            clickAt(room, dryerAt(room, k));
            ASSERT_TRUE(settle(room));
            ASSERT_EQ(dryer(room, k).state, cDryerUnit::RUNNING);
        }
        EXPECT_TRUE(wait(room, [&] { return room.IsDone(); }, 200));
    }
}

// A walking speed or blink share the room cannot play with keeps its default (for the walk, the
// pace the room plays at) with one line naming the room, the key and the value; the personage
// still walks to where the player clicks.
TEST_F(DryerTest, AWalkSpeedOrBlinkShareOutOfRangeKeepsItsDefault) {
    const struct {
        const char* key;
        const char* value;
    } rows[] = {{"PersSpeed", "0"},   {"PersSpeed", "-5"},     {"PersSpeed", "nan"},  {"PersSpeed", "1e30"},
                {"PersSpeed", "fast"}, {"PercentBlink", "-1"}, {"PercentBlink", "2"}, {"PercentBlink", "inf"}};
    for (const auto& r : rows) {
        const std::string key = r.key;
        SCOPED_TRACE(key + " = " + r.value);
        Laundry l;
        (key == "PersSpeed" ? l.speed : l.blink) = r.value;
        log.clear();
        CDryer& room = laundry(l);
        EXPECT_NE(log.find("Room 'Laundry', section [" + std::string(key == "PersSpeed" ? "Units" : "DryersSettings") +
                           "] key '" + key + "' = '" + r.value + "' kept its default "),
                  std::string::npos)
            << log;
        // A walk refused walks at the laundry's own pace, not at the default a missing key keeps.
        EXPECT_EQ(key == "PersSpeed" ? room.GetPersonage().speed : room.GetBlinkShare(), key == "PersSpeed" ? 140.0f : 0.0f);
        if (key == "PersSpeed") {
            EXPECT_NE(log.find("key 'PersSpeed' = '" + std::string(r.value) + "' kept its default 140 for a refused value"),
                      std::string::npos) << log;
        }
        toDryers(room);
    }
}

// A start cell far beyond 32 bits converts without undefined behaviour: the room starts, runs its
// frames and takes clicks (the personage, off the map, cannot walk).
TEST_F(DryerTest, AStartCellFarBeyondRangeStartsTheRoom) {
    for (const char* start : {"3e9 -3e9", "-1.19684e+26 5"}) {
        SCOPED_TRACE(start);
        Laundry l;
        l.start = start;
        CDryer& room = laundry(l);
        toDryers(room);
        for (int f = 0; f < 20; ++f) tick(room, 0, 0);
        clickAt(room, cellAt(room, 5, 8));
        for (int f = 0; f < 20; ++f) tick(room, 0, 0);
        EXPECT_NE(room.GetPersonage().state, CDryer::PERS_WALK);
    }
}

// Coming back into the room plays each running dryer's loop again, and nothing that was played
// once: not a dryer's stop, not the short circuits of the win.
TEST_F(DryerTest, ReEntryPlaysOnlyTheRunningLoopsAgain) {
    Laundry l;
    l.fullOn = "100 100";
    l.cool = "0.2 0.2";
    CDryer& room = laundry(l);
    toDryers(room);
    watch.watched.clear();
    for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k);
        watch.add("on" + n, dryer(room, k).turningOn);
        watch.add("off" + n, dryer(room, k).turningOff);
        watch.add("short" + n, dryer(room, k).shortCircuit);
    }
    // Dryer 0 runs; dryer 1 ran, stopped (its stop sound heard to its end) and is off again.
    dryer(room, 0).SetState(cDryerUnit::COIN);
    dryer(room, 1).SetState(cDryerUnit::COIN);
    tick(room, 0, 0);
    dryer(room, 1).timer = 0.01f;
    ASSERT_TRUE(wait(room, [&] { return dryer(room, 1).state == cDryerUnit::OFF && !dryer(room, 1).turningOff->isPlaying(); }));
    const auto reenter = [&] {
        room.Leave();
        tick(room, 0, 0);
        watch.record.clear();
        room.Enter(nullptr);
        tick(room, 0, 0);
        return watch.record;
    };
    EXPECT_EQ(reenter(), std::vector<std::string>{"start on0"});
    // The win: every dryer shorts once; the next entries are quiet.
    solve(room);
    ASSERT_TRUE(wait(room, [&] { return room.IsDone(); }, 200));
    ASSERT_TRUE(wait(room, [&] {
        for (int k = 0; k < 3; ++k) {
            if (dryer(room, k).shortCircuit->isPlaying()) return false;
        }
        return true;
    }));
    for (int entry = 0; entry < 2; ++entry) EXPECT_EQ(reenter(), std::vector<std::string>{}) << entry;
}

// ---- frames

TEST_F(DryerTest, FramesWithAWalkAndRunningDryersAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    Laundry l;
    l.fullOn = "100 100";
    l.cool = "100 100";
    l.blink = "0";
    CDryer& room = laundry(l);
    toDryers(room);
    // Two dryers running, one cooling (all three running would start the win).
    dryer(room, 0).SetState(cDryerUnit::COIN);
    dryer(room, 1).SetState(cDryerUnit::COIN);
    dryer(room, 2).SetState(cDryerUnit::COOLING);
    dryer(room, 2).timer = 100.0f;
    tick(room, 0, 0);
    clickAt(room, cellAt(room, 1, 12));
    ASSERT_EQ(room.GetPersonage().state, CDryer::PERS_WALK);
    room.Personage().speed = 0.5f;
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) {
        room.FrameMove(0.01f, false);
        room.Personage().FollowPath();
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(room.GetPersonage().state, CDryer::PERS_WALK);
    EXPECT_EQ(dryer(room, 0).state, cDryerUnit::RUNNING);
}

// ---- the gallery's laundry, played from its first entry

class DryerGalleryTest : public DryerTest {
protected:
    enum class Way { PLAY, HINTS, SOLVE };
    // The gallery's laundry; a later call builds it anew from the same files (the old one gone).
    // With `copy` false the first call finds the room's folders in place (copied and changed).
    CDryer& gallery(bool copy = true) {
        if (m_started) {
            inventory().Clear();
            CDryer& room = rebuild<CDryer>();
            room.Enter(nullptr);
            return room;
        }
        m_started = true;
        // The records the gallery's personage scripts give these items, on the kit's personage.
        game.personage(kHero, true).item("Dryer:#N_INSET").useTo({"ONESELF"});
        for (const char* name : {"#N_INSET_INFO", "#N_TOKEN"}) {
            game.personage(kHero, true).item(std::string("Dryer:") + name).useTo({"Dryer:PUZZLE_COMPLETE"});
        }
        for (int i = 1; i <= CDryer::kTokenCount; ++i) {
            game.personage(kHero, true).item("Dryer:TOKEN" + std::to_string(i)).useTo({"Dryer:PUZZLE_COMPLETE"});
        }
        return openGallery<CDryer>("Dryer", copy);
    }
    // A click in the middle of the item where it stands now.
    void press(CDryer& room, const std::string& name) {
        const CSpyItem* it = room.GetItemManager().FindItem(name);
        ASSERT_NE(it, nullptr) << name;
        const aVector2 p = it->GetPos();
        clickAt(room, {static_cast<int>(p.x + it->GetWidth() / 2.0f), static_cast<int>(p.y + it->GetHeight() / 2.0f)});
    }
    // An inventory item picked in the room, handed over as the investigation does.
    void handOver(CDryer& room) {
        ASSERT_TRUE(wait(room, [&] { return room.GetState() == ROOM_PICKED; }, 200));
        room.PutPickedItemToInventory();
    }
    // Notice, tokens, the token taken: the dryers' phase, with hints along the way when asked.
    void toDryers(CDryer& room, bool hints) {
        if (hints) {
            hint(room);
            EXPECT_EQ(room.GetHintLists()[0], std::vector<std::string>{"#N_INSET"});
        }
        press(room, "#N_INSET");
        ASSERT_TRUE(room.GetItem("#N_INSET_INFO")->IsVisible());
        tick(room, 0, 0);
        EXPECT_EQ(ui.message.GetTextId(), "MSG_SHOW_NOTICE");
        ui.message.Hide();
        press(room, "#N_INSET_INFO");
        handOver(room);
        ASSERT_EQ(room.GetPhase(), CDryer::PHASE_SEARCH);
        ui.message.Hide();
        if (hints) {
            hint(room);
            ui.message.Hide();
        }
        for (int i = 1; i <= CDryer::kTokenCount; ++i) press(room, "TOKEN" + std::to_string(i));
        ASSERT_TRUE(wait(room, [&] { return room.AreTokensFound(); }, 200));
        clickAt(room, cellAt(room, 16, 12));
        ASSERT_EQ(room.GetPhase(), CDryer::PHASE_DRYERS);
        handOver(room);
        ASSERT_TRUE(carried("#N_TOKEN"));
        ui.message.Hide();
        ASSERT_TRUE(settle(room));
    }
    // The token dropped on dryer k, the walk and the coin waited for.
    void feed(CDryer& room, int k) {
        holdToken(room);
        clickAt(room, dryerAt(room, k));
        ASSERT_EQ(room.GetPersonage().state, CDryer::PERS_WALK_COIN) << k;
        ASSERT_TRUE(settle(room)) << k;
        EXPECT_EQ(dryer(room, k).state, cDryerUnit::RUNNING) << k;
    }
};

TEST_F(DryerGalleryTest, PlaysToTheEndByPlayHintsAndSolve) {
    for (Way way : {Way::PLAY, Way::HINTS, Way::SOLVE}) {
        SCOPED_TRACE(static_cast<int>(way));
        CDryer& room = gallery();
        ui.panel.SetHintsCount(20);
        ASSERT_EQ(room.GetDryers().size(), 3u);
        toDryers(room, way == Way::HINTS);
        if (HasFatalFailure()) return;
        if (way == Way::SOLVE) {
            EXPECT_TRUE(solveShown());
            solve(room);
        } else {
            if (way == Way::HINTS) {
                for (const char* text : {"PUZ_HINT1", "PUZ_HINT2", "PUZ_HINT3"}) {
                    hint(room);
                    EXPECT_EQ(ui.message.GetTextId(), text);
                    ui.message.Hide();
                }
            }
            for (int k = 0; k < 3; ++k) feed(room, k);
        }
        ASSERT_TRUE(wait(room, [&] { return room.IsDone(); }, 400));
        EXPECT_TRUE(room.GetItem("PUZZLE_COMPLETE")->IsVisible());
        EXPECT_EQ(ui.message.GetTextId(), "MSG_WINPUZZLE");
        EXPECT_FALSE(carried("#N_TOKEN"));
        EXPECT_FALSE(solveShown());
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(dryer(room, k).brokenItem->IsVisible()) << k;
        expectNoErrorLines({kNoStars});
    }
}

// The laundry without one of its sections says so once and plays on what it is made for: the
// personage, the map he walks, the three dryers and where he feeds them; a walk speed refused walks
// him at the laundry's own pace (not at the default a missing key keeps, at which no dryer is
// reached while another still runs); a prefix of none of its items names its own dryers, and a cell
// size of no use is its own. Each is told once and won by play.
TEST_F(DryerGalleryTest, WithoutASectionOrWithARefusedWalkSpeedTheLaundryIsWonByPlay) {
    const std::string ini = "_Locations/Puzzles/Dryer/room.ini";
    const struct {
        const char* name;
        const char* section;  // the section left out, or null
        const char* from;     // else the setting as shipped
        const char* to;       // and as given
        const char* line;
    } rows[] = {
        {"no [Units]", "Units", nullptr, nullptr, "Dryer. Room 'Dryer', no section [Units]: the room plays on its defaults"},
        {"no [Path]", "Path", nullptr, nullptr, "Dryer. Room 'Dryer', no section [Path]: the room plays on its defaults"},
        {"no [DryersSettings]", "DryersSettings", nullptr, nullptr,
         "Dryer. Room 'Dryer', no section [DryersSettings]: the room plays on its defaults"},
        {"no [DryersPathfindPos]", "DryersPathfindPos", nullptr, nullptr,
         "Dryer. Room 'Dryer', no section [DryersPathfindPos]: the room plays on its defaults"},
        {"PersSpeed=fast", nullptr, "PersSpeed=140", "PersSpeed=fast",
         "Dryer. Room 'Dryer', section [Units] key 'PersSpeed' = 'fast' kept its default 140 for a refused value"},
        {"PersSpeed=0.5", nullptr, "PersSpeed=140", "PersSpeed=0.5",
         "Dryer. Room 'Dryer', section [Units] key 'PersSpeed' = '0.5' kept its default 140 for a refused value"},
        {"ItemsPrefix=Drier", nullptr, "ItemsPrefix=Dryer", "ItemsPrefix=Drier",
         "Dryer. Room 'Dryer', section [DryersSettings] key 'ItemsPrefix' = 'Drier' names no item starting so: the "
         "room plays on its default 'Dryer'"},
        {"ItemsPrefix=", nullptr, "ItemsPrefix=Dryer", "ItemsPrefix=",
         "Dryer. Room 'Dryer', section [DryersSettings] has no value for key 'ItemsPrefix': the room plays on its "
         "default 'Dryer'"},
        {"CellSize=0", nullptr, "CellSize=20", "CellSize=0",
         "Dryer. Room 'Dryer', section [Path] key 'CellSize' = '0' kept its default 20"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        copyGalleryRoom("Dryer");
        if (r.section != nullptr) {
            ASSERT_TRUE(dropSection(root + ini, r.section));
        } else {
            changeSetting(ini, r.from, r.to);
        }
        log.clear();
        CDryer& room = gallery(false);
        EXPECT_EQ(countIn(log, r.line), 1u) << log;
        EXPECT_EQ(room.GetPersonage().speed, 140.0f);
        ASSERT_EQ(room.GetDryers().size(), 3u);
        toDryers(room, false);
        if (HasFatalFailure()) return;
        for (int k = 0; k < 3; ++k) feed(room, k);
        ASSERT_TRUE(wait(room, [&] { return room.IsDone(); }, 400));
        EXPECT_TRUE(room.GetItem("PUZZLE_COMPLETE")->IsVisible());
        EXPECT_EQ(countIn(log, r.line), 1u) << "said once: " << log;
        expectNoErrorLines({kNoStars});
    }
}

}  // namespace


// ---- the gallery's laundry in the investigation, played by clicks

namespace {

class DryerInCase : public invtest::GalleryRoomInCase {
protected:
    // A click in the middle of the item where it stands now, pointed at first.
    void clickItem(CRoomBase& room, const std::string& name) {
        const CSpyItem* item = room.GetItem(name);
        ASSERT_NE(item, nullptr) << name;
        const aVector2 p = item->GetPos();
        clickPoint(static_cast<int>(p.x + item->GetWidth() / 2), static_cast<int>(p.y + item->GetHeight() / 2));
    }
    void clickPoint(int x, int y) {
        moveTo(x, y);
        frame();
        click(x, y);
    }
    // Frames (the mouse resting) until the predicate holds, the message closed as it comes up.
    template <class Pred>
    bool playUntil(Pred done, int limit = 2000) {
        moveTo(5, 5);
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (ui.message.IsVisible()) ui.message.Close();
            frame(0.04f);
        }
        return done();
    }
};

// The laundry played from its first entry by clicks alone: the notice opened and taken, the thirty
// tokens found, the token taken by a click on the floor and dropped from the inventory's strip on
// each dryer. Won, the room offers no Solve, and none after leaving and entering again.
TEST_F(DryerInCase, PlayedToTheWinTheSolveButtonStaysHidden) {
    CDryer& room = openInCase<CDryer>("Dryer", {});
    enterPuzzle("Dryer");
    ASSERT_TRUE(playUntil([] { return true; }));
    EXPECT_FALSE(solveShown()) << "Solve only from the dryers' phase on";
    clickItem(room, "#N_INSET");
    ASSERT_TRUE(playUntil([&] { return room.GetItem("#N_INSET_INFO")->IsVisible(); }, 50));
    ASSERT_TRUE(playUntil([] { return true; }));
    clickItem(room, "#N_INSET_INFO");
    ASSERT_TRUE(playUntil([&] { return room.GetPhase() == CDryer::PHASE_SEARCH && room.GetState() == ROOM_ACTIVE; }, 200)) << log;
    for (int i = 1; i <= CDryer::kTokenCount; ++i) {
        clickItem(room, "TOKEN" + std::to_string(i));
        ASSERT_TRUE(playUntil([&] { return room.GetState() == ROOM_ACTIVE; }, 100)) << i;
    }
    // A token the personage stands half over is clicked by its free edge.
    for (int i = 1; i <= CDryer::kTokenCount; ++i) {
        const CSpyItem* token = room.GetItem("TOKEN" + std::to_string(i));
        if (!token->IsVisible()) continue;
        clickPoint(static_cast<int>(token->GetPos().x) + 2, static_cast<int>(token->GetPos().y + token->GetHeight() / 2));
        ASSERT_TRUE(playUntil([&] { return room.GetState() == ROOM_ACTIVE; }, 100)) << i;
    }
    ASSERT_TRUE(playUntil([&] { return room.AreTokensFound(); }, 200)) << [&] {
        std::string left;
        for (int i = 1; i <= CDryer::kTokenCount; ++i) {
            if (room.GetItem("TOKEN" + std::to_string(i))->IsVisible()) left += " TOKEN" + std::to_string(i);
        }
        return left;
    }();
    const aVector2 origin = room.GetPos();
    clickPoint(static_cast<int>(origin.x) + 16 * 20 + 10, static_cast<int>(origin.y) + 12 * 20 + 10);
    ASSERT_TRUE(playUntil([&] { return room.GetPhase() == CDryer::PHASE_DRYERS && carried("#N_TOKEN"); }, 200)) << log;
    EXPECT_TRUE(solveShown());
    for (const auto& dryer : room.GetDryers()) {
        ASSERT_TRUE(playUntil([&] { return room.GetPersonage().state == CDryer::PERS_IDLE && !room.IsBusy() && carried("#N_TOKEN"); }, 400));
        takeFromStrip("#N_TOKEN");
        ASSERT_NE(room.GetCursorItem(), nullptr);
        const aVector2 p = dryer->mainItem->GetPos();
        clickPoint(static_cast<int>(p.x + dryer->mainItem->GetWidth() / 2), static_cast<int>(p.y + dryer->mainItem->GetHeight() / 2));
        ASSERT_TRUE(playUntil([&] { return dryer->state == cDryerUnit::RUNNING; }, 400)) << dryer->number;
    }
    ASSERT_TRUE(playUntil([&] { return room.IsDone(); }, 600));
    EXPECT_TRUE(room.GetItem("PUZZLE_COMPLETE")->IsVisible());
    EXPECT_FALSE(carried("#N_TOKEN"));
    EXPECT_FALSE(solveShown());
    ui.message.Close();
    back();
    enterPuzzle("Dryer");
    frame();
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_EQ(room.GetSolveCount(), 0);
}

}  // namespace
