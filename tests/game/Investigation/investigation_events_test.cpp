// The investigation's event actions and the modal phases they open.

#include <gtest/gtest.h>

#include <functional>

#include "investigation_play_fixture.h"
#include "items/CSpyItem.h"

using namespace invtest;

namespace {

using S = CInvestigation;

class InvestigationEvents : public InvPlayTest {
protected:
    int32_t score() const { return ui.panel.GetScore(); }
    CSpyItem* item(const char* key) { return rooms.GetItemByKey(key); }
    CInventory& inventory() { return personages.GetCurrentPersonage()->GetInventory(); }
};

// One event, the dialog's result that closes its phase, and where play goes afterwards.
struct PhaseCase {
    const char* name;
    const char* events;
    uint32_t phase;
    std::function<void(CInGameInterface&)> close;
    uint32_t after;
    const char* roomAfter;
};

}  // namespace

// Every modal phase opened by an event waits for its dialog and then returns to where it was
// opened, the block widget hidden (or goes to the map when the event says so).
TEST_F(InvestigationEvents, ModalPhasesWaitForTheirDialogs) {
    const PhaseCase cases[] = {
        {"item ident", "[NpcItemIdent]\nEventName = e\nTextId = msg_welcome\nNPC_Image = bad_use_item\nOpenItem = evidence:GUN\n",
         S::STATE_ITEM_IDENT, [](CInGameInterface& u) { u.itemIdent.SetState(3); }, S::STATE_PLAY, "office"},
        {"event for item", "[EventForItem]\nEventName = e\nNPC_Image = bad_use_item\nHideItem = office:CUP\nAddScore = 7\n",
         S::STATE_EVENT_FOR_ITEM, [](CInGameInterface& u) { u.eventForItem.SetState(3); }, S::STATE_PLAY, "office"},
        {"search finish", "[SearchFinish]\nEventName = e\nTextId = msg_welcome\nIsGoToMap = 0\n", S::STATE_SEARCH_FINISH,
         [](CInGameInterface& u) { u.searchFinish.SetState(3); }, S::STATE_PLAY, "office"},
        {"search finish to map", "[SearchFinish]\nEventName = e\nIsGoToMap = 1\n", S::STATE_SEARCH_FINISH,
         [](CInGameInterface& u) { u.searchFinish.SetState(3); }, S::STATE_GLOBAL_MAP, "GlobalMap"},
        {"location finish", "[LocationFinish]\nEventName = e\nTextId = msg_welcome\n", S::STATE_LOCATION_FINISH,
         [](CInGameInterface& u) { u.locFinish.SetState(3); }, S::STATE_GLOBAL_MAP, "GlobalMap"},
        {"end screen", "[InvestigationWin]\nEventName = e\n", S::STATE_INVESTIGATION_WIN,
         [](CInGameInterface& u) { u.endScreen.Stop(); }, S::STATE_PLAY, "office"},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        investigation.Unload();
        rooms.ClearRooms();
        playToOffice();
        addEvents(c.events);
        const int32_t scoreBefore = score();
        EXPECT_EQ(frame(), c.phase) << log;
        EXPECT_EQ(investigation.GetRememberedState(), S::STATE_PLAY);
        EXPECT_TRUE(blockShown());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), c.phase) << "the phase waits for its dialog";
        c.close(ui);
        frame();
        EXPECT_EQ(investigation.GetState(), c.after);
        EXPECT_EQ(current(), c.roomAfter);
        EXPECT_FALSE(blockShown());
        EXPECT_EQ(investigation.GetCurrentRoom()->GetState(), ROOM_ACTIVE);
        if (std::string(c.name) == "item ident") {
            EXPECT_TRUE(item("evidence:GUN")->IsVisible()) << "the event's OpenItem is shown";
        }
        if (std::string(c.name) == "event for item") {
            EXPECT_FALSE(item("office:CUP")->IsVisible());
            EXPECT_EQ(score(), scoreBefore + 7);
        }
    }
}

// The comics scene leaves the room and enters it again when it ends, then fires the next event;
// the phone call of a personage change waits for its dialog and then goes to the map by default.
TEST_F(InvestigationEvents, ComicsAndPhoneCallPhases) {
    playToOffice();
    addEvents("[EventForComics]\nEventName = comics\nComicsName = none\n"
              "[AddScore]\nEventName = after\nAddScore = 3\n"
              "[ChangePersonages]\nEventName = call\nTextIdPrefix = call\nNewPersonages = Detective\n");
    EXPECT_EQ(frame(), S::STATE_COMICS);
    EXPECT_EQ(room("office")->GetState(), ROOM_IDLE);
    const int32_t before = score();
    for (int i = 0; i < 5 && investigation.GetState() == S::STATE_COMICS; ++i) frame();
    EXPECT_EQ(investigation.GetState(), S::STATE_PLAY);
    EXPECT_EQ(room("office")->GetState(), ROOM_ACTIVE);
    EXPECT_EQ(score(), before + 3) << "the next event fired as the scene ended";

    EXPECT_EQ(frame(), S::STATE_PHONE) << log;
    EXPECT_TRUE(blockShown());
    EXPECT_EQ(frame(), S::STATE_PHONE);
    EXPECT_EQ(current(), "office");
    ui.phoneRing.Hide();
    EXPECT_EQ(frame(), S::STATE_GLOBAL_MAP) << "IsGoToMap is on by default";
    EXPECT_EQ(current(), "GlobalMap");
    EXPECT_FALSE(blockShown());
}

// The phases that go to the global map stay where they were without one.
TEST_F(InvestigationEvents, PhasesThatGoToTheMapStayWithoutOne) {
    writeRecords();
    loadInvestigation();  // no common rooms: no global map, no cards room
    start();
    ui.message.Close();
    ASSERT_EQ(investigation.GetGlobalMapRoom(), nullptr);
    addEvents("[LocationFinish]\nEventName = loc\n"
              "[SearchFinish]\nEventName = search\nIsGoToMap = 1\n"
              "[ChangePersonages]\nEventName = change\nNewPersonages = Detective\n"
              "[AddScore]\nEventName = after\nAddScore = 3\n");
    EXPECT_EQ(frame(), S::STATE_LOCATION_FINISH);
    ui.locFinish.SetState(3);
    EXPECT_EQ(frame(), S::STATE_SEARCH_FINISH) << "back where it was, and the next event fired";
    ui.searchFinish.SetState(3);
    EXPECT_EQ(frame(), S::STATE_PLAY);
    const int32_t before = score();
    EXPECT_EQ(frame(), S::STATE_PLAY) << "the personage change without a map ends where it started";
    EXPECT_EQ(current(), "office");
    EXPECT_EQ(room("office")->GetState(), ROOM_ACTIVE);
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_EQ(score(), before + 3) << "play goes on: the next event fires";
    EXPECT_FALSE(blockShown());
}

// A personage change without a phone call keeps the state it was made in, also when the
// remembered state is left over from an earlier phase (here restored from a saved game).
TEST_F(InvestigationEvents, DirectPersonageChangeKeepsTheState) {
    playToOffice();
    // A saved game in the office whose last phase was opened on the map.
    Bytes block;
    block.u32(S::STATE_PLAY).u32(S::STATE_GLOBAL_MAP).str("").str("office").f32(1.0f).u8(1).u32(0);
    ASSERT_TRUE(load(investigation, block.v));
    ASSERT_EQ(investigation.GetRememberedState(), S::STATE_GLOBAL_MAP);
    addEvents("[ChangePersonages]\nEventName = change\nNewPersonages = Detective\nIsGoToMap = 0\n");
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_EQ(current(), "office");
    EXPECT_EQ(room("office")->GetState(), ROOM_ACTIVE);
    EXPECT_FALSE(blockShown());
}

// A personage change that names no new personage keeps the current one, starts no phone
// call and says so once.
TEST_F(InvestigationEvents, PersonageChangeWithoutNewPersonageKeepsTheCurrentOne) {
    playToOffice();
    addEvents("[ChangePersonages]\nEventName = change\nTextIdPrefix = call\nIsGoToMap = 0\n");
    EXPECT_EQ(frame(), S::STATE_PLAY);
    ASSERT_NE(personages.GetCurrentPersonage(), nullptr);
    EXPECT_EQ(personages.GetCurrentPersonage()->GetName(), "Detective");
    EXPECT_FALSE(ui.phoneRing.IsVisible());
    EXPECT_EQ(countLogged("names no new personage"), 1) << log;
    EXPECT_FALSE(logged("SelectPersonage: not find"));
}

// The actions that finish at once, with their effects and log lines.
TEST_F(InvestigationEvents, ActionsThatFinishAtOnce) {
    playToOffice();
    inventory().AddItem(item("office:LETTER"));
    const int32_t start = score();
    addEvents("[ShowMessage]\nEventName = m\nTextId = msg_welcome\nAddScore = 2\n"
              "[AddScore]\nEventName = a\nAddScore = 3\n"
              "[MagicStarsChanger]\nEventName = s\nItems = office:CUP\nShowStars = 1\nAddScore = 4\n"
              "[EventForItem]\nEventName = f\nHideItem = office:CUP\nShowItem = evidence:NOTE\nAddScore = 5\nTextId = x\n"
              "[DelFromInventory]\nEventName = d\nDelItems = LETTER\n"
              "[ChangePersonages]\nEventName = c\nNewPersonages = Detective\nIsGoToMap = 0\n"
              "SendItemsList = Nobody:CUP>Detective, Detective:NOTHING>Detective\nSendFinishedTasks = Ghost:T1, Detective:NOTASK\n"
              "[ChangePersonageInfo]\nEventName = i\nItem = office:ROOM\nTypeInfo = RoomTask\nNewInfo = task_case\n");
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_TRUE(ui.message.IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "msg_welcome");
    EXPECT_EQ(score(), start + 2);
    frame();
    EXPECT_EQ(score(), start + 5);
    frame();
    EXPECT_TRUE(item("office:CUP")->IsMagicStars());
    EXPECT_EQ(score(), start + 9);
    frame();
    EXPECT_FALSE(item("office:CUP")->IsVisible()) << "no picture: applied at once, no dialog";
    EXPECT_TRUE(item("evidence:NOTE")->IsVisible());
    EXPECT_FALSE(ui.eventForItem.IsVisible());
    EXPECT_EQ(score(), start + 14);
    frame();
    EXPECT_FALSE(inventory().HasItem("LETTER"));
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_TRUE(logged("CInvestigation::OnEventChangePersonages(). Personage 'Nobody' not exist!")) << log;
    EXPECT_TRUE(logged("CInvestigation::FrameMove(). Change personage event, item 'NOTHING' not exist!"));
    EXPECT_TRUE(logged("CInvestigation::OnEventChangePersonages(). Personage 'Ghost' not exist!"));
    EXPECT_TRUE(logged("CInvestigation::OnEventChangePersonages(). Personage 'Detective', task 'NOTASK' not exist!"));
    frame();
    EXPECT_EQ(personages.GetCurrentPersonage()->GetRoomInfo("office").roomTask, "task_case");
}

// The items an event takes from the inventory, named by the item's name or by its key: the
// player picks the cup, and the event waiting for it spends what its list names. An entry that
// names nothing is told by what it lacks, and the others are still spent.
TEST_F(InvestigationEvents, DelItemsSpendsItemsByNameOrKey) {
    struct Case {
        const char* delItems;
        bool spent;
        const char* told;  // after "event 'spend': DelItems "; null: nothing
    };
    const Case cases[] = {
        {"CUP", true, nullptr},
        {"office:CUP", true, nullptr},
        {"Coin_1,office:CUP", true, "'Coin_1' names no item of any room."},
        {"archive:CUP", false, "'archive:CUP' names no item."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delItems);
        investigation.Unload();
        rooms.ClearRooms();
        cupRecord = "";  // picked straight into the inventory
        playToOffice();
        addEvents(std::string("[DelFromInventory]\nEventName = spend\nItemInInventory = CUP\nDelItems = ") + c.delItems +
                  "\n");
        log.clear();
        EXPECT_EQ(investigation.GetEventsManager().CheckNames(), c.told != nullptr ? 1 : 0) << log;
        if (c.told != nullptr) EXPECT_TRUE(logged(std::string("event 'spend': DelItems ") + c.told)) << log;
        click(289, 110);
        for (int i = 0; i < 300 && !event("spend")->IsCompleted(); ++i) frame();
        ASSERT_TRUE(event("spend")->IsCompleted()) << log;
        frame();
        EXPECT_EQ(inventory().HasItem("CUP"), !c.spent);
        EXPECT_EQ(investigation.GetState(), S::STATE_PLAY);
    }
}

// Scores are not added in a room solved through the Solve button.
TEST_F(InvestigationEvents, NoScoreInASolvedRoom) {
    playToOffice();
    room("office")->GetPropertys().canSolve = true;
    ui.panel.SetState(CDialogSpyGamePanel::RESULT_SOLVE);
    EXPECT_EQ(frame(), S::STATE_SOLVE_CONFIRM);
    EXPECT_TRUE(blockShown());
    ui.solveConfirm.SetState(3);
    EXPECT_EQ(frame(), S::STATE_PLAY);
    ASSERT_NE(room("office")->GetSolveCount(), 0);
    const int32_t start = score();
    addEvents("[AddScore]\nEventName = a\nAddScore = 3\n[ShowMessage]\nEventName = m\nTextId = msg_welcome\nAddScore = 2\n");
    frame();
    frame();
    EXPECT_EQ(score(), start);
}

// A jump: the history kept or cleared, the map allowed or not.
TEST_F(InvestigationEvents, JumpToRoomWithBackAndMapSwitches) {
    playToOffice();
    addEvents("[JumpToRoom]\nEventName = j1\nJumpRoomName = archive\n"
              "[JumpToRoom]\nEventName = j2\nJumpRoomName = office\nBackDisable = 1\nMapDisable = 1\n"
              "[JumpToRoom]\nEventName = j3\nJumpRoomName = nowhere\n");
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_EQ(current(), "archive");
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"office"}));
    EXPECT_TRUE(ui.panel.pBackBtnPanel->IsVisible());
    EXPECT_TRUE(ui.panel.pMap->IsEnabled());
    frame();  // the fixture's own event of the archive comes first
    frame();
    EXPECT_EQ(current(), "office");
    EXPECT_TRUE(investigation.GetHistory().empty());
    EXPECT_FALSE(ui.panel.pBackBtnPanel->IsVisible());
    EXPECT_FALSE(ui.panel.pMap->IsEnabled());
    EXPECT_FALSE(investigation.IsMapAllowed());
    frame();
    EXPECT_EQ(current(), "office");
    EXPECT_TRUE(logged("Cannot find room: nowhere"));
}

// The end: the hidden evidence is counted, the investigation stops in state 26 and draws only
// its error text.
TEST_F(InvestigationEvents, InvestigationCloseFinishes) {
    playToOffice();
    addEvents("[InvestigationClose]\nEventName = end\n");
    EXPECT_EQ(frame(), S::STATE_FINISHED);
    EXPECT_TRUE(logged("Warning, remain not opened '2' items in evidence box!")) << log;
    EXPECT_EQ(investigation.GetCurrentRoom(), nullptr);
    EXPECT_EQ(frame(), S::STATE_FINISHED);
}

// A movie path taken from data that leaves the game's folders is a missing movie.
TEST_F(InvestigationEvents, MissingOrUnsafeMovieIsNotPlayed) {
    playToOffice();
    addEvents("[PlayFlash]\nEventName = f1\nFlashFile = none.swf\n[PlayFlash]\nEventName = f2\nFlashFile = ../../etc/x.swf\n");
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_TRUE(logged("CInvestigation::OnEvent(). Error play flash 'flash:none.swf'!")) << log;
    EXPECT_TRUE(event("f1")->IsCompleted());
    EXPECT_EQ(frame(), S::STATE_PLAY);
    EXPECT_TRUE(logged("Error play flash 'flash:../../etc/x.swf'!"));
    EXPECT_EQ(current(), "office");
    EXPECT_EQ(room("office")->GetState(), ROOM_ACTIVE);
}

// Condition keys name their room: a key without one finds no item, not even in the current room
// (a missing win item passes, a missing visibility item completes its event unfired).
TEST_F(InvestigationEvents, ConditionKeysWithoutARoomFindNoItem) {
    playToOffice();
    const int32_t start = score();
    addEvents("[AddScore]\nEventName = w\nWinItemsList = CUP\nAddScore = 1\n"
              "[AddScore]\nEventName = v\nVisibilityItems = CUP\nAddScore = 2\n");
    frame();
    frame();
    EXPECT_TRUE(event("w")->IsCompleted());
    EXPECT_TRUE(event("v")->IsCompleted());
    EXPECT_EQ(score(), start + 1);
    EXPECT_TRUE(logged("item ':CUP' not exist, entry 'CUP' passes")) << log;
    EXPECT_TRUE(logged("CSpyEventBase::CheckVisibilityItems(). Item 'CUP' not exist!")) << log;
}

// An item cloned during play counts in the conditions read before it existed.
TEST_F(InvestigationEvents, ConditionsSeeItemsClonedDuringPlay) {
    playToOffice();
    const int32_t start = score();
    addEvents("[AddScore]\nEventName = gate\nLocation = archive\n"
              "[AddScore]\nEventName = c\nAfterEvents = gate\nWinItemsList = office:CUP2\nAddScore = 1\n");
    frame();  // held back by the gate, the missing clone looked up
    ASSERT_NE(room("office")->GetItemManager().CloneItem("CUP", "CUP2", nullptr, nullptr), nullptr);
    event("gate")->SetCompleted();
    frame();
    frame();
    EXPECT_FALSE(event("c")->IsCompleted()) << "the clone's win condition is not met";
    EXPECT_EQ(score(), start);
    EXPECT_FALSE(logged("not exist")) << log;
}

namespace {

int occurrences(const std::string& log, const std::string& text) {
    int n = 0;
    for (std::size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + text.size())) ++n;
    return n;
}

// One row of the check at load: files of the fixture's investigation written over (or added), and
// the lines logged.
struct LoadNamesCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;  // below the investigation's folder
    std::vector<std::string> lines;  // each logged exactly once; nothing else names CheckNames
};

// The office's script of the fixture with `record` added to its item CUP.
std::string officeScript(const std::string& record, const std::string& more = "") {
    return "[ROOM]\nRoomTask = task_office\nMustPickItems = CUP\n\n[CUP]\nAbout = about_cup\n" + record +
           "\n[LETTER]\nAbout = about_letter\n" + more;
}

}  // namespace

// The story's names are checked once, when the investigation is read: each fault is one line,
// not repeated by the reset, the entry or the frames of play; the story plays as before. The
// events' lines name the event and the key, the task scripts' lines the script, the section and
// the key. A required key given empty is a fault (an optional one given empty is its default);
// so is a text id missing from the texts it is shown from, or whose text is empty.
TEST_F(InvestigationEvents, StoryNamesCheckedOnceWhenRead) {
    const std::string events = "CSpyEventsManager::CheckNames(). Investigation 'Case1', ";
    const std::string scripts = "CPersonagesManager::CheckNames(). Investigation 'Case1', script ";
    const std::string original = readFile(root + "_Investigations/Case1/_events.ini");
    const std::string caseTexts = readFile(root + "Language/English/_Investigations/Case1/investigation.txt");
    const LoadNamesCase cases[] = {
        {"the fixture's story", {}, {}},
        {"a location of no room, an unknown name to wait for, two events waiting on each other, a missing item",
         {{"_events.ini",
           "[ShowMessage]\nEventName = welcome\nLocation = ofice\nTextId = msg_welcome\n"
           "[AddScore]\nEventName = bonus\nAfterEvents = welcome, welcom\nAddScore = 5\n"
           "[EventBase]\nEventName = x\nAfterEvents = y\n[EventBase]\nEventName = y\nAfterEvents = x\n"
           "[EventForItem]\nEventName = show\nAfterEvents = bonus\nShowItem = office:CUPP\n"}},
         {events + "event 'welcome': Location 'ofice' names no room.",
          events + "event 'bonus': AfterEvents 'welcom' names no event.",
          events + "events 'x', 'y' wait on one another (AfterEvents): none of them ever starts.",
          events + "event 'show': ShowItem 'office:CUPP' names no item."}},
        {"a use target of no item", {{"office/Detective.ai", officeScript("UseTo = office:LETTR\n")}},
         {scripts + "'office/Detective.ai' [CUP]: UseTo 'office:LETTR' names no item."}},
        {"a use target in no room", {{"office/Detective.ai", officeScript("UseTo = Ofice:LETTER\n")}},
         {scripts + "'office/Detective.ai' [CUP]: UseTo 'Ofice:LETTER' names no item."}},
        {"a use target without its room, beside ones with it",
         {{"office/Detective.ai", officeScript("UseTo = office:LETTER LETTER, archive:BOX\n")}},
         {scripts + "'office/Detective.ai' [CUP]: UseTo ':LETTER' names no item."}},
        {"a big cursor of no item", {{"office/Detective.ai", officeScript("CursorBigItem = CUPP\n", "CursorBigItem = archive:BOX\n")}},
         {scripts + "'office/Detective.ai' [CUP]: CursorBigItem 'office:CUPP' names no item."}},
        {"item-info changes naming no personage, room or item",
         {{"office/Detective.ai",
           officeScript("ChangeItemInfoAtUse = @Detectiv:About:x, #archiv:$BOX:About:y, $LETER:About:z, "
                        "$LETTER:UseTo:office:DESC, @ALL:#office:$CU?:About:w, #archive:$BOX:UseTo:CLS\n"
                        "ChangeItemInfoAtPick = #arhive:$ROOM:RoomTask:t, @Detective:$ROOM:RoomTask:t\n")}},
         {scripts + "'office/Detective.ai' [CUP]: ChangeItemInfoAtUse 'Detectiv' names no personage.",
          scripts + "'office/Detective.ai' [CUP]: ChangeItemInfoAtUse 'archiv:BOX' names no item.",
          scripts + "'office/Detective.ai' [CUP]: ChangeItemInfoAtUse 'office:LETER' names no item.",
          scripts + "'office/Detective.ai' [CUP]: ChangeItemInfoAtUse 'office:DESC' names no item.",
          scripts + "'office/Detective.ai' [CUP]: ChangeItemInfoAtPick 'arhive' names no room."}},
        {"a section of no item", {{"office/Detective.ai", officeScript("", "[LETTR]\nAbout = about_letter\n")}},
         {scripts + "'office/Detective.ai' [LETTR]: section 'office:LETTR' names no item."}},
        {"room task lines of no item and of no group",
         {{"office/Detective.ai",
           "[ROOM]\nMustPickItems = CUP, *CUPP\nMustClickItems = LETTER[2]\nMustUseItems = DESK\nMustPickGroups = clues\n"}},
         {scripts + "'office/Detective.ai' [ROOM]: MustPickItems 'office:CUPP' names no item.",
          scripts + "'office/Detective.ai' [ROOM]: MustClickItems 'office:LETTER_1' names no item.",
          scripts + "'office/Detective.ai' [ROOM]: MustPickGroups 'office:clues' names no hidden-object group."}},
        {"an investigation task line of no item",
         {{"Detective.ai", "[INVESTIGATION]\nInvTask = task_case\nMustPickItems = LETTER, LETER\nMustUseItems = BOX[1]\n"}},
         {scripts + "'Detective.ai' [INVESTIGATION]: MustPickItems 'LETER' names no item of any room.",
          scripts + "'Detective.ai' [INVESTIGATION]: MustUseItems 'BOX_1' names no item of any room."}},
        {"a map place of no item", {{"GlobalMap.AI/Detective.ai", "[LOC_OFFICE]\nUseTo = ONESELF\n[LOC_OFICE]\nUseTo = ONESELF\n"}},
         {scripts + "'GlobalMap.AI/Detective.ai' [LOC_OFICE]: section 'GlobalMap:LOC_OFICE' names no item."}},
        {"task lines an event shows or hides that no script has",
         {{"_events.ini", original + "\n[ChangeVisibleTasks]\nEventName = lines\nAfterEvents = bonus\n"
                          "ShowInvTasks = LETTER, LETER\nShowRoomTasks = office:CUP, office:CPU, archive:CUP\n"
                          "HideRoomTasks = ofice:CUP\n"}},
         {events + "event 'lines': ShowInvTasks 'LETER' names no task line of the investigation.",
          events + "event 'lines': ShowRoomTasks 'office:CPU' names no task line of the room.",
          events + "event 'lines': ShowRoomTasks 'archive:CUP' names no task line of the room.",
          events + "event 'lines': HideRoomTasks 'ofice' names no room."}},
        {"a comics scene of no pages",
         {{"_events.ini", original + "\n[EventForComics]\nEventName = strip\nAfterEvents = bonus\nComicsName = cas\n"
                          "[EventForComics]\nEventName = case\nAfterEvents = bonus\nComicsName = case\n"}},
         {events + "event 'strip': ComicsName 'cas' names no comics."}},
        {"a location and a list of events to wait for given empty",
         {{"_events.ini", original + "\n[ShowMessage]\nEventName = hello\nLocation =\nAfterEvents = bonus\nTextId = msg_welcome\n"
                          "[AddScore]\nEventName = more\nLocation = archive\nAfterEvents =\nAddScore = 1\n"}},
         {}},
        {"action keys given empty",
         {{"_events.ini", original + "\n[JumpToRoom]\nEventName = hall\nAfterEvents = bonus\nJumpRoomName =\n"
                          "[EventForItem]\nEventName = photo\nAfterEvents = bonus\nShowItem =\n"
                          "[ChangePersonages]\nEventName = call\nAfterEvents = bonus\nNewPersonages =\n"
                          "[PersonagesDialog]\nEventName = talk\nAfterEvents = bonus\nDialogWithPersonages =\nTextIdPrefix = p\n"
                          "[NpcItemIdent]\nEventName = ident\nAfterEvents = bonus\nItemInInventory = LETTER\n"
                          "NPC_Image = bad_use_item\nTextId = msg_welcome\nShowItem = office:CUP\nOpenItem =\n"
                          "[DelFromInventory]\nEventName = del\nAfterEvents = bonus\nDelItems =\n"
                          "[PlayFlash]\nEventName = movie\nAfterEvents = bonus\nFlashFile =\n"
                          "[ShowMessage]\nEventName = say\nAfterEvents = bonus\nTextId =\n"}},
         {events + "event 'hall': JumpRoomName '' names no room.",
          events + "event 'talk': DialogWithPersonages '' names no personage.",
          events + "event 'del': DelItems '' names no item of any room.",
          events + "event 'movie': FlashFile '' names no movie file.", events + "event 'say': TextId '' names no text.",
          events + "event 'talk': TextIdPrefix 'p' names no text prefix."}},
        {"a finished task the personage lacks, a movie that is not there, texts missing or empty",
         {{"_events.ini", original + "\n[ChangePersonages]\nEventName = call\nAfterEvents = bonus\nNewPersonages = Detective\n"
                          "SendFinishedTasks = Detective:LETTER, Detective:LETER\n"
                          "[PlayFlash]\nEventName = movie\nAfterEvents = bonus\nFlashFile = intro.sw\n"
                          "[PlayFlash]\nEventName = shown\nAfterEvents = bonus\nFlashFile = intro.swf\n"
                          "[ShowMessage]\nEventName = say\nAfterEvents = bonus\nTextId = msg_welcom\n"
                          "[SearchFinish]\nEventName = blank\nAfterEvents = bonus\nLocation = office\nTextId = msg_blank\n"},
          {"../../Language/English/_Investigations/Case1/investigation.txt", caseTexts + "msg_blank \"\"\n"}},
         {events + "event 'call': SendFinishedTasks 'Detective:LETER' names no task line of the personage.",
          events + "event 'movie': FlashFile 'intro.sw' names no movie file.",
          events + "event 'say': TextId 'msg_welcom' names no text.",
          events + "event 'blank': TextId 'msg_blank' names no text."}},
        {"task-script keys given empty keep their defaults",
         {{"office/Detective.ai", "[ROOM]\nRoomTask = task_office\nMustPickItems = CUP\nMustClickItems =\nMustPickGroups = ,\n"
                                  "[CUP]\nAbout = about_cup\nUseTo =\nCursorBigItem =\nChangeItemInfoAtUse =\n"
                                  "ChangeItemInfoAtPick =\nChangeStateAtUse =\n"},
          {"Detective.ai", "[INVESTIGATION]\nInvTask = task_case\nMustPickItems = LETTER\nMustUseItems =\n"}},
         {}},
        {"state changes naming no personage",
         {{"office/Detective.ai", officeScript("ChangeStateAtUse = @Detectiv:Open:1, @ALL:Open:1, @Detective:Open:1, Open:1\n")}},
         {scripts + "'office/Detective.ai' [CUP]: ChangeStateAtUse 'Detectiv' names no personage."}},
        {"task-script texts missing from the texts they show from",
         {{"office/Detective.ai", "[ROOM]\nRoomTask = task_ofice\nFirstEnter = msg_welcome\nEnterToRoom = about_cup\n"
                                  "MustPickItems = CUP\n[CUP]\nAbout = about_cupp\n[LETTER]\nAbout = about_letter\n"},
          {"Detective.ai", "[INVESTIGATION]\nInvTask = task_cas\nMustPickItems = LETTER\n"}},
         {scripts + "'office/Detective.ai' [ROOM]: RoomTask 'task_ofice' names no text.",
          scripts + "'office/Detective.ai' [ROOM]: FirstEnter 'msg_welcome' names no text.",
          scripts + "'office/Detective.ai' [CUP]: About 'about_cupp' names no text.",
          scripts + "'Detective.ai' [INVESTIGATION]: InvTask 'task_cas' names no text."}},
        {"a room's text given empty",
         {{"../../Language/English/_Locations/Rooms/office/room.txt",
           "task_office \"\"\nabout_cup \"A cup.\"\nabout_letter \"A letter.\"\n"}},
         {scripts + "'office/Detective.ai' [ROOM]: RoomTask 'task_office' names no text."}},
    };
    const std::string folder = root + "_Investigations/Case1/";
    // A comics scene of one page, and a movie.
    writeText(root + "Language/English/Comics/case_p1.jpg", "page");
    writeText(root + "Language/English/Flash/intro.swf", "movie");
    app.getFileServer().setAssign("flash", "language:Flash/");
    for (const LoadNamesCase& c : cases) {
        SCOPED_TRACE(c.label);
        investigation.Unload();
        rooms.ClearRooms();
        std::vector<std::pair<std::string, std::string>> kept;  // the files as they were ("" when none)
        for (const auto& [file, text] : c.files) {
            kept.emplace_back(file, readFile(folder + file));
            writeText(folder + file, text);
        }
        file_forgetDiskCache();
        log.clear();
        addCommonRooms();
        loadInvestigation();
        ASSERT_GT(investigation.GetEventsManager().GetEventCount(), 0u);
        for (const std::string& line : c.lines) EXPECT_EQ(occurrences(log, line + "\n"), 1) << line << "\n" << log;
        EXPECT_EQ(occurrences(log, "CheckNames"), static_cast<int>(c.lines.size())) << log;
        start();
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(occurrences(log, "CheckNames"), static_cast<int>(c.lines.size())) << log;
        for (const auto& [file, text] : kept) {
            if (text.empty()) {
                std::filesystem::remove(folder + file);
            } else {
                writeText(folder + file, text);
            }
        }
    }
}

namespace {
// The demo's global pictures, sounds and music, which the game has loaded before an investigation:
// the events show and play them.
void loadDemoLists(CResManager& hub) {
    hub.GetImageManager()->LoadList("gamedata:Images/_images.list", "");
    hub.GetSoundManager()->LoadList("gamedata:Sounds/_sounds.list", "");
    hub.GetMusicManager()->LoadList("gamedata:Music/playlist.txt", "");
}
}  // namespace

// The demo as shipped names only what it has.
TEST_F(InvestigationEvents, TheShippedDemoNamesOnlyWhatItHas) {
    const std::string demo = std::string(ZENTHA_TEST_DATA) + "/../../demo/GameData/";
    app.getFileServer().setAssign("gamedata", demo.c_str());
    app.getFileServer().setAssign("language", (demo + "Language/English/").c_str());
    app.getFileServer().setAssign("flash", "language:Flash/");
    file_forgetDiskCache();
    loadDemoLists(*hub);
    addCommonRooms();
    loadInvestigation("Demo");
    EXPECT_GT(investigation.GetEventsManager().GetEventCount(), 10u) << log;
    EXPECT_EQ(occurrences(log, "CheckNames"), 0) << log;
}

// The demo's study door, with the key's use target broken: the line says so at load, naming the
// script, the section, the key and the target, where play would only stop at the door.
TEST_F(InvestigationEvents, TheDemoWithABrokenUseTargetSaysSoAtLoad) {
    const std::string demo = root + "demo/";
    std::filesystem::copy(std::string(ZENTHA_TEST_DATA) + "/../../demo/GameData/", demo,
                          std::filesystem::copy_options::recursive);
    app.getFileServer().setAssign("gamedata", demo.c_str());
    app.getFileServer().setAssign("language", (demo + "Language/English/").c_str());
    app.getFileServer().setAssign("flash", "language:Flash/");
    loadDemoLists(*hub);
    const std::string script = demo + "_Investigations/Demo/Study/Detective.ai";
    const std::string shipped = readFile(script);
    const std::string target = "UseTo=Study:HallDoor\n";
    ASSERT_NE(shipped.find(target), std::string::npos);
    for (const char* broken : {"Study:NoDoor", "NoRoom:HallDoor"}) {
        SCOPED_TRACE(broken);
        investigation.Unload();
        rooms.ClearRooms();
        std::string text = shipped;
        text.replace(text.find(target), target.size(), std::string("UseTo=") + broken + "\n");
        writeText(script, text);
        file_forgetDiskCache();
        log.clear();
        addCommonRooms();
        loadInvestigation("Demo");
        const std::string line = "CPersonagesManager::CheckNames(). Investigation 'Demo', script 'Study/Detective.ai' [Key]: "
                                 "UseTo '" + std::string(broken) + "' names no item.\n";
        EXPECT_EQ(occurrences(log, line), 1) << log;
        EXPECT_EQ(occurrences(log, "CheckNames"), 1) << log;
    }
}
