#include "gui_server.h"

#include <algorithm>
#include <iterator>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "gui_mouse_cursor.h"
#include "gui_region.h"
#include "gui_style.h"
#include "gui_widget.h"
#include "gui_widget_factory.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace GUI {

namespace {

// DirectInput scan codes of the modifier keys.
constexpr int kLShift = 42, kRShift = 54, kLCtrl = 29, kRCtrl = 157, kLAlt = 56, kRAlt = 184;

bool isDown(int state) {
    return state == A_INPUT_PRESSED || state == A_INPUT_HELD;
}

// The key and shift state that type each printable ASCII character (32..126) on a US keyboard.
struct CharKey {
    uint8_t key;
    bool shift;
};
constexpr CharKey kCharKeys[95] = {
    {57, false},                                                                     // ' '
    {2, true},   {40, true},  {4, true},   {5, true},   {6, true},   {8, true},     // ! " # $ % &
    {40, false}, {10, true},  {11, true},  {9, true},   {13, true},  {51, false},   // ' ( ) * + ,
    {12, false}, {52, false}, {53, false},                                           // - . /
    {11, false}, {2, false},  {3, false},  {4, false},  {5, false},                  // 0 1 2 3 4
    {6, false},  {7, false},  {8, false},  {9, false},  {10, false},                 // 5 6 7 8 9
    {39, true},  {39, false}, {51, true},  {13, false}, {52, true},  {53, true},    // : ; < = > ?
    {3, true},                                                                       // @
    {30, true},  {48, true},  {46, true},  {32, true},  {18, true},  {33, true},    // A B C D E F
    {34, true},  {35, true},  {23, true},  {36, true},  {37, true},  {38, true},    // G H I J K L
    {50, true},  {49, true},  {24, true},  {25, true},  {16, true},  {19, true},    // M N O P Q R
    {31, true},  {20, true},  {22, true},  {47, true},  {17, true},  {45, true},    // S T U V W X
    {21, true},  {44, true},                                                         // Y Z
    {26, false}, {43, false}, {27, false}, {7, true},   {12, true},  {41, false},   // [ \ ] ^ _ `
    {30, false}, {48, false}, {46, false}, {32, false}, {18, false}, {33, false},   // a b c d e f
    {34, false}, {35, false}, {23, false}, {36, false}, {37, false}, {38, false},   // g h i j k l
    {50, false}, {49, false}, {24, false}, {25, false}, {16, false}, {19, false},   // m n o p q r
    {31, false}, {20, false}, {22, false}, {47, false}, {17, false}, {45, false},   // s t u v w x
    {21, false}, {44, false},                                                        // y z
    {26, true},  {43, true},  {27, true},  {41, true},                               // { | } ~
};

}  // namespace

Server::Server(aImageManager* images, aSoundManager* sounds) : m_images(images), m_sounds(sounds) {
    m_input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    m_root = WidgetFactory::GetInstance().NewWidget("Widget", "__root__");
    aRect area;
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    area.Set(0, 0, static_cast<uint16_t>(graphics != nullptr ? graphics->getWidth() : 1024),
             static_cast<uint16_t>(graphics != nullptr ? graphics->getHeight() : 768));
    m_root->SetAreaRect(area);
    m_oldChain.reserve(16);
    m_newChain.reserve(16);
    m_parentStack.reserve(16);
    m_initStack.reserve(64);
}

Server::~Server() {
    if (m_shownCursor != nullptr) m_shownCursor->Show(false);
    m_shownCursor = nullptr;
    m_focused = m_hovered = nullptr;
    delete m_root;
    m_root = nullptr;
    // Widgets from scripts that are still alive, the newest first; each leaves its parent and the
    // list as it goes, and so does every one deleted with its parent.
    while (!m_scriptWidgets.empty()) delete m_scriptWidgets.back();
    for (auto& font : m_fonts) DeleteFont(font.second.font);
    m_fonts.clear();
    m_templates.clear();
    m_styles.clear();
    m_regions.clear();
    m_cursors.clear();
}

// ---- routing ----

void Server::InitializeWidgets() {
    // A widget may adopt another one during the walk (a text or memo takes its scroll bars from
    // wherever they were declared), so a widget can be met twice: the pass mark lets each through
    // once. Widgets deleted by an Initialize leave the stack.
    if (++m_initPass == 0) ++m_initPass;
    m_initStack.clear();
    m_initStack.push_back(m_root);
    while (!m_initStack.empty()) {
        Widget* w = m_initStack.back();
        m_initStack.pop_back();
        if (w == nullptr || w->m_initPass == m_initPass) continue;
        w->m_initPass = m_initPass;
        w->Initialize();
        m_initStack.insert(m_initStack.end(), w->GetChildren().begin(), w->GetChildren().end());
    }
    m_focused = m_hovered = nullptr;
    m_capturedButton = MOUSE_NONE;
    m_mouseX = m_mouseY = 0;
    m_shownCursor = nullptr;
    m_cursorShown = true;
    m_repeatKey = -1;
    m_repeatFromNow = false;
    m_inputSeen = false;
}

bool Server::IsButtonDown(int button) const {
    return m_input != nullptr && isDown(m_input->getButtonState(button));
}

MouseEventArgs Server::MakeMouseArgs(Widget* widget) const {
    MouseEventArgs args(widget);
    args.modifiers = m_modifiers;
    args.button = m_capturedButton;
    args.wheel = m_wheel;
    args.x = m_mouseX - widget->GetAbsoluteX();
    args.y = m_mouseY - widget->GetAbsoluteY();
    args.dx = m_dx;
    args.dy = m_dy;
    return args;
}

namespace {

// The hover moves to the enabled widget under the cursor (none when it is not enabled).
void hoverUnderCursor(Server& server, int32_t x, int32_t y) {
    Widget* root = server.GetRoot();
    Widget* under = root->GetChildAt(x - root->GetAbsoluteX(), y - root->GetAbsoluteY(), true, true);
    if (under != nullptr && !under->IsEnabled(false)) under = nullptr;
    server.SetMouseOverWidget(under);
}

}  // namespace

KeybEventArgs Server::MakeKeybArgs(Widget* widget, int32_t key) const {
    KeybEventArgs args(widget);
    args.modifiers = m_modifiers;
    args.key = key;
    args.character = KeyToChar(key, m_modifiers);
    return args;
}

void Server::Update(float seconds) {
    // 1. Cursor, modifiers, wheel.
    int x = m_mouseX, y = m_mouseY;
    if (m_input != nullptr) m_input->getMousePos(x, y);
    m_dx = x - m_mouseX;
    m_dy = y - m_mouseY;
    m_mouseX = x;
    m_mouseY = y;
    m_modifiers = GetModifierFlags();
    m_wheel = m_input != nullptr ? static_cast<float>(m_input->getWheel()) / 120.0f : 0.0f;

    // 2. Mouse buttons.
    if (m_capturedButton == MOUSE_NONE) {
        for (int b = MOUSE_LEFT; b <= MOUSE_MIDDLE; ++b) {
            if (!IsButtonDown(b)) continue;
            // The press goes to the widget under the cursor now: on a slow frame the move onto a
            // widget and the press on it are read together, and a window may have come or gone
            // since the hover was last set.
            hoverUnderCursor(*this, m_mouseX, m_mouseY);
            m_capturedButton = b;
            m_repeatTimer = 0.0f;
            m_repeatKey = -1;
            m_repeatStarted = false;
            if (m_hovered != nullptr && m_hovered->IsEnabled(false)) {
                Widget::RiseOnClick(m_hovered);
                if (m_hovered != nullptr) {
                    MouseEventArgs args = MakeMouseArgs(m_hovered);
                    m_hovered->OnMouseDown(args);
                }
            }
            break;
        }
    } else if (!IsButtonDown(m_capturedButton)) {
        if (m_hovered != nullptr && m_hovered->IsEnabled(false)) {
            MouseEventArgs args = MakeMouseArgs(m_hovered);
            m_hovered->OnMouseUp(args);
        }
        m_capturedButton = MOUSE_NONE;
    }

    // 3. Keys. In a live window the input server also gives every key press and the characters of
    // the system's text input in the order they came, once per update of the input server: these
    // are served in that order, each press once, however many keys one frame holds and however
    // often one key went down in it. The key states (which show a burst one change per update) then
    // only say which keys are held, for the repeat and the key-up. Scripted input and replays type
    // through the US key table, from the key states.
    const bool textInput = m_input != nullptr && m_input->hasTextInput();
    // A key already held when the GUI missed updates (or on its first) went down in one of them: it
    // is no new press.
    bool missedUpdates = false;
    bool freshInput = m_input != nullptr;
    if (m_input != nullptr) {
        const uint32_t count = m_input->getUpdateCount();
        missedUpdates = !m_inputSeen || count - m_inputUpdate > 1;
        freshInput = !m_inputSeen || count != m_inputUpdate;
        m_inputUpdate = count;
        m_inputSeen = true;
    }
    const int typedCount = textInput && freshInput ? m_input->getTypedCount() : 0;
    const platform::TypedChar* typed = textInput ? m_input->getTyped() : nullptr;
    KeyTarget();
    for (int key = 0; key < 256; ++key) {
        const int state = m_input != nullptr ? m_input->getKeyState(key) : A_INPUT_UP;
        const bool down = isDown(state);
        if (down && m_capturedButton == MOUSE_NONE && (!m_keyHeld[key] || state == A_INPUT_PRESSED)) {
            const bool wasHeld = m_keyHeld[key];
            m_keyHeld[key] = true;
            if (textInput) {
                // The press itself comes with the typed entries. A late showing of the key last
                // typed, still held, lets it repeat again, its delay counted from now.
                if (!wasHeld && state == A_INPUT_PRESSED && key == m_lastTypedKey && m_repeatKey == -1) {
                    m_repeatTimer = 0.0f;
                    m_repeatKey = key;
                    m_repeatChar = m_lastTypedChar;
                    m_repeatStarted = false;
                    m_repeatFromNow = true;
                }
                continue;
            }
            if (state != A_INPUT_PRESSED && missedUpdates) continue;
            m_repeatTimer = 0.0f;
            m_repeatKey = key;
            m_repeatStarted = false;
            m_repeatFromNow = true;
            m_repeatChar = KeyToChar(key, m_modifiers);
            PressKey(key, false, 0);
        } else if (!down && m_keyHeld[key]) {
            m_keyHeld[key] = false;
            if (m_repeatKey == key) m_repeatKey = -1;
            if (Widget* focused = KeyTarget()) {
                KeybEventArgs args = MakeKeybArgs(focused, key);
                if (textInput) {
                    args.character = 0;
                    args.fromKeyTable = false;
                }
                focused->OnKeyUp(args);
            }
        }
    }
    for (int i = 0; i < typedCount; ++i) {
        const platform::TypedChar& t = typed[i];
        if (t.press && m_capturedButton == MOUSE_NONE) {
            // The last key typed repeats what it typed while it is held.
            m_repeatTimer = 0.0f;
            m_repeatKey = t.key;
            m_repeatChar = t.character;
            m_repeatStarted = false;
            m_repeatFromNow = true;
            m_lastTypedKey = t.key;
            m_lastTypedChar = t.character;
            PressKey(t.key, true, t.character);
        } else if (t.character != 0) {
            if (Widget* focused = KeyTarget()) {
                KeybEventArgs args = MakeKeybArgs(focused, 0);
                args.character = t.character;
                args.fromKeyTable = false;
                focused->OnKeyDown(args);
            }
        }
    }

    // 4. Auto-repeat of the held button or key. A key's delay counts from the update that saw it
    // go down, not from the update before.
    if (m_capturedButton != MOUSE_NONE || m_repeatKey != -1) {
        if (m_capturedButton == MOUSE_NONE && m_repeatFromNow) {
            m_repeatFromNow = false;
        } else {
            m_repeatTimer += seconds;
        }
        Widget* target = m_capturedButton != MOUSE_NONE ? m_hovered : KeyTarget();
        // A key repeats once it reads held, not while a burst of its presses and releases is still
        // being shown.
        const bool ready =
            m_capturedButton != MOUSE_NONE || !textInput || m_input->getKeyState(m_repeatKey) == A_INPUT_HELD;
        if (target != nullptr && target->IsEnabled(false) && ready) {
            bool fire = false;
            if (!m_repeatStarted) {
                if (m_repeatTimer >= target->GetAutoRepeatDelay()) {
                    fire = true;
                    m_repeatStarted = true;
                    m_repeatTimer = 0.0f;
                }
            } else if (m_repeatTimer >= target->GetAutoRepeatRate()) {
                fire = true;
                m_repeatTimer -= target->GetAutoRepeatRate();
            }
            if (fire) {
                if (m_capturedButton != MOUSE_NONE) {
                    if (target->GetMouseAutoRepeat() &&
                        target->IsPointInside(m_mouseX - target->GetAbsoluteX(), m_mouseY - target->GetAbsoluteY())) {
                        MouseEventArgs args = MakeMouseArgs(target);
                        target->OnMouseDown(args);
                    }
                } else {
                    KeybEventArgs args = MakeKeybArgs(target, m_repeatKey);
                    if (textInput) {
                        // A repeat types what the press typed.
                        args.character = m_repeatChar;
                        args.fromKeyTable = false;
                    }
                    target->OnKeyDown(args);
                }
            }
        }
    }
    m_repeatFromNow = false;

    // 5. Hover, while no button is held.
    if (m_capturedButton == MOUSE_NONE) hoverUnderCursor(*this, m_mouseX, m_mouseY);

    // 6. Moves and the wheel go to the hovered widget.
    if (m_hovered != nullptr && m_hovered->IsEnabled(false) && (m_dx != 0 || m_dy != 0)) {
        MouseEventArgs args = MakeMouseArgs(m_hovered);
        m_hovered->OnMouseMove(args);
    }
    if (m_hovered != nullptr && m_hovered->IsEnabled(false) && m_wheel != 0.0f) {
        MouseEventArgs args = MakeMouseArgs(m_hovered);
        m_hovered->OnMouseWheel(args);
    }

    // 7. The tree.
    m_root->Update(seconds);
}

Widget* Server::KeyTarget() {
    if (m_focused != nullptr && (!m_focused->IsVisible(false) || !m_focused->IsEnabled(false))) {
        // The held keys stay in the table: no hotkey sees a key already held as pressed again.
        Widget* old = m_focused;
        m_focused = nullptr;
        WidgetEventArgs args(old);
        old->OnFocusLost(args);
    }
    return m_focused;
}

void Server::PressKey(int32_t key, bool textInput, char16_t character) {
    if (m_root->ProcessHotkey(key, m_modifiers)) return;
    if (Widget* focused = KeyTarget()) {
        KeybEventArgs args = MakeKeybArgs(focused, key);
        if (textInput) {
            args.character = character;
            args.fromKeyTable = false;
        }
        focused->OnKeyDown(args);
    }
}

void Server::Render() {
    m_root->Render();
}

void Server::SetFocus(Widget* widget) {
    if (widget != nullptr && !widget->IsFocusable()) return;
    const WidgetGuard target(widget);
    if (Widget* old = m_focused) {
        WidgetEventArgs args(old);
        old->OnFocusLost(args);
    }
    // The old widget's handlers may have deleted the new one.
    m_focused = target ? widget : nullptr;
    std::fill(std::begin(m_keyHeld), std::end(m_keyHeld), false);
    if (m_focused != nullptr) {
        WidgetEventArgs args(m_focused);
        m_focused->OnFocusGain(args);
    }
}

void Server::SetMouseOverWidget(Widget* widget) {
    if (widget == m_hovered) return;
    m_oldChain.clear();
    m_newChain.clear();
    for (Widget* w = m_hovered; w != nullptr; w = w->GetParent()) m_oldChain.push_back(w);
    for (Widget* w = widget; w != nullptr; w = w->GetParent()) m_newChain.push_back(w);
    // The chains run from the widget up; the shared ancestors are at their ends.
    std::size_t oldEnd = m_oldChain.size(), newEnd = m_newChain.size();
    while (oldEnd > 0 && newEnd > 0 && m_oldChain[oldEnd - 1] == m_newChain[newEnd - 1]) {
        --oldEnd;
        --newEnd;
    }
    // A handler may delete widgets of either chain: their entries turn null (OnWidgetDestroyed)
    // and are skipped.
    for (std::size_t i = oldEnd; i-- > 0;) {
        if (i >= m_oldChain.size()) break;  // a handler moved the hover itself
        if (Widget* w = m_oldChain[i]) {
            WidgetEventArgs args(w);
            w->OnMouseLeave(args);
        }
    }
    for (std::size_t i = newEnd; i-- > 0;) {
        if (i >= m_newChain.size()) break;
        if (Widget* w = m_newChain[i]) {
            WidgetEventArgs args(w);
            w->OnMouseEnter(args);
        }
    }
    // The hover goes to the deepest widget of the new chain that is still there.
    m_hovered = nullptr;
    for (Widget* w : m_newChain) {
        if (w != nullptr) {
            m_hovered = w;
            break;
        }
    }
    // Nothing is kept that could go stale.
    m_oldChain.clear();
    m_newChain.clear();
}

void Server::SetMouseCursor(std::string_view name) {
    if (name.empty()) return;
    auto it = m_cursors.find(name);
    if (it == m_cursors.end()) {
        // Reported once: widgets ask for their cursor on every move.
        if (m_missingCursors.count(name) == 0) {
            m_missingCursors.emplace(name);
            GetMouseCursor(name);
        }
        return;
    }
    MouseCursor* cursor = it->second.get();
    if (cursor == m_shownCursor) return;
    if (m_cursorShown) {
        if (m_shownCursor != nullptr) m_shownCursor->Show(false);
        cursor->Show(true);
    }
    m_shownCursor = cursor;
}

void Server::OnWidgetDestroyed(Widget* widget) {
    if (widget == nullptr) return;
    if (m_focused != nullptr && m_focused->IsInside(widget)) m_focused = nullptr;
    if (m_hovered != nullptr && m_hovered->IsInside(widget)) {
        // The ancestors above the destroyed widget lose their hover flag too, so that the next
        // hover change enters them again instead of twice.
        for (Widget* w = widget->GetParent(); w != nullptr; w = w->GetParent()) w->m_hovered = false;
        m_hovered = nullptr;
    }
    // From the back: the server's own teardown deletes the newest first.
    auto it = std::find(m_scriptWidgets.rbegin(), m_scriptWidgets.rend(), widget);
    if (it != m_scriptWidgets.rend()) m_scriptWidgets.erase(std::next(it).base());
    if (widget == m_currentWidget) m_currentWidget = nullptr;
    std::replace(m_parentStack.begin(), m_parentStack.end(), widget, static_cast<Widget*>(nullptr));
    // The walks in progress skip the widget and everything below it from now on: the hover chains
    // (entries already freed were nulled before) and the initialisation stack.
    for (std::vector<Widget*>* list : {&m_oldChain, &m_newChain, &m_initStack}) {
        for (Widget*& w : *list) {
            if (w != nullptr && w->IsInside(widget)) w = nullptr;
        }
    }
}

char16_t Server::KeyToChar(int32_t key, int32_t modifiers) {
    const bool shift = (modifiers & MOD_SHIFT) != 0;
    for (int i = 0; i < 95; ++i) {
        if (kCharKeys[i].key != key || kCharKeys[i].shift != shift) continue;
        char16_t c = static_cast<char16_t>(32 + i);
        if ((modifiers & MOD_CAPSLOCK) != 0) {
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - u'a' + u'A');
            } else if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c - u'A' + u'a');
            }
        }
        return c;
    }
    return 0;
}

int32_t Server::GetLockFlags() const {
    int32_t flags = 0;
    if (aInputServer::isCapsLockOn()) flags |= MOD_CAPSLOCK;
    if (aInputServer::isScrollLockOn()) flags |= MOD_SCROLLLOCK;
    if (aInputServer::isNumLockOn()) flags |= MOD_NUMLOCK;
    return flags;
}

int32_t Server::GetModifierFlags() const {
    int32_t flags = GetLockFlags();
    if (m_input == nullptr) return flags;
    auto held = [this](int a, int b) { return isDown(m_input->getKeyState(a)) || isDown(m_input->getKeyState(b)); };
    if (held(kLShift, kRShift)) flags |= MOD_SHIFT;
    if (held(kLCtrl, kRCtrl)) flags |= MOD_CTRL;
    if (held(kLAlt, kRAlt)) flags |= MOD_ALT;
    return flags;
}

// ---- lookups ----

aFont* Server::GetFont(std::string_view name) const {
    auto it = m_fonts.find(name);
    if (it != m_fonts.end()) {
        // Fonts are read when first asked for: a screen never shown costs nothing for its fonts.
        ListedFont& listed = it->second;
        if (!listed.read) {
            listed.read = true;
            listed.font = LoadFont(listed.path);
        }
        return listed.font;
    }
    const std::string n(name);
    log_printf("Server::GetFont - font '%s' not found!", n.c_str());
    return nullptr;
}

Style* Server::GetStyle(std::string_view name) const {
    auto it = m_styles.find(name);
    if (it != m_styles.end()) return it->second.get();
    const std::string n(name);
    log_printf("Server::GetStyle - style '%s' not found!", n.c_str());
    return nullptr;
}

Region* Server::GetRegion(std::string_view name) const {
    auto it = m_regions.find(name);
    if (it != m_regions.end()) return it->second.get();
    const std::string n(name);
    log_printf("Server::GetRegion - region '%s' not found!", n.c_str());
    return nullptr;
}

MouseCursor* Server::GetMouseCursor(std::string_view name) const {
    auto it = m_cursors.find(name);
    if (it != m_cursors.end()) return it->second.get();
    const std::string n(name);
    log_printf("Server::GetMouseCursor - mouse cursor '%s' not found!", n.c_str());
    return nullptr;
}

const Server::Template* Server::GetTemplate(std::string_view name) const {
    auto it = m_templates.find(name);
    return it != m_templates.end() ? &it->second : nullptr;
}

void Server::ApplyTemplate(std::string_view name, PropertySet& set, std::string_view where) const {
    const Template* t = GetTemplate(name);
    if (t == nullptr) {
        const std::string n(name);
        log_printf("Server::ApplyTemplate - template '%s' not found", n.c_str());
        return;
    }
    if (where.empty()) {
        for (const auto& [key, value] : *t) set.Set(key, value);
        return;
    }
    const std::string source = std::string(where) + ", template '" + std::string(name) + "'";
    for (const auto& [key, value] : *t) set.Set(key, value, source);
}

std::string Server::WidgetSource(const Widget& widget) const {
    return "GUI script '" + m_scriptPath + "', widget '" + widget.GetName() + "'";
}

// ---- layout scripts ----

std::string Server::JoinValueTokens(const Tokens& tokens, std::size_t first) {
    std::string value;
    for (std::size_t i = first; i < tokens.size(); ++i) {
        if (i > first) value.push_back(' ');
        value += tokens[i];
    }
    return value;
}

void Server::OnUnreadableFile(const char* path, const char* why) {
    const std::string told = std::string("\"") + (path != nullptr ? path : "") + "\" " + why;
    log_printf("GUI script %s: nothing of it is read", told.c_str());
    if (m_unreadableLayout.empty()) m_unreadableLayout = told;
}

void Server::OnParseStart(const char* path) {
    log_printf("GUI script '%s' parsing started", path != nullptr ? path : "");
    m_unreadableLayout.clear();
    m_scriptPath = path != nullptr ? path : "";
    m_currentWidget = m_root;
    m_parentStack.clear();
    m_currentStyle = nullptr;
    m_currentTemplate = nullptr;
    m_currentCursor = nullptr;
}

void Server::OnParseFinish(const char* path) {
    // A section left open at the end of the script closes with it.
    m_parentStack.clear();
    m_currentWidget = nullptr;
    m_currentStyle = nullptr;
    m_currentTemplate = nullptr;
    m_currentCursor = nullptr;
    log_printf("GUI script '%s' parsing finished", path != nullptr ? path : "");
}

int32_t Server::BeginSection(int32_t parentSection, const Tokens& tokens) {
    if (tokens.empty()) return SECTION_IGNORED;
    if (parentSection != 0 && parentSection != SECTION_WIDGET) return SECTION_IGNORED;
    const std::string& head = tokens[0];
    if (parentSection == 0) {
        if (a_equalsNoCase(head, "fontlist")) return SECTION_FONTLIST;
        if (a_equalsNoCase(head, "regionlist")) return SECTION_REGIONLIST;
        if (a_equalsNoCase(head, "style")) {
            if (tokens.size() < 2) {
                log_puts("Server - style name not specified in section header");
                return SECTION_IGNORED;
            }
            if (m_styles.count(tokens[1]) != 0) {
                log_printf("Server - style '%s' already exists", tokens[1].c_str());
                return SECTION_IGNORED;
            }
            auto style = std::make_unique<Style>();
            m_currentStyle = style.get();
            m_styles.emplace(tokens[1], std::move(style));
            m_currentStyle->BeginFillProperties();
            return SECTION_STYLE;
        }
        if (a_equalsNoCase(head, "template")) {
            if (tokens.size() < 2) {
                log_puts("Server. Template name not specified section header");
                return SECTION_IGNORED;
            }
            if (m_templates.count(tokens[1]) != 0) {
                log_printf("Server - template '%s' already exists", tokens[1].c_str());
                return SECTION_IGNORED;
            }
            m_currentTemplate = &m_templates[tokens[1]];
            return SECTION_TEMPLATE;
        }
        if (a_equalsNoCase(head, "cursor")) {
            if (tokens.size() < 2) {
                log_puts("Server - mouse cursor name not specified in section header");
                return SECTION_IGNORED;
            }
            if (m_cursors.count(tokens[1]) != 0) {
                log_printf("Server - mouse cursor '%s' already exists", tokens[1].c_str());
                return SECTION_IGNORED;
            }
            auto cursor = std::make_unique<MouseCursor>();
            m_currentCursor = cursor.get();
            m_cursors.emplace(tokens[1], std::move(cursor));
            m_currentCursor->BeginFillProperties();
            return SECTION_CURSOR;
        }
    }
    return BeginWidgetSection(tokens);
}

int32_t Server::BeginWidgetSection(const Tokens& tokens) {
    std::string name;
    std::size_t firstReference = 2;
    if (tokens.size() < 2 || tokens[1].size() < 2 || tokens[1][0] == '<') {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "auto%04d", static_cast<int>(m_autoNameCounter));
        name = buffer;
        ++m_autoNameCounter;
        firstReference = 1;
    } else {
        name = tokens[1];
    }
    Widget* widget = WidgetFactory::GetInstance().NewWidget(tokens[0], name);
    if (widget == nullptr) return SECTION_IGNORED;
    m_scriptWidgets.push_back(widget);
    Widget* parent = m_currentWidget != nullptr ? m_currentWidget : m_root;
    m_parentStack.push_back(m_currentWidget);
    parent->AddChild(widget);
    m_currentWidget = widget;
    widget->BeginFillProperties();
    for (std::size_t i = firstReference; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t.size() < 3 || t.front() != '<' || t.back() != '>') {
            log_printf("Server - invalid template parameter %d", static_cast<int>(i - firstReference + 1));
            continue;
        }
        ApplyTemplate(std::string_view(t).substr(1, t.size() - 2), *widget, WidgetSource(*widget));
    }
    return SECTION_WIDGET;
}

void Server::ParseLine(int32_t section, const Tokens& tokens) {
    if (tokens.empty()) return;
    switch (section) {
        case SECTION_FONTLIST: {
            if (tokens.size() < 2) return;
            if (m_fonts.count(tokens[0]) != 0) {
                log_printf("Server - font with name '%s' already exists", tokens[0].c_str());
                return;
            }
            // A file name that leaves the game folders is refused (logged there): no font.
            if (!file_isSafeDataPath(tokens[1].c_str())) return;
            m_fonts.emplace(tokens[0], ListedFont{tokens[1]});
            return;
        }
        case SECTION_REGIONLIST: {
            if (tokens.size() < 2) return;
            if (m_regions.count(tokens[0]) != 0) {
                log_printf("Server - region with name '%s' already exists", tokens[0].c_str());
                return;
            }
            auto region = std::make_unique<Region>();
            // A rejected file, or a name that leaves the game folders (read as missing), leaves an
            // empty mask.
            if (file_isSafeDataPath(tokens[1].c_str())) region->LoadFromBitmap(tokens[1].c_str());
            m_regions.emplace(tokens[0], std::move(region));
            return;
        }
        case SECTION_STYLE:
            if (m_currentStyle != nullptr) m_currentStyle->Set(tokens[0], JoinValueTokens(tokens, 1));
            return;
        case SECTION_TEMPLATE:
            if (m_currentTemplate != nullptr) m_currentTemplate->emplace_back(tokens[0], JoinValueTokens(tokens, 1));
            return;
        case SECTION_WIDGET:
            if (m_currentWidget != nullptr) {
                m_currentWidget->Set(tokens[0], JoinValueTokens(tokens, 1), WidgetSource(*m_currentWidget));
            }
            return;
        case SECTION_CURSOR:
            if (m_currentCursor != nullptr) m_currentCursor->Set(tokens[0], JoinValueTokens(tokens, 1));
            return;
        default:
            return;
    }
}

void Server::EndSection(int32_t section) {
    switch (section) {
        case SECTION_STYLE:
            if (m_currentStyle != nullptr) m_currentStyle->EndFillProperties();
            m_currentStyle = nullptr;
            return;
        case SECTION_CURSOR:
            if (m_currentCursor != nullptr) m_currentCursor->EndFillProperties();
            m_currentCursor = nullptr;
            return;
        case SECTION_TEMPLATE:
            m_currentTemplate = nullptr;
            return;
        case SECTION_WIDGET:
            if (m_currentWidget != nullptr) m_currentWidget->EndFillProperties();
            if (!m_parentStack.empty()) {
                m_currentWidget = m_parentStack.back();
                m_parentStack.pop_back();
            } else {
                m_currentWidget = m_root;
            }
            return;
        default:
            return;
    }
}

}  // namespace GUI
