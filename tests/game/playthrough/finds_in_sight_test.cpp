// What a room asks the player to find lies in sight at the room's start: of every item of a find
// list, at least a quarter of its own pixels shows, not covered by what the room draws over it
// (another item, the path walker's figure where it stands). And the laundry's tokens are found by
// clicking them where they show, the last one moving the room on; the token it hands over stays with
// the room.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Puzzles/Dryer.h"
#include "gallery_by_hand.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"
#include "items/objects/CSpyObject.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

// The shipped rooms that have a find list: their items files mark items "IsISpyItem=1". The room is
// the folder the file lies in.
std::set<std::string> roomsWithFindLists() {
    namespace fs = std::filesystem;
    std::set<std::string> rooms;
    const fs::path data = fs::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || (name != "items.ini" && name != "items_ext.ini")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        if (text.find("IsISpyItem=1") != std::string::npos) rooms.insert(entry.path().parent_path().filename().string());
    }
    return rooms;
}

constexpr int kWidth = PlaythroughDriver::kScreenWidth;
constexpr int kHeight = PlaythroughDriver::kScreenHeight;

// The screen's pixels where the item shows: drawn with it and without it (drawn wholly clear, so that
// the room, which may watch what is shown, sees no change), the same moment twice (no time passes
// between the two), they differ there. None when the item is wholly covered.
std::vector<std::pair<int, int>> shownPixels(PlaythroughDriver& run, CSpyItem& item) {
    const double ms = run.frameMs();
    run.setFrameMs(0.0);
    run.frames(1);
    const std::vector<uint32_t> with = run.readScreen();
    const float alpha = item.GetAlpha();
    item.SetAlpha(0.0f, false);
    run.frames(1);
    const std::vector<uint32_t> without = run.readScreen();
    item.SetAlpha(alpha, false);
    run.frames(1);
    run.setFrameMs(ms);
    std::vector<std::pair<int, int>> shown;
    if (with.empty() || with.size() != without.size()) return shown;
    const aRect r = drawnRect(item);
    for (int y = std::max(0, int{r.y}); y < std::min(kHeight, r.y + r.height); ++y) {
        for (int x = std::max(0, int{r.x}); x < std::min(kWidth, r.x + r.width); ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
            if (with[at] != without[at]) shown.emplace_back(x, y);
        }
    }
    return shown;
}

// The share of its own pixels an item of a find list shows at least. Its own pixels are those of
// its drawn picture that take a click (its hit test); it shows those the screen changes at when it is
// drawn. A quarter of a token of the laundry, the smallest find (12 pixels across), is a patch of
// some 5 by 5 pixels, as much of a coin as a player makes out and clicks on; less is a sliver at the
// edge of what covers it.
constexpr double kShareInSight = 0.25;

// How much of an item a player sees: its own pixels (the screen's points its drawn object's hit test
// takes, those off the screen too) and how many of them show.
struct Sight {
    std::size_t own = 0;
    std::size_t shown = 0;
};

Sight sightOf(PlaythroughDriver& run, CSpyItem& item) {
    CSpyObject* drawn = item.IsLocked() && item.GetLockedObject() != nullptr ? item.GetLockedObject() : item.GetObject();
    Sight sight;
    if (drawn == nullptr) return sight;
    const aRect r = drawnRect(item);
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) sight.own += drawn->HitTest(x, y) ? 1 : 0;
    }
    for (const auto& [x, y] : shownPixels(run, item)) sight.shown += drawn->HitTest(x, y) ? 1 : 0;
    return sight;
}

// Every item of the current room's find list that is shown at its start shows at least
// kShareInSight of its own pixels; `checked` counts them (a room may put its list out later).
::testing::AssertionResult findsInSight(PlaythroughDriver& run, int& checked) {
    CRoomBase* room = run.currentRoom();
    if (room == nullptr) return ::testing::AssertionFailure() << "no room";
    CSpyItemManager& items = room->GetItemManager();
    std::string covered;
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
        CSpyItem* item = items.GetItemAt(i);
        if (item == nullptr || !item->IsISpyItem()) continue;
        const std::string& name = item->GetKeyRef().GetItemName();
        if (run.shownItem(name) == nullptr) continue;
        ++checked;
        const Sight sight = sightOf(run, *item);
        const double share = sight.own > 0 ? static_cast<double>(sight.shown) / static_cast<double>(sight.own) : 0.0;
        if (share < kShareInSight) {
            covered += " " + name + " (" + std::to_string(sight.shown) + " of " + std::to_string(sight.own) + " pixels)";
        }
    }
    if (!covered.empty()) {
        return ::testing::AssertionFailure() << room->GetName() << ": less than a quarter in sight at the start:" << covered
                                             << "; " << shownItems(run);
    }
    return ::testing::AssertionSuccess();
}

// Each shipped room with a find list, entered from the gallery as a player enters it: every item
// of its list shows at least a quarter of itself at the room's start. The rooms are the gallery's
// (every room with a find list is one of them); each is left again unplayed.
TEST(FindsInSight, EveryItemOfAFindListShowsAQuarterOfItselfAtTheRoomsStart) {
    const std::set<std::string> withLists = roomsWithFindLists();
    ASSERT_TRUE(withLists.count("Dryer")) << "the laundry's tokens";
    std::set<std::string> walked;
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    for (const HandPlayedRoom& room : handPlayedGallery()) {
        if (!withLists.count(room.room)) continue;
        SCOPED_TRACE(room.room);
        ASSERT_TRUE(intoTheRoom(run, room));
        int checked = 0;
        EXPECT_TRUE(findsInSight(run, checked));
        if (std::string(room.room) == "Dryer") EXPECT_EQ(checked, CDryer::kTokenCount) << "the tokens lie out from the start";
        keepScreen(run, (std::string(room.room) + "_finds").c_str());
        walked.insert(room.room);
        ASSERT_TRUE(backToTheHub(run, room));
    }
    EXPECT_EQ(walked, withLists) << "a room with a find list that is not in the gallery";
}

// The gallery's row of the laundry.
HandPlayedRoom laundryRow() {
    for (const HandPlayedRoom& room : handPlayedGallery()) {
        if (std::string(room.room) == "Dryer") return room;
    }
    return {};
}

// Whether the current personage's strip holds the item.
bool inTheStrip(PlaythroughDriver& run, const std::string& name) {
    CPersonage* personage = currentPersonage(run);
    if (personage == nullptr) return false;
    for (const CSpyItem* item : personage->GetInventory().GetItems()) {
        if (item != nullptr && item->GetKeyRef().GetItemName() == name) return true;
    }
    return false;
}

// In the laundry: the notice read and taken, then every token clicked where it shows (a pixel of it
// the screen draws), the last one too, each gone from the floor before the next; nothing is clicked
// after the thirtieth.
void findEveryToken(PlaythroughDriver& run, CDryer& room) {
    ASSERT_TRUE(clickShownItem(run, "#N_INSET"));
    ASSERT_TRUE(run.waitUntil("the notice open", [&] { return run.shownItem("#N_INSET_INFO") != nullptr; }));
    run.frames(3);
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(pickShownItem(run, "#N_INSET_INFO"));
    ASSERT_TRUE(run.waitUntil("the token search", [&] { return room.GetPhase() == CDryer::PHASE_SEARCH; }));
    run.frames(3);
    ASSERT_TRUE(closeMessage(run));
    for (int i = CDryer::kTokenCount; i >= 1; --i) {
        const std::string token = "TOKEN" + std::to_string(i);
        SCOPED_TRACE(token);
        CSpyItem* item = room.GetItemManager().FindItem(token);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(run.shownItem(token), nullptr);
        const std::vector<std::pair<int, int>> shown = shownPixels(run, *item);
        ASSERT_FALSE(shown.empty()) << "nothing of it shows: " << shownItems(run);
        const std::pair<int, int> at = shown[shown.size() / 2];
        run.clickAt(at.first, at.second);
        ASSERT_TRUE(run.waitUntil(token + " found", [&] { return run.shownItem(token) == nullptr; }))
            << "the message: \"" << toUtf8(widgetText(run, "Message/text")) << "\"";
    }
}

// The token the last find hands over, in the strip: what the room says and the token's pick
// dialog read and closed as they come.
void takeTheHandedToken(PlaythroughDriver& run) {
    const CInvestigation& investigation = spyMain(run).GetInvestigation();
    for (int i = 0; i < 100 && !inTheStrip(run, "#N_TOKEN"); ++i) {
        run.frames(3);
        if (investigation.GetState() == CInvestigation::STATE_PICK_ITEM) {
            ASSERT_TRUE(run.clickWidget("PickItem/Continue"));
            ASSERT_TRUE(run.waitUntil("the pick dialog closed",
                                      [&] { return investigation.GetState() != CInvestigation::STATE_PICK_ITEM; }));
        }
        ASSERT_TRUE(closeMessage(run));
    }
    ASSERT_TRUE(inTheStrip(run, "#N_TOKEN")) << "the token never reached the strip";
}

// The laundry's search: every token found where it shows, and with the pick of the thirtieth the
// room moves on by itself: the floor is empty, the notepad gives the dryers' task, the token that
// never runs out is handed over and Hints answers, with no click after the last token. The token,
// not used, goes with the room when the player leaves: it is in the strip neither in the gallery
// nor in the next room entered, and coming back gives it again.
TEST(FindsInSight, EveryLaundryTokenIsFoundWhereItShows) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    const std::vector<HandPlayedRoom> rooms = handPlayedGallery();
    const HandPlayedRoom dryer = laundryRow();
    const auto names = std::find_if(rooms.begin(), rooms.end(),
                                    [](const HandPlayedRoom& r) { return std::string(r.room) == "SelectNames"; });
    ASSERT_NE(dryer.room, nullptr);
    ASSERT_NE(names, rooms.end());
    ASSERT_TRUE(intoTheRoom(run, dryer));
    auto* room = dynamic_cast<CDryer*>(run.currentRoom());
    ASSERT_NE(room, nullptr);
    const std::u16string searchTask = widgetText(run, "PersonagesNotepads/Detective/text2");
    findEveryToken(run, *room);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(room->AreTokensFound());
    // A few frames, no click: the pick's own end.
    ASSERT_TRUE(run.waitUntil("the dryers' phase", [&] { return room->GetPhase() == CDryer::PHASE_DRYERS; }, 5));
    EXPECT_NE(widgetText(run, "PersonagesNotepads/Detective/text2"), searchTask);
    EXPECT_EQ(toUtf8(widgetText(run, "PersonagesNotepads/Detective/text2")), "Get all three dryers running at once");
    takeTheHandedToken(run);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(closeMessage(run));
    EXPECT_TRUE(room->IsHintAvailable());
    ASSERT_TRUE(run.clickWidget("SpyGameInterface/Hints"));
    EXPECT_TRUE(run.waitUntil("a hint", [&] { return spyMain(run).GetInvestigation().IsMessageVisible(); }));
    ASSERT_TRUE(closeMessage(run));

    ASSERT_TRUE(backToTheHub(run, dryer));
    EXPECT_FALSE(inTheStrip(run, "#N_TOKEN")) << "in the gallery";
    ASSERT_TRUE(intoTheRoom(run, *names));
    EXPECT_FALSE(inTheStrip(run, "#N_TOKEN")) << "in the next room";
    ASSERT_TRUE(backToTheHub(run, *names));
    ASSERT_TRUE(intoTheRoom(run, dryer));
    EXPECT_TRUE(inTheStrip(run, "#N_TOKEN")) << "back in the laundry";
    EXPECT_EQ(room->GetPhase(), CDryer::PHASE_DRYERS);
}

// The names' room played to its win by the player's hand and left: the check marks it handed out
// for the names (no script gives them a use) are no longer in the inventory's strip, in the gallery
// nor in the next room entered.
TEST(FindsInSight, TheNamesCheckMarksLeaveTheStripWithTheRoom) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    const std::vector<HandPlayedRoom> rooms = handPlayedGallery();
    const auto names = std::find_if(rooms.begin(), rooms.end(),
                                    [](const HandPlayedRoom& r) { return std::string(r.room) == "SelectNames"; });
    const auto dryer = std::find_if(rooms.begin(), rooms.end(),
                                    [](const HandPlayedRoom& r) { return std::string(r.room) == "Dryer"; });
    ASSERT_NE(names, rooms.end());
    ASSERT_NE(dryer, rooms.end());
    const auto marksCarried = [&] {
        std::string carried;
        CPersonage* personage = currentPersonage(run);
        if (personage == nullptr) return std::string("(no personage)");
        for (const CSpyItem* item : personage->GetInventory().GetItems()) {
            if (item != nullptr && item->GetKeyRef().GetItemName().rfind("SELNAME", 0) == 0) {
                carried += " " + item->GetKeyRef().GetItemName();
            }
        }
        return carried;
    };
    ASSERT_TRUE(intoTheRoom(run, *names));
    ASSERT_TRUE(names->moves(run)) << shownItems(run);
    ASSERT_TRUE(names->won(run));
    ASSERT_TRUE(closeMessage(run));
    run.frames(5);
    EXPECT_EQ(marksCarried(), "") << "after the win";
    ASSERT_TRUE(backToTheHub(run, *names));
    EXPECT_EQ(marksCarried(), "") << "in the gallery";
    ASSERT_TRUE(intoTheRoom(run, *dryer));
    EXPECT_EQ(marksCarried(), "") << "in the next room";
}

}  // namespace
