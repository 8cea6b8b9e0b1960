#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace GUI {

class Widget;
class Event;

// Modifier flags of mouse and keyboard event arguments.
enum : int32_t {
    MOD_SHIFT = 1,
    MOD_CTRL = 2,
    MOD_ALT = 4,
    MOD_CAPSLOCK = 8,
    MOD_SCROLLLOCK = 16,
    MOD_NUMLOCK = 32,
};

// Mouse buttons of MouseEventArgs::button.
enum : int32_t { MOUSE_LEFT = 0, MOUSE_RIGHT = 1, MOUSE_MIDDLE = 2, MOUSE_NONE = 3 };

// Arguments of every event: the firing code clears handled, each subscriber's result is ORed in.
struct EventArgs {
    virtual ~EventArgs() = default;
    bool handled = false;
};

struct WidgetEventArgs : EventArgs {
    WidgetEventArgs() = default;
    explicit WidgetEventArgs(Widget* w) : widget(w) {}
    Widget* widget = nullptr;
};

struct MouseEventArgs : WidgetEventArgs {
    MouseEventArgs() = default;
    explicit MouseEventArgs(Widget* w) : WidgetEventArgs(w) {}
    int32_t modifiers = 0;
    int32_t button = MOUSE_LEFT;
    float wheel = 0.0f;  // notches; the sign gives the direction
    int32_t x = 0;       // cursor in the widget's own pixels
    int32_t y = 0;
    int32_t dx = 0;  // movement since the previous GUI update
    int32_t dy = 0;
};

struct KeybEventArgs : WidgetEventArgs {
    KeybEventArgs() = default;
    explicit KeybEventArgs(Widget* w) : WidgetEventArgs(w) {}
    int32_t modifiers = 0;
    int32_t key = 0;          // scan code 0..255
    char16_t character = 0;  // the typed character, 0 when the key has none
    // The character came from the US key table, not from the system's text input (which already
    // follows the keyboard layout).
    bool fromKeyTable = true;
};

// A callable that an event calls with its arguments.
class SubscriberInterface {
public:
    virtual ~SubscriberInterface() = default;
    virtual bool invoke(const EventArgs& args) = 0;
    bool operator()(const EventArgs& args) { return invoke(args); }
};

// Calls a member function of an object.
template <class T>
class _memberBinder : public SubscriberInterface {
public:
    using Member = bool (T::*)(const EventArgs&);
    _memberBinder(T* object, Member member) : m_object(object), m_member(member) {}
    bool invoke(const EventArgs& args) override { return (m_object->*m_member)(args); }

private:
    T* m_object;
    Member m_member;
};

// Calls a plain function.
class _freeBinder : public SubscriberInterface {
public:
    using Function = bool (*)(const EventArgs&);
    explicit _freeBinder(Function function) : m_function(function) {}
    bool invoke(const EventArgs& args) override { return m_function != nullptr && m_function(args); }

private:
    Function m_function;
};

// The record handed to the subscribing code; it lives until the subscriber is unsubscribed or the
// event is destroyed. A record with a null event stands for a subscription that was refused.
struct EventConnection {
    Event* event = nullptr;
    SubscriberInterface* subscriber = nullptr;
};

// A named event with its subscribers, called in the order they subscribed. Subscribers may
// subscribe and unsubscribe (themselves or others) while the event fires: the fire walks the
// subscribers as they were when it began, skipping any removed meanwhile; one added is called from
// the next fire on. The event never owns its subscribers.
class Event {
public:
    explicit Event(const char* name) : m_name(name) {}
    virtual ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    const char* GetName() const { return m_name; }

    // A subscriber already present keeps its record, which is returned again.
    EventConnection* Subscribe(SubscriberInterface* subscriber);
    // Deletes the subscriber's record; an unknown subscriber is ignored.
    void Unsubscribe(SubscriberInterface* subscriber);
    void Fire(EventArgs& args);

    std::size_t GetSubscriberCount() const { return m_connections.size(); }

private:
    struct Entry {
        EventConnection* connection;
        uint64_t serial;  // tells a record from a later one at the same address
    };
    // A fire in progress; the destructor tells it that the event is gone.
    struct FireScope {
        FireScope* outer;
        bool alive;
    };
    bool isSubscribed(const Entry& e) const;

    const char* m_name;
    std::vector<Entry> m_connections;
    uint64_t m_nextSerial = 1;
    FireScope* m_fires = nullptr;
};

// Named events; names are constants that live as long as the program (see gui_names.h) and compare
// without regard to case.
class EventSet {
public:
    EventSet() = default;
    virtual ~EventSet();
    EventSet(const EventSet&) = delete;
    EventSet& operator=(const EventSet&) = delete;

    void AddEvent(const char* name);
    // A new record, or for an unknown name a record with no event and a do-nothing subscriber that
    // the caller owns along with the record.
    EventConnection* SubscribeEvent(std::string_view name, SubscriberInterface* subscriber);
    void LaunchEvent(std::string_view name, EventArgs& args);
    // The event of a name, or null (no message).
    Event* GetEvent(std::string_view name);
    bool HasEvent(std::string_view name) const { return findEntry(name) != nullptr; }
    // How many subscribers the named event has; 0 for an unknown name or an event never asked for.
    std::size_t GetSubscriberCount(std::string_view name) const;

private:
    struct Entry {
        const char* name;
        uint32_t length;
        uint32_t key;
        Event* event;  // made when it is first asked for
    };
    const Entry* findEntry(std::string_view name) const;
    Entry* findEntry(std::string_view name) {
        return const_cast<Entry*>(static_cast<const EventSet*>(this)->findEntry(name));
    }

    // In registration order, found by key first.
    std::vector<Entry> m_events;
    uint64_t m_keyBits = 0;  // one bit per key seen: most registrations need no search
};

}  // namespace GUI
