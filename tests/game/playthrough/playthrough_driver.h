#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pf_input.h"
#include "temp_dir.h"
#include "test_clock.h"

class cMain;
class cMainShell;
class CRoomBase;
class CSpyItem;

namespace platform {
class RenderDevice;
}

namespace GUI {
class Widget;
}

namespace playthrough {

// The keys the scripts press, by DirectInput scan code.
enum Key : uint8_t {
    kEscape = 0x01,
    kEnter = 0x1C,
    kLeftShift = 0x2A,
    kSpace = 0x39,
};

// The lines of a log that report an error. The graphics server's report of the display modes
// depends on the machine (the off-screen driver has none), so its lines never count; `allowed`
// names further texts whose lines do not count.
std::vector<std::string> errorLines(const std::string& log, std::initializer_list<const char*> allowed = {});

// The lines of a log in which the game asked for a text that its language files do not have
// ("aLocaleServer. String [<group>:<id>] not found"), or have empty ("... [<group>:<id>] is empty"):
// the player would read the id, or nothing.
// Lines naming one of `allowed` ("<group>:<id>", or the id in any group) do not count.
std::vector<std::string> missingTextLines(const std::string& log, const std::vector<std::string>& allowed = {});

// The keyboard and the mouse as a script holds them: what is down now and where the cursor is.
// The input server reads them once per frame; the movement is what happened since that read.
class ScriptedInput : public platform::InputSource {
public:
    const char* openKeyboard() override { return nullptr; }
    const char* openMouse() override { return nullptr; }
    void read(platform::InputSnapshot& out) override;
    void cursor(int& x, int& y) override;
    void clientSize(int& width, int& height) override;
    void pictureRect(int& x, int& y, int& width, int& height) override;
    void warp(int x, int y) override;
    void showCursor(bool, int) override {}

    void moveTo(int x, int y);
    void setKey(uint8_t key, bool down) { m_keys[key] = down ? 0x80 : 0; }
    void setButton(int button, bool down) { m_buttons[button] = down ? 0x80 : 0; }
    void releaseAll();

    // What the script holds now, for the pushing of SDL events.
    int x() const { return m_x; }
    int y() const { return m_y; }
    bool keyDown(int key) const { return m_keys[key] != 0; }
    bool buttonDown(int button) const { return m_buttons[button] != 0; }

private:
    uint8_t m_keys[256] = {};
    uint8_t m_buttons[3] = {};
    int m_x = 0;
    int m_y = 0;
    int m_dx = 0;
    int m_dy = 0;
};

// What outlives every start of the program: a copy of the demo as its home folder, the user
// folders, the clock and the captured log. Sound runs on the clock with no output.
class PlaythroughWorld {
public:
    PlaythroughWorld();
    ~PlaythroughWorld();
    PlaythroughWorld(const PlaythroughWorld&) = delete;
    PlaythroughWorld& operator=(const PlaythroughWorld&) = delete;

    const std::string& home() const { return m_home; }
    // Sets a key of the home's "Game.ini" that is already there; false when it is not.
    bool setGameIni(const std::string& key, const std::string& value);
    std::string lockFolder() const { return m_dir.folder() + "run/"; }
    // The real path of a file in the user data folder ($XDG_DATA_HOME/Brackenfold/Zentha/).
    std::string userDataPath(const std::string& name) const;
    TestClock& clock() { return m_clock; }
    const std::string& log() const { return m_log; }
    // As it ends, the world fails its test for every text the game asked for and did not find
    // (missingTextLines), whatever the test checked itself. A test that takes a text out of its copy
    // of the demo on purpose names it here: "<group>:<id>", or the id in any group.
    void allowMissingText(std::string id) { m_allowedMissingTexts.push_back(std::move(id)); }

private:
    TempDir m_dir;
    UserFolders m_folders{m_dir.folder()};
    std::string m_home;
    TestClock m_clock;
    std::string m_log;
    std::vector<std::string> m_allowedMissingTexts;
};

// One start of the program, from `main`'s start-up to its shutdown, driven frame by frame by a
// script. Each start builds a fresh application, so that nothing survives between two starts but
// the files. A frame is what the engine's frame does, without sleeping: the clock moves one fixed
// step, then the input server's update, the update and, while that gives 0, the render.
//
// The script finds its targets by name in the GUI tree and clicks, drags and types through a
// scripted input source. Every step that waits names its milestone, and a failure says which one
// was missed, at which frame and in which state. Every frame the probes describe the game's state;
// each change of that description is kept with its frame number (the trace), so that two runs can
// be compared frame for frame. The input can be recorded with the input server's log, and a
// recording replayed into a later start instead of the script.
class PlaythroughDriver {
public:
    static constexpr double kFrameMs = 40.0;
    static constexpr unsigned kSeed = 39;
    static constexpr int kDefaultWait = 250;  // frames, 10 s of game time

    struct Options {
        bool recordInput = false;
        // A recording to replay; the script then only lets frames run.
        const std::vector<uint8_t>* replay = nullptr;
        // Makes the device each start draws on; none: the game's own window and OpenGL device.
        std::function<std::unique_ptr<platform::RenderDevice>()> device{};
        // Each frame ends by waiting for the device to finish what it was given, within the
        // frame's time.
        bool finishFrames = false;
        // The program reads the keyboard and the mouse through SDL, as it does in play: the
        // script's moves, buttons and keys are pushed into SDL's queue as events, and each frame
        // first hands that queue to the program's event pump, as its run loop does.
        bool sdlInput = false;
    };

    // How the events of a click reach the program (with SDL input; the scripted input always
    // gives one frame to each step).
    enum class ClickTiming {
        kFrameEach,              // the move, the press and the release each in a frame of its own
        kPressAndReleaseTogether,  // the move in a frame, the press and the release in the next one
        kAllTogether,            // the move, the press and the release read in one frame
    };

    explicit PlaythroughDriver(PlaythroughWorld& world);
    PlaythroughDriver(PlaythroughWorld& world, Options options);
    // Ends the program as `main` does, when that has not been done yet.
    ~PlaythroughDriver();
    PlaythroughDriver(const PlaythroughDriver&) = delete;
    PlaythroughDriver& operator=(const PlaythroughDriver&) = delete;

    // The program's start-up, as `main` makes it.
    ::testing::AssertionResult start();
    // One frame; false once the program has ended (its update asked to quit).
    bool frame();
    // The game time the following frames move the clock by (kFrameMs until set).
    void setFrameMs(double ms) { m_frameMs = ms; }
    double frameMs() const { return m_frameMs; }
    // How the clicks of clickAt (and everything built on it) arrive; see ClickTiming.
    void setClickTiming(ClickTiming timing) { m_clickTiming = timing; }
    // Frames each click waits before it starts, with no input: the player's look before a click.
    void setRestBeforeClick(int frames) { m_restBeforeClick = frames; }
    void frames(int count);
    // Runs frames until the predicate holds (checked before each frame, so an already reached
    // milestone costs none) and records the milestone.
    ::testing::AssertionResult waitUntil(const std::string& milestone, const std::function<bool()>& reached,
                                         int maxFrames = kDefaultWait);
    // The frames any one wait runs at most, whatever it asks (0: each as it asks). Set while a room
    // that cannot be played is clicked at: what its moves wait for never comes, and a player who sees
    // nothing happen for that long moves on.
    void setLongestWait(int frames) { m_longestWait = frames; }
    // Off: the frames run unseen, for stretches of game time in which the script neither looks at
    // the screen nor moves: each frame runs the program's update, and only every kUnseenDrawEvery-th
    // one its render too (drawing is nearly all of a frame's time). What a room does as it draws (a
    // path walker's figure takes its place on its curve there) thus lags by up to that many frames;
    // the screen read back is the last frame drawn. On again, every frame draws.
    static constexpr int kUnseenDrawEvery = 25;  // once a second of game time
    void setDrawing(bool drawing) { m_drawing = drawing; }
    bool drawing() const { return m_drawing; }
    // Runs `frames` frames unseen (the last one drawn) and fails at the first at which `happened`
    // holds (checked before each frame and after the last), naming `what` and the game time it came
    // after.
    ::testing::AssertionResult neverWithin(const std::string& what, const std::function<bool()>& happened, int frames);
    ::testing::AssertionResult waitForShellState(int32_t state, int maxFrames = kDefaultWait);
    // Until the program ends by itself (after "Exit").
    ::testing::AssertionResult waitForEnd(int maxFrames = kDefaultWait);
    // Hands the messages waiting in the program's event source to it, as its run loop does between
    // frames: the system's quit and the window's close arrive so. True once the quit message came;
    // the program has then ended.
    bool pumpMessages();
    // Shuts the program down as `main` does. 0 when the game itself ended the engine's loop (as
    // `main` returns then), 1 when the script stops a program that still runs.
    int finish();

    // ---- the GUI ----
    // A widget by path: names separated by '/', each found below the one before (the first below
    // the root), at any depth. Null when there is none.
    GUI::Widget* findWidget(std::string_view path) const;
    bool isShown(std::string_view path) const;
    // Waits until the widget is shown and enabled, then moves over it, presses and releases the
    // left button on it (one frame each).
    ::testing::AssertionResult clickWidget(std::string_view path, int maxFrames = kDefaultWait);
    // Presses on the widget's centre, moves by (dx, dy) in steps and releases there.
    ::testing::AssertionResult dragWidget(std::string_view path, int dx, int dy, int maxFrames = kDefaultWait);
    // Presses at a point of the screen, moves by (dx, dy) in steps and releases there.
    void dragAt(int x, int y, int dx, int dy);
    // A stroke: the button pressed as the mouse comes onto the first point, moved through the others
    // in steps with it down, released at the last.
    void strokeThrough(const std::vector<std::pair<int, int>>& points);
    // Moves, presses and releases at a point of the screen (one frame each).
    void clickAt(int x, int y);
    // The same with the right button.
    void rightClickAt(int x, int y);
    // Moves there, keeps the left button down for that many frames and releases it.
    void holdAt(int x, int y, int frames);
    void moveTo(int x, int y);

    // ---- the keyboard ----
    // One frame with the key down (and shift, when asked), one with every key up.
    void pressKey(uint8_t key, bool shift = false);
    // Each character as its key of the US layout; false when one has no key.
    ::testing::AssertionResult typeText(std::u16string_view text);

    // ---- the screen ----
    // The picture the last frame drew, as 0xAARRGGBB from the top left, row by row; empty when
    // the device cannot read it back.
    std::vector<uint32_t> readScreen() const;
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    // ---- the rooms ----
    // The room the investigation plays in now; null outside a game.
    CRoomBase* currentRoom() const;
    // An item of the current room that shows on the screen (visible, not in the inventory, drawn
    // with a size); null otherwise.
    CSpyItem* shownItem(const std::string& name) const;

    // ---- the shell ----
    // Waits out the splash screens, skipping each with Escape, whether the settings show them or
    // not; done once the loading screen is asked for.
    ::testing::AssertionResult skipSplash(int maxFrames = kDefaultWait);

    // ---- what the run did ----
    cMain& game() { return *m_game; }
    cMainShell* shell() const;
    int32_t shellState() const;
    bool ended() const { return m_ended; }
    int frameCount() const { return m_frame; }
    // Wall time of the frames run so far, in all and of the slowest one (milliseconds).
    double wallMs() const { return m_wallMs; }
    double worstFrameMs() const { return m_worstFrameMs; }
    // Processor time of the whole process (every thread) over the same spans.
    double cpuMs() const { return m_cpuMs; }
    int worstFrame() const { return m_worstFrame; }
    // A probe describes a part of the game's state in a few words; the trace keeps its changes.
    void addProbe(std::string name, std::function<std::string()> probe);
    // Off: frames leave the probes alone (they build their texts on the heap), so that what a
    // frame allocates is the game's own; the trace then misses those frames' changes.
    void setObserving(bool observing) { m_observing = observing; }
    const std::vector<std::string>& trace() const { return m_trace; }
    // The milestones reached, as "frame N: name".
    const std::vector<std::string>& milestones() const { return m_milestones; }
    // The input recorded so far (record mode), kept when the program ends.
    const std::vector<uint8_t>& recording() const { return m_recording; }
    // The run's state for a failure message: frame, state description and the last trace lines.
    std::string where() const;

private:
    void observe();
    std::string describe() const;
    void keepRecording();
    // With SDL input: pushes into SDL's queue what changed in the script's input since the last
    // push (the move first, then the buttons and the keys).
    void pushInput();

    PlaythroughWorld& m_world;
    Options m_options;
    ScriptedInput m_input;
    std::unique_ptr<cMain> m_game;
    bool m_started = false;
    bool m_finished = false;
    bool m_ended = false;
    bool m_observing = true;
    int m_frame = 0;
    double m_frameMs = kFrameMs;
    ClickTiming m_clickTiming = ClickTiming::kFrameEach;
    int m_restBeforeClick = 0;
    int m_longestWait = 0;
    bool m_drawing = true;
    // What the pushed events have told SDL so far.
    int m_sentX = 0;
    int m_sentY = 0;
    bool m_sentButtons[3] = {};
    bool m_sentKeys[256] = {};
    double m_wallMs = 0.0;
    double m_worstFrameMs = 0.0;
    double m_cpuMs = 0.0;
    int m_worstFrame = 0;
    std::vector<std::pair<std::string, std::function<std::string()>>> m_probes;
    std::string m_lastDescription;
    std::vector<std::string> m_trace;
    std::vector<std::string> m_milestones;
    std::vector<uint8_t> m_recording;
};

}  // namespace playthrough
