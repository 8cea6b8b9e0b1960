/*
 * Implements the out-of-line parts of the payload writer and reader. Every writer field goes
 * through reserve, which checks the limit, grows the owned buffer and sets the sticky failed
 * state, so one failed write turns all later writes into no-ops. The reader hands out bytes
 * through take or the inline holds checks. Strings are found by scanning for their terminator with
 * the scan helpers, and any read that fails leaves the cursor where it was.
 */
#include "util/a_payload.h"
#include "util/a_payload_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// First allocation for a writer whose limit is above WHOLE_LIMIT_AT_ONCE; later growth doubles
// from here.
constexpr size_t FIRST_CAPACITY = 4096;
// A writer bounded this tightly takes its whole limit at once: untouched pages of a large block
// cost nothing, and the image is never copied while it grows.
constexpr size_t WHOLE_LIMIT_AT_ONCE = 64u << 20;

// Callers treat a result of n as no zero byte in the range.
size_t zeroAt(const uint8_t* p, size_t n) {
    return payload_zeroByteAt(p, n);
}

// Where the first zero 16-bit unit of the `units` little-endian units at p is, or `units`.
size_t zeroUnitAt(const uint8_t* p, size_t units) {
    return payload_zeroUnitAt<2>(p, units);
}

}  // namespace

// Saved texts are mostly short, so the first words are looked at eight bytes at a time, and only a
// longer text goes to memchr.
size_t payload_zeroByteAtFar(const uint8_t* p, size_t n) {
    // Example: n = 100 with no zero in the first 64 bytes gives memchr the last 36 bytes, and a
    // zero at p + 70 gives 70. When head == n the whole range was already scanned and i is the
    // answer.
    constexpr size_t INLINE_BYTES = 64;
    const size_t head = std::min(n, INLINE_BYTES);
    const size_t i = payload_zeroUnitAt<1>(p, head);
    if (i < head || head == n) return i;
    const void* zero = std::memchr(p + head, 0, n - head);
    return zero == nullptr ? n : static_cast<size_t>(static_cast<const uint8_t*>(zero) - p);
}

// ---------------------------------------------------------------------------------------------
// Writer

aPayloadWriter::aPayloadWriter(size_t limit) : m_limit(limit) {}

uint8_t* aPayloadWriter::reserve(size_t n) {
    if (m_failed) {
        return nullptr;
    }
    // Written as a subtraction so that m_size + n cannot wrap; m_size never exceeds m_limit.
    // Example: limit 10, size 8, n = 3 fails.
    if (n > m_limit - m_size) {
        m_failed = true;
        return nullptr;
    }
    const size_t needed = m_size + n;
    if (needed > m_capacity) {
        // With a limit of at most 64 MiB the first growth takes the whole limit and the loop does
        // not run. Otherwise capacity doubles from max(4096, current), e.g. 4096 to 8192 to 16384
        // for needed 10000, jumps to needed rather than overflow, and is then clamped to the
        // limit.
        size_t capacity = m_limit <= WHOLE_LIMIT_AT_ONCE ? m_limit : std::max(FIRST_CAPACITY, m_capacity);
        while (capacity < needed) {
            capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        }
        capacity = std::min(capacity, m_limit);
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[capacity]);
        // The buffer is still null before the first growth, so nothing is copied then.
        if (m_size > 0) {
            std::memcpy(bigger.get(), m_buffer.get(), m_size);
        }
        m_buffer = std::move(bigger);
        m_capacity = capacity;
    }
    uint8_t* p = m_buffer.get() + m_size;
    m_size = needed;
    return p;
}

// Without release the buffer and capacity stay, so a reused writer does not allocate again.
void aPayloadWriter::reset(bool release) {
    m_size = 0;
    m_failed = false;
    if (release) {
        m_buffer.reset();
        m_capacity = 0;
    }
}

void aPayloadWriter::writeFlag(bool value) {
    writeByte(value ? 1 : 0);
}

void aPayloadWriter::writeByte(uint8_t value) {
    if (uint8_t* p = reserve(1)) {
        *p = value;
    }
}

// The two's complement bit pattern is written; -1 becomes FF FF FF FF.
void aPayloadWriter::writeInt(int32_t value) {
    writeUInt(static_cast<uint32_t>(value));
}

void aPayloadWriter::writeUInt(uint32_t value) {
    if (uint8_t* p = reserve(4)) {
        payload_putU32(p, value);
    }
}

void aPayloadWriter::writeFloat(float value) {
    writeUInt(std::bit_cast<uint32_t>(value));
}

void aPayloadWriter::writeString(std::string_view text) {
    // A zero byte inside the text would end it early when read, so the text is cut there.
    const size_t len = zeroAt(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (uint8_t* p = reserve(len + 1)) {
        if (len > 0) {
            std::memcpy(p, text.data(), len);
        }
        p[len] = 0;
    }
}

void aPayloadWriter::writeWString(std::u16string_view text) {
    // find gives npos when there is no zero unit, so min then picks the whole size.
    const size_t len = std::min(text.size(), text.find(u'\0'));
    // Guards len * 2 + 2 below against wrapping.
    if (len >= SIZE_MAX / 2) {
        m_failed = true;
        return;
    }
    uint8_t* p = reserve(len * 2 + 2);
    if (p == nullptr) {
        return;
    }
    // On a little-endian host char16_t memory already has the encoded byte order.
    if constexpr (std::endian::native == std::endian::little) {
        if (len > 0) {
            std::memcpy(p, text.data(), len * 2);
        }
    } else {
        for (size_t i = 0; i < len; ++i) {
            p[i * 2] = static_cast<uint8_t>(text[i]);
            p[i * 2 + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    }
    p[len * 2] = 0;
    p[len * 2 + 1] = 0;
}

void aPayloadWriter::writeCount(size_t count) {
    if (count > UINT32_MAX) {
        m_failed = true;
        return;
    }
    writeUInt(static_cast<uint32_t>(count));
}

void aPayloadWriter::writeItemRef(std::string_view roomName, std::string_view itemName) {
    writeString(roomName);
    writeString(itemName);
}

void aPayloadWriter::writeBytes(const void* data, size_t size) {
    if (size == 0) {
        return;
    }
    if (data == nullptr) {
        m_failed = true;
        return;
    }
    if (uint8_t* p = reserve(size)) {
        std::memcpy(p, data, size);
    }
}

// An out-of-range pos is ignored without failing the writer; pos > m_size is tested first so the
// subtraction cannot wrap.
void aPayloadWriter::patchUInt(size_t pos, uint32_t value) {
    if (m_failed || pos > m_size || m_size - pos < 4) {
        return;
    }
    payload_putU32(m_buffer.get() + pos, value);
}

// ---------------------------------------------------------------------------------------------
// Reader

void aPayloadReader::fail() {
    m_failed = true;
}

uint32_t aPayloadReader::failRead() {
    m_failed = true;
    return 0;
}

const uint8_t* aPayloadReader::take(size_t n) {
    if (m_failed) {
        return nullptr;
    }
    // Compared as a subtraction so that m_pos + n cannot wrap.
    if (n > m_size - m_pos) {
        m_failed = true;
        return nullptr;
    }
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
}

std::string_view aPayloadReader::readStringViewFar() {
    if (m_failed) {
        return {};
    }
    if (m_pos >= m_size) {
        // Not even the terminator is left (or there never was data).
        m_failed = true;
        return {};
    }
    const uint8_t* start = m_data + m_pos;
    const size_t len = zeroAt(start, m_size - m_pos);
    // No terminator before the end: the reader fails and m_pos stays.
    if (len == m_size - m_pos) {
        m_failed = true;
        return {};
    }
    // Steps past the text and its terminator.
    m_pos += len + 1;
    return std::string_view(reinterpret_cast<const char*>(start), len);
}

std::u16string aPayloadReader::readWString() {
    // One result, given back on every path, so that it is built in place.
    std::u16string text;
    readWString(text);
    return text;
}

void aPayloadReader::readWString(std::u16string& into) {
    into.clear();
    if (m_failed) {
        return;
    }
    const uint8_t* start = m_data + m_pos;
    // Only whole units are scanned: 5 bytes left gives 2 units, and an odd last byte is ignored.
    // With nothing left, 0 == 0 fails the read.
    const size_t len = zeroUnitAt(start, (m_size - m_pos) / 2);
    if (len == (m_size - m_pos) / 2) {
        m_failed = true;
        return;
    }
    into.resize(len);
    if constexpr (std::endian::native == std::endian::little) {
        if (len > 0) {
            std::memcpy(into.data(), start, len * 2);
        }
    } else {
        for (size_t i = 0; i < len; ++i) {
            into[i] = static_cast<char16_t>(start[i * 2] | start[i * 2 + 1] << 8);
        }
    }
    m_pos += len * 2 + 2;
}

void aPayloadReader::readItemRef(std::string& roomName, std::string& itemName) {
    const std::string_view room = readStringView();
    const std::string_view item = readStringView();
    // Both strings are read first; a failure in either clears both outputs, even when the room
    // name was read.
    if (m_failed) {
        roomName.clear();
        itemName.clear();
        return;
    }
    // Assigned from the views: names that fit in what the strings hold already cost no allocation.
    roomName.assign(room);
    itemName.assign(item);
}

bool aPayloadReader::readBytes(void* out, size_t size) {
    // An empty read only reports the current state.
    if (size == 0) {
        return !m_failed;
    }
    const uint8_t* p = take(size);
    if (p == nullptr) {
        if (out != nullptr) {
            std::memset(out, 0, size);
        }
        return false;
    }
    if (out != nullptr) {
        std::memcpy(out, p, size);
    }
    return true;
}

aPayloadReader aPayloadReader::readBlock(size_t size) {
    const uint8_t* p = take(size);
    // When take fails p is null, so the constructor gives the block size 0.
    aPayloadReader block(p, size);
    block.m_failed = p == nullptr;
    return block;
}

bool aPayloadReader::skip(size_t size) {
    return size == 0 ? !m_failed : take(size) != nullptr;
}
