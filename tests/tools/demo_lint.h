#pragma once

// The demo data's lint: checks that the data in a demo folder and the code that reads it agree.
// Each check runs on a given folder (the committed demo/ or a copy of it) and returns the
// problems it found, one readable line each, naming the file, the key and the value.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../gui/gui_test_support.h"
#include "Shell/CGameIni.h"
#include "Personages/CPersonagesManager.h"
#include "Investigation/CSpyEventsHost.h"
#include "Investigation/CSpyEventsManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/CRoomsManager.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "Shell/cMain.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_options_file.h"

namespace demolint {

using Problems = std::vector<std::string>;

// The source tree and the committed demo folder (each with a trailing '/').
std::string sourceFolder();
std::string committedDemo();
// A file's whole contents ("" when it cannot be read).
std::string readText(const std::string& path);

// The lines of a captured log in which a reader reports something it did not find or did not
// understand, less the tolerated lines named in demo_lint.cpp; each line starts with the label.
Problems missLines(const std::string& log, const std::string& label = "log");

// The format traps of every options-format file below the folder ("Game.ini", every ".ini" and
// ".ai", the splash settings, the credits, the tips) and of the picture lists: a value runs to
// ';' or the end of its line with its blanks, and lists split at commas and blanks.
// `filesScanned`, when given, receives how many files were read.
Problems formatTraps(const std::string& demo, int* filesScanned = nullptr);

// What the code reads by name from the shell's texts and settings: the keys of "Main.txt", every
// tip the tip events ask for (its text, its section with "TimesPerLevel" and "Quarter"), and the
// styles and labels the credits scene names.
Problems shellTexts(const std::string& demo);

// The quoted arguments of every call of `function` in a source file of the game.
std::set<std::string> literalArguments(const std::string& sourceFile, const std::string& function);
// The texts of the named constants ("kName", defined in the same file as `kName = "..."`) that are
// the argument of a call of `function` in a source file of the game.
std::set<std::string> constantArguments(const std::string& sourceFile, const std::string& function);
// The tips the tip events ask the tip manager for, read from their source.
std::set<std::string> tipsAskedFor();

// The whole program on a demo folder, as `main` runs it: user folders and the instance lock in a
// temporary folder, time on the test clock, the log captured; started up to the main menu.
class ShellRun {
public:
    explicit ShellRun(const std::string& demo);
    ~ShellRun();
    ShellRun(const ShellRun&) = delete;
    ShellRun& operator=(const ShellRun&) = delete;

    // One frame: the input server's update, then update and, while that gives 0, render.
    int frame();

    // Builds the in-game interface over the layout, draws a frame with the panel up, shows every
    // tip the tip events ask for, and plays the credits to their end; returns what went wrong and
    // every miss line of the whole run.
    Problems lookUpEverything();

    std::string log;
    Problems problems;  // of the start-up
    TempDir dir;
    UserFolders folders{dir.folder()};
    TestClock clock;
    cMain game;
    cMainShell* shell = nullptr;
    std::unique_ptr<CInGameInterface> ui;
};

// The investigation as far as the events ask: rooms and personages, no current room.
class Host : public CSpyEventsHost {
public:
    Host(CRoomsManager& rooms, CPersonagesManager& personages) : m_rooms(rooms), m_personages(personages) {}
    const std::string& GetInvestigationName() const override;
    uint32_t GetWorldVersion() const override { return 1; }
    const std::string& GetCurrentRoomName() const override { return m_room; }
    bool IsCloseUpOpen() const override { return false; }
    bool IsMessageVisible() const override { return false; }
    CPersonage* GetCurrentPersonage() const override;
    CPersonage* GetPersonage(const std::string& name) const override;
    bool HasItem(const CItemKey& key) const override;
    CSpyItem* GetItem(const CItemKey& key) const override;

private:
    CRoomsManager& m_rooms;
    CPersonagesManager& m_personages;
    std::string m_room;
};

// The engine over a demo folder: the log captured, no sound output, the files rooted at the folder
// with the roots the game declares, and graphics on a recording device.
class DemoEngine {
public:
    explicit DemoEngine(const std::string& demo);
    ~DemoEngine();
    DemoEngine(const DemoEngine&) = delete;
    DemoEngine& operator=(const DemoEngine&) = delete;

    std::string log;
    aApplication app;
    std::unique_ptr<aGraphServer> graphics;
};

// The engine and the game's managers over a demo folder; load() reads the investigation "Demo" as
// the game does: the shared lists, every room (with the two common rooms), the personages and
// their task scripts, and the events.
class InvestigationWorld : public DemoEngine {
public:
    explicit InvestigationWorld(const std::string& demo);
    ~InvestigationWorld();
    InvestigationWorld(const InvestigationWorld&) = delete;
    InvestigationWorld& operator=(const InvestigationWorld&) = delete;

    void load();
    const std::u16string* text(const std::string& id, const std::string& group) const;

    static const std::string kInvestigation;  // "Demo"
    static const std::string kFolder;         // its folder under "gamedata:"

    std::string root;
    Problems problems;  // of the loading itself (a room without a folder, a missing room)
    TempDir temp;
    guitest::ScriptedInput source;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<guitest::TestServer> gui;
    CGameIni gameIni;
    CPersonagesManager personages;
    CInGameInterface ui;
    CRoomsManager rooms;
    CSpyEventsManager events;
    Host host{rooms, personages};
    aOptionsFile settings;
    std::vector<std::string> roomNames;

private:
    void addRoom(const std::string& name, const std::string& investigation, const std::string& roomFolder);
};

// How much the reference check saw, so that a test can tell that it looked at the whole story.
struct ReferenceCounts {
    int doors = 0;         // doors and close-up entrances
    int eventClasses = 0;  // distinct event classes
    int scripts = 0;       // ".ai" files read
    int mapPlaces = 0;     // places of the map
};

// What the loaded investigation's files name resolves: rooms ("StartRoom", "InvDocketsRoom",
// "Location", "JumpRoomName", door targets), items ("WinItemsList", "VisibilityItems", task
// lines and their counted names), texts (events, ".ai" scripts, task lines, map balloons, room
// settings), pictures and sounds (events, cards, personages), and event names.
Problems investigationReferences(InvestigationWorld& world, ReferenceCounts* counts = nullptr);

// Every check above on one demo folder: the format traps, the shell's texts, the program's start
// with the in-game interface, tips and credits, and the investigation loaded and resolved.
Problems lintAll(const std::string& demo);

}  // namespace demolint
