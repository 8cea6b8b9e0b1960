#pragma once

// The steps a playthrough script is made of: waiting for a room, clicking what a room shows,
// closing what comes up in front of it, and the first steps of a new game up to the puzzle gallery.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Rooms/Base/CRoomBase.h"
#include "playthrough_driver.h"
#include "geom/a_rect.h"

class CPersonage;
class CSpyMain;
class CSpyItem;

namespace playthrough {

constexpr int kLoadWait = 750;  // frames, 30 s of game time: the investigation's loading

// A pixel of a screen read back.
struct Rgb {
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
};

bool logged(const PlaythroughWorld& world, const char* text);

std::u16string widgetText(PlaythroughDriver& run, const char* path);

std::string toUtf8(const std::u16string& text);

// The game object of the run; the shell has it from its start.
CSpyMain& spyMain(PlaythroughDriver& run);

// The panel's menu button, the in-game menu's exit and the confirmation's yes: back in the main
// menu with the game saved.
::testing::AssertionResult saveAndExit(PlaythroughDriver& run);

// The personage the player plays now.
CPersonage* currentPersonage(PlaythroughDriver& run);

// Waits (loading included) until the investigation plays in the room: the game in play, nothing
// modal open and the room current.
::testing::AssertionResult waitForPlayIn(PlaythroughDriver& run, const std::string& room);

// Plays on for some frames in the room, closing each tip that comes up through its close button;
// ends in play there.
::testing::AssertionResult playOnClosingTips(PlaythroughDriver& run, const std::string& room, int frames = 25);

Rgb pixelAt(const std::vector<uint32_t>& screen, int x, int y);

// The screen of the last frame kept as "<name>.bmp" in the folder ZENTHA_PLAYTHROUGH_SHOTS names,
// to look at the screens of a run; nothing without it.
void keepScreen(PlaythroughDriver& run, const char* name);

bool inInvestigationState(PlaythroughDriver& run, uint32_t state);

// The first start up to the main menu: the splash skipped and the player "Tester" made. Fatal
// failures end it; the caller checks.
void toTheMainMenu(PlaythroughDriver& run);

// A first start to play: the splash skipped, the player "Tester" made, "Play", and the study's
// tips closed. Fatal failures end it; the caller checks.
void startANewGame(PlaythroughDriver& run);

// The opening of the demo in the study: the intro message closed through its button, the comics
// skipped, and the movie skipped through Escape and the question's yes; each waits for the phase
// the story opens next.
void playTheIntro(PlaythroughDriver& run);

// Where an item is drawn: its locked look while it is locked, else its own.
aRect drawnRect(const CSpyItem& item);

// The centre of an item shown in the current room, clicked.
::testing::AssertionResult clickShownItem(PlaythroughDriver& run, const char* name);

// Closes the message in front of the room, if one is open.
::testing::AssertionResult closeMessage(PlaythroughDriver& run);

// The items the current room shows, for a failure message: name and rectangle.
std::string shownItems(PlaythroughDriver& run);

bool inRoom(PlaythroughDriver& run, const std::string& room, uint32_t state = CInvestigation::STATE_PLAY);

// Whether the current room carries that item on the mouse.
bool carrying(PlaythroughDriver& run, const char* item);

// Goes into a room through an item of the current one (a close-up) or a panel button, and waits
// until the game plays there.
::testing::AssertionResult enterByItem(PlaythroughDriver& run, const char* item, const std::string& room);

::testing::AssertionResult enterByButton(PlaythroughDriver& run, const char* button, const std::string& room,
                                         uint32_t state = CInvestigation::STATE_PLAY);

// A new game played past its intro and into the puzzle gallery through the map, as a player goes
// there. Fatal failures end it; the caller checks.
void enterTheGallery(PlaythroughDriver& run);

// What a drop or a click of the room brings up in front of it (a pick dialog, a message, a tip)
// closed through its own button, until the room plays again.
::testing::AssertionResult backToPlay(PlaythroughDriver& run, const std::string& room);

// A new game started and the window closed by the system: the game is saved as it closes; `save`
// is the saved game's real path. Fatal failures end it; the caller checks.
void saveAsTheWindowCloses(PlaythroughWorld& world, std::string& save);

// A start from the splash screens to "Play" on the main menu, until the message on the saved game
// shows (`what` names it for a failure).
::testing::AssertionResult playToTheNotice(PlaythroughDriver& run, const char* what);

// Clicks "Continue" (`button`) on each page of a dialog until the investigation leaves its state.
::testing::AssertionResult readThrough(PlaythroughDriver& run, const char* button, uint32_t state, int maxPages = 12);

// Picks an item shown in the current room; an item with a text of its own shows it in the pick
// dialog first, closed through "Continue".
::testing::AssertionResult pickShownItem(PlaythroughDriver& run, const std::string& name);

// In the study after the intro: the key picked, Quenna's word on it read through "Continue", the
// study playing again.
::testing::AssertionResult takeTheStudyKey(PlaythroughDriver& run);

// What a walk into the hall does besides the way itself: steps of its own in the study before the
// key goes to the hall's door, and the words the hall's word must read.
struct HallWalk {
    // Played with the study in play once the bell is rung; none: straight on to the door.
    std::function<void(PlaythroughDriver&)> inTheStudy;
    // What the hall's word reads, checked before it is closed; none: closed unread.
    const char* word = nullptr;
};

// A new game played up to the hall as a player goes there: the intro, the study's key picked, the
// bell rung (the ledger shown), the walk's own steps in the study, the key taken from the strip and
// used on the hall's door, and a second in the hall with its word up. Fatal failures end it; the
// caller checks.
void upToTheHall(PlaythroughDriver& run, const HallWalk& walk = {});

// Up to the hall, then the hall's word (read where the walk names it) closed and Quenna's photo
// shown through its "Continue": the hall in play. Fatal failures end it; the caller checks.
void intoTheHall(PlaythroughDriver& run, const HallWalk& walk = {});

// Picks each of the hall's things the player is to find that the hall shows, but `left` (none:
// every one); through the dialogs a pick brings.
void pickTheHallBut(PlaythroughDriver& run, const std::string& left = "");

// From the hall into the shelf's close-up, its tips closed.
void intoTheShelf(PlaythroughDriver& run);

// In the shelf's close-up: the cup taken onto the mouse.
void takeTheCup(PlaythroughDriver& run);

// Whether the screen shows the full mug's picture where the mug is drawn.
bool drawnFull(PlaythroughDriver& run, const aRect& mug);

// The cup held over the mug for 2.4 s (the fill time is 2 s); the mug then shows full.
void fillTheMug(PlaythroughDriver& run, const aRect& mug, const char* name);

// The current room as the class the script plays it as; null when it is another.
template <class Room>
Room* roomAs(PlaythroughDriver& run) {
    return dynamic_cast<Room*>(run.currentRoom());
}

// Success when the panel offers no Solve (the room is done or never offered it).
::testing::AssertionResult solveGone(PlaythroughDriver& run);

// Takes an item of the current personage's inventory on the mouse as a player does: the strip
// scrolled with its arrows until the item's icon shows, and a click on the icon.
::testing::AssertionResult takeFromInventory(PlaythroughDriver& run, const char* name);

// The end of the log, for a failed run.
void printLogTail(const PlaythroughWorld& world, std::size_t lines = 60);

// The frames to wait for a walk of `pixels` at `speed` pixels a second: twice its game time, for
// the turns and stops on the way, and never fewer than the driver's default wait.
int framesToWalk(float pixels, float speed);

}  // namespace playthrough
