#pragma once

#include <string>

namespace GUI {

// The clipboard as the edit boxes see it. The default one talks to the system; tests install their
// own.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void SetText(const std::u16string& text) = 0;
    virtual std::u16string GetText() = 0;
};

// The system clipboard. When the system has none to offer (no display, the video subsystem down)
// it says so in the log once and keeps the text inside the process from then on.
class SystemClipboard : public Clipboard {
public:
    void SetText(const std::u16string& text) override;
    std::u16string GetText() override;
    bool IsLocal() const { return m_local; }

private:
    void fallBack();

    bool m_local = false;
    std::u16string m_text;
};

// Installs the clipboard the edit boxes use (not owned); null goes back to the system's.
void SetClipboard(Clipboard* clipboard);
Clipboard& GetClipboard();

// The text to the clipboard, and the clipboard's text (empty when it holds none).
void CopyTextToClipboard(const std::u16string& text);
std::u16string GetClipboardText();

// The current keyboard layout's 8-hex-digit identifier. Tests replace the query; null restores
// the system's.
using KeyboardLayoutQuery = std::string (*)();
void SetKeyboardLayoutQuery(KeyboardLayoutQuery query);
std::string GetKeyboardLayoutName();

// On a Russian keyboard layout, the character a US key map typed (below 128) becomes the
// Windows-1251 code of the letter on the same key; anything else comes back unchanged.
char16_t MapKeyToLayoutChar(char16_t c);
// A Windows-1251 code as UTF-16: below 128 unchanged, 192..255 the Cyrillic alphabet, 168 Ё,
// 184 ё, 185 №; other codes unchanged.
char16_t Cp1251ToWide(char16_t code);

}  // namespace GUI
