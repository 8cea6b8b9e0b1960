#pragma once

#include <string>

namespace platform {

// Every folder is returned with a trailing '/', or empty when it cannot be found.

// The folder with a trailing '/' added when it has none; empty stays empty.
std::string withSlash(std::string folder);

// The running program's folder (from /proc/self/exe).
std::string exeFolder();
// $XDG_DATA_HOME, else ~/.local/share.
std::string dataHome();
// A user folder from user-dirs.dirs: "DOCUMENTS", "MUSIC", "VIDEOS", "DESKTOP"; empty when unset.
std::string userDir(const char* name);
// The folder Windows shares between all users for application data: here a folder in the user's
// own data home ("Shared/" under dataHome()), never a system folder.
std::string sharedDataFolder();
// $XDG_RUNTIME_DIR when set, else the data home.
std::string runtimeFolder();
// $TMPDIR, else /tmp.
std::string tempFolder();
// The user's home folder.
std::string homeFolder();

}  // namespace platform
