/*
 * Reads bytes from a C file handle or from a private copy of a memory block behind one read and
 * rewind interface. The file source owns its handle and closes it when destroyed. The memory
 * source keeps its position within the copy, so reads stop at its end.
 */
#include "video/a_byte_source.h"

#include <cstring>

#include "util/a_file.h"

std::unique_ptr<aFileByteSource> aFileByteSource::open(const char* realPath) {
    if (realPath == nullptr || realPath[0] == '\0') {
        return nullptr;
    }
    // The open is counted before fopen, so a failed open is counted as well.
    file_countOpen();
    FILE* file = std::fopen(realPath, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<aFileByteSource>(new aFileByteSource(file));
}

aFileByteSource::~aFileByteSource() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

int64_t aFileByteSource::read(void* buffer, std::size_t size) {
    const std::size_t got = std::fread(buffer, 1, size, m_file);
    // A short read with no error means the end. Only zero bytes plus the error flag give -1, so a
    // partial read returns what it got.
    if (got == 0 && std::ferror(m_file)) {
        return -1;
    }
    return static_cast<int64_t>(got);
}

bool aFileByteSource::rewind() {
    // The error and end flags are cleared first, so later reads do not see the state left by the
    // previous pass.
    std::clearerr(m_file);
    return std::fseek(m_file, 0, SEEK_SET) == 0;
}

aMemoryByteSource::aMemoryByteSource(const void* data, std::size_t size) {
    if (data != nullptr && size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_data.assign(bytes, bytes + size);
    }
}

int64_t aMemoryByteSource::read(void* buffer, std::size_t size) {
    // The position never passes the copy's size, so left cannot wrap, and a read at the end
    // returns 0.
    const std::size_t left = m_data.size() - m_position;
    const std::size_t count = size < left ? size : left;
    if (count > 0) {
        std::memcpy(buffer, m_data.data() + m_position, count);
        m_position += count;
    }
    return static_cast<int64_t>(count);
}

bool aMemoryByteSource::rewind() {
    m_position = 0;
    return true;
}
