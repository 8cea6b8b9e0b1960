#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Numbers and text. Numbers are read and printed in the "C" locale whatever the user's locale.

// Decimal, as the 32-bit C runtime's unsigned conversion reads it: leading blanks, an optional sign,
// digits; 0 when there are none; 4294967295 when the value does not fit (a '-' negates modulo 2^32).
uint32_t string_toUInt(const std::string& text);
// The same in base 16; an optional "0x" prefix is accepted.
uint32_t string_hexToUInt(const std::string& text);
// The 32-bit C runtime's atol: leading blanks, sign, digits; saturates at the 32-bit limits.
int32_t string_atol(const char* text);
// The C runtime's atof in the "C" locale (0 when the text is no number).
double string_atof(const char* text);

// Readers of one number at the start of a text, for the settings lines that hold several values.
// Each returns how many characters it read (blanks before the number included), or 0 when the text
// does not begin with a number it accepts; `value` is then left as it was.
//
// A decimal integer as the C library's strtol reads it (blanks, a sign, digits), held at the 64-bit
// limits: each caller cuts or clamps it to its own field.
size_t string_readLong(const char* text, long long& value);
// A number as the C library's text-to-float conversion reads it in the "C" locale (decimal or
// hexadecimal, with an exponent, "inf", "nan"), rounded to float. Only finite values are accepted
// unless `finiteOnly` is false.
size_t string_readFloat(const char* text, float& value, bool finiteOnly = true);

// A whole text that is one number and nothing else (blanks around it allowed): a decimal integer
// that fits in 32 bits, or a finite float as string_readFloat reads it. False otherwise ("", "abc",
// "12 px", "1.5" for an integer, "nan", "inf", 3000000000); `value` is then left as it was.
bool string_parseInt32(const char* text, int32_t& value);
bool string_parseFloat(const char* text, float& value);

std::string string_fromInt(int32_t value);
std::string string_fromUInt(uint32_t value);
// "%f" (six decimals).
std::string string_fromFloat(float value);
// "%e".
std::string string_fromDouble(double value);
std::u16string string_fromIntW(int32_t value);

// printf-style into a new string; empty when formatting fails or produces nothing.
std::string string_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Only A to Z change.
std::string string_toLower(const std::string& text);

// Appends to `out` every maximal run of characters holding none of `delimiters`.
void string_split(const std::string& text, const char* delimiters, std::vector<std::string>& out);

// Encodings.
inline constexpr unsigned A_CP_ACP = 0;  // the system's "ANSI code page", UTF-8 here
// Text handed over by the platform: standard UTF-8 decoding (pairs above U+FFFF, U+FFFD for bad bytes).
std::u16string string_toWide(const std::string& text, unsigned codePage = A_CP_ACP, unsigned flags = 0);
// The engine's own decoder for the game's text files: sequences of one to three bytes; decoding stops
// at the first broken sequence and keeps what came before it.
std::u16string string_utf8ToWide(const std::string& text);
std::u16string string_utf8ToWideBuf(const char* bytes, std::size_t length);
// Standard UTF-8 encoding of UTF-16 (unpaired surrogates become U+FFFD); for log lines and file names.
std::string string_wideToUtf8(std::u16string_view text);
// Windows-1251.
std::u16string string_cp1251ToWide(const std::string& text);
std::string string_wideToCp1251(const std::u16string& text);

// ---------------------------------------------------------------------------------------------------
// UTF-16 formatting. The format usually comes from translated texts, so it is checked against the
// arguments instead of trusted: %d %i %u %x %X %o %c %s %f %F %e %E %g %G %% with the flags - + blank #
// 0, a width and a precision (numbers or '*'); length letters (h l ll I64) are read and ignored, the
// argument's own type decides. "%s" takes UTF-16 text; "%hs" and "%S" take narrow (UTF-8) text.
// A conversion without an argument, or with an argument of another kind, gives the empty text and a
// log line.

struct aFormatArg {
    enum class Kind : uint8_t { Signed, Unsigned, Char, Float, Text, NarrowText };

    Kind kind = Kind::Signed;
    uint8_t bytes = 4;
    uint64_t bits = 0;
    double real = 0.0;
    std::u16string_view text;
    std::string_view narrow;

    aFormatArg(char16_t c) : kind(Kind::Char), bytes(2), bits(c) {}
    aFormatArg(bool v) : kind(Kind::Signed), bits(v ? 1 : 0) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                            !std::is_same_v<T, char16_t>, int> = 0>
    aFormatArg(T v)
        : kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          bytes(static_cast<uint8_t>(sizeof(T))),
          bits(static_cast<uint64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    aFormatArg(T v) : aFormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    aFormatArg(float v) : kind(Kind::Float), real(v) {}
    aFormatArg(double v) : kind(Kind::Float), real(v) {}
    aFormatArg(const char16_t* s) : kind(Kind::Text), text(s != nullptr ? std::u16string_view(s) : u"(null)") {}
    aFormatArg(const std::u16string& s) : kind(Kind::Text), text(s) {}
    aFormatArg(std::u16string_view s) : kind(Kind::Text), text(s) {}
    aFormatArg(const char* s) : kind(Kind::NarrowText), narrow(s != nullptr ? std::string_view(s) : "(null)") {}
    aFormatArg(const std::string& s) : kind(Kind::NarrowText), narrow(s) {}
    aFormatArg(std::string_view s) : kind(Kind::NarrowText), narrow(s) {}
};

std::u16string string_formatWArgs(std::u16string_view format, const aFormatArg* args, std::size_t count);

template <class... Args>
std::u16string string_formatW(std::u16string_view format, const Args&... args) {
    const std::initializer_list<aFormatArg> list{aFormatArg(args)...};
    return string_formatWArgs(format, list.begin(), list.size());
}
