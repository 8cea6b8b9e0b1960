// The demo with some of its files saved with a UTF-8 signature before their first line, as some
// editors save them, played through the program's own input as a player plays.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

void markFile(const std::string& path) {
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" << text;
}

}  // namespace

// The study's item settings (the key, first in them, is the quest item the story starts with), its
// pictures' list, its texts, the detective's task script there and the menus' layout, each saved
// with the mark: the study plays as ever. The key is found and identified, the bell rung, the key
// used on the hall's door, and the hall greets the player; nothing of a file was refused.
TEST(MarkedFiles, TheStudyPlaysWithItsFilesSavedWithASignature) {
    PlaythroughWorld world;
    for (const char* file : {"GameData/_Investigations/Demo/Study/items_ext.ini",
                             "GameData/_Investigations/Demo/Study/Detective.ai",
                             "GameData/_Locations/Rooms/Study/Images/_images.list",
                             "GameData/Language/English/_Locations/Rooms/Study/room.txt",
                             "GameData/Language/English/GUI/index.agui"}) {
        markFile(world.home() + file);
        if (HasFatalFailure()) return;
    }
    PlaythroughDriver run(world);
    upToTheHall(run);
    if (HasFatalFailure()) return printLogTail(world);
    keepScreen(run, "marked_files_hall");
    EXPECT_EQ(toUtf8(widgetText(run, "Message/text")), "The hall is dark and full of things.");
    EXPECT_FALSE(logged(world, "Incorrect file")) << "a file's first line refused";
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
}
