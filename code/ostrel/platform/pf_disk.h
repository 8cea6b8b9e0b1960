#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What the file system says about one path (symbolic links followed).
struct DiskInfo {
    bool exists = false;
    bool isDir = false;
    bool isFile = false;  // a regular file, the only kind the file layer reads
    uint64_t size = 0;
    int64_t mtimeNs = 0;  // last change, nanoseconds
};

// The longest path the file system takes, terminator included.
std::size_t diskPathMax();

bool diskStat(const char* path, DiskInfo& info);
// How many status calls diskStat has made so far (tests count the disk work of a look-up with it).
uint64_t diskStatCalls();
bool diskIsDir(const char* path);
// Whether anything at all is at the path, a link not followed: a file, a folder, a link whose target
// is missing, a pipe or a device.
bool diskEntryThere(const char* path);

// The file a write to `path` should replace: when the path is a symbolic link (or a chain of them)
// to an existing regular file, that file's own path, so that the write goes to the file the link
// names and the link stays a link; otherwise the path as given.
std::string diskWriteThrough(const char* path);

// Names in a folder ("." and ".." left out), in no particular order. False when it cannot be read.
bool diskListDir(const char* path, std::vector<std::string>& names);

enum class MakeDirResult { Made, Exists, NoParent, Failed };
// Makes one folder (mode 0755 less the umask).
MakeDirResult diskMakeDir(const char* path);

bool diskRemoveFile(const char* path);
bool diskRemoveDir(const char* path);
// Removes a folder with everything inside it; links are removed, never followed.
bool diskRemoveTree(const char* path);
bool diskRename(const char* from, const char* to);

// A new folder only this user can enter (mode 0700), made from `prefix` + six random characters.
// Returns it with a trailing '/', or empty on failure.
std::string diskMakePrivateDir(const std::string& prefix);

// Creates (or empties) the file and writes all bytes; true only when every byte is written and the
// file closed without error.
bool diskWriteFile(const char* path, const void* data, std::size_t size);

// A file opened for reading.
class DiskFile {
public:
    DiskFile() = default;
    ~DiskFile();
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Opens a regular file (a folder, a pipe or a device is refused, without waiting on it).
    bool open(const char* path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    uint64_t size() const { return m_size; }
    // Reads up to `size` bytes (fewer only at the end of the file); -1 on error.
    int64_t read(void* buffer, std::size_t size);
    // whence as in fseek: 0 set, 1 current, 2 end. Returns the new position or -1.
    int64_t seek(int64_t offset, int whence);

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};

// A file's bytes mapped read-only into memory; they stay valid while the mapping lives.
class DiskMapping {
public:
    DiskMapping() = default;
    ~DiskMapping();
    DiskMapping(const DiskMapping&) = delete;
    DiskMapping& operator=(const DiskMapping&) = delete;

    // Maps a regular, non-empty file whole.
    bool open(const char* path);
    const uint8_t* data() const { return m_data; }
    uint64_t size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
};

// Runs the C library's number parsing and printing in the "C" locale for as long as it lives.
class ClassicLocaleScope {
public:
    ClassicLocaleScope();
    ~ClassicLocaleScope();
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    void* m_previous = nullptr;
};

}  // namespace platform
