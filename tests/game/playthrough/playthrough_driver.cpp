/*
 * Runs the game inside the test process and steps it frame by frame for playthrough tests.
 * PlaythroughWorld copies the demo folder into a fresh home, silences audio and captures the log;
 * on destruction it fails the test on looked-up texts that are missing. PlaythroughDriver builds
 * the game, and start() must come before any frame; each frame advances the world clock, updates
 * and maybe renders, then records what the probes report. Input comes from ScriptedInput, or as
 * SDL events pushed from its state when sdlInput is set. Waits, clicks, drags and typing are all
 * built on frame(), and where() turns the trace into failure text.
 */
#include "playthrough_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <SDL.h>

#include "Shell/CDialogMainMenu.h"
#include "Shell/CDialogOptions.h"
#include "Investigation/CSpyEventBase.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Base/CRoomBase.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "a_application.h"
#include "a_input_server.h"
#include "Shell/cMain.h"
#include "gfx/a_graphserver.h"
#include "gui_event_set.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "platform/pf_audio.h"
#include "platform/pf_render_device.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_random.h"

namespace playthrough {

namespace {

const std::string kDemoFolder = std::string(ZENTHA_TEST_DATA) + "/../../demo/";
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kDragStep = 8;  // pixels per frame while dragging

// Looks the state number up in the table; a number outside it, such as 20 or -1, comes back as
// "state 20" or "state -1".
std::string shellStateName(int32_t state) {
    static const char* const names[] = {"none",     "splash",      "loading requested", "queue",   "loading",
                                        "build menus", "menus built", "main menu",      "profiles", "options",
                                        "help",     "credits",     "game",              "quit"};
    if (state >= 0 && state < static_cast<int32_t>(std::size(names))) return names[state];
    return "state " + std::to_string(state);
}

}  // namespace

// Splits the log on newlines and keeps each line that has one of the error markers, unless it has
// one of the allowed texts.
std::vector<std::string> errorLines(const std::string& log, std::initializer_list<const char*> allowed) {
    std::vector<std::string> errors;
    // A last line with no newline ends at the log's size; a trailing newline starts no empty line,
    // since `at` then equals the size.
    for (std::size_t at = 0, end = 0; at < log.size(); at = end + 1) {
        end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        // Checked before the markers because this line would otherwise match "not found".
        if (line.find("fullscreen mode not found") != std::string::npos) continue;
        if (std::any_of(allowed.begin(), allowed.end(),
                        [&](const char* text) { return line.find(text) != std::string::npos; })) {
            continue;
        }
        // The break adds a line once even when it has several markers.
        for (const char* error : {"Cannot find", "Error", "Unknown", "not found", "Error open", "ms_Singleton"}) {
            if (line.find(error) != std::string::npos) {
                errors.push_back(line);
                break;
            }
        }
    }
    return errors;
}

// Collects log lines that report a text key missing or empty, unless the key is allowed. For
// "aLocaleServer. String [menu:start] not found" the key is "menu:start" and the id is "start"; an
// allowed "start" or "menu:start" skips it.
std::vector<std::string> missingTextLines(const std::string& log, const std::vector<std::string>& allowed) {
    static constexpr std::string_view kHead = "aLocaleServer. String [";
    // A text looked up and missing, or present and empty: the player reads the placeholder either way.
    static constexpr std::string_view kTails[] = {"] not found", "] is empty"};
    std::vector<std::string> missing;
    for (std::size_t at = 0, end = 0; at < log.size(); at = end + 1) {
        end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string_view line(log.data() + at, end - at);
        const std::size_t head = line.find(kHead);
        if (head == std::string_view::npos) continue;
        const std::size_t first = head + kHead.size();
        std::size_t tail = std::string_view::npos;
        for (const std::string_view ending : kTails) {
            // npos is the largest size_t, so the minimum is the earliest ending found, or npos if
            // neither is.
            tail = std::min(tail, line.find(ending, first));
        }
        if (tail == std::string_view::npos) continue;
        const std::string_view key = line.substr(first, tail - first);
        const std::size_t colon = key.find(':');
        // Only the part after the first colon is the id; a key with no colon is its own id.
        const std::string_view id = colon == std::string_view::npos ? key : key.substr(colon + 1);
        if (std::any_of(allowed.begin(), allowed.end(),
                        [&](const std::string& name) { return name == key || name == id; })) {
            continue;
        }
        missing.emplace_back(line);
    }
    return missing;
}

// ---- ScriptedInput ----

void ScriptedInput::read(platform::InputSnapshot& out) {
    // Motion is reported once: dx and dy hold what moveTo gathered since the last read and go back
    // to zero here.
    out = platform::InputSnapshot{};
    std::copy(std::begin(m_keys), std::end(m_keys), out.keys);
    std::copy(std::begin(m_buttons), std::end(m_buttons), out.buttons);
    out.dx = m_dx;
    out.dy = m_dy;
    m_dx = m_dy = 0;
}

void ScriptedInput::cursor(int& x, int& y) {
    x = m_x;
    y = m_y;
}

// The window and the picture are fixed at the screen size, with the picture at the origin.
void ScriptedInput::clientSize(int& width, int& height) {
    width = kScreenWidth;
    height = kScreenHeight;
}

void ScriptedInput::pictureRect(int& x, int& y, int& width, int& height) {
    x = y = 0;
    width = kScreenWidth;
    height = kScreenHeight;
}

// Unlike moveTo, sets the position without adding any motion.
void ScriptedInput::warp(int x, int y) {
    m_x = x;
    m_y = y;
}

// Motion adds up until read: from (10,10) to (30,5) and then to (40,5) gives dx 30 and dy -5.
void ScriptedInput::moveTo(int x, int y) {
    m_dx += x - m_x;
    m_dy += y - m_y;
    m_x = x;
    m_y = y;
}

// Keys and buttons go up; the cursor position stays.
void ScriptedInput::releaseAll() {
    std::fill(std::begin(m_keys), std::end(m_keys), uint8_t{0});
    std::fill(std::begin(m_buttons), std::end(m_buttons), uint8_t{0});
}

// ---- PlaythroughWorld ----

PlaythroughWorld::PlaythroughWorld() : m_home(m_dir.folder() + "home/") {
    // Each world plays on its own copy of the demo data, so files the game writes stay in this
    // world's folder.
    std::filesystem::copy(kDemoFolder, m_home, std::filesystem::copy_options::recursive);
    platform::Audio::setOutput(platform::AudioOutput::None);
    // Everything logged from here until the destructor lands in m_log.
    log_setCapture(&m_log);
}

PlaythroughWorld::~PlaythroughWorld() {
    // Capture stops first, so the log scanned below no longer changes.
    log_setCapture(nullptr);
    const std::vector<std::string> missing = missingTextLines(m_log, m_allowedMissingTexts);
    if (!missing.empty()) {
        ADD_FAILURE() << "the game asked for texts its language files do not have, or have empty (the player reads the id):\n"
                      << ::testing::PrintToString(missing);
    }
    // The player and the audio output are global: they go back to their defaults for the next
    // test.
    g_currentPlayer = ProfileRecord{};
    platform::Audio::setOutput(platform::AudioOutput::Device);
}

// Replaces the value of the last line that starts with "key=", keeping its line ending; returns
// false and leaves the file alone when no line does.
bool PlaythroughWorld::setGameIni(const std::string& key, const std::string& value) {
    const std::string path = m_home + "Game.ini";
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string head = key + "=";
    // Searching for the newline plus the head matches only at a line start; at + 1 then points
    // past the newline.
    std::size_t at = text.rfind('\n' + head);
    // The first line has no newline before it, so only position 0 is checked there.
    at = at == std::string::npos ? (text.rfind(head, 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos) return false;
    // For "A=1\nB=2\r\n" and key B, at is 4 and end is 7, so "B=2" is replaced and "\r\n" stays.
    const std::size_t end = text.find_first_of("\r\n", at);
    text.replace(at, (end == std::string::npos ? text.size() : end) - at, head + value);
    // Written in binary so line endings are written as they were read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return true;
}

// User data lives in the temporary folder beside the home, not inside it.
std::string PlaythroughWorld::userDataPath(const std::string& name) const {
    return m_dir.folder() + "data/Brackenfold/Zentha/" + name;
}

// ---- PlaythroughDriver ----

PlaythroughDriver::PlaythroughDriver(PlaythroughWorld& world) : PlaythroughDriver(world, Options{}) {}

PlaythroughDriver::PlaythroughDriver(PlaythroughWorld& world, Options options)
    : m_world(world), m_options(options) {
    // What a fresh process has: the default player and no name yet, no file read before.
    g_currentPlayer = ProfileRecord{};
    g_productName.clear();
    file_forgetDiskCache();
    // A new game object for each driver; the globals above are reset before it exists.
    m_game = std::make_unique<cMain>();
    // Probes run in the order they are added, which is the order of the parts in each description.
    addProbe("shell", [this] { return shellStateName(shellState()); });
    addProbe("profiles", [this] {
        ProfilesManager& profiles = m_game->getProfiles();
        return "dialog " + std::to_string(profiles.GetDialogMode()) + ", " +
               std::to_string(profiles.GetProfiles().size()) + " kept";
    });
    addProbe("player", [] { return g_currentPlayer.name; });
    addProbe("menu", [this] {
        cMainShell* s = shell();
        if (s == nullptr || s->GetMenuScreen() == nullptr) return std::string("-");
        return std::to_string(s->GetMenuScreen()->GetMainMenu().GetState()) + "/" +
               std::to_string(s->GetMenuScreen()->GetOptions().GetState());
    });
    addProbe("game", [this] {
        cMainShell* s = shell();
        return s != nullptr && s->GetGame() != nullptr ? std::to_string(s->GetGame()->GetState()) : std::string("-");
    });
    addProbe("investigation", [this] {
        cMainShell* s = shell();
        if (s == nullptr || s->GetGame() == nullptr) return std::string("-");
        CSpyMain& game = *s->GetGame();
        const CInvestigation& investigation = game.GetInvestigation();
        return std::to_string(investigation.GetState()) + " in '" + investigation.GetCurrentRoomName() + "', score " +
               std::to_string(game.GetInterface().panel.GetScore()) +
               (investigation.IsMessageVisible() ? ", message" : "");
    });
    // The story: how many events are done and which one is current.
    addProbe("events", [this] {
        cMainShell* s = shell();
        if (s == nullptr || s->GetGame() == nullptr) return std::string("-");
        CSpyEventsManager& events = s->GetGame()->GetInvestigation().GetEventsManager();
        std::size_t done = 0;
        // Null entries are skipped, so they count toward the total but not toward done.
        for (std::size_t i = 0; i < events.GetEventCount(); ++i) {
            if (const CSpyEventBase* event = events.GetEventAt(i); event != nullptr && event->IsCompleted()) ++done;
        }
        const CSpyEventBase* current = events.GetCurrentEvent();
        return std::to_string(done) + "/" + std::to_string(events.GetEventCount()) + " done" +
               (current != nullptr ? ", at " + current->GetName() : std::string());
    });
}

PlaythroughDriver::~PlaythroughDriver() {
    // A run started and never finished is still shut down, so a failing test does not leave the
    // game alive.
    if (m_started && !m_finished) finish();
}

::testing::AssertionResult PlaythroughDriver::start() {
    // As main: the seed first, then the start with the product's names.
    a_srand(kSeed);
    // Without an input source of its own the program reads SDL's, as it does in play.
    if (!m_options.sdlInput) m_game->setInputSource(&m_input);
    // The device factory is called only when the options give one.
    if (m_options.device) m_game->setRenderDevice(m_options.device());
    m_game->setLockFolder(m_world.lockFolder());
    m_game->getFileServer().setHome(m_world.home());
    const int started = m_game->init("Zentha", nullptr, "", "Brackenfold");
    // Set before the result is checked, so a failed start is still shut down by finish.
    m_started = true;
    if (started != 0) {
        return ::testing::AssertionFailure() << "the program did not start (" << started << ")\n" << m_world.log();
    }
    aInputServer* input = m_game->getInputServer();
    // A replay wins over recording when both are asked for.
    if (m_options.replay != nullptr) {
        input->setLog(m_options.replay->data(), m_options.replay->size());
        input->setLogMode(A_INPUT_LOG_REPLAY);
    } else if (m_options.recordInput) {
        input->setLogMode(A_INPUT_LOG_RECORD);
    }
    // Records the state right after start as the first trace entry.
    observe();
    return ::testing::AssertionSuccess();
}

bool PlaythroughDriver::frame() {
    // False once the run has not started, has ended or is finished, which stops every loop built
    // on frames.
    if (!m_started || m_ended || m_finished) return false;
    if (m_options.sdlInput) {
        // The run loop hands the system's events to the program between two frames.
        pushInput();
        if (pumpMessages()) return false;
    }
    // Game time moves by a fixed step per frame, independent of how long the frame really takes.
    m_world.clock().advanceMs(m_frameMs);
    ++m_frame;
    const std::clock_t cpuBegun = std::clock();
    const auto begun = std::chrono::steady_clock::now();
    m_game->getInputServer()->update();
    int result = m_game->update();
    // Draws only when the update succeeded, and then either while drawing is on or on every
    // kUnseenDrawEvery-th frame.
    if (result == 0 && (m_drawing || m_frame % kUnseenDrawEvery == 0)) result = m_game->render();
    // Waiting for the device here puts the GPU's work inside the measured frame time.
    if (m_options.finishFrames && m_game->getGraphServer() != nullptr) m_game->getGraphServer()->getDevice()->finish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    // std::clock measures processor time, kept apart from the wall time below.
    m_cpuMs += static_cast<double>(std::clock() - cpuBegun) * 1000.0 / CLOCKS_PER_SEC;
    m_wallMs += ms;
    if (ms > m_worstFrameMs) {
        m_worstFrameMs = ms;
        m_worstFrame = m_frame;
    }
    if (result < 0) {
        // The engine's loop closes the window on it: the program ends after this frame.
        m_ended = true;
        keepRecording();
    }
    observe();
    return !m_ended;
}

void PlaythroughDriver::frames(int count) {
    // Stops early once frame() reports that the run cannot go on.
    for (int i = 0; i < count && frame(); ++i) {
    }
}

::testing::AssertionResult PlaythroughDriver::waitUntil(const std::string& milestone,
                                                        const std::function<bool()>& reached, int maxFrames) {
    // A positive m_longestWait caps every wait.
    if (m_longestWait > 0) maxFrames = std::min(maxFrames, m_longestWait);
    // The condition is checked before each frame, so one already true costs no frame; with
    // maxFrames 3 it is checked four times around three frames.
    for (int waited = 0;; ++waited) {
        if (reached()) {
            m_milestones.push_back("frame " + std::to_string(m_frame) + ": " + milestone);
            return ::testing::AssertionSuccess();
        }
        if (waited == maxFrames || !frame()) break;
    }
    // The last frame may have reached it as the program ended.
    if (reached()) {
        m_milestones.push_back("frame " + std::to_string(m_frame) + ": " + milestone);
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "milestone \"" << milestone << "\" not reached within " << maxFrames
                                         << " frames\n"
                                         << where();
}

::testing::AssertionResult PlaythroughDriver::neverWithin(const std::string& what, const std::function<bool()>& happened,
                                                          int frames) {
    // Frames are run undrawn for speed; drawing goes back to what it was afterwards.
    const bool drawing = m_drawing;
    m_drawing = false;
    const int from = m_frame;
    bool came = false;
    for (int ran = 0; !came; ++ran) {
        came = happened();
        if (came || ran == frames) break;
        // Drawing the last frame leaves the screen showing the game's state after the wait.
        if (ran + 1 == frames) m_drawing = true;  // the last frame drawn: the screen is the game's now
        if (!frame()) {
            came = happened();
            break;
        }
    }
    m_drawing = drawing;
    if (!came) return ::testing::AssertionSuccess();
    // Frames become seconds of game time: 30 frames at 20 ms each are 0.6 s.
    return ::testing::AssertionFailure() << what << " came " << (m_frame - from) * m_frameMs / 1000.0 << " s of game time in\n"
                                         << where();
}

::testing::AssertionResult PlaythroughDriver::waitForShellState(int32_t state, int maxFrames) {
    return waitUntil("the shell in " + shellStateName(state), [this, state] { return shellState() == state; },
                     maxFrames);
}

::testing::AssertionResult PlaythroughDriver::waitForEnd(int maxFrames) {
    return waitUntil("the program ends", [this] { return m_ended; }, maxFrames);
}

// With no running game this only reports whether the program has ended.
bool PlaythroughDriver::pumpMessages() {
    if (!m_started || m_finished || m_ended) return m_ended;
    platform::EventSource& events = m_game->getEventSource();
    platform::Message message;
    // Two rounds: a round of the system's queue that an earlier start left unfinished ends at once,
    // before the messages queued since (the run loop reads them on its next frame).
    for (int round = 0; round < 2; ++round) {
        while (events.peek(message)) {
            if (message.message == platform::WM_QUIT) {
                // The loop ends on it, as `run` does.
                m_ended = true;
                keepRecording();
                return true;
            }
            // Every other message goes to the game's handler as if from its window.
            m_game->msgProc(&m_game->getWindow(), message.message, message.wParam, message.lParam);
        }
    }
    return false;
}

int PlaythroughDriver::finish() {
    // 1 when never started or already finished, so a second call does nothing.
    if (!m_started || m_finished) return 1;
    // Taken before shutdown, while the input server still holds the log.
    keepRecording();
    m_finished = true;
    m_game->shutdown();
    // After the reset shell() gives null, so the state reads as none and observe records nothing.
    m_game.reset();
    // The loop ended by the game's quit returns 0, as `run` does.
    return m_ended ? 0 : 1;
}

void PlaythroughDriver::keepRecording() {
    // Does nothing unless the input server is recording.
    aInputServer* input = m_game != nullptr ? m_game->getInputServer() : nullptr;
    if (input == nullptr || input->getLogMode() != A_INPUT_LOG_RECORD) return;
    m_recording.assign(input->getLogData(), input->getLogData() + input->getLogSize());
    // Nothing is left to save at shutdown.
    input->setLogMode(A_INPUT_LOG_OFF);
}

// ---- the GUI ----

GUI::Widget* PlaythroughDriver::findWidget(std::string_view path) const {
    GUI::Server* server = GUI::Server::getSingletonPtr();
    GUI::Widget* widget = server != nullptr ? server->GetRoot() : nullptr;
    while (widget != nullptr && !path.empty()) {
        const std::size_t slash = path.find('/');
        widget = widget->FindChild(path.substr(0, slash), true);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return widget;
}

bool PlaythroughDriver::isShown(std::string_view path) const {
    const GUI::Widget* widget = findWidget(path);
    // A widget counts as shown only if it is both visible and enabled.
    return widget != nullptr && widget->IsVisible() && widget->IsEnabled();
}

::testing::AssertionResult PlaythroughDriver::clickWidget(std::string_view path, int maxFrames) {
    const std::string name(path);
    // Each of the two waits may use up to maxFrames frames.
    if (auto shown = waitUntil(name + " shown", [&] { return isShown(name); }, maxFrames); !shown) return shown;
    // A window that slides in is clicked once it stands: pressed and released over the button.
    std::optional<aRect> last;
    // True once the widget's rectangle is the same on two checks in a row; the first check always
    // fails, since nothing came before it.
    auto still = [&] {
        const GUI::Widget* widget = findWidget(name);
        if (widget == nullptr) return false;
        const aRect now = widget->GetScreenRect();
        const bool same = last && last->x == now.x && last->y == now.y && last->width == now.width &&
                          last->height == now.height;
        last = now;
        return same && isShown(name);
    };
    if (auto standing = waitUntil(name + " still", still, maxFrames); !standing) return standing;
    const aRect r = findWidget(name)->GetScreenRect();
    // Clicks the centre of the widget.
    clickAt(r.x + r.width / 2, r.y + r.height / 2);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlaythroughDriver::dragWidget(std::string_view path, int dx, int dy, int maxFrames) {
    const std::string name(path);
    if (auto shown = waitUntil(name + " shown", [&] { return isShown(name); }, maxFrames); !shown) return shown;
    // Unlike clickWidget, does not wait for the widget to stand still.
    const aRect r = findWidget(name)->GetScreenRect();
    dragAt(r.x + r.width / 2, r.y + r.height / 2, dx, dy);
    return ::testing::AssertionSuccess();
}

void PlaythroughDriver::dragAt(int x, int y, int dx, int dy) {
    moveTo(x, y);
    m_input.setButton(0, true);
    frame();
    // One step per 8 pixels of the longer axis, rounded up, and at least one: dx 20 gives 3 steps
    // at x+6, x+13 and x+20.
    const int steps = std::max(1, (std::max(std::abs(dx), std::abs(dy)) + kDragStep - 1) / kDragStep);
    for (int i = 1; i <= steps; ++i) {
        m_input.moveTo(x + dx * i / steps, y + dy * i / steps);
        frame();
    }
    m_input.setButton(0, false);
    frame();
}

// Presses at the first point, moves through each next point in steps of at most 8 pixels, then
// releases at the last.
void PlaythroughDriver::strokeThrough(const std::vector<std::pair<int, int>>& points) {
    if (points.empty()) return;
    // The press comes with a motion onto the first point: a room that draws strokes draws on motion.
    m_input.moveTo(points.front().first - 1, points.front().second);
    frame();
    m_input.setButton(0, true);
    m_input.moveTo(points.front().first, points.front().second);
    frame();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto [x0, y0] = points[i - 1];
        const auto [x1, y1] = points[i];
        const int steps = std::max(1, (std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + kDragStep - 1) / kDragStep);
        for (int step = 1; step <= steps; ++step) {
            m_input.moveTo(x0 + (x1 - x0) * step / steps, y0 + (y1 - y0) * step / steps);
            frame();
        }
    }
    m_input.setButton(0, false);
    frame();
}

// ---- the rooms ----

std::vector<uint32_t> PlaythroughDriver::readScreen() const {
    // Comes back empty when there is no device or the read fails.
    std::vector<uint32_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    if (graphics == nullptr || graphics->getDevice() == nullptr ||
        !graphics->getDevice()->readPixels(0, 0, kScreenWidth, kScreenHeight, screen.data())) {
        screen.clear();
    }
    return screen;
}

CRoomBase* PlaythroughDriver::currentRoom() const {
    cMainShell* s = shell();
    // No room outside the play state.
    if (s == nullptr || s->GetGame() == nullptr || s->GetGame()->GetState() != CSpyMain::STATE_PLAY) return nullptr;
    return s->GetGame()->GetInvestigation().GetCurrentRoom();
}

CSpyItem* PlaythroughDriver::shownItem(const std::string& name) const {
    CRoomBase* room = currentRoom();
    CSpyItem* item = room != nullptr ? room->GetItem(name) : nullptr;
    // Null unless the item is visible, outside the inventory, has an object, and the object's
    // rectangle has a positive width and height.
    if (item == nullptr || !item->IsVisible() || item->IsInInventory() || item->GetObject() == nullptr) return nullptr;
    const aRect r = item->GetObject()->GetRect();
    return r.width > 0 && r.height > 0 ? item : nullptr;
}

void PlaythroughDriver::moveTo(int x, int y) {
    // The hover follows the cursor at the end of a frame with no button down.
    m_input.moveTo(x, y);
    frame();
}

void PlaythroughDriver::clickAt(int x, int y) {
    // A number of idle frames comes first.
    frames(m_restBeforeClick);
    if (m_options.sdlInput && m_clickTiming != ClickTiming::kFrameEach) {
        if (m_clickTiming == ClickTiming::kPressAndReleaseTogether) {
            // Here the move takes a frame of its own; otherwise the motion is queued with the
            // press.
            moveTo(x, y);
        } else {
            m_input.moveTo(x, y);
            pushInput();
        }
        m_input.setButton(0, true);
        pushInput();
        m_input.setButton(0, false);
        frame();  // the press is read, the release waits in the input source
        frame();
        return;
    }
    // Without SDL events the move, the press and the release take a frame each.
    moveTo(x, y);
    m_input.setButton(0, true);
    frame();
    m_input.setButton(0, false);
    frame();
}

void PlaythroughDriver::rightClickAt(int x, int y) {
    moveTo(x, y);
    // Button 1 is the right button, as in the SDL button table below.
    m_input.setButton(1, true);
    frame();
    m_input.setButton(1, false);
    frame();
}

void PlaythroughDriver::holdAt(int x, int y, int frames) {
    moveTo(x, y);
    m_input.setButton(0, true);
    // The button is held for the given frames, then released on one more.
    for (int i = 0; i < frames; ++i) frame();
    m_input.setButton(0, false);
    frame();
}

// Turns changes in ScriptedInput's state into SDL events; m_sent* hold what was last sent, so only
// differences are pushed.
void PlaythroughDriver::pushInput() {
    if (!m_options.sdlInput) return;
    const int x = m_input.x(), y = m_input.y();
    uint32_t held = 0;
    static constexpr uint8_t kSdlButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    for (int b = 0; b < 3; ++b) {
        if (m_sentButtons[b]) held |= SDL_BUTTON(kSdlButtons[b]);
    }
    if (x != m_sentX || y != m_sentY) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // Motion carries the buttons as last sent, before this call's button changes.
        e.motion.state = held;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = x - m_sentX;
        e.motion.yrel = y - m_sentY;
        SDL_PushEvent(&e);
        m_sentX = x;
        m_sentY = y;
    }
    for (int b = 0; b < 3; ++b) {
        if (m_input.buttonDown(b) == m_sentButtons[b]) continue;
        m_sentButtons[b] = m_input.buttonDown(b);
        SDL_Event e{};
        e.type = m_sentButtons[b] ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = kSdlButtons[b];
        e.button.state = m_sentButtons[b] ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // The scan code of each key number, the first that maps to it.
    static const auto scancodes = [] {
        std::vector<int> table(256, -1);
        // Runs backwards, so the lowest scan code that maps to a key number is the one kept.
        for (int sc = SDL_NUM_SCANCODES - 1; sc >= 0; --sc) {
            const int dik = platform::dikFromScancode(sc);
            if (dik >= 0 && dik < 256) table[static_cast<std::size_t>(dik)] = sc;
        }
        return table;
    }();
    for (int k = 0; k < 256; ++k) {
        if (m_input.keyDown(k) == m_sentKeys[k]) continue;
        // Marked as sent even with no scan code, so the change is not tried again.
        m_sentKeys[k] = m_input.keyDown(k);
        if (scancodes[static_cast<std::size_t>(k)] < 0) continue;
        SDL_Event e{};
        e.type = m_sentKeys[k] ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = m_sentKeys[k] ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancodes[static_cast<std::size_t>(k)]);
        SDL_PushEvent(&e);
        // What the press types, through the system's text input, as a US keyboard types it.
        const bool shift = m_input.keyDown(kLeftShift);
        const char16_t typed = m_sentKeys[k] ? GUI::Server::KeyToChar(k, shift ? GUI::MOD_SHIFT : 0) : 0;
        // Only characters below 0x80 are sent, one byte in the zeroed text buffer.
        if (typed != 0 && typed < 0x80) {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            text.text.text[0] = static_cast<char>(typed);
            SDL_PushEvent(&text);
        }
    }
}

// ---- the keyboard ----

void PlaythroughDriver::pressKey(uint8_t key, bool shift) {
    // releaseAll lets go of shift too, so each key costs two frames.
    m_input.setKey(kLeftShift, shift);
    m_input.setKey(key, true);
    frame();
    m_input.releaseAll();
    frame();
}

::testing::AssertionResult PlaythroughDriver::typeText(std::u16string_view text) {
    for (char16_t c : text) {
        bool typed = false;
        // Keys 1 to 255 are tried in turn, unshifted before shifted, and the first that types the
        // character is pressed.
        for (int key = 1; key < 256 && !typed; ++key) {
            for (bool shift : {false, true}) {
                if (GUI::Server::KeyToChar(key, shift ? GUI::MOD_SHIFT : 0) == c) {
                    pressKey(static_cast<uint8_t>(key), shift);
                    typed = true;
                    break;
                }
            }
        }
        // Characters before the one that fails have already been typed.
        if (!typed) {
            return ::testing::AssertionFailure() << "no key types the character " << static_cast<unsigned>(c);
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- the shell ----

::testing::AssertionResult PlaythroughDriver::skipSplash(int maxFrames) {
    // Escape skips a skippable screen at its press; the others run out by themselves.
    for (int pressed = 0; shellState() == cMainShell::STATE_SPLASH && pressed < maxFrames / 2 && !m_ended; ++pressed) {
        pressKey(kEscape);
    }
    // With no frames allowed this only checks the state the presses left.
    return waitUntil("the splash screens over", [this] { return shellState() > cMainShell::STATE_SPLASH; }, 0);
}

cMainShell* PlaythroughDriver::shell() const {
    return m_game != nullptr ? m_game->getShell() : nullptr;
}

int32_t PlaythroughDriver::shellState() const {
    const cMainShell* s = shell();
    // With no game the state is none.
    return s != nullptr ? s->GetState() : cMainShell::STATE_NONE;
}

void PlaythroughDriver::addProbe(std::string name, std::function<std::string()> probe) {
    m_probes.emplace_back(std::move(name), std::move(probe));
}

std::string PlaythroughDriver::describe() const {
    std::string text;
    for (const auto& [name, probe] : m_probes) {
        if (!text.empty()) text += "; ";
        // Parts read as "name value", joined with "; ".
        text += name + " " + probe();
    }
    return text;
}

void PlaythroughDriver::observe() {
    if (m_game == nullptr || !m_observing) return;
    std::string description = describe();
    // The trace grows only when the description changes.
    if (description == m_lastDescription) return;
    m_trace.push_back("frame " + std::to_string(m_frame) + ": " + description);
    m_lastDescription = std::move(description);
}

std::string PlaythroughDriver::where() const {
    std::string text = "at frame " + std::to_string(m_frame) + (m_ended ? " (the program has ended)" : "") + ": " +
                       m_lastDescription + "\nlast changes:\n";
    // At most the last 8 changes are shown.
    const std::size_t from = m_trace.size() > 8 ? m_trace.size() - 8 : 0;
    for (std::size_t i = from; i < m_trace.size(); ++i) text += "  " + m_trace[i] + "\n";
    return text;
}

}  // namespace playthrough
