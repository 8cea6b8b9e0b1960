#include "util/a_file_server.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/pf_folders.h"
#include "util/a_log.h"

aFileServer* g_fileServer = nullptr;

aFileServer::aFileServer() {
    g_fileServer = this;
    m_roots["home"] = getExePath();
    m_roots["temp"] = getTempPath();
    const std::string data = platform::dataHome();
    auto special = [this](const char* name, const std::string& folder) {
        m_roots[name] = folder.empty() ? m_roots["temp"] : folder;
    };
    special("userappdata", data);
    special("userprof", data);
    special("userdocs", platform::userDir("DOCUMENTS"));
    special("usermusic", platform::userDir("MUSIC"));
    special("uservideo", platform::userDir("VIDEOS"));
    special("userdesktop", platform::userDir("DESKTOP"));
    special("userstart", data + "applications/");
    special("userprogs", data + "applications/");
    special("allappdata", platform::sharedDataFolder());
    for (const char* twin : {"docs", "music", "video", "start", "progs"}) {
        special((std::string("all") + twin).c_str(), m_roots[std::string("user") + twin]);
    }
}

aFileServer::~aFileServer() {
    if (g_fileServer == this) {
        g_fileServer = nullptr;
    }
}

std::string aFileServer::getExePath() {
    return platform::exeFolder();
}

std::string aFileServer::getTempPath() {
    return platform::tempFolder();
}

void aFileServer::setHome(const std::string& folder) {
    m_roots["home"] = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

void aFileServer::setAssign(const char* name, const char* value) {
    if (name == nullptr || value == nullptr || a_equalsNoCase(name, "home")) {
        return;
    }
    m_roots[name] = manglePath(value);
}

std::string aFileServer::getAssign(const char* name) const {
    const auto it = m_roots.find(std::string_view(name ? name : ""));
    return it == m_roots.end() ? std::string() : it->second;
}

std::string aFileServer::manglePath(const char* path) const {
    std::string p = path ? path : "";
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    const size_t colon = p.find(':');
    if (colon == std::string::npos || colon < 2) {
        return p;
    }
    const auto it = m_roots.find(std::string_view(p).substr(0, colon));
    if (it == m_roots.end()) {
        return p;
    }
    return it->second + p.substr(colon + 1);
}

bool aFileServer::dirExists(const char* path, bool) const {
    std::string real = manglePath(path);
    if (real.size() > 1 && real.back() == '/') {
        real.pop_back();
    }
    struct stat st {};
    return stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool aFileServer::makeDir(const char* path) {
    const std::string real = manglePath(path);
    for (size_t pos = real.find('/', 1); pos != std::string::npos; pos = real.find('/', pos + 1)) {
        mkdir(real.substr(0, pos).c_str(), 0755);
    }
    mkdir(real.c_str(), 0755);
    return dirExists(real.c_str());
}

std::string aFileServer::getRealPath(const char* name) {
    return manglePath(name);
}
