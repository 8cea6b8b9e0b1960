/*
 * Shared dialog behaviour. Each dialog wraps one named window under the GUI server's root, shows
 * and hides it, and turns widget events into one polled state. A derived Init calls BeginInit to
 * find the window once, subscribes widgets through Subscribe or SubscribeMember, then calls the
 * base Init, which hides the window and makes decorations pass clicks on. Subscriptions are kept
 * in a map keyed by widget name. Each entry holds the code that OnWidgetEvent reports and every
 * connection made under that name, and the destructor drops and deletes them all.
 */
#include "CDialogBase.h"

#include "gui_names.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "util/a_log.h"

namespace {

// Depth-first search of the subtree below node. A miss visits every descendant, so the cost grows
// with the size of the tree.
bool inTree(const GUI::Widget* node, const GUI::Widget* widget) {
    if (node == widget) {
        return true;
    }
    for (const GUI::Widget* child : node->GetChildren()) {
        if (inTree(child, widget)) {
            return true;
        }
    }
    return false;
}

// A widget the dialog subscribed to may be gone with the GUI server (or deleted by it) before the
// dialog: only a widget still in the server's tree is asked to let go of its subscribers.
bool widgetAlive(const GUI::Widget* widget) {
    const GUI::Widget* root = CDialogBase::GetRoot();
    return widget != nullptr && root != nullptr && inTree(root, widget);
}

// The parts that only draw a widget that takes its own click (its words, a picture) pass the click
// to it, as a button's label does: the hit test passes over them. A part that takes clicks of its
// own, or holds widgets (a text's scroll bar), keeps them.
void passClicksFromDecorations(GUI::Widget* owner) {
    // Only the owner's direct children are looked at; deeper widgets keep their own hit testing.
    for (GUI::Widget* part : owner->GetChildren()) {
        const bool decoration =
            part->IsKindOf("StaticText") || part->IsKindOf("StaticImage") || part->IsKindOf("StaticAnim");
        if (decoration && part->GetChildren().empty() && !part->HasClickSubscribers()) {
            part->SetStatic(true);
        }
    }
}

}  // namespace

CDialogBase::CDialogBase() = default;

// Each subscriber is deleted whether or not its widget survived, since the dialog owns them all.
// Only a widget still in the server's tree is asked to unsubscribe first, so a destroyed widget is
// never touched.
CDialogBase::~CDialogBase() {
    for (auto& [name, entry] : m_subscriptions) {
        for (const Connection& c : entry.connections) {
            if (widgetAlive(c.widget)) {
                if (GUI::Event* event = c.widget->GetEvent(c.eventName)) {
                    event->Unsubscribe(c.subscriber);
                }
            }
            delete c.subscriber;
        }
        entry.connections.clear();
        entry.code = -1;
    }
}

bool CDialogBase::WidgetAlive(const GUI::Widget* widget) {
    return widgetAlive(widget);
}

// Null when no GUI server exists, which makes every lookup below fail and every WidgetAlive check
// false.
GUI::Widget* CDialogBase::GetRoot() {
    GUI::Server* server = GUI::Server::getSingletonPtr();
    return server != nullptr ? server->GetRoot() : nullptr;
}

GUI::Widget* CDialogBase::FindWidget(GUI::Widget* parent, const char* windowName, const char* name, bool recursive) {
    // A null parent counts as not found and is logged in the same way.
    GUI::Widget* found = parent != nullptr ? parent->FindChild(name, recursive) : nullptr;
    if (found == nullptr) {
        // The message names Init whatever method made the lookup.
        log_printf("CDialogBase::Init(). Window '%s': widget '%s' not found", windowName, name);
    }
    return found;
}

void CDialogBase::Init() {
    // Runs after the derived Init has subscribed its widgets, so only widgets that already take
    // clicks get their decorations made static.
    for (const auto& [name, entry] : m_subscriptions) {
        for (const Connection& c : entry.connections) {
            if (c.widget->HasClickSubscribers()) {
                passClicksFromDecorations(c.widget);
            }
        }
    }
    // Only the first Init moves state 0 to hidden. Hide is the virtual one, so derived dialogs
    // clear their own flags here too; CDialogHint and CDialogMessage therefore save theirs before
    // calling this.
    if (m_state == STATE_NONE) {
        m_state = STATE_HIDDEN;
        Hide();
    }
}

bool CDialogBase::BeginInit(const char* windowName, bool renderCode) {
    // m_initTried makes a second attempt fail even when the first found no window. A missing
    // window is therefore logged once, and the dialog stays in state 0.
    if (m_state != STATE_NONE || m_initTried) {
        return false;
    }
    m_initTried = true;
    m_windowName = windowName;
    m_window = FindWidget(GetRoot(), windowName, windowName);
    if (m_window == nullptr) {
        return false;
    }
    m_window->SetNotifyRender(true);
    if (renderCode) {
        // Subscribed before any button, so the window's name takes code 2; Subscribe then refuses
        // any other code for a widget of that name.
        Subscribe(m_window, GUI::EventName::BeginRender, STATE_SHOWN);
    }
    return true;
}

GUI::Widget* CDialogBase::Find(const char* name, bool recursive) const {
    return FindWidget(m_window, m_windowName.c_str(), name, recursive);
}

void CDialogBase::SubscribeButtons(std::initializer_list<Button> buttons) {
    for (const Button& b : buttons) {
        // A missing button is logged by Find and skipped, and the remaining buttons are still
        // subscribed.
        if (GUI::Widget* w = Find(b.name)) {
            Subscribe(w, GUI::EventName::Click, b.code);
        }
    }
}

void CDialogBase::InitButtons(const char* windowName, std::initializer_list<Button> buttons) {
    if (!BeginInit(windowName)) {
        return;
    }
    SubscribeButtons(buttons);
    // The base Init is called by name rather than virtually, so a derived override is not entered
    // again.
    CDialogBase::Init();
}

void CDialogBase::Show() {
    if (m_state == STATE_NONE) {
        return;
    }
    if (m_window != nullptr) {
        m_window->SetVisible(true);
        m_window->BringToFront();
        if (GUI::Server* server = GUI::Server::getSingletonPtr()) {
            server->SetMouseOverWidget(nullptr);
        }
    }
    // Showing replaces any pending button result with 2.
    m_state = STATE_SHOWN;
}

bool CDialogBase::IsVisible() const {
    return m_window != nullptr ? m_window->IsVisible(true) : m_state >= STATE_SHOWN;
}

void CDialogBase::Hide() {
    if (m_state == STATE_NONE) {
        return;
    }
    if (m_window != nullptr) {
        m_window->SetVisible(false);
    }
    // Hiding also discards a pending button result, so game code must read a result before calling
    // Hide.
    m_state = STATE_HIDDEN;
}

aRect CDialogBase::GetRect() const {
    return m_window != nullptr ? m_window->GetAreaRect() : aRect{};
}

CDialogBase::Entry& CDialogBase::entryFor(GUI::Widget* widget) {
    const std::string& name = widget->GetName();
    // The map's transparent comparator allows a string_view lookup without building a key string.
    auto it = m_subscriptions.find(std::string_view(name));
    if (it == m_subscriptions.end()) {
        // A new entry starts with code -1, meaning no code has been given yet.
        it = m_subscriptions.emplace(name, Entry{}).first;
    }
    return it->second;
}

void CDialogBase::connect(Entry& entry, GUI::Widget* widget, std::string_view eventName,
                          GUI::SubscriberInterface* subscriber) {
    GUI::Event* event = widget->GetEvent(eventName);
    if (event == nullptr) {
        log_printf("CDialogBase::Subscribe(). Widget '%s' has no event '%.*s'", widget->GetName().c_str(),
                   static_cast<int>(eventName.size()), eventName.data());
        delete subscriber;
        return;
    }
    event->Subscribe(subscriber);
    // entry.widget ends up as the last widget connected under that name.
    entry.widget = widget;
    // The event's own name is stored rather than the caller's view, so the stored pointer does not
    // depend on eventName's storage.
    entry.connections.push_back(Connection{widget, event->GetName(), subscriber});
}

bool CDialogBase::Subscribe(GUI::Widget* widget, std::string_view eventName, int32_t code) {
    if (widget == nullptr) {
        return false;
    }
    Entry& entry = entryFor(widget);
    // One code per name. SubscribeMember has no such limit and never sets a code.
    if (entry.code != -1) {
        return false;
    }
    // The binder routes the event to OnWidgetEvent on this dialog. connect takes ownership of it
    // and deletes it when the widget lacks the event.
    connect(entry, widget, eventName, new GUI::_memberBinder<CDialogBase>(this, &CDialogBase::OnWidgetEvent));
    entry.code = code;
    return true;
}

void CDialogBase::SubscribeMember(GUI::Widget* widget, std::string_view eventName, GUI::SubscriberInterface* subscriber) {
    if (widget == nullptr) {
        delete subscriber;
        return;
    }
    connect(entryFor(widget), widget, eventName, subscriber);
}

bool CDialogBase::OnWidgetEvent(const GUI::EventArgs& args) {
    // Only widget events carry the widget that fired; any other event is reported as unhandled.
    const auto* widgetArgs = dynamic_cast<const GUI::WidgetEventArgs*>(&args);
    if (widgetArgs == nullptr || widgetArgs->widget == nullptr) {
        return false;
    }
    // Looked up by the firing widget's name, so every widget sharing that name reports the entry's
    // code.
    auto it = m_subscriptions.find(std::string_view(widgetArgs->widget->GetName()));
    if (it == m_subscriptions.end()) {
        return false;
    }
    m_state = it->second.code;
    return true;
}

void CDialogBase::SetDialogText(const std::u16string& text) {
    // Searched again, recursively, on every call, so the first descendant named "text" receives
    // the text.
    GUI::Widget* widget = m_window != nullptr ? m_window->FindChild("text", true) : nullptr;
    if (widget == nullptr) {
        return;
    }
    widget->SetText(text);
    widget->Update(0.0f);
}
