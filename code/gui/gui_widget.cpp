/*
 * Implements the base widget: script properties, geometry relative to an aligned parent, the child
 * tree and its draw order, rendering with parent clipping, mouse, key and hotkey handling. It also
 * implements WidgetGuard, a stack of scoped guards that reports whether a widget was destroyed
 * while events ran. The On... handlers fire their same-named event with state changes around it.
 * Any handler may delete widgets, so methods that touch members after firing hold a guard and stop
 * once it reports the widget gone. Children are kept twice: in insertion order for lookup and
 * deletion, and in draw order, back to front, for rendering and hit tests.
 */
#include "gui_widget.h"

#include <algorithm>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "gui_region.h"
#include "gui_resources.h"
#include "gui_server.h"
#include "util/a_locale_server.h"
#include "util/a_string_less.h"

namespace GUI {

namespace {

Server* server() {
    return Server::getSingletonPtr();
}

int32_t alignWord(const std::string& value, const char* middle, const char* end) {
    if (a_equalsNoCase(value, middle)) return 1;
    if (a_equalsNoCase(value, end)) return 2;
    return 0;
}

}  // namespace

// ---- guards ----

WidgetGuard::WidgetGuard(const Widget* widget) : m_widget(widget), m_next(s_top) {
    // Each guard pushes itself onto a singly linked stack headed by s_top.
    s_top = this;
}

WidgetGuard::~WidgetGuard() {
    // Guards are scoped, so this one is normally the top; the walk keeps the list whole otherwise.
    for (WidgetGuard** link = &s_top; *link != nullptr; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            return;
        }
    }
}

void WidgetGuard::OnDestroyed(const Widget* widget) {
    // A guard that let go is never looked at again: its widget may be freed by now.
    for (WidgetGuard* g = s_top; g != nullptr; g = g->m_next) {
        // This matches the destroyed widget or any widget below it, since its children are deleted
        // next. It runs while the parent chain is still intact.
        if (g->m_widget != nullptr && g->m_widget->IsInside(widget)) g->m_widget = nullptr;
    }
}

// ---- widget ----

Widget::Widget(std::string_view name) : m_name(name) {
    // The input server's double-click time is in milliseconds and becomes seconds: 500 gives 0.5.
    m_multiClickTime = static_cast<float>(aInputServer::getDoubleClickTime()) / 1000.0f;
    AddProperties();
    AddEvents();
}

Widget::~Widget() {
    // Guards are cleared before the children are deleted, while descendants still link up to this
    // widget. Detaching from the parent comes last.
    WidgetGuard::OnDestroyed(this);
    if (Server* s = server()) s->OnWidgetDestroyed(this);
    DeleteChildren();
    ReleaseSounds();
    if (m_parent != nullptr) m_parent->RemoveChild(this);
}

void Widget::AddProperties() {
    namespace P = PropertyName;
    AddProperty(P::AreaRect, &m_pAreaRect);
    AddProperty(P::Region, &m_pRegion);
    AddBoolProperty(P::Visible, &m_pVisible);
    AddBoolProperty(P::Enabled, &m_pEnabled);
    AddBoolProperty(P::Static, &m_pStatic);
    AddBoolProperty(P::MouseAutoRepeat, &m_pMouseAutoRepeat);
    AddProperty(P::AutoRepeatRate, &m_pAutoRepeatRate);
    AddProperty(P::AutoRepeatDelay, &m_pAutoRepeatDelay);
    AddProperty(P::FadeInTime, &m_pFadeInTime);
    AddProperty(P::FadeOutTime, &m_pFadeOutTime);
    AddProperty(P::SoundMove, &m_pSoundMove);
    AddProperty(P::SoundClick, &m_pSoundClick);
    AddProperty(P::Parent, &m_pParent);
    AddProperty(P::Font, &m_pFont);
    AddProperty(P::FontSize, &m_pFontSize);
    AddProperty(P::Text, &m_pText);
    AddProperty(P::Alpha, &m_pAlpha);
    AddBoolProperty(P::InheritsAlpha, &m_pInheritsAlpha);
    AddBoolProperty(P::AlwaysOnTop, &m_pAlwaysOnTop);
    AddBoolProperty(P::RiseOnClick, &m_pRiseOnClick);
    AddBoolProperty(P::NotifyRender, &m_pNotifyRender);
    AddBoolProperty(P::MultiClick, &m_pMultiClick);
    AddProperty(P::MultiClickTime, &m_pMultiClickTime);
    AddProperty(P::HorizontalAlign, &m_pHorizontalAlign);
    AddProperty(P::VerticalAlign, &m_pVerticalAlign);
    AddBoolProperty(P::Modal, &m_pModal);
    AddProperty(P::Cursor, &m_pCursor);
    AddBoolProperty(P::ClipByParent, &m_pClipByParent);
    AddProperty(P::Tag, &m_pTag);
    AddProperty(P::Hotkey, &m_pHotkey);
}

void Widget::AddEvents() {
    namespace E = EventName;
    for (const char* name : {E::FocusGain, E::FocusLost, E::Hide, E::Show, E::Enabled, E::Disabled, E::MouseEnter,
                             E::MouseLeave, E::MouseDown, E::MouseUp, E::MouseMove, E::MouseWheel, E::Click,
                             E::DoubleClick, E::TripleClick, E::KeyDown, E::KeyUp, E::KeyPress, E::TextChanged,
                             E::FontChanged, E::Moved, E::Sized, E::BeginRender, E::EndRender}) {
        AddEvent(name);
    }
}

void Widget::ReleaseSounds() {
    Server* s = server();
    if (m_soundMove != nullptr && s != nullptr) s->ReleaseSound(m_soundMove);
    if (m_soundClick != nullptr && s != nullptr) s->ReleaseSound(m_soundClick);
    // Both are nulled so a later call or a new sound from EndFillProperties does not release them
    // twice.
    m_soundMove = m_soundClick = nullptr;
}

void Widget::EndFillProperties() {
    PropertySet::EndFillProperties();
    Server* s = server();
    // Only properties set in the script change the widget; the rest keep their current values.
    if (m_pAreaRect.set) {
        const aRect r = m_pAreaRect.AsRect();
        m_x = r.x;
        m_y = r.y;
        m_width = static_cast<int16_t>(r.width);
        m_height = static_cast<int16_t>(r.height);
    }
    if (m_pRegion.set) m_region = s != nullptr ? s->GetRegion(m_pRegion.value) : nullptr;
    if (m_pSoundMove.set) {
        if (m_soundMove != nullptr && s != nullptr) s->ReleaseSound(m_soundMove);
        m_soundMove = s != nullptr ? s->NewSound(m_pSoundMove.value) : nullptr;
    }
    if (m_pSoundClick.set) {
        if (m_soundClick != nullptr && s != nullptr) s->ReleaseSound(m_soundClick);
        m_soundClick = s != nullptr ? s->NewSound(m_pSoundClick.value) : nullptr;
    }
    if (m_pFont.set) SetFont(s != nullptr ? s->GetFont(m_pFont.value) : nullptr);
    if (m_pFontSize.set) SetFontSize(m_pFontSize.AsFloat());
    if (m_pText.set) {
        // A key found in the locale table gives the localised string; otherwise the script text is
        // taken as UTF-8.
        const std::u16string* localised =
            g_localeServer != nullptr ? g_localeServer->findString(m_pText.value.c_str()) : nullptr;
        SetText(localised != nullptr ? *localised : string_utf8ToWide(m_pText.value));
    }
    // Enabled and Visible go through the setters, so their events fire only on a real change.
    if (m_pEnabled.set) SetEnabled(m_pEnabled.AsBool());
    if (m_pVisible.set) SetVisible(m_pVisible.AsBool());
    if (m_pStatic.set) m_static = m_pStatic.AsBool();
    if (m_pMouseAutoRepeat.set) m_mouseAutoRepeat = m_pMouseAutoRepeat.AsBool();
    if (m_pAutoRepeatDelay.set) m_autoRepeatDelay = m_pAutoRepeatDelay.AsFloat();
    if (m_pAutoRepeatRate.set) m_autoRepeatRate = m_pAutoRepeatRate.AsFloat();
    if (m_pFadeInTime.set) m_fadeInTime = m_pFadeInTime.AsFloat();
    if (m_pFadeOutTime.set) m_fadeOutTime = m_pFadeOutTime.AsFloat();
    // "center" gives 1 and the end word gives 2. Any other word gives 0, which alignOffset treats
    // as left or top.
    if (m_pHorizontalAlign.set) m_horzAlign = alignWord(m_pHorizontalAlign.value, "center", "right");
    if (m_pVerticalAlign.set) m_vertAlign = alignWord(m_pVerticalAlign.value, "center", "bottom");
    if (m_pAlwaysOnTop.set) m_alwaysOnTop = m_pAlwaysOnTop.AsBool();
    if (m_pRiseOnClick.set) m_riseOnClick = m_pRiseOnClick.AsBool();
    if (m_pNotifyRender.set) m_notifyRender = m_pNotifyRender.AsBool();
    if (m_pMultiClick.set) m_multiClick = m_pMultiClick.AsBool();
    if (m_pMultiClickTime.set) m_multiClickTime = m_pMultiClickTime.AsFloat();
    if (m_pModal.set) m_modal = m_pModal.AsBool();
    if (m_pCursor.set) m_cursorName = m_pCursor.value;
    if (m_pClipByParent.set) m_clipByParent = m_pClipByParent.AsBool();
    if (m_pTag.set) m_tag = m_pTag.AsInt();
    if (m_pAlpha.set) m_alpha = m_pAlpha.AsFloat();
    if (m_pInheritsAlpha.set) m_inheritsAlpha = m_pInheritsAlpha.AsBool();
    if (m_pHotkey.set) ParseHotkey(m_pHotkey.value, m_hotkeyKey, m_hotkeyModifiers);
}

bool Widget::HasClickSubscribers() const {
    namespace E = EventName;
    // This is true when anything listens for a press, a release, or a click of any count.
    for (const char* name : {E::MouseDown, E::MouseUp, E::Click, E::DoubleClick, E::TripleClick}) {
        if (GetSubscriberCount(name) > 0) return true;
    }
    return false;
}

bool Widget::IsKindOf(std::string_view) const {
    return false;
}

void Widget::Initialize() {
    m_clickCount = 0;
    m_focused = false;
}

void Widget::Update(float seconds) {
    // An update may fire events (a memo lays out its text) whose handlers delete this widget.
    const WidgetGuard alive(this);
    UpdateSelf(seconds);
    // By index: an update may add or remove children.
    for (std::size_t i = 0; alive && i < m_children.size(); ++i) m_children[i]->Update(seconds);
}

void Widget::UpdateSelf(float seconds) {
    if (m_hovered) {
        // With a 0.5 s fade-in and 0.1 s steps, the level rises 0.2 per update and reaches 1 after
        // five. A fade time of 0 jumps straight to 1 or 0.
        m_hoverLevel = m_fadeInTime > 0.0f ? std::min(1.0f, m_hoverLevel + seconds / m_fadeInTime) : 1.0f;
    } else {
        m_hoverLevel = m_fadeOutTime > 0.0f ? std::max(0.0f, m_hoverLevel - seconds / m_fadeOutTime) : 0.0f;
    }
    // This counts time since the last left press; OnMouseDown compares it with the multi-click
    // time.
    m_clickClock += seconds;
}

bool Widget::IsTransparentAt(int, int) const {
    return false;
}

void Widget::Render() {
    // A hidden widget, or one with a hidden ancestor, skips its whole subtree.
    if (!IsVisible(false)) return;
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    // This is the viewport on entry. Clipping children get it intersected with this widget's
    // screen rectangle; the others get it unchanged.
    const aRect saved = graphics != nullptr ? graphics->getViewport() : aRect{};
    const aRect screen = GetScreenRect();
    const WidgetGuard alive(this);
    WidgetEventArgs args(this);
    OnBeginRender(args);
    if (!alive) return;
    Draw();
    if (!alive) return;
    bool clipping = false;
    for (std::size_t i = 0; i < m_drawOrder.size(); ++i) {
        Widget* child = m_drawOrder[i];
        // The viewport changes only when a child's clip flag differs from the previous child's, so
        // runs of alike children share one setting.
        if (child->m_clipByParent != clipping) {
            clipping = child->m_clipByParent;
            if (graphics != nullptr) graphics->setViewport(clipping ? saved.Intersect(screen) : saved);
        }
        child->Render();
        // If a child's rendering deleted this widget, the viewport is restored and no member is
        // touched.
        if (!alive) {
            if (graphics != nullptr) graphics->setViewport(saved);
            return;
        }
    }
    // The entry viewport is restored so siblings drawn later are not clipped to this widget.
    if (clipping && graphics != nullptr) graphics->setViewport(saved);
    WidgetEventArgs endArgs(this);
    OnEndRender(endArgs);
}

// ---- handlers ----

void Widget::OnMouseEnter(WidgetEventArgs& args) {
    m_hovered = true;
    LaunchEvent(EventName::MouseEnter, args);
}

void Widget::OnMouseLeave(WidgetEventArgs& args) {
    m_hovered = false;
    LaunchEvent(EventName::MouseLeave, args);
}

void Widget::OnMouseMove(MouseEventArgs& args) {
    // The mouse cursor follows whichever widget receives the move.
    if (Server* s = server()) s->SetMouseCursor(m_cursorName);
    const WidgetGuard alive(this);
    LaunchEvent(EventName::MouseMove, args);
    if (!alive) return;
    // Pushing the clock past the multi-click time means a move between presses starts a new count
    // instead of a double click.
    m_clickClock = m_multiClickTime + 1.0f;
}

void Widget::OnMouseDown(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    LaunchEvent(EventName::MouseDown, args);
    if (!alive) return;
    if (args.button == MOUSE_LEFT) {
        // The count restarts when multi-click is off, after a triple, or when the last press is
        // too old. With a 0.5 s limit, presses 0.2 s apart count 1, 2 (double), 3 (triple), then 1
        // again.
        if (!m_multiClick || m_clickCount > 2 || m_clickClock > m_multiClickTime) m_clickCount = 0;
        ++m_clickCount;
        if (m_clickCount == 2) {
            OnDoubleClick(args);
        } else if (m_clickCount == 3) {
            OnTripleClick(args);
        }
        if (!alive) return;
        m_clickClock = 0.0f;
    }
    // Any button press focuses the widget, after its handlers have run.
    if (Server* s = server()) s->SetFocus(this);
}

void Widget::OnMouseUp(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    LaunchEvent(EventName::MouseUp, args);
    if (!alive) return;
    // A Click fires only for the first press of a sequence, so a double click's second press gives
    // none. It also needs the release to be over the widget.
    if (args.button == MOUSE_LEFT && m_clickCount == 1 && IsPointInside(args.x, args.y)) OnClick(args);
}

void Widget::OnMouseWheel(MouseEventArgs& args) {
    LaunchEvent(EventName::MouseWheel, args);
}

void Widget::OnClick(MouseEventArgs& args) {
    PlaySoundOnce(m_soundClick);
    LaunchEvent(EventName::Click, args);
}

void Widget::OnDoubleClick(MouseEventArgs& args) {
    LaunchEvent(EventName::DoubleClick, args);
}

void Widget::OnTripleClick(MouseEventArgs& args) {
    LaunchEvent(EventName::TripleClick, args);
}

void Widget::OnFocusGain(WidgetEventArgs& args) {
    m_focused = true;
    LaunchEvent(EventName::FocusGain, args);
}

void Widget::OnFocusLost(WidgetEventArgs& args) {
    m_focused = false;
    LaunchEvent(EventName::FocusLost, args);
}

void Widget::OnKeyDown(KeybEventArgs& args) {
    LaunchEvent(EventName::KeyDown, args);
}

void Widget::OnKeyUp(KeybEventArgs& args) {
    LaunchEvent(EventName::KeyUp, args);
}

void Widget::OnKeyPress(KeybEventArgs& args) {
    LaunchEvent(EventName::KeyPress, args);
}

void Widget::OnEnabled(WidgetEventArgs& args) {
    LaunchEvent(EventName::Enabled, args);
}

void Widget::OnDisabled(WidgetEventArgs& args) {
    LaunchEvent(EventName::Disabled, args);
}

void Widget::OnShow(WidgetEventArgs& args) {
    LaunchEvent(EventName::Show, args);
}

void Widget::OnHide(WidgetEventArgs& args) {
    LaunchEvent(EventName::Hide, args);
}

void Widget::OnTextChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::TextChanged, args);
}

void Widget::OnFontChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::FontChanged, args);
}

void Widget::OnMoved(WidgetEventArgs& args) {
    LaunchEvent(EventName::Moved, args);
}

void Widget::OnSized(WidgetEventArgs& args) {
    LaunchEvent(EventName::Sized, args);
}

void Widget::OnBeginRender(WidgetEventArgs& args) {
    if (m_notifyRender) LaunchEvent(EventName::BeginRender, args);
}

void Widget::OnEndRender(WidgetEventArgs& args) {
    if (m_notifyRender) LaunchEvent(EventName::EndRender, args);
}

// ---- geometry ----

void Widget::SetAreaRect(const aRect& rect) {
    const int16_t w = static_cast<int16_t>(rect.width), h = static_cast<int16_t>(rect.height);
    // Both flags are taken before assigning. Events fire only for what changed, Moved before
    // Sized, and Sized is skipped if Moved deleted the widget.
    const bool moved = rect.x != m_x || rect.y != m_y;
    const bool sized = w != m_width || h != m_height;
    m_x = rect.x;
    m_y = rect.y;
    m_width = w;
    m_height = h;
    const WidgetGuard alive(this);
    if (moved) {
        WidgetEventArgs args(this);
        OnMoved(args);
    }
    if (sized && alive) {
        WidgetEventArgs args(this);
        OnSized(args);
    }
}

void Widget::SetPosition(int16_t x, int16_t y) {
    aRect r = GetAreaRect();
    r.x = x;
    r.y = y;
    SetAreaRect(r);
}

void Widget::SetSize(int16_t width, int16_t height) {
    aRect r = GetAreaRect();
    r.width = static_cast<uint16_t>(width);
    r.height = static_cast<uint16_t>(height);
    SetAreaRect(r);
}

void Widget::SetWidth(int16_t width) {
    SetSize(width, m_height);
}

void Widget::SetHeight(int16_t height) {
    SetSize(m_width, height);
}

aRect Widget::GetAreaRect() const {
    aRect r;
    r.Set(m_x, m_y, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    return r;
}

namespace {
int alignOffset(int32_t align, int size) {
    // 1 centres and 2 goes to the far edge: a parent 200 wide with align 1 adds 100.
    return align == 1 ? size / 2 : align == 2 ? size : 0;
}
}  // namespace

int Widget::GetRelativeX() const {
    return m_parent != nullptr ? m_x + alignOffset(m_horzAlign, m_parent->m_width) : m_x;
}

int Widget::GetRelativeY() const {
    return m_parent != nullptr ? m_y + alignOffset(m_vertAlign, m_parent->m_height) : m_y;
}

int Widget::GetAbsoluteX() const {
    int x = 0;
    // Each level's relative position is summed. A child at x 10 inside a parent at x 50 centred in
    // a 200-wide root at x 0 ends at 10 + 150 + 0 = 160.
    for (const Widget* w = this; w != nullptr; w = w->m_parent) x += w->GetRelativeX();
    return x;
}

int Widget::GetAbsoluteY() const {
    int y = 0;
    for (const Widget* w = this; w != nullptr; w = w->m_parent) y += w->GetRelativeY();
    return y;
}

aRect Widget::GetScreenRect() const {
    aRect r;
    r.Set(static_cast<int16_t>(GetAbsoluteX()), static_cast<int16_t>(GetAbsoluteY()), static_cast<uint16_t>(m_width),
          static_cast<uint16_t>(m_height));
    return r;
}

bool Widget::IsPointInside(int x, int y) const {
    if (m_region != nullptr) {
        // A widget of no size contains no point (and the mask cannot be scaled to it); a point
        // beside the widget is outside even where the scaled mask would round it in.
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
        // The point is scaled into the mask: a widget 100 wide with a mask 50 wide maps x = 99 to
        // 49. The 64-bit product keeps the multiplication from overflowing.
        const int64_t rx = static_cast<int64_t>(x) * m_region->GetWidth() / m_width;
        const int64_t ry = static_cast<int64_t>(y) * m_region->GetHeight() / m_height;
        return m_region->Contains(static_cast<int>(rx), static_cast<int>(ry));
    }
    return x >= 0 && x < m_width && y >= 0 && y < m_height;
}

// ---- state ----

void Widget::SetVisible(bool visible) {
    // An unchanged state fires no event.
    if (visible == m_visible) return;
    m_visible = visible;
    WidgetEventArgs args(this);
    if (visible) {
        OnShow(args);
    } else {
        OnHide(args);
    }
}

void Widget::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    WidgetEventArgs args(this);
    if (enabled) {
        OnEnabled(args);
    } else {
        OnDisabled(args);
    }
}

bool Widget::IsVisible(bool selfOnly) const {
    if (selfOnly) return m_visible;
    // The widget counts as visible only when it and every ancestor are visible.
    for (const Widget* w = this; w != nullptr; w = w->m_parent) {
        if (!w->m_visible) return false;
    }
    return true;
}

bool Widget::IsEnabled(bool selfOnly) const {
    if (selfOnly) return m_enabled;
    for (const Widget* w = this; w != nullptr; w = w->m_parent) {
        if (!w->m_enabled) return false;
    }
    return true;
}

void Widget::SetText(const std::u16string& text) {
    m_text = text;
    WidgetEventArgs args(this);
    OnTextChanged(args);
}

void Widget::SetFormattedText(std::u16string text) {
    // The limit counts UTF-16 code units, not characters.
    constexpr std::size_t kMax = 1999;
    if (text.size() > kMax) {
        text.resize(kMax);
        // Never end on half of a surrogate pair.
        if (text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
    }
    SetText(text);
}

void Widget::SetFont(aFont* font) {
    m_font = font;
    WidgetEventArgs args(this);
    OnFontChanged(args);
}

void Widget::SetFontSize(float size) {
    // An equal size fires nothing, unlike SetFont, which always fires.
    if (size == m_fontSize) return;
    m_fontSize = size;
    WidgetEventArgs args(this);
    OnFontChanged(args);
}

aFont* Widget::GetFont(bool selfOnly) const {
    if (selfOnly) return m_font;
    // The first font set on the way up the chain wins; the result is null when none is set.
    for (const Widget* w = this; w != nullptr; w = w->m_parent) {
        if (w->m_font != nullptr) return w->m_font;
    }
    return nullptr;
}

float Widget::GetFontSize(bool selfOnly) const {
    if (selfOnly) return m_fontSize;
    for (const Widget* w = this; w != nullptr; w = w->m_parent) {
        // A size of 0 means unset, so the nearest non-zero size counts.
        if (w->m_fontSize != 0.0f) return w->m_fontSize;
    }
    return 0.0f;
}

float Widget::GetAlpha(bool selfOnly) const {
    if (selfOnly || !m_inheritsAlpha || m_parent == nullptr) return m_alpha;
    // Alpha multiplies down the chain: 0.5 under a parent of 0.5 gives 0.25.
    return m_alpha * m_parent->GetAlpha(false);
}

// ---- tree ----

bool Widget::IsInside(const Widget* ancestor) const {
    for (const Widget* w = this; w != nullptr; w = w->m_parent) {
        if (w == ancestor) return true;
    }
    return false;
}

void Widget::AddChild(Widget* child) {
    // A widget cannot hold itself or one of its ancestors.
    if (child == nullptr || IsInside(child)) return;
    // A child that already has a parent is moved, never shared.
    if (child->m_parent != nullptr) child->m_parent->RemoveChild(child);
    child->m_parent = this;
    m_children.push_back(child);
    // New children go on top of the normal children but under any always-on-top ones.
    InsertIntoDrawOrder(child, false);
}

void Widget::RemoveChild(Widget* child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // A null child or one that is not a child of this widget is ignored.
    if (child == nullptr || it == m_children.end()) return;
    RemoveFromDrawOrder(child);
    m_children.erase(it);
    child->m_parent = nullptr;
}

void Widget::SetParent(Widget* parent) {
    if (parent == m_parent) return;
    if (parent != nullptr) {
        parent->AddChild(this);
    } else {
        // m_parent is non-null here because it differs from the null parent.
        m_parent->RemoveChild(this);
    }
}

void Widget::InsertIntoDrawOrder(Widget* child, bool bottom) {
    if (child == nullptr) return;
    // The draw order keeps normal children first and always-on-top children after, later entries
    // drawn over earlier ones. firstOnTop marks the boundary.
    auto firstOnTop =
        std::find_if(m_drawOrder.begin(), m_drawOrder.end(), [](const Widget* w) { return w->m_alwaysOnTop; });
    if (bottom) {
        // With bottom, the child goes to the start of its group; otherwise it goes to the end.
        m_drawOrder.insert(child->m_alwaysOnTop ? firstOnTop : m_drawOrder.begin(), child);
    } else {
        m_drawOrder.insert(child->m_alwaysOnTop ? m_drawOrder.end() : firstOnTop, child);
    }
}

void Widget::RemoveFromDrawOrder(Widget* child) {
    auto it = std::find(m_drawOrder.begin(), m_drawOrder.end(), child);
    if (it != m_drawOrder.end()) m_drawOrder.erase(it);
}

void Widget::BringToFront() {
    if (m_parent == nullptr) return;
    m_parent->RemoveFromDrawOrder(this);
    // Re-inserting puts the widget at the top of its group, so an always-on-top sibling still
    // stays above a normal one.
    m_parent->InsertIntoDrawOrder(this, false);
}

void Widget::RiseOnClick(Widget* widget) {
    // Every widget on the way up that has the flag is raised within its own parent, starting from
    // the clicked widget.
    for (Widget* w = widget; w != nullptr; w = w->m_parent) {
        if (w->m_riseOnClick && w->m_parent != nullptr) w->BringToFront();
    }
}

Widget* Widget::FindChild(std::string_view name, bool recursive) const {
    // The search is depth first, so a match deep under an earlier child beats a later direct
    // child. Names are compared without case.
    for (Widget* child : m_children) {
        if (a_equalsNoCase(child->m_name, name)) return child;
        if (recursive) {
            if (Widget* found = child->FindChild(name, true)) return found;
        }
    }
    return nullptr;
}

void Widget::DeleteChildren() {
    // The front child is always taken because RemoveChild shrinks the list. Children not flagged
    // for deletion are only detached.
    while (!m_children.empty()) {
        Widget* child = m_children.front();
        RemoveChild(child);
        if (child->m_deleteWithParent) delete child;
    }
}

// ---- input helpers ----

Widget* Widget::GetChildAt(int x, int y, bool recursive, bool skipStatic) const {
    // The topmost child is tried first; x and y are in this widget's coordinates.
    for (std::size_t i = m_drawOrder.size(); i-- > 0;) {
        Widget* child = m_drawOrder[i];
        if (!child->IsVisible(false) || (skipStatic && child->m_static)) continue;
        const int cx = child->m_x + alignOffset(child->m_horzAlign, m_width);
        const int cy = child->m_y + alignOffset(child->m_vertAlign, m_height);
        if (recursive) {
            // Descendants are tried before the child itself, so the deepest hit wins.
            if (Widget* hit = child->GetChildAt(x - cx, y - cy, true, skipStatic)) return hit;
        }
        int left = cx, top = cy, right = cx + child->m_width, bottom = cy + child->m_height;
        // A clipped child can only be hit inside this widget's bounds.
        if (child->m_clipByParent) {
            left = std::max(left, 0);
            top = std::max(top, 0);
            right = std::min(right, static_cast<int>(m_width));
            bottom = std::min(bottom, static_cast<int>(m_height));
        }
        if (x >= left && x < right && y >= top && y < bottom) {
            const int lx = x - cx, ly = y - cy;
            // A region decides by its mask; otherwise the child's own transparency test decides.
            const bool hit = child->m_region != nullptr ? child->IsPointInside(lx, ly) : !child->IsTransparentAt(lx, ly);
            if (hit) return child;
        }
        // A visible modal child hides every child below it from the mouse, whether or not it was
        // hit.
        if (child->m_modal) return nullptr;
    }
    return nullptr;
}

bool Widget::ProcessHotkey(int32_t key, int32_t modifiers) {
    for (std::size_t i = m_drawOrder.size(); i-- > 0;) {
        if (i >= m_drawOrder.size()) continue;  // a hotkey may have changed the list
        Widget* child = m_drawOrder[i];
        if (!child->m_visible) continue;
        if (child->m_enabled && child->ProcessHotkey(key, modifiers)) return true;
        // Children under a modal one are not offered the key, but this widget's own hotkey is
        // still checked.
        if (child->m_modal) break;
    }
    // Only the low three modifier bits are compared.
    if (m_hotkeyKey != 0 && key == m_hotkeyKey && (modifiers & 7) == m_hotkeyModifiers) {
        // A matching hotkey acts as a left click on this widget.
        MouseEventArgs args(this);
        args.button = MOUSE_LEFT;
        OnClick(args);
        return true;
    }
    return false;
}

}  // namespace GUI
