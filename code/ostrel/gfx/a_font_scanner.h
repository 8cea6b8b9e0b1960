#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

// Numbers of a description line (font glyphs and kerning pairs, animation rectangles), read one
// after the other in the "C" locale; blanks between them are optional.

inline bool scan_isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline int scan_hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the numbers of a description line one after the other, blanks between them optional.
// Every read fails (false) when no number stands at the cursor.
class aLineScanner {
public:
    explicit aLineScanner(const std::string& text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    // Hexadecimal, with an optional "0x"; values past 32 bits read as 0xFFFFFFFF.
    bool readHex(uint32_t& value) {
        skipBlanks();
        const char* p = m_p;
        if (m_end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && scan_hexDigit(p[2]) >= 0) {
            p += 2;
        }
        uint64_t v = 0;
        const char* digits = p;
        for (; p < m_end && scan_hexDigit(*p) >= 0; ++p) {
            v = v * 16 + static_cast<uint64_t>(scan_hexDigit(*p));
            if (v > 0xFFFFFFFFull) v = 0x100000000ull;
        }
        if (p == digits) return false;
        value = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
        m_p = p;
        return true;
    }

    // A signed 16-bit integer, decimal, octal (leading 0) or hexadecimal ("0x"); out of range fails.
    bool readShort(int16_t& value) {
        skipBlanks();
        const char* p = m_p;
        bool negative = false;
        if (p < m_end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        int base = 10;
        if (m_end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && scan_hexDigit(p[2]) >= 0) {
            base = 16;
            p += 2;
        } else if (p < m_end && *p == '0') {
            base = 8;
        }
        int64_t v = 0;
        const char* digits = p;
        for (; p < m_end; ++p) {
            const int d = scan_hexDigit(*p);
            if (d < 0 || d >= base) break;
            v = v * base + d;
            if (v > 0x10000) v = 0x10000;
        }
        if (p == digits) return false;
        if (negative) v = -v;
        if (v < INT16_MIN || v > INT16_MAX) return false;
        value = static_cast<int16_t>(v);
        m_p = p;
        return true;
    }

    // A decimal number in the "C" locale; infinities and NaN fail.
    bool readFloat(float& value) {
        skipBlanks();
        const char* p = m_p;
        bool negative = false;
        if (p < m_end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        float v = 0.0f;
        const auto r = std::from_chars(p, m_end, v, std::chars_format::general);
        if (r.ec != std::errc() || !std::isfinite(v)) return false;
        value = negative ? -v : v;
        m_p = r.ptr;
        return true;
    }

    // Nothing but blanks left.
    bool atEnd() {
        skipBlanks();
        return m_p == m_end;
    }

private:
    void skipBlanks() {
        while (m_p < m_end && scan_isBlank(*m_p)) ++m_p;
    }

    const char* m_p;
    const char* m_end;
};

