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
    ForEachLine(text, length, [this](std::string_view line) { m_lines.emplace_back(line); });
    m_cursor = 0;
}

void aStringList::NoteLongLine() { log_puts("aStringList. Long string"); }

void aStringList::Clear() {
    m_lines.clear();
    m_cursor = 0;
}

const std::string& aStringList::GetLine() const {
    static const std::string empty;
    return m_cursor < m_lines.size() ? m_lines[m_cursor] : empty;
}
