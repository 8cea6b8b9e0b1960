#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CPersonage.h"
#include "gallery_by_hand.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "screen_reading.h"
#include "gui_static_text.h"
#include "util/a_locale_server.h"
#include "util/a_options_file.h"

namespace {

using namespace playthrough;

constexpr std::size_t kGalleryRooms = 38;
// How far a pixel of a text may lie from the text's colour on each of red, green and blue.
constexpr int kInkTolerance = 40;

// The rooms ZENTHA_HAND_ROOMS names (comma separated), to play a few while working on them; all
// without it.
bool chosen(const char* room) {
    const char* list = std::getenv("ZENTHA_HAND_ROOMS");
    if (list == nullptr || *list == '\0') return true;
    std::stringstream names(list);
    for (std::string name; std::getline(names, name, ',');) {
        if (name == room) return true;
    }
    return false;
}

// The room's task as its data gives it: the id the personage's script names under "RoomTask", its
// text in the room's texts. Empty when either is missing.
std::u16string taskInTheData(const CRoomBase& room, const std::string& personage) {
    aOptionsFile script((room.GetInvestigationRoomFolder() + personage + ".ai").c_str());
    const std::string id = script.selectSection("ROOM") ? script.getKeyDef("RoomTask", "") : "";
    if (id.empty()) return {};
    // A table of its own; the game's stays the one every text is looked up in.
    aLocaleServer* const game = g_localeServer;
    std::u16string task;
    {
        aLocaleServer texts;
        texts.loadFile((room.GetLocalisedFolder() + "room.txt").c_str());
        if (const std::u16string* text = texts.findString(id.c_str())) task = *text;
    }
    g_localeServer = game;
    return task;
}

// The heading at the top of the notepad, as the player reads it on entering: the room's task, its
// widget and every one above it shown, lying on the screen inside the notepad, and its words drawn
// (the heading's ink colour in the picture read back over its box).
::testing::AssertionResult headingReadsTheTask(PlaythroughDriver& run) {
    const CRoomBase* room = run.currentRoom();
    const CPersonage* personage = currentPersonage(run);
    if (room == nullptr || personage == nullptr) return ::testing::AssertionFailure() << "no room or no personage";
    const std::u16string task = taskInTheData(*room, personage->GetName());
    if (task.empty()) return ::testing::AssertionFailure() << "the data of " << room->GetName() << " gives no task";
    const std::string notepadPath = "PersonagesNotepads/" + personage->GetName();
    const GUI::Widget* notepad = run.findWidget(notepadPath);
    const auto* heading = dynamic_cast<GUI::StaticText*>(run.findWidget(notepadPath + "/text2"));
    if (notepad == nullptr || heading == nullptr) return ::testing::AssertionFailure() << "no notepad heading";
    if (heading->GetText() != task) {
        return ::testing::AssertionFailure() << "the notepad's heading reads \"" << toUtf8(heading->GetText())
                                             << "\", not \"" << toUtf8(task) << "\"";
    }
    if (auto r = widgetShownInside(*heading, *notepad); !r) return r << " (the notepad's heading)";
    const std::vector<uint32_t> screen = run.readScreen();
    if (screen.empty()) return ::testing::AssertionFailure() << "the screen cannot be read back";
    // Enough ink for a few strokes of every letter.
    const int ink = inkPixels(screen, heading->GetScreenRect(), heading->GetNormalTextColor(), kInkTolerance);
    const int wanted = 2 * static_cast<int>(task.size());
    if (ink < wanted) {
        return ::testing::AssertionFailure() << "the notepad's heading \"" << toUtf8(task) << "\" shows " << ink
                                             << " pixels of its ink, fewer than " << wanted;
    }
    return ::testing::AssertionSuccess();
}

// One new game: each room of the gallery played to its win by the mouse and the keys alone, the
// tools it needs picked in the hub and carried in through the inventory; on entering, the notepad's
// heading reads the room's task. Each room's screen is kept at its entry and at its win
// (ZENTHA_PLAYTHROUGH_SHOTS). No line of the log reports an error.
TEST(GalleryByHand, EveryRoomIsWonByInputAlone) {
    const std::vector<HandPlayedRoom> rooms = handPlayedGallery();
    std::set<std::string> names;
    for (const HandPlayedRoom& room : rooms) names.insert(room.room);
    EXPECT_EQ(names.size(), rooms.size()) << "a room is played twice";

    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);

    std::size_t played = 0;
    for (const HandPlayedRoom& room : rooms) {
        if (!chosen(room.room)) continue;
        SCOPED_TRACE(room.room);
        ASSERT_TRUE(intoTheRoom(run, room));
        EXPECT_TRUE(headingReadsTheTask(run));
        keepScreen(run, (std::string(room.room) + "_hand_entry").c_str());
        ASSERT_TRUE(room.moves(run)) << shownItems(run);
        ASSERT_TRUE(room.won(run));
        run.frames(2);
        keepScreen(run, (std::string(room.room) + "_hand_won").c_str());
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(backToTheHub(run, room));
        ++played;
    }
    if (std::getenv("ZENTHA_HAND_ROOMS") == nullptr) EXPECT_EQ(played, kGalleryRooms);
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}

}  // namespace
