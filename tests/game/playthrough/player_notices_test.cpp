// What a player sees and hears around the rooms: a saved game that cannot be read is told before
// the new game starts, the notepad keeps a room's task of many lines clear of its printed rules,
// and leaving a room ends the room's own sounds while a global one plays on. Played through the
// program's own input, as a player plays.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Dialogs/CDialogSpyGamePanel.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Base/CRoomBase.h"
#include "Shell/cMainShell.h"
#include "a_resmanager.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "platform/pf_file_write.h"
#include "util/a_file.h"
#include "util/a_save_load_codec.h"

namespace {

using namespace playthrough;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A global sound (the game's own list), null when there is none.
aSound* globalSound(const char* name) {
    CResManager* res = CResManager::getSingletonPtr();
    aSoundManager* sounds = res != nullptr ? res->GetSoundManager() : nullptr;
    return sounds != nullptr && sounds->HasSound(name, "") ? sounds->GetSound(name, "") : nullptr;
}

}  // namespace

// The saved game is damaged between two starts, or something that is no file stands at its name:
// "Play" tells the player that it could not be read and is kept, and the new game's intro starts
// only when that message is closed.
TEST(PlayerNotices, AnUnreadableSaveIsToldBeforeTheNewGameStarts) {
    const std::string damaged = "not a saved game";
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder at the save's name" : "damaged bytes");
        PlaythroughWorld world;
        std::string save;
        saveAsTheWindowCloses(world, save);
        if (HasFatalFailure()) return;
        if (folder) {
            std::filesystem::remove(save);
            std::filesystem::create_directory(save);
        } else {
            std::ofstream(save, std::ios::binary | std::ios::trunc) << damaged;
        }

        PlaythroughDriver run(world);
        ASSERT_TRUE(playToTheNotice(run, "the message on the refused save"));
        CSpyMain& game = spyMain(run);
        EXPECT_EQ(game.GetState(), CSpyMain::STATE_BAD_SAVE);
        EXPECT_EQ(game.GetInterface().message.GetTextId(), CSpyMain::kBadSaveText);
        const std::string text = toUtf8(widgetText(run, "Message/text"));
        EXPECT_NE(text.find("could not be read"), std::string::npos) << text;
        EXPECT_NE(text.find(std::filesystem::path(save).filename().string() + ".bad,"), std::string::npos)
            << "the copy named: " << text;
        if (folder) {
            EXPECT_TRUE(std::filesystem::is_directory(save + ".bad")) << "the folder kept as it was";
        } else {
            EXPECT_EQ(readBytes(save + ".bad"), damaged) << "the damaged save kept as it was";
        }
        // The message waits for the player: nothing starts behind it.
        run.frames(50);
        EXPECT_EQ(game.GetState(), CSpyMain::STATE_BAD_SAVE);
        EXPECT_TRUE(run.isShown("Message"));
        keepScreen(run, "notices_unreadable_save");
        ASSERT_TRUE(run.clickWidget("Message/Close"));
        ASSERT_TRUE(waitForPlayIn(run, "Study"));
        EXPECT_EQ(game.GetStartMode(), CSpyMain::START_NEW);
        // The new game's intro: its opening message in the study.
        ASSERT_TRUE(run.waitUntil("the intro's message", [&] { return game.GetInvestigation().IsMessageVisible(); }));
        EXPECT_NE(game.GetInterface().message.GetTextId(), CSpyMain::kBadSaveText);
        keepScreen(run, "notices_new_game_after_unreadable_save");
        EXPECT_TRUE(logged(world, "the saved game could not be continued and is kept as"));
        EXPECT_EQ(run.finish(), 1);
    }
}

// The game data changed between two starts so that the saved game's investigation is no longer
// listed (its name in the save is no longer the data's): "Play" keeps the save and says why
// before the new game starts, and the game saved as the window closes again does not take the
// kept copy's place.
TEST(PlayerNotices, ASaveOfAnInvestigationTheDataNoLongerHasIsKeptAndTold) {
    PlaythroughWorld world;
    std::string save;
    saveAsTheWindowCloses(world, save);
    if (HasFatalFailure()) return;
    // The saved investigation's name, "Demo", renamed in the game's own record of the save.
    std::string image = readBytes(save);
    std::vector<uint8_t> bytes(image.begin(), image.end());
    ASSERT_TRUE(save_openImage(bytes.data(), bytes.size()));
    const std::string record = std::string("<SpyMain>") + '\0';
    const std::string plain(bytes.begin(), bytes.end());
    const std::size_t at = plain.find(record);
    ASSERT_NE(at, std::string::npos);
    const std::size_t name = at + record.size() + 4;  // past the record's length
    ASSERT_EQ(plain.compare(name, 5, std::string("Demo") + '\0'), 0) << plain.substr(name, 8);
    std::copy_n("Gone", 4, bytes.begin() + static_cast<std::ptrdiff_t>(name));
    save_sealImage(bytes.data(), bytes.size());
    image.assign(bytes.begin(), bytes.end());
    std::ofstream(save, std::ios::binary | std::ios::trunc) << image;

    PlaythroughDriver run(world);
    ASSERT_TRUE(playToTheNotice(run, "the message on the kept save"));
    CSpyMain& game = spyMain(run);
    EXPECT_EQ(game.GetState(), CSpyMain::STATE_BAD_SAVE);
    EXPECT_EQ(game.GetInterface().message.GetTextId(), CSpyMain::kUnknownCaseText);
    const std::string text = toUtf8(widgetText(run, "Message/text"));
    EXPECT_NE(text.find("this version of the game does not have"), std::string::npos) << text;
    EXPECT_NE(text.find(std::filesystem::path(save).filename().string() + ".bad,"), std::string::npos)
        << "the copy named: " << text;
    EXPECT_EQ(readBytes(save + ".bad"), image) << "the save kept as it was";
    EXPECT_TRUE(logged(world, "CSpyMain::ContinuePlay(). Investigation 'Gone' not found!"));
    // The message waits for the player.
    run.frames(50);
    EXPECT_EQ(game.GetState(), CSpyMain::STATE_BAD_SAVE);
    keepScreen(run, "notices_save_of_unknown_investigation");
    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    EXPECT_EQ(game.GetStartMode(), CSpyMain::START_NEW);
    // Closed again: the new game is saved beside the kept copy.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    ASSERT_TRUE(run.pumpMessages());
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(readBytes(save + ".bad"), image);
    EXPECT_TRUE(std::filesystem::exists(save));
}

namespace {

// A folder that refuses every change, as one the player cannot write to does (the tests may run as
// the system's owner, whom a folder's permissions never stop): no file is made, none renamed.
struct FolderRefusingChanges {
    FolderRefusingChanges() {
        platform::setFileWriteFailHook([](platform::FileWriteStep step) {
            return step == platform::FileWriteStep::Open || step == platform::FileWriteStep::Rename;
        });
    }
    ~FolderRefusingChanges() { platform::setFileWriteFailHook(nullptr); }
    FolderRefusingChanges(const FolderRefusingChanges&) = delete;
    FolderRefusingChanges& operator=(const FolderRefusingChanges&) = delete;
};

}  // namespace

// The profiles file is damaged while its folder refuses every change: the message over the question
// for a name says that the list could not be moved aside and names the file where it stays, never a
// copy that was not made; no new list is written over it, and the name typed again plays on.
TEST(PlayerNotices, AListThatCannotBeMovedIsToldWhereItStays) {
    PlaythroughWorld world;
    std::string save;
    saveAsTheWindowCloses(world, save);
    if (HasFatalFailure()) return;
    const std::string profiles = world.userDataPath("Zentha_profiles.dat");
    std::string damaged = readBytes(profiles);
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x10);
    std::ofstream(profiles, std::ios::binary | std::ios::trunc) << damaged;
    const std::string saved = readBytes(save);

    FolderRefusingChanges refusing;
    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    ASSERT_TRUE(run.waitUntil("the message on the lost list", [&] { return run.isShown("Message"); }));
    const std::string text = toUtf8(widgetText(run, "Message/text"));
    EXPECT_NE(text.find("list of players could not be read"), std::string::npos) << text;
    EXPECT_NE(text.find("nor moved aside: it stays as Zentha_profiles.dat in"), std::string::npos)
        << "the file named where it stays: " << text;
    EXPECT_EQ(text.find(".bad"), std::string::npos) << "a copy named that was not made: " << text;
    EXPECT_FALSE(std::filesystem::exists(profiles + ".bad"));
    run.frames(20);
    keepScreen(run, "notices_list_not_moved");
    ASSERT_TRUE(run.typeText(u"Tester"));
    run.pressKey(kEnter);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_FALSE(run.isShown("Message"));
    EXPECT_EQ(readBytes(profiles), damaged) << "the list that could not be moved written over";
    EXPECT_EQ(readBytes(save), saved);
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    EXPECT_EQ(run.finish(), 1);
    EXPECT_EQ(readBytes(profiles), damaged);
}

namespace {

// The message open over the menu, as the screen shows it; empty when none is open.
std::string messageShown(PlaythroughDriver& run) {
    return run.isShown("Message") ? toUtf8(widgetText(run, "Message/text")) : std::string();
}

// A full disk: no new file can be written, while a file can still be renamed.
struct FullDisk {
    FullDisk() {
        platform::setFileWriteFailHook([](platform::FileWriteStep step) { return step == platform::FileWriteStep::Write; });
    }
    ~FullDisk() { platform::setFileWriteFailHook(nullptr); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

}  // namespace

// The list of players cannot be written, start after start: the disk is full whenever the list is
// written, while the game is saved in between. The first start tells the player, once the name is
// typed, that the list could not be written; the game is played and saved. The next start knows no
// player and asks for a name again: it says the same, and the name typed again goes on with the
// saved game, which is not put aside.
TEST(PlayerNotices, AListThatCannotBeWrittenIsToldAndTheNameTypedAgainPlaysOn) {
    PlaythroughWorld world;
    const std::string profiles = world.userDataPath("Zentha_profiles.dat");
    std::string save;
    std::string left;
    {
        PlaythroughDriver run(world);
        std::optional<FullDisk> full(std::in_place);
        toTheMainMenu(run);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run.waitUntil("the message on the list", [&] { return run.isShown("Message"); }));
        const std::string text = messageShown(run);
        EXPECT_NE(text.find("list of players could not be written as Zentha_profiles.dat in"), std::string::npos)
            << text;
        run.frames(20);
        keepScreen(run, "notices_list_not_written");
        ASSERT_TRUE(run.clickWidget("Message/Close"));
        full.reset();  // room for the saved game

        ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
        ASSERT_TRUE(waitForPlayIn(run, "Study"));
        ASSERT_TRUE(playOnClosingTips(run, "Study"));
        const std::string fresh = toUtf8(widgetText(run, "SpyGameInterface/GameScore"));
        playTheIntro(run);
        if (HasFatalFailure()) return printLogTail(world);
        ASSERT_TRUE(takeTheStudyKey(run));
        left = toUtf8(widgetText(run, "SpyGameInterface/GameScore"));
        ASSERT_NE(left, fresh) << "the key taken scores";
        save = file_resolvePath(spyMain(run).GetSaveFileName().c_str());
        ASSERT_TRUE(saveAndExit(run));
        full.emplace();
        ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
        EXPECT_EQ(run.finish(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(save)) << save;
    EXPECT_FALSE(std::filesystem::exists(profiles)) << "the list written on a full disk";
    const std::string saved = readBytes(save);

    FullDisk full;
    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    EXPECT_TRUE(run.isShown("create_new_profile"));
    ASSERT_TRUE(run.typeText(u"Tester"));
    run.pressKey(kEnter);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.waitUntil("the message on the list", [&] { return run.isShown("Message"); }));
    EXPECT_NE(messageShown(run).find("list of players could not be written"), std::string::npos) << messageShown(run);
    EXPECT_TRUE(readBytes(save) == saved) << "the saved game put aside for the name typed again";
    EXPECT_FALSE(std::filesystem::exists(save + ".bad"));
    EXPECT_TRUE(logged(world, "is kept for profile \"Tester\": the profiles list it may belong to could not be written"));
    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    run.frames(25);
    EXPECT_EQ(toUtf8(widgetText(run, "SpyGameInterface/GameScore")), left) << "the game goes on where it was saved";
    EXPECT_FALSE(run.isShown("Message")) << "the new game's intro: the game started again";
    EXPECT_EQ(run.finish(), 1);
    EXPECT_FALSE(std::filesystem::exists(save + ".bad"));
}

// A saved game that cannot be read while the copies kept before take every name for one: "Play"
// says that this game cannot be saved until the kept copies are cleared, and names their folder;
// then the new game starts and is never saved over the old one.
TEST(PlayerNotices, ASaveWithNoNameLeftToKeepItIsToldAndNotSavedOver) {
    PlaythroughWorld world;
    std::string save;
    saveAsTheWindowCloses(world, save);
    if (HasFatalFailure()) return;
    const std::string damaged = "not a saved game";
    std::ofstream(save, std::ios::binary | std::ios::trunc) << damaged;
    for (int n = 1; n <= 99; ++n) {
        std::ofstream(save + ".bad" + (n == 1 ? std::string() : std::to_string(n)), std::ios::binary) << n;
    }

    PlaythroughDriver run(world);
    ASSERT_TRUE(playToTheNotice(run, "the message on the refused save"));
    CSpyMain& game = spyMain(run);
    EXPECT_EQ(game.GetState(), CSpyMain::STATE_BAD_SAVE);
    const std::string text = toUtf8(widgetText(run, "Message/text"));
    EXPECT_EQ(text.find("is kept as"), std::string::npos) << text;
    EXPECT_NE(text.find("This game cannot be saved until you clear them from " +
                        std::filesystem::path(save).parent_path().string() + "."),
              std::string::npos)
        << "the folder of the kept copies: " << text;
    run.frames(20);
    keepScreen(run, "notices_save_no_name_left");
    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    EXPECT_EQ(game.GetStartMode(), CSpyMain::START_NEW);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    ASSERT_TRUE(run.pumpMessages());
    run.finish();
    EXPECT_EQ(readBytes(save), damaged) << "the new game saved over the refused one";
    EXPECT_EQ(readBytes(save + ".bad"), "1");
    EXPECT_EQ(readBytes(save + ".bad99"), "99");
}

// Leaving a room ends what the room itself plays and no more. In the gallery's hub a hint's sound
// (the game's global one) is started and the hub left through a plaque at once: the sound plays on
// in the room entered. In the dorm hallway the guard's steps (the room's own sound) are heard;
// the panel's Back leaves the room: the steps stop at once, while the back sound, a global one,
// starts.
TEST(PlayerNotices, LeavingARoomStopsItsOwnSoundsAndNoGlobalOne) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    aSound* hint = globalSound("show_hint");
    ASSERT_NE(hint, nullptr);
    ASSERT_GT(spyMain(run).GetInterface().panel.GetHintsCount(), 0);
    ASSERT_TRUE(run.clickWidget("SpyGameInterface/Hints", 25));
    ASSERT_TRUE(hint->isPlaying()) << "the hint's sound";
    ASSERT_TRUE(clickShownItem(run, "Plaque_DormHallway")) << shownItems(run);
    ASSERT_TRUE(run.waitUntil("the hub left", [&] {
        return spyMain(run).GetInvestigation().GetCurrentRoomName() == "DormHallway";
    }));
    EXPECT_TRUE(hint->isPlaying()) << "the hint's sound, global, stopped as the hub was left";

    ASSERT_TRUE(waitForPlayIn(run, "DormHallway"));
    ASSERT_TRUE(closeMessage(run));
    CRoomBase* hallway = run.currentRoom();
    ASSERT_NE(hallway, nullptr);
    aSound* steps = hallway->GetSound("dormhall_guard_step");
    ASSERT_NE(steps, nullptr);
    ASSERT_TRUE(run.waitUntil("the guard's steps", [&] { return steps->isPlaying(); }));
    aSound* back = globalSound("closeup_zoomout");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
    ASSERT_NE(hallway->GetState(), ROOM_ACTIVE) << "left";
    EXPECT_FALSE(steps->isPlaying()) << "the room's own steps go on after it was left";
    EXPECT_TRUE(back->isPlaying()) << "the back sound";
    ASSERT_TRUE(run.waitUntil("back in the hub", [&] { return inRoom(run, "PuzzleGallery"); }));
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

namespace {

// The rows of the screen that the notepad's printed double rule takes, under the room's task: rows
// where most of the page's width shows the rule's brown.
std::vector<int> doubleRuleRows(const std::vector<uint32_t>& screen) {
    std::vector<int> rows;
    for (int y = 198; y < 330; ++y) {
        int brown = 0;
        for (int x = 18; x < 161; ++x) {
            const Rgb p = pixelAt(screen, x, y);
            brown += std::abs(p.r - 150) <= 12 && std::abs(p.g - 110) <= 12 && std::abs(p.b - 70) <= 12;
        }
        if (brown * 2 > 143) rows.push_back(y);
    }
    return rows;
}

}  // namespace

// A room's task of one to six lines in the notepad: whatever its length, no line of the notepad is
// written across the double rule printed under the room's task, none over another and each whole
// in its box. The six lines are the video room's second task, put in the place of its first in this
// copy of the demo.
TEST(PlayerNotices, ARoomTaskOfManyLinesIsWrittenClearOfTheNotepadsDoubleRule) {
    PlaythroughWorld world;
    {
        const std::string texts = world.home() + "GameData/Language/English/_Locations/Puzzles/VideoPuzzle/room.txt";
        std::string text = readBytes(texts);
        const std::size_t first = text.find("PUZZLE1_TASK \""), second = text.find("PUZZLE2_TASK \"");
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(second, std::string::npos);
        const std::size_t firstEnd = text.find('\n', first), secondEnd = text.find('\n', second);
        const std::string longer = "PUZZLE1_TASK" + text.substr(second + 12, secondEnd - second - 12);
        text.replace(first, firstEnd - first, longer);
        std::ofstream(texts, std::ios::binary | std::ios::trunc) << text;
    }
    struct Row {
        const char* plaque;
        const char* room;
        int lines;  // of the room's task
    };
    const Row rows[] = {{"Plaque_BowlOfBatter", "BowlOfBatter", 1},  {"Plaque_HonorsBoard", "HonorsBoard", 2},
                        {"Plaque_Microfiche", "Microfiche", 3},      {"Plaque_SecretDrawer", "SecretDrawer", 4},
                        {"Plaque_VideoPuzzle", "VideoPuzzle", 6}};
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    CDialogSpyGamePanel& panel = spyMain(run).GetInterface().panel;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.room);
        ASSERT_TRUE(enterByItem(run, row.plaque, row.room)) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, row.room));
        ASSERT_TRUE(closeMessage(run));
        run.frames(2);
        keepScreen(run, (std::string("notices_notepad_") + std::to_string(row.lines) + "_lines").c_str());
        const std::vector<int> rules = doubleRuleRows(run.readScreen());
        ASSERT_EQ(rules.size(), 2u) << ::testing::PrintToString(rules);
        const std::vector<CDialogSpyGamePanel::NotepadLine> lines = panel.GetNotepadLines();
        ASSERT_GE(lines.size(), 2u);
        const CDialogSpyGamePanel::NotepadLine& task = lines[1];  // the room's heading, after the investigation's
        ASSERT_TRUE(task.heading);
        // Lines of 18 pixels and a gap of 1.
        EXPECT_EQ(static_cast<int>(std::lround((task.height + 1.0f) / 19.0f)), row.lines) << toUtf8(task.text);
        const float ruleTop = static_cast<float>(rules.front()), ruleBottom = static_cast<float>(rules.back() + 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto& a = lines[i];
            EXPECT_FALSE(a.y < ruleBottom && ruleTop < a.y + a.height)
                << "\"" << toUtf8(a.text) << "\" (" << a.y << "+" << a.height << ") across the double rule at " << ruleTop;
            EXPECT_GE(a.y, a.boxY - 0.5f) << toUtf8(a.text) << " cut off by its box";
            EXPECT_LE(a.y + a.height, a.boxY + a.boxHeight + 0.5f) << toUtf8(a.text) << " cut off by its box";
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                const auto& b = lines[j];
                EXPECT_FALSE(a.y < b.y + b.height - 0.5f && b.y < a.y + a.height - 0.5f)
                    << "\"" << toUtf8(a.text) << "\" (" << a.y << "+" << a.height << ") over \"" << toUtf8(b.text)
                    << "\" (" << b.y << "+" << b.height << ")";
            }
        }
        ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
        ASSERT_TRUE(run.waitUntil("back in the hub", [&] { return inRoom(run, "PuzzleGallery"); })) << shownItems(run);
    }
}
