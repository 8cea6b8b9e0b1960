#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
    // The check of the story once its events are read (the investigation's rooms, items and
    // personages made, their task scripts read, its texts loaded): one log line for each name of a
    // room, an item, an event, a personage, a task line, a comics scene, a text or a movie file
    // that the investigation lacks (a condition or action key given empty names nothing; a text
    // that is empty counts as missing), one for each value an event refused when it was read (a
    // number, a flag, a word of no use: the event plays on its default or without it), and one for each set of events that wait on one another
    // ("AfterEvents") so that none of them can ever start. Play is not changed. Returns the number
    // of faults logged.
    int32_t CheckNames() const;

    // The first pending event, in file order, that can start; it becomes the current event. Null
    // when there is none (the current event stays).
    CSpyEventBase* GetNextEvent();
    void ResetAll();
    CSpyEventBase* GetEvent(const std::string& name) const;
    CSpyEventBase* GetCurrentEvent() const { return m_current; }
    // Drops every event (the investigation is unloaded).
    void Clear();

    // How an event's section is named where the event has no "EventName", and to the value probe:
    // "#<place> (<Class>)", its place among the events read (from 1).
    static std::string SectionLabel(std::size_t place, std::string_view className);

    std::size_t GetEventCount() const { return m_events.size(); }
    CSpyEventBase* GetEventAt(std::size_t index) const;

    // Questions many events share (is the current room this one, does the current personage carry
    // that item, is a personage's list of a room done): each distinct question gets a number when
    // the events are read, and during one GetNextEvent each is put to the world once and its answer
    // kept for the other events of that scan. Outside a scan nothing is kept.
    int32_t QuestionNumber(char kind, std::string_view first, std::string_view second = {});
    // The answer of this scan: -1 when not yet asked (or not in a scan).
    int32_t KnownAnswer(int32_t question) const {
        const auto q = static_cast<std::size_t>(question);
        return m_scanning && q < m_answers.size() && m_answers[q].scan == m_scan ? m_answers[q].value : -1;
    }
    void KeepAnswer(int32_t question, bool value) {
        const auto q = static_cast<std::size_t>(question);
        if (m_scanning && q < m_answers.size()) m_answers[q] = {m_scan, value ? 1 : 0};
    }

private:
    struct Answer {
        uint32_t scan = 0;
        int32_t value = 0;
    };

    int32_t IndexOf(const CSpyEventBase* event) const;

    CSpyEventsHost* m_investigation = nullptr;
    std::vector<std::shared_ptr<CSpyEventBase>> m_events;
    CSpyEventBase* m_current = nullptr;
    std::map<std::string, CSpyEventBase*, std::less<>> m_names;
    std::map<std::string, int32_t, std::less<>> m_questions;
    std::vector<Answer> m_answers;
    uint32_t m_scan = 0;
    bool m_scanning = false;
};
