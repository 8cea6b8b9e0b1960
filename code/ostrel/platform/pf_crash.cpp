/*
 * Turns fatal signals and std::terminate into one call of the installed crash handler, then ends
 * the process with the signal's default action. onSignal runs the handler once and sends any
 * nested crash straight to endProcess. onTerminate first copies the exception's text into a
 * global, so writeCrashReport can print it without allocating. armCrashAlarm puts a deadline on
 * the handler's slower steps, and writeAll and decimal let the report be written with plain system
 * calls.
 */
#include "platform/pf_crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace platform {
namespace {

CrashHandler g_handler = nullptr;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The text of the exception std::terminate was called for; filled before the report is written,
// outside the signal handler.
char g_exceptionText[512];
bool g_exceptionKnown = false;

// The signal the alarm ends the process with.
volatile sig_atomic_t g_alarmSignal = SIGABRT;

// The signal is unblocked and its default action restored before it is raised again, so the
// process dies of it instead of re-entering onSignal. The _exit with 128 plus the signal covers
// the case where raise returns.
void endProcess(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

void onSignal(int sig) {
    // SA_NODEFER lets a second crash reach this handler while the first report is still running.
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

void onAlarm(int) {
    endProcess(g_alarmSignal);
}

void keepExceptionText() {
    std::exception_ptr current = std::current_exception();
    if (!current) {
        return;
    }
    const char* text = "of unknown type";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    // At most 511 bytes are copied into the zero-filled global, so its last byte stays the
    // terminator even for long texts.
    std::strncpy(g_exceptionText, text != nullptr ? text : "", sizeof(g_exceptionText) - 1);
    g_exceptionKnown = true;
}

void onTerminate() {
    keepExceptionText();
    onSignal(SIGABRT);
}

void put(int fd, const char* text) {
    writeAll(fd, text, std::strlen(text));
}

// The decimal digits of value, into a buffer of at least 12 characters.
const char* decimal(char* out, int value) {
    char digits[12];
    int n = 0;
    // Negating in unsigned arithmetic keeps INT_MIN in range; its 10 digits plus the sign and the
    // terminator fill all 12 characters.
    unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10u);
        v /= 10u;
    } while (v != 0u);
    char* p = out;
    if (value < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    *p = '\0';
    return out;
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
    // The first backtrace loads the unwinder, which allocates: never let that happen in a crash.
    void* frame[2];
    backtrace(frame, 2);
    // A stack of its own lets the handler run after a stack overflow, when the thread's own stack
    // has no room left.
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
    char number[12];
    put(fd, "Signal ");
    put(fd, decimal(number, sig));
    put(fd, ": ");
    put(fd, signalName(sig));
    put(fd, "\nBacktrace:\n");
    if (g_exceptionKnown) {
        put(fd, "Unhandled exception: ");
        put(fd, g_exceptionText);
        put(fd, "\n");
    }
    void* frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
    close(fd);
    return true;
}

void armCrashAlarm(int sig, unsigned seconds) {
    g_alarmSignal = sig;
    struct sigaction sa {};
    sa.sa_handler = onAlarm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    // Unblocked on this thread so that the alarm can be delivered here even if it was blocked
    // before.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    alarm(seconds);
}

int fileDescriptor(std::FILE* file) {
    return file != nullptr ? fileno(file) : -1;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure, so the loop cannot spin without making
        // progress.
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform
