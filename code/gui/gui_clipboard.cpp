/*
 * Sends clipboard text and keyboard-layout queries through replaceable hooks. GetClipboard returns
 * an installed Clipboard or, by default, a static SystemClipboard. That clipboard uses the
 * platform clipboard until a call fails and afterwards keeps text in memory. The layout name comes
 * from an installed query or the platform. MapKeyToLayoutChar gives single-byte codes from the
 * table under a Russian layout, and Cp1251ToWide widens such codes.
 */
#include "gui_clipboard.h"

#include <cstdlib>

#include "platform/pf_clipboard.h"
#include "util/a_log.h"

namespace GUI {

namespace {

// Null means the default system clipboard; SetClipboard(nullptr) goes back to it.
Clipboard* g_clipboard = nullptr;
KeyboardLayoutQuery g_layoutQuery = nullptr;

SystemClipboard& systemClipboard() {
    static SystemClipboard clipboard;
    return clipboard;
}

struct KeyMapEntry {
    char typed;
    unsigned char code;
};

// The US key and what the same key types on the Russian layout, as Windows-1251 codes.
constexpr KeyMapEntry kKeyMap[75] = {
    {'~', 0xA8}, {'Q', 0xC9}, {'W', 0xD6}, {'E', 0xD3}, {'R', 0xCA}, {'T', 0xC5}, {'Y', 0xCD}, {'U', 0xC3},
    {'I', 0xD8}, {'O', 0xD9}, {'P', 0xC7}, {'{', 0xD5}, {'}', 0xDA}, {'A', 0xD4}, {'S', 0xDB}, {'D', 0xC2},
    {'F', 0xC0}, {'G', 0xCF}, {'H', 0xD0}, {'J', 0xCE}, {'K', 0xCB}, {'L', 0xC4}, {':', 0xC6}, {'"', 0xDD},
    {'Z', 0xDF}, {'X', 0xD7}, {'C', 0xD1}, {'V', 0xCC}, {'B', 0xC8}, {'N', 0xD2}, {'M', 0xDC}, {'<', 0xC1},
    {'>', 0xDE}, {'`', 0xB8}, {'q', 0xE9}, {'w', 0xF6}, {'e', 0xF3}, {'r', 0xEA}, {'t', 0xE5}, {'y', 0xED},
    {'u', 0xE3}, {'i', 0xF8}, {'o', 0xF9}, {'p', 0xE7}, {'[', 0xF5}, {']', 0xFA}, {'a', 0xF4}, {'s', 0xFB},
    {'d', 0xE2}, {'f', 0xE0}, {'g', 0xEF}, {'h', 0xF0}, {'j', 0xEE}, {'k', 0xEB}, {'l', 0xE4}, {';', 0xE6},
    {'\'', 0xFD}, {'z', 0xFF}, {'x', 0xF7}, {'c', 0xF1}, {'v', 0xEC}, {'b', 0xE8}, {'n', 0xF2}, {'m', 0xFC},
    {',', 0xE1}, {'.', 0xFE}, {'@', 0x22}, {'#', 0xB9}, {'$', 0x3B}, {'^', 0x3A}, {'&', 0x3F}, {'*', 0x2A},
    {'|', 0x2F}, {'/', 0x2E}, {'?', 0x2C},
};

// Whether the layout's language (the low four hex digits) is Russian.
bool isRussianLayout(const std::string& name) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(name.c_str(), &end, 16);
    // Text without a leading hex digit gives false; "00000419" parses to 0x419 and matches.
    if (end == name.c_str()) return false;
    return (id & 0xFFFF) == 0x0419;
}

}  // namespace

void SystemClipboard::fallBack() {
    // Logged only on the first failure. After it the platform is never tried again, for reading or
    // for writing.
    if (!m_local) log_puts("Clipboard. The system clipboard cannot be used; text is kept inside the program");
    m_local = true;
}

void SystemClipboard::SetText(const std::u16string& text) {
    // On failure the text is kept locally, so a later GetText returns it.
    if (!m_local && platform::clipboardSetText(text)) return;
    fallBack();
    m_text = text;
}

std::u16string SystemClipboard::GetText() {
    if (!m_local) {
        std::u16string text;
        if (platform::clipboardGetText(text)) return text;
        fallBack();
    }
    return m_text;
}

void SetClipboard(Clipboard* clipboard) {
    g_clipboard = clipboard;
}

Clipboard& GetClipboard() {
    return g_clipboard != nullptr ? *g_clipboard : systemClipboard();
}

void CopyTextToClipboard(const std::u16string& text) {
    GetClipboard().SetText(text);
}

std::u16string GetClipboardText() {
    return GetClipboard().GetText();
}

void SetKeyboardLayoutQuery(KeyboardLayoutQuery query) {
    g_layoutQuery = query;
}

std::string GetKeyboardLayoutName() {
    return g_layoutQuery != nullptr ? g_layoutQuery() : platform::keyboardLayoutId();
}

char16_t MapKeyToLayoutChar(char16_t c) {
    // Non-ASCII input passes through; the layout is queried on every call.
    if (c >= 128) return c;
    if (!isRussianLayout(GetKeyboardLayoutName())) return c;
    for (const KeyMapEntry& e : kKeyMap) {
        // Returns the table's single-byte code, not a Unicode character; Cp1251ToWide turns it
        // into one.
        if (static_cast<char16_t>(e.typed) == c) return e.code;
    }
    return c;
}

char16_t Cp1251ToWide(char16_t code) {
    // 192 to 255 map in order onto 0x0410 to 0x044F; for example, 200 gives 0x0418.
    if (code >= 192 && code <= 255) return static_cast<char16_t>(0x0410 + (code - 192));
    if (code == 168) return 0x0401;
    if (code == 184) return 0x0451;
    if (code == 185) return 0x2116;
    // Every other code, ASCII included, is returned unchanged.
    return code;
}

}  // namespace GUI
