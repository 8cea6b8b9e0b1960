#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// Reading C++ sources and logs as text, for the tests that check what the code names.

// The text between the bracket at `open` and its match, string literals skipped; empty without a match.
inline std::string bracketedText(const std::string& text, std::size_t open, char opening, char closing) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
        } else if (c == opening) {
            ++depth;
        } else if (c == closing && --depth == 0) {
            return text.substr(open + 1, i - open - 1);
        }
    }
    return {};
}

// The text's lines, empty ones left out.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A captured log's messages without their times.
inline std::string logMessages(const std::string& log) {
    std::string out;
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = std::min(log.find('\n', at), log.size());
        const std::size_t tab = log.find('\t', at);
        const std::size_t from = tab < end ? tab + 1 : at;
        out += log.substr(from, end + 1 - from);
        at = end + 1;
    }
    return out;
}
