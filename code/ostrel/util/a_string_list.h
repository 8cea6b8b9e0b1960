#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The non-empty lines of a text file (or text), walked with a cursor. Lines hold at most 1023
// characters: a longer one is cut there (and logged). A UTF-8 signature (EF BB BF), which some
// editors write at the start of a file, is no part of a line: not at the file's start, nor at the
// start of a later line (two such files joined into one). A UTF-16 text (a UTF-16 signature, or a
// zero byte in every other byte) is logged once, naming the file, and gives no line. Every settings,
// script, layout, text and list reader walks its lines here, so each reads such files alike.
class aStringList {
public:
    static constexpr std::size_t MAX_LINE = 1023;

    aStringList() = default;
    explicit aStringList(const char* name);

    // Reads the file through the file layer (disk or archive); a missing file leaves the list empty.
    void LoadFile(const char* name);
    // CR, LF and runs of them end lines; a zero byte ends its line's text. `name` names the text in
    // the log.
    void ParseText(const char* text, std::size_t length, const char* name = nullptr);
    // Calls f(std::string_view) for every line ParseText would keep, in order, without keeping any.
    template <class F>
    static void ForEachLine(const char* text, std::size_t length, F&& f, const char* name = nullptr);
    // The text without the UTF-8 signature at its start, when it has one.
    static std::string_view WithoutSignature(std::string_view text) {
        constexpr std::string_view signature = "\xEF\xBB\xBF";
        if (text.substr(0, signature.size()) == signature) {
            text.remove_prefix(signature.size());
        }
        return text;
    }
    // Whether the text is UTF-16: it starts with a UTF-16 signature (FF FE or FE FF), or its first
    // bytes have a zero in every other byte, as ASCII text written as UTF-16 has.
    static bool IsUtf16(std::string_view text);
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
    static void NoteLongLine();
    static void NoteUtf16(const char* name);

    std::vector<std::string> m_lines;
    std::size_t m_cursor = 0;
};

template <class F>
void aStringList::ForEachLine(const char* text, std::size_t length, F&& f, const char* name) {
    if (text == nullptr) {
        return;
    }
    if (IsUtf16(std::string_view(text, length))) {
        NoteUtf16(name);
        return;
    }
    std::size_t i = 0;
    while (i < length) {
        // One line: up to CR, LF or the end; a signature at its start is no part of it.
        constexpr std::string_view signature = "\xEF\xBB\xBF";
        while (std::string_view(text + i, length - i).substr(0, signature.size()) == signature) {
            i += signature.size();
        }
        const std::size_t start = i;
        while (i < length && text[i] != '\r' && text[i] != '\n') {
            ++i;
        }
        std::size_t end = start;
        while (end < i && text[end] != '\0') {
            ++end;
        }
        if (i - start > MAX_LINE) {
            NoteLongLine();
        }
        if (end - start > MAX_LINE) {
            end = start + MAX_LINE;
        }
        if (end > start) {
            f(std::string_view(text + start, end - start));
        }
        while (i < length && (text[i] == '\r' || text[i] == '\n')) {
            ++i;
        }
    }
}
