// The case-building rooms (CMakeCaseTarrow, CMakeCaseSheriff): evidence from the inventory laid on
// the table, the cards it shows, the statements and clues it hands out, the win, Solve, the free
// hints and the save block; played through the room slots on the gallery's own rooms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "Personages/CInventory.h"
#include "Rooms/Puzzles/MakeCaseSheriff.h"
#include "Rooms/Puzzles/MakeCaseTarrow.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "alloc_counter.h"
#include "gallery_in_case.h"
#include "gallery_puzzle.h"
#include "settings_text.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

class MakeCaseTest : public GalleryPuzzleTest {
protected:
    // The gallery's room of the twin; `roomExt` / `items` replace its settings / items when set.
    CMakeCase& gallery(const std::string& name, const std::string& roomExt = "", const std::string& dropItem = "",
                       const std::string& extraItem = "") {
        copyGalleryRoom(name);
        if (!extraItem.empty()) {
            std::string lower = extraItem;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            writeText(root + "Inv1/" + name + "/items_ext.ini", readText(root + "Inv1/" + name + "/items_ext.ini") + "\n[" +
                                                                     extraItem + "]\nObject=" + lower + "\nIsQuestItem=Inventory\nVisible=0\n");
            const std::string objects = root + "lang/_Locations/Puzzles/" + name + "/objects.ini";
            writeText(objects, readText(objects) + "\n[" + lower + "]\nClass=object\nX=0\nY=0\nWidth=10\nHeight=10\n");
        }
        if (!roomExt.empty()) writeText(root + "Inv1/" + name + "/room_ext.ini", roomExt);
        if (!dropItem.empty()) {
            const std::string path = root + "Inv1/" + name + "/items_ext.ini";
            std::string items = readText(path);
            const size_t at = items.find("[" + dropItem + "]\n");
            EXPECT_NE(at, std::string::npos);
            items.erase(at, items.find("\n\n", at) + 2 - at);
            writeText(path, items);
        }
        CMakeCase& room = openGallery<CMakeCase>(name, false);
        watch.watched.clear();
        watch.record.clear();
        for (const char* s : twin(room).sounds) watch.add(s, room.GetSound(s));
        return room;
    }
    static const CMakeCase::Twin& twin(const CMakeCase& room) {
        return std::string(room.GetClassName()) == "MakeCaseTarrow" ? CMakeCaseTarrow::kTwin : CMakeCaseSheriff::kTwin;
    }
    static std::string readText(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    CSpyItem* item(CMakeCase& room, const std::string& name) { return room.GetItemManager().FindItem(name); }
    bool shown(CMakeCase& room, const std::string& name) {
        CSpyItem* it = item(room, name);
        return it != nullptr && it->IsVisible();
    }
    // A point of the table clear of its cards.
    static std::pair<int, int> onTable(const CRoomBase& room) { return at(room, 280.0f, 355.0f); }
    // The evidence taken onto the mouse from the inventory and pressed at the point; the items the
    // drop picked: the one waiting in state 8 (put into the inventory as the investigation does)
    // after those picked by click.
    std::vector<std::string> drop(CMakeCase& room, const std::string& evidence, std::pair<int, int> p, bool held = false) {
        CSpyItem* ev = inventory().RemoveItem(evidence);
        if (ev == nullptr) ev = item(room, evidence);
        if (held) frame(room, p.first, p.second, true);
        room.SetCursorItem(ev, nullptr, nullptr);
        std::vector<std::string> before;
        for (size_t i = 0; i < room.GetItemManager().GetItemCount(); ++i) {
            if (room.GetItemManager().GetItemAt(i)->IsDisabled()) before.push_back(room.GetItemManager().GetItemAt(i)->GetKeyRef().GetItemName());
        }
        frame(room, p.first, p.second, true);
        std::vector<std::string> picked;
        for (size_t i = 0; i < room.GetItemManager().GetItemCount(); ++i) {
            CSpyItem* it = room.GetItemManager().GetItemAt(i);
            const std::string& n = it->GetKeyRef().GetItemName();
            if (it->IsDisabled() && std::find(before.begin(), before.end(), n) == before.end()) picked.push_back(n);
        }
        if (CSpyItem* p8 = room.GetPickedItem()) {
            picked.push_back(p8->GetKeyRef().GetItemName() + " (8)");
            room.PutPickedItemToInventory();
        }
        frame(room, p.first, p.second, false, 0.0f);
        if (room.GetCursorItem() == ev && !held) {
            room.SetCursorItem(nullptr, nullptr, nullptr);
            inventory().AddItem(ev);
            picked.push_back("(kept on the cursor)");
        }
        return picked;
    }
    // Every piece of evidence laid on the table in the twin's sound order.
    void layAll(CMakeCase& room) {
        for (const char* t : twin(room).tableItems) drop(room, std::string("EV_") + t, onTable(room));
    }
};

// One drop per row on the Tarrow gallery room, whose NOTE has a before rule (MSG hidden) and an after
// rule (MAGAZINE shown) here.
TEST_F(MakeCaseTest, Drops) {
    CMakeCase& room = gallery("MakeCaseTarrow",
                              "[RoomItems]\nItems=SWEATSHIRT, MAGAZINE, NOTE, NEWSPAPER, MSG\n[EqualItems]\n"
                              "SWEATSHIRT=MakeCaseTarrow:EV_SWEATSHIRT\nMAGAZINE=MakeCaseTarrow:EV_MAGAZINE\n"
                              "NOTE=MakeCaseTarrow:EV_NOTE\nNEWSPAPER=MakeCaseTarrow:EV_NEWSPAPER\nMSG=MakeCaseTarrow:EV_MSG\n"
                              "[NOTE]\nBefore=MSG\nAfter=MAGAZINE\nEvidence=CLUE_RECEIPT\n"
                              "[NEWSPAPER]\nBefore=NONE\nAfter=MAGAZINE\nEvidence=CLUE_TICKET\n"
                              "[MSG]\nBefore=NONE\nAfter=NONE\nEvidence=NONE\n",
                              "", "NOTE_DLG_A");
    struct Row {
        const char* what;
        const char* evidence;
        bool onTable, held;
        std::vector<const char*> visibleFirst;
        const char* shows;  // the table item shown, or ""
        std::vector<std::string> picked;
        const char* sound;  // started, or ""
    };
    const Row rows[] = {
        {"held button: the base runs", "EV_MSG", true, true, {}, "", {}, ""},
        {"beside the table", "EV_MSG", false, false, {}, "", {"(kept on the cursor)"}, ""},
        {"a foreign item stays on the cursor", "CLUE_TICKET", true, false, {}, "", {"(kept on the cursor)"}, ""},
        {"before item hidden", "EV_NOTE", true, false, {}, "NOTE", {"NOTE_DLG_B", "CLUE_RECEIPT (8)"}, "mc_letter"},
        {"after item shown too: its pick waits behind state 8", "EV_NOTE", true, false, {"MAGAZINE"}, "NOTE",
         {"NOTE_DLG_B", "CLUE_RECEIPT (8)"}, "mc_letter"},
        {"after item shown, before item shown", "EV_NOTE", true, false, {"MAGAZINE", "MSG"}, "NOTE",
         {"NOTE_DLG_A", "CLUE_RECEIPT (8)"}, "mc_letter"},
        {"after item hidden", "EV_NEWSPAPER", true, false, {}, "NEWSPAPER", {}, "mc_newspaper"},
        {"after item shown", "EV_NEWSPAPER", true, false, {"MAGAZINE"}, "NEWSPAPER", {"NEWSPAPER_DLG_A", "CLUE_TICKET (8)"},
         "mc_newspaper"},
        {"a section of NONE", "EV_MSG", true, false, {}, "MSG", {}, "mc_card"},
        {"no section", "EV_SWEATSHIRT", true, false, {}, "SWEATSHIRT", {}, "mc_jacket"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        restart(room);
        for (const char* v : r.visibleFirst) item(room, v)->SetVisible(true);
        // The new game's own stops are no sound of the drop.
        watch.sample();
        watch.record.clear();
        const auto p = r.onTable ? onTable(room) : at(room, 20.0f, 20.0f);
        EXPECT_EQ(drop(room, r.evidence, p, r.held), r.picked);
        for (const char* t : CMakeCaseTarrow::kTwin.tableItems) {
            const bool wasShown = std::find_if(r.visibleFirst.begin(), r.visibleFirst.end(),
                                               [&](const char* v) { return std::string(v) == t; }) != r.visibleFirst.end();
            EXPECT_EQ(shown(room, t), wasShown || std::string(r.shows) == t) << t;
        }
        EXPECT_EQ(watch.record, std::string(r.sound).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{std::string("start ") + r.sound});
        if (!std::string(r.shows).empty()) {
            EXPECT_EQ(room.GetCursorItem(), nullptr);
        }
        if (r.held) {
            EXPECT_EQ(room.GetEvidenceKeys().size(), 5u);
        }
        room.SetCursorItem(nullptr, nullptr, nullptr);
    }
}

// The fifth card shown wins in the next frame, by play on each twin; Solve removes the evidence
// still held and shows the cards without sounds or dialogues.
TEST_F(MakeCaseTest, WinByPlayAndSolve) {
    for (const char* name : {"MakeCaseTarrow", "MakeCaseSheriff"}) {
        SCOPED_TRACE(name);
        CMakeCase& room = gallery(name);
        for (const char* t : twin(room).tableItems) EXPECT_TRUE(carried(std::string("EV_") + t)) << t;
        layAll(room);
        frame(room, 0, 0);
        EXPECT_TRUE(shown(room, "WINPUZZLE"));
        EXPECT_TRUE(room.IsWon());
        EXPECT_FALSE(room.IsHintAvailable());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        for (const char* t : twin(room).tableItems) EXPECT_FALSE(carried(std::string("EV_") + t)) << t;

        // Solve after two pieces laid.
        restart(room);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        EXPECT_TRUE(room.GetPropertys().canSolve);
        drop(room, std::string("EV_") + twin(room).tableItems[0], onTable(room));
        drop(room, std::string("EV_") + twin(room).tableItems[1], onTable(room));
        watch.record.clear();
        solve(room);
        frame(room, 0, 0);
        for (const char* t : twin(room).tableItems) {
            EXPECT_TRUE(shown(room, t)) << t;
            EXPECT_FALSE(carried(std::string("EV_") + t)) << t;
        }
        EXPECT_EQ(std::count_if(watch.record.begin(), watch.record.end(),
                                [](const std::string& r) { return r.rfind("start ", 0) == 0; }),
                  0);
        EXPECT_EQ(room.GetPickedItem(), nullptr);
        EXPECT_TRUE(shown(room, "WINPUZZLE"));
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        expectNoErrorLines();
        rooms.ClearRooms();
        inventory().Clear();
    }
}

// The hint: given back always; the Sheriff cycles over what is still to lay, the Tarrow room over all
// five keys, showing no tip for a laid piece. The hinted piece moves to the end of the strip.
TEST_F(MakeCaseTest, HintsPerTwin) {
    struct Case {
        const char* room;
        std::vector<const char*> laid;
        std::vector<const char*> hinted;  // the piece each hint shows, "" none
    };
    const Case cases[] = {
        {"MakeCaseSheriff", {"REPORT", "BOTTLE", "PHONE"}, {"EV_LETTER", "EV_PHOTO", "EV_LETTER", "EV_PHOTO"}},
        {"MakeCaseTarrow", {"SWEATSHIRT", "NOTE"}, {"", "EV_MAGAZINE", "", "EV_NEWSPAPER", "EV_MSG", "", "EV_MAGAZINE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        CMakeCase& room = gallery(c.room);
        for (const char* t : c.laid) drop(room, std::string("EV_") + t, onTable(room));
        ui.panel.SetHintsCount(2);
        for (const char* want : c.hinted) {
            ui.tips.Hide();
            hint(room);
            EXPECT_EQ(ui.panel.GetHintsCount(), 2);
            if (std::string(want).empty()) {
                EXPECT_FALSE(ui.tips.IsTipShown());
                continue;
            }
            ASSERT_TRUE(ui.tips.IsTipShown());
            EXPECT_EQ(ui.tips.GetShownTip()->quarter, -1);
            EXPECT_EQ(ui.tips.GetShownTip()->textFormatting, 1);
            EXPECT_EQ(inventory().GetItems().back()->GetKeyRef().GetItemName(), want);
        }
        expectNoErrorLines();
        rooms.ClearRooms();
        inventory().Clear();
    }
}

// A new game after a finished Sheriff room offers hints over all five pieces again.
TEST_F(MakeCaseTest, SheriffResetAfterAFinishedGameHintsAgain) {
    CMakeCase& room = gallery("MakeCaseSheriff");
    layAll(room);
    frame(room, 0, 0);
    ASSERT_TRUE(room.GetEvidenceKeys().empty());
    ASSERT_FALSE(room.IsHintAvailable());
    restart(room);
    EXPECT_TRUE(room.IsHintAvailable());
    ASSERT_EQ(room.GetEvidenceKeys().size(), 5u);
    EXPECT_EQ(room.GetHintCycleLength(), 5);
    EXPECT_EQ(room.GetEvidenceKeys().front(), "MakeCaseSheriff:EV_REPORT");
}

// Without its table items or without their evidence a case table cannot be played: the room says
// so once, hands out nothing, takes no evidence, offers neither hint nor Solve, and a Solve that
// comes all the same (a panel shown by an older save) wins nothing. So too where the section is there
// but its list of items, or the evidence of one item, is left out or misspelt.
TEST_F(MakeCaseTest, ATableWithoutItsItemsOrEvidenceCannotBePlayed) {
    const struct {
        const char* room;
        const char* said;     // the room's line after its name
        const char* roomExt;  // the room's settings without the section or the key
    } cases[] = {
        {"MakeCaseTarrow", "no section [RoomItems]",
         "[EqualItems]\nSWEATSHIRT=MakeCaseTarrow:EV_SWEATSHIRT\nMAGAZINE=MakeCaseTarrow:EV_MAGAZINE\n"
         "NOTE=MakeCaseTarrow:EV_NOTE\nNEWSPAPER=MakeCaseTarrow:EV_NEWSPAPER\nMSG=MakeCaseTarrow:EV_MSG\n"},
        {"MakeCaseTarrow", "no section [EqualItems]", "[RoomItems]\nItems=SWEATSHIRT,MAGAZINE,NOTE,NEWSPAPER,MSG\n"},
        {"MakeCaseTarrow", "section [RoomItems] has no key 'Items'",
         "[RoomItems]\nItesm=SWEATSHIRT,MAGAZINE,NOTE,NEWSPAPER,MSG\n"
         "[EqualItems]\nSWEATSHIRT=MakeCaseTarrow:EV_SWEATSHIRT\nMAGAZINE=MakeCaseTarrow:EV_MAGAZINE\n"
         "NOTE=MakeCaseTarrow:EV_NOTE\nNEWSPAPER=MakeCaseTarrow:EV_NEWSPAPER\nMSG=MakeCaseTarrow:EV_MSG\n"},
        {"MakeCaseSheriff", "no section [RoomItems]",
         "[EqualItems]\nREPORT=MakeCaseSheriff:EV_REPORT\nBOTTLE=MakeCaseSheriff:EV_BOTTLE\nPHONE=MakeCaseSheriff:EV_PHONE\n"
         "LETTER=MakeCaseSheriff:EV_LETTER\nPHOTO=MakeCaseSheriff:EV_PHOTO\n"},
        {"MakeCaseSheriff", "no section [EqualItems]", "[RoomItems]\nItems=REPORT,BOTTLE,PHONE,LETTER,PHOTO\n"},
        {"MakeCaseSheriff", "section [EqualItems] has no key 'PHONE'",
         "[RoomItems]\nItems=REPORT,BOTTLE,PHONE,LETTER,PHOTO\n"
         "[EqualItems]\nREPORT=MakeCaseSheriff:EV_REPORT\nBOTTLE=MakeCaseSheriff:EV_BOTTLE\nPHOEN=MakeCaseSheriff:EV_PHONE\n"
         "LETTER=MakeCaseSheriff:EV_LETTER\nPHOTO=MakeCaseSheriff:EV_PHOTO\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.room) + ": " + c.said);
        log.clear();
        CMakeCase& room = gallery(c.room, c.roomExt);
        EXPECT_TRUE(inventory().GetItems().empty()) << "no evidence handed out";
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(room.IsHintAvailable());
        for (const char* t : twin(room).tableItems) {
            const std::vector<std::string> picked = drop(room, std::string("EV_") + t, onTable(room));
            EXPECT_FALSE(shown(room, t)) << t;
            EXPECT_EQ(picked, std::vector<std::string>{"(kept on the cursor)"}) << t;
        }
        room.Solve();
        restart(room);
        EXPECT_FALSE(room.GetPropertys().canSolve) << "a new game offers no Solve either";
        for (int f = 0; f < 5; ++f) frame(room, 0, 0);
        EXPECT_FALSE(room.IsWon());
        EXPECT_FALSE(shown(room, "WINPUZZLE"));
        EXPECT_EQ(room.GetSolveCount(), 0);
        const std::string line = std::string(c.room) + ". Room '" + c.room + "', " + c.said + ": the room cannot be played";
        EXPECT_EQ(countIn(log, line), 1u) << log;
        rooms.ClearRooms();
        inventory().Clear();
    }
}

// Enter gives back unlaid evidence, never a laid piece's.
TEST_F(MakeCaseTest, EnterGivesBackUnlaidEvidence) {
    CMakeCase& room = gallery("MakeCaseTarrow");
    drop(room, "EV_MSG", onTable(room));
    inventory().Clear();
    room.Enter(nullptr);
    for (const char* ev : {"EV_SWEATSHIRT", "EV_MAGAZINE", "EV_NOTE", "EV_NEWSPAPER"}) EXPECT_TRUE(carried(ev)) << ev;
    EXPECT_FALSE(carried("EV_MSG"));
    EXPECT_EQ(inventory().GetItems().size(), 4u);
}

// The evidence of a card naming no item of the room leaves the case unplayable, told once with the
// section and the key: no evidence is handed out, no Solve is offered and nothing is won. So too a
// list of cards with one naming no item: the table would lie there with a card the case leaves out.
TEST_F(MakeCaseTest, MissingItemsLeaveTheCaseUnplayable) {
    const std::string cards = "[RoomItems]\nItems=SWEATSHIRT, MAGAZINE, NOTE, NEWSPAPER, MSG\n[EqualItems]\n";
    const std::string evidence = "MAGAZINE=MakeCaseTarrow:EV_MAGAZINE\nNOTE=MakeCaseTarrow:EV_NOTE\n"
                                 "NEWSPAPER=MakeCaseTarrow:EV_NEWSPAPER\nMSG=MakeCaseTarrow:EV_MSG\n";
    const std::string said = "MakeCaseTarrow. Room 'MakeCaseTarrow', section [";
    const struct {
        const char* what;
        std::string roomExt;
        const char* dropItem;
        std::string line;
    } cases[] = {
        {"a card's evidence naming no item", cards + "SWEATSHIRT=MakeCaseTarrow:EV_GONE\n" + evidence, "",
         said + "EqualItems] key 'SWEATSHIRT' = 'MakeCaseTarrow:EV_GONE' names no item of the room: the room cannot be "
                "played"},
        {"a card of the list naming no item", cards + "SWEATSHIRT=MakeCaseTarrow:EV_SWEATSHIRT\n" + evidence, "MSG",
         said + "RoomItems] key 'Items' = 'SWEATSHIRT, MAGAZINE, NOTE, NEWSPAPER, MSG' names no item of the room for "
                "each card: the room cannot be played"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        CMakeCase& room = gallery("MakeCaseTarrow", c.roomExt, c.dropItem);
        EXPECT_EQ(countIn(log, c.line), 1u) << c.line << "\n" << log;
        EXPECT_EQ(countIn(log, "Room 'MakeCaseTarrow', section ["), 1u) << log;
        for (int i = 0; i < 3; ++i) room.Enter(nullptr);
        EXPECT_TRUE(inventory().GetItems().empty());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        for (int i = 0; i < 100; ++i) frame(room, 0, 0);
        EXPECT_FALSE(room.IsWon());
        rooms.ClearRooms();
        inventory().Clear();
    }
}

// A rule left out of a table item's section, or misspelt, is no rule (NONE), said once with the
// section and the key; the table is laid and won by Solve as ever.
TEST_F(MakeCaseTest, ARuleLeftOutOfItsSectionIsNone) {
    CMakeCase& room = gallery("MakeCaseTarrow",
                              "[RoomItems]\nItems=SWEATSHIRT, MAGAZINE, NOTE, NEWSPAPER, MSG\n[EqualItems]\n"
                              "SWEATSHIRT=MakeCaseTarrow:EV_SWEATSHIRT\nMAGAZINE=MakeCaseTarrow:EV_MAGAZINE\n"
                              "NOTE=MakeCaseTarrow:EV_NOTE\nNEWSPAPER=MakeCaseTarrow:EV_NEWSPAPER\nMSG=MakeCaseTarrow:EV_MSG\n"
                              "[NOTE]\nBefoer=MSG\nEvidence=CLUE_RECEIPT\n"
                              "[NEWSPAPER]\n");
    const std::string said = "MakeCaseTarrow. Room 'MakeCaseTarrow', section [";
    for (const std::string& line : {said + "NOTE] has no key 'Before': the room plays on its default 'NONE'",
                                   said + "NOTE] has no key 'After': the room plays on its default 'NONE'",
                                   said + "NEWSPAPER] has no key 'Before': the room plays on its default 'NONE'",
                                   said + "NEWSPAPER] has no key 'After': the room plays on its default 'NONE'",
                                   said + "NEWSPAPER] has no key 'Evidence': the room plays on its default 'NONE'"}) {
        EXPECT_EQ(countIn(log, line), 1u) << line << "\n" << log;
    }
    EXPECT_EQ(countIn(log, "has no key"), 5u) << log;
    EXPECT_EQ(log.find("for its"), std::string::npos) << "a rule of no item: " << log;
    EXPECT_EQ(log.find("Cannot find item"), std::string::npos) << log;
    EXPECT_EQ(room.GetTableRecords().at("NOTE").before, "NONE");
    EXPECT_EQ(room.GetTableRecords().at("NOTE").evidence, "CLUE_RECEIPT");
    solve(room);
    EXPECT_TRUE(room.IsWon());
}

// A Before or After rule naming an item the room lacks would never fire: told once each with the
// table item's section and the rule's key, and played as no rule.
TEST_F(MakeCaseTest, ARuleWithoutItsItemIsLogged) {
    gallery("MakeCaseTarrow",
            "[RoomItems]\nItems=SWEATSHIRT, MAGAZINE, NOTE, NEWSPAPER, MSG\n[EqualItems]\n"
            "SWEATSHIRT=MakeCaseTarrow:EV_SWEATSHIRT\nMAGAZINE=MakeCaseTarrow:EV_MAGAZINE\n"
            "NOTE=MakeCaseTarrow:EV_NOTE\nNEWSPAPER=MakeCaseTarrow:EV_NEWSPAPER\nMSG=MakeCaseTarrow:EV_MSG\n"
            "[NOTE]\nBefore=GONE\nAfter=NONE\nEvidence=CLUE_RECEIPT\n"
            "[NEWSPAPER]\nBefore=NONE\nAfter=LOST\nEvidence=CLUE_TICKET\n");
    for (const char* line : {"Room 'MakeCaseTarrow', section [NOTE] key 'Before' = 'GONE' names no item of the room: "
                             "the room plays on its default 'NONE'",
                             "Room 'MakeCaseTarrow', section [NEWSPAPER] key 'After' = 'LOST' names no item of the "
                             "room: the room plays on its default 'NONE'"}) {
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
        if (at != std::string::npos) {
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "said once";
        }
    }
}

// The block: golden bytes; the Sheriff's shortened list and a dialogue picked halfway survive a save
// and play on to the end; keys of other data are refused.
TEST_F(MakeCaseTest, SaveBlock) {
    CMakeCase& room = gallery("MakeCaseSheriff");
    EXPECT_EQ(drop(room, "EV_LETTER", onTable(room)), (std::vector<std::string>{"LETTER_DLG_B", "CLUE_STUB (8)"}));
    drop(room, "EV_PHOTO", onTable(room));
    const std::vector<uint8_t> record = recordOf(room);
    std::vector<uint8_t> tail;
    aPayloadWriter out;
    SaveStringVector(out, {"MakeCaseSheriff:EV_REPORT", "MakeCaseSheriff:EV_BOTTLE", "MakeCaseSheriff:EV_PHONE"});
    out.writeFlag(false);
    const std::vector<uint8_t> want(out.data(), out.data() + out.position());
    ASSERT_GE(record.size(), want.size());
    EXPECT_EQ(std::vector<uint8_t>(record.end() - static_cast<std::ptrdiff_t>(want.size()), record.end()), want);

    CMakeCase& loaded = roundTripKeepingInventory<CMakeCase>();
    EXPECT_EQ(loaded.GetEvidenceKeys().size(), 3u);
    EXPECT_EQ(loaded.GetHintCycleLength(), 3);
    EXPECT_TRUE(shown(loaded, "LETTER"));
    EXPECT_TRUE(carried("CLUE_STUB"));
    loaded.Enter(nullptr);
    for (const char* t : {"REPORT", "BOTTLE", "PHONE"}) drop(loaded, std::string("EV_") + t, onTable(loaded));
    frame(loaded, 0, 0);
    EXPECT_TRUE(shown(loaded, "WINPUZZLE"));
    expectNoErrorLines();

    std::vector<uint8_t> bad(record.begin(), record.end() - static_cast<std::ptrdiff_t>(want.size()));
    aPayloadWriter other;
    SaveStringVector(other, {"MakeCaseSheriff:EV_SPOON"});
    other.writeFlag(false);
    bad.insert(bad.end(), other.data(), other.data() + other.position());
    EXPECT_TRUE(loadRecord(loaded, bad));
    EXPECT_NE(log.find("CMakeCaseSheriff::LoadSelf(). Room 'MakeCaseSheriff', bad save block"), std::string::npos) << log;
    EXPECT_EQ(loaded.GetEvidenceKeys().size(), 5u);
}

// Frames without a drop allocate nothing.
TEST_F(MakeCaseTest, QuietFramesAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    CMakeCase& room = gallery("MakeCaseTarrow");
    drop(room, "EV_MSG", onTable(room));
    watch.watched.clear();  // the watch's own record would count
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) frame(room, 0, 0);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace

namespace {

// Both gallery tables inside the fixture investigation, under their own personage scripts: each
// piece of evidence taken from the inventory's strip by a click and clicked onto the table below
// its cards; the statements and clues a card hands out go into the inventory; the fifth card closes
// the case, and neither the evidence nor those statements and clues (no script gives them a use)
// stay in the inventory.
class MakeCaseInCase : public invtest::GalleryRoomInCase {
protected:
    void settle() {
        for (int i = 0; i < 20; ++i) {
            ui.message.Close();
            frame();
        }
        for (int i = 0; i < 300 && (investigation.GetState() != CInvestigation::STATE_PLAY || ui.message.IsVisible() ||
                                    !room(current())->GetPendingPicks().empty());
             ++i) {
            ui.message.Close();
            if (investigation.GetState() == CInvestigation::STATE_PICK_ITEM) ui.pickItem.SetState(3);  // Continue
            frame();
        }
    }
    // The strip scrolled through its arrows until the piece shows, and its icon clicked.
    void takeByHand(const std::string& name) {
        CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
        for (int n = 0; n < 100; ++n) {
            const std::vector<CSpyItem*>& items = inventory.GetItems();
            const auto it = std::find_if(items.begin(), items.end(), [&](const CSpyItem* i) { return i->IsNamed(name); });
            ASSERT_NE(it, items.end()) << name;
            const auto index = static_cast<int32_t>(it - items.begin());
            if (inventory.GetScrollOffset() != 0.0f) {
                frame();
            } else if (index < inventory.GetFirstVisible()) {
                panelPress(CInventory::kPanelArrowLeft);
            } else if (index >= inventory.GetFirstVisible() + inventory.GetSlotCount()) {
                panelPress(CInventory::kPanelArrowRight);
            } else {
                takeFromStrip(name);
                return;
            }
        }
        FAIL() << "the strip never showed " << name;
    }
    struct Case {
        const char* room;
        std::vector<const char*> order;  // the table items, their pieces laid in this order
        std::vector<const char*> handedOut;
    };
    void layByHand(const Case& c) {
        CMakeCase& table = openInCase<CMakeCase>(c.room, {});
        enterPuzzle(c.room);
        settle();
        const CSpyItem* board = table.GetItem("#N_TABLE");
        ASSERT_NE(board, nullptr);
        const aVector2 p = board->GetPos();
        const int x = static_cast<int>(p.x + board->GetWidth() / 2), y = static_cast<int>(p.y + board->GetHeight() - 15);
        std::vector<const char*> handedOut;
        for (const char* t : c.order) {
            const std::string piece = std::string("EV_") + t;
            ASSERT_TRUE(carried(piece)) << piece;
            takeByHand(piece);
            frame();
            ASSERT_NE(table.GetCursorItem(), nullptr) << piece;
            ASSERT_TRUE(table.GetCursorItem()->IsNamed(piece));
            moveTo(x, y);
            frame();
            click(x, y);
            settle();
            EXPECT_EQ(table.GetCursorItem(), nullptr) << piece;
            EXPECT_TRUE(table.GetItem(t)->IsVisible()) << t;
            EXPECT_FALSE(carried(piece)) << piece;
            for (const char* given : c.handedOut) {
                if (carried(given) && std::find(handedOut.begin(), handedOut.end(), given) == handedOut.end()) {
                    handedOut.push_back(given);
                }
            }
        }
        frame();
        EXPECT_TRUE(table.IsWon());
        EXPECT_TRUE(table.GetItem("WINPUZZLE")->IsVisible());
        EXPECT_FALSE(solveShown());
        EXPECT_EQ(table.GetSolveCount(), 0);
        for (const char* given : c.handedOut) {
            EXPECT_NE(std::find(handedOut.begin(), handedOut.end(), given), handedOut.end()) << given << " never handed out";
            EXPECT_FALSE(carried(given)) << given << " left in the inventory";
        }
    }
};

TEST_F(MakeCaseInCase, TheSheriffsTableIsLaidByHand) {
    layByHand({"MakeCaseSheriff", {"BOTTLE", "PHONE", "LETTER", "PHOTO", "REPORT"}, {"PHONE_DLG_A", "CLUE_KEY", "LETTER_DLG_B"}});
}

TEST_F(MakeCaseInCase, TarrowsTableIsLaidByHand) {
    layByHand({"MakeCaseTarrow", {"NOTE", "MAGAZINE", "NEWSPAPER", "MSG", "SWEATSHIRT"}, {"NOTE_DLG_B", "NEWSPAPER_DLG_A"}});
}

}  // namespace
