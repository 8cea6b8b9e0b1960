#pragma once

#include <cstdint>
#include <string>

#include "CInvestigation.h"
#include "Personages/CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/CRoomsManager.h"
#include "platform/pf_window.h"
#include "util/a_save_load.h"
#include "util/a_string_list.h"

class aImage;
class CDialogBase;
class CDialogOptions;
class CResLoader;
class CResManager;
class ProfilesManager;

// The game in play: chooses the investigation from "_investigations.list", starts a new game or
// continues the saved one, loads each investigation behind the loading screen, runs the in-game
// menu with options, help and save-and-exit, moves on to the next investigation and records the
// end of the game. The shell drives it and leaves the game when Update returns 6 (left through
// save and exit, or nothing playable) or 7 (the last investigation is finished).
//
// The saved game is one file per profile, version kSaveVersion: this object's record "<SpyMain>"
// (investigation name, zero-terminated; carried score and carried hints, 32 bits signed each)
// beside the investigation's records. A game is saved after save and exit, when the next
// investigation is entered and when the last one ends, never otherwise. A save that cannot be
// read or continued is kept beside the new one as its name + ".bad" (".bad2", ".bad3", ... when
// copies kept before take those names: none is replaced), and the player is told so, the copy
// named (the text kBadSaveText, or kUnknownCaseText for a save of an investigation the game data
// no longer lists), before the new game starts.
class CSpyMain : public SaveLoadEntity {
public:
    enum : int32_t {
        STATE_NONE = 0,
        STATE_READY = 1,
        STATE_LOAD = 2,
        STATE_LISTED = 3,
        STATE_PLAYING = 4,  // what the shell's doubles report while a game runs
        STATE_INTERFACE = 5,
        STATE_LEFT = 6,
        STATE_FINISHED = 7,
        STATE_CHOSEN = 8,
        STATE_LOADING = 9,
        STATE_START = 10,
        STATE_PLAY = 12,
        STATE_MENU = 13,
        STATE_OPTIONS = 14,
        STATE_HELP = 15,
        STATE_CONFIRM_EXIT = 16,
        // The save at save and exit failed: the player may leave without saving or go back.
        STATE_SAVE_FAILED = 17,
        // The saved game could not be read or continued: the message saying so is open, and the
        // new game starts when the player closes it.
        STATE_BAD_SAVE = 18,
    };
    // How the chosen investigation starts.
    enum : int32_t { START_NEW = 0, START_CONTINUE = 1, START_NEXT = 2 };

    static constexpr uint32_t kSaveVersion = 4170;
    static constexpr const char* kEndGame = "EndGame";
    static constexpr const char* kInvestigationsList = "gamedata:_Investigations/_investigations.list";
    // The game's text telling the player that the saved game could not be read and is kept.
    static constexpr const char* kBadSaveText = "save_unreadable";
    // The same for a saved game whose investigation the game data no longer has.
    static constexpr const char* kUnknownCaseText = "save_unknown_case";
    // A saved game that cannot be continued and could not be moved aside, because the copies kept
    // before take every name for one: the game cannot be saved until they are cleared. Its "%s" is
    // the saved games' folder, where they are.
    static constexpr const char* kNoRoomToKeepText = "save_copies_full";
    // The same when the move itself failed (a folder that cannot be written to, say).
    static constexpr const char* kSaveNotMovedText = "save_not_moved";

    CSpyMain();
    CSpyMain(const CSpyMain&) = delete;
    CSpyMain& operator=(const CSpyMain&) = delete;

    // ---- virtual operations, in slot order
    ~CSpyMain() override;
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    virtual void Init(CDialogOptions* options);
    // The common rooms and the investigations list; 1 when the list was loaded, else 0 (also outside
    // the state after Init).
    virtual int32_t LoadCommonRooms();
    virtual void InitInterface();
    virtual void PlaceCommonRooms();
    virtual void ContinuePlay();
    virtual void StartNewGame();
    virtual int32_t Update(float seconds);
    virtual void Render();
    virtual void CloseInvestigation();
    // Developer commands sent to the game window.
    virtual void OnDebugCommand(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Writes the saved game; false when the file was not written (logged, the old file kept).
    // Nothing is written, and true returned, when saving is disabled.
    bool SaveGame();
    // The program closes during play: the game is saved and left as save and leave does, in the
    // investigation's menu state, so that a continue goes on where the close came. A dialog or
    // fade open over play is ended first as its plain close ends it (the picked item kept, the
    // text taken as read); a phase no continue could resume from (the investigation's end, the
    // loading) keeps the last save. True when a save was written.
    bool SaveOnClose();
    bool StartNextInvestigation();
    bool SelectInvestigation(int32_t index);
    bool FindInvestigation(const std::string& name);
    int32_t GetInvestigationIndex() const;

    int32_t GetState() const { return m_state; }
    int32_t GetStartMode() const { return m_startMode; }
    const std::string& GetInvestigationName() const { return m_investigationName; }
    int32_t GetCarriedScore() const { return m_carriedScore; }
    int32_t GetCarriedHints() const { return m_carriedHints; }
    // Where the saved game of the current profile lives; the shell gives the profiles.
    void SetProfiles(ProfilesManager* profiles) { m_profiles = profiles; }
    std::string GetSaveFileName() const;
    // Where the last refused save was kept (a virtual path); empty when none was, or it could not
    // be moved.
    const std::string& GetKeptSave() const { return m_keptSave; }
    // A message of the game's own that names a file, kept aside or left where it is: the text's "%s"
    // is the file's name.
    // Nothing of a game stays open around it and it shows no personage; the shell shows it over
    // the menus too. Its state is the message's: it goes when the player closes it.
    void ShowKeptNotice(const char* textId, const std::string& keptPath);
    // The message of a notice, naming `name` (put in as it is) with no game around it.
    void ShowNotice(const char* textId, const std::u16string& name);

    CInvestigation& GetInvestigation() { return m_investigation; }
    CRoomsManager& GetRoomsManager() { return m_roomsManager; }
    CPersonagesManager& GetPersonagesManager() { return m_personagesManager; }
    CInGameInterface& GetInterface() { return m_interface; }
    aStringList& GetInvestigationsList() { return m_investigationsList; }
    SaveLoadSystem& GetSaveSystem() { return m_saveSystem; }

protected:
    // State 10: starts the chosen investigation by the start mode.
    void StartInvestigation();
    // Reads the investigation's records of the open saved game; false when the game cannot go on
    // from them.
    bool ContinueInvestigation();
    // A saved game that could not be read or continued is kept as its name + ".bad" (or the next
    // free ".bad<n>").
    void KeepBadSave(const std::string& path);
    // After KeepBadSave: the message saying so, naming the copy, is shown, and the new game waits
    // until it is closed. When no copy could be made, the message says that this game cannot be
    // saved, and why, naming the folder.
    void TellBadSave(const char* text = kBadSaveText);
    // After Entry: an investigation left with nothing to play goes back to the menu.
    bool LeaveWhenNothingToPlay();
    bool DisabledSaves() const;
    CDialogSpyGamePanel& Panel() { return m_interface.panel; }

    int32_t m_state = STATE_NONE;
    SaveLoadSystem m_saveSystem;
    int32_t m_startMode = START_NEW;
    CResManager* m_resManager = nullptr;
    CResLoader* m_resLoader = nullptr;
    CDialogBase* m_options = nullptr;
    aStringList m_investigationsList;
    CInvestigation m_investigation;
    CRoomsManager m_roomsManager;
    CPersonagesManager m_personagesManager;
    CInGameInterface m_interface;
    std::string m_investigationName;
    int32_t m_carriedScore = 0;
    int32_t m_carriedHints = 0;

    ProfilesManager* m_profiles = nullptr;
    // The path of the saved game open for a continue (empty when none).
    std::string m_loadingPath;
    // Where the refused save was kept (empty when none was); the message names it.
    std::string m_keptSave;
    // A refused save that could not be moved aside is still at the save's name: nothing is saved
    // over it in this game.
    bool m_refusedSaveInPlace = false;
    // ... because every name for a kept copy is taken.
    bool m_noNameToKeep = false;
    // The help screen, looked up when the help is opened.
    aImage* m_helpScreen = nullptr;
    bool m_helpMissLogged = false;
};
