/*
 * Tests loading, reset and entry of the investigation over the copied Case1 fixture, using the
 * fixture's shared investigation, rooms manager, interface, hub and log. The settings tests loop
 * over cases in one test, so each case first unloads the investigation, clears the rooms and stops
 * the music. It then rewrites `_investigation.ini` and drops the disk cache before loading, so
 * every case reads its own files. Loading leaves the investigation in STATE_READY, and only
 * `start()` enters a room. A final test checks how `Reset` places each room and counts hints.
 */
#include <gtest/gtest.h>

#include "investigation_fixture.h"
#include "util/a_locale_server.h"
#include "util/a_string.h"

using namespace invtest;

namespace {

class Investigation : public InvestigationTest {};

}  // namespace

// The fixture as the play tests take it: every room made, the personage current, the start room
// entered.
TEST_F(Investigation, FixtureStartsInItsStartRoom) {
    // Loads and starts the fixture in one step, so the welcome message is still open here.
    playFixture();
    EXPECT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << log;
    ASSERT_NE(investigation.GetCurrentRoom(), nullptr);
    EXPECT_EQ(investigation.GetCurrentRoom()->GetName(), "office");
    for (const char* name : {"office", "archive", "desk", "evidence", "GlobalMap", "InvCards"}) {
        ASSERT_NE(room(name), nullptr) << name;
        // Every room is checked, not just the start room: entering office puts it in a state (9)
        // apart from the rooms that were only made (4).
        EXPECT_EQ(room(name)->GetState(), name == std::string("office") ? 9 : 4) << name;
    }
    EXPECT_EQ(investigation.GetGlobalMapRoom(), room("GlobalMap"));
    EXPECT_EQ(investigation.GetInvCardsRoom(), room("InvCards"));
    EXPECT_EQ(investigation.GetInvDocketsRoom(), room("evidence"));
    ASSERT_NE(personages.GetCurrentPersonage(), nullptr);
    EXPECT_EQ(personages.GetCurrentPersonage()->GetName(), "Detective");
    // The fixture's own events file gives three events; the play tests append more through
    // `addEvents`.
    EXPECT_EQ(investigation.GetEventsManager().GetEventCount(), 3u);
    EXPECT_EQ(currentMusic(), "case_theme");
    EXPECT_EQ(room("desk")->GetWidth(), 600);
    EXPECT_TRUE(logged("Load investigation: Case1"));
    // A clean fixture load logs no missing room, unreadable file or error line.
    EXPECT_FALSE(logged("Cannot") || logged("not exist") || logged("Error")) << log;
}

// Loading, reset and entry over variants of the settings: where the texts come from, where the
// investigation starts, what the last map location becomes.
TEST_F(Investigation, LoadResetAndEntryFollowTheSettings) {
    // Appended after each case's [Main] keys, so the cases differ only in [Main].
    const std::string personages = "[Personages]\nPersonagesList = Detective\nStartPersonages = Detective\n";
    struct Case {
        const char* name;
        std::string main;  // the [Main] section's keys
        bool commonRooms;
        const char* welcome;  // the text of "msg_welcome" in the investigation's group
        uint32_t state;
        const char* room;
        const char* lastMap;
    };
    // Only InternalLanguage = English takes msg_welcome from the investigation's own Locale file.
    // French or no key gives the text from the language folder. The last map location is the start
    // room only when a start room is given and the common rooms (with the map) exist.
    const Case cases[] = {
        {"own language", "InternalLanguage = English\nStartRoom = office\n", true, "Own office.",
         CInvestigation::STATE_PLAY, "office", "office"},
        {"another language", "InternalLanguage = French\nStartRoom = office\n", true, "Welcome to the office.",
         CInvestigation::STATE_PLAY, "office", "office"},
        {"no language key, no map", "StartRoom = office\n", false, "Welcome to the office.",
         CInvestigation::STATE_PLAY, "office", ""},
        {"no start room: the map", "", true, "Welcome to the office.", CInvestigation::STATE_GLOBAL_MAP, "GlobalMap",
         ""},
        {"no start room, no map: the first room", "", false, "Welcome to the office.", CInvestigation::STATE_PLAY,
         "office", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, the rooms, strings and music of the previous case would still be
        // there when this case loads.
        investigation.Unload();
        rooms.ClearRooms();
        hub->GetMusicManager()->Stop(false);
        writeText(root + "_Investigations/Case1/_investigation.ini",
                  "[Main]\nMusic = case_theme\nInvDocketsRoom = evidence\n" + c.main + personages);
        writeText(root + "_Investigations/Case1/Locale/investigation.txt", "msg_welcome \"Own office.\"\n");
        // The rewritten ini and Locale file would otherwise be served from the cache of the
        // previous case.
        file_forgetDiskCache();
        if (c.commonRooms) addCommonRooms();
        loadInvestigation();
        ASSERT_EQ(investigation.GetState(), CInvestigation::STATE_READY) << log;
        const std::u16string* welcome = hub->GetLocaleServer()->findString("msg_welcome", "Case1");
        ASSERT_NE(welcome, nullptr);
        EXPECT_EQ(*welcome, string_utf8ToWide(c.welcome));
        // Strings of the language folder are also registered under the investigation's group, not
        // only msg_welcome.
        EXPECT_NE(hub->GetLocaleServer()->findString("common_hint", "Case1"), nullptr);
        start();
        EXPECT_EQ(investigation.GetState(), c.state) << log;
        CRoomBase* current = investigation.GetCurrentRoom();
        EXPECT_EQ(current != nullptr ? current->GetName() : "", c.room != nullptr ? c.room : "");
        EXPECT_EQ(investigation.GetLastMapLocation(), c.lastMap);
        EXPECT_EQ(currentMusic(), "case_theme");
        // Unloading must remove the strings of both sources and the rooms, so the next case finds
        // nothing left over.
        investigation.Unload();
        EXPECT_EQ(hub->GetLocaleServer()->findString("msg_welcome", "Case1"), nullptr);
        EXPECT_EQ(hub->GetLocaleServer()->findString("common_hint", "Case1"), nullptr);
        EXPECT_EQ(investigation.GetInvestigationName(), "");
        EXPECT_FALSE(rooms.HasRoom("office"));
    }
}

// A value of the investigation's own file it cannot use is told once at load, naming the file,
// section, key and value, and the investigation plays on its neutral one; a value it can do without
// (given empty where that means not given) is not told. The Evidences button opens the evidence
// box, and without one it is disabled.
TEST_F(Investigation, SettingsItCannotUseToldOnceAtLoad) {
    const std::string personages = "[Personages]\nPersonagesList = Detective\nStartPersonages = Detective\n";
    // Every told line starts with this prefix, which names the method, investigation, file and
    // section. The cases give only the part after it.
    const std::string at = "CInvestigation::ReadSettings(). Investigation 'Case1', file '_investigation.ini' [Main]: ";
    const std::string office = "StartRoom = office\n", music = "Music = case_theme\n", box = "InvDocketsRoom = evidence\n";
    struct Case {
        const char* name;
        std::string main;  // the [Main] section's keys
        bool commonRooms;
        const char* line;  // null: nothing told
        uint32_t state;
        const char* room;
        const char* music;
        bool box;
    };
    // A key given empty counts as not given for StartRoom with a map, for Music and for
    // InternalLanguage, and nothing is told. An empty InvDocketsRoom is still told.
    const Case cases[] = {
        {"a start room of nothing: the map", "StartRoom = nowhere\n" + music + box, true,
         "StartRoom 'nowhere' names no room: starts on the global map.", CInvestigation::STATE_GLOBAL_MAP, "GlobalMap",
         "case_theme", true},
        {"a start room of nothing, no map", "StartRoom = nowhere\n" + music + box, false,
         "StartRoom 'nowhere' names no room: starts in 'office'.", CInvestigation::STATE_PLAY, "office", "case_theme",
         true},
        {"a start room given empty, no map", "StartRoom =\n" + music + box, false,
         "StartRoom '' is given empty and there is no global map: starts in 'office'.", CInvestigation::STATE_PLAY,
         "office", "case_theme", true},
        {"a start room given empty: the map", "StartRoom =\n" + music + box, true, nullptr,
         CInvestigation::STATE_GLOBAL_MAP, "GlobalMap", "case_theme", true},
        {"no start room, no map", music + box, false,
         "StartRoom '' is not given and there is no global map: starts in 'office'.", CInvestigation::STATE_PLAY,
         "office", "case_theme", true},
        {"a music of nothing", office + "Music = no_theme\n" + box, true,
         "Music 'no_theme' names no music: plays no music of its own.", CInvestigation::STATE_PLAY, "office", "", true},
        {"a music given empty", office + "Music =\n" + box, true, nullptr, CInvestigation::STATE_PLAY, "office", "",
         true},
        {"an evidence box of nothing", office + music + "InvDocketsRoom = nobox\n", true,
         "InvDocketsRoom 'nobox' names no room: the investigation has no evidence box.", CInvestigation::STATE_PLAY,
         "office", "case_theme", false},
        {"an evidence box that is a room of another kind", office + music + "InvDocketsRoom = archive\n", true,
         "InvDocketsRoom 'archive' names a room that is no evidence box: the investigation has no evidence box.",
         CInvestigation::STATE_PLAY, "office", "case_theme", false},
        {"an evidence box given empty", office + music + "InvDocketsRoom =\n", true,
         "InvDocketsRoom '' is given empty: the investigation has no evidence box.", CInvestigation::STATE_PLAY,
         "office", "case_theme", false},
        {"a language given empty", office + music + box + "InternalLanguage =\n", true, nullptr,
         CInvestigation::STATE_PLAY, "office", "case_theme", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        investigation.Unload();
        rooms.ClearRooms();
        hub->GetMusicManager()->Stop(false);
        writeText(root + "_Investigations/Case1/_investigation.ini", "[Main]\n" + c.main + personages);
        file_forgetDiskCache();
        if (c.commonRooms) addCommonRooms();
        // Cleared so that the count below sees only this load's lines.
        log.clear();
        loadInvestigation();
        ASSERT_EQ(investigation.GetState(), CInvestigation::STATE_READY) << log;
        std::size_t told = 0;
        // Each told line contains "ReadSettings()" once, so counting its occurrences checks that a
        // bad value is told exactly once, or not at all.
        for (std::size_t p = log.find("ReadSettings()"); p != std::string::npos; p = log.find("ReadSettings()", p + 1)) {
            ++told;
        }
        EXPECT_EQ(told, c.line != nullptr ? 1u : 0u) << log;
        if (c.line != nullptr) EXPECT_TRUE(logged(at + c.line)) << log;
        start();
        EXPECT_EQ(investigation.GetState(), c.state) << log;
        CRoomBase* current = investigation.GetCurrentRoom();
        EXPECT_EQ(current != nullptr ? current->GetName() : "", c.room);
        EXPECT_EQ(currentMusic(), c.music);
        EXPECT_EQ(investigation.GetInvDocketsRoom() != nullptr, c.box);
        EXPECT_EQ(ui.panel.pEvidences->IsEnabled(), c.box);
        // The map state has no panel strip to press Evidences from, so those cases stop here.
        if (c.state != CInvestigation::STATE_PLAY) continue;
        // The first playing frame shows the welcome message, and it must be closed before the
        // panel code is read in the next frame.
        investigation.Update(0.02f);  // the welcome message, closed
        ui.message.Close();
        ui.panel.SetState(CDialogSpyGamePanel::RESULT_EVIDENCES);
        investigation.Update(0.02f);
        // Without an evidence box the code is ignored and play goes on.
        EXPECT_EQ(investigation.GetState(), c.box ? CInvestigation::STATE_INV_DOCKETS : CInvestigation::STATE_PLAY);
    }
}

// A reset centres every room but the map in the 845 x 768 room area on the right, with 16-bit
// halving (a wider room's offset rounds down), adds five hints each time and gives the mouse back
// to the system when the game held it.
TEST_F(Investigation, ResetPlacesRoomsAndAddsHints) {
    addCommonRooms();
    loadInvestigation();
    // Moved away from its place so the test can see that Reset leaves the map where it is.
    room("GlobalMap")->SetPos(aVector2{5.0f, 6.0f});
    input->initMouse(false, false);
    // Starting from zero makes the five hints that Reset adds directly visible.
    ui.panel.SetHintsCount(0);
    investigation.Reset(false);
    EXPECT_TRUE(input->isNonExclusive());
    EXPECT_EQ(ui.panel.GetHintsCount(), 5);
    struct Case {
        const char* room;
        float x, y;
    };
    // The room area is 845 wide from x = 179. For desk, 179 + ((845 - 600) >> 1) = 179 + 122 = 301
    // and (768 - 400) >> 1 = 184. For archive, 845 - 902 = -57, and the shift gives -29, not -28.
    const Case cases[] = {
        {"office", 179.0f, 0.0f},     // full size
        {"desk", 301.0f, 184.0f},     // 600 x 400
        {"archive", 150.0f, 0.0f},    // 902 wide: 179 + (-57 >> 1) = 179 - 29
        {"InvCards", 179.0f, 0.0f},
        {"GlobalMap", 5.0f, 6.0f},  // left where it was
    };
    for (const Case& c : cases) {
        EXPECT_EQ(room(c.room)->GetPos().x, c.x) << c.room;
        EXPECT_EQ(room(c.room)->GetPos().y, c.y) << c.room;
    }
    // A second Reset, with true, adds five more on top of the earlier ones rather than restoring
    // five.
    investigation.Reset(true);
    EXPECT_EQ(ui.panel.GetHintsCount(), 10);
}
