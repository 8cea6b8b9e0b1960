/*
 * Runs the game's shell as a state machine. The order is splash, loading screen, queuing of
 * resource lists, loading, menu building, and then the main menu with its profile, options, help
 * and credits screens, the game itself and quitting. Update advances one step per frame and
 * returns the state, which cMain checks for STATE_QUIT; Render draws whatever the current state
 * shows. The game, the splash factory and the credits factory can be supplied through Parts;
 * otherwise the shell builds its own CSpyMain and default factories. Start must be called once
 * after construction, and after Teardown both Update and Render return at once.
 */
#include "cMainShell.h"

#include "CDialogMainMenu.h"
#include "CDialogOptions.h"
#include "CGameIni.h"
#include "CResLoader.h"
#include "Dialogs/CDialogMessage.h"
#include "Investigation/CSpyMain.h"
#include "ProfilesManager.h"
#include "SplashManager.h"
#include "Credits/UCServer.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound_manager.h"
#include "platform/pf_time.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_string.h"

// The title track is played from the loading screen and again on every entry to the main menu; the
// end track is played when the game is finished, before the credits.
const char* const g_titleMusic = "zentha_main_title";
const char* const g_endMusic = "zentha_presidio";

namespace {

// Image lists of the shared resources with their list names, in loading order; each language
// folder may add its own twin of a list.
struct ImageList {
    const char* path;
    const char* group;
};
// Each shared list is followed by its language twin, under the same group name, and they are
// queued in exactly this order.
constexpr ImageList kSharedImageLists[] = {
    {"images:Particles/_images.list", "Particles"},
    {"images:NpcDialogs/_images.list", "NpcDialogs"},
    {"language:Images/NpcDialogs/_images.list", "NpcDialogs"},
    {"images:PhoneRings/_images.list", "PhoneRings"},
    {"language:Images/PhoneRings/_images.list", "PhoneRings"},
    {"images:_images.list", ""},
    {"language:Images/_images.list", ""},
    {"images:GamePanel/_images.list", "GamePanel"},
    {"language:Images/GamePanel/_images.list", "GamePanel"},
    {"images:Menu/_images.list", "Menu"},
    {"language:Images/Menu/_images.list", "Menu"},
};

// Queues a list on a manager when the file is there; the demo data has only some of the lists.
void queueList(aBaseManager* manager, const char* path, const char* group) {
    // A list whose file is absent, or a manager that is null, is skipped without any message.
    if (manager != nullptr && file_exists(path)) {
        manager->AddListToTask(path, group);
    }
}

aMusicManager* musicManager(CResManager* hub) {
    return hub != nullptr ? hub->GetMusicManager() : nullptr;
}

}  // namespace

cMainShell::cMainShell() : cMainShell(Parts{}) {}

// A game passed in through Parts is not owned by the shell; m_ownGame holds the game only when the
// shell builds it itself.
cMainShell::cMainShell(const Parts& parts)
    : m_menuScreen(std::make_unique<cMenuScreen>(parts.mainMenu, parts.options)),
      m_loader(std::make_unique<CResLoader>()),
      m_makeSplash(parts.makeSplash),
      m_makeCredits(parts.makeCredits) {
    if (parts.game == nullptr) {
        m_ownGame = std::make_unique<CSpyMain>();
        m_game = m_ownGame.get();
    } else {
        m_game = parts.game;
    }
    // Empty factories are replaced by ones that build the standard SplashManager and UCServer.
    if (!m_makeSplash) {
        m_makeSplash = [](const char* path) { return std::make_shared<SplashManager>(path); };
    }
    if (!m_makeCredits) {
        m_makeCredits = [](const char* path, aImageManager* images) { return std::make_shared<UCServer>(path, images); };
    }
}

cMainShell::~cMainShell() {
    Teardown();
}

void cMainShell::Start(ProfilesManager* profiles) {
    // Start only works from STATE_NONE, so a second call does nothing.
    if (m_state != STATE_NONE || m_game == nullptr) return;
    m_profiles = profiles;
    m_resManager = CResManager::getSingleton();
    m_guiServer = GUI::Server::getSingleton();
    m_loader->Init();
    m_game->SetProfiles(profiles);
    m_game->Init(&m_menuScreen->GetOptions());
    // The title track can only play once the music manager has loaded it; CheckTitleMusic tries
    // again on every loading frame until it can.
    m_titleMusicPending = true;
    const CGameIni* ini = CGameIni::getSingleton();
    // With no ini at all the splash screens are shown. Without them, the next Update goes straight
    // to asking for the loading screen.
    if (ini == nullptr || ini->splashScrEnabled) {
        m_splash = m_makeSplash("home:SplashScr/settings.ini");
        m_splash->SetVolume(g_currentPlayer.soundVolume);
        m_splash->Start();
        m_state = STATE_SPLASH;
    } else {
        m_state = STATE_LOADING_REQUESTED;
    }
}

// STATE_QUEUE makes the following Update queue the resource lists and start loading.
void cMainShell::RequestLoadingScreen() {
    if (m_loader != nullptr) m_loader->ShowScreen(-1);
    m_state = STATE_QUEUE;
}

// Only runs in STATE_QUEUE. Earlier tasks are cleared, and then the images, particles, sounds, the
// music (when enabled), the menu's own resources and the common rooms are queued. It returns
// LoadCommonRooms' result, which Update does not use.
int32_t cMainShell::QueueResourceLists() {
    if (m_state != STATE_QUEUE || m_resManager == nullptr) return 0;
    m_loader->Init();
    m_loader->ShowScreen(-1);
    m_resManager->ClearTasks();

    aImageManager* images = m_resManager->GetImageManager();
    for (const ImageList& list : kSharedImageLists) {
        queueList(images, list.path, list.group);
    }
    queueList(m_resManager->GetParticleManager(), "particles:_particles.list", "");
    queueList(m_resManager->GetSoundManager(), "sounds:_sounds.list", "");
    const CGameIni* ini = CGameIni::getSingleton();
    if (ini == nullptr || ini->music) {
        queueList(m_resManager->GetMusicManager(), "music:playlist.txt", "");
    }
    m_menuScreen->GetMainMenu().QueueResources();
    return m_game->LoadCommonRooms();
}

void cMainShell::CheckTitleMusic() {
    aMusicManager* music = musicManager(m_resManager);
    // m_titleMusicPending is cleared once the track has played, so it starts only once during
    // loading.
    if (!m_titleMusicPending || music == nullptr || music->FindTrack(g_titleMusic, "") < 0) return;
    music->SetTrackVolume(g_titleMusic, g_currentPlayer.musicVolume, "");
    music->Play(g_titleMusic, "", true);
    m_titleMusicPending = false;
}

void cMainShell::BuildMenus() {
    // Waits both for the right state and for the resource manager to finish. The order matters:
    // the layout must be there before the widgets, the profile dialogs hang under the GUI root,
    // and the game's interface comes last.
    if (m_state != STATE_BUILD_MENUS || m_resManager == nullptr || !m_resManager->IsDone()) return;
    if (m_guiServer != nullptr) {
        // Without its layout the game has no screen to show: told, and the game ends.
        if (!CResLoader::LoadLayout(*m_guiServer, "gui:index.agui")) {
            m_state = STATE_QUIT;
            return;
        }
        m_guiServer->InitializeWidgets();
    }
    if (m_profiles != nullptr) {
        m_profiles->InitDialogs(m_guiServer != nullptr ? m_guiServer->GetRoot() : nullptr);
    }
    m_menuScreen->Init();
    m_menuScreen->GetMainMenu().SetUserName(g_currentPlayer);
    m_menuScreen->GetOptions().ApplyOptions();
    m_game->InitInterface();
    m_state = STATE_MENUS_BUILT;
}

// The states before loading has finished, and STATE_QUIT, show nothing. In STATE_BUILD_MENUS the
// menus are built first; any later state shows the main menu straight away.
void cMainShell::ShowMenus() {
    switch (m_state) {
        case STATE_NONE:
        case STATE_LOADING_REQUESTED:
        case STATE_QUEUE:
        case STATE_LOADING:
        case STATE_QUIT:
            return;
        case STATE_BUILD_MENUS:
            // When Update has already built the menus this frame, the state is no longer
            // STATE_BUILD_MENUS, so this second BuildMenus returns at once.
            BuildMenus();
            if (m_state == STATE_BUILD_MENUS) return;  // loading has not finished
            if (m_state == STATE_QUIT) return;         // no layout
            break;
        default:
            break;
    }
    // The whole menu screen is hidden first; EnterMainMenu then shows only the main menu again.
    m_menuScreen->Hide();
    m_game->PlaceCommonRooms();
    EnterMainMenu();
}

void cMainShell::EnterMainMenu() {
    // The title track is stopped and then played again, so it restarts from the beginning every
    // time the main menu is entered.
    if (aMusicManager* music = musicManager(m_resManager)) {
        music->Stop(true);
        if (music->FindTrack(g_titleMusic, "") >= 0) {
            music->Play(g_titleMusic, "", true);
        }
    }
    CDialogMainMenu& menu = m_menuScreen->GetMainMenu();
    menu.Show();
    const CGameIni* ini = CGameIni::getSingleton();
    // When ShowDialog returns true, the profile dialog takes over and the shell goes to
    // STATE_PROFILES instead of the menu.
    if (m_profiles != nullptr && m_profiles->ShowDialog(true)) {
        menu.ShowWelcome(false);
        m_state = STATE_PROFILES;
    } else if (m_firstEntry && ini != nullptr && ini->fastStart) {
        menu.Hide();
        m_game->ContinuePlay();
        m_state = STATE_GAME;
    } else {
        m_state = STATE_MAIN_MENU;
    }
    if (m_firstEntry) {
        log_puts("cMainShell. Main menu shown");
        // The lost-list notice is only told on the first entry, and not when the game starts
        // straight away, since the notice belongs to the menu.
        if (m_state != STATE_GAME && m_profiles != nullptr && m_profiles->IsListLost()) TellLostProfiles();
    }
    m_firstEntry = false;
}

void cMainShell::TellLostProfiles() {
    const std::string& kept = m_profiles->GetKeptCopy();
    // Only a copy that was made is named; a file that could not be moved is still where it was.
    if (kept.empty()) {
        m_game->ShowKeptNotice(ProfilesManager::kListNotMovedText, m_profiles->GetProfilesFileName());
    } else {
        m_game->ShowKeptNotice(ProfilesManager::kLostListText, kept);
    }
    m_noticeOpen = true;
    log_printf("cMainShell. The player is told that the profiles list could not be read");
}

void cMainShell::TellProfilesNotice() {
    if (m_profiles == nullptr || !m_profiles->HasNotice()) return;
    std::string named;
    // At most one notice is taken per call; the name the notice refers to comes back in named.
    const char* text = m_profiles->TakeNotice(named);
    if (text == nullptr) return;
    // A list written through a link to another folder is told by that folder, in full.
    if (std::string_view(text) == ProfilesManager::kListNotWrittenThereText) {
        m_game->ShowNotice(text, string_utf8ToWide(named));
    } else {
        m_game->ShowKeptNotice(text, named);
    }
    m_noticeOpen = true;
    log_printf("cMainShell. The player is told \"%s\", naming '%s'", text, file_getName(named.c_str()).c_str());
}

void cMainShell::UpdateNotice(float seconds) {
    if (!m_noticeOpen) return;
    CDialogMessage& message = m_game->GetInterface().message;
    message.Update(seconds);
    // m_noticeOpen follows the dialog's visibility, so a notice the player closes is noticed here
    // on the next frame.
    m_noticeOpen = message.IsVisible();
    // Closed over the question for a name: the name is typed on.
    if (!m_noticeOpen && m_state == STATE_PROFILES && m_profiles != nullptr) m_profiles->FocusNameBox();
}

void cMainShell::CloseNotice() {
    if (!m_noticeOpen) return;
    m_game->GetInterface().message.Hide();
    m_noticeOpen = false;
}

// The menu stays shown with its buttons hidden behind the credits. The credits object is made once
// and then restarted on every visit.
void cMainShell::StartCredits() {
    CDialogMainMenu& menu = m_menuScreen->GetMainMenu();
    menu.Show();
    menu.ShowButtons(false);
    // The credits are read when they are first shown, not before the menu.
    if (m_credits == nullptr && m_resManager != nullptr) {
        m_credits = m_makeCredits("language:credits.ini", m_resManager->GetImageManager());
    }
    if (m_credits != nullptr) m_credits->Start();
    m_screenImage = FindScreenImage("credits_back");
    m_state = STATE_CREDITS;
}

void cMainShell::EnterHelp() {
    m_screenImage = FindScreenImage("Help_screen");
    m_state = STATE_HELP;
}

void cMainShell::Quit() {
    m_game->CloseInvestigation();
    m_state = STATE_QUIT;
}

// Returns null when there is no resource manager, and the help and credits screens then draw no
// background.
aImage* cMainShell::FindScreenImage(const char* name) const {
    // A missing picture is logged here, once; the screen then draws nothing.
    return m_resManager != nullptr ? m_resManager->GetImageManager()->GetImage(name, "") : nullptr;
}

// Button 0 in the released state is what ends the help and credits screens.
bool cMainShell::LeftButtonReleased() const {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    return input != nullptr && input->getButtonState(0) == A_INPUT_RELEASED;
}

int32_t cMainShell::Update(float seconds) {
    // After Teardown the state is returned unchanged and nothing else runs.
    if (m_game == nullptr) return m_state;  // torn down
    CDialogMainMenu& menu = m_menuScreen->GetMainMenu();
    switch (m_state) {
        case STATE_SPLASH:
            // A missing or finished splash hands over to the loading screen in the same frame.
            if (m_splash == nullptr || !m_splash->Update(seconds)) {
                m_splash.reset();
                RequestLoadingScreen();
            }
            break;
        case STATE_LOADING_REQUESTED:
            RequestLoadingScreen();
            break;
        case STATE_QUEUE:
            // In a single frame the lists are queued, the loading clock starts and loading begins.
            QueueResourceLists();
            m_loadingStart = platform::tickMs();
            m_loader->StartLoading();
            m_state = STATE_LOADING;
            break;
        case STATE_LOADING:
            if (m_loader->Update(seconds) == CResLoader::STATE_FINISHED) {
                log_printf("cMainShell. Resources loaded in %u ms",
                           static_cast<unsigned>(platform::tickMs() - m_loadingStart));
                m_state = STATE_BUILD_MENUS;
            }
            // The title music is checked on every loading frame, including the frame on which
            // loading finishes.
            CheckTitleMusic();
            break;
        case STATE_BUILD_MENUS:
            // The loading screen is hidden on every frame of this state, while BuildMenus waits
            // for the resource manager to finish.
            if (GUI::Widget* screen = m_loader->GetScreen()) {
                screen->SetVisible(false);
            }
            BuildMenus();
            ShowMenus();
            break;
        case STATE_MAIN_MENU:
            m_menuScreen->Update(seconds);
            UpdateNotice(seconds);
            TellProfilesNotice();
            switch (menu.GetState()) {
                case CDialogMainMenu::RESULT_PLAY:
                    menu.Hide();
                    CloseNotice();
                    m_game->ContinuePlay();
                    m_state = STATE_GAME;
                    break;
                case CDialogMainMenu::RESULT_OPTIONS:
                    // The menu stays shown behind the dialog, its buttons switched off (no hover
                    // look, no click) until the dialog closes.
                    menu.EnableButtons(false);
                    m_state = STATE_OPTIONS;
                    break;
                case CDialogMainMenu::RESULT_HELP:
                    EnterHelp();
                    break;
                case CDialogMainMenu::RESULT_CREDITS:
                    menu.Hide();
                    StartCredits();
                    break;
                case CDialogMainMenu::RESULT_EXIT:
                    Quit();
                    break;
                case CDialogMainMenu::RESULT_CHANGE_PROFILE:
                    if (m_profiles != nullptr) m_profiles->ShowDialog(false);
                    m_state = STATE_PROFILES;
                    break;
                default:
                    break;
            }
            break;
        case STATE_PROFILES:
            m_menuScreen->Update(seconds);
            UpdateNotice(seconds);
            // While a profile dialog is open the shell stays here and only passes on the profile
            // notices.
            if (m_profiles != nullptr && m_profiles->GetDialogMode() != ProfilesManager::DIALOG_NONE) {
                TellProfilesNotice();
                break;
            }
            // The notice on the lost list was about the name; it goes with it, leaving the menu clear
            // for what the name's profile brought (a saved game kept aside, a list not written).
            CloseNotice();
            TellProfilesNotice();
            menu.ShowWelcome(true);
            menu.SetUserName(g_currentPlayer);
            m_menuScreen->GetOptions().ApplyOptions();
            m_state = STATE_MAIN_MENU;
            break;
        case STATE_OPTIONS: {
            CDialogOptions& options = m_menuScreen->GetOptions();
            // The dialog is shown on the first frame of this state, and again if it has been
            // hidden.
            if (!options.IsVisible()) options.Show();
            m_menuScreen->Update(seconds);
            UpdateNotice(seconds);
            const int32_t result = options.GetState();
            if (result == CDialogOptions::RESULT_CANCEL || result == CDialogOptions::RESULT_APPLY) {
                options.Hide();
                menu.EnableButtons(true);
                m_state = STATE_MAIN_MENU;
            }
            break;
        }
        case STATE_HELP:
            if (LeftButtonReleased()) m_state = STATE_MAIN_MENU;
            break;
        case STATE_CREDITS:
            // The credits end when they report that they are done, when there are none, or when
            // the left button is released; the background picture is dropped on leaving.
            if ((m_credits == nullptr || m_credits->Update(seconds)) || LeftButtonReleased()) {
                menu.ShowButtons(true);
                menu.Show();
                m_screenImage = nullptr;
                m_state = STATE_MAIN_MENU;
            }
            break;
        case STATE_GAME: {
            const int32_t game = m_game->Update(seconds);
            // Leaving the game goes back to the main menu; finishing it plays the end track, if it
            // exists, and then the credits.
            if (game == CSpyMain::STATE_LEFT) {
                EnterMainMenu();
            } else if (game == CSpyMain::STATE_FINISHED) {
                if (aMusicManager* music = musicManager(m_resManager)) {
                    if (music->FindTrack(g_endMusic, "") >= 0) music->Play(g_endMusic, "", true);
                }
                StartCredits();
            }
            break;
        }
        default:
            break;
    }
    return m_state;
}

void cMainShell::Render() {
    if (m_game == nullptr) return;
    // States with no case here, such as STATE_MENUS_BUILT and STATE_QUIT, draw nothing.
    switch (m_state) {
        case STATE_SPLASH:
            if (m_splash != nullptr) m_splash->Render();
            break;
        case STATE_QUEUE:
        case STATE_LOADING:
        case STATE_BUILD_MENUS:
            m_loader->Render();
            break;
        case STATE_MAIN_MENU:
        case STATE_PROFILES:
        case STATE_OPTIONS:
            m_menuScreen->Render();
            break;
        case STATE_HELP:
            if (m_screenImage != nullptr) m_screenImage->DrawAt(0, 0);
            break;
        case STATE_CREDITS:
            if (m_screenImage != nullptr) m_screenImage->DrawAt(0, 0);
            if (m_credits != nullptr) m_credits->Render();
            break;
        case STATE_GAME:
            m_game->Render();
            break;
        default:
            break;
    }
}

// Every window message is passed on to the game's debug commands.
void cMainShell::OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (m_game != nullptr) m_game->OnDebugCommand(window, message, wParam, lParam);
}

void cMainShell::SaveOnClose() {
    // Only a game in progress is saved; the menus have nothing to keep.
    if (m_state == STATE_GAME && m_game != nullptr) m_game->SaveOnClose();
}

void cMainShell::OnDeactivate() {}

void cMainShell::OnActivate() {
    if (m_menuScreen != nullptr) m_menuScreen->GetOptions().UpdateFullScreenBox();
}

// m_game is set to null so that Update and Render stop, but a game supplied from outside is not
// deleted. When the destructor calls it again after cMain's shutdown, everything is already reset.
void cMainShell::Teardown() {
    m_ownGame.reset();
    m_game = nullptr;
    m_loader.reset();
    m_menuScreen.reset();
    m_credits.reset();
    m_splash.reset();
    m_screenImage = nullptr;
}
