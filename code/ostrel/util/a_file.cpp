#include "util/a_file.h"

#include <zzip/zzip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/pf_disk.h"
#include "util/a_file_server.h"
#include "util/a_log.h"
#include "util/a_string_less.h"

static_assert(FILE_MODE_CASELESS == ZZIP_CASELESS, "the caseless mode is zziplib's");

namespace {

// ---------------------------------------------------------------------------------------------------
// Finding names on disk without regard to case. Folder listings and resolved names are cached; a
// name missing from a listing is tried as it is written (one status call), so a file made by others
// after the listing was read is found under its exact name; the layer's own writes drop the listing of
// the folder they change. A name resolved earlier is checked with one status call.

struct Listing {
    bool readable = false;
    std::vector<std::string> names;  // byte order
};

struct DiskCache {
    std::unordered_map<std::string, Listing> listings;     // folder ("" = working folder) -> names
    std::unordered_map<std::string, std::string> resolved;  // path as asked -> path as on disk
};

// Never destroyed: the file server of the application object (itself static) still uses it on exit.
DiskCache& diskCache() {
    static DiskCache* const cache = new DiskCache;
    return *cache;
}

std::string normalised(const char* path) {
    std::string p = path != nullptr ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string parentFolder(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

void forgetFolder(const std::string& folder) {
    std::string key = folder;
    while (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    diskCache().listings.erase(key);
}

const Listing& listFolder(const std::string& folder) {
    DiskCache& cache = diskCache();
    if (const auto it = cache.listings.find(folder); it != cache.listings.end()) {
        return it->second;
    }
    Listing& l = cache.listings[folder];
    l.readable = platform::diskListDir(folder.empty() ? "." : folder.c_str(), l.names);
    if (!l.readable) {
        l.names.clear();
    }
    std::sort(l.names.begin(), l.names.end());
    return l;
}

// The entry of `folder` named `name`: the exact name when there is one, else the first in byte order
// that matches without regard to case. Null when the listing has none.
const std::string* findEntry(const std::string& folder, const std::string& name) {
    const Listing& l = listFolder(folder);
    const auto exact = std::lower_bound(l.names.begin(), l.names.end(), name);
    if (exact != l.names.end() && *exact == name) {
        return &*exact;
    }
    for (const std::string& n : l.names) {
        if (a_equalsNoCase(n, name)) {
            return &n;
        }
    }
    return nullptr;
}

// Finds `path` (already translated) on disk. On success `found` holds it as the disk spells it.
bool resolveOnDisk(const std::string& path, std::string& found, platform::DiskInfo& info) {
    if (path.empty() || path.size() >= platform::diskPathMax()) {
        return false;
    }
    DiskCache& cache = diskCache();
    if (const auto it = cache.resolved.find(path); it != cache.resolved.end()) {
        if (platform::diskStat(it->second.c_str(), info)) {
            found = it->second;
            return true;
        }
        cache.resolved.erase(it);
    }
    // Component by component from the start, through the cached listings.
    std::string built;
    size_t pos = 0;
    if (path[0] == '/') {
        built = "/";
        pos = 1;
    }
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        const bool last = end == std::string::npos;
        if (last) {
            end = path.size();
        }
        const std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) {
            continue;
        }
        std::string folderKey = built;
        if (folderKey.size() > 1 && folderKey.back() == '/') {
            folderKey.pop_back();
        }
        if (part == "." || part == "..") {
            built += part;
        } else if (const std::string* entry = findEntry(folderKey, part)) {
            built += *entry;
        } else if (platform::diskStat((built + part).c_str(), info)) {
            // Made since the listing was read (or the folder cannot be listed): read it again next time.
            built += part;
            forgetFolder(folderKey);
        } else {
            return false;
        }
        if (!last) {
            built += '/';
        }
    }
    if (!platform::diskStat(built.c_str(), info)) {
        return false;
    }
    found = built;
    cache.resolved[path] = built;
    return true;
}

// The place to write `real`: an existing file of that name in any case, else the name in its folder
// as the disk spells the folder.
std::string writeTarget(const std::string& real) {
    std::string found;
    platform::DiskInfo info;
    if (resolveOnDisk(real, found, info) && !info.isDir) {
        return found;
    }
    const std::string parent = parentFolder(real);
    std::string name = real.substr(parent.size());
    if (!parent.empty() && resolveOnDisk(parent, found, info) && info.isDir) {
        if (found.back() != '/') {
            found.push_back('/');
        }
        return found + name;
    }
    return real;
}

// ---------------------------------------------------------------------------------------------------
// Archives standing for folders: cache of open archive directories by base path, and the base paths
// known to have no archive.

// Keys are the base paths in ASCII lower case: one hash per look-up, however many bases are known.
std::string caselessKey(const std::string& path) {
    std::string key = path;
    for (char& c : key) {
        c = static_cast<char>(aCaselessLess::lower(static_cast<unsigned char>(c)));
    }
    return key;
}

struct ArchiveCache {
    // Bases without an archive are only a short cut; names that come from data can make any number
    // of them, so the set starts again when it holds this many.
    static constexpr size_t kMaxMissing = 4096;

    std::unordered_map<std::string, ZZIP_DIR*> open;
    std::unordered_set<std::string> missing;

    void clear() {
        for (auto& [base, dir] : open) {
            zzip_dir_close(dir);
        }
        open.clear();
        missing.clear();
    }
};

// Never destroyed, like the listings; the open archives are closed at exit.
ArchiveCache& archiveCache() {
    static ArchiveCache* const cache = [] {
        std::atexit(file_clearArchiveCache);
        return new ArchiveCache;
    }();
    return *cache;
}

void changedOnDisk(const std::string& realPath) {
    forgetFolder(parentFolder(realPath));
    archiveCache().missing.clear();
}

std::string gameFolder() {
    std::string home = g_fileServer != nullptr ? g_fileServer->getAssign("home") : aFileServer::getExePath();
    if (!home.empty() && home.back() != '/') {
        home.push_back('/');
    }
    return home;
}

// The archive standing for the folder `base` (a real path without trailing '/'), opened and cached
// on first use. Null when there is none.
ZZIP_DIR* archiveFor(const std::string& base) {
    ArchiveCache& cache = archiveCache();
    std::string key = caselessKey(base);
    if (const auto it = cache.open.find(key); it != cache.open.end()) {
        return it->second;
    }
    if (cache.missing.count(key) != 0) {
        return nullptr;
    }
    for (const char* ext : {".zip", ".pak"}) {
        std::string found;
        platform::DiskInfo info;
        if (!resolveOnDisk(base + ext, found, info) || info.isDir) {
            continue;
        }
        zzip_error_t error = ZZIP_NO_ERROR;
        ZZIP_DIR* dir = zzip_dir_open(found.c_str(), &error);
        if (dir == nullptr) {
            log_puts(("file_open. Damaged archive: " + found).c_str());
            break;
        }
        cache.open.emplace(std::move(key), dir);
        return dir;
    }
    if (cache.missing.size() >= ArchiveCache::kMaxMissing) {
        cache.missing.clear();
    }
    cache.missing.insert(std::move(key));
    return nullptr;
}

// Walks the folders of `real` inside the game folder from the deepest up and returns the first
// archive standing for one of them; `cut` is the length of its base path. With `wholePath` the path
// itself may be the folder an archive stands for (cut = its length).
ZZIP_DIR* findArchive(const std::string& real, size_t& cut, bool wholePath) {
    const std::string home = gameFolder();
    if (home.size() < 2 || real.size() <= home.size() ||
        !a_equalsNoCase(std::string_view(real).substr(0, home.size()), home)) {
        return nullptr;
    }
    size_t end = real.size();
    if (wholePath) {
        if (ZZIP_DIR* dir = archiveFor(real)) {
            cut = real.size();
            return dir;
        }
    }
    while (end > home.size()) {
        const size_t slash = real.rfind('/', end - 1);
        if (slash == std::string::npos || slash < home.size()) {
            break;
        }
        if (slash > home.size() && real[slash - 1] != '/') {
            if (ZZIP_DIR* dir = archiveFor(real.substr(0, slash))) {
                cut = slash;
                return dir;
            }
        }
        end = slash;
    }
    return nullptr;
}

// The size an archive member declares is only believed when its stored bytes can hold it: a stored
// member is exactly as long as its data, and deflate never expands more than 1032 times.
bool plausibleMemberSize(const ZZIP_STAT& st) {
    constexpr int64_t kDeflateMaxRatio = 1032;
    if (st.d_csize < 0) {
        return false;
    }
    if (st.d_compr == 0) {
        return st.st_size == st.d_csize;
    }
    return static_cast<int64_t>(st.st_size) <= static_cast<int64_t>(st.d_csize) * kDeflateMaxRatio + 64;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// aFile

struct aFile::Impl {
    platform::DiskFile file;
};

aFile::aFile(Impl* disk, void* member, uint64_t size) : m_disk(disk), m_member(member), m_size(size) {}

aFile::~aFile() {
    delete m_disk;
    if (m_member != nullptr) {
        zzip_file_close(static_cast<ZZIP_FILE*>(m_member));
    }
}

int64_t aFile::read(void* buffer, std::size_t size) {
    if (m_disk != nullptr) {
        return m_disk->file.read(buffer, size);
    }
    std::size_t done = 0;
    while (done < size) {
        const zzip_ssize_t n = zzip_file_read(static_cast<ZZIP_FILE*>(m_member), static_cast<char*>(buffer) + done,
                                              static_cast<zzip_size_t>(size - done));
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t aFile::seek(int64_t offset, int whence) {
    if (m_disk != nullptr) {
        return m_disk->file.seek(offset, whence);
    }
    const int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return static_cast<int64_t>(zzip_seek(static_cast<ZZIP_FILE*>(m_member), static_cast<zzip_off_t>(offset), w));
}

// ---------------------------------------------------------------------------------------------------
// Free functions

std::string file_realPath(const char* path) {
    return g_fileServer != nullptr ? g_fileServer->manglePath(path) : normalised(path);
}

std::string file_resolvePath(const char* path) {
    const std::string real = file_realPath(path);
    std::string found;
    platform::DiskInfo info;
    return resolveOnDisk(real, found, info) ? found : real;
}

aFilePtr file_open(const char* realPath, int, int modes) {
    const std::string real = normalised(realPath);
    std::string found;
    platform::DiskInfo info;
    if (resolveOnDisk(real, found, info) && !info.isDir) {
        auto* disk = new aFile::Impl;
        if (disk->file.open(found.c_str())) {
            const uint64_t size = disk->file.size();
            return aFilePtr(new aFile(disk, nullptr, size));
        }
        delete disk;
    }
    if (real.size() >= platform::diskPathMax()) {
        return nullptr;
    }
    size_t cut = 0;
    ZZIP_DIR* dir = findArchive(real, cut, false);
    if (dir == nullptr) {
        return nullptr;
    }
    const std::string member = real.substr(cut + 1);
    ZZIP_FILE* fp = zzip_file_open(dir, member.c_str(), modes & ZZIP_CASELESS);
    if (fp == nullptr) {
        return nullptr;
    }
    ZZIP_STAT st{};
    if (zzip_file_stat(fp, &st) != 0 || st.st_size < 0) {
        zzip_file_close(fp);
        return nullptr;
    }
    if (!plausibleMemberSize(st)) {
        zzip_file_close(fp);
        log_puts(("file_open. Damaged archive member: " + real).c_str());
        return nullptr;
    }
    return aFilePtr(new aFile(nullptr, fp, static_cast<uint64_t>(st.st_size)));
}

unsigned char* file_readFullAndMalloc(const char* path, uint32_t& size) {
    size = 0;
    aFilePtr file = file_open(file_realPath(path).c_str(), 0, FILE_MODE_CASELESS);
    if (file == nullptr) {
        log_printf("file_readFullAndMalloc. Error open file: %s", path != nullptr ? path : "");
        return nullptr;
    }
    const uint64_t length = file->size();
    if (length == 0) {
        return nullptr;
    }
    if (length > 0xFFFFFFFFull) {
        log_printf("file_readFullAndMalloc. File too large: %s", path);
        return nullptr;
    }
    // The buffer grows with the bytes that really arrive, so a size that lies (a damaged archive
    // member) costs no more memory than the data behind it.
    constexpr uint64_t kFirstChunk = 1 << 20;
    uint64_t capacity = std::min(length, kFirstChunk);
    std::unique_ptr<unsigned char[]> data(new unsigned char[capacity]);
    uint64_t done = 0;
    while (done < length) {
        if (done == capacity) {
            const uint64_t grown = std::min(length, capacity * 2);
            std::unique_ptr<unsigned char[]> bigger(new unsigned char[grown]);
            std::memcpy(bigger.get(), data.get(), done);
            data = std::move(bigger);
            capacity = grown;
        }
        const int64_t n = file->read(data.get() + done, capacity - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    if (done != length) {
        log_printf("file_readFullAndMalloc. Error read file: %s", path);
        return nullptr;
    }
    size = static_cast<uint32_t>(length);
    return data.release();
}

uint32_t file_getSize(const char* path) {
    aFilePtr file = file_open(file_realPath(path).c_str(), 0, FILE_MODE_CASELESS);
    if (file == nullptr) {
        log_printf("file_getSize. Error open file: %s", path != nullptr ? path : "");
        return 0;
    }
    return file->size() > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(file->size());
}

bool file_exists(const char* path) {
    return file_open(file_realPath(path).c_str(), 0, FILE_MODE_CASELESS) != nullptr;
}

bool file_existsOnDisk(const char* path) {
    std::string found;
    platform::DiskInfo info;
    return resolveOnDisk(file_realPath(path), found, info);
}

bool file_dirExistsOnDisk(const char* path) {
    std::string real = file_realPath(path);
    if (real.size() > 1 && real.back() == '/') {
        real.pop_back();
    }
    std::string found;
    platform::DiskInfo info;
    return resolveOnDisk(real, found, info) && info.isDir;
}

bool file_dirExists(const char* path) {
    if (file_dirExistsOnDisk(path)) {
        return true;
    }
    std::string real = file_realPath(path);
    while (real.size() > 1 && real.back() == '/') {
        real.pop_back();
    }
    size_t cut = 0;
    ZZIP_DIR* dir = findArchive(real, cut, true);
    if (dir == nullptr) {
        return false;
    }
    if (cut >= real.size()) {
        return true;  // the archive stands for this very folder
    }
    const std::string folder = real.substr(cut + 1) + "/";
    bool found = false;
    zzip_rewinddir(dir);
    while (const ZZIP_DIRENT* entry = zzip_readdir(dir)) {
        const std::string_view name(entry->d_name != nullptr ? entry->d_name : "");
        if (name.size() >= folder.size() && a_equalsNoCase(name.substr(0, folder.size()), folder)) {
            found = true;
            break;
        }
    }
    zzip_rewinddir(dir);
    return found;
}

bool file_writeFull(const char* path, const void* data, uint32_t size) {
    const std::string target = writeTarget(file_realPath(path));
    const bool ok = (data != nullptr || size == 0) && platform::diskWriteFile(target.c_str(), data, size);
    changedOnDisk(target);
    if (!ok) {
        log_printf("file_writeFull. Error write file: %s", path != nullptr ? path : "");
    }
    return ok;
}

bool file_rename(const char* from, const char* to) {
    const std::string source = writeTarget(file_realPath(from));
    const std::string target = writeTarget(file_realPath(to));
    const bool ok = platform::diskRename(source.c_str(), target.c_str());
    changedOnDisk(source);
    changedOnDisk(target);
    if (!ok) {
        log_printf("file_rename. Error rename file: %s", from != nullptr ? from : "");
    }
    return ok;
}

std::string file_getPath(const char* path) {
    const std::string real = file_realPath(path);
    const size_t slash = real.rfind('/');
    return slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
}

std::string file_getName(const char* path) {
    const std::string real = file_realPath(path);
    const size_t slash = real.rfind('/');
    return slash == std::string::npos ? real : real.substr(slash + 1);
}

std::string file_getExt(const char* path) {
    const std::string name = file_getName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool file_isSafeDataPath(const char* path) {
    const std::string p = normalised(path);
    const size_t colon = p.find(':');
    bool safe = true;
    if (colon == 1 || (!p.empty() && p[0] == '/')) {
        safe = false;  // a drive or an absolute path
    } else if (colon != std::string::npos && colon + 1 < p.size() && p[colon + 1] == '/') {
        safe = false;
    } else {
        const std::string rest = colon == std::string::npos ? p : p.substr(colon + 1);
        size_t start = 0;
        while (start <= rest.size()) {
            size_t end = rest.find('/', start);
            if (end == std::string::npos) {
                end = rest.size();
            }
            if (rest.compare(start, end - start, "..") == 0) {
                safe = false;
                break;
            }
            start = end + 1;
        }
    }
    if (!safe) {
        log_puts((std::string("file_isSafeDataPath. Path leaves the game folders, ignored: ") + (path ? path : "")).c_str());
    }
    return safe;
}

void file_clearArchiveCache() {
    archiveCache().clear();
}

void file_forgetDiskCache() {
    diskCache().listings.clear();
    diskCache().resolved.clear();
    archiveCache().missing.clear();
}

// Used by the file server for its own changes on disk.
void file_noteDiskChange(const std::string& realPath) {
    changedOnDisk(realPath);
}

std::string file_diskTarget(const std::string& realPath) {
    return writeTarget(realPath);
}

// ---------------------------------------------------------------------------------------------------
// aFileBuffer

bool aFileBuffer::load(const char* path) {
    free();
    m_data = file_readFullAndMalloc(path, m_size);
    m_owns = m_data != nullptr;
    return m_owns;
}

void aFileBuffer::free() {
    if (m_owns) {
        delete[] m_data;
    }
    m_data = nullptr;
    m_owns = false;
    m_size = 0;
}
