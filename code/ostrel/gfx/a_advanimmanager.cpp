/*
 * Keeps each layered animation loaded once, in a map whose keys ignore case and are built from the
 * name and list, and reads each one from "<folder><name>.ini" with its textures taken from the
 * image manager. SetImageManager must be called before any load. Every load, unload and lookup
 * rewrites m_last: changes set it to end, lookups set it to the result.
 */
#include "gfx/a_advanimmanager.h"

#include "util/a_file.h"
#include "util/a_log.h"

aAdvAnimManager::~aAdvAnimManager() {
    // Drops the manager's shared ownership of each animation; copies that users made are separate
    // objects and stay valid.
    m_anims.clear();
}

std::string aAdvAnimManager::ParseListLine(const char* line) {
    return line != nullptr ? line : "";
}

void aAdvAnimManager::LoadFile(const char* folder, const char* line, const char* list) {
    if (m_images == nullptr) {
        log_puts("aAdvAnimManager::LoadFile(). Class Not Initialized!");
        return;
    }
    const std::string name = ParseListLine(line);
    const std::string fileName = name + ".ini";
    const std::string key = ListKey(name, list);
    // A second load under the same key is refused, so the first file loaded under a name wins.
    if (m_anims.count(key) != 0) {
        log_printf("aAdvAnimManager::LoadFile(). Animation with name \"%s\" already loaded!", fileName.c_str());
        return;
    }
    if (!file_isSafeDataPath(name.c_str())) return;  // logged there; read as a missing file
    auto anim = std::make_shared<aAdvAnim>();
    // A failed load adds nothing; the shared pointer goes out of scope and frees the half-read
    // animation.
    if (anim->Load((std::string(folder != nullptr ? folder : "") + fileName).c_str(), m_images, list)) {
        m_anims.emplace(key, std::move(anim));
        m_last = m_anims.end();
    }
}

bool aAdvAnimManager::UnloadFile(const char* name, const char* list) {
    const auto found = m_anims.find(ListKey(name != nullptr ? name : "", list));
    if (found == m_anims.end()) return false;
    m_anims.erase(found);
    m_last = m_anims.end();
    return true;
}

aAdvAnim* aAdvAnimManager::GetAnim(const char* name, const char* list) {
    // GetAnim and IsAnimLoaded both leave the search result in m_last, end when the name is
    // missing.
    m_last = m_anims.find(ListKey(name != nullptr ? name : "", list));
    if (m_last != m_anims.end()) return m_last->second.get();
    log_printf("aAdvAnimManager. Cannot find animation: %s", name != nullptr ? name : "");
    return nullptr;
}

bool aAdvAnimManager::IsAnimLoaded(const char* name, const char* list) {
    m_last = m_anims.find(ListKey(name != nullptr ? name : "", list));
    return m_last != m_anims.end();
}
