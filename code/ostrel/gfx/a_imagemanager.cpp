/*
 * Splits image list lines into a file name and two texture format names, loads each image into a
 * caseless map keyed by name and list, and answers lookups from that map. LoadFile and UnloadFile
 * change the map and bump a counter shared by every manager, and the destructor bumps it too, so
 * holders of image pointers can tell when to look them up again. The parsing helpers in the
 * anonymous namespace work on a copy of the line and return false instead of throwing, and each
 * caller logs the whole line when they fail.
 */
#include "gfx/a_imagemanager.h"

#include <atomic>

#include "util/a_file.h"
#include "util/a_log.h"

namespace {

// Shared by every manager and read with relaxed ordering: it only signals that something changed
// and does not order access to any map.
std::atomic<uint64_t> g_imageChanges{0};

// Only space and tab separate fields, so other whitespace such as '\r' stays part of a field.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The fields of an image list line.
struct ImageLine {
    std::string fileName;
    std::string name;  // the file name up to its last '.'
    std::string format16;
    std::string format32;
};

// The file name ends at the first blank after the last '.'. False for a line without one.
bool splitFileName(const std::string& line, ImageLine& out, std::size_t& end) {
    // The dot is searched over the whole line, not only the first field. Example: "hero.png 0565
    // 8888" gives dot 4 and end 8, so fileName is "hero.png" and name is "hero". A line that is
    // only "hero.png" runs end to the line's length and fails.
    const std::size_t dot = line.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    end = dot;
    while (end < line.size() && !isBlank(line[end])) {
        ++end;
    }
    if (end >= line.size()) {
        return false;
    }
    out.fileName = line.substr(0, end);
    out.name = line.substr(0, dot);
    return true;
}

// One field after a run of blanks: false when the line ends before a non-blank character.
bool nextField(const std::string& line, std::size_t& at, std::string& field) {
    // On success at is left just past the field, so the next call goes on from there. On failure
    // at is at the line's end and field is left as it was.
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    if (at >= line.size()) {
        return false;
    }
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) {
        ++at;
    }
    field = line.substr(start, at - start);
    return true;
}

// All three fields are needed. Text after the 32-bit name is neither read nor checked.
bool splitLine(const std::string& line, ImageLine& out) {
    std::size_t at = 0;
    if (!splitFileName(line, out, at)) {
        return false;
    }
    if (!nextField(line, at, out.format16)) {
        return false;
    }
    // The 32-bit name needs a blank of its own before it.
    if (at >= line.size()) {
        return false;
    }
    return nextField(line, at, out.format32);
}

void logErrorLine(const std::string& line) {
    log_puts(("aImageManager: Error in line: " + line).c_str());
}

}  // namespace

aImageManager::aImageManager() = default;

aImageManager::~aImageManager() {
    ++g_imageChanges;
}

uint64_t aImageManager::GetChangeCount() {
    return g_imageChanges.load(std::memory_order_relaxed);
}

// The static table is built once, and C++ makes that first initialization safe under concurrent
// first calls. On an unknown name, format keeps the value it had.
bool aImageManager::FormatFromName(const std::string& name, int& format) {
    // Built once, on first use.
    static const std::map<std::string, int> table = {
        {"1555", A_FORMAT_A1R5G5B5}, {"4444", A_FORMAT_A4R4G4B4}, {"0565", A_FORMAT_R5G6B5},
        {"8888", A_FORMAT_A8R8G8B8}, {"0888", A_FORMAT_R8G8B8},   {"DXT1", A_FORMAT_DXT1},
        {"DXT2", A_FORMAT_DXT2},     {"DXT3", A_FORMAT_DXT3},     {"DXT4", A_FORMAT_DXT4},
        {"DXT5", A_FORMAT_DXT5},
    };
    const auto found = table.find(name);
    if (found == table.end()) {
        return false;
    }
    format = found->second;
    return true;
}

// Only the file name is checked here. A line whose format fields are missing passes and is then
// refused by LoadFile.
std::string aImageManager::ParseListLine(const char* line) {
    const std::string text = line != nullptr ? line : "";
    ImageLine fields;
    std::size_t end = 0;
    if (!splitFileName(text, fields, end)) {
        logErrorLine(text);
        return std::string();
    }
    return fields.fileName;
}

// The steps run in this order. The line is split. An unknown format is only logged: that format
// stays A_FORMAT_NONE and the load goes on. A duplicate key returns before anything changes. So
// the counter and NotifyLoaded run only when an entry is added.
void aImageManager::LoadFile(const char* folder, const char* line, const char* list) {
    const std::string text = line != nullptr ? line : "";
    ImageLine fields;
    if (!splitLine(text, fields)) {
        logErrorLine(text);
        return;
    }
    const std::string key = ListKey(fields.name, list);
    int format16 = A_FORMAT_NONE;
    int format32 = A_FORMAT_NONE;
    const bool known16 = FormatFromName(fields.format16, format16);
    const bool known32 = FormatFromName(fields.format32, format32);
    if (!known16 || !known32) {
        log_puts(("aImageManager. Unknown image format: " + text).c_str());
    }
    if (m_images.find(key) != m_images.end()) {
        log_puts(("aImageManager. Image with name \"" + fields.fileName + "\" already loaded!").c_str());
        return;
    }
    // A name that leaves the game's folders is refused (the file layer logs it) like a missing file.
    if (!file_isSafeDataPath(fields.fileName.c_str())) {
        // The refused name still gets an entry, an empty aImage. Lookups find it, and a second
        // load of the same name is reported as a duplicate.
        m_images.emplace(key, aImage());
    } else {
        // The folder is joined as given with no separator added, so it has to end with one.
        const std::string path = std::string(folder != nullptr ? folder : "") + fields.fileName;
        m_images.emplace(key, aImage(path.c_str(), format16, format32));
    }
    ++g_imageChanges;
    NotifyLoaded(fields.fileName.c_str());
}

bool aImageManager::UnloadFile(const char* fileName, const char* list) {
    const std::string text = fileName != nullptr ? fileName : "";
    const std::size_t dot = text.rfind('.');
    // The name is cut at its last '.', the same cut splitFileName makes, so "hero.png" finds the
    // entry LoadFile filed as "hero". A name without a dot is used whole.
    const std::string key = ListKey(dot == std::string::npos ? text : text.substr(0, dot), list);
    const auto found = m_images.find(key);
    if (found == m_images.end()) {
        return false;
    }
    // Erasing the entry ends the life of any pointer GetImage returned for it; the counter bump is
    // what tells holders.
    m_images.erase(found);
    ++g_imageChanges;
    return true;
}

aImage* aImageManager::GetImage(const char* name, const char* list) {
    const std::string key = ListKey(name != nullptr ? name : "", list);
    const auto found = m_images.find(key);
    if (found != m_images.end()) {
        // This points into the map node, which std::map keeps in place while other entries are
        // inserted or erased.
        return &found->second;
    }
    std::string message = "aImageManager. Cannot find image: ";
    message += name != nullptr ? name : "";
    // The list is added to the log line only when it is non-empty, for example "Cannot find image:
    // hero : menu".
    if (list != nullptr && *list != '\0') {
        message += " : ";
        message += list;
    }
    log_puts(message.c_str());
    return nullptr;
}

bool aImageManager::HasImage(const char* name, const char* list) const {
    return m_images.find(ListKey(name != nullptr ? name : "", list)) != m_images.end();
}
