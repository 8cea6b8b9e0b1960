#include <gtest/gtest.h>

#include <filesystem>

#include "Rooms/Common/CGlobalMap.h"
#include "sound/a_sound.h"
#include "../special_rooms.h"

using namespace roomtest;

namespace {

constexpr const char* kMapData = "gamedata:_Locations/Global/GlobalMap/";
constexpr const char* kMapLang = "language:_Locations/Global/GlobalMap/";

// Four locations in draw order A, B, C, X (X leads to a room the investigation lacks; C has no
// background group), the backgrounds of the groups and a plain item.
const char* const kMapItems =
    "[BG_GLOBAL]\nObject = o1\nUserData = BACKGROUND\nGroup = GLOBAL\n"
    "[BG_GA]\nObject = o2\nUserData = BACKGROUND\nGroup = GA\n"
    "[BG_GB]\nObject = o3\nUserData = BACKGROUND\nGroup = GB\n"
    "[LOC_A]\nClass = Door\nObject = o4\nUseRoom = roomA\nGroup = GA\n"
    "[LOC_B]\nClass = Door\nObject = o5\nUseRoom = roomB\nGroup = GB\n"
    "[LOC_C]\nClass = Door\nObject = o6\nUseRoom = roomC\n"
    "[LOC_X]\nClass = Door\nObject = o7\nUseRoom = missing\nGroup = GA\n"
    "[PIN]\nObject = o8\n";

class GlobalMapTest : public SpecialRoomTest {
protected:
    // The map loaded from its folder as the game loads it, with the rooms A, B and C beside it.
    Driven<CGlobalMap>& loadMap(bool withSoundAndBack = true) {
        if (!globalsLoaded) loadGlobals();
        globalsLoaded = true;
        const std::string folder = root + "_Locations/Global/GlobalMap/";
        const std::string langFolder = root + "lang/_Locations/Global/GlobalMap/";
        writeText(folder + "room.ini", "[Room]\nClass = GlobalMap\n");
        imageList(folder + "Images/", {"background"});
        writeText(langFolder + "objects.ini", plainObjects({"o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8", "o9"}));
        writeText(folder + "items.ini", std::string(kMapItems) + (withSoundAndBack ? "[BACK]\nObject = o9\n" : ""));
        writeText(langFolder + "room.txt", "LOC_A \"Alpha\"\nLOC_C \"Gamma\"\n");
        std::filesystem::remove_all(folder + "Sounds/");
        if (withSoundAndBack) soundList(folder + "Sounds/", {"cursor_hover_icon"});
        file_forgetDiskCache();
        auto map = std::make_shared<Driven<CGlobalMap>>();
        map->AttachToManager(&rooms, &personages, &ui);
        aOptionsFile ini((std::string(kMapData) + "room.ini").c_str());
        map->LoadResources("GlobalMap", "", kMapData, "GlobalMap/", kMapLang, ini);
        rooms.GetRooms()["GlobalMap"] = map;
        for (const char* name : {"roomA", "roomB", "roomC"}) rooms.GetRooms()[name] = std::make_shared<CRoomBase>();
        loadAll();
        map->AfterLoadInit(nullptr, nullptr);
        EXPECT_EQ(map->GetState(), 3);
        map->GetItemManager().Reset();  // what the room's reset does to its items
        map->SetState(4);
        return *map;
    }
    bool visible(CRoomBase& room, const char* item) { return room.GetItem(item)->IsVisible(); }
    // The mouse moves to the point and rests there for `rest` seconds (the balloon waits for a
    // resting mouse), then one frame of the map's mouse handling with the item under the mouse.
    void hover(Driven<CGlobalMap>& map, const char* item, int x, int y, float rest = 0.6f) {
        map.Focus(item != nullptr ? map.GetItem(item) : nullptr);
        mouse(x, y);
        ui.hint.Update(0.0f);
        ui.hint.Update(rest);
        map.OnClick(0.02f);
    }
    bool globalsLoaded = false;
};

}  // namespace

TEST_F(GlobalMapTest, LoadsItsHoverSoundAndKeepsTheInventoryHidden) {
    CGlobalMap fresh;
    EXPECT_FALSE(fresh.GetPropertys().showInventory);
    EXPECT_STREQ(fresh.GetClassName(), "GlobalMap");
    EXPECT_STREQ(CGlobalMap::GetClassStaticName(), "GlobalMap");

    Driven<CGlobalMap>& map = loadMap(true);
    EXPECT_NE(map.GetHoverSound(), nullptr);
    EXPECT_EQ(map.GetBackItem(), map.GetItem("BACK"));
    EXPECT_FALSE(logged("BACK")) << log;

    rooms.ClearRooms();
    log.clear();
    Driven<CGlobalMap>& bare = loadMap(false);
    EXPECT_EQ(bare.GetHoverSound(), nullptr);
    EXPECT_EQ(bare.GetBackItem(), nullptr);
    EXPECT_EQ(countLogged("CSpyItemManager::GetItem(). Cannot find item: BACK"), 1) << log;
    EXPECT_EQ(countLogged("Cannot find sound \"cursor_hover_icon"), 1) << log;
}

// A location is offered when its room exists and the personage uses it on itself; "NONE" also
// disables it; the last offered location's group picks the backgrounds.
TEST_F(GlobalMapTest, RefreshShowsTheLocationsOfThePersonage) {
    Driven<CGlobalMap>& map = loadMap();
    struct Case {
        const char* a;  // first "UseTo" of each location, "" for no record
        const char* b;
        const char* c;
        const char* x;
        const char* shown;  // locations visible, in order
        const char* background;
    };
    const Case cases[] = {
        {"ONESELF", "", "", "ONESELF", "A", "GA"},
        {"ONESELF", "ONESELF", "", "", "AB", "GB"},
        {"NONE", "", "", "", "", "GLOBAL"},
        {"OTHER", "", "ONESELF", "", "C", "GLOBAL"},
        {"", "", "", "", "", "GLOBAL"},
        {"ONESELF", "", "ONESELF", "", "AC", "GLOBAL"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        auto anna = game.personage("P" + std::to_string(n++), true);
        const char* uses[] = {c.a, c.b, c.c, c.x};
        const char* names[] = {"LOC_A", "LOC_B", "LOC_C", "LOC_X"};
        for (int i = 0; i < 4; ++i) {
            if (*uses[i] != '\0') anna.item(std::string("GlobalMap:") + names[i]).useTo({uses[i]});
        }
        map.RefreshForPersonage();
        std::string shown;
        for (int i = 0; i < 4; ++i) {
            if (visible(map, names[i])) shown += names[i][4];
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(map.GetItem("LOC_A")->IsDisabled(), std::string(c.a) == "NONE");
        for (const char* bg : {"GLOBAL", "GA", "GB"}) {
            EXPECT_EQ(visible(map, (std::string("BG_") + bg).c_str()), std::string(bg) == c.background) << bg;
        }
        EXPECT_TRUE(visible(map, "PIN"));
    }
}

TEST_F(GlobalMapTest, LocationsAreFoundByTheirRoomAndDisabledFromOutside) {
    Driven<CGlobalMap>& map = loadMap();
    EXPECT_EQ(map.FindLocation("roomB"), map.GetItem("LOC_B"));
    EXPECT_TRUE(map.HasLocation("missing"));
    EXPECT_FALSE(map.HasLocation("RoomB"));
    EXPECT_FALSE(map.HasLocation("GLOBAL"));
    EXPECT_EQ(map.FindLocation("PIN"), nullptr);

    auto anna = game.personage("Anna", true);
    anna.item("GlobalMap:LOC_A").useTo({"ONESELF"});
    anna.item("GlobalMap:LOC_B").useTo({"ONESELF"});
    CPersonage& p = anna.get();
    const CItemKey a("GlobalMap", "LOC_A"), b("GlobalMap", "LOC_B");

    // Too early: nothing is written.
    map.SetState(3);
    map.DisableLocationForCurrPersonage("roomA", false);
    EXPECT_TRUE(p.IsUseOnSelf(a));

    map.SetState(4);
    map.DisableLocationForCurrPersonage("roomA", false);
    EXPECT_TRUE(p.IsUseNone(a));
    map.SetState(9);
    map.DisableLocationForCurrPersonage("roomB", true);
    EXPECT_TRUE(p.GetItemInfos().at(b).useTo.empty());
    map.RefreshForPersonage();
    EXPECT_FALSE(visible(map, "LOC_A"));
    EXPECT_TRUE(map.GetItem("LOC_A")->IsDisabled());
    EXPECT_FALSE(visible(map, "LOC_B"));
    EXPECT_TRUE(visible(map, "BG_GLOBAL"));

    log.clear();
    map.DisableLocationForCurrPersonage("nowhere", false);
    EXPECT_EQ(countLogged("CGlobalMap::DisableLocationForCurrPersonage(). Not exist location with name 'nowhere'"), 1);
}

// Moving onto a location plays the hover sound once, also when the mouse goes straight on to
// another location; the balloon shows for a location with a text once the mouse has rested.
TEST_F(GlobalMapTest, HoverSoundAndBalloon) {
    Driven<CGlobalMap>& map = loadMap();
    map.SetState(9);
    aSound* sound = map.GetHoverSound();
    ASSERT_NE(sound, nullptr);
    CDialogHint& balloon = ui.hint;

    hover(map, nullptr, 1, 1);
    EXPECT_FALSE(map.IsHovering());
    EXPECT_FALSE(sound->isPlaying());

    hover(map, "LOC_A", 10, 10);
    EXPECT_TRUE(map.IsHovering());
    EXPECT_TRUE(sound->isPlaying());
    ASSERT_TRUE(balloon.IsVisible());
    EXPECT_EQ(balloon.GetX(), 10);
    EXPECT_EQ(balloon.GetY(), 10);
    EXPECT_EQ(balloon.GetMinWidth(), 100);
    EXPECT_EQ(balloon.GetTextId(), "LOC_A");
    EXPECT_EQ(balloon.GetTextGroup(), "GlobalMap");

    sound->stop();
    hover(map, "LOC_B", 20, 20);
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_TRUE(map.IsHovering());

    // No text for B: no balloon.
    balloon.Hide();
    hover(map, "LOC_B", 21, 21);
    EXPECT_FALSE(balloon.IsVisible());
    hover(map, "LOC_C", 30, 30);
    EXPECT_TRUE(balloon.IsVisible());
    EXPECT_EQ(balloon.GetTextId(), "LOC_C");

    // Not before the mouse has rested half a second.
    balloon.Hide();
    hover(map, "LOC_C", 31, 31, 0.4f);
    EXPECT_FALSE(balloon.IsVisible());
    hover(map, "LOC_C", 32, 32, 0.5f);
    EXPECT_TRUE(balloon.IsVisible());

    // Leaving the locations and coming back plays the sound again.
    hover(map, "PIN", 40, 40);
    EXPECT_FALSE(map.IsHovering());
    hover(map, "LOC_A", 41, 41);
    EXPECT_TRUE(sound->isPlaying());
}

TEST_F(GlobalMapTest, EnterAndLeaveChangeThePanel) {
    panel();
    Driven<CGlobalMap>& map = loadMap();
    map.SetState(9);
    hover(map, "LOC_A", 10, 10);
    ASSERT_TRUE(map.IsHovering());
    ASSERT_TRUE(ui.hint.IsVisible());

    map.SetState(3);
    map.Enter(nullptr);
    EXPECT_TRUE(ui.panel.pMap->IsEnabled(true));
    EXPECT_TRUE(ui.panel.pBackBtnPanel->IsVisible(true));
    EXPECT_TRUE(map.IsHovering());

    map.SetState(4);
    map.Enter(nullptr);
    EXPECT_FALSE(ui.panel.pMap->IsEnabled(true));
    EXPECT_FALSE(ui.panel.pBackBtnPanel->IsVisible(true));
    EXPECT_FALSE(map.IsHovering());

    map.SetState(4);
    map.Leave();
    EXPECT_TRUE(ui.hint.IsVisible());
    EXPECT_FALSE(ui.panel.pMap->IsEnabled(true));
    map.SetState(9);
    map.Leave();
    EXPECT_FALSE(ui.hint.IsVisible());
    EXPECT_TRUE(ui.panel.pMap->IsEnabled(true));
    EXPECT_FALSE(ui.panel.pBackBtnPanel->IsVisible(true));
}
