/*
 * Tests an event system for an investigation game: reading event sections from ini text into typed
 * events, which start conditions each event class tests, how CanStart judges those conditions
 * against a fake investigation, the name check that reports what a story names but the
 * investigation lacks, choosing one event per GetNextEvent call, and saving and loading completion
 * state. Most tests are tables: each case builds a fresh EventsFixture, often fills its fake
 * investigation through Populate, reads ini text, then checks the captured log and the events'
 * state. Every expected log line must appear exactly once, and the total line count must match, so
 * any extra log line fails the case.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "Investigation/SpyEvents.h"
#include "events_fixture.h"
#include "util/a_payload.h"

using namespace eventtest;
using namespace SpyEvents;

namespace {

// Downcasts an event to the class a case expects. On a mismatch it records a gtest failure naming
// the real class, then throws so the caller never dereferences null.
template <class T>
T& As(CSpyEventBase& e) {
    T* p = dynamic_cast<T*>(&e);
    EXPECT_NE(p, nullptr) << e.GetClassName();
    // The exception leaves the whole case loop, so later rows of the same table do not run after
    // such a failure.
    if (p == nullptr) throw std::runtime_error("wrong class");
    return *p;
}

// One row of the read table: ini text, the exact log lines reading it must produce, and checks on
// the events read.
struct ReadCase {
    const char* label;
    const char* ini;
    std::vector<const char*> logs;  // each logged exactly once; nothing else is logged
    // Runs after the log checks, on the same fixture, so it may also change event state.
    std::function<void(EventsFixture&)> check;
};

TEST(EventsReadTest, Table) {
    const ReadCase cases[] = {
        {"repeated sections in file order",
         "[ShowMessage]\nTextId = a\n[AddScore]\nAddScore = 5\n[ShowMessage]\nTextId = b\nAddScore = 7\n",
         {},
         [](EventsFixture& f) {
             // Sections become events in file order even when a class repeats. A ShowMessage also
             // reads the optional AddScore key into its own score, so the third event has textId
             // "b" and score 7.
             ASSERT_EQ(f.manager.GetEventCount(), 3u);
             EXPECT_EQ(As<EShowMessage>(f.At(0)).textId, "a");
             EXPECT_EQ(As<EAddScore>(f.At(1)).score, 5);
             EXPECT_EQ(As<EShowMessage>(f.At(2)).textId, "b");
             EXPECT_EQ(As<EShowMessage>(f.At(2)).score, 7);
             // The manager's name carries the same investigation name, 'case1', that the logged
             // lines show.
             EXPECT_EQ(f.manager.GetName(), "SpyEventsManager : case1");
         }},
        {"unknown class skipped",
         "[ShowMessage]\nTextId = a\n[Showmessage]\nTextId = b\n[AddScore]\nAddScore = 1\n",
         {"CSpyEventsManager::AddEvents(). Investigation 'case1', not find class for event 'Showmessage'"},
         [](EventsFixture& f) {
             // Class names are matched case by case: "Showmessage" finds no class, is logged and
             // skipped. The AddScore section therefore lands at index 1, not 2.
             ASSERT_EQ(f.manager.GetEventCount(), 2u);
             EXPECT_STREQ(f.At(1).GetClassName(), "AddScore");
         }},
        {"duplicate name: the later event stays without a name entry",
         "[ShowMessage]\nEventName = x\nTextId = a\n[AddScore]\nEventName = x\nAddScore = 2\n[EventBase]\nAfterEvents = x\n",
         {"CSpyEventsManager::AddEvents(). Warning, event with name 'x' already exist!"},
         [](EventsFixture& f) {
             ASSERT_EQ(f.manager.GetEventCount(), 3u);
             // A lookup by "x" returns the first event with that name. The second keeps the name
             // on itself but gets no lookup entry.
             EXPECT_EQ(f.manager.GetEvent("x"), &f.At(0));
             EXPECT_EQ(f.At(1).GetName(), "x");
             // Completing the second "x" does not release the EventBase: its AfterEvents resolved
             // to the first "x" only.
             f.At(1).SetCompleted();
             EXPECT_FALSE(f.At(2).CanStart());  // waits for the first "x"
             f.At(0).SetCompleted();
             EXPECT_TRUE(f.At(2).CanStart());
         }},
        {"missing required keys take their defaults",
         "[ShowMessage]\nAddScore = 3\n[AddScore]\n",
         {"Event system: not found required key 'TextId' in event 'ShowMessage'!",
          "Event system: not found required key 'AddScore' in event 'AddScore'!"},
         [](EventsFixture& f) {
             ASSERT_EQ(f.manager.GetEventCount(), 2u);
             // A missing required key is logged once and the field keeps its default: an empty
             // text, or a score of 0. The optional AddScore of the ShowMessage is still read as 3.
             EXPECT_EQ(As<EShowMessage>(f.At(0)).textId, "");
             EXPECT_EQ(As<EShowMessage>(f.At(0)).score, 3);
             EXPECT_EQ(As<EAddScore>(f.At(1)).score, 0);
         }},
        {"a key of an unused condition is warned, kept and not tested",
         "[InvestigationWin]\nPersonage = Bob\n",
         {"Event system: warning, key 'Personage' in event 'InvestigationWin' not used."},
         [](EventsFixture& f) {
             // InvestigationWin does not test the personage condition (its usage row below ends in
             // 0). Personage = Bob is stored, and the event can start although Quenna is current.
             EXPECT_EQ(f.At(0).GetPersonage(), "Bob");
             EXPECT_TRUE(f.At(0).CanStart());
         }},
        {"SendItemsList with a malformed middle entry",
         "[ChangePersonages]\nNewPersonages = Bob\nSendItemsList = Ann:cup>Bob, Ann:key, Bob:pen>Ann\n",
         {},
         [](EventsFixture& f) {
             // Told with the check of the story, once all is read (beside the names this bare
             // investigation lacks).
             f.manager.CheckNames();
             // The malformed entry is not logged while reading, since this case expects no read
             // lines. It is told only by CheckNames. The unnamed first event is identified as
             // "event #1", so places in these messages count from 1.
             EXPECT_EQ(f.Count("event #1 (ChangePersonages): SendItemsList 'Ann:key' is no transfer 'from:item>to': "
                               "the event goes without it.\n"),
                       1)
                 << f.log;
             // Only the malformed middle entry is dropped; the two good transfers stay in their
             // listed order.
             const auto& t = As<EChangePersonages>(f.At(0)).transfers;
             ASSERT_EQ(t.size(), 2u);
             EXPECT_EQ(t[0].from + "|" + t[0].item + "|" + t[0].to, "Ann|cup|Bob");
             EXPECT_EQ(t[1].from + "|" + t[1].item + "|" + t[1].to, "Bob|pen|Ann");
         }},
        {"defaults of the flags",
         "[ChangePersonages]\n[SearchFinish]\nLocation = Hall\n[InvestigationWin]\n[LocationFinish]\nLocation = Hall\n"
         "[ChangePersonages]\nIsGoToMap = 0\n[LocationFinish]\nLocation = Hall\nDisableOnMap = 0\nHideOnMap = 1\n",
         {},
         [](EventsFixture& f) {
             // Each class has its own defaults: goToMap on for ChangePersonages but off for
             // SearchFinish and InvestigationWin, and disableOnMap on for LocationFinish. Sections
             // 4 and 5 show explicit keys overriding them.
             EXPECT_TRUE(As<EChangePersonages>(f.At(0)).goToMap);
             EXPECT_FALSE(As<ESearchFinish>(f.At(1)).goToMap);
             EXPECT_FALSE(As<EInvestigationWin>(f.At(2)).goToMap);
             EXPECT_TRUE(As<ELocationFinish>(f.At(3)).disableOnMap);
             EXPECT_FALSE(As<EChangePersonages>(f.At(4)).goToMap);
             EXPECT_FALSE(As<ELocationFinish>(f.At(5)).disableOnMap);
             EXPECT_TRUE(As<ELocationFinish>(f.At(5)).hideOnMap);
         }},
        {"a location finish without its location starts anywhere",
         "[LocationFinish]\n",
         {"Event system: not found required key 'Location' in event 'LocationFinish'!"},
         [](EventsFixture& f) { EXPECT_TRUE(f.At(0).CanStart()); }},
        {"EventBase: common keys only",
         "[EventBase]\nEventName = e\nLocation = Hall\nAfterEvents = p, q,,r\n",
         {},
         [](EventsFixture& f) {
             ASSERT_EQ(f.manager.GetEventCount(), 1u);
             EXPECT_STREQ(f.At(0).GetClassName(), "EventBase");
             EXPECT_EQ(f.manager.GetEvent("e"), &f.At(0));
             EXPECT_EQ(f.At(0).GetLocation(), "Hall");
             // AfterEvents is split on commas with spaces trimmed, and the empty entry in "q,,r"
             // is dropped, leaving three names.
             EXPECT_EQ(f.At(0).GetAfterEvents(), (std::vector<std::string>{"p", "q", "r"}));
         }},
        {"NpcItemIdent copies its inventory item; ChangePersonageInfo changes its Personage",
         "[NpcItemIdent]\nItemInInventory = Cup\nNPC_Image = n\nTextId = t\nShowItem = Hall:Vase\nIsDelItem = 1\n"
         "[ChangePersonageInfo]\nPersonage = Ann\nItem = Hall:Cup\nTypeInfo = About\nNewInfo = x\n",
         {},
         [](EventsFixture& f) {
             // For NpcItemIdent the ItemInInventory key also fills its own item field. For
             // ChangePersonageInfo the Personage key fills both its personage field and the common
             // GetPersonage.
             EXPECT_EQ(As<ENpcItemIdent>(f.At(0)).item, "Cup");
             EXPECT_TRUE(As<ENpcItemIdent>(f.At(0)).deleteItem);
             EXPECT_EQ(As<EChangePersonageInfo>(f.At(1)).personage, "Ann");
             EXPECT_EQ(f.At(1).GetPersonage(), "Ann");
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh fixture per case, so no events, logs or world state carry over between rows.
        EventsFixture f;
        // The current personage is set before reading, because the checks call CanStart, which may
        // ask for it.
        f.inv.personages.SetCurrentPersonage(&f.inv.AddPersonage("Quenna"));
        f.Read(c.ini);
        for (const char* line : c.logs) EXPECT_EQ(f.Count(line), 1) << line << "\n" << f.log;
        // Compares the total count of logged lines, not only the expected ones, so an unexpected
        // warning fails the row.
        EXPECT_EQ(f.Lines(), static_cast<int>(c.logs.size())) << f.log;
        c.check(f);
    }
}

// Creates each class by name and, after Init, compares its usage code for every condition. In
// these rows 0 marks a condition the class does not test. 2 appears where other tables expect an
// absent or empty key to be reported as required, such as the Location of SearchFinish and
// LocationFinish.
TEST(EventsReadTest, UsageCodesAfterInit) {
    struct Row {
        const char* cls;
        std::array<int32_t, CSpyEventBase::COND_COUNT> usage;  // location .. personage
    };
    const Row rows[] = {
        {"EventBase", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"ShowMessage", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"NpcItemIdent", {1, 1, 1, 1, 1, 1, 2, 1, 1}},
        {"ChangePersonageInfo", {1, 1, 1, 1, 1, 0, 1, 1, 1}},
        {"MagicStarsChanger", {0, 0, 1, 1, 1, 0, 1, 1, 1}},
        {"SearchFinish", {2, 0, 1, 1, 1, 1, 1, 1, 1}},
        {"LocationFinish", {2, 0, 1, 1, 1, 1, 1, 1, 1}},
        {"InvestigationWin", {0, 0, 1, 1, 1, 1, 1, 1, 0}},
        {"InvestigationClose", {0, 0, 1, 1, 1, 1, 1, 1, 0}},
    };
    FakeInvestigation inv;
    CSpyEventsManager manager;
    for (const Row& r : rows) {
        // CreateEvent needs no manager instance; the result is tested for emptiness before use.
        auto e = CSpyEventsManager::CreateEvent(r.cls);
        ASSERT_TRUE(e) << r.cls;
        EXPECT_STREQ(e->GetClassName(), r.cls);
        // Usage codes are checked only after Init, which receives the investigation and the
        // manager.
        e->Init(&inv, &manager);
        for (int32_t c = 0; c < CSpyEventBase::COND_COUNT; ++c) {
            EXPECT_EQ(e->GetUsage(static_cast<CSpyEventBase::Condition>(c)), r.usage[c]) << r.cls << " " << c;
        }
    }
    // The class lookup is case-sensitive, as in the "Showmessage" read case: "eventbase" gives
    // nothing.
    EXPECT_FALSE(CSpyEventsManager::CreateEvent("eventbase"));
}

// A manager that was never given an investigation adds no events and logs nothing. An event read
// on its own, without Init, never starts.
TEST(EventsReadTest, NothingWithoutAnInvestigation) {
    std::string log;
    // Redirects the log into the local string; it is switched off again before the string goes out
    // of scope.
    log_setCapture(&log);
    CSpyEventsManager manager;
    aOptionsFile s;
    const std::string text = "[ShowMessage]\n";
    s.loadFromMemory(text.data(), text.size(), "_events.ini");
    manager.AddEvents(s);
    EXPECT_EQ(manager.GetEventCount(), 0u);
    EShowMessage lone;
    lone.ReadFromIniFile(s);
    EXPECT_FALSE(lone.CanStart());
    log_setCapture(nullptr);
    EXPECT_EQ(log, "");
}

// The world every condition case starts from: room "Hall", personages Quenna (current) and Bob,
// items Study:Cup (win not met), Hall:Vase (visible), Quenna's records of Hall:Pills (used on
// herself) and Hall:Lamp.
void Populate(FakeInvestigation& inv) {
    // Quenna is added first and made current; every condition and name case starts from this
    // world.
    CPersonage& q = inv.AddPersonage("Quenna");
    inv.AddPersonage("Bob");
    inv.personages.SetCurrentPersonage(&q);
    inv.AddItem("Study", "Cup");
    inv.AddItem("Hall", "Vase");
    // Hall:Key exists as an item but sits in no inventory; cases that need it carried add it
    // themselves.
    inv.AddItem("Hall", "Key");
    // A use target of ONESELF makes Pills count as done once used. The Lamp, whose target is
    // another item, counts by clicks in the condition table.
    q.GetItemInfos()[CItemKey("Hall", "Pills")].useTo = {CItemKey("ONESELF")};
    q.GetItemInfos()[CItemKey("Hall", "Lamp")].useTo = {CItemKey("Hall:Door")};
}

// Combines a gtest fixture with EventsFixture so TEST_F bodies reach inv, manager, Read, At and
// the log helpers directly.
class EventsConditionTest : public ::testing::Test, public EventsFixture {
protected:
    void SetUp() override { Populate(inv); }
    // Dereferenced without a check; SetUp's Populate has always added Quenna by then.
    CPersonage& Quenna() { return *inv.GetPersonage("Quenna"); }
};

struct ConditionCase {
    const char* label;
    // Only the last event is judged; earlier sections exist only to be waited on.
    const char* ini;  // the last event is tested
    std::function<void(EventsFixture&)> setup;
    bool expected;
};

// Each case changes one input to CanStart and expects the result given. Several rows show a key
// that a class does not test being ignored even when the world would fail it.
TEST(EventsConditionTableTest, CanStartInTheOrderOfItsSteps) {
    auto none = [](EventsFixture&) {};
    // Returns Quenna's record for a Hall item by reference, so a case's setup can set its clicks
    // or uses.
    auto itemInfo = [](EventsFixture& f, const char* item) -> CPersonage::CItemInfo& {
        return f.inv.GetPersonage("Quenna")->GetItemInfos()[CItemKey("Hall", item)];
    };
    const ConditionCase cases[] = {
        {"message visible", "[EventBase]\nWaitCloseMessage = 1\n", [](EventsFixture& f) { f.inv.message = true; }, false},
        {"message closed", "[EventBase]\nWaitCloseMessage = 1\n", none, true},
        {"message not a condition of this class",
         "[ChangePersonageInfo]\nWaitCloseMessage = 1\nItem = a\nTypeInfo = b\nNewInfo = c\n",
         [](EventsFixture& f) { f.inv.message = true; }, true},
        {"another personage current", "[EventBase]\nPersonage = Bob\n", none, false},
        {"that personage current", "[EventBase]\nPersonage = Quenna\n", none, true},
        {"a personage no one bears", "[EventBase]\nPersonage = Nobody\n", none, false},
        {"another room", "[EventBase]\nLocation = Study\n", none, false},
        {"that room", "[EventBase]\nLocation = Hall\n", none, true},
        {"close-up open", "[EventBase]\nNotInCloseUp = 1\n", [](EventsFixture& f) { f.inv.closeUp = true; }, false},
        {"close-up open, not a condition of this class", "[SearchFinish]\nLocation = Hall\nNotInCloseUp = 1\n",
         [](EventsFixture& f) { f.inv.closeUp = true; }, true},
        {"after an event still pending", "[EventBase]\nEventName = a\n[EventBase]\nAfterEvents = a\n", none, false},
        {"after a completed event", "[EventBase]\nEventName = a\n[EventBase]\nAfterEvents = a\n",
         [](EventsFixture& f) { f.At(0).SetCompleted(); }, true},
        {"after an unknown event", "[EventBase]\nAfterEvents = zz\n", none, true},
        {"before an event still pending", "[EventBase]\nEventName = a\n[EventBase]\nBeforeEvents = a, zz\n", none, true},
        {"before a completed event", "[EventBase]\nEventName = a\n[EventBase]\nBeforeEvents = a\n",
         [](EventsFixture& f) { f.At(0).SetCompleted(); }, false},
        {"item not in the inventory", "[EventBase]\nItemInInventory = Key\n", none, false},
        {"item in the inventory", "[EventBase]\nItemInInventory = Key\n",
         [](EventsFixture& f) { f.inv.GetCurrentPersonage()->GetInventory().AddItem(&f.inv.Item("Hall", "Key")); }, true},
        {"!Study:Cup before its win condition", "[EventBase]\nWinItemsList = !Study:Cup\n", none, true},
        {"!Study:Cup after its win condition", "[EventBase]\nWinItemsList = !Study:Cup\n",
         [](EventsFixture& f) { f.inv.Item("Study", "Cup").win = true; }, false},
        {"Study:Cup before its win condition", "[EventBase]\nWinItemsList = Study:Cup\n", none, false},
        {"a missing item passes", "[EventBase]\nWinItemsList = Study:Ghost, !Study:Ghost\n", none, true},
        {"TASK without a room record", "[EventBase]\nWinItemsList = @Quenna:Hall:TASK\n", none, true},
        {"TASK with a record not done", "[EventBase]\nWinItemsList = @Quenna:Hall:TASK\n",
         [](EventsFixture& f) { f.inv.SetRoomList("Quenna", "Hall", false, 1); }, false},
        {"TASK with a record done", "[EventBase]\nWinItemsList = @Quenna:Hall:TASK\n",
         [](EventsFixture& f) { f.inv.SetRoomList("Quenna", "Hall", false, 0); }, true},
        {"ISPY not done", "[EventBase]\nWinItemsList = @Quenna:Hall:ISPY\n",
         [](EventsFixture& f) { f.inv.SetRoomList("Quenna", "Hall", true, 1); }, false},
        {"ISPY done, the find list not", "[EventBase]\nWinItemsList = @Quenna:Hall:ISPY\n",
         [](EventsFixture& f) {
             f.inv.SetRoomList("Quenna", "Hall", true, 0);
             f.inv.SetRoomList("Quenna", "Hall", false, 1);
         }, true},
        {"ONESELF item clicked, not used", "[EventBase]\nWinItemsList = @Quenna:Hall:Pills\n",
         [&](EventsFixture& f) { itemInfo(f, "Pills").clicks = 3; }, false},
        {"ONESELF item used", "[EventBase]\nWinItemsList = @Quenna:Hall:Pills\n",
         [&](EventsFixture& f) { itemInfo(f, "Pills").uses = 1; }, true},
        {"other item used, not clicked", "[EventBase]\nWinItemsList = @Quenna:Hall:Lamp\n",
         [&](EventsFixture& f) { itemInfo(f, "Lamp").uses = 5; }, false},
        {"other item clicked", "[EventBase]\nWinItemsList = !@Quenna:Hall:Lamp\n",
         [&](EventsFixture& f) { itemInfo(f, "Lamp").clicks = 1; }, false},
        {"@Nobody: tested as the item", "[EventBase]\nWinItemsList = @Nobody:Study:Cup\n", none, false},
        {"@Nobody: the item's win condition met", "[EventBase]\nWinItemsList = @Nobody:Study:Cup\n",
         [](EventsFixture& f) { f.inv.Item("Study", "Cup").win = true; }, true},
        {"visible item", "[EventBase]\nVisibilityItems = Hall:Vase\n", none, true},
        {"!visible item", "[EventBase]\nVisibilityItems = !Hall:Vase\n", none, false},
        {"!hidden item", "[EventBase]\nVisibilityItems = !Hall:Vase\n",
         [](EventsFixture& f) { f.inv.Item("Hall", "Vase").visible = false; }, true},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.label);
        EventsFixture f;
        Populate(f.inv);
        f.Read(c.ini);
        // With one section this is index 0; with two, the section that waits on the first.
        CSpyEventBase& e = f.At(f.manager.GetEventCount() - 1);
        // Setup runs after Read so it can reach events by index, as the AfterEvents and
        // BeforeEvents rows do.
        c.setup(f);
        EXPECT_EQ(e.CanStart(), c.expected);
        // Judging a condition must never complete the event.
        EXPECT_FALSE(e.IsCompleted());
        // The fake logs each lookup of an item it does not have. No case may trigger one, not even
        // the rows that name absent items.
        EXPECT_EQ(f.Count("fake GetItem miss"), 0) << f.log;
    }
}

// What the story's keys name is checked once it is read: one line for each room, item, event,
// personage, task line, comics scene, text or movie the investigation lacks, for each required key
// given empty and for each set of events waiting on one another (an optional key given empty is
// its default: a condition not tested, an action without it); nothing else is
// logged and play is not changed. The world: Populate's, with the rooms Hall and Study, Quenna's
// task lines "Lens" (of the investigation) and "line" (of Hall), Bob's line "x" (of the
// investigation), the comics scene "demo", the texts "t" and "blank" (empty) and the movie
// "intro.swf".
struct NamesCase {
    // One CheckNames case: ini text, the lines expected after the common prefix, and an optional
    // extra check.
    const char* label;
    const char* ini;
    std::vector<std::string> lines;  // after the common start below; each logged exactly once
    // Defaults to empty, so most rows leave it out; the loop calls it only when set.
    std::function<void(EventsFixture&)> check = nullptr;
};

// For each case, reading must log nothing; CheckNames then logs every expected line once, returns
// their count and completes no event.
TEST(EventsNamesTest, EachFaultLoggedOnce) {
    const std::string at = "CSpyEventsManager::CheckNames(). Investigation 'case1', ";
    const NamesCase cases[] = {
        {"a location of no room", "[ShowMessage]\nEventName = hello\nLocation = Hal\nTextId = t\n",
         {"event 'hello': Location 'Hal' names no room."}},
        {"an AfterEvents name of no event",
         "[EventBase]\nEventName = a\n[AddScore]\nEventName = s\nAfterEvents = a, Nobody\nAddScore = 1\n",
         {"event 's': AfterEvents 'Nobody' names no event."},
         [](EventsFixture& f) {
             // The first event is completed, and the unknown "Nobody" in the same list still does
             // not hold the second back.
             f.At(0).SetCompleted();
             EXPECT_TRUE(f.At(1).CanStart()) << "the unknown name is still ignored";
         }},
        {"two events that wait on each other",
         "[EventBase]\nEventName = a\nAfterEvents = b\n[EventBase]\nEventName = b\nAfterEvents = a\n",
         {"events 'a', 'b' wait on one another (AfterEvents): none of them ever starts."}},
        {"a ring of three, an event waiting on itself, and one behind the ring",
         "[EventBase]\nEventName = a\nAfterEvents = c\n[EventBase]\nEventName = self\nAfterEvents = self\n"
         "[EventBase]\nEventName = b\nAfterEvents = a\n[EventBase]\nEventName = c\nAfterEvents = b\n"
         "[EventBase]\nEventName = behind\nAfterEvents = a\n",
         {"events 'a', 'b', 'c' wait on one another (AfterEvents): none of them ever starts.",
          "event 'self' waits on itself (AfterEvents): it never starts."}},
        {"a ShowItem of no item", "[EventForItem]\nEventName = photo\nShowItem = Hall:Foto\nHideItem = Hall:Vase\n",
         {"event 'photo': ShowItem 'Hall:Foto' names no item."}},
        {"a new UseTo of no item",
         "[ChangePersonageInfo]\nEventName = use\nItem = Hall:Key\nTypeInfo = UseTo\nNewInfo = Hall:Dor\n"
         "[ChangePersonageInfo]\nEventName = self\nItem = Hall:Key\nTypeInfo = UseTo\nNewInfo = ONESELF\n",
         {"event 'use': NewInfo 'Hall:Dor' names no item."}},
        {"an event without a name is told by its place and class", "[EventBase]\n[JumpToRoom]\nJumpRoomName = Cellar\n",
         {"event #2 (JumpToRoom): JumpRoomName 'Cellar' names no room."}},
        {"the other condition keys",
         "[EventBase]\nEventName = cond\nBeforeEvents = zz\n"
         "WinItemsList = Study:Cup, !Hall:Ghost, @Nobody:Hall:TASK, @Bob:Attic:ISPY, @Bob:Hall:Vase\n"
         "ItemInInventory = Coin\nVisibilityItems = !Vase\nPersonage = Nobody2\n",
         {"event 'cond': BeforeEvents 'zz' names no event.", "event 'cond': WinItemsList 'Hall:Ghost' names no item.",
          "event 'cond': WinItemsList 'Nobody' names no personage.", "event 'cond': WinItemsList 'Attic' names no room.",
          "event 'cond': ItemInInventory 'Coin' names no item of any room.",
          "event 'cond': VisibilityItems ':Vase' names no item.", "event 'cond': Personage 'Nobody2' names no personage."}},
        {"the other action keys",
         "[MagicStarsChanger]\nEventName = stars\nItems = Hall:Vase, Hall:Vaze\n"
         "[NpcItemIdent]\nEventName = ident\nItemInInventory = Key\nNPC_Image = n\nTextId = t\nShowItem = Study:Cupp\n"
         "OpenItem = Study:Cup\n"
         "[EventForItem]\nEventName = hide\nHideItem = Study:Vase\n"
         "[SetTaskCompleted]\nEventName = task\nTaskItem = Hall:Bel\nActionType = Click\n"
         "[DelFromInventory]\nEventName = del\nDelItems = Key, Koin\n"
         "[ChangePersonages]\nEventName = call\nQuitPersonages = Quenna\nNewPersonages = Bobb\n"
         "SendItemsList = Quenna:Key>Bob, Quenna:Lens>Bob\nSendFinishedTasks = Bob:x, Ann:y\n"
         "[PersonagesDialog]\nEventName = talk\nDialogWithPersonages = Bob, Carl\nTextIdPrefix = p\n"
         "[ChangeVisibleTasks]\nEventName = lines\nShowRoomTasks = Hall:line, Attic:line\nHideInvTasks = Lens\n"
         "[ChangePersonageInfo]\nEventName = info\nItem = Attic:ROOM\nTypeInfo = RoomTask\nNewInfo = t\n",
         {"event 'stars': Items 'Hall:Vaze' names no item.", "event 'ident': ShowItem 'Study:Cupp' names no item.",
          "event 'hide': HideItem 'Study:Vase' names no item.", "event 'task': TaskItem 'Hall:Bel' names no item.",
          "event 'del': DelItems 'Koin' names no item of any room.",
          "event 'call': NewPersonages 'Bobb' names no personage.",
          "event 'call': SendItemsList 'Lens' names no item of any room.",
          "event 'call': SendFinishedTasks 'Ann' names no personage.",
          "event 'talk': DialogWithPersonages 'Carl' names no personage.",
          "event 'lines': ShowRoomTasks 'Attic' names no room.", "event 'info': Item 'Attic' names no room."}},
        {"task lines of no line",
         "[ChangeVisibleTasks]\nEventName = lines\nShowInvTasks = Lens, Lense\nHideInvTasks = Len\n"
         "ShowRoomTasks = Hall:line, Hall:lin, Study:line\nHideRoomTasks = Hall:Line\n",
         {"event 'lines': ShowInvTasks 'Lense' names no task line of the investigation.",
          "event 'lines': HideInvTasks 'Len' names no task line of the investigation.",
          "event 'lines': ShowRoomTasks 'Hall:lin' names no task line of the room.",
          "event 'lines': ShowRoomTasks 'Study:line' names no task line of the room.",
          "event 'lines': HideRoomTasks 'Hall:Line' names no task line of the room."}},
        {"the task lines of the personage the event waits for",
         "[ChangeVisibleTasks]\nEventName = bob\nPersonage = Bob\nShowInvTasks = Lens\nShowRoomTasks = Hall:line\n",
         {"event 'bob': ShowInvTasks 'Lens' names no task line of the investigation.",
          "event 'bob': ShowRoomTasks 'Hall:line' names no task line of the room."}},
        {"a comics scene of no pages, and one given empty",
         "[EventForComics]\nEventName = strip\nComicsName = demoo\n[EventForComics]\nEventName = blank\nComicsName =\n",
         {"event 'strip': ComicsName 'demoo' names no comics.", "event 'blank': ComicsName '' names no comics."}},
        {"a location and a list of events to wait for given empty",
         "[ShowMessage]\nEventName = m\nLocation =\nTextId = t\n[AddScore]\nEventName = s\nAfterEvents =\nAddScore = 1\n",
         {},
         [](EventsFixture& f) {
             // Given empty, Location and AfterEvents are treated as absent: no report and no
             // condition.
             EXPECT_TRUE(f.At(0).CanStart()) << "an empty location is still no condition";
             EXPECT_TRUE(f.At(1).CanStart());
         }},
        {"the other condition keys given empty",
         "[EventBase]\nEventName = e\nBeforeEvents =\nWinItemsList = ,\nItemInInventory =\nVisibilityItems =\n"
         "Personage =\n",
         {}},
        {"a required condition given empty",
         "[SearchFinish]\nEventName = search\nLocation =\n[NpcItemIdent]\nEventName = ident\nItemInInventory =\n"
         "NPC_Image = n\nTextId = t\nShowItem = Hall:Key\n",
         {"event 'search': Location '' names no room.", "event 'ident': ItemInInventory '' names no item of any room."}},
        {"optional keys given empty",
         "[AddScore]\nEventName =\nAddScore = 1\n[EventForItem]\nEventName = photo\nNPC_Image =\nShowItem = Hall:Key\n"
         "[ChangePersonages]\nEventName = call\nNewPersonages = Bob\nTextIdPrefix =\nRingtone =\n",
         {}},
        {"each action key given empty",
         "[JumpToRoom]\nEventName = jump\nJumpRoomName =\n"
         "[EventForItem]\nEventName = photo\nShowItem =\nHideItem =\n"
         "[NpcItemIdent]\nEventName = ident\nItemInInventory = Key\nNPC_Image = n\nTextId =\nShowItem =\nOpenItem =\n"
         "[ChangePersonages]\nEventName = call\nQuitPersonages =\nNewPersonages =\nSendItemsList =\n"
         "SendFinishedTasks =\n"
         "[PersonagesDialog]\nEventName = talk\nDialogWithPersonages =\nTextIdPrefix = p\n"
         "[DelFromInventory]\nEventName = del\nDelItems = ,\n"
         "[MagicStarsChanger]\nEventName = stars\nItems =\n"
         "[SetTaskCompleted]\nEventName = task\nTaskItem =\nActionType = Click\n"
         "[ChangePersonageInfo]\nEventName = info\nItem =\nTypeInfo = About\nNewInfo = t\n"
         "[ChangeVisibleTasks]\nEventName = lines\nShowRoomTasks =\nHideRoomTasks =\nShowInvTasks =\nHideInvTasks =\n"
         "[PlayFlash]\nEventName = movie\nFlashFile =\n"
         "[ShowMessage]\nEventName = say\nTextId =\n",
         {"event 'jump': JumpRoomName '' names no room.", "event 'ident': TextId '' names no text.",
          "event 'ident': ShowItem '' names no item.", "event 'talk': DialogWithPersonages '' names no personage.",
          "event 'del': DelItems '' names no item of any room.", "event 'stars': Items '' names no item.",
          "event 'task': TaskItem '' names no item.", "event 'info': Item '' names no item.",
          "event 'movie': FlashFile '' names no movie file.", "event 'say': TextId '' names no text."},
         [](EventsFixture& f) {
             // At(0) is the JumpToRoom whose room is given empty; the report leaves its start
             // conditions unchanged.
             EXPECT_TRUE(f.At(0).CanStart()) << "the start conditions are as before";
         }},
        {"a finished task its personage lacks",
         "[ChangePersonages]\nEventName = call\nNewPersonages = Bob\nSendFinishedTasks = Bob:x, Bob:y, Quenna:x, Ann:x\n",
         {"event 'call': SendFinishedTasks 'Bob:y' names no task line of the personage.",
          "event 'call': SendFinishedTasks 'Quenna:x' names no task line of the personage.",
          "event 'call': SendFinishedTasks 'Ann' names no personage."}},
        {"a movie that is not there",
         "[PlayFlash]\nEventName = movie\nFlashFile = intro.sw\n[PlayFlash]\nEventName = shown\nFlashFile = intro.swf\n",
         {"event 'movie': FlashFile 'intro.sw' names no movie file."}},
        {"texts missing or empty",
         "[ShowMessage]\nEventName = say\nTextId = tt\n[ShowMessage]\nEventName = blank\nTextId = blank\n"
         "[NpcItemIdent]\nEventName = ident\nItemInInventory = Key\nNPC_Image = n\nTextId = tx\nShowItem = Hall:Key\n"
         "[EventForItem]\nEventName = photo\nTextId = ty\nShowItem = Hall:Key\n"
         "[SearchFinish]\nEventName = search\nLocation = Hall\nTextId = tz\n"
         "[LocationFinish]\nEventName = done\nLocation = Hall\nTextId = blank\n"
         "[SearchFinish]\nEventName = quiet\nLocation = Hall\nTextId =\n",
         {"event 'say': TextId 'tt' names no text.", "event 'blank': TextId 'blank' names no text.",
          "event 'ident': TextId 'tx' names no text.", "event 'photo': TextId 'ty' names no text.",
          "event 'search': TextId 'tz' names no text.", "event 'done': TextId 'blank' names no text."}},
        {"a story that names only what there is",
         "[EventBase]\nEventName = a\nLocation = Study\nWinItemsList = Study:Cup, @Quenna:Hall:TASK, @Bob:Hall:Vase\n"
         "VisibilityItems = !Hall:Vase\nItemInInventory = Key\nPersonage = Quenna\n"
         "[EventForItem]\nEventName = b\nAfterEvents = a\nBeforeEvents = c\nShowItem = Hall:Key\n"
         "[ChangePersonageInfo]\nEventName = c\nAfterEvents = b\nItem = Hall:Key\nTypeInfo = UseTo\nNewInfo = Study:Cup\n"
         "[JumpToRoom]\nAfterEvents = a\nJumpRoomName = Hall\n"
         "[ChangePersonages]\nNewPersonages = Bob\nSendItemsList = Quenna:Key>Bob\nSendFinishedTasks = Bob:x\n"
         "[ChangeVisibleTasks]\nPersonage = Quenna\nShowInvTasks = Lens\nShowRoomTasks = Hall:line\n"
         "[ChangeVisibleTasks]\nHideInvTasks = Lens\nHideRoomTasks = Hall:line\n[EventForComics]\nComicsName = demo\n"
         "[ShowMessage]\nTextId = t\n[PlayFlash]\nFlashFile = intro.swf\n[LocationFinish]\nLocation = Hall\nTextId = t\n",
         {}},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.label);
        EventsFixture f;
        Populate(f.inv);
        f.inv.roomNames = {"Hall", "Study"};
        CPersonage& quenna = *f.inv.GetPersonage("Quenna");
        quenna.GetInvestigationInfo().taskLines.emplace_back("Lens", CFindItem::TYPE_PICK, false);
        quenna.GetRoomInfo("Hall").taskLines.emplace_back("line", CFindItem::TYPE_CLICK, true);
        f.inv.GetPersonage("Bob")->GetInvestigationInfo().taskLines.emplace_back("x", CFindItem::TYPE_PICK, false);
        f.inv.comics = {"demo"};
        // "blank" exists but is empty. The "texts missing or empty" case expects it reported like
        // a text that does not exist.
        f.inv.texts = {{"t", "Hello"}, {"blank", ""}};
        f.inv.movies = {"intro.swf"};
        f.Read(c.ini);
        // All reports must come from CheckNames; this asserts nothing was logged while reading.
        ASSERT_EQ(f.log, "") << "reading alone logs nothing";
        // CheckNames returns how many lines it logged, which must equal the expected count.
        EXPECT_EQ(f.manager.CheckNames(), static_cast<int32_t>(c.lines.size()));
        for (const std::string& line : c.lines) EXPECT_EQ(f.Count(at + line + "\n"), 1) << line << "\n" << f.log;
        EXPECT_EQ(f.Lines(), static_cast<int>(c.lines.size())) << f.log;
        // Checking names must not change play: no event may be completed.
        for (std::size_t i = 0; i < f.manager.GetEventCount(); ++i) EXPECT_FALSE(f.At(i).IsCompleted());
        if (c.check) c.check(f);
    }
}

// The story keys of each kind the events read, each told once at load: a conversation's prefix, a
// picture, a sound, music, a word of a set, an item's new text, a number; the event plays on its
// default or without the value.
TEST(EventsNamesTest, EveryKindOfValueTold) {
    // Each case names one value of one kind badly and expects exactly one line from CheckNames.
    const std::string at = "CSpyEventsManager::CheckNames(). Investigation 'case1', ";
    struct KindCase {
        const char* label;
        const char* ini;
        const char* line;  // after the common start
    };
    const KindCase cases[] = {
        {"a talk's prefix given empty",
         "[PersonagesDialog]\nEventName = talk\nDialogWithPersonages = Bob\nTextIdPrefix =\n",
         "event 'talk': TextIdPrefix '' names no text prefix."},
        {"a call's prefix naming no text", "[ChangePersonages]\nEventName = call\nNewPersonages = Bob\nTextIdPrefix = cal\n",
         "event 'call': TextIdPrefix 'cal' names no text prefix."},
        {"a talk's prefix naming no text",
         "[PersonagesDialog]\nEventName = talk\nDialogWithPersonages = Bob\nTextIdPrefix = tlk\n",
         "event 'talk': TextIdPrefix 'tlk' names no text prefix."},
        {"a ringtone of no sound", "[ChangePersonages]\nEventName = call\nNewPersonages = Bob\nRingtone = chim\n",
         "event 'call': Ringtone 'chim' names no sound."},
        {"an identification's picture of none",
         "[NpcItemIdent]\nEventName = ident\nItemInInventory = Key\nNPC_Image = npcc\nTextId = t\nShowItem = Hall:Key\n",
         "event 'ident': NPC_Image 'npcc' names no picture."},
        {"an identification's picture given empty",
         "[NpcItemIdent]\nEventName = ident\nItemInInventory = Key\nNPC_Image =\nTextId = t\nShowItem = Hall:Key\n",
         "event 'ident': NPC_Image '' names no picture."},
        {"a new text of none",
         "[ChangePersonageInfo]\nEventName = info\nItem = Hall:Key\nTypeInfo = About\nNewInfo = about_x\n",
         "event 'info': NewInfo 'about_x' names no text."},
        {"a kind of information misspelt",
         "[ChangePersonageInfo]\nEventName = info\nItem = Hall:Key\nTypeInfo = Abuot\nNewInfo = t\n",
         "event 'info': TypeInfo 'Abuot' is none of About, ClickUse, BadUse, SuccessApply, UseTo: the event goes "
         "without it."},
        {"an action misspelt", "[SetTaskCompleted]\nEventName = task\nTaskItem = Hall:Key\nActionType = Clik\n",
         "event 'task': ActionType 'Clik' is none of Click, Use, Pick: the event goes without it."},
        {"a task's sound of none",
         "[SetTaskCompleted]\nEventName = task\nTaskItem = Hall:Key\nActionType = Click\nSound = bel\n",
         "event 'task': Sound 'bel' names no sound."},
        {"a comic's music of none", "[EventForComics]\nEventName = strip\nComicsName = demo\nComicsMusic = them\n",
         "event 'strip': ComicsMusic 'them' names no music."},
        {"a score that is no number", "[ShowMessage]\nEventName = say\nTextId = t\nAddScore = ten\n",
         "event 'say': AddScore 'ten' is no number in [-1000000, 1000000]: kept its default 0."},
        {"a flag that is no flag", "[JumpToRoom]\nEventName = jump\nJumpRoomName = Hall\nBackDisable = yes\n",
         "event 'jump': BackDisable 'yes' is no flag (a number, 0 for off): kept its default 0."},
        {"a transfer without its arrow", "[ChangePersonages]\nEventName = call\nNewPersonages = Bob\nSendItemsList = Quenna:Key\n",
         "event 'call': SendItemsList 'Quenna:Key' is no transfer 'from:item>to': the event goes without it."},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        EventsFixture f;
        Populate(f.inv);
        // Media is switched on here. In EachFaultLoggedOnce, where it is not, NPC_Image 'n' is not
        // reported although no pictures are listed.
        f.inv.media = true;
        f.inv.comics = {"demo"};
        // The texts whose names start with "call" and "talk" exist, yet the cases still expect the
        // prefixes 'cal' and 'tlk' to be reported.
        f.inv.texts = {{"t", "Hello"}, {"call_Bob_1", "Hi"}, {"talk_Bob_1", "Hi"}};
        f.inv.pictures = {"npc"};
        f.inv.sounds = {"chime"};
        f.inv.music = {"theme"};
        f.Read(c.ini);
        // Exactly one report per case, both as the return value and in the log.
        EXPECT_EQ(f.manager.CheckNames(), 1) << f.log;
        EXPECT_EQ(f.Count(at + c.line + "\n"), 1) << f.log;
        EXPECT_EQ(f.Lines(), 1) << f.log;
    }
    // A number refused keeps the default.
    EventsFixture f;
    Populate(f.inv);
    // The refused value "ten" is told only by CheckNames, which is not called here; only the kept
    // default is checked.
    f.Read("[ShowMessage]\nTextId = t\nAddScore = ten\n[ShowMessage]\nTextId = t\nAddScore = 7\n");
    // An unchecked cast, acceptable because both sections are ShowMessage. The first keeps its
    // default 0, and the refusal does not affect the second's 7.
    EXPECT_EQ(static_cast<SpyEvents::EShowMessage&>(f.At(0)).score, 0);
    EXPECT_EQ(static_cast<SpyEvents::EShowMessage&>(f.At(1)).score, 7);
}

TEST_F(EventsConditionTest, ConditionsFollowTheWorldAfterTheyAreRead) {
    // Conditions are judged against the world at each CanStart call, not once at read time.
    Read("[EventBase]\nWinItemsList = Study:Cup, @Bob:Hall:Key\nPersonage = Quenna\n");
    CSpyEventBase& e = At(0);
    EXPECT_FALSE(e.CanStart());
    inv.Item("Study", "Cup").win = true;
    EXPECT_FALSE(e.CanStart());  // Bob has not clicked the key
    inv.GetPersonage("Bob")->GetItemInfos()[CItemKey("Hall", "Key")].clicks = 1;
    EXPECT_TRUE(e.CanStart());
    // The rooms are made again: the new items count.
    inv.AddItem("Study", "Cup");
    EXPECT_FALSE(e.CanStart());
    inv.Item("Study", "Cup").win = true;
    // The Personage = Quenna condition fails while Bob is current and passes again once Quenna is
    // back.
    inv.personages.SetCurrentPersonage(inv.GetPersonage("Bob"));
    EXPECT_FALSE(e.CanStart());
    inv.personages.SetCurrentPersonage(&Quenna());
    EXPECT_TRUE(e.CanStart());
}

TEST_F(EventsConditionTest, MissingWinItemLogsOnceOverManyFrames) {
    // Neither event can start: the first waits on a missing and an unmet item, the second on the
    // Study while the room is elsewhere.
    Read("[EventBase]\nWinItemsList = Study:Ghost, Study:Cup\n[EventBase]\nWinItemsList = Study:Ghost\nLocation = Study\n");
    // The same scan is repeated 100 times to show the missing-item warning is not repeated per
    // frame.
    for (int frame = 0; frame < 100; ++frame) {
        EXPECT_EQ(manager.GetNextEvent(), nullptr);
        if (frame == 50) ++inv.version;  // the world changes: still one line
    }
    // Exactly one warning for Study:Ghost over all 100 frames, even after the version change at
    // frame 50.
    EXPECT_EQ(Count("item 'Study:Ghost' not exist"), 1) << log;
    EXPECT_EQ(Lines(), 1) << log;
}

TEST_F(EventsConditionTest, MissingVisibilityItemCompletesTheEvent) {
    // A VisibilityItems entry naming a missing item completes the event instead of starting it,
    // and warns once.
    Read("[EventBase]\nLocation = Study\nVisibilityItems = Hall:Ghost\n[EventBase]\nVisibilityItems = Hall:Vase, Hall:Ghost\n");
    EXPECT_FALSE(At(0).CanStart());  // held back by its room before the items are tested
    EXPECT_FALSE(At(0).IsCompleted());
    // Returns nothing, although At(1) is the one completed by the missing Hall:Ghost.
    EXPECT_EQ(manager.GetNextEvent(), nullptr);
    EXPECT_TRUE(At(1).IsCompleted());
    EXPECT_EQ(Count("CSpyEventBase::CheckVisibilityItems(). Item 'Hall:Ghost' not exist!"), 1) << log;
    // Once in the Study, At(0) reaches its item test as well, is completed the same way and logs a
    // second warning.
    inv.room = "Study";
    EXPECT_EQ(manager.GetNextEvent(), nullptr);
    EXPECT_TRUE(At(0).IsCompleted());
    EXPECT_EQ(Count("not exist!"), 2) << log;
}

TEST_F(EventsConditionTest, OneEventPerFrameInFileOrder) {
    // Four events: the third needs the Study, the others can start at once.
    Read("[ShowMessage]\nEventName = a\nTextId = 1\n[AddScore]\nAddScore = 1\n[ShowMessage]\nTextId = 3\nLocation = Study\n"
         "[AddScore]\nEventName = d\nAddScore = 4\n");
    // Completes whatever is returned, so the next call moves past it; completed events are not
    // returned again.
    auto fire = [&] {
        CSpyEventBase* e = manager.GetNextEvent();
        if (e != nullptr) e->SetCompleted();
        return e;
    };
    EXPECT_EQ(fire(), &At(0));
    EXPECT_EQ(fire(), &At(1));
    // At(2) is skipped while the room is not the Study, so At(3) comes third.
    EXPECT_EQ(fire(), &At(3));
    EXPECT_EQ(manager.GetCurrentEvent(), &At(3));
    EXPECT_EQ(fire(), nullptr);
    EXPECT_EQ(manager.GetCurrentEvent(), &At(3));  // nothing startable: current kept
    inv.room = "Study";
    // After the room changes, the event that was skipped becomes the next one.
    EXPECT_EQ(fire(), &At(2));
    // ResetAll clears the current event and every completion flag, so scanning begins again at the
    // first event.
    manager.ResetAll();
    EXPECT_EQ(manager.GetCurrentEvent(), nullptr);
    for (std::size_t i = 0; i < manager.GetEventCount(); ++i) EXPECT_FALSE(At(i).IsCompleted());
    EXPECT_EQ(fire(), &At(0));
}

// Events that ask the same question (the room, the inventory, a personage's list) see the world as
// it is at each scan, and outside a scan.
TEST_F(EventsConditionTest, SharedQuestionsFollowTheWorldFromScanToScan) {
    // Three identical events, each needing the Study, the key in the inventory and Quenna's Hall
    // task record done.
    const std::string event = "[EventBase]\nLocation = Study\nItemInInventory = Key\nWinItemsList = @Quenna:Hall:TASK\n";
    Read(event + event + event);
    EXPECT_EQ(manager.GetNextEvent(), nullptr);  // in the Hall
    inv.room = "Study";
    EXPECT_EQ(manager.GetNextEvent(), nullptr);  // the key not carried
    Quenna().GetInventory().AddItem(&inv.Item("Hall", "Key"));
    // The first startable event in file order is returned; the others wait behind it.
    EXPECT_EQ(manager.GetNextEvent(), &At(0));
    At(0).SetCompleted();
    // A task record not done now blocks all remaining events, both in a scan and in a separate
    // CanStart.
    inv.SetRoomList("Quenna", "Hall", false, 1);
    EXPECT_EQ(manager.GetNextEvent(), nullptr);
    EXPECT_FALSE(At(2).CanStart());
    inv.SetRoomList("Quenna", "Hall", false, 0);
    EXPECT_TRUE(At(2).CanStart());
    // With the record done again, At(1) becomes next, since At(0) is completed.
    EXPECT_EQ(manager.GetNextEvent(), &At(1));
    At(1).SetCompleted();
    // Removing the key blocks the scan, and CanStart outside a scan agrees.
    Quenna().GetInventory().RemoveItem("Key");
    EXPECT_EQ(manager.GetNextEvent(), nullptr);
    EXPECT_FALSE(At(2).CanStart());
    Quenna().GetInventory().AddItem(&inv.Item("Hall", "Key"));
    // The key is carried again, but leaving the Study blocks by room instead.
    inv.room = "Hall";
    EXPECT_EQ(manager.GetNextEvent(), nullptr);
    EXPECT_FALSE(At(2).CanStart());
}

// One scan over many events that wait for the same room, or the same item in the inventory, asks
// the investigation once, not once per event.
TEST(EventsScanTest, SharedQuestionsAskedOncePerScan) {
    // A fake investigation that counts calls; the counters are mutable because the overrides are
    // const.
    struct Counting : FakeInvestigation {
        const std::string& GetCurrentRoomName() const override {
            ++roomAsks;
            return FakeInvestigation::GetCurrentRoomName();
        }
        CPersonage* GetCurrentPersonage() const override {
            ++personageAsks;
            return FakeInvestigation::GetCurrentPersonage();
        }
        mutable int roomAsks = 0;
        mutable int personageAsks = 0;
    };
    struct Case {
        const char* label;
        const char* event;
        // Points at the counter the case watches, so one loop serves both the room and the
        // inventory question.
        int Counting::*asks;
    };
    const Case cases[] = {
        {"room", "[EventBase]\nLocation = Study\n", &Counting::roomAsks},
        {"inventory", "[EventBase]\nItemInInventory = Key\n", &Counting::personageAsks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string log;
        log_setCapture(&log);
        Counting inv;
        Populate(inv);
        CSpyEventsManager manager;
        manager.SetInvestigation(&inv);
        std::string text;
        // 40 copies of the same section, so a per-event question would be counted 40 times.
        for (int i = 0; i < 40; ++i) text += c.event;
        aOptionsFile settings;
        settings.loadFromMemory(text.data(), text.size(), "_events.ini");
        manager.AddEvents(settings);
        ASSERT_EQ(manager.GetEventCount(), 40u);
        for (int frame = 1; frame <= 3; ++frame) {
            // The counter is reset before each frame, and each scan must ask exactly once, even
            // though no event starts.
            inv.*c.asks = 0;
            EXPECT_EQ(manager.GetNextEvent(), nullptr);
            EXPECT_EQ(inv.*c.asks, 1) << "frame " << frame;
        }
        log_setCapture(nullptr);
    }
}

// --- save block -------------------------------------------------------------------------------

const char* const kStory =
    "[ShowMessage]\nEventName = intro\nTextId = 1\n"
    "[ShowMessage]\nTextId = 2\n"
    "[AddScore]\nEventName = bonus\nAddScore = 5\n"
    "[ShowMessage]\nTextId = 3\n"
    "[JumpToRoom]\nEventName = jump\nJumpRoomName = Study\n"
    "[EventBase]\nEventName = tail\n";

// Saves the manager's block and copies only the bytes written so far, up to the writer's position.
std::vector<uint8_t> Save(CSpyEventsManager& m) {
    SaveLoadSystem system;
    aPayloadWriter out;
    m.SaveSelf(system, out);
    return std::vector<uint8_t>(out.data(), out.data() + out.position());
}

// Loads a block into the manager and returns whether the reader stayed ok, which the damaged-block
// test expects to be false.
bool Load(CSpyEventsManager& m, const std::vector<uint8_t>& bytes) {
    SaveLoadSystem system;
    aPayloadReader in(bytes.data(), bytes.size());
    m.LoadSelf(system, in);
    return in.ok();
}

// One character per event in order, '1' for completed and '0' otherwise.
std::string Flags(EventsFixture& f) {
    std::string s;
    for (std::size_t i = 0; i < f.manager.GetEventCount(); ++i) s += f.At(i).IsCompleted() ? '1' : '0';
    return s;
}

// Pins the exact saved bytes for two events, with At(1) completed and At(0) made current by
// GetNextEvent.
TEST(EventsSaveTest, GoldenBytes) {
    EventsFixture f;
    f.Read("[ShowMessage]\nEventName = hi\nTextId = t\n[AddScore]\nAddScore = 1\n");
    f.At(1).SetCompleted();
    f.manager.GetNextEvent();
    // Built with an explicit length of 25 because the text holds NUL characters. Constructing it
    // from the pointer alone would stop at the first one. 11+1+2+1+8+1+1 = 25.
    const std::string tail("ShowMessage\0hi\0AddScore\0\0", 25);
    std::vector<uint8_t> expected = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Save(f.manager), expected);

    // After ResetAll and completing At(0), the same expected block is edited in place rather than
    // written out again.
    f.manager.ResetAll();
    expected[6] = 0xFF;  // no current event: -1
    for (int i = 7; i < 10; ++i) expected[i] = 0xFF;
    f.At(0).SetCompleted();
    expected[4] = 1;
    expected[5] = 0;
    EXPECT_EQ(Save(f.manager), expected);
}

// One load case: the events file at load time, whether the saved block is cut to its old form, and
// the state expected afterwards.
struct SaveCase {
    const char* label;
    const char* later;  // the events file when the game is loaded
    bool oldBlock;      // the block has no names
    const char* flags;    // '.': an unnamed event that either saved flag may land on
    const char* current;  // name of the current event after loading, "" for none
    int differenceLines;
};

// Saves one state of kStory (flags 110010, current "jump") and loads it into changed files. Named
// events are matched by name, and with an old block by position.
TEST(EventsSaveTest, LoadTable) {
    // Inserts a named event and an unnamed one at the front, so every kStory event moves two
    // places.
    const std::string storyWithInsert = std::string("[ShowMessage]\nEventName = new\nTextId = 0\n[AddScore]\nAddScore = 9\n") + kStory;
    std::string storyWithRemoval = kStory;  // the unnamed "TextId = 2" event goes
    storyWithRemoval.erase(storyWithRemoval.find("[ShowMessage]\nTextId = 2\n"), std::strlen("[ShowMessage]\nTextId = 2\n"));
    std::string both = storyWithInsert;
    // The insertion above plus removal of the named "bonus".
    both.erase(both.find("[AddScore]\nEventName = bonus\nAddScore = 5\n"), std::strlen("[AddScore]\nEventName = bonus\nAddScore = 5\n"));

    const SaveCase cases[] = {
        {"unchanged file", kStory, false, "110010", "jump", 0},
        {"unchanged file, old block", kStory, true, "110010", "jump", 0},
        {"two sections inserted before", storyWithInsert.c_str(), false, "00110010", "jump", 1},
        {"an unnamed section removed", storyWithRemoval.c_str(), false, "10.10", "jump", 1},
        {"inserted and the named bonus removed", both.c_str(), false, "0011010", "jump", 1},
        {"inserted, old block: by position", storyWithInsert.c_str(), true, "11001001", "bonus", 1},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> block;
        {
            EventsFixture before;
            before.Read(kStory);
            // Completing events 0 to 3 makes GetNextEvent choose event 4, "jump", which becomes
            // current. Events 2 and 3 are then reset, giving 110010.
            for (std::size_t i = 0; i < 4; ++i) before.At(i).SetCompleted();
            CSpyEventBase* started = before.manager.GetNextEvent();
            ASSERT_EQ(started, &before.At(4));
            started->SetCompleted();
            before.At(2).ResetCompleted();
            before.At(3).ResetCompleted();
            ASSERT_EQ(Flags(before), "110010");
            block = Save(before.manager);
            // Keeps only the leading part of the block, which the case table calls an old block
            // without names.
            if (c.oldBlock) block.resize(4 + 6 + 4);
        }
        EventsFixture after;
        after.Read(c.later);
        // Marks the last event so each case shows whether loading changes it. In the old-block
        // insert case there are eight events but only six saved flags, so the last keeps this 1,
        // and "bonus", now at place 4, becomes current.
        after.At(after.manager.GetEventCount() - 1).SetCompleted();  // overwritten or cleared by the load
        EXPECT_TRUE(Load(after.manager, block));
        const std::string flags = Flags(after);
        // The '.' for an unnamed event in the removal case accepts either flag; all other places
        // must match.
        ASSERT_EQ(flags.size(), std::strlen(c.flags));
        for (std::size_t i = 0; i < flags.size(); ++i) {
            if (c.flags[i] != '.') {
                EXPECT_EQ(flags[i], c.flags[i]) << "event " << i << ": " << flags;
            }
        }
        CSpyEventBase* cur = after.manager.GetCurrentEvent();
        EXPECT_EQ(cur != nullptr ? cur->GetName() : std::string(), c.current);
        // Every case where the file differs from the saved state expects exactly one difference
        // line.
        EXPECT_EQ(after.Count("CSpyEventsManager::LoadSelf(). Saved events difference!"), c.differenceLines) << after.log;
    }
}

// Each of four damaged blocks, one of them empty, must fail to load and leave flags and the
// current event as they were.
TEST(EventsSaveTest, DamagedBlocksChangeNothing) {
    const std::vector<std::vector<uint8_t>> blocks = {
        {0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0, 0, 0, 0},
        {3, 0, 0, 0, 1, 1},
        {1, 0, 0, 0, 1, 0, 0, 0, 0, 'A', 'd', 'd'},
        {},
    };
    for (const auto& block : blocks) {
        EventsFixture f;
        f.Read(kStory);
        f.At(5).SetCompleted();
        // With only "tail" completed, GetNextEvent makes At(0) current, which the load must keep.
        f.manager.GetNextEvent();
        EXPECT_FALSE(Load(f.manager, block));
        EXPECT_EQ(Flags(f), "000001");
        EXPECT_EQ(f.manager.GetCurrentEvent(), &f.At(0));
    }
}

}  // namespace
