/*
 * Fills an aStringList from a file or a text buffer through ForEachLine, and gives the cursor's
 * line, or a shared empty string past the end. Each load clears the list first and puts the cursor
 * back on the first line.
 */
#include "util/a_string_list.h"

#include <algorithm>

#include "util/a_file.h"
#include "util/a_log.h"

aStringList::aStringList(const char* name) {
    LoadFile(name);
}

void aStringList::LoadFile(const char* name) {
    uint32_t size = 0;
    // A missing file gives null data; the length is then passed as 0, and ForEachLine returns at
    // once on a null text.
    unsigned char* data = file_readFullAndMalloc(name, size);
    ParseText(reinterpret_cast<const char*>(data), data != nullptr ? size : 0, name);
    delete[] data;
}

void aStringList::ParseText(const char* text, std::size_t length, const char* name) {
    Clear();
    ForEachLine(text, length, [this](std::string_view line) { m_lines.emplace_back(line); }, name);
    m_cursor = 0;
}

void aStringList::NoteLongLine() { log_puts("aStringList. Long string"); }

void aStringList::NoteUtf16(const char* name) {
    log_printf("%s: the file is UTF-16; save it as UTF-8", name != nullptr && name[0] != '\0' ? name : "a text");
}

bool aStringList::IsUtf16(std::string_view text) {
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        return true;
    }
    // Without a signature: most of the first characters have one byte zero, the same one in each,
    // and the other byte not. A text with a stray zero byte is not taken for one.
    constexpr std::size_t kSample = 512;
    // Only the first 512 bytes are sampled, as whole pairs, and fewer than 4 bytes never count as
    // UTF-16.
    const std::size_t pairs = std::min(text.size(), kSample) / 2;
    if (pairs < 2) {
        return false;
    }
    std::size_t zeroSecond = 0;
    std::size_t zeroFirst = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const bool first = text[2 * i] == '\0';
        const bool second = text[2 * i + 1] == '\0';
        zeroSecond += !first && second ? 1 : 0;
        zeroFirst += first && !second ? 1 : 0;
    }
    // Three quarters of the pairs must agree. For "ab" in UTF-16LE (61 00 62 00), pairs is 2 and
    // zeroSecond is 2; 8 >= 6, so the text is UTF-16.
    return zeroSecond * 4 >= pairs * 3 || zeroFirst * 4 >= pairs * 3;
}

void aStringList::Clear() {
    m_lines.clear();
    m_cursor = 0;
}

const std::string& aStringList::GetLine() const {
    static const std::string empty;
    // A reference stays valid past the end, because the empty string is static.
    return m_cursor < m_lines.size() ? m_lines[m_cursor] : empty;
}
