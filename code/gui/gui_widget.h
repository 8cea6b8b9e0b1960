#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui_event_set.h"
#include "gui_names.h"
#include "gui_property_set.h"
#include "geom/a_rect.h"
#include "util/a_string.h"

class aFont;
class aSound;

namespace GUI {

class Region;
class Widget;

// Alignment of a widget's position to its parent.
enum : int32_t { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };
enum : int32_t { ALIGN_TOP = 0, ALIGN_VCENTER = 1, ALIGN_BOTTOM = 2 };

// Watches a widget while code dispatches one of its events. A handler may delete the widget or one
// of its ancestors (a dialog closed from its own button); the dispatching code asks the guard after
// every event it fires and touches the widget again only while the guard holds. Guards live on the
// stack and are linked into one list that every widget's destructor walks, so keeping one allocates
// nothing. A widget that outlives the deletion of an ancestor (it was detached, not deleted) counts
// as gone as well: it left the tree its event came from.
class WidgetGuard {
public:
    explicit WidgetGuard(const Widget* widget);
    ~WidgetGuard();
    WidgetGuard(const WidgetGuard&) = delete;
    WidgetGuard& operator=(const WidgetGuard&) = delete;

    bool Alive() const { return m_widget != nullptr; }
    explicit operator bool() const { return m_widget != nullptr; }

private:
    friend class Widget;
    // Called first by every widget's destructor: the guards of the widget and of every widget
    // below it let go.
    static void OnDestroyed(const Widget* widget);

    const Widget* m_widget;
    WidgetGuard* m_next;
    static inline WidgetGuard* s_top = nullptr;
};

// The base of every widget and the class of plain containers (script class "widget"). It keeps the
// tree (children in creation order and in a two-layer draw order), the area rectangle aligned to
// the parent, visibility and enabling with the ancestors, alpha, the hover fade, multi-clicks,
// hotkeys, hit testing, and the update and render passes. The GUI server drives input through the
// On... handlers; each fires the event of its name. Any handler may delete the widget or one of its
// ancestors: code that fires an event and then goes on with the widget holds a WidgetGuard and
// stops as soon as it lets go.
class Widget : public PropertySet, public EventSet {
public:
    explicit Widget(std::string_view name);
    // Tells the server first (it drops its focus and hover when they are this widget or lie inside
    // it), detaches the children (deleting those marked to go with their parent), gives the sounds
    // back and leaves the parent.
    ~Widget() override;

    void EndFillProperties() override;
    virtual const char* GetTypeName() const { return "Widget"; }
    virtual bool IsKindOf(std::string_view className) const;
    virtual void Initialize();
    virtual void Update(float seconds);
    virtual void Render();
    virtual void Draw() {}
    virtual void UpdateSelf(float seconds);
    virtual bool IsFocusable() const { return false; }
    virtual bool IsTransparentAt(int x, int y) const;

    virtual void OnMouseEnter(WidgetEventArgs& args);
    virtual void OnMouseLeave(WidgetEventArgs& args);
    virtual void OnMouseMove(MouseEventArgs& args);
    virtual void OnMouseDown(MouseEventArgs& args);
    virtual void OnMouseUp(MouseEventArgs& args);
    virtual void OnMouseWheel(MouseEventArgs& args);
    virtual void OnClick(MouseEventArgs& args);
    virtual void OnDoubleClick(MouseEventArgs& args);
    virtual void OnTripleClick(MouseEventArgs& args);
    virtual void OnFocusGain(WidgetEventArgs& args);
    virtual void OnFocusLost(WidgetEventArgs& args);
    virtual void OnKeyDown(KeybEventArgs& args);
    virtual void OnKeyUp(KeybEventArgs& args);
    virtual void OnKeyPress(KeybEventArgs& args);
    virtual void OnEnabled(WidgetEventArgs& args);
    virtual void OnDisabled(WidgetEventArgs& args);
    virtual void OnShow(WidgetEventArgs& args);
    virtual void OnHide(WidgetEventArgs& args);
    virtual void OnTextChanged(WidgetEventArgs& args);
    virtual void OnFontChanged(WidgetEventArgs& args);
    virtual void OnMoved(WidgetEventArgs& args);
    virtual void OnSized(WidgetEventArgs& args);
    virtual void OnBeginRender(WidgetEventArgs& args);
    virtual void OnEndRender(WidgetEventArgs& args);

    // ---- identity ----
    const std::string& GetName() const { return m_name; }

    // ---- geometry ----
    void SetAreaRect(const aRect& rect);
    void SetPosition(int16_t x, int16_t y);
    void SetSize(int16_t width, int16_t height);
    void SetWidth(int16_t width);
    void SetHeight(int16_t height);
    // The rectangle as the script gave it: x and y relative to the alignment's anchor.
    aRect GetAreaRect() const;
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetRelativeX() const;
    int GetRelativeY() const;
    int GetAbsoluteX() const;
    int GetAbsoluteY() const;
    aRect GetScreenRect() const;
    bool IsPointInside(int x, int y) const;
    int32_t GetHorizontalAlign() const { return m_horzAlign; }
    int32_t GetVerticalAlign() const { return m_vertAlign; }
    void SetHorizontalAlign(int32_t align) { m_horzAlign = align; }
    void SetVerticalAlign(int32_t align) { m_vertAlign = align; }

    // ---- state ----
    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    bool IsVisible(bool selfOnly = false) const;
    bool IsEnabled(bool selfOnly = false) const;
    void SetText(const std::u16string& text);
    const std::u16string& GetText() const { return m_text; }
    // Formats UTF-16 text from code (never from data), cut at 1999 characters.
    template <class... Args>
    void SetTextFormat(std::u16string_view format, const Args&... args) {
        SetFormattedText(string_formatW(format, args...));
    }
    void SetFont(aFont* font);
    void SetFontSize(float size);
    aFont* GetFont(bool selfOnly = false) const;
    float GetFontSize(bool selfOnly = false) const;
    float GetAlpha(bool selfOnly = false) const;
    void SetAlpha(float alpha) { m_alpha = alpha; }
    bool GetInheritsAlpha() const { return m_inheritsAlpha; }
    void SetInheritsAlpha(bool inherits) { m_inheritsAlpha = inherits; }
    float GetHoverLevel() const { return m_hoverLevel; }
    bool IsHovered() const { return m_hovered; }
    bool IsFocused() const { return m_focused; }
    bool IsStatic() const { return m_static; }
    void SetStatic(bool value) { m_static = value; }
    // Whether someone subscribed to a press or a click of the mouse on this widget (MouseDown,
    // MouseUp, Click, DoubleClick or TripleClick): the widget takes the clicks that reach it.
    bool HasClickSubscribers() const;
    bool IsModal() const { return m_modal; }
    void SetModal(bool value) { m_modal = value; }
    bool IsAlwaysOnTop() const { return m_alwaysOnTop; }
    // Takes effect at the next insertion into the parent's draw order.
    void SetAlwaysOnTop(bool value) { m_alwaysOnTop = value; }
    bool GetRiseOnClick() const { return m_riseOnClick; }
    void SetRiseOnClick(bool value) { m_riseOnClick = value; }
    bool GetClipByParent() const { return m_clipByParent; }
    void SetClipByParent(bool value) { m_clipByParent = value; }
    bool GetNotifyRender() const { return m_notifyRender; }
    void SetNotifyRender(bool value) { m_notifyRender = value; }
    bool GetMultiClick() const { return m_multiClick; }
    void SetMultiClick(bool value) { m_multiClick = value; }
    float GetMultiClickTime() const { return m_multiClickTime; }
    void SetMultiClickTime(float seconds) { m_multiClickTime = seconds; }
    int32_t GetClickCount() const { return m_clickCount; }
    bool GetMouseAutoRepeat() const { return m_mouseAutoRepeat; }
    void SetMouseAutoRepeat(bool value) { m_mouseAutoRepeat = value; }
    float GetAutoRepeatRate() const { return m_autoRepeatRate; }
    void SetAutoRepeatRate(float seconds) { m_autoRepeatRate = seconds; }
    float GetAutoRepeatDelay() const { return m_autoRepeatDelay; }
    void SetAutoRepeatDelay(float seconds) { m_autoRepeatDelay = seconds; }
    float GetFadeInTime() const { return m_fadeInTime; }
    void SetFadeInTime(float seconds) { m_fadeInTime = seconds; }
    float GetFadeOutTime() const { return m_fadeOutTime; }
    void SetFadeOutTime(float seconds) { m_fadeOutTime = seconds; }
    bool GetDeleteWithParent() const { return m_deleteWithParent; }
    void SetDeleteWithParent(bool value) { m_deleteWithParent = value; }
    const std::string& GetCursorName() const { return m_cursorName; }
    void SetCursorName(std::string_view name) { m_cursorName.assign(name); }
    int32_t GetTag() const { return m_tag; }
    void SetTag(int32_t tag) { m_tag = tag; }
    Region* GetRegion() const { return m_region; }
    void SetRegion(Region* region) { m_region = region; }
    int32_t GetHotkeyKey() const { return m_hotkeyKey; }
    int32_t GetHotkeyModifiers() const { return m_hotkeyModifiers; }
    void SetHotkey(int32_t key, int32_t modifiers) {
        m_hotkeyKey = key;
        m_hotkeyModifiers = modifiers;
    }
    aSound* GetClickSound() const { return m_soundClick; }
    aSound* GetMoveSound() const { return m_soundMove; }

    // ---- tree ----
    Widget* GetParent() const { return m_parent; }
    const std::vector<Widget*>& GetChildren() const { return m_children; }
    const std::vector<Widget*>& GetDrawOrder() const { return m_drawOrder; }
    void AddChild(Widget* child);
    void RemoveChild(Widget* child);
    void SetParent(Widget* parent);
    void InsertIntoDrawOrder(Widget* child, bool bottom);
    void RemoveFromDrawOrder(Widget* child);
    void BringToFront();
    // Brings every widget from this one up to the root that rises on click to the front of its parent.
    static void RiseOnClick(Widget* widget);
    Widget* FindChild(std::string_view name, bool recursive) const;
    // Detaches every child; those marked to go with their parent are deleted.
    void DeleteChildren();
    // Whether this widget is the given one or lies below it.
    bool IsInside(const Widget* ancestor) const;

    // ---- input helpers of the server ----
    Widget* GetChildAt(int x, int y, bool recursive, bool skipStatic) const;
    bool ProcessHotkey(int32_t key, int32_t modifiers);

protected:
    void SetFormattedText(std::u16string text);

    // Base properties, in registration order.
    PropertyValue m_pAreaRect, m_pRegion, m_pVisible, m_pEnabled, m_pStatic, m_pMouseAutoRepeat, m_pAutoRepeatRate,
        m_pAutoRepeatDelay, m_pFadeInTime, m_pFadeOutTime, m_pSoundMove, m_pSoundClick, m_pParent, m_pFont,
        m_pFontSize, m_pText, m_pAlpha, m_pInheritsAlpha, m_pAlwaysOnTop, m_pRiseOnClick, m_pNotifyRender,
        m_pMultiClick, m_pMultiClickTime, m_pHorizontalAlign, m_pVerticalAlign, m_pModal, m_pCursor,
        m_pClipByParent, m_pTag, m_pHotkey;

private:
    void AddProperties();
    void AddEvents();
    void ReleaseSounds();

    bool m_enabled = true;
    bool m_visible = true;
    Widget* m_parent = nullptr;
    bool m_static = false;
    bool m_mouseAutoRepeat = false;
    float m_autoRepeatRate = 0.05f;
    float m_autoRepeatDelay = 0.3f;
    bool m_alwaysOnTop = false;
    float m_fadeInTime = 0.0f;
    float m_fadeOutTime = 0.0f;
    float m_hoverLevel = 0.0f;
    float m_alpha = 1.0f;
    bool m_inheritsAlpha = true;
    bool m_deleteWithParent = false;
    bool m_notifyRender = false;
    bool m_focused = false;
    bool m_riseOnClick = false;
    int32_t m_clickCount = 0;
    float m_clickClock = 0.0f;
    float m_multiClickTime = 0.5f;
    bool m_multiClick = false;
    bool m_modal = false;
    bool m_clipByParent = true;
    std::string m_cursorName = "default";
    aFont* m_font = nullptr;
    float m_fontSize = 1.0f;
    aSound* m_soundMove = nullptr;
    aSound* m_soundClick = nullptr;
    std::string m_name;
    int16_t m_x = 0;
    int16_t m_y = 0;
    int16_t m_width = 1;
    int16_t m_height = 1;
    int32_t m_tag = 0;
    bool m_hovered = false;
    Region* m_region = nullptr;
    std::vector<Widget*> m_children;
    std::vector<Widget*> m_drawOrder;
    int32_t m_vertAlign = ALIGN_TOP;
    int32_t m_horzAlign = ALIGN_LEFT;
    std::u16string m_text;
    int32_t m_hotkeyKey = 0;
    int32_t m_hotkeyModifiers = 0;
    // The server's initialisation walk that last reached this widget.
    uint32_t m_initPass = 0;

    friend class Server;
};

}  // namespace GUI
