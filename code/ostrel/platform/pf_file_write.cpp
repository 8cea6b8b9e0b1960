/*
 * Replaces a file by writing its bytes to a uniquely named temporary beside it, flushing and
 * closing that, renaming it over the target, and finally flushing the folder, so a reader finds
 * either the old file or the whole new one. Each step first asks an optional test hook that can
 * fail it with EIO. The first failing step and its errno are reported through FileWriteError, and
 * the temporary is unlinked. The temporary's name pattern is shared with removeStaleTemporaries,
 * which finds leftovers at start and deletes those the caller claims.
 */
#include "platform/pf_file_write.h"

#include "platform/pf_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform {
namespace {

// Process-wide and unsynchronised; null means no step is ever failed by a test.
FileWriteFailHook g_failHook = nullptr;

bool hookFails(FileWriteStep step) {
    if (g_failHook == nullptr || !g_failHook(step)) {
        return false;
    }
    // Set so that the caller's failure path records EIO, just as after a failed system call.
    errno = EIO;
    return true;
}

// A temporary's name ends in the marker and the six letters or digits mkstemp makes of its X's.
constexpr std::string_view kTemporaryMarker = ".zentha-tmp-";
constexpr std::size_t kTemporaryRandom = 6;
// 12 marker characters plus 6 random ones: the 18 characters a temporary adds to a name.
constexpr std::size_t kTemporaryTail = kTemporaryMarker.size() + kTemporaryRandom;
// The longest file name (no folder) the system takes.
constexpr std::size_t kMaxFileName = 255;

bool tempLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Loops because write may take fewer bytes than asked; EINTR retries, and a zero return becomes
// EIO so the loop cannot spin forever.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int fsyncRetry(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// "save" gives ".", "/save" gives "/", "/a/b" gives "/a": the folder opened for the final fsync.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string temporaryTemplateFor(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t nameSize = slash == std::string::npos ? target.size() : target.size() - slash - 1;
    // Example: "/g/save.dat" (8-character name, 8 + 18 <= 255) gives
    // "/g/save.dat.zentha-tmp-XXXXXX"; a 240-character name (258 > 255) keeps only "/g/" and gives
    // "/g/.zentha-tmp-XXXXXX".
    std::string temp = nameSize + kTemporaryTail <= kMaxFileName ? target : target.substr(0, target.size() - nameSize);
    temp += kTemporaryMarker;
    temp.append(kTemporaryRandom, 'X');
    return temp;
}

bool isTemporaryName(std::string_view name, std::string_view* file) {
    if (name.size() < kTemporaryTail ||
        name.substr(name.size() - kTemporaryTail, kTemporaryMarker.size()) != kTemporaryMarker) {
        return false;
    }
    // Only the last six characters are checked; anything other than a letter or digit there means
    // the name is not such a temporary.
    for (std::size_t i = name.size() - kTemporaryRandom; i < name.size(); ++i) {
        if (!tempLetter(name[i])) {
            return false;
        }
    }
    if (file != nullptr) {
        *file = name.substr(0, name.size() - kTemporaryTail);
    }
    return true;
}

void setFileWriteFailHook(FileWriteFailHook hook) {
    g_failHook = hook;
}

bool fileWriteHookFails(FileWriteStep step) {
    return hookFails(step);
}

std::string describeFileWriteError(const FileWriteError& error) {
    const char* what = "writing";
    switch (error.step) {
        case FileWriteStep::Open: what = "creating"; break;
        case FileWriteStep::Write: what = "writing"; break;
        case FileWriteStep::Flush: what = "flushing"; break;
        case FileWriteStep::Close: what = "closing"; break;
        case FileWriteStep::Rename: what = "renaming over"; break;
        case FileWriteStep::SyncFolder: what = "flushing the folder of"; break;
    }
    char buffer[256];
    const char* text = ::strerror_r(error.error, buffer, sizeof buffer);
    return std::string(what) + " \"" + error.file + "\": " + (text != nullptr ? text : "unknown error");
}

bool writeFileReplacing(const char* realPath, const void* data, size_t size, FileWriteError* error) {
    // Notes the failed step and errno as the failing call left it.
    const auto fail = [error](FileWriteStep step, const std::string& file) {
        if (error != nullptr) {
            error->step = step;
            // A failing call that left errno at 0 is still reported with a nonzero error, EIO.
            error->error = errno != 0 ? errno : EIO;
            error->file = file;
        }
        return false;
    };
    // Null data is accepted only for an empty write.
    if (realPath == nullptr || realPath[0] == '\0' || (data == nullptr && size > 0)) {
        errno = EINVAL;
        return fail(FileWriteStep::Open, realPath != nullptr ? realPath : "");
    }
    // A link to a file is written through: the new file takes the place of the link's target, in
    // the target's folder, and the link stays.
    const std::string target = diskWriteThrough(realPath);
    // A path ending in '/' names a folder, which a file cannot replace.
    if (target.back() == '/') {
        errno = EISDIR;
        return fail(FileWriteStep::Open, target);
    }
    // mkstemp needs a writable template; it creates the file with mode 0600 and O_EXCL.
    std::string temp = temporaryTemplateFor(target);
    if (hookFails(FileWriteStep::Open)) {
        return fail(FileWriteStep::Open, temp);
    }
    // On success mkostemp replaces the X's in temp in place, so temp then holds the real
    // temporary's name for the rename and the unlink.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(FileWriteStep::Open, temp);
    }
    FileWriteStep failed = FileWriteStep::Open;
    int failedErrno = 0;
    // Records only the first failing step and its errno; later steps, such as the close that
    // always runs, cannot overwrite it.
    const auto step = [&](FileWriteStep s, bool ok) {
        if (!ok && failedErrno == 0) {
            failed = s;
            failedErrno = errno != 0 ? errno : EIO;
        }
        return ok;
    };
    bool ok = step(FileWriteStep::Write,
                   !hookFails(FileWriteStep::Write) && writeAll(fd, static_cast<const uint8_t*>(data), size));
    ok = ok && step(FileWriteStep::Flush, !hookFails(FileWriteStep::Flush) && fsyncRetry(fd) == 0);
    // The file is closed whatever happened; a failed close after a good write still fails the write.
    const bool closeFailed = hookFails(FileWriteStep::Close);
    // close runs even after a failed write or flush, so the descriptor is never kept open; the
    // hook is asked first, so a hooked failure still closes the file.
    if (!step(FileWriteStep::Close, ::close(fd) == 0 && !closeFailed)) {
        ok = false;
    }
    ok = ok && step(FileWriteStep::Rename,
                    !hookFails(FileWriteStep::Rename) && ::rename(temp.c_str(), target.c_str()) == 0);
    // On every failure path the target is as it was: the rename either did not run or failed.
    if (!ok) {
        ::unlink(temp.c_str());
        errno = failedErrno;
        // A failed rename reports the target; every other step reports the temporary.
        return fail(failed, failed == FileWriteStep::Rename ? target : temp);
    }
    // The new file is in place; flushing the folder makes its name durable as well.
    if (!hookFails(FileWriteStep::SyncFolder)) {
        // Errors here are ignored: the new file is already complete under its name.
        const int dirFd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsyncRetry(dirFd);
            ::close(dirFd);
        }
    }
    return true;
}

std::vector<std::string> removeStaleTemporaries(const std::string& folder,
                                                const std::function<bool(std::string_view name)>& isOwnFile) {
    std::vector<std::string> removed;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return removed;
    }
    // "" stays "" and "a/" stays "a/", so the paths built below never get a doubled slash.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        std::string_view own;
        // No file name: written for a file whose name was too long to be part of it.
        if (!isTemporaryName(name, &own) || (!own.empty() && (!isOwnFile || !isOwnFile(own)))) {
            // Skips names not of the temporary pattern and temporaries whose file the caller does
            // not claim; a temporary with an empty file name is taken without asking isOwnFile.
            continue;
        }
        const std::string path = prefix + std::string(name);
        struct stat st {};
        // lstat does not follow links, so a link or folder carrying the pattern is left alone.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        // A name whose unlink fails is left out of the returned list.
        if (::unlink(path.c_str()) == 0) {
            removed.emplace_back(name);
        }
    }
    ::closedir(dir);
    return removed;
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
