#pragma once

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
    // The private folder of root "temp" (made once per file server, mode 0700), or empty.
    const std::string& getPrivateTempFolder() const { return m_tempFolder; }

    // Tests: read "home:" from another folder.
    void setHome(const std::string& folder);

private:
    std::map<std::string, std::string, aCaselessLess> m_roots;
    std::map<std::string, std::string, aCaselessLess> m_copies;
    std::string m_tempFolder;
    aFileServer* m_previous = nullptr;
};

extern aFileServer* g_fileServer;
