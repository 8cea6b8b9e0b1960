#include "platform/pf_crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace platform {
namespace {

CrashHandler g_handler = nullptr;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void endProcess(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

void onSignal(int sig) {
    static volatile sig_atomic_t inside = 0;
    if (inside) {
        endProcess(sig);  // a crash inside the report: give up at once
    }
    inside = 1;
    if (g_handler != nullptr) {
        g_handler(sig);
    }
    endProcess(sig);
}

void onTerminate() {
    onSignal(SIGABRT);
}

void write(int fd, const char* text) {
    const size_t len = std::strlen(text);
    if (::write(fd, text, len) != static_cast<ssize_t>(len)) {
        // Nothing more can be done about a failing report.
    }
}

}  // namespace

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV (invalid memory access)";
        case SIGBUS: return "SIGBUS (bus error)";
        case SIGFPE: return "SIGFPE (arithmetic error)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGABRT: return "SIGABRT (abort or unhandled exception)";
        default: return "unknown signal";
    }
}

void installCrashHandler(CrashHandler handler) {
    g_handler = handler;
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof(altStack);
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK | SA_NODEFER;
    for (int sig : kSignals) {
        sigaction(sig, &sa, nullptr);
    }
    std::set_terminate(onTerminate);
}

bool writeCrashReport(const char* path, int sig) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    char line[128];
    std::snprintf(line, sizeof(line), "Signal %d: %s\nBacktrace:\n", sig, signalName(sig));
    write(fd, line);
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            write(fd, "Unhandled exception: ");
            write(fd, e.what());
            write(fd, "\n");
        } catch (...) {
            write(fd, "Unhandled exception of unknown type\n");
        }
    }
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
    close(fd);
    return true;
}

}  // namespace platform
