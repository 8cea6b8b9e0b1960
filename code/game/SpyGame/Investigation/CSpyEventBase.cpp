/*
 * Reads an event's common condition keys from its settings section, takes their list entries apart
 * once, and tests whether the event may start. Init links the host and manager, and
 * ReadFromIniFile must follow it. Each key goes through Read and the story reader; names and
 * refused values build up in m_refs through Tell, and CollectNames later hands them out for the
 * story check. ParseConditions splits the win and visibility entries and takes question numbers
 * from the manager. CanStart resolves event names once and looks up personages and items only when
 * the host's world version changes, then tests each condition in a fixed order through ask.
 */
#include "CSpyEventBase.h"

#include "Personages/CPersonage.h"
#include "CSpyEventsHost.h"
#include "CSpyEventsManager.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "cStoryValues.h"

#include <algorithm>
#include <optional>

namespace {

// Indexed by Condition, so the strings must stay in the enum's order; COND_COUNT sizes the array
// and the compiler rejects extra initialisers.
const char* const kConditionKeys[CSpyEventBase::COND_COUNT] = {
    "Location",        "NotInCloseUp",    "AfterEvents",     "BeforeEvents", "WinItemsList",
    "WaitCloseMessage", "ItemInInventory", "VisibilityItems", "Personage"};

// The answer to a question the manager numbered: kept for the rest of its scan once asked.
template <class Test>
bool ask(CSpyEventsManager* manager, int32_t question, Test&& test) {
    // A negative question is one the manager never numbered, so its test runs on every call. The
    // same holds when there is no manager.
    if (manager == nullptr || question < 0) return test();
    // A negative answer means not asked yet in this scan. Zero or above is a kept answer, nonzero
    // meaning true. For example, two events whose location shares question 3 run the room test
    // only once.
    const int32_t known = manager->KnownAnswer(question);
    if (known >= 0) return known != 0;
    const bool value = test();
    manager->KeepAnswer(question, value);
    return value;
}

}  // namespace

CSpyEventBase::CSpyEventBase() {
    // Every condition starts optional; a subclass may change a usage through SetUsage before
    // ReadFromIniFile reads the keys.
    for (int32_t& u : m_usage) u = USAGE_OPTIONAL;
}

CSpyEventBase::~CSpyEventBase() = default;

aPayloadReader& CSpyEventBase::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    const bool completed = in.readFlag();
    // The flag is applied only when the read succeeded, so a short or broken payload leaves the
    // current completed state untouched.
    if (in.ok()) m_completed = completed;
    return in;
}

aPayloadWriter& CSpyEventBase::SaveSelf(SaveLoadSystem&, aPayloadWriter& out) {
    out.writeFlag(m_completed);
    return out;
}

// Both pointers must be set before ReadFromIniFile, which reads nothing without an investigation.
void CSpyEventBase::Init(CSpyEventsHost* investigation, CSpyEventsManager* manager) {
    m_investigation = investigation;
    m_manager = manager;
}

namespace {

// Gives the story reader the kind it checks a name against. Task, text, sound and the non-checked
// kinds each collapse several NameRef kinds into one ValueKind.
ValueKind kindOf(CSpyEventBase::NameRef::Kind kind) {
    using Ref = CSpyEventBase::NameRef;
    switch (kind) {
        case Ref::ROOM: return ValueKind::Room;
        case Ref::ITEM: return ValueKind::ItemOfAnyRoom;
        case Ref::INVENTORY_ITEM: return ValueKind::Item;
        case Ref::PERSONAGE: return ValueKind::Personage;
        case Ref::ROOM_TASK:
        case Ref::INV_TASK:
        case Ref::PERSONAGE_TASK: return ValueKind::Task;
        case Ref::TEXT:
        case Ref::ROOM_TEXT: return ValueKind::Text;
        case Ref::PICTURE: return ValueKind::Picture;
        case Ref::SOUND:
        case Ref::MUSIC: return ValueKind::Sound;
        case Ref::TEXT_PREFIX: return ValueKind::TextPrefix;
        case Ref::EVENT:
        case Ref::COMICS:
        case Ref::FLASH:
        case Ref::REFUSED: return ValueKind::Other;
    }
    return ValueKind::Other;
}

// The kinds of value that are no name, beside NameRef's kinds.
constexpr int32_t kWord = -1;
// Negative values cannot collide with NameRef::Kind, whose values are all small non-negative
// numbers, so Read's int32_t kind carries either.
constexpr int32_t kNumber = -2;
constexpr int32_t kFlag = -3;

}  // namespace

CSpyEventBase::Raw CSpyEventBase::Read(aOptionsFile& settings, const char* key, int32_t usage, int32_t kind,
                                       bool list) {
    Raw raw;
    const bool there = settings.hasKey(key);
    // A not-used key bypasses the story reader entirely, so it is neither validated nor counted as
    // required; `given` is true only when the key is present.
    if (usage == USAGE_NOT_USED) {
        // Read, never tested: told, and the probe does not hear of it.
        if (there) {
            log_printf("Event system: warning, key '%s' in event '%s' not used.", key, GetClassName());
            raw.given = true;
            raw.value = settings.getKey(key);
        }
        return raw;
    }
    // Without a reader from SetValues, the event makes its own on first use and reuses it
    // afterwards. m_ownValues keeps it alive while m_values points to it.
    if (m_values == nullptr) {
        m_ownValues = std::make_shared<cStoryValues>("CSpyEventsManager", settings.path());
        m_ownValues->SetSection(settings.getSectionName());
        m_values = m_ownValues.get();
    }
    const ValueKind valueKind = kind == kWord     ? ValueKind::Word
                                : kind == kNumber ? ValueKind::Number
                                : kind == kFlag   ? ValueKind::Flag
                                                  : kindOf(static_cast<NameRef::Kind>(kind));
    // An absent key passes an empty string, and the reader is told whether the key is present and
    // whether it is required.
    const cStoryValues::Raw read = m_values->Read(key, valueKind, list, usage == USAGE_REQUIRED, there,
                                                  there ? settings.getKey(key) : std::string());
    if (!read.given && usage == USAGE_REQUIRED) {
        log_printf("Event system: not found required key '%s' in event '%s'!", key, GetClassName());
    }
    raw.given = read.given;
    // Callers always see the trimmed value, so a value of only spaces counts as empty.
    raw.value = std::string(cStoryValues::Trimmed(read.value));
    return raw;
}

std::string CSpyEventBase::ReadWord(aOptionsFile& settings, const char* key, int32_t usage) {
    Raw raw = Read(settings, key, usage, kWord, false);
    // An optional key given empty is the key's default; a required one has nothing to act on.
    if (raw.given && raw.value.empty() && usage == USAGE_REQUIRED) {
        Tell({key, NameRef::REFUSED, std::string(), {}, "is given empty: the event goes without it"});
    }
    return std::move(raw.value);
}

std::string CSpyEventBase::ReadChoice(aOptionsFile& settings, const char* key, int32_t usage,
                                      std::initializer_list<const char*> words) {
    Raw raw = Read(settings, key, usage, kWord, false);
    // An absent or not-used key is returned without validation; an optional key given empty stands
    // for its default.
    if (!raw.given || usage == USAGE_NOT_USED) return std::move(raw.value);
    if (raw.value.empty() && usage != USAGE_REQUIRED) return std::move(raw.value);
    for (const char* word : words) {
        // The match is exact and case-sensitive.
        if (raw.value == word) return std::move(raw.value);
    }
    // Builds the list of accepted words for the message. For example, words {"Left", "Right"} and
    // value "Up" are told as "is none of Left, Right" and give "".
    std::string choices;
    for (const char* word : words) choices += (choices.empty() ? "" : ", ") + std::string(word);
    Tell({key, NameRef::REFUSED, raw.value, {}, "is none of " + choices + ": the event goes without it"});
    return std::string();
}

std::string CSpyEventBase::ReadName(aOptionsFile& settings, const char* key, int32_t usage, NameRef::Kind kind,
                                    bool collect) {
    Raw raw = Read(settings, key, usage, kind, false);
    // An optional key given empty is the key's default (a condition not tested, an action without
    // it); a required key given empty names nothing.
    const bool told = raw.value.empty() ? usage == USAGE_REQUIRED : collect && usage != USAGE_NOT_USED;
    if (raw.given && told) Tell({key, kind, raw.value});
    return std::move(raw.value);
}

void CSpyEventBase::ReadNames(aOptionsFile& settings, const char* key, int32_t usage, NameRef::Kind kind,
                              std::vector<std::string>& out, bool collect) {
    out.clear();
    const Raw raw = Read(settings, key, usage, kind, true);
    if (!raw.given) return;
    aOptionsFile::parseList(raw.value, out);
    // Empty entries are dropped, so an empty entry between separators counts as no name.
    out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
    // A not-used list still fills `out`, but nothing is told for it.
    if (usage == USAGE_NOT_USED) return;
    // An optional list given empty is the key's default; a required one names nothing.
    if (out.empty()) {
        if (usage == USAGE_REQUIRED) Tell({key, kind, std::string()});
    } else if (collect) {
        for (const std::string& name : out) Tell({key, kind, name});
    }
}

int32_t CSpyEventBase::ReadNumber(aOptionsFile& settings, const char* key, int32_t usage, int32_t def, int32_t min,
                                  int32_t max) {
    const Raw raw = Read(settings, key, usage, kNumber, false);
    // An absent key gives the default without a message. A present value outside min..max is told
    // with the fault text and also gives the default.
    if (!raw.given) return def;
    const std::optional<int32_t> value = cStoryValues::Int(raw.value, min, max);
    if (value) return *value;
    if (usage != USAGE_NOT_USED) Tell({key, NameRef::REFUSED, raw.value, {}, cStoryValues::NumberFault(def, min, max)});
    return def;
}

bool CSpyEventBase::ReadFlag(aOptionsFile& settings, const char* key, int32_t usage, bool def) {
    const Raw raw = Read(settings, key, usage, kFlag, false);
    if (!raw.given) return def;
    const std::optional<bool> value = cStoryValues::Flag(raw.value);
    if (value) return *value;
    if (usage != USAGE_NOT_USED) Tell({key, NameRef::REFUSED, raw.value, {}, cStoryValues::FlagFault(def)});
    return def;
}

void CSpyEventBase::ReadFromIniFile(aOptionsFile& settings) {
    if (m_investigation == nullptr) return;
    // Cleared so that reading the same event again does not duplicate its kept names.
    m_refs.clear();
    m_eventName = ReadWord(settings, "EventName", USAGE_OPTIONAL);
    m_location = ReadName(settings, kConditionKeys[COND_LOCATION], m_usage[COND_LOCATION], NameRef::ROOM);
    m_notInCloseUp = ReadFlag(settings, kConditionKeys[COND_NOT_IN_CLOSE_UP], m_usage[COND_NOT_IN_CLOSE_UP], false);
    ReadNames(settings, kConditionKeys[COND_AFTER_EVENTS], m_usage[COND_AFTER_EVENTS], NameRef::EVENT, m_afterEvents);
    ReadNames(settings, kConditionKeys[COND_BEFORE_EVENTS], m_usage[COND_BEFORE_EVENTS], NameRef::EVENT, m_beforeEvents);
    // The entries are taken apart below; CollectNames names their parts.
    ReadNames(settings, kConditionKeys[COND_WIN_ITEMS], m_usage[COND_WIN_ITEMS], NameRef::ITEM, m_winItems, false);
    m_waitCloseMessage =
        ReadFlag(settings, kConditionKeys[COND_WAIT_CLOSE_MESSAGE], m_usage[COND_WAIT_CLOSE_MESSAGE], false);
    m_itemInInventory = ReadName(settings, kConditionKeys[COND_ITEM_IN_INVENTORY], m_usage[COND_ITEM_IN_INVENTORY],
                                 NameRef::INVENTORY_ITEM);
    ReadNames(settings, kConditionKeys[COND_VISIBILITY_ITEMS], m_usage[COND_VISIBILITY_ITEMS], NameRef::ITEM,
              m_visibilityItems, false);
    m_personage = ReadName(settings, kConditionKeys[COND_PERSONAGE], m_usage[COND_PERSONAGE], NameRef::PERSONAGE);
    // Must run after every list is read, since it splits m_winItems and m_visibilityItems and
    // numbers questions from m_location and m_itemInInventory.
    ParseConditions();
}

// Worked entry: "!@Anna:Kitchen:TASK" sets negate and the personage "Anna". The rest,
// "Kitchen:TASK", is handed to CItemKey::Parse; an item name of TASK makes it KIND_TASK. "@Anna"
// alone gives a personage with an empty key.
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
            // The search starts after the '@', so the personage name ends at the first colon.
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
            // Only personage entries get a question. Entries with the same personage, room and
            // item name get the same number from the manager, so one scan tests them once; the
            // others keep -1.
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
    // Cleared before renumbering, so a location or item that is now empty runs no stale question.
    m_locationQuestion = -1;
    m_inventoryQuestion = -1;
    if (m_manager != nullptr) {
        if (!m_location.empty()) m_locationQuestion = m_manager->QuestionNumber('L', m_location);
        if (!m_itemInInventory.empty()) m_inventoryQuestion = m_manager->QuestionNumber('I', m_itemInInventory);
    }
    // Forces the next Resolve to look up items again for the new entries, even at the same world
    // version.
    m_resolved = false;
}

// Unknown names are dropped without a message. The flag is set even without a manager, so CanStart
// does not retry.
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

void CSpyEventBase::CollectNames(std::vector<NameRef>& out) const {
    // What the typed readers kept (names of one kind, keys given empty, values refused), then the
    // parts of the entries taken apart.
    out.insert(out.end(), m_refs.begin(), m_refs.end());
    // A not-used list gives no names, although its entries were still parsed.
    if (m_usage[COND_WIN_ITEMS] != USAGE_NOT_USED) {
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
    }
    if (m_usage[COND_VISIBILITY_ITEMS] != USAGE_NOT_USED) {
        for (const VisibilityEntry& e : m_visibility) {
            out.push_back({kConditionKeys[COND_VISIBILITY_ITEMS], NameRef::ITEM, e.key.ToString()});
        }
    }
}

// GetItem is asked only after HasItem confirms the item, so a missing item gives null.
CSpyItem* CSpyEventBase::FindItem(const CItemKey& key) const {
    return m_investigation->HasItem(key) ? m_investigation->GetItem(key) : nullptr;
}

void CSpyEventBase::Resolve() {
    const uint32_t version = m_investigation->GetWorldVersion();
    // Resolve returns early only after a first lookup at the same world version; ParseConditions
    // clears m_resolved to force a new one.
    if (m_resolved && version == m_worldVersion) return;
    m_resolved = true;
    m_worldVersion = version;
    m_personageRef = m_personage.empty() ? nullptr : m_investigation->GetPersonage(m_personage);
    for (WinEntry& e : m_win) {
        e.personage = e.hasPersonage ? m_investigation->GetPersonage(e.personageName) : nullptr;
        // An entry with a resolved personage is tested through that personage, so no item is
        // looked up for it.
        e.item = e.personage == nullptr ? FindItem(e.key) : nullptr;
    }
    for (VisibilityEntry& e : m_visibility) e.item = FindItem(e.key);
}

bool CSpyEventBase::CanStart() {
    CSpyEventsHost* inv = m_investigation;
    if (inv == nullptr) return false;
    // Covers events whose manager did not call ResolveEventNames.
    if (!m_namesResolved) ResolveEventNames();
    Resolve();
    if (m_usage[COND_WAIT_CLOSE_MESSAGE] != USAGE_NOT_USED && m_waitCloseMessage != 0 && inv->IsMessageVisible()) {
        return false;
    }
    if (m_usage[COND_PERSONAGE] != USAGE_NOT_USED && !m_personage.empty()) {
        const CPersonage* current = inv->GetCurrentPersonage();
        // An unresolved personage name leaves m_personageRef null, so the condition then never
        // passes.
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
        // Every listed event must be completed, and none of the "BeforeEvents" may be; an empty
        // list passes.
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
    // Empty lists pass without any test.
    if (m_usage[COND_WIN_ITEMS] != USAGE_NOT_USED && !m_win.empty() && !TestWinItems()) return false;
    if (m_usage[COND_VISIBILITY_ITEMS] != USAGE_NOT_USED && !m_visibility.empty() && !TestVisibilityItems()) {
        return false;
    }
    return true;
}

bool CSpyEventBase::TestWinEntry(WinEntry& e) {
    if (e.personage != nullptr) {
        // The personage answer is kept under the entry's question number. TASK and ISPY ask
        // whether that room's list is done. An item asks for a nonzero use count if the personage
        // uses it on self, otherwise a nonzero click count.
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
        // Logged once per entry, not every frame, until the entry is parsed again.
        if (!e.missingLogged) {
            e.missingLogged = true;
            log_printf("CSpyEventBase::CheckWinItems(). Event '%s' ('%s'): item '%s' not exist, entry '%s' passes.",
                       GetClassName(), m_eventName.c_str(), e.key.ToString().c_str(), e.text.c_str());
        }
        // Returning the opposite of negate makes TestWinItems' test == negate comparison fail for
        // neither form of entry.
        return !e.negate;  // passes either way
    }
    return item->IsWinConditionMet();
}

// Public entry point: it resolves first, so it is usable without CanStart.
bool CSpyEventBase::CheckWinItems() {
    if (m_investigation == nullptr) return false;
    Resolve();
    return TestWinItems();
}

bool CSpyEventBase::TestWinItems() {
    for (WinEntry& e : m_win) {
        const bool test = TestWinEntry(e);
        // A plain entry must test true and a negated one false; the first entry that does not
        // stops the scan.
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
            // A missing item marks the event completed, so CanStart is not tried with it again,
            // and the condition fails.
            SetCompleted();
            log_printf("CSpyEventBase::CheckVisibilityItems(). Item '%s' not exist!", e.keyText.c_str());
            return false;
        }
        // A plain entry needs the item visible, a negated one needs it hidden.
        if (item->IsVisible() == e.negate) return false;
    }
    return true;
}
