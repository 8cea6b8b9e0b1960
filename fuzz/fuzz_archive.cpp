// ZIP/PAK archives through the file layer: the input is "Data.zip" (or "Data.pak" when its first
// byte is odd) in the game folder, standing for the folder "Data/". Every member it lists is opened
// through the file layer and read whole, in pieces and after seeks.

#include <zzip/zzip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "util/a_file.h"

namespace {

constexpr size_t kMaxMembers = 64;

std::vector<std::string> memberNames(const std::string& realPath) {
    std::vector<std::string> names;
    zzip_error_t error = ZZIP_NO_ERROR;
    ZZIP_DIR* dir = zzip_dir_open(realPath.c_str(), &error);
    if (dir == nullptr) return names;
    while (const ZZIP_DIRENT* entry = zzip_readdir(dir)) {
        // A name climbing out of the archive's folder would open files on disk instead.
        if (entry->d_name != nullptr && std::string_view(entry->d_name).find("..") == std::string_view::npos) {
            names.emplace_back(entry->d_name);
        }
        if (names.size() >= kMaxMembers) break;
    }
    zzip_dir_close(dir);
    return names;
}

void readMember(const std::string& name) {
    const std::string path = "home:Data/" + name;
    (void)file_exists(path.c_str());
    (void)file_getSize(path.c_str());
    uint32_t size = 0;
    unsigned char* whole = file_readFullAndMalloc(path.c_str(), size);
    delete[] whole;

    aFilePtr file = file_open(file_realPath(path.c_str()).c_str(), 0, FILE_MODE_CASELESS);
    if (file == nullptr) return;
    unsigned char piece[97];
    for (int i = 0; i < 8 && file->read(piece, sizeof piece) > 0; ++i) {
    }
    (void)file->seek(3, 0);
    (void)file->read(piece, sizeof piece);
    (void)file->seek(-5, 2);
    (void)file->read(piece, sizeof piece);
    (void)file->seek(-1000, 1);
}

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    file_clearArchiveCache();
    const bool pak = size > 0 && (data[0] & 1) != 0;
    const std::string archive = pak ? "Data.pak" : "Data.zip";
    fuzz::removeFile(pak ? "Data.zip" : "Data.pak");
    fuzz::putFile(archive, std::string_view(reinterpret_cast<const char*>(data), size));

    (void)file_dirExists("home:Data");
    (void)file_dirExists("home:Data/sub");
    (void)file_exists("home:Data/missing.txt");
    for (const std::string& name : memberNames(fuzz::home() + archive)) {
        readMember(name);
    }
    file_clearArchiveCache();
    return 0;
}
