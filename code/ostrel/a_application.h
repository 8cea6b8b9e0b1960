#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/pf_events.h"
#include "platform/pf_instance.h"
#include "platform/pf_window.h"
#include "util/a_file_server.h"
#include "geom/a_rect.h"
#include "util/a_timer.h"

class aGraphServer;
class aInputServer;
class aAnim;

// Error codes shown by aApplication::showError.
enum : uint32_t {
    A_ERROR_CRASH = 8431,
    A_ERROR_FILE_NOT_FOUND = 0x80070002,
    A_ERROR_LOADING_THREAD = 0x8A76000B,
    A_ERROR_DRIVER_INTERNAL = 0x88760827,
    A_ERROR_NO_DIRECT3D = 0x8A760001,
    A_ERROR_DEVICE_CREATION = 0x8A760003,
    A_ERROR_LOG_FILE = 0x8A760002,
};

// DirectInput scan codes the frame loop reads.
enum : int {
    A_KEY_ENTER = 28,
    A_KEY_LALT = 56,
    A_KEY_RALT = 184,
    A_KEY_PRINTSCREEN = 183,
};

// The engine's application object: one per process, reached through g_application. It carries
// start-up (single instance, crash report, user folders, log), the message pump and frame loop,
// the error box and shutdown; the game's class supplies update and render.
class aApplication {
public:
    aApplication();
    virtual ~aApplication();
    aApplication(const aApplication&) = delete;
    aApplication& operator=(const aApplication&) = delete;

    // 0 on success, 1 when another instance runs, negative when the start failed.
    virtual int init(const char* name, void* instance, const char* commandLine, const char* maker);
    virtual int shutdown();
    virtual int run();
    virtual void setPaused(bool paused);
    virtual intptr_t msgProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual bool setPriority(int priorityClass, int threadPriority);
    virtual void showError(uint32_t code);
    virtual void releaseInput();
    virtual void createLoadingThread(int (*routine)(void*), void* parameter);
    virtual bool pollLoadingThread();
    virtual bool canToggleFullScreen() { return true; }
    virtual bool canTakeScreenshot() { return true; }
    virtual int update() { return 0; }
    virtual int render() { return 0; }
    virtual void onDeactivate() { setPaused(true); }
    virtual void onActivate() { setPaused(false); }
    virtual void onFullScreenChanged() {}

    // Runs on the crashing thread, inside the signal handler: logs and writes "crash.dmp" with
    // async-signal-safe calls only, then arms the crash alarm, releases input and shows the crash box.
    static void crashFilter(int signal);
    // Makes the crash report's path and log line from the user data folder's real path. Init calls
    // it, and so does every change of a root (the user data folder may have moved).
    void prepareCrashReport();
    // Frames a second the loop allows where the display holds no frame back (its swap interval
    // refused, or presents that return at once).
    static constexpr uint32_t kNoWaitFrameCap = 60;
    // How long the crash box may stay up (or a step before it hang) before the process ends anyway.
    static constexpr unsigned kCrashBoxSeconds = 5;
    void logSystemInfo();

    // The text of an error code for the error box.
    std::string getErrorText(uint32_t code) const;

    const char* getName() const { return m_name.c_str(); }
    const char* getCommandLine() const { return m_commandLine.c_str(); }
    void* getInstance() const { return m_instance; }
    bool isActive() const { return m_active; }
    bool isPaused() const { return m_paused; }
    bool isRunning() const { return m_running; }

    aFileServer& getFileServer() { return m_fileServer; }
    aTimer& getFrameTimer() { return m_frameTimer; }
    aGraphServer* getGraphServer() const { return m_graphServer; }
    void setGraphServer(aGraphServer* server) { m_graphServer = server; }
    aInputServer* getInputServer() const { return m_inputServer; }
    void setInputServer(aInputServer* server) { m_inputServer = server; }
    // The engine-drawn cursor; null shows the system cursor.
    aAnim* getCursorAnim() const { return m_cursorAnim; }
    void setCursorAnim(aAnim* anim) { m_cursorAnim = anim; }

    platform::Window& getWindow() { return m_window; }
    platform::WindowClass& getWindowClass() { return m_windowClass; }

    const std::string& getProgramFolder() const { return m_programFolder; }
    const std::string& getUserDataFolder() const { return m_userDataFolder; }
    const std::string& getSavedGamesFolder() const { return m_savedGamesFolder; }
    const std::string& getSharedDataFolder() const { return m_sharedDataFolder; }
    const std::string& getScreenshotFolder() const { return m_screenshotFolder; }
    const char* getLogFileName() const { return m_logFileName.c_str(); }

    // Where messages come from; the SDL queue unless a test gives its own (not owned).
    void setEventSource(platform::EventSource* source) { m_events = source; }
    platform::EventSource& getEventSource();
    // Folder of the single-instance lock; the runtime folder unless set.
    void setLockFolder(const std::string& folder) { m_lockFolder = folder; }

    // Called with the new paused state (sound channels and movies pause with the application).
    using PauseListener = void (*)(bool paused, void* user);
    void addPauseListener(PauseListener listener, void* user);
    void removePauseListener(PauseListener listener, void* user);

protected:
    void* m_instance = nullptr;
    platform::Window m_window;
    platform::WindowClass m_windowClass;
    platform::InstanceLock m_mutex;
    std::string m_name = "Unnamed";
    std::string m_commandLine;
    bool m_active = true;
    bool m_paused = false;
    bool m_running = false;
    aFileServer m_fileServer;
    aTimer m_frameTimer{false};
    aGraphServer* m_graphServer = nullptr;
    aInputServer* m_inputServer = nullptr;
    aAnim* m_cursorAnim = nullptr;
    std::thread m_loadingThread;
    std::atomic<bool> m_loadingDone{false};
    std::atomic<int> m_loadingExitCode{0};
    std::string m_programFolder;
    std::string m_logFileName = "ostrel.log";
    std::string m_userDataFolder;
    std::string m_savedGamesFolder;
    std::string m_sharedDataFolder;
    std::string m_screenshotFolder;
    std::string m_lockFolder;

private:
    void frame();
    void paceWithoutDisplayWait(float sinceLastFrame);
    void closeWindow();

    std::unique_ptr<platform::EventSource> m_ownEvents;
    // When the next frame is due (platform::counter()) while the loop paces without the display.
    uint64_t m_frameDueAt = 0;
    platform::EventSource* m_events = nullptr;
    std::vector<std::pair<PauseListener, void*>> m_pauseListeners;
    int m_frameResult = 0;
};

extern aApplication* g_application;

// The usable desktop area, read by init.
extern aRect g_desktopWorkArea;
