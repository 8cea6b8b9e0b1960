#include "util/a_string_list.h"

#include "util/a_file.h"
#include "util/a_log.h"

aStringList::aStringList(const char* name) {
    LoadFile(name);
}

void aStringList::LoadFile(const char* name) {
    uint32_t size = 0;
    unsigned char* data = file_readFullAndMalloc(name, size);
    ParseText(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    delete[] data;
}

void aStringList::ParseText(const char* text, std::size_t length) {
    Clear();
    if (text == nullptr) {
        return;
    }
    std::size_t i = 0;
    while (i < length) {
        // One line: up to CR, LF or the end.
        const std::size_t start = i;
        while (i < length && text[i] != '\r' && text[i] != '\n') {
            ++i;
        }
        std::size_t end = start;
        while (end < i && text[end] != '\0') {
            ++end;
        }
        if (i - start > MAX_LINE) {
            log_puts("aStringList. Long string");
        }
        if (end - start > MAX_LINE) {
            end = start + MAX_LINE;
        }
        if (end > start) {
            m_lines.emplace_back(text + start, end - start);
        }
        while (i < length && (text[i] == '\r' || text[i] == '\n')) {
            ++i;
        }
    }
    m_cursor = 0;
}

void aStringList::Clear() {
    m_lines.clear();
    m_cursor = 0;
}

const std::string& aStringList::GetLine() const {
    static const std::string empty;
    return m_cursor < m_lines.size() ? m_lines[m_cursor] : empty;
}
