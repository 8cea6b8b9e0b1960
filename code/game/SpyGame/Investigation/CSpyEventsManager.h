#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "util/a_save_load.h"

class aOptionsFile;
class CSpyEventBase;
class CSpyEventsHost;

// The events of an investigation in file order, the class factory, the choice of the next event
// and the save record of which events have happened.
//
// Save block: the count (32 bits), one completed byte per event, the current event's index (32 bits
// signed, -1 for none), then per event its class name and its "EventName" (each zero-terminated).
// A saved list that differs from the events read now (the file was changed since) is matched by
// class and name, so each flag lands on the event it was saved for; a block without the names is
// applied by position.
class CSpyEventsManager : public SaveLoadEntity {
public:
    CSpyEventsManager();
    ~CSpyEventsManager() override;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;

    void SetInvestigation(CSpyEventsHost* investigation) { m_investigation = investigation; }
    CSpyEventsHost* GetInvestigation() const { return m_investigation; }

    // Reads an events file and appends its events; nothing without an investigation.
    void AddEvents(const char* path);
    // The same for settings already read (every section, in order).
    void AddEvents(aOptionsFile& settings);
    // A new event of the class of that name, or null.
    static std::shared_ptr<CSpyEventBase> CreateEvent(const std::string& className);

    // The first pending event, in file order, that can start; it becomes the current event. Null
    // when there is none (the current event stays).
    CSpyEventBase* GetNextEvent();
    void ResetAll();
    CSpyEventBase* GetEvent(const std::string& name) const;
    CSpyEventBase* GetCurrentEvent() const { return m_current; }
    // Drops every event (the investigation is unloaded).
    void Clear();

    std::size_t GetEventCount() const { return m_events.size(); }
    CSpyEventBase* GetEventAt(std::size_t index) const;

private:
    int32_t IndexOf(const CSpyEventBase* event) const;

    CSpyEventsHost* m_investigation = nullptr;
    std::vector<std::shared_ptr<CSpyEventBase>> m_events;
    CSpyEventBase* m_current = nullptr;
    std::map<std::string, CSpyEventBase*, std::less<>> m_names;
};
