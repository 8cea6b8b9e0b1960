// The study's key given values its objects.ini section must not hold, all at once: a position off
// the canvas on both axes, a zoom of 0 and a colour that is none. Each is told in one line and
// replaced by its default, and the story's first find is still found by play: the intro played, the
// key clicked where it shows and picked.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(ItemValuesPlay, TheStudyKeyGivenValuesOfNoUseIsStillFound) {
    PlaythroughWorld world;
    const std::string path = world.home() + "GameData/Language/English/_Locations/Rooms/Study/objects.ini";
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string shipped = "[key]\nClass=image\nImage=key\nX=120\nY=660\n";
    const std::size_t at = text.find(shipped);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, shipped.size(), "[key]\nClass=image\nImage=key\nX=99999\nY=-5000\nZoomX=0\nColor=zz\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    PlaythroughDriver run(world);
    startANewGame(run);
    if (HasFatalFailure()) return printLogTail(world);
    playTheIntro(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(takeTheStudyKey(run)) << shownItems(run);
    const std::string head = "Room 'Study', file 'objects.ini' [key]: ";
    for (const char* told : {"X '99999' ", "Y '-5000' ", "ZoomX '0' ", "Color 'zz' "}) {
        EXPECT_EQ(countOf(world.log(), head + told), 1) << told;
    }
    EXPECT_EQ(countOf(world.log(), head), 4);
}
