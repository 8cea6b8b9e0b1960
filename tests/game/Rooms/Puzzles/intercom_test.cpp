// The intercom repair room: tools by item key on the intercom's parts, the blinking LED, the
// spinning screws, free hints, Solve and the room's save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/FixingIntercom.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

// Room name shared by the room's files, its sounds and addPuzzle; the gallery tests use their own
// name, "FixingIntercom".
constexpr const char* kIntercom = "Intercom";
// The order of this list fixes each part's place on the screen in objects(), and the order of the
// sections in items(). Every entry becomes both an object and an item, so the tools are items of
// this room too. For example, "#N_BATT_SLOT" is ninth from zero and sits at (325, 10).
const char* const kParts[] = {"LED",           "SHOW_MSG_READY", "#N_LOCKER",      "#N_BUTTON_SAY",      "#N_LID",
                              "SCREW_1",       "SCREW_2",        "SCREW_3",        "SCREW_4",            "#N_BATT_SLOT",
                              "#N_BATT_SLOT_1", "#N_BATT_SLOT_2", "#N_SCREW6_BAD", "#N_BATTERIES_FINAL", "#N_SCREW6_GOOD",
                              "SCREWDRIVER",   "BATT_1",         "BATT_2",         "ROLL",               "WRENCH",
                              "NOTATOOL",      "OTHER"};
// [RoomItems] names the five tools, and [EqualItems] maps each tool's key to the intercom's own
// item of that name. The first test relies on this when it expects GetToolsByItem to hold five
// entries.
const std::string kRoomExt =
    "[RoomItems]\nItems = SCREWDRIVER, BATT_1, BATT_2, ROLL, WRENCH\n"
    "[EqualItems]\nSCREWDRIVER = Intercom:SCREWDRIVER\nBATT_1 = Intercom:BATT_1\nBATT_2 = Intercom:BATT_2\n"
    "ROLL = Intercom:ROLL\nWRENCH = Intercom:WRENCH\n";
// Each message has a short text, because the tests compare message ids and not words. The LED test
// is the exception: it reads "REPLACE" and "READY" back from the LED.
const std::string kTexts =
    "MSG_REPLACE_BATTERIES \"REPLACE\"\nMSG_READY \"READY\"\nHINT_TEXT \"Mend it.\"\n"
    "CLICK_ON_SCREW_ONLY_CURSOR \"a\"\nCLICK_ON_LID_ONLY_CURSOR \"b\"\nBATTERIES_NOT_READING \"c\"\n"
    "INTERCOM_NOT_READING \"d\"\nROLL_ON_ANYTHING_BATT_1 \"e\"\nROLL_ON_ANYTHING \"f\"\n";

// Every part a 20 x 20 box in two rows of eleven (the LED a text item); the locker and the
// say-button hidden (the locker stands open), the later parts hidden until their step.
class IntercomTest : public PuzzleTest {
protected:
    // The object of a part ('#' would start a comment in the files).
    static std::string object(std::string part) {
        // For example, "#N_LID" becomes the object "o_hN_LID", while "SCREW_1" stays "o_SCREW_1".
        std::replace(part.begin(), part.end(), '#', 'h');
        return "o_" + part;
    }
    // n counts every part, including those left out, so leaving out a part never moves the others.
    // The rebuilt room in the save test keeps SCREW_1's place this way.
    static std::string objects(const std::vector<std::string>& leaveOut = {}) {
        std::string ini;
        int n = 0;
        for (const char* part : kParts) {
            // There are eleven parts per row, 35 px apart across and 40 px apart down. Index 0 is
            // at (10, 10), index 11 at (10, 50), and index 21 at (360, 50). Each box is 20 px
            // wide, which leaves 15 px of empty space between neighbours, so a click at a box's
            // centre hits only that part.
            const int x = 10 + 35 * (n % 11), y = 10 + 40 * (n / 11);
            ++n;
            if (std::find(leaveOut.begin(), leaveOut.end(), part) != leaveOut.end()) continue;
            // Only the LED is a text item drawn with the "led" font; every other part is a plain
            // object.
            ini += "[" + object(part) + "]\nClass = " + (std::string(part) == "LED" ? "text\nFont = led" : "object") +
                   "\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) + "\nWidth = 20\nHeight = 20\n";
        }
        return ini;
    }
    // lockerOpen = false leaves the locker and the say-button visible. The hint test uses that to
    // get a room that has not started.
    static std::string items(const std::vector<std::string>& leaveOut = {}, bool lockerOpen = true) {
        std::string ini;
        for (const char* part : kParts) {
            const std::string p = part;
            if (std::find(leaveOut.begin(), leaveOut.end(), p) != leaveOut.end()) continue;
            ini += "[" + p + "]\nObject = " + object(p) + "\n";
            // This prefix test matches SCREW_1 to SCREW_4 only. In "SCREWDRIVER" the sixth
            // character is 'D', not '_'.
            if (p.rfind("SCREW_", 0) == 0) ini += "Group = SCREWS\n";
            // These parts start hidden and only appear at their step. SHOW_MSG_READY is the one
            // the LED test shows by hand to make the room ready.
            if (p == "SHOW_MSG_READY" || p == "#N_BATT_SLOT_1" || p == "#N_BATT_SLOT_2" || p == "#N_BATTERIES_FINAL" ||
                p == "#N_SCREW6_GOOD" || (lockerOpen && (p == "#N_LOCKER" || p == "#N_BUTTON_SAY"))) {
                ini += "Visible = 0\n";
            }
            // The "BATT_" prefix catches BATT_1 and BATT_2 but not "#N_BATT_SLOT", which starts
            // with '#'. NOTATOOL is an inventory item that kRoomExt does not list as a tool, so
            // the room refuses it.
            if (p == "SCREWDRIVER" || p.rfind("BATT_", 0) == 0 || p == "ROLL" || p == "WRENCH" || p == "NOTATOOL") {
                ini += "IsQuestItem = Inventory\n";
            }
        }
        return ini;
    }
    // The order of steps matters here. The font has to exist before the room's files name it. The
    // room must be built before its sounds can be watched, because each watch comes from
    // room.GetSound. The Solve button is made visible so that later checks can see the room hide
    // it.
    CFixingIntercom& intercom(const std::vector<std::string>& leaveOut = {}, bool lockerOpen = true) {
        // These letters and the space are enough for "REPLACE", "READY" and the gallery's "REPLACE
        // BATTERIES".
        addFont("led", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ");
        writePuzzleRoom(kIntercom, "[Room]\nClass = FixingIntercom\n", objects(leaveOut), items(leaveOut, lockerOpen), kRoomExt,
                        kTexts);
        sounds(kIntercom, {"ic_screw_turn_out", "ic_battery_get_in", "ic_batteries_glued", "ic_cable_fixed"});
        panel();
        CFixingIntercom& room = addPuzzle<CFixingIntercom>(kIntercom);
        for (const char* s : {"ic_screw_turn_out", "ic_battery_get_in", "ic_batteries_glued", "ic_cable_fixed"}) {
            watch.add(s, room.GetSound(s));
        }
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // The +10 is half of the 20 px box that objects() gives every part, so this is only the centre
    // of this fixture's parts. The gallery's parts are measured with their rounded size instead.
    static std::pair<int, int> centre(CRoomBase& room, const std::string& item) {
        const aVector2 p = room.GetItem(item)->GetPos();
        return {static_cast<int>(p.x) + 10, static_cast<int>(p.y) + 10};
    }
    // The player's click on the tool's icon in the inventory's strip (laid out in the panel's
    // area): the strip gives the item under the click to the room's mouse, as the investigation
    // hands it over.
    void takeFromStrip(CRoomBase& room, const std::string& tool) {
        CInventory& strip = personages.GetCurrentPersonage()->GetInventory();
        // The strip is given a 660 x 50 area at (190, 710) and laid out again, so that each icon
        // has a position to click before the click is made.
        strip.SetArea(rect(190, 710, 660, 50));
        strip.Layout();
        const CSpyItem* icon = strip.GetItem(tool);
        ASSERT_NE(icon, nullptr) << tool << " is not in the strip";
        // The click lands at the middle of the icon's rounded box. TakeItemAt has to return that
        // same icon for the hand-over to count.
        const int x = static_cast<int>(icon->GetPos().x) + icon->GetRoundedWidth() / 2;
        const int y = static_cast<int>(icon->GetPos().y) + icon->GetRoundedHeight() / 2;
        CSpyItem* taken = strip.TakeItemAt(x, y);
        ASSERT_EQ(taken, icon) << "the click on the icon at " << x << "," << y;
        // This hands the item from the strip to the room's cursor. The frame after it places the
        // mouse at the icon, as it would be during the player's click.
        room.SetCursorItem(taken, nullptr, nullptr);
        frame(room, x, y);
    }
    // The tool carried, taken from the strip, then a click on the target.
    void use(CRoomBase& room, const std::string& tool, const std::string& target) {
        // When the tool is already on the cursor, nothing is carried or taken again. This lets the
        // first test keep the screwdriver across steps, though it empties the cursor after each
        // step anyway.
        if (room.GetCursorItem() != room.GetItem(tool)) {
            hero().carry(room.GetItem(tool));
            takeFromStrip(room, tool);
            ASSERT_EQ(room.GetCursorItem(), room.GetItem(tool));
        }
        // The frame moves the mouse over the target before the click, so the room sees the hover
        // first, just as it would from a real player.
        const auto [x, y] = centre(room, target);
        frame(room, x, y);
        click(room, x, y);
    }
    // The message shown since the last call ("" none).
    std::string message() {
        // Hiding the message after reading it means each call reports only what was shown since
        // the last call. A step that shows nothing therefore reads "".
        const std::string id = ui.message.IsVisible() ? ui.message.GetTextId() : "";
        ui.message.Hide();
        return id;
    }
    // The top byte of the LED's colour is its alpha: 255 while lit and 0 while dark.
    static uint32_t alpha(CRoomBase& room) { return room.GetItem("LED")->GetColor() >> 24; }
    static uint32_t textAlpha(CRoomBase& room) { return room.GetItem("LED")->GetObject()->GetTextColor() >> 24; }
};

TEST_F(IntercomTest, ToolsWorkOnTheirPartsInOrderAndEverythingElseGoesToTheBase) {
    // Each row is one use of a tool, checked for its own effects. The screwdriver stays on the
    // cursor until the fourth screw is out, and then it is dropped even on a screw that is already
    // out. The roll gives one message before any battery is in and another once BATT_1 is in. The
    // WRENCH on the battery slot and NOTATOOL on the bad screw are the two refusals, and each adds
    // one bad-click sign.
    const struct {
        const char* tool;
        const char* target;
        bool dropped;         // the cursor is empty afterwards
        const char* message;  // shown by the click ("" none)
        const char* sound;    // started by the click ("" none)
        int screwsOut;
        std::vector<const char*> shown, hidden;
        bool refused = false;  // the base refused: a bad-click sign
    } steps[] = {
        {"SCREWDRIVER", "SCREW_1", false, "", "ic_screw_turn_out", 1, {}, {}},
        {"SCREWDRIVER", "SCREW_1", false, "", "", 1, {}, {}},  // out already: locked
        {"SCREWDRIVER", "SCREW_2", false, "", "ic_screw_turn_out", 2, {}, {}},
        {"SCREWDRIVER", "SCREW_3", false, "", "ic_screw_turn_out", 3, {}, {}},
        {"SCREWDRIVER", "SCREW_4", true, "", "ic_screw_turn_out", 4, {}, {}},
        {"SCREWDRIVER", "SCREW_2", true, "", "", 4, {}, {}},  // a locked screw, four out: dropped all the same
        {"ROLL", "#N_BATT_SLOT", false, "ROLL_ON_ANYTHING", "", 4, {}, {}},
        {"BATT_1", "#N_BATT_SLOT", true, "", "ic_battery_get_in", 4, {"#N_BATT_SLOT_1"}, {"#N_BATT_SLOT"}},
        {"ROLL", "OTHER", false, "ROLL_ON_ANYTHING_BATT_1", "", 4, {}, {}},
        {"BATT_2", "#N_BATT_SLOT_1", true, "BATTERIES_NOT_READING", "ic_battery_get_in", 4, {"#N_BATT_SLOT_2"}, {"#N_BATT_SLOT_1"}},
        {"WRENCH", "#N_BATT_SLOT_2", false, "", "", 4, {}, {}, true},  // a tool on a part it does not fit
        {"ROLL", "#N_BATT_SLOT_2", true, "INTERCOM_NOT_READING", "ic_batteries_glued", 4, {"#N_BATTERIES_FINAL"}, {"#N_BATT_SLOT_2"}},
        {"NOTATOOL", "#N_SCREW6_BAD", false, "", "", 4, {}, {}, true},
        {"WRENCH", "#N_SCREW6_BAD", true, "", "ic_cable_fixed", 4, {"#N_SCREW6_GOOD"}, {"#N_SCREW6_BAD"}},
    };
    CFixingIntercom& room = intercom();
    // Five tools, as listed in kRoomExt's [RoomItems] and [EqualItems].
    ASSERT_EQ(room.GetToolsByItem().size(), 5u);
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(++n) + " " + s.tool + " on " + s.target);
        // Any message left over is cleared and the sound record emptied, so the checks below see
        // only this step's effects.
        message();
        watch.record.clear();
        // The number of bad-click signs before the step, so a refusal shows up as an increase of
        // exactly one.
        const std::size_t signs = room.GetBadClickSigns().size();
        use(room, s.tool, s.target);
        EXPECT_EQ(room.GetCursorItem() == nullptr, s.dropped);
        EXPECT_EQ(message(), s.message);
        std::vector<std::string> starts;
        // Only the records starting with "start " are compared, so stops and other sound records
        // do not affect the check. A step expects at most one start.
        for (const std::string& r : watch.record) {
            if (r.rfind("start ", 0) == 0) starts.push_back(r);
        }
        EXPECT_EQ(starts, std::string(s.sound).empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{std::string("start ") + s.sound});
        EXPECT_EQ(room.GetScrewsOut(), s.screwsOut);
        for (const char* item : s.shown) EXPECT_TRUE(room.GetItem(item)->IsVisible()) << item;
        for (const char* item : s.hidden) EXPECT_FALSE(room.GetItem(item)->IsVisible()) << item;
        EXPECT_EQ(room.GetBadClickSigns().size(), signs + (s.refused ? 1 : 0));
        // Emptying the cursor makes the next step carry its tool again and take it from the strip
        // through use().
        room.SetCursorItem(nullptr, nullptr, nullptr);
    }
    // The first screw, once turned out, stays locked. Step two already showed that a second turn
    // on it plays no sound and leaves the count at one.
    EXPECT_TRUE(room.GetItem("SCREW_1")->IsDisabled());
}

TEST_F(IntercomTest, HandClicksOnAScrewOrTheLidShowTheirTexts) {
    // With no tool on the cursor, a screw and the lid each show their own text, and any other part
    // shows nothing.
    CFixingIntercom& room = intercom();
    const struct {
        const char* item;
        const char* message;
    } clicks[] = {{"SCREW_3", "CLICK_ON_SCREW_ONLY_CURSOR"}, {"#N_LID", "CLICK_ON_LID_ONLY_CURSOR"}, {"OTHER", ""}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.item);
        message();
        const auto [x, y] = centre(room, c.item);
        frame(room, x, y);
        click(room, x, y);
        EXPECT_EQ(message(), c.message);
    }
}

TEST_F(IntercomTest, TheLedBlinksEachSecondUntilReadyThenStaysLit) {
    CFixingIntercom& room = intercom();
    EXPECT_EQ(room.GetItem("LED")->GetText(), u"REPLACE");
    // The LED starts lit, showing the "replace" text.
    ASSERT_EQ(alpha(room), 255u);
    std::vector<uint32_t> alphas, textAlphas;
    // Ten frames of a quarter second each cover two and a half seconds, one full blink.
    for (int i = 0; i < 10; ++i) {
        frame(room, 0, 0, false, 0.25f);
        alphas.push_back(alpha(room));
        textAlphas.push_back(textAlpha(room));
    }
    // Past one second (the fifth quarter) it goes out, a second and a quarter later it is lit again;
    // its words go out and come back with it.
    EXPECT_EQ(alphas, (std::vector<uint32_t>{255, 255, 255, 255, 0, 0, 0, 0, 0, 255}));
    EXPECT_EQ(textAlphas, alphas);
    // The eleventh quarter is still lit, so the blink that starts again is the same one that began
    // the room.
    frame(room, 0, 0, false, 0.25f);
    ASSERT_EQ(alpha(room), 255u);
    // Showing the ready lamp by hand stands in for the last repair. For the twelve quarters after
    // it, three seconds, the LED never goes dark.
    room.GetItem("SHOW_MSG_READY")->SetVisible(true);
    for (int i = 0; i < 12; ++i) {
        frame(room, 0, 0, false, 0.25f);
        EXPECT_EQ(alpha(room), 255u) << i;
    }
    EXPECT_TRUE(room.IsReady());
    EXPECT_EQ(room.GetItem("LED")->GetText(), u"READY");
    // Only the RGB bytes are compared (the mask removes the alpha): once ready, the LED is back in
    // its starting colour.
    EXPECT_EQ(room.GetItem("LED")->GetColor() & 0xFFFFFFu, room.GetItem("LED")->GetStartColor() & 0xFFFFFFu);
    // Once the intercom is ready it offers no Solve, and the Solve button is hidden.
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
}

TEST_F(IntercomTest, AScrewSpinsFasterForOneSecondThenVanishesWithZoomAndAngleReset) {
    CFixingIntercom& room = intercom();
    CSpyItem* screw = room.GetItem("SCREW_1");
    // The screw's zoom before the spin, which must be restored exactly once the spin ends.
    const aVector2 zoom0 = screw->GetZoom();
    use(room, "SCREWDRIVER", "SCREW_1");
    ASSERT_EQ(room.GetSpinning().size(), 1u);
    // lastZoomStep and lastAngleStep start at 0, so the first frame has to grow both zoom and
    // angle.
    float lastZoom = zoom0.x, lastAngle = screw->GetAngle(), lastZoomStep = 0.0f, lastAngleStep = 0.0f;
    for (int i = 0; i < 4; ++i) {
        frame(room, 0, 0, false, 0.25f);
        ASSERT_TRUE(screw->IsVisible());
        const float zoomStep = screw->GetZoom().x - lastZoom, angleStep = screw->GetAngle() - lastAngle;
        EXPECT_GT(zoomStep, lastZoomStep) << i;
        EXPECT_GT(angleStep, lastAngleStep) << i;
        // The zoom gained in each quarter is 0.02 times the elapsed time: 0.005 after 0.25 s,
        // 0.010 after 0.5 s, 0.015 after 0.75 s and 0.020 after one second. Each step is larger
        // than the one before, so the spin speeds up.
        EXPECT_NEAR(zoomStep, 0.25f * (i + 1) * 0.02f, 1e-6f);
        lastZoom = screw->GetZoom().x, lastAngle = screw->GetAngle(), lastZoomStep = zoomStep, lastAngleStep = angleStep;
    }
    // The fifth quarter takes the spin past one second. The screw is hidden and disabled, and its
    // zoom and angle are reset so that a later Solve shows it unchanged.
    frame(room, 0, 0, false, 0.25f);
    EXPECT_FALSE(screw->IsVisible());
    EXPECT_TRUE(screw->IsDisabled());
    EXPECT_EQ(screw->GetZoom().x, zoom0.x);
    EXPECT_EQ(screw->GetZoom().y, zoom0.y);
    EXPECT_EQ(screw->GetAngle(), 0.0f);
    EXPECT_TRUE(room.GetSpinning().empty());
}

TEST_F(IntercomTest, HintsAreFreeAndOnlyBetweenTheOpenLockerAndTheReadyLed) {
    {
        // With the locker still visible, the room has not started: it has no hint and no Solve.
        CFixingIntercom& closed = intercom({}, false);
        EXPECT_FALSE(closed.IsStarted());
        EXPECT_FALSE(closed.IsHintAvailable());
        EXPECT_FALSE(closed.GetPropertys().canSolve);
        // The closed room is cleared and the sound watch replaced, because its watched sounds
        // belonged to the room that was just cleared.
        rooms.ClearRooms();
        watch = SoundWatch{};
    }
    CFixingIntercom& room = intercom();
    EXPECT_TRUE(room.IsHintAvailable());
    EXPECT_TRUE(room.GetPropertys().canSolve);
    // Three hints before the hint and three after it, so the hint costs nothing.
    ui.panel.SetHintsCount(3);
    message();
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 3);
    EXPECT_EQ(message(), "HINT_TEXT");
    // Once the ready lamp shows, one frame is enough for the hint to go away.
    room.GetItem("SHOW_MSG_READY")->SetVisible(true);
    frame(room, 0, 0);
    EXPECT_FALSE(room.IsHintAvailable());
}

TEST_F(IntercomTest, SolveSetsEveryPartAndTakesExactlyTheToolsOutOfTheInventory) {
    CFixingIntercom& room = intercom();
    // SCREW_2 is turned out first, so Solve has to show a screw that had already spun away.
    use(room, "SCREWDRIVER", "SCREW_2");
    room.SetCursorItem(nullptr, nullptr, nullptr);
    // Enough frames for SCREW_2's spin to end, as the assert below confirms.
    for (int i = 0; i < 40; ++i) frame(room, 0, 0);
    ASSERT_FALSE(room.GetItem("SCREW_2")->IsVisible());
    // Two tools and NOTATOOL are carried. After Solve, only NOTATOOL remains, because Solve takes
    // only the room's tools out of the inventory.
    for (const char* item : {"SCREWDRIVER", "ROLL", "NOTATOOL"}) hero().carry(room.GetItem(item));
    solve(room);
    const std::vector<CSpyItem*>& held = personages.GetCurrentPersonage()->GetInventory().GetItems();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0], room.GetItem("NOTATOOL"));
    // Solve shows the finished battery block, the lid, the good screw and all four screws, SCREW_2
    // included.
    for (const char* item : {"#N_BATTERIES_FINAL", "#N_LID", "#N_SCREW6_GOOD", "SCREW_1", "SCREW_2", "SCREW_3", "SCREW_4"}) {
        EXPECT_TRUE(room.GetItem(item)->IsVisible()) << item;
    }
    for (const char* item : {"#N_BATT_SLOT", "#N_BATT_SLOT_1", "#N_BATT_SLOT_2", "#N_SCREW6_BAD"}) {
        EXPECT_FALSE(room.GetItem(item)->IsVisible()) << item;
    }
    EXPECT_TRUE(room.IsReady());
    EXPECT_EQ(room.GetItem("LED")->GetText(), u"READY");
    EXPECT_EQ(alpha(room), 255u);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    // A single Solve is counted once.
    EXPECT_EQ(room.GetSolveCount(), 1);
}

// Solve while a screw still spins: the screw Solve puts back stays in the lid, at its own size and
// upright, after the spin would have ended.
TEST_F(IntercomTest, SolveWhileAScrewSpinsLeavesItInTheLid) {
    // SCREW_3 is one quarter into its spin when Solve is pressed.
    CFixingIntercom& room = intercom();
    CSpyItem* screw = room.GetItem("SCREW_3");
    const aVector2 zoom0 = screw->GetZoom();
    use(room, "SCREWDRIVER", "SCREW_3");
    frame(room, 0, 0, false, 0.25f);
    ASSERT_EQ(room.GetSpinning().size(), 1u);
    solve(room);
    // Ten quarters go well past the one-second spin. The screw must neither vanish at the spin's
    // end nor keep its spun zoom or angle.
    for (int i = 0; i < 10; ++i) frame(room, 0, 0, false, 0.25f);
    EXPECT_TRUE(screw->IsVisible());
    EXPECT_TRUE(room.GetSpinning().empty());
    EXPECT_EQ(screw->GetZoom().x, zoom0.x);
    EXPECT_EQ(screw->GetZoom().y, zoom0.y);
    EXPECT_EQ(screw->GetAngle(), 0.0f);
}

TEST_F(IntercomTest, SavesKeepTwoSpinningScrewsAndDropAScrewGoneFromTheData) {
    CFixingIntercom& room = intercom();
    // SCREW_1 starts spinning, and SCREW_3 starts a quarter second later. Both are still spinning
    // when the game is saved.
    use(room, "SCREWDRIVER", "SCREW_1");
    frame(room, 0, 0, false, 0.25f);
    use(room, "SCREWDRIVER", "SCREW_3");
    frame(room, 0, 0, false, 0.5f);
    ASSERT_EQ(room.GetSpinning().size(), 2u);
    // SCREW_1 has been spinning longer, so its timer is larger. This tells the two entries apart
    // after loading.
    const float timer1 = room.GetSpinning()[0].timer, timer3 = room.GetSpinning()[1].timer, blink = room.GetBlinkTimer();
    ASSERT_GT(timer1, timer3);
    // The saved bytes are kept so they can be loaded again into a room rebuilt without SCREW_3.
    const std::vector<uint8_t> saved = saveGame();
    CFixingIntercom& loaded = expectSaveRoundTrip<CFixingIntercom>();
    watch = SoundWatch{};  // the old room's sounds are gone
    ASSERT_EQ(loaded.GetSpinning().size(), 2u);
    // The entries come back in the same order, each on the loaded room's own screw and with its
    // own timer.
    EXPECT_EQ(loaded.GetSpinning()[0].screw, loaded.GetItem("SCREW_1"));
    EXPECT_EQ(loaded.GetSpinning()[0].timer, timer1);
    EXPECT_EQ(loaded.GetSpinning()[1].screw, loaded.GetItem("SCREW_3"));
    EXPECT_EQ(loaded.GetSpinning()[1].timer, timer3);
    EXPECT_EQ(loaded.GetScrewsOut(), 2);
    EXPECT_EQ(loaded.GetBlinkTimer(), blink);
    expectNoErrorLines({"Cannot find key \"Image\""});  // the LED's text object has no picture

    // SCREW_3 is gone from the room's data: its entry is dropped, the rest of the block holds.
    writePuzzleRoom(kIntercom, "[Room]\nClass = FixingIntercom\n", objects({"SCREW_3"}), items({"SCREW_3"}), kRoomExt, kTexts);
    CFixingIntercom& rebuilt = rebuild<CFixingIntercom>();
    loadGame(saved);
    // Dropping the entry is not counted as a bad save block, so the rest of the block still loads.
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    ASSERT_EQ(rebuilt.GetSpinning().size(), 1u);
    EXPECT_EQ(rebuilt.GetSpinning()[0].screw, rebuilt.GetItem("SCREW_1"));
    // The count of screws out stays at two, even though only one spinning entry is left.
    EXPECT_EQ(rebuilt.GetScrewsOut(), 2);
    // Two and a half seconds finish SCREW_1's spin, so the entry that was kept still ends
    // normally.
    for (int i = 0; i < 10; ++i) frame(rebuilt, 0, 0, false, 0.25f);
    EXPECT_TRUE(rebuilt.GetSpinning().empty());
}

TEST_F(IntercomTest, ARoomWithoutLedAndLockerRunsAndLogsEachOnce) {
    // Without the LED and the locker, the room still runs. The missing locker counts as hidden, so
    // the room starts at once.
    CFixingIntercom& room = intercom({"LED", "#N_LOCKER"});
    EXPECT_TRUE(room.IsStarted()) << "a missing locker counts as hidden";
    // A hundred quarters, twenty-five seconds, of blinking, then the ready state, a restart and a
    // Solve. Each of these would reach the missing items again.
    for (int i = 0; i < 100; ++i) frame(room, 0, 0, false, 0.25f);
    room.GetItem("SHOW_MSG_READY")->SetVisible(true);
    for (int i = 0; i < 10; ++i) frame(room, 0, 0, false, 0.25f);
    EXPECT_TRUE(room.IsReady());
    restart(room);
    solve(room);
    for (const char* missing : {"Cannot find item: LED", "Cannot find item: #N_LOCKER"}) {
        std::size_t count = 0;
        // The search starts again one character past each match, so the count includes every
        // occurrence of the line in the log. Each missing item must be logged exactly once in all
        // that play.
        for (std::size_t at = log.find(missing); at != std::string::npos; at = log.find(missing, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << missing << "\n" << log;
    }
}

TEST_F(IntercomTest, FramesWithoutAChangeAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    CFixingIntercom& room = intercom();
    // One frame before the counting scope, so anything the room sets up on its first frame is not
    // counted.
    frame(room, 0, 0);
    alloc_counter::Scope scope;
    // A thousand frames with the mouse still and nothing changing must not allocate at all.
    for (int i = 0; i < 1000; ++i) frame(room, 0, 0);
    EXPECT_EQ(scope.count(), 0u);
}

// ---- the gallery's room, its tools lying in the gallery

class IntercomGalleryTest : public IntercomTest {
protected:
    // The gallery's intercom; with ext, its room_ext.ini replaced by that text.
    CFixingIntercom& gallery(const std::string* ext = nullptr) {
        // The gallery's own FixingIntercom room is copied in. When ext is given, its room_ext.ini
        // is then overwritten, which is how the last test feeds in each broken tool list.
        copyGalleryRoom("FixingIntercom");
        if (ext != nullptr) writeText(root + "Inv1/FixingIntercom/room_ext.ini", *ext);
        panel();
        game.personage(kHero, true);
        globals();
        // The five tools are carried before the room is added, so they are already in the
        // inventory when the room is built.
        carryTools({"SCREWDRIVER", "BATT_1", "BATT_2", "ROLL", "WRENCH"});
        CFixingIntercom& room = addPuzzle<CFixingIntercom>("FixingIntercom");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // The gallery with the tools the intercom's data names (made again when a rebuild took it), the
    // tools carried.
    void carryTools(std::initializer_list<const char*> tools) {
        // The hub is written only when it is missing. It is missing on the first call, after
        // ClearRooms, and after the save test erases it; otherwise its items are reused.
        if (rooms.GetRoom("PuzzleGallery") == nullptr) {
            writePlayRoom("PuzzleGallery", row({"SCREWDRIVER", "BATT_1", "BATT_2", "ROLL", "WRENCH"}),
                          itemsIni({{"SCREWDRIVER", "IsQuestItem = Inventory\n"},
                                    {"BATT_1", "IsQuestItem = Inventory\n"},
                                    {"BATT_2", "IsQuestItem = Inventory\n"},
                                    {"ROLL", "IsQuestItem = Inventory\n"},
                                    {"WRENCH", "IsQuestItem = Inventory\n"}}));
            // The hub is initialised and reset so that its items exist before they are carried.
            initRoom<CRoomBase>("PuzzleGallery").Reset();
        }
        CRoomBase& hub = *rooms.GetRoom("PuzzleGallery");
        for (const char* tool : tools) hero().carry(hub.GetItem(tool));
    }
    // The tool taken from the inventory onto the cursor, then a click on the part.
    void apply(CFixingIntercom& room, const char* tool, const char* part) {
        SCOPED_TRACE(std::string(tool) + " on " + part);
        // A tool is taken from the strip only when the cursor is empty. The screwdriver, which
        // stays on the cursor until the fourth screw, is therefore taken once for all four screws.
        if (room.GetCursorItem() == nullptr) takeFromStrip(room, tool);
        ASSERT_NE(room.GetCursorItem(), nullptr);
        const CSpyItem* target = room.GetItem(part);
        // A part has to be visible to be clicked. "#N_BATT_SLOT_1", for example, only appears
        // after BATT_1 is put in.
        ASSERT_TRUE(target->IsVisible());
        const aVector2 p = target->GetPos();
        // The click aims at the middle of the part's rounded box, because the gallery's parts are
        // not the 20 x 20 boxes of this fixture.
        const int x = static_cast<int>(p.x) + target->GetRoundedWidth() / 2, y = static_cast<int>(p.y) + target->GetRoundedHeight() / 2;
        frame(room, x, y);
        click(room, x, y);
        // Screws spin out, the lid comes off.
        for (int i = 0; i < 30; ++i) frame(room, 0, 0);
    }
    // Plays steps[from] up to steps[to - 1]. It stops at a fatal failure, so that a failed assert
    // in one step does not run the steps after it.
    void play(CFixingIntercom& room, std::size_t from, std::size_t to) {
        // The eight repairs in order: four screws, two batteries, the roll on the second battery
        // slot, and the wrench on the bad screw.
        const std::pair<const char*, const char*> steps[] = {
            {"SCREWDRIVER", "SCREW_1"}, {"SCREWDRIVER", "SCREW_2"}, {"SCREWDRIVER", "SCREW_3"},
            {"SCREWDRIVER", "SCREW_4"}, {"BATT_1", "#N_BATT_SLOT"},  {"BATT_2", "#N_BATT_SLOT_1"},
            {"ROLL", "#N_BATT_SLOT_2"}, {"WRENCH", "#N_SCREW6_BAD"},
        };
        for (std::size_t i = from; i < to && !HasFatalFailure(); ++i) apply(room, steps[i].first, steps[i].second);
    }
    void expectReady(CFixingIntercom& room) {
        // Waits up to ten frames for the room to become ready, then two more frames so the lamp
        // has time to show.
        EXPECT_TRUE(until(room, [&] { return room.IsReady(); }, 10));
        // The intercom's data shows the lamp in the frame after both parts are good.
        for (int i = 0; i < 2; ++i) frame(room, 0, 0);
        EXPECT_TRUE(room.GetItem("SHOW_MSG_READY")->IsVisible());
        EXPECT_EQ(room.GetItem("LED")->GetText(), u"READY");
        EXPECT_FALSE(room.IsHintAvailable());
        EXPECT_FALSE(solveShown());
    }
};

TEST_F(IntercomGalleryTest, TheHubsToolsInOrderMakeTheLedReadReady) {
    CFixingIntercom& room = gallery();
    EXPECT_TRUE(room.IsStarted());
    // The gallery's data gives the LED its full "replace batteries" text.
    EXPECT_EQ(room.GetItem("LED")->GetText(), u"REPLACE BATTERIES");
    play(room, 0, 4);
    EXPECT_FALSE(room.GetItem("#N_LID")->IsVisible()) << "the lid comes off once its screws are out";
    play(room, 4, 8);
    expectReady(room);
    // All five tools are used up by the repair.
    EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().GetItems().empty());
}

TEST_F(IntercomGalleryTest, SavedHalfwayRestoredAndFinished) {
    CFixingIntercom& first = gallery();
    // Five steps are played: all four screws and the first battery.
    play(first, 0, 5);
    // The room's own state is what the save carries here: the gallery (and the tools from it) is
    // not rebuilt with the room, so the tools still to use are carried again afterwards.
    personages.GetCurrentPersonage()->GetInventory().Clear();
    rooms.GetRooms().erase("PuzzleGallery");
    CFixingIntercom& room = expectSaveRoundTrip<CFixingIntercom>();
    watch = SoundWatch{};
    // Only the three tools still to be used are carried again; carryTools writes the gallery again
    // first, because it was erased.
    carryTools({"BATT_2", "ROLL", "WRENCH"});
    room.Enter(nullptr);
    // The loaded room still has four screws out and the first battery in, so play resumes at step
    // five.
    EXPECT_EQ(room.GetScrewsOut(), 4);
    EXPECT_TRUE(room.GetItem("#N_BATT_SLOT_1")->IsVisible());
    play(room, 5, 8);
    expectReady(room);
}

TEST_F(IntercomGalleryTest, SolveTakesTheToolsAndReadsReady) {
    CFixingIntercom& room = gallery();
    // One screw is turned out, then Solve finishes the rest.
    play(room, 0, 1);
    solve(room);
    expectReady(room);
    // Solve removes all five tools from the inventory, the four left as well as the screwdriver on
    // the cursor.
    EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().GetItems().empty());
    EXPECT_EQ(room.GetSolveCount(), 1);
}

}  // namespace

// Tool lists the intercom could not be mended with are logged and give the room's own tools; a
// tool without its item key, or with its own name for one, is the item of its name: the gallery's
// tools still mend it.
TEST_F(IntercomGalleryTest, ToolListsItCannotUseKeepTheirDefaults) {
    // Maps every tool to the gallery's item of that name. Each case below is built from this text,
    // either whole or cut short before "ROLL=".
    const std::string equal =
        "[EqualItems]\nSCREWDRIVER=PuzzleGallery:SCREWDRIVER\nBATT_1=PuzzleGallery:BATT_1\n"
        "BATT_2=PuzzleGallery:BATT_2\nROLL=PuzzleGallery:ROLL\nWRENCH=PuzzleGallery:WRENCH\n";
    // For this case the check below holds only the first hundred characters of the value.
    const std::string longList(10000, 'W');
    // Each case gives a room_ext.ini and the exact lines it must log. The room must still be
    // mended with the gallery's tools in every case, including the one that logs nothing because
    // ROLL is mapped to its own name.
    const struct {
        const char* name;
        std::string ext;
        std::vector<std::string> logged;
    } cases[] = {
        {"an empty list", "[RoomItems]\nItems=\n" + equal,
         {"section [RoomItems] has no value for key 'Items': the room plays on its default "
          "'SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH'"}},
        {"10,000 characters", "[RoomItems]\nItems=" + longList + "\n" + equal,
         {"section [RoomItems] key 'Items' = '" + longList.substr(0, 100)}},
        {"a tool left out", "[RoomItems]\nItems=SCREWDRIVER,BATT_1,BATT_2,ROLL\n" + equal,
         {"section [RoomItems] key 'Items' = 'SCREWDRIVER,BATT_1,BATT_2,ROLL' names no list of every tool of the "
          "intercom: the room plays on its default 'SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH'"}},
        {"no list", "[RoomItems]\n" + equal,
         {"section [RoomItems] has no key 'Items': the room plays on its default 'SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH'"}},
        {"no [RoomItems]", equal, {"no section [RoomItems]: the room plays on its defaults"}},
        {"no [EqualItems]", "[RoomItems]\nItems=SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH\n",
         {"no section [EqualItems]: the room plays on its defaults"}},
        {"one key missing", "[RoomItems]\nItems=SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH\n[EqualItems]\nROLL=PuzzleGallery:ROLL\n",
         {"section [EqualItems] has no key 'SCREWDRIVER': the room plays on its default 'SCREWDRIVER'",
          "section [EqualItems] has no key 'BATT_1': the room plays on its default 'BATT_1'",
          "section [EqualItems] has no key 'BATT_2': the room plays on its default 'BATT_2'",
          "section [EqualItems] has no key 'WRENCH': the room plays on its default 'WRENCH'"}},
        {"a tool's item left empty",
         "[RoomItems]\nItems=SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH\n" + equal.substr(0, equal.find("ROLL=")) +
             "ROLL=\nWRENCH=PuzzleGallery:WRENCH\n",
         {"section [EqualItems] has no value for key 'ROLL': the room plays on its default 'ROLL'"}},
        {"a tool's item by its own name",
         "[RoomItems]\nItems=SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH\n" + equal.substr(0, equal.find("ROLL=")) +
             "ROLL=ROLL\nWRENCH=PuzzleGallery:WRENCH\n",
         {}},
        {"a tool's item of nothing",
         "[RoomItems]\nItems=SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH\n" + equal.substr(0, equal.find("ROLL=")) +
             "ROLL=PuzzleGallery:NOTHING\nWRENCH=PuzzleGallery:WRENCH\n",
         {"section [EqualItems] key 'ROLL' = 'PuzzleGallery:NOTHING' names no item: the room plays on its default 'ROLL'"}},
        {"a tool's item of no room",
         "[RoomItems]\nItems=SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH\n" + equal.substr(0, equal.find("ROLL=")) +
             "ROLL=Nowhere:ROLL\nWRENCH=PuzzleGallery:WRENCH\n",
         {"section [EqualItems] key 'ROLL' = 'Nowhere:ROLL' names no item: the room plays on its default 'ROLL'"}},
        {"a key of no tool", "[RoomItems]\nItems=SCREWDRIVER,BATT_1,BATT_2,ROLL,WRENCH\n" + equal + "HAMMER=PuzzleGallery:ROLL\n",
         {"section [EqualItems] key 'HAMMER' names no tool of the intercom: the room plays without it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no rooms and an empty inventory, so the gallery and its tools are
        // made again. On the first pass there is no personage yet, so there is nothing to clear.
        rooms.ClearRooms();
        if (CPersonage* hero = personages.GetCurrentPersonage()) hero->GetInventory().Clear();
        // The log is cleared, so the counts below see only this case.
        log.clear();
        CFixingIntercom& room = gallery(&c.ext);
        for (const std::string& line : c.logged) {
            EXPECT_NE(log.find("FixingIntercom. Room 'FixingIntercom', " + line), std::string::npos) << line << "\n" << log;
        }
        // The number of lines with the room's prefix must equal the number of expected lines, so
        // each problem is logged once and nothing else is logged.
        EXPECT_EQ(countIn(log, "FixingIntercom. Room 'FixingIntercom', "), c.logged.size()) << "one line each: " << log;
        // One line for a missing section, none for each tool.
        if (c.ext.find("[EqualItems]") == std::string::npos) EXPECT_EQ(log.find("key 'SCREWDRIVER' ="), std::string::npos) << log;
        // All eight steps still work and the tools are used up, whatever the list was.
        play(room, 0, 8);
        expectReady(room);
        EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().GetItems().empty());
    }
}
