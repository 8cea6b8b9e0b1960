/*
 * Runs the spy game's top level as a state machine. Init, LoadCommonRooms, InitInterface and
 * PlaceCommonRooms must run in that order, each gated on the state the previous one leaves.
 * StartNewGame, ContinuePlay and StartNextInvestigation choose an investigation and set
 * STATE_CHOSEN; Update then loads it, starts it in the chosen mode and runs play, the in-game
 * menu, options, help and exit dialogs, while Render draws whatever the current state shows. The
 * save file holds this object's block (investigation name, carried score and hints) followed by
 * the investigation's block. A save that cannot be continued is moved aside or, failing that, kept
 * from being overwritten, and the player is told before a new game starts.
 */
#include "CSpyMain.h"

#include "Shell/CDialogOptions.h"
#include "Shell/CGameIni.h"
#include "Shell/CResLoader.h"
#include "Shell/ProfilesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "sound/a_music_manager.h"
#include "util/a_file.h"
#include "util/a_kept_copy.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace {

// The two shared rooms, loaded from a fixed folder each before any investigation.
const char* const kCommonRooms[] = {CInvestigation::kGlobalMapName, CInvestigation::kInvCardsName};

// Example: name "X" gives "gamedata:_Locations/Global/X/".
std::string commonRoomFolder(const char* name) {
    return std::string("gamedata:_Locations/Global/") + name + "/";
}

int32_t screenWidth() {
    const aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    // 1024 stands in when there is no application or graphics server.
    return gs != nullptr ? gs->getWidth() : 1024;
}

}  // namespace

CSpyMain::CSpyMain() : SaveLoadEntity("<SpyMain>") {}

CSpyMain::~CSpyMain() {
    // The destructor unloads the investigation and rooms through CloseInvestigation.
    CloseInvestigation();
}

// ---------------------------------------------------------------------------------------------
// Saved block

aPayloadWriter& CSpyMain::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    (void)system;
    // Name, score and hints; LoadSelf reads them back in the same order.
    out.writeString(m_investigationName);
    out.writeInt(m_carriedScore);
    out.writeInt(m_carriedHints);
    return out;
}

aPayloadReader& CSpyMain::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    (void)system;
    std::string name = in.readString();
    const int32_t score = in.readInt();
    const int32_t hints = in.readInt();
    // Applied only when all three were read, so a short block leaves the current values.
    if (in.ok()) {
        m_investigationName = std::move(name);
        m_carriedScore = score;
        m_carriedHints = hints;
    }
    return in;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void CSpyMain::Init(CDialogOptions* options) {
    // Runs once; any later call is ignored.
    if (m_state != STATE_NONE) return;
    m_resManager = CResManager::getSingletonPtr();
    m_resLoader = CResLoader::getSingletonPtr();
    m_options = options;
    // The rooms manager gets the personages and interface before the investigation is created over
    // the same three objects.
    m_roomsManager.SetOwners(&m_personagesManager, &m_interface);
    m_investigation.Create(&m_interface, &m_roomsManager, &m_personagesManager);
    m_state = STATE_READY;
}

// Returns 1 when the investigations list was found and 0 otherwise, but moves to STATE_LISTED
// either way; a shared room whose folder is missing is skipped.
int32_t CSpyMain::LoadCommonRooms() {
    if (m_state != STATE_READY) return 0;
    for (const char* name : kCommonRooms) {
        const std::string folder = commonRoomFolder(name);
        if (file_dirExists(folder.c_str())) m_roomsManager.AddRoom(name, "", folder);
    }
    m_investigationsList.Clear();
    const bool listed = file_exists(kInvestigationsList);
    if (listed) {
        m_investigationsList.LoadFile(kInvestigationsList);
    } else {
        log_printf("CSpyMain::LoadCommonRooms(). The game data has no investigations list '%s'", kInvestigationsList);
    }
    m_state = STATE_LISTED;
    return listed ? 1 : 0;
}

void CSpyMain::InitInterface() {
    if (m_state != STATE_LISTED) return;
    // Returns without changing state while resources are still loading, so a later call tries
    // again.
    if (m_resManager != nullptr && !m_resManager->IsDone()) return;
    // Without the in-game layout there is nothing to play in; its dialogs stay uninitialised.
    GUI::Server* gui = GUI::Server::getSingletonPtr();
    if (gui != nullptr && gui->GetRoot()->FindChild("SpyGameInterface", true) != nullptr) {
        m_interface.Init();
    } else {
        log_puts("CSpyMain::InitInterface(). The game data has no in-game layout 'SpyGameInterface'");
    }
    for (const char* name : kCommonRooms) {
        // Shared rooms are initialised only after the interface step, and only those that were
        // loaded.
        if (m_roomsManager.HasRoom(name)) m_roomsManager.AfterLoadInitRoom(name, nullptr, nullptr);
    }
    m_state = STATE_INTERFACE;
}

void CSpyMain::PlaceCommonRooms() {
    // Works from STATE_INTERFACE or any later state. Each shared room is reset and placed
    // kRoomAreaWidth in from the screen's right edge.
    if (m_state == STATE_NONE || m_state == STATE_READY || m_state == STATE_LISTED) return;
    for (const char* name : kCommonRooms) {
        if (!m_roomsManager.HasRoom(name)) continue;
        CRoomBase* room = m_roomsManager.GetRoom(name);
        room->Reset();
        room->SetPos(aVector2{static_cast<float>(screenWidth() - CInvestigation::kRoomAreaWidth), 0.0f});
    }
    // STATE_LEFT is the state from which StartNewGame and ContinuePlay accept a call.
    m_state = STATE_LEFT;
}

// ---------------------------------------------------------------------------------------------
// Choosing the investigation

bool CSpyMain::DisabledSaves() const {
    const CGameIni* ini = CGameIni::getSingletonPtr();
    // Saves are off only when the ini exists and says so.
    return ini != nullptr && ini->disableSaves;
}

std::string CSpyMain::GetSaveFileName() const {
    // Without a profiles manager, a default one gives the name.
    if (m_profiles != nullptr) return m_profiles->GetSaveFileName(g_currentPlayer);
    ProfilesManager defaults;
    return defaults.GetSaveFileName(g_currentPlayer);
}

void CSpyMain::StartNewGame() {
    // Accepted only from STATE_LEFT or STATE_FINISHED.
    if (m_state != STATE_LEFT && m_state != STATE_FINISHED) return;
    m_investigationsList.First();
    if (m_investigationsList.IsEnd()) {
        // Nothing to start: the shell shows its menu again.
        log_printf("CSpyMain::StartNewGame(). No investigation in '%s'!", kInvestigationsList);
        m_state = STATE_LEFT;
        return;
    }
    // A new game always starts at the first listed investigation, with score and hints zeroed
    // below.
    m_investigationName = m_investigationsList.GetLine();
    m_startMode = START_NEW;
    Panel().SetScore(0);
    Panel().SetHintsCount(0);
    m_state = STATE_CHOSEN;
}

void CSpyMain::ContinuePlay() {
    if (m_state != STATE_LEFT && m_state != STATE_FINISHED) return;
    // Everything left from an earlier refused save is cleared before this attempt.
    m_loadingPath.clear();
    m_keptSave.clear();
    m_refusedSaveInPlace = false;
    m_noNameToKeep = false;
    if (!DisabledSaves()) {
        const std::string path = GetSaveFileName();
        if (file_exists(path.c_str()) || file_entryOnDisk(path.c_str()) != DiskEntry::None) {
            // Only this object's block is read here; on success the load stays open so
            // ContinueInvestigation can read the investigation's block and close it.
            const bool read = m_saveSystem.BeginLoad(path.c_str(), static_cast<int32_t>(kSaveVersion)) &&
                              m_saveSystem.LoadEntity(this);
            if (!read) {
                KeepBadSave(path);
                TellBadSave();
                return;
            }
            // kEndGame marks a finished run, so it falls through to a new game.
            if (m_investigationName != kEndGame) {
                if (FindInvestigation(m_investigationName)) {
                    m_loadingPath = path;
                    m_startMode = START_CONTINUE;
                    m_state = STATE_CHOSEN;
                    return;  // the investigation's records are read when it starts
                }
                // A data update that renamed or dropped the investigation: the save is kept and the
                // player told, as for a save that cannot be read, before the new game starts. Data
                // with nothing to start leaves the save as it is (no new game replaces it).
                log_printf("CSpyMain::ContinuePlay(). Investigation '%s' not found!", m_investigationName.c_str());
                if (!m_investigationsList.lines().empty()) {
                    KeepBadSave(path);
                    TellBadSave(kUnknownCaseText);
                    return;
                }
            }
            // The load is closed before a new game starts.
            m_saveSystem.End();
        }
    }
    StartNewGame();
}

void CSpyMain::KeepBadSave(const std::string& path) {
    // The load is closed before the file is moved.
    m_saveSystem.End();
    // A copy kept from an earlier refusal stays as it is: this one takes the next free name.
    m_keptSave = file_keepAside(path);
    if (!m_keptSave.empty()) {
        log_printf("CSpyMain: the saved game could not be continued and is kept as \"%s\"",
                   file_resolvePath(m_keptSave.c_str()).c_str());
    } else {
        // Still where it was: the new game is not saved over it.
        m_refusedSaveInPlace = file_entryOnDisk(path.c_str()) != DiskEntry::None || file_exists(path.c_str());
        // Records whether every name for a kept copy is taken, which picks the message TellBadSave
        // shows.
        m_noNameToKeep = file_nextKeptCopy(path).empty();
        log_printf("CSpyMain: the saved game \"%s\" could not be continued nor kept%s%s", path.c_str(),
                   m_noNameToKeep ? " (every name to keep it as is taken)" : "",
                   m_refusedSaveInPlace ? "; the game is not saved over it" : "");
    }
}

void CSpyMain::ShowNotice(const char* textId, const std::u16string& name) {
    // Nothing of a game stays open around the message; it shows no personage, as no game is
    // played.
    m_interface.HideAll();
    CDialogMessage& message = m_interface.message;
    message.SetPersonageIcon(std::string());
    message.ShowTextNaming(textId, std::string(), name);
}

void CSpyMain::ShowKeptNotice(const char* textId, const std::string& keptPath) {
    ShowNotice(textId, string_utf8ToWide(file_getName(keptPath.c_str())));
}

void CSpyMain::TellBadSave(const char* text) {
    // The copy's path stays in m_keptSave only when the move worked.
    if (m_keptSave.empty()) {
        // No copy made: the save is still at its name, and this game is not saved over it. The
        // message names the folder where the player can set that right.
        const std::string save = file_resolvePath(GetSaveFileName().c_str());
        const std::size_t slash = save.rfind('/');
        // Example: "/games/save.dat" gives "/games"; a path with no slash, or only a leading one,
        // is shown whole.
        const std::string folder = slash == std::string::npos || slash == 0 ? save : save.substr(0, slash);
        ShowNotice(m_noNameToKeep ? kNoRoomToKeepText : kSaveNotMovedText, string_utf8ToWide(folder));
    } else {
        ShowKeptNotice(text, m_keptSave);
    }
    // Update waits in STATE_BAD_SAVE until the message closes, then starts a new game.
    m_state = STATE_BAD_SAVE;
}

// Moves the list cursor to index; a negative or too-large index rewinds the cursor and returns
// false. Example: 3 lines and index 3 reach the end, so false.
bool CSpyMain::SelectInvestigation(int32_t index) {
    m_investigationsList.First();
    for (int32_t i = 0; i < index && !m_investigationsList.IsEnd(); ++i) m_investigationsList.Next();
    if (index >= 0 && !m_investigationsList.IsEnd()) return true;
    m_investigationsList.First();
    return false;
}

bool CSpyMain::FindInvestigation(const std::string& name) {
    // On a match the cursor is left on that line for GetLine.
    for (m_investigationsList.First(); !m_investigationsList.IsEnd(); m_investigationsList.Next()) {
        if (m_investigationsList.GetLine() == name) return true;
    }
    m_investigationsList.First();
    return false;
}

// The list position of the current name, or -1; callers add 1, so an unlisted name yields 0, the
// first investigation.
int32_t CSpyMain::GetInvestigationIndex() const {
    const std::vector<std::string>& lines = m_investigationsList.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == m_investigationName) return static_cast<int32_t>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Saving and moving on

bool CSpyMain::SaveGame() {
    // Disabled saves count as success, so callers go on as if saved.
    if (DisabledSaves()) return true;
    const std::string path = GetSaveFileName();
    // While a refused save sits at this name, no save is written.
    if (m_refusedSaveInPlace) {
        log_printf("CSpyMain::SaveGame(). \"%s\" holds a refused save that could not be kept aside: not saved over it",
                   path.c_str());
        return false;
    }
    m_saveSystem.BeginSave(path.c_str(), kSaveVersion);
    // This block first, then the investigation's, the order ContinuePlay and ContinueInvestigation
    // read them in.
    m_saveSystem.SaveEntity(this);
    m_saveSystem.SaveEntity(&m_investigation);
    // Only End's result tells whether the file was written.
    if (!m_saveSystem.End()) {
        log_printf("CSpyMain::SaveGame(). Save \"%s\" failed!", path.c_str());
        return false;
    }
    return true;
}

bool CSpyMain::SaveOnClose() {
    if (DisabledSaves() || m_refusedSaveInPlace) return false;
    const bool inMenu = m_state == STATE_MENU || m_state == STATE_OPTIONS || m_state == STATE_HELP ||
                        m_state == STATE_CONFIRM_EXIT || m_state == STATE_SAVE_FAILED;
    // Outside play and the menu states nothing is saved.
    if (!inMenu && m_state != STATE_PLAY) return false;
    // A dialog or fade open over play is ended as its plain close ends it, so that the save
    // holds what the player has done and a continue goes on in play.
    const uint32_t before = m_investigation.GetState();
    if (m_state == STATE_PLAY && before != CInvestigation::STATE_MENU && m_investigation.EndPhaseForClose() &&
        m_investigation.GetState() != before) {
        log_printf("CSpyMain: closed in state %u of the investigation, ended as its dialog's close ends it", before);
    }
    // True only when this call put the menu up, so a failed save can put play back.
    const bool opened = m_state == STATE_PLAY && m_investigation.GetState() != CInvestigation::STATE_MENU;
    if (opened) m_investigation.OpenMenu();
    // Saves only with the investigation in its menu state, one of the states ContinueInvestigation
    // accepts.
    if (m_investigation.GetState() != CInvestigation::STATE_MENU) {
        log_printf("CSpyMain: closed in state %u of the investigation, the last save is kept",
                   m_investigation.GetState());
        return false;
    }
    if (!SaveGame()) {
        if (opened) m_investigation.ResumeFromMenu();
        return false;
    }
    log_puts("CSpyMain: the game was saved as the program closed");
    m_investigation.Stop();
    m_interface.HideAll();
    m_state = STATE_LEFT;
    return true;
}

bool CSpyMain::StartNextInvestigation() {
    m_interface.tips.OnLevelChange();
    // Example: on the second listed investigation (index 1), index 2 is selected; with only two
    // lines this fails and the game ends.
    if (SelectInvestigation(GetInvestigationIndex() + 1)) {
        m_investigationName = m_investigationsList.GetLine();
        m_startMode = START_NEXT;
        m_state = STATE_CHOSEN;
        return true;
    }
    m_interface.HideAll();
    // Saving kEndGame makes a later continue start a new game.
    m_investigationName = kEndGame;
    SaveGame();
    m_state = STATE_FINISHED;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Starting the investigation

bool CSpyMain::ContinueInvestigation() {
    // Counting refusals around this one load tells whether the investigation's block refused
    // anything.
    const uint32_t refusedBefore = m_saveSystem.GetRefusedCount();
    const bool found = m_saveSystem.LoadEntity(&m_investigation);
    const bool refused = m_saveSystem.GetRefusedCount() != refusedBefore;
    // Closes the load ContinuePlay left open.
    m_saveSystem.End();
    const uint32_t state = m_investigation.GetState();
    // The menu returns to the state it was opened from, which must be one of play.
    const uint32_t back = m_investigation.GetRememberedState();
    const bool playable = back == CInvestigation::STATE_PLAY || back == CInvestigation::STATE_INV_DOCKETS ||
                          back == CInvestigation::STATE_INV_CARDS || back == CInvestigation::STATE_GLOBAL_MAP;
    // Accepted states are RESET, which is entered afresh, or MENU opened from a play state;
    // anything else counts as a save that cannot be continued.
    if (!found || refused || m_investigation.HasLoadHole() ||
        (state != CInvestigation::STATE_RESET && !(state == CInvestigation::STATE_MENU && playable))) {
        log_printf("CSpyMain::ContinuePlay(). Saved investigation '%s' cannot be continued (state %u)!",
                   m_investigationName.c_str(), state);
        return false;
    }
    if (state == CInvestigation::STATE_RESET) {
        m_investigation.Entry();
    } else {
        m_investigation.ResumeFromMenu();
        // The menu's title music may still play: back to the investigation's own.
        aMusicManager* music = m_resManager != nullptr ? m_resManager->GetMusicManager() : nullptr;
        if (music != nullptr) {
            // Switches to the investigation's own track at the player's music volume.
            music->ChangeMusic(m_investigation.GetMusic(), g_currentPlayer.musicVolume, true, true, "");
        }
    }
    return true;
}

bool CSpyMain::LeaveWhenNothingToPlay() {
    // RESET after Entry means nothing started, so play goes back to STATE_LEFT.
    if (m_investigation.GetState() != CInvestigation::STATE_RESET) return false;
    log_printf("CSpyMain: investigation '%s' has nothing to play, back to the menu", m_investigationName.c_str());
    m_investigation.Stop();
    m_interface.HideAll();
    m_state = STATE_LEFT;
    return true;
}

void CSpyMain::StartInvestigation() {
    // The panel shows the 1-based position in the list.
    Panel().SetInvestigationNumber(GetInvestigationIndex() + 1);
    m_state = STATE_PLAY;
    switch (m_startMode) {
        case START_CONTINUE: {
            m_investigation.Reset(false);
            // The path is copied before clearing, because KeepBadSave needs it if the continue
            // fails.
            const std::string path = m_loadingPath;
            m_loadingPath.clear();
            if (!ContinueInvestigation()) {
                KeepBadSave(path);
                // A fresh start of the same investigation, as a new game makes it, once the player
                // has read why.
                m_investigation.Unload();
                TellBadSave();
                return;
            }
            LeaveWhenNothingToPlay();
            break;
        }
        case START_NEXT:
            // Score and hints carry into the next investigation; the save is written after the
            // reset and before Entry, so a continue finds it in RESET and enters it afresh with
            // them.
            m_carriedScore = Panel().GetScore();
            m_carriedHints = Panel().GetHintsCount();
            m_investigation.Reset(true);
            SaveGame();
            m_investigation.Entry();
            LeaveWhenNothingToPlay();
            break;
        default:
            // A new game carries nothing.
            m_carriedScore = 0;
            m_carriedHints = 0;
            m_investigation.Reset(false);
            m_investigation.Entry();
            LeaveWhenNothingToPlay();
            break;
    }
    // The loading screen is hidden once play starts; the failed-continue path returns before this.
    if (m_resLoader != nullptr && m_resLoader->GetScreen() != nullptr) m_resLoader->GetScreen()->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------
// The frame

int32_t CSpyMain::Update(float seconds) {
    switch (m_state) {
        case STATE_CHOSEN:
            // The same investigation already loaded skips loading.
            if (m_investigation.GetInvestigationName() == m_investigationName) {
                m_state = STATE_START;
            } else {
                // The loading screen gets the 1-based number.
                if (m_resLoader != nullptr) m_resLoader->ShowScreen(GetInvestigationIndex() + 1);
                m_state = STATE_LOAD;
            }
            break;
        case STATE_LOAD:
            // Pending resource tasks are dropped before the new investigation queues its own.
            if (m_resManager != nullptr) m_resManager->ClearTasks();
            m_investigation.Load(CInvestigation::kRoot, m_investigationName);
            if (m_resLoader != nullptr) m_resLoader->StartLoading();
            m_state = STATE_LOADING;
            break;
        case STATE_LOADING:
            // Init runs only once the loader reports it has finished.
            if (m_resLoader != nullptr && m_resLoader->Update(seconds) == CResLoader::STATE_FINISHED) {
                m_investigation.Init();
                m_state = STATE_START;
            }
            break;
        case STATE_START:
            StartInvestigation();
            break;
        case STATE_PLAY: {
            const uint32_t result = m_investigation.Update(seconds);
            // A finished investigation moves on to the next; a menu request hands control to
            // STATE_MENU.
            if (result == CInvestigation::STATE_FINISHED) {
                StartNextInvestigation();
            } else if (result == CInvestigation::STATE_MENU) {
                m_state = STATE_MENU;
            }
            break;
        }
        case STATE_MENU: {
            CDialogInGameMenu& menu = m_interface.inGameMenu;
            // Shown on the first frame of the state; the investigation keeps updating behind it.
            if (!menu.IsVisible()) menu.Show();
            m_interface.Update(seconds);
            m_investigation.Update(seconds);
            switch (menu.GetState()) {
                case CDialogInGameMenu::RESULT_RESUME:
                    menu.Hide();
                    m_investigation.ResumeFromMenu();
                    m_state = STATE_PLAY;
                    break;
                case CDialogInGameMenu::RESULT_OPTIONS:
                    menu.Hide();
                    m_state = STATE_OPTIONS;
                    break;
                case CDialogInGameMenu::RESULT_EXIT:
                    menu.Hide();
                    m_state = STATE_CONFIRM_EXIT;
                    break;
                case CDialogInGameMenu::RESULT_HELP:
                    menu.Hide();
                    m_helpScreen = nullptr;
                    // The help image is looked up on each visit; its absence is logged only once.
                    if (m_resManager != nullptr && m_resManager->GetImageManager()->HasImage("Help_screen", "")) {
                        m_helpScreen = m_resManager->GetImageManager()->GetImage("Help_screen", "");
                    } else if (!m_helpMissLogged) {
                        m_helpMissLogged = true;
                        log_puts("CSpyMain: image 'Help_screen' not found, the help screen stays empty");
                    }
                    m_state = STATE_HELP;
                    break;
                default:
                    break;
            }
            break;
        }
        case STATE_OPTIONS:
            if (m_options != nullptr) {
                if (!m_options->IsVisible()) m_options->Show();
                m_interface.Update(seconds);
                const int32_t result = m_options->GetState();
                if (result == CDialogOptions::RESULT_CANCEL || result == CDialogOptions::RESULT_APPLY) {
                    m_options->Hide();
                    m_state = STATE_MENU;
                }
            } else {
                // Without an options dialog, control goes straight back to the menu.
                m_state = STATE_MENU;
            }
            break;
        case STATE_HELP: {
            const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
            // Releasing button 0 leaves the help screen.
            if (input != nullptr && input->getButtonState(0) == A_INPUT_RELEASED) m_state = STATE_MENU;
            break;
        }
        case STATE_CONFIRM_EXIT: {
            CDialogConfirmSaveExit& confirm = m_interface.confirmSaveExit;
            if (!confirm.IsVisible()) confirm.Show();
            m_interface.Update(seconds);
            const int32_t result = confirm.GetState();
            if (result == CDialogConfirmSaveExit::RESULT_YES) {
                if (SaveGame()) {
                    m_investigation.Stop();
                    m_interface.HideAll();
                    m_state = STATE_LEFT;
                } else {
                    // The player may leave without saving, or stay in the game and try again.
                    confirm.Hide();
                    m_interface.yesNo.CenterIn(nullptr);
                    m_interface.yesNo.Ask("save_failed", "");
                    m_state = STATE_SAVE_FAILED;
                }
            } else if (result == CDialogConfirmSaveExit::RESULT_NO) {
                confirm.Hide();
                m_state = STATE_MENU;
            }
            break;
        }
        case STATE_BAD_SAVE:
            m_interface.Update(seconds);
            if (!m_interface.message.IsVisible()) {
                // Set to LEFT first, since StartNewGame accepts only STATE_LEFT or STATE_FINISHED.
                m_state = STATE_LEFT;
                StartNewGame();
            }
            break;
        case STATE_SAVE_FAILED: {
            CDialogYesNo& question = m_interface.yesNo;
            m_interface.Update(seconds);
            const int32_t result = question.GetState();
            if (result == CDialogYesNo::RESULT_YES) {
                log_printf("CSpyMain: investigation '%s' left without saving", m_investigationName.c_str());
                m_investigation.Stop();
                m_interface.HideAll();
                m_state = STATE_LEFT;
            } else if (result == CDialogYesNo::RESULT_NO || !question.IsVisible()) {
                question.Hide();
                m_state = STATE_MENU;
            }
            break;
        }
        default:
            break;
    }
    // The state is returned so the caller can see where the game stands.
    return m_state;
}

void CSpyMain::Render() {
    // Loading states draw the loader, play and its dialogs draw the investigation, and the
    // bad-save notice draws only the interface.
    switch (m_state) {
        case STATE_LOAD:
        case STATE_LOADING:
        case STATE_START:
            if (m_resLoader != nullptr) m_resLoader->Render();
            break;
        case STATE_PLAY:
        case STATE_MENU:
        case STATE_OPTIONS:
        case STATE_CONFIRM_EXIT:
        case STATE_SAVE_FAILED:
            m_investigation.Render();
            break;
        case STATE_HELP:
            if (m_helpScreen != nullptr) m_helpScreen->DrawAt(0, 0);
            break;
        case STATE_BAD_SAVE:
            m_interface.Render();
            break;
        default:
            break;
    }
}

void CSpyMain::OnDebugCommand(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    m_investigation.OnDebugCommand(window, message, wParam, lParam);
}

// Returns to STATE_READY, so LoadCommonRooms and the steps after it must run again.
void CSpyMain::CloseInvestigation() {
    if (m_state == STATE_NONE) return;
    m_investigation.Unload();
    m_roomsManager.ClearRooms();
    m_state = STATE_READY;
}
