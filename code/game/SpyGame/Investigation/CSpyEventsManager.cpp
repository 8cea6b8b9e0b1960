/*
 * Keeps an investigation's events in file order, builds each from its section name through a fixed
 * factory table, and picks the next event as the first pending one whose CanStart holds. AddEvents
 * reads each section, gives the event the host and this manager, lends it a shared value reader,
 * registers its name, and resolves event references once all are appended. CheckNames tests every
 * name each event collected against the host, then looks for AfterEvents wait loops. SaveSelf and
 * LoadSelf carry completed flags, the current index and class/name pairs; a changed event list is
 * re-paired by matchSaved. QuestionNumber, KnownAnswer and KeepAnswer share condition answers
 * within one GetNextEvent scan, tagged by m_scan.
 */
#include "CSpyEventsManager.h"

#include <algorithm>
#include <unordered_map>

#include "CSpyEventBase.h"
#include "CSpyEventsHost.h"
#include "SpyEvents.h"
#include "cStoryValues.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

// Each instantiation is a plain function, so the table below can hold a pointer to it; the result
// is returned as the base type.
template <class T>
std::shared_ptr<CSpyEventBase> make() {
    return std::make_shared<T>();
}

// CreateEvent compares a section name to name by string content and calls create on the first
// entry that matches.
struct Factory {
    const char* name;
    std::shared_ptr<CSpyEventBase> (*create)();
};

// Tried in this order.
const Factory kFactory[] = {
    {CSpyEventBase::GetClassStaticName(), make<CSpyEventBase>},
    {SpyEvents::EChangePersonages::GetClassStaticName(), make<SpyEvents::EChangePersonages>},
    {SpyEvents::ENpcItemIdent::GetClassStaticName(), make<SpyEvents::ENpcItemIdent>},
    {SpyEvents::EShowMessage::GetClassStaticName(), make<SpyEvents::EShowMessage>},
    {SpyEvents::EEventForItem::GetClassStaticName(), make<SpyEvents::EEventForItem>},
    {SpyEvents::EPersonagesDialog::GetClassStaticName(), make<SpyEvents::EPersonagesDialog>},
    {SpyEvents::EChangePersonageInfo::GetClassStaticName(), make<SpyEvents::EChangePersonageInfo>},
    {SpyEvents::EEventForComics::GetClassStaticName(), make<SpyEvents::EEventForComics>},
    {SpyEvents::EPlayFlash::GetClassStaticName(), make<SpyEvents::EPlayFlash>},
    {SpyEvents::EMagicStarsChanger::GetClassStaticName(), make<SpyEvents::EMagicStarsChanger>},
    {SpyEvents::EAddScore::GetClassStaticName(), make<SpyEvents::EAddScore>},
    {SpyEvents::EDelFromInventory::GetClassStaticName(), make<SpyEvents::EDelFromInventory>},
    {SpyEvents::EJumpToRoom::GetClassStaticName(), make<SpyEvents::EJumpToRoom>},
    {SpyEvents::ESetTaskCompleted::GetClassStaticName(), make<SpyEvents::ESetTaskCompleted>},
    {SpyEvents::EChangeVisibleTasks::GetClassStaticName(), make<SpyEvents::EChangeVisibleTasks>},
    {SpyEvents::ESearchFinish::GetClassStaticName(), make<SpyEvents::ESearchFinish>},
    {SpyEvents::ELocationFinish::GetClassStaticName(), make<SpyEvents::ELocationFinish>},
    {SpyEvents::EInvestigationWin::GetClassStaticName(), make<SpyEvents::EInvestigationWin>},
    {SpyEvents::EInvestigationClose::GetClassStaticName(), make<SpyEvents::EInvestigationClose>},
};

// What a save block tells of one event.
struct SavedEvent {
    // Set to 0 or 1 from the saved flag.
    uint8_t completed = 0;
    // Stays empty when the block carries no names.
    std::string className;
    std::string name;
};

// Two unnamed events of one class compare equal, so the name pass cannot pair them; only their
// order can.
bool sameEvent(const SavedEvent& saved, const CSpyEventBase& event) {
    return saved.className == event.GetClassName() && saved.name == event.GetName();
}

// Largest table of the longest common subsequence worth building; beyond it the unnamed events of
// a changed file stay pending.
constexpr std::size_t kMatchTableLimit = std::size_t(1) << 22;

// For every saved event, the index of the current event it stands for, or -1. Events with a name
// that occurs once on each side are paired by it; the others keep their order: the longest common
// subsequence of the rest is paired.
std::vector<int32_t> matchSaved(const std::vector<SavedEvent>& saved,
                                const std::vector<std::shared_ptr<CSpyEventBase>>& events) {
    // Every saved event starts unpaired; any left at -1 is treated as pending by LoadSelf.
    std::vector<int32_t> match(saved.size(), -1);
    // Marks current events already claimed by a unique name, so the order pass skips them.
    std::vector<bool> taken(events.size(), false);

    // The newline keeps class and name apart: class "A" with name "BC" gets a different key from
    // class "AB" with name "C".
    auto keyOf = [](const std::string& cls, const std::string& name) { return cls + '\n' + name; };
    // Counts each key on both sides and keeps the last index seen; an index is used only when its
    // count is 1.
    struct Seen {
        int32_t savedCount = 0, currentCount = 0, savedIndex = -1, currentIndex = -1;
    };
    std::unordered_map<std::string, Seen> named;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // Unnamed events are left for the order pass.
        if (saved[i].name.empty()) continue;
        Seen& s = named[keyOf(saved[i].className, saved[i].name)];
        ++s.savedCount;
        s.savedIndex = static_cast<int32_t>(i);
    }
    for (std::size_t j = 0; j < events.size(); ++j) {
        if (events[j]->GetName().empty()) continue;
        auto it = named.find(keyOf(events[j]->GetClassName(), events[j]->GetName()));
        // A current name that no saved event has can never pair, so it is not tracked.
        if (it == named.end()) continue;
        ++it->second.currentCount;
        it->second.currentIndex = static_cast<int32_t>(j);
    }
    for (const auto& [key, s] : named) {
        // Example: saved has "door" twice and current has it once (counts 2 and 1), so none of
        // them pairs here; all go to the order pass.
        if (s.savedCount == 1 && s.currentCount == 1) {
            match[s.savedIndex] = s.currentIndex;
            taken[s.currentIndex] = true;
        }
    }

    // Both lists stay ascending, so the order pass keeps file order on each side.
    std::vector<std::size_t> a, b;  // the rest, in order
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (match[i] < 0) a.push_back(i);
    }
    for (std::size_t j = 0; j < events.size(); ++j) {
        if (!taken[j]) b.push_back(j);
    }
    // With nothing left on one side there is nothing to pair. Example: 2000 left on each side
    // needs 2001×2001 = 4,004,001 cells, under 2^22 = 4,194,304; 2048 on each side is over, and
    // only name pairs are returned.
    if (a.empty() || b.empty() || (a.size() + 1) * (b.size() + 1) > kMatchTableLimit) return match;
    // w is the row width. len[i*w+j] is the longest common run of a[i..] and b[j..]; the last row
    // and column stay 0 as the empty tails.
    const std::size_t w = b.size() + 1;
    std::vector<uint32_t> len((a.size() + 1) * w, 0);
    // Filled from the bottom right, so row i+1 and cell j+1 are ready before cell (i, j) reads
    // them; `i-- > 0` visits size-1 down to 0.
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            len[i * w + j] = sameEvent(saved[a[i]], *events[b[j]])
                                 ? len[(i + 1) * w + j + 1] + 1
                                 : std::max(len[(i + 1) * w + j], len[i * w + j + 1]);
        }
    }
    // Walks forward, pairing equal heads at once and otherwise dropping the side whose loss keeps
    // the longer run. Example: saved [X, Y] against current [Y, X]: X≠Y, both options give 1, the
    // tie drops saved X, then Y pairs with current 0 and X stays pending.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (sameEvent(saved[a[i]], *events[b[j]])) {
            match[a[i]] = static_cast<int32_t>(b[j]);
            ++i;
            ++j;
        } else if (len[(i + 1) * w + j] >= len[i * w + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

}  // namespace

CSpyEventsManager::CSpyEventsManager() = default;
CSpyEventsManager::~CSpyEventsManager() = default;

// Linear scan in table order, so a duplicated static name resolves to the earlier entry. An
// unknown name gives null, which AddEvents logs and skips.
std::shared_ptr<CSpyEventBase> CSpyEventsManager::CreateEvent(const std::string& className) {
    for (const Factory& f : kFactory) {
        if (className == f.name) return f.create();
    }
    return nullptr;
}

// Without an investigation it returns before the file is opened.
void CSpyEventsManager::AddEvents(const char* path) {
    if (m_investigation == nullptr) return;
    aOptionsFile settings;
    settings.load(path);
    AddEvents(settings);
}

void CSpyEventsManager::AddEvents(aOptionsFile& settings) {
    if (m_investigation == nullptr) return;
    const std::string& investigation = m_investigation->GetInvestigationName();
    SetName("SpyEventsManager : " + investigation);
    // Every value of the file is read through one reader; an event's section is named by its place.
    cStoryValues values("CSpyEventsManager", settings.path());
    // Numbering continues from the events already held: with 3 events held, the next section is
    // labelled "#4 (Class)", which eventLabel later reproduces from index 3.
    std::size_t place = m_events.size();
    for (settings.firstSection(); !settings.isSectionEnd(); settings.nextSection()) {
        const std::string section = settings.getSectionName();
        std::shared_ptr<CSpyEventBase> event = CreateEvent(section);
        if (!event) {
            log_printf("CSpyEventsManager::AddEvents(). Investigation '%s', not find class for event '%s'",
                       investigation.c_str(), section.c_str());
            continue;
        }
        // Init runs first so the event has the host and this manager while it reads its section.
        event->Init(m_investigation, this);
        // Pre-increment makes places start at 1.
        values.SetSection(SectionLabel(++place, section));
        // values lives only in this call, so it is lent for the read alone and taken back right
        // after.
        event->SetValues(&values);
        event->ReadFromIniFile(settings);
        event->SetValues(nullptr);
        const std::string& name = event->GetName();
        if (!name.empty()) {
            // On a duplicate name the first event keeps the name; the later one is still kept in
            // m_events, reachable by position only.
            if (GetEvent(name) != nullptr) {
                log_printf("CSpyEventsManager::AddEvents(). Warning, event with name '%s' already exist!", name.c_str());
            } else {
                m_names.emplace(name, event.get());
            }
        }
        // Appended whether named, unnamed or duplicate, so positions match the sections read.
        m_events.push_back(event);
        // A mismatch is only logged; the event is already kept.
        if (section != event->GetClassName()) {
            log_printf("Warning, class '%s' return difference names in methods GetClassStaticName() and GetClassName().",
                       section.c_str());
        }
    }
    // Runs after the loop so an event can refer to one later in the file; it covers every event
    // held, including those from earlier files.
    for (const auto& event : m_events) event->ResolveEventNames();
}

namespace {

// Words for CheckNames' log line; TEXT and ROOM_TEXT both read "text". A value outside the listed
// kinds gives an empty word.
const char* kindWord(CSpyEventBase::NameRef::Kind kind) {
    switch (kind) {
        case CSpyEventBase::NameRef::ROOM:
            return "room";
        case CSpyEventBase::NameRef::ITEM:
            return "item";
        case CSpyEventBase::NameRef::INVENTORY_ITEM:
            return "item of any room";
        case CSpyEventBase::NameRef::EVENT:
            return "event";
        case CSpyEventBase::NameRef::PERSONAGE:
            return "personage";
        case CSpyEventBase::NameRef::ROOM_TASK:
            return "task line of the room";
        case CSpyEventBase::NameRef::INV_TASK:
            return "task line of the investigation";
        case CSpyEventBase::NameRef::COMICS:
            return "comics";
        case CSpyEventBase::NameRef::PERSONAGE_TASK:
            return "task line of the personage";
        case CSpyEventBase::NameRef::TEXT:
            return "text";
        case CSpyEventBase::NameRef::FLASH:
            return "movie file";
        case CSpyEventBase::NameRef::PICTURE:
            return "picture";
        case CSpyEventBase::NameRef::SOUND:
            return "sound";
        case CSpyEventBase::NameRef::MUSIC:
            return "music";
        case CSpyEventBase::NameRef::TEXT_PREFIX:
            return "text prefix";
        case CSpyEventBase::NameRef::ROOM_TEXT:
            return "text";
        case CSpyEventBase::NameRef::REFUSED:
            return "value";
    }
    return "";
}

// How the check names an event: its "EventName", or its place in the file and its class.
std::string eventLabel(const CSpyEventBase& event, std::size_t index) {
    // index counts from 0 and AddEvents counted places from 1, so index + 1 gives the same label
    // the section had when it was read.
    if (!event.GetName().empty()) return "'" + event.GetName() + "'";
    return CSpyEventsManager::SectionLabel(index + 1, event.GetClassName());
}

// The sets of events that wait on one another: the strongly connected parts of the graph of
// "AfterEvents" with more than one event, or one event that waits on itself. Each set in file
// order, the sets by their first event. Tarjan's walk without recursion: a long chain of events
// must not run the stack out.
std::vector<std::vector<std::size_t>> waitLoops(const std::vector<std::vector<std::size_t>>& next) {
    // next[v] lists the events that event v waits on, as indices into the event list.
    const std::size_t n = next.size();
    // order is each event's visit number (-1 unvisited); low is the smallest visit number it
    // reaches through events still on the stack.
    std::vector<int32_t> order(n, -1), low(n, 0);
    std::vector<bool> onStack(n, false);
    // Visited events whose set is not closed yet.
    std::vector<std::size_t> stack;
    std::vector<std::vector<std::size_t>> loops;
    // Replaces a recursion frame: the event and the next of its edges to try.
    struct Step {
        std::size_t node;
        std::size_t edge;
    };
    std::vector<Step> walk;
    int32_t counter = 0;
    const auto visit = [&](std::size_t v) {
        order[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = true;
        walk.push_back({v, 0});
    };
    for (std::size_t start = 0; start < n; ++start) {
        if (order[start] >= 0) continue;
        visit(start);
        while (!walk.empty()) {
            const std::size_t v = walk.back().node;
            // Tries the next edge; the index is advanced before descending so the step resumes
            // after it later.
            if (walk.back().edge < next[v].size()) {
                const std::size_t w = next[v][walk.back().edge++];
                // An unvisited event is descended into; one on the stack lowers low; one in an
                // already closed set is ignored.
                if (order[w] < 0) {
                    visit(w);
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], order[w]);
                }
                // visit may have pushed a new step, so the loop re-reads the top.
                continue;
            }
            // Every edge tried: the step is popped and its low passed up to the event that reached
            // it.
            walk.pop_back();
            if (!walk.empty()) low[walk.back().node] = std::min(low[walk.back().node], low[v]);
            // Only an event whose low is still its own number closes a set.
            if (low[v] != order[v]) continue;
            std::vector<std::size_t> part;
            std::size_t w = 0;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                part.push_back(w);
            } while (w != v);
            // A set of one counts only when the event lists itself. Example: next = {{1}, {0},
            // {2}} gives {0, 1} (mutual wait) and {2} (self wait).
            const bool selfWait = std::find(next[v].begin(), next[v].end(), v) != next[v].end();
            if (part.size() > 1 || selfWait) {
                std::sort(part.begin(), part.end());
                loops.push_back(std::move(part));
            }
        }
    }
    // The sets are disjoint and each sorted, so this orders them by their first event.
    std::sort(loops.begin(), loops.end());
    return loops;
}

}  // namespace

namespace {
// A lasting empty string that who can refer to when the condition names no personage.
const std::string kNoName;
}  // namespace

int32_t CSpyEventsManager::CheckNames() const {
    // No host: nothing is checked and 0 faults are returned.
    if (m_investigation == nullptr) return 0;
    const CSpyEventsHost& host = *m_investigation;
    const std::string& investigation = host.GetInvestigationName();
    int32_t faults = 0;
    std::vector<CSpyEventBase::NameRef> names;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        const CSpyEventBase& event = *m_events[i];
        // One buffer reused for every event.
        names.clear();
        event.CollectNames(names);
        // The task lines an event changes are the current personage's: the one its condition
        // names, else any.
        const std::string& who = event.GetUsage(CSpyEventBase::COND_PERSONAGE) != CSpyEventBase::USAGE_NOT_USED
                                     ? event.GetPersonage()
                                     : kNoName;
        // True when the host has the named thing of that kind.
        const auto knows = [&](const CSpyEventBase::NameRef& ref) {
            switch (ref.kind) {
                case CSpyEventBase::NameRef::ROOM:
                    return host.HasRoom(ref.name);
                case CSpyEventBase::NameRef::ITEM:
                    return host.HasItem(CItemKey(ref.name));
                case CSpyEventBase::NameRef::INVENTORY_ITEM:
                    return host.HasItemNamed(ref.name);
                case CSpyEventBase::NameRef::EVENT:
                    return GetEvent(ref.name) != nullptr;
                case CSpyEventBase::NameRef::PERSONAGE:
                    return host.GetPersonage(ref.name) != nullptr;
                case CSpyEventBase::NameRef::ROOM_TASK: {
                    const CItemKey key(ref.name);
                    return host.HasRoomTaskLine(who, key.GetRoomName(), key.GetItemName());
                }
                case CSpyEventBase::NameRef::INV_TASK:
                    return host.HasInvTaskLine(who, ref.name);
                case CSpyEventBase::NameRef::COMICS:
                    return host.HasComics(ref.name);
                case CSpyEventBase::NameRef::PERSONAGE_TASK: {
                    // A personage the investigation lacks is told by its own line.
                    const CItemKey key(ref.name);
                    return host.GetPersonage(key.GetRoomName()) == nullptr ||
                           host.HasInvTaskLine(key.GetRoomName(), key.GetItemName());
                }
                case CSpyEventBase::NameRef::TEXT:
                    return host.HasText(ref.name);
                case CSpyEventBase::NameRef::FLASH:
                    return host.HasFlashFile(ref.name);
                case CSpyEventBase::NameRef::PICTURE:
                    return host.HasPicture(ref.name);
                case CSpyEventBase::NameRef::SOUND:
                    return host.HasSound(ref.name);
                case CSpyEventBase::NameRef::MUSIC:
                    return host.HasMusic(ref.name);
                case CSpyEventBase::NameRef::TEXT_PREFIX:
                    return host.HasTextPrefix(ref.name);
                case CSpyEventBase::NameRef::ROOM_TEXT:
                    // The text of an item of a room the investigation lacks is told by the item.
                    return !host.HasRoom(ref.group) || host.HasRoomText(ref.group, ref.name);
                // A refused value is always a fault; its reason comes from ref.told.
                case CSpyEventBase::NameRef::REFUSED:
                    return false;
            }
            // A kind not listed here counts as known.
            return true;
        };
        // Taken by value because the room-task case rewrites it.
        for (CSpyEventBase::NameRef ref : names) {
            // The line of a room the investigation lacks is told by the room.
            if (ref.kind == CSpyEventBase::NameRef::ROOM_TASK && !ref.name.empty() &&
                !host.HasRoom(CItemKey(ref.name).GetRoomName())) {
                // Rewritten into a ROOM reference with the key's room part, so the log names the
                // missing room rather than the line.
                ref = {ref.key, CSpyEventBase::NameRef::ROOM, CItemKey(ref.name).GetRoomName()};
            }
            // An empty name names nothing.
            const bool known = !ref.name.empty() && knows(ref);
            if (known) continue;
            ++faults;
            const std::string told =
                ref.kind == CSpyEventBase::NameRef::REFUSED ? ref.told : std::string("names no ") + kindWord(ref.kind);
            const std::string line = "CSpyEventsManager::CheckNames(). Investigation '" + investigation + "', event " +
                                     eventLabel(event, i) + ": " + ref.key + " '" + ref.name + "' " + told + ".";
            log_printf("%s", line.c_str());
        }
    }

    // GetAfterEventsFound gives pointers, so each pointer is mapped back to its place.
    std::unordered_map<const CSpyEventBase*, std::size_t> indexOf;
    for (std::size_t i = 0; i < m_events.size(); ++i) indexOf.emplace(m_events[i].get(), i);
    std::vector<std::vector<std::size_t>> next(m_events.size());
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        for (const CSpyEventBase* after : m_events[i]->GetAfterEventsFound()) {
            const auto it = indexOf.find(after);
            // A pointer that is not among these events adds no edge.
            if (it != indexOf.end()) next[i].push_back(it->second);
        }
    }
    for (const std::vector<std::size_t>& loop : waitLoops(next)) {
        // One fault per loop, however many events it holds.
        ++faults;
        std::string line = "CSpyEventsManager::CheckNames(). Investigation '" + investigation + "', ";
        if (loop.size() == 1) {
            line += "event " + eventLabel(*m_events[loop[0]], loop[0]) + " waits on itself (AfterEvents): it never starts.";
        } else {
            line += "events ";
            for (std::size_t k = 0; k < loop.size(); ++k) {
                if (k != 0) line += ", ";
                line += eventLabel(*m_events[loop[k]], loop[k]);
            }
            line += " wait on one another (AfterEvents): none of them ever starts.";
        }
        log_printf("%s", line.c_str());
    }
    return faults;
}

// The same kind, first and second always give the same number. A new number is the count of
// answers so far, and a blank answer (scan 0) is appended so numbers index m_answers. Example:
// ('r', "Hall") gives 0, a different question 1, ('r', "Hall") again 0.
int32_t CSpyEventsManager::QuestionNumber(char kind, std::string_view first, std::string_view second) {
    std::string key;
    key.reserve(first.size() + second.size() + 2);
    key += kind;
    key += first;
    key += '\n';
    key += second;
    const auto [it, added] = m_questions.emplace(std::move(key), static_cast<int32_t>(m_answers.size()));
    if (added) m_answers.emplace_back();
    return it->second;
}

CSpyEventBase* CSpyEventsManager::GetNextEvent() {
    // A new scan: every kept answer is out of date (a wrapped counter forgets them all).
    if (++m_scan == 0) {
        for (Answer& a : m_answers) a.scan = 0;
        m_scan = 1;
    }
    // Opens the window in which KeepAnswer stores and KnownAnswer reads; it closes before
    // returning, so nothing kept leaks to calls outside the scan.
    m_scanning = true;
    CSpyEventBase* next = nullptr;
    for (const auto& event : m_events) {
        // IsCompleted is tested first, so CanStart runs only for pending events; the first one in
        // file order that can start wins.
        if (!event->IsCompleted() && event->CanStart()) {
            next = event.get();
            break;
        }
    }
    m_scanning = false;
    // Null leaves the previous current event in place.
    if (next != nullptr) m_current = next;
    return next;
}

// Only flags and the current event are reset; names and question numbers stay.
void CSpyEventsManager::ResetAll() {
    for (const auto& event : m_events) event->ResetCompleted();
    m_current = nullptr;
}

CSpyEventBase* CSpyEventsManager::GetEvent(const std::string& name) const {
    auto it = m_names.find(name);
    return it == m_names.end() ? nullptr : it->second;
}

void CSpyEventsManager::Clear() {
    m_events.clear();
    m_names.clear();
    // Questions go with the events, since their numbers were given while those events were read.
    m_questions.clear();
    m_answers.clear();
    m_current = nullptr;
}

// Example: place 4 and class "EAddScore" give "#4 (EAddScore)".
std::string CSpyEventsManager::SectionLabel(std::size_t place, std::string_view className) {
    return "#" + std::to_string(place) + " (" + std::string(className) + ")";
}

CSpyEventBase* CSpyEventsManager::GetEventAt(std::size_t index) const {
    // Out of range gives null.
    return index < m_events.size() ? m_events[index].get() : nullptr;
}

// Linear search; -1 when the event is not held, including null.
int32_t CSpyEventsManager::IndexOf(const CSpyEventBase* event) const {
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        if (m_events[i].get() == event) return static_cast<int32_t>(i);
    }
    return -1;
}

// The order is count, each event's own record, the current index, then the class/name pairs;
// LoadSelf reads them in this order, and the names come last so a block that ends after the index
// still loads by position.
aPayloadWriter& CSpyEventsManager::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    out.writeCount(m_events.size());
    for (const auto& event : m_events) event->SaveSelf(system, out);
    // -1 when there is no current event or it is no longer held.
    out.writeInt(m_current != nullptr ? IndexOf(m_current) : -1);
    for (const auto& event : m_events) {
        out.writeString(event->GetClassName());
        out.writeString(event->GetName());
    }
    return out;
}

aPayloadReader& CSpyEventsManager::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    const uint32_t count = in.readCount(1);
    // A failed count read gives no entries, so nothing further is read into them.
    std::vector<SavedEvent> saved(in.ok() ? count : 0);
    for (SavedEvent& s : saved) s.completed = in.readFlag() ? 1 : 0;
    const int32_t current = in.readInt();
    // Names are read only when bytes remain after the index.
    const bool withNames = in.ok() && !in.atEnd();
    if (withNames) {
        for (SavedEvent& s : saved) {
            s.className = in.readString();
            s.name = in.readString();
        }
    }
    // A damaged block changes nothing; every event keeps its state.
    if (!in.ok()) {
        log_printf("CSpyEventsManager::LoadSelf(). Damaged block, events left as they were.");
        return in;
    }

    // The lists match when counts agree and, if names were saved, each class/name pair agrees in
    // place.
    bool same = saved.size() == m_events.size();
    for (std::size_t i = 0; same && withNames && i < saved.size(); ++i) same = sameEvent(saved[i], *m_events[i]);
    if (!same) log_printf("CSpyEventsManager::LoadSelf(). Saved events difference!");

    // A block without names is applied by position even when the counts differ: 5 saved against 6
    // current sets the first 5 and leaves the 6th as it was.
    if (!withNames || same) {
        for (std::size_t i = 0; i < saved.size() && i < m_events.size(); ++i) {
            if (saved[i].completed != 0) {
                m_events[i]->SetCompleted();
            } else {
                m_events[i]->ResetCompleted();
            }
        }
        // The saved index is checked against the events held now.
        m_current = current >= 0 && static_cast<std::size_t>(current) < m_events.size() ? m_events[current].get() : nullptr;
        return in;
    }

    const std::vector<int32_t> match = matchSaved(saved, m_events);
    // Every event is reset first, so one with no saved partner stays pending.
    for (const auto& event : m_events) event->ResetCompleted();
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (match[i] >= 0 && saved[i].completed != 0) m_events[match[i]]->SetCompleted();
    }
    // current is a saved index, so it is bounds-checked against the saved list before going
    // through match.
    m_current = current >= 0 && static_cast<std::size_t>(current) < saved.size() && match[current] >= 0
                    ? m_events[match[current]].get()
                    : nullptr;
    return in;
}
