/*
 * Gathers a snapshot of the host for reporting and shows error messages. systemInfo joins the
 * PRETTY_NAME from /etc/os-release with uname's kernel fields, then adds the host and effective
 * user names, RAM and swap figures from sysinfo, and the device-backed mounts with their free and
 * total space. Each source is read on its own, so a failing call leaves only its own fields at
 * their defaults. showErrorBox uses an SDL message box when a display can show one and stderr
 * otherwise.
 */
#include "platform/pf_system.h"

#include <SDL.h>
#include <mntent.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/pf_window.h"

namespace platform {
namespace {

// Returns the PRETTY_NAME value with one pair of surrounding double quotes removed, so
// PRETTY_NAME="Foo 1" gives Foo 1. Returns "Linux" when the file cannot be read or has no such
// line.
std::string distributionName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 12, "PRETTY_NAME=") == 0) {
            std::string v = line.substr(12);
            // The size check keeps a value made of a single quote character from counting as both
            // the opening and the closing quote.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                v = v.substr(1, v.size() - 2);
            }
            return v;
        }
    }
    return "Linux";
}

}  // namespace

SystemInfo systemInfo() {
    SystemInfo info;
    utsname u{};
    info.os = distributionName();
    if (uname(&u) == 0) {
        // Appends the sysname, release and machine in parentheses to the distribution name. If
        // uname fails, os holds only the distribution name and host stays empty.
        info.os += std::string(" (") + u.sysname + " " + u.release + " " + u.machine + ")";
        info.host = u.nodename;
    }
    // Uses the effective user ID, so a process running with changed privileges reports the account
    // it acts as.
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
        info.user = pw->pw_name;
    }
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        // mem_unit converts sysinfo's counts to bytes, and a zero unit is read as 1. For example,
        // totalram 4194304 with mem_unit 4096 gives 17179869184 bytes, which is 16777216 KB.
        const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        info.totalPhysKB = si.totalram * unit / 1024;
        // Buffer memory is counted as free along with free RAM.
        info.freePhysKB = (si.freeram + si.bufferram) * unit / 1024;
        info.totalSwapKB = si.totalswap * unit / 1024;
        info.freeSwapKB = si.freeswap * unit / 1024;
        info.totalVirtKB = info.totalPhysKB + info.totalSwapKB;
        info.freeVirtKB = info.freePhysKB + info.freeSwapKB;
        if (info.totalPhysKB > 0) {
            // Percent in use, with the division rounding the free share down. For example,
            // 16000000 KB total and 4000000 KB free gives 100 - 25 = 75. The guard keeps a zero
            // total from dividing by zero, leaving the load at 0.
            info.memoryLoad = static_cast<uint32_t>(100 - info.freePhysKB * 100 / info.totalPhysKB);
        }
    }
    if (FILE* mtab = setmntent("/proc/self/mounts", "r")) {
        while (const mntent* m = getmntent(mtab)) {
            // Keeps only entries whose source begins with '/', which is a device path; proc,
            // sysfs, tmpfs and similar sources fail this test and are skipped.
            if (m->mnt_fsname == nullptr || m->mnt_fsname[0] != '/') {
                continue;  // pseudo file systems
            }
            struct statvfs vfs {};
            // Mount points that statvfs cannot read are left out rather than listed with zero
            // sizes.
            if (statvfs(m->mnt_dir, &vfs) != 0) {
                continue;
            }
            MountInfo mi;
            mi.path = m->mnt_dir;
            mi.fsType = m->mnt_type;
            mi.device = m->mnt_fsname;
            // f_bavail counts the blocks available to unprivileged users. The count is widened to
            // 64 bits before the multiply by the fragment size, so large disks do not overflow.
            mi.freeMB = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize / 1048576u;
            mi.totalMB = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize / 1048576u;
            info.mounts.push_back(std::move(mi));
        }
        endmntent(mtab);
    }
    return info;
}

void showErrorBox(const char* title, const char* text, Window* owner) {
    // Headless runs (tests, CI) never open a box that would wait for a click.
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        std::fprintf(stderr, "%s\n%s\n", title, text);
        return;
    }
    SDL_Window* parent = owner != nullptr ? owner->sdlWindow() : nullptr;
    // When SDL cannot show the box, for example with no display connection, the title and text
    // still reach stderr.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, parent) != 0) {
        std::fprintf(stderr, "%s\n%s\n", title, text);
    }
}

}  // namespace platform
