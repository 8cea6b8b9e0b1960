#pragma once

// The puzzle test kit: a puzzle room played from files through the room slots, frame by frame.
//
// Guide
// - Files: writePuzzleRoom(name, roomIni, objects, itemsIni, roomExt, texts) writes the room's
//   "_Locations/Puzzles/<name>/" (room.ini, a 400 x 300 background), its language twin (objects.ini
//   and the room texts "room.txt", lines `id "text"`) and "Inv1/<name>/" (items_ext.ini,
//   room_ext.ini). objects: PlayTest::row / boxes; items: PlayTest::itemsIni. copyGalleryRoom(name)
//   copies a room of the committed demo into the same folders instead; sounds(name, {...}) adds
//   silent sounds to the room's own sound group.
// - Start: addPuzzle<Room>(name) makes the room as the investigation does (the room factory from
//   "Class", the hub's loading, AfterLoadInit, Reset, the room centred in the room area, Enter);
//   playPuzzle<Room>(name) does the same for a class the factory does not know (the kit's own
//   CKitPuzzle). Either binds the current personage kHero and the global pictures and sounds.
// - Play: frame(room, x, y, down, dt) (the test clock moves on by dt), click, drag, hold and until(room, predicate, limit) drive
//   the scripted mouse (screen pixels); restart(room) resets, places and enters again; motion of a frame goes through source.next.dx / dy. The
//   room's point p is at room.GetPos() + p (rooms are not scaled here): at(room, x, y).
// - Panel: panel() loads a game panel with "SolveBtnPanel" (holding "Solve") and "Hints" (holding
//   "HintsCount"); hint(room) takes one hint as the panel's button does, then ShowHint; solve(room)
//   runs Solve and hides "SolveBtnPanel" once the room cleared its solve switch, as the
//   investigation does after the player confirmed; with the room's solve switch off there is no
//   button to press and nothing runs.
// - Drawing: drawsAt(x, y, colour) counts the last Render's draws on the recording device (rec) at
//   that screen point in that colour.
// - Sounds: watch.add(name, sound) (e.g. room.GetSound(name)); every frame() samples them and
//   appends "start <name>", "stop <name>", "pause <name>" to watch.record.
// - Saves: expectSaveRoundTrip<Room>() saves the game, builds the room again from the same files,
//   loads, saves again, expects the same bytes and gives the rebuilt room (the old one is gone).
//   A damaged block: recordOf(room) gives the room's record (base record, then the room's block);
//   loadRecord(room, bytes) loads changed bytes into the room as the save system would.
// - Log: expectNoErrorLines(allowed) fails on the log's error lines (those of the playthroughs) and
//   on a refused block ("bad save block").
// - Fonts: addFont(name, chars): a font of 8 x 8 boxes for any of the characters.
// For what only the investigation does (picked items, the confirmed Solve, hint count, messages,
// inventory, events) use invtest::PuzzlePlayTest (Puzzles/puzzle_play_fixture.h).
//
// The rules a puzzle room follows are written atop Rooms/Kit/cPuzzleShared.h; the kit's tests
// (Puzzles/puzzle_kit_test.cpp) check them on CKitPuzzle (Puzzles/kit_puzzle.h).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../playthrough/playthrough_driver.h"
#include "Rooms/CRoomsManager.h"
#include "room_play_fixture.h"
#include "util/a_string.h"

namespace roomtest {

// Starts, stops and pauses of named sounds, found by sampling them once per frame.
struct SoundWatch {
    struct Watched {
        std::string name;
        aSound* sound = nullptr;
        bool playing = false;
        bool paused = false;
        int32_t channel = -1;
    };
    void add(const std::string& name, aSound* sound) {
        watched.push_back(Watched{name, sound, false, false, -1});
        if (sound != nullptr) {
            watched.back().playing = sound->isPlaying();
            watched.back().paused = sound->isPaused();
            watched.back().channel = sound->getChannel();
        }
    }
    void sample() {
        for (Watched& w : watched) {
            if (w.sound == nullptr) continue;
            const bool playing = w.sound->isPlaying(), paused = w.sound->isPaused();
            const int32_t channel = w.sound->getChannel();
            if (paused && !w.paused) {
                record.push_back("pause " + w.name);
            } else if (playing && !paused && (!w.playing || w.paused || channel != w.channel)) {
                record.push_back("start " + w.name);
            } else if (!playing && w.playing) {
                record.push_back("stop " + w.name);
            }
            w.playing = playing;
            w.paused = paused;
            w.channel = channel;
        }
    }
    std::vector<Watched> watched;
    std::vector<std::string> record;
};

class PuzzleTest : public PlayTest {
protected:
    // ---- files
    void writePuzzleRoom(const std::string& name, const std::string& roomIni, const std::string& objects,
                         const std::string& items, const std::string& roomExt = "", const std::string& texts = "") {
        const std::string d = root + "_Locations/Puzzles/" + name + "/";
        writeText(d + "room.ini", roomIni);
        picture(d + "Images/background.png", 400, 300);
        writeText(d + "Images/_images.list", "background.png 8888 8888\n");
        writeText(d + "items.ini", "");
        writeText(root + "lang/_Locations/Puzzles/" + name + "/objects.ini", objects);
        writeText(root + "lang/_Locations/Puzzles/" + name + "/room.txt", texts);
        writeText(root + "Inv1/" + name + "/items_ext.ini", items);
        writeText(root + "Inv1/" + name + "/room_ext.ini", roomExt);
        file_forgetDiskCache();
    }
    // Silent sounds in the room's own sound list.
    void sounds(const std::string& name, std::initializer_list<const char*> names) {
        soundList(root + "_Locations/Puzzles/" + name + "/Sounds/", names);
        file_forgetDiskCache();
    }
    // A room of the committed demo: its data folder, language twin and investigation folder.
    void copyGalleryRoom(const std::string& name) {
        namespace fs = std::filesystem;
        const fs::path demo = fs::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData";
        const auto copy = [](const fs::path& from, const fs::path& to) {
            ASSERT_TRUE(fs::is_directory(from)) << from;
            fs::create_directories(to);
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        };
        copy(demo / "_Locations" / "Puzzles" / name, fs::path(root) / "_Locations" / "Puzzles" / name);
        copy(demo / "Language" / "English" / "_Locations" / "Puzzles" / name,
             fs::path(root) / "lang" / "_Locations" / "Puzzles" / name);
        copy(demo / "_Investigations" / "Demo" / name, fs::path(root) / "Inv1" / name);
        file_forgetDiskCache();
    }

    // ---- start
    // Through the room factory, as an investigation adds its rooms.
    template <class Room = CRoomBase>
    Room& addPuzzle(const std::string& name) {
        m_build = [this, name]() -> CRoomBase* {
            if (!rooms.AddRoom(name, "Inv1", "gamedata:Inv1/" + name + "/")) return nullptr;
            loadAll();
            rooms.AfterLoadInitRoom(name, nullptr, nullptr);
            return rooms.GetRoom(name);
        };
        return start<Room>();
    }
    // A class outside the factory, made into the rooms manager as the factory would.
    template <class Room>
    Room& playPuzzle(const std::string& name) {
        m_build = [this, name]() -> CRoomBase* {
            auto made = std::make_shared<Room>();
            made->AttachToManager(&rooms, &personages, &ui);
            rooms.GetRooms()[name] = made;
            const std::string data = "gamedata:_Locations/Puzzles/" + name + "/";
            aOptionsFile ini((data + "room.ini").c_str());
            made->LoadResources(name, "Inv1", data, "gamedata:Inv1/" + name + "/",
                                "language:_Locations/Puzzles/" + name + "/", ini);
            loadAll();
            made->AfterLoadInit(nullptr, nullptr);
            return made.get();
        };
        return start<Room>();
    }
    // The room where CInvestigation::Reset puts it: centred in the room area right of x = 179.
    static void place(CRoomBase& room) {
        const auto centre = [](int area, int size) { return static_cast<int16_t>(static_cast<int16_t>(area - size) >> 1); };
        room.SetPos(aVector2{static_cast<float>(179 + centre(845, room.GetWidth())),
                             static_cast<float>(centre(768, room.GetHeight()))});
    }
    // Reset, placed, entered: what the investigation does at a new start (Reset puts the room at 0, 0).
    static void restart(CRoomBase& room) {
        room.Reset();
        place(room);
        room.Enter(nullptr);
    }
    // The screen point of the room point.
    static std::pair<int, int> at(const CRoomBase& room, float x, float y) {
        const aVector2 p = room.GetPos();
        return {static_cast<int>(p.x + x), static_cast<int>(p.y + y)};
    }

    // ---- play
    // The test clock moves on by dt first, so that sounds end as they would in the game.
    int32_t frame(CRoomBase& room, int x, int y, bool down = false, float dt = 0.04f, bool frozen = false) {
        clock.advanceMs(static_cast<double>(dt) * 1000.0);
        const int32_t state = PlayTest::frame(room, x, y, down, dt, frozen);
        watch.sample();
        return state;
    }
    int32_t click(CRoomBase& room, int x, int y) {
        const int32_t state = frame(room, x, y, true);
        frame(room, x, y, false, 0.0f);
        return state;
    }
    // Pressed at `from`, moved in `steps` frames to `to` with the button held, released there.
    void drag(CRoomBase& room, std::pair<int, int> from, std::pair<int, int> to, int steps = 4) {
        frame(room, from.first, from.second, true);
        for (int i = 1; i <= steps; ++i) {
            frame(room, from.first + (to.first - from.first) * i / steps, from.second + (to.second - from.second) * i / steps,
                  true);
        }
        frame(room, to.first, to.second, false);
    }
    // The button held at the point for `frames` frames of dt.
    void hold(CRoomBase& room, int x, int y, int frames, float dt = 0.04f) {
        for (int i = 0; i < frames; ++i) frame(room, x, y, true, dt);
    }
    // Frames with the mouse resting at (0, 0) until the predicate holds; false after `limit`.
    template <class Pred>
    bool until(CRoomBase& room, Pred predicate, int limit = 500, float dt = 0.04f) {
        for (int i = 0; i < limit; ++i) {
            if (predicate()) return true;
            frame(room, 0, 0, false, dt);
        }
        return predicate();
    }

    // ---- the panel
    void panel() {
        gui->load("widget GamePanel\n{\n  AreaRect 0 700 1024 68\n"
                  "  widget SolveBtnPanel\n  {\n    AreaRect 100 0 40 20\n"
                  "    widget Solve\n    {\n      AreaRect 0 0 40 20\n    }\n  }\n"
                  "  widget Hints\n  {\n    AreaRect 150 0 40 20\n"
                  "    widget HintsCount\n    {\n      AreaRect 0 0 40 20\n    }\n  }\n}\n",
                  "puzzle_panel.agui");
        ui.panel.AttachWindow(gui->GetRoot());
        ASSERT_NE(ui.panel.pSolveBtnPanel, nullptr);
        ASSERT_NE(ui.panel.pHintsCount, nullptr);
    }
    bool solveShown() const { return ui.panel.pSolveBtnPanel != nullptr && ui.panel.pSolveBtnPanel->IsVisible(); }
    // The panel's hint button: one hint taken, then the room's ShowHint.
    void hint(CRoomBase& room) {
        ui.panel.SetHintsCount(ui.panel.GetHintsCount() - 1);
        room.ShowHint();
    }
    // The confirmed Solve as the investigation runs it. The panel offers the button only while the
    // room's solve switch is on: with the switch off nothing is pressed and false comes back.
    bool solve(CRoomBase& room) {
        if (!room.GetPropertys().canSolve) return false;
        room.Solve();
        if (!room.GetPropertys().canSolve && ui.panel.pSolveBtnPanel != nullptr) ui.panel.pSolveBtnPanel->SetVisible(false);
        return true;
    }

    // ---- fonts: 8 x 8 boxes for the characters
    void addFont(const std::string& name, const std::u16string& chars) {
        const int n = static_cast<int>(chars.size());
        writeBytes(root + "fonts/" + name + ".png", fixtures::pngRGBA(box(8 * n, 8, 0, 0, 8 * n, 8)));
        std::string ini = "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = " + name + ".png\nCharSpacing = 0\n[Charlist]\n";
        for (int i = 0; i < n; ++i) {
            ini += string_format("%x = %d 0 8 8 0 0\n", static_cast<unsigned>(chars[static_cast<size_t>(i)]), 8 * i);
        }
        writeText(root + "fonts/" + name + ".ini", ini);
        file_forgetDiskCache();
        gui->load("fontlist\n{\n  " + name + " gamedata:fonts/" + name + ".ini\n}\n", (name + "_fonts.agui").c_str());
    }

    // ---- drawing
    // How many draws of the last Render on the recording device were at the screen point in the
    // colour.
    int drawsAt(float x, float y, uint32_t colour) const {
        char where[64];
        std::snprintf(where, sizeof where, " at %g,%g ", static_cast<double>(x), static_cast<double>(y));
        char c[16];
        std::snprintf(c, sizeof c, " %08x ", colour);
        int n = 0;
        for (const std::string& line : rec->lines({"draw"})) {
            if (line.find(where) != std::string::npos && line.find(c) != std::string::npos) ++n;
        }
        return n;
    }

    // ---- saves
    // `rooms`: as rebuild's `first`, the other rooms the room finds at its load.
    template <class Room = CRoomBase>
    Room& expectSaveRoundTrip(const std::function<void()>& rooms = [] {}) {
        const std::vector<uint8_t> first = saveGame();
        Room& rebuilt = rebuild<Room>(rooms);
        EXPECT_TRUE(loadGame(first)) << log;
        EXPECT_EQ(saveGame(), first) << "a loaded game saves the same bytes";
        return rebuilt;
    }
    // The room built again from its files, reset and placed (not entered), the old one gone.
    template <class Room = CRoomBase>
    Room& rebuild() {
        return rebuild<Room>([] {});
    }
    // As rebuild, `first` making the rooms the room finds at its load (as the game loads every room
    // of the investigation before it initialises one) after the old ones went.
    template <class Room = CRoomBase>
    Room& rebuild(const std::function<void()>& first) {
        rooms.ClearRooms();
        first();
        CRoomBase* made = m_build();
        EXPECT_NE(made, nullptr) << log;
        made->Reset();
        place(*made);
        return dynamic_cast<Room&>(*made);
    }

    // The room's record as the save system writes it, and a record loaded into the room; true when
    // the record's reader stayed good.
    static std::vector<uint8_t> recordOf(CRoomBase& room) {
        SaveLoadSystem system;
        aPayloadWriter out;
        room.SaveSelf(system, out);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    }
    static bool loadRecord(CRoomBase& room, const std::vector<uint8_t>& bytes) {
        SaveLoadSystem system;
        aPayloadReader in(bytes.data(), bytes.size());
        room.LoadSelf(system, in);
        return in.ok();
    }

    // ---- the log
    void expectNoErrorLines(std::initializer_list<const char*> allowed = {}) {
        EXPECT_EQ(playthrough::errorLines(log, allowed), std::vector<std::string>{});
        EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    }

    SoundWatch watch;

private:
    template <class Room>
    Room& start() {
        globals();
        if (personages.GetCurrentPersonage() == nullptr) game.personage(kHero, true);
        CRoomBase* made = m_build();
        EXPECT_NE(made, nullptr) << log;
        made->Reset();
        place(*made);
        made->Enter(nullptr);
        return dynamic_cast<Room&>(*made);
    }

    std::function<CRoomBase*()> m_build;
};

}  // namespace roomtest
