/*
 * Keeps named events and their subscribers. An EventSet registers names without making events,
 * makes an Event the first time a name is subscribed to or asked for, and fires it by name. Fire
 * walks a copy of the subscriber list and checks each entry against the live list by serial, so a
 * subscriber may add or remove others, or destroy the event, while the fire runs. Each Event owns
 * its EventConnection records but not the subscribers they point to, and the set owns the events
 * it made.
 */
#include "gui_event_set.h"

#include <algorithm>

#include "gui_property_set.h"
#include "util/a_log.h"

namespace GUI {

namespace {
// The do-nothing subscriber handed out with a refused subscription; its false result leaves
// handled as it was.
bool alwaysFalse(const EventArgs&) {
    return false;
}
}  // namespace

// ---- Event ----

Event::~Event() {
    // Nested fires form a chain through outer; each one still on the stack sees alive false and
    // returns without touching this object again.
    for (FireScope* f = m_fires; f != nullptr; f = f->outer) f->alive = false;
    for (Entry& e : m_connections) delete e.connection;
}

EventConnection* Event::Subscribe(SubscriberInterface* subscriber) {
    // A subscriber already present gets its existing record back, so a fire never calls it twice.
    for (const Entry& e : m_connections) {
        if (e.connection->subscriber == subscriber) return e.connection;
    }
    auto* connection = new EventConnection{this, subscriber};
    // Serials only grow, so a record later allocated at a freed record's address still gets a
    // different serial.
    m_connections.push_back(Entry{connection, m_nextSerial++});
    return connection;
}

void Event::Unsubscribe(SubscriberInterface* subscriber) {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->connection->subscriber == subscriber) {
            delete it->connection;
            // erase keeps the remaining entries in order, and that order is the calling order.
            m_connections.erase(it);
            return;
        }
    }
}

bool Event::isSubscribed(const Entry& e) const {
    for (const Entry& live : m_connections) {
        // Matched by serial, not by pointer: a record deleted during a fire and a new one at the
        // same address differ.
        if (live.serial == e.serial) return true;
    }
    return false;
}

void Event::Fire(EventArgs& args) {
    const std::size_t count = m_connections.size();
    if (count == 0) return;
    // The subscribers as they are now: on the stack for the usual few.
    constexpr std::size_t kInline = 16;
    Entry inlineCopy[kInline];
    std::vector<Entry> heapCopy;
    Entry* copy = inlineCopy;
    if (count > kInline) {
        heapCopy.assign(m_connections.begin(), m_connections.end());
        copy = heapCopy.data();
    } else {
        std::copy(m_connections.begin(), m_connections.end(), inlineCopy);
    }
    FireScope scope{m_fires, true};
    m_fires = &scope;
    for (std::size_t i = 0; i < count; ++i) {
        // The first entry needs no check, because no subscriber has run yet that could have
        // removed it.
        if (i > 0 && !isSubscribed(copy[i])) continue;  // removed by an earlier subscriber
        SubscriberInterface* subscriber = copy[i].connection->subscriber;
        if (subscriber == nullptr) continue;
        const bool result = subscriber->invoke(args);
        // Results can set handled but never clear it; results false, true, false leave it true.
        args.handled = args.handled || result;
        // The event's memory is gone, so the return leaves m_fires alone.
        if (!scope.alive) return;  // a subscriber destroyed the event
    }
    // Pops this fire's scope, restoring the enclosing fire, if any, as the head of the chain.
    m_fires = scope.outer;
}

// ---- EventSet ----

EventSet::~EventSet() {
    for (Entry& e : m_events) delete e.event;
}

const EventSet::Entry* EventSet::findEntry(std::string_view name) const {
    const uint32_t key = NameKey(name);
    for (const Entry& e : m_events) {
        if (e.key == key && SameName(std::string_view(e.name, e.length), name)) return &e;
    }
    return nullptr;
}

void EventSet::AddEvent(const char* name) {
    if (name == nullptr) return;
    const std::string_view n(name);
    const uint32_t key = NameKey(n);
    // The top six bits of the 32-bit product pick one of 64 bits. A clear bit proves the name is
    // new and skips the search; a set bit may be a collision, so findEntry decides.
    const uint64_t bit = uint64_t{1} << (key * 2654435761u >> 26);
    if ((m_keyBits & bit) != 0 && findEntry(n) != nullptr) {
        log_printf("EventSet::AddEvent - event %s already exists", name);
        return;
    }
    m_keyBits |= bit;
    // Reserves once, on the first name, so registering the usual handful of events does not regrow
    // the vector.
    if (m_events.empty()) m_events.reserve(28);
    m_events.push_back(Entry{name, static_cast<uint32_t>(n.size()), key, nullptr});
}

Event* EventSet::GetEvent(std::string_view name) {
    Entry* e = findEntry(name);
    if (e == nullptr) return nullptr;
    // Made on first request; until then LaunchEvent finds a null event and fires nothing.
    if (e->event == nullptr) e->event = new Event(e->name);
    return e->event;
}

std::size_t EventSet::GetSubscriberCount(std::string_view name) const {
    const Entry* e = findEntry(name);
    return e != nullptr && e->event != nullptr ? e->event->GetSubscriberCount() : 0;
}

EventConnection* EventSet::SubscribeEvent(std::string_view name, SubscriberInterface* subscriber) {
    Event* event = GetEvent(name);
    if (event == nullptr) {
        log_printf("EventSet::SubscribeEvent - event %.*s not found", static_cast<int>(name.size()), name.data());
        // The passed subscriber is not stored. The caller must delete both this record and its
        // binder.
        return new EventConnection{nullptr, new _freeBinder(&alwaysFalse)};
    }
    return event->Subscribe(subscriber);
}

void EventSet::LaunchEvent(std::string_view name, EventArgs& args) {
    const Entry* e = findEntry(name);
    if (e == nullptr) {
        log_printf("EventSet::LaunchEvent - event '%.*s' not found", static_cast<int>(name.size()), name.data());
        return;
    }
    // A registered event that nobody has subscribed to or asked for fires nothing and logs
    // nothing.
    if (e->event != nullptr) e->event->Fire(args);
}

}  // namespace GUI
