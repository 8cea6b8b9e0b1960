/*
 * Text helpers built around a few rules. Lenient readers saturate instead of failing. Strict
 * parsers built on strtoll and strtof reject any trailing text. Numbers become text through
 * to_chars, and snprintf or vsnprintf output is produced under platform::ClassicLocaleScope.
 * Hand-written converters handle UTF-8 and cp1251. A UTF-16 printf-style formatter turns each
 * directive into a narrow one, checks it against the next typed aFormatArg, prints it with
 * snprintf and widens the ASCII result. Any mismatch throws FormatFailure, which is caught once at
 * the end, logged, and turned into an empty result.
 */
#include "util/a_string.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pf_clipboard.h"
#include "platform/pf_disk.h"
#include "util/a_log.h"

namespace {

// The same six characters isspace accepts in the C locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// True for an empty rest as well.
bool restIsBlank(const char* p) {
    while (isBlank(*p)) {
        ++p;
    }
    return *p == '\0';
}

int digitValue(char c, int base) {
    // 99 is at least every base used here, so non-alphanumerics always fail. For example, 'f' in
    // base 16 gives 15, while 'g' gives 16 and so -1.
    int v = 99;
    if (c >= '0' && c <= '9') {
        v = c - '0';
    } else if (c >= 'a' && c <= 'z') {
        v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'Z') {
        v = c - 'A' + 10;
    }
    return v < base ? v : -1;
}

// strtoul of a runtime whose unsigned long has 32 bits.
uint32_t toUInt32(const char* p, int base) {
    while (isBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The "0x" is skipped only when a hex digit follows, so "0x" alone reads as 0 and stops at the
    // 'x'.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2], 16) >= 0) {
        p += 2;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (int d; (d = digitValue(*p, base)) >= 0; ++p) {
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Clamped at every digit so further digits cannot overflow the 64-bit sum. "4294967296"
        // returns 0xFFFFFFFF, even when a '-' precedes it.
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    if (overflow) {
        return 0xFFFFFFFFu;
    }
    const uint32_t v = static_cast<uint32_t>(value);
    // A minus wraps modulo 2^32, so "-1" gives 4294967295. Text without digits gives 0.
    return negative ? 0u - v : v;
}

// 128 UTF-16 code units for the bytes 0x80 to 0xFF, indexed by byte minus 0x80. Each row comment
// names the byte that starts the row.
const char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

}  // namespace

uint32_t string_toUInt(const std::string& text) {
    return toUInt32(text.c_str(), 10);
}

// Base 16 with an optional "0x" prefix.
uint32_t string_hexToUInt(const std::string& text) {
    return toUInt32(text.c_str(), 16);
}

int32_t string_atol(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (isBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Clamping at 2^31 rather than 2^31-1 lets "-2147483648" reach INT32_MIN. "99999999999"
        // gives 2147483647, and "-99999999999" gives -2147483648.
        if (value > 0x80000000LL) {
            value = 0x80000000LL;  // anything beyond saturates
        }
    }
    if (negative) {
        return static_cast<int32_t>(-value);
    }
    return value > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<int32_t>(value);
}

double string_atof(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    const platform::ClassicLocaleScope classic;
    // Reads the longest number prefix and ignores the rest; text without a number gives 0.
    return std::strtod(text, nullptr);
}

// Returns the number of characters consumed, including any leading whitespace strtoll skips, or 0
// when no number was read. `value` is only written on success.
size_t string_readLong(const char* text, long long& value) {
    if (text == nullptr) {
        return 0;
    }
    char* end = nullptr;
    long long v = 0;
    {
        const platform::ClassicLocaleScope classic;
        v = std::strtoll(text, &end, 10);
    }
    if (end == text) {
        return 0;
    }
    value = v;
    return static_cast<size_t>(end - text);
}

size_t string_readFloat(const char* text, float& value, bool finiteOnly) {
    if (text == nullptr) {
        return 0;
    }
    char* end = nullptr;
    float v = 0.0f;
    {
        const platform::ClassicLocaleScope classic;
        v = std::strtof(text, &end);
    }
    // With finiteOnly, a parsed "inf" or "nan" counts as no number.
    if (end == text || (finiteOnly && !std::isfinite(v))) {
        return 0;
    }
    value = v;
    return static_cast<size_t>(end - text);
}

bool string_parseInt32(const char* text, int32_t& value) {
    long long read = 0;
    const size_t used = string_readLong(text, read);
    // The whole text must be one number plus optional blanks. " 12 " passes, while "12a" and
    // "3000000000" fail, and `value` is then unchanged.
    if (used == 0 || read < INT32_MIN || read > INT32_MAX || !restIsBlank(text + used)) {
        return false;
    }
    value = static_cast<int32_t>(read);
    return true;
}

bool string_parseFloat(const char* text, float& value) {
    float read = 0.0f;
    const size_t used = string_readFloat(text, read);
    if (used == 0 || !restIsBlank(text + used)) {
        return false;
    }
    value = read;
    return true;
}

std::string string_fromInt(int32_t value) {
    return std::to_string(value);
}

std::string string_fromUInt(uint32_t value) {
    return std::to_string(value);
}

std::string string_fromFloat(float value) {
    // The longest "%f" of a float (about 3.4e38) is 47 characters.
    char buf[128];
    // Fixed notation with six decimals, so 1.5f gives "1.500000". An error from to_chars gives an
    // empty string.
    const auto r = std::to_chars(buf, buf + sizeof(buf), static_cast<double>(value), std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::string string_fromDouble(double value) {
    char buf[64];
    // Scientific notation with six decimals, so 1234.5 gives "1.234500e+03".
    const auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::scientific, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::u16string string_fromIntW(int32_t value) {
    // Digits and '-' are ASCII, so widening each char is exact.
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

std::string string_format(const char* format, ...) {
    if (format == nullptr) {
        return {};
    }
    const platform::ClassicLocaleScope classic;
    va_list args;
    va_start(args, format);
    va_list measure;
    // The measuring pass needs its own copy because vsnprintf consumes a va_list.
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string result;
    // An empty result or an encoding error (needed <= 0) gives an empty string.
    if (needed > 0) {
        // One extra character for the terminator that vsnprintf writes; the resize below drops it.
        result.resize(static_cast<std::size_t>(needed) + 1);
        const int written = std::vsnprintf(result.data(), result.size(), format, args);
        result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    }
    va_end(args);
    return result;
}

// ASCII letters only; other bytes are kept as they are.
std::string string_toLower(const std::string& text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

void string_split(const std::string& text, const char* delimiters, std::vector<std::string>& out) {
    const std::string_view delims(delimiters != nullptr ? delimiters : "");
    std::size_t start = 0;
    while (start < text.size()) {
        // Runs of delimiters collapse and no empty items are made, so "a,,b," split on "," appends
        // "a" and "b". With null or empty delimiters, a non-empty text is one item.
        const std::size_t begin = text.find_first_not_of(delims.data(), start, delims.size());
        if (begin == std::string::npos) {
            break;
        }
        std::size_t end = text.find_first_of(delims.data(), begin, delims.size());
        if (end == std::string::npos) {
            end = text.size();
        }
        // Appends to `out` without clearing it.
        out.emplace_back(text, begin, end - begin);
        start = end;
    }
}

// Strict UTF-8 to UTF-16 conversion; the two unsigned parameters are ignored. Each invalid lead
// byte or broken sequence becomes one U+FFFD.
std::u16string string_toWide(const std::string& text, unsigned, unsigned) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned b = s[i];
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        unsigned need = 0;
        uint32_t cp = 0;
        // Narrowing the first continuation byte rejects overlong forms after E0 and F0, surrogates
        // after ED, and values above U+10FFFF after F4.
        unsigned lo = 0x80, hi = 0xBF;  // range of the first continuation byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            // C0, C1, F5 to FF and stray continuation bytes end up here.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        ++i;
        bool ok = true;
        for (unsigned k = 0; k < need; ++k) {
            const unsigned c = i < n ? s[i] : 0;
            const unsigned l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
            if (i >= n || c < l || c > h) {
                // Example: E2 82 41 gives U+FFFD, and then 41 is decoded again as 'A'.
                ok = false;  // the byte that broke the sequence is read again on its own
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
            ++i;
        }
        if (!ok) {
            out.push_back(u'\uFFFD');
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::u16string string_utf8ToWide(const std::string& text) {
    return string_utf8ToWideBuf(text.data(), text.size());
}

// A looser decoder. A lead byte with bit 0x20 set takes two continuation bytes, and any other
// takes one. Decoding stops for good, keeping only what came before, at a truncated sequence or a
// non-continuation byte. Example: 41 C3 A9 gives 'A', then (0x03 << 6) | 0x29 = U+00E9.
std::u16string string_utf8ToWideBuf(const char* bytes, std::size_t length) {
    std::u16string out;
    if (bytes == nullptr) {
        return out;
    }
    out.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < length) {
        const unsigned b = s[i++];
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            continue;
        }
        const std::size_t follow = (b & 0x20) ? 2 : 1;
        if (length - i < follow) {
            break;
        }
        unsigned value = b & 0x3F;
        bool ok = true;
        for (std::size_t k = 0; k < follow; ++k) {
            const unsigned c = s[i + k];
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            value = (value << 6) | (c & 0x3F);
        }
        if (!ok) {
            break;
        }
        i += follow;
        // Only the low 16 bits are kept.
        out.push_back(static_cast<char16_t>(value & 0xFFFF));
    }
    return out;
}

std::string string_wideToUtf8(std::u16string_view text) {
    return platform::utf16ToUtf8(text);
}

std::u16string string_cp1251ToWide(const std::string& text) {
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // One code unit per byte: bytes below 0x80 map to themselves and the rest go through the
        // table.
        out[i] = b < 0x80 ? static_cast<char16_t>(b) : kCp1251[b - 0x80];
    }
    return out;
}

std::string string_wideToCp1251(const std::u16string& text) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out[i] = static_cast<char>(c);
            continue;
        }
        char byte = '?';
        // Linear search of the table for each non-ASCII unit. A unit that is not found becomes
        // '?', one byte per code unit.
        for (unsigned k = 0; k < 128; ++k) {
            if (kCp1251[k] == c) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        out[i] = byte;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// UTF-16 formatter

namespace {

constexpr int kMaxFieldWidth = 4096;  // a translated width or precision beyond this is cut

// Thrown anywhere in parsing to abandon the whole output.
struct FormatFailure {};

void appendAscii(std::u16string& out, const std::string& text) {
    out.append(text.begin(), text.end());
}

void pad(std::u16string& out, std::u16string_view body, int width, bool left, char16_t fill = u' ') {
    const int missing = width - static_cast<int>(body.size());
    // Right-justified fields use `fill`, and left-justified ones always pad with spaces. A body
    // longer than the width is never cut here.
    if (!left && missing > 0) {
        out.append(static_cast<std::size_t>(missing), fill);
    }
    out.append(body);
    if (left && missing > 0) {
        out.append(static_cast<std::size_t>(missing), u' ');
    }
}

bool isInteger(const aFormatArg& a) {
    // Char counts as an integer, so %c and %d accept each other's arguments.
    return a.kind == aFormatArg::Kind::Signed || a.kind == aFormatArg::Kind::Unsigned ||
           a.kind == aFormatArg::Kind::Char;
}

template <class T>
std::string printNumber(const std::string& directive, T value) {
    // The same two-pass sizing as string_format. The caller appends a length modifier matching T:
    // "ll" for integers and none for doubles.
    const int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n <= 0) {
        return {};
    }
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(buf.data(), buf.size(), directive.c_str(), value);
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

}  // namespace

std::u16string string_formatWArgs(std::u16string_view format, const aFormatArg* args, std::size_t count) {
    std::u16string out;
    std::size_t next = 0;
    // Held for the whole call, so every snprintf in printNumber runs under it.
    const platform::ClassicLocaleScope classic;
    // Arguments are consumed strictly in order; running out throws.
    auto take = [&]() -> const aFormatArg& {
        if (next >= count) {
            throw FormatFailure{};
        }
        return args[next++];
    };
    auto readNumber = [&](std::size_t& i) -> int {
        if (i < format.size() && format[i] == u'*') {
            ++i;
            const aFormatArg& a = take();
            if (!isInteger(a)) {
                throw FormatFailure{};
            }
            // Arguments of four bytes or fewer are sign-extended from their low 32 bits. The
            // result is clamped to ±4096, so '*' with -10 gives width 10 plus the '-' flag.
            const int64_t v = a.bytes <= 4 ? static_cast<int32_t>(static_cast<uint32_t>(a.bits))
                                           : static_cast<int64_t>(a.bits);
            return static_cast<int>(v < -kMaxFieldWidth ? -kMaxFieldWidth : v > kMaxFieldWidth ? kMaxFieldWidth : v);
        }
        // Plain digits are clamped as they are read, so "%99999d" gets width 4096. No digits reads
        // as 0, so "%.d" has precision 0.
        int v = 0;
        while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
            v = v * 10 + (format[i] - u'0');
            if (v > kMaxFieldWidth) {
                v = kMaxFieldWidth;
            }
            ++i;
        }
        return v;
    };
    try {
        for (std::size_t i = 0; i < format.size();) {
            const char16_t ch = format[i++];
            if (ch != u'%') {
                out.push_back(ch);
                continue;
            }
            // "%%" prints one '%' and takes no argument.
            if (i < format.size() && format[i] == u'%') {
                out.push_back(u'%');
                ++i;
                continue;
            }
            std::string flags;
            while (i < format.size() && std::u16string_view(u"-+ #0").find(format[i]) != std::u16string_view::npos) {
                // Repeated flags are kept once.
                if (flags.find(static_cast<char>(format[i])) == std::string::npos) {
                    flags.push_back(static_cast<char>(format[i]));
                }
                ++i;
            }
            int width = readNumber(i);
            if (width < 0) {  // a negative '*' width means left-justified
                width = -width;
                if (flags.find('-') == std::string::npos) {
                    flags.push_back('-');
                }
            }
            // -1 means no precision was given.
            int precision = -1;
            if (i < format.size() && format[i] == u'.') {
                ++i;
                precision = readNumber(i);
            }
            bool narrowText = false;
            // Size modifiers are skipped because each argument's own size decides the printing.
            // 'h' only makes %s expect narrow text.
            for (;;) {
                if (i < format.size() && (format[i] == u'l' || format[i] == u'L' || format[i] == u'z' ||
                                          format[i] == u'j' || format[i] == u't')) {
                    ++i;
                } else if (i < format.size() && format[i] == u'h') {
                    narrowText = true;
                    ++i;
                } else if (format.substr(i, 3) == u"I64" || format.substr(i, 3) == u"I32") {
                    i += 3;
                } else {
                    break;
                }
            }
            // A format ending inside a directive fails.
            if (i >= format.size()) {
                throw FormatFailure{};
            }
            const char16_t conv = format[i++];
            const bool left = flags.find('-') != std::string::npos;
            // Rebuilt from the checked flags and the clamped numbers. For example, "%05d" with 42
            // becomes "%05lld" and prints "00042".
            std::string directive = "%" + flags;
            if (width > 0) {
                directive += std::to_string(width);
            }
            if (precision >= 0) {
                directive += '.';
                directive += std::to_string(precision);
            }
            switch (conv) {
                case u'd':
                case u'i':
                case u'u':
                case u'x':
                case u'X':
                case u'o': {
                    const aFormatArg& a = take();
                    if (!isInteger(a)) {
                        throw FormatFailure{};
                    }
                    if (conv == u'd' || conv == u'i') {
                        // Four-byte values are read from their low 32 bits, so an int -1 prints
                        // "-1" with %d and "ffffffff" with %x.
                        const long long v = a.bytes <= 4 ? static_cast<int32_t>(static_cast<uint32_t>(a.bits))
                                                         : static_cast<long long>(a.bits);
                        appendAscii(out, printNumber(directive + "lld", v));
                    } else {
                        const unsigned long long v = a.bytes <= 4 ? static_cast<uint32_t>(a.bits) : a.bits;
                        appendAscii(out, printNumber(directive + "ll" + static_cast<char>(conv), v));
                    }
                    break;
                }
                case u'f':
                case u'F':
                case u'e':
                case u'E':
                case u'g':
                case u'G': {
                    const aFormatArg& a = take();
                    // Only Float arguments are accepted; integers are rejected, not converted.
                    if (a.kind != aFormatArg::Kind::Float) {
                        throw FormatFailure{};
                    }
                    appendAscii(out, printNumber(directive + static_cast<char>(conv), a.real));
                    break;
                }
                case u'c':
                case u'C': {
                    const aFormatArg& a = take();
                    if (!isInteger(a)) {
                        throw FormatFailure{};
                    }
                    // The low 16 bits become one UTF-16 unit. Precision and the '0' flag play no
                    // part, because pad fills with spaces.
                    const char16_t c = static_cast<char16_t>(a.bits);
                    pad(out, std::u16string_view(&c, 1), width, left);
                    break;
                }
                case u's':
                case u'S': {
                    const aFormatArg& a = take();
                    // %S and %hs expect narrow text, which is decoded as UTF-8. %s and %ls expect
                    // UTF-16 text, and any other pairing fails.
                    const bool wantNarrow = narrowText || conv == u'S';
                    std::u16string converted;
                    std::u16string_view body;
                    if (!wantNarrow && a.kind == aFormatArg::Kind::Text) {
                        body = a.text;
                    } else if (wantNarrow && a.kind == aFormatArg::Kind::NarrowText) {
                        converted = string_toWide(std::string(a.narrow));
                        body = converted;
                    } else {
                        throw FormatFailure{};
                    }
                    // Precision counts UTF-16 code units of the text.
                    if (precision >= 0 && body.size() > static_cast<std::size_t>(precision)) {
                        body = body.substr(0, static_cast<std::size_t>(precision));
                    }
                    pad(out, body, width, left);
                    break;
                }
                default:
                    throw FormatFailure{};
            }
        }
    } catch (const FormatFailure&) {
        // Partial output is discarded; the format is logged as UTF-8 and the result is empty.
        log_puts(("string_formatW. Format does not match its arguments: " + string_wideToUtf8(format)).c_str());
        return {};
    }
    return out;
}
