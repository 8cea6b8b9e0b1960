#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 to UTF-16: characters beyond U+FFFF become surrogate pairs; every byte that does not start
// a well-formed sequence (stray continuation bytes, overlong forms, surrogates, values past
// U+10FFFF, sequences cut short) becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
// The same into a fixed buffer: at most `capacity` units are written (a pair is never split);
// returns how many.
std::size_t utf8ToUtf16(std::string_view text, char16_t* out, std::size_t capacity);
// UTF-16 to UTF-8: pairs are joined, an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// The system clipboard as text. Both fail (false) when there is no clipboard to talk to: no video
// subsystem, or the system refused.
bool clipboardSetText(std::u16string_view text);
bool clipboardGetText(std::u16string& out);

// The keyboard layout as an 8-hex-digit identifier: the language in the low four digits, the
// variant above them ("00000409" US English, "00000407" German, "00000419" Russian). Guessed from
// what the layout's letter keys type; "00000409" when it cannot be told.
std::string keyboardLayoutId();

}  // namespace platform
