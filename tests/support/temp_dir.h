#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zentha-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // The folder with a trailing '/'.
    std::string folder() const { return m_path + "/"; }

private:
    std::string m_path;
};

// Sets (or, given nullptr, removes) an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// Every XDG folder the program reads, pointed into `base` for a scope: a test that starts the
// application writes nothing outside its own temporary folder. Data home "data/", config "config/",
// state "state/", runtime "run/" (the instance lock), system data "share/".
class UserFolders {
public:
    explicit UserFolders(const std::string& base)
        : m_data("XDG_DATA_HOME", base + "data"),
          m_config("XDG_CONFIG_HOME", base + "config"),
          m_state("XDG_STATE_HOME", base + "state"),
          m_runtime("XDG_RUNTIME_DIR", base + "run"),
          m_dataDirs("XDG_DATA_DIRS", base + "share") {}

private:
    ScopedEnv m_data;
    ScopedEnv m_config;
    ScopedEnv m_state;
    ScopedEnv m_runtime;
    ScopedEnv m_dataDirs;
};
