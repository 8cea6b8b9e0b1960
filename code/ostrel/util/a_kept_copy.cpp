#include "util/a_kept_copy.h"

#include "util/a_file.h"

std::string file_keptCopyName(const std::string& path, int n) {
    return n <= 1 ? path + ".bad" : path + ".bad" + std::to_string(n);
}

std::string file_nextKeptCopy(const std::string& path) {
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        std::string name = file_keptCopyName(path, n);
        if (!file_exists(name.c_str())) {
            return name;
        }
    }
    return {};
}

std::string file_keepAside(const std::string& path) {
    if (!file_exists(path.c_str())) {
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
        if (file_exists(file_keptCopyName(path, n).c_str())) {
            return true;
        }
    }
    return false;
}
