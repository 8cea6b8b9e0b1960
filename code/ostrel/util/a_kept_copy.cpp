#include "util/a_kept_copy.h"

#include "util/a_file.h"

namespace {

// A name is taken by anything on disk, whatever it is (a folder, a link whose target is missing),
// and by a file of an archive.
bool taken(const std::string& path) {
    return file_entryOnDisk(path.c_str()) != DiskEntry::None || file_exists(path.c_str());
}

}  // namespace

std::string file_keptCopyName(const std::string& path, int n) {
    return n <= 1 ? path + ".bad" : path + ".bad" + std::to_string(n);
}

std::string file_nextKeptCopy(const std::string& path) {
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        std::string name = file_keptCopyName(path, n);
        if (!taken(name)) {
            return name;
        }
    }
    return {};
}

std::string file_keepAside(const std::string& path) {
    if (!taken(path)) {
        return {};
    }
    std::string kept = file_nextKeptCopy(path);
    if (kept.empty() || !file_rename(path.c_str(), kept.c_str())) {
        return {};
    }
    return kept;
}

bool file_hasKeptCopy(const std::string& path) {
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        if (taken(file_keptCopyName(path, n))) {
            return true;
        }
    }
    return false;
}
