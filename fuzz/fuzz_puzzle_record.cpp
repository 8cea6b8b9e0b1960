// The save blocks of the puzzle rooms: the input's first byte picks a room class from the table
// below (modulo its size; the quotient picks which items are clicked), the rest is that room's own
// block. The room is built once per process from a small set of files, reset, given its base record
// followed by the block, loaded, run a few frames, drawn and saved again. A block the room accepted
// is then played on: frames with clicks on two of its items and a stretch of frames after them, so
// that a state that overflows, never ends or takes no click shows; and the room's own save of that
// state must load again (a room that refuses its own save aborts the input: a finding). A puzzle
// room's class joins by a row of the table and seeds in corpus/puzzle_record/ (first byte: its row).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../tests/game/Rooms/Puzzles/kit_puzzle.h"
#include "Rooms/Puzzles/MorseCode.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "../tests/ostrel/input/input_fake.h"
#include "fuzz_support.h"
#include "platform/pf_input.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "Rooms/CRoomsManager.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "Rooms/Puzzles/BowlOfBatter.h"
#include "Rooms/Puzzles/ClimbIvyWall.h"
#include "Rooms/Puzzles/CoffeeStain.h"
#include "Rooms/Puzzles/CoffeeStainTable.h"
#include "Rooms/Puzzles/LetterBoxSlider.h"
#include "Rooms/Puzzles/LaundrySortPuzzle.h"
#include "Rooms/Puzzles/FlowerNameMatch.h"
#include "Rooms/Puzzles/FixingIntercom.h"
#include "Rooms/Puzzles/cAtticPuzzle.h"
#include "Rooms/Puzzles/Decipher.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "Rooms/Puzzles/MakeCaseSheriff.h"
#include "Rooms/Puzzles/MakeCaseTarrow.h"
#include "Rooms/Puzzles/SelectNames.h"
#include "Rooms/Puzzles/SecretDrawer.h"
#include "Rooms/Puzzles/TheQuestionsGame.h"
#include "Rooms/Puzzles/MorseQuestionAnagram.h"
#include "Rooms/Puzzles/HonorsBoard.h"
#include "Rooms/Puzzles/SortBalls.h"
#include "Rooms/Puzzles/UnlockingTrunk.h"
#include "Rooms/Puzzles/BlueBombardier.h"
#include "Rooms/Puzzles/ShredderSwap.h"
#include "Rooms/Puzzles/PickingLock.h"
#include "Rooms/Puzzles/PresidioBarrack4.h"
#include "Rooms/Puzzles/PresidioBarrack4_Bunks.h"
#include "Rooms/Puzzles/SpiderSpray.h"
#include "Rooms/Puzzles/CommanderOffice.h"
#include "Rooms/Puzzles/Microfiche.h"
#include "Rooms/Puzzles/JigsawBluePaper.h"
#include "Rooms/Puzzles/VideoPuzzle.h"
#include "Rooms/Puzzles/BloodTyping.h"
#include "Rooms/Puzzles/DormHallway.h"
#include "Rooms/Puzzles/RestoreName.h"
#include "Rooms/Puzzles/Dryer.h"
#include "Rooms/Puzzles/IvyWall.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"

namespace {

// One row per puzzle room. `make` builds the room object, and the texts are what World writes into
// the file tree before any room loads. A row that leaves the last three fields out gets their
// defaults: no pictures, no room.txt, and an empty room_ext.ini.
struct PuzzleRow {
    const char* name;  // the room's name and folder
    // Called once per row, in World's constructor; the room it returns stays in the rooms manager
    // for the whole process and is only reset between inputs.
    std::function<std::shared_ptr<CRoomBase>()> make;
    // Written as room.ini under "_Locations/Puzzles/<name>/", then read back as "gamedata:"
    // options and handed to the room's LoadResources.
    const char* roomIni;
    // Sections of `Class`, `X`, `Y`, `Width` and `Height`, written as objects.ini under the
    // "language/" copy of the room's folder.
    const char* objects;
    // Written as "Inv1/<name>/items_ext.ini"; each item section names, through `Object`, a section
    // of `objects`.
    const char* items;
    // World splits this list on whitespace. Each name becomes "Images/<name>.png" plus one line of
    // that folder's "_images.list".
    const char* images = nullptr;  // picture names, each a copy of the support library's "a.png"
    // Left null, no room.txt is written; otherwise it goes under the "language/" copy of the
    // room's folder.
    const char* texts = nullptr;  // the room's texts ("room.txt"), when it has any
    // Written for every row, so a row without one still gets an empty file at that path.
    const char* roomExt = "";  // the investigation's "room_ext.ini"
};

// The laundry sort room's items, each on a box of its own: name, x, y, width, height.
struct LaundryBox {
    // Becomes an item section of the items text; the box fields below go only into the objects
    // text.
    const char* name;
    // Written as `X`, `Y`, `Width` and `Height`, in pixels.
    int x, y, w, h;
};
// The position of an entry is what ties its two halves together: entry n becomes object "o<n>" in
// one file and the item pointing at "o<n>" in the other. Both files are built from this same
// array, so they agree.
constexpr LaundryBox kLaundryBoxes[] = {
    {"#N_SWITCH_0", 0, 0, 10, 10},  {"#N_SWITCH_1", 0, 0, 10, 10},    {"#N_CNUM0", 20, 5, 2, 2},
    {"#N_CNUM1", 30, 5, 2, 2},      {"#N_ITEM0", 40, 0, 10, 10},      {"#N_NAKLADKA", 0, 80, 100, 20},
    {"#N_FNAKL", 0, 60, 100, 20},   {"#N_ERROR", 0, 0, 2, 2},         {"#N_DONE", 50, 0, 10, 10},
    {"PUZZLE_COMPLETE", 60, 0, 10, 10}, {"BIN11", 120, 60, 20, 30}, {"BIN22", 150, 60, 20, 30},
    {"BIN35", 180, 60, 20, 30},     {"NUM11", 130, 70, 2, 2},         {"NUM22", 160, 70, 2, 2},
    {"NUM35", 190, 70, 2, 2},       {"#N_NBIN22", 150, 95, 20, 5},    {"#N_BIN_CURSOR", 0, 0, 30, 40},
    {"#N_BIN_CURSOR_BACK", 0, 0, 30, 40}, {"#N_CBIN_TEXT", 15, 30, 2, 2}, {"#N_CBIN_ITEM", 15, 10, 2, 2},
    {"#N_PICKMASK", 0, 0, 100, 200},
};
// With `objects` set, each box becomes an "[o<n>]" object section; otherwise each name becomes an
// item section bound to that object. For example, the first entry gives "[o0]" at 0, 0 of 10 by
// 10, and "[#N_SWITCH_0]" with "Object = o0".
std::string laundryFile(bool objects) {
    std::string text;
    // Counts entries; the post-increment below makes the first object "o0".
    int n = 0;
    for (const LaundryBox& b : kLaundryBoxes) {
        // Uses the index only, so this object name is the same in both calls of the function.
        const std::string object = "o" + std::to_string(n++);
        if (objects) {
            text += "[" + object + "]\nClass = object\nX = " + std::to_string(b.x) + "\nY = " + std::to_string(b.y) +
                    "\nWidth = " + std::to_string(b.w) + "\nHeight = " + std::to_string(b.h) + "\n";
        } else {
            // The "[" is wrapped in std::string because adding a literal to the `const char*` name
            // would be pointer arithmetic, not concatenation.
            text += std::string("[") + b.name + "]\nObject = " + object + "\n";
        }
    }
    // One section per entry, with no separator between sections beyond each section's own trailing
    // newline.
    return text;
}
// Built during static initialisation. kRows below keeps c_str() pointers into this string and the
// next one, which works because both are defined earlier in this file and are never changed
// afterwards.
const std::string kLaundryObjects = laundryFile(true);
// The items half of the same table, read by the LaundrySortPuzzle row.
const std::string kLaundryItems = laundryFile(false);

// Items each on a box of its own: objects "<prefix>0", "<prefix>1", … of `size` pixels at `at(n)`, or
// the items naming them.
std::string boxesFile(const std::vector<std::string>& names, const char* prefix, bool objects, int size,
                      const std::function<std::pair<int, int>(int)>& at) {
    // The general form of laundryFile: the names give the items, `prefix` plus the index gives the
    // objects, and `at` places each square box.
    std::string text;
    int n = 0;
    // The names' order alone fixes the pairing of item and object, so the same vector must be
    // passed for both halves.
    for (const std::string& name : names) {
        // For example, with prefix "q" the fourth name (index 3) is bound to object "q3" in both
        // files.
        const std::string object = prefix + std::to_string(n);
        if (objects) {
            // `at` is only called when objects are written; the items text carries no positions.
            const auto [x, y] = at(n);
            text += "[" + object + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                    "\nWidth = " + std::to_string(size) + "\nHeight = " + std::to_string(size) + "\n";
        } else {
            // A name used twice would give two item sections with the same header, bound to
            // different objects.
            text += "[" + name + "]\nObject = " + object + "\n";
        }
        // Incremented in both modes, keeping the nth item and the nth object on the same index.
        ++n;
    }
    // The text is built once per call, so each caller's static pair of strings costs two passes
    // over the names.
    return text;
}

// The cadet questioning room's items (four cadets, three question lines), each on a box of its own.
std::string questionsFile(bool objects) {
    // The twelve fixed names come first; the per-cadet names are appended after them.
    std::vector<std::string> names = {"BACK", "T1S", "T1", "T2S", "T2", "T3S", "T3", "#N_RESPONSE", "#N_RTEXT",
                                      "PUZZLE_COMPLETE", "MSG_CEMETRY", "MSG_BLOODY"};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        // Cadet 0 gets two "#H_K0_<a>" names and each other cadet four, so the loop adds 14 of
        // these plus 8 cadet names, for 34 names in all.
        for (int a = 0; a < (i == 0 ? 2 : 4); ++a) names.push_back("#H_K" + n + "_" + std::to_string(a));
        names.push_back("#N_KADET" + n);
        names.push_back("#N_KADET_R" + n);
    }
    // Boxes of 10 pixels at x = 12n on the line y = 10; the last of the 34 (n = 33) sits at (396,
    // 10).
    return boxesFile(names, "q", objects, 10, [](int n) { return std::pair{12 * n, 10}; });
}
// Consumed through c_str() by the TheQuestionsGame row.
const std::string kQuestionsObjects = questionsFile(true);
// The items half, bound one to one to "q0" to "q33".
const std::string kQuestionsItems = questionsFile(false);

// The pond pairs game: a 2 x 2 grid with the farmer, two fish and the duck; every item a box of
// its own (the snake and the feathers without animation).
constexpr const char* kPondItems[] = {"CHIP", "FARMER", "FISH", "FROG", "MALLARD", "SNAKE", "FEATH", "DUCK", "DUCK1",
                                      "DUCK2", "DUCK3", "DUCK4", "DUCK5", "BOARDSLEFT1", "BOARDSLEFT2", "BOARDSLEFT3",
                                      "#N_3", "#N_2", "#N_1", "#N_START", "SPEACH_FARMER_L", "SPEACH_FARMER_R",
                                      "SPEACH_DUCK_L", "SPEACH_DUCK_R", "MSG_DUCK_DEATH", "MSG_DUCK_SAVE",
                                      "MSG_GAMERESET", "MSG_WINNER_LIGHT", "MSG_WINNER_DARK", "PUZZLE_WIN"};
// Every one of the thirty items gets the same 40 by 40 box at the origin and starts hidden. playOn
// only clicks visible items, so this room is clicked only where its own code shows items.
std::string pondFile(bool objects) {
    // Filled with one section per item in kPondItems, in array order.
    std::string text;
    // Gives objects "p0" to "p29", one per name.
    int n = 0;
    for (const char* item : kPondItems) {
        // The object name depends only on the position in kPondItems, so the two files pair up.
        const std::string object = "p" + std::to_string(n++);
        // Both arms of the conditional must be std::string, hence the explicit conversion on the
        // items side.
        text += objects ? "[" + object + "]\nClass = object\nX = 0\nY = 0\nWidth = 40\nHeight = 40\n"
                        : std::string("[") + item + "]\nObject = " + object + "\nVisible = 0\n";
    }
    // Returned by value into the static strings below.
    return text;
}
// Consumed through c_str() by the Pond row.
const std::string kPondObjects = pondFile(true);
// The items half, with every item hidden.
const std::string kPondItemsIni = pondFile(false);
// The bunks close-up's items: two bunks of two loose items each, two photos with their looks, the
// check button and the fixed items, each on a box of its own.
std::string bunksFile(bool objects) {
    // Twenty-six names, in the order that gives objects "b0" to "b25".
    const std::vector<std::string> names = {"FB", "P0", "P1", "S0", "S1", "D0", "D1", "CHECK", "#N_BTNNAKL",
                                            "VICT_ORBIN_PELLAM", "PUZZLE_COMPLETE", "K1", "X1", "G1", "L1", "A1",
                                            "B1", "W1", "U1", "K2", "X2", "G2", "A2", "B2", "W2", "U2"};
    // Boxes of 12 pixels, 14 apart on the line y = 40, so neighbours leave a 2-pixel gap; the last
    // (n = 25) is at (350, 40).
    return boxesFile(names, "b", objects, 12, [](int n) { return std::pair{14 * n, 40}; });
}
// The video-tape room's items as the demo's gallery room names them, each on a box of its own:
// twelve slot markers, the cursor pictures, the recorder, its buttons and clock, the screen, fourteen
// frames, the printer and the recorder's body.
std::string videoFile(bool objects) {
    // Twenty-eight fixed names. The two loops below bring the total to 54, giving objects "v0" to
    // "v53".
    std::vector<std::string> names = {"#N_TAPE_CH", "#N_TAPE_CV", "#N_VIDEO_TAPE", "#N_DOOR_CLOSE", "#N_DOOR_INSERT",
                                      "#N_CUR_TAPE", "#N_TAPE_INSERT", "#H_LIGHT", "#H_STREAKS", "#N_EJECT", "#N_PLAY",
                                      "#N_STOP", "#N_ZOOM", "#N_PRINT", "#N_DIG30C", "#N_DIG31C", "#N_DIG40C",
                                      "#N_DIG41C", "#N_DIG0", "#N_DIG1", "#N_DIG2", "#N_DIG3", "#N_VIDEO_BACK",
                                      "#N_TREE", "#N_PRINT_FOTO", "#N_PRINTER_NAKL", "PUZZLE_COMPLETE", "RECORDER"};
    // Adds "SLOT1" to "SLOT12", the names the Video row's "TapesPrefix = SLOT" points at.
    for (int n = 1; n <= 12; ++n) names.push_back("SLOT" + std::to_string(n));
    // Adds "#N_FRAME1" to "#N_FRAME14", one per frame of the row's "FrameCount = 14".
    for (int n = 1; n <= 14; ++n) names.push_back("#N_FRAME" + std::to_string(n));
    // Rows of twenty boxes 10 pixels wide and 10 apart, so they touch edge to edge. For example, n
    // = 45 lands at (50, 40).
    return boxesFile(names, "v", objects, 10, [](int n) { return std::pair{10 * (n % 20), 20 * (n / 20)}; });
}
// Defined before kRows, which reads its c_str(), even though bunksFile itself comes earlier.
const std::string kBunksObjects = bunksFile(true);
// The items half for the PresidioBarrack4_Bunks row.
const std::string kBunksItems = bunksFile(false);
// The commander's office of the room's tests: four switches, their on items, lamps and two devices,
// five paper bits and the panel's controls, each on a box of its own.
std::string officeFile(bool objects) {
    // Five fixed names, then twelve switch names and five paper bits: 22 in all, objects "c0" to
    // "c21".
    std::vector<std::string> names = {"ELECTRO_CONTROL", "CLOSE_ECONTROL", "ON_FUN_STOP", "DEV_1", "DEV_2"};
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        // A braced list of three strings, appended in the order switch, switch on, lamp.
        for (const std::string& name : {"SW_" + n, "SW_" + n + "_ON", "LED_" + n}) names.push_back(name);
    }
    // Adds "PAPER_BIT_0" to "PAPER_BIT_4".
    for (int k = 0; k < 5; ++k) names.push_back("PAPER_BIT_" + std::to_string(k));
    // Boxes of 10 pixels at x = 12n on y = 20; the last (n = 21) is at (252, 20).
    return boxesFile(names, "c", objects, 10, [](int n) { return std::pair{12 * n, 20}; });
}
// Consumed by the Office row, whose room_ext names the switches and devices made here.
const std::string kOfficeObjects = officeFile(true);
// The items half of the office.
const std::string kOfficeItems = officeFile(false);
// Also initialised before kRows, whose Video row points into it.
const std::string kVideoObjects = videoFile(true);
// The items half for the Video row.
const std::string kVideoItems = videoFile(false);

// The hallway's items: eight figure items for each walker, three door marks and the try-again item.
std::string hallFile(bool objects) {
    // Six fixed names, then "p0" to "p7" and "g0" to "g7", 22 in all. The p and g names are the
    // ones the Hall row's `PersBrisseAni` and `GuardAni` lists use.
    std::vector<std::string> names = {"D22", "D23", "D50", "#N_TRYAGAIN", "#N_DOOROPEN", "GOTO_ROOM22"};
    // Indices 6 to 13 of the name list.
    for (int i = 0; i < 8; ++i) names.push_back("p" + std::to_string(i));
    // Indices 14 to 21 of the name list.
    for (int i = 0; i < 8; ++i) names.push_back("g" + std::to_string(i));
    // Ten boxes to a row, 20 pixels apart: "p0" (n = 6) lands at (120, 0) and "g0" (n = 14) at
    // (80, 20).
    return boxesFile(names, "h", objects, 10, [](int n) { return std::pair{20 * (n % 10), 20 * (n / 10)}; });
}
// Consumed by the Hall row.
const std::string kHallObjects = hallFile(true);
// The items half for the Hall row.
const std::string kHallItems = hallFile(false);
// The laundry of coin dryers: three dryers with their broken looks, the lamp and spark templates,
// thirty tokens, the notice, the token, the personage's sixteen figures and its coin drop, each a
// box of its own (the path map is left out: the grid stays empty).
std::string dryerFile(bool objects) {
    // Eleven fixed names. The loops below add eight sparkle and lamp names, thirty tokens and
    // sixteen figures: 65 names, objects "d0" to "d64".
    std::vector<std::string> names = {"DRYER1", "DRYER2", "DRYER3", "DRYER1B", "DRYER2B", "DRYER3B", "#N_INSET",
                                      "#N_INSET_INFO", "#N_TOKEN", "PUZZLE_COMPLETE", "COIN"};
    // Interleaves "#H_SPARKLE<i>" and "#H_ANI_LAMP<i>" for i from 1 to 4.
    for (int i = 1; i <= 4; ++i) {
        names.push_back("#H_SPARKLE" + std::to_string(i));
        names.push_back("#H_ANI_LAMP" + std::to_string(i));
    }
    // Adds "TOKEN1" to "TOKEN30".
    for (int i = 1; i <= 30; ++i) names.push_back("TOKEN" + std::to_string(i));
    // Adds "F0" to "F15", the figures the Laundry row's `PersBrisseAni` lists.
    for (int i = 0; i < 16; ++i) names.push_back("F" + std::to_string(i));
    // Twenty boxes per row, 18 apart, starting at y = 20. For example, the last (n = 64) sits at
    // (72, 80).
    return boxesFile(names, "d", objects, 10, [](int n) { return std::pair{(n % 20) * 18, 20 + (n / 20) * 20}; });
}
// Consumed by the Laundry row.
const std::string kDryerObjects = dryerFile(true);
// The items half for the Laundry row.
const std::string kDryerItems = dryerFile(false);

// Rows fill PuzzleRow's fields in declaration order; the ones left short take the defaults. The
// input picks a row by its index here, so moving or inserting a row sends existing seeds to a
// different room, while appending one keeps them where they were.
const PuzzleRow kRows[] = {
    {"Tiles", [] { return std::make_shared<CKitPuzzle>(); },
     "[Room]\nClass = KitPuzzle\n[KitPuzzle]\nTiles = T0, T1, T2\nGhost = GHOST\n",
     "[t0]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t1]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t2]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[win]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n",
     "[T0]\nObject = t0\n[T1]\nObject = t1\n[T2]\nObject = t2\n[WINPUZZLE]\nObject = win\n"},
    {"Bowl", [] { return std::make_shared<CBowlOfBatter>(); },
     "[Room]\nClass = BowlOfBatter\n[Settings]\nBowlItems = 1\nItemsPrefix1 = I\nItemsCount1 = 3\nLifeTimeGen = 1 2\n"
     "ItemFinal = F\nItemGenCount = 2\n",
     "[b]\nClass = object\nX = 10\nY = 10\nWidth = 100\nHeight = 100\n"
     "[i1]\nClass = object\nX = 20\nY = 20\nWidth = 10\nHeight = 10\n"
     "[i2]\nClass = object\nX = 40\nY = 20\nWidth = 10\nHeight = 10\n"
     "[i3]\nClass = object\nX = 60\nY = 20\nWidth = 10\nHeight = 10\n"
     "[f]\nClass = object\nX = 50\nY = 50\nWidth = 10\nHeight = 10\n"
     "[w]\nClass = object\nX = 120\nY = 10\nWidth = 10\nHeight = 40\n",
     "[#N_TESTO]\nObject = b\n[I1]\nObject = i1\nVisible = 0\n[I2]\nObject = i2\nVisible = 0\n[I3]\nObject = i3\n"
     "Visible = 0\n[F]\nObject = f\nVisible = 0\n[#N_MESH]\nObject = w\n"},
    {"Wall", [] { return std::make_shared<CClimbIvyWall>(); },
     "[Room]\nClass = ClimbIvyWall\n[CellOptions]\nCellCount = 3\nHandPosDelta = -5 -5\nHandLEFT_Free = LF\n"
     "HandLEFT_Busy = LB\nHandRIGHT_Free = RF\nHandRIGHT_Busy = RB\n[Cell_1]\nDetector = D1\nMarkerCoord = M1\n"
     "TrueWay = 1\n[Cell_2]\nDetector = D2\nMarkerCoord = M2\nCrushItem = C2\n[Cell_3]\nDetector = D3\n"
     "MarkerCoord = M3\nTrueWay = 1\n",
     "[c2]\nClass = object\nX = 40\nY = 60\nWidth = 20\nHeight = 10\n"
     "[d1]\nClass = object\nX = 10\nY = 90\nWidth = 20\nHeight = 10\n"
     "[d2]\nClass = object\nX = 40\nY = 60\nWidth = 20\nHeight = 10\n"
     "[d3]\nClass = object\nX = 20\nY = 30\nWidth = 20\nHeight = 10\n"
     "[m1]\nClass = object\nX = 20\nY = 95\nWidth = 2\nHeight = 2\n"
     "[m2]\nClass = object\nX = 50\nY = 65\nWidth = 2\nHeight = 2\n"
     "[m3]\nClass = object\nX = 30\nY = 35\nWidth = 2\nHeight = 2\n"
     "[lf]\nClass = object\nX = 100\nY = 100\nWidth = 10\nHeight = 10\n"
     "[lb]\nClass = object\nX = 100\nY = 100\nWidth = 10\nHeight = 10\n"
     "[rf]\nClass = object\nX = 110\nY = 100\nWidth = 10\nHeight = 10\n"
     "[rb]\nClass = object\nX = 110\nY = 100\nWidth = 10\nHeight = 10\n"
     "[done]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 10\n",
     "[C2]\nObject = c2\n[D1]\nObject = d1\n[D2]\nObject = d2\n[D3]\nObject = d3\n[M1]\nObject = m1\n[M2]\nObject = m2\n"
     "[M3]\nObject = m3\n[LF]\nObject = lf\nVisible = 0\n[LB]\nObject = lb\nVisible = 0\n[RF]\nObject = rf\n"
     "Visible = 0\n[RB]\nObject = rb\nVisible = 0\n[PUZZLE_COMPLETE]\nObject = done\nVisible = 0\n"},
    {"Recipe", [] { return std::make_shared<CoffeeStain>(); },
     "[Room]\nClass = CoffeeStain\n[OPTIONS]\nmix = A, SUGAR, 7UP\nsound = sa, sb, sc\nfallspeed = 40\n"
     "[Pair]\nA = PA\nSUGAR = PS\n7UP = PC\n",
     "[a]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[sugar]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[can]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[end]\nClass = object\nX = 70\nY = 200\nWidth = 20\nHeight = 20\n"
     "[bowl]\nClass = object\nX = 100\nY = 100\nWidth = 40\nHeight = 40\n"
     "[quarter]\nClass = object\nX = 150\nY = 10\nWidth = 10\nHeight = 10\n"
     "[done]\nClass = object\nX = 100\nY = 60\nWidth = 20\nHeight = 20\n",
     "[A]\nObject = a\nIsQuestItem = Cursor\n[SUGAR]\nObject = sugar\nIsQuestItem = Cursor\n"
     "[7UP]\nObject = can\nIsQuestItem = Cursor\nVisible = 0\n[END_7UP_MOVE]\nObject = end\n"
     "[BOWL]\nObject = bowl\nMagicStars = 1\n[QUARTER]\nObject = quarter\nIsQuestItem = Cursor\n"
     "[PADONE]\nObject = done\nVisible = 0\n"},
    {"Table", [] { return std::make_shared<CoffeeStainTable>(); },
     "[Room]\nClass = CoffeeStainTable\n[OPTIONS]\nstaincount = 3\ndabtowel = 2\ndabstain = 4\nwinitem = WIN\n",
     "[s1]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[s2]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[dry]\nClass = object\nX = 10\nY = 100\nWidth = 30\nHeight = 20\n"
     "[wet2]\nClass = object\nX = 10\nY = 100\nWidth = 30\nHeight = 20\n"
     "[bowl]\nClass = object\nX = 100\nY = 100\nWidth = 40\nHeight = 40\n"
     "[win]\nClass = object\nX = 200\nY = 10\nWidth = 20\nHeight = 20\n",
     "[STAIN1]\nObject = s1\n[STAIN2]\nObject = s2\n[TOWEL_DRY]\nObject = dry\nIsQuestItem = Cursor\n"
     "[TOWEL_WET2]\nObject = wet2\nIsQuestItem = Cursor\nVisible = 0\n[BOWL]\nObject = bowl\n"
     "[WIN]\nObject = win\nVisible = 0\n"},
    // A 4 x 3 board: a letter, the centre block, a long letter, a parcel and two more letters.
    {"Slider", [] { return std::make_shared<LetterBoxSlider>(); },
     "[Room]\nClass = LetterBoxSlider\n[OPTIONS]\ncol = 4\nrow = 3\nprefix = LB_\nspeed = 1\nitemNotMove = LB_12\n"
     "winfreespace = 1\n[WinSolution]\n12 = 32\n24 = 34\n",
     "[box]\nClass = object\nX = 5\nY = 5\nWidth = 90\nHeight = 90\n"
     "[boxh]\nClass = object\nX = 205\nY = 5\nWidth = 190\nHeight = 90\n"
     "[boxv]\nClass = object\nX = 5\nY = 105\nWidth = 90\nHeight = 190\n"
     "[centre]\nClass = object\nX = 105\nY = 5\nWidth = 90\nHeight = 90\n"
     "[m11]\nClass = object\nX = 5\nY = 5\nWidth = 9\nHeight = 9\n"
     "[m12]\nClass = object\nX = 105\nY = 5\nWidth = 9\nHeight = 9\n"
     "[m13h]\nClass = object\nX = 205\nY = 5\nWidth = 9\nHeight = 9\n"
     "[m21v]\nClass = object\nX = 5\nY = 105\nWidth = 9\nHeight = 9\n"
     "[m24]\nClass = object\nX = 305\nY = 105\nWidth = 9\nHeight = 9\n"
     "[m33]\nClass = object\nX = 205\nY = 205\nWidth = 9\nHeight = 9\n",
     "[BOX]\nObject = box\n[BOXH]\nObject = boxh\n[BOXV]\nObject = boxv\n[LB_12]\nObject = centre\n"
     "[11]\nObject = m11\n[12]\nObject = m12\n[13H]\nObject = m13h\n[21V]\nObject = m21v\n[24]\nObject = m24\n"
     "[33]\nObject = m33\n"},
    {"LaundrySortPuzzle", [] { return std::make_shared<CLaundrySortPuzzle>(); },
     "[Room]\nClass = LaundrySortPuzzle\n[LaundrySortPuzzleSettings]\nBinPrefix = BIN\nBinNumberPrefix = NUM\n"
     "NumbersPrefix = n\nItemsPrefix = k\nItemsCount = 2\nClipRect = 0 0 100 100\nStartItemSpeed = 50\n"
     "FinalItemSpeed = 90\nBins = 11, 22, 35\nFontSize = 1\n",
     kLaundryObjects.c_str(), kLaundryItems.c_str(), "n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 k0 k1 #N_NAKLADKA #N_FNAKL #N_ERROR #N_NBIN22"},
    {"Morse", [] { return std::make_shared<MorseCode>(); },
     "[Room]\nClass = MorseCode\n[OPTIONS]\nwinitem = WIN\n[MORSE]\nstring = MSG\nstringAnswer = ANS\n"
     "prefLetter = L\nprefCode = C\n[PENCIL]\nzoom = 1.5\ndrag = 6\nclik = 6\n"
     "[TAP]\ntimed = 0.01\ntimeu = 0.02\ntimem = 0.03\n[TALK]\ntimetalk = 0.05\ntimepause = 0.05\n",
     "[BOOK]\nClass = object\nX = 200\nY = 0\nWidth = 200\nHeight = 150\n"
     "[COL1UP]\nClass = object\nX = 210\nY = 10\nWidth = 1\nHeight = 1\n"
     "[COL1DOWN]\nClass = object\nX = 300\nY = 140\nWidth = 1\nHeight = 1\n"
     "[DOT]\nClass = object\nX = 0\nY = 0\nWidth = 4\nHeight = 4\n"
     "[DASHE]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 4\n"
     "[PENCIL_PLACE]\nClass = object\nX = 10\nY = 250\nWidth = 40\nHeight = 40\n"
     "[PENCIL_LAY]\nClass = object\nX = 20\nY = 200\nWidth = 20\nHeight = 20\n"
     "[PENCIL_UP]\nClass = object\nX = 60\nY = 230\nWidth = 10\nHeight = 30\n"
     "[BALLOON_SHE]\nClass = object\nX = 100\nY = 150\nWidth = 30\nHeight = 10\n"
     "[BALLOON_HE]\nClass = object\nX = 150\nY = 150\nWidth = 30\nHeight = 10\n"
     "[WIN]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 10\n"
     "[QUESTION_START]\nClass = object\nX = 10\nY = 100\nWidth = 1\nHeight = 1\n"
     "[QUESTION_END]\nClass = object\nX = 190\nY = 100\nWidth = 1\nHeight = 1\n",
     "[BOOK]\nObject = BOOK\nVisible = 0\n[COL1UP]\nObject = COL1UP\n[COL1DOWN]\nObject = COL1DOWN\n"
     "[DOT]\nObject = DOT\nVisible = 0\n[DASHE]\nObject = DASHE\nVisible = 0\n[PENCIL_PLACE]\nObject = PENCIL_PLACE\n"
     "[PENCIL_LAY]\nObject = PENCIL_LAY\n[PENCIL_UP]\nObject = PENCIL_UP\nVisible = 0\n"
     "[BALLOON_SHE]\nObject = BALLOON_SHE\nVisible = 0\n[BALLOON_HE]\nObject = BALLOON_HE\nVisible = 0\n"
     "[WIN]\nObject = WIN\nVisible = 0\n[QUESTION_START]\nObject = QUESTION_START\n"
     "[QUESTION_END]\nObject = QUESTION_END\n",
     nullptr, "MSG \"SET\"\nANS \"TEA\"\nL1 \"A\"\nC1 \".-\"\nL2 \"B\"\nC2 \"-...\"\nL3 \"E\"\nC3 \".\"\n"
     "L4 \"S\"\nC4 \"...\"\nL5 \"T\"\nC5 \"-\"\n"},
    {"FlowerNameMatch", [] { return std::make_shared<FlowerNameMatch>(); },
     "[Room]\nClass = FlowerNameMatch\n[Settings]\n[Sounds]\nWinSound = win\n",
     "[rose]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[grave]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[vase]\nClass = object\nX = 40\nY = 40\nWidth = 20\nHeight = 20\n"
     "[cell]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n",
     "[ROSE]\nObject = rose\nIsQuestItem = Cursor\n[GRAVE_ROSE]\nObject = grave\n"
     "[ROSE_VASE]\nObject = vase\nVisible = 0\n[#H_CELL_PHONE]\nObject = cell\nVisible = 0\n"},
    {"FixingIntercom", [] { return std::make_shared<CFixingIntercom>(); }, "[Room]\nClass = FixingIntercom\n",
     "[s1]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[s2]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[led]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[ready]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n",
     "[SCREW_1]\nObject = s1\nGroup = SCREWS\n[SCREW_2]\nObject = s2\nGroup = SCREWS\n[LED]\nObject = led\n"
     "[SHOW_MSG_READY]\nObject = ready\nVisible = 0\n"},
    {"AtticPuzzle", [] { return std::make_shared<cAtticPuzzle>(); }, "[Room]\nClass = AtticPuzzle\n",
     "[ball]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[target]\nClass = object\nX = 40\nY = 10\nWidth = 40\nHeight = 30\n"
     "[done]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n",
     "[BALL]\nObject = ball\nIsQuestItem = Cursor\n[TARGET]\nObject = target\n[COMPLETE]\nObject = done\nVisible = 0\n"},
    {"Cipher", [] { return std::make_shared<Decipher>(); },
     "[Room]\nClass = Decipher\n[OPTIONS]\nwinitem = WIN\nrand = 1 2 2\n[TEXT]\nfontStart = none\nfontDone = none\n"
     "prefLetter = L\nprefCode = C\ncolorStart = FF000000\ncolorDone = FF000000\n",
     "[notebook]\nClass = object\nX = 10\nY = 10\nWidth = 200\nHeight = 80\n"
     "[key]\nClass = object\nX = 10\nY = 100\nWidth = 30\nHeight = 20\n"
     "[plain]\nClass = object\nX = 10\nY = 150\nWidth = 40\nHeight = 20\n"
     "[t1]\nClass = object\nX = 100\nY = 200\nWidth = 20\nHeight = 20\n"
     "[t2]\nClass = object\nX = 130\nY = 200\nWidth = 20\nHeight = 20\n"
     "[win]\nClass = object\nX = 200\nY = 200\nWidth = 20\nHeight = 20\n",
     "[NOTEBOOK]\nObject = notebook\n[KEY]\nObject = key\n[PLAINTEXT]\nObject = plain\n[LETTER1]\nObject = t1\n"
     "[LETTER2]\nObject = t2\n[WIN]\nObject = win\n",
     nullptr, "L1 \"a\"\nC1 \"1\"\nL2 \"b\"\nC2 \"2\"\nL3 \"c\"\nC3 \"3\"\nLETTER_TEXT \"12\\n3\"\n"},
    // Lockers N1 to N3 (N2 wins), two cadets with their marks, the bubble and the arrows.
    {"Lockers", [] { return std::make_shared<CLockerNumber>(); }, "[Room]\nClass = LockerNumber\n",
     "[n1]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[n2]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[n3]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[c]\nClass = object\nX = 20\nY = 100\nWidth = 10\nHeight = 30\n"
     "[s]\nClass = object\nX = 20\nY = 135\nWidth = 10\nHeight = 5\n"
     "[b]\nClass = object\nX = 10\nY = 200\nWidth = 80\nHeight = 30\n"
     "[a]\nClass = object\nX = 0\nY = 0\nWidth = 30\nHeight = 20\n",
     "[N1]\nObject = n1\n[N2]\nObject = n2\n[N3]\nObject = n3\n[N2_N]\nObject = n2\nVisible = 0\n"
     "[N2_OPEN]\nObject = n2\nVisible = 0\n[C1]\nObject = c\n[C2]\nObject = c\n[S1]\nObject = s\nVisible = 0\n"
     "[S2]\nObject = s\nVisible = 0\n[#N_SAYCADETS]\nObject = b\nVisible = 0\n[TEXTCADETS]\nObject = b\n"
     "Visible = 0\n[HINT_LEFT]\nObject = a\nVisible = 0\n[HINT_RIGHT]\nObject = a\nVisible = 0\n",
     nullptr, nullptr, "[SOLUTIONS]\nNameSol = N\nFirstNumSol = 1\nLastNumSol = 3\nWinNameSol = N2\n[CADETS]\nNameCadet = C\n"
     "NameSCadet = S\nNameQCadet = Q\nCountCadet = 2\nShowTime = 0.05\nSpeed = 50\n"},
    // Two cards on the table, one with a before rule handing out a clue.
    {"CaseT", [] { return std::make_shared<CMakeCaseTarrow>(); }, "[Room]\nClass = MakeCaseTarrow\n",
     "[o0]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o1]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o2]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o3]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o4]\nClass = object\nX = 130\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o5]\nClass = object\nX = 160\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o6]\nClass = object\nX = 190\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o7]\nClass = object\nX = 220\nY = 10\nWidth = 20\nHeight = 20\n",
     "[#N_TABLE]\nObject = o0\n"
     "[NOTE]\nObject = o1\nVisible = 0\n"
     "[MSG]\nObject = o2\nVisible = 0\n"
     "[EV_NOTE]\nObject = o3\nIsQuestItem = Inventory\nVisible = 0\n"
     "[EV_MSG]\nObject = o4\nIsQuestItem = Inventory\nVisible = 0\n"
     "[NOTE_DLG_B]\nObject = o5\nIsQuestItem = Inventory\nVisible = 0\n"
     "[CLUE]\nObject = o6\nIsQuestItem = Inventory\nVisible = 0\n"
     "[WINPUZZLE]\nObject = o7\nVisible = 0\n",
     nullptr, nullptr, "[RoomItems]\nItems = NOTE, MSG\n[EqualItems]\nNOTE = CaseT:EV_NOTE\nMSG = CaseT:EV_MSG\n[NOTE]\nBefore = MSG\nAfter = NONE\nEvidence = CLUE\n"},
    // Two cards on the table, nothing handed out.
    {"CaseS", [] { return std::make_shared<CMakeCaseSheriff>(); }, "[Room]\nClass = MakeCaseSheriff\n",
     "[o0]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o1]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o2]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o3]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o4]\nClass = object\nX = 130\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o5]\nClass = object\nX = 160\nY = 10\nWidth = 20\nHeight = 20\n",
     "[#N_TABLE]\nObject = o0\n"
     "[REPORT]\nObject = o1\nVisible = 0\n"
     "[PHOTO]\nObject = o2\nVisible = 0\n"
     "[EV_REPORT]\nObject = o3\nIsQuestItem = Inventory\nVisible = 0\n"
     "[EV_PHOTO]\nObject = o4\nIsQuestItem = Inventory\nVisible = 0\n"
     "[WINPUZZLE]\nObject = o5\nVisible = 0\n",
     nullptr, nullptr, "[RoomItems]\nItems = REPORT, PHOTO\n[EqualItems]\nREPORT = CaseS:EV_REPORT\nPHOTO = CaseS:EV_PHOTO\n"},
    // Three names (no texts: all three read as one empty name), their marks, the rewards.
    {"Names", [] { return std::make_shared<CSelectNames>(); }, "[Room]\nClass = SelectNames\n",
     "[o0]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o1]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o2]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o3]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o4]\nClass = object\nX = 130\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o5]\nClass = object\nX = 160\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o6]\nClass = object\nX = 190\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o7]\nClass = object\nX = 220\nY = 10\nWidth = 20\nHeight = 20\n"
     "[o8]\nClass = object\nX = 10\nY = 40\nWidth = 20\nHeight = 20\n"
     "[o9]\nClass = object\nX = 40\nY = 40\nWidth = 20\nHeight = 20\n"
     "[o10]\nClass = object\nX = 70\nY = 40\nWidth = 20\nHeight = 20\n",
     "[NAME1]\nObject = o0\n"
     "[NAME2]\nObject = o1\n"
     "[NAME3]\nObject = o2\n"
     "[MARK1]\nObject = o3\nVisible = 0\n"
     "[MARK2]\nObject = o4\nVisible = 0\n"
     "[MARK3]\nObject = o5\nVisible = 0\n"
     "[SELNAME1]\nObject = o6\nIsQuestItem = Inventory\nVisible = 0\n"
     "[SELNAME2]\nObject = o7\nIsQuestItem = Inventory\nVisible = 0\n"
     "[SELNAME3]\nObject = o8\nIsQuestItem = Inventory\nVisible = 0\n"
     "[SELNAME4]\nObject = o9\nIsQuestItem = Inventory\nVisible = 0\n"
     "[WINPUZZLE]\nObject = o10\nVisible = 0\n",
     nullptr, nullptr, "[MAIN]\nNames = 3\nKeyName = NAME_2\nWomen = NAME2\n"},
    // Three panels beside the plate, two tools and the wrench, the hole, the tray and the win item.
    {"SecretDrawer", [] { return std::make_shared<SecretDrawer>(); },
     "[Room]\nClass = SecretDrawer\n[OPTIONS]\ndownspeed = 50\ncountros = 3\ncounttools = 2\nwinitem = WIN\n"
     "itemForTool = TRAY\n[SOUND]\n",
     "[plate]\nClass = object\nX = 100\nY = 100\nWidth = 20\nHeight = 20\n"
     "[r1]\nClass = object\nX = 130\nY = 100\nWidth = 20\nHeight = 20\n"
     "[r2]\nClass = object\nX = 160\nY = 100\nWidth = 20\nHeight = 20\n"
     "[r3]\nClass = object\nX = 190\nY = 100\nWidth = 20\nHeight = 20\n"
     "[hole]\nClass = object\nX = 190\nY = 100\nWidth = 20\nHeight = 20\n"
     "[t1]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 10\n"
     "[t2]\nClass = object\nX = 10\nY = 30\nWidth = 20\nHeight = 10\n"
     "[w]\nClass = object\nX = 10\nY = 50\nWidth = 20\nHeight = 10\n"
     "[tray]\nClass = object\nX = 10\nY = 150\nWidth = 60\nHeight = 30\n"
     "[end]\nClass = object\nX = 100\nY = 80\nWidth = 5\nHeight = 5\n"
     "[win]\nClass = object\nX = 100\nY = 100\nWidth = 110\nHeight = 20\n",
     "[FINGER_HOLE]\nObject = plate\n[ROS1]\nObject = r1\n[ROS2]\nObject = r2\n[ROS3]\nObject = r3\n"
     "[HOLE]\nObject = hole\n[TOOL1]\nObject = t1\nIsQuestItem = Cursor\n[TOOL2]\nObject = t2\nIsQuestItem = Cursor\n"
     "[WRENCH]\nObject = w\nIsQuestItem = Cursor\n[TRAY]\nObject = tray\n[SEARCH_END]\nObject = end\nVisible = 0\n"
     "[WIN]\nObject = win\nVisible = 0\n"},
    {"TheQuestionsGame", [] { return std::make_shared<CTheQuestionsGame>(); },
     "[Room]\nClass = TheQuestionsGame\n[Settings]\nCadetsCount = 4\nWaitAfterRequest = 0.5\n[Cadet0]\n[Cadet1]\n"
     "[Cadet2]\n[Cadet3]\n[Dialog]\nEmptyStr = E\nTextItem1 = T1\nTextItem2 = T2\nTextItem3 = T3\nDialogBack = BACK\n"
     "Questions = 5\nStartQuestionList = 1, 2, 3, 4\n[Question1]\nQ = Q1\nR = R1\nReaction = 0\nAddQ =\n"
     "[Question2]\nQ = Q2\nR = R2\nReaction = 1\nAddQ = 5\n[Question3]\nQ = Q3\nR = R3\nReaction = 2\nAddQ =\n"
     "[Question4]\nQ = Q4\nR = R4\nReaction = 3\nAddQ =\n[Question5]\nQ = Q5\nR = R5\nReaction = 3\nAddQ =\n",
     kQuestionsObjects.c_str(), kQuestionsItems.c_str()},
    {"MorseAnagram", [] { return std::make_shared<MorseQuestionAnagram>(); },
     "[Room]\nClass = MorseQuestionAnagram\n[OPTIONS]\nwinitem = WIN\ntimefly = 0.1\nrand = 1 2 3\n"
     "[MORSE]\nstring = Q\nprefLetter = L\nprefCode = C\n",
     "[BOOK]\nClass = object\nX = 200\nY = 100\nWidth = 190\nHeight = 190\n"
     "[COL1UP]\nClass = object\nX = 210\nY = 110\nWidth = 1\nHeight = 1\n"
     "[COL1DOWN]\nClass = object\nX = 380\nY = 280\nWidth = 1\nHeight = 1\n"
     "[DOT]\nClass = object\nX = 0\nY = 0\nWidth = 4\nHeight = 4\n"
     "[DASHE]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 4\n"
     "[WIN]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 10\n"
     "[t1]\nClass = strline\nImage = card\nX = 20\nY = 40\n"
     "[t2]\nClass = strline\nImage = card\nX = 300\nY = 10\n"
     "[t3]\nClass = strline\nImage = card\nX = 300\nY = 10\n",
     "[BOOK]\nObject = BOOK\nVisible = 0\n[COL1UP]\nObject = COL1UP\n[COL1DOWN]\nObject = COL1DOWN\n"
     "[DOT]\nObject = DOT\nVisible = 0\n[DASHE]\nObject = DASHE\nVisible = 0\n[WIN]\nObject = WIN\nVisible = 0\n"
     "[LET1]\nObject = t1\nVisible = 0\n[LET2]\nObject = t2\nVisible = 0\n[LET3]\nObject = t3\nVisible = 0\n",
     "card", "Q \"SEA TS\"\nL1 \"A\"\nC1 \".-\"\nL2 \"E\"\nC2 \".\"\nL3 \"S\"\nC3 \"...\"\nL4 \"T\"\nC4 \"-\"\n"},
    // Two names on the first two line markers (short names keep the records small): a heading and a
    // name missing both its letters; the tray and the completion plate.
    {"HB", [] { return std::make_shared<CHonorsBoard>(); }, "[Room]\nClass = HonorsBoard\n",
     "[card]\nClass = strline\nImage = card\nX = 0\nY = 0\n"
     "[tray]\nClass = object\nX = 40\nY = 250\nWidth = 200\nHeight = 20\n"
     "[l1]\nClass = object\nX = 20\nY = 60\nWidth = 1\nHeight = 1\n"
     "[l2]\nClass = object\nX = 20\nY = 100\nWidth = 1\nHeight = 1\n"
     "[win]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 10\n",
     "[CARD]\nObject = card\nVisible = 0\n[#N_DIP]\nObject = tray\n[LINE_1]\nObject = l1\n[LINE_2]\nObject = l2\n"
     "[WINPUZZLE]\nObject = win\nVisible = 0\n",
     "card", "A \"X\"\nB \"YZ\"\nB_M \"__\"\n", "[OPTION]\nSpeedFall = 100\nSpeedHint = 100\n[SECTION_1]\nText = A, B\n"},
    // The baskets, the red cross and plain boxes for the balls' items (their animations end at once).
    {"Balls", [] { return std::make_shared<SortBalls>(); },
     "[Room]\nClass = SortBalls\n[Settings]\nTimeForThinking = 0.05\nBallCountIfBloodyNotKeep = 1\nCountBalls = 3\n"
     "[Sounds]\nWinSound = win\n",
     "[l]\nClass = object\nX = 10\nY = 100\nWidth = 40\nHeight = 40\n"
     "[u]\nClass = object\nX = 100\nY = 10\nWidth = 40\nHeight = 40\n"
     "[r]\nClass = object\nX = 190\nY = 100\nWidth = 40\nHeight = 40\n"
     "[d]\nClass = object\nX = 100\nY = 190\nWidth = 40\nHeight = 40\n"
     "[x]\nClass = object\nX = 100\nY = 100\nWidth = 20\nHeight = 20\n"
     "[b]\nClass = object\nX = 105\nY = 105\nWidth = 10\nHeight = 10\n",
     "[LEFT]\nObject = l\n[UP]\nObject = u\n[RIGHT]\nObject = r\n[DOWN]\nObject = d\n[RED_CROSS]\nObject = x\nVisible = 0\n"
     "[#H_BASKET_BALL_APPEAR]\nObject = b\nVisible = 0\n[#H_BASKET_BALL_TO_NET]\nObject = b\nVisible = 0\n"
     "[#H_SOCCER_BALL_APPEAR]\nObject = b\nVisible = 0\n[#H_SOCCER_BALL_TO_NET]\nObject = b\nVisible = 0\n"
     "[#H_FOOTBALL_BALL_APPEAR]\nObject = b\nVisible = 0\n[#H_FOOTBALL_BALL_TO_NET]\nObject = b\nVisible = 0\n"
     "[#H_BLOODY_BALL_APPEAR]\nObject = b\nVisible = 0\n[#H_BLOODY_BALL_TO_NET]\nObject = b\nVisible = 0\n"},
    {"Trunk", [] { return std::make_shared<CUnlockingTrunk>(); }, "[Room]\nClass = UnlockingTrunk\n",
     "[lock]\nClass = object\nX = 100\nY = 100\nWidth = 40\nHeight = 30\n"
     "[c]\nClass = object\nX = 50\nY = 150\nWidth = 150\nHeight = 60\n",
     "[LOCK]\nObject = lock\n[#N_OBJECTS]\nObject = c\nVisible = 0\n"},
    {"Pond", [] { return std::make_shared<CBlueBombardier>(); }, "[Room]\nClass = BlueBombardier\n",
     kPondObjects.c_str(), kPondItemsIni.c_str(), nullptr, nullptr,
     "[MAIN]\nChips = FARMER, FISH, FROG, MALLARD\nFarmer = FARMER\nDuck = MALLARD\n[MAP]\nWidth = 2\nHeight = 2\n"
     "[RENDER]\nStartX = 20\nStartY = 20\nOffsetX = 10\nOffsetY = 10\n[ANIMCHIP]\nDelta = 4\n[SNAKE]\nPause = 1\n"
     "[FARMER]\nCount = 1\n[FISH]\nCount = 2\n[MALLARD]\nCount = 1\n"},
    {"Shredder", [] { return std::make_shared<ShredderSwap>(); },
     "[Room]\nClass = ShredderSwap\n[OPTIONS]\ncount = 3\nprefix = S\nwinitem = WIN\nspeed = 50\ndspeed = 5\n"
     "[ScreenInventaryPair]\nS1 = I1\nS2 = I2\nS3 = I3\n",
     "[s1]\nClass = object\nX = 40\nY = 40\nWidth = 20\nHeight = 60\n"
     "[s2]\nClass = object\nX = 60\nY = 40\nWidth = 20\nHeight = 60\n"
     "[s3]\nClass = object\nX = 80\nY = 40\nWidth = 20\nHeight = 60\n"
     "[WIN]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 10\n",
     "[S1]\nObject = s1\n[S2]\nObject = s2\n[S3]\nObject = s3\n[WIN]\nObject = WIN\nVisible = 0\n"},
    {"PickingLock", [] { return std::make_shared<CPickingLock>(); }, "[Room]\nClass = PickingLock\n",
     "[w]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n", "[#N_LOCK_WINDOW]\nObject = w\n", nullptr,
     "HINT_TEXT \"Pins.\"\n"},
    {"PresidioBarrack4", [] { return std::make_shared<CPresidioBarrack4>(); },
     "[Room]\nClass = PresidioBarrack4\n[Settings]\nBunkItems = B1, B2\n",
     "[b1]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n[b2]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n",
     "[B1]\nObject = b1\nMagicStars = 1\n[B2]\nObject = b2\nMagicStars = 1\n"},
    {"PresidioBarrack4_Bunks", [] { return std::make_shared<CPresidioBarrack4_Bunks>(); },
     "[Room]\nClass = PresidioBarrack4_Bunks\n[Settings]\nBunksCount = 2\nFotoBack = FB\nFotoItems = P0, P1\n"
     "FotoItemsSelect = S0, S1\nFotoItemsDone = D0, D1\nButtonItems = CHECK\n[Schemas]\n0 = A1\n1 = B2\n"
     "[Bunk1]\nBack = K1\nText = X1\nPillowUp = U1\nPillowDown = W1\nGlobalLight = G1\nLight = L1\nItems = A1, B1\n"
     "[Bunk2]\nBack = K2\nText = X2\nPillowUp = U2\nPillowDown = W2\nGlobalLight = G2\nItems = A2, B2\n"
     "MenuOffset = 30 0\n",
     kBunksObjects.c_str(), kBunksItems.c_str(), "arrow node"},
    // A runner and two web spiders (the template and its copy) in the first generation, a runner in
    // the second; runners are plain boxes (no frames), no sounds.
    {"SpiderSpray", [] { return std::make_shared<SpiderSpray>(); },
     "[Room]\nClass = SpiderSpray\n[SettingsSpiders]\nSpiders = 2\nSpidersWeb = 2\nSpeedOfSpidersOnWebUp = 40\n"
     "SpeedOfSpidersOnWebDown = 50\n[SpidersGeneration1]\nSpiders = 1\nSpidersWeb = 2\n[SpidersGeneration2]\n"
     "Spiders = 2\nSpidersWeb = 0\n[SettingsSpray]\nDRadiusSpray = 1\nSpraySpeedUpKoef = 1\n[Sounds]\nWinSound = none\n",
     "[r11]\nClass = object\nX = 10\nY = 150\nWidth = 20\nHeight = 20\n"
     "[r21]\nClass = object\nX = 60\nY = 150\nWidth = 20\nHeight = 20\n"
     "[w11]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n"
     "[p11]\nClass = object\nX = 105\nY = 5\nWidth = 2\nHeight = 2\n"
     "[p12]\nClass = object\nX = 135\nY = 5\nWidth = 2\nHeight = 2\n"
     "[sw11]\nClass = object\nX = 100\nY = 20\nWidth = 2\nHeight = 2\n"
     "[can]\nClass = object\nX = 10\nY = 250\nWidth = 20\nHeight = 30\n"
     "[place]\nClass = object\nX = 0\nY = 240\nWidth = 40\nHeight = 50\n"
     "[book]\nClass = object\nX = 200\nY = 250\nWidth = 20\nHeight = 20\n"
     "[web]\nClass = object\nX = 0\nY = 0\nWidth = 50\nHeight = 20\n",
     "[#H_SPIDER11]\nObject = r11\nVisible = 0\n[#H_SPIDER21]\nObject = r21\nVisible = 0\n"
     "[#H_SPIDERONWEB11]\nObject = w11\nVisible = 0\n[P1_1]\nObject = p11\n[P1_2]\nObject = p12\n"
     "[SW1_1]\nObject = sw11\nVisible = 0\n[PLACE_SPRAY_BIG]\nObject = place\n[SPRAY_BIG]\nObject = can\n"
     "IsQuestItem = Cursor\n[MORSE_BOOK]\nObject = book\n[PAYTINA]\nObject = web\n"},
    {"Office", [] { return std::make_shared<CCommanderOffice>(); }, "[Room]\nClass = CommanderOffice\n",
     kOfficeObjects.c_str(), kOfficeItems.c_str(), nullptr, nullptr,
     "[ElectroPanel]\nSwithersCount = 4\nCloseEControlItem = CLOSE_ECONTROL\n[DevicesControl]\nSW_1 = DEV_1\n"
     "SW_2 = DEV_2\n[ElectroLogic]\nSW_1 = SW_2\nSW_3 = SW_4, SW_3, SW_1\n"},
    // A table of two rows of two tiles, the four boxes, the terminal, the projector, two films in two
    // batches with their final reports.
    {"Microfiche", [] { return std::make_shared<Microfiche>(); },
     "[Room]\nClass = Microfiche\n[Options]\nanswerscount = 2\ntrueanswerscount1 = 2\ntrueanswerscount2 = 1\n"
     "winitem = WIN\n[Table]\npreffix = T\nrows = 2\ncols = 2\n[Search]\nsearchCount = 2\nfindReports1 = 1\n"
     "findReports2 = 1\n[Proector]\nreports = 2\nfinalReport1 = R1\nwindata1 = Y1\nwinItem1 = F1\n"
     "finalReport2 = R2\nwindata2 = Y2\nwinItem2 = F2\n",
     "[t11]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t12]\nClass = object\nX = 30\nY = 10\nWidth = 20\nHeight = 20\n"
     "[t21]\nClass = object\nX = 10\nY = 30\nWidth = 20\nHeight = 20\n"
     "[t22]\nClass = object\nX = 30\nY = 30\nWidth = 20\nHeight = 20\n"
     "[e1]\nClass = text\nX = 100\nY = 10\nWidth = 80\nHeight = 10\n"
     "[e2]\nClass = text\nX = 100\nY = 25\nWidth = 80\nHeight = 10\n"
     "[e3]\nClass = text\nX = 100\nY = 40\nWidth = 80\nHeight = 10\n"
     "[e4]\nClass = text\nX = 100\nY = 55\nWidth = 80\nHeight = 10\n"
     "[res]\nClass = text\nX = 100\nY = 70\nWidth = 80\nHeight = 30\n"
     "[sub]\nClass = object\nX = 190\nY = 10\nWidth = 20\nHeight = 10\n"
     "[pro]\nClass = object\nX = 10\nY = 120\nWidth = 30\nHeight = 20\n"
     "[tar]\nClass = object\nX = 50\nY = 110\nWidth = 40\nHeight = 30\n"
     "[fig]\nClass = object\nX = 40\nY = 120\nWidth = 10\nHeight = 10\n"
     "[year]\nClass = text\nX = 50\nY = 100\nWidth = 40\nHeight = 10\n"
     "[f1]\nClass = object\nX = 120\nY = 120\nWidth = 20\nHeight = 30\n"
     "[f2]\nClass = object\nX = 150\nY = 120\nWidth = 20\nHeight = 30\n"
     "[r]\nClass = object\nX = 200\nY = 120\nWidth = 20\nHeight = 20\n",
     "[T11]\nObject = t11\n[T12]\nObject = t12\n[T21]\nObject = t21\n[T22]\nObject = t22\n"
     "[EDITBOX1]\nObject = e1\n[EDITBOX2]\nObject = e2\n[EDITBOX3]\nObject = e3\n[EDITBOX4]\nObject = e4\n"
     "[RESULTS]\nObject = res\n[BTN_SUBMIT]\nObject = sub\nVisible = 0\n[PROECTOR]\nObject = pro\n"
     "[TARGET]\nObject = tar\nVisible = 0\n[FIGURE_OPEN]\nObject = fig\nVisible = 0\n[YEAR_NAME]\nObject = year\n"
     "[Y1]\nObject = fig\nVisible = 0\n[Y2]\nObject = fig\nVisible = 0\n"
     "[F1]\nObject = f1\nVisible = 0\nIsQuestItem = Cursor\n[F2]\nObject = f2\nVisible = 0\nIsQuestItem = Cursor\n"
     "[F1_Z]\nObject = f1\nVisible = 0\n[R1]\nObject = r\nVisible = 0\n[R2]\nObject = r\nVisible = 0\n"
     "[WIN]\nObject = r\nVisible = 0\n",
     nullptr, "ANSWER1 \"A\"\nANSWER2 \"B\"\nTRUE_ANSWER1 \"X\"\nTRUE_ANSWER2 \"Y\"\nTRUE_ANSWER3 \"Z\"\n"},
    // Three pieces (the third under its zero-padded name), their inventory twins in the room itself
    // and the completion plate.
    {"Jigsaw", [] { return std::make_shared<JigsawBluePaper>(); },
     "[Room]\nClass = JigsawBluePaper\n[OPTIONS]\ncount = 3\nmPiecesToLock = 1\nprefix = P\n"
     "[ScreenInventaryPair]\nP1 = I1\nP2 = I2\nP03 = I3\n",
     "[p1]\nClass = object\nX = 10\nY = 10\nWidth = 40\nHeight = 40\n"
     "[p2]\nClass = object\nX = 50\nY = 10\nWidth = 40\nHeight = 40\n"
     "[p3]\nClass = object\nX = 90\nY = 10\nWidth = 40\nHeight = 40\n"
     "[i]\nClass = object\nX = 10\nY = 200\nWidth = 10\nHeight = 10\n"
     "[win]\nClass = object\nX = 0\nY = 100\nWidth = 10\nHeight = 10\n",
     "[P1]\nObject = p1\n[P2]\nObject = p2\n[P03]\nObject = p3\n[I1]\nObject = i\nIsQuestItem = Inventory\n"
     "[I2]\nObject = i\nIsQuestItem = Inventory\n[I3]\nObject = i\nIsQuestItem = Inventory\n"
     "[ASSEMBLE_COMPLETE]\nObject = win\nVisible = 0\n"},
    // The gallery room's counts: ten tapes on twelve slots (three lying in one group), fourteen
    // frames, so that its saves (the seeds) load; the save's names and dates come back from the
    // block whatever the generator draws.
    {"Video", [] { return std::make_shared<CVideoPuzzle>(); },
     "[Room]\nClass = VideoPuzzle\n[TapeSettings]\nTapeCount = 10\nSlotCount = 12\n"
     "MonthsLetter = M M M M M M M M M M M M\nMonthsNames = M M M M M M M M M M M M\nTimePrefix = M, M\n"
     "TapesH = 1 2 3\nTimeStamp = S\nNameTemplate = L\nTapesPrefix = SLOT\nTapeInsertRect = 0 0 50 50\n"
     "FrameCount = 14\nFrameBest = 5\nTapesHGroups = 1\nTapesHG1 = 1, 2, 3\n",
     kVideoObjects.c_str(), kVideoItems.c_str(),
     "#N_TAPE_CH #N_TAPE_CV #N_PRINT_FOTO #N_PRINTER_NAKL #n_num0 #n_num1 #n_num7",
     "M \"m\"\nS \"%s %d, %d %d:\"\nL \"%s %d '%d %s\"\n"},
    // Two shelves of two bottles in two colours, the pipette and its forms, the dish, the display,
    // the progress bar and the stage items.
    {"Lab", [] { return std::make_shared<CBloodTyping>(); },
     "[Room]\nClass = BloodTyping\n[Settings]\nGenNumberMin = 10\nGenNumberMax = 20\nBottleView = 2\n"
     "BottleDropZone = 150 60 60 60\nPipDropZone = 150 60 60 60\nLeftInflate = 5\nTotalCombo = 2\n"
     "TotalCombo2Part = 1\nStringID1 = S1\nStringID2 = S2\n[SHELF1]\nBottles = 2\nRect = 0 10 100 30\nMove = 1\n"
     "Speed = 10\n[SHELF2]\nBottles = 2\nRect = 0 50 100 30\nSpeed = 5\n[NAME1]\nString = L\n"
     "[ColorSet]\nCount = 2\n0 = FFFF0000\n1 = FF00FF00\n",
     "[b1]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 20\n"
     "[b2]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 20\n"
     "[p]\nClass = object\nX = 220\nY = 10\nWidth = 5\nHeight = 20\n"
     "[d]\nClass = object\nX = 220\nY = 200\nWidth = 30\nHeight = 10\n"
     "[bar]\nClass = object\nX = 260\nY = 10\nWidth = 10\nHeight = 100\n"
     "[t]\nClass = strline\nImage = card\nX = 10\nY = 250\n"
     "[s]\nClass = object\nX = 0\nY = 0\nWidth = 1\nHeight = 1\n",
     "[BOTTLE1]\nObject = b1\nVisible = 0\n[BOTTLE2]\nObject = b2\nVisible = 0\n"
     "[PIPETKA]\nObject = p\nIsQuestItem = Cursor\n[PIPETKA_CUR]\nObject = p\nVisible = 0\n"
     "[PIPETKA_CUR_FULL]\nObject = p\nVisible = 0\n[#N_PIPETKA_FILL]\nObject = p\nVisible = 0\n"
     "[#N_PIP_DROP]\nObject = p\n[PETRA]\nObject = d\n[#H_CENTRIFUGA_TEXT]\nObject = t\n"
     "[CENTRIFUGA_PROGRESS]\nObject = bar\n[#N_GLASS]\nObject = d\n[#N_SHELF1_SCR]\nObject = bar\n"
     "[START_STAGE2]\nObject = s\nVisible = 0\n[FINISH_STAGE1]\nObject = s\nVisible = 0\n"
     "[FINISH_STAGE2]\nObject = s\nVisible = 0\n",
     "card", "L \"A\"\nS1 \"%d drops of %s\"\nS2 \"%d drop of %s\"\n"},
    // A hallway without a path map: three doors, a guard route of two waypoints and both walkers.
    {"Hall", [] { return std::make_shared<CDormHallway>(); },
     "[Room]\nClass = DormHallway\n[DoorInfo]\nPrefix = D\nItems = 22, 23, 50\nSize = 8 8\n[GuardRoute]\n"
     "WayPoints = 2\nWP0 = 1 1\nWS0 = 1\nWP1 = 3 3\nWS1 = 0\n[Units]\nPersStartPos = 1 1\nPersZoom = 1\n"
     "GuardZoom = 1\nPersBrisseAni = p0, p1, p2, p3, p4, p5, p6, p7\nGuardAni = g0, g1, g2, g3, g4, g5, g6, g7\n"
     "GuardDalvorAni = g0, g1\nDalvorWP = 1, 0\nGuardStartWPDay = 0\n",
     kHallObjects.c_str(), kHallItems.c_str()},
    // One letter with its mask and two points on the 6 x 5 canvas of the background, the marker and
    // the eraser among the room's items, the broken and the entire name.
    {"Name", [] { return std::make_shared<CRestoreName>(); },
     "[Room]\nClass = RestoreName\n[RestoreName]\nMarkerItem = M\nEraserItem = E\nMarkerDrawTexture = brush\n"
     "EraserDrawTexture = brush\nMarkerColor = FF102030\nMarkerSaturation = 5\nExtPixelsOnCheckMask = 1\n"
     "SkipAlphaInMaskCheck = 40\nBrokenItem = B\nEntireItem = W\n",
     "[l]\nClass = image\nImage = mask\nX = 0\nY = 0\n[lm]\nClass = image\nImage = mask\nX = 0\nY = 0\n"
     "[p]\nClass = object\nX = 1\nY = 1\nWidth = 1\nHeight = 1\n[t]\nClass = object\nX = 3\nY = 3\nWidth = 1\nHeight = 1\n"
     "[b]\nClass = object\nX = 0\nY = 0\nWidth = 6\nHeight = 5\n[w]\nClass = object\nX = 0\nY = 0\nWidth = 6\nHeight = 5\n"
     "[m]\nClass = object\nX = 5\nY = 0\nWidth = 1\nHeight = 1\n[e]\nClass = object\nX = 5\nY = 1\nWidth = 1\nHeight = 1\n",
     "[LET_0]\nObject = l\n[LET_0_MASK]\nObject = lm\n[LET_0_PT_0]\nObject = p\n[LET_0_PT_1]\nObject = t\n"
     "[B]\nObject = b\n[W]\nObject = w\nVisible = 0\n[M]\nObject = m\nIsQuestItem = Inventory\n"
     "[E]\nObject = e\nIsQuestItem = Inventory\n",
     "background brush mask"},
    // The laundry: three dryers on a 20 x 15 grid of 20-pixel cells, the personage's figures.
    {"Laundry", [] { return std::make_shared<CDryer>(); },
     "[Room]\nClass = Dryer\n[Path]\nMapSize = 20 15\nCellSize = 20\n[DryersSettings]\nItemsPrefix = DRYER\n"
     "LampOffset = 30 5\nPSOffset = 0 10\nTime_FullOn = 1 1\nTime_Cool = 0.5 0.5\nPercentBlink = 0.5\nItemsID = 1 2 3\n"
     "[DryersPathfindPos]\nPos0 = 3 4\nPos1 = 9 4\nPos2 = 15 4\n[Units]\nPersStartPos = 9 10\nPersZoom = 1\n"
     "PersSpeed = 400\nBrisseDropCoinAni = COIN\nPersBrisseAni = F0, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, "
     "F13, F14, F15\n",
     kDryerObjects.c_str(), kDryerItems.c_str()},
    // The ivy wall: no block of its own (bytes after the base record are not its to take), two leaves
    // of the hidden-object group, the pipe's key and the items the completion shows.
    {"IvyWall", [] { return std::make_shared<CIvyWall>(); }, "[Room]\nClass = IvyWall\n",
     "[l1]\nClass = object\nX = 10\nY = 10\nWidth = 20\nHeight = 20\n"
     "[l2]\nClass = object\nX = 40\nY = 10\nWidth = 20\nHeight = 20\n"
     "[all]\nClass = object\nX = 70\nY = 10\nWidth = 20\nHeight = 20\n"
     "[pipe]\nClass = object\nX = 100\nY = 10\nWidth = 20\nHeight = 20\n",
     "[LEAF1]\nObject = l1\nISpyGroup = LEAFS\nGroup = LEAFS\n[LEAF2]\nObject = l2\nISpyGroup = LEAFS\nGroup = LEAFS\n"
     "[LEAFS_ALL]\nObject = all\nVisible = 0\n[PUZZLE_COMPLITE]\nObject = all\nVisible = 0\n"
     "[PIPE]\nObject = pipe\nIsQuestItem = Cursor\n",
     nullptr, nullptr, "[PIPE]\nPipeName = PIPE\n"},
};
// With the thirty-seven rows above, a first byte of 40 picks row 3 ("Recipe") with variant 1, and
// 255 picks row 33 ("Hall") with variant 6.
constexpr std::size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// Built once, as the static in testOne. All file writing, resource loading and AfterLoadInit
// therefore happen on the first input only, and later inputs reuse the same room objects.
struct World {
    // The steps run in a fixed order: "language" is set up in init, graphics before the GUI and
    // pictures, all files before any room loads, and all rooms registered before loading runs.
    World() {
        // Called with "language" here, before any file goes under that folder.
        fuzz::init({"language"});
        // Must precede the GUI server and the resource manager, which both build on the graphics
        // device.
        fuzz::initGraphics();
        // Built around the `mouse` member. That member is constructed before this body runs and
        // lives as long as World, and frame() writes its cursor and buttons.
        input = std::make_unique<aInputServer>(mouse);
        // Called with `false`, after graphics and input are up and before the resource manager is
        // created.
        fuzz::initSound(false);
        // Called here for its effect only, ahead of the resource manager; the returned image
        // manager is not kept.
        fuzz::pictures();
        // Its image manager is the one the GUI server below is given; its queued loading tasks are
        // driven once every room has asked for its resources.
        hub = std::make_unique<CResManager>();
        // Needs the resource manager's image manager, which is why the manager is created first.
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), nullptr);
        // First pass: every row's files are written before any room reads them.
        for (const PuzzleRow& row : kRows) {
            // The room's folder relative to the written tree, for example
            // "_Locations/Puzzles/Tiles/".
            const std::string data = std::string("_Locations/Puzzles/") + row.name + "/";
            fuzz::putFile(data + "room.ini", row.roomIni);
            // Always empty: the rows' items live in items_ext.ini under "Inv1" instead.
            fuzz::putFile(data + "items.ini", "");
            // The objects go under the "language/" copy of the folder, which LoadResources reaches
            // through its "language:" path below.
            fuzz::putFile(std::string("language/") + data + "objects.ini", row.objects);
            // Both "_ext" files go under "Inv1/<name>/", the folder passed to LoadResources as
            // "gamedata:Inv1/<name>/".
            fuzz::putFile(std::string("Inv1/") + row.name + "/items_ext.ini", row.items);
            // Written for every row; a row without room_ext gets an empty file.
            fuzz::putFile(std::string("Inv1/") + row.name + "/room_ext.ini", row.roomExt);
            // Only rows with texts get a room.txt.
            if (row.texts != nullptr) fuzz::putFile(std::string("language/") + data + "room.txt", row.texts);
            // Rows without pictures skip the rest, so no "Images" folder or list is made for them.
            if (row.images == nullptr) continue;
            // Read again for each row that has pictures. If the file cannot be opened, the stream
            // yields nothing and every picture is written empty.
            std::ifstream png(fuzz::home() + "Images/a.png", std::ios::binary);
            // The whole file as bytes, copied into each picture below.
            const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
            std::string list;
            std::istringstream names(row.images);
            // Splits on whitespace. For example, "background brush mask" writes three pictures and
            // three list lines.
            for (std::string name; names >> name;) {
                fuzz::putFile(data + "Images/" + name + ".png", bytes);
                // One list line per picture, in the order the names appear.
                list += name + ".png 8888 8888\n";
            }
            // Written after the loop, so the list holds every picture of the row.
            fuzz::putFile(data + "Images/_images.list", list);
        }
        // Second pass: it only starts once every row's files exist.
        for (const PuzzleRow& row : kRows) {
            // A new room of the row's class. The shared pointer is stored in the manager, which
            // keeps the room alive after this loop.
            std::shared_ptr<CRoomBase> room = row.make();
            // Attached before it is stored and before its resources load, with null for the other
            // two arguments.
            room->AttachToManager(&rooms, nullptr, nullptr);
            rooms.GetRooms()[row.name] = room;
            const std::string data = std::string("gamedata:_Locations/Puzzles/") + row.name + "/";
            // The room.ini written above, read back through the "gamedata:" path.
            const aOptionsFile ini((data + "room.ini").c_str());
            // Passes the row's name, "Inv1", and the room's data, ext and language folders, each
            // matching where the first pass wrote the files.
            room->LoadResources(row.name, "Inv1", data, std::string("gamedata:Inv1/") + row.name + "/",
                                std::string("language:_Locations/Puzzles/") + row.name + "/", ini);
        }
        // Starts the tasks queued by the LoadResources calls above.
        hub->StartLoading();
        // At most 10000 steps, so a task that never finishes cannot stall the first input for
        // ever.
        for (int i = 0; i < 10000 && !hub->IsDone(); ++i) hub->LoadStep();
        // Drops whatever is still queued after the cap, so no later frame can step it.
        hub->ClearTasks();
        // Runs only once loading has been stepped, for every row, in table order.
        for (const PuzzleRow& row : kRows) rooms.GetRoom(row.name)->AfterLoadInit(nullptr, nullptr);
        // Clears to 0 for the renders that testOne and playOn make.
        fuzz::graphics()->setClearColor(0);
        // Messages from set-up are erased, so refused() does not read them as a failed load on the
        // first input.
        fuzz::clearLog();
    }
    // One frame with the mouse at (x, y), the left button down or up.
    void frame(CRoomBase& room, int x, int y, bool down, float dt) {
        // The cursor and button go to the fake source first; update() reads them, so FrameMove
        // sees this frame's state.
        mouse.cursorX = x;
        mouse.cursorY = y;
        // A pressed button is written as 0x80 and a released one as 0, into slot 0 (the left
        // button).
        mouse.next.buttons[0] = down ? 0x80 : 0;
        // Must come after the writes above and before FrameMove, or the room would see the
        // previous frame's mouse.
        input->update();
        // One frame of `dt` seconds; a `dt` of zero lets the press and release register without
        // moving time on.
        room.FrameMove(dt, false);
    }

    // Must be declared before `input`, which is built around it.
    FakeInputSource mouse;
    // Created in the constructor body, after graphics are up.
    std::unique_ptr<aInputServer> input;
    // Owns the loading queue all rooms share.
    std::unique_ptr<CResManager> hub;
    // Kept alive for as long as the rooms that were loaded while it existed.
    std::unique_ptr<GUI::Server> gui;
    // Holds every room by name, from the constructor until the end of the process.
    CRoomsManager rooms;
};

// Whether the room refused what it was given: the reader failed, or the room said so in the log.
bool refused(const aPayloadReader& in) {
    // The log holds only what was written since the caller's last clearLog, which each caller does
    // right before LoadSelf.
    const std::string& log = fuzz::log();
    // Either message counts wherever it appears in the log, even when the reader itself stayed ok.
    return !in.ok() || log.find("bad save block") != std::string::npos ||
           log.find("damaged record") != std::string::npos;
}

// Plays an accepted block on: two clicks on visible items (which ones the variant picks), each
// pressed and let go, then frames enough for a fade, a fall or a message to end.
void playOn(World& world, CRoomBase& room, unsigned variant) {
    // One point per visible item: the centre of its object box, shifted by the room's position.
    // For example, a box at (40, 10) of 20 by 20 in a room at (0, 0) gives (50, 20).
    std::vector<std::pair<int, int>> points;
    // The points are gathered once, before any click, so an item shown or hidden by the first
    // click does not change which point the second click uses.
    for (const auto& item : room.GetItemManager().GetItems()) {
        // Null and hidden items are skipped. With none visible, `points` stays empty, no click is
        // made, and only the idle frames run.
        if (item == nullptr || !item->IsVisible()) continue;
        const aRect r = GetItemObjectRect(item.get());
        // The room's position is added to the item's box to get a screen point.
        const aVector2 at = room.GetPos();
        // The room position is cut to whole pixels before the box offset and half its size are
        // added.
        points.emplace_back(static_cast<int>(at.x) + r.x + r.width / 2, static_cast<int>(at.y) + r.y + r.height / 2);
    }
    // At most two clicks; the empty check also keeps the modulo below from dividing by zero.
    for (unsigned k = 0; k < 2 && !points.empty(); ++k) {
        // The index is (variant × 7 + k × 3) modulo the point count. For example, variant 2 over
        // five points clicks point 4 and then point 2. With one point, both clicks land on it.
        const auto [x, y] = points[(variant * 7 + k * 3) % points.size()];
        // Press with a 0.04-second frame.
        world.frame(room, x, y, true, 0.04f);
        // Release in a zero-time frame at the same spot.
        world.frame(room, x, y, false, 0.0f);
        // Ten more frames of 0.04 seconds with the button up, so 0.4 seconds pass before the next
        // click.
        for (int f = 0; f < 10; ++f) world.frame(room, x, y, false, 0.04f);
    }
    // A hundred idle frames of 0.1 seconds, ten simulated seconds in all, with the cursor at (0,
    // 0) and no button down.
    for (int f = 0; f < 100; ++f) world.frame(room, 0, 0, false, 0.1f);
}

}  // namespace

// Each input is taken as a pick byte followed by a room block: it is loaded behind the room's base
// record, framed, drawn and saved. Only when the load was accepted is it played on and required to
// load back from its own save.
int fuzz::testOne(const uint8_t* data, std::size_t size) {
    // Built on the first call only; its constructor does all the file and resource set-up.
    static World world;
    fuzz::Bytes input(data, size);
    // The pick byte: the remainder selects the row and the quotient the click variant.
    const uint8_t pick = input.byte();
    const PuzzleRow& row = kRows[pick % kRowCount];
    const unsigned variant = pick / kRowCount;
    // Every row was registered by World under its name, so this lookup finds the row's room.
    CRoomBase& room = *world.rooms.GetRoom(row.name);
    // Reset and Enter before the base record is taken, so that record describes a freshly entered
    // room rather than the previous input's play.
    room.Reset();
    room.Enter(nullptr);

    // The base record as the room stands, then the block of the input.
    SaveLoadSystem system;
    // Holds the base record and then the input's block, in one buffer.
    aPayloadWriter record;
    // The qualified call skips any override in the room's class and writes only the CRoomBase
    // part. The input's bytes that follow then stand where the class's own block would be.
    room.CRoomBase::SaveSelf(system, record);
    // Everything after the pick byte, possibly empty; an empty rest means the room's own block is
    // missing.
    const std::string_view block = input.rest();
    // Appended after the base record.
    record.writeBytes(block.data(), block.size());
    // position() is the number of bytes written, so the reader sees exactly the record plus the
    // block.
    aPayloadReader in(record.data(), record.position());
    // Cleared so that refused() judges only this load's messages.
    fuzz::clearLog();
    // This call is not qualified, so the room's full load runs: it reads the base part first and
    // then its own block from the input's bytes.
    room.LoadSelf(system, in);
    // Decided right after the load, before frames add more log messages.
    const bool accepted = !refused(in);

    // The three frames and their renders run even for a refused block, so a half-loaded state is
    // still moved and drawn.
    aGraphServer* g = fuzz::graphics();
    g->beginScene();
    for (int i = 0; i < 3; ++i) {
        room.FrameMove(0.04f, false);
        // Each frame is rendered within the one scene opened above.
        room.Render();
    }
    g->endScene();
    aPayloadWriter out;
    // Saved whether or not the load was accepted; `out` is only written, never read.
    room.SaveSelf(system, out);
    // A refused block is neither played on nor checked for its own save.
    if (accepted) {
        // Two clicks and ten idle seconds on the loaded state, with `variant` choosing the items.
        playOn(world, room, variant);
        // A single render after play, in a scene of its own.
        g->beginScene();
        room.Render();
        g->endScene();
        // What the room saves now must load into it again as a new start would.
        aPayloadWriter again;
        // The state after play, saved with the room's full save, base part included.
        room.SaveSelf(system, again);
        // The same Reset and Enter as at the start, so the save is loaded into a room as a new
        // start would leave it.
        room.Reset();
        room.Enter(nullptr);
        // Cleared so refused() reads only the messages of the next load.
        fuzz::clearLog();
        // Reads back exactly the bytes just saved.
        aPayloadReader back(again.data(), again.position());
        // The full load again, now with the room's own save in place of the input's block.
        room.LoadSelf(system, back);
        // A refusal here ends the process, so the input is kept as a crash; the log is printed to
        // stderr first.
        if (refused(back)) {
            std::fprintf(stderr, "Room '%s' refuses its own save after an accepted block:\n%s\n", row.name,
                         fuzz::log().c_str());
            std::abort();
        }
    }
    // Cleared before returning, whether or not the block was accepted, so messages from this input
    // are not left for the next one.
    fuzz::clearLog();
    return 0;
}
