/*
 * Case-blind ordering and equality for narrow strings: only A to Z fold to lower case, and every
 * other byte compares as an unsigned value, so bytes above 127 sort after ASCII.
 */
#pragma once

#include <string>
#include <string_view>

// Orders narrow strings without regard to ASCII case (root, resource and widget names).
struct aCaselessLess {
    using is_transparent = void;
    // Transparent, so a set or map keyed this way can look up a string_view or C string directly.
    // A shared prefix puts the shorter first: "ab" before "ABC".
    bool operator()(std::string_view a, std::string_view b) const {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned char ca = lower(static_cast<unsigned char>(a[i]));
            const unsigned char cb = lower(static_cast<unsigned char>(b[i]));
            if (ca != cb) {
                return ca < cb;
            }
        }
        return a.size() < b.size();
    }
    static unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
};

inline bool a_equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (aCaselessLess::lower(static_cast<unsigned char>(a[i])) != aCaselessLess::lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
