#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gui_event_set.h"
#include "geom/a_rect.h"

namespace GUI {
class Widget;
}

// What every dialog shares. A dialog builds no widgets: it wraps one window of the GUI layout,
// found by name below the GUI root, shows and hides it, subscribes to its buttons and reports what
// happened through one state that game code polls each frame: 0 not initialised, 1 hidden,
// 2 shown, 3 and above the result of the last button pressed. A button's result lasts until the
// window renders again (its "BeginRender" carries 2).
//
// A window or widget missing from the layout is logged once by the lookup and skipped: a dialog
// whose window is missing stays in state 0 and every operation on it does nothing. A dialog that
// has no window of its own yet (it sets its state itself) is shown and hidden through its state.
class CDialogBase {
public:
    enum : int32_t { STATE_NONE = 0, STATE_HIDDEN = 1, STATE_SHOWN = 2 };

    // A button of a dialog and the result its click reports.
    struct Button {
        const char* name;
        int32_t code;
    };

    CDialogBase();
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // The base part: a dialog in state 0 becomes hidden (state 1). Dialogs find their window and
    // widgets first and call this last. Each widget the dialog takes clicks on (its window too)
    // gets the clicks on the parts that only draw it: its texts and pictures that take no click and
    // hold no widget of their own become static.
    virtual void Init();
    virtual void Show();
    // The window's own visible flag (its ancestors are not asked); without a window, state 2 or
    // above.
    virtual bool IsVisible() const;
    virtual void Hide();
    virtual int32_t GetState() const { return m_state; }
    // The window's rectangle relative to its parent; empty without a window.
    virtual aRect GetRect() const;

    // What a button of the dialog does: its result becomes the state.
    void SetState(int32_t state) { m_state = state; }
    GUI::Widget* GetWindow() const { return m_window; }
    // Puts the text into the window's descendant "text" and lays it out at once.
    void SetDialogText(const std::u16string& text);

    // Makes the widget's event report `code` through the state. One code per widget name: false
    // (and nothing subscribed) when the name carries one already.
    bool Subscribe(GUI::Widget* widget, std::string_view eventName, int32_t code);
    // Subscribes a handler of the dialog's own to the widget's event; the dialog owns `subscriber`
    // from now on and lets go of it when it is destroyed.
    void SubscribeMember(GUI::Widget* widget, std::string_view eventName, GUI::SubscriberInterface* subscriber);
    // Sets the state to the code of the widget that fired; false when the widget is not subscribed.
    bool OnWidgetEvent(const GUI::EventArgs& args);

    // The root widget of the GUI server all dialogs look their windows up under (null without one).
    static GUI::Widget* GetRoot();
    // Whether the widget is still in the GUI server's tree (it may be gone with the server).
    static bool WidgetAlive(const GUI::Widget* widget);
    // The widget of that name below `parent` (descending when `recursive`). When it is missing (or
    // there is no parent) logs "CDialogBase::Init(). Window '<window>': widget '<name>' not found"
    // and gives null.
    static GUI::Widget* FindWidget(GUI::Widget* parent, const char* windowName, const char* name, bool recursive = true);

protected:
    // The first steps of every dialog's Init: false when the dialog was initialised already or the
    // window is missing (logged). Otherwise the window is found, its NotifyRender flag set and, with
    // `renderCode`, its "BeginRender" reports 2.
    bool BeginInit(const char* windowName, bool renderCode = true);
    // A named widget below the dialog's window (logged when missing).
    GUI::Widget* Find(const char* name, bool recursive = true) const;
    // Each button's "Click" reports its code.
    void SubscribeButtons(std::initializer_list<Button> buttons);
    // The whole Init of a dialog made only of its window and buttons.
    void InitButtons(const char* windowName, std::initializer_list<Button> buttons);

    template <class T>
    void SubscribeHandler(GUI::Widget* widget, std::string_view eventName, bool (T::*handler)(const GUI::EventArgs&)) {
        SubscribeMember(widget, eventName, new GUI::_memberBinder<T>(static_cast<T*>(this), handler));
    }

    GUI::Widget* m_window = nullptr;
    int32_t m_state = STATE_NONE;
    bool m_initTried = false;  // Init looked for the window already (a missing one is logged once)
    std::string m_windowName;

private:
    // Each connection keeps its own widget: two widgets may share a name, and so one entry.
    struct Connection {
        GUI::Widget* widget;
        const char* eventName;  // the library's own constant, alive as long as the program
        GUI::SubscriberInterface* subscriber;
    };
    struct Entry {
        int32_t code = -1;
        GUI::Widget* widget = nullptr;
        std::vector<Connection> connections;
    };
    Entry& entryFor(GUI::Widget* widget);
    void connect(Entry& entry, GUI::Widget* widget, std::string_view eventName, GUI::SubscriberInterface* subscriber);

    std::map<std::string, Entry, std::less<>> m_subscriptions;
};
