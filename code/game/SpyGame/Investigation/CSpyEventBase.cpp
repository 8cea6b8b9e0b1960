#include "CSpyEventBase.h"

#include "Personages/CPersonage.h"
#include "CSpyEventsHost.h"
#include "CSpyEventsManager.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

const char* const kConditionKeys[CSpyEventBase::COND_COUNT] = {
    "Location",        "NotInCloseUp",    "AfterEvents",     "BeforeEvents", "WinItemsList",
    "WaitCloseMessage", "ItemInInventory", "VisibilityItems", "Personage"};

// The answer to a question the manager numbered: kept for the rest of its scan once asked.
template <class Test>
bool ask(CSpyEventsManager* manager, int32_t question, Test&& test) {
    if (manager == nullptr || question < 0) return test();
    const int32_t known = manager->KnownAnswer(question);
    if (known >= 0) return known != 0;
    const bool value = test();
    manager->KeepAnswer(question, value);
    return value;
}

}  // namespace

CSpyEventBase::CSpyEventBase() {
    for (int32_t& u : m_usage) u = USAGE_OPTIONAL;
}

CSpyEventBase::~CSpyEventBase() = default;

aPayloadReader& CSpyEventBase::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    const bool completed = in.readFlag();
    if (in.ok()) m_completed = completed;
    return in;
}

aPayloadWriter& CSpyEventBase::SaveSelf(SaveLoadSystem&, aPayloadWriter& out) {
    out.writeFlag(m_completed);
    return out;
}

void CSpyEventBase::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    m_investigation = investigation;
    m_manager = manager;
}

std::string CSpyEventBase::ReadText(aOptionsFile& settings, const char* key, int32_t usage) const {
    if (settings.hasKey(key)) {
        if (usage == USAGE_NOT_USED) {
            log_printf("Event system: warning, key '%s' in event '%s' not used.", key, GetClassName());
        }
        return settings.getKey(key);
    }
    if (usage == USAGE_REQUIRED) {
        log_printf("Event system: not found required key '%s' in event '%s'!", key, GetClassName());
    }
    return std::string();
}

int32_t CSpyEventBase::ReadNumber(aOptionsFile& settings, const char* key, int32_t usage, int32_t def) const {
    if (settings.hasKey(key)) {
        if (usage == USAGE_NOT_USED) {
            log_printf("Event system: warning, key '%s' in event '%s' not used.", key, GetClassName());
        }
        return settings.getKeyInt(key);
    }
    if (usage == USAGE_REQUIRED) {
        log_printf("Event system: not found required key '%s' in event '%s'!", key, GetClassName());
    }
    return def;
}

void CSpyEventBase::ReadList(aOptionsFile& settings, const char* key, int32_t usage,
                             std::vector<std::string>& out) const {
    out.clear();
    if (settings.hasKey(key)) {
        if (usage == USAGE_NOT_USED) {
            log_printf("Event system: warning, key '%s' in event '%s' not used.", key, GetClassName());
        }
        settings.getKeyList(key, out);
        return;
    }
    if (usage == USAGE_REQUIRED) {
        log_printf("Event system: not found required key '%s' in event '%s'!", key, GetClassName());
    }
}

void CSpyEventBase::ReadFromIniFile(aOptionsFile& settings) {
    if (m_investigation == nullptr) return;
    m_eventName = ReadText(settings, "EventName", USAGE_OPTIONAL);
    m_location = ReadText(settings, kConditionKeys[COND_LOCATION], m_usage[COND_LOCATION]);
    m_notInCloseUp = ReadNumber(settings, kConditionKeys[COND_NOT_IN_CLOSE_UP], m_usage[COND_NOT_IN_CLOSE_UP], 0) != 0;
    ReadList(settings, kConditionKeys[COND_AFTER_EVENTS], m_usage[COND_AFTER_EVENTS], m_afterEvents);
    ReadList(settings, kConditionKeys[COND_BEFORE_EVENTS], m_usage[COND_BEFORE_EVENTS], m_beforeEvents);
    ReadList(settings, kConditionKeys[COND_WIN_ITEMS], m_usage[COND_WIN_ITEMS], m_winItems);
    m_waitCloseMessage =
        ReadNumber(settings, kConditionKeys[COND_WAIT_CLOSE_MESSAGE], m_usage[COND_WAIT_CLOSE_MESSAGE], 0) != 0;
    m_itemInInventory = ReadText(settings, kConditionKeys[COND_ITEM_IN_INVENTORY], m_usage[COND_ITEM_IN_INVENTORY]);
    ReadList(settings, kConditionKeys[COND_VISIBILITY_ITEMS], m_usage[COND_VISIBILITY_ITEMS], m_visibilityItems);
    m_personage = ReadText(settings, kConditionKeys[COND_PERSONAGE], m_usage[COND_PERSONAGE]);
    // A condition key given with nothing after it tests nothing; the check of the story tells it.
    const bool empty[COND_COUNT] = {m_location.empty(),      false, m_afterEvents.empty(),     m_beforeEvents.empty(),
                                    m_winItems.empty(),      false, m_itemInInventory.empty(), m_visibilityItems.empty(),
                                    m_personage.empty()};
    m_emptyKeys = 0;
    m_emptyActions.clear();
    for (int32_t c = 0; c < COND_COUNT; ++c) {
        if (empty[c] && m_usage[c] != USAGE_NOT_USED && settings.hasKey(kConditionKeys[c])) m_emptyKeys |= 1u << c;
    }
    ParseConditions();
}

void CSpyEventBase::ParseConditions() {
    m_win.clear();
    m_win.reserve(m_winItems.size());
    for (const std::string& text : m_winItems) {
        WinEntry e;
        e.text = text;
        std::string rest = text;
        if (!rest.empty() && rest[0] == '!') {
            e.negate = true;
            rest.erase(0, 1);
        }
        if (!rest.empty() && rest[0] == '@') {
            const std::size_t colon = rest.find(':', 1);
            e.hasPersonage = true;
            if (colon == std::string::npos) {
                e.personageName = rest.substr(1);
                rest.clear();
            } else {
                e.personageName = rest.substr(1, colon - 1);
                rest.erase(0, colon + 1);
            }
        }
        e.key.Parse(rest);
        if (e.key.GetItemName() == "TASK") {
            e.kind = WinEntry::KIND_TASK;
        } else if (e.key.GetItemName() == "ISPY") {
            e.kind = WinEntry::KIND_ISPY;
        }
        if (e.hasPersonage && m_manager != nullptr) {
            e.question = m_manager->QuestionNumber('W', e.personageName + '\n' + e.key.GetRoomName(), e.key.GetItemName());
        }
        m_win.push_back(std::move(e));
    }
    m_visibility.clear();
    m_visibility.reserve(m_visibilityItems.size());
    for (const std::string& text : m_visibilityItems) {
        VisibilityEntry e;
        std::string rest = text;
        if (!rest.empty() && rest[0] == '!') {
            e.negate = true;
            rest.erase(0, 1);
        }
        e.keyText = rest;
        e.key.Parse(rest);
        m_visibility.push_back(std::move(e));
    }
    m_locationQuestion = -1;
    m_inventoryQuestion = -1;
    if (m_manager != nullptr) {
        if (!m_location.empty()) m_locationQuestion = m_manager->QuestionNumber('L', m_location);
        if (!m_itemInInventory.empty()) m_inventoryQuestion = m_manager->QuestionNumber('I', m_itemInInventory);
    }
    m_resolved = false;
}

void CSpyEventBase::ResolveEventNames() {
    m_after.clear();
    m_before.clear();
    if (m_manager != nullptr) {
        for (const std::string& name : m_afterEvents) {
            if (CSpyEventBase* e = m_manager->GetEvent(name)) m_after.push_back(e);
        }
        for (const std::string& name : m_beforeEvents) {
            if (CSpyEventBase* e = m_manager->GetEvent(name)) m_before.push_back(e);
        }
    }
    m_namesResolved = true;
}

void CSpyEventBase::AddItemKey(std::vector<NameRef>& out, const char* key, const std::string& value) {
    if (!value.empty()) out.push_back({key, NameRef::ITEM, value});
}

void CSpyEventBase::KeepIfEmpty(aOptionsFile& settings, const char* key, NameRef::Kind kind, bool empty) {
    if (empty && settings.hasKey(key)) m_emptyActions.push_back({key, kind, std::string()});
}

void CSpyEventBase::CollectNames(std::vector<NameRef>& out) const {
    // The keys given empty first: an empty name names nothing.
    const NameRef::Kind kinds[COND_COUNT] = {NameRef::ROOM, NameRef::ROOM, NameRef::EVENT, NameRef::EVENT, NameRef::ITEM,
                                             NameRef::ROOM, NameRef::INVENTORY_ITEM, NameRef::ITEM, NameRef::PERSONAGE};
    for (int32_t c = 0; c < COND_COUNT; ++c) {
        if ((m_emptyKeys & (1u << c)) != 0) out.push_back({kConditionKeys[c], kinds[c], std::string()});
    }
    out.insert(out.end(), m_emptyActions.begin(), m_emptyActions.end());
    if (!m_location.empty()) out.push_back({kConditionKeys[COND_LOCATION], NameRef::ROOM, m_location});
    for (const std::string& name : m_afterEvents) out.push_back({kConditionKeys[COND_AFTER_EVENTS], NameRef::EVENT, name});
    for (const std::string& name : m_beforeEvents) out.push_back({kConditionKeys[COND_BEFORE_EVENTS], NameRef::EVENT, name});
    for (const WinEntry& e : m_win) {
        const char* key = kConditionKeys[COND_WIN_ITEMS];
        if (e.hasPersonage) {
            out.push_back({key, NameRef::PERSONAGE, e.personageName});
            // A personage's whole list of a room names the room only.
            if (e.kind != WinEntry::KIND_ITEM) {
                out.push_back({key, NameRef::ROOM, e.key.GetRoomName()});
                continue;
            }
        }
        out.push_back({key, NameRef::ITEM, e.key.ToString()});
    }
    if (!m_itemInInventory.empty()) {
        out.push_back({kConditionKeys[COND_ITEM_IN_INVENTORY], NameRef::INVENTORY_ITEM, m_itemInInventory});
    }
    for (const VisibilityEntry& e : m_visibility) out.push_back({kConditionKeys[COND_VISIBILITY_ITEMS], NameRef::ITEM, e.key.ToString()});
    if (!m_personage.empty()) out.push_back({kConditionKeys[COND_PERSONAGE], NameRef::PERSONAGE, m_personage});
}

CSpyItem* CSpyEventBase::FindItem(const CItemKey& key) const {
    return m_investigation->HasItem(key) ? m_investigation->GetItem(key) : nullptr;
}

void CSpyEventBase::Resolve() {
    const uint32_t version = m_investigation->GetWorldVersion();
    if (m_resolved && version == m_worldVersion) return;
    m_resolved = true;
    m_worldVersion = version;
    m_personageRef = m_personage.empty() ? nullptr : m_investigation->GetPersonage(m_personage);
    for (WinEntry& e : m_win) {
        e.personage = e.hasPersonage ? m_investigation->GetPersonage(e.personageName) : nullptr;
        e.item = e.personage == nullptr ? FindItem(e.key) : nullptr;
    }
    for (VisibilityEntry& e : m_visibility) e.item = FindItem(e.key);
}

bool CSpyEventBase::CanStart() {
    CSpyEventsHost* inv = m_investigation;
    if (inv == nullptr) return false;
    if (!m_namesResolved) ResolveEventNames();
    Resolve();
    if (m_usage[COND_WAIT_CLOSE_MESSAGE] != USAGE_NOT_USED && m_waitCloseMessage != 0 && inv->IsMessageVisible()) {
        return false;
    }
    if (m_usage[COND_PERSONAGE] != USAGE_NOT_USED && !m_personage.empty()) {
        const CPersonage* current = inv->GetCurrentPersonage();
        if (current == nullptr || current != m_personageRef) return false;
    }
    if (m_usage[COND_LOCATION] != USAGE_NOT_USED && !m_location.empty() &&
        !ask(m_manager, m_locationQuestion, [&] { return inv->GetCurrentRoomName() == m_location; })) {
        return false;
    }
    if (m_usage[COND_NOT_IN_CLOSE_UP] != USAGE_NOT_USED && m_notInCloseUp != 0 && inv->IsCloseUpOpen()) {
        return false;
    }
    if (m_usage[COND_AFTER_EVENTS] != USAGE_NOT_USED) {
        for (const CSpyEventBase* e : m_after) {
            if (!e->IsCompleted()) return false;
        }
    }
    if (m_usage[COND_BEFORE_EVENTS] != USAGE_NOT_USED) {
        for (const CSpyEventBase* e : m_before) {
            if (e->IsCompleted()) return false;
        }
    }
    if (m_usage[COND_ITEM_IN_INVENTORY] != USAGE_NOT_USED && !m_itemInInventory.empty()) {
        const bool carried = ask(m_manager, m_inventoryQuestion, [&] {
            CPersonage* current = inv->GetCurrentPersonage();
            return current != nullptr && current->GetInventory().HasItem(m_itemInInventory);
        });
        if (!carried) return false;
    }
    if (m_usage[COND_WIN_ITEMS] != USAGE_NOT_USED && !m_win.empty() && !TestWinItems()) return false;
    if (m_usage[COND_VISIBILITY_ITEMS] != USAGE_NOT_USED && !m_visibility.empty() && !TestVisibilityItems()) {
        return false;
    }
    return true;
}

bool CSpyEventBase::TestWinEntry(WinEntry& e) {
    if (e.personage != nullptr) {
        return ask(m_manager, e.question, [&e] {
            switch (e.kind) {
                case WinEntry::KIND_TASK:
                    return e.personage->IsRoomFindListDone(e.key.GetRoomName());
                case WinEntry::KIND_ISPY:
                    return e.personage->IsRoomISpyListDone(e.key.GetRoomName());
                case WinEntry::KIND_ITEM:
                    break;
            }
            return e.personage->IsUseOnSelf(e.key) ? e.personage->GetItemUseCount(e.key) != 0
                                                   : e.personage->GetItemClickCount(e.key) != 0;
        });
    }
    CSpyItem* item = e.item;
    if (item == nullptr) {
        if (!e.missingLogged) {
            e.missingLogged = true;
            log_printf("CSpyEventBase::CheckWinItems(). Event '%s' ('%s'): item '%s' not exist, entry '%s' passes.",
                       GetClassName(), m_eventName.c_str(), e.key.ToString().c_str(), e.text.c_str());
        }
        return !e.negate;  // passes either way
    }
    return item->IsWinConditionMet();
}

bool CSpyEventBase::CheckWinItems() {
    if (m_investigation == nullptr) return false;
    Resolve();
    return TestWinItems();
}

bool CSpyEventBase::TestWinItems() {
    for (WinEntry& e : m_win) {
        const bool test = TestWinEntry(e);
        if (test == e.negate) return false;
    }
    return true;
}

bool CSpyEventBase::CheckVisibilityItems() {
    if (m_investigation == nullptr) return false;
    Resolve();
    return TestVisibilityItems();
}

bool CSpyEventBase::TestVisibilityItems() {
    for (VisibilityEntry& e : m_visibility) {
        CSpyItem* item = e.item;
        if (item == nullptr) {
            SetCompleted();
            log_printf("CSpyEventBase::CheckVisibilityItems(). Item '%s' not exist!", e.keyText.c_str());
            return false;
        }
        if (item->IsVisible() == e.negate) return false;
    }
    return true;
}
