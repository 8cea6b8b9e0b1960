#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "Investigation/CSpyEventBase.h"
#include "spy_main_fixture.h"
#include "util/a_file.h"
#include "util/a_kept_copy.h"
#include "util/a_locale_server.h"
#include "util/a_string.h"

using namespace maintest;

namespace {

// Case1's first event, a welcome message in the start room, gives these points on the first
// playing frame of a new game.
constexpr int32_t kWelcomeScore = 10;

class SpyMain : public MainTest {};

}  // namespace

// How a game starts or goes on, over the fixture's two investigations. Each scenario prepares the
// saved game (or plays to make one), continues in a fresh main object, and is judged by where the
// game stands then.
TEST_F(SpyMain, StartsAndContinuesFromTheSavedGame) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* investigation;  // the investigation played after the continue
        int32_t score;
        int32_t hints;
        const char* room;     // current room after the continue
        const char* logLine;  // expected in the log, or null
    };
    const Case cases[] = {
        {"no save: new game", [] {}, "Case1", kWelcomeScore, 5, "office", nullptr},
        {"DisableSaves: new game though a save exists",
         [this] {
             writeSave({{"<SpyMain>", mainBlock("Case2", 70, 9)}});
             gameIni.disableSaves = true;
         },
         "Case1", kWelcomeScore, 5, "office", nullptr},
        {"EndGame saved: new game",
         [this] { writeSave({{"<SpyMain>", mainBlock("EndGame", 70, 9)}}); }, "Case1", kWelcomeScore, 5, "office",
         nullptr},
        {"next investigation saved at once, continued from its entry",
         [this] {
             newGame();
             game->GetInterface().panel.SetScore(40);
             ASSERT_TRUE(game->StartNextInvestigation());
             runToRest();
             ASSERT_EQ(game->GetInvestigationName(), "Case2");
             ASSERT_EQ(SaveImage::read(savePath()).find("Investigation : Case2")->at(0), 4);  // saved state 4
             keepSeed("next_investigation_entry");
             game = boot();
         },
         "Case2", 40, 10, "archive", nullptr},
        {"save and exit, continued in the menu's place",
         [this] {
             newGame();
             game->GetInterface().panel.SetScore(25);
             saveAndExit();
             ASSERT_EQ(game->GetState(), CSpyMain::STATE_LEFT);
             ASSERT_EQ(SaveImage::read(savePath()).find("Investigation : Case1")->at(0), 28);
             game = boot();
         },
         "Case1", 25, 5, "office", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.prepare();
        log.clear();
        continueGame();
        EXPECT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
        EXPECT_EQ(game->GetInvestigationName(), c.investigation);
        EXPECT_EQ(game->GetInvestigation().GetInvestigationName(), c.investigation);
        EXPECT_EQ(game->GetInterface().panel.GetScore(), c.score);
        EXPECT_EQ(game->GetInterface().panel.GetHintsCount(), c.hints);
        ASSERT_NE(game->GetInvestigation().GetCurrentRoom(), nullptr);
        EXPECT_EQ(game->GetInvestigation().GetCurrentRoom()->GetName(), c.room);
        EXPECT_EQ(game->GetInvestigation().GetState(), CInvestigation::STATE_PLAY);
        if (c.logLine != nullptr) {
            EXPECT_TRUE(logged(c.logLine)) << log;
        }
        EXPECT_FALSE(std::filesystem::exists(savePath() + ".bad"));
    }
}

// Choosing the investigation that is loaded already goes straight to its start: no loading screen,
// nothing loaded again.
TEST_F(SpyMain, ChoosingTheLoadedInvestigationSkipsLoading) {
    newGame();
    saveAndExit();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_LEFT);
    log.clear();
    game->ContinuePlay();
    const std::vector<int32_t> states = runToRest();
    EXPECT_EQ(states, (std::vector<int32_t>{CSpyMain::STATE_START, CSpyMain::STATE_PLAY})) << log;
    EXPECT_FALSE(logged("Load investigation:"));
    EXPECT_EQ(game->GetInvestigation().GetState(), CInvestigation::STATE_PLAY);

    // A first choice passes through the loading screen.
    game = boot();
    game->StartNewGame();
    EXPECT_EQ(runToRest(), (std::vector<int32_t>{CSpyMain::STATE_LOAD, CSpyMain::STATE_LOADING, CSpyMain::STATE_START,
                                                 CSpyMain::STATE_PLAY}));
}

// The last investigation finished: "EndGame" is saved, the game ends; a continue starts anew.
TEST_F(SpyMain, LastInvestigationFinishedEndsTheGame) {
    newGame();
    ASSERT_TRUE(game->StartNextInvestigation());
    runToRest();
    ASSERT_EQ(game->GetInvestigationName(), "Case2");
    EXPECT_FALSE(game->StartNextInvestigation());
    EXPECT_EQ(game->GetState(), CSpyMain::STATE_FINISHED);
    EXPECT_EQ(*SaveImage::read(savePath()).find("<SpyMain>"), mainBlock("EndGame", kWelcomeScore, 5));
    keepSeed("end_game");
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_FINISHED);
    continueGame();
    EXPECT_EQ(game->GetInvestigationName(), "Case1");
    EXPECT_EQ(game->GetState(), CSpyMain::STATE_PLAY);
}

// The in-game menu's branches: options come back to the menu, help leaves on a released left
// button only, "no" to save and exit goes back to the menu, "resume" to play; states the machine
// does not list stay as they are.
TEST_F(SpyMain, InGameMenuBranchesReturnToTheMenu) {
    newGame();
    game->GetInvestigation().OpenMenu();
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_MENU);
    CDialogInGameMenu& menu = game->GetInterface().inGameMenu;
    game->Update(0.02f);
    EXPECT_TRUE(menu.IsVisible());

    menu.SetState(CDialogInGameMenu::RESULT_OPTIONS);
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_OPTIONS);
    game->Update(0.02f);
    EXPECT_TRUE(options.IsVisible());
    options.result = CDialogOptions::RESULT_APPLY;
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_MENU);
    EXPECT_FALSE(options.IsVisible());
    game->Update(0.02f);
    EXPECT_TRUE(menu.IsVisible());

    menu.SetState(CDialogInGameMenu::RESULT_HELP);
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_HELP);
    source.next.buttons[0] = 0x80;  // pressed
    input->update();
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_HELP);
    input->update();  // held
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_HELP);
    source.next.buttons[0] = 0;
    input->update();  // released this frame
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_MENU);
    input->update();

    game->Update(0.02f);
    menu.SetState(CDialogInGameMenu::RESULT_EXIT);
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_CONFIRM_EXIT);
    game->Update(0.02f);
    game->GetInterface().confirmSaveExit.SetState(CDialogConfirmSaveExit::RESULT_NO);
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_MENU);
    EXPECT_FALSE(saved());

    game->Update(0.02f);
    menu.SetState(CDialogInGameMenu::RESULT_RESUME);
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_PLAY);
    EXPECT_EQ(game->GetInvestigation().GetState(), CInvestigation::STATE_PLAY);
    EXPECT_FALSE(menu.IsVisible());

    CSpyMain idle;
    EXPECT_EQ(idle.Update(0.02f), CSpyMain::STATE_NONE);
    game = boot();
    EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_LEFT);
}

// The help screen's picture is looked up once, when the help opens; a missing one is logged once.
TEST_F(SpyMain, HelpScreenIsLookedUpWhenItOpens) {
    newGame();
    for (int round = 0; round < 2; ++round) {
        game->GetInvestigation().OpenMenu();
        game->Update(0.02f);
        game->Update(0.02f);
        game->GetInterface().inGameMenu.SetState(CDialogInGameMenu::RESULT_HELP);
        game->Update(0.02f);
        ASSERT_EQ(game->GetState(), CSpyMain::STATE_HELP);
        for (int frame = 0; frame < 3; ++frame) game->Render();
        EXPECT_EQ(countLogged("Help_screen"), 1) << log;
        source.next.buttons[0] = 0x80;
        input->update();
        source.next.buttons[0] = 0;
        input->update();
        game->Update(0.02f);
        input->update();
        game->Update(0.02f);  // the menu shows again
        game->GetInterface().inGameMenu.SetState(CDialogInGameMenu::RESULT_RESUME);
        game->Update(0.02f);
        ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY);
    }
    writeBytes(root + "pics/Help_screen.png", fixtures::pngRGBA(box(16, 8, 0, 0, 16, 8)));
    file_forgetDiskCache();
    hub->GetImageManager()->LoadFile((root + "pics/").c_str(), "Help_screen.png 8888 8888", "");
    game->GetInvestigation().OpenMenu();
    game->Update(0.02f);
    game->Update(0.02f);
    game->GetInterface().inGameMenu.SetState(CDialogInGameMenu::RESULT_HELP);
    game->Update(0.02f);
    rec->calls.clear();
    graphics->beginScene();
    game->Render();
    graphics->endScene();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].rfind("draw 16x8", 0), 0u) << draws()[0];
}

// Save and exit, then a continue in a fresh process: every saved block reads back and writes again
// byte for byte, and the investigation resumes in its room with its own music, not the title's.
TEST_F(SpyMain, SaveAndContinueRoundTripKeepsEveryBlock) {
    newGame();
    CPersonage* detective = game->GetPersonagesManager().GetCurrentPersonage();
    ASSERT_NE(detective, nullptr);
    detective->NotePickInFindLists(CItemKey("office", "CUP"));
    detective->GetInventory().Show(true);
    detective->GetInventory().AddItem(game->GetRoomsManager().GetItem("office", "LETTER"));
    game->GetInterface().panel.SetScore(33);
    game->GetInvestigation().GetEventsManager().GetEvent("bonus")->SetCompleted();
    saveAndExit();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_LEFT);
    const SaveImage first = SaveImage::read(savePath());
    ASSERT_FALSE(first.records.empty());
    keepSeed("menu_state_28");

    game = boot();
    hub->GetMusicManager()->Play("zentha_main_title", "", false);  // the shell's menu
    continueGame();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
    EXPECT_EQ(game->GetInvestigation().GetState(), CInvestigation::STATE_PLAY);
    ASSERT_NE(game->GetInvestigation().GetCurrentRoom(), nullptr);
    EXPECT_EQ(game->GetInvestigation().GetCurrentRoom()->GetName(), "office");
    EXPECT_EQ(currentMusic(), "case_theme");
    EXPECT_FALSE(logged("damaged")) << log;

    game->GetInvestigation().OpenMenu();
    ASSERT_TRUE(game->SaveGame());
    keepSeed("continued_and_saved_again");
    SaveImage second = SaveImage::read(savePath());
    EXPECT_EQ(second.names(), first.names());
    for (const auto& [name, payload] : first.records) {
        const std::vector<uint8_t>* again = second.find(name);
        ASSERT_NE(again, nullptr) << name;
        EXPECT_EQ(*again, payload) << name;
    }
}

// A continue with the second personage current: her strip takes the panel's area when the personages
// are made, so the items she carries are laid out and drawn in it from the first frame.
TEST_F(SpyMain, ContinueWithTheSecondPersonageShowsHerStrip) {
    rewrite("_Investigations/Case1/_investigation.ini",
            "[Main]\nStartRoom = office\nMusic = case_theme\nInvDocketsRoom = evidence\n[Personages]\n"
            "PersonagesList = Detective, Quenna\nStartPersonages = Detective, Quenna\n");
    rewrite("_Investigations/Case1/Quenna.ai", "");  // a personage of the investigation, with no tasks
    rewrite("_Investigations/Case1/office/items_ext.ini",
            "[LETTER]\nIsQuestItem = Inventory\n[CUP]\nIsQuestItem = Inventory\n");
    newGame();
    game->GetInvestigation().SelectPersonage("Quenna");
    for (const char* name : {"LETTER", "CUP"}) {
        game->GetPersonagesManager().GetCurrentPersonage()->GetInventory().AddItem(
            game->GetRoomsManager().GetItem("office", name));
    }
    saveAndExit();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_LEFT);

    game = boot();
    continueGame();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
    CPersonage* quenna = game->GetPersonagesManager().GetCurrentPersonage();
    ASSERT_NE(quenna, nullptr);
    ASSERT_EQ(quenna->GetName(), "Quenna");
    const CInventory& strip = quenna->GetInventory();
    const aRect area = game->GetInterface().panel.GetInventoryAreaRect();
    ASSERT_EQ(area.width, 200);
    EXPECT_EQ(strip.GetSlotCount(), 4);
    ASSERT_EQ(strip.GetItems().size(), 2u);
    EXPECT_EQ(strip.GetFirstDrawn(), 0);
    EXPECT_EQ(strip.GetEndDrawn(), 2);
    for (const CSpyItem* item : strip.GetItems()) {
        EXPECT_GE(item->GetPos().x, area.x) << item->GetKeyRef().ToString();
        EXPECT_LT(item->GetPos().x, area.x + area.width) << item->GetKeyRef().ToString();
    }
}

// A personage with no task script of any room is a personage all the same: the detective picks the
// cup by a click, an event hands it to his colleague and makes her current, and after a save and a
// continue her strip shows the cup.
TEST_F(SpyMain, PersonageWithoutScriptKeepsWhatPlayGaveHer) {
    rewrite("_Investigations/Case1/_investigation.ini",
            "[Main]\nStartRoom = office\nMusic = case_theme\nInvDocketsRoom = evidence\n[Personages]\n"
            "PersonagesList = Detective, Quenna\nStartPersonages = Detective\n");
    rewrite("_Investigations/Case1/office/items_ext.ini", "[CUP]\nIsQuestItem = Inventory\n");
    rewrite("_Investigations/Case1/office/Detective.ai", "[ROOM]\nMustPickItems = CUP\n[CUP]\nUseTo = LETTER\n");
    std::ofstream(root + "_Investigations/Case1/_events.ini", std::ios::app)
        << "\n[ChangePersonages]\nEventName = handover\nAfterEvents = welcome\nItemInInventory = CUP\n"
           "NewPersonages = Quenna\nSendItemsList = Detective:CUP>Quenna\nIsGoToMap = 0\n";
    file_forgetDiskCache();
    newGame();
    EXPECT_FALSE(logged("Quenna")) << log;
    CInvestigation& investigation = game->GetInvestigation();
    const auto frame = [&] {
        input->update();
        game->Update(0.02f);
    };
    game->GetInterface().message.Close();
    // The rooms take clicks above a panel narrowed to a strip at the bottom.
    ASSERT_NE(game->GetInterface().panel.pGamePanel, nullptr);
    game->GetInterface().panel.pGamePanel->SetPosition(0, 700);
    game->GetInterface().panel.pGamePanel->SetSize(1024, 68);
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << log;
    source.cursorX = 289;  // the cup
    source.cursorY = 110;
    source.next.buttons[0] = 0x80;
    frame();
    source.next.buttons[0] = 0;
    CPersonagesManager& personages = game->GetPersonagesManager();
    for (int i = 0; i < 300 && personages.GetCurrentPersonage()->GetName() != "Quenna"; ++i) frame();
    ASSERT_EQ(personages.GetCurrentPersonage()->GetName(), "Quenna") << log;
    EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().HasItem("CUP"));
    EXPECT_FALSE(personages.GetPersonage("Detective")->GetInventory().HasItem("CUP"));
    // A second personage to switch to brings up the personages' help, closed by its button.
    for (int i = 0; i < 50 && investigation.GetState() != CInvestigation::STATE_PLAY; ++i) {
        if (game->GetInterface().helpPers.IsVisible()) game->GetInterface().helpPers.SetState(3);
        frame();
    }
    ASSERT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << log;
    saveAndExit();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_LEFT);

    game = boot();
    continueGame();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
    CPersonage* quenna = game->GetPersonagesManager().GetCurrentPersonage();
    ASSERT_NE(quenna, nullptr);
    ASSERT_EQ(quenna->GetName(), "Quenna");
    const CInventory& strip = quenna->GetInventory();
    ASSERT_EQ(strip.GetItems().size(), 1u);
    EXPECT_EQ(strip.GetItems().front()->GetKeyRef().ToString(), "office:CUP");
    EXPECT_EQ(strip.GetFirstDrawn(), 0);
    EXPECT_EQ(strip.GetEndDrawn(), 1);
    const aRect area = game->GetInterface().panel.GetInventoryAreaRect();
    EXPECT_GE(strip.GetItems().front()->GetPos().x, area.x);
    EXPECT_LT(strip.GetItems().front()->GetPos().x, area.x + area.width);
    EXPECT_TRUE(game->GetInterface().panel.IsInventoryShown());
}

// A new game later in the same run starts the map afresh, where it was placed.
TEST_F(SpyMain, NewGameInTheSameRunStartsTheMapAfresh) {
    newGame();
    CRoomBase* map = game->GetRoomsManager().GetRoom("GlobalMap");
    ASSERT_NE(map, nullptr);
    const aVector2 placed = map->GetPos();
    CSpyItem* location = map->GetItem("LOC_ARCHIVE");
    ASSERT_NE(location, nullptr);
    const bool stars = location->IsMagicStars();
    location->SetMagicStars(!stars);
    saveAndExit();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_LEFT);
    game->StartNewGame();
    runToRest();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
    EXPECT_EQ(location->IsMagicStars(), stars);
    EXPECT_EQ(map->GetPos().x, placed.x);
    EXPECT_EQ(map->GetPos().y, placed.y);
}

// Loading the common rooms reports whether the investigations list was loaded, once, after Init.
TEST_F(SpyMain, LoadCommonRoomsReportsTheListsLoad) {
    game.reset();
    for (const bool withList : {true, false}) {
        SCOPED_TRACE(withList);
        if (!withList) std::filesystem::remove(root + "_Investigations/_investigations.list");
        file_forgetDiskCache();
        CSpyMain made;
        made.SetProfiles(&profiles);
        EXPECT_EQ(made.LoadCommonRooms(), 0) << "before Init";
        made.Init(&options);
        EXPECT_EQ(made.LoadCommonRooms(), withList ? 1 : 0);
        EXPECT_EQ(made.LoadCommonRooms(), 0) << "only once";
    }
}

// What can go wrong with a saved game, and where the player ends up. Each case starts from a game
// saved through save and exit in office.
TEST_F(SpyMain, DamagedOrStaleSavesStartANewGameAndAreKept) {
    const std::string inv = "Investigation : Case1";
    struct Case {
        const char* name;
        std::function<void()> damage;
        int32_t state;         // the main object's state after the continue
        bool keptAsBad;        // the save was renamed to ".bad"
        const char* room;      // current room, null when none
        std::vector<std::string> history;
        const char* logLine;
    };
    auto rewriteRecord = [this](const std::string& name, std::vector<uint8_t> payload) {
        SaveImage image = SaveImage::read(savePath());
        ASSERT_NE(image.find(name), nullptr) << name;
        *image.find(name) = std::move(payload);
        image.write(savePath());
    };
    const Case cases[] = {
        {"investigation record refused",
         [&] { rewriteRecord(inv, {1, 2, 3}); },
         CSpyMain::STATE_PLAY, true, "office", {}, "SaveLoadSystem: record \"Investigation : Case1\" damaged!"},
        {"a child record refused",
         [&] { rewriteRecord(game->GetInterface().panel.GetName(), {7}); }, CSpyMain::STATE_PLAY, true, "office", {},
         "damaged!"},
        {"wrong version",
         [&] {
             SaveImage image = SaveImage::read(savePath());
             image.version = CSpyMain::kSaveVersion - 1;
             image.write(savePath());
         },
         CSpyMain::STATE_PLAY, true, "office", {}, "load failed!"},
        {"truncated file",
         [&] {
             const std::string bytes = readFile(savePath());
             writeText(savePath(), bytes.substr(0, bytes.size() / 2));
             file_forgetDiskCache();
         },
         CSpyMain::STATE_PLAY, true, "office", {}, "load failed!"},
        {"current room gone from the list",
         [&] {
             rewriteRecord(inv, investigationBlock(28, 5, "", "desk", 1.0f, true, {"office"}));
             rewrite("_Investigations/Case1/_rooms.list", "office\narchive\nevidence\n");
         },
         CSpyMain::STATE_PLAY, true, "office", {}, "Saved current room 'desk' does not exist!"},
        {"history room gone from the list",
         [&] {
             rewriteRecord(inv, investigationBlock(28, 5, "", "desk", 1.0f, true, {"office", "archive"}));
             rewrite("_Investigations/Case1/_rooms.list", "office\ndesk\nevidence\n");
         },
         CSpyMain::STATE_PLAY, false, "desk", {"office"}, "Saved history room 'archive' does not exist, dropped"},
        {"saved investigation no longer listed",
         [&] { rewriteRecord("<SpyMain>", mainBlock("Case9", 70, 9)); }, CSpyMain::STATE_PLAY, true, "office", {},
         "CSpyMain::ContinuePlay(). Investigation 'Case9' not found!"},
        {"restored state without its dialog",
         [&] { rewriteRecord(inv, investigationBlock(9, 5, "", "office", 1.0f, true, {})); }, CSpyMain::STATE_PLAY,
         true, "office", {}, "cannot be continued (state 9)"},
        {"menu opened from a dialog",
         [&] { rewriteRecord(inv, investigationBlock(28, 9, "", "office", 1.0f, true, {})); }, CSpyMain::STATE_PLAY,
         true, "office", {}, "cannot be continued (state 28)"},
        {"empty investigations list",
         [&] {
             rewrite("_Investigations/_investigations.list", "");
             game = boot();
         },
         CSpyMain::STATE_LEFT, false, nullptr, {}, "CSpyMain::StartNewGame(). No investigation in"},
        {"a start room of nothing: the global map",
         [&] {
             std::filesystem::remove(savePath());
             rewrite("_Investigations/Case1/_investigation.ini",
                     "[Main]\nStartRoom = nowhere\n[Personages]\nPersonagesList = Detective\n"
                     "StartPersonages = Detective\n");
         },
         CSpyMain::STATE_PLAY, false, "GlobalMap", {},
         "CInvestigation::ReadSettings(). Investigation 'Case1', file '_investigation.ini' [Main]: StartRoom 'nowhere' "
         "names no room: starts on the global map."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        newGame();
        saveAndExit();
        ASSERT_TRUE(saved());
        c.damage();
        keepSeed(std::string("damaged_") + std::to_string(&c - cases));
        game = boot();
        log.clear();
        continueGame();
        if (c.keptAsBad) {
            // The player is told first; the new game starts once the message is closed.
            ASSERT_EQ(game->GetState(), CSpyMain::STATE_BAD_SAVE) << log;
            CDialogMessage& message = game->GetInterface().message;
            EXPECT_TRUE(message.IsVisible());
            const bool unknownCase = std::string(c.logLine).find("not found!") != std::string::npos;
            EXPECT_EQ(message.GetTextId(), unknownCase ? CSpyMain::kUnknownCaseText : CSpyMain::kBadSaveText);
            for (int i = 0; i < 50; ++i) game->Update(0.02f);
            EXPECT_EQ(game->GetState(), CSpyMain::STATE_BAD_SAVE) << "until the message is closed";
            message.Hide();
            runToRest();
        }
        EXPECT_EQ(game->GetState(), c.state) << log;
        EXPECT_EQ(std::filesystem::exists(savePath() + ".bad"), c.keptAsBad);
        EXPECT_TRUE(logged(c.logLine)) << log;
        CRoomBase* current = game->GetInvestigation().GetCurrentRoom();
        EXPECT_EQ(current != nullptr ? current->GetName() : std::string("(none)"), c.room ? c.room : "(none)");
        std::vector<std::string> history;
        for (CRoomBase* h : game->GetInvestigation().GetHistory()) history.push_back(h->GetName());
        EXPECT_EQ(history, c.history);
        if (c.keptAsBad) {
            // A new game: the welcome's points only, the reset's five hints, nothing saved over the
            // kept file yet.
            EXPECT_EQ(game->GetInterface().panel.GetScore(), kWelcomeScore);
            EXPECT_EQ(game->GetInterface().panel.GetHintsCount(), 5);
            EXPECT_FALSE(saved());
        }
        if (c.state == CSpyMain::STATE_LEFT) {
            EXPECT_NE(game->GetInvestigation().GetState(), CInvestigation::STATE_RESET);
        }
    }
}

// A save refused on two continues, each time for another fault: the second is kept beside the first
// copy under the next free name, the first copy stays byte for byte, and the message and the log
// name the copy of each refusal.
TEST_F(SpyMain, ASaveRefusedTwiceIsKeptBesideTheFirstCopy) {
    const std::string texts = "save_unreadable \"Not read; kept as %s.\"\n"
                              "save_unknown_case \"Unknown case; kept as %s.\"\n";
    hub->GetLocaleServer()->parseText(texts.data(), texts.size(), "test.txt");
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* kept;
        const char* message;  // before the copy's name
    } refusals[] = {
        {"cut short",
         [&] {
             const std::string bytes = readFile(savePath());
             writeText(savePath(), bytes.substr(0, bytes.size() / 2));
             file_forgetDiskCache();
         },
         ".bad", "Not read; kept as "},
        {"an investigation no longer listed",
         [&] {
             SaveImage image = SaveImage::read(savePath());
             ASSERT_NE(image.find("<SpyMain>"), nullptr);
             *image.find("<SpyMain>") = mainBlock("Case9", 70, 9);
             image.write(savePath());
         },
         ".bad2", "Unknown case; kept as "},
        {"cut short again",
         [&] {
             const std::string bytes = readFile(savePath());
             writeText(savePath(), bytes.substr(0, 20));
             file_forgetDiskCache();
         },
         ".bad3", "Not read; kept as "},
    };
    std::vector<std::pair<std::string, std::string>> kept;  // each copy's path and bytes
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        newGame();
        saveAndExit();
        ASSERT_TRUE(saved());
        refusal.damage();
        const std::string damaged = readFile(savePath());
        game = boot();
        log.clear();
        continueGame();
        ASSERT_EQ(game->GetState(), CSpyMain::STATE_BAD_SAVE) << log;
        const std::string copy = savePath() + refusal.kept;
        EXPECT_EQ(game->GetKeptSave(), copy);
        EXPECT_EQ(game->GetInterface().message.GetText(),
                  string_utf8ToWide(refusal.message + file_getName(copy.c_str()) + "."));
        EXPECT_TRUE(logged("is kept as \"" + file_resolvePath(copy.c_str()) + "\"")) << log;
        kept.emplace_back(copy, damaged);
        for (const auto& [path, bytes] : kept) EXPECT_EQ(readFile(path), bytes) << path;
        game->GetInterface().message.Hide();
        runToRest();
        ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
    }
    EXPECT_FALSE(std::filesystem::exists(savePath() + ".bad4"));
}

// With every name for a copy taken, a refused save stays where it is, and the new game is never
// saved over it: neither by the menu's save nor at the close. The message says so, naming the folder
// of the kept copies, never the save as kept.
TEST_F(SpyMain, ARefusedSaveThatCannotBeKeptAsideIsNotSavedOver) {
    const std::string texts = "save_unreadable \"Not read; kept as %s.\"\n"
                              "save_copies_full \"Cannot be saved until copies are cleared from %s.\"\n";
    hub->GetLocaleServer()->parseText(texts.data(), texts.size(), "test.txt");
    newGame();
    saveAndExit();
    ASSERT_TRUE(saved());
    for (int n = 1; n <= kMaxKeptCopies; ++n) writeText(file_keptCopyName(savePath(), n), "kept");
    const std::string bytes = readFile(savePath());
    writeText(savePath(), bytes.substr(0, bytes.size() / 2));
    file_forgetDiskCache();
    const std::string damaged = readFile(savePath());
    game = boot();
    log.clear();
    continueGame();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_BAD_SAVE) << log;
    EXPECT_TRUE(game->GetKeptSave().empty());
    EXPECT_EQ(game->GetInterface().message.GetText(),
              string_utf8ToWide("Cannot be saved until copies are cleared from " +
                                std::filesystem::path(file_resolvePath(savePath().c_str())).parent_path().string() +
                                "."));
    EXPECT_TRUE(logged("could not be continued nor kept (every name to keep it as is taken); the game is not saved "
                       "over it"))
        << log;
    game->GetInterface().message.Hide();
    runToRest();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
    EXPECT_FALSE(game->SaveGame());
    EXPECT_FALSE(game->SaveOnClose());
    EXPECT_EQ(readFile(savePath()), damaged);
    EXPECT_EQ(readFile(file_keptCopyName(savePath(), 1)), "kept");
}

// A save that cannot be written leaves the old save as it was and asks whether to leave without
// saving: "No" goes back to the menu, where the player may try again; "Yes" leaves the game, the
// old save kept.
TEST_F(SpyMain, FailedSaveAtExitOffersLeavingWithoutSaving) {
    newGame();
    saveAndExit();
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave);
        const std::string before = readFile(savePath());
        game = boot();
        continueGame();
        ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY);
        game->GetInterface().panel.SetScore(90);
        platform::setFileWriteFailHook(
            [](platform::FileWriteStep step) { return step == platform::FileWriteStep::Write; });
        log.clear();
        saveAndExit();
        platform::setFileWriteFailHook(nullptr);
        EXPECT_EQ(game->GetState(), CSpyMain::STATE_SAVE_FAILED);
        EXPECT_TRUE(logged("CSpyMain::SaveGame(). Save \"" + savePath() + "\" failed!")) << log;
        CDialogYesNo& question = game->GetInterface().yesNo;
        EXPECT_TRUE(question.IsVisible());
        EXPECT_EQ(question.GetTextId(), "save_failed");
        EXPECT_EQ(readFile(savePath()), before);
        EXPECT_EQ(game->GetInvestigation().GetState(), CInvestigation::STATE_MENU);
        question.SetState(leave ? CDialogYesNo::RESULT_YES : CDialogYesNo::RESULT_NO);
        if (leave) {
            EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_LEFT);
            EXPECT_FALSE(question.IsVisible());
            EXPECT_TRUE(logged("CSpyMain: investigation '" + game->GetInvestigationName() + "' left without saving"))
                << log;
            EXPECT_EQ(readFile(savePath()), before);
            continue;
        }
        EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_MENU);
        EXPECT_FALSE(question.IsVisible());
        game->Update(0.02f);
        game->GetInterface().inGameMenu.SetState(CDialogInGameMenu::RESULT_EXIT);
        game->Update(0.02f);
        game->Update(0.02f);
        game->GetInterface().confirmSaveExit.SetState(CDialogConfirmSaveExit::RESULT_YES);
        EXPECT_EQ(game->Update(0.02f), CSpyMain::STATE_LEFT);
        EXPECT_NE(readFile(savePath()), before);
    }
}

// The two blocks byte by byte, and the order of the records in the plain image: the main object's
// record first, then the investigation's children in their fixed order, the investigation last.
TEST_F(SpyMain, SaveLayoutIsFixed) {
    newGame();
    game->GetInterface().panel.SetScore(12);
    game->StartNextInvestigation();  // carries score 12 and hints 5 into Case2
    runToRest();
    ASSERT_EQ(game->GetInvestigationName(), "Case2");
    {
        SaveLoadSystem system;
        aPayloadWriter out;
        game->SaveSelf(system, out);
        const std::vector<uint8_t> expected = {'C', 'a', 's', 'e', '2', 0, 12, 0, 0, 0, 5, 0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), expected);
    }
    // Two rooms under a close-up, restored from a block and written back.
    CInvestigation& inv = game->GetInvestigation();
    const std::vector<uint8_t> block = {
        28, 0, 0, 0,                               // state
        27, 0, 0, 0,                               // remembered state
        'a', 'r', 'c', 'h', 'i', 'v', 'e', 0,      // last map location
        'I', 'n', 'v', 'C', 'a', 'r', 'd', 's', 0, // current room
        0, 0, 0, 0x3F,                             // fade 0.5
        0,                                         // map allowed
        2, 0, 0, 0,                                // history
        'G', 'l', 'o', 'b', 'a', 'l', 'M', 'a', 'p', 0, 'a', 'r', 'c', 'h', 'i', 'v', 'e', 0,
    };
    {
        SaveLoadSystem system;
        aPayloadReader in(block.data(), block.size());
        inv.LoadSelf(system, in);
        ASSERT_TRUE(in.ok());
        EXPECT_TRUE(in.atEnd());
        aPayloadWriter out;
        inv.SaveSelf(system, out);
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), block);
        EXPECT_EQ(inv.GetHistory().size(), 2u);
    }

    ASSERT_TRUE(game->SaveGame());
    keepSeed("close_up_over_two_rooms");
    const std::vector<std::string> names = SaveImage::read(savePath()).names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "<SpyMain>");
    EXPECT_EQ(names.back(), "Investigation : Case2");
    auto at = [&](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        EXPECT_NE(it, names.end()) << name;
        return it - names.begin();
    };
    const std::vector<std::string> children = {inv.GetTipEvents().GetName(), game->GetInterface().tips.GetName(),
                                               game->GetInterface().panel.GetName(),
                                               game->GetPersonagesManager().GetName(),
                                               game->GetRoomsManager().GetName(), inv.GetEventsManager().GetName()};
    for (std::size_t i = 1; i < children.size(); ++i) {
        EXPECT_LT(at(children[i - 1]), at(children[i])) << children[i - 1] << " before " << children[i];
    }
    // A personage's records precede the personages manager's.
    EXPECT_LT(at("Inventory : Detective"), at(children[3]));
}

namespace {

// The state "continue_case1.save" was written in, by save and exit through the in-game menu: a new
// game of Case1 where the detective examined CUP twice, its "About" became the text below, LETTER
// was given the use "archive:BOX", CUP was picked in the find lists, LETTER is in the inventory, the
// score is 33 and the event "bonus" is completed.
struct ContinueState {
    static constexpr int32_t kScore = 33;
    static constexpr const char* kAboutCup = "about_cup_looked_at";
};

}  // namespace

// A saved game kept from an earlier build of the game continues: the investigation resumes where
// it was left with the personage's records, inventory, score and events as saved, and saving it
// again gives every record back byte for byte.
TEST_F(SpyMain, StoredSaveContinuesAndIsWrittenBackTheSame) {
    const std::string stored = std::string(ZENTHA_TEST_DATA) + "/save/continue_case1.save";
    const SaveImage first = SaveImage::read(stored);
    ASSERT_FALSE(first.records.empty()) << stored;
    std::filesystem::copy_file(stored, savePath(), std::filesystem::copy_options::overwrite_existing);
    file_forgetDiskCache();

    continueGame();
    ASSERT_EQ(game->GetState(), CSpyMain::STATE_PLAY) << log;
    EXPECT_FALSE(logged("damaged")) << log;
    EXPECT_EQ(game->GetInvestigationName(), "Case1");
    ASSERT_NE(game->GetInvestigation().GetCurrentRoom(), nullptr);
    EXPECT_EQ(game->GetInvestigation().GetCurrentRoom()->GetName(), "office");
    EXPECT_EQ(game->GetInterface().panel.GetScore(), ContinueState::kScore);
    EXPECT_TRUE(game->GetInvestigation().GetEventsManager().GetEvent("bonus")->IsCompleted());

    CPersonage* detective = game->GetPersonagesManager().GetCurrentPersonage();
    ASSERT_NE(detective, nullptr);
    const CItemKey cup("office", "CUP"), letter("office", "LETTER");
    EXPECT_EQ(detective->GetItemClickCount(cup), 2);
    EXPECT_EQ(detective->GetItemInfos().at(cup).about, ContinueState::kAboutCup);
    EXPECT_EQ(detective->GetItemInfos().at(cup).aboutLoaded, "about_cup");
    EXPECT_EQ(detective->GetItemInfos().at(letter).useTo, std::vector<CItemKey>{CItemKey("archive", "BOX")});
    EXPECT_TRUE(detective->IsRoomFindListDone("office"));
    EXPECT_TRUE(detective->GetInventory().HasItem("LETTER"));

    game->GetInvestigation().OpenMenu();
    ASSERT_TRUE(game->SaveGame());
    SaveImage second = SaveImage::read(savePath());
    EXPECT_EQ(second.names(), first.names());
    for (const auto& [name, payload] : first.records) {
        const std::vector<uint8_t>* again = second.find(name);
        ASSERT_NE(again, nullptr) << name;
        EXPECT_EQ(*again, payload) << name;
    }
}
