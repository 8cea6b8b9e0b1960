// The demo lint itself: every options-format file of the demo keeps the format's traps out, and
// on a copy of the demo with one mistake of each kind seeded, the lint names each one (file, key
// and value) in its report. A mistake that needs both personages' scripts to go wrong is seeded in
// both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo_lint.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using demolint::Problems;

// Runs the format-trap check on the committed demo itself, which must give an empty report.
// Comparing against an empty Problems prints every problem line on failure. The file count guards
// against a pass that read almost nothing: a wrong folder would give zero files and zero problems.
TEST(DemoLint, EveryOptionsFileKeepsTheFormatsTraps) {
    int files = 0;
    EXPECT_EQ(demolint::formatTraps(demolint::committedDemo(), &files), Problems{});
    // "Game.ini", the splash settings, the tips, the credits, the fonts, the rooms, the
    // investigation and its scripts, the picture lists.
    EXPECT_GT(files, 60);
}

// Seeds every mistake into a private copy of the demo and runs the whole lint once over that copy.
// Each seed then needs at least one report line that contains all three of its named parts.
TEST(DemoLint, NamesEachSeededMistake) {
    TempDir dir;
    const std::string demo = dir.folder() + "demo/";
    // The copy sits in a temporary folder, so the committed demo is never edited. Seed paths are
    // appended straight onto `demo`, which is why it ends in '/'.
    fs::copy(demolint::committedDemo(), demo, fs::copy_options::recursive);

    // One seeded mistake: the text `from` in `file` is replaced by `to`, and `named` holds what
    // the lint must print about it.
    struct Seed {
        const char* kind;
        const char* file;  // below the demo folder
        const char* from;  // the text replaced (its first occurrence)
        const char* to;
        // All three parts must appear in one line. An empty part matches any line, because
        // find("") returns 0, so the two tool seeds in effect check only two parts.
        const char* named[3];  // what the lint's line must name
    };
    // Seeds are applied in order, and several share a file. Each `from` is searched in the text as
    // earlier seeds left it, so an earlier replacement must not swallow a later seed's text. An
    // empty `to` deletes the matched lines outright, as for the WRENCH sections.
    const Seed seeds[] = {
        {"a value with a trailing blank",
         "GameData/tips.ini",
         "[inv_cards]\nTimesPerLevel=1\n",
         "[inv_cards]\nTimesPerLevel=1 \n",
         {"GameData/tips.ini:11", "TimesPerLevel", "ends in a blank"}},
        {"a comment after a value", "Game.ini", "VSync=1\n", "VSync=1 ; on\n", {"Game.ini:3", "VSync", "';'"}},
        {"a list entry with a blank",
         "GameData/_Investigations/Demo/_investigation.ini",
         "PersonagesList=Detective,Quenna",
         "PersonagesList=Detective, Quenna",
         {"GameData/_Investigations/Demo/_investigation.ini:9", "PersonagesList='Detective, Quenna'", "holds a blank"}},
        {"a missing text",
         "GameData/Language/English/_Investigations/Demo/investigation.txt",
         "efi_photo \"",
         "efi_foto \"",
         {"GameData/_Investigations/Demo/_events.ini", "[EventForItem] TextId='efi_photo'", "no such text"}},
        {"a missing widget in the layout",
         "GameData/Language/English/GUI/index.agui",
         "statictext LevelNumber\n",
         "statictext LevelNumbr\n",
         {"log of the program's start", "CDialogBase::Init()", "'LevelNumber' not found"}},
        {"a layout picture not in its list",
         "GameData/Language/English/GUI/index.agui",
         "NormalImage panel_bg:GamePanel",
         "NormalImage panel_bq:GamePanel",
         {"log of the program's start", "image", "panel_bq"}},
        {"a missing required event key",
         "GameData/_Investigations/Demo/_events.ini",
         "Location=Hall\nAfterEvents=CoinsSpent",
         "AfterEvents=CoinsSpent",
         {"log of the investigation's loading", "not found required key 'Location'", "'SearchFinish'"}},
        {"an event sound not in its list",
         "GameData/_Investigations/Demo/_events.ini",
         "Sound=chime\n",
         "Sound=chimes\n",
         {"GameData/_Investigations/Demo/_events.ini", "[SetTaskCompleted] Sound='chimes'", "no such sound"}},
        {"a door to no room",
         "GameData/_Investigations/Demo/Study/items_ext.ini",
         "UseRoom=Hall\n",
         "UseRoom=Cellar\n",
         {"GameData/_Investigations/Demo/Study/items_ext.ini", "[HallDoor] UseRoom='Cellar'", "no such room"}},
        {"a thing carried into a room that never reaches the inventory (the detective)",
         "GameData/_Investigations/Demo/PuzzleGallery/Detective.ai",
         "[MARKER]\nUseTo=RestoreName:ENTIRE_NAME\n",
         "[MARKER]\nUseTo=NONE\n",
         {"PuzzleGallery/: [MARKER]", "the room RestoreName", "never reaches the inventory"}},
        {"the same thing (Quenna)",
         "GameData/_Investigations/Demo/PuzzleGallery/Quenna.ai",
         "[MARKER]\nUseTo=RestoreName:ENTIRE_NAME\n",
         "[MARKER]\nUseTo=NONE\n",
         {"PuzzleGallery/: [MARKER]", "the room RestoreName", "never reaches the inventory"}},
        {"a thing a room's code takes back, picked and gone (the detective)",
         "GameData/_Investigations/Demo/PuzzleGallery/Detective.ai",
         "[#N_SPOTS_DIAGRAM]\nUseTo=ClimbIvyWall:PUZZLE_COMPLETE\n",
         "[#N_SPOTS_DIAGRAM]\nUseTo=NONE\n",
         {"[#N_SPOTS_DIAGRAM]", "Rooms/Puzzles/ClimbIvyWall.cpp", "never reaches the inventory"}},
        {"the same thing (Quenna)",
         "GameData/_Investigations/Demo/PuzzleGallery/Quenna.ai",
         "[#N_SPOTS_DIAGRAM]\nUseTo=ClimbIvyWall:PUZZLE_COMPLETE\n",
         "[#N_SPOTS_DIAGRAM]\nUseTo=NONE\n",
         {"[#N_SPOTS_DIAGRAM]", "Rooms/Puzzles/ClimbIvyWall.cpp", "never reaches the inventory"}},
        {"a tool nobody may pick (the detective)",
         "GameData/_Investigations/Demo/SecretDrawer/Detective.ai",
         "[WRENCH]\nUseTo=SecretDrawer:OPEN_DRAWER\n",
         "",
         {"SecretDrawer/: [WRENCH]", "no personage's script lets the player pick", ""}},
        {"the same tool (Quenna)",
         "GameData/_Investigations/Demo/SecretDrawer/Quenna.ai",
         "[WRENCH]\nUseTo=SecretDrawer:OPEN_DRAWER\n",
         "",
         {"SecretDrawer/: [WRENCH]", "no personage's script lets the player pick", ""}},
        {"a close-up entrance nobody may use",
         "GameData/_Investigations/Demo/Hall/Detective.ai",
         "[ShelfZoom]\nUseTo=ONESELF\n",
         "[ShelfZoom]\nUseTo=NONE\n",
         {"GameData/_Investigations/Demo/Hall/", "[ShelfZoom]", "UseTo=ONESELF"}},
    };
    for (const Seed& seed : seeds) {
        const std::string path = demo + seed.file;
        std::string text = demolint::readText(path);
        // Only the first occurrence is replaced, so `from` includes enough context (the section
        // header and newline) to hit the intended entry.
        const std::size_t at = text.find(seed.from);
        // A seed whose text is absent ends the test here. A seed that changed nothing would
        // otherwise make the later check meaningless. readText's "" for an unreadable file also
        // lands here.
        ASSERT_NE(at, std::string::npos) << seed.kind << ": '" << seed.from << "' not in " << seed.file;
        text.replace(at, std::string(seed.from).size(), seed.to);
        // Binary mode writes the text back byte for byte, so the file's line endings stay as they
        // were read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // A single lint run covers all seeds together, so each seed's line has to be told apart among
    // the other seeds' problems.
    const Problems report = demolint::lintAll(demo);
    for (const Seed& seed : seeds) {
        bool named = false;
        for (const std::string& line : report) {
            bool all = true;
            // `all` stays true only when every part is found in this same line. Parts scattered
            // over different lines do not count as naming the mistake.
            for (const char* part : seed.named) all = all && line.find(part) != std::string::npos;
            named = named || all;
        }
        // The whole report is printed, so a line that was reworded or never produced can be
        // located.
        EXPECT_TRUE(named) << seed.kind << " is not named in:\n" << ::testing::PrintToString(report);
    }
}

}  // namespace
