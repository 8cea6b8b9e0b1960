// The check of the task scripts' names once an investigation's scripts are read: every name a
// script gives that the investigation lacks, every value it cannot take (a key given empty keeps
// its default, untold) and every text id missing from the texts it is shown from, one line each.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "Personages/CPersonagesManager.h"
#include "../items/items_fixture.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

using namespace itemtest;

namespace {

// The rooms of the investigation, their items made from texts.
class ScriptRooms : public CRoomsView {
public:
    // Rooms are counted and named from order, in the order addRoom added them, so order and rooms
    // must be filled together; index 0 is hall and index 1 is GlobalMap.
    size_t GetRoomCount() const override { return order.size(); }
    const std::string& GetRoomNameAt(size_t index) const override { return order[index]; }
    // An unknown room name gives nullptr without adding to the map, which is why find is used
    // rather than operator[].
    CSpyItemManager* GetRoomItems(const std::string& roomName) const override {
        auto it = rooms.find(roomName);
        return it == rooms.end() ? nullptr : it->second.get();
    }
    // No room here is reset in full.
    bool IsEveryFullReset(const std::string&) const override { return false; }
    // The key's room is looked up first; a key whose room is not listed, such as 'attic:LETTER' in
    // the cases below, gives nullptr before any item name is searched.
    CSpyItem* GetItemByKey(const CItemKey& key) const override {
        CSpyItemManager* items = GetRoomItems(key.GetRoomName());
        return items != nullptr ? items->FindItem(key.GetItemName()) : nullptr;
    }

    // Room names in the order they were added; rooms below owns each room's item manager under the
    // same name.
    std::vector<std::string> order;
    std::map<std::string, std::unique_ptr<CSpyItemManager>> rooms;
};

// One table row: the script files written under the investigation's folder for this run, and the
// exact tails of the lines CheckNames must log.
struct ScriptCase {
    const char* label;
    std::map<std::string, std::string> scripts;  // below the investigation's folder
    std::vector<std::string> lines;              // after the common start; each logged exactly once
};

class ScriptNamesTest : public ItemsTest {
protected:
    // Every test starts with two rooms and two text groups. Room scripts under hall/ are checked
    // against the hall's items and texts, and map scripts against GlobalMap's items.
    void SetUp() override {
        ItemsTest::SetUp();
        // The room hall: CUP, LETTER, BOX_1, BOX_2 and the hidden-object group G0; the map's place
        // LOC_HALL.
        addRoom("hall", {"CUP", "LETTER", "BOX_1", "BOX_2", "g0"}, "[g0]\nObject = g0\nISpyGroup = G0\nDiffLevel = 1\n");
        addRoom("GlobalMap", {"LOC_HALL"}, "");
        // The hall's texts, and the investigation's own.
        const std::string hall = "task_hall \"Search the hall\"\nabout_cup \"A cup.\"\nblank \"\"\n";
        // The hall's texts go into group 'hall' and the investigation's into 'Case'. So task_case
        // exists only for the investigation: the texts case expects a hall script's FirstEnter =
        // task_case to be reported, and blank, present but empty, to be reported too.
        texts.parseText(hall.data(), hall.size(), "room.txt", "hall");
        const std::string own = "task_case \"Solve the case\"\n";
        texts.parseText(own.data(), own.size(), "investigation.txt", "Case");
    }

    // Each listed name with no section in itemsIni gets a minimal one whose Object is the name
    // itself. For hall, [g0] is already written, so only CUP, LETTER, BOX_1 and BOX_2 are
    // appended.
    void addRoom(const std::string& room, std::initializer_list<const char*> names, std::string itemsIni) {
        for (const char* n : names) {
            // Searching for the bracketed name keeps a caller's own section from being written
            // twice.
            if (itemsIni.find(std::string("[") + n + "]") == std::string::npos) {
                itemsIni += std::string("[") + n + "]\nObject = " + n + "\n";
            }
        }
        const std::string objects = plainObjects(names);
        auto m = std::make_unique<CSpyItemManager>();
        aOptionsFile o, a, b;
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        a.loadFromMemory(itemsIni.data(), itemsIni.size(), "items.ini");
        m->CreateItems(nullptr, room, kDataFolder, o, a, b);
        // The name is listed before the manager is moved in, keeping order and rooms in step.
        rooms.order.push_back(room);
        rooms.rooms[room] = std::move(m);
    }

    ScriptRooms rooms;
    aLocaleServer texts;
};

}  // namespace

TEST_F(ScriptNamesTest, EachFaultLoggedOnce) {
    // Every expected tail is matched only with this prefix in front and a newline after it.
    const std::string at = "CPersonagesManager::CheckNames(). Investigation 'Case', script ";
    // An empty lines list means CheckNames must log nothing and return 0: both for scripts whose
    // names all exist and for keys left empty. A bracket count expands to numbered names, so
    // BOX[2] gives BOX_1 and BOX_2, both present, while BOX[3] reaches the missing 'hall:BOX_3'. A
    // leading * is dropped from the reported name, as *CUPP gives 'hall:CUPP'.
    const ScriptCase cases[] = {
        {"scripts that name only what there is",
         {{"hall/Anna.ai",
           "[ROOM]\nRoomTask = task_hall\nFirstEnter = about_cup\nMustPickItems = CUP, BOX[2]\nMustPickGroups = G0\n"
           "[CUP]\nAbout = about_cup\nUseTo = hall:LETTER\nCursorBigItem = LETTER\n"
           "ChangeItemInfoAtUse = @Bob:$LETTER:About:about_cup, #hall:$ROOM:RoomTask:task_hall, $BOX_1:UseTo:ONESELF\n"
           "ChangeStateAtUse = @Bob:Open:1, @ALL:Open:1, Open:1\n"
           "[LETTER]\nClickUse = EVIDENCE\n"},
          {"Anna.ai", "[INVESTIGATION]\nInvTask = task_case\nMustPickItems = LETTER\n[LETTER]\nAbout = task_case\n"},
          {"GlobalMap.AI/Anna.ai", "[LOC_HALL]\nUseTo = ONESELF\n"}},
         {}},
        {"a section of no item", {{"hall/Anna.ai", "[CUPP]\nAbout = about_cup\n"}},
         {"'hall/Anna.ai' [CUPP]: section 'hall:CUPP' names no item."}},
        {"use targets of no item", {{"hall/Anna.ai", "[CUP]\nUseTo = hall:LETER, attic:LETTER\n"}},
         {"'hall/Anna.ai' [CUP]: UseTo 'hall:LETER' names no item.",
          "'hall/Anna.ai' [CUP]: UseTo 'attic:LETTER' names no item."}},
        {"a big cursor of no item", {{"hall/Anna.ai", "[CUP]\nCursorBigItem = LETER\n"}},
         {"'hall/Anna.ai' [CUP]: CursorBigItem 'hall:LETER' names no item."}},
        {"item-info changes naming no personage, item or room",
         {{"hall/Anna.ai", "[CUP]\nChangeItemInfoAtUse = @Bobb:About:x, $LETER:About:y, #attic:$ROOM:RoomTask:t, "
                           "$LETTER:UseTo:hall:BOXX\nChangeItemInfoAtPick = #hal:$BOX_1:About:z\n"}},
         {"'hall/Anna.ai' [CUP]: ChangeItemInfoAtUse 'Bobb' names no personage.",
          "'hall/Anna.ai' [CUP]: ChangeItemInfoAtUse 'hall:LETER' names no item.",
          "'hall/Anna.ai' [CUP]: ChangeItemInfoAtUse 'attic' names no room.",
          "'hall/Anna.ai' [CUP]: ChangeItemInfoAtUse 'hall:BOXX' names no item.",
          "'hall/Anna.ai' [CUP]: ChangeItemInfoAtPick 'hal:BOX_1' names no item."}},
        {"a state change naming no personage", {{"hall/Anna.ai", "[CUP]\nChangeStateAtUse = @Bobb:Open:1, @Bob:Open:0\n"}},
         {"'hall/Anna.ai' [CUP]: ChangeStateAtUse 'Bobb' names no personage."}},
        {"room task lines of no item and of no group",
         {{"hall/Anna.ai", "[ROOM]\nMustPickItems = CUP, *CUPP\nMustClickItems = BOX[3]\nMustPickGroups = G9\n"}},
         {"'hall/Anna.ai' [ROOM]: MustPickItems 'hall:CUPP' names no item.",
          "'hall/Anna.ai' [ROOM]: MustClickItems 'hall:BOX_3' names no item.",
          "'hall/Anna.ai' [ROOM]: MustPickGroups 'hall:G9' names no hidden-object group."}},
        {"investigation task lines of no item",
         {{"Anna.ai", "[INVESTIGATION]\nMustPickItems = LETER\nMustUseItems = BOX[3]\n"}},
         {"'Anna.ai' [INVESTIGATION]: MustPickItems 'LETER' names no item of any room.",
          "'Anna.ai' [INVESTIGATION]: MustUseItems 'BOX_3' names no item of any room."}},
        {"a map place of no item", {{"GlobalMap.AI/Anna.ai", "[LOC_HAL]\nUseTo = ONESELF\n"}},
         {"'GlobalMap.AI/Anna.ai' [LOC_HAL]: section 'GlobalMap:LOC_HAL' names no item."}},
        {"keys given empty keep their defaults",
         {{"hall/Anna.ai", "[ROOM]\nMustPickItems =\nMustPickGroups = ,\n[CUP]\nUseTo =\nCursorBigItem =\n"
                           "ChangeItemInfoAtUse =\nChangeItemInfoAtPick = ,\nChangeStateAtUse =\n[LETTER]\nAbout =\n"},
          {"Anna.ai", "[INVESTIGATION]\nMustClickItems =\n"}},
         {}},
        {"texts missing from their group or empty",
         {{"hall/Anna.ai", "[ROOM]\nRoomTask = task_hal\nFirstEnter = task_case\nEnterToRoom = blank\n[CUP]\nAbout = about_cupp\n"},
          {"Anna.ai", "[INVESTIGATION]\nInvTask = task_cas\n"}},
         {"'hall/Anna.ai' [ROOM]: RoomTask 'task_hal' names no text.",
          "'hall/Anna.ai' [ROOM]: FirstEnter 'task_case' names no text.",
          "'hall/Anna.ai' [ROOM]: EnterToRoom 'blank' names no text.",
          "'hall/Anna.ai' [CUP]: About 'about_cupp' names no text.",
          "'Anna.ai' [INVESTIGATION]: InvTask 'task_cas' names no text."}},
        {"an item's click use, its texts and its scores",
         {{"hall/Anna.ai", "[CUP]\nClickUse =\n[LETTER]\nClickUse = EVIDENSE\nSuccessApply = about_cupp\nBadUse = blank\n"
                           "AddScoreOnPick = ten\nAddScoreOnApplyItem = 5\nHideCursorInRoom = on\n"
                           "[BOX_1]\nClickUse = about_cup\nSuccessApply = about_cup\n[BOX_2]\nClickUse = INVCARD\n"}},
         {"'hall/Anna.ai' [LETTER]: ClickUse 'EVIDENSE' names no text (nor EVIDENCE, EVIDENCE_WT, INVCARD).",
          "'hall/Anna.ai' [LETTER]: SuccessApply 'about_cupp' names no text.",
          "'hall/Anna.ai' [LETTER]: BadUse 'blank' names no text.",
          "'hall/Anna.ai' [LETTER]: AddScoreOnPick 'ten' is no number in [-1000000, 1000000]: kept its default 0.",
          "'hall/Anna.ai' [LETTER]: HideCursorInRoom 'on' is no flag (a number, 0 for off): kept its default 0."}},
    };
    const std::string folder = root + "case/";
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The whole folder is removed, so no script of an earlier case is read in this one.
        std::filesystem::remove_all(folder);
        // The investigation's room list names only hall.
        writeText(folder + "_rooms.list", "hall\n");
        for (const auto& [file, text] : c.scripts) writeText(folder + file, text);
        writeText(folder + "Bob.ai", "");  // Bob is a personage of the investigation, with no tasks
        file_forgetDiskCache();
        // Capture starts before loading, so whatever the loaders log is captured as well.
        std::string log;
        log_setCapture(&log);
        CPersonagesManager manager;
        aOptionsFile settings;
        // Anna and Bob are the personages, Anna the starting one. Bob's script is empty, so '@Bob'
        // resolves and '@Bobb' does not.
        const std::string ini = "[Personages]\nPersonagesList = Anna, Bob\nStartPersonages = Anna\n";
        settings.loadFromMemory(ini.data(), ini.size(), (folder + "_investigation.ini").c_str());
        // The personages are created from the settings, then the map scripts and the folder's
        // scripts for investigation 'Case' are read, and only then are the names checked.
        manager.CreatePersonages(settings, nullptr, &rooms);
        manager.LoadGlobalMapAi(folder + "GlobalMap.AI/", "GlobalMap");
        manager.LoadPersonagesAi(folder, "Case");
        // A snapshot of what loading logged, so the count of newlines at the end holds only what
        // CheckNames added.
        const std::string read = log;
        // The returned number is the count of faults found. With the texts given, text ids are
        // checked as well.
        const int32_t faults = manager.CheckNames("Case", folder, &texts);
        // Without the texts, only the texts go unchecked.
        int32_t textLines = 0;
        for (const std::string& line : c.lines) {
            // Counts the expected text faults. A value shown as '' is not counted. The click-use
            // case has three text faults (EVIDENSE, about_cupp, blank) and two others (the score
            // and the flag).
            textLines += line.find("names no text") != std::string::npos && line.find(" '' ") == std::string::npos;
        }
        log_setCapture(nullptr);
        // One fault per expected line: the count must equal the number of lines.
        EXPECT_EQ(faults, static_cast<int32_t>(c.lines.size())) << log;
        for (const std::string& line : c.lines) {
            std::size_t n = 0;
            const std::string whole = at + line + "\n";
            // Counts every occurrence of the whole line, prefix and newline included, searching
            // again past each match. Requiring exactly one catches a missing line as well as a
            // repeated one.
            for (std::size_t p = log.find(whole); p != std::string::npos; p = log.find(whole, p + whole.size())) ++n;
            EXPECT_EQ(n, 1u) << line << "\n" << log;
        }
        // The newlines added after the snapshot must equal the expected lines, so CheckNames logs
        // no other line.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n') - std::count(read.begin(), read.end(), '\n'),
                  static_cast<std::ptrdiff_t>(c.lines.size()))
            << "nothing else is logged\n" << log;

        // A new manager reads the same rooms and files, so the second check starts from a fresh
        // load.
        CPersonagesManager again;
        again.CreatePersonages(settings, nullptr, &rooms);
        again.LoadGlobalMapAi(folder + "GlobalMap.AI/", "GlobalMap");
        again.LoadPersonagesAi(folder, "Case");
        std::string quiet;
        log_setCapture(&quiet);
        // Without texts, text faults are not counted. For the click-use case that gives 5 - 3 = 2,
        // and for the texts-only case 5 - 5 = 0.
        EXPECT_EQ(again.CheckNames("Case", folder), static_cast<int32_t>(c.lines.size()) - textLines) << quiet;
        log_setCapture(nullptr);
    }
}
