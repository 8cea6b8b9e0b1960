#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/pf_instance.h"
#include "temp_dir.h"

extern char** environ;

namespace {

enum class Victim { RunningCopy, OtherProgram, OtherUsersCopy };

// A copy of this program that waits for a signal (with SIGUSR1's default action, which ends it).
pid_t startCopy(bool asOtherUser) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (asOtherUser && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(9);
        signal(SIGUSR1, SIG_DFL);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(9);
        for (;;) pause();
    }
    char byte = 0;
    close(ready[1]);
    if (pid > 0 && read(ready[0], &byte, 1) != 1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(ready[0]);
        return -1;
    }
    close(ready[0]);
    return pid;
}

pid_t startOtherProgram() {
    char name[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {name, seconds, nullptr};
    pid_t pid = -1;
    return posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// A second start finds the lock held and a pid in it. It asks that process to come to the front
// only when the pid runs this program for this user: a pid left from an earlier run may belong to
// anything by now, and SIGUSR1 would end it. Either way the start gives up.
TEST(InstanceLock, SignalsOnlyARunningCopyOfTheSameUser) {
    struct Case {
        const char* name;
        Victim victim;
        bool signalled;
    };
    const Case cases[] = {
        {"a running copy", Victim::RunningCopy, true},
        {"another program", Victim::OtherProgram, false},
        {"another user's copy", Victim::OtherUsersCopy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.victim == Victim::OtherUsersCopy && geteuid() != 0) {
            continue;  // only root can start a process as another user
        }
        TempDir dir;
        platform::InstanceLock holder;
        ASSERT_TRUE(holder.acquire(dir.folder(), "Probe"));
        const pid_t victim = c.victim == Victim::OtherProgram ? startOtherProgram()
                                                               : startCopy(c.victim == Victim::OtherUsersCopy);
        ASSERT_GT(victim, 0);
        // The holder's pid is not written yet, or the file is left from a run whose pid is reused.
        const std::string pid = std::to_string(victim) + "\n";
        const int fd = open((dir.folder() + "Probe.lock").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
        close(fd);

        platform::InstanceLock second;
        EXPECT_FALSE(second.acquire(dir.folder(), "Probe"));

        int status = 0;
        pid_t ended = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.signalled ? 5000 : 300);
        while ((ended = waitpid(victim, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (ended == 0) {
            kill(victim, SIGKILL);
            waitpid(victim, &status, 0);
        }
        if (c.signalled) {
            EXPECT_NE(ended, 0) << "no signal came";
            EXPECT_TRUE(ended == 0 || (WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1)) << status;
        } else {
            EXPECT_EQ(ended, 0) << "the process got a signal: " << status;
        }
    }
}

}  // namespace
