#pragma once

#include <map>
#include <string>

#include "util/a_string_less.h"

// Named roots ("home:", "gamedata:", "userappdata:" ...) and the real paths behind virtual paths.
class aFileServer {
public:
    aFileServer();
    ~aFileServer();
    aFileServer(const aFileServer&) = delete;
    aFileServer& operator=(const aFileServer&) = delete;

    // Defines root `name` as the folder `value` (itself virtual), stored resolved.
    void setAssign(const char* name, const char* value);
    // The real folder of a root, empty when unknown.
    std::string getAssign(const char* name) const;

    // The real path of a virtual one; a path without a known root (or with a one-letter root) is
    // returned unchanged. Backslashes are read as '/'.
    std::string manglePath(const char* path) const;

    bool dirExists(const char* path, bool includeArchives = false) const;
    // Makes every missing folder of path; true when the whole path is a folder at the end.
    bool makeDir(const char* path);
    std::string getRealPath(const char* name);

    static std::string getExePath();
    static std::string getTempPath();

    // Tests: read "home:" from another folder.
    void setHome(const std::string& folder);

private:
    std::map<std::string, std::string, aCaselessLess> m_roots;
};

extern aFileServer* g_fileServer;
