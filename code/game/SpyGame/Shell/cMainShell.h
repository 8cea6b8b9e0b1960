#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "cMenuScreen.h"
#include "platform/pf_window.h"

class aImage;
class aImageManager;
class CDialogMainMenu;
class CDialogOptions;
class CResLoader;
class CResManager;
class CSpyMain;
class ProfilesManager;
class SplashManager;
class UCServer;

namespace GUI {
class Server;
}

// The music of the menus and of the end of the game (empty list name).
extern const char* const g_titleMusic;
extern const char* const g_endMusic;

// The game shell: everything outside the investigations as one state machine, advanced once per
// frame: the splash screens, the loading screen while the shared resources load, the menus, the
// help and credits screens and, while a game is played, the game's main object.
class cMainShell {
public:
    enum : int32_t {
        STATE_NONE = 0,
        STATE_SPLASH = 1,
        STATE_LOADING_REQUESTED = 2,
        STATE_QUEUE = 3,
        STATE_LOADING = 4,
        STATE_BUILD_MENUS = 5,
        STATE_MENUS_BUILT = 6,
        STATE_MAIN_MENU = 7,
        STATE_PROFILES = 8,
        STATE_OPTIONS = 9,
        STATE_HELP = 10,
        STATE_CREDITS = 11,
        STATE_GAME = 12,
        STATE_QUIT = 13,
    };

    // Stand-ins for the shell's parts; each one left empty is the shell's own.
    struct Parts {
        CSpyMain* game = nullptr;
        CDialogMainMenu* mainMenu = nullptr;
        CDialogOptions* options = nullptr;
        std::function<std::shared_ptr<SplashManager>(const char* settingsPath)> makeSplash;
        std::function<std::shared_ptr<UCServer>(const char* scriptPath, aImageManager* images)> makeCredits;
    };

    cMainShell();
    explicit cMainShell(const Parts& parts);
    ~cMainShell();
    cMainShell(const cMainShell&) = delete;
    cMainShell& operator=(const cMainShell&) = delete;

    // Takes the resource hub and the GUI server, builds the loading screen, initialises the game
    // and starts the splash screens (or asks for the loading screen). Only in state 0.
    void Start(ProfilesManager* profiles);
    // One frame of the state machine; returns the new state.
    int32_t Update(float seconds);
    void Render();
    // Every window message goes to the game's developer commands.
    void OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void OnDeactivate();
    void OnActivate();
    // The window closes while the program runs: a game under way is saved as save and leave
    // saves it.
    void SaveOnClose();
    // Destroys the game, the loading screen and the menu screen, then lets go of the credits and
    // the splash screens.
    void Teardown();

    // Queues the shared resources behind the loading screen; only in state 3.
    int32_t QueueResourceLists();
    // Once loading has finished: the layout, the credits, the dialogs; state 6.
    void BuildMenus();
    void ShowMenus();
    void EnterMainMenu();
    void StartCredits();
    void Quit();

    int32_t GetState() const { return m_state; }
    cMenuScreen* GetMenuScreen() { return m_menuScreen.get(); }
    CResLoader* GetLoader() { return m_loader.get(); }
    CSpyMain* GetGame() { return m_game; }
    bool IsTitleMusicPending() const { return m_titleMusicPending; }

private:
    void RequestLoadingScreen();
    void CheckTitleMusic();
    void EnterHelp();
    // At the first menu of a start whose profiles file could not be read: the game's message says
    // so and names the copy kept, over the menu and the question for a name.
    void TellLostProfiles();
    // Shows a notice the profiles raised (a saved game kept aside, a list not written), once.
    void TellProfilesNotice();
    // The message of TellLostProfiles or TellProfilesNotice, while it is open: moved along, and
    // closed when the game starts.
    void UpdateNotice(float seconds);
    void CloseNotice();
    bool LeftButtonReleased() const;
    // Looks a full-screen picture up once, when its state is entered.
    aImage* FindScreenImage(const char* name) const;

    int32_t m_state = STATE_NONE;
    std::shared_ptr<SplashManager> m_splash;
    std::shared_ptr<UCServer> m_credits;
    CResManager* m_resManager = nullptr;
    GUI::Server* m_guiServer = nullptr;
    std::unique_ptr<cMenuScreen> m_menuScreen;
    std::unique_ptr<CResLoader> m_loader;
    std::unique_ptr<CSpyMain> m_ownGame;
    CSpyMain* m_game = nullptr;
    bool m_firstEntry = true;
    bool m_titleMusicPending = false;
    bool m_noticeOpen = false;
    ProfilesManager* m_profiles = nullptr;
    // The picture of the help or credits screen, found when the state was entered.
    aImage* m_screenImage = nullptr;
    uint32_t m_loadingStart = 0;
    std::function<std::shared_ptr<SplashManager>(const char*)> m_makeSplash;
    std::function<std::shared_ptr<UCServer>(const char*, aImageManager*)> m_makeCredits;
};
