/*
 * Checks the tip chooser CTipEvents against a fake room and investigation, reading after each
 * update whether the interface shows the personage help or which tip. Each test builds the
 * interface from kLayout and the tips from kTips through prepare, then calls Init with the
 * interface and the fake; an Update before Init shows nothing and returns false. The tests cover
 * which tip each situation asks for, that the help once shown is remembered through a save and
 * load, and that updates allocate nothing once every tip is used.
 */
#include <gtest/gtest.h>

#include <string>

#include "../support/alloc_counter.h"
#include "Personages/CPersonagesManager.h"
#include "Investigation/CTipEvents.h"
#include "Dialogs/CInGameInterface.h"
#include "../Dialogs/dialogs_fixture.h"
#include "Shell/ProfilesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

// Name, class name and hint state are plain fields each case sets directly; canSolve is set
// through the room's properties.
class FakeRoom : public CRoomBase {
public:
    std::string name = "Hall";
    const char* className = "RoomBase";
    bool hint = false;
    const std::string& GetName() const override { return name; }
    const char* GetClassName() const override { return className; }
    bool IsHintAvailable() override { return hint; }
};

// The personages manager is owned here, so the current personage a case sets on it lives as long
// as this object.
class FakeInvestigation : public CTipEventsSource {
public:
    CRoomBase* GetTipRoom() override { return room; }
    CPersonagesManager* GetTipPersonages() override { return &personages; }
    CRoomBase* room = nullptr;
    CPersonagesManager personages;
};

// BlockWidget starts hidden (Visible 0), so the save test can see it turn visible when the help
// shows.
const char* const kLayout =
    "widget SpyGameInterface\n{\n  AreaRect 0 0 1024 768\n  widget BlockWidget\n  {\n    AreaRect 0 0 10 10\n"
    "    Visible 0\n  }\n}\n"
    "widget PersonagesHelp\n{\n  AreaRect 0 0 100 100\n}\n"
    "window ToolTip\n{\n  AreaRect 0 0 1024 768\n  window balloon\n  {\n    AreaRect 20 30 200 60\n"
    "    statictext text\n    {\n      AreaRect 10 8 180 20\n      Font fake\n    }\n"
    "    widget close\n    {\n      AreaRect 180 0 16 16\n    }\n"
    "    widget dont_show\n    {\n      AreaRect 10 6 16 16\n    }\n  }\n}\n";

// Each tip may show once per level (TimesPerLevel = 1), which is why a name appears at most once
// in a row's sequence and why a few updates use every tip up.
const char* const kTips =
    "[General]\nFadeTime = 0.5\nCloseAnywhereTime = 1\n"
    "[inv_cards]\nTimesPerLevel = 1\n[notepad]\nTimesPerLevel = 1\n[use_hints]\nTimesPerLevel = 1\n"
    "[inventory]\nTimesPerLevel = 1\n[click_disabled_hints]\nTimesPerLevel = 1\n"
    "[click_hints_on_map]\nTimesPerLevel = 1\n";

class TipEvents : public dialogtest::DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        g_currentPlayer.showTips = 1;
        server->load(kLayout);
        server->InitializeWidgets();
    }
    void TearDown() override {
        // showTips is a global the cases switch off, so it is put back for the tests that follow.
        g_currentPlayer.showTips = 1;
        DialogsFixture::TearDown();
    }
    // Every test starts from a fresh interface with the tips read from memory and their counters
    // reset before any update.
    void prepare(CInGameInterface& ui) {
        ui.Init();
        aOptionsFile file;
        file.loadFromMemory(kTips, std::char_traits<char>::length(kTips), "tips.ini");
        ui.tips.ReadTips(file);
        ui.tips.ResetCounters(true);
    }
};

TEST_F(TipEvents, AskForTheTipOfTheSituation) {
    struct Case {
        const char* what;
        const char* roomName;
        const char* roomClass;
        bool hint;
        bool canSolve;
        int32_t panelState;
        const char* personage;  // null: no current personage
        bool tipsOn;
        const char* shown;       // what each update showed up to the first that showed nothing ("-")
    };
    // Read a row as its updates: for Quenna in the Hall with a hint, the first update shows the
    // help, the next two notepad and use_hints, and the fourth nothing.
    const Case cases[] = {
        {"Quenna gets the help once, then the tips", "Hall", "RoomBase", true, false, 2, "Quenna", true,
         "help notepad use_hints -"},
        {"another personage gets no help", "Hall", "RoomBase", true, false, 2, "Dorn", true, "notepad use_hints -"},
        {"the cards room, then notepad when used up", "Cards", "InvCards", true, false, 2, "Dorn", true,
         "inv_cards notepad use_hints -"},
        {"the inventory room", "Hestry-Vane", "RoomBase", false, false, 2, "Dorn", true, "inventory -"},
        {"disabled hints with the solve flag", "Hall", "RoomBase", false, true, 11, "Dorn", true,
         "click_disabled_hints -"},
        {"disabled hints on the map", "Map", "GlobalMap", false, false, 11, "Dorn", true, "click_hints_on_map -"},
        {"disabled hints in the evidence box", "Box", "EvidenceBox", false, true, 11, "Dorn", true,
         "click_disabled_hints click_hints_on_map -"},
        {"tips off: nothing", "Hestry-Vane", "InvCards", true, true, 11, "Quenna", false, "-"},
        {"no current personage: the other steps run", "Hall", "RoomBase", true, false, 2, nullptr, true,
         "notepad use_hints -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInGameInterface ui;
        prepare(ui);
        FakeRoom room;
        room.name = c.roomName;
        room.className = c.roomClass;
        room.hint = c.hint;
        room.GetPropertys().canSolve = c.canSolve;
        FakeInvestigation inv;
        inv.room = &room;
        // The added personage becomes current; a null row leaves no personage current.
        if (c.personage != nullptr) inv.personages.SetCurrentPersonage(&inv.personages.AddPersonage(c.personage));
        g_currentPlayer.showTips = c.tipsOn ? 1 : 0;
        CTipEvents events;
        EXPECT_FALSE(events.Update(0.01f));  // not initialised
        events.Init(&ui, &inv);
        std::string shown;
        // Six updates are more than any row needs; the loop ends at the first update that shows
        // nothing.
        for (int i = 0; i < 6; ++i) {
            // Both displays are hidden before each update, so a tip still up from the last update
            // is not read again.
            ui.panel.SetState(c.panelState);
            ui.helpPers.Hide();
            ui.tips.Hide();
            const bool any = events.Update(0.01f);
            std::string what = "-";
            if (ui.helpPers.IsVisible()) {
                what = "help";
            } else if (ui.tips.GetShownTip() != nullptr) {
                what = ui.tips.GetShownTip()->name;
            }
            EXPECT_EQ(any, what != "-");
            shown += (shown.empty() ? "" : " ") + what;
            if (what == "-") break;
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(TipEvents, HelpShownSurvivesSaveAndLoad) {
    CInGameInterface ui;
    prepare(ui);
    FakeRoom room;
    FakeInvestigation inv;
    inv.room = &room;
    inv.personages.SetCurrentPersonage(&inv.personages.AddPersonage("Quenna"));
    CTipEvents events;
    events.Init(&ui, &inv);
    // Quenna gets the help on the first update, which also makes BlockWidget visible.
    ASSERT_TRUE(events.Update(0.01f));
    EXPECT_TRUE(widget("BlockWidget")->IsVisible(true));
    SaveLoadSystem system;
    aPayloadWriter out;
    events.SaveSelf(system, out);
    // The chooser's whole saved state is one byte.
    ASSERT_EQ(out.position(), 1u);

    CTipEvents loaded;
    loaded.Init(&ui, &inv);
    aPayloadReader in(out.data(), out.position());
    loaded.LoadSelf(system, in);
    ui.helpPers.Hide();
    // The loaded chooser knows the help was already shown, so with the help hidden the update
    // shows nothing.
    EXPECT_FALSE(loaded.Update(0.01f));
    EXPECT_FALSE(ui.helpPers.IsVisible());
    loaded.Reset();
    EXPECT_TRUE(loaded.Update(0.01f));
    EXPECT_TRUE(ui.helpPers.IsVisible());
}

// Also in a room whose name is too long to be copied without the heap.
TEST_F(TipEvents, UpdateAllocatesNothing) {
    for (const char* name : {"Hestry-Vane", "Hestry-Vane, the long gallery"}) {
        CInGameInterface ui;
        prepare(ui);
        FakeRoom room;
        room.hint = true;
        room.name = name;
        FakeInvestigation inv;
        inv.room = &room;
        inv.personages.SetCurrentPersonage(&inv.personages.AddPersonage("Dorn"));
        CTipEvents events;
        events.Init(&ui, &inv);
        for (int i = 0; i < 4; ++i) events.Update(0.01f);  // every tip used up
        ui.panel.SetState(11);
        // Only the 1000 updates below are counted, after the set-up and the four updates that used
        // up the tips.
        alloc_counter::Scope scope;
        for (int i = 0; i < 1000; ++i) {
            events.Update(0.01f);
            ui.tips.Update(0.01f);
        }
        EXPECT_EQ(scope.count(), 0u) << name;
    }
}

}  // namespace
