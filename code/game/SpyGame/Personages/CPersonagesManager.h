#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CISpyPool.h"
#include "CPersonage.h"
#include "util/a_save_load.h"

class aLocaleServer;
class aOptionsFile;
class CInGameInterface;

// The investigation's personages in the order of its list, which of them the player may switch
// to, the one whose tasks and inventory apply now (possibly none), and the shared pool the
// hidden-object lines are drawn from.
class CPersonagesManager : public SaveLoadEntity {
public:
    CPersonagesManager();
    ~CPersonagesManager() override;

    // The personages of the investigation's own file ([Personages] PersonagesList, StartPersonages),
    // read through the story's reader. Every listed name is a personage, with or without task
    // scripts of its own. A start name that is not listed is told in one line and left out; an
    // empty list: the personages are those it starts with, and without start names it starts with
    // the first personage.
    void CreatePersonages(const aOptionsFile& settings, CInGameInterface* gameInterface, CRoomsView* rooms);
    // Adds a personage (or returns the one of that name) and lists its name.
    CPersonage& AddPersonage(const std::string& name);
    // The personage of that name, or null.
    CPersonage* GetPersonage(const std::string& name) const;

    // One task script: the personage's "<folder><personage>.ai" for the room, its names kept for
    // CheckNames; false when the personage or the file is not there.
    bool LoadScript(const std::string& personage, const std::string& folder, const std::string& roomName);
    // Reads folder + name + ".ai" of every personage into the records of the room.
    void LoadGlobalMapAi(const std::string& folder, const std::string& roomName);
    // Every personage's scripts of the rooms of folder + "_rooms.list", then its investigation
    // script.
    void LoadPersonagesAi(const std::string& folder, const std::string& investigationName);
    // The check of the task scripts read since the last check, once the investigation's rooms are
    // made: one log line for each room, item, hidden-object group or personage a script names that
    // the investigation lacks (a key given empty keeps its default and is not told), and (with
    // `texts`) for each text id missing from the texts it is shown from or whose text is empty,
    // giving the script (its path below `folder`), the section, the key and the name. Play is not
    // changed. The names read are forgotten; returns the number of faults logged (none without the
    // rooms).
    int32_t CheckNames(const std::string& investigationName, const std::string& folder,
                       const aLocaleServer* texts = nullptr);
    // Whether the personage (any personage for an empty or unknown name) has a task line of that
    // name over the whole investigation, or in the room; silent.
    bool HasInvTaskLine(const std::string& personage, const std::string& line) const;
    bool HasRoomTaskLine(const std::string& personage, const std::string& roomName, const std::string& line) const;

    CPersonage* GetCurrentPersonage() const { return m_current; }
    void SetCurrentPersonage(CPersonage* personage) { m_current = personage; }
    // Makes an active personage current and lays its inventory out; nothing for other names.
    void SetCurrentPersonage(const std::string& name);
    bool ActivatePersonage(const std::string& name);
    bool DeactivatePersonage(const std::string& name);
    // A fresh start of every personage (pools rebuilt unless kept); the current personage
    // afterwards, null when the first start name names none.
    CPersonage* ResetPersonages(bool keepPools);
    // Forgets the personages and the name lists; the pool stays.
    void Clear();

    // The names in the order the investigation lists them.
    const std::vector<std::string>& GetPersonageNames() const { return m_names; }
    const std::vector<std::string>& GetStartNames() const { return m_startNames; }
    const std::vector<std::string>& GetActiveNames() const { return m_activeNames; }
    const std::vector<std::shared_ptr<CPersonage>>& GetPersonages() const { return m_personages; }

    CRoomsView* GetRoomsView() const { return m_rooms; }
    void SetRoomsView(CRoomsView* rooms) { m_rooms = rooms; }
    CISpyPool& GetISpyPool() { return m_pool; }
    // Rebuilds the pool of one room; an unknown room leaves it as it was.
    void BuildISpyPool(const std::string& roomName);
    // All pools anew, or only those of full-reset rooms and rooms without candidates left.
    void RebuildISpyPools(bool all);

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void SaveChildren(SaveLoadSystem& system) override;
    void LoadChildren(SaveLoadSystem& system) override;
    // The block alone; a damaged block leaves the manager as it was.
    void SaveBlock(aPayloadWriter& out) const;
    bool LoadBlock(aPayloadReader& in);

private:
    CRoomsView* m_rooms = nullptr;
    CInGameInterface* m_interface = nullptr;
    CISpyPool m_pool;
    std::vector<std::shared_ptr<CPersonage>> m_personages;
    std::vector<std::string> m_names;
    std::vector<std::string> m_startNames;
    std::vector<std::string> m_activeNames;
    CPersonage* m_current = nullptr;
    CScriptNames m_scriptNames;
};
