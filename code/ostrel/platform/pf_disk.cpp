/*
 * Wraps POSIX calls for the file layer: status queries, folder work, removal and renames,
 * whole-file writes, and two read-only views of a file. DiskFile reads a descriptor in loops,
 * while DiskMapping maps the whole file. Both open with O_NONBLOCK and keep only regular files.
 * ClassicLocaleScope switches the calling thread to a shared C locale and back.
 */
#include "platform/pf_disk.h"

#include "platform/pf_file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

std::size_t diskPathMax() {
    return PATH_MAX;
}

namespace {
std::atomic<uint64_t> g_statCalls{0};
}  // namespace

uint64_t diskStatCalls() { return g_statCalls.load(std::memory_order_relaxed); }

bool diskStat(const char* path, DiskInfo& info) {
    // Counted before any check, so calls with an empty path are counted too.
    g_statCalls.fetch_add(1, std::memory_order_relaxed);
    struct stat st {};
    if (path == nullptr || path[0] == '\0' || ::stat(path, &st) != 0) {
        info = DiskInfo{};
        return false;
    }
    info.exists = true;
    info.isDir = S_ISDIR(st.st_mode);
    info.isFile = S_ISREG(st.st_mode);
    info.size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds fold into one count: 2 s and 500 ns give 2000000500.
    info.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

bool diskIsDir(const char* path) {
    DiskInfo info;
    return diskStat(path, info) && info.isDir;
}

bool diskEntryThere(const char* path) {
    struct stat st {};
    // lstat, unlike the stat in diskStat, succeeds for a link whose target is missing.
    return path != nullptr && path[0] != '\0' && ::lstat(path, &st) == 0;
}

std::string diskWriteThrough(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return path != nullptr ? path : "";
    }
    struct stat link {};
    struct stat target {};
    // lstat must see a link and stat, which follows it, a regular file; any other case keeps the
    // path as given. realpath then resolves the whole chain of links.
    if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode) || ::stat(path, &target) != 0 || !S_ISREG(target.st_mode)) {
        return path;
    }
    char* real = ::realpath(path, nullptr);
    if (real == nullptr) {
        return path;
    }
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool diskListDir(const char* path, std::vector<std::string>& names) {
    names.clear();
    // A null or empty path lists the current folder.
    DIR* dir = ::opendir(path != nullptr && path[0] != '\0' ? path : ".");
    if (dir == nullptr) {
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) {
            continue;
        }
        names.emplace_back(n);
    }
    ::closedir(dir);
    return true;
}

MakeDirResult diskMakeDir(const char* path) {
    if (::mkdir(path, 0755) == 0) {
        return MakeDirResult::Made;
    }
    switch (errno) {
        case EEXIST:
            // EEXIST also comes when a file or another non-folder holds the name; that case is
            // reported as Failed, not Exists.
            return diskIsDir(path) ? MakeDirResult::Exists : MakeDirResult::Failed;
        case ENOENT:
            return MakeDirResult::NoParent;
        default:
            return MakeDirResult::Failed;
    }
}

bool diskRemoveFile(const char* path) {
    return ::unlink(path) == 0;
}

bool diskRemoveDir(const char* path) {
    return ::rmdir(path) == 0;
}

bool diskRemoveTree(const char* path) {
    struct stat st {};
    if (::lstat(path, &st) != 0) {
        // A path that is already gone counts as removed.
        return errno == ENOENT;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::unlink(path) == 0;
    }
    std::vector<std::string> names;
    diskListDir(path, names);
    bool ok = true;
    for (const std::string& name : names) {
        // The recursive call comes before && ok, so one failure does not stop the remaining
        // entries from being tried; ok keeps the combined result.
        ok = diskRemoveTree((std::string(path) + "/" + name).c_str()) && ok;
    }
    return ::rmdir(path) == 0 && ok;
}

bool diskRename(const char* from, const char* to) {
    // When fileWriteHookFails reports the Rename step, rename is never called and the result is
    // false.
    return !fileWriteHookFails(FileWriteStep::Rename) && ::rename(from, to) == 0;
}

std::string diskMakePrivateDir(const std::string& prefix) {
    std::vector<char> name(prefix.begin(), prefix.end());
    // mkdtemp replaces the six trailing X characters and needs a writable, terminated template,
    // hence the vector.
    for (const char c : {'X', 'X', 'X', 'X', 'X', 'X', '\0'}) {
        name.push_back(c);
    }
    if (::mkdtemp(name.data()) == nullptr) {
        return {};
    }
    ::chmod(name.data(), 0700);
    return std::string(name.data()) + "/";
}

bool diskWriteFile(const char* path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        return false;
    }
    // An empty write skips fwrite, so data is never read; the result of fclose also counts,
    // because buffered bytes are written there.
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

DiskFile::~DiskFile() {
    close();
}

bool DiskFile::open(const char* path) {
    // Closing first lets one object be reopened without keeping the earlier descriptor open.
    close();
    // Not blocking: a pipe without a writer would hold the game until one came. A regular file
    // reads as ever, and anything else is refused below.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = static_cast<uint64_t>(st.st_size);
    return true;
}

void DiskFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        m_size = 0;
    }
}

int64_t DiskFile::read(void* buffer, std::size_t size) {
    if (m_fd < 0) {
        return -1;
    }
    std::size_t done = 0;
    // Loops because read may return fewer bytes than asked. A return of 0 marks the end of the
    // file and ends the loop with the count so far, and EINTR retries.
    while (done < size) {
        const ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t DiskFile::seek(int64_t offset, int whence) {
    if (m_fd < 0) {
        return -1;
    }
    // Any whence other than 1 or 2 is treated as 0.
    const int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return static_cast<int64_t>(::lseek(m_fd, static_cast<off_t>(offset), w));
}

DiskMapping::~DiskMapping() {
    if (m_data != nullptr) {
        ::munmap(const_cast<uint8_t*>(m_data), static_cast<size_t>(m_size));
    }
}

bool DiskMapping::open(const char* path) {
    // Refuses a second open instead of replacing a live mapping.
    if (m_data != nullptr) {
        return false;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // as DiskFile::open
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    void* mapped = MAP_FAILED;
    // A zero-length file is refused here, since mmap cannot map zero bytes.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);  // the mapping keeps the file
    if (mapped == MAP_FAILED) {
        return false;
    }
    m_data = static_cast<const uint8_t*>(mapped);
    m_size = static_cast<uint64_t>(st.st_size);
    return true;
}

namespace {
locale_t classicLocale() {
    // Made once for all threads; when newlocale fails it is null and the scope changes nothing.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
}  // namespace

ClassicLocaleScope::ClassicLocaleScope() {
    if (const locale_t c = classicLocale()) {
        // uselocale changes only the calling thread and returns its previous locale, which the
        // destructor restores.
        m_previous = ::uselocale(c);
    }
}

ClassicLocaleScope::~ClassicLocaleScope() {
    if (m_previous != nullptr) {
        ::uselocale(static_cast<locale_t>(m_previous));
    }
}

}  // namespace platform
