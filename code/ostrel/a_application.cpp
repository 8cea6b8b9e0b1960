#include "a_application.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_crash.h"
#include "platform/pf_file_write.h"
#include "platform/pf_folders.h"
#include "platform/pf_system.h"
#include "platform/pf_time.h"
#include "util/a_log.h"

aApplication* g_application = nullptr;
aRect g_desktopWorkArea;

namespace {
const char kDashLine[] = "-----------------------------------------------------------------";
const char kEngineVersion[] = "v1.7";

// What the crash handler writes, made before any crash: in the handler the heap may be locked.
// Empty until init; a path too long for its buffer leaves the report out (the log line is cut, as
// every log line is).
char g_crashDumpPath[4096];
char g_crashLogLine[A_LOG_MESSAGE_SIZE];

void setCrashText(char* out, std::size_t size, const std::string& text) {
    out[0] = '\0';
    if (text.size() < size) {
        std::memcpy(out, text.c_str(), text.size() + 1);
    }
}

void onRootChanged(void* app) {
    static_cast<aApplication*>(app)->prepareCrashReport();
}
}  // namespace

aApplication::aApplication() {
    m_programFolder = aFileServer::getExePath();
    g_application = this;
}

aApplication::~aApplication() {
    if (m_loadingThread.joinable()) {
        m_loadingThread.join();
    }
    if (g_application == this) {
        g_application = nullptr;
        g_crashDumpPath[0] = '\0';
        g_crashLogLine[0] = '\0';
    }
}

platform::EventSource& aApplication::getEventSource() {
    if (m_events == nullptr) {
        m_ownEvents = std::make_unique<platform::SdlEventSource>();
        m_events = m_ownEvents.get();
    }
    return *m_events;
}

int aApplication::init(const char* name, void* instance, const char* commandLine, const char* maker) {
    m_name = name ? name : "Unnamed";
    m_commandLine = commandLine ? commandLine : "";
    m_instance = instance;

    if (!m_mutex.acquire(m_lockFolder.empty() ? platform::runtimeFolder() : m_lockFolder, m_name)) {
        return 1;  // the running copy was asked to come to the front
    }

    platform::installCrashHandler(&aApplication::crashFilter);
    // A file size limit makes a save fail (and say so) instead of ending the game.
    platform::ignoreFileSizeSignal();

    const std::string makerPart = maker && maker[0] ? std::string(maker) + "/" : std::string();
    m_userDataFolder = "userappdata:" + makerPart + m_name + "/";
    m_savedGamesFolder = "userprof:Saved Games/" + makerPart + m_name + "/";
    m_sharedDataFolder = "allappdata:" + makerPart + m_name + "/";
    m_screenshotFolder = m_userDataFolder + "ScreenShots/";
    prepareCrashReport();
    m_fileServer.setRootListener(&onRootChanged, this);
    for (const std::string* folder : {&m_userDataFolder, &m_sharedDataFolder, &m_savedGamesFolder}) {
        if (!m_fileServer.dirExists(folder->c_str())) {
            m_fileServer.makeDir(folder->c_str());
        }
    }

    const std::string logPath = m_fileServer.manglePath((m_userDataFolder + m_logFileName).c_str());
    if (log_open(logPath.c_str())) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        m_frameTimer.Reset();
        log_raw("\n\n\n\n\n");
        log_printf("ostrel Engine %s started", kEngineVersion);
        log_puts(kDashLine);
        log_printf("Application: %s", m_name.c_str());
        log_printf("Launched on: %.2u.%.2u.%.4u, %.2u:%.2u:%.2u", static_cast<unsigned>(local.tm_mday),
                   static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_year + 1900),
                   static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                   static_cast<unsigned>(local.tm_sec));
        log_puts("");
        logSystemInfo();
    } else {
        // Nothing can be kept in the user data folder: the player is told which folder, and the
        // game runs on without it.
        showError(A_ERROR_LOG_FILE);
        std::fprintf(stderr, "%s: the folder \"%s\" cannot be written; the log, profiles and options are not kept.\n",
                     m_name.c_str(), m_fileServer.manglePath(m_userDataFolder.c_str()).c_str());
    }

    int x = 0, y = 0, w = 0, h = 0;
    if (platform::workArea(x, y, w, h)) {
        g_desktopWorkArea.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w),
                              static_cast<uint16_t>(h));
    }
    return 0;
}

void aApplication::logSystemInfo() {
    const platform::SystemInfo info = platform::systemInfo();
    log_puts("----------------- System configuration --------------------------");
    log_printf("    Operating System: %s", info.os.c_str());
    log_printf("       Computer Name: %s", info.host.c_str());
    log_printf("           User Name: %s", info.user.c_str());
    log_puts("");
    log_printf("         Memory Load: %u%%", info.memoryLoad);
    log_printf("Free Physical Memory: %llu of %llu KB", static_cast<unsigned long long>(info.freePhysKB),
               static_cast<unsigned long long>(info.totalPhysKB));
    log_printf(" Free Virtual Memory: %llu of %llu KB", static_cast<unsigned long long>(info.freeVirtKB),
               static_cast<unsigned long long>(info.totalVirtKB));
    log_printf("       Pagefile Used: %llu of %llu KB", static_cast<unsigned long long>(info.freeSwapKB),
               static_cast<unsigned long long>(info.totalSwapKB));
    log_puts("");
    log_printf("    Application Path: %s", m_programFolder.c_str());
    for (const platform::MountInfo& m : info.mounts) {
        log_printf("             Drive %s: fixed <%s>, %s, %llu of %llu MB free", m.path.c_str(), m.fsType.c_str(),
                   m.device.c_str(), static_cast<unsigned long long>(m.freeMB),
                   static_cast<unsigned long long>(m.totalMB));
    }
    log_puts(kDashLine);
}

int aApplication::run() {
    if (m_graphServer == nullptr) {
        log_puts("aApplication: Error, aGraphServer object not created!");
        return 1;
    }
    platform::EventSource& events = getEventSource();
    m_frameResult = 0;
    platform::Message msg;
    m_frameTimer.Reset();
    m_frameDueAt = 0;
    m_running = true;
    while (msg.message != platform::WM_QUIT) {
        if (m_active ? events.peek(msg) : (events.wait(msg), true)) {
            if (msg.message != platform::WM_QUIT) {
                msgProc(&m_window, msg.message, msg.wParam, msg.lParam);
            }
            continue;
        }
        msg.message = platform::WM_NULL;
        frame();
    }
    m_running = false;
    return static_cast<int>(msg.wParam);
}

void aApplication::frame() {
    float elapsed = m_frameTimer.GetElapsedSec();

    if (!m_graphServer->framesPacedByLoop()) {
        m_frameDueAt = 0;
    } else if (m_graphServer->displayGivesNoWait()) {
        paceWithoutDisplayWait(elapsed);
        elapsed = m_frameTimer.GetElapsedSec();
    } else {
        // A window with vertical sync keeps the display's rate, 100 where the display names none.
        m_frameDueAt = 0;
        uint32_t rate = m_graphServer->getRefreshRate();
        if (rate == 0 || rate > 1000) rate = 100;
        const float period = 1.0f / static_cast<float>(rate);
        if (elapsed < period) {
            platform::sleepMs(static_cast<uint32_t>((period - elapsed) * 1000.0f));
            elapsed = m_frameTimer.GetElapsedSec();
        }
    }

    if (m_loadingThread.joinable() && !pollLoadingThread() && elapsed < 1.0f / 30.0f) {
        platform::sleepMs(static_cast<uint32_t>((1.0f / 30.0f - elapsed) * 1000.0f));
    }

    m_frameTimer.Reset();
    if (m_inputServer != nullptr) {
        m_inputServer->update();
    }

    const auto held = [this](int key) {
        const uint8_t s = m_inputServer->getState(key);
        return s == 2 || s == 3;
    };
    if (m_inputServer != nullptr && canToggleFullScreen() && (held(A_KEY_LALT) || held(A_KEY_RALT)) &&
        m_inputServer->getState(A_KEY_ENTER) == 2) {
        m_graphServer->setFullScreen(!m_graphServer->isFullScreen());
        onFullScreenChanged();
    } else if (!m_paused) {
        m_frameResult = update();
    }
    // Print Screen asks for the frame drawn now: it is read before the present shows it.
    if (m_frameResult >= 0 && canTakeScreenshot() && m_inputServer != nullptr &&
        m_inputServer->getState(A_KEY_PRINTSCREEN) == 2) {
        m_graphServer->requestScreenshot(m_screenshotFolder.c_str(), "ScreenShot");
    }
    // Toggling and paused frames keep the last result: they render only while it is 0.
    if (m_frameResult == 0) {
        m_frameResult = render();
    }

    if (m_frameResult < 0) {
        m_graphServer->dropPendingScreenshot();
        closeWindow();
    } else {
        // A frame that drew nothing: the picture the device holds.
        m_graphServer->takePendingScreenshot();
    }
}

// The display holds nothing back here, whatever it was asked: the loop holds the frames to the display's
// rate, and to kNoWaitFrameCap at most (a display without swap control names no rate, or one that
// cannot be trusted). Each frame is due one period after the previous one was due, not after it
// started, so that whole-millisecond sleeps and their rounding do not add up to a faster rate.
void aApplication::paceWithoutDisplayWait(float sinceLastFrame) {
    uint32_t rate = m_graphServer->getRefreshRate();
    if (rate == 0 || rate > kNoWaitFrameCap) rate = kNoWaitFrameCap;
    const uint64_t frequency = platform::counterFrequency();
    const uint64_t period = (frequency + rate - 1) / rate;
    const uint64_t now = platform::counter();
    // The first frame paced so, and the first after a stall of more than a period, are due one
    // period after the previous frame began.
    if (m_frameDueAt == 0 || now > m_frameDueAt + period || m_frameDueAt > now + 2 * period) {
        const auto since = static_cast<uint64_t>(std::max(sinceLastFrame, 0.0f) * static_cast<float>(frequency));
        m_frameDueAt = now - std::min(since, now) + period;
    }
    if (now < m_frameDueAt) {
        platform::sleepMs(static_cast<uint32_t>((m_frameDueAt - now) * 1000 / frequency));
    }
    m_frameDueAt += period;
}

void aApplication::closeWindow() {
    msgProc(&m_window, platform::WM_CLOSE, 0, 0);
}

intptr_t aApplication::msgProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    switch (message) {
        case platform::WM_CLOSE:
        case platform::WM_DESTROY:
            getEventSource().post(platform::Message{platform::WM_QUIT, 0, 0});
            return 0;
        case platform::WM_SIZE:
            if (wParam == platform::SIZE_MAXIMIZED) {
                if (window) window->raise();
                if (m_graphServer != nullptr && !m_graphServer->isFullScreen()) {
                    m_graphServer->setFullScreen(true);
                    onFullScreenChanged();
                }
                return 0;
            }
            return 0;
        case platform::WM_PAINT:
            if (m_running && m_graphServer != nullptr && !m_graphServer->isFullScreen()) {
                render();
            }
            return 0;
        case platform::WM_ACTIVATEAPP: {
            const bool active = wParam == 1;
            if (active != m_active) {
                m_active = active;
                if (!active) {
                    onDeactivate();
                    if (m_graphServer != nullptr) {
                        render();
                    }
                } else {
                    if (window) window->raise();
                    onActivate();
                }
            }
            return 0;
        }
        case platform::WM_SETCURSOR:
            // Exclusive mouse: no cursor at all. Over the client: the engine draws the cursor when
            // it has an animation, else the system cursor shows.
            if (m_inputServer == nullptr) {
                return 0;
            }
            if (!m_inputServer->isNonExclusive()) {
                m_inputServer->showSystemCursor(false);
                return 1;
            }
            if (m_active && m_inputServer->isCursorInClient()) {
                const bool engineCursor = m_cursorAnim != nullptr || m_inputServer->getCursorImage() != nullptr;
                m_inputServer->showSystemCursor(!engineCursor);
                return 1;
            }
            return 0;
        case platform::WM_MOUSEMOVE:
            return 0;
        case platform::WM_SYSCOMMAND:
            if (wParam == platform::SC_KEYMENU) return 0;
            if ((wParam == platform::SC_SCREENSAVE || wParam == platform::SC_MONITORPOWER) && m_active) return 0;
            return 0;
        case platform::WM_ENTERMENULOOP:
        case platform::WM_ENTERSIZEMOVE:
            onDeactivate();
            if (m_graphServer != nullptr) {
                render();
            }
            return 0;
        case platform::WM_EXITMENULOOP:
        case platform::WM_EXITSIZEMOVE:
            onActivate();
            return 0;
        case platform::WM_APP_RAISE:
            if (window) window->raise();
            return 0;
        default:
            return 0;
    }
}

void aApplication::setPaused(bool paused) {
    m_paused = paused;
    for (const auto& [listener, user] : m_pauseListeners) {
        listener(paused, user);
    }
}

void aApplication::addPauseListener(PauseListener listener, void* user) {
    m_pauseListeners.emplace_back(listener, user);
}

void aApplication::removePauseListener(PauseListener listener, void* user) {
    std::erase(m_pauseListeners, std::make_pair(listener, user));
}

bool aApplication::setPriority(int priorityClass, int threadPriority) {
    if (setpriority(PRIO_PROCESS, 0, priorityClass) != 0) {
        log_puts("error in SetClassPriority()");
        return false;
    }
    (void)threadPriority;  // threads share the process's nice value here
    return true;
}

std::string aApplication::getErrorText(uint32_t code) const {
    switch (code) {
        case A_ERROR_CRASH:
            return "Critical error. File \"crash.dmp\" has been saved to \n\"" +
                   m_fileServer.manglePath(m_userDataFolder.c_str()) + "\"\n";
        case A_ERROR_FILE_NOT_FOUND:
        case A_ERROR_LOADING_THREAD:
            return "Could not load required media.";
        case A_ERROR_DRIVER_INTERNAL:
            return "A serious problem occurred with the display driver.\nPlease install latest drivers.";
        case A_ERROR_NO_DIRECT3D:
        case A_ERROR_DEVICE_CREATION:
            return "Could not initialize Direct3D.\nTo solve this problem you may want to check that the\n"
                   "latest version of DirectX and latest version of drivers\nfor your video card are correctly "
                   "installed.";
        case A_ERROR_LOG_FILE:
            // Which folder could not be written, so that the player can mend it.
            return "Game error. The folder\n\"" + m_fileServer.manglePath(m_userDataFolder.c_str()) +
                   "\"\ncannot be written: the log, profiles and options are not kept.";
        default:
            return "Unknown error. Please reinstall or contact user support.";
    }
}

void aApplication::showError(uint32_t code) {
    const std::string text = getErrorText(code);
    const bool minimise = m_graphServer != nullptr && m_graphServer->isFullScreen() && m_window.isOpen();
    if (minimise) {
        m_window.minimize();
    }
    platform::showErrorBox("Error!", text.c_str(), m_window.isOpen() ? &m_window : nullptr);
    if (minimise) {
        m_window.restore();
    }
}

void aApplication::releaseInput() {
    delete m_inputServer;
    m_inputServer = nullptr;
}

void aApplication::createLoadingThread(int (*routine)(void*), void* parameter) {
    if (m_loadingThread.joinable()) {
        log_puts("Error: thread for loading already created!");
        return;
    }
    m_loadingDone = false;
    m_loadingExitCode = 0;
    m_loadingThread = std::thread([this, routine, parameter] {
        m_loadingExitCode = routine(parameter);
        m_loadingDone = true;
    });
}

bool aApplication::pollLoadingThread() {
    if (!m_loadingThread.joinable()) {
        return true;
    }
    if (!m_loadingDone) {
        return false;
    }
    m_loadingThread.join();
    if (m_loadingExitCode != 0) {
        showError(A_ERROR_LOADING_THREAD);
        closeWindow();
    }
    return true;
}

void aApplication::prepareCrashReport() {
    if (g_application != this || m_userDataFolder.empty()) {
        return;
    }
    const std::string folder = m_fileServer.manglePath(m_userDataFolder.c_str());
    setCrashText(g_crashDumpPath, sizeof(g_crashDumpPath), folder + "crash.dmp");
    const std::string line = "\n\nCritical Error. File \"crash.dmp\" has been saved to\n" + folder + "\n";
    setCrashText(g_crashLogLine, sizeof(g_crashLogLine), line.substr(0, sizeof(g_crashLogLine) - 1));
}

void aApplication::crashFilter(int signal) {
    // The crashed code may hold the heap's lock or the log's: until the alarm is armed only
    // async-signal-safe calls, on texts made at start-up.
    if (g_crashLogLine[0] != '\0') {
        log_putsFromSignal(g_crashLogLine);
    }
    if (g_crashDumpPath[0] != '\0') {
        platform::writeCrashReport(g_crashDumpPath, signal);
    }
    aApplication* app = g_application;
    if (app == nullptr) {
        return;
    }
    // From here on a step may block for ever; the alarm then ends the process as the crash would have.
    platform::armCrashAlarm(signal, kCrashBoxSeconds);
    app->releaseInput();
    app->showError(A_ERROR_CRASH);
}

int aApplication::shutdown() {
    if (m_window.isOpen()) {
        m_window.destroy();
        platform::unregisterWindowClass(m_windowClass);
    }
    log_puts(kDashLine);
    log_puts("ostrel Engine stopped");
    log_puts("");
    log_close();
    m_mutex.release();
    return 0;
}
