/*
 * Converts text between UTF-8 and UTF-16, and reads SDL's clipboard and key mapping. decodeOne
 * reads one code point at a time for both UTF-8-to-UTF-16 converters, which split values past
 * U+FFFF into surrogate pairs. utf16ToUtf8 joins those pairs again and writes the bytes through
 * appendUtf8. SDL holds clipboard text as UTF-8, so the clipboard calls convert at that boundary,
 * and every SDL query first checks that the video subsystem is running.
 */
#include "platform/pf_clipboard.h"

#include <SDL.h>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from the UTF-8 text at i; i moves past what was read (one byte for a bad one).
char32_t decodeOne(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // Lead bytes C0, C1 and F5 to FF fall to the replacement branch, and minimum catches the
    // longer overlong forms. For example, E0 80 80 builds 0, which is below 0x800, so E0 gives one
    // U+FFFD; each 80 then reads as a stray continuation byte, giving three in all.
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    // Only a complete, valid sequence moves i past all of its bytes; each failure above moves one
    // byte, so decoding resumes at the next byte.
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool videoReady() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

std::size_t utf8ToUtf16(std::string_view text, char16_t* out, std::size_t capacity) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = decodeOne(text, i);
        // The high and low ten bits of v make the pair: U+1F600 gives v 0xF600 and the units D83D,
        // DE00. Both units are checked together, so a pair is never split at the end of the
        // buffer.
        if (cp >= 0x10000) {
            if (n + 2 > capacity) break;
            const char32_t v = cp - 0x10000;
            out[n++] = static_cast<char16_t>(0xD800 + (v >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            // Stops at the first unit that does not fit, so what is written is a prefix of the
            // full conversion.
            if (n + 1 > capacity) break;
            out[n++] = static_cast<char16_t>(cp);
        }
    }
    return n;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = decodeOne(text, i);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // A high surrogate is joined only with a following low one: D83D, DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600, and i then skips the low unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

bool clipboardSetText(std::u16string_view text) {
    if (!videoReady()) return false;
    const std::string utf8 = utf16ToUtf8(text);
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

bool clipboardGetText(std::u16string& out) {
    // Cleared first, so every false return leaves out empty.
    out.clear();
    if (!videoReady()) return false;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return false;
    out = utf8ToUtf16(text);
    SDL_free(text);
    return true;
}

std::string keyboardLayoutId() {
    if (!videoReady()) return "00000409";
    const SDL_Keycode q = SDL_GetKeyFromScancode(SDL_SCANCODE_Q);
    const SDL_Keycode y = SDL_GetKeyFromScancode(SDL_SCANCODE_Y);
    const SDL_Keycode a = SDL_GetKeyFromScancode(SDL_SCANCODE_A);
    // Keycodes of printable keys are the characters they type.
    if (q == 0x0439) return "00000419";  // the key of q types й
    // Russian is tested first, then a layout whose Q and A keys type each other's letter, then a Y
    // key that types z.
    if (q == 'a' && a == 'q') return "0000040C";
    if (y == 'z') return "00000407";
    return "00000409";
}

}  // namespace platform
