#include "platform/pf_file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform {
namespace {

FileWriteFailHook g_failHook = nullptr;

bool hookFails(FileWriteStep step) {
    return g_failHook != nullptr && g_failHook(step);
}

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

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

void setFileWriteFailHook(FileWriteFailHook hook) {
    g_failHook = hook;
}

bool writeFileReplacing(const char* realPath, const void* data, size_t size) {
    if (realPath == nullptr || realPath[0] == '\0' || (data == nullptr && size > 0)) {
        return false;
    }
    const std::string target = realPath;
    if (target.back() == '/') {
        return false;
    }
    // mkstemp needs a writable template; it creates the file with mode 0600 and O_EXCL.
    std::string temp = target + ".XXXXXX";
    if (hookFails(FileWriteStep::Open)) {
        return false;
    }
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = !hookFails(FileWriteStep::Write) && writeAll(fd, static_cast<const uint8_t*>(data), size);
    ok = ok && !hookFails(FileWriteStep::Flush) && fsyncRetry(fd) == 0;
    // The file is closed whatever happened; a failed close after a good write still fails the write.
    const bool closeFailed = hookFails(FileWriteStep::Close);
    if (::close(fd) != 0 || closeFailed) {
        ok = false;
    }
    ok = ok && !hookFails(FileWriteStep::Rename) && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is in place; flushing the folder makes its name durable as well.
    if (!hookFails(FileWriteStep::SyncFolder)) {
        const int dirFd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsyncRetry(dirFd);
            ::close(dirFd);
        }
    }
    return true;
}

}  // namespace platform
