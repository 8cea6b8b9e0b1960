#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/a_payload_scan.h"

// The one encoding of every save record, written and read field by field, little-endian, without
// padding:
//   flag            1 byte, 0 or 1
//   int/uint/count  32 bits (integers, enumerations, identifiers, list counts)
//   real            32-bit IEEE single
//   narrow string   its bytes, then a zero byte
//   wide string     its UTF-16 code units, then a 16-bit zero
//   list            a count, then the elements
//   optional part   a flag, then the part when the flag is 1
//   item reference  room name and item name, two narrow strings
//
// A string cannot hold its own terminator: a narrow string is written up to its first zero byte,
// a wide string up to its first zero unit.

// Little-endian fields at a fixed place in a block whose size the caller has already checked
// (file headers, fixed records, a trailing checksum). Anything read field by field from data of
// unknown length goes through the cursors below instead.
inline uint16_t payload_getU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t payload_getU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline float payload_getF32(const uint8_t* p) {
    return std::bit_cast<float>(payload_getU32(p));
}
inline void payload_putU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void payload_putU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void payload_putF32(uint8_t* p, float v) {
    payload_putU32(p, std::bit_cast<uint32_t>(v));
}

// Appends fields to a buffer it owns, never beyond a fixed limit. A write that would pass the limit
// writes nothing and fails the writer; every later write is ignored.
class aPayloadWriter {
public:
    explicit aPayloadWriter(size_t limit = SIZE_MAX);

    void writeFlag(bool value);
    void writeByte(uint8_t value);
    void writeInt(int32_t value);
    void writeUInt(uint32_t value);
    void writeFloat(float value);
    void writeString(std::string_view text);
    void writeWString(std::u16string_view text);
    // A list's element count; a count above 32 bits fails the writer.
    void writeCount(size_t count);
    void writeItemRef(std::string_view roomName, std::string_view itemName);
    void writeBytes(const void* data, size_t size);

    // Overwrites four bytes already written at `pos` (record lengths, counts known only later).
    void patchUInt(size_t pos, uint32_t value);

    bool ok() const { return !m_failed; }
    void fail() { m_failed = true; }
    size_t position() const { return m_size; }
    size_t limit() const { return m_limit; }

    // The bytes written so far (position() of them); null before the first write.
    const uint8_t* data() const { return m_buffer.get(); }
    uint8_t* data() { return m_buffer.get(); }
    // Starts again empty and good, keeping the limit; `release` also frees the memory.
    void reset(bool release = false);

private:
    uint8_t* reserve(size_t n);

    std::unique_ptr<uint8_t[]> m_buffer;  // grows geometrically up to the limit
    size_t m_capacity = 0;
    size_t m_size = 0;
    size_t m_limit;
    bool m_failed = false;
};

// Reads fields from a range it does not own and never reads outside it. The first read that would
// pass the end (a field cut short, a string without its terminator, a count larger than the bytes
// left could hold) fails the reader: from then on every read gives 0, false or an empty value, so no
// loop runs on a bad count. A reader of a save record therefore reads everything into temporaries
// and applies them only when ok() still holds at the end.
class aPayloadReader {
public:
    aPayloadReader() = default;
    aPayloadReader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    // The fixed-size reads are inline: a record is mostly such fields, read in long loops.
    bool readFlag() { return readByte() != 0; }  // any byte other than 0 reads as true
    uint8_t readByte() {
        if (!holds(1)) [[unlikely]] {
            return failRead();
        }
        return m_data[m_pos++];
    }
    int32_t readInt() { return static_cast<int32_t>(readUInt()); }
    uint32_t readUInt() {
        if (!holds(4)) [[unlikely]] {
            return failRead();
        }
        const uint32_t value = payload_getU32(m_data + m_pos);
        m_pos += 4;
        return value;
    }
    float readFloat() { return std::bit_cast<float>(readUInt()); }
    std::string readString() { return std::string(readStringView()); }
    // The same string as a view into the read range (no copy); valid while that range is. A
    // string that ends within the next 16 bytes is found in place; any other goes out of line.
    std::string_view readStringView() {
        if (holds(16)) [[likely]] {
            const uint8_t* start = m_data + m_pos;
            const size_t len = payload_zeroByteIn16(start);
            if (len < 16) [[likely]] {
                m_pos += len + 1;
                return std::string_view(reinterpret_cast<const char*>(start), len);
            }
        }
        return readStringViewFar();
    }
    std::u16string readWString();
    // The same into a string the caller holds, reusing its room; left empty when the read fails.
    void readWString(std::u16string& into);
    // A list's element count. `minElementSize` is the fewest bytes one element can take (at least
    // 1: a flag or an empty narrow string takes 1, an empty wide string 2, an int 4); a count that
    // the bytes left could not hold fails the reader and reads as 0.
    uint32_t readCount(size_t minElementSize) {
        const uint32_t count = readUInt();  // 0 once failed
        if (count > remaining() / (minElementSize > 0 ? minElementSize : 1)) [[unlikely]] {
            return failRead();
        }
        return count;
    }
    void readItemRef(std::string& roomName, std::string& itemName);
    // Copies `size` bytes; on failure `out` is zeroed.
    bool readBytes(void* out, size_t size);
    // A cursor over the next `size` bytes (no copy), which this one passes over. When fewer bytes
    // are left this cursor fails, and so does the one given back (it holds no bytes).
    aPayloadReader readBlock(size_t size);
    bool skip(size_t size);

    bool ok() const { return !m_failed; }
    void fail();
    size_t position() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos == m_size; }

private:
    // Whether the reader is still good and the next `n` bytes are there.
    bool holds(size_t n) const { return !m_failed && n <= m_size - m_pos; }
    // Fails the reader and gives the neutral 0; out of line, off the inlined reads' path.
    uint32_t failRead();
    const uint8_t* take(size_t n);
    std::string_view readStringViewFar();

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_failed = false;
};
