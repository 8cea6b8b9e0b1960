#include "platform/pf_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

std::atomic<bool> g_raiseRequested{false};

void onRaiseSignal(int) {
    g_raiseRequested.store(true);
}

std::string lockName(const std::string& name) {
    std::string out;
    for (char c : name) {
        out.push_back(c == '/' || c == '\0' ? '_' : c);
    }
    return out + ".lock";
}

// True when pid runs this very program for this user: the pid in a lock file may be a stale one
// from an earlier run, by now given to any other process, which SIGUSR1 would end.
bool isRunningCopy(long pid) {
    // The owner from the status file: the owner of /proc/PID itself reads as root (or the overflow
    // id) for a process that changed its ids.
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%ld/status", pid);
    std::FILE* status = std::fopen(path, "re");
    if (status == nullptr) {
        return false;
    }
    char line[256];
    bool sameUser = false;
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        unsigned real = 0;
        unsigned effective = 0;
        if (std::sscanf(line, "Uid: %u %u", &real, &effective) == 2) {
            sameUser = effective == static_cast<unsigned>(geteuid());
            break;
        }
    }
    std::fclose(status);
    if (!sameUser) {
        return false;
    }
    std::snprintf(path, sizeof(path), "/proc/%ld/exe", pid);
    struct stat theirs {};
    struct stat ours {};
    return stat(path, &theirs) == 0 && stat("/proc/self/exe", &ours) == 0 && theirs.st_dev == ours.st_dev &&
           theirs.st_ino == ours.st_ino;
}

}  // namespace

bool consumeRaiseRequest() {
    return g_raiseRequested.exchange(false);
}

InstanceLock::~InstanceLock() {
    release();
}

bool InstanceLock::acquire(const std::string& folder, const std::string& name) {
    if (m_fd >= 0) {
        return true;
    }
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + lockName(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return true;  // no lock can be made here: do not keep the player from playing
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char buf[32] = {};
        const ssize_t n = pread(fd, buf, sizeof(buf) - 1, 0);
        close(fd);
        const long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
        if (pid > 0 && pid != static_cast<long>(getpid()) && isRunningCopy(pid)) {
            kill(static_cast<pid_t>(pid), SIGUSR1);
        }
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = onRaiseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);

    char buf[32];
    const int len = std::snprintf(buf, sizeof(buf), "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(fd, 0) == 0 && pwrite(fd, buf, static_cast<size_t>(len), 0) != len) {
        // The pid only serves the raise request; the lock holds without it.
    }
    m_fd = fd;
    return true;
}

void InstanceLock::release() {
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
        m_fd = -1;
    }
}

}  // namespace platform
