// The lines of a playthrough's log that a world fails on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playthrough_driver.h"

namespace {

using namespace playthrough;

// The lines the worlds fail on: a text looked up and not found, or found empty, in a room's group or
// none, less the ones a test takes out on purpose (by "<group>:<id>", or by the id in any group); no
// other line.
TEST(PlaythroughLog, TheMissingTextLinesAreTheLookUpsThatFailed) {
    const std::string log =
        "1:00:00.000\taLocaleServer. String [ShelfCU:MSG_NOCOFECUP] not found\n"
        "1:00:00.010\taLocaleServer. String [menu_title] not found\n"
        "1:00:00.020\tCSpyMain::ContinuePlay(). Investigation 'Demo' not found!\n"
        "1:00:00.030\taLocaleServer. String [Hall:hall_enter] not found\n"
        "1:00:00.040\taLocaleServer. String [Study:MSG_BELL] is empty";
    struct Row {
        std::vector<std::string> allowed;
        std::vector<std::string> missing;  // the ids of the lines left
    };
    const Row rows[] = {
        {{}, {"ShelfCU:MSG_NOCOFECUP", "[menu_title]", "Hall:hall_enter", "Study:MSG_BELL] is empty"}},
        {{"ShelfCU:MSG_NOCOFECUP", "MSG_BELL"}, {"[menu_title]", "Hall:hall_enter"}},
        {{"hall_enter", "menu_title"}, {"ShelfCU:MSG_NOCOFECUP", "Study:MSG_BELL"}},
        {{"Hall:MSG_NOCOFECUP", "NOCOFECUP", "Hall:MSG_BELL"},
         {"ShelfCU:MSG_NOCOFECUP", "[menu_title]", "Hall:hall_enter", "Study:MSG_BELL"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.allowed));
        const std::vector<std::string> lines = missingTextLines(log, row.allowed);
        ASSERT_EQ(lines.size(), row.missing.size()) << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(row.missing[i]), std::string::npos);
    }
}

}  // namespace
