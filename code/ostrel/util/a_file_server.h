#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "util/a_string_less.h"

// Named roots ("home:", "gamedata:", "userappdata:" ...) and the real paths behind virtual paths.
// Root names compare without regard to case and have at least two characters, so drive letters pass.
class aFileServer {
public:
    aFileServer();
    ~aFileServer();
    aFileServer(const aFileServer&) = delete;
    aFileServer& operator=(const aFileServer&) = delete;

    // Defines root `name` as the folder `value` (itself virtual), resolved once, now.
    void setAssign(const char* name, const char* value);
    // The real folder of a root, empty when unknown.
    std::string getAssign(const char* name) const;

    // The real path of a virtual one, with '\\' read as '/'. A path without a root (or with a
    // one-letter one) is returned as it is; an unknown root is logged and left in place.
    std::string manglePath(const char* path) const;

    bool fileExists(const char* path, bool includeArchives = true) const;
    bool dirExists(const char* path, bool includeArchives = false) const;
    bool deleteFile(const char* path);
    // Makes every missing folder of path; true only when the whole path is a folder at the end.
    bool makeDir(const char* path);

    // A copy of the file (from disk or an archive) on disk, for components that read files on their
    // own. Copies live in this server's private temporary folder and go with it. Empty on failure.
    std::string getRealPath(const char* name);

    // The running program's folder, with its trailing '/'.
    static std::string getExePath();
    // The platform's temporary folder, with its trailing '/'.
    static std::string getTempPath();
    // The private folder of root "temp" (mode 0700), or empty while nothing has needed it: it is
    // made at the first copy or the first use of root "temp" (or a root that falls back to it).
    const std::string& getPrivateTempFolder() const { return m_tempFolder; }

    // Tests: read "home:" from another folder.
    void setHome(const std::string& folder);

    // Goes up with every change of a root of any server and with every server made or gone: what
    // was worked out from the roots under one count holds while the count stays.
    static uint64_t rootsVersion();
    // Called after every change of a root (null: none).
    using RootListener = void (*)(void* user);
    void setRootListener(RootListener listener, void* user);

private:
    // The real folder of a stored root: the private temporary folder for the roots that stand for it.
    std::string rootFolder(const std::string& stored) const;
    const std::string& privateTempFolder() const;
    void rootsChanged();

    std::map<std::string, std::string, aCaselessLess> m_roots;
    std::map<std::string, std::string, aCaselessLess> m_copies;
    mutable std::string m_tempFolder;
    mutable bool m_tempTried = false;
    aFileServer* m_previous = nullptr;
    RootListener m_rootListener = nullptr;
    void* m_rootListenerUser = nullptr;
};

extern aFileServer* g_fileServer;
