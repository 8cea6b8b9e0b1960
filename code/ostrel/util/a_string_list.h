#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The non-empty lines of a text file (or text), walked with a cursor. Lines hold at most 1023
// characters: a longer one is cut there (and logged).
class aStringList {
public:
    static constexpr std::size_t MAX_LINE = 1023;

    aStringList() = default;
    explicit aStringList(const char* name);

    // Reads the file through the file layer (disk or archive); a missing file leaves the list empty.
    void LoadFile(const char* name);
    // CR, LF and runs of them end lines; a zero byte ends its line's text.
    void ParseText(const char* text, std::size_t length);
    void Clear();

    void First() { m_cursor = 0; }
    const std::string& GetLine() const;
    void Next() {
        if (m_cursor < m_lines.size()) {
            ++m_cursor;
        }
    }
    bool IsEnd() const { return m_cursor >= m_lines.size(); }
    bool IsFirst() const { return m_cursor == 0 && !m_lines.empty(); }
    // The number of lines modulo 65536.
    uint16_t GetCount() const { return static_cast<uint16_t>(m_lines.size()); }

    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    std::size_t m_cursor = 0;
};
