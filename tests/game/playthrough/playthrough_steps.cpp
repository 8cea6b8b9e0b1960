/*
 * Helpers that play the game through a PlaythroughDriver the way a player would: each clicks a
 * widget, an item's drawn centre or a point, then waits on the shell's state, CSpyMain's state or
 * the investigation's state and room. Functions returning an AssertionResult stop at their first
 * failed step and pass that failure up, so callers can chain them. The void steps use ASSERT,
 * which only leaves the step itself, so each caller tests HasFatalFailure before going on.
 * Everything reaches the game through spyMain(run), so the steps only make sense once the driver
 * has started and the shell holds its game. They build on each other in a fixed order: a new game,
 * then the intro, then the study's key, then the hall.
 */
#include "playthrough_steps.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "Dialogs/CDialogSpyGamePanel.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Base/CRoomBase.h"
#include "Shell/cMain.h"
#include "gfx/a_bmp_writer.h"
#include "gui_widget.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "screen_reading.h"
#include "util/a_file.h"

namespace playthrough {

// Searches the world's whole log text, so a match anywhere in it counts.
bool logged(const PlaythroughWorld& world, const char* text) {
    return world.log().find(text) != std::string::npos;
}

// A missing widget gives a placeholder text rather than a null dereference, so failure messages
// can still print it.
std::u16string widgetText(PlaythroughDriver& run, const char* path) {
    const GUI::Widget* widget = run.findWidget(path);
    return widget != nullptr ? widget->GetText() : u"(no widget)";
}

std::string toUtf8(const std::u16string& text) {
    std::string out;
    // Each UTF-16 unit below 0x80 is kept as is and any other becomes '?', so u"café" gives
    // "caf?"; a surrogate pair gives two '?'.
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The game object of the run; the shell has it from its start.
CSpyMain& spyMain(PlaythroughDriver& run) { return *run.shell()->GetGame(); }

// The personage the player plays now.
CPersonage* currentPersonage(PlaythroughDriver& run) {
    // A null personage is passed through unchanged; takeFromInventory checks for it.
    return spyMain(run).GetInvestigation().GetTipPersonages()->GetCurrentPersonage();
}

// Waits (loading included) until the investigation plays in the room: the game in play, nothing
// modal open and the room current.
::testing::AssertionResult waitForPlayIn(PlaythroughDriver& run, const std::string& room) {
    // Waits up to kLoadWait frames (30 s) rather than the default, because the wait includes the
    // investigation's loading.
    return run.waitUntil(
        "playing in " + room,
        [&run, &room] {
            // Any other shell state, such as loading or a menu, fails the check before the game's
            // own states are read.
            if (run.shellState() != cMainShell::STATE_GAME) return false;
            CSpyMain& game = spyMain(run);
            return game.GetState() == CSpyMain::STATE_PLAY &&
                   game.GetInvestigation().GetState() == CInvestigation::STATE_PLAY &&
                   game.GetInvestigation().GetCurrentRoomName() == room;
        },
        kLoadWait);
}

// Plays on for some frames in the room, closing each tip that comes up through its close button;
// ends in play there.
::testing::AssertionResult playOnClosingTips(PlaythroughDriver& run, const std::string& room, int frames) {
    // Each pass either plays one frame or closes one tip. Closing a tip costs a click and a wait,
    // so the loop counts passes, and the total number of frames can go past `frames`.
    const CInvestigation& investigation = spyMain(run).GetInvestigation();
    for (int i = 0; i < frames; ++i) {
        if (investigation.GetState() != CInvestigation::STATE_TIP) {
            run.frame();
            continue;
        }
        // Clicking the close button returns its own failure when the button cannot be clicked.
        if (auto r = run.clickWidget("ToolTip/close"); !r) return r;
        if (auto r = run.waitUntil("the tip closed",
                                   [&] { return investigation.GetState() != CInvestigation::STATE_TIP; });
            !r) {
            return r;
        }
    }
    // The final check also confirms the room's name, not only that no tip is open.
    return waitForPlayIn(run, room);
}

Rgb pixelAt(const std::vector<uint32_t>& screen, int x, int y) {
    // The screen is row-major with kScreenWidth pixels per row. Red is in bits 16–23, green in
    // 8–15 and blue in 0–7, and the top byte is ignored, so 0x00FF8000 gives {255, 128, 0}.
    // Nothing checks the bounds: x and y must lie on the screen.
    const uint32_t c = screen[static_cast<std::size_t>(y) * PlaythroughDriver::kScreenWidth + x];
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// The screen of the last frame kept as "<name>.bmp" in the folder ZENTHA_PLAYTHROUGH_SHOTS names,
// to look at the screens of a run; nothing without it.
void keepScreen(PlaythroughDriver& run, const char* name) {
    const char* folder = std::getenv("ZENTHA_PLAYTHROUGH_SHOTS");
    // An unset or empty variable turns screenshots off.
    if (folder == nullptr || *folder == '\0') return;
    const std::vector<uint32_t> screen = run.readScreen();
    // An empty read, meaning no frame was drawn, writes nothing.
    if (screen.empty()) return;
    const std::string path = std::string(folder) + "/" + name + ".bmp";
    // EXPECT rather than ASSERT, so a failed write is reported without ending the run.
    EXPECT_TRUE(bmp_write24(path.c_str(), PlaythroughDriver::kScreenWidth, PlaythroughDriver::kScreenHeight, screen.data()))
        << path;
}

bool inInvestigationState(PlaythroughDriver& run, uint32_t state) {
    // The shell state is tested first; outside the game the investigation's state is never read.
    return run.shellState() == cMainShell::STATE_GAME && spyMain(run).GetInvestigation().GetState() == state;
}

// A first start to play: the splash skipped, the player "Tester" made, "Play", and the study's
// tips closed. Fatal failures end it; the caller checks.
void toTheMainMenu(PlaythroughDriver& run) {
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    // A first start has no player yet, so the profiles state comes up with the create dialog; the
    // typed name followed by Enter creates "Tester".
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    ASSERT_TRUE(run.typeText(u"Tester"));
    // The key press is not checked itself; the wait for the main menu that follows is what proves
    // the profile was made.
    run.pressKey(playthrough::kEnter);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
}

void startANewGame(PlaythroughDriver& run) {
    toTheMainMenu(run);
    // An ASSERT inside toTheMainMenu only returned from it, so the run stops here before clicking
    // into a menu that never came up.
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
}

// The opening of the demo in the study: the intro message closed through its button, the comics
// skipped, and the movie skipped through Escape and the question's yes; each waits for the phase
// the story opens next.
void playTheIntro(PlaythroughDriver& run) {
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    // The intro's message must already be open when the step begins; where() adds the run's
    // location to a failure.
    ASSERT_TRUE(investigation.IsMessageVisible()) << run.where();
    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(run.waitUntil("the comics", [&] { return inInvestigationState(run, CInvestigation::STATE_COMICS); }));
    EXPECT_FALSE(investigation.IsMessageVisible());
    // Left alone, the comic's buttons fade out after two seconds and their labels with them: no
    // white letter of "Next" is left on the page.
    {
        // Counts the pixels inside the rectangle whose red, green and blue all exceed 225, the
        // white of the button labels.
        const auto whiteIn = [](const std::vector<uint32_t>& screen, const aRect& r) {
            int white = 0;
            for (int y = r.y; y < r.y + r.height; ++y) {
                for (int x = r.x; x < r.x + r.width; ++x) {
                    const Rgb p = pixelAt(screen, x, y);
                    white += p.r > 225 && p.g > 225 && p.b > 225;
                }
            }
            return white;
        };
        const GUI::Widget* next = run.findWidget("Comics/next");
        ASSERT_NE(next, nullptr);
        // The widget pointer is taken first. Five frames (0.2 s at 25 frames a second, as
        // kLoadWait's 750 frames for 30 s imply) let the labels show.
        run.frames(5);
        const std::vector<uint32_t> shown = run.readScreen();
        ASSERT_FALSE(shown.empty());
        // A hundred more frames is 4 s, well past the two-second fade.
        run.frames(100);
        const std::vector<uint32_t> faded = run.readScreen();
        // Saves the same last frame that `faded` was read from.
        keepScreen(run, "comic");
        ASSERT_TRUE(inInvestigationState(run, CInvestigation::STATE_COMICS)) << run.where();
        const aRect r = next->GetScreenRect();
        // Over 20 white pixels proves the label was drawn at first, so the zero that follows means
        // it faded and not that it was never there.
        EXPECT_GT(whiteIn(shown, r), 20);
        EXPECT_EQ(whiteIn(faded, r), 0);
    }
    ASSERT_TRUE(run.clickWidget("Comics/skip"));
    ASSERT_TRUE(run.waitUntil("the movie", [&] { return inInvestigationState(run, CInvestigation::STATE_FLASH); }));
    // Escape only pauses the movie and raises the yes/no question; the "Yes" click is what skips
    // it.
    run.pressKey(playthrough::kEscape);
    ASSERT_TRUE(run.waitUntil("the movie paused",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_FLASH_PAUSED); }));
    ASSERT_TRUE(run.clickWidget("DialogYesNo/Yes"));
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
}

// Where an item is drawn: its locked look while it is locked, else its own.
aRect drawnRect(const CSpyItem& item) {
    // A locked item with no locked object falls back to its own object's rectangle.
    const CSpyObject* locked = item.IsLocked() ? item.GetLockedObject() : nullptr;
    return (locked != nullptr ? locked : item.GetObject())->GetRect();
}

// The centre of an item shown in the current room, clicked.
::testing::AssertionResult clickShownItem(PlaythroughDriver& run, const char* name) {
    const CSpyItem* item = run.shownItem(name);
    if (item == nullptr) return ::testing::AssertionFailure() << name << " not shown; " << run.where();
    const aRect r = drawnRect(*item);
    // Integer halves: a rectangle at x 100 with width 41 is clicked at x 120.
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    return ::testing::AssertionSuccess();
}

// Closes the message in front of the room, if one is open.
::testing::AssertionResult closeMessage(PlaythroughDriver& run) {
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    // With no message open this succeeds without a click or a frame.
    if (!investigation.IsMessageVisible()) return ::testing::AssertionSuccess();
    if (auto r = run.clickWidget("Message/Close"); !r) return r;
    // The message's text is read when the wait fails, so the failure shows what stayed on screen.
    return run.waitUntil("the message closed", [&] { return !investigation.IsMessageVisible(); })
           << " (the message: \"" << toUtf8(widgetText(run, "Message/text")) << "\")";
}

// The items the current room shows, for a failure message: name and rectangle.
std::string shownItems(PlaythroughDriver& run) {
    CRoomBase* room = run.currentRoom();
    if (room == nullptr) return "(no room)";
    std::string out = room->GetName() + ":";
    CSpyItemManager& items = room->GetItemManager();
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
        const CSpyItem* item = items.GetItemAt(i);
        // Only items the driver reports as shown by name are listed; the rectangle is the object's
        // own, not drawnRect's locked look, e.g. "Study: Key(10,20 30x40)".
        if (item == nullptr || run.shownItem(item->GetKeyRef().GetItemName()) == nullptr) continue;
        const aRect r = item->GetObject()->GetRect();
        out += " " + item->GetKeyRef().GetItemName() + "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
               std::to_string(r.width) + "x" + std::to_string(r.height) + ")";
    }
    return out;
}

bool inRoom(PlaythroughDriver& run, const std::string& room, uint32_t state) {
    return inInvestigationState(run, state) && spyMain(run).GetInvestigation().GetCurrentRoomName() == room;
}

// Whether the current room carries that item on the mouse.
bool carrying(PlaythroughDriver& run, const char* item) {
    const CRoomBase* room = run.currentRoom();
    // A room with no cursor item, or no current room, counts as carrying nothing.
    return room != nullptr && room->GetCursorItem() != nullptr && room->GetCursorItem()->IsNamed(item);
}

// Goes into a room through an item of the current one (a close-up) or a panel button, and waits
// until the game plays there.
::testing::AssertionResult enterByItem(PlaythroughDriver& run, const char* item, const std::string& room) {
    if (auto r = clickShownItem(run, item); !r) return r;
    // Waits for STATE_PLAY, inRoom's default, in that room.
    return run.waitUntil("in " + room, [&] { return inRoom(run, room); });
}

::testing::AssertionResult enterByButton(PlaythroughDriver& run, const char* button, const std::string& room,
                                         uint32_t state) {
    if (auto r = run.clickWidget(button); !r) return r;
    const auto tip = CInvestigation::STATE_TIP;
    // Either the target state or a tip in that room ends the first wait, since a first visit may
    // open a tip before play.
    if (auto r = run.waitUntil("in " + room, [&] { return inRoom(run, room, state) || inRoom(run, room, tip); }); !r) {
        return r;
    }
    // A tip on the first visit is closed through its button.
    if (inRoom(run, room, tip)) {
        if (auto r = run.clickWidget("ToolTip/close"); !r) return r;
    }
    // Without a tip this wait passes at once; with one, it waits until the closed tip gives way to
    // the target state.
    return run.waitUntil("playing in " + room, [&] { return inRoom(run, room, state); });
}

// A new game played past its intro and into the puzzle gallery through the map, as a player goes
// there. Fatal failures end it; the caller checks.
void enterTheGallery(PlaythroughDriver& run) {
    startANewGame(run);
    // playTheIntro assumes the study is already in play, so a failed start stops here.
    if (::testing::Test::HasFatalFailure()) return;
    playTheIntro(run);
    if (::testing::Test::HasFatalFailure()) return;
    // The map button only works with the room in front of it, so any message left by the intro is
    // closed first.
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByButton(run, "SpyGameInterface/Map", "GlobalMap", CInvestigation::STATE_GLOBAL_MAP));
    ASSERT_TRUE(enterByItem(run, "LOC_PUZZLES", "PuzzleGallery")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
}

// Picks an item shown in the current room; an item with a text of its own shows it in the pick
// dialog first, closed through "Continue".
::testing::AssertionResult pickShownItem(PlaythroughDriver& run, const std::string& name) {
    if (auto r = clickShownItem(run, name.c_str()); !r) return r;
    const CInvestigation& investigation = spyMain(run).GetInvestigation();
    // Two outcomes count: the item vanishes (picked straight away) or the pick dialog opens for an
    // item with its own text.
    if (auto r = run.waitUntil(name + " picked", [&] {
            return run.shownItem(name) == nullptr || investigation.GetState() == CInvestigation::STATE_PICK_ITEM;
        });
        !r) {
        // The failure lists what the room still shows, to tell a missed click from a wrong name.
        return r << " " << shownItems(run);
    }
    if (investigation.GetState() != CInvestigation::STATE_PICK_ITEM) return ::testing::AssertionSuccess();
    if (auto r = run.clickWidget("PickItem/Continue"); !r) return r;
    return run.waitUntil("the pick dialog of " + name + " closed",
                         [&] { return investigation.GetState() != CInvestigation::STATE_PICK_ITEM; });
}

::testing::AssertionResult backToPlay(PlaythroughDriver& run, const std::string& room) {
    // At most 20 rounds of two frames each, every round handling one overlay. Whatever is still
    // open after that falls to the final waitForPlayIn.
    for (int step = 0; step < 20; ++step) {
        run.frames(2);
        if (inRoom(run, room)) {
            if (!spyMain(run).GetInvestigation().IsMessageVisible()) return ::testing::AssertionSuccess();
            if (auto r = closeMessage(run); !r) return r;
        } else if (inInvestigationState(run, CInvestigation::STATE_PICK_ITEM)) {
            if (auto r = run.clickWidget("PickItem/Continue"); !r) return r;
        } else if (inInvestigationState(run, CInvestigation::STATE_TIP)) {
            if (auto r = run.clickWidget("ToolTip/close"); !r) return r;
        } else {
            // Any other state, such as loading or a transition, just plays one more frame.
            run.frame();
        }
    }
    return waitForPlayIn(run, room);
}

void saveAsTheWindowCloses(PlaythroughWorld& world, std::string& save) {
    PlaythroughDriver run(world);
    startANewGame(run);
    // printLogTail returns void, so its call can be the return value itself.
    if (::testing::Test::HasFatalFailure()) return printLogTail(world);
    // The path is resolved while the game still exists, before finish().
    save = file_resolvePath(spyMain(run).GetSaveFileName().c_str());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 once the event is queued; this is the quit a system close delivers.
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    // Pumping the messages lets the game handle the quit, and with it the save.
    ASSERT_TRUE(run.pumpMessages());
    // finish() gives 0 for a run the game ended by itself; a run shut down from outside gives 1.
    EXPECT_EQ(run.finish(), 0);
    ASSERT_TRUE(std::filesystem::exists(save)) << save;
}

::testing::AssertionResult playToTheNotice(PlaythroughDriver& run, const char* what) {
    if (auto r = run.start(); !r) return r;
    if (auto r = run.skipSplash(); !r) return r;
    // Goes straight to the main menu, so a profile must already exist in the world's files.
    if (auto r = run.waitForShellState(cMainShell::STATE_MAIN_MENU); !r) return r;
    if (auto r = run.clickWidget("MainMenu/Play"); !r) return r;
    return run.waitUntil(what, [&] { return run.isShown("Message"); });
}

::testing::AssertionResult readThrough(PlaythroughDriver& run, const char* button, uint32_t state, int maxPages) {
    const CInvestigation& investigation = spyMain(run).GetInvestigation();
    for (int page = 0; page < maxPages; ++page) {
        // Success as soon as the dialog has left the state, including before the first click.
        if (investigation.GetState() != state) return ::testing::AssertionSuccess();
        // A click that fails only counts when the state is unchanged: the previous page's click
        // can close the dialog and take the button with it.
        if (auto r = run.clickWidget(button, 50); !r && investigation.GetState() == state) return r;
        run.frame();
    }
    // maxPages passes without leaving the state means the dialog never ended.
    return ::testing::AssertionFailure() << "still in state " << state << " after " << maxPages << " pages";
}

::testing::AssertionResult takeTheStudyKey(PlaythroughDriver& run) {
    if (auto r = pickShownItem(run, "Key"); !r) return r;
    // After the pick, Quenna's identification comes up as its own state, closed through its
    // "Continue".
    if (auto r = run.waitUntil("the key identified",
                               [&] { return inInvestigationState(run, CInvestigation::STATE_ITEM_IDENT); });
        !r) {
        return r;
    }
    if (auto r = run.clickWidget("ItemIdent/Continue"); !r) return r;
    return waitForPlayIn(run, "Study");
}

void upToTheHall(PlaythroughDriver& run, const HallWalk& walk) {
    startANewGame(run);
    if (::testing::Test::HasFatalFailure()) return;
    playTheIntro(run);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(takeTheStudyKey(run)) << run.where();
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(clickShownItem(run, "Bell"));
    // Ringing the bell is proved by the ledger appearing, not by any state change.
    ASSERT_TRUE(run.waitUntil("the ledger shown", [&] { return run.shownItem("Ledger") != nullptr; }));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    // An empty std::function skips the hook, and the walk goes straight on to the door.
    if (walk.inTheStudy) {
        walk.inTheStudy(run);
        if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_TRUE(closeMessage(run));
    // Ten frames (0.4 s) settle the study before the strip is used.
    run.frames(10);
    ASSERT_TRUE(takeFromInventory(run, "Key"));
    ASSERT_TRUE(clickShownItem(run, "HallDoor"));
    ASSERT_TRUE(waitForPlayIn(run, "Hall"));
    // 25 frames, one second in the hall, so its word is up when the caller reads it.
    run.frames(25);
}

void intoTheHall(PlaythroughDriver& run, const HallWalk& walk) {
    upToTheHall(run, walk);
    if (::testing::Test::HasFatalFailure()) return;
    // Comparing a std::string with a const char* compares contents; the word is read before it is
    // closed.
    if (walk.word != nullptr) ASSERT_EQ(toUtf8(widgetText(run, "Message/text")), walk.word);
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(run.waitUntil("the photo's event",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_EVENT_FOR_ITEM); }));
    ASSERT_TRUE(run.clickWidget("EventForItem/Continue"));
    ASSERT_TRUE(playOnClosingTips(run, "Hall"));
}

void pickTheHallBut(PlaythroughDriver& run, const std::string& left) {
    for (const char* name : {"Photo", "Coin_1", "Coin_2", "SPECTACLES_L", "SPECTACLES_R", "Feather", "Pipe", "Glove",
                             "Umbrella"}) {
        // `name == left` compares text, and the default "" matches no name, so every shown item is
        // taken; names the hall does not show are skipped.
        if (name == left || run.shownItem(name) == nullptr) continue;
        ASSERT_TRUE(closeMessage(run));
        // The photo is an evidence, whose dialog is PickEvidence rather than the pick dialog
        // pickShownItem handles.
        if (std::string(name) == "Photo") {
            ASSERT_TRUE(clickShownItem(run, name));
            ASSERT_TRUE(run.waitUntil("the photo's evidence dialog",
                                      [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_EVIDENCE); }));
            ASSERT_TRUE(run.clickWidget("PickEvidence/Continue"));
            ASSERT_TRUE(waitForPlayIn(run, "Hall"));
            continue;
        }
        ASSERT_TRUE(pickShownItem(run, name));
        // pickShownItem can return with the pick dialog just closed, so this waits until the item
        // has left the room.
        ASSERT_TRUE(run.waitUntil(std::string(name) + " gone", [&] { return run.shownItem(name) == nullptr; }));
    }
}

void intoTheShelf(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByItem(run, "ShelfZoom", "ShelfCU")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "ShelfCU"));
}

void takeTheCup(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(clickShownItem(run, "Cup"));
    ASSERT_TRUE(run.waitUntil("the cup on the mouse", [&] { return carrying(run, "Cup"); })) << shownItems(run);
}

bool drawnFull(PlaythroughDriver& run, const aRect& mug) {
    // Loaded once per process and kept across calls; a width of 0 (load failed) always gives
    // false.
    static const aImageBuffer full = demoPicture("_Locations/CloseUps/ShelfCU/Images/mug_full.png");
    return full.width > 0 && pictureShown(run.readScreen(), full, mug.x, mug.y, 4, 2) > 0.8;
}

void fillTheMug(PlaythroughDriver& run, const aRect& mug, const char* name) {
    // 60 frames is 2.4 s held on the mug's centre, beyond its 2-second fill time.
    run.holdAt(mug.x + mug.width / 2, mug.y + mug.height / 2, 60);
    // Two frames let the full mug be drawn before the screen is read.
    run.frames(2);
    EXPECT_TRUE(drawnFull(run, mug)) << name << " " << shownItems(run);
}

// The end of the log, for a failed run.
void printLogTail(const PlaythroughWorld& world, std::size_t lines) {
    const std::string& log = world.log();
    std::size_t from = log.size();
    for (std::size_t n = 0; n <= lines && from > 0; ++n) from = log.rfind('\n', from - 1);
    // The +1 starts printing after the newline that was found.
    std::printf("[ playthrough ] the log's end:\n%s\n", log.c_str() + (from == std::string::npos ? 0 : from + 1));
}

::testing::AssertionResult solveGone(PlaythroughDriver& run) {
    // The Solve panel being shown is taken as Solve still being offered.
    if (run.isShown("SolveBtnPanel")) return ::testing::AssertionFailure() << "Solve is still offered";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult takeFromInventory(PlaythroughDriver& run, const char* name) {
    CPersonage* personage = currentPersonage(run);
    if (personage == nullptr) return ::testing::AssertionFailure() << "no personage plays; " << run.where();
    const CInventory& inventory = personage->GetInventory();
    // At most kDefaultWait passes. Each pass reads the items again, since the list and the strip's
    // scroll change between frames.
    for (int frames = 0; frames < PlaythroughDriver::kDefaultWait; ++frames) {
        const std::vector<CSpyItem*>& items = inventory.GetItems();
        const auto it = std::find_if(items.begin(), items.end(), [name](const CSpyItem* i) { return i->IsNamed(name); });
        // An item missing from the inventory fails at once; waiting would not bring it.
        if (it == items.end()) return ::testing::AssertionFailure() << name << " is not in the inventory; " << run.where();
        const auto index = static_cast<int32_t>(std::distance(items.begin(), it));
        // A non-zero offset means the strip is still sliding from the last arrow click, so
        // visibility is judged only once it rests.
        if (inventory.GetScrollOffset() != 0.0f) {
            run.frame();  // the strip still slides
        } else if (index < inventory.GetFirstVisible()) {
            if (auto r = run.clickWidget("SpyGameInterface/ArrowLeft"); !r) return r;
        } else if (index >= inventory.GetFirstVisible() + inventory.GetSlotCount()) {
            if (auto r = run.clickWidget("SpyGameInterface/ArrowRight"); !r) return r;
        } else {
            const aVector2 at = (*it)->GetPos();
            // Clicks the icon's centre: its position plus half its rounded size.
            run.clickAt(static_cast<int>(at.x) + (*it)->GetRoundedWidth() / 2,
                        static_cast<int>(at.y) + (*it)->GetRoundedHeight() / 2);
            return run.waitUntil(std::string(name) + " on the mouse", [&run, name] { return carrying(run, name); });
        }
    }
    return ::testing::AssertionFailure() << "the inventory's strip never showed " << name << "; " << run.where();
}

::testing::AssertionResult saveAndExit(PlaythroughDriver& run) {
    if (auto r = run.clickWidget("SpyGameInterface/Menu"); !r) return r;
    if (auto r = run.waitUntil("the in-game menu", [&] { return spyMain(run).GetState() == CSpyMain::STATE_MENU; });
        !r) {
        return r;
    }
    if (auto r = run.clickWidget("InGameMenu/exit"); !r) return r;
    if (auto r = run.waitUntil("the save-and-exit question",
                               [&] { return spyMain(run).GetState() == CSpyMain::STATE_CONFIRM_EXIT; });
        !r) {
        return r;
    }
    if (auto r = run.clickWidget("ConfirmSaveExit/btn_yes"); !r) return r;
    // All three must hold: the shell back in the menu, the game left, and the menu's Play button
    // shown.
    return run.waitUntil("back from the game in the main menu", [&] {
        return run.shellState() == cMainShell::STATE_MAIN_MENU && spyMain(run).GetState() == CSpyMain::STATE_LEFT &&
               run.isShown("MainMenu/Play");
    });
}

int framesToWalk(float pixels, float speed) {
    // A speed of zero or below gives 0 seconds, which the clamp then raises to the default wait.
    const double seconds = speed > 0.0f ? static_cast<double>(pixels) / speed : 0.0;
    // 300 pixels at 100 a second is 3 s, doubled to 6 s, which is 6000 / kFrameMs frames.
    const double frames = 2.0 * seconds * 1000.0 / PlaythroughDriver::kFrameMs;
    // The upper bound of a million frames keeps the cast to int in range for a tiny speed or a
    // huge distance.
    return static_cast<int>(std::clamp<double>(frames, PlaythroughDriver::kDefaultWait, 1.0e6));
}

}  // namespace playthrough
