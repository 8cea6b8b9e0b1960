// The video-tape room: the generated shelf, the recorder's door and tape, the clock, playback and
// replay, zoom and print, groups of lying tapes, hints, Solve, drawing and the save block, played
// through the room slots on a small room of the puzzle kit; the demo's gallery room played to its
// photo by play, by hints, by Solve and across a save; the confirmed Solve in an investigation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/VideoPuzzle.h"
#include "alloc_counter.h"
#include "quiet_device.h"
#include "items/CSpyItem.h"
#include "puzzle_play_fixture.h"
#include "settings_text.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

// Builds one image section of an objects file. For example, img("oslot1", 20, 100) gives
// "[oslot1]", "Class = image", "Image = pic", "X = 20" and "Y = 100", each on its own line. The
// default image names the 20 by 20 picture that video() writes for the room.
std::string img(const std::string& name, int x, int y, const std::string& image = "pic") {
    return "[" + name + "]\nClass = image\nImage = " + image + "\nX = " + std::to_string(x) + "\nY = " +
           std::to_string(y) + "\n";
}

// Twelve text ids, one per month. video() writes ML1 to ML12 as "m1" to "m12" and MN1 to MN12 as
// "Month1" to "Month12", so a label or stamp shows which month index the room chose.
const char* const kMonths = "ML1 ML2 ML3 ML4 ML5 ML6 ML7 ML8 ML9 ML10 ML11 ML12";
const char* const kNames = "MN1 MN2 MN3 MN4 MN5 MN6 MN7 MN8 MN9 MN10 MN11 MN12";

// Each test sets the fields below first and then calls video(), which writes the room's files from
// them and builds the room. A test that needs several rooms passes a new name each time so that
// their files do not collide.
class VideoPuzzleTest : public PuzzleTest {
protected:
    // Settings over the defaults: key -> value ("" drops the key).
    std::map<std::string, std::string> settings;
    // The item names left out of both the objects and the items. A "#n_numN" entry here also drops
    // that digit picture and its line in the image list.
    std::vector<std::string> missingItems;
    // Written as both LABEL and TAPE_NAME. The tests expect the month letter, the day, the year
    // less 1930 and the am/pm text, so 12 July 2009 in the morning reads "m7 12 '79 am".
    std::string labelFormat = "%s %d '%d %s";
    // Written as both STAMP and TAPE_STAMP. It expects the month name, day, year and hour, where
    // the hour is 6 in the morning and 18 in the evening, e.g. "Month7 12, 2009 6:".
    std::string stampFormat = "%s %d, %d %d:";
    // When false, the two fonts the settings name are not added, so the room finds none under
    // those names.
    bool withFonts = true;
    // When false, neither the section header nor any key is written, and the room falls back to
    // its defaults.
    bool withSection = true;  // false: no [TapeSettings] at all
    // When false, the M_L, M_N, T_AM and T_PM texts are not written. A month or time list the room
    // cannot use then has nothing to fall back on.
    bool ownTexts = true;     // false: none of the room's own month and time texts

    // Writes the room's settings, objects, items, texts, pictures and sounds, builds the room in
    // the puzzle kit, and resets the sound watch to this room's sounds. The result is four tapes
    // on five slots, where slots 1 to 3 form the lying group.
    CVideoPuzzle& video(const std::string& name = "Video") {
        // The settings the tests treat as normal. TapesH lists the lying slots with mixed
        // separators, TapesHG1 forms one group of those same three, and FrameBest 4 is the frame
        // the replay stops at.
        std::map<std::string, std::string> keys = {
            {"TapeCount", "4"},        {"SlotCount", "5"},        {"MonthsLetter", kMonths},
            {"MonthsNames", kNames},   {"TimePrefix", "AM, PM"},  {"TapesH", "1, 2 3"},
            {"TimeStamp", "STAMP"},    {"NameTemplate", "LABEL"}, {"TapesPrefix", "SLOT"},
            {"TapeInsertRect", "290 140 60 40"},                  {"TapesFont", "tapes"},
            {"TapesFontSize", "1"},    {"PickTapeTextDelta", "5 3"}, {"TimeStampFont", "stamp"},
            {"TimeStampFontFontSize", "1"}, {"TimeStampPos", "390 40"}, {"TapeCodePos", "300 60"},
            {"FrameCount", "14"},      {"FrameBest", "4"},        {"TapesHGroups", "1"},
            {"TapesHG1", "1, 2, 3"}};
        // A test's settings win over the defaults. An empty value still replaces the default here,
        // and is then dropped when the keys are written.
        for (const auto& [k, v] : settings) keys[k] = v;
        std::string ini = "[Room]\nClass = VideoPuzzle\n";
        // Without this header, none of the keys below is written either, because the same flag
        // guards each of them.
        if (withSection) ini += "[TapeSettings]\n";
        for (const auto& [k, v] : keys) {
            // An empty value leaves the key out entirely. This is how the count tests make a key
            // missing rather than bad.
            if (withSection && !v.empty()) ini += k + " = " + v + "\n";
        }
        // Objects: slot markers, buttons, clock, recorder, screen, printer.
        std::string objects;
        std::string items;
        // Each item gets its own object, named "o" plus the item's name in lower case with
        // anything not alphanumeric turned to '_'. For example, "#N_DIG30C" becomes "o_n_dig30c".
        const auto add = [&](const std::string& item, int x, int y, bool visible, const std::string& image = "pic") {
            // A missing item writes neither its object nor its item section, so the room meets the
            // name nowhere.
            if (std::find(missingItems.begin(), missingItems.end(), item) != missingItems.end()) return;
            std::string object = "o";
            for (char c : item) object += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
            objects += img(object, x, y, image);
            // Hidden items get "Visible = 0"; visible ones rely on the item's default.
            items += "[" + item + "]\nObject = " + object + "\n" + (visible ? "" : "Visible = 0\n");
        };
        // Slots 1 to 3 are stacked 10 pixels apart at x 20, with slot 1 lowest at y 100. TapesH
        // makes these three the lying group, so their y order is the group's packing order.
        add("SLOT1", 20, 100, false);
        add("SLOT2", 20, 90, false);
        add("SLOT3", 20, 80, false);
        // Slots 4 and 5 stand apart from the pile. Slot 5 stays empty with four tapes, which gives
        // the tests a place to put a held tape back.
        add("SLOT4", 80, 60, false);
        add("SLOT5", 100, 60, false);
        // The cursor pictures for a held tape: the first uses the 30 by 10 picture and the second
        // the 10 by 30 picture. #N_VIDEO_TAPE reuses the 30 by 10 picture.
        add("#N_TAPE_CH", 0, 0, false, "#N_TAPE_CH");
        add("#N_TAPE_CV", 0, 0, false, "#N_TAPE_CV");
        add("#N_VIDEO_TAPE", 0, 0, false, "#N_TAPE_CH");
        int x = 150;
        // The pre-incremented x less 30 gives the old x. The five recorder buttons therefore sit
        // at x 150, 180, 210, 240 and 270, all at y 20.
        for (const char* b : {"#N_EJECT", "#N_PLAY", "#N_STOP", "#N_ZOOM", "#N_PRINT"}) add(b, (x += 30) - 30, 20, true);
        x = 150;
        // The four clock buttons use the same stepping at y 50. Of these, 30C raises and 31C
        // lowers the minutes' tens, and 40C and 41C do the same for the units.
        for (const char* b : {"#N_DIG30C", "#N_DIG31C", "#N_DIG40C", "#N_DIG41C"}) add(b, (x += 30) - 30, 50, true);
        // The four clock digit places, hidden, 20 pixels apart at y 260. The drawing tests look
        // for the digit pictures relative to these items' positions.
        for (int i = 0; i < 4; ++i) add("#N_DIG" + std::to_string(i), 150 + 20 * i, 260, false);
        add("#N_DOOR_CLOSE", 300, 150, true);
        add("#N_DOOR_INSERT", 330, 150, true);
        // The tape in the recorder starts far down at y 650, which is why the background is 700
        // pixels high.
        add("#N_CUR_TAPE", 300, 650, false);
        add("#N_TAPE_INSERT", 300, 200, true);
        add("#H_LIGHT", 370, 150, false);
        add("#H_STREAKS", 370, 180, false);
        add("#N_VIDEO_BACK", 300, 80, false);
        add("#N_TREE", 320, 80, false);
        // One hidden frame item for each of the 14 frames that FrameCount names, all at the same
        // spot over the screen.
        for (int i = 1; i <= 14; ++i) add("#N_FRAME" + std::to_string(i), 340, 80, false);
        add("#N_PRINT_FOTO", 380, 250, false, "#N_PRINT_FOTO");
        add("#N_PRINTER_NAKL", 350, 270, true, "#N_PRINTER_NAKL");
        // Hidden at the start; the tests expect it visible once the photo has printed.
        add("PUZZLE_COMPLETE", 0, 280, false);
        // LABEL and STAMP are the ids that NameTemplate and TimeStamp name, and AM and PM are the
        // ones that TimePrefix lists.
        std::string texts = "LABEL \"" + labelFormat + "\"\nSTAMP \"" + stampFormat + "\"\nAM \"am\"\nPM \"pm\"\n";
        for (int i = 1; i <= 12; ++i) {
            texts += "ML" + std::to_string(i) + " \"m" + std::to_string(i) + "\"\nMN" + std::to_string(i) + " \"Month" +
                     std::to_string(i) + "\"\n";
            // The room's own month texts, for a section or a list it cannot use.
            if (ownTexts) texts += "M_L" + std::to_string(i) + " \"m" + std::to_string(i) + "\"\nM_N" + std::to_string(i) + " \"Month" +
                     std::to_string(i) + "\"\n";
        }
        // The room's own time texts. The TimePrefix case clears ownTexts so that a bad list has
        // nothing to fall back on.
        if (ownTexts) texts += "T_AM \"am\"\nT_PM \"pm\"\n";
        // The ids the room falls back on when NameTemplate or TimeStamp names no text, as the
        // bad-value log line for TimeStamp shows.
        texts += "TAPE_STAMP \"" + stampFormat + "\"\nTAPE_NAME \"" + labelFormat + "\"\n";
        for (const char* id : {"MSG_GOOD_TAPE", "MSG_BAD_TAPE", "MSG_PLAY_1", "MSG_BAD_PLAY", "MSG_BESTVIEW",
                               "MSG_STOP_EJECT", "MSG_FIN_ZOOM", "PUZZLE2_TASK", "PUZZLE3_TASK", "PUZZLE4_TASK",
                               "PUZ_HINT1", "PUZ_HINT2", "PUZ_HINT3", "PUZ_HINT4", "PUZ_HINT5", "PUZ_HINT6", "PUZ_HINT7"}) {
            // Each message's text is its id plus a full stop, so the tests can compare the shown
            // text id directly.
            texts += std::string(id) + " \"" + id + ".\"\n";
        }
        writePuzzleRoom(name, ini, objects, items, "", texts);
        const std::string d = root + "_Locations/Puzzles/" + name + "/Images/";
        // A tall room: the recorder takes the tape in up to y = 555.
        picture(d + "background.png", 400, 700);
        picture(d + "pic.png", 20, 20);
        picture(d + "#N_TAPE_CH.png", 30, 10);
        picture(d + "#N_TAPE_CV.png", 10, 30);
        picture(d + "#N_PRINT_FOTO.png", 20, 20);
        picture(d + "#N_PRINTER_NAKL.png", 20, 20);
        // The image list names every picture written here. The digit pictures are appended below,
        // one by one, unless they are left out.
        std::string list = "background.png 8888 8888\npic.png 8888 8888\n#N_TAPE_CH.png 8888 8888\n"
                           "#N_TAPE_CV.png 8888 8888\n#N_PRINT_FOTO.png 8888 8888\n#N_PRINTER_NAKL.png 8888 8888\n";
        for (int i = 0; i < 10; ++i) {
            // A left-out digit picture is neither written nor listed, so the clock has nothing to
            // draw for that digit.
            if (std::find(missingItems.begin(), missingItems.end(), "#n_num" + std::to_string(i)) != missingItems.end()) continue;
            picture(d + "#n_num" + std::to_string(i) + ".png", 8, 8);
            list += "#n_num" + std::to_string(i) + ".png 8888 8888\n";
        }
        writeText(d + "_images.list", list);
        // Writes the eight sounds the room plays; the same names are then handed to the watch
        // below.
        sounds(name, {"cassette_take", "cassette_put", "cassette_insert", "cassette_eject", "video_press_key",
                      "frame_changing", "frame_zoom_in", "frame_print"});
        if (withFonts) {
            // Both fonts hold just the digits, space, apostrophe, comma, colon and the letters of
            // "m", "am", "pm" and "Month". Those are all the characters the fixture's labels and
            // stamps produce.
            addFont("tapes", u"0123456789 'mpaMonth,:");
            addFont("stamp", u"0123456789 'mpaMonth,:");
        }
        panel();
        CVideoPuzzle& room = addPuzzle<CVideoPuzzle>(name);
        // The watch is cleared before each room is built, so watch.record holds only the sound
        // events of the room returned.
        watch.watched.clear();
        watch.record.clear();
        for (const char* s : {"cassette_take", "cassette_put", "cassette_insert", "cassette_eject", "video_press_key",
                              "frame_changing", "frame_zoom_in", "frame_print"}) {
            watch.add(s, room.GetSound(s));
        }
        return room;
    }

    // Looks the item up through the room's item manager and records a test failure naming it when
    // the lookup finds nothing.
    CSpyItem* item(CRoomBase& room, const std::string& name) {
        CSpyItem* it = room.GetItemManager().FindItem(name);
        EXPECT_NE(it, nullptr) << name;
        return it;
    }
    // The screen point in the middle of the item's picture.
    std::pair<int, int> on(CRoomBase& room, const std::string& name) {
        const CSpyItem* it = item(room, name);
        const aVector2 p = it->GetPos();
        return {static_cast<int>(p.x + it->GetWidth() / 2), static_cast<int>(p.y + it->GetHeight() / 2)};
    }
    // One frame runs with the cursor over the item before the click, as a real pointer would move
    // there first.
    void press(CRoomBase& room, const std::string& name) {
        const auto [x, y] = on(room, name);
        frame(room, x, y);
        click(room, x, y);
    }
    // Slots are counted from 1. The point is 3 pixels inside the slot's current position, so it
    // moves with a sliding slot.
    std::pair<int, int> slotPoint(const CVideoPuzzle& room, int slot) {
        const auto& s = *room.GetSlots()[static_cast<std::size_t>(slot - 1)];
        return {static_cast<int>(s.position.x) + 3, static_cast<int>(s.position.y) + 3};
    }
    void take(CVideoPuzzle& room, int slot) {
        const auto [x, y] = slotPoint(room, slot);
        frame(room, x, y);
        click(room, x, y);
    }
    // The held tape over the insert rectangle (drawn there, so the cursor becomes "#N_VIDEO_TAPE"),
    // then pressed on the door.
    void insertHeld(CVideoPuzzle& room) {
        // The point is 12 pixels inside the insert rectangle, e.g. (302, 152) with the default
        // "290 140 60 40" and the room at the origin. Render and RenderCursorItem run between the
        // two frames, because the held tape's cursor changes only once it has been drawn over the
        // rectangle.
        const aRect& r = room.GetInsertRect();
        const int x = r.x + 12, y = r.y + 12;
        frame(room, x, y);
        room.Render();
        room.RenderCursorItem();
        frame(room, x, y);
        click(room, x, y);
    }
    // Returns the number of the first tape dated 12 July 2009, morning. The month counts from 0,
    // since the label test adds 1 when printing it. Returns 0 when no tape matches.
    int soughtTape(const CVideoPuzzle& room) {
        for (const auto& t : room.GetTapes()) {
            if (t->day == 12 && t->month == 6 && t->year == 2009 && !t->evening) return t->number;
        }
        return 0;
    }
    // Returns the 1-based slot holding the tape, or 0 when it is held or in the recorder.
    int slotOf(const CVideoPuzzle& room, int tape) {
        for (std::size_t i = 0; i < room.GetSlots().size(); ++i) {
            if (room.GetSlots()[i]->currentTape == tape) return static_cast<int>(i) + 1;
        }
        return 0;
    }
    // Up to 400 frames for the tape to reach rest with the deck closed.
    void waitTapeIn(CVideoPuzzle& room) {
        ASSERT_TRUE(until(room, [&] { return room.GetTapeState() == CVideoPuzzle::TapeIn && room.GetDeckState() == CVideoPuzzle::DeckClosed; }, 400));
    }
    // The sought tape taken and inserted, at rest in the recorder.
    void soughtIn(CVideoPuzzle& room) {
        // After the sought tape goes in, a message shows and then the task text follows once that
        // message closes. Hiding, running a frame and hiding again clears both.
        take(room, slotOf(room, soughtTape(room)));
        insertHeld(room);
        waitTapeIn(room);
        ui.message.Hide();
        frame(room, 0, 0);
        ui.message.Hide();
    }
    // Steps only the up buttons, one press per frame. The tens wrap through 0 to 5 and the units
    // through 0 to 9, so tens must be 0 to 5 and units 0 to 9 for the loops to end.
    void setMinutes(CVideoPuzzle& room, int tens, int units) {
        while (room.GetDigits()[2] != tens) press(room, "#N_DIG30C");
        while (room.GetDigits()[3] != units) press(room, "#N_DIG40C");
    }
    // The current personage's task text for the room, which the room changes as play advances.
    std::string task(const std::string& room = "Video") {
        return personages.GetCurrentPersonage()->GetRoomInfo(room).roomTask;
    }
    // Counts each occurrence of the text in the log, resuming one character after each find.
    int countLog(const std::string& text) const {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

// ---- generation

TEST_F(VideoPuzzleTest, GenerationTable) {
    // A case lists the settings it overrides, the tape count, the tape expected in each slot (0
    // for empty) and the 1-based slots that lie.
    struct Case {
        const char* what;
        std::map<std::string, std::string> keys;
        int tapes;
        std::vector<int> slotTapes;  // current tape per slot
        std::vector<int> lying;      // lying slots
    };
    // For example, 8 tapes on 5 slots fill slots 1 to 5 with tapes 1 to 5. TapesH "01" makes only
    // slot 1 lie. Eleven month names fall back to the room's own twelve, so nothing else changes.
    const std::vector<Case> cases = {
        {"4 tapes, 5 slots", {}, 4, {1, 2, 3, 4, 0}, {1, 2, 3}},
        {"8 tapes, 5 slots", {{"TapeCount", "8"}}, 8, {1, 2, 3, 4, 5}, {1, 2, 3}},
        {"spaces only", {{"TapesH", "1 2 3"}}, 4, {1, 2, 3, 4, 0}, {1, 2, 3}},
        {"leading zero", {{"TapesH", "01"}}, 4, {1, 2, 3, 4, 0}, {1}},
        // Eleven month names: the room's own twelve.
        {"eleven month names", {{"MonthsNames", "MN1 MN2 MN3 MN4 MN5 MN6 MN7 MN8 MN9 MN10 MN11"}}, 4, {1, 2, 3, 4, 0},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings = c.keys;
        // The case's index makes the room name, e.g. "Video3", so each case writes its own room.
        CVideoPuzzle& room = video("Video" + std::to_string(&c - cases.data()));
        ASSERT_EQ(room.GetTapes().size(), static_cast<std::size_t>(c.tapes));
        if (c.tapes == 0) {
            EXPECT_TRUE(room.GetSlots().empty());
            EXPECT_TRUE(room.GetGroups().empty());
            continue;
        }
        // Each slot's tape, whether it holds one, and its angle are checked. Lying slots are at 0
        // and the rest are at 1.5707964, which is π/2 as a float.
        ASSERT_EQ(room.GetSlots().size(), c.slotTapes.size());
        for (std::size_t i = 0; i < c.slotTapes.size(); ++i) {
            EXPECT_EQ(room.GetSlots()[i]->currentTape, c.slotTapes[i]) << "slot " << i + 1;
            EXPECT_EQ(room.GetSlots()[i]->hasTape, c.slotTapes[i] != 0);
            const bool lies = std::find(c.lying.begin(), c.lying.end(), static_cast<int>(i) + 1) != c.lying.end();
            EXPECT_EQ(room.GetSlots()[i]->angle, lies ? 0.0f : 1.5707964f) << "slot " << i + 1;
        }
    }
}

// Without its section the room says so once and plays on its own slots, texts and flap: a tape in
// each slot it has, one of them the sought one, three lying ones, the flap where its picture has it.
TEST_F(VideoPuzzleTest, WithoutItsSectionTheRoomPlaysOnItsOwn) {
    // With no section written, every key is missing, and the room must fall back on every value at
    // once.
    withSection = false;
    CVideoPuzzle& room = video();
    // The whole fallback is told in this one line; the per-key lines do not appear.
    const std::string line = "VideoPuzzle. Room 'Video', no section [TapeSettings]: the room plays on its defaults";
    EXPECT_EQ(countIn(log, line), 1u) << log;
    ASSERT_EQ(room.GetSlots().size(), 5u);
    ASSERT_EQ(room.GetTapes().size(), 5u);
    // Counts the tapes dated 12 July 2009 in the morning; exactly one must be planted even on the
    // defaults.
    int sought = 0;
    for (const auto& t : room.GetTapes()) sought += t->day == 12 && t->month == 6 && t->year == 2009 && !t->evening ? 1 : 0;
    EXPECT_EQ(sought, 1);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(room.GetSlots()[i]->currentTape, static_cast<int>(i) + 1);
        EXPECT_EQ(room.GetSlots()[i]->angle, i < 3 ? 0.0f : 1.5707964f) << "slot " << i + 1;
    }
    // The default insert rectangle sits 542 pixels right of the room's position and is 136 wide,
    // matching the default '542 608 136 20' named in the bad-value lines.
    EXPECT_EQ(room.GetInsertRect().x - static_cast<int>(room.GetPos().x), 542);
    EXPECT_EQ(room.GetInsertRect().width, 136);
    // A restart reads nothing again, so the line is still there only once.
    restart(room);
    EXPECT_EQ(countIn(log, "no section ["), 1u) << log;
}

// With the section there, a count left out is said once with the default it plays on: the counts
// follow the room's items and the counts given (a tape for each slot, the middle frame the best,
// the groups of lying tapes the section has), as without the section.
TEST_F(VideoPuzzleTest, ACountLeftOutIsSaidAndFollowsTheItemsAndTheOtherCounts) {
    // A case lists the keys dropped or given, the tail of each "has no key" line, and the slot,
    // tape and group counts and best frame expected.
    struct Case {
        std::map<std::string, std::string> settings;
        std::vector<std::string> said;  // "key' ... 'value"
        std::size_t slots, tapes, groups;
        int32_t best;
    };
    // With FrameCount 14 the best frame falls to 6, and with 9 it falls to 4, consistent with
    // (count − 1) / 2. SlotCount 3 makes the tape count default 3. A lone TapesHG2 with no
    // TapesHGroups makes the group count default 2.
    const Case cases[] = {
        {{{"TapeCount", ""}, {"SlotCount", ""}, {"FrameCount", ""}, {"FrameBest", ""}, {"TapesHGroups", ""}},
         {"TapeCount': the room plays on its default '5", "SlotCount': the room plays on its default '5",
          "FrameCount': the room plays on its default '14", "FrameBest': the room plays on its default '6",
          "TapesHGroups': the room plays on its default '1"},
         5, 5, 1, 6},
        {{{"TapeCount", ""}, {"SlotCount", "3"}, {"FrameBest", ""}, {"FrameCount", "9"}},
         {"TapeCount': the room plays on its default '3", "FrameBest': the room plays on its default '4"},
         3, 3, 1, 4},
        {{{"TapesHGroups", ""}, {"TapesHG2", "4, 5"}}, {"TapesHGroups': the room plays on its default '2"}, 5, 4, 2, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        settings = c.settings;
        log.clear();
        const std::string name = "Counts" + std::to_string(n++);
        CVideoPuzzle& room = video(name);
        // Only the dropped keys are told; each is told once and no other key is.
        EXPECT_EQ(countIn(log, "has no key '"), c.said.size()) << log;
        for (const std::string& said : c.said) {
            EXPECT_EQ(countIn(log, "VideoPuzzle. Room '" + name + "', section [TapeSettings] has no key '" + said + "'"), 1u)
                << said << "\n" << log;
        }
        EXPECT_EQ(room.GetSlots().size(), c.slots);
        EXPECT_EQ(room.GetTapes().size(), c.tapes);
        EXPECT_EQ(room.GetGroups().size(), c.groups);
        EXPECT_EQ(room.GetBestFrame(), c.best);
        // The restart adds no line, because the section is read once for all resets.
        restart(room);
        EXPECT_EQ(countIn(log, "has no key '"), c.said.size()) << log;
    }
}

// Across 500 seeds, each reset shelf keeps every tape within 2001 to 2009, months 0 to 11 and days
// 1 to 31, and holds the planted tape.
TEST_F(VideoPuzzleTest, ExactlyOneSoughtTapeOverManySeedsAndOneSeedOneShelf) {
    settings = {{"TapeCount", "10"}, {"SlotCount", "12"}};
    CVideoPuzzle& room = video();
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        // Seeding before Reset makes each shelf depend on the seed alone.
        a_srand(seed);
        room.Reset();
        int sought = 0;
        for (const auto& t : room.GetTapes()) {
            sought += t->day == 12 && t->month == 6 && t->year == 2009 && !t->evening ? 1 : 0;
            EXPECT_TRUE(t->month >= 0 && t->month < 12 && t->day >= 1 && t->day <= 31 && t->year >= 2001 &&
                        t->year <= 2009);
        }
        // Another tape may carry the very same date by chance; the planted one is always there.
        ASSERT_GE(sought, 1) << seed;
        // At most two tapes match: the planted one, plus possibly one random tape with the same
        // date.
        ASSERT_LE(sought, 2) << seed;
    }
    // One seed, one shelf (the shuffle is the project's own, not the library's).
    const auto shelf = [&] {
        // Seeding with the same value before each Reset must give the same names and stamps in the
        // same order.
        a_srand(77);
        room.Reset();
        std::vector<std::u16string> names;
        for (const auto& t : room.GetTapes()) names.push_back(t->name + u"|" + t->stamp);
        return names;
    };
    EXPECT_EQ(shelf(), shelf());
}

// Each case sets both formats. A refused format makes the room write the parts separated by single
// spaces, and logs one line.
TEST_F(VideoPuzzleTest, LabelAndStampFormatsAndTheirFallbacks) {
    struct Case {
        const char* label;
        const char* stamp;
        bool labelRefused;
        bool stampRefused;
    };
    // "%s" alone is accepted and writes only the month's text. "%d %d %d %d" and "100%" are
    // refused for both label and stamp.
    const std::vector<Case> cases = {
        {"%s %d '%d %s", "%s %d, %d %d:", false, false},
        {"%s", "%s", false, false},  // takes the text; the numbers are left over
        {"%d %d %d %d", "%d %d %d %d", true, true},
        {"100%", "100%", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        labelFormat = c.label;
        stampFormat = c.stamp;
        log.clear();
        CVideoPuzzle& room = video("Fmt" + std::to_string(&c - cases.data()));
        for (const auto& t : room.GetTapes()) {
            // The label's year counts from 1930: 2009 gives "79".
            const std::string yy = std::to_string(t->year - 1930);
            const std::string m = std::to_string(t->month + 1);
            const std::string when = t->evening ? "pm" : "am";
            // The stamp's hour is 18 for an evening tape and 6 otherwise.
            const std::string hour = t->evening ? "18" : "6";
            const std::string d = std::to_string(t->day);
            const bool textOnly = std::string(c.label) == "%s";
            // A refused label drops the apostrophe, e.g. "m7 12 79 am"; a refused stamp drops the
            // comma and colon, e.g. "Month7 12 2009 6".
            const std::string label = c.labelRefused ? "m" + m + " " + d + " " + yy + " " + when
                                      : textOnly     ? "m" + m
                                                     : "m" + m + " " + d + " '" + yy + " " + when;
            const std::string stamp = c.stampRefused ? "Month" + m + " " + d + " " + std::to_string(t->year) + " " + hour
                                      : textOnly     ? "Month" + m
                                                     : "Month" + m + " " + d + ", " + std::to_string(t->year) + " " + hour + ":";
            EXPECT_EQ(t->name, std::u16string(label.begin(), label.end()));
            EXPECT_EQ(t->stamp, std::u16string(stamp.begin(), stamp.end()));
        }
        // Each refused format is logged once, however many tapes used it.
        EXPECT_EQ(countLog("the label format takes"), c.labelRefused ? 1 : 0);
        EXPECT_EQ(countLog("the stamp format takes"), c.stampRefused ? 1 : 0);
    }
}

// ---- faults of bad data

// A value the room cannot use is told in one line naming the section, the key and the value, read
// once for all resets: counts and a best frame keep their defaults (a tape for each slot, the middle
// frame), names of nothing and lists it cannot read keep the room's own or go without; month or time
// lists that name no texts, where the room's own are missing too, leave the room unplayable: no
// tapes, no move, no hint and no Solve. The replay stops at the best frame kept.
TEST_F(VideoPuzzleTest, AValueItCannotUseIsToldOnceAndKeepsItsDefault) {
    // The room's data otherwise: 4 tapes, 5 slots, 14 frames, the best frame 4.
    const struct {
        // A case names the key and its value, the tail of the one line expected, the tapes left
        // and the best frame. ownTexts defaults to true and is cleared only by the TimePrefix
        // case.
        const char* key;
        const char* value;
        const char* line;
        std::size_t tapes;
        int32_t bestFrame;
        bool ownTexts = true;
    } cases[] = {
        {"TapeCount", "0", "key 'TapeCount' = '0' kept its default 5", 5, 4},
        {"TapeCount", "-3", "key 'TapeCount' = '-3' kept its default 5", 5, 4},
        {"TapeCount", "abc", "key 'TapeCount' = 'abc' kept its default 5", 5, 4},
        {"FrameBest", "-1", "key 'FrameBest' = '-1' kept its default 6", 4, 6},
        {"FrameBest", "14", "key 'FrameBest' = '14' kept its default 6", 4, 6},
        {"TapesPrefix", "NOSLOT", "key 'TapesPrefix' = 'NOSLOT' names no item starting so: the room plays on its default 'SLOT'",
         4, 4},
        {"TimeStamp", "NOTEXT", "key 'TimeStamp' = 'NOTEXT' names no text: the room plays on its default 'TAPE_STAMP'", 4, 4},
        {"TapesFont", "nofont", "key 'TapesFont' = 'nofont' names no font: the room plays without it", 4, 4},
        {"TapesFontSize", "abc", "key 'TapesFontSize' = 'abc' kept its default 1", 4, 4},
        {"TapeInsertRect", "290 140 60", "key 'TapeInsertRect' = '290 140 60' kept its default '542 608 136 20'", 4, 4},
        {"TimeStampPos", "nan 40", "key 'TimeStampPos' = 'nan 40' kept its default '752 276'", 4, 4},
        {"TapesH", "1, x", "key 'TapesH' = '1, x' kept its default '1 2 3'", 4, 4},
        {"TapesHG1", "1, two", "key 'TapesHG1' = '1, two' kept its default ''", 4, 4},
        {"MonthsLetter", "ML1 ML2", "key 'MonthsLetter' = 'ML1 ML2' names no list of 12 texts: the room plays on its default "
         "'M_L1, M_L2, M_L3, M_L4, M_L5, M_L6, M_L7, M_L8, M_L9, M_L10, M_L11, M_L12'", 4, 4},
        {"TimePrefix", "AM", "key 'TimePrefix' = 'AM' names no list of 2 texts: the room cannot be played", 0, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        settings = {{c.key, c.value}};
        ownTexts = c.ownTexts;
        log.clear();
        const std::string name = std::string("Bad") + std::to_string(&c - cases);
        CVideoPuzzle& room = video(name);
        EXPECT_EQ(countLog("VideoPuzzle. Room '" + name + "', section [TapeSettings] " + c.line), 1) << log;
        // Exactly one room line appears in the log, so no other key raised a line.
        EXPECT_EQ(countLog("VideoPuzzle. Room"), 1) << log;
        EXPECT_EQ(room.GetTapes().size(), c.tapes);
        EXPECT_EQ(room.GetBestFrame(), c.bestFrame);
        restart(room);
        // The restart runs Reset again, but nothing is logged again.
        EXPECT_EQ(countLog("VideoPuzzle. Room"), 1) << "read once\n" << log;
        EXPECT_EQ(room.IsPlayable(), c.tapes > 0);
        // Only the case that leaves the room unplayable goes on to check that nothing can move.
        if (room.IsPlayable()) continue;
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(room.IsHintAvailable());
        // Eject, both clock buttons and Play are pressed, and then frames are run; none of them
        // may change the deck, the digits or the play count.
        for (const char* button : {"#N_EJECT", "#N_DIG30C", "#N_DIG40C", "#N_PLAY"}) press(room, button);
        for (int f = 0; f < 20; ++f) frame(room, 0, 0);
        EXPECT_EQ(room.GetDeckState(), CVideoPuzzle::DeckIdle) << "no move";
        EXPECT_EQ(room.GetDigits(), (std::array<int32_t, 4>{0, 0, 0, 0})) << "no move";
        EXPECT_EQ(room.GetPlayCount(), 0);
        EXPECT_FALSE(room.IsComplete());
    }
    ownTexts = true;
    // The kept best frame is 6, not the 4 the section meant, and the replay still stops there, at
    // stage 1.
    settings = {{"FrameBest", "-1"}};
    CVideoPuzzle& room = video("Best");
    soughtIn(room);
    setMinutes(room, 2, 5);
    press(room, "#N_PLAY");
    ASSERT_TRUE(until(room, [&] { return room.GetPlayCount() == 1; }, 400));
    ui.message.Hide();
    ASSERT_TRUE(until(room, [&] { return room.GetStage() == 1; }, 400));
    EXPECT_FALSE(room.IsPlaying());
}

TEST_F(VideoPuzzleTest, MissingCursorPictureKeepsTheTapeInItsSlot) {
    // Without that cursor item, a lying tape cannot be picked up, but a standing one can.
    missingItems = {"#N_TAPE_CH"};
    CVideoPuzzle& room = video();
    // Three tries at the lying slot 1 leave tape 1 in place, and the missing cursor item is logged
    // once, not once per try.
    for (int i = 0; i < 3; ++i) take(room, 1);
    EXPECT_EQ(room.GetSlots()[0]->currentTape, 1);
    EXPECT_EQ(room.GetHeldTape(), 0);
    EXPECT_EQ(countLog("no cursor item '#N_TAPE_CH'"), 1);
    take(room, 4);  // a standing tape still comes out
    EXPECT_EQ(room.GetHeldTape(), 4);
}

TEST_F(VideoPuzzleTest, SolveWithoutPhotoItemsCompletesAtOnce) {
    // Without the photo and printer cover there is nothing to print, so Solve completes on the
    // next frame at stage 4.
    missingItems = {"#N_PRINT_FOTO", "#N_PRINTER_NAKL"};
    CVideoPuzzle& room = video();
    solve(room);
    frame(room, 0, 0);
    EXPECT_TRUE(room.IsComplete());
    EXPECT_EQ(room.GetStage(), 4);
    EXPECT_TRUE(item(room, "PUZZLE_COMPLETE")->IsVisible());
}

// SetPos shifts the slots and the insert rectangle by the difference from the old position.
// Setting the same position again therefore moves nothing.
TEST_F(VideoPuzzleTest, SetPosMovesSlotsByTheChangeOnly) {
    CVideoPuzzle& room = video();
    const aVector2 p = room.GetPos();
    const aVector2 slot = room.GetSlots()[0]->position;
    EXPECT_FLOAT_EQ(slot.x, p.x + 20.0f);
    // The insert rectangle is the settings' "290 140 60 40" offset by the room's position.
    EXPECT_EQ(room.GetInsertRect().x, static_cast<int16_t>(p.x) + 290);
    room.SetPos(p);
    EXPECT_EQ(room.GetSlots()[0]->position.x, slot.x) << "a second SetPos to the same place changes nothing";
    room.SetPos(aVector2{p.x + 10.0f, p.y + 4.0f});
    EXPECT_FLOAT_EQ(room.GetSlots()[0]->position.x, slot.x + 10.0f);
    EXPECT_FLOAT_EQ(room.GetSlots()[0]->position.y, slot.y + 4.0f);
    // After the move by (10, 4), y is 140 + 4 past the old position.
    EXPECT_EQ(room.GetInsertRect().y, static_cast<int16_t>(p.y) + 144);
    restart(room);
    // Reset and placing put the slots back at their first positions, not the shifted ones.
    EXPECT_FLOAT_EQ(room.GetSlots()[0]->position.x, slot.x) << "after a reset and placing";
    EXPECT_EQ(room.GetInsertRect().x, static_cast<int16_t>(p.x) + 290);
}

TEST_F(VideoPuzzleTest, MissingFontLoggedOncePerReset) {
    CVideoPuzzle& room = video();
    log.clear();
    // The second room names a font that no one has. The test counts the lines it causes during the
    // build and then checks that frames and renders add none.
    withFonts = false;
    // A name no font has: looked up at Reset only.
    settings = {{"TimeStampFont", "nofont"}};
    CVideoPuzzle& other = video("NoFont");
    (void)room;
    const int atReset = countLog("nofont");
    // At least one line is logged while Reset runs.
    EXPECT_GE(atReset, 1);
    soughtIn(other);
    for (int i = 0; i < 100; ++i) {
        frame(other, 0, 0);
        other.Render();
    }
    // A hundred frames and renders with the tape in leave the count where Reset left it.
    EXPECT_EQ(countLog("nofont"), atReset);
}

// ---- the recorder

TEST_F(VideoPuzzleTest, RecorderSequences) {
    CVideoPuzzle& room = video();
    const int sought = soughtTape(room);
    // Any tape but the sought one will do: tape 1, or tape 2 if tape 1 is sought.
    const int wrong = sought == 1 ? 2 : 1;
    // A wrong tape: inserted, the door opens, the tape goes in, the screen shows its date.
    take(room, slotOf(room, wrong));
    EXPECT_EQ(room.GetHeldTape(), wrong);
    EXPECT_EQ(room.GetCursorItem(), item(room, "#N_TAPE_CH"));
    insertHeld(room);
    EXPECT_EQ(room.GetInsertedTape(), wrong);
    EXPECT_EQ(room.GetHeldTape(), 0);
    frame(room, 0, 0);
    // The first frame after the insert starts the door opening.
    EXPECT_EQ(room.GetDeckState(), CVideoPuzzle::DeckOpening);
    waitTapeIn(room);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_BAD_TAPE");
    EXPECT_TRUE(room.IsTapeViewed());
    EXPECT_FALSE(room.IsGoodTapeIn());
    // The screen shows the background alone for a wrong tape, with no frame item.
    EXPECT_EQ(room.GetFrameItem(), nullptr) << "another tape shows the background only";
    ui.message.Hide();
    // Eject brings it out.
    press(room, "#N_EJECT");
    // Eject half opens the deck and starts the tape coming out; TapeOut follows within the frames
    // run by until.
    EXPECT_EQ(room.GetDeckState(), CVideoPuzzle::DeckHalfOpen);
    EXPECT_EQ(room.GetTapeState(), CVideoPuzzle::TapeComingOut);
    ASSERT_TRUE(until(room, [&] { return room.GetTapeState() == CVideoPuzzle::TapeOut; }, 400));
    // A held tape swaps with the one that is out.
    take(room, slotOf(room, sought));
    EXPECT_EQ(room.GetHeldTape(), sought);
    press(room, "#N_DOOR_INSERT");
    EXPECT_EQ(room.GetInsertedTape(), sought);
    EXPECT_EQ(room.GetHeldTape(), wrong);
    waitTapeIn(room);
    EXPECT_TRUE(room.IsGoodTapeIn());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_GOOD_TAPE");
    EXPECT_EQ(task(), "PUZZLE2_TASK");
    ui.message.Hide();
    frame(room, 0, 0);
    // The task is shown only on the frame after the good tape's message is hidden.
    EXPECT_EQ(ui.message.GetTextId(), "PUZZLE2_TASK") << "shown once the first message closed";
    // The held wrong tape goes back to the empty slot 5 ... the sought tape cannot be ejected.
    press(room, "#N_EJECT");
    EXPECT_EQ(room.GetDeckState(), CVideoPuzzle::DeckClosed);
    const auto [x, y] = slotPoint(room, 5);
    frame(room, x, y);
    // Hovering over standing slot 5 turns the held tape to that slot's angle before the click
    // drops it there.
    EXPECT_FLOAT_EQ(room.GetHeldAngle(), 1.5707964f) << "the tape turns like the slot under it";
    click(room, x, y);
    EXPECT_EQ(room.GetSlots()[4]->currentTape, wrong);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    // Taking the inserted tape out.
    press(room, "#N_CUR_TAPE");
    EXPECT_EQ(room.GetHeldTape(), sought);
    EXPECT_EQ(room.GetInsertedTape(), 0);
    EXPECT_FALSE(item(room, "#N_TAPE_INSERT")->IsVisible());
    EXPECT_EQ(room.GetTapeState(), CVideoPuzzle::TapeNone);
    expectNoErrorLines();
}

// The sought tape taken out of the recorder by hand is no longer in: its playback stops, its clock
// takes no minutes, and another tape put in plays nothing, neither while it goes in nor once in.
TEST_F(VideoPuzzleTest, TheSoughtTapeTakenOutIsNoLongerIn) {
    CVideoPuzzle& room = video();
    const int sought = soughtTape(room);
    const int wrong = sought == 1 ? 2 : 1;
    soughtIn(room);
    setMinutes(room, 2, 5);
    press(room, "#N_PLAY");
    ASSERT_TRUE(room.IsPlaying());
    // Taking the playing tape out stops playback and clears the good-tape flag at once.
    press(room, "#N_CUR_TAPE");
    ASSERT_EQ(room.GetHeldTape(), sought);
    EXPECT_FALSE(room.IsGoodTapeIn());
    EXPECT_FALSE(room.IsPlaying());
    press(room, "#N_DIG30C");
    // The clock ignores presses once the tape is out, so the tens stay at 2.
    EXPECT_EQ(room.GetDigits()[2], 2) << "no digit entry without the tape";
    // Back onto the shelf; the wrong tape in, and Play pressed while it goes in and once it is in.
    int empty = 0;
    // Finds the first empty slot so the sought tape can go back on the shelf.
    for (std::size_t i = 0; i < room.GetSlots().size() && empty == 0; ++i) {
        if (!room.GetSlots()[i]->hasTape) empty = static_cast<int>(i) + 1;
    }
    ASSERT_NE(empty, 0);
    const auto [x, y] = slotPoint(room, empty);
    frame(room, x, y);
    click(room, x, y);
    ASSERT_EQ(room.GetHeldTape(), 0);
    take(room, slotOf(room, wrong));
    insertHeld(room);
    ASSERT_EQ(room.GetInsertedTape(), wrong);
    press(room, "#N_PLAY");
    // Play pressed while the wrong tape is still going in neither plays nor fails.
    ASSERT_EQ(room.GetTapeState(), CVideoPuzzle::TapeGoingIn);
    EXPECT_FALSE(room.IsPlaying());
    waitTapeIn(room);
    EXPECT_FALSE(room.IsGoodTapeIn());
    ui.message.Hide();
    press(room, "#N_PLAY");
    EXPECT_EQ(ui.message.GetTextId(), "MSG_BAD_PLAY");
    ui.message.Hide();
    // Ten seconds of frames at 0.1 s each, with no playback, no play count and no stage change.
    for (int i = 0; i < 100; ++i) frame(room, 0, 0, false, 0.1f);
    EXPECT_FALSE(room.IsPlaying());
    EXPECT_EQ(room.GetPlayCount(), 0);
    EXPECT_EQ(room.GetStage(), 0);
}

TEST_F(VideoPuzzleTest, ClockDigitsStepAndWrap) {
    CVideoPuzzle& room = video();
    press(room, "#N_DIG30C");
    // Before the sought tape is in, the clock does not take presses.
    EXPECT_EQ(room.GetDigits()[2], 0) << "no digit entry before the sought tape is in";
    soughtIn(room);
    // With the sought tape in, the hour reads 0 and 6, matching the morning tape.
    EXPECT_EQ(room.GetDigits()[0], 0);
    EXPECT_EQ(room.GetDigits()[1], 6);
    std::vector<int> tens;
    for (int i = 0; i < 7; ++i) {
        press(room, "#N_DIG30C");
        tens.push_back(room.GetDigits()[2]);
    }
    // The tens step 0 to 5 and wrap to 0; 7 presses from 0 end at 1.
    EXPECT_EQ(tens, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
    press(room, "#N_DIG31C");
    press(room, "#N_DIG31C");
    // Two presses down from 1 go 1 → 0 → 5, wrapping the other way.
    EXPECT_EQ(room.GetDigits()[2], 5);
    press(room, "#N_DIG41C");
    // The units go down from 0 to 9 and back up from 9 to 0.
    EXPECT_EQ(room.GetDigits()[3], 9);
    press(room, "#N_DIG40C");
    EXPECT_EQ(room.GetDigits()[3], 0);
}

TEST_F(VideoPuzzleTest, PlaybackReplayZoomAndPrint) {
    CVideoPuzzle& room = video();
    soughtIn(room);
    // At 23 minutes Play repeats the current task instead of playing; 25 is the time the tests
    // treat as right.
    setMinutes(room, 2, 3);
    press(room, "#N_PLAY");
    EXPECT_EQ(ui.message.GetTextId(), "PUZZLE2_TASK");
    EXPECT_FALSE(room.IsPlaying());
    setMinutes(room, 2, 5);
    press(room, "#N_PLAY");
    ASSERT_TRUE(room.IsPlaying());
    // Frames 1 .. 9, each about half a second after the last.
    std::vector<int> seen;
    std::vector<float> times;
    float t = 0.0f;
    while (room.IsPlaying() && t < 20.0f) {
        frame(room, 0, 0, false, 0.04f);
        t += 0.04f;
        if (seen.empty() || seen.back() != room.GetFrameIndex()) {
            seen.push_back(room.GetFrameIndex());
            times.push_back(t);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Steps are compared from the second change on, each about 0.54 s within 0.05.
    for (std::size_t i = 2; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.54f, 0.05f);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_PLAY_1");
    EXPECT_EQ(task(), "PUZZLE3_TASK");
    // The replay waits for the message, then stops at the best frame.
    for (int i = 0; i < 10; ++i) frame(room, 0, 0);
    EXPECT_FALSE(room.IsPlaying());
    ui.message.Hide();
    frame(room, 0, 0);
    EXPECT_TRUE(room.IsPlaying());
    ASSERT_TRUE(until(room, [&] { return room.GetStage() == 1; }, 400));
    // The replay stops at the best frame, 4 here, and the stage becomes 1.
    EXPECT_EQ(room.GetFrameIndex(), 4);
    press(room, "#N_PLAY");
    EXPECT_EQ(ui.message.GetTextId(), "MSG_BESTVIEW");
    press(room, "#N_STOP");
    EXPECT_EQ(ui.message.GetTextId(), "MSG_STOP_EJECT");
    press(room, "#N_PRINT");
    // Printing before the zoom only repeats the current task.
    EXPECT_EQ(ui.message.GetTextId(), "PUZZLE3_TASK");
    // The tape stays in while its best view is shown.
    press(room, "#N_CUR_TAPE");
    EXPECT_EQ(ui.message.GetTextId(), "MSG_STOP_EJECT");
    EXPECT_TRUE(room.IsGoodTapeIn());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    // Zoom: 10 .. 13, then stage 2.
    std::vector<int> zoomed;
    // Each zoom steps the frame index on: 10, 11, 12 and 13. After the fourth press the stage is 2
    // and the last frame item, #N_FRAME14, shows.
    for (int i = 0; i < 4; ++i) {
        press(room, "#N_ZOOM");
        zoomed.push_back(room.GetFrameIndex());
        EXPECT_FALSE(room.IsTapeViewed());
    }
    EXPECT_EQ(zoomed, (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(room.GetStage(), 2);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_FIN_ZOOM");
    EXPECT_EQ(task(), "PUZZLE4_TASK");
    EXPECT_TRUE(item(room, "#N_FRAME14")->IsVisible());
    press(room, "#N_PLAY");
    EXPECT_EQ(ui.message.GetTextId(), "PUZZLE4_TASK");
    press(room, "#N_PRINT");
    EXPECT_EQ(room.GetStage(), 3);
    EXPECT_FALSE(solveShown());
    frame(room, 0, 0, false, 0.1f);
    // The print advances at 50 pixels a second, so 0.1 s gives 5.
    EXPECT_NEAR(room.GetPrintProgress(), 5.0f, 0.01f) << "50 pixels a second";
    ASSERT_TRUE(until(room, [&] { return room.IsComplete(); }, 100));
    // The photo picture is 20 pixels high, and the print ends near that height.
    EXPECT_NEAR(room.GetPrintProgress(), 20.0f, 2.1f);
    EXPECT_TRUE(item(room, "PUZZLE_COMPLETE")->IsVisible());
    EXPECT_TRUE(std::find(watch.record.begin(), watch.record.end(), "start frame_print") != watch.record.end());
    expectNoErrorLines();
}

TEST_F(VideoPuzzleTest, GroupOfLyingTapesSlidesAndPacks) {
    CVideoPuzzle& room = video();
    // The group's places from bottom to top: slot 1 at y 100, then slots 2 and 3 at 90 and 80,
    // offset by the room's position.
    const float y1 = room.GetSlots()[0]->position.y, y2 = room.GetSlots()[1]->position.y,
                y3 = room.GetSlots()[2]->position.y;
    take(room, 2);
    // Taking from slot 2 moves its empty slot to the top of the group's order, and slot 3 starts
    // sliding down into the freed place.
    EXPECT_EQ(room.GetGroups()[0].slots, (std::vector<int32_t>{1, 3, 2}));
    EXPECT_FLOAT_EQ(room.GetSlots()[1]->position.y, y3) << "the empty slot jumps to the top";
    EXPECT_EQ(room.GetSlots()[2]->sliding, 1);
    frame(room, 0, 0, false, 0.1f);
    // The slide runs at 50 pixels a second: 0.1 s moves slot 3 down 5 of its 10 pixels.
    EXPECT_NEAR(room.GetSlots()[2]->position.y, y3 + 5.0f, 0.01f) << "50 pixels a second";
    EXPECT_TRUE(room.GetGroups()[0].moving);
    ASSERT_TRUE(until(room, [&] { return !room.GetGroups()[0].moving; }, 100));
    // At rest, slot 3 fills slot 2's old place, and slot 1 has not moved.
    EXPECT_FLOAT_EQ(room.GetSlots()[2]->position.y, y2);
    EXPECT_FLOAT_EQ(room.GetSlots()[0]->position.y, y1);
    // Put back into the empty top place: the group packs again.
    const auto [x, y] = slotPoint(room, 2);
    frame(room, x, y);
    click(room, x, y);
    // The click lands on slot 2, now at the top place, so the group's order stays {1, 3, 2}.
    EXPECT_EQ(room.GetSlots()[1]->currentTape, 2);
    EXPECT_EQ(room.GetGroups()[0].slots, (std::vector<int32_t>{1, 3, 2}));
    EXPECT_FLOAT_EQ(room.GetSlots()[1]->position.y, y3);
}

// A tape taken while another of its group still slides: each sliding tape's place is where it
// goes, so the group keeps its places and packs to the bottom.
TEST_F(VideoPuzzleTest, ATapeTakenWhileAnotherSlidesKeepsTheGroupsPlaces) {
    CVideoPuzzle& room = video();
    const std::vector<float> places = {room.GetSlots()[0]->position.y, room.GetSlots()[1]->position.y,
                                       room.GetSlots()[2]->position.y};
    // Slot 3 is still sliding when tape 2 goes to slot 5 and tape 1 is taken from the bottom.
    take(room, 2);
    ASSERT_EQ(room.GetSlots()[2]->sliding, 1);
    const auto [x, y] = slotPoint(room, 5);
    frame(room, x, y);
    click(room, x, y);
    ASSERT_EQ(room.GetSlots()[4]->currentTape, 2);
    take(room, 1);
    ASSERT_EQ(room.GetHeldTape(), 1);
    ASSERT_EQ(room.GetSlots()[2]->sliding, 1) << "tape 3 still on its way";
    ASSERT_TRUE(until(room, [&] { return !room.GetGroups()[0].moving; }, 100));
    // Sorted, the group's y positions match the original three places, so no place was lost or
    // doubled.
    std::vector<float> now = {room.GetSlots()[0]->position.y, room.GetSlots()[1]->position.y,
                              room.GetSlots()[2]->position.y};
    std::sort(now.begin(), now.end());
    std::vector<float> want = places;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(now, want);
    // Tape 3, the only one left, packs down to the bottom place.
    EXPECT_FLOAT_EQ(room.GetSlots()[2]->position.y, places[0]) << "the tape left lies at the bottom";
}

// ---- hints and Solve

TEST_F(VideoPuzzleTest, HintsAndSolve) {
    CVideoPuzzle& room = video();
    std::vector<std::string> hints;
    // Six hints before the sought tape is in cycle through PUZ_HINT1 to 5 and wrap back to 1.
    for (int i = 0; i < 6; ++i) {
        hint(room);
        hints.push_back(ui.message.GetTextId());
    }
    EXPECT_EQ(hints, (std::vector<std::string>{"PUZ_HINT1", "PUZ_HINT2", "PUZ_HINT3", "PUZ_HINT4", "PUZ_HINT5", "PUZ_HINT1"}));
    soughtIn(room);
    setMinutes(room, 2, 3);
    // With the sought tape in at the wrong minutes, the hint is PUZ_HINT6.
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "PUZ_HINT6");
    setMinutes(room, 2, 5);
    hint(room);
    // At 25 minutes the hint is the Play button, both in the room's hint list and as an active
    // hint.
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"#N_PLAY"}));
    EXPECT_EQ(room.GetActiveHints().count(item(room, "#N_PLAY")), 1u);
    EXPECT_TRUE(room.IsHintAvailable());
    // Solve with a tape on the cursor: printing, the cursor emptied, complete over the next frames.
    take(room, slotOf(room, 1 == soughtTape(room) ? 2 : 1));
    ASSERT_NE(room.GetCursorItem(), nullptr);
    solve(room);
    EXPECT_EQ(room.GetStage(), 3);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    // Once printing starts, hints are off, and they stay off after completion.
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_FALSE(solveShown());
    ASSERT_TRUE(until(room, [&] { return room.IsComplete(); }, 100));
    EXPECT_FALSE(room.IsHintAvailable());
}

// ---- drawing

TEST_F(VideoPuzzleTest, DrawingAtHalfAlpha) {
    CVideoPuzzle& room = video();
    soughtIn(room);
    // Half alpha turns the draw colour of the shelf tape and the clock digit to 0x7fffffff, which
    // the test comments call alpha 127.
    room.SetAlpha(0.5f);
    rec->calls.clear();
    room.Render();
    const aVector2 s = room.GetSlots()[0]->position;
    EXPECT_EQ(drawsAt(s.x, s.y, 0x7fffffffu), 1) << "the shelf tape at alpha 127";
    const aVector2 d = item(room, "#N_DIG1")->GetPos();
    EXPECT_EQ(drawsAt(d.x - 4.0f, d.y - 4.0f, 0x7fffffffu), 1) << "the clock's 6 at alpha 127";
    int date = 0, opaqueBlack = 0;
    for (const std::string& line : rec->lines({"draw"})) {
        date += line.find(" 7ffad702 ") != std::string::npos ? 1 : 0;
        opaqueBlack += line.find(" ff000000 ") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(date, 0) << "the screen's date at alpha 127";
    // The recorder tape's label is drawn in opaque black even at half alpha.
    EXPECT_GT(opaqueBlack, 0) << "the label on the recorder's tape stays opaque";
    // A zoom takes the date off the screen.
    setMinutes(room, 2, 5);
    press(room, "#N_PLAY");
    ASSERT_TRUE(until(room, [&] { return room.GetPlayCount() == 1; }, 400));
    ui.message.Hide();
    ASSERT_TRUE(until(room, [&] { return room.GetStage() == 1; }, 400));
    // After one zoom, no draw carries the date's colour at any alpha.
    press(room, "#N_ZOOM");
    rec->calls.clear();
    room.Render();
    date = 0;
    for (const std::string& line : rec->lines({"draw"})) date += line.find("fad702 ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(date, 0);
}

TEST_F(VideoPuzzleTest, MissingDigitPictureAndPrinterBeforePrinting) {
    missingItems = {"#n_num7"};
    CVideoPuzzle& room = video();
    soughtIn(room);
    // The minutes 07 make the digits 0, 6, 0 and 7. The missing 7 picture leaves the last place
    // undrawn while the other three draw.
    setMinutes(room, 0, 7);
    rec->calls.clear();
    room.Render();
    const auto drawnAt = [&](const char* name) {
        const aVector2 d = item(room, name)->GetPos();
        return drawsAt(d.x - 4.0f, d.y - 4.0f, 0xffffffffu);
    };
    EXPECT_EQ(drawnAt("#N_DIG0"), 1);
    EXPECT_EQ(drawnAt("#N_DIG1"), 1);
    EXPECT_EQ(drawnAt("#N_DIG2"), 1);
    EXPECT_EQ(drawnAt("#N_DIG3"), 0) << "the 7 stays blank";
    const aVector2 cover = item(room, "#N_PRINTER_NAKL")->GetPos();
    // Before printing, the printer cover is drawn, but no row of the photo is drawn below its
    // start.
    EXPECT_GE(drawsAt(cover.x, cover.y, 0xffffffffu), 1) << "the cover over the photo";
    const aVector2 photo = item(room, "#N_PRINT_FOTO")->GetStartPos();
    EXPECT_EQ(drawsAt(photo.x + room.GetPos().x, photo.y + room.GetPos().y + 20.0f, 0xffffffffu), 0) << "no rows yet";
}

// ---- saves

TEST_F(VideoPuzzleTest, SaveDuringPlaybackRoundTripsAndPlaysOn) {
    CVideoPuzzle& first = video();
    soughtIn(first);
    setMinutes(first, 2, 5);
    press(first, "#N_PLAY");
    // Just after a frame change (the old frame fading out, the new one in), a tape taken from the
    // group (a tape held, the group sliding).
    ASSERT_TRUE(until(first, [&] { return first.GetFrameIndex() == 3; }, 200, 0.04f));
    // Taking the group's bottom tape sets the group sliding at the moment of the save.
    const int bottom = first.GetGroups()[0].slots[0];
    take(first, bottom);
    ASSERT_TRUE(first.GetGroups()[0].moving);
    ASSERT_TRUE(first.IsPlaying());
    ASSERT_EQ(first.GetFadeIn().GetCount(), 1u);
    ASSERT_EQ(first.GetFadeOut().GetCount(), 1u);
    std::vector<std::u16string> names;
    for (const auto& t : first.GetTapes()) names.push_back(t->name);
    const int frameIndex = first.GetFrameIndex();
    const int held = first.GetHeldTape();
    ASSERT_GT(held, 0);
    // A new seed before the rebuild would draw another shelf, so matching names prove the save
    // restored the old one.
    a_srand(999);  // the rebuilt room draws another shelf; the save brings the old one back
    CVideoPuzzle& room = expectSaveRoundTrip<CVideoPuzzle>();
    std::vector<std::u16string> loaded;
    for (const auto& t : room.GetTapes()) loaded.push_back(t->name);
    EXPECT_EQ(loaded, names);
    EXPECT_EQ(room.GetFrameIndex(), frameIndex);
    EXPECT_EQ(room.GetHeldTape(), held);
    EXPECT_TRUE(room.GetGroups()[0].moving);
    EXPECT_EQ(room.GetFadeIn().GetCount(), 1u);
    EXPECT_TRUE(room.IsPlaying());
    // The saved minutes' units, 5, come back.
    EXPECT_EQ(room.GetDigits()[3], 5);
    // Every cut of the block loads without a crash and is refused.
    const std::vector<uint8_t> record = recordOf(room);
    // Each load cuts 1, 8, 15 and so on up to 197 bytes off the end of the block. The test only
    // asks that these loads return and that a refusal is logged.
    for (std::size_t cut = 1; cut < 200; cut += 7) {
        std::vector<uint8_t> bytes(record.begin(), record.end() - static_cast<std::ptrdiff_t>(cut));
        loadRecord(room, bytes);
    }
    EXPECT_GT(countLog("CVideoPuzzle::LoadSelf(). Room 'Video', bad save block"), 0);
}

TEST_F(VideoPuzzleTest, SaveFromOtherSlotCountIsRefused) {
    CVideoPuzzle& room = video();
    const std::vector<uint8_t> record = recordOf(room);
    // The same room name is rebuilt with 4 slots, and the 5-slot block must be refused.
    settings = {{"SlotCount", "4"}};
    rooms.ClearRooms();
    CVideoPuzzle& other = video("Video");
    log.clear();
    // loadRecord still returns true; the refusal shows only as the log line and the unchanged slot
    // count.
    EXPECT_TRUE(loadRecord(other, record));
    EXPECT_EQ(countLog("CVideoPuzzle::LoadSelf(). Room 'Video', bad save block"), 1);
    EXPECT_EQ(other.GetSlots().size(), 4u);
}

TEST_F(VideoPuzzleTest, FramesAllocateNothingWithATapeHeldAndPlaybackRunning) {
    // A quiet device and a test server replace the usual output so the counter sees only the
    // room's own work.
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    CVideoPuzzle& room = video();
    soughtIn(room);
    setMinutes(room, 2, 5);
    press(room, "#N_PLAY");
    take(room, slotOf(room, soughtTape(room) == 1 ? 2 : 1));
    // Just after a frame step: the next one is half a second away, past the 0.1 s measured below.
    const int shown = room.GetFrameIndex();
    // The test waits for a frame step and then for both fades to end, so the measured frames start
    // in a quiet moment of playback.
    ASSERT_TRUE(until(room, [&] { return room.GetFrameIndex() != shown; }, 100));
    ASSERT_TRUE(until(room, [&] { return room.GetFadeIn().GetCount() + room.GetFadeOut().GetCount() == 0; }, 10));
    ASSERT_TRUE(room.IsPlaying());
    // A frame and a render before the scope let anything done on first use happen outside the
    // count.
    frame(room, 200, 200);
    room.Render();
    room.RenderCursorItem();
    alloc_counter::Scope scope;
    // A thousand frames of 0.0001 s add up to 0.1 s, under the half-second frame step, while the
    // cursor moves over x 200 to 202.
    for (int f = 0; f < 1000; ++f) {
        frame(room, 200 + f % 3, 200, false, 0.0001f);
        room.Render();
        room.RenderCursorItem();
    }
    EXPECT_EQ(scope.count(), 0u);
}

// ---- the gallery's room

class VideoGalleryTest : public VideoPuzzleTest {
protected:
    // The demo's room from its first entry, with the two fonts its layout names.
    CVideoPuzzle& gallery() {
        // A fresh sound watch and cleared rooms let each call build the demo room anew from the
        // copied files.
        watch = SoundWatch{};
        rooms.ClearRooms();
        copyGalleryRoom("VideoPuzzle");
        std::u16string printable;
        // Both fonts hold every printable ASCII character, so any label or stamp the demo writes
        // can be drawn.
        for (char16_t c = u' '; c <= u'~'; ++c) printable.push_back(c);
        addFont("video_tapes", printable);
        addFont("video_stamp", printable);
        panel();
        CVideoPuzzle& room = addPuzzle<CVideoPuzzle>("VideoPuzzle");
        EXPECT_EQ(room.GetState(), ROOM_ACTIVE) << log;
        // The solve button is shown here; expectPrinted later checks that the room hid it.
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // True when no group of lying tapes is sliding; clicks on the shelf wait for this.
    bool groupsAtRest(const CVideoPuzzle& room) {
        return std::none_of(room.GetGroups().begin(), room.GetGroups().end(), [](const auto& g) { return g.moving; });
    }
    // A held tape put back into the first empty place of the shelf.
    void putBack(CVideoPuzzle& room) {
        // Waits for the shelf to settle and then drops the held tape into the lowest-numbered
        // empty slot.
        ASSERT_TRUE(until(room, [&] { return groupsAtRest(room); }, 100));
        for (std::size_t i = 0; i < room.GetSlots().size(); ++i) {
            if (room.GetSlots()[i]->hasTape) continue;
            const auto [x, y] = slotPoint(room, static_cast<int>(i) + 1);
            frame(room, x, y);
            click(room, x, y);
            break;
        }
        EXPECT_EQ(room.GetHeldTape(), 0);
        EXPECT_EQ(room.GetCursorItem(), nullptr);
    }
    // The tapes of the shelf tried one by one in the recorder, in shelf order, until the screen
    // shows the sought date (read from the room's model); each wrong one is ejected, taken out and
    // put back. With hints, a hint is taken before each try.
    void findTheTape(CVideoPuzzle& room, bool withHints) {
        std::set<int> tried;
        int hintNumber = 1;
        // At most 12 tries; each takes the lowest-numbered slot whose tape has not been tried.
        for (int guard = 0; guard < 12 && !room.IsGoodTapeIn(); ++guard) {
            ASSERT_TRUE(until(room, [&] { return groupsAtRest(room); }, 100));
            int slot = 0;
            for (std::size_t i = 0; i < room.GetSlots().size() && slot == 0; ++i) {
                const auto& s = *room.GetSlots()[i];
                if (s.hasTape && tried.count(s.currentTape) == 0) slot = static_cast<int>(i) + 1;
            }
            ASSERT_NE(slot, 0) << "a tape not tried yet";
            const int tape = room.GetSlots()[static_cast<std::size_t>(slot - 1)]->currentTape;
            tried.insert(tape);
            if (withHints) {
                hint(room);
                EXPECT_EQ(ui.message.GetTextId(), "PUZ_HINT" + std::to_string(hintNumber));
                // Hint numbers cycle 1 to 5: after 5, 5 % 5 + 1 gives 1.
                hintNumber = hintNumber % 5 + 1;
                ui.message.Hide();
            }
            take(room, slot);
            ASSERT_EQ(room.GetHeldTape(), tape);
            insertHeld(room);
            ASSERT_EQ(room.GetInsertedTape(), tape);
            waitTapeIn(room);
            // The screen's date as the room writes it.
            const bool sought = room.GetTape(tape)->stamp == u"July 12, 2009 6:";
            ASSERT_EQ(room.IsGoodTapeIn(), sought);
            if (sought) break;
            EXPECT_EQ(ui.message.GetTextId(), "MSG_BAD_TAPE");
            ui.message.Hide();
            // A wrong tape is ejected, taken out once it is out, and put back before the next try.
            press(room, "#N_EJECT");
            ASSERT_TRUE(until(room, [&] { return room.GetTapeState() == CVideoPuzzle::TapeOut; }, 400));
            press(room, "#N_CUR_TAPE");
            ASSERT_EQ(room.GetHeldTape(), tape);
            putBack(room);
        }
        ASSERT_TRUE(room.IsGoodTapeIn());
        EXPECT_EQ(ui.message.GetTextId(), "MSG_GOOD_TAPE");
        ui.message.Hide();
        frame(room, 0, 0);
        EXPECT_EQ(ui.message.GetTextId(), "PUZZLE2_TASK");
        ui.message.Hide();
    }
    // From the sought tape in the recorder to the printed photo.
    void playToTheEnd(CVideoPuzzle& room, bool withHints) {
        if (withHints) {
            hint(room);
            EXPECT_EQ(ui.message.GetTextId(), "PUZ_HINT6");
            ui.message.Hide();
        }
        setMinutes(room, 2, 5);
        if (withHints) {
            hint(room);
            ASSERT_EQ(room.GetActiveHints().size(), 1u);
            CSpyItem* hinted = room.GetActiveHints().begin()->first;
            ASSERT_EQ(hinted, item(room, "#N_PLAY"));
        }
        press(room, "#N_PLAY");
        ASSERT_TRUE(room.IsPlaying());
        ASSERT_TRUE(until(room, [&] { return room.GetPlayCount() == 1; }, 400));
        EXPECT_EQ(ui.message.GetTextId(), "MSG_PLAY_1");
        ui.message.Hide();
        playOnFromTheReplay(room, withHints);
    }
    void playOnFromTheReplay(CVideoPuzzle& room, bool withHints) {
        ASSERT_TRUE(until(room, [&] { return room.GetStage() == 1; }, 400));
        // The demo's best view is frame 5.
        EXPECT_EQ(room.GetFrameIndex(), 5) << "the replay stops at the best view";
        if (withHints) {
            hint(room);
            EXPECT_EQ(ui.message.GetTextId(), "PUZ_HINT7");
            ui.message.Hide();
        }
        // Four zooms reach stage 2, after which printing starts stage 3.
        for (int i = 0; i < 4; ++i) press(room, "#N_ZOOM");
        ASSERT_EQ(room.GetStage(), 2);
        EXPECT_EQ(ui.message.GetTextId(), "MSG_FIN_ZOOM");
        ui.message.Hide();
        press(room, "#N_PRINT");
        EXPECT_EQ(room.GetStage(), 3);
    }
    // Up to 200 frames for the print to complete. Stage 4 then shows PUZZLE_COMPLETE and the
    // photo, with hints and the solve button both off.
    void expectPrinted(CVideoPuzzle& room) {
        ASSERT_TRUE(until(room, [&] { return room.IsComplete(); }, 200));
        EXPECT_EQ(room.GetStage(), 4);
        EXPECT_TRUE(item(room, "PUZZLE_COMPLETE")->IsVisible());
        EXPECT_TRUE(item(room, "#N_PRINT_FOTO")->IsVisible());
        EXPECT_FALSE(room.IsHintAvailable());
        EXPECT_FALSE(solveShown());
    }
};

// The demo's room from its first entry, finished three times: by trying the tapes, the same with
// hints, and by Solve at once.
TEST_F(VideoGalleryTest, TheGalleryRoomIsFinishedByPlayByHintsAndBySolve) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // Seeds 11, 12 and 13 give each run its own shelf.
        a_srand(static_cast<uint32_t>(11 + run));
        log.clear();
        CVideoPuzzle& room = gallery();
        // The demo's shipped settings raise no room line.
        EXPECT_EQ(countIn(log, "VideoPuzzle. Room"), 0u) << "the shipped settings read without a word\n" << log;
        ASSERT_EQ(room.GetTapes().size(), 10u);
        ASSERT_EQ(room.GetSlots().size(), 12u);
        ASSERT_EQ(room.GetFrames().size(), 14u);
        ASSERT_NE(room.GetTapesFont(), nullptr);
        ASSERT_NE(room.GetTimeStampFont(), nullptr);
        // Ten tapes on twelve slots leave the last two empty.
        EXPECT_FALSE(room.GetSlots()[10]->hasTape);
        EXPECT_FALSE(room.GetSlots()[11]->hasTape);
        const std::u16string& name = room.GetTapes()[0]->name;
        const std::string label(name.begin(), name.end());
        // The label counts the archive's years: 2001 to 2009 are Y71 to Y79.
        EXPECT_NE(label.find(" Y7"), std::string::npos) << label;
        // The third run solves directly; the second plays with 50 hints available; the first plays
        // without hints.
        if (run == 2) {
            solve(room);
            EXPECT_EQ(room.GetStage(), 3);
        } else {
            if (run == 1) ui.panel.SetHintsCount(50);
            findTheTape(room, run == 1);
            playToTheEnd(room, run == 1);
        }
        expectPrinted(room);
        expectNoErrorLines();
    }
}

// The player finds the tape by its label: every number the sought tape's label and its screen date
// show (day, year as the label counts it, year as the screen shows it) is named by the task, over
// several deals.
TEST_F(VideoGalleryTest, TheTaskNamesTheSoughtTapeAsItsLabelAndItsScreenShowIt) {
    // Splits the text into its runs of digits. A space is appended so a trailing run is also kept,
    // e.g. "July 12, 2009 6:" gives 12, 2009 and 6.
    const auto numbers = [](const std::u16string& text) {
        std::vector<std::u16string> out;
        std::u16string run;
        for (const char16_t c : text + u" ") {
            if (c >= u'0' && c <= u'9') {
                run.push_back(c);
            } else if (!run.empty()) {
                out.push_back(run);
                run.clear();
            }
        }
        return out;
    };
    for (uint32_t seed : {3u, 17u, 40u}) {
        SCOPED_TRACE(seed);
        a_srand(seed);
        CVideoPuzzle& room = gallery();
        const std::u16string taskText = room.GetText("PUZZLE1_TASK");
        const CVideoPuzzle::STape* sought = room.GetTape(soughtTape(room));
        ASSERT_NE(sought, nullptr);
        for (const std::u16string* shown : {&sought->name, &sought->stamp}) {
            for (const std::u16string& number : numbers(*shown)) {
                // The stamp's hour is skipped, since the player sets it on the clock rather than
                // reading it from the task.
                if (shown == &sought->stamp && number == u"6") continue;  // the hour, which the clock sets
                EXPECT_NE(taskText.find(number), std::u16string::npos)
                    << std::string(number.begin(), number.end()) << " of \"" << std::string(shown->begin(), shown->end())
                    << "\" is not in the task \"" << std::string(taskText.begin(), taskText.end()) << "\"";
            }
        }
    }
}

// Saved during the first playback with a tape held, the pile sliding and two fades running; the
// rebuilt room, which draws another shelf, gets the saved one back and plays on to the photo.
TEST_F(VideoGalleryTest, TheGalleryRoomSavedDuringPlaybackPlaysOnToThePhoto) {
    a_srand(5);
    CVideoPuzzle& first = gallery();
    soughtIn(first);
    EXPECT_TRUE(first.IsGoodTapeIn());
    setMinutes(first, 2, 5);
    press(first, "#N_PLAY");
    ASSERT_TRUE(until(first, [&] { return first.GetFrameIndex() == 3; }, 200, 0.04f));
    const auto& pile = first.GetGroups()[0].slots;
    // The pile holds a second tape, so taking the first still leaves the group sliding.
    ASSERT_TRUE(first.GetSlots()[static_cast<std::size_t>(pile[1] - 1)]->hasTape) << "two tapes in the pile";
    take(first, pile[0]);
    ASSERT_GT(first.GetHeldTape(), 0);
    ASSERT_TRUE(first.GetGroups()[0].moving);
    ASSERT_TRUE(first.IsPlaying());
    ASSERT_EQ(first.GetFadeIn().GetCount(), 1u);
    ASSERT_EQ(first.GetFadeOut().GetCount(), 1u);
    std::vector<std::u16string> names, stamps;
    for (const auto& t : first.GetTapes()) names.push_back(t->name), stamps.push_back(t->stamp);
    const int held = first.GetHeldTape(), inserted = first.GetInsertedTape(), frameIndex = first.GetFrameIndex();
    a_srand(999);
    CVideoPuzzle& room = expectSaveRoundTrip<CVideoPuzzle>();
    std::vector<std::u16string> loadedNames, loadedStamps;
    for (const auto& t : room.GetTapes()) loadedNames.push_back(t->name), loadedStamps.push_back(t->stamp);
    EXPECT_EQ(loadedNames, names);
    EXPECT_EQ(loadedStamps, stamps);
    EXPECT_EQ(room.GetHeldTape(), held);
    EXPECT_EQ(room.GetInsertedTape(), inserted);
    EXPECT_EQ(room.GetFrameIndex(), frameIndex);
    // The clock comes back at 06:25.
    EXPECT_EQ(room.GetDigits(), (std::array<int32_t, 4>{0, 6, 2, 5}));
    EXPECT_TRUE(room.GetGroups()[0].moving);
    EXPECT_EQ(room.GetFadeIn().GetCount(), 1u);
    EXPECT_EQ(room.GetFadeOut().GetCount(), 1u);
    EXPECT_TRUE(room.IsPlaying());
    // After entering the loaded room, the held tape goes back on the shelf and playback goes on to
    // its first end.
    room.Enter(nullptr);
    putBack(room);
    ASSERT_TRUE(until(room, [&] { return room.GetPlayCount() == 1; }, 400));
    EXPECT_EQ(ui.message.GetTextId(), "MSG_PLAY_1");
    ui.message.Hide();
    playOnFromTheReplay(room, false);
    expectPrinted(room);
    expectNoErrorLines();
}

// ---- in the investigation

class VideoInCase : public invtest::PuzzlePlayTest {};

// The panel's Solve, confirmed: the room starts printing, its solve button stays hidden, and the
// photo completes it over the next frames.
TEST_F(VideoInCase, TheConfirmedSolveHidesTheSolveButtonAndPrints) {
    // The demo's own room, objects, items, room extension, texts and personage files are loaded
    // into the investigation.
    PuzzleFiles files;
    files.roomIni = demoFile("_Locations/Puzzles/VideoPuzzle/room.ini");
    files.objects = demoFile("Language/English/_Locations/Puzzles/VideoPuzzle/objects.ini");
    files.items = demoFile("_Investigations/Demo/VideoPuzzle/items_ext.ini");
    files.roomExt = demoFile("_Investigations/Demo/VideoPuzzle/room_ext.ini");
    files.texts = demoFile("Language/English/_Locations/Puzzles/VideoPuzzle/room.txt");
    files.personage = demoFile("_Investigations/Demo/VideoPuzzle/Detective.ai");
    ASSERT_NE(files.roomIni.find("VideoPuzzle"), std::string::npos);
    CVideoPuzzle& room = addPuzzleToCase<CVideoPuzzle>("VideoPuzzle", files);
    enterPuzzle("VideoPuzzle");
    // Five frames after entering show the panel's solve button.
    for (int f = 0; f < 5; ++f) frame();
    ASSERT_TRUE(solveShown());
    confirmSolve();
    // One confirmed Solve counts once and jumps to the print stage, turning off the room's own
    // solve.
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_EQ(room.GetStage(), 3);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    // Up to 200 frames for the print to complete, with the solve button still hidden.
    for (int f = 0; f < 200 && !room.IsComplete(); ++f) frame();
    EXPECT_TRUE(room.IsComplete());
    EXPECT_FALSE(solveShown());
}

}  // namespace
