/*
 * Drives the base room's load path over files the fixture writes to disk, and checks the result
 * through the room's getters and the hub's managers. Covered are the state each lifecycle call
 * leads to, the folder that localised texts, objects and pictures come from, the loading, release
 * and reload of every resource group, the checking of room_ext.ini lists and hint switches, and
 * how sounds and the view size are chosen. Each case writes its files, calls file_forgetDiskCache
 * so the reader sees them, and builds the room with readyRoom or with the lifecycle calls
 * themselves. It then checks the result and clears the rooms, so the next case starts from
 * nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "gfx/a_animmanager.h"
#include "gfx/a_imagemanager.h"
#include "../room_fixture.h"
#include "sound/a_sound_manager.h"

using namespace roomtest;

namespace {

std::string narrow(const std::u16string* s) { return s != nullptr ? std::string(s->begin(), s->end()) : "<none>"; }

}  // namespace

// Each case takes a fresh room to state `from` by repeating the lower steps in order (attach, load
// resources, load all and init), asserts that it got there, applies one operation and checks the
// state `to`. Through these cases the states read as 0 made, 1 attached, 2 resources loaded and 3
// initialised.
TEST_F(RoomTest, LifeCycleFollowsTheStates) {
    writeRoom();
    // InitEarly calls AfterLoadInit after the hub has only started loading, where Init first
    // finishes the load with loadAll.
    enum Op { Attach, Load, InitEarly, Init, Release };
    struct Case {
        int32_t from;
        Op op;
        int32_t to;
    };
    // An operation out of turn leaves the state alone: an unattached room ignores Load, and Init
    // before resources stays at 1. Loading an initialised room, {3, Load, 2}, drops it back to 2
    // and empties its items, which is checked below. Release from 2 or 3 always lands on 1.
    const Case cases[] = {
        {0, Attach, 1},    {1, Attach, 1}, {2, Attach, 2}, {0, Load, 0},    {1, Load, 2},    {3, Load, 2},
        {1, Init, 1},      {2, InitEarly, 2}, {2, Init, 3}, {3, Init, 3},  {0, Release, 0}, {1, Release, 1},
        {2, Release, 1},   {3, Release, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own room name registered in the manager, so the resources of one case
        // are never those of another.
        const std::string name = "room" + std::to_string(n++);
        auto room = std::make_shared<CRoomBase>();
        rooms.GetRooms()[name] = room;
        aOptionsFile ini((data + "room.ini").c_str());
        if (c.from >= 1) room->AttachToManager(&rooms, &personages, &ui);
        if (c.from >= 2) room->LoadResources(name, "Inv1", kDataFolder, kInvRoomFolder, kLangFolder, ini);
        if (c.from >= 3) {
            loadAll();
            room->AfterLoadInit(nullptr, nullptr);
        }
        ASSERT_EQ(room->GetState(), c.from) << name;
        // Counted before the operation, so that a second init at state 3 can be shown to add no
        // items.
        const std::size_t items = room->GetItemManager().GetItemCount();
        switch (c.op) {
            // Passing nulls shows that attaching again keeps the first manager; from state 0 the
            // call still counts as attaching.
            case Attach: room->AttachToManager(nullptr, nullptr, nullptr); break;
            case Load: room->LoadResources(name, "Inv1", kDataFolder, kInvRoomFolder, kLangFolder, ini); break;
            case InitEarly:
                hub->StartLoading();
                room->AfterLoadInit(nullptr, nullptr);
                break;
            case Init:
                loadAll();
                room->AfterLoadInit(nullptr, nullptr);
                break;
            case Release: room->ReleaseResources(); break;
        }
        EXPECT_EQ(room->GetState(), c.to) << name;
        // A room that was attached keeps its manager; a second init makes no second set of items.
        if (c.op == Attach && c.from != 0) {
            EXPECT_EQ(room->GetRoomsManager(), &rooms) << name;
        }
        if (c.op == Init && c.from == 3) {
            EXPECT_EQ(room->GetItemManager().GetItemCount(), items) << name;
        }
        if (c.op == Load && c.from == 3) {
            EXPECT_EQ(room->GetItemManager().GetItemCount(), 0u) << name;
        }
        if (c.op == Init && c.from == 2) {
            EXPECT_EQ(room->GetItemManager().GetItemCount(), 2u) << name;
        }
    }
}

// "InternalLanguage" equal to the game's language takes the localised files from the room's own
// "Locale/" folder; anything else from the language folder.
TEST_F(RoomTest, LocalisedFilesFollowTheInternalLanguage) {
    struct Case {
        const char* roomIni;
        bool internal;
    };
    // The match is case-sensitive: "english" goes to the language folder, and so does a room
    // without the key.
    const Case cases[] = {
        {"[Room]\nInternalLanguage = English\n", true},
        {"[Room]\nInternalLanguage = english\n", false},
        {"[Room]\nInternalLanguage = Deutsch\n", false},
        {"[Room]\n", false},
    };
    loadGlobals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roomIni);
        writeRoom(c.roomIni);
        // Both folders get the same file names with different contents (own/lang, mug/jar,
        // own_pic/lang_pic), so every check shows which folder was read. The items text is the
        // same in both and is only checked for being found.
        for (const std::string& folder : {data + "Locale/", lang}) {
            const bool own = folder == data + "Locale/";
            writeText(folder + "room.txt", std::string("title \"") + (own ? "own" : "lang") + "\"\n");
            writeText(folder + "items.txt", "cup_about \"A cup\"\n");
            writeText(folder + "objects.ini", std::string("[") + (own ? "mug" : "jar") + "]\nClass = image\nImage = cup\n");
            imageList(folder + "Images/", {own ? "own_pic" : "lang_pic"});
        }
        // Read from the language's Text folder in every case, whatever the internal language.
        writeText(root + "lang/Text/Room_common.txt", "common \"Common\"\n");
        // Forgets cached files, so the reader sees what this case wrote instead of the previous
        // case's files.
        file_forgetDiskCache();
        CRoomBase& room = readyRoom();
        ASSERT_EQ(room.GetState(), 3);
        EXPECT_EQ(room.GetLocalisedFolder(), c.internal ? std::string(kDataFolder) + "Locale/" : kLangFolder);
        EXPECT_EQ(narrow(text("title")), c.internal ? "own" : "lang");
        EXPECT_EQ(narrow(text("cup_about")), "A cup");
        EXPECT_EQ(narrow(text("common")), "Common");
        EXPECT_TRUE(room.GetItemManager().HasItem(c.internal ? "MUG" : "JAR"));
        EXPECT_FALSE(room.GetItemManager().HasItem(c.internal ? "JAR" : "MUG"));
        EXPECT_TRUE(hub->GetImageManager()->HasImage(c.internal ? "own_pic" : "lang_pic", kRoom));
        EXPECT_FALSE(hub->GetImageManager()->HasImage(c.internal ? "lang_pic" : "own_pic", kRoom));
        // Clearing the rooms also drops the room's texts, so the next case cannot read a stale
        // title.
        rooms.ClearRooms();
        EXPECT_EQ(text("title"), nullptr);
    }
}

TEST_F(RoomTest, LoadsInitialisesReleasesAndReloads) {
    loadGlobals();
    // A value of 2 reads as on for IsEveryFullReset.
    writeRoom("[Room]\nEveryFullReset = 2\n");
    // EXIT and ZOOM are the two door classes, which GetDoorItems lists in file order. The
    // particles object "sparks" has no entry here but is still counted among the items after the
    // reload.
    writeText(data + "items.ini",
              "[CUP]\nObject = cup\n[EXIT]\nClass = Door\nObject = exit\nUseRoom = street\n[LAMP]\nObject = lamp\n"
              "[ZOOM]\nClass = ZoomRoom\nObject = zoom\nUseRoom = desk\n");
    writeText(lang + "objects.ini",
              "[cup]\nClass = image\nImage = cup\n[exit]\nClass = image\nImage = cup\n[lamp]\nClass = image\n"
              "Image = cup\n[zoom]\nClass = image\nImage = cup\n[sparks]\nClass = particles\n");
    imageList(data + "ImagesExt/", {"ext_pic"});
    soundList(data + "Sounds/", {"drip"});
    writeText(root + "ambients/_sounds.list", "wind.wav 1\n");
    writeBytes(root + "ambients/wind.wav", soundtest::wavSilence(0.1));
    writeText(data + "Sounds/ambient.ini", "[wind]\nloop = 1\n");
    writeText(lang + "room.txt", "title \"Hall\"\n");
    writeText(data + "animations.ini",
              "[drip_anim]\nTextureName = cup\nRectFirstSprite = 0 0 2 2\nFramesCount = 2\nAnimSpeed = 0.1\n");
    writeText(data + "Particles/_particles.list", "sparks\n");
    writeText(data + "Particles/sparks.psys", "fps 50\nemit_per_sec 30\nemitter_size 4 4\nparticle_life 1 2\n");
    file_forgetDiskCache();

    // Runs once with the game's ambient switch off and once on. With it on, the ambient sounds
    // reach state 2 with one entry; with it off, state 0 with none.
    for (const bool ambient : {false, true}) {
        SCOPED_TRACE(ambient);
        gameIni.ambient = ambient;
        // Rewritten on every pass, because the end of the pass empties this file.
        writeText(inv + "room_ext.ini", "[Hints]\nExcludeItems = LAMP\n");
        file_forgetDiskCache();
        log.clear();
        CRoomBase& room = readyRoom();
        // Kept so that the reload can be shown to log exactly what the first load logged.
        const std::string firstLog = log;
        const std::size_t objects = room.GetItemManager().GetObjManager().GetObjects().size();
        EXPECT_EQ(objects, 5u);
        EXPECT_EQ(room.GetExcludeItems(), std::vector<std::string>{"LAMP"});
        ASSERT_EQ(room.GetState(), 3);
        EXPECT_EQ(room.GetName(), kRoom);
        EXPECT_EQ(room.SaveLoadEntity::GetName(), "RoomBase : hall");
        EXPECT_TRUE(room.IsEveryFullReset());
        EXPECT_TRUE(room.HasBackground());
        EXPECT_EQ(room.GetViewRect().width, 64);
        EXPECT_EQ(room.GetViewRect().height, 48);
        std::vector<std::string> doors;
        for (CSpyItem* d : room.GetDoorItems()) doors.push_back(d->GetKey().GetItemName());
        EXPECT_EQ(doors, (std::vector<std::string>{"EXIT", "ZOOM"}));
        EXPECT_TRUE(hub->GetImageManager()->HasImage("ext_pic", kRoom));
        EXPECT_TRUE(hub->GetSoundManager()->HasSound("drip", kRoom));
        EXPECT_TRUE(hub->GetAnimManager()->HasAnim("drip_anim", kRoom));
        EXPECT_NE(hub->GetParticle("sparks", kRoom), nullptr);
        EXPECT_EQ(narrow(text("title")), "Hall");
        EXPECT_EQ(room.GetAmbientSounds().GetState(), ambient ? 2 : 0);
        EXPECT_EQ(room.GetAmbientSounds().GetEntries().size(), ambient ? 1u : 0u);
        // Optional files that are not there are skipped without a word.
        EXPECT_FALSE(logged("AdvAnims")) << log;
        EXPECT_FALSE(logged("Locale")) << log;

        // Release takes the room back to state 1. It removes every image, sound, animation,
        // particle system and text of the room's group from the hub, and empties the items, the
        // objects, the exclude list and the ambient sounds.
        room.ReleaseResources();
        EXPECT_EQ(room.GetState(), 1);
        EXPECT_FALSE(hub->GetImageManager()->HasImage("background", kRoom));
        EXPECT_FALSE(hub->GetImageManager()->HasImage("ext_pic", kRoom));
        EXPECT_FALSE(hub->GetSoundManager()->HasSound("drip", kRoom));
        EXPECT_FALSE(hub->GetAnimManager()->HasAnim("drip_anim", kRoom));
        EXPECT_EQ(hub->GetParticle("sparks", kRoom), nullptr);
        EXPECT_EQ(text("title"), nullptr);
        EXPECT_EQ(room.GetItemManager().GetItemCount(), 0u);
        EXPECT_TRUE(room.GetItemManager().GetObjManager().GetObjects().empty());
        EXPECT_TRUE(room.GetExcludeItems().empty());
        EXPECT_EQ(room.GetAmbientSounds().GetState(), 0);

        // And again: the released room loads and initialises as before, with objects of its own
        // new pictures, and plays, draws and saves. The extension file has lost its key meanwhile.
        writeText(inv + "room_ext.ini", "[Hints]\nExcludeItems = LAMP\n");
        file_forgetDiskCache();
        log.clear();
        // Same order as readyRoom: resources first, then the hub's loading finished, then init.
        load(room);
        loadAll();
        room.AfterLoadInit(nullptr, nullptr);
        EXPECT_EQ(room.GetState(), 3);
        EXPECT_EQ(room.GetItemManager().GetItemCount(), 5u);  // the particles object is an item too
        EXPECT_EQ(room.GetItemManager().GetObjManager().GetObjects().size(), objects);
        EXPECT_EQ(log, firstLog);
        EXPECT_EQ(room.GetViewRect().width, 64);
        EXPECT_EQ(narrow(text("title")), "Hall");
        room.ReleaseResources();
        // An empty extension file on reload leaves no exclude list, so the list from the earlier
        // load is not carried over.
        writeText(inv + "room_ext.ini", "");
        file_forgetDiskCache();
        load(room);
        loadAll();
        room.AfterLoadInit(nullptr, nullptr);
        EXPECT_TRUE(room.GetExcludeItems().empty());
        // Reset makes the initialised room idle. Rendering it records draw calls, and the save
        // gives a non-empty record.
        room.Reset();
        ASSERT_EQ(room.GetState(), ROOM_IDLE);
        rec->calls.clear();
        room.Render();
        EXPECT_FALSE(rec->calls.empty());
        EXPECT_FALSE(saveGame().empty());
        rooms.ClearRooms();
    }
}

// A list of the base room's settings with an entry it cannot use is told once by the reader, naming
// the room, the section, the key and the list, and the room plays without the list.
TEST_F(RoomTest, RoomExtensionEntriesAreCheckedWithTheirMessages) {
    loadGlobals();
    writeRoom();
    writeText(data + "items.ini", "[CUP]\nObject = cup\nGroup = shelf\n[LAMP]\nObject = lamp\n");
    // Only Anna exists as a personage, so "Bob" is unknown in the cases below.
    game.personage("Anna");
    using Lists = std::map<std::string, std::vector<std::string>>;
    struct Case {
        const char* ext;
        std::string line;  // "" for none
        std::function<void(CRoomBase&)> kept;
    };
    // Every message starts with the room and section and ends with `without`; the case lines are
    // built from these pieces.
    const std::string room = "RoomBase. Room 'hall', section [Room] ";
    const std::string hints = "RoomBase. Room 'hall', section [Hints] ";
    const std::string without = ": the room plays without it";
    // Bad entries are dropped one by one, and the valid entries of the same key stay, as each
    // `kept` check shows. An empty personage before the colon, or an unknown one in OneClickItems,
    // counts as naming no item.
    const Case cases[] = {
        {"[Room]\nShuffleGroups = shelf\n", "",
         [](CRoomBase& r) { EXPECT_EQ(r.GetShuffleGroups(), std::vector<std::string>{"shelf"}); }},
        {"[Room]\nShuffleGroups = shelf, attic\n", room + "key 'ShuffleGroups' = 'attic' names no item group" + without,
         [](CRoomBase& r) { EXPECT_EQ(r.GetShuffleGroups(), std::vector<std::string>{"shelf"}); }},
        {"[Room]\nShuffleGroups =\n", room + "has no value for key 'ShuffleGroups'" + without,
         [](CRoomBase& r) { EXPECT_TRUE(r.GetShuffleGroups().empty()); }},
        // Personage names are checked later, when the room is reset.
        {"[Room]\nAutoPickItems = Anna:LAMP, Bob:CUP\n", "",
         [](CRoomBase& r) { EXPECT_EQ(r.GetAutoPickItems(), (Lists{{"Anna", {"LAMP"}}, {"Bob", {"CUP"}}})); }},
        {"[Room]\nAutoPickItems = Anna:LAMP, :CUP\n",
         room + "key 'AutoPickItems' = ':CUP' names no personage's item of the room" + without,
         [](CRoomBase& r) { EXPECT_EQ(r.GetAutoPickItems(), (Lists{{"Anna", {"LAMP"}}})); }},
        {"[Room]\nAutoPickItems = Anna:SPOON\n",
         room + "key 'AutoPickItems' = 'Anna:SPOON' names no personage's item of the room" + without,
         [](CRoomBase& r) { EXPECT_TRUE(r.GetAutoPickItems().empty()); }},
        {"[Hints]\nOneClickItems = CUP, Anna:LAMP\n", "", [](CRoomBase& r) { EXPECT_EQ(r.GetOneClickItems().size(), 2u); }},
        {"[Hints]\nOneClickItems = CUP, Bob:LAMP\n",
         hints + "key 'OneClickItems' = 'Bob:LAMP' names no item of the room" + without,
         [](CRoomBase& r) { EXPECT_EQ(r.GetOneClickItems(), std::vector<std::string>{"CUP"}); }},
        {"[Hints]\nExcludeItems = KNIFE\n", hints + "key 'ExcludeItems' = 'KNIFE' names no item of the room" + without,
         [](CRoomBase& r) { EXPECT_TRUE(r.GetExcludeItems().empty()); }},
        {"[Hints]\nExcludeItems =\n", hints + "has no value for key 'ExcludeItems'" + without,
         [](CRoomBase& r) { EXPECT_TRUE(r.GetExcludeItems().empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        writeText(inv + "room_ext.ini", c.ext);
        file_forgetDiskCache();
        log.clear();
        CRoomBase& r = readyRoom();
        // Exactly one message with the room prefix for a bad case and none for a good one. No
        // generic reader error is logged either, so the room's own check is the only thing that
        // reports.
        EXPECT_EQ(countLogged("RoomBase. Room 'hall', section ["), c.line.empty() ? 0 : 1) << log;
        if (!c.line.empty()) EXPECT_EQ(countLogged(c.line), 1) << log;
        EXPECT_EQ(countLogged("error in room_ext.ini"), 0) << log;
        c.kept(r);
        rooms.ClearRooms();
    }
}

// A switch is on unless it is given off ("0" or "false"); a value that is neither is told once and
// leaves it on.
TEST_F(RoomTest, HintSwitchesAreOnUnlessTheyReadAsZero) {
    loadGlobals();
    writeRoom();
    // Two keys are given off, one as "false" and one as "0"; "1" is on, and "yes" and "7" are
    // neither.
    writeText(inv + "room_ext.ini",
              "[Hints]\nHintsForRoomTaskQuestItems = false\nHintsForRoomTaskClickItems = 1\nHintsForQuestItems = 0\n"
              "HintsForLockedItems = yes\nHintsForMagicStarsDoors = 7\n");
    file_forgetDiskCache();
    log.clear();
    CRoomBase& room = readyRoom();
    // Indexed in HintFlag order. The two false entries belong to the two keys given off; every
    // other flag, whether given or not, stays on.
    const bool expected[CRoomBase::HINT_FLAG_COUNT] = {false, true, true, true, true, true, false, true, true, true};
    for (int i = 0; i < CRoomBase::HINT_FLAG_COUNT; ++i) {
        EXPECT_EQ(room.GetHintFlag(static_cast<CRoomBase::HintFlag>(i)), expected[i]) << CRoomBase::kHintFlagKeys[i];
    }
    EXPECT_EQ(countLogged("section [Hints] key 'HintsForLockedItems' = 'yes' kept its default 1"), 1) << log;
    EXPECT_EQ(countLogged("section [Hints] key 'HintsForMagicStarsDoors' = '7' kept its default 1"), 1) << log;
}

TEST_F(RoomTest, SoundsComeFromTheRoomThenTheGlobalGroup) {
    loadGlobals();
    // The room's own Sounds folder has "room_bad" and a "message_appear" of the same name as a
    // global sound.
    soundList(data + "Sounds/", {"room_bad", "message_appear"});
    file_forgetDiskCache();
    aSoundManager* sounds = hub->GetSoundManager();
    struct Case {
        const char* roomIni;
        const char* badClick;  // the sound and its group
        const char* badGroup;
    };
    // No key gives the global "object_click_bad". A room sound is taken from the room group, a
    // global name from the global group "", and an unknown name falls back to the default global
    // sound.
    const Case cases[] = {
        {"[Room]\n", "object_click_bad", ""},
        {"[Room]\nSoundOnBadClick = room_bad\n", "room_bad", kRoom},
        {"[Room]\nSoundOnBadClick = object_click_good\n", "object_click_good", ""},
        {"[Room]\nSoundOnBadClick = nothing\n", "object_click_bad", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roomIni);
        writeRoom(c.roomIni);
        CRoomBase& room = readyRoom();
        EXPECT_EQ(room.GetBadClickSound(), sounds->GetSound(c.badClick, c.badGroup));
        rooms.ClearRooms();
    }

    writeRoom("[Room]\nSoundOnEntry = room_bad\nSoundOnBack = message_appear\n");
    CRoomBase& room = readyRoom();
    // The six global slots are each filled from the global group, not from the room.
    const char* globals[] = {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue",
                             "found_inv_card",    "message_appear"};
    const int slots[] = {CRoomBase::SOUND_GOOD_CLICK, CRoomBase::SOUND_QUEST_PICK, CRoomBase::SOUND_CURSOR_PICK,
                         CRoomBase::SOUND_CLUE,       CRoomBase::SOUND_CARD,       CRoomBase::SOUND_MESSAGE};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(room.GetGlobalSound(slots[i]), nullptr) << globals[i];
        EXPECT_EQ(room.GetGlobalSound(slots[i]), sounds->GetSound(globals[i], "")) << globals[i];
    }
    EXPECT_EQ(room.GetEntrySound(), sounds->GetSound("room_bad", kRoom));
    // The room's own "message_appear" wins over the global one.
    EXPECT_EQ(room.GetBackSound(), sounds->GetSound("message_appear", kRoom));

    log.clear();
    // GetSound looks in the room's group before the global one, and returns nullptr for an unknown
    // name without writing to the log.
    EXPECT_EQ(room.GetSound("message_appear"), sounds->GetSound("message_appear", kRoom));
    EXPECT_EQ(room.GetSound("found_clue"), sounds->GetSound("found_clue", ""));
    EXPECT_EQ(room.GetSound("nothing"), nullptr);
    EXPECT_EQ(log, "");
    EXPECT_NE(room.GetBadClickImage().GetWidth(), 0);
}

TEST_F(RoomTest, RoomWithoutBackgroundTakesTheBackBufferSize) {
    loadGlobals();
    writeRoom();
    // The image list is replaced by one naming only "cup", so the room has no "background" image.
    writeText(data + "Images/_images.list", "cup.png 8888 8888\n");
    file_forgetDiskCache();
    CRoomBase& room = readyRoom();
    EXPECT_EQ(room.GetState(), 3);
    EXPECT_FALSE(room.HasBackground());
    // Without a background, the view takes the 1024 by 768 back buffer size, and one log line
    // names the room and the missing image.
    EXPECT_EQ(room.GetViewRect().width, 1024);
    EXPECT_EQ(room.GetViewRect().height, 768);
    EXPECT_EQ(countLogged("CRoomBase::AfterLoadInit(). Room 'hall', no \"background\" image"), 1) << log;
}
