// The name selection room: four names marked, one of them the key name, a reward per mark; played
// through the room slots on the gallery's own room.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Rooms/Puzzles/SelectNames.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "alloc_counter.h"
#include "gallery_puzzle.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

class SelectNamesTest : public GalleryPuzzleTest {
protected:
    // The gallery's room with the demo's shared texts (its name plates show them) and a font for them.
    CSelectNames& gallery() {
        return openGallery<CSelectNames>("SelectNames");
    }
    CSpyItem* item(CSelectNames& room, const std::string& name) { return room.GetItemManager().FindItem(name); }
    // The gallery's name i (1..8): the middle of its plate. Name 5 is the key name, Orvela's.
    static std::pair<int, int> namePoint(const CRoomBase& room, int i) {
        return at(room, 60.0f + 240.0f * ((i - 1) / 4) + 100.0f, 60.0f + 56.0f * ((i - 1) % 4) + 18.0f);
    }
    // A click on name i; the reward it picked (empty: none), put into the inventory as the
    // investigation does.
    std::string clickName(CSelectNames& room, int i) {
        const auto [x, y] = namePoint(room, i);
        click(room, x, y);
        std::string picked;
        if (CSpyItem* p = room.GetPickedItem()) {
            picked = p->GetKeyRef().GetItemName();
            room.PutPickedItemToInventory();
        }
        return picked;
    }
    std::u16string nameText(int i) { return hub->GetString(("NAME_" + std::to_string(i)).c_str(), "SelectNames"); }
    bool shown(CSelectNames& room, const std::string& name) {
        CSpyItem* it = item(room, name);
        return it != nullptr && it->IsVisible();
    }
};

// Clicks in order: three different names whatever they are, a marked one again, a refused fourth,
// the key name, then a click after the win.
TEST_F(SelectNamesTest, ClicksMarkRewardRefuseAndWin) {
    CSelectNames& room = gallery();
    ASSERT_EQ(room.GetNames().size(), 8u);
    ASSERT_EQ(room.GetKeyName(), u"Orvela Stane");
    struct Step {
        int name;
        const char* reward;  // "" none
        size_t selected;
        bool refusedSign;    // a bad-click sign at the mouse
        const char* message;
        bool won;
    };
    const Step steps[] = {
        {1, "SELNAME4", 1, false, "", false},
        {2, "SELNAME3", 2, false, "", false},
        {2, "", 2, true, "", false},                 // marked already
        {8, "SELNAME2", 3, false, "", false},
        {3, "", 3, true, "ORVELA_ERROR", false},     // a fourth without the key name
        {5, "SELNAME1", 4, false, "ORVELA_ERROR", true},
        {4, "", 4, false, "ORVELA_ERROR", true},     // after the win: the base only
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const size_t signs = room.GetBadClickSigns().size();
        EXPECT_EQ(clickName(room, s.name), s.reward);
        EXPECT_EQ(room.GetSelected().size(), s.selected);
        EXPECT_EQ(room.GetBadClickSigns().size(), signs + (s.refusedSign ? 1u : 0u));
        if (s.refusedSign) {
            const auto [x, y] = namePoint(room, s.name);
            EXPECT_NEAR(room.GetBadClickSigns().back().x, x, 40.0f);
            EXPECT_NEAR(room.GetBadClickSigns().back().y, y, 40.0f);
        }
        EXPECT_EQ(ui.message.GetTextId(), s.message);
        EXPECT_EQ(shown(room, "WINPUZZLE"), s.won);
        EXPECT_EQ(room.IsSolved(), s.won);
        EXPECT_EQ(room.IsHintAvailable(), !s.won);
        EXPECT_EQ(room.GetPropertys().canSolve, !s.won);
        EXPECT_EQ(solveShown(), !s.won);
    }
    for (const char* mark : {"MARK1", "MARK2", "MARK8", "MARK5"}) EXPECT_TRUE(shown(room, mark)) << mark;
    for (const char* mark : {"MARK3", "MARK4", "MARK6", "MARK7"}) EXPECT_FALSE(shown(room, mark)) << mark;
    EXPECT_EQ(room.GetSelected(), (std::vector<std::u16string>{nameText(1), nameText(2), nameText(8), nameText(5)}));
    // The rewards handed out on the way go back with the win: no script gives them a use.
    for (const char* reward : {"SELNAME1", "SELNAME2", "SELNAME3", "SELNAME4"}) EXPECT_FALSE(carried(reward)) << reward;
    expectNoErrorLines();
}

// Solve completes the selection from the name texts in order, every reward straight into the
// inventory and taken back with the win, without a solve count of the base.
TEST_F(SelectNamesTest, SolveCompletesTheSelection) {
    struct Case {
        const char* what;
        std::vector<int> clicked;
        std::vector<int> selected;  // name text numbers, in mark order
    };
    const Case cases[] = {
        {"nothing selected: three names skipping the key name, then the key name", {}, {1, 2, 3, 5}},
        {"key name not selected: marked first, then the walk", {2, 7}, {2, 7, 5, 1}},
        {"key name selected: the walk fills the rest", {5, 1}, {5, 1, 2, 3}},
    };
    CSelectNames& room = gallery();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart(room);
        for (const char* reward : {"SELNAME1", "SELNAME2", "SELNAME3", "SELNAME4"}) {
            inventory().RemoveItem(reward);
        }
        for (int i : c.clicked) clickName(room, i);
        solve(room);
        std::vector<std::u16string> want;
        for (int i : c.selected) want.push_back(nameText(i));
        EXPECT_EQ(room.GetSelected(), want);
        EXPECT_EQ(room.GetState(), ROOM_ACTIVE);
        for (const char* reward : {"SELNAME1", "SELNAME2", "SELNAME3", "SELNAME4"}) EXPECT_FALSE(carried(reward)) << reward;
        EXPECT_TRUE(shown(room, "WINPUZZLE"));
        EXPECT_TRUE(room.IsSolved());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        EXPECT_EQ(room.GetSolveCount(), 0);
        for (int i : c.selected) EXPECT_TRUE(shown(room, "MARK" + std::to_string(i))) << i;
    }
}

// With fewer name texts than marks still needed, Solve marks what the texts give and ends.
TEST_F(SelectNamesTest, SolveWithTwoNameTextsEnds) {
    copyGalleryRoom("SelectNames");
    writeText(root + "lang/_Locations/Puzzles/SelectNames/room.txt",
              "NAME_1 \"Ada Brenn\"\nNAME_2 \"Orvela Stane\"\nHINT_TEXT \"h\"\nORVELA_ERROR \"e\"\n");
    file_forgetDiskCache();
    writeText(root + "Inv1/SelectNames/room_ext.ini",
              "[MAIN]\nNames=8\nKeyName=NAME_2\nWomen=NAME2,NAME4,NAME5,NAME7\n");
    file_forgetDiskCache();
    panel();
    CSelectNames& room = addPuzzle<CSelectNames>("SelectNames");
    const size_t lines = log.size();
    solve(room);
    EXPECT_EQ(room.GetSelected(), (std::vector<std::u16string>{u"Ada Brenn", u"Orvela Stane"}));
    EXPECT_TRUE(shown(room, "WINPUZZLE"));
    EXPECT_TRUE(room.IsSolved());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    const std::string after = log.substr(lines);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << after;
    EXPECT_NE(after.find("CSelectNames::Solve"), std::string::npos) << after;
}

// Without its section the room says so once and cannot be played: the names show, a click on one
// marks nothing, Solve is not offered and gives no win.
TEST_F(SelectNamesTest, WithoutItsSectionTheRoomSaysSoAndNoClickMarks) {
    copyGalleryRoom("SelectNames");
    writeText(root + "Inv1/SelectNames/room_ext.ini", "; no names\n");
    file_forgetDiskCache();
    panel();
    CSelectNames& room = addPuzzle<CSelectNames>("SelectNames");
    const std::string line = "SelectNames. Room 'SelectNames', no section [MAIN]: the room cannot be played";
    EXPECT_EQ(countIn(log, line), 1u) << log;
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(clickName(room, i), "") << i;
    EXPECT_TRUE(room.GetSelected().empty());
    EXPECT_FALSE(room.IsSolved());
    EXPECT_FALSE(shown(room, "WINPUZZLE"));
    restart(room);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    room.Solve();
    EXPECT_FALSE(shown(room, "WINPUZZLE"));
    EXPECT_EQ(countIn(log, line), 1u) << "logged again";
}

// The block: the golden bytes of a name holding a letter outside ASCII; a halfway save restored;
// counts past four refused; a finished room loads without hints.
TEST_F(SelectNamesTest, SaveBlock) {
    {
        aPayloadWriter out;
        SaveWStringVector(out, {u"Zo\u00eb"});
        const std::vector<uint8_t> want = {1, 0, 0, 0, 'Z', 0, 'o', 0, 0xEB, 0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), want);
        std::vector<std::u16string> back;
        aPayloadReader in(want.data(), want.size());
        EXPECT_TRUE(LoadWStringVector(in, back));
        EXPECT_EQ(back, std::vector<std::u16string>{u"Zo\u00eb"});
    }
    CSelectNames& room = gallery();
    clickName(room, 3);
    clickName(room, 6);
    CSelectNames& loaded = roundTripKeepingInventory<CSelectNames>();
    EXPECT_EQ(loaded.GetSelected(), (std::vector<std::u16string>{nameText(3), nameText(6)}));
    EXPECT_TRUE(loaded.IsHintAvailable());
    EXPECT_TRUE(shown(loaded, "MARK3"));
    expectNoErrorLines();

    // The count is the block's first field after the base record.
    const std::vector<uint8_t> record = recordOf(loaded);
    const size_t count = record.size() - (4 + 2 * (nameText(3).size() + 1) + 2 * (nameText(6).size() + 1));
    for (uint32_t bad : {5u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        std::vector<uint8_t> bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(count));
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(bad >> (8 * b)));
        for (int i = 0; i < 5; ++i) bytes.insert(bytes.end(), {'A', 0, 0, 0});
        log.clear();
        EXPECT_TRUE(loadRecord(loaded, bytes));
        EXPECT_NE(log.find("CSelectNames::LoadSelf(). Room 'SelectNames', bad save block"), std::string::npos) << log;
        EXPECT_TRUE(loaded.GetSelected().empty());
    }

    // Finished, saved and loaded: no hint.
    log.clear();
    inventory().Clear();
    CSelectNames& again = rebuild<CSelectNames>();
    place(again);
    again.Enter(nullptr);
    solve(again);
    CSelectNames& finished = roundTripKeepingInventory<CSelectNames>();
    EXPECT_TRUE(finished.IsSolved());
    EXPECT_FALSE(finished.IsHintAvailable());
    EXPECT_EQ(finished.GetSelected().size(), 4u);
}

// Values of [MAIN] the room cannot use, each told in one line naming the room, the section, the key
// and the value. A "Names" count it cannot play with (no number, fewer names than marks, none, more
// than its name items) takes the eight names the room holds; a list of names that names no item
// plays without it; a key name that is empty or names no text leaves the room unplayable: no click
// marks a name.
TEST_F(SelectNamesTest, ValuesItCannotUseAreToldOnce) {
    struct Case {
        const char* names;
        const char* keyName;
        const char* women;
        const char* line;
        bool plays;
    };
    const Case cases[] = {
        {"2147483647", "NAME_5", "NAME2", "key 'Names' = '2147483647' kept its default 8", true},
        {"9", "NAME_5", "NAME2", "key 'Names' = '9' kept its default 8", true},
        {"3", "NAME_5", "NAME2", "key 'Names' = '3' kept its default 8", true},
        {"0", "NAME_5", "NAME2", "key 'Names' = '0' kept its default 8", true},
        {"-8", "NAME_5", "NAME2", "key 'Names' = '-8' kept its default 8", true},
        {"eight", "NAME_5", "NAME2", "key 'Names' = 'eight' kept its default 8", true},
        {"nan", "NAME_5", "NAME2", "key 'Names' = 'nan' kept its default 8", true},
        {"8", "NAME_5", "NOBODY", "key 'Women' = 'NOBODY' names no item of the room: the room plays without it", true},
        {"8", "NAME_5", "Other:NAME2", "key 'Women' = 'Other:NAME2' names no item of the room", true},
        {"8", "", "NAME2", "has no value for key 'KeyName': the room cannot be played", false},
        {"8", "NO_SUCH_TEXT", "NAME2", "key 'KeyName' = 'NO_SUCH_TEXT' names no text: the room cannot be played",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " " + c.keyName + " " + c.women);
        log.clear();
        rooms.ClearRooms();
        copyGalleryRoom("SelectNames");
        writeText(root + "Inv1/SelectNames/room_ext.ini", std::string("[MAIN]\nNames=") + c.names +
                                                              "\nKeyName=" + c.keyName + "\nWomen=" + c.women + "\n");
        file_forgetDiskCache();
        CSelectNames& room = openGallery<CSelectNames>("SelectNames", false);
        const std::string line = std::string("SelectNames. Room 'SelectNames', section [MAIN] ") + c.line;
        EXPECT_EQ(countIn(log, line), 1u) << log;
        EXPECT_EQ(countIn(log, "Room 'SelectNames'"), 1u) << "one line: " << log;
        EXPECT_EQ(log.find("Cannot find"), std::string::npos) << log;
        EXPECT_EQ(room.GetNames().size(), c.plays ? 8u : 0u);
        EXPECT_EQ(clickName(room, 1), c.plays ? "SELNAME4" : "");
        EXPECT_EQ(room.GetPropertys().canSolve, c.plays);
    }
}

// The hint is given back with the room's text; frames without a click allocate nothing.
TEST_F(SelectNamesTest, HintAndQuietFrames) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    CSelectNames& room = gallery();
    ui.panel.SetHintsCount(3);
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 3);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_TEXT");
    clickName(room, 1);
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) frame(room, 0, 0);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
