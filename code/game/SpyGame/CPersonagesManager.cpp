/*
 * Keeps each personage in a name-keyed map that owns it, plus a list of names in the order they
 * were first added.
 */
#include "CPersonagesManager.h"

CPersonage& CPersonagesManager::AddPersonage(const std::string& name) {
    // The map's operator[] makes an empty slot for a new name, so a repeated name keeps its first
    // personage and is not listed twice.
    std::unique_ptr<CPersonage>& slot = m_personages[name];
    if (slot == nullptr) {
        slot = std::make_unique<CPersonage>(name);
        m_names.push_back(name);
    }
    return *slot;
}

CPersonage* CPersonagesManager::GetPersonage(const std::string& name) const {
    auto it = m_personages.find(name);
    return it == m_personages.end() ? nullptr : it->second.get();
}
