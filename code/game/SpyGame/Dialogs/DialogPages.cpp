/*
 * Finds which participant speaks a given page of an exchange by probing the locale server for each
 * participant's page key.
 */
#include "DialogPages.h"

#include "a_resmanager.h"
#include "util/a_locale_server.h"

namespace dialogs {

const std::string* FindPageOwner(const std::string& exchange, const std::string& group,
                                 const std::vector<std::string>& participants, int32_t page, std::string& key) {
    CResManager* hub = CResManager::getSingletonPtr();
    const aLocaleServer* texts = hub != nullptr ? hub->GetLocaleServer() : nullptr;
    // Without a hub or locale server, `key` is left as the caller passed it.
    if (texts == nullptr) {
        return nullptr;
    }
    const std::string number = std::to_string(page);
    for (const std::string& who : participants) {
        // For example, exchange "intro", participant "boss" and page 3 give the key
        // "intro_boss_3".
        key = exchange + "_" + who + "_" + number;
        if (texts->findString(key.c_str(), group.c_str()) != nullptr) {
            // The result points into `participants`, so it stays valid only while that vector
            // lives unchanged.
            return &who;
        }
    }
    // Cleared so that the last key probed cannot be mistaken for a hit.
    key.clear();
    return nullptr;
}

}  // namespace dialogs
