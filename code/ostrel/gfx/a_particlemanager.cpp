/*
 * Loads particle prototypes for list lines and files them by name. Each line's first word names a
 * ".psys" file in the folder; the file is read once into a default-built system, which is then
 * stopped and filed under a key made from the word and the list. Unloading takes the same first
 * word and erases that entry. Lookups keep the found entry in m_last, and loading and unloading
 * reset it. SetImageManager must come first, or LoadFile only logs and returns.
 */
#include "gfx/a_particlemanager.h"

#include "gfx/a_imagemanager.h"
#include "util/a_file.h"
#include "util/a_log.h"

CParticleManager::~CParticleManager() {
    // Clearing the map drops the manager's shared reference to each prototype.
    m_prototypes.clear();
}

void CParticleManager::SetImageManager(aImageManager* images, const char* imageList) {
    m_images = images;
    m_imageList = imageList != nullptr ? imageList : "";
}

std::string CParticleManager::ParseListLine(const char* line) {
    // Loading and unloading both go by the first word, so that what loads also unloads.
    const std::string text = line != nullptr ? line : "";
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    const std::size_t end = text.find_first_of(" \t", start);
    // For "  spark 2" the word starts at 2 and runs to the next blank, giving "spark". A line of
    // only blanks or tabs gives an empty name, which LoadFile skips.
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CParticleManager::LoadFile(const char* folder, const char* line, const char* list) {
    if (m_images == nullptr) {
        log_puts("CParticleManager. Class Not Initialized!");
        return;
    }
    const std::string name = ParseListLine(line);
    if (name.empty()) return;
    const std::string fileName = name + ".psys";
    // A name that leaves the game's folders is read as a missing file: the defaults.
    const bool safe = file_isSafeDataPath(name.c_str());
    const std::string key = ListKey(name, list);
    // A duplicate key keeps the first prototype, and its file is not read again.
    if (m_prototypes.count(key) != 0) {
        log_printf("CParticleManager. Particle with name \"%s\" already loaded!", fileName.c_str());
        return;
    }
    auto prototype = std::make_shared<aParticleSystem>();
    if (safe) {
        prototype->Load((std::string(folder != nullptr ? folder : "") + fileName).c_str(), m_images,
                        m_imageList.c_str());
    }
    // Whether the file was read or not, the prototype is filed with no particles, its clock at 0,
    // and stopped.
    prototype->KillAll();
    m_prototypes.emplace(key, std::move(prototype));
    // m_last is reset to end after every change to the map.
    m_last = m_prototypes.end();
}

bool CParticleManager::UnloadFile(const char* line, const char* list) {
    const auto found = m_prototypes.find(ListKey(ParseListLine(line), list));
    if (found == m_prototypes.end()) return false;
    m_prototypes.erase(found);
    m_last = m_prototypes.end();
    return true;
}

aParticleSystem* CParticleManager::GetParticle(const char* name, const char* list) {
    const std::string bare = name != nullptr ? name : "";
    // The pointer returned stays valid only while the prototype stays filed; unloading erases the
    // map's reference.
    m_last = m_prototypes.find(ListKey(bare, list));
    if (m_last != m_prototypes.end()) return m_last->second.get();
    std::string message = "CParticleManager. Cannot find particle: " + bare;
    if (list != nullptr && *list != '\0') {
        message += " : ";
        message += list;
    }
    log_puts(message.c_str());
    return nullptr;
}
