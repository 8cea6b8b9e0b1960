#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The file layer. Every path argument is virtual ("root:rest", translated through g_fileServer) except
// file_open's, which is real. '\\' is read as '/'. A path that does not exist as written is looked up
// without regard to case, folder by folder; a file missing on disk is looked up in a ".zip" or ".pak"
// archive standing for one of the folders on its path inside the game folder (root "home").
// Main thread only.

inline constexpr int FILE_MODE_CASELESS = 1 << 12;  // archive members are matched without regard to case

// An open file on disk or a member of an archive.
class aFile {
public:
    ~aFile();
    aFile(const aFile&) = delete;
    aFile& operator=(const aFile&) = delete;

    // Reads up to `size` bytes; fewer only at the end. -1 on error.
    int64_t read(void* buffer, std::size_t size);
    // whence: 0 from the start, 1 from the current position, 2 from the end. New position or -1.
    int64_t seek(int64_t offset, int whence);
    // Size in bytes (the uncompressed size of an archive member).
    uint64_t size() const { return m_size; }
    bool isArchiveMember() const { return m_member != nullptr; }

    struct Impl;
    struct Member;

private:
    explicit aFile(Impl* disk, Member* member, uint64_t size);
    friend std::unique_ptr<aFile> file_open(const char*, int, int);

    Impl* m_disk = nullptr;
    Member* m_member = nullptr;
    uint64_t m_size = 0;
};
using aFilePtr = std::unique_ptr<aFile>;

// Opens a real path: the file on disk, else the member of an archive. Null when neither exists.
aFilePtr file_open(const char* realPath, int openFlags = 0, int modes = FILE_MODE_CASELESS);
// How many times a file has been asked for so far (file_open and the streams that read a file
// themselves count one each, found or not): per-frame code asks for none.
std::size_t file_openCount();
void file_countOpen();

// The whole file in a new array (the caller delete[]s it) and its size; null and 0 when the file is
// empty or cannot be read (logged).
unsigned char* file_readFullAndMalloc(const char* path, uint32_t& size);
// Size in bytes (an archive member's own, uncompressed size); 0 when the file cannot be opened.
uint32_t file_getSize(const char* path);
bool file_exists(const char* path);
bool file_existsOnDisk(const char* path);
// What lies on disk at a path, a link not followed when its target is missing: nothing; a regular
// file the layer can read (through a link or not); or something else that takes the name (a folder,
// a link whose target is missing, a pipe, a device). file_exists is false for the last kind, which
// still holds the name: a file meant to be there is then not readable, and nothing may be written
// or moved over it.
enum class DiskEntry { None, File, Other };
DiskEntry file_entryOnDisk(const char* path);
bool file_dirExists(const char* path);
bool file_dirExistsOnDisk(const char* path);
// Creates or replaces the file; true only when every byte was written and the file closed.
bool file_writeFull(const char* path, const void* data, uint32_t size);
// Renames a file (the target is replaced).
bool file_rename(const char* from, const char* to);

// The folder part of a virtual path as written, not translated: everything up to and including its
// last '/', '\\' or root colon; empty when it has none.
std::string file_folderOf(std::string_view path);

// Parts of the real path.
std::string file_getPath(const char* path);
std::string file_getName(const char* path);
std::string file_getExt(const char* path);

// The real path as translated through the roots, with '\\' read as '/'. No disk access.
std::string file_realPath(const char* path);
// The real path as the disk spells it (case fixed) when the file or folder exists on disk; otherwise
// the translated path. Two names of one file give the same text.
std::string file_resolvePath(const char* path);

// Names read from data (includes, list entries, file names in settings) must stay inside the game's
// folders: a ".." component, an absolute path or a path starting with '/' or '\\' after its root is
// refused and logged. A refused name is to be treated as a missing file.
bool file_isSafeDataPath(const char* path);

// For the file server: where a write to a real path lands (an existing file of that name in any case,
// else the name in its folder as the disk spells the folder), and the note that the layer changed
// something there (drops the cached listing of its folder).
std::string file_diskTarget(const std::string& realPath);
void file_noteDiskChange(const std::string& realPath);

// Closes every cached archive (also done at exit).
void file_clearArchiveCache();
// Drops every cached folder listing and resolved name (tests; changes made outside the layer).
void file_forgetDiskCache();
// Tests: called by file_readFullAndMalloc between a disk file's size query and its read (null: none).
void file_setSizeQueryHook(void (*hook)());

// A whole file in memory.
class aFileBuffer {
public:
    aFileBuffer() = default;
    explicit aFileBuffer(const char* path) { load(path); }
    ~aFileBuffer() { free(); }
    aFileBuffer(const aFileBuffer&) = delete;
    aFileBuffer& operator=(const aFileBuffer&) = delete;

    // Frees the old data and reads the file; false when nothing arrived.
    bool load(const char* path);
    void free();

    const unsigned char* getData() const { return m_data; }
    unsigned char* getData() { return m_data; }
    uint32_t getSize() const { return m_size; }
    bool ownsData() const { return m_owns; }

private:
    unsigned char* m_data = nullptr;
    bool m_owns = false;
    uint32_t m_size = 0;
};
