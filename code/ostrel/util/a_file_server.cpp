/*
 * Translates virtual "root:rest" paths into real ones through a table of root folders, and carries
 * out the disk operations that need that translation. Constructing a server makes it the global
 * g_fileServer, keeping the previous one, and fills the roots from the platform's folders.
 * Destroying it makes the previous server current again. Roots that stand for the private
 * temporary folder hold a marker until rootFolder or manglePath first needs the folder, and
 * privateTempFolder then makes it once. getRealPath copies files into that folder; the destructor
 * deletes those copies and the folder, and each change to the roots bumps a shared version
 * counter.
 */
#include "util/a_file_server.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "platform/pf_disk.h"
#include "platform/pf_folders.h"
#include "util/a_file.h"
#include "util/a_log.h"

aFileServer* g_fileServer = nullptr;

namespace {

// Stored for the roots that stand for the private temporary folder until it is made.
const char kPrivateTemp[] = "\x01temp";

}  // namespace

namespace {
// Version of the root table, bumped when a server is made or destroyed and whenever its roots
// change, so code that caches translated paths can compare it and translate again.
std::atomic<uint64_t> g_rootsVersion{1};
}  // namespace

uint64_t aFileServer::rootsVersion() {
    return g_rootsVersion.load(std::memory_order_acquire);
}

aFileServer::aFileServer() {
    g_rootsVersion.fetch_add(1, std::memory_order_acq_rel);
    // Servers nest: the previous one is kept so that the destructor can make it current again.
    m_previous = g_fileServer;
    g_fileServer = this;
    m_roots["home"] = platform::withSlash(getExePath());
    // Root "temp" stands for a private folder per run (nothing an earlier run or another user left is
    // ever read back), made when first needed so that a run that needs none leaves none behind.
    m_roots["temp"] = kPrivateTemp;
    const std::string data = platform::dataHome();
    // An unknown (empty) platform folder falls back to the private temporary folder rather than an
    // empty root, which would turn "userdocs:x" into the relative path "x".
    auto special = [this](const char* name, const std::string& folder) {
        m_roots[name] = folder.empty() ? std::string(kPrivateTemp) : platform::withSlash(folder);
    };
    special("userappdata", data);
    special("userprof", data);
    special("userdocs", platform::userDir("DOCUMENTS"));
    special("usermusic", platform::userDir("MUSIC"));
    special("uservideo", platform::userDir("VIDEOS"));
    special("userdesktop", platform::userDir("DESKTOP"));
    special("userstart", data.empty() ? std::string() : data + "applications/");
    special("userprogs", data.empty() ? std::string() : data + "applications/");
    special("allappdata", platform::sharedDataFolder());
    // Must run after the user roots are set: each "all" root copies the stored text of its "user"
    // twin, marker included, so "alldocs" gets whatever "userdocs" holds.
    for (const char* twin : {"docs", "music", "video", "start", "progs"}) {
        m_roots[std::string("all") + twin] = m_roots[std::string("user") + twin];
    }
}

aFileServer::~aFileServer() {
    std::set<std::string> copies;  // two names of one file name share one copy
    for (const auto& [name, copy] : m_copies) {
        copies.insert(copy);
    }
    // Several names can map to one copy, so the set deletes each file only once instead of failing
    // and logging on the second attempt.
    for (const std::string& copy : copies) {
        if (!platform::diskRemoveFile(copy.c_str())) {
            log_printf("aFileServer::deleteFile(%s) failed!", copy.c_str());
        }
    }
    m_copies.clear();
    // The folder exists only when privateTempFolder succeeded; removing the tree also removes any
    // file written into it through the temp roots.
    if (!m_tempFolder.empty()) {
        platform::diskRemoveTree(m_tempFolder.c_str());
        file_noteDiskChange(m_tempFolder);
    }
    // The previous server comes back only while this one is still current; a server destroyed out
    // of order leaves the global alone.
    if (g_fileServer == this) {
        g_fileServer = m_previous;
    }
    g_rootsVersion.fetch_add(1, std::memory_order_acq_rel);
}

const std::string& aFileServer::privateTempFolder() const {
    // One attempt per server: m_tempTried keeps a failed creation from being retried and logged on
    // every call, so later calls return the empty string.
    if (m_tempFolder.empty() && !m_tempTried) {
        m_tempTried = true;
        m_tempFolder = platform::diskMakePrivateDir(getTempPath() + "ostrel-");
        if (m_tempFolder.empty()) {
            log_puts("aFileServer. Cannot create the temporary folder");
        }
    }
    return m_tempFolder;
}

std::string aFileServer::rootFolder(const std::string& stored) const {
    if (stored != kPrivateTemp) {
        return stored;
    }
    const std::string& temp = privateTempFolder();
    // Without a private folder, the marker falls back to the shared temporary folder.
    return temp.empty() ? getTempPath() : temp;
}

void aFileServer::setRootListener(RootListener listener, void* user) {
    m_rootListener = listener;
    m_rootListenerUser = user;
}

void aFileServer::rootsChanged() {
    g_rootsVersion.fetch_add(1, std::memory_order_acq_rel);
    if (m_rootListener != nullptr) {
        m_rootListener(m_rootListenerUser);
    }
}

std::string aFileServer::getExePath() {
    return platform::exeFolder();
}

std::string aFileServer::getTempPath() {
    return platform::withSlash(platform::tempFolder());
}

void aFileServer::setHome(const std::string& folder) {
    m_roots["home"] = platform::withSlash(folder);
    rootsChanged();
}

void aFileServer::setAssign(const char* name, const char* value) {
    const std::string n = name != nullptr ? name : "";
    // One-character names are refused, so a drive letter such as "C:" is never a root; manglePath
    // likewise only looks up roots of two or more characters.
    if (n.size() < 2) {
        log_printf("aFileServer::setAssign(%s) less than 2 chars, ignored", n.c_str());
        return;
    }
    // The constructor always stores "home", so any spelling of it is refused here; setHome is the
    // way to move it.
    if (a_equalsNoCase(n, "home") && m_roots.count("home") != 0) {
        log_printf("aFileServer::setAssign(%s) override failed!", n.c_str());
        return;
    }
    // The value is translated now, so a value such as "home:saves/" is fixed to the current home
    // folder and does not follow a later setHome.
    m_roots[n] = manglePath(value);
    rootsChanged();
}

std::string aFileServer::getAssign(const char* name) const {
    const auto it = m_roots.find(std::string_view(name != nullptr ? name : ""));
    return it == m_roots.end() ? std::string() : rootFolder(it->second);
}

std::string aFileServer::manglePath(const char* path) const {
    const std::string_view in = path != nullptr ? path : "";
    const size_t colon = in.find(':');
    // Example: with "home" stored as "/game/", "home:Data\\a.txt" gives "/game/Data/a.txt".
    // "C:\\x" (colon at 1) and "a/b:c" (slash before the colon) stay real paths, with only their
    // backslashes turned.
    const auto it = colon == std::string_view::npos || colon < 2 || in.find_first_of("/\\") < colon
                        ? m_roots.end()  // no root, a drive letter, or a real path that holds a colon
                        : m_roots.find(in.substr(0, colon));
    std::string p;
    size_t from = 0;  // where the path as given starts in p
    if (it != m_roots.end()) {
        const std::string& stored = it->second;
        // The marker is never copied into a path; it is expanded to the real folder, which is made
        // here if needed.
        if (stored == kPrivateTemp) {
            p = rootFolder(stored);
        } else {
            // Reserves the exact final length: the stored folder plus everything after the colon.
            p.reserve(stored.size() + in.size() - colon - 1);
            p = stored;
        }
        from = p.size();
        p.append(in.substr(colon + 1));
    } else {
        p.assign(in);
    }
    // Only the part after the root's folder is converted, so the stored folder text is kept
    // exactly as it is.
    std::replace(p.begin() + static_cast<std::ptrdiff_t>(from), p.end(), '\\', '/');
    // An unknown root such as "nope:x" reaches this branch and is returned as written after the
    // log.
    if (it == m_roots.end() && colon != std::string_view::npos && colon >= 2 && in.find_first_of("/\\") > colon) {
        log_printf("aFileServer::manglePath(%s) not valid!", p.c_str());
    }
    return p;
}

bool aFileServer::fileExists(const char* path, bool includeArchives) const {
    return includeArchives ? file_exists(path) : file_existsOnDisk(path);
}

bool aFileServer::dirExists(const char* path, bool includeArchives) const {
    return includeArchives ? file_dirExists(path) : file_dirExistsOnDisk(path);
}

bool aFileServer::deleteFile(const char* path) {
    // file_diskTarget picks an existing name in another case, so deleting "Save.DAT" removes
    // "save.dat" when only that exists. The change is noted even on failure.
    const std::string real = file_diskTarget(manglePath(path));
    const bool ok = platform::diskRemoveFile(real.c_str());
    file_noteDiskChange(real);
    if (!ok) {
        log_printf("aFileServer::deleteFile(%s) failed!", path != nullptr ? path : "");
    }
    return ok;
}

bool aFileServer::makeDir(const char* path) {
    const std::string real = manglePath(path);
    if (real.empty()) {
        return false;
    }
    // Walk the path folder by folder; a folder that exists in another case is used as it is.
    std::string built;
    size_t pos = 0;
    // An absolute path keeps its leading slash; a relative one is built from the current folder.
    if (real[0] == '/') {
        built = "/";
        pos = 1;
    }
    while (pos < real.size()) {
        size_t end = real.find('/', pos);
        if (end == std::string::npos) {
            end = real.size();
        }
        const std::string part = real.substr(pos, end - pos);
        pos = end + 1;
        // Empty parts from doubled or trailing slashes are skipped.
        if (part.empty()) {
            continue;
        }
        const std::string tried = built + part;
        // Example: with "/game" on disk, making "/Game/Saves" resolves "/Game" to "/game", so
        // built becomes "/game/" and only "/game/Saves" is created.
        const std::string existing = file_resolvePath(tried.c_str());
        if (platform::diskIsDir(existing.c_str())) {
            built = existing + "/";
            continue;
        }
        const platform::MakeDirResult r = platform::diskMakeDir(tried.c_str());
        file_noteDiskChange(tried);
        // Exists is accepted here; the final diskIsDir decides whether the whole path ended up as
        // a folder.
        if (r != platform::MakeDirResult::Made && r != platform::MakeDirResult::Exists) {
            log_printf("aFileServer::makeDir(%s...) failed!", tried.c_str());
            return false;
        }
        built = tried + "/";
    }
    return platform::diskIsDir(built.c_str());
}

std::string aFileServer::getRealPath(const char* name) {
    const std::string key = name != nullptr ? name : "";
    // Copies are cached by the name exactly as given, so two spellings of one file each look up
    // their own entry.
    if (const auto it = m_copies.find(key); it != m_copies.end()) {
        return it->second;
    }
    uint32_t size = 0;
    // Reading the whole file also works for archive members, which have no real path of their own.
    unsigned char* data = file_readFullAndMalloc(key.c_str(), size);
    if (data == nullptr) {
        return {};
    }
    std::string copy;
    if (privateTempFolder().empty()) {
        log_printf("aFileServer::getRealPath(%s). No temporary folder", key.c_str());
    } else {
        // The copy is named after the file name alone, so names that end in the same file name map
        // to one file in the folder.
        copy = m_tempFolder + file_getName(key.c_str());
        platform::DiskInfo info;
        // Only this server writes here, so a file of that name is the copy of a name met earlier.
        if (!platform::diskStat(copy.c_str(), info) && !platform::diskWriteFile(copy.c_str(), data, size)) {
            log_printf("aFileServer::getRealPath(%s). Cannot write the copy", key.c_str());
            copy.clear();
        }
        file_noteDiskChange(copy);
    }
    delete[] data;
    if (!copy.empty()) {
        // Nothing is cached on failure, so a later call with the same name tries again.
        m_copies[key] = copy;
    }
    return copy;
}
