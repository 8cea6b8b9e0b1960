#include "util/a_file.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/pf_disk.h"
#include "util/a_file_server.h"
#include "util/a_log.h"
#include "util/a_payload.h"
#include "util/a_string_less.h"

namespace {

void (*g_sizeQueryHook)() = nullptr;

// ---------------------------------------------------------------------------------------------------
// Finding names on disk without regard to case. Folder listings and resolved names are cached; a
// name missing from a listing is tried as it is written (one status call), so a file made by others
// after the listing was read is found under its exact name; the layer's own writes drop the listing of
// the folder they change. A name that is found missing there as well is remembered with the listing
// and not asked of the disk again until the listing is read again (archive members, which are
// looked for on disk first, would otherwise cost two status calls per read). A name resolved earlier
// is checked with one status call.

struct Listing {
    // Names from data can make any number of misses: the set starts again when it holds this many.
    static constexpr size_t kMaxMissing = 4096;

    bool readable = false;
    std::vector<std::string> names;         // byte order
    std::unordered_set<std::string> missing;  // asked for, and on disk in no case when asked
};

// Hashes a string_view as std::string does, so that sets and maps of strings are looked up by a view.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ViewSet = std::unordered_set<std::string, ViewHash, std::equal_to<>>;

struct DiskCache {
    // Paths found missing through a name their listings remember as missing; emptied when any
    // listing is dropped, and when it holds this many.
    static constexpr size_t kMaxMissingPaths = 16384;

    std::unordered_map<std::string, Listing> listings;     // folder ("" = working folder) -> names
    std::unordered_map<std::string, std::string> resolved;  // path as asked -> path as on disk
    std::unordered_set<std::string> missingPaths;           // paths as asked
    // Folders as asked (without their last '/') that a path was found missing through, a folder on
    // their own path being missing: every name in them is missing too. Kept and emptied with
    // missingPaths.
    ViewSet missingFolders;
    // Counts the times missingFolders was emptied: a folder found in it under this count is in it
    // still (an archive's member folder keeps the count it was found missing under).
    uint64_t missingGeneration = 1;

    void forgetMissingPaths() {
        missingPaths.clear();
        missingFolders.clear();
        ++missingGeneration;
    }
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
    DiskCache& cache = diskCache();
    if (cache.listings.erase(key) != 0) {
        cache.forgetMissingPaths();
    }
}

Listing& listFolder(const std::string& folder) {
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
const std::string* findEntry(const Listing& l, const std::string& name) {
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

// One pass over the components of `path` through the cached listings. `stale` receives the folder of
// a listing whose entry no longer exists on disk, when that is why the pass failed; `remembered` is
// set when it failed on a name that a listing now remembers as missing.
bool resolveThroughListings(const std::string& path, std::string& found, platform::DiskInfo& info,
                            std::string& stale, bool& remembered, bool& folderMissing) {
    struct Match {
        std::string folder;
        size_t end;  // length of the built path after the entry
    };
    Match matches[8];  // the deepest entries taken from listings; a stale one is looked for among them
    size_t matchCount = 0;
    std::string built;
    size_t pos = 0;
    if (path[0] == '/') {
        built = "/";
        pos = 1;
    }
    auto findStale = [&] {
        for (size_t i = matchCount > 8 ? matchCount - 8 : 0; i < matchCount; ++i) {
            const Match& m = matches[i % 8];
            platform::DiskInfo entryInfo;
            if (!platform::diskStat(built.substr(0, m.end).c_str(), entryInfo)) {
                stale = m.folder;
                return;
            }
        }
    };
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
            if (!last) {
                built += '/';
            }
            continue;
        }
        Listing& listing = listFolder(folderKey);
        if (const std::string* entry = findEntry(listing, part)) {
            built += *entry;
            matches[matchCount % 8] = Match{folderKey, built.size()};
            ++matchCount;
        } else if (listing.missing.count(part) != 0) {
            remembered = true;  // missing when last asked, and the listing not read again since
            folderMissing = !last;
            return false;
        } else if (platform::diskStat((built + part).c_str(), info)) {
            // Made since the listing was read (or the folder cannot be listed): read it again next time.
            built += part;
            forgetFolder(folderKey);
        } else {
            // Missing, unless the folder it was looked for in has gone itself.
            platform::DiskInfo folderInfo;
            if (matchCount > 0 && !platform::diskStat(built.c_str(), folderInfo)) {
                findStale();
                return false;
            }
            if (listing.missing.size() >= Listing::kMaxMissing) {
                listing.missing.clear();
            }
            listing.missing.insert(part);
            remembered = true;
            folderMissing = !last;
            return false;
        }
        if (!last) {
            built += '/';
        }
    }
    if (!platform::diskStat(built.c_str(), info)) {
        findStale();
        return false;
    }
    found = built;
    return true;
}

// Finds `path` (already translated) on disk. On success `found` holds it as the disk spells it.
// An entry of a cached listing that has gone from the disk (replaced by others, say, with a name
// of another case) drops that listing, and the look-up starts again. `missingFolder` is set when
// the path is missing because its folder is (which missingFolders then holds).
bool resolveOnDisk(const std::string& path, std::string& found, platform::DiskInfo& info,
                   bool* missingFolder = nullptr) {
    if (path.empty() || path.size() >= platform::diskPathMax()) {
        return false;
    }
    DiskCache& cache = diskCache();
    const size_t slash = path.rfind('/');
    const std::string_view folder(path.data(), slash == std::string::npos ? 0 : slash);
    if (slash != std::string::npos && !cache.missingFolders.empty() && cache.missingFolders.count(folder) != 0) {
        if (missingFolder != nullptr) {
            *missingFolder = true;
        }
        return false;  // a folder on its way is missing
    }
    if (const auto it = cache.resolved.find(path); it != cache.resolved.end()) {
        if (platform::diskStat(it->second.c_str(), info)) {
            found = it->second;
            return true;
        }
        cache.resolved.erase(it);
    } else if (cache.missingPaths.count(path) != 0) {
        return false;
    }
    constexpr int kMaxPasses = 4;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        std::string stale;
        bool remembered = false;
        bool folderMissing = false;
        if (resolveThroughListings(path, found, info, stale, remembered, folderMissing)) {
            cache.resolved[path] = found;
            return true;
        }
        if (remembered) {
            // The path's own folder, when the walk stopped before it: its other names need no walk.
            const bool byFolder = folderMissing && slash != std::string::npos;
            if (cache.missingPaths.size() + cache.missingFolders.size() >= DiskCache::kMaxMissingPaths) {
                cache.forgetMissingPaths();
            }
            if (byFolder) {
                cache.missingFolders.emplace(folder);
                if (missingFolder != nullptr) {
                    *missingFolder = true;
                }
            } else {
                cache.missingPaths.insert(path);
            }
        }
        if (stale.empty()) {
            return false;
        }
        forgetFolder(stale);
    }
    return false;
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
std::string caselessKey(std::string_view path) {
    std::string key(path);
    for (char& c : key) {
        c = static_cast<char>(aCaselessLess::lower(static_cast<unsigned char>(c)));
    }
    return key;
}

// An open archive: its bytes mapped whole, and an index of its central directory built once when it
// opens, so that finding a member costs the same however many the archive holds. (zziplib's own
// look-up scans the directory for every name, and its disk interface checks no member against the
// archive's bounds, so the directory is read here and members are inflated with zlib directly.)
struct Archive {
    struct Entry {
        std::string name;  // as the directory spells it
        uint64_t headerOffset = 0;
        uint64_t csize = 0;
        uint64_t usize = 0;
        uint16_t method = 0;
    };

    platform::DiskMapping mapping;
    std::vector<Entry> entries;  // directory order
    // The names without regard to case, prepared when the archive opens: a table of a power of two
    // of places, at most half of them used, each holding a folded name's hash and the first entry
    // of that name in directory order; the entries of one name are chained in that order. Without
    // regard to case the first wins, as zziplib's caseless open, which scans the directory in order,
    // always chose. A look-up hashes the name as asked, folding it on the way, and compares in place.
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Place {
        uint64_t hash = 0;
        uint32_t first = kNone;
    };
    std::vector<Place> places;
    std::vector<uint32_t> nextTwin;  // per entry: the next one of the same name, kNone at the end
    std::unordered_set<std::string> folders;  // case-folded folders that hold members, with their '/'

    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    const uint8_t* bytes() const { return mapping.data(); }
    uint64_t size() const { return mapping.size(); }

    // A hash of the name in ASCII lower case, eight bytes at a time.
    static uint64_t caselessHash(std::string_view name) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
        std::size_t at = 0;
        while (at < name.size()) {
            uint64_t w = 0;
            const std::size_t n = std::min<std::size_t>(8, name.size() - at);
            std::memcpy(&w, name.data() + at, n);
            at += n;
            // 0x20 added to every byte from 'A' to 'Z' (bytes of 0x80 and above stay).
            const uint64_t low = w & (kOnes * 0x7F);
            const uint64_t fromA = low + kOnes * (0x80 - 'A');
            const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
            w |= ((fromA & ~pastZ & ~w) & (kOnes * 0x80)) >> 2;
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        return h;
    }
    std::size_t placeOf(uint64_t hash) const { return static_cast<std::size_t>(hash) & (places.size() - 1); }

    // Builds the table once the entries are read.
    void prepareIndex() {
        places.assign(std::max<std::size_t>(8, std::bit_ceil(entries.size() * 2)), Place{});
        nextTwin.assign(entries.size(), kNone);
        std::vector<uint32_t> lastTwin(places.size(), kNone);
        for (uint32_t e = 0; e < entries.size(); ++e) {
            const uint64_t hash = caselessHash(entries[e].name);
            for (std::size_t i = placeOf(hash);; i = (i + 1) & (places.size() - 1)) {
                Place& place = places[i];
                if (place.first == kNone) {
                    place = Place{hash, e};
                    lastTwin[i] = e;
                    break;
                }
                if (place.hash == hash && a_equalsNoCase(entries[place.first].name, entries[e].name)) {
                    nextTwin[lastTwin[i]] = e;
                    lastTwin[i] = e;
                    break;
                }
            }
        }
    }

    const Entry* find(std::string_view name, bool caseless) const {
        const uint64_t hash = caselessHash(name);
        for (std::size_t i = placeOf(hash);; i = (i + 1) & (places.size() - 1)) {
            const Place& place = places[i];
            if (place.first == kNone) {
                return nullptr;
            }
            if (place.hash == hash && a_equalsNoCase(entries[place.first].name, name)) {
                for (uint32_t e = place.first; e != kNone; e = nextTwin[e]) {
                    if (caseless || entries[e].name == name) {
                        return &entries[e];
                    }
                }
                return nullptr;
            }
        }
    }
};

// Reads the central directory into the index. False when the archive has no end record (or no
// directory where it points).
bool indexArchive(Archive& archive) {
    constexpr uint32_t kEndMagic = 0x06054b50;
    constexpr uint32_t kEntryMagic = 0x02014b50;
    constexpr uint64_t kEndSize = 22;
    constexpr uint64_t kEntrySize = 46;
    const uint8_t* b = archive.bytes();
    const uint64_t n = archive.size();
    if (n < kEndSize) {
        return false;
    }
    // The end record is the last one in the final 64 KiB (its comment may follow it).
    const uint64_t lowest = n > kEndSize + 0xFFFF ? n - kEndSize - 0xFFFF : 0;
    uint64_t at = n - kEndSize + 1;
    while (at-- > lowest) {
        if (payload_getU32(b + at) != kEndMagic) {
            continue;
        }
        uint64_t rootSize = payload_getU32(b + at + 12);
        uint64_t rootSeek = payload_getU32(b + at + 16);
        if (rootSize > at) {
            continue;
        }
        if (rootSeek > at - rootSize) {
            rootSeek = at - rootSize;  // data put in front of the archive: the directory ends at the record
        }
        const uint64_t end = rootSeek + rootSize;
        uint64_t p = rootSeek;
        while (p + kEntrySize <= end && payload_getU32(b + p) == kEntryMagic) {
            const uint8_t* e = b + p;
            const uint64_t nameLength = payload_getU16(e + 28);
            const uint64_t tail = nameLength + payload_getU16(e + 30) + payload_getU16(e + 32);
            if (p + kEntrySize + nameLength > end) {
                break;
            }
            Archive::Entry entry;
            const char* name = reinterpret_cast<const char*>(e + kEntrySize);
            entry.name.assign(name, strnlen(name, nameLength));
            entry.method = static_cast<uint16_t>(payload_getU16(e + 10));
            entry.csize = payload_getU32(e + 20);
            entry.usize = payload_getU32(e + 24);
            entry.headerOffset = payload_getU32(e + 42);
            std::string key = caselessKey(entry.name);
            for (size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1)) {
                archive.folders.insert(key.substr(0, slash + 1));
            }
            archive.entries.push_back(std::move(entry));
            p += kEntrySize + tail;
        }
        archive.prepareIndex();
        return true;
    }
    return false;
}

// Where a member's stored bytes start; false when its local header or its data lies outside the
// archive, or the header is not one.
bool memberData(const Archive& archive, const Archive::Entry& entry, const uint8_t*& data) {
    constexpr uint64_t kHeaderSize = 30;
    const uint64_t n = archive.size();
    if (entry.headerOffset > n || n - entry.headerOffset < kHeaderSize) {
        return false;
    }
    const uint8_t* h = archive.bytes() + entry.headerOffset;
    if (payload_getU32(h) != 0x04034b50) {
        return false;
    }
    const uint64_t start = entry.headerOffset + kHeaderSize + payload_getU16(h + 26) + payload_getU16(h + 28);
    if (start > n || n - start < entry.csize) {
        return false;
    }
    data = archive.bytes() + start;
    return true;
}

// The size an archive member declares is only believed when its stored bytes can hold it: a stored
// member is exactly as long as its data, and deflate never expands more than 1032 times.
bool plausibleMemberSize(const Archive::Entry& entry) {
    constexpr uint64_t kDeflateMaxRatio = 1032;
    if (entry.method == 0) {
        return entry.usize == entry.csize;
    }
    return entry.usize <= entry.csize * kDeflateMaxRatio + 64;
}

using ArchivePtr = std::shared_ptr<const Archive>;

struct ArchiveCache {
    // Bases without an archive are only a short cut; names that come from data can make any number
    // of them, so the set starts again when it holds this many.
    static constexpr size_t kMaxMissing = 4096;

    // Open members hold their archive: it closes when the last of them and the cache let it go.
    std::unordered_map<std::string, ArchivePtr> open;
    std::unordered_set<std::string> missing;

    // The folder of a path as asked -> the archive that answers for its members (null: none) and
    // the length of that archive's base, under the game folder of the time: reading a member then
    // costs one look-up here. Forgotten with the bases without an archive.
    struct Found {
        std::string home;
        ArchivePtr archive;
        size_t cut = 0;
        // The missingGeneration under which the folder was found missing on disk (0: not known so):
        // while it holds, its names need no look-up on disk.
        mutable uint64_t missingOnDisk = 0;
    };
    std::unordered_map<std::string, Found, ViewHash, std::equal_to<>> byFolder;

    void forgetMissing() {
        missing.clear();
        byFolder.clear();
    }
    void clear() {
        open.clear();
        forgetMissing();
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
    archiveCache().forgetMissing();
}

// The game folder with its '/', worked out again only when the roots have changed. Every folder
// worked out is kept for good: a caller on another thread may still hold the one before, and files
// are still opened while static objects are destroyed at exit, after each thread's own objects.
const std::string& gameFolder() {
    static std::atomic<const std::string*> current{nullptr};
    static std::atomic<uint64_t> currentVersion{~uint64_t{0}};
    const uint64_t now = aFileServer::rootsVersion();
    if (currentVersion.load(std::memory_order_acquire) == now) {
        return *current.load(std::memory_order_acquire);
    }
    static std::mutex* const lock = new std::mutex;
    static std::vector<std::unique_ptr<const std::string>>* const kept =
        new std::vector<std::unique_ptr<const std::string>>;
    const std::lock_guard<std::mutex> hold(*lock);
    std::string home = g_fileServer != nullptr ? g_fileServer->getAssign("home") : aFileServer::getExePath();
    if (!home.empty() && home.back() != '/') {
        home.push_back('/');
    }
    const std::string* known = current.load(std::memory_order_relaxed);
    if (known == nullptr || *known != home) {
        kept->push_back(std::make_unique<const std::string>(std::move(home)));
        known = kept->back().get();
        current.store(known, std::memory_order_release);
    }
    currentVersion.store(now, std::memory_order_release);
    return *known;
}

// The archive standing for the folder `base` (a real path without trailing '/'), opened, indexed and
// cached on first use. Null when there is none.
const Archive* archiveFor(const std::string& base) {
    ArchiveCache& cache = archiveCache();
    std::string key = caselessKey(base);
    if (const auto it = cache.open.find(key); it != cache.open.end()) {
        return it->second.get();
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
        auto archive = std::make_shared<Archive>();
        if (!archive->mapping.open(found.c_str()) || !indexArchive(*archive)) {
            log_puts(("file_open. Damaged archive: " + found).c_str());
            break;
        }
        const Archive* opened = archive.get();
        cache.open.emplace(std::move(key), std::move(archive));
        return opened;
    }
    if (cache.missing.size() >= ArchiveCache::kMaxMissing) {
        cache.forgetMissing();
    }
    cache.missing.insert(std::move(key));
    return nullptr;
}

// Walks the folders of `real` inside the game folder from the deepest up and returns the first
// archive standing for one of them; `cut` is the length of its base path. With `wholePath` the path
// itself may be the folder an archive stands for (cut = its length).
const Archive* findArchive(const std::string& real, size_t& cut, bool wholePath) {
    const std::string home = gameFolder();
    if (home.size() < 2 || real.size() <= home.size() ||
        !a_equalsNoCase(std::string_view(real).substr(0, home.size()), home)) {
        return nullptr;
    }
    size_t end = real.size();
    if (wholePath) {
        if (const Archive* dir = archiveFor(real)) {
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
            if (const Archive* dir = archiveFor(real.substr(0, slash))) {
                cut = slash;
                return dir;
            }
        }
        end = slash;
    }
    return nullptr;
}

// What findMemberArchive remembers of the folder of `real` under the game folder `home`; null when
// it remembers nothing yet.
const ArchiveCache::Found* knownMemberArchive(const std::string& real, const std::string& home) {
    const size_t slash = real.rfind('/');
    if (slash == std::string::npos) {
        return nullptr;
    }
    const ArchiveCache& cache = archiveCache();
    const auto it = cache.byFolder.find(std::string_view(real.data(), slash));
    return it != cache.byFolder.end() && it->second.home == home ? &it->second : nullptr;
}

// findArchive for a member path (never the base itself) under the game folder `home`, remembered by
// the member's folder.
const ArchiveCache::Found* findMemberArchive(const std::string& real, const std::string& home) {
    const size_t slash = real.rfind('/');
    if (slash == std::string::npos) {
        return nullptr;
    }
    const std::string_view folder(real.data(), slash);
    ArchiveCache& cache = archiveCache();
    auto it = cache.byFolder.find(folder);
    if (it == cache.byFolder.end() || it->second.home != home) {
        ArchiveCache::Found found;
        if (findArchive(real, found.cut, false) != nullptr) {
            found.archive = cache.open.at(caselessKey(std::string_view(real).substr(0, found.cut)));
        }
        found.home = home;
        if (cache.byFolder.size() >= ArchiveCache::kMaxMissing) {
            cache.byFolder.clear();
        }
        it = cache.byFolder.insert_or_assign(std::string(folder), std::move(found)).first;
    }
    return &it->second;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// aFile

struct aFile::Impl {
    platform::DiskFile file;
};

// A member read straight from its archive's bytes: stored data is copied, deflated data inflated
// with zlib. It holds its archive open.
struct aFile::Member {
    ArchivePtr archive;
    const uint8_t* data = nullptr;
    uint64_t csize = 0;
    uint64_t usize = 0;
    bool deflated = false;
    uint64_t pos = 0;  // in the member's own bytes
    z_stream z{};
    bool zReady = false;
    bool zEnded = false;

    Member() = default;
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    ~Member() {
        if (zReady) {
            inflateEnd(&z);
        }
    }

    void restart() {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(csize);
        zEnded = false;
        pos = 0;
    }

    int64_t read(void* out, std::size_t size) {
        const uint64_t want = std::min<uint64_t>(size, usize - pos);
        if (!deflated) {
            std::memcpy(out, data + pos, want);
            pos += want;
            return static_cast<int64_t>(want);
        }
        if (!zReady) {
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
                return -1;
            }
            zReady = true;
            restart();
        }
        // A read of all that is left tells zlib so: it then keeps no window of the output (one
        // allocation and one copy less); should the data need more calls, it goes on as usual.
        const int flush = want == usize - pos ? Z_FINISH : Z_NO_FLUSH;
        uint64_t got = 0;
        while (got < want && !zEnded) {
            const uInt chunk = static_cast<uInt>(std::min<uint64_t>(want - got, UINT_MAX));
            z.next_out = static_cast<Bytef*>(out) + got;
            z.avail_out = chunk;
            const int result = inflate(&z, flush);
            got += chunk - z.avail_out;
            if (result == Z_STREAM_END) {
                zEnded = true;
            } else if (result == Z_BUF_ERROR) {
                break;  // the stored bytes ended first
            } else if (result != Z_OK) {
                return -1;
            }
        }
        pos += got;
        return static_cast<int64_t>(got);
    }

    int64_t seek(int64_t offset, int whence) {
        const int64_t base = whence == 1 ? static_cast<int64_t>(pos) : whence == 2 ? static_cast<int64_t>(usize) : 0;
        if ((offset < 0 && -offset > base) || (offset > 0 && offset > static_cast<int64_t>(usize) - base)) {
            return -1;
        }
        const uint64_t target = static_cast<uint64_t>(base + offset);
        if (!deflated) {
            pos = target;
            return static_cast<int64_t>(pos);
        }
        if (target < pos && zReady) {
            inflateReset(&z);
            restart();
        }
        unsigned char skip[4096];
        while (pos < target) {
            const int64_t n = read(skip, static_cast<std::size_t>(std::min<uint64_t>(sizeof skip, target - pos)));
            if (n <= 0) {
                return -1;
            }
        }
        return static_cast<int64_t>(pos);
    }
};

aFile::aFile(Impl* disk, Member* member, uint64_t size) : m_disk(disk), m_member(member), m_size(size) {}

aFile::~aFile() {
    delete m_disk;
    delete m_member;
}

int64_t aFile::read(void* buffer, std::size_t size) {
    if (m_disk != nullptr) {
        return m_disk->file.read(buffer, size);
    }
    return m_member->read(buffer, size);
}

int64_t aFile::seek(int64_t offset, int whence) {
    if (m_disk != nullptr) {
        return m_disk->file.seek(offset, whence);
    }
    return m_member->seek(offset, whence);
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

namespace {
std::atomic<std::size_t> g_fileOpens{0};
}  // namespace

std::size_t file_openCount() { return g_fileOpens.load(std::memory_order_relaxed); }

void file_countOpen() { g_fileOpens.fetch_add(1, std::memory_order_relaxed); }

namespace {

// The member of an archive a real path names: its archive (as the cache holds it), its entry and
// where its stored bytes start.
struct MemberAt {
    const ArchivePtr* archive = nullptr;
    const Archive::Entry* entry = nullptr;
    const uint8_t* data = nullptr;
};

// Finds the member `real` names (a path that is not on disk), in the archive remembered for its
// folder when that is known already. False when there is none, or when it is damaged (logged).
bool findMember(const std::string& real, int modes, MemberAt& at, const ArchiveCache::Found* known = nullptr) {
    if (real.size() >= platform::diskPathMax()) {
        return false;
    }
    const ArchiveCache::Found* packed = known != nullptr ? known : findMemberArchive(real, gameFolder());
    if (packed == nullptr || packed->archive == nullptr) {
        return false;
    }
    const Archive* archive = packed->archive.get();
    const std::string_view member = std::string_view(real).substr(packed->cut + 1);
    const Archive::Entry* entry = archive->find(member, (modes & FILE_MODE_CASELESS) != 0);
    if (entry == nullptr || (entry->method != 0 && entry->method != Z_DEFLATED)) {
        return false;
    }
    const uint8_t* data = nullptr;
    if (!plausibleMemberSize(*entry) || !memberData(*archive, *entry, data)) {
        log_puts(("file_open. Damaged archive member: " + real).c_str());
        return false;
    }
    at.archive = &packed->archive;
    at.entry = entry;
    at.data = data;
    return true;
}

// The inflater of whole-member reads, set up once for each thread and reset for every member.
struct WholeInflater {
    z_stream z{};
    bool ready = false;

    WholeInflater() = default;
    WholeInflater(const WholeInflater&) = delete;
    WholeInflater& operator=(const WholeInflater&) = delete;
    ~WholeInflater() {
        if (ready) {
            inflateEnd(&z);
        }
    }

    // Inflates the member into `out`, which holds its declared size; the bytes that arrived. In one
    // call that says it is the whole, so zlib keeps no window of the output.
    uint64_t inflateMember(const Archive::Entry& entry, const uint8_t* data, unsigned char* out) {
        if (entry.csize > UINT_MAX || entry.usize > UINT_MAX) {
            return 0;
        }
        if (!ready) {
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
                return 0;
            }
            ready = true;
        } else if (inflateReset(&z) != Z_OK) {
            return 0;
        }
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(entry.csize);
        z.next_out = out;
        z.avail_out = static_cast<uInt>(entry.usize);
        inflate(&z, Z_FINISH);  // what arrived counts: damaged data or data that ends early give less
        return entry.usize - z.avail_out;
    }
};

// The inflater kept for whole-member reads: never destroyed, since files are still read while
// static objects are destroyed at exit. A read on another thread while it is busy uses its own.
uint64_t inflateMember(const Archive::Entry& entry, const uint8_t* data, unsigned char* out) {
    struct Kept {
        std::mutex lock;
        WholeInflater inflater;
    };
    static Kept* const kept = new Kept;
    const std::unique_lock<std::mutex> hold(kept->lock, std::try_to_lock);
    if (hold.owns_lock()) {
        return kept->inflater.inflateMember(entry, data, out);
    }
    WholeInflater own;
    return own.inflateMember(entry, data, out);
}

}  // namespace

aFilePtr file_open(const char* realPath, int, int modes) {
    file_countOpen();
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
    MemberAt at;
    if (!findMember(real, modes, at)) {
        return nullptr;
    }
    auto* m = new aFile::Member;
    m->archive = *at.archive;
    m->data = at.data;
    m->csize = at.entry->csize;
    m->usize = at.entry->usize;
    m->deflated = at.entry->method == Z_DEFLATED;
    return aFilePtr(new aFile(nullptr, m, at.entry->usize));
}

namespace {

// Doubles the buffer, keeping its first `done` bytes; false past 4 GiB.
bool growBuffer(std::unique_ptr<unsigned char[]>& data, uint64_t& capacity, uint64_t done) {
    constexpr uint64_t kLimit = 0xFFFFFFFFull;
    if (capacity >= kLimit) {
        return false;
    }
    const uint64_t grown = std::min(kLimit, std::max<uint64_t>(capacity * 2, 4096));
    std::unique_ptr<unsigned char[]> bigger(new unsigned char[grown]);
    if (done > 0) {
        std::memcpy(bigger.get(), data.get(), done);
    }
    data = std::move(bigger);
    capacity = grown;
    return true;
}

// Reads on from `done` bytes until the file ends, doubling the buffer as bytes keep arriving. False
// when a read fails or the file passes 4 GiB.
bool readToEnd(platform::DiskFile& file, std::unique_ptr<unsigned char[]>& data, uint64_t& capacity,
               uint64_t& done) {
    for (;;) {
        if (done == capacity && !growBuffer(data, capacity, done)) {
            return false;
        }
        const int64_t n = file.read(data.get() + done, capacity - done);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        done += static_cast<uint64_t>(n);
    }
}

}  // namespace

namespace {

// The rest of file_readFullAndMalloc for a file on disk, open.
unsigned char* readDiskFile(platform::DiskFile& file, const char* path, uint32_t& size) {
    const uint64_t length = file.size();
    if (length > 0xFFFFFFFFull) {
        log_printf("file_readFullAndMalloc. File too large: %s", path);
        return nullptr;
    }
    if (g_sizeQueryHook != nullptr) {
        g_sizeQueryHook();
    }
    // Read into a buffer of the size the file had when opened; it may have changed since, so what
    // arrives counts: fewer bytes, or more read on until the end.
    std::unique_ptr<unsigned char[]> data;
    uint64_t capacity = length;
    uint64_t done = 0;
    if (capacity > 0) {
        data.reset(new unsigned char[capacity]);
    }
    bool ok = true;
    while (done < capacity) {
        const int64_t n = file.read(data.get() + done, capacity - done);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    if (ok && done == capacity) {
        unsigned char probe = 0;
        const int64_t more = file.read(&probe, 1);
        if (more < 0) {
            ok = false;
        } else if (more == 1) {
            ok = growBuffer(data, capacity, done);
            if (ok) {
                data[done++] = probe;
                ok = readToEnd(file, data, capacity, done);
            }
        }
    }
    if (!ok) {
        log_printf("file_readFullAndMalloc. Error read file: %s", path);
        return nullptr;
    }
    if (done == 0) {
        return nullptr;
    }
    size = static_cast<uint32_t>(done);
    return data.release();
}

// The same for a member: its declared size was found plausible (its stored bytes can hold it) and
// a member never gives more; one that gives less is damaged. Read into a buffer of exactly its size,
// with the kept inflater.
unsigned char* readMember(const MemberAt& at, const char* path, uint32_t& size) {
    const Archive::Entry& entry = *at.entry;
    if (entry.usize > 0xFFFFFFFFull) {
        log_printf("file_readFullAndMalloc. File too large: %s", path);
        return nullptr;
    }
    ArchivePtr held;  // the hook may close the cached archives
    if (g_sizeQueryHook != nullptr) {
        held = *at.archive;
        g_sizeQueryHook();
    }
    if (entry.usize == 0) {
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> data(new unsigned char[entry.usize]);
    uint64_t done = entry.usize;
    if (entry.method == Z_DEFLATED) {
        done = inflateMember(entry, at.data, data.get());
    } else {
        std::memcpy(data.get(), at.data, entry.usize);
    }
    if (done != entry.usize) {
        log_printf("file_readFullAndMalloc. Error read file: %s", path);
        return nullptr;
    }
    size = static_cast<uint32_t>(done);
    return data.release();
}

}  // namespace

// As file_open and a read of the whole, with the path translated once and no open file made.
unsigned char* file_readFullAndMalloc(const char* path, uint32_t& size) {
    size = 0;
    file_countOpen();
    std::string real = file_realPath(path);
    std::replace(real.begin(), real.end(), '\\', '/');
    // A file on disk wins over a member; a folder known to be missing on disk and to stand in an
    // archive answers for its names at once.
    const std::string& home = gameFolder();
    const ArchiveCache::Found* known = knownMemberArchive(real, home);
    const uint64_t generation = diskCache().missingGeneration;
    if (known == nullptr || known->missingOnDisk != generation) {
        std::string found;
        platform::DiskInfo info;
        bool folderMissing = false;
        if (resolveOnDisk(real, found, info, &folderMissing) && !info.isDir) {
            platform::DiskFile disk;
            if (disk.open(found.c_str())) {
                return readDiskFile(disk, path, size);
            }
        }
        if (folderMissing && real.size() < platform::diskPathMax()) {
            known = findMemberArchive(real, home);
            if (known != nullptr) {
                known->missingOnDisk = diskCache().missingGeneration;
            }
        }
    }
    MemberAt at;
    if (!findMember(real, FILE_MODE_CASELESS, at, known)) {
        log_printf("file_readFullAndMalloc. Error open file: %s", path != nullptr ? path : "");
        return nullptr;
    }
    return readMember(at, path, size);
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
    // A file on disk is known from its (cached) resolution, without opening it; an archive member
    // is looked for as file_open finds it.
    const std::string real = normalised(file_realPath(path).c_str());
    std::string found;
    platform::DiskInfo info;
    if (resolveOnDisk(real, found, info) && !info.isDir) {
        return true;
    }
    return file_open(real.c_str(), 0, FILE_MODE_CASELESS) != nullptr;
}

DiskEntry file_entryOnDisk(const char* path) {
    const std::string real = normalised(file_realPath(path).c_str());
    std::string found;
    platform::DiskInfo info;
    if (resolveOnDisk(real, found, info)) {
        return info.isFile ? DiskEntry::File : DiskEntry::Other;
    }
    // Not found by name through its target: a link whose target is missing is still there.
    return platform::diskEntryThere(writeTarget(real).c_str()) ? DiskEntry::Other : DiskEntry::None;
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
    const Archive* archive = findArchive(real, cut, true);
    if (archive == nullptr) {
        return false;
    }
    if (cut >= real.size()) {
        return true;  // the archive stands for this very folder
    }
    return archive->folders.count(caselessKey(real.substr(cut + 1) + "/")) != 0;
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

std::string file_folderOf(std::string_view path) {
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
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

void file_setSizeQueryHook(void (*hook)()) {
    g_sizeQueryHook = hook;
}

void file_clearArchiveCache() {
    archiveCache().clear();
}

void file_forgetDiskCache() {
    diskCache().listings.clear();
    diskCache().resolved.clear();
    diskCache().forgetMissingPaths();
    archiveCache().forgetMissing();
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
