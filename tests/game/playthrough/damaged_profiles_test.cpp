// A damaged profiles file or saved game between two starts, played through the program's own input
// as a player plays: the list of players that cannot be read costs no saved game (the player is
// told where the list is kept, types the name they had, and "Play" goes on with their game), and a
// file refused a second time is kept beside the copy of the first refusal, never over it.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Investigation/CSpyMain.h"
#include "Personages/CPersonage.h"
#include "Shell/cMainShell.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "util/a_file.h"

namespace {

using namespace playthrough;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

::testing::AssertionResult quitThroughTheSystem(PlaythroughDriver& run) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    if (SDL_PushEvent(&quit) != 1) return ::testing::AssertionFailure() << SDL_GetError();
    if (!run.pumpMessages()) return ::testing::AssertionFailure() << "the quit did not end the program";
    return ::testing::AssertionSuccess();
}

// Where the player is, as the screen shows it: the room played in, the score on the panel, whether
// the key lies in the detective's inventory and whether a message is open over the room.
struct Place {
    std::string room;
    std::string score;
    bool key = false;
    bool message = false;
};

Place placeOf(PlaythroughDriver& run) {
    Place place;
    CRoomBase* room = run.currentRoom();
    place.room = room != nullptr ? room->GetName() : "(none)";
    place.score = toUtf8(widgetText(run, "SpyGameInterface/GameScore"));
    CPersonage* detective = currentPersonage(run);
    place.key = detective != nullptr && detective->GetInventory().HasItem("Key");
    place.message = run.isShown("Message");
    return place;
}

// The first start: the player "Tester" made, the intro played, the study's key taken, and the game
// saved and left through the in-game menu; the program ended by the system. `left` is where the
// save left the player, `save` the saved game's real path.
void playAndSave(PlaythroughWorld& world, Place& left, std::string& save) {
    PlaythroughDriver run(world);
    startANewGame(run);
    if (::testing::Test::HasFatalFailure()) return printLogTail(world);
    playTheIntro(run);
    if (::testing::Test::HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(takeTheStudyKey(run));
    left = placeOf(run);
    ASSERT_TRUE(left.key);
    save = file_resolvePath(spyMain(run).GetSaveFileName().c_str());
    ASSERT_TRUE(saveAndExit(run));
    ASSERT_TRUE(std::filesystem::exists(save)) << save;
    ASSERT_TRUE(quitThroughTheSystem(run));
    EXPECT_EQ(run.finish(), 0);
}

}  // namespace

// The profiles file is damaged between starts, first by one bit flipped, then (on a later start)
// by being emptied. Each time the next start tells the player, over the question for a name, that
// the list of players could not be read and where it is kept; the player types the name they had
// and "Play" goes on with the saved game where it was left. The second damaged file is kept beside
// the first copy, which stays as it was. Another player's saved game, whose name nobody types, is
// never touched.
TEST(DamagedProfiles, TheNameTypedAgainPlaysOnFromTheSavedGame) {
    PlaythroughWorld world;
    Place left;
    std::string save;
    playAndSave(world, left, save);
    if (HasFatalFailure()) return;
    const std::string profiles = world.userDataPath("Zentha_profiles.dat");
    const std::string good = readBytes(profiles);
    ASSERT_FALSE(good.empty());
    // Another player's game, in the saved-games folder beside Tester's.
    const std::string other = std::filesystem::path(save).parent_path().string() + "/Zentha_Other.save";
    const std::string otherGame = readBytes(save);
    writeBytes(other, otherGame);

    struct Damage {
        const char* what;
        std::string file;    // the damaged profiles file
        const char* kept;    // the name it is kept as
        bool closeFirst;     // the message closed before the name is typed, else in the menu after
    };
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    const Damage damages[] = {{"one bit flipped", flipped, "Zentha_profiles.dat.bad", true},
                              {"emptied", std::string(), "Zentha_profiles.dat.bad2", false}};
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        writeBytes(profiles, damage.file);
        const std::string saved = readBytes(save);
        PlaythroughDriver run(world);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.skipSplash());
        // The question for a first name, and over it the message saying why.
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
        ASSERT_TRUE(run.waitUntil("the message on the lost list", [&] { return run.isShown("Message"); }));
        EXPECT_TRUE(run.isShown("create_new_profile"));
        const std::string text = toUtf8(widgetText(run, "Message/text"));
        EXPECT_NE(text.find("list of players could not be read"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(" ") + damage.kept + "."), std::string::npos) << text;
        run.frames(20);  // the message has slid up
        keepScreen(run, (std::string("damaged_profiles_told_") + std::to_string(&damage - damages)).c_str());
        const std::string keptPath = world.userDataPath(damage.kept);
        // Moved before the player is told of it.
        EXPECT_TRUE(logged(world, ("the unreadable profiles file is kept as '" + keptPath + "'").c_str()));
        EXPECT_EQ(readBytes(keptPath), damage.file);

        // The name the player had; the game is saved under it and stays.
        if (damage.closeFirst) {
            ASSERT_TRUE(run.clickWidget("Message/Close"));
            run.frames(2);
            EXPECT_FALSE(run.isShown("Message"));
        }
        ASSERT_TRUE(run.typeText(u"Tester"));
        run.pressKey(kEnter);
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
        EXPECT_EQ(readBytes(save), saved) << "Tester's saved game changed by the profile made again";
        EXPECT_EQ(readBytes(keptPath), damage.file) << "the damaged file kept as it was";
        EXPECT_TRUE(logged(world, "is kept for profile \"Tester\""));
        // The message was about the name: it goes with it and covers none of the menu's buttons.
        EXPECT_FALSE(run.isShown("Message"));

        ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
        ASSERT_TRUE(waitForPlayIn(run, "Study"));
        EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
        const Place back = placeOf(run);
        EXPECT_EQ(back.room, left.room);
        EXPECT_EQ(back.score, left.score);
        EXPECT_TRUE(back.key) << "the key taken before the save";
        EXPECT_FALSE(back.message) << "no intro message: the game goes on, it does not start again";
        ASSERT_TRUE(saveAndExit(run));
        ASSERT_TRUE(quitThroughTheSystem(run));
        EXPECT_EQ(run.finish(), 0);
        EXPECT_EQ(readBytes(other), otherGame) << "another player's saved game touched";
    }
    // Both damaged files are kept, each as it was.
    EXPECT_EQ(readBytes(world.userDataPath("Zentha_profiles.dat.bad")), flipped);
    EXPECT_EQ(readBytes(world.userDataPath("Zentha_profiles.dat.bad2")), std::string());
    EXPECT_FALSE(std::filesystem::exists(world.userDataPath("Zentha_profiles.dat.bad3")));
    EXPECT_TRUE(std::filesystem::exists(other));
}

// The saved game is damaged between starts, twice: each time "Play" tells the player that it could
// not be read, naming the copy it is kept as, and a new game starts; the second copy is kept beside
// the first, each byte for byte as it was.
TEST(DamagedProfiles, ASaveRefusedTwiceKeepsBothCopies) {
    PlaythroughWorld world;
    Place left;
    std::string save;
    playAndSave(world, left, save);
    if (HasFatalFailure()) return;
    const std::string name = std::filesystem::path(save).filename().string();
    const struct {
        const char* what;
        std::string damaged;
        std::string kept;
    } refusals[] = {{"first", "not a saved game", name + ".bad"}, {"second", "nor is this one", name + ".bad2"}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        writeBytes(save, refusal.damaged);
        PlaythroughDriver run(world);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.skipSplash());
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
        EXPECT_FALSE(run.isShown("Message")) << "the profiles were read: nothing to tell";
        ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
        ASSERT_TRUE(run.waitUntil("the message on the refused save", [&] { return run.isShown("Message"); }));
        EXPECT_EQ(spyMain(run).GetState(), CSpyMain::STATE_BAD_SAVE);
        const std::string text = toUtf8(widgetText(run, "Message/text"));
        EXPECT_NE(text.find("could not be read"), std::string::npos) << text;
        EXPECT_NE(text.find(" " + refusal.kept + ","), std::string::npos) << text;
        const std::string keptPath = std::filesystem::path(save).parent_path().string() + "/" + refusal.kept;
        EXPECT_TRUE(logged(world, ("is kept as \"" + keptPath + "\"").c_str()));
        EXPECT_EQ(readBytes(keptPath), refusal.damaged);
        run.frames(20);
        keepScreen(run, (std::string("damaged_save_told_") + refusal.what).c_str());
        ASSERT_TRUE(run.clickWidget("Message/Close"));
        ASSERT_TRUE(waitForPlayIn(run, "Study"));
        EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_NEW);
        // The new game is saved as the window closes, beside the kept copies.
        ASSERT_TRUE(quitThroughTheSystem(run));
        EXPECT_EQ(run.finish(), 0);
        EXPECT_TRUE(std::filesystem::exists(save));
    }
    for (const auto& refusal : refusals) {
        const std::string keptPath = std::filesystem::path(save).parent_path().string() + "/" + refusal.kept;
        EXPECT_EQ(readBytes(keptPath), refusal.damaged) << refusal.kept;
    }
    EXPECT_FALSE(std::filesystem::exists(save + ".bad3"));
}

namespace {

// What takes the profiles file's place between two starts, and what the next start makes of it.
struct PlaceTaken {
    const char* what;
    std::function<void(const std::string& profiles)> damage;
    bool told;              // the player is told that the list could not be read
    const char* kept;       // the name the thing at the profiles' name is kept as; null: nothing kept
    std::function<bool(const std::string& kept)> keptIsIt;
    bool playsOn;           // "Play" goes on with the saved game; else a new game, the save kept aside
};

}  // namespace

// The profiles file is replaced by a folder, then by a link whose target is missing (a link into a
// folder that is not mounted), and at last simply removed, each between two starts. A folder or a
// link is a list that could not be read: the player is told over the question for a name, it is
// kept aside, and the name typed again goes on with the saved game; the message goes with the name.
// With the file gone (nothing tells of a lost list), the save of the name typed is kept aside as a
// copy, byte for byte, the player is told so, the copy named, and a new game begins: no saved game
// is deleted for a profile made.
TEST(DamagedProfiles, AProfilesListThatIsNotAFileCostsNoSavedGame) {
    namespace fs = std::filesystem;
    PlaythroughWorld world;
    Place left;
    std::string save;
    playAndSave(world, left, save);
    if (HasFatalFailure()) return;
    const std::string unmounted = world.userDataPath("unmounted/Zentha_profiles.dat");
    const PlaceTaken rows[] = {
        {"a folder",
         [](const std::string& profiles) {
             fs::remove(profiles);
             fs::create_directory(profiles);
             writeBytes(profiles + "/inside", "a file in the folder");
         },
         true, "Zentha_profiles.dat.bad",
         [](const std::string& kept) { return fs::is_directory(kept) && readBytes(kept + "/inside") == "a file in the folder"; },
         true},
        {"a link whose target is missing",
         [&](const std::string& profiles) {
             fs::remove(profiles);
             fs::create_symlink(unmounted, profiles);
         },
         true, "Zentha_profiles.dat.bad2",
         [&](const std::string& kept) { return fs::is_symlink(fs::symlink_status(kept)) && fs::read_symlink(kept) == unmounted; },
         true},
        {"removed, the copies kept before cleared",
         [](const std::string& profiles) {
             for (const char* name : {"", ".bad", ".bad2"}) fs::remove_all(profiles + name);
         },
         false, nullptr, nullptr, false},
    };
    const std::string profiles = world.userDataPath("Zentha_profiles.dat");
    for (const PlaceTaken& row : rows) {
        SCOPED_TRACE(row.what);
        row.damage(profiles);
        const std::string saved = readBytes(save);
        ASSERT_FALSE(saved.empty());
        PlaythroughDriver run(world);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.skipSplash());
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
        EXPECT_TRUE(run.isShown("create_new_profile"));
        if (row.told) {
            ASSERT_TRUE(run.waitUntil("the message on the lost list", [&] { return run.isShown("Message"); }));
            const std::string text = toUtf8(widgetText(run, "Message/text"));
            EXPECT_NE(text.find("list of players could not be read"), std::string::npos) << text;
            EXPECT_NE(text.find(std::string(" ") + row.kept + "."), std::string::npos) << text;
            EXPECT_TRUE(row.keptIsIt(world.userDataPath(row.kept))) << row.kept;
            run.frames(20);
            keepScreen(run, (std::string("profiles_not_a_file_told_") + std::to_string(&row - rows)).c_str());
        } else {
            run.frames(20);
            EXPECT_FALSE(run.isShown("Message")) << "nothing tells of a list that is simply not there";
        }
        ASSERT_TRUE(run.typeText(u"Tester"));
        run.pressKey(kEnter);
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
        run.frames(2);
        keepScreen(run, (std::string("profiles_not_a_file_menu_") + std::to_string(&row - rows)).c_str());
        if (row.playsOn) {
            EXPECT_FALSE(run.isShown("Message")) << "the message stays over the menu after the name";
            EXPECT_EQ(readBytes(save), saved) << "the saved game changed by the profile made again";
        } else {
            // Told over the menu, before "Play" begins the new game.
            ASSERT_TRUE(run.isShown("Message")) << "the saved game put aside without a word";
            const std::string text = toUtf8(widgetText(run, "Message/text"));
            EXPECT_NE(text.find("is kept, beside your saved games, as Zentha_Tester.save.bad,"), std::string::npos)
                << text;
            EXPECT_FALSE(fs::exists(save));
            EXPECT_EQ(readBytes(save + ".bad"), saved) << "the saved game kept aside, byte for byte";
            EXPECT_TRUE(logged(world, ("left from an earlier profile named \"Tester\", is kept as '" + save + ".bad'").c_str()));
            EXPECT_TRUE(logged(world, "cMainShell. The player is told \"profile_save_kept\", naming 'Zentha_Tester.save.bad'"));
            ASSERT_TRUE(run.clickWidget("Message/Close"));
        }
        ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
        ASSERT_TRUE(waitForPlayIn(run, "Study"));
        if (row.playsOn) {
            EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
            const Place back = placeOf(run);
            EXPECT_EQ(back.room, left.room);
            EXPECT_EQ(back.score, left.score);
            EXPECT_TRUE(back.key) << "the key taken before the save";
            ASSERT_TRUE(saveAndExit(run));
        } else {
            EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_NEW);
        }
        ASSERT_TRUE(quitThroughTheSystem(run));
        EXPECT_EQ(run.finish(), 0);
        if (row.kept != nullptr) EXPECT_TRUE(row.keptIsIt(world.userDataPath(row.kept))) << row.kept;
    }
    EXPECT_EQ(readBytes(save + ".bad").empty(), false);
    EXPECT_FALSE(fs::exists(save + ".bad2"));
}

// A start with only the copy of a lost list beside a new profiles file that reads whole: the list
// was lost at an earlier start, where another player made a profile and left. Now the player whose
// name the lost list held makes their profile again from the list: the copy beside the new list
// says that the saves may be of the lost one, so the save plays on.
TEST(DamagedProfiles, TheKeptCopyAloneKeepsTheSavesOfTheLostList) {
    PlaythroughWorld world;
    Place left;
    std::string save;
    playAndSave(world, left, save);
    if (HasFatalFailure()) return;
    const std::string profiles = world.userDataPath("Zentha_profiles.dat");
    std::string damaged = readBytes(profiles);
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x10);
    writeBytes(profiles, damaged);
    {
        // The lost list: another player makes a profile and leaves through the menu.
        PlaythroughDriver run(world);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.skipSplash());
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
        ASSERT_TRUE(run.waitUntil("the message on the lost list", [&] { return run.isShown("Message"); }));
        ASSERT_TRUE(run.typeText(u"Other"));
        run.pressKey(kEnter);
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
        ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
        EXPECT_EQ(run.finish(), 0);
    }
    EXPECT_EQ(readBytes(profiles + ".bad"), damaged);
    const std::string saved = readBytes(save);

    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_FALSE(run.isShown("Message")) << "the new list was read whole: nothing to tell";
    EXPECT_EQ(toUtf8(widgetText(run, "MainMenu/UserName")), "Other");
    ASSERT_TRUE(run.clickWidget("MainMenu/ChangeProfile"));
    ASSERT_TRUE(run.clickWidget("FadeProfileList/new_profile"));
    ASSERT_TRUE(run.waitUntil("the question for a name", [&] { return run.isShown("create_new_profile/name"); }));
    ASSERT_TRUE(run.typeText(u"Tester"));
    run.pressKey(kEnter);
    ASSERT_TRUE(run.waitUntil("the name taken", [&] { return !run.isShown("create_new_profile"); }));
    ASSERT_TRUE(run.clickWidget("FadeProfileList/close"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_EQ(toUtf8(widgetText(run, "MainMenu/UserName")), "Tester");
    EXPECT_EQ(readBytes(save), saved) << "Tester's saved game taken for a leftover";
    EXPECT_TRUE(logged(world, "is kept for profile \"Tester\""));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    const Place back = placeOf(run);
    EXPECT_EQ(back.room, left.room);
    EXPECT_EQ(back.score, left.score);
    EXPECT_TRUE(back.key) << "the key taken before the save";
    ASSERT_TRUE(quitThroughTheSystem(run));
    EXPECT_EQ(run.finish(), 0);
}

// The profiles file is a link to a file in another folder (the player keeps the list elsewhere).
// A start reads the list through it; a profile made from the list writes the list again: the link
// stays a link, the file it names holds the new list (read back by the next start, which greets
// the new player), and nothing is left beside either.
TEST(DamagedProfiles, AProfilesFileThatIsALinkIsWrittenThrough) {
    namespace fs = std::filesystem;
    PlaythroughWorld world;
    {
        PlaythroughDriver run(world);
        toTheMainMenu(run);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
        EXPECT_EQ(run.finish(), 0);
    }
    const std::string profiles = world.userDataPath("Zentha_profiles.dat");
    const std::string elsewhere = world.userDataPath("kept elsewhere/players.dat");
    fs::create_directories(fs::path(elsewhere).parent_path());
    fs::rename(profiles, elsewhere);
    fs::create_symlink(elsewhere, profiles);
    const std::string before = readBytes(elsewhere);

    const char* const names[] = {"Second", nullptr};  // a profile made, then the start after
    for (const char* name : names) {
        SCOPED_TRACE(name != nullptr ? "a profile made" : "the start after");
        PlaythroughDriver run(world);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.skipSplash());
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
        EXPECT_FALSE(run.isShown("Message")) << "the list read through the link: nothing to tell";
        if (name == nullptr) {
            EXPECT_EQ(toUtf8(widgetText(run, "MainMenu/UserName")), "Second") << "the new list read back";
            ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
            EXPECT_EQ(run.finish(), 0);
            break;
        }
        EXPECT_EQ(toUtf8(widgetText(run, "MainMenu/UserName")), "Tester");
        ASSERT_TRUE(run.clickWidget("MainMenu/ChangeProfile"));
        ASSERT_TRUE(run.clickWidget("FadeProfileList/new_profile"));
        ASSERT_TRUE(run.waitUntil("the question for a name", [&] { return run.isShown("create_new_profile/name"); }));
        ASSERT_TRUE(run.typeText(u"Second"));
        run.pressKey(kEnter);
        ASSERT_TRUE(run.waitUntil("the name taken", [&] { return !run.isShown("create_new_profile"); }));
        // Written as the list shows the new name, before anything else.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(profiles))) << "the link replaced by a file";
        EXPECT_TRUE(readBytes(elsewhere) != before) << "the file the link names left as it was";
        ASSERT_TRUE(run.clickWidget("FadeProfileList/close"));
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
        EXPECT_EQ(toUtf8(widgetText(run, "MainMenu/UserName")), "Second");
        ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
        EXPECT_EQ(run.finish(), 0);
    }
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(profiles)));
    EXPECT_EQ(fs::read_symlink(profiles), elsewhere);
    for (const std::string& folder : {fs::path(profiles).parent_path().string(), fs::path(elsewhere).parent_path().string()}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            EXPECT_TRUE(file.rfind("Zentha_profiles.dat.", 0) != 0 && file.rfind("players.dat.", 0) != 0)
                << "left beside the list: " << entry.path();
        }
    }
}
