#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "gfx/a_font.h"
#include "gui_clipboard.h"
#include "gui_editbox.h"
#include "gui_test_support.h"
#include "util/a_file.h"

namespace guitest {

// A clipboard held by the test.
class FakeClipboard : public GUI::Clipboard {
public:
    void SetText(const std::u16string& t) override {
        text = t;
        ++sets;
    }
    std::u16string GetText() override { return text; }
    std::u16string text;
    int sets = 0;
};

// A font whose glyphs are all 10 pixels wide and 20 high, without spacing: printable ASCII, the
// Cyrillic alphabet with Ё and ё, less the characters in `missing`. Nothing else has a glyph.
inline std::string writeTestFont(const std::string& folder, std::u16string_view missing = {},
                                 const std::string& name = "edit_font.ini") {
    std::string ini = "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = glyphs.png\nCharSpacing = 0\n[Charlist]\n";
    char line[64];
    auto add = [&](unsigned code) {
        if (missing.find(static_cast<char16_t>(code)) != std::u16string_view::npos) return;
        std::snprintf(line, sizeof line, "%X = 0 0 10 20 0 0\n", code);
        ini += line;
    };
    for (unsigned c = 32; c <= 126; ++c) add(c);
    for (unsigned c = 0x410; c <= 0x44F; ++c) add(c);
    add(0x401);
    add(0x451);
    const std::string path = folder + name;
    std::ofstream(path, std::ios::binary) << ini;
    file_forgetDiskCache();
    return path;
}

inline bool testFontHasGlyph(char16_t c) {
    return (c >= 32 && c <= 126) || (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
}

// The GUI fixture with the test font and a fake clipboard installed.
class EditFixture : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        font = std::make_unique<aFont>(writeTestFont(dir.folder()).c_str());
        GUI::SetClipboard(&clipboard);
    }
    void TearDown() override {
        GUI::SetClipboard(nullptr);
        GUI::SetKeyboardLayoutQuery(nullptr);
        GuiFixture::TearDown();
        font.reset();
    }

    // A key as the server gives it to the focused widget.
    static void press(GUI::Widget* w, int key, int mods = 0, char16_t c = 0, bool fromKeyTable = true) {
        GUI::KeybEventArgs args(w);
        args.key = key;
        args.modifiers = mods;
        args.character = c;
        args.fromKeyTable = fromKeyTable;
        w->OnKeyDown(args);
    }
    static void type(GUI::Widget* w, const std::u16string& text) {
        for (char16_t c : text) press(w, 0, 0, c);
    }
    static void focus(GUI::Widget* w) {
        GUI::WidgetEventArgs args(w);
        w->OnFocusGain(args);
    }

    FakeClipboard clipboard;
    std::unique_ptr<aFont> font;
};

inline std::string narrow(const std::u16string& s) {
    return string_wideToUtf8(s);
}

}  // namespace guitest
