// The demo investigation "Demo" loads through the game's own readers with no complaint: every
// room (with the two common rooms), the personages and their task scripts, and the events; and
// what the files name resolves: door targets, the start room and evidence box, event locations,
// jumps, item conditions, texts and pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../gui/gui_test_support.h"
#include "CGameIni.h"
#include "CPersonage.h"
#include "CPersonagesManager.h"
#include "CSpyEventsHost.h"
#include "CSpyEventsManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/CInvCards.h"
#include "Rooms/CInvDockets.h"
#include "Rooms/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "items/CItemKey.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemDoor.h"
#include "items/CSpyItemZoomRoom.h"
#include "platform/pf_audio.h"
#include "sound/a_sound_manager.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string_list.h"

namespace {

const std::string kDemo = std::string(ZENTHA_TEST_DATA) + "/../../demo/";
const std::string kInvestigation = "Demo";
const std::string kFolder = "gamedata:_Investigations/Demo/";

// The room classes whose rooms are still being written: until they are, the factory names them
// in one line each and the test loads those rooms as plain rooms, which read the same files.
const char* const kPendingClasses[] = {"RoomClickCounter", "UtilityAlarm", "HintReplacerRoom", "CoffeRoom",
                                       "PutItemsRoom"};

// Words of the lines that report something the data names but the game cannot find.
const char* const kMisses[] = {"Cannot find", "not found", "not defined", "Unknown", "not exist", "Not find",
                               "not find", "not used", "already exist", "Error in expression", "Not found type",
                               "Error", "error", "Warning"};

bool tolerated(const std::string& line) {
    // The sound layer says so when it runs on its clock, as these tests ask it to.
    if (line.find("aSound. Initialization failed, forcing no sound!") != std::string::npos) return true;
    for (const char* cls : kPendingClasses) {
        if (line.find(std::string("Room class '") + cls + "' is known but not built yet") != std::string::npos) return true;
        if (line.find(std::string("Not find class '") + cls + "' for room") != std::string::npos) return true;
    }
    return false;
}

std::string misses(const std::string& log) {
    std::string out;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (!tolerated(line)) {
            for (const char* word : kMisses) {
                if (line.find(word) != std::string::npos) {
                    out += line + "\n";
                    break;
                }
            }
        }
        start = end + 1;
    }
    return out;
}

// The investigation as far as the events ask: rooms and personages, no current room.
class DemoHost : public CSpyEventsHost {
public:
    DemoHost(CRoomsManager& rooms, CPersonagesManager& personages) : m_rooms(rooms), m_personages(personages) {}
    const std::string& GetInvestigationName() const override { return kInvestigation; }
    uint32_t GetWorldVersion() const override { return 1; }
    const std::string& GetCurrentRoomName() const override { return m_room; }
    bool IsCloseUpOpen() const override { return false; }
    bool IsMessageVisible() const override { return false; }
    CPersonage* GetCurrentPersonage() const override { return m_personages.GetCurrentPersonage(); }
    CPersonage* GetPersonage(const std::string& name) const override { return m_personages.GetPersonage(name); }
    bool HasItem(const CItemKey& key) const override { return m_rooms.HasItem(key.GetRoomName(), key.GetItemName()); }
    CSpyItem* GetItem(const CItemKey& key) const override {
        return m_rooms.GetItem(key.GetRoomName(), key.GetItemName());
    }

private:
    CRoomsManager& m_rooms;
    CPersonagesManager& m_personages;
    std::string m_room;
};

// The engine and the game's managers over the committed demo folder, the roots as the game
// declares them, the shared lists queued as the loading screen queues them.
class DemoInvestigation : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        platform::Audio::setOutput(platform::AudioOutput::None);
        aFileServer& files = app.getFileServer();
        files.setHome(kDemo);
        files.setAssign("gamedata", "home:GameData/");
        files.setAssign("language", "gamedata:Language/English/");
        files.setAssign("images", "gamedata:Images/");
        files.setAssign("sounds", "gamedata:Sounds/");
        files.setAssign("ambients", "gamedata:Sounds/Ambients/");
        files.setAssign("music", "gamedata:Music/");
        files.setAssign("particles", "gamedata:Particles/");
        files.setAssign("video", "gamedata:Video/");
        files.setAssign("flash", "gamedata:Flash/");
        files.setAssign("fonts", "language:Fonts/");
        files.setAssign("gui", "language:GUI/");
        file_forgetDiskCache();
        graphics = std::make_unique<aGraphServer>(std::make_unique<guitest::DrawRecorder>(), 1024, 768, false, true,
                                                  true);
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), "Particles");
        gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
        gameIni.language = "English";
        gameIni.ambient = false;
        rooms.Init(&personages, &ui);
    }
    void TearDown() override {
        rooms.ClearRooms();
        personages.Clear();
        gui.reset();
        hub.reset();
        input.reset();
        graphics.reset();
        platform::Audio::setOutput(platform::AudioOutput::Device);
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }

    // The names the shared media provide to every room ("bad_use_item", the pick and click
    // sounds): another part of the demo brings them; until it does, silent stand-ins of the
    // same names fill the gaps, so the rooms' own names are what this test checks.
    void standInsForSharedMedia() {
        const std::string folder = temp.folder() + "shared/";
        std::filesystem::create_directories(folder);
        const char* sounds[] = {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue",
                                "found_inv_card", "object_click_bad", "message_appear"};
        std::string soundList;
        for (const char* s : sounds) {
            if (hub->GetSoundManager()->HasSound(s, "")) continue;
            std::filesystem::copy_file(kDemo + "GameData/Sounds/click.wav", folder + s + ".wav",
                                       std::filesystem::copy_options::overwrite_existing);
            soundList += std::string(s) + ".wav 1\n";
        }
        if (!soundList.empty()) {
            std::ofstream(folder + "_sounds.list") << soundList;
            file_forgetDiskCache();
            hub->GetSoundManager()->LoadList((folder + "_sounds.list").c_str(), "");
        }
        if (!hub->GetImageManager()->HasImage("bad_use_item", "")) {
            std::filesystem::copy_file(kDemo + "GameData/Images/magnifier.png", folder + "bad_use_item.png",
                                       std::filesystem::copy_options::overwrite_existing);
            std::ofstream(folder + "_images.list") << "bad_use_item.png 4444 8888\n";
            file_forgetDiskCache();
            hub->GetImageManager()->LoadList((folder + "_images.list").c_str(), "");
        }
    }

    // A room as the rooms manager adds it; a room of a class still being written is loaded as a
    // plain room from the same folders.
    void addRoom(const std::string& name, const std::string& investigation, const std::string& roomFolder) {
        if (rooms.AddRoom(name, investigation, roomFolder)) return;
        for (const char* kind : CRoomsManager::kLocationKinds) {
            const std::string data = std::string("gamedata:_Locations/") + kind + name + "/";
            if (!app.getFileServer().dirExists(data.c_str(), true)) continue;
            const aOptionsFile ini((data + "room.ini").c_str());
            const std::string cls = ini.getSectionKey("Room", "Class");
            bool pending = false;
            for (const char* c : kPendingClasses) pending = pending || cls == c;
            ASSERT_TRUE(pending) << name << " has the class '" << cls << "'";
            std::shared_ptr<CRoomBase> room = CRoomsManager::CreateRoom("RoomBase");
            room->AttachToManager(&rooms, &personages, &ui);
            room->LoadResources(name, investigation, data, roomFolder,
                                std::string("language:_Locations/") + kind + name + "/", ini);
            rooms.GetRooms()[name] = room;
            return;
        }
        ADD_FAILURE() << "no folder for the room " << name;
    }

    // Everything of the investigation loaded, initialised and reset, as the game does it.
    void loadInvestigation() {
        CResManager& h = *hub;
        h.GetImageManager()->AddListToTask("images:LoadingScreen/_images.list", "LoadingScreen");
        h.GetImageManager()->AddListToTask("language:Images/LoadingScreen/_images.list", "LoadingScreen");
        h.GetImageManager()->AddListToTask("images:Particles/_images.list", "Particles");
        h.GetImageManager()->AddListToTask("images:NpcDialogs/_images.list", "NpcDialogs");
        h.GetImageManager()->AddListToTask("images:PhoneRings/_images.list", "PhoneRings");
        h.GetImageManager()->AddListToTask("images:_images.list", "");
        h.GetParticleManager()->AddListToTask("particles:_particles.list", "");
        h.GetSoundManager()->AddListToTask("sounds:_sounds.list", "");
        // The two common rooms are added with their own folders, as the game adds them.
        addRoom("GlobalMap", "", "gamedata:_Locations/Global/GlobalMap/");
        addRoom("InvCards", "", "gamedata:_Locations/Global/InvCards/");
        aStringList list;
        list.LoadFile((kFolder + "_rooms.list").c_str());
        roomNames = list.lines();
        for (const std::string& name : roomNames) addRoom(name, kInvestigation, kFolder + name + "/");
        h.StartLoading();
        for (int i = 0; i < 100000 && !h.IsDone(); ++i) h.LoadStep();
        ASSERT_TRUE(h.IsDone());
        h.ClearTasks();
        gui->Load("gui:LoadingScreen.agui");
        standInsForSharedMedia();
        h.GetLocaleServer()->loadFile("language:Text/Main.txt");
        h.GetLocaleServer()->loadFile("language:_Investigations/Demo/investigation.txt", kInvestigation.c_str());

        settings.load((kFolder + "_investigation.ini").c_str());
        personages.CreatePersonages(settings, &ui, &rooms);
        personages.LoadGlobalMapAi(kFolder + "GlobalMap.AI/", "GlobalMap");
        personages.LoadPersonagesAi(kFolder, kInvestigation);
        auto* box = dynamic_cast<CInvDockets*>(rooms.GetRoom(settings.getSectionKey("Main", "InvDocketsRoom")));
        auto* cards = dynamic_cast<CInvCards*>(rooms.GetRoom("InvCards"));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(cards, nullptr);
        rooms.AfterLoadInitRoom("GlobalMap", box, cards);
        rooms.AfterLoadInitRoom("InvCards", box, cards);
        rooms.AfterLoadInitRooms(kFolder, box, cards);
        personages.ResetPersonages(false);
        for (auto& [name, room] : rooms.GetRooms()) room->Reset();
        events.SetInvestigation(&host);
        events.AddEvents((kFolder + "_events.ini").c_str());
    }

    const std::u16string* text(const std::string& id) const {
        return hub->GetLocaleServer()->findString(id.c_str(), kInvestigation.c_str());
    }

    std::string log;
    TempDir temp;
    aApplication app;
    guitest::ScriptedInput source;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<guitest::TestServer> gui;
    CGameIni gameIni;
    CPersonagesManager personages;
    CInGameInterface ui;
    CRoomsManager rooms;
    CSpyEventsManager events;
    DemoHost host{rooms, personages};
    aOptionsFile settings;
    std::vector<std::string> roomNames;
};

TEST_F(DemoInvestigation, LoadsWithoutAMiss) {
    loadInvestigation();
    EXPECT_EQ(misses(log), "");
    // Every room of the story is there and initialised, with its own background.
    for (const char* name : {"GlobalMap", "InvCards", "EvidenceBox", "Study", "DeskCU", "Hall", "ShelfCU",
                             "Hestry-Vane"}) {
        SCOPED_TRACE(name);
        CRoomBase* room = rooms.GetRoom(name);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(room->HasBackground());
        EXPECT_GT(room->GetItemManager().GetItemCount(), 0u);
    }
    // The desk close-up is smaller than the room area, so the investigation frames it.
    EXPECT_LT(rooms.GetRoom("DeskCU")->GetViewRect().width, 845);
    EXPECT_EQ(events.GetEventCount(), 19u);
    ASSERT_NE(personages.GetPersonage("Detective"), nullptr);
    ASSERT_NE(personages.GetPersonage("Quenna"), nullptr);
    ASSERT_NE(personages.GetCurrentPersonage(), nullptr);
    EXPECT_EQ(personages.GetCurrentPersonage()->GetName(), "Detective");
}

TEST_F(DemoInvestigation, NamesResolve) {
    loadInvestigation();
    const auto hasRoom = [this](const std::string& name) { return rooms.HasRoom(name); };
    EXPECT_TRUE(hasRoom(settings.getSectionKey("Main", "StartRoom")));
    EXPECT_TRUE(hasRoom(settings.getSectionKey("Main", "InvDocketsRoom")));
    // Doors and close-up entrances lead to rooms that exist.
    int doors = 0;
    for (auto& [name, room] : rooms.GetRooms()) {
        const CSpyItemManager& items = room->GetItemManager();
        for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
            const CSpyItem* item = items.GetItemAt(i);
            std::string target;
            if (const auto* d = dynamic_cast<const CSpyItemDoor*>(item)) target = d->GetUseRoom();
            if (const auto* z = dynamic_cast<const CSpyItemZoomRoom*>(item)) target = z->GetUseRoom();
            if (dynamic_cast<const CSpyItemDoor*>(item) == nullptr && dynamic_cast<const CSpyItemZoomRoom*>(item) == nullptr) {
                continue;
            }
            ++doors;
            EXPECT_TRUE(hasRoom(target)) << name << ":" << item->GetKeyRef().GetItemName() << " -> '" << target << "'";
        }
    }
    EXPECT_EQ(doors, 6);

    // What the events name: rooms, items, texts (dialog pages from page 1), pictures.
    aOptionsFile file((kFolder + "_events.ini").c_str());
    const auto itemKey = [&](std::string entry, const std::string& where) {
        if (!entry.empty() && entry[0] == '!') entry.erase(0, 1);
        if (!entry.empty() && entry[0] == '@') {
            const std::size_t colon = entry.find(':');
            ASSERT_NE(colon, std::string::npos) << entry;
            EXPECT_NE(personages.GetPersonage(entry.substr(1, colon - 1)), nullptr) << where << ": " << entry;
            entry.erase(0, colon + 1);
        }
        const CItemKey key(entry);
        if (key.GetItemName() == "TASK" || key.GetItemName() == "ISPY") {
            EXPECT_TRUE(hasRoom(key.GetRoomName())) << where << ": " << entry;
        } else {
            EXPECT_TRUE(rooms.HasItem(key.GetRoomName(), key.GetItemName())) << where << ": " << entry;
        }
    };
    std::set<std::string> classes;
    for (const aOptionsFile::Section& s : file.sections()) {
        classes.insert(s.name);
        for (const auto& [k, v] : s.keys) {
            const std::string where = s.name + " " + k;
            if (k == "Location" || k == "JumpRoomName") {
                EXPECT_TRUE(hasRoom(v)) << where << ": '" << v << "'";
            }
            if (k == "WinItemsList" || k == "VisibilityItems" || k == "Items") {
                std::vector<std::string> entries;
                aOptionsFile::parseList(v, entries);
                for (const std::string& e : entries) itemKey(e, where);
            }
            if (k == "ShowItem" || k == "HideItem" || k == "OpenItem" || k == "TaskItem" || k == "Item") {
                itemKey(v, where);
            }
            if (k == "TextId" || k == "NewInfo") {
                EXPECT_NE(text(v), nullptr) << where << ": " << v;
            }
            if (k == "TextIdPrefix") {
                bool pageOne = false;
                for (const char* who : {"Detective", "Quenna"}) pageOne = pageOne || text(v + "_" + who + "_1") != nullptr;
                EXPECT_TRUE(pageOne) << where << ": " << v;
            }
            if (k == "Ringtone" || k == "Sound") {
                EXPECT_TRUE(hub->GetSoundManager()->HasSound(v, "")) << where << ": " << v;
            }
            if (k == "NPC_Image") {
                EXPECT_TRUE(hub->GetImageManager()->HasImage(v.c_str(), "")) << where << ": " << v;
            }
            if (k == "AfterEvents" || k == "BeforeEvents") {
                std::vector<std::string> names;
                aOptionsFile::parseList(v, names);
                for (const std::string& n : names) {
                    EXPECT_NE(events.GetEvent(n), nullptr) << where << ": " << n;
                }
            }
        }
    }
    // One event of every class.
    EXPECT_EQ(classes.size(), 19u);

    // The texts the task scripts name, and every item of a counted task line.
    const char* const textKeys[] = {"About", "ClickUse", "SuccessApply", "BadUse", "FirstEnter", "EnterToRoom",
                                    "RoomTask", "InvTask"};
    std::vector<std::pair<std::string, std::string>> scripts = {{kFolder, kInvestigation},
                                                                {kFolder + "GlobalMap.AI/", "GlobalMap"}};
    for (const std::string& r : roomNames) scripts.emplace_back(kFolder + r + "/", r);
    int read = 0;
    for (const auto& [folder, room] : scripts) {
        for (const char* who : {"Detective", "Quenna"}) {
            const std::string path = folder + who + ".ai";
            if (!file_exists(path.c_str())) continue;
            ++read;
            aOptionsFile ai(path.c_str());
            for (const aOptionsFile::Section& s : ai.sections()) {
                if (s.name != "ROOM" && s.name != "INVESTIGATION") {
                    EXPECT_TRUE(rooms.HasItem(room, s.name)) << path << ": [" << s.name << "]";
                }
                for (const auto& [k, v] : s.keys) {
                    for (const char* t : textKeys) {
                        if (k == t && v != "EVIDENCE" && v != "EVIDENCE_WT" && v != "INVCARD") {
                            EXPECT_NE(text(v), nullptr) << path << " " << k << ": " << v;
                        }
                    }
                    if (s.name == "ROOM" && k.rfind("Must", 0) == 0 && k != "MustPickGroups") {
                        std::vector<std::string> entries;
                        aOptionsFile::parseList(v, entries);
                        for (std::string e : entries) {
                            if (!e.empty() && e[0] == '*') e.erase(0, 1);
                            const std::size_t open = e.rfind('[');
                            if (open == std::string::npos) {
                                EXPECT_TRUE(rooms.HasItem(room, e)) << path << " " << k << ": " << e;
                                continue;
                            }
                            const int count = std::stoi(e.substr(open + 1));
                            for (int n = 1; n <= count; ++n) {
                                const std::string item = e.substr(0, open) + "_" + std::to_string(n);
                                EXPECT_TRUE(rooms.HasItem(room, item)) << path << " " << k << ": " << item;
                            }
                        }
                    }
                    if (k == "ClickUse" && (v == "EVIDENCE" || v == "EVIDENCE_WT")) {
                        // An evidence shows in the evidence box under its own name.
                        EXPECT_TRUE(rooms.HasItem("EvidenceBox", s.name)) << path << ": " << s.name;
                    }
                    if (k == "ClickUse" && v == "INVCARD") {
                        // A card opens its thumbnail on the board and shows its picture.
                        EXPECT_TRUE(rooms.HasItem("InvCards", "ICO_" + s.name)) << path << ": " << s.name;
                        const std::string card = "gamedata:_Locations/Global/InvCards/Images/InvCards/" + s.name + ".jng";
                        EXPECT_TRUE(file_exists(card.c_str())) << card;
                    }
                    if (k == "ChangeItemInfoAtUse" || k == "ChangeItemInfoAtPick") {
                        std::vector<std::string> entries;
                        aOptionsFile::parseList(v, entries);
                        for (const std::string& e : entries) {
                            const std::size_t hash = e.find('#'), dollar = e.find('$');
                            ASSERT_NE(dollar, std::string::npos) << path << ": " << e;
                            const std::string target =
                                hash == std::string::npos ? room : e.substr(hash + 1, e.find(':', hash) - hash - 1);
                            const std::string item = e.substr(dollar + 1, e.find(':', dollar) - dollar - 1);
                            EXPECT_TRUE(rooms.HasItem(target, item)) << path << ": " << e;
                        }
                    }
                    if (k == "UseTo") {
                        std::vector<std::string> entries;
                        aOptionsFile::parseList(v, entries);
                        for (const std::string& e : entries) {
                            if (e == "ONESELF" || e == "NONE") continue;
                            const CItemKey key(e);
                            // The personage matches "room:item" whole, so every target names its room.
                            EXPECT_FALSE(key.GetRoomName().empty()) << path << " UseTo: " << e;
                            EXPECT_TRUE(rooms.HasItem(key.GetRoomName(), key.GetItemName())) << path << " UseTo: " << e;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(read, 9);

    // The settings of the data-configured rooms name items of their own room (their classes check
    // nothing of this before they are built), and the alarm's texts are in the room's texts.
    const auto roomItems = [&](const std::string& roomName, const std::string& value, const std::string& where) {
        std::vector<std::string> names;
        aOptionsFile::parseList(value, names);
        EXPECT_FALSE(names.empty()) << where;
        for (const std::string& n : names) EXPECT_TRUE(rooms.HasItem(roomName, n)) << where << ": " << n;
    };
    for (const std::string& r : roomNames) {
        const std::string path = kFolder + r + "/room_ext.ini";
        if (!file_exists(path.c_str())) continue;
        aOptionsFile ext(path.c_str());
        for (const aOptionsFile::Section& s : ext.sections()) {
            for (const auto& [k, v] : s.keys) {
                const std::string where = path + " [" + s.name + "] " + k;
                if (s.name == "Counter" || s.name == "HintsReplaceList" || s.name == "ApplyItems" ||
                    s.name == "DoubleHints" || s.name == "AutoHotSpotAndReturn") {
                    roomItems(r, k, where);
                    if (s.name != "AutoHotSpotAndReturn") roomItems(r, v, where);
                } else if (k == "targets" || k == "TextItem" || k == "items" || k == "WinShowItems" ||
                           k == "WinHideItems" || k == "CoffeCup") {
                    roomItems(r, v, where);
                } else if (k == "TextId1" || k == "TextId2") {
                    EXPECT_NE(hub->GetLocaleServer()->findString(v.c_str(), r.c_str()), nullptr) << where;
                } else if (k == "CupGroupName") {
                    EXPECT_NE(rooms.GetRoom(r)->GetItemManager().GetGroup(v), nullptr) << where;
                } else if (k == "snd_fill_cup") {
                    EXPECT_TRUE(hub->GetSoundManager()->HasSound(v, r)) << where;
                }
            }
        }
    }

    // Each place of the map has its balloon text.
    const CSpyItemManager& mapItems = rooms.GetRoom("GlobalMap")->GetItemManager();
    int places = 0;
    for (std::size_t i = 0; i < mapItems.GetItemCount(); ++i) {
        const CSpyItem* item = mapItems.GetItemAt(i);
        if (dynamic_cast<const CSpyItemDoor*>(item) == nullptr) continue;
        ++places;
        EXPECT_NE(hub->GetLocaleServer()->findString(item->GetKeyRef().GetItemName().c_str(), "GlobalMap"), nullptr)
            << item->GetKeyRef().GetItemName();
    }
    EXPECT_EQ(places, 2);

    // The personages' pictures in the phone call, the conversation and the panel.
    aImageManager& images = *hub->GetImageManager();
    for (const std::string who : {"Detective", "Quenna"}) {
        for (const char* side : {"_left_0", "_left_1", "_right_0", "_right_1", "_name"}) {
            EXPECT_TRUE(images.HasImage((who + side).c_str(), "PhoneRings")) << who << side;
        }
        for (const char* suffix : {"", "_name", "_dialog"}) {
            EXPECT_TRUE(images.HasImage((who + suffix).c_str(), "NpcDialogs")) << who << suffix;
        }
        EXPECT_TRUE(images.HasImage((who + "_icon").c_str(), "")) << who;
    }
    EXPECT_EQ(misses(log), "");
}

}  // namespace

namespace {

// The settings files of the investigation and its rooms keep the format's traps out: a value runs
// to a ';' or the end of its line, blanks included, so no value may end in a blank or a tab or be
// followed by a ';' comment; and list entries are split at blanks, so none may hold one.
TEST(DemoInvestigationFiles, KeepTheFormatsTraps) {
    namespace fs = std::filesystem;
    const char* const lists[] = {"PersonagesList", "StartPersonages", "AfterEvents", "BeforeEvents", "WinItemsList",
                                 "VisibilityItems", "Items", "DelItems", "QuitPersonages", "NewPersonages",
                                 "SendItemsList", "SendFinishedTasks", "DialogWithPersonages", "ShowInvTasks",
                                 "HideInvTasks", "ShowRoomTasks", "HideRoomTasks", "UseTo", "MustPickItems",
                                 "MustClickItems", "MustUseItems", "MustPickGroups", "ContainerShow", "ContainerHide",
                                 "Object", "ChangeItemInfoAtUse", "targets", "items", "WinShowItems", "WinHideItems"};
    std::vector<fs::path> roots = {kDemo + "GameData/_Investigations"};
    for (const char* kind : {"Rooms/Study", "Rooms/Hall", "Rooms/Hestry-Vane", "CloseUps/DeskCU", "CloseUps/ShelfCU",
                             "InvDockets/EvidenceBox", "Global/GlobalMap", "Global/InvCards"}) {
        roots.push_back(kDemo + "GameData/_Locations/" + kind);
        roots.push_back(kDemo + "GameData/Language/English/_Locations/" + kind);
    }
    int files = 0;
    for (const fs::path& root : roots) {
        ASSERT_TRUE(fs::is_directory(root)) << root;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".ini" && ext != ".ai")) continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string where = entry.path().string() + ":" + std::to_string(number);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const std::size_t first = line.find_first_not_of(" \t");
                if (first == std::string::npos || line[first] == ';' || line[first] == '[') continue;
                const std::size_t eq = line.find('=');
                ASSERT_NE(eq, std::string::npos) << where;
                const std::string key = line.substr(first, line.find_last_not_of(" \t", eq - 1) - first + 1);
                const std::string value = line.substr(eq + 1);
                EXPECT_FALSE(!value.empty() && (value.back() == ' ' || value.back() == '\t')) << where;
                EXPECT_EQ(value.find(';'), std::string::npos) << where;
                for (const char* list : lists) {
                    if (key == list) {
                        EXPECT_EQ(value.find_first_of(" \t"), std::string::npos) << where;
                    }
                }
            }
        }
    }
    EXPECT_GT(files, 30);
}

}  // namespace
