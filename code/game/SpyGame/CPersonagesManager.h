#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CPersonage.h"

// The investigation's personages, by name, and the one whose tasks and inventory apply now.
class CPersonagesManager {
public:
    // Adds a personage (or returns the one of that name) and lists its name.
    CPersonage& AddPersonage(const std::string& name);
    // The personage of that name, or null.
    CPersonage* GetPersonage(const std::string& name) const;

    CPersonage* GetCurrentPersonage() const { return m_current; }
    void SetCurrentPersonage(CPersonage* personage) { m_current = personage; }
    // The names in the order the investigation lists them.
    const std::vector<std::string>& GetPersonageNames() const { return m_names; }

private:
    std::map<std::string, std::unique_ptr<CPersonage>> m_personages;
    std::vector<std::string> m_names;
    CPersonage* m_current = nullptr;
};
